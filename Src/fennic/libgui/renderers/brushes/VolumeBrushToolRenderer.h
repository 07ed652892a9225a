#pragma once
// Draws the volume brush: in the 3D pass the sculpted mesh object (see
// BrushTargetPass) and the symmetry-plane gizmo of the tool's UI while the
// plane is edited; in the overlay pass the brush cursor (red points at the
// brush positions, grey ones at hit points apart from them, one translucent
// sphere of the brush radius at the first brush position, fainter while
// stroking) and, while the plane is edited, the plane grid.
//
// The unit sphere of the cursor is compiled once per GL context into a
// display list kept for the rest of the process. UI thread only.

#include <memory>
#include <vector>

#include "libgui/renderers/ToolRenderer.h"
#include "spatial/ViewFrustum.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class MeshSORenderer;
class VolumeBrushTool;

class VolumeBrushToolRenderer : public ToolRenderer
{
public:
    /// A prototype when both are empty.
    VolumeBrushToolRenderer(const std::shared_ptr<VolumeBrushTool>& pTool,
                            const std::shared_ptr<MeshSORenderer>& pMeshRenderer);
    ~VolumeBrushToolRenderer() override;

    /// Reports "pTool", "pSORen" or "pMeshSORen" and answers nothing for a tool
    /// of another kind or a target without a mesh renderer.
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;
    /// The markers and the sphere of the last overlay pass; false while the
    /// symmetry plane is edited (its grid spans the view).
    bool AddOverlayScreenBounds(xgm::ScreenBoundsAccumulator& bounds) override;

    /// The sphere list of the current context; 0 before the first overlay pass in it.
    static unsigned int GetSphereList();

private:
    std::shared_ptr<VolumeBrushTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pMeshRenderer;
    std::vector<Wm4::Vector3f> m_vPositions;
    std::vector<Wm4::Vector3f> m_vSecond;
    std::vector<Wm4::Vector3f> m_vHits;
    xgm::ScreenBoundsAccumulator m_RedrawRegion;
};

}  // namespace fc
