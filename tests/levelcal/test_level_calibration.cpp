// Level calibration on the simulated network: the reference list, the choice of the reference, the
// walk over the loudspeakers to set with the test signal taking turns between the reference and
// the loudspeaker being set, the typed level trims (always cuts, never deeper than -100 dB), the
// subwoofer's test signal on its test input, the SPL reference walk, the end of both walks at the
// last running ID, loudspeakers leaving mid-walk, and demo mode.
#include "KvtTestNet.h"

#include "Cables.h"
#include "Dsp.h"
#include "Groups.h"
#include "Inputs.h"
#include "LevelCalibration.h"
#include "Wizard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

using namespace simnet;
using namespace kvt_test;

namespace {

// Group codes the loudspeakers are sent (not muted): attention on, nothing (attention off), and
// playing its group's channels.
constexpr int kAttention = 12;
constexpr int kIdle = 7;
constexpr int kPlaying = 4;
// The master level while the test signal plays (-40 dB: trunc(0.01 x 8388607) in single
// precision) and while it is stopped.
constexpr int32_t kPlayFraction = 83886;
constexpr int32_t kMuteFraction = 0;

void ClearCalibrationState()
{
    LOWEST_ID = 0;
    SELECTED_ID = 0;
    std::fill(std::begin(SUB_TEST_SIGNAL_INPUT), std::end(SUB_TEST_SIGNAL_INPUT), 0);
    std::memset(LS_SM_CHA, 0, sizeof LS_SM_CHA);
    ACTIVE_GROUP = 0;
    SEARCH_DONE = false;
}

class LevelCal : public EngineOnSimNet {
protected:
    void SetUp() override
    {
        EngineOnSimNet::SetUp();
        ClearCalibrationState();
    }
    void TearDown() override
    {
        ClearCalibrationState();
        EngineOnSimNet::TearDown();
    }

    // The label a monitor with a default name shows: "name, model, serial".
    static std::string Label(const char* model, int serial)
    {
        return std::string(model) + " [" + std::to_string(serial) + "], " + model + ", " + std::to_string(serial);
    }
    // The bytes of the last test-signal command loudspeaker h took (empty: none).
    std::vector<int> TestSignal(int h) const
    {
        uint8_t b[16] = {};
        const int n = sim->GetTestSignal(h, b, sizeof b);
        return std::vector<int>(b, b + std::max(n, 0));
    }
    // The test channels of the last test-signal command, -1 when none came.
    int TestChannels(int h) const
    {
        const std::vector<int> t = TestSignal(h);
        return t.size() >= 4 ? t[3] : -1;
    }
    int Group(int h) const { return sim->GetGroupCode(h); }
    // The channel state of input 0 (a monitor's inputs) or 1..4 (a subwoofer's), -1 when never set.
    int Input(int h, int input) const
    {
        uint8_t out[2] = {};
        return sim->GetInput(h, input, out) == 1 ? out[1] : -1;
    }
    // The level word the loudspeaker holds.
    uint32_t LevelWordOf(int h) const
    {
        const std::vector<uint32_t> w = Param(h, SENSITIVITY, WHOLE_LS);
        return w.empty() ? 0xFFFFFFFFu : w[0];
    }
    int LevelWrites(int h) const { return sim->GetDspWriteCount(h, SENSITIVITY, WHOLE_LS); }
    // Frames sent to a running ID since the log was cleared.
    std::size_t FramesToRid(int rid) const { return sim.framesTo(static_cast<uint8_t>(rid)).size(); }

    // Typed texts go to the engine in buffers of its own.
    static int Typed(std::string text, char key) { return KVT->MonitorSensitivityEdited(text.data(), key); }
    // The reference chosen by its label, the walk starting from the bottom.
    static void ChooseReference(const std::string& label)
    {
        std::string copy = label;
        KVT->SetNodeForLevelCalibration(copy.data());
    }
};

// ---- The reference list and the trims of a calibration ---------------------------------------------

// The user hears each loudspeaker against the reference and types how much louder it is; the
// table holds those measured excesses and the trims and level words worked out by hand:
// trim = trunc(-|v| x 10) tenths, at most -1000; word = trunc(10^(dB/20) x 8388607).
TEST_F(LevelCal, TrimsFromATableOfMeasuredLevels)
{
    const int a = sim.addTwoWay(4101), ref = sim.addTwoWay(4102), c = sim.addThreeWay(4103);
    const int d = sim.addTwoWay(4104), e = sim.addTwoWay(4105);
    sim.addSubwoofer(4106);
    const int f = sim.addTwoWay(4107), g = sim.addTwoWay(4108), k = sim.addTwoWay(4109), p = sim.addTwoWay(4110);
    Discover();

    // The reference list: the online monitors from the bottom, the stored reference marked even
    // when the caller does not clear its flag between items.
    volume.level_reference_serial = 4102;
    CURRENT_ID = 1;
    char text[KVT_NODE_LABEL_SIZE];
    bool isReference = false;
    std::vector<std::string> labels;
    std::vector<bool> marked;
    while (KVT->FindNodesForLowest(text, isReference)) {
        labels.emplace_back(text);
        marked.push_back(isReference);
    }
    EXPECT_EQ(labels,
              (std::vector<std::string>{Label("D412X", 4101), Label("D412X", 4102), Label("D612X", 4103),
                                        Label("D412X", 4104), Label("D412X", 4105), Label("D412X", 4107),
                                        Label("D412X", 4108), Label("D412X", 4109), Label("D412X", 4110)}));
    EXPECT_EQ(marked, (std::vector<bool>{false, true, false, false, false, false, false, false, false}));

    ChooseReference(labels[1]);
    EXPECT_EQ(KVT->GetLowestID(), Rid(ref));
    EXPECT_EQ(SELECTED_ID, Rid(ref));
    EXPECT_EQ(CURRENT_ID, 1);
    const int referenceWrites = LevelWrites(ref);

    struct Row {
        int h;
        const char* typed;
        float dB; // stored trim
        uint32_t word; // the level the loudspeaker plays
        int level; // tenths the walk gives back for it
    };
    const Row rows[] = {
        {a, "2.5", -2.5f, 6290567, -25},
        {c, "-3,2", -3.2f, 5803498, -32}, // a typed sign changes nothing: a trim is a cut
        {d, "150", -100.0f, 83, -1000}, // beyond the deepest trim: held at -100 dB
        {e, " 4 ", -4.0f, 5292853, -40},
        // Trims whose nearest floats lie just inside them (-2.2999999...): read back as typed.
        {f, "2.3", -2.3f, 6437093, -23},
        {g, "4.6", -4.6f, 4939578, -46},
        {k, "0.7", -0.7f, 7739089, -7},
        {p, "1e12", -100.0f, 83, -1000}, // far beyond any trim (and any int of tenths)
    };
    for (const Row& r : rows) {
        int level = 99;
        ASSERT_TRUE(KVT->FindNodeForCalibration(text, level, 1));
        EXPECT_EQ(CURRENT_ID, Rid(r.h)); // never the reference
        EXPECT_EQ(level, 0); // a new loudspeaker is untrimmed
        EXPECT_EQ(Typed(r.typed, '\r'), KEY_EDIT_DONE) << r.typed;
        EXPECT_FLOAT_EQ(MonitorOf(r.h)->sensitivity, r.dB) << r.typed;
        EXPECT_EQ(LevelWordOf(r.h), r.word) << r.typed;
    }
    // Texts that are no level are refused and change nothing.
    CURRENT_ID = Rid(e);
    const int writes = LevelWrites(e);
    for (const char* bad : {"nan", "inf", "1e999", "abc", "", "2.5dB"})
        EXPECT_EQ(Typed(bad, '\r'), KEY_EDIT_REFUSED) << bad;
    EXPECT_EQ(LevelWrites(e), writes);
    EXPECT_FLOAT_EQ(MonitorOf(e)->sensitivity, -4.0f);
    // Keys other than Return.
    char key = ',';
    std::string typing = "2";
    EXPECT_EQ(KVT->MonitorSensitivityEdited(typing.data(), key), KEY_EDIT_NONE);
    EXPECT_EQ(key, '.');
    EXPECT_EQ(Typed("2.5", KEY_ESCAPE), KEY_EDIT_REFUSED);
    EXPECT_EQ(Typed("2.5", 'x'), KEY_EDIT_NONE);
    EXPECT_FLOAT_EQ(MonitorOf(e)->sensitivity, -4.0f);

    // No monitor above the last one.
    CURRENT_ID = Rid(p);
    int level = 99;
    EXPECT_FALSE(KVT->FindNodeForCalibration(text, level, 1));
    // Back down: each loudspeaker gives its trim back, the reference is passed over.
    for (int i = static_cast<int>(std::size(rows)) - 2; i >= 0; --i) {
        const Row& r = rows[i];
        ASSERT_TRUE(KVT->FindNodeForCalibration(text, level, 0));
        EXPECT_EQ(CURRENT_ID, Rid(r.h));
        EXPECT_EQ(level, r.level);
        EXPECT_FLOAT_EQ((ThreeWayOf(r.h) != nullptr ? acu_3 : acu).sensitivity, r.dB); // the edit record holds it
        EXPECT_EQ(KVT->GetAcuSensitivity(), r.level) << r.typed; // -2.3f is -2.2999999...: still -23
    }
    EXPECT_FALSE(KVT->FindNodeForCalibration(text, level, 0));

    // The reference was never trimmed.
    EXPECT_EQ(LevelWrites(ref), referenceWrites);
    EXPECT_FLOAT_EQ(MonitorOf(ref)->sensitivity, 0.0f);

    // The slider's trims: a cut kept, a boost held at 0 dB, a deeper cut held at -100 dB.
    CURRENT_ID = Rid(a);
    for (const auto& [tenths, dB, word] :
         {std::tuple{-7, -0.7f, 7739089u}, std::tuple{30, 0.0f, 8388607u}, std::tuple{-5000, -100.0f, 83u}}) {
        KVT->SetMonSensitivity(tenths);
        EXPECT_FLOAT_EQ(MonitorOf(a)->sensitivity, dB) << tenths;
        EXPECT_EQ(LevelWordOf(a), word) << tenths;
    }
}

// ---- Labels -----------------------------------------------------------------------------------------

// A name and a model that fill their slots without a terminating zero are read to the slots' ends,
// and the label ends inside the caller's KVT_NODE_LABEL_SIZE bytes.
TEST_F(LevelCal, LabelsStayInsideTheirSlotsAndTheBuffer)
{
    const int a = sim.addTwoWay(16777215), b = sim.addTwoWay(4902);
    Discover();
    two& r = *MonitorOf(a);
    std::memset(r.name, 'N', sizeof r.name);
    std::memset(r.model, 'M', sizeof r.model);
    const std::string expected = std::string(NAME_SIZE, 'N') + ", " + std::string(MODEL_SIZE, 'M') + ", 16777215";
    ASSERT_LT(expected.size(), KVT_NODE_LABEL_SIZE);

    char buffer[KVT_NODE_LABEL_SIZE + 8];
    std::memset(buffer, '#', sizeof buffer);
    bool isReference = false;
    CURRENT_ID = Rid(a) - 1;
    ASSERT_TRUE(KVT->FindNodesForLowest(buffer, isReference));
    EXPECT_EQ(std::string(buffer), expected);
    for (std::size_t i = KVT_NODE_LABEL_SIZE; i < sizeof buffer; ++i)
        EXPECT_EQ(buffer[i], '#') << i;

    ChooseReference(expected);
    EXPECT_EQ(LOWEST_ID, Rid(a));
    std::memset(buffer, '#', sizeof buffer);
    KVT->DefineLowestNode(buffer);
    EXPECT_EQ(std::string(buffer), expected);
    std::memset(buffer, '#', sizeof buffer);
    int level = 0;
    CURRENT_ID = Rid(b);
    EXPECT_FALSE(KVT->FindNodeForCalibration(buffer, level, 0));
    CURRENT_ID = 1;
    ASSERT_TRUE(KVT->FindNodeForCalibration(buffer, level, 1));
    EXPECT_EQ(std::string(buffer), Label("D412X", 4902));
    EXPECT_EQ(buffer[KVT_NODE_LABEL_SIZE], '#');
}

// ---- The reference and the loudspeaker being set take turns -----------------------------------------

TEST_F(LevelCal, ReferenceAndLoudspeakerTakeTurns)
{
    const int ref = sim.addTwoWay(4201), b = sim.addTwoWay(4202), c = sim.addThreeWay(4203);
    Discover();

    // A label whose serial is not online, or is no loudspeaker's, chooses nothing.
    ChooseReference(Label("D412X", 4299));
    ChooseReference("nothing");
    EXPECT_EQ(LOWEST_ID, 0);
    EXPECT_EQ(sim.frames().size(), 0u);

    CURRENT_ID = 3;
    ChooseReference(Label("D412X", 4201));
    EXPECT_EQ(LOWEST_ID, Rid(ref));
    EXPECT_EQ(volume.level_reference_serial, 4201u);
    EXPECT_EQ(CURRENT_ID, 1);
    EXPECT_EQ(TestSignal(ref), (std::vector<int>{PINK, 0x80, 0, 3}));
    EXPECT_EQ(Group(ref), kAttention);

    // The reference keeps playing while the walk moves on.
    char text[KVT_NODE_LABEL_SIZE];
    int level = 0;
    ASSERT_TRUE(KVT->FindNodeForCalibration(text, level, 1));
    EXPECT_STREQ(text, Label("D412X", 4202).c_str());
    EXPECT_EQ(TestChannels(ref), 3);
    EXPECT_EQ(TestSignal(b), std::vector<int>{}) << "b is sent no test signal, not even one that stops";
    EXPECT_EQ(SELECTED_ID, Rid(ref));

    // The loudspeaker being set plays instead.
    KVT->SelectNodeForLevelCalibration(false, false);
    EXPECT_EQ(TestChannels(ref), 0);
    EXPECT_EQ(Group(ref), kIdle);
    EXPECT_EQ(TestSignal(b), (std::vector<int>{PINK, 0x80, 0, 3}));
    EXPECT_EQ(Group(b), kAttention);
    EXPECT_EQ(SELECTED_ID, Rid(b));

    KVT->LevelCalibrationMute(true);
    EXPECT_EQ(sim->GetVolume(ref), kPlayFraction);
    EXPECT_EQ(sim->GetVolume(c), kPlayFraction);
    KVT->LevelCalibrationMute(false);
    EXPECT_EQ(TestChannels(b), 0);
    EXPECT_EQ(sim->GetVolume(b), kMuteFraction);
    KVT->LevelCalibrationMute(true);
    EXPECT_EQ(TestChannels(b), 3);

    // The next loudspeaker takes over from the one that played.
    ASSERT_TRUE(KVT->FindNodeForCalibration(text, level, 1));
    EXPECT_EQ(TestChannels(b), 0);
    EXPECT_EQ(Group(b), kIdle);
    EXPECT_EQ(TestChannels(c), 3);
    EXPECT_EQ(Group(c), kAttention);
    EXPECT_EQ(SELECTED_ID, Rid(c));

    KVT->SelectNodeForLevelCalibration(true, false);
    EXPECT_EQ(TestChannels(c), 0);
    EXPECT_EQ(TestChannels(ref), 3);
    EXPECT_EQ(SELECTED_ID, Rid(ref));

    // Back to the reference from the loudspeaker being set: the one that played stops.
    KVT->SelectNodeForLevelCalibration(false, false);
    ASSERT_EQ(TestChannels(c), 3);
    KVT->DefineLowestNode(text);
    EXPECT_STREQ(text, Label("D412X", 4201).c_str());
    EXPECT_EQ(TestChannels(c), 0);
    EXPECT_EQ(Group(c), kIdle);
    EXPECT_EQ(Group(ref), kAttention);
    EXPECT_EQ(SELECTED_ID, Rid(ref));
    EXPECT_EQ(CURRENT_ID, Rid(c));
    KVT->ToggleLevelCalibrationMute(true);
    EXPECT_EQ(TestChannels(ref), 3);
    EXPECT_EQ(sim->GetVolume(b), kPlayFraction);

    // The end: nothing plays, every loudspeaker back to normal, ready for the placement walk.
    SEARCH_DONE = true;
    TERMINATED = true;
    KVT->LowestToLocation();
    for (int h : {ref, b, c}) {
        EXPECT_EQ(TestChannels(h), 0) << h;
        EXPECT_EQ(Group(h), kIdle) << h;
        EXPECT_EQ(sim->GetVolume(h), kMuteFraction) << h;
    }
    EXPECT_EQ(CURRENT_ID, WIZARD_END_RID);
    EXPECT_FALSE(SEARCH_DONE);
    EXPECT_FALSE(TERMINATED);
    EXPECT_FALSE(SUB_SEARCH);
}

// ---- The subwoofer's test signal ------------------------------------------------------------------

TEST_F(LevelCal, SubwooferPlaysOnItsTestInput)
{
    const int m = sim.addTwoWay(4301), s = sim.addSubwoofer(4302);
    Discover();
    const int rs = Rid(s);
    // In the active group: input 3, channel B.
    ACTIVE_GROUP = 1;
    SubOf(s)->input_groups[2][1] = 1;

    // Slot 2 holds code 4: input 2, channel B, test channel bit 8; a sine at the crossover.
    SUB_TEST_SIGNAL_INPUT[2] = 4;
    CURRENT_ID = Rid(m); // the test clears the subwoofer's inputs, not the current node's
    KVT->SubTestSignalChange(rs, 2, SIN);
    const std::vector<int> t = TestSignal(s);
    ASSERT_GE(t.size(), 4u);
    EXPECT_EQ(std::vector<int>(t.begin(), t.begin() + 4), (std::vector<int>{SIN, 0x40, 0, 0x08}));
    EXPECT_EQ(Input(s, 1), 0);
    EXPECT_EQ(Input(s, 2), A_MUTED_B_ON);
    EXPECT_EQ(Input(s, 3), 0);
    EXPECT_EQ(Input(s, 4), 0);
    EXPECT_EQ(Group(s), kAttention);
    EXPECT_EQ(FramesTo(m).size(), 0u);
    EXPECT_EQ(CURRENT_ID, Rid(m));

    // The end restores the group's inputs and plays no channel, whatever slot 0 holds.
    SUB_TEST_SIGNAL_INPUT[0] = 3;
    KVT->SubTestSignalChange(rs, 0, 0);
    EXPECT_EQ(TestChannels(s), 0);
    EXPECT_EQ(Input(s, 2), 0);
    EXPECT_EQ(Input(s, 3), A_MUTED_B_ON);
    EXPECT_EQ(Group(s), kPlaying);

    // Slots and signal kinds outside the table, a monitor, and a setup being loaded: nothing.
    sim->ClearFrames();
    KVT->SubTestSignalChange(rs, SUB_TEST_SIGNAL_SLOTS, 1);
    KVT->SubTestSignalChange(rs, -1, 1);
    KVT->SubTestSignalChange(rs, 1, 7);
    KVT->SubTestSignalChange(Rid(m), 1, 1);
    KVT->SubTestSignalChange(125, 1, 1);
    ACOUSTIC_SETUP_LOAD = 1;
    KVT->SubTestSignalChange(rs, 1, 1);
    ACOUSTIC_SETUP_LOAD = 0;
    EXPECT_EQ(sim.frames().size(), 0u);

    // The subwoofer in the level calibration: LF pink noise on input 1, channel A.
    ChooseReference(Label("D412X", 4301));
    CURRENT_ID = rs;
    KVT->SelectNodeForLevelCalibration(false, false);
    EXPECT_EQ(SUB_TEST_SIGNAL_INPUT[1], 1);
    EXPECT_EQ(TestChannels(m), 0);
    EXPECT_EQ(TestSignal(s), (std::vector<int>{LF_PINK, 0x40, 0, 0x01, 0x7F, 0xFF, 0xFF}));
    EXPECT_EQ(Input(s, 1), A_ON_B_MUTED);
    EXPECT_EQ(Group(s), kAttention);
    KVT->LevelCalibrationMute(false);
    EXPECT_EQ(TestChannels(s), 0);
    EXPECT_EQ(Input(s, 1), 0);
    EXPECT_EQ(Input(s, 3), A_MUTED_B_ON);
    EXPECT_EQ(sim->GetVolume(s), kMuteFraction);

    // Ended through the monitor form too: the subwoofer gets its own stop.
    KVT->LevelCalibrationMute(true);
    ASSERT_EQ(TestChannels(s), 0x01);
    KVT->LowestToLocation();
    EXPECT_EQ(TestChannels(s), 0);
    EXPECT_EQ(Input(s, 1), 0);
    EXPECT_EQ(Input(s, 3), A_MUTED_B_ON);
}

// ---- The SPL reference ------------------------------------------------------------------------------

TEST_F(LevelCal, SplReferenceWalk)
{
    const int m1 = sim.addTwoWay(4401), s = sim.addSubwoofer(4402), m2 = sim.addThreeWay(4403);
    Discover();
    ACTIVE_GROUP = 1;
    MonitorOf(m1)->groups_a = 1;
    MonitorOf(m2)->groups_a = 1;

    CURRENT_ID = 1;
    KVT->FindNextLSForSPL(true);
    EXPECT_EQ(CURRENT_ID, Rid(m1));
    EXPECT_EQ(Group(m1), kAttention);
    EXPECT_EQ(Input(m1, 0), A_MUTED_B_MUTED);
    KVT->Send_Monitor_Test_Signal(CURRENT_ID, PINK, 3); // as the SPL window plays it

    // The next monitor; the one left stops and plays its group's channels again.
    KVT->FindNextLSForSPL(true);
    EXPECT_EQ(CURRENT_ID, Rid(m2));
    EXPECT_EQ(TestChannels(m1), 0);
    EXPECT_EQ(Input(m1, 0), A_ON_B_MUTED);
    EXPECT_EQ(Group(m1), kPlaying);
    EXPECT_EQ(Group(m2), kAttention);
    EXPECT_EQ(Input(m2, 0), A_MUTED_B_MUTED);
    EXPECT_EQ(FramesTo(s).size(), 0u);

    // Past the last one the walk starts again from the bottom.
    KVT->FindNextLSForSPL(true);
    EXPECT_EQ(CURRENT_ID, Rid(m1));
    EXPECT_EQ(Input(m2, 0), A_ON_B_MUTED);

    // The end: the signal stops, the monitor plays its channels again, it stays current.
    KVT->Send_Monitor_Test_Signal(CURRENT_ID, PINK, 3);
    KVT->FindNextLSForSPL(false);
    EXPECT_EQ(CURRENT_ID, Rid(m1));
    EXPECT_EQ(TestChannels(m1), 0);
    EXPECT_EQ(Input(m1, 0), A_ON_B_MUTED);
    EXPECT_EQ(Group(m1), kPlaying);

    // The reference level in the system record.
    float level = 85.5f;
    bool off = true;
    KVT->SPLCalibLevel(true, level, off);
    EXPECT_TRUE(SETUPS_CHANGEDED);
    level = 0.0f;
    off = false;
    KVT->SPLCalibLevel(false, level, off);
    EXPECT_FLOAT_EQ(level, 85.5f);
    EXPECT_TRUE(off);
    SETUPS_CHANGEDED = false;
    for (float bad : {NAN, INFINITY, -INFINITY}) {
        float v = bad;
        bool f = false;
        KVT->SPLCalibLevel(true, v, f);
    }
    EXPECT_FALSE(SETUPS_CHANGEDED);
    EXPECT_FLOAT_EQ(volume.spl_calibration_level, 85.5f);
    EXPECT_TRUE(volume.spl_display_off);
}

// ---- The searches end at the last running ID ----------------------------------------------------------

TEST_F(LevelCal, SearchesEndAtTheLastRunningId)
{
    Next_RID = 123;
    const int m1 = sim.addTwoWay(4601), m2 = sim.addTwoWay(4602), s = sim.addSubwoofer(4603);
    Discover();
    ASSERT_EQ(Rid(m1), 123);
    ASSERT_EQ(Rid(m2), 124);
    ASSERT_EQ(Rid(s), 2);
    // Entries outside the running IDs that name a monitor record: the spare entry of an offline
    // monitor, and table entries past 124. No search may stop on them.
    for (int i : {0, 1, 125, 126, 127}) {
        Node_Array[i] = 4601;
        UID[i] = MakeRecordRef(REF_TWO_WAY, 0);
    }

    char text[KVT_NODE_LABEL_SIZE];
    bool isReference = false;
    CURRENT_ID = 123;
    ASSERT_TRUE(KVT->FindNodesForLowest(text, isReference));
    EXPECT_EQ(CURRENT_ID, 124);
    EXPECT_FALSE(KVT->FindNodesForLowest(text, isReference));
    EXPECT_EQ(CURRENT_ID, 124);

    struct Case {
        int32_t from;
        int direction;
        int found; // 0: none
    };
    const Case cases[] = {
        {124, 1, 0}, {125, 1, 0},     {REF_TWO_WAY + 1, 1, 0},   {INT_MAX, 1, 0},   {INT_MIN, 1, 123},
        {1, 1, 123}, {125, 0, 124},   {REF_TWO_WAY + 1, 0, 124}, {INT_MAX, 0, 124}, {123, 0, 0},
        {2, 0, 0},   {INT_MIN, 0, 0},
    };
    for (const Case& k : cases) {
        CURRENT_ID = k.from;
        int level = 0;
        EXPECT_EQ(KVT->FindNodeForCalibration(text, level, k.direction), k.found != 0) << k.from << " " << k.direction;
        EXPECT_EQ(CURRENT_ID, k.found != 0 ? k.found : k.from) << k.from << " " << k.direction;
    }

    // The SPL walk wraps from 124 to the bottom and passes the subwoofer.
    for (int32_t from : {124, 125, INT_MAX, INT_MIN, REF_TWO_WAY + 1}) {
        CURRENT_ID = from;
        KVT->FindNextLSForSPL(true);
        EXPECT_EQ(CURRENT_ID, 123) << from;
    }
    for (int i : {0, 125, 126, 127})
        EXPECT_EQ(FramesToRid(i), 0u) << i;
    for (int i : {0, 1, 125, 126, 127})
        Node_Array[i] = UID[i] = 0;

    // With no monitor online nothing is selected.
    sim->RemoveLoudspeaker(m1);
    sim->RemoveLoudspeaker(m2);
    int current = 0;
    KVT->CheckOldNodes(current);
    CURRENT_ID = 1;
    KVT->FindNextLSForSPL(true);
    EXPECT_EQ(CURRENT_ID, 1);
}

// ---- Loudspeakers leaving mid-walk -------------------------------------------------------------------

TEST_F(LevelCal, LoudspeakerOfflineMidWalk)
{
    const int ref = sim.addTwoWay(4701), b = sim.addTwoWay(4702), c = sim.addTwoWay(4703), d = sim.addTwoWay(4704);
    Discover();
    const int rc = Rid(c), rd = Rid(d);
    ChooseReference(Label("D412X", 4701));
    char text[KVT_NODE_LABEL_SIZE];
    int level = 0;
    ASSERT_TRUE(KVT->FindNodeForCalibration(text, level, 1));
    KVT->SelectNodeForLevelCalibration(false, false);
    KVT->LevelCalibrationMute(true);
    ASSERT_EQ(TestChannels(b), 3);

    // c leaves the bus: the walk passes it, b stops and d takes over.
    int current = 0;
    sim->RemoveLoudspeaker(c);
    KVT->CheckOldNodes(current);
    sim->ClearFrames();
    ASSERT_TRUE(KVT->FindNodeForCalibration(text, level, 1));
    EXPECT_EQ(CURRENT_ID, rd);
    EXPECT_EQ(TestChannels(b), 0);
    EXPECT_EQ(TestChannels(d), 3);
    EXPECT_EQ(FramesToRid(rc), 0u);

    // d leaves while it plays: nothing more is found, every loudspeaker left is quiet and the
    // level goes back to mute.
    sim->RemoveLoudspeaker(d);
    KVT->CheckOldNodes(current);
    sim->ClearFrames();
    EXPECT_FALSE(KVT->FindNodeForCalibration(text, level, 1));
    EXPECT_EQ(FramesToRid(rd), 0u);
    EXPECT_EQ(Group(ref), kIdle);
    EXPECT_EQ(TestChannels(ref), 0);
    EXPECT_EQ(TestChannels(b), 0);
    KVT->LevelCalibrationMute(false);
    EXPECT_EQ(sim->GetVolume(ref), kMuteFraction);
    EXPECT_EQ(sim->GetVolume(b), kMuteFraction);

    // Back down to b; then the reference leaves: switching to it sends it nothing, b stops.
    ASSERT_TRUE(KVT->FindNodeForCalibration(text, level, 0));
    EXPECT_EQ(CURRENT_ID, Rid(b));
    KVT->SelectNodeForLevelCalibration(false, false);
    ASSERT_EQ(TestChannels(b), 3);
    const int rref = Rid(ref);
    sim->RemoveLoudspeaker(ref);
    KVT->CheckOldNodes(current);
    sim->ClearFrames();
    KVT->SelectNodeForLevelCalibration(true, false);
    EXPECT_EQ(TestChannels(b), 0);
    EXPECT_EQ(FramesToRid(rref), 0u);
    KVT->LowestToLocation();
    EXPECT_EQ(sim->GetVolume(b), kMuteFraction);
}

// ---- Demo mode -------------------------------------------------------------------------------------

TEST_F(LevelCal, DemoModeSendsNothing)
{
    const int ref = sim.addTwoWay(4801), b = sim.addThreeWay(4802), s = sim.addSubwoofer(4803);
    Discover();
    DEMO_MODE.store(true);
    sim->ClearFrames();

    char text[KVT_NODE_LABEL_SIZE];
    bool isReference = false;
    CURRENT_ID = 1;
    ASSERT_TRUE(KVT->FindNodesForLowest(text, isReference));
    ChooseReference(text);
    EXPECT_EQ(LOWEST_ID, Rid(ref));
    int level = 0;
    ASSERT_TRUE(KVT->FindNodeForCalibration(text, level, 1));
    EXPECT_EQ(CURRENT_ID, Rid(b));
    KVT->SelectNodeForLevelCalibration(false, false);
    EXPECT_EQ(SELECTED_ID, Rid(b)); // only the choice changes
    EXPECT_EQ(Typed("1.5", '\r'), KEY_EDIT_DONE);
    EXPECT_FLOAT_EQ(MonitorOf(b)->sensitivity, -1.5f);
    KVT->SetMonSensitivity(-30);
    EXPECT_FLOAT_EQ(MonitorOf(b)->sensitivity, -3.0f);
    KVT->LevelCalibrationMute(true);
    KVT->LevelCalibrationMute(false);
    KVT->ToggleLevelCalibrationMute(true);
    KVT->ToggleLevelCalibrationMute(false);
    SUB_TEST_SIGNAL_INPUT[2] = 2;
    KVT->SubTestSignalChange(Rid(s), 2, 1);
    KVT->SubTestSignalChange(Rid(s), 0, 0);
    KVT->SelectNodeForLevelCalibration(true, false);
    KVT->SelectNodeForLevelCalibration(false, true);
    KVT->DefineLowestNode(text);
    EXPECT_FALSE(KVT->FindNodeForCalibration(text, level, 1));
    KVT->LowestToLocation();
    EXPECT_EQ(CURRENT_ID, WIZARD_END_RID);
    CURRENT_ID = 1;
    KVT->FindNextLSForSPL(true);
    EXPECT_EQ(CURRENT_ID, 1);
    KVT->FindNextLSForSPL(false);

    EXPECT_EQ(sim.frames().size(), 0u) << sim.dump();
    DEMO_MODE.store(false);
}

} // namespace
