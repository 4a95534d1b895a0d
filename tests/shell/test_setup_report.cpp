// The setup report and the one-loudspeaker report, byte for byte, from a small stand-in for the
// engine's getters: which getters are asked in which order of loudspeakers, the sections'
// lines and their number arithmetic, the placement table, the differences of the
// one-loudspeaker report, and getters that write nothing (the text then stays empty instead of
// showing the previous loudspeaker's or filter's values). The expected texts are written out
// from the report's tables, line by line.
#include "CQuKReportWindow.h"
#include "SetupReport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

enum Kind { kSubwoofer = 1, kTwoWay = 2, kThreeWay = 3 };

// The getters copy the text members unchanged, so blanks, signs and units such as " dB" come from
// the record, while the report adds its own around them. The defaults describe a two-way and are
// part of the expected sections: changing a version string here breaks LeftSection, SpareSection
// and CentreSection.
struct FakeSpeaker {
    Kind kind = kTwoWay;
    std::string name, model, serial, hardware = "0102", controller = "0300", dsp = "0401";
    // 0 stands for no cable and is printed as "No Cable"; a cable n is printed as "Cable" followed
    // by n.
    int cable = 0;
    int subCables[4] = {0, 0, 0, 0};
    std::string channels = "-";
    std::string sensitivity = "0.0 dB", distance = "2.00", delay = "0.58 ms", axis = "0 deg";
    int placement = 0;
    // When false, GetCompensations returns without touching its output, which lets a test see what
    // word the report started from.
    bool placementWritten = true;
    std::set<int> missingBands; // GetFilterStr writes nothing for these
    bool coaxial = false;
    bool dbm = false;
    int extraGain = 0;
    // These are raw control values, not what is printed. The values in Subwoofer() show the
    // difference: phase 3 reads 45 deg, xo 4 reads 70 Hz, lfeBand 6 reads 80 Hz, lfeGain 2 reads
    // 20 dB and rollOff 3 reads -6dB.
    int phase = 0, xo = 0, lfeBand = 0, lfeGain = 0, rollOff = 0;
    bool redirect = false;
    std::string rollOffText = "@ 20Hz";
};

// The engine's current loudspeaker and its getters, over a table of running IDs and of offline
// records (found by serial, put on the spare entries 0 and 125 as the engine does).
class FakeEngine : public KvtReportReader {
public:
    std::string mode = "Digital Single Wire";
    std::vector<std::string> cables;
    std::map<int, FakeSpeaker> online; // by running ID
    std::vector<FakeSpeaker> offline;
    int inches = 0;
    std::string openedFile = "/home/user/Documents/Vartelo/KVT/Open.kvt";
    int current = 0;
    // Filled before the range check, so arguments that SetCurrentID ignores are recorded too.
    std::vector<int> currentsAsked; // SetCurrentID's arguments
    FakeSpeaker spare[2]; // [0] monitor entry 0, [1] subwoofer entry 125

    // Null means that the current entry holds no loudspeaker. Some getters below test for it and
    // write nothing; others, such as GetDistance and GetFilterStr, dereference the result at once
    // and therefore need a loudspeaker to be current. The pointer leads into the map or the spare
    // entries, so it is valid only until those change.
    const FakeSpeaker* speaker() const
    {
        if (current == 0 || current == 125)
            return spareSet[current == 125 ? 1 : 0] ? &spare[current == 125 ? 1 : 0] : nullptr;
        const auto it = online.find(current);
        return it == online.end() ? nullptr : &it->second;
    }
    // A flag is never cleared once an offline record has been loaded. The spare entry keeps its
    // old record through later failed lookups, and the offline test relies on that.
    bool spareSet[2] = {false, false};

    // Copies the terminating zero as well, hence the + 1. No length is passed, so the caller's
    // buffer has to hold the whole text and its terminator.
    static void put(char* out, const std::string& text) { std::memcpy(out, text.c_str(), text.size() + 1); }

    void Mode(char* out) override { put(out, mode); }
    // The index counts from 0 although the report numbers cables from 1: index 0 becomes the
    // "Cable1:" line. False marks the end of the table, so an empty table gives false on the first
    // call.
    bool GetAllChannelNames(char* out, unsigned index) override
    {
        if (index >= cables.size())
            return false;
        put(out, cables[index]);
        return true;
    }
    // An ID from 0 to 126 becomes current even if nothing is registered under it; speaker() is
    // then null and the three type getters answer false. Anything outside that range leaves the
    // previous loudspeaker current.
    void SetCurrentID(int id) override
    {
        currentsAsked.push_back(id);
        if (id >= 0 && id <= 126)
            current = id;
    }
    int GetCurrentID() override { return current; }
    bool SubwooferType() override { return speaker() != nullptr && speaker()->kind == kSubwoofer; }
    bool TwoWayType() override { return speaker() != nullptr && speaker()->kind == kTwoWay; }
    bool ThreeWayType() override { return speaker() != nullptr && speaker()->kind == kThreeWay; }
    // Takes the text after the last blank, or the whole text if there is none, and gives 0 unless
    // it consists of digits alone. "Left, T103X, 8193" has its last blank at index 12, so "8193"
    // is read from index 13; "Offline Loudspeakers" ends in a word and gives 0.
    int ToInteger(char* text) override
    {
        const std::string s(text);
        const std::string last = s.substr(s.find_last_of(' ') == std::string::npos ? 0 : s.find_last_of(' ') + 1);
        return last.empty() || last.find_first_not_of("0123456789") != std::string::npos ? 0 : std::stoi(last);
    }
    // Only the serial in the label counts; name and model are ignored. The lookup covers online
    // loudspeakers, answers 0 if there is no match, and does not change the current loudspeaker.
    int GetRunningID(char* label) override
    {
        const std::string serial = std::to_string(ToInteger(label));
        for (const auto& [rid, s] : online)
            if (s.serial == serial)
                return rid;
        return 0;
    }
    // The result depends on where the serial is found. An online match returns its running ID and
    // leaves the current loudspeaker alone. An offline match copies the record to a spare entry
    // and makes that entry current as a side effect. A serial found nowhere returns 0 and changes
    // nothing, so whatever was current before still is.
    int GetRunningIDOfSerial(unsigned serial) override
    {
        for (const auto& [rid, s] : online)
            if (s.serial == std::to_string(serial))
                return rid;
        for (const FakeSpeaker& s : offline)
            if (s.serial == std::to_string(serial)) {
                const int entry = s.kind == kSubwoofer ? 1 : 0;
                spare[entry] = s;
                spareSet[entry] = true;
                current = entry == 1 ? 125 : 0;
                // These codes are all above 126, so they cannot be mistaken for a running ID, and
                // SetCurrentID would ignore them and keep the spare entry current.
                return s.kind == kSubwoofer ? 0x10001 : (s.kind == kTwoWay ? 0x20001 : 0x40001);
            }
        return 0;
    }
    void SetKVTOpenedFile(char* out) override { put(out, openedFile); }
    int GetMonCable() override { return speaker() != nullptr && speaker()->kind != kSubwoofer ? speaker()->cable : 0; }
    // The values are constants that belong to no loudspeaker. A report that took its placement
    // from here instead of from GetCompensations would fail the comparisons with "Wall", "Corner"
    // and "Free Field".
    void ReadMonData(int, int& level10, int& axisHalf, int& placement) override
    {
        level10 = 1;
        axisHalf = 2;
        placement = 99; // not what the report prints
    }
    // Without a current loudspeaker all six buffers stay as the caller prepared them.
    void GetLoudspeakerString(char* name, char* model, char* serial, char* hardware, char* controller,
                              char* dsp) override
    {
        if (const FakeSpeaker* s = speaker()) {
            put(name, s->name);
            put(model, s->model);
            put(serial, s->serial);
            put(hardware, s->hardware);
            put(controller, s->controller);
            put(dsp, s->dsp);
        }
    }
    // Any mode other than exactly "Analog" counts as digital. The answer shows in the heading of
    // the cable section, [DIGITAL INPUT CABLE] or [ANALOG INPUT CABLE].
    bool CheckDigital() override { return mode != "Analog"; }
    void GetMonitorChannelData(int id, char* out) override
    {
        // The loudspeaker must already be current when its channels are asked for; the ID passed
        // along is checked, not used for the lookup.
        EXPECT_EQ(id, current);
        put(out, speaker() != nullptr ? speaker()->channels : "-");
    }
    void GetSensitivityStr(char* text) override { put(text, speaker()->sensitivity); }
    void GetDistance(char* text) override { put(text, speaker()->distance); }
    // 0 gives metres and 1 gives inches. The unit changes the label only: the distance text "3.10"
    // is printed as "3.10 m" or "3.10 inch" with the same number.
    void DistanceUnit(bool write, int& value) override
    {
        EXPECT_FALSE(write);
        value = inches;
    }
    void GetDelay(char* text) override { put(text, speaker()->delay); }
    void GetAxis(char* text) override { put(text, speaker()->axis); }
    // A subwoofer, an entry without a loudspeaker or a record marked as not written leaves the
    // word untouched, so the caller's starting value decides what is shown.
    void GetCompensations(bool edit, int& word) override
    {
        EXPECT_FALSE(edit) << "the setup record's placement";
        if (speaker() != nullptr && speaker()->kind != kSubwoofer && speaker()->placementWritten)
            word = speaker()->placement;
    }
    // Band b: "(b+1)00" Hz, "-b.5" dB, Q "1.b".
    void GetFilterStr(int band, char* hz, char* dB, char* q) override
    {
        const FakeSpeaker* s = speaker();
        // Valid bands are 0 to 3 for a subwoofer, 0 to 7 for a two-way and 0 to 9 for a three-way.
        // A band outside its range behaves like a missing one: all three buffers stay unwritten.
        const int bands = s->kind == kSubwoofer ? 4 : (s->kind == kTwoWay ? 8 : 10);
        if (band < 0 || band >= bands || s->missingBands.count(band) != 0)
            return;
        // The band number can be read back from each text, which ties a printed filter to the band
        // it was asked for: band 2 gives "300", "-2.5" and "1.2".
        put(hz, std::to_string((band + 1) * 100));
        put(dB, "-" + std::to_string(band) + ".5");
        put(q, "1." + std::to_string(band));
    }
    // Both the flag and the model text must match, so the report has to pass the model it read for
    // the current loudspeaker.
    bool getModelSupportsDBM(char* model) override { return speaker()->dbm && speaker()->model == model; }
    void getExtraGain(int& gain) override { gain = speaker()->extraGain; }
    bool CoAxial(int rid) override
    {
        EXPECT_EQ(rid, current);
        return speaker()->coaxial;
    }
    void LoadSubSetupData(int record) override { EXPECT_EQ(record, 0); }
    // The fixed outputs keep the cancel branch off and the LFE sections on. Values that vary
    // between tests come from the current record.
    void GetSubSetupControlData(int& phaseSteps, int& level10, int& xoIndex, int& lfeIndex, int& lfeGain,
                                int& rollOffIndex, bool& redirect, bool& cancel, int&, bool& hasLfe, char* distance,
                                char* cancelDistance, char* caption) override
    {
        const FakeSpeaker* s = speaker();
        phaseSteps = s->phase;
        level10 = -30;
        xoIndex = s->xo;
        lfeIndex = s->lfeBand;
        lfeGain = s->lfeGain;
        rollOffIndex = s->rollOff;
        redirect = s->redirect;
        cancel = false;
        hasLfe = true;
        put(distance, s->distance);
        // With cancel false this distance must not be printed; the expected [DISTANCE] is the 2.50
        // written just before.
        put(cancelDistance, "9.99");
        put(caption, s->rollOffText);
    }
    // The input counts from 0 to 3 and is not checked. Input 0 is printed under [DIGITAL INPUT 1
    // CABLE].
    int GetSubCable(int input) override { return speaker()->subCables[input]; }
    void GetSubwooferChannelData(int id, char* out) override
    {
        EXPECT_EQ(id, current);
        put(out, speaker()->channels);
    }
};

// Nearly every field differs from its default and from its neighbours, so a swapped getter
// argument or a wrong table shows up in kSubwooferSection. The two inputs left at 0 cover the "No
// Cable" lines.
FakeSpeaker Subwoofer()
{
    FakeSpeaker s;
    s.kind = kSubwoofer;
    s.name = "Sub";
    s.model = "S921X";
    s.serial = "4097";
    s.hardware = "0101";
    s.controller = "0200";
    s.dsp = "0300";
    s.subCables[0] = 1;
    s.subCables[1] = 2;
    s.channels = "Left, LFE";
    s.sensitivity = "-3.0 dB";
    s.distance = "2.50";
    s.delay = "1.25 ms";
    s.phase = 3;
    s.xo = 4;
    s.lfeBand = 6;
    s.lfeGain = 2;
    s.rollOff = 3;
    s.redirect = true;
    s.rollOffText = "40";
    return s;
}

// The channel text follows the cable: cable 0 gives "-", and the section expected for such a
// loudspeaker has no [USED CHANNEL(S)] part.
FakeSpeaker TwoWay(const std::string& name, const std::string& serial, int cable, int placement)
{
    FakeSpeaker s;
    s.kind = kTwoWay;
    s.name = name;
    s.model = "T103X";
    s.serial = serial;
    s.cable = cable;
    s.channels = cable != 0 ? "Left" : "-";
    s.placement = placement;
    return s;
}

FakeSpeaker ThreeWay()
{
    FakeSpeaker s;
    s.kind = kThreeWay;
    s.name = "Centre";
    s.model = "D612Y";
    s.serial = "16385";
    s.cable = 2;
    s.channels = "Centre";
    s.sensitivity = "-1.5 dB";
    s.distance = "3.10";
    s.delay = "0.00 ms";
    // Set on purpose although it must not appear: the record is coaxial, and CentreSection expects
    // no [ACOUSTIC AXIS] part.
    s.axis = "10 deg";
    s.placement = 2;
    s.coaxial = true;
    // Together with extraGain this brings in the [OPTIONAL SENSITIVITY] part, printed as "3 dB".
    // The two-ways leave the flag false and have no such part.
    s.dbm = true;
    s.extraGain = 3;
    return s;
}

// Fixed texts keep the clock and the translations out of the comparisons. The title brings its own
// line break, while the date label brings only its trailing blank.
KvtReportTexts Texts() { return {"Vartelo Kovanti setup report\n", "Date & Time: ", "2026-12-31 10:24:50 +0100"}; }

const char kStars[] = "*************************************************************************";

// ---- The expected texts, written out from the report's tables --------------------------------

const std::string kSubwooferSection = "\n[SUBWOOFER]\n\n"
                                      "[NAME, MODEL, SERIAL]\n"
                                      "Sub, S921X, 4097\n\n"
                                      "[Hardware Version, uC Software Version, DSP Software Version]\n"
                                      "0101, 0200, 0300\n\n"
                                      "[DIGITAL INPUT 1 CABLE]\n"
                                      "Cable1\n\n"
                                      "[DIGITAL INPUT 2 CABLE]\n"
                                      "Cable2\n\n"
                                      "[DIGITAL INPUT 3 CABLE]\n"
                                      "No Cable\n\n"
                                      "[DIGITAL INPUT 4 CABLE]\n"
                                      "No Cable\n\n"
                                      "[USED CHANNEL(S)]\n"
                                      "Left, LFE\n\n"
                                      "[SENSITIVITY]\n"
                                      "-3.0 dB \n\n"
                                      "[DISTANCE]\n"
                                      "2.50 m\n\n"
                                      "[PHASE]\n"
                                      "45 deg\n\n"
                                      "[DELAY]\n"
                                      "1.25 ms \n\n"
                                      "[BANDWIDTH]\n"
                                      "70 Hz\n\n"
                                      "[LFE BANDWIDTH]\n"
                                      "80 Hz\n\n"
                                      "[LFE GAIN]\n"
                                      "20 dB\n\n"
                                      "[LFE REDIRECT]\n"
                                      "ON\n\n"
                                      "[ROLLOFF]\n"
                                      "-6dB 40\n\n"
                                      "[NOTCH_1]\n"
                                      "Frequency: 100 Hz\n"
                                      "Gain: -0.5 dB\n"
                                      "Q: 1.0\n\n"
                                      "[NOTCH_2]\n"
                                      "Frequency: 200 Hz\n"
                                      "Gain: -1.5 dB\n"
                                      "Q: 1.1\n\n"
                                      "[NOTCH_3]\n"
                                      "Frequency: 300 Hz\n"
                                      "Gain: -2.5 dB\n"
                                      "Q: 1.2\n\n"
                                      "[NOTCH_4]\n"
                                      "Frequency: 400 Hz\n"
                                      "Gain: -3.5 dB\n"
                                      "Q: 1.3\n\n";

// The filters of a two-way: the four shelves (gain label of the first and the last as given),
// then the four notches.
std::string TwoWayFilters(const char* wideLabel)
{
    // The report's order is not the band order. Read back from the frequencies, the shelves are
    // bands 2, 3, 0 and 1 and the notches 5, 7, 4 and 6. The wide label goes with bands 2 and 1
    // only, and shelves have no Q line.
    return std::string("[LF SHELVE_1]\n"
                       "Frequency: 300 Hz\n") +
        wideLabel + "-2.5 dB\n\n" +
        "[LF SHELVE_2]\n"
        "Frequency: 400 Hz\n"
        "Gain: -3.5 dB\n\n"
        "[HF SHELVE_1]\n"
        "Frequency: 100 Hz\n"
        "Gain: -0.5 dB\n\n"
        "[HF SHELVE_2]\n"
        "Frequency: 200 Hz\n" +
        wideLabel + "-1.5 dB\n\n" +
        "[LF NOTCH_1]\n"
        "Frequency: 600 Hz\n"
        "Gain: -5.5 dB\n"
        "Q: 1.5\n\n"
        "[LF NOTCH_2]\n"
        "Frequency: 800 Hz\n"
        "Gain: -7.5 dB\n"
        "Q: 1.7\n\n"
        "[HF NOTCH_1]\n"
        "Frequency: 500 Hz\n"
        "Gain: -4.5 dB\n"
        "Q: 1.4\n\n"
        "[HF NOTCH_2]\n"
        "Frequency: 700 Hz\n"
        "Gain: -6.5 dB\n"
        "Q: 1.6\n\n";
}

// Expects the record that SetUp puts at running ID 3. Its placement word 0x0101 has the low byte
// 1, hence "Wall". The label is "Gain:  " with two blanks for the whole setup and "Gain: " with
// one for a single loudspeaker.
std::string LeftSection(const char* wideLabel)
{
    return std::string("\n[TWO WAY SPEAKER]\n\n"
                       "[NAME, MODEL, SERIAL]\n"
                       "Left, T103X, 8193\n\n"
                       "[Hardware Version, uC Software Version, DSP Software Version]\n"
                       "0102, 0300, 0401\n\n"
                       "[DIGITAL INPUT CABLE]\n"
                       "Cable1\n\n"
                       "[USED CHANNEL(S)]\n"
                       "Left\n\n"
                       "[SENSITIVITY]\n"
                       "0.0 dB \n\n"
                       "[DISTANCE]\n"
                       "2.00 m\n\n"
                       "[DELAY]\n"
                       "0.58 ms \n\n"
                       "[ACOUSTIC AXIS]\n"
                       "0 deg \n\n"
                       "[PLACEMENT]\n"
                       "Wall\n\n") +
        TwoWayFilters(wideLabel);
}

// The record without a cable: it differs from LeftSection in the missing channel part and in
// placement 0, "Free Field". The offline test reuses it with the name line and the placement
// replaced.
std::string SpareSection(const char* wideLabel)
{
    return std::string("\n[TWO WAY SPEAKER]\n\n"
                       "[NAME, MODEL, SERIAL]\n"
                       "Spare, T103X, 8194\n\n"
                       "[Hardware Version, uC Software Version, DSP Software Version]\n"
                       "0102, 0300, 0401\n\n"
                       "[DIGITAL INPUT CABLE]\n"
                       "No Cable\n\n"
                       "[SENSITIVITY]\n"
                       "0.0 dB \n\n"
                       "[DISTANCE]\n"
                       "2.00 m\n\n"
                       "[DELAY]\n"
                       "0.58 ms \n\n"
                       "[ACOUSTIC AXIS]\n"
                       "0 deg \n\n"
                       "[PLACEMENT]\n"
                       "Free Field\n\n") +
        TwoWayFilters(wideLabel);
}

// The shelves use the same bands as a two-way, but there are four LF notches, from bands 5, 8, 9
// and 7 in that order, followed by the HF notches from bands 4 and 6.
std::string CentreSection(const char* wideLabel)
{
    return std::string("\n[THREE WAY SPEAKER]\n\n"
                       "[NAME, MODEL, SERIAL]\n"
                       "Centre, D612Y, 16385\n\n"
                       "[Hardware Version, uC Software Version, DSP Software Version]\n"
                       "0102, 0300, 0401\n\n"
                       "[DIGITAL INPUT CABLE]\n"
                       "Cable2\n\n"
                       "[USED CHANNEL(S)]\n"
                       "Centre\n\n"
                       "[SENSITIVITY]\n"
                       "-1.5 dB \n\n"
                       "[OPTIONAL SENSITIVITY]\n"
                       "3 dB\n\n"
                       "[DISTANCE]\n"
                       "3.10 m\n\n"
                       "[DELAY]\n"
                       "0.00 ms \n\n"
                       "[PLACEMENT]\n"
                       "Corner\n\n"
                       "[LF SHELVE_1]\n"
                       "Frequency: 300 Hz\n") +
        wideLabel + "-2.5 dB\n\n" +
        "[LF SHELVE_2]\n"
        "Frequency: 400 Hz\n"
        "Gain: -3.5 dB\n\n"
        "[HF SHELVE_1]\n"
        "Frequency: 100 Hz\n"
        "Gain: -0.5 dB\n\n"
        "[HF SHELVE_2]\n"
        "Frequency: 200 Hz\n" +
        wideLabel + "-1.5 dB\n\n" +
        "[LF NOTCH_1]\n"
        "Frequency: 600 Hz\n"
        "Gain: -5.5 dB\n"
        "Q: 1.5\n\n"
        "[LF NOTCH_2]\n"
        "Frequency: 900 Hz\n"
        "Gain: -8.5 dB\n"
        "Q: 1.8\n\n"
        "[LF NOTCH_3]\n"
        "Frequency: 1000 Hz\n"
        "Gain: -9.5 dB\n"
        "Q: 1.9\n\n"
        "[LF NOTCH_4]\n"
        "Frequency: 800 Hz\n"
        "Gain: -7.5 dB\n"
        "Q: 1.7\n\n"
        "[HF NOTCH_1]\n"
        "Frequency: 500 Hz\n"
        "Gain: -4.5 dB\n"
        "Q: 1.4\n\n"
        "[HF NOTCH_2]\n"
        "Frequency: 700 Hz\n"
        "Gain: -6.5 dB\n"
        "Q: 1.6\n\n";
}

// Stands before each loudspeaker of the whole setup, the first included. Every section opens with
// a line break of its own, so an empty line follows the stars.
const std::string kSeparator = std::string("\n") + kStars + "\n";

// The label is a parameter because the two reports treat its translation differently. The text
// ends in two empty lines, and it is also the complete report when no loudspeaker is found.
std::string Header(const std::string& label, const std::string& path)
{
    return "Vartelo Kovanti setup report\n" + label + "2026-12-31 10:24:50 +0100\n\n[SETUP FILENAME]\n" + path +
        "\n\n\n";
}

// Two cables, a subwoofer, a two-way on cable 1 and one without a cable, online at 2, 3 and 4.
class Studio : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.cables = {"Left, Right [x, x]", "Centre, LFE [x, LFE]"};
        engine.online[2] = Subwoofer();
        engine.online[3] = TwoWay("Left", "8193", 1, 0x0101);
        engine.online[4] = TwoWay("Spare", "8194", 0, 0);
    }
    // Each call builds a new report object, but the engine keeps its current loudspeaker and spare
    // entries from one call to the next.
    std::string whole()
    {
        KvtSetupReport report(engine, KvtSetupReport::Variant::WholeSetup);
        return report.wholeSetup(Texts(), "/home/user/Documents/Vartelo/KVT/Studio.kvt");
    }
    // No path is passed here. The file name in the header comes from SetKVTOpenedFile, so it is
    // Open.kvt and not the Studio.kvt that whole() hands over.
    std::string one(bool online, const std::string& loud)
    {
        KvtSetupReport report(engine, KvtSetupReport::Variant::OneLoudspeaker);
        return report.oneLoudspeaker(Texts(), {online, loud});
    }
    FakeEngine engine;
};

} // namespace

TEST_F(Studio, SetupReportListsCablesThenEveryLoudspeakerInRunningIdOrder)
{
    const std::string expected = Header("Date & Time: ", "/home/user/Documents/Vartelo/KVT/Studio.kvt") +
        "[CABLE DEFINITION]\n"
        "Mode : Digital Single Wire\n"
        "Cable1: Left, Right [x, x]\n"
        "Cable2: Centre, LFE [x, LFE]\n" +
        kSeparator + kSubwooferSection + kSeparator + LeftSection("Gain:  ") + kSeparator + SpareSection("Gain:  ");
    EXPECT_EQ(whole(), expected);
    // Every running ID is looked at, in rising order.
    ASSERT_EQ(engine.currentsAsked.size(), 123u);
    // From 2 to 124 inclusive makes 124 - 2 + 1 = 123 requests, although only three of those IDs
    // hold a loudspeaker. The spare entries 0 and 125 lie outside the walk, so a leftover offline
    // record cannot enter the setup report.
    EXPECT_EQ(engine.currentsAsked.front(), 2);
    EXPECT_EQ(engine.currentsAsked.back(), 124);
}

TEST_F(Studio, SetupReportOfACoaxialThreeWayWithExtraGainAndNoCables)
{
    // The studio from SetUp is emptied so that a single three-way remains and the cable table ends
    // at once, leaving just the mode line under [CABLE DEFINITION].
    engine.online.clear();
    engine.cables.clear();
    engine.mode = "Analog";
    engine.inches = 1;
    engine.online[7] = ThreeWay();
    std::string section = CentreSection("Gain:  ");
    // Analog, and distances in inches.
    section.replace(section.find("[DIGITAL INPUT CABLE]"), std::strlen("[DIGITAL INPUT CABLE]"),
                    "[ANALOG INPUT CABLE]");
    // The expected number stays 3.10, because the report only labels the getter's text and
    // converts nothing.
    section.replace(section.find("3.10 m"), std::strlen("3.10 m"), "3.10 inch");
    EXPECT_EQ(whole(),
              Header("Date & Time: ", "/home/user/Documents/Vartelo/KVT/Studio.kvt") +
                  "[CABLE DEFINITION]\nMode : Analog\n" + kSeparator + section);
}

TEST_F(Studio, PlacementIsTheWordsLowByteAndOtherValuesPrintNothing)
{
    struct Case {
        int word;
        bool written;
        const char* shown;
    };
    // 0x0101 has low byte 1 and 0x0203 has low byte 3, so their high bytes must not matter. Low
    // bytes 4 and 7 have no name: the heading stays and nothing follows it. The last row stores 0,
    // which would read "Free Field" if it were written, so an empty result shows that the report
    // does not start from 0.
    const Case cases[] = {
        {0, true, "Free Field\n\n"},
        {0x0101, true, "Wall\n\n"},
        {2, true, "Corner\n\n"},
        {3, true, "Manual EQ\n\n"},
        {0x0203, true, "Manual EQ\n\n"},
        {7, true, ""},
        {0x0004, true, ""},
        {0, false, ""}, // the getter left the word as it was
    };
    for (const Case& c : cases) {
        engine.online[3].placement = c.word;
        engine.online[3].placementWritten = c.written;
        const std::string text = one(true, "Left, T103X, 8193");
        const size_t at = text.find("[PLACEMENT]\n");
        ASSERT_NE(at, std::string::npos);
        const size_t begin = at + std::strlen("[PLACEMENT]\n");
        // The first shelf heading follows directly on the placement, so the text between the two
        // headings is exactly what the placement printed.
        EXPECT_EQ(text.substr(begin, text.find("[LF SHELVE_1]\n") - begin), c.shown)
            << "word " << c.word << (c.written ? "" : " (not written)");
    }
}

TEST_F(Studio, AFilterTheGetterLeavesUnwrittenShowsNoOtherFiltersValues)
{
    // Bands 7 and 4 are printed one after the other, as LF NOTCH_2 and HF NOTCH_1. Buffers not
    // emptied for each filter would show band 5's values in both. Band 6 comes next and must read
    // 700 Hz again.
    engine.online[3].missingBands = {7, 4};
    const std::string text = one(true, "Left, T103X, 8193");
    EXPECT_NE(text.find("[LF NOTCH_2]\nFrequency:  Hz\nGain:  dB\nQ: \n\n[HF NOTCH_1]\nFrequency:  Hz\nGain:  dB\nQ: "
                        "\n\n[HF NOTCH_2]\nFrequency: 700 Hz\n"),
              std::string::npos)
        << text;
}

TEST_F(Studio, OneLoudspeakerReportOfEachKindOnline)
{
    // SetUp has no three-way, so one is added at a free ID to cover the third kind.
    engine.online[5] = ThreeWay();
    const std::string header = Header("Date & Time: ", "/home/user/Documents/Vartelo/KVT/Open.kvt");
    EXPECT_EQ(one(true, "Left, T103X, 8193"), header + LeftSection("Gain: "));
    EXPECT_EQ(engine.current, 3) << "the row's loudspeaker is the current one";
    EXPECT_EQ(one(true, "Centre, D612Y, 16385"), header + CentreSection("Gain: "));
    // A subwoofer section has no shelves, so it takes no gain label and is the same text in both
    // reports.
    EXPECT_EQ(one(true, "Sub, S921X, 4097"), header + kSubwooferSection);
    EXPECT_EQ(engine.current, 2);
}

TEST_F(Studio, OneLoudspeakerReportOfOfflineRecordsAndOfNoLoudspeaker)
{
    const std::string header = Header("Date & Time: ", "/home/user/Documents/Vartelo/KVT/Open.kvt");
    // One record of each kind, because a two-way goes to spare entry 0 and a subwoofer to 125.
    // Placement 1 gives the "Wall" replaced below.
    engine.offline = {TwoWay("Gone", "9001", 0, 1), Subwoofer()};
    engine.offline[1].serial = "9002";
    engine.online.erase(2);
    std::string gone = SpareSection("Gain: ");
    gone.replace(gone.find("Spare, T103X, 8194"), std::strlen("Spare, T103X, 8194"), "Gone, T103X, 9001");
    gone.replace(gone.find("Free Field"), std::strlen("Free Field"), "Wall");
    // An offline two-way after an online one was current: the record of the row's serial.
    engine.current = 3;
    // With ID 3 still current, a report that skipped the offline lookup would print the Left
    // loudspeaker here.
    EXPECT_EQ(one(false, "Gone, T103X, 9001"), header + gone);
    std::string sub = kSubwooferSection;
    sub.replace(sub.find("4097"), 4, "9002");
    EXPECT_EQ(one(false, "Sub, S921X, 9002"), header + sub);
    // The spare entry of the report before holds a record still: a serial of nothing, or a text
    // without a number, reports the header alone.
    EXPECT_EQ(one(false, "Nobody, T103X, 4242"), header);
    // This text yields serial 0, which no record has.
    EXPECT_EQ(one(false, "Offline Loudspeakers"), header);
    // The online lookup answers 0, which is also the number of the spare entry still holding the
    // record of "Gone". The report has to take 0 as not found and must not make it the current ID.
    EXPECT_EQ(one(true, "Left, T103X, 7777"), header) << "an online row whose loudspeaker has gone";
}

TEST_F(Studio, NamesAreCopiedWholeWhateverTheirBytes)
{
    // The name holds a valid two-byte character, two bytes that are not UTF-8, and a comma. The
    // row text below says only "x", so the printed name must come from the getter and not from the
    // label.
    engine.online[3].name = std::string("Caf\xC3\xA9 \xFF\xFE Left, with a long name of many words");
    const std::string text = one(true, "x, T103X, 8193");
    EXPECT_NE(text.find(std::string("Caf\xC3\xA9 \xFF\xFE Left, with a long name of many words, T103X, 8193\n\n")),
              std::string::npos);
}

TEST(ReportDate, IsLocalTimeWithItsOffset)
{
    // The last argument is the offset from UTC in seconds: 3600 is one hour, written +0100.
    EXPECT_EQ(KvtReportDate(2026, 12, 31, 10, 24, 50, 3600), "2026-12-31 10:24:50 +0100");
    // The offset is -34200 seconds, 9 hours and 30 minutes west, so sign, hours and minutes each
    // have to be right. The single-digit month, day and time check the padding to two digits.
    EXPECT_EQ(KvtReportDate(2027, 1, 2, 3, 4, 5, -(9 * 3600 + 30 * 60)), "2027-01-02 03:04:05 -0930");
    // An offset of zero takes the plus sign.
    EXPECT_EQ(KvtReportDate(2026, 6, 1, 0, 0, 0, 0), "2026-06-01 00:00:00 +0000");
}

namespace {

// A translation that says something else for every key.
class OtherWords : public QTranslator {
public:
    // The angle brackets make every looked-up text recognisable, so a text without them was not
    // translated.
    QString translate(const char*, const char* source, const char*, int) const override
    {
        return QStringLiteral("<%1>").arg(QString::fromUtf8(source));
    }
    // A QTranslator with no file loaded calls itself empty; this one supplies its words from code
    // and has to say otherwise.
    bool isEmpty() const override { return false; }
};

} // namespace

TEST_F(Studio, OnlyTheSetupReportLooksTheDateLabelUp)
{
    // QCoreApplication keeps referring to argc and argv, so they are declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "test_setup_report";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    OtherWords words;
    QCoreApplication::installTranslator(&words);
    // The translator has to be installed by now, because the title and the date label are looked
    // up in this call and not when the report is written.
    const KvtReportTexts texts =
        KvtReportTextsAt(QDateTime(QDate(2026, 12, 31), QTime(10, 24, 50), Qt::OffsetFromUTC, 3600));
    EXPECT_EQ(texts.dateTime, "2026-12-31 10:24:50 +0100");
    EXPECT_EQ(texts.dateAndTime, "<Date & Time: >");
    KvtSetupReport whole(engine, KvtSetupReport::Variant::WholeSetup);
    KvtSetupReport one(engine, KvtSetupReport::Variant::OneLoudspeaker);
    const std::string wholeText = whole.wholeSetup(texts, "/s.kvt");
    // The setup report just written leaves 124 as the current ID; this report finds its
    // loudspeaker again from the serial in the label.
    const std::string oneText = one.oneLoudspeaker(texts, {true, "Left, T103X, 8193"});
    EXPECT_EQ(wholeText.rfind("<Setup_String1><Date & Time: >2026-12-31 10:24:50 +0100\n\n[SETUP FILENAME]\n", 0), 0u)
        << wholeText.substr(0, 80);
    // Both reports get the same texts, bracketed label included, yet this one prints the plain
    // "Date & Time: " while its title is translated. Searching backwards from position 0 matches
    // only at the start of the text.
    EXPECT_EQ(oneText.rfind("<Setup_String1>Date & Time: 2026-12-31 10:24:50 +0100\n\n[SETUP FILENAME]\n", 0), 0u)
        << oneText.substr(0, 80);
    EXPECT_EQ(oneText.find("[CABLE DEFINITION]"), std::string::npos);
    EXPECT_EQ(oneText.find(kStars), std::string::npos);
    EXPECT_EQ(oneText.find("Gain:  "), std::string::npos) << "one blank in every gain line";
    QCoreApplication::removeTranslator(&words);
}
