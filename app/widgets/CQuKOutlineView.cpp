#include "CQuKOutlineView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

namespace {

// X11 and Wayland report the digit row's keys 1, 2, 3 as scan codes 10, 11, 12 (evdev + 8),
// whatever the keyboard layout makes of them with Shift.
constexpr quint32 kScanCodeDigit1 = 10;

} // namespace

CQuKOutlineView::CQuKOutlineView(QWidget* parent)
    : QTreeView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    // The selection draws no highlight colour: the selected row is white, its text blue.
    QPalette p = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, Qt::white);
        p.setColor(group, QPalette::HighlightedText, Qt::blue);
    }
    setPalette(p);
}

int CQuKOutlineView::PresetOfKey(const QKeyEvent* event)
{
    if (!(event->modifiers() & Qt::ShiftModifier))
        return 0;
    const quint32 scan = event->nativeScanCode();
    if (scan >= kScanCodeDigit1 && scan < kScanCodeDigit1 + 3)
        return int(scan - kScanCodeDigit1) + 1;
    // Without a scan code (a synthesised event): the digit the key itself names.
    if (event->key() >= Qt::Key_1 && event->key() <= Qt::Key_3)
        return event->key() - Qt::Key_1 + 1;
    return 0;
}

void CQuKOutlineView::mousePressEvent(QMouseEvent* event)
{
    if (m_unborder)
        m_unborder();
    QTreeView::mousePressEvent(event);
}

void CQuKOutlineView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is one more single click.
    mousePressEvent(event);
}

void CQuKOutlineView::keyPressEvent(QKeyEvent* event)
{
    if (const int preset = PresetOfKey(event)) {
        if (m_preset)
            m_preset(preset);
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        if (m_levelStep)
            m_levelStep(event->key() == Qt::Key_PageDown ? 1 : -1);
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!(event->modifiers() & Qt::ShiftModifier)) {
            event->accept();
            return;
        }
        break;
    default: break;
    }
    QTreeView::keyPressEvent(event);
}

QItemSelectionModel::SelectionFlags CQuKOutlineView::selectionCommand(const QModelIndex& index,
                                                                      const QEvent* event) const
{
    // Only the user's own clicks and keys are asked about; the controller's selections are not.
    if (event != nullptr && index.isValid() && m_shouldSelect && !m_shouldSelect(index))
        return QItemSelectionModel::NoUpdate;
    return QTreeView::selectionCommand(index, event);
}
