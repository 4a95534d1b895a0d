/*
 * Picks the description lines of chosen loudspeakers out of a larger text and writes them in a
 * fixed order. StereoPairLines has LinesByName parse the whole text into a map keyed by recording
 * name, then looks up each wanted name and prints the hit again. The output order thus comes from
 * the serials, not from the input. A name without a line is skipped silently, while damaged lines
 * are counted for the caller. CancelModeLines is the same path with two serials and no extra
 * positions.
 */
#include "StereoPairFiles.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

namespace calibration {

std::optional<DescriptionFields> ParseDescriptionFields(std::string_view line)
{
    // Lets text with CR LF line ends parse; otherwise the CR could end up in the last field.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.size() > kMostDescriptionLineBytes)
        return std::nullopt;
    DescriptionFields out;
    std::size_t at = 0;
    for (std::size_t f = 0; f < kDescriptionFields; ++f) {
        const std::size_t tab = line.find('\t', at);
        if (tab == std::string_view::npos) {
            // The last field may lack its tab.
            if (f + 1 != kDescriptionFields)
                return std::nullopt;
            out.fields[f] = std::string(line.substr(at));
            at = line.size();
            break;
        }
        out.fields[f] = std::string(line.substr(at, tab - at));
        at = tab + 1;
    }
    // Blanks after the eighth tab are tolerated, other text is not.
    if (line.substr(std::min(at, line.size())).find_first_not_of(" \t") != std::string_view::npos)
        return std::nullopt; // a ninth field
    const std::string& level = out.fields[6];
    const char* end = level.data() + level.size();
    const auto [ptr, ec] = std::from_chars(level.data(), end, out.level);
    // from_chars ignores the locale and stops at the first character that does not fit, so "1,5"
    // and "1.5dB" fail on ptr != end. It accepts "inf" and "nan", hence isfinite. The name must
    // not be empty because it becomes the map key.
    if (ec != std::errc() || ptr != end || !std::isfinite(out.level) || out.fields[0].empty())
        return std::nullopt;
    return out;
}

std::string FormatDescriptionFields(const DescriptionFields& line)
{
    std::string text;
    for (std::size_t f = 0; f < kDescriptionFields; ++f) {
        // The level is printed from the number, not from the text in fields[6], so "-1.50" comes
        // out as "-1.5".
        if (f == 6) {
            char level[64];
            std::snprintf(level, sizeof level, "%g", static_cast<double>(line.level));
            // snprintf follows the locale's decimal sign; a comma here would make
            // ParseDescriptionFields refuse the line.
            for (char* c = level; *c != '\0'; ++c)
                if (*c == ',')
                    *c = '.';
            text += level;
        } else {
            text += line.fields[f];
        }
        text += '\t';
    }
    text += '\n';
    return text;
}

namespace {

// Field 1 to its line (the first line of a name counts).
std::map<std::string, DescriptionFields> LinesByName(std::string_view marovi, int& damaged)
{
    std::map<std::string, DescriptionFields> lines;
    std::size_t at = 0;
    while (at < marovi.size()) {
        std::size_t end = marovi.find('\n', at);
        if (end == std::string_view::npos)
            end = marovi.size();
        const std::string_view line = marovi.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line == "\r")
            continue;
        std::optional<DescriptionFields> parsed = ParseDescriptionFields(line);
        if (!parsed) {
            ++damaged;
            continue;
        }
        // emplace leaves an existing entry alone, so a repeated name is dropped without counting
        // as damaged. The key is copied before the fields are moved, as a pair builds its first
        // member first.
        lines.emplace(parsed->fields[0], std::move(*parsed));
    }
    return lines;
}

} // namespace

ChosenLines StereoPairLines(std::string_view marovi, const std::vector<std::string>& serials, int positions)
{
    ChosenLines out;
    const std::map<std::string, DescriptionFields> lines = LinesByName(marovi, out.damaged);
    for (const std::string& serial : serials) {
        const auto found = lines.find(serial + ".wav");
        if (found == lines.end())
            continue;
        out.text += FormatDescriptionFields(found->second);
        // Only a primary line sets this; text made of extra positions alone leaves it false.
        out.written = true;
    }
    // For serials A and B and two positions the order is A_1, B_1, A_2, B_2; with 0 positions the
    // loop does not run.
    for (int p = 1; p <= positions; ++p)
        for (const std::string& serial : serials) {
            const auto found = lines.find(serial + "_" + std::to_string(p) + ".wav");
            if (found != lines.end())
                out.text += FormatDescriptionFields(found->second);
        }
    return out;
}

ChosenLines CancelModeLines(std::string_view marovi, const std::string& mainSerial, const std::string& cancelSerial)
{
    return StereoPairLines(marovi, {mainSerial, cancelSerial}, 0);
}

} // namespace calibration
