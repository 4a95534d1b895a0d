// CQuKNode: one row of the main window's group outline: the top row "Groups", a group, or a
// channel of a group. A node owns its children; a channel row also keeps the engine's channel
// number (its tag), read with the outline's other values when the tree was built.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class CQuKNode {
public:
    enum Type { Group = 1, Channel = 2 }; // the top row is a group too

    CQuKNode(QString name, int type, int tag = -1);
    CQuKNode(const CQuKNode&) = delete;
    CQuKNode& operator=(const CQuKNode&) = delete;

    void setItemName(const QString& name) { m_itemName = name; }
    const QString& itemName() const { return m_itemName; }
    void setItemType(int type) { m_type = type; }
    int itemType() const { return m_type; }
    int state() const { return m_state; } // solo: 1 soloed, 0 not
    void setState(int state) { m_state = state; }
    int mute() const { return m_mute; } // 1 muted, 0 not
    void setMute(int mute) { m_mute = mute; }
    // The engine's channel number of a channel row (what SoloChannel and MuteChannel take).
    int tag() const { return m_tag; }

    // Appends `child` and returns it.
    CQuKNode* addChild(std::unique_ptr<CQuKNode> child);
    CQuKNode* childAtIndexw(int index) const;
    int childrenCount() const { return int(m_children.size()); }
    // Removes every child (the node itself stays).
    void removeNode() { m_children.clear(); }
    bool expandable() const { return !m_children.empty(); }

    CQuKNode* parent() const { return m_parent; }
    // This node's index among its parent's children (0 for the top row).
    int row() const;

private:
    QString m_itemName;
    int m_type = Group;
    int m_state = 0;
    int m_mute = 0;
    int m_tag = -1;
    CQuKNode* m_parent = nullptr;
    std::vector<std::unique_ptr<CQuKNode>> m_children;
};
