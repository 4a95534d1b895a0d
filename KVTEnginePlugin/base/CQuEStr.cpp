/*
 * Keeps a text in one std::string and offers wildcard matching and conversion between text and
 * numbers on top of it. Matching works on plain zero-terminated pointers and needs no object.
 * Parsing skips leading blanks, picks a parser by the type letter and hands it the remaining
 * range; the parser writes the result only after its last check has passed, so a refused text
 * leaves the caller's variable as it was. Formatting goes the other way and replaces the held
 * text.
 */
#include "CQuEStr.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

CStr::CStr(const char* text)
    : m_text(text ? text : "")
{
}

CStr& CStr::operator=(const char* text)
{
    if (text == nullptr)
        m_text.clear();
    else
        m_text.assign(text); // also right when text points into this string
    return *this;
}

CStr& CStr::operator+=(const char* text)
{
    if (text != nullptr)
        m_text.append(text);
    return *this;
}

CStr& CStr::operator+=(const CStr& other)
{
    m_text.append(other.m_text);
    return *this;
}

bool CStr::operator!=(const char* text) const { return m_text != (text ? text : ""); }

bool CStr::Scan(const char*& pattern)
{
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// Runs in a single loop without recursion. For "abcbc" against "a*bc" the star first takes nothing
// and "bc" matches, but text is left over; the star then grows to "b" and to "bc", after which the
// final "bc" matches and both ends meet.
bool CStr::Match(const char* text, const char* pattern)
{
    if (text == nullptr)
        text = "";
    if (pattern == nullptr)
        pattern = "";
    // One backtracking point is enough: the last star seen, and where its run began in text.
    const char* starPattern = nullptr;
    const char* starText = nullptr;
    for (;;) {
        // The star is tested before the end of text, so that "a*" still matches "a" when nothing
        // is left for the star.
        if (*pattern == '*') {
            if (Scan(pattern))
                return true; // trailing stars take the rest
            starPattern = pattern;
            starText = text;
            continue;
        }
        if (*text == '\0')
            return *pattern == '\0';
        if (*pattern != '\0' && (*pattern == '?' || *pattern == *text)) {
            ++text;
            ++pattern;
            continue;
        }
        // Without an earlier star there is no other way to line up the two texts, so the first
        // mismatch decides.
        if (starPattern == nullptr)
            return false;
        text = ++starText; // let the star take one more character
        pattern = starPattern;
    }
}

CStr& CStr::VarToString(double value)
{
    if (std::isnan(value)) {
        m_text = "nan";
        return *this;
    }
    if (std::isinf(value)) {
        m_text = value < 0 ? "-inf" : "inf";
        return *this;
    }
    char buf[40];
    // Precision counts significant digits, and 17 are enough to tell any two doubles apart. The
    // first precision that reads back wins, even in exponent form: 100 becomes "1e+02" at
    // precision 1, which NumericParse accepts as 'd' but refuses as 'i'.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        double back = 0;
        const auto r = std::from_chars(buf, buf + std::strlen(buf), back);
        if (r.ec == std::errc() && back == value)
            break;
    }
    m_text = buf;
    return *this;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool OnlyBlanks(const char* p, const char* end)
{
    for (; p < end; ++p)
        if (!IsBlank(*p))
            return false;
    return true;
}

// Decimal digits with an optional sign into a 64-bit magnitude; false on no digits or overflow.
bool ParseDecimal(const char*& p, const char* end, bool& negative, uint64_t& magnitude)
{
    negative = false;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    }
    const char* digits = p;
    magnitude = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        // Tests before multiplying, since the unsigned product would wrap silently. With magnitude
        // 1844674407370955161 a next digit 5 still fits (exactly UINT64_MAX), while 6 is refused.
        if (magnitude > (UINT64_MAX - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
        ++p;
    }
    return p != digits;
}

template <typename T>
bool ParseInteger(const char* p, const char* end, bool suffixL, void* out)
{
    const char* start = p;
    bool negative = false;
    uint64_t magnitude = 0;
    if (!ParseDecimal(p, end, negative, magnitude))
        return false;
    T value;
    if constexpr (std::numeric_limits<T>::is_signed) {
        // The negative side reaches one further than the positive: for int8_t the limits are 128
        // and 127.
        const uint64_t limit =
            negative ? uint64_t(std::numeric_limits<T>::max()) + 1 : uint64_t(std::numeric_limits<T>::max());
        if (magnitude > limit)
            return false;
        // Subtracting 1 before negating and again after keeps the lowest value in range: 128 gives
        // -127 - 1 = -128, and 2^63 never has to exist as a positive int64_t.
        value = negative ? static_cast<T>(-static_cast<int64_t>(magnitude - 1) - 1) : static_cast<T>(magnitude);
    } else {
        if (negative || magnitude > std::numeric_limits<T>::max())
            return false;
        value = static_cast<T>(magnitude);
    }
    if (suffixL && p < end && (*p == 'l' || *p == 'L'))
        ++p;
    if (!OnlyBlanks(p, end))
        return false;
    // The first character must be the zero itself, so "-0" is refused while "0" and "000" pass.
    if (value == 0 && *start != '0')
        return false;
    // Copying bytes puts no alignment demand on out, but it must have room for the whole type
    // chosen by the letter.
    std::memcpy(out, &value, sizeof value);
    return true;
}

template <typename T>
bool ParseFloating(const char* p, const char* end, void* out)
{
    T value = 0;
    const auto r = std::from_chars(p, end, value);
    // from_chars also reads "inf" and "nan", which the finite test turns away; a number too large
    // for T comes back as an error code.
    if (r.ec != std::errc() || r.ptr == p || !std::isfinite(value))
        return false;
    const char* rest = r.ptr;
    // Reading at end is allowed here because NumericParse passes the range of a std::string, whose
    // terminating zero stands there.
    if (*rest == 'f' || *rest == 'F')
        ++rest;
    if (!OnlyBlanks(rest, end))
        return false;
    if (value == 0 && *p != '0')
        return false;
    std::memcpy(out, &value, sizeof value);
    return true;
}

bool ParseBool(const char* p, const char* end, void* out)
{
    const char* word = p;
    // The whole word up to the next blank is compared, so "true1" and "10" are refused rather than
    // cut short.
    while (p < end && !IsBlank(*p))
        ++p;
    if (!OnlyBlanks(p, end))
        return false;
    const std::string w(word, p);
    bool value;
    if (w == "true" || w == "1" || w == "TRUE")
        value = true;
    else if (w == "false" || w == "0" || w == "FALSE")
        value = false;
    else
        return false;
    std::memcpy(out, &value, sizeof value);
    return true;
}

} // namespace

bool CStr::NumericParse(void* out, char type) const
{
    if (out == nullptr)
        return false;
    const char* p = m_text.c_str();
    const char* end = p + m_text.size();
    while (p < end && IsBlank(*p))
        ++p;
    if (p == end)
        return false;
    switch (type) {
    case 'b': return ParseBool(p, end, out);
    case 'C': return ParseInteger<uint8_t>(p, end, false, out);
    case 'S': return ParseInteger<uint16_t>(p, end, false, out);
    case 'I': return ParseInteger<uint32_t>(p, end, false, out);
    case 'L': return ParseInteger<uint64_t>(p, end, true, out);
    case 'c': return ParseInteger<int8_t>(p, end, false, out);
    case 's': return ParseInteger<int16_t>(p, end, false, out);
    case 'i': return ParseInteger<int32_t>(p, end, false, out);
    case 'l': return ParseInteger<int64_t>(p, end, true, out);
    case 'f': return ParseFloating<float>(p, end, out);
    case 'd': return ParseFloating<double>(p, end, out);
    default: return false;
    }
}
