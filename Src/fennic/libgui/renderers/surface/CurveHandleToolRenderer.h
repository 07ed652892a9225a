#pragma once
// Draws an active Add Tube tool: in the tool pass its object once more through
// the x-ray shader, so that a tube inside it shows; in the overlay the curve's
// centre line (grey) and its relaxed line (red) as 4-pixel line strips, and a
// green 8-sided tube around the centre line whose radius runs from the start
// radius to the end radius (the start radius when the end radius is 0) by the
// index of the refined point. The tool brings its curve up to date in the
// frame's update step (PreRenderUpdate), rebuilding or relaxing it only when
// something changed; the passes only draw it. With fewer
// than two points there is no curve and nothing is drawn in the overlay.
//
// The endpoint handles are drawn by the tool's UI. UI thread only: the tube's
// refined centre line lives in one scratch list reused by every draw.

#include <memory>
#include <vector>

#include "libgui/renderers/ToolRenderer.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class CurveHandleTool;
class MeshSORenderer;

class CurveHandleToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    CurveHandleToolRenderer();
    CurveHandleToolRenderer(const std::shared_ptr<CurveHandleTool>& pTool,
                            const std::shared_ptr<MeshSORenderer>& pTargetRenderer);
    ~CurveHandleToolRenderer() override;

    /// A renderer over the target's mesh renderer. Reported and none: a tool
    /// of another kind ("pTool"), a target without a renderer ("pSORen") or
    /// with one that is no mesh renderer ("pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    /// The object through the x-ray shader.
    void Render(Renderer* pRenderer) override;
    /// The curve's lines and the tube.
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;

    /// Every input point, the three-quarter point of every segment and the
    /// quarter point of every segment but the first: 3 (N - 1) points for N
    /// input points, none for fewer than two.
    static void RefineCenterLine(const std::vector<Wm4::Vector3f>& vPoints, std::vector<Wm4::Vector3f>& vRefined);
    /// The tube around the refined polyline in immediate-mode GL, with the
    /// current colour: a start cap, one 8-sided strip per segment, an end
    /// cap. Nothing for fewer than two input points.
    static void DrawTube(const std::vector<Wm4::Vector3f>& vPoints, float fStartRadius, float fEndRadius);

private:
    std::shared_ptr<CurveHandleTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pTargetRenderer;
};

}  // namespace fc
