// The calibration result-file and levels-file readers: pure functions on a text in memory,
// shared by the import, the tests and the fuzz targets.
#include "CalibrationImport.h"

#include "NodeRecords.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Compares with six fixed ASCII characters, so the split does not depend on the locale. Any other
// byte, a NUL included, counts as part of a word.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Splits a text into words; false (with the reason) when one is longer than KVT_RESULT_TOKEN_MAX
// or there are more than `maxTokens`.
bool Tokenize(const char* text, std::size_t size, std::size_t maxTokens, std::vector<KvtTextWord>& out, bool& tooLong)
{
    // `tooLong` tells the two false returns apart. In both cases `out` keeps the words accepted so
    // far, from which the caller works out the number of the failing word.
    tooLong = false;
    out.clear();
    std::size_t i = 0;
    KvtTextWord word{};
    while (KvtNextWord(text, size, i, word)) {
        // Tested before the count, so a surplus word that is also overlong is reported as
        // overlong.
        if (word.length > KVT_RESULT_TOKEN_MAX) {
            tooLong = true;
            return false;
        }
        // Stops at the first surplus word, so `out` never grows past `maxTokens` and the rest of
        // the text is not scanned.
        if (out.size() >= maxTokens)
            return false;
        out.push_back(word);
    }
    return true;
}

} // namespace

// The word points into `text`, is not NUL-terminated and is valid only as long as that buffer.
// When false is returned, `word` is untouched.
bool KvtNextWord(const char* text, std::size_t size, std::size_t& at, KvtTextWord& word)
{
    while (at < size && IsSpace(text[at]))
        ++at;
    if (at >= size)
        return false;
    const std::size_t start = at;
    while (at < size && !IsSpace(text[at]))
        ++at;
    word = {text + start, at - start};
    return true;
}

// ---- The result-file reader -----------------------------------------------------------------

const char* TunevoImportResultText(TunevoImportResult r)
{
    // There is no default case; a value outside the enumerators falls through to the text after
    // the switch.
    switch (r) {
    case TunevoImportResult::Ok: return "the results were taken into the setup";
    case TunevoImportResult::NoFolder: return "no calibration exchange folder is set";
    case TunevoImportResult::NoResults: return "no loudspeaker online has a result file";
    case TunevoImportResult::CannotRead: return "a result file cannot be read";
    case TunevoImportResult::NotAFile: return "a result file is not a regular file";
    case TunevoImportResult::TooLarge: return "a result file is too large";
    case TunevoImportResult::Empty: return "a result file is empty";
    case TunevoImportResult::TokenTooLong: return "a result file holds an overlong word";
    case TunevoImportResult::WrongCount: return "a result file holds the wrong number of values";
    case TunevoImportResult::NotANumber: return "a result file holds a value that is not a number";
    case TunevoImportResult::OutOfRange: return "a result file holds a value out of range";
    }
    return "unknown result";
}

bool KvtParseResultNumber(const char* token, std::size_t length, double& value)
{
    if (token == nullptr || length == 0 || length > KVT_RESULT_TOKEN_MAX)
        return false;
    const char* p = token;
    const char* end = token + length;
    // std::from_chars does not accept a leading '+', so it is stepped over here. The second sign
    // must then be refused by hand, or "+-5" would be read as -5.
    if (*p == '+') {
        ++p;
        if (p == end || *p == '-' || *p == '+')
            return false;
    }
    // Only digits, one sign, a point and an exponent: no "inf", "nan" or hexadecimal forms.
    for (const char* q = p; q < end; ++q) {
        const char c = *q;
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    }
    double v = 0;
    // The character test above lets through forms such as "1-2" or "1.5e"; from_chars stops early
    // on them, and `ptr != end` rejects them. A number too large for a double, such as 1e999,
    // comes back with an error code.
    const auto [ptr, ec] = std::from_chars(p, end, v, std::chars_format::general);
    if (ec != std::errc() || ptr != end || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

int32_t KvtImportedFrequency(double hz)
{
    if (!std::isfinite(hz))
        return 0;
    // Keeps the later cast within int32_t, even after 0.5 is added.
    hz = std::clamp(hz, -1e9, 1e9);
    const double whole = std::trunc(hz);
    // Only the first decimal digit decides: 99.46 gives 4 and becomes 99, while 99.5 gives 5, is
    // raised to 100.0 and becomes 100. Negative values move away from zero, so -99.5 becomes -100.
    const int firstDecimal = static_cast<int>(std::fabs(std::trunc((hz - whole) * 10.0)));
    const double v = firstDecimal >= 5 ? hz + (hz < 0 ? -0.5 : 0.5) : hz;
    return static_cast<int32_t>(std::trunc(v));
}

// Positive gains also become 0, so an imported band can only cut. With the monitor threshold
// -0.0005 dB becomes 0; with the subwoofer threshold it is kept.
float KvtImportedGain(double dB, double threshold) { return dB > threshold ? 0.0f : static_cast<float>(dB); }

TunevoImportResult KvtParseResultText(const char* text, std::size_t size, KvtResultKind kind, KvtCalibrationResult& out,
                                      std::size_t* failedWord)
{
    if (failedWord != nullptr)
        *failedWord = 0;
    // A null text of size 0 goes on and ends as Empty, since the word reader then touches no byte.
    if (text == nullptr && size > 0)
        return TunevoImportResult::CannotRead;
    if (size > KVT_RESULT_FILE_MAX)
        return TunevoImportResult::TooLarge;
    const int pairs = kind == KvtResultKind::TwoWay ? KVT_RESULT_TWO_WAY_PAIRS
        : kind == KvtResultKind::ThreeWay           ? KVT_RESULT_THREE_WAY_PAIRS
                                                    : KVT_RESULT_SUBWOOFER_PAIRS;
    // Two words per pair: a two-way's 35 pairs need exactly 70 words.
    const std::size_t wanted = 2 * static_cast<std::size_t>(pairs);
    std::vector<KvtTextWord> tokens;
    tokens.reserve(wanted);
    bool tooLong = false;
    if (!Tokenize(text, size, wanted, tokens, tooLong)) {
        if (failedWord != nullptr)
            *failedWord = tokens.size() + 1; // the word too long, or the first one too many
        return tooLong ? TunevoImportResult::TokenTooLong : TunevoImportResult::WrongCount;
    }
    if (tokens.empty())
        return TunevoImportResult::Empty;
    // Only too few words get here, as too many ended in Tokenize. No single word is to blame, so
    // `failedWord` stays 0.
    if (tokens.size() != wanted)
        return TunevoImportResult::WrongCount;

    KvtCalibrationResult r;
    std::size_t item = 0; // the value of pair `item` is tokens[2 * item + 1]
    TunevoImportResult failure = TunevoImportResult::Ok;
    // Each call consumes one pair, so the calls must follow the file's order. `item` moves on even
    // after a failure, which keeps the final count meaningful, and the first failure is the one
    // reported. For item 1 the value is tokens[3], word number 4.
    auto value = [&](double lo, double hi) {
        const KvtTextWord& t = tokens[2 * item + 1];
        const std::size_t number = 2 * item + 2; // of the value's word, from 1
        ++item;
        double v = 0;
        if (failure != TunevoImportResult::Ok)
            return 0.0;
        if (!KvtParseResultNumber(t.text, t.length, v))
            failure = TunevoImportResult::NotANumber;
        else if (!(v >= lo && v <= hi))
            failure = TunevoImportResult::OutOfRange;
        else
            return v;
        if (failedWord != nullptr)
            *failedWord = number;
        return 0.0;
    };
    // Skipped values are never parsed, so they may be any text.
    auto skip = [&](int n) { item += static_cast<std::size_t>(n); };
    auto band = [&](KvtBandResult& b, bool withQ) {
        b.freq = value(KVT_RESULT_FREQ_MIN, KVT_RESULT_FREQ_MAX);
        b.gain = value(KVT_RESULT_GAIN_MIN, KVT_RESULT_GAIN_MAX);
        if (withQ)
            b.q = value(KVT_RESULT_Q_MIN, KVT_RESULT_Q_MAX);
    };

    skip(1); // the leading text
    if (kind == KvtResultKind::Subwoofer)
        skip(1); // a subwoofer's time is not used
    else
        r.time = value(KVT_RESULT_TIME_MIN, KVT_RESULT_TIME_MAX);
    r.level = value(KVT_RESULT_LEVEL_MIN, KVT_RESULT_LEVEL_MAX);
    // Pairs 1 to 3 are consumed by now; skipping 11 more leaves `item` at 14, the first filter
    // pair.
    skip(KVT_RESULT_LEADING_PAIRS - 3);
    if (kind == KvtResultKind::Subwoofer) {
        for (int n = 0; n < SUB_NOTCHES; ++n)
            band(r.notch[n], true);
        r.reference = value(KVT_RESULT_LEVEL_MIN, KVT_RESULT_LEVEL_MAX);
        r.rollOff = value(KVT_RESULT_ROLL_OFF_MIN, KVT_RESULT_ROLL_OFF_MAX);
        r.cancelDistance = value(KVT_RESULT_DISTANCE_MIN, KVT_RESULT_DISTANCE_MAX);
    } else {
        for (KvtBandResult& b : r.hfShelf)
            band(b, false);
        for (KvtBandResult& b : r.lfShelf)
            band(b, false);
        // For a two-way the last two entries of `notch` keep their zeros.
        const int notches = kind == KvtResultKind::ThreeWay ? THREE_WAY_NOTCHES : TWO_WAY_NOTCHES;
        for (int n = 0; n < notches; ++n)
            band(r.notch[n], true);
        r.reference = value(KVT_RESULT_LEVEL_MIN, KVT_RESULT_LEVEL_MAX);
    }
    if (failure != TunevoImportResult::Ok)
        return failure;
    // For a two-way the layout adds up to 14 + 4 + 4 + 12 + 1 = 35 pairs, for a subwoofer to 14 +
    // 12 + 3 = 29. A change to the layout needs the same change in the pair constants.
    if (item != static_cast<std::size_t>(pairs))
        return TunevoImportResult::WrongCount; // the layout above and the counts disagree
    // The only write to `out`, reached after every check has passed.
    out = r;
    return TunevoImportResult::Ok;
}

// ---- The levels-file reader -----------------------------------------------------------------

bool KvtFindLevelsRecord(const char* text, std::size_t size, int serial, float& level, float& reference)
{
    // The brackets are part of the comparison, so serial 12 does not match "[123]".
    const std::string wanted = "[" + std::to_string(serial) + "]";
    // Records of three words (the serial in brackets, the level, the reference level) to the end.
    std::size_t i = 0;
    KvtTextWord record[3];
    int have = 0;
    while (KvtNextWord(text, size, i, record[have])) {
        // Words are grouped by position, not by line, so records stay aligned only while each has
        // exactly three words. One or two words left at the end are ignored.
        if (++have < 3)
            continue;
        have = 0;
        double l = 0, r = 0;
        // A record with the right serial but an unusable number is passed over and the search goes
        // on, so a later record of the same serial can still be found. Parsing into locals leaves
        // the caller's values alone until both numbers are accepted.
        if (record[0].length == wanted.size() && std::memcmp(record[0].text, wanted.data(), wanted.size()) == 0 &&
            KvtParseResultNumber(record[1].text, record[1].length, l) &&
            KvtParseResultNumber(record[2].text, record[2].length, r) && std::fabs(l) <= 1e6 && std::fabs(r) <= 1e6) {
            level = static_cast<float>(l);
            reference = static_cast<float>(r);
            return true;
        }
    }
    return false;
}
