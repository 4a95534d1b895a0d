// The refresh of the per-user support folder (CalibrationSupportFolder()) from the system-wide
// support folder of the installation, at every start.
//
// The version marker "v1_5_0.txt" says that this release's files are in place. A refresh runs when
// the marker or one of the release's items that the system-wide folder has is missing in the
// per-user folder: the folder is created as needed, the old markers go, the items are copied with
// file operations (a file of the same name is replaced only by a complete copy; a folder is copied
// beside its old self and swapped in), and the marker is written last, only when every copy whose
// source exists succeeded, so a refresh cut short is done again at the next start. Every failure is
// one line on standard error; the start goes on.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct SupportFolderRefreshResult {
    std::filesystem::path folder; // the per-user support folder; empty without a home folder
    bool wizardDone = false; // "w.bin" was a regular file in the folder before the refresh
    bool refreshed = false; // a refresh ran
    bool complete = false; // the folder holds this release's files (the marker is in place)
    std::vector<std::string> problems; // each line also written to standard error
};

// The installation's shared folder: <program folder>/../share/vartelo/kvt/ (the build tree has the
// same shape). Empty when the program's own path cannot be read.
std::filesystem::path InstallationShareFolder();

// Refreshes `userFolder` from `systemFolder`. Defaults: CalibrationSupportFolder() and
// InstallationShareFolder() / "VAZo".
SupportFolderRefreshResult RefreshSupportFolder(const std::filesystem::path& userFolder = {},
                                                const std::filesystem::path& systemFolder = {});

// The names the refresh works with.
inline constexpr char kVersionMarker[] = "v1_5_0.txt";
inline constexpr char kWizardDoneFile[] = "w.bin";
inline constexpr char kRoomProfileFile[] = "Profile.plist";
