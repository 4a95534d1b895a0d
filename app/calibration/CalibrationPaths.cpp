/*
 * Builds the calibration's names and paths from setup names and serials without touching the disk.
 * Text that could leave its folder or is not a plain serial is turned down with nullopt, which
 * callers must test before use.
 */
#include "CalibrationPaths.h"

#include <cstdio>

namespace calibration {

bool IsUsableFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
        name.find('\0') == std::string::npos;
}

bool IsDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        // Compared directly, since std::isdigit is undefined for negative char values.
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::optional<std::filesystem::path> SetupCalibrationFolder(const std::filesystem::path& setupFolder,
                                                            const std::string& setupName)
{
    // The bare name is tested as well, because "" or ".." would pass once the suffix is added, as
    // "_Tunevo" or ".._Tunevo".
    if (setupFolder.empty() || !IsUsableFileName(setupName) || !IsUsableFileName(setupName + kSetupFolderSuffix))
        return std::nullopt;
    return setupFolder / (setupName + kSetupFolderSuffix);
}

std::string MicrophoneFileName(uint32_t serial)
{
    char name[48];
    if (serial == 0)
        std::snprintf(name, sizeof name, "VarteloD400X000000.txt");
    else
        std::snprintf(name, sizeof name, "VarteloD400X%u.txt", static_cast<unsigned>(serial));
    return name;
}

std::filesystem::path MicrophoneFile(const std::filesystem::path& supportFolder, uint32_t serial)
{
    return supportFolder / kMicrophonesFolder / MicrophoneFileName(serial);
}

std::optional<std::string> RecordingBase(const std::string& serial, int order)
{
    if (!IsDigits(serial) || serial.size() > 19)
        return std::nullopt;
    // Order 0 or below means the primary position: "123" stays "123", while order 2 gives "123_2".
    if (order <= 0)
        return serial;
    return serial + "_" + std::to_string(order);
}

} // namespace calibration
