// Finish's copies of a calibration's results into the setup's calibration folder: pure file work
// (no Qt, no engine), run on the EngineWorker.
//
// For each serial of "plot_nodes.txt" (plain digits of at most 19, the first 41 of them) the four
// result files "<serial>.zqn", ".zqp", ".zqm" and ".txt"; then "marovi.txt", "sync.wav",
// "_SystemLoopback.mat", "<setup>_tunevo_levels.txt", "Loopback.txt", "Last_Mic.txt" and
// "soundcardLF.txt". Each copy replaces its destination safely; a source that does not exist
// leaves no file of that name at the destination (no result of an earlier calibration stays).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace calibration {

inline constexpr int kCopiedSerials = 41;

// The serials of a "plot_nodes.txt" that name result files.
std::vector<std::string> PlotNodeSerials(const std::filesystem::path& file);
void CopyCalibrationResults(const std::filesystem::path& supportFolder, const std::filesystem::path& setupFolder,
                            const std::string& setupName);

} // namespace calibration
