/*
 * Handles a level key in two parts: keyPressEvent finds the direction and the virtual stepLevel
 * applies it, so a subclass can change how the level is applied without touching the key rules.
 */
#include "CQuKMyTextField.h"

#include "CQuKSelectedText.h"
#include "LevelControl.h"

#include <QKeyEvent>
#include <QMouseEvent>

CQuKMyTextField::CQuKMyTextField(QWidget* parent)
    : QLineEdit(parent)
{
}

void CQuKMyTextField::mousePressEvent(QMouseEvent* event)
{
    KvtUnborder(m_pText);
    QLineEdit::mousePressEvent(event);
}

void CQuKMyTextField::keyPressEvent(QKeyEvent* event)
{
    const bool arrows = m_pText != nullptr && m_pText->isBordered();
    const int direction = KvtLevelDirectionOfKey(*event, arrows);
    // A step that is not taken, as when no slider is set, leaves the key to the line edit.
    if (direction != 0 && stepLevel(direction)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool CQuKMyTextField::stepLevel(int direction)
{
    if (m_pSlider == nullptr)
        return false;
    m_pSlider->setLevel(m_pSlider->level() + direction * kLevelKeyStep);
    m_pSlider->updateSliderNoSave();
    return true;
}
