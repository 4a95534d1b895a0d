// The analysis of one loudspeaker's measurement: a 4-second recording at 48000 Hz (192,000
// frames) with a sync pulse and a sweep. The recording is KVT_BENCH_WAV when that is set (the
// comparison script gives its own file), else one made here.
//
// BM_AllMeasures is the set the comparison script times in NumPy/SciPy: the sync pulse with the
// sweep peak, the level, and the low-passed level, without the dump files (no support folder).
#include "CQuRecorder.h"
#include "WaveAnalysis.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <stdlib.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRate = 48000;
constexpr std::size_t kFrames = 4 * kRate;

struct Setup {
    ~Setup()
    {
        std::error_code ec;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ec);
    }
    std::string folder;
    std::string recording;
    std::string noDumps; // XDG_DATA_HOME without a support folder: the dumps are skipped
    std::string withDumps; // XDG_DATA_HOME with one
};

void WriteLe16(std::vector<unsigned char>& b, int16_t v)
{
    b.push_back(static_cast<unsigned char>(static_cast<uint16_t>(v) & 0xff));
    b.push_back(static_cast<unsigned char>(static_cast<uint16_t>(v) >> 8));
}

// Noise on both channels, a 40-frame pulse on the right at frame 5000, then a logarithmic sweep
// from 20 Hz to 20 kHz.
std::string MakeRecording(const std::string& path)
{
    std::vector<unsigned char> bytes(kWaveHeaderBytes);
    EncodeWaveHeader(MakeWaveHeader(kRate, kFrames), bytes.data());
    uint32_t state = 12345;
    const double sweepStart = 9000;
    const double sweepLength = static_cast<double>(kFrames) - sweepStart;
    const double k = std::log(20000.0 / 20.0);
    for (std::size_t i = 0; i < kFrames; ++i) {
        state = state * 1664525u + 1013904223u;
        const int noise = static_cast<int>(state >> 16) % 401 - 200;
        double right = noise;
        if (i >= 5000 && i < 5040)
            right = 26000;
        if (i >= sweepStart) {
            const double t = (static_cast<double>(i) - sweepStart) / kRate;
            const double T = sweepLength / kRate;
            right += 14000.0 * std::sin(2.0 * std::numbers::pi * 20.0 * T / k * (std::exp(t / T * k) - 1.0));
        }
        WriteLe16(bytes, static_cast<int16_t>(noise / 2));
        WriteLe16(bytes, static_cast<int16_t>(std::lround(right)));
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        std::abort();
    std::fclose(f);
    return path;
}

const Setup& TheSetup()
{
    static const Setup setup = [] {
        Setup s;
        std::string pattern = "/tmp/kvt-bench-wave-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        s.folder = pattern;
        s.noDumps = s.folder + "/none";
        s.withDumps = s.folder + "/data";
        for (const char* sub : {"/data", "/data/Vartelo", "/data/Vartelo/KVT", "/data/Vartelo/KVT/VAZo"}) {
            mkdir((s.folder + sub).c_str(), 0700);
        }
        const char* given = std::getenv("KVT_BENCH_WAV");
        s.recording = given != nullptr && given[0] != '\0' ? given : MakeRecording(s.folder + "/sweep.wav");
        return s;
    }();
    return setup;
}

void UseDumps(bool on) { setenv("XDG_DATA_HOME", (on ? TheSetup().withDumps : TheSetup().noDumps).c_str(), 1); }

void BM_AnalyseSyncPulseFile(benchmark::State& state)
{
    UseDumps(false);
    SyncPuls sync;
    SetSyncPulsLimits(sync, 0.6, 0.95, 1.0f);
    double sweepMax = 0.0;
    double peak = 0.0;
    int width = 0;
    for (auto _ : state) {
        sweepMax = 0.0;
        const int code = AnalyseSyncPulseFile(sync, TheSetup().recording.c_str(), sweepMax, peak, width);
        benchmark::DoNotOptimize(code);
    }
    state.counters["pulsePeak"] = peak;
    state.counters["pulseWidth"] = width;
    state.counters["sweepMax"] = sweepMax;
}
BENCHMARK(BM_AnalyseSyncPulseFile)->Unit(benchmark::kMillisecond);

void BM_MeasureWaveLevel(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    UseDumps(state.range(1) != 0);
    SyncPuls sync;
    SetSyncPulsLimits(sync, 0.7, 0.9, 1.0f);
    float rms = 0.0f;
    float peak = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MeasureWaveLevel(sync, TheSetup().recording.c_str(), kind, rms, peak));
    }
    state.counters["rmsDb"] = rms;
    state.counters["peakDb"] = peak;
}
// Arguments: the kind (0 plain, 4 low-passed) and whether the dump files are written.
BENCHMARK(BM_MeasureWaveLevel)->Args({0, 0})->Args({4, 0})->Args({4, 1})->Unit(benchmark::kMillisecond);

void BM_AllMeasures(benchmark::State& state)
{
    UseDumps(false);
    const char* path = TheSetup().recording.c_str();
    SyncPuls sync;
    double sweepMax = 0.0;
    double pulsePeak = 0.0;
    int width = 0;
    float rms = 0.0f;
    float peak = 0.0f;
    float lowRms = 0.0f;
    float lowPeak = 0.0f;
    int code = 0;
    for (auto _ : state) {
        SetSyncPulsLimits(sync, 0.6, 0.95, 1.0f);
        sweepMax = 0.0;
        code = AnalyseSyncPulseFile(sync, path, sweepMax, pulsePeak, width);
        MeasureWaveLevel(sync, path, 0, rms, peak);
        MeasureWaveLevel(sync, path, 4, lowRms, lowPeak);
        benchmark::ClobberMemory();
    }
    state.counters["code"] = code;
    state.counters["pulsePeak"] = pulsePeak;
    state.counters["pulseWidth"] = width;
    state.counters["sweepMax"] = sweepMax;
    state.counters["rmsDb"] = rms;
    state.counters["peakDb"] = peak;
    state.counters["lowRmsDb"] = lowRms;
    state.counters["lowPeakDb"] = lowPeak;
}
BENCHMARK(BM_AllMeasures)->Unit(benchmark::kMillisecond);

// The capture path (ALSA read, conversion, temporary file) and the save, on a 4-second recording
// read through ALSA's file plug-in over the null device, which delivers frames as fast as they
// are taken: "realtime" says how many times faster than the device's own pace the path runs.
void BM_RecordThroughFilePlugin(benchmark::State& state)
{
    const Setup& s = TheSetup();
    const std::string raw = s.folder + "/capture.raw";
    {
        std::vector<char> zeros(kFrames * 4 + 48000 * 4, 1);
        std::ofstream(raw, std::ios::binary).write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
        std::ofstream(s.folder + "/asoundrc")
            << "pcm.null { type null }\n"
            << "pcm.!default { type file; slave.pcm null; file \"/dev/null\"; infile \"" << raw
            << "\"; format \"raw\" }\n";
        mkdir((s.folder + "/run").c_str(), 0700);
    }
    setenv("ALSA_CONFIG_PATH", (s.folder + "/asoundrc").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (s.folder + "/run").c_str(), 1);
    const std::string saved = s.folder + "/recorded.wav";
    CQuRecorder recorder;
    for (auto _ : state) {
        if (recorder.recordWaveForInterval(4.0f, false) != 0 || recorder.startRecordUnit() != 0) {
            state.SkipWithError("the file device could not be opened");
            break;
        }
        while (!recorder.isRecordingDone())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (recorder.getTheDeviceStatus() != 0 || recorder.saveFileToPath(saved) != 0) {
            state.SkipWithError("the recording failed");
            break;
        }
    }
    state.counters["realtime"] =
        benchmark::Counter(4.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["overruns"] = recorder.overrunCount();
}
BENCHMARK(BM_RecordThroughFilePlugin)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
