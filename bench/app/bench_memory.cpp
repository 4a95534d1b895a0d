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
#include "LoadedSetupBench.h"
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

using kvt_bench::Ms;
using kvt_testing::StallWatch;

bool Settled(CQuKSystemController* c, CQuKAcousticEditor* e)
{
    return c->setupSettled() && c->outlineSettled() && c->level()->settled() && !c->saveInProgress() &&
        !c->memoryBusy() && (e == nullptr || e->settled()) && EngineWorker::instance().idle();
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
        const auto sim = kvt_bench::FreshNetwork(state);
        if (sim == nullptr)
            return;
        kvt_bench::AcousticSetup<CQuKAcousticEditor> s;
        if (!kvt_bench::OpenAcousticSetup(state, *sim, "Memory Bench.kvt", SetupIcon::kOnlineMonitor,
                                          "no monitor to open", Settled, s))
            return;
        CQuKSystemController* c = s.c;
        CQuKSystemSetupWindow* w = s.w;
        CQuKAcousticEditor* editor = s.editor;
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
        kvt_bench::CloseSetup(c, [&] { return Settled(c, editor); });
        state.ResumeTiming();
    }
    state.counters["store_all_ms"] = runs > 0 ? storeAll / runs : 0;
    state.counters["read_back_ms"] = runs > 0 ? readBack / runs : 0;
    state.counters["stall_ms"] = stall;
}
BENCHMARK(MemorySession)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppBenchmarks(argc, argv); }
