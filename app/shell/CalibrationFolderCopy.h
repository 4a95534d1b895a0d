// Carrying a setup's calibration folder ("<name>_Tunevo" below the setup folder) to a new setup
// name: the folder is copied to a temporary sibling, the setup's own three files in it take the
// new name, and only the complete copy takes the destination's place (an earlier folder there
// goes only once the copy is in place). Free of Qt; it runs on the EngineWorker.
#pragma once

#include <filesystem>
#include <string>

// The calibration folder of the setup `name` in `setupFolder`.
std::filesystem::path KvtCalibrationFolder(const std::filesystem::path& setupFolder, const std::string& name);

struct KvtFolderCopyResult {
    bool copied = false; // false also when there was nothing to copy
    std::string why; // empty when nothing failed
};

// Copies the folder `from` to `to` as above, renaming "<oldName>.bak", "<oldName>.kvt" and
// "<oldName>_tunevo_levels.txt" inside the copy to the new name. Nothing happens when `from` is not
// a folder. On failure `to` is as it was and no temporary folder is left.
KvtFolderCopyResult KvtCopyCalibrationFolder(const std::filesystem::path& from, const std::filesystem::path& to,
                                             const std::string& oldName, const std::string& newName);
