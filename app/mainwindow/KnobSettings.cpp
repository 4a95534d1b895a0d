/*
 * Turns three on/off flags into an XML property list and back, and keeps them in a file in a
 * folder of their own per setup. WriteKnobSettings makes the folder, encodes and writes;
 * ReadKnobSettings loads the bytes and passes them to DecodeKnobSettings, which reads each flag
 * through Flag. KnobSettingsFolder gives the path that both need, so its empty result has to be
 * checked first. Reading never fails towards the caller: what cannot be read becomes false, which
 * leaves the function on.
 */
#include "KnobSettings.h"

#include "SafeFile.h"

#include <plist/plist.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Frees a whole tree from its root. Nodes got from plist_dict_get_item belong to that tree and
// must not be put in a Plist of their own.
struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistFree>;

constexpr std::size_t kNameMax = 255;

// A missing key gives false silently, while a value of another type is also reported. Any integer
// but 0 means off, so 2 counts like 1.
bool Flag(plist_t root, const char* key, const std::string& source)
{
    plist_t node = plist_dict_get_item(root, key);
    if (node == nullptr)
        return false;
    if (plist_get_node_type(node) == PLIST_UINT) {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return value != 0;
    }
    if (plist_get_node_type(node) == PLIST_BOOLEAN) {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return value != 0;
    }
    std::fprintf(stderr, "KVT: %s: \"%s\" is not an integer; that knob function stays on\n", source.c_str(), key);
    return false;
}

} // namespace

std::optional<std::filesystem::path> KnobSettingsFolder(const std::filesystem::path& setupFolder,
                                                        const std::string& setupName)
{
    // The suffix takes 7 bytes, so a setup name of 248 bytes just fits (248 + 7 = 255) and one of
    // 249 is refused.
    const std::string folder = setupName + "_Tunevo";
    if (setupName.empty() || setupName == "." || setupName == ".." || setupName.find('/') != std::string::npos ||
        setupName.find('\0') != std::string::npos || folder.size() > kNameMax || setupFolder.empty())
        return std::nullopt;
    return setupFolder / folder;
}

std::vector<uint8_t> EncodeKnobSettings(const KnobSettings& settings)
{
    Plist dict(plist_new_dict());
    // The dictionary takes over each new node, so freeing the dictionary frees them too.
    plist_dict_set_item(dict.get(), "DisableLevelControl", plist_new_uint(settings.levelDisabled ? 1 : 0));
    plist_dict_set_item(dict.get(), "DisableMuteControl", plist_new_uint(settings.muteDisabled ? 1 : 0));
    plist_dict_set_item(dict.get(), "DisableBMBypassControl", plist_new_uint(settings.bypassDisabled ? 1 : 0));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(dict.get(), &xml, &length);
    std::vector<uint8_t> out;
    if (xml != nullptr) {
        // The bytes are copied because the XML buffer belongs to libplist and is given back right
        // after. An empty result tells WriteKnobSettings that encoding failed.
        out.assign(reinterpret_cast<const uint8_t*>(xml), reinterpret_cast<const uint8_t*>(xml) + length);
        plist_to_xml_free(xml);
    }
    return out;
}

KnobSettings DecodeKnobSettings(const std::vector<uint8_t>& data, const std::string& source)
{
    KnobSettings settings;
    // libplist takes a 32-bit length, so a larger size is turned away before the cast could cut
    // it.
    if (data.empty() || data.size() > UINT32_MAX)
        return settings;
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(data.data()), static_cast<uint32_t>(data.size()), &root);
    Plist owner(root);
    if (root == nullptr || plist_get_node_type(root) != PLIST_DICT) {
        std::fprintf(stderr, "KVT: %s is not a property-list dictionary; every knob function stays on\n",
                     source.c_str());
        return settings;
    }
    // Each flag is read by itself, so one bad value leaves the other two as stored.
    settings.levelDisabled = Flag(root, "DisableLevelControl", source);
    settings.muteDisabled = Flag(root, "DisableMuteControl", source);
    settings.bypassDisabled = Flag(root, "DisableBMBypassControl", source);
    return settings;
}

KnobSettings ReadKnobSettings(const std::filesystem::path& folder)
{
    const std::filesystem::path file = folder / kKnobSettingsFileName;
    std::error_code ec;
    // A file that is not there is the normal case for a new setup and is not reported. With `ec` a
    // failed lookup does not throw and also ends here.
    if (!std::filesystem::exists(file, ec))
        return {};
    std::vector<uint8_t> data;
    if (KvtReadRegularFile(file.c_str(), kKnobSettingsFileLimit, data) != KvtReadResult::Ok) {
        std::fprintf(stderr, "KVT: %s cannot be read; every knob function stays on\n", file.c_str());
        return {};
    }
    return DecodeKnobSettings(data, file.string());
}

bool WriteKnobSettings(const std::filesystem::path& folder, const KnobSettings& settings, std::string& why)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The error code decides, not the return value: create_directories also returns false for a
    // folder that already exists.
    if (ec) {
        why = "the folder " + folder.string() + " cannot be made: " + ec.message();
        std::fprintf(stderr, "KVT: %s\n", why.c_str());
        return false;
    }
    const std::filesystem::path file = folder / kKnobSettingsFileName;
    const std::vector<uint8_t> data = EncodeKnobSettings(settings);
    if (data.empty() || !KvtSafeWriteFile(file.string(), data.data(), data.size())) {
        why = file.string() + " cannot be written: " + std::strerror(errno);
        std::fprintf(stderr, "KVT: %s\n", why.c_str());
        return false;
    }
    return true;
}
