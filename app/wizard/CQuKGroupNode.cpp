/*
 * Builds and walks the owned row tree: addChild takes ownership and sets the parent link, which
 * row() later uses to find the node's place.
 */
#include "CQuKGroupNode.h"

CQuKGroupNode::CQuKGroupNode(QString name, int t)
    : itemNamee(std::move(name))
    , type(t)
{
}

CQuKGroupNode* CQuKGroupNode::addChild(std::unique_ptr<CQuKGroupNode> child)
{
    child->m_parent = this;
    children.push_back(std::move(child));
    return children.back().get();
}

CQuKGroupNode* CQuKGroupNode::childAtIndx(int index) const
{
    return index >= 0 && index < int(children.size()) ? children[size_t(index)].get() : nullptr;
}

int CQuKGroupNode::sum() const
{
    int total = int(itemNamee.size());
    for (const auto& child : children)
        total += child->sum();
    return total;
}

int CQuKGroupNode::row() const
{
    // No index is stored, so each call searches the siblings for this node.
    if (m_parent == nullptr)
        return 0;
    for (size_t i = 0; i < m_parent->children.size(); ++i)
        if (m_parent->children[i].get() == this)
            return int(i);
    return 0;
}
