/*
 * Turns a response file and the engine's filter magnitudes into dB curves, and a curve into pixel
 * points. MeasuredCurve, FilterCurve and CorrectedCurve each fill a Curve, which CurvePath then
 * maps through a ResponseGeometry. A Curve's vectors serve as buffers that may be longer than the
 * curve: only the first `len` entries count. The red and green curves go through the same
 * smoothing or the same linear grid, so they stay comparable point by point. Nothing is remembered
 * between calls.
 */
#include "RoomResponse.h"

#include "Smoothing.h"

#include <algorithm>
#include <cmath>

namespace calibration {

namespace {

constexpr double kLowest = 10.0; // Hz, the axis' left edge
const double kDecades = std::log10(2400.0);
constexpr double kSubwooferDropAbove = 150.0; // Hz
constexpr float kSubwooferDropPixels = 10.0f;

// The measured response at `f` between the file's points (linear; 0 before the first point, the
// last value past the last one). `at` walks forward with ascending f.
float Interpolate(const ResponseFile& file, double f, int& at)
{
    // The caller starts `at` at 0 for each sweep and never lowers f, because the index does not
    // walk back. With points 20 Hz at 60 dB and 40 Hz at 70 dB, f = 25 gives 60 + 10 * 5 / 20 =
    // 62.5.
    const int n = file.len;
    if (n == 0)
        return 0.0f;
    while (at + 1 < n && file.freq[static_cast<std::size_t>(at) + 1] < f)
        ++at;
    const float f0 = file.freq[static_cast<std::size_t>(at)];
    // Below the first point its level is held.
    if (f < f0)
        return at == 0 ? file.meas[0] : file.meas[static_cast<std::size_t>(at)];
    if (at + 1 >= n)
        return file.meas[static_cast<std::size_t>(n) - 1];
    const float f1 = file.freq[static_cast<std::size_t>(at) + 1];
    const float m0 = file.meas[static_cast<std::size_t>(at)];
    const float m1 = file.meas[static_cast<std::size_t>(at) + 1];
    // Two points at the same frequency would divide by zero below; the left one's level is taken.
    if (!(f1 > f0))
        return m0;
    return static_cast<float>(m0 + (m1 - m0) * (f - f0) / (f1 - f0));
}

// The filter's dB at f; false when it has no magnitude above 0 there.
bool FilterDb(const std::vector<float>& filter, bool subwoofer, double f, float& dB)
{
    const int entry = FilterEntry(f, subwoofer, kFilterPoints);
    // Entry 0 is FilterEntry's mark for "outside the curve"; the upper check covers a filter
    // shorter than expected, including an empty one.
    if (entry <= 0 || entry >= static_cast<int>(filter.size()))
        return false;
    const float m = filter[static_cast<std::size_t>(entry)];
    if (!(m > 0.0f) || !std::isfinite(m))
        return false;
    dB = 20.0f * std::log10(m);
    return true;
}

void Smooth(Curve& out)
{
    // SmoothResponse may not write over its input, so the points are copied out first. The size of
    // out.freq is passed as the capacity for both arrays, so out.gain must be at least as long.
    // Input that is refused leaves len at 0.
    std::vector<float> freq(out.freq.begin(), out.freq.begin() + out.len);
    std::vector<float> gain(out.gain.begin(), out.gain.begin() + out.len);
    SmoothingRequest request;
    request.freq = freq.data();
    request.level = gain.data();
    request.n = out.len;
    request.rangeOctaves = 1.0f / 3.0f;
    request.pointsPerRange = 4;
    request.logData = true;
    out.len = SmoothResponse(request, out.freq.data(), out.gain.data(), static_cast<int>(out.freq.size()));
}

} // namespace

int FilterEntry(double f, bool subwoofer, int n)
{
    // Written as a negation so that a NaN frequency is refused as well.
    if (!(f >= 0.0) || n < 2)
        return 0;
    const double rate = subwoofer ? kSubwooferRate : kMonitorRate;
    // At 1000 Hz a monitor has 1000 * 32768 / 48000 = 682.67, so bin 683 and entry 684; a
    // subwoofer at 100 Hz has bin 4096 and entry 4097.
    const double bin = std::round(f * n / rate);
    // Compared while still a double, so a huge f cannot overflow the int. Bin n / 2 itself is
    // excluded: a monitor has no entry from about 24000 Hz up, a subwoofer none from about 400 Hz
    // up.
    if (bin >= n / 2)
        return 0;
    return static_cast<int>(bin) + 1;
}

double ResponseGeometry::decade() const { return width / kDecades; }
// At height 211 this is about 3.01 pixels per dB for the 70 dB span and 6.03 for the other. The
// floor of 1 also keeps levelAt from dividing by zero when the height is 0.
double ResponseGeometry::scale() const { return std::max(1.0, height / (span70 ? 70.0 : 35.0)); }
double ResponseGeometry::zeroY() const { return height * 3.0 / 7.0; }
double ResponseGeometry::x(double f) const { return (std::log10(f) - 1.0) * decade(); }
double ResponseGeometry::y(double dB) const { return zeroY() - dB * scale(); }
double ResponseGeometry::frequencyAt(double px) const { return std::pow(10.0, px / decade() + 1.0); }
double ResponseGeometry::levelAt(double py) const { return (zeroY() - py) / scale(); }

void MeasuredCurve(const ResponseFile& file, bool smoothing, float autoLevel, float makeUp, Curve& out)
{
    const float shift = -autoLevel + makeUp;
    if (smoothing) {
        const int n = std::max(0, file.len - 1);
        // At least two slots, the smallest capacity SmoothResponse accepts; with fewer than two
        // points it still returns no bands.
        out.freq.resize(static_cast<std::size_t>(std::max(n, 2)));
        out.gain.resize(out.freq.size());
        for (int i = 0; i < n; ++i) {
            out.freq[static_cast<std::size_t>(i)] = file.freq[static_cast<std::size_t>(i)];
            out.gain[static_cast<std::size_t>(i)] = file.meas[static_cast<std::size_t>(i)] + shift;
        }
        out.len = n;
        Smooth(out);
        return;
    }
    out.freq.resize(kGridPoints);
    out.gain.resize(kGridPoints);
    out.len = 0;
    if (file.len == 0)
        return;
    int at = 0;
    // Starts at 1 because 0 Hz has no place on a logarithmic axis. The step is about 1.465 Hz, so
    // points 1 to 6 lie below 10 Hz; they stay in the curve and CurvePath skips them.
    for (int i = 1; i < kGridPoints; ++i) {
        const double f = i * kGridStep;
        out.freq[static_cast<std::size_t>(out.len)] = static_cast<float>(f);
        out.gain[static_cast<std::size_t>(out.len)] = Interpolate(file, f, at) + shift;
        ++out.len;
    }
}

void FilterCurve(const std::vector<float>& filter, bool subwoofer, Curve& out)
{
    const double rate = subwoofer ? kSubwooferRate : kMonitorRate;
    // Entry 0 holds no bin, hence the minus one; an empty filter gives -1 here and an empty curve.
    const int entries = std::min(static_cast<int>(filter.size()) - 1, kFilterPoints / 2);
    out.freq.resize(static_cast<std::size_t>(std::max(entries, 0)));
    out.gain.resize(out.freq.size());
    out.len = 0;
    for (int k = 1; k <= entries; ++k) {
        // The inverse of FilterEntry: a monitor's entry 684 is bin 683, at about 1000.5 Hz.
        const double f = (k - 1) * rate / kFilterPoints;
        const float m = filter[static_cast<std::size_t>(k)];
        if (f < kLowest || !(m > 0.0f) || !std::isfinite(m))
            continue;
        out.freq[static_cast<std::size_t>(out.len)] = static_cast<float>(f);
        out.gain[static_cast<std::size_t>(out.len)] = 20.0f * std::log10(m);
        ++out.len;
    }
}

void CorrectedCurve(const ResponseFile& file, const std::vector<float>& filter, bool subwoofer, bool smoothing,
                    float autoLevel, float makeUp, Curve& out)
{
    const float shift = -autoLevel + makeUp;
    float dB = 0.0f;
    out.len = 0;
    if (smoothing) {
        const int n = std::max(0, file.len - 1);
        out.freq.resize(static_cast<std::size_t>(std::max(n, 2)));
        out.gain.resize(out.freq.size());
        for (int i = 0; i < n; ++i) {
            const float f = file.freq[static_cast<std::size_t>(i)];
            // Skipped points leave no gap, since len advances only on a write. The frequencies
            // stay ascending, as the smoothing requires.
            if (!FilterDb(filter, subwoofer, f, dB))
                continue;
            out.freq[static_cast<std::size_t>(out.len)] = f;
            out.gain[static_cast<std::size_t>(out.len)] = dB + file.meas[static_cast<std::size_t>(i)] + shift;
            ++out.len;
        }
        Smooth(out);
        return;
    }
    out.freq.resize(kGridPoints);
    out.gain.resize(kGridPoints);
    if (file.len == 0)
        return;
    int at = 0;
    for (int i = 1; i < kGridPoints; ++i) {
        const double f = i * kGridStep;
        // For a monitor the grid step equals the bin spacing (24000 / 16384 = 48000 / 32768), so
        // grid point i reads exactly entry i + 1.
        const float measured = Interpolate(file, f, at);
        if (!FilterDb(filter, subwoofer, f, dB))
            continue;
        out.freq[static_cast<std::size_t>(out.len)] = static_cast<float>(f);
        out.gain[static_cast<std::size_t>(out.len)] = dB + measured + shift;
        ++out.len;
    }
}

void CurvePath(const Curve& curve, const ResponseGeometry& g, bool subwoofer, float lift, std::vector<PathPoint>& out)
{
    out.clear();
    int lastColumn = -1;
    bool dropping = false;
    float dropY = 0.0f;
    for (int i = 0; i < curve.len; ++i) {
        const double f = curve.freq[static_cast<std::size_t>(i)];
        if (!(f >= kLowest))
            continue;
        const double px = g.x(f);
        const int column = static_cast<int>(px);
        // The first point of a column wins and the rest are dropped, which relies on ascending
        // frequencies. At width 500, 1000 Hz and 1001.5 Hz lie at x 295.8 and 295.9, so only the
        // former is drawn.
        if (column == lastColumn)
            continue;
        lastColumn = column;
        float py = static_cast<float>(g.y(curve.gain[static_cast<std::size_t>(i)] + lift));
        // Above the limit the gain sets only the first height; after that each drawn column adds
        // 10 pixels, as in 100, 110, 120. The fall therefore follows the columns drawn, not the
        // frequency.
        if (subwoofer && f > kSubwooferDropAbove) {
            dropY = dropping ? dropY + kSubwooferDropPixels : py;
            dropping = true;
            py = dropY;
        }
        out.push_back({static_cast<float>(px), py});
    }
}

} // namespace calibration
