// Record references of the node tables and the record access entry points.
#include "Records.h"
#include "TKVT.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Fills the global record tables with two two-ways, one three-way and three subwoofers, and gives
// the last record of each kind its own serial, so that a look-up one place off lands on a record
// with serial 0 or on none.
class RecordRefs : public ::testing::Test {
protected:
    void SetUp() override
    {
        two_way.assign(2, ClearedRecord<two>());
        three_way.assign(1, ClearedRecord<three>());
        subi.assign(3, ClearedRecord<sub>());
        two_way[1].serial = 0xA2;
        three_way[0].serial = 0xB1;
        subi[2].serial = 0xC3;
        // The tables were resized directly, so the counts in the system record have to be brought
        // in line here and again after the clearing in TearDown.
        SyncRecordCounts();
        std::memset(UID, 0, sizeof UID);
    }
    void TearDown() override
    {
        two_way.clear();
        three_way.clear();
        subi.clear();
        SyncRecordCounts();
        std::memset(UID, 0, sizeof UID);
    }
};

} // namespace

TEST_F(RecordRefs, WordsNameRecordsOfTheirTypeOnly)
{
    EXPECT_EQ(volume.two_way_count, 2);
    EXPECT_EQ(volume.subwoofer_count, 3);
    // The high half of a word is the record type and the low half a position counted from one:
    // 0x20002 is type 2, position 2, hence index 1.
    EXPECT_EQ(TwoWayOf(0x20002), &two_way[1]);
    EXPECT_EQ(ThreeWayOf(0x40001), &three_way[0]);
    EXPECT_EQ(SubwooferOf(0x10003), &subi[2]);
    EXPECT_EQ(MonitorOf(0x40001), &three_way[0]);
    EXPECT_EQ(MakeRecordRef(REF_TWO_WAY, 0), 0x20001);

    // Near misses beside plain nonsense: 0x20000 has position zero, 0x20003 and 0x40002 lie one
    // past the filled records, 0x30001 mixes two type bits, and 0x820001 is a good two-way word
    // with one more high bit set.
    const int32_t none[] = {0, REF_NOT_SUPPORTED, 0x20000, 0x20003, 0x30001, 0x820001, 0x40002, -1, 0x2FFFF};
    for (int32_t ref : none) {
        EXPECT_EQ(TwoWayOf(ref), nullptr) << std::hex << ref;
        EXPECT_EQ(ThreeWayOf(ref), nullptr) << std::hex << ref;
        EXPECT_EQ(SubwooferOf(ref), nullptr) << std::hex << ref;
        EXPECT_EQ(MonitorOf(ref), nullptr) << std::hex << ref;
    }
    EXPECT_EQ(TwoWayOf(0x10001), nullptr);
    EXPECT_EQ(SubwooferOf(0x20001), nullptr);
}

TEST_F(RecordRefs, RidLookUpsStayInsideTheTables)
{
    UID[2] = 0x20002;
    UID[124] = 0x10003;
    UID[SPARE_MONITOR_RID] = 0x40001;
    UID[5] = REF_NOT_SUPPORTED;
    EXPECT_EQ(TwoWayOfRid(2), &two_way[1]);
    EXPECT_EQ(SubwooferOfRid(124), &subi[2]);
    EXPECT_EQ(ThreeWayOfRid(SPARE_MONITOR_RID), &three_way[0]);
    // Slot 5 is inside the table, so here the stored word itself has to be turned down; the loop
    // below tries rids for which no slot may be read.
    EXPECT_EQ(MonitorOfRid(5), nullptr);
    for (int rid : {-1, 128, 1000, -1000})
        EXPECT_EQ(MonitorOfRid(rid), nullptr) << rid;
    EXPECT_TRUE(IsNodeRid(2));
    EXPECT_TRUE(IsNodeRid(124));
    EXPECT_FALSE(IsNodeRid(1));
    EXPECT_FALSE(IsNodeRid(125));
}

TEST_F(RecordRefs, AccessCopiesWholeRecordsAndNothingOutsideThem)
{
    std::strcpy(volume.file_marker, "KVT_1001");
    vol v;
    KVT->GetVolumeStruct(&v);
    EXPECT_EQ(std::memcmp(&v, &volume, sizeof v), 0);

    two t;
    KVT->GetTwoWayStruct(&t, 1);
    EXPECT_EQ(t.serial, 0xA2u);
    three h;
    KVT->GetThreeWayStruct(&h, 0);
    EXPECT_EQ(h.serial, 0xB1u);
    sub s;
    KVT->GetSubStruct(&s, 2);
    EXPECT_EQ(s.serial, 0xC3u);

    // An index outside the records gives a cleared record.
    for (int i : {-1, 2, 1 << 30}) {
        // The filler makes the zeros below meaningful: they can come only from the call having
        // written the record. Index 2 is the first one past the two records.
        std::memset(&t, 0x5A, sizeof t);
        KVT->GetTwoWayStruct(&t, i);
        EXPECT_EQ(t.serial, 0u) << i;
        EXPECT_EQ(t.model[0], 0) << i;
    }
    std::memset(&s, 0x5A, sizeof s);
    KVT->GetSubStruct(&s, 3);
    EXPECT_EQ(s.serial, 0u);
    KVT->GetThreeWayStruct(&h, 1);
    EXPECT_EQ(h.serial, 0u);
    KVT->GetVolumeStruct(nullptr);
    KVT->GetTwoWayStruct(nullptr, 0);
    KVT->GetSubStruct(nullptr, 0);
}

TEST(RecordTexts, TerminateForcesOnlyTheLastByte)
{
    two t;
    // No text has a terminator after this fill, so strlen stops in the right place only if
    // TerminateTexts wrote one. A length of 19 means that byte 19 of the model became zero and the
    // bytes before it stayed.
    std::memset(&t, 'x', sizeof t);
    TerminateTexts(t);
    EXPECT_EQ(std::strlen(t.model), 19u);
    EXPECT_EQ(std::strlen(t.name), 29u);
    EXPECT_EQ(std::strlen(t.versions[3]), 4u);
    EXPECT_EQ(t.versions[3][3], 'x');
    vol v;
    std::memset(&v, 'y', sizeof v);
    TerminateTexts(v);
    EXPECT_EQ(std::strlen(v.password), 255u);
    EXPECT_EQ(std::strlen(v.group_names[31]), 40u);
    EXPECT_EQ(std::strlen(v.channel_names_b[31]), 30u);
}
