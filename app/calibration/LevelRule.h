// The level rule of the measuring pass: from the sync check of one sweep recording, whether the
// measurement is accepted, measured again at another system level, or put to the user.
//
//   V  the system level of the sweep (fader position: 0.5 dB steps, 0 the top)
//   P  the sync pulse's peak, S the sweep's peak (both of full scale; S is 0 unless the check
//      found the pulse)
//
// A pulse found (kSyncPulseFound):
//   - S < 0.05 at V = 0 (no sweep even at the top), or P < 0.5: ask the user, "SyncNotFound"
//     when P < 0.5, else "LowSignal"
//   - the sweep more than 12 dB below the pulse (V < 0, P >= 0.65): raise V by twice
//     D = (20 log10 P - 6) - 20 log10 S + 2 dB, truncated, at most to 0; measure again
//   - the sweep reaching the pulse (S >= P): lower V by 12 steps, measure again; at the lowest
//     audible step (-139) ask the user ("LowSignal") instead of going lower
//   - else accepted, with the level difference (V + 20) x 0.5 dB
// A pulse too high, too low, or no usable recording: ask the user ("SyncNotFound"), V unchanged.
// A pulse too wide or too narrow: its own question ("Wide SyncPulse"), V unchanged.
#pragma once

namespace calibration {

inline constexpr int kTopLevel = 0;
inline constexpr int kStartLevel = -20; // -10 dB, where a pass and each monitor after a subwoofer start
inline constexpr int kLowestAudibleLevel = -139; // -140 and below is mute
inline constexpr int kLevelStepDown = 12; // 6 dB

enum class LevelAction {
    Accept, // write the description line, go on with the next loudspeaker
    MeasureAgain, // at `level`
    AskSyncNotFound, // the "SyncNotFound" question; OK measures again
    AskLowSignal, // the "LowSignal" question; OK measures again
    AskWidePulse, // the "Wide SyncPulse" question; OK measures again
};

struct LevelDecision {
    LevelAction action = LevelAction::Accept;
    int level = 0; // the level of the next recording (V unless the rule changes it)
    float levelDifferenceDb = 0.0f; // the description line's level (Accept), else the rule's D
};

// syncCode: AnalyseSyncPulseFile's result (WaveAnalysis.h).
LevelDecision DecideLevel(int syncCode, int level, double pulsePeak, double sweepMax);

} // namespace calibration
