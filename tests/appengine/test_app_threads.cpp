// The application's own threads, under ThreadSanitizer in CI: EngineWorker (order, EngineLock
// around each job, the bounded stop) and the GUI inbox's queue (posting order across threads,
// the event descriptor). No Qt: these link only kvt_app_threads.
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "TimeScale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <poll.h>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

TEST(EngineWorkerTest, RunsJobsInPostingOrderOnOneThreadUnderEngineLock)
{
    EngineWorker worker;
    std::mutex m;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::atomic<int> heldByOthers{0};
    for (int i = 0; i < 50; ++i)
        worker.post([&, i] {
            // Another thread cannot take EngineMutex while a job runs.
            std::thread probe([&] {
                // Tried from a thread of its own, because trying on the thread that already owns
                // the mutex would prove nothing about others.
                if (EngineMutex().try_lock()) {
                    ++heldByOthers;
                    EngineMutex().unlock();
                }
            });
            // Joined inside the job, so the whole attempt falls within the time the job runs.
            probe.join();
            std::lock_guard<std::mutex> lock(m);
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
        });
    ASSERT_TRUE(worker.waitIdle(10s));
    EXPECT_TRUE(worker.idle());
    EXPECT_EQ(worker.pending(), 0u);
    std::lock_guard<std::mutex> lock(m);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
    for (const auto& t : threads) {
        // All fifty ran on one and the same thread, and that is not the test's own.
        EXPECT_EQ(t, threads.front());
        EXPECT_NE(t, std::this_thread::get_id());
    }
    EXPECT_EQ(heldByOthers.load(), 0);
    EXPECT_TRUE(worker.stop(1s));
}

TEST(EngineWorkerTest, JobWaitsForAnotherThreadsEngineLock)
{
    EngineWorker worker;
    std::atomic<bool> ran{false};
    std::promise<void> locked;
    std::promise<void> release;
    std::thread holder([&] {
        EngineLock lock;
        locked.set_value();
        release.get_future().wait();
    });
    // Waits until the holder really has the lock; posting earlier could let the job win the race.
    locked.get_future().wait();
    worker.post([&] { ran = true; });
    // Gives the worker time to run the job wrongly. A job blocked on the lock still counts as
    // pending, hence 1 below.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(worker.pending(), 1u);
    // Has to come before the join, since the holder waits for it and would never end.
    release.set_value();
    holder.join();
    ASSERT_TRUE(worker.waitIdle(5s));
    EXPECT_TRUE(ran.load());
}

TEST(EngineWorkerTest, StopIsBoundedDropsQueuedJobsAndJoinsLater)
{
    EngineWorker worker;
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> releaseFuture = release.get_future().share();
    std::atomic<int> laterJobsRan{0};
    worker.post([&] {
        started.set_value();
        releaseFuture.wait();
    });
    for (int i = 0; i < 5; ++i)
        worker.post([&] { ++laterJobsRan; });
    // With the first job known to be running, the count is certain: one running and five queued
    // make 6.
    started.get_future().wait();
    EXPECT_EQ(worker.pending(), 6u);

    // The capture spans the stop and the refused post, so both texts looked for below are found in
    // one string.
    testing::internal::CaptureStderr();
    const auto t0 = std::chrono::steady_clock::now();
    // The running job cannot be interrupted, so stop gives up after its limit and returns false;
    // the thread is joined by the second stop, once the job is released.
    EXPECT_FALSE(worker.stop(100ms));
    const auto waited = std::chrono::steady_clock::now() - t0;
    worker.post([&] { ++laterJobsRan; }); // refused while stopping
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_GE(waited, 100ms);
    EXPECT_LT(waited, 2s);
    EXPECT_NE(err.find("did not finish its job within 100 ms"), std::string::npos) << err;
    EXPECT_NE(err.find("stopping"), std::string::npos) << err;

    release.set_value();
    EXPECT_TRUE(worker.stop(5s));
    // Neither the five queued jobs nor the refused one ran, although the worker was free again
    // after the release.
    EXPECT_EQ(laterJobsRan.load(), 0);
    EXPECT_TRUE(worker.idle());

    // After a stop the worker takes jobs again, on a new thread.
    worker.post([&] { ++laterJobsRan; });
    ASSERT_TRUE(worker.waitIdle(5s));
    EXPECT_EQ(laterJobsRan.load(), 1);
}

TEST(EngineWorkerTest, JobsPostedFromJobsAndThreadsAllRun)
{
    EngineWorker worker;
    std::atomic<int> ran{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 100; ++i)
                worker.post([&] {
                    ++ran;
                    // Jobs run on one thread, so no other job changes the counter between the
                    // increment and this read.
                    if (ran.load() % 50 == 0)
                        worker.post([&] { ++ran; });
                });
        });
    // With the posters joined, only running jobs can still add work, so waitIdle sees the true
    // end.
    for (auto& p : posters)
        p.join();
    ASSERT_TRUE(worker.waitIdle(10s));
    // The number of extra jobs is not fixed. If an extra job itself makes the 100th increment, no
    // posted job sees 100 and that extra is not posted. Only the 4 x 100 direct jobs are certain.
    EXPECT_GE(ran.load(), 400);
    EXPECT_TRUE(worker.stop(1s));
}

// Asks without waiting: poll returns 1 when the descriptor has something to report and 0 when not.
bool Readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

TEST(GuiInboxQueueTest, KeepsEachThreadsPostingOrderAndSignalsItsDescriptor)
{
    GuiInboxQueue inbox;
    ASSERT_GE(inbox.fd(), 0);
    EXPECT_FALSE(Readable(inbox.fd()));
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::vector<int>> seen(kThreads); // touched only by the draining thread
    std::atomic<bool> done{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                inbox.post([&seen, t, i] { seen[static_cast<size_t>(t)].push_back(i); });
        });
    // The "GUI thread": waits on the descriptor as the socket notifier does, and drains.
    size_t ran = 0;
    // Runs until all 4 x 500 = 2000 functions are done. The one-second limit only ends a single
    // wait; the loop then polls again.
    std::thread gui([&] {
        while (ran < static_cast<size_t>(kThreads * kEach)) {
            pollfd p{inbox.fd(), POLLIN, 0};
            if (poll(&p, 1, 1000) == 1)
                ran += inbox.runPending();
        }
        done = true;
    });
    for (auto& p : posters)
        p.join();
    gui.join();
    ASSERT_TRUE(done.load());
    // Only the order within each poster is checked, as the threads may interleave in any way.
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[static_cast<size_t>(t)].size(), static_cast<size_t>(kEach));
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(seen[static_cast<size_t>(t)][static_cast<size_t>(i)], i);
    }
    // A post that raced the last round may leave the descriptor readable over an empty queue:
    // one more round finds nothing and clears it.
    EXPECT_EQ(inbox.runPending(), 0u);
    EXPECT_FALSE(Readable(inbox.fd()));
    EXPECT_EQ(inbox.size(), 0u);
}

TEST(GuiInboxQueueTest, WhatARunningFunctionPostsWaitsForTheNextRound)
{
    GuiInboxQueue inbox;
    std::vector<int> order;
    inbox.post([&] {
        order.push_back(1);
        inbox.post([&] { order.push_back(3); });
    });
    inbox.post([&] { order.push_back(2); });
    // A round runs what was queued when it began: 1 and 2. The function that pushes 3 was posted
    // during the round, so it is left, and a function that keeps posting itself cannot hold a
    // round forever.
    EXPECT_EQ(inbox.runPending(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // The descriptor has to stay readable for what is left over, or the GUI thread would not wake
    // for it.
    EXPECT_TRUE(Readable(inbox.fd()));
    EXPECT_EQ(inbox.runPending(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(TimeScaleTest, ScalesEveryPeriodAndPause)
{
    // 4 ms at 0.1 would be 0.4 ms and becomes 1: a positive time never shrinks to nothing, while 0
    // stays 0.
    const struct {
        double scale;
        int ms;
        int expected;
    } cases[] = {{1.0, 500, 500}, {0.1, 500, 50}, {0.1, 4, 1}, {0.1, 0, 0}, {0.01, 1, 1}, {2.0, 150, 300}};
    for (const auto& c : cases) {
        SetTimeScale(c.scale);
        EXPECT_EQ(ScaledMs(c.ms), c.expected) << c.scale << " " << c.ms;
    }
    SetTimeScale(0.0); // refused
    SetTimeScale(-1.0);
    // Still the scale of the last table row, so neither refused value changed it.
    EXPECT_EQ(TimeScale(), 2.0);
    SetTimeScale(0.05);
    const auto t0 = std::chrono::steady_clock::now();
    PauseMs(4000); // 200 ms at this scale
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(took, 200ms);
    // Well below the unscaled 4000 ms, so the pause was really shortened, with room for a slow
    // machine.
    EXPECT_LT(took, 3000ms);
    // The scale outlives this test, so it is put back to normal for those that follow.
    SetTimeScale(1.0);
}

} // namespace
