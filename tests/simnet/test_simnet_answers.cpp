// The simulated interface and loudspeakers answering the bus commands, driven through the
// plug-in's ZQH functions as the engine drives them. Expected bytes come from golden_frames.py.
#include "SimNetHarness.h"

#include <gtest/gtest.h>

#include <memory>

using namespace simnet;

namespace {

// Sends bus commands through a ZqhDriver to the simulated network inside a SimNetHarness and
// compares the de-stuffed answers byte for byte. Each test gets its own harness and link: SetUp
// opens the link, the test adds loudspeakers and talks to them through ask() or the link itself,
// and TearDown looks at the recorded errors before it drops the link. A loudspeaker starts without
// a running ID, so it has to win the race and be assigned one, usually through address(), before a
// frame sent to that ID can reach it.
class SimNetAnswers : public ::testing::Test {
protected:
    SimNetHarness sim;
    // Built from sim and declared after it, so that it is destroyed first.
    std::unique_ptr<ZqhDriver> link;
    // A test that provokes recorded errors either sets this to false or calls ClearErrors() before
    // it ends; otherwise TearDown fails it.
    bool expectNoErrors = true;

    void SetUp() override
    {
        ASSERT_TRUE(sim.loaded()) << sim.error();
        link = std::make_unique<ZqhDriver>(sim, false); // reports are pumped on this thread
        ASSERT_TRUE(link->open());
    }
    void TearDown() override
    {
        if (expectNoErrors) {
            EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
        }
        link.reset();
    }
    // Returns the whole answer frame as hex, with CRC and end marker. The "incomplete: " prefix
    // keeps a partial answer from ever matching an expected frame.
    std::string ask(uint8_t dest, uint8_t cid, const Bytes& data = {})
    {
        const auto a = link->exchange(dest, cid, data, 200);
        return a.complete ? Hex(a.bytes) : "incomplete: " + Hex(a.bytes);
    }
    // Assigns the running ID the way discovery does: race, then the winner's address.
    int address(int rid)
    {
        // The winner's answer has 8 bytes: 01 09, three bytes of unique ID, two of CRC and the end
        // marker. The size check also turns away the 5-byte notice that comes when nobody races.
        const auto race = link->exchange(0xFF, 0xFE);
        if (!race.complete || race.bytes.size() != 8)
            return -1;
        // The unique ID goes back exactly as it was received, high byte first, so only the winner
        // matches. For 3001 the data is 00 0B B9 followed by the running ID.
        const auto set =
            link->exchange(0xF0, 0x02, {race.bytes[2], race.bytes[3], race.bytes[4], static_cast<uint8_t>(rid)});
        // 0x09 is the acknowledgement. A refusal carries 0x10 in the same place and ends up as -1,
        // as does the shorter notice.
        return set.complete && set.bytes.size() == 7 && set.bytes[1] == 0x09 ? rid : -1;
    }
};

// What the interface sends when no node answers: destination 01, identifier 7E, CRC 53 97, end
// marker. The identifier is not escaped although it equals the end marker.
const char* kNotice = "01 7E 53 97 7E";

TEST_F(SimNetAnswers, InterfaceAnswersItsPollAndSoftwareQuery)
{
    // An acknowledgement names the command (08) and the address that answers (01), followed by the
    // CRC and the end marker.
    EXPECT_EQ(ask(0x01, 0x08), "01 09 08 01 8E 52 7E");
    EXPECT_EQ(ask(0x01, 0x22), "01 09 4B 56 54 49 46 20 31 2E 30 31 60 6D 7E");
    sim->SetOption(SIMNET_OPT_INTERFACE_TYPE, ' ');
    const auto a = link->exchange(0x01, 0x22);
    ASSERT_TRUE(a.complete);
    // The text occupies bytes 2 to 11 and the option replaces its last byte, so at least 12 bytes
    // are needed before index 11 is read.
    ASSERT_GE(a.bytes.size(), 12u);
    EXPECT_EQ(a.bytes[11], 0x20);
    // A command the interface does not know: NOCANDO, naming the command and the interface.
    const auto n = link->exchange(0x01, 0x10, {0x81, 0x00});
    ASSERT_TRUE(n.complete);
    ASSERT_EQ(n.bytes.size(), 7u);
    EXPECT_EQ(n.bytes[1], 0x11);
    EXPECT_EQ(n.bytes[2], 0x10);
    EXPECT_EQ(n.bytes[3], 0x01);
}

TEST_F(SimNetAnswers, InterfaceSwitchesAttenuationAndSoundCard)
{
    // Both settings read -1 until a command sets them. One command, 0x2D, serves both and the
    // value decides which is meant: 17 goes to the attenuation, 32 to the sound card, and 5 is
    // neither and is refused with 0x10. That refusal must not be recorded as an error, since
    // TearDown still expects none.
    EXPECT_EQ(sim->GetInterfaceAttenuation(), -1);
    EXPECT_EQ(ask(0x01, 0x2D, {17}).substr(0, 11), "01 09 2D 01");
    EXPECT_EQ(ask(0x01, 0x2D, {32}).substr(0, 11), "01 09 2D 01");
    EXPECT_EQ(sim->GetInterfaceAttenuation(), 17);
    EXPECT_EQ(sim->GetInterfaceSoundCard(), 32);
    EXPECT_EQ(ask(0x01, 0x2D, {5}).substr(0, 11), "01 10 2D 01");
}

TEST_F(SimNetAnswers, RaceIsWonByTheLowestUnaddressedUniqueId)
{
    // Added out of order on purpose: the running IDs must follow the unique IDs (3001, 4000, 5000)
    // and not the order of adding.
    const int a = sim.addTwoWay(5000);
    const int b = sim.addSubwoofer(3001); // 0x000BB9
    const int c = sim.addThreeWay(4000);
    EXPECT_EQ(ask(0xFF, 0xFE), "01 09 00 0B B9 4C D1 7E");
    // Sent by hand rather than through address(), so that the complete acknowledgement is
    // compared.
    EXPECT_EQ(ask(0xF0, 0x02, {0x00, 0x0B, 0xB9, 0x02}), "01 09 02 02 51 FA 7E");
    EXPECT_EQ(sim->GetRid(b), 2);
    EXPECT_EQ(sim->FindByRid(2), b);
    EXPECT_EQ(address(3), 3);
    EXPECT_EQ(sim->GetRid(c), 3);
    EXPECT_EQ(address(4), 4);
    EXPECT_EQ(sim->GetRid(a), 4);
    // Nobody left to race: the interface's notice, or nothing when that is switched off.
    EXPECT_EQ(ask(0xFF, 0xFE), kNotice);
    sim->SetOption(SIMNET_OPT_NO_ANSWER_NOTICE, 0);
    const auto none = link->exchange(0xFF, 0xFE, {}, 50);
    EXPECT_FALSE(none.complete);
    EXPECT_TRUE(none.reports.empty());
}

TEST_F(SimNetAnswers, RaceAnswerIsStuffed)
{
    // This unique ID contains both byte values that have to be escaped, 7E and 7D.
    sim.addTwoWay(0x7E7D01);
    const auto a = link->exchange(0xFF, 0xFE);
    ASSERT_TRUE(a.complete);
    EXPECT_EQ(Hex(a.bytes), "01 09 7E 7D 01 0B F4 7E");
    ASSERT_EQ(a.reports.size(), 1u);
    // The first byte counts the stuffed bytes that follow: the 8 frame bytes plus one for each of
    // the two escapes make 10 (0A). The twelfth byte is already padding.
    EXPECT_EQ(Hex(Bytes(a.reports[0].begin(), a.reports[0].begin() + 12)), "0A 01 09 7D 5E 7D 5D 01 0B F4 7E 00");
}

TEST_F(SimNetAnswers, AddressAssignmentOnlyForAnUnaddressedMatchingNode)
{
    const int h = sim.addTwoWay(3001);
    // Unknown unique ID: no node takes it.
    EXPECT_EQ(ask(0xF0, 0x02, {0x00, 0x0B, 0xBA, 0x02}), kNotice);
    EXPECT_EQ(sim->GetRid(h), 0);
    // A running ID outside 2..124 is refused, and the sender is told off.
    EXPECT_EQ(ask(0xF0, 0x02, {0x00, 0x0B, 0xB9, 0x7D}).substr(0, 8), "01 10 02");
    EXPECT_EQ(sim->GetRid(h), 0);
    // Exactly one: the refused running ID counts as a sender's mistake, the unknown unique ID
    // before it does not.
    EXPECT_EQ(sim->ErrorCount(), 1);
    sim->ClearErrors();
    EXPECT_EQ(ask(0xF0, 0x02, {0x00, 0x0B, 0xB9, 0x05}).substr(0, 11), "01 09 02 05");
    EXPECT_EQ(sim->GetRid(h), 5);
    // Once addressed, the node no longer listens to the multicast address.
    EXPECT_EQ(ask(0xF0, 0x02, {0x00, 0x0B, 0xB9, 0x06}), kNotice);
    EXPECT_EQ(sim->GetRid(h), 5);
}

TEST_F(SimNetAnswers, PollAndSoundPressureQuery)
{
    const int h = sim.addTwoWay(3001);
    ASSERT_EQ(address(2), 2);
    EXPECT_EQ(ask(0x02, 0x08), "01 09 08 02 BE 31 7E");
    // The four bytes after 01 09 are the sound pressure data a new loudspeaker starts with; SetSpl
    // below replaces all four.
    EXPECT_EQ(ask(0x02, 0x0F), "01 09 40 0A 00 03 8B 1D 7E");
    const uint8_t spl[4] = {0xFF, 0x12, 0x00, 0x00};
    sim->SetSpl(h, spl);
    const auto a = link->exchange(0x02, 0x0F);
    ASSERT_TRUE(a.complete);
    EXPECT_EQ(Hex(Bytes(a.bytes.begin(), a.bytes.begin() + 6)), "01 09 FF 12 00 00");
    EXPECT_EQ(sim->GetCommandCount(h, 0x08), 1);
    // Both 0x0F queries count, the one before SetSpl and the one after it.
    EXPECT_EQ(sim->GetCommandCount(h, 0x0F), 2);
    // No node at running ID 9.
    EXPECT_EQ(ask(0x09, 0x08), kNotice);
}

TEST_F(SimNetAnswers, SoftwareQueryNamesModelAndVersions)
{
    sim.addTwoWay(3001);
    ASSERT_EQ(address(2), 2);
    EXPECT_EQ(ask(0x02, 0x22),
              "01 09 44 34 31 32 58 20 32 30 31 30 35 20 30 31 30 34 20 30 30 30 31 20 30 30 30 33 0E B3 7E");

    // A null model takes the default name of the kind. The leading digit of the first version
    // follows the kind and not the name: Z999 is added as a two-way and still reports 20105.
    struct Case {
        int kind;
        const char* model;
        const char* text;
    } cases[] = {
        {SIMNET_SUBWOOFER, nullptr, "S931X 10105 0104 0001 0003"},
        {SIMNET_THREE_WAY, "T103X", "T103X 30105 0104 0001 0003"},
        {SIMNET_OTHER, nullptr, "X100Z 40105 0104 0001 0003"},
        {SIMNET_TWO_WAY, "Z999", "Z999 20105 0104 0001 0003"},
    };
    // Running ID 2 is taken. The earlier loudspeakers are all addressed by the time a new one is
    // added, so it races alone and is sure to get the next ID.
    int rid = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        sim.add(c.kind, 100 + static_cast<uint32_t>(rid), c.model);
        ASSERT_EQ(address(rid), rid);
        const auto a = link->exchange(static_cast<uint8_t>(rid), 0x22);
        ASSERT_TRUE(a.complete);
        ASSERT_TRUE(CrcMatches(a.bytes));
        // Leaves out 01 09 in front and the two CRC bytes and end marker behind, so only the text
        // is compared.
        EXPECT_EQ(std::string(a.bytes.begin() + 2, a.bytes.end() - 3), c.text);
        ++rid;
    }
}

TEST_F(SimNetAnswers, SpeakerInfoIsChecked)
{
    SimNetSpeakerInfo info;
    ASSERT_EQ(sim->InitSpeakerInfo(&info, SIMNET_TWO_WAY, 77), SIMNET_OK);
    // snprintf cuts the text to the size of the field and terminates it; a version that fills its
    // field must still be accepted.
    std::snprintf(info.versions[1], sizeof info.versions[1], "LONGVERSION12");
    const int h = sim->AddLoudspeakerEx(&info);
    ASSERT_GE(h, 0);
    // A second loudspeaker with unique ID 77 is refused, until allow_duplicate_uid asks for it
    // explicitly.
    EXPECT_EQ(sim->AddLoudspeaker(SIMNET_TWO_WAY, nullptr, 77), SIMNET_ERR_DUPLICATE);
    info.allow_duplicate_uid = 1;
    EXPECT_GE(sim->AddLoudspeakerEx(&info), 0);
    // A unique ID travels as three bytes, so 1 to 0xFFFFFF is the valid range; 0x1000000 would
    // need a fourth.
    EXPECT_EQ(sim->AddLoudspeaker(SIMNET_TWO_WAY, nullptr, 0), SIMNET_ERR_ARGUMENT);
    EXPECT_EQ(sim->AddLoudspeaker(SIMNET_TWO_WAY, nullptr, 0x1000000), SIMNET_ERR_ARGUMENT);
    EXPECT_EQ(sim->AddLoudspeaker(9, nullptr, 5), SIMNET_ERR_ARGUMENT);
    // Blanks separate the fields of the software answer, so a name containing one could not be
    // told apart from the versions.
    EXPECT_EQ(sim->AddLoudspeaker(SIMNET_TWO_WAY, "with blank", 5), SIMNET_ERR_ARGUMENT);
    EXPECT_EQ(sim->AddLoudspeaker(SIMNET_TWO_WAY, "", 5), SIMNET_ERR_ARGUMENT);
    EXPECT_EQ(sim->GetRid(99), SIMNET_ERR_ARGUMENT);
    // Starts at 1000 to stay clear of 77. The assertion also ends the loop if adding fails, as the
    // count would then stop growing.
    for (uint32_t uid = 1000; sim->LoudspeakerCount() < SIMNET_MAX_LOUDSPEAKERS; ++uid)
        ASSERT_GE(sim.addTwoWay(uid), 0);
    // 999 is not used by the loop, so the refusal can only come from the full network and not from
    // a duplicate.
    EXPECT_EQ(sim.addTwoWay(999), SIMNET_ERR_FULL);
}

TEST_F(SimNetAnswers, LeavingAndRejoining)
{
    const int h = sim.addTwoWay(3001);
    ASSERT_EQ(address(2), 2);
    // The handle stays valid after removal, which is what lets the same loudspeaker be queried and
    // rejoined below.
    ASSERT_EQ(sim->RemoveLoudspeaker(h), SIMNET_OK);
    EXPECT_EQ(sim->IsOnline(h), 0);
    EXPECT_EQ(ask(0x02, 0x08), kNotice);
    EXPECT_EQ(ask(0xFF, 0xFE), kNotice);
    // Back after a quick unplug: same running ID.
    sim->RejoinLoudspeaker(h, 1);
    EXPECT_EQ(ask(0x02, 0x08), "01 09 08 02 BE 31 7E");
    // Back after a power cycle: no running ID, races again.
    sim->RemoveLoudspeaker(h);
    sim->RejoinLoudspeaker(h, 0);
    EXPECT_EQ(sim->GetRid(h), 0);
    EXPECT_EQ(ask(0x02, 0x08), kNotice);
    EXPECT_EQ(ask(0xFF, 0xFE), "01 09 00 0B B9 4C D1 7E");
}

TEST_F(SimNetAnswers, BroadcastsReachEveryNodeWithoutAnswer)
{
    const int a = sim.addTwoWay(10);
    const int b = sim.addSubwoofer(11);
    // Unique ID 10 beats 11, so a gets running ID 2 and b stays unaddressed. The rest of the test
    // depends on this split.
    ASSERT_EQ(address(2), 2);
    // Drops the reports left from the address assignment, which could otherwise pass for an answer
    // to the broadcast.
    link->clearReports();
    ASSERT_EQ(link->send(0xFF, 0x1F, {0x7E, 0x7D, 0x00}), 0);
    EXPECT_FALSE(link->waitAnswer(30).complete);
    EXPECT_EQ(sim->GetVolume(a), 0x7E7D00);
    EXPECT_EQ(sim->GetVolume(b), 0x7E7D00); // also the node without a running ID
    // The frame as it went over the bus, and de-stuffed.
    const auto frames = sim.framesWith(0x1F);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Hex(frames[0].raw), "FF 1F 7D 5E 7D 5D 00 D7 15 7E");
    EXPECT_EQ(Hex(frames[0].bytes), "FF 1F 7E 7D 00 D7 15 7E");
    EXPECT_EQ(frames[0].info.answer_length, 0);
    // The multicast address reaches only the nodes without a running ID.
    link->send(0xF0, 0x2B, {7});
    // -1 means that no group code was ever set; the multicast frame passed the addressed node by.
    EXPECT_EQ(sim->GetGroupCode(a), -1);
    EXPECT_EQ(sim->GetGroupCode(b), 7);
}

TEST_F(SimNetAnswers, EveryReportSizeFromThreeTo129)
{
    sim.addTwoWay(3001);
    for (int n : {3, 4, 8, 32, 64, 129}) {
        SCOPED_TRACE(n);
        // The size changes under the open link, which must pick it up without being reopened.
        ASSERT_EQ(sim->SetOutputReportSize(n), SIMNET_OK);
        EXPECT_EQ(link->reportSize(), n);
        const int before = sim->OutputReportCount();
        EXPECT_EQ(ask(0x01, 0x08), "01 09 08 01 8E 52 7E");
        // Division rounded up. With n = 4 a report carries 2 frame bytes, so the poll needs (5 + 2
        // - 1) / 2 = 3 reports; from n = 8 on it fits in one.
        const int pieces = (5 + (n - 2) - 1) / (n - 2); // the 5-byte poll, n - 2 bytes a report
        EXPECT_EQ(sim->OutputReportCount() - before, pieces);
        const auto frames = sim.frames();
        EXPECT_EQ(frames.back().info.reports, pieces);
    }
    EXPECT_EQ(ask(0xFF, 0xFE), "01 09 00 0B B9 4C D1 7E");
}

TEST_F(SimNetAnswers, ReportSizeOutsideTheRangeMakesTheDeviceUnusable)
{
    // The values just outside the range. A full piece spends 2 bytes on its header, so a size of 2
    // would leave no room for the frame.
    for (int n : {2, 130}) {
        SCOPED_TRACE(n);
        sim->SetOutputReportSize(n);
        EXPECT_FALSE(sim.zqh().ISDeviceConnected());
        EXPECT_EQ(sim.zqh().GetDeviceInterface(), nullptr);
        EXPECT_EQ(sim.zqh().GetMaxOutputReportSize(), 0);
        char report[32] = {static_cast<char>(0x85)};
        EXPECT_EQ(sim.zqh().SetReport(report, nullptr), KVT_HID_RESULT_OFFLINE);
    }
    sim->SetOutputReportSize(32);
    EXPECT_TRUE(sim.zqh().ISDeviceConnected());
    // The device was gone in between, so the callback is installed again before an answer is
    // expected.
    ASSERT_TRUE(link->installCallback());
    EXPECT_EQ(ask(0x01, 0x08), "01 09 08 01 8E 52 7E");
}

TEST_F(SimNetAnswers, SendersMistakesAreRecorded)
{
    expectNoErrors = false;
    sim.addTwoWay(3001);
    ASSERT_EQ(address(2), 2);
    // Most cases are variations on 02 08 18 95 7E, the valid poll of node 2. A broken broadcast is
    // recorded like the others but draws no notice, as a broadcast gets no answer even when it is
    // intact.
    struct Case {
        const char* name;
        Bytes stuffed;
        int status;
        bool notice;
    } cases[] = {
        {"bad CRC", {0x02, 0x08, 0x18, 0x94, 0x7E}, SIMNET_FRAME_BAD_CRC, true},
        {"no end marker", {0x02, 0x08, 0x18, 0x95, 0x7F}, SIMNET_FRAME_NO_END_MARKER, true},
        {"unescaped end marker", {0x02, 0x2B, 0x7E, 0x18, 0x95, 0x7E}, SIMNET_FRAME_BAD_STUFFING, true},
        {"too short", {0x02, 0x08, 0x7E}, SIMNET_FRAME_TOO_SHORT, true},
        {"broken broadcast", {0xFF, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7E}, SIMNET_FRAME_BAD_CRC, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Errors, frames and reports are cleared for each case, so that the counts of one below
        // belong to this case alone.
        sim->ClearErrors();
        sim->ClearFrames();
        link->clearReports();
        link->sendStuffed(c.stuffed);
        const auto a = link->waitAnswer(30);
        EXPECT_EQ(a.complete ? Hex(a.bytes) : "", c.notice ? kNotice : "");
        const auto frames = sim.frames();
        // A broken frame is still logged, with the reason in its status.
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].info.status, c.status);
        EXPECT_EQ(sim->ErrorCount(), 1);
    }
    // Malformed output reports: the partial frame is dropped and the sender told off.
    sim->ClearErrors();
    sim->ClearFrames();
    Bytes bad(32, 0);
    bad[0] = 0x00;
    bad[1] = 0x10; // a full piece must say 30
    link->writeReport(bad);
    bad[0] = 0x80; // a last piece of no bytes
    link->writeReport(bad);
    // One error for each report, and neither of them produces a frame.
    EXPECT_EQ(sim->ErrorCount(), 2);
    EXPECT_EQ(sim->FrameCount(), 0);
    // A last piece with junk in its padding is taken, and noted.
    sim->ClearErrors();
    Bytes poll(32, 0);
    // 0x85 is the last-piece flag 0x80 plus a length of 5. The frame fills bytes 1 to 5, so byte
    // 20, changed below, lies in the padding.
    const Bytes f{0x85, 0x02, 0x08, 0x18, 0x95, 0x7E};
    std::copy(f.begin(), f.end(), poll.begin());
    poll[20] = 0x55;
    link->clearReports();
    link->writeReport(poll);
    EXPECT_EQ(Hex(link->waitAnswer(100).bytes), "01 09 08 02 BE 31 7E");
    EXPECT_EQ(sim->ErrorCount(), 1);
}

TEST_F(SimNetAnswers, LongCommandsWantThePrefix)
{
    expectNoErrors = false;
    sim.addTwoWay(3001);
    ASSERT_EQ(address(2), 2);
    // Command 0x31 sent behind the prefix 0x15; the acknowledgement names 0x31 and not the prefix.
    EXPECT_EQ(ask(0x02, 0x15, {0x31, 0x01}).substr(0, 11), "01 09 31 02");
    EXPECT_EQ(sim->ErrorCount(), 0);
    // Without the prefix the command is still carried out and acknowledged in the same way, but
    // the omission is recorded.
    EXPECT_EQ(ask(0x02, 0x31, {0x01}).substr(0, 11), "01 09 31 02");
    EXPECT_EQ(sim->ErrorCount(), 1);
}

TEST_F(SimNetAnswers, TwoNodesOnOneRunningIdCollide)
{
    expectNoErrors = false;
    SimNetSpeakerInfo info;
    sim->InitSpeakerInfo(&info, SIMNET_TWO_WAY, 3001);
    // Without this flag the second loudspeaker would be refused as a duplicate.
    info.allow_duplicate_uid = 1;
    const int a = sim->AddLoudspeakerEx(&info);
    const int b = sim->AddLoudspeakerEx(&info);
    // Both race with the same unique ID, the interface hears one answer.
    EXPECT_EQ(ask(0xFF, 0xFE), "01 09 00 0B B9 4C D1 7E");
    // Both take the address: their answers collide.
    auto set = link->exchange(0xF0, 0x02, {0x00, 0x0B, 0xB9, 0x02});
    // A collided answer still arrives as a complete frame; only the CRC gives it away, so complete
    // alone does not prove that an answer is intact.
    ASSERT_TRUE(set.complete);
    EXPECT_FALSE(CrcMatches(set.bytes));
    EXPECT_EQ(sim->GetRid(a), 2);
    EXPECT_EQ(sim->GetRid(b), 2);
    auto poll = link->exchange(0x02, 0x08);
    ASSERT_TRUE(poll.complete);
    EXPECT_FALSE(CrcMatches(poll.bytes));
    EXPECT_GE(sim->ErrorCount(), 1);
}

TEST_F(SimNetAnswers, ZqhFunctionsWithoutTheObject)
{
    // The functions remain callable without the object and must report its absence. The input
    // report size is the exception: it stays 32.
    link.reset(); // deletes the object
    EXPECT_EQ(sim.zqh().DeleteInterface(), KVT_HID_RESULT_NO_OBJECT);
    char report[32] = {};
    EXPECT_EQ(sim.zqh().SetReport(report, nullptr), KVT_HID_RESULT_NO_OBJECT);
    EXPECT_EQ(sim.zqh().GetReport(report, nullptr), KVT_HID_RESULT_NO_OBJECT);
    EXPECT_EQ(sim.zqh().RunLoopRunOnce(0), -1);
    EXPECT_FALSE(sim.zqh().ISDeviceConnected());
    EXPECT_EQ(sim.zqh().GetMaxInputReportSize(), 32);
    // A new object has to work after the failed calls, and GetReport with the same arguments now
    // returns 0.
    link = std::make_unique<ZqhDriver>(sim, false);
    EXPECT_TRUE(link->open());
    EXPECT_EQ(sim.zqh().GetReport(report, nullptr), 0);
}

TEST_F(SimNetAnswers, KnobReportsReachTheKnobCallback)
{
    EXPECT_EQ(sim.zqh().GetKnopInterface(), nullptr);
    // A knob that is not present refuses reports through the return value; this does not count as
    // a recorded error.
    EXPECT_EQ(sim->KnobReport(1, 0), SIMNET_ERR_STATE);
    sim->SetKnobPresent(1);
    link->pump(0); // the arrival is handled on the run loop
    ASSERT_TRUE(sim.zqh().ISKnopConnected());
    // Installed only once the knob is connected, since before its arrival there is no knob
    // interface to install it on.
    ASSERT_TRUE(link->installKnobCallback());
    ASSERT_EQ(sim->KnobReport(0, 0xFF), SIMNET_OK);
    // Nothing runs in the background here, so the report reaches the callback only while the loop
    // is pumped.
    link->pump(10);
    const auto r = link->takeKnobReports();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(Hex(r[0]), "00 FF");
    sim->SetKnobPresent(0);
    // Removal, like arrival, takes effect only when the run loop handles it.
    link->pump(0);
    EXPECT_FALSE(sim.zqh().ISKnopConnected());
}

} // namespace
