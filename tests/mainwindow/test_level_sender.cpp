// The level sender on its own thread, without Qt: only the newest pending level is sent, the
// last send carries the final level, posts from several threads are safe, and a stop sends what
// is still pending before the thread ends.
#include "LevelSender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A send that takes `pause` (a busy bus) and records what it sent.
struct Recorder {
    std::chrono::microseconds pause{0};
    std::mutex m;
    std::vector<LevelRequest> sent;
    std::atomic<int> running{0};
    std::atomic<int> overlaps{0};

    LevelSender::Send send()
    {
        return [this](const LevelRequest& r, LevelResult& result) {
            if (running.fetch_add(1) != 0)
                overlaps.fetch_add(1);
            std::this_thread::sleep_for(pause);
            result.text = std::to_string(r.position);
            {
                std::lock_guard<std::mutex> lock(m);
                sent.push_back(r);
            }
            running.fetch_sub(1);
        };
    }
};

TEST(LevelSender, ADragSendsOnlyTheNewestLevelAndEndsOnTheLastOne)
{
    Recorder rec;
    rec.pause = 300us;
    std::mutex resultsMutex;
    std::vector<uint64_t> serials;
    LevelSender sender(
        [&](const LevelResult& r) {
            std::lock_guard<std::mutex> lock(resultsMutex);
            serials.push_back(r.serial);
        },
        rec.send());
    for (int i = 0; i < 1000; ++i)
        sender.post({-(i % 141), false});
    const LevelRequest last{-(999 % 141), false};
    EXPECT_EQ(sender.latest(), last);
    ASSERT_TRUE(sender.waitIdle(5s));

    std::lock_guard<std::mutex> lock(rec.m);
    ASSERT_FALSE(rec.sent.empty());
    EXPECT_EQ(rec.sent.back(), last);
    // 1000 posts while each send takes 300 us: most are replaced before they go out.
    EXPECT_LT(rec.sent.size(), 500u);
    EXPECT_EQ(rec.overlaps.load(), 0);
    EXPECT_EQ(sender.sentCount(), rec.sent.size());
    EXPECT_EQ(sender.postedCount(), 1000u);
    // The results come in posting order, the last one for the last post.
    std::lock_guard<std::mutex> results(resultsMutex);
    for (size_t i = 1; i < serials.size(); ++i)
        EXPECT_LT(serials[i - 1], serials[i]);
    EXPECT_EQ(serials.back(), 1000u);
}

TEST(LevelSender, PostsFromSeveralThreadsEndOnTheNewestAndKeepTheDimState)
{
    Recorder rec;
    rec.pause = 50us;
    LevelSender sender({}, rec.send());
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&sender, t] {
            for (int i = 0; i < 500; ++i)
                sender.post({-(t * 30 + i % 30), (i % 2) == 1});
        });
    for (auto& p : posters)
        p.join();
    const LevelRequest final{-60, true};
    sender.post(final);
    ASSERT_TRUE(sender.waitIdle(5s));
    std::lock_guard<std::mutex> lock(rec.m);
    EXPECT_EQ(rec.sent.back(), final);
    EXPECT_EQ(rec.overlaps.load(), 0);
    EXPECT_FALSE(sender.hasPending());
}

TEST(LevelSender, StopSendsThePendingLevelAndAPostAfterItStartsAgain)
{
    Recorder rec;
    rec.pause = 20ms;
    LevelSender sender({}, rec.send());
    sender.post({-10, false}); // running
    std::this_thread::sleep_for(5ms);
    sender.post({-140, false}); // pending: the silence on the way out
    ASSERT_TRUE(sender.stop(2s));
    {
        std::lock_guard<std::mutex> lock(rec.m);
        ASSERT_EQ(rec.sent.size(), 2u);
        EXPECT_EQ(rec.sent.back().position, -140);
    }
    sender.post({-30, false});
    ASSERT_TRUE(sender.waitIdle(2s));
    std::lock_guard<std::mutex> lock(rec.m);
    EXPECT_EQ(rec.sent.back().position, -30);
}

TEST(LevelSender, AStopThatTimesOutSaysSoAndAJoinLaterEndsIt)
{
    Recorder rec;
    rec.pause = 300ms;
    LevelSender sender({}, rec.send());
    sender.post({-10, false});
    std::this_thread::sleep_for(20ms);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(sender.stop(10ms));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("level sender"), std::string::npos);
    EXPECT_TRUE(sender.stop(2s));
}

} // namespace
