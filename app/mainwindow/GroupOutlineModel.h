// The main window's group outline: the item model over CQuKNode (the top row "Groups", its groups,
// the channels of each group) with its three columns, the name ("groupoutline"), solo ("But1") and
// mute ("But2"); and the delegate that draws a row: the row's image left of its name, a check box
// in the solo and mute columns of a channel row.
//
// GUI thread only. The tree is filled by its controller (CQuKSystemController, GroupOutline.cpp)
// from what one EngineWorker job read from the engine.
#pragma once

#include "CQuKNode.h"
#include "OneLineText.h"

#include <QAbstractItemModel>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

class GroupOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { NameColumn = 0, SoloColumn = 1, MuteColumn = 2, ColumnCount = 3 };
    // headerData(section, Qt::Horizontal, IdentifierRole): "groupoutline", "But1", "But2".
    static constexpr int IdentifierRole = Qt::UserRole + 1;
    // data(index, NodeTypeRole): the node's type (1 group, 2 channel).
    static constexpr int NodeTypeRole = Qt::UserRole + 2;

    explicit GroupOutlineModel(QObject* parent = nullptr);
    ~GroupOutlineModel() override;

    CQuKNode* rootNode() const { return m_root.get(); }
    CQuKNode* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const CQuKNode* node, int column = NameColumn) const;

    // Empties the tree below the top row, lets `fill` add to it, and resets the views.
    void rebuild(const std::function<void(CQuKNode* root)>& fill);
    // Whether the solo (mute) column shows the node states now; while it does not, it shows off.
    void setShownStates(std::function<bool(int column)> shown) { m_shown = std::move(shown); }
    // `child` appended under `parent`, the views told.
    CQuKNode* addChild(CQuKNode* parent, std::unique_ptr<CQuKNode> child);
    // The solo and mute cells of `group`'s channels changed.
    void statesChanged(const CQuKNode* group);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::unique_ptr<CQuKNode> m_root;
    std::function<bool(int column)> m_shown;
};

// The four row images, drawn here: the top row, a group that is expanded or selected, another
// group, a channel.
enum class OutlineImage { Groups, SelectedGroup, Group, Channel };
QPixmap OutlineRowImage(OutlineImage which);

// Draws a row of the group outline (the name cell: image, gap of 3, name; the solo and mute cells
// of a channel: a check box). The selected row is white with a blue name, bold for a group.
class GroupOutlineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kGap = 3;
    static constexpr int kRowHeight = 20;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The image a row shows, as the view has it now.
    static OutlineImage imageFor(const QModelIndex& index, bool selected, bool expanded);
    // The name cell's font: a group (or the top row) bold while selected.
    static QFont fontFor(const QFont& base, const QModelIndex& index, bool selected);

private:
    mutable KvtOneLineText m_text;
};
