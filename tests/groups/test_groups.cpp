// Groups: names, membership by channel, copying, cancelling, deleting and moving groups, the
// saved copy for a cancel. Every renumbering must reach every loudspeaker record of the setup,
// the offline rear monitor included.
#include "Files.h"
#include "Groups.h"
#include "SmallSetup.h"
#include "TKVT.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

using namespace smallsetup;

namespace {

class Groups : public ::testing::Test {
protected:
    void SetUp() override
    {
        Build();
        SETUPS_CHANGEDED = false;
    }
    void TearDown() override { Clear(); }
};

std::string Caption(unsigned i)
{
    char out[64];
    std::memset(out, '#', sizeof out);
    KVT->GetGroupCaption(out, i);
    return out;
}

// Every membership word of the setup in a fixed order: monitors (A, B), then subwoofers' eight.
std::vector<uint32_t> AllWords()
{
    std::vector<uint32_t> w;
    for (const two& r : two_way)
        w.insert(w.end(), {r.groups_a, r.groups_b});
    for (const three& r : three_way)
        w.insert(w.end(), {r.groups_a, r.groups_b});
    for (const sub& r : subi)
        for (const auto& input : r.input_groups)
            w.insert(w.end(), {input[0], input[1]});
    return w;
}

// The words as they must be after a renumbering: group slot s of a word moves to newSlot[s]
// (-1: dropped).
std::vector<uint32_t> Renumbered(const std::vector<uint32_t>& words, const std::array<int, 32>& newSlot)
{
    std::vector<uint32_t> out;
    for (uint32_t w : words) {
        uint32_t r = 0;
        for (int s = 0; s < 32; ++s)
            if ((w >> s & 1u) && newSlot[s] >= 0)
                r |= 1u << newSlot[s];
        out.push_back(r);
    }
    return out;
}

std::array<int, 32> Identity()
{
    std::array<int, 32> a{};
    for (int s = 0; s < 32; ++s)
        a[s] = s;
    return a;
}

// A third group "Third" with the centre and the offline rear monitor.
void AddThirdGroup()
{
    volume.group_count = 3;
    std::strcpy(volume.group_names[2], "Third");
    Monitor(kCentre)->groups_a |= 1u << 2;
    Monitor(kRear)->groups_a |= 1u << 2;
}

} // namespace

// ---- Names -------------------------------------------------------------------------------------

TEST_F(Groups, AnUnnamedGroupIsNamedFromTheCallersPrefixAndItsNumber)
{
    volume.group_count = 3;
    KVT->SetCurrentGroup(3);
    char buffer[64] = "Group";
    KVT->GetGroupName(buffer);
    EXPECT_STREQ(buffer, "Group3");
    EXPECT_STREQ(volume.group_names[2], "Group3");

    // A named group keeps its name whatever the buffer holds.
    KVT->SetCurrentGroup(2);
    std::strcpy(buffer, "Group ");
    KVT->GetGroupName(buffer);
    EXPECT_STREQ(buffer, "Surround");

    // A prefix too long for the slot is shortened; the number stays whole.
    volume.group_count = 12;
    KVT->SetCurrentGroup(12);
    std::string prefix(40, 'x');
    std::strcpy(buffer, prefix.c_str());
    KVT->GetGroupName(buffer);
    EXPECT_EQ(std::string(buffer), std::string(38, 'x') + "12");
    EXPECT_EQ(volume.group_names[11][40], 0);

    // No group current: an empty text, nothing stored.
    KVT->SetCurrentGroup(0);
    std::strcpy(buffer, "Group");
    KVT->GetGroupName(buffer);
    EXPECT_STREQ(buffer, "");
}

TEST_F(Groups, SetCurrentGroupTakesOnlyAGroupThatExists)
{
    volume.group_count = 3;
    for (int g : {0, 1, 3}) {
        KVT->SetCurrentGroup(g);
        EXPECT_EQ(KVT->GetCurrentGroup(), g);
    }
    // Any other number is refused with a line on standard error; the current group stays.
    for (int g : {4, 32, 33, -1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(g);
        KVT->SetCurrentGroup(2);
        testing::internal::CaptureStderr();
        KVT->SetCurrentGroup(g);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(std::to_string(g)), std::string::npos);
        EXPECT_EQ(KVT->GetCurrentGroup(), 2);
    }
    // A count beyond the name slots (a damaged setup) still bounds the current group by them.
    volume.group_count = 40;
    KVT->SetCurrentGroup(33);
    EXPECT_EQ(KVT->GetCurrentGroup(), 2);

    // The steps of the group editor stay within no group and the 32 slots, one past the count
    // included (the group being added).
    volume.group_count = 3;
    KVT->SetCurrentGroup(3);
    KVT->AddCurrentGroup();
    EXPECT_EQ(KVT->GetCurrentGroup(), 4);
    for (int i = 0; i < 40; ++i)
        KVT->AddCurrentGroup();
    EXPECT_EQ(KVT->GetCurrentGroup(), 32);
    for (int i = 0; i < 40; ++i)
        KVT->LessCurrentGroup();
    EXPECT_EQ(KVT->GetCurrentGroup(), 0);
}

TEST_F(Groups, StoreGroupNameRefusesANameAnotherGroupHas)
{
    KVT->SetCurrentGroup(2);
    struct Case {
        const char* typed;
        const char* stored; // the name of group 2 afterwards
        const char* handedBack; // what the caller's buffer holds afterwards
    } cases[] = {
        {"Stereo", "Surround", "Surround"}, // group 1's name
        {"Surround", "Surround", "Surround"}, // its own name
        {"Music", "Music", "Music"},
        {"", "Music", "Music"}, // empty, while the other 30 slots are empty
    };
    for (const Case& c : cases) {
        char buffer[64];
        std::strcpy(buffer, c.typed);
        KVT->StoreGroupName(buffer);
        EXPECT_STREQ(volume.group_names[1], c.stored) << c.typed;
        EXPECT_STREQ(buffer, c.handedBack) << c.typed;
    }
    // Longer than the slot: refused, the old name handed back.
    char buffer[64];
    std::memset(buffer, 'n', 41);
    buffer[41] = 0;
    KVT->StoreGroupName(buffer);
    EXPECT_STREQ(volume.group_names[1], "Music");
    EXPECT_STREQ(buffer, "Music");
    // An empty name is taken when no other slot is empty.
    for (int s = 0; s < GROUP_SLOTS; ++s)
        if (s != 1)
            std::snprintf(volume.group_names[s], GROUP_NAME_SIZE, "G%d", s);
    buffer[0] = 0;
    KVT->StoreGroupName(buffer);
    EXPECT_STREQ(volume.group_names[1], "");
}

TEST_F(Groups, CaptionsCountsAndLimits)
{
    EXPECT_EQ(Caption(0), "Stereo");
    EXPECT_EQ(Caption(1), "Surround");
    EXPECT_FALSE(KVT->GetGroupCaption(std::string(64, 0).data(), 2));
    EXPECT_TRUE(KVT->GetGroupCaption(std::string(64, 0).data(), 1));
    EXPECT_EQ(Caption(32), "");
    EXPECT_FALSE(KVT->GetGroupCaption(std::string(64, 0).data(), 4000000000u));

    std::string forty(40, 'c');
    KVT->SetGroupCaption(forty.data(), 2);
    EXPECT_EQ(Caption(2), forty);
    std::string fortyOne(41, 'd');
    KVT->SetGroupCaption(fortyOne.data(), 2); // too long: refused
    EXPECT_EQ(Caption(2), forty);
    KVT->SetGroupCaption(forty.data(), 32); // no such slot: the fields after the names stay
    EXPECT_TRUE(volume.digital_signal);
    EXPECT_FALSE(volume.dual_wire);

    KVT->SetNumberOfGroups(31);
    EXPECT_TRUE(KVT->MoreGroupsAllowed());
    KVT->SetNumberOfGroups(32);
    EXPECT_FALSE(KVT->MoreGroupsAllowed());
    for (int bad : {33, -1, 1000})
        KVT->SetNumberOfGroups(bad);
    EXPECT_EQ(KVT->GetNumberOfGroups(), 32);
}

// ---- Membership by channel -----------------------------------------------------------------------

TEST_F(Groups, TheMonitorSearchReportsAndSetsTheWordOfTheChannelsSide)
{
    char text[80];
    bool member = false;
    int rid = 2;
    KVT->SetCurrentGroup(1);
    // Position 0 is Left (channel A): the left monitor on RID 2, a member of group 1.
    ASSERT_TRUE(KVT->SearchMonFromGroup(0, text, member, false, rid));
    EXPECT_STREQ(text, "Left mon, D412X, 101");
    EXPECT_TRUE(member);
    EXPECT_EQ(rid, 3);
    EXPECT_FALSE(KVT->SearchMonFromGroup(0, text, member, false, rid));
    EXPECT_EQ(rid, 2);

    // Position 1 is Right (channel B): its B word.
    member = false;
    ASSERT_TRUE(KVT->SearchMonFromGroup(1, text, member, false, rid));
    EXPECT_STREQ(text, "Right mon, D412X, 102");
    EXPECT_TRUE(member);

    // A new group 3: not a member; the setting form adds the bit to the B word only.
    KVT->SetCurrentGroup(2);
    KVT->AddCurrentGroup(); // a new group 3, as the group editor adds one
    rid = 2;
    ASSERT_TRUE(KVT->SearchMonFromGroup(1, text, member, false, rid));
    EXPECT_FALSE(member);
    rid = 2;
    ASSERT_TRUE(KVT->SearchMonFromGroup(1, text, member, true, rid));
    EXPECT_EQ(Monitor(kRight)->groups_b, kStereo | kSurround | 4u);
    EXPECT_EQ(Monitor(kRight)->groups_a, 0u);

    // The rear monitor is offline (no running ID): the search does not list it.
    rid = 2;
    EXPECT_FALSE(KVT->SearchMonFromGroup(4, text, member, false, rid));
    // LFE (position 3) is carried by no monitor; an empty entry or a position outside: none.
    for (int p : {3, 5, 6, -1, 1000}) {
        rid = 2;
        EXPECT_FALSE(KVT->SearchMonFromGroup(p, text, member, false, rid)) << p;
        EXPECT_EQ(rid, 2);
    }
}

TEST_F(Groups, TheSubwooferSearchUsesTheInputOnTheChannelsCable)
{
    char text[80];
    bool member = false;
    int rid = 2;
    KVT->SetCurrentGroup(1);
    ASSERT_TRUE(KVT->SearchSubsFromGroup(0, text, member, false, rid)); // Left: input 1 A
    EXPECT_STREQ(text, "Sub, S931X, 201");
    EXPECT_TRUE(member);
    EXPECT_EQ(rid, 6);
    EXPECT_FALSE(KVT->SearchSubsFromGroup(0, text, member, false, rid));
    EXPECT_EQ(rid, 2);
    // LFE (cable 2 B) is on input 4, a member of group 2 only.
    ASSERT_TRUE(KVT->SearchSubsFromGroup(3, text, member, false, rid));
    EXPECT_FALSE(member);
    KVT->SetCurrentGroup(2);
    rid = 2;
    ASSERT_TRUE(KVT->SearchSubsFromGroup(3, text, member, false, rid));
    EXPECT_TRUE(member);
    // The setting form: group 3 on input 4's B word alone.
    KVT->SetCurrentGroup(2);
    KVT->AddCurrentGroup(); // a new group 3, as the group editor adds one
    rid = 2;
    ASSERT_TRUE(KVT->SearchSubsFromGroup(3, text, member, true, rid));
    EXPECT_EQ(subi[0].input_groups[3][1], kSurround | 4u);
    EXPECT_EQ(subi[0].input_groups[3][0], 0u);
    EXPECT_EQ(subi[0].input_groups[0][1], kStereo | kSurround);
    // Centre is carried by no subwoofer.
    rid = 2;
    EXPECT_FALSE(KVT->SearchSubsFromGroup(2, text, member, false, rid));

    // Analog: cable c is channel c, but a subwoofer takes channel A of cable c as bit 2(c - 1).
    volume.digital_signal = false;
    const int32_t order[] = {1, 2, 3};
    std::memcpy(volume.channel_order, order, sizeof order);
    subi[0].channel_mask = 1u << 2; // cable 2 A
    subi[0].input_cable[0] = 2;
    subi[0].input_cable[3] = 0;
    KVT->SetCurrentGroup(1);
    rid = 2;
    ASSERT_TRUE(KVT->SearchSubsFromGroup(1, text, member, false, rid)); // channel 2
    EXPECT_TRUE(member);
    rid = 2;
    EXPECT_FALSE(KVT->SearchSubsFromGroup(2, text, member, false, rid)); // channel 3 is bit 4
}

TEST_F(Groups, MonitorMembershipFollowsTheTagsSide)
{
    KVT->SetCurrentGroup(2);
    KVT->AddCurrentGroup(); // a new group 3, as the group editor adds one
    KVT->AddMonChaFromGroup(3, 1); // single-wire, odd tag: channel B
    EXPECT_EQ(Monitor(kRight)->groups_b, kStereo | kSurround | 4u);
    EXPECT_EQ(Monitor(kRight)->groups_a, 0u);
    KVT->RemoveMonChaFromGroup(3, 1);
    EXPECT_EQ(Monitor(kRight)->groups_b, kStereo | kSurround);
    KVT->SetCurrentGroup(1);
    KVT->RemoveMonChaFromGroup(2, 0);
    EXPECT_EQ(Monitor(kLeft)->groups_a, kSurround);

    // Outside single-wire mode every tag names channel A.
    volume.dual_wire = true;
    KVT->AddMonChaFromGroup(3, 1);
    EXPECT_EQ(Monitor(kRight)->groups_a, kStereo);

    // Not a monitor, no record, no such RID, no such group: nothing changes.
    const auto before = AllWords();
    KVT->AddMonChaFromGroup(5, 0); // the subwoofer
    KVT->AddMonChaFromGroup(6, 0); // no record
    KVT->AddMonChaFromGroup(-1, 0);
    KVT->AddMonChaFromGroup(200, 0);
    for (int g : {0, 33, -4}) {
        KVT->SetCurrentGroup(g);
        KVT->AddMonChaFromGroup(4, 0);
        KVT->RemoveMonChaFromGroup(2, 0);
    }
    EXPECT_EQ(AllWords(), before);
}

TEST_F(Groups, ACableIsInUseWhileAnyRecordRefersToIt)
{
    EXPECT_TRUE(KVT->CableInUse(1));
    EXPECT_TRUE(KVT->CableInUse(2));
    EXPECT_TRUE(KVT->CableInUse(3)); // only the offline rear monitor
    EXPECT_FALSE(KVT->CableInUse(4));
    EXPECT_FALSE(KVT->CableInUse(0));
    EXPECT_FALSE(KVT->CableInUse(0xFFFFFFFFu));
    Monitor(kRear)->cable = 0;
    EXPECT_FALSE(KVT->CableInUse(3));
    subi[0].input_cable[3] = 7;
    EXPECT_TRUE(KVT->CableInUse(7));
}

// ---- Copy and cancel -----------------------------------------------------------------------------

TEST_F(Groups, ACopiedGroupTakesTheMembersOfEveryRecordAndACancelDropsItAgain)
{
    const auto before = AllWords();
    // The system window's copy: one more group, then the selected group's members.
    KVT->SetNumberOfGroups(3);
    KVT->DefineGroup(1);
    std::array<int, 32> keep = Identity();
    std::vector<uint32_t> expected = before;
    for (uint32_t& w : expected)
        if (w & kSurround)
            w |= 4u;
    EXPECT_EQ(AllWords(), expected);
    EXPECT_EQ(Monitor(kRear)->groups_a, kSurround | 4u); // offline, copied all the same
    EXPECT_EQ(subi[0].input_groups[3][1], kSurround | 4u);
    EXPECT_EQ(Monitor(kLeft)->groups_b, 0u);

    std::strcpy(volume.group_names[2], "Copy");
    KVT->CancelGroupCopy();
    EXPECT_EQ(AllWords(), before);
    EXPECT_EQ(KVT->GetNumberOfGroups(), 2);
    EXPECT_EQ(volume.group_names[2][0], 0);

    // Copying from the newest group itself or from no group changes nothing.
    KVT->SetNumberOfGroups(3);
    for (int g : {2, 3, -1, 40})
        KVT->DefineGroup(g);
    EXPECT_EQ(AllWords(), Renumbered(before, keep));
    // Without groups a cancel has nothing to drop.
    volume.group_count = 0;
    KVT->CancelGroupCopy();
    EXPECT_EQ(volume.group_count, 0);
}

TEST_F(Groups, TheCancelCopyRestoresEveryRecordHoweverMany)
{
    // More records of each type than a fixed table of 32 would hold.
    for (uint32_t i = 0; i < 40; ++i) {
        two r = ClearedRecord<two>();
        r.serial = 1000 + i;
        r.groups_a = i;
        r.groups_b = ~i;
        two_way.push_back(r);
        sub s = ClearedRecord<sub>();
        s.serial = 2000 + i;
        for (int k = 0; k < 4; ++k)
            s.input_groups[k][0] = s.input_groups[k][1] = i * 7 + uint32_t(k);
        subi.push_back(s);
    }
    SyncRecordCounts();
    KVT->SetCurrentGroup(2);
    KVT->StoreGroupDataForCancel();
    const auto before = AllWords();

    for (two& r : two_way)
        r.groups_a = r.groups_b = 0xDEADBEEF;
    for (sub& s : subi)
        std::memset(s.input_groups, 0x5A, sizeof s.input_groups);
    std::strcpy(volume.group_names[1], "Edited");
    KVT->RestoreGroupDataForCancel(nullptr);
    EXPECT_EQ(AllWords(), before);
    EXPECT_STREQ(volume.group_names[1], "Surround");

    // A record that moved in its array while the editor was open still gets its own words.
    KVT->StoreGroupDataForCancel();
    two moved = two_way[0];
    two_way.erase(two_way.begin());
    two_way.push_back(moved);
    for (two& r : two_way)
        r.groups_a = 0;
    KVT->RestoreGroupDataForCancel(nullptr);
    EXPECT_EQ(two_way.back().serial, kLeft);
    EXPECT_EQ(two_way.back().groups_a, kStereo | kSurround);
    EXPECT_EQ(two_way[0].groups_a, 0u); // the right monitor's A word was 0
}

// ---- Delete and move -----------------------------------------------------------------------------

TEST_F(Groups, DeletingTheFirstOfThreeGroupsMovesTheOthersUpInEveryRecord)
{
    AddThirdGroup();
    const auto before = AllWords();
    KVT->SetActiveGroup(3);
    KVT->DeleteGroup(0);
    EXPECT_EQ(KVT->GetNumberOfGroups(), 2);
    EXPECT_EQ(Caption(0), "Surround");
    EXPECT_EQ(Caption(1), "Third");
    EXPECT_EQ(volume.group_names[2][0], 0);
    EXPECT_EQ(KVT->GetActiveGroup(), 1);
    std::array<int, 32> map = Identity();
    map[0] = -1, map[1] = 0, map[2] = 1;
    EXPECT_EQ(AllWords(), Renumbered(before, map));
    // In words: who was in group 2 is in group 1 now, the offline rear monitor too.
    EXPECT_EQ(Monitor(kLeft)->groups_a, kStereo);
    EXPECT_EQ(Monitor(kCentre)->groups_a, kStereo | kSurround);
    EXPECT_EQ(Monitor(kRear)->groups_a, kStereo | kSurround);
    EXPECT_EQ(subi[0].input_groups[3][1], kStereo);
}

TEST_F(Groups, DeletingTheSlotPastTheLastGroupDropsAGroupBeingAdded)
{
    // The group editor's add: one more group, its members, then a cancel with the new number.
    KVT->SetNumberOfGroups(3);
    KVT->SetCurrentGroup(3);
    KVT->AddMonChaFromGroup(4, 2);
    Monitor(kRear)->groups_a |= 4u;
    const auto before = AllWords();
    KVT->DeleteGroup(KVT->GetCurrentGroup());
    std::array<int, 32> map = Identity();
    map[2] = -1;
    EXPECT_EQ(AllWords(), Renumbered(before, map));
    EXPECT_EQ(Caption(0), "Stereo");
    EXPECT_EQ(Caption(1), "Surround");
    EXPECT_EQ(KVT->GetNumberOfGroups(), 2);

    // Slots outside 0..count: refused, nothing changes.
    const auto now = AllWords();
    for (int g : {-1, 3, 99}) {
        KVT->SetActiveGroup(2);
        KVT->DeleteGroup(g);
        EXPECT_EQ(KVT->GetNumberOfGroups(), 2) << g;
        EXPECT_EQ(KVT->GetActiveGroup(), 2) << g;
    }
    EXPECT_EQ(AllWords(), now);
}

TEST_F(Groups, MovingAGroupCarriesItsNameAndMembers)
{
    AddThirdGroup();
    const auto before = AllWords();
    KVT->SwapGroup(0, 2); // group 3 to position 1
    EXPECT_EQ(Caption(0), "Third");
    EXPECT_EQ(Caption(1), "Stereo");
    EXPECT_EQ(Caption(2), "Surround");
    std::array<int, 32> map = Identity();
    map[2] = 0, map[0] = 1, map[1] = 2;
    EXPECT_EQ(AllWords(), Renumbered(before, map));
    EXPECT_EQ(Monitor(kRear)->groups_a, 1u | 4u); // offline: Third and Surround
    EXPECT_TRUE(SETUPS_CHANGEDED);

    KVT->SwapGroup(2, 0); // and back
    EXPECT_EQ(AllWords(), before);
    EXPECT_EQ(Caption(0), "Stereo");
    EXPECT_EQ(Caption(2), "Third");

    SETUPS_CHANGEDED = false;
    for (auto [to, from] : {std::pair{0, 3}, {3, 0}, {-1, 1}, {1, -1}})
        KVT->SwapGroup(to, from);
    EXPECT_EQ(AllWords(), before);
    EXPECT_FALSE(SETUPS_CHANGEDED);
}

TEST_F(Groups, GroupStateIsClearedForANewSetup)
{
    KVT->SetActiveGroup(2);
    KvtClearGroupState(); // what the setup reset calls
    EXPECT_EQ(KVT->GetActiveGroup(), 0);
}
