// The stored layouts, field by field. Offsets, sizes and byte values are written down from the
// records' published layout (little-endian stored form) and from its rules for the big-endian
// host form (four-byte booleans, four-byte fields on four-byte boundaries, padding dropped,
// reserved tails copied unchanged), never taken from the encoder.
#include "ByteOrder.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// One expected field: where it starts in each stored form and the bytes found there. The byte
// lists may cover only the start of a field, such as the first slot of an array. The two lists can
// differ in length, since a boolean takes one byte in the little-endian form and four in the
// big-endian one.
struct Row {
    const char* field;
    std::size_t le_offset;
    Bytes le;
    std::size_t be_offset;
    Bytes be;
};

// Byte images of the test values.
const Bytes kMinus60LE{0xC4, 0xFF, 0xFF, 0xFF}, kMinus60BE{0xFF, 0xFF, 0xFF, 0xC4};
// The big-endian boolean is a four-byte integer, so its 1 stands in the last byte and the three
// before it must be 0.
const Bytes kTrueLE{0x01}, kTrueBE{0x00, 0x00, 0x00, 0x01};
// 70.0f has the bit pattern 0x428C0000, so its two non-zero bytes come last in the little-endian
// form and first in the big-endian one.
const Bytes k70fLE{0x00, 0x00, 0x8C, 0x42}, k70fBE{0x42, 0x8C, 0x00, 0x00}; // 70.0f
// Four different bytes, so that a partial or wrong swap can't pass for the right one.
const Bytes kMarkLE{0x01, 0x02, 0x03, 0x04}, kMarkBE{0x04, 0x03, 0x02, 0x01}; // 0x04030201
// 0x123456 is 1193046 in decimal, the number that the record names below carry in brackets.
const Bytes kSerialLE{0x56, 0x34, 0x12, 0x00}, kSerialBE{0x00, 0x12, 0x34, 0x56}; // 0x123456
const Bytes k2fLE{0x00, 0x00, 0x00, 0x40}, k2fBE{0x40, 0x00, 0x00, 0x00}; // 2.0f
const Bytes k85LE{0x55, 0x00, 0x00, 0x00}, k85BE{0x00, 0x00, 0x00, 0x55}; // 85
const Bytes kMinus1_5fLE{0x00, 0x00, 0xC0, 0xBF}, kMinus1_5fBE{0xBF, 0xC0, 0x00, 0x00}; // -1.5f

// Gives the whole text slot of n bytes: the characters, then zeros up to the end. Comparing with
// it therefore checks the terminator and the unused rest of the slot too; Text("KVT_1001", 21) is
// 8 characters and 13 zeros. The text must not be longer than n, or the copy runs past the buffer.
Bytes Text(const char* s, std::size_t n)
{
    // The parentheses matter: this is n bytes of value 0, while braces would ask for a list of two
    // elements.
    Bytes b(n, 0);
    std::memcpy(b.data(), s, std::strlen(s));
    return b;
}

// Encodes the record in both forms, compares each row's offsets and bytes, then decodes both forms
// and compares the results with the record. It must return void because it uses the ASSERT macros,
// and a failed ASSERT leaves only this function: the calling test goes on with its next line.
template <class R>
void CheckRows(const R& r, const std::vector<Row>& rows, std::size_t le_size, std::size_t be_size)
{
    const Bytes le = EncodeRecord(r, ByteOrder::Little);
    const Bytes be = EncodeRecord(r, ByteOrder::Big);
    // The total sizes come first because they are cheap to read in a failure and the byte
    // comparisons below mean little if they are off.
    ASSERT_EQ(le.size(), le_size);
    ASSERT_EQ(be.size(), be_size);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        // Offsets are asked of the layout table as well as tested through the bytes. A row that
        // expects only zeros, such as preset_level_2, could match a neighbouring run of zeros, so
        // the bytes alone would not pin its place.
        EXPECT_EQ(FieldOffset(LayoutOf<R>(), row.field, ByteOrder::Little), row.le_offset);
        EXPECT_EQ(FieldOffset(LayoutOf<R>(), row.field, ByteOrder::Big), row.be_offset);
        // These bounds must hold before the slices below are made, since iterators past the end of
        // the vector are undefined behaviour.
        ASSERT_LE(row.le_offset + row.le.size(), le.size());
        ASSERT_LE(row.be_offset + row.be.size(), be.size());
        EXPECT_EQ(Bytes(le.begin() + long(row.le_offset), le.begin() + long(row.le_offset + row.le.size())), row.le);
        EXPECT_EQ(Bytes(be.begin() + long(row.be_offset), be.begin() + long(row.be_offset + row.be.size())), row.be);
    }
    // Both forms read back into the same record, byte for byte.
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        R back;
        // The target is filled with 0xAA first, so a byte that decoding fails to write differs
        // from the source and shows up in the memcmp. The cast to void* tells the compiler that
        // writing raw bytes over a record type is intended.
        std::memset(static_cast<void*>(&back), 0xAA, sizeof back);
        DecodeRecord((order == ByteOrder::Little ? le : be).data(), order, back);
        // The comparison spans sizeof r, padding included. Decoding sets padding to 0, so a record
        // handed to this function must hold zeros there; that is why the tests start from
        // ClearedRecord instead of a plain declaration.
        EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0) << (order == ByteOrder::Little ? "little" : "big");
    }
}

} // namespace

// Covers the one record with boolean arrays, where the two forms drift furthest apart. Values are
// chosen to tell mistakes apart: negative numbers for sign bytes, and the first or last slot of an
// array for its stride and end.
TEST(RecordLayout, SystemRecordFields)
{
    vol v = ClearedRecord<vol>();
    std::strcpy(v.file_marker, "KVT_1001");
    v.video_delay = -5;
    v.preset_level_1 = -60;
    v.startup_level = -100;
    v.distance_unit = INCH;
    v.password_set = true;
    v.group_count = 3;
    // Slot 1 is filled and slot 0 left empty: the group_names row expects 41 zeros for slot 0, and
    // the check at 48 + 41 further down finds the 'S'.
    std::strcpy(v.group_names[1], "Surround");
    v.digital_signal = true;
    v.dual_wire = true;
    v.cable_total = 12;
    std::strcpy(v.channel_names_a[0], "L");
    std::strcpy(v.channel_names_b[31], "Rs");
    v.bass_managed_a[0] = true;
    v.bass_managed_b[31] = true;
    v.channel_type_a[2] = -3;
    v.channel_type_b[0] = 7;
    v.channel_order[31] = 85;
    std::strcpy(v.password, "pw");
    v.subwoofer_count = 85;
    v.two_way_count = 85;
    v.three_way_count = 85;
    v.level_reference_serial = 0x123456;
    v.spl_calibration_level = 70.0f;
    v.spl_display_off = true;
    v.cables_added = -60;
    v.byte_order_mark = BYTE_ORDER_MARK;
    // The same value as the byte order mark expects, on purpose. The mark is swapped in the
    // big-endian form and this field is not, so the two neighbouring rows show where swapping
    // stops.
    v.hf_tilt = 0x04030201;
    v.reserved_3900[0] = 0x5A;
    v.reserved_3900[195] = 0xA5;

    // The big-endian offsets run ahead by 4 from group_count (password_set moves from 41 to 44 and
    // takes four bytes), by 8 from cable_total (two booleans and two padding bytes become eight
    // bytes), and by 200 from channel_type_a, as two arrays of 32 booleans grow by 96 bytes each.
    // spl_display_off adds nothing: one byte and three of padding already made four.
    const std::vector<Row> rows = {
        {"file_marker", 0, Text("KVT_1001", 21), 0, Text("KVT_1001", 21)},
        {"video_delay", 21, {0xFB}, 21, {0xFB}},
        {"preset_level_1", 24, kMinus60LE, 24, kMinus60BE},
        {"preset_level_2", 28, {0, 0, 0, 0}, 28, {0, 0, 0, 0}},
        {"startup_level", 36, {0x9C, 0xFF, 0xFF, 0xFF}, 36, {0xFF, 0xFF, 0xFF, 0x9C}},
        {"distance_unit", 40, {0x01}, 40, {0x01}},
        {"password_set", 41, kTrueLE, 44, kTrueBE},
        {"group_count", 44, {3, 0, 0, 0}, 48, {0, 0, 0, 3}},
        {"group_names", 48, Bytes(41, 0), 52, Bytes(41, 0)},
        {"digital_signal", 1360, kTrueLE, 1364, kTrueBE},
        {"dual_wire", 1361, kTrueLE, 1368, kTrueBE},
        {"cable_total", 1364, {12, 0, 0, 0}, 1372, {0, 0, 0, 12}},
        {"channel_names_a", 1368, Text("L", 31), 1376, Text("L", 31)},
        {"channel_names_b", 2360, Bytes(31, 0), 2368, Bytes(31, 0)},
        {"bass_managed_a", 3352, kTrueLE, 3360, kTrueBE},
        {"bass_managed_b", 3384, Bytes(31, 0), 3488, Bytes(124, 0)},
        {"channel_type_a", 3416, {0, 0, 0xFD}, 3616, {0, 0, 0xFD}},
        {"channel_type_b", 3448, {7}, 3648, {7}},
        {"channel_order", 3480, Bytes(4, 0), 3680, Bytes(4, 0)},
        {"password", 3608, Text("pw", 256), 3808, Text("pw", 256)},
        {"subwoofer_count", 3864, k85LE, 4064, k85BE},
        {"two_way_count", 3868, k85LE, 4068, k85BE},
        {"three_way_count", 3872, k85LE, 4072, k85BE},
        {"level_reference_serial", 3876, kSerialLE, 4076, kSerialBE},
        {"spl_calibration_level", 3880, k70fLE, 4080, k70fBE},
        {"spl_display_off", 3884, kTrueLE, 4084, kTrueBE},
        {"cables_added", 3888, kMinus60LE, 4088, kMinus60BE},
        {"byte_order_mark", 3892, kMarkLE, 4092, kMarkBE},
        // hf_tilt lies in the reserved tail: little-endian in both forms.
        {"hf_tilt", 3896, kMarkLE, 4096, kMarkLE},
        {"reserved_3900", 3900, {0x5A}, 4100, {0x5A}},
    };
    CheckRows(v, rows, 4096, 4296);

    const Bytes le = EncodeRecord(v, ByteOrder::Little);
    // The last slots of the per-cable arrays and the last reserved byte.
    EXPECT_EQ(Bytes(le.begin() + 2360 + 31 * 31, le.begin() + 2360 + 31 * 31 + 3), (Bytes{'R', 's', 0}));
    EXPECT_EQ(le[3384 + 31], 1);
    // The last boolean of the second array: slot 31 starts at 3488 + 124 = 3612 and its 1 is the
    // fourth byte, 3615, right before channel_type_a at 3616.
    EXPECT_EQ(EncodeRecord(v, ByteOrder::Big)[3488 + 31 * 4 + 3], 1);
    EXPECT_EQ(le[3480 + 31 * 4], 85);
    // A group name slot is 41 bytes, so slot 1 starts at 48 + 41 = 89.
    EXPECT_EQ(le[48 + 41], 'S');
    EXPECT_EQ(le[4095], 0xA5);
    // Padding is written as 0 whatever the record holds there.
    vol dirty = v;
    // This copy is only encoded and never goes through CheckRows, whose memcmp would fail: the
    // padding comes back as 0, not 0xEE. Byte 2 of padding_3885 is stored at 3885 + 2 = 3887.
    dirty.padding_22[0] = dirty.padding_22[1] = 0xEE;
    dirty.padding_3885[2] = 0xEE;
    const Bytes d = EncodeRecord(dirty, ByteOrder::Little);
    EXPECT_EQ(d[22], 0);
    EXPECT_EQ(d[23], 0);
    EXPECT_EQ(d[3887], 0);
}

// This record has no booleans, so every offset and the total of 636 are the same in both forms,
// and only the byte order inside the four-byte fields differs.
TEST(RecordLayout, MonitorRecordFields)
{
    two t = ClearedRecord<two>();
    t.serial = 0x123456;
    std::strcpy(t.model, "8351");
    std::strcpy(t.name, "8351 [1193046]");
    std::strcpy(t.versions[0], "1.0");
    std::strcpy(t.versions[3], "2.15");
    // The highest and the lowest bit are both set, so the outer bytes 0x80 and 0x01 show the swap
    // and the top bit must survive as unsigned.
    t.channel_mask = 0x80000001u;
    t.input_select = 4;
    t.groups_a = 1u << 31;
    t.groups_b = 85;
    t.cable = -60;
    t.sensitivity = -1.5f;
    t.delay = 70.0f;
    t.distance = 2.0f;
    t.axis = 85;
    t.placement = 3;
    // Element 1 is set and element 0 is not, which proves that array elements are swapped one by
    // one: swapping the eight bytes as a block would bring the 0x55 to the front.
    t.lf_shelf_freq[1] = 85;
    t.lf_shelf_gain[0] = -1.5f;
    t.lf_shelf_rate[0] = 48000;
    t.hf_shelf_freq[0] = 85;
    t.hf_shelf_gain[7] = 2.0f;
    t.hf_shelf_rate[0] = 85;
    t.notch_freq[5] = 85;
    t.notch_gain[0] = -1.5f;
    t.notch_q[0] = 2.0f;
    t.notch_rate[7] = -60;
    t.extra_gain = 18;
    t.reserved_437[198] = 0x77;

    const std::vector<Row> rows = {
        {"serial", 0, kSerialLE, 0, kSerialBE},
        {"model", 4, Text("8351", 20), 4, Text("8351", 20)},
        {"name", 24, Text("8351 [1193046]", 30), 24, Text("8351 [1193046]", 30)},
        {"versions", 54, Text("1.0", 5), 54, Text("1.0", 5)},
        {"channel_mask", 76, {0x01, 0, 0, 0x80}, 76, {0x80, 0, 0, 0x01}},
        {"input_select", 80, {4, 0, 0, 0}, 80, {0, 0, 0, 4}},
        {"groups_a", 84, {0, 0, 0, 0x80}, 84, {0x80, 0, 0, 0}},
        {"groups_b", 88, k85LE, 88, k85BE},
        {"cable", 92, kMinus60LE, 92, kMinus60BE},
        {"sensitivity", 96, kMinus1_5fLE, 96, kMinus1_5fBE},
        {"delay", 100, k70fLE, 100, k70fBE},
        {"distance", 104, k2fLE, 104, k2fBE},
        {"axis", 108, k85LE, 108, k85BE},
        {"placement", 112, {3, 0, 0, 0}, 112, {0, 0, 0, 3}},
        {"lf_shelf_freq", 116, Bytes{0, 0, 0, 0, 0x55, 0, 0, 0}, 116, Bytes{0, 0, 0, 0, 0, 0, 0, 0x55}},
        {"lf_shelf_gain", 148, kMinus1_5fLE, 148, kMinus1_5fBE},
        {"lf_shelf_rate", 180, {0x80, 0xBB, 0, 0}, 180, {0, 0, 0xBB, 0x80}},
        {"hf_shelf_freq", 212, k85LE, 212, k85BE},
        {"hf_shelf_gain", 244, Bytes(28, 0), 244, Bytes(28, 0)},
        {"hf_shelf_rate", 276, k85LE, 276, k85BE},
        {"notch_freq", 308, Bytes(20, 0), 308, Bytes(20, 0)},
        {"notch_gain", 340, kMinus1_5fLE, 340, kMinus1_5fBE},
        {"notch_q", 372, k2fLE, 372, k2fBE},
        {"notch_rate", 404, Bytes(28, 0), 404, Bytes(28, 0)},
        {"extra_gain", 436, {18}, 436, {18}},
        {"reserved_437", 437, {0}, 437, {0}},
    };
    CheckRows(t, rows, 636, 636);
    const Bytes le = EncodeRecord(t, ByteOrder::Little);
    // Version slots are 5 bytes, so slot 3 starts at 54 + 15 = 69; "2.15" with its terminator
    // fills it exactly.
    EXPECT_EQ(Bytes(le.begin() + 54 + 15, le.begin() + 54 + 20), Text("2.15", 5));
    // Element 7 is the last of eight four-byte values: 244 + 28 = 272, ending at 276 where
    // hf_shelf_rate begins.
    EXPECT_EQ(Bytes(le.begin() + 244 + 28, le.begin() + 244 + 32), k2fLE);
    EXPECT_EQ(Bytes(le.begin() + 308 + 20, le.begin() + 308 + 24), k85LE);
    EXPECT_EQ(Bytes(le.begin() + 404 + 28, le.begin() + 404 + 32), kMinus60LE);
    EXPECT_EQ(le[635], 0x77);

    // A three-way record has the same layout.
    three h;
    // Assigns only the part of h that it inherits from two; the encoding is then compared whole,
    // so length and content must both agree.
    static_cast<two&>(h) = t;
    EXPECT_EQ(EncodeRecord(h, ByteOrder::Little), le);
}

// Here single-byte fields follow a boolean. In the big-endian form lfe_redirect fills 144 to 147,
// the three bytes after it sit at 148 to 150, and lfe_band is aligned up to 152, 4 further on than
// in the little-endian form. cancel_mode and daisy_chain add 4 more, which gives 688 against 680.
TEST(RecordLayout, SubwooferRecordFields)
{
    sub s = ClearedRecord<sub>();
    s.serial = 0x123456;
    std::strcpy(s.model, "7370");
    std::strcpy(s.name, "7370 [1193046]");
    std::strcpy(s.versions[1], "3.1");
    s.channel_mask = 85;
    s.input_use = 0x80;
    s.input_groups[0][1] = 85;
    // Rows of the two-dimensional array follow each other, two values per row, so [3][1] is value
    // 3 * 2 + 1 = 7, at 84 + 28 = 112.
    s.input_groups[3][1] = 1u << 31;
    s.input_cable[3] = 85;
    s.sensitivity = -1.5f;
    s.delay = 70.0f;
    s.distance = 2.0f;
    s.lfe_redirect = true;
    s.lfe_gain = 16;
    s.lfe_channel = 8;
    s.lfe_route = 0xC3;
    s.lfe_band = 85;
    s.cancel_mode = true;
    s.daisy_chain = true;
    s.phase = -60;
    s.crossover = 85;
    s.roll_off = -60;
    s.reserved_filter_freq[0] = 85;
    s.reserved_filter_q[7] = 2.0f;
    s.notch_freq[3] = 85;
    s.notch_gain[0] = -1.5f;
    s.notch_q[0] = 2.0f;
    // The reserved_392 entries are four-byte values, so entry 20 lies at 392 + 80 = 472 and ends
    // where cancel_distance starts, at 476. The row for this field covers the 80 zero bytes before
    // it.
    s.reserved_392[20] = 85;
    s.cancel_distance = 2.0f;
    s.reserved_480[0] = 0x11;

    const std::vector<Row> rows = {
        {"serial", 0, kSerialLE, 0, kSerialBE},
        {"model", 4, Text("7370", 20), 4, Text("7370", 20)},
        {"name", 24, Text("7370 [1193046]", 30), 24, Text("7370 [1193046]", 30)},
        {"versions", 54, Bytes(5, 0), 54, Bytes(5, 0)},
        {"channel_mask", 76, k85LE, 76, k85BE},
        {"input_use", 80, {0x80, 0, 0, 0}, 80, {0, 0, 0, 0x80}},
        {"input_groups", 84, Bytes{0, 0, 0, 0, 0x55, 0, 0, 0}, 84, Bytes{0, 0, 0, 0, 0, 0, 0, 0x55}},
        {"input_cable", 116, Bytes(12, 0), 116, Bytes(12, 0)},
        {"sensitivity", 132, kMinus1_5fLE, 132, kMinus1_5fBE},
        {"delay", 136, k70fLE, 136, k70fBE},
        {"distance", 140, k2fLE, 140, k2fBE},
        {"lfe_redirect", 144, kTrueLE, 144, kTrueBE},
        {"lfe_gain", 145, {16}, 148, {16}},
        {"lfe_channel", 146, {8}, 149, {8}},
        {"lfe_route", 147, {0xC3}, 150, {0xC3}},
        {"lfe_band", 148, k85LE, 152, k85BE},
        {"cancel_mode", 152, kTrueLE, 156, kTrueBE},
        {"daisy_chain", 153, kTrueLE, 160, kTrueBE},
        {"phase", 156, kMinus60LE, 164, kMinus60BE},
        {"crossover", 160, k85LE, 168, k85BE},
        {"roll_off", 164, kMinus60LE, 172, kMinus60BE},
        {"reserved_filter_freq", 168, k85LE, 176, k85BE},
        {"notch_freq", 296, Bytes(12, 0), 304, Bytes(12, 0)},
        {"notch_gain", 328, kMinus1_5fLE, 336, kMinus1_5fBE},
        {"notch_q", 360, k2fLE, 368, k2fBE},
        {"reserved_392", 392, Bytes(80, 0), 400, Bytes(80, 0)},
        {"cancel_distance", 476, k2fLE, 484, k2fBE},
        {"reserved_480", 480, {0x11}, 488, {0x11}},
    };
    CheckRows(s, rows, 680, 688);
    const Bytes le = EncodeRecord(s, ByteOrder::Little);
    EXPECT_EQ(Bytes(le.begin() + 54 + 5, le.begin() + 54 + 10), Text("3.1", 5));
    EXPECT_EQ(Bytes(le.begin() + 84 + 28, le.begin() + 84 + 32), (Bytes{0, 0, 0, 0x80}));
    EXPECT_EQ(Bytes(le.begin() + 116 + 12, le.begin() + 116 + 16), k85LE);
    EXPECT_EQ(Bytes(le.begin() + 168 + 96 + 28, le.begin() + 168 + 128), k2fLE); // reserved_filter_q[7]
    EXPECT_EQ(Bytes(le.begin() + 296 + 12, le.begin() + 296 + 16), k85LE);
    EXPECT_EQ(Bytes(le.begin() + 392 + 80, le.begin() + 392 + 84), k85LE);
}

// As in the monitor record there are no booleans, so both forms are 484 bytes with equal offsets.
// There is no serial or name, and the model text starts at 0.
TEST(RecordLayout, AcousticEditRecordFields)
{
    acoustic a = ClearedRecord<acoustic>();
    std::strcpy(a.model, "8361");
    std::strcpy(a.versions[2], "9.9");
    a.sensitivity = -1.5f;
    a.delay = 70.0f;
    a.distance = 2.0f;
    a.axis = 85;
    a.placement = -60;
    a.lf_shelf_freq[0] = 85;
    a.lf_shelf_gain[0] = -1.5f;
    a.hf_shelf_freq[0] = 85;
    a.hf_shelf_gain[0] = 2.0f;
    a.notch_freq[0] = 85;
    a.notch_gain[0] = -1.5f;
    a.notch_q[0] = 2.0f;
    a.extra_gain = 12;
    const std::vector<Row> rows = {
        {"model", 0, Text("8361", 20), 0, Text("8361", 20)},
        {"versions", 20, Bytes(10, 0), 20, Bytes(10, 0)},
        {"sensitivity", 40, kMinus1_5fLE, 40, kMinus1_5fBE},
        {"delay", 44, k70fLE, 44, k70fBE},
        {"distance", 48, k2fLE, 48, k2fBE},
        {"axis", 52, k85LE, 52, k85BE},
        {"placement", 56, kMinus60LE, 56, kMinus60BE},
        {"lf_shelf_freq", 60, k85LE, 60, k85BE},
        {"lf_shelf_gain", 92, kMinus1_5fLE, 92, kMinus1_5fBE},
        {"hf_shelf_freq", 124, k85LE, 124, k85BE},
        {"hf_shelf_gain", 156, k2fLE, 156, k2fBE},
        {"notch_freq", 188, k85LE, 188, k85BE},
        {"notch_gain", 220, kMinus1_5fLE, 220, kMinus1_5fBE},
        {"notch_q", 252, k2fLE, 252, k2fBE},
        {"extra_gain", 284, {12}, 284, {12}},
    };
    CheckRows(a, rows, 484, 484);
    // Version slot 2 starts at 20 + 2 * 5 = 30.
    EXPECT_EQ(EncodeRecord(a, ByteOrder::Little)[30], '9');
}

// The big-endian form is 8 bytes longer, from two places: lfe_redirect pushes lfe_band from 92 to
// 96, and cancel_mode pushes reserved_101 from 101 to 108, after which phase is aligned up to 112
// instead of 104.
TEST(RecordLayout, SubwooferEditRecordFields)
{
    sub_acoustic s = ClearedRecord<sub_acoustic>();
    s.serial = 0x123456;
    std::strcpy(s.model, "7370");
    std::strcpy(s.name, "Sub");
    s.sensitivity = -1.5f;
    s.delay = 70.0f;
    s.distance = 2.0f;
    s.lfe_redirect = true;
    s.lfe_gain = 10;
    s.lfe_channel = 7;
    s.lfe_route = 2;
    s.lfe_band = 85;
    s.roll_off = -60;
    s.cancel_mode = true;
    s.reserved_101 = 0x99;
    s.phase = -60;
    s.crossover = 85;
    s.notch_freq[0] = 85;
    s.notch_gain[0] = -1.5f;
    s.notch_q[0] = 2.0f;
    s.cancel_distance = 70.0f;
    // The last byte of the record in both forms: 340 + 199 = 539 and 348 + 199 = 547.
    s.reserved_340[199] = 0x42;
    const std::vector<Row> rows = {
        {"serial", 0, kSerialLE, 0, kSerialBE},
        {"model", 4, Text("7370", 20), 4, Text("7370", 20)},
        {"name", 24, Text("Sub", 30), 24, Text("Sub", 30)},
        {"versions", 54, Bytes(20, 0), 54, Bytes(20, 0)},
        {"sensitivity", 76, kMinus1_5fLE, 76, kMinus1_5fBE},
        {"delay", 80, k70fLE, 80, k70fBE},
        {"distance", 84, k2fLE, 84, k2fBE},
        {"lfe_redirect", 88, kTrueLE, 88, kTrueBE},
        {"lfe_gain", 89, {10}, 92, {10}},
        {"lfe_channel", 90, {7}, 93, {7}},
        {"lfe_route", 91, {2}, 94, {2}},
        {"lfe_band", 92, k85LE, 96, k85BE},
        {"roll_off", 96, kMinus60LE, 100, kMinus60BE},
        {"cancel_mode", 100, kTrueLE, 104, kTrueBE},
        {"reserved_101", 101, {0x99}, 108, {0x99}},
        {"phase", 104, kMinus60LE, 112, kMinus60BE},
        {"crossover", 108, k85LE, 116, k85BE},
        {"reserved_filter_freq", 112, Bytes(128, 0), 120, Bytes(128, 0)},
        {"notch_freq", 240, k85LE, 248, k85BE},
        {"notch_gain", 272, kMinus1_5fLE, 280, kMinus1_5fBE},
        {"notch_q", 304, k2fLE, 312, k2fBE},
        {"cancel_distance", 336, k70fLE, 344, k70fBE},
        {"reserved_340", 340, Bytes(199, 0), 348, Bytes(199, 0)},
    };
    CheckRows(s, rows, 540, 548);
    EXPECT_EQ(EncodeRecord(s, ByteOrder::Little)[539], 0x42);
    EXPECT_EQ(EncodeRecord(s, ByteOrder::Big)[547], 0x42);
}

// Decodes input that no encoder here would write and checks that the result is still usable: text
// can be read with strlen and booleans hold 0 or 1.
TEST(RecordLayout, ReadingForcesTextEndsAndPlainBooleans)
{
    // A stored system record full of 0xFF: every text slot unterminated, every boolean 0xFF.
    const Bytes raw(4096, 0xFF);
    vol v;
    DecodeRecord(raw.data(), ByteOrder::Little, v);
    // The last byte of each slot is forced to 0, so the length is the slot size less one: 20 of 21
    // here, 255 of 256 for the password. Without that, strlen would run on into the next fields.
    EXPECT_EQ(std::strlen(v.file_marker), 20u);
    EXPECT_EQ(std::strlen(v.password), 255u);
    for (int g = 0; g < GROUP_SLOTS; ++g)
        EXPECT_EQ(std::strlen(v.group_names[g]), 40u) << g;
    for (int c = 0; c < CABLE_SLOTS; ++c) {
        EXPECT_EQ(std::strlen(v.channel_names_a[c]), 30u);
        EXPECT_EQ(std::strlen(v.channel_names_b[c]), 30u);
        EXPECT_TRUE(v.bass_managed_a[c]);
    }
    // The byte is copied out with memcpy because a test through bool could not tell 1 from another
    // non-zero value, and reading a bool that holds one is undefined.
    uint8_t b;
    std::memcpy(&b, &v.password_set, 1);
    EXPECT_EQ(b, 1); // a boolean byte of 0xFF reads as true, held as 1
    // Padding is not taken from the input: the stored 0xFF is dropped and the record holds 0.
    EXPECT_EQ(v.padding_22[0], 0);
    EXPECT_EQ(v.preset_level_1, -1);
    // Other bytes of the text slots stay as read.
    EXPECT_EQ(uint8_t(v.file_marker[19]), 0xFF);

    const Bytes rawMon(636, 0xFF);
    two t;
    DecodeRecord(rawMon.data(), ByteOrder::Little, t);
    EXPECT_EQ(std::strlen(t.model), 19u);
    EXPECT_EQ(std::strlen(t.name), 29u);
    for (int i = 0; i < VERSION_COUNT; ++i)
        EXPECT_EQ(std::strlen(t.versions[i]), 4u);
    // All bits set is a NaN, which is unequal even to itself, so it needs isnan and not EXPECT_EQ.
    // Floats are thus read as they are stored, without a range check.
    EXPECT_TRUE(std::isnan(t.sensitivity));
}

// Takes the sizes from the layout tables alone, without encoding a record. Only the two subwoofer
// layouts and the system layout, which contain booleans, differ between the forms.
TEST(RecordLayout, FormSizes)
{
    EXPECT_EQ(FormSize(VolLayout(), ByteOrder::Little), 4096u);
    EXPECT_EQ(FormSize(MonitorLayout(), ByteOrder::Little), 636u);
    EXPECT_EQ(FormSize(SubLayout(), ByteOrder::Little), 680u);
    EXPECT_EQ(FormSize(AcousticLayout(), ByteOrder::Little), 484u);
    EXPECT_EQ(FormSize(SubAcousticLayout(), ByteOrder::Little), 540u);
    EXPECT_EQ(FormSize(VolLayout(), ByteOrder::Big), 4296u);
    EXPECT_EQ(FormSize(MonitorLayout(), ByteOrder::Big), 636u);
    EXPECT_EQ(FormSize(SubLayout(), ByteOrder::Big), 688u);
    EXPECT_EQ(FormSize(AcousticLayout(), ByteOrder::Big), 484u);
    EXPECT_EQ(FormSize(SubAcousticLayout(), ByteOrder::Big), 548u);
    // SIZE_MAX means "no such offset"; 0 could not serve, being the real offset of a record's
    // first field.
    EXPECT_EQ(FieldOffset(VolLayout(), "no_such_field", ByteOrder::Little), SIZE_MAX);
    // Padding exists in the record but is dropped from the big-endian form, so asking for it there
    // gives the same answer as an unknown name.
    EXPECT_EQ(FieldOffset(VolLayout(), "padding_22", ByteOrder::Big), SIZE_MAX);
}
