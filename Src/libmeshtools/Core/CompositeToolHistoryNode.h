#pragma once
// A tool history node made of other tool nodes, so that a tool can record,
// say, its own activation together with those of the tool parts it is built
// from as one entry of the history. The owner appends the children, then
// emits the node once. Undo and redo both apply the children in the order
// they were appended (the order is not reversed for undo).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/HistoryNode.h"

namespace fc {

class CompositeToolHistoryNode : public ToolHistoryNode
{
public:
    typedef std::vector<std::shared_ptr<ToolHistoryNode>> NodeList;

    /// nType is what GetType returns.
    explicit CompositeToolHistoryNode(int32_t nType);

    int32_t GetType() const override;
    /// "[CompositeNode: " + every child's description, directly one after
    /// another + " ]".
    std::string Describe() const override;
    /// Every child applied to the same tool with the same flag, first to last.
    void Apply(const std::shared_ptr<Tool>& pTool, bool bRedo) override;

    NodeList& GetChildren() { return m_vChildren; }
    const NodeList& GetChildren() const { return m_vChildren; }

private:
    int32_t m_nType;
    NodeList m_vChildren;
};

}  // namespace fc
