// Level and presets: the master level as a position in level steps (0 is 0 dB, 0.5 dB per step
// down to -120 = -60 dB, 2 dB per step below, -140 and lower mute; the editors answer -200 for "no
// value"), turned with the dim offset into a gain that every loudspeaker gets by broadcast; the
// level texts of the main window; typed levels and presets; the three presets and the start-up
// level of the system record; mute, dim and the bass-manager bypass switch.
//
// Positions above 0 (from a file, a preset or a caller) play as 0 dB and show as "0.0": a level
// above full scale does not exist, and its fraction would not fit the 24-bit word.
//
// Texts are written into the caller's buffers, at most KVT_LEVEL_TEXT_SIZE bytes with the
// terminating zero, with '.' as the decimal point whatever the process's locale.
#pragma once

#include "SharedState.h"

#include <cstddef>
#include <cstdint>

// ---- Positions ---------------------------------------------------------------------------------
constexpr int LEVEL_STEP_FULL = 0; // 0 dB
constexpr int LEVEL_STEP_KNEE = -120; // -60 dB: below it each step is 2 dB
constexpr int LEVEL_STEP_LOWEST = -139; // -98 dB, the lowest audible step
constexpr int LEVEL_STEP_MUTE = -140;
constexpr int LEVEL_STEP_NO_VALUE = -200; // an editor's "nothing to apply"

constexpr int DIM_STEPS = -40; // -20 dB

// Room each level text needs in the caller's buffer (the longest text is far shorter).
constexpr std::size_t KVT_LEVEL_TEXT_SIZE = 16;

// Preset indexes of SetPresetLevel / GetPresetLevel / PresetTextEdit.
constexpr int PRESET_COUNT = 3;
constexpr int STARTUP_LEVEL_INDEX = 3;

// ---- Engine-wide state -------------------------------------------------------------------------
extern const double VOLUME_STEPSIZE; // 0.5 dB per step above the knee
extern float DIM; // dim offset in steps: DIM_STEPS when dimmed, else 0
extern bool MUTED;
// CURRENT_VOLUME (dB of the last position turned into text): SharedState.h.
// bass_manager_bypass: SharedState.h.

// Start_KVT clears the mute state through this.
void KvtClearMute();
// A new or loaded setup starts undimmed (LoadStartValues).
void KvtClearLevelState();

// ---- The arithmetic (pure; shared with the tests and benchmarks) --------------------------------

// The linear gain of a position with a dim offset in steps: 0 for positions below -139 or when
// muted; positions above 0 count as 0.
float KvtLevelGain(int position, float dimSteps, bool muted);
// The dB a position shows: 0.5 dB per step down to the knee, 2 dB per step below it (positions
// above 0 show 0).
float KvtLevelDb(int position);
// The position of a typed level in dB (a positive number is taken as negative); below -98 dB it is
// mute. A value that is not finite gives LEVEL_STEP_NO_VALUE.
int KvtTypedLevelToPosition(double dB);
// The text of a typed field: a number (blanks around it allowed, ',' taken as '.'), "--" or "-"
// (mute), or anything else (LEVEL_STEP_NO_VALUE). `isNumber` says which of the first two it was.
int KvtParseLevelText(const char* text, bool& isNumber);
// "%.1f" of v into out (at most size bytes with the zero), locale-independent. "-" for a value
// that is not finite.
void KvtFormatLevel(float v, char* out, std::size_t size);
