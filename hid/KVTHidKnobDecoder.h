// Turns the knob's input events into the two-byte knob report: [0] the button (1 pressed,
// 0 released), [1] the rotation (0x01 one step forward, 0xFF one step back, 0 none). Every dial
// step is one report, in the order the steps came, however many one event frame carries.
#pragma once

#include <linux/input.h>

#include <array>
#include <cstdint>
#include <vector>

namespace kvthid {

using KnobReport = std::array<uint8_t, 2>;

class KnobDecoder {
public:
    // Takes one event; a finished frame (SYN_REPORT) adds one report for each dial step it
    // carries (with the button as the frame left it), or one report when it only changed the
    // button. Frames broken by SYN_DROPPED are discarded whole.
    void feed(const input_event& event, std::vector<KnobReport>& reports);

    // The most steps one frame yields; a frame claiming more (no hand turns that fast within one
    // frame) yields its first ones.
    static constexpr int kMaxStepsPerFrame = 64;

private:
    bool m_button = false;
    uint8_t m_steps[kMaxStepsPerFrame] = {}; // this frame's steps in order: 0x01 or 0xFF
    int m_stepCount = 0;
    bool m_changed = false;
    bool m_dropped = false;
};

} // namespace kvthid
