// Node tables, records and texts without the bus: parsing of answers and labels, the model lists,
// the free-RID search, serial look-ups, the demo network, removal, replacement, names and the
// iterators over candidates and offline records.
#include "../common/EngineReset.h"
#include "Cables.h"
#include "Discovery.h"
#include "NodeRecords.h"
#include "Records.h"
#include "TKVT.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Engine state back to an empty setup, demo mode on (nothing here may reach the bus).
class NodeTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = g_kvtNodeSends;
        test_common::ClearRecordsAndNodeTables();
        test_common::ClearNodeCounts();
        DEMO_NODES = 0;
        ClearNonSupportedModelsList();
        DEMO_MODE.store(true);
    }
    void TearDown() override
    {
        g_kvtNodeSends = saved_;
        DEMO_MODE.store(false);
    }

    static two MakeMonitor(uint32_t serial, const char* name, const char* model = "D412X")
    {
        two r = ClearedRecord<two>();
        r.serial = serial;
        std::strcpy(r.model, model);
        std::strcpy(r.name, name);
        return r;
    }
    static sub MakeSub(uint32_t serial, const char* name)
    {
        sub r = ClearedRecord<sub>();
        r.serial = serial;
        std::strcpy(r.model, "S931X");
        std::strcpy(r.name, name);
        return r;
    }
    static three AsThree(const two& t)
    {
        three r = ClearedRecord<three>();
        static_cast<two&>(r) = t;
        return r;
    }
    // Puts a node on a RID with its record reference, counted as online.
    static void Online(int rid, uint32_t serial, int32_t ref)
    {
        Node_Array[rid] = static_cast<int32_t>(serial);
        UID[rid] = ref;
    }

    KvtNodeSends saved_{};
};

std::string Field(const SoftwareData& d, int i) { return d.text[i]; }

std::vector<uint8_t> Bytes(const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s)); }

} // namespace

// ---- Software answers ---------------------------------------------------------------------------

TEST(SoftwareAnswer, FieldsAreTheBlankSeparatedWordsOfTheAnswer)
{
    struct Case {
        const char* text;
        std::vector<std::string> fields;
    } cases[] = {
        {"D412X 2 0001 0002 0003", {"D412X", "2", "0001", "0002", "0003"}},
        {"S931X 1abc 12 13 14", {"S931X", "1abc", "12", "13", "14"}},
        // A seven-letter model is kept whole (it does not run into the type text).
        {"SX-921X 1 A B C", {"SX-921X", "1", "A", "B", "C"}},
        // A word of more than eight characters is cut; the next field starts right after the cut.
        {"ABCDEFGHIJ 2", {"ABCDEFGH", "IJ", "2", "", ""}},
        // Two blanks make an empty field; a short answer leaves the rest empty.
        {"T101X  3", {"T101X", "", "3", "", ""}},
        {"H31X", {"H31X", "", "", "", ""}},
        {"", {"", "", "", "", ""}},
        // Words past the fifth are not taken.
        {"A 1 2 3 4 5 6", {"A", "1", "2", "3", "4"}},
    };
    for (const Case& c : cases) {
        const auto data = Bytes(c.text);
        SoftwareData d;
        ParseSoftwareData(data.data(), data.size(), d);
        for (int i = 0; i < SOFTWARE_TEXT_COUNT; ++i)
            EXPECT_EQ(Field(d, i), c.fields[i]) << "\"" << c.text << "\" field " << i;
    }
}

TEST(SoftwareAnswer, TextEndsAtItsFirstNulAndEveryFieldIsTerminated)
{
    const uint8_t data[] = {'D', '4', '1', '2', 'X', ' ', '2', 0, 'Z', 'Z', ' ', 'Y'};
    SoftwareData d;
    ParseSoftwareData(data, sizeof data, d);
    EXPECT_EQ(Field(d, 0), "D412X");
    EXPECT_EQ(Field(d, 1), "2");
    EXPECT_EQ(Field(d, 2), "");
    std::vector<uint8_t> longWords(200, 'x');
    ParseSoftwareData(longWords.data(), longWords.size(), d);
    for (int i = 0; i < SOFTWARE_TEXT_COUNT; ++i)
        EXPECT_EQ(std::strlen(d.text[i]), static_cast<size_t>(SOFTWARE_TEXT_MAX));
    ParseSoftwareData(nullptr, 10, d);
    EXPECT_EQ(Field(d, 0), "");
}

// ---- Serial texts -------------------------------------------------------------------------------

TEST(SerialText, LastWordAsA24BitDecimalSerial)
{
    struct Case {
        const char* text;
        int serial;
    } cases[] = {
        {"Left main, D412X, 214051", 214051},
        {"214051", 214051},
        {"D412X [214051] 77", 77},
        {"name 16777215", 0xFFFFFF},
        {"name 16777216", 0}, // above 24 bits
        {"name 99999999999999999999", 0}, // would overflow an int
        {"name 123456789012345678", 0}, // past the 15 characters taken, still too large
        {"name -5", 0},
        {"name 123abc", 123},
        {"name 42   ", 42}, // trailing blanks
        {"name", 0},
        {"", 0},
        {"name [214051]", 0}, // the last word does not start with a digit
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseSerialText(c.text), c.serial) << c.text;
    EXPECT_EQ(ParseSerialText(nullptr), 0);
    char text[] = "Sub, S931X, 214001";
    EXPECT_EQ(KVT->ToInteger(text), 214001);
}

// ---- Level words of the sound-pressure poll -------------------------------------------------------

TEST(LevelWord, MantissaAndExponentAsTheBusEncodesThem)
{
    // 2^((hi AND 0x1F) - 10) x (256 + lo + (hi >> 5) / 8)
    EXPECT_FLOAT_EQ(DecodeLevelWord(0x00, 0x0A), 256.0f);
    EXPECT_FLOAT_EQ(DecodeLevelWord(0x00, 0x2A), 256.125f);
    EXPECT_FLOAT_EQ(DecodeLevelWord(0x10, 0x0B), 544.0f);
    EXPECT_FLOAT_EQ(DecodeLevelWord(0x00, 0x00), 0.25f);
    // The largest word is the "no maximum" value 4095 x 2^18.
    EXPECT_EQ(DecodeLevelWord(0xFF, 0xFF), SPL_NO_MAXIMUM);
    EXPECT_EQ(SPL_NO_MAXIMUM, 1073479680.0f);
}

// ---- Model lists --------------------------------------------------------------------------------

TEST(ModelLists, SupportedAndDistributedBassManagementModels)
{
    const char* dbm[] = {"T101X",  "T102X",  "T103X",  "T104X",  "T105X", "T106X", "T101XC", "T102XC", "T103XC",
                         "T104XC", "T105XC", "T106XC", "T105QF", "D612Y", "D513X", "D413X",  "HPX-L",  "HPX-XL",
                         "H31X",   "H32X",   "H33X",   "H34XC",  "H35X",  "H35XC", "H36X",   "H37X"};
    const char* plain[] = {"S921X", "S931X", "S932X", "D412X", "D512X", "D612X", "T105KF"};
    const char* none[] = {"SX-921X", "d412x", "D412", "D412XX", "", "X100Z"};
    char buf[32];
    for (const char* m : dbm) {
        std::strcpy(buf, m);
        EXPECT_TRUE(KVT->getModelSupported(buf)) << m;
        EXPECT_TRUE(KVT->getModelSupportsDBM(buf)) << m;
    }
    for (const char* m : plain) {
        std::strcpy(buf, m);
        EXPECT_TRUE(KVT->getModelSupported(buf)) << m;
        EXPECT_FALSE(KVT->getModelSupportsDBM(buf)) << m;
    }
    for (const char* m : none) {
        std::strcpy(buf, m);
        EXPECT_FALSE(KVT->getModelSupported(buf)) << m;
        EXPECT_FALSE(KVT->getModelSupportsDBM(buf)) << m;
    }
    EXPECT_FALSE(KVT->getModelSupported(nullptr));
}

TEST_F(NodeTables, UnsupportedModelsListedOnceAtMostTen)
{
    char name[64];
    for (int i = 0; i < 12; ++i) {
        std::snprintf(name, sizeof name, "X%d", i % 11);
        KVT->addToNonSupportedModelsList(name);
        KVT->addToNonSupportedModelsList(name); // duplicates are not listed
    }
    EXPECT_EQ(non_supported_models_count, 10);
    EXPECT_TRUE(non_supported_models_exists);
    EXPECT_STREQ(non_supported_models_list[0], "X0");
    EXPECT_STREQ(non_supported_models_list[9], "X9");
    ClearNonSupportedModelsList();
    std::memset(name, 'M', sizeof name);
    name[sizeof name - 1] = 0;
    KVT->addToNonSupportedModelsList(name); // cut to its slot
    EXPECT_EQ(std::strlen(non_supported_models_list[0]), static_cast<size_t>(NON_SUPPORTED_MODEL_SIZE - 1));
    char empty[] = "";
    KVT->addToNonSupportedModelsList(empty);
    KVT->addToNonSupportedModelsList(nullptr);
    EXPECT_EQ(non_supported_models_count, 1);
}

// ---- Free RIDs ----------------------------------------------------------------------------------

TEST_F(NodeTables, FreeRidsAreHandedOutRoundRobin)
{
    EXPECT_EQ(KVT->Check_Free_Spot(), 2);
    EXPECT_EQ(Next_RID, 3);
    Node_Array[3] = 1001;
    UID[4] = REF_TWO_WAY | 1; // a lost node's record not yet dropped: its RID is not free yet
    EXPECT_EQ(KVT->Check_Free_Spot(), 5);
    Next_RID = 124;
    EXPECT_EQ(KVT->Check_Free_Spot(), 124);
    EXPECT_EQ(Next_RID, 2); // after 124 comes 2
    Next_RID = 200; // out of range: the search starts at 2
    EXPECT_EQ(KVT->Check_Free_Spot(), 2);
    for (int rid = 2; rid <= 124; ++rid)
        Node_Array[rid] = 5000 + rid;
    EXPECT_EQ(KVT->Check_Free_Spot(), 0);
    EXPECT_EQ(Running_ID, 0);
}

// ---- Serial look-ups ----------------------------------------------------------------------------

TEST_F(NodeTables, RunningIdOfSerialPutsAnOfflineRecordOnItsSpareEntry)
{
    two_way = {MakeMonitor(100, "A"), MakeMonitor(101, "B")};
    three_way = {AsThree(MakeMonitor(200, "C", "D612X"))};
    subi = {MakeSub(300, "S0"), MakeSub(301, "S1")};
    SyncRecordCounts();
    Online(9, 100, REF_TWO_WAY | 1);

    EXPECT_EQ(KVT->GetRunningIDOfSerial(100), 9);
    EXPECT_EQ(KVT->GetRunningIDOfSerial(101), REF_TWO_WAY + 1);
    EXPECT_EQ(UID[SPARE_MONITOR_RID], REF_TWO_WAY + 2);
    EXPECT_EQ(CURRENT_ID, SPARE_MONITOR_RID);
    EXPECT_TRUE(KVT->TwoWayType());
    EXPECT_EQ(KVT->GetRunningIDOfSerial(200), REF_THREE_WAY + 1);
    EXPECT_EQ(UID[SPARE_MONITOR_RID], REF_THREE_WAY + 1);
    EXPECT_TRUE(KVT->ThreeWayType());
    EXPECT_EQ(KVT->GetRunningIDOfSerial(301), REF_SUBWOOFER + 1);
    EXPECT_EQ(UID[SPARE_SUB_RID], REF_SUBWOOFER + 2);
    EXPECT_EQ(CURRENT_ID, SPARE_SUB_RID);
    EXPECT_TRUE(KVT->SubwooferType());
    EXPECT_EQ(KVT->GetRunningIDOfSerial(999), 0);
    // Serial 0 names no node, even though every free RID holds 0.
    EXPECT_EQ(KVT->GetRunningIDOfSerial(0), 0);
    char label[] = "Name, D412X, 0";
    EXPECT_EQ(KVT->GetRunningID(label), 0);
    char label2[] = "A, D412X, 100";
    EXPECT_EQ(KVT->GetRunningID(label2), 9);
}

TEST_F(NodeTables, SetCurrentIdTakesOnlyEntriesOfTheNodeTable)
{
    // Every entry, the spare ones (0 and 125) and the ones past the RIDs included.
    for (int id : {0, 1, 2, 124, 125, 127}) {
        KVT->SetCurrentID(id);
        EXPECT_EQ(KVT->GetCurrentID(), id);
    }
    // Anything else is refused, with a line on standard error; the current entry stays, so the
    // steps from it stay inside the tables.
    UID[9] = REF_SUBWOOFER | 1;
    KVT->SetCurrentID(9);
    for (int id : {-1, 128, 100000, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(id);
        testing::internal::CaptureStderr();
        KVT->SetCurrentID(id);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(std::to_string(id)), std::string::npos);
        EXPECT_EQ(KVT->GetCurrentID(), 9);
        EXPECT_TRUE(KVT->SubwooferType());
    }
    // The answer GetRunningIDOfSerial gives for an offline record, which the application passes
    // on: refused without a word, the spare entry it chose stays current.
    UID[SPARE_MONITOR_RID] = REF_TWO_WAY | 1;
    CURRENT_ID = SPARE_MONITOR_RID;
    testing::internal::CaptureStderr();
    KVT->SetCurrentID(REF_TWO_WAY + 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(KVT->GetCurrentID(), SPARE_MONITOR_RID);
    EXPECT_TRUE(KVT->TwoWayType());

    // A current ID outside the tables (set by no entry point) still answers no type, and the walk
    // between subwoofers steps from it without overflowing.
    for (int id : {-1, 128, 100000, INT_MIN, INT_MAX}) {
        CURRENT_ID = id;
        EXPECT_FALSE(KVT->SubwooferType());
        EXPECT_FALSE(KVT->TwoWayType());
        EXPECT_FALSE(KVT->ThreeWayType());
        EXPECT_FALSE(KVT->XOCountUp());
        CURRENT_ID = id;
        EXPECT_FALSE(KVT->XOCountDown());
    }
    CURRENT_ID = 0;
}

TEST_F(NodeTables, CountsOfTheSetupAndOfTheNetwork)
{
    int s = -1, t = -1, h = -1;
    EXPECT_FALSE(KVT->NodesInSetup(s, t, h));
    EXPECT_EQ(s + t + h, 0);
    two_way = {MakeMonitor(1, "a")};
    subi = {MakeSub(2, "b"), MakeSub(3, "c")};
    SyncRecordCounts();
    EXPECT_TRUE(KVT->NodesInSetup(s, t, h));
    EXPECT_EQ(s, 2);
    EXPECT_EQ(t, 1);
    EXPECT_EQ(h, 0);
    TWOWAYS = 4;
    THREEWAYS = 5;
    SUBWOOFERS = 6;
    KVT->GetNumberOfNodes(t, h, s);
    EXPECT_EQ(t, 4);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(s, 6);
}

// ---- Demo network -------------------------------------------------------------------------------

TEST_F(NodeTables, DemoNodesTakeRidsInOrderWithDistinctSerials)
{
    KVT->SetTerminated(true);
    Online(100, 777, REF_TWO_WAY | 9); // stale entries of an earlier network
    UID[SPARE_MONITOR_RID] = REF_TWO_WAY | 3;

    KVT->SetDemoNodes(2, 3, 1);
    EXPECT_FALSE(KVT->GetTerminated());
    EXPECT_EQ(volume.two_way_count, 2);
    EXPECT_EQ(volume.three_way_count, 3);
    EXPECT_EQ(volume.subwoofer_count, 1);
    EXPECT_EQ(TWOWAYS, 2);
    EXPECT_EQ(THREEWAYS, 3);
    EXPECT_EQ(SUBWOOFERS, 1);
    EXPECT_EQ(DEMO_NODES, 6);
    // Subwoofers first, then two-ways, then three-ways.
    const int32_t refs[] = {REF_SUBWOOFER | 1, REF_TWO_WAY | 1,   REF_TWO_WAY | 2,
                            REF_THREE_WAY | 1, REF_THREE_WAY | 2, REF_THREE_WAY | 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(UID[2 + i], refs[i]) << "RID " << 2 + i;
    EXPECT_EQ(Node_Array[2], 214001);
    EXPECT_EQ(Node_Array[3], 214051);
    EXPECT_EQ(Node_Array[4], 214052);
    EXPECT_EQ(Node_Array[5], 214053); // the three-ways count on after the two-ways
    EXPECT_EQ(Node_Array[7], 214055);
    for (int rid = 8; rid <= 124; ++rid) {
        EXPECT_EQ(Node_Array[rid], 0) << rid;
        EXPECT_EQ(UID[rid], 0) << rid;
    }
    EXPECT_EQ(UID[SPARE_MONITOR_RID], 0);

    const sub& s = subi[0];
    EXPECT_STREQ(s.model, "S931X");
    EXPECT_STREQ(s.name, "S931X [214001]");
    EXPECT_STREQ(s.versions[0], "");
    EXPECT_STREQ(s.versions[1], "0001");
    EXPECT_STREQ(s.versions[3], "0001");
    EXPECT_EQ(s.distance, 2.0f);
    EXPECT_EQ(s.notch_freq[0], 20);
    EXPECT_EQ(s.notch_freq[3], 60);
    EXPECT_EQ(s.notch_q[0], 2.0f);
    EXPECT_EQ(s.lfe_gain, 10);
    EXPECT_EQ(s.lfe_band, 120);
    EXPECT_EQ(s.crossover, 85);
    const two& t = two_way[1];
    EXPECT_STREQ(t.model, "D412X");
    EXPECT_STREQ(t.name, "D412X [214052]");
    EXPECT_EQ(t.lf_shelf_freq[0], 200);
    EXPECT_EQ(t.lf_shelf_freq[1], 1500);
    EXPECT_EQ(t.hf_shelf_freq[0], 4000);
    EXPECT_EQ(t.hf_shelf_freq[1], 9000);
    EXPECT_EQ(t.notch_freq[3], 300);
    EXPECT_EQ(t.notch_freq[4], 0);
    EXPECT_EQ(t.notch_gain[0], 0.0f);
    EXPECT_EQ(t.notch_q[0], 2.0f);
    const two& h = three_way[2];
    EXPECT_STREQ(h.model, "D612X");
    EXPECT_EQ(h.notch_freq[4], 200);
    EXPECT_EQ(h.notch_freq[5], 500);
    EXPECT_EQ(h.extra_gain, 0);
}

TEST_F(NodeTables, DemoNodeCountsAreBoundedByTheRids)
{
    struct Case {
        int two, three, subs;
        int wantTwo, wantThree, wantSubs;
    } cases[] = {
        {0, 0, 200, 0, 0, 123},
        {100, 100, 0, 100, 23, 0},
        {-4, 3, -1, 0, 3, 0},
        {60, 10, 60, 60, 3, 60},
    };
    for (const Case& c : cases) {
        KVT->SetDemoNodes(c.two, c.three, c.subs);
        EXPECT_EQ(volume.two_way_count, c.wantTwo);
        EXPECT_EQ(volume.three_way_count, c.wantThree);
        EXPECT_EQ(volume.subwoofer_count, c.wantSubs);
        EXPECT_EQ(DEMO_NODES, c.wantTwo + c.wantThree + c.wantSubs);
        std::set<uint32_t> serials;
        for (const auto& r : subi)
            serials.insert(r.serial);
        for (const auto& r : two_way)
            serials.insert(r.serial);
        for (const auto& r : three_way)
            serials.insert(r.serial);
        EXPECT_EQ(serials.size(), static_cast<size_t>(DEMO_NODES)) << "demo serials are distinct";
        EXPECT_EQ(Node_Array[125], 0);
    }
}

TEST_F(NodeTables, LoadDemoSetupStopsAtTheLastRid)
{
    for (int i = 0; i < 60; ++i)
        subi.push_back(MakeSub(1000 + i, "s"));
    for (int i = 0; i < 70; ++i)
        two_way.push_back(MakeMonitor(2000 + i, "t"));
    three_way.push_back(AsThree(MakeMonitor(3000, "h", "D612X")));
    SyncRecordCounts();
    Node_Array[125] = 0x5A5A5A; // beyond the RIDs: never written
    UID[126] = 0x1234;

    KVT->LoadDemoSetup();
    EXPECT_EQ(DEMO_NODES, 123);
    EXPECT_EQ(SUBWOOFERS, 60);
    EXPECT_EQ(TWOWAYS, 63);
    EXPECT_EQ(THREEWAYS, 0);
    EXPECT_EQ(Node_Array[2], 1000);
    EXPECT_EQ(UID[61], REF_SUBWOOFER | 60);
    EXPECT_EQ(Node_Array[62], 2000);
    EXPECT_EQ(UID[124], REF_TWO_WAY | 63);
    EXPECT_EQ(Node_Array[125], 0x5A5A5A);
    EXPECT_EQ(UID[126], 0x1234);

    // A smaller setup afterwards leaves no node of the earlier one online.
    subi.resize(1);
    two_way.clear();
    three_way.clear();
    SyncRecordCounts();
    KVT->LoadDemoSetup();
    EXPECT_EQ(DEMO_NODES, 1);
    EXPECT_EQ(SUBWOOFERS, 1);
    EXPECT_EQ(TWOWAYS, 0);
    for (int rid = 3; rid <= 124; ++rid)
        EXPECT_EQ(Node_Array[rid], 0) << rid;
}

// ---- Removal ------------------------------------------------------------------------------------

TEST_F(NodeTables, RemoveNodeKeepsEveryReferenceOnItsRecord)
{
    two_way = {MakeMonitor(100, "A"), MakeMonitor(101, "B"), MakeMonitor(102, "C"), MakeMonitor(103, "D")};
    subi = {MakeSub(300, "S")};
    SyncRecordCounts();
    Online(5, 101, REF_TWO_WAY | 2); // B online
    Online(6, 300, REF_SUBWOOFER | 1); // a subwoofer: another type, untouched
    UID[SPARE_MONITOR_RID] = REF_TWO_WAY | 4; // D, offline, current in an editor
    UID[8] = REF_TWO_WAY | 3; // C lost, its record not yet dropped
    TWOWAYS = 2;
    SUBWOOFERS = 1;
    LOUDSPEAKERS_ONLINE = 3;

    KVT->RemoveNode(100, REF_TWO_WAY);
    ASSERT_EQ(two_way.size(), 3u);
    EXPECT_EQ(volume.two_way_count, 3);
    EXPECT_EQ(UID[5], REF_TWO_WAY | 1);
    EXPECT_EQ(TwoWayOfRid(5)->serial, 101u);
    EXPECT_EQ(TwoWayOf(UID[SPARE_MONITOR_RID])->serial, 103u);
    EXPECT_EQ(TwoWayOf(UID[8])->serial, 102u);
    EXPECT_EQ(UID[6], REF_SUBWOOFER | 1);

    // The spare entry's own record goes: the entry names nothing.
    KVT->RemoveNode(103, REF_TWO_WAY);
    EXPECT_EQ(UID[SPARE_MONITOR_RID], 0);
    // The lost node's record goes: dropped as a lost node is, counted down once.
    KVT->RemoveNode(102, REF_TWO_WAY);
    EXPECT_EQ(UID[8], 0);
    EXPECT_EQ(TWOWAYS, 1);
    EXPECT_EQ(LOUDSPEAKERS_ONLINE, 2);
    ASSERT_EQ(two_way.size(), 1u);
    EXPECT_EQ(UID[5], REF_TWO_WAY | 1);

    // Unknown serial, wrong type bit: nothing changes.
    KVT->RemoveNode(999, REF_TWO_WAY);
    KVT->RemoveNode(101, REF_THREE_WAY);
    KVT->RemoveNode(101, 0x12345);
    EXPECT_EQ(two_way.size(), 1u);
    EXPECT_EQ(UID[5], REF_TWO_WAY | 1);
    EXPECT_EQ(Node_Array[5], 101);
}

TEST_F(NodeTables, RemovingTheRecordOfAnOnlineNodeLeavesItToBeClassifiedAgain)
{
    subi = {MakeSub(300, "S"), MakeSub(301, "T")};
    SyncRecordCounts();
    Online(4, 301, REF_SUBWOOFER | 2);
    SUBWOOFERS = 1;
    LOUDSPEAKERS_ONLINE = 1;
    KVT->RemoveNode(301, REF_SUBWOOFER);
    EXPECT_EQ(UID[4], 0);
    EXPECT_EQ(Node_Array[4], 301);
    EXPECT_EQ(SUBWOOFERS, 0);
    EXPECT_EQ(LOUDSPEAKERS_ONLINE, 0);
    // Counters never go below 0.
    UID[4] = REF_SUBWOOFER | 1;
    subi[0].serial = 301;
    KVT->RemoveNode(301, REF_SUBWOOFER);
    EXPECT_EQ(SUBWOOFERS, 0);
    EXPECT_EQ(LOUDSPEAKERS_ONLINE, 0);
}

// ---- Replacement --------------------------------------------------------------------------------

TEST_F(NodeTables, ReplaceNodeMovesTheOfflineSettingsToTheNewLoudspeaker)
{
    two old = MakeMonitor(100, "Left main");
    std::strcpy(old.versions[0], "2v0");
    std::strcpy(old.versions[1], "h1");
    old.sensitivity = -3.5f;
    old.channel_mask = 0x3;
    old.cable = 2;
    old.groups_a = 0x5;
    two fresh = MakeMonitor(500, "D412X [500]", "D412X");
    std::strcpy(fresh.versions[0], "2v9");
    std::strcpy(fresh.versions[1], "h9");
    two other = MakeMonitor(300, "Right main");
    two_way = {other, old, fresh};
    SyncRecordCounts();
    Online(7, 500, REF_TWO_WAY | 3);
    Online(3, 300, REF_TWO_WAY | 1);
    TWOWAYS = 2;
    LOUDSPEAKERS_ONLINE = 2;
    KVT->SetCurrentID(7);

    KVT->ReplaceNode(100, 500, REF_TWO_WAY);
    ASSERT_EQ(two_way.size(), 2u);
    const two* r = TwoWayOfRid(7);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->serial, 500u);
    EXPECT_STREQ(r->name, "D412X [500]"); // the identity is the new loudspeaker's ...
    EXPECT_STREQ(r->versions[1], "h9");
    EXPECT_STREQ(r->versions[0], "2v0"); // (version text 0 stays with the record)
    EXPECT_EQ(r->sensitivity, -3.5f); // ... the connections and settings the old one's
    EXPECT_EQ(r->channel_mask, 0x3u);
    EXPECT_EQ(r->cable, 2);
    EXPECT_EQ(r->groups_a, 0x5u);
    EXPECT_EQ(FindTwoWayBySerial(100), -1);
    EXPECT_EQ(TwoWayOfRid(3)->serial, 300u);
    EXPECT_EQ(TWOWAYS, 2);
    EXPECT_EQ(LOUDSPEAKERS_ONLINE, 2);
}

TEST_F(NodeTables, ReplaceNodeDoesNothingWhenARecordIsMissing)
{
    two_way = {MakeMonitor(100, "A"), MakeMonitor(200, "B")};
    subi = {MakeSub(300, "S")};
    SyncRecordCounts();
    Online(4, 200, REF_TWO_WAY | 2);
    const std::vector<two> before = two_way;
    const int32_t uidBefore = UID[4];
    KVT->ReplaceNode(100, 999, REF_TWO_WAY); // new record missing
    KVT->ReplaceNode(999, 200, REF_TWO_WAY); // old record missing
    KVT->ReplaceNode(100, 200, REF_THREE_WAY); // neither is a three-way
    KVT->ReplaceNode(100, 300, REF_TWO_WAY); // the new serial is a subwoofer's
    KVT->ReplaceNode(200, 200, REF_TWO_WAY);
    ASSERT_EQ(two_way.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(std::memcmp(&two_way[i], &before[i], sizeof(two)), 0) << i;
    EXPECT_EQ(UID[4], uidBefore);
    EXPECT_EQ(subi.size(), 1u);
}

TEST_F(NodeTables, ReplaceSubwooferKeepsTheTablesOnItsSerial)
{
    sub old = MakeSub(100, "Sub left");
    old.crossover = 95;
    subi = {old, MakeSub(500, "S931X [500]")};
    SyncRecordCounts();
    Online(9, 500, REF_SUBWOOFER | 2);
    SUBWOOFERS = 1;
    KVT->SetCurrentID(9);
    KVT->ReplaceNode(100, 500, REF_SUBWOOFER);
    ASSERT_EQ(subi.size(), 1u);
    const sub* r = SubwooferOfRid(9);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->serial, 500u);
    EXPECT_EQ(r->crossover, 95);
    EXPECT_EQ(SUBWOOFERS, 1);
}

// ---- Names and texts ----------------------------------------------------------------------------

TEST_F(NodeTables, ChangeNodeNameRefusesAnotherLoudspeakersName)
{
    // Each rename counted by the "connection or name edited" flag it raises.
    int edited = 0;
    INPUT_EDITED = false;
    auto rename = [&edited](char* name) {
        const bool refused = KVT->ChangeNodeName(name);
        if (INPUT_EDITED)
            ++edited;
        INPUT_EDITED = false;
        return refused;
    };
    two_way = {MakeMonitor(100, "Left"), MakeMonitor(101, "Right")};
    subi = {MakeSub(300, "Sub")};
    SyncRecordCounts();
    Online(2, 100, REF_TWO_WAY | 1);
    KVT->SetCurrentID(2);

    char right[] = "Right", sub[] = "Sub", left[] = "Left", centre[] = "Centre";
    EXPECT_TRUE(rename(right));
    EXPECT_TRUE(rename(sub));
    EXPECT_STREQ(two_way[0].name, "Left");
    EXPECT_EQ(edited, 0);
    EXPECT_FALSE(rename(left)); // its own name
    EXPECT_FALSE(rename(centre));
    EXPECT_STREQ(two_way[0].name, "Centre");
    EXPECT_EQ(edited, 2);

    std::string longName(60, 'n');
    EXPECT_FALSE(rename(longName.data()));
    EXPECT_EQ(std::string(two_way[0].name), std::string(29, 'n'));
    // A long name that matches another name once cut is refused.
    std::strcpy(two_way[1].name, std::string(29, 'm').c_str());
    std::string longM(40, 'm');
    EXPECT_TRUE(rename(longM.data()));

    // No name, or no record to take it: nothing is renamed, and the call says so.
    EXPECT_TRUE(rename(nullptr));
    KVT->SetCurrentID(50);
    EXPECT_TRUE(rename(centre));
    EXPECT_EQ(edited, 3);
}

TEST_F(NodeTables, LoudspeakerStringsInTheirArgumentOrder)
{
    two r = MakeMonitor(214051, "Left");
    std::strcpy(r.versions[0], "2A");
    std::strcpy(r.versions[1], "hw");
    std::strcpy(r.versions[2], "dsp");
    std::strcpy(r.versions[3], "uc");
    two_way = {r};
    SyncRecordCounts();
    Online(2, 214051, REF_TWO_WAY | 1);
    KVT->SetCurrentID(2);
    char name[64], model[64], serial[64], a[64], b[64], c[64];
    KVT->GetLoudspeakerString(name, model, serial, a, b, c);
    EXPECT_STREQ(name, "Left");
    EXPECT_STREQ(model, "D412X");
    EXPECT_STREQ(serial, "214051");
    EXPECT_STREQ(a, "hw");
    EXPECT_STREQ(b, "uc");
    EXPECT_STREQ(c, "dsp");
    // A record whose slots lack their NUL still gives texts no longer than the slots.
    std::memset(two_way[0].name, 'x', NAME_SIZE);
    std::memset(two_way[0].versions, 'v', sizeof two_way[0].versions);
    KVT->GetLoudspeakerString(name, model, serial, a, b, c);
    EXPECT_EQ(std::strlen(name), static_cast<size_t>(NAME_SIZE - 1));
    EXPECT_EQ(std::strlen(a), static_cast<size_t>(VERSION_SIZE - 1));
    KVT->SetCurrentID(3);
    KVT->GetLoudspeakerString(name, model, serial, a, b, c);
    EXPECT_STREQ(name, "");
    EXPECT_STREQ(serial, "");
}

TEST_F(NodeTables, CheckSerialsAsksWhetherLoudspeakersAreOnTheNetwork)
{
    two_way = {MakeMonitor(100, "A")};
    subi = {MakeSub(300, "S")};
    SyncRecordCounts();
    EXPECT_FALSE(KVT->CheckSerials(true, 0));
    EXPECT_FALSE(KVT->CheckSerials(false, 300));
    Online(4, 300, REF_SUBWOOFER | 1);
    EXPECT_TRUE(KVT->CheckSerials(true, 0));
    EXPECT_TRUE(KVT->CheckSerials(false, 300));
    EXPECT_FALSE(KVT->CheckSerials(false, 100));
    EXPECT_FALSE(KVT->CheckSerials(false, 0));
}

// ---- Iterators ----------------------------------------------------------------------------------

TEST_F(NodeTables, OfflineLoudspeakersAreListedByTypeThenRecord)
{
    static std::vector<int> channelIds;
    channelIds.clear();
    g_kvtNodeSends.GetMonitorChannelData = [](int id, char* out) {
        channelIds.push_back(id);
        std::strcpy(out, "L, R");
    };
    g_kvtNodeSends.GetSubwooferChannelData = [](int id, char* out) {
        channelIds.push_back(id);
        std::strcpy(out, "-None-");
    };
    subi = {MakeSub(300, "S0"), MakeSub(301, "S1")};
    two_way = {MakeMonitor(100, "A"), MakeMonitor(101, "B")};
    three_way = {AsThree(MakeMonitor(200, "C", "D612X"))};
    SyncRecordCounts();
    Online(2, 300, REF_SUBWOOFER | 1);
    Online(3, 101, REF_TWO_WAY | 2);

    std::vector<std::string> labels, texts;
    std::vector<int> types;
    int position = 0, type = 0;
    char label[128], channels[128];
    while (KVT->SearchOffLineSpeakers(position, type, label, channels)) {
        labels.push_back(label);
        texts.push_back(channels);
        types.push_back(type);
        ASSERT_LT(labels.size(), 10u);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"S1, S931X, 301", "A, D412X, 100", "C, D612X, 200"}));
    EXPECT_EQ(texts, (std::vector<std::string>{"-None-", "L, R", "L, R"})); // each kind's own channel text
    EXPECT_EQ(types, (std::vector<int>{REF_SUBWOOFER, REF_TWO_WAY, REF_THREE_WAY}));
    EXPECT_EQ(channelIds, (std::vector<int>{REF_SUBWOOFER + 1, REF_TWO_WAY + 0, REF_THREE_WAY + 0}));
    position = -5;
    type = 0;
    EXPECT_TRUE(KVT->SearchOffLineSpeakers(position, type, label, channels));
    EXPECT_EQ(position, 2);
}

TEST_F(NodeTables, ReplacingCandidatesAreOnlineLoudspeakersOfTheTypeOnNoChannel)
{
    two a = MakeMonitor(100, "A");
    a.channel_mask = 1; // assigned: no candidate
    two_way = {a, MakeMonitor(101, "B")};
    three_way = {AsThree(MakeMonitor(200, "C", "D612X"))};
    subi = {MakeSub(300, "S")};
    SyncRecordCounts();
    Online(2, 100, REF_TWO_WAY | 1);
    Online(4, 300, REF_SUBWOOFER | 1);
    Online(6, 101, REF_TWO_WAY | 2);
    Online(9, 200, REF_THREE_WAY | 1);
    Online(10, 999, REF_NOT_SUPPORTED);
    UID[11] = REF_TWO_WAY | 2; // lost: not a candidate

    std::vector<int> found;
    int rid = 0;
    char label[128], channels[128];
    while (KVT->SearchReplacingNodes(label, channels, REF_TWO_WAY | REF_THREE_WAY, rid)) {
        found.push_back(CURRENT_ID);
        ASSERT_LT(found.size(), 10u);
    }
    EXPECT_EQ(found, (std::vector<int>{6, 9}));
    rid = 2;
    ASSERT_TRUE(KVT->SearchReplacingNodes(label, channels, REF_SUBWOOFER, rid));
    EXPECT_STREQ(label, "S, S931X, 300");
    EXPECT_STREQ(channels, "-None-"); // a subwoofer on no channel
    EXPECT_EQ(rid, 5);
    EXPECT_FALSE(KVT->SearchReplacingNodes(label, channels, REF_SUBWOOFER, rid));
}
