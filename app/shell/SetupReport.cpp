/*
 * Writes the plain-text report of a setup, either for the whole setup or for one loudspeaker. Both
 * entry points write the header, make a loudspeaker current in the engine and append the section
 * of its type, subwoofer or monitor; two-way and three-way monitors share one section writer. The
 * section writers take no loudspeaker argument: they read whichever one the engine holds as
 * current, so it must be selected first. The report reaches the engine only through
 * KvtReportReader, and the KvtEngineReportReader methods pass each call on to CEngineAPI
 * unchanged.
 */
#include "SetupReport.h"

#include "CEngineAPI.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::size_t kPathSlotSize = 304;
// The running IDs that can belong to a loudspeaker, both ends included. The whole-setup walk
// covers them all, and an online row's ID is checked against them.
constexpr int kFirstRid = 2;
constexpr int kLastRid = 124;
constexpr unsigned kMostCables = 256; // a cable walk that never ends stops here
// Type bits in the answer of GetRunningIDOfSerial. The lowest is 65536, far above kLastRid, so an
// answer with one of them cannot be mistaken for an ordinary running ID.
constexpr int kSubwooferBit = 0x10000;
constexpr int kTwoWayBit = 0x20000;
constexpr int kThreeWayBit = 0x40000;
// Placement of a monitor: the low byte of the placement word (the bytes above it hold the screen
// and desktop compensations). A word left unwritten keeps this value, which names no placement.
constexpr int kNoPlacement = -1;

const char kSeparator[] = "\n*************************************************************************\n";

// A getter's buffer: zeroed before every call, so that a getter that writes nothing leaves an
// empty text and never the previous call's; the last byte stays zero whatever it writes.
struct Text {
    std::array<char, kReportTextSize> bytes{};
    char* clear()
    {
        bytes.fill('\0');
        return bytes.data();
    }
    // Ends at the first zero byte, so the result has at most kReportTextSize - 1 characters. The
    // last byte is reset first because the conversion would otherwise run past a buffer that a
    // getter filled completely.
    std::string str()
    {
        bytes.back() = '\0';
        return bytes.data();
    }
};

std::string Number(int value) { return std::to_string(value); }

struct Shelf {
    const char* title;
    // The number GetFilterStr takes. Its meaning depends on the loudspeaker's type: band 0 is [HF
    // SHELVE_1] of a monitor but [NOTCH_1] of a subwoofer.
    int band;
    bool wideGain; // "Gain: " (two blanks before the value) in the whole setup's report
};
// Rows stand in the order they are printed, not in band order.
constexpr Shelf kShelves[] = {
    {"[LF SHELVE_1]\n", 2, true},
    {"[LF SHELVE_2]\n", 3, false},
    {"[HF SHELVE_1]\n", 0, false},
    {"[HF SHELVE_2]\n", 1, true},
};

struct Notch {
    const char* title;
    int band;
};
constexpr Notch kTwoWayNotches[] = {
    {"[LF NOTCH_1]\n", 5},
    {"[LF NOTCH_2]\n", 7},
    {"[HF NOTCH_1]\n", 4},
    {"[HF NOTCH_2]\n", 6},
};
// Not an extension of the two-way table: band 7 is [LF NOTCH_2] there and [LF NOTCH_4] here, so
// the two cannot be swapped or merged.
constexpr Notch kThreeWayNotches[] = {
    {"[LF NOTCH_1]\n", 5}, {"[LF NOTCH_2]\n", 8}, {"[LF NOTCH_3]\n", 9},
    {"[LF NOTCH_4]\n", 7}, {"[HF NOTCH_1]\n", 4}, {"[HF NOTCH_2]\n", 6},
};
constexpr Notch kSubwooferNotches[] = {
    {"[NOTCH_1]\n", 0},
    {"[NOTCH_2]\n", 1},
    {"[NOTCH_3]\n", 2},
    {"[NOTCH_4]\n", 3},
};

// Indexed by the low byte of the placement word. Each text brings its own blank line, so a
// placement without a text leaves just the heading.
const char* const kPlacements[] = {"Free Field\n\n", "Wall\n\n", "Corner\n\n", "Manual EQ\n\n"};

// The name, model and serial lines and the versions lines; `model` keeps the model text.
void Identity(KvtReportReader& engine, std::string& out, Text& model)
{
    Text name, serial, hardware, controller, dsp;
    engine.GetLoudspeakerString(name.clear(), model.clear(), serial.clear(), hardware.clear(), controller.clear(),
                                dsp.clear());
    out += "[NAME, MODEL, SERIAL]\n";
    out += name.str() + ", " + model.str() + ", " + serial.str() + "\n\n";
    out += "[Hardware Version, uC Software Version, DSP Software Version]\n";
    out += hardware.str() + ", " + controller.str() + ", " + dsp.str() + "\n\n";
}

} // namespace

// ---- The engine's getters -----------------------------------------------------------------------

void KvtEngineReportReader::Mode(char* out) { CEngineAPI::Mode(out); }
bool KvtEngineReportReader::GetAllChannelNames(char* out, unsigned index)
{
    return CEngineAPI::GetAllChannelNames(out, index);
}
// Selects the loudspeaker that the getters without an ID parameter answer for.
void KvtEngineReportReader::SetCurrentID(int id) { CEngineAPI::SetCurrentID(id); }
int KvtEngineReportReader::GetCurrentID() { return CEngineAPI::GetCurrentID(); }
bool KvtEngineReportReader::SubwooferType() { return CEngineAPI::SubwooferType(); }
bool KvtEngineReportReader::TwoWayType() { return CEngineAPI::TwoWayType(); }
bool KvtEngineReportReader::ThreeWayType() { return CEngineAPI::ThreeWayType(); }
int KvtEngineReportReader::GetRunningID(char* label) { return CEngineAPI::GetRunningID(label); }
int KvtEngineReportReader::GetRunningIDOfSerial(unsigned serial) { return CEngineAPI::GetRunningIDOfSerial(serial); }
int KvtEngineReportReader::ToInteger(char* text) { return CEngineAPI::ToInteger(text); }
void KvtEngineReportReader::SetKVTOpenedFile(char* out) { CEngineAPI::SetKVTOpenedFile(out); }
int KvtEngineReportReader::GetMonCable() { return CEngineAPI::GetMonCable(); }
void KvtEngineReportReader::ReadMonData(int record, int& level10, int& axisHalf, int& placement)
{
    CEngineAPI::ReadMonData(record, level10, axisHalf, placement);
}
void KvtEngineReportReader::GetLoudspeakerString(char* name, char* model, char* serial, char* hardware,
                                                 char* controller, char* dsp)
{
    CEngineAPI::GetLoudspeakerString(name, model, serial, hardware, controller, dsp);
}
bool KvtEngineReportReader::CheckDigital() { return CEngineAPI::CheckDigital(); }
void KvtEngineReportReader::GetMonitorChannelData(int id, char* out) { CEngineAPI::GetMonitorChannelData(id, out); }
void KvtEngineReportReader::GetSensitivityStr(char* text) { CEngineAPI::GetSensitivityStr(text); }
void KvtEngineReportReader::GetDistance(char* text) { CEngineAPI::GetDistance(text); }
void KvtEngineReportReader::DistanceUnit(bool write, int& inches) { CEngineAPI::DistanceUnit(write, inches); }
void KvtEngineReportReader::GetDelay(char* text) { CEngineAPI::GetDelay(text); }
void KvtEngineReportReader::GetAxis(char* text) { CEngineAPI::GetAxis(text); }
void KvtEngineReportReader::GetCompensations(bool edit, int& word) { CEngineAPI::GetCompensations(edit, word); }
void KvtEngineReportReader::GetFilterStr(int band, char* hz, char* dB, char* q)
{
    CEngineAPI::GetFilterStr(band, hz, dB, q);
}
bool KvtEngineReportReader::getModelSupportsDBM(char* model) { return CEngineAPI::getModelSupportsDBM(model); }
void KvtEngineReportReader::getExtraGain(int& gain) { CEngineAPI::getExtraGain(gain); }
bool KvtEngineReportReader::CoAxial(int rid) { return CEngineAPI::CoAxial(rid); }
void KvtEngineReportReader::LoadSubSetupData(int record) { CEngineAPI::LoadSubSetupData(record); }
void KvtEngineReportReader::GetSubSetupControlData(int& phaseSteps, int& level10, int& xoIndex, int& lfeIndex,
                                                   int& lfeGain, int& rollOffIndex, bool& redirect, bool& cancel,
                                                   int& spare, bool& hasLfe, char* distance, char* cancelDistance,
                                                   char* caption)
{
    CEngineAPI::GetSubSetupControlData(phaseSteps, level10, xoIndex, lfeIndex, lfeGain, rollOffIndex, redirect, cancel,
                                       spare, hasLfe, distance, cancelDistance, caption);
}
int KvtEngineReportReader::GetSubCable(int input) { return CEngineAPI::GetSubCable(input); }
void KvtEngineReportReader::GetSubwooferChannelData(int id, char* out) { CEngineAPI::GetSubwooferChannelData(id, out); }

// ---- The report ---------------------------------------------------------------------------------

KvtSetupReport::KvtSetupReport(KvtReportReader& engine, Variant variant)
    : m_engine(engine)
    , m_variant(variant)
{
}

void KvtSetupReport::header(std::string& out, const KvtReportTexts& texts, const std::string& path) const
{
    out += texts.setupString1;
    // The one-loudspeaker report writes the label as it stands.
    out += m_variant == Variant::WholeSetup ? texts.dateAndTime : std::string("Date & Time: ");
    out += texts.dateTime;
    out += "\n\n[SETUP FILENAME]\n";
    out += path;
    out += "\n\n\n";
}

// Walks every running ID and lets the engine's type answers decide which section follows; an ID
// with none of the three types adds nothing, not even a separator. The ID that was current before
// the call is not restored.
std::string KvtSetupReport::wholeSetup(const KvtReportTexts& texts, const std::string& path)
{
    std::string out;
    header(out, texts, path);
    out += "[CABLE DEFINITION]\n";
    Text mode;
    m_engine.Mode(mode.clear());
    out += "Mode : " + mode.str() + "\n";
    // The engine counts cables from 0 and the report from 1: index 0 is printed as "Cable1: ". The
    // first refused index ends the list.
    for (unsigned n = 1; n <= kMostCables; ++n) {
        Text cable;
        if (!m_engine.GetAllChannelNames(cable.clear(), n - 1))
            break;
        out += "Cable" + Number(int(n)) + ": " + cable.str() + "\n";
    }
    for (int rid = kFirstRid; rid <= kLastRid; ++rid) {
        m_engine.SetCurrentID(rid);
        if (m_engine.SubwooferType()) {
            out += kSeparator;
            addSubWooferData(out);
        } else if (m_engine.TwoWayType()) {
            out += kSeparator;
            addTwoWayData(out);
        } else if (m_engine.ThreeWayType()) {
            out += kSeparator;
            addThreeWayData(out);
        }
    }
    return out;
}

// Unlike the whole report, this one takes the file path from the engine and writes no separator.
// When the loudspeaker cannot be found the result is the header alone.
std::string KvtSetupReport::oneLoudspeaker(const KvtReportTexts& texts, const KvtReportSelection& selection)
{
    // The engine's path slots are larger than its texts.
    std::array<char, kPathSlotSize> opened{};
    m_engine.SetKVTOpenedFile(opened.data());
    opened.back() = '\0';
    std::string out;
    header(out, texts, opened.data());

    Text label;
    // copy() adds no terminator, so at least one of the bytes zeroed by clear() must survive; a
    // longer label is cut.
    const std::size_t n = std::min(selection.loud.size(), label.bytes.size() - 1);
    selection.loud.copy(label.clear(), n);
    if (selection.online) {
        // The row's loudspeaker by its running ID now; none (0) when it has gone meanwhile.
        const int rid = m_engine.GetRunningID(label.bytes.data());
        // Also turns away the 0 of a loudspeaker that has gone, before it could be made current.
        if (rid >= kFirstRid && rid <= kLastRid) {
            m_engine.SetCurrentID(rid);
            if (m_engine.SubwooferType())
                addSubWooferData(out);
            else if (m_engine.TwoWayType())
                addTwoWayData(out);
            else if (m_engine.ThreeWayType())
                addThreeWayData(out);
        }
        return out;
    }
    // An offline row: the engine puts the stored record of that serial on its spare entry and
    // makes it the current loudspeaker; the answer's type bit names the section.
    const int serial = m_engine.ToInteger(label.bytes.data());
    // Zero and negative numbers are not looked up; converted to unsigned, a negative one would
    // become a huge serial.
    const int ref = serial > 0 ? m_engine.GetRunningIDOfSerial(unsigned(serial)) : 0;
    // An answer of 124 or less carries no type bit and adds no section. No SetCurrentID follows
    // here, because the lookup itself has already made the record current.
    if (ref > kLastRid) {
        if ((ref & kSubwooferBit) != 0)
            addSubWooferData(out);
        else if ((ref & kTwoWayBit) != 0)
            addTwoWayData(out);
        else if ((ref & kThreeWayBit) != 0)
            addThreeWayData(out);
    }
    return out;
}

std::string KvtSetupReport::distanceUnit()
{
    // Stays 0 if the engine writes nothing, which gives metres. The false asks for a read, so the
    // user's unit is not changed.
    int inches = 0;
    m_engine.DistanceUnit(false, inches);
    return inches != 0 ? "inch" : "m";
}

void KvtSetupReport::shelf(std::string& out, const char* title, int band, bool wideGain)
{
    Text hz, dB, q;
    m_engine.GetFilterStr(band, hz.clear(), dB.clear(), q.clear());
    out += title;
    out += "Frequency: " + hz.str() + " Hz\n";
    // The second blank appears only where the row asks for it and the whole setup is reported:
    // band 2 gives "Gain:  -3.0 dB" there and "Gain: -3.0 dB" in the one-loudspeaker report.
    const bool wide = wideGain && m_variant == Variant::WholeSetup;
    out += std::string(wide ? "Gain:  " : "Gain: ") + dB.str() + " dB\n\n";
}

void KvtSetupReport::notch(std::string& out, const char* title, int band)
{
    Text hz, dB, q;
    m_engine.GetFilterStr(band, hz.clear(), dB.clear(), q.clear());
    out += title;
    out += "Frequency: " + hz.str() + " Hz\n";
    out += "Gain: " + dB.str() + " dB\n";
    out += "Q: " + q.str() + "\n\n";
}

void KvtSetupReport::addTwoWayData(std::string& out) { monitorSection(out, false); }

void KvtSetupReport::addThreeWayData(std::string& out) { monitorSection(out, true); }

// Writes a monitor's section for the current loudspeaker. The two kinds differ in the title, the
// notch table, the optional sensitivity and the acoustic axis, the last two depending on what the
// engine says of a three-way model.
void KvtSetupReport::monitorSection(std::string& out, bool threeWay)
{
    const int cable = m_engine.GetMonCable();
    int level10 = 0, axisHalf = 0, placementRead = 0;
    m_engine.ReadMonData(0, level10, axisHalf, placementRead);

    out += threeWay ? "\n[THREE WAY SPEAKER]\n\n" : "\n[TWO WAY SPEAKER]\n\n";
    Text model;
    Identity(m_engine, out, model);
    out += m_engine.CheckDigital() ? "[DIGITAL INPUT CABLE]\n" : "[ANALOG INPUT CABLE]\n";
    // Cable 0 means none, and then the channel heading is left out as well. The subwoofer section
    // differs: it lists its channels whatever its cables are.
    if (cable != 0) {
        Text channels;
        m_engine.GetMonitorChannelData(m_engine.GetCurrentID(), channels.clear());
        out += "Cable" + Number(cable) + "\n\n";
        out += "[USED CHANNEL(S)]\n";
        out += channels.str() + "\n\n";
    } else {
        out += "No Cable\n\n";
    }
    Text sensitivity;
    m_engine.GetSensitivityStr(sensitivity.clear());
    out += "[SENSITIVITY]\n" + sensitivity.str() + " \n\n";
    // The model buffer was filled by Identity above, so this test has to come after it.
    if (threeWay && m_engine.getModelSupportsDBM(model.bytes.data())) {
        int gain = 0;
        m_engine.getExtraGain(gain);
        out += "[OPTIONAL SENSITIVITY]\n" + Number(gain) + " dB\n\n";
    }
    Text distance;
    m_engine.GetDistance(distance.clear());
    out += "[DISTANCE]\n" + distance.str() + " " + distanceUnit() + "\n\n";
    Text delay;
    m_engine.GetDelay(delay.clear());
    out += "[DELAY]\n" + delay.str() + " \n\n";
    // The axis is left out only for a coaxial three-way; a two-way always gets it, and the engine
    // is not asked.
    if (!threeWay || !m_engine.CoAxial(m_engine.GetCurrentID())) {
        Text axis;
        m_engine.GetAxis(axis.clear());
        out += "[ACOUSTIC AXIS]\n" + axis.str() + " \n\n";
    }
    int word = kNoPlacement;
    m_engine.GetCompensations(false, word);
    out += "[PLACEMENT]\n";
    // A word still at -1 was not written; masked, it would become 255.
    if (word != kNoPlacement) {
        // The mask drops the compensation bytes: 0x0302 gives 2, "Corner". A low byte of 4 or more
        // has no text, and the range check keeps it from reading past the table.
        const int placement = word & 0xFF;
        if (placement >= 0 && placement < int(std::size(kPlacements)))
            out += kPlacements[placement];
    }
    for (const Shelf& s : kShelves)
        shelf(out, s.title, s.band, s.wideGain);
    if (threeWay)
        for (const Notch& n : kThreeWayNotches)
            notch(out, n.title, n.band);
    else
        for (const Notch& n : kTwoWayNotches)
            notch(out, n.title, n.band);
}

void KvtSetupReport::addSubWooferData(std::string& out)
{
    // Loads the record that GetSubSetupControlData then reads from, so the two calls must stay in
    // this order. That call also supplies the distance text, which is why GetDistance is not used
    // in this section.
    m_engine.LoadSubSetupData(0);
    int phase = 0, level10 = 0, xo = 0, lfeBand = 0, lfeGain = 0, rollOff = 0, spare = 0;
    bool redirect = false, cancel = false, hasLfe = false;
    Text distance, cancelDistance, rollOffFrequency;
    m_engine.GetSubSetupControlData(phase, level10, xo, lfeBand, lfeGain, rollOff, redirect, cancel, spare, hasLfe,
                                    distance.clear(), cancelDistance.clear(), rollOffFrequency.clear());

    out += "\n[SUBWOOFER]\n\n";
    Text model;
    Identity(m_engine, out, model);
    for (int n = 1; n <= 4; ++n) {
        out += "[DIGITAL INPUT " + Number(n) + " CABLE]\n";
        // Inputs are labelled 1 to 4 but numbered 0 to 3 in the engine.
        const int cable = m_engine.GetSubCable(n - 1);
        out += cable != 0 ? "Cable" + Number(cable) + "\n\n" : std::string("No Cable\n\n");
    }
    Text channels;
    m_engine.GetSubwooferChannelData(m_engine.GetCurrentID(), channels.clear());
    out += "[USED CHANNEL(S)]\n" + channels.str() + "\n\n";
    Text sensitivity;
    m_engine.GetSensitivityStr(sensitivity.clear());
    out += "[SENSITIVITY]\n" + sensitivity.str() + " \n\n";
    out += "[DISTANCE]\n" + distance.str() + " " + distanceUnit() + "\n\n";
    // The phase is held in steps of 15 degrees: 6 is printed as 90 deg.
    out += "[PHASE]\n" + Number(phase * 15) + " deg\n\n";
    Text delay;
    m_engine.GetDelay(delay.clear());
    out += "[DELAY]\n" + delay.str() + " \n\n";
    // Both bandwidths are indexes in 5 Hz steps from 50 Hz: 0 is 50 Hz and 7 is 85 Hz.
    out += "[BANDWIDTH]\n" + Number(xo * 5 + 50) + " Hz\n\n";
    out += "[LFE BANDWIDTH]\n" + Number(lfeBand * 5 + 50) + " Hz\n\n";
    // One step is 10 dB, so 1 is printed as "10 dB".
    out += "[LFE GAIN]\n" + Number(lfeGain * 10) + " dB\n\n";
    out += std::string("[LFE REDIRECT]\n") + (redirect ? "ON\n\n" : "OFF\n\n");
    // Each step is 2 dB of attenuation: 3 gives "-6dB", followed by the engine's frequency text.
    out += "[ROLLOFF]\n" + Number(rollOff * -2) + "dB " + rollOffFrequency.str() + "\n\n";
    for (const Notch& n : kSubwooferNotches)
        notch(out, n.title, n.band);
}

// Formats a local time with its offset from UTC. The sign is written separately and the digits
// come from the absolute value, since dividing a negative offset would put a minus sign into both
// fields. For -12600 seconds the 210 minutes split into 3 and 30, giving "-0330"; seconds below a
// full minute are dropped.
std::string KvtReportDate(int year, int month, int day, int hour, int minute, int second, int offsetSeconds)
{
    const int offsetMinutes = std::abs(offsetSeconds) / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d %c%02d%02d", year, month, day, hour, minute, second,
                  offsetSeconds < 0 ? '-' : '+', offsetMinutes / 60, offsetMinutes % 60);
    return text;
}
