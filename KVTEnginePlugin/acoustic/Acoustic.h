// Loudspeaker acoustic settings, distance and delay: the editing of one two-way or three-way
// loudspeaker (the node CURRENT_ID) through its acoustic edit record (`acu` for a two-way, `acu_3`
// for a three-way), each change sent at once so that it is heard; listening to the stored and the
// edited settings in turn; copying the edit record into the setup record; the time-of-flight
// alignment of every loudspeaker from the distances; the text getters and the keystroke handlers of
// the acoustic windows' numeric fields (the frequency, gain and Q handlers also serve the subwoofer
// window, through the subwoofer edit record `s_acu`); the read-back of a monitor's settings from its
// DSP; and the copies kept while a loudspeaker's connections are edited.
//
// Editor band numbers (every filter operation):
//   0, 1  HF shelf 1, 2   (selectors 0x81, 0x82)     100 .. 15000 Hz, -15 .. 0 / -15 .. +3 dB
//   2, 3  LF shelf 1, 2   (selectors 1, 2)           20 .. 6000 Hz, -15 .. 0 dB
//   4..9  notch 1..6      (selectors 1..6)           20 .. 10000 Hz (notches 1, 3) or 20 .. 1000 Hz,
//                                                    -15 .. 0 dB, Q 0.5 .. 13
// A two-way has bands 0-7, a three-way bands 0-9. A subwoofer's bands in the field editors are its
// four notches 0-3 (10 .. 150 Hz, -15 .. 0 dB, Q 1 .. 20).
//
// Edits store into the edit record and are sent at once, except while ACOUSTIC_SETUP_LOAD is set
// (the window is being filled: stored, not sent, the setup not marked changed) and in demo mode
// (stored, never sent). Values outside a band's limits are clamped; a value that is not a finite
// number is refused and nothing changes.
//
// Texts. Numbers are written with '.' as the decimal point whatever the process's locale; every text
// getter writes at most KVT_ACOUSTIC_TEXT_SIZE bytes with the terminating zero (GetName at most
// NAME_SIZE). Typed texts are numbers with blanks around them allowed and ',' taken as '.'.
//
// Every operation runs on the caller's thread; callers serialise the ones that talk to the bus.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Constants ---------------------------------------------------------------------------------
constexpr float MAX_DISTANCE = 50.0f; // metres: a longer distance is stored as 50 m
constexpr float KVT_SPEED_OF_SOUND = 344.0f; // m/s
constexpr float KVT_METRES_PER_INCH = 0.0254f;
constexpr float KVT_MAX_ALIGNMENT_DELAY_MS = 20.0f; // the largest delay the alignment gives
constexpr int32_t KVT_MONITOR_RESPONSE_POINTS = 32768; // RL while a monitor is edited

constexpr int TWO_WAY_BANDS = 8; // bands 0-7
constexpr int THREE_WAY_BANDS = 10; // bands 0-9
constexpr int SUB_NOTCH_BANDS = 4; // a subwoofer's notches 0-3 in the field editors
constexpr int LIMIT_PAIRS = 20; // rows of each limit table (the first 10 are filled)

// Results of the keystroke handlers (Return parsed: 1; bad text or Escape: 255; other keys: 0).
constexpr int KEY_EDIT_NONE = 0;
constexpr int KEY_EDIT_DONE = 1;
constexpr int KEY_EDIT_REFUSED = 255;
constexpr char KEY_ESCAPE = 27;

constexpr std::size_t KVT_ACOUSTIC_TEXT_SIZE = 32;

// ---- Engine-wide state of the acoustic editor --------------------------------------------------
extern uint8_t ACOUSTIC_SETUP_CHANGED; // an edit happened since StartMonitorSetup / ResetSetupChanged
extern uint8_t ACOUSTIC_SETUP_LOAD; // the window is being filled: edits are stored, not sent
extern int32_t RL; // number of points of the monitor response (32768 from the start)
extern float old_distance; // the monitor's distance before editing (m)

// Limits by band: frequency and gain pairs indexed by band, Q pairs by band - 4.
extern const int freq_limits[LIMIT_PAIRS][2];
extern const float gain_limits[LIMIT_PAIRS][2];
extern const float q_limits[LIMIT_PAIRS][2];
// The subwoofer notches' limits, one pair per notch (all equal).
extern const int sub_freq_limits[SUB_NOTCH_BANDS][2];
extern const float sub_gain_limits[SUB_NOTCH_BANDS][2];
extern const float sub_q_limits[SUB_NOTCH_BANDS][2];

// ---- Pure helpers (shared with the tests) --------------------------------------------------------

// Parses `text` as a decimal number: blanks around it allowed, ',' taken as '.', the whole text
// consumed; false (value untouched) for anything else, and for "nan", "inf" and numbers too large
// for a double.
bool ConvertStrToDouble(const char* text, double& value);

// The alignment delay (ms) of a loudspeaker at `distance` metres when the farthest one stands at
// `farthest`: 0 at or beyond the farthest and at 0 m, else (farthest - distance) / 344 s, at most
// 20 ms.
float KvtAlignmentDelayMs(float farthest, float distance);

// A record's level (dB) in the whole tenths the level slider shows: the nearest tenth, so that
// what ChangeLevel wrote (a monitor's tenths / 10 - 0.001 dB, a subwoofer's tenths / 10) reads
// back as the same tenths, boosts as well as cuts; 0 for a value that is not finite.
int KvtLevelTenths(float dB);

// "%.*f" of v into out (at most size bytes with the zero), locale-independent; "0" in the given
// precision for a value that is not finite.
void KvtFormatFixed(double v, int precision, char* out, std::size_t size);

// The internal delay (s) that a three-way's word v stands for: v / -1e6 + 0.02 - 0.00356, 0 when
// that is negative.
float KvtInternalDelayOfWord(uint32_t v);
// The internal delay a three-way reports: the DELAY read with selector EXTR_INF_INTERNAL_DELAY,
// its word converted as above. The one reading of it, for the distances of the acoustic editor
// and the test-signal base delay of the calibration import. False (seconds untouched) when the
// loudspeaker does not answer or refuses.
bool KvtReadInternalDelay(int rid, float& seconds);
