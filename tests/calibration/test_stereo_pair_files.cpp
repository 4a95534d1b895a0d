// "stereo.txt" and "cancelsub.txt" from a "marovi.txt" fixture: each chosen loudspeaker's line
// exactly once and in the pair table's order whatever the measuring order, with an empty
// hardware field, a model with a space and two extra positions; no pair gives an empty file;
// damaged and over-long lines are skipped.
#include "StereoPairFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <map>

using namespace calibration;

namespace {

std::string Line(const std::string& file, const std::string& model, const std::string& hardware, const char* level,
                 const std::string& name)
{
    return file + "\t" + model + "\t" + hardware + "\t0001\t123456\t" + file.substr(0, file.size() - 4) + ".zqp\t" +
        level + "\t" + name + "\t\n";
}

// Four monitors measured in `order` at the primary position and at two extra positions.
std::string Marovi(const std::vector<std::string>& order)
{
    std::map<std::string, std::string> model{{"11", "D412X"}, {"12", "D412 X"}, {"13", "T101X"}, {"14", "D612X"}};
    std::string text;
    for (const std::string& suffix : {std::string(), std::string("_1"), std::string("_2")})
        for (const std::string& s : order)
            text +=
                Line(s + suffix + ".wav", model[s], s == "13" ? "" : "0104", s == "12" ? "-1.5" : "0.25", "Left " + s);
    return text;
}

TEST(StereoPairFiles, EachPairedLineOnceInTableOrderWhateverTheMeasuringOrder)
{
    const std::vector<std::string> table{"12", "11", "14", "13"}; // two pairs
    std::string expected;
    for (const std::string& suffix : {std::string(), std::string("_1"), std::string("_2")})
        for (const std::string& s : table)
            expected += Line(s + suffix + ".wav",
                             s == "11"       ? "D412X"
                                 : s == "12" ? "D412 X"
                                 : s == "13" ? "T101X"
                                             : "D612X",
                             s == "13" ? "" : "0104", s == "12" ? "-1.5" : "0.25", "Left " + s);
    const std::vector<std::vector<std::string>> orders{
        {"12", "11", "14", "13"}, // the table's order
        {"11", "12", "13", "14"}, // every pair's second first
        {"14", "13", "12", "11"}, // reversed
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order[0] + order[1] + order[2] + order[3]);
        const ChosenLines out = StereoPairLines(Marovi(order), table, 2);
        EXPECT_TRUE(out.written);
        EXPECT_EQ(out.damaged, 0);
        EXPECT_EQ(out.text, expected);
    }
    // No pair: an empty file and nothing written.
    const ChosenLines none = StereoPairLines(Marovi({"11", "12"}), {}, 2);
    EXPECT_EQ(none.text, "");
    EXPECT_FALSE(none.written);
    // Serials not measured: nothing written either.
    EXPECT_FALSE(StereoPairLines(Marovi({"11", "12"}), {"77", "78"}, 0).written);
}

TEST(StereoPairFiles, CancelModeHasTheTwoSubwoofersPrimaryLinesInItsOrder)
{
    const std::string marovi = Line("4097.wav", "S931X", "0104", "10", "Sub A") +
        Line("4098.wav", "S931X", "0104", "-3.5", "Sub B") + Line("4098_1.wav", "S931X", "0104", "1", "Sub B");
    const ChosenLines out = CancelModeLines(marovi, "4098", "4097");
    EXPECT_TRUE(out.written);
    EXPECT_EQ(out.text,
              Line("4098.wav", "S931X", "0104", "-3.5", "Sub B") + Line("4097.wav", "S931X", "0104", "10", "Sub A"));
}

TEST(StereoPairFiles, DamagedLinesAreSkippedAndTheLevelIsWrittenInTheCForm)
{
    std::setlocale(LC_NUMERIC, "C");
    const std::string good = Line("11.wav", "D412X", "0104", "1.25", "Left");
    const std::string damaged[] = {
        "12.wav\tD412X\t0104\n", // too few fields
        Line("13.wav", "D412X", "0104", "abc", "Left"), // no level
        Line("14.wav", "D412X", "0104", "nan", "Left"),
        Line("15.wav", "D412X", "0104", "1,5", "Left"), // not the C form
        Line("16.wav", "D412X", "0104", "1", std::string(2000, 'x')), // over-long
    };
    std::string marovi = good;
    for (const std::string& d : damaged)
        marovi += d;
    const ChosenLines out = StereoPairLines(marovi, {"11", "12", "13", "14", "15", "16"}, 0);
    EXPECT_EQ(out.text, good);
    EXPECT_EQ(out.damaged, 5);
    // The level as "%g": six significant digits.
    const std::optional<DescriptionFields> line =
        ParseDescriptionFields("1.wav\tM\t\t0001\t0\t1.zqp\t-3.1234567\tA B\t");
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->fields[2], "");
    EXPECT_EQ(line->fields[7], "A B");
    EXPECT_EQ(FormatDescriptionFields(*line), "1.wav\tM\t\t0001\t0\t1.zqp\t-3.12346\tA B\t\n");
}

} // namespace
