// Level calibration: the loudspeakers of a setup matched in loudness to one reference loudspeaker
// by ear. The user picks the reference (kept in the setup by its serial); then, one monitor at a
// time, the engine plays pink noise alternately on the reference and on the loudspeaker being set,
// and the user trims that loudspeaker's level until both sound alike. A second, simpler walk steps
// through the monitors for the SPL reference measurement, whose level the system record keeps.
//
// Roles: LOWEST_ID is the reference, CURRENT_ID the loudspeaker being set, SELECTED_ID the one that
// plays the test signal now (one of the two). A monitor here is an online two-way or three-way.
//
// Attention (the loudspeaker's indicator): GroupMode(rid, true, false, true) on,
// GroupMode(rid, false, false, false) off. Test signal on a monitor: pink noise on channels 1A and
// 1B (Send_Monitor_Test_Signal with PINK, 3); channels 0 stop it. Levels while calibrating go through
// Change_Volume: -80 (-40 dB) while a signal plays, -140 (mute) when it is stopped.
//
// Every stop is of the loudspeaker's own kind: a monitor's test channels off, a subwoofer's test
// signal ended with its inputs of the active group back (SubTestSignalChange(rid, 0, 0), which
// never starts a channel). The SPL walk mutes the inputs of the monitor it measures and gives them
// back (its channels of the active group) when it moves on or ends. The searches walk the running
// IDs 2..124 only, whatever CURRENT_ID holds (125 after LowestToLocation, a record reference).
//
// Nothing goes to the bus in demo mode. Answers of the commands sent are not examined, and a
// loudspeaker that went offline is skipped by the searches (they test Node_Array).
//
// Texts. A loudspeaker label is "%s, %s, %s" (name, model, serial); it is written into the caller's
// buffer with at most KVT_NODE_LABEL_SIZE bytes including the terminating zero (the longest label,
// 29 + 19 + 8 characters and the separators, fits).
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Engine-wide state of the level calibration -------------------------------------------------

extern int32_t LOWEST_ID; // running ID of the level reference, 0 when none was chosen
extern int32_t SELECTED_ID; // running ID that plays the test signal now (the reference or CURRENT_ID)

// Per test-signal slot (0..8) a subwoofer input channel code v (1..8): input (v + 1) / 2, channel A
// when v is odd, B when even. The subwoofer editor fills the slots from a subwoofer's connected
// inputs; the level calibration sets slot 1 to 1 (input 1, channel A).
constexpr int SUB_TEST_SIGNAL_SLOTS = 9;
extern int32_t SUB_TEST_SIGNAL_INPUT[SUB_TEST_SIGNAL_SLOTS];

constexpr std::size_t KVT_NODE_LABEL_SIZE = 64;

// Level trims typed into the level field are cuts of at most this many tenths of a dB.
constexpr int KVT_LEVEL_TRIM_MIN_TENTHS = -1000; // -100 dB

// Fader positions of the calibration (LevelStep units).
constexpr int LEVEL_CALIBRATION_PLAY_LEVEL = -80; // -40 dB
constexpr int LEVEL_CALIBRATION_MUTE_LEVEL = -140; // mute

// ---- Pure helpers (shared with the tests) ----------------------------------------------------------

// The test-channel byte and the input state of a subwoofer input channel code v (see
// SUB_TEST_SIGNAL_INPUT): 1 -> (0x01, A on) ... 8 -> (0x80, B on); any other code gives (0, both
// muted). The input state uses the codes 1 (A on) and 2 (B on), 0 both muted.
struct KvtSubTestChannel {
    uint8_t testChannel;
    uint8_t inputState;
    uint8_t input; // the subwoofer input (1..4) that carries the channel, 0 for no channel
};
KvtSubTestChannel KvtSubTestChannelOf(int32_t v);

// The level trim, in tenths of a dB, that a typed level v stands for: always a cut,
// trunc(-|v| x 10), and never deeper than KVT_LEVEL_TRIM_MIN_TENTHS; 0 for a value that is not finite.
int KvtLevelTrimTenths(double dB);
