/*
 * Keeps the target's mesh renderer informed of the selected triangles and draws the brush, stamps
 * and lasso. Two signals drive it: the tool's activation connects or drops the selection signal,
 * and a selection change only sets a flag that the next Render acts on. Render starts the edit
 * region when none is running and otherwise updates it if the flag is set, while EndRegion closes
 * it on deactivation or destruction. The mesh renderer is handed the address of m_Region, which in
 * turn points into the tool's selection, so both have to outlive the region.
 */
#include "libgui/renderers/selection/FaceSelectionToolRenderer.h"

#include <algorithm>
#include <cmath>

#include "BrushTools/BrushSettingsManager.h"
#include "BrushTools/DrawPlaneGrid.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "base/DebugAssert.h"
#include "core/Texture.h"
#include "libgui/renderers/BrushFootprint.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/UnitSphereList.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/surface/GSurface.h"
#include "platform/GLApi.h"
#include "sg/Renderer.h"

namespace fc {

namespace {

const char* const kSource = "Src/fennic/libgui/FaceSelectionToolRenderer";

}  // namespace

bool FaceSelectionToolRenderer::IsEditingSymmetryPlane() const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr && pManager->GetBrushSettingsManager() != nullptr &&
           pManager->GetBrushSettingsManager()->IsEditingSymmetryPlane();
}

// Delegates with null pointers, so the prototype takes the early return in the other constructor
// and connects to nothing.
FaceSelectionToolRenderer::FaceSelectionToolRenderer() : FaceSelectionToolRenderer(nullptr, nullptr) {}

FaceSelectionToolRenderer::FaceSelectionToolRenderer(const std::shared_ptr<FaceSelectionTool>& pTool,
                                                     const std::shared_ptr<MeshSORenderer>& pMeshRenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pMeshRenderer(pMeshRenderer), m_pBrushTexture(std::make_unique<xgm::Texture>())
{
    if (m_pTool == nullptr) {
        return;
    }
    m_pTool->SetApplyImmediately(false);
    // The handler captures a plain pointer. A shared one, stored in the tool's own signal, would
    // keep the tool alive through itself; m_pTool already holds it for as long as the connection
    // exists.
    FaceSelectionTool* pRaw = m_pTool.get();
    m_ActivationConnection = m_pTool->m_ActivationChangedSignal.Connect(
        [this, pRaw](std::shared_ptr<Tool> pFrom) {
            // The signal names the tool it concerns; changes of other tools are ignored.
            if (pFrom.get() == pRaw) {
                OnToolStateChanged(pRaw->IsActive());
            }
        });
    // A tool activated before the connection was made sends no signal for it here, so the
    // activation is handled by hand.
    if (m_pTool->IsActive()) {
        OnToolStateChanged(true);
    }
}

FaceSelectionToolRenderer::~FaceSelectionToolRenderer()
{
    // The connections go first, so that no signal can call into an object being destroyed. The
    // region is ended after that, while m_Region still exists.
    m_ActivationConnection = xgm::ScopedSignalConnection();
    m_SelectionConnection = xgm::ScopedSignalConnection();
    EndRegion();
}

std::shared_ptr<ToolRenderer> FaceSelectionToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                       const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    const auto pSelTool = std::dynamic_pointer_cast<FaceSelectionTool>(pTool);
    if (pSelTool == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pTool");
        return nullptr;
    }
    // A null scene renderer becomes a null result here and is reported under the same name as a
    // missing renderer.
    const std::shared_ptr<SORenderer> pSORen =
        pSceneRenderer != nullptr ? pSceneRenderer->GetSORenderer(pSelTool->GetTargetObject()) : nullptr;
    if (pSORen == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pSORen");
        return nullptr;
    }
    const auto pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
    if (pMeshSORen == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pMeshSORen");
        return nullptr;
    }
    return std::make_shared<FaceSelectionToolRenderer>(pSelTool, pMeshSORen);
}

// Activation only starts listening; the region itself waits for the next Render. Deactivation
// stops listening before the region ends and clears the pending flag, so the next activation
// begins with a full region instead of an update.
void FaceSelectionToolRenderer::OnToolStateChanged(bool bActive)
{
    if (bActive) {
        if (xgm::SurfaceAreaSelection* pSelection = m_pTool->GetSelection()) {
            m_SelectionConnection =
                pSelection->m_SelectionChanged.Connect([this](xgm::SurfaceAreaSelection*, bool) { OnSelectionChanged(); });
        }
        return;
    }
    m_SelectionConnection = xgm::ScopedSignalConnection();
    EndRegion();
    m_bSelectionChanged = false;
}

// Several changes between two frames collapse into one region update.
void FaceSelectionToolRenderer::OnSelectionChanged() { m_bSelectionChanged = true; }

// May be called repeatedly: the flag lets EndEditROI through once per started region, so
// destruction after a deactivation does not end it twice.
void FaceSelectionToolRenderer::EndRegion()
{
    if (m_bRegionStarted && m_pMeshRenderer != nullptr) {
        m_pMeshRenderer->EndEditROI();
    }
    m_bRegionStarted = false;
}

// Refills the description from a blank one, so no update box from an earlier call survives. The
// tool must have a selection, which Render checks beforehand. With bUpdate the changed box is read
// as well, so the caller may reset it only afterwards.
void FaceSelectionToolRenderer::FillRegion(bool bUpdate)
{
    xgm::SurfaceAreaSelection* pSelection = m_pTool->GetSelection();
    m_Region = BufferROI();
    m_Region.nMode = 1;
    m_Region.pTriangles = &pSelection->GetSelectionBitSet();
    m_Region.Bounds = pSelection->GetSelectionBounds();
    m_Region.pOwner = this;
    m_Region.bHasUpdateBounds = bUpdate;
    if (bUpdate) {
        m_Region.UpdateBounds = pSelection->GetChangedBounds();
    }
}

void FaceSelectionToolRenderer::Render(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr || m_pMeshRenderer == nullptr || m_pTool->GetSelection() == nullptr) {
        return;
    }
    const bool bSymmetric = m_pTool->GetSymmetry();
    if (bSymmetric) {
        pRenderer->SetDrawSymmetryPlane(true);
        const xgm::Frame3f frame = m_pTool->ITransformable_GetFrame();
        pRenderer->SetSymmetryPlaneOrigin(frame.GetOrigin());
        const Wm4::Matrix3f mRotation = m_pTool->ITransformable_GetRotation();
        float rotation[9];
        for (int k = 0; k < 9; ++k) {
            // Copies the matrix row by row: k = 5 takes row 1, column 2.
            rotation[k] = mRotation(k / 3, k % 3);
        }
        pRenderer->SetSymmetryPlaneRotation(rotation);
    }
    xgm::SurfaceAreaSelection* pSelection = m_pTool->GetSelection();
    if (!m_bRegionStarted) {
        FillRegion(false);
        m_pMeshRenderer->BeginEditROI(&m_Region, nullptr);
        m_bRegionStarted = true;
        // The full region already covers earlier changes, so the changed box and the flag are
        // cleared; otherwise the next frame would update for nothing new.
        pSelection->ResetChangedBounds();
        m_bSelectionChanged = false;
    } else if (m_bSelectionChanged) {
        FillRegion(true);
        // Must follow FillRegion, which has just read this box; reset earlier, the update would
        // lose the area that changed.
        pSelection->ResetChangedBounds();
        m_pMeshRenderer->UpdateEditROI(&m_Region, nullptr);
        m_bSelectionChanged = false;
    }
    // An object its scene still owns is drawn by the scene renderer.
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<MeshToolsContext> pContext = pManager != nullptr ? pManager->GetContext() : nullptr;
    const std::shared_ptr<MeshSO> pTarget = m_pTool->GetTargetObject();
    if (pTarget != nullptr && (pContext == nullptr || pTarget->GetOwner() != pContext->GetScene().get())) {
        // Default flags: the mesh renderer draws nothing without flags.
        const SORenderFlags flags;
        m_pMeshRenderer->Render(pRenderer, &flags);
    }
    // The plane is switched on for this tool's drawing only. Nothing between the two calls may
    // return early, or it would stay on for later drawing.
    if (bSymmetric) {
        pRenderer->SetDrawSymmetryPlane(false);
    }
}

std::vector<unsigned char> FaceSelectionToolRenderer::MakeBrushTexturePixels() { return MakeFootprintTexturePixels(); }

void FaceSelectionToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr || m_pTool->GetSelection() == nullptr) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_POINT_BIT | GL_DEPTH_BUFFER_BIT);
    // Lets curves and brush pass the depth test where they lie at exactly the depth of the surface
    // already drawn.
    gl.DepthFunc(GL_LEQUAL);
    m_pTool->GetSelection()->DrawCurves();
    const int nMode = m_pTool->m_eSelectMode;
    if (nMode == 2 || nMode == FaceSelectionTool::PaintInput) {
        DrawBrush(pRenderer);
        gl.Disable(GL_LIGHTING);
        gl.PointSize(5.0f);
        gl.Color3f(1.0f, 0.0f, 0.0f);
        gl.Begin(GL_POINTS);
        for (const xgm::Frame3f& frame : m_pTool->GetStampFrames()) {
            const Wm4::Vector3f& p = frame.GetOrigin();
            gl.Vertex3f(p.X(), p.Y(), p.Z());
        }
        gl.End();
    }
    gl.DepthFunc(GL_LESS);
    gl.PopAttrib();
    if (IsEditingSymmetryPlane()) {
        DrawSymmetryPlaneGrid(m_pTool->ITransformable_GetFrame());
    }
}

void FaceSelectionToolRenderer::DrawBrush(Renderer*)
{
    const std::shared_ptr<MeshSO> pTarget = m_pTool->GetTargetObject();
    const xgm::VFTriangleMesh* pMesh =
        (pTarget != nullptr && pTarget->GetSurface() != nullptr) ? pTarget->GetSurface()->GetMesh() : nullptr;
    if (pMesh == nullptr || !m_pTool->HasStamp()) {
        return;
    }
    const std::vector<unsigned>& vTriangles = m_pTool->GetStampCandidateTriangles();
    if (vTriangles.empty()) {
        return;
    }
    // Keeps the radius above zero; a size of 0 would otherwise give the ball a scale matrix that
    // flattens it to a point.
    const float r = std::max(m_pTool->GetSize(), 1e-6f);
    const Wm4::Vector4f vColor = m_pTool->IsBrushing() ? Wm4::Vector4f(0.0f, 1.0f, 0.3f, 0.3f)
                                                       : Wm4::Vector4f(0.0f, 1.0f, 0.0f, 1.0f);
    DrawBrushFootprint(*pMesh, vTriangles, r, vColor, *m_pBrushTexture, m_bTextureFilled);
    if (m_pTool->GetBrushType() != FaceSelectionTool::VolumeBrush) {
        return;
    }
    // The sphere brush shows the ball it takes triangles from.
    xgm::IGLApi& gl = xgm::GL();
    // Pushes the attributes that the PopAttrib at the end of this function takes off again.
    PushBrushBlendState();
    // The scaling by r changes the length of the normals too; GL_NORMALIZE brings them back to
    // unit length for lighting.
    gl.Enable(GL_NORMALIZE);
    gl.Enable(GL_CULL_FACE);
    // The ball is translucent, so it must not write depth and hide what is drawn after it.
    gl.DepthMask(GL_FALSE);
    const Wm4::Vector3f& c = m_pTool->GetStampFrame().GetOrigin();
    gl.PushMatrix();
    // The unit sphere is scaled first and moved second. For r = 2 and centre (1, 0, 0), its point
    // (1, 0, 0) ends at (3, 0, 0).
    gl.Translatef(c.X(), c.Y(), c.Z());
    gl.Scalef(r, r, r);
    gl.Color4f(1.0f, 1.0f, 1.0f, m_pTool->IsBrushing() ? 0.1f : 0.2f);
    DrawUnitSphereList();
    gl.PopMatrix();
    gl.DepthMask(GL_TRUE);
    gl.PopAttrib();
}

void FaceSelectionToolRenderer::RenderOnTop(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr) {
        return;
    }
    const std::vector<Wm4::Vector2f>& vPoints = m_pTool->GetLassoPoints();
    if (vPoints.empty()) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    pRenderer->Begin2DOverlay(true);
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_LIGHTING);
    gl.LineWidth(3.0f);
    gl.Color3f(0.83f, 0.07f, 0.07f);
    // The strip stays open, with no line from the last point back to the first. A single point
    // draws nothing.
    gl.Begin(GL_LINE_STRIP);
    for (const Wm4::Vector2f& p : vPoints) {
        gl.Vertex3f(p.X(), p.Y(), 0.0f);
    }
    gl.End();
    gl.PopAttrib();
    pRenderer->End2DOverlay();
}

}  // namespace fc
