// The rapid wizard's fourteen layouts: the cable table, the channel order, the groups, the channel
// list of the marking page, a monitor's connection and groups by channel, a subwoofer's default
// connection, and the check of the loudspeakers found. Expected values are written out from the
// layout tables of the wizard's design, not from the engine's own tables. Nothing here touches the
// bus (demo mode).
#include "WizardFixture.h"

#include "ChannelBits.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace wizard_test;

namespace {

// Fixture shared by all the tests below. The engine keeps its state in globals (volume, UID,
// Node_Array, CURRENT_ID, ADDED_CHA and the record lists), so each test begins and ends with a
// reset; otherwise records and marks of one test would show up in the next.
class Layouts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEngineState();
        // Set after the reset and before the wizard starts. Tests that reset in the middle of a
        // run repeat this same order.
        DEMO_MODE.store(true);
        KVT->StartWizard(true);
    }
    void TearDown() override { ResetEngineState(); }

    // A monitor record online on `rid` (serial 1000 + rid), made the current node.
    two& AddMonitor(int rid, bool threeWay = false)
    {
        const uint32_t serial = 1000u + static_cast<uint32_t>(rid);
        two r = ClearedRecord<two>();
        r.serial = serial;
        std::strcpy(r.model, threeWay ? "T103X" : "D412X");
        two* out;
        if (threeWay) {
            // three derives from two, so the common part is filled through a base reference and
            // callers get a two& for either kind.
            three t;
            static_cast<two&>(t) = r;
            three_way.push_back(t);
            // The reference holds the index of the record just appended, hence size minus one. It
            // must be made after push_back and before another record of that kind is added.
            UID[rid] = MakeRecordRef(REF_THREE_WAY, static_cast<int>(three_way.size()) - 1);
            out = &three_way.back();
        } else {
            two_way.push_back(r);
            UID[rid] = MakeRecordRef(REF_TWO_WAY, static_cast<int>(two_way.size()) - 1);
            out = &two_way.back();
        }
        SyncRecordCounts();
        // A node counts as present through three things set together: its record reference in UID,
        // its serial in Node_Array and CURRENT_ID pointing at it. The returned reference points
        // into the record list, so do not hold it across another add of the same kind.
        Node_Array[rid] = static_cast<int32_t>(serial);
        CURRENT_ID = rid;
        return *out;
    }
    sub& AddSubwoofer(int rid)
    {
        sub r = ClearedRecord<sub>();
        // Subwoofer serials start at 2000 so that they never equal a monitor's on a small rid.
        // Node 9 gets 2009, the number the default name is expected to show.
        r.serial = 2000u + static_cast<uint32_t>(rid);
        std::strcpy(r.model, "S931X");
        r.lfe_channel = 99; // "unchanged" is visible
        subi.push_back(r);
        UID[rid] = MakeRecordRef(REF_SUBWOOFER, static_cast<int>(subi.size()) - 1);
        SyncRecordCounts();
        Node_Array[rid] = static_cast<int32_t>(r.serial);
        CURRENT_ID = rid;
        return subi.back();
    }

    NameTable table;
};

// ---- The cable table and the channel order ---------------------------------------------------

// One line per channel of the table: "<cable><A|B> <name> <N|L|U> <BM|->" (N normal, L LFE,
// U unused). Channel B only in single-wire layouts.
struct LayoutCase {
    int n;
    bool digital;
    bool dualWire;
    std::vector<std::string> channels;
    // Channel numbers in display order. In single-wire mode the number is 2 * (cable - 1) + 1 for
    // side A and one more for side B; otherwise it is the cable number. Layout 7 starts "1 5 7 6":
    // Left on 1A, Left Back on 3A, Centre on 4A, Right Back on 3B. Channels of type U are left
    // out, so layout 4 has no 6.
    std::string order;
};

// One row per layout, 0 to 13. The signal mode follows the number: 0 and 1 are analog, 2 to 9
// digital on a single wire, 10 to 13 digital on two wires. A new layout needs a row here and in
// the tables of the later tests.
const LayoutCase kLayoutCases[] = {
    {0, false, false, {"1A Stereo Left N -", "2A Stereo Right N -"}, "1 2"},
    {1,
     false,
     false,
     {"1A Left N -", "2A Right N -", "3A Left Surround N -", "4A Right Surround N -", "5A Centre N -"},
     "1 5 2 4 3"},
    {2, true, false, {"1A Stereo Left N -", "1B Stereo Right N -"}, "1 2"},
    {3, true, false, {"1A Stereo Left N BM", "1B Stereo Right N BM"}, "1 2"},
    {4,
     true,
     false,
     {"1A Left N -", "1B Right N -", "2A Left Surround N -", "2B Right Surround N -", "3A Centre N -", "3B Spare U -"},
     "1 5 2 4 3"},
    {5,
     true,
     false,
     {"1A Left N BM", "1B Right N BM", "2A Left Surround N BM", "2B Right Surround N BM", "3A Centre N BM",
      "3B LFE L -"},
     "1 5 2 4 3 6"},
    {6,
     true,
     false,
     {"1A Left N BM", "1B Right N BM", "2A Left Surround N BM", "2B Right Surround N BM", "3A Back Centre N BM",
      "3B Spare U -", "4A Centre N BM", "4B LFE L -"},
     "1 7 2 4 5 3 8"},
    {7,
     true,
     false,
     {"1A Left N BM", "1B Right N BM", "2A Left Surround N BM", "2B Right Surround N BM", "3A Left Back N BM",
      "3B Right Back N BM", "4A Centre N BM", "4B LFE L -"},
     "1 5 7 6 2 4 3 8"},
    {8,
     true,
     false,
     {"1A Left N BM", "1B Aux 1 U -", "2A Centre N BM", "2B Aux 2 U -", "3A Right N BM", "3B Right Surround N BM",
      "4A Left Surround N BM", "4B LFE L -"},
     "1 3 5 6 7 8"},
    {9,
     true,
     false,
     {"1A Left N BM", "1B Aux 1 N BM", "2A Centre N BM", "2B Aux 2 N BM", "3A Right N BM", "3B Right Surround N BM",
      "4A Left Surround N BM", "4B LFE L -"},
     "1 2 3 4 5 6 7 8"},
    {10, true, true, {"1A Stereo Left N -", "2A Stereo Right N -"}, "1 2"},
    {11, true, true, {"1A Stereo Left N BM", "2A Stereo Right N BM"}, "1 2"},
    {12,
     true,
     true,
     {"1A Left N -", "2A Right N -", "3A Left Surround N -", "4A Right Surround N -", "5A Centre N -"},
     "1 5 2 4 3"},
    {13,
     true,
     true,
     {"1A Left N BM", "2A Right N BM", "3A Left Surround N -", "4A Right Surround N -", "5A Centre N BM", "6A LFE L -"},
     "1 5 2 4 3 6"},
};

std::string ChannelLine(int cable, bool b)
{
    // Cables are numbered from 1, the arrays from 0.
    const int i = cable - 1;
    const char* name = b ? volume.channel_names_b[i] : volume.channel_names_a[i];
    const int type = b ? volume.channel_type_b[i] : volume.channel_type_a[i];
    const bool bm = b ? volume.bass_managed_b[i] : volume.bass_managed_a[i];
    std::ostringstream s;
    // An unexpected type code prints "?", so it appears as a readable difference in the compared
    // line instead of passing for one of the three known types.
    s << cable << (b ? 'B' : 'A') << ' ' << name << ' '
      << (type == 0       ? "U"
              : type == 1 ? "N"
              : type == 2 ? "L"
                          : "?")
      << ' ' << (bm ? "BM" : "-");
    return s.str();
}

std::vector<std::string> TableLines()
{
    std::vector<std::string> lines;
    const bool singleWire = KvtSingleWire(volume);
    // The second bound keeps the loop inside the arrays even if the engine reports a wrong
    // cable_total; the test then fails on the comparison rather than reading past the end.
    for (int c = 1; c <= volume.cable_total && c <= CABLE_SLOTS; ++c) {
        lines.push_back(ChannelLine(c, false));
        if (singleWire)
            lines.push_back(ChannelLine(c, true));
    }
    return lines;
}

// The channel order: the non-zero entries as "1 5 2"; every later position must be 0.
std::string OrderText()
{
    // The first loop stops at the first zero and the second goes on from the same p, so an entry
    // after a gap is reported instead of being dropped from the text. The check has to be an
    // EXPECT: a fatal ASSERT returns without a value and cannot be used in a function returning a
    // string.
    std::string text;
    int p = 0;
    for (; p < CHANNEL_ORDER_SLOTS && volume.channel_order[p] != 0; ++p)
        text += (text.empty() ? "" : " ") + std::to_string(volume.channel_order[p]);
    for (; p < CHANNEL_ORDER_SLOTS; ++p)
        EXPECT_EQ(volume.channel_order[p], 0) << "position " << p;
    return text;
}

// Nothing of the table beyond the layout's cables.
void ExpectCablesClearedFrom(int first)
{
    // The parameter is a zero-based index, but passing the number of cables is right: three cables
    // fill slots 0 to 2, so clearing is checked from slot 3 on.
    for (int i = first; i < CABLE_SLOTS; ++i) {
        EXPECT_EQ(volume.channel_names_a[i][0], '\0') << i;
        EXPECT_EQ(volume.channel_names_b[i][0], '\0') << i;
        EXPECT_EQ(volume.channel_type_a[i], 0) << i;
        EXPECT_EQ(volume.channel_type_b[i], 0) << i;
        EXPECT_FALSE(volume.bass_managed_a[i]) << i;
        EXPECT_FALSE(volume.bass_managed_b[i]) << i;
    }
}

} // namespace

TEST_F(Layouts, EachLayoutGivesItsCablesAndOrder)
{
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.n);
        KVT->StartWizard(true);
        KVT->SetRapidSystem(c.n, table.names);
        EXPECT_EQ(KVT->GetRapidSystem(), c.n);
        EXPECT_EQ(volume.digital_signal, c.digital);
        EXPECT_EQ(volume.dual_wire, c.dualWire);
        // Single-wire layouts have two lines per cable, the other modes one. Layouts 5 and 13 both
        // list six channels, which gives 3 cables for the first and 6 for the second.
        const int cables = static_cast<int>(c.channels.size()) / (c.digital && !c.dualWire ? 2 : 1);
        EXPECT_EQ(volume.cable_total, cables);
        EXPECT_EQ(volume.cables_added, cables);
        EXPECT_EQ(TableLines(), c.channels);
        EXPECT_EQ(OrderText(), c.order);
        ExpectCablesClearedFrom(cables);
        // TableLines does not read side B outside single-wire mode, so a leftover name there would
        // go unnoticed without this loop.
        if (!KvtSingleWire(volume)) {
            for (int i = 0; i < cables; ++i)
                EXPECT_EQ(volume.channel_names_b[i][0], '\0') << "no channel B outside single-wire mode";
        }
    }
}

TEST_F(Layouts, FiveChannelLayoutsShowTheMainChannelsInDisplayOrder)
{
    // One layout from each signal mode. The order text is the same for all three, but number 5
    // means side A of cable 3 in layout 4 and cable 5 in layouts 1 and 12; the names must still
    // come out alike.
    for (int n : {1, 4, 12}) {
        SCOPED_TRACE(n);
        KVT->SetRapidSystem(n, table.names);
        std::vector<std::string> shown;
        char out[64];
        // The call itself moves p forward and returns false at the end of the order, which is why
        // the loop has no step expression.
        for (int p = 0; KVT->GetChannelsInOrder(out, p);)
            shown.push_back(out);
        EXPECT_EQ(shown, (std::vector<std::string>{"Left", "Centre", "Right", "Right Surround", "Left Surround"}));
    }
}

TEST_F(Layouts, ALayoutChosenAfterAnotherLeavesNothingOfIt)
{
    // 7.1 first (four cables, eight order entries, channel B of cable 3 bass managed), then the
    // five-channel layout with a spare channel: exactly what layout 4 gives on its own.
    KVT->SetRapidSystem(4, table.names);
    // Reference state for the byte comparison below. Comparing the whole struct also catches
    // leftovers in fields that this test does not name, but it needs vol to stay plain data
    // without pointers or containers.
    const vol fresh = volume;
    KVT->StartWizard(true);
    KVT->SetRapidSystem(7, table.names);
    KVT->SetRapidSystem(4, table.names);
    EXPECT_EQ(0, std::memcmp(&volume, &fresh, sizeof volume));
    EXPECT_EQ(OrderText(), "1 5 2 4 3");
    std::set<int> listed;
    // insert reports false in second when the number is already in the set, so a channel appearing
    // twice in the order fails here.
    for (int p = 0; p < CHANNEL_ORDER_SLOTS; ++p) {
        if (volume.channel_order[p] != 0) {
            EXPECT_TRUE(listed.insert(volume.channel_order[p]).second) << "channel listed twice";
        }
    }
    EXPECT_FALSE(volume.bass_managed_b[2]) << "the spare channel keeps no mark";
    ExpectCablesClearedFrom(3);
}

// The mode is chosen by range, so numbers without a layout still get one: -3 falls on the analog
// side, 14 and 1000 on the dual-wire side. Everything else in volume must stay as layout 5 left
// it.
TEST_F(Layouts, ANumberOutsideTheLayoutsSetsOnlyTheSignalMode)
{
    KVT->SetRapidSystem(5, table.names);
    const vol before = volume;
    struct Case {
        int n;
        bool digital, dualWire;
    } cases[] = {{14, true, true}, {-3, false, false}, {1000, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        KVT->SetRapidSystem(c.n, table.names);
        EXPECT_EQ(KVT->GetRapidSystem(), c.n);
        EXPECT_EQ(volume.digital_signal, c.digital);
        EXPECT_EQ(volume.dual_wire, c.dualWire);
        // Only the two mode flags may differ. They are set back in a copy, so the rest can be
        // compared in one go without disturbing the engine's own state.
        vol masked = volume;
        masked.digital_signal = before.digital_signal;
        masked.dual_wire = before.dual_wire;
        EXPECT_EQ(0, std::memcmp(&masked, &before, sizeof masked)) << "the cable table stays as it was";
        EXPECT_FALSE(KVT->NumbersMatch());
        char out[64] = "x";
        int slot = 0;
        EXPECT_FALSE(KVT->FindChannelsForRapid(out, slot));
    }
    // No table at all: the mode only, too.
    KVT->SetRapidSystem(9, nullptr);
    EXPECT_EQ(0, std::memcmp(volume.channel_names_a, before.channel_names_a, sizeof before.channel_names_a));
    // Layout 9 has four cables and layout 5 three, so an unchanged total shows that the table was
    // not applied.
    EXPECT_EQ(volume.cable_total, before.cable_total);
}

TEST_F(Layouts, NamesAreCutToTheirSlots)
{
    // A name filling its 50 bytes without a terminator, and one whose 30th byte falls inside a
    // three-byte character.
    std::memset(table.names[9], 'x', RAPID_NAME_SIZE);
    // The euro sign takes bytes 30 to 32. A cut inside it must drop the whole character, since
    // keeping part would leave invalid UTF-8; that is why exactly 29 letters are expected.
    std::string euro = std::string(29, 'e') + "\xE2\x82\xAC" + "tail";
    std::strncpy(table.names[10], euro.c_str(), RAPID_NAME_SIZE - 1);
    KVT->SetRapidSystem(2, table.names);
    EXPECT_EQ(std::string(volume.channel_names_a[0]), std::string(CHANNEL_NAME_SIZE - 1, 'x'));
    EXPECT_EQ(std::string(volume.channel_names_b[0]), std::string(29, 'e'));
    // The monitor takes the channel's name cut to its own 30-byte slot.
    two& m = AddMonitor(3);
    char name[CHANNEL_NAME_SIZE];
    // The lookup uses the channel's full name while the record stores a shorter one, so cable 1
    // must be found even though the two texts differ afterwards.
    std::memcpy(name, volume.channel_names_a[0], sizeof name);
    KVT->DoMonitorSettings(name);
    EXPECT_EQ(m.cable, 1);
    EXPECT_EQ(std::string(m.name), std::string(NAME_SIZE - 1, 'x'));
}

// ---- Groups -----------------------------------------------------------------------------------

TEST_F(Layouts, DefaultGroupsAreNamedByLayout)
{
    GroupNameList groups;
    for (int n = 0; n < RAPID_LAYOUTS; ++n) {
        SCOPED_TRACE(n);
        // A stale eighth group and a wrong count are planted in each round, so a pass means
        // AddGroupData rewrote them and did not merely find them right already.
        std::strcpy(volume.group_names[7], "old");
        volume.group_count = 9;
        KVT->SetRapidSystem(n, table.names);
        // CURRENT_ID and TERMINATED also start with wrong values: AddGroupData is expected to put
        // the node back to 1 and clear the flag.
        CURRENT_ID = 40;
        TERMINATED = true;
        KVT->AddGroupData(groups.names);
        EXPECT_EQ(volume.group_count, 3);
        // The two-channel layouts. All the others take the surround names.
        const bool stereo = n == 0 || n == 2 || n == 3 || n == 10 || n == 11;
        EXPECT_STREQ(volume.group_names[0], stereo ? "Stereo" : "Surround");
        EXPECT_STREQ(volume.group_names[1], stereo ? "Mono" : "Stereo");
        EXPECT_STREQ(volume.group_names[2], stereo ? "Near" : "Film");
        EXPECT_EQ(volume.group_names[7][0], '\0');
        EXPECT_EQ(CURRENT_ID, 1);
        EXPECT_FALSE(TERMINATED);
    }
    // Without a valid layout the count is still 3, but the first name stays empty.
    KVT->SetRapidSystem(14, table.names);
    KVT->AddGroupData(groups.names);
    EXPECT_EQ(volume.group_count, 3);
    EXPECT_EQ(volume.group_names[0][0], '\0');
    // A group name longer than its slot is cut to 40 characters.
    KVT->SetRapidSystem(2, table.names);
    groups.storage[0] = std::string(60, 'g');
    // Assigning a longer string can move the storage, so the pointer in names has to be taken
    // again before the call.
    groups.names[0] = groups.storage[0].data();
    KVT->AddGroupData(groups.names);
    EXPECT_EQ(std::string(volume.group_names[0]), std::string(GROUP_NAME_SIZE - 1, 'g'));
}

// ---- The marking page's channel list ----------------------------------------------------------

TEST_F(Layouts, ChannelListOfEachLayout)
{
    const std::vector<std::string> stereo = {"Stereo Left", "Stereo Right"};
    const std::vector<std::string> five = {"Left", "Right", "Left Surround", "Right Surround", "Centre"};
    const struct {
        int n;
        std::vector<std::string> names;
        // The value is one past the channel's zero-based slot. In layout 8, Centre is on 2A, slot
        // 2, and leaves 3; the unused 1B and 2B are passed over, so the values run 1, 3, 5, 6, 7.
        // LFE channels are not listed either.
        std::vector<int> slots; // the slot left after each name
    } cases[] = {
        {0, stereo, {1, 2}},
        {2, stereo, {1, 2}},
        {3, stereo, {1, 2}},
        {10, stereo, {1, 2}},
        {11, stereo, {1, 2}},
        {4, five, {1, 2, 3, 4, 5}},
        {5, five, {1, 2, 3, 4, 5}},
        {1, five, {1, 2, 3, 4, 5}},
        {12, five, {1, 2, 3, 4, 5}},
        {13, five, {1, 2, 3, 4, 5}},
        {6, {"Left", "Right", "Left Surround", "Right Surround", "Back Centre", "Centre"}, {1, 2, 3, 4, 5, 7}},
        {7,
         {"Left", "Right", "Left Surround", "Right Surround", "Left Back", "Right Back", "Centre"},
         {1, 2, 3, 4, 5, 6, 7}},
        {9, {"Left", "Aux 1", "Centre", "Aux 2", "Right", "Right Surround", "Left Surround"}, {1, 2, 3, 4, 5, 6, 7}},
        {8, {"Left", "Centre", "Right", "Right Surround", "Left Surround"}, {1, 3, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        KVT->SetRapidSystem(c.n, table.names);
        KVT->ClearAddedChannels();
        std::vector<std::string> names;
        std::vector<int> slots;
        char out[CHANNEL_NAME_SIZE];
        // slot is both input and output: the search starts there and leaves it where the next call
        // has to go on. The marks must be cleared first, because marked channels are skipped.
        for (int slot = 0; KVT->FindChannelsForRapid(out, slot);) {
            names.push_back(out);
            slots.push_back(slot);
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(slots, c.slots);
        // With the channels marked as added, a search from the beginning must find nothing.
        KVT->SetAddedChannels();
        int slot = 0;
        EXPECT_FALSE(KVT->FindChannelsForRapid(out, slot));
    }
}

TEST_F(Layouts, ChannelListSkipsChannelsThatHaveTheirLoudspeaker)
{
    KVT->SetRapidSystem(8, table.names);
    KVT->ClearAddedChannels();
    AddMonitor(3);
    std::string centre = "Centre";
    KVT->DoMonitorSettings(centre.data());
    // Centre is on 2A in layout 8, which is slot 2: two slots per cable in single-wire mode.
    EXPECT_TRUE(ADDED_CHA[2]);
    std::vector<std::string> names;
    char out[CHANNEL_NAME_SIZE];
    for (int slot = -5; KVT->FindChannelsForRapid(out, slot);) // a slot below 0 starts at the beginning
        names.push_back(out);
    EXPECT_EQ(names, (std::vector<std::string>{"Left", "Right", "Right Surround", "Left Surround"}));
    // The step back frees it again.
    KVT->ClearMonitorSettings();
    EXPECT_FALSE(ADDED_CHA[2]);
}

// ---- A monitor's connection and groups --------------------------------------------------------

struct MonitorCase {
    // mask is a single bit at the channel's number minus one: Right Back of layout 7 is on 3B,
    // channel 6, so 32, while Centre of layout 12 is on cable 5, so 16. select is 4 for analog, 2
    // for side B of a single wire and 1 otherwise. Group words go to groupsB only for side B in
    // single-wire mode.
    int n;
    const char* channel;
    int cable;
    uint32_t mask;
    uint32_t select;
    uint32_t groupsA, groupsB;
};

// Worked out from the layouts: the channel's cable and side, the channel bit of the mode, the
// input of the mode, and the group words of the layout's group table for that bit.
const MonitorCase kMonitorCases[] = {
    // analog stereo (stereo groups)
    {0, "Stereo Left", 1, 1, 4, 3, 0},
    {0, "Stereo Right", 2, 2, 4, 5, 0},
    // analog five channels (surround groups)
    {1, "Left", 1, 1, 4, 3, 0},
    {1, "Right", 2, 2, 4, 3, 0},
    {1, "Left Surround", 3, 4, 4, 5, 0},
    {1, "Right Surround", 4, 8, 4, 5, 0},
    {1, "Centre", 5, 16, 4, 1, 0},
    // single-wire stereo (stereo groups; channel B words on B)
    {2, "Stereo Left", 1, 1, 1, 3, 0},
    {2, "Stereo Right", 1, 2, 2, 0, 5},
    {3, "Stereo Right", 1, 2, 2, 0, 5},
    // single-wire surround
    {4, "Left", 1, 1, 1, 3, 0},
    {4, "Right", 1, 2, 2, 0, 3},
    {4, "Left Surround", 2, 4, 1, 5, 0},
    {4, "Right Surround", 2, 8, 2, 0, 5},
    {4, "Centre", 3, 16, 1, 1, 0},
    {5, "Centre", 3, 16, 1, 1, 0},
    {6, "Back Centre", 3, 16, 1, 1, 0},
    {6, "Centre", 4, 64, 1, 1, 0},
    {7, "Left Back", 3, 16, 1, 1, 0},
    {7, "Right Back", 3, 32, 2, 0, 1},
    {7, "Centre", 4, 64, 1, 1, 0},
    // single-wire, the extended surround groups
    {8, "Left", 1, 1, 1, 3, 0},
    {8, "Centre", 2, 4, 1, 1, 0},
    {8, "Right", 3, 16, 1, 3, 0},
    {8, "Right Surround", 3, 32, 2, 0, 5},
    {8, "Left Surround", 4, 64, 1, 5, 0},
    {9, "Aux 1", 1, 2, 2, 0, 1},
    {9, "Aux 2", 2, 8, 2, 0, 1},
    // dual-wire
    {10, "Stereo Left", 1, 1, 1, 3, 0},
    {10, "Stereo Right", 2, 2, 1, 5, 0},
    {11, "Stereo Right", 2, 2, 1, 5, 0},
    {12, "Left", 1, 1, 1, 3, 0},
    {12, "Right", 2, 2, 1, 1, 0},
    {12, "Left Surround", 3, 4, 1, 1, 0},
    {12, "Right Surround", 4, 8, 1, 1, 0},
    {12, "Centre", 5, 16, 1, 3, 0},
    {13, "Right", 2, 2, 1, 1, 0},
    {13, "Centre", 5, 16, 1, 3, 0},
};

TEST_F(Layouts, MonitorGetsTheChannelsConnectionAndGroups)
{
    for (const MonitorCase& c : kMonitorCases) {
        SCOPED_TRACE(std::to_string(c.n) + " " + c.channel);
        // A full reset for each case, so that neither the records nor the marks of earlier cases
        // add up.
        ResetEngineState();
        DEMO_MODE.store(true);
        KVT->StartWizard(true);
        KVT->SetRapidSystem(c.n, table.names);
        KVT->ClearAddedChannels();
        // Odd layouts get a three-way monitor and even ones a two-way, so both record kinds go
        // through the same checks.
        two& m = AddMonitor(7, c.n % 2 == 1);
        // A high bit is planted in both words. It must be gone afterwards, which shows that the
        // groups are replaced and not merged into the old value.
        m.groups_a = m.groups_b = 0x80000000u;
        std::string channel = c.channel;
        KVT->DoMonitorSettings(channel.data());
        EXPECT_EQ(m.cable, c.cable);
        EXPECT_EQ(m.channel_mask, c.mask);
        EXPECT_EQ(m.input_select, c.select);
        EXPECT_EQ(m.groups_a, c.groupsA);
        EXPECT_EQ(m.groups_b, c.groupsB);
        EXPECT_STREQ(m.name, c.channel);
        // True for exactly one slot when the mask has one bit: 16 shifted by 4 is 1, by 3 is 2 and
        // by 5 is 0. So the channel is marked and no other.
        for (int s = 0; s < ADDED_CHA_SLOTS; ++s)
            EXPECT_EQ(ADDED_CHA[s], (c.mask >> s) == 1u) << "slot " << s;
    }
}

TEST_F(Layouts, MonitorSettingsNeedAKnownChannelAndAMonitor)
{
    KVT->SetRapidSystem(4, table.names);
    two& m = AddMonitor(3);
    std::strcpy(m.name, "kept");
    m.cable = 9;
    // The preset name and cable make any write visible, and the copy lets the whole record be
    // compared.
    const two before = m;
    // "Nowhere" is not in the table, while "Spare" is there on 3B of layout 4 but has type U.
    // Finding a name is therefore not enough; the channel must also be in use.
    for (const char* name : {"Nowhere", "Spare", ""}) {
        std::string text = name;
        KVT->DoMonitorSettings(text.data());
        EXPECT_EQ(0, std::memcmp(&m, &before, sizeof m)) << name;
    }
    KVT->DoMonitorSettings(nullptr);
    EXPECT_EQ(0, std::memcmp(&m, &before, sizeof m));
    for (bool b : ADDED_CHA)
        EXPECT_FALSE(b);
    // The current node a subwoofer: nothing.
    sub& s = AddSubwoofer(4);
    const sub sBefore = s;
    std::string left = "Left";
    KVT->DoMonitorSettings(left.data());
    EXPECT_EQ(0, std::memcmp(&s, &sBefore, sizeof s));
}

TEST_F(Layouts, AMonitorGivenAnotherChannelFreesTheFirst)
{
    KVT->SetRapidSystem(5, table.names);
    KVT->ClearAddedChannels();
    two& m = AddMonitor(3);
    std::string left = "Left", centre = "Centre";
    KVT->DoMonitorSettings(left.data());
    KVT->DoMonitorSettings(centre.data());
    // If the old mark stayed, Left would be missing from the marking page's list although no
    // loudspeaker has it any more.
    EXPECT_FALSE(ADDED_CHA[0]);
    EXPECT_TRUE(ADDED_CHA[4]);
    EXPECT_EQ(m.cable, 3);
}

TEST_F(Layouts, GroupTablesByMask)
{
    // The three tables applied directly, for every mask a monitor can carry. "-" = unchanged.
    struct Row {
        // Two plain numbers are the words for groups_a and groups_b in either mode. "S" with a
        // number depends on the mode: "S5" gives 0 and 5 on a single wire, 5 and 0 on two.
        uint32_t mask;
        const char* stereo1;
        const char* surround;
        const char* xmon;
    };
    // Masks 3 and 256 are there to show that the tables compare the whole mask: 3 contains the
    // bits of 1 and 2, yet it must match neither row.
    const Row rows[] = {
        {1, "3 0", "3 0", "3 0"}, {2, "S5", "S3", "S1"},   {4, "-", "5 0", "1 0"},
        {8, "-", "S5", "S1"},     {16, "-", "1 0", "3 0"}, {64, "-", "1 0", "5 0"},
        {128, "-", "1 0", "-"},   {3, "-", "-", "-"},      {256, "-", "-", "-"},
    };
    auto expect = [](const two& m, const char* want, bool singleWire) {
        std::string w = want;
        if (w == "-") {
            // 77 is the value planted before each call and appears in none of the tables, so
            // finding it in both words means nothing was written.
            EXPECT_EQ(m.groups_a, 77u);
            EXPECT_EQ(m.groups_b, 77u);
        } else if (w[0] == 'S') {
            const uint32_t v = static_cast<uint32_t>(std::stoi(w.substr(1)));
            EXPECT_EQ(m.groups_a, singleWire ? 0u : v);
            EXPECT_EQ(m.groups_b, singleWire ? v : 0u);
        } else {
            std::istringstream in(w);
            uint32_t a = 0, b = 0;
            in >> a >> b;
            EXPECT_EQ(m.groups_a, a);
            EXPECT_EQ(m.groups_b, b);
        }
    };
    two& m = AddMonitor(3);
    for (bool singleWire : {true, false}) {
        // The mode flags are set directly, without choosing a layout, because these functions are
        // tested on their own.
        volume.digital_signal = true;
        volume.dual_wire = !singleWire;
        for (const Row& r : rows) {
            SCOPED_TRACE(std::to_string(r.mask) + (singleWire ? " single" : " dual"));
            m.channel_mask = r.mask;
            m.groups_a = m.groups_b = 77;
            KVT->Stereo1();
            expect(m, r.stereo1, singleWire);
            // Planted again before each table, otherwise the words written by the previous one
            // could pass for a result.
            m.groups_a = m.groups_b = 77;
            // Surround also looks at the layout number. 5 selects the general entries; the special
            // case of layout 7 is tested after the loop.
            RAPID_SYSTEM = 5;
            KVT->Surround();
            expect(m, r.surround, singleWire);
            m.groups_a = m.groups_b = 77;
            KVT->XMONSurround();
            expect(m, r.xmon, singleWire);
        }
        // Mask 32: layout 7 has its own entry; otherwise the mode decides.
        m.channel_mask = 32;
        // In layout 7, mask 32 is Right Back on side B and gives 0 and 1 whatever the mode flags
        // say. With another layout the word is 11, on the side the mode selects.
        RAPID_SYSTEM = 7;
        KVT->Surround();
        EXPECT_EQ(m.groups_a, 0u);
        EXPECT_EQ(m.groups_b, 1u);
        RAPID_SYSTEM = 5;
        KVT->Surround();
        EXPECT_EQ(m.groups_a, singleWire ? 0u : 11u);
        EXPECT_EQ(m.groups_b, singleWire ? 11u : 0u);
        KVT->XMONSurround();
        EXPECT_EQ(m.groups_a, singleWire ? 0u : 5u);
        EXPECT_EQ(m.groups_b, singleWire ? 5u : 0u);
    }
}

// ---- A subwoofer's default connection ----------------------------------------------------------

TEST_F(Layouts, SubwooferGetsTheLayoutsConnection)
{
    struct Case {
        int n;
        int32_t cables[4];
        // mask counts by channel, use by the subwoofer's own inputs with two bits each. Layout 5
        // has cables 1, 2 and 3 on inputs 1, 2 and 4: mask 63 covers six channels, use 207 is bits
        // 0 to 3 plus 6 and 7. Layout 13 is dual-wire and uses side A only, so use is 85.
        uint32_t mask, use;
        // Pairs for side A and side B of inputs 1 to 4, read below as 2 * i and 2 * i + 1.
        uint32_t groups[8];
        // The position of the LFE among the input sides, counted from 1: side B of input 4 is 8,
        // and side A of input 4, as in layout 13, is 7.
        int lfe; // 99: unchanged
    } cases[] = {
        {3, {1, 0, 0, 0}, 3, 3, {3, 5, 0, 0, 0, 0, 0, 0}, 99},
        {5, {1, 2, 0, 3}, 63, 207, {3, 3, 5, 5, 0, 0, 1, 1}, 8},
        {6, {1, 2, 3, 4}, 223, 223, {3, 3, 5, 5, 1, 0, 1, 1}, 8},
        {7, {1, 2, 3, 4}, 255, 255, {3, 3, 5, 5, 1, 1, 1, 1}, 8},
        {8, {1, 2, 3, 4}, 245, 245, {3, 0, 1, 0, 3, 5, 5, 1}, 8},
        {9, {1, 2, 3, 4}, 255, 255, {3, 1, 1, 1, 3, 5, 5, 1}, 8},
        {11, {1, 2, 0, 0}, 3, 5, {3, 0, 5, 0, 0, 0, 0, 0}, 99},
        {13, {1, 2, 5, 6}, 51, 85, {3, 0, 3, 0, 1, 0, 1, 0}, 7},
        {0, {0, 0, 0, 0}, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}, 99},
        {4, {0, 0, 0, 0}, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}, 99},
        {12, {0, 0, 0, 0}, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}, 99},
        {14, {0, 0, 0, 0}, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        ResetEngineState();
        DEMO_MODE.store(true);
        // Only the number is set and no cable table is built, so the expected connection has to
        // follow from the layout number alone.
        RAPID_SYSTEM = c.n;
        sub& s = AddSubwoofer(9);
        // Old values in the name, a cable and a group word. Layouts that give the subwoofer no
        // connection must clear the inputs too, and the name is rebuilt from model and serial in
        // every case.
        std::strcpy(s.name, "Old name");
        s.input_cable[1] = 7;
        s.input_groups[3][1] = 0xFF;
        KVT->DoSubwooferSettings();
        EXPECT_STREQ(s.name, "S931X [2009]");
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(s.input_cable[i], c.cables[i]) << i;
            EXPECT_EQ(s.input_groups[i][0], c.groups[2 * i]) << i;
            EXPECT_EQ(s.input_groups[i][1], c.groups[2 * i + 1]) << i;
        }
        EXPECT_EQ(s.channel_mask, c.mask);
        EXPECT_EQ(s.input_use, c.use);
        EXPECT_EQ(s.lfe_channel, c.lfe);
    }
}

// ---- Loudspeakers found against the layout -------------------------------------------------------

TEST_F(Layouts, NumbersMatchTheLayoutsLoudspeakers)
{
    // Two-way and three-way monitors count together: layout 8 accepts 2 + 3 for its five main
    // channels, and layout 9 needs seven because its Aux channels are in use. The subwoofer count
    // must be exact, so layout 3 fails with none and with two. Numbers outside the layouts never
    // match.
    struct Case {
        int n;
        int twoWays, threeWays, subwoofers;
        bool match;
    } cases[] = {
        {3, 1, 1, 1, true},  {3, 1, 1, 2, false},  {3, 2, 0, 0, false},  {0, 2, 0, 0, true},   {0, 0, 2, 0, true},
        {1, 3, 2, 0, true},  {5, 5, 0, 1, true},   {6, 4, 2, 1, true},   {7, 7, 0, 1, true},   {7, 6, 0, 1, false},
        {8, 2, 3, 1, true},  {9, 0, 7, 1, true},   {10, 1, 1, 0, true},  {11, 2, 0, 1, true},  {12, 5, 0, 0, true},
        {13, 5, 0, 1, true}, {13, 5, 0, 0, false}, {14, 0, 0, 0, false}, {-1, 2, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // The counters are written directly, so no records are needed; the comparison uses just
        // these three totals and the layout number.
        RAPID_SYSTEM = c.n;
        TWOWAYS = static_cast<uint8_t>(c.twoWays);
        THREEWAYS = static_cast<uint8_t>(c.threeWays);
        SUBWOOFERS = static_cast<uint8_t>(c.subwoofers);
        EXPECT_EQ(KVT->NumbersMatch(), c.match);
    }
}
