// The engine alone, as the application drives it. The built plug-in is loaded from its bundle in
// the build tree and every entry point is found by name, as the application binds them; the
// simulated network stands in for the HID plug-in. One run goes the whole way of a first day in
// the studio: the launch, a mixed network found, a 5.1 setup made with the rapid wizard, the level
// changed, a channel soloed, the setup saved, the engine closed. A second launch loads the file,
// and the same level and solo are made again: the loudspeakers must receive the same setup, level
// and solo frames as on the first day, and the network must have answered everything it was sent.
#include "KVTTypes.h"
#include "SimNetHarness.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace simnet;

namespace {

// The engine's border: one pointer per built entry point, bound by name (a missing one stays null).
struct EngineApi {
#define KVT_PLANNED(area, name)
#define KVT_ENTRY(area, ret, name, method, params, args, fail) ret(*name) params = nullptr;
#include "KVTEntryPoints.def"
#undef KVT_ENTRY
#undef KVT_PLANNED
};

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The studio: four two-ways, a three-way and a subwoofer, and the channel each monitor is given
// when the wizard makes it sound. The race hands out running IDs by unique ID, so the monitors
// sound in this order.
struct Loudspeaker {
    uint32_t uid;
    int kind;
    const char* model;
    const char* channel; // the monitor's channel of the 5.1 layout; none for the subwoofer
};
const Loudspeaker kStudio[] = {
    {0x2001, SIMNET_TWO_WAY, "D412X", "Left"},           {0x2002, SIMNET_TWO_WAY, "D412X", "Right"},
    {0x2003, SIMNET_THREE_WAY, "D612X", "Centre"},       {0x2004, SIMNET_TWO_WAY, "D412X", "Left Surround"},
    {0x2005, SIMNET_TWO_WAY, "D412X", "Right Surround"}, {0x2006, SIMNET_SUBWOOFER, "S931X", nullptr},
};
constexpr int kLayout51 = 5; // the rapid wizard's preset: three cables, five monitors, a subwoofer
constexpr int kLevel = -60; // the level the user sets (LevelStep units: -30 dB)
constexpr char kSoloed[] = "Left"; // the channel the user solos

// What the loudspeakers receive when the main window comes up on the first group, by running ID:
// each monitor plays its side of its cable (input state 01 channel A, 02 channel B) and is told it
// plays (group code 4); the subwoofer plays both channels of the cables on its inputs 1, 2 and 4
// (state 03) and nothing on input 3, which no cable feeds.
const std::vector<std::string> kMainWindow = {
    "002001: 0D 01 01", "002001: 2B 04", // Left, cable 1 A
    "002002: 0D 01 02", "002002: 2B 04", // Right, cable 1 B
    "002003: 0D 01 01", "002003: 2B 04", // Centre, cable 3 A
    "002004: 0D 01 01", "002004: 2B 04", // Left Surround, cable 2 A
    "002005: 0D 01 02", "002005: 2B 04", // Right Surround, cable 2 B
    "002006: 0D 11 03", "002006: 0D 21 03", "002006: 0D 31 00", "002006: 0D 41 03", "002006: 2B 04",
};

// What the loudspeakers receive when the level is set to -30 dB and Left is soloed: the level
// (10^(-30/20) of 0x7FFFFF is 0x040C37) to all; then, by running ID, each monitor's input state
// (Left's channel A on, every other monitor silent) and its group code (4 playing, 3 a member of
// the active group that does not play); the subwoofer's four inputs (input 1, cable 1, carries Left
// on A and Right on B) and its code; and the level again.
const std::vector<std::string> kLevelAndSolo = {
    "all: 1F 04 0C 37", "002001: 0D 01 01", "002001: 2B 04", // Left
    "002002: 0D 01 00", "002002: 2B 03", // Right
    "002003: 0D 01 00", "002003: 2B 03", // Centre
    "002004: 0D 01 00", "002004: 2B 03", // Left Surround
    "002005: 0D 01 00", "002005: 2B 03", // Right Surround
    "002006: 0D 11 01", "002006: 0D 21 00", "002006: 0D 31 00", "002006: 0D 41 00", "002006: 2B 04", "all: 1F 04 0C 37",
};

// The commands that carry the setup, the level and the solo and mute states to a loudspeaker.
const std::set<uint8_t> kSetupCommands = {bus::kSetInput,      bus::kSetLfe,       bus::kBassManage, bus::kBassManageXo,
                                          bus::kSubDaisyChain, bus::kSwitchBypass, bus::kGroup,      bus::kStandby};
bool IsDspWrite(const SimFrame& f) { return f.cid() == bus::kDspCoeff && !f.data().empty() && !(f.data()[0] & 0x80); }

class EngineEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.loaded()) << sim.error();
        const char* plugin = std::getenv("KVT_ENGINE_PLUGIN");
        ASSERT_TRUE(plugin &&
                    std::string(plugin).ends_with("lib/kvt/PlugIns/KVTEnginePlugin.bundle/KVTEnginePlugin.so"))
            << "KVT_ENGINE_PLUGIN names the engine in its bundle";
        engine_ = dlopen(plugin, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(engine_, nullptr) << dlerror();
        std::vector<std::string> missing;
#define KVT_PLANNED(area, name)
#define KVT_ENTRY(area, ret, name, method, params, args, fail)                                                         \
    kvt.name = reinterpret_cast<decltype(kvt.name)>(dlsym(engine_, #name));                                            \
    if (!kvt.name)                                                                                                     \
        missing.push_back(#name);
#include "KVTEntryPoints.def"
#undef KVT_ENTRY
#undef KVT_PLANNED
        ASSERT_TRUE(missing.empty()) << "not exported: " << ::testing::PrintToString(missing);

        char folder[] = "/tmp/kvt-endtoend-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        root_ = folder;
        std::filesystem::create_directories(root_ / "support");
        std::filesystem::create_directories(root_ / "home" / "Documents");
        setenv("HOME", (root_ / "home").c_str(), 1); // the engine's default setup folder lies below it
        setenv("XDG_CONFIG_HOME", (root_ / "home" / ".config").c_str(), 1);

        for (const Loudspeaker& l : kStudio)
            handle_[l.uid] = sim.add(l.kind, l.uid, l.model);
    }
    void TearDown() override
    {
        // The engine stays loaded, as in the application, which binds it once per process.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // ---- What the application does -------------------------------------------------------------

    // The launch: the engine started, the interface probed, the loudspeakers found and silenced,
    // demo mode off, and the first turns of the 0.5 s connection poll.
    void Launch()
    {
        kvt.Start_KVT();
        Pause(100);
        kvt.LoadStartValues();
        Pause(150);
        std::string system = (root_ / "support").string() + "/";
        kvt.SetSystemDir(system.data());
        if (kvt.Check_Interface() != 0) {
            if (kvt.CheckNewNodes())
                kvt.GroupMode(255, false, false, false);
            kvt.Set_Volume_New(0.0f);
        }
        kvt.ClearStart();
        ASSERT_NE(kvt.PCIF_Online(), 0) << "the simulated interface answers";
        kvt.SetDemoMode(false);
        for (int turn = 0; turn < 3; ++turn)
            ConnectionPoll();
    }
    void ConnectionPoll()
    {
        if (kvt.Check_Interface() == 0)
            return;
        kvt.CheckNewNodes();
        int current = 0;
        kvt.CheckOldNodes(current);
        int twoWays = 0, threeWays = 0, subwoofers = 0;
        kvt.GetNumberOfNodes(twoWays, threeWays, subwoofers);
        if (kvt.IdToneON())
            kvt.HandleIdTone();
    }

    // File > New and the rapid wizard with the 5.1 preset: each monitor sounds in turn and is
    // given its channel from the list of channels still free; the subwoofer takes the preset's
    // connection as the walk passes it.
    void MakeSetupWithRapidWizard()
    {
        kvt.StartNewWizard();
        kvt.StartWizard(true);
        char channelNames[20][50] = {"Left",         "Right",     "Centre",     "Left Surround", "Right Surround",
                                     "Back Centre",  "Left Back", "Right Back", "LFE",           "Stereo Left",
                                     "Stereo Right", "Aux 1",     "Aux 2"};
        std::string groupNames[5] = {"Stereo", "Mono", "Near", "Surround", "Film"};
        char* groups[5];
        for (int g = 0; g < 5; ++g)
            groups[g] = groupNames[g].data();
        kvt.SetRapidSystem(kLayout51, channelNames);
        ASSERT_TRUE(kvt.NumbersMatch()) << "five monitors and a subwoofer fit the 5.1 preset";
        kvt.AddGroupData(groups);
        kvt.ClearAddedChannels();

        char speaker[256];
        std::vector<uint32_t> marked;
        while (kvt.FindNextSpeakerForMark(speaker)) {
            const int rid = MarkedRid();
            const Loudspeaker& l = LoudspeakerOfRid(rid);
            marked.push_back(l.uid);
            EXPECT_EQ(sim->GetGroupCode(handle_.at(l.uid)), 12) << "the marked monitor plays under attention";
            // The table of free channels; the user picks this monitor's channel from it.
            std::vector<std::string> free;
            char channel[64];
            for (int slot = 0; kvt.FindChannelsForRapid(channel, slot);)
                free.push_back(channel);
            ASSERT_NE(std::find(free.begin(), free.end(), l.channel), free.end()) << l.channel << " is offered";
            std::string pick = l.channel;
            kvt.DoMonitorSettings(pick.data());
            for (int turn = 0; turn < 3; ++turn) // the wizard's poll ends the identification sound
                ConnectionPoll();
            ASSERT_FALSE(kvt.IdToneON());
        }
        EXPECT_EQ(marked, (std::vector<uint32_t>{0x2001, 0x2002, 0x2003, 0x2004, 0x2005}));
        kvt.GroupMode(255, false, false, false); // the summary page
        kvt.SetDefaultsForRapid();
    }
    // The running ID of the monitor being marked: the one the wizard put under attention.
    int MarkedRid() const
    {
        for (const Loudspeaker& l : kStudio)
            if (sim->GetGroupCode(handle_.at(l.uid)) == 12)
                return sim->GetRid(handle_.at(l.uid));
        return 0;
    }
    const Loudspeaker& LoudspeakerOfRid(int rid) const
    {
        for (const Loudspeaker& l : kStudio)
            if (sim->GetRid(handle_.at(l.uid)) == rid)
                return l;
        ADD_FAILURE() << "no loudspeaker holds running ID " << rid;
        return kStudio[0];
    }

    // The wizard's save: the engine writes its temporary file, the application copies it to the
    // chosen path; then the hand-over to the main window.
    void SaveSetup(const std::filesystem::path& file)
    {
        std::string path = file.string();
        kvt.ClearPassWord();
        kvt.SetFileOpen(path.data(), path.data());
        char user[512] = "", written[512] = "";
        ASSERT_TRUE(kvt.NewSetupSave(user, written));
        EXPECT_EQ(std::string(user), path);
        std::filesystem::copy_file(written, file, std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(kvt.GetWizardSaved());
        char opened[256] = "";
        kvt.SetKVTOpenedFile(opened);
        EXPECT_EQ(std::string(opened), path);
        kvt.Change_Volume(-100);
        kvt.SetWizardNew(true);
        kvt.SetWizardDone();
        handOver_ = sim->FrameCount();
        kvt.DefineNodes();
    }
    // The load list's Load button.
    void LoadSetup(const std::filesystem::path& file)
    {
        std::string path = file.string();
        int twoWays = 0, threeWays = 0, subwoofers = 0;
        kvt.GetNumberOfNodes(twoWays, threeWays, subwoofers);
        ASSERT_EQ(twoWays + threeWays + subwoofers, 6) << "the launch found the studio";
        kvt.SetFileOpen(path.data(), path.data());
        handOver_ = sim->FrameCount();
        ASSERT_TRUE(kvt.ReadBinaryFile(true));
        kvt.History();
        kvt.DefineNodes();
        kvt.Change_Volume(-140);
    }
    // The main window comes up on the first group: its loudspeakers play, the level is sent.
    void ShowMainWindow(int slider)
    {
        kvt.SetActiveGroup(1);
        kvt.ChangeLoudspeakerStates();
        kvt.DimVolume(false, slider);
    }
    void ChangeLevel(int position)
    {
        char level[64] = "", spl[64] = "";
        kvt.Update_Volume_Text(position, level, spl);
        slider_ = position;
    }
    // The outline's solo button on a channel of the active group: every channel of the group is
    // told whether it plays, the states applied, the level sent again.
    void Solo(const std::string& soloed)
    {
        struct Row {
            std::string name;
            int tag;
        };
        std::vector<Row> rows; // the channels of group 1 as the outline lists them
        int position = 0, entry = 0;
        while (kvt.CheckCablesForGroup(position, entry)) {
            char name[64] = "";
            kvt.GetChannelNameForGroup(entry, name);
            rows.push_back({name, kvt.GetTagForChannel(name)});
        }
        // Every channel of the 5.1 layout belongs to its first group, in the layout's order.
        std::vector<std::string> names;
        for (const Row& r : rows)
            names.push_back(r.name);
        ASSERT_EQ(names,
                  (std::vector<std::string>{"Left [BM]", "Centre [BM]", "Right [BM]", "Right Surround [BM]",
                                            "Left Surround [BM]", "LFE [LFE]"}));
        for (const Row& r : rows)
            kvt.SoloChannel(r.name.starts_with(soloed + " ["), r.tag, true);
        kvt.UpdateLoudspeakerStates();
        kvt.DimVolume(false, slider_);
    }
    void Quit() { kvt.Close_KVT(); }
    // Overnight: every loudspeaker is switched off and on again, so it comes back without a running
    // ID and with the settings of its memory.
    void SwitchStudioOffAndOn()
    {
        for (const auto& [uid, h] : handle_) {
            ASSERT_EQ(sim->RemoveLoudspeaker(h), SIMNET_OK);
            ASSERT_EQ(sim->RejoinLoudspeaker(h, 0), SIMNET_OK);
        }
    }

    // ---- What the loudspeakers received --------------------------------------------------------

    // The frames from `from` on that carry the setup, the level or the solo state, each as its
    // receiver's unique ID (or "all") and the command's bytes; with `withLevel` false the level
    // broadcasts are left out.
    std::vector<std::string> Received(int from, bool withLevel = true) const
    {
        std::map<int, uint32_t> uidOfRid;
        for (const Loudspeaker& l : kStudio)
            uidOfRid[sim->GetRid(handle_.at(l.uid))] = l.uid;
        std::vector<std::string> lines;
        for (const SimFrame& f : sim.frames(from)) {
            const bool level = f.cid() == bus::kVolumeFraction;
            if (!kSetupCommands.count(f.cid()) && !IsDspWrite(f) && !(level && withLevel))
                continue;
            char who[16];
            if (f.dest() == bus::kBroadcastAddr)
                std::snprintf(who, sizeof who, "all");
            else if (uidOfRid.count(f.dest()))
                std::snprintf(who, sizeof who, "%06X", uidOfRid.at(f.dest()));
            else
                std::snprintf(who, sizeof who, "rid %d?", f.dest());
            std::string line = std::string(who) + ":";
            for (size_t i = 1; i + 3 < f.bytes.size(); ++i) {
                char hex[4];
                std::snprintf(hex, sizeof hex, " %02X", f.bytes[i]);
                line += hex;
            }
            lines.push_back(line);
        }
        return lines;
    }

    // What the hand-over of a new setup gives every loudspeaker: the level 0 dB (7F FF FF), no
    // time of flight and the distance 2 m (07 D0 mm); each monitor the side of its cable it plays
    // (as in kMainWindow); the subwoofer its crossover 85 Hz (55) and LFE band 120 Hz (78).
    static void ExpectNewSetupSent(const std::vector<std::string>& sent)
    {
        auto expectSent = [&](const std::string& line) {
            EXPECT_NE(std::find(sent.begin(), sent.end(), line), sent.end()) << line << " was not sent";
        };
        for (const Loudspeaker& l : kStudio) {
            char who[16];
            std::snprintf(who, sizeof who, "%06X: ", l.uid);
            for (const char* bytes : {"10 01 00 7F FF FF", "10 02 00 00 00 00", "10 02 80 00 07 D0"})
                expectSent(who + std::string(bytes));
        }
        for (const std::string& line : kMainWindow)
            if (line.find(": 0D 01 ") != std::string::npos)
                expectSent(line);
        expectSent("002006: 10 03 00 00 00 55");
        expectSent("002006: 10 03 04 00 00 78");
    }

    SimNetHarness sim; // before the engine starts: it points the engine at the simulated network
    EngineApi kvt;
    std::map<uint32_t, int> handle_;
    std::filesystem::path root_;
    void* engine_ = nullptr;
    int handOver_ = 0; // the first frame of the hand-over to the main window
    int slider_ = -100;
};

TEST_F(EngineEndToEnd, ASetupMadeSavedAndLoadedAgainReachesTheLoudspeakersAlike)
{
    const std::filesystem::path file = root_ / "home" / "Documents" / "Studio.kvt";

    // The first day: the setup is made, the level set, Left soloed, the setup saved.
    Launch();
    int twoWays = 0, threeWays = 0, subwoofers = 0;
    kvt.GetNumberOfNodes(twoWays, threeWays, subwoofers);
    ASSERT_EQ(std::vector<int>({twoWays, threeWays, subwoofers}), std::vector<int>({4, 1, 1})) << sim.dump();
    MakeSetupWithRapidWizard();
    SaveSetup(file);
    const std::vector<std::string> setup1 = Received(handOver_, false);
    ExpectNewSetupSent(setup1);
    int mark = sim->FrameCount();
    ShowMainWindow(-100);
    EXPECT_EQ(Received(mark, false), kMainWindow);
    mark = sim->FrameCount();
    ChangeLevel(kLevel);
    Solo(kSoloed);
    const std::vector<std::string> live1 = Received(mark);
    Quit();
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(live1, kLevelAndSolo);

    // The next day: the studio switched on, KVT launched again, the file loaded, the same level
    // and solo.
    SwitchStudioOffAndOn();
    Launch();
    LoadSetup(file);
    const std::vector<std::string> setup2 = Received(handOver_, false);
    mark = sim->FrameCount();
    ShowMainWindow(-140);
    EXPECT_EQ(Received(mark, false), kMainWindow);
    mark = sim->FrameCount();
    ChangeLevel(kLevel);
    Solo(kSoloed);
    const std::vector<std::string> live2 = Received(mark);
    Quit();

    EXPECT_GT(setup1.size(), 60u) << "every loudspeaker gets its inputs and filters";
    EXPECT_EQ(setup2, setup1);
    EXPECT_EQ(live2, kLevelAndSolo);

    EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
    EXPECT_EQ(sim->UnknownCommandCount(), 0) << sim.dump();
    EXPECT_EQ(sim->UnansweredFrameCount(), 0) << sim.dump();
}

// A setup loaded while another one plays starts from a cleared live state (no identification sound,
// no active group) and reaches the loudspeakers as a fresh load does: their group indications, then
// the level and solo frames. File > New then resets the whole network with one broadcast, and every
// loudspeaker is found again and told its group state as it is classified.
TEST_F(EngineEndToEnd, ALoadedSetupStartsAfreshAndANewOneFindsTheNetworkAgain)
{
    const std::filesystem::path file = root_ / "home" / "Documents" / "Studio.kvt";
    Launch();
    MakeSetupWithRapidWizard();
    SaveSetup(file);
    ShowMainWindow(-100);
    ChangeLevel(kLevel);
    Solo(kSoloed);
    kvt.SetCurrentID(sim->GetRid(handle_.at(0x2001)));
    kvt.MonSound();
    ASSERT_TRUE(kvt.IdToneON());
    ASSERT_EQ(kvt.GetActiveGroup(), 1);

    LoadSetup(file);
    EXPECT_FALSE(kvt.IdToneON());
    EXPECT_EQ(kvt.GetActiveGroup(), 0);
    int mark = sim->FrameCount();
    ShowMainWindow(-100);
    EXPECT_EQ(Received(mark, false), kMainWindow);
    mark = sim->FrameCount();
    ChangeLevel(kLevel);
    Solo(kSoloed);
    EXPECT_EQ(Received(mark), kLevelAndSolo);

    mark = sim->FrameCount();
    kvt.StartNewWizard();
    const std::vector<SimFrame> sent = sim.frames(mark);
    const auto reset = std::find_if(sent.begin(), sent.end(), [](const SimFrame& f) {
        return f.cid() == bus::kSoftReset && f.dest() == bus::kBroadcastAddr;
    });
    ASSERT_NE(reset, sent.end()) << sim.dump();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const SimFrame& f) { return f.cid() == bus::kSoftReset; }), 1);
    for (const Loudspeaker& l : kStudio) {
        const int rid = sim->GetRid(handle_.at(l.uid));
        ASSERT_GE(rid, bus::kFirstRid) << std::hex << l.uid << " found again";
        EXPECT_NE(std::find_if(reset, sent.end(),
                               [rid](const SimFrame& f) { return f.cid() == bus::kGroup && f.dest() == rid; }),
                  sent.end())
            << std::hex << l.uid << " told its group state";
    }
    int twoWays = 0, threeWays = 0, subwoofers = 0;
    kvt.GetNumberOfNodes(twoWays, threeWays, subwoofers);
    EXPECT_EQ(std::vector<int>({twoWays, threeWays, subwoofers}), std::vector<int>({4, 1, 1}));
    Quit();

    EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
    EXPECT_EQ(sim->UnknownCommandCount(), 0) << sim.dump();
    EXPECT_EQ(sim->UnansweredFrameCount(), 0) << sim.dump();
}

} // namespace
