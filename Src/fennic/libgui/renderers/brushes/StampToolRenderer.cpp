/*
 * Draws the stamp tool's target with a hole where the stamp will go, and the stamp's preview over
 * it. Render asks the tool for a changed screen region and for the replaced triangles, and turns
 * them into a view frustum and a triangle filter for one octree draw. RenderOverlay then draws the
 * preview copies in a single flat colour that tells whether the stamp can be applied. Both passes
 * read the tool's current state and keep nothing between frames.
 */
#include "libgui/renderers/brushes/StampToolRenderer.h"

#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "sg/MeshDrawOptions.h"
#include "sg/Renderer.h"
#include "spatial/IMeshOctree.h"
#include "spatial/ViewFrustum.h"
#include "tools/BlendedPreviewState.h"
#include "libgui/toolui/brushes/StampTool.h"

namespace fc {

namespace {

const char* const kSource = "StampToolRenderer.cpp";

}  // namespace

StampToolRenderer::StampToolRenderer(const std::shared_ptr<StampTool>& pTool,
                                     const std::shared_ptr<MeshSORenderer>& pMeshRenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pMeshRenderer(pMeshRenderer)
{
}

StampToolRenderer::~StampToolRenderer() = default;

std::shared_ptr<ToolRenderer> StampToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                               const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    std::shared_ptr<StampTool> pStamp = std::dynamic_pointer_cast<StampTool>(pTool);
    if (pStamp == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pTool");
        return nullptr;
    }
    // A missing scene renderer or a stamp without a target leaves this null too, so both are
    // reported as "pSORen", just like a target the scene has no renderer for.
    std::shared_ptr<SORenderer> pSORen = pSceneRenderer != nullptr && pStamp->GetTargetSO() != nullptr
                                             ? pSceneRenderer->FindSORenderer(pStamp->GetTargetSO())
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
    return std::make_shared<StampToolRenderer>(pStamp, pMeshSORen);
}

void StampToolRenderer::Render(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr || m_pTool->GetTargetSO() == nullptr) {
        return;
    }
    const std::shared_ptr<xgm::GSurface> pSurface = m_pTool->GetTargetSO()->GetSurface();
    if (pSurface == nullptr || pSurface->GetMesh() == nullptr) {
        return;
    }
    xgm::ScreenBoundsAccumulator region;
    if (m_pTool->HasChangedRegion()) {
        m_pTool->GetChangedRegion(region);
    }
    xgm::ViewFrustum view;
    if (pRenderer->GetCamera() != nullptr) {
        pRenderer->GetCamera()->GetWorldToScreenTransform(view);
    }
    // Without a valid region the frustum stays that of the whole view, and the full surface is
    // drawn.
    if (region.IsValid()) {
        const Wm4::AxisAlignedBox2f rect = region.GetScreenRect(false);
        xgm::ViewFrustum narrowed;
        // The narrowed frustum is written to a second object, as view is the source of the call;
        // it replaces view only afterwards.
        view.SetSubRect(rect.Min[0], rect.Min[1], rect.Max[0], rect.Max[1], narrowed);
        view = narrowed;
    }
    // The renderer's filter keeps the triangles it lists: every live
    // triangle but the replaced ones.
    const xgm::BitSet* pReplaced = m_pTool->GetReplacedTriangles();
    xgm::BitSet kept;
    if (pReplaced != nullptr) {
        const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        // Sized by the id bound and not by the triangle count, because the bits are addressed by
        // triangle id and ids can have gaps.
        kept = xgm::BitSet(mesh.GetMaxTriangleID());
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            // The size test must come first, since the replaced set may be shorter than the id
            // bound. With a set of 100 bits, triangle 120 is kept without a lookup, while triangle
            // 40 is kept only if its bit is clear.
            kept.Set(*it, *it >= pReplaced->size() || !pReplaced->Get(*it));
        }
    }
    pRenderer->DrawOctreeSurface(pSurface.get(), pRenderer->GetMainColor(), &pSurface->GetOctree(), &view, nullptr,
                                 pReplaced != nullptr ? &kept : nullptr);
}

void StampToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    // Unlike Render, this pass also needs an active tool with a stamp position.
    if (pRenderer == nullptr || m_pTool == nullptr || !m_pTool->IsActive() || !m_pTool->HasStampPosition()) {
        return;
    }
    // A preview whose edit failed is drawn in the error colour too.
    const bool bValid = m_pTool->IsStampValid() && m_pTool->IsEditValid();
    // The state pushed here holds for the whole loop; a return added before the pop would leave it
    // set for whatever is drawn next.
    PushBlendedPreviewState();
    // The factor scales all four components, so alpha drops to 0.9 of its value along with the
    // colour.
    const Wm4::Vector4f c = pRenderer->GetMainColor() * 0.9f;
    // In the one colour, whatever colours the copied vertices and groups carry.
    MeshDrawOptions options;
    options.bNoGroupColors = true;
    options.bNoVertexColors = true;
    for (const xgm::LocalEditROI& roi : m_pTool->GetStampPreviewList()) {
        pRenderer->DrawMesh(&roi.RegionMesh, bValid ? c : pRenderer->GetErrorColor(), nullptr, false, &options);
    }
    PopBlendedPreviewState();
}

}  // namespace fc
