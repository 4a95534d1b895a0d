// The monitor EQ graph's geometry and rules, free of Qt widgets: the frequency and gain
// mappings, the filter bands with their limits, the values a handle position stands for, the
// hit order of the handles and the response curve's points.
//
// Plot coordinates: x from 0 (20 Hz) to the plot width (24 kHz) on a logarithmic scale, y upwards
// from 0 (-15 dB) to 200 (+5 dB), 10 points per dB, 0 dB at y = 150. Handles, curve and drags use
// this one pair of mappings; the view puts the 200-point plot area at a fixed place inside itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kvt_graph {

constexpr double kDecades = 3.079181246047625; // log10(24000 / 20)
constexpr double kLowestHz = 20.0;
constexpr double kBinHz = 48000.0 / 32768.0; // one bin of the engine's response
constexpr int kResponseValues = 65537; // the buffer the engine's response is written into
constexpr int kCurveBins = 16384;
constexpr int kCurveFirstBin = 10;
constexpr double kPlotHeight = 200.0;
constexpr double kZeroDbY = 150.0;
constexpr double kPointsPerDb = 10.0;
constexpr double kSampleRate = 48000.0;
constexpr int kBands = 10;

enum class Marker { Notch, HighShelf, LowShelf };

struct Band {
    int selection; // the window's filter button (1, 2 LF shelves, 3, 4 HF shelves, 5 to 10 notches)
    int minHz, maxHz;
    float minDb, maxDb;
    Marker marker;
    uint8_t r, g, b;
};

// By the engine's band number: 0, 1 HF shelves, 2, 3 LF shelves, 4 to 9 notches (8 and 9 on
// three-way models only).
const std::array<Band, kBands>& Bands();
// The band of a selection code; -1 for none.
int BandOfSelection(int selection);
// Bands a model has: 8 on a two-way, 10 on a three-way.
inline int BandCount(bool threeWay) { return threeWay ? 10 : 8; }
inline bool IsNotch(int band) { return band >= 4 && band < kBands; }

// Points per decade for a plot `width` wide (the width taken in single precision).
double Decade(double width);
double XOfFrequency(double hz, double decade);
double FrequencyOfX(double x, double decade);
double YOfGain(double dB);
double GainOfY(double y);

// The lowest Q a notch at `hz` keeps (the engine raises a typed Q to it): 2 pi f / 24000.
double LowestNotchQ(int hz);
// A Q from the slider or a drag for a notch at `hz`: kept from 1 to 13, then raised to the floor.
double SliderQ(double q, int hz);

struct Values {
    int hz;
    double dB;
    double q;
    bool limited; // a limit was hit: the handle stays where it was
};
// What a handle of `band` at (x, y) stands for, clamped to the band's limits: a frequency out of
// range becomes its limit with the stored gain; else a gain out of range its limit with the stored
// frequency; else the frequency is truncated to whole Hz. A notch keeps at least its Q floor.
Values MarkValues(int band, double x, double y, double decade, int storedHz, double storedDb, double storedQ);

// The handle hit at (x, y), the later in the band order winning; nullopt when none. `handles`
// holds every band's handle (plot coordinates); only the model's bands count.
struct Point {
    double x, y;
};
std::optional<int> HitBand(const std::array<Point, kBands>& handles, double x, double y, bool threeWay);
constexpr double kHitRadius = 8.0;
constexpr double kMarkerRadius = 4.0;

// The curve's points from the engine's response (entry i + 1 holds bin i): from bin 10 below
// bin 16384, every bin up to 1000, every second up to 10000, every fifth above; a magnitude is
// floored at 1e-6 before its logarithm.
std::vector<Point> CurvePoints(const double* response, double decade);

} // namespace kvt_graph
