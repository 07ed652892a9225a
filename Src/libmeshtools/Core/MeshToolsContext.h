#pragma once
// One scene with the services that edit it: the context creates and owns
// the Scene, the ToolManager, the ActionHistory and the mutex that guards
// tool execution. Everything that holds the context reaches the others
// through it.
//
// Made in two steps, because what it creates refers back to it: construct it
// in a shared pointer, then call Initialize (scene, tool manager, history and
// a placeholder mutex, in that order). The application installs a real mutex
// with SetMutex right after. The scene and the tool manager get the history
// (weakly), the history gets the manager and the scene as the targets of its
// tool and scene actions (weakly), and the manager refers to the context
// weakly: the context is the only owner, so releasing it releases all three.
//
// Built and changed on the UI thread only.

#include <memory>

namespace xgm {
class IMutex;
}  // namespace xgm

namespace fc {

class ActionHistory;
class Scene;
class ToolManager;

class MeshToolsContext : public std::enable_shared_from_this<MeshToolsContext>
{
public:
    /// Empty: every accessor answers empty until Initialize.
    MeshToolsContext();
    /// Writes "[~MeshToolsContext] context destroyed\n" to the debug output.
    virtual ~MeshToolsContext();

    MeshToolsContext(const MeshToolsContext&) = delete;
    MeshToolsContext& operator=(const MeshToolsContext&) = delete;

    /// Creates the scene (its modified flag cleared), the tool manager, the
    /// action history and the placeholder mutex, in that order, and ties them
    /// together. Derived contexts call it first. The context must be held by
    /// a shared pointer.
    virtual void Initialize();
    /// Completes a pending asynchronous parameter change of the active tool.
    virtual void CompleteActiveToolChange();
    /// Forwards to the tool manager's notification hook.
    virtual void NotifyToolManager();

    std::shared_ptr<Scene> GetScene() const { return m_pScene; }
    std::shared_ptr<ToolManager> GetToolManager() const { return m_pToolManager; }
    std::shared_ptr<ActionHistory> GetActionHistory() const { return m_pActionHistory; }

    /// Replaces the mutex (the previous one is released).
    void SetMutex(const std::shared_ptr<xgm::IMutex>& pMutex);
    /// Lock / Unlock of the installed mutex. Until a real one is installed the
    /// placeholder reports each call and locks nothing.
    void LockMutex();
    void UnlockMutex();

private:
    std::shared_ptr<Scene> m_pScene;
    std::shared_ptr<ToolManager> m_pToolManager;
    std::shared_ptr<ActionHistory> m_pActionHistory;
    std::shared_ptr<xgm::IMutex> m_pMutex;
};

}  // namespace fc
