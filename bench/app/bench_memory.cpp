// Loudspeaker memory on a setup of 123 loudspeakers on the simulated network (the real engine):
// the acoustic window of a monitor open, then store-all as its command does (store_all_ms: until
// the result sheet is up; the engine tells every loudspeaker its settings and to store them, then
// rests 500 ms) and a read-back of the edited monitor (read_back_ms: until the window shows what
// it read). stall_ms: the GUI thread's longest stall over both; target at most 16 ms.
#include "AcousticEditor.h"
#include "AppFixture.h"
#include "BenchSupport.h"
#include "CQuKSystemController.h"
#include "CQuKSystemSetupWindow.h"
#include "EngineWorker.h"
#include "SetupTables.h"
#include "SimNetHarness.h"
#include "StudioSetup.h"
#include "SystemLevel.h"
#include "TimeScale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

using namespace std::chrono;

namespace {

using kvt_testing::StallWatch;

constexpr int kLoudspeakers = 123;
constexpr int kCables = 12;
constexpr int kChannels = 2 * kCables;

bool Settled(CQuKSystemController* c, CQuKAcousticEditor* e)
{
    return c->setupSettled() && c->outlineSettled() && c->level()->settled() && !c->saveInProgress() &&
        !c->memoryBusy() && (e == nullptr || e->settled()) && EngineWorker::instance().idle();
}

double Ms(steady_clock::time_point from, steady_clock::time_point to)
{
    return duration<double, std::milli>(to - from).count();
}

void CloseSheets()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible())
            box->done(0);
}

void MemorySession(benchmark::State& state)
{
    SetTimeScale(1.0);
    StallWatch watch;
    double storeAll = 0, readBack = 0, stall = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kvt_testing::ResetAppTestHome();
        BindEngineTable(kvt_testing::RealEngineTable());
        simnet::SimNetHarness sim;
        if (!sim.loaded()) {
            state.SkipWithError(sim.error().c_str());
            return;
        }
        std::vector<kvt_testing::StudioGroup> groups;
        for (int g = 1; g <= 4; ++g)
            groups.push_back({"Group " + std::to_string(g), {(g - 1) % kChannels + 1}});
        kvt_testing::BuildBenchStudio(sim, kLoudspeakers, kCables, groups);
        const std::filesystem::path file = kvt_testing::AppTestHome() / "Memory Bench.kvt";
        CQuKSystemController* c =
            kvt_testing::ShowEngineSetup(file, [&](CQuKSystemController* shown) { return Settled(shown, nullptr); });
        if (c == nullptr) {
            state.SkipWithError("the setup could not be saved");
            return;
        }
        c->startSystemSetup();
        CQuKSystemSetupWindow* w = c->setupWindow();
        kvt_testing::WaitUntil([&] { return w->loudspeakerModel()->rowCount() > 0 && Settled(c, nullptr); }, 120000);
        CQuKAcousticEditor* editor = CQuKAcousticEditor::of(c);
        int row = -1;
        const auto& rows = w->loudspeakerModel()->rows();
        for (size_t r = 0; r < rows.size() && row < 0; ++r)
            if (rows[r].image == QLatin1String(SetupIcon::kOnlineMonitor))
                row = int(r);
        auto* table = w->findChild<QTableView*>("m_pLoudspeakerTableView");
        if (editor == nullptr || row < 0 || table == nullptr) {
            state.SkipWithError("no monitor to open");
            return;
        }
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        kvt_testing::WaitUntil([&] { return Settled(c, editor); }, 120000);
        QSignalSpy opened(editor, &CQuKAcousticEditor::monitorShown);
        w->findChild<QAbstractButton*>("m_pAcousticSettingsButton")->click();
        kvt_testing::WaitUntil([&] { return opened.count() > 0 && Settled(c, editor); }, 120000);
        QSignalSpy stored(c, &CQuKSystemController::storeFinished);
        QSignalSpy read(c, &CQuKSystemController::readBackFinished);
        state.ResumeTiming();

        // Store-all with the status thread running beside it.
        watch.start();
        const auto t0 = steady_clock::now();
        c->storeSettingsToNVRAMAllSpeakers();
        kvt_testing::WaitUntil([&] { return stored.count() > 0; }, 120000);
        QApplication::processEvents(); // the sheet's first paint
        const auto t1 = steady_clock::now();
        CloseSheets();
        kvt_testing::WaitUntil([&] { return Settled(c, editor); }, 120000);

        const auto t2 = steady_clock::now();
        c->setNVRam();
        kvt_testing::WaitUntil([&] { return read.count() > 0; }, 120000);
        QApplication::processEvents();
        const auto t3 = steady_clock::now();
        kvt_testing::WaitUntil([&] { return Settled(c, editor); }, 120000);
        stall = std::max(stall, watch.stopMs());
        if (stored.count() == 0 || read.count() == 0 || !read.at(0).at(0).toBool()) {
            state.SkipWithError("the store or the read-back did not end");
            return;
        }
        storeAll += Ms(t0, t1);
        readBack += Ms(t2, t3);
        ++runs;

        state.PauseTiming();
        editor->cancelMonitor();
        kvt_testing::WaitUntil([&] { return Settled(c, editor); }, 120000);
        c->backToMainFromSetup();
        kvt_testing::WaitUntil([&] { return Settled(c, editor); }, 120000);
        c->stopStatusThread();
        c->closeMainWindow();
        EngineWorker::instance().stop(seconds(5));
        state.ResumeTiming();
    }
    state.counters["store_all_ms"] = runs > 0 ? storeAll / runs : 0;
    state.counters["read_back_ms"] = runs > 0 ? readBack / runs : 0;
    state.counters["stall_ms"] = stall;
}
BENCHMARK(MemorySession)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppBenchmarks(argc, argv); }
