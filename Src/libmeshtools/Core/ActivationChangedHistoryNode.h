#pragma once
// The history node that marks one activation or deactivation of an edit or
// object tool: "[<ToolClass> - ActivationChanged (Activated)]" or
// "(Deactivated)", state type 1. Each tool has a node class of its own,
// named after it, derived from this one.
//
// This base only marks the step: applying it (undo or redo) changes nothing
// in the tool. Tools that edit a selected area keep their triangles in the
// node and restore them (SelectedAreaActivationChangedHistoryNode).

#include <cstdint>
#include <string>

#include "Core/HistoryNode.h"

namespace fc {

class ActivationChangedHistoryNode : public ToolHistoryNode
{
public:
    /// pToolClass: the tool's class name without namespace ("BooleanTool"),
    /// a literal that outlives the node.
    ActivationChangedHistoryNode(const char* pToolClass, bool bActivated);

    /// 1 (application state).
    int32_t GetType() const override;
    std::string Describe() const override;
    /// Nothing: the node only marks the step.
    void Apply(const std::shared_ptr<Tool>& pTool, bool bRedo) override;

    bool IsActivated() const { return m_bActivated; }

private:
    const char* m_pToolClass;
    bool m_bActivated;
};

}  // namespace fc
