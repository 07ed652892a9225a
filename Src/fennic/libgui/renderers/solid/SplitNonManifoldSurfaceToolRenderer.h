#pragma once
// Draws the result of the split-non-manifold-surface tool: the mesh of every
// piece the tool's operator makes, in list order and in the renderer's main
// colour, under the default override shader of type 1 (x-ray). Nothing is
// drawn over the scene or on top. The 3D pass marks the renderer drawn; a
// camera or view-setting change clears the mark until the next 3D pass, and
// NeedsRedraw tells the mark. The tool splits the pieces in the frame's
// update step (PreRenderUpdate); the pass only draws them. UI thread only.

#include <memory>

#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class MeshSORenderer;
class SplitNonManifoldSurfaceTool;

class SplitNonManifoldSurfaceToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    SplitNonManifoldSurfaceToolRenderer();
    SplitNonManifoldSurfaceToolRenderer(const std::shared_ptr<SplitNonManifoldSurfaceTool>& pTool,
                                        const std::shared_ptr<MeshSORenderer>& pMeshSORenderer);
    ~SplitNonManifoldSurfaceToolRenderer() override;

    /// A renderer over the source object's mesh renderer. Reported and none:
    /// a tool of another kind ("pTool"), a source without a renderer
    /// ("pSORen") or with one that is no mesh renderer ("pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;
    void OnCameraChanged() override;
    void OnSettingsChanged() override;
    /// The frame drawn by the last 3D pass still holds.
    bool CanReuseLastFrame() override { return m_bDrawn; }
    bool NeedsRedraw() const { return m_bDrawn; }

private:
    std::weak_ptr<SplitNonManifoldSurfaceTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pMeshSORenderer;
    bool m_bDrawn = false;
};

}  // namespace fc
