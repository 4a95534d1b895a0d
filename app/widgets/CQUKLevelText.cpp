/*
 * Steps the slider, then posts "Click"; without a slider it returns false and the key goes to the
 * line edit.
 */
#include "CQUKLevelText.h"

#include "LevelControl.h"
#include "Notifier.h"

CQUKLevelText::CQUKLevelText(QWidget* parent)
    : CQuKMyTextField(parent)
{
}

bool CQUKLevelText::stepLevel(int direction)
{
    if (m_pSlider == nullptr)
        return false;
    m_pSlider->setLevel(m_pSlider->level() + direction * kLevelKeyStep);
    KvtNotifier::instance().post(QStringLiteral("Click"));
    return true;
}
