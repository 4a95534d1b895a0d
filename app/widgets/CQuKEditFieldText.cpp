/*
 * Ties a filter field to its slider and to one handler shared by the fields of this class. A press
 * runs the line edit's handling, the unbordering and then the virtual selectNotch, so a subclass
 * replaces only the selection.
 */
#include "CQuKEditFieldText.h"

#include "CQuKSelectedText.h"
#include "LevelControl.h"
#include "Notifier.h"

#include <QAbstractSlider>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// The acoustic editor's handler (GUI thread only).
CQuKEditFieldText::NotchHandler& SubwooferNotchHandler()
{
    static CQuKEditFieldText::NotchHandler handler;
    return handler;
}

} // namespace

CQuKEditFieldText::CQuKEditFieldText(QWidget* parent)
    : QLineEdit(parent)
{
}

void CQuKEditFieldText::SetSelectNotchDown(NotchHandler handler) { SubwooferNotchHandler() = std::move(handler); }

void CQuKEditFieldText::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    KvtUnborder(m_pText);
    selectNotch();
}

void CQuKEditFieldText::selectNotch()
{
    // Copied: the handler may install another.
    if (const NotchHandler handler = SubwooferNotchHandler())
        handler(this);
}

void CQuKEditFieldText::keyPressEvent(QKeyEvent* event)
{
    const bool arrows = m_pText != nullptr && m_pText->isBordered();
    // Without a slider the direction is 0, so every key takes the line edit's path and the pointer
    // is not used below.
    const int direction = m_pSlider != nullptr ? KvtLevelDirectionOfKey(*event, arrows) : 0;
    if (direction == 0) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The slider clamps to its range: at the maximum a step up changes nothing, yet "Click" is
    // still posted.
    m_pSlider->setValue(m_pSlider->value() + direction);
    KvtNotifier::instance().post(QStringLiteral("Click"));
    event->accept();
}
