// The cells of the setup window's three tables: one line of text each, cut with "…" where the
// column is too narrow, an icon before it where the model gives one. Drawn without the text
// layout the style's item painting makes for every cell (line breaking, the text shaped two or
// three times), which was most of the window's first paint with a hundred loudspeaker rows.
#pragma once

#include "OneLineText.h"

#include <QStyledItemDelegate>

class SetupTableDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    mutable KvtOneLineText m_text;
};
