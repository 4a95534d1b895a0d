// Subwoofer acoustic settings.
#include "Subwoofer.h"

#include "Acoustic.h"
#include "ChannelBits.h"
#include "Commands.h"
#include "Discovery.h"
#include "Dsp.h"
#include "EditorNodes.h"
#include "Frames.h"
#include "KVTProtocol.h"
#include "LevelCalibration.h"
#include "NodeRecords.h"
#include "Records.h"
#include "TKVT.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

// The values LoadOldSubSettings puts back when an edit is dropped. The controls below write
// straight into the record, so the record cannot be its own backup: LoadSubSetupData takes this
// copy when a subwoofer is opened and ChangeSubwooferData renews it on commit. Notches have no
// copy here because SetSubNotch edits s_acu alone and the record keeps its old ones until then.
float sub_old_delay = 0.0f;
float sub_old_sensitivity = 0.0f;
float sub_old_distance = 0.0f;
float sub_old_cancel_distance = 0.0f;
int32_t sub_old_phase = 0;
int32_t sub_old_cancel = 0;
int32_t sub_old_XO = 0;
int32_t sub_old_LFEXO = 0;
int32_t sub_old_LFEGain = 0;
int32_t sub_old_redirect = 0;
int32_t sub_old_rolloff = 0;

using namespace editor_nodes;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPlayLevel = -80; // -40 dB while the phase is adjusted
constexpr int kMuteLevel = -140; // mute
constexpr int kMonitorAnalogInput = 4; // a monitor's input selection when it is fed analog

// ---- Texts ------------------------------------------------------------------------------------

// A distance in metres as the user sees it: in metres, or in inches when the unit says so.
double InUnit(double metres) { return volume.distance_unit == INCH ? metres / KVT_METRES_PER_INCH : metres; }

// ---- A subwoofer's settings -------------------------------------------------------------------

// The notches of the edit record into a setup record.
void CopyNotches(const sub_acoustic& e, sub& r)
{
    // The sizes are those of the setup record's arrays, so the notch arrays of both structs must
    // keep the same element types and lengths.
    std::memcpy(r.notch_freq, e.notch_freq, sizeof r.notch_freq);
    std::memcpy(r.notch_gain, e.notch_gain, sizeof r.notch_gain);
    std::memcpy(r.notch_q, e.notch_q, sizeof r.notch_q);
}

// The notches, delay, level, LFE, bands and roll-off of the record on `rid` sent as they stand,
// the notches taken from `notches`.
template <class Notches>
void SendSubwooferValues(TKVT& k, int rid, const Notches& notches)
{
    // `notches` is separate from the record because the two callers differ: LoadNewSubSettings
    // sends those of s_acu, which the record does not hold yet, and LoadOldSubSettings those of
    // the record itself.
    const sub* s = SubwooferOfRid(rid);
    if (Demo() || s == nullptr)
        return;
    // The selectors must be consecutive from NOTCH1, as the band number is added to it. A negative
    // frequency becomes 0 before the cast, which would otherwise turn -1 into 4294967295.
    for (int i = 0; i < SUB_NOTCHES; ++i)
        k.SendSubwooferNotch(rid, static_cast<uint8_t>(NOTCH1 + i),
                             static_cast<unsigned>(std::max(notches.notch_freq[i], 0)), notches.notch_gain[i],
                             notches.notch_q[i]);
    k.SendDelay(rid, false);
    // The record is looked up again after the sends instead of trusting the earlier pointer; if it
    // is gone by now the rest is not sent.
    if ((s = SubwooferOfRid(rid)) == nullptr)
        return;
    k.SendSensitivity(rid, s->sensitivity);
    k.SendSubwooferLFEParameters(rid);
    k.SendSubwooferLFEBand(rid);
    k.SendSubwooferBand(rid);
    if ((s = SubwooferOfRid(rid)) != nullptr)
        k.SendSubwooferRollOff(rid, s->roll_off);
}

// ---- Placement ---------------------------------------------------------------------------------

constexpr int kDesktopNotchHz = 160;
constexpr float kDesktopNotchDb = -4.0f;
constexpr float kDesktopNotchQ = 1.3f;
constexpr int kPresetShelfHz = 252;
constexpr float kWallShelfDb = -3.0f;
constexpr float kCornerShelfDb = -6.0f;

// The wall and corner presets of a placement below manual: the filters the preset does not use are
// cleared, LF shelf 1 set by the preset's bit.
template <class R>
void ApplyPlacementPreset(R& r, int32_t word)
{
    // Gains of 0 switch the filters off while their frequencies stay. Notch 2 and high shelf 2
    // (index 1) are left alone here, because they belong to the desktop and screen bits, which
    // SetCompensations looks at itself.
    r.lf_shelf_gain[0] = r.lf_shelf_gain[1] = 0.0f;
    r.hf_shelf_gain[0] = 0.0f;
    r.notch_gain[0] = r.notch_gain[2] = r.notch_gain[3] = 0.0f;
    if (word & PLACEMENT_WALL_BIT) {
        r.lf_shelf_freq[0] = kPresetShelfHz;
        r.lf_shelf_gain[0] = kWallShelfDb;
    }
    // With both bits set the corner wins, since it overwrites the wall's gain: the shelf ends at
    // -6 dB, not at -9.
    if (word & PLACEMENT_CORNER_BIT) {
        r.lf_shelf_freq[0] = kPresetShelfHz;
        r.lf_shelf_gain[0] = kCornerShelfDb;
    }
}

} // namespace

// ---- Pure helpers -----------------------------------------------------------------------------

int KvtSubCrossoverHz(int32_t recordHz) { return recordHz > 0 ? recordHz : KVT_DSP_SUB_DEFAULT_CROSSOVER; }

// The inverse of SUB_BAND_BASE_HZ + SUB_BAND_STEP_HZ * index, which the bandwidth controls store.
// A frequency between two steps gives the lower index, and one outside the range the nearest end.
int KvtSubBandIndex(int32_t hz)
{
    // Computed in long long so that the subtraction cannot overflow for an extreme hz; the clamp
    // comes before the cast back to int.
    const long long i = (static_cast<long long>(hz) - SUB_BAND_BASE_HZ) / SUB_BAND_STEP_HZ;
    return static_cast<int>(std::clamp<long long>(i, 0, SUB_BAND_MAX_INDEX));
}

// Builds the channel code that KvtSubTestChannelOf takes apart again. `input` counts from 0: input
// 2 with channel B gives 2 * 2 + 1 + 1 = 6, which decodes to the third input, B on, test channel
// 0x20.
int KvtSubTestSlot(int input, bool channelB)
{
    // Code 0 decodes to no channel at all, so an input out of range cannot start one.
    if (input < 0 || input >= SUB_INPUTS)
        return 0;
    return 2 * input + (channelB ? 1 : 0) + 1;
}

uint32_t KvtCableChannelBit(int cable, bool channelB, bool singleWire)
{
    // Channel B has a bit of its own only when one wire carries both channels; otherwise 0 is
    // returned, which matches no monitor's mask.
    if (channelB)
        return singleWire ? KvtMonitorBitB(cable) : 0;
    return KvtMonitorBitA(cable, singleWire);
}

// ---- Reading a notch back ---------------------------------------------------------------------

bool KvtReadSubwooferNotch(int rid, uint8_t selector, int& hz, float& dB, float& q)
{
    // The answer is four 24-bit words: the frequency coefficient at byte 0, the sample rate at 3,
    // the gain at 6 and the bandwidth coefficient at 9. The outputs are written at the very end,
    // so a failed read leaves the caller's values as they were.
    if (!KvtReadDspValue(rid, NOTCH, selector, 12))
        return false;
    auto word = [](int at) {
        // The payload starts two bytes into the receive buffer, and each word has its highest byte
        // first.
        const uint8_t* b = RECEIVE_BUFFER + 2 + at;
        return (uint32_t{b[0]} << 16) | (uint32_t{b[1]} << 8) | b[2];
    };
    const double k = KvtDecodeSignedFraction(word(0));
    const uint32_t rate = word(3);
    const double b = KvtDecodeSignedFraction(word(9));
    const double half = rate / 2.0;
    // The coefficient is -cos(2 * pi * f / rate), solved here for f. With k = 0 and a rate of
    // 48000, acos gives pi / 2 and f is 12000 Hz. The clamp keeps acos from returning NaN for a k
    // just outside -1 .. 1, and 1e-6 keeps a result a hair below a whole number from being
    // truncated to the hertz below.
    const double f = std::trunc(rate * 0.5 * (std::acos(std::clamp(k, -1.0, 1.0)) / -kPi + 1.0) + 1e-6);
    // Undoes b = (1 - tan(angle / 2)) / (1 + tan(angle / 2)); Q is the centre frequency in radians
    // per sample divided by that angle. For b = 0 the angle is pi / 2, so 12000 Hz at 48000 gives
    // a Q of 1.
    const double angle = 2.0 * std::atan(-(b - 1.0) / (1.0 + b));
    const double quality = (f * kPi / half) / angle;
    const float gain = KvtFilterGainFromWord(word(6));
    // A rate of 0 makes the quality 0 / 0, and b = 1 gives an angle of 0; both have to be caught
    // before the casts below. Acknowledged is cleared too, so that code looking at the flag also
    // sees the read as failed, although the node did answer.
    if (rate == 0 || !std::isfinite(f) || !std::isfinite(quality) || quality <= 0.0 || !std::isfinite(gain)) {
        Acknowledged = false;
        return false;
    }
    hz = static_cast<int>(f);
    dB = gain;
    q = static_cast<float>(quality);
    return true;
}

// ---- Editor state -----------------------------------------------------------------------------

void TKVT::StartSubwooferSetup()
{
    RL = KVT_SUB_EDIT_RL;
    // MarkChanged sets this again at the first edit made outside the filling of the window.
    ACOUSTIC_SETUP_CHANGED = 0;
}

// `record` 0 means the subwoofer of CURRENT_ID; 1 and up is a place in subi counted from 1, so 3
// is subi[2]. With any other number, or no current subwoofer, both the backup and the edit record
// keep what they had.
void TKVT::LoadSubSetupData(int record)
{
    const sub* r = nullptr;
    if (record == 0)
        r = CurrentSub();
    else if (record >= 1 && static_cast<std::size_t>(record) <= subi.size())
        r = &subi[static_cast<std::size_t>(record) - 1];
    if (r == nullptr)
        return;
    // The backup and the edit record are filled from the same source in one go, so dropping the
    // edit returns exactly to what the window first showed.
    sub_old_delay = r->delay;
    sub_old_sensitivity = r->sensitivity;
    sub_old_distance = r->distance;
    sub_old_cancel_distance = r->cancel_distance;
    sub_old_phase = r->phase;
    sub_old_cancel = r->cancel_mode ? 1 : 0;
    sub_old_XO = r->crossover;
    sub_old_LFEXO = r->lfe_band;
    sub_old_LFEGain = r->lfe_gain;
    sub_old_redirect = r->lfe_redirect ? 1 : 0;
    sub_old_rolloff = r->roll_off;

    sub_acoustic& e = s_acu;
    std::memcpy(e.model, r->model, sizeof e.model);
    std::memcpy(e.versions, r->versions, sizeof e.versions);
    std::memcpy(e.notch_freq, r->notch_freq, sizeof e.notch_freq);
    std::memcpy(e.notch_gain, r->notch_gain, sizeof e.notch_gain);
    std::memcpy(e.notch_q, r->notch_q, sizeof e.notch_q);
    e.sensitivity = r->sensitivity;
    e.delay = r->delay;
    e.distance = r->distance;
    e.cancel_distance = r->cancel_distance;
    e.phase = r->phase;
    e.crossover = r->crossover;
    e.lfe_band = r->lfe_band;
    e.lfe_gain = r->lfe_gain;
    e.lfe_redirect = r->lfe_redirect;
    e.cancel_mode = r->cancel_mode;
    e.roll_off = r->roll_off;
}

void TKVT::GetSubSetupControlData(int& phaseSteps, int& level10, int& xoIndex, int& lfeIndex, int& lfeGain,
                                  int& rollOffIndex, bool& redirect, bool& cancel, int& spare, bool& hasLfe,
                                  char* distance, char* cancelDistance, char* caption)
{
    (void)spare; // not written: the window keeps its own value there
    // Turns the stored units into control positions. Nearly everything comes from the edit record,
    // so uncommitted edits and values read from the DSP are shown.
    const sub_acoustic& e = s_acu;
    const sub* r = CurrentSub();
    // The division drops a remainder towards zero, so positive and negative phases that lie
    // between two steps are treated alike.
    phaseSteps = std::clamp(e.phase / SUB_PHASE_STEP_DEGREES, -SUB_PHASE_MAX_STEPS, SUB_PHASE_MAX_STEPS);
    level10 = KvtLevelTenths(e.sensitivity);
    xoIndex = KvtSubBandIndex(KvtSubCrossoverHz(e.crossover));
    lfeIndex = KvtSubBandIndex(e.lfe_band);
    rollOffIndex = std::clamp(e.roll_off / SUB_ROLL_OFF_STEP_DB, 0, SUB_ROLL_OFF_MAX_INDEX);
    cancel = e.cancel_mode;
    // Whether there is an LFE channel is taken from the record, since LoadSubSetupData does not
    // copy lfe_channel into s_acu. Without a record or a channel the gain and redirect controls
    // read as off, whatever the edit record says.
    hasLfe = r != nullptr && r->lfe_channel != 0;
    lfeGain = hasLfe ? std::clamp(e.lfe_gain / SUB_LFE_GAIN_DB, 0, 1) : 0;
    redirect = hasLfe && e.lfe_redirect;
    PutFixed(distance, InUnit(e.distance), 2);
    PutFixed(cancelDistance, InUnit(e.cancel_distance), 2);
    // Both the model and the second version text must match in full for the 30 Hz caption.
    const bool thirtyHz = TextIs(e.model, "S921X") && TextIs(e.versions[1], "0100");
    PutText(caption, thirtyHz ? "@ 30Hz" : "@ 20Hz");
}

// ---- Controls ---------------------------------------------------------------------------------

void TKVT::ChangeSubPhase(char* text, int steps, bool& a, bool& b)
{
    // The text is written before the record is looked up, so the window shows the clamped phase
    // even when there is no current subwoofer.
    steps = std::clamp(steps, -SUB_PHASE_MAX_STEPS, SUB_PHASE_MAX_STEPS);
    const int degrees = steps * SUB_PHASE_STEP_DEGREES;
    char buf[16];
    // The plus sign is forced for positive phases; 0 takes the plain format, which avoids "+0".
    std::snprintf(buf, sizeof buf, degrees != 0 ? "%+d" : "%d", degrees);
    PutText(text, buf);
    sub* s = CurrentSub();
    if (s == nullptr)
        return;
    // SendDelay is given only the RID, so the new phase has to be in the record before the call.
    // The edit record gets the same value, or a later LoadNewSubSettings would bring the old phase
    // back. The other controls below keep the same pair in step.
    s->phase = degrees;
    s_acu.phase = degrees;
    if (!Loading() && !Demo())
        SendDelay(CURRENT_ID, false);
    MarkChanged(a, b);
}

int TKVT::GetSubPhase()
{
    const sub* s = CurrentSub();
    return s != nullptr ? s->phase : 0;
}

void TKVT::ChangeSubCancelMode(bool on, float distance, bool& a, bool& b)
{
    sub* s = CurrentSub();
    // A distance that is not finite refuses the whole change, the mode included, before anything
    // is stored.
    if (s == nullptr || !std::isfinite(distance))
        return;
    // `distance` is in the user's unit while records hold metres: 10 inches become 0.254 m.
    // UsableDistance then clamps `metres` in place.
    float metres = volume.distance_unit == INCH ? distance * KVT_METRES_PER_INCH : distance;
    if (!UsableDistance(metres))
        return;
    s->cancel_distance = metres;
    s_acu.cancel_distance = metres;
    s->cancel_mode = on;
    s_acu.cancel_mode = on;
    if (!Loading() && !Demo()) {
        SendDelay(CURRENT_ID, false);
        // The level follows the delay, read from a fresh look-up because the record is not assumed
        // to have outlasted the send.
        if (const sub* r = CurrentSub())
            SendSensitivity(CURRENT_ID, r->sensitivity);
    }
    MarkChanged(a, b);
}

void TKVT::GetSubCancelModeDistance(char* text) { PutFixed(text, InUnit(s_acu.cancel_distance), 2); }

void TKVT::ChangeSubRollOff(int index, bool& a, bool& b)
{
    sub* s = CurrentSub();
    if (s == nullptr)
        return;
    // The record keeps decibels, the window an index; GetSubSetupControlData divides by the same
    // step to get back.
    index = std::clamp(index, 0, SUB_ROLL_OFF_MAX_INDEX);
    s->roll_off = index * SUB_ROLL_OFF_STEP_DB;
    s_acu.roll_off = s->roll_off;
    if (!Loading() && !Demo())
        SendSubwooferRollOff(CURRENT_ID, s->roll_off);
    MarkChanged(a, b);
}

void TKVT::ToggleLFE(bool redirect, int gain, bool& a, bool& b)
{
    sub* s = CurrentSub();
    if (s == nullptr)
        return;
    // `gain` is a switch: anything above 0 stands for SUB_LFE_GAIN_DB and the rest for 0. The
    // clamp comes before the multiplication, so an odd argument cannot overflow the narrow field.
    s->lfe_gain = static_cast<int8_t>(std::clamp(gain, 0, 1) * SUB_LFE_GAIN_DB);
    s->lfe_redirect = redirect;
    s_acu.lfe_gain = s->lfe_gain;
    s_acu.lfe_redirect = s->lfe_redirect;
    if (!Loading() && !Demo())
        SendSubwooferLFEParameters(CURRENT_ID);
    MarkChanged(a, b);
}

void TKVT::ChangeLFEBandwidth(int index, bool& a, bool& b)
{
    sub* s = CurrentSub();
    if (s == nullptr)
        return;
    index = std::clamp(index, 0, SUB_BAND_MAX_INDEX);
    s->lfe_band = SUB_BAND_BASE_HZ + SUB_BAND_STEP_HZ * index;
    s_acu.lfe_band = s->lfe_band;
    if (!Loading() && !Demo())
        SendSubwooferLFEBand(CURRENT_ID);
    MarkChanged(a, b);
}

void TKVT::ChangeBandwidth(int index, bool& a, bool& b)
{
    sub* s = CurrentSub();
    if (s == nullptr)
        return;
    index = std::clamp(index, 0, SUB_BAND_MAX_INDEX);
    s->crossover = SUB_BAND_BASE_HZ + SUB_BAND_STEP_HZ * index;
    s_acu.crossover = s->crossover;
    if (!Loading() && !Demo()) {
        SendSubwooferBand(CURRENT_ID);
        // At the highest band position the band goes out alone and no delay follows it.
        if (index != SUB_BAND_MAX_INDEX)
            SendDelay(CURRENT_ID, false);
    }
    MarkChanged(a, b);
}

bool TKVT::CheckIfLFEExist()
{
    const sub* s = CurrentSub();
    return s != nullptr && s->lfe_channel != 0;
}

// Reads the record and not the edit record, unlike GetSubSetupControlData. Without a current
// subwoofer the four outputs keep the caller's values.
void TKVT::GetSubXoValues(int& xoIndex, int& lfeIndex, int& redirect, int& lfeGain)
{
    const sub* s = CurrentSub();
    if (s == nullptr)
        return;
    xoIndex = KvtSubBandIndex(KvtSubCrossoverHz(s->crossover));
    lfeIndex = KvtSubBandIndex(s->lfe_band);
    const bool hasLfe = s->lfe_channel != 0;
    redirect = hasLfe && s->lfe_redirect ? 1 : 0;
    lfeGain = hasLfe ? std::clamp(s->lfe_gain / SUB_LFE_GAIN_DB, 0, 1) : 0;
}

// ---- Notches ----------------------------------------------------------------------------------

void TKVT::GetSubNotch(int i, int& hz, double& dB, double& q) { GetAllSubFilterValues(i, hz, dB, q); }

bool TKVT::GetAllSubFilterValues(int i, int& hz, double& dB, double& q)
{
    if (i < 0 || i >= SUB_NOTCH_BANDS)
        return false;
    hz = s_acu.notch_freq[i];
    dB = s_acu.notch_gain[i];
    q = s_acu.notch_q[i];
    return true;
}

// Changes the edit record alone. The notch is heard once SendSubSetupNotchCoefficients sends it,
// and reaches the setup record through ChangeSubwooferData or ChangeSubwooferSetupData.
void TKVT::SetSubNotch(int i, int hz, double dB, double q)
{
    // NaN has to be refused here because std::clamp would let it through.
    if (i < 0 || i >= SUB_NOTCH_BANDS || !std::isfinite(dB) || !std::isfinite(q))
        return;
    // The whole notch is stored, also while the window is being filled.
    s_acu.notch_freq[i] = std::clamp(hz, sub_freq_limits[i][0], sub_freq_limits[i][1]);
    // Clamped as a double first, so that a huge input is within the band's limits before it is
    // narrowed to float.
    const float g = static_cast<float>(
        std::clamp(dB, static_cast<double>(sub_gain_limits[i][0]), static_cast<double>(sub_gain_limits[i][1])));
    // -0.0 compares equal to 0, so this replaces it by plain zero and a flat notch does not show
    // as "-0".
    s_acu.notch_gain[i] = g == 0.0f ? 0.0f : g;
    s_acu.notch_q[i] = static_cast<float>(
        std::clamp(q, static_cast<double>(sub_q_limits[i][0]), static_cast<double>(sub_q_limits[i][1])));
}

void TKVT::SetSubFilterValues(int i, int hz, double dB, double q) { SetSubNotch(i, hz, dB, q); }

void TKVT::SendSubSetupNotchCoefficients(int i)
{
    // The values come from s_acu, so a notch can be heard while the record still holds the old
    // one.
    if (i < 0 || i >= SUB_NOTCH_BANDS || Demo() || CurrentSub() == nullptr)
        return;
    SendSubwooferNotch(CURRENT_ID, static_cast<uint8_t>(NOTCH1 + i),
                       static_cast<unsigned>(std::max(s_acu.notch_freq[i], 0)), s_acu.notch_gain[i], s_acu.notch_q[i]);
}

void TKVT::GetSubDelayStr(char* text) { PutFixed(text, s_acu.delay, 2); }

// ---- Listening, commit and read-back ----------------------------------------------------------

void TKVT::LoadNewSubSettings()
{
    // Moves the edit record into the setup record and onto the node for listening, without the
    // notches and without touching the sub_old_ values, so LoadOldSubSettings can still undo it.
    sub* s = CurrentSub();
    if (s == nullptr)
        return;
    const sub_acoustic& e = s_acu;
    s->lfe_band = e.lfe_band;
    s->crossover = e.crossover;
    s->phase = e.phase;
    // A value that is not finite is passed over and the record keeps its own; the same goes for
    // the delay and both distances.
    if (std::isfinite(e.sensitivity))
        s->sensitivity = e.sensitivity;
    s->cancel_mode = e.cancel_mode;
    // Copied first because UsableDistance clamps its argument in place and the edit record is not
    // to change here.
    float cancel = e.cancel_distance;
    if (UsableDistance(cancel))
        s->cancel_distance = cancel;
    s->lfe_gain = e.lfe_gain;
    s->lfe_redirect = e.lfe_redirect;
    if (std::isfinite(e.delay))
        s->delay = e.delay;
    float d = e.distance;
    if (UsableDistance(d))
        s->distance = d;
    s->roll_off = e.roll_off;
    // The RID is fixed before the recalculation, so the values go to the node that was edited.
    const int rid = CURRENT_ID;
    // Runs after the distances are stored and before anything is sent, as the sends work from the
    // record.
    CalculateDelays();
    SendSubwooferValues(*this, rid, s_acu);
}

// Undoes an edit. If CURRENT_ID no longer names a subwoofer, the record is found by the serial in
// the text; it is then restored in the setup, but nothing is sent, since there is no RID to send
// to.
void TKVT::LoadOldSubSettings(char* serialText)
{
    sub* s = CurrentSub();
    const bool current = s != nullptr;
    if (!current) {
        const int serial = ParseSerialText(serialText);
        if (serial <= 0)
            return;
        const int i = FindSubBySerial(static_cast<uint32_t>(serial));
        if (i < 0)
            return;
        s = &subi[static_cast<std::size_t>(i)];
    }
    s->lfe_band = sub_old_LFEXO;
    s->crossover = sub_old_XO;
    s->phase = sub_old_phase;
    if (std::isfinite(sub_old_sensitivity))
        s->sensitivity = sub_old_sensitivity;
    s->cancel_mode = sub_old_cancel != 0;
    // The backup is an int32_t and the field an int8_t, so the value is clamped to what the field
    // can hold.
    s->lfe_gain = static_cast<int8_t>(std::clamp(sub_old_LFEGain, -128, 127));
    s->lfe_redirect = sub_old_redirect != 0;
    float d = sub_old_distance;
    if (UsableDistance(d))
        s->distance = d;
    s->roll_off = sub_old_rolloff;
    float cancel = sub_old_cancel_distance;
    if (UsableDistance(cancel))
        s->cancel_distance = cancel;
    const int rid = CURRENT_ID;
    CalculateDelays();
    // Sending the record's own notches also takes back on the node those that were tried from
    // s_acu but never committed.
    if (current)
        if (const sub* r = SubwooferOfRid(rid))
            SendSubwooferValues(*this, rid, *r);
}

// Commits the edit: the notches go into the record, and the backup takes over the edited values,
// so a later LoadOldSubSettings returns to this state and not to the one before. The remaining
// settings are not copied here; the controls or LoadNewSubSettings put them into the record.
void TKVT::ChangeSubwooferData()
{
    sub* s = CurrentSub();
    if (s == nullptr)
        return;
    const sub_acoustic& e = s_acu;
    CopyNotches(e, *s);
    sub_old_delay = e.delay;
    sub_old_sensitivity = e.sensitivity;
    sub_old_distance = e.distance;
    sub_old_cancel_distance = e.cancel_distance;
    sub_old_phase = e.phase;
    sub_old_cancel = e.cancel_mode ? 1 : 0;
    sub_old_XO = e.crossover;
    sub_old_LFEXO = e.lfe_band;
    sub_old_LFEGain = e.lfe_gain;
    sub_old_redirect = e.lfe_redirect ? 1 : 0;
    sub_old_rolloff = e.roll_off;
}

// Stores notches, delay, distance, level and roll-off without sending anything, and leaves the
// sub_old_ backup as it is. Phase, bands, cancel mode and LFE settings are not part of it.
void TKVT::ChangeSubwooferSetupData()
{
    sub* s = CurrentSub();
    if (s == nullptr)
        return;
    const sub_acoustic& e = s_acu;
    CopyNotches(e, *s);
    if (std::isfinite(e.delay))
        s->delay = e.delay;
    float d = e.distance;
    if (UsableDistance(d))
        s->distance = d;
    if (std::isfinite(e.sensitivity))
        s->sensitivity = e.sensitivity;
    s->roll_off = e.roll_off;
}

void TKVT::ReadSubwooferSettingsFromDSP()
{
    if (Demo() || CurrentSub() == nullptr)
        return;
    // Fixed once, so that all the reads address the same node even if CURRENT_ID changes during
    // the exchanges.
    const int rid = CURRENT_ID;
    sub_acoustic& e = s_acu;
    // Every value is taken only from an acknowledged answer of its length; a failed read leaves the
    // field as it was.
    const float centimetres = ReadWriteDistance(rid, true, 0.0f);
    // The node answers in centimetres: 250 becomes 2.5 m. A negative answer is not taken as a
    // distance, and NaN fails the comparison below as well.
    float d = centimetres / 100.0f;
    if (centimetres >= 0.0f && UsableDistance(d)) {
        e.distance = d;
        // The distance is the one value that also goes straight into the record; the others stay
        // in the edit record until they are loaded or committed.
        if (sub* s = CurrentSub())
            s->distance = d;
    }
    int degrees = 0;
    // Cleared before each of these reads, so that the flag left by an earlier answer cannot vouch
    // for a read that got none.
    Acknowledged = false;
    if (ReadPhase(rid, degrees) && Acknowledged)
        e.phase = degrees;
    Acknowledged = false;
    const float delay = ReadTimeOfFlightDelay(rid, false);
    if (Acknowledged && std::isfinite(delay))
        e.delay = delay;
    Acknowledged = false;
    const int crossover = ReadSubwooferBand(rid);
    if (Acknowledged)
        e.crossover = crossover;
    Acknowledged = false;
    const int lfeBand = ReadSubwooferLFEBand(rid);
    if (Acknowledged)
        e.lfe_band = lfeBand;
    Acknowledged = false;
    const float level = ReadSensitivity(rid);
    if (Acknowledged && std::isfinite(level))
        e.sensitivity = level;
    Acknowledged = false;
    const int rollOff = ReadSubwooferRollOff(rid);
    if (Acknowledged)
        e.roll_off = rollOff;
    unsigned int lfe[4] = {};
    Acknowledged = false;
    // The order of the four words is fixed: redirect, gain, channel, route.
    if (ReadSubwooferLFEParameters(rid, lfe) && Acknowledged) {
        e.lfe_redirect = lfe[0] != 0;
        e.lfe_gain = static_cast<int8_t>(lfe[1]);
        e.lfe_channel = static_cast<uint8_t>(lfe[2]);
        e.lfe_route = static_cast<uint8_t>(lfe[3]);
    }
    for (int i = 0; i < SUB_NOTCHES; ++i) {
        int hz = e.notch_freq[i];
        float dB = e.notch_gain[i], q = e.notch_q[i];
        // Here the return value is enough, because it already covers both a missing answer and
        // coefficients that make no sense.
        if (KvtReadSubwooferNotch(rid, static_cast<uint8_t>(NOTCH1 + i), hz, dB, q)) {
            e.notch_freq[i] = hz;
            e.notch_gain[i] = dB;
            e.notch_q[i] = q;
        }
    }
}

// ---- The walk between subwoofers --------------------------------------------------------------

bool TKVT::XOCountUp()
{
    // Attention goes off everywhere before the search, so it is off even when no further subwoofer
    // is found.
    if (!Demo())
        GroupMode(BROADC_ADDR, false, false, false);
    // (CURRENT_ID is bounded before the step: a value far outside the RIDs never overflows.)
    for (int rid = std::clamp<int>(CURRENT_ID, FIRST_NODE_RID - 1, LAST_NODE_RID) + 1; rid <= LAST_NODE_RID; ++rid)
        if (SubwooferOfRid(rid) != nullptr) {
            // The walk asks for a record, not for an online node, so a subwoofer that is offline
            // is found too. CURRENT_ID changes only on success.
            CURRENT_ID = rid;
            return true;
        }
    return false;
}

bool TKVT::XOCountDown()
{
    if (!Demo())
        GroupMode(BROADC_ADDR, false, false, false);
    // The start is bounded on both sides: from 125 or above the first RID tried is 124, and from 2
    // or below the loop ends at once.
    for (int rid = std::clamp<int>(CURRENT_ID, FIRST_NODE_RID, LAST_NODE_RID + 1) - 1; rid >= FIRST_NODE_RID; --rid)
        if (SubwooferOfRid(rid) != nullptr) {
            CURRENT_ID = rid;
            return true;
        }
    return false;
}

// ---- Test-signal channels and the phase adjustment --------------------------------------------

bool TKVT::AddTestSignalChannels(bool names, int& position, char* text, int& count, int& rid)
{
    // Works as an iterator: each call delivers one text, and the caller keeps position, count and
    // rid between calls until false comes back. With `names` the text is a channel's name,
    // otherwise the name and serial of one monitor on that channel.
    const sub* s = CurrentSub();
    if (s == nullptr)
        return false;
    const bool single = KvtSingleWire(volume);
    const int cables = std::clamp(volume.cable_total, 0, CABLE_SLOTS);
    // A single wire carries two channels, so 3 cables give 6 positions there and 3 otherwise.
    const int end = std::min((single ? 2 : 1) * cables, CHANNEL_ORDER_SLOTS);
    for (int pos = std::max(position, 0); pos < end; ++pos) {
        // The subwoofer's own bit of channel n: in an analog system channel A of cable c is bit
        // 2(c - 1) of its mask, not the monitors' c - 1.
        const int n = volume.channel_order[pos];
        // The range test comes first because the shifts by n - 1 need a number from 0 to 31.
        if (n < 1 || n > 32 || (s->channel_mask & KvtSubBitOfTag(n - 1, volume)) == 0)
            continue;
        bool done = true; // the channel is finished with this call
        if (names) {
            const bool odd = (n % 2) == 1;
            // On a single wire, channels 5 and 6 both belong to index 2: 5 is odd and takes the A
            // name, 6 the B name.
            const char* name = single ? (odd ? volume.channel_names_a : volume.channel_names_b)[(n - 1) / 2]
                                      : volume.channel_names_a[std::min(n - 1, CABLE_SLOTS - 1)];
            char buf[CHANNEL_NAME_SIZE + 1];
            // A name that fills its slot has no terminating zero, hence the bounded length and the
            // extra byte in buf.
            const std::size_t len = strnlen(name, CHANNEL_NAME_SIZE);
            std::memcpy(buf, name, len);
            buf[len] = '\0';
            PutText(text, buf, KVT_SUB_CHANNEL_TEXT_SIZE);
        } else {
            // The monitors on that channel, one per call, from RID `rid` on.
            const uint32_t bit = 1u << (n - 1);
            auto carries = [bit](int r) {
                const two* m = MonitorOfRid(r);
                return Online(r) && m != nullptr && (m->channel_mask & bit) != 0;
            };
            int found = 0;
            for (int r = std::max(rid, FIRST_NODE_RID); r <= LAST_NODE_RID && found == 0; ++r)
                if (carries(r))
                    found = r;
            // A channel without monitors yields an empty text but still counts as finished, so it
            // gets a test slot like the others.
            PutText(text, "", KVT_SUB_CHANNEL_TEXT_SIZE);
            if (found != 0) {
                const two* m = MonitorOfRid(found);
                char name[NAME_SIZE + 1];
                const std::size_t len = strnlen(m->name, NAME_SIZE);
                std::memcpy(name, m->name, len);
                name[len] = '\0';
                char buf[KVT_SUB_CHANNEL_TEXT_SIZE];
                std::snprintf(buf, sizeof buf, "%s, %u", name, static_cast<unsigned>(m->serial));
                PutText(text, buf, KVT_SUB_CHANNEL_TEXT_SIZE);
                // The next call resumes behind this monitor. The look-ahead below decides now
                // whether there will be one, so the caller never gets an extra empty entry at the
                // end of a channel.
                rid = found + 1;
                for (int r = found + 1; r <= LAST_NODE_RID && done; ++r)
                    if (carries(r))
                        done = false; // another monitor follows on the next call
            }
            // The next channel searches its monitors from the first RID again.
            if (done)
                rid = FIRST_NODE_RID;
        }
        // On a single wire channel 6 is cable (6 - 1) / 2 + 1 = 3, side B; otherwise the channel
        // number is the cable number.
        const int cable = single ? (n - 1) / 2 + 1 : n;
        const bool channelB = single && (n % 2) == 0;
        // Ties the list entry `count` to the input that carries the channel, for
        // PhaseAdjustChannelSelect to use. If several inputs share the cable the last one wins; if
        // none has it the slot keeps its old code.
        if (count >= 0 && count < SUB_TEST_SIGNAL_SLOTS)
            for (int input = 0; input < SUB_INPUTS; ++input)
                if (s->input_cable[input] == cable)
                    SUB_TEST_SIGNAL_INPUT[count] = KvtSubTestSlot(input, channelB);
        // Position and count advance only when the channel is finished, so all its monitors share
        // one test slot.
        if (done) {
            position = pos + 1;
            ++count;
        } else {
            position = pos;
        }
        return true;
    }
    // Parked at the end, so a further call with the same position returns false again.
    position = std::max(position, end);
    return false;
}

// Lets one channel be heard on the subwoofer and on the monitors that share it, for matching the
// phase by ear. `channel` is a slot of SUB_TEST_SIGNAL_INPUT as filled by AddTestSignalChannels; 0
// ends the adjustment.
void TKVT::PhaseAdjustChannelSelect(int channel)
{
    if (channel < 0 || channel >= SUB_TEST_SIGNAL_SLOTS)
        return; // no such test-signal slot: nothing is routed or sent
    const int node = CURRENT_ID;
    const sub* s = SubwooferOfRid(node);
    const bool onlineSub = s != nullptr && Online(node);
    // The inputs are muted one by one first, so that the slot's input is the one left on
    // afterwards. The answers are awaited but a missing one does not stop the sequence.
    if (!Demo() && onlineSub)
        for (int i = 0; i < SUB_INPUTS; ++i) {
            if (Send_Set_Input(static_cast<uint8_t>(node), DIGITAL, 0, static_cast<uint8_t>(INPUT_1 + i),
                               A_MUTED_B_MUTED) == KVT_SEND_OK)
                Wait_Answer();
        }
    // For channel 0 this call is the end of the test, which gives the inputs of the active group
    // back instead.
    SubTestSignalChange(node, channel, 0); // the signal stopped, the slot's input switched on
    // Must follow the call above, which may light the subwoofer's indicator.
    GroupMode(BROADC_ADDR, false, false, false);
    if (channel == 0) {
        Change_Volume(kMuteLevel);
        if (IsNodeRid(node))
            GroupMode(static_cast<unsigned>(node), false, false, true);
        return;
    }
    const bool single = KvtSingleWire(volume);
    uint32_t x = 0;
    if (onlineSub) {
        const int slot = SUB_TEST_SIGNAL_INPUT[channel];
        const int input = (slot - 1) / 2;
        // The test for slot >= 1 is needed because (0 - 1) / 2 is 0 in integer division, so an
        // empty slot would pass as the first input. Slot 6 gives input 2, and being even, channel
        // B on a single wire.
        if (slot >= 1 && input < SUB_INPUTS) {
            const sub* r = SubwooferOfRid(node);
            const int cable = r != nullptr ? r->input_cable[input] : 0;
            x = KvtCableChannelBit(cable, single && slot % 2 == 0, single);
        }
        GroupMode(static_cast<unsigned>(node), true, false, false);
    }
    for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid) {
        if (!Online(rid))
            continue;
        if (const two* m = MonitorOfRid(rid)) {
            // With x at 0 no monitor matches and all of them are muted below. The test also keeps
            // countr_zero from returning 32.
            if (x != 0 && (m->channel_mask & x) != 0) {
                // The input of the system's signal mode: an analog system's monitors hear the
                // channel on their analog input, a digital one's on channel A or (single-wire,
                // odd bit) channel B.
                const int bitNumber = std::countr_zero(x);
                // Channel 6 of a single-wire digital system is bit 5, which is odd, so input
                // selection 2 is sent; channel 5 is bit 4 and gives 1. With dual wire an odd bit
                // is just another cable, so the selection stays 1.
                const int selection = !volume.digital_signal    ? kMonitorAnalogInput
                    : (bitNumber % 2 == 1 && !volume.dual_wire) ? 2
                                                                : 1;
                SendMonitorInput(static_cast<unsigned>(rid), selection);
                GroupMode(static_cast<unsigned>(rid), true, false, false);
            } else {
                // Input 0 mutes the monitors that do not carry the channel, so they cannot mask
                // the phase being judged.
                SendMonitorInput(static_cast<unsigned>(rid), 0);
                GroupMode(static_cast<unsigned>(rid), false, false, false);
            }
        } else if (SubwooferOfRid(rid) != nullptr) {
            GroupMode(static_cast<unsigned>(rid), rid == node, false, false);
        }
    }
    // The level is raised last, when the routing commands have gone out, so the change-over is not
    // made at listening level.
    Change_Volume(kPlayLevel);
}

// ---- Placement compensation of a monitor ------------------------------------------------------

void TKVT::GetCompensations(bool edit, int& word)
{
    const two* m = MonitorOfRid(CURRENT_ID);
    const acoustic* e = CurrentMonitorEdit();
    if (m == nullptr || e == nullptr)
        return;
    word = edit ? e->placement : m->placement;
}

void TKVT::SetCompensations(bool edit, int word, bool& a, bool& b)
{
    two* m = MonitorOfRid(CURRENT_ID);
    acoustic* e = CurrentMonitorEdit();
    // The word has to fit the 24 bits of a DSP word. A refused word leaves records, node and the
    // caller's flags unchanged.
    if (m == nullptr || e == nullptr || word < 0 || static_cast<uint32_t>(word) > KVT_DSP_WORD24_MAX)
        return;
    const int rid = CURRENT_ID;
    const bool desktop = (word & PLACEMENT_DESKTOP_MASK) != 0;
    const bool screen = (word & PLACEMENT_SCREEN_MASK) != 0;
    const bool preset = (word & PLACEMENT_MASK) < PLACEMENT_MANUAL;
    if (edit) {
        // Index 1 is the notch sent as NOTCH2; the desktop bit takes it over with fixed values.
        if (desktop) {
            e->notch_freq[1] = kDesktopNotchHz;
            e->notch_gain[1] = kDesktopNotchDb;
            e->notch_q[1] = kDesktopNotchQ;
        } else if ((e->placement & PLACEMENT_DESKTOP_MASK) != 0) {
            // Cleared only if the previous placement had the desktop bit, so a notch the user set
            // by hand in a manual placement survives.
            e->notch_gain[1] = 0.0f;
        }
        // Stored after the comparison above, which still needs the old word.
        e->placement = word;
        if (preset) {
            ApplyPlacementPreset(*e, word);
            // Below manual the filters belong to the preset, so high shelf 2 and notch 2 are
            // cleared when their bits are off, whatever the previous placement was.
            if (!screen)
                e->hf_shelf_gain[1] = 0.0f;
            if (!desktop)
                e->notch_gain[1] = 0.0f;
        }
        if (!Demo())
            WriteLocation(rid, word);
        // While the window is being filled the edit record and the location are still updated, but
        // the settings are not loaded and no change is marked.
        if (!Loading()) {
            LoadNewSettings();
            MarkChanged(a, b);
        }
        return;
    }
    // Outside the editor notch 2 is rewritten on each call: without the desktop bit it gets the
    // same frequency and Q with a gain of 0, so a notch set by hand does not survive here.
    const float gain = desktop ? kDesktopNotchDb : 0.0f;
    SendMonitorNotch(rid, NOTCH2, kDesktopNotchHz, gain, kDesktopNotchQ, m->notch_rate[1]);
    // Looked up again after the send, as the record may have gone meanwhile; in that case neither
    // the notch nor the placement is stored.
    if ((m = MonitorOfRid(rid)) == nullptr)
        return;
    m->notch_freq[1] = kDesktopNotchHz;
    m->notch_gain[1] = gain;
    m->notch_q[1] = kDesktopNotchQ;
    m->placement = word;
    if (preset)
        ApplyPlacementPreset(*m, word);
    if (!Demo())
        WriteLocation(rid, word);
}
