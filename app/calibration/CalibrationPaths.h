// The calibration's folders and file names, in one place.
//
//   support folder   CalibrationSupportFolder() (audio/SupportFolder.h): every exchange file with
//                    the calculation components, the recordings, the microphone files
//   system-wide      <program folder>/../share/vartelo/kvt/VAZo/: the installation's copies, from
//                    which a missing microphone file is copied in
//   setup's folder   "<setup>_Tunevo/" below the setup folder the engine's GetSetupDir gives:
//                    copies of the recordings and results of that setup's calibration
//
// Paths are joined, never pasted into formats; a setup name that makes no folder name, and a
// serial that is not plain digits, give no path at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace calibration {

// Files of the support folder.
inline constexpr const char* kMaroviFile = "marovi.txt"; // the measurements' description
inline constexpr const char* kPlotNodesFile = "plot_nodes.txt"; // serials of the primary pass
inline constexpr const char* kLastMicFile = "Last_Mic.txt"; // the last accepted microphone
inline constexpr const char* kNoiseRecording = "b_noise.wav";
inline constexpr const char* kSyncRecording = "sync.wav";
inline constexpr const char* kLoopbackFile = "Loopback.txt";
inline constexpr const char* kSystemLoopbackFile = "_SystemLoopback.mat";
inline constexpr const char* kSoundcardLFFile = "soundcardLF.txt";
inline constexpr const char* kDoneFile = "done.txt";
inline constexpr const char* kDone2File = "done2.txt";
inline constexpr const char* kErrorFile = "error.txt";
inline constexpr const char* kTunevoFile = "tunevo.txt";
inline constexpr const char* kStereoFile = "stereo.txt";
inline constexpr const char* kCancelSubFile = "cancelsub.txt"; // the cancel-mode subwoofers' lines
inline constexpr const char* kRingtestScript = "g_ringtest.sh";
inline constexpr const char* kMicrophonesFolder = "Microphones";
// The installation's support folder below its share folder.
inline constexpr const char* kSystemSupportFolderName = "VAZo";
// The suffix of a setup's calibration folder.
inline constexpr const char* kSetupFolderSuffix = "_Tunevo";

// The files removed when the calibration window opens, and when a primary pass starts.
inline constexpr const char* kRemovedOnOpen[] = {kDoneFile, kTunevoFile, kDone2File, kStereoFile, kErrorFile};
inline constexpr const char* kRemovedOnPrimaryPass[] = {kDoneFile, kDone2File, kMaroviFile};

// A name that can be one file or folder name: not "", ".", "..", and without '/' or NUL.
bool IsUsableFileName(const std::string& name);
// Plain decimal digits, at least one.
bool IsDigits(const std::string& text);

// <setupFolder>/<setupName>_Tunevo; none for a setup name that makes no folder name or an empty
// setup folder.
std::optional<std::filesystem::path> SetupCalibrationFolder(const std::filesystem::path& setupFolder,
                                                            const std::string& setupName);

// "VarteloD400X<serial>.txt" (serial 0: "VarteloD400X000000.txt"), in the folder's
// "Microphones/"; the serial is at most six digits.
std::string MicrophoneFileName(uint32_t serial);
std::filesystem::path MicrophoneFile(const std::filesystem::path& supportFolder, uint32_t serial);

// The base of a loudspeaker's recording and description line: the serial at the primary position,
// the serial, "_" and the order number at an extra position (order > 0). None when the serial is
// not plain digits.
std::optional<std::string> RecordingBase(const std::string& serial, int order);

} // namespace calibration
