// The cable table: adding, naming, typing, cancelling and removing cables, the signal mode, the
// channel order's upkeep, the table texts, and what happens to the loudspeaker records when a
// channel changes or a cable goes. No bus here (demo mode): the records are what is checked.
#include "CableModel.h"

#include "Cables.h"
#include "ChannelBits.h"
#include "Discovery.h"
#include "Inputs.h"
#include "TKVT.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

using namespace cablemodel;

namespace {

// KVT works on global tables, so cables left behind by one test would show up in the next. The
// reset before and after keeps the tests independent of their order.
class Cables : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    // Cable numbers count from 1 and the arrays from 0, so cable 2 is row 1. Cable 0 must not be
    // asked for here: it would index row -1.
    static std::string NameA(int c) { return volume.channel_names_a[c - 1]; }
    static std::string NameB(int c) { return volume.channel_names_b[c - 1]; }
    // Here i is an index from 0, unlike the cable number of NameA: AllNames(1) is the text of
    // cable 2. The engine's result is dropped and out starts uninitialised, so ask only for a
    // cable that exists.
    static std::string AllNames(unsigned i)
    {
        char out[KVT_TABLE_TEXT_SIZE];
        KVT->GetAllChannelNames(out, i);
        return out;
    }
    // Sets a channel's type on the cable pages and applies it, as the cable editor does.
    static bool SetType(int cable, bool b, int type)
    {
        // The edit is opened and the cable chosen before its types and names are read, and those
        // reads come before the change, so that they hold the state from before it.
        KVT->StartCableEdit();
        KVT->SetCurrentCable(cable);
        char ta, tb;
        KVT->GetChannelType(ta, tb);
        char na[CHANNEL_NAME_SIZE], nb[CHANNEL_NAME_SIZE];
        KVT->DefineAudioCable(na, nb);
        // The result is the engine's warning flag, for example true when a channel becomes LFE
        // while a subwoofer takes it on input 2.
        const bool warn =
            b ? KVT->ChangeRightType(static_cast<char>(type)) : KVT->ChangeLeftType(static_cast<char>(type));
        KVT->SetChannelNames(na, nb);
        return warn;
    }
};

// ---- Adding ------------------------------------------------------------------------------------

TEST_F(Cables, SingleWireCablesGetDefaultNamesAndTheirChannelsInOrder)
{
    SetMode(kSingleWire);
    for (int i = 0; i < 3; ++i)
        AddCable(nullptr, nullptr);
    EXPECT_EQ(KVT->CableTotal(), 3);
    EXPECT_EQ(Order(6), "1 2 3 4 5 6");
    EXPECT_EQ(NameA(1), "Channel 1A");
    EXPECT_EQ(NameB(1), "Channel 1B");
    EXPECT_EQ(NameA(2), "Channel 2A");
    EXPECT_EQ(NameB(3), "Channel 3B");
    EXPECT_EQ(volume.cables_added, 3);
    // The brackets hold one mark per channel: - for a normal channel, x for an unused one, LFE, or
    // BM when a subwoofer takes it as bass-managed.
    EXPECT_EQ(AllNames(1), "Channel 2A, Channel 2B [-, -]");
    EXPECT_TRUE(Consistent());
}

TEST_F(Cables, DualWireAndAnalogCablesHaveOneChannelEach)
{
    for (Mode mode : {kDualWire, kAnalog}) {
        Reset();
        SetMode(mode);
        AddCable("Left", nullptr);
        AddCable("Right", nullptr);
        EXPECT_EQ(Order(2), "1 2");
        EXPECT_EQ(NameB(1), "");
        // Type 0 means unused: B has a place in the table but is no channel in these modes, so the
        // text shows one mark instead of two.
        EXPECT_EQ(volume.channel_type_b[0], 0);
        EXPECT_EQ(AllNames(0), "Left [-]");
        EXPECT_TRUE(Consistent());
    }
}

TEST_F(Cables, TwelveCablesAtMost)
{
    SetMode(kDualWire);
    for (int i = 0; i < CABLE_MAX; ++i)
        AddCable(nullptr, nullptr);
    EXPECT_TRUE(KVT->MaxCablesAdded());
    vol before = volume;
    KVT->SetCurrentCable(CABLE_MAX);
    KVT->AddNewCable();
    EXPECT_EQ(std::memcmp(&before, &volume, sizeof volume), 0);
    KVT->AddCable();
    EXPECT_EQ(volume.cable_total, CABLE_MAX);
    char prefix[64] = "Cable ", count[16];
    // Starts true, so the false checked below has to come from the call. prefix works both ways:
    // it goes in as text and comes back with the cable number appended.
    bool more = true;
    KVT->GetCableCaptions(prefix, count, more);
    EXPECT_STREQ(prefix, "Cable 12");
    EXPECT_STREQ(count, "12/12");
    EXPECT_FALSE(more);
}

TEST_F(Cables, AddNewCableOnAnEarlierCableOnlyStepsToTheNext)
{
    SetMode(kSingleWire);
    AddCable("L", "R");
    AddCable("C", "S");
    KVT->SetCurrentCable(1);
    KVT->AddNewCable();
    EXPECT_EQ(KVT->GetCurrentCable(), 2);
    EXPECT_EQ(KVT->CableTotal(), 2);
}

// ---- Types and the order -------------------------------------------------------------------------

TEST_F(Cables, AnUnusedChannelLeavesTheOrderAndComesBackAtTheFirstGap)
{
    SetMode(kSingleWire);
    for (int i = 0; i < 3; ++i)
        AddCable(nullptr, nullptr);
    // Channel 3 is cable 2 A. Taking it out of 1 2 3 4 5 6 closes the gap: 4, 5 and 6 move up and
    // the last position becomes 0.
    SetType(2, false, 0);
    EXPECT_EQ(Order(6), "1 2 4 5 6 0");
    EXPECT_EQ(AllNames(1), "Channel 2A, Channel 2B [x, -]");
    // The channel comes back at the first position that is 0, here the sixth, not at its old third
    // position.
    SetType(2, false, 1);
    EXPECT_EQ(Order(6), "1 2 4 5 6 3");
    // A change between normal and LFE leaves the order alone.
    SetType(2, false, 2);
    EXPECT_EQ(Order(6), "1 2 4 5 6 3");
    EXPECT_EQ(AllNames(1), "Channel 2A, Channel 2B [LFE, -]");
    EXPECT_TRUE(Consistent());
}

TEST_F(Cables, CancellingAnAddedCableTakesItBack)
{
    SetMode(kSingleWire);
    AddCable("L", "R");
    const int32_t added = volume.cables_added;
    KVT->StartCableAdd();
    // The last cable has to be current, or AddNewCable would step to the next one instead of
    // adding.
    KVT->SetCurrentCable(KVT->CableTotal());
    KVT->AddNewCable();
    char ta, tb;
    KVT->GetChannelType(ta, tb); // saves the order of one cable
    char a[CHANNEL_NAME_SIZE], b[CHANNEL_NAME_SIZE];
    ASSERT_TRUE(KVT->DefineAudioCable(a, b));
    EXPECT_STREQ(a, "Channel 2A");
    EXPECT_EQ(Order(4), "1 2 3 4");
    KVT->CancelCableDefinition();
    EXPECT_EQ(KVT->CableTotal(), 1);
    EXPECT_EQ(KVT->GetCurrentCable(), 1);
    EXPECT_EQ(volume.cables_added, added);
    EXPECT_EQ(NameA(2), "");
    EXPECT_EQ(Order(2), "1 2"); // the positions in use; later slots are not read
    // StartCableAdd raises this flag, as EditFlags checks; after the cancel it is down again.
    EXPECT_FALSE(TERMINATED);
    EXPECT_TRUE(Consistent());
}

TEST_F(Cables, CancellingAnEditRestoresTypesNamesAndLoudspeakers)
{
    BuildSmallSetup();
    const sub before = *SubBySerial(kSub);
    KVT->StartCableEdit();
    KVT->SetCurrentCable(1);
    char ta, tb;
    KVT->GetChannelType(ta, tb);
    char a[CHANNEL_NAME_SIZE], b[CHANNEL_NAME_SIZE];
    KVT->DefineAudioCable(a, b);
    KVT->ChangeLeftType(0);
    char renamed[] = "Gone";
    KVT->SetChannelNames(renamed, b);
    // The release reaches the loudspeaker records during the edit itself, not when the edit is
    // confirmed. Bit 0 of input_use is channel A of input 1.
    EXPECT_EQ(MonitorBySerial(kLeft)->channel_mask, 0u);
    EXPECT_EQ(SubBySerial(kSub)->input_use & 1u, 0u);
    KVT->CancelCableDefinition();
    EXPECT_EQ(NameA(1), "Left");
    EXPECT_EQ(volume.channel_type_a[0], 1);
    EXPECT_EQ(Order(5), "1 2 3 4 5");
    // A cancel restores the cable, not the connections the edit released; nothing points at
    // anything that does not exist.
    EXPECT_EQ(SubBySerial(kSub)->input_cable[0], before.input_cable[0]);
    EXPECT_TRUE(Consistent());
}

TEST_F(Cables, SignalModeChangesClearTheCablesAndGroupNames)
{
    BuildSmallSetup();
    // A name and a count of 1 are planted to show that they part ways: the mode change empties the
    // name but leaves the count.
    std::strcpy(volume.group_names[0], "Stereo");
    volume.group_count = 1;
    KVT->ChangeSignalType(false); // stays digital, still cleared
    EXPECT_EQ(KVT->CableTotal(), 0);
    EXPECT_EQ(NameA(1), "");
    EXPECT_EQ(volume.channel_type_b[0], 0);
    EXPECT_EQ(volume.group_names[0][0], '\0');
    EXPECT_EQ(volume.group_count, 1);
    EXPECT_TRUE(KVT->CheckDigital());

    bool on = false, off = false;
    KVT->AesMode(false, on, off);
    EXPECT_FALSE(on);
    EXPECT_TRUE(off);
    on = true;
    off = false;
    KVT->AesMode(true, on, off);
    EXPECT_TRUE(volume.dual_wire);
    EXPECT_FALSE(KVT->CheckMode());
    char status[KVT_TABLE_TEXT_SIZE];
    KVT->GetAudioStatusStr(status);
    EXPECT_STREQ(status, "Audio: Digital (Dual Wire)");
    KVT->ChangeSignalType(true);
    KVT->GetAudioStatusStr(status);
    EXPECT_STREQ(status, "Audio: Analog");
}

// ---- Loudspeakers on a changed channel ----------------------------------------------------------

TEST_F(Cables, AnLfeChannelIsTakenOffInputsOneToThreeAndGivenToInputFour)
{
    BuildSmallSetup();
    // Cable 3 on input 2 of the subwoofer and on its input 4 as well (a second subwoofer).
    AddSub(202, 6, "Second sub");
    // The input argument counts from 0 and the cable from 1, so 1, 3 means input 2 on cable 3; the
    // last two flags take channel A and leave B.
    ConnectSubInput(kSub, 1, 3, true, false);
    ConnectSubInput(202, 3, 3, true, false);
    EXPECT_TRUE(Consistent());

    EXPECT_TRUE(SetType(3, false, 2)); // the subwoofer takes cable 3 on input 2: a warning
    const sub& s = *SubBySerial(kSub);
    EXPECT_EQ(s.input_cable[1], 0);
    // input_use holds two bits per input, A below B: input 1 has bits 0 and 1, input 2 has bits 2
    // and 3, which is 0x0C.
    EXPECT_EQ(s.input_use & 0x0Cu, 0u);
    EXPECT_EQ(s.lfe_channel, 8); // its LFE on cable 2 B is untouched
    EXPECT_EQ(SubBySerial(202)->lfe_channel, 7);
    // The monitor on cable 3 A keeps playing it.
    EXPECT_NE(MonitorBySerial(kRear)->channel_mask, 0u);
    EXPECT_TRUE(Consistent());

    // Back to normal: the LFE code of input 4 goes again.
    EXPECT_FALSE(SetType(3, false, 1));
    EXPECT_EQ(SubBySerial(202)->lfe_channel, 0);
    EXPECT_TRUE(Consistent());
}

TEST_F(Cables, AChannelSetUnusedIsReleasedByEveryLoudspeakerOnlineOrNot)
{
    BuildSmallSetup();
    SetType(1, false, 0); // Left unused
    EXPECT_EQ(MonitorBySerial(kLeft)->channel_mask, 0u);
    EXPECT_EQ(MonitorBySerial(kLeft)->input_select, 0u);
    // The right monitor plays cable 1 B, whose bit is 2 x (1 - 1) + 1 = 1. Releasing A must leave
    // it alone.
    EXPECT_EQ(MonitorBySerial(kRight)->channel_mask, 1u << 1); // channel B stays
    const sub& s = *SubBySerial(kSub);
    EXPECT_EQ(s.input_use & 1u, 0u);
    EXPECT_EQ(s.input_use & 2u, 2u);
    // A bass-managed mark needs a subwoofer that takes the channel: A has lost its taker, while B
    // is still taken on input 1.
    EXPECT_FALSE(volume.bass_managed_a[0]);
    EXPECT_TRUE(volume.bass_managed_b[0]);
    EXPECT_TRUE(Consistent());

    SetType(3, false, 0); // Rear unused: its monitor is offline and still lets it go
    EXPECT_EQ(MonitorBySerial(kRear)->channel_mask, 0u);
    EXPECT_EQ(MonitorBySerial(kRear)->input_select, 0u);
    EXPECT_TRUE(Consistent());
}

TEST_F(Cables, RenamingKeepsTheLoudspeakersAndMarks)
{
    BuildSmallSetup();
    // Opening the edit clears the save flag, so the CableSaveNeeded checked below comes from the
    // rename.
    KVT->StartCableEdit();
    KVT->SetCurrentCable(1);
    char a[] = "Front left", b[] = "Front right";
    KVT->SetChannelNames(a, b);
    EXPECT_EQ(NameA(1), "Front left");
    EXPECT_TRUE(volume.bass_managed_a[0]); // the subwoofer takes it
    EXPECT_EQ(AllNames(0), "Front left, Front right [BM, BM]");
    char text[KVT_TABLE_TEXT_SIZE];
    KVT->GetSubwooferChannelData(kSubRid, text);
    EXPECT_STREQ(text, "Front left, Front right, Sub LFE");
    EXPECT_TRUE(KVT->CableSaveNeeded());
    EXPECT_TRUE(Consistent());
}

// ---- Removing a cable ----------------------------------------------------------------------------

TEST_F(Cables, RemovingAFreeCableRenumbersLaterCablesEverywhere)
{
    SetMode(kSingleWire);
    AddCable("L", "R");
    AddCable("Spare A", "Spare B");
    AddCable("C", "LFE", 1, 2);
    AddTwoWay(kLeft, kLeftRid, "Left");
    AddTwoWay(kCentre, kCentreRid, "Centre");
    AddSub(kSub, kSubRid, "Sub");
    ConnectMonitor(kLeft, 1, true, false);
    ConnectMonitor(kCentre, 3, true, false);
    ConnectSubInput(kSub, 0, 1, true, true);
    ConnectSubInput(kSub, 3, 3, false, true);
    // Cable 3 A has bit 2 x (3 - 1) = 4, and cable 3 B on the next line has bit 5; 0x3 is cable 1
    // with both channels.
    EXPECT_EQ(MonitorBySerial(kCentre)->channel_mask, 1u << 4);
    EXPECT_EQ(SubBySerial(kSub)->channel_mask, 0x3u | (1u << 5));

    // The current cable comes after the one to be removed, so its number has to follow it from 3
    // to 2.
    KVT->SetCurrentCable(3);
    KVT->ReOrganizeCables(2);
    EXPECT_EQ(KVT->CableTotal(), 2);
    EXPECT_EQ(KVT->GetCurrentCable(), 2);
    EXPECT_EQ(NameA(2), "C");
    EXPECT_EQ(volume.channel_type_b[1], 2);
    EXPECT_EQ(NameA(3), "");
    EXPECT_EQ(Order(6), "1 2 3 4 0 0");
    EXPECT_EQ(MonitorBySerial(kCentre)->cable, 2);
    // The two bits of cable 2 leave the word and later ones move down by two: bit 4 becomes 2
    // here, and the subwoofer's bit 5 becomes 3.
    EXPECT_EQ(MonitorBySerial(kCentre)->channel_mask, 1u << 2);
    EXPECT_EQ(MonitorBySerial(kLeft)->channel_mask, 1u);
    EXPECT_EQ(SubBySerial(kSub)->input_cable[3], 2);
    EXPECT_EQ(SubBySerial(kSub)->channel_mask, 0x3u | (1u << 3));
    EXPECT_TRUE(Consistent());
}

// In analog mode a subwoofer takes two bits per cable, as its inputs are written.
TEST_F(Cables, RemovingACableInAnalogModeMovesSubwooferBitsByTwo)
{
    SetMode(kAnalog);
    AddCable("L", nullptr);
    AddCable("Spare", nullptr);
    AddCable("C", nullptr);
    AddSub(kSub, kSubRid, "Sub");
    AddTwoWay(kCentre, kCentreRid, "Centre");
    ConnectSubInput(kSub, 0, 3, true, false);
    ConnectMonitor(kCentre, 3, true, false);
    // Cable 3 is bit 2 x (3 - 1) = 4 for the subwoofer but bit 3 - 1 = 2 for the monitor, so the
    // removal must move the two masks by different widths: 4 to 2 and 2 to 1.
    EXPECT_EQ(SubBySerial(kSub)->channel_mask, 1u << 4);
    EXPECT_EQ(MonitorBySerial(kCentre)->channel_mask, 1u << 2);
    EXPECT_TRUE(volume.bass_managed_a[2]);
    KVT->ReOrganizeCables(2);
    EXPECT_EQ(SubBySerial(kSub)->channel_mask, 1u << 2);
    EXPECT_EQ(MonitorBySerial(kCentre)->channel_mask, 1u << 1);
    EXPECT_EQ(Order(2), "1 2");
    EXPECT_TRUE(Consistent());
    // The bass-managed test reads the subwoofer's own numbering.
    SetType(2, false, 1);
    // In the subwoofer's numbering cable 2 A is bit 2, which its mask has. Read with the monitor's
    // numbering it would be bit 1, and the mark would be lost.
    EXPECT_TRUE(volume.bass_managed_a[1]);
}

TEST_F(Cables, ACableInUseIsNotRemoved)
{
    BuildSmallSetup();
    const vol before = volume;
    const sub subBefore = *SubBySerial(kSub);
    const two rearBefore = *MonitorBySerial(kRear);
    for (unsigned n : {1u, 2u, 3u}) {
        KVT->ReOrganizeCables(n); // every cable feeds someone (cable 3 the offline monitor)
        EXPECT_EQ(std::memcmp(&before, &volume, sizeof volume), 0) << "cable " << n;
    }
    EXPECT_EQ(std::memcmp(&subBefore, SubBySerial(kSub), sizeof(sub)), 0);
    EXPECT_EQ(std::memcmp(&rearBefore, MonitorBySerial(kRear), sizeof(two)), 0);
    // Numbers with no cable behind them: 0, the first past the total of 3, and larger ones.
    // UINT_MAX would become -1 if it were narrowed to int.
    for (unsigned n : {0u, 4u, 12u, 33u, UINT_MAX}) {
        KVT->ReOrganizeCables(n);
        EXPECT_EQ(std::memcmp(&before, &volume, sizeof volume), 0) << "cable " << n;
    }
    // The offline rear monitor counts as a user: the answer goes by the records, not by who is
    // online.
    EXPECT_TRUE(KvtCableInUse(3));
    EXPECT_TRUE(Consistent());
}

// ---- Bad input -----------------------------------------------------------------------------------

TEST_F(Cables, TheCurrentCableAndTheCountStayInsideTheirSlots)
{
    SetMode(kSingleWire);
    AddCable("L", "R");
    for (int c : {-1, 33, INT_MAX, INT_MIN}) {
        KVT->SetCurrentCable(c);
        EXPECT_EQ(KVT->GetCurrentCable(), 1) << c;
    }
    KVT->ChangeCable(INT_MAX);
    EXPECT_EQ(KVT->GetCurrentCable(), 1);
    KVT->ChangeCable(-2);
    EXPECT_EQ(KVT->GetCurrentCable(), 1);
    // One cable and three removals: the count stops at 0 instead of going negative, and the
    // current cable goes to 0 with it.
    KVT->RemoveCable();
    KVT->RemoveCable();
    KVT->RemoveCable();
    EXPECT_EQ(volume.cable_total, 0);
    EXPECT_EQ(KVT->GetCurrentCable(), 0);
    for (int i = 0; i < 40; ++i)
        KVT->AddCable();
    EXPECT_EQ(volume.cable_total, CABLE_MAX);
    KVT->ResetCurrentCable();
    EXPECT_EQ(KVT->CableDefinitionBack(), 1); // digital: back to the mode page
    EXPECT_EQ(KVT->DefineCurrentWithTotal(), CABLE_MAX);
    EXPECT_EQ(KVT->CableDefinitionNext(), 1);
}

TEST_F(Cables, ACountFromADamagedFileNeverReachesPastTheArrays)
{
    SetMode(kSingleWire);
    AddCable("L", "R");
    // The count is written straight into the table, as a damaged file would leave it. The passes
    // run without a reset, so later ones also start from what the earlier calls left.
    for (int32_t total : {1000, -5, INT_MAX, INT_MIN, 33}) {
        volume.cable_total = total;
        EXPECT_GE(KVT->CableTotal(), 0);
        EXPECT_LE(KVT->CableTotal(), CABLE_SLOTS);
        char out[KVT_TABLE_TEXT_SIZE];
        for (unsigned i = 0; i < 40; ++i)
            KVT->GetAllChannelNames(out, i);
        EXPECT_FALSE(KVT->GetAllChannelNames(out, 40));
        // This call takes a cable number from 1, so 0 is no cable, whereas GetAllChannelNames
        // takes an index from 0.
        EXPECT_FALSE(KVT->GetChannelNamesForCableResult(out, 0));
        KVT->ResetCurrentCable();
        char a[KVT_TABLE_TEXT_SIZE], b[KVT_TABLE_TEXT_SIZE];
        int chA = 0, chB = 0, rounds = 0;
        // The cap of 100 makes the test fail instead of hang if the iteration never ended.
        while (KVT->GetChannelNamesWithBM(a, b, chA, chB) && rounds < 100)
            ++rounds;
        EXPECT_LE(rounds, CABLE_SLOTS);
        // From here on no result is checked. The calls have to come back without reaching outside
        // the arrays while the count is wrong.
        KVT->DefineDefaultChannelOrder();
        KVT->SetCurrentCable(2);
        KVT->ReOrganizeCables(2);
        KVT->AddNewCable();
        KVT->ChangeLeftType(0);
        KVT->ChangeRightType(1);
    }
}

TEST_F(Cables, ANameLongerThanItsSlotIsNotStored)
{
    SetMode(kSingleWire);
    AddCable("Left", "Right");
    AddCable("Centre", "Sub");
    KVT->StartCableEdit();
    KVT->SetCurrentCable(1);
    char longName[] = "A name of thirty-one characters"; // 31 characters: one too many
    ASSERT_EQ(std::strlen(longName), 31u);
    char exact[] = "Exactly thirty characters long"; // 30 fit
    ASSERT_EQ(std::strlen(exact), 30u);
    // The two names are judged separately: A is too long and keeps its old name, B fits and is
    // stored.
    KVT->SetChannelNames(longName, exact);
    EXPECT_EQ(NameA(1), "Left");
    EXPECT_EQ(NameB(1), exact);
    // Cable 2's name lies directly behind cable 1's in the same array, so a byte written too far
    // would land in it.
    EXPECT_EQ(NameA(2), "Centre");
    EXPECT_FALSE(KVT->CheckDoubleName(longName));
    KVT->SetCurrentCable(2);
    // Cable 1 B now has this name, so it is taken. The long name above was never stored and
    // therefore is not.
    EXPECT_TRUE(KVT->CheckDoubleName(exact));
    char empty[] = "";
    // Unused channels have empty names too, so an empty name must not count as a double.
    EXPECT_FALSE(KVT->CheckDoubleName(empty));
}

TEST_F(Cables, ATypeOutsideItsCodesChangesNothing)
{
    SetMode(kSingleWire);
    AddCable("Left", "Right");
    const vol before = volume;
    KVT->SetCurrentCable(1);
    for (int t : {3, -1, 127})
        EXPECT_FALSE(KVT->ChangeLeftType(static_cast<char>(t)));
    // Type 0 is a valid code; it is refused here because cable 0 means that none is current.
    KVT->SetCurrentCable(0);
    EXPECT_FALSE(KVT->ChangeRightType(0));
    EXPECT_EQ(std::memcmp(&before, &volume, sizeof volume), 0);
}

TEST_F(Cables, CaptionsAndTextsAreBounded)
{
    SetMode(kSingleWire);
    AddCable("Left", "Right");
    KVT->SetCurrentCable(1);
    char prefix[64];
    std::memset(prefix, 'x', sizeof prefix);
    prefix[40] = '\0';
    char count[16];
    bool more = false;
    KVT->GetCableCaptions(prefix, count, more);
    EXPECT_EQ(std::strlen(prefix), 40u); // too long for a caption: left as it was
    EXPECT_STREQ(count, "1/1");
    EXPECT_TRUE(more);
    std::strcpy(prefix, "Cable ");
    KVT->GetCableCaptions(prefix, count, more);
    EXPECT_STREQ(prefix, "Cable 1");

    // Names of 30 bytes everywhere: the cable's table text fits whole.
    char n30a[] = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", n30b[] = "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBB";
    KVT->SetChannelNames(n30a, n30b);
    // Eight guard bytes follow the agreed size. The text needs 30 + 2 + 30 + 7 = 69 bytes and its
    // zero; a write past KVT_TABLE_TEXT_SIZE would overwrite the # checked below.
    char out[KVT_TABLE_TEXT_SIZE + 8];
    std::memset(out, '#', sizeof out);
    EXPECT_TRUE(KVT->GetAllChannelNames(out, 0));
    EXPECT_EQ(std::string(out), std::string(n30a) + ", " + n30b + " [-, -]");
    EXPECT_EQ(out[KVT_TABLE_TEXT_SIZE], '#');
    // No channel: empty names, no cable.
    KVT->SetCurrentCable(0);
    // Filled on purpose: without a cable the call must empty the names, or the caller would go on
    // showing old ones.
    char a[CHANNEL_NAME_SIZE] = "old", b[CHANNEL_NAME_SIZE] = "old";
    EXPECT_FALSE(KVT->GetChannelNames(a, b));
    EXPECT_STREQ(a, "");
    EXPECT_FALSE(KVT->DefineAudioCable(a, b));
}

TEST(BoundedText, NeverCutsInsideACharacter)
{
    char out[8];
    std::memset(out, '#', sizeof out);
    // The size counts the closing zero: 3 leaves two bytes for text, and the second would be half
    // of the accented letter.
    KvtCopyText(out, 3, "a\xC3\xA9z"); // a, e-acute (two bytes): only "a" fits with the zero
    EXPECT_STREQ(out, "a");
    EXPECT_EQ(out[3], '#');
    KvtCopyText(out, 4, "a\xC3\xA9z");
    EXPECT_STREQ(out, "a\xC3\xA9");
    // Four bytes of text fit: three for the sign and one for the first digit of 12345.
    KvtFormatText(out, 5, "%s%d", "\xE2\x82\xAC", 12345); // euro sign (three bytes), then digits
    // The literal is in two parts because \xAC1 would be read as a single hex escape.
    EXPECT_STREQ(out,
                 "\xE2\x82\xAC"
                 "1");
    // The sign needs three bytes plus the zero, one more than there is, so the text stays empty.
    KvtFormatText(out, 3, "%s", "\xE2\x82\xAC");
    EXPECT_STREQ(out, "");
    KvtCopyText(out, sizeof out, nullptr);
    EXPECT_STREQ(out, "");
}

TEST_F(Cables, ChannelNamesWithMarksIterateOverTheCables)
{
    BuildSmallSetup();
    // The iteration keeps its place in the engine, so it has to be set back before the first call.
    KVT->ResetCurrentCable();
    char a[KVT_TABLE_TEXT_SIZE], b[KVT_TABLE_TEXT_SIZE];
    int chA = -1, chB = -1;
    EXPECT_TRUE(KVT->GetChannelNamesWithBM(a, b, chA, chB));
    EXPECT_STREQ(a, "Left [BM]");
    EXPECT_STREQ(b, "Right [BM]");
    // These are channel tags, the channel number less 1: cable 1 gives 0 and 1, cable 2 B gives 3,
    // cable 3 A gives 4.
    EXPECT_EQ(chA, 0);
    EXPECT_EQ(chB, 1);
    EXPECT_TRUE(KVT->GetChannelNamesWithBM(a, b, chA, chB));
    EXPECT_STREQ(b, "Sub LFE [LFE]");
    EXPECT_EQ(chB, 3);
    // Set back to -1 so that an untouched chB can be told from the 3 of the call before.
    chB = -1;
    EXPECT_TRUE(KVT->GetChannelNamesWithBM(a, b, chA, chB));
    EXPECT_STREQ(a, "Rear [-]");
    EXPECT_STREQ(b, "-");
    EXPECT_EQ(chA, 4);
    EXPECT_EQ(chB, -1); // channel B unused: left alone
    EXPECT_FALSE(KVT->GetChannelNamesWithBM(a, b, chA, chB));
    char out[KVT_TABLE_TEXT_SIZE];
    EXPECT_TRUE(KVT->GetChannelNamesForCableResult(out, 2));
    EXPECT_STREQ(out, "Centre, Sub LFE");
    EXPECT_FALSE(KVT->GetChannelNamesForCableResult(out, 4));
}

TEST_F(Cables, EditFlags)
{
    // A new cable needs saving from the start. An edit does not until something is marked as
    // changed; groups follow the same rule with copy and edit.
    KVT->StartCableAdd();
    EXPECT_TRUE(KVT->CableSaveNeeded());
    EXPECT_FALSE(KVT->GetCableEdit());
    EXPECT_TRUE(TERMINATED);
    KVT->StartCableEdit();
    EXPECT_FALSE(KVT->CableSaveNeeded());
    KVT->SetCableEdited(true);
    EXPECT_TRUE(KVT->CableSaveNeeded());
    KVT->StartGroupCopy();
    EXPECT_TRUE(KVT->GroupCopied());
    EXPECT_TRUE(KVT->GroupSaveNeeded());
    KVT->StartGroupEdit();
    EXPECT_FALSE(KVT->GroupSaveNeeded());
    KVT->SetGroupEdited();
    EXPECT_TRUE(KVT->GroupSaveNeeded());
    KVT->StartInputEdit();
    EXPECT_FALSE(KVT->InputSaveNeeded());
    KVT->SetInputEdited();
    EXPECT_TRUE(KVT->InputSaveNeeded());
    KVT->SetInSystemSetup();
    EXPECT_TRUE(KVT->InSystemSetup());
    KVT->SetCanShowMain();
    EXPECT_TRUE(KVT->GetCanShowMain());
    volume.group_count = 1;
    // The second call finds a count of 0 and must leave it there.
    KVT->RemoveGroup();
    KVT->RemoveGroup();
    EXPECT_EQ(volume.group_count, 0);
}

} // namespace
