// The channel-order window and the rapid wizard's marking with 123 loudspeakers on the simulated
// network (the real engine).
//
// ChannelOrderDrop: the loaded 123-loudspeaker setup given 12 cables (24 channels) with a monitor
// on each, the channel-order window opened through the Setup menu's action; each iteration drops
// the first row below the last (the order written for all 24 rows, the main window's outline
// rebuilt). Reported: the GUI thread's longest stall (stall_ms; target at most 16 ms) and the
// time to the rebuilt outline (drop_ms).
//
// RapidMarking: the setup wizard started, the rapid layout with the most monitor channels laid
// out, and the marking walked over the network one monitor at a time as the marking page's Next
// does it (the channel taken, the walk to the next monitor past subwoofers, its identification
// sound, the list of free channels); once the channels are taken, each further monitor is passed
// without one. Reported: the longest step on the GUI thread (step_ms; within one frame, 16 ms) and
// the mean step (mean_step_ms).
#include "AppFixture.h"
#include "BenchSupport.h"
#include "CEngineAPI.h"
#include "CQuChannelController.h"
#include "CQuKRapidWizardConntroller.h"
#include "CQuKWizardController.h"
#include "DialogAnswerer.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "LoadedSetupBench.h"
#include "Registry.h"
#include "SimNetHarness.h"
#include "StudioSetup.h"
#include "TimeScale.h"
#include "Translations.h"

#include <QMimeData>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

using namespace std::chrono;

namespace {

using kvt_testing::StallWatch;
using kvt_testing::WaitUntil;

constexpr int kCables = 12;
constexpr int kLoudspeakers = 123;
constexpr int kMostMonitors = 7; // the 7.1 layouts mark seven monitors

// Asked on the EngineWorker, so the GUI thread never waits behind a poll tick here.
bool ToneEnded()
{
    auto answer = std::make_shared<std::atomic<int>>(-1);
    EngineWorker::instance().post([answer] { answer->store(CEngineAPI::IdToneON() ? 0 : 1); });
    WaitUntil([&] { return answer->load() >= 0; }, 10000);
    return answer->load() == 1;
}

void ChannelOrderDrop(benchmark::State& state)
{
    kvt_bench::Session s;
    std::string error;
    if (!kvt_bench::OpenSession(s, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // 24 channels, a monitor on each; the first loudspeakers of the network are monitors.
    std::vector<kvt_testing::StudioMonitor> monitors;
    std::vector<int> handles;
    for (int h = 0; h < (*s.sim)->LoudspeakerCount() && int(monitors.size()) < 2 * kCables; ++h) {
        if (h % 6 == 5)
            continue;
        const int who = int(handles.size());
        handles.push_back(h);
        monitors.push_back({who, who / 2 + 1, who % 2 == 1});
    }
    std::vector<int> all;
    for (int k = 1; k <= 2 * kCables; ++k)
        all.push_back(k);
    kvt_testing::BuildStudio(kCables, [&](int who) { return (*s.sim)->GetRid(handles[size_t(who)]); }, monitors, {},
                             {{"All", all}});
    KvtConnectChannelOrder(s.main.get());
    auto* order = s.main->findChild<CQuChannelController*>();
    QSignalSpy filled(order, &CQuChannelController::filled);
    s.main->changeChannelOrder();
    if (!WaitUntil([&] { return filled.count() == 1; }, 60000) || order->rowCount() != 2 * kCables) {
        state.SkipWithError("the channel-order window did not list 24 channels");
        kvt_bench::CloseSession(s);
        return;
    }
    QSignalSpy written(order, &CQuChannelController::orderWritten);
    int drops = 0;
    kvt_bench::Measure(
        state, "drop_ms",
        [&] {
            drops = written.count();
            std::unique_ptr<QMimeData> data(order->mimeData({order->index(0, CQuChannelController::NameColumn)}));
            return data != nullptr && order->dropMimeData(data.get(), Qt::CopyAction, order->rowCount(), 0, {});
        },
        [&] { return written.count() == drops + 1 && EngineWorker::instance().idle() && s.system->outlineSettled(); });
    s.main->cableCancel();
    WaitUntil([] { return EngineWorker::instance().idle(); }, 60000);
    state.counters["channels"] = order->rowCount();
    kvt_bench::CloseSession(s);
}

BENCHMARK(ChannelOrderDrop)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void RapidMarking(benchmark::State& state)
{
    double longest = 0, sum = 0, stall = 0;
    int steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SetTimeScale(0.1);
        const auto net = kvt_bench::FreshWizardNetwork(state, kLoudspeakers);
        if (net == nullptr)
            return;
        InstallTranslations();
        CQuKMainController::SetExitHandler([](int) {});
        auto main = std::make_unique<CQuKMainController>();
        main->runWizard();
        WaitUntil(
            [] {
                auto* w = qobject_cast<CQuKWizardController*>(GetSharedWizardController());
                return w != nullptr && w->currentWindow()->isVisible();
            },
            60000);
        auto* wizard = qobject_cast<CQuKWizardController*>(GetSharedWizardController());
        CQuKRapidWizardConntroller* rapid = wizard->rapidWizard();
        {
            // The layout without the numbers check: no preset fits 123 loudspeakers.
            EngineLock lock;
            char names[CQuKRapidWizardConntroller::kNames][CQuKRapidWizardConntroller::kNameSlot];
            std::copy(&rapid->channelNames()[0][0], &rapid->channelNames()[0][0] + sizeof names, &names[0][0]);
            CEngineAPI::SetRapidSystem(9, names);
            CEngineAPI::ClearAddedChannels();
            rapid->markingNext(false);
        }
        state.ResumeTiming();

        StallWatch watch;
        watch.start();
        int marked = 0;
        while (rapid->page() == CQuKRapidWizardConntroller::Page::Marking) {
            WaitUntil(ToneEnded, 10000);
            const auto t0 = steady_clock::now();
            {
                EngineLock lock;
                rapid->markingNext(true);
            }
            const double ms = duration<double, std::milli>(steady_clock::now() - t0).count();
            longest = std::max(longest, ms);
            sum += ms;
            ++steps;
            ++marked;
        }
        stall = std::max(stall, watch.stopMs());

        state.PauseTiming();
        if (rapid->page() != CQuKRapidWizardConntroller::Page::Summary || marked < kMostMonitors) {
            state.SkipWithError("the marking did not reach the summary");
            return;
        }
        wizard->invalidateTimer();
        EngineWorker::instance().waitIdle(seconds(5));
        main.reset();
        EngineWorker::instance().stop(seconds(5));
        CQuKMainController::SetExitHandler({});
        state.ResumeTiming();
    }
    state.counters["step_ms"] = longest;
    state.counters["mean_step_ms"] = steps > 0 ? sum / steps : 0;
    state.counters["steps"] = steps;
    state.counters["stall_ms"] = stall;
}

BENCHMARK(RapidMarking)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppBenchmarks(argc, argv); }
