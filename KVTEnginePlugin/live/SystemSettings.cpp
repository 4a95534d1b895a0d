// System-wide settings.
#include "SystemSettings.h"

#include "Acoustic.h"
#include "Commands.h"
#include "Discovery.h"
#include "Dsp.h"
#include "EditorNodes.h"
#include "Files.h"
#include "Frames.h"
#include "KVTProtocol.h"
#include "Level.h"
#include "NodeRecords.h"
#include "Records.h"
#include "TKVT.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

// The header spells the buffer size out as 10 * 20 + 1 = 201. If the list's dimensions change
// without it, the build stops here, which matters because getNonSupportedModelExists is given no
// buffer length to check.
static_assert(KVT_NON_SUPPORTED_TEXT_SIZE == NON_SUPPORTED_MODELS_MAX * NON_SUPPORTED_MODEL_SIZE + 1,
              "every listed model (at most 19 characters) and its blank, and the zero");

namespace {

using editor_nodes::Demo;
using editor_nodes::ModelIs;

// A model with distributed bass management (standby timer and extra gain).
bool SupportingModel(const char (&model)[MODEL_SIZE])
{
    // A model that fills its whole array carries no zero, and the look-up compares with strcmp.
    // The copy's last byte is forced to zero so that the comparison ends inside the array.
    char text[MODEL_SIZE];
    std::memcpy(text, model, MODEL_SIZE);
    text[MODEL_SIZE - 1] = '\0';
    return KVT->getModelSupportsDBM(text);
}

// The current node's three-way record when it is of a supporting model, else nullptr.
three* CurrentSupportingThreeWay()
{
    three* t = ThreeWayOfRid(CURRENT_ID);
    return t != nullptr && SupportingModel(t->model) ? t : nullptr;
}

// ---- Sending a record's acoustic settings, neutral or stored ----------------------------------

void SendSubwooferSettings(TKVT& k, int rid, const sub& s, bool neutral)
{
    k.SendDelay(rid, neutral);
    k.SendSensitivity(rid, neutral ? 0.0f : s.sensitivity);
    k.SendSubwooferRollOff(rid, neutral ? 0 : s.roll_off);
    // Only the gain goes neutral. Frequency and Q are sent as stored, since a notch of 0 dB is
    // flat at any frequency.
    for (int n = 0; n < SUB_NOTCHES; ++n)
        k.SendSubwooferNotch(rid, static_cast<uint8_t>(NOTCH_SELECTOR_1 + n), static_cast<unsigned>(s.notch_freq[n]),
                             neutral ? 0.0f : s.notch_gain[n], s.notch_q[n]);
}

// A three-way also arrives as the `two` that MonitorOfRid returns, so its kind has to be passed
// along. It decides nothing but the number of notches sent.
void SendMonitorSettings(TKVT& k, int rid, const two& m, bool threeWay, bool neutral)
{
    k.SendSensitivity(rid, neutral ? 0.0f : m.sensitivity);
    k.SendDelay(rid, neutral);
    k.SendTweeterDelay(rid, neutral ? 0 : m.axis);
    for (int s = 0; s < MONITOR_SHELVES; ++s)
        k.SendMonitorShelve(rid, HF_SHELF_SELECTOR_1 + s, m.hf_shelf_freq[s], neutral ? 0.0f : m.hf_shelf_gain[s],
                            m.hf_shelf_rate[s]);
    for (int s = 0; s < MONITOR_SHELVES; ++s)
        k.SendMonitorShelve(rid, LF_SHELF_SELECTOR_1 + s, m.lf_shelf_freq[s], neutral ? 0.0f : m.lf_shelf_gain[s],
                            m.lf_shelf_rate[s]);
    const int notches = threeWay ? THREE_WAY_NOTCHES : TWO_WAY_NOTCHES;
    for (int n = 0; n < notches; ++n)
        k.SendMonitorNotch(rid, NOTCH_SELECTOR_1 + n, m.notch_freq[n], neutral ? 0.0f : m.notch_gain[n], m.notch_q[n],
                           m.notch_rate[n]);
}

// Mutes the system for the life of the object unless it was muted already, and unmutes on every
// way out (unmuting sends nothing: the level is applied again by the caller's next level change
// or the status poll).
class MutedWhile {
public:
    explicit MutedWhile(TKVT& k)
        : k_(k)
    {
        // When the user had already muted the system, mutedHere_ stays false and the destructor
        // leaves that mute alone.
        if (!MUTED) {
            bool state = false;
            k_.ToggleMute(state);
            mutedHere_ = true;
        }
    }
    ~MutedWhile()
    {
        // ToggleMute flips the state, so MUTED is tested again: if something unmuted the system in
        // the meantime, another toggle would mute it.
        if (mutedHere_ && MUTED) {
            bool state = false;
            k_.ToggleMute(state);
        }
    }
    // A copy would carry mutedHere_ with it and unmute at its own end, while the original is still
    // meant to keep the system silent.
    MutedWhile(const MutedWhile&) = delete;
    MutedWhile& operator=(const MutedWhile&) = delete;

private:
    TKVT& k_;
    bool mutedHere_ = false;
};

// The last answer accepted the command: acknowledged, and not "cannot do".
bool Accepted() { return Acknowledged && !Got_No_Can_Do; }

// The standby timer of one supporting three-way on `rid`: its stored settings recalled, the
// timer written and stored with them, then the setup's settings sent again. True when every step
// was acknowledged.
bool SetStandbyTimerOf(TKVT& k, int rid, uint8_t timer)
{
    Send_Stay_Online(BROADC_ADDR);
    Send_Set_Net_Settings(static_cast<uint8_t>(rid), RECALL_SETTINGS);
    Wait_Answer();
    // Taken before the pause, because both flags are engine-wide and the next exchange on the bus
    // overwrites them.
    const bool recalled = Accepted();
    std::this_thread::sleep_for(std::chrono::milliseconds(KVT_VYLO_RECALL_PAUSE_MS));
    // Without the recall, the save below would store the settings now in effect over the
    // loudspeaker's own stored ones.
    if (!recalled)
        return false;
    // The timer travels in the last data byte: 30 gives {EXTR_INF_VYLO, 0, 0, 30}.
    const uint8_t data[4] = {EXTR_INF_VYLO, 0, 0, timer};
    Send_DSP_Coefficients(static_cast<uint8_t>(rid), DELAY, data);
    Wait_Answer();
    if (!Accepted())
        return false;
    // Saved only once the timer was accepted, so a refused timer leaves the stored settings as
    // they were.
    Send_Set_Net_Settings(static_cast<uint8_t>(rid), SAVE_SETTINGS);
    Wait_Answer();
    if (!Accepted())
        return false;
    k.ReadThreeWayData(rid);
    return true;
}

} // namespace

// ---- Video delay ------------------------------------------------------------------------------

char TKVT::VideoDelay(bool write, int& ms)
{
    // `ms` is input and output: a write takes the wanted delay from it, and in both cases it
    // returns holding the delay now in effect.
    if (write) {
        // Out-of-range values become 0 and are not clamped: 127 is kept, 128 and -1 both give 0.
        // The upper limit is also the largest value an int8_t holds.
        volume.video_delay = static_cast<int8_t>(ms >= 0 && ms <= KVT_VIDEO_DELAY_MAX_MS ? ms : 0);
        if (!Demo())
            for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid)
                if (IsOnlineRid(rid) && (MonitorOfRid(rid) != nullptr || SubwooferOfRid(rid) != nullptr))
                    SendDelay(rid, false); // may lower the video delay to what the loudspeaker takes
        SETUPS_CHANGEDED = true;
    }
    // Read back after the sends, not taken from the argument, so the caller sees a delay that
    // SendDelay has lowered.
    ms = volume.video_delay;
    return static_cast<char>(volume.video_delay);
}

// ---- EQ bypass --------------------------------------------------------------------------------

void TKVT::BypassEQ(bool on)
{
    if (Demo())
        return;
    // `on` is handed down as the neutral flag, so false sends the stored values again and ends the
    // bypass. Each record is copied first, which keeps the values steady should a send change the
    // record arrays.
    for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid) {
        if (!IsOnlineRid(rid))
            continue;
        if (const sub* s = SubwooferOfRid(rid)) {
            const sub copy = *s;
            SendSubwooferSettings(*this, rid, copy, on);
        } else if (const two* m = MonitorOfRid(rid)) {
            const two copy = *m;
            SendMonitorSettings(*this, rid, copy, ThreeWayOfRid(rid) != nullptr, on);
        }
    }
}

// ---- Room profile and HF tilt -----------------------------------------------------------------

void TKVT::GetRoomProfile(int /*unused*/, char* /*unused*/) { }

// Unlike the EQ bypass, this overwrites the HF shelves in the records of the online monitors, so
// switching the profile off does not bring earlier shelf values back. The shelf rates are left
// alone.
void TKVT::SetRoomProfile(bool on, int /*unused*/, int& f1, float& g1, int& f2, float& g2)
{
    // Switched off, the gains passed in are replaced by 0 before the check below, so they may be
    // anything. The frequencies must still be positive, as they are stored and sent either way.
    const float gain1 = on ? g1 : 0.0f;
    const float gain2 = on ? g2 : 0.0f;
    // A profile read from outside that is not a pair of usable shelves changes nothing.
    if (!std::isfinite(gain1) || !std::isfinite(gain2) || f1 <= 0 || f2 <= 0)
        return;
    const int freqs[MONITOR_SHELVES] = {f1, f2};
    const float gains[MONITOR_SHELVES] = {gain1, gain2};
    for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid) {
        if (!IsOnlineRid(rid))
            continue;
        two* m = MonitorOfRid(rid);
        if (m == nullptr)
            continue;
        for (int s = 0; s < MONITOR_SHELVES; ++s) {
            m->hf_shelf_freq[s] = freqs[s];
            m->hf_shelf_gain[s] = gains[s];
        }
        SETUPS_CHANGEDED = true;
        if (Demo())
            continue;
        const two copy = *m;
        for (int s = 0; s < MONITOR_SHELVES; ++s)
            SendMonitorShelve(rid, HF_SHELF_SELECTOR_1 + s, copy.hf_shelf_freq[s], copy.hf_shelf_gain[s],
                              copy.hf_shelf_rate[s]);
    }
}

void TKVT::GetHFTilt(int& value) { value = volume.hf_tilt; }

void TKVT::SetHFTilt(int value)
{
    // Only the number is kept, with no range check; no shelf is changed or sent from here.
    volume.hf_tilt = value;
    SETUPS_CHANGEDED = true;
}

// ---- Models with and without the standby timer --------------------------------------------------

bool TKVT::getVyloEnabledMonitorsExists()
{
    // Looks at the records of the setup, so a loudspeaker that is offline counts too.
    for (const three& t : three_way)
        if (SupportingModel(t.model))
            return true;
    return false;
}

bool TKVT::getNonVyloNodes()
{
    for (const sub& s : subi)
        if (ModelIs(s.model, "S921X") || ModelIs(s.model, "S931X") || ModelIs(s.model, "S932X"))
            return true;
    for (const two& t : two_way)
        if (ModelIs(t.model, "D412X") || ModelIs(t.model, "D512X"))
            return true;
    for (const three& t : three_way)
        if (ModelIs(t.model, "D612X") || ModelIs(t.model, "T105KF"))
            return true;
    return false;
}

// ---- Standby timer ------------------------------------------------------------------------------

int TKVT::setVyloTimer(int timer)
{
    // The range also keeps the later cast to one byte from cutting the value.
    if (timer < 0 || timer > KVT_VYLO_TIMER_MAX)
        return KVT_SYSTEM_SETTING_REFUSED;
    if (Demo())
        return KVT_SYSTEM_SETTING_DONE;
    const bool withoutFeature = getNonVyloNodes();
    bool failed = false;
    {
        // Lives in its own block, so the mute ends before the result is worked out, whichever
        // loudspeakers failed.
        MutedWhile muted(*this);
        // Serials first: sending a record again may touch the record array.
        std::vector<uint32_t> serials;
        for (const three& t : three_way)
            if (SupportingModel(t.model))
                serials.push_back(t.serial);
            else if (RidOfSerial(t.serial) == 0)
                failed = true; // a loudspeaker of the setup is not online
        for (uint32_t serial : serials) {
            // The RID is looked up for each serial just before use. It is 0 when the loudspeaker
            // is not on the bus, which counts as a failure.
            const int rid = RidOfSerial(serial);
            if (rid == 0 || !SetStandbyTimerOf(*this, rid, static_cast<uint8_t>(timer)))
                failed = true; // and on with the others
        }
    }
    // A failure outranks NOT_EVERYWHERE, so the caller learns of missing models only when all the
    // sends succeeded.
    if (failed)
        return KVT_SYSTEM_SETTING_FAILED;
    return withoutFeature ? KVT_SYSTEM_SETTING_NOT_EVERYWHERE : KVT_SYSTEM_SETTING_DONE;
}

// ---- Extra gain ---------------------------------------------------------------------------------

int TKVT::setExtraGainForSystem(int gain)
{
    if (!KvtIsExtraGainValue(gain))
        return KVT_SYSTEM_SETTING_REFUSED;
    // All three-way records are written before anything is sent, offline ones included. Models
    // that do not take the gain are set to 0.
    for (three& t : three_way)
        t.extra_gain = static_cast<int8_t>(SupportingModel(t.model) ? gain : 0);
    SETUPS_CHANGEDED = true;
    if (Demo())
        return KVT_SYSTEM_SETTING_DONE;
    bool failed = false;
    // Goes by index and works on a copy, so a send that touches the record array leaves no
    // dangling reference.
    for (std::size_t i = 0; i < three_way.size(); ++i) {
        const three t = three_way[i];
        const int rid = RidOfSerial(t.serial);
        if (rid == 0) {
            failed = true;
            continue;
        }
        // Comes after the online test, so an offline three-way makes the call fail even if its
        // model takes no extra gain.
        if (!SupportingModel(t.model))
            continue;
        // A loudspeaker that failed before does not keep the next one from being set.
        Acknowledged = true;
        if (SendExtraGain(rid, gain) == -1)
            failed = true;
    }
    if (failed)
        return KVT_SYSTEM_SETTING_FAILED;
    // With a T101X and a D612X online and a gain of 6, the first is sent 6, the second keeps 0 in
    // its record, and the result is NOT_EVERYWHERE.
    return getNonVyloNodes() ? KVT_SYSTEM_SETTING_NOT_EVERYWHERE : KVT_SYSTEM_SETTING_DONE;
}

int TKVT::setExtraGain(int gain, bool& changed, bool& changed2)
{
    if (!KvtIsExtraGainValue(gain))
        return KVT_SYSTEM_SETTING_REFUSED;
    // Nothing to set on this loudspeaker still counts as done, and both `changed` flags keep the
    // caller's values.
    if (CurrentSupportingThreeWay() == nullptr)
        return KVT_SYSTEM_SETTING_DONE;
    // The gain goes into the working copy acu_3, not into the record; getExtraGain goes on
    // answering with the record's value.
    acu_3.extra_gain = static_cast<int8_t>(gain);
    // While an acoustic setup is being loaded, the value is only taken over: it is not sent and
    // does not mark the setup as changed.
    if (ACOUSTIC_SETUP_LOAD)
        return KVT_SYSTEM_SETTING_DONE;
    if (!Demo())
        SendExtraGain(CURRENT_ID, gain);
    changed = true;
    changed2 = true;
    ACOUSTIC_SETUP_CHANGED = 1;
    return KVT_SYSTEM_SETTING_DONE;
}

void TKVT::getExtraGain(int& gain)
{
    const three* t = ThreeWayOfRid(CURRENT_ID);
    gain = t != nullptr && SupportingModel(t->model) ? t->extra_gain : 0;
}

// Answers from the working copy that setExtraGain writes, where getExtraGain reads the record, so
// the two can differ during editing.
int TKVT::GetAcuExtraGain() { return CurrentSupportingThreeWay() != nullptr ? acu_3.extra_gain : 0; }

// ---- Unsupported models -----------------------------------------------------------------------

bool TKVT::getNonSupportedModelExists(char* text)
{
    // The counter is clamped to the list, so a stray value can never lead the loop outside the
    // array.
    const int count = non_supported_models_count < 0            ? 0
        : non_supported_models_count > NON_SUPPORTED_MODELS_MAX ? NON_SUPPORTED_MODELS_MAX
                                                                : non_supported_models_count;
    // A null `text` is allowed when the caller only wants the yes or no.
    if (text != nullptr) {
        std::size_t at = 0;
        for (int i = 0; i < count; ++i) {
            // At most 19 characters are taken per entry. With the blank that is 20, so ten full
            // entries end at 200 and the zero lands on the buffer's last byte.
            const std::size_t n = strnlen(non_supported_models_list[i], NON_SUPPORTED_MODEL_SIZE - 1);
            std::memcpy(text + at, non_supported_models_list[i], n);
            at += n;
            text[at++] = ' ';
        }
        text[at] = '\0';
    }
    return count > 0;
}
