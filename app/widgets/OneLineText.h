// One line of text drawn in a cell of a table or outline, cut with "…" where the cell is too
// narrow. Each text is shaped once (per font) and kept: a list of a hundred rows paints its texts
// without the paragraph layout QPainter::drawText(QRect, ...) and the style's item painting make
// for every cell, and a repaint shapes nothing again.
#pragma once

#include <QFont>
#include <QHash>
#include <QRect>
#include <QStaticText>
#include <QString>

class QPainter;

class KvtOneLineText {
public:
    // Draws `text` in `cell` with the painter's pen, in `font`, centred vertically and placed
    // horizontally by `alignment` (left, centre or right).
    void draw(QPainter* painter, const QRect& cell, Qt::Alignment alignment, const QString& text, const QFont& font);
    // The width `text` takes in `font`, in whole pixels.
    int width(const QString& text, const QFont& font);

private:
    const QStaticText& shaped(const QString& text, const QFont& font);

    QHash<QString, QStaticText> m_texts; // by font and text; emptied when it grows large
    QFont m_lastFont;
    QString m_lastFontKey;
    bool m_haveFontKey = false;
};
