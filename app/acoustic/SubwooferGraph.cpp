/*
 * Maps notch values to plot points and back, and turns the engine's response into two point lists
 * split at the crossover. HandleOf and MarkValues are opposite directions of one mapping, so a
 * change to either scale must reach both. Nothing here keeps state; each result depends on the
 * arguments alone.
 */
#include "SubwooferGraph.h"

#include <algorithm>
#include <cmath>

namespace kvt_subgraph {

namespace {
constexpr double kLowestMagnitude = 1e-6;
// A frequency from the mapping is truncated to whole Hz; this much below a whole number counts
// as that number, so a point placed from f reads back as f.
constexpr double kWholeHzSlack = 1e-3;
} // namespace

double XOfFrequency(double hz) { return (std::log10(std::max(hz, 1e-9)) - 1.0) * kSubDecade + kLeftX; }

double FrequencyOfX(double x) { return std::pow(10.0, (x - kLeftX) / kSubDecade + 1.0); }

Point HandleOf(int hz, double dB)
{
    return {double(float(XOfFrequency(std::max(hz, 1)))), double(float(kvt_graph::YOfGain(dB)))};
}

int ShownCrossoverTag(int tag) { return std::clamp(tag, 0, kCrossoverTags - 1); }

// Tag 0 gives 1506 - 997.5 = 508.5, cut to 508. CurvePoints steps by five from 100, so its first
// red bin is then 510.
int CrossoverBin(int tag) { return int(1506.0 - 52.5 * (19 - ShownCrossoverTag(tag))); }

double ShownQ(double q) { return std::isfinite(q) ? std::max(q, 1.0) : 1.0; }

Values MarkValues(double x, double y, int storedHz, double storedDb)
{
    const double hz = std::floor(FrequencyOfX(x) + kWholeHzSlack);
    const double dB = kvt_graph::GainOfY(y);
    // The frequency is already whole here: 150.9 Hz counts as 150 and passes, while 9.9 Hz becomes
    // 9 and is limited. With both values out of range, the frequency test wins and the gain stays
    // the stored one.
    if (hz < kMinHz || hz > kMaxHz)
        return {hz < kMinHz ? kMinHz : kMaxHz, storedDb, true};
    if (dB < kMinDb || dB > kMaxDb)
        return {storedHz, dB < kMinDb ? double(kMinDb) : double(kMaxDb), true};
    return {int(hz), dB, false};
}

std::optional<int> HitNotch(const std::array<Point, kNotches>& handles, double x, double y)
{
    std::optional<int> hit;
    for (int i = 0; i < kNotches; ++i) {
        const Point& h = handles[size_t(i)];
        if (std::abs(x - h.x) <= kvt_graph::kHitRadius && std::abs(y - h.y) <= kvt_graph::kHitRadius)
            hit = i;
    }
    return hit;
}

Curve CurvePoints(const double* response, int crossoverTag)
{
    Curve curve;
    const int limit = CrossoverBin(crossoverTag);
    // Bins count in fifths of a Hz, so 10 Hz is 50 here; this puts the curve on the same x scale
    // as XOfFrequency.
    const double low = std::log10(50.0);
    bool red = false;
    for (int bin = kFirstBin; bin < kEndBin; bin += kBinStride) {
        const double value = response[bin + 1];
        const double magnitude = value > kLowestMagnitude ? value : kLowestMagnitude; // NaN too
        const double x = (std::log10(double(float(bin * kStep))) - low) * kSubDecade + kLeftX;
        const Point p{x, kvt_graph::kZeroDbY + 20.0 * kvt_graph::kPointsPerDb * std::log10(magnitude)};
        if (!red && bin >= limit) {
            red = true;
            if (x >= kFirstCurveX)
                curve.below.push_back(p); // the two parts meet at the crossover
        }
        // Only bin 100, at x of about 14.2, falls here; bin 105 already lands near 19.9.
        if (x < kFirstCurveX) {
            if (!red)
                curve.below.assign(1, p); // only the pen moves
            continue;
        }
        (red ? curve.above : curve.below).push_back(p);
    }
    return curve;
}

} // namespace kvt_subgraph
