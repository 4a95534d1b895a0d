// The computer's sleep while a setup is on screen, with a stand-in logind: a status cycle in the
// engine when PrepareForSleep(true) comes ends before the sleep lock is given back; nothing goes
// to the bus while asleep; after the wake the wake timer runs and the level goes out again.
// Its own program: the sleep notifier is installed once per process, with this logind.
#include "FakeLogind.h"
#include "MainWindowFixture.h"
#include "SleepNotifier.h"
#include "TimeScale.h"

#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using kvt_testing::WaitUntil;

namespace {

// GetNumberOfNodes, the middle of a status cycle, held while the gate is closed.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool closed = false;
    bool waiting = false;
};
Gate gGate;
void (*gRealNodes)(int&, int&, int&) = nullptr;

void GatedNodes(int& a, int& b, int& c)
{
    {
        std::unique_lock<std::mutex> lock(gGate.m);
        gGate.waiting = gGate.closed;
        gGate.cv.notify_all();
        gGate.cv.wait(lock, [] { return !gGate.closed; });
        gGate.waiting = false;
    }
    gRealNodes(a, b, c);
}

class SystemControllerSleep : public MainWindowTest { };

TEST_F(SystemControllerSleep, ACycleInFlightEndsBeforeTheSleepLockGoesAndTheLevelReturnsAfterWake)
{
    FakeLogind logind; // before the first sleep notifier of the process
    ASSERT_TRUE(logind.registered());
    EngineTable table = kvt_testing::RealEngineTable();
    gRealNodes = table.GetNumberOfNodes;
    table.GetNumberOfNodes = &GatedNodes;
    BindEngineTable(table);

    addStudio();
    startEngine();
    CQuKSystemController* c = loadSetup(saveSetup("Sleep"));
    ASSERT_TRUE(waitCycles(c, 2));
    ASSERT_TRUE(SleepInhibitorHeld());
    size_t sleepLock = 0;
    const std::vector<FakeLogind::Lock> locks = logind.locks();
    ASSERT_FALSE(locks.empty());
    for (size_t i = 0; i < locks.size(); ++i)
        if (locks[i].what == "sleep")
            sleepLock = i;
    ASSERT_TRUE(logind.isOpen(sleepLock));

    // Hold the next cycle in the engine.
    {
        std::unique_lock<std::mutex> lock(gGate.m);
        gGate.closed = true;
        ASSERT_TRUE(gGate.cv.wait_for(lock, std::chrono::seconds(5), [] { return gGate.waiting; }));
    }
    // The cycle stays in the engine for 300 ms after the sleep request; the lock must still be
    // held when it leaves.
    std::atomic<bool> heldWhenCycleEnded{false};
    // The GUI thread goes on running while the sleep waits for the cycle: a ticker counts the
    // turns of its event loop once the sleep has begun (the awake flag is cleared first).
    std::atomic<int> asleepTicks{0};
    std::atomic<int> ticksWhenCycleEnded{0};
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!IsSystemAwake())
            asleepTicks.fetch_add(1);
    });
    ticker.start(5);
    std::thread releaser([&] {
        for (int i = 0; i < 5000 && IsSystemAwake(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        heldWhenCycleEnded = logind.isOpen(sleepLock);
        ticksWhenCycleEnded = asleepTicks.load();
        {
            std::lock_guard<std::mutex> lock(gGate.m);
            gGate.closed = false;
        }
        gGate.cv.notify_all();
    });
    testing::internal::CaptureStderr();
    logind.emitPrepareForSleep(true);
    EXPECT_TRUE(WaitUntil([&] { return !logind.isOpen(sleepLock); }));
    releaser.join();
    const std::string err = testing::internal::GetCapturedStderr();
    ticker.stop();
    EXPECT_TRUE(heldWhenCycleEnded.load()) << "the sleep lock was given back while a cycle was in the engine";
    EXPECT_GT(ticksWhenCycleEnded.load(), 0) << "the GUI thread was blocked while the sleep waited for the cycle";
    EXPECT_EQ(err.find("still in the engine"), std::string::npos) << err;
    EXPECT_FALSE(IsSystemAwake());

    // Asleep: nothing goes to the bus for ten cycle periods.
    GuiInboxQueue::instance().runPending();
    const int asleep = sim->FrameCount();
    WaitUntil([] { return false; }, ScaledMs(5000));
    EXPECT_EQ(sim->FrameCount(), asleep) << sim.dump(asleep);

    // Awake: the wake timer runs, the cycles and with them the level go out again.
    QSignalSpy woke(c, &CQuKSystemController::wakeHandled);
    logind.emitPrepareForSleep(false);
    ASSERT_TRUE(WaitUntil([] { return IsSystemAwake(); }));
    EXPECT_TRUE(WaitUntil([&] { return logind.openLocks("sleep") == 1; })) << "the sleep lock is taken again";
    EXPECT_TRUE(WaitUntil([&] { return woke.count() == 1; })) << "the wake timer fired";
    EXPECT_TRUE(WaitUntil([&] { return !sim.framesWith(0x1F, asleep).empty(); })) << "the level goes out again";
    EXPECT_TRUE(waitCycles(c, 2));
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
