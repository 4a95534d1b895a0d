// Faults on demand, seen through the ZQH functions with a reader thread delivering the reports.
#include "SimNetHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace simnet;

namespace {

// Makes the simulated network misbehave on request and checks what the sender sees, what the
// loudspeaker did, and in most cases that traffic works again afterwards. A fault is queued before
// the frame it should hit, and each frame it hits uses up one count. Removing or attaching the
// interface is handled apart from the sending calls, so tests wait until the simulator is idle
// before they rely on the new state, and a new interface needs its callback installed again.
// TearDown expects no errors, so injected faults must not be recorded as mistakes of the sender.
class SimNetFaults : public ::testing::Test {
protected:
    SimNetHarness sim;
    std::unique_ptr<ZqhDriver> link;
    int speaker = -1;

    void SetUp() override
    {
        ASSERT_TRUE(sim.loaded()) << sim.error();
        link = std::make_unique<ZqhDriver>(sim, true);
        ASSERT_TRUE(link->open());
        speaker = sim.addTwoWay(3001);
        const int other = sim.addSubwoofer(4000);
        // Running IDs 2 and 3, given by hand for these tests.
        ASSERT_EQ(link->exchange(0xF0, 0x02, {0x00, 0x0B, 0xB9, 0x02}).bytes.size(), 7u);
        // Seven bytes is an acknowledgement; the notice that nobody answered has only five, so the
        // size alone shows that the address was taken.
        ASSERT_EQ(link->exchange(0xF0, 0x02, {0x00, 0x0F, 0xA0, 0x03}).bytes.size(), 7u);
        ASSERT_EQ(sim->GetRid(other), 3);
    }
    void TearDown() override
    {
        EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
        link.reset();
    }
};

const char* kPollAnswer = "01 09 08 02 BE 31 7E";
// The complete answer of running ID 2 to command 0F: four value bytes, 40 0A 00 03, between the
// status and the CRC.
const char* kSplAnswer = "01 09 40 0A 00 03 8B 1D 7E";

TEST_F(SimNetFaults, EachAnswerFault)
{
    struct Case {
        const char* name;
        int fault;
        uint8_t cid;
        bool complete; // an answer with its end marker arrives in time
        // Compared as a prefix, so a row can stop before the CRC. Null skips the comparison, as
        // for the bad CRC, and rows without a complete answer do not look at it.
        const char* bytes; // the de-stuffed answer, when complete and known
        bool crcGood;
    } cases[] = {
        {"no answer", SIMNET_FAULT_NO_ANSWER, 0x0F, false, "", false},
        {"notice", SIMNET_FAULT_NO_ANSWER_NOTICE, 0x0F, true, "01 7E 53 97 7E", true},
        {"bad CRC", SIMNET_FAULT_BAD_CRC, 0x0F, true, nullptr, false},
        {"NOCANDO", SIMNET_FAULT_NOCANDO, 0x0F, true, "01 11 0F 02", true},
        {"NACK", SIMNET_FAULT_NACK, 0x08, true, "01 10 08 02", true},
        {"truncated", SIMNET_FAULT_TRUNCATED, 0x0F, false, "", false},
        {"split", SIMNET_FAULT_SPLIT, 0x0F, true, kSplAnswer, true},
        {"empty report first", SIMNET_FAULT_EMPTY_REPORT, 0x0F, true, kSplAnswer, true},
        {"junk after the end marker", SIMNET_FAULT_TRAILING_BYTES, 0x0F, true, kSplAnswer, true},
        {"short answer", SIMNET_FAULT_SHORT_ANSWER, 0x0F, true, "01 09 40 0A 00", true},
        {"long answer", SIMNET_FAULT_LONG_ANSWER, 0x0F, true, "01 09 40 0A 00 03 00", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(sim->InjectFault(c.fault, 1), SIMNET_OK);
        const auto a = link->exchange(0x02, c.cid, {}, 120);
        EXPECT_EQ(a.complete, c.complete) << Hex(a.bytes);
        if (c.complete) {
            if (c.bytes) {
                // Cuts the answer's text to the expected length: 01 11 0F 02 is 11 characters.
                EXPECT_EQ(Hex(a.bytes).substr(0, std::string(c.bytes).size()), c.bytes);
            }
            EXPECT_EQ(CrcMatches(a.bytes), c.crcGood) << Hex(a.bytes);
        }
        // Differs from no answer at all: some bytes do arrive, but the end marker 7E is missing,
        // so the exchange still runs into its time limit.
        if (c.fault == SIMNET_FAULT_TRUNCATED) {
            EXPECT_FALSE(a.bytes.empty());
            EXPECT_NE(a.bytes.back(), 0x7E);
        }
        if (c.fault == SIMNET_FAULT_SPLIT) {
            // The answer has 9 bytes and arrives one byte per report. The first byte of a report
            // is the number of valid bytes in it.
            EXPECT_EQ(a.reports.size(), 9u);
            for (const auto& r : a.reports)
                EXPECT_EQ(r[0], 1);
        }
        if (c.fault == SIMNET_FAULT_EMPTY_REPORT) {
            ASSERT_EQ(a.reports.size(), 2u);
            // A count of 0 carries no data and must not be taken for the end of the answer, which
            // follows in the second report.
            EXPECT_EQ(a.reports[0][0], 0);
        }
        if (c.fault == SIMNET_FAULT_TRAILING_BYTES) {
            ASSERT_EQ(a.reports.size(), 1u);
            EXPECT_EQ(a.reports[0][0], 12); // 9 answer bytes and 3 after the end marker
        }
        // The fault was injected with a count of 1, so this exchange must have used it up.
        EXPECT_EQ(sim->PendingFaults(), 0);
        const auto frames = sim.frames();
        EXPECT_EQ(frames.back().info.fault, c.fault);
        // The next exchange is clean again.
        EXPECT_EQ(Hex(link->exchange(0x02, 0x08).bytes), kPollAnswer);
    }
}

TEST_F(SimNetFaults, RefusalsLeaveTheStateAlone)
{
    for (int fault : {SIMNET_FAULT_NOCANDO, SIMNET_FAULT_NACK, SIMNET_FAULT_NO_ANSWER}) {
        SCOPED_TRACE(fault);
        sim->InjectFault(fault, 1);
        link->exchange(0x02, 0x2B, {12}, 50);
        // -1 means no group code was ever set: under these faults the command is not carried out,
        // even when no answer says so.
        EXPECT_EQ(sim->GetGroupCode(speaker), -1);
    }
    // A garbled answer still means the node did it.
    sim->InjectFault(SIMNET_FAULT_BAD_CRC, 1);
    link->exchange(0x02, 0x2B, {12});
    // A sender therefore cannot conclude from a bad CRC that its command had no effect.
    EXPECT_EQ(sim->GetGroupCode(speaker), 12);
}

TEST_F(SimNetFaults, LateAnswerComesAfterTheWait)
{
    sim->SetOption(SIMNET_OPT_LATE_ANSWER_MS, 150);
    sim->InjectFault(SIMNET_FAULT_LATE_ANSWER, 1);
    const auto start = std::chrono::steady_clock::now();
    // The wait of 99 ms ends before the answer, which is delayed to 150 ms; the second wait then
    // picks it up whole.
    EXPECT_FALSE(link->exchange(0x02, 0x0F, {}, 99).complete);
    const auto late = link->waitAnswer(500);
    EXPECT_TRUE(late.complete);
    EXPECT_EQ(Hex(late.bytes), kSplAnswer);
    // Allows 10 ms less than the delay that was set.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));
}

TEST_F(SimNetFaults, CountAndAddressChooseTheFramesHit)
{
    // The arguments after the fault are the count and the running ID: the next two frames to
    // running ID 3 are hit.
    sim->InjectFaultAt(SIMNET_FAULT_NOCANDO, 2, 3);
    EXPECT_EQ(sim->PendingFaults(), 2);
    EXPECT_EQ(Hex(link->exchange(0x02, 0x08).bytes), kPollAnswer); // running ID 2 untouched
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Hex(link->exchange(0x03, 0x08).bytes).substr(0, 11), "01 11 08 03");
    // The third poll gets the normal status 09 because both counts are spent.
    EXPECT_EQ(Hex(link->exchange(0x03, 0x08).bytes).substr(0, 11), "01 09 08 03");
    // Faults queue in order; the interface and the race can be hit as well.
    sim->InjectFaultAt(SIMNET_FAULT_NO_ANSWER_NOTICE, 1, 0x01);
    sim->InjectFaultAt(SIMNET_FAULT_BAD_CRC, 1, 0xFF);
    EXPECT_EQ(Hex(link->exchange(0x01, 0x08).bytes), "01 7E 53 97 7E");
    sim->RejoinLoudspeaker(speaker, 0); // unaddressed again, so it races
    const auto race = link->exchange(0xFF, 0xFE);
    ASSERT_TRUE(race.complete);
    EXPECT_FALSE(CrcMatches(race.bytes));
    sim->InjectFault(SIMNET_FAULT_NACK, 5);
    sim->ClearFaults();
    EXPECT_EQ(sim->PendingFaults(), 0);
    // An unknown fault code and a count of 0 are both refused, so nothing is queued.
    EXPECT_EQ(sim->InjectFault(99, 1), SIMNET_ERR_ARGUMENT);
    EXPECT_EQ(sim->InjectFault(SIMNET_FAULT_NACK, 0), SIMNET_ERR_ARGUMENT);
}

TEST_F(SimNetFaults, LoudspeakerLeavesInsteadOfAnswering)
{
    sim->InjectFaultAt(SIMNET_FAULT_LEAVE_BUS, 1, 2);
    EXPECT_EQ(Hex(link->exchange(0x02, 0x0F).bytes), "01 7E 53 97 7E");
    EXPECT_EQ(sim->IsOnline(speaker), 0);
    // The single fault is already spent; this silence comes from the loudspeaker being off the
    // bus.
    EXPECT_EQ(Hex(link->exchange(0x02, 0x0F).bytes), "01 7E 53 97 7E");
    sim->RejoinLoudspeaker(speaker, 0);
    // Only the returned loudspeaker races, with unique ID 3001 as 00 0B B9, since the subwoofer
    // still has running ID 3.
    EXPECT_EQ(Hex(link->exchange(0xFF, 0xFE).bytes), "01 09 00 0B B9 4C D1 7E");
}

TEST_F(SimNetFaults, WriteErrorLosesTheReport)
{
    sim->InjectFault(SIMNET_FAULT_WRITE_ERROR, 1);
    link->clearReports();
    EXPECT_EQ(link->send(0x02, 0x08), KVT_HID_RESULT_IO_ERROR);
    EXPECT_FALSE(link->waitAnswer(50).complete);
    // No new callback is needed here, unlike after a removal: the interface stayed and only one
    // report was lost.
    EXPECT_EQ(Hex(link->exchange(0x02, 0x08).bytes), kPollAnswer);
}

TEST_F(SimNetFaults, InterfaceRemovedMidFrameAndBack)
{
    ASSERT_EQ(sim->SetOutputReportSize(8), SIMNET_OK); // the software answer's frame takes 1 report,
    ASSERT_TRUE(link->installCallback()); // a 10-byte frame two
    KvtHidInterface* before = sim.zqh().GetDeviceInterface();
    ASSERT_NE(before, nullptr);
    sim->InjectFault(SIMNET_FAULT_INTERFACE_REMOVED, 1);
    const auto stuffed = Stuff(CloseFrame(0x02, 0x10, {0x01, 0x00, 0x12, 0x34, 0x56}));
    const auto reports = CutIntoOutputReports(stuffed, 8);
    // Both parts are needed: the first is accepted before the interface goes, the second meets the
    // missing device.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(link->writeReport(reports[0]), 0);
    // The rest of the frame fails: an I/O error, or "offline" once the reader thread has
    // handled the removal.
    const int rc = link->writeReport(reports[1]);
    EXPECT_TRUE(rc == KVT_HID_RESULT_IO_ERROR || rc == KVT_HID_RESULT_OFFLINE) << rc;
    ASSERT_EQ(sim->WaitIdle(1000), SIMNET_OK);
    EXPECT_FALSE(sim.zqh().ISDeviceConnected());
    EXPECT_EQ(sim.zqh().GetDeviceInterface(), nullptr);
    EXPECT_EQ(link->send(0x02, 0x08), KVT_HID_RESULT_OFFLINE);
    const auto frames = sim.frames();
    ASSERT_FALSE(frames.empty());
    // The end marker was in the second report, so the frame is logged as cut, and the level it
    // carried must not be written.
    EXPECT_EQ(frames.back().info.status, SIMNET_FRAME_CUT);
    EXPECT_EQ(sim->GetDspWriteCount(speaker, 1, 0), 0);
    // Plugged in again: a new interface, on which the callback must be installed anew.
    sim->AttachInterface();
    ASSERT_EQ(sim->WaitIdle(1000), SIMNET_OK);
    EXPECT_TRUE(sim.zqh().ISDeviceConnected());
    KvtHidInterface* after = sim.zqh().GetDeviceInterface();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    uint8_t buf[32];
    // The old interface object can still be called but must refuse the handler with an error.
    EXPECT_NE(before->setInterruptReportHandler(before, buf, 32, nullptr, nullptr, nullptr), 0);
    EXPECT_FALSE(link->exchange(0x02, 0x08, {}, 50).complete); // no callback yet: the answer is lost
    ASSERT_TRUE(link->installCallback());
    EXPECT_EQ(Hex(link->exchange(0x02, 0x08).bytes), kPollAnswer);
}

TEST_F(SimNetFaults, InterfaceComesBackByItself)
{
    sim->SetOption(SIMNET_OPT_REARRIVAL_MS, 30);
    sim->InjectFault(SIMNET_FAULT_INTERFACE_REMOVED, 1);
    link->clearReports();
    EXPECT_EQ(link->send(0x02, 0x08), 0); // one report: taken, then the device was gone
    // The 20 ms wait is shorter than the 30 ms until the interface returns; WaitIdle below covers
    // the rest.
    EXPECT_FALSE(link->waitAnswer(20).complete);
    ASSERT_EQ(sim->WaitIdle(1000), SIMNET_OK);
    EXPECT_TRUE(sim.zqh().ISDeviceConnected());
    ASSERT_TRUE(link->installCallback());
    EXPECT_EQ(Hex(link->exchange(0x02, 0x08).bytes), kPollAnswer);
}

TEST_F(SimNetFaults, DetachedInterfaceRefusesWritesUntilTheRemovalIsHandled)
{
    sim->DetachInterface();
    // Unplugged but not yet noticed by the run loop, or noticed: a write never succeeds.
    const int rc = link->send(0x02, 0x08);
    EXPECT_TRUE(rc == KVT_HID_RESULT_IO_ERROR || rc == KVT_HID_RESULT_OFFLINE) << rc;
    ASSERT_EQ(sim->WaitIdle(1000), SIMNET_OK);
    // Once the removal has been handled only the offline result is left, where the write before it
    // could also give an I/O error.
    EXPECT_EQ(link->send(0x02, 0x08), KVT_HID_RESULT_OFFLINE);
    EXPECT_EQ(sim->IsInterfaceAttached(), 0);
    sim->AttachInterface();
    ASSERT_EQ(sim->WaitIdle(1000), SIMNET_OK);
    EXPECT_EQ(sim->IsInterfaceAttached(), 1);
}

} // namespace
