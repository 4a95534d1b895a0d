// Channel numbers, channel tags and the channel bits that the loudspeaker records carry.
//
// The signal mode of the system record decides how channels are numbered:
//   analog              (digital_signal false)                  channel A of each cable only
//   digital single-wire (digital_signal true, dual_wire false)  channels A and B of each cable
//   digital dual-wire   (digital_signal true, dual_wire true)   channel A of each cable only
// A channel number counts from 1: in single-wire mode channel A of cable c is 2c - 1 and B is
// 2c, otherwise cable c is channel c. A channel's tag is its number - 1; the channel order, the
// solo and mute positions and the monitors' masks use tags.
//
// The channel bits of a record's `channel_mask` (these masks are stored in setup files):
//   monitors:   single-wire A of cable c = bit 2(c - 1), B = bit 2(c - 1) + 1;
//               the other modes: bit c - 1 (a monitor's bit is the channel's tag);
//   subwoofers: A of cable c = bit c - 1 when `dual_wire` is set, else bit 2(c - 1) (analog
//               included); B = bit 2(c - 1) + 1, in single-wire mode only.
// Every reader and writer of the masks goes through this header, so that no two parts of the
// engine number a channel differently. A bit past the 32-bit word (or of a cable below 1) is no
// bit at all: a shift is never wider than the word.
#pragma once

#include "Records.h"

#include <cstdint>

// ---- Signal mode -----------------------------------------------------------------------------

// Two channels (A and B) per cable.
inline bool KvtSingleWire(const vol& v) { return v.digital_signal && !v.dual_wire; }

// ---- Bits of a 32-bit word ---------------------------------------------------------------------

constexpr int KVT_MASK_BITS = 32;

// The bit at `position` (0-based); 0 for a position outside the word.
constexpr uint32_t KvtMaskBit(int position)
{
    return position >= 0 && position < KVT_MASK_BITS ? uint32_t(1) << position : 0u;
}

// ---- Channel numbers and tags ------------------------------------------------------------------

// A cable number that can have a bit at all (1..32); no other cable has a channel number or bit.
constexpr bool KvtIsBitCable(int cable) { return cable >= 1 && cable <= KVT_MASK_BITS; }

// Channel number of channel A (B) of cable c; 0 for a cable below 1.
constexpr int KvtChannelNumberA(int cable, bool singleWire)
{
    return !KvtIsBitCable(cable) ? 0 : singleWire ? 2 * cable - 1 : cable;
}
constexpr int KvtChannelNumberB(int cable) { return !KvtIsBitCable(cable) ? 0 : 2 * cable; }

// The cable (1-based) and side of a channel tag (number - 1); cable 0 for a negative tag.
struct KvtChannelOfTag {
    int cable;
    bool b; // channel B (single-wire mode only)
};
constexpr KvtChannelOfTag KvtChannelFromTag(int tag, bool singleWire)
{
    if (tag < 0 || tag >= 2 * KVT_MASK_BITS)
        return {0, false};
    return singleWire ? KvtChannelOfTag{tag / 2 + 1, (tag % 2) == 1} : KvtChannelOfTag{tag + 1, false};
}

// ---- Monitor bits --------------------------------------------------------------------------------

// Bit position of channel A (B) of cable c in a monitor's mask; -1 when the cable has none.
constexpr int KvtMonitorPositionA(int cable, bool singleWire)
{
    return !KvtIsBitCable(cable) ? -1 : singleWire ? 2 * (cable - 1) : cable - 1;
}
constexpr int KvtMonitorPositionB(int cable) { return !KvtIsBitCable(cable) ? -1 : 2 * (cable - 1) + 1; }
constexpr uint32_t KvtMonitorBitA(int cable, bool singleWire)
{
    return KvtMaskBit(KvtMonitorPositionA(cable, singleWire));
}
constexpr uint32_t KvtMonitorBitB(int cable) { return KvtMaskBit(KvtMonitorPositionB(cable)); }
// Bits one cable takes in a monitor's mask.
constexpr int KvtMonitorBitsPerCable(bool singleWire) { return singleWire ? 2 : 1; }

// ---- Subwoofer bits ------------------------------------------------------------------------------

constexpr int KvtSubPositionA(int cable, bool dualWire)
{
    return !KvtIsBitCable(cable) ? -1 : dualWire ? cable - 1 : 2 * (cable - 1);
}
constexpr int KvtSubPositionB(int cable) { return !KvtIsBitCable(cable) ? -1 : 2 * (cable - 1) + 1; }
constexpr uint32_t KvtSubBitA(int cable, bool dualWire) { return KvtMaskBit(KvtSubPositionA(cable, dualWire)); }
constexpr uint32_t KvtSubBitB(int cable) { return KvtMaskBit(KvtSubPositionB(cable)); }
// Bits one cable takes in a subwoofer's mask.
constexpr int KvtSubBitsPerCable(bool dualWire) { return dualWire ? 1 : 2; }

// The bit of channel A (channelB false) or B of cable c in a subwoofer's mask, in the signal mode
// of `v`. Channel B has a bit only in single-wire mode: in dual-wire mode 2(c - 1) + 1 is channel A
// of another cable, so every writer of a subwoofer's mask takes its bits from here.
inline uint32_t KvtSubChannelBit(int cable, bool channelB, const vol& v)
{
    if (channelB)
        return KvtSingleWire(v) ? KvtSubBitB(cable) : 0u;
    return KvtSubBitA(cable, v.dual_wire);
}

// The subwoofer bit of the channel with tag `tag` (0 when there is none).
inline uint32_t KvtSubBitOfTag(int tag, const vol& v)
{
    const KvtChannelOfTag ch = KvtChannelFromTag(tag, KvtSingleWire(v));
    return KvtSubChannelBit(ch.cable, ch.b, v);
}
// The monitor bit of the channel with tag `tag` (the tag is the bit position).
constexpr uint32_t KvtMonitorBitOfTag(int tag) { return KvtMaskBit(tag); }

// ---- Renumbering -----------------------------------------------------------------------------------

// The mask without the bits of cable n (1-based), the bits of later cables moved down by one
// cable; each cable takes `bitsPerCable` bits (1 or 2). A cable below 1 leaves the mask alone.
//   new = (mask / 2^(w n)) x 2^(w (n - 1)) + (mask mod 2^(w (n - 1)))
constexpr uint32_t KvtMaskWithoutCable(uint32_t mask, int n, int bitsPerCable)
{
    if (n < 1 || bitsPerCable < 1)
        return mask;
    const uint64_t m = mask;
    const int low = bitsPerCable * (n - 1); // bits of the cables below n
    const int high = bitsPerCable * n; // bits up to and including cable n
    if (low >= KVT_MASK_BITS)
        return mask;
    const uint64_t below = m & ((uint64_t(1) << low) - 1);
    const uint64_t above = high >= KVT_MASK_BITS ? 0 : (m >> high) << low;
    return uint32_t(above | below);
}
