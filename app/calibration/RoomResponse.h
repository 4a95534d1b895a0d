// The room-response window's curves, worked out: pure (no Qt, no engine).
//
// Three curves of one loudspeaker on a logarithmic axis from 10 Hz to 24000 Hz:
//   measured  (red)   the response file's measured response, shifted by the loudspeaker's level
//                     and make-up level, smoothed to 1/3 octave or resampled on the linear grid
//   filter    (blue)  the magnitudes of the loudspeaker's current filters from the engine
//   corrected (green) the measured response plus the filters (and the live gain level)
//
// The engine's filter curve (GetFilteredRoomResponse with n points) holds the magnitude of bin k
// in entry k + 1, bins rate / n Hz apart, rate 48000 for a monitor and 800 for a subwoofer: the
// magnitude at f is entry round(f * n / rate) + 1, for the blue and the green curve alike.
//
// The view's geometry: x = (log10 f - 1) * width / log10(2400); 0 dB three sevenths down from the
// top; `scale` pixels per dB (height / 70 or height / 35, at least 1). The pointer's read-out
// inverts the same mapping.
#pragma once

#include "CurveFiles.h"

#include <vector>

namespace calibration {

// The filter curve's length asked of the engine, and its sample rates.
inline constexpr int kFilterPoints = 32768;
inline constexpr double kMonitorRate = 48000.0;
inline constexpr double kSubwooferRate = 800.0;
// The linear grid of the unsmoothed curves: 16384 points over 0 to 24000 Hz.
inline constexpr int kGridPoints = 16384;
inline constexpr double kGridStep = 24000.0 / kGridPoints;

// The entry of the engine's filter curve (n points) that holds the magnitude at `f` Hz; 0 when f
// lies outside the curve (below 0, or past its n / 2 entries).
int FilterEntry(double f, bool subwoofer, int n = kFilterPoints);

struct ResponseGeometry {
    int width = 500;
    int height = 211;
    bool span70 = true; // the 70 dB span (+30 to -40), else 35 dB (+15 to -20)
    double decade() const; // pixels per decade
    double scale() const; // pixels per dB, at least 1
    double zeroY() const; // y of 0 dB
    double x(double f) const;
    double y(double dB) const;
    double frequencyAt(double x) const;
    double levelAt(double y) const;
};

// A curve: points in drawing order.
struct Curve {
    std::vector<float> freq, gain;
    int len = 0;
};

// The measured response as the red curve: with smoothing its points 0 to len - 2 smoothed to 1/3
// octave (4 points per 1/3 octave), else resampled on the linear grid; shifted by
// -autoLevel + makeUp.
void MeasuredCurve(const ResponseFile& file, bool smoothing, float autoLevel, float makeUp, Curve& out);
// The filter curve (the engine's `filter`, kFilterPoints / 2 + 1 entries) as the blue curve in dB,
// from 10 Hz on; magnitudes that are not above 0 are left out.
void FilterCurve(const std::vector<float>& filter, bool subwoofer, Curve& out);
// The corrected response as the green curve: the measured response plus the filter's dB at each
// point (points where the filter is not above 0 left out), then smoothed or on the linear grid,
// shifted as the red one.
void CorrectedCurve(const ResponseFile& file, const std::vector<float>& filter, bool subwoofer, bool smoothing,
                    float autoLevel, float makeUp, Curve& out);

// The points a path draws: at most one per pixel column, from 10 Hz on, `lift` dB added; for a
// subwoofer every point above 150 Hz 10 pixels below the one before it (the first at its own
// height).
struct PathPoint {
    float x, y;
};
void CurvePath(const Curve& curve, const ResponseGeometry& g, bool subwoofer, float lift, std::vector<PathPoint>& out);

} // namespace calibration
