// The EQ graph's geometry and rules: the frequency and gain mappings, the band limits a handle is
// held to, the handles' hit order, the notch Q floor, and where the response's entries land.
#include "LoudspeakerGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kvt_graph;

// The expected x values follow from 600 / log10(24000 / 20), about 194.86 units per decade: 100 Hz
// lies log10(5) = 0.699 decades above 20 Hz, so at 136.20.
TEST(LoudspeakerGraph, FrequencyAndGainMapBothWays)
{
    const double decade = Decade(600);
    EXPECT_NEAR(XOfFrequency(100, decade), 136.20, 0.005);
    EXPECT_NEAR(XOfFrequency(1000, decade), 331.06, 0.005);
    EXPECT_NEAR(XOfFrequency(20, decade), 0.0, 1e-9);
    EXPECT_NEAR(XOfFrequency(24000, decade), 600.0, 1e-3);
    for (double hz : {20.0, 160.0, 1000.0, 15000.0})
        EXPECT_NEAR(FrequencyOfX(XOfFrequency(hz, decade), decade), hz, hz * 1e-9);
    // One y mapping for handles, curve and drags: 0 dB at 150, -15 dB at the bottom, +5 at the top.
    EXPECT_DOUBLE_EQ(YOfGain(0), 150);
    // Ten units per dB upwards from the bottom edge: 150 + 10 * -15 = 0, and +5 dB gives 200.
    EXPECT_DOUBLE_EQ(YOfGain(-15), 0);
    EXPECT_DOUBLE_EQ(YOfGain(5), 200);
    for (double dB : {-15.0, -4.0, 0.0, 3.0})
        EXPECT_DOUBLE_EQ(GainOfY(YOfGain(dB)), dB);
}

// A drag that leaves the band's range moves one value only. A frequency out of range is clamped
// and the stored gain kept; a gain out of range is clamped and the stored frequency kept. With
// both out the frequency rule wins, so band 4 dragged to 15000 Hz and -20 dB ends at 10000 Hz and
// its stored -5 dB.
TEST(LoudspeakerGraph, DraggedHandlesStopAtTheirBandsLimits)
{
    const double decade = Decade(600);
    struct Case {
        const char* what;
        int band;
        double hz, dB; // where the handle is dragged
        // The values the band held before the drag; a limited drag falls back to one of them.
        int storedHz;
        double storedDb;
        int wantHz;
        double wantDb;
        bool limited;
    } cases[] = {
        {"low notch past 1000 Hz keeps its gain", 5, 1500, -6, 400, -2, 1000, -2, true},
        {"HF shelf 2 above +3 dB keeps its frequency", 1, 5000, 4.5, 8000, -1, 8000, 3, true},
        {"HF shelf 1 above 0 dB", 0, 5000, 2, 8000, -1, 8000, 0, true},
        {"LF shelf below 30 Hz", 2, 25, -3, 100, -3, 30, -3, true},
        {"both out: only the frequency clamps", 4, 15000, -20, 5000, -5, 10000, -5, true},
        {"inside: truncated to whole Hz", 6, 1234.9, -7.5, 800, -2, 1234, -7.5, false},
    };
    for (const Case& c : cases) {
        const Values v =
            MarkValues(c.band, XOfFrequency(c.hz, decade), YOfGain(c.dB), decade, c.storedHz, c.storedDb, 2.0);
        // A clamped or stored frequency must match exactly. A free one has gone through a
        // logarithm and back before it is truncated, so it may be one Hz off.
        EXPECT_NEAR(v.hz, c.wantHz, c.limited ? 0 : 1) << c.what;
        EXPECT_NEAR(v.dB, c.wantDb, 1e-9) << c.what;
        EXPECT_EQ(v.limited, c.limited) << c.what;
    }
}

TEST(LoudspeakerGraph, NotchQKeepsItsFloorOnTheSliderAndDragPaths)
{
    EXPECT_NEAR(LowestNotchQ(10000), 2.618, 0.001);
    EXPECT_DOUBLE_EQ(SliderQ(20, 100), 13);
    // At 100 Hz the slider's own range of 1 to 13 decides; at 10000 Hz the notch floor of 2.618
    // lies above 1 and takes over.
    EXPECT_DOUBLE_EQ(SliderQ(0.2, 100), 1);
    EXPECT_NEAR(SliderQ(1.0, 10000), 2.618, 0.001);
    const double decade = Decade(600);
    const Values v = MarkValues(4, XOfFrequency(9000, decade), YOfGain(-3), decade, 1000, -3, 1.0);
    // The floor is computed from the returned frequency, since truncation can leave it just below
    // the 9000 Hz dragged to.
    EXPECT_NEAR(v.q, LowestNotchQ(v.hz), 1e-12) << "a notch dragged high takes its floor";
    EXPECT_DOUBLE_EQ(MarkValues(0, XOfFrequency(9000, decade), YOfGain(-3), decade, 1000, -3, 0.7).q, 0.7)
        << "a shelf's Q is left alone";
}

TEST(LoudspeakerGraph, LaterHandlesWinAndTwoWaysHaveNoFifthAndSixthNotch)
{
    std::array<Point, kBands> handles{};
    for (int b = 0; b < kBands; ++b)
        handles[size_t(b)] = {100.0 * b, 50.0};
    // The click at (300, 50) is inside both squares and exactly on band 3's centre, yet band 7
    // wins: order decides, not distance.
    handles[7] = {305, 52}; // over band 3's square
    EXPECT_EQ(HitBand(handles, 300, 50, false), 7);
    EXPECT_EQ(HitBand(handles, 100, 57, false), 1);
    EXPECT_EQ(HitBand(handles, 100, 59, false), std::nullopt) << "the square is 16 by 16";
    EXPECT_EQ(HitBand(handles, 800, 50, false), std::nullopt) << "band 8 is not on a two-way";
    EXPECT_EQ(HitBand(handles, 900, 50, true), 9);
    // Selection codes by band, and back.
    const int codes[kBands] = {3, 4, 1, 2, 7, 5, 8, 6, 9, 10};
    for (int b = 0; b < kBands; ++b) {
        // The codes are not in band order: band 2 has code 1, so BandOfSelection(1) must give 2.
        EXPECT_EQ(Bands()[size_t(b)].selection, codes[b]);
        EXPECT_EQ(BandOfSelection(codes[b]), b);
    }
}

TEST(LoudspeakerGraph, CurvePlotsEntryIPlusOneAtBinI)
{
    std::vector<double> response(size_t(kResponseValues), 1.0);
    response[11] = 0.5; // bin 10, the first drawn
    // Were this bin drawn, it would become the first point and sit at the floor instead of at
    // -6.02 dB.
    response[10] = 0.0; // bin 9: not drawn
    response[1001] = 0.0; // bin 1000: floored, not -infinity
    const double decade = Decade(600);
    const std::vector<Point> points = CurvePoints(response.data(), decade);
    ASSERT_FALSE(points.empty());
    EXPECT_NEAR(points[0].x, XOfFrequency(10 * kBinHz, decade), 1e-4);
    EXPECT_NEAR(points[0].y, YOfGain(20 * std::log10(0.5)), 1e-9);
    // Drawing starts at bin 10, so bin 1000 is point 990; its zero response is held at -120 dB.
    EXPECT_NEAR(points[990].y, YOfGain(-120), 1e-9);
    EXPECT_GT(points.size(), 6700u);
    EXPECT_LT(points.size(), 6900u);
    for (const Point& p : points)
        EXPECT_TRUE(std::isfinite(p.y));
}
