// The replacement of an offline monitor on a 123-loudspeaker setup on the simulated network (the
// real engine), from the system setup window: one monitor of the setup is offline and a spare
// monitor on no channel is online. Timed from the Remove/Replace button to the setup window's
// return: the candidates read (one EngineWorker job), the candidate selected (its tone), the
// confirmation, ReplaceNode, the store of the setup, the 1 s wait and the table filled again.
//
// Reported: the GUI thread's longest stall over that session (stall_ms; target at most 16 ms) and
// in its three steps: opening the window (stall_open_ms), selecting the candidate with its tone
// (stall_select_ms) and from the confirmation until the table has been filled again
// (stall_replace_ms); the time to the remove/replace window (window_ms) and from the
// confirmation to the setup window's return (replace_ms, the 1 s wait in it).
#include "AppFixture.h"
#include "BenchSupport.h"
#include "CEngineAPI.h"
#include "CQuKReplaceRemoveWindow.h"
#include "CQuKSystemController.h"
#include "CQuKSystemSetupWindow.h"
#include "DialogAnswerer.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "GuiInboxNotifier.h"
#include "LoadedSetupBench.h"
#include "SimNetHarness.h"
#include "StudioSetup.h"
#include "SystemLevel.h"
#include "TimeScale.h"
#include "Translations.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace std::chrono;

namespace {

using kvt_testing::StallWatch;

constexpr int kLoudspeakers = 123;
constexpr int kCables = 12;
constexpr int kChannels = 2 * kCables;

bool Idle(CQuKSystemController* c)
{
    return c->level()->settled() && c->setupSettled() && EngineWorker::instance().idle();
}

void ReplaceSession(benchmark::State& state)
{
    SetTimeScale(1.0);
    StallWatch watch;
    double stallOpen = 0, stallSelect = 0, stallReplace = 0, windowSum = 0, replaceSum = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto net = kvt_bench::FreshNetwork(state);
        if (net == nullptr)
            return;
        simnet::SimNetHarness& sim = *net;
        // The large studio of the setup benchmarks, its channels in one group.
        std::vector<int> all;
        for (int k = 1; k <= kChannels; ++k)
            all.push_back(k);
        const std::vector<int> handles = kvt_testing::BuildBenchStudio(sim, kLoudspeakers, kCables, {{"All", all}});
        const std::filesystem::path file = kvt_testing::AppTestHome() / "Replace Bench.kvt";
        {
            EngineLock lock;
            if (!kvt_testing::SaveEngineSetupAs(file)) {
                state.SkipWithError("the setup could not be saved");
                return;
            }
        }
        // The first monitor goes offline; a spare monitor on no channel takes its place.
        sim->RemoveLoudspeaker(handles[0]);
        const int spare = sim.addTwoWay(39999);
        {
            EngineLock lock;
            int current = 0;
            CEngineAPI::CheckOldNodes(current);
            std::string path = file.string();
            CEngineAPI::SetFileOpen(path.data(), path.data());
            CEngineAPI::ReadBinaryFile(true);
            CEngineAPI::History();
            CEngineAPI::DefineNodes();
            CEngineAPI::CheckNewNodes();
            CEngineAPI::Change_Volume(-140);
        }
        CQuKSystemController* c = EnsureSystemController();
        QSignalSpy shown(c, &CQuKSystemController::setupShown);
        c->resetFlags();
        c->showMainWindow();
        c->updateWindow(QString::fromStdString(file.string()));
        kvt_testing::WaitUntil([&] { return shown.count() > 0 && Idle(c); }, 120000);
        c->startSystemSetup();
        QTableView* table = nullptr;
        int offlineRow = -1;
        kvt_testing::WaitUntil(
            [&] {
                if (!c->setupWindow() || !Idle(c))
                    return false;
                table = c->setupWindow()->findChild<QTableView*>("m_pLoudspeakerTableView");
                for (int r = 0; r < table->model()->rowCount(); ++r)
                    if (table->model()->index(r, 0).data().toString().endsWith(QStringLiteral(", 30000")))
                        offlineRow = r;
                return offlineRow >= 0;
            },
            120000);
        if (offlineRow < 0) {
            state.SkipWithError("the offline monitor is not listed");
            return;
        }
        table->selectionModel()->select(table->model()->index(offlineRow, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        kvt_testing::WaitUntil([&] { return Idle(c); }, 120000);
        DialogAnswerer answers;
        state.ResumeTiming();

        watch.start();
        const auto asked = steady_clock::now();
        QTest::mouseClick(c->setupWindow()->findChild<QPushButton*>("m_pRemovereplaceButton"), Qt::LeftButton);
        kvt_testing::WaitUntil([&] { return c->replaceRemoveWindow() && c->replaceRemoveWindow()->isVisible(); },
                               120000);
        windowSum += duration<double, std::milli>(steady_clock::now() - asked).count();
        stallOpen = std::max(stallOpen, watch.stopMs());
        watch.start();
        CQuKReplaceRemoveWindow* rr = c->replaceRemoveWindow();
        if (rr == nullptr || !rr->isVisible()) {
            state.SkipWithError("the remove/replace window did not open");
            return;
        }
        if (rr->candidates().empty()) {
            state.SkipWithError("the spare monitor is no candidate");
            return;
        }
        QTableView* candidates = rr->findChild<QTableView*>("m_pReplaceTableView");
        candidates->selectionModel()->select(candidates->model()->index(0, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The candidate's tone ends after two status polls.
        kvt_testing::WaitUntil(
            [&] {
                if (!Idle(c))
                    return false;
                EngineLock lock;
                return !CEngineAPI::IdToneON();
            },
            120000);
        stallSelect = std::max(stallSelect, watch.stopMs());
        watch.start();
        QSignalSpy finished(c, &CQuKSystemController::replaceRemoveFinished);
        answers.answerNext(1);
        const auto confirmed = steady_clock::now();
        QTest::mouseClick(rr->findChild<QPushButton*>("m_pRemoveReplaceOK"), Qt::LeftButton);
        kvt_testing::WaitUntil([&] { return finished.count() > 0 && Idle(c); }, 120000);
        replaceSum += duration<double, std::milli>(steady_clock::now() - confirmed).count();
        stallReplace = std::max(stallReplace, watch.stopMs());
        if (finished.isEmpty() || finished.first().first().toBool()) {
            state.SkipWithError("the replacement failed");
            return;
        }
        (void)spare;
        ++runs;

        state.PauseTiming();
        c->stopStatusThread();
        c->closeMainWindow();
        EngineWorker::instance().stop(seconds(5));
        state.ResumeTiming();
    }
    state.counters["stall_ms"] = std::max({stallOpen, stallSelect, stallReplace});
    state.counters["stall_open_ms"] = stallOpen;
    state.counters["stall_select_ms"] = stallSelect;
    state.counters["stall_replace_ms"] = stallReplace;
    state.counters["window_ms"] = runs > 0 ? windowSum / runs : 0;
    state.counters["replace_ms"] = runs > 0 ? replaceSum / runs : 0;
}

BENCHMARK(ReplaceSession)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppBenchmarks(argc, argv); }
