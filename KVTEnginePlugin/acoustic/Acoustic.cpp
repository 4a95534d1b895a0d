// Loudspeaker acoustic settings, distance and delay.
#include "Acoustic.h"

#include "Commands.h"
#include "Discovery.h"
#include "Dsp.h"
#include "EditorNodes.h"
#include "Frames.h"
#include "Inputs.h"
#include "KVTProtocol.h"
#include "NodeRecords.h"
#include "Records.h"
#include "TKVT.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

// Set to 1 once an edit has been accepted. StartMonitorSetup and ResetSetupChanged clear it.
uint8_t ACOUSTIC_SETUP_CHANGED = 0;
// While this is nonzero the handlers store values without sending them. SendNewCoefficientToDSP
// itself does not look at it, so LoadMonFile can send the bands in either state.
uint8_t ACOUSTIC_SETUP_LOAD = 0;
int32_t RL = KVT_MONITOR_RESPONSE_POINTS;
// The distance that LoadOldSettings goes back to, in metres. ReadMonData sets it when the editor
// is filled and CommitEdit moves it on to the committed distance.
float old_distance = 0.0f;

// clang-format off
const int freq_limits[LIMIT_PAIRS][2] = {
    {100, 15000}, {100, 15000}, // HF shelves 1, 2
    {20, 6000},   {20, 6000},   // LF shelves 1, 2
    {20, 10000},  {20, 1000},   // notches 1, 2
    {20, 10000},  {20, 1000},   // notches 3, 4
    {20, 1000},   {20, 1000},   // notches 5, 6 (three-way)
};
// Rows follow the band number, as in freq_limits: 0 and 1 are the HF shelves, 2 and 3 the LF
// shelves, and notches start at 4. Row 1 alone allows a boost, up to +3 dB.
const float gain_limits[LIMIT_PAIRS][2] = {
    {-15.0f, 0.0f}, {-15.0f, 3.0f},
    {-15.0f, 0.0f}, {-15.0f, 0.0f},
    {-15.0f, 0.0f}, {-15.0f, 0.0f}, {-15.0f, 0.0f}, {-15.0f, 0.0f}, {-15.0f, 0.0f}, {-15.0f, 0.0f},
};
// Unlike the two tables above, this one is indexed by the notch number from 0, that is band - 4,
// because shelves have no Q.
const float q_limits[LIMIT_PAIRS][2] = {
    {0.5f, 13.0f}, {0.5f, 13.0f}, {0.5f, 13.0f}, {0.5f, 13.0f}, {0.5f, 13.0f},
    {0.5f, 13.0f}, {0.5f, 13.0f}, {0.5f, 13.0f}, {0.5f, 13.0f}, {0.5f, 13.0f},
};
// The subwoofer has notches only, so band 0 is its first notch and all three subwoofer tables
// share that index.
const int sub_freq_limits[SUB_NOTCH_BANDS][2] = {{10, 150}, {10, 150}, {10, 150}, {10, 150}};
const float sub_gain_limits[SUB_NOTCH_BANDS][2] = {{-15.0f, 0.0f}, {-15.0f, 0.0f}, {-15.0f, 0.0f}, {-15.0f, 0.0f}};
const float sub_q_limits[SUB_NOTCH_BANDS][2] = {{1.0f, 20.0f}, {1.0f, 20.0f}, {1.0f, 20.0f}, {1.0f, 20.0f}};
// clang-format on

using namespace editor_nodes;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerInch = 0.0254;
constexpr std::size_t kTypedTextMax = 64; // a longer typed text is not a number
constexpr int kMaxAxisSteps = 0xF0000; // keeps 4 x steps and the tweeter word in range

// Internal delays of three-way models (s).
constexpr float kInternalDelayT105KF = 0.00123f;
constexpr float kInternalDelayD612X = 0.00097f;
constexpr float kInternalDelayUnknown = 0.00123f; // demo mode or offline

// ---- Nodes ------------------------------------------------------------------------------------

// Bands of the current monitor (0 for other nodes).
int BandCount()
{
    if (CurrentTwo() != nullptr)
        return TWO_WAY_BANDS;
    if (CurrentThree() != nullptr)
        return THREE_WAY_BANDS;
    return 0;
}
// Loops over notches take their bound from here, so that a two-way's pass stops before the notches
// only a three-way has.
int NotchCount(bool threeWay) { return threeWay ? THREE_WAY_NOTCHES : TWO_WAY_NOTCHES; }

// The acoustic axis of the current node can be set (two-ways and non-coaxial three-ways).
bool CurrentHasAxis()
{
    if (CurrentTwo() != nullptr)
        return true;
    // GetAxis reads CurrentMonitor() without a null test after a true answer, so this must stay
    // false for a RID without a monitor record.
    const three* t = CurrentThree();
    return t != nullptr && !KvtCoaxialThreeWay(*t);
}

// ---- Numbers and texts ------------------------------------------------------------------------

void PutInt(char* out, long long v, const char* suffix = "")
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld%s", v, suffix);
    PutText(out, buf);
}

// A distance in metres as the user sees it: in metres, or in inches when the unit says so.
double InUnit(double metres) { return volume.distance_unit == METER ? metres : metres / kMetresPerInch; }

// The first decimal of a typed frequency rounds it: .5 and above to the next whole Hz.
double RoundTypedFrequency(double v)
{
    // 99.46 leaves a first decimal of 4 and becomes 99; 99.5 leaves 5, is raised to 100.0 and
    // becomes 100. The result is still a double, so callers clamp it before they convert it to an
    // integer.
    const double whole = std::trunc(v);
    if (std::trunc((v - whole) * 10.0) >= 5.0)
        v += 0.5;
    return std::trunc(v);
}

// The smallest Q a notch at hz can have.
double LowestNotchQ(int hz) { return 2.0 * kPi * hz / (SAMPLE_RATE / 2); }

// A gain of zero stored as +0.
float PlainGain(double dB)
{
    // A clamp against an upper limit of 0 lets -0 through, since the two compare equal. Without
    // this step a typed "-0" could be stored and shown with its sign.
    const float g = static_cast<float>(dB);
    return g == 0.0f ? 0.0f : g;
}

// ---- Settings of a monitor --------------------------------------------------------------------

// Sends the shelves, notches, level, axis and (three-way) extra gain held by `v` (an edit record
// or the setup record), with the filter rate words of the setup record `rec`.
template <class Values>
void SendMonitorValues(TKVT& k, int rid, const Values& v, const two& rec, bool threeWay)
{
    // The rate words come from `rec` even when the other values come from an edit record, because
    // the editor does not change them. LoadOldSettings passes the setup record for both.
    k.SendMonitorShelve(rid, HF_SHELVE1, v.hf_shelf_freq[0], v.hf_shelf_gain[0], rec.hf_shelf_rate[0]);
    k.SendMonitorShelve(rid, HF_SHELVE2, v.hf_shelf_freq[1], v.hf_shelf_gain[1], rec.hf_shelf_rate[1]);
    k.SendMonitorShelve(rid, LF_SHELVE1, v.lf_shelf_freq[0], v.lf_shelf_gain[0], rec.lf_shelf_rate[0]);
    k.SendMonitorShelve(rid, LF_SHELVE2, v.lf_shelf_freq[1], v.lf_shelf_gain[1], rec.lf_shelf_rate[1]);
    for (int i = 0; i < NotchCount(threeWay); ++i)
        k.SendMonitorNotch(rid, NOTCH1 + i, v.notch_freq[i], v.notch_gain[i], v.notch_q[i], rec.notch_rate[i]);
    k.SendSensitivity(rid, v.sensitivity);
    k.SendTweeterDelay(rid, v.axis);
    if (threeWay)
        k.SendExtraGain(rid, v.extra_gain);
}

// The edit record's values into the setup record (the commit).
void CommitEdit(const acoustic& e, two& r, bool threeWay)
{
    // The filter rate words are left alone: they are not part of what the editor commits.
    for (int i = 0; i < MONITOR_SHELVES; ++i) {
        r.hf_shelf_freq[i] = e.hf_shelf_freq[i];
        r.hf_shelf_gain[i] = e.hf_shelf_gain[i];
        r.lf_shelf_freq[i] = e.lf_shelf_freq[i];
        r.lf_shelf_gain[i] = e.lf_shelf_gain[i];
    }
    for (int i = 0; i < NotchCount(threeWay); ++i) {
        r.notch_freq[i] = e.notch_freq[i];
        r.notch_gain[i] = e.notch_gain[i];
        r.notch_q[i] = e.notch_q[i];
    }
    r.delay = e.delay;
    r.distance = e.distance;
    r.sensitivity = e.sensitivity;
    r.placement = e.placement;
    r.axis = e.axis;
    if (threeWay)
        r.extra_gain = e.extra_gain;
    // After a commit the new distance is the one to go back to; otherwise a later LoadOldSettings
    // would bring back the distance from before the commit.
    old_distance = r.distance;
}

// The field a filter-band handler edits.
enum class Field { Frequency, Gain, Q };

// ---- The copies kept while a loudspeaker's connections are edited -----------------------------

struct ConnectionCopy {
    // Stays false when the current node has no record, and ReStoreData then does nothing.
    bool valid = false;
    bool subwoofer = false;
    char name[NAME_SIZE] = {};
    // Holds input_use for a subwoofer and input_select for a monitor; the `subwoofer` flag tells
    // which.
    uint32_t input = 0;
    uint32_t channel_mask = 0;
    // monitors
    int32_t cable = 0;
    uint32_t groups_a = 0;
    uint32_t groups_b = 0;
    // subwoofers
    int32_t input_cable[SUB_INPUTS] = {};
    uint32_t input_groups[SUB_INPUTS][2] = {};
    bool daisy_chain = false;
    // These two tables come from the volume record, not from the subwoofer's own, so restoring a
    // subwoofer also puts engine-wide state back.
    bool bass_managed_a[CABLE_SLOTS] = {};
    bool bass_managed_b[CABLE_SLOTS] = {};
};
// There is one copy for the whole engine: starting to edit another loudspeaker overwrites it.
ConnectionCopy g_connectionCopy;

} // namespace

// ---- Pure helpers -----------------------------------------------------------------------------

bool ConvertStrToDouble(const char* text, double& value)
{
    if (text == nullptr)
        return false;
    // Looking one character past the limit is enough to tell that a text is too long, without
    // searching further for its end.
    const std::size_t n = strnlen(text, kTypedTextMax + 1);
    if (n > kTypedTextMax)
        return false;
    char buf[kTypedTextMax + 1];
    std::memcpy(buf, text, n);
    buf[n] = '\0';
    // A decimal comma is accepted as a point. "1.234,5" then holds two points and is refused below
    // because the parser stops at the second.
    for (std::size_t i = 0; i < n; ++i)
        if (buf[i] == ',')
            buf[i] = '.';
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const char* first = buf;
    const char* last = buf + n;
    while (first < last && blank(*first))
        ++first;
    while (last > first && blank(last[-1]))
        --last;
    // from_chars takes no leading plus, so it is skipped here. In "+-5" the plus stays and the
    // text is refused, instead of being read as -5.
    if (first < last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+')
        ++first;
    if (first == last)
        return false;
    double v = 0.0;
    // from_chars does not depend on the locale, so the point works under any language setting.
    // Exponents are accepted: "1e3" is 1000.
    const auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
    // The number must use up the whole text, so "12 dB" is refused; so are "inf" and "nan".
    // `value` keeps what it held on any refusal.
    if (ec != std::errc() || end != last || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

float KvtAlignmentDelayMs(float farthest, float distance)
{
    // Written as a negated comparison so that a NaN distance also gets no delay. A distance of 0
    // counts as not set; without that test such a loudspeaker would get the longest delay.
    if (!(distance < farthest) || distance == 0.0f)
        return 0.0f;
    // The nearer loudspeaker waits for the extra path of the farthest one: with 3 m and 2 m the
    // delay is the time sound takes for 1 m, in milliseconds.
    const double ms = (static_cast<double>(farthest) - distance) / KVT_SPEED_OF_SOUND * 1000.0;
    return static_cast<float>(std::min(ms, static_cast<double>(KVT_MAX_ALIGNMENT_DELAY_MS)));
}

void KvtFormatFixed(double v, int precision, char* out, std::size_t size)
{
    if (out == nullptr || size == 0)
        return;
    // A value that is not finite is shown as zero, so "nan" or "inf" never reaches a text field.
    if (!std::isfinite(v))
        v = 0.0;
    char buf[400]; // room for the largest double in fixed notation
    // One byte is held back for the terminating zero, because to_chars does not write one. With at
    // most 20 decimals the largest double needs about 330 characters.
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::fixed, std::clamp(precision, 0, 20));
    if (ec != std::errc()) {
        out[0] = '\0';
        return;
    }
    *end = '\0';
    PutText(out, buf, size);
}

// ---- Editor state -----------------------------------------------------------------------------

void TKVT::StartMonitorSetup()
{
    RL = KVT_MONITOR_RESPONSE_POINTS;
    ACOUSTIC_SETUP_CHANGED = 0;
}

void TKVT::SetSetupLoad() { ACOUSTIC_SETUP_LOAD = 1; }
void TKVT::ResetSetupLoad() { ACOUSTIC_SETUP_LOAD = 0; }
bool TKVT::GetSetupLoad() { return Loading(); }

void TKVT::SetSetupChanged() { ACOUSTIC_SETUP_CHANGED = 1; }
void TKVT::ResetSetupChanged() { ACOUSTIC_SETUP_CHANGED = 0; }
bool TKVT::GetSetupChanged() { return ACOUSTIC_SETUP_CHANGED != 0; }

// ---- Filling the editor -----------------------------------------------------------------------

int KvtLevelTenths(float dB) { return TruncInt(std::round(static_cast<double>(dB) * 10.0)); }

// Fills the edit record from a setup record. Record 0 is the current node and higher numbers count
// from 1 in the table of the current node's type: 3 on a two-way reads two_way[2]. With no such
// record, the edit record and the three outputs keep their values.
void TKVT::ReadMonData(int record, int& level10, int& axisHalf, int& placement)
{
    const bool twoWay = CurrentTwo() != nullptr;
    const bool threeWay = CurrentThree() != nullptr;
    const two* src = nullptr;
    if (twoWay) {
        if (record == 0)
            src = CurrentTwo();
        else if (record >= 1 && static_cast<std::size_t>(record) <= two_way.size())
            src = &two_way[static_cast<std::size_t>(record) - 1];
    } else if (threeWay) {
        if (record == 0)
            src = CurrentThree();
        else if (record >= 1 && static_cast<std::size_t>(record) <= three_way.size())
            src = &three_way[static_cast<std::size_t>(record) - 1];
    }
    if (src == nullptr)
        return;
    // Two-ways and three-ways have separate edit records; CurrentMonitorEdit makes the same choice
    // for the other methods.
    acoustic& e = twoWay ? acu : acu_3;
    std::memcpy(e.model, src->model, sizeof e.model);
    std::memcpy(e.versions, src->versions, sizeof e.versions);
    e.sensitivity = src->sensitivity;
    e.delay = src->delay;
    e.distance = src->distance;
    e.axis = src->axis;
    e.placement = src->placement;
    std::memcpy(e.lf_shelf_freq, src->lf_shelf_freq, sizeof e.lf_shelf_freq);
    std::memcpy(e.lf_shelf_gain, src->lf_shelf_gain, sizeof e.lf_shelf_gain);
    std::memcpy(e.hf_shelf_freq, src->hf_shelf_freq, sizeof e.hf_shelf_freq);
    std::memcpy(e.hf_shelf_gain, src->hf_shelf_gain, sizeof e.hf_shelf_gain);
    std::memcpy(e.notch_freq, src->notch_freq, sizeof e.notch_freq);
    std::memcpy(e.notch_gain, src->notch_gain, sizeof e.notch_gain);
    std::memcpy(e.notch_q, src->notch_q, sizeof e.notch_q);
    if (threeWay)
        e.extra_gain = src->extra_gain;
    // Remembered before any edit, so that LoadOldSettings can undo a distance already written to
    // the setup record.
    old_distance = src->distance;
    level10 = KvtLevelTenths(src->sensitivity);
    // The control counts in steps of two axis units, the inverse of ChangeMonAxis: an axis of 6
    // gives 3.
    axisHalf = src->axis / 2;
    placement = src->placement;
}

void TKVT::LoadMonFile(int& level10, int& axisHalf, int& placement)
{
    // Works on the edit record as it stands, so its values must be in place before this call.
    acoustic* e = CurrentMonitorEdit();
    if (e == nullptr)
        return;
    if (!Demo())
        for (int band = 0; band < BandCount(); ++band)
            SendNewCoefficientToDSP(band);
    // Looked up after the sends, since each of them polls and the node may have gone meanwhile.
    // The edit record is a global and stays valid.
    two* rec = CurrentMonitor();
    float d = e->distance;
    if (rec != nullptr && UsableDistance(d))
        rec->distance = d;
    level10 = KvtLevelTenths(e->sensitivity);
    axisHalf = e->axis / 2;
    placement = e->placement;
}

// ---- Values of the current node ---------------------------------------------------------------

int TKVT::GetMonInput()
{
    const two* m = CurrentMonitor();
    return m != nullptr ? static_cast<int>(m->input_select) : 0;
}

int TKVT::GetAcuAxis()
{
    // Returns the stored axis unit, not the halved control position that ReadMonData gives.
    const acoustic* e = CurrentMonitorEdit();
    return e != nullptr ? e->axis : 0;
}

int TKVT::GetAcuSensitivity()
{
    // Reads the edit record, whereas GetSensitivity below reads the setup record; between an edit
    // and its commit the two may differ.
    const acoustic* e = CurrentMonitorEdit();
    return e != nullptr ? KvtLevelTenths(e->sensitivity) : 0;
}

float TKVT::GetSensitivity()
{
    if (const sub* s = CurrentSub())
        return s->sensitivity;
    if (const two* m = CurrentMonitor())
        return m->sensitivity;
    return 0.0f;
}

// ---- Level and axis ---------------------------------------------------------------------------

void TKVT::ChangeLevel(char* text, int tenths, bool& a, bool& b)
{
    const float level = static_cast<float>(tenths) / 10.0f;
    // The text is written before the node is looked up, so the display follows the control even
    // when no node is current.
    PutFixed(text, level, 1);
    float sent = 0.0f;
    if (sub* s = CurrentSub()) {
        // A subwoofer's level goes into both its setup record and its edit record at once, with no
        // separate commit; a monitor's goes only into the edit record until CommitEdit.
        s->sensitivity = level;
        s_acu.sensitivity = level;
        sent = level;
    } else if (acoustic* e = CurrentMonitorEdit()) {
        // The stored level lies a thousandth below the one shown. KvtLevelTenths rounds, so it
        // still reads back as set: -6.0 is kept as -6.001 and gives -60 tenths.
        e->sensitivity = level - 0.001f;
        sent = e->sensitivity;
    } else {
        return;
    }
    if (!Loading() && !Demo())
        SendSensitivity(CURRENT_ID, sent);
    MarkChanged(a, b);
}

void TKVT::ChangeMonAxis(char* text, int steps, bool& a, bool& b)
{
    // Clamped before the multiplications below, so neither the text nor the stored axis can
    // overflow.
    steps = std::clamp(steps, -kMaxAxisSteps, kMaxAxisSteps);
    // Zero is handled apart because the signed format would print "+0".
    if (steps == 0)
        PutText(text, "0");
    else {
        char buf[24];
        std::snprintf(buf, sizeof buf, "%+d", 4 * steps);
        PutText(text, buf);
    }
    acoustic* e = CurrentMonitorEdit();
    if (e == nullptr)
        return;
    const bool hasAxis = CurrentHasAxis();
    // One step is two axis units and four degrees: 3 steps show "+12", store 6, and GetAxis then
    // gives 2 * 6 = 12 degrees.
    if (hasAxis)
        e->axis = 2 * steps;
    if (!Loading() && !Demo() && hasAxis)
        SendTweeterDelay(CURRENT_ID, e->axis);
    MarkChanged(a, b);
}

// ---- Filter bands -----------------------------------------------------------------------------

void TKVT::SetFilterValues(int band, int hz, double dB, double q)
{
    // Stores one band of the current monitor in the edit record and sends it unless the window is
    // loading or in demo mode. A number out of range is clamped, while a band out of range leaves
    // everything unchanged.
    acoustic* e = CurrentMonitorEdit();
    if (e == nullptr || band < 0 || band >= BandCount())
        return;
    const bool notch = band >= 4;
    // clamp would pass a NaN through, so such values are refused first. A shelf ignores q, so q is
    // tested for notches only.
    if (!std::isfinite(dB) || (notch && !std::isfinite(q)))
        return;
    const int f = std::clamp(hz, freq_limits[band][0], freq_limits[band][1]);
    // The limits are applied as doubles, and only the result is narrowed to float.
    const float g =
        PlainGain(std::clamp(dB, static_cast<double>(gain_limits[band][0]), static_cast<double>(gain_limits[band][1])));
    if (band < 2) {
        e->hf_shelf_freq[band] = f;
        e->hf_shelf_gain[band] = g;
    } else if (band < 4) {
        e->lf_shelf_freq[band - 2] = f;
        e->lf_shelf_gain[band - 2] = g;
    } else {
        const int n = band - 4;
        e->notch_gain[n] = g;
        // The Q row is the notch number n and not the band: band 6 uses q_limits[2], but
        // freq_limits[6] and gain_limits[6].
        e->notch_q[n] =
            static_cast<float>(std::clamp(q, static_cast<double>(q_limits[n][0]), static_cast<double>(q_limits[n][1])));
        e->notch_freq[n] = f; // also while loading: the band is whole when the window is filled
    }
    if (Loading() || Demo())
        return;
    SendNewCoefficientToDSP(band);
}

void TKVT::SendNewCoefficientToDSP(int band)
{
    // The band test here uses the node before the poll; it keeps the array indexes below inside
    // the edit record.
    if (Demo() || CurrentMonitorEdit() == nullptr || band < 0 || band >= BandCount())
        return;
    // Polling may change which nodes are known, so the records are looked up again afterwards
    // instead of using pointers taken before.
    Poll();
    const acoustic* e = CurrentMonitorEdit();
    const two* rec = CurrentMonitor();
    if (e == nullptr || rec == nullptr)
        return;
    // CURRENT_ID is read after the poll, like the two records, so that the RID and the values
    // belong together.
    const int rid = CURRENT_ID;
    // Editor bands are turned into filter numbers here: bands 0 and 1 become shelves 129 and 130,
    // bands 2 and 3 become shelves 1 and 2, and band 4 becomes notch 1. Keep this in step with the
    // constants used in SendMonitorValues.
    if (band < 2)
        SendMonitorShelve(rid, band + 129, e->hf_shelf_freq[band], e->hf_shelf_gain[band], rec->hf_shelf_rate[band]);
    else if (band < 4)
        SendMonitorShelve(rid, band - 1, e->lf_shelf_freq[band - 2], e->lf_shelf_gain[band - 2],
                          rec->lf_shelf_rate[band - 2]);
    else
        SendMonitorNotch(rid, band - 3, e->notch_freq[band - 4], e->notch_gain[band - 4], e->notch_q[band - 4],
                         rec->notch_rate[band - 4]);
}

void TKVT::GetFilterStr(int band, char* hz, char* dB, char* q)
{
    // Subwoofers are answered from their own edit record, because GetAllMonFilterValues knows
    // monitors only.
    if (CurrentSub() != nullptr) {
        if (band < 0 || band >= SUB_NOTCH_BANDS)
            return;
        PutInt(hz, s_acu.notch_freq[band]);
        PutFixed(dB, s_acu.notch_gain[band], 1);
        PutFixed(q, s_acu.notch_q[band], 1);
        return;
    }
    int f = 0;
    double g = 0.0, quality = 0.0;
    if (!GetAllMonFilterValues(band, f, g, quality))
        return;
    PutInt(hz, f);
    PutFixed(dB, g, 1);
    // For a shelf the q text is left as the caller had it.
    if (band >= 4)
        PutFixed(q, quality, 1);
}

// Returns false and writes nothing without a current monitor or with a band it does not have.
// FilterFieldEdited relies on that to validate the band before it uses the limit tables.
bool TKVT::GetAllMonFilterValues(int band, int& hz, double& dB, double& q)
{
    const acoustic* e = CurrentMonitorEdit();
    if (e == nullptr || band < 0 || band >= BandCount())
        return false;
    if (band < 2) {
        hz = e->hf_shelf_freq[band];
        dB = e->hf_shelf_gain[band];
    } else if (band < 4) {
        hz = e->lf_shelf_freq[band - 2];
        dB = e->lf_shelf_gain[band - 2];
    } else {
        hz = e->notch_freq[band - 4];
        dB = e->notch_gain[band - 4];
        // q is written for notches only, so callers set it beforehand.
        q = e->notch_q[band - 4];
    }
    return true;
}

// ---- Field editors ----------------------------------------------------------------------------

int TKVT::Sensitivity_Edited(char* text, char& key, double& dB)
{
    int result = 0;
    // A key that CommonKey deals with ends the call with its result, before the text is parsed or
    // anything is marked as changed.
    if (CommonKey(key, result))
        return result;
    double v = 0.0;
    if (!ConvertStrToDouble(text, v))
        return KEY_EDIT_REFUSED;
    char buf[400];
    // Formatting to one decimal and parsing that text again gives exactly the number a one-decimal
    // display stands for: -6.27 becomes "-6.3" and then -6.3.
    KvtFormatFixed(v, 1, buf, sizeof buf);
    double rounded = v;
    if (!ConvertStrToDouble(buf, rounded))
        return KEY_EDIT_REFUSED;
    // The value is only handed back: nothing is clamped, stored in a record or sent here. `dB` is
    // untouched when the text is refused.
    dB = rounded;
    ACOUSTIC_SETUP_CHANGED = 1;
    return KEY_EDIT_DONE;
}

namespace {

// The frequency, gain and Q field handlers of the monitor and subwoofer windows.
int FilterFieldEdited(TKVT& k, const char* text, int band, char& key, Field field)
{
    // Shared by the three field handlers. It parses the text, clamps the one edited value and
    // passes it on together with the band's other current values. The changed mark is set only
    // after text and band have been accepted.
    int result = 0;
    if (CommonKey(key, result))
        return result;
    double v = 0.0;
    if (!ConvertStrToDouble(text, v))
        return KEY_EDIT_REFUSED;

    // The subwoofer path writes to s_acu and sends by itself, because SetFilterValues does nothing
    // without a current monitor.
    if (CurrentSub() != nullptr) {
        if (band < 0 || band >= SUB_NOTCH_BANDS)
            return KEY_EDIT_REFUSED;
        ACOUSTIC_SETUP_CHANGED = 1;
        switch (field) {
        case Field::Frequency:
            // Clamping happens before the conversion to an integer, since a typed 1e30 would not
            // fit; it ends at the upper limit of 150.
            s_acu.notch_freq[band] =
                static_cast<int32_t>(std::clamp(RoundTypedFrequency(v), static_cast<double>(sub_freq_limits[band][0]),
                                                static_cast<double>(sub_freq_limits[band][1])));
            break;
        case Field::Gain:
            s_acu.notch_gain[band] = PlainGain(std::clamp(v, static_cast<double>(sub_gain_limits[band][0]),
                                                          static_cast<double>(sub_gain_limits[band][1])));
            break;
        case Field::Q:
            s_acu.notch_q[band] = static_cast<float>(
                std::clamp(v, static_cast<double>(sub_q_limits[band][0]), static_cast<double>(sub_q_limits[band][1])));
            break;
        }
        // Subwoofer notches are numbered from 1 when sent, so band 0 goes out as notch 1.
        if (!Demo() && !Loading())
            k.SendSubwooferNotch(CURRENT_ID, static_cast<uint8_t>(band + 1),
                                 static_cast<unsigned>(s_acu.notch_freq[band]), s_acu.notch_gain[band],
                                 s_acu.notch_q[band]);
        return KEY_EDIT_DONE;
    }

    int hz = 0;
    double gain = 0.0, q = 0.0;
    // Fetches the values that are not being edited, so that they go back unchanged with the edited
    // one.
    if (!k.GetAllMonFilterValues(band, hz, gain, q))
        return KEY_EDIT_REFUSED;
    const bool notch = band >= 4;
    if (field == Field::Q && !notch)
        return KEY_EDIT_REFUSED; // a shelf has no Q
    ACOUSTIC_SETUP_CHANGED = 1;
    switch (field) {
    case Field::Frequency:
        hz = static_cast<int>(std::clamp(RoundTypedFrequency(v), static_cast<double>(freq_limits[band][0]),
                                         static_cast<double>(freq_limits[band][1])));
        // The lowest Q grows in proportion to the frequency, so moving a notch up can force its Q
        // up too. It uses the clamped frequency, not the typed one.
        if (notch && q < LowestNotchQ(hz))
            q = LowestNotchQ(hz);
        k.SetFilterValues(band, hz, gain, q);
        break;
    case Field::Gain:
        gain = std::clamp(v, static_cast<double>(gain_limits[band][0]), static_cast<double>(gain_limits[band][1]));
        k.SetFilterValues(band, hz, gain, q);
        if (!Demo() && !Loading())
            k.SendNewCoefficientToDSP(band);
        break;
    case Field::Q:
        q = std::clamp(v, static_cast<double>(q_limits[band - 4][0]), static_cast<double>(q_limits[band - 4][1]));
        // Applied after the table limits, so the frequency-dependent minimum wins over the table's
        // lower limit.
        if (q < LowestNotchQ(hz))
            q = LowestNotchQ(hz);
        k.SetFilterValues(band, hz, gain, q);
        if (!Demo() && !Loading())
            k.SendNewCoefficientToDSP(band);
        break;
    }
    return KEY_EDIT_DONE;
}

} // namespace

int TKVT::FrequencyEdited(char* text, int band, char& key)
{
    return FilterFieldEdited(*this, text, band, key, Field::Frequency);
}

int TKVT::GainEdited(char* text, int band, char& key) { return FilterFieldEdited(*this, text, band, key, Field::Gain); }

int TKVT::QEdited(char* text, int band, char& key) { return FilterFieldEdited(*this, text, band, key, Field::Q); }

// ---- Distance and delay -----------------------------------------------------------------------

void TKVT::DistanceUnit(bool write, int& inches)
{
    // Changes only how distances are typed and shown. The records stay in metres, so no stored
    // value needs converting.
    if (write)
        volume.distance_unit = inches != 0 ? INCH : METER;
    else
        inches = volume.distance_unit == METER ? 0 : 1;
}

int TKVT::DistanceEdited(char* text, char& key)
{
    int result = 0;
    if (CommonKey(key, result))
        return result;
    double v = 0.0;
    // Negative distances are refused, not clamped, so the stored distance stays as it was.
    if (!ConvertStrToDouble(text, v) || v < 0.0)
        return KEY_EDIT_REFUSED;
    if (CurrentSub() == nullptr && CurrentMonitor() == nullptr)
        return KEY_EDIT_REFUSED;
    // Adding 0.0 turns a typed "-0", which passes the test above, into plain zero. In inches, 100
    // becomes 2.54 m.
    double metres = (volume.distance_unit == METER ? v : v * kMetresPerInch) + 0.0;
    // The stored distance includes the path that sound covers during the loudspeaker's internal
    // delay. GetDistance and ChangeDistance subtract the same amount before they show it, so the
    // three must change together.
    metres += static_cast<double>(GetInternalDelayFix(CURRENT_ID)) * KVT_SPEED_OF_SOUND;
    // The limit applies to the sum, with the internal delay's share included.
    const float d = static_cast<float>(std::min(metres, static_cast<double>(MAX_DISTANCE)));
    // Only the records change here. ChangeDistance sends the distance to the node and works out
    // the delays again.
    if (sub* s = CurrentSub()) {
        s->distance = d;
        s_acu.distance = d;
    } else if (two* m = CurrentMonitor()) {
        m->distance = d;
        if (acoustic* e = CurrentMonitorEdit())
            e->distance = d;
    } else {
        return KEY_EDIT_REFUSED; // the node went while its internal delay was read
    }
    ACOUSTIC_SETUP_CHANGED = 1;
    return KEY_EDIT_DONE;
}

void TKVT::ChangeDistance(char* distanceText, char* delayText, bool& a, bool& b)
{
    const int rid = CURRENT_ID;
    if (CurrentSub() != nullptr) {
        // DistanceEdited leaves the typed value in the setup record; from there it goes to the
        // edit record, the node and the delays.
        s_acu.distance = CurrentSub()->distance;
        CalculateDelays();
        // Looked up again because CalculateDelays sends to the nodes, and the current one may be
        // gone afterwards.
        sub* s = CurrentSub();
        if (s == nullptr)
            return;
        s_acu.delay = s->delay;
        ReadWriteDistance(rid, false, s->distance);
        PutFixed(delayText, s->delay, 2);
    } else if (CurrentMonitorEdit() != nullptr) {
        // The setup record leads here, as for a subwoofer: its distance is copied into the edit
        // record before the delays are worked out.
        CurrentMonitorEdit()->distance = CurrentMonitor()->distance;
        ReadWriteDistance(rid, false, CurrentMonitor()->distance);
        CalculateDelays();
        acoustic* e = CurrentMonitorEdit();
        const two* m = CurrentMonitor();
        if (e == nullptr || m == nullptr)
            return;
        // CalculateDelays writes to the setup records only, so the new delay has to be copied into
        // the edit record.
        e->delay = m->delay;
        PutFixed(delayText, m->delay, 2);
    } else {
        return;
    }
    // Nothing is marked while the window is being filled, or again when `a` is already set.
    if (!Loading() && !a) {
        ACOUSTIC_SETUP_CHANGED = 1;
        a = b = true;
    }
    const double distance = CurrentSub() != nullptr ? CurrentSub()->distance : CurrentMonitor()->distance;
    // Shows the distance as it was typed: the internal-delay share added in DistanceEdited is
    // taken off again and the result turned into the chosen unit.
    PutFixed(distanceText, InUnit(distance - static_cast<double>(GetInternalDelayFix(rid)) * KVT_SPEED_OF_SOUND), 2);
}

// Seconds of delay inside a three-way; other nodes give 0. Two models have fixed values that are
// tested first, so they need no connection. For the rest the node is asked, and a failed read
// gives 0.
float TKVT::GetInternalDelayFix(int rid)
{
    const three* t = ThreeWayOfRid(rid);
    if (t == nullptr)
        return 0.0f;
    if (ModelIs(t->model, "T105KF"))
        return kInternalDelayT105KF;
    if (ModelIs(t->model, "D612X"))
        return kInternalDelayD612X;
    // Tested before the read below, so that a node that cannot answer is not asked.
    if (Demo() || !Online(rid))
        return kInternalDelayUnknown;
    float seconds = 0.0f;
    return KvtReadInternalDelay(rid, seconds) ? seconds : 0.0f;
}

float KvtInternalDelayOfWord(uint32_t v)
{
    // The word counts microseconds down from 16440: a word of 15000 gives 0.01644 - 0.015 =
    // 0.00144 s.
    const double s = v / -1e6 + 0.02 - 0.00356;
    // Larger words would give a negative delay, so they count as none.
    return s < 0.0 ? 0.0f : static_cast<float>(s);
}

bool KvtReadInternalDelay(int rid, float& seconds)
{
    uint32_t v = 0;
    // `seconds` is written only after a successful read, so callers test the result before using
    // it.
    if (!KvtReadDspWord(rid, DELAY, EXTR_INF_INTERNAL_DELAY, v))
        return false;
    seconds = KvtInternalDelayOfWord(v);
    return true;
}

// Finds the farthest loudspeaker, then delays the nearer ones to match it and sends the results.
// The farthest one gets 0 ms. The return value is that largest distance in metres, or 0 when no
// record has a positive one.
float TKVT::CalculateDelays()
{
    // The count comes from the volume record, so it is held between 0 and the size of the table
    // before it is used as a loop bound.
    const std::size_t subs = std::min(subi.size(), static_cast<std::size_t>(std::max(volume.subwoofer_count, 0)));
    const std::size_t twos = std::min(two_way.size(), static_cast<std::size_t>(std::max(volume.two_way_count, 0)));
    const std::size_t threes =
        std::min(three_way.size(), static_cast<std::size_t>(std::max(volume.three_way_count, 0)));

    float farthest = 0.0f;
    auto consider = [&](float d) {
        // A NaN or infinite distance is passed over; an infinite one would otherwise push the
        // other loudspeakers to the largest delay.
        if (std::isfinite(d) && d > farthest)
            farthest = d;
    };
    for (std::size_t i = 0; i < subs; ++i)
        consider(subi[i].distance);
    for (std::size_t i = 0; i < twos; ++i)
        consider(two_way[i].distance);
    for (std::size_t i = 0; i < threes; ++i)
        consider(three_way[i].distance);

    // Runs only after the loops above have seen every counted record, because each delay depends
    // on the final `farthest`.
    auto align = [&](float& delay, float distance) {
        delay = KvtAlignmentDelayMs(farthest, distance);
        // The video delay may not push a loudspeaker past the largest delay they take (once known).
        if (Max_Tof > 0.0f && volume.video_delay + static_cast<double>(delay) > Max_Tof) {
            // Only the video delay gives way, and it is only ever lowered. If Max_Tof were 100, a
            // delay of 12.5 with a video delay of 90 would make 102.5, and the video delay would
            // drop to trunc(87.5) = 87.
            const double room = std::trunc(static_cast<double>(Max_Tof) - delay);
            // The clamp keeps the number inside int8_t and stops at 0 when the loudspeaker's delay
            // alone uses up the room.
            volume.video_delay = static_cast<int8_t>(std::clamp(room, 0.0, 127.0));
        }
    };
    for (std::size_t i = 0; i < subs; ++i)
        align(subi[i].delay, subi[i].distance);
    for (std::size_t i = 0; i < twos; ++i)
        align(two_way[i].delay, two_way[i].distance);
    for (std::size_t i = 0; i < threes; ++i)
        align(three_way[i].delay, three_way[i].distance);

    // Sending waits until every delay and the video delay are final. Records of nodes that are not
    // online were updated above but are not sent.
    for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid)
        if (Online(rid) && (SubwooferOfRid(rid) != nullptr || MonitorOfRid(rid) != nullptr))
            SendDelay(rid, false);
    return farthest;
}

float TKVT::ReadWriteDistance(int rid, bool read, float metres) { return KvtReadWriteDistance(rid, read, metres); }

int TKVT::ReadExtraGain(int rid, int& dB) { return KvtReadExtraGain(rid, dB); }

// ---- Texts of the current node ----------------------------------------------------------------

void TKVT::GetName(char* text)
{
    // A pointer to the whole array, so that a default name can be written back into the record and
    // not just into the text.
    char(*name)[NAME_SIZE] = nullptr;
    const char* model = nullptr;
    uint32_t serial = 0;
    if (sub* s = CurrentSub()) {
        name = &s->name;
        model = s->model;
        serial = s->serial;
    } else if (two* m = CurrentMonitor()) {
        name = &m->name;
        model = m->model;
        serial = m->serial;
    } else {
        return;
    }
    char(&slot)[NAME_SIZE] = *name;
    // A nameless loudspeaker gets its default name on the first request. It is stored in the
    // record, so this getter can change the setup.
    if (slot[0] == '\0') {
        // The serial in the node table, when there is one, takes precedence over the one in the
        // record.
        if (IsNodeTableIndex(CURRENT_ID) && Node_Array[CURRENT_ID] != 0)
            serial = static_cast<uint32_t>(Node_Array[CURRENT_ID]);
        // The model slot need not end in a zero, so it is copied into a buffer one byte longer
        // before it is used as a string.
        char m[MODEL_SIZE + 1];
        std::memcpy(m, model, MODEL_SIZE);
        m[MODEL_SIZE] = '\0';
        MakeDefaultName(slot, m, serial);
    }
    char out[NAME_SIZE];
    // The name is cut to leave room for the terminating zero, in case the slot is full.
    const std::size_t n = strnlen(slot, NAME_SIZE - 1);
    std::memcpy(out, slot, n);
    out[n] = '\0';
    PutText(text, out, NAME_SIZE);
}

void TKVT::GetDistance(char* text)
{
    double distance = 0.0;
    if (const sub* s = CurrentSub())
        distance = s->distance;
    else if (const two* m = CurrentMonitor())
        distance = m->distance;
    else
        return;
    // The stored distance contains the internal delay's share, which the user did not type, so it
    // is removed before display.
    PutFixed(text, InUnit(distance - static_cast<double>(GetInternalDelayFix(CURRENT_ID)) * KVT_SPEED_OF_SOUND), 2);
}

void TKVT::GetDelay(char* text)
{
    // Without a current node the text becomes "0.00 ms", while GetDistance leaves its text
    // untouched.
    double delay = 0.0;
    if (const sub* s = CurrentSub())
        delay = s->delay;
    else if (const two* m = CurrentMonitor())
        delay = m->delay;
    PutFixed(text, delay, 2, " ms");
}

void TKVT::GetMonDelay(char* text)
{
    // Takes the delay from the edit record and adds no unit, unlike GetDelay, which reads the
    // setup record.
    if (const acoustic* e = CurrentMonitorEdit())
        PutFixed(text, e->delay, 2);
}

void TKVT::GetAxis(char* text)
{
    long long degrees = 0;
    // Nodes without a settable axis show "0 deg". One axis unit is two degrees, so a stored 6
    // shows "12 deg".
    if (CurrentHasAxis())
        degrees = 2LL * CurrentMonitor()->axis;
    PutInt(text, degrees, " deg");
}

void TKVT::GetSensitivityStr(char* text)
{
    double level = 0.0;
    if (const sub* s = CurrentSub())
        level = s->sensitivity;
    else if (const two* m = CurrentMonitor())
        level = m->sensitivity;
    PutFixed(text, level, 1, " dB");
}

// ---- Listening, commit and read-back ----------------------------------------------------------

void TKVT::LoadNewSettings()
{
    acoustic* e = CurrentMonitorEdit();
    two* rec = CurrentMonitor();
    if (e == nullptr || rec == nullptr)
        return;
    // Lets the user hear the edited values. Apart from the distance below, the setup record keeps
    // its old values, which is what allows LoadOldSettings to send them again.
    SendMonitorValues(*this, CURRENT_ID, *e, *rec, CurrentThree() != nullptr);
    float d = e->distance;
    // CalculateDelays works from the setup records, so the edited distance has to be written there
    // before the call.
    if (UsableDistance(d))
        rec->distance = d;
    CalculateDelays();
}

void TKVT::LoadOldSettings()
{
    two* rec = CurrentMonitor();
    if (rec == nullptr)
        return;
    // The setup record still holds the values from before the edit, since only CommitEdit
    // overwrites them. Once the edit is committed, this sends the committed values.
    SendMonitorValues(*this, CURRENT_ID, *rec, *rec, CurrentThree() != nullptr);
    // The record's own distance may already be the edited one, so the remembered distance is used
    // instead.
    float d = old_distance;
    if (UsableDistance(d))
        rec->distance = d;
    CalculateDelays();
}

void TKVT::ChangeTwoWaySetupData()
{
    // Copies the edit record into the setup record without sending anything. It does nothing when
    // the current node is not a two-way.
    if (two* r = CurrentTwo())
        CommitEdit(acu, *r, false);
}

void TKVT::ChangeThreeWaySetupData()
{
    // The same commit for a three-way, which adds the extra gain and the remaining notches.
    if (three* r = CurrentThree())
        CommitEdit(acu_3, *r, true);
}

void TKVT::ReadMonSettingsFromDSP()
{
    acoustic* e = CurrentMonitorEdit();
    if (e == nullptr)
        return;
    const bool threeWay = CurrentThree() != nullptr;
    // The RID is kept for the whole sequence, so that the reads go to one node even if CURRENT_ID
    // changes on the way.
    const int rid = CURRENT_ID;
    // Every value is taken only from an acknowledged answer; a failed read leaves the field as it was.
    Acknowledged = false;
    const int axis = ReadTweeterDelay(rid);
    if (Acknowledged)
        e->axis = axis;
    // Cleared before each read; otherwise the previous answer's acknowledgement would make a
    // failed read look good.
    Acknowledged = false;
    const float delay = ReadTimeOfFlightDelay(rid, false);
    if (Acknowledged)
        e->delay = delay;
    Acknowledged = false;
    const float level = ReadSensitivity(rid);
    if (Acknowledged)
        e->sensitivity = level;
    const float centimetres = ReadWriteDistance(rid, true, 0.0f);
    // The answer is taken as centimetres: 250 becomes 2.5 m. A negative answer is not used.
    float d = centimetres / 100.0f;
    if (centimetres >= 0.0f && UsableDistance(d))
        if (two* rec = CurrentMonitor())
            rec->distance = d;
    Acknowledged = false;
    const int placement = ReadLocation(rid);
    if (Acknowledged)
        e->placement = placement;
    if (threeWay) {
        int extra = e->extra_gain;
        // Zero means success here. The clamp keeps the answer inside the int8_t field.
        if (ReadExtraGain(rid, extra) == 0)
            e->extra_gain = static_cast<int8_t>(std::clamp(extra, -128, 127));
    }
    for (int i = 0; i < MONITOR_SHELVES; ++i) {
        // The variables start from the stored values, and the rate that is read is not kept: the
        // edit record takes only frequency and gain.
        int hz = e->lf_shelf_freq[i], rate = 0;
        float dB = e->lf_shelf_gain[i];
        Acknowledged = false;
        ReadShelvingFilter(rid, LF_SHELVE1 + i, hz, dB, rate);
        if (Acknowledged) {
            e->lf_shelf_freq[i] = hz;
            e->lf_shelf_gain[i] = dB;
        }
    }
    for (int i = 0; i < MONITOR_SHELVES; ++i) {
        int hz = e->hf_shelf_freq[i], rate = 0;
        float dB = e->hf_shelf_gain[i];
        Acknowledged = false;
        ReadShelvingFilter(rid, HF_SHELVE1 + i, hz, dB, rate);
        if (Acknowledged) {
            e->hf_shelf_freq[i] = hz;
            e->hf_shelf_gain[i] = dB;
        }
    }
    for (int i = 0; i < NotchCount(threeWay); ++i) {
        int hz = e->notch_freq[i], rate = 0;
        float dB = e->notch_gain[i], q = e->notch_q[i];
        // The notch read reports success through its return value, so the Acknowledged flag is not
        // needed.
        if (ReadNotchFilter(rid, NOTCH1 + i, hz, dB, q, rate)) {
            e->notch_freq[i] = hz;
            e->notch_gain[i] = dB;
            e->notch_q[i] = q;
        }
    }
}

// ---- Test signal ------------------------------------------------------------------------------

void TKVT::SetMonTestItems(bool pink, bool tweeter, bool mid, bool woofer)
{
    if (CurrentMonitor() == nullptr)
        return;
    // In this byte 0x20 stands for the tweeter, 0x80 for the woofer and 0x40 for the mid driver,
    // and each of them brings 0x03 with it. Tweeter and woofer together give 0x23 | 0x83 = 0xA3.
    uint8_t c = tweeter ? 0x23 : pink ? 0x03 : 0x00;
    if (woofer)
        c |= 0x83;
    else if (!pink && (c & 0x20) == 0)
        c = 0;
    // Only a three-way looks at `mid`. Without it the 0x40 bit is cleared, and the byte becomes 0
    // when neither pink noise nor another driver is chosen.
    if (CurrentThree() != nullptr) {
        if (mid)
            c |= 0x43;
        else
            c = (pink || (c & 0xB0) != 0) ? static_cast<uint8_t>(c & 0xBF) : 0;
    }
    Send_Monitor_Test_Signal(CURRENT_ID, static_cast<char>(pink ? PINK : TEST_SIGNAL_OFF), static_cast<char>(c));
}

// ---- Connection edit copies -------------------------------------------------------------------

void TKVT::SetLoudspeakerForEditing()
{
    ConnectionCopy& c = g_connectionCopy;
    // Reset first, so that nothing from the previously edited loudspeaker remains when the current
    // node has no record.
    c = ConnectionCopy{};
    if (const sub* s = CurrentSub()) {
        c.valid = true;
        c.subwoofer = true;
        std::memcpy(c.name, s->name, NAME_SIZE);
        c.input = s->input_use;
        c.channel_mask = s->channel_mask;
        std::memcpy(c.input_cable, s->input_cable, sizeof c.input_cable);
        std::memcpy(c.input_groups, s->input_groups, sizeof c.input_groups);
        c.daisy_chain = s->daisy_chain;
        std::memcpy(c.bass_managed_a, volume.bass_managed_a, sizeof c.bass_managed_a);
        std::memcpy(c.bass_managed_b, volume.bass_managed_b, sizeof c.bass_managed_b);
        // Set according to the kind of loudspeaker being edited: true for a subwoofer, false for a
        // monitor.
        SUB_SEARCH = true;
    } else if (const two* m = CurrentMonitor()) {
        c.valid = true;
        std::memcpy(c.name, m->name, NAME_SIZE);
        c.input = m->input_select;
        c.channel_mask = m->channel_mask;
        c.cable = m->cable;
        c.groups_a = m->groups_a;
        c.groups_b = m->groups_b;
        SUB_SEARCH = false;
    }
    // The node walk that follows starts one above CURRENT_ID; there is nothing below RID 1.
    if (CURRENT_ID >= 2)
        --CURRENT_ID;
}

// Puts the saved connection settings back. If the current node has a record they go there, so the
// edited loudspeaker must be current again; otherwise the serial at the end of the text finds its
// record. The copy stays valid afterwards.
void TKVT::ReStoreData(char* serialText)
{
    const ConnectionCopy& c = g_connectionCopy;
    if (!c.valid)
        return;
    sub* s = CurrentSub();
    two* m = CurrentMonitor();
    const bool current = s != nullptr || m != nullptr;
    if (!current) {
        const int serial = ParseSerialText(serialText);
        // A result of 0 means the text holds no usable serial, and nothing is restored.
        if (serial <= 0)
            return;
        const uint32_t u = static_cast<uint32_t>(serial);
        if (const int i = FindSubBySerial(u); i >= 0)
            s = &subi[static_cast<std::size_t>(i)];
        else if (const int j = FindTwoWayBySerial(u); j >= 0)
            m = &two_way[static_cast<std::size_t>(j)];
        else if (const int k = FindThreeWayBySerial(u); k >= 0)
            m = &three_way[static_cast<std::size_t>(k)];
    }
    // The kinds must match: a subwoofer's copy is never written to a monitor or the other way
    // round, since `input` means a different field in each.
    if (c.subwoofer && s != nullptr) {
        std::memcpy(s->name, c.name, NAME_SIZE);
        s->input_use = c.input;
        s->channel_mask = c.channel_mask;
        std::memcpy(s->input_cable, c.input_cable, sizeof c.input_cable);
        std::memcpy(s->input_groups, c.input_groups, sizeof c.input_groups);
        s->daisy_chain = c.daisy_chain;
        std::memcpy(volume.bass_managed_a, c.bass_managed_a, sizeof c.bass_managed_a);
        std::memcpy(volume.bass_managed_b, c.bass_managed_b, sizeof c.bass_managed_b);
        // A record found by its serial has no known RID here, so it is restored without being
        // sent.
        if (current) {
            SendSubwooferLFEParameters(CURRENT_ID);
            SendSubwooferDaisyChain(CURRENT_ID);
        }
    } else if (!c.subwoofer && m != nullptr) {
        std::memcpy(m->name, c.name, NAME_SIZE);
        m->input_select = c.input;
        m->channel_mask = c.channel_mask;
        m->cable = c.cable;
        m->groups_a = c.groups_a;
        m->groups_b = c.groups_b;
    }
}
