// The subwoofer response graph's mappings and rules alone: where frequencies lie, where the red
// part above the crossover begins, what a handle position stands for, and what is shown of values
// the engine holds outside the window's ranges.
#include "SubwooferGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace kvt_subgraph;

TEST(SubwooferGraph, FrequenciesLieOnTheHandlesScaleAndADragReadsThemBack)
{
    // The scale is logarithmic: 10 to 150 Hz spans x from 17 to 334, which makes 317 / log10(15) =
    // 269.54 a decade. So 50 Hz lies at 17 + 0.69897 * 269.54 = 205.40 and 100 Hz, one decade up,
    // at 286.54.
    EXPECT_NEAR(XOfFrequency(10), 17.0, 1e-9);
    EXPECT_NEAR(XOfFrequency(50), 205.40, 0.005);
    EXPECT_NEAR(XOfFrequency(100), 286.54, 0.005);
    EXPECT_NEAR(XOfFrequency(150), 334.0, 0.01);
    for (int hz : {10, 31, 50, 99, 131, 150}) {
        const Point h = HandleOf(hz, -6.0);
        // The 0 Hz and 0 dB passed in match no expected value, so the result can come only from
        // the position. 10 and 150 Hz are in the list because the ends belong to the range and
        // must not count as limited.
        const Values v = MarkValues(h.x, h.y, 0, 0.0);
        EXPECT_EQ(v.hz, hz) << "a drag to the handle of " << hz << " Hz";
        EXPECT_DOUBLE_EQ(v.dB, -6.0);
        EXPECT_FALSE(v.limited);
    }
}

TEST(SubwooferGraph, DragLimitsKeepTheOtherValue)
{
    struct Case {
        const char* what;
        double x, y;
        int hz;
        double dB;
        bool limited;
    };
    const double y6 = kvt_graph::YOfGain(-6.0);
    const Case cases[] = {
        {"below 10 Hz", 5.0, y6, 10, -3.0, true},
        {"above 150 Hz", 345.0, y6, 150, -3.0, true},
        {"above 0 dB", XOfFrequency(60), kvt_graph::YOfGain(2.0), 40, 0.0, true},
        {"below -15 dB", XOfFrequency(60), kvt_graph::YOfGain(-16.0), 40, -15.0, true},
        {"inside", XOfFrequency(60), y6, 60, -6.0, false},
    };
    for (const Case& c : cases) {
        // 40 Hz and -3 dB are the values to fall back on. At x = 5 the frequency stops at 10 Hz
        // and the gain stays -3, although y points at -6; only the inside case takes both from the
        // position.
        const Values v = MarkValues(c.x, c.y, 40, -3.0);
        EXPECT_EQ(v.hz, c.hz) << c.what;
        EXPECT_NEAR(v.dB, c.dB, 1e-9) << c.what;
        EXPECT_EQ(v.limited, c.limited) << c.what;
    }
}

TEST(SubwooferGraph, TheCurveTurnsRedAtTheCrossoverBin)
{
    EXPECT_EQ(CrossoverBin(0), 508);
    EXPECT_EQ(CrossoverBin(10), 1033);
    EXPECT_EQ(CrossoverBin(14), 1033) << "a tag beyond the menu is shown at 100 Hz";
    EXPECT_EQ(CrossoverBin(-3), 508);
    const double low = std::log10(50.0);
    // The frequency goes through float before the logarithm; the digits of a double could move x
    // by more than the 1e-9 allowed below.
    auto xOfBin = [low](int bin) { return (std::log10(double(float(bin * kStep))) - low) * kSubDecade + kLeftX; };
    for (const int tag : {0, 10}) {
        std::vector<double> response(kResponseValues, 1.0);
        const Curve curve = CurvePoints(response.data(), tag);
        // Bin 508 gives 510, bin 1033 gives 1035.
        const int first = (CrossoverBin(tag) + 4) / 5 * 5; // the first fifth bin at or past it
        ASSERT_FALSE(curve.above.empty());
        EXPECT_NEAR(curve.above.front().x, xOfBin(first), 1e-9) << "tag " << tag;
        EXPECT_DOUBLE_EQ(curve.below.back().x, curve.above.front().x) << "the parts meet";
        // Every fifth bin from 100 below 1506 (282), the meeting point in both parts.
        EXPECT_EQ(curve.below.size() + curve.above.size(), 283u);
    }
}

TEST(SubwooferGraph, EntryAfterTheBinIsPlottedAndSilenceIsFloored)
{
    std::vector<double> response(kResponseValues, 1.0);
    response[1001] = 10.0; // bin 1000: +20 dB
    response[1005] = 10.0; // entry 1005 is bin 1004, no point of the curve
    response[1201] = 0.0; // bin 1200: floored
    response[1301] = std::numeric_limits<double>::quiet_NaN();
    // Tag 10 splits the curve at bin 1035, so bins 1000 and 1005 are looked up in the lower part,
    // 1200 and 1300 in the upper one.
    const Curve curve = CurvePoints(response.data(), 10);
    const double low = std::log10(50.0);
    auto yAt = [&](int bin) {
        const double x = (std::log10(double(float(bin * kStep))) - low) * kSubDecade + kLeftX;
        for (const auto* part : {&curve.below, &curve.above})
            for (const Point& p : *part)
                if (std::abs(p.x - x) < 1e-9)
                    return p.y;
        // NaN equals nothing, so a bin without a point fails the comparison.
        return std::numeric_limits<double>::quiet_NaN();
    };
    // A response of 1.0 is 0 dB at y 150, and each dB is 10 units: +20 dB gives 350, the floor of
    // -120 dB gives -1050.
    EXPECT_DOUBLE_EQ(yAt(1000), 150.0 + 200.0);
    EXPECT_DOUBLE_EQ(yAt(1005), 150.0);
    EXPECT_DOUBLE_EQ(yAt(1200), 150.0 - 1200.0);
    EXPECT_DOUBLE_EQ(yAt(1300), 150.0 - 1200.0);
}

TEST(SubwooferGraph, ValuesOutsideTheWindowsRangesAreShownClamped)
{
    EXPECT_DOUBLE_EQ(ShownQ(0.4), 1.0);
    // NaN fails every ordered comparison, so a clamp made of those alone could pass it on.
    EXPECT_DOUBLE_EQ(ShownQ(std::nan("")), 1.0);
    EXPECT_DOUBLE_EQ(ShownQ(3.5), 3.5);
    EXPECT_EQ(ShownCrossoverTag(14), 10);
    EXPECT_EQ(ShownCrossoverTag(-1), 0);
    EXPECT_EQ(ShownCrossoverTag(7), 7);
}
