// Analysis of the calibration's WAV recordings: the sync pulse ahead of each sine sweep, the
// sweep's peak behind it, and the peak and RMS level of a recording, optionally low-passed.
//
// Every recording has the same layout: a fixed 44-byte header (RIFF, "WAVE", a 16-byte "fmt "
// chunk of 16-bit integer PCM with two channels, then the "data" chunk header) followed by the
// frames, each a signed 16-bit left sample and a signed 16-bit right sample, little-endian.
// The analysis reads the header as one block and searches no chunks; a file that does not have
// this layout, or that is shorter than its header says, is refused with a clear error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "AnalysisBuffer.h"

// The 44-byte header of a recording, field by field in file order.
struct Wave {
    uint32_t riffId = 0;
    uint32_t riffSize = 0;
    uint32_t waveId = 0;
    uint32_t fmtId = 0;
    uint32_t fmtSize = 0;
    uint16_t formatTag = 0;
    uint16_t numChannels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint32_t dataId = 0;
    uint32_t dataSize = 0;
};

inline constexpr std::size_t kWaveHeaderBytes = 44;

// The layout's fixed values.
inline constexpr uint16_t kWaveFormatPcm = 1;
inline constexpr uint16_t kWaveChannels = 2;
inline constexpr uint16_t kWaveBitsPerSample = 16;
inline constexpr uint16_t kWaveBlockAlign = 4;
inline constexpr uint32_t kWaveFmtChunkBytes = 16;

// The sample rates a recording may carry. The recorder asks for 48000 Hz and takes what the
// device gives; a rate outside this range is a damaged header.
inline constexpr uint32_t kWaveMinSampleRate = 8000;
inline constexpr uint32_t kWaveMaxSampleRate = 192000;
// The most sample data the analysis reads: about 5.8 minutes at 48000 Hz, far beyond any
// recording of the calibration (the longest is a 4-second sweep).
inline constexpr uint32_t kWaveMaxDataBytes = 64u * 1024u * 1024u;

// Decodes and encodes the header from and to its 44 little-endian bytes.
Wave DecodeWaveHeader(const unsigned char bytes[kWaveHeaderBytes]);
void EncodeWaveHeader(const Wave& header, unsigned char bytes[kWaveHeaderBytes]);
// The header of a recording of `frames` frames at `sampleRate` in the calibration's layout.
Wave MakeWaveHeader(uint32_t sampleRate, uint32_t frames);

// Why the last analysis call could not give a result.
enum class WaveError {
    None,
    CannotOpen, // missing, unreadable, or not a regular file
    NotWave, // shorter than the header, or not RIFF/WAVE/"fmt "/"data" in the fixed places
    UnsupportedFormat, // not 16-bit integer PCM with two channels in the layout's fmt chunk
    BadSampleRate, // a rate outside the accepted range, or a byte rate that does not match it
    Truncated, // the file holds fewer bytes than its data size says
    TooLong, // more sample data than the analysis reads
    Empty, // no complete frame
    ReadFailed, // the operating system failed the read
    WriteFailed, // the gain could not be written back into the recording
};
const char* WaveErrorText(WaveError error);

// The analysis' working record. The caller makes it, sets the limits with SetSyncPulsLimits
// and passes it to the functions below, which fill the rest.
struct SyncPuls {
    std::FILE* waveFile = nullptr; // the open recording, while reading and rewriting
    Wave waveHeader; // the header as read
    int32_t byteLength = 0; // bytes of sample data read (dataSize rounded down to even)
    AnalysisBuffer<int16_t> pcmSamples; // the interleaved samples; emptied before a call returns
    AnalysisBuffer<float> monoSamples; // one value per frame of the chosen channel; emptied likewise
    int32_t sampleCount = 0; // number of 16-bit samples: dataSize / 2
    double lowLimit = 0.0; // lowest accepted pulse peak (exclusive)
    double highLimit = 0.0; // highest accepted pulse peak (exclusive)
    float gainFactor = 1.0f; // software gain, applied only when greater than 1
    WaveError lastError = WaveError::None; // why the last call failed, None after a success
};

// Result codes of AnalyseSyncPulseFile and DetectSyncPulse.
inline constexpr int kSyncPulseFound = 0; // pulse found, sweepMax updated
inline constexpr int kSyncPulseTooHigh = 2; // pulse peak at or above the high limit
inline constexpr int kSyncPulseTooLow = 3; // pulse peak below the low limit
inline constexpr int kSyncPulseBadWidth = 99; // pulse too narrow or too wide
inline constexpr int kSyncPulseNoRecording = -1; // no usable recording (see lastError)

// MeasureWaveLevel's results: 1 when the file was read, 0 when it gave no usable recording.
inline constexpr int kWaveLevelMeasured = 1;
inline constexpr int kWaveLevelFailed = 0;
// The lowest level reported: digital silence reads as this rather than minus infinity.
inline constexpr float kWaveLevelFloorDb = -200.0f;

// The sync-pulse search's constants.
inline constexpr int kSyncClearedFrames = 1000; // frames cleared before the search
inline constexpr int kSyncChannelProbeEnd = 12000; // channel choice over frames 1000..11999
inline constexpr double kSyncSearchEndSeconds = 0.45; // the pulse lies before this time
inline constexpr double kSyncMinWidthSeconds = 0.0005;
inline constexpr double kSyncMaxWidthSeconds = 0.004;
inline constexpr double kSyncWidthThreshold = 0.3; // width measured above 30 % of the peak
inline constexpr int kSyncSweepGapFrames = 2000; // the sweep starts this far behind the pulse

// The low-pass of the level measurement: a second-order recursive filter, its -3 dB point near
// 250 Hz at 48000 Hz.
inline constexpr float kLowPassB0 = 2.4135e-4f;
inline constexpr float kLowPassB1 = 4.8271e-4f;
inline constexpr float kLowPassB2 = 2.4135e-4f;
inline constexpr float kLowPassA1 = -1.9573319f;
inline constexpr float kLowPassA2 = 0.9583036f;

// The level measurement's file names below a folder, by kind.
inline constexpr const char* kTwoRmsFileName = "two_rms.wav"; // kind 2
inline constexpr const char* kSubRmsFileName = "sub_rms.wav"; // kind 1
// The dump files of the level measurement in the support folder.
inline constexpr const char* kLevelDumpFileName = "apu.txt";
inline constexpr const char* kFilteredDumpFileName = "apu_2.txt";

// Stores the sync-pulse limits and the software gain.
void SetSyncPulsLimits(SyncPuls& sync, double lowLimit, double highLimit, float gain);

// Finds the sync pulse of the recording at `path`: kSyncPulseFound with sweepMax raised to the
// sweep's peak, kSyncPulseTooHigh, kSyncPulseTooLow or kSyncPulseBadWidth; pulsePeak is set on
// every path that read the recording. With a gain above 1 the recording is rewritten with the
// gain applied (samples clamped to 16 bits) and its first 1000 frames cleared.
// A recording that cannot be used gives kSyncPulseNoRecording with pulsePeak and pulseWidth set
// to 0 and sweepMax unchanged, so that a caller looking only at the peak sees no pulse.
int AnalyseSyncPulseFile(SyncPuls& sync, const char* path, double& sweepMax, double& pulsePeak, int& pulseWidth);

// Reads the header and the samples from sync.waveFile. False (with lastError) when the file
// does not hold a complete recording in the layout.
bool ReadWaveFile(SyncPuls& sync);

// Chooses the channel of the sync pulse, clears the first frames and applies the gain (writing
// it back into sync.waveFile); fills monoSamples. False (lastError WriteFailed) when the
// rewrite failed.
bool PrepareSyncChannel(SyncPuls& sync);

// The pulse search over monoSamples (Algorithms of AnalyseSyncPulseFile).
void DetectSyncPulse(SyncPuls& sync, double& sweepMax, double& pulsePeak, int& pulseWidth, int& code);

// Measures the peak and RMS level in dB of full scale of a recording: kind 2 reads
// text + "two_rms.wav", kind 1 text + "sub_rms.wav", any other kind the file `text`; any kind
// but 0 low-passes the samples first. Writes the dump files to the support folder.
// kWaveLevelMeasured, or kWaveLevelFailed (outputs unchanged, lastError set).
int MeasureWaveLevel(SyncPuls& sync, const char* text, int levelKind, float& rmsDb, float& peakDb);

// Filters monoSamples in place with the level measurement's low-pass.
void LowPassSamples(SyncPuls& sync);
