/*
 * Looks at each key before the table does: preset first, then level step, then QTableView. With no
 * slider set both checks are skipped and the table gets every key.
 */
#include "CQuKMyTableView.h"

#include "CQuKSelectedText.h"
#include "LevelControl.h"
#include "Notifier.h"

#include <QKeyEvent>
#include <QMouseEvent>

CQuKMyTableView::CQuKMyTableView(QWidget* parent)
    : QTableView(parent)
{
}

void CQuKMyTableView::mousePressEvent(QMouseEvent* event)
{
    KvtUnborder(m_pText);
    QTableView::mousePressEvent(event);
}

void CQuKMyTableView::keyPressEvent(QKeyEvent* event)
{
    if (m_pSlider != nullptr) {
        if (const int preset = KvtPresetOfKey(*event)) {
            m_pSlider->preset(preset);
            event->accept();
            return;
        }
        const bool arrows = m_pText != nullptr && m_pText->isBordered();
        // A direction of 0 means no level key and falls through to the table; -1 lowers the level
        // by one kLevelKeyStep.
        if (const int direction = KvtLevelDirectionOfKey(*event, arrows)) {
            m_pSlider->setLevel(m_pSlider->level() + direction * kLevelKeyStep);
            KvtNotifier::instance().post(QStringLiteral("ClickNoSave"));
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}
