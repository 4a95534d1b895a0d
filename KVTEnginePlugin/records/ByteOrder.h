// The byte-order converter: the one place where records become bytes and bytes become records.
//
// Every record has a field table (in table order, every byte of the record covered once) from
// which two byte forms follow:
//   ByteOrder::Little  the stored form of setup and acoustic files: little-endian, one-byte
//                      booleans, the offsets of Records.h;
//   ByteOrder::Big     the big-endian host form: big-endian, four-byte booleans (the value in the
//                      last byte), every four-byte field on a four-byte boundary, padding dropped
//                      and re-made by alignment.
// Reserved bytes are copied unchanged in both forms. The later fields that lie in a reserved tail
// (`hf_tilt` of the system record, `extra_gain` of the monitor records) are copied with it, so
// they are little-endian in both forms.
//
// Reading a record from bytes forces a NUL into the last byte of every text slot, takes any
// non-zero boolean as true, and skips padding; writing writes padding as 0.
#pragma once

#include "Records.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum class ByteOrder : uint8_t { Little, Big };

enum class FieldKind : uint8_t {
    Text, // `count` slots of `width` bytes, each a NUL-terminated text
    Int8, // `count` one-byte signed values
    UInt8, // `count` one-byte unsigned values
    Bool, // `count` booleans
    Int32, // `count` four-byte signed values
    UInt32, // `count` four-byte unsigned values
    Float32, // `count` IEEE-754 singles
    Padding, // `count` bytes, written as 0, skipped on reading
    Reserved, // `count` bytes kept as read
};

struct FieldDesc {
    const char* name;
    FieldKind kind;
    uint16_t count;
    uint16_t width; // bytes of one text slot (Text only)
    uint16_t offset; // offset in the record (memory and stored form)
    bool tail; // lies in the reserved tail: copied unchanged (little-endian) in both forms
};

struct RecordLayout {
    const char* name;
    const FieldDesc* fields;
    std::size_t field_count;
    std::size_t size; // bytes of the record in memory and in the stored form
};

const RecordLayout& VolLayout();
const RecordLayout& MonitorLayout(); // `two` and `three`
const RecordLayout& SubLayout();
const RecordLayout& AcousticLayout(); // `acu` and `acu_3`
const RecordLayout& SubAcousticLayout();

template <class R>
const RecordLayout& LayoutOf();
template <>
inline const RecordLayout& LayoutOf<vol>()
{
    return VolLayout();
}
template <>
inline const RecordLayout& LayoutOf<two>()
{
    return MonitorLayout();
}
template <>
inline const RecordLayout& LayoutOf<three>()
{
    return MonitorLayout();
}
template <>
inline const RecordLayout& LayoutOf<sub>()
{
    return SubLayout();
}
template <>
inline const RecordLayout& LayoutOf<acoustic>()
{
    return AcousticLayout();
}
template <>
inline const RecordLayout& LayoutOf<sub_acoustic>()
{
    return SubAcousticLayout();
}

// Bytes of a record in the given form.
std::size_t FormSize(const RecordLayout& layout, ByteOrder order);
// Offset of a field in the given form; nullptr-safe look-up by name (SIZE_MAX when unknown).
std::size_t FieldOffset(const RecordLayout& layout, const char* field, ByteOrder order);

// Writes the record at `record` (of the layout's type) into `out` (FormSize bytes).
void EncodeRecord(const RecordLayout& layout, const void* record, ByteOrder order, uint8_t* out);
// Reads `in` (FormSize bytes) into the record at `record`.
void DecodeRecord(const RecordLayout& layout, const uint8_t* in, ByteOrder order, void* record);

template <class R>
void EncodeRecord(const R& r, ByteOrder order, uint8_t* out)
{
    EncodeRecord(LayoutOf<R>(), &r, order, out);
}
template <class R>
void DecodeRecord(const uint8_t* in, ByteOrder order, R& r)
{
    DecodeRecord(LayoutOf<R>(), in, order, &r);
}
template <class R>
std::vector<uint8_t> EncodeRecord(const R& r, ByteOrder order)
{
    std::vector<uint8_t> out(FormSize(LayoutOf<R>(), order));
    EncodeRecord(LayoutOf<R>(), &r, order, out.data());
    return out;
}

// Little-endian access to stored bytes (no alignment needed).
inline uint32_t LoadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void StoreLE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The whole setup in one form: the system record, then the two-way, three-way and subwoofer
// records in that order.
struct SetupImage {
    vol system;
    std::vector<two> two_ways;
    std::vector<three> three_ways;
    std::vector<sub> subwoofers;
};

enum class SetupParse {
    Ok,
    TooShort, // shorter than the system record
    BadCounts, // a negative record count, or more than MAX_RECORDS_PER_TYPE
    Truncated, // the counts need more bytes than the data holds (beyond a short last record)
    TrailingData, // more bytes than the counts call for (a wrong count or not a setup)
};

// Reads a whole setup from `data` in the given form into `out`. The counts come from the system
// record; the last record may be short (its missing bytes read as 0), any record before it must
// be whole. Nothing in `out` is trusted on failure.
SetupParse DecodeSetup(const uint8_t* data, std::size_t size, ByteOrder order, SetupImage& out);
// Writes a whole setup in the given form (the counts written are the arrays' sizes).
std::vector<uint8_t> EncodeSetup(const SetupImage& image, ByteOrder order);
std::vector<uint8_t> EncodeSetup(const vol& system, const std::vector<two>& two_ways,
                                 const std::vector<three>& three_ways, const std::vector<sub>& subwoofers,
                                 ByteOrder order);

// The host's byte order as the compiler knows it; what the file code goes by when the probe file
// cannot be written (a read-only system folder).
constexpr bool HOST_IS_LITTLE_ENDIAN = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// The converter object: one per conversion, as the setup and acoustic file code uses it.
class TBigSmallEndian {
public:
    bool is_little_endian = HOST_IS_LITTLE_ENDIAN; // set by CheckCurrentPlatform

    // Writes the int 0x04030201 in host order to "EndianTest.bin" in `folder` (a path ending in
    // '/'), reads the first byte back: 1 means a little-endian host. 0 on success, -1 when the
    // file cannot be written or read back (is_little_endian then stays as it was).
    int CheckCurrentPlatform(const char* folder);

    // Whole setup files: stored form to the big-endian host form and back. False when the source
    // cannot be read or is no setup, or the destination cannot be written.
    bool WinToMac(const char* source_path, const char* target_path);
    bool MacToWin(const char* source_path, const char* target_path);
    // One acoustic file.
    bool TwoAcousticWinToMac(const char* source_path, const char* target_path);
    bool ThreeAcousticWinToMac(const char* source_path, const char* target_path);
    bool SubAcousticWinToMac(const char* source_path, const char* target_path);
    bool TwoAcousticMacToWin(const char* source_path, const char* target_path);
    bool ThreeAcousticMacToWin(const char* source_path, const char* target_path);
    bool SubAcousticMacToWin(const char* source_path, const char* target_path);

private:
    bool ConvertSetupFile(const char* source_path, const char* target_path, ByteOrder from, ByteOrder to);
    bool ConvertRecordFile(const RecordLayout& layout, const char* source_path, const char* target_path, ByteOrder from,
                           ByteOrder to);
};

// The most records of one type a setup may hold (the record index of a `RecordRef` is 16 bits),
// and so the largest setup file in the stored form.
constexpr int32_t MAX_RECORDS_PER_TYPE = REF_INDEX_MASK;
constexpr std::size_t MAX_SETUP_FILE_SIZE =
    VOL_SIZE + std::size_t(MAX_RECORDS_PER_TYPE) * (2 * MONITOR_RECORD_SIZE + SUB_RECORD_SIZE);
