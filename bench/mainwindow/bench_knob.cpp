// The USB knob on the simulated network, through the knob thread, the GUI inbox, the system
// controller's level and the level sender, with the real engine (four loudspeakers; the status
// thread stopped, so only the knob's level frames go out). The GUI thread waits in its event loop
// as it does in use; a thread of the bench watches the network's frame count.
//
// - BM_KnobTurnToLastReport: one knob turn, from the knob's report (at any moment of the knob
//   thread's 10 ms idle poll) to the last output report of the level frame it makes. Counters:
//   median_ms and max_ms (target: the 10 ms poll plus at most 0.5 ms); after_read_us_median and
//   after_read_us_max, from the knob thread's read of the turn (GetKnopData) to that report, the
//   part the 0.5 ms stands for; level_only_us_median, the same step made by the GUI thread
//   itself after the same idle time (the level's own path, which the knob's hand-over adds to).
// - BM_HundredKnobTurns: 100 detents at one every millisecond (a fast spin). Counters: stall_ms,
//   the GUI thread's longest time away from its event loop (target at most 16 ms); steps, the
//   level positions moved (100 when no turn is lost); last_frame_ms, from the last detent to the
//   final level's frame sent (the level sender idle; the knob thread's idle poll is in it).
#include "AppFixture.h"
#include "BenchSupport.h"
#include "CEngineAPI.h"
#include "CQuKSystemController.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "GuiInboxNotifier.h"
#include "KnobPollThread.h"
#include "SimNetHarness.h"
#include "SystemLevel.h"
#include "TimeScale.h"
#include "Translations.h"

#include <QApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono;

extern std::atomic<long long> gDbgPost, gDbgTurnEnd;
namespace {

using kvt_testing::StallWatch;

// When the knob thread last read a report that was not "nothing new".
std::atomic<int64_t> gLastReadNs{0};
int (*gRealGetKnopData)() = nullptr;

int WatchedGetKnopData()
{
    const int code = gRealGetKnopData();
    if (code != 0)
        gLastReadNs.store(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
    return code;
}

struct Session {
    simnet::SimNetHarness sim;
    CQuKSystemController* controller = nullptr;

    bool start(benchmark::State& state)
    {
        if (!sim.loaded()) {
            state.SkipWithError(sim.error().c_str());
            return false;
        }
        kvt_testing::ResetAppTestHome();
        EngineTable table = kvt_testing::RealEngineTable();
        gRealGetKnopData = table.GetKnopData;
        table.GetKnopData = &WatchedGetKnopData;
        BindEngineTable(table);
        sim.addTwoWay(2002);
        sim.addTwoWay(2003);
        sim.addThreeWay(3003, "D612X");
        sim.addSubwoofer(1001);
        const std::filesystem::path file = kvt_testing::AppTestHome() / "Knob Bench.kvt";
        {
            kvt_testing::StartEngineAsTheLaunchDoes();
            EngineLock lock;
            std::string path = file.string();
            CEngineAPI::SetFileOpen(path.data(), path.data());
            char user[304] = "", written[304] = "";
            if (!CEngineAPI::NewSetupSave(user, written)) {
                state.SkipWithError("the setup could not be saved");
                return false;
            }
            std::filesystem::copy_file(written, file, std::filesystem::copy_options::overwrite_existing);
            CEngineAPI::ReadBinaryFile(true);
            CEngineAPI::History();
            CEngineAPI::DefineNodes();
            CEngineAPI::Change_Volume(-140);
        }
        controller = EnsureSystemController();
        controller->stopStatusThread();
        QSignalSpy shown(controller, &CQuKSystemController::setupShown);
        controller->resetFlags();
        controller->showMainWindow();
        controller->updateWindow(QString::fromStdString(file.string()));
        if (!kvt_testing::WaitUntil([&] { return shown.count() > 0; }, 30000)) {
            state.SkipWithError("the setup did not come on screen");
            return false;
        }
        // Only the knob's level frames from here on.
        controller->stopStatusThread();
        sim->SetKnobPresent(1);
        if (!kvt_testing::WaitUntil([&] { return controller->knobThread()->knobOpen(); }, 10000)) {
            state.SkipWithError("the knob was not opened");
            return false;
        }
        return true;
    }
    void settle()
    {
        kvt_testing::WaitUntil([&] { return controller->level()->settled() && EngineWorker::instance().idle(); },
                               10000);
        sim->WaitIdle(2000);
    }
    void setLevel(int position)
    {
        controller->level()->setLevel(position);
        controller->level()->mainSliderAction();
        settle();
    }
    ~Session()
    {
        if (controller != nullptr) {
            controller->closeMainWindow();
            controller->stopStatusThread();
        }
        sim->SetKnobPresent(0);
        EngineWorker::instance().stop(seconds(5));
        EngineLock lock;
        CEngineAPI::Close_KVT();
    }
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Records when the network's frame count next changes: a thread of the bench's own spins on it,
// so the application's threads (the GUI thread among them) sleep between turns as they do in use.
class FrameWatch {
public:
    explicit FrameWatch(const simnet::SimNetHarness& sim)
        : sim_(sim)
        , thread_([this] { run(); })
    {
    }
    ~FrameWatch()
    {
        stop_ = true;
        thread_.join();
    }
    // From now on the next new frame is timed.
    void arm()
    {
        seen_ = 0;
        armed_ = true;
    }
    // The time of that frame (0 while none has come).
    int64_t seenNs() const { return seen_.load(); }

private:
    void run()
    {
        int last = sim_->FrameCount();
        while (!stop_) {
            const int now = sim_->FrameCount();
            if (now != last) {
                last = now;
                if (armed_.exchange(false))
                    seen_ = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
            }
        }
    }
    const simnet::SimNetHarness& sim_;
    std::atomic<bool> stop_{false}, armed_{false};
    std::atomic<int64_t> seen_{0};
    std::thread thread_;
};

int64_t NowNs() { return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count(); }

// The GUI thread in its event loop for `ms` (asleep unless something comes).
void SleepInEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One step of the level, from `start` (the knob's report, or the GUI thread's own move) to the
// last report of its frame; the GUI thread waits in its event loop until the level is shown.
double OneStep(Session& s, FrameWatch& frames, bool knob, bool up)
{
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(s.controller->level(), &KvtSystemLevel::levelShown, &loop, &QEventLoop::quit);
    frames.arm();
    const int64_t t0 = NowNs();
    if (knob)
        s.sim->KnobReport(0, up ? 0x01 : 0xFF);
    else
        s.controller->level()->moveMainSlider(up ? 1 : -1);
    bound.start(1000);
    loop.exec();
    const int64_t seen = frames.seenNs();
    return seen > t0 ? static_cast<double>(seen - t0) / 1e6 : 1000.0;
}

void BM_KnobTurnToLastReport(benchmark::State& state)
{
    SetTimeScale(1.0);
    Session s;
    if (!s.start(state))
        return;
    s.setLevel(-60);
    FrameWatch frames(s.sim);
    std::vector<double> total, afterRead, levelOnly;
    // The report comes at any moment of the knob thread's 10 ms idle poll.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> phaseMs(1, 10);
    bool up = true;
    for (auto _ : state) {
        state.PauseTiming();
        SleepInEventLoop(phaseMs(random));
        s.settle();
        state.ResumeTiming();
        const double ms = OneStep(s, frames, true, up);
        up = !up;
        state.SetIterationTime(ms / 1e3);
        total.push_back(ms);
        afterRead.push_back(static_cast<double>(frames.seenNs() - gLastReadNs.load()) / 1e3);
        s.settle();
    }
    // The same step made by the GUI thread itself, after the same idle time: the level's own
    // path (GUI thread, level sender, engine, network), which the knob's adds to.
    for (int i = 0; i < 200; ++i) {
        SleepInEventLoop(phaseMs(random));
        s.settle();
        levelOnly.push_back(OneStep(s, frames, false, up) * 1e3);
        up = !up;
        s.settle();
    }
    state.counters["median_ms"] = Median(total);
    state.counters["max_ms"] = total.empty() ? 0 : *std::max_element(total.begin(), total.end());
    state.counters["after_read_us_median"] = Median(afterRead);
    state.counters["after_read_us_max"] = afterRead.empty() ? 0 : *std::max_element(afterRead.begin(), afterRead.end());
    state.counters["level_only_us_median"] = Median(levelOnly);
    state.counters["errors"] = s.sim->ErrorCount();
}
BENCHMARK(BM_KnobTurnToLastReport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_HundredKnobTurns(benchmark::State& state)
{
    SetTimeScale(1.0);
    Session s;
    if (!s.start(state))
        return;
    StallWatch watch;
    double worstStall = 0, steps = 100, lastFrame = 0;
    for (auto _ : state) {
        s.setLevel(-120);
        const int from = s.controller->level()->position();
        watch.start();
        auto next = steady_clock::now();
        for (int i = 0; i < 100; ++i) {
            s.sim->KnobReport(0, 0x01);
            next += milliseconds(1);
            while (steady_clock::now() < next)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        const auto lastDetent = steady_clock::now();
        // The final level is the sender's newest; its frame has gone out once the sender has
        // sent everything posted.
        kvt_testing::WaitUntil([&] { return s.controller->level()->position() == from + 100; }, 5000);
        LevelSender& sender = s.controller->level()->sender();
        while (!sender.idle() && steady_clock::now() - lastDetent < seconds(5))
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        lastFrame = std::max(lastFrame, duration<double, std::milli>(steady_clock::now() - lastDetent).count());
        s.settle();
        worstStall = std::max(worstStall, watch.stopMs());
        steps = std::min(steps, static_cast<double>(s.controller->level()->position() - from));
    }
    state.counters["stall_ms"] = worstStall;
    state.counters["steps"] = steps;
    state.counters["last_frame_ms"] = lastFrame;
    state.counters["errors"] = s.sim->ErrorCount();
}
BENCHMARK(BM_HundredKnobTurns)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return kvt_testing::RunAppBenchmarks(argc, argv, [] {
        SetTimeScale(1.0);
        return std::shared_ptr<void>();
    });
}
