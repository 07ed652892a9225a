/*
 * Gives the tool manager's own history nodes their type code and a one-line text in brackets. The
 * texts are built on demand from the fields stored when the step was recorded, so they need
 * neither the tool nor the manager, and the stack and sequence nodes share one helper for the
 * direction of the step.
 */
#include "Core/ToolManagerHistoryNodes.h"

#include "Core/Tool.h"
#include "Core/ToolSequenceAction.h"

namespace fc {

namespace {

const char* PushedOrPopped(bool bPushed) { return bPushed ? "Pushed" : "Popped"; }

}  // namespace

int32_t ToolActivationChangeHistoryNode::GetType() const { return ApplicationState; }

std::string ToolActivationChangeHistoryNode::Describe() const
{
    return std::string("[ToolManager - Activation Changed - ") + (m_bActivated ? "Activated" : "Deactivated") + " " +
           Tool::TypeToString(m_nToolType) + "]";
}

int32_t ToolStackChangeHistoryNode::GetType() const { return ApplicationState; }

std::string ToolStackChangeHistoryNode::Describe() const
{
    return std::string("[ToolManager - Stack Changed - ") + PushedOrPopped(m_bPushed) + " " +
           Tool::TypeToString(m_nToolType) + "]";
}

int32_t ToolSequenceActionChangedHistoryNode::GetType() const { return ApplicationState; }

std::string ToolSequenceActionChangedHistoryNode::Describe() const
{
    // A node without an action gives an empty name, so a pop then reads "[ToolManager -
    // ToolSequenceAction Change - Popped ]".
    return std::string("[ToolManager - ToolSequenceAction Change - ") + PushedOrPopped(m_bPushed) + " " +
           (m_pAction ? m_pAction->GetName() : std::string()) + "]";
}

int32_t TransientToolActivatedHistoryNode::GetType() const { return ApplicationState; }

std::string TransientToolActivatedHistoryNode::Describe() const { return "[ToolManager - Transient Tool Activated]"; }

}  // namespace fc
