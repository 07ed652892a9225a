#pragma once
// Draws Plane Cut on a face selection: the target without the triangles the
// cut replaces (the edit renderer's 3D pass), the selected faces on the far
// side of the plane with the x-ray shader, the cut result and its caps, a
// grey grid 4 units wide with 0.1 cells on the plane, and the red line of the
// UI's screen-line gesture while it is drawn. The tool brings the operator's
// cut up to date in the frame's update step (PreRenderUpdate); the passes only
// draw it. A moved plane or a changed cut redraws the 3D pass.

#include <memory>

#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "libgui/renderers/surface/FaceSelectionEditToolRenderer.h"

namespace fc {

class FacePlanarCutTool;

class FacePlanarCutToolRenderer : public FaceSelectionEditToolRenderer
{
public:
    /// The registered prototype: no tool.
    FacePlanarCutToolRenderer();
    FacePlanarCutToolRenderer(const std::shared_ptr<FacePlanarCutTool>& pTool,
                              const std::shared_ptr<MeshSORenderer>& pMeshRenderer);
    ~FacePlanarCutToolRenderer() override;

    /// A renderer for a face planar cut tool whose target has a mesh renderer;
    /// otherwise reported ("pTool", "pSORen", "pMeshSORen") and none.
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;
    /// The base's answer, but never right after the tool changed.
    bool CanReuseLastFrame() override;

    /// The 41 by 41 grey lines, 0.1 apart, centred on the frame's origin in its plane.
    static void DrawPlaneGrid(const xgm::Frame3f& frame, int nCount, float fSpacing);

private:
    std::shared_ptr<FacePlanarCutTool> m_pCutTool;
    bool m_bChanged = true;
    xgm::ScopedSignalConnection m_CutChanged;
};

}  // namespace fc
