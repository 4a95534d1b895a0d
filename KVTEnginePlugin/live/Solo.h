// Live control of the loudspeakers: group mode, solo and mute of a channel across the active
// group, and the identification sound of the loudspeaker being worked on.
//
// Group mode. One CID_GROUP code per node tells it whether it plays, whether it belongs to the
// active group and whether it is under attention (identified or edited):
//
//   arguments (on, member, attention)         code
//   attention, on                             12
//   attention, not on                         13
//   member (not attention)                     3
//   on (not member, not attention), muted     18
//   on, not muted                              4
//   none, muted                                3
//   none, not muted                            7
//
// attention is tested first, then member, then on.
//
// Solo and mute change only the per-node input states (LS_SM_CHA, owned by the inputs area); the
// caller then applies them with UpdateLoudspeakerStates. A channel position is a channel tag
// (channel number - 1): a position outside the 32-bit masks names no channel, and a group number
// outside 1..32 has no group bit, so no shift is ever wider than its word.
//
// Identification. MonSound and SubSound make CURRENT_ID play its identification sound (a
// monitor pink noise, a subwoofer a sine), ID_TONE_ON then stays set until StopSound, which the
// status poll's third HandleIdTone calls. Nothing goes to the bus in demo mode, and a tone is only
// started on an online loudspeaker of the matching kind.
#pragma once

#include "SharedState.h"

#include <cstdint>

// ---- Engine-wide state (one set per process) ---------------------------------------------------

// ID_TONE_ON (an identification sound is playing): SharedState.h.
extern int32_t ID_TONE_COUNT; // status polls counted while it plays
extern int32_t NODE_UNDER_ATTENTION; // RID last given the attention indication

// A new or loaded setup starts with no tone playing and nothing under attention (LoadStartValues).
void KvtClearSoloState();

// Status polls after which HandleIdTone stops the sound (it stops on the third call).
constexpr int32_t ID_TONE_POLLS = 2;

// The CID_GROUP code of the table above.
constexpr uint8_t KvtGroupModeCode(bool on, bool member, bool attention, bool muted)
{
    if (attention)
        return on ? 12 : 13;
    if (member)
        return 3;
    if (on)
        return muted ? 18 : 4;
    return muted ? 3 : 7;
}

// Levels of the identification sounds and of silence (level steps).
constexpr int ID_TONE_MONITOR_LEVEL = -95; // -47.5 dB
constexpr int ID_TONE_SUBWOOFER_LEVEL = -80; // -40 dB
constexpr int ID_TONE_SILENCE = -140;
