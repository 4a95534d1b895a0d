// The main window's group outline with 123 loudspeakers on the simulated network (the real engine):
// a setup of 12 cables (24 channels) and 24 groups, each holding every channel, shown by the system
// controller. Timed: a rebuild of the outline (the engine read in one EngineWorker job, the tree
// built on the GUI thread) and a solo click on a channel of the 24-channel group (the states of
// 24 channels sent to 123 loudspeakers as one job, then the level).
//
// Reported: the GUI thread's longest stall in each (stall_rebuild_ms, stall_click_ms; target at
// most 16 ms), the rebuild's time until the new tree is on screen (rebuild_ms) and the click's time
// until the last frame it makes has reached the network (click_to_last_frame_ms), with the number
// of frames the click sent (click_frames).
#include "AppFixture.h"
#include "BenchSupport.h"
#include "CEngineAPI.h"
#include "CQuKOutlineView.h"
#include "CQuKSystemController.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "GroupOutlineModel.h"
#include "GuiInboxNotifier.h"
#include "LoadedSetupBench.h"
#include "SimNetHarness.h"
#include "StudioSetup.h"
#include "SystemLevel.h"
#include "TimeScale.h"
#include "Translations.h"

#include <QApplication>
#include <QSignalSpy>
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
constexpr int kGroups = 24;

bool Settled(CQuKSystemController* c)
{
    return c->outlineSettled() && c->level()->settled() && EngineWorker::instance().idle();
}

void OutlineSession(benchmark::State& state)
{
    SetTimeScale(1.0);
    StallWatch watch;
    double stallRebuild = 0, stallClick = 0, rebuildSum = 0, clickSum = 0;
    int clickFrames = 0, runs = 0, shownRows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto net = kvt_bench::FreshNetwork(state);
        if (net == nullptr)
            return;
        simnet::SimNetHarness& sim = *net;
        // The large studio of the setup benchmarks.
        std::vector<int> all;
        for (int k = 1; k <= kChannels; ++k)
            all.push_back(k);
        std::vector<kvt_testing::StudioGroup> groups;
        for (int g = 1; g <= kGroups; ++g)
            groups.push_back({"Group " + std::to_string(g), all});
        kvt_testing::BuildBenchStudio(sim, kLoudspeakers, kCables, groups);
        const std::filesystem::path file = kvt_testing::AppTestHome() / "Outline Bench.kvt";
        CQuKSystemController* c =
            kvt_testing::ShowEngineSetup(file, [&](CQuKSystemController* shown) { return Settled(shown); });
        if (c == nullptr) {
            state.SkipWithError("the setup could not be saved");
            return;
        }
        // The status thread is stopped: what reaches the network afterwards is the click's.
        c->stopStatusThread();
        kvt_testing::WaitUntil([&] { return Settled(c); }, 120000);
        state.ResumeTiming();

        // A rebuild of the outline.
        QSignalSpy rebuilt(c, &CQuKSystemController::outlineRebuilt);
        watch.start();
        const auto asked = steady_clock::now();
        c->Update_Groups_LastExpanded();
        kvt_testing::WaitUntil([&] { return rebuilt.count() > 0; }, 120000);
        rebuildSum += duration<double, std::milli>(steady_clock::now() - asked).count();
        kvt_testing::WaitUntil([&] { return Settled(c); }, 120000);
        stallRebuild = std::max(stallRebuild, watch.stopMs());
        GroupOutlineModel* model = c->outlineModel();
        const QModelIndex first = model->index(0, 0, model->index(0, 0));
        shownRows = model->rowCount(first);
        if (shownRows != kChannels) {
            state.SkipWithError("the first group does not show its 24 channels");
            return;
        }

        // A solo click on the 13th channel of the first group.
        CQuKOutlineView* view = c->outlineView();
        const QModelIndex cell = model->index(12, GroupOutlineModel::SoloColumn, first);
        view->scrollTo(cell);
        const int from = sim->FrameCount();
        watch.start();
        const auto clicked = steady_clock::now();
        auto lastFrame = clicked;
        int frames = from;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        kvt_testing::WaitUntil(
            [&] {
                if (sim->FrameCount() != frames) {
                    frames = sim->FrameCount();
                    lastFrame = steady_clock::now();
                }
                return Settled(c) && sim->FrameCount() == frames;
            },
            120000);
        stallClick = std::max(stallClick, watch.stopMs());
        clickSum += duration<double, std::milli>(lastFrame - clicked).count();
        clickFrames = frames - from;
        ++runs;

        state.PauseTiming();
        c->closeMainWindow();
        EngineWorker::instance().stop(seconds(5));
        state.ResumeTiming();
    }
    state.counters["stall_rebuild_ms"] = stallRebuild;
    state.counters["stall_click_ms"] = stallClick;
    state.counters["rebuild_ms"] = runs > 0 ? rebuildSum / runs : 0;
    state.counters["click_to_last_frame_ms"] = runs > 0 ? clickSum / runs : 0;
    state.counters["click_frames"] = clickFrames;
    state.counters["rows"] = shownRows;
}

BENCHMARK(OutlineSession)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppBenchmarks(argc, argv); }
