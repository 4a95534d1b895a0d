#include "KVTHidKnobDecoder.h"

namespace kvthid {

namespace {
constexpr long kRotationLimit = 1L << 20;
}

void KnobDecoder::feed(const input_event& event, std::vector<KnobReport>& reports)
{
    if (event.type == EV_SYN) {
        if (event.code == SYN_DROPPED) {
            // The kernel lost events: drop everything up to and including the next SYN_REPORT.
            m_dropped = true;
            m_rotation = 0;
            m_changed = false;
        } else if (event.code == SYN_REPORT) {
            if (!m_dropped && m_changed) {
                const uint8_t step = m_rotation > 0 ? 0x01 : m_rotation < 0 ? 0xFF : 0x00;
                reports.push_back(KnobReport{static_cast<uint8_t>(m_button ? 1 : 0), step});
            }
            m_dropped = false;
            m_rotation = 0;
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
        m_rotation += event.value;
        if (m_rotation > kRotationLimit)
            m_rotation = kRotationLimit;
        if (m_rotation < -kRotationLimit)
            m_rotation = -kRotationLimit;
        m_changed = true;
    }
}

} // namespace kvthid
