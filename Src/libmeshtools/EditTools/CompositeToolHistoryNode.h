#pragma once
// A tool history node made of several tool nodes that undo and redo as one:
// redo applies them in order, undo in reverse order. Its type is given by
// the tool that makes it (0 makes it close an interaction, 1 does not).

#include <memory>
#include <string>
#include <vector>

#include "Core/HistoryNode.h"

namespace fc {

class CompositeToolHistoryNode : public ToolHistoryNode
{
public:
    explicit CompositeToolHistoryNode(int32_t nType) : m_nType(nType) {}

    void AddNode(const std::shared_ptr<ToolHistoryNode>& pNode) { m_vNodes.push_back(pNode); }
    const std::vector<std::shared_ptr<ToolHistoryNode>>& GetNodes() const { return m_vNodes; }

    int32_t GetType() const override { return m_nType; }
    /// "[CompositeNode: " followed by the children's descriptions and " ]".
    std::string Describe() const override;
    void Apply(const std::shared_ptr<Tool>& pTool, bool bRedo) override;

private:
    int32_t m_nType;
    std::vector<std::shared_ptr<ToolHistoryNode>> m_vNodes;
};

}  // namespace fc
