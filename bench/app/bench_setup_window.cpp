// The system setup window with 123 loudspeakers on the simulated network (the real engine): a
// setup of 12 cables and 24 groups shown by the system controller, then the setup window opened
// as its button does, a group dragged to another row, and the way back to the main window.
//
// Reported: the time from the button until the loudspeaker table shows its rows (tables_ms; the
// store switches "-" then, target within one 16 ms frame), until the last store switch has
// answered (last_switch_ms), the GUI thread's longest stall while the window opens and fills
// (stall_open_ms), during the drag until the moved order is stored (stall_drag_ms, drag_stored_ms)
// and on the way back (stall_back_ms); each stall's target is at most 16 ms. The status thread is
// stopped, so the switch read-out has the bus to itself.
#include "AppFixture.h"
#include "BenchSupport.h"
#include "CEngineAPI.h"
#include "CQuKMainWindow.h"
#include "CQuKSystemController.h"
#include "CQuKSystemSetupWindow.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "GuiInboxNotifier.h"
#include "LoadedSetupBench.h"
#include "SetupTables.h"
#include "SimNetHarness.h"
#include "StudioSetup.h"
#include "SystemLevel.h"
#include "TimeScale.h"
#include "Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>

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

constexpr int kLoudspeakers = 123;
constexpr int kCables = 12;
constexpr int kChannels = 2 * kCables;
constexpr int kGroups = 24;

bool Settled(CQuKSystemController* c)
{
    return c->setupSettled() && c->outlineSettled() && c->level()->settled() && !c->saveInProgress() &&
        EngineWorker::instance().idle();
}

bool SwitchesIn(CQuKSystemSetupWindow* w)
{
    for (const SetupLoudspeakerRow& row : w->loudspeakerModel()->rows())
        if (!row.header() && !row.offline() && row.storedSwitch == QLatin1String("-"))
            return false;
    return true;
}

void SetupWindowSession(benchmark::State& state)
{
    SetTimeScale(1.0);
    StallWatch watch;
    double stallOpen = 0, stallDrag = 0, stallBack = 0, tablesSum = 0, lastSwitchSum = 0, dragSum = 0;
    int runs = 0, rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto net = kvt_bench::FreshNetwork(state);
        if (net == nullptr)
            return;
        simnet::SimNetHarness& sim = *net;
        // The large studio of the setup benchmarks, each loudspeaker with its store switch on.
        const uint8_t monitorOn[4] = {0x01, 0, 0, 0}, subOn[4] = {0x04, 0, 0, 0};
        std::vector<kvt_testing::StudioGroup> groups;
        for (int g = 1; g <= kGroups; ++g)
            groups.push_back({"Group " + std::to_string(g), {(g - 1) % kChannels + 1}});
        kvt_testing::BuildBenchStudio(sim, kLoudspeakers, kCables, groups,
                                      [&](int h, int i) { sim->SetSwitches(h, i % 6 == 5 ? subOn : monitorOn); });
        const std::filesystem::path file = kvt_testing::AppTestHome() / "Setup Window Bench.kvt";
        CQuKSystemController* c =
            kvt_testing::ShowEngineSetup(file, [&](CQuKSystemController* shown) { return Settled(shown); });
        if (c == nullptr) {
            state.SkipWithError("the setup could not be saved");
            return;
        }
        c->stopStatusThread();
        kvt_testing::WaitUntil([&] { return Settled(c); }, 120000);
        auto* setupButton = c->getMainWindow()->findChild<QAbstractButton*>("m_pSystemSetupButton");
        state.ResumeTiming();

        // Opening: the rows first, the switches as they answer.
        CQuKSystemSetupWindow* w = c->setupWindow();
        watch.start();
        const auto opened = steady_clock::now();
        setupButton->click();
        kvt_testing::WaitUntil([&] { return w->isVisible() && w->loudspeakerModel()->rowCount() > 0; }, 120000);
        const auto tables = steady_clock::now();
        kvt_testing::WaitUntil([&] { return SwitchesIn(w); }, 120000);
        const auto lastSwitch = steady_clock::now();
        kvt_testing::WaitUntil([&] { return Settled(c); }, 120000);
        stallOpen = std::max(stallOpen, watch.stopMs());
        tablesSum += Ms(opened, tables);
        lastSwitchSum += Ms(opened, lastSwitch);
        rows = w->loudspeakerModel()->rowCount();

        // A group dragged from the last row to the top, until the new order is stored.
        auto* table = w->findChild<QTableView*>("m_pGroupTableView");
        SetupGroupModel* model = w->groupModel();
        QSignalSpy saved(c, &CQuKSystemController::saveFinished);
        std::unique_ptr<QMimeData> data(model->mimeData({model->index(model->rowCount() - 1, 0)}));
        const QPoint at = table->visualRect(model->index(0, 0)).topLeft() + QPoint(8, 1);
        watch.start();
        const auto dragged = steady_clock::now();
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &enter);
        QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &drop);
        kvt_testing::WaitUntil([&] { return saved.count() > 0; }, 120000);
        const auto stored = steady_clock::now();
        kvt_testing::WaitUntil([&] { return Settled(c); }, 120000);
        stallDrag = std::max(stallDrag, watch.stopMs());
        dragSum += Ms(dragged, stored);
        if (model->items().value(0) != QStringLiteral("Group %1").arg(kGroups)) {
            state.SkipWithError("the dragged group did not move to the top");
            return;
        }

        // Back to the main window.
        watch.start();
        c->backToMainFromSetup();
        kvt_testing::WaitUntil([&] { return c->getMainWindow()->isVisible() && Settled(c); }, 120000);
        stallBack = std::max(stallBack, watch.stopMs());
        ++runs;

        state.PauseTiming();
        c->closeMainWindow();
        EngineWorker::instance().stop(seconds(5));
        state.ResumeTiming();
    }
    state.counters["tables_ms"] = runs > 0 ? tablesSum / runs : 0;
    state.counters["last_switch_ms"] = runs > 0 ? lastSwitchSum / runs : 0;
    state.counters["drag_stored_ms"] = runs > 0 ? dragSum / runs : 0;
    state.counters["stall_open_ms"] = stallOpen;
    state.counters["stall_drag_ms"] = stallDrag;
    state.counters["stall_back_ms"] = stallBack;
    state.counters["rows"] = rows;
}

BENCHMARK(SetupWindowSession)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppBenchmarks(argc, argv); }
