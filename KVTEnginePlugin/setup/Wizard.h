// Setup wizard logic: the state of the manual and rapid setup wizards, a new setup started from a
// network scan, the marking walk that makes one loudspeaker after the other sound while the user
// names or places it, the walks of the connection and placement pages, and the fourteen predefined
// layouts of the rapid wizard with their cables, channel order, groups and default connections.
//
// The current node. The wizard's operations act on CURRENT_ID. A value of CURRENT_ID that is not
// an index of the node tables (0..127) is never used as a running ID: a record reference such as
// the 0x20001 that GetRunningIDOfSerial answers for an offline monitor names the spare entry the
// record was put on (0 for a monitor, 125 for a subwoofer), anything else names no node. Frames go
// only to running IDs 2..124 that are online, and never in demo mode.
//
// Texts. Channel names of the layouts are stored cut to their 31-byte slots, group names to their
// 41-byte slots and loudspeaker names to their 30-byte slots, never inside a UTF-8 character; a
// name of the caller's table is read at most RAPID_NAME_SIZE bytes far.
#pragma once

#include "Records.h"

#include <cstdint>

// ---- Limits --------------------------------------------------------------------------------------

constexpr int RAPID_LAYOUTS = 14; // predefined layouts 0..13
constexpr int RAPID_NAME_SIZE = 50; // bytes of one name in the caller's table of SetRapidSystem
constexpr int RAPID_NAME_COUNT = 13; // names the layouts take from that table: names[0..12]
constexpr int RAPID_GROUP_NAME_COUNT = 5; // names AddGroupData takes: names[0..4]
constexpr int ADDED_CHA_SLOTS = 12; // channel slots of a layout
constexpr int RAPID_GROUP_COUNT = 3; // groups every layout defines
constexpr int WIZARD_END_RID = 125; // CURRENT_ID past the last node of a walk
constexpr std::size_t WIZARD_MODE_TEXT_SIZE = 20; // "Digital Single Wire" with its zero
constexpr std::size_t WIZARD_SPEAKER_TEXT_SIZE = 80; // "name, model" of GetModelAndName

// Defaults of a new setup's levels (level steps) and SPL display.
constexpr int32_t WIZARD_PRESET_LEVEL_1 = -60;
constexpr int32_t WIZARD_PRESET_LEVEL_2 = -80;
constexpr int32_t WIZARD_PRESET_LEVEL_3 = -100;
constexpr int32_t WIZARD_STARTUP_LEVEL = -100;
constexpr float WIZARD_SPL_CALIBRATION_LEVEL = 70.0f;

// ---- Engine-wide state (one set per process) -------------------------------------------------------

extern bool WIZARD_NEW; // a new setup is being made
extern bool WIZARD_FROM_MAIN; // the wizard was started from the main window
extern bool RAPID_WIZARD; // the rapid wizard runs
extern int32_t RAPID_SYSTEM; // the chosen layout (0..13 for a layout; any other value is none)
// Per channel slot of the layout: the channel already has its loudspeaker. The slot of a channel
// is its monitor channel bit (ChannelBits.h).
extern bool ADDED_CHA[ADDED_CHA_SLOTS];
extern bool SEARCH_DONE; // the connection or placement walk is finished

// The loudspeakers each layout needs.
struct RapidLoudspeakers {
    int32_t monitors;
    int32_t subwoofers;
};
extern const RapidLoudspeakers R_LS[RAPID_LAYOUTS];

// A new or loaded setup starts with the wizard's step flag cleared (LoadStartValues).
void KvtClearWizardState();

// ---- Helpers shared with the tests and other areas ---------------------------------------------------

// True for a layout number 0..13.
constexpr bool KvtIsRapidLayout(int n) { return n >= 0 && n < RAPID_LAYOUTS; }

// The node-table index that the node id `id` stands for: an index 0..127 itself, a record
// reference with the subwoofer bit the spare subwoofer entry 125, one with the two-way or
// three-way bit the spare monitor entry 0; -1 for any other value.
int KvtWizardNodeSlot(int32_t id);

// True when slot s (0..11) is a monitor channel of layout n (LFE and unused channels are not).
bool KvtRapidSlotOfLayout(int n, int s);
