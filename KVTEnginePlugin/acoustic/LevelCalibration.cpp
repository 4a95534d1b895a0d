// Level calibration.
#include "LevelCalibration.h"

#include "Acoustic.h"
#include "Cables.h"
#include "Commands.h"
#include "Discovery.h"
#include "Dsp.h"
#include "EditorNodes.h"
#include "Files.h"
#include "Frames.h"
#include "Groups.h"
#include "Inputs.h"
#include "KVTProtocol.h"
#include "Records.h"
#include "TKVT.h"
#include "Wizard.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int32_t LOWEST_ID = 0;
int32_t SELECTED_ID = 0;
int32_t SUB_TEST_SIGNAL_INPUT[SUB_TEST_SIGNAL_SLOTS] = {};

KvtSubTestChannel KvtSubTestChannelOf(int32_t v)
{
    if (v < 1 || v > 8)
        return {0, 0, 0};
    const bool channelA = (v % 2) == 1;
    return {static_cast<uint8_t>(1u << (v - 1)), static_cast<uint8_t>(channelA ? 1 : 2),
            static_cast<uint8_t>((v + 1) / 2)};
}

int KvtLevelTrimTenths(double dB)
{
    if (!std::isfinite(dB))
        return 0;
    const double tenths = std::trunc(-std::fabs(dB) * 10.0);
    return tenths < KVT_LEVEL_TRIM_MIN_TENTHS ? KVT_LEVEL_TRIM_MIN_TENTHS : static_cast<int>(tenths);
}

using namespace editor_nodes;

namespace {

constexpr char kTestChannelsOn = 3; // channels 1A and 1B
constexpr char kTestChannelsOff = 0;
constexpr int kSplWalkLength = LAST_NODE_RID - FIRST_NODE_RID + 1; // every RID once

// An online two-way or three-way.
bool OnlineMonitor(int rid) { return Online(rid) && MonitorOfRid(rid) != nullptr; }

bool IsSubwoofer(int rid) { return IsNodeRid(rid) && SubwooferOfRid(rid) != nullptr; }

bool IsMonitor(int rid) { return IsNodeRid(rid) && MonitorOfRid(rid) != nullptr; }

// "%s, %s, %s" (name, model, serial) of a record, bounded by the caller's buffer.
template <class R>
void PutLabel(char* out, const R& r)
{
    KvtFormatText(out, KVT_NODE_LABEL_SIZE, "%.*s, %.*s, %u", static_cast<int>(strnlen(r.name, NAME_SIZE)), r.name,
                  static_cast<int>(strnlen(r.model, MODEL_SIZE)), r.model, static_cast<unsigned>(r.serial));
}

// The label of the loudspeaker on rid; an empty text when it has no record.
void LabelOf(int rid, char* out)
{
    if (out == nullptr)
        return;
    out[0] = '\0';
    if (!IsNodeRid(rid))
        return;
    if (const two* m = MonitorOfRid(rid))
        PutLabel(out, *m);
    else if (const sub* s = SubwooferOfRid(rid))
        PutLabel(out, *s);
}

// The indicator of rid on or off (sends nothing in demo mode or to a RID that is not online).
void Attention(TKVT& k, int rid, bool on)
{
    if (Demo() || !Online(rid))
        return;
    if (on)
        k.GroupMode(static_cast<unsigned>(rid), true, false, true);
    else
        k.GroupMode(static_cast<unsigned>(rid), false, false, false);
}

// Pink noise on channels 1A and 1B of a monitor.
void PlayMonitor(TKVT& k, int rid)
{
    if (!Demo() && OnlineMonitor(rid))
        k.Send_Monitor_Test_Signal(rid, static_cast<char>(PINK), kTestChannelsOn);
}

// A node's test signal stopped: a monitor gets its test channels off, a subwoofer its test signal
// ended and its inputs of the active group back. Whatever kind the node is, it is sent the stop
// of its own kind, so a subwoofer never keeps playing because it was given a monitor's stop.
void StopSignal(TKVT& k, int rid, char monitorType = static_cast<char>(PINK))
{
    if (Demo() || !Online(rid))
        return;
    if (IsSubwoofer(rid))
        k.SubTestSignalChange(rid, 0, 0);
    else
        k.Send_Monitor_Test_Signal(rid, monitorType, kTestChannelsOff);
}

// Attention and test signal off. A subwoofer is told attention off once more after its signal
// ended, since the end of its test may light its indicator.
void Quiet(TKVT& k, int rid)
{
    Attention(k, rid, false);
    StopSignal(k, rid);
    if (IsSubwoofer(rid))
        Attention(k, rid, false);
}

// The test signal of the loudspeaker under calibration, by its kind.
void PlaySelected(TKVT& k, int rid)
{
    if (Demo() || !Online(rid))
        return;
    if (IsSubwoofer(rid))
        k.SubTestSignalChange(rid, 1, 1);
    else
        PlayMonitor(k, rid);
}

bool Exchange(int sent) { return sent == KVT_SEND_OK && Wait_Answer(); }

// The first online monitor other than `skip` walking up (or down) from `from` to the last (first)
// running ID; 0 when none. `from` may lie outside the running IDs: the walk never leaves them.
int FindMonitor(int from, bool up, int skip)
{
    if (up) {
        for (int rid = std::max(from, FIRST_NODE_RID); rid <= LAST_NODE_RID; ++rid)
            if (rid != skip && OnlineMonitor(rid))
                return rid;
    } else {
        for (int rid = std::min(from, LAST_NODE_RID); rid >= FIRST_NODE_RID; --rid)
            if (rid != skip && OnlineMonitor(rid))
                return rid;
    }
    return 0;
}

// The RID after `current` (which may be any number, a record reference too) when walking up.
int After(int32_t current)
{
    return current < FIRST_NODE_RID ? FIRST_NODE_RID : (current >= LAST_NODE_RID ? LAST_NODE_RID + 1 : current + 1);
}
// The RID before `current` when walking down.
int Before(int32_t current)
{
    return current > LAST_NODE_RID ? LAST_NODE_RID : (current <= FIRST_NODE_RID ? FIRST_NODE_RID - 1 : current - 1);
}

} // namespace

// ---- The reference and the SPL level ---------------------------------------------------------

int TKVT::GetLowestID() { return LOWEST_ID; }

void TKVT::SPLCalibLevel(bool write, float& level, bool& display_off)
{
    if (!write) {
        level = volume.spl_calibration_level;
        display_off = volume.spl_display_off;
        return;
    }
    if (!std::isfinite(level))
        return; // no level to keep: the stored one stays
    volume.spl_calibration_level = level;
    volume.spl_display_off = display_off;
    SETUPS_CHANGEDED = true;
}

bool TKVT::FindNodesForLowest(char* text, bool& isReference)
{
    const int rid = FindMonitor(After(CURRENT_ID), true, 0);
    if (rid == 0)
        return false;
    CURRENT_ID = rid;
    LabelOf(rid, text);
    const two* m = MonitorOfRid(rid);
    isReference = m != nullptr && volume.level_reference_serial != 0 && m->serial == volume.level_reference_serial;
    return true;
}

void TKVT::SetNodeForLevelCalibration(char* label)
{
    if (label == nullptr)
        return;
    const int rid = RidOfSerial(static_cast<uint32_t>(ParseSerialText(label)));
    if (!OnlineMonitor(rid))
        return; // only an online monitor can be the reference
    if (SELECTED_ID > 1 && !Demo()) {
        GroupMode(BROADC_ADDR, false, false, false);
        StopSignal(*this, SELECTED_ID, 0);
    }
    SELECTED_ID = rid;
    LOWEST_ID = rid;
    volume.level_reference_serial = static_cast<uint32_t>(Node_Array[rid]);
    CURRENT_ID = 1;
    PlayMonitor(*this, rid);
    Attention(*this, rid, true);
}

void TKVT::DefineLowestNode(char* text)
{
    // The loudspeaker that played last hands over to the reference: it must not keep playing
    // unseen once the reference is the one under calibration.
    if (SELECTED_ID != LOWEST_ID && !Demo()) {
        Quiet(*this, SELECTED_ID);
    }
    SELECTED_ID = LOWEST_ID;
    Attention(*this, LOWEST_ID, true);
    LabelOf(LOWEST_ID, text);
}

// ---- The walk over the loudspeakers to set ------------------------------------------------------

bool TKVT::FindNodeForCalibration(char* text, int& level, int direction)
{
    const bool settingPlays = SELECTED_ID != LOWEST_ID;
    if (settingPlays && !Demo())
        Quiet(*this, SELECTED_ID);
    const int rid = direction == 1 ? FindMonitor(After(CURRENT_ID), true, LOWEST_ID)
                                   : FindMonitor(Before(CURRENT_ID), false, LOWEST_ID);
    if (rid == 0) {
        if (!Demo()) {
            Quiet(*this, SELECTED_ID);
            Quiet(*this, CURRENT_ID);
            Attention(*this, LOWEST_ID, false);
        }
        return false;
    }
    CURRENT_ID = rid;
    if (settingPlays) {
        // the new loudspeaker takes over (in demo mode only the choice changes)
        SELECTED_ID = rid;
        Attention(*this, rid, true);
        PlayMonitor(*this, rid);
    }
    LabelOf(rid, text);
    int axisHalf = 0, placement = 0;
    ReadMonData(0, level, axisHalf, placement);
    return true;
}

void TKVT::SelectNodeForLevelCalibration(bool reference, bool stop)
{
    SUB_TEST_SIGNAL_INPUT[1] = 1;
    if (stop) {
        if (Demo())
            return;
        Quiet(*this, SELECTED_ID);
        Quiet(*this, CURRENT_ID);
        return;
    }
    const int target = reference ? LOWEST_ID : CURRENT_ID;
    if (Demo()) {
        SELECTED_ID = target;
        return;
    }
    Quiet(*this, SELECTED_ID);
    SELECTED_ID = target;
    Attention(*this, target, true);
    PlaySelected(*this, target);
}

// ---- Playing and muting -------------------------------------------------------------------------

void TKVT::LevelCalibrationMute(bool play)
{
    SUB_TEST_SIGNAL_INPUT[1] = 1;
    if (play) {
        PlaySelected(*this, SELECTED_ID);
        Change_Volume(LEVEL_CALIBRATION_PLAY_LEVEL);
    } else {
        StopSignal(*this, SELECTED_ID);
        Change_Volume(LEVEL_CALIBRATION_MUTE_LEVEL);
    }
}

void TKVT::ToggleLevelCalibrationMute(bool play)
{
    if (play) {
        PlayMonitor(*this, SELECTED_ID);
        Change_Volume(LEVEL_CALIBRATION_PLAY_LEVEL);
    } else {
        StopSignal(*this, SELECTED_ID);
        Change_Volume(LEVEL_CALIBRATION_MUTE_LEVEL);
    }
}

void TKVT::SubTestSignalChange(int rid, int slot, int play)
{
    if (Loading())
        return;
    if (slot < 0 || slot >= SUB_TEST_SIGNAL_SLOTS || play < 0 || play > TEST_SIGNAL_OFF || !IsSubwoofer(rid))
        return;
    // Slot 0 with signal 0 ends the test whatever slot 0 holds: an end never starts a channel.
    const bool end = slot == 0 && play == 0;
    const KvtSubTestChannel ch = KvtSubTestChannelOf(end ? 0 : SUB_TEST_SIGNAL_INPUT[slot]);
    if (Demo() || !Online(rid))
        return;
    if (!end) {
        // the inputs of this subwoofer are cleared for the test (not those of the current node)
        const int32_t current = CURRENT_ID;
        CURRENT_ID = rid;
        ClearInputsForSineSweep();
        CURRENT_ID = current;
        Exchange(Send_Set_Input(static_cast<uint8_t>(rid), DIGITAL, 0, INPUT_1, 0));
    } else {
        SetSubwooferInputs(rid);
    }
    const sub* s = SubwooferOfRid(rid);
    if (s == nullptr)
        return;
    const int hz = s->crossover > 0 ? s->crossover : KVT_DSP_SUB_DEFAULT_CROSSOVER;
    Send_Subwoofer_Test_Signal(rid, static_cast<char>(play), static_cast<char>(ch.testChannel), hz);
    const bool anyInputOn =
        std::any_of(std::begin(LS_SM_CHA[rid]), std::end(LS_SM_CHA[rid]), [](int32_t v) { return v != 0; });
    if (anyInputOn && ch.testChannel == 0)
        return;
    Attention(*this, rid, true);
    Exchange(Send_Set_Input(static_cast<uint8_t>(rid), DIGITAL, 0, ch.input, ch.inputState));
}

// ---- Level trims --------------------------------------------------------------------------------

void TKVT::SetMonSensitivity(int tenths)
{
    tenths = std::clamp(tenths, KVT_LEVEL_TRIM_MIN_TENTHS, 0);
    const float dB = static_cast<float>(tenths) / 10.0f;
    if (two* m = MonitorOfRid(CURRENT_ID))
        m->sensitivity = dB;
    if (!Demo())
        SendSensitivity(CURRENT_ID, dB);
}

int TKVT::MonitorSensitivityEdited(char* text, char& key)
{
    int result = 0;
    if (CommonKey(key, result))
        return result;
    double v = 0.0;
    if (!ConvertStrToDouble(text, v))
        return KEY_EDIT_REFUSED;
    SetMonSensitivity(KvtLevelTrimTenths(v));
    return KEY_EDIT_DONE;
}

// ---- The end of the calibration and the SPL reference walk -------------------------------------

void TKVT::LowestToLocation()
{
    if (!Demo()) {
        ToggleLevelCalibrationMute(false);
        GroupMode(BROADC_ADDR, false, false, false);
    }
    CURRENT_ID = WIZARD_END_RID;
    SUB_SEARCH = false;
    SEARCH_DONE = false;
    TERMINATED = false;
}

void TKVT::FindNextLSForSPL(bool next)
{
    const int32_t current = CURRENT_ID;
    if (Online(current) && !Demo()) {
        Send_Monitor_Test_Signal(current, static_cast<char>(PINK), kTestChannelsOff);
        GroupMode(static_cast<unsigned>(current), false, false, false);
        // The walk muted its inputs; it plays its channels of the active group again.
        if (IsMonitor(current))
            SetMonitorInputs(current, ACTIVE_GROUP);
    }
    if (Demo() || !next)
        return;
    // Up from the RID after the current one, wrapping from 124 to 2 once: every RID at most once.
    const int start = After(current) > LAST_NODE_RID ? FIRST_NODE_RID : After(current);
    for (int i = 0; i < kSplWalkLength; ++i) {
        const int rid = FIRST_NODE_RID + (start - FIRST_NODE_RID + i) % kSplWalkLength;
        if (!OnlineMonitor(rid))
            continue;
        CURRENT_ID = rid;
        GroupMode(static_cast<unsigned>(rid), true, false, true);
        SendMonitorInput(static_cast<unsigned>(rid), 0);
        return;
    }
}
