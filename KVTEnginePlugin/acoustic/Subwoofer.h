// Subwoofer acoustic settings: the editing of one subwoofer (the node CURRENT_ID) through the
// subwoofer edit record `s_acu` and its setup record: level, distance, phase, cancel mode,
// crossover, LFE (redirect, 10 dB gain, LFE band), roll-off and four notch filters. Every change is
// sent at once so that it is heard, the values before editing are kept for a cancel, the edited and
// the stored settings can be heard in turn, and the edit record is copied into the setup record on
// request; the read-back of a subwoofer's settings from its DSP. Beside these: the placement
// compensation of a monitor (free field, wall, corner, manual; desktop and screen), the walk from
// one subwoofer to the next, the channels a subwoofer carries for its test signal and the routing
// of the phase adjustment.
//
// Controls. Phase: steps of 15 degrees, -24 .. 24 steps (a full period either way). Crossover and
// LFE band: index i gives 50 + 5 i Hz, 0 .. 20 (50 .. 150 Hz). Roll-off: index i gives -2 i dB,
// 0 .. 7 (0 .. -14 dB). LFE gain: 0 or 1 (stored as 0 or 10 dB). Notches 0-3: 10 .. 150 Hz,
// -15 .. 0 dB, Q 1 .. 20 (the acoustic area's sub_*_limits). A control value outside its range is
// held at the nearest end; a value that is not a finite number is refused and nothing changes.
// A record crossover of 0 stands for the loudspeaker's default of 85 Hz.
//
// Edits are stored into the edit record and the setup record and sent at once, except while
// ACOUSTIC_SETUP_LOAD is set (the window is being filled: stored, not sent, the setup not marked
// changed) and in demo mode (stored, never sent). "Marks changed" means: both caller flags set and
// ACOUSTIC_SETUP_CHANGED = 1, unless ACOUSTIC_SETUP_LOAD is set.
//
// Read-back takes each value only from an acknowledged answer of the value's length; a value whose
// answer failed, timed out or did not match stays as it was. Nothing is read in demo mode. A notch
// is read under the parameter type it is written with (NOTCH: [K][rate][gain][B]); the delay is
// read without the phase, video-delay and cancel parts that SendDelay added to it.
//
// Test-signal channels: AddTestSignalChannels gives one channel (names) or one monitor on a channel
// (monitors) per call; a channel's slot SUB_TEST_SIGNAL_INPUT[count] is written while count still
// numbers that channel, in both modes, and count moves on when the channel is done.
//
// Texts are written with '.' as the decimal point whatever the locale, at most
// KVT_ACOUSTIC_TEXT_SIZE bytes with the terminating zero (the channel texts of
// AddTestSignalChannels at most KVT_SUB_CHANNEL_TEXT_SIZE).
//
// Every operation runs on the caller's thread; callers serialise the ones that talk to the bus.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Constants ---------------------------------------------------------------------------------
constexpr int32_t KVT_SUB_EDIT_RL = 65536; // RL while a subwoofer is edited (the subwoofer curve has its own length)

constexpr int SUB_PHASE_STEP_DEGREES = 15;
constexpr int SUB_PHASE_MAX_STEPS = 24; // 360 degrees
constexpr int SUB_BAND_BASE_HZ = 50; // crossover and LFE band index 0
constexpr int SUB_BAND_STEP_HZ = 5;
constexpr int SUB_BAND_MAX_INDEX = 20; // 150 Hz
constexpr int SUB_ROLL_OFF_STEP_DB = -2;
constexpr int SUB_ROLL_OFF_MAX_INDEX = 7; // -14 dB
constexpr int SUB_LFE_GAIN_DB = 10; // the LFE channel's extra gain when on

// Placement word of a monitor (its `placement` field, sent as the location word).
constexpr int32_t PLACEMENT_MASK = 0xFF; // low byte: 0 free field, 1 wall, 2 corner, 3+ manual
constexpr int32_t PLACEMENT_WALL_BIT = 0x01; // LF shelf 1 at 252 Hz, -3 dB
constexpr int32_t PLACEMENT_CORNER_BIT = 0x02; // LF shelf 1 at 252 Hz, -6 dB
constexpr int32_t PLACEMENT_MANUAL = 3;
constexpr int32_t PLACEMENT_SCREEN_MASK = 0xFF00; // screen compensation kept (HF shelf 2)
constexpr int32_t PLACEMENT_DESKTOP_MASK = 0xFF0000; // desktop (notch 2 at 160 Hz)

constexpr std::size_t KVT_SUB_CHANNEL_TEXT_SIZE = 64;

// ---- The values before editing (set by LoadSubSetupData and ChangeSubwooferData) ----------------
extern float sub_old_delay;
extern float sub_old_sensitivity;
extern float sub_old_distance;
extern float sub_old_cancel_distance;
extern int32_t sub_old_phase;
extern int32_t sub_old_cancel; // 0 / 1
extern int32_t sub_old_XO; // crossover, Hz
extern int32_t sub_old_LFEXO; // LFE band, Hz
extern int32_t sub_old_LFEGain; // 0 or 10
extern int32_t sub_old_redirect; // 0 / 1
extern int32_t sub_old_rolloff; // dB

// ---- Pure helpers (shared with the tests) --------------------------------------------------------

// The crossover a record's value stands for: 0 (or any value of 0 or less) is the default 85 Hz.
int KvtSubCrossoverHz(int32_t recordHz);
// The control index of a crossover or LFE band in Hz: (Hz - 50) / 5, held to 0 .. 20.
int KvtSubBandIndex(int32_t hz);
// The subwoofer input slot (1..8) of a test-signal channel carried on `input` (0..3): 2 x input + 1
// for channel A, + 2 for channel B; 0 for an input outside 0..3.
int KvtSubTestSlot(int input, bool channelB);
// The channel bit of cable c (1-based) as loudspeaker channel masks hold it: in single-wire digital
// mode 4^(c-1) for channel A and twice that for B, otherwise 2^(c-1) (channel B has no bit of its
// own); 0 for a cable with no bit in the 32-bit masks.
uint32_t KvtCableChannelBit(int cable, bool channelB, bool singleWire);

// ---- Reading a subwoofer's notch back ------------------------------------------------------------

// One notch of the subwoofer on `rid` read back: the answer to a NOTCH read carries [K][rate][gain][B]
// as the notch was written (SendSubwooferNotch). False (outputs untouched, Acknowledged lowered) for
// any other answer or words that give no finite frequency, gain and positive Q.
bool KvtReadSubwooferNotch(int rid, uint8_t selector, int& hz, float& dB, float& q);
