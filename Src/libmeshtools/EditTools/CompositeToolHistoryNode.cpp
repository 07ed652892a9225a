/*
 * Passes description, undo and redo on to a list of child nodes.
 */
#include "EditTools/CompositeToolHistoryNode.h"

namespace fc {

std::string CompositeToolHistoryNode::Describe() const
{
    std::string s = "[CompositeNode: ";
    for (const std::shared_ptr<ToolHistoryNode>& pNode : m_vNodes) {
        s += pNode->Describe();
    }
    return s + " ]";
}

void CompositeToolHistoryNode::Apply(const std::shared_ptr<Tool>& pTool, bool bRedo)
{
    if (bRedo) {
        for (const std::shared_ptr<ToolHistoryNode>& pNode : m_vNodes) {
            pNode->Apply(pTool, bRedo);
        }
    } else {
        // Undo runs backwards because a later child may build on what an earlier one left: A, B, C
        // are undone as C, B, A.
        for (auto it = m_vNodes.rbegin(); it != m_vNodes.rend(); ++it) {
            (*it)->Apply(pTool, bRedo);
        }
    }
}

}  // namespace fc
