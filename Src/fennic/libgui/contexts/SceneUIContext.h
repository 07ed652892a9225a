#pragma once
// A tools context as the 3D view shows it: besides the scene, tool manager,
// history and mutex of MeshToolsContext it owns the scene renderer that draws
// the scene, the tool input handler the view offers input to, the live
// analysis manager and the live-mesh manager.
//
// Made in two steps like its base: construct it in a shared pointer, then
// Initialize. The scene renderer and the live analysis and live-mesh managers
// hold the context by shared pointer, so the context and they keep each other alive
// until Shutdown drops them; the collection that owns the context shuts it
// down when it goes.
//
// UI thread only.

#include <memory>
#include <string>

#include "Core/MeshToolsContext.h"

namespace fc {

class HelpDatabase;
class LiveAnalysisManager;
class LiveMeshManager;
class SceneRenderer;
class ToolManagerInputHandler;

class SceneUIContext : public MeshToolsContext
{
public:
    explicit SceneUIContext(const std::string& sName);
    ~SceneUIContext() override;

    /// The base's Initialize, then the scene renderer (handed a shared
    /// pointer to this context), the help database, the tool input handler
    /// (initialized: it follows the tool stack and is the tool manager's error
    /// handler), the live analysis manager and the live-mesh manager, in that
    /// order. The scene renderer thus hears of a change of the tool stack
    /// before the input handler does. Last, the tool manager gets the shared
    /// ProgressTrackingExecutor: its long jobs run in a progress window.
    void Initialize() override;
    /// Drops the scene renderer and the live analysis manager (which stops its
    /// thread), shuts the live-mesh manager down (its threads stop, its ports
    /// close) and drops it, so that nothing keeps the context alive any more. The context
    /// shows nothing afterwards.
    virtual void Shutdown();

    const std::string& GetName() const { return m_sName; }
    std::shared_ptr<SceneRenderer> GetSceneRenderer() const { return m_pSceneRenderer; }
    std::shared_ptr<ToolManagerInputHandler> GetToolManagerInputHandler() const { return m_pInputHandler; }
    /// Replaces the input handler the view offers input to (tests install a
    /// recording one); the first stays the tool manager's error handler.
    void SetToolManagerInputHandler(const std::shared_ptr<ToolManagerInputHandler>& pHandler);
    std::shared_ptr<LiveAnalysisManager> GetLiveAnalysisManager() const { return m_pLiveAnalysisManager; }
    /// The texts shown about this context's tools (filled at start-up).
    std::shared_ptr<HelpDatabase> GetHelpDatabase() const { return m_pHelpDatabase; }
    /// The context's live-mesh ports; the main window's live timer calls its
    /// Update every 15 ms.
    std::shared_ptr<LiveMeshManager> GetLiveMeshManager() const { return m_pLiveMeshManager; }

private:
    std::string m_sName;
    // Released in reverse: the live-mesh manager first, the scene renderer last.
    std::shared_ptr<SceneRenderer> m_pSceneRenderer;
    std::shared_ptr<ToolManagerInputHandler> m_pInputHandler;
    std::shared_ptr<HelpDatabase> m_pHelpDatabase;
    std::shared_ptr<LiveAnalysisManager> m_pLiveAnalysisManager;
    std::shared_ptr<LiveMeshManager> m_pLiveMeshManager;
};

}  // namespace fc
