// Groups and the channel order.
//
// A group is a named selection of channels that play together. Membership is kept per loudspeaker
// channel in the records (so it is saved with the setup): a monitor has one 32-bit word for its
// channel A (`groups_a`) and one for its channel B (`groups_b`), a subwoofer one word for each
// channel of each of its four inputs (`input_groups`[i][0] A, [i][1] B). Group n (1-based) is bit
// n - 1 of every word and its name lives in slot n - 1 of the system record's `group_names`; at
// most GROUP_SLOTS groups exist.
//
// The channel order (`channel_order` of the system record) lists channel numbers in display order,
// 0 marking an empty slot: `cable_total` positions, doubled in digital single-wire mode, never more
// than the order's slots (KvtOrderPositions of the cable table). In
// single-wire mode channel A of cable c is 2c - 1 and B is 2c; in the other modes cable c is c. A
// channel's tag is its number - 1.
//
// Every value that comes from a caller or a setup file is checked before it indexes a table or
// shifts a bit: group numbers outside 1..32 (slots outside 0..31) have no bit, order positions are
// bounded by the order's 32 slots, cable numbers by the cable table, and texts by their slots.
// Renumbering a group (copy, cancel, delete, move) touches every loudspeaker record of the setup,
// whether its loudspeaker is on the bus or not.
#pragma once

#include "ChannelBits.h"
#include "Records.h"

#include <cstdint>
#include <vector>

// ---- Engine-wide state (one set per process) ---------------------------------------------------

extern int32_t CURRENT_GROUP; // 1-based group being edited
extern int32_t ACTIVE_GROUP; // 1-based group the loudspeakers play; 0 before one is chosen

// The saved copy for a cancel of the group editor: the name of CURRENT_GROUP and every record's
// membership words, with the serial of the record they belong to.
struct KvtMonitorGroupWords {
    uint32_t serial;
    uint32_t groups_a;
    uint32_t groups_b;
};
struct KvtSubGroupWords {
    uint32_t serial;
    uint32_t input_groups[SUB_INPUTS][2];
};
extern char TEMP_name[GROUP_NAME_SIZE];
extern std::vector<KvtMonitorGroupWords> TEMP_two_data;
extern std::vector<KvtMonitorGroupWords> TEMP_three_data;
extern std::vector<KvtSubGroupWords> TEMP_subi_data;

// A new or loaded setup has no active group until the application picks one (LoadStartValues).
void KvtClearGroupState();

// The order as the channel-order page listed it, and whether the edited order is kept.
extern int32_t ORIGINAL_ORDER[CHANNEL_ORDER_SLOTS];
extern bool CHANNEL_ORDER_SAVE;

// ---- Helpers shared with the live control -------------------------------------------------------

// The membership bit of the 1-based group g: 1 << (g - 1), or 0 when g is outside 1..32.
constexpr uint32_t KvtGroupBit(int g) { return (g >= 1 && g <= GROUP_SLOTS) ? (uint32_t{1} << (g - 1)) : 0u; }

// Room the display text of a channel needs: a name of up to 30 characters and " [LFE]".
constexpr int KVT_CHANNEL_TEXT_SIZE = CHANNEL_NAME_SIZE + 8;

// Room the text of a loudspeaker in the group editor needs ("name, model, serial").
constexpr int KVT_GROUP_SPEAKER_TEXT_SIZE = NAME_SIZE + MODEL_SIZE + 16;
