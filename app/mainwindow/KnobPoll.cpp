/*
 * Reads the knob once per pass, or repeatedly while its button is held, and ends each pass in a
 * clock wait whose false result travels up through pass() to end the loop. press() only adds
 * samples to total_; the mute follows on a later pass, when an idle or turn report reaches
 * actOnShortPresses().
 */
#include "KnobPoll.h"

#include "TimeScale.h"

bool KnobPoll::waitMs(int ms) { return clock_.waitUntil(clock_.now() + std::chrono::milliseconds(ScaledMs(ms))); }

void KnobPoll::actOnShortPresses()
{
    // Cleared even when mute is switched off or the sum is too large: presses of 2 and 3 samples
    // make 5, toggle nothing and leave no remainder.
    const int total = total_.exchange(0);
    if (total >= 1 && total <= knob_ms::kShortPressSamples && !port_.muteDisabled())
        port_.muteAll();
}

bool KnobPoll::pass()
{
    if (!port_.tryToOpen()) {
        open_.store(false);
        total_.store(0);
        return waitMs(knob_ms::kRetry);
    }
    open_.store(true);
    const int code = port_.read();
    switch (code) {
    case knob_code::kNothing:
    case knob_code::kStill: actOnShortPresses(); return waitMs(knob_ms::kIdle);
    case knob_code::kClockwise:
    case knob_code::kAnticlockwise: {
        const bool groupChanged = !port_.levelDisabled() && port_.turn(code);
        if (groupChanged && !waitMs(knob_ms::kAfterGroupChange))
            return false;
        const int total = total_.load();
        // A total above 4 stays for the next idle report to clear.
        if (total >= 1 && total <= knob_ms::kShortPressSamples)
            actOnShortPresses();
        return clock_.waitUntil(clock_.now());
    }
    case knob_code::kPressed: return press();
    default: return clock_.waitUntil(clock_.now());
    }
}

bool KnobPoll::press()
{
    const KnobClock::time_point start = clock_.now();
    const auto sample = std::chrono::milliseconds(ScaledMs(knob_ms::kSample));
    pressing_.store(true);
    int samples = 0;
    int code = knob_code::kPressed;
    do {
        ++samples;
        // Deadlines count from the press's start, so slow reads do not stretch the sampling: 80,
        // 160, 240 ms before scaling.
        if (!clock_.waitUntil(start + samples * sample)) {
            pressing_.store(false);
            return false; // the loop ends: a press cut short toggles nothing
        }
        if (!port_.tryToOpen()) {
            // The knob went while held: nothing toggles, and it is tried again in a second.
            pressing_.store(false);
            open_.store(false);
            total_.store(0);
            return waitMs(knob_ms::kRetry);
        }
        code = port_.read();
    } while (code != knob_code::kStill && samples <= knob_ms::kShortPressSamples);
    pressing_.store(false);

    // A release first seen at the fifth sample already counts as long.
    if (samples <= knob_ms::kShortPressSamples) {
        total_.fetch_add(samples);
        return waitMs(knob_ms::kAfterShortPress);
    }
    if (!port_.bypassDisabled())
        port_.bypass();
    total_.store(0);
    return waitMs(knob_ms::kAfterLongPress);
}
