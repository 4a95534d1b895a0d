// Time-of-flight alignment over the setup records and the video-delay limit, on tables worked out
// by hand (and checked by golden.py) from the rules: the farthest loudspeaker sets the reference,
// every nearer one waits (D - d) / 344 s, at most 20 ms; 0 m and the farthest get 0. No loudspeaker
// is online here, so nothing is sent.
#include "Acoustic.h"
#include "Discovery.h"
#include "NodeRecords.h"
#include "Records.h"
#include "TKVT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class Alignment : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }

    static void Clear()
    {
        DEMO_MODE = false;
        Max_Tof = 0.0f;
        CURRENT_ID = 0;
        volume = ClearedRecord<vol>();
        subi.clear();
        two_way.clear();
        three_way.clear();
        std::memset(Node_Array, 0, sizeof Node_Array);
        std::memset(UID, 0, sizeof UID);
    }

    // Records at these distances (subwoofers, two-ways, three-ways), every delay first set to a
    // value the alignment must overwrite.
    static void Place(const std::vector<float>& subs, const std::vector<float>& twos, const std::vector<float>& threes)
    {
        for (float d : subs) {
            sub s = ClearedRecord<sub>();
            s.distance = d;
            s.delay = 99.0f;
            subi.push_back(s);
        }
        for (float d : twos) {
            two t = ClearedRecord<two>();
            t.distance = d;
            t.delay = 99.0f;
            two_way.push_back(t);
        }
        for (float d : threes) {
            three t = ClearedRecord<three>();
            t.distance = d;
            t.delay = 99.0f;
            three_way.push_back(t);
        }
        SyncRecordCounts();
    }

    static std::vector<float> Delays()
    {
        std::vector<float> out;
        for (const sub& s : subi)
            out.push_back(s.delay);
        for (const two& t : two_way)
            out.push_back(t.delay);
        for (const three& t : three_way)
            out.push_back(t.delay);
        return out;
    }
};

struct AlignmentCase {
    const char* name;
    std::vector<float> subs, twos, threes;
    float farthest; // expected result of CalculateDelays
    std::vector<float> delays; // ms, subwoofers first, then two-ways, then three-ways
};

TEST_F(Alignment, DelaysFromDistances)
{
    const AlignmentCase cases[] = {
        // (6.44 - 3) / 344 s = 10 ms
        {"3 m and 6.44 m", {}, {3.0f, 6.44f}, {}, 6.44f, {10.0f, 0.0f}},
        {"equal distances", {2.5f}, {2.5f}, {2.5f}, 2.5f, {0.0f, 0.0f, 0.0f}},
        {"a loudspeaker at 0 m is not aligned", {}, {0.0f, 4.0f}, {}, 4.0f, {0.0f, 0.0f}},
        // 3.44 m and 3.096 m nearer: 10 ms and 9 ms
        {"three at 1, 1.344 and 4.44 m", {}, {1.0f, 1.344f, 4.44f}, {}, 4.44f, {10.0f, 9.0f, 0.0f}},
        // 10 m nearer would be 29.07 ms: the largest delay is 20 ms
        {"10 m nearer is capped", {}, {12.0f}, {2.0f}, 12.0f, {0.0f, 20.0f}},
        // 6.88 m nearer is exactly the limit, 6.536 m nearer 19 ms
        {"at and below the limit", {}, {1.0f, 1.344f}, {7.88f}, 7.88f, {20.0f, 19.0f, 0.0f}},
        // the farthest is a subwoofer: 1.72 m and 3.44 m nearer give 5 and 10 ms
        {"every kind of record", {5.0f}, {3.28f}, {1.56f}, 5.0f, {0.0f, 5.0f, 10.0f}},
        {"nothing placed", {0.0f}, {0.0f}, {0.0f}, 0.0f, {0.0f, 0.0f, 0.0f}},
        {"no records", {}, {}, {}, 0.0f, {}},
        // a distance that is not a number takes no part and gets no delay
        {"a damaged distance", {}, {kNaN, 3.0f, 6.44f}, {}, 6.44f, {0.0f, 10.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        Place(c.subs, c.twos, c.threes);
        EXPECT_FLOAT_EQ(KVT->CalculateDelays(), c.farthest);
        const auto got = Delays();
        ASSERT_EQ(got.size(), c.delays.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.delays[i], 1e-4) << "record " << i;
    }
}

TEST_F(Alignment, RecordCountsBoundTheRecordsUsed)
{
    Place({}, {3.0f, 6.44f}, {});
    volume.two_way_count = 1; // a count lower than the array: the second record is not part of the setup
    EXPECT_FLOAT_EQ(KVT->CalculateDelays(), 3.0f);
    EXPECT_FLOAT_EQ(two_way[0].delay, 0.0f);
    EXPECT_FLOAT_EQ(two_way[1].delay, 99.0f);
    volume.two_way_count = 7; // a count above the array is bounded by it
    EXPECT_FLOAT_EQ(KVT->CalculateDelays(), 6.44f);
    EXPECT_NEAR(two_way[0].delay, 10.0f, 1e-4);
}

struct VideoCase {
    const char* name;
    float maxTof;
    int video;
    std::vector<float> twos; // distances of two-way records
    int expected;
};

TEST_F(Alignment, VideoDelayKeptWithinTheLargestDelay)
{
    const VideoCase cases[] = {
        // 30 + 10 > 25: lowered to trunc(25 - 10)
        {"lowered to what the loudspeaker takes", 25.0f, 30, {3.0f, 6.44f}, 15},
        {"kept when it fits", 25.0f, 5, {3.0f, 6.44f}, 5},
        {"kept at the limit", 25.0f, 15, {3.0f, 6.44f}, 15},
        // 3 + 10 > 8: trunc(8 - 10) is negative and stored as 0
        {"never below 0", 8.0f, 3, {3.0f, 6.44f}, 0},
        // nothing read from the loudspeakers yet: the user's video delay stays
        {"no largest delay known", 0.0f, 30, {3.0f, 6.44f}, 30},
        {"no largest delay known, negative", 0.0f, -5, {3.0f, 6.44f}, -5},
        // the 20 ms record lowers it to 5; the 0 ms record after it leaves 5
        {"the largest record delay decides", 25.0f, 10, {2.0f, 12.0f}, 5},
        {"no delays at all", 25.0f, 40, {2.0f, 2.0f}, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        Place({}, c.twos, {});
        Max_Tof = c.maxTof;
        volume.video_delay = static_cast<int8_t>(c.video);
        KVT->CalculateDelays();
        EXPECT_EQ(volume.video_delay, c.expected);
    }
}

TEST(AlignmentDelay, Formula)
{
    EXPECT_NEAR(KvtAlignmentDelayMs(6.44f, 3.0f), 10.0f, 1e-4);
    EXPECT_EQ(KvtAlignmentDelayMs(6.44f, 6.44f), 0.0f);
    EXPECT_EQ(KvtAlignmentDelayMs(6.44f, 7.0f), 0.0f);
    EXPECT_EQ(KvtAlignmentDelayMs(6.44f, 0.0f), 0.0f);
    EXPECT_EQ(KvtAlignmentDelayMs(50.0f, 1.0f), 20.0f);
    EXPECT_EQ(KvtAlignmentDelayMs(6.44f, kNaN), 0.0f);
}

TEST(TypedNumbers, Parse)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"3.25", true, 3.25}, {" 3.25 ", true, 3.25}, {"3,25", true, 3.25}, {"+2", true, 2.0},  {"-1.5", true, -1.5},
        {"1e2", true, 100.0}, {"0", true, 0.0},       {"", false, 0},       {"  ", false, 0},   {"abc", false, 0},
        {"3.2x", false, 0},   {"nan", false, 0},      {"inf", false, 0},    {"-inf", false, 0}, {"1e400", false, 0},
        {"0x10", false, 0},   {"+-1", false, 0},      {"1 2", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double v = 77.0;
        EXPECT_EQ(ConvertStrToDouble(c.text, v), c.ok);
        EXPECT_DOUBLE_EQ(v, c.ok ? c.value : 77.0);
    }
    double v = 77.0;
    EXPECT_FALSE(ConvertStrToDouble(nullptr, v));
    const std::string longText(100, '1');
    EXPECT_FALSE(ConvertStrToDouble(longText.c_str(), v));
    EXPECT_EQ(v, 77.0);
}

TEST(TypedNumbers, FixedTexts)
{
    char out[KVT_ACOUSTIC_TEXT_SIZE];
    KvtFormatFixed(-3.25, 1, out, sizeof out);
    EXPECT_STREQ(out, "-3.2"); // exactly halfway: to even, as printf does
    KvtFormatFixed(12.345f, 2, out, sizeof out);
    EXPECT_STREQ(out, "12.35");
    KvtFormatFixed(std::nan(""), 2, out, sizeof out);
    EXPECT_STREQ(out, "0.00");
    KvtFormatFixed(1e300, 2, out, sizeof out); // cut to the buffer, still terminated
    EXPECT_EQ(std::strlen(out), sizeof out - 1);
}

} // namespace
