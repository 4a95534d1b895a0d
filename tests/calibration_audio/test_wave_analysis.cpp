// The WAV analysis on recordings made here: sync pulses at known frames, tones of known level,
// silence, noise, clipping, pulses missing or too late, and damaged files. Expected values are
// worked out from the analysis' definitions (x = s / 32767 for the pulse, x = 2 s / 65535 for the
// levels, the low-pass's response from its coefficients), not taken from the code under test.
#include "WaveAnalysis.h"
#include "WaveFixtures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <sstream>

using namespace wavetest;

namespace {

// Rate of the recordings unless a test gives another; the frame numbers below mostly assume it:
// 0.45 s is frame 21600.
constexpr uint32_t kRate = 48000;

// A two-channel recording being built.
struct Recording {
    uint32_t rate = kRate;
    // Interleaved, so frame i has its left sample at 2 * i and its right one at 2 * i + 1; the
    // constructor makes all frames silent.
    std::vector<int16_t> lr;
    Recording(std::size_t frames, uint32_t r = kRate)
        : rate(r)
        , lr(2 * frames, 0)
    {
    }
    std::size_t frames() const { return lr.size() / 2; }
    int16_t& left(std::size_t i) { return lr[2 * i]; }
    int16_t& right(std::size_t i) { return lr[2 * i + 1]; }
    void Write(const std::string& path) const { WriteBytes(path, LayoutFile(rate, lr)); }
};

// A rectangular pulse of `frames` frames at `value` on one channel.
void AddPulse(Recording& r, bool onLeft, std::size_t start, std::size_t frames, int16_t value)
{
    // A pulse reaching past the end is cut there, and the frames it covers are overwritten, not
    // mixed.
    for (std::size_t i = start; i < start + frames && i < r.frames(); ++i) {
        (onLeft ? r.left(i) : r.right(i)) = value;
    }
}

// A sine of `amplitude` at `hz` on one channel over [from, to).
void AddTone(Recording& r, bool onLeft, std::size_t from, std::size_t to, double hz, double amplitude)
{
    for (std::size_t i = from; i < to && i < r.frames(); ++i) {
        // The phase counts from `from`, so the tone begins at zero wherever it is placed. The
        // rounded result must fit 16 bits, so the amplitude may be at most 32767.
        const double v = amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i - from) / r.rate);
        (onLeft ? r.left(i) : r.right(i)) = static_cast<int16_t>(std::lround(v));
    }
}

// Deterministic uniform noise of at most `amplitude` on one channel.
void AddNoise(Recording& r, bool onLeft, int amplitude, uint32_t seed)
{
    uint32_t state = seed;
    for (std::size_t i = 0; i < r.frames(); ++i) {
        state = state * 1664525u + 1013904223u;
        // The upper 16 bits are folded into -amplitude..amplitude: 300 gives 601 values from -300
        // to 300. Each frame of the channel is overwritten, so noise has to be added before pulses
        // and tones.
        const int v = static_cast<int>(state >> 16) % (2 * amplitude + 1) - amplitude;
        (onLeft ? r.left(i) : r.right(i)) = static_cast<int16_t>(v);
    }
}

// Decibels of an amplitude ratio: 0.5 gives -6.02. Zero gives minus infinity, so callers pass
// values above zero.
double Db(double v) { return 20.0 * std::log10(v); }

// Points XDG_DATA_HOME into a temporary folder, since the level measurement writes its dump files
// below it. sync_ is shared by the helpers and the test bodies: its limits and gain act on the
// next analysis, and its lastError reports the last one.
class WaveAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("XDG_DATA_HOME");
        // The old value is copied before setenv can invalidate it, and hadDataHome_ tells an unset
        // variable from an empty one.
        if (old != nullptr)
            oldDataHome_ = old;
        hadDataHome_ = old != nullptr;
        setenv("XDG_DATA_HOME", (tmp_ / "data").c_str(), 1);
        support_ = tmp_ / "data/Vartelo/KVT/VAZo";
        std::filesystem::create_directories(support_);
        SetSyncPulsLimits(sync_, 0.6, 0.95, 1.0f);
    }
    void TearDown() override
    {
        if (hadDataHome_) {
            setenv("XDG_DATA_HOME", oldDataHome_.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
    }

    struct SyncResult {
        int code;
        double sweepMax;
        double peak;
        int width;
    };
    SyncResult Analyse(const std::string& path, double sweepMax = 0.0)
    {
        // Marker values: a width or a peak of -1 after the call means that the analysis left it
        // alone. The sweep maximum is handed in, because the analysis raises it in place.
        SyncResult r{-100, sweepMax, -1.0, -1};
        r.code = AnalyseSyncPulseFile(sync_, path.c_str(), r.sweepMax, r.peak, r.width);
        return r;
    }

    TempFolder tmp_;
    std::string support_;
    SyncPuls sync_;
    std::string oldDataHome_;
    bool hadDataHome_ = false;
};

// ---------------------------------------------------------------- the sync pulse

TEST_F(WaveAnalysisTest, FindsThePulseAndTheSweepPeakBehindIt)
{
    Recording r(57600);
    AddNoise(r, true, 300, 1);
    AddNoise(r, false, 300, 2);
    AddPulse(r, false, 5000, 40, 26000); // 40 frames above 30 %: width 41
    AddTone(r, false, 9000, 57600, 997.0, 12000); // the sweep stands in as a tone
    const std::string path = tmp_ / "sync.wav";
    r.Write(path);

    // The sweep region starts 2000 frames behind the first frame below the threshold (5040).
    double expectedSweep = 0.0;
    // The tone begins at 9000, so the region's first 1960 frames hold noise of at most 300; the
    // tone sets the maximum.
    for (std::size_t i = 5040 + 2000; i < r.frames(); ++i) {
        expectedSweep = std::max(expectedSweep, std::abs(r.right(i)) / 32767.0);
    }
    const SyncResult got = Analyse(path);
    EXPECT_EQ(got.code, kSyncPulseFound);
    EXPECT_NEAR(got.peak, 26000.0 / 32767.0, 1e-6);
    EXPECT_EQ(got.width, 41);
    EXPECT_NEAR(got.sweepMax, expectedSweep, 1e-6);
    EXPECT_GT(got.sweepMax, 0.36);
    EXPECT_EQ(sync_.lastError, WaveError::None);
    EXPECT_TRUE(sync_.pcmSamples.empty());
    EXPECT_TRUE(sync_.monoSamples.empty());
}

TEST_F(WaveAnalysisTest, ANegativePulseOnTheLeftIsMeasuredTheSameWay)
{
    Recording r(57600);
    AddPulse(r, true, 3000, 2, 9000); // positive excursion makes the left channel the chosen one
    AddPulse(r, true, 6000, 30, -27000); // the pulse itself is negative
    AddPulse(r, false, 6000, 30, 8000); // a weaker copy on the right is ignored
    const std::string path = tmp_ / "neg.wav";
    r.Write(path);
    const SyncResult got = Analyse(path);
    EXPECT_EQ(got.code, kSyncPulseFound);
    EXPECT_NEAR(got.peak, 27000.0 / 32767.0, 1e-6);
    EXPECT_EQ(got.width, 31);
}

// The cases come in pairs on either side of a bound. The expected width is framesAbove + 1, so 23
// frames give the lowest accepted width of 24 at 48000 Hz.
struct WidthCase {
    uint32_t rate;
    std::size_t framesAbove;
    int expectedWidth;
    int expectedCode;
};

class PulseWidthTest : public WaveAnalysisTest, public ::testing::WithParamInterface<WidthCase> { };

TEST_P(PulseWidthTest, WidthBoundsFollowTheRate)
{
    const WidthCase c = GetParam();
    Recording r(static_cast<std::size_t>(1.2 * c.rate), c.rate);
    // 25000 reads 0.763, inside the 0.6 to 0.95 set by SetUp, so the width alone decides the code.
    AddPulse(r, false, 4000, c.framesAbove, 25000);
    const std::string path = tmp_ / "width.wav";
    r.Write(path);
    const SyncResult got = Analyse(path);
    EXPECT_EQ(got.width, c.expectedWidth);
    EXPECT_EQ(got.code, c.expectedCode);
}

// Bounds: floor(0.0005 fs) to floor(0.004 fs) frames: 24..192 at 48000 Hz, 22..176 at 44100 Hz.
INSTANTIATE_TEST_SUITE_P(
    Bounds, PulseWidthTest,
    ::testing::Values(WidthCase{48000, 22, 23, kSyncPulseBadWidth}, WidthCase{48000, 23, 24, kSyncPulseFound},
                      WidthCase{48000, 191, 192, kSyncPulseFound}, WidthCase{48000, 192, 193, kSyncPulseBadWidth},
                      WidthCase{44100, 20, 21, kSyncPulseBadWidth}, WidthCase{44100, 21, 22, kSyncPulseFound},
                      WidthCase{44100, 175, 176, kSyncPulseFound}, WidthCase{44100, 176, 177, kSyncPulseBadWidth}));

struct LimitCase {
    int16_t sample;
    double low; // NaN: the limit is the analysis' own reading of the sample
    double high;
    int expectedCode;
};

class PulseLimitTest : public WaveAnalysisTest, public ::testing::WithParamInterface<LimitCase> { };

TEST_P(PulseLimitTest, PeakMustLieStrictlyBetweenTheLimits)
{
    const LimitCase c = GetParam();
    // Divided in float and then widened, to match the analysis' own reading; a double division
    // would differ in the last digits and miss the exact equality that the NaN cases test.
    const double reading = static_cast<float>(c.sample) / 32767.0f; // x / 32767 in single precision
    SetSyncPulsLimits(sync_, std::isnan(c.low) ? reading : c.low, std::isnan(c.high) ? reading : c.high, 1.0f);
    Recording r(57600);
    AddPulse(r, false, 4000, 40, c.sample);
    // The tone reads up to 0.153, more than the 0.125 handed in, so a sweep search after a refused
    // peak would show in sweepMax.
    AddTone(r, false, 8000, 57600, 500.0, 5000);
    const std::string path = tmp_ / "limit.wav";
    r.Write(path);
    const SyncResult got = Analyse(path, 0.125);
    EXPECT_EQ(got.code, c.expectedCode);
    EXPECT_DOUBLE_EQ(got.peak, reading);
    if (c.expectedCode != kSyncPulseFound) {
        EXPECT_EQ(got.width, -1) << "the width is left alone when the peak is refused";
        EXPECT_EQ(got.sweepMax, 0.125);
    }
}

// 26214 reads 0.80001 and passes; 31000 reads 0.94607 and is too high. A peak exactly on either
// limit gives too high, so too low is left for peaks below the low limit.
INSTANTIATE_TEST_SUITE_P(Limits, PulseLimitTest,
                         ::testing::Values(LimitCase{26214, 0.7, 0.9, kSyncPulseFound},
                                           LimitCase{19660, 0.7, 0.9, kSyncPulseTooLow}, // 0.59998
                                           LimitCase{22937, NAN, 0.9, kSyncPulseTooHigh}, // equal to the low limit
                                           LimitCase{29491, 0.7, NAN, kSyncPulseTooHigh}, // equal to the high limit
                                           LimitCase{31000, 0.7, 0.9, kSyncPulseTooHigh},
                                           LimitCase{32767, 0.5, 1.1, kSyncPulseFound})); // full scale reads 1.0

TEST_F(WaveAnalysisTest, AFullScaleSampleReadsAsOneInThePulseSearch)
{
    Recording r(30000);
    AddPulse(r, false, 2000, 30, 32767);
    const std::string path = tmp_ / "fs.wav";
    r.Write(path);
    SetSyncPulsLimits(sync_, 0.5, 1.5, 1.0f);
    // 32767 / 32767 is exactly 1, so no tolerance is needed; the levels divide by 65535 instead
    // and read 0.999985 for the same sample.
    EXPECT_EQ(Analyse(path).peak, 1.0);
}

TEST_F(WaveAnalysisTest, ThePulseIsNotSoughtInTheFirstThousandFramesNorAfterTheSearchWindow)
{
    Recording r(57600);
    AddNoise(r, false, 1000, 7);
    AddPulse(r, false, 200, 40, 28000); // cleared before the search
    AddPulse(r, false, 21700, 40, 28000); // after 0.45 s (frame 21600)
    double noiseMax = 0.0;
    // The same bounds as the search: frame 1000 up to 0.45 * 48000 = 21600, the end excluded.
    for (std::size_t i = 1000; i < 21600; ++i)
        noiseMax = std::max(noiseMax, std::abs(r.right(i)) / 32767.0);
    const std::string path = tmp_ / "late.wav";
    r.Write(path);
    const SyncResult got = Analyse(path);
    // Either pulse would read 0.8545 and be found, whereas the noise stays at or below 0.0305; too
    // low shows that both were passed over.
    EXPECT_EQ(got.code, kSyncPulseTooLow);
    EXPECT_NEAR(got.peak, noiseMax, 1e-6);
}

TEST_F(WaveAnalysisTest, AMissingPulseGivesTooLow)
{
    Recording r(57600);
    AddNoise(r, true, 200, 3);
    AddNoise(r, false, 200, 4);
    const std::string path = tmp_ / "nopulse.wav";
    r.Write(path);
    EXPECT_EQ(Analyse(path).code, kSyncPulseTooLow);
}

TEST_F(WaveAnalysisTest, SweepMaxOnlyGrows)
{
    Recording r(57600);
    AddPulse(r, false, 4000, 40, 26000);
    AddTone(r, false, 8000, 57600, 440.0, 9830); // about 0.3
    const std::string path = tmp_ / "grow.wav";
    r.Write(path);
    const SyncResult first = Analyse(path, 0.0);
    EXPECT_EQ(first.code, kSyncPulseFound);
    EXPECT_NEAR(first.sweepMax, 9830.0 / 32767.0, 1e-4);
    // The second call starts from 0.8, above the tone's 0.3, and must leave it, so that several
    // analyses can collect one maximum.
    const SyncResult second = Analyse(path, 0.8);
    EXPECT_EQ(second.code, kSyncPulseFound);
    EXPECT_EQ(second.sweepMax, 0.8);
}

TEST_F(WaveAnalysisTest, ShortRecordingsAreSearchedOnlyAsFarAsTheyGo)
{
    // Shorter than the cleared frames: nothing is left to find.
    Recording tiny(800);
    AddPulse(tiny, false, 100, 40, 26000);
    tiny.Write(tmp_ / "tiny.wav");
    const SyncResult a = Analyse(tmp_ / "tiny.wav", 0.25);
    EXPECT_EQ(a.code, kSyncPulseTooLow);
    // The whole recording lies inside the 1000 cleared frames, so the pulse at 100 is gone and the
    // peak reads zero.
    EXPECT_EQ(a.peak, 0.0);

    // A pulse near the end: found, with no sweep region behind it.
    Recording shortOne(5000);
    AddPulse(shortOne, false, 3000, 40, 26000);
    shortOne.Write(tmp_ / "short.wav");
    const SyncResult b = Analyse(tmp_ / "short.wav", 0.25);
    EXPECT_EQ(b.code, kSyncPulseFound);
    EXPECT_EQ(b.width, 41);
    // The first frame below the threshold is 3040 and the region would start at 5040, past the
    // 5000 frames, so the value handed in stays.
    EXPECT_EQ(b.sweepMax, 0.25);

    // A pulse still high at the last frame has no measurable width.
    Recording cut(1100);
    // The pulse fills frames 1060 to 1099, the last ones, so no later frame falls below the
    // threshold.
    AddPulse(cut, false, 1060, 40, 26000);
    cut.Write(tmp_ / "cut.wav");
    EXPECT_EQ(Analyse(tmp_ / "cut.wav").code, kSyncPulseBadWidth);
}

TEST_F(WaveAnalysisTest, GainIsWrittenBackClampedWithTheFirstFramesCleared)
{
    Recording r(30000);
    AddNoise(r, true, 2000, 5);
    AddNoise(r, false, 2000, 6);
    r.right(10) = 12345; // inside the cleared frames
    r.right(5000) = 30000; // 45000: held at 32767
    r.left(5001) = -30000; // -45000: held at -32768
    r.right(5002) = 1001; // 1501.5: truncated to 1501
    r.left(5003) = -1001; // -1501.5: truncated to -1501
    const std::string path = tmp_ / "gain.wav";
    r.Write(path);

    std::vector<int16_t> expected = r.lr;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // i counts samples, not frames: 2000 samples are the first 1000 frames of both channels.
        if (i < 2000) {
            expected[i] = 0;
            continue;
        }
        // Cut towards zero before clamping: 1001 * 1.5 = 1501.5 gives 1501, and 30000 * 1.5 =
        // 45000 is held at 32767 instead of wrapping.
        const double v = std::trunc(expected[i] * 1.5);
        expected[i] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
    }
    SetSyncPulsLimits(sync_, 0.6, 0.95, 1.5f);
    Analyse(path);
    const std::vector<unsigned char> after = ReadBytes(path);
    ASSERT_EQ(after.size(), 44 + r.lr.size() * 2);
    const std::vector<unsigned char> header = LayoutHeader(kRate, static_cast<uint32_t>(r.lr.size() * 2));
    EXPECT_TRUE(std::equal(header.begin(), header.end(), after.begin()));
    EXPECT_EQ(SamplesOf(after), expected);
    // 2 * 5000 + 1 is the right sample of frame 5000. The two clamped samples are also checked
    // against plain numbers, apart from the computed expectation.
    EXPECT_EQ(SamplesOf(after)[2 * 5000 + 1], 32767);
    EXPECT_EQ(SamplesOf(after)[2 * 5001], -32768);
}

TEST_F(WaveAnalysisTest, WithoutGainTheRecordingIsNotChanged)
{
    Recording r(30000);
    AddNoise(r, false, 2000, 9);
    // The pulse lies in the frames that are cleared before the search, so writing the cleared
    // samples back would change the file.
    AddPulse(r, false, 100, 30, 20000);
    const std::string path = tmp_ / "nogain.wav";
    r.Write(path);
    const std::vector<unsigned char> before = ReadBytes(path);
    // A gain below 1 must leave the file alone just as 1 does; the rewrite belongs to gains above
    // 1.
    for (float gain : {1.0f, 0.5f}) {
        SetSyncPulsLimits(sync_, 0.6, 0.95, gain);
        Analyse(path);
        EXPECT_EQ(ReadBytes(path), before) << "gain " << gain;
    }
}

TEST_F(WaveAnalysisTest, TheGainRaisesTheMeasuredPulse)
{
    Recording r(30000);
    AddPulse(r, false, 4000, 40, 16000);
    const std::string path = tmp_ / "gainpulse.wav";
    r.Write(path);
    // Without a gain 16000 reads 0.488 and would be too low; 16000 * 1.6 = 25600 reads 0.781,
    // inside the limits.
    SetSyncPulsLimits(sync_, 0.6, 0.95, 1.6f);
    const SyncResult got = Analyse(path);
    EXPECT_EQ(got.code, kSyncPulseFound);
    EXPECT_NEAR(got.peak, 25600.0 / 32767.0, 1e-6);
}

// ---------------------------------------------------------------- levels

class WaveLevelTest : public WaveAnalysisTest {
protected:
    struct Level {
        int result;
        float rms;
        float peak;
    };
    // The text is the whole file name for kinds 0 and 4, and the folder for kinds 1 and 2, whose
    // file names the measurement appends.
    Level Measure(const std::string& text, int kind)
    {
        Level l{-100, 123.0f, 456.0f};
        l.result = MeasureWaveLevel(sync_, text.c_str(), kind, l.rms, l.peak);
        return l;
    }
    // The level of the samples as the measurement reads them, worked out in double precision.
    static std::pair<double, double> ReferenceLevels(const std::vector<int16_t>& channel, double gain = 1.0)
    {
        // The channel must be neither empty nor silent: the mean divides by its size, and Db of
        // zero is not finite.
        double sum = 0.0;
        double peak = 0.0;
        for (int16_t s : channel) {
            // Spreads the 16-bit range over 65535 steps: 16384 gives 0.500008 and -32768 gives
            // -1.000015.
            const double x = 2.0 * s / 65535.0 * gain;
            sum += x * x;
            peak = std::max(peak, std::abs(x));
        }
        return {Db(std::sqrt(sum / channel.size())), Db(peak)};
    }
    static std::vector<int16_t> Channel(const Recording& r, bool left)
    {
        std::vector<int16_t> c;
        for (std::size_t i = 0; i < r.frames(); ++i)
            c.push_back(r.lr[2 * i + (left ? 0 : 1)]);
        return c;
    }
};

TEST_F(WaveLevelTest, AToneOfKnownLevel)
{
    Recording r(192000);
    AddTone(r, false, 0, r.frames(), 1000.0, 16384); // 48 frames a period, 4000 whole periods
    // The left noise is far weaker than the tone, so the measurement has to choose the right
    // channel.
    AddNoise(r, true, 100, 11);
    const std::string path = tmp_ / "tone.wav";
    r.Write(path);
    const Level l = Measure(path, 0);
    ASSERT_EQ(l.result, kWaveLevelMeasured);
    const double amplitude = 2.0 * 16384 / 65535.0;
    EXPECT_NEAR(l.peak, Db(amplitude), 1e-4);
    // A whole number of periods makes the sine's rms amplitude / sqrt(2): about -6.02 dB for the
    // peak and -9.03 dB for the rms.
    EXPECT_NEAR(l.rms, Db(amplitude / std::sqrt(2.0)), 1e-3);
}

TEST_F(WaveLevelTest, NoiseMatchesItsSampleByReferenceLevel)
{
    Recording r(96000);
    AddNoise(r, true, 8000, 21);
    AddNoise(r, false, 3000, 22);
    const std::string path = tmp_ / "noise.wav";
    r.Write(path);
    const auto [rms, peak] = ReferenceLevels(Channel(r, true));
    const Level l = Measure(path, 0);
    ASSERT_EQ(l.result, kWaveLevelMeasured);
    EXPECT_NEAR(l.rms, rms, 1e-3);
    EXPECT_NEAR(l.peak, peak, 1e-4);
}

TEST_F(WaveLevelTest, SilenceGivesTheFloorNotMinusInfinity)
{
    Recording r(48000);
    const std::string path = tmp_ / "silence.wav";
    r.Write(path);
    const Level l = Measure(path, 0);
    ASSERT_EQ(l.result, kWaveLevelMeasured);
    EXPECT_EQ(l.rms, kWaveLevelFloorDb);
    EXPECT_EQ(l.peak, kWaveLevelFloorDb);
    EXPECT_TRUE(std::isfinite(l.rms));
}

TEST_F(WaveLevelTest, AClippedSignalReadsJustAboveFullScale)
{
    Recording r(48000);
    // 24 frames at one limit and 24 at the other make a full-scale square wave of 1000 Hz, with as
    // many samples of either sign.
    for (std::size_t i = 0; i < r.frames(); ++i)
        r.right(i) = (i / 24) % 2 ? -32768 : 32767;
    const std::string path = tmp_ / "clip.wav";
    r.Write(path);
    const Level l = Measure(path, 0);
    ASSERT_EQ(l.result, kWaveLevelMeasured);
    EXPECT_NEAR(l.peak, Db(65536.0 / 65535.0), 1e-5); // -32768 reads 1.0000153
    EXPECT_GT(l.peak, 0.0f);
    // Half the frames read 65534 / 65535 and half 65536 / 65535, so the rms is the root of the
    // mean of the two squares, close to 0 dB.
    EXPECT_NEAR(l.rms, Db(std::sqrt((std::pow(65534.0 / 65535, 2) + std::pow(65536.0 / 65535, 2)) / 2)), 1e-4);
}

TEST_F(WaveLevelTest, TheLouderChannelIsChosenOverALongRecording)
{
    // 192000 frames of |32767| sum to 6.3e9: past 32 bits, which would make the right channel look
    // louder than the left.
    Recording r(192000);
    for (std::size_t i = 0; i < r.frames(); ++i) {
        // The left sum of magnitudes, 192000 * 32767 = 6291264000, would leave 1996296704 after
        // wrapping at 32 bits, below the right channel's 3840000000, which still fits.
        r.left(i) = i % 2 ? 32767 : -32767;
        r.right(i) = i % 2 ? 20000 : -20000;
    }
    const std::string path = tmp_ / "long.wav";
    r.Write(path);
    const Level l = Measure(path, 0);
    ASSERT_EQ(l.result, kWaveLevelMeasured);
    EXPECT_NEAR(l.peak, Db(65534.0 / 65535.0), 1e-4);
    EXPECT_NEAR(l.rms, Db(65534.0 / 65535.0), 1e-4);
}

TEST_F(WaveLevelTest, GainScalesTheLevelButNotTheFile)
{
    Recording r(48000);
    AddTone(r, false, 0, r.frames(), 1000.0, 8000);
    const std::string path = tmp_ / "gainlevel.wav";
    r.Write(path);
    const std::vector<unsigned char> before = ReadBytes(path);
    // Unlike in the pulse search, a gain above 1 acts here on the reading alone: 8000 reads 0.488
    // with it, and the file keeps its samples.
    SetSyncPulsLimits(sync_, 0.7, 0.9, 2.0f);
    const auto [rms, peak] = ReferenceLevels(Channel(r, false), 2.0);
    const Level l = Measure(path, 0);
    EXPECT_NEAR(l.rms, rms, 1e-3);
    EXPECT_NEAR(l.peak, peak, 1e-4);
    EXPECT_EQ(ReadBytes(path), before);
}

// The low-pass' gain at `hz`, from its coefficients.
double LowPassGainDb(double hz, double rate)
{
    // z1 is the delay of one frame at this frequency, a point on the unit circle; z2 is the delay
    // of two.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / rate);
    const std::complex<double> z2 = z1 * z1;
    // The response is the feed-forward sum over the feedback sum. At 0 Hz it is 9.6541e-4 /
    // 9.717e-4 = 0.9935, or -0.06 dB.
    const std::complex<double> h =
        (2.4135e-4 + 4.8271e-4 * z1 + 2.4135e-4 * z2) / (1.0 - 1.9573319 * z1 + 0.9583036 * z2);
    return Db(std::abs(h));
}

struct LowPassCase {
    int kind;
    const char* file; // below the folder for kinds 1 and 2; the whole name otherwise
    double hz;
};

class LowPassTest : public WaveLevelTest, public ::testing::WithParamInterface<LowPassCase> { };

TEST_P(LowPassTest, FilteredLevelFollowsTheFilterResponse)
{
    const LowPassCase c = GetParam();
    Recording r(192000);
    AddTone(r, true, 0, r.frames(), c.hz, 16000);
    // The folder's name ends in a slash because kinds 1 and 2 append their file name directly to
    // the text.
    const std::string folder = tmp_ / "lp/";
    std::filesystem::create_directories(folder);
    r.Write(folder + c.file);
    const std::string text = c.kind == 1 || c.kind == 2 ? folder : folder + c.file;
    const Level l = Measure(text, c.kind);
    ASSERT_EQ(l.result, kWaveLevelMeasured);
    // The sine's rms before the filter; a linear filter adds its gain in decibels, so the expected
    // level is a sum.
    const double input = Db(2.0 * 16000 / 65535.0 / std::sqrt(2.0));
    // Over 4 s the filter's start-up hardly counts.
    EXPECT_NEAR(l.rms, input + LowPassGainDb(c.hz, kRate), 0.05) << c.hz << " Hz";
    EXPECT_NE(ReadText(support_ + "/apu.txt"), ReadText(support_ + "/apu_2.txt"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, LowPassTest,
                         ::testing::Values(LowPassCase{1, "sub_rms.wav", 60.0}, LowPassCase{1, "sub_rms.wav", 1000.0},
                                           LowPassCase{2, "two_rms.wav", 250.0}, LowPassCase{4, "phase.wav", 2000.0}));

TEST_F(WaveLevelTest, TheFilterCutsAboveItsCorner)
{
    // The coefficients themselves: unity at DC, about -3 dB near 250 Hz, steep above.
    EXPECT_NEAR(LowPassGainDb(1.0, kRate), 0.0, 0.1);
    EXPECT_NEAR(LowPassGainDb(250.0, kRate), -3.0, 0.6);
    EXPECT_LT(LowPassGainDb(2000.0, kRate), -30.0);
}

TEST_F(WaveLevelTest, KindZeroDoesNotFilterAndWritesTwoEqualDumps)
{
    Recording r(6);
    // Both extremes, zero, half scale and two tiny values exercise the number format; the right
    // channel stays silent, so the left one is dumped.
    const int16_t left[] = {32767, -32768, 0, 16384, -1, 2};
    for (std::size_t i = 0; i < 6; ++i)
        r.left(i) = left[i];
    const std::string path = tmp_ / "dump.wav";
    r.Write(path);
    ASSERT_EQ(Measure(path, 0).result, kWaveLevelMeasured);
    const std::string dump = ReadText(support_ + "/apu.txt");
    EXPECT_EQ(dump, ReadText(support_ + "/apu_2.txt"));
    // Six values, each followed by a tab, then one line feed.
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(dump.back(), '\n');
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\t'), 6);
    std::istringstream in(dump);
    for (int16_t s : left) {
        double v = 0;
        in >> v;
        // The dump keeps six significant digits, so a value near 1 is off by 5e-6 at most, for
        // example 1.0000153 written as 1.00002.
        EXPECT_NEAR(v, 2.0 * s / 65535.0, 5e-6 * std::max(1.0, std::abs(v)));
    }
    EXPECT_NE(dump.find("0.999985"), std::string::npos); // 65534 / 65535 in six digits
}

TEST_F(WaveLevelTest, WithoutASupportFolderTheDumpsAreSkipped)
{
    // SetUp made the folder; removing it must cost the dumps and not the measurement.
    std::filesystem::remove_all(support_);
    Recording r(4800);
    AddTone(r, false, 0, r.frames(), 1000.0, 8000);
    const std::string path = tmp_ / "nodump.wav";
    r.Write(path);
    EXPECT_EQ(Measure(path, 4).result, kWaveLevelMeasured);
    EXPECT_FALSE(std::filesystem::exists(support_ + "/apu.txt"));
}

// ---------------------------------------------------------------- damaged and foreign files

struct BadFile {
    // The label also becomes the test's name, so labels must stay distinct after characters other
    // than letters and digits turn into underscores.
    const char* label;
    WaveError expected;
    // Makes the file at the path (a layout file of 2000 frames is given to change).
    void (*make)(const std::string& path, std::vector<unsigned char> good);
};

void WriteChanged(const std::string& path, std::vector<unsigned char> bytes, std::size_t at, uint32_t v, int size)
{
    // Size 2 changes a 16-bit field and other values a 32-bit one; `at` is the byte offset, such
    // as 22 for the channel count.
    if (size == 2) {
        Put16(bytes, at, static_cast<uint16_t>(v));
    } else {
        Put32(bytes, at, v);
    }
    WriteBytes(path, bytes);
}

// Each entry pairs a way to make the file with the error that both analyses must report. The fifo
// has no writer, so an open that waits for one would never return.
const BadFile kBadFiles[] = {
    {"missing", WaveError::CannotOpen, [](const std::string&, std::vector<unsigned char>) {}},
    {"folder", WaveError::CannotOpen, [](const std::string& p, std::vector<unsigned char>) { mkdir(p.c_str(), 0700); }},
    {"fifo", WaveError::CannotOpen, [](const std::string& p, std::vector<unsigned char>) { mkfifo(p.c_str(), 0600); }},
    {"empty", WaveError::Empty, [](const std::string& p, std::vector<unsigned char>) { WriteBytes(p, {}); }},
    {"shorter than the header", WaveError::NotWave,
     [](const std::string& p, std::vector<unsigned char> g) {
         g.resize(20);
         WriteBytes(p, g);
     }},
    {"text", WaveError::NotWave,
     [](const std::string& p, std::vector<unsigned char>) {
         // The text is longer than the 44 header bytes, so it has to be refused for its content
         // and not for its size.
         const std::string t = "This is not a recording, only a line of text that is long enough.\n";
         WriteBytes(p, std::vector<unsigned char>(t.begin(), t.end()));
     }},
    {"header only", WaveError::Empty,
     [](const std::string& p, std::vector<unsigned char>) { WriteBytes(p, LayoutHeader(48000, 0)); }},
    {"less than a frame", WaveError::Empty,
     [](const std::string& p, std::vector<unsigned char>) {
         // A frame takes 4 bytes; with 3, the header and the file agree but hold no whole frame.
         auto f = LayoutHeader(48000, 3);
         f.insert(f.end(), {1, 2, 3});
         WriteBytes(p, f);
     }},
    {"truncated", WaveError::Truncated,
     [](const std::string& p, std::vector<unsigned char> g) {
         g.resize(44 + 4000);
         WriteBytes(p, g);
     }},
    {"huge data size", WaveError::Truncated,
     [](const std::string& p, std::vector<unsigned char> g) { WriteChanged(p, g, 40, 0xFFFFFFF0u, 4); }},
    {"RIFX", WaveError::NotWave,
     [](const std::string& p, std::vector<unsigned char> g) {
         g[3] = 'X';
         WriteBytes(p, g);
     }},
    {"not WAVE", WaveError::NotWave,
     [](const std::string& p, std::vector<unsigned char> g) {
         g[8] = 'A';
         WriteBytes(p, g);
     }},
    {"fmt chunk of 18", WaveError::UnsupportedFormat,
     [](const std::string& p, std::vector<unsigned char> g) { WriteChanged(p, g, 16, 18, 4); }},
    {"float samples", WaveError::UnsupportedFormat,
     [](const std::string& p, std::vector<unsigned char> g) { WriteChanged(p, g, 20, 3, 2); }},
    {"one channel", WaveError::UnsupportedFormat,
     [](const std::string& p, std::vector<unsigned char> g) { WriteChanged(p, g, 22, 1, 2); }},
    {"24-bit", WaveError::UnsupportedFormat,
     [](const std::string& p, std::vector<unsigned char> g) { WriteChanged(p, g, 34, 24, 2); }},
    {"rate 0", WaveError::BadSampleRate,
     [](const std::string& p, std::vector<unsigned char> g) {
         // Both rates go to 0, so byte rate = rate * 4 still holds and the refusal has to come
         // from the rate itself.
         Put32(g, 24, 0);
         Put32(g, 28, 0);
         WriteBytes(p, g);
     }},
    {"rate 1 MHz", WaveError::BadSampleRate,
     [](const std::string& p, std::vector<unsigned char> g) {
         Put32(g, 24, 1000000);
         Put32(g, 28, 4000000);
         WriteBytes(p, g);
     }},
    {"byte rate not rate x 4", WaveError::BadSampleRate,
     [](const std::string& p, std::vector<unsigned char> g) { WriteChanged(p, g, 28, 96000, 4); }},
    {"another chunk before the data", WaveError::NotWave,
     [](const std::string& p, std::vector<unsigned char> g) {
         // The data chunk's name becomes LIST: the analysis is expected to refuse the file instead
         // of skipping on to a later chunk.
         g[36] = 'L';
         g[37] = 'I';
         g[38] = 'S';
         g[39] = 'T';
         WriteBytes(p, g);
     }},
    {"more data than is analysed", WaveError::TooLong,
     [](const std::string& p, std::vector<unsigned char> g) {
         g.resize(44);
         // One frame more than the limit. The file is extended to match below, so that it does not
         // count as truncated.
         Put32(g, 40, kWaveMaxDataBytes + 4);
         WriteBytes(p, g);
         ASSERT_EQ(truncate(p.c_str(), 44 + kWaveMaxDataBytes + 4), 0); // sparse: no disk used
     }},
};

class BadFileTest : public WaveAnalysisTest, public ::testing::WithParamInterface<BadFile> { };

TEST_P(BadFileTest, GivesAClearFailureAndChangesNothing)
{
    const BadFile& c = GetParam();
    Recording good(2000);
    AddPulse(good, false, 1200, 40, 26000);
    // The noise covers the first 1000 frames as well, so clearing those or applying the gain would
    // change the file.
    AddNoise(good, true, 1000, 3);
    const std::string path = tmp_ / "bad.wav";
    c.make(path, LayoutFile(kRate, good.lr));
    struct stat st { };
    // The sparse 64 MiB file is compared by size and time, the others byte for byte.
    const bool regular = lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const bool small = regular && st.st_size < (1 << 20);
    const std::vector<unsigned char> before = small ? ReadBytes(path) : std::vector<unsigned char>{};

    SetSyncPulsLimits(sync_, 0.6, 0.95, 2.0f); // a gain, so a rewrite would show
    // On failure sweepMax keeps its value while peak and width must be set to 0, so all three
    // start at other values.
    double sweepMax = 0.33;
    double peak = 0.8;
    int width = 77;
    EXPECT_EQ(AnalyseSyncPulseFile(sync_, path.c_str(), sweepMax, peak, width), kSyncPulseNoRecording);
    EXPECT_EQ(sync_.lastError, c.expected) << WaveErrorText(sync_.lastError);
    EXPECT_EQ(peak, 0.0) << "callers looking at the peak must see no pulse";
    EXPECT_EQ(width, 0);
    EXPECT_EQ(sweepMax, 0.33);

    // Kinds 0 and 4 take the path as it is; 1 and 2 would append a name and fail for a missing
    // file instead.
    for (int kind : {0, 4}) {
        // Unlike the pulse search, the level measurement leaves its outputs untouched on failure.
        float rms = 1.5f;
        float pk = 2.5f;
        EXPECT_EQ(MeasureWaveLevel(sync_, path.c_str(), kind, rms, pk), kWaveLevelFailed);
        EXPECT_EQ(sync_.lastError, c.expected);
        EXPECT_EQ(rms, 1.5f);
        EXPECT_EQ(pk, 2.5f);
    }
    if (small) {
        EXPECT_EQ(ReadBytes(path), before);
    } else if (regular) {
        struct stat now { };
        ASSERT_EQ(lstat(path.c_str(), &now), 0);
        EXPECT_EQ(now.st_size, st.st_size);
        EXPECT_EQ(now.st_mtim.tv_nsec, st.st_mtim.tv_nsec);
    }
    EXPECT_TRUE(sync_.pcmSamples.empty());
    EXPECT_TRUE(sync_.monoSamples.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& info) {
                             // GoogleTest takes letters, digits and underscores in parameter
                             // names, so "24-bit" becomes "24_bit".
                             std::string name;
                             for (const char* p = info.param.label; *p; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

TEST_F(WaveAnalysisTest, KindsOneAndTwoLookForTheirFileInTheFolder)
{
    Recording r(4800);
    AddTone(r, false, 0, r.frames(), 100.0, 8000);
    const std::string folder = tmp_ / "kinds/";
    std::filesystem::create_directories(folder);
    r.Write(folder + "sub_rms.wav");
    float rms = 0.0f;
    float peak = 0.0f;
    EXPECT_EQ(MeasureWaveLevel(sync_, folder.c_str(), 1, rms, peak), kWaveLevelMeasured);
    EXPECT_EQ(MeasureWaveLevel(sync_, folder.c_str(), 2, rms, peak), kWaveLevelFailed); // no two_rms.wav
    EXPECT_EQ(sync_.lastError, WaveError::CannotOpen);
    EXPECT_EQ(MeasureWaveLevel(sync_, nullptr, 0, rms, peak), kWaveLevelFailed);
}

TEST(WaveHeader, EncodesTheLayoutTable)
{
    unsigned char bytes[kWaveHeaderBytes];
    // MakeWaveHeader takes frames and LayoutHeader takes bytes: 1000 frames * 4 = 4000 bytes.
    EncodeWaveHeader(MakeWaveHeader(44100, 1000), bytes);
    const std::vector<unsigned char> expected = LayoutHeader(44100, 4000);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes));
    // Decoding starts from the hand-laid bytes and not from EncodeWaveHeader's, so that a mistake
    // shared by both directions cannot cancel out. 44100 * 4 = 176400 and 36 + 4000 = 4036.
    const Wave back = DecodeWaveHeader(expected.data());
    EXPECT_EQ(back.sampleRate, 44100u);
    EXPECT_EQ(back.byteRate, 176400u);
    EXPECT_EQ(back.riffSize, 4036u);
    EXPECT_EQ(back.dataSize, 4000u);
}

} // namespace
