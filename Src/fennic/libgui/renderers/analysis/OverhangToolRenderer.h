#pragma once
// Draws the overhang tool: in the 3D pass the target under the overhang
// shader ("overhang_angle_thresh" = cos of the tool's overhang angle; in the
// print context every visible object of the scene, the selected ones flagged);
// in the overlay pass the borders of the overhang regions in blue, the strut
// preview of a drag in the tool's UI coloured by its slope, and on request
// (the UI's "D" key) the support post graph. The target is owned by the tool
// while it runs, so the scene renderer leaves it to this renderer. UI thread.
// While the tool grows supports on a worker the tool hands out no tracker,
// so the overlay draws nothing of it until the generation has ended.

#include <memory>

#include "libgui/renderers/ToolRenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace fc {

class MeshSORenderer;
class OverhangTool;

class OverhangToolRenderer : public ToolRenderer
{
public:
    /// A prototype when both are empty.
    OverhangToolRenderer(const std::shared_ptr<OverhangTool>& pTool, const std::shared_ptr<MeshSORenderer>& pMeshRenderer,
                         const std::shared_ptr<SceneRenderer>& pSceneRenderer = nullptr);
    ~OverhangToolRenderer() override;

    /// Reports "pTool", "pSORen" or "pMeshSORen" and goes on with what it has.
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    /// True in the print context, where Render draws every visible object.
    bool HidesSceneObjects() override;

    bool IsSupportGraphShown() const { return m_bShowSupportGraph; }
    void SetSupportGraphShown(bool bShow) { m_bShowSupportGraph = bShow; }

    /// The shader threshold of an overhang angle in degrees.
    static float OverhangThreshold(float fAngleDegrees);
    /// The preview colour of a strut between two points: green, red below the
    /// overhang angle, yellow below the maximum strut angle, blue with Shift.
    static Wm4::Vector4f StrutPreviewColor(const Wm4::Vector3f& a, const Wm4::Vector3f& b, float fOverhangAngle,
                                           float fStrutAngle, bool bShift);

private:
    void DrawStrutPreview(Renderer* pRenderer);
    void DrawSupportGraph() const;

    std::shared_ptr<OverhangTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pMeshSORenderer;
    std::weak_ptr<SceneRenderer> m_pSceneRenderer;
    xgm::VFTriangleMesh m_PreviewMesh;
    bool m_bShowSupportGraph = false;
};

}  // namespace fc
