// Frames on the wire: CRC, end marker, stuffing and the cutting into output reports. The expected
// bytes were worked out with golden.py from the protocol's rules, not by the engine's encoder.
#include "FakeLink.h"
#include "Frames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

Bytes Zeros(size_t n) { return Bytes(n, 0); }

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Puts destination, identifier and data into the transmit buffer as a builder does.
void Build(const Bytes& body)
{
    std::memcpy(TRANSMIT_BUFFER, body.data(), body.size());
    Byte_Count = static_cast<uint8_t>(body.size() + 3);
}

Bytes Sequence(uint8_t first, size_t n)
{
    Bytes b;
    for (size_t i = 0; i < n; ++i)
        b.push_back(static_cast<uint8_t>(first + i));
    return b;
}

} // namespace

TEST(Crc, IsCrc16Gsm)
{
    const std::string check = "123456789";
    EXPECT_EQ(kvt_crc16_gsm(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xCE3C);
    const uint8_t notice[] = {0x01, 0x7E}; // the interface's no-answer notice carries 53 97
    EXPECT_EQ(kvt_crc16_gsm(notice, 2), 0x5397);
    EXPECT_EQ(kvt_crc16_gsm(nullptr, 0), 0xFFFF);
}

struct WireCase {
    const char* what;
    Bytes body; // destination, identifier, data
    Bytes wire; // the closed and stuffed frame
};

class FrameOnWire : public ::testing::TestWithParam<WireCase> { };

TEST_P(FrameOnWire, ClosesStuffsAndSendsAsOneLastPiece)
{
    const WireCase& c = GetParam();
    FakeLink link(32);
    Build(c.body);
    EXPECT_EQ(Send_To_Slaves(), KVT_SEND_OK);
    ASSERT_EQ(link.reports().size(), 1u);
    const Bytes expected = Cat({{static_cast<uint8_t>(0x80 + c.wire.size())}, c.wire, Zeros(31 - c.wire.size())});
    EXPECT_EQ(link.reports()[0], expected);
    EXPECT_EQ(Byte_Count, c.wire.size());
    EXPECT_EQ(Bytes(TRANSMIT_BUFFER, TRANSMIT_BUFFER + Byte_Count), c.wire);
}

INSTANTIATE_TEST_SUITE_P(
    Golden, FrameOnWire,
    ::testing::Values(
        WireCase{"poll to node 5, no data", {0x05, 0x08}, {0x05, 0x08, 0x81, 0x02, 0x7E}},
        WireCase{"volume fraction 0 to all",
                 {0xFF, 0x1F, 0x00, 0x00, 0x00},
                 {0xFF, 0x1F, 0x00, 0x00, 0x00, 0x6A, 0x19, 0x7E}},
        WireCase{"data byte 0x7E escaped", {0x05, 0x16, 0x7E}, {0x05, 0x16, 0x7D, 0x5E, 0x22, 0x83, 0x7E}},
        WireCase{"data byte 0x7D escaped", {0x05, 0x16, 0x7D}, {0x05, 0x16, 0x7D, 0x5D, 0x12, 0xE0, 0x7E}},
        WireCase{"CRC high byte 0x7D escaped", {0x05, 0x0C, 0x64}, {0x05, 0x0C, 0x64, 0x7D, 0x5D, 0x40, 0x7E}},
        WireCase{"CRC low byte 0x7E escaped", {0x05, 0x0C, 0x95}, {0x05, 0x0C, 0x95, 0x82, 0x7D, 0x5E, 0x7E}},
        WireCase{"destination and identifier never escaped", {0x7E, 0x7D, 0x01}, {0x7E, 0x7D, 0x01, 0x52, 0xD2, 0x7E}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Stuffing, LeavesAFrameOfFewerThanFourBytesAlone)
{
    const uint8_t frame[] = {0x7E, 0x7D, 0x7E};
    uint8_t out[8] = {};
    EXPECT_EQ(KvtStuffFrame(frame, 3, out, sizeof out), 3u);
    EXPECT_EQ(Bytes(out, out + 3), Bytes(frame, frame + 3));
}

TEST(Stuffing, EscapedByteInAnAnswerIsRestored)
{
    // 01 09 08 1F with its CRC 7D AD, as it comes stuffed from the bus.
    uint8_t buf[] = {0x01, 0x09, 0x08, 0x1F, 0x7D, 0x5D, 0xAD, 0x7E};
    size_t len = sizeof buf;
    EXPECT_TRUE(KvtDeStuffFrame(buf, len));
    EXPECT_EQ(Bytes(buf, buf + len), (Bytes{0x01, 0x09, 0x08, 0x1F, 0x7D, 0xAD, 0x7E}));
}

TEST(Stuffing, AnEscapeBeforeTheEndMarkerIsMalformed)
{
    uint8_t buf[] = {0x01, 0x09, 0x08, 0x7D, 0x7E};
    size_t len = sizeof buf;
    EXPECT_FALSE(KvtDeStuffFrame(buf, len));
}

struct CutCase {
    int n; // output report size
    size_t dataBytes; // data bytes from 0x10 on (no byte needs stuffing in these frames)
    std::vector<Bytes> reports;
};

class Cutting : public ::testing::TestWithParam<CutCase> { };

TEST_P(Cutting, FullPiecesThenExactlyOneLastPiece)
{
    const CutCase& c = GetParam();
    FakeLink link(c.n);
    Build(Cat({{0x05, 0x06}, Sequence(0x10, c.dataBytes)}));
    EXPECT_EQ(Send_To_Slaves(), KVT_SEND_OK);
    EXPECT_EQ(link.reports(), c.reports);
}

// Frames to node 5 with identifier 6 and data 10 11 12 ...: 25 data bytes close with CRC 5F 44
// (30 bytes), 26 with 44 5E (31 bytes), 55 with 08 1A (60 bytes); without data, 60 CC.
INSTANTIATE_TEST_SUITE_P(
    Golden, Cutting,
    ::testing::Values(
        CutCase{32, 25, {Cat({{0x9E, 0x05, 0x06}, Sequence(0x10, 25), {0x5F, 0x44, 0x7E}, {0x00}})}},
        CutCase{32,
                26,
                {Cat({{0x00, 0x1E, 0x05, 0x06}, Sequence(0x10, 26), {0x44, 0x5E}}), Cat({{0x81, 0x7E}, Zeros(30)})}},
        CutCase{32,
                55,
                {Cat({{0x00, 0x1E, 0x05, 0x06}, Sequence(0x10, 28)}),
                 Cat({{0x9E}, Sequence(0x10 + 28, 27), {0x08, 0x1A, 0x7E}, {0x00}})}},
        CutCase{
            3, 0, {{0x00, 0x01, 0x05}, {0x00, 0x01, 0x06}, {0x00, 0x01, 0x60}, {0x00, 0x01, 0xCC}, {0x81, 0x7E, 0x00}}},
        CutCase{129, 25, {Cat({{0x9E, 0x05, 0x06}, Sequence(0x10, 25), {0x5F, 0x44, 0x7E}, Zeros(98)})}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(SendToSlaves, WorstCaseStuffingOfTheLargestFrameFits)
{
    // 124 data bytes, all 0x7E: CRC 82 D4; every data byte doubles, 253 bytes on the wire.
    FakeLink link(32);
    Build(Cat({{0x05, 0x06}, Bytes(124, 0x7E)}));
    EXPECT_EQ(Send_To_Slaves(), KVT_SEND_OK);
    Bytes wire{0x05, 0x06};
    for (int i = 0; i < 124; ++i)
        wire.insert(wire.end(), {0x7D, 0x5E});
    wire.insert(wire.end(), {0x82, 0xD4, 0x7E});
    ASSERT_EQ(wire.size(), 253u);
    Bytes sent;
    const auto reports = link.reports();
    ASSERT_EQ(reports.size(), 9u); // 8 full pieces of 30 bytes and a last piece of 13
    for (size_t i = 0; i + 1 < reports.size(); ++i) {
        ASSERT_EQ(reports[i][0], 0x00);
        ASSERT_EQ(reports[i][1], 30);
        sent.insert(sent.end(), reports[i].begin() + 2, reports[i].end());
    }
    EXPECT_EQ(reports.back()[0], 0x80 + 13);
    sent.insert(sent.end(), reports.back().begin() + 1, reports.back().begin() + 14);
    EXPECT_EQ(sent, wire);
}

TEST(SendToSlaves, RefusesAFrameTooLargeOrTooShort)
{
    FakeLink link(32);
    const int32_t before = Sent_Messages.load();
    Byte_Count = KVT_MAX_FRAME_DATA + 6; // one data byte too many
    EXPECT_EQ(Send_To_Slaves(), KVT_SEND_REFUSED);
    Byte_Count = 4; // no room for destination, identifier, CRC and end marker
    EXPECT_EQ(Send_To_Slaves(), KVT_SEND_REFUSED);
    EXPECT_TRUE(link.reports().empty());
    EXPECT_EQ(Sent_Messages.load(), before);
}

TEST(SendToSlaves, WithoutALinkTheFrameIsDroppedButCounted)
{
    ASSERT_EQ(g_kvtLinkOps.load(), nullptr);
    const int32_t before = Sent_Messages.load();
    Build({0x05, 0x08});
    EXPECT_EQ(Send_To_Slaves(), KVT_SEND_DROPPED);
    EXPECT_EQ(Sent_Messages.load(), before + 1);
}

TEST(SendToSlaves, ADeviceWithAnUnusableReportSizeGetsNothing)
{
    for (int n : {0, 2, 130}) {
        FakeLink link(n);
        Build({0x05, 0x08});
        EXPECT_EQ(Send_To_Slaves(), KVT_SEND_DROPPED) << n;
        EXPECT_TRUE(link.reports().empty()) << n;
    }
}

TEST(AsciiHex, UpperCaseDigitsAndTolerantDecoding)
{
    EXPECT_EQ(Encode_to_ASCII_Upper_Byte(0xA5), 'A');
    EXPECT_EQ(Encode_to_ASCII_Lower_Byte(0xA5), '5');
    EXPECT_EQ(Encode_to_ASCII_Upper_Byte(0x0F), '0');
    EXPECT_EQ(Encode_to_ASCII_Lower_Byte(0x0F), 'F');
    EXPECT_EQ(Decode_ASCII('A', '5'), 0xA5);
    EXPECT_EQ(Decode_ASCII('f', 'e'), 0xFE);
    EXPECT_EQ(Decode_ASCII('G', '7'), 0x07); // no hex digit counts as 0
}
