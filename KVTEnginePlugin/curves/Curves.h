// Filter response curves: the magnitude response of the shelving, notch and roll-off filters of the
// node being edited, as the acoustic windows and the room-calibration display draw them.
//
// The curve is computed numerically: a unit impulse runs through time-domain display models of the
// filters (their coefficients are not the words sent to the DSP), a complex FFT of the result is
// taken, and the magnitude |X(k)| of each bin is handed back, linear (the windows convert to dB).
//
// Display models (x[1 .. N], 1-based, a unit impulse at x[1], every section's states start at 0):
//   shelf   apshelve1(x, N, a, b, c): samples 1 .. min(N, 1025) only; later samples are kept.
//           HF shelf: t = tan(pi f / 48000), a = (t - 1)/(t + 1), b = 1, c = 10^(dB/20);
//           LF shelf: the same with b = 10^(dB/20), c = 1.
//   notch   apnotch1(x, N, a, b, c): samples 1 .. min(N, 8193), then every eleventh sample
//           (8204, 8215, ...) up to N, the others kept. B = 2 pi f / 24000 for monitors,
//           2 pi trunc(5 f) / 2000 for subwoofers (an 800 Hz model rate); u = 1.57 when
//           B/Q >= 3.14, else B/Q x 0.5; a = (1 - t)/(1 + t) with t = tan(u), b = -cos(B/2),
//           c = 10^(dB/20). The display's notch is wider than the DSP's.
//   roll-off  a second-order high-pass over samples 1 .. N-1, once per 2 dB of roll-off (0 .. 7).
// Monitor curve: HF shelves 1, 2, LF shelves 1, 2, then the notches (4 for a two-way, 6 for a
// three-way); N = RL (32768 while a monitor is edited), bins of 48000 / N Hz.
// Subwoofer curve: its four notches, then the roll-off passes; N = 8192 at 800 Hz, bins of
// 0.09765625 Hz, values for bins 0 .. 4094.
//
// Parameters that the models cannot take are made safe before use, so that no curve value is ever
// NaN or infinite: a gain or Q that is not a finite number leaves its section out (the signal passes
// unchanged), gains are limited to +-KVT_CURVE_GAIN_LIMIT_DB, negative frequencies count as 0 Hz,
// shelf frequencies are kept below half the sample rate, and a Q of 0 or less gives the widest notch.
// Values inside the editors' ranges are used as they are.
//
// Every function runs on the caller's thread and may run on several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>

struct acoustic;
struct sub_acoustic;

// ---- Sizes -----------------------------------------------------------------------------------------
constexpr int KVT_SUB_RESPONSE_POINTS = 8192; // points of the subwoofer curve's transform
constexpr int KVT_SUB_RESPONSE_VALUES = 4095; // values[1 .. 4095] of GetSubResponseData
constexpr double KVT_MONITOR_MODEL_RATE = 48000.0;
constexpr long KVT_CURVE_MAX_POINTS = 1L << 20; // the longest curve GetFilteredRoomResponse computes
constexpr double KVT_CURVE_GAIN_LIMIT_DB = 200.0;

constexpr int KVT_SHELF_SAMPLES = 1025; // samples a shelf section processes
constexpr int KVT_NOTCH_DENSE_SAMPLES = 8193; // samples a notch section processes one by one
constexpr int KVT_NOTCH_SPARSE_STEP = 11; // then every eleventh sample

constexpr int KVT_MONITOR_SHELVES = 2; // HF and LF shelves each
constexpr int KVT_MONITOR_MAX_NOTCHES = 6;
constexpr int KVT_SUB_NOTCHES = 4;
constexpr int KVT_MAX_ROLL_OFF_PASSES = 7;

// ---- The filters of a curve ------------------------------------------------------------------------
struct KvtMonitorCurveFilters {
    int hf_freq[KVT_MONITOR_SHELVES];
    double hf_gain[KVT_MONITOR_SHELVES];
    int lf_freq[KVT_MONITOR_SHELVES];
    double lf_gain[KVT_MONITOR_SHELVES];
    int notch_count; // 0 .. KVT_MONITOR_MAX_NOTCHES
    int notch_freq[KVT_MONITOR_MAX_NOTCHES];
    double notch_gain[KVT_MONITOR_MAX_NOTCHES];
    double notch_q[KVT_MONITOR_MAX_NOTCHES];
};

struct KvtSubCurveFilters {
    int notch_freq[KVT_SUB_NOTCHES];
    double notch_gain[KVT_SUB_NOTCHES];
    double notch_q[KVT_SUB_NOTCHES];
    int roll_off; // dB, 0 .. -14: one high-pass pass per -2 dB
    bool steep_high_pass; // the S921X with second version string "0100" has its own high-pass
};

// The filters of an edit record: a monitor's shelves and its first `notches` notches (4 for a
// two-way, 6 for a three-way), or a subwoofer's notches, roll-off and high-pass kind.
KvtMonitorCurveFilters KvtMonitorCurveFiltersOf(const acoustic& edit, int notches);
KvtSubCurveFilters KvtSubCurveFiltersOf(const sub_acoustic& edit);

// True for the lengths a curve can have: a power of two from 2 to KVT_CURVE_MAX_POINTS.
bool KvtIsCurveLength(long n);

// The magnitudes |X(k)| of bins k = 0 .. count-1 of the n-point curve into out[0 .. count-1]
// (0-based). False, writing nothing, when n is not a curve length, count is outside 0 .. n/2 or
// out is null.
bool KvtMonitorCurve(const KvtMonitorCurveFilters& filters, long n, double* out, long count);
bool KvtSubCurve(const KvtSubCurveFilters& filters, long n, double* out, long count);

// The same curves computed by running the sections over the samples one by one, as the models
// above define them (slower; the fast forms above are checked against these).
bool KvtMonitorCurveBySamples(const KvtMonitorCurveFilters& filters, long n, double* out, long count);
bool KvtSubCurveBySamples(const KvtSubCurveFilters& filters, long n, double* out, long count);

// ---- The sections, on 1-based arrays x[1 .. n] ------------------------------------------------------
void apshelve1(double* x, long n, double a, double b, double c);
void apnotch1(double* x, long n, double a, double b, double c);
// The roll-off's high-pass over x[1 .. length]: coefficients K, I, H, J.
void KvtHighPassSection(double* x, long length, double K, double I, double H, double J);

// The coefficients (a, b, c) of the display models, parameters made safe as described above.
struct KvtSectionCoefficients {
    double a, b, c;
};
KvtSectionCoefficients KvtHfShelfCoefficients(int hz, double dB);
KvtSectionCoefficients KvtLfShelfCoefficients(int hz, double dB);
KvtSectionCoefficients KvtMonitorNotchCoefficients(int hz, double dB, double q);
KvtSectionCoefficients KvtSubNotchCoefficients(int hz, double dB, double q);

// ---- Transform ---------------------------------------------------------------------------------------
// |X(k)|, k = 0 .. count-1, of the n-point DFT of the real samples x[0 .. n-1] (0-based; n a curve
// length, count at most n/2). False, writing nothing, otherwise.
bool KvtRealSpectrumMagnitudes(const double* x, long n, double* out, long count);
