#include "CurveFiles.h"

#include "SafeFile.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace calibration {

namespace {

// The bytes read of a file at most: lines of a few numbers, well beyond the points kept.
constexpr std::size_t kCurveFileBytes = 16u << 20;
constexpr float kLowestLevel = -200.0f;
constexpr int kMultiPointLines = 100;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Reads `count` numbers from the line starting at `p` (blanks between them); on success `p` is past
// the line's end. False at a line without them, a number that is not finite, or the text's end.
bool ParseLine(const char*& p, const char* end, float* values, int count)
{
    const char* q = p;
    for (int k = 0; k < count; ++k) {
        while (q < end && IsSpace(*q))
            ++q;
        if (q < end && *q == '+')
            ++q;
        if (q >= end || *q == '\n')
            return false;
        float v = 0.0f;
        const std::from_chars_result r = std::from_chars(q, end, v, std::chars_format::general);
        if (r.ec != std::errc() || !std::isfinite(v))
            return false;
        q = r.ptr;
        if (q < end && !IsSpace(*q) && *q != '\n')
            return false; // a number run into a word
        values[k] = v;
    }
    while (q < end && *q != '\n')
        ++q;
    p = q < end ? q + 1 : q;
    return true;
}

// The file's first bytes; a last line cut by the limit is dropped.
bool ReadText(const std::string& path, std::vector<uint8_t>& bytes)
{
    if (KvtReadRegularFile(path.c_str(), kCurveFileBytes, bytes, true) != KvtReadResult::Ok)
        return false;
    if (bytes.size() == kCurveFileBytes) {
        while (!bytes.empty() && bytes.back() != '\n')
            bytes.pop_back();
    }
    return true;
}

bool IsDigitWord(const char* b, const char* e)
{
    if (b == e || e - b > 19)
        return false;
    for (const char* c = b; c < e; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

} // namespace

CurveSet::CurveSet()
    : freq(kCurvePoints)
    , meas(kCurvePoints)
    , filtered(kCurvePoints)
    , fixed(kCurvePoints)
{
}

unsigned ParseCurveText(const char* text, std::size_t size, bool withSerial, CurveSet& out, std::string* serial)
{
    const char* p = text;
    const char* end = text + size;
    if (withSerial) {
        while (p < end && (IsSpace(*p) || *p == '\n'))
            ++p;
        const char* word = p;
        while (p < end && !IsSpace(*p) && *p != '\n')
            ++p;
        if (serial != nullptr)
            *serial = IsDigitWord(word, p) ? std::string(word, p) : std::string();
        while (p < end && (IsSpace(*p) || *p == '\n'))
            ++p;
    }
    unsigned n = 0;
    float v[4];
    while (n < static_cast<unsigned>(kCurvePoints) && ParseLine(p, end, v, 4)) {
        out.freq[n] = v[0];
        out.meas[n] = v[1];
        out.filtered[n] = v[2];
        out.fixed[n] = v[3];
        ++n;
    }
    out.len = n;
    return n;
}

CurveRead ReadCurveFile(const std::string& path, CurveSet& out, std::string* serial)
{
    std::vector<uint8_t> bytes;
    if (!ReadText(path, bytes))
        return CurveRead::CannotOpen;
    ParseCurveText(reinterpret_cast<const char*>(bytes.data()), bytes.size(), serial != nullptr, out, serial);
    return CurveRead::Ok;
}

void ParseResponseText(const char* text, std::size_t size, bool multiPoint, ResponseFile& out)
{
    const char* end = text + size;
    // Multi-point data: some of the first lines differ in their second and third numbers (a line
    // that cannot be read counts as equal).
    out.multiPointData = false;
    const char* p = text;
    float v[3];
    for (int line = 0; line < kMultiPointLines && p < end; ++line) {
        if (ParseLine(p, end, v, 3)) {
            if (v[1] != v[2]) {
                out.multiPointData = true;
                break;
            }
        } else {
            while (p < end && *p != '\n')
                ++p;
            if (p < end)
                ++p;
        }
    }
    out.freq.resize(kResponsePoints);
    out.meas.resize(kResponsePoints);
    out.other.resize(kResponsePoints);
    p = text;
    int n = 0;
    while (n < kResponsePoints && ParseLine(p, end, v, 3)) {
        out.freq[static_cast<std::size_t>(n)] = v[0];
        const float shown = multiPoint ? v[1] : v[2];
        out.meas[static_cast<std::size_t>(n)] = shown < kLowestLevel ? kLowestLevel : shown;
        out.other[static_cast<std::size_t>(n)] = multiPoint ? v[2] : v[1];
        ++n;
    }
    out.len = n;
}

CurveRead ReadResponseFile(const std::string& path, bool multiPoint, ResponseFile& out)
{
    std::vector<uint8_t> bytes;
    if (!ReadText(path, bytes))
        return CurveRead::CannotOpen;
    ParseResponseText(reinterpret_cast<const char*>(bytes.data()), bytes.size(), multiPoint, out);
    return CurveRead::Ok;
}

} // namespace calibration
