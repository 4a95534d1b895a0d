// Whole setup wizards on the simulated network: a new setup scanned from a mixed network, built by
// the manual wizard (cable pages, marking, connection walk, groups) and by the rapid wizard (a
// predefined layout), then saved and read back through the setup files. The expected records are
// written out below from the wizard's rules; they are checked against what the engine built, and
// what is read back is checked byte for byte against what was saved.
#include "WizardFixture.h"

#include "../common/EngineOnSimNet.h"
#include "../common/SetupRecords.h"
#include "KVTProtocol.h"
#include "Link.h"
#include "SimNetHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace simnet;
using namespace wizard_test;

namespace {

class WizardOnSimNet : public test_common::EngineOnSimNetSuite<ResetEngineState> {
protected:
    // A new setup (the loudspeakers found get new records) in a system folder of its own.
    void SetUp() override
    {
        EngineOnSimNetSuite::SetUp();
        if (HasFatalFailure())
            return;
        char tmpl[] = "/tmp/kvt-wizard-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        std::filesystem::create_directories(root_ + "/sys");
        std::string sys = root_ + "/sys/";
        KVT->SetSystemDir(sys.data());
    }
    void TearDown() override
    {
        EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
        std::string none;
        KVT->SetSystemDir(none.data());
        ResetEngineState();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // The loudspeakers of the network, by unique ID.
    int Add(int kind, uint32_t uid, const char* model)
    {
        const int h = sim.add(kind, uid, model);
        handles_[uid] = h;
        return h;
    }
    int RidOf(uint32_t uid) const { return sim->GetRid(handles_.at(uid)); }
    // The status poll stops an identification sound on its third call.
    static void StatusPolls()
    {
        for (int i = 0; i < 3; ++i)
            KVT->HandleIdTone();
    }

    // Saves the setup the wizard built, clears the engine's records and reads the file back; the
    // records read must equal the records saved, byte for byte.
    void SaveAndReadBack()
    {
        char userPath[256] = "", written[256] = "";
        ASSERT_TRUE(KVT->NewSetupSave(userPath, written)) << static_cast<int>(LastSetupFileResult());
        EXPECT_TRUE(KVT->GetWizardSaved());
        const vol system = volume;
        const std::vector<two> twos = two_way;
        const std::vector<three> threes = three_way;
        const std::vector<sub> subs = subi;
        two_way.clear();
        three_way.clear();
        subi.clear();
        std::memset(static_cast<void*>(&volume), 0, sizeof volume);
        SyncRecordCounts();
        KVT->SetFileOpen(written, written);
        ASSERT_TRUE(KVT->ReadBinaryFile(false)) << static_cast<int>(LastSetupFileResult());
        EXPECT_EQ(0, std::memcmp(&volume, &system, sizeof volume));
        ASSERT_EQ(two_way.size(), twos.size());
        ASSERT_EQ(three_way.size(), threes.size());
        ASSERT_EQ(subi.size(), subs.size());
        for (std::size_t i = 0; i < twos.size(); ++i)
            EXPECT_EQ(0, std::memcmp(&two_way[i], &twos[i], sizeof(two))) << "two-way " << i;
        for (std::size_t i = 0; i < threes.size(); ++i)
            EXPECT_EQ(0, std::memcmp(&three_way[i], &threes[i], sizeof(three))) << "three-way " << i;
        for (std::size_t i = 0; i < subs.size(); ++i)
            EXPECT_EQ(0, std::memcmp(&subi[i], &subs[i], sizeof(sub))) << "subwoofer " << i;
    }

    struct MonitorExpect {
        uint32_t serial;
        const char* name;
        int cable;
        uint32_t mask, select, groupsA, groupsB;
    };
    void ExpectMonitors(const std::vector<MonitorExpect>& table)
    {
        for (const MonitorExpect& e : table) {
            SCOPED_TRACE(e.serial);
            const two* m = test_common::MonitorWithSerial(e.serial);
            ASSERT_NE(m, nullptr);
            EXPECT_STREQ(m->name, e.name);
            EXPECT_EQ(m->cable, e.cable);
            EXPECT_EQ(m->channel_mask, e.mask);
            EXPECT_EQ(m->input_select, e.select);
            EXPECT_EQ(m->groups_a, e.groupsA);
            EXPECT_EQ(m->groups_b, e.groupsB);
        }
    }

    std::map<uint32_t, int> handles_;
    std::string root_;
};

// A mixed network: three two-ways, two three-ways (one without distributed bass management), a
// subwoofer and a device of a model the engine does not support. The race hands the running IDs
// in the order of the unique IDs.
constexpr uint32_t kA = 0x1001, kB = 0x1002, kC = 0x1003, kD = 0x1004, kE = 0x1005, kSub = 0x1006, kOther = 0x1007;

void AddMixed(std::map<uint32_t, int>& handles, const SimNetHarness& sim)
{
    handles[kA] = sim.addTwoWay(kA, "D412X");
    handles[kB] = sim.addThreeWay(kB, "T103X");
    handles[kC] = sim.addTwoWay(kC, "D512X");
    handles[kD] = sim.addThreeWay(kD, "D612X");
    handles[kE] = sim.addThreeWay(kE, "T101X");
    handles[kSub] = sim.addSubwoofer(kSub, "S931X");
    handles[kOther] = sim.add(SIMNET_OTHER, kOther, "X100Z");
}
} // namespace

TEST_F(WizardOnSimNet, NewWizardKeepsTheRunningIdsItsScanGave)
{
    AddMixed(handles_, sim);
    ASSERT_TRUE(KVT->CheckNewNodes()); // a setup in use: the nodes already hold running IDs
    sim->ClearFrames();
    KVT->StartNewWizard();
    // Every node raced again and holds a running ID that the node table knows.
    for (const auto& [uid, h] : handles_) {
        SCOPED_TRACE(uid);
        const int rid = sim->GetRid(h);
        ASSERT_TRUE(IsNodeRid(rid)) << sim.dump();
        EXPECT_EQ(Node_Array[rid], static_cast<int32_t>(uid));
    }
    EXPECT_EQ(Nodes_Online, 1 + 7);
    EXPECT_EQ(TWOWAYS, 2);
    EXPECT_EQ(THREEWAYS, 3);
    EXPECT_EQ(SUBWOOFERS, 1);
    EXPECT_EQ(UID[RidOf(kOther)], REF_NOT_SUPPORTED);
    EXPECT_EQ(sim.framesWith(CID_SOFT_RESET).size(), 1u);
    EXPECT_TRUE(KVT->GetWizardNew());
    EXPECT_TRUE(KVT->GetWizardFromMain());

    // So the poll reaches every one of them and none is lost.
    sim->ClearFrames();
    int current = -1;
    EXPECT_FALSE(KVT->CheckOldNodes(current));
    for (const auto& [uid, h] : handles_)
        EXPECT_EQ(sim.framesTo(static_cast<uint8_t>(sim->GetRid(h))).size(), 1u) << uid;
    EXPECT_EQ(current, -1);
    EXPECT_EQ(TWOWAYS + THREEWAYS + SUBWOOFERS, 6);
}

TEST_F(WizardOnSimNet, RapidWizardBuildsLayoutFiveFromAScan)
{
    AddMixed(handles_, sim);
    KVT->StartNewWizard();
    KVT->StartWizard(true);
    for (const auto& [uid, h] : handles_)
        EXPECT_EQ(sim->GetGroupCode(h), 7) << "every loudspeaker back to normal";
    NameTable table;
    KVT->SetRapidSystem(5, table.names);
    EXPECT_TRUE(KVT->NumbersMatch()) << "five monitors and a subwoofer; the unsupported device counts for nothing";
    GroupNameList groups;
    KVT->AddGroupData(groups.names);
    KVT->ClearAddedChannels();
    ASSERT_EQ(CURRENT_ID, 1);

    // Marking: each monitor sounds in turn and takes the first channel still without one.
    char text[WIZARD_SPEAKER_TEXT_SIZE];
    std::vector<std::string> marked;
    while (KVT->FindNextSpeakerForMark(text)) {
        const int h = sim->FindByRid(CURRENT_ID);
        EXPECT_EQ(sim->GetGroupCode(h), 12) << "the marked loudspeaker is under attention and plays";
        uint8_t signal[16];
        EXPECT_GT(sim->GetTestSignal(h, signal, sizeof signal), 0) << "its identification sound";
        marked.push_back(text);
        char channel[CHANNEL_NAME_SIZE];
        int slot = 0;
        ASSERT_TRUE(KVT->FindChannelsForRapid(channel, slot));
        KVT->DoMonitorSettings(channel);
        StatusPolls();
    }
    EXPECT_EQ(marked,
              (std::vector<std::string>{"D412X [4097], D412X", "T103X [4098], T103X", "D512X [4099], D512X",
                                        "D612X [4100], D612X", "T101X [4101], T101X"}));
    char channel[CHANNEL_NAME_SIZE];
    int slot = 0;
    EXPECT_FALSE(KVT->FindChannelsForRapid(channel, slot)) << "every channel has its loudspeaker";
    KVT->SetDefaultsForRapid();

    // The layout's cables and groups.
    EXPECT_TRUE(volume.digital_signal);
    EXPECT_FALSE(volume.dual_wire);
    EXPECT_EQ(volume.cable_total, 3);
    EXPECT_STREQ(volume.channel_names_b[2], "LFE");
    EXPECT_EQ(volume.channel_type_b[2], CHANNEL_LFE);
    const int32_t order[] = {1, 5, 2, 4, 3, 6, 0, 0};
    EXPECT_EQ(0, std::memcmp(volume.channel_order, order, sizeof order));
    EXPECT_EQ(volume.group_count, 3);
    EXPECT_STREQ(volume.group_names[0], "Surround");
    EXPECT_STREQ(volume.group_names[1], "Stereo");
    EXPECT_STREQ(volume.group_names[2], "Film");
    EXPECT_EQ(volume.preset_level_1, -60);
    EXPECT_EQ(volume.startup_level, -100);

    // The monitors in the order they were marked, on the layout's channels with its groups.
    ExpectMonitors({
        {kA, "Left", 1, 1, 1, 3, 0},
        {kB, "Right", 1, 2, 2, 0, 3},
        {kC, "Left Surround", 2, 4, 1, 5, 0},
        {kD, "Right Surround", 2, 8, 2, 0, 5},
        {kE, "Centre", 3, 16, 1, 1, 0},
    });
    // The subwoofer, passed after the last monitor, on the layout's connection.
    const sub* s = test_common::SubwooferWithSerial(kSub);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "S931X [4102]");
    const int32_t cables[4] = {1, 2, 0, 3};
    EXPECT_EQ(0, std::memcmp(s->input_cable, cables, sizeof cables));
    EXPECT_EQ(s->channel_mask, 63u);
    EXPECT_EQ(s->input_use, 207u);
    const uint32_t words[4][2] = {{3, 3}, {5, 5}, {0, 0}, {1, 1}};
    EXPECT_EQ(0, std::memcmp(s->input_groups, words, sizeof words));
    EXPECT_EQ(s->lfe_channel, 8);

    SaveAndReadBack();
    ExpectMonitors({{kE, "Centre", 3, 16, 1, 1, 0}});
}

TEST_F(WizardOnSimNet, ManualWizardBuildsCablesConnectionsAndGroups)
{
    constexpr uint32_t kLeft = 0x2001, kRight = 0x2002, kCentre = 0x2003, kBass = 0x2004;
    Add(SIMNET_TWO_WAY, kLeft, "D412X");
    Add(SIMNET_TWO_WAY, kRight, "D412X");
    Add(SIMNET_THREE_WAY, kCentre, "T103X");
    Add(SIMNET_SUBWOOFER, kBass, "S931X");
    KVT->StartNewWizard();
    KVT->StartWizard(false);

    // The defaults of a new manual wizard: digital single-wire, no cables, no groups.
    char mode[WIZARD_MODE_TEXT_SIZE];
    KVT->Mode(mode);
    EXPECT_STREQ(mode, "Digital Single Wire");
    EXPECT_EQ(KVT->CableTotal(), 0);
    EXPECT_EQ(KVT->GetNumberOfGroups(), 0);
    EXPECT_FALSE(KVT->GetRapidWizard());

    // Cable pages: two cables with their default names, channel B of cable 2 the LFE.
    KVT->StartCableAdd();
    char a[CHANNEL_NAME_SIZE], b[CHANNEL_NAME_SIZE], ta = 0, tb = 0;
    for (int c = 1; c <= 2; ++c) {
        KVT->AddNewCable();
        KVT->GetChannelType(ta, tb);
        ASSERT_TRUE(KVT->DefineAudioCable(a, b));
        EXPECT_EQ(std::string(a), "Channel " + std::to_string(c) + "A");
        EXPECT_EQ(std::string(b), "Channel " + std::to_string(c) + "B");
    }
    KVT->ChangeRightType(CHANNEL_LFE);
    KVT->SetChannelNames(a, b);
    EXPECT_EQ(KVT->CableTotal(), 2);
    const int32_t order[] = {1, 2, 3, 4, 0};
    EXPECT_EQ(0, std::memcmp(volume.channel_order, order, sizeof order));

    // Marking: each monitor sounds and is put on its channel.
    struct Assign {
        uint32_t serial;
        int cable;
        bool a, b;
    } assign[] = {{kLeft, 1, true, false}, {kRight, 1, false, true}, {kCentre, 2, true, false}};
    KVT->SetCurrentID(1);
    char text[WIZARD_SPEAKER_TEXT_SIZE];
    for (const Assign& as : assign) {
        ASSERT_TRUE(KVT->FindNextSpeakerForMark(text));
        EXPECT_EQ(CURRENT_ID, RidOf(as.serial));
        EXPECT_EQ(sim->GetGroupCode(handles_[as.serial]), 12);
        KVT->SetMonCable(as.cable);
        KVT->SetMonChan(as.a, as.b);
        StatusPolls();
    }
    EXPECT_FALSE(KVT->FindNextSpeakerForMark(text));
    EXPECT_EQ(CURRENT_ID, 125);

    // The connection walk: the subwoofer first, then the monitors.
    KVT->StartConnectionDefinition(1);
    ASSERT_TRUE(KVT->SearchNodesUp());
    EXPECT_EQ(CURRENT_ID, RidOf(kBass));
    KVT->SetCable(0, 1);
    KVT->ToggleSubwooferInput(true, true, 0);
    KVT->ToggleSubwooferInput(false, true, 0);
    KVT->SetCable(3, 2);
    KVT->ToggleSubwooferInput(false, true, 3);
    std::vector<int> walked;
    while (KVT->SearchNodesUp())
        walked.push_back(CURRENT_ID);
    EXPECT_EQ(walked, (std::vector<int>{RidOf(kLeft), RidOf(kRight), RidOf(kCentre)}));
    EXPECT_TRUE(SEARCH_DONE);

    // One group holding every channel.
    KVT->SetNumberOfGroups(1);
    KVT->SetCurrentGroup(1);
    std::string main = "Main";
    KVT->StoreGroupName(main.data());
    for (int p = 0, out = 0; KVT->CheckCablesForGroup(p, out);) {
        bool member = false;
        char label[WIZARD_SPEAKER_TEXT_SIZE];
        for (int rid = 2; KVT->SearchSubsFromGroup(out, label, member, true, rid);) { }
        for (int rid = 2; KVT->SearchMonFromGroup(out, label, member, true, rid);) { }
    }
    KVT->SetDefaultsLevels();

    // Worked out by hand: single-wire channel bits (monitor A 2(c-1), B 2(c-1)+1), input A 1, B 2,
    // every channel in group 1 on its own side.
    ExpectMonitors({
        {kLeft, "D412X [8193]", 1, 1, 1, 1, 0},
        {kRight, "D412X [8194]", 1, 2, 2, 0, 1},
        {kCentre, "T103X [8195]", 2, 4, 1, 1, 0},
    });
    const sub* s = test_common::SubwooferWithSerial(kBass);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "S931X [8196]");
    const int32_t cables[4] = {1, 0, 0, 2};
    EXPECT_EQ(0, std::memcmp(s->input_cable, cables, sizeof cables));
    EXPECT_EQ(s->input_use, 0x83u) << "input 1 A and B, input 4 B";
    EXPECT_EQ(s->channel_mask, 0x0Bu) << "1A, 1B, 2B";
    EXPECT_EQ(s->lfe_channel, 8) << "the LFE on a channel B";
    const uint32_t words[4][2] = {{1, 1}, {0, 0}, {0, 0}, {0, 1}};
    EXPECT_EQ(0, std::memcmp(s->input_groups, words, sizeof words));
    EXPECT_STREQ(volume.group_names[0], "Main");
    EXPECT_EQ(volume.preset_level_2, -80);

    SaveAndReadBack();
}

TEST_F(WizardOnSimNet, AnOfflineRecordMadeCurrentSendsNothing)
{
    AddMixed(handles_, sim);
    ASSERT_TRUE(KVT->CheckNewNodes());
    // A record of the setup whose loudspeaker is not on the bus.
    two offline = ClearedRecord<two>();
    offline.serial = 0x3333;
    std::strcpy(offline.model, "D412X");
    std::strcpy(offline.name, "Away");
    two_way.push_back(offline);
    SyncRecordCounts();
    sim->ClearFrames();
    // The answer (its type bit + 1) is no entry of the node table: refused, and the spare entry
    // that GetRunningIDOfSerial pointed at the record stays current.
    KVT->SetCurrentID(KVT->GetRunningIDOfSerial(0x3333));
    ASSERT_EQ(CURRENT_ID, SPARE_MONITOR_RID);
    KVT->MakeSound();
    char text[WIZARD_SPEAKER_TEXT_SIZE];
    KVT->GetModelAndName(text);
    EXPECT_STREQ(text, "Away, D412X");
    KVT->ClearMonitorSettings();
    CURRENT_ID = REF_SUBWOOFER + 1;
    KVT->SearchNodesDown();
    EXPECT_EQ(sim.frames().size(), 0u) << sim.dump();
    // The walk from it starts at the first node.
    CURRENT_ID = REF_TWO_WAY + 1;
    EXPECT_EQ(KVT->GetNextID(), RidOf(kA));
    EXPECT_TRUE(sim.framesTo(0x01).empty()) << "nothing to the interface's address";
}

TEST_F(WizardOnSimNet, DemoModeWizardSendsNothing)
{
    AddMixed(handles_, sim);
    KVT->SetDemoMode(true);
    sim->ClearFrames();
    KVT->StartNewWizard();
    KVT->SetDemoNodes(3, 2, 1);
    KVT->StartWizard(true);
    NameTable table;
    KVT->SetRapidSystem(5, table.names);
    EXPECT_TRUE(KVT->NumbersMatch());
    GroupNameList groups;
    KVT->AddGroupData(groups.names);
    KVT->ClearAddedChannels();
    char text[WIZARD_SPEAKER_TEXT_SIZE];
    int marked = 0;
    while (KVT->FindNextSpeakerForMark(text)) {
        char channel[CHANNEL_NAME_SIZE];
        int slot = 0;
        ASSERT_TRUE(KVT->FindChannelsForRapid(channel, slot));
        KVT->DoMonitorSettings(channel);
        ++marked;
    }
    EXPECT_EQ(marked, 5);
    while (KVT->FindPrevSpeakerForMark(text)) { }
    KVT->StartConnectionDefinition(1);
    while (KVT->SearchNodesUp()) { }
    KVT->StartConnection();
    EXPECT_FALSE(ID_TONE_ON);
    EXPECT_EQ(sim.frames().size(), 0u) << sim.dump();
    for (bool b : ADDED_CHA)
        EXPECT_FALSE(b) << "walking back freed every channel";
    KVT->SetDemoMode(false);
}
