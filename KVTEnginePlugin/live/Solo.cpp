// Live control: group mode, solo and mute, identification sounds.
#include "Solo.h"

#include "Cables.h"
#include "ChannelBits.h"
#include "Commands.h"
#include "Discovery.h"
#include "Dsp.h"
#include "Frames.h"
#include "Groups.h"
#include "Inputs.h"
#include "KVTProtocol.h"
#include "Level.h"
#include "Records.h"
#include "TKVT.h"

#include <algorithm>

int32_t ID_TONE_COUNT = 0;
int32_t NODE_UNDER_ATTENTION = 0;

void KvtClearSoloState()
{
    ID_TONE_ON = false;
    ID_TONE_COUNT = 0;
    NODE_UNDER_ATTENTION = 0;
}

namespace {

// The group bit of the active group (0 when no valid group is active).
uint32_t ActiveGroupBit() { return KvtGroupBit(ACTIVE_GROUP); }

// The loudspeaker belongs to the active group on one of its channels.
bool InActiveGroup(const two& m) { return ((m.groups_a | m.groups_b) & ActiveGroupBit()) != 0; }
bool InActiveGroup(const sub& s)
{
    for (const auto& input : s.input_groups)
        if (((input[0] | input[1]) & ActiveGroupBit()) != 0)
            return true;
    return false;
}

// The bit of a state word set (on, or not a solo) or cleared.
void ApplyStateBit(int32_t& state, int32_t bit, bool on, bool solo)
{
    if (on || !solo)
        state |= bit;
    else
        state &= ~bit;
}

// The answer to a frame just handed to the link (a frame the builder refused was never sent).
bool Exchange(int sent) { return sent != KVT_SEND_REFUSED && Wait_Answer(); }

} // namespace

// ---- Group mode ----------------------------------------------------------------------------------

bool TKVT::GroupMode(unsigned int rid, bool on, bool member, bool attention)
{
    if (DEMO_MODE)
        return false;
    const uint8_t code = KvtGroupModeCode(on, member, attention, MUTED);
    if (rid == BROADC_ADDR)
        return Send_Group(BROADC_ADDR, code) == KVT_SEND_OK; // no node answers a broadcast
    // Only a running ID of a node on the bus is addressed: any other number sends nothing.
    if (rid > unsigned(LAST_NODE_RID) || !IsOnlineRid(int(rid)))
        return false;
    Send_Group(uint8_t(rid), code);
    return Wait_Answer();
}

bool TKVT::SoloCurrent()
{
    GroupMode(BROADC_ADDR, false, false, false);
    return CURRENT_ID >= 0 && GroupMode(unsigned(CURRENT_ID), true, false, true);
}

void TKVT::ChangeAttentionState(int rid)
{
    if (DEMO_MODE || !IsOnlineRid(rid))
        return;
    bool member = false;
    if (const two* m = MonitorOfRid(rid))
        member = InActiveGroup(*m);
    else if (const sub* s = SubwooferOfRid(rid))
        member = InActiveGroup(*s);
    GroupMode(unsigned(rid), member, false, true);
    NODE_UNDER_ATTENTION = rid;
}

// ---- Solo and mute -------------------------------------------------------------------------------

bool TKVT::CheckMonForSolo(int rid, int position, bool on, bool solo)
{
    const two* m = MonitorOfRid(rid);
    if (m == nullptr)
        return false;
    const uint32_t g = ActiveGroupBit();
    const uint32_t p = KvtMonitorBitOfTag(position);
    int32_t& state = LS_SM_CHA[rid][0];
    uint32_t word = m->groups_a;
    int32_t bit = 1; // channel A of a digital monitor
    if (m->input_select > 3) {
        bit = 4; // the analog input
    } else if (KvtSingleWire(volume) && position >= 0 && (position & 1)) {
        word = m->groups_b;
        bit = 2; // channel B
    }
    if ((word & g) != 0 && (m->channel_mask & p) != 0) {
        ApplyStateBit(state, bit, on, solo);
        return true;
    }
    // A side outside the active group plays nothing while a solo or mute is applied.
    if ((word & g) == 0)
        state &= ~bit;
    return false;
}

bool TKVT::CheckSubForSolo(int rid, int position, bool on, bool solo)
{
    if (position < 0 || position >= KVT_MASK_BITS)
        return false; // no channel at that position
    if (KvtSingleWire(volume)) {
        const int cable = position / 2 + 1;
        return (position & 1) ? CheckSubRight(rid, cable, solo, 0, on) : CheckSubLeft(rid, cable, solo, 0, on);
    }
    return CheckSubLeft(rid, position + 1, solo, 0, on);
}

namespace {

// The first input of the subwoofer on `rid` whose cable is `cable` decides: when its word of the
// channel holds the active group, the channel's state bit follows (on, solo).
bool CheckSubSide(int rid, int cable, bool solo, bool on, int side)
{
    sub* s = SubwooferOfRid(rid);
    if (s == nullptr || cable < 1)
        return false;
    for (int i = 0; i < SUB_INPUTS; ++i) {
        if (s->input_cable[i] != cable)
            continue;
        if ((s->input_groups[i][side] & ActiveGroupBit()) == 0)
            return false;
        ApplyStateBit(LS_SM_CHA[rid][i], side == 0 ? 1 : 2, on, solo);
        return true;
    }
    return false;
}

} // namespace

bool TKVT::CheckSubLeft(int rid, int cable, bool solo, int /*ignored*/, bool on)
{
    return CheckSubSide(rid, cable, solo, on, 0);
}

bool TKVT::CheckSubRight(int rid, int cable, bool solo, int /*ignored*/, bool on)
{
    return CheckSubSide(rid, cable, solo, on, 1);
}

bool TKVT::SearchNodesForSolo(int& rid)
{
    for (int r = std::max(rid, FIRST_NODE_RID); r <= LAST_NODE_RID; ++r)
        if (IsOnlineRid(r)) {
            rid = r;
            return true;
        }
    return false;
}

void TKVT::SoloChannel(bool on, int position, bool solo)
{
    for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid) {
        if (!IsOnlineRid(rid))
            continue;
        if (SubwooferOfRid(rid))
            CheckSubForSolo(rid, position, on, solo);
        else if (MonitorOfRid(rid))
            CheckMonForSolo(rid, position, on, solo);
    }
}

void TKVT::MuteChannel(bool mute, int position) { SoloChannel(!mute, position, true); }

void TKVT::Monitor_Solo_Mute(int rid)
{
    const two* m = MonitorOfRid(rid);
    if (m == nullptr || !IsOnlineRid(rid))
        return;
    const int32_t state = LS_SM_CHA[rid][0];
    SendMonitorInput(unsigned(rid), state);
    // A loudspeaker that plays is on; one that does not shows whether it is a group member.
    const bool playing = state != 0;
    GroupMode(unsigned(rid), playing, !playing && InActiveGroup(*m), false);
}

void TKVT::Subwoofer_Solo_Mute(int rid)
{
    const sub* s = SubwooferOfRid(rid);
    if (s == nullptr || !IsOnlineRid(rid) || DEMO_MODE)
        return;
    bool playing = false;
    for (int i = 0; i < SUB_INPUTS; ++i) {
        const int32_t state = LS_SM_CHA[rid][i];
        Exchange(Send_Set_Input(uint8_t(rid), DIGITAL, volume.dual_wire ? 1 : 0, uint8_t(INPUT_1 + i), uint8_t(state)));
        playing = playing || state != 0;
    }
    GroupMode(unsigned(rid), playing, !playing && InActiveGroup(*s), false);
}

void TKVT::UpdateLoudspeakerStates()
{
    for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid) {
        if (!IsOnlineRid(rid))
            continue;
        if (SubwooferOfRid(rid))
            Subwoofer_Solo_Mute(rid);
        else if (MonitorOfRid(rid))
            Monitor_Solo_Mute(rid);
    }
}

bool TKVT::ChangeLoudspeakerStates()
{
    for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid) {
        if (!IsOnlineRid(rid))
            continue;
        if (SubwooferOfRid(rid))
            SetSubwooferInputs(rid);
        else if (MonitorOfRid(rid))
            SetMonitorInputs(rid, ACTIVE_GROUP);
    }
    for (int c = 0; c < KvtCableCount(); ++c)
        if (volume.bass_managed_a[c] || volume.bass_managed_b[c])
            return true;
    return false;
}

// ---- Identification sounds -----------------------------------------------------------------------

void TKVT::MonSound()
{
    // Nothing plays in demo mode (an interface may be plugged in, with real loudspeakers behind
    // it), nor for a node that is not an online monitor: the level would drop for nothing.
    if (DEMO_MODE || !IsOnlineRid(CURRENT_ID) || MonitorOfRid(CURRENT_ID) == nullptr)
        return;
    GroupMode(unsigned(CURRENT_ID), true, false, true);
    Send_Monitor_Test_Signal(CURRENT_ID, char(PINK), char(TEST_CH1A_ON | TEST_CH1B_ON));
    Change_Volume(ID_TONE_MONITOR_LEVEL);
    ID_TONE_ON = true;
    ID_TONE_COUNT = 0; // a new tone gets its full time
}

void TKVT::SubSound()
{
    const sub* s = SubwooferOfRid(CURRENT_ID);
    if (DEMO_MODE || !IsOnlineRid(CURRENT_ID) || s == nullptr)
        return;
    const uint8_t rid = uint8_t(CURRENT_ID);
    Exchange(Send_Set_Input(rid, DIGITAL, DUAL_WIRE_OFF, INPUT_1, A_ON_B_ON));
    const uint8_t allInputs[3] = {ALL_BASS_M_INPUTS, 0, 0};
    Exchange(Send_Bass_Management(rid, allInputs));
    GroupMode(rid, true, false, true);
    Change_Volume(ID_TONE_SUBWOOFER_LEVEL);
    Send_Subwoofer_Test_Signal(CURRENT_ID, char(SIN), char(TEST_CH1A_ON + TEST_CH1B_ON), s->crossover);
    if (bass_manager_bypass)
        Exchange(Send_Set_Bypass(rid, OFF));
    ID_TONE_ON = true;
    ID_TONE_COUNT = 0;
}

void TKVT::MonTestSignal(int /*ignored*/)
{
    Send_Monitor_Test_Signal(CURRENT_ID, char(PINK), char(TEST_CH1A_ON | TEST_CH1B_ON));
}

void TKVT::StopSound()
{
    // The tone is over whatever the bus does: the status poll must not stop it again later (it
    // would silence the system after the caller restored the level), and the next tone counts
    // its polls from the start.
    ID_TONE_ON = false;
    ID_TONE_COUNT = 0;
    if (DEMO_MODE)
        return;
    Change_Volume(ID_TONE_SILENCE);
    if (!IsOnlineRid(CURRENT_ID))
        return;
    GroupMode(unsigned(CURRENT_ID), false, false, true);
    if (MonitorOfRid(CURRENT_ID)) {
        Send_Monitor_Test_Signal(CURRENT_ID, char(PINK), char(TEST_CHANNELS_OFF));
    } else if (const sub* s = SubwooferOfRid(CURRENT_ID)) {
        Send_Subwoofer_Test_Signal(CURRENT_ID, char(SIN), char(TEST_CHANNELS_OFF), s->crossover);
        if (bass_manager_bypass)
            Exchange(Send_Set_Bypass(uint8_t(CURRENT_ID), ON));
        SendSubBassmanagement(CURRENT_ID);
    }
}

bool TKVT::IdToneON() { return ID_TONE_ON; }

int TKVT::HandleIdTone()
{
    if (!ID_TONE_ON) {
        ID_TONE_COUNT = 0; // nothing plays: nothing to count or stop
        return 0;
    }
    if (ID_TONE_COUNT >= ID_TONE_POLLS) {
        StopSound(); // clears the flag and the count
        return 0;
    }
    return ++ID_TONE_COUNT;
}
