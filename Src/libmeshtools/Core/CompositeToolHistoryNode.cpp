/*
 * Bundles several tool nodes into one history entry by forwarding Describe and Apply to the
 * children in list order.
 */
#include "Core/CompositeToolHistoryNode.h"

namespace fc {

CompositeToolHistoryNode::CompositeToolHistoryNode(int32_t nType) : m_nType(nType) {}

int32_t CompositeToolHistoryNode::GetType() const { return m_nType; }

std::string CompositeToolHistoryNode::Describe() const
{
    std::string s = "[CompositeNode: ";
    // GetChildren hands out the list for writing, so null entries are possible and skipped; no
    // children gives "[CompositeNode:  ]".
    for (const std::shared_ptr<ToolHistoryNode>& pChild : m_vChildren) {
        if (pChild != nullptr) {
            s += pChild->Describe();
        }
    }
    return s + " ]";
}

void CompositeToolHistoryNode::Apply(const std::shared_ptr<Tool>& pTool, bool bRedo)
{
    for (const std::shared_ptr<ToolHistoryNode>& pChild : m_vChildren) {
        if (pChild != nullptr) {
            pChild->Apply(pTool, bRedo);
        }
    }
}

}  // namespace fc
