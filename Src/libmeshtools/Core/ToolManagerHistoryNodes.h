#pragma once
// The steps the tool manager records of its own: stack changes, activation
// changes, transient-tool activations and pending sequence actions. All four
// are application state and are pushed as tool actions; the manager undoes and
// redoes them itself (ToolManager::UndoToolAction / RedoToolAction).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/HistoryNode.h"

namespace fc {

class ToolSequenceAction;

/// A tool of a type was activated or deactivated.
class ToolActivationChangeHistoryNode : public HistoryNode
{
public:
    ToolActivationChangeHistoryNode(int32_t nToolType, bool bActivated)
        : m_nToolType(nToolType), m_bActivated(bActivated)
    {
    }

    int32_t GetType() const override;
    /// "[ToolManager - Activation Changed - Activated FACE_SELECTION_TOOL]"
    std::string Describe() const override;

    int32_t GetToolType() const { return m_nToolType; }
    bool IsActivated() const { return m_bActivated; }

private:
    int32_t m_nToolType;
    bool m_bActivated;
};

/// A tool was pushed on or popped off the stack, with the IDs of the objects
/// it was made for, so that it can be built again.
class ToolStackChangeHistoryNode : public HistoryNode
{
public:
    ToolStackChangeHistoryNode(bool bPushed, bool bTransient, int32_t nToolType, std::vector<int32_t> vObjectIDs)
        : m_bPushed(bPushed), m_bTransient(bTransient), m_nToolType(nToolType), m_vObjectIDs(std::move(vObjectIDs))
    {
    }

    int32_t GetType() const override;
    /// "[ToolManager - Stack Changed - Pushed FACE_SELECTION_TOOL]"
    std::string Describe() const override;

    bool IsPushed() const { return m_bPushed; }
    bool IsTransient() const { return m_bTransient; }
    int32_t GetToolType() const { return m_nToolType; }
    const std::vector<int32_t>& GetObjectIDs() const { return m_vObjectIDs; }

private:
    bool m_bPushed;
    bool m_bTransient;
    int32_t m_nToolType;
    std::vector<int32_t> m_vObjectIDs;
};

/// A sequence action was made pending or taken; holds its own clone.
class ToolSequenceActionChangedHistoryNode : public HistoryNode
{
public:
    ToolSequenceActionChangedHistoryNode(bool bPushed, std::shared_ptr<ToolSequenceAction> pAction)
        : m_bPushed(bPushed), m_pAction(std::move(pAction))
    {
    }

    int32_t GetType() const override;
    /// "[ToolManager - ToolSequenceAction Change - Pushed SetSelection]"
    std::string Describe() const override;

    bool IsPushed() const { return m_bPushed; }
    const std::shared_ptr<ToolSequenceAction>& GetAction() const { return m_pAction; }

private:
    bool m_bPushed;
    std::shared_ptr<ToolSequenceAction> m_pAction;
};

/// A transient tool was activated (transient tools record no deactivation).
class TransientToolActivatedHistoryNode : public HistoryNode
{
public:
    explicit TransientToolActivatedHistoryNode(int32_t nToolType) : m_nToolType(nToolType) {}

    int32_t GetType() const override;
    /// "[ToolManager - Transient Tool Activated]"
    std::string Describe() const override;

    int32_t GetToolType() const { return m_nToolType; }

private:
    int32_t m_nToolType;
};

}  // namespace fc
