// The wizard's state flags, a new setup's reset, and the node walks of the marking, connection and
// placement pages on a small network held in the node tables (demo mode: nothing is sent).
//
//   RID  2 subwoofer   3 two-way   4 (free)   5 three-way   6 subwoofer   8 two-way
//        9 unsupported model   10 two-way record whose node has left (UID 0, Node_Array 0)
#include "WizardFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace wizard_test;

namespace {

// The tests write the engine's globals directly instead of scanning a network. For a node in use,
// UID holds a reference into one of the record vectors and Node_Array holds the serial, so both
// must be set together. The globals outlive a test, which is why they are reset before and after
// each one.
class Walks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first: the helpers below take a record's index from the vector's size,
        // so leftover records would shift the references.
        ResetEngineState();
        DEMO_MODE.store(true);
        AddSub(2, 5002);
        AddMonitor(3, 5003, false);
        AddMonitor(5, 5005, true);
        AddSub(6, 5006);
        AddMonitor(8, 5008, false);
        // This node is online, but its reference names no record in any vector, so a walk that
        // looks for monitors or subwoofers has to pass it over.
        Node_Array[9] = 5009;
        UID[9] = REF_NOT_SUPPORTED;
        // The offline record is pushed after the two online two-way monitors, so later tests reach
        // it as two_way.back(). No UID entry refers to it.
        two offline = ClearedRecord<two>();
        offline.serial = 5010;
        std::strcpy(offline.model, "D512X");
        std::strcpy(offline.name, "Offline");
        two_way.push_back(offline);
        // The record above went in without AddMonitor, so the counts have to be brought in line by
        // hand.
        SyncRecordCounts();
        volume.digital_signal = true;
        RAPID_SYSTEM = 5;
    }
    void TearDown() override { ResetEngineState(); }

    // Appends the record first and then builds the reference from the new size minus one: RID 3
    // gets two-way index 0 and RID 8 index 1, while RID 5 gets index 0 of the three-way vector.
    // Removing or reordering records later would leave these references pointing at the wrong one.
    void AddMonitor(int rid, uint32_t serial, bool threeWay)
    {
        two r = ClearedRecord<two>();
        r.serial = serial;
        std::strcpy(r.model, threeWay ? "T103X" : "D412X");
        if (threeWay) {
            three t;
            // A three contains a two as its base, so the prepared common fields are assigned
            // through the base reference and the three-way part of t is left alone.
            static_cast<two&>(t) = r;
            three_way.push_back(t);
            UID[rid] = MakeRecordRef(REF_THREE_WAY, static_cast<int>(three_way.size()) - 1);
        } else {
            two_way.push_back(r);
            UID[rid] = MakeRecordRef(REF_TWO_WAY, static_cast<int>(two_way.size()) - 1);
        }
        Node_Array[rid] = static_cast<int32_t>(serial);
        SyncRecordCounts();
    }
    // Works as AddMonitor does, with the subwoofer vector: RID 2 refers to index 0 and RID 6 to
    // index 1.
    void AddSub(int rid, uint32_t serial)
    {
        sub r = ClearedRecord<sub>();
        r.serial = serial;
        std::strcpy(r.model, "S931X");
        subi.push_back(r);
        UID[rid] = MakeRecordRef(REF_SUBWOOFER, static_cast<int>(subi.size()) - 1);
        Node_Array[rid] = static_cast<int32_t>(serial);
        SyncRecordCounts();
    }
    // Dereferences the lookup without a check, so pass only a RID that holds a subwoofer, here 2
    // or 6.
    static sub& SubOn(int rid) { return *SubwooferOfRid(rid); }
};

} // namespace

// GetNextID has a side effect: a subwoofer lying between the old and the new position gets the
// connection of the current rapid layout. The step from 1 to 3 passes RID 2, and the step from 5
// to 8 passes RID 6.
TEST_F(Walks, NextIdVisitsMonitorsAndConnectsSubwoofersOnTheWay)
{
    CURRENT_ID = 1;
    EXPECT_EQ(KVT->GetNextID(), 3);
    EXPECT_EQ(SubOn(2).input_cable[3], 3) << "layout 5's connection";
    EXPECT_EQ(SubOn(6).input_cable[0], 0) << "not passed yet";
    EXPECT_EQ(KVT->GetNextID(), 5);
    EXPECT_EQ(KVT->GetNextID(), 8);
    // 63 is binary 111111, so the mask holds channel bits 0 to 5.
    EXPECT_EQ(SubOn(6).channel_mask, 63u);
    EXPECT_EQ(CURRENT_ID, 8);
    EXPECT_EQ(KVT->GetNextID(), 125) << "the unsupported node and the free RIDs are no monitors";
    // The end value 125 is returned but not stored. The current node stays on the last monitor, so
    // a walk back can start from there.
    EXPECT_EQ(CURRENT_ID, 8);
}

TEST_F(Walks, PrevIdWalksBackAndUndoesSubwooferConnections)
{
    RAPID_SYSTEM = 7;
    CURRENT_ID = 1;
    // Runs to the end of the network, which leaves CURRENT_ID on 8 and both subwoofers connected.
    // The two assertions below make sure there is something to undo.
    while (KVT->GetNextID() != 125) { }
    ASSERT_EQ(SubOn(2).input_use, 255u);
    ASSERT_EQ(SubOn(6).input_use, 255u);
    // The step from 8 to 5 passes RID 6 and clears only that subwoofer; RID 2 lies further down
    // and keeps its connection until the last step.
    EXPECT_EQ(KVT->GetPrevID(), 5);
    EXPECT_EQ(SubOn(6).input_use, 0u);
    EXPECT_EQ(SubOn(6).input_cable[2], 0);
    EXPECT_EQ(SubOn(6).input_groups[0][0], 0u);
    EXPECT_EQ(SubOn(2).input_use, 255u);
    EXPECT_EQ(KVT->GetPrevID(), 3);
    // No monitor lies below 3, so the answer is 1 and CURRENT_ID stays on 3. The step has still
    // passed RID 2, whose connection is therefore undone.
    EXPECT_EQ(KVT->GetPrevID(), 1);
    EXPECT_EQ(CURRENT_ID, 3);
    EXPECT_EQ(SubOn(2).channel_mask, 0u);
}

TEST_F(Walks, AManualWizardAfterARapidOneGivesSubwoofersNoLayoutConnection)
{
    NameTable names;
    KVT->StartWizard(true);
    KVT->SetRapidSystem(5, names.names);
    CURRENT_ID = 1;
    EXPECT_EQ(KVT->GetNextID(), 3);
    ASSERT_EQ(SubOn(2).channel_mask, 63u) << "the rapid wizard's layout 5";

    // Starting a manual wizard has to drop the layout number. If 5 were kept, the next walk past
    // RID 2 would connect the subwoofer again.
    KVT->StartWizard(false);
    EXPECT_EQ(KVT->GetRapidSystem(), KVT_NO_RAPID_LAYOUT);
    EXPECT_FALSE(KVT->NumbersMatch());
    int slot = 0;
    EXPECT_FALSE(KVT->FindChannelsForRapid(nullptr, slot));
    // The first walk moved the current node to 3, so it is put back to 1 to make the second walk
    // pass RID 2 as well.
    CURRENT_ID = 1;
    EXPECT_EQ(KVT->GetNextID(), 3);
    EXPECT_EQ(SubOn(2).channel_mask, 0u);
    EXPECT_EQ(SubOn(2).input_use, 0u);
    EXPECT_EQ(SubOn(2).input_cable[3], 0);
}
TEST_F(Walks, MarkingForwardAndBack)
{
    char text[WIZARD_SPEAKER_TEXT_SIZE];
    CURRENT_ID = 1;
    std::vector<std::string> seen;
    // The text is read only after a true answer. Unlike GetNextID, the call that finds no further
    // monitor does move CURRENT_ID, to 125.
    while (KVT->FindNextSpeakerForMark(text))
        seen.push_back(text);
    // Each text is the name, a comma and the model. These records have no name of their own, so
    // one is made from model and serial: D412X with 5003 gives "D412X [5003]".
    EXPECT_EQ(seen, (std::vector<std::string>{"D412X [5003], D412X", "T103X [5005], T103X", "D412X [5008], D412X"}));
    EXPECT_EQ(CURRENT_ID, 125);
    EXPECT_FALSE(TERMINATED);

    // Back from the end: each step back clears the monitor's assignment.
    two* last = MonitorOfRid(8);
    // Mask bit 6 and slot 6 of ADDED_CHA belong together. The step back has to clear the mask and
    // also release the slot, or the channel would still count as given away.
    last->cable = 4;
    last->channel_mask = 1u << 6;
    ADDED_CHA[6] = true;
    std::strcpy(last->name, "Centre");
    ASSERT_TRUE(KVT->FindPrevSpeakerForMark(text));
    EXPECT_EQ(CURRENT_ID, 8);
    EXPECT_EQ(last->cable, 0);
    EXPECT_EQ(last->channel_mask, 0u);
    EXPECT_FALSE(ADDED_CHA[6]);
    EXPECT_STREQ(text, "D412X [5008], D412X") << "the cleared name is made again";
    ASSERT_TRUE(KVT->FindPrevSpeakerForMark(text));
    ASSERT_TRUE(KVT->FindPrevSpeakerForMark(text));
    EXPECT_EQ(CURRENT_ID, 3);
    // Set to true so that the check below shows the failed step clearing it. That step also moves
    // the current node from 3 down to 2.
    TERMINATED = true;
    EXPECT_FALSE(KVT->FindPrevSpeakerForMark(text)) << "at the first monitor";
    EXPECT_EQ(CURRENT_ID, 2);
    EXPECT_FALSE(TERMINATED);

    // Puts the position back behind the last monitor, the place from which FindPrevSpeakerForMark
    // starts its way down.
    KVT->BackToLSMark();
    EXPECT_EQ(CURRENT_ID, 125);
}

TEST_F(Walks, ConnectionWalkUpTakesSubwoofersThenMonitors)
{
    // The argument 1 starts the walk at the low end with the subwoofer search on. The RIDs are
    // then run through twice, first for subwoofers (2, 6) and then from the bottom again for
    // monitors (3, 5, 8).
    KVT->StartConnectionDefinition(1);
    EXPECT_EQ(CURRENT_ID, 1);
    EXPECT_TRUE(SUB_SEARCH);
    std::vector<int> order;
    while (KVT->SearchNodesUp())
        order.push_back(CURRENT_ID);
    EXPECT_EQ(order, (std::vector<int>{2, 6, 3, 5, 8}));
    EXPECT_TRUE(SEARCH_DONE);
    EXPECT_FALSE(SUB_SEARCH);

    // The first walk has used up the position and the flags, so this start has to set them anew;
    // otherwise the search would end at once.
    KVT->StartPlacementDefinition(1);
    order.clear();
    while (KVT->SearchNodesUp())
        order.push_back(CURRENT_ID);
    EXPECT_EQ(order, (std::vector<int>{3, 5, 8})) << "the placement walk takes the monitors only";
}

TEST_F(Walks, ConnectionWalkDownTakesMonitorsThenSubwoofersInADigitalSystem)
{
    // The analog round comes second on purpose: the digital round leaves SEARCH_DONE true, so the
    // false expected below also shows that a new start does not carry the flag over.
    for (bool digital : {true, false}) {
        SCOPED_TRACE(digital);
        volume.digital_signal = digital;
        // The argument 2 starts at the high end, 125, with the monitors first, which is the
        // reverse of the walk up.
        KVT->StartConnectionDefinition(2);
        EXPECT_EQ(CURRENT_ID, 125);
        EXPECT_FALSE(SUB_SEARCH);
        std::vector<int> order;
        while (KVT->SearchNodesDown())
            order.push_back(CURRENT_ID);
        EXPECT_EQ(CURRENT_ID, 125);
        if (digital) {
            EXPECT_EQ(order, (std::vector<int>{8, 5, 3, 6, 2}));
            EXPECT_TRUE(SEARCH_DONE);
            EXPECT_FALSE(SUB_SEARCH);
        } else {
            EXPECT_EQ(order, (std::vector<int>{8, 5, 3})) << "an analog system never reaches the subwoofers";
            EXPECT_FALSE(SEARCH_DONE);
            EXPECT_TRUE(SUB_SEARCH);
        }
    }
    // With the position at 1 there is no node further down to step to.
    CURRENT_ID = 1;
    EXPECT_FALSE(KVT->SearchNodesDown());
}

TEST_F(Walks, NodesLeftBelowTheCurrentNode)
{
    // The search looks strictly below the current node. From 3 the subwoofer on 2 is found, but
    // from 2 itself nothing is left, although 6 also holds one higher up.
    const struct {
        int current, bits;
        bool left;
    } cases[] = {
        {3, REF_SUBWOOFER, true},
        {2, REF_SUBWOOFER, false},
        {5, REF_TWO_WAY | REF_THREE_WAY, true},
        {3, REF_TWO_WAY | REF_THREE_WAY, false},
        {125, REF_NOT_SUPPORTED, true},
        {9, REF_NOT_SUPPORTED, false},
        {125, REF_INDEX_MASK, false}, // index bits name no type
    };
    for (const auto& c : cases) {
        CURRENT_ID = c.current;
        EXPECT_EQ(KVT->CheckNodesLeft(c.bits), c.left) << c.current << " " << c.bits;
    }
}

TEST_F(Walks, ClearMonitorSettingsFreesOnlyASlotOfTheLayout)
{
    two* m = MonitorOfRid(3);
    // Bits 0 to 11 of a monitor's mask stand for slots of the layout: 1u << 11 frees slot 11,
    // while bits 12, 23 and 31 free none. An empty mask frees none either.
    const struct {
        uint32_t mask;
        int freed; // -1: none
    } cases[] = {{1u << 5, 5}, {1u << 11, 11}, {1u << 12, -1}, {1u << 23, -1}, {1u << 31, -1}, {0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        // Marks all slots as taken again for each case, so the one slot that turns false is the
        // one this call released.
        KVT->SetAddedChannels();
        m->channel_mask = c.mask;
        m->cable = 12;
        m->input_select = 2;
        m->groups_a = m->groups_b = 7;
        std::strcpy(m->name, "Rear");
        CURRENT_ID = 3;
        KVT->ClearMonitorSettings();
        for (int s = 0; s < ADDED_CHA_SLOTS; ++s)
            EXPECT_EQ(ADDED_CHA[s], s != c.freed) << s;
        EXPECT_EQ(m->cable, 0);
        EXPECT_EQ(m->channel_mask, 0u);
        EXPECT_EQ(m->input_select, 0u);
        EXPECT_EQ(m->groups_a | m->groups_b, 0u);
        EXPECT_EQ(m->name[0], '\0');
    }
    // Not a monitor: nothing.
    CURRENT_ID = 2;
    // RID 2 is now the current node. Clearing monitor settings must leave its mask of 5 alone, and
    // only the subwoofer call may set it to zero.
    SubOn(2).channel_mask = 5;
    KVT->ClearMonitorSettings();
    EXPECT_EQ(SubOn(2).channel_mask, 5u);
    KVT->ClearSubwooferSettings();
    EXPECT_EQ(SubOn(2).channel_mask, 0u);
}

TEST_F(Walks, AFlaggedRecordReferenceIsNeverARunningId)
{
    // The offline two-way: GetRunningIDOfSerial puts it on the spare entry 0 and answers its type;
    // the application then makes that answer the current node.
    const int answer = KVT->GetRunningIDOfSerial(5010);
    // The answer is not a RID but a type flag with a low part, so using it directly as an index
    // would reach far beyond the node tables.
    ASSERT_EQ(answer, 0x20001);
    KVT->SetCurrentID(answer);
    char text[WIZARD_SPEAKER_TEXT_SIZE];
    KVT->GetModelAndName(text);
    EXPECT_STREQ(text, "Offline, D512X") << "the record it names";
    KVT->SetRapidSystem(5, NameTable().names);
    std::string right = "Right";
    KVT->DoMonitorSettings(right.data());
    // The settings reach the offline record through the spare entry: "Right" in layout 5 means
    // cable 1 and mask 2, which is bit 1.
    EXPECT_EQ(two_way.back().cable, 1);
    EXPECT_EQ(two_way.back().channel_mask, 2u);
    KVT->ClearMonitorSettings();
    EXPECT_EQ(two_way.back().cable, 0);

    // The walks treat it as the spare entry, never as a position far past the tables.
    for (int32_t id : {0x20001, 0x40001, 0x10001, 0x800000, 0x7FFFFFFF, -5, 128, 200}) {
        SCOPED_TRACE(id);
        // The id is put back before each walk because the walks store a new position in
        // CURRENT_ID, and the following call would otherwise start from a valid one.
        CURRENT_ID = id;
        const int prev = KVT->GetPrevID();
        EXPECT_TRUE(prev == 1 || IsNodeRid(prev));
        CURRENT_ID = id;
        const int next = KVT->GetNextID();
        EXPECT_TRUE(next == 125 || IsNodeRid(next));
        CURRENT_ID = id;
        KVT->CheckNodesLeft(REF_SUBWOOFER);
        KVT->SearchNodesDown();
        CURRENT_ID = id;
        KVT->SearchNodesUp();
        CURRENT_ID = id;
        KVT->MakeSound();
        KVT->GetModelAndName(text);
        KVT->ClearMonitorSettings();
        KVT->ClearSubwooferSettings();
        KVT->DoSubwooferSettings();
    }
    // One type flag leads to the spare entry for that type, and a plain RID such as 124 comes back
    // unchanged. Other values, such as a negative one or 0x30001 with two flags set, give -1.
    EXPECT_EQ(KvtWizardNodeSlot(0x10001), SPARE_SUB_RID);
    EXPECT_EQ(KvtWizardNodeSlot(0x40001), SPARE_MONITOR_RID);
    EXPECT_EQ(KvtWizardNodeSlot(0x800000), -1);
    EXPECT_EQ(KvtWizardNodeSlot(0x30001), -1) << "two type bits";
    EXPECT_EQ(KvtWizardNodeSlot(-1), -1);
    EXPECT_EQ(KvtWizardNodeSlot(124), 124);
}

// ---- State entry points ---------------------------------------------------------------------------

TEST_F(Walks, ModeTexts)
{
    char out[WIZARD_MODE_TEXT_SIZE];
    // The wire mode counts only in a digital system: with digital off, dual_wire makes no
    // difference to the text.
    const struct {
        bool digital, dual;
        const char* text;
    } cases[] = {{false, false, "Analog"},
                 {false, true, "Analog"},
                 {true, false, "Digital Single Wire"},
                 {true, true, "Digital Dual Wire"}};
    for (const auto& c : cases) {
        volume.digital_signal = c.digital;
        volume.dual_wire = c.dual;
        KVT->Mode(out);
        EXPECT_STREQ(out, c.text);
    }
    // A null buffer is accepted; the check is simply that the call returns.
    KVT->Mode(nullptr);
}

TEST_F(Walks, StartWizardBeginsASingleWireSetupWithoutCablesOrGroups)
{
    volume.digital_signal = false;
    volume.dual_wire = true;
    volume.cable_total = 5;
    volume.cables_added = 7;
    volume.group_count = 4;
    CURRENT_CABLE = 3;
    // Fills each field with a value that differs from its cleared state, so that a field the reset
    // skipped would show up below.
    for (int i = 0; i < CABLE_SLOTS; ++i) {
        std::strcpy(volume.channel_names_a[i], "A");
        std::strcpy(volume.channel_names_b[i], "B");
        volume.channel_type_a[i] = volume.channel_type_b[i] = 1;
        volume.bass_managed_a[i] = volume.bass_managed_b[i] = true;
    }
    for (auto& g : volume.group_names)
        std::strcpy(g, "G");
    TERMINATED = true;
    KVT->StartWizard(true);
    EXPECT_TRUE(volume.digital_signal);
    EXPECT_FALSE(volume.dual_wire);
    EXPECT_EQ(volume.cable_total, 0);
    EXPECT_EQ(volume.cables_added, 0);
    EXPECT_EQ(volume.group_count, 0);
    EXPECT_EQ(CURRENT_CABLE, 0);
    for (int i = 0; i < CABLE_CLEAR_SLOTS; ++i) {
        EXPECT_EQ(volume.channel_names_a[i][0], '\0');
        EXPECT_EQ(volume.channel_names_b[i][0], '\0');
        EXPECT_EQ(volume.channel_type_a[i] | volume.channel_type_b[i], 0);
        EXPECT_FALSE(volume.bass_managed_a[i] || volume.bass_managed_b[i]);
    }
    for (auto& g : volume.group_names)
        EXPECT_EQ(g[0], '\0');
    EXPECT_TRUE(KVT->GetRapidWizard());
    EXPECT_FALSE(TERMINATED);
    KVT->StartWizard(false);
    EXPECT_FALSE(KVT->GetRapidWizard());
}

TEST_F(Walks, FlagsAndDefaults)
{
    KVT->SetWizardNew(true);
    EXPECT_TRUE(KVT->GetWizardNew());
    KVT->SetWizardFromMain(true);
    EXPECT_TRUE(KVT->GetWizardFromMain());
    KVT->SetTerminated(true);
    EXPECT_TRUE(KVT->GetTerminated());
    KVT->SetRapidWizard();
    EXPECT_TRUE(KVT->GetRapidWizard());
    KVT->ResetRapidWizard();
    EXPECT_FALSE(KVT->GetRapidWizard());

    // A new setup's wizard keeps its step flag through the connection start; otherwise it clears.
    WIZARD_NEW = true;
    TERMINATED = true;
    KVT->StartConnection();
    EXPECT_TRUE(TERMINATED);
    WIZARD_NEW = false;
    KVT->StartConnection();
    EXPECT_FALSE(TERMINATED);

    WIZARD_SAVED = true;
    KVT->SetDefaultsLevels();
    EXPECT_EQ(volume.preset_level_1, -60);
    EXPECT_EQ(volume.preset_level_2, -80);
    EXPECT_EQ(volume.preset_level_3, -100);
    EXPECT_EQ(volume.startup_level, -100);
    EXPECT_EQ(volume.spl_calibration_level, 70.0f);
    EXPECT_TRUE(volume.spl_display_off);
    EXPECT_FALSE(KVT->GetWizardSaved());
    // The rapid wizard's defaults are the same, and touch nothing else.
    const vol levels = volume;
    // Zeroes the levels, so that values equal to the copy can only come from SetDefaultsForRapid.
    // cable_total is set afterwards as a marker that the call must leave alone.
    std::memset(static_cast<void*>(&volume), 0, sizeof volume);
    volume.cable_total = 2;
    WIZARD_SAVED = true;
    KVT->SetDefaultsForRapid();
    EXPECT_EQ(volume.preset_level_1, levels.preset_level_1);
    EXPECT_EQ(volume.preset_level_2, levels.preset_level_2);
    EXPECT_EQ(volume.preset_level_3, levels.preset_level_3);
    EXPECT_EQ(volume.startup_level, levels.startup_level);
    EXPECT_EQ(volume.spl_calibration_level, levels.spl_calibration_level);
    EXPECT_TRUE(volume.spl_display_off);
    EXPECT_EQ(volume.cable_total, 2);
    EXPECT_FALSE(WIZARD_SAVED);

    volume.cable_total = 4;
    TERMINATED = true;
    EXPECT_EQ(KVT->BackToCableDef(), 4);
    EXPECT_EQ(CURRENT_CABLE, 4);
    EXPECT_FALSE(TERMINATED);
    volume.cable_total = 1000; // from a damaged file: the current cable stays on the table
    EXPECT_EQ(KVT->BackToCableDef(), CABLE_SLOTS);

    CURRENT_CABLE = 3;
    TWO_WAY_SEARCH = true;
    KVT->StartConncetionResult();
    EXPECT_EQ(CURRENT_CABLE, 0);
    EXPECT_TRUE(SUB_SEARCH);
    EXPECT_FALSE(TWO_WAY_SEARCH);
    SUB_SEARCH = false;
    TWO_WAY_SEARCH = true;
    // Sets the same two search flags as the call before; they are turned the wrong way first, so
    // the change is visible.
    KVT->ConnectioResultSearchReset();
    EXPECT_TRUE(SUB_SEARCH);
    EXPECT_FALSE(TWO_WAY_SEARCH);
}

TEST_F(Walks, IntroductionCanGoBackAfterAFirstWizard)
{
    // mkdtemp replaces the X characters in place, which is why this is a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/kvt-wizard-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    std::string sys = std::string(tmpl) + "/";
    KVT->SetSystemDir(sys.data());
    // Demo mode has to be off here, because with it on the answer is true even for a wizard opened
    // from the main window, as the last check shows.
    DEMO_MODE.store(false);
    WIZARD_FROM_MAIN = false;
    EXPECT_FALSE(KVT->IntroductionCanGoBack()) << "no wizard completed yet";
    KVT->SetWizardDone();
    EXPECT_TRUE(KVT->IntroductionCanGoBack());
    WIZARD_FROM_MAIN = true;
    EXPECT_FALSE(KVT->IntroductionCanGoBack());
    DEMO_MODE.store(true);
    EXPECT_TRUE(KVT->IntroductionCanGoBack());
    std::string none;
    // The setting is replaced before the folder is deleted, so later tests are not pointed at a
    // folder that is gone. The error code keeps a failed delete from throwing.
    KVT->SetSystemDir(none.data());
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
}

TEST_F(Walks, NewWizardInDemoModeClearsTheSetup)
{
    std::strcpy(volume.group_names[0], "Old");
    volume.cable_total = 3;
    volume.preset_level_1 = -4;
    KVT->StartNewWizard();
    EXPECT_TRUE(two_way.empty() && three_way.empty() && subi.empty());
    for (int rid = 0; rid < NODE_TABLE_SIZE; ++rid) {
        EXPECT_EQ(UID[rid], 0) << rid;
        EXPECT_EQ(Node_Array[rid], 0) << rid;
    }
    EXPECT_EQ(Nodes_Online, 1);
    EXPECT_EQ(volume.group_names[0][0], '\0');
    EXPECT_EQ(volume.cable_total, 0);
    // The level is 0 and not the -60 that SetDefaultsLevels gives: a new setup starts with cleared
    // levels and sets only the calibration level and the display switch.
    EXPECT_EQ(volume.preset_level_1, 0);
    EXPECT_EQ(volume.spl_calibration_level, 70.0f);
    EXPECT_TRUE(volume.spl_display_off);
    EXPECT_TRUE(KVT->GetWizardNew());
    EXPECT_TRUE(KVT->GetWizardFromMain());
}
