#pragma once
// The recorded changes that the action history undoes and redoes.
//
// A HistoryNode is one change. Tools record ToolHistoryNodes and apply them to
// themselves; scene objects record SOHistoryNodes, which the scene hands back
// to the object with the node's object ID; the scene records its own nodes for
// object existence, selection, names, projection target and scene transform.
// The history wraps every node in an ActionHistoryNode that says who applies
// it, and closes each user interaction with an InteractionGuardHistoryNode.

#include <cstdint>
#include <memory>
#include <string>

namespace fc {

class SceneObject;
class Tool;

/// State type of a node (HistoryNode::GetType). Undo and redo stop on
/// interaction-state nodes: the guards, selection changes of the selection
/// tools and most parameter changes. Scene, scene-object and tool-stack
/// changes are application state.
enum HistoryStateType : int32_t
{
    InteractionState = 0,
    ApplicationState = 1
};

/// Who applies an action-history entry.
enum ActionKind : int32_t
{
    ControlAction = 0,  ///< an interaction guard; applying it changes nothing
    ToolAction = 1,     ///< a tool's node, applied through the tool manager
    SceneAction = 2     ///< a node of the scene or one of its objects, applied through the scene
};

/// One undoable change.
class HistoryNode
{
public:
    virtual ~HistoryNode();

    /// InteractionState or ApplicationState.
    virtual int32_t GetType() const = 0;
    /// Names the change in diagnostic lines.
    virtual std::string Describe() const = 0;
    /// Bytes of memory the node holds (mesh copies, vertex arrays and the
    /// like); what the undo budget counts. 0 in the base.
    virtual uint64_t GetSizeBytes() const;
};

/// A change that belongs to a tool.
class ToolHistoryNode : public HistoryNode
{
public:
    /// Applies the change to the tool: forward when bRedo, backward otherwise.
    virtual void Apply(const std::shared_ptr<Tool>& pTool, bool bRedo) = 0;
};

/// A change of one scene object, found again by its ID when the node is applied.
class SOHistoryNode : public HistoryNode
{
public:
    explicit SOHistoryNode(int32_t nSceneObjectID) : m_nSceneObjectID(nSceneObjectID) {}

    int32_t GetSceneObjectID() const { return m_nSceneObjectID; }

    /// Applies the change to the object: forward when bRedo, backward otherwise.
    virtual void Apply(const std::shared_ptr<SceneObject>& pObject, bool bRedo) = 0;

private:
    int32_t m_nSceneObjectID;
};

/// The marker that closes one user interaction: interaction state,
/// "[InteractionGuard]", no bytes.
class InteractionGuardHistoryNode : public HistoryNode
{
public:
    int32_t GetType() const override;
    std::string Describe() const override;
};

/// One entry of the action history: the kind (ActionKind) and the node.
class ActionHistoryNode
{
public:
    ActionHistoryNode(int32_t nKind, std::shared_ptr<HistoryNode> pNode) : m_nKind(nKind), m_pNode(std::move(pNode)) {}
    virtual ~ActionHistoryNode();

    int32_t GetKind() const { return m_nKind; }
    std::shared_ptr<HistoryNode> GetNode() const { return m_pNode; }

private:
    int32_t m_nKind;
    std::shared_ptr<HistoryNode> m_pNode;
};

}  // namespace fc
