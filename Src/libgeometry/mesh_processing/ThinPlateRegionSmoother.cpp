/*
 * Runs a copy, solve and write-back cycle: SetRegion copies surface triangles into m_RegionMesh,
 * the deformer edits that copy in place, and m_RegionMap links its vertices back to the surface's
 * ids. Two flags steer the lazy work. m_bPrepared stands for the constraints and m_bSolved for the
 * positions and normals, and the setters clear what their value affects. GetResultMesh,
 * MakeVertexChange and the drawing methods go through EnsureSolved, which calls Prepare before
 * solving. The smoothed positions reach a full mesh only through a VertexChange, as in ApplyTo.
 */
#include "mesh_processing/ThinPlateRegionSmoother.h"

#include <vector>

#include "base/DebugAssert.h"
#include "mesh/changes/VertexChange.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "render/VFMeshRenderer.h"

namespace xgm {

ThinPlateRegionSmoother::ThinPlateRegionSmoother()
    : m_pSurface(nullptr),
      m_RegionBounds(0, 0, 0, 0, 0, 0),
      m_fSmoothAmount(1.0f),
      m_fScale(1.0f),
      m_nConstraintMode(1),
      m_nShapeKeeping(1),
      m_nConstraintRings(DefaultConstraintRings),
      m_bPrepared(false),
      m_bSolved(false)
{
    // Has to agree with the initial m_nConstraintMode of 1: SetConstraintMode returns early for an
    // equal mode, so it would not send these options later.
    m_Deformer.SetWeightType(1);
    m_Deformer.SetAreaWeighting(1);
}

ThinPlateRegionSmoother::~ThinPlateRegionSmoother() = default;

void ThinPlateRegionSmoother::InvalidateDeformer()
{
    // The deformer's setters clear its cached stages; re-sending the two
    // derived values is how the smoother marks them stale.
    m_Deformer.SetDetailScale(1.0f - m_fSmoothAmount);
    // With the default scale 4 the factor is 0.25, so a shape-keeping weight of 1.5 acts as 0.375
    // and enters the system squared, about 0.14.
    m_Deformer.SetInteriorWeightScale(1.0f / m_fScale);
}

void ThinPlateRegionSmoother::SetSurface(GSurface* pSurface)
{
    m_pSurface = pSurface;
    // The deformer is bound to the private copy, so solving moves the region mesh and not the
    // surface. The triangles are copied by SetRegion, which needs the surface to be set first.
    m_Deformer.SetMesh(&m_RegionMesh);
    m_fSmoothAmount = 1.0f;
    m_fScale = DefaultScale;
    InvalidateDeformer();
    m_bPrepared = false;
    m_bSolved = false;
}

bool ThinPlateRegionSmoother::SetRegion(const std::set<unsigned>& triangles)
{
    // Emptied before the surface is tested: without a surface or mesh the region stays empty, and
    // EnsureSolved then skips the solve.
    m_Region.Resize(0);
    m_RegionMesh.Clear(true);
    m_RegionMap = IDMap();
    if (m_pSurface != nullptr && m_pSurface->GetMesh() != nullptr) {
        VFTriangleMesh& mesh = *m_pSurface->GetMesh();
        SurfaceAreaSelection selection;
        selection.SetMesh(&mesh, m_pSurface->GetPolygons(), &m_pSurface->GetOctree());
        selection.Select(triangles, 0);
        // One bit per surface triangle id, so that Draw can use the same set as its filter on the
        // surface mesh.
        m_Region.Resize(mesh.GetMaxTriangleID());
        selection.GetSelectedTriangles(m_Region);
        MeshUtils::GetSubMesh(mesh, m_RegionMesh, m_Region, &m_RegionMap, nullptr, false);
    }
    // A new region: the deformer's region and the rest shape are taken afresh.
    m_Deformer.SetMesh(&m_RegionMesh);
    // The region mesh must be filled by now, because the deformer takes its live vertices as the
    // region. The constraints are emptied too, which is why m_bPrepared is cleared below.
    m_Deformer.SetROIToWholeMesh();
    m_RegionBounds = m_RegionMesh.GetVertexCount() > 0 ? m_RegionMesh.GetBounds() : Wm4::AxisAlignedBox3f(0, 0, 0, 0, 0, 0);
    ResetParameters();
    m_bPrepared = false;
    return true;
}

void ThinPlateRegionSmoother::ResetParameters()
{
    m_fSmoothAmount = 1.0f;
    m_fScale = DefaultScale;
    m_bSolved = false;
    InvalidateDeformer();
    // Only a changed ring count makes the constraints stale here; the amount and the scale reach
    // the deformer as separate factors.
    if (m_nConstraintRings != DefaultConstraintRings) {
        m_nConstraintRings = DefaultConstraintRings;
        m_bPrepared = false;
    }
}

void ThinPlateRegionSmoother::SetConstraintRings(int nRings)
{
    if (nRings == m_nConstraintRings) {
        return;
    }
    m_nConstraintRings = nRings;
    m_bSolved = false;
    m_bPrepared = false;
    InvalidateDeformer();
}

// Prepare adds interior constraints only for the value 1; with any other value the boundary rings
// are the only hold.
void ThinPlateRegionSmoother::SetShapeKeeping(int nShapeKeeping)
{
    if (nShapeKeeping == m_nShapeKeeping) {
        return;
    }
    m_nShapeKeeping = nShapeKeeping;
    m_bSolved = false;
    m_bPrepared = false;
    InvalidateDeformer();
}

void ThinPlateRegionSmoother::SetConstraintMode(int nMode)
{
    if (nMode == m_nConstraintMode) {
        return;
    }
    m_nConstraintMode = nMode;
    m_Deformer.SetWeightType(nMode == 1 ? 1 : 0);
    m_Deformer.SetAreaWeighting(nMode == 1 ? 1 : 0);
    m_bSolved = false;
    m_bPrepared = false;
    InvalidateDeformer();
}

void ThinPlateRegionSmoother::SetScale(float fScale)
{
    m_fScale = fScale;
    m_Deformer.SetInteriorWeightScale(1.0f / fScale);
    m_bSolved = false;
}

void ThinPlateRegionSmoother::SetSmoothAmount(float fAmount)
{
    m_fSmoothAmount = fAmount;
    // Amount 1 gives detail scale 0, the fully faired shape; amount 0.25 gives 0.75 and keeps
    // three quarters of the rest Laplacians. m_bPrepared stays set, since no constraint depends on
    // the amount.
    m_Deformer.SetDetailScale(1.0f - fAmount);
    m_bSolved = false;
}

void ThinPlateRegionSmoother::Prepare()
{
    if (m_bPrepared) {
        return;
    }
    // The constraints hold vertices where they are: put the region back where
    // the surface has it first, so that a solved result is never taken as the
    // shape to keep.
    if (m_pSurface != nullptr && m_pSurface->GetMesh() != nullptr) {
        const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
        const unsigned nBound = static_cast<unsigned>(m_RegionMap.GetOldSize());
        for (unsigned vID = 0; vID < nBound; ++vID) {
            // The map runs from surface ids to region ids; surface vertices outside the region
            // have no entry and are skipped.
            const unsigned vRegion = m_RegionMap.GetNew(vID);
            if (vRegion != IDMap::InvalidID && m_RegionMesh.IsVertex(vRegion) && mesh.IsVertex(vID)) {
                m_RegionMesh.SetVertex(vRegion, mesh.GetVertexRef(vID));
            }
        }
    }
    m_Deformer.ClearConstraints();
    if (m_nShapeKeeping == 1) {
        m_Deformer.ConstrainInterior(ShapeKeepingWeight);
    }
    // Has to follow ConstrainInterior: a vertex holds a single constraint, so where the two sets
    // overlap the later call decides. With three rings the weights are 50, 25 and 12.5 from the
    // boundary inwards.
    m_Deformer.ConstrainBoundaryRings(BoundaryRingWeight, m_nConstraintRings, true);
    m_bPrepared = true;
}

void ThinPlateRegionSmoother::EnsureSolved()
{
    if (m_bSolved) {
        return;
    }
    Prepare();
    m_bSolveOK = true;
    if (m_RegionMesh.GetVertexCount() > 0) {
        // A system that cannot be solved stops through the strict assertion;
        // the region keeps its positions and the failure is kept.
        try {
            m_bSolveOK = m_Deformer.Solve();
        } catch (const BreakToDebugger&) {
            m_bSolveOK = false;
        }
    }
    MeshUtils::EstimateNormals(m_RegionMesh, 1, false);
    // Set after a failed solve as well, so that repeated requests do not repeat the failure.
    // m_bSolveOK keeps the outcome until a setter clears this flag and the next request solves
    // again.
    m_bSolved = true;
}

const VFTriangleMesh& ThinPlateRegionSmoother::GetResultMesh()
{
    EnsureSolved();
    return m_RegionMesh;
}

bool ThinPlateRegionSmoother::MakeVertexChange(VertexChange& change)
{
    EnsureSolved();
    if (!m_bSolveOK || m_pSurface == nullptr || m_pSurface->GetMesh() == nullptr) {
        return false;
    }
    change.SetFromMesh(*m_pSurface->GetMesh(), m_RegionMesh, m_RegionMap);
    return true;
}

int ThinPlateRegionSmoother::ApplyTo(GSurface* pTarget)
{
    VertexChange change;
    // After a failed solve nothing is recorded, and the target ends up as a plain copy of the
    // surface.
    MakeVertexChange(change);
    if (pTarget == nullptr || m_pSurface == nullptr) {
        return 1;
    }
    // The copy comes first because it would overwrite positions already written by the change.
    pTarget->Copy(*m_pSurface);
    change.Apply(*pTarget->GetMesh(), true, &pTarget->GetOctree());
    return 1;
}

void ThinPlateRegionSmoother::Draw(bool bSetMode)
{
    EnsureSolved();
    if (m_pSurface != nullptr && m_pSurface->GetMesh() != nullptr) {
        VFMeshRenderer renderer(m_pSurface->GetMesh(), m_pSurface->GetPolygons());
        renderer.SetTriangleFilter(&m_Region, false);
        renderer.SetMainColor(Wm4::Vector4f(0.8f, 0.8f, 1.0f, 1.0f));
        if (bSetMode) {
            renderer.SetWireframeMode(2);
        }
        renderer.Render();
    }
    DrawResult(bSetMode);
}

void ThinPlateRegionSmoother::DrawResult(bool bSetMode)
{
    EnsureSolved();
    VFMeshRenderer renderer(&m_RegionMesh);
    renderer.SetMainColor(Wm4::Vector4f(0.95f, 0.45f, 0.0f, 1.0f));
    if (bSetMode) {
        renderer.SetWireframeMode(1);
    }
    renderer.Render();
}

}  // namespace xgm
