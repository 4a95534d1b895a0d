// Input assignment on the simulated network: which loudspeakers receive which frames, byte for
// byte, when channels are assigned and released, when a channel's type changes, and when the
// input states of a group are applied; demo mode and offline loudspeakers receive nothing.
//
// Expected data bytes, from the command layouts:
//   CID_SET_INPUT (0x0D): [(signal AND 3) OR (dual-wire flag << 3) OR (input << 4)][state]
//       monitors input 0 (all), subwoofers inputs 1..4; signal DIGITAL 1, ANALOG 0;
//       monitor state from its selection: 1 A on, 2 B on, 3 both, 4 -> ANALOG with A on, else 0
//   CID_BASS_MANAGE (0x18): [0x40][input-use word high][low]
//   CID_SET_LFE (0x11): [redirect OR (10 dB flag << 1)][LFE channel code OR (redirect code << 4)]
//   CID_SUB_DAISY_CHAIN (0x16): [flag]
#include "CableModel.h"

#include "../common/EngineOnSimNet.h"
#include "Cables.h"
#include "Discovery.h"
#include "Groups.h"
#include "Inputs.h"
#include "Level.h"
#include "Link.h"
#include "NodeRecords.h"
#include "SimNetHarness.h"
#include "TKVT.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace simnet;
using namespace cablemodel;

namespace {

// The empty cable model with its sends going to the bus.
void ResetOnBus() { Reset(true); }

// The suite's network and engine, `sim` and the empty setup of each test come from
// EngineOnSimNetSuite.
class InputsOnSimNet : public test_common::EngineOnSimNetSuite<ResetOnBus> {
protected:
    void SetUp() override
    {
        EngineOnSimNetSuite::SetUp();
        if (HasFatalFailure())
            return;
        ACTIVE_GROUP = 0;
        left_ = sim.addTwoWay(kLeft);
        right_ = sim.addTwoWay(kRight);
        centre_ = sim.addThreeWay(kCentre);
        sub_ = sim.addSubwoofer(kSub);
        START = true; // a new setup: the loudspeakers found get new records
        ASSERT_TRUE(KVT->CheckNewNodes());
        START = false;
        for (int h : {left_, right_, centre_, sub_})
            ASSERT_TRUE(IsNodeRid(sim->GetRid(h))) << sim.dump();
        // The cable table of the model setup, built through the cable pages.
        SetMode(kSingleWire);
        AddCable("Left", "Right");
        AddCable("Centre", "Sub LFE", 1, 2);
        AddCable("Rear", nullptr, 1, 0);
        sub& s = *SubBySerial(kSub);
        s.lfe_redirect = false;
        s.lfe_gain = 10;
        s.daisy_chain = false;
        sim->ClearFrames();
    }
    void TearDown() override
    {
        EXPECT_EQ(sim->ErrorCount(), 0);
        ACTIVE_GROUP = 0;
        Reset(true);
    }

    int Rid(int h) const { return sim->GetRid(h); }
    int Mark() const { return sim->FrameCount(); }

    // The frames to handle h since `from`, each as "cid: data" in hex.
    std::vector<std::string> To(int h, int from) const
    {
        std::vector<std::string> out;
        for (const SimFrame& f : sim.framesTo(static_cast<uint8_t>(Rid(h)), from)) {
            char text[8];
            std::snprintf(text, sizeof text, "%02X:", f.cid());
            std::string line = text;
            for (uint8_t b : f.data()) {
                std::snprintf(text, sizeof text, " %02X", b);
                line += text;
            }
            out.push_back(line);
        }
        return out;
    }
    // The input selection handle h holds now: "packed state".
    std::string Input(int h, int input) const
    {
        uint8_t v[2] = {};
        if (sim->GetInput(h, input, v) != 1)
            return "none";
        char text[16];
        std::snprintf(text, sizeof text, "%02X %02X", v[0], v[1]);
        return text;
    }

    int left_ = -1, right_ = -1, centre_ = -1, sub_ = -1;
};

using Frames = std::vector<std::string>;

TEST_F(InputsOnSimNet, MonitorChannelsReachTheirLoudspeakerOnly)
{
    int from = Mark();
    ConnectMonitor(kLeft, 1, true, false);
    EXPECT_EQ(To(left_, from), (Frames{"0D: 01 01"})); // digital, single wire, all inputs; A on
    from = Mark();
    ConnectMonitor(kRight, 1, false, true);
    EXPECT_EQ(To(right_, from), (Frames{"0D: 01 02"}));
    from = Mark();
    ConnectMonitor(kCentre, 2, true, true); // channel B of cable 2 is the LFE: both are played
    EXPECT_EQ(To(centre_, from), (Frames{"0D: 01 03"}));
    EXPECT_EQ(To(left_, from), Frames{});
    EXPECT_EQ(To(sub_, from), Frames{});
    EXPECT_EQ(Input(left_, 0), "01 01");
    EXPECT_EQ(Input(right_, 0), "01 02");
    EXPECT_EQ(Input(centre_, 0), "01 03");
    EXPECT_TRUE(Consistent());
}

TEST_F(InputsOnSimNet, SubwooferInputsSendBassManagementAndLfe)
{
    int from = Mark();
    ConnectSubInput(kSub, 0, 1, true, true);
    // A on: input word 0x0001; B on: 0x0003. No LFE channel yet: 10 dB flag 0, codes 0.
    EXPECT_EQ(To(sub_, from), (Frames{"18: 40 00 01", "11: 00 00", "18: 40 00 03", "11: 00 00"}));
    from = Mark();
    ConnectSubInput(kSub, 3, 2, false, true); // input 4 takes channel B of cable 2, the LFE
    // Channel A of cable 2 is not switched (ConnectSubInput sends A off first): word 0x0003, then
    // B on: 0x0083 with the LFE on a channel B (code 8) and the 10 dB flag.
    EXPECT_EQ(To(sub_, from), (Frames{"18: 40 00 03", "11: 00 00", "18: 40 00 83", "11: 02 08"}));
    uint8_t lfe[2] = {}, bass[3] = {};
    ASSERT_EQ(sim->GetLfe(sub_, lfe), 1);
    EXPECT_EQ(lfe[0], 0x02);
    EXPECT_EQ(lfe[1], 0x08);
    ASSERT_EQ(sim->GetBassManage(sub_, bass), 1);
    EXPECT_EQ(bass[2], 0x83);
    EXPECT_EQ(To(left_, 0), Frames{});

    from = Mark();
    CURRENT_ID = Rid(sub_);
    KVT->Set_Daisy(true);
    EXPECT_EQ(To(sub_, from), (Frames{"16: 01"}));
    EXPECT_EQ(sim->GetDaisyChain(sub_), 1);
    EXPECT_TRUE(Consistent());
}

TEST_F(InputsOnSimNet, InputStatesOfTheActiveGroup)
{
    ConnectMonitor(kLeft, 1, true, false);
    ConnectMonitor(kRight, 1, false, true);
    ConnectSubInput(kSub, 0, 1, true, true);
    ConnectSubInput(kSub, 3, 2, false, true);
    MonitorBySerial(kLeft)->groups_a = 0b11; // groups 1 and 2
    MonitorBySerial(kRight)->groups_b = 0b01; // group 1
    sub& s = *SubBySerial(kSub);
    s.input_groups[0][0] = 0b11;
    s.input_groups[0][1] = 0b01;
    s.input_groups[3][1] = 0b10;

    int from = Mark();
    KVT->SetMonitorInputs(Rid(left_), 2);
    KVT->SetMonitorInputs(Rid(right_), 2);
    EXPECT_EQ(To(left_, from).at(0), "0D: 01 01");
    EXPECT_EQ(To(right_, from).at(0), "0D: 01 00"); // not in group 2: muted

    from = Mark();
    ACTIVE_GROUP = 2;
    KVT->SetSubwooferInputs(Rid(sub_));
    const Frames inputs2 = To(sub_, from);
    ASSERT_GE(inputs2.size(), 4u);
    EXPECT_EQ(Frames(inputs2.begin(), inputs2.begin() + 4),
              (Frames{"0D: 11 01", "0D: 21 00", "0D: 31 00", "0D: 41 02"}));
    EXPECT_EQ(Input(sub_, 1), "11 01");
    EXPECT_EQ(Input(sub_, 4), "41 02");

    from = Mark();
    ACTIVE_GROUP = 1;
    KVT->SetSubwooferInputs(Rid(sub_));
    const Frames inputs1 = To(sub_, from);
    ASSERT_GE(inputs1.size(), 4u);
    EXPECT_EQ(Frames(inputs1.begin(), inputs1.begin() + 4),
              (Frames{"0D: 11 03", "0D: 21 00", "0D: 31 00", "0D: 41 00"}));
    EXPECT_EQ(LS_SM_CHA[Rid(sub_)][0], 3);

    // Given group bits: the same frames, the stored states untouched.
    from = Mark();
    KVT->ActiveSubInputs(static_cast<unsigned>(Rid(sub_)), 0b10);
    const Frames given = To(sub_, from);
    ASSERT_GE(given.size(), 4u);
    EXPECT_EQ(given[3], "0D: 41 02");
    EXPECT_EQ(LS_SM_CHA[Rid(sub_)][3], 0);
}

// After its input states each node gets its group indication (CID_GROUP 0x2B): 4 when it plays,
// 7 when it plays nothing; 18 and 3 while the system is muted.
TEST_F(InputsOnSimNet, AGroupIndicationFollowsTheInputStates)
{
    // The group indication belongs to the live control (which sends nothing to a number that is no
    // running ID).
    EXPECT_FALSE(KVT->GroupMode(0, true, false, false));
    ConnectMonitor(kLeft, 1, true, false);
    ConnectMonitor(kRight, 1, false, true);
    ConnectSubInput(kSub, 0, 1, true, true);
    MonitorBySerial(kLeft)->groups_a = 0b10;
    SubBySerial(kSub)->input_groups[0][1] = 0b10;

    int from = Mark();
    KVT->SetMonitorInputs(Rid(left_), 2);
    KVT->SetMonitorInputs(Rid(right_), 2);
    EXPECT_EQ(To(left_, from), (Frames{"0D: 01 01", "2B: 04"}));
    EXPECT_EQ(To(right_, from), (Frames{"0D: 01 00", "2B: 07"}));
    EXPECT_EQ(sim->GetGroupCode(left_), 4);
    EXPECT_EQ(sim->GetGroupCode(right_), 7);

    from = Mark();
    ACTIVE_GROUP = 2;
    KVT->SetSubwooferInputs(Rid(sub_));
    EXPECT_EQ(To(sub_, from), (Frames{"0D: 11 02", "0D: 21 00", "0D: 31 00", "0D: 41 00", "2B: 04"}));

    MUTED = true;
    from = Mark();
    KVT->ActiveSubInputs(static_cast<unsigned>(Rid(sub_)), 0b01);
    KVT->SetMonitorInputs(Rid(left_), 2);
    MUTED = false;
    EXPECT_EQ(To(sub_, from), (Frames{"0D: 11 00", "0D: 21 00", "0D: 31 00", "0D: 41 00", "2B: 03"}));
    EXPECT_EQ(To(left_, from), (Frames{"0D: 01 01", "2B: 12"}));
}

TEST_F(InputsOnSimNet, AnLfeTypeClearsInputsOneToThreeOnTheLoudspeakerToo)
{
    ConnectSubInput(kSub, 1, 3, true, false); // cable 3 A on input 2
    uint8_t bass[3] = {};
    ASSERT_EQ(sim->GetBassManage(sub_, bass), 1);
    EXPECT_EQ(bass[2], 0x04);
    const int from = Mark();
    KVT->StartCableEdit();
    KVT->SetCurrentCable(3);
    char ta, tb;
    KVT->GetChannelType(ta, tb);
    char a[CHANNEL_NAME_SIZE], b[CHANNEL_NAME_SIZE];
    KVT->DefineAudioCable(a, b);
    EXPECT_TRUE(KVT->ChangeLeftType(2)); // the subwoofer takes cable 3 on input 2: a warning
    EXPECT_EQ(To(sub_, from), Frames{}); // nothing yet
    KVT->SetChannelNames(a, b);
    EXPECT_EQ(SubBySerial(kSub)->input_cable[1], 0);
    // The record and the loudspeaker agree: input 2 no longer bass managed.
    EXPECT_EQ(To(sub_, from), (Frames{"18: 40 00 00"}));
    ASSERT_EQ(sim->GetBassManage(sub_, bass), 1);
    EXPECT_EQ(bass[2], 0x00);
    EXPECT_TRUE(Consistent());
}

TEST_F(InputsOnSimNet, OfflineLoudspeakersAndDemoModeGetNothing)
{
    ConnectMonitor(kLeft, 1, true, false);
    ConnectSubInput(kSub, 0, 1, true, false);
    // The left monitor leaves the bus (its running ID is free again in the tables).
    const int leftRid = Rid(left_);
    sim->RemoveLoudspeaker(left_);
    Node_Array[leftRid] = 0;
    int from = Mark();
    KVT->StartCableEdit();
    KVT->SetCurrentCable(1);
    char ta, tb;
    KVT->GetChannelType(ta, tb);
    char a[CHANNEL_NAME_SIZE], b[CHANNEL_NAME_SIZE];
    KVT->DefineAudioCable(a, b);
    KVT->ChangeLeftType(0);
    KVT->SetChannelNames(a, b);
    EXPECT_EQ(MonitorBySerial(kLeft)->channel_mask, 0u); // the record lets the channel go
    for (const SimFrame& f : sim.frames(from))
        EXPECT_NE(f.dest(), leftRid) << sim.dump(from);
    EXPECT_EQ(To(sub_, from), (Frames{"18: 40 00 00", "11: 00 00"}));
    EXPECT_TRUE(Consistent());

    // Demo mode: records change, the bus stays silent.
    DEMO_MODE.store(true);
    from = Mark();
    ConnectMonitor(kRight, 1, false, true);
    ConnectSubInput(kSub, 0, 1, false, true);
    CURRENT_ID = Rid(sub_);
    KVT->Set_Daisy(true);
    ACTIVE_GROUP = 1;
    KVT->SetSubwooferInputs(Rid(sub_));
    KVT->SetMonitorInputs(Rid(right_), 1);
    EXPECT_EQ(sim->FrameCount(), from) << sim.dump(from);
    EXPECT_EQ(MonitorBySerial(kRight)->input_select, 2u);
    DEMO_MODE.store(false);
}

} // namespace
