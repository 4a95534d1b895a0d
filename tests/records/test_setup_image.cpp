// A whole setup as bytes: the system record and the records that its counts announce, in both
// forms, and what a damaged image gives.
#include "ByteOrder.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a setup with the given number of records. The counts in the system record stay cleared on
// purpose of the comparison: the encoder takes them from the vectors, which ExpectSame allows for.
SetupImage SampleSetup(int twos, int threes, int subs)
{
    SetupImage s;
    s.system = ClearedRecord<vol>();
    std::strcpy(s.system.file_marker, SETUP_FILE_MARKER);
    s.system.byte_order_mark = BYTE_ORDER_MARK;
    s.system.hf_tilt = -2;
    s.system.spl_display_off = true;
    for (int i = 0; i < twos; ++i) {
        two t = ClearedRecord<two>();
        // Each kind starts its serials at another base (0x100, 0x200, 0x300), so a record read
        // from the wrong place or as the wrong kind shows in its serial.
        t.serial = uint32_t(0x100 + i);
        t.sensitivity = -0.5f * float(i);
        s.two_ways.push_back(t);
    }
    for (int i = 0; i < threes; ++i) {
        three t = ClearedRecord<three>();
        t.serial = uint32_t(0x200 + i);
        t.extra_gain = 6;
        s.three_ways.push_back(t);
    }
    for (int i = 0; i < subs; ++i) {
        sub u = ClearedRecord<sub>();
        u.serial = uint32_t(0x300 + i);
        u.lfe_redirect = true;
        u.roll_off = -2 * i;
        s.subwoofers.push_back(u);
    }
    return s;
}

// Compares a setup with its decoded copy byte by byte. The order of the arguments matters: the
// counts expected in b are worked out from the vectors of a, whose own count fields are not used.
void ExpectSame(const SetupImage& a, const SetupImage& b)
{
    vol va = a.system;
    va.two_way_count = int32_t(a.two_ways.size());
    va.three_way_count = int32_t(a.three_ways.size());
    va.subwoofer_count = int32_t(a.subwoofers.size());
    EXPECT_EQ(std::memcmp(&va, &b.system, sizeof va), 0);
    // The loops below index b with the sizes of a, so unequal sizes have to end the helper here.
    // The assertion leaves only this function; the calling test goes on.
    ASSERT_EQ(a.two_ways.size(), b.two_ways.size());
    ASSERT_EQ(a.three_ways.size(), b.three_ways.size());
    ASSERT_EQ(a.subwoofers.size(), b.subwoofers.size());
    for (std::size_t i = 0; i < a.two_ways.size(); ++i)
        EXPECT_EQ(std::memcmp(&a.two_ways[i], &b.two_ways[i], sizeof(two)), 0) << i;
    for (std::size_t i = 0; i < a.three_ways.size(); ++i)
        EXPECT_EQ(std::memcmp(&a.three_ways[i], &b.three_ways[i], sizeof(three)), 0) << i;
    for (std::size_t i = 0; i < a.subwoofers.size(); ++i)
        EXPECT_EQ(std::memcmp(&a.subwoofers[i], &b.subwoofers[i], sizeof(sub)), 0) << i;
}

} // namespace

TEST(SetupImage, RoundTripInBothForms)
{
    const SetupImage s = SampleSetup(3, 2, 4);
    // Stored form: 4096 + 636 x 5 + 680 x 4; big-endian host form: 4296 + 636 x 5 + 688 x 4.
    const Bytes le = EncodeSetup(s, ByteOrder::Little);
    const Bytes be = EncodeSetup(s, ByteOrder::Big);
    EXPECT_EQ(le.size(), 4096u + 636u * 5 + 680u * 4);
    EXPECT_EQ(be.size(), 4296u + 636u * 5 + 688u * 4);
    // The records follow the system record: two-ways, three-ways, subwoofers.
    EXPECT_EQ(LoadLE32(&le[4096]), 0x100u);
    // With three two-ways the first three-way starts at 4096 + 1908 = 6004, and after two of those
    // the first subwoofer starts at 4096 + 3180 = 7276.
    EXPECT_EQ(LoadLE32(&le[4096 + 636 * 3]), 0x200u);
    EXPECT_EQ(LoadLE32(&le[4096 + 636 * 5]), 0x300u);
    EXPECT_EQ(LoadLE32(&le[3864]), 4u); // subwoofer_count
    EXPECT_EQ(LoadLE32(&le[3868]), 3u); // two_way_count
    EXPECT_EQ(LoadLE32(&le[3872]), 2u); // three_way_count
    // The serial 0x100 is 00 00 01 00 in big-endian order, so its one nonzero byte is at offset 2;
    // little-endian order would put it at offset 1.
    EXPECT_EQ(be[4296 + 3], 0x00); // first two-way serial, big-endian
    EXPECT_EQ(be[4296 + 2], 0x01);

    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        const Bytes& bytes = order == ByteOrder::Little ? le : be;
        SetupImage back;
        ASSERT_EQ(DecodeSetup(bytes.data(), bytes.size(), order, back), SetupParse::Ok);
        ExpectSame(s, back);
        // Encoding the decoded setup again must give the very same bytes, which also covers bytes
        // of the image that the decoder might drop without a trace in the records.
        EXPECT_EQ(EncodeSetup(back, order), bytes);
    }
}

TEST(SetupImage, AnEmptySetupIsOneSystemRecord)
{
    const Bytes le = EncodeSetup(SampleSetup(0, 0, 0), ByteOrder::Little);
    EXPECT_EQ(le.size(), 4096u);
    SetupImage back;
    EXPECT_EQ(DecodeSetup(le.data(), le.size(), ByteOrder::Little, back), SetupParse::Ok);
    EXPECT_TRUE(back.two_ways.empty() && back.three_ways.empty() && back.subwoofers.empty());
}

TEST(SetupImage, ShortLastRecordReadsAsCleared)
{
    const SetupImage s = SampleSetup(1, 0, 2);
    Bytes le = EncodeSetup(s, ByteOrder::Little);
    // The image is 4096 + 636 + 2 x 680 = 6092 bytes long and shrinks to 5492. The second
    // subwoofer starts at 5412, which leaves it 80 bytes: enough for its serial, while its
    // redirect flag and its roll-off of -2 are lost.
    le.resize(le.size() - 600); // the last subwoofer keeps its first 80 bytes
    SetupImage back;
    ASSERT_EQ(DecodeSetup(le.data(), le.size(), ByteOrder::Little, back), SetupParse::Ok);
    ASSERT_EQ(back.subwoofers.size(), 2u);
    EXPECT_EQ(back.subwoofers[1].serial, 0x301u);
    EXPECT_FALSE(back.subwoofers[1].lfe_redirect); // at 144: beyond the bytes present
    EXPECT_EQ(back.subwoofers[1].roll_off, 0);
}

TEST(SetupImage, DamagedImagesAreRefused)
{
    // The undamaged image has 4096 + 2 x 636 + 636 + 680 = 6684 bytes; every case below changes a
    // copy of it.
    const Bytes good = EncodeSetup(SampleSetup(2, 1, 1), ByteOrder::Little);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        SetupParse expected;
    };
    // Returns a damage step that overwrites one count in the image. The inner lambda copies the
    // offset and the value, because it runs after this call has returned.
    auto setCount = [](std::size_t at, uint32_t v) { return [=](Bytes& b) { StoreLE32(&b[at], v); }; };
    // The expected result follows from the counts and the length. Forty two-ways would need over
    // 30000 bytes, so the data is truncated; a three-way count of 0 leaves 636 bytes over, so data
    // trails. Cutting 680 bytes removes the last subwoofer entirely and is refused, unlike the
    // partly cut record in the test above.
    const std::vector<Case> cases = {
        {"shorter than the system record", [](Bytes& b) { b.resize(4095); }, SetupParse::TooShort},
        {"nothing", [](Bytes& b) { b.clear(); }, SetupParse::TooShort},
        {"negative two-way count", setCount(3868, 0xFFFFFFFF), SetupParse::BadCounts},
        {"huge subwoofer count", setCount(3864, 0x7FFFFFFF), SetupParse::BadCounts},
        {"count above the data", setCount(3868, 40), SetupParse::Truncated},
        {"a whole record missing", [](Bytes& b) { b.resize(b.size() - 680); }, SetupParse::Truncated},
        {"count below the data", setCount(3872, 0), SetupParse::TrailingData},
        {"bytes after the records", [](Bytes& b) { b.push_back(0); }, SetupParse::TrailingData},
    };
    for (const Case& c : cases) {
        Bytes b = good;
        c.damage(b);
        SetupImage out;
        EXPECT_EQ(DecodeSetup(b.data(), b.size(), ByteOrder::Little, out), c.expected) << c.what;
    }
    SetupImage out;
    // A null pointer is refused even though the stated length would be enough for a system record.
    EXPECT_EQ(DecodeSetup(nullptr, 5000, ByteOrder::Little, out), SetupParse::TooShort);
}
