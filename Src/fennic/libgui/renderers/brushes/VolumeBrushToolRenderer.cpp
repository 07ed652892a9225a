/*
 * Draws the object under the volume brush and the brush cursor over it. Render redraws the target,
 * limited to the changed screen region when the tool has one, and tells the tool when that region
 * has reached the frame cache. RenderOverlay fetches the brush and hit positions into member
 * arrays and draws the cursor from them with fixed-function GL. AddOverlayScreenBounds reads the
 * same arrays later, so its answer depends on an overlay pass having run before it.
 */
#include "libgui/renderers/brushes/VolumeBrushToolRenderer.h"

#include "BrushTools/BrushSettingsManager.h"
#include "BrushTools/DrawPlaneGrid.h"
#include "BrushTools/VolumeBrushTool.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "base/DebugAssert.h"
#include "libgui/renderers/BrushTargetPass.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/UnitSphereList.h"
#include "platform/GLApi.h"
#include "sg/Renderer.h"
#include "libgui/toolui/brushes/VolumeBrushToolUI.h"

namespace fc {

namespace {

const char* const kSource = "VolumeBrushToolRenderer.cpp";

}  // namespace

VolumeBrushToolRenderer::VolumeBrushToolRenderer(const std::shared_ptr<VolumeBrushTool>& pTool,
                                                 const std::shared_ptr<MeshSORenderer>& pMeshRenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pMeshRenderer(pMeshRenderer)
{
}

VolumeBrushToolRenderer::~VolumeBrushToolRenderer() = default;

unsigned int VolumeBrushToolRenderer::GetSphereList() { return GetUnitSphereList(); }

std::shared_ptr<ToolRenderer> VolumeBrushToolRenderer::CreateForTool(
    const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    std::shared_ptr<VolumeBrushTool> pBrush = std::dynamic_pointer_cast<VolumeBrushTool>(pTool);
    if (pBrush == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pTool");
        return nullptr;
    }
    std::shared_ptr<SORenderer> pSORen =
        pSceneRenderer != nullptr && pBrush->GetTargetSO() != nullptr
            ? pSceneRenderer->FindSORenderer(pBrush->GetTargetSO())
            : nullptr;
    if (pSORen == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pSORen");
        return nullptr;
    }
    std::shared_ptr<MeshSORenderer> pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
    if (pMeshSORen == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pMeshSORen");
        return nullptr;
    }
    return std::make_shared<VolumeBrushToolRenderer>(pBrush, pMeshSORen);
}

void VolumeBrushToolRenderer::Render(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr || m_pMeshRenderer == nullptr) {
        return;
    }
    BrushTargetPass pass;
    pass.bSymmetric = m_pTool->IsSymmetric();
    if (m_pTool->HasChangedRegion()) {
        // The accumulator is a member reused from frame to frame, so it is emptied before anything
        // is added; otherwise the old region would still count. The view is set before the tool
        // fills the region.
        m_RedrawRegion.Reset();
        if (pRenderer->GetCamera() != nullptr) {
            m_RedrawRegion.SetView(pRenderer->GetCamera()->ComputeWorldToScreen());
        }
        m_pTool->GetChangedRegion(m_RedrawRegion);
        pass.pRedrawRegion = &m_RedrawRegion;
    }
    pass.planeFrame = m_pTool->ITransformable_GetFrame();
    pass.mPlaneRotation = m_pTool->ITransformable_GetRotation();

    // The widget is matched to the UI's editing state on each 3D pass, so no separate notice is
    // needed when editing starts or ends. A tool without this kind of UI skips the step.
    if (auto pUI = std::dynamic_pointer_cast<VolumeBrushToolUI>(GetToolUI())) {
        if (pUI->IsEditingSymmetryPlane()) {
            pUI->ShowSymmetryPlaneWidget();
        } else {
            pUI->HideSymmetryPlaneWidget();
        }
    }
    RenderBrushTarget(pRenderer, *m_pMeshRenderer, pass);
    // Only a frame drawn into the cache settles the changed region. After any other pass the tool
    // is not told, so the region is still reported for the cached frame.
    if (pRenderer->m_bRenderingToFrameCache) {
        m_pTool->OnChangedRegionDrawn();
    }
}

void VolumeBrushToolRenderer::RenderOverlay(Renderer*)
{
    if (m_pTool == nullptr || !m_pTool->IsActive()) {
        return;
    }
    const bool bStroking = m_pTool->IsStrokeActive();
    const bool bSymmetric = m_pTool->IsSymmetric();
    const float r = m_pTool->GetSize();
    // Index 0 is the brush itself and index 1 its mirror image. The code below relies on one entry
    // in the positions and the hits, and on two when the tool is symmetric.
    m_pTool->GetBrushIndicator(m_vPositions, m_vSecond, m_vHits);
    xgm::IGLApi& gl = xgm::GL();

    // Hit markers.
    gl.PushAttrib(GL_ENABLE_BIT | GL_POINT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT);
    // Without the depth test the markers stay visible even where the surface lies in front of
    // them.
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_LIGHTING);
    gl.PointSize(5.0f);
    gl.Begin(GL_POINTS);
    gl.Color3f(1.0f, 0.0f, 0.0f);
    gl.Vertex3fv(m_vPositions[0]);
    if (bSymmetric) {
        gl.Vertex3fv(m_vPositions[1]);
    }
    // The limit is on the squared distance, so it stands for 0.01 units: a hit 0.02 away gives
    // 0.0004 and is drawn, one 0.005 away gives 0.000025 and is not. The first pair decides for
    // the mirrored hit as well.
    if ((m_vHits[0] - m_vPositions[0]).SquaredLength() > 1e-4f) {
        gl.Color3f(0.5f, 0.5f, 0.5f);
        gl.Vertex3fv(m_vHits[0]);
        if (bSymmetric) {
            gl.Vertex3fv(m_vHits[1]);
        }
    }
    gl.End();

    // The brush sphere, once, at the first brush position.
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_LIGHTING);
    gl.DepthFunc(GL_LEQUAL);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Enable(GL_ALPHA_TEST);
    gl.AlphaFunc(GL_NOTEQUAL, 0.0f);
    gl.PushMatrix();
    gl.PushAttrib(GL_ENABLE_BIT);
    // The scale by r below also changes the length of the normals, which would make the lighting
    // depend on the brush size; this brings them back to unit length.
    gl.Enable(GL_NORMALIZE);
    gl.Enable(GL_CULL_FACE);
    // The translucent sphere is tested against depth but does not write it, so it cannot hide what
    // is drawn after it.
    gl.DepthMask(GL_FALSE);
    // Translation comes before scaling so that the radius does not stretch the position: a sphere
    // point p lands at position + r * p, and with r = 2 the point (1, 0, 0) lies 2 units from the
    // brush.
    gl.Translatef(m_vPositions[0].X(), m_vPositions[0].Y(), m_vPositions[0].Z());
    gl.Scalef(r, r, r);
    gl.Color4f(1.0f, 1.0f, 1.0f, bStroking ? 0.1f : 0.2f);
    DrawUnitSphereList();
    // The inner push saved only enable flags, and the depth mask is not one of them, so it is
    // switched back by hand.
    gl.DepthMask(GL_TRUE);
    gl.PopAttrib();
    gl.PopMatrix();
    gl.PopAttrib();

    // The symmetry plane while it is edited.
    const std::shared_ptr<ToolManager> pManager = m_pTool->GetToolManager();
    if (pManager != nullptr && pManager->GetBrushSettingsManager() != nullptr &&
        pManager->GetBrushSettingsManager()->IsEditingSymmetryPlane()) {
        DrawSymmetryPlaneGrid(m_pTool->ITransformable_GetFrame());
    }
}

void VolumeBrushToolRenderer::RenderOnTop(Renderer*) {}

bool VolumeBrushToolRenderer::AddOverlayScreenBounds(xgm::ScreenBoundsAccumulator& bounds)
{
    if (m_pTool == nullptr || !m_pTool->IsActive()) {
        // An inactive tool draws no overlay, so adding nothing is already a complete answer.
        return true;
    }
    const std::shared_ptr<ToolManager> pManager = m_pTool->GetToolManager();
    if (pManager != nullptr && pManager->GetBrushSettingsManager() != nullptr &&
        pManager->GetBrushSettingsManager()->IsEditingSymmetryPlane()) {
        return false;
    }
    if (m_vPositions.empty() || m_vHits.empty()) {
        // No overlay pass since the tool started.
        return false;
    }
    // As RenderOverlay drew them: the markers, then the sphere's box.
    const bool bSymmetric = m_pTool->IsSymmetric();
    // The arrays date from the last overlay pass, and symmetry may have been switched on since,
    // hence the size check for each index. A hit too close to be drawn is added too, which at
    // worst widens the bounds slightly.
    for (size_t i = 0; i < (bSymmetric ? 2u : 1u); ++i) {
        if (i < m_vPositions.size()) {
            bounds.AddPoint(m_vPositions[i]);
        }
        if (i < m_vHits.size()) {
            bounds.AddPoint(m_vHits[i]);
        }
    }
    const Wm4::Vector3f& c = m_vPositions[0];
    const float r = m_pTool->GetSize();
    // The box takes minimum and maximum axis by axis: a centre at x = 3 with radius 2 spans 1 to
    // 5.
    bounds.AddBox(Wm4::AxisAlignedBox3f(c.X() - r, c.X() + r, c.Y() - r, c.Y() + r, c.Z() - r, c.Z() + r));
    return true;
}

}  // namespace fc
