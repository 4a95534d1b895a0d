// The phase alignment's rules and its recording worker without Qt (threaded: ThreadSanitizer in
// CI): which tone levels are accepted, the one raise of the system level, the sweep's result,
// the "rms.txt" lines, and the worker's recording saved, or abandoned by a stop in bounded time
// with nothing saved. Recordings come from ALSA's file plug-in.
#include "CQuRecorder.h"
#include "PhaseAlignment.h"
#include "PreparedRecordings.h"
#include "WaveAnalysis.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace calibration;
namespace fs = std::filesystem;

namespace {

TEST(PhaseAlignmentRules, ToneAcceptanceIsStrictAndAFailedMeasurementIsAnError)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int measured;
        float level, idle;
        ToneLevel expected;
    } cases[] = {
        {kWaveLevelMeasured, -30.0f, -50.0f, ToneLevel::Accepted},
        {kWaveLevelMeasured, -37.0f, -60.0f, ToneLevel::TooLow}, // exactly the floor
        {kWaveLevelMeasured, -36.9f, -60.0f, ToneLevel::Accepted},
        {kWaveLevelMeasured, -30.0f, -32.0f, ToneLevel::TooLow}, // exactly idle + 2
        {kWaveLevelMeasured, -29.9f, -32.0f, ToneLevel::Accepted},
        {kWaveLevelMeasured, kWaveLevelFloorDb, -60.0f, ToneLevel::TooLow}, // silence
        {kWaveLevelMeasured, nan, -60.0f, ToneLevel::TooLow},
        {kWaveLevelFailed, -10.0f, -60.0f, ToneLevel::Failed}, // a stale level does not pass
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.measured << " " << c.level << " " << c.idle);
        EXPECT_EQ(JudgeToneLevel(c.measured, c.level, c.idle), c.expected);
    }
}

TEST(PhaseAlignmentRules, OneRaiseOfTheLevelIsHeldAtMinus20)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float idle, level;
        int expected;
    } cases[] = {
        {-36.0f, -35.0f, -40}, // 2 x trunc(5)
        {-36.0f, -34.9f, -42}, // trunc(4.9) = 4
        {-20.0f, -30.0f, -20}, // would be -18
        {-60.0f, -37.5f, -20}, // below the floor
        {-60.0f, -inf, -20},   {-60.0f, -37.0f, -20}, // 2 x 29 from -50 is past the cap
        {-40.0f, -37.0f, -44}, // at the floor: 2 x trunc(3)
        {-90.0f, -37.0f, -20}, // the formula would lower the level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.idle << " " << c.level);
        EXPECT_EQ(RaisedPhaseLevel(kPhaseStartLevel, c.idle, c.level), c.expected);
    }
}

// Levels with their quietest at `quietest` (others 6 dB louder), `base` dB at the quietest.
PhaseSweep SweepWithQuietest(int quietest, float base)
{
    PhaseSweep sweep;
    sweep.reset();
    for (int step = kPhaseFirstStep; step <= kPhaseLastStep; ++step)
        sweep.add(step, step == quietest ? base : base + 6.0f);
    return sweep;
}

TEST(PhaseAlignmentRules, TheSubwooferKeepsThePhaseOppositeTheQuietestStep)
{
    struct Case {
        int quietest;
        int degrees;
    } cases[] = {{0, -180}, {-5, 105}, {3, -135}, {-12, 0}, {12, 0}, {1, -165}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quietest);
        for (float base : {-40.0f, 3.0f}) { // also when every step measures above 0 dB
            const PhaseSweep sweep = SweepWithQuietest(c.quietest, base);
            EXPECT_EQ(sweep.quietestStep(), c.quietest);
            EXPECT_EQ(sweep.resultDegrees(), c.degrees);
        }
    }
    // Two steps with the same lowest level: the earlier counts.
    PhaseSweep tie;
    tie.reset();
    for (int step = kPhaseFirstStep; step <= kPhaseLastStep; ++step)
        tie.add(step, step == -4 || step == 6 ? 1.0f : 2.0f);
    EXPECT_EQ(tie.quietestStep(), -4);
    // Every step above 0 dB with its quietest at step -5: not the -180 degrees of step 0.
    PhaseSweep loud;
    loud.reset();
    for (int step = kPhaseFirstStep; step <= kPhaseLastStep; ++step)
        loud.add(step, 10.0f + static_cast<float>(std::abs(step + 5)));
    EXPECT_EQ(loud.resultDegrees(), 105);
}

TEST(PhaseAlignmentRules, RmsLinesAreTwentyFiveGFormattedLines)
{
    std::array<float, kPhaseSteps> values{};
    for (int i = 0; i < kPhaseSteps; ++i)
        values[static_cast<std::size_t>(i)] = -30.0f + 0.125f * static_cast<float>(i);
    values[0] = -123.456789f;
    const std::string text = RmsLines(values);
    std::istringstream in(text);
    std::string line;
    int lines = 0;
    while (std::getline(in, line))
        ++lines;
    EXPECT_EQ(lines, kPhaseSteps);
    EXPECT_EQ(text.substr(0, text.find('\n')), "-123.457");
    EXPECT_NE(text.find("\n-29.875\n"), std::string::npos);

    char pattern[] = "/tmp/kvt-rms-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path file = fs::path(pattern) / kRmsFile;
    ASSERT_TRUE(AppendRmsLines(file, values));
    ASSERT_TRUE(AppendRmsLines(file, values)); // appended, never truncated
    std::ifstream back(file);
    std::stringstream all;
    all << back.rdbuf();
    EXPECT_EQ(all.str(), text + text);
    EXPECT_FALSE(AppendRmsLines(fs::path(pattern) / "missing" / kRmsFile, values));
    fs::remove_all(pattern);
}

class PhaseRecordingTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kvt-phase-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        fs::create_directories(root / "data");
        device = std::make_unique<caltest::FileCaptureDevice>(root.string());
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
    std::unique_ptr<caltest::FileCaptureDevice> device;
    CQuRecorder recorder;
};

TEST_F(PhaseRecordingTest, ARecordingIsSavedAndMeasuredAndAStopAbandonsOneInBoundedTime)
{
    PhaseRecording recording(recorder);
    std::atomic<int> ends{0};
    std::atomic<int> last{-1};
    auto done = [&](PhaseRecordingEnd how) {
        last = static_cast<int>(how);
        ++ends;
    };
    PhaseRecordingRequest request;
    request.file = root / "sub_rms.wav";
    request.seconds = 0.3f;
    request.pollMs = 20;
    request.beforeRecording = [this] { device->feed(caltest::ToneFrames(0.1, 60.0, 0.3)); };
    ASSERT_TRUE(recording.start(request, done));
    EXPECT_FALSE(recording.start(request, done)); // one at a time
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ends.load() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(ends.load(), 1);
    EXPECT_EQ(last.load(), static_cast<int>(PhaseRecordingEnd::Saved));
    recording.reap();
    SyncPuls sync;
    SetSyncPulsLimits(sync, 0.0, 0.0, 1.0f);
    float rms = 0.0f, peak = 0.0f;
    ASSERT_EQ(MeasureWaveLevel(sync, request.file.c_str(), 4, rms, peak), kWaveLevelMeasured);
    EXPECT_EQ(JudgeToneLevel(kWaveLevelMeasured, rms, -60.0f), ToneLevel::Accepted);

    // A recording stopped while it is under way: no save, the thread joined at once. (The file
    // device delivers its frames at once, so the hook holds the recording back.)
    fs::remove(request.file);
    request.beforeRecording = [this] {
        device->feed(caltest::ToneFrames(0.1, 60.0, 0.3));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    ASSERT_TRUE(recording.start(request, done));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(recording.stop(3000));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_FALSE(recording.inProgress());
    EXPECT_EQ(ends.load(), 2);
    EXPECT_EQ(last.load(), static_cast<int>(PhaseRecordingEnd::Cancelled));
    EXPECT_FALSE(fs::exists(request.file));
}

TEST_F(PhaseRecordingTest, BadRecordingsGiveNoLevelThatPasses)
{
    SyncPuls sync;
    SetSyncPulsLimits(sync, 0.0, 0.0, 1.0f);
    const fs::path good = root / "good.wav";
    {
        PhaseRecording recording(recorder);
        std::atomic<bool> ended{false};
        PhaseRecordingRequest request;
        request.file = good;
        request.seconds = 0.3f;
        request.pollMs = 20;
        request.beforeRecording = [this] { device->feed(caltest::ToneFrames(0.0, 60.0, 0.3)); };
        ASSERT_TRUE(recording.start(request, [&](PhaseRecordingEnd) { ended = true; }));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!ended.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(ended.load());
    }
    std::ifstream in(good, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 44u);
    auto write = [&](const char* name, const std::string& content) {
        std::ofstream(root / name, std::ios::binary) << content;
        return (root / name).string();
    };
    struct Case {
        std::string path;
        const char* what;
    } cases[] = {
        {write("silent.wav", bytes), "silent"},
        {write("empty.wav", ""), "empty"},
        {write("truncated.wav", bytes.substr(0, 30)), "truncated"},
        {(root / "missing.wav").string(), "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float rms = -10.0f, peak = 0.0f; // a stale level that would pass
        const int measured = MeasureWaveLevel(sync, c.path.c_str(), 4, rms, peak);
        EXPECT_NE(JudgeToneLevel(measured, rms, -60.0f), ToneLevel::Accepted);
    }
}

} // namespace
