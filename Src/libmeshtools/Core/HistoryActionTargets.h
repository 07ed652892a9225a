#pragma once
// What the action history needs from the two places that apply its entries.
// The tool manager implements IToolActionTarget and the scene
// ISceneActionTarget; the tools context hands both to the history it creates.

#include <cstdint>
#include <memory>

namespace fc {

class HistoryNode;

/// The tool manager as the action history sees it.
class IToolActionTarget
{
public:
    virtual ~IToolActionTarget() = default;

    virtual bool HasActiveTool() = 0;
    /// Tool type id of the active tool (2 is the face-selection tool). Asked
    /// only while a tool is active.
    virtual int32_t GetActiveToolType() = 0;
    /// Whether the active tool is transient. Asked only while a tool is active.
    virtual bool IsActiveToolTransient() = 0;

    /// Applies the node of a ToolAction entry backward / forward.
    virtual void UndoToolAction(const std::shared_ptr<HistoryNode>& pNode) = 0;
    virtual void RedoToolAction(const std::shared_ptr<HistoryNode>& pNode) = 0;
    /// An undo, a redo or a step backward has applied all its entries (called
    /// once, after the outermost one, with IsInUndoRedo() false again).
    virtual void OnHistoryStepDone() {}
};

/// The scene as the action history sees it.
class ISceneActionTarget
{
public:
    virtual ~ISceneActionTarget() = default;

    /// Applies the node of a SceneAction entry backward / forward.
    virtual void UndoSceneAction(const std::shared_ptr<HistoryNode>& pNode) = 0;
    virtual void RedoSceneAction(const std::shared_ptr<HistoryNode>& pNode) = 0;
};

}  // namespace fc
