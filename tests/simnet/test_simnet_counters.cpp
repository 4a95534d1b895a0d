// The network's two counters of frames that went nowhere: frames that wanted an answer and that no
// device answered, and frames whose command the device they reached does not know. One frame (or
// a race and its address assignment) per row, sent through the ZQH functions as the engine sends.
// The answers' bytes come from golden_frames.py.
#include "SimNetHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace simnet;

namespace {

// Each test starts from a fresh simulated network on which two devices have running IDs and a
// third has none, so that the address race has exactly one candidate. A row sends its frames,
// compares the answers as hex text, waits until the simulator is idle and then reads both
// counters. Rows run in order on the same network, so an address given in one row still holds in
// the next. TearDown demands that no error is left, so a deliberately broken frame has to clear
// its error itself.
class SimNetCounters : public ::testing::Test {
protected:
    SimNetHarness sim;
    std::unique_ptr<ZqhDriver> link;

    void SetUp() override
    {
        ASSERT_TRUE(sim.loaded()) << sim.error();
        link = std::make_unique<ZqhDriver>(sim, false);
        ASSERT_TRUE(link->open());
        // Running ID 2 a two-way, 3 a device of an unknown kind; 0x3003 stays unaddressed.
        sim.addTwoWay(0x3001);
        sim.add(SIMNET_OTHER, 0x3002);
        ASSERT_EQ(sim->AddLoudspeaker(SIMNET_SUBWOOFER, nullptr, 0x3003), 2);
        // The data is a three-byte unique ID, high byte first, then the running ID to give: 00 30
        // 01 02 makes 0x3001 number 2.
        ASSERT_TRUE(link->exchange(0xF0, 0x02, {0x00, 0x30, 0x01, 0x02}).complete);
        ASSERT_TRUE(link->exchange(0xF0, 0x02, {0x00, 0x30, 0x02, 0x03}).complete);
        sim->ClearFrames();
    }
    void TearDown() override
    {
        EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
        link.reset();
    }
    std::string ask(uint8_t dest, uint8_t cid, const Bytes& data = {})
    {
        const auto a = link->exchange(dest, cid, data, 200);
        // The prefix keeps a partial answer from ever matching an expected hex string, and the
        // failure message still shows what arrived.
        return a.complete ? Hex(a.bytes) : "incomplete: " + Hex(a.bytes);
    }
};

TEST_F(SimNetCounters, CountFramesNobodyAnsweredAndCommandsNobodyKnows)
{
    struct Case {
        const char* what;
        std::function<void()> send;
        int unanswered;
        int unknown;
    };
    const Case cases[] = {
        {"a poll of an addressed loudspeaker", [&] { EXPECT_EQ(ask(0x02, 0x08), "01 09 08 02 BE 31 7E"); }, 0, 0},
        {"a poll of a free running ID", [&] { EXPECT_EQ(ask(0x30, 0x08), "01 7E 53 97 7E"); }, 1, 0},
        {"an address for a unique ID nobody has",
         [&] {
             EXPECT_EQ(ask(0xF0, 0x02, {0x00, 0x99, 0x99, 0x04}), "01 7E 53 97 7E");
         },
         1, 0},
        {"the race won by the last unaddressed loudspeaker, then the race nobody answers",
         [&] {
             EXPECT_EQ(ask(0xFF, 0xFE), "01 09 00 30 03 93 2F 7E");
             // The race named the winner's unique ID, 00 30 03; giving it running ID 4 takes it
             // out of the next race. That race ends in the same notice as a free running ID, yet
             // the unanswered count stays 0.
             EXPECT_EQ(ask(0xF0, 0x02, {0x00, 0x30, 0x03, 0x04}), "01 09 02 04 31 3C 7E");
             EXPECT_EQ(ask(0xFF, 0xFE), "01 7E 53 97 7E");
         },
         0, 0},
        {"a hardware query the loudspeaker does not know", [&] { EXPECT_EQ(ask(0x02, 0x21), "01 11 21 02 E8 8D 7E"); },
         0, 1},
        {"a DSP read the interface does not know",
         [&] {
             EXPECT_EQ(ask(0x01, 0x10, {0x81, 0x00}), "01 11 10 01 EE 4A 7E");
         },
         0, 1},
        {"an unknown command broadcast to every loudspeaker, one frame",
         [&] { EXPECT_EQ(link->send(0xFF, 0x3D, {0x01}), 0); }, 0, 1},
        {"a level refused by a device without audio: known, not done",
         [&] {
             EXPECT_EQ(ask(0x03, 0x1F, {0x7F, 0xFF, 0xFF}), "01 11 1F 03 DE 36 7E");
         },
         0, 0},
        {"a poll to a loudspeaker made silent on purpose",
         [&] {
             sim->InjectFaultAt(SIMNET_FAULT_NO_ANSWER_NOTICE, 1, 0x02);
             EXPECT_EQ(ask(0x02, 0x08), "01 7E 53 97 7E");
         },
         0, 0},
        {"a frame with a bad CRC to a free running ID: an error of the sender, not a lost frame",
         [&] {
             EXPECT_EQ(link->sendStuffed({0x30, 0x08, 0x00, 0x00, 0x7E}), 0);
             // Without this, TearDown would fail on the CRC error the row has just caused.
             sim->ClearErrors();
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.send();
        // The broadcast and bad-CRC rows only send and wait for no answer, so the counters are
        // read once the network has settled.
        sim->WaitIdle(500);
        EXPECT_EQ(sim->UnansweredFrameCount(), c.unanswered) << sim.dump();
        EXPECT_EQ(sim->UnknownCommandCount(), c.unknown) << sim.dump();
        sim->ClearFrames(); // clears both counters
        EXPECT_EQ(sim->UnansweredFrameCount() + sim->UnknownCommandCount(), 0);
    }
}

TEST_F(SimNetCounters, CountEvenWhenFramesAreNotLogged)
{
    sim->SetOption(SIMNET_OPT_LOG_FRAMES, 0);
    for (uint8_t rid : {0x40, 0x41, 0x42})
        ask(rid, 0x08);
    ask(0x02, 0x21);
    // Four frames went out, and the log stays empty while the counters still take three unanswered
    // and one unknown.
    EXPECT_EQ(sim->FrameCount(), 0);
    EXPECT_EQ(sim->UnansweredFrameCount(), 3);
    EXPECT_EQ(sim->UnknownCommandCount(), 1);
    sim->Reset();
    EXPECT_EQ(sim->UnansweredFrameCount() + sim->UnknownCommandCount(), 0);
}

} // namespace
