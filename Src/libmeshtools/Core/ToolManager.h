#pragma once
// The tool manager of one tools context.
//
// So far it holds the services that tools consult through Tool: the action
// history their steps go to, the view camera, the error handler they report
// to, and the registry of tool builders. Activation and the tool stack, the
// manager's own history nodes, sequence actions, the selection summary and
// unit conversions are still to come, and will live here.
//
// Held by a shared pointer; tools keep a weak reference to it. Used on the UI
// thread only.

#include <memory>
#include <utility>

namespace xgm {
class Camera;
}  // namespace xgm

namespace fc {

class ActionHistory;
class ToolErrorHandler;
class ToolRegistry;

class ToolManager : public std::enable_shared_from_this<ToolManager>
{
public:
    /// A new tool registry and a GenericToolErrorHandler; no history, no camera.
    ToolManager();
    virtual ~ToolManager();

    ToolManager(const ToolManager&) = delete;
    ToolManager& operator=(const ToolManager&) = delete;

    /// The history of the manager's context (a weak reference: the context owns it).
    void SetActionHistory(std::weak_ptr<ActionHistory> pHistory) { m_pHistory = std::move(pHistory); }
    /// Empty before SetActionHistory or after the history is gone.
    std::shared_ptr<ActionHistory> GetActionHistory() const { return m_pHistory.lock(); }

    /// The builders of the context's tool types, made with the manager.
    std::shared_ptr<ToolRegistry> GetToolRegistry() const { return m_pToolRegistry; }

    /// The view camera that tools read; the 3D view sets it.
    std::shared_ptr<xgm::Camera> GetCamera() const { return m_pCamera; }
    void SetCamera(const std::shared_ptr<xgm::Camera>& pCamera) { m_pCamera = pCamera; }

    /// The handler tools report errors to; never empty (setting an empty one
    /// is reported and keeps the current handler).
    std::shared_ptr<ToolErrorHandler> GetErrorHandler() const { return m_pErrorHandler; }
    void SetErrorHandler(const std::shared_ptr<ToolErrorHandler>& pHandler);

private:
    std::weak_ptr<ActionHistory> m_pHistory;
    std::shared_ptr<xgm::Camera> m_pCamera;
    std::shared_ptr<ToolRegistry> m_pToolRegistry;
    std::shared_ptr<ToolErrorHandler> m_pErrorHandler;
};

}  // namespace fc
