// Cables and channels: the signal mode of the system, the table of audio cables in the system
// record (per cable the names, types and bass-managed marks of channels A and B), the default
// naming of channels, the upkeep of the channel order when channels come and go, the removal of a
// cable with the renumbering of every record that refers to a later cable, the texts of the cable
// pages and tables, the saved copy of a cable for a cancel, and the edit-state flags of the cable,
// group and input editors.
//
// Bounds. The cable table has CABLE_SLOTS slots and the channel order CHANNEL_ORDER_SLOTS
// positions; a setup file may carry any `cable_total`, so every loop over cables or order
// positions is bounded by the arrays (KvtCableCount, KvtOrderPositions). The cable count never
// leaves 0..CABLE_MAX through the cable operations and the current cable never leaves
// 0..CABLE_SLOTS; an operation handed a cable or a type outside its range changes nothing.
//
// Loudspeakers. When a channel's type changes, every loudspeaker record connected to it is
// brought up to date, online or not; the ones that are online are also sent their new inputs.
// A cable that some loudspeaker still uses is not removed.
//
// Texts are written into the caller's buffers with a bound: names at most CHANNEL_NAME_SIZE bytes
// with the terminating zero, table texts at most KVT_TABLE_TEXT_SIZE, never cut inside a UTF-8
// character. A name longer than its slot is not stored.
#pragma once

#include "Records.h"

#include <cstddef>
#include <cstdint>

// ---- Limits ------------------------------------------------------------------------------------

constexpr uint8_t CABLE_MAX = 12; // the most cables that can be added
constexpr int CABLE_CLEAR_SLOTS = 24; // cable slots cleared by a mode change
constexpr std::size_t KVT_TABLE_TEXT_SIZE = 80; // room the callers give every table text

// Channel type codes.
constexpr int8_t CHANNEL_UNUSED = 0;
constexpr int8_t CHANNEL_NORMAL = 1;
constexpr int8_t CHANNEL_LFE = 2;

// ---- Engine-wide state ----------------------------------------------------------------------------

extern int32_t CURRENT_CABLE; // 1-based cable the cable pages show; 0 before the first

// The saved copy of one cable for a cancel.
extern char TEMP_CHANNEL_A_NAME[32];
extern char TEMP_CHANNEL_B_NAME[32];
extern int8_t TEMP_CHANNEL_A_TYPE;
extern int8_t TEMP_CHANNEL_B_TYPE;
extern bool TEMP_CHANNEL_A_BM;
extern bool TEMP_CHANNEL_B_BM;
extern int32_t TEMP_CHANNEL_ORDER[CHANNEL_ORDER_SLOTS];

// Edit-state flags of the editors.
extern bool ADD_CABLE;
extern bool EDIT_CABLE;
extern bool CABLE_EDITED;
extern bool ADD_GROUP;
extern bool EDIT_GROUP;
extern bool COPY_GROUP;
extern bool GROUP_EDITED;
extern bool INPUT_EDITED;
extern bool CAN_SHOW_MAIN;
extern bool IN_SYSTEM_SETUP;
// The setup wizard's step flag: set when a cable or input page starts, cleared by a cancel.
extern bool TERMINATED;

// A new or loaded setup is not in the system setup (LoadStartValues).
void KvtClearCableState();

// ---- Bounded views of the cable table (shared with the other areas) ------------------------------

// The cables in use: `cable_total` bounded to 0..CABLE_SLOTS.
int KvtCableCount();
// The channel-order positions in use: the cable count, doubled in single-wire mode, bounded to
// 0..CHANNEL_ORDER_SLOTS.
int KvtOrderPositions();
// True for a cable number that has a slot (1..CABLE_SLOTS).
constexpr bool KvtIsCableSlot(int cable) { return cable >= 1 && cable <= CABLE_SLOTS; }
// The type of channel A (B) of cable c; CHANNEL_UNUSED for a cable without a slot.
int8_t KvtChannelTypeA(int cable);
int8_t KvtChannelTypeB(int cable);
// The stored name of channel A (B) of cable c; "" for a cable without a slot.
const char* KvtChannelNameA(int cable);
const char* KvtChannelNameB(int cable);
// True when some loudspeaker record (online or not) is connected to cable c: a monitor's `cable`
// or one of a subwoofer's `input_cable`.
bool KvtCableInUse(int cable);

// ---- Clearing the cable table ----------------------------------------------------------------------

// Clears cable slot `index` (0-based): both names (every byte), types and bass-managed marks;
// nothing for an index without a slot.
void KvtClearCableSlot(int index);
// Clears the cable table as a change of the signal mode does: no cables, the first
// CABLE_CLEAR_SLOTS slots cleared, and the group names emptied.
void KvtClearCableTable();

// ---- Bounded texts -------------------------------------------------------------------------------

// Copies src into dst (size bytes with the zero), cut at a character boundary; a null src gives "".
void KvtCopyText(char* dst, std::size_t size, const char* src);
// printf into dst (size bytes with the zero), cut at a character boundary.
void KvtFormatText(char* dst, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
