// The level from the main window's slider to the loudspeakers, on the simulated network with the
// real engine and an idle bus (four loudspeakers, no status cycle):
//
// - BM_SliderMoveToLastReport: one slider move, timed from the slider's new value to the moment
//   the network has the last output report of the level frame. Counters: median_us (target at
//   most 500); cpu_us, the process's CPU time per change, all threads (the simulated network's
//   included; target at most 100), and gui_cpu_us, the GUI thread's share, both measured while
//   the GUI thread waits for each change in its event loop, never spinning.
// - BM_Drag1000: 1000 slider moves as fast as the GUI thread makes them. Counters: frames (level
//   frames sent for the 1000 moves), max_pending (levels waiting behind the one on the bus; at
//   most 1), last_is_final (1 when the last level frame carries the final level).
#include "AppFixture.h"
#include "BenchSupport.h"
#include "CEngineAPI.h"
#include "CQuKMainWindow.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "GuiInboxNotifier.h"
#include "SimNetHarness.h"
#include "SystemLevel.h"
#include "TimeScale.h"
#include "Translations.h"

#include <QApplication>
#include <QEventLoop>
#include <QSlider>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

using namespace std::chrono;

namespace {

constexpr uint8_t kVolumeFraction = 0x1F;

double ProcessCpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

double ThreadCpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

int32_t FractionOf(int position)
{
    if (position <= -140)
        return 0;
    const int p = position <= -121 ? (position + 120) * 4 - 120 : position;
    return static_cast<int32_t>(static_cast<float>(std::pow(10.0, p * 0.5 / 20.0)) * 8388607.0f);
}

struct Bench {
    simnet::SimNetHarness sim;
    std::unique_ptr<CQuKMainWindow> window;
    std::unique_ptr<KvtSystemLevel> level;
    QSlider* slider = nullptr;

    bool start(benchmark::State& state)
    {
        if (!sim.loaded()) {
            state.SkipWithError(sim.error().c_str());
            return false;
        }
        BindEngineTable(kvt_testing::RealEngineTable());
        sim.addTwoWay(2002);
        sim.addTwoWay(2003);
        sim.addThreeWay(3003, "D612X");
        sim.addSubwoofer(1001);
        {
            EngineLock lock;
            CEngineAPI::Start_KVT();
            CEngineAPI::SetDemoMode(false);
            CEngineAPI::CheckNewNodes();
        }
        window = std::make_unique<CQuKMainWindow>();
        level = std::make_unique<KvtSystemLevel>(window.get());
        slider = window->findChild<QSlider*>("m_pMainSlider");
        return slider != nullptr;
    }
    void settle()
    {
        kvt_testing::WaitUntil([&] { return level->settled(); }, 10000);
        sim->WaitIdle(2000);
    }
    ~Bench()
    {
        level.reset();
        window.reset();
        EngineWorker::instance().stop(milliseconds(5000));
        EngineLock lock;
        CEngineAPI::Close_KVT();
    }
};

void BM_SliderMoveToLastReport(benchmark::State& state)
{
    Bench b;
    if (!b.start(state))
        return;
    b.slider->setValue(-60);
    b.settle();
    std::vector<double> samples;
    double cpu = 0;
    int position = -60;
    for (auto _ : state) {
        position = position == -60 ? -61 : -60;
        const int before = b.sim->FrameCount();
        const double cpu0 = ProcessCpuUs();
        const auto t0 = steady_clock::now();
        b.slider->setValue(position);
        // The frame counts once its last report is in.
        while (b.sim->FrameCount() == before) { }
        const auto t1 = steady_clock::now();
        const double elapsed = duration<double>(t1 - t0).count();
        state.SetIterationTime(elapsed);
        samples.push_back(elapsed * 1e6);
        // The rest of the change: the texts reach the window.
        b.settle();
        (void)cpu0;
    }
    // The CPU time of a change without the timing loop's spinning: the GUI thread waits in its
    // event loop (asleep in poll) until the change's texts are shown, as it would between two
    // moves of a real slider. The process (the simulated network's threads included) and the GUI
    // thread alone.
    constexpr int kChanges = 2000;
    QEventLoop wait;
    QObject::connect(b.level.get(), &KvtSystemLevel::levelShown, &wait, [&] {
        if (b.level->settled())
            wait.quit();
    });
    const double cpu0 = ProcessCpuUs();
    const double gui0 = ThreadCpuUs();
    for (int i = 0; i < kChanges; ++i) {
        position = position == -60 ? -61 : -60;
        b.slider->setValue(position);
        if (!b.level->settled())
            wait.exec();
    }
    cpu = (ProcessCpuUs() - cpu0) / kChanges;
    const double gui = (ThreadCpuUs() - gui0) / kChanges;
    b.settle();
    std::sort(samples.begin(), samples.end());
    state.counters["median_us"] = samples.empty() ? 0 : samples[samples.size() / 2];
    state.counters["cpu_us"] = cpu;
    state.counters["gui_cpu_us"] = gui;
    state.counters["errors"] = b.sim->ErrorCount();
}
BENCHMARK(BM_SliderMoveToLastReport)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_Drag1000(benchmark::State& state)
{
    Bench b;
    if (!b.start(state))
        return;
    double frames = 0, maxPending = 0, lastIsFinal = 1;
    for (auto _ : state) {
        b.slider->setValue(-10);
        b.settle();
        const int from = b.sim->FrameCount();
        int pendingPeak = 0;
        int final = 0;
        for (int i = 0; i < 1000; ++i) {
            final = -20 - (i % 100);
            b.slider->setValue(final);
            pendingPeak = std::max(pendingPeak, b.level->sender().hasPending() ? 1 : 0);
        }
        b.settle();
        const auto sent = b.sim.framesWith(kVolumeFraction, from);
        frames = static_cast<double>(sent.size());
        maxPending = std::max(maxPending, static_cast<double>(pendingPeak));
        const int32_t expect = FractionOf(final);
        bool ok = !sent.empty() && sent.back().data().size() == 3;
        if (ok) {
            const auto d = sent.back().data();
            ok = ((d[0] << 16) | (d[1] << 8) | d[2]) == expect;
        }
        lastIsFinal = std::min(lastIsFinal, ok ? 1.0 : 0.0);
    }
    state.counters["frames"] = frames;
    state.counters["max_pending"] = maxPending;
    state.counters["last_is_final"] = lastIsFinal;
}
BENCHMARK(BM_Drag1000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return kvt_testing::RunAppBenchmarks(argc, argv, [] {
        SetTimeScale(1.0);
        return std::shared_ptr<void>();
    });
}
