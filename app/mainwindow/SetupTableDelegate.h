// The cells of the setup window's three tables: one line of text each, cut with "…" where the
// column is too narrow, an icon before it where the model gives one. Drawn without the text
// layout the style's item painting makes for every cell (line breaking, the text shaped two or
// three times), which was most of the window's first paint with a hundred loudspeaker rows: each
// text is shaped once and kept, so a repaint (a switch answered, a selection) shapes nothing.
#pragma once

#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

class SetupTableDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const QStaticText& shaped(const QString& text, const QFont& font) const;

    mutable QHash<QString, QStaticText> m_texts; // by font and text; emptied when it grows large
};
