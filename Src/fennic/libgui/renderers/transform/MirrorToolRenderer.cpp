/*
 * Previews a mirror operation by drawing things twice, once as they are and once with the view's
 * mirror plane switched on. Render does this with the target's mesh renderer, RenderOverlay with
 * the tool's result mesh, if there is one, and adds a grid in the plane. Two flags carry state
 * between frames: m_bEditRegionBegun limits the region setup to once per tool change, and m_bDrawn
 * lets the last frame be reused. The tool's signals and the camera and settings callbacks clear
 * them, and the next Render sets them again.
 */
#include "libgui/renderers/transform/MirrorToolRenderer.h"

#include "Core/Tool.h"
#include "EditTools/IMirror.h"
#include "SceneGraph/MeshSO.h"
#include "base/DebugAssert.h"
#include "geometry/AxisBoxSet.h"
#include "sg/BufferROI.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/transform/SimpleCutSOToolRenderer.h"
#include "libgui/toolui/transform/MirrorToolUI.h"
#include "platform/GLApi.h"
#include "sg/Renderer.h"

namespace fc {

namespace {

const char* const kSource = "Src/fennic/libgui/MirrorToolRenderer";
/// The grid: lines from -1 to 1, 0.1 apart, 21 each way.
constexpr int kGridLines = 21;
// The three grid constants belong together: 20 steps of 0.1 span the 2.0 from -1 to 1. Changing
// one alone makes the lines miss the border.
constexpr float kGridStep = 0.1f;
constexpr float kGridHalfSide = 1.0f;

}  // namespace

MirrorToolRenderer::MirrorToolRenderer() : ToolRenderer(nullptr) {}

MirrorToolRenderer::MirrorToolRenderer(const std::shared_ptr<Tool>& pTool,
                                       const std::shared_ptr<MeshSORenderer>& pTargetRenderer)
    : ToolRenderer(pTool), m_pMirror(std::dynamic_pointer_cast<IMirror>(pTool)), m_pTargetRenderer(pTargetRenderer)
{
    // The prototype has no tool and so nothing to connect to.
    if (pTool != nullptr) {
        // The slots hold no reference: the connections end with this renderer.
        m_StateChanged =
            pTool->m_ActivationChangedSignal.Connect([this](std::shared_ptr<Tool>) { OnToolStateChanged(); });
        m_ToolChanged = pTool->m_ToolChangedSignal.Connect([this](std::shared_ptr<Tool>) { OnToolChanged(); });
    }
}

MirrorToolRenderer::~MirrorToolRenderer() = default;

std::shared_ptr<ToolRenderer> MirrorToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    std::shared_ptr<IMirror> pMirror = std::dynamic_pointer_cast<IMirror>(pTool);
    if (pMirror == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pTool");
        return nullptr;
    }
    std::shared_ptr<MeshSO> pObject = pMirror->GetTargetObject();
    std::shared_ptr<SORenderer> pSORen =
        pObject != nullptr && pSceneRenderer != nullptr ? pSceneRenderer->FindSORenderer(pObject) : nullptr;
    // A tool without a target object and a missing scene renderer end here too, under the same
    // report.
    if (pSORen == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pSORen");
        return nullptr;
    }
    std::shared_ptr<MeshSORenderer> pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
    if (pMeshSORen == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pMeshSORen");
        return nullptr;
    }
    // The tool is passed on, not the IMirror pointer: the constructor needs the tool's signals and
    // finds the mirror interface itself.
    return std::make_shared<MirrorToolRenderer>(pTool, pMeshSORen);
}

void MirrorToolRenderer::Render(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pMirror == nullptr || m_pTargetRenderer == nullptr) {
        return;
    }
    // 1. the region of interest, once per tool change
    if (!m_bEditRegionBegun) {
        xgm::AxisBoxSet boxes;
        // The call also fills the boxes, whose union becomes the bounds of the region below; a
        // null result means that no region is begun.
        const xgm::BitSet* pRegion = m_pMirror->GetEditRegion(&boxes);
        if (pRegion != nullptr) {
            BufferROI roi;
            roi.nMode = 0;
            roi.pTriangles = pRegion;
            roi.Bounds = boxes.GetUnionBox();
            roi.pOwner = this;
            roi.bHasUpdateBounds = false;
            m_pTargetRenderer->BeginEditROI(&roi, nullptr);
        }
        // Set even if the tool gave no region, so that it is not asked again on each frame until a
        // tool signal clears the flag.
        m_bEditRegionBegun = true;
    }
    // 2. the target as it is, then reflected
    SORenderFlags flags;
    m_pTargetRenderer->Render(pRenderer, &flags);
    // The mirror plane is state of the view, so it is on only for the second draw; left on, it
    // would reflect whatever is drawn next.
    pRenderer->SetMirrorPlaneEnabled(true);
    pRenderer->SetMirrorPlaneFrame(m_pMirror->GetMirrorPlaneFrame());
    m_pTargetRenderer->Render(pRenderer, &flags);
    pRenderer->SetMirrorPlaneEnabled(false);
    // Set only after a full draw; the early return above leaves the flag as it was.
    m_bDrawn = true;
}

void MirrorToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pMirror == nullptr) {
        return;
    }
    // One copy of the frame serves both the reflected mesh and the grid, so they lie on the same
    // plane.
    const xgm::Frame3f F = m_pMirror->GetMirrorPlaneFrame();
    if (const xgm::VFTriangleMesh* pResult = m_pMirror->GetMirrorResultMesh()) {
        pRenderer->DrawMeshInColorMode(pResult, 2, nullptr, true);
        pRenderer->SetMirrorPlaneEnabled(true);
        pRenderer->SetMirrorPlaneFrame(F);
        pRenderer->DrawMeshInColorMode(pResult, 2, nullptr, true);
        pRenderer->SetMirrorPlaneEnabled(false);
    }

    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.LineWidth(1.0f);
    gl.Color3f(0.5f, 0.5f, 0.5f);
    gl.Begin(GL_LINES);
    auto vertex = [&](float u, float v) {
        const Wm4::Vector3f p = F.FromPlaneUV(Wm4::Vector2f(u, v), 2);
        gl.Vertex3f(p[0], p[1], p[2]);
    };
    // Each step sends two pairs of points, one line along u and one along v. At i = 0 both lie at
    // -1, at i = 5 at -0.5 and at i = 20 at 1.
    for (int i = 0; i < kGridLines; ++i) {
        const float c = -kGridHalfSide + kGridStep * static_cast<float>(i);
        vertex(-kGridHalfSide, c);
        vertex(kGridHalfSide, c);
        vertex(c, -kGridHalfSide);
        vertex(c, kGridHalfSide);
    }
    gl.End();
    gl.PopAttrib();
}

void MirrorToolRenderer::RenderOnTop(Renderer* pRenderer)
{
    std::shared_ptr<MirrorToolUI> pUI = std::dynamic_pointer_cast<MirrorToolUI>(GetToolUI());
    // With a tool UI of another kind, or none, no line is drawn.
    if (pUI != nullptr) {
        SimpleCutSOToolRenderer::DrawScreenLine(pRenderer, *pUI);
    }
}

void MirrorToolRenderer::OnCameraChanged() { m_bDrawn = false; }

void MirrorToolRenderer::OnSettingsChanged() { m_bDrawn = false; }

bool MirrorToolRenderer::CanReuseLastFrame() { return m_bDrawn; }

void MirrorToolRenderer::OnToolStateChanged()
{
    std::shared_ptr<Tool> pTool = GetTool();
    // The region is ended only when the tool is gone or inactive and a Render has passed the setup
    // step before.
    if ((pTool == nullptr || !pTool->IsActive()) && m_bEditRegionBegun && m_pTargetRenderer != nullptr) {
        m_pTargetRenderer->EndEditROI();
    }
    // Cleared in either case, so a tool that stays active gets its region asked for and begun anew
    // in the next Render.
    m_bEditRegionBegun = false;
}

void MirrorToolRenderer::OnToolChanged()
{
    // For an active tool this only clears the region flag; together with m_bDrawn below it makes
    // the next frame a full draw with the tool's new region.
    OnToolStateChanged();
    m_bDrawn = false;
}

}  // namespace fc
