/*
 * Hands the double-click event to mousePressEvent, so QTreeView's own double-click handling, which
 * may expand a row, is bypassed.
 */
#include "CQuKGroupOutlineView.h"

#include <QMouseEvent>

CQuKGroupOutlineView::CQuKGroupOutlineView(QWidget* parent)
    : QTreeView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CQuKGroupOutlineView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }
