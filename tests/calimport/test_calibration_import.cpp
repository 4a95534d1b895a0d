// Calibration import on the simulated network: result files written here as the calculation
// writes them, every value landing in its record field, the levels and delays normalised across
// the system (worked out by hand below), the levels file written beside the results and read back
// from the setup's calibration folder, and bad result files refused with the setup untouched.
#include "KvtTestNet.h"

#include "CalibrationImport.h"
#include "Dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace simnet;
using namespace kvt_test;
namespace fs = std::filesystem;

namespace {

// A result file: each value after a label of its own, eleven values the engine does not use after
// the first three items.
std::string ResultText(const std::vector<std::string>& values)
{
    // Every third item has a line break both between label and value and after the value, the
    // others a blank and a tab. For the third value 85.0 this gives "item3", a line break, "85.0",
    // a line break. The reader thus has to take any white space as a separator and cannot count on
    // lines.
    std::ostringstream out;
    for (std::size_t i = 0; i < values.size(); ++i)
        out << "item" << i + 1 << (i % 3 == 2 ? "\n" : " ") << values[i] << (i % 3 == 2 ? "\n" : "\t");
    return out.str();
}
// The fourteen pairs that open every kind of file: a text, the time t in seconds, the level in dB
// and eleven fillers. The fillers run 0.25, 2.25, 4.25, 1.25, 3.25 and round again, so a reader
// that is off by an item picks up a wrong number that shows in the records.
std::vector<std::string> Leading(const std::string& t, const std::string& level)
{
    std::vector<std::string> v = {"measured", t, level};
    for (int i = 0; i < 11; ++i)
        v.push_back(std::to_string(i * 7 % 5) + ".25");
    return v;
}
// Takes the values as text, so that a file can hold a number in the exact notation a test wants.
void Append(std::vector<std::string>& v, std::initializer_list<const char*> more)
{
    for (const char* s : more)
        v.push_back(s);
}

// The measured network and its results.
//   A  two-way D412X (test-signal base -0.3 ms)      t 10.0 ms  L 85.0  R 80.0  -> level 5, delay 10.3 ms
//   B  three-way T103X, extra gain 6 dB (internal     t 12.5 ms  L 80.0  R 79.0  -> level 86 - 79 = 7,
//      delay 1.0 ms read from it: base 1.0 ms)                                      delay 11.5 ms
//   C  three-way D612X (base +0.1 ms)                 t  8.1 ms  L 83.5  R 80.5  -> level 3, delay 8.0 ms
//   S  subwoofer S931X (base 0)                                  L 90.0  R 88.0  -> level 2, delay 0
//   U  two-way D512X, not measured: its stored level 4, delay 0.5 ms
// Levels: the quietest is S (2): S 0; others 2 - level - 0.0001: A -3.0001, B -5.0001, C -1.0001,
// U -2.0001. Delays: the largest is B's 11.5 ms (3.956 m at 344 m/s): B 0 at 3.956 m; A 1.2 ms at
// 3.5432 m; C 3.5 ms at 2.752 m; U 11.0 ms at 0.172 m; S 0 at 3.956 m.
constexpr uint32_t kA = 0x1101, kB = 0x1201, kC = 0x1203, kS = 0x1301, kU = 0x1102;

// 35 pairs, or 70 words: 14 leading, 4 for each pair of shelves, 12 for four notches with Q, and
// the reference. The frequencies sit close to a half so that rounding shows, and one shelf has a
// boost, which the import has to drop.
std::string FileA()
{
    std::vector<std::string> v = Leading("0.0100", "85.0");
    Append(v, {"1000.5", "-2.0", "8000.4", "-0.0005"}); // HF shelves
    Append(v, {"99.5", "-3.0", "99.4", "1.5"}); // LF shelves
    Append(v,
           {"250.55", "-6.0", "2.5", "500", "-0.0005", "1.0", // notches
            "1234.49", "-1.0", "4.0", "60.6", "-12.0", "0.7"});
    v.push_back("80.0");
    return ResultText(v);
}
// 41 pairs, or 82 words, since a three-way has six notches. The time with an exponent, the level
// without a decimal point and the reference with a plus sign are there to go through the number
// reader by way of a whole import.
std::string FileB()
{
    std::vector<std::string> v = Leading("1.25e-2", "80");
    Append(v, {"2000", "-1.5", "9000", "-2.5"});
    Append(v, {"150", "-4", "300", "-0.5"});
    Append(
        v,
        {"100", "-1", "1", "200", "-2", "2", "300", "-3", "3", "400", "-4", "4", "500", "-5", "5", "600", "-6", "6"});
    v.push_back("+79");
    return ResultText(v);
}
// The bad-input cases below edit this text by search. The strings 0.0081, 83.5, 3000 and 80.5 must
// therefore occur first at the value meant; a filler or a label that contained one of them would
// be changed instead.
std::string FileC()
{
    std::vector<std::string> v = Leading("0.0081", "83.5");
    Append(v, {"3000", "0", "10000", "0"});
    Append(v, {"120", "0", "240", "0"});
    Append(v,
           {"700", "-1", "1", "800", "-1", "1", "900", "-1", "1", "1000", "-1", "1", "1100", "-1", "1", "1200", "-1",
            "1"});
    v.push_back("80.5");
    return ResultText(v);
}
// 29 pairs, or 58 words. The time of 0.5 s is far from the delay of 0 expected for a subwoofer, so
// it would show at once if the import made use of it. The two tiny gains lie on either side of the
// subwoofer's threshold of -0.0001 dB.
std::string FileS()
{
    std::vector<std::string> v = Leading("0.5", "90.0");
    Append(v, {"35.5", "-0.0005", "3.0", "45", "-0.00005", "2.0", "60.5", "-6.0", "5.0", "80", "-2.0", "1.5"});
    Append(v, {"88.0", "-4.7", "1.25"}); // reference, roll-off, cancel-mode distance
    return ResultText(v);
}

// Gives each test a folder tree of its own: "support" for the result files and the levels file
// written beside them, "home" for the user's documents. The engine is pointed at both, and the
// simulated network starts without loudspeakers; a test adds them with AddNet or through sim.
class CalibrationImport : public EngineOnSimNet {
protected:
    void SetUp() override
    {
        EngineOnSimNet::SetUp();
        // Process ID and test name keep tests that run at the same time out of each other's
        // folders. What an earlier run may have left under the same name is removed first, so a
        // levels file found later was written by this test.
        root_ = ::testing::TempDir() + "kvt_calimport_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root_);
        fs::create_directories(root_ + "/home");
        fs::create_directories(root_ + "/support");
        savedHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
        // The setup's calibration folder is looked up below the home folder, so HOME has to point
        // into the test's tree before anything is imported or read back. Otherwise the tests would
        // look into the real documents of whoever runs them.
        setenv("HOME", (root_ + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ + "/home/.config").c_str(), 1);
        // The '/' at the end matters: Write and LevelsFile put the file name straight after it.
        support_ = root_ + "/support/";
        KVT->SetDir(support_.data());
        // Only the name of the setup is needed; no such file is created. "Studio A" comes back in
        // the name of the levels file and of the calibration folder, so LevelsFile and the folders
        // in the tests must agree with it.
        std::string user = root_ + "/home/Documents/Vartelo/KVT/Studio A.kvt";
        KVT->SetFileOpen(user.data(), user.data());
    }
    void TearDown() override
    {
        // The engine is shut down while its folders still exist; they are removed last.
        EngineOnSimNet::TearDown();
        setenv("HOME", savedHome_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(root_);
    }
    void Write(uint32_t serial, const std::string& text) const
    {
        // The stream is a temporary, so it is closed at the end of the statement and the file is
        // complete before an import opens it. The name is the serial in decimal: 0x1101 gives
        // 4353.txt. An existing file is replaced, which the bad-input cases use.
        std::ofstream(support_ + std::to_string(serial) + ".txt", std::ios::binary) << text;
    }
    std::string LevelsFile() const { return support_ + "Studio A_tunevo_levels.txt"; }
    static std::string Read(const std::string& path)
    {
        // A file that cannot be opened gives an empty text, so a comparison with the expected
        // content fails rather than the test stopping here.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Handles of the simulator, not running IDs; Rid turns one into the other.
    struct Net {
        int a, b, c, s, u;
    };
    // Discover has to come before the records are touched, since MonitorOf and ThreeWayOf look up
    // what it has set up. B's internal delay is put straight into the simulated loudspeaker, which
    // logs no frame, so that a test can count the frames of the import alone.
    Net AddNet()
    {
        Net n{};
        n.a = sim.addTwoWay(kA, "D412X");
        n.b = sim.addThreeWay(kB, "T103X");
        n.c = sim.addThreeWay(kC, "D612X");
        n.s = sim.addSubwoofer(kS, "S931X");
        n.u = sim.addTwoWay(kU, "D512X");
        Discover();
        const uint8_t internalDelay[3] = {0x00, 0x3C, 0x50}; // word 15440: 0.02 - 0.01544 - 0.00356 s = 1.0 ms
        EXPECT_EQ(sim->SetDspParam(n.b, DELAY, EXTR_INF_INTERNAL_DELAY, internalDelay, 3), SIMNET_OK);
        ThreeWayOf(n.b)->extra_gain = 6;
        // U has no result file, yet its stored level and delay take part in the normalising: level
        // 4 becomes 2 - 4 - 0.0001 = -2.0001 and delay 0.5 ms becomes 11.5 - 0.5 = 11.0 ms.
        MonitorOf(n.u)->sensitivity = 4.0f;
        MonitorOf(n.u)->delay = 0.5f;
        return n;
    }
    // U is left out on purpose: a loudspeaker without a result file is no error as long as others
    // have one.
    void WriteAll() const
    {
        Write(kA, FileA());
        Write(kB, FileB());
        Write(kC, FileC());
        Write(kS, FileS());
    }
    // The setup's records as bytes, to see that nothing changed.
    static std::string Records()
    {
        // Comparing whole records also catches a change in a field that no test names. The order
        // is two-ways, three-ways, subwoofers; a record added or removed changes the length.
        std::string s(reinterpret_cast<const char*>(two_way.data()), two_way.size() * sizeof(two));
        s.append(reinterpret_cast<const char*>(three_way.data()), three_way.size() * sizeof(three));
        s.append(reinterpret_cast<const char*>(subi.data()), subi.size() * sizeof(sub));
        return s;
    }

    std::string root_, support_, savedHome_;
};

// One import of the whole network, checked from the single filter values through the normalised
// levels and delays to the text of the levels file.
TEST_F(CalibrationImport, EveryValueLandsInItsFieldAndLevelsAndDelaysAreNormalised)
{
    const Net n = AddNet();
    WriteAll();
    ASSERT_TRUE(KVT->SetTunevoValues()) << TunevoImportResultText(LastTunevoImport().result);
    // U is changed by the normalising but does not count as measured.
    EXPECT_EQ(LastTunevoImport().measured, 4);
    EXPECT_TRUE(LastTunevoImport().levelsWritten);
    EXPECT_TRUE(SETUPS_CHANGEDED);
    EXPECT_EQ(sim->FrameCount(), 1) << "only the internal-delay read of B\n" << sim.dump();

    const two& a = *MonitorOf(n.a);
    // File A has 1000.5 Hz here: a half goes up.
    EXPECT_EQ(a.hf_shelf_freq[0], 1001);
    EXPECT_FLOAT_EQ(a.hf_shelf_gain[0], -2.0f);
    EXPECT_EQ(a.hf_shelf_freq[1], 8000);
    EXPECT_FLOAT_EQ(a.hf_shelf_gain[1], 0.0f) << "-0.0005 dB is no cut";
    EXPECT_EQ(a.lf_shelf_freq[0], 100) << "99.5 Hz";
    EXPECT_FLOAT_EQ(a.lf_shelf_gain[0], -3.0f);
    EXPECT_EQ(a.lf_shelf_freq[1], 99) << "99.4 Hz";
    EXPECT_FLOAT_EQ(a.lf_shelf_gain[1], 0.0f) << "a boost is not taken";
    // From 250.55, 500, 1234.49 and 60.6 Hz, each to the nearest whole number. The second notch
    // keeps its frequency and Q although its gain of -0.0005 dB becomes 0.
    const int32_t aFreq[4] = {251, 500, 1234, 61};
    const float aGain[4] = {-6.0f, 0.0f, -1.0f, -12.0f};
    const float aQ[4] = {2.5f, 1.0f, 4.0f, 0.7f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(a.notch_freq[k], aFreq[k]) << k;
        EXPECT_FLOAT_EQ(a.notch_gain[k], aGain[k]) << k;
        EXPECT_FLOAT_EQ(a.notch_q[k], aQ[k]) << k;
    }
    EXPECT_EQ(a.placement, 3);

    const three& b = *ThreeWayOf(n.b);
    // Notch k of file B holds 100, -1 and 1, each times k + 1, so a notch read into the wrong
    // place or a gain swapped with a Q shows up. Notches 5 and 6 exist for three-ways only.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(b.notch_freq[k], 100 * (k + 1)) << k;
        EXPECT_FLOAT_EQ(b.notch_gain[k], -1.0f * (k + 1)) << k;
        EXPECT_FLOAT_EQ(b.notch_q[k], 1.0f * (k + 1)) << k;
    }
    EXPECT_EQ(b.hf_shelf_freq[1], 9000);
    EXPECT_FLOAT_EQ(b.lf_shelf_gain[1], -0.5f);

    const sub& s = *SubOf(n.s);
    EXPECT_EQ(s.notch_freq[0], 36);
    EXPECT_FLOAT_EQ(s.notch_gain[0], -0.0005f) << "a subwoofer keeps cuts down to -0.0001 dB";
    EXPECT_FLOAT_EQ(s.notch_gain[1], 0.0f);
    EXPECT_EQ(s.notch_freq[2], 61);
    EXPECT_FLOAT_EQ(s.notch_q[2], 5.0f);
    // The file has -4.7: the fraction is cut off towards 0, where rounding would give -5.
    EXPECT_EQ(s.roll_off, -4);
    EXPECT_FLOAT_EQ(s.cancel_distance, 1.25f);

    struct Want {
        int h;
        float level, delay, distance;
    };
    // Worked for A: its sound takes 10.0 + 0.3 = 10.3 ms, the largest is 11.5 ms, so it is delayed
    // by 1.2 ms and stands at 10.3 x 0.344 = 3.5432 m. For C: 11.5 - 8.0 = 3.5 ms and 8.0 x 0.344
    // = 2.752 m. S has no time of its own and takes the largest distance with no delay.
    const Want wants[] = {
        {n.a, -3.0001f, 1.2f, 3.5432f}, {n.b, -5.0001f, 0.0f, 3.956f},  {n.c, -1.0001f, 3.5f, 2.752f},
        {n.s, 0.0f, 0.0f, 3.956f},      {n.u, -2.0001f, 11.0f, 0.172f},
    };
    for (const Want& w : wants) {
        // MonitorOf gives null for a subwoofer's handle, and the value then comes from SubOf.
        const float level = MonitorOf(w.h) ? MonitorOf(w.h)->sensitivity : SubOf(w.h)->sensitivity;
        const float delay = MonitorOf(w.h) ? MonitorOf(w.h)->delay : SubOf(w.h)->delay;
        const float distance = MonitorOf(w.h) ? MonitorOf(w.h)->distance : SubOf(w.h)->distance;
        EXPECT_NEAR(level, w.level, 1e-4) << "handle " << w.h;
        EXPECT_NEAR(delay, w.delay, 1e-3) << "handle " << w.h;
        EXPECT_NEAR(distance, w.distance, 1e-3) << "handle " << w.h;
    }

    // The levels file: the measured loudspeakers in running-ID order, none for U.
    struct Line {
        int rid;
        std::string text;
    };
    // The number in brackets is the serial in decimal, as 0x1201 = 4609. The first value is the
    // normalised level, the second the reference just as the result file had it. Both have six
    // decimals, which is what keeps the 0.0001 dB step visible.
    std::vector<Line> lines = {
        {Rid(n.a), "[4353]\t-3.000100\t80.000000\n"},
        {Rid(n.b), "[4609]\t-5.000100\t79.000000\n"},
        {Rid(n.c), "[4611]\t-1.000100\t80.500000\n"},
        {Rid(n.s), "[4865]\t0.000000\t88.000000\n"},
    };
    // The expected lines are sorted here because the running IDs are given out on discovery and
    // need not follow the order in which the loudspeakers were added.
    std::sort(lines.begin(), lines.end(), [](const Line& x, const Line& y) { return x.rid < y.rid; });
    std::string want;
    for (const Line& l : lines)
        want += l.text;
    EXPECT_EQ(Read(LevelsFile()), want);
}

// The import writes the file into the support folder, while GetTunevoLevel reads the copy below
// the home folder. The test makes that copy itself, so it covers the path, the name and the format
// together.
TEST_F(CalibrationImport, TheLevelsFileIsReadBackFromTheSetupsCalibrationFolder)
{
    AddNet();
    WriteAll();
    ASSERT_TRUE(KVT->SetTunevoValues());
    // The calibration wizard copies it into the setup's calibration folder.
    const std::string folder = root_ + "/home/Documents/Vartelo/KVT/Studio A_Tunevo/";
    fs::create_directories(folder);
    fs::copy_file(LevelsFile(), folder + "Studio A_tunevo_levels.txt");
    EXPECT_EQ(KvtCalibrationLevelsPath(), folder + "Studio A_tunevo_levels.txt");

    // Neither value occurs in the file, so a call that leaves them alone cannot pass for one that
    // found its line.
    float level = 9, reference = 9;
    KVT->GetTunevoLevel(static_cast<int>(kC), level, reference);
    EXPECT_FLOAT_EQ(level, -1.0001f);
    EXPECT_FLOAT_EQ(reference, 80.5f);
    KVT->GetTunevoLevel(static_cast<int>(kS), level, reference);
    EXPECT_FLOAT_EQ(level, 0.0f);
    EXPECT_FLOAT_EQ(reference, 88.0f);
    // Not measured: no line; the reference becomes 0 and the level stays.
    level = 7;
    KVT->GetTunevoLevel(static_cast<int>(kU), level, reference);
    EXPECT_FLOAT_EQ(level, 7.0f);
    EXPECT_FLOAT_EQ(reference, 0.0f);
}

// A file of 123 lines, written with the import's own line function. The serials share their first
// digits, so a search that compared only part of the number would find a wrong line.
TEST_F(CalibrationImport, LevelsAreFoundAnywhereInAFullSetupsFile)
{
    const std::string folder = root_ + "/home/Documents/Vartelo/KVT/Studio A_Tunevo/";
    fs::create_directories(folder);
    std::string text;
    for (int i = 0; i < 123; ++i)
        text += KvtLevelsLine(static_cast<uint32_t>(100000 + i), -0.5f * static_cast<float>(i % 7), 70.0f + i);
    std::ofstream(folder + "Studio A_tunevo_levels.txt") << text;
    // Fixes the format itself: for i = 120 the level is -0.5 x (120 % 7) = -0.5 x 1 and the
    // reference 70 + 120 = 190.
    EXPECT_EQ(KvtLevelsLine(100120, -0.5f * (120 % 7), 190.0f), "[100120]\t-0.500000\t190.000000\n");

    float level = 0, reference = 0;
    KVT->GetTunevoLevel(100120, level, reference); // the 121st line
    EXPECT_FLOAT_EQ(level, -0.5f);
    EXPECT_FLOAT_EQ(reference, 190.0f);
    // The first line must be found as well after a later one, so the search has to start anew on
    // each call. Its level is -0.5 x 0, a negative zero, which compares equal to 0.
    KVT->GetTunevoLevel(100000, level, reference);
    EXPECT_FLOAT_EQ(level, 0.0f);
    EXPECT_FLOAT_EQ(reference, 70.0f);
}

// Differs from a file that lacks the serial: there the level keeps the caller's value, here both
// values become 0.
TEST_F(CalibrationImport, AMissingLevelsFileGivesZeroes)
{
    float level = 3, reference = 4;
    KVT->GetTunevoLevel(4353, level, reference);
    EXPECT_FLOAT_EQ(level, 0.0f);
    EXPECT_FLOAT_EQ(reference, 0.0f);
    // Without a home folder there is nowhere to look.
    unsetenv("HOME");
    // Set again, since the first call has already put zeros there and the second check would
    // otherwise prove nothing.
    level = 3;
    reference = 4;
    KVT->GetTunevoLevel(4353, level, reference);
    EXPECT_FLOAT_EQ(level, 0.0f);
    EXPECT_FLOAT_EQ(reference, 0.0f);
}

TEST_F(CalibrationImport, WithOneLoudspeakerItsLevelAndDelayBecome0)
{
    const int a = sim.addTwoWay(kA, "D412X");
    Discover();
    Write(kA, FileA());
    ASSERT_TRUE(KVT->SetTunevoValues());
    EXPECT_FLOAT_EQ(MonitorOf(a)->sensitivity, 0.0f);
    EXPECT_FLOAT_EQ(MonitorOf(a)->delay, 0.0f);
    EXPECT_NEAR(MonitorOf(a)->distance, 10.3 * 0.344, 1e-4);
}

// ---- Bad input --------------------------------------------------------------------------------------

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // Only the first occurrence is changed. If there is none the text stays as it was, so a
    // mistyped case meets a good file and fails where the import should have been refused.
    const std::size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}
// Counts words, labels included, so an odd n leaves a label without its value. The words are
// joined again by single blanks.
std::string DropLastTokens(const std::string& text, int n)
{
    std::istringstream in(text);
    std::vector<std::string> tokens;
    for (std::string t; in >> t;)
        tokens.push_back(t);
    std::string out;
    // Adding n on the left avoids an unsigned subtraction that would wrap when n is larger than
    // the number of words; the result is then empty.
    for (std::size_t i = 0; i + static_cast<std::size_t>(n) < tokens.size(); ++i)
        out += tokens[i] + " ";
    return out;
}

// An import is all or nothing: A, B and S have good files in every case, and still none of their
// values may reach a record when C's file is refused.
TEST_F(CalibrationImport, ABadResultFileFailsAndLeavesEveryRecordAsItWas)
{
    struct Case {
        const char* what;
        std::string text; // for loudspeaker C (the file of A, B and S are good)
        TunevoImportResult result;
        const char* shown = nullptr; // the word the message quotes
    };
    const std::string c = FileC();
    // Built value by value instead of by Replace, because a search for "0" would hit an earlier
    // digit. Only the Q of the first notch is wrong.
    std::vector<std::string> q0 = Leading("0.0081", "83.5");
    Append(q0, {"3000", "0", "10000", "0", "120", "0", "240", "0"});
    Append(q0,
           {"700", "-1", "0", "800", "-1", "1", "900", "-1", "1", "1000", "-1", "1", "1100", "-1", "1", "1200", "-1",
            "1"});
    q0.push_back("80.5");
    // File C has 82 words counted from 1, so the level is word 6, the first shelf frequency word
    // 30, and a word added at the end is number 83. The last case adds nothing but blanks, which
    // are allowed after the last value, so only the size can be the reason for refusing it.
    const Case cases[] = {
        {"empty", "", TunevoImportResult::Empty},
        {"blanks only", " \n\t \n", TunevoImportResult::Empty},
        {"cut short by one value", DropLastTokens(c, 1), TunevoImportResult::WrongCount},
        {"cut short by a pair", DropLastTokens(c, 2), TunevoImportResult::WrongCount},
        {"cut in half", DropLastTokens(c, 40), TunevoImportResult::WrongCount},
        {"a pair too many", c + "extra 1.0\n", TunevoImportResult::WrongCount, "(word 83, \"extra\")"},
        {"the subwoofer's layout", FileS(), TunevoImportResult::WrongCount},
        {"nan level", Replace(c, "83.5", "nan"), TunevoImportResult::NotANumber},
        {"inf reference", Replace(c, "80.5", "inf"), TunevoImportResult::NotANumber},
        {"text for a frequency", Replace(c, "3000", "high"), TunevoImportResult::NotANumber, "(word 30, \"high\")"},
        {"hexadecimal", Replace(c, "3000", "0x0BB8"), TunevoImportResult::NotANumber},
        {"comma", Replace(c, "83.5", "83,5"), TunevoImportResult::NotANumber},
        {"number with text", Replace(c, "83.5", "83.5dB"), TunevoImportResult::NotANumber},
        {"overflowing", Replace(c, "83.5", "1e999"), TunevoImportResult::NotANumber},
        {"level out of range", Replace(c, "83.5", "1e5"), TunevoImportResult::OutOfRange},
        {"negative frequency", Replace(c, "3000", "-3000"), TunevoImportResult::OutOfRange},
        {"frequency above the band", Replace(c, "3000", "96000"), TunevoImportResult::OutOfRange, "\"96000\""},
        {"time out of range", Replace(c, "0.0081", "12"), TunevoImportResult::OutOfRange},
        {"Q of 0", ResultText(q0), TunevoImportResult::OutOfRange},
        {"overlong word", Replace(c, "83.5", std::string(200, '8')), TunevoImportResult::TokenTooLong, "(word 6)"},
        {"too large", c + std::string(KVT_RESULT_FILE_MAX, ' '), TunevoImportResult::TooLarge},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts from an empty engine and network, so nothing left by the case before
        // can hide a change or cause one.
        ResetEngineState();
        sim->Reset();
        AddNet();
        WriteAll();
        // Comes after WriteAll, which would otherwise put the good file C back.
        Write(kC, k.text);
        const std::string before = Records();
        const vol system = volume;
        // Cleared after the network has been set up, so a flag found set below can only come from
        // the import.
        SETUPS_CHANGEDED = false;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(KVT->SetTunevoValues());
        // One line on standard error names the file and the reason.
        const std::string message = ::testing::internal::GetCapturedStderr();
        // Exactly one line break: a failed import reports once, and does not go on to report the
        // other files.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_NE(message.find(support_ + std::to_string(kC) + ".txt: " + TunevoImportResultText(k.result)),
                  std::string::npos)
            << message;
        if (k.shown != nullptr) {
            EXPECT_NE(message.find(k.shown), std::string::npos) << message;
        }
        EXPECT_EQ(LastTunevoImport().result, k.result) << TunevoImportResultText(LastTunevoImport().result);
        EXPECT_EQ(LastTunevoImport().serial, kC);
        EXPECT_EQ(Records(), before);
        EXPECT_EQ(std::memcmp(&system, &volume, sizeof volume), 0);
        EXPECT_FALSE(SETUPS_CHANGEDED);
        // No case of this loop may leave a levels file, so one that appeared in an earlier round
        // would be noticed too.
        EXPECT_FALSE(fs::exists(LevelsFile()));
    }
}

// Three ways for S's result to exist by name and still give no text. In each the import has to
// fail and not treat S as simply unmeasured, which would normalise the system without it.
TEST_F(CalibrationImport, AResultFileThatIsNoFileOrCannotBeReadFails)
{
    AddNet();
    WriteAll();
    fs::remove(support_ + std::to_string(kS) + ".txt");
    // A folder under the file's name is told apart from a file that cannot be opened.
    fs::create_directory(support_ + std::to_string(kS) + ".txt");
    const std::string before = Records();
    EXPECT_FALSE(KVT->SetTunevoValues());
    EXPECT_EQ(LastTunevoImport().result, TunevoImportResult::NotAFile);
    EXPECT_EQ(LastTunevoImport().serial, kS);
    EXPECT_EQ(Records(), before);

    // A name that cannot be opened by any user, root too: a link to itself.
    fs::remove(support_ + std::to_string(kS) + ".txt");
    // Following the link never reaches a file, so opening fails for reasons that have nothing to
    // do with permissions.
    fs::create_symlink(std::to_string(kS) + ".txt", support_ + std::to_string(kS) + ".txt");
    EXPECT_FALSE(KVT->SetTunevoValues());
    EXPECT_EQ(LastTunevoImport().result, TunevoImportResult::CannotRead);
    EXPECT_EQ(LastTunevoImport().serial, kS);
    EXPECT_EQ(Records(), before);

    // Access rights can only be tested as an ordinary user; as root this last part is left out and
    // the link above stands for it.
    if (::geteuid() != 0) { // root reads any file
        fs::remove(support_ + std::to_string(kS) + ".txt");
        Write(kS, FileS());
        ::chmod((support_ + std::to_string(kS) + ".txt").c_str(), 0);
        EXPECT_FALSE(KVT->SetTunevoValues());
        EXPECT_EQ(LastTunevoImport().result, TunevoImportResult::CannotRead);
        EXPECT_EQ(Records(), before);
    }
}

// Each stage names a different cause: no result for any loudspeaker of the setup, then no folder
// to look in.
TEST_F(CalibrationImport, WithoutAnyResultOrFolderNothingIsImported)
{
    AddNet();
    const std::string before = Records();
    // Results only for a serial that no loudspeaker has.
    Write(0x7777, FileA());
    // The file 30583.txt is a good result, but the import goes by the serials of the setup and not
    // by what lies in the folder.
    EXPECT_FALSE(KVT->SetTunevoValues());
    EXPECT_EQ(LastTunevoImport().result, TunevoImportResult::NoResults);
    EXPECT_EQ(Records(), before);
    EXPECT_FALSE(fs::exists(LevelsFile()));

    WriteAll();
    char none[] = "";
    KVT->SetDir(none);
    EXPECT_FALSE(KVT->SetTunevoValues());
    EXPECT_EQ(LastTunevoImport().result, TunevoImportResult::NoFolder);
    // The good results are still in the former folder, so an import that had kept using it would
    // show in the records.
    EXPECT_EQ(Records(), before);

    // A folder given without its last '/' is still the folder.
    std::string folder = support_.substr(0, support_.size() - 1);
    KVT->SetDir(folder.data());
    // Succeeds only if the separator is put in between, as the four results written above are
    // found by folder and name.
    EXPECT_TRUE(KVT->SetTunevoValues());
}

// ---- Test-signal base delay, system level, subwoofer reset, interface switches -------------------

TEST_F(CalibrationImport, BaseDelayOfTheTestSignalByModel)
{
    // One loudspeaker for every way the base delay is decided: by model for some two-ways and
    // three-ways, 0 for the others and the subwoofer, and read from the loudspeaker for a
    // three-way whose model has no fixed value.
    const int d412 = sim.addTwoWay(0x2001, "D412X");
    const int d512 = sim.addTwoWay(0x2002, "D512X");
    const int other2 = sim.addTwoWay(0x2003, "D413X");
    const int t105 = sim.addThreeWay(0x2004, "T105KF");
    const int d612 = sim.addThreeWay(0x2005, "D612X");
    const int dbm = sim.addThreeWay(0x2006, "T103X");
    const int s = sim.addSubwoofer(0x2007, "S931X");
    Discover();
    // The internal-delay word 15000 stands for 0.02 - 0.015 - 0.00356 = 1.44 ms, as the acoustic
    // editor reads it.
    const uint8_t word[3] = {0x00, 0x3A, 0x98};
    ASSERT_EQ(sim->SetDspParam(dbm, DELAY, EXTR_INF_INTERNAL_DELAY, word, 3), SIMNET_OK);
    EXPECT_FLOAT_EQ(KVT->GetBaseDelayForTestSignal(Rid(d412)), -0.0003f);
    EXPECT_FLOAT_EQ(KVT->GetBaseDelayForTestSignal(Rid(d512)), -0.0003f);
    EXPECT_FLOAT_EQ(KVT->GetBaseDelayForTestSignal(Rid(other2)), 0.0f);
    EXPECT_FLOAT_EQ(KVT->GetBaseDelayForTestSignal(Rid(t105)), 0.0001f);
    EXPECT_FLOAT_EQ(KVT->GetBaseDelayForTestSignal(Rid(d612)), 0.0001f);
    EXPECT_FLOAT_EQ(KVT->GetBaseDelayForTestSignal(Rid(s)), 0.0f);
    EXPECT_EQ(sim->FrameCount(), 0) << "only the other three-ways are asked";
    EXPECT_FLOAT_EQ(KVT->GetBaseDelayForTestSignal(Rid(dbm)), 0.00144f);
    ASSERT_EQ(sim->FrameCount(), 1);
    // The read request is the DELAY parameter with the read flag and the index, with no value
    // bytes. Checking it here, before more calls add frames, keeps front() the frame of that one
    // call.
    EXPECT_EQ(sim.frames().front().data(), (Bytes{DELAY | READ_COEFF, EXTR_INF_INTERNAL_DELAY}));
    EXPECT_FLOAT_EQ(KVT->GetBaseDelayForTestSignal(Rid(dbm)), KVT->GetInternalDelayFix(Rid(dbm)));
    // A refused read, demo mode, a RID without a node: 0.
    sim->InjectFaultAt(SIMNET_FAULT_NOCANDO, 1, Rid(dbm));
    EXPECT_FLOAT_EQ(KVT->GetBaseDelayForTestSignal(Rid(dbm)), 0.0f);
    DEMO_MODE.store(true);
    EXPECT_FLOAT_EQ(KVT->GetBaseDelayForTestSignal(Rid(dbm)), 0.0f);
    DEMO_MODE.store(false);
    EXPECT_FLOAT_EQ(KVT->GetBaseDelayForTestSignal(1), 0.0f);
    EXPECT_FLOAT_EQ(KVT->GetBaseDelayForTestSignal(500), 0.0f);
    // A word past 16440 stands for no internal delay.
    const uint8_t late[3] = {0x00, 0x4E, 0x20}; // 20000
    ASSERT_EQ(sim->SetDspParam(dbm, DELAY, EXTR_INF_INTERNAL_DELAY, late, 3), SIMNET_OK);
    EXPECT_FLOAT_EQ(KVT->GetBaseDelayForTestSignal(Rid(dbm)), 0.0f);
}

// The level goes out under the WHOLE_SYSTEM index, apart from the subwoofer's own WHOLE_LS level,
// and CURRENT_ID decides which loudspeaker gets it.
TEST_F(CalibrationImport, SystemLevelGoesToTheCurrentSubwooferAndNeverAbove0dB)
{
    const int s = sim.addSubwoofer(0x2007, "S931X");
    const int m = sim.addTwoWay(0x2001, "D412X");
    Discover();
    CURRENT_ID = Rid(s);
    // The word is the linear gain times 8388607 with the fraction cut off: -6 dB is 0.501187,
    // giving 4204262 or 0x4026E6. Values above 0 dB stay at full scale, since a larger word would
    // not fit the 24-bit signed range.
    const std::pair<float, uint32_t> cases[] = {
        {0.0f, 0x7FFFFF}, {-6.0f, 0x4026E6}, {-3.0f, 0x5A9DF6}, {6.0f, 0x7FFFFF}, {120.0f, 0x7FFFFF}};
    for (const auto& [dB, word] : cases) {
        EXPECT_TRUE(KVT->SendSystemLevel(dB)) << dB;
        EXPECT_EQ(Param(s, SENSITIVITY, WHOLE_SYSTEM), std::vector<uint32_t>{word}) << dB;
    }
    EXPECT_EQ(Param(s, SENSITIVITY, WHOLE_LS), std::vector<uint32_t>{0x7FFFFFu}) << "its own level is untouched";
    // Three refusals follow, for a NaN, a current loudspeaker that is no subwoofer, and demo mode.
    // The frame count taken here shows at the end that none of them sent anything.
    const int frames = sim->FrameCount();
    EXPECT_FALSE(KVT->SendSystemLevel(std::nanf("")));
    CURRENT_ID = Rid(m);
    EXPECT_FALSE(KVT->SendSystemLevel(-6.0f)) << "not a subwoofer";
    CURRENT_ID = Rid(s);
    DEMO_MODE.store(true);
    EXPECT_FALSE(KVT->SendSystemLevel(-6.0f));
    EXPECT_EQ(sim->FrameCount(), frames);
}

// Clearing has to reach the record and the loudspeaker alike, so both are first given settings
// that are not neutral.
TEST_F(CalibrationImport, ClearingASubwooferSendsItNeutralSettings)
{
    const int s = sim.addSubwoofer(0x2007, "S931X");
    Discover();
    sub& r = *SubOf(s);
    r.sensitivity = -6.0f;
    r.crossover = 120;
    r.delay = 4.0f;
    r.roll_off = -6;
    for (int k = 0; k < 4; ++k)
        r.notch_gain[k] = -3.0f;
    // Without this the simulated loudspeaker might still hold its starting values, and the checks
    // on its parameters could pass although the clearing sent nothing.
    KVT->BypassEQ(false); // the loudspeaker plays the record
    s_acu = ClearedRecord<sub_acoustic>();
    // The editor's state is tied to the record by the serial, and both hold the same -3 dB cuts
    // before the call.
    s_acu.serial = r.serial;
    for (int k = 0; k < 4; ++k) {
        s_acu.notch_freq[k] = 50 + 10 * k;
        s_acu.notch_q[k] = 2.0f;
        s_acu.notch_gain[k] = -3.0f;
    }
    CURRENT_ID = Rid(s);
    KVT->ClearSubwooferAcustic();
    // The neutral crossover is 85 Hz, not 0; level, delay, roll-off and notch gains go to 0.
    EXPECT_EQ(r.crossover, 85);
    EXPECT_FLOAT_EQ(r.delay, 0.0f);
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(r.notch_gain[k], 0.0f);
    EXPECT_EQ(Param(s, SENSITIVITY, WHOLE_LS), std::vector<uint32_t>{LevelWord(0)});
    EXPECT_EQ(Param(s, DELAY, WHOLE_LS), std::vector<uint32_t>{0u});
    EXPECT_EQ(Param(s, ROLL_OFF, 0), std::vector<uint32_t>{0u});
    // Notches are numbered from 1 on the network but from 0 in the record. The gain is the third
    // word of a notch; frequency and Q are not checked here.
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(Param(s, NOTCH, k).at(2), FilterGainWord(0)) << "notch " << k;
}

// These settings belong to the computer's own network interface, so each frame must go to MY_ADDR
// and none to a loudspeaker.
TEST_F(CalibrationImport, InterfaceSwitches)
{
    EXPECT_TRUE(KVT->ToggleInterfaceAttenuation(true));
    EXPECT_EQ(sim->GetInterfaceAttenuation(), 17);
    EXPECT_TRUE(KVT->ToggleInterfaceAttenuation(false));
    EXPECT_EQ(sim->GetInterfaceAttenuation(), 16);
    EXPECT_TRUE(KVT->ToggleInterfaceSoundcard(true));
    EXPECT_EQ(sim->GetInterfaceSoundCard(), 33);
    EXPECT_TRUE(KVT->ToggleInterfaceSoundcard(false));
    EXPECT_EQ(sim->GetInterfaceSoundCard(), 32);
    for (const SimFrame& f : sim.frames())
        EXPECT_EQ(f.dest(), MY_ADDR);
    // An interface that does not answer makes the call return false, so the caller can tell that
    // the switch was not made.
    sim->InjectFaultAt(SIMNET_FAULT_NO_ANSWER, 1, MY_ADDR);
    EXPECT_FALSE(KVT->ToggleInterfaceSoundcard(true));
    DEMO_MODE.store(true);
    // Counted after the failed attempt, whose frame may be in the log, so the comparison covers
    // demo mode alone.
    const int frames = sim->FrameCount();
    EXPECT_FALSE(KVT->ToggleInterfaceAttenuation(true));
    EXPECT_FALSE(KVT->ToggleInterfaceSoundcard(true));
    EXPECT_EQ(sim->FrameCount(), frames);
}

// ---- Settings recall ---------------------------------------------------------------------------------

// The dB of a level word as the loudspeaker holds it.
double LevelOfWord(uint32_t word) { return 20.0 * std::log10(static_cast<double>(word) / 8388607.0); }
// Highest byte first, as the loudspeaker's parameters are sent. Only the lower 24 bits are kept:
// 2000 gives 00 07 D0.
Bytes Word3(uint32_t v)
{
    return Bytes{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// Uses the folders and helpers of the import tests, but with a network of its own whose
// loudspeakers hold settings that the setup's records no longer have.
class SettingsRecall : public CalibrationImport {
protected:
    // The loudspeakers hold (level, delay, distance):
    //   A  two-way D412X    -3 dB  30 ms  2.00 m
    //   B  three-way T103X  -8 dB  25 ms  3.72 m, extra gain 12 dB
    //   S  subwoofer S931X  -1 dB  12 ms, crossover 90 Hz, roll-off -4 dB
    // Loudest: S at -1 dB: A -2, B -7, S 0. Common delay: the monitors stand 1.72 m apart (5 ms at
    // 344 m/s), the largest delay is 30 ms: trunc(-5 + 30 + 0.01) = 25 ms. Delays: A 5, B 0, S 0
    // (12 - 25 is below 0); with the video delay of 25 ms the monitors play 30 and 25 ms as before.
    struct Net {
        // Hides the Net of the base class, which has two more loudspeakers.
        int a, b, s;
    };
    // With a video delay already set, the loudspeakers play it on top of their records' delays.
    Net AddRecallNet(int8_t videoDelay = 0, float subDelay = 12.0f)
    {
        // Works in three steps whose order matters: fill the records and have the engine send
        // them, put in directly what the engine did not send, then wipe the records. After that
        // the values can only come back by reading the loudspeakers.
        Net n{};
        n.a = sim.addTwoWay(kA, "D412X");
        n.b = sim.addThreeWay(kB, "T103X");
        n.s = sim.addSubwoofer(kS, "S931X");
        Discover();
        two& a = *MonitorOf(n.a);
        a.sensitivity = -3.0f;
        a.delay = 30.0f;
        a.hf_shelf_freq[0] = 8000;
        a.hf_shelf_gain[0] = -2.0f;
        a.lf_shelf_freq[1] = 200;
        a.lf_shelf_gain[1] = -4.0f;
        a.notch_freq[2] = 500;
        a.notch_gain[2] = -6.0f;
        a.notch_q[2] = 2.5f;
        three& b = *ThreeWayOf(n.b);
        b.sensitivity = -8.0f;
        b.delay = 25.0f;
        b.notch_freq[5] = 600;
        b.notch_gain[5] = -3.0f;
        b.notch_q[5] = 4.0f;
        sub& s = *SubOf(n.s);
        s.sensitivity = -1.0f;
        s.delay = subDelay;
        s.crossover = 90;
        s.roll_off = -4;
        // Set before the records are sent, so that each loudspeaker's delay already includes it.
        volume.video_delay = videoDelay;
        KVT->BypassEQ(false); // the loudspeakers play these records
        KVT->SendSubwooferBand(Rid(n.s));
        KVT->SendSubwooferRollOff(Rid(n.s), -4);
        // This notch is sent without ever being in the record. It gives the recall a subwoofer
        // filter to find at the second place.
        KVT->SendSubwooferNotch(Rid(n.s), NOTCH2, 40, -6.0f, 4.0f);
        const uint8_t extra[3] = {0, 0, 2}; // the 12 dB step
        EXPECT_EQ(sim->SetDspParam(n.b, SENSITIVITY, EXTRA_GAIN, extra, 3), SIMNET_OK);
        // Distances are kept in millimetres, so 2.00 m is 2000 and B's 3.72 m is 3720.
        EXPECT_EQ(sim->SetDspParam(n.a, DELAY, EXTR_INF_DISTANCE, Word3(2000).data(), 3), SIMNET_OK); // mm
        EXPECT_EQ(sim->SetDspParam(n.b, DELAY, EXTR_INF_DISTANCE, Word3(3720).data(), 3), SIMNET_OK);
        EXPECT_EQ(sim->SetDspParam(n.s, DELAY, EXTR_INF_DISTANCE, Word3(3000).data(), 3), SIMNET_OK);
        // The setup forgets them: what the recall gives back comes from the loudspeakers.
        for (two* m : {static_cast<two*>(&a), static_cast<two*>(&b)}) {
            // Serial, cable and model say which loudspeaker the record belongs to and are not
            // settings, so they are saved over the clearing and put back.
            const uint32_t serial = m->serial;
            const int32_t cable = m->cable;
            char model[MODEL_SIZE];
            std::memcpy(model, m->model, MODEL_SIZE);
            *m = ClearedRecord<two>();
            m->serial = serial;
            m->cable = cable;
            std::memcpy(m->model, model, MODEL_SIZE);
        }
        s.sensitivity = 0.0f;
        s.delay = 0.0f;
        s.crossover = 85;
        s.roll_off = 0;
        s.notch_freq[1] = 0;
        s.notch_gain[1] = 0.0f;
        s.notch_q[1] = 0.0f;
        // Preparing the network has sent many frames and may have set the flag. Both are cleared
        // so that the tests see only what the recall does.
        SETUPS_CHANGEDED = false;
        sim->ClearFrames();
        return n;
    }
    // Whether the loudspeaker was sent a level since the log was cleared.
    bool LevelSentTo(int h) const
    {
        // The length is checked before the two bytes are read. A read request has the read flag in
        // its first byte and so does not equal SENSITIVITY; only a level being written counts.
        for (const SimFrame& f : FramesTo(h))
            if (f.cid() == CID_DSP_COEFF && f.data().size() >= 2 && f.data()[0] == SENSITIVITY &&
                f.data()[1] == WHOLE_LS)
                return true;
        return false;
    }
};

// Follows one recall through all its steps: reading, levelling to the loudest, taking out the
// common delay, and sending the result back so that the monitors sound as they did before.
TEST_F(SettingsRecall, EveryLoudspeakerIsReadBackLevelledAndItsCommonDelayBecomesTheVideoDelay)
{
    const Net n = AddRecallNet();
    CURRENT_ID = Rid(n.b);
    acu.sensitivity = 1.5f; // the editor's own state is not the recall's business
    // Neither starting value is a possible outcome, so the checks below prove that the recall has
    // written both.
    float highest = 99;
    int offset = -1;
    const char result = KVT->RecallAllSettings(highest, offset, 0);
    EXPECT_EQ(LastRecall().read, 3);
    EXPECT_EQ(LastRecall().silent, 0);
    // The loudest loudspeaker as found, S at -1 dB, and not its level after the levelling, which
    // is 0.
    EXPECT_NEAR(highest, -1.0, 0.01);
    EXPECT_EQ(offset, 25);
    EXPECT_EQ(result, 25);
    EXPECT_EQ(volume.video_delay, 25);
    EXPECT_TRUE(SETUPS_CHANGEDED);
    EXPECT_EQ(CURRENT_ID, Rid(n.b));
    EXPECT_FLOAT_EQ(acu.sensitivity, 1.5f);

    const two& a = *MonitorOf(n.a);
    const three& b = *ThreeWayOf(n.b);
    const sub& s = *SubOf(n.s);
    struct Want {
        int h;
        float level, delay, distance;
        uint32_t playedDelay; // samples: the record's delay with the video delay
    };
    // Each loudspeaker plays its record's delay plus the new video delay of 25 ms: A 5 + 25 = 30,
    // B 0 + 25 = 25. S played 12 ms and now plays 25, because its record cannot go below 0.
    const Want wants[] = {
        {n.a, -2.0f, 5.0f, 2.0f, DelayWord(30)},
        {n.b, -7.0f, 0.0f, 3.72f, DelayWord(25)},
        {n.s, 0.0f, 0.0f, 3.0f, DelayWord(25)},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.h);
        const float level = MonitorOf(w.h) ? MonitorOf(w.h)->sensitivity : SubOf(w.h)->sensitivity;
        const float delay = MonitorOf(w.h) ? MonitorOf(w.h)->delay : SubOf(w.h)->delay;
        const float distance = MonitorOf(w.h) ? MonitorOf(w.h)->distance : SubOf(w.h)->distance;
        EXPECT_NEAR(level, w.level, 0.01);
        EXPECT_NEAR(delay, w.delay, 0.01);
        EXPECT_NEAR(distance, w.distance, 0.001);
        ASSERT_EQ(Param(w.h, SENSITIVITY, WHOLE_LS).size(), 1u);
        EXPECT_NEAR(LevelOfWord(Param(w.h, SENSITIVITY, WHOLE_LS)[0]), w.level, 0.01) << "the level sent";
        EXPECT_EQ(Param(w.h, DELAY, WHOLE_LS), std::vector<uint32_t>{w.playedDelay});
    }
    // Filters and the other settings, as the loudspeakers hold them.
    EXPECT_NEAR(a.hf_shelf_freq[0], 8000, 1);
    EXPECT_NEAR(a.hf_shelf_gain[0], -2.0, 0.01);
    EXPECT_NEAR(a.lf_shelf_freq[1], 200, 1);
    EXPECT_NEAR(a.lf_shelf_gain[1], -4.0, 0.01);
    EXPECT_NEAR(a.notch_freq[2], 500, 1);
    EXPECT_NEAR(a.notch_gain[2], -6.0, 0.01);
    EXPECT_NEAR(a.notch_q[2], 2.5, 0.05);
    EXPECT_NEAR(b.notch_freq[5], 600, 1);
    EXPECT_NEAR(b.notch_gain[5], -3.0, 0.01);
    EXPECT_NEAR(b.notch_q[5], 4.0, 0.05);
    EXPECT_EQ(b.extra_gain, 12);
    EXPECT_EQ(s.crossover, 90);
    EXPECT_EQ(s.roll_off, -4);
    EXPECT_EQ(s.notch_freq[1], 40) << "a subwoofer's notches are read as subwoofer notches";
    EXPECT_NEAR(s.notch_gain[1], -6.0, 0.01);
    EXPECT_NEAR(s.notch_q[1], 4.0, 0.01);
    EXPECT_EQ(s.lfe_band, 120) << "no LFE channel";
}

// A video delay of 10 ms is already set and the subwoofer's record holds 40 ms, so the loudspeakers
// play A 40, B 35 and S 50 ms. The common delay is trunc(-5 + 40 + 0.01) = 35 ms: A keeps 5, B 0 and
// S 15 ms, and with the new video delay of 35 ms every loudspeaker plays what it played before.
TEST_F(SettingsRecall, AVideoDelayAlreadySetIsTakenOutOfEveryLoudspeakerOnce)
{
    // S gets 40 ms so that it stays above the common delay; with the usual 12 ms it would be cut
    // off at 0 and would not show whether the old video delay was taken out.
    const Net n = AddRecallNet(10, 40.0f);
    float highest = 99;
    int offset = -1;
    KVT->RecallAllSettings(highest, offset, 0);
    EXPECT_EQ(offset, 35);
    EXPECT_EQ(volume.video_delay, 35);
    EXPECT_NEAR(MonitorOf(n.a)->delay, 5.0, 0.01);
    EXPECT_NEAR(ThreeWayOf(n.b)->delay, 0.0, 0.01);
    EXPECT_NEAR(SubOf(n.s)->delay, 15.0, 0.01);
    EXPECT_EQ(Param(n.a, DELAY, WHOLE_LS), std::vector<uint32_t>{DelayWord(40)});
    EXPECT_EQ(Param(n.b, DELAY, WHOLE_LS), std::vector<uint32_t>{DelayWord(35)});
    EXPECT_EQ(Param(n.s, DELAY, WHOLE_LS), std::vector<uint32_t>{DelayWord(50)});
}

TEST_F(SettingsRecall, WithoutMonitorsNoDelayIsTakenOutAndTheVideoDelayIs0)
{
    // Only a subwoofer, playing 42 ms. With no monitor there is no common delay: it keeps its 42 ms
    // (the starting values of the distance search would have made 2904 ms of it and taken it all).
    const int s = sim.addSubwoofer(kS, "S931X");
    Discover();
    // Put straight into the loudspeaker. The record knows nothing of the 42 ms, so finding them
    // there afterwards shows that the subwoofer was read.
    const Bytes samples = Word3(DelayWord(42));
    ASSERT_EQ(sim->SetDspParam(s, DELAY, WHOLE_LS, samples.data(), 3), SIMNET_OK);
    float highest = 99;
    int offset = -1;
    EXPECT_EQ(KVT->RecallAllSettings(highest, offset, 0), 0);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(volume.video_delay, 0);
    EXPECT_NEAR(SubOf(s)->delay, 42.0, 0.01);
    EXPECT_EQ(Param(s, DELAY, WHOLE_LS), std::vector<uint32_t>{DelayWord(42)});
    EXPECT_NEAR(highest, 0.0, 0.01) << "the subwoofer plays at 0 dB";
}

TEST_F(SettingsRecall, ALoudspeakerThatDoesNotAnswerKeepsItsRecordAndIsSentNoLevel)
{
    const Net n = AddRecallNet();
    // Values the loudspeaker never held: it was last given -8 dB and 25 ms. A recall that read it
    // all the same, or cleared its record before asking, would change the bytes compared below.
    ThreeWayOf(n.b)->sensitivity = -20.0f;
    ThreeWayOf(n.b)->delay = 3.0f;
    ThreeWayOf(n.b)->distance = 3.72f;
    ThreeWayOf(n.b)->notch_freq[0] = 321;
    const std::string before(reinterpret_cast<const char*>(ThreeWayOf(n.b)), sizeof(three));
    // Must come after the discovery, as the record and the running ID have to exist for the engine
    // to ask a loudspeaker that is gone.
    ASSERT_EQ(sim->RemoveLoudspeaker(n.b), SIMNET_OK); // gone, though the engine still counts it online
    float highest = 99;
    int offset = -1;
    KVT->RecallAllSettings(highest, offset, 0);
    EXPECT_EQ(LastRecall().read, 2);
    EXPECT_EQ(LastRecall().silent, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ThreeWayOf(n.b)), sizeof(three)), before);
    EXPECT_FALSE(LevelSentTo(n.b));
    // The others as before; B's record still counts for the distances: 25 ms in common.
    EXPECT_NEAR(highest, -1.0, 0.01);
    // A is read with 30 ms, the largest delay, and B's record still gives 3.72 m. The two stand 5
    // ms apart as before, so the result is again 30 - 5 = 25.
    EXPECT_EQ(offset, 25);
    EXPECT_NEAR(MonitorOf(n.a)->sensitivity, -2.0, 0.01);
    EXPECT_NEAR(MonitorOf(n.a)->delay, 5.0, 0.01);
}

TEST_F(SettingsRecall, InDemoModeNothingIsReadChangedOrSent)
{
    AddRecallNet();
    // Demo mode has to hand back the video delay already set, so it is given a value that no
    // recall of this network would produce.
    volume.video_delay = 30;
    const std::string before = Records();
    DEMO_MODE.store(true);
    float highest = 99;
    int offset = -1;
    EXPECT_EQ(KVT->RecallAllSettings(highest, offset, 0), 30);
    EXPECT_EQ(offset, 30);
    EXPECT_FLOAT_EQ(highest, 0.0f);
    EXPECT_EQ(Records(), before);
    EXPECT_EQ(volume.video_delay, 30);
    EXPECT_FALSE(SETUPS_CHANGEDED);
    EXPECT_EQ(sim->FrameCount(), 0);
}

// The sum on its own: the largest delay less the time sound takes over the difference in distance,
// plus 0.01, with the fraction cut off. One monitor at 7.5 ms gives 7. At 2.00 and 5.44 m the
// difference is 10 ms: a largest delay of 10 leaves 0, and one of 4 would be negative and also
// gives 0. The top is 127.
TEST(SettingsRecallOffset, TheDelayCommonToTheMonitors)
{
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> monitors; // distance m, delay ms
        int offset;
    };
    const Case cases[] = {
        {"no monitor", {}, 0},
        {"one monitor", {{3.0f, 7.5f}}, 7},
        {"1.72 m apart, 30 ms at most", {{2.0f, 30.0f}, {3.72f, 25.0f}}, 25},
        {"no delay beyond the alignment", {{2.0f, 10.0f}, {5.44f, 0.0f}}, 0},
        {"less delay than the alignment", {{2.0f, 4.0f}, {5.44f, 0.0f}}, 0},
        {"more than the video delay takes", {{2.0f, 300.0f}}, 127},
    };
    for (const Case& c : cases) {
        std::vector<two> records;
        for (const auto& [distance, delay] : c.monitors) {
            two r = ClearedRecord<two>();
            r.distance = distance;
            r.delay = delay;
            records.push_back(r);
        }
        // Filled only once records is complete: adding to a vector can move its elements, and
        // pointers taken earlier would then point nowhere.
        std::vector<const two*> refs;
        for (const two& r : records)
            refs.push_back(&r);
        EXPECT_EQ(KvtRecallDelayOffset(refs.data(), refs.size()), c.offset) << c.what;
    }
}

// ---- The reader's rules, on their own ------------------------------------------------------------

TEST(ResultReader, RoundingOfImportedBands)
{
    // To the nearest whole hertz with a half going up: 99.5 gives 100 and 0.5 gives 1, while 99.4
    // gives 99.
    const std::pair<double, int32_t> freqs[] = {{99.5, 100},    {99.4, 99},  {99.96, 100},
                                                {1000.0, 1000}, {20.05, 20}, {0.5, 1}};
    for (const auto& [hz, want] : freqs)
        EXPECT_EQ(KvtImportedFrequency(hz), want) << hz;
    // The same -0.0005 dB is nothing for a monitor and a real cut for a subwoofer, as their
    // thresholds differ. A cut of exactly -0.001 dB is still kept for a monitor, and a boost
    // becomes 0.
    EXPECT_FLOAT_EQ(KvtImportedGain(-0.0005, KVT_MONITOR_GAIN_THRESHOLD), 0.0f);
    EXPECT_FLOAT_EQ(KvtImportedGain(-0.0005, KVT_SUB_GAIN_THRESHOLD), -0.0005f);
    EXPECT_FLOAT_EQ(KvtImportedGain(-0.001, KVT_MONITOR_GAIN_THRESHOLD), -0.001f);
    EXPECT_FLOAT_EQ(KvtImportedGain(3.0, KVT_MONITOR_GAIN_THRESHOLD), 0.0f);
}

TEST(ResultReader, Numbers)
{
    // A leading plus sign, an exponent, and a point with digits on one side only are all taken.
    const std::pair<const char*, double> good[] = {{"1", 1},        {"-2.5", -2.5}, {"+3", 3},
                                                   {"1e-3", 0.001}, {".5", 0.5},    {"7.", 7}};
    for (const auto& [text, want] : good) {
        double v = 0;
        EXPECT_TRUE(KvtParseResultNumber(text, std::strlen(text), v)) << text;
        EXPECT_DOUBLE_EQ(v, want) << text;
    }
    // The whole word has to be a number, so text left over after a valid start, as in "1,5" or
    // "1.5.1", refuses it. Names such as nan and inf, hexadecimal, two signs and a number too
    // large for a double are refused too, and the caller's value stays at 42.
    for (const char* bad : {"", "+", "-", "+-1", "nan", "NaN", "inf", "-inf", "infinity", "0x10", "1,5", "1.5.1", "e5",
                            "1e", "--1", "1e400"}) {
        double v = 42;
        EXPECT_FALSE(KvtParseResultNumber(bad, std::strlen(bad), v)) << bad;
        EXPECT_DOUBLE_EQ(v, 42) << bad;
    }
}

// Files may end with or without a line break, and with those of other systems. None of this may
// count as one word more.
TEST(ResultReader, WhiteSpaceAfterTheLastValueIsTaken)
{
    std::string file = FileA();
    while (!file.empty() && std::isspace(static_cast<unsigned char>(file.back())))
        file.pop_back();
    KvtCalibrationResult plain;
    ASSERT_EQ(KvtParseResultText(file.data(), file.size(), KvtResultKind::TwoWay, plain), TunevoImportResult::Ok);
    for (const char* tail : {"\n", "\r\n", "  \t\n\n", "\r\n\r\n   \f\v"}) {
        const std::string text = file + tail;
        KvtCalibrationResult r;
        // Starts at a number no success reports; an accepted file has to set it to 0.
        std::size_t failedWord = 99;
        EXPECT_EQ(KvtParseResultText(text.data(), text.size(), KvtResultKind::TwoWay, r, &failedWord),
                  TunevoImportResult::Ok);
        EXPECT_EQ(failedWord, 0u);
        EXPECT_DOUBLE_EQ(r.reference, plain.reference);
    }
}

// The number of words is what tells a file of the wrong kind: 70 for a two-way, 82 for a
// three-way, 58 for a subwoofer.
TEST(ResultReader, EachKindHasItsOwnCount)
{
    KvtCalibrationResult r;
    // The strings are temporaries that last until the call is over. Data and size come from two
    // separate calls, which works because each call builds the same text.
    EXPECT_EQ(KvtParseResultText(FileA().data(), FileA().size(), KvtResultKind::TwoWay, r), TunevoImportResult::Ok);
    EXPECT_EQ(KvtParseResultText(FileA().data(), FileA().size(), KvtResultKind::ThreeWay, r),
              TunevoImportResult::WrongCount);
    EXPECT_EQ(KvtParseResultText(FileB().data(), FileB().size(), KvtResultKind::ThreeWay, r), TunevoImportResult::Ok);
    EXPECT_EQ(KvtParseResultText(FileS().data(), FileS().size(), KvtResultKind::Subwoofer, r), TunevoImportResult::Ok);
    EXPECT_DOUBLE_EQ(r.reference, 88.0);
    // The reader keeps the fraction; it is cut off only when the import stores the value in the
    // record as -4.
    EXPECT_DOUBLE_EQ(r.rollOff, -4.7);
    EXPECT_DOUBLE_EQ(r.cancelDistance, 1.25);
    EXPECT_EQ(KvtParseResultText(FileS().data(), FileS().size(), KvtResultKind::TwoWay, r),
              TunevoImportResult::WrongCount);
}

} // namespace
