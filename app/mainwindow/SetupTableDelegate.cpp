#include "SetupTableDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace {

constexpr int kMostKeptTexts = 4096;

} // namespace

const QStaticText& SetupTableDelegate::shaped(const QString& text, const QFont& font) const
{
    const QString key = font.key() + QChar(0x1F) + text;
    auto found = m_texts.constFind(key);
    if (found != m_texts.constEnd())
        return *found;
    if (m_texts.size() >= kMostKeptTexts)
        m_texts.clear();
    QStaticText shaped(text);
    shaped.setTextFormat(Qt::PlainText);
    shaped.setPerformanceHint(QStaticText::AggressiveCaching);
    shaped.prepare(QTransform(), font);
    return *m_texts.insert(key, shaped);
}

void SetupTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();

    // The background, selected or not, as the style draws it.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    QRect text = opt.rect.adjusted(margin, 0, -margin, 0);
    const bool enabled = (opt.state & QStyle::State_Enabled) != 0;
    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    if ((opt.features & QStyleOptionViewItem::HasDecoration) != 0 && !opt.icon.isNull()) {
        const QSize size = opt.decorationSize;
        const QRect icon(text.left(), opt.rect.top() + (opt.rect.height() - size.height()) / 2, size.width(),
                         size.height());
        const QIcon::Mode mode = !enabled ? QIcon::Disabled : selected ? QIcon::Selected : QIcon::Normal;
        opt.icon.paint(painter, icon, Qt::AlignCenter, mode, QIcon::Off);
        text.setLeft(icon.right() + 1 + margin);
    }

    if (!opt.text.isEmpty() && text.width() > 0) {
        const QStaticText* shown = &shaped(opt.text, opt.font);
        if (shown->size().width() > text.width())
            shown = &shaped(opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, text.width()), opt.font);
        const int width = int(std::ceil(shown->size().width()));
        int x = text.left();
        const Qt::Alignment horizontal =
            QStyle::visualAlignment(opt.direction, opt.displayAlignment) & Qt::AlignHorizontal_Mask;
        if (horizontal & Qt::AlignHCenter)
            x += (text.width() - width) / 2;
        else if (horizontal & Qt::AlignRight)
            x = text.right() + 1 - width;
        const int y = text.top() + (text.height() - opt.fontMetrics.height()) / 2;
        const QPalette::ColorGroup group = !enabled                        ? QPalette::Disabled
            : (opt.state & QStyle::State_Active) != 0 || widget == nullptr ? QPalette::Active
                                                                           : QPalette::Inactive;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawStaticText(QPoint(x, y), *shown);
        painter->restore();
    }

    if ((opt.state & QStyle::State_HasFocus) != 0) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.state |= QStyle::State_KeyboardFocusChange;
        focus.backgroundColor = opt.palette.color(selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}
