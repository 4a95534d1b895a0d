// Fuzzes the WAV analysis entry points with arbitrary files. An input that starts with 'S' is
// expanded into a longer recording (rate choice, repeat count, then frames each repeated), so
// that the pulse search and the sweep region are reached with small inputs; any other input is
// the file itself.
#include "WaveAnalysis.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string gFolder;
std::string gRecording;
std::string gWithDumps;
std::string gWithoutDumps;

// Enough for the whole search at 8000 Hz (the window ends at 0.45 s, frame 3600, and the sweep
// region starts 2000 frames behind the pulse) while keeping each run short.
constexpr std::size_t kMaxSynthFrames = 6000;

std::vector<unsigned char> Synthesize(const uint8_t* data, std::size_t size)
{
    static const uint32_t kRates[] = {8000, 8000, 11025, 48000};
    const uint32_t rate = kRates[size > 1 ? data[1] % 4 : 2];
    const std::size_t repeat = size > 2 ? 1 + data[2] % 64 : 1;
    const uint8_t* frames = data + (size > 3 ? 3 : size);
    const std::size_t count = size > 3 ? (size - 3) / 4 : 0;
    std::vector<unsigned char> body;
    for (std::size_t i = 0; i < count && body.size() / 4 < kMaxSynthFrames; ++i) {
        for (std::size_t k = 0; k < repeat && body.size() / 4 < kMaxSynthFrames; ++k) {
            body.insert(body.end(), frames + 4 * i, frames + 4 * i + 4);
        }
    }
    std::vector<unsigned char> file(kWaveHeaderBytes);
    EncodeWaveHeader(MakeWaveHeader(rate, static_cast<uint32_t>(body.size() / 4)), file.data());
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

void WriteFile(const std::vector<unsigned char>& bytes)
{
    std::FILE* f = std::fopen(gRecording.c_str(), "wb");
    if (f == nullptr)
        abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        abort();
    std::fclose(f);
}

void CheckSync(float gain)
{
    SyncPuls sync;
    SetSyncPulsLimits(sync, 0.6, 0.95, gain);
    double sweepMax = 0.0;
    double peak = 0.5;
    int width = 7;
    const int code = AnalyseSyncPulseFile(sync, gRecording.c_str(), sweepMax, peak, width);
    switch (code) {
    case kSyncPulseFound:
    case kSyncPulseTooHigh:
    case kSyncPulseTooLow:
    case kSyncPulseBadWidth:
        if (!(peak >= 0.0 && peak <= 1.1) || !(sweepMax >= 0.0 && sweepMax <= 1.1))
            abort();
        if (sync.lastError != WaveError::None)
            abort();
        break;
    case kSyncPulseNoRecording:
        if (peak != 0.0 || width != 0 || sweepMax != 0.0 || sync.lastError == WaveError::None)
            abort();
        break;
    default: abort();
    }
    if (!sync.pcmSamples.empty() || !sync.monoSamples.empty())
        abort();
}

void CheckLevel(int kind, float gain)
{
    SyncPuls sync;
    SetSyncPulsLimits(sync, 0.7, 0.9, gain);
    float rms = 3.0f;
    float peak = 4.0f;
    const int result = MeasureWaveLevel(sync, gRecording.c_str(), kind, rms, peak);
    if (result == kWaveLevelMeasured) {
        if (!std::isfinite(rms) || !std::isfinite(peak) || rms < kWaveLevelFloorDb || peak < kWaveLevelFloorDb)
            abort();
        if (rms > peak + 1e-3f)
            abort();
    } else if (result == kWaveLevelFailed) {
        if (rms != 3.0f || peak != 4.0f || sync.lastError == WaveError::None)
            abort();
    } else {
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/kvt-fuzz-wave-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        abort();
    gFolder = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(gFolder, ec);
    });
    gRecording = gFolder + "/recording.wav";
    gWithDumps = gFolder + "/data";
    gWithoutDumps = gFolder + "/none";
    for (const char* sub : {"/data", "/data/Vartelo", "/data/Vartelo/KVT", "/data/Vartelo/KVT/VAZo"}) {
        mkdir((gFolder + sub).c_str(), 0700);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const bool synthetic = size > 0 && data[0] == 'S';
    const std::vector<unsigned char> file =
        synthetic ? Synthesize(data, size) : std::vector<unsigned char>(data, data + size);
    // The dump files cost time in proportion to the recording: written for the raw inputs only.
    setenv("XDG_DATA_HOME", synthetic ? gWithoutDumps.c_str() : gWithDumps.c_str(), 1);

    // The input's last byte chooses the gains and the level's kind, so that each run makes two
    // analyses (a gain above 1 rewrites the recording; kind 1 looks for "sub_rms.wav" after the
    // recording's name, which does not exist, and so checks the failure path).
    const uint8_t choice = size > 0 ? data[size - 1] : 0;
    WriteFile(file);
    CheckSync((choice & 1) != 0 ? 3.0f : 1.0f);
    CheckLevel((choice & 2) != 0 ? 4 : ((choice & 8) != 0 ? 1 : 0), (choice & 4) != 0 ? 1.7f : 1.0f);
    return 0;
}
