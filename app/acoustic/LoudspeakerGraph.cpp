/*
 * Converts between the monitor graph's plot coordinates and filter values, and builds its curve
 * from a response, keeping no state beyond a constant band table. Frequency runs logarithmically
 * along x, gain linearly along y. A band number is a place in that table, and conversions in both
 * directions must use the same decade width.
 */
#include "LoudspeakerGraph.h"

#include <algorithm>
#include <cmath>

namespace kvt_graph {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Keeps the logarithm finite: a zero or NaN magnitude is drawn at 20 * log10(1e-6) = -120 dB.
constexpr double kLowestMagnitude = 1e-6;
} // namespace

const std::array<Band, kBands>& Bands()
{
    // clang-format off
    static const std::array<Band, kBands> bands{{
        {3, 100, 15000, -15.0f, 0.0f, Marker::HighShelf, 6, 112, 11},
        {4, 100, 15000, -15.0f, 3.0f, Marker::HighShelf, 0, 252, 0},
        {1, 30, 6000, -15.0f, 0.0f, Marker::LowShelf, 8, 5, 236},
        {2, 30, 6000, -15.0f, 0.0f, Marker::LowShelf, 104, 247, 241},
        {7, 30, 10000, -15.0f, 0.0f, Marker::Notch, 255, 0, 0},
        {5, 30, 1000, -15.0f, 0.0f, Marker::Notch, 244, 255, 8},
        {8, 30, 10000, -15.0f, 0.0f, Marker::Notch, 222, 0, 119},
        {6, 30, 1000, -15.0f, 0.0f, Marker::Notch, 235, 149, 28},
        {9, 30, 1000, -15.0f, 0.0f, Marker::Notch, 6, 112, 11},
        {10, 30, 1000, -15.0f, 0.0f, Marker::Notch, 0, 252, 0},
    }};
    // clang-format on
    return bands;
}

// Selection codes differ from table places: 7 gives band 4. An unknown code gives -1, which must
// not be used as an index.
int BandOfSelection(int selection)
{
    for (int band = 0; band < kBands; ++band)
        if (Bands()[size_t(band)].selection == selection)
            return band;
    return -1;
}

double Decade(double width) { return double(float(width)) / kDecades; }

double XOfFrequency(double hz, double decade)
{
    return (std::log10(std::max(hz, 1e-9)) - std::log10(kLowestHz)) * decade;
}

double FrequencyOfX(double x, double decade) { return std::pow(10.0, x / decade + std::log10(kLowestHz)); }

double YOfGain(double dB) { return kZeroDbY + kPointsPerDb * dB; }

double GainOfY(double y) { return (y - kZeroDbY) / kPointsPerDb; }

double LowestNotchQ(int hz) { return 2.0 * kPi * hz / (kSampleRate / 2.0); }

// The floor is applied after the clamp, so it wins even above 13.
double SliderQ(double q, int hz) { return std::max(std::clamp(q, 1.0, 13.0), LowestNotchQ(hz)); }

Values MarkValues(int band, double x, double y, double decade, int storedHz, double storedDb, double storedQ)
{
    const Band& limits = Bands()[size_t(band)];
    const double hz = FrequencyOfX(x, decade);
    const double dB = GainOfY(y);
    Values v{storedHz, storedDb, storedQ, true};
    // Frequency is checked first, and the other value falls back to the stored one: for band 0, 50
    // Hz at -20 dB gives 100 Hz with the stored gain.
    if (hz < limits.minHz || hz > limits.maxHz) {
        v.hz = hz < limits.minHz ? limits.minHz : limits.maxHz;
        v.dB = storedDb;
    } else if (dB < limits.minDb || dB > limits.maxDb) {
        v.dB = dB < limits.minDb ? limits.minDb : limits.maxDb;
        v.hz = storedHz;
    } else {
        v.hz = int(hz);
        v.dB = dB;
        v.limited = false;
    }
    if (IsNotch(band))
        v.q = std::max(storedQ, LowestNotchQ(v.hz));
    return v;
}

std::optional<int> HitBand(const std::array<Point, kBands>& handles, double x, double y, bool threeWay)
{
    std::optional<int> hit;
    for (int band = 0; band < BandCount(threeWay); ++band) {
        const Point& h = handles[size_t(band)];
        // The hit area is a square, and the search goes on after a hit, so the highest band wins
        // where handles overlap.
        if (std::abs(x - h.x) <= kHitRadius && std::abs(y - h.y) <= kHitRadius)
            hit = band;
    }
    return hit;
}

std::vector<Point> CurvePoints(const double* response, double decade)
{
    std::vector<Point> points;
    points.reserve(7000);
    const double low = std::log10(kLowestHz);
    for (int bin = kCurveFirstBin; bin < kCurveBins;) {
        // Bin n is read from index n + 1, so the array must reach index kCurveBins to cover the
        // last possible bin.
        const double value = response[bin + 1];
        const double magnitude = value > kLowestMagnitude ? value : kLowestMagnitude; // NaN too
        const double x = (std::log10(double(float(bin * kBinHz))) - low) * decade;
        points.push_back({x, kZeroDbY + 20.0 * kPointsPerDb * std::log10(magnitude)});
        // Bins crowd together on a logarithmic axis, so higher ones are thinned: 1000 leads to
        // 1001, then 1003; 9999 to 10001, then 10006.
        bin += bin <= 1000 ? 1 : bin <= 10000 ? 2 : 5;
    }
    return points;
}

} // namespace kvt_graph
