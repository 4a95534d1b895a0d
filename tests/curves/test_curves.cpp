// The filter response curves: each filter kind against reference values worked out apart from the
// engine, the combined curve, the fast computation against the sample-by-sample one, values that stay
// finite over the corners of every range, and the entry points' bounds.
#include "Acoustic.h"
#include "Curves.h"
#include "Discovery.h"
#include "Records.h"
#include "TKVT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// |X(k)| in dB from reference_curves.py (a unit impulse through the display models written out
// sample by sample, the DFT evaluated directly at each bin).
struct Reference {
    // Key into the filter sets of MonitorCases or SubCases. A row whose name is in neither map
    // stops the reference test.
    const char* name;
    // Index into the curve, counted from DC. The spacing is 48000 / 32768 = 1.465 Hz for the
    // monitor cases, so bin 683 is about 1000 Hz, and 800 / 8192 = 0.0977 Hz for the subwoofer
    // cases, so bin 410 is about 40 Hz.
    int bin;
    double dB;
};

// Each monitor case has 14 rows and each subwoofer case 12, and the reference test counts on
// exactly that. The subwoofer rows start at bin 51 because a roll-off takes DC to nothing, which
// has no finite dB value.
const Reference kReference[] = {
    {"hf_shelf_1", 0, -0.000000},
    {"hf_shelf_1", 14, -0.000338},
    {"hf_shelf_1", 34, -0.001993},
    {"hf_shelf_1", 68, -0.007963},
    {"hf_shelf_1", 137, -0.032173},
    {"hf_shelf_1", 341, -0.193258},
    {"hf_shelf_1", 683, -0.699939},
    {"hf_shelf_1", 1365, -2.036430},
    {"hf_shelf_1", 2731, -4.014554},
    {"hf_shelf_1", 4096, -4.949948},
    {"hf_shelf_1", 6827, -5.644765},
    {"hf_shelf_1", 10923, -5.926271},
    {"hf_shelf_1", 13653, -5.983935},
    {"hf_shelf_1", 16383, -6.000000},
    {"hf_shelf_2_boost", 0, 0.000000},
    {"hf_shelf_2_boost", 14, 0.000023},
    {"hf_shelf_2_boost", 34, 0.000138},
    {"hf_shelf_2_boost", 68, 0.000551},
    {"hf_shelf_2_boost", 137, 0.002236},
    {"hf_shelf_2_boost", 341, 0.013803},
    {"hf_shelf_2_boost", 683, 0.054704},
    {"hf_shelf_2_boost", 1365, 0.208458},
    {"hf_shelf_2_boost", 2731, 0.705611},
    {"hf_shelf_2_boost", 4096, 1.265215},
    {"hf_shelf_2_boost", 6827, 2.136561},
    {"hf_shelf_2_boost", 10923, 2.777809},
    {"hf_shelf_2_boost", 13653, 2.949057},
    {"hf_shelf_2_boost", 16383, 3.000000},
    {"lf_shelf_1", 0, -9.000000},
    {"lf_shelf_1", 14, -8.697097},
    {"lf_shelf_1", 34, -7.522035},
    {"lf_shelf_1", 68, -5.234439},
    {"lf_shelf_1", 137, -2.483840},
    {"lf_shelf_1", 341, -0.558666},
    {"lf_shelf_1", 683, -0.147979},
    {"lf_shelf_1", 1365, -0.037344},
    {"lf_shelf_1", 2731, -0.009046},
    {"lf_shelf_1", 4096, -0.003790},
    {"lf_shelf_1", 6827, -0.001105},
    {"lf_shelf_1", 10923, -0.000217},
    {"lf_shelf_1", 13653, -0.000047},
    {"lf_shelf_1", 16383, -0.000000},
    {"lf_shelf_2_truncated", 0, -14.309533},
    {"lf_shelf_2_truncated", 14, -4.793209},
    {"lf_shelf_2_truncated", 34, -1.316411},
    {"lf_shelf_2_truncated", 68, -0.390496},
    {"lf_shelf_2_truncated", 137, -0.111704},
    {"lf_shelf_2_truncated", 341, -0.008657},
    {"lf_shelf_2_truncated", 683, -0.006824},
    {"lf_shelf_2_truncated", 1365, 0.000786},
    {"lf_shelf_2_truncated", 2731, -0.000866},
    {"lf_shelf_2_truncated", 4096, -0.000345},
    {"lf_shelf_2_truncated", 6827, -0.000160},
    {"lf_shelf_2_truncated", 10923, 0.000014},
    {"lf_shelf_2_truncated", 13653, 0.000194},
    {"lf_shelf_2_truncated", 16383, -0.000246},
    {"notch", 0, -0.000000},
    {"notch", 14, -0.000413},
    {"notch", 34, -0.002444},
    {"notch", 68, -0.009912},
    {"notch", 137, -0.042617},
    {"notch", 341, -0.409433},
    {"notch", 683, -9.999851},
    {"notch", 1365, -0.406862},
    {"notch", 2731, -0.065939},
    {"notch", 4096, -0.025812},
    {"notch", 6827, -0.007273},
    {"notch", 10923, -0.001412},
    {"notch", 13653, -0.000304},
    {"notch", 16383, -0.000000},
    {"notch_widest_angle", 0, -0.013833},
    {"notch_widest_angle", 14, -9.714329},
    {"notch_widest_angle", 34, -11.499632},
    {"notch_widest_angle", 68, -11.871643},
    {"notch_widest_angle", 137, -11.963432},
    {"notch_widest_angle", 341, -11.993068},
    {"notch_widest_angle", 683, -11.999561},
    {"notch_widest_angle", 1365, -11.999200},
    {"notch_widest_angle", 2731, -12.000331},
    {"notch_widest_angle", 4096, -11.999990},
    {"notch_widest_angle", 6827, -12.000055},
    {"notch_widest_angle", 10923, -12.000042},
    {"notch_widest_angle", 13653, -11.999781},
    {"notch_widest_angle", 16383, -0.146650},
    {"notch_low_narrow", 0, 0.012854},
    {"notch_low_narrow", 14, -0.095167},
    {"notch_low_narrow", 34, -0.404537},
    {"notch_low_narrow", 68, -0.028468},
    {"notch_low_narrow", 137, -0.007085},
    {"notch_low_narrow", 341, -0.001755},
    {"notch_low_narrow", 683, 0.000431},
    {"notch_low_narrow", 1365, -0.000327},
    {"notch_low_narrow", 2731, 0.000360},
    {"notch_low_narrow", 4096, -0.000013},
    {"notch_low_narrow", 6827, -0.000002},
    {"notch_low_narrow", 10923, 0.000029},
    {"notch_low_narrow", 13653, -0.000017},
    {"notch_low_narrow", 16383, 0.000018},
    {"two_way_all", 0, -8.997577},
    {"two_way_all", 14, -7.839471},
    {"two_way_all", 34, -5.725998},
    {"two_way_all", 68, -7.083737},
    {"two_way_all", 137, -2.929557},
    {"two_way_all", 341, -1.345973},
    {"two_way_all", 683, -3.597338},
    {"two_way_all", 1365, -6.272097},
    {"two_way_all", 2731, -4.434171},
    {"two_way_all", 4096, -3.336780},
    {"two_way_all", 6827, -2.947284},
    {"two_way_all", 10923, -2.371951},
    {"two_way_all", 13653, -2.097904},
    {"two_way_all", 16383, -2.000004},
    {"three_way_all", 0, -13.795987},
    {"three_way_all", 14, -12.464516},
    {"three_way_all", 34, -2.203371},
    {"three_way_all", 68, -3.192586},
    {"three_way_all", 137, -4.202486},
    {"three_way_all", 341, -15.375836},
    {"three_way_all", 683, -4.645199},
    {"three_way_all", 1365, -3.186882},
    {"three_way_all", 2731, -2.532640},
    {"three_way_all", 4096, -2.507489},
    {"three_way_all", 6827, -9.979602},
    {"three_way_all", 10923, -5.553721},
    {"three_way_all", 13653, -9.807478},
    {"three_way_all", 16383, -17.003221},
    {"sub_notch", 51, -0.010179},
    {"sub_notch", 102, -0.044602},
    {"sub_notch", 205, -0.272313},
    {"sub_notch", 307, -1.480474},
    {"sub_notch", 410, -9.999072},
    {"sub_notch", 614, -0.791026},
    {"sub_notch", 819, -0.255702},
    {"sub_notch", 1024, -0.127661},
    {"sub_notch", 1536, -0.040645},
    {"sub_notch", 2048, -0.017064},
    {"sub_notch", 3072, -0.002812},
    {"sub_notch", 4094, -0.000000},
    {"sub_notch_wide", 51, -0.097440},
    {"sub_notch_wide", 102, -0.378626},
    {"sub_notch_wide", 205, -1.378282},
    {"sub_notch_wide", 307, -2.691745},
    {"sub_notch_wide", 410, -4.125465},
    {"sub_notch_wide", 614, -6.918779},
    {"sub_notch_wide", 819, -9.513364},
    {"sub_notch_wide", 1024, -11.845694},
    {"sub_notch_wide", 1536, -15.000000},
    {"sub_notch_wide", 2048, -12.568188},
    {"sub_notch_wide", 3072, -5.058389},
    {"sub_notch_wide", 4094, -0.000030},
    {"sub_roll_off_6", 51, -65.652609},
    {"sub_roll_off_6", 102, -30.719472},
    {"sub_roll_off_6", 205, -5.982424},
    {"sub_roll_off_6", 307, -1.414433},
    {"sub_roll_off_6", 410, -0.454794},
    {"sub_roll_off_6", 614, -0.087944},
    {"sub_roll_off_6", 819, -0.026225},
    {"sub_roll_off_6", 1024, -0.009921},
    {"sub_roll_off_6", 1536, -0.001462},
    {"sub_roll_off_6", 2048, -0.000290},
    {"sub_roll_off_6", 3072, -0.000007},
    {"sub_roll_off_6", 4094, 0.000002},
    {"sub_roll_off_14_steep", 51, -201.407181},
    {"sub_roll_off_14_steep", 102, -117.670918},
    {"sub_roll_off_14_steep", 205, -41.070518},
    {"sub_roll_off_14_steep", 307, -13.577925},
    {"sub_roll_off_14_steep", 410, -4.887797},
    {"sub_roll_off_14_steep", 614, -0.994723},
    {"sub_roll_off_14_steep", 819, -0.299417},
    {"sub_roll_off_14_steep", 1024, -0.113595},
    {"sub_roll_off_14_steep", 1536, -0.016803},
    {"sub_roll_off_14_steep", 2048, -0.003351},
    {"sub_roll_off_14_steep", 3072, -0.000100},
    {"sub_roll_off_14_steep", 4094, -0.000001},
    {"sub_all", 51, -91.778564},
    {"sub_all", 102, -56.269077},
    {"sub_all", 205, -15.348359},
    {"sub_all", 307, -7.536408},
    {"sub_all", 410, -3.069615},
    {"sub_all", 614, -3.302000},
    {"sub_all", 819, -0.957204},
    {"sub_all", 1024, -0.726816},
    {"sub_all", 1536, -0.124881},
    {"sub_all", 2048, -0.051636},
    {"sub_all", 3072, -0.008515},
    {"sub_all", 4094, 0.000002},
};

struct MonitorCase {
    KvtMonitorCurveFilters filters;
};

// The neutral starting point of the monitor tests: with every gain at 0 dB each section passes the
// signal unchanged, so a test sees just the filters it sets afterwards. `notches` is 4 for a
// two-way and 6 for a three-way.
KvtMonitorCurveFilters Flat(int notches)
{
    // Value-initialising zeroes the gains; the frequencies and Qs still need usable values, which
    // the lines below give them.
    KvtMonitorCurveFilters f{};
    f.hf_freq[0] = f.hf_freq[1] = 1000;
    f.lf_freq[0] = f.lf_freq[1] = 100;
    f.notch_count = notches;
    // Fills every slot, not just the first `notches`, so a slot beyond the count holds ordinary
    // values too.
    for (int i = 0; i < KVT_MONITOR_MAX_NOTCHES; ++i) {
        f.notch_freq[i] = 100;
        f.notch_q[i] = 1.0;
    }
    return f;
}

// Leaves notch_count alone: slot i has to lie below the count given to Flat for the notch to take
// part.
void SetNotch(KvtMonitorCurveFilters& f, int i, int hz, double dB, double q)
{
    f.notch_freq[i] = hz;
    f.notch_gain[i] = dB;
    f.notch_q[i] = q;
}

// The same filter sets as reference_curves.py.
std::map<std::string, KvtMonitorCurveFilters> MonitorCases()
{
    // `f` is rebuilt from Flat before each case and stored by value, so nothing of one case
    // carries over into the next.
    std::map<std::string, KvtMonitorCurveFilters> c;
    KvtMonitorCurveFilters f = Flat(4);
    f.hf_freq[0] = 2000;
    f.hf_gain[0] = -6;
    c["hf_shelf_1"] = f;
    f = Flat(4);
    f.hf_freq[1] = 8000;
    f.hf_gain[1] = 3;
    c["hf_shelf_2_boost"] = f;
    f = Flat(4);
    f.lf_freq[0] = 200;
    f.lf_gain[0] = -9;
    c["lf_shelf_1"] = f;
    f = Flat(4);
    // A shelf this low has not settled within the samples its section processes: the table has
    // -14.31 dB at bin 0 instead of -15.
    f.lf_freq[1] = 30;
    f.lf_gain[1] = -15;
    c["lf_shelf_2_truncated"] = f;
    f = Flat(4);
    SetNotch(f, 0, 1000, -10, 4);
    c["notch"] = f;
    f = Flat(4);
    // Bandwidth over Q is beyond the cap here, so the notch covers nearly the whole band: the
    // table stays near -12 dB from bin 137 to bin 13653 and comes back towards 0 dB at the two
    // ends.
    SetNotch(f, 0, 10000, -12, 0.5);
    c["notch_widest_angle"] = f;
    f = Flat(4);
    // The centre is at 40 / 1.465 = bin 27.3, between the table's rows 14 and 34, so the rows
    // check the flanks of the notch and not its depth.
    SetNotch(f, 0, 40, -12, 13);
    c["notch_low_narrow"] = f;
    f = Flat(4);
    // The shelf gains add up at the ends of the band: -4 + 2 = -2 dB at bin 16383, where the table
    // has -2.000, and -3 - 6 = -9 dB at DC, where it has -8.998.
    f.hf_freq[0] = 3000, f.hf_gain[0] = -4, f.hf_freq[1] = 12000, f.hf_gain[1] = 2;
    f.lf_freq[0] = 250, f.lf_gain[0] = -3, f.lf_freq[1] = 60, f.lf_gain[1] = -6;
    SetNotch(f, 0, 120, -6, 3);
    SetNotch(f, 1, 700, -4, 8);
    SetNotch(f, 2, 2500, -8, 2);
    SetNotch(f, 3, 900, -3, 5);
    c["two_way_all"] = f;
    f = Flat(6);
    // At the top the shelves add up to -2 - 15 = -17 dB, as the table has it. At DC the sum would
    // be -16 dB, but the table has -13.80: a shelf at 20 Hz is cut off before it settles.
    f.hf_freq[0] = 5000, f.hf_gain[0] = -2, f.hf_freq[1] = 15000, f.hf_gain[1] = -15;
    f.lf_freq[0] = 20, f.lf_gain[0] = -15, f.lf_freq[1] = 6000, f.lf_gain[1] = -1;
    SetNotch(f, 0, 80, -5, 6);
    SetNotch(f, 1, 400, -9, 1.5);
    SetNotch(f, 2, 10000, -7, 13);
    SetNotch(f, 3, 1000, -2, 0.5);
    SetNotch(f, 4, 20, -15, 13);
    SetNotch(f, 5, 500, -6, 4);
    c["three_way_all"] = f;
    return c;
}

// The subwoofer counterpart of Flat: gains, roll_off and steep_high_pass are zeroed, so neither a
// notch nor a high-pass pass changes the signal.
KvtSubCurveFilters FlatSub()
{
    KvtSubCurveFilters f{};
    for (int i = 0; i < KVT_SUB_NOTCHES; ++i) {
        f.notch_freq[i] = 100;
        f.notch_q[i] = 1.0;
    }
    return f;
}

std::map<std::string, KvtSubCurveFilters> SubCases()
{
    std::map<std::string, KvtSubCurveFilters> c;
    KvtSubCurveFilters f = FlatSub();
    f.notch_freq[0] = 40, f.notch_gain[0] = -10, f.notch_q[0] = 5;
    c["sub_notch"] = f;
    f = FlatSub();
    // 150 Hz falls exactly on bin 1536 (150 / 0.09765625), so the table shows the full -15 dB
    // there.
    f.notch_freq[0] = 150, f.notch_gain[0] = -15, f.notch_q[0] = 1;
    c["sub_notch_wide"] = f;
    f = FlatSub();
    // Three high-pass passes, one for every 2 dB. At bin 205, about 20 Hz, they take off 5.98 dB
    // together, close to 2 dB a pass.
    f.roll_off = -6;
    c["sub_roll_off_6"] = f;
    f = FlatSub();
    f.roll_off = -14;
    // Makes the roll-off fall faster than the pass count alone would: seven passes like those of
    // the case above come to 7 / 3 * -65.65 = -153 dB at bin 51, while the table has -201.4.
    f.steep_high_pass = true;
    c["sub_roll_off_14_steep"] = f;
    f = FlatSub();
    // The four notches are out of frequency order, and the one at 10 Hz has the lowest frequency,
    // gain and Q of the editors' ranges at once.
    const int hz[4] = {25, 55, 90, 10};
    const double dB[4] = {-6, -9, -3, -15}, q[4] = {3, 12, 20, 1};
    for (int i = 0; i < 4; ++i)
        f.notch_freq[i] = hz[i], f.notch_gain[i] = dB[i], f.notch_q[i] = q[i];
    f.roll_off = -8;
    c["sub_all"] = f;
    return c;
}

// Takes a linear magnitude: 1 gives 0 dB, 0.5 gives -6.02 dB, and 0 gives minus infinity, so
// callers keep away from the DC bin of a rolled-off curve.
double Db(double v) { return 20 * std::log10(v); }

// Returns bins 0 to n/2 - 1 as linear magnitudes; the bin at half the sample rate is not part of
// the curve.
std::vector<double> Monitor(const KvtMonitorCurveFilters& f, long n = 32768)
{
    std::vector<double> v(static_cast<std::size_t>(n / 2));
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so do not
    // compile in a function that returns one. After a refusal the caller gets a vector of zeros
    // and goes on.
    EXPECT_TRUE(KvtMonitorCurve(f, n, v.data(), n / 2));
    return v;
}

// Like Monitor, with the length the subwoofer's own response has unless the caller gives another.
std::vector<double> Sub(const KvtSubCurveFilters& f, long n = KVT_SUB_RESPONSE_POINTS)
{
    std::vector<double> v(static_cast<std::size_t>(n / 2));
    EXPECT_TRUE(KvtSubCurve(f, n, v.data(), n / 2));
    return v;
}

TEST(CurveReference, EachFilterKindMatchesTheIndependentValuesWithinAHundredthOfADb)
{
    const auto monitors = MonitorCases();
    const auto subs = SubCases();
    // Both computations are kept by case name, so one pass over the table can hold each row
    // against the two of them.
    std::map<std::string, std::vector<double>> fast, bySamples;
    for (const auto& [name, f] : monitors) {
        fast[name] = Monitor(f);
        std::vector<double> v(16384);
        ASSERT_TRUE(KvtMonitorCurveBySamples(f, 32768, v.data(), 16384));
        bySamples[name] = v;
    }
    for (const auto& [name, f] : subs) {
        fast[name] = Sub(f);
        std::vector<double> v(4096);
        ASSERT_TRUE(KvtSubCurveBySamples(f, 8192, v.data(), 4096));
        bySamples[name] = v;
    }
    int checked = 0;
    for (const Reference& r : kReference) {
        // Has to come before the look-ups below: operator[] on an unknown name would insert an
        // empty vector, and reading a bin of it would go out of bounds.
        ASSERT_TRUE(fast.count(r.name)) << r.name;
        EXPECT_NEAR(Db(fast[r.name][r.bin]), r.dB, 0.01) << r.name << " bin " << r.bin;
        EXPECT_NEAR(Db(bySamples[r.name][r.bin]), r.dB, 0.01) << r.name << " bin " << r.bin << " (by samples)";
        ++checked;
    }
    // Nine monitor cases and five subwoofer cases make 9 * 14 + 5 * 12 = 186 rows. The count fails
    // when a case is added without its rows or a row is lost, either of which the loop alone would
    // let through.
    EXPECT_EQ(checked, static_cast<int>(monitors.size() * 14 + subs.size() * 12));
}

TEST(CurveReference, ShelvesReachTheirGainAtTheFarEndAndNotchesAtTheirCentre)
{
    // The models' own limits: an HF shelf's gain at half the sample rate, an LF shelf's at DC (the
    // 1025-sample truncation leaves a low shelf short of it), a notch's depth at its centre.
    KvtMonitorCurveFilters f = Flat(4);
    f.hf_freq[0] = 1000, f.hf_gain[0] = -12;
    // Bin 16383 is the last one of the curve, 1.465 Hz below 24 kHz, where an HF shelf has all but
    // reached its gain.
    EXPECT_NEAR(Db(Monitor(f)[16383]), -12.0, 0.01);
    f = Flat(4);
    f.lf_freq[0] = 500, f.lf_gain[0] = -12;
    EXPECT_NEAR(Db(Monitor(f)[0]), -12.0, 0.01);
    f = Flat(4);
    f.lf_freq[0] = 20, f.lf_gain[0] = -12;
    EXPECT_GT(Db(Monitor(f)[0]), -11.0); // truncated: the shelf is cut off before it settles
    f = Flat(4);
    SetNotch(f, 0, 3000, -9, 3);
    const std::vector<double> v = Monitor(f);
    // 3000 / 1.46484375 = 2048 exactly, so the notch's centre falls on a bin and its depth can be
    // read there directly.
    const long centre = std::lround(3000 / (48000.0 / 32768));
    EXPECT_NEAR(Db(v[centre]), -9.0, 0.05);
}

TEST(CurveCombined, TheCurveOfSeveralFiltersIsTheSumOfTheirCurvesInDb)
{
    // Filters whose responses have died away within the samples the sections process: the
    // cascade's curve in dB is the sum of each filter's own curve.
    KvtMonitorCurveFilters all = Flat(4);
    all.hf_freq[0] = 4000, all.hf_gain[0] = -5;
    all.lf_freq[0] = 800, all.lf_gain[0] = -4;
    SetNotch(all, 0, 2000, -8, 2);
    SetNotch(all, 1, 6000, -6, 3);
    // Each of the four copies gets one filter of `all` and stays flat otherwise, so every filter
    // is counted once in the sum.
    std::vector<KvtMonitorCurveFilters> parts(4, Flat(4));
    parts[0].hf_freq[0] = 4000, parts[0].hf_gain[0] = -5;
    parts[1].lf_freq[0] = 800, parts[1].lf_gain[0] = -4;
    SetNotch(parts[2], 0, 2000, -8, 2);
    // Uses slot 1, the slot this notch has in `all`.
    SetNotch(parts[3], 1, 6000, -6, 3);
    const std::vector<double> combined = Monitor(all);
    std::vector<std::vector<double>> each;
    for (const auto& p : parts)
        each.push_back(Monitor(p));
    // A step of 97 does not line up with the power-of-two length, so the 169 bins checked are
    // spread over the band without favouring round positions.
    for (std::size_t k = 0; k < combined.size(); k += 97) {
        double sum = 0;
        for (const auto& e : each)
            sum += Db(e[k]);
        EXPECT_NEAR(Db(combined[k]), sum, 0.01) << "bin " << k;
    }

    KvtSubCurveFilters s = FlatSub();
    s.notch_freq[0] = 60, s.notch_gain[0] = -9, s.notch_q[0] = 2;
    s.roll_off = -4;
    KvtSubCurveFilters n = FlatSub(), r = FlatSub();
    n.notch_freq[0] = 60, n.notch_gain[0] = -9, n.notch_q[0] = 2;
    r.roll_off = -4;
    const std::vector<double> sc = Sub(s), sn = Sub(n), sr = Sub(r);
    // Starts at bin 100, about 9.8 Hz, to leave out DC and the bins next to it, where the roll-off
    // drives the magnitude towards zero and the dB values lose their meaning.
    for (std::size_t k = 100; k < sc.size(); k += 61)
        EXPECT_NEAR(Db(sc[k]), Db(sn[k]) + Db(sr[k]), 0.01) << "bin " << k;
}

TEST(CurveEdges, AllGainsZeroGiveOneInEveryBin)
{
    // From the shortest accepted length, which has DC as its single bin, to twice the monitor
    // curve's usual 32768 points.
    for (const long n : {2L, 16L, 1024L, 32768L, 65536L}) {
        const std::vector<double> v = Monitor(Flat(6), n);
        for (const double m : v)
            ASSERT_NEAR(m, 1.0, 1e-12) << n;
    }
    const std::vector<double> s = Sub(FlatSub());
    for (const double m : s)
        ASSERT_NEAR(m, 1.0, 1e-12);
}

TEST(CurveEdges, NotchAngleIsCappedWhenBandwidthOverQReachesPi)
{
    // 10 kHz at Q 0.5: B/Q = 2 pi 10000 / 24000 / 0.5 = 5.24 >= 3.14: u = 1.57, t = tan(1.57).
    const KvtSectionCoefficients wide = KvtMonitorNotchCoefficients(10000, -6, 0.5);
    // t is about 1256, which brings `a` close to -1 (about -0.9984). At an angle of pi/2 or more
    // the tangent would blow up or change sign, which is what the cap prevents.
    const double t = std::tan(1.57);
    EXPECT_NEAR(wide.a, (1 - t) / (1 + t), 1e-15);
    // The centre keeps its true frequency whatever the cap does to the width: -cos(2 pi 10000 /
    // 48000) = -cos(75 degrees) = -0.259.
    EXPECT_NEAR(wide.b, -std::cos(2 * M_PI * 10000 / 24000 * 0.5), 1e-15);
    // The gain as a linear factor: -6 dB is 0.501.
    EXPECT_NEAR(wide.c, std::pow(10.0, -6 / 20.0), 1e-15);
    // Just below the cap the angle is B/Q / 2.
    const KvtSectionCoefficients narrow = KvtMonitorNotchCoefficients(1000, -6, 2);
    // B/Q is 0.2618 / 2 = 0.1309, far below 3.14, so u is its half, 0.0654, and `a` comes to
    // 0.877.
    const double u = 2 * M_PI * 1000 / 24000 / 2 * 0.5;
    EXPECT_NEAR(narrow.a, (1 - std::tan(u)) / (1 + std::tan(u)), 1e-15);
    // The subwoofer's model: B = 2 pi trunc(5 f) / 2000.
    const KvtSectionCoefficients sub = KvtSubNotchCoefficients(40, -3, 4);
    // trunc(5 * 40) = 200, so bs is 0.628. Half of it, 0.314, is the angle of 40 Hz at 800 samples
    // a second, which gives b = -0.951; with Q 4, `a` is 0.854.
    const double bs = 2 * M_PI * 200 / 2000;
    EXPECT_NEAR(sub.b, -std::cos(bs * 0.5), 1e-15);
    EXPECT_NEAR(sub.a, (1 - std::tan(bs / 4 * 0.5)) / (1 + std::tan(bs / 4 * 0.5)), 1e-15);
}

TEST(CurveEdges, RollOffPassesFollowTheDbInTwoDbSteps)
{
    // 0 dB: no pass (the notch-only curve); -14 dB: seven passes; -2 dB steps in between.
    KvtSubCurveFilters f = FlatSub();
    const std::vector<double> none = Sub(f);
    const long k = 205; // 20 Hz
    EXPECT_NEAR(none[k], 1.0, 1e-12);
    double previous = Db(none[k]);
    // Seven steps, each with one pass more than the last. Every added pass has to lower the 20 Hz
    // bin by more than 0.01 dB, so a step that adds no pass fails.
    for (int dB = -2; dB >= -14; dB -= 2) {
        f.roll_off = dB;
        const double now = Db(Sub(f)[k]);
        EXPECT_LT(now, previous - 0.01) << dB;
        previous = now;
    }
    // Beyond -14 dB there are still seven passes; a positive value gives none.
    f.roll_off = -14;
    const std::vector<double> seven = Sub(f);
    f.roll_off = -20;
    // Exact equality, since the same number of passes must run the same arithmetic; a tolerance
    // would hide an extra pass with a small effect.
    EXPECT_EQ(Sub(f), seven);
    f.roll_off = 4;
    EXPECT_EQ(Sub(f), none);
}

TEST(CurveFast, AgreesWithTheSampleBySampleFormForRandomFiltersAndLengths)
{
    // A fixed seed, so a failure reported by round, length and bin comes back when the same build
    // runs again.
    std::mt19937 rng(20240611);
    auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto hz = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 12; ++round) {
        KvtMonitorCurveFilters f{};
        for (int i = 0; i < 2; ++i) {
            // The second HF shelf may boost by up to 3 dB; the first one and the LF shelves may
            // only cut.
            f.hf_freq[i] = hz(100, 15000), f.hf_gain[i] = uni(-15, i == 1 ? 3 : 0);
            f.lf_freq[i] = hz(20, 6000), f.lf_gain[i] = uni(-15, 0);
        }
        // Even rounds have a two-way's four notches, odd rounds a three-way's six. The slots
        // beyond the count stay zeroed, Q included, and must have no influence.
        f.notch_count = round % 2 ? 6 : 4;
        for (int i = 0; i < f.notch_count; ++i)
            SetNotch(f, i, hz(20, i % 2 ? 1000 : 10000), uni(-15, 0), uni(0.5, 13));
        // Lengths below and above the 1025 samples at which the shelves are cut off, and both
        // powers of four (64, 16384, 65536) and twice a power of four (2, 8, 512, 2048, 8192,
        // 32768).
        for (const long n : {2L, 8L, 64L, 512L, 2048L, 8192L, 16384L, 32768L, 65536L}) {
            std::vector<double> a(n / 2), b(n / 2);
            ASSERT_TRUE(KvtMonitorCurve(f, n, a.data(), n / 2));
            ASSERT_TRUE(KvtMonitorCurveBySamples(f, n, b.data(), n / 2));
            // Absolute below a magnitude of 1 and relative above it, where the second HF shelf's
            // boost can take the curve.
            for (long k = 0; k < n / 2; ++k)
                ASSERT_NEAR(a[k], b[k], 1e-9 * std::max(1.0, b[k])) << "round " << round << " n " << n << " bin " << k;
        }
        KvtSubCurveFilters s{};
        for (int i = 0; i < 4; ++i)
            s.notch_freq[i] = hz(10, 150), s.notch_gain[i] = uni(-15, 0), s.notch_q[i] = uni(1, 20);
        // Rounds 0 to 7 go through 0 to -14 dB, that is none to seven passes; rounds 8 to 11 begin
        // again at 0.
        s.roll_off = -2 * (round % 8);
        // True in rounds 0, 3, 6 and 9, where the roll-off is 0, -6, -12 and -2 dB, so the steep
        // form meets different numbers of passes.
        s.steep_high_pass = round % 3 == 0;
        for (const long n : {2L, 4L, 256L, 4096L, 8192L}) {
            std::vector<double> a(n / 2), b(n / 2);
            ASSERT_TRUE(KvtSubCurve(s, n, a.data(), n / 2));
            ASSERT_TRUE(KvtSubCurveBySamples(s, n, b.data(), n / 2));
            for (long k = 0; k < n / 2; ++k)
                ASSERT_NEAR(a[k], b[k], 1e-9 * std::max(1.0, b[k])) << "round " << round << " n " << n << " bin " << k;
        }
    }
}

// isfinite turns down NaN as well as both infinities. An empty vector counts as finite.
bool AllFinite(const std::vector<double>& v)
{
    return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

TEST(CurveRanges, EveryCornerOfTheRangesGivesFiniteValues)
{
    // Band limits of the editors: HF 100..15000 Hz, -15..0 (HF2 +3) dB; LF 20..6000 Hz, -15..0 dB;
    // notches 20..10000 (or 1000) Hz, -15..0 dB, Q 0.5..13; subwoofer notches 10..150 Hz,
    // -15..0 dB, Q 1..20, roll-off 0..-14 dB.
    const int hfHz[2] = {100, 15000}, lfHz[2] = {20, 6000}, nHz[3] = {20, 1000, 10000};
    const double hfDb[3] = {-15, 0, 3}, lfDb[2] = {-15, 0}, nDb[2] = {-15, 0}, nQ[2] = {0.5, 13};
    int curves = 0;
    for (const int h : hfHz)
        for (const double hd : hfDb)
            for (const int l : lfHz)
                for (const double ld : lfDb)
                    for (const int nh : nHz)
                        for (const double nd : nDb)
                            for (const double q : nQ) {
                                KvtMonitorCurveFilters f{};
                                // The +3 dB corner belongs to the second HF shelf; the first one
                                // is held at 0 dB there, the top of its range.
                                f.hf_freq[0] = f.hf_freq[1] = h, f.hf_gain[0] = std::min(hd, 0.0), f.hf_gain[1] = hd;
                                f.lf_freq[0] = f.lf_freq[1] = l, f.lf_gain[0] = f.lf_gain[1] = ld;
                                f.notch_count = 6;
                                // All six notches get the same values, so their cuts pile up at
                                // one frequency: six times -15 dB is -90 dB at the centre.
                                for (int i = 0; i < 6; ++i)
                                    SetNotch(f, i, nh, nd, q);
                                std::vector<double> v(4096);
                                ASSERT_TRUE(KvtMonitorCurve(f, 8192, v.data(), 4096));
                                ASSERT_TRUE(AllFinite(v));
                                ++curves;
                            }
    // 288 curves: a value added to or taken from one of the lists above has to be matched here.
    EXPECT_EQ(curves, 2 * 3 * 2 * 2 * 3 * 2 * 2);
    for (const int hz : {10, 150})
        for (const double dB : {-15.0, 0.0})
            for (const double q : {1.0, 20.0})
                for (const int roll : {0, -14})
                    for (const bool steep : {false, true}) {
                        KvtSubCurveFilters s{};
                        // Four equal notches, down to -60 dB together, and with a roll-off of -14
                        // dB seven passes on top. This is the smallest magnitude the ranges allow,
                        // and it must still not vanish.
                        for (int i = 0; i < 4; ++i)
                            s.notch_freq[i] = hz, s.notch_gain[i] = dB, s.notch_q[i] = q;
                        s.roll_off = roll, s.steep_high_pass = steep;
                        const std::vector<double> v = Sub(s);
                        ASSERT_TRUE(AllFinite(v));
                        // Every bin but DC (which a roll-off takes to nothing) is above zero.
                        for (std::size_t k = 1; k < v.size(); ++k)
                            ASSERT_GT(v[k], 0.0);
                    }
}

TEST(CurveRanges, ValuesNoModelTakesAreMadeSafe)
{
    // NaN and infinity stand for input that no clamp by comparison catches by itself: every
    // ordered comparison with NaN is false.
    const double nan = std::nan(""), inf = INFINITY;
    // Six notches in use, so that each of the odd values set in slots 0 to 5 really reaches the
    // computation.
    KvtMonitorCurveFilters f = Flat(6);
    f.hf_gain[0] = nan; // left out
    f.lf_gain[1] = inf; // left out
    f.hf_freq[1] = 90000; // above half the sample rate
    f.hf_gain[1] = -6;
    f.lf_freq[0] = -50; // negative
    f.lf_gain[0] = -6;
    SetNotch(f, 0, 1000, -6, 0); // Q 0: widest notch
    SetNotch(f, 1, 1000, -6, -3); // Q below 0: widest notch
    SetNotch(f, 2, -400, -6, 2); // negative frequency
    // Turned into a factor without a limit, 1e6 dB would be 10 to the power 50000, which overflows
    // a double to infinity.
    SetNotch(f, 3, 500, 1e6, 2); // gain beyond any use: limited
    SetNotch(f, 4, 500, -6, nan); // left out
    SetNotch(f, 5, 500000, -6, 2); // far above the sample rate
    // What is asked of this mixture is finite bins; the shape of the curve is not checked.
    const std::vector<double> v = Monitor(f);
    EXPECT_TRUE(AllFinite(v));
    KvtSubCurveFilters s = FlatSub();
    // The opposite end: -1e9 dB underflows to a factor of 0, together with a negative frequency
    // and a negative Q.
    s.notch_freq[0] = -10, s.notch_gain[0] = -1e9, s.notch_q[0] = -1;
    s.notch_freq[1] = 1000000, s.notch_gain[1] = nan;
    // 400 Hz is half the subwoofer's sample rate, and an infinite Q makes the bandwidth over Q
    // zero.
    s.notch_freq[2] = 400, s.notch_q[2] = inf;
    s.roll_off = 1000;
    EXPECT_TRUE(AllFinite(Sub(s)));
    // A gain that is not a number leaves its section out entirely.
    KvtMonitorCurveFilters left = Flat(4), flat = Flat(4);
    left.hf_gain[0] = nan;
    SetNotch(left, 0, 1000, nan, 3);
    // Equal to the last bit: the section is skipped, not run with a substitute gain, and the 1000
    // Hz and Q 3 of the notch leave no trace.
    EXPECT_EQ(Monitor(left), Monitor(flat));
}

// |X(k)| of the n-point DFT of x, summed directly in long double over the n-th roots of unity.
struct DirectDft {
    // A reference, not a copy: the samples have to outlive this object and stay unchanged while it
    // is used.
    const std::vector<double>& x;
    std::vector<long double> c, s; // cos, sin of -2 pi j / n
    explicit DirectDft(const std::vector<double>& samples)
        : x(samples)
    {
        const long n = static_cast<long>(x.size());
        // One turn of the unit circle is computed once, so a bin costs n multiplications and
        // additions but no further cosines or sines.
        for (long j = 0; j < n; ++j) {
            const long double angle = -2 * 3.141592653589793238462643383279502884L * j / n;
            c.push_back(std::cos(angle));
            s.push_back(std::sin(angle));
        }
    }
    double operator()(long k) const
    {
        const long n = static_cast<long>(x.size());
        long double re = 0, im = 0;
        for (long t = 0; t < n; ++t) {
            // The angle repeats every n steps, so k * t is folded back into the table: with n = 8,
            // k = 3 and t = 5, 15 % 8 = 7. The largest product here, 32767 * 65535, still fits a
            // signed 32-bit integer.
            re += x[t] * c[(k * t) % n];
            im += x[t] * s[(k * t) % n];
        }
        return static_cast<double>(std::sqrt(re * re + im * im));
    }
};

TEST(CurveTransform, MagnitudesMatchADirectDftAtEveryLengthAndCount)
{
    // Every curve length up to 65536 (transforms of both a power of four and twice one, the shortest
    // ones by other paths), a decaying random signal, all bins or a count that leaves some out; the
    // bins near 0, n/4 and n/2 and a spread between them against the direct sum.
    std::mt19937 rng(7);
    std::normal_distribution<double> noise;
    for (long n = 2; n <= 65536; n *= 2) {
        std::vector<double> x(static_cast<std::size_t>(n));
        // The noise fades to exp(-8), about 0.0003 of its size, at the end, like a response that
        // dies away, while every sample still counts.
        for (long t = 0; t < n; ++t)
            x[t] = noise(rng) * std::exp(-8.0 * static_cast<double>(t) / static_cast<double>(n));
        const DirectDft dft(x);
        // Direct results are kept for the three counts of one length, because a single bin costs a
        // sum over all n samples.
        std::map<long, double> direct;
        // With n = 2 these are 1, 0 and 1: a count of 0 has to be accepted and must write nothing.
        for (const long count : {n / 2, n / 2 - 1, std::min<long>(n / 2, 3)}) {
            // No magnitude can be negative, so a -1 that is still there proves the entry was not
            // written.
            std::vector<double> v(static_cast<std::size_t>(n / 2), -1.0);
            ASSERT_TRUE(KvtRealSpectrumMagnitudes(x.data(), n, v.data(), count)) << n;
            // The groups below may overlap at short lengths; a repeated bin is compared again but
            // not summed again.
            std::vector<long> bins;
            for (long k = 0; k < std::min<long>(count, 6); ++k)
                bins.push_back(k);
            for (long k = std::max<long>(0, count - 6); k < count; ++k)
                bins.push_back(k);
            for (long k = std::max<long>(0, n / 4 - 3); k < std::min(count, n / 4 + 3); ++k)
                bins.push_back(k);
            // About 32 bins spread over the curve at the longer lengths, and every bin from 7 on
            // at the short ones.
            for (long k = 7; k < count; k += std::max<long>(1, n / 64))
                bins.push_back(k);
            for (const long k : bins) {
                if (!direct.count(k))
                    direct[k] = dft(k);
                // The allowed error grows with the square root of the length, from 1.4e-9 at n = 2
                // to 2.56e-7 at n = 65536.
                ASSERT_NEAR(v[k], direct[k], 1e-9 * std::sqrt(static_cast<double>(n)))
                    << "n " << n << " count " << count << " bin " << k;
            }
            for (long k = count; k < n / 2; ++k)
                ASSERT_EQ(v[k], -1.0) << "n " << n << " count " << count << " bin " << k << " written";
        }
    }
}

TEST(CurveRequests, LengthsThatAreNotPowersOfTwoAreRefusedWritingNothing)
{
    std::vector<double> v(40000, -7.0);
    // 1 is refused although it is a power of two, since half of it leaves no bin. The last value
    // is a power of two as well and is refused for its size.
    for (const long n : {0L, 1L, 3L, 1000L, 32767L, -32768L, KVT_CURVE_MAX_POINTS * 2}) {
        EXPECT_FALSE(KvtMonitorCurve(Flat(4), n, v.data(), 8)) << n;
        EXPECT_FALSE(KvtSubCurve(FlatSub(), n, v.data(), 8)) << n;
    }
    // 1024 points give 512 bins, so 513 is the first count too many.
    EXPECT_FALSE(KvtMonitorCurve(Flat(4), 1024, v.data(), 513)); // more bins than half the points
    EXPECT_FALSE(KvtMonitorCurve(Flat(4), 1024, nullptr, 4));
    // One look at the end covers every refused call above, as they all share this buffer.
    EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](double x) { return x == -7.0; }));
}

// ---- Entry points --------------------------------------------------------------------------------

class CurveEntryPoints : public ::testing::Test {
protected:
    // Running IDs of the two-way, the three-way and the subwoofer; kNone has no record behind it,
    // as its UID entry stays 0.
    static constexpr int kTwo = 3, kThree = 4, kSubRid = 5, kNone = 6;

    void SetUp() override
    {
        // Taken before anything is changed: the first test reads RL from here, and TearDown puts
        // both values back.
        saved_ = {CURRENT_ID, RL};
        two_way.assign(1, ClearedRecord<two>());
        three_way.assign(1, ClearedRecord<three>());
        subi.assign(1, ClearedRecord<sub>());
        // The record counts do not follow the vectors by themselves, so this comes after every
        // change of their sizes, here and in TearDown.
        SyncRecordCounts();
        std::fill(std::begin(UID), std::end(UID), 0);
        UID[kTwo] = MakeRecordRef(REF_TWO_WAY, 0);
        UID[kThree] = MakeRecordRef(REF_THREE_WAY, 0);
        UID[kSubRid] = MakeRecordRef(REF_SUBWOOFER, 0);
        acu = ClearedRecord<acoustic>();
        acu_3 = ClearedRecord<acoustic>();
        s_acu = ClearedRecord<sub_acoustic>();
        // Usable frequencies and Qs with gains of zero, as in Flat: the edit records start without
        // effect, and the two notches below are the only filters until a test adds more.
        for (int i = 0; i < 2; ++i) {
            acu.hf_shelf_freq[i] = acu_3.hf_shelf_freq[i] = 1000;
            acu.lf_shelf_freq[i] = acu_3.lf_shelf_freq[i] = 100;
        }
        for (int i = 0; i < 8; ++i) {
            acu.notch_freq[i] = acu_3.notch_freq[i] = 100;
            acu.notch_q[i] = acu_3.notch_q[i] = 1;
            s_acu.notch_freq[i] = 50;
            s_acu.notch_q[i] = 1;
        }
        // Notches 5 and 6 act only on a three-way.
        acu.notch_freq[4] = acu_3.notch_freq[4] = 2000;
        acu.notch_gain[4] = acu_3.notch_gain[4] = -10;
        acu.notch_q[4] = acu_3.notch_q[4] = 2;
        acu.notch_freq[0] = acu_3.notch_freq[0] = 500;
        acu.notch_gain[0] = acu_3.notch_gain[0] = -6;
        acu.notch_q[0] = acu_3.notch_q[0] = 3;
    }
    void TearDown() override
    {
        CURRENT_ID = saved_.first;
        RL = saved_.second;
        // The references go together with the records they point to, so no running ID is left
        // naming an entry of an emptied vector.
        std::fill(std::begin(UID), std::end(UID), 0);
        two_way.clear();
        three_way.clear();
        subi.clear();
        SyncRecordCounts();
    }
    // CURRENT_ID first, RL second, as SetUp found them.
    std::pair<int32_t, int32_t> saved_;
};

TEST_F(CurveEntryPoints, ResponseLengthHasItsValueBeforeAnySetupStarts)
{
    // This is RL as it was before SetUp. The check relies on every other test here leaving RL as
    // it found it, which TearDown does.
    EXPECT_EQ(saved_.second, KVT_MONITOR_RESPONSE_POINTS);
}

TEST_F(CurveEntryPoints, GetResponseDataFillsHalfTheResponseLengthForMonitorsOnly)
{
    TKVT k;
    RL = 32768;
    // 2000 / 1.465 = 1365.3, so bin 1365, which the method writes one place further on, at index
    // 1366.
    const long bin2000 = std::lround(2000 / (48000.0 / 32768));
    // The curve is written from index 1: bins 0 to 16383 land at 1 to 16384. The first and last
    // entries are guards that must keep their -1.
    std::vector<double> v(16384 + 2, -1.0);
    CURRENT_ID = kTwo;
    k.GetResponseData(v.data());
    EXPECT_EQ(v[0], -1.0);
    EXPECT_EQ(v[16385], -1.0);
    const std::vector<double> twoWay = Monitor(KvtMonitorCurveFiltersOf(acu, 4));
    EXPECT_TRUE(std::equal(twoWay.begin(), twoWay.end(), v.begin() + 1));
    EXPECT_NEAR(Db(v[1 + bin2000]), 0.0, 0.5); // notch 5 is not a two-way's

    CURRENT_ID = kThree;
    k.GetResponseData(v.data());
    EXPECT_NEAR(Db(v[1 + bin2000]), -10.0, 0.1);
    EXPECT_EQ(v[16385], -1.0);

    // Far too short for a curve on purpose: for these IDs nothing may be written at all.
    std::vector<double> w(8, -1.0);
    for (const int rid : {kSubRid, kNone, 0, 200}) {
        CURRENT_ID = rid;
        k.GetResponseData(w.data());
        EXPECT_TRUE(std::all_of(w.begin(), w.end(), [](double x) { return x == -1.0; })) << rid;
    }
    // After a subwoofer's setup starts the length is 65536.
    RL = 65536;
    CURRENT_ID = kTwo;
    std::vector<double> big(32768 + 2, -1.0);
    k.GetResponseData(big.data());
    EXPECT_NE(big[32768], -1.0);
    EXPECT_EQ(big[32769], -1.0);
    k.GetResponseData(nullptr);
}

TEST_F(CurveEntryPoints, GetSubResponseDataWritesBins0To4094WhateverTheCurrentNode)
{
    TKVT k;
    s_acu.notch_freq[1] = 40, s_acu.notch_gain[1] = -12, s_acu.notch_q[1] = 4;
    // Bins 0 to 4094 land at indexes 1 to 4095, with a guard at each end.
    std::vector<double> v(4097, -1.0);
    CURRENT_ID = kTwo;
    k.GetSubResponseData(v.data());
    EXPECT_EQ(v[0], -1.0);
    EXPECT_EQ(v[4096], -1.0);
    const std::vector<double> expect = Sub(KvtSubCurveFiltersOf(s_acu));
    // The curve has one bin more than the method hands out, so the comparison stops after 4095
    // values.
    EXPECT_TRUE(std::equal(expect.begin(), expect.begin() + 4095, v.begin() + 1));
    EXPECT_NEAR(Db(v[1 + 410]), -12.0, 0.1); // 40 Hz
}

TEST_F(CurveEntryPoints, SteepHighPassOnlyForTheS921XWithVersion0100)
{
    std::strcpy(s_acu.model, "S921X");
    std::strcpy(s_acu.versions[1], "0100");
    EXPECT_TRUE(KvtSubCurveFiltersOf(s_acu).steep_high_pass);
    std::strcpy(s_acu.versions[1], "0101");
    EXPECT_FALSE(KvtSubCurveFiltersOf(s_acu).steep_high_pass);
    // The version is put back first, so that the model alone decides the last check: a longer name
    // that merely begins with S921X does not count.
    std::strcpy(s_acu.versions[1], "0100");
    std::strcpy(s_acu.model, "S921XA");
    EXPECT_FALSE(KvtSubCurveFiltersOf(s_acu).steep_high_pass);
}

TEST_F(CurveEntryPoints, GetFilteredRoomResponseByNodeKindAndRefusedLengths)
{
    TKVT k;
    acu.hf_shelf_gain[0] = -3;
    s_acu.roll_off = -4;
    const int n = 1024;
    std::vector<float> v(n / 2 + 2, -1.0f);
    // The last value, 2097152, is a power of two and is refused for its size; the others are too
    // short, negative or not powers of two.
    for (const int bad : {0, 1, 3, 1000, -1024, 1 << 21}) {
        CURRENT_ID = kTwo;
        EXPECT_EQ(k.GetFilteredRoomResponse(v.data(), bad, false), -1) << bad;
        EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](float x) { return x == -1.0f; })) << bad;
    }
    EXPECT_EQ(k.GetFilteredRoomResponse(nullptr, n, false), -1);

    // Refills the guards, fetches the curve of node `rid` and compares it exactly with `expect`
    // rounded to float. The curve stays in `v`, and the checks after some of the calls read it
    // from there. A failing ASSERT leaves this lambda but not the test.
    auto check = [&](int rid, const std::vector<double>& expect) {
        std::fill(v.begin(), v.end(), -1.0f);
        CURRENT_ID = rid;
        EXPECT_EQ(k.GetFilteredRoomResponse(v.data(), n, true), 0);
        EXPECT_EQ(v[0], -1.0f);
        EXPECT_EQ(v[n / 2 + 1], -1.0f);
        for (int i = 0; i < n / 2; ++i)
            ASSERT_EQ(v[i + 1], static_cast<float>(expect[i])) << rid << " bin " << i;
    };
    check(kTwo, Monitor(KvtMonitorCurveFiltersOf(acu, 4), n));
    // The two-way's edit record: its HF shelf's -3 dB at half the sample rate, where its notches
    // (500 Hz, 2000 Hz) leave nothing.
    EXPECT_NEAR(Db(v[n / 2]), -3.0, 0.05);
    check(kThree, Monitor(KvtMonitorCurveFiltersOf(acu_3, 6), n));
    // The three-way's edit record has no shelf gain: flat at the far end, 10 dB down at its
    // 2000 Hz notch (bin 2000 / 46.875 = 42.67: the centre falls between bins 42 and 43).
    EXPECT_NEAR(Db(v[n / 2]), 0.0, 0.05);
    EXPECT_LT(Db(v[1 + 43]), -8.0);
    // The same 1024 points span the subwoofer's 800 Hz rate here, so a bin is 0.78 Hz wide instead
    // of the monitors' 46.875 Hz.
    check(kSubRid, Sub(KvtSubCurveFiltersOf(s_acu), n));
    check(kNone, std::vector<double>(n / 2, 1.0)); // no filters: flat

    // A subwoofer curve longer than the notches' dense stretch.
    std::vector<float> big(16384 / 2 + 1);
    CURRENT_ID = kSubRid;
    EXPECT_EQ(k.GetFilteredRoomResponse(big.data(), 16384, false), 0);
    std::vector<double> ref(8192);
    ASSERT_TRUE(KvtSubCurveBySamples(KvtSubCurveFiltersOf(s_acu), 16384, ref.data(), 8192));
    // Exact after rounding to float: the two computations may differ in the last digits of a
    // double, but not by enough to show here.
    for (int i = 0; i < 8192; i += 7)
        ASSERT_EQ(big[i + 1], static_cast<float>(ref[i]));
}

} // namespace
