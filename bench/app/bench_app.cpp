// The application's first session on the simulated network with the real engine: start, discovery,
// the loudspeakers-online window and 20 connection polls. Reported: the longest time the GUI thread
// was kept from its event loop (stall_ms, target at most 16 ms), and the time from launch to the
// online window less the pauses the start sequence waits on purpose (launch_ms, target at most
// 1000 ms), for 4 and for 123 loudspeakers.
//
// A setup session with 123 loudspeakers: the setup saved and loaded through the engine (on the
// EngineWorker, as the File menu does), put on screen by the system controller, 20 status cycles,
// and a sleep and a wake through a stand-in logind. Reported: the GUI thread's longest stall
// (stall_ms, target at most 16 ms) and the time from the load to the setup on screen (load_ms).
// It starts from a launched KVT, as every load does.
#include "AppFixture.h"
#include "BenchSupport.h"
#include "CEngineAPI.h"
#include "CQuKLoudSpeakerOnlineWindow.h"
#include "CQuKMainController.h"
#include "CQuKSystemController.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "FakeLogind.h"
#include "GuiInboxNotifier.h"
#include "LoadedSetupBench.h"
#include "Registry.h"
#include "SimNetHarness.h"
#include "SleepNotifier.h"
#include "TimeScale.h"
#include "Translations.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

using namespace std::chrono;

namespace {

using kvt_testing::AddMixedNetwork;
using kvt_testing::StallWatch;

// The pauses of the start sequence with an interface, on the current time scale.
int StartPausesMs()
{
    return ScaledMs(100) + ScaledMs(150) + ScaledMs(150) + 50 * ScaledMs(1) + 5 * ScaledMs(100) + ScaledMs(150) +
        ScaledMs(50) + ScaledMs(150);
}

void FirstSession(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    SetTimeScale(1.0);
    CQuKMainController::SetExitHandler([](int) {});
    StallWatch watch;
    double worstStall = 0, launchSum = 0;
    int shownAtLaunch = 0, shownAfterPolls = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto net = kvt_bench::FreshNetwork(state);
        if (net == nullptr)
            return;
        simnet::SimNetHarness& sim = *net;
        AddMixedNetwork(sim, count, 10000);
        state.ResumeTiming();

        auto controller = std::make_unique<CQuKMainController>();
        QSignalSpy ended(controller.get(), &CQuKMainController::startSequenceEnded);
        QSignalSpy polls(controller.get(), &CQuKMainController::pollFinished);
        watch.start();
        const auto launched = steady_clock::now();
        controller->applicationDidFinishLaunching();
        kvt_testing::WaitUntil([&] { return ended.count() > 0; }, 120000);
        const double launchMs = duration<double, std::milli>(steady_clock::now() - launched).count();
        if (!controller->loudSpeakerOnlineWindow()->isVisible()) {
            state.SkipWithError("the loudspeakers-online window did not show");
            return;
        }
        auto counted = [&] {
            QWidget* online = controller->loudSpeakerOnlineWindow();
            return online->findChild<QLabel*>("m_pNumOfMains")->text().toInt() +
                online->findChild<QLabel*>("m_pNumOfSubs")->text().toInt();
        };
        shownAtLaunch = counted();
        const int before = polls.count();
        kvt_testing::WaitUntil([&] { return polls.count() >= before + 20; }, 120000);
        worstStall = std::max(worstStall, watch.stopMs());
        shownAfterPolls = counted();
        launchSum += launchMs - StartPausesMs();
        ++runs;

        state.PauseTiming();
        controller->exitKVT(true, 0);
        controller.reset();
        state.ResumeTiming();
    }
    state.counters["stall_ms"] = worstStall;
    state.counters["launch_ms"] = runs > 0 ? launchSum / runs : 0;
    // The loudspeakers the online window counted when it showed and after the 20 polls.
    state.counters["shown"] = shownAtLaunch;
    state.counters["shown_later"] = shownAfterPolls;
    CQuKMainController::SetExitHandler({});
}

BENCHMARK(FirstSession)->Arg(4)->Arg(123)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

FakeLogind* gLogind = nullptr; // made in main, before any sleep notifier

// Runs `job` on the EngineWorker and the GUI thread's events until it has run.
bool OnEngineWorker(std::function<void()> job)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    EngineWorker::instance().post([job = std::move(job), done] {
        job();
        done->store(true);
    });
    return kvt_testing::WaitUntil([&] { return done->load(); }, 120000);
}

// A setup is only ever loaded from a launched KVT: the launch has made its windows (the process's
// fonts and style are loaded by then) and the sleep notifier. A session run on its own starts
// from there too, so that it times the load and not the process's first window.
void LaunchOnce()
{
    static bool launched = false;
    if (launched)
        return;
    launched = true;
    kvt_testing::ResetAppTestHome();
    BindEngineTable(kvt_testing::RealEngineTable());
    simnet::SimNetHarness sim;
    if (!sim.loaded())
        return;
    AddMixedNetwork(sim, 4, 10000);
    CQuKMainController::SetExitHandler([](int) {});
    auto controller = std::make_unique<CQuKMainController>();
    QSignalSpy ended(controller.get(), &CQuKMainController::startSequenceEnded);
    controller->applicationDidFinishLaunching();
    kvt_testing::WaitUntil([&] { return ended.count() > 0; }, 120000);
    controller->exitKVT(true, 0);
    controller.reset();
    CQuKMainController::SetExitHandler({});
}

void SetupSession(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    SetTimeScale(1.0);
    StallWatch watch;
    double worstStall = 0, loadSum = 0;
    double stallLoad = 0, stallCycles = 0, stallSleep = 0; // by phase, the worst over the runs
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LaunchOnce();
        const auto net = kvt_bench::FreshNetwork(state);
        if (net == nullptr)
            return;
        simnet::SimNetHarness& sim = *net;
        AddMixedNetwork(sim, count, 20000);
        const std::filesystem::path file = kvt_testing::AppTestHome() / "Bench Studio.kvt";
        {
            // The launch and the setup's save, before the session.
            kvt_testing::StartEngineAsTheLaunchDoes();
            EngineLock lock;
            if (!kvt_testing::SaveEngineSetupAs(file)) {
                state.SkipWithError("the setup could not be saved");
                return;
            }
        }
        state.ResumeTiming();

        watch.start();
        const auto loading = steady_clock::now();
        CQuKSystemController* controller = EnsureSystemController();
        controller->stopStatusThread();
        OnEngineWorker([path = file.string()]() mutable {
            CEngineAPI::SetFileOpen(path.data(), path.data());
            CEngineAPI::ReadBinaryFile(true);
            CEngineAPI::History();
            CEngineAPI::DefineNodes();
            CEngineAPI::Change_Volume(-140);
        });
        QSignalSpy shown(controller, &CQuKSystemController::setupShown);
        QSignalSpy cycles(controller, &CQuKSystemController::statusCycleShown);
        QSignalSpy woke(controller, &CQuKSystemController::wakeHandled);
        controller->resetFlags();
        controller->showMainWindow();
        controller->updateWindow(QString::fromStdString(file.string()));
        kvt_testing::WaitUntil([&] { return shown.count() > 0; }, 120000);
        loadSum += duration<double, std::milli>(steady_clock::now() - loading).count();
        stallLoad = std::max(stallLoad, watch.stopMs());
        watch.start();
        kvt_testing::WaitUntil([&] { return cycles.count() >= 20; }, 120000);
        if (cycles.count() < 20) {
            state.SkipWithError("fewer than 20 status cycles");
            return;
        }
        stallCycles = std::max(stallCycles, watch.stopMs());
        watch.start();
        gLogind->emitPrepareForSleep(true);
        kvt_testing::WaitUntil([] { return !IsSystemAwake() && !SleepInhibitorHeld(); }, 10000);
        gLogind->emitPrepareForSleep(false);
        kvt_testing::WaitUntil([&] { return woke.count() > 0; }, 10000);
        const int awake = cycles.count();
        kvt_testing::WaitUntil([&] { return cycles.count() >= awake + 2; }, 10000);
        stallSleep = std::max(stallSleep, watch.stopMs());
        worstStall = std::max({worstStall, stallLoad, stallCycles, stallSleep});
        ++runs;

        state.PauseTiming();
        controller->stopStatusThread();
        controller->closeMainWindow();
        EngineWorker::instance().stop(seconds(5));
        state.ResumeTiming();
    }
    state.counters["stall_ms"] = worstStall;
    // The first run's load makes the system controller and its windows.
    state.counters["stall_load_ms"] = stallLoad;
    state.counters["stall_cycles_ms"] = stallCycles;
    state.counters["stall_sleep_ms"] = stallSleep;
    state.counters["load_ms"] = runs > 0 ? loadSum / runs : 0;
}

BENCHMARK(SetupSession)->Arg(123)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return kvt_testing::RunAppBenchmarks(argc, argv, [] {
        auto logind = std::make_shared<FakeLogind>(); // before any sleep notifier
        gLogind = logind.get();
        return std::shared_ptr<void>(logind);
    });
}
