#include "CQuKOutlineView.h"

#include "CQuKSelectedText.h"
#include "LevelControl.h"
#include "Notifier.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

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

void CQuKOutlineView::mousePressEvent(QMouseEvent* event)
{
    KvtUnborder(m_pText);
    QTreeView::mousePressEvent(event);
}

void CQuKOutlineView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is one more single click.
    mousePressEvent(event);
}

void CQuKOutlineView::keyPressEvent(QKeyEvent* event)
{
    if (m_pSlider != nullptr) {
        if (const int preset = KvtPresetOfKey(*event)) {
            m_pSlider->preset(preset);
            event->accept();
            return;
        }
        if (const int direction = KvtLevelDirectionOfKey(*event, false)) {
            m_pSlider->setLevel(m_pSlider->level() + direction);
            KvtNotifier::instance().post(QStringLiteral("ClickNoSave"));
            event->accept();
            return;
        }
    }
    switch (event->key()) {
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
    // A row that cannot be selected leaves the selection as it is (a click on it clears nothing).
    if (event != nullptr && index.isValid() && !(index.flags() & Qt::ItemIsSelectable))
        return QItemSelectionModel::NoUpdate;
    // Only the user's own presses, drags and keys are asked about; the controller's selections
    // and a button's release are not.
    const bool asked = event != nullptr &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick ||
         event->type() == QEvent::MouseMove || event->type() == QEvent::KeyPress);
    if (asked && index.isValid() && m_shouldSelect && !m_shouldSelect(index))
        return QItemSelectionModel::NoUpdate;
    return QTreeView::selectionCommand(index, event);
}
