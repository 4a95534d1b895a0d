// The stereo-pair and cancel-mode inputs of the calculation components: "stereo.txt" and
// "cancelsub.txt", made of the description lines of "marovi.txt" of the loudspeakers chosen.
// Pure functions over the description file's text.
//
// A description line is eight fields, each followed by a tab, then a line feed: the recording's
// file name ("<serial>.wav" at the primary position, "<serial>_<p>.wav" at extra position p), the
// model, the hardware text, "0001", the microphone serial, the time-data file, the level
// difference and the loudspeaker's name. Fields are split on tabs only, so an empty field or a
// model with a space keeps every later field in place; they are copied as read, the level in
// "%g" form in the C locale.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calibration {

inline constexpr std::size_t kDescriptionFields = 8;
// Longer lines are damaged (the name holds at most 80 characters).
inline constexpr std::size_t kMostDescriptionLineBytes = 1024;

struct DescriptionFields {
    std::array<std::string, kDescriptionFields> fields;
    float level = 0.0f;
};

// One line without its line feed; none when it is damaged (too few fields, a level that is not
// a finite C-locale number, too long).
std::optional<DescriptionFields> ParseDescriptionFields(std::string_view line);
std::string FormatDescriptionFields(const DescriptionFields& line);

struct ChosenLines {
    std::string text; // the file's content
    bool written = false; // at least one primary line
    int damaged = 0; // lines of the description that were skipped as damaged
};

// "stereo.txt": the primary lines of `serials` (the pair table's order, two serials a pair),
// then for each extra position 1 to `positions` the position's lines in the same order. Each
// loudspeaker's line appears once whatever order "marovi.txt" holds them in.
ChosenLines StereoPairLines(std::string_view marovi, const std::vector<std::string>& serials, int positions);
// "cancelsub.txt": the primary lines of the main and the cancel-mode subwoofer.
ChosenLines CancelModeLines(std::string_view marovi, const std::string& mainSerial, const std::string& cancelSerial);

} // namespace calibration
