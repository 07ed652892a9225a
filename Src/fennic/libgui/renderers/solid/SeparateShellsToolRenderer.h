#pragma once
// Draws the view of an active separate-shells tool: only the tool's target
// object, drawn as its own renderer draws it outside any pass, while the
// scene renderer leaves every scene object out (HidesSceneObjects). Nothing
// is drawn over the scene or on top, and every frame is drawn anew. UI
// thread only.

#include <memory>

#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class MeshSORenderer;
class SeparateShellsTool;

class SeparateShellsToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    SeparateShellsToolRenderer();
    SeparateShellsToolRenderer(const std::shared_ptr<SeparateShellsTool>& pTool,
                               const std::shared_ptr<MeshSORenderer>& pMeshSORenderer);
    ~SeparateShellsToolRenderer() override;

    /// A renderer over the target's mesh renderer. Reported and none: a tool
    /// of another kind ("m_pTool"), a target without a renderer ("pSORen") or
    /// with one that is no mesh renderer ("pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    /// The target, with zero-initialised flags.
    void Render(Renderer* pRenderer) override;
    /// Nothing.
    void RenderOverlay(Renderer* pRenderer) override;
    /// Nothing.
    void RenderOnTop(Renderer* pRenderer) override;
    void OnCameraChanged() override;
    void OnSettingsChanged() override;
    /// False: every frame is drawn.
    bool CanReuseLastFrame() override;
    /// True: the scene's objects are left out.
    bool HidesSceneObjects() override;

private:
    std::shared_ptr<SeparateShellsTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pMeshSORenderer;
};

}  // namespace fc
