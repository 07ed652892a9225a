/*
 * Draws the mesh a brush works on through its object renderer, with renderer state switched around
 * that one draw. The draw takes one of three forms: nothing when the frame cache already holds the
 * picture, a partial redraw when the cache is being filled and the changed region is valid, and a
 * full draw otherwise. All three reach the code at the end that puts the state back.
 */
#include "libgui/renderers/BrushTargetPass.h"

#include "SceneGraph/MeshSO.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "sg/Renderer.h"
#include "spatial/ViewFrustum.h"

namespace fc {

void RenderBrushTarget(Renderer* pRenderer, MeshSORenderer& meshRenderer, const BrushTargetPass& pass)
{
    if (pRenderer == nullptr) {
        return;
    }
    if (pass.bSymmetric) {
        pRenderer->SetDrawSymmetryPlane(true);
        pRenderer->SetSymmetryPlaneOrigin(pass.planeFrame.GetOrigin());
        float rotation[9];
        for (int i = 0; i < 9; ++i) {
            rotation[i] = static_cast<const float*>(pass.mPlaneRotation)[i];
        }
        pRenderer->SetSymmetryPlaneRotation(rotation);
    }
    // The boundary toggle keeps the two boundary flags equal.
    const bool bBoundaries = pRenderer->GetShowNonManifoldEdges();
    const bool bBoundaryEdges = pRenderer->GetShowBoundaryEdges();
    // Both flags were read before this, since each is restored from its own saved value.
    // MarkStateChanged follows the clearing and again the restoring, so the renderer is told of
    // both switches.
    pRenderer->SetShowBoundaryEdges(false);
    pRenderer->SetShowNonManifoldEdges(false);
    pRenderer->MarkStateChanged();

    const std::shared_ptr<MeshSO> pTarget = meshRenderer.GetMeshSO();
    const bool bDisplaced = pTarget != nullptr && pTarget->HasRenderDisplacement();
    // An invalid region means "nothing to draw" just while the cache is being filled; outside it,
    // the same region falls through to the full draw.
    if (pass.pRedrawRegion != nullptr && pRenderer->m_bRenderingToFrameCache && !pass.pRedrawRegion->IsValid()) {
        // Nothing changed since the last frame, which the cache holds.
    } else if (pass.pRedrawRegion != nullptr && pRenderer->m_bRenderingToFrameCache) {
        meshRenderer.SetPartialRedrawView(*pass.pRedrawRegion);
        // The old setting is saved, not assumed to be on, so updates a caller had already
        // suspended stay suspended afterwards.
        const bool bUpdates = meshRenderer.GetBufferUpdatesEnabled();
        if (bDisplaced) {
            meshRenderer.SetBufferUpdatesEnabled(false);
        }
        SORenderFlags flags;
        meshRenderer.Render(pRenderer, &flags);
        meshRenderer.SetBufferUpdatesEnabled(bUpdates);
        // Cleared here so that the region limits this draw alone.
        meshRenderer.ClearPartialRedrawView();
    } else {
        SORenderFlags flags;
        meshRenderer.Render(pRenderer, &flags);
    }

    pRenderer->SetShowNonManifoldEdges(bBoundaries);
    pRenderer->SetShowBoundaryEdges(bBoundaryEdges);
    pRenderer->MarkStateChanged();
    if (pass.bSymmetric) {
        pRenderer->SetDrawSymmetryPlane(false);
    }
}

}  // namespace fc
