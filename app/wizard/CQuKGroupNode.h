// CQuKGroupNode: one row of a group tree, the tree the group editors show and edit. The root is
// the group (type 0); its children are the channels the group's loudspeakers carry (type 1), in
// channel order; under each channel come the loudspeakers that carry it: a subwoofer (2 a member
// for this channel, -2 not) or a monitor (3 a member, -3 not), labelled "name, model, serial".
// A node owns its children, which keep the order in which they were added.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class CQuKGroupNode {
public:
    enum Type { GroupRoot = 0, ChannelNode = 1, SubMember = 2, SubNotMember = -2, MonMember = 3, MonNotMember = -3 };

    CQuKGroupNode() = default;
    CQuKGroupNode(QString name, int type);
    CQuKGroupNode(const CQuKGroupNode&) = delete;
    CQuKGroupNode& operator=(const CQuKGroupNode&) = delete;

    void setItemName(const QString& name) { itemNamee = name; }
    const QString& itemName() const { return itemNamee; }
    void setItemType(int t) { type = t; }
    int itemType() const { return type; }

    // Appends `child`, which the node owns from then on, and returns it.
    CQuKGroupNode* addChild(std::unique_ptr<CQuKGroupNode> child);
    CQuKGroupNode* childAtIndx(int index) const;
    int childrenCount() const { return int(children.size()); }
    bool expandable() const { return !children.empty(); }
    // The characters of this node's label and of every label below it.
    int sum() const;

    CQuKGroupNode* parent() const { return m_parent; }
    // This node's index among its parent's children (0 for the root).
    int row() const;

    // A loudspeaker row that is a member (2 or 3).
    bool isMember() const { return type == SubMember || type == MonMember; }
    bool isLoudspeaker() const { return type >= SubMember || type <= SubNotMember; }

private:
    std::vector<std::unique_ptr<CQuKGroupNode>> children;
    QString itemNamee;
    int type = GroupRoot;
    CQuKGroupNode* m_parent = nullptr;
};
