// The acoustic-file reader on arbitrary bytes, as a monitor's and a subwoofer's record: never a
// crash or a read past the data; a record it accepts has only finite numbers and NUL-terminated
// texts, and written out again it reads back to the same record and the same bytes.
#include "ByteOrder.h"
#include "SetupFormat.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

template <class R>
void OneKind(const uint8_t* data, std::size_t size)
{
    R record = ClearedRecord<R>();
    std::memset(static_cast<void*>(&record), 0x5A, sizeof record);
    const R untouched = record;
    const AcousticParse result = ParseAcousticRecord(data, size, record);
    if (result != AcousticParse::Ok) {
        Check(std::memcmp(&record, &untouched, sizeof record) == 0);
        Check(result != AcousticParse::TooShort || size < sizeof(R));
        return;
    }
    Check(size >= sizeof(R));
    const RecordLayout& layout = LayoutOf<R>();
    const auto* mem = reinterpret_cast<const uint8_t*>(&record);
    for (std::size_t i = 0; i < layout.field_count; ++i) {
        const FieldDesc& f = layout.fields[i];
        for (std::size_t k = 0; k < f.count; ++k) {
            if (f.kind == FieldKind::Float32) {
                float v;
                std::memcpy(&v, mem + f.offset + 4 * k, 4);
                Check(std::isfinite(v));
            } else if (f.kind == FieldKind::Text) {
                Check(mem[f.offset + (k + 1) * f.width - 1] == 0);
            }
        }
    }
    const std::vector<uint8_t> bytes = EncodeRecord(record, ByteOrder::Little);
    Check(bytes.size() == sizeof(R));
    R again = ClearedRecord<R>();
    Check(ParseAcousticRecord(bytes.data(), bytes.size(), again) == AcousticParse::Ok);
    Check(EncodeRecord(again, ByteOrder::Little) == bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    OneKind<acoustic>(data, size);
    OneKind<sub_acoustic>(data, size);
    return 0;
}
