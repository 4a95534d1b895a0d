/*
 * Builds, edits and stores the small text files a measuring pass keeps in the support folder. The
 * upper functions turn values into text and touch no disk; the lower ones read a file whole,
 * change the text in memory and write it back whole. Where an existing file cannot be read,
 * appending and editing give up before writing. No lock is taken here, so callers must not change
 * the same file at the same time: the later write would drop the earlier change.
 */
#include "MeasurementFiles.h"

#include "CalibrationPaths.h"
#include "SafeFile.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

namespace calibration {

namespace {

// The size must match the number of names: a place left over would hold an empty view, and an
// empty model would then match it and be written as the family.
constexpr std::array<std::string_view, 27> kD612XFamily = {
    "T101X",  "T101XC", "T102X",  "T102XC", "T103X",  "T103XC", "T104X", "T104XC", "T105X",
    "T105XC", "T105QF", "T105KF", "T106X",  "T106XC", "D612Y",  "HPX-L", "HPX-XL", "H31X",
    "H32X",   "H33X",   "H34XC",  "H35X",   "H35XC",  "H36X",   "H37X",  "D513X",  "D413X"};

constexpr int kDescriptionFields = 8;
constexpr int kLevelField = 6; // 0-based

// Gives one piece more than there are tabs, empty ones included: "a", two tabs and "b" give "a",
// "" and "b", and an empty line gives one empty piece. The pieces are views into `line`, so the
// text behind it must outlive them.
std::vector<std::string_view> SplitTabs(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(from));
            return fields;
        }
        fields.push_back(line.substr(from, tab - from));
        from = tab + 1;
    }
}

} // namespace

std::string DescriptionModel(const std::string& model)
{
    for (std::string_view m : kD612XFamily) {
        if (model == m)
            return "D612X";
    }
    return model;
}

std::string DescriptionField(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    }
    return out;
}

std::string DecimalText(double value)
{
    // to_chars would write infinity and not-a-number as words ("inf", "nan"); the number field
    // gets 0 instead.
    if (!std::isfinite(value))
        value = 0.0;
    char buffer[64];
    // This form drops trailing zeros: 9.5 is written as 9.5 and 10 as 10, where OneDecimalText
    // gives 10.0.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, r.ptr);
}

std::string OneDecimalText(double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::string(buffer, r.ptr);
}

std::string MicrophoneField(uint32_t serial) { return serial == 0 ? std::string("000000") : std::to_string(serial); }

std::string FormatDescriptionLine(const DescriptionLine& line)
{
    // Cleaned before the suffixes go on, as it appears in both file names: base "1234_2" gives
    // "1234_2.wav" and "1234_2.zqp".
    const std::string base = DescriptionField(line.base);
    std::string out;
    for (const std::string& field :
         {base + ".wav", DescriptionField(DescriptionModel(line.model)), DescriptionField(line.hardware),
          std::string("0001"), MicrophoneField(line.microphone), base + ".zqp", DecimalText(line.levelDifferenceDb),
          DescriptionField(line.name)}) {
        out += field;
        out += '\t';
    }
    out += '\n';
    return out;
}

std::string EditDescriptionLevel(const std::string& text, const std::string& base, float levelDifferenceDb, int* edited)
{
    int count = 0;
    std::string out;
    out.reserve(text.size() + 16);
    const std::string wav = base + ".wav";
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        const bool hasFeed = end != std::string::npos;
        if (!hasFeed)
            end = text.size();
        const std::string_view line(text.data() + from, end - from);
        std::vector<std::string_view> fields = SplitTabs(line);
        // Eight fields each followed by a tab: nine pieces, the last empty.
        if (static_cast<int>(fields.size()) == kDescriptionFields + 1 && fields[0] == wav) {
            const std::string level = DecimalText(levelDifferenceDb);
            for (int i = 0; i < kDescriptionFields; ++i) {
                out.append(i == kLevelField ? std::string_view(level) : fields[static_cast<std::size_t>(i)]);
                out += '\t';
            }
            // What follows the eighth tab is kept, so a CR before the line feed survives the edit.
            out.append(fields.back());
            ++count;
        } else {
            out.append(line);
        }
        if (hasFeed)
            out += '\n';
        // On a last line without a feed, end is the text's size, so this steps past it and ends
        // the loop; no feed is added.
        from = end + 1;
    }
    if (edited != nullptr)
        *edited = count;
    return out;
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::size_t limit)
{
    std::vector<uint8_t> bytes;
    if (KvtReadRegularFile(path.c_str(), limit, bytes) != KvtReadResult::Ok)
        return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

bool WriteTextFile(const std::filesystem::path& path, const std::string& text)
{
    return KvtSafeWriteFile(path.string(), text.data(), text.size());
}

bool AppendDescriptionLine(const std::filesystem::path& supportFolder, const DescriptionLine& line)
{
    const std::filesystem::path path = supportFolder / kMaroviFile;
    std::string text;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        std::optional<std::string> old = ReadTextFile(path);
        if (!old)
            return false; // never replace a file that could not be read
        text = std::move(*old);
    }
    text += FormatDescriptionLine(line);
    return WriteTextFile(path, text);
}

// True tells that the file was written, not that a line matched: with no line of `base` the same
// text is written back.
bool EditDescriptionFile(const std::filesystem::path& supportFolder, const std::string& base, float levelDifferenceDb)
{
    const std::filesystem::path path = supportFolder / kMaroviFile;
    std::optional<std::string> old = ReadTextFile(path);
    if (!old)
        return false;
    return WriteTextFile(path, EditDescriptionLevel(*old, base, levelDifferenceDb));
}

bool WritePlotNode(const std::filesystem::path& supportFolder, const std::string& serial, bool first)
{
    const std::filesystem::path path = supportFolder / kPlotNodesFile;
    std::string text;
    std::error_code ec;
    // With `first` the old text is not even read, so the serials of an earlier pass drop out.
    if (!first && std::filesystem::exists(path, ec)) {
        std::optional<std::string> old = ReadTextFile(path);
        if (!old)
            return false;
        text = std::move(*old);
    }
    text += DescriptionField(serial);
    text += '\n';
    return WriteTextFile(path, text);
}

std::optional<std::string> ReadLastMicrophone(const std::filesystem::path& supportFolder)
{
    std::vector<uint8_t> bytes;
    const std::filesystem::path path = supportFolder / kLastMicFile;
    if (KvtReadRegularFile(path.c_str(), kLastMicLimit, bytes, true) != KvtReadResult::Ok)
        return std::nullopt;
    std::string text(bytes.begin(), bytes.end());
    const std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return std::nullopt;
    const std::size_t end = text.find_first_of(" \t\r\n", begin);
    std::string word = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    // The word is judged whole: "123456" passes with a line feed or more words behind it, while
    // "1234567" gives none rather than a shortened serial.
    if (!IsDigits(word) || word.size() > kMicSerialDigits)
        return std::nullopt;
    return word;
}

bool WriteLastMicrophone(const std::filesystem::path& supportFolder, uint32_t serial)
{
    return WriteTextFile(supportFolder / kLastMicFile, std::to_string(serial));
}

} // namespace calibration
