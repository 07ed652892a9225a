#pragma once
// Undo records of a tool's internal state (handles, surface points,
// constraints) and the history node that carries one of them.
//
// A tool records such a change with Tool::PushToolStateChange; undo and redo
// hand it back to the tool, which reverts or re-applies it.

#include <memory>
#include <string>
#include <vector>

#include "Core/HistoryNode.h"

namespace fc {

class Tool;

/// One undoable change of a tool's internal state.
class ToolStateChange
{
public:
    virtual ~ToolStateChange() = default;

    /// Re-applies the change to the tool (redo); true on success.
    virtual bool Apply(const std::shared_ptr<Tool>& pTool) = 0;
    /// Takes the change back on the tool (undo); true on success.
    virtual bool Revert(const std::shared_ptr<Tool>& pTool) = 0;
    /// Names the change in diagnostic lines.
    virtual std::string Describe() const = 0;
};

/// Several changes recorded as one. Apply runs the children first added
/// first; Revert runs them last added first, so that a child that builds on
/// an earlier one is taken back before it. Every child runs even after one
/// failed; the answer is true only when all succeeded.
class ToolStateCompositeChange : public ToolStateChange
{
public:
    bool Apply(const std::shared_ptr<Tool>& pTool) override;
    bool Revert(const std::shared_ptr<Tool>& pTool) override;
    /// "{ [CompositeChange] " followed by each child's description and a blank, then "}".
    std::string Describe() const override;
    /// Appends a child; a null change is reported and left out.
    virtual void Add(const std::shared_ptr<ToolStateChange>& pChange);

    const std::vector<std::shared_ptr<ToolStateChange>>& GetChanges() const { return m_vChanges; }

private:
    std::vector<std::shared_ptr<ToolStateChange>> m_vChanges;
};

/// The history node of one tool-state change: applying it forward applies the
/// change, backward reverts it. "[ToolStateChanged - description]", no bytes.
class ToolStateChangedHistoryNode : public ToolHistoryNode
{
public:
    ToolStateChangedHistoryNode(int32_t nType, std::shared_ptr<ToolStateChange> pChange);

    /// The state type given at construction (Tool::PushToolStateChange gives 1).
    int32_t GetType() const override;
    std::string Describe() const override;
    void Apply(const std::shared_ptr<Tool>& pTool, bool bRedo) override;

    const std::shared_ptr<ToolStateChange>& GetChange() const { return m_pChange; }

private:
    int32_t m_nType;
    std::shared_ptr<ToolStateChange> m_pChange;
};

}  // namespace fc
