/*
 * Exposes a tree of CQuKNode objects to Qt's item views and paints its rows. The model places one
 * root row under the invalid index, and its indexes carry raw node pointers, so node lifetime and
 * index validity go together. Structural edits made through rebuild() and addChild() are wrapped
 * in the notifications Qt needs, while solo and mute values stay in the nodes and statesChanged()
 * tells views to read them again. The delegate sees nodes only through data() roles, from which it
 * picks the image, font and check mark for a cell.
 */
#include "GroupOutlineModel.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTreeView>

#include <array>
#include <cmath>

namespace {

// The shapes in DrawImage use coordinates laid out for a 16 by 16 canvas, so changing this value
// alone resizes the pixmap but not the drawing.
constexpr int kImageSize = 16;

QPixmap DrawImage(OutlineImage which)
{
    QPixmap pixmap(kImageSize, kImageSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(60, 60, 70);
    // Half-pixel coordinates put the 1-pixel outline on whole pixels, which keeps it sharp under
    // antialiasing. Neighbours share an edge: a box at x 0.5 with width 5 ends at 5.5, where the
    // next one starts.
    auto box = [&](const QRectF& r, const QColor& fill) {
        p.setPen(QPen(ink, 1));
        p.setBrush(fill);
        p.drawRoundedRect(r, 1.5, 1.5);
        // The woofer and the tweeter of a loudspeaker front.
        p.setBrush(Qt::NoBrush);
        const double cx = r.center().x();
        p.drawEllipse(QPointF(cx, r.top() + r.height() * 0.68), r.width() * 0.28, r.width() * 0.28);
        p.drawEllipse(QPointF(cx, r.top() + r.height() * 0.25), r.width() * 0.12, r.width() * 0.12);
    };
    switch (which) {
    case OutlineImage::Groups:
        // Three loudspeakers side by side: the whole system.
        box(QRectF(0.5, 3.5, 5, 11), QColor(215, 215, 225));
        box(QRectF(5.5, 1.5, 5, 13), QColor(235, 235, 240));
        box(QRectF(10.5, 3.5, 5, 11), QColor(215, 215, 225));
        break;
    case OutlineImage::SelectedGroup:
        box(QRectF(1.5, 2.5, 6, 12), QColor(90, 140, 230));
        box(QRectF(8.5, 2.5, 6, 12), QColor(90, 140, 230));
        break;
    case OutlineImage::Group:
        box(QRectF(1.5, 2.5, 6, 12), QColor(225, 225, 232));
        box(QRectF(8.5, 2.5, 6, 12), QColor(225, 225, 232));
        break;
    case OutlineImage::Channel: {
        // A small loudspeaker with its sound waves.
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(120, 120, 130));
        QPainterPath cone;
        cone.moveTo(2, 6);
        cone.lineTo(5, 6);
        cone.lineTo(9, 2.5);
        cone.lineTo(9, 13.5);
        cone.lineTo(5, 10);
        cone.lineTo(2, 10);
        cone.closeSubpath();
        p.drawPath(cone);
        p.setBrush(Qt::NoBrush);
        // drawArc takes sixteenths of a degree, so this runs from -50 to +50 degrees and opens to
        // the right. Both arcs are centred on y = 8, the middle of the cone.
        p.drawArc(QRectF(7, 4.5, 5, 7), -50 * 16, 100 * 16);
        p.drawArc(QRectF(7, 2, 8, 12), -50 * 16, 100 * 16);
        break;
    }
    }
    return pixmap;
}

} // namespace

// Draws each image on first request and keeps it for later paints. The enum value is the array
// index, so a further enumerator needs a larger array as well as a case in DrawImage. Being
// QPixmap work on an unlocked static, this belongs on the GUI thread.
QPixmap OutlineRowImage(OutlineImage which)
{
    static std::array<QPixmap, 4> images;
    QPixmap& image = images[size_t(which)];
    if (image.isNull())
        image = DrawImage(which);
    return image;
}

// ---- The model ----------------------------------------------------------------------------------

GroupOutlineModel::GroupOutlineModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_root(std::make_unique<CQuKNode>(QStringLiteral("Groups"), CQuKNode::Group))
{
}

GroupOutlineModel::~GroupOutlineModel() = default;

CQuKNode* GroupOutlineModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<CQuKNode*>(index.internalPointer()) : nullptr;
}

// The row comes from the node itself, so it must agree with the row that index() would use for the
// same node; for the root that means 0.
QModelIndex GroupOutlineModel::indexOf(const CQuKNode* node, int column) const
{
    if (node == nullptr)
        return {};
    return createIndex(node->row(), column, const_cast<CQuKNode*>(node));
}

// Replaces everything below the root, which itself stays in place and is handed to fill. Views
// drop their indexes at the reset, so none may be kept across this call. Inside fill, add to the
// nodes directly: the model's addChild() would start an insert notification within the reset. An
// empty fill leaves just the root row.
void GroupOutlineModel::rebuild(const std::function<void(CQuKNode* root)>& fill)
{
    beginResetModel();
    m_root->removeNode();
    if (fill)
        fill(m_root.get());
    endResetModel();
}

CQuKNode* GroupOutlineModel::addChild(CQuKNode* parent, std::unique_ptr<CQuKNode> child)
{
    // Taken before the insertion, because beginInsertRows wants the position the new row will
    // have: with three children present, that is row 3. This relies on the node appending its new
    // child at the end.
    const int row = parent->childrenCount();
    beginInsertRows(indexOf(parent), row, row);
    CQuKNode* added = parent->addChild(std::move(child));
    endInsertRows();
    return added;
}

// Covers the solo and mute cells of the direct children only; deeper levels need their own call. A
// null or childless group has no cells to report.
void GroupOutlineModel::statesChanged(const CQuKNode* group)
{
    if (group == nullptr || group->childrenCount() == 0)
        return;
    emit dataChanged(indexOf(group->childAtIndexw(0), SoloColumn),
                     indexOf(group->childAtIndexw(group->childrenCount() - 1), MuteColumn), {Qt::CheckStateRole});
}

QModelIndex GroupOutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= ColumnCount)
        return {};
    // The invalid index has exactly one child, the root node at row 0.
    if (!parent.isValid())
        return row == 0 ? createIndex(0, column, m_root.get()) : QModelIndex();
    // Only name cells have children, and rowCount() applies the same rule; the two must stay in
    // step.
    if (parent.column() != NameColumn)
        return {};
    CQuKNode* child = nodeOf(parent)->childAtIndexw(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex GroupOutlineModel::parent(const QModelIndex& index) const
{
    CQuKNode* node = nodeOf(index);
    if (node == nullptr || node->parent() == nullptr)
        return {};
    return indexOf(node->parent());
}

int GroupOutlineModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return 1;
    if (parent.column() != NameColumn)
        return 0;
    return nodeOf(parent)->childrenCount();
}

int GroupOutlineModel::columnCount(const QModelIndex&) const { return ColumnCount; }

QVariant GroupOutlineModel::data(const QModelIndex& index, int role) const
{
    const CQuKNode* node = nodeOf(index);
    if (node == nullptr)
        return {};
    const bool channel = node->itemType() == CQuKNode::Channel;
    switch (role) {
    case Qt::DisplayRole: return index.column() == NameColumn ? QVariant(node->itemName()) : QVariant();
    case Qt::ToolTipRole: return node->itemName();
    case Qt::AccessibleTextRole:
        if (index.column() == SoloColumn && channel)
            return qtTrId("Outline_Solo_Cell").arg(node->itemName());
        if (index.column() == MuteColumn && channel)
            return qtTrId("Outline_Mute_Cell").arg(node->itemName());
        return node->itemName();
    // An empty value means the cell has no check state at all, unlike Unchecked. If m_shown is
    // unset or refuses the column, the cell reads as unchecked whatever the node holds. Otherwise
    // only the value 1 counts as checked.
    case Qt::CheckStateRole:
        if (!channel || index.column() == NameColumn)
            return {};
        if (!m_shown || !m_shown(index.column()))
            return Qt::Unchecked;
        return (index.column() == SoloColumn ? node->state() : node->mute()) == 1 ? Qt::Checked : Qt::Unchecked;
    case NodeTypeRole: return node->itemType();
    default: return {};
    }
}

QVariant GroupOutlineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    // Fixed, untranslated names indexed by section, so their order must follow the column enum.
    // The range check below protects this lookup.
    static const char* const kIdentifiers[ColumnCount] = {"groupoutline", "But1", "But2"};
    if (role == IdentifierRole && section >= 0 && section < ColumnCount)
        return QString::fromLatin1(kIdentifiers[section]);
    if (role == Qt::DisplayRole) {
        if (section == SoloColumn)
            return qtTrId("Outline_Solo");
        if (section == MuteColumn)
            return qtTrId("Outline_Mute");
        if (section == NameColumn)
            return qtTrId("Outline_Name");
    }
    return {};
}

Qt::ItemFlags GroupOutlineModel::flags(const QModelIndex& index) const
{
    const CQuKNode* node = nodeOf(index);
    if (node == nullptr)
        return Qt::NoItemFlags;
    // The top row is never selected.
    if (node == m_root.get())
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// ---- The delegate -------------------------------------------------------------------------------

OutlineImage GroupOutlineDelegate::imageFor(const QModelIndex& index, bool selected, bool expanded)
{
    if (!index.parent().isValid())
        return OutlineImage::Groups;
    if (index.data(GroupOutlineModel::NodeTypeRole).toInt() == CQuKNode::Channel)
        return OutlineImage::Channel;
    // An open group keeps the highlighted image even when it is not selected.
    return expanded || selected ? OutlineImage::SelectedGroup : OutlineImage::Group;
}

QFont GroupOutlineDelegate::fontFor(const QFont& base, const QModelIndex& index, bool selected)
{
    QFont font = base;
    const bool group = index.data(GroupOutlineModel::NodeTypeRole).toInt() == CQuKNode::Group;
    // Sets the weight both ways, so a bold base font is also reset for channels and unselected
    // groups.
    font.setBold(group && selected);
    return font;
}

void GroupOutlineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    // Pen and other painter changes must not leak into the next cell, so both exits below restore
    // this state.
    painter->save();
    if (selected)
        painter->fillRect(option.rect, Qt::white);
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const bool channel = index.data(GroupOutlineModel::NodeTypeRole).toInt() == CQuKNode::Channel;

    if (index.column() != GroupOutlineModel::NameColumn) {
        // The solo and mute buttons exist on channel rows only.
        if (channel) {
            QStyleOptionButton box;
            box.state = QStyle::State_Enabled;
            box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
            const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
            const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget);
            // Centres the indicator in the cell: with x 100 and width 30 the centre is 114, and a
            // 13-pixel indicator starts at 114 - 6 = 108.
            box.rect = QRect(option.rect.center().x() - w / 2, option.rect.center().y() - h / 2, w, h);
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
        }
        painter->restore();
        return;
    }

    const auto* tree = qobject_cast<const QTreeView*>(widget);
    // Outside a QTreeView the row counts as collapsed, and its image then depends on selection
    // alone.
    const bool expanded = tree != nullptr && tree->isExpanded(index.siblingAtColumn(0));
    const QPixmap image = OutlineRowImage(imageFor(index, selected, expanded));
    // Pixmap sizes are in device pixels, while the painter places things in logical ones, hence
    // the division.
    const int imageHeight = image.height() / int(image.devicePixelRatio());
    const int imageWidth = image.width() / int(image.devicePixelRatio());
    const QRect cell = option.rect;
    // An odd leftover pixel goes above the image: a 19-pixel cell with a 16-pixel image gives 1.5,
    // rounded up to 2.
    painter->drawPixmap(cell.x() + kGap, cell.y() + int(std::ceil((cell.height() - imageHeight) / 2.0)), image);

    QRect text = cell.adjusted(kGap + imageWidth + kGap, 0, 0, 0);
    painter->setPen(selected ? QColor(Qt::blue) : QColor(Qt::black));
    // A name too long for its column is elided by whole characters.
    m_text.draw(painter, text, Qt::AlignLeft, index.data(Qt::DisplayRole).toString(),
                fontFor(option.font, index, selected));
    painter->restore();
}

QSize GroupOutlineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() != GroupOutlineModel::NameColumn)
        return {QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth) + 2 * kGap, kRowHeight};
    // Measured as if selected, so a group name already has room for its bold form and the column
    // need not grow on selection.
    QFont font = fontFor(option.font, index, true);
    const int textWidth = m_text.width(index.data(Qt::DisplayRole).toString(), font);
    return {kGap + kImageSize + kGap + textWidth + kGap, kRowHeight};
}
