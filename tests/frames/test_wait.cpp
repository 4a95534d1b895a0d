// The answer wait with input reports arriving on another thread, as they do from the reader thread.
#include "FakeLink.h"
#include "Frames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const Bytes kAckPoll{0x01, 0x09, 0x08, 0x05, 0xCE, 0xD6, 0x7E};
const Bytes kNack{0x01, 0x10, 0x0D, 0x05, 0xEC, 0xD1, 0x7E};

void SendPoll()
{
    TRANSMIT_BUFFER[0] = 0x05;
    TRANSMIT_BUFFER[1] = CID_POLL;
    Byte_Count = 5;
    Send_To_Slaves();
}

// A prefixed network-settings save to node 5.
void SendPrefixed()
{
    const uint8_t body[] = {0x05, CID_TTL_FOLLOWS, CID_NET_SETTINGS, SAVE_SETTINGS};
    std::memcpy(TRANSMIT_BUFFER, body, sizeof body);
    Byte_Count = 7;
    Send_To_Slaves();
}

class Wait : public ::testing::Test {
protected:
    void SetUp() override { g_Semaphore.reset(); }
    void TearDown() override
    {
        if (feeder.joinable())
            feeder.join();
    }
    std::thread feeder;
};

} // namespace

TEST_F(Wait, AnswerFromTheReaderThreadIsTaken)
{
    FakeLink link;
    SendPoll();
    feeder = std::thread([] {
        std::this_thread::sleep_for(5ms);
        FakeLink::feed(FakeLink::report({0x01, 0x09, 0x08}));
        FakeLink::feed(FakeLink::report({0x05, 0xCE, 0xD6, 0x7E}));
    });
    EXPECT_TRUE(Wait_Answer());
    EXPECT_TRUE(Acknowledged);
    EXPECT_FALSE(Timed_Out);
    EXPECT_FALSE(CRC_error);
    EXPECT_FALSE(Got_No_Can_Do);
    ASSERT_EQ(Byte_Count, 7);
    EXPECT_EQ(Bytes(RECEIVE_BUFFER, RECEIVE_BUFFER + 7), kAckPoll);
    EXPECT_EQ(g_Semaphore.count(), 1); // the wait signalled the pacing semaphore once
}

TEST_F(Wait, ReportsThatCameBeforeTheWaitAreTakenInOrder)
{
    FakeLink link;
    SendPoll();
    FakeLink::feed(FakeLink::report({0x01, 0x10, 0x0D, 0x05}));
    FakeLink::feed(FakeLink::report({0xEC, 0xD1, 0x7E}));
    EXPECT_FALSE(Wait_Answer());
    EXPECT_FALSE(Timed_Out);
    EXPECT_FALSE(CRC_error);
    EXPECT_EQ(Bytes(RECEIVE_BUFFER, RECEIVE_BUFFER + Byte_Count), kNack);
}

TEST_F(Wait, WithoutALinkTheAnswerTimesOutAtOnce)
{
    ASSERT_EQ(g_kvtLinkOps.load(), nullptr);
    const int32_t expired = Expired_Answer_Waits.load();
    for (bool stray : {false, true}) {
        SCOPED_TRACE(stray);
        Acknowledged = true;
        SendPoll();
        if (stray) // a report from nowhere cannot answer a frame that never went out
            FakeLink::feed(FakeLink::report(kAckPoll));
        EXPECT_FALSE(Wait_Answer());
        EXPECT_FALSE(Acknowledged);
        EXPECT_TRUE(Timed_Out);
        EXPECT_TRUE(CRC_error);
        EXPECT_FALSE(Got_No_Can_Do);
        EXPECT_EQ(Byte_Count, 0);
    }
    // No answer window was waited out: the frames were dropped, so nothing could answer them.
    EXPECT_EQ(Expired_Answer_Waits.load(), expired);
    EXPECT_EQ(g_Semaphore.count(), 0);

    // With a link, a silent node is waited for, and counted.
    FakeLink link;
    SendPoll();
    EXPECT_FALSE(Wait_Answer());
    EXPECT_TRUE(Timed_Out);
    EXPECT_EQ(Expired_Answer_Waits.load(), expired + 1);
}

TEST_F(Wait, ALateAnswerIsNotTakenByTheNextWait)
{
    FakeLink link;
    SendPoll();
    EXPECT_FALSE(Wait_Answer()); // nobody answers in time
    FakeLink::feed(FakeLink::report(kAckPoll)); // ... then the late answer comes
    SendPoll(); // the next command
    EXPECT_FALSE(Wait_Answer());
    EXPECT_TRUE(Timed_Out);
}

TEST_F(Wait, EachReportOpensANewWindow)
{
    FakeLink link;
    SendPoll();
    // 60 ms apart: together longer than one window, each gap well inside it.
    feeder = std::thread([] {
        std::this_thread::sleep_for(60ms);
        FakeLink::feed(FakeLink::report({0x01, 0x09, 0x08}));
        std::this_thread::sleep_for(60ms);
        FakeLink::feed(FakeLink::report({0x05, 0xCE, 0xD6, 0x7E}));
    });
    EXPECT_TRUE(Wait_Answer());
    EXPECT_FALSE(Timed_Out);
}

TEST_F(Wait, ASlowAnswerOfManyReportsIsTakenWhole)
{
    FakeLink link;
    SendPoll();
    // Four reports 60 ms apart: each inside its window, together longer than two windows.
    feeder = std::thread([] {
        for (const Bytes& piece : {Bytes{0x01, 0x09}, Bytes{0x08}, Bytes{0x05, 0xCE}, Bytes{0xD6, 0x7E}}) {
            std::this_thread::sleep_for(60ms);
            FakeLink::feed(FakeLink::report(piece));
        }
    });
    EXPECT_TRUE(Wait_Answer());
    EXPECT_FALSE(Timed_Out);
    EXPECT_EQ(Bytes(RECEIVE_BUFFER, RECEIVE_BUFFER + Byte_Count), kAckPoll);
}

TEST_F(Wait, APrefixedCommandWaitsLonger)
{
    FakeLink link;
    SendPrefixed();
    feeder = std::thread([] {
        std::this_thread::sleep_for(300ms);
        FakeLink::feed(FakeLink::report({0x01, 0x09, 0x15, 0x05, 0xBB, 0xF9, 0x7E}));
    });
    EXPECT_TRUE(Wait_Answer());
    EXPECT_FALSE(Timed_Out);
}

TEST_F(Wait, EndlessReportsWithoutAnEndMarkerDoNotHoldTheWaitForEver)
{
    FakeLink link;
    SendPoll();
    std::atomic<bool> stop{false};
    feeder = std::thread([&stop] {
        // Empty reports every 20 ms: each one alone would keep the wait alive.
        while (!stop.load()) {
            FakeLink::feed(Bytes{0x00});
            std::this_thread::sleep_for(20ms);
        }
    });
    const auto start = Clock::now();
    const bool ack = Wait_Answer();
    const auto took = Clock::now() - start;
    stop.store(true);
    feeder.join();
    EXPECT_FALSE(ack);
    EXPECT_TRUE(Timed_Out);
    EXPECT_LT(took, 2s); // the cap is ten windows; without it the wait never ends
}

TEST(PacingSemaphore, CountStaysAtItsMaximum)
{
    g_Semaphore.reset();
    for (int i = 0; i < KvtPacingSemaphore::kMaximum + 5; ++i)
        g_Semaphore.signal();
    EXPECT_EQ(g_Semaphore.count(), KvtPacingSemaphore::kMaximum);
    EXPECT_TRUE(g_Semaphore.waitFor(0us));
    EXPECT_EQ(g_Semaphore.count(), KvtPacingSemaphore::kMaximum - 1);
    g_Semaphore.reset();
    EXPECT_FALSE(g_Semaphore.waitFor(1ms));
}

TEST(PacingSemaphore, ASignalFromAnotherThreadReleasesTheFrame)
{
    g_Semaphore.reset();
    std::thread t([] {
        std::this_thread::sleep_for(2ms);
        g_Semaphore.signal();
    });
    EXPECT_TRUE(g_Semaphore.waitFor(10s));
    t.join();
}
