/*
 * Measures and paints single lines of text through a cache of prepared layouts that shaped() fills
 * on demand.
 */
#include "OneLineText.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kMostKeptTexts = 4096;

} // namespace

const QStaticText& KvtOneLineText::shaped(const QString& text, const QFont& font)
{
    if (!m_haveFontKey || font != m_lastFont) {
        // A table paints row after row in one or two fonts: the font's key is made once per change.
        m_lastFont = font;
        // The separator keeps the font's key and the text apart within the joined key.
        m_lastFontKey = font.key() + QChar(0x1F);
        m_haveFontKey = true;
    }
    const QString key = m_lastFontKey + text;
    auto found = m_texts.constFind(key);
    if (found != m_texts.constEnd())
        return *found;
    // A full cache is dropped whole, so a reference from one shaped() call must not be used after
    // the next; draw() therefore moves its pointer to the newest result.
    if (m_texts.size() >= kMostKeptTexts)
        m_texts.clear();
    QStaticText made(text);
    made.setTextFormat(Qt::PlainText);
    made.setPerformanceHint(QStaticText::AggressiveCaching);
    made.prepare(QTransform(), font);
    return *m_texts.insert(key, made);
}

int KvtOneLineText::width(const QString& text, const QFont& font)
{
    return text.isEmpty() ? 0 : int(std::ceil(shaped(text, font).size().width()));
}

void KvtOneLineText::draw(QPainter* painter, const QRect& cell, Qt::Alignment alignment, const QString& text,
                          const QFont& font)
{
    if (text.isEmpty() || cell.width() <= 0)
        return;
    const QFontMetrics metrics(font);
    const QStaticText* shown = &shaped(text, font);
    if (shown->size().width() > cell.width())
        shown = &shaped(metrics.elidedText(text, Qt::ElideRight, cell.width()), font);
    const int width = int(std::ceil(shown->size().width()));
    int x = cell.left();
    // With a cell from 10, 100 wide, and a text of 40, centring gives 10 + 30 = 40. QRect::right()
    // is 109 there, so the right-aligned text starts at 109 + 1 - 40 = 70.
    if (alignment & Qt::AlignHCenter)
        x += (cell.width() - width) / 2;
    else if (alignment & Qt::AlignRight)
        x = cell.right() + 1 - width;
    const int y = cell.top() + (cell.height() - metrics.height()) / 2;
    const QFont kept = painter->font();
    painter->setFont(font);
    painter->drawStaticText(QPoint(x, y), *shown);
    painter->setFont(kept);
}
