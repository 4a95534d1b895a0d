// The levels-file reader on arbitrary text, for every serial the text names in brackets and one it
// does not: never a crash or a read past the text; a level it finds is finite and within its
// bounds, and the line the import writes for it reads back to the same level.
#include "CalibrationImport.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// "[%d]\t%f\t%f\n", as the import writes the file.
std::string Line(int serial, float level, float reference)
{
    std::string line = "[" + std::to_string(serial) + "]";
    for (const float v : {level, reference}) {
        char buf[64];
        const auto [end, ec] =
            std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed, 6);
        Check(ec == std::errc());
        line += '\t';
        line.append(buf, end);
    }
    return line + "\n";
}

// Written with six decimals and read back as a float.
bool Close(float a, float b) { return std::fabs(static_cast<double>(a) - b) <= 1e-6 + 1e-7 * std::fabs(a); }

void OneSerial(const char* text, std::size_t size, int serial)
{
    float level = 12345.0f, reference = -12345.0f;
    if (!KvtFindLevelsRecord(text, size, serial, level, reference)) {
        Check(level == 12345.0f && reference == -12345.0f);
        return;
    }
    Check(std::isfinite(level) && std::fabs(level) <= 1e6f);
    Check(std::isfinite(reference) && std::fabs(reference) <= 1e6f);
    const std::string again = Line(serial, level, reference);
    float l = 0, r = 0;
    Check(KvtFindLevelsRecord(again.data(), again.size(), serial, l, r));
    Check(Close(l, level) && Close(r, reference));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    std::vector<int> serials = {987654321};
    std::size_t at = 0;
    KvtTextWord word{};
    while (serials.size() < 8 && KvtNextWord(text, size, at, word)) {
        int n = 0;
        if (word.length > 2 && word.text[0] == '[' && word.text[word.length - 1] == ']' &&
            std::from_chars(word.text + 1, word.text + word.length - 1, n).ptr == word.text + word.length - 1)
            serials.push_back(n);
    }
    for (const int serial : serials)
        OneSerial(text, size, serial);
    return 0;
}
