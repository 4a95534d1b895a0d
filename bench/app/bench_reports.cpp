// The two reports of a setup of 123 loudspeakers on the simulated network (the real engine).
//
// SetupReport: the load list's Display of the stored setup, from the click until the report
// window shows the text (shown_ms), the report builder's own time over the engine's getters on
// the EngineWorker (build_ms), and the GUI thread's longest stall meanwhile (stall_ms, target at
// most 16 ms); then OK back to the load list (stall_ok_ms).
//
// LoudspeakerReport: the setup window's Report of a loudspeaker while the status thread runs,
// from the click until the report window shows it (shown_ms), the builder's time (build_ms), and
// the longest stall over the report and the way back (stall_ms).
#include "AppFixture.h"
#include "BenchSupport.h"
#include "CEngineAPI.h"
#include "CQuKLoadListWindow.h"
#include "CQuKMainController.h"
#include "CQuKReportWindow.h"
#include "CQuKSystemController.h"
#include "CQuKSystemSetupWindow.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "GuiInboxNotifier.h"
#include "LoadedSetupBench.h"
#include "SetupReport.h"
#include "SetupTables.h"
#include "SimNetHarness.h"
#include "StudioSetup.h"
#include "SystemLevel.h"
#include "TimeScale.h"
#include "Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono;

namespace {

using kvt_bench::Ms;
using kvt_testing::StallWatch;

// With 24 channels and 24 groups, each group gets a channel of its own. kWaitMs bounds each wait
// in the benchmarks, in milliseconds (120000 is two minutes).
constexpr int kLoudspeakers = 123;
constexpr int kCables = 12;
constexpr int kChannels = 2 * kCables;
constexpr int kGroups = 24;
constexpr int kWaitMs = 120000;

// Returns the first visible report window among the top-level widgets, or null when there is none.
// Hidden ones are passed over, so it can be polled until a window is really on screen. With
// notThis left null, as both benchmarks do, no window is excluded.
CQuKReportWindow* ReportWindow(QWidget* notThis = nullptr)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<CQuKReportWindow*>(w); r && r != notThis && r->isVisible())
            return r;
    return nullptr;
}

// The large studio saved as a setup in the engine's setup folder (the recent list's first entry).
bool SaveStudio(simnet::SimNetHarness& sim, std::filesystem::path& file)
{
    std::vector<kvt_testing::StudioGroup> groups;
    // Group g holds the single channel (g - 1) % 24 + 1: group 1 has channel 1, group 24 has
    // channel 24. The modulo keeps the number in range if kGroups is raised above kChannels; group
    // 25 would get channel 1 again.
    for (int g = 1; g <= kGroups; ++g)
        groups.push_back({"Group " + std::to_string(g), {(g - 1) % kChannels + 1}});
    kvt_testing::BuildBenchStudio(sim, kLoudspeakers, kCables, groups);
    // Held until the function returns, so the folder query, the save and the read back form one
    // locked sequence.
    EngineLock lock;
    char folder[304] = "";
    CEngineAPI::GetSetupDir(folder);
    std::filesystem::create_directories(folder);
    file = std::filesystem::path(folder) / "Report Bench.kvt";
    if (!kvt_testing::SaveEngineSetupAs(file))
        return false;
    // The comma operator drops whatever History gives and yields true, so the result depends on
    // ReadBinaryFile alone. History runs only after a successful read.
    return CEngineAPI::ReadBinaryFile(true) && (CEngineAPI::History(), true);
}

// The builder alone over the engine as it stands (under EngineLock, as on the EngineWorker).
double BuildMs(KvtSetupReport::Variant variant, const KvtReportSelection& selection, size_t& bytes)
{
    // Taken before the clock starts, so waiting for the lock and constructing the reader and the
    // report do not count as build time.
    EngineLock lock;
    KvtEngineReportReader reader;
    KvtSetupReport report(reader, variant);
    // A fixed date and time keeps the text, and with it report_bytes, independent of the clock.
    const KvtReportTexts texts = {"KVT\n", "Date & Time: ", "2026-12-31 10:24:50 +0100"};
    const auto from = steady_clock::now();
    const std::string text = variant == KvtSetupReport::Variant::WholeSetup ? report.wholeSetup(texts, "/bench.kvt")
                                                                            : report.oneLoudspeaker(texts, selection);
    const auto to = steady_clock::now();
    // Overwritten at each call, so the counter shows the size from the last run, not a sum.
    bytes = text.size();
    return Ms(from, to);
}

// Each iteration gets its own network and controller. The stalls are kept as the worst over the
// iterations, while shown and build times are summed and averaged at the end.
void SetupReport(benchmark::State& state)
{
    SetTimeScale(1.0);
    StallWatch watch;
    double stall = 0, stallOk = 0, shownSum = 0, buildSum = 0;
    size_t bytes = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto net = kvt_bench::FreshNetwork(state);
        if (net == nullptr)
            return;
        simnet::SimNetHarness& sim = *net;
        std::filesystem::path file;
        if (!SaveStudio(sim, file)) {
            state.SkipWithError("the setup could not be saved");
            return;
        }
        // The exit handler is replaced by one that does nothing for as long as this controller
        // lives; the teardown clears it again after the controller is destroyed.
        CQuKMainController::SetExitHandler([](int) {});
        auto main = std::make_unique<CQuKMainController>();
        // The spy is connected before the window is shown, so a listRebuilt emitted during that
        // call is counted too.
        QSignalSpy rebuilt(main.get(), &CQuKMainController::listRebuilt);
        main->showLoadWindow();
        kvt_testing::WaitUntil([&] { return rebuilt.count() > 0; }, kWaitMs);
        QListWidget* table = main->loadListWindow()->findChild<QListWidget*>("m_pLoadListTable");
        const QList<QListWidgetItem*> rows = table->findItems(QString::fromStdString(file.string()), Qt::MatchExactly);
        if (rows.isEmpty()) {
            state.SkipWithError("the setup is not in the load list");
            return;
        }
        table->setCurrentItem(rows.first());
        // Looked up while the timing is paused, so the search through the children is not
        // measured.
        auto* display = main->loadListWindow()->findChild<QPushButton*>("m_pDisplayButton");
        state.ResumeTiming();

        watch.start();
        const auto clicked = steady_clock::now();
        display->click();
        kvt_testing::WaitUntil([&] { return ReportWindow() != nullptr; }, kWaitMs);
        // Taken before the wait for the worker: shown_ms ends when the window is visible, while
        // the stall also covers what the worker still finishes afterwards.
        const auto shown = steady_clock::now();
        kvt_testing::WaitUntil([&] { return EngineWorker::instance().idle(); }, kWaitMs);
        stall = std::max(stall, watch.stopMs());
        shownSum += Ms(clicked, shown);
        // The waits above do not report a timeout here, so it shows up as a null window.
        CQuKReportWindow* window = ReportWindow();
        if (window == nullptr || window->report().isEmpty()) {
            state.SkipWithError("no report came up");
            return;
        }

        state.PauseTiming();
        // Runs on this thread and holds it for the whole build. It therefore sits between the two
        // stall measurements, with the benchmark's timer paused.
        buildSum += BuildMs(KvtSetupReport::Variant::WholeSetup, {}, bytes);
        state.ResumeTiming();

        watch.start();
        window->okButton()->click();
        kvt_testing::WaitUntil([&] { return EngineWorker::instance().idle() && main->loadListWindow()->isVisible(); },
                               kWaitMs);
        stallOk = std::max(stallOk, watch.stopMs());
        ++runs;

        state.PauseTiming();
        // The controller goes first, then its exit handler, then the worker; net is destroyed only
        // at the end of the loop body, after all of them.
        main.reset();
        CQuKMainController::SetExitHandler({});
        EngineWorker::instance().stop(seconds(5));
        state.ResumeTiming();
    }
    state.counters["shown_ms"] = runs > 0 ? shownSum / runs : 0;
    state.counters["build_ms"] = runs > 0 ? buildSum / runs : 0;
    state.counters["stall_ms"] = stall;
    state.counters["stall_ok_ms"] = stallOk;
    state.counters["report_bytes"] = double(bytes);
}

// True only when all five conditions hold in the same poll. The waits use it to keep work left
// from one step out of the next measurement.
bool Settled(CQuKSystemController* c)
{
    return c->setupSettled() && c->outlineSettled() && c->level()->settled() && !c->saveInProgress() &&
        EngineWorker::instance().idle();
}

void LoudspeakerReport(benchmark::State& state)
{
    SetTimeScale(1.0);
    StallWatch watch;
    double stall = 0, shownSum = 0, buildSum = 0;
    size_t bytes = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto net = kvt_bench::FreshNetwork(state);
        if (net == nullptr)
            return;
        simnet::SimNetHarness& sim = *net;
        std::filesystem::path file;
        if (!SaveStudio(sim, file)) {
            state.SkipWithError("the setup could not be saved");
            return;
        }
        {
            EngineLock lock;
            // SaveStudio has released its lock by now, so this block takes its own and drops it
            // before the controller is started.
            CEngineAPI::DefineNodes();
            CEngineAPI::Change_Volume(-140);
        }
        CQuKSystemController* c = EnsureSystemController();
        QSignalSpy shownSetup(c, &CQuKSystemController::setupShown);
        c->resetFlags();
        c->showMainWindow();
        c->updateWindow(QString::fromStdString(file.string()));
        kvt_testing::WaitUntil([&] { return shownSetup.count() > 0 && Settled(c); }, kWaitMs);
        c->startSystemSetup();
        CQuKSystemSetupWindow* setup = c->setupWindow();
        kvt_testing::WaitUntil([&] { return setup->isVisible() && setup->loudspeakerModel()->rowCount() > 0; },
                               kWaitMs);
        kvt_testing::WaitUntil([&] { return Settled(c); }, kWaitMs);
        // A three-way in the middle of the table.
        auto* table = setup->findChild<QTableView*>("m_pLoudspeakerTableView");
        const auto& rows = setup->loudspeakerModel()->rows();
        int row = -1;
        // Searches from the middle down and stops at the first online three-way: with 130 rows it
        // starts at row 65. The upper half is not searched, so row stays -1 if only that half has
        // one.
        for (size_t i = rows.size() / 2; i < rows.size() && row < 0; ++i)
            if (rows[i].type == kThreeWayRowType && !rows[i].offline())
                row = int(i);
        if (row < 0) {
            state.SkipWithError("no three-way in the table");
            return;
        }
        // Holds its own copy of the name, because it is used again after the report has been
        // closed.
        const KvtReportSelection selection{true, rows[size_t(row)].loud.toStdString()};
        table->selectionModel()->select(setup->loudspeakerModel()->index(row, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Lets the work started by the selection finish before the stall watch starts.
        kvt_testing::WaitUntil([&] { return Settled(c); }, kWaitMs);
        auto* button = setup->findChild<QPushButton*>("m_pDisplayContentButton");
        state.ResumeTiming();

        // A single watch spans the click, the report and the way back, unlike SetupReport, which
        // measures OK separately.
        watch.start();
        const auto clicked = steady_clock::now();
        button->click();
        kvt_testing::WaitUntil([&] { return ReportWindow() != nullptr; }, kWaitMs);
        const auto shown = steady_clock::now();
        CQuKReportWindow* window = ReportWindow();
        if (window == nullptr || window->report().isEmpty()) {
            state.SkipWithError("no report came up");
            return;
        }
        window->okButton()->click();
        kvt_testing::WaitUntil([&] { return setup->isVisible() && Settled(c); }, kWaitMs);
        stall = std::max(stall, watch.stopMs());
        shownSum += Ms(clicked, shown);
        ++runs;

        state.PauseTiming();
        buildSum += BuildMs(KvtSetupReport::Variant::OneLoudspeaker, selection, bytes);
        // The setup window is left and everything has settled before the main window closes and
        // the worker stops.
        c->backToMainFromSetup();
        kvt_testing::WaitUntil([&] { return Settled(c); }, kWaitMs);
        c->closeMainWindow();
        EngineWorker::instance().stop(seconds(5));
        state.ResumeTiming();
    }
    state.counters["shown_ms"] = runs > 0 ? shownSum / runs : 0;
    state.counters["build_ms"] = runs > 0 ? buildSum / runs : 0;
    state.counters["stall_ms"] = stall;
    state.counters["report_bytes"] = double(bytes);
}

// Wall-clock time is used because much of the work runs on other threads while this one waits.
BENCHMARK(SetupReport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(LoudspeakerReport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppBenchmarks(argc, argv); }
