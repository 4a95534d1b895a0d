// Group mode, solo, mute and the identification sound on the simulated network, with the small
// setup of tests/groups: the loudspeakers are found by the race, their records then get the
// setup's connections and groups, and the tests read what each loudspeaker received.
#include "../common/EngineOnSimNet.h"
#include "../common/EngineReset.h"
#include "Discovery.h"
#include "Frames.h"
#include "Groups.h"
#include "Inputs.h"
#include "Level.h"
#include "Link.h"
#include "NodeRecords.h"
#include "SimNetHarness.h"
#include "SmallSetup.h"
#include "Solo.h"
#include "TKVT.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace simnet;
using namespace smallsetup;

namespace {

void ResetEngineState()
{
    Clear();
    test_common::ClearNodeCounts();
    DEMO_MODE.store(false);
    MUTED = false;
    DIM = 0.0f;
    bass_manager_bypass = false;
    ID_TONE_ON = false;
    ID_TONE_COUNT = 0;
    NODE_UNDER_ATTENTION = 0;
    std::memset(LS_SM_CHA, 0, sizeof LS_SM_CHA);
}

// The engine runs on the simulated network for the whole suite; each test starts with the four
// loudspeakers of the small setup found on the bus and the rear monitor's record offline.
class SoloOnSimNet : public test_common::EngineOnSimNetSuite<ResetEngineState> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.loaded()) << sim.error();
        sim->WaitIdle(1000);
        ResetEngineState();
        START = true;
        h_[kLeft] = sim.addTwoWay(kLeft, "D412X");
        h_[kRight] = sim.addTwoWay(kRight, "D412X");
        h_[kCentre] = sim.addThreeWay(kCentre, "D612X");
        h_[kSub] = sim.addSubwoofer(kSub, "S931X");
        ASSERT_TRUE(KVT->CheckNewNodes()) << sim.dump();
        BuildSystem();
        for (uint32_t serial : {kLeft, kRight, kCentre}) {
            two* m = Monitor(serial);
            ASSERT_NE(m, nullptr) << serial;
            Configure(*m);
        }
        ASSERT_NE(Subwoofer(kSub), nullptr);
        Configure(*Subwoofer(kSub));
        two rear = ClearedRecord<two>();
        rear.serial = kRear;
        Configure(rear);
        two_way.push_back(rear); // in the setup, not on the bus
        SyncRecordCounts();
        for (auto [serial, h] : h_)
            ASSERT_TRUE(IsNodeRid(sim->GetRid(h))) << serial;
        sim->ClearFrames();
    }
    void TearDown() override
    {
        EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
        ResetEngineState();
    }

    int Rid(uint32_t serial) const { return sim->GetRid(h_.at(serial)); }
    int Handle(uint32_t serial) const { return h_.at(serial); }
    // "dest cid data" of every frame since the last ClearFrames, one per line.
    std::string Frames() const
    {
        std::string all;
        for (const SimFrame& f : sim.frames())
            all += Hex({f.dest(), f.cid()}) + " | " + Hex(f.data()) + "\n";
        return all;
    }
    std::vector<SimFrame> FramesTo(uint32_t serial) const { return sim.framesTo(uint8_t(Rid(serial))); }
    // The channel state of the last CID_SET_INPUT to `input` (0 monitors, 1..4 subwoofer inputs).
    int InputState(uint32_t serial, int input) const
    {
        uint8_t out[2] = {};
        return sim->GetInput(Handle(serial), input, out) == 1 ? out[1] : -1;
    }
    int InputMode(uint32_t serial, int input) const
    {
        uint8_t out[2] = {};
        return sim->GetInput(Handle(serial), input, out) == 1 ? out[0] : -1;
    }
    int GroupCode(uint32_t serial) const { return sim->GetGroupCode(Handle(serial)); }

    std::map<uint32_t, int> h_;
};

// The outline's solo of `soloed` among the channels of the active group (tags), as the main
// window sends it: every channel with its own state and the any-solo flag, then the states.
void SoloAmong(const std::vector<int>& tags, int soloed)
{
    for (int tag : tags)
        KVT->SoloChannel(tag == soloed, tag, true);
    KVT->UpdateLoudspeakerStates();
}

} // namespace

// ---- Group mode ----------------------------------------------------------------------------------

TEST_F(SoloOnSimNet, GroupModeSendsTheCodeOfItsTable)
{
    struct Case {
        bool on, member, attention, muted;
        int code;
    } cases[] = {
        {true, false, true, false, 12}, {false, false, true, false, 13}, {true, true, true, true, 12},
        {false, true, false, false, 3}, {true, true, false, false, 3},   {true, false, false, true, 18},
        {true, false, false, false, 4}, {false, false, false, true, 3},  {false, false, false, false, 7},
    };
    for (const Case& c : cases) {
        MUTED = c.muted;
        sim->ClearFrames();
        EXPECT_TRUE(KVT->GroupMode(unsigned(Rid(kCentre)), c.on, c.member, c.attention));
        const auto frames = sim.frames();
        ASSERT_EQ(frames.size(), 1u) << Frames();
        EXPECT_EQ(frames[0].dest(), Rid(kCentre));
        EXPECT_EQ(frames[0].cid(), 0x2B);
        EXPECT_EQ(Hex(frames[0].data()), Hex({uint8_t(c.code)}));
        EXPECT_EQ(GroupCode(kCentre), c.code);
    }
    MUTED = false;
    // The whole frame, worked out by hand: RID 2, CID_GROUP, code 4, CRC-16/GSM, end marker.
    ASSERT_EQ(Rid(kLeft), 2);
    sim->ClearFrames();
    KVT->GroupMode(2, true, false, false);
    EXPECT_EQ(Hex(sim.frames().at(0).bytes), "02 2B 04 0B 07 7E");
}

TEST_F(SoloOnSimNet, GroupModeBroadcastsWithoutWaitingAndNeverAddressesAStranger)
{
    KVT->GroupMode(255, false, false, false);
    MUTED = true;
    KVT->GroupMode(255, false, false, false);
    const auto frames = sim.frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(Hex(frames[0].bytes), "FF 2B 07 9A 67 7E");
    EXPECT_EQ(Hex(frames[1].bytes), "FF 2B 03 DA E3 7E");
    for (uint32_t serial : {kLeft, kRight, kCentre, kSub})
        EXPECT_EQ(GroupCode(serial), 3) << serial;
    for (const SimFrame& f : frames)
        EXPECT_TRUE(f.answer.empty()); // nobody answers a broadcast

    // Offline, outside the running IDs, the interface, the multicast address: nothing is sent.
    sim->ClearFrames();
    for (unsigned rid : {60u, 0u, 1u, 125u, 126u, 0xF0u, 254u, 256u, 300u, 0xFFFFFFFFu})
        EXPECT_FALSE(KVT->GroupMode(rid, true, false, false)) << rid;
    EXPECT_EQ(sim->FrameCount(), 0) << Frames();

    // Demo mode: nothing at all.
    DEMO_MODE.store(true);
    EXPECT_FALSE(KVT->GroupMode(255, true, false, false));
    EXPECT_FALSE(KVT->GroupMode(unsigned(Rid(kLeft)), true, false, false));
    KVT->ChangeAttentionState(Rid(kLeft));
    KVT->SoloCurrent();
    EXPECT_EQ(sim->FrameCount(), 0) << Frames();
}

TEST_F(SoloOnSimNet, AttentionMovesToTheNodeWithItsMembership)
{
    KVT->SetActiveGroup(2);
    KVT->ChangeAttentionState(Rid(kCentre)); // a member of Surround
    EXPECT_EQ(GroupCode(kCentre), 12);
    EXPECT_EQ(NODE_UNDER_ATTENTION, Rid(kCentre));
    KVT->SetActiveGroup(1);
    KVT->ChangeAttentionState(Rid(kCentre)); // not a member of Stereo
    EXPECT_EQ(GroupCode(kCentre), 13);
    KVT->ChangeAttentionState(Rid(kSub)); // its input 1 is in Stereo
    EXPECT_EQ(GroupCode(kSub), 12);
    EXPECT_EQ(NODE_UNDER_ATTENTION, Rid(kSub));
    sim->ClearFrames();
    KVT->ChangeAttentionState(60); // offline: nothing, the attention stays where it was
    EXPECT_EQ(sim->FrameCount(), 0);
    EXPECT_EQ(NODE_UNDER_ATTENTION, Rid(kSub));

    CURRENT_ID = Rid(kRight);
    sim->ClearFrames();
    EXPECT_TRUE(KVT->SoloCurrent());
    const auto frames = sim.frames();
    ASSERT_EQ(frames.size(), 2u) << Frames();
    EXPECT_EQ(Hex(frames[0].bytes), "FF 2B 07 9A 67 7E");
    EXPECT_EQ(frames[1].dest(), Rid(kRight));
    EXPECT_EQ(Hex(frames[1].data()), "0C");
    EXPECT_EQ(GroupCode(kLeft), 7);
}

// ---- Solo and mute -------------------------------------------------------------------------------

TEST_F(SoloOnSimNet, SoloOfOneChannelOfTheGroupMutesTheOthers)
{
    // Surround active: every loudspeaker plays its channels of the group.
    KVT->SetActiveGroup(2);
    EXPECT_TRUE(KVT->ChangeLoudspeakerStates()); // Left is bass managed
    EXPECT_EQ(InputState(kLeft, 0), 1);
    EXPECT_EQ(InputState(kRight, 0), 2);
    EXPECT_EQ(InputState(kCentre, 0), 1);
    EXPECT_EQ(InputState(kSub, 1), 3);
    EXPECT_EQ(InputState(kSub, 4), 2);

    // Solo of Centre (tag 2) among the group's channels Left, Right, Centre, LFE.
    sim->ClearFrames();
    SoloAmong({0, 1, 2, 3}, 2);
    // Centre plays channel A; the others are muted but stay members of the group.
    EXPECT_EQ(InputMode(kCentre, 0), 0x01); // digital, single-wire, all inputs
    EXPECT_EQ(InputState(kCentre, 0), 1);
    EXPECT_EQ(GroupCode(kCentre), 4);
    for (uint32_t serial : {kLeft, kRight}) {
        EXPECT_EQ(InputState(serial, 0), 0) << serial;
        EXPECT_EQ(GroupCode(serial), 3) << serial;
    }
    for (int input = 1; input <= 4; ++input) {
        EXPECT_EQ(InputMode(kSub, input), 0x01 | input << 4) << input;
        EXPECT_EQ(InputState(kSub, input), 0) << input;
    }
    EXPECT_EQ(GroupCode(kSub), 3);
    // Each node got its inputs and one group code, nobody else anything.
    EXPECT_EQ(FramesTo(kCentre).size(), 2u) << Frames();
    EXPECT_EQ(FramesTo(kSub).size(), 5u) << Frames();
    EXPECT_EQ(sim.framesTo(0xFF).size(), 0u);

    // Solo of the LFE channel: only the subwoofer's input 4 channel B plays.
    SoloAmong({0, 1, 2, 3}, 3);
    EXPECT_EQ(InputState(kSub, 4), 2);
    EXPECT_EQ(InputState(kSub, 1), 0);
    EXPECT_EQ(GroupCode(kSub), 4);
    EXPECT_EQ(InputState(kCentre, 0), 0);
    EXPECT_EQ(GroupCode(kCentre), 3);

    // The last solo released: every channel on again.
    for (int tag : {0, 1, 2, 3})
        KVT->SoloChannel(false, tag, false);
    KVT->UpdateLoudspeakerStates();
    EXPECT_EQ(InputState(kLeft, 0), 1);
    EXPECT_EQ(InputState(kRight, 0), 2);
    EXPECT_EQ(InputState(kCentre, 0), 1);
    EXPECT_EQ(InputState(kSub, 1), 3);
    EXPECT_EQ(InputState(kSub, 4), 2);
    EXPECT_EQ(GroupCode(kLeft), 4);
}

TEST_F(SoloOnSimNet, MuteOfAChannelReachesOnlyTheLoudspeakersCarryingIt)
{
    KVT->SetActiveGroup(2);
    KVT->ChangeLoudspeakerStates();
    sim->ClearFrames();
    KVT->MuteChannel(true, 1); // Right (cable 1 B)
    KVT->UpdateLoudspeakerStates();
    EXPECT_EQ(InputState(kRight, 0), 0);
    EXPECT_EQ(GroupCode(kRight), 3);
    EXPECT_EQ(InputState(kSub, 1), 1); // the subwoofer's input 1 keeps channel A
    EXPECT_EQ(InputState(kLeft, 0), 1);
    EXPECT_EQ(InputState(kCentre, 0), 1);
    EXPECT_EQ(GroupCode(kLeft), 4);

    KVT->MuteChannel(false, 1);
    KVT->UpdateLoudspeakerStates();
    EXPECT_EQ(InputState(kRight, 0), 2);
    EXPECT_EQ(InputState(kSub, 1), 3);
    EXPECT_EQ(GroupCode(kRight), 4);

    // Muted system: a playing node shows the muted code.
    MUTED = true;
    KVT->UpdateLoudspeakerStates();
    EXPECT_EQ(GroupCode(kRight), 18);
}

TEST_F(SoloOnSimNet, ALoudspeakerOutsideTheActiveGroupLosesItsSideOnAnySoloOrMute)
{
    // Stereo active: the centre is no member; give it a playing state as a stale entry.
    KVT->SetActiveGroup(1);
    KVT->ChangeLoudspeakerStates();
    EXPECT_EQ(InputState(kCentre, 0), 0);
    EXPECT_EQ(GroupCode(kCentre), 7);
    LS_SM_CHA[Rid(kCentre)][0] = 1;
    KVT->MuteChannel(false, 0); // an un-mute of Left
    EXPECT_EQ(LS_SM_CHA[Rid(kCentre)][0], 0);
    EXPECT_EQ(LS_SM_CHA[Rid(kLeft)][0], 1);
    KVT->UpdateLoudspeakerStates();
    EXPECT_EQ(InputState(kCentre, 0), 0);
    EXPECT_EQ(GroupCode(kCentre), 7);

    // An analog monitor plays its analog input (state bit 2).
    volume.digital_signal = false;
    Monitor(kCentre)->input_select = 4;
    Monitor(kCentre)->groups_a = kStereo;
    LS_SM_CHA[Rid(kCentre)][0] = 4;
    KVT->SoloChannel(false, 2, true);
    EXPECT_EQ(LS_SM_CHA[Rid(kCentre)][0], 0);
    KVT->SoloChannel(true, 2, true);
    EXPECT_EQ(LS_SM_CHA[Rid(kCentre)][0], 4);
    KVT->UpdateLoudspeakerStates();
    EXPECT_EQ(InputMode(kCentre, 0), 0x00); // analog, all inputs
    EXPECT_EQ(InputState(kCentre, 0), 1);

    // Positions and groups outside the masks change nothing but the sides outside the group.
    LS_SM_CHA[Rid(kLeft)][0] = 1;
    for (int position : {-1, 32, 1000, INT32_MIN})
        KVT->SoloChannel(false, position, true);
    EXPECT_EQ(LS_SM_CHA[Rid(kLeft)][0], 1);
}

// ---- Identification sounds -----------------------------------------------------------------------

TEST_F(SoloOnSimNet, TheIdentificationSoundPlaysOnTheChosenMonitorOnlyAndEndsOnTheThirdPoll)
{
    CURRENT_ID = Rid(kCentre);
    KVT->MonSound();
    EXPECT_TRUE(KVT->IdToneON());
    const auto frames = sim.frames();
    ASSERT_EQ(frames.size(), 3u) << Frames();
    EXPECT_EQ(frames[0].dest(), Rid(kCentre));
    EXPECT_EQ(Hex(frames[0].data()), "0C"); // attention, on
    EXPECT_EQ(frames[1].dest(), Rid(kCentre));
    EXPECT_EQ(frames[1].cid(), 0x05);
    EXPECT_EQ(Hex(frames[1].data()), "04 80 00 03"); // pink noise, all inputs, channels 1A and 1B
    EXPECT_EQ(frames[2].dest(), 0xFF);
    EXPECT_EQ(frames[2].cid(), 0x1F);
    EXPECT_EQ(Hex(frames[2].data()), "00 8A 2E"); // -47.5 dB
    for (uint32_t serial : {kLeft, kRight, kSub}) {
        EXPECT_EQ(sim->GetCommandCount(Handle(serial), 0x05), 0) << serial;
        EXPECT_TRUE(FramesTo(serial).empty()) << serial;
    }

    sim->ClearFrames();
    EXPECT_EQ(KVT->HandleIdTone(), 1);
    EXPECT_EQ(KVT->HandleIdTone(), 2);
    EXPECT_EQ(sim->FrameCount(), 0);
    EXPECT_EQ(KVT->HandleIdTone(), 0); // the third poll stops it
    EXPECT_FALSE(KVT->IdToneON());
    const auto stop = sim.frames();
    ASSERT_EQ(stop.size(), 3u) << Frames();
    EXPECT_EQ(stop[0].dest(), 0xFF);
    EXPECT_EQ(Hex(stop[0].data()), "00 00 00"); // silence
    EXPECT_EQ(stop[1].dest(), Rid(kCentre));
    EXPECT_EQ(Hex(stop[1].data()), "0D"); // attention, not on
    EXPECT_EQ(Hex(stop[2].data()), "04 80 00 00");
    // Further polls have nothing to stop.
    sim->ClearFrames();
    EXPECT_EQ(KVT->HandleIdTone(), 0);
    EXPECT_EQ(sim->FrameCount(), 0);
}

TEST_F(SoloOnSimNet, AToneStoppedByTheCallerIsOverAndTheNextGetsItsFullTime)
{
    CURRENT_ID = Rid(kLeft);
    KVT->MonSound();
    EXPECT_EQ(KVT->HandleIdTone(), 1);
    EXPECT_EQ(KVT->HandleIdTone(), 2);
    KVT->StopSound(); // the caller stops it (another loudspeaker was picked)
    EXPECT_FALSE(KVT->IdToneON());
    KVT->Change_Volume(0); // and restores the level

    // The status poll finds no tone: it must not silence the system again.
    sim->ClearFrames();
    KVT->HandleIdTone();
    EXPECT_EQ(sim->FrameCount(), 0) << Frames();
    EXPECT_EQ(sim->GetVolume(Handle(kRight)), 0x7FFFFF);

    // The next tone plays through two polls and stops on the third.
    CURRENT_ID = Rid(kRight);
    KVT->MonSound();
    EXPECT_EQ(KVT->HandleIdTone(), 1);
    EXPECT_EQ(KVT->HandleIdTone(), 2);
    EXPECT_TRUE(KVT->IdToneON());
    KVT->HandleIdTone();
    EXPECT_FALSE(KVT->IdToneON());
}

TEST_F(SoloOnSimNet, TheSubwooferPlaysItsSineThroughInputOneAndGetsItsSettingsBack)
{
    bass_manager_bypass = true;
    CURRENT_ID = Rid(kSub);
    KVT->SubSound();
    EXPECT_TRUE(KVT->IdToneON());
    std::vector<std::string> got;
    for (const SimFrame& f : sim.frames())
        got.push_back(Hex({f.dest(), f.cid()}) + " " + Hex(f.data()).substr(0, 11));
    const std::string rid = Hex({uint8_t(Rid(kSub))});
    ASSERT_EQ(got.size(), 6u) << Frames();
    EXPECT_EQ(got[0], rid + " 0D 11 03"); // input 1, both channels
    EXPECT_EQ(got[1], rid + " 18 80 00 00"); // bass management of every input
    EXPECT_EQ(got[2], rid + " 2B 0C"); // attention, on
    EXPECT_EQ(got[3], "FF 1F 01 47 AE"); // -40 dB
    EXPECT_EQ(got[4], rid + " 05 00 40 00 03"); // sine, channels 1A and 1B
    EXPECT_EQ(got[5], rid + " 2D 00"); // bypass off while it plays
    for (uint32_t serial : {kLeft, kRight, kCentre})
        EXPECT_EQ(sim->GetCommandCount(Handle(serial), 0x05), 0) << serial;

    sim->ClearFrames();
    KVT->StopSound();
    EXPECT_FALSE(KVT->IdToneON());
    std::vector<uint8_t> cids;
    for (const SimFrame& f : sim.frames())
        cids.push_back(f.cid());
    EXPECT_EQ(cids, (std::vector<uint8_t>{0x1F, 0x2B, 0x05, 0x2D, 0x18})) << Frames();
    uint8_t signal[16];
    ASSERT_GE(sim->GetTestSignal(Handle(kSub), signal, sizeof signal), 4);
    EXPECT_EQ(signal[3], 0x00); // test channels off
    EXPECT_EQ(sim->GetBypass(Handle(kSub)), 1);
    EXPECT_EQ(GroupCode(kSub), 13);
}

TEST_F(SoloOnSimNet, NoIdentificationInDemoModeOrOnTheWrongNode)
{
    DEMO_MODE.store(true); // an interface may be plugged in: its loudspeakers may be real
    CURRENT_ID = Rid(kCentre);
    KVT->MonSound();
    CURRENT_ID = Rid(kSub);
    KVT->SubSound();
    EXPECT_FALSE(KVT->IdToneON());
    KVT->StopSound();
    KVT->MonTestSignal(0);
    EXPECT_EQ(sim->FrameCount(), 0) << Frames();
    DEMO_MODE.store(false);

    // A monitor sound asked of the subwoofer, a subwoofer sound of a monitor, either of nobody.
    CURRENT_ID = Rid(kSub);
    KVT->MonSound();
    CURRENT_ID = Rid(kLeft);
    KVT->SubSound();
    CURRENT_ID = 60;
    KVT->MonSound();
    KVT->SubSound();
    EXPECT_FALSE(KVT->IdToneON());
    EXPECT_EQ(sim->FrameCount(), 0) << Frames();
}

// ---- The group editor's subwoofer membership -------------------------------------------------------

TEST_F(SoloOnSimNet, TheGroupEditorSendsTheSubwoofersInputsForTheEditedGroup)
{
    KVT->SetCurrentGroup(1);
    KVT->AddSubChaFromGroup(Rid(kSub), 2, 3); // LFE: cable 2, channel B
    EXPECT_EQ(Subwoofer(kSub)->input_groups[3][1], kStereo | kSurround);
    EXPECT_EQ(Subwoofer(kSub)->input_groups[3][0], 0u);
    EXPECT_EQ(InputState(kSub, 1), 3);
    EXPECT_EQ(InputState(kSub, 2), 0);
    EXPECT_EQ(InputState(kSub, 3), 0);
    EXPECT_EQ(InputState(kSub, 4), 2);
    EXPECT_EQ(GroupCode(kSub), 4);

    KVT->RemoveSubChaFromGroup(Rid(kSub), 1, 0); // cable 1, channel A
    EXPECT_EQ(Subwoofer(kSub)->input_groups[0][0], kSurround);
    EXPECT_EQ(InputState(kSub, 1), 2);

    // No input on that cable, no subwoofer there, no such group: nothing changes, nothing is sent.
    sim->ClearFrames();
    KVT->AddSubChaFromGroup(Rid(kSub), 3, 4);
    KVT->AddSubChaFromGroup(Rid(kSub), 0, 0);
    KVT->AddSubChaFromGroup(Rid(kLeft), 1, 0);
    KVT->AddSubChaFromGroup(60, 1, 0);
    KVT->SetCurrentGroup(0);
    KVT->AddSubChaFromGroup(Rid(kSub), 1, 0);
    KVT->RemoveSubChaFromGroup(Rid(kSub), 1, 1);
    EXPECT_EQ(sim->FrameCount(), 0) << Frames();
    EXPECT_EQ(Subwoofer(kSub)->input_groups[0][1], kStereo | kSurround);
}
