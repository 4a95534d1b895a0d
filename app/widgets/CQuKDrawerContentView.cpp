#include "CQuKDrawerContentView.h"

#include <QWheelEvent>

CQuKDrawerContentView::CQuKDrawerContentView(QWidget* parent)
    : QWidget(parent)
{
}

void CQuKDrawerContentView::wheelEvent(QWheelEvent* event)
{
    if (m_pSlider == nullptr) {
        QWidget::wheelEvent(event);
        return;
    }
    if (const int notches = m_notches.take(*event)) {
        m_pSlider->setLevel(m_pSlider->level() + notches);
        m_pSlider->mainSliderAction();
    }
    // Taken: the window round the drawer moves the level no further.
    event->accept();
}
