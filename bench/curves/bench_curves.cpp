// The response curves of the acoustic views: a three-way loudspeaker with both HF shelves, both LF
// shelves and six notches at 32768 points, and a subwoofer with four notches and seven roll-off
// passes at 8192 points (4095 values). The filter sets are those of compare_curves.py, which checks
// the values reported as counters (dB at a few bins) against its own.
#include "Curves.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

KvtMonitorCurveFilters ThreeWay()
{
    KvtMonitorCurveFilters f{};
    const int hf[2] = {4000, 12000}, lf[2] = {60, 300};
    const double hfg[2] = {-3, 2}, lfg[2] = {-6, -2};
    for (int i = 0; i < 2; ++i) {
        f.hf_freq[i] = hf[i], f.hf_gain[i] = hfg[i];
        f.lf_freq[i] = lf[i], f.lf_gain[i] = lfg[i];
    }
    const int hz[6] = {45, 180, 700, 2500, 900, 5000};
    const double dB[6] = {-8, -5, -4, -6, -3, -9}, q[6] = {6, 3, 8, 2, 13, 1.5};
    f.notch_count = 6;
    for (int i = 0; i < 6; ++i)
        f.notch_freq[i] = hz[i], f.notch_gain[i] = dB[i], f.notch_q[i] = q[i];
    return f;
}

KvtSubCurveFilters Subwoofer()
{
    KvtSubCurveFilters f{};
    const int hz[4] = {28, 45, 72, 110};
    const double dB[4] = {-6, -9, -4, -12}, q[4] = {3, 10, 6, 2};
    for (int i = 0; i < 4; ++i)
        f.notch_freq[i] = hz[i], f.notch_gain[i] = dB[i], f.notch_q[i] = q[i];
    f.roll_off = -14;
    return f;
}

const int kBins[] = {7, 31, 123, 478, 1707, 3413, 8191, 16383};
const int kSubBins[] = {51, 287, 461, 737, 1126, 2048, 4094};

void Report(benchmark::State& state, const std::vector<double>& v, const int* bins, int count)
{
    for (int i = 0; i < count; ++i)
        state.counters["dB_" + std::to_string(bins[i])] = 20 * std::log10(v[bins[i]]);
}

void BM_MonitorCurve(benchmark::State& state)
{
    const KvtMonitorCurveFilters f = ThreeWay();
    std::vector<double> v(16384);
    for (auto _ : state) {
        KvtMonitorCurve(f, 32768, v.data(), 16384);
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    Report(state, v, kBins, 8);
}
BENCHMARK(BM_MonitorCurve)->Unit(benchmark::kMicrosecond);

void BM_SubwooferCurve(benchmark::State& state)
{
    const KvtSubCurveFilters f = Subwoofer();
    std::vector<double> v(KVT_SUB_RESPONSE_VALUES);
    for (auto _ : state) {
        KvtSubCurve(f, KVT_SUB_RESPONSE_POINTS, v.data(), KVT_SUB_RESPONSE_VALUES);
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    Report(state, v, kSubBins, 7);
}
BENCHMARK(BM_SubwooferCurve)->Unit(benchmark::kMicrosecond);

// The same curves with every section run over the samples one by one.
void BM_MonitorCurveBySamples(benchmark::State& state)
{
    const KvtMonitorCurveFilters f = ThreeWay();
    std::vector<double> v(16384);
    for (auto _ : state) {
        KvtMonitorCurveBySamples(f, 32768, v.data(), 16384);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_MonitorCurveBySamples)->Unit(benchmark::kMicrosecond);

void BM_SubwooferCurveBySamples(benchmark::State& state)
{
    const KvtSubCurveFilters f = Subwoofer();
    std::vector<double> v(KVT_SUB_RESPONSE_VALUES);
    for (auto _ : state) {
        KvtSubCurveBySamples(f, KVT_SUB_RESPONSE_POINTS, v.data(), KVT_SUB_RESPONSE_VALUES);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_SubwooferCurveBySamples)->Unit(benchmark::kMicrosecond);

// The transform alone.
void BM_Spectrum32768(benchmark::State& state)
{
    std::vector<double> x(32768), v(16384);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::exp(-1e-3 * static_cast<double>(i)) * std::cos(0.01 * static_cast<double>(i));
    for (auto _ : state) {
        KvtRealSpectrumMagnitudes(x.data(), 32768, v.data(), 16384);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_Spectrum32768)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
