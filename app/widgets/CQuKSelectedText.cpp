#include "CQuKSelectedText.h"

#include "LevelControl.h"
#include "Notifier.h"

#include <QKeyEvent>
#include <QMouseEvent>

CQuKSelectedText::CQuKSelectedText(QWidget* parent)
    : QFrame(parent)
{
    // A click gives it the keyboard; Tab passes it by, as it holds no text to edit.
    setFocusPolicy(Qt::ClickFocus);
}

void CQuKSelectedText::setBordered(bool bordered)
{
    const QFrame::Shape shape = bordered ? QFrame::Box : QFrame::NoFrame;
    if (frameShape() != shape)
        setFrameShape(shape);
}

void CQuKSelectedText::mousePressEvent(QMouseEvent* event)
{
    setBordered(true);
    setFocus(Qt::MouseFocusReason);
    QFrame::mousePressEvent(event);
}

void CQuKSelectedText::keyPressEvent(QKeyEvent* event)
{
    const int direction = isBordered() && m_pSlider != nullptr ? KvtLevelDirectionOfKey(*event, true) : 0;
    if (direction == 0) {
        QFrame::keyPressEvent(event);
        return;
    }
    m_pSlider->setLevel(m_pSlider->level() + direction * kLevelKeyStep);
    KvtNotifier::instance().post(QStringLiteral("ClickNoSave"));
    // Not taken: the key goes on to the widgets round it.
    event->ignore();
}
