// The subwoofer response graph's geometry and rules, free of Qt widgets: the frequency mapping of
// 10 Hz to 150 Hz, the notch limits, the values a handle position stands for, the handles' hit
// order, and the response curve split at the crossover.
//
// Plot coordinates: x = (log10 f - 1) x kSubDecade + 17 (10 Hz at 17, 150 Hz at 334); y upwards
// with the monitor graph's one vertical mapping (kvt_graph::YOfGain: 0 dB at 150, 10 points per
// dB), used alike by the handles, the curve and a drag.
#pragma once

#include "LoudspeakerGraph.h"

#include <array>
#include <optional>
#include <vector>

namespace kvt_subgraph {

constexpr double kSubDecade = 269.53690673165; // points per decade
constexpr double kLeftX = 17.0; // x of 10 Hz
constexpr double kPlotWidth = 351.0;
constexpr double kStep = 0.48828125; // the curve's bin width, fifths of a Hz
constexpr int kResponseValues = 16385; // the buffer the engine's response is written into
constexpr int kFirstBin = 100, kEndBin = 1506, kBinStride = 5;
constexpr double kFirstCurveX = 19.0; // points left of it only move the pen
constexpr int kNotches = 4;
constexpr int kMinHz = 10, kMaxHz = 150;
constexpr float kMinDb = -15.0f, kMaxDb = 0.0f;
constexpr int kCrossoverTags = 11; // 50 Hz to 100 Hz in 5 Hz steps

using kvt_graph::Point;

double XOfFrequency(double hz);
// The exact inverse of XOfFrequency.
double FrequencyOfX(double x);
// A handle's place for a notch (single precision, as it is kept).
Point HandleOf(int hz, double dB);

// A crossover tag as shown: kept from 0 to 10.
int ShownCrossoverTag(int tag);
// The first bin of the red part above the crossover: 508 for 50 Hz (tag 0), 1033 for 100 Hz.
int CrossoverBin(int tag);
// A Q as shown: never below 1.
double ShownQ(double q);

struct Values {
    int hz;
    double dB;
    bool limited; // a limit was hit: the handle stays where it was
};
// What a handle at (x, y) stands for: a frequency outside 10 to 150 Hz becomes its limit with
// the stored gain; else a gain outside -15 to 0 dB its limit with the stored frequency; else the
// frequency truncated to whole Hz and the gain.
Values MarkValues(double x, double y, int storedHz, double storedDb);

// The notch (0 to 3) whose hit square holds (x, y), the later one winning; nullopt for none.
std::optional<int> HitNotch(const std::array<Point, kNotches>& handles, double x, double y);

// The curve from the engine's response (entry i + 1 holds bin i; a magnitude floored at 1e-6
// before its logarithm): every fifth bin from 100 below 1506, split at the crossover's bin.
struct Curve {
    std::vector<Point> below; // in the curve colour
    std::vector<Point> above; // red, from the crossover's bin on
};
Curve CurvePoints(const double* response, int crossoverTag);

} // namespace kvt_subgraph
