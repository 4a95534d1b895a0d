// The status thread on its own, under ThreadSanitizer in CI: cycle order, how it takes
// EngineMutex, one thread across restarts, the bounded stop, the sleep gate and the device-link
// restart. The engine is a small table of functions of this file, so each call is seen and can
// be held up. No Qt.
#include "CEngineAPI.h"
#include "EngineMutex.h"
#include "StatusWorker.h"
#include "TimeScale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The engine of these tests: a network whose answers the test sets, a log of the calls, and a
// gate that holds GetNumberOfNodes (the middle of a cycle) while it is closed.
struct FakeNet {
    // The defaults add up to 2 + 1 + 1 = 4 loudspeakers. The settings are atomics because a test
    // changes them while the status thread reads them inside the engine calls.
    std::atomic<int> twoWays{2}, threeWays{1}, subwoofers{1};
    std::atomic<bool> demo{false};
    std::atomic<bool> interfaceOk{true};
    std::atomic<bool> deviceConnected{false};
    std::atomic<bool> lose{false}; // CheckOldNodes reports a loss once
    std::atomic<int> videoDelay{40};
    // startInFlight counts the Start_KVT calls running now, startMost keeps the highest value it
    // ever had, and starts counts the finished calls.
    std::atomic<int> startInFlight{0}, startMost{0}, starts{0};

    // Guards gateOpen, inGate and calls. The one condition variable announces both a change of the
    // gate and a thread arriving at it, so its waiters test their own predicate.
    std::mutex m;
    std::condition_variable cv;
    bool gateOpen = true;
    bool inGate = false;
    std::vector<std::string> calls;

    // While set, each call looks from another thread whether EngineMutex is held.
    std::atomic<bool> probe{false};
    // Goes up when the other thread could take EngineMutex, which means that the engine call was
    // made without the lock.
    std::atomic<int> unlockedCalls{0};

    void log(const char* name)
    {
        if (probe) {
            // The question has to come from a second thread: try_lock by a thread that already
            // owns the mutex is undefined for a plain mutex and succeeds for a recursive one. The
            // join keeps the caller inside its engine call until the answer is counted.
            std::thread look([this] {
                if (EngineMutex().try_lock()) {
                    EngineMutex().unlock();
                    ++unlockedCalls;
                }
            });
            look.join();
        }
        std::lock_guard<std::mutex> lock(m);
        calls.push_back(name);
    }
    std::vector<std::string> takeCalls()
    {
        std::lock_guard<std::mutex> lock(m);
        // Hands the log over and leaves it empty, so a test can call this just to drop the calls
        // of an earlier phase.
        return std::exchange(calls, {});
    }
    size_t callCount()
    {
        std::lock_guard<std::mutex> lock(m);
        return calls.size();
    }
    void closeGate()
    {
        std::lock_guard<std::mutex> lock(m);
        gateOpen = false;
    }
    void openGate()
    {
        {
            std::lock_guard<std::mutex> lock(m);
            gateOpen = true;
        }
        cv.notify_all();
    }
    // Returns true once a thread is held at the gate and false if none arrives within the bound.
    bool waitInGate(std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, bound, [this] { return inGate; });
    }
    void gate()
    {
        std::unique_lock<std::mutex> lock(m);
        // With the gate open the wait returns without releasing m, so no other thread sees inGate
        // true for a call that merely passes through. With it closed the wait releases m, and
        // waitInGate can then see the held call.
        inGate = true;
        cv.notify_all();
        cv.wait(lock, [this] { return gateOpen; });
        inGate = false;
    }
};

// The table entries capture nothing and reach the network of the running test through this
// pointer. They use it without a null check, so it must be set for as long as the fake table is
// bound.
FakeNet* gNet = nullptr;

EngineTable FakeTable()
{
    EngineTable t;
    t.DimVolume = [](bool, int) { gNet->log("DimVolume"); };
    t.GetNumberOfNodes = [](int& a, int& b, int& c) {
        // Logged before the gate, so a held call is already in the log. The counts are read after
        // the gate, so a change made during the hold shows up in the same cycle.
        gNet->log("GetNumberOfNodes");
        gNet->gate();
        a = gNet->twoWays;
        b = gNet->threeWays;
        c = gNet->subwoofers;
    };
    t.VideoDelay = [](bool, int& ms) -> char {
        gNet->log("VideoDelay");
        ms = gNet->videoDelay;
        return 1;
    };
    t.CheckDemo = [] {
        gNet->log("CheckDemo");
        return gNet->demo.load();
    };
    t.Check_Interface = []() -> char {
        gNet->log("Check_Interface");
        return gNet->interfaceOk ? char(1) : char(0);
    };
    t.CheckNewNodes = [] {
        gNet->log("CheckNewNodes");
        return false;
    };
    t.CheckOldNodes = [](int& current) {
        gNet->log("CheckOldNodes");
        // exchange reads and clears the flag in one step, so setting lose once gives one reported
        // loss even though later cycles ask again.
        if (!gNet->lose.exchange(false))
            return false;
        current = 0;
        return true;
    };
    t.IdToneON = [] {
        gNet->log("IdToneON");
        return false;
    };
    t.ISDeviceConnected = [] {
        gNet->log("ISDeviceConnected");
        return gNet->deviceConnected.load();
    };
    t.Start_KVT = [] {
        gNet->log("Start_KVT");
        // Raises startMost to the number of calls now running. A failed exchange reloads most, so
        // the loop ends once the stored maximum is at least now. For example, a second overlapping
        // call gets now = 2, finds most = 1 and stores 2.
        const int now = ++gNet->startInFlight;
        int most = gNet->startMost.load();
        while (now > most && !gNet->startMost.compare_exchange_weak(most, now)) { }
        // Stretches the call so that a second caller not kept out by the lock would very likely
        // overlap it and push startMost to 2.
        std::this_thread::sleep_for(1ms);
        ++gNet->starts;
        --gNet->startInFlight;
    };
    t.ClearStart = [] { gNet->log("ClearStart"); };
    return t;
}

// Linux lists each thread of the process as one entry in this directory. The calling thread is
// counted too, so only differences between two readings are meaningful.
int ThreadsOfProcess()
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// The cycles the worker posted, as the GUI inbox would keep them.
struct Posted {
    std::mutex m;
    std::condition_variable cv;
    std::vector<StatusCycle> cycles;
    std::atomic<int> mutexHeldAtPost{0};

    void add(const StatusCycle& c)
    {
        // Another thread must be able to take EngineMutex while a result is handed on.
        std::thread probe([this] {
            // try_lock fails whoever the holder is, so another thread that takes EngineLock during
            // a test can raise this count as well.
            if (EngineMutex().try_lock())
                EngineMutex().unlock();
            else
                ++mutexHeldAtPost;
        });
        // Joined before the cycle is stored: once waitFor has seen a cycle, its probe is already
        // in mutexHeldAtPost.
        probe.join();
        {
            std::lock_guard<std::mutex> lock(m);
            cycles.push_back(c);
        }
        cv.notify_all();
    }
    // n is the total since the fixture was made, across restarts and workers. To wait for new
    // cycles, a caller adds to the size it read before.
    bool waitFor(size_t n, std::chrono::milliseconds bound = 5s)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, bound, [&] { return cycles.size() >= n; });
    }
    std::vector<StatusCycle> all()
    {
        std::lock_guard<std::mutex> lock(m);
        return cycles;
    }
};

// The worker is a local of each test body, so it is destroyed before TearDown and before the
// members its callbacks use.
class StatusWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gNet = &net;
        BindEngineTable(FakeTable());
        SetTimeScale(0.02); // 10 ms cycles
    }
    void TearDown() override
    {
        // A test that ended early may have left the gate closed. The table is then replaced before
        // gNet is cleared, because the fake entries dereference gNet.
        net.openGate();
        BindEngineTable(EngineTable{});
        gNet = nullptr;
    }
    // The callbacks refer to the fixture, so a worker must not outlive it. The two flags they read
    // are atomics, as tests flip them while the worker runs.
    StatusWorker::Config config()
    {
        StatusWorker::Config c;
        c.post = [this](const StatusCycle& cycle) { posted.add(cycle); };
        c.awake = [this] { return awake.load(); };
        c.calibrationPresent = [this] { return calibration.load(); };
        return c;
    }

    FakeNet net;
    Posted posted;
    std::atomic<bool> awake{true};
    std::atomic<bool> calibration{false};
};

TEST_F(StatusWorkerTest, CyclesArePostedInOrderWithTheCountsAndTheMainWindowsVideoDelay)
{
    StatusWorker worker(config());
    StatusSnapshot s;
    s.window = StatusWindow::Main;
    s.dim = true;
    s.mainSlider = -60;
    worker.setSnapshot(s);
    ASSERT_TRUE(worker.start());
    ASSERT_TRUE(posted.waitFor(5));
    net.twoWays = 1; // a two-way leaves
    // Two more cycles, because the one in flight may have read the old count already. The second
    // one begins after the change and must see it.
    ASSERT_TRUE(posted.waitFor(posted.all().size() + 2));
    ASSERT_TRUE(worker.stop(2s));
    EXPECT_FALSE(worker.running());

    const std::vector<StatusCycle> cycles = posted.all();
    for (size_t i = 0; i < cycles.size(); ++i) {
        // The numbers start at 1 and have no gap: the first posted cycle has index 0 and number 1.
        EXPECT_EQ(cycles[i].number, i + 1) << "posted in cycle order";
        EXPECT_TRUE(cycles[i].interfaceOk);
        EXPECT_FALSE(cycles[i].demo);
        EXPECT_TRUE(cycles[i].haveVideoDelay);
        EXPECT_EQ(cycles[i].videoDelayMs, 40);
        EXPECT_FALSE(cycles[i].holdMode);
    }
    // 2 + 1 + 1 = 4 before the change, and 1 + 1 + 1 = 3 once twoWays is 1.
    EXPECT_EQ(cycles.front().loudspeakers, 4);
    EXPECT_EQ(cycles.back().loudspeakers, 3);
    EXPECT_EQ(posted.mutexHeldAtPost.load(), 0) << "results are handed on with EngineMutex free";

    // Another window: no video delay read, no level re-sent from the group editing window.
    net.takeCalls();
    s.window = StatusWindow::GroupEdit;
    worker.setSnapshot(s);
    // Taken while the worker is stopped, so the cycles counted beyond it belong to the second run.
    const size_t before = posted.all().size();
    ASSERT_TRUE(worker.start());
    ASSERT_TRUE(posted.waitFor(before + 2));
    ASSERT_TRUE(worker.stop(2s));
    for (const std::string& call : net.takeCalls()) {
        EXPECT_NE(call, "VideoDelay");
        EXPECT_NE(call, "DimVolume");
    }
    EXPECT_FALSE(posted.all().back().haveVideoDelay);
}

TEST_F(StatusWorkerTest, DemoAndSilentInterfaceGiveTheirBranches)
{
    struct Case {
        bool demo, interfaceOk, deviceConnected;
        bool expectDemo, expectOk, expectRestart;
        std::vector<std::string> notCalled;
    };
    // Each row holds three inputs, three expected flags and the calls that must be missing. In the
    // third row the interface is silent but the device is connected, so a link restart is
    // expected. In the last the interface answers, so the device is not even asked for.
    const std::vector<Case> cases = {
        {true, true, false, true, false, false, {"Check_Interface", "CheckNewNodes", "CheckOldNodes", "IdToneON"}},
        {false, false, false, false, false, false, {"Start_KVT", "IdToneON"}},
        {false, false, true, false, false, true, {"IdToneON"}},
        {false, true, true, false, true, false, {"ISDeviceConnected", "Start_KVT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "demo " << c.demo << " interface " << c.interfaceOk << " device "
                                        << c.deviceConnected);
        net.demo = c.demo;
        net.interfaceOk = c.interfaceOk;
        net.deviceConnected = c.deviceConnected;
        // The answers are set and the log emptied while no worker exists, so both the flags and
        // the log belong to this case alone.
        net.takeCalls();
        StatusWorker worker(config());
        const size_t before = posted.all().size();
        ASSERT_TRUE(worker.start());
        ASSERT_TRUE(posted.waitFor(before + 2));
        ASSERT_TRUE(worker.stop(2s));
        const StatusCycle last = posted.all().back();
        EXPECT_EQ(last.demo, c.expectDemo);
        EXPECT_EQ(last.interfaceOk, c.expectOk);
        EXPECT_EQ(last.linkRestarted, c.expectRestart);
        const std::vector<std::string> calls = net.takeCalls();
        for (const std::string& name : c.notCalled)
            EXPECT_EQ(std::count(calls.begin(), calls.end(), name), 0) << name;
    }
}

TEST_F(StatusWorkerTest, HoldModeKeepsEngineMutexForTheWholeCycleAndPostsWithItFree)
{
    // A competitor takes EngineLock again and again and leaves a mark in the call log.
    std::atomic<bool> competing{true};
    std::thread competitor([&] {
        while (competing) {
            {
                EngineLock lock;
                // The mark is logged with EngineLock held. A mark between two calls of one cycle
                // therefore proves that the worker gave the mutex up in between.
                net.log("other");
            }
            std::this_thread::sleep_for(200us);
        }
    });
    // Set before the worker starts, so that the very first cycle is already in hold mode, as the
    // loop over the posted cycles expects.
    calibration = true;
    StatusWorker worker(config());
    StatusSnapshot s;
    s.window = StatusWindow::Main;
    worker.setSnapshot(s);
    ASSERT_TRUE(worker.start());
    ASSERT_TRUE(posted.waitFor(6));
    net.lose = true; // a loss the GUI thread hands to the calibration controller
    ASSERT_TRUE(posted.waitFor(posted.all().size() + 2));
    // The competitor must be gone before the counter is reset, or its own hold of the mutex would
    // be counted against the worker.
    competing = false;
    competitor.join();
    // Every call of a cycle, on either branch, is made with EngineMutex held, and each result is
    // handed on with it free (counted from here: the competitor held it now and then).
    posted.mutexHeldAtPost = 0;
    net.probe = true;
    ASSERT_TRUE(posted.waitFor(posted.all().size() + 2));
    // Switches to the other branch, a silent interface with a connected device, while the probe is
    // still on, so the calls of the link restart are checked too.
    net.interfaceOk = false;
    net.deviceConnected = true;
    ASSERT_TRUE(posted.waitFor(posted.all().size() + 2));
    ASSERT_TRUE(worker.stop(2s));
    net.probe = false;
    EXPECT_EQ(net.unlockedCalls.load(), 0);

    // Within a cycle (DimVolume ... IdToneON) the competitor never got in.
    const std::vector<std::string> calls = net.takeCalls();
    // DimVolume, other, IdToneON counts one interleaving; IdToneON, other, DimVolume counts none.
    // Cycles with a silent interface make no IdToneON call and leave this true, which does not
    // matter because the competitor had ended before them.
    bool inCycle = false;
    int interleaved = 0;
    for (const std::string& call : calls) {
        if (call == "DimVolume")
            inCycle = true;
        else if (call == "IdToneON")
            inCycle = false;
        else if (call == "other" && inCycle)
            ++interleaved;
    }
    bool sawLoss = false;
    for (const StatusCycle& c : posted.all()) {
        EXPECT_TRUE(c.holdMode);
        // The loss is reported to one cycle only, so the flag is gathered over the whole list.
        sawLoss = sawLoss || c.lostLoudspeakers;
    }
    EXPECT_TRUE(sawLoss);
    EXPECT_EQ(interleaved, 0) << "one lock for the whole cycle";
    EXPECT_EQ(posted.mutexHeldAtPost.load(), 0);
}

TEST_F(StatusWorkerTest, ARestartLeavesOneThreadAndStartKvtNeverRunsTwice)
{
    net.interfaceOk = false;
    net.deviceConnected = true; // a silent interface with the device present: Start_KVT each cycle
    // A second caller of Start_KVT under EngineLock, as the main controller's poll does.
    std::atomic<bool> polling{true};
    std::thread poller([&] {
        while (polling) {
            {
                EngineLock lock;
                CEngineAPI::Start_KVT();
            }
            std::this_thread::sleep_for(1ms);
        }
    });
    // Read with the poller running and no status thread yet, so the poller is part of base. At the
    // end both are gone, which leaves base - 1.
    const int base = ThreadsOfProcess();
    StatusWorker worker(config());
    int most = 0;
    for (int i = 0; i < 5; ++i) {
        const size_t before = posted.all().size();
        ASSERT_TRUE(worker.start()) << "a start stops and joins the thread before it";
        // Four cycles after each of the five starts add up to the 20 awaited below.
        ASSERT_TRUE(posted.waitFor(before + 4));
        most = std::max(most, ThreadsOfProcess() - base);
    }
    ASSERT_TRUE(posted.waitFor(20));
    most = std::max(most, ThreadsOfProcess() - base);
    ASSERT_TRUE(worker.stop(2s));
    polling = false;
    poller.join();
    EXPECT_EQ(most, 1) << "one status thread";
    EXPECT_EQ(ThreadsOfProcess(), base - 1) << "the poller is joined too";
    EXPECT_EQ(net.startMost.load(), 1) << "Start_KVT never ran twice at a time";
    for (const StatusCycle& c : posted.all())
        EXPECT_TRUE(c.linkRestarted);
}

TEST_F(StatusWorkerTest, StopIsBoundedWhileAnEngineCallHangs)
{
    StatusWorker worker(config());
    // Closed before the start, so the first cycle is the one that hangs.
    net.closeGate();
    ASSERT_TRUE(worker.start());
    ASSERT_TRUE(net.waitInGate(2s));
    testing::internal::CaptureStderr();
    // The wait runs out with the thread still held at the gate, so stop reports false. The start
    // after it has to refuse for the same reason.
    EXPECT_FALSE(worker.stop(30ms));
    EXPECT_FALSE(worker.start(30ms)) << "no second thread while the first is in the engine";
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("status thread did not end"), std::string::npos) << err;
    EXPECT_NE(err.find("no second one is started"), std::string::npos) << err;
    net.openGate();
    // With the gate open the held call returns, the same thread can end, and a second stop
    // succeeds.
    EXPECT_TRUE(worker.stop(2s));
    EXPECT_FALSE(worker.running());
}

TEST_F(StatusWorkerTest, SleepLetsTheCycleInFlightEndAndNothingRunsUntilWake)
{
    StatusWorker worker(config());
    ASSERT_TRUE(worker.start());
    ASSERT_TRUE(posted.waitFor(2));
    net.closeGate();
    ASSERT_TRUE(net.waitInGate(2s)); // a cycle is in the engine
    // Sleep begins only after a cycle is known to be in the engine; otherwise the first
    // waitCycleEnd could find nothing in flight and return true.
    awake = false;
    EXPECT_FALSE(worker.waitCycleEnd(30ms)) << "the cycle in flight is not over";
    net.openGate();
    EXPECT_TRUE(worker.waitCycleEnd(2s));
    // Both baselines are read after waitCycleEnd succeeded, so the remaining calls of the cycle in
    // flight are included and any later growth would be a call made while asleep.
    const size_t asleep = net.callCount();
    const uint64_t begun = worker.cyclesBegun();
    std::this_thread::sleep_for(100ms); // ten cycle periods
    EXPECT_EQ(net.callCount(), asleep) << "no engine call while asleep";
    EXPECT_EQ(worker.cyclesBegun(), begun);
    awake = true;
    EXPECT_TRUE(posted.waitFor(posted.all().size() + 2));
    EXPECT_GT(worker.cyclesBegun(), begun);
    ASSERT_TRUE(worker.stop(2s));
}

} // namespace
