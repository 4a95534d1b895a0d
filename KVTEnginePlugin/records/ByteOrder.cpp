#include "ByteOrder.h"

#include "SafeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

#define KVT_FIELD(T, m, kind, n)                                                                                       \
    {                                                                                                                  \
#m, FieldKind::kind, n, 0, offsetof(T, m), false                                                               \
    }
#define KVT_TEXT(T, m, slots, width)                                                                                   \
    {                                                                                                                  \
#m, FieldKind::Text, slots, width, offsetof(T, m), false                                                       \
    }
#define KVT_TAIL(T, m, kind, n)                                                                                        \
    {                                                                                                                  \
#m, FieldKind::kind, n, 0, offsetof(T, m), true                                                                \
    }

constexpr FieldDesc kVolFields[] = {
    KVT_TEXT(vol, file_marker, 1, FILE_MARKER_SIZE),
    KVT_FIELD(vol, video_delay, Int8, 1),
    KVT_FIELD(vol, padding_22, Padding, 2),
    KVT_FIELD(vol, preset_level_1, Int32, 1),
    KVT_FIELD(vol, preset_level_2, Int32, 1),
    KVT_FIELD(vol, preset_level_3, Int32, 1),
    KVT_FIELD(vol, startup_level, Int32, 1),
    KVT_FIELD(vol, distance_unit, UInt8, 1),
    KVT_FIELD(vol, password_set, Bool, 1),
    KVT_FIELD(vol, padding_42, Padding, 2),
    KVT_FIELD(vol, group_count, Int32, 1),
    KVT_TEXT(vol, group_names, GROUP_SLOTS, GROUP_NAME_SIZE),
    KVT_FIELD(vol, digital_signal, Bool, 1),
    KVT_FIELD(vol, dual_wire, Bool, 1),
    KVT_FIELD(vol, padding_1362, Padding, 2),
    KVT_FIELD(vol, cable_total, Int32, 1),
    KVT_TEXT(vol, channel_names_a, CABLE_SLOTS, CHANNEL_NAME_SIZE),
    KVT_TEXT(vol, channel_names_b, CABLE_SLOTS, CHANNEL_NAME_SIZE),
    KVT_FIELD(vol, bass_managed_a, Bool, CABLE_SLOTS),
    KVT_FIELD(vol, bass_managed_b, Bool, CABLE_SLOTS),
    KVT_FIELD(vol, channel_type_a, Int8, CABLE_SLOTS),
    KVT_FIELD(vol, channel_type_b, Int8, CABLE_SLOTS),
    KVT_FIELD(vol, channel_order, Int32, CHANNEL_ORDER_SLOTS),
    KVT_TEXT(vol, password, 1, PASSWORD_SIZE),
    KVT_FIELD(vol, subwoofer_count, Int32, 1),
    KVT_FIELD(vol, two_way_count, Int32, 1),
    KVT_FIELD(vol, three_way_count, Int32, 1),
    KVT_FIELD(vol, level_reference_serial, UInt32, 1),
    KVT_FIELD(vol, spl_calibration_level, Float32, 1),
    KVT_FIELD(vol, spl_display_off, Bool, 1),
    KVT_FIELD(vol, padding_3885, Padding, 3),
    KVT_FIELD(vol, cables_added, Int32, 1),
    KVT_FIELD(vol, byte_order_mark, UInt32, 1),
    KVT_TAIL(vol, hf_tilt, Int32, 1),
    KVT_TAIL(vol, reserved_3900, Reserved, 196),
};

constexpr FieldDesc kMonitorFields[] = {
    KVT_FIELD(two, serial, UInt32, 1),
    KVT_TEXT(two, model, 1, MODEL_SIZE),
    KVT_TEXT(two, name, 1, NAME_SIZE),
    KVT_TEXT(two, versions, VERSION_COUNT, VERSION_SIZE),
    KVT_FIELD(two, padding_74, Padding, 2),
    KVT_FIELD(two, channel_mask, UInt32, 1),
    KVT_FIELD(two, input_select, UInt32, 1),
    KVT_FIELD(two, groups_a, UInt32, 1),
    KVT_FIELD(two, groups_b, UInt32, 1),
    KVT_FIELD(two, cable, Int32, 1),
    KVT_FIELD(two, sensitivity, Float32, 1),
    KVT_FIELD(two, delay, Float32, 1),
    KVT_FIELD(two, distance, Float32, 1),
    KVT_FIELD(two, axis, Int32, 1),
    KVT_FIELD(two, placement, Int32, 1),
    KVT_FIELD(two, lf_shelf_freq, Int32, FILTER_SLOTS),
    KVT_FIELD(two, lf_shelf_gain, Float32, FILTER_SLOTS),
    KVT_FIELD(two, lf_shelf_rate, Int32, FILTER_SLOTS),
    KVT_FIELD(two, hf_shelf_freq, Int32, FILTER_SLOTS),
    KVT_FIELD(two, hf_shelf_gain, Float32, FILTER_SLOTS),
    KVT_FIELD(two, hf_shelf_rate, Int32, FILTER_SLOTS),
    KVT_FIELD(two, notch_freq, Int32, FILTER_SLOTS),
    KVT_FIELD(two, notch_gain, Float32, FILTER_SLOTS),
    KVT_FIELD(two, notch_q, Float32, FILTER_SLOTS),
    KVT_FIELD(two, notch_rate, Int32, FILTER_SLOTS),
    KVT_TAIL(two, extra_gain, Int8, 1),
    KVT_TAIL(two, reserved_437, Reserved, 199),
};

constexpr FieldDesc kSubFields[] = {
    KVT_FIELD(sub, serial, UInt32, 1),
    KVT_TEXT(sub, model, 1, MODEL_SIZE),
    KVT_TEXT(sub, name, 1, NAME_SIZE),
    KVT_TEXT(sub, versions, VERSION_COUNT, VERSION_SIZE),
    KVT_FIELD(sub, padding_74, Padding, 2),
    KVT_FIELD(sub, channel_mask, UInt32, 1),
    KVT_FIELD(sub, input_use, UInt32, 1),
    KVT_FIELD(sub, input_groups, UInt32, SUB_INPUTS * 2),
    KVT_FIELD(sub, input_cable, Int32, SUB_INPUTS),
    KVT_FIELD(sub, sensitivity, Float32, 1),
    KVT_FIELD(sub, delay, Float32, 1),
    KVT_FIELD(sub, distance, Float32, 1),
    KVT_FIELD(sub, lfe_redirect, Bool, 1),
    KVT_FIELD(sub, lfe_gain, Int8, 1),
    KVT_FIELD(sub, lfe_channel, UInt8, 1),
    KVT_FIELD(sub, lfe_route, UInt8, 1),
    KVT_FIELD(sub, lfe_band, Int32, 1),
    KVT_FIELD(sub, cancel_mode, Bool, 1),
    KVT_FIELD(sub, daisy_chain, Bool, 1),
    KVT_FIELD(sub, padding_154, Padding, 2),
    KVT_FIELD(sub, phase, Int32, 1),
    KVT_FIELD(sub, crossover, Int32, 1),
    KVT_FIELD(sub, roll_off, Int32, 1),
    KVT_FIELD(sub, reserved_filter_freq, Int32, FILTER_SLOTS),
    KVT_FIELD(sub, reserved_filter_gain, Float32, FILTER_SLOTS),
    KVT_FIELD(sub, reserved_filter_rate, Int32, FILTER_SLOTS),
    KVT_FIELD(sub, reserved_filter_q, Float32, FILTER_SLOTS),
    KVT_FIELD(sub, notch_freq, Int32, FILTER_SLOTS),
    KVT_FIELD(sub, notch_gain, Float32, FILTER_SLOTS),
    KVT_FIELD(sub, notch_q, Float32, FILTER_SLOTS),
    KVT_FIELD(sub, reserved_392, Int32, 21),
    KVT_FIELD(sub, cancel_distance, Float32, 1),
    KVT_TAIL(sub, reserved_480, Reserved, 200),
};

constexpr FieldDesc kAcousticFields[] = {
    KVT_TEXT(acoustic, model, 1, MODEL_SIZE),
    KVT_TEXT(acoustic, versions, VERSION_COUNT, VERSION_SIZE),
    KVT_FIELD(acoustic, sensitivity, Float32, 1),
    KVT_FIELD(acoustic, delay, Float32, 1),
    KVT_FIELD(acoustic, distance, Float32, 1),
    KVT_FIELD(acoustic, axis, Int32, 1),
    KVT_FIELD(acoustic, placement, Int32, 1),
    KVT_FIELD(acoustic, lf_shelf_freq, Int32, FILTER_SLOTS),
    KVT_FIELD(acoustic, lf_shelf_gain, Float32, FILTER_SLOTS),
    KVT_FIELD(acoustic, hf_shelf_freq, Int32, FILTER_SLOTS),
    KVT_FIELD(acoustic, hf_shelf_gain, Float32, FILTER_SLOTS),
    KVT_FIELD(acoustic, notch_freq, Int32, FILTER_SLOTS),
    KVT_FIELD(acoustic, notch_gain, Float32, FILTER_SLOTS),
    KVT_FIELD(acoustic, notch_q, Float32, FILTER_SLOTS),
    KVT_TAIL(acoustic, extra_gain, Int8, 1),
    KVT_TAIL(acoustic, reserved_285, Reserved, 199),
};

constexpr FieldDesc kSubAcousticFields[] = {
    KVT_FIELD(sub_acoustic, serial, UInt32, 1),
    KVT_TEXT(sub_acoustic, model, 1, MODEL_SIZE),
    KVT_TEXT(sub_acoustic, name, 1, NAME_SIZE),
    KVT_TEXT(sub_acoustic, versions, VERSION_COUNT, VERSION_SIZE),
    KVT_FIELD(sub_acoustic, padding_74, Padding, 2),
    KVT_FIELD(sub_acoustic, sensitivity, Float32, 1),
    KVT_FIELD(sub_acoustic, delay, Float32, 1),
    KVT_FIELD(sub_acoustic, distance, Float32, 1),
    KVT_FIELD(sub_acoustic, lfe_redirect, Bool, 1),
    KVT_FIELD(sub_acoustic, lfe_gain, Int8, 1),
    KVT_FIELD(sub_acoustic, lfe_channel, UInt8, 1),
    KVT_FIELD(sub_acoustic, lfe_route, UInt8, 1),
    KVT_FIELD(sub_acoustic, lfe_band, Int32, 1),
    KVT_FIELD(sub_acoustic, roll_off, Int32, 1),
    KVT_FIELD(sub_acoustic, cancel_mode, Bool, 1),
    KVT_FIELD(sub_acoustic, reserved_101, Reserved, 1),
    KVT_FIELD(sub_acoustic, padding_102, Padding, 2),
    KVT_FIELD(sub_acoustic, phase, Int32, 1),
    KVT_FIELD(sub_acoustic, crossover, Int32, 1),
    KVT_FIELD(sub_acoustic, reserved_filter_freq, Int32, FILTER_SLOTS),
    KVT_FIELD(sub_acoustic, reserved_filter_gain, Float32, FILTER_SLOTS),
    KVT_FIELD(sub_acoustic, reserved_filter_rate, Int32, FILTER_SLOTS),
    KVT_FIELD(sub_acoustic, reserved_filter_q, Float32, FILTER_SLOTS),
    KVT_FIELD(sub_acoustic, notch_freq, Int32, FILTER_SLOTS),
    KVT_FIELD(sub_acoustic, notch_gain, Float32, FILTER_SLOTS),
    KVT_FIELD(sub_acoustic, notch_q, Float32, FILTER_SLOTS),
    KVT_FIELD(sub_acoustic, cancel_distance, Float32, 1),
    KVT_TAIL(sub_acoustic, reserved_340, Reserved, 200),
};

#undef KVT_FIELD
#undef KVT_TEXT
#undef KVT_TAIL

constexpr bool IsWord(FieldKind k)
{
    return k == FieldKind::Int32 || k == FieldKind::UInt32 || k == FieldKind::Float32;
}

// Bytes of one element in the record (and in the stored form).
constexpr std::size_t ElementBytes(const FieldDesc& f)
{
    if (f.kind == FieldKind::Text)
        return f.width;
    return IsWord(f.kind) ? 4 : 1;
}

constexpr std::size_t StoredBytes(const FieldDesc& f) { return ElementBytes(f) * f.count; }

// Every byte of the record is named by exactly one field, in order: the table and the struct
// cannot drift apart, and no padding of the compiler's own hides in a record.
template <std::size_t N>
constexpr bool CoversRecord(const FieldDesc (&fields)[N], std::size_t size)
{
    std::size_t pos = 0;
    for (const FieldDesc& f : fields) {
        if (f.offset != pos || f.count == 0)
            return false;
        if (IsWord(f.kind) && !f.tail && pos % 4 != 0)
            return false;
        pos += StoredBytes(f);
    }
    return pos == size;
}

static_assert(CoversRecord(kVolFields, sizeof(vol)));
static_assert(CoversRecord(kMonitorFields, sizeof(two)));
static_assert(CoversRecord(kSubFields, sizeof(sub)));
static_assert(CoversRecord(kAcousticFields, sizeof(acoustic)));
static_assert(CoversRecord(kSubAcousticFields, sizeof(sub_acoustic)));

template <std::size_t N>
constexpr RecordLayout MakeLayout(const char* name, const FieldDesc (&f)[N], std::size_t size)
{
    return RecordLayout{name, f, N, size};
}

constexpr RecordLayout kVolLayout = MakeLayout("vol", kVolFields, sizeof(vol));
constexpr RecordLayout kMonitorLayout = MakeLayout("two", kMonitorFields, sizeof(two));
constexpr RecordLayout kSubLayout = MakeLayout("sub", kSubFields, sizeof(sub));
constexpr RecordLayout kAcousticLayout = MakeLayout("acu", kAcousticFields, sizeof(acoustic));
constexpr RecordLayout kSubAcousticLayout = MakeLayout("s_acu", kSubAcousticFields, sizeof(sub_acoustic));

// Bytes of one element in a form, and whether the field is aligned to 4 in that form.
std::size_t FormElementBytes(const FieldDesc& f, ByteOrder order)
{
    if (f.kind == FieldKind::Bool && order == ByteOrder::Big)
        return 4;
    return ElementBytes(f);
}

bool AlignedInForm(const FieldDesc& f, ByteOrder order)
{
    if (f.tail)
        return false;
    return IsWord(f.kind) || (f.kind == FieldKind::Bool && order == ByteOrder::Big);
}

// Walks the fields of a layout, giving each field's offset in the form (SIZE_MAX for a padding
// field that the form drops). Returns the form's size.
template <class Visit>
std::size_t Walk(const RecordLayout& layout, ByteOrder order, Visit visit)
{
    std::size_t pos = 0;
    for (std::size_t i = 0; i < layout.field_count; ++i) {
        const FieldDesc& f = layout.fields[i];
        if (order == ByteOrder::Little) {
            visit(f, f.offset);
            pos = f.offset + StoredBytes(f);
            continue;
        }
        if (f.kind == FieldKind::Padding) {
            visit(f, SIZE_MAX);
            continue;
        }
        if (AlignedInForm(f, order))
            pos = (pos + 3) & ~std::size_t(3);
        visit(f, pos);
        pos += FormElementBytes(f, order) * f.count;
    }
    return pos;
}

void PutWord(uint8_t* p, uint32_t v, ByteOrder order)
{
    if (order == ByteOrder::Little) {
        StoreLE32(p, v);
    } else {
        p[0] = uint8_t(v >> 24);
        p[1] = uint8_t(v >> 16);
        p[2] = uint8_t(v >> 8);
        p[3] = uint8_t(v);
    }
}

uint32_t GetWord(const uint8_t* p, ByteOrder order)
{
    if (order == ByteOrder::Little)
        return LoadLE32(p);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

} // namespace

const RecordLayout& VolLayout() { return kVolLayout; }
const RecordLayout& MonitorLayout() { return kMonitorLayout; }
const RecordLayout& SubLayout() { return kSubLayout; }
const RecordLayout& AcousticLayout() { return kAcousticLayout; }
const RecordLayout& SubAcousticLayout() { return kSubAcousticLayout; }

std::size_t FormSize(const RecordLayout& layout, ByteOrder order)
{
    return Walk(layout, order, [](const FieldDesc&, std::size_t) {});
}

std::size_t FieldOffset(const RecordLayout& layout, const char* field, ByteOrder order)
{
    std::size_t found = SIZE_MAX;
    if (!field)
        return found;
    Walk(layout, order, [&](const FieldDesc& f, std::size_t at) {
        if (found == SIZE_MAX && std::strcmp(f.name, field) == 0)
            found = at;
    });
    return found;
}

void EncodeRecord(const RecordLayout& layout, const void* record, ByteOrder order, uint8_t* out)
{
    const auto* mem = static_cast<const uint8_t*>(record);
    Walk(layout, order, [&](const FieldDesc& f, std::size_t at) {
        const uint8_t* src = mem + f.offset;
        switch (f.kind) {
        case FieldKind::Padding:
            if (at != SIZE_MAX)
                std::memset(out + at, 0, f.count);
            return;
        case FieldKind::Text:
        case FieldKind::Int8:
        case FieldKind::UInt8:
        case FieldKind::Reserved: std::memcpy(out + at, src, StoredBytes(f)); return;
        case FieldKind::Bool:
            for (std::size_t i = 0; i < f.count; ++i) {
                const uint8_t v = src[i] != 0 ? 1 : 0;
                if (order == ByteOrder::Little) {
                    out[at + i] = v;
                } else {
                    uint8_t* p = out + at + 4 * i;
                    p[0] = p[1] = p[2] = 0;
                    p[3] = v;
                }
            }
            return;
        case FieldKind::Int32:
        case FieldKind::UInt32:
        case FieldKind::Float32:
            for (std::size_t i = 0; i < f.count; ++i) {
                uint32_t v;
                std::memcpy(&v, src + 4 * i, 4);
                PutWord(out + at + 4 * i, v, f.tail ? ByteOrder::Little : order);
            }
            return;
        }
    });
}

void DecodeRecord(const RecordLayout& layout, const uint8_t* in, ByteOrder order, void* record)
{
    auto* mem = static_cast<uint8_t*>(record);
    Walk(layout, order, [&](const FieldDesc& f, std::size_t at) {
        uint8_t* dst = mem + f.offset;
        switch (f.kind) {
        case FieldKind::Padding: std::memset(dst, 0, f.count); return;
        case FieldKind::Text:
            std::memcpy(dst, in + at, StoredBytes(f));
            for (std::size_t i = 0; i < f.count; ++i)
                dst[(i + 1) * f.width - 1] = 0;
            return;
        case FieldKind::Int8:
        case FieldKind::UInt8:
        case FieldKind::Reserved: std::memcpy(dst, in + at, StoredBytes(f)); return;
        case FieldKind::Bool:
            for (std::size_t i = 0; i < f.count; ++i) {
                const bool v = order == ByteOrder::Little ? in[at + i] != 0 : GetWord(in + at + 4 * i, order) != 0;
                std::memcpy(dst + i, &v, 1);
            }
            return;
        case FieldKind::Int32:
        case FieldKind::UInt32:
        case FieldKind::Float32:
            for (std::size_t i = 0; i < f.count; ++i) {
                const uint32_t v = GetWord(in + at + 4 * i, f.tail ? ByteOrder::Little : order);
                std::memcpy(dst + 4 * i, &v, 4);
            }
            return;
        }
    });
}

// ---- Whole setups ----------------------------------------------------------------------------

namespace {

template <class R>
void DecodeRecords(const uint8_t*& p, const uint8_t* end, int32_t count, ByteOrder order, std::vector<R>& out)
{
    const std::size_t form = FormSize(LayoutOf<R>(), order);
    out.clear();
    out.reserve(std::size_t(count));
    std::vector<uint8_t> partial;
    for (int32_t i = 0; i < count; ++i) {
        R r = ClearedRecord<R>();
        const std::size_t left = std::size_t(end - p);
        if (left >= form) {
            DecodeRecord(p, order, r);
            p += form;
        } else {
            // The short last record: its missing bytes read as 0.
            partial.assign(form, 0);
            std::memcpy(partial.data(), p, left);
            DecodeRecord(partial.data(), order, r);
            p = end;
        }
        out.push_back(r);
    }
}

} // namespace

SetupParse DecodeSetup(const uint8_t* data, std::size_t size, ByteOrder order, SetupImage& out)
{
    const std::size_t volForm = FormSize(VolLayout(), order);
    if (!data || size < volForm)
        return SetupParse::TooShort;
    out.system = ClearedRecord<vol>();
    DecodeRecord(data, order, out.system);
    const int32_t twos = out.system.two_way_count;
    const int32_t threes = out.system.three_way_count;
    const int32_t subs = out.system.subwoofer_count;
    for (int32_t c : {twos, threes, subs})
        if (c < 0 || c > MAX_RECORDS_PER_TYPE)
            return SetupParse::BadCounts;

    const std::size_t monForm = FormSize(MonitorLayout(), order);
    const std::size_t subForm = FormSize(SubLayout(), order);
    const std::size_t needed = volForm + monForm * std::size_t(twos + threes) + subForm * std::size_t(subs);
    if (size > needed)
        return SetupParse::TrailingData;
    if (size < needed) {
        // Only the last record may be short, and some of it must be there.
        const std::size_t last = subs > 0 ? subForm : (twos + threes > 0 ? monForm : 0);
        if (last == 0 || size <= needed - last)
            return SetupParse::Truncated;
    }

    const uint8_t* p = data + volForm;
    const uint8_t* end = data + size;
    DecodeRecords(p, end, twos, order, out.two_ways);
    DecodeRecords(p, end, threes, order, out.three_ways);
    DecodeRecords(p, end, subs, order, out.subwoofers);
    return SetupParse::Ok;
}

std::vector<uint8_t> EncodeSetup(const SetupImage& image, ByteOrder order)
{
    return EncodeSetup(image.system, image.two_ways, image.three_ways, image.subwoofers, order);
}

std::vector<uint8_t> EncodeSetup(const vol& system_record, const std::vector<two>& two_ways,
                                 const std::vector<three>& three_ways, const std::vector<sub>& subwoofers,
                                 ByteOrder order)
{
    vol system = system_record;
    system.two_way_count = int32_t(two_ways.size());
    system.three_way_count = int32_t(three_ways.size());
    system.subwoofer_count = int32_t(subwoofers.size());

    const std::size_t volForm = FormSize(VolLayout(), order);
    const std::size_t monForm = FormSize(MonitorLayout(), order);
    const std::size_t subForm = FormSize(SubLayout(), order);
    std::vector<uint8_t> out(volForm + monForm * (two_ways.size() + three_ways.size()) + subForm * subwoofers.size());
    uint8_t* p = out.data();
    EncodeRecord(system, order, p);
    p += volForm;
    for (const two& r : two_ways) {
        EncodeRecord(r, order, p);
        p += monForm;
    }
    for (const three& r : three_ways) {
        EncodeRecord(r, order, p);
        p += monForm;
    }
    for (const sub& r : subwoofers) {
        EncodeRecord(r, order, p);
        p += subForm;
    }
    return out;
}

// ---- Files (reading goes through KvtReadRegularFile) ----------------------------------------

namespace {

// Creates or truncates the file and writes it whole; false on any failed open, write or close.
bool WriteWholeFile(const std::string& path, const uint8_t* data, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    bool ok = true;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += std::size_t(n);
    }
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

// The big-endian form is a little larger (four-byte booleans).
constexpr std::size_t kMaxSetupBytes = 2 * MAX_SETUP_FILE_SIZE;

} // namespace

// ---- The converter object --------------------------------------------------------------------

int TBigSmallEndian::CheckCurrentPlatform(const char* folder)
{
    if (!folder)
        return -1;
    const std::string path = std::string(folder) + "EndianTest.bin";
    const uint32_t probe = 0x04030201;
    uint8_t bytes[4];
    std::memcpy(bytes, &probe, 4);
    if (!WriteWholeFile(path, bytes, 4))
        return -1;
    std::vector<uint8_t> back;
    if (KvtReadRegularFile(path.c_str(), 4, back) != KvtReadResult::Ok || back.size() != 4)
        return -1;
    is_little_endian = back[0] == 1;
    return 0;
}

bool TBigSmallEndian::ConvertSetupFile(const char* source_path, const char* target_path, ByteOrder from, ByteOrder to)
{
    if (!source_path || !target_path)
        return false;
    std::vector<uint8_t> data;
    if (KvtReadRegularFile(source_path, kMaxSetupBytes, data) != KvtReadResult::Ok)
        return false;
    SetupImage image;
    if (DecodeSetup(data.data(), data.size(), from, image) != SetupParse::Ok)
        return false;
    const std::vector<uint8_t> out = EncodeSetup(image, to);
    return WriteWholeFile(target_path, out.data(), out.size());
}

bool TBigSmallEndian::ConvertRecordFile(const RecordLayout& layout, const char* source_path, const char* target_path,
                                        ByteOrder from, ByteOrder to)
{
    if (!source_path || !target_path)
        return false;
    const std::size_t inSize = FormSize(layout, from);
    std::vector<uint8_t> data;
    if (KvtReadRegularFile(source_path, 1u << 20, data) != KvtReadResult::Ok || data.size() < inSize)
        return false;
    std::vector<uint8_t> record(layout.size, 0);
    DecodeRecord(layout, data.data(), from, record.data());
    std::vector<uint8_t> out(FormSize(layout, to));
    EncodeRecord(layout, record.data(), to, out.data());
    return WriteWholeFile(target_path, out.data(), out.size());
}

bool TBigSmallEndian::WinToMac(const char* s, const char* t)
{
    return ConvertSetupFile(s, t, ByteOrder::Little, ByteOrder::Big);
}
bool TBigSmallEndian::MacToWin(const char* s, const char* t)
{
    return ConvertSetupFile(s, t, ByteOrder::Big, ByteOrder::Little);
}
bool TBigSmallEndian::TwoAcousticWinToMac(const char* s, const char* t)
{
    return ConvertRecordFile(AcousticLayout(), s, t, ByteOrder::Little, ByteOrder::Big);
}
bool TBigSmallEndian::ThreeAcousticWinToMac(const char* s, const char* t)
{
    return ConvertRecordFile(AcousticLayout(), s, t, ByteOrder::Little, ByteOrder::Big);
}
bool TBigSmallEndian::SubAcousticWinToMac(const char* s, const char* t)
{
    return ConvertRecordFile(SubAcousticLayout(), s, t, ByteOrder::Little, ByteOrder::Big);
}
bool TBigSmallEndian::TwoAcousticMacToWin(const char* s, const char* t)
{
    return ConvertRecordFile(AcousticLayout(), s, t, ByteOrder::Big, ByteOrder::Little);
}
bool TBigSmallEndian::ThreeAcousticMacToWin(const char* s, const char* t)
{
    return ConvertRecordFile(AcousticLayout(), s, t, ByteOrder::Big, ByteOrder::Little);
}
bool TBigSmallEndian::SubAcousticMacToWin(const char* s, const char* t)
{
    return ConvertRecordFile(SubAcousticLayout(), s, t, ByteOrder::Big, ByteOrder::Little);
}
