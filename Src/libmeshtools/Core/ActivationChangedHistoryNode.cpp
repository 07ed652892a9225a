/*
 * Records a tool's activation or deactivation as a history entry that holds just a label and a
 * flag.
 */
#include "Core/ActivationChangedHistoryNode.h"

namespace fc {

ActivationChangedHistoryNode::ActivationChangedHistoryNode(const char* pToolClass, bool bActivated)
    : m_pToolClass(pToolClass), m_bActivated(bActivated)
{
}

int32_t ActivationChangedHistoryNode::GetType() const { return 1; }

std::string ActivationChangedHistoryNode::Describe() const
{
    // Starting from a std::string makes each + concatenate; two bare char pointers cannot be
    // added.
    return std::string("[") + m_pToolClass + " - ActivationChanged (" + (m_bActivated ? "Activated" : "Deactivated") +
           ")]";
}

void ActivationChangedHistoryNode::Apply(const std::shared_ptr<Tool>&, bool) {}

}  // namespace fc
