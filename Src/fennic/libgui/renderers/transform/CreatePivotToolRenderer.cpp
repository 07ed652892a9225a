/*
 * Draws the targets in the 3D pass and the pivot to be created in the on-top pass. The gizmo comes
 * from one private PivotSO with one renderer, which RenderOnTop sets up anew from the tool on each
 * call and uses a second time for the mirrored gizmo. Because of this reuse, the frame must be set
 * before each draw, and the pivot keeps the last frame and parent between calls.
 */
#include "libgui/renderers/transform/CreatePivotToolRenderer.h"

#include "SceneGraph/PivotSO.h"
#include "base/DebugAssert.h"
#include "libgui/renderers/PivotSORenderer.h"
#include "libgui/renderers/SORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "sg/Renderer.h"
#include "tools/CreatePivotTool.h"

namespace fc {

namespace {

const char* const kSource = "Src/fennic/libgui/CreatePivotToolRenderer";

constexpr float kHalfPi = 1.57079632679f;

}  // namespace

// Even the prototype gets a preview pivot and its renderer, so the destructor can use the pivot
// without a null check.
CreatePivotToolRenderer::CreatePivotToolRenderer() : CreatePivotToolRenderer(nullptr, SORendererList()) {}

// The preview renderer is built from m_pPreviewPivot, so the pivot must stay declared before it in
// the class; members are initialised in that order.
CreatePivotToolRenderer::CreatePivotToolRenderer(const std::shared_ptr<CreatePivotTool>& pTool,
                                                 const SORendererList& vTargetRenderers)
    : ToolRenderer(pTool),
      m_pTool(pTool),
      m_vTargetRenderers(vTargetRenderers),
      m_pPreviewPivot(std::make_shared<PivotSO>()),
      m_pPreviewPivotRenderer(std::make_shared<PivotSORenderer>(m_pPreviewPivot))
{
}

CreatePivotToolRenderer::~CreatePivotToolRenderer()
{
    // The preview pivot must be free before it goes.
    m_pPreviewPivot->DetachFromParent();
}

std::shared_ptr<ToolRenderer> CreatePivotToolRenderer::CreateForTool(
    const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    const auto pPivotTool = std::dynamic_pointer_cast<CreatePivotTool>(pTool);
    if (pPivotTool == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pTool");
        return nullptr;
    }
    SORendererList vRenderers;
    for (const std::shared_ptr<SceneObject>& pTarget : pPivotTool->GetTargets()) {
        std::shared_ptr<SORenderer> pSORen =
            pSceneRenderer != nullptr ? pSceneRenderer->FindSORenderer(pTarget) : nullptr;
        // A target without a renderer is skipped, not fatal. Without a scene renderer this happens
        // for each target, and the result still draws the preview gizmo.
        if (pSORen == nullptr) {
            (lgASSERT)(kSource, __LINE__, "pSORen");
            continue;
        }
        vRenderers.push_back(pSORen);
    }
    return std::make_shared<CreatePivotToolRenderer>(pPivotTool, vRenderers);
}

void CreatePivotToolRenderer::Render(Renderer* pRenderer)
{
    if (m_pTool == nullptr || pRenderer == nullptr) {
        return;
    }
    // Read once, so that switching the plane on and off again in this call is decided by the same
    // value.
    const bool bSymmetric = m_pTool->GetSymmetric();
    if (bSymmetric) {
        pRenderer->SetDrawSymmetryPlane(true);
        const xgm::Frame3f& plane = m_pTool->GetSymmetryFrame();
        pRenderer->SetSymmetryPlaneOrigin(plane.GetOrigin());
        // The quarter turn about the frame's own Y swaps the roles of X and Z, which brings the Z
        // direction into the first column, with its sign reversed.
        const Wm4::Matrix3f R = plane.GetRotation() * Wm4::Matrix3f(Wm4::Vector3f(0, 1, 0), kHalfPi);
        // Row by row the plane's axes, its normal first.
        float rows[9];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                // The indices are swapped, so row r of the array is column r of R. For an
                // unrotated frame the rows are, up to rounding, (0, 0, -1), (0, 1, 0) and (1, 0,
                // 0).
                rows[r * 3 + c] = R(c, r);
            }
        }
        pRenderer->SetSymmetryPlaneRotation(rows);
    }
    SORenderFlags flags;
    for (const std::shared_ptr<SORenderer>& pTarget : m_vTargetRenderers) {
        pTarget->Render(pRenderer, &flags);
    }
    if (bSymmetric) {
        // Switched off after the targets so that later draws are not marked with the plane.
        pRenderer->SetDrawSymmetryPlane(false);
    }
}

void CreatePivotToolRenderer::RenderOnTop(Renderer* pRenderer)
{
    if (m_pTool == nullptr || pRenderer == nullptr || !m_pTool->HasPreviewFrame()) {
        return;
    }
    m_pPreviewPivot->SetFrame(m_pTool->GetPreviewFrame());
    // Only the first target can become the parent. The empty test must come first, as front() on
    // an empty list is undefined; a first target that is not transformable gives null and leaves
    // the pivot free.
    const auto pParent = m_pTool->GetTargets().empty() ? nullptr
                                                        : std::dynamic_pointer_cast<TransformableSceneObject>(
                                                              m_pTool->GetTargets().front());
    if (m_pTool->GetLinkToTarget() && pParent != nullptr) {
        m_pPreviewPivot->SetParentSO(pParent);
    } else {
        // Linking is decided again on each call, so a parent from an earlier frame has to be
        // removed here once the link is turned off.
        m_pPreviewPivot->DetachFromParent();
    }
    SORenderFlags flags;
    flags.bSelected = true;
    m_pPreviewPivotRenderer->OnCameraChanged();
    m_pPreviewPivotRenderer->DrawPivotGeometry(pRenderer, flags);
    if (m_pTool->GetSymmetric()) {
        // The same pivot is moved for the second gizmo, so this must come after the first one is
        // drawn. Afterwards GetPreviewPivot() returns a pivot standing at the mirrored frame.
        m_pPreviewPivot->SetFrame(m_pTool->GetMirroredPreviewFrame());
        flags.bSelected = false;
        m_pPreviewPivotRenderer->OnCameraChanged();
        m_pPreviewPivotRenderer->DrawPivotGeometry(pRenderer, flags);
    }
}

bool CreatePivotToolRenderer::CanReuseLastFrame() { return false; }

}  // namespace fc
