/*
 * Reduces a measured curve to evenly spaced bands on a logarithmic axis. SmoothResponse checks the
 * whole input first, turns the levels into magnitudes and builds running sums, so that a band
 * costs two binary searches and one subtraction however many points it covers. The work arrays
 * belong to the thread and are refilled on each call, so threads do not share them. CQuKSmoothing
 * wraps this for callers that want the result in their own input arrays.
 */
#include "Smoothing.h"

#include <algorithm>
#include <cmath>

namespace calibration {

namespace {

// The input points below this frequency after the first one are left out (Hz).
constexpr float kLowestFrequency = 9.0f;

// The index in [from, n) of the point nearest `target`; of two equally near ones, the lower.
int Nearest(const float* freq, int from, int n, double target)
{
    // Needs ascending frequencies. A target past the end gives the last point, one below
    // freq[from] gives `from`; for points 100 and 110 and target 105 the result is 100.
    const float* at = std::lower_bound(freq + from, freq + n, static_cast<float>(target));
    int idx = static_cast<int>(at - freq);
    if (idx >= n)
        return n - 1;
    if (idx > from && std::fabs(freq[idx - 1] - target) <= std::fabs(freq[idx] - target))
        return idx - 1;
    return idx;
}

} // namespace

int SmoothResponse(const SmoothingRequest& request, float* outFreq, float* outLevel, int capacity)
{
    const int n = request.n;
    const float* freq = request.freq;
    const float* level = request.level;
    if (n < 2 || freq == nullptr || level == nullptr || outFreq == nullptr || outLevel == nullptr || capacity < 2)
        return 0;
    // The negated comparison also refuses NaN; a range of 0 would divide by zero in the band
    // count.
    if (!(request.rangeOctaves > 0.0f) || !std::isfinite(request.rangeOctaves) || request.pointsPerRange <= 0)
        return 0;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(freq[i]) || !std::isfinite(level[i]))
            return 0;
        // Equal frequencies are refused too: the binary search needs order, and the fMax > fMin
        // test below relies on it.
        if (i > 0 && !(freq[i] > freq[i - 1]))
            return 0;
    }
    // The first point is left out, and the low points right after it.
    int start = 1;
    while (start < n && !(freq[start] > kLowestFrequency))
        ++start;
    if (start >= n)
        return 0;
    const double fMin = freq[start];
    const double fMax = freq[n - 1];
    if (!(fMin > 0.0) || !(fMax > fMin))
        return 0;
    const double range = request.rangeOctaves;
    // For 20 to 20000 Hz with 4 points per 1/3 octave: 9.966 octaves * 12 + 1 = 120.6, so 120
    // bands.
    const double bands = std::log10(fMax / fMin) * (request.pointsPerRange / range) / std::log10(2.0) + 1.0;
    // Two bands or more keep the divisor full - 1 of the step at 1 or above.
    if (!(bands >= 2.0))
        return 0;
    // The centres keep their spacing; bands past the caller's capacity are not written.
    const int full = bands >= 2147483647.0 ? 2147483647 : static_cast<int>(bands);
    const int c = std::min(full, capacity);

    // Magnitudes of the points used, and their running sums (sum[j] is the sum of the points from
    // `start` up to, not including, j).
    static thread_local std::vector<float> magnitude;
    static thread_local std::vector<double> sum;
    magnitude.resize(static_cast<std::size_t>(n));
    sum.resize(static_cast<std::size_t>(n) + 1);
    // The mean is taken over magnitudes, not dB: 0 dB and 20 dB become 1 and 10, whose mean 5.5 is
    // 14.8 dB, not 10.
    if (request.logData) {
        constexpr float kLog2Of10Over20 = 0.16609640474436813f; // log2(10) / 20
        for (int j = start; j < n; ++j)
            magnitude[static_cast<std::size_t>(j)] = std::exp2(level[j] * kLog2Of10Over20);
    } else {
        std::copy(level + start, level + n, magnitude.begin() + start);
    }
    // Summed in double, since each band is the difference of two running sums and float would lose
    // more of it.
    double running = 0.0;
    sum[static_cast<std::size_t>(start)] = 0.0;
    for (int j = start; j < n; ++j) {
        running += magnitude[static_cast<std::size_t>(j)];
        sum[static_cast<std::size_t>(j) + 1] = running;
    }

    const double logMin = std::log2(fMin);
    const double step = (std::log2(fMax) - logMin) / (full - 1);
    const double halfBand = std::exp2(range / 2.0);
    int from = start;
    for (int i = 0; i < c; ++i) {
        // The last centre is set to fMax directly, so rounding in exp2 cannot move it off the end.
        const double centre = i == full - 1 ? fMax : std::exp2(logMin + i * step);
        const int lo = Nearest(freq, from, n, centre / halfBand);
        // Searching from `lo` guarantees hi >= lo. Both are valid indices below n, so the fallback
        // can read the two points.
        const int hi = Nearest(freq, lo, n, centre * halfBand);
        double value = 0.0;
        // With lo = 10 and hi = 14 this is the sum of points 10 to 13, divided by 4 below.
        const double total = hi > lo ? sum[static_cast<std::size_t>(hi)] - sum[static_cast<std::size_t>(lo)] : 0.0;
        // When both edges fall on one point, the mean of the two is just that point's magnitude,
        // which happens where the input is sparse.
        if (hi > lo && total != 0.0)
            value = total / (hi - lo);
        else
            value = (static_cast<double>(magnitude[static_cast<std::size_t>(lo)]) +
                     magnitude[static_cast<std::size_t>(hi)]) /
                2.0;
        // The centres ascend, so no later band has a lower edge before this one, and the next
        // search can start here.
        from = lo;
        outFreq[i] = static_cast<float>(centre);
        outLevel[i] =
            request.logData ? static_cast<float>(20.0 * std::log10(std::fabs(value))) : static_cast<float>(value);
    }
    return c;
}

} // namespace calibration

void CQuKSmoothing::doSmoothingWithPoints(float* freq, float* response, float smoothRange, bool isWindow,
                                          bool isLogData, int& points, int size, int capacity)
{
    (void)isWindow;
    const int cap = std::max(0, capacity);
    m_freq.resize(static_cast<std::size_t>(cap));
    m_level.resize(static_cast<std::size_t>(cap));
    calibration::SmoothingRequest request;
    request.freq = freq;
    request.level = response;
    request.n = size;
    request.rangeOctaves = smoothRange;
    // `points` is overwritten with the band count at the end, so a caller has to set it again
    // before another call.
    request.pointsPerRange = points;
    request.logData = isLogData;
    const int c = calibration::SmoothResponse(request, m_freq.data(), m_level.data(), cap);
    // Copied back only once all bands are done, because the smoothing still reads the input while
    // it writes. With 0 bands the caller's arrays stay as they were.
    std::copy(m_freq.begin(), m_freq.begin() + c, freq);
    std::copy(m_level.begin(), m_level.begin() + c, response);
    points = c;
}
