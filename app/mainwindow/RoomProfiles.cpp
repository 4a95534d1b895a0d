/*
 * Loads five shelf profiles from a property list, first putting a copy of the system-wide file
 * into the user's folder when that has none. ReadRoomProfiles finds the path through Either, reads
 * the bytes and hands them to ParseRoomProfiles, which checks each profile by itself. One bad
 * profile therefore leaves the others usable, while an unreadable file or a bad root gives `found`
 * false and five unusable defaults.
 */
#include "RoomProfiles.h"

#include "SafeFile.h"

#include <plist/plist.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistFree>;

constexpr const char* kFileName = "Profile.plist";
constexpr const char* kLowerName = "profile.plist";

// An integer value of `dict` (libplist keeps it as two's complement in its unsigned node).
std::optional<int64_t> Integer(plist_t dict, const char* key)
{
    plist_t node = plist_dict_get_item(dict, key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_UINT)
        return std::nullopt;
    uint64_t raw = 0;
    plist_get_uint_val(node, &raw);
    // The cast brings the sign back: a stored -25 is read as 2^64 - 25 and becomes -25 again.
    return static_cast<int64_t>(raw);
}

// The capitalised name wins when both exist; an empty path means neither was found. With `ec` a
// folder that cannot be examined counts as holding no file and nothing is thrown.
std::filesystem::path Either(const std::filesystem::path& folder)
{
    std::error_code ec;
    if (std::filesystem::exists(folder / kFileName, ec))
        return folder / kFileName;
    if (std::filesystem::exists(folder / kLowerName, ec))
        return folder / kLowerName;
    return {};
}

} // namespace

std::optional<std::array<RoomProfile, kRoomProfileCount>> ParseRoomProfiles(const std::vector<uint8_t>& data,
                                                                            const std::string& source)
{
    if (data.empty() || data.size() > UINT32_MAX) {
        std::fprintf(stderr, "KVT: %s is empty; no room profile is used\n", source.c_str());
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(data.data()), static_cast<uint32_t>(data.size()), &root);
    // Frees the tree on each return below. The nodes looked up from here on belong to it and are
    // not freed singly.
    Plist owner(root);
    if (root == nullptr || plist_get_node_type(root) != PLIST_DICT) {
        std::fprintf(stderr, "KVT: %s is not a property-list dictionary; no room profile is used\n", source.c_str());
        return std::nullopt;
    }
    // The entries start with the default shelves and `usable` false, so each `continue` below
    // leaves its profile unusable.
    std::array<RoomProfile, kRoomProfileCount> profiles{};
    for (int i = 0; i < kRoomProfileCount; ++i) {
        RoomProfile& p = profiles[static_cast<std::size_t>(i)];
        const std::string key = "PROFILE" + std::to_string(i + 1);
        plist_t dict = plist_dict_get_item(root, key.c_str());
        if (dict == nullptr || plist_get_node_type(dict) != PLIST_DICT) {
            std::fprintf(stderr, "KVT: %s: \"%s\" is missing or not a dictionary\n", source.c_str(), key.c_str());
            continue;
        }
        if (plist_t name = plist_dict_get_item(dict, "Name");
            name != nullptr && plist_get_node_type(name) == PLIST_STRING) {
            // libplist hands out a copy of the string, which has to be freed here. The name is
            // taken before the numbers are checked, so an unusable profile can still carry one.
            char* text = nullptr;
            plist_get_string_val(name, &text);
            if (text != nullptr) {
                p.name = text;
                std::free(text);
            }
        }
        const std::optional<int64_t> f1 = Integer(dict, "F1"), f2 = Integer(dict, "F2");
        // Integer gives none both for a missing key and for a wrong type, so absence is tested
        // separately: without "G1" the gain is 0, but with a text in "G1" the profile is refused.
        const bool g1Missing = plist_dict_get_item(dict, "G1") == nullptr;
        const bool g2Missing = plist_dict_get_item(dict, "G2") == nullptr;
        const std::optional<int64_t> g1 = g1Missing ? std::optional<int64_t>(0) : Integer(dict, "G1");
        const std::optional<int64_t> g2 = g2Missing ? std::optional<int64_t>(0) : Integer(dict, "G2");
        // The upper bound keeps the later cast to int from changing the value.
        auto frequency = [](const std::optional<int64_t>& f) { return f && *f > 0 && *f <= INT_MAX; };
        // The limits are in tenths, so they allow -1000 to 1000 dB.
        auto gain = [](const std::optional<int64_t>& g) { return g && *g >= -10000 && *g <= 10000; };
        if (!frequency(f1) || !frequency(f2) || !gain(g1) || !gain(g2)) {
            std::fprintf(stderr,
                         "KVT: %s: \"%s\" needs positive integer frequencies \"F1\" and \"F2\" and integer gains; "
                         "it is not used\n",
                         source.c_str(), key.c_str());
            continue;
        }
        // All four values are known to be present here, so they can be dereferenced. A "G1" of -35
        // becomes -3.5 dB.
        p.f1 = static_cast<int>(*f1);
        p.f2 = static_cast<int>(*f2);
        p.g1 = static_cast<float>(*g1) / 10.0f;
        p.g2 = static_cast<float>(*g2) / 10.0f;
        p.usable = true;
    }
    return profiles;
}

RoomProfilesFile ReadRoomProfiles(const std::filesystem::path& userFolder, const std::filesystem::path& systemFolder)
{
    RoomProfilesFile result;
    std::error_code ec;
    std::filesystem::path file = Either(userFolder);
    // The user's folder is not made here; without it no copy is tried and the result stays not
    // found.
    if (file.empty() && !userFolder.empty() && std::filesystem::is_directory(userFolder, ec)) {
        const std::filesystem::path shipped = systemFolder.empty() ? std::filesystem::path() : Either(systemFolder);
        if (!shipped.empty()) {
            // `file` is set just after a successful copy. If the copy fails it stays empty, and
            // the function returns below without reading the system-wide file in its place.
            if (KvtSafePutFileInPlace(shipped.string(), (userFolder / kFileName).string()))
                file = userFolder / kFileName;
            else
                std::fprintf(stderr, "KVT: %s cannot be copied into %s: %s\n", shipped.c_str(), userFolder.c_str(),
                             std::strerror(errno));
        }
    }
    if (file.empty())
        return result;
    std::vector<uint8_t> data;
    if (KvtReadRegularFile(file.c_str(), kRoomProfileFileLimit, data) != KvtReadResult::Ok) {
        std::fprintf(stderr, "KVT: %s cannot be read as a room-profile file\n", file.c_str());
        return result;
    }
    if (auto profiles = ParseRoomProfiles(data, file.string())) {
        result.found = true;
        result.profiles = *profiles;
    }
    return result;
}
