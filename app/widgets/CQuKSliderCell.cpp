/*
 * Runs the stored handler after QSlider has dealt with the release, so the handler sees the slider
 * as that leaves it; an empty handler is skipped.
 */
#include "CQuKSliderCell.h"

#include <QMouseEvent>

CQuKSliderCell::CQuKSliderCell(QWidget* parent)
    : QSlider(parent)
{
}

CQuKSliderCell::CQuKSliderCell(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
}

void CQuKSliderCell::mouseReleaseEvent(QMouseEvent* event)
{
    QSlider::mouseReleaseEvent(event);
    // Copied: the handler may replace itself.
    if (const std::function<void()> handler = m_performMouseUp)
        handler();
}
