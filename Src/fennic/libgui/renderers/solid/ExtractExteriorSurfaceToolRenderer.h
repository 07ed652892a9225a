#pragma once
// Draws the preview of an active exterior-surface tool: the exterior surface
// it extracts, through the x-ray shader, in the renderer's default colour.
//
// The drawing changes only with the camera or the view settings, so after a
// 3D pass the view may reuse its last frame image until either changes. A
// tool without a result draws nothing and leaves the frame unreusable. UI
// thread only. The tool makes the surface in the frame's update step
// (PreRenderUpdate); the pass only draws it.

#include <memory>

#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class ExtractExteriorSurfaceTool;
class MeshSORenderer;

class ExtractExteriorSurfaceToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    ExtractExteriorSurfaceToolRenderer();
    ExtractExteriorSurfaceToolRenderer(const std::shared_ptr<ExtractExteriorSurfaceTool>& pTool,
                                       const std::shared_ptr<MeshSORenderer>& pTargetRenderer);
    ~ExtractExteriorSurfaceToolRenderer() override;

    /// A renderer bound to the target's mesh renderer. Reported and none: a
    /// tool of another kind ("pTool"), a target without a renderer ("pSORen")
    /// or with one that is no mesh renderer ("pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    /// The exterior surface, x-ray; marks the frame drawn.
    void Render(Renderer* pRenderer) override;
    void OnCameraChanged() override;
    void OnSettingsChanged() override;
    /// Whether a 3D pass drew since the last camera or settings change.
    bool CanReuseLastFrame() override;

    const std::shared_ptr<MeshSORenderer>& GetTargetRenderer() const { return m_pTargetRenderer; }

private:
    std::weak_ptr<ExtractExteriorSurfaceTool> m_pTool;
    // Bound by the factory; the target is not drawn through it.
    std::shared_ptr<MeshSORenderer> m_pTargetRenderer;
    int m_bFrameDrawn = 0;
};

}  // namespace fc
