// "dBDisplay.plist": where the floating dB display of one setup stands, whether it is shown and
// its opacity, as an XML property list (libplist) in the setup's "<name>_Tunevo" folder below the
// setup folder. Written through KvtSafeWriteFile, so a failed save leaves the old file.
//
//   "Visible" boolean (NO), "X" integer (100), "Y" integer (500), "Transparency" real (1.0)
//
// A missing or damaged file, or a value of the wrong type, gives the defaults (for that value)
// and a line on standard error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct DbDisplaySettings {
    bool visible = false;
    int x = 100;
    int y = 500;
    double transparency = 1.0;
    bool operator==(const DbDisplaySettings&) const = default;
};

constexpr const char* kDbDisplayFileName = "dBDisplay.plist";
// A file larger than this is not a settings file of ours.
constexpr std::size_t kDbDisplayFileLimit = 64 * 1024;

// The folder of a setup's settings: <setupFolder>/<setupName>_Tunevo. None, with a line on
// standard error, for a setup name that makes no folder name ("", ".", "..", one with "/").
std::optional<std::filesystem::path> DbDisplayFolder(const std::filesystem::path& setupFolder,
                                                     const std::string& setupName);

// The property list's XML, and back (defaults for what is missing or of the wrong type; each
// fault a line on standard error naming `source`).
std::vector<uint8_t> EncodeDbDisplaySettings(const DbDisplaySettings& settings);
DbDisplaySettings DecodeDbDisplaySettings(const std::vector<uint8_t>& data, const std::string& source);

// Reads `folder`/dBDisplay.plist; defaults when it is missing or damaged.
DbDisplaySettings ReadDbDisplaySettings(const std::filesystem::path& folder);
// Makes `folder` (with the folders above it) if missing and writes the file safely. False, with a
// line on standard error, when the folder cannot be made or the file not written (the old file is
// then as it was).
bool WriteDbDisplaySettings(const std::filesystem::path& folder, const DbDisplaySettings& settings);
