/*
 * Turns the dB display's settings into a property list and back, and moves them between memory and
 * disk. Reading goes from the size-limited file read to the decoder, which begins with the
 * defaults and overwrites a value only once its type and range are accepted, so one bad entry does
 * not cost the others. Writing makes the folder, encodes, then hands the bytes to the safe writer.
 * No state is kept between calls, and a read that fails still returns usable settings.
 */
#include "DbDisplaySettings.h"

#include "SafeFile.h"

#include <plist/plist.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// A plist_t is itself a void pointer, hence unique_ptr<void>. Freeing a root frees the nodes below
// it, so a node fetched from a dictionary must not be wrapped in a Plist of its own.
struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistFree>;

void Complain(const std::string& source, const char* what)
{
    std::fprintf(stderr, "KVT: %s: %s; the dB display's default is used\n", source.c_str(), what);
}

} // namespace

std::optional<std::filesystem::path> DbDisplayFolder(const std::filesystem::path& setupFolder,
                                                     const std::string& setupName)
{
    // A slash would make the name reach into another folder: "a/b" would give "a/b_Tunevo". An
    // embedded NUL would cut the path short where it is passed on as a C string.
    if (setupName.empty() || setupName == "." || setupName == ".." || setupName.find('/') != std::string::npos ||
        setupName.find('\0') != std::string::npos) {
        std::fprintf(stderr,
                     "KVT: the setup name \"%s\" makes no folder name; the dB display's settings are kept in memory "
                     "only\n",
                     setupName.c_str());
        return std::nullopt;
    }
    return setupFolder / (setupName + "_Tunevo");
}

std::vector<uint8_t> EncodeDbDisplaySettings(const DbDisplaySettings& settings)
{
    Plist dict(plist_new_dict());
    // The dictionary takes over each node it is given, so freeing `dict` frees the values too.
    plist_dict_set_item(dict.get(), "Visible", plist_new_bool(settings.visible ? 1 : 0));
    // Integers are kept as two's complement in libplist's unsigned node and written signed.
    plist_dict_set_item(dict.get(), "X", plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(settings.x))));
    // The widening to int64_t comes first so that the sign survives: -5 becomes 2^64 - 5, and the
    // decoder's cast back to int64_t gives -5 again.
    plist_dict_set_item(dict.get(), "Y", plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(settings.y))));
    plist_dict_set_item(dict.get(), "Transparency", plist_new_real(settings.transparency));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(dict.get(), &xml, &length);
    std::vector<uint8_t> out;
    // `xml` stays null when the conversion fails; the result is then empty, which
    // WriteDbDisplaySettings treats as a failed write. The buffer is libplist's, so it is copied
    // and released with the library's own function.
    if (xml != nullptr) {
        out.assign(reinterpret_cast<const uint8_t*>(xml), reinterpret_cast<const uint8_t*>(xml) + length);
        plist_to_xml_free(xml);
    }
    return out;
}

DbDisplaySettings DecodeDbDisplaySettings(const std::vector<uint8_t>& data, const std::string& source)
{
    DbDisplaySettings settings;
    if (data.empty()) {
        Complain(source, "the file is empty");
        return settings;
    }
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(data.data()), static_cast<uint32_t>(data.size()), &root);
    // Takes ownership before the checks, so every return below frees the tree. A null root is no
    // problem: unique_ptr does not call its deleter for null.
    Plist owner(root);
    if (root == nullptr || plist_get_node_type(root) != PLIST_DICT) {
        Complain(source, "not a property list dictionary");
        return settings;
    }
    if (plist_t node = plist_dict_get_item(root, "Visible");
        node != nullptr && plist_get_node_type(node) == PLIST_BOOLEAN) {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        settings.visible = value != 0;
    } else {
        Complain(source, "\"Visible\" is missing or not a boolean");
    }
    // Leaves `out` untouched on a fault, so the default already in `settings` stands.
    auto readInt = [&](const char* key, int& out) {
        plist_t node = plist_dict_get_item(root, key);
        if (node == nullptr || plist_get_node_type(node) != PLIST_UINT) {
            Complain(source, (std::string("\"") + key + "\" is missing or not an integer").c_str());
            return;
        }
        uint64_t raw = 0;
        plist_get_uint_val(node, &raw);
        const auto value = static_cast<int64_t>(raw);
        // Half the range of int means that two accepted values can be added without overflow. With
        // a 32-bit int, -1073741824 to 1073741823 is accepted.
        if (value < INT_MIN / 2 || value > INT_MAX / 2) {
            Complain(source, (std::string("\"") + key + "\" is out of range").c_str());
            return;
        }
        out = static_cast<int>(value);
    };
    readInt("X", settings.x);
    readInt("Y", settings.y);
    if (plist_t node = plist_dict_get_item(root, "Transparency");
        node != nullptr && plist_get_node_type(node) == PLIST_REAL) {
        double value = 1.0;
        plist_get_real_val(node, &value);
        // 0 is refused, as it would leave a display that counts as visible but cannot be seen; 1.0
        // is accepted.
        if (std::isfinite(value) && value > 0.0 && value <= 1.0)
            settings.transparency = value;
        else
            Complain(source, "\"Transparency\" is not between 0 and 1");
    } else {
        Complain(source, "\"Transparency\" is missing or not a real number");
    }
    return settings;
}

DbDisplaySettings ReadDbDisplaySettings(const std::filesystem::path& folder)
{
    const std::filesystem::path file = folder / kDbDisplayFileName;
    std::vector<uint8_t> data;
    switch (KvtReadRegularFile(file.c_str(), kDbDisplayFileLimit, data)) {
    case KvtReadResult::Ok: return DecodeDbDisplaySettings(data, file.string());
    case KvtReadResult::CannotOpen:
        std::fprintf(stderr, "KVT: %s cannot be read (%s); the dB display's defaults are used\n", file.c_str(),
                     std::strerror(errno));
        return {};
    case KvtReadResult::NotAFile: Complain(file.string(), "not a regular file"); return {};
    case KvtReadResult::TooLarge: Complain(file.string(), "too large for a settings file"); return {};
    case KvtReadResult::ReadError: Complain(file.string(), "a read error"); return {};
    }
    return {};
}

bool WriteDbDisplaySettings(const std::filesystem::path& folder, const DbDisplaySettings& settings)
{
    std::error_code ec;
    // An existing folder is no error, though the call then returns false; that is why `ec` is
    // tested and not the result.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "KVT: the folder %s cannot be made (%s); the dB display's settings are not saved\n",
                     folder.c_str(), ec.message().c_str());
        return false;
    }
    const std::filesystem::path file = folder / kDbDisplayFileName;
    const std::vector<uint8_t> data = EncodeDbDisplaySettings(settings);
    // The empty check comes first so that a failed encoding never replaces a good file with an
    // empty one.
    if (data.empty() || !KvtSafeWriteFile(file.string(), data.data(), data.size())) {
        std::fprintf(stderr, "KVT: %s cannot be written (%s); the file there is kept as it was\n", file.c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}
