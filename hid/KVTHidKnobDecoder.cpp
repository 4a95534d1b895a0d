#include "KVTHidKnobDecoder.h"

namespace kvthid {

void KnobDecoder::feed(const input_event& event, std::vector<KnobReport>& reports)
{
    if (event.type == EV_SYN) {
        if (event.code == SYN_DROPPED) {
            // The kernel lost events: drop everything up to and including the next SYN_REPORT.
            m_dropped = true;
            m_stepCount = 0;
            m_changed = false;
        } else if (event.code == SYN_REPORT) {
            if (!m_dropped && m_changed) {
                const uint8_t button = m_button ? 1 : 0;
                if (m_stepCount == 0)
                    reports.push_back(KnobReport{button, 0x00});
                for (int i = 0; i < m_stepCount; ++i)
                    reports.push_back(KnobReport{button, m_steps[i]});
            }
            m_dropped = false;
            m_stepCount = 0;
            m_changed = false;
        }
        return;
    }
    if (m_dropped)
        return;
    if (event.type == EV_KEY && event.code >= BTN_MISC && event.code < KEY_OK) {
        if (event.value == 0 || event.value == 1) { // 2 is auto-repeat of a held button
            const bool pressed = event.value == 1;
            if (pressed != m_button) {
                m_button = pressed;
                m_changed = true;
            }
        }
    } else if (event.type == EV_REL && (event.code == REL_DIAL || event.code == REL_X) && event.value != 0) {
        // One event may carry several steps (its value); each becomes a report of its own.
        const uint8_t step = event.value > 0 ? 0x01 : 0xFF;
        const long steps = event.value > 0 ? long{event.value} : -long{event.value};
        for (long i = 0; i < steps && m_stepCount < kMaxStepsPerFrame; ++i)
            m_steps[m_stepCount++] = step;
        m_changed = true;
    }
}

} // namespace kvthid
