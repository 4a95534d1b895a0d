// Turns the knob's input events into the two-byte knob report: [0] the button (1 pressed,
// 0 released), [1] the rotation (0x01 one step forward, 0xFF one step back, 0 none).
#pragma once

#include <linux/input.h>

#include <array>
#include <cstdint>
#include <vector>

namespace kvthid {

using KnobReport = std::array<uint8_t, 2>;

class KnobDecoder {
public:
    // Takes one event; a finished frame (SYN_REPORT) that changed the button or turned the dial
    // adds its report to `reports`. Frames broken by SYN_DROPPED are discarded whole.
    void feed(const input_event& event, std::vector<KnobReport>& reports);

private:
    bool m_button = false;
    long m_rotation = 0;
    bool m_changed = false;
    bool m_dropped = false;
};

} // namespace kvthid
