/*
 * Replays tool-state changes for undo and redo. The history node picks the direction and hands the
 * tool to its change, and a composite passes the call on to its children.
 */
#include "Core/ToolStateChange.h"

#include <utility>

#include "Core/MeshToolsAssert.h"

namespace fc {

bool ToolStateCompositeChange::Apply(const std::shared_ptr<Tool>& pTool)
{
    bool bAllApplied = true;
    for (const std::shared_ptr<ToolStateChange>& pChange : m_vChanges) {
        // The call stands left of &&, so an earlier failure cannot skip it: with answers true,
        // false, true all three children run and the result is false.
        bAllApplied = pChange->Apply(pTool) && bAllApplied;
    }
    return bAllApplied;
}

bool ToolStateCompositeChange::Revert(const std::shared_ptr<Tool>& pTool)
{
    // Newest first: a later child may rest on what an earlier one did (a
    // handle moved after it was added), so it has to be taken back first.
    bool bAllReverted = true;
    for (auto it = m_vChanges.rbegin(); it != m_vChanges.rend(); ++it) {
        bAllReverted = (*it)->Revert(pTool) && bAllReverted;
    }
    return bAllReverted;
}

std::string ToolStateCompositeChange::Describe() const
{
    std::string sText = "{ [CompositeChange] ";
    for (const std::shared_ptr<ToolStateChange>& pChange : m_vChanges) {
        sText += pChange->Describe();
        sText += ' ';
    }
    sText += '}';
    return sText;
}

void ToolStateCompositeChange::Add(const std::shared_ptr<ToolStateChange>& pChange)
{
    fcASSERT(pChange != nullptr);
    // Apply, Revert and Describe use the children without a null test, so no null may enter the
    // list.
    if (pChange != nullptr) {
        m_vChanges.push_back(pChange);
    }
}

ToolStateChangedHistoryNode::ToolStateChangedHistoryNode(int32_t nType, std::shared_ptr<ToolStateChange> pChange)
    : m_nType(nType), m_pChange(std::move(pChange))
{
}

int32_t ToolStateChangedHistoryNode::GetType() const { return m_nType; }

std::string ToolStateChangedHistoryNode::Describe() const
{
    // A node without a change yields "[ToolStateChanged - ]".
    return "[ToolStateChanged - " + (m_pChange ? m_pChange->Describe() : std::string()) + "]";
}

void ToolStateChangedHistoryNode::Apply(const std::shared_ptr<Tool>& pTool, bool bRedo)
{
    // A node without a change does nothing in either direction.
    if (!m_pChange) {
        return;
    }
    if (bRedo) {
        m_pChange->Apply(pTool);
    } else {
        m_pChange->Revert(pTool);
    }
}

}  // namespace fc
