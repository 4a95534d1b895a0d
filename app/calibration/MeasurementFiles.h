// The measuring pass's files in the support folder:
//
//   "marovi.txt"      one line per accepted measurement, eight fields each followed by a tab:
//                     <base>.wav, model (mapped, below), hardware version, "0001", microphone
//                     serial ("000000" for the default microphone), <base>.zqp, level difference
//                     in dB, loudspeaker name; then a line feed. A tab, CR or LF inside a field
//                     is written as a space, so every line keeps its eight fields.
//   "plot_nodes.txt"  the serials of the primary pass, each followed by a line feed
//   "Last_Mic.txt"    the last accepted microphone serial ("0" for the default), no line feed
//
// Numbers are written in the C locale whatever the process's locale is. Every file is replaced
// through KvtSafeWriteFile, so a failed write leaves the old file as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace calibration {

// The most "marovi.txt" and "plot_nodes.txt" are read to: far beyond 123 loudspeakers at four
// positions.
inline constexpr std::size_t kMeasurementFileLimit = 1024 * 1024;
// "Last_Mic.txt" is read to its first 39 characters.
inline constexpr std::size_t kLastMicLimit = 39;
// The serial field takes at most six digits.
inline constexpr std::size_t kMicSerialDigits = 6;

// The models the calculation knows as one family are written as "D612X"; any other as it is.
std::string DescriptionModel(const std::string& model);
// A field as written: tab, CR and LF become spaces.
std::string DescriptionField(const std::string& text);
// The default six-significant-digit decimal form ("%g"), in the C locale.
std::string DecimalText(double value);
// "%.1f" in the C locale.
std::string OneDecimalText(double value);
// The microphone field of a line: "000000" for 0, else the decimal serial.
std::string MicrophoneField(uint32_t serial);

struct DescriptionLine {
    std::string base; // serial, or serial_order
    std::string model; // as reported; mapped when written
    std::string hardware;
    uint32_t microphone = 0;
    float levelDifferenceDb = 0.0f;
    std::string name;
};
std::string FormatDescriptionLine(const DescriptionLine& line);

// The description text with the level field of every line whose recording is <base>.wav set to
// `levelDifferenceDb`; fields are split on tabs, so an empty field shifts nothing. Lines of
// another base, and lines without eight fields, stay byte for byte. `edited` counts the lines
// changed.
std::string EditDescriptionLevel(const std::string& text, const std::string& base, float levelDifferenceDb,
                                 int* edited = nullptr);

// Reads a text file of the support folder (at most `limit` bytes); none when it is missing,
// not a regular file or larger.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::size_t limit = kMeasurementFileLimit);
// Writes `text` as the whole file, safely. False (errno set) when it could not be written.
bool WriteTextFile(const std::filesystem::path& path, const std::string& text);

// Appends one line to "marovi.txt" in `supportFolder`.
bool AppendDescriptionLine(const std::filesystem::path& supportFolder, const DescriptionLine& line);
// Sets the level of the lines of `base` in "marovi.txt"; false when the file cannot be read or
// written (then it is as it was).
bool EditDescriptionFile(const std::filesystem::path& supportFolder, const std::string& base, float levelDifferenceDb);
// "plot_nodes.txt": rewritten with the serial when `first`, else the serial appended.
bool WritePlotNode(const std::filesystem::path& supportFolder, const std::string& serial, bool first);

// The microphone serial of "Last_Mic.txt": its first word, when it is one to six digits. None
// for a missing, damaged or foreign file.
std::optional<std::string> ReadLastMicrophone(const std::filesystem::path& supportFolder);
bool WriteLastMicrophone(const std::filesystem::path& supportFolder, uint32_t serial);

} // namespace calibration
