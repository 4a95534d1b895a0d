/*
 * Keeps the tree's two links in step: the parent's vector owns a child, which points back with a
 * plain pointer.
 */
#include "CQuKNode.h"

CQuKNode::CQuKNode(QString name, int type, int tag)
    : m_itemName(std::move(name))
    , m_type(type)
    , m_tag(tag)
{
}

CQuKNode* CQuKNode::addChild(std::unique_ptr<CQuKNode> child)
{
    // Must come before the move, which leaves `child` empty.
    child->m_parent = this;
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

CQuKNode* CQuKNode::childAtIndexw(int index) const
{
    // Testing the sign first keeps -1 from becoming a huge size_t index.
    return index >= 0 && index < int(m_children.size()) ? m_children[size_t(index)].get() : nullptr;
}

int CQuKNode::row() const
{
    if (m_parent == nullptr)
        return 0;
    for (int i = 0; i < m_parent->childrenCount(); ++i)
        if (m_parent->m_children[size_t(i)].get() == this)
            return i;
    return 0;
}
