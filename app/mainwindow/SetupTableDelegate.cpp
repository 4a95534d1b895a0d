/*
 * Paints a table cell in four steps: the style's background, the icon, one line of text and the
 * focus frame. The icon step moves the left edge of the text rectangle, so it has to come before
 * the text. States, colours and texts come from a copy of the view's option, filled in for the
 * index.
 */
#include "SetupTableDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

void SetupTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();

    // The background, selected or not, as the style draws it.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    // With a focus margin of 2 this is 3, so a cell 100 pixels wide leaves 94 for the text.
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
        // QRect::right() is the last pixel inside, hence the + 1: an icon 16 wide at x = 3 ends at
        // 18, and the text starts at 22.
        text.setLeft(icon.right() + 1 + margin);
    }

    const QPalette::ColorGroup group = !enabled                        ? QPalette::Disabled
        : (opt.state & QStyle::State_Active) != 0 || widget == nullptr ? QPalette::Active
                                                                       : QPalette::Inactive;
    painter->save();
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    m_text.draw(painter, text, QStyle::visualAlignment(opt.direction, opt.displayAlignment), opt.text, opt.font);
    painter->restore();

    if ((opt.state & QStyle::State_HasFocus) != 0) {
        QStyleOptionFocusRect focus;
        // Copies just the QStyleOption part, such as rectangle, state and palette.
        focus.QStyleOption::operator=(opt);
        focus.state |= QStyle::State_KeyboardFocusChange;
        focus.backgroundColor = opt.palette.color(selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}
