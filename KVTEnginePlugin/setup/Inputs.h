// Loudspeaker inputs and channel assignment: the connection fields of the loudspeaker records
// (a monitor's cable and the channels A and B it plays, a subwoofer's four inputs each on a cable
// and taking channel A and/or B of it, its pass-through flag), the operations that assign and
// release channels, the input states sent to the loudspeakers for a group, the channel texts of a
// loudspeaker and the iterators that list loudspeakers by channel.
//
// Most entry points act on the node CURRENT_ID (its record found through UID). An operation on a
// node of the wrong kind, an input index outside 0..3, a cable without a slot or a running ID
// outside the node tables changes nothing and sends nothing; a text is written with a bound.
// Frames go only to running IDs 2..124 that are online, and never in demo mode.
#pragma once

#include "Records.h"

#include <cstddef>
#include <cstdint>

// ---- Engine-wide state ---------------------------------------------------------------------------

// Per running ID the input states last applied for the active group: a monitor uses entry 0 (its
// selection 0-4), a subwoofer entries 0-3 (per input: 0 both muted, 1 A on, 2 B on, 3 both on).
extern int32_t LS_SM_CHA[NODE_TABLE_SIZE][SUB_INPUTS];
// Per running ID: already listed by SearchMains in the current listing.
extern bool added[NODE_TABLE_SIZE];
// Stages of SearchLoudspeakersWithChannel: subwoofers, then two-ways, then three-ways.
extern bool SUB_SEARCH;
extern bool TWO_WAY_SEARCH;
extern bool THREE_WAY_SEARCH;

// ---- Record-level assignment (shared with the cable table) ----------------------------------------
// Each acts on one record. `rid` is the running ID the record is online on; 0 (or any RID that is
// not online) changes the record alone and sends nothing.

// Channel A (channelB false) or B of the cable on subwoofer input `input` (0..3) switched on or
// off: the input's group word of that channel is cleared, the input-state bit, the channel bit and
// (for an LFE channel) the LFE channel code follow; then the bass management and LFE parameters
// are sent and the bass-managed marks recomputed. Nothing when the input has no cable.
void KvtSubSetChannel(sub& s, int rid, int input, bool channelB, bool on);
// Input `input` (0..3) of a subwoofer cleared: its cable, its channels' bits, its input-state bits
// and group words (input 4 also its LFE channel code); the bass-managed marks are recomputed.
// Nothing is sent; nothing when the input has no cable.
void KvtSubClearInput(sub& s, int input);
// A monitor's selection of channels A and B of its cable (a side switched off loses its group
// word); its mask and input selection follow and the selection is sent.
void KvtMonitorSetChannels(two& m, int rid, bool a, bool b);

// ---- Texts ------------------------------------------------------------------------------------------

// The text of a loudspeaker in the listings and the group editor: "name, model, serial" (the serial
// in decimal), written into `size` bytes with the zero, cut at a character boundary; nothing for a
// null `out`.
void KvtSpeakerText(char* out, std::size_t size, const two& r);
void KvtSpeakerText(char* out, std::size_t size, const sub& r);
