// The control API used from the test thread while senders exchange frames and the reader thread
// delivers answers: every answer belongs to its own command, and the state stays consistent.
#include "SimNetHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace simnet;

namespace {

TEST(SimNetThreaded, ExchangesFromSeveralThreadsWhileTheNetworkChanges)
{
    SimNetHarness sim;
    ASSERT_TRUE(sim.loaded()) << sim.error();
    ZqhDriver link(sim, true);
    ASSERT_TRUE(link.open());
    sim->SetOption(SIMNET_OPT_ANSWER_DELAY_US, 50);
    constexpr int kSpeakers = 12;
    std::vector<int> handles;
    for (int i = 0; i < kSpeakers; ++i) {
        const uint32_t uid = 0x100 + static_cast<uint32_t>(i);
        handles.push_back(sim.add(i % 3 + 1, uid));
        // Bytes 1 and 2 carry the low 16 bits of the uid, high byte first, and the last is the
        // running ID: for i = 3 the uid 0x103 goes out as 00 01 03 05. The speakers so hold IDs 2
        // to 13, the range the senders poll.
        const auto set = link.exchange(
            0xF0, 0x02, {0x00, static_cast<uint8_t>(uid >> 8), static_cast<uint8_t>(uid), static_cast<uint8_t>(2 + i)});
        ASSERT_TRUE(set.complete);
    }

    std::mutex exchangeLock; // one exchange at a time, as the engine keeps it
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0}, answered{0}, notices{0};

    auto sender = [&](int seed) {
        for (int n = 0; n < 300; ++n) {
            // 7 and 12 share no factor, so twelve successive n reach every speaker once; seed 1
            // starts with 3, 10, 5.
            const int rid = 2 + (n * 7 + seed) % kSpeakers;
            std::lock_guard<std::mutex> lock(exchangeLock);
            const auto a = link.exchange(static_cast<uint8_t>(rid), 0x08, {}, 500);
            if (!a.complete) {
                ++wrong;
            } else if (Hex(a.bytes) == "01 7E 53 97 7E") {
                ++notices; // the loudspeaker was off the bus just then
            } else if (a.bytes.size() != 7 || a.bytes[1] != 0x09 || a.bytes[2] != 0x08 || a.bytes[3] != rid ||
                       !CrcMatches(a.bytes)) {
                ++wrong;
            } else {
                // Reached only if byte 3 repeats the polled ID, so an answer handed to the wrong
                // command counts as wrong.
                ++answered;
            }
        }
    };
    // Runs without exchangeLock, so a removal can fall in the middle of a sender's exchange.
    auto controller = [&] {
        int n = 0;
        while (!stop) {
            const int h = handles[static_cast<size_t>(n % kSpeakers)];
            // 5 and 12 share no factor either, so within 60 rounds each speaker is removed and
            // rejoined once.
            if (n % 5 == 0) {
                sim->RemoveLoudspeaker(h);
                sim->RejoinLoudspeaker(h, 1);
            }
            uint8_t buf[64];
            // ClearFrames is called by this thread alone, so senders cannot empty the log between
            // the count and the read.
            const int frames = sim->FrameCount();
            if (frames > 0)
                sim->GetFrame(frames - 1, buf, sizeof buf);
            (void)sim->GetRid(h);
            (void)sim->GetCommandCount(h, 0x08);
            (void)sim->ErrorCount();
            if (n % 50 == 0)
                sim->ClearFrames();
            ++n;
            std::this_thread::yield();
        }
    };
    std::thread c(controller);
    std::thread s1(sender, 1), s2(sender, 2), s3(sender, 3);
    s1.join();
    s2.join();
    s3.join();
    // Set only after the senders are joined, so the network keeps changing until their last
    // exchange.
    stop = true;
    c.join();
    EXPECT_EQ(wrong.load(), 0);
    // Three senders of 300 polls each; every poll must end as an answer or a notice.
    EXPECT_EQ(answered + notices, 900);
    EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
}

TEST(SimNetThreaded, KnobAndInterfaceEventsWhileReportsFlow)
{
    SimNetHarness sim;
    ASSERT_TRUE(sim.loaded()) << sim.error();
    ZqhDriver link(sim, true);
    ASSERT_TRUE(link.open());
    sim->SetKnobPresent(1);
    ASSERT_EQ(sim->WaitIdle(1000), SIMNET_OK);
    // Installed before the knob thread starts, since the final count must include its first
    // report.
    ASSERT_TRUE(link.installKnobCallback());
    std::thread knob([&] {
        for (int i = 0; i < 200; ++i)
            sim->KnobReport(0, static_cast<uint8_t>(i & 1 ? 0x01 : 0xFF));
    });
    for (int round = 0; round < 20; ++round) {
        EXPECT_EQ(Hex(link.exchange(0x01, 0x08).bytes), "01 09 08 01 8E 52 7E");
        sim->DetachInterface();
        sim->AttachInterface();
        ASSERT_EQ(sim->WaitIdle(1000), SIMNET_OK);
        ASSERT_TRUE(link.installCallback());
    }
    // Joining and then waiting for idle lets the last reports arrive before they are counted.
    knob.join();
    ASSERT_EQ(sim->WaitIdle(1000), SIMNET_OK);
    EXPECT_EQ(link.takeKnobReports().size(), 200u);
}

} // namespace
