// Discovery, polling and node records on the simulated network: the interface probe, running IDs
// handed out by the race, records made by model, lost and returning loudspeakers, bad answers,
// replacement, and demo mode (which sends nothing at all).
#include "SimEngine.h"

#include "../common/EngineOnSimNet.h"
#include "Link.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace simnet;
using discovery_test::ResetEngineState;

namespace {

// The engine runs on the simulated network for the whole suite (its link opened by Start_KVT);
// each test starts with an empty network and an empty setup.
class OnSimNet : public test_common::EngineOnSimNetSuite<ResetEngineState> {
protected:
    void SetUp() override
    {
        saved_ = g_kvtNodeSends;
        EngineOnSimNetSuite::SetUp();
    }
    void TearDown() override
    {
        EXPECT_EQ(sim->ErrorCount(), 0) << Errors();
        g_kvtNodeSends = saved_;
        ResetEngineState();
        if (sim->IsInterfaceAttached() != 1) {
            sim->AttachInterface();
            sim->WaitIdle(1000);
            KVT->Start_KVT(); // the link on the interface again
        }
    }
    // The record reference the node of simnet handle h has in the engine's tables.
    int32_t RefOf(int h) const
    {
        const int rid = sim->GetRid(h);
        return IsNodeRid(rid) ? UID[rid] : 0;
    }
    static int32_t BitOfKind(int kind)
    {
        switch (kind) {
        case SIMNET_SUBWOOFER: return REF_SUBWOOFER;
        case SIMNET_TWO_WAY: return REF_TWO_WAY;
        case SIMNET_THREE_WAY: return REF_THREE_WAY;
        default: return REF_NOT_SUPPORTED;
        }
    }
    int FramesWith(uint8_t cid, int from = 0) const { return static_cast<int>(sim.framesWith(cid, from).size()); }

    KvtNodeSends saved_{};
};

// A mixed network: two-ways, three-ways (with and without distributed bass management),
// subwoofers, devices of unsupported models and supported models that report another kind's type
// character, n in all.
struct Member {
    int kind; // and so the type character it reports
    const char* model;
    bool listed; // a model the engine supports
    bool recorded; // it gets a record of its kind
};
const Member kMix[] = {
    {SIMNET_TWO_WAY, "D412X", true, true},    {SIMNET_THREE_WAY, "T103X", true, true},
    {SIMNET_SUBWOOFER, "S931X", true, true},  {SIMNET_TWO_WAY, "D512X", true, true},
    {SIMNET_THREE_WAY, "D612X", true, true},  {SIMNET_SUBWOOFER, "S921X", true, true},
    {SIMNET_OTHER, "X100Z", false, false},    {SIMNET_TWO_WAY, "Z999Q", false, false},
    {SIMNET_THREE_WAY, "H31X", true, true},   {SIMNET_SUBWOOFER, "S932X", true, true},
    {SIMNET_SUBWOOFER, "D412X", true, false}, {SIMNET_TWO_WAY, "T103X", true, false},
    {SIMNET_THREE_WAY, "S931X", true, false},
};

std::vector<int> AddMix(const SimNetHarness& sim, int n, uint32_t firstUid = 0x100000)
{
    std::vector<int> handles;
    for (int i = 0; i < n; ++i) {
        const Member& m = kMix[i % std::size(kMix)];
        // Serials spread over the 24 bits, not in race order.
        const uint32_t uid = firstUid + static_cast<uint32_t>((i * 7919) % 0xEFFFF);
        handles.push_back(sim.add(m.kind, uid, m.model));
    }
    return handles;
}

} // namespace

// ---- Interface probe ----------------------------------------------------------------------------

TEST_F(OnSimNet, InterfaceProbeReportsTheInterfaceType)
{
    sim->SetOption(SIMNET_OPT_INTERFACE_TYPE, '4');
    EXPECT_EQ(KVT->Check_Interface(), '4');
    EXPECT_TRUE(INTERFACE_ONLINE);
    EXPECT_EQ(KVT->PCIF_Online(), '4');
    sim->SetOption(SIMNET_OPT_INTERFACE_TYPE, ' ');
    EXPECT_EQ(KVT->Check_Interface(), 1); // a blank stands for type 1
    const auto polls = sim.framesTo(MY_ADDR);
    ASSERT_EQ(polls.size(), 4u);
    EXPECT_EQ(polls[0].cid(), CID_POLL);
    EXPECT_EQ(polls[1].cid(), CID_SOFTWARE_QUERY);
}

TEST_F(OnSimNet, InterfaceProbeTakesOnlyTheRightAnswers)
{
    // A poll answered NOCANDO, or not at all: no interface.
    sim->InjectFaultAt(SIMNET_FAULT_NOCANDO, 1, MY_ADDR);
    EXPECT_EQ(KVT->Check_Interface(), 0);
    EXPECT_FALSE(INTERFACE_ONLINE);
    sim->InjectFaultAt(SIMNET_FAULT_NO_ANSWER_NOTICE, 1, MY_ADDR);
    EXPECT_EQ(KVT->Check_Interface(), 0);
    // A software answer too short to hold the type byte is no answer (the online flag stays).
    EXPECT_EQ(KVT->Check_Interface(), '1');
    sim->InjectFaultAt(SIMNET_FAULT_EMPTY_REPORT, 1, MY_ADDR); // the poll: harmless
    sim->InjectFaultAt(SIMNET_FAULT_SHORT_ANSWER, 1, MY_ADDR);
    EXPECT_EQ(KVT->Check_Interface(), 0);
    EXPECT_TRUE(INTERFACE_ONLINE);
    EXPECT_EQ(KVT->PCIF_Online(), 0);
    // The interface unplugged.
    sim->DetachInterface();
    sim->WaitIdle(1000);
    EXPECT_EQ(KVT->Check_Interface(), 0);
    EXPECT_FALSE(INTERFACE_ONLINE);
}

// ---- Discovery of 1, 10 and 123 loudspeakers ---------------------------------------------------

class Discovery : public OnSimNet, public ::testing::WithParamInterface<int> { };

TEST_P(Discovery, EveryLoudspeakerGetsAUniqueRidAndTheRecordOfItsModel)
{
    const int n = GetParam();
    const std::vector<int> handles = AddMix(sim, n);
    ASSERT_EQ(sim->LoudspeakerCount(), n);

    EXPECT_TRUE(KVT->CheckNewNodes());

    std::set<int> rids;
    std::map<int32_t, int> records;
    std::set<std::string> unsupported;
    for (int h : handles) {
        const int rid = sim->GetRid(h);
        ASSERT_TRUE(IsNodeRid(rid)) << "handle " << h << "\n" << sim.dump();
        EXPECT_TRUE(rids.insert(rid).second) << "RID " << rid << " twice";
        EXPECT_EQ(static_cast<uint32_t>(Node_Array[rid]), sim->GetUid(h));
        const Member& m = kMix[static_cast<size_t>(h) % std::size(kMix)];
        char model[32];
        std::snprintf(model, sizeof model, "%s", m.model);
        EXPECT_EQ(KVT->getModelSupported(model), m.listed) << m.model;
        const int32_t want = m.recorded ? BitOfKind(m.kind) : REF_NOT_SUPPORTED;
        const int32_t ref = UID[rid];
        EXPECT_EQ(ref & ~REF_INDEX_MASK, want) << m.model << " on RID " << rid;
        if (want == REF_NOT_SUPPORTED) {
            EXPECT_EQ(ref, REF_NOT_SUPPORTED);
            unsupported.insert(m.model);
            continue;
        }
        ++records[want];
        // The record carries the loudspeaker's serial, model and default name.
        const uint32_t serial = sim->GetUid(h);
        char name[64];
        std::snprintf(name, sizeof name, "%s [%u]", m.model, serial);
        if (want == REF_SUBWOOFER) {
            const sub* s = SubwooferOf(ref);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->serial, serial);
            EXPECT_STREQ(s->model, m.model);
            EXPECT_STREQ(s->name, name);
            EXPECT_EQ(s->crossover, 85);
        } else {
            const two* t = MonitorOf(ref);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->serial, serial);
            EXPECT_STREQ(t->model, m.model);
            EXPECT_STREQ(t->name, name);
            EXPECT_EQ(t->hf_shelf_freq[1], 6000);
        }
    }
    EXPECT_EQ(Nodes_Online, n);
    EXPECT_EQ(SUBWOOFERS, records[REF_SUBWOOFER]);
    EXPECT_EQ(TWOWAYS, records[REF_TWO_WAY]);
    EXPECT_EQ(THREEWAYS, records[REF_THREE_WAY]);
    EXPECT_EQ(volume.subwoofer_count, records[REF_SUBWOOFER]);
    EXPECT_EQ(volume.two_way_count, records[REF_TWO_WAY]);
    EXPECT_EQ(volume.three_way_count, records[REF_THREE_WAY]);
    EXPECT_EQ(LOUDSPEAKERS_ONLINE, SUBWOOFERS + TWOWAYS + THREEWAYS);
    EXPECT_EQ(non_supported_models_count, static_cast<int>(unsupported.size()));
    for (int i = 0; i < non_supported_models_count; ++i)
        EXPECT_EQ(unsupported.count(non_supported_models_list[i]), 1u) << non_supported_models_list[i];

    // Nothing new on a second pass; a poll finds everyone.
    EXPECT_FALSE(KVT->CheckNewNodes());
    int current = -7;
    EXPECT_FALSE(KVT->CheckOldNodes(current));
    EXPECT_EQ(current, -7);
    EXPECT_EQ(Nodes_Online, n);
}

INSTANTIATE_TEST_SUITE_P(Networks, Discovery, ::testing::Values(1, 10, 123));

TEST_F(OnSimNet, ClassificationSendsWhatEachKindNeeds)
{
    const int sub = sim.addSubwoofer(0x1001, "S931X");
    const int dbm = sim.addThreeWay(0x1002, "T103X");
    const int plain = sim.addThreeWay(0x1003, "D612X");
    const int daisy = sim.addSubwoofer(0x1004, "SX-921X");
    ASSERT_TRUE(KVT->CheckNewNodes());
    // Every node is set to network mode 1.
    for (int h : {sub, dbm, plain, daisy})
        EXPECT_EQ(sim->GetNetMode(h), 1) << h;
    // A subwoofer has its DSP program reloaded and gets the bass-manager bypass state (off).
    EXPECT_EQ(sim->GetCommandCount(sub, CID_LOAD_DSP_CODE), 1);
    EXPECT_EQ(sim->GetBypass(sub), OFF);
    // Distributed bass management is switched off only on the models that have it.
    EXPECT_EQ(sim->GetBassManageXo(dbm), DISTRIBUTED_BASS_MANAGEMENT_OFF);
    EXPECT_EQ(sim->GetBassManageXo(plain), -1);
    // SX-921X: set to pass its inputs on, its level to 0, then listed as unsupported.
    EXPECT_EQ(sim->GetDaisyChain(daisy), 1);
    const auto levels = sim.framesTo(static_cast<uint8_t>(sim->GetRid(daisy)));
    bool levelZero = false;
    for (const auto& f : levels)
        if (f.cid() == CID_DSP_COEFF && f.data() == Bytes{0x01, 0x00, 0x00, 0x00, 0x00})
            levelZero = true;
    EXPECT_TRUE(levelZero) << sim.dump();
    EXPECT_EQ(RefOf(daisy), REF_NOT_SUPPORTED);
    EXPECT_STREQ(non_supported_models_list[0], "SX-921X");
    // After the new nodes are reported, the bypass state goes to all.
    const auto all = sim.framesTo(BROADC_ADDR);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().cid(), CID_SWITCH_BYPASS);
    EXPECT_EQ(all.back().data(), Bytes{OFF});
}

TEST_F(OnSimNet, ANodeThatDoesNotAnswerItsSoftwareQueryGetsNoRecordAndIsTriedAgain)
{
    const int h = sim.addTwoWay(0x2001);
    // The race and the address go through; the group indication that comes first and the software
    // query come back NOCANDO.
    sim->InjectFaultAt(SIMNET_FAULT_NOCANDO, 2, 2);
    EXPECT_FALSE(KVT->CheckNewNodes());
    EXPECT_EQ(sim->GetRid(h), 2);
    EXPECT_EQ(UID[2], 0);
    EXPECT_EQ(TWOWAYS, 0);
    EXPECT_EQ(volume.two_way_count, 0);
    EXPECT_TRUE(KVT->CheckNewNodes());
    EXPECT_EQ(UID[2], REF_TWO_WAY | 1);
    EXPECT_EQ(TWOWAYS, 1);
}

// ---- Leaving and coming back -------------------------------------------------------------------

TEST_F(OnSimNet, ALoudspeakerThatLeavesIsLostAndFoundAgainOnItsRecord)
{
    const int a = sim.addTwoWay(0x3001);
    const int b = sim.addSubwoofer(0x3002);
    const int c = sim.add(SIMNET_OTHER, 0x3003, "X100Z");
    ASSERT_TRUE(KVT->CheckNewNodes());
    START = false; // the setup exists now: nodes found again get their own records back
    const int ridA = sim->GetRid(a);
    two_way[0].sensitivity = -4.0f;
    std::strcpy(two_way[0].name, "Left");
    KVT->SetCurrentID(ridA);

    sim->RemoveLoudspeaker(a);
    int current = 0;
    EXPECT_TRUE(KVT->CheckOldNodes(current));
    EXPECT_EQ(current, ridA);
    EXPECT_EQ(Node_Array[ridA], 0);
    EXPECT_EQ(UID[ridA], 0);
    EXPECT_EQ(TWOWAYS, 0);
    EXPECT_EQ(SUBWOOFERS, 1);
    EXPECT_EQ(LOUDSPEAKERS_ONLINE, 1);
    EXPECT_EQ(volume.two_way_count, 1); // the record stays in the setup, offline
    int position = 0, type = 0;
    char label[128], channels[128];
    ASSERT_TRUE(KVT->SearchOffLineSpeakers(position, type, label, channels));
    EXPECT_STREQ(label, "Left, D412X, 12289");

    // An unsupported device that leaves was never counted: no counter moves, nothing is reported.
    sim->RemoveLoudspeaker(c);
    current = 0;
    EXPECT_FALSE(KVT->CheckOldNodes(current));
    EXPECT_EQ(current, 0);
    EXPECT_EQ(SUBWOOFERS, 1);
    EXPECT_EQ(LOUDSPEAKERS_ONLINE, 1);

    // Back on the bus (powered up again): found on its own record, nothing new is made.
    sim->RejoinLoudspeaker(a, 0);
    EXPECT_TRUE(KVT->CheckNewNodes());
    const int rid = sim->GetRid(a);
    ASSERT_TRUE(IsNodeRid(rid));
    EXPECT_EQ(UID[rid], REF_TWO_WAY | 1);
    EXPECT_EQ(volume.two_way_count, 1);
    EXPECT_STREQ(two_way[0].name, "Left");
    EXPECT_EQ(two_way[0].sensitivity, -4.0f);
    EXPECT_EQ(TWOWAYS, 1);
    EXPECT_EQ(LOUDSPEAKERS_ONLINE, 2);
    EXPECT_FALSE(KVT->SearchOffLineSpeakers(position = 0, type = 0, label, channels));
    (void)b;
}

TEST_F(OnSimNet, ALoudspeakerBackBeforeItsLossWasNoticedKeepsOneRid)
{
    const int a = sim.addTwoWay(0x4001);
    sim.addTwoWay(0x4002);
    ASSERT_TRUE(KVT->CheckNewNodes());
    START = false;
    const int ridA = sim->GetRid(a);
    sim->RemoveLoudspeaker(a);
    sim->RejoinLoudspeaker(a, 0); // power-cycled between two polls: it races again
    KVT->CheckNewNodes();
    EXPECT_EQ(sim->GetRid(a), ridA);
    int held = 0;
    for (int rid = 2; rid <= 124; ++rid)
        held += Node_Array[rid] == 0x4001;
    EXPECT_EQ(held, 1);
    EXPECT_EQ(UID[ridA], REF_TWO_WAY | 1);
    EXPECT_EQ(Nodes_Online, 2);
    EXPECT_EQ(TWOWAYS, 2);
    EXPECT_EQ(volume.two_way_count, 2);
}

// A loudspeaker the poll lost while it kept its RID (its answers missed for a while: a garbled
// answer, the bus cable out and back) never races again. It comes back once it answers, within
// two rounds of the status cycle (CheckNewNodes, then CheckOldNodes), on its RID and its record.
TEST_F(OnSimNet, ALoudspeakerLostWhileItKeptItsRidComesBackWhenItAnswersAgain)
{
    const int a = sim.addTwoWay(0x4101);
    const int b = sim.addSubwoofer(0x4102);
    ASSERT_TRUE(KVT->CheckNewNodes());
    START = false;
    const int ridA = sim->GetRid(a);
    const int ridB = sim->GetRid(b);
    two_way[0].sensitivity = -4.0f;
    std::strcpy(two_way[0].name, "Left");

    struct Case {
        const char* what;
        std::function<void()> miss; // the loudspeaker misses the answers of one poll round
        std::function<void()> back;
    };
    const Case cases[] = {
        {"one answer missed", [&] { sim->InjectFaultAt(SIMNET_FAULT_NO_ANSWER, 1, ridA); }, [] {}},
        {"one answer too short", [&] { sim->InjectFaultAt(SIMNET_FAULT_SHORT_ANSWER, 1, ridA); }, [] {}},
        {"off the bus for a round", [&] { sim->RemoveLoudspeaker(a); }, [&] { sim->RejoinLoudspeaker(a, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int current = 0;
        c.miss();
        EXPECT_FALSE(KVT->CheckNewNodes()); // round 1
        EXPECT_TRUE(KVT->CheckOldNodes(current));
        ASSERT_EQ(Node_Array[ridA], 0);
        EXPECT_EQ(TWOWAYS, 0);
        c.back();
        ASSERT_EQ(sim->GetRid(a), ridA); // it still holds its RID, so it will not race

        // A loudspeaker that arrives meanwhile gets another RID.
        const int n = sim.addSubwoofer(0x4200 + static_cast<uint32_t>(&c - cases));
        sim->ClearFrames();
        EXPECT_TRUE(KVT->CheckNewNodes()); // round 2: back
        EXPECT_NE(sim->GetRid(n), ridA);
        EXPECT_EQ(Node_Array[ridA], 0x4101);
        EXPECT_EQ(UID[ridA], REF_TWO_WAY | 1);
        EXPECT_EQ(volume.two_way_count, 1);
        EXPECT_STREQ(two_way[0].name, "Left");
        EXPECT_EQ(TWOWAYS, 1);
        // It was sent its record again.
        const simnet::Bytes level = sim.dspParam(a, 0x01, 0);
        ASSERT_EQ(level.size(), 3u);
        const double word = level[0] * 65536.0 + level[1] * 256.0 + level[2];
        EXPECT_NEAR(20.0 * std::log10(word / 8388607.0), -4.0, 0.001);
        EXPECT_FALSE(KVT->CheckOldNodes(current));
        EXPECT_EQ(Node_Array[ridB], 0x4102);
    }
}

// ---- The race always ends -----------------------------------------------------------------------

TEST_F(OnSimNet, RaceEndsWhenNoRidIsFree)
{
    std::vector<int> handles;
    for (int i = 0; i < 130; ++i)
        handles.push_back(sim.addTwoWay(0x10000 + static_cast<uint32_t>(i)));
    KVT->CheckNewNodes();
    int addressed = 0;
    for (int h : handles)
        addressed += sim->GetRid(h) != 0;
    EXPECT_EQ(addressed, 123);
    EXPECT_EQ(Nodes_Online, 123);
    EXPECT_EQ(TWOWAYS, 123);
    // Later races end at once: the seven left over wait.
    const int before = sim->FrameCount();
    EXPECT_FALSE(KVT->CheckNewNodes());
    EXPECT_LE(sim->FrameCount() - before, 2) << sim.dump(before);
}

TEST_F(OnSimNet, RaceEndsWhenTheWinnerNeverTakesItsRid)
{
    const int a = sim.addTwoWay(0x5001);
    const int b = sim.addTwoWay(0x5002);
    sim->InjectFaultAt(SIMNET_FAULT_NO_ANSWER, 1000, MULTICAST_ADDR);
    EXPECT_FALSE(KVT->CheckNewNodes());
    EXPECT_EQ(sim.framesWith(CID_RACE).size(), 1u);
    EXPECT_EQ(sim.framesWith(CID_SET_RID).size(), 1u);
    EXPECT_EQ(Nodes_Online, 0);
    sim->ClearFaults();
    EXPECT_TRUE(KVT->CheckNewNodes());
    EXPECT_NE(sim->GetRid(a), 0);
    EXPECT_NE(sim->GetRid(b), 0);
}

TEST_F(OnSimNet, RaceAnswersTooShortOrBadAreNoNodeALongerOneIsTaken)
{
    const int h = sim.addTwoWay(0x6001);
    for (int fault : {SIMNET_FAULT_SHORT_ANSWER, SIMNET_FAULT_BAD_CRC, SIMNET_FAULT_NACK}) {
        sim->InjectFaultAt(fault, 1, BROADC_ADDR);
        EXPECT_FALSE(KVT->CheckNewNodes()) << fault;
        EXPECT_EQ(Nodes_Online, 0) << fault;
        EXPECT_TRUE(sim.framesWith(CID_SET_RID).empty()) << fault;
    }
    // A byte more than the serial: the serial is read, the rest ignored.
    sim->InjectFaultAt(SIMNET_FAULT_LONG_ANSWER, 1, BROADC_ADDR);
    EXPECT_TRUE(KVT->CheckNewNodes());
    EXPECT_EQ(Nodes_Online, 1);
    EXPECT_EQ(Node_Array[sim->GetRid(h)], 0x6001);
}

TEST_F(OnSimNet, DuplicateUniqueIdsAreNeverEnteredTwice)
{
    SimNetSpeakerInfo info;
    sim->InitSpeakerInfo(&info, SIMNET_TWO_WAY, 0x7001);
    info.allow_duplicate_uid = 1;
    sim->AddLoudspeakerEx(&info);
    sim->AddLoudspeakerEx(&info);
    const int other = sim.addSubwoofer(0x7002);
    KVT->CheckNewNodes();
    KVT->CheckNewNodes();
    int held = 0;
    for (int rid = 2; rid <= 124; ++rid)
        held += Node_Array[rid] == 0x7001;
    EXPECT_LE(held, 1);
    EXPECT_LE(TWOWAYS, 1);
    EXPECT_NE(sim->GetRid(other), 0);
    EXPECT_EQ(RefOf(other), REF_SUBWOOFER | 1);
    sim->ClearErrors(); // the simulated bus reports the two loudspeakers sharing a RID
}

// ---- Poll ---------------------------------------------------------------------------------------

TEST_F(OnSimNet, PollTakesTheLevelReadingsAndDropsWrongAnswers)
{
    const int a = sim.addTwoWay(0x8001);
    const int b = sim.addTwoWay(0x8002);
    const int c = sim.addTwoWay(0x8003);
    ASSERT_TRUE(KVT->CheckNewNodes());
    const uint8_t splA[4] = {0x00, 0x0B, 0x80, 0x0A}; // max 512, min 384: k = 1, min kept
    const uint8_t splB[4] = {0xFF, 0x0B, 0x80, 0x09}; // no maximum (255 for the correction), min 192
    const uint8_t splC[4] = {0x00, 0x0C, 0x80, 0x0A}; // max 1024, min 384: k = 2, min 768
    sim->SetSpl(a, splA);
    sim->SetSpl(b, splB);
    sim->SetSpl(c, splC);
    KVT->Poll();
    EXPECT_FLOAT_EQ(Latest_Max_SPL, 512.0f);
    EXPECT_FLOAT_EQ(Latest_Min_SPL, 768.0f);
    EXPECT_TRUE(SPL_Has_Changed);
    EXPECT_EQ(Lowest_Max_SPL, SPL_NO_MAXIMUM);
    EXPECT_EQ(Highest_Min_SPL, 0.0f);
    KVT->Poll(); // the change is adopted on the poll after the one that saw it
    EXPECT_FLOAT_EQ(Lowest_Max_SPL, 512.0f);
    EXPECT_FLOAT_EQ(Highest_Min_SPL, 768.0f);
    EXPECT_FALSE(SPL_Has_Changed);
    // A node with no minimum and no maximum changes nothing.
    const uint8_t none[4] = {0xFF, 0xFF, 0x00, 0x00};
    sim->SetSpl(a, none);
    sim->SetSpl(b, none);
    sim->SetSpl(c, none);
    KVT->Poll();
    EXPECT_EQ(Latest_Max_SPL, SPL_NO_MAXIMUM);
    EXPECT_EQ(Latest_Min_SPL, 0.0f);
    sim->SetSpl(a, splA);
    sim->SetSpl(b, splB);
    sim->SetSpl(c, splC);

    // A short answer is no answer to the poll: that node is lost; NOCANDO keeps a node, and so
    // does a reading a byte longer (its four bytes are read, the rest ignored).
    const int ridA = sim->GetRid(a), ridB = sim->GetRid(b), ridC = sim->GetRid(c);
    sim->InjectFaultAt(SIMNET_FAULT_SHORT_ANSWER, 1, ridA);
    sim->InjectFaultAt(SIMNET_FAULT_NOCANDO, 1, ridB);
    sim->InjectFaultAt(SIMNET_FAULT_LONG_ANSWER, 1, ridC);
    int current = 0;
    EXPECT_TRUE(KVT->CheckOldNodes(current));
    EXPECT_EQ(Node_Array[ridA], 0);
    EXPECT_NE(Node_Array[ridB], 0);
    EXPECT_NE(Node_Array[ridC], 0);
    EXPECT_FLOAT_EQ(Latest_Max_SPL, 1024.0f); // C's reading, B gave none
    EXPECT_EQ(TWOWAYS, 2);
    EXPECT_EQ(Nodes_Online, 2);
}

TEST_F(OnSimNet, CountersNeverGoBelowZero)
{
    const int a = sim.addSubwoofer(0x9001);
    ASSERT_TRUE(KVT->CheckNewNodes());
    SUBWOOFERS = 0;
    LOUDSPEAKERS_ONLINE = 0;
    Nodes_Online = 0;
    sim->RemoveLoudspeaker(a);
    int current = 0;
    EXPECT_TRUE(KVT->CheckOldNodes(current));
    EXPECT_EQ(SUBWOOFERS, 0);
    EXPECT_EQ(LOUDSPEAKERS_ONLINE, 0);
    EXPECT_EQ(Nodes_Online, 0);
}

// ---- Classifying again --------------------------------------------------------------------------

TEST_F(OnSimNet, DefineNodesClassifiesAgainWithoutSecondRecords)
{
    AddMix(sim, 10);
    ASSERT_TRUE(KVT->CheckNewNodes());
    const int subs = volume.subwoofer_count, twos = volume.two_way_count, threes = volume.three_way_count;
    const int counted = SUBWOOFERS + TWOWAYS + THREEWAYS;
    KVT->DefineNodes(); // still while the setup is being created
    EXPECT_EQ(volume.subwoofer_count, subs);
    EXPECT_EQ(volume.two_way_count, twos);
    EXPECT_EQ(volume.three_way_count, threes);
    EXPECT_EQ(SUBWOOFERS + TWOWAYS + THREEWAYS, counted);
    EXPECT_EQ(FramesWith(CID_STAY_ONLINE), 123);
}

// ---- Records sent to the loudspeakers -----------------------------------------------------------

namespace {

std::vector<std::string>* g_calls;
std::vector<float> g_delays;

void Log(const std::string& s)
{
    if (g_calls)
        g_calls->push_back(s);
}

KvtNodeSends RecordingOps()
{
    KvtNodeSends ops = g_kvtNodeSends; // the channel texts stay the real ones
    ops.GroupMode = [](unsigned rid, bool, bool, bool) {
        Log("group " + std::to_string(rid));
        return true;
    };
    ops.Send_Monitor_Test_Signal = [](int, char type, char) { Log("test " + std::to_string(type)); };
    ops.SendSensitivity = [](int, float dB) {
        Log("level " + std::to_string(static_cast<int>(dB)));
        return true;
    };
    ops.SendDelay = [](int, bool) {
        Log("delay");
        return true;
    };
    ops.SendTweeterDelay = [](int, int axis) {
        Log("tweeter " + std::to_string(axis));
        return true;
    };
    ops.SendExtraGain = [](int, int dB) {
        Log("extra " + std::to_string(dB));
        return 0;
    };
    ops.ReadWriteDistance = [](int, bool read, float m) {
        Log(std::string(read ? "read" : "write") + " distance " + std::to_string(static_cast<int>(m * 10)));
        return m;
    };
    ops.WriteLocation = [](int, int w) { Log("location " + std::to_string(w)); };
    ops.SendMonitorInput = [](unsigned, int s) { Log("input " + std::to_string(s)); };
    ops.ReadTimeOfFlightDelay = [](int, bool max) {
        Log(max ? "max delay" : "delay?");
        const float v = g_delays.empty() ? 0.0f : g_delays.front();
        if (!g_delays.empty())
            g_delays.erase(g_delays.begin());
        return v;
    };
    ops.ReadShelvingFilter = [](int, int sel, int& hz, float& dB, int& rate) {
        Log("read shelf " + std::to_string(sel));
        hz = 1;
        dB = 0;
        rate = 48000 + sel;
        return 0.0f;
    };
    ops.ReadNotchFilter = [](int, int sel, int& hz, float& dB, float& q, int& rate) {
        Log("read notch " + std::to_string(sel));
        hz = 1;
        dB = 0;
        q = 1;
        rate = 47000 + sel;
    };
    ops.SendMonitorShelve = [](int, int sel, int hz, float, int rate) {
        Log("shelf " + std::to_string(sel) + " " + std::to_string(hz) + " " + std::to_string(rate));
    };
    ops.SendMonitorNotch = [](int, int sel, int hz, float, float, int rate) {
        Log("notch " + std::to_string(sel) + " " + std::to_string(hz) + " " + std::to_string(rate));
    };
    ops.SendSubwooferLFEParameters = [](int) { Log("lfe"); };
    ops.SendSubwooferLFEBand = [](int) { Log("lfe band"); };
    ops.SendSubwooferBand = [](int) { Log("crossover"); };
    ops.SendSubwooferDaisyChain = [](int) { Log("daisy"); };
    ops.SendSubwooferRollOff = [](int, int dB) {
        Log("roll-off " + std::to_string(dB));
        return true;
    };
    ops.SendSubwooferNotch = [](int, uint8_t sel, unsigned hz, float, float) {
        Log("sub notch " + std::to_string(sel) + " " + std::to_string(hz));
    };
    ops.SetSubwooferInputs = [](int) { Log("inputs"); };
    ops.SendSubBassmanagement = [](int) { Log("bass management"); };
    return ops;
}

} // namespace

TEST_F(OnSimNet, ANewRecordTakesTheRatesTheNodeReports)
{
    std::vector<std::string> calls;
    g_calls = &calls;
    g_kvtNodeSends = RecordingOps();
    sim.addThreeWay(0xA001, "D612X");
    ASSERT_TRUE(KVT->CheckNewNodes());
    g_calls = nullptr;
    const two& r = three_way.at(0);
    EXPECT_EQ(r.lf_shelf_rate[0], 48001);
    EXPECT_EQ(r.lf_shelf_rate[1], 48002);
    EXPECT_EQ(r.hf_shelf_rate[0], 48000 + 129);
    EXPECT_EQ(r.hf_shelf_rate[1], 48000 + 130);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(r.notch_rate[k], 47001 + k);
    EXPECT_EQ(r.notch_rate[6], 0);
    // Group mode before and after classifying; nothing sent of the (new) record.
    const std::vector<std::string> want = {"group 2",        "read shelf 1", "read shelf 2", "read shelf 129",
                                           "read shelf 130", "read notch 1", "read notch 2", "read notch 3",
                                           "read notch 4",   "read notch 5", "read notch 6", "group 2"};
    EXPECT_EQ(calls, want);
}

TEST_F(OnSimNet, AnExistingRecordIsSentToItsLoudspeakerInOrder)
{
    two rec = ClearedRecord<two>();
    rec.serial = 0xB001;
    std::strcpy(rec.model, "D412X");
    std::strcpy(rec.name, "Left");
    rec.sensitivity = -6.0f;
    rec.axis = 4;
    rec.distance = 3.5f;
    rec.placement = 7;
    rec.input_select = 3;
    rec.hf_shelf_freq[0] = 4000;
    rec.hf_shelf_freq[1] = 6000;
    rec.lf_shelf_freq[0] = 300;
    rec.lf_shelf_freq[1] = 1500;
    rec.hf_shelf_rate[0] = 48000;
    for (int k = 0; k < 4; ++k) {
        rec.notch_freq[k] = 100 * (k + 1);
        rec.notch_rate[k] = 48000;
    }
    two_way = {rec};
    SyncRecordCounts();
    START = false;
    std::vector<std::string> calls;
    g_calls = &calls;
    g_delays = {0.0f, -2.0f, 25.0f, 30.0f, 12.5f};
    g_kvtNodeSends = RecordingOps();
    const int h = sim.addTwoWay(0xB001, "D412X");
    ASSERT_TRUE(KVT->CheckNewNodes());
    const std::vector<std::string> want = {
        "group 2",           "max delay",         "test 6",         "level -6",          "delay",
        "tweeter 4",         "write distance 35", "location 7",     "input 3",           "shelf 129 4000 48000",
        "shelf 130 6000 0",  "shelf 1 300 0",     "shelf 2 1500 0", "notch 1 100 48000", "notch 2 200 48000",
        "notch 3 300 48000", "notch 4 400 48000", "group 2"};
    EXPECT_EQ(calls, want);
    EXPECT_EQ(UID[sim->GetRid(h)], REF_TWO_WAY | 1);
    EXPECT_EQ(volume.two_way_count, 1);
    EXPECT_STREQ(two_way[0].name, "Left");
    // The largest delay: 0 and negative values are never taken, then the smallest positive one.
    EXPECT_EQ(Max_Tof, 0.0f);
    for (int i = 0; i < 4; ++i)
        KVT->ReadTwoWayData(sim->GetRid(h));
    EXPECT_EQ(Max_Tof, 12.5f);
    g_calls = nullptr;
}

TEST_F(OnSimNet, ReplacementSendsTheOldSettingsToTheNewLoudspeaker)
{
    const int old = sim.addTwoWay(0xC001);
    sim.addTwoWay(0xC002);
    ASSERT_TRUE(KVT->CheckNewNodes());
    START = false;
    std::strcpy(two_way[0].name, "Left main");
    two_way[0].sensitivity = -3.0f;
    sim->RemoveLoudspeaker(old);
    int current = 0;
    ASSERT_TRUE(KVT->CheckOldNodes(current));
    const int fresh = sim.addTwoWay(0xC003);
    ASSERT_TRUE(KVT->CheckNewNodes()); // a default record for the new loudspeaker
    ASSERT_EQ(volume.two_way_count, 3);
    const int rid = sim->GetRid(fresh);

    std::vector<std::string> calls;
    g_calls = &calls;
    g_kvtNodeSends = RecordingOps();
    char label[] = "D412X [49155], D412X, 49155";
    KVT->SetCurrentID(KVT->GetRunningID(label));
    EXPECT_EQ(CURRENT_ID, rid);
    KVT->ReplaceNode(0xC001, 0xC003, REF_TWO_WAY);
    g_calls = nullptr;
    ASSERT_EQ(volume.two_way_count, 2);
    const two* r = TwoWayOfRid(rid);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->serial, 0xC003u);
    EXPECT_STREQ(r->name, "D412X [49155]");
    EXPECT_EQ(r->sensitivity, -3.0f);
    EXPECT_EQ(FindTwoWayBySerial(0xC001), -1);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[2], "level -3"); // the old loudspeaker's level goes to the new one
    // The other loudspeaker keeps its record.
    EXPECT_EQ(TwoWayOf(UID[sim->GetRid(1)])->serial, 0xC002u);
}

// ---- Demo mode ----------------------------------------------------------------------------------

TEST_F(OnSimNet, DemoModeSendsNothing)
{
    AddMix(sim, 10);
    KVT->SetDemoMode(true);
    EXPECT_TRUE(KVT->CheckDemo());
    KVT->SetDemoNodes(2, 3, 1);
    EXPECT_TRUE(KVT->CheckNewNodes()); // the demo nodes are reported as found
    EXPECT_FALSE(KVT->CheckNewNodes());
    int current = 0;
    EXPECT_FALSE(KVT->CheckOldNodes(current));
    KVT->DefineNodes();
    KVT->Check_Interface();
    KVT->SetCurrentID(2);
    KVT->ReplaceNode(214051, 214001, REF_SUBWOOFER);
    KVT->ReplaceNode(214051, 214052, REF_TWO_WAY);
    KVT->ReadTwoWayData(3);
    KVT->ReadSubwooferData(2);
    KVT->AddNewSubi(2);
    KVT->RemoveNode(214053, REF_THREE_WAY);
    KVT->LoadDemoSetup();
    int rid = 0;
    char label[128], channels[128];
    while (KVT->SearchReplacingNodes(label, channels, REF_TWO_WAY | REF_THREE_WAY | REF_SUBWOOFER, rid)) { }
    sim->WaitIdle(500);
    EXPECT_EQ(sim->FrameCount(), 0) << sim.dump();
    EXPECT_EQ(DEMO_NODES, 4);
    EXPECT_EQ(TWOWAYS, 1);
}

// ---- Race results and node types ------------------------------------------------------------------

TEST_F(OnSimNet, RaceResultTellsHowItEnded)
{
    // Nobody left to race: the interface's no-answer notice ends the race unacknowledged.
    EXPECT_FALSE(KVT->Race());
    // A NOCANDO answer ends it as done, with the acknowledgement cleared.
    sim.addTwoWay(0xD001);
    sim->InjectFaultAt(SIMNET_FAULT_NOCANDO, 1, BROADC_ADDR);
    EXPECT_TRUE(KVT->Race());
    EXPECT_FALSE(Acknowledged);
    EXPECT_TRUE(sim.framesWith(CID_SET_RID).empty());
    EXPECT_EQ(Nodes_Online, 0);
    // A winner whose address assignment is refused with NOCANDO ends it the same way.
    sim->InjectFaultAt(SIMNET_FAULT_NOCANDO, 1, MULTICAST_ADDR);
    EXPECT_TRUE(KVT->Race());
    EXPECT_EQ(Nodes_Online, 0);
    EXPECT_FALSE(KVT->Race()); // now it takes its RID, and the race ends when nobody is left
    EXPECT_EQ(Nodes_Online, 1);
    EXPECT_EQ(Unique_ID, 0xD001);
}

TEST_F(OnSimNet, ASupportedModelWithAnUnknownTypeCharacterIsUnsupported)
{
    SimNetSpeakerInfo info;
    sim->InitSpeakerInfo(&info, SIMNET_TWO_WAY, 0xE001);
    std::snprintf(info.versions[0], sizeof info.versions[0], "7010");
    const int h = sim->AddLoudspeakerEx(&info);
    KVT->CheckNewNodes();
    EXPECT_EQ(RefOf(h), REF_NOT_SUPPORTED);
    EXPECT_EQ(volume.two_way_count, 0);
    EXPECT_EQ(TWOWAYS, 0);
    EXPECT_EQ(non_supported_models_count, 1);
    EXPECT_STREQ(non_supported_models_list[0], "D412X");
}

TEST_F(OnSimNet, ASubwooferReplacementIsResetFoundAgainAndGetsTheOldSettings)
{
    const int old = sim.addSubwoofer(0xF001);
    ASSERT_TRUE(KVT->CheckNewNodes());
    START = false;
    std::strcpy(subi[0].name, "Sub left");
    subi[0].roll_off = -4;
    subi[0].notch_freq[0] = 45;
    sim->RemoveLoudspeaker(old);
    int current = 0;
    ASSERT_TRUE(KVT->CheckOldNodes(current));
    const int fresh = sim.addSubwoofer(0xF002);
    ASSERT_TRUE(KVT->CheckNewNodes());
    ASSERT_EQ(volume.subwoofer_count, 2);
    const int rid = sim->GetRid(fresh);
    KVT->SetCurrentID(rid);

    const int before = sim->FrameCount();
    KVT->ReplaceNode(0xF001, 0xF002, REF_SUBWOOFER);
    ASSERT_EQ(volume.subwoofer_count, 1);
    EXPECT_EQ(subi[0].serial, 0xF002u);
    EXPECT_EQ(subi[0].roll_off, -4);
    const auto resets = sim.framesWith(CID_SOFT_RESET, before);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].dest(), rid);
    EXPECT_EQ(sim->GetRid(fresh), 0); // it dropped its RID ...

    std::vector<std::string> calls;
    g_calls = &calls;
    g_kvtNodeSends = RecordingOps();
    EXPECT_TRUE(KVT->CheckOldNodes(current)); // ... so it is lost for a moment
    EXPECT_EQ(SUBWOOFERS, 0);
    EXPECT_TRUE(KVT->CheckNewNodes()); // and found again on the record with the old settings
    g_calls = nullptr;
    const int again = sim->GetRid(fresh);
    ASSERT_TRUE(IsNodeRid(again));
    EXPECT_EQ(UID[again], REF_SUBWOOFER | 1);
    EXPECT_EQ(SUBWOOFERS, 1);
    const std::vector<std::string> want = {"group " + std::to_string(again),
                                           "max delay",
                                           "lfe",
                                           "lfe band",
                                           "crossover",
                                           "delay",
                                           "write distance 20",
                                           "level 0",
                                           "daisy",
                                           "roll-off -4",
                                           "sub notch 1 45",
                                           "sub notch 2 40",
                                           "sub notch 3 60",
                                           "sub notch 4 70",
                                           "inputs",
                                           "bass management",
                                           "group " + std::to_string(again),
                                           "level 0"};
    EXPECT_EQ(calls, want);
}

TEST_F(OnSimNet, ClearedTablesAreFoundAgainOnTheBus)
{
    const std::vector<int> handles = AddMix(sim, 7);
    ASSERT_TRUE(KVT->CheckNewNodes());
    const int before = sim->FrameCount();
    KVT->DeleteArrays(false); // a new setup: every node drops its RID and races again
    const auto resets = sim.framesWith(CID_SOFT_RESET, before);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].dest(), BROADC_ADDR);
    for (int h : handles)
        EXPECT_TRUE(IsNodeRid(sim->GetRid(h))) << h;
    EXPECT_EQ(volume.two_way_count + volume.three_way_count + volume.subwoofer_count, 6);
    EXPECT_EQ(SUBWOOFERS + TWOWAYS + THREEWAYS, 6);
    EXPECT_EQ(non_supported_models_count, 1);
}
