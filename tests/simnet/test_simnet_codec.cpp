// The simulated network's own codec against frames worked out by hand (golden_frames.py).
#include "SimNetCodec.h"

#include <gtest/gtest.h>

using namespace simnet;

namespace {

// Checks each step of the codec against fixed bytes: closing a frame with CRC and end marker,
// stuffing and de-stuffing it, cutting it into reports and joining the pieces again. A Golden
// entry holds one frame at three stages, so closing, stuffing and de-stuffing can each be tested
// with known input. On the way out a frame is closed, stuffed and cut; on the way in it is
// assembled and de-stuffed, and only then can its CRC be checked. The tests share nothing but the
// constant table.
struct Golden {
    const char* name;
    Bytes body; // destination, identifier, data
    Bytes closed; // with CRC and end marker
    Bytes stuffed;
};

// The CRC covers destination, identifier and data before stuffing, and goes high byte first.
// Inside a frame 7E becomes 7D 5E and 7D becomes 7D 5D, while the closing 7E stays bare. The last
// entry has a 7D in the CRC itself, which is why stuffing has to come after the CRC is added.
const Golden kGolden[] = {
    {"poll node 5", {0x05, 0x08}, {0x05, 0x08, 0x81, 0x02, 0x7E}, {0x05, 0x08, 0x81, 0x02, 0x7E}},
    {"poll interface", {0x01, 0x08}, {0x01, 0x08, 0x4D, 0xC6, 0x7E}, {0x01, 0x08, 0x4D, 0xC6, 0x7E}},
    {"race", {0xFF, 0xFE}, {0xFF, 0xFE, 0xF2, 0xD1, 0x7E}, {0xFF, 0xFE, 0xF2, 0xD1, 0x7E}},
    {"address assignment",
     {0xF0, 0x02, 0x00, 0x0B, 0xB9, 0x02},
     {0xF0, 0x02, 0x00, 0x0B, 0xB9, 0x02, 0x5E, 0xE6, 0x7E},
     {0xF0, 0x02, 0x00, 0x0B, 0xB9, 0x02, 0x5E, 0xE6, 0x7E}},
    {"interface acknowledges a poll",
     {0x01, 0x09, 0x08, 0x01},
     {0x01, 0x09, 0x08, 0x01, 0x8E, 0x52, 0x7E},
     {0x01, 0x09, 0x08, 0x01, 0x8E, 0x52, 0x7E}},
    {"no-answer notice", {0x01, 0x7E}, {0x01, 0x7E, 0x53, 0x97, 0x7E}, {0x01, 0x7E, 0x53, 0x97, 0x7E}},
    {"data bytes escaped",
     {0xFF, 0x1F, 0x7E, 0x7D, 0x00},
     {0xFF, 0x1F, 0x7E, 0x7D, 0x00, 0xD7, 0x15, 0x7E},
     {0xFF, 0x1F, 0x7D, 0x5E, 0x7D, 0x5D, 0x00, 0xD7, 0x15, 0x7E}},
    {"race answer escaped",
     {0x01, 0x09, 0x7E, 0x7D, 0x01},
     {0x01, 0x09, 0x7E, 0x7D, 0x01, 0x0B, 0xF4, 0x7E},
     {0x01, 0x09, 0x7D, 0x5E, 0x7D, 0x5D, 0x01, 0x0B, 0xF4, 0x7E}},
    {"CRC byte escaped",
     {0x05, 0x2B, 0x1A},
     {0x05, 0x2B, 0x1A, 0x7D, 0x68, 0x7E},
     {0x05, 0x2B, 0x1A, 0x7D, 0x5D, 0x68, 0x7E}},
};

} // namespace

TEST(SimNetCodec, CrcCheckValue)
{
    // The customary check input for CRC algorithms. The length 9 leaves out the terminating zero,
    // which would change the result.
    const char* digits = "123456789";
    EXPECT_EQ(Crc16Gsm(reinterpret_cast<const uint8_t*>(digits), 9), 0xCE3C);
}

TEST(SimNetCodec, GoldenFramesCloseStuffAndDecode)
{
    for (const auto& g : kGolden) {
        SCOPED_TRACE(g.name);
        // The first two bytes are passed separately and the rest is data, an empty range for
        // frames such as the polls.
        const Bytes closed = CloseFrame(g.body[0], g.body[1], Bytes(g.body.begin() + 2, g.body.end()));
        EXPECT_EQ(Hex(closed), Hex(g.closed));
        EXPECT_TRUE(CrcMatches(g.closed));
        // Starts from the golden closed frame and not from the result above, so an error in
        // CloseFrame does not show up as one in Stuff.
        EXPECT_EQ(Hex(Stuff(g.closed)), Hex(g.stuffed));
        Bytes back;
        std::string why;
        EXPECT_TRUE(Destuff(g.stuffed, back, &why)) << why;
        EXPECT_EQ(Hex(back), Hex(g.closed));
    }
}

TEST(SimNetCodec, DestinationAndIdentifierAreNeverEscaped)
{
    // A frame whose first two bytes are 7D and 7E stays as it is there.
    const Bytes f{0x7D, 0x7E, 0x10, 0x20, 0x7E};
    EXPECT_EQ(Hex(Stuff(f)), Hex(f));
    Bytes back;
    // The reason is optional; a null pointer is accepted.
    EXPECT_TRUE(Destuff(f, back, nullptr));
    EXPECT_EQ(Hex(back), Hex(f));
    // A frame of 3 bytes is not changed.
    const Bytes shortFrame{0x7E, 0x7D, 0x7E};
    // Destination, identifier and final byte are all there is, so nothing lies in the part that
    // gets escaped.
    EXPECT_EQ(Hex(Stuff(shortFrame)), Hex(shortFrame));
}

TEST(SimNetCodec, DestuffRefusesMalformedFrames)
{
    // In the second case the escape would swallow the end marker. In the third, 7D 41 could be
    // turned into 61, but only 7D and 7E are ever escaped, so it is refused as malformed.
    struct Case {
        const char* name;
        Bytes stuffed;
    } cases[] = {
        {"unescaped end marker inside", {0x05, 0x2B, 0x7E, 0x11, 0x22, 0x7E}},
        {"escape right before the end marker", {0x05, 0x2B, 0x11, 0x7D, 0x7E}},
        {"escape of a byte that needs none", {0x05, 0x2B, 0x7D, 0x41, 0x22, 0x7E}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out;
        std::string why;
        EXPECT_FALSE(Destuff(c.stuffed, out, &why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(SimNetCodec, BadCrcIsSeen)
{
    Bytes f{0x05, 0x08, 0x81, 0x02, 0x7E};
    // Flips one bit in the second CRC byte, 02 to 03.
    f[3] ^= 1;
    EXPECT_FALSE(CrcMatches(f));
    // A frame too short to hold a CRC must give false rather than be read before its start.
    EXPECT_FALSE(CrcMatches(Bytes{0x7E}));
}

TEST(SimNetCodec, OutputReportsOfThirtyTwoBytes)
{
    // With N = 32 a report carries 30 frame bytes.
    auto frameOf = [](size_t n) {
        Bytes f(n);
        for (size_t i = 0; i < n; ++i)
            f[i] = static_cast<uint8_t>(i + 1);
        return f;
    };
    {
        const auto reports = CutIntoOutputReports(frameOf(30), 32);
        ASSERT_EQ(reports.size(), 1u);
        // 0x80 marks the last piece and the low bits give its length: 0x80 + 30 = 0x9E.
        EXPECT_EQ(reports[0][0], 0x9E);
        EXPECT_EQ(reports[0][1], 1);
        EXPECT_EQ(reports[0][30], 30);
        EXPECT_EQ(reports[0][31], 0);
    }
    {
        const auto reports = CutIntoOutputReports(frameOf(31), 32);
        // One byte too many for a single report. A full piece has a two-byte header, 00 and the
        // length 1E, so its data starts at index 2; in a last piece it starts at index 1.
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[0][0], 0x00);
        EXPECT_EQ(reports[0][1], 0x1E);
        EXPECT_EQ(reports[0][2], 1);
        EXPECT_EQ(reports[0][31], 30);
        EXPECT_EQ(reports[1][0], 0x81);
        EXPECT_EQ(reports[1][1], 31);
        for (int i = 2; i < 32; ++i)
            EXPECT_EQ(reports[1][static_cast<size_t>(i)], 0);
    }
    {
        // An exact multiple of 30: the second report is a last piece of 30 bytes, and no empty
        // piece follows.
        const auto reports = CutIntoOutputReports(frameOf(60), 32);
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[0][0], 0x00);
        EXPECT_EQ(reports[1][0], 0x9E);
        EXPECT_EQ(reports[1][1], 31);
        EXPECT_EQ(reports[1][30], 60);
    }
    // The last piece of "poll node 5": [0x85][05 08 81 02 7E][zeros].
    const auto poll = CutIntoOutputReports({0x05, 0x08, 0x81, 0x02, 0x7E}, 32);
    ASSERT_EQ(poll.size(), 1u);
    EXPECT_EQ(Hex(Bytes(poll[0].begin(), poll[0].begin() + 7)), "85 05 08 81 02 7E 00");
}

TEST(SimNetCodec, AssemblerJoinsPiecesAndRefusesBadHeaders)
{
    OutputReportAssembler a(8); // 6 frame bytes a full piece
    const Bytes full{0x00, 0x06, 1, 2, 3, 4, 5, 6};
    const Bytes last{0x82, 7, 0x7E, 0, 0, 0, 0, 0};
    EXPECT_EQ(a.add(full.data()), OutputReportAssembler::Result::Piece);
    EXPECT_TRUE(a.midFrame());
    ASSERT_EQ(a.add(last.data()), OutputReportAssembler::Result::Frame);
    EXPECT_EQ(Hex(a.frame()), "01 02 03 04 05 06 07 7E");
    EXPECT_EQ(a.pieces(), 2);
    EXPECT_TRUE(a.error().empty());

    // The refusals and one accepted oddity. 0x87 announces 7 bytes, which would fit behind a
    // one-byte header, but the limit is 6, the same as for a full piece. Junk in the padding still
    // yields a Frame and sets the error text as well, so the result and not the text tells whether
    // a frame is there.
    struct Case {
        const char* name;
        Bytes report;
        OutputReportAssembler::Result result;
    } cases[] = {
        {"full piece with a wrong length byte", {0x00, 0x05, 1, 2, 3, 4, 5, 0}, OutputReportAssembler::Result::Error},
        {"last piece of no bytes", {0x80, 0, 0, 0, 0, 0, 0, 0}, OutputReportAssembler::Result::Error},
        {"last piece longer than a report holds", {0x87, 1, 2, 3, 4, 5, 6, 7}, OutputReportAssembler::Result::Error},
        {"header neither full nor last", {0x40, 1, 2, 3, 4, 5, 6, 7}, OutputReportAssembler::Result::Error},
        {"last piece with padding", {0x81, 0x7E, 0, 0, 9, 0, 0, 0}, OutputReportAssembler::Result::Frame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutputReportAssembler b(8);
        EXPECT_EQ(b.add(c.report.data()), c.result);
        EXPECT_FALSE(b.error().empty());
        // Holds for refused and finished frames alike: after either, the next report starts a new
        // frame.
        EXPECT_FALSE(b.midFrame());
    }
}

TEST(SimNetCodec, InputReportsCarryAtMostThirtyOneBytes)
{
    Bytes answer(40, 0x33);
    const auto reports = CutIntoInputReports(answer, 32, 31);
    // 40 bytes split into 31 and 9. Byte 0 of each report is the count, so in the second one the
    // data ends at index 9 and index 10 is the first padding byte.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].size(), 32u);
    EXPECT_EQ(reports[0][0], 31);
    EXPECT_EQ(reports[1][0], 9);
    EXPECT_EQ(reports[1][10], 0);
    // With a limit of one byte a report, every answer byte gets a report of its own.
    EXPECT_EQ(CutIntoInputReports(answer, 32, 1).size(), 40u);
}
