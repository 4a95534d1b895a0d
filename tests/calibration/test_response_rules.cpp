// The room response's pure parts: the 1/3-octave smoothing (a step and a flat response, the
// inputs it refuses, the capacity), the filter curve's entry of a frequency, the view's geometry,
// reading the curve and response files (damaged, over-long and cut files), and the copies of the
// results Finish makes.
#include "CurveFiles.h"
#include "ResultCopies.h"
#include "RoomResponse.h"
#include "Smoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

using namespace calibration;

namespace {

// Parallel arrays: entry i of both is one point, in Hz and dB. Smooth() takes the count from freq
// alone, so level must be at least as long.
struct Response {
    std::vector<float> freq, level;
};

// f = 10 k Hz, k = 0 .. 2400: 0 dB below 1000 Hz, -20 dB from there on.
Response Step()
{
    Response r;
    // The end is included: 2401 points from 0 Hz to 24000 Hz. The step falls between k = 99 (990
    // Hz, 0 dB) and k = 100 (1000 Hz, -20 dB).
    for (int k = 0; k <= 2400; ++k) {
        r.freq.push_back(10.0f * k);
        r.level.push_back(10.0f * k < 1000.0f ? 0.0f : -20.0f);
    }
    return r;
}

// Runs SmoothResponse and returns its number of bands. Both outputs are filled with -1 first, a
// value no band frequency can have, so a test can tell whether anything was written.
int Smooth(const Response& r, std::vector<float>& outF, std::vector<float>& outL, int capacity = 1000)
{
    // Without the max a negative capacity would turn into a huge size_t; the capacity itself still
    // reaches SmoothResponse as given.
    outF.assign(static_cast<std::size_t>(std::max(capacity, 0)), -1.0f);
    outL.assign(outF.size(), -1.0f);
    SmoothingRequest q;
    q.freq = r.freq.data();
    q.level = r.level.data();
    q.n = static_cast<int>(r.freq.size());
    return SmoothResponse(q, outF.data(), outL.data(), capacity);
}

TEST(Smoothing, AStepGivesTwelveBandsPerOctaveFrom10HzTo24kHz)
{
    std::vector<float> f, l;
    const int c = Smooth(Step(), f, l);
    // log2(2400) is 11.229, times 12 is 134.75, plus 1 is 135.75, cut to 135. The ASSERT also
    // guards the fixed indexes below.
    ASSERT_EQ(c, 135); // int(log2(2400) * 12 + 1)
    EXPECT_FLOAT_EQ(f[0], 10.0f);
    // The 135 bands share 134 equal gaps so that the last one lands on 24000 Hz. A gap is 11.229 /
    // 134 = 0.0838 octave, a little over 1/12, hence 10 x 2^0.0838 = 10.598 Hz.
    EXPECT_NEAR(f[1], 10.598f, 0.001f);
    EXPECT_FLOAT_EQ(f[134], 24000.0f);
    for (int i = 1; i < c; ++i)
        EXPECT_NEAR(std::log2(f[i] / f[i - 1]), std::log2(2400.0) / 134, 1e-5) << i;
    // A band wholly on one side of the step has that side's level; a band across it a mean of
    // the two.
    int across = 0;
    for (int i = 0; i < c; ++i) {
        // A 1/3-octave band reaches 1/6 octave, a factor of 1.122, to each side of its centre. A
        // centre at 880 Hz ends at 988 Hz and holds 0 dB points only. The limits 990 and 1010 keep
        // one grid step away from the edge.
        if (f[i] * std::exp2(1.0 / 6) < 990.0f) {
            EXPECT_NEAR(l[i], 0.0f, 1e-4f) << f[i];
        } else if (f[i] / std::exp2(1.0 / 6) > 1010.0f) {
            EXPECT_NEAR(l[i], -20.0f, 1e-4f) << f[i];
        } else {
            EXPECT_TRUE(l[i] < -0.5f && l[i] > -19.5f) << f[i] << ": " << l[i];
            ++across;
        }
    }
    // Centres from about 882 to 1134 Hz straddle the step. That is 0.36 octave, room for four
    // bands at 0.0838 octave each, so three is a cautious minimum. It also proves that the mixed
    // branch ran.
    EXPECT_GE(across, 3);
}

TEST(Smoothing, AFlatResponseStaysFlatAndTheFirstPointIsAlwaysLeftOut)
{
    Response flat;
    for (int k = 0; k < 5000; ++k) {
        flat.freq.push_back(20.0f + 4.0f * k); // the first point already above 9 Hz
        flat.level.push_back(-3.0f);
    }
    std::vector<float> f, l;
    const int c = Smooth(flat, f, l);
    ASSERT_GT(c, 2);
    EXPECT_FLOAT_EQ(f[0], 24.0f) << "the first point is left out";
    // The same count rule written with log10: from 24 Hz to 20016 Hz is 9.704 octaves, times 12
    // plus 1 is 117.4, so 117 bands. Counting from 20 Hz would give more.
    EXPECT_EQ(c, static_cast<int>(std::log10(flat.freq.back() / 24.0) * 12 / std::log10(2.0) + 1));
    for (int i = 0; i < c; ++i)
        EXPECT_NEAR(l[i], -3.0f, 1e-4f) << f[i];
}

TEST(Smoothing, DamagedOrTooShortInputsGiveNoBands)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        Response r;
    };
    Response descending = Step();
    // Entries 100 and 101 both carry -20 dB, so the swap damages nothing but the order of the
    // frequencies.
    std::swap(descending.freq[100], descending.freq[101]);
    Response repeated = Step();
    repeated.freq[200] = repeated.freq[199];
    Response nanLevel = Step();
    nanLevel.level[50] = nan;
    Response infFreq = Step();
    // The frequencies still ascend with infinity at the end, so a check of the order alone would
    // let this one through.
    infFreq.freq.back() = inf;
    // For the row under 1/12 octave, 100 to 102 Hz is at most 0.029 octave; times 12 that is 0.34,
    // less than one band gap.
    const Case cases[] = {
        {"empty", {}},
        {"one point", {{10.0f}, {0.0f}}},
        {"all at 9 Hz or less", {{0.0f, 3.0f, 6.0f, 9.0f}, {0.0f, 0.0f, 0.0f, 0.0f}}},
        {"under 1/12 octave", {{0.0f, 100.0f, 101.0f, 102.0f}, {0.0f, 0.0f, 0.0f, 0.0f}}},
        {"descending", descending},
        {"repeated frequency", repeated},
        {"nan level", nanLevel},
        {"infinite frequency", infFreq},
    };
    for (const Case& k : cases) {
        std::vector<float> f, l;
        EXPECT_EQ(Smooth(k.r, f, l), 0) << k.what;
        // The -1 that Smooth() filled in must still be there: a refused input may not leave a
        // first band behind.
        EXPECT_EQ(f.empty() ? -1.0f : f[0], -1.0f) << k.what << ": nothing written";
    }
}

TEST(Smoothing, TheCountIsClampedToTheCallersArrays)
{
    std::vector<float> f, l;
    // The capacity cuts bands off the top instead of spreading 40 bands over the whole range; the
    // unchanged second frequency below shows it.
    EXPECT_EQ(Smooth(Step(), f, l, 40), 40);
    EXPECT_FLOAT_EQ(f[0], 10.0f);
    EXPECT_NEAR(f[1], 10.598f, 0.001f) << "the bands keep their spacing";
    // In place, as the view calls it: the output arrays are the input arrays.
    Response r = Step();
    // Goes in as 4 and comes back as the number of bands, so the value passed in does not limit
    // the result.
    int points = 4;
    CQuKSmoothing smoothing;
    smoothing.doSmoothingWithPoints(r.freq.data(), r.level.data(), 1.0f / 3.0f, true, true, points,
                                    static_cast<int>(r.freq.size()), static_cast<int>(r.freq.size()));
    EXPECT_EQ(points, 135);
    EXPECT_FLOAT_EQ(r.freq[134], 24000.0f);
    EXPECT_NEAR(r.level[134], -20.0f, 1e-4f);
}

TEST(RoomResponseMapping, EntryOfAFrequencyForMonitorsAndSubwoofers)
{
    struct Case {
        double f;
        bool subwoofer;
        int entry;
    };
    // An entry is the rounded bin plus 1, and 0 means that the curve has none. Bins are 48000 /
    // 32768 Hz apart for monitors and 800 / 32768 Hz for subwoofers. 23999 Hz is bin 16383, entry
    // 16384, the last; 24000 Hz would need 16385 and gives 0, as 400 Hz does for a subwoofer.
    const Case cases[] = {
        {100.0, false, 69}, // bin round(68.27)
        {1000.0, false, 684}, // bin round(682.67)
        {20.0, true, 820}, // bin round(819.2), 800 Hz model rate
        {100.0, true, 4097},  {0.0, false, 1},  {23999.0, false, 16384}, {24000.0, false, 0}, // past the curve
        {400.0, true, 0},     {-1.0, false, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(FilterEntry(k.f, k.subwoofer), k.entry) << k.f << (k.subwoofer ? " subwoofer" : " monitor");
}

TEST(RoomResponseMapping, OneVerticalMappingForCurvesAndReadOut)
{
    for (const bool span70 : {true, false}) {
        for (const int height : {50, 211, 400}) {
            ResponseGeometry g;
            g.width = 500;
            g.height = height;
            g.span70 = span70;
            EXPECT_NEAR(g.y(0.0), height * 3.0 / 7.0, 1e-9);
            // There and back within 1e-9: neither direction may round to whole pixels, also at a
            // height such as 211 that 7 does not divide.
            EXPECT_NEAR(g.levelAt(g.y(-12.5)), -12.5, 1e-9);
            EXPECT_GE(g.scale(), 1.0) << height;
            EXPECT_NEAR(g.frequencyAt(g.x(1234.0)), 1234.0, 1e-6);
            // With span70 the 3/7 of the height above 0 dB hold 30 dB, which is height / 70 pixels
            // per dB. A height of 50 would give 0.71, but the scale stays at 1 or more, so the top
            // of the span is not at the top there.
            if (height >= 70) {
                EXPECT_NEAR(g.y(span70 ? 30.0 : 15.0), 0.0, 1e-9) << "the top of the span at the top";
            }
        }
    }
    // Uses the default members: the checks need a default width of 500, and the comparison with
    // steep needs span70 to start out true.
    ResponseGeometry g;
    EXPECT_NEAR(g.x(10.0), 0.0, 1e-9);
    EXPECT_NEAR(g.x(24000.0), 500.0, 1e-9);
    ResponseGeometry steep = g;
    steep.span70 = false;
    EXPECT_NEAR(steep.y(10.0) - steep.zeroY(), 2 * (g.y(10.0) - g.zeroY()), 1e-9) << "twice as steep";
}

TEST(RoomResponseCurves, TheGreenCurveAddsTheFilterAtTheSameEntryAsTheBlue)
{
    ResponseFile file;
    const std::string text = "0 -5 -5\n20 -5 -5\n100 -5 -5\n1000 -5 -5\n";
    ParseResponseText(text.data(), text.size(), true, file);
    // One value per entry up to kFilterPoints / 2, so that FilterEntry's results can index it
    // directly. A magnitude of 1 is 0 dB and changes nothing.
    std::vector<float> filter(kFilterPoints / 2 + 1, 1.0f);
    filter[static_cast<std::size_t>(FilterEntry(100.0, false))] = 0.5f; // -6.02 dB at 100 Hz
    // The logarithm of 0 is minus infinity, so this point has no level that could be drawn.
    filter[static_cast<std::size_t>(FilterEntry(1000.0, false))] = 0.0f; // no magnitude: left out
    Curve green;
    CorrectedCurve(file, filter, false, false, 0.0f, 0.0f, green);
    // The level is checked inside a loop that an empty curve would pass; the flag makes a missing
    // 100 Hz point a failure.
    bool seen100 = false;
    for (int i = 0; i < green.len; ++i) {
        if (std::fabs(green.freq[static_cast<std::size_t>(i)] - 1000.0f) < 0.7f)
            ADD_FAILURE() << "a point without magnitude was drawn at " << green.freq[static_cast<std::size_t>(i)];
        if (std::fabs(green.freq[static_cast<std::size_t>(i)] - 100.0f) < 0.7f) {
            EXPECT_NEAR(green.gain[static_cast<std::size_t>(i)], -5.0f - 6.0206f, 1e-3f);
            seen100 = true;
        }
    }
    EXPECT_TRUE(seen100);
    Curve blue;
    FilterCurve(filter, false, blue);
    for (int i = 0; i < blue.len; ++i) {
        // Monitor bins are 1.46 Hz apart, so 0.7 Hz to either side selects one bin: 68, at 99.61
        // Hz, which is entry 69.
        if (std::fabs(blue.freq[static_cast<std::size_t>(i)] - 100.0f) < 0.7f) {
            EXPECT_NEAR(blue.gain[static_cast<std::size_t>(i)], -6.0206f, 1e-3f);
        }
    }
    // A subwoofer's 20 Hz takes entry 820 for both curves.
    std::vector<float> subFilter(kFilterPoints / 2 + 1, 1.0f);
    subFilter[820] = 0.1f;
    Curve subBlue;
    FilterCurve(subFilter, true, subBlue);
    bool seen20 = false;
    // Subwoofer bins are only 0.024 Hz apart, hence the narrow window: bin 819 lies at 19.995 Hz
    // and the next at 20.02 Hz. Its magnitude of 0.1 is -20 dB.
    for (int i = 0; i < subBlue.len; ++i)
        if (std::fabs(subBlue.freq[static_cast<std::size_t>(i)] - 20.0f) < 0.01f) {
            EXPECT_NEAR(subBlue.gain[static_cast<std::size_t>(i)], -20.0f, 1e-4f);
            seen20 = true;
        }
    EXPECT_TRUE(seen20);
}

TEST(CurveFiles, CurveTextKeepsThePointsBeforeTheDamage)
{
    struct Case {
        const char* what;
        std::string text;
        unsigned points;
        const char* serial;
    };
    // The first line is the serial, each later one a frequency and three values. Reading ends at
    // the first bad line, even if good ones follow, and a short line may not borrow from the next.
    // A bad serial is returned empty but does not cost the points.
    const Case cases[] = {
        {"plain", "4097\n10 1 2 3\n20 1 2 3\n", 2, "4097"},
        {"a word", "4097\n10 1 2 3\n20 x 2 3\n30 1 2 3\n", 1, "4097"},
        {"nan", "4097\n10 1 2 3\n20 nan 2 3\n", 1, "4097"},
        {"inf", "4097\n10 1 2 3\n20 1 inf 3\n", 1, "4097"},
        {"three numbers", "4097\n10 1 2 3\n20 1 2\n30 1 2 3\n", 1, "4097"},
        {"a number run into a word", "4097\n10 1 2 3x\n", 0, "4097"},
        {"signs and exponents", "1\n+1e1 -1.5 2 3\n", 1, "1"},
        {"decimal comma is no number", "1\n10,5 1 2 3\n", 0, "1"},
        {"empty", "", 0, ""},
        {"serial not digits", "a4097\n10 1 2 3\n", 1, ""},
        {"serial too long", "12345678901234567890\n10 1 2 3\n", 1, ""},
    };
    for (const Case& k : cases) {
        CurveSet set;
        // A value that no case expects, so the parser has to overwrite it even for an empty text.
        std::string serial = "old";
        EXPECT_EQ(ParseCurveText(k.text.data(), k.text.size(), true, set, &serial), k.points) << k.what;
        EXPECT_EQ(set.len, k.points) << k.what;
        EXPECT_EQ(serial, k.serial) << k.what;
    }
    // More lines than the graph holds: its first 32768 points.
    std::string big = "8193\n";
    // The <= writes one line more than the graph holds, the smallest input that overflows it.
    for (int i = 0; i <= kCurvePoints; ++i)
        big += std::to_string(10 + i) + " 1.5 -2.25 0.125\n";
    CurveSet set;
    // The serial is optional: null is passed here and the points are still read.
    EXPECT_EQ(ParseCurveText(big.data(), big.size(), true, set, nullptr), static_cast<unsigned>(kCurvePoints));
    EXPECT_FLOAT_EQ(set.freq[kCurvePoints - 1], 10.0f + kCurvePoints - 1);
    EXPECT_FLOAT_EQ(set.fixed[kCurvePoints - 1], 0.125f);
}

TEST(CurveFiles, ResponseTextColumnsMultiPointAndFloor)
{
    ResponseFile file;
    // Equal second and third numbers on all lines mean that there is no multi-point data.
    const std::string equal = "10 -3 -3\n20 -250 -250\n";
    ParseResponseText(equal.data(), equal.size(), true, file);
    EXPECT_FALSE(file.multiPointData);
    ASSERT_EQ(file.len, 2);
    EXPECT_FLOAT_EQ(file.meas[1], -200.0f) << "a level below -200 dB reads as -200";

    const std::string differing = "10 -3 -4\n20 -5 -6\n";
    ParseResponseText(differing.data(), differing.size(), true, file);
    EXPECT_TRUE(file.multiPointData);
    EXPECT_FLOAT_EQ(file.meas[0], -3.0f);
    EXPECT_FLOAT_EQ(file.other[0], -4.0f);
    // The same text with the flag off: meas now comes from the third number, -4, instead of the
    // second, -3.
    ParseResponseText(differing.data(), differing.size(), false, file);
    EXPECT_FLOAT_EQ(file.meas[0], -4.0f) << "single point: the third number is shown";

    // Differing only after line 100: no multi-point data.
    std::string late;
    for (int i = 0; i < 100; ++i)
        late += std::to_string(10 + i) + " -1 -1\n";
    late += "200 -1 -2\n";
    ParseResponseText(late.data(), late.size(), true, file);
    EXPECT_FALSE(file.multiPointData);
    EXPECT_EQ(file.len, 101);

    // More lines than a response holds: its first 65536 points.
    std::string big;
    for (int i = 0; i < kResponsePoints + 4; ++i)
        big += std::to_string(i) + " -1 -2\n";
    ParseResponseText(big.data(), big.size(), true, file);
    EXPECT_EQ(file.len, kResponsePoints);
    EXPECT_FLOAT_EQ(file.freq[kResponsePoints - 1], static_cast<float>(kResponsePoints - 1));

    // A new read leaves nothing of an earlier one.
    const std::string shorter = "10 -3 -3\n";
    ParseResponseText(shorter.data(), shorter.size(), true, file);
    EXPECT_EQ(file.len, 1);
}

TEST(ResultCopies, TheFirst41SerialsOfPlotNodesAndTheFixedFiles)
{
    namespace fs = std::filesystem;
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kvt-copies-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern, support = root / "support", setup = root / "Studio_Tunevo";
    fs::create_directories(support);
    fs::create_directories(setup);
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads or copies it.
    auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; };
    std::string plot;
    for (int i = 0; i < 50; ++i) {
        const std::string serial = std::to_string(5000 + i);
        plot += serial + "\n";
        for (const char* ext : {".zqn", ".zqp", ".zqm", ".txt"})
            write(support / (serial + ext), serial + ext);
    }
    plot += "../../etc/passwd\n"; // no file name of a serial
    // The leading word is no serial and must not use up one of the 41 places: the last one copied
    // is then 5040, as checked below, and not 5039.
    write(support / "plot_nodes.txt", "x1 " + plot);
    write(support / "marovi.txt", "description");
    write(support / "Studio_tunevo_levels.txt", "[5000]\t0\t80\n");
    write(setup / "Loopback.txt", "stale"); // its source is missing: no stale copy stays
    EXPECT_EQ(PlotNodeSerials(support / "plot_nodes.txt").size(), 41u);
    CopyCalibrationResults(support, setup, "Studio");
    int copied = 0;
    for (const auto& entry : fs::directory_iterator(setup))
        copied += entry.path().extension() == ".zqn";
    EXPECT_EQ(copied, 41);
    EXPECT_TRUE(fs::exists(setup / "5040.txt"));
    EXPECT_FALSE(fs::exists(setup / "5041.zqn"));
    EXPECT_TRUE(fs::exists(setup / "marovi.txt"));
    EXPECT_TRUE(fs::exists(setup / "Studio_tunevo_levels.txt"));
    EXPECT_FALSE(fs::exists(setup / "Loopback.txt"));
    EXPECT_TRUE(PlotNodeSerials(root / "missing.txt").empty());
    fs::remove_all(root);
}

} // namespace
