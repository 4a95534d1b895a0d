/*
 * Turns result codes into text and checks raw bytes before they become records. Both setup parsers
 * pass through CheckHead first; one then decodes only the system record, the other hands the whole
 * buffer to DecodeSetup and translates its outcome. Acoustic records take another path: a shared
 * template decodes into a local record, tests its floats and copies it to the caller only when all
 * are finite.
 */
#include "SetupFormat.h"

#include <cmath>
#include <cstring>

const char* SetupFileResultText(SetupFileResult r)
{
    switch (r) {
    case SetupFileResult::Ok: return "ok";
    case SetupFileResult::NoSystemFolder: return "the system folder is not set or is not a folder";
    case SetupFileResult::NoPath: return "no path";
    case SetupFileResult::CannotOpen: return "the file cannot be opened";
    case SetupFileResult::NotAFile: return "not a regular file";
    case SetupFileResult::ReadError: return "read error";
    case SetupFileResult::TooShort: return "shorter than a system record";
    case SetupFileResult::WrongMarker: return "not a setup file (wrong marker)";
    case SetupFileResult::ForeignByteOrder: return "foreign byte-order mark";
    case SetupFileResult::BadCounts: return "impossible record counts";
    case SetupFileResult::Truncated: return "the file is shorter than its records";
    case SetupFileResult::TrailingData: return "the file is longer than its records";
    case SetupFileResult::WriteError: return "the file could not be written";
    }
    return "unknown";
}

namespace {

SetupFileResult CheckHead(const uint8_t* data, std::size_t size)
{
    // Must come first: the marker and byte-order reads below do no bounds check of their own.
    if (!data || size < VOL_SIZE)
        return SetupFileResult::TooShort;
    // The marker text (up to its NUL, within its slot) and the byte-order mark come first.
    if (strnlen(reinterpret_cast<const char*>(data), FILE_MARKER_SIZE) != std::strlen(SETUP_FILE_MARKER) ||
        std::memcmp(data, SETUP_FILE_MARKER, std::strlen(SETUP_FILE_MARKER)) != 0)
        return SetupFileResult::WrongMarker;
    // Loading as little-endian gives the same number on any host: bytes 01 02 03 04 pass, while 04
    // 03 02 01 gives 0x01020304 and is refused.
    if (LoadLE32(data + offsetof(vol, byte_order_mark)) != BYTE_ORDER_MARK)
        return SetupFileResult::ForeignByteOrder;
    return SetupFileResult::Ok;
}

} // namespace

SetupFileResult ParseSystemRecord(const uint8_t* data, std::size_t size, vol& out)
{
    const SetupFileResult head = CheckHead(data, size);
    if (head != SetupFileResult::Ok)
        return head;
    DecodeRecord(data, ByteOrder::Little, out);
    return SetupFileResult::Ok;
}

SetupFileResult ParseSetupFile(const uint8_t* data, std::size_t size, SetupImage& out)
{
    const SetupFileResult head = CheckHead(data, size);
    if (head != SetupFileResult::Ok)
        return head;
    switch (DecodeSetup(data, size, ByteOrder::Little, out)) {
    case SetupParse::Ok: return SetupFileResult::Ok;
    case SetupParse::TooShort: return SetupFileResult::TooShort;
    case SetupParse::BadCounts: return SetupFileResult::BadCounts;
    case SetupParse::Truncated: return SetupFileResult::Truncated;
    case SetupParse::TrailingData: return SetupFileResult::TrailingData;
    }
    // Reached only by a SetupParse value outside the cases above; it is reported as a failure, not
    // as Ok.
    return SetupFileResult::BadCounts;
}

// ---- Acoustic files ------------------------------------------------------------------------------

namespace {

template <class R>
bool AllFinite(const R& r)
{
    // The layout table drives the check, so it covers whatever Float32 fields LayoutOf lists for
    // R.
    const RecordLayout& layout = LayoutOf<R>();
    const auto* mem = reinterpret_cast<const uint8_t*>(&r);
    for (std::size_t i = 0; i < layout.field_count; ++i) {
        const FieldDesc& f = layout.fields[i];
        if (f.kind != FieldKind::Float32)
            continue;
        for (std::size_t k = 0; k < f.count; ++k) {
            float v;
            // Elements sit 4 bytes apart: a field at offset 40 with count 3 is read at 40, 44 and
            // 48. memcpy avoids alignment and aliasing trouble.
            std::memcpy(&v, mem + f.offset + 4 * k, 4);
            if (!std::isfinite(v))
                return false;
        }
    }
    return true;
}

template <class R>
AcousticParse ParseRecord(const uint8_t* data, std::size_t size, R& out)
{
    if (!data || size < sizeof(R))
        return AcousticParse::TooShort;
    // Decoding goes into a local record so that a NotFinite result leaves the caller's record as
    // it was.
    R record = ClearedRecord<R>();
    DecodeRecord(data, ByteOrder::Little, record); // texts NUL-terminated here
    if (!AllFinite(record))
        return AcousticParse::NotFinite;
    out = record;
    return AcousticParse::Ok;
}

} // namespace

AcousticParse ParseAcousticRecord(const uint8_t* data, std::size_t size, acoustic& out)
{
    return ParseRecord(data, size, out);
}

AcousticParse ParseAcousticRecord(const uint8_t* data, std::size_t size, sub_acoustic& out)
{
    return ParseRecord(data, size, out);
}
