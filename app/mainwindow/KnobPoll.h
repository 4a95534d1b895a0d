// The knob's timing rules: how the reports the engine keeps for the USB knob (GetKnopData) become
// actions. A turn moves the level (or, with Ctrl held, changes the group), a short press toggles
// mute-all, a long press toggles the subwoofer bypass; each action can be switched off by the
// knob settings.
//
// KnobPoll is one pass of the knob thread's loop, written against two small interfaces so the
// rules run the same on the thread and in a test: KnobPort (the engine's two knob calls and the
// hand-over of the actions) and KnobClock (the time and the waits). Every period is in the
// system's milliseconds through the time scale (TimeScale.h):
//
// - no knob (TryToOpenKnop is not 1): the next try after 1 s;
// - nothing new (0) or button up (4): a press total of 1 to 4 toggles mute-all; any total is then
//   cleared (one above 4, from short presses that add up past four samples, toggles nothing);
//   the next poll after 10 ms;
// - a turn (1 or -1): the turn; when it changed the group, a 100 ms pause; then a press total of
//   1 to 4 toggles mute-all; the next poll at once;
// - pressed (3): the button is sampled every 80 ms; released within four samples, the samples
//   are added to the press total and the next poll follows after 2 ms; still down at the fifth,
//   it is a long press: the bypass toggles, the total is cleared and the next poll follows after
//   80 ms. A knob that goes while it is held toggles nothing;
// - any other code: ignored, the next poll at once.
//
// A knob that goes takes its pending presses with it: the total is cleared, so nothing toggles
// when it comes back. Free of Qt.
#pragma once

#include <atomic>
#include <chrono>

// The knob's report codes, as GetKnopData returns them.
namespace knob_code {
inline constexpr int kNothing = 0; // nothing new
inline constexpr int kClockwise = 1;
inline constexpr int kAnticlockwise = -1;
inline constexpr int kPressed = 3;
inline constexpr int kStill = 4; // button up, no rotation
}

// The periods of the rules, in the system's milliseconds (before the time scale).
namespace knob_ms {
inline constexpr int kRetry = 1000; // a missing knob is tried again
inline constexpr int kIdle = 10; // the idle poll
inline constexpr int kSample = 80; // a held button is sampled
inline constexpr int kAfterShortPress = 2;
inline constexpr int kAfterLongPress = 80;
inline constexpr int kAfterGroupChange = 100;
inline constexpr int kShortPressSamples = 4; // a press released within this many samples is short
}

class KnobClock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~KnobClock() = default;
    virtual time_point now() = 0;
    // Waits until `until` (returns at once for a time past). False when the loop is to end: the
    // wait then ends at once.
    virtual bool waitUntil(time_point until) = 0;
};

class KnobPort {
public:
    virtual ~KnobPort() = default;
    // The engine's TryToOpenKnop: true when the knob is open.
    virtual bool tryToOpen() = 0;
    // The engine's GetKnopData: the oldest report not yet taken, as a knob_code.
    virtual int read() = 0;
    // A turn by `step` (+1 or -1), acted on where the keyboard's modifiers are read. Returns once
    // it has been acted on (or the loop is ending): true when it changed the group.
    virtual bool turn(int step) = 0;
    // Mute-all and the subwoofer bypass toggled.
    virtual void muteAll() = 0;
    virtual void bypass() = 0;
    // The knob settings: an action switched off.
    virtual bool muteDisabled() = 0;
    virtual bool levelDisabled() = 0;
    virtual bool bypassDisabled() = 0;
};

class KnobPoll {
public:
    KnobPoll(KnobPort& port, KnobClock& clock)
        : port_(port)
        , clock_(clock)
    {
    }

    // One pass of the loop: a TryToOpenKnop, then at most one report (a press with its samples),
    // its actions and the wait after it. False when the clock says the loop is to end.
    bool pass();

    // The short presses' samples not yet acted on.
    int pressTotal() const { return total_.load(); }
    // True while a press is being sampled.
    bool pressing() const { return pressing_.load(); }
    // The knob was open at the last try.
    bool knobOpen() const { return open_.load(); }

private:
    bool press();
    bool waitMs(int ms);
    // A press total of 1 to 4 toggles mute-all (unless switched off); the total is cleared.
    void actOnShortPresses();

    KnobPort& port_;
    KnobClock& clock_;
    std::atomic<int> total_{0};
    std::atomic<bool> pressing_{false};
    std::atomic<bool> open_{false};
};
