// The calibration result-file reader on arbitrary bytes, as each kind of loudspeaker: never a
// crash or a read past the data; a file it accepts holds only finite values within their ranges,
// and the same values written out again read back exactly.
#include "CalibrationImport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Both ends belong to the range, and a NaN or an infinity fails whatever the bounds are.
bool Within(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// Traps rather than asserts, so the check also works in a build with NDEBUG and the fuzzer keeps
// the input that caused it.
void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// Shelves carry no Q in the file, so callers pass withQ false for them and b.q is left out of the
// check.
void CheckBand(const KvtBandResult& b, bool withQ)
{
    Check(Within(b.freq, KVT_RESULT_FREQ_MIN, KVT_RESULT_FREQ_MAX));
    Check(Within(b.gain, KVT_RESULT_GAIN_MIN, KVT_RESULT_GAIN_MAX));
    if (withQ)
        Check(Within(b.q, KVT_RESULT_Q_MIN, KVT_RESULT_Q_MAX));
    // What the import stores of it.
    const int32_t hz = KvtImportedFrequency(b.freq);
    // Rounding to whole hertz can go up, so a frequency at the very top may land one above the
    // truncated maximum.
    Check(hz >= 0 && hz <= static_cast<int32_t>(KVT_RESULT_FREQ_MAX) + 1);
    Check(std::isfinite(KvtImportedGain(b.gain, KVT_MONITOR_GAIN_THRESHOLD)));
}

// The values of a result as a file of the same kind, each after a label of its own.
std::string Write(const KvtCalibrationResult& r, KvtResultKind kind)
{
    // Must follow the reader's layout item by item: the leading pairs, then the bands in the order
    // of the kind, then the reference. A value out of place would fail the round trip in OneKind.
    std::string text;
    int item = 0;
    auto pair = [&](double v) {
        char buf[64];
        // Seventeen significant digits bring any finite double back unchanged, which the exact
        // comparison in Same relies on.
        std::snprintf(buf, sizeof buf, "l%d %.17g\n", ++item, v);
        text += buf;
    };
    auto band = [&](const KvtBandResult& b, bool withQ) {
        pair(b.freq);
        pair(b.gain);
        if (withQ)
            pair(b.q);
    };
    text += "l0 text\n";
    ++item;
    // A subwoofer's time goes out as 0 while Same still compares time, so the reader has to leave
    // that field alike for both files.
    pair(kind == KvtResultKind::Subwoofer ? 0.0 : r.time);
    pair(r.level);
    // The text, the time and the level are the first three leading pairs; zeros fill up the rest.
    for (int i = 0; i < KVT_RESULT_LEADING_PAIRS - 3; ++i)
        pair(0.0);
    if (kind == KvtResultKind::Subwoofer) {
        for (int n = 0; n < 4; ++n)
            band(r.notch[n], true);
        pair(r.reference);
        pair(r.rollOff);
        pair(r.cancelDistance);
    } else {
        for (const KvtBandResult& b : r.hfShelf)
            band(b, false);
        for (const KvtBandResult& b : r.lfShelf)
            band(b, false);
        for (int n = 0; n < (kind == KvtResultKind::ThreeWay ? 6 : 4); ++n)
            band(r.notch[n], true);
        pair(r.reference);
    }
    return text;
}

// Exact equality is meant here. Fields that a kind does not use are compared too, so both parses
// must leave them with equal values.
bool Same(const KvtBandResult& a, const KvtBandResult& b) { return a.freq == b.freq && a.gain == b.gain && a.q == b.q; }
bool Same(const KvtCalibrationResult& a, const KvtCalibrationResult& b)
{
    for (int i = 0; i < 2; ++i)
        if (!Same(a.hfShelf[i], b.hfShelf[i]) || !Same(a.lfShelf[i], b.lfShelf[i]))
            return false;
    for (int i = 0; i < 6; ++i)
        if (!Same(a.notch[i], b.notch[i]))
            return false;
    return a.time == b.time && a.level == b.level && a.reference == b.reference && a.rollOff == b.rollOff &&
        a.cancelDistance == b.cancelDistance;
}

void OneKind(const char* text, std::size_t size, KvtResultKind kind)
{
    KvtCalibrationResult r;
    r.level = 12345.0; // left alone unless the file is taken
    const TunevoImportResult result = KvtParseResultText(text, size, kind, r);
    Check(TunevoImportResultText(result) != nullptr);
    if (result != TunevoImportResult::Ok) {
        // A refused file must not have touched the result, not even with values read before the
        // fault was met.
        Check(r.level == 12345.0);
        return;
    }
    Check(size <= KVT_RESULT_FILE_MAX);
    Check(Within(r.level, KVT_RESULT_LEVEL_MIN, KVT_RESULT_LEVEL_MAX));
    Check(Within(r.reference, KVT_RESULT_LEVEL_MIN, KVT_RESULT_LEVEL_MAX));
    if (kind == KvtResultKind::Subwoofer) {
        for (int n = 0; n < 4; ++n)
            CheckBand(r.notch[n], true);
        Check(Within(r.rollOff, KVT_RESULT_ROLL_OFF_MIN, KVT_RESULT_ROLL_OFF_MAX));
        Check(Within(r.cancelDistance, KVT_RESULT_DISTANCE_MIN, KVT_RESULT_DISTANCE_MAX));
    } else {
        Check(Within(r.time, KVT_RESULT_TIME_MIN, KVT_RESULT_TIME_MAX));
        for (int s = 0; s < 2; ++s) {
            CheckBand(r.hfShelf[s], false);
            CheckBand(r.lfShelf[s], false);
        }
        for (int n = 0; n < (kind == KvtResultKind::ThreeWay ? 6 : 4); ++n)
            CheckBand(r.notch[n], true);
    }
    // Second half of the check: the accepted values, written in plain form, must be accepted again
    // and come back equal.
    const std::string again = Write(r, kind);
    KvtCalibrationResult back;
    Check(KvtParseResultText(again.data(), again.size(), kind, back) == TunevoImportResult::Ok);
    Check(Same(r, back));
}

} // namespace

// The same bytes are tried as all three kinds, since each kind expects its own number of words.
// The data has no terminating zero, so the reader has only size to tell it where to stop.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    OneKind(text, size, KvtResultKind::TwoWay);
    OneKind(text, size, KvtResultKind::ThreeWay);
    OneKind(text, size, KvtResultKind::Subwoofer);
    return 0;
}
