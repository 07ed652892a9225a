#pragma once
// Draws the view of an active interior-surface tool ("Generate Complex"):
// the target see-through (x-ray) so that the interior surfaces inside show,
// each interior surface of the tool's result (the current one in the
// highlight colour, the others in their group colours), what the tool UI
// hovers, and every border loop in the colour of its mode: none dark grey,
// fill light blue, either offset green; the current border's vertices as red
// points. Before any result (or after a failed computation) the target is
// drawn in the error colour (colour mode 3) through the x-ray shader.
//
// The x-ray shader's "xray_min_transparency" is 0.3 only while the target is
// drawn; every renderer flag the passes change is put back. No cache: every
// pass reads the tool, its operator and the UI anew; the tool computes the
// surfaces in the frame's update step (PreRenderUpdate), and no pass
// computes them. UI thread only.

#include <memory>

#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class CreateInteriorSurfaceTool;
class MeshSORenderer;

class CreateInteriorSurfaceToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    CreateInteriorSurfaceToolRenderer();
    CreateInteriorSurfaceToolRenderer(const std::shared_ptr<CreateInteriorSurfaceTool>& pTool,
                                      const std::shared_ptr<MeshSORenderer>& pTargetRenderer);
    ~CreateInteriorSurfaceToolRenderer() override;

    /// A renderer over the target's mesh renderer. Reported and none: a tool
    /// of another kind ("pTool"), a target without a renderer ("pSORen") or
    /// with one that is no mesh renderer ("pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    /// The target (x-ray) and the interior surfaces.
    void Render(Renderer* pRenderer) override;
    /// The hovered region and border, then the border loops.
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;
    void OnCameraChanged() override;
    void OnSettingsChanged() override;
    /// False.
    bool CanReuseLastFrame() override;

    /// The border loops, in the colours of their modes.
    void DrawBoundaryLoops(Renderer* pRenderer);

private:
    void DrawTargetXRay(Renderer* pRenderer, bool bHasResult);

    std::weak_ptr<CreateInteriorSurfaceTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pTargetRenderer;
};

}  // namespace fc
