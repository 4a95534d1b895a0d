// Loudspeaker inputs on the small setup, without a bus (demo mode): monitor channels, subwoofer
// inputs and their channel bits in each signal mode, LFE codes, the channel texts, the listings
// by channel, the input states for a group, and bad indexes, IDs and texts.
#include "CableModel.h"

#include "Cables.h"
#include "Discovery.h"
#include "Groups.h"
#include "Inputs.h"
#include "TKVT.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

using namespace cablemodel;

namespace {

class Inputs : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static std::string MonitorText(int id)
    {
        char out[KVT_TABLE_TEXT_SIZE];
        KVT->GetMonitorChannelData(id, out);
        return out;
    }
    static std::string SubText(int id)
    {
        char out[KVT_TABLE_TEXT_SIZE];
        KVT->GetSubwooferChannelData(id, out);
        return out;
    }
};

// ---- Monitors ----------------------------------------------------------------------------------

TEST_F(Inputs, MonitorChannelsInSingleWireMode)
{
    SetMode(kSingleWire);
    AddCable("L", "R");
    AddCable("C", "S");
    AddCable("Rear L", "Rear R");
    AddTwoWay(kLeft, kLeftRid, "Monitor");
    CURRENT_ID = kLeftRid;
    KVT->SetMonCable(3);
    KVT->SetMonChan(true, true);
    const two& m = *MonitorBySerial(kLeft);
    EXPECT_EQ(m.channel_mask, (1u << 4) | (1u << 5));
    EXPECT_EQ(m.input_select, 3u);
    EXPECT_TRUE(KVT->GetInputA());
    EXPECT_TRUE(KVT->GetInputB());
    EXPECT_EQ(MonitorText(kLeftRid), "Rear L, Rear R");

    // Channel B of cable 3 unused: only A.
    KVT->SetCurrentCable(3);
    KVT->ChangeRightType(0);
    CURRENT_ID = kLeftRid;
    KVT->SetMonChan(true, true);
    EXPECT_EQ(m.channel_mask, 1u << 4);
    EXPECT_EQ(m.input_select, 1u);
    EXPECT_EQ(MonitorText(kLeftRid), "Rear L");

    // A side switched off loses its group word.
    MonitorBySerial(kLeft)->groups_a = 0x3;
    MonitorBySerial(kLeft)->groups_b = 0x1;
    KVT->SetMonChan(false, true);
    EXPECT_EQ(m.groups_a, 0u);
    EXPECT_EQ(m.groups_b, 0x1u);
    EXPECT_EQ(m.channel_mask, 0u);
    EXPECT_EQ(MonitorText(kLeftRid), "-");

    KVT->ClearMainMonitorConnections();
    EXPECT_EQ(KVT->GetMonCable(), 0);
    EXPECT_FALSE(KVT->GetInputA());
    EXPECT_TRUE(Consistent());
}

TEST_F(Inputs, MonitorsInDualWireAndAnalogSystems)
{
    for (Mode mode : {kDualWire, kAnalog}) {
        Reset();
        SetMode(mode);
        for (const char* n : {"L", "R", "C"})
            AddCable(n, nullptr);
        AddTwoWay(kCentre, kCentreRid, "Centre");
        ConnectMonitor(kCentre, 3, true, false);
        const two& m = *MonitorBySerial(kCentre);
        EXPECT_EQ(m.channel_mask, 1u << 2);
        EXPECT_EQ(m.input_select, mode == kAnalog ? 4u : 1u);
        EXPECT_EQ(MonitorText(kCentreRid), "C");
        EXPECT_TRUE(Consistent());
    }
}

// ---- Subwoofers ----------------------------------------------------------------------------------

TEST_F(Inputs, SubwooferChannelBitsFollowTheSignalMode)
{
    struct Row {
        Mode mode;
        uint32_t maskA; // channel A of cable 3
    };
    for (const Row& r : {Row{kSingleWire, 1u << 4}, Row{kDualWire, 1u << 2}, Row{kAnalog, 1u << 4}}) {
        Reset();
        SetMode(r.mode);
        for (const char* n : {"L", "R", "C"})
            AddCable(n, nullptr);
        AddSub(kSub, kSubRid, "Sub");
        ConnectSubInput(kSub, 0, 3, true, false);
        const sub& s = *SubBySerial(kSub);
        EXPECT_EQ(s.channel_mask, r.maskA) << r.mode;
        EXPECT_EQ(s.input_use, 1u);
        EXPECT_TRUE(volume.bass_managed_a[2]) << r.mode; // the bass-managed marks read the same bit
        EXPECT_EQ(SubText(kSubRid), "C");
        // Channel listing by the channel's tag (number - 1) finds it in every mode.
        SUB_SEARCH = true;
        int rid = 2;
        char text[KVT_TABLE_TEXT_SIZE];
        const int tag = r.mode == kSingleWire ? 4 : 2;
        EXPECT_TRUE(KVT->SearchLoudspeakersWithChannel(rid, tag, text)) << r.mode;
        EXPECT_STREQ(text, "Sub, S931X, 201");
        EXPECT_TRUE(Consistent());
        KVT->ClearSubwooferInput(0);
        EXPECT_EQ(s.channel_mask, 0u);
        EXPECT_FALSE(volume.bass_managed_a[2]);
    }
}

// Inputs 1 and 2 on cables 1 and 2 (channel A). Switching channel B of input 1 off and then
// clearing input 1 touch cable 1's bits only: in dual-wire mode bit 1, which a B bit 2(c - 1) + 1
// of cable 1 would name, is cable 2's channel A.
TEST_F(Inputs, ChannelBAndClearingTouchOnlyTheirOwnCablesBits)
{
    struct Row {
        Mode mode;
        uint32_t both; // the mask with both inputs on
        uint32_t second; // cable 2's bit alone
    };
    for (const Row& r : {Row{kSingleWire, 0x5, 0x4}, Row{kDualWire, 0x3, 0x2}, Row{kAnalog, 0x5, 0x4}}) {
        Reset();
        SetMode(r.mode);
        AddCable("L", "R");
        AddCable("C", "S");
        AddSub(kSub, kSubRid, "Sub");
        ConnectSubInput(kSub, 0, 1, true, false);
        ConnectSubInput(kSub, 1, 2, true, false);
        const sub& s = *SubBySerial(kSub);
        ASSERT_EQ(s.channel_mask, r.both) << r.mode;
        CURRENT_ID = kSubRid;
        KVT->ToggleSubwooferInput(false, false, 0);
        EXPECT_EQ(s.channel_mask, r.both) << r.mode;
        KVT->ClearSubwooferInput(0);
        EXPECT_EQ(s.channel_mask, r.second) << r.mode;
        EXPECT_TRUE(volume.bass_managed_a[1]) << r.mode; // cable 2 is still taken
        EXPECT_EQ(SubText(kSubRid), "C");
        EXPECT_TRUE(Consistent());
    }
}

TEST_F(Inputs, TheLfeInputSetsAndClearsItsCode)
{
    BuildSmallSetup();
    CURRENT_ID = kSubRid;
    const sub& s = *SubBySerial(kSub);
    EXPECT_EQ(s.lfe_channel, 8); // cable 2 B on input 4
    KVT->ToggleSubwooferInput(false, false, 3);
    EXPECT_EQ(s.lfe_channel, 0);
    EXPECT_TRUE(INPUT_EDITED);
    // An LFE channel A on input 4.
    KVT->SetCurrentCable(3);
    KVT->ChangeLeftType(2);
    CURRENT_ID = kSubRid;
    KVT->ClearSubwooferInput(3);
    KVT->SetCable(3, 3);
    KVT->ToggleSubwooferInput(true, true, 3);
    EXPECT_EQ(s.lfe_channel, 7);
    KVT->ToggleSubwooferInput(true, false, 3);
    EXPECT_EQ(s.lfe_channel, 0);
    EXPECT_TRUE(KVT->LFEInput(3, 0));
    EXPECT_TRUE(KVT->LFEInput(3, 2));
    EXPECT_FALSE(KVT->LFEInput(3, 3));
    EXPECT_FALSE(KVT->LFEInput(1, 0));
}

TEST_F(Inputs, ClearingAnInputWithoutCableChangesNothing)
{
    BuildSmallSetup();
    CURRENT_ID = kSubRid;
    const sub before = *SubBySerial(kSub);
    const vol volBefore = volume;
    KVT->ClearSubwooferInput(1);
    EXPECT_EQ(std::memcmp(&before, SubBySerial(kSub), sizeof(sub)), 0);
    EXPECT_EQ(std::memcmp(&volBefore, &volume, sizeof(vol)), 0);
}

TEST_F(Inputs, ClearingAnInputKeepsTheMarksOfChannelsAnotherSubwooferTakes)
{
    BuildSmallSetup();
    AddSub(202, 6, "Second sub");
    ConnectSubInput(202, 0, 1, true, false);
    CURRENT_ID = kSubRid;
    KVT->ClearSubwooferInput(0);
    const sub& s = *SubBySerial(kSub);
    EXPECT_EQ(s.input_cable[0], 0);
    EXPECT_EQ(s.input_use & 0x3u, 0u);
    EXPECT_EQ(s.input_groups[0][0], 0u);
    EXPECT_TRUE(volume.bass_managed_a[0]); // still taken by the second subwoofer
    EXPECT_FALSE(volume.bass_managed_b[0]); // no longer taken by anyone
    EXPECT_TRUE(Consistent());
}

TEST_F(Inputs, SubwooferTextsAndQueries)
{
    BuildSmallSetup();
    CURRENT_ID = kSubRid;
    EXPECT_EQ(SubText(kSubRid), "Left, Right, Sub LFE");
    EXPECT_EQ(SubText(REF_SUBWOOFER | 0), "Left, Right, Sub LFE"); // by record index
    EXPECT_TRUE(KVT->DubCable(1));
    EXPECT_FALSE(KVT->DubCable(3));
    EXPECT_FALSE(KVT->DubCable(0));
    EXPECT_EQ(KVT->GetSubCable(3), 2);
    bool useA = false, useB = false, typeA = false, typeB = false;
    char nameA[64] = "", nameB[64] = "";
    KVT->CheckInput1(useA, useB, typeA, typeB, nameA, nameB, 1, 0);
    EXPECT_TRUE(useA);
    EXPECT_TRUE(useB);
    EXPECT_TRUE(typeA);
    EXPECT_STREQ(nameB, "Right");
    KVT->CheckInput1(useA, useB, typeA, typeB, nameA, nameB, 3, 2);
    EXPECT_FALSE(useA);
    EXPECT_TRUE(typeA);
    EXPECT_FALSE(typeB);
    EXPECT_STREQ(nameA, "Rear");

    // 1 A and 3 A in use.
    Reset();
    SetMode(kDualWire);
    for (const char* n : {"Front", "Middle", "Back"})
        AddCable(n, nullptr);
    AddSub(kSub, kSubRid, "Sub");
    EXPECT_EQ(SubText(kSubRid), "-None-");
    ConnectSubInput(kSub, 0, 1, true, false);
    ConnectSubInput(kSub, 2, 3, true, false);
    EXPECT_EQ(SubText(kSubRid), "Front, Back");

    CURRENT_ID = kSubRid;
    KVT->Set_Daisy(true);
    EXPECT_TRUE(KVT->Get_Daisy());
    KVT->CheckBassManagements();
    EXPECT_FALSE(volume.bass_managed_a[0]); // a daisy-chained subwoofer bass-manages nothing
}

// ---- Listings ------------------------------------------------------------------------------------

TEST_F(Inputs, ListingByChannelGoesThroughSubwoofersTwoWaysAndThreeWays)
{
    BuildSmallSetup();
    AddThreeWay(105, 7, "Second left");
    AddSub(202, 6, "Second sub");
    ConnectMonitor(105, 1, true, false);
    ConnectSubInput(202, 0, 1, true, false);
    SUB_SEARCH = true;
    TWO_WAY_SEARCH = THREE_WAY_SEARCH = false;
    std::vector<std::string> found;
    int rid = 2;
    char text[KVT_TABLE_TEXT_SIZE];
    while (KVT->SearchLoudspeakersWithChannel(rid, 0, text) && found.size() < 10)
        found.push_back(text);
    const std::vector<std::string> expected = {"Subwoofer, S931X, 201", "Second sub, S931X, 202",
                                               "Left speaker, D412X, 101", "Second left, D612X, 105"};
    EXPECT_EQ(found, expected);
    EXPECT_FALSE(SUB_SEARCH || TWO_WAY_SEARCH || THREE_WAY_SEARCH);
    EXPECT_FALSE(KVT->SearchLoudspeakersWithChannel(rid, 0, text));
}

TEST_F(Inputs, MainsAreListedOnceByChannelOrderThenTheRest)
{
    BuildSmallSetup();
    AddTwoWay(106, 8, "Unconnected");
    // Order: Right first.
    const int32_t order[] = {2, 1, 3, 4, 5};
    std::memcpy(volume.channel_order, order, sizeof order);
    KVT->ClearAddedTable();
    int rid = 2, pos = 0;
    char text[KVT_TABLE_TEXT_SIZE], channels[KVT_TABLE_TEXT_SIZE];
    std::vector<std::string> found;
    for (int i = 0; i < 10 && KVT->SearchMains(rid, pos, text, channels); ++i)
        found.push_back(std::string(text) + " | " + channels);
    const std::vector<std::string> expected = {
        "Right speaker, D412X, 102 | Right", "Left speaker, D412X, 101 | Left", "Centre speaker, D612X, 103 | Centre",
        "Unconnected, D412X, 106 | Centre", // channels are not written for the rest
    };
    EXPECT_EQ(found, expected);
    // The searches leave the found node current.
    EXPECT_EQ(CURRENT_ID, 8);
    rid = 2;
    EXPECT_TRUE(KVT->SearchSubwoofers(rid, text, channels));
    EXPECT_EQ(rid, kSubRid);
    EXPECT_STREQ(channels, "Left, Right, Sub LFE");
    ++rid;
    EXPECT_FALSE(KVT->SearchSubwoofers(rid, text, channels));
}

// ---- Input states for a group --------------------------------------------------------------------

TEST_F(Inputs, InputStatesForAGroupAreKeptPerNode)
{
    BuildSmallSetup();
    two& left = *MonitorBySerial(kLeft);
    left.groups_a = 0b01;
    sub& s = *SubBySerial(kSub);
    s.input_groups[0][0] = 0b11;
    s.input_groups[0][1] = 0b01;
    s.input_groups[3][1] = 0b10;
    KVT->SetMonitorInputs(kLeftRid, 1);
    EXPECT_EQ(LS_SM_CHA[kLeftRid][0], 1);
    KVT->SetMonitorInputs(kLeftRid, 2);
    EXPECT_EQ(LS_SM_CHA[kLeftRid][0], 0);
    for (int g : {0, 33, -1, INT_MIN, INT_MAX}) {
        KVT->SetMonitorInputs(kLeftRid, g);
        EXPECT_EQ(LS_SM_CHA[kLeftRid][0], 0) << g;
    }
    // An analog monitor plays its analog input for a group of its channel A.
    left.input_select = 4;
    KVT->SetMonitorInputs(kLeftRid, 1);
    EXPECT_EQ(LS_SM_CHA[kLeftRid][0], 4);
    // Any other selection keeps the stored state.
    left.input_select = 9;
    LS_SM_CHA[kLeftRid][0] = 2;
    KVT->SetMonitorInputs(kLeftRid, 1);
    EXPECT_EQ(LS_SM_CHA[kLeftRid][0], 2);

    // A subwoofer's four inputs for the active group.
    ACTIVE_GROUP = 2;
    KVT->SetSubwooferInputs(kSubRid);
    EXPECT_EQ(std::vector<int>(LS_SM_CHA[kSubRid], LS_SM_CHA[kSubRid] + 4), (std::vector<int>{1, 0, 0, 2}));
    ACTIVE_GROUP = 1;
    KVT->SetSubwooferInputs(kSubRid);
    EXPECT_EQ(std::vector<int>(LS_SM_CHA[kSubRid], LS_SM_CHA[kSubRid] + 4), (std::vector<int>{3, 0, 0, 0}));
    // Group bits given: nothing is stored.
    KVT->ActiveSubInputs(kSubRid, 0b10);
    EXPECT_EQ(LS_SM_CHA[kSubRid][3], 0);
    ACTIVE_GROUP = 0;
}

// ---- Bad input -----------------------------------------------------------------------------------

TEST_F(Inputs, IndexesAndIdsOutOfRangeChangeNothing)
{
    BuildSmallSetup();
    const sub subBefore = *SubBySerial(kSub);
    const two leftBefore = *MonitorBySerial(kLeft);
    const vol volBefore = volume;
    int32_t tableBefore[NODE_TABLE_SIZE][SUB_INPUTS];
    std::memcpy(tableBefore, LS_SM_CHA, sizeof tableBefore);

    CURRENT_ID = kSubRid;
    for (int i : {-1, 4, 100, INT_MAX, INT_MIN}) {
        KVT->SetCable(i, 1);
        KVT->ToggleSubwooferInput(true, true, i);
        KVT->ClearSubwooferInput(i);
        EXPECT_EQ(KVT->GetSubCable(i), 0);
        bool useA = true, useB = true, typeA = false, typeB = false;
        char nameA[64], nameB[64];
        KVT->CheckInput1(useA, useB, typeA, typeB, nameA, nameB, 1, i);
        EXPECT_FALSE(useA);
        EXPECT_FALSE(useB);
    }
    // A cable that does not exist is not connected.
    KVT->SetCable(1, 4);
    KVT->SetCable(1, -1);
    CURRENT_ID = kLeftRid;
    KVT->SetMonCable(4);
    KVT->SetMonCable(INT_MIN);
    // Current nodes of the wrong kind or outside the tables.
    for (int id : {-1, 1, 126, 127, 128, 1000, INT_MAX, INT_MIN}) {
        CURRENT_ID = id;
        KVT->SetMonChan(true, true);
        KVT->DefineMainDualAnalog();
        KVT->ClearMainMonitorConnections();
        KVT->SetCable(0, 1);
        KVT->ToggleSubwooferInput(true, false, 0);
        KVT->Set_Daisy(true);
        EXPECT_EQ(KVT->GetMonCable(), 0);
        EXPECT_FALSE(KVT->Get_Daisy());
        EXPECT_FALSE(KVT->DubCable(1));
    }
    CURRENT_ID = kSubRid; // a subwoofer is no monitor
    KVT->SetMonChan(true, true);
    KVT->SetMonCable(1);
    CURRENT_ID = kLeftRid; // and a monitor no subwoofer
    KVT->SetCable(1, 1);
    KVT->ToggleSubwooferInput(true, true, 0);
    for (int rid : {-1, 0, 125, 127, 128, INT_MAX, INT_MIN}) {
        KVT->SetMonitorInputs(rid, 1);
        KVT->SetSubwooferInputs(rid);
        KVT->ActiveSubInputs(static_cast<unsigned>(rid), 1);
    }
    EXPECT_EQ(std::memcmp(&subBefore, SubBySerial(kSub), sizeof(sub)), 0);
    EXPECT_EQ(std::memcmp(&leftBefore, MonitorBySerial(kLeft), sizeof(two)), 0);
    EXPECT_EQ(std::memcmp(&volBefore, &volume, sizeof(vol)), 0);
    EXPECT_EQ(std::memcmp(tableBefore, LS_SM_CHA, sizeof tableBefore), 0);
    EXPECT_TRUE(Consistent());
}

TEST_F(Inputs, TextsOfUnknownIdsAndLongNamesAreBounded)
{
    BuildSmallSetup();
    for (int id : {-1, 1, 125, 127, REF_TWO_WAY | 9, REF_THREE_WAY | 0xFFFF, INT_MAX, INT_MIN}) {
        EXPECT_EQ(MonitorText(id), "-") << id;
    }
    EXPECT_EQ(MonitorText(REF_THREE_WAY | 0), "Centre");
    for (int id : {-1, 0, kLeftRid, 126, 127, 0x10000 | 5, INT_MAX, INT_MIN})
        EXPECT_EQ(SubText(id), "-None-") << id;

    // A subwoofer on four cables with names of 30 bytes, A and B each: the list of all eight
    // names fits the table text whole, and nothing is written past it.
    Reset();
    SetMode(kSingleWire);
    const char* names[] = {"Ä1234567890123456789012345678", "B12345678901234567890123456789",
                           "C12345678901234567890123456789", "D12345678901234567890123456789"};
    const char* namesB[] = {"E12345678901234567890123456789", "F12345678901234567890123456789",
                            "G12345678901234567890123456789", "H123456789012345678901234567é"};
    for (int c = 0; c < 4; ++c)
        AddCable(names[c], namesB[c]);
    AddSub(kSub, kSubRid, "Sub");
    for (int i = 0; i < SUB_INPUTS; ++i)
        ConnectSubInput(kSub, i, i + 1, true, true);
    std::string whole;
    for (int c = 0; c < 4; ++c)
        whole += std::string(c > 0 ? ", " : "") + names[c] + ", " + namesB[c];
    char out[KVT_TABLE_TEXT_SIZE + 16];
    std::memset(out, '#', sizeof out);
    KVT->GetSubwooferChannelData(kSubRid, out);
    EXPECT_EQ(std::string(out), whole);
    EXPECT_EQ(whole.size() + 1, KVT_TABLE_TEXT_SIZE); // the longest list there is
    EXPECT_EQ(out[KVT_TABLE_TEXT_SIZE], '#');
    // The wizard's result page lists it through SearchSubwoofers the same way.
    int rid = 2;
    char text[KVT_TABLE_TEXT_SIZE], channels[KVT_TABLE_TEXT_SIZE];
    ASSERT_TRUE(KVT->SearchSubwoofers(rid, text, channels));
    EXPECT_EQ(std::string(channels), whole);
}

} // namespace
