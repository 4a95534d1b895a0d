// The bus work of the loudspeaker memory: storing the edited loudspeaker's settings, or every
// loudspeaker's, and reading the edited one's stored settings back into the engine's edit copy.
// Each function is one conversation with the bus; the caller runs it as one EngineWorker job, so
// EngineLock is held across it. Free of Qt: the values come back as plain numbers and texts, and
// the acoustic window is filled from them on the GUI thread.
#pragma once

#include <string>
#include <vector>

namespace kvt_memory {

// What a store reports: stored is the engine's answer (every switch that allows stored settings
// on, and acknowledged); demo: nothing was sent.
struct StoreResult {
    bool stored = false;
    bool demo = false;
};

// The edited loudspeaker (the engine's current one), without the level.
StoreResult StoreCurrent();
// Every online loudspeaker, with or without the current level; then `pauseMs` (of the time scale)
// before the result is handed on, the lock still held.
StoreResult StoreAll(bool levelIncluded, int pauseMs);

struct Band {
    int hz = 0;
    double dB = 0.0, q = 0.0;
};

// A monitor's read-back. `read` false: the loudspeaker did not answer (or demo mode) and nothing
// else was asked.
struct MonitorReadBack {
    bool read = false;
    int word = 0; // compensation word: placement in the low byte, desktop bit 16
    int axis = 0; // steps of 4 degrees, two-way only (a three-way keeps the slider's)
    int level10 = 0; // tenths of a dB
    bool extraGainRead = false;
    int extraGain = 0; // dB
    std::string distance, delay, levelText, axisText;
    std::vector<Band> bands;
};

// `threeWay`: the window shows a three-way; `axisKept`: its axis slider (sent again unchanged);
// `extraGainShown`: the extra-gain popup is shown; `axisLow`/`axisHigh` and `levelLowest10` bound
// what the sliders can show; `bandCount` the filter bands the graph shows.
MonitorReadBack ReadBackMonitor(bool threeWay, int axisKept, bool extraGainShown, int axisLow, int axisHigh,
                                int levelLowest10, int bandCount);

struct SubwooferReadBack {
    bool read = false;
    int phase = 0, level10 = 0, crossover = 0, lfeBand = 0, lfeGain = 0, rollOff = 0;
    bool redirect = false, cancel = false, hasLfe = false;
    int unit = 0; // 0 metres, else inches
    std::string distance, delay, caption;
    std::vector<Band> notches;
};

SubwooferReadBack ReadBackSubwoofer(int notchCount);

// An EQ file the engine has just read into the edited loudspeaker's record, taken into its edit
// copy and sent to it (the same values as a read-back; `read` is always true). `edited` and
// `applyOn`: the window's switch is on the edited settings, its Apply enabled.
MonitorReadBack LoadEqMonitor(bool threeWay, int axisKept, bool extraGainShown, bool edited, bool applyOn, int axisLow,
                              int axisHigh, int levelLowest10, int bandCount);
SubwooferReadBack LoadEqSubwoofer(int notchCount);

} // namespace kvt_memory
