// Fractional-octave smoothing of a measured response (the room-response window's 1/3-octave
// curves). Pure: no Qt, no engine, no file.
//
// The input is n points of ascending frequency (Hz) with their levels (dB, or linear magnitudes).
// The first point, and the points of 9 Hz or less right after it, are left out: the bands run from
// the first later point above 9 Hz (f_min) to the last point (f_max), `pointsPerRange` centres per
// `rangeOctaves`, evenly spaced on a logarithmic scale and both ends included:
//   c = int(log2(f_max / f_min) * pointsPerRange / rangeOctaves + 1).
// A band spans centre * 2^(-range/2) to centre * 2^(+range/2); its value is the mean magnitude of
// the input points from the one nearest its lower edge up to, not including, the one nearest its
// upper edge (of two equally near points the lower one), or the mean of those two points when that
// range is empty or sums to 0. dB levels are turned into magnitudes first and back afterwards.
//
// No bands (0) for fewer than two bands' worth of range, for a frequency or level that is not
// finite, for frequencies that do not ascend, or for a non-positive range or point count. At most
// `capacity` bands are written (the caller's arrays); the count is clamped to it.
#pragma once

#include <vector>

namespace calibration {

struct SmoothingRequest {
    const float* freq = nullptr; // n ascending frequencies, Hz
    const float* level = nullptr; // n levels (dB when logData)
    int n = 0;
    float rangeOctaves = 1.0f / 3.0f;
    int pointsPerRange = 4;
    bool logData = true;
};

// Writes the centres to outFreq and the band values to outLevel (at most `capacity` each; they may
// not overlap the input) and returns the number of bands.
int SmoothResponse(const SmoothingRequest& request, float* outFreq, float* outLevel, int capacity);

} // namespace calibration

// The smoothing as the room-response view calls it: in place over the caller's arrays, which hold
// `capacity` elements each. `points`: in, the output points per range; out, the number of bands.
// The window flag is not used. Keeps its work arrays between calls.
class CQuKSmoothing {
public:
    void doSmoothingWithPoints(float* freq, float* response, float smoothRange, bool isWindow, bool isLogData,
                               int& points, int size, int capacity);

private:
    std::vector<float> m_freq, m_level;
};
