/*
 * Reads 16-bit two-channel WAV recordings and measures them: the sync pulse with the sweep behind
 * it, or the RMS and peak level in dB. Both measurements work on a SyncPuls, which carries the
 * open file, the header, the interleaved samples, the mono samples and the last error from step to
 * step. ReadWaveFile fills the interleaved samples, then one channel is scaled to floats in the
 * mono samples and measured there. A caller that runs the sync steps singly must keep the order
 * read, prepare, detect.
 */
#include "WaveAnalysis.h"

#include "SupportFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Packs four characters with the first in the lowest byte, which is the value Get32 yields for the
// same bytes in a file: "RIFF" gives 0x46464952. The fifth char of the parameter is the literal's
// terminating null.
constexpr uint32_t FourCC(const char (&id)[5])
{
    return static_cast<uint32_t>(static_cast<unsigned char>(id[0])) |
        static_cast<uint32_t>(static_cast<unsigned char>(id[1])) << 8 |
        static_cast<uint32_t>(static_cast<unsigned char>(id[2])) << 16 |
        static_cast<uint32_t>(static_cast<unsigned char>(id[3])) << 24;
}

constexpr uint32_t kRiffId = FourCC("RIFF");
constexpr uint32_t kWaveId = FourCC("WAVE");
constexpr uint32_t kFmtId = FourCC("fmt ");
constexpr uint32_t kDataId = FourCC("data");

uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
        static_cast<uint32_t>(p[3]) << 24;
}
void Put16(unsigned char* p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

template <typename T>
void Release(AnalysisBuffer<T>& v)
{
    AnalysisBuffer<T>().swap(v);
}

// Swapping the bytes twice restores them, so the same call also turns host order back into file
// order before a write.
void SwapSamplesToHost(AnalysisBuffer<int16_t>& samples)
{
    if constexpr (std::endian::native != std::endian::little) {
        for (int16_t& s : samples) {
            auto u = static_cast<uint16_t>(s);
            s = static_cast<int16_t>(static_cast<uint16_t>(u << 8 | u >> 8));
        }
    }
}

// A gain of 1 or less, NaN or infinity counts as no gain, so recordings are never attenuated.
bool GainApplies(float gain) { return std::isfinite(gain) && gain > 1.0f; }

// A sample scaled by the gain, truncated toward zero and held inside the 16-bit range.
int16_t ScaleSample(int16_t sample, float gain)
{
    // The range tests come before the cast because converting an out-of-range float to int16_t is
    // undefined. With gain 2, 20000 becomes 40000 and is held at 32767; -3 with gain 1.5 gives
    // -4.5 and truncates to -4.
    const float v = static_cast<float>(sample) * gain;
    if (v >= 32767.0f)
        return 32767;
    if (v <= -32768.0f)
        return -32768;
    return static_cast<int16_t>(v); // the conversion truncates toward zero
}

// Opens a recording as a regular file only (a FIFO or device node would block or never end).
std::FILE* OpenRecording(const std::string& path, bool readWrite, WaveError& error)
{
    error = WaveError::CannotOpen;
    if (path.empty())
        return nullptr;
    // O_NONBLOCK keeps the open itself from waiting on a FIFO with no writer; it is taken off
    // again once fstat has shown a regular file.
    int fd = ::open(path.c_str(), (readWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, readWrite ? "r+b" : "rb");
    if (file == nullptr) {
        ::close(fd);
        return nullptr;
    }
    error = WaveError::None;
    return file;
}

// Accepts only the layout with the data chunk directly behind the format chunk; another chunk
// between them fails the dataId test as NotWave. dataSize is not judged here but in ReadWaveFile,
// against the file's real length.
WaveError CheckHeader(const Wave& h)
{
    if (h.riffId != kRiffId || h.waveId != kWaveId || h.fmtId != kFmtId)
        return WaveError::NotWave;
    if (h.fmtSize != kWaveFmtChunkBytes || h.formatTag != kWaveFormatPcm || h.numChannels != kWaveChannels ||
        h.bitsPerSample != kWaveBitsPerSample || h.blockAlign != kWaveBlockAlign) {
        return WaveError::UnsupportedFormat;
    }
    if (h.sampleRate < kWaveMinSampleRate || h.sampleRate > kWaveMaxSampleRate ||
        h.byteRate != h.sampleRate * kWaveBlockAlign) {
        return WaveError::BadSampleRate;
    }
    if (h.dataId != kDataId)
        return WaveError::NotWave;
    return WaveError::None;
}

// sampleCount counts the values of both channels, so 7 samples make 3 frames and the odd one is
// left out.
std::size_t FrameCount(const SyncPuls& sync)
{
    return sync.sampleCount > 0 ? static_cast<std::size_t>(sync.sampleCount) / 2 : 0;
}

// The level measurement's dump: every value in the six-significant-digit form of printf's %g,
// each followed by a tab, then one line feed. A file that cannot be opened is skipped.
void WriteLevelDump(const std::string& folder, const char* name, const AnalysisBuffer<float>& values)
{
    if (folder.empty())
        return;
    std::FILE* file = std::fopen((folder + name).c_str(), "w");
    if (file == nullptr)
        return;
    constexpr std::size_t kChunk = 64 * 1024;
    // The 64 spare bytes take what the last value below the chunk mark adds: with used at 65535,
    // the text -1.23457e-38 and its tab end at 65548, inside the 65600 bytes.
    std::vector<char> buffer(kChunk + 64);
    std::size_t used = 0;
    bool ok = true;
    for (float v : values) {
        auto res = std::to_chars(buffer.data() + used, buffer.data() + buffer.size(), static_cast<double>(v),
                                 std::chars_format::general, 6);
        used = static_cast<std::size_t>(res.ptr - buffer.data());
        buffer[used++] = '\t';
        if (used >= kChunk) {
            ok = ok && std::fwrite(buffer.data(), 1, used, file) == used;
            used = 0;
        }
    }
    buffer[used++] = '\n';
    ok = ok && std::fwrite(buffer.data(), 1, used, file) == used;
    std::fclose(file);
    (void)ok; // the dump is a diagnostic aid; a short write does not change the measurement
}

// The largest |x| and the sum of x² (double precision) of n values, in eight independent lanes.
void PeakAndEnergy(const float* x, std::size_t n, float& peak, double& energy)
{
    constexpr std::size_t kLanes = 8;
    // Each lane keeps its own running peak and sum, so no lane waits for another. 20 values take
    // two rounds of eight, and the last four all go to lane 0.
    float p[kLanes] = {};
    double e[kLanes] = {};
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (std::size_t k = 0; k < kLanes; ++k) {
            const float a = std::fabs(x[i + k]);
            p[k] = a > p[k] ? a : p[k];
            e[k] += static_cast<double>(x[i + k]) * static_cast<double>(x[i + k]);
        }
    }
    for (; i < n; ++i) {
        const float a = std::fabs(x[i]);
        p[0] = a > p[0] ? a : p[0];
        e[0] += static_cast<double>(x[i]) * static_cast<double>(x[i]);
    }
    peak = 0.0f;
    energy = 0.0;
    for (std::size_t k = 0; k < kLanes; ++k) {
        peak = p[k] > peak ? p[k] : peak;
        energy += e[k];
    }
}

// The largest |x| over x[from..n), 0 when the range is empty.
float AbsMax(const float* x, std::size_t from, std::size_t n)
{
    constexpr std::size_t kLanes = 8;
    float p[kLanes] = {};
    std::size_t i = from;
    for (; i + kLanes <= n; i += kLanes) {
        for (std::size_t k = 0; k < kLanes; ++k) {
            const float a = std::fabs(x[i + k]);
            p[k] = a > p[k] ? a : p[k];
        }
    }
    for (; i < n; ++i) {
        const float a = std::fabs(x[i]);
        p[0] = a > p[0] ? a : p[0];
    }
    float m = 0.0f;
    for (float v : p)
        m = v > m ? v : m;
    return m;
}

// The level measurement's low-pass: a second-order recursive filter in transposed direct form
// II, single precision, both states starting at 0, in place. The filtered values' peak and
// energy are measured on the way (free beside the filter's own chain of dependent steps).
void LowPassMeasured(AnalysisBuffer<float>& x, float& peak, double& energy)
{
    if (x.size() < 2) {
        PeakAndEnergy(x.data(), x.size(), peak, energy);
        return;
    }
    float z1 = 0.0f;
    float z2 = 0.0f;
    float p = 0.0f;
    double e0 = 0.0;
    double e1 = 0.0;
    const std::size_t n = x.size();
    float* v = x.data();
    for (std::size_t i = 0; i < n; ++i) {
        const float in = v[i];
        // The order matters: y needs the old z1, and the new z1 needs the old z2, so z2 is updated
        // last. For an input of 1 followed by 0 the outputs are kLowPassB0, then kLowPassB1 -
        // kLowPassA1 * kLowPassB0.
        const float y = kLowPassB0 * in + z1;
        z1 = kLowPassB1 * in - kLowPassA1 * y + z2;
        z2 = kLowPassB2 * in - kLowPassA2 * y;
        v[i] = y;
        const float a = std::fabs(y);
        p = a > p ? a : p;
        const double sq = static_cast<double>(y) * static_cast<double>(y);
        if (i & 1) {
            e1 += sq;
        } else {
            e0 += sq;
        }
    }
    peak = p;
    energy = e0 + e1;
}

// Converts an amplitude to dB with 1.0 as 0 dB: 0.5 gives about -6.02. Zero, negative values and
// NaN fail the first test and give the floor without reaching log10.
float LevelDb(double value)
{
    if (!(value > 0.0))
        return kWaveLevelFloorDb;
    const double db = 20.0 * std::log10(value);
    return db < kWaveLevelFloorDb ? kWaveLevelFloorDb : static_cast<float>(db);
}

} // namespace

// Reading field by field at fixed offsets keeps struct padding and host byte order out of the
// result. EncodeWaveHeader uses the same offsets, and the two must change together.
Wave DecodeWaveHeader(const unsigned char b[kWaveHeaderBytes])
{
    Wave h;
    h.riffId = Get32(b + 0);
    h.riffSize = Get32(b + 4);
    h.waveId = Get32(b + 8);
    h.fmtId = Get32(b + 12);
    h.fmtSize = Get32(b + 16);
    h.formatTag = Get16(b + 20);
    h.numChannels = Get16(b + 22);
    h.sampleRate = Get32(b + 24);
    h.byteRate = Get32(b + 28);
    h.blockAlign = Get16(b + 32);
    h.bitsPerSample = Get16(b + 34);
    h.dataId = Get32(b + 36);
    h.dataSize = Get32(b + 40);
    return h;
}

void EncodeWaveHeader(const Wave& h, unsigned char b[kWaveHeaderBytes])
{
    Put32(b + 0, h.riffId);
    Put32(b + 4, h.riffSize);
    Put32(b + 8, h.waveId);
    Put32(b + 12, h.fmtId);
    Put32(b + 16, h.fmtSize);
    Put16(b + 20, h.formatTag);
    Put16(b + 22, h.numChannels);
    Put32(b + 24, h.sampleRate);
    Put32(b + 28, h.byteRate);
    Put16(b + 32, h.blockAlign);
    Put16(b + 34, h.bitsPerSample);
    Put32(b + 36, h.dataId);
    Put32(b + 40, h.dataSize);
}

Wave MakeWaveHeader(uint32_t sampleRate, uint32_t frames)
{
    Wave h;
    h.riffId = kRiffId;
    // riffSize leaves out the RIFF id and the size field itself, so it is 44 - 8 = 36 header bytes
    // plus the data. At four bytes per frame, 100 frames give a dataSize of 400 and a riffSize of
    // 436. The caller must keep both within 32 bits.
    h.dataSize = frames * kWaveBlockAlign;
    h.riffSize = 36 + h.dataSize;
    h.waveId = kWaveId;
    h.fmtId = kFmtId;
    h.fmtSize = kWaveFmtChunkBytes;
    h.formatTag = kWaveFormatPcm;
    h.numChannels = kWaveChannels;
    h.sampleRate = sampleRate;
    h.byteRate = sampleRate * kWaveBlockAlign;
    h.blockAlign = kWaveBlockAlign;
    h.bitsPerSample = kWaveBitsPerSample;
    h.dataId = kDataId;
    return h;
}

const char* WaveErrorText(WaveError error)
{
    switch (error) {
    case WaveError::None: return "no error";
    case WaveError::CannotOpen: return "the recording cannot be opened";
    case WaveError::NotWave: return "the file is not a recording in the WAV layout";
    case WaveError::UnsupportedFormat: return "the recording is not 16-bit two-channel PCM";
    case WaveError::BadSampleRate: return "the recording's sample rate is not valid";
    case WaveError::Truncated: return "the recording is shorter than its header says";
    case WaveError::TooLong: return "the recording is too long to analyse";
    case WaveError::Empty: return "the recording holds no frame";
    case WaveError::ReadFailed: return "the recording could not be read";
    case WaveError::WriteFailed: return "the recording could not be rewritten";
    }
    return "unknown error";
}

void SetSyncPulsLimits(SyncPuls& sync, double lowLimit, double highLimit, float gain)
{
    sync.lowLimit = lowLimit;
    sync.highLimit = highLimit;
    sync.gainFactor = gain;
}

// Expects waveFile to be open and leaves it open, success or not. On success pcmSamples is in host
// order and monoSamples has one element per frame, still to be filled by the next step; on failure
// both are freed and lastError tells why.
bool ReadWaveFile(SyncPuls& sync)
{
    Release(sync.pcmSamples);
    Release(sync.monoSamples);
    sync.waveHeader = Wave{};
    sync.byteLength = 0;
    sync.sampleCount = 0;
    auto fail = [&](WaveError e) {
        sync.lastError = e;
        Release(sync.pcmSamples);
        Release(sync.monoSamples);
        sync.byteLength = 0;
        sync.sampleCount = 0;
        return false;
    };
    std::FILE* file = sync.waveFile;
    if (file == nullptr)
        return fail(WaveError::CannotOpen);
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return fail(WaveError::ReadFailed);

    unsigned char bytes[kWaveHeaderBytes];
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, file);
    if (got != sizeof bytes) {
        if (std::ferror(file))
            return fail(WaveError::ReadFailed);
        return fail(got == 0 ? WaveError::Empty : WaveError::NotWave);
    }
    sync.waveHeader = DecodeWaveHeader(bytes);
    if (WaveError e = CheckHeader(sync.waveHeader); e != WaveError::None)
        return fail(e);

    struct stat st { };
    if (::fstat(::fileno(file), &st) != 0)
        return fail(WaveError::ReadFailed);
    const auto available = static_cast<uint64_t>(st.st_size) - kWaveHeaderBytes;
    const uint32_t dataSize = sync.waveHeader.dataSize;
    // Only missing data is refused; bytes behind the data chunk are allowed and left unread.
    if (dataSize > available)
        return fail(WaveError::Truncated);
    if (dataSize > kWaveMaxDataBytes)
        return fail(WaveError::TooLong);

    // Halving and doubling drops an odd last byte: a dataSize of 7 gives 3 samples, a byteLength
    // of 6 and 1 frame.
    sync.sampleCount = static_cast<int32_t>(dataSize / 2);
    sync.byteLength = 2 * sync.sampleCount;
    const std::size_t frames = FrameCount(sync);
    if (frames == 0)
        return fail(WaveError::Empty);

    sync.pcmSamples.resize(static_cast<std::size_t>(sync.sampleCount));
    const std::size_t read = std::fread(sync.pcmSamples.data(), sizeof(int16_t), sync.pcmSamples.size(), file);
    if (read != sync.pcmSamples.size())
        return fail(WaveError::ReadFailed); // the file shrank
    SwapSamplesToHost(sync.pcmSamples);
    sync.monoSamples.resize(frames);
    sync.lastError = WaveError::None;
    return true;
}

// The maxima that decide the channel are taken from the samples as recorded, before the opening
// frames are zeroed and a gain can clip the peaks. The zeroing comes before the write so that the
// file gets it too. Without an applicable gain the file is not touched.
bool PrepareSyncChannel(SyncPuls& sync)
{
    const std::size_t frames = std::min(FrameCount(sync), sync.pcmSamples.size() / 2);
    int16_t* pcm = sync.pcmSamples.data();

    // The channel that carries the pulse: the larger positive excursion over frames 1000..11999.
    int16_t leftMax = 0;
    int16_t rightMax = 0;
    const std::size_t probeEnd = std::min<std::size_t>(kSyncChannelProbeEnd, frames);
    for (std::size_t i = kSyncClearedFrames; i < probeEnd; ++i) {
        leftMax = std::max(leftMax, pcm[2 * i]);
        rightMax = std::max(rightMax, pcm[2 * i + 1]);
    }

    const std::size_t cleared = std::min<std::size_t>(kSyncClearedFrames, frames);
    std::fill(pcm, pcm + 2 * cleared, int16_t{0});

    if (GainApplies(sync.gainFactor)) {
        const float gain = sync.gainFactor;
        for (int16_t& s : sync.pcmSamples)
            s = ScaleSample(s, gain);
        // The stored recording carries the gain and the cleared frames.
        std::FILE* file = sync.waveFile;
        // The seek does two jobs: it returns to the header, and it is the repositioning that C
        // requires between reading and writing on one stream.
        bool ok = file != nullptr && std::fseek(file, 0, SEEK_SET) == 0;
        unsigned char bytes[kWaveHeaderBytes];
        EncodeWaveHeader(sync.waveHeader, bytes);
        ok = ok && std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
        if (ok) {
            SwapSamplesToHost(sync.pcmSamples); // to file order (nothing to do on little-endian hosts)
            ok = std::fwrite(sync.pcmSamples.data(), 1, static_cast<std::size_t>(sync.byteLength), file) ==
                static_cast<std::size_t>(sync.byteLength);
            // Back to host order, since the mono conversion below reads this buffer.
            SwapSamplesToHost(sync.pcmSamples);
        }
        ok = ok && std::fflush(file) == 0;
        if (!ok) {
            sync.lastError = WaveError::WriteFailed;
            return false;
        }
    }

    // Equal maxima select the right channel, as do two zeros from a recording with no frame past
    // the cleared stretch.
    const std::size_t channel = leftMax > rightMax ? 0 : 1;
    sync.monoSamples.resize(frames);
    float* mono = sync.monoSamples.data();
    for (std::size_t i = 0; i < frames; ++i) {
        // 32767 becomes exactly 1 and -32768 about -1.00003, so a negative peak can lie just
        // beyond full scale.
        mono[i] = static_cast<float>(pcm[2 * i + channel]) / 32767.0f;
    }
    return true;
}

// pulsePeak is set in each outcome. pulseWidth still holds the caller's value after a too low or
// too high result, and sweepMax can change only once a pulse of valid width was found.
void DetectSyncPulse(SyncPuls& sync, double& sweepMax, double& pulsePeak, int& pulseWidth, int& code)
{
    const AnalysisBuffer<float>& x = sync.monoSamples;
    const std::size_t n = x.size();
    if (n == 0) {
        sync.lastError = WaveError::Empty;
        pulsePeak = 0.0;
        pulseWidth = 0;
        code = kSyncPulseNoRecording;
        return;
    }
    const double fs = sync.waveHeader.sampleRate;
    const int minWidth = static_cast<int>(std::floor(kSyncMinWidthSeconds * fs));
    const int maxWidth = static_cast<int>(std::floor(kSyncMaxWidthSeconds * fs));

    // The peak: frame 0 (cleared by the preparation) or the first largest |x| over frames
    // 1000 up to 0.45 s; the search ends at the last frame of a shorter recording.
    const std::size_t searchEnd = std::min(static_cast<std::size_t>(kSyncSearchEndSeconds * fs), n);
    std::size_t peakAt = 0;
    float best = std::fabs(x[0]);
    for (std::size_t i = kSyncClearedFrames; i < searchEnd; ++i) {
        const float a = std::fabs(x[i]);
        if (a > best) {
            best = a;
            peakAt = i;
        }
    }
    const double peak = best;
    pulsePeak = peak;

    if (!(peak > sync.lowLimit && peak < sync.highLimit)) {
        code = peak < sync.lowLimit ? kSyncPulseTooLow : kSyncPulseTooHigh;
        return;
    }

    // The width: the frames around the peak whose value (with the peak's sign) lies above 30 %
    // of the peak, from the last frame below before it to the first frame below after it.
    const double sign = x[peakAt] > 0.0f ? 1.0 : -1.0;
    const double threshold = kSyncWidthThreshold * peak;
    // Multiplying by the sign lets a negative pulse be measured like a positive one. For a peak of
    // -0.8 and a threshold of 0.24, -0.5 counts as 0.5 and lies above, while 0.5 counts as -0.5
    // and does not.
    auto above = [&](std::size_t i) { return static_cast<double>(x[i]) * sign > threshold; };
    // With 0.1, 0.5, 0.8, 0.4 and 0.2 at frames 10 to 14 and a threshold of 0.24, begin stops at
    // 10 and end at 14. The width is 4, one more than the three frames above the threshold.
    std::size_t begin = peakAt;
    while (begin > 0 && above(begin))
        --begin;
    std::size_t end = peakAt;
    while (end + 1 < n && above(end))
        ++end;
    // A pulse still above the threshold at either end of the recording has no measurable width.
    const bool bounded = !above(begin) && !above(end);
    const std::size_t width = bounded ? end - begin : n - begin;
    pulseWidth =
        static_cast<int>(std::min<std::size_t>(width, static_cast<std::size_t>(std::numeric_limits<int>::max())));
    if (!bounded || pulseWidth < minWidth || pulseWidth > maxWidth) {
        code = kSyncPulseBadWidth;
        return;
    }

    // The sweep's peak behind the pulse; sweepMax only grows.
    const std::size_t sweepFrom = end + kSyncSweepGapFrames;
    // A recording that ends before the gap is over still counts as found; sweepMax then keeps the
    // value the caller passed in.
    if (sweepFrom < n) {
        const double sweep = AbsMax(x.data(), sweepFrom, n);
        if (sweep > sweepMax)
            sweepMax = sweep;
    }
    code = kSyncPulseFound;
}

// Opens and closes the stream itself and runs the three sync steps on it. If the file cannot be
// read or prepared, pulsePeak and pulseWidth become 0 and sweepMax is left alone.
int AnalyseSyncPulseFile(SyncPuls& sync, const char* path, double& sweepMax, double& pulsePeak, int& pulseWidth)
{
    auto fail = [&](WaveError e) {
        sync.lastError = e;
        Release(sync.pcmSamples);
        Release(sync.monoSamples);
        pulsePeak = 0.0;
        pulseWidth = 0;
        return kSyncPulseNoRecording;
    };
    const std::string name = path != nullptr ? path : "";
    WaveError error = WaveError::None;
    // Read-write is tried first because an applied gain is written back. With such a gain a file
    // that cannot be written is an error.
    std::FILE* file = OpenRecording(name, true, error);
    if (file == nullptr && !GainApplies(sync.gainFactor)) {
        file = OpenRecording(name, false, error); // nothing to write back: reading is enough
    }
    if (file == nullptr)
        return fail(error);

    sync.waveFile = file;
    const bool ok = ReadWaveFile(sync) && PrepareSyncChannel(sync);
    const bool closed = std::fclose(file) == 0;
    sync.waveFile = nullptr;
    // The detection needs only the mono samples, so the interleaved ones are freed before it runs.
    Release(sync.pcmSamples);
    if (!ok)
        return fail(sync.lastError);
    if (!closed && GainApplies(sync.gainFactor))
        return fail(WaveError::WriteFailed);

    int code = kSyncPulseNoRecording;
    DetectSyncPulse(sync, sweepMax, pulsePeak, pulseWidth, code);
    Release(sync.monoSamples);
    // Too low, too high and bad width are findings about the signal, not file errors, so lastError
    // is cleared for them.
    if (code != kSyncPulseNoRecording)
        sync.lastError = WaveError::None;
    return code;
}

void LowPassSamples(SyncPuls& sync)
{
    if (sync.monoSamples.size() < 2)
        return;
    float peak = 0.0f;
    double energy = 0.0;
    LowPassMeasured(sync.monoSamples, peak, energy);
}

// Kinds 1 and 2 append a file name to text with no separator, so a folder given there must end in
// '/'. Kind 0 takes text as the whole path and is the only kind measured unfiltered. The recording
// is not changed, and on failure rmsDb and peakDb stay as they were.
int MeasureWaveLevel(SyncPuls& sync, const char* text, int levelKind, float& rmsDb, float& peakDb)
{
    std::string path = text != nullptr ? text : "";
    if (levelKind == 2) {
        path += kTwoRmsFileName;
    } else if (levelKind == 1) {
        path += kSubRmsFileName;
    }
    auto fail = [&](WaveError e) {
        sync.lastError = e;
        Release(sync.pcmSamples);
        Release(sync.monoSamples);
        return kWaveLevelFailed;
    };
    WaveError error = WaveError::None;
    std::FILE* file = OpenRecording(path, false, error);
    if (file == nullptr)
        return fail(error);
    sync.waveFile = file;
    const bool ok = ReadWaveFile(sync);
    std::fclose(file);
    sync.waveFile = nullptr;
    if (!ok)
        return fail(sync.lastError);

    const std::size_t n = std::min(FrameCount(sync), sync.pcmSamples.size() / 2);
    const int16_t* pcm = sync.pcmSamples.data();

    // The louder channel by mean absolute sample (64-bit sums: a long recording overflows 32 bits).
    int64_t sumLeft = 0;
    int64_t sumRight = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sumLeft += std::abs(static_cast<int32_t>(pcm[2 * i]));
        sumRight += std::abs(static_cast<int32_t>(pcm[2 * i + 1]));
    }
    const auto frames = static_cast<int64_t>(n);
    // frames is at least 1, as ReadWaveFile refuses an empty recording. The division drops
    // fractions, so sums of 1050 and 1010 over 100 frames both mean 10, and a tie takes the right
    // channel.
    const std::size_t channel = sumLeft / frames > sumRight / frames ? 0 : 1;

    AnalysisBuffer<float>& x = sync.monoSamples;
    x.resize(n);
    float* v = x.data();
    for (std::size_t i = 0; i < n; ++i) {
        // The doubling is done in int and cannot overflow. 32767 gives 65534 / 65535, just under
        // 1, unlike the exact 1 of PrepareSyncChannel.
        v[i] = static_cast<float>(pcm[2 * i + channel] * 2) / 65535.0f;
    }
    Release(sync.pcmSamples);
    // Unlike ScaleSample this does not limit: a sample of 20000 is about 0.61, gain 2 makes it
    // 1.22, and as an unfiltered peak it reads about 1.7 dB.
    if (GainApplies(sync.gainFactor)) {
        const float gain = sync.gainFactor;
        for (std::size_t i = 0; i < n; ++i)
            v[i] *= gain;
    }

    const std::string folder = CalibrationSupportFolder();
    // This dump has to come before the filter, which overwrites x in place. For kind 0 the second
    // dump repeats the same values.
    WriteLevelDump(folder, kLevelDumpFileName, x);
    float peak = 0.0f;
    double total = 0.0;
    if (levelKind != 0) {
        LowPassMeasured(x, peak, total);
    } else {
        PeakAndEnergy(x.data(), n, peak, total);
    }
    WriteLevelDump(folder, kFilteredDumpFileName, x);
    // total is a sum of squares, so the root of its mean is the RMS: an unfiltered sine of
    // amplitude 1 over whole periods gives 0.707, about -3.01 dB.
    rmsDb = LevelDb(std::sqrt(total / static_cast<double>(n)));
    peakDb = LevelDb(peak);
    Release(sync.monoSamples);
    sync.lastError = WaveError::None;
    return kWaveLevelMeasured;
}
