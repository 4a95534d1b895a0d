// The setup wizard with 123 loudspeakers on the simulated network (the real engine), started as
// the first-launch window's button starts it: the introduction, digital two channels per cable,
// 12 cables, then each loudspeaker's connection page in turn (a monitor on the cables' channels
// in turn, a subwoofer on one cable), up to the results page. The poll runs on its 0.5 s period
// shortened tenfold, so the identification tone each page plays ends within 150 ms.
//
// Reported: the GUI thread's longest stall over the whole run (stall_ms; target at most 16 ms),
// the run's time (run_ms), one poll tick's engine calls after discovery (tick_ms, on the calling
// thread under EngineLock as the worker runs them; target at most 5 ms), the first tick of a run,
// which makes the records again after the start values cleared them and which the start runs on
// the worker before the first page shows (first_tick_ms), and building
// the results for the 123 loudspeakers on 12 cables (results_ms; within one frame).
//
// Then the group page and the save: group 1's tree on screen (group_tree_ms, from Next on the
// results page) and every shown membership sent again (group_build_ms; group_frames: the bus
// frames meanwhile, the poll's among them; group_input_frames: those that set inputs, from the
// build and the click), a click on a monitor's row to its frames sent (group_click_ms), and
// Finish through the save panel to the hand-over (save_ms, from the chosen file to the
// acousticSetup). The GUI thread's longest stall over the group page (stall_group_ms) and over the
// save and hand-over (stall_save_ms) count in stall_ms.
#include "AppFixture.h"
#include "BenchSupport.h"
#include "CEngineAPI.h"
#include "CQuKEditSubWooferController.h"
#include "CQuKGroupController.h"
#include "CQuKGroupEditController.h"
#include "CQuKGroupNode.h"
#include "CQuKMainController.h"
#include "CQuKWizardController.h"
#include "CQuKWizardResults.h"
#include "DialogAnswerer.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "GuiInboxNotifier.h"
#include "LoadedSetupBench.h"
#include "Registry.h"
#include "SimNetHarness.h"
#include "TimeScale.h"
#include "Translations.h"
#include "WizardPendingSave.h"
#include "WizardPoll.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace std::chrono;

namespace {

using kvt_testing::StallWatch;
using kvt_testing::WaitUntil;
using Page = CQuKWizardController::Page;

constexpr int kLoudspeakers = 123;
constexpr int kCables = 12;
constexpr uint8_t kSetInput = 0x0D; // the bus command that sets a loudspeaker's inputs

CQuKWizardController* Wizard() { return qobject_cast<CQuKWizardController*>(GetSharedWizardController()); }

template <class T>
T* Child(const char* name)
{
    return Wizard()->currentWindow()->findChild<T*>(QLatin1String(name));
}

bool Click(const char* name)
{
    auto* button = Child<QPushButton>(name);
    if (button == nullptr || !button->isEnabled())
        return false;
    button->click();
    QApplication::processEvents();
    return true;
}

void Choose(const char* combo, int index)
{
    auto* box = Child<QComboBox>(combo);
    box->setCurrentIndex(index);
    emit box->activated(index);
    QApplication::processEvents();
}

// Asks the engine on the EngineWorker, so the GUI thread never waits for a poll tick here.
bool AskEngine(const std::function<bool()>& question)
{
    auto answer = std::make_shared<std::atomic<int>>(-1);
    EngineWorker::instance().post([answer, question] { answer->store(question() ? 1 : 0); });
    WaitUntil([&] { return answer->load() >= 0; }, 60000);
    return answer->load() == 1;
}

bool ToneEnded()
{
    return AskEngine([] { return !CEngineAPI::IdToneON(); });
}

bool AllFound()
{
    return AskEngine([] {
        int two = 0, three = 0, subs = 0;
        CEngineAPI::GetNumberOfNodes(two, three, subs);
        return two + three + subs == kLoudspeakers;
    });
}

void WizardRun(benchmark::State& state)
{
    StallWatch watch;
    double stallStart = 0, stallCables = 0, stallConnections = 0, runSum = 0, tickSum = 0, resultsSum = 0;
    int runs = 0, ticks = 0, builds = 0, rows = 0, pages = 0;
    double rebuildTick = 0;
    double stallGroup = 0, stallSave = 0, stallPanel = 0, treeMs = 0, buildMs = 0, clickMs = 0, saveMs = 0;
    size_t groupFrames = 0, inputFrames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SetTimeScale(0.1);
        const auto net = kvt_bench::FreshWizardNetwork(state, kLoudspeakers);
        if (net == nullptr)
            return;
        simnet::SimNetHarness& sim = *net;
        CQuKMainController::SetExitHandler([](int) {});
        auto main = std::make_unique<CQuKMainController>();
        DialogAnswerer answers;
        state.ResumeTiming();

        watch.start();
        const auto started = steady_clock::now();
        main->runWizard();
        WaitUntil([] { return Wizard() != nullptr && Wizard()->currentWindow()->isVisible(); }, 60000);
        WaitUntil(AllFound, 60000);
        stallStart = std::max(stallStart, watch.stopMs());
        watch.start();
        Click("m_pManualButton");
        Child<QRadioButton>("m_pDigitalRadio")->click();
        Click("m_pNextButton");
        Child<QRadioButton>("m_pTwoChannelRadio")->click();
        Click("m_pNextButton");
        for (int c = 1; c < kCables; ++c)
            Click("m_pAddButton");
        Click("m_pNextButton"); // the list of cables
        stallCables = std::max(stallCables, watch.stopMs());
        watch.start();
        Click("m_pNextButton"); // the first connection page
        int monitor = 0, sub = 0;
        while (Wizard()->page() == Page::Connection) {
            if (Child<QComboBox>("m_pInputCom11")->isVisible()) {
                // Channel A or B of the cables in turn.
                Choose("m_pInputCom11", (monitor / 2) % kCables + 1);
                auto* box = Child<QCheckBox>(monitor % 2 == 0 ? "m_pSel1" : "m_pSel1B");
                if (!box->isChecked()) {
                    box->click();
                    QApplication::processEvents();
                }
                ++monitor;
            } else
                Choose("m_InputCom1", sub++ % kCables + 1);
            WaitUntil(ToneEnded, 10000);
            Click("m_pConnectionNext");
        }
        const bool reached = Wizard()->page() == Page::Results;
        pages = monitor + sub;
        runSum += duration<double, std::milli>(steady_clock::now() - started).count();
        stallConnections = std::max(stallConnections, watch.stopMs());
        ++runs;

        if (!reached) {
            state.PauseTiming();
            state.SkipWithError("the run did not reach the results page");
            return;
        }

        // The group page: group 1's tree, its memberships sent again, one click.
        CQuKGroupController* groups = Wizard()->groupPage();
        CQuKGroupEditController* tree = groups->tree();
        const int framesBefore = sim->FrameCount();
        watch.start();
        QSignalSpy built(tree, &CQuKGroupEditController::treeBuilt);
        QSignalSpy sent(tree, &CQuKGroupEditController::membershipSent);
        auto t0 = steady_clock::now();
        Click("m_pNextButton");
        WaitUntil([&] { return built.count() == 1; }, 60000);
        treeMs = duration<double, std::milli>(steady_clock::now() - t0).count();
        WaitUntil([&] { return sent.count() == 1; }, 60000);
        buildMs = duration<double, std::milli>(steady_clock::now() - t0).count();
        const int framesAfter = sim->FrameCount();
        CQuKGroupNode* channel = tree->rootNode()->childAtIndx(0);
        CQuKGroupNode* row = channel != nullptr ? channel->childAtIndx(channel->childrenCount() - 1) : nullptr;
        if (row != nullptr) {
            QTreeView* view = tree->outlineView();
            const QModelIndex index = tree->model()->indexOf(row);
            view->scrollTo(index);
            t0 = steady_clock::now();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
            WaitUntil([&] { return sent.count() == 2; }, 60000);
            clickMs = duration<double, std::milli>(steady_clock::now() - t0).count();
        }
        stallGroup = std::max(stallGroup, watch.stopMs());
        groupFrames = size_t(framesAfter - framesBefore);
        inputFrames = 0;
        for (const auto& f : sim.framesWith(kSetInput, framesBefore))
            inputFrames += f.dest() != 0 ? 1 : 0;

        // Finish: the save panel, the file, the hand-over.
        KvtWizardPendingSave* save = Wizard()->pendingSave();
        QSignalSpy finished(save, &KvtWizardPendingSave::finished);
        watch.start();
        Click("m_pFinishButton");
        QFileDialog* panel = nullptr;
        WaitUntil([&] { return (panel = save->panel()) != nullptr && panel->isVisible(); }, 60000);
        stallPanel = std::max(stallPanel, watch.stopMs());
        watch.start();
        if (panel != nullptr) {
            panel->findChild<QLineEdit*>("fileNameEdit")->setText(QStringLiteral("Bench Wizard.kvt"));
            t0 = steady_clock::now();
            static_cast<QDialog*>(panel)->done(QDialog::Accepted);
            WaitUntil([&] { return finished.count() == 1; }, 60000);
            saveMs = duration<double, std::milli>(steady_clock::now() - t0).count();
        }
        stallSave = std::max(stallSave, watch.stopMs());
        const bool handedOver = finished.count() == 1 && finished.at(0).at(0).toBool();

        state.PauseTiming();
        if (!handedOver) {
            state.SkipWithError("the save did not hand the setup over");
            return;
        }
        // One poll tick after discovery, and building the results, each timed alone.
        Wizard()->invalidateTimer();
        EngineWorker::instance().waitIdle(seconds(5));
        for (int i = 0; i < 20; ++i) {
            EngineLock lock;
            const auto t0 = steady_clock::now();
            KvtWizardPoll::TickCalls();
            tickSum += duration<double, std::milli>(steady_clock::now() - t0).count();
            ++ticks;
        }
        {
            // The first tick of a run, after the start values cleared the records: it makes
            // them again for every loudspeaker (the start runs it before the first page).
            EngineLock lock;
            CEngineAPI::LoadStartValues();
            const auto t0 = steady_clock::now();
            KvtWizardPoll::TickCalls();
            rebuildTick = duration<double, std::milli>(steady_clock::now() - t0).count();
        }
        for (int i = 0; i < 20; ++i) {
            QStringList channels, loudspeakers;
            CQuKWizardResults model;
            const auto t0 = steady_clock::now();
            {
                EngineLock lock;
                KvtBuildWizardResults(channels, loudspeakers);
            }
            model.valuesForChannel(channels, loudspeakers);
            rows = model.rowCount();
            resultsSum += duration<double, std::milli>(steady_clock::now() - t0).count();
            ++builds;
        }
        main.reset();
        EngineWorker::instance().stop(seconds(5));
        CQuKMainController::SetExitHandler({});
        state.ResumeTiming();
    }
    state.counters["stall_ms"] =
        std::max({stallStart, stallCables, stallConnections, stallGroup, stallPanel, stallSave});
    state.counters["stall_group_ms"] = stallGroup;
    state.counters["stall_save_ms"] = stallSave;
    state.counters["stall_panel_ms"] = stallPanel;
    state.counters["group_tree_ms"] = treeMs;
    state.counters["group_build_ms"] = buildMs;
    state.counters["group_frames"] = double(groupFrames);
    state.counters["group_input_frames"] = double(inputFrames);
    state.counters["group_click_ms"] = clickMs;
    state.counters["save_ms"] = saveMs;
    state.counters["stall_start_ms"] = stallStart;
    state.counters["stall_cables_ms"] = stallCables;
    state.counters["stall_connections_ms"] = stallConnections;
    state.counters["run_ms"] = runs > 0 ? runSum / runs : 0;
    state.counters["tick_ms"] = ticks > 0 ? tickSum / ticks : 0;
    state.counters["first_tick_ms"] = rebuildTick;
    state.counters["results_rows"] = rows;
    state.counters["connection_pages"] = pages;
    state.counters["results_ms"] = builds > 0 ? resultsSum / builds : 0;
}

BENCHMARK(WizardRun)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppBenchmarks(argc, argv); }
