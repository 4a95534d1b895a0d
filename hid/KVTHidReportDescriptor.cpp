/*
 * Walks a report descriptor item by item and adds up how many bits each input, output and feature
 * report holds. Global items only change a running state of size, count and id; each main item
 * then adds size times count to the report whose id is current. Push and Pop save and restore that
 * state on a bounded stack. The bit totals land in HidReportSizes, whose accessors round them up
 * to bytes.
 */
#include "KVTHidReportDescriptor.h"

#include <vector>

namespace kvthid {

namespace {

// Item types of a short item's prefix.
constexpr uint8_t kTypeMain = 0;
constexpr uint8_t kTypeGlobal = 1;

// Main item tags.
constexpr uint8_t kMainInput = 0x8;
// Tag values repeat between types: 0x9 is Output as a main item but Report Count as a global one,
// so the type must be tested before the tag.
constexpr uint8_t kMainOutput = 0x9;
constexpr uint8_t kMainFeature = 0xB;

// Global item tags.
constexpr uint8_t kGlobalReportSize = 0x7;
constexpr uint8_t kGlobalReportId = 0x8;
constexpr uint8_t kGlobalReportCount = 0x9;
constexpr uint8_t kGlobalPush = 0xA;
constexpr uint8_t kGlobalPop = 0xB;

constexpr uint8_t kLongItemPrefix = 0xFE;
constexpr size_t kMaxPushDepth = 16;
// A report larger than this cannot come from a real device (the kernel's limit is 16 KiB).
constexpr uint64_t kMaxReportBits = 16384u * 8u;

struct GlobalState {
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint8_t reportId = 0;
};

// Rounds up, since a partly used byte still travels whole: 12 bits give 19 / 8 = 2 bytes.
uint32_t Bytes(uint32_t bits) { return (bits + 7u) / 8u; }

} // namespace

uint32_t HidReportSizes::outputReportBytes(uint8_t id) const
{
    // Uses find because operator[] would insert an entry and cannot be called on a const map.
    auto it = outputBits.find(id);
    return it == outputBits.end() ? 0u : Bytes(it->second);
}

uint32_t HidReportSizes::maxInputReportBytes() const
{
    uint32_t best = 0;
    for (const auto& [id, bits] : inputBits)
        if (Bytes(bits) > best)
            best = Bytes(bits);
    return best;
}

bool ParseReportDescriptor(const uint8_t* data, size_t size, HidReportSizes& sizes, std::string& error)
{
    // The totals below are added to, so results of an earlier parse must go first.
    sizes = HidReportSizes{};
    if (data == nullptr || size == 0) {
        error = "the report descriptor is empty";
        return false;
    }
    GlobalState global;
    std::vector<GlobalState> stack;
    size_t pos = 0;
    while (pos < size) {
        const uint8_t prefix = data[pos];
        if (prefix == kLongItemPrefix) {
            // Long item: prefix, data size, tag, data. It carries no report layout.
            if (pos + 3 > size || pos + 3 + data[pos + 1] > size) {
                error = "the report descriptor ends inside a long item at byte " + std::to_string(pos);
                return false;
            }
            pos += 3u + data[pos + 1];
            continue;
        }
        // Bits 0-1 code the data size (3 means 4 bytes), bits 2-3 the type, bits 4-7 the tag. 0x75
        // is thus a global Report Size with one data byte.
        const uint8_t sizeCode = prefix & 0x3u;
        const size_t dataSize = sizeCode == 3 ? 4 : sizeCode;
        const uint8_t type = (prefix >> 2) & 0x3u;
        const uint8_t tag = prefix >> 4;
        if (pos + 1 + dataSize > size) {
            error = "the report descriptor ends inside an item at byte " + std::to_string(pos);
            return false;
        }
        // Data bytes are little-endian and read as unsigned: 0x96 0x00 0x01 sets a report count of
        // 256.
        uint32_t value = 0;
        for (size_t i = 0; i < dataSize; ++i)
            value |= static_cast<uint32_t>(data[pos + 1 + i]) << (8 * i);
        pos += 1 + dataSize;

        if (type == kTypeGlobal) {
            switch (tag) {
            case kGlobalReportSize: global.reportSize = value; break;
            case kGlobalReportCount: global.reportCount = value; break;
            case kGlobalReportId:
                // Id 0 is reserved, which leaves map key 0 free to mean "no ids declared".
                if (value == 0 || value > 0xFF) {
                    error = "the report descriptor declares report id " + std::to_string(value);
                    return false;
                }
                global.reportId = static_cast<uint8_t>(value);
                sizes.usesReportIds = true;
                break;
            case kGlobalPush:
                if (stack.size() >= kMaxPushDepth) {
                    error = "the report descriptor pushes its global state too deep";
                    return false;
                }
                // Push copies the state and leaves it in force; Pop brings back the report id
                // along with size and count.
                stack.push_back(global);
                break;
            case kGlobalPop:
                if (stack.empty()) {
                    error = "the report descriptor pops a global state it never pushed";
                    return false;
                }
                global = stack.back();
                stack.pop_back();
                break;
            default: break;
            }
        } else if (type == kTypeMain && (tag == kMainInput || tag == kMainOutput || tag == kMainFeature)) {
            std::map<uint8_t, uint32_t>& bits = tag == kMainInput ? sizes.inputBits
                : tag == kMainOutput                              ? sizes.outputBits
                                                                  : sizes.featureBits;
            // Several main items may share one report, so each adds to the total: size 8 and count
            // 64 add 512 bits, or 64 bytes. The 64-bit product cannot wrap, so the limit test sees
            // the true sum before it is narrowed.
            const uint64_t total = static_cast<uint64_t>(bits[global.reportId]) +
                static_cast<uint64_t>(global.reportSize) * global.reportCount;
            if (total > kMaxReportBits) {
                error = "the report descriptor declares a report of more than 16384 bytes";
                return false;
            }
            bits[global.reportId] = static_cast<uint32_t>(total);
        }
        // Local items, collections and reserved items carry no sizes.
    }
    return true;
}

} // namespace kvthid
