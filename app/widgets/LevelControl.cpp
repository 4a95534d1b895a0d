#include "LevelControl.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWheelEvent>

namespace {

constexpr Qt::KeyboardModifiers kOtherModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
constexpr int kNotch = 120; // eighths of a degree

// The digit row's 1, 2, 3 as the window system numbers the keys: X11 and Wayland give XKB key
// codes (the evdev code plus 8), the framebuffer platforms the evdev codes themselves.
int DigitOfScanCode(quint32 code)
{
    static const bool evdev = QGuiApplication::platformName() == QLatin1String("eglfs") ||
        QGuiApplication::platformName() == QLatin1String("linuxfb");
    const quint32 one = evdev ? 2 : 10;
    return code >= one && code <= one + 2 ? static_cast<int>(code - one) + 1 : 0;
}

// Without a key code (a platform that gives none): the digit, or what the common layouts give
// with Shift on it (US, UK, German, French, Nordic ...).
int DigitOfKey(int key)
{
    switch (key) {
    case Qt::Key_1:
    case Qt::Key_Exclam: return 1;
    case Qt::Key_2:
    case Qt::Key_At:
    case Qt::Key_QuoteDbl: return 2;
    case Qt::Key_3:
    case Qt::Key_NumberSign:
    case Qt::Key_sterling:
    case Qt::Key_section: return 3;
    default: return 0;
    }
}

} // namespace

int KvtPresetOfKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (!mods.testFlag(Qt::ShiftModifier) || (mods & kOtherModifiers) || mods.testFlag(Qt::KeypadModifier))
        return 0;
    if (event.nativeScanCode() != 0)
        return DigitOfScanCode(event.nativeScanCode());
    return DigitOfKey(event.key());
}

int KvtLevelDirectionOfKey(const QKeyEvent& event, bool arrows)
{
    if (event.modifiers() & kOtherModifiers)
        return 0;
    switch (event.key()) {
    case Qt::Key_PageUp: return 1;
    case Qt::Key_PageDown: return -1;
    case Qt::Key_Up: return arrows ? 1 : 0;
    case Qt::Key_Down: return arrows ? -1 : 0;
    default: return 0;
    }
}

int KvtWheelNotches::take(const QWheelEvent& event)
{
    const int delta = event.angleDelta().y();
    // A turn the other way starts afresh.
    if ((delta > 0 && m_rest < 0) || (delta < 0 && m_rest > 0))
        m_rest = 0;
    m_rest += delta;
    const int notches = m_rest / kNotch;
    m_rest -= notches * kNotch;
    return notches;
}
