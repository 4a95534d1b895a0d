// "PowerMateSettings.plist": which of the USB knob's functions are off for one setup, as an XML
// property list (libplist) in the setup's "<name>_Tunevo" folder below the setup folder:
//
//   "DisableLevelControl", "DisableMuteControl", "DisableBMBypassControl": integer, 1 off, 0 on
//
// A missing file, one that is not a property-list dictionary, or a value that is not an integer
// (or a boolean) counts as missing: that function stays on. Written through KvtSafeWriteFile into
// a folder made with its parents, so a failed write leaves the old file. Pure: no Qt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct KnobSettings {
    bool levelDisabled = false;
    bool muteDisabled = false;
    bool bypassDisabled = false;
    bool operator==(const KnobSettings&) const = default;
};

constexpr const char* kKnobSettingsFileName = "PowerMateSettings.plist";
constexpr std::size_t kKnobSettingsFileLimit = 64 * 1024;

// <setupFolder>/<setupName>_Tunevo; none for a name that makes no folder name ("", ".", "..",
// one with "/" or NUL) or a folder name longer than the file system takes (255 bytes). Never cut.
std::optional<std::filesystem::path> KnobSettingsFolder(const std::filesystem::path& setupFolder,
                                                        const std::string& setupName);

std::vector<uint8_t> EncodeKnobSettings(const KnobSettings& settings);
KnobSettings DecodeKnobSettings(const std::vector<uint8_t>& data, const std::string& source);

// The settings in `folder`; all on when the file is missing or damaged.
KnobSettings ReadKnobSettings(const std::filesystem::path& folder);
// Makes `folder` with its parents and writes the file safely. False, with the reason in `why`
// (and a line on standard error), when the folder cannot be made or the file not written.
bool WriteKnobSettings(const std::filesystem::path& folder, const KnobSettings& settings, std::string& why);
