// The measuring pass's rules on their own: the level rule, the description file's lines and their
// level edit, the folder and file names, and the microphone file "Last_Mic.txt".
#include "CalibrationPaths.h"
#include "LevelRule.h"
#include "MeasurementFiles.h"
#include "WaveAnalysis.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace calibration;
namespace fs = std::filesystem;

namespace {

// One row of the level table: the inputs of DecideLevel, then the decision expected. Levels are
// whole steps of half a decibel, so a raise of 14.06 dB is 28 steps and a lowering of 6 dB is 12.
struct RuleCase {
    const char* what;
    int code;
    int level;
    double pulse, sweep;
    LevelAction action;
    int nextLevel;
    float difference; // NAN: not looked at
};

class LevelRuleTable : public ::testing::TestWithParam<RuleCase> { };

TEST_P(LevelRuleTable, DecidesAsTheRuleSays)
{
    const RuleCase c = GetParam();
    const LevelDecision d = DecideLevel(c.code, c.level, c.pulse, c.sweep);
    EXPECT_EQ(d.action, c.action) << c.what;
    EXPECT_EQ(d.level, c.nextLevel) << c.what;
    // A comparison with NAN fails for every value, so rows that leave the difference open must
    // skip it.
    if (!std::isnan(c.difference)) {
        EXPECT_NEAR(d.levelDifferenceDb, c.difference, 0.01) << c.what;
    }
}

// Traced rows: 20*log10(0.8/0.1) is 18.06 dB, and the expected 14.06 is 4 dB less. From -40 the 28
// steps give -12; from -20 they would give 8, so the level stops at 0. Lowering by 12 turns -20
// into -32, while -130 would pass the floor and stops at -139. In the accepted rows the difference
// is half the distance from level -20: -40 gives -10 dB and 0 gives +10 dB.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelRuleTable,
    ::testing::Values(
        // The sweep 14.06 dB too low: up by 28 steps.
        RuleCase{"V -40, P 0.8, S 0.1", kSyncPulseFound, -40, 0.8, 0.1, LevelAction::MeasureAgain, -12, 14.06f},
        RuleCase{"the raise stops at 0", kSyncPulseFound, -20, 0.8, 0.1, LevelAction::MeasureAgain, 0, 14.06f},
        RuleCase{"the sweep reaches the pulse", kSyncPulseFound, -20, 0.8, 0.9, LevelAction::MeasureAgain, -32, -6.0f},
        RuleCase{"lowered to the lowest audible step", kSyncPulseFound, -130, 0.8, 0.9, LevelAction::MeasureAgain, -139,
                 -6.0f},
        RuleCase{"nothing lower than -139: the user is asked", kSyncPulseFound, -139, 0.8, 0.9,
                 LevelAction::AskLowSignal, -139, NAN},
        RuleCase{"accepted at -20", kSyncPulseFound, -20, 0.8, 0.25, LevelAction::Accept, -20, 0.0f},
        RuleCase{"accepted at -40", kSyncPulseFound, -40, 0.8, 0.25, LevelAction::Accept, -40, -10.0f},
        RuleCase{"accepted at 0", kSyncPulseFound, 0, 0.8, 0.25, LevelAction::Accept, 0, 10.0f},
        RuleCase{"no sweep at the top level", kSyncPulseFound, 0, 0.8, 0.01, LevelAction::AskLowSignal, 0, NAN},
        RuleCase{"a found pulse below 0.5", kSyncPulseFound, -20, 0.45, 0.2, LevelAction::AskSyncNotFound, -20, NAN},
        RuleCase{"no sweep behind a found pulse", kSyncPulseFound, -20, 0.8, 0.0, LevelAction::MeasureAgain, 0, NAN},
        // Rejected checks never reach the arithmetic (S is 0 there): the question, the level kept.
        RuleCase{"pulse too high", kSyncPulseTooHigh, -20, 0.97, 0.0, LevelAction::AskSyncNotFound, -20, NAN},
        RuleCase{"pulse too low, peak 0.55", kSyncPulseTooLow, -20, 0.55, 0.0, LevelAction::AskSyncNotFound, -20, NAN},
        RuleCase{"no recording", kSyncPulseNoRecording, -20, 0.0, 0.0, LevelAction::AskSyncNotFound, -20, NAN},
        RuleCase{"pulse too wide", kSyncPulseBadWidth, -20, 0.8, 0.0, LevelAction::AskWidePulse, -20, NAN},
        RuleCase{"a peak that is not a number", kSyncPulseFound, -20, NAN, NAN, LevelAction::AskSyncNotFound, -20,
                 NAN}));

// The eighth field is followed by a tab too, so a line holds eight tabs. Microphone 0 is written
// as six zeros, and a whole level has no decimals: 0.0f becomes "0".
TEST(DescriptionFile, LineHasEightTabbedFieldsWithTheModelMappedAndTheMicrophone)
{
    DescriptionLine line{"2002", "T101X", "1.2", 0, 0.0f, "Left main"};
    EXPECT_EQ(FormatDescriptionLine(line), "2002.wav\tD612X\t1.2\t0001\t000000\t2002.zqp\t0\tLeft main\t\n");
    // The position suffix is part of the base and so appears in both the .wav and the .zqp name.
    line = {"3003_2", "D400X", "2.0", 123456, -7.5f, "Centre"};
    EXPECT_EQ(FormatDescriptionLine(line), "3003_2.wav\tD400X\t2.0\t0001\t123456\t3003_2.zqp\t-7.5\tCentre\t\n");
    for (const char* model : {"T105KF", "HPX-XL", "D413X", "D612Y"})
        EXPECT_EQ(DescriptionModel(model), "D612X") << model;
    // Models match by their exact, case-sensitive name; anything else, the empty text included,
    // passes through unchanged.
    for (const char* model : {"D400X", "T101", "d612y", ""})
        EXPECT_EQ(DescriptionModel(model), model) << model;
}

// A tab inside a text would shift the fields behind it for a reader that splits on tabs, and a
// line break would cut the record in two. Each such character becomes one space. Microphone 7
// stays "7": the six zeros belong to microphone 0 and are not padding.
TEST(DescriptionFile, TabsAndLineBreaksInTextsBecomeSpaces)
{
    const DescriptionLine line{"2002", "T1\t01", "1\r2", 7, 1.5f, "Left\tmain\nspeaker"};
    const std::string text = FormatDescriptionLine(line);
    EXPECT_EQ(text, "2002.wav\tT1 01\t1 2\t0001\t7\t2002.zqp\t1.5\tLeft main speaker\t\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 8);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

TEST(DescriptionFile, NumbersAreWrittenWithAPointUnderAnyLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The text is copied because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string saved = old != nullptr ? old : "C";
    // Any decimal-comma locale the machine has (none may be installed: the C form is checked then).
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
        // A failed setlocale leaves the locale as it was, so the loop can simply try the next
        // name.
        if (std::setlocale(LC_NUMERIC, name) != nullptr)
            break;
    }
    EXPECT_EQ(DecimalText(-7.25), "-7.25");
    // Six significant digits are just enough for 14.0625, while 1/3 is cut to 0.333333.
    EXPECT_EQ(DecimalText(14.0625), "14.0625");
    EXPECT_EQ(DecimalText(1.0 / 3.0), "0.333333");
    // Here the zero after the point is kept: -42.04 gives "-42.0", not "-42".
    EXPECT_EQ(OneDecimalText(-42.04), "-42.0");
    EXPECT_EQ(DecimalText(NAN), "0");
    // The locale belongs to the whole process, so tests run later would inherit it. The checks
    // above are EXPECTs, which do not return early, so this line is reached even when one fails.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(DescriptionFile, LevelEditChangesOnlyTheLinesOfItsBaseAndSplitsOnTabs)
{
    // The second line has an empty hardware field and a name with spaces: split by words it
    // would shift; split on tabs it keeps its fields.
    const std::string text = "2002.wav\tD612X\t1.2\t0001\t000000\t2002.zqp\t0\tLeft main\t\n"
                             "2003.wav\tD612X\t\t0001\t000000\t2003.zqp\t-3\tRight  main\t\n"
                             "2003_1.wav\tD612X\t1.2\t0001\t000000\t2003_1.zqp\t-3\tRight main\t\n"
                             "damaged line\n";
    int edited = 0;
    // The base must match as a whole: "2003" leaves "2003_1" alone. The double space in the name
    // and the line without tabs come back unchanged.
    const std::string out = EditDescriptionLevel(text, "2003", 4.5f, &edited);
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(out,
              "2002.wav\tD612X\t1.2\t0001\t000000\t2002.zqp\t0\tLeft main\t\n"
              "2003.wav\tD612X\t\t0001\t000000\t2003.zqp\t4.5\tRight  main\t\n"
              "2003_1.wav\tD612X\t1.2\t0001\t000000\t2003_1.zqp\t-3\tRight main\t\n"
              "damaged line\n");
    // This edit works on the first one's output, so the 4.5 checked below shows that an earlier
    // edit survives a later one.
    const std::string position = EditDescriptionLevel(out, "2003_1", -1.0f, &edited);
    EXPECT_NE(position.find("2003_1.zqp\t-1\tRight main\t\n"), std::string::npos) << "found by its own base";
    EXPECT_NE(position.find("2003.zqp\t4.5\t"), std::string::npos);
    EXPECT_EQ(edited, 1);
    // An unknown base returns the text as it was and sets the count to 0, replacing the 1 left by
    // the previous call.
    EXPECT_EQ(EditDescriptionLevel(text, "9999", 1.0f, &edited), text);
    EXPECT_EQ(edited, 0);
}

// Gives each test its own empty temporary folder, so files written by one test cannot reach
// another.
class SupportFolderFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/kvt-calrules-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }
    // A missing file reads as an empty string, so use this where some content is expected.
    std::string read(const char* name) const
    {
        std::ifstream in(folder / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const char* name, const std::string& text) const
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the next call reads it.
        std::ofstream(folder / name, std::ios::binary) << text;
    }
    fs::path folder;
};

TEST_F(SupportFolderFiles, DescriptionLinesAreAppendedAndEditedInPlace)
{
    ASSERT_TRUE(AppendDescriptionLine(folder, {"2002", "T101X", "1.2", 0, 0.0f, "Left"}));
    ASSERT_TRUE(AppendDescriptionLine(folder, {"2003", "T101X", "1.2", 0, -3.0f, "Right"}));
    ASSERT_TRUE(EditDescriptionFile(folder, "2002", 2.5f));
    EXPECT_EQ(read(kMaroviFile),
              "2002.wav\tD612X\t1.2\t0001\t000000\t2002.zqp\t2.5\tLeft\t\n"
              "2003.wav\tD612X\t1.2\t0001\t000000\t2003.zqp\t-3\tRight\t\n");
    EXPECT_FALSE(fs::exists(folder / "marovi.t")) << "no working copy is left";
    // A file that cannot be read is not replaced.
    fs::remove(folder / kMaroviFile);
    // A directory under the file's name exists but cannot be read as a file, even when the tests
    // run with rights that ignore file permissions.
    fs::create_directory(folder / kMaroviFile);
    EXPECT_FALSE(AppendDescriptionLine(folder, {"2004", "T101X", "1.2", 0, 0.0f, "Sub"}));
    EXPECT_FALSE(EditDescriptionFile(folder, "2004", 1.0f));
    EXPECT_TRUE(fs::is_directory(folder / kMaroviFile));
}

TEST_F(SupportFolderFiles, PlotNodesAreRewrittenByTheFirstLoudspeakerOnly)
{
    // The old content shows the difference: the call with true drops "9999", the call with false
    // appends to what is there.
    write(kPlotNodesFile, "9999\n");
    ASSERT_TRUE(WritePlotNode(folder, "1001", true));
    ASSERT_TRUE(WritePlotNode(folder, "2002", false));
    EXPECT_EQ(read(kPlotNodesFile), "1001\n2002\n");
}

TEST_F(SupportFolderFiles, LastMicrophoneIsReadBoundedAndChecked)
{
    struct Case {
        std::string text;
        std::optional<std::string> serial;
    };
    // The first word counts and must be one to six digits, so "123456 trailing words" is accepted
    // and "12a456" is not.
    const Case cases[] = {{"123456", "123456"},
                          {"0", "0"},
                          {"  42\n", "42"},
                          {"123456 trailing words", "123456"},
                          {"1234567", std::nullopt}, // seven digits: no serial of this field
                          {"12a456", std::nullopt},
                          {"", std::nullopt},
                          {std::string(60, ' ') + "123", std::nullopt}, // beyond its 39 characters
                          {"-12", std::nullopt}};
    for (const Case& c : cases) {
        write(kLastMicFile, c.text);
        EXPECT_EQ(ReadLastMicrophone(folder), c.serial) << '"' << c.text << '"';
    }
    fs::remove(folder / kLastMicFile);
    EXPECT_EQ(ReadLastMicrophone(folder), std::nullopt);
    ASSERT_TRUE(WriteLastMicrophone(folder, 123456));
    EXPECT_EQ(read(kLastMicFile), "123456");
    // Zero is written as a plain "0", a text the table above accepts when read back.
    ASSERT_TRUE(WriteLastMicrophone(folder, 0));
    EXPECT_EQ(read(kLastMicFile), "0");
}

TEST(CalibrationNames, SetupNamesThatMakeNoFolderAreRefused)
{
    // Joining an absolute path such as "/abs" to a std::filesystem path would discard the parent
    // folder, and a name with a slash would lead into another folder.
    for (const char* name : {"", ".", "..", "a/b", "/abs"})
        EXPECT_EQ(SetupCalibrationFolder("/home/u/Documents/Vartelo/KVT", name), std::nullopt) << '"' << name << '"';
    EXPECT_EQ(SetupCalibrationFolder("", "Studio"), std::nullopt);
    EXPECT_EQ(SetupCalibrationFolder("/setups", "Studio A"), fs::path("/setups/Studio A_Tunevo"));
    EXPECT_EQ(SetupCalibrationFolder("/setups", "%s%n"), fs::path("/setups/%s%n_Tunevo")) << "no format is made";
    // Three dots are an ordinary name, unlike "." and "..".
    EXPECT_EQ(SetupCalibrationFolder("/setups", "..."), fs::path("/setups/..._Tunevo"));
}

TEST(CalibrationNames, RecordingAndMicrophoneNames)
{
    // Position 0 adds no suffix; position 2 adds "_2".
    EXPECT_EQ(RecordingBase("2002", 0), "2002");
    EXPECT_EQ(RecordingBase("2002", 2), "2002_2");
    // The serial becomes part of a file name, so an empty one or one with a slash, space or sign
    // yields no base.
    for (const char* serial : {"", "../x", "20 02", "2002/", "-1"})
        EXPECT_EQ(RecordingBase(serial, 0), std::nullopt) << '"' << serial << '"';
    EXPECT_EQ(MicrophoneFile("/vazo", 0), fs::path("/vazo/Microphones/VarteloD400X000000.txt"));
    EXPECT_EQ(MicrophoneFile("/vazo", 123456), fs::path("/vazo/Microphones/VarteloD400X123456.txt"));
}

} // namespace
