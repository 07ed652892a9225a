/*
 * Keeps an editable copy of part of a surface and bends it without writing to the source. Binding
 * a source resets the copy, and choosing triangles refills it; both end by rebinding the octree
 * and deformer and refreshing the bounds. Solving moves the copy's vertices from the deformer's
 * constraints, after which picks see the bent shape. Results leave through a vertex change, which
 * the vertex map translates back to source ids. The source is held as a plain pointer, so it must
 * outlive its use here.
 */
#include "EditTools/DeformToolRegion.h"

#include <cmath>

#include "mesh/changes/VertexChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/LaplacianDeformer.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "spatial/IMeshOctree.h"

namespace fc {

DeformToolRegion::DeformToolRegion()
    : m_pRegionMesh(std::make_unique<xgm::VFTriangleMesh>()), m_pOctree(std::make_unique<xgm::IMeshOctree>()),
      m_RegionBounds(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f), m_pDeformer(std::make_unique<xgm::LaplacianDeformer>())
{
}

DeformToolRegion::~DeformToolRegion() = default;

void DeformToolRegion::SetSurface(xgm::GSurface* pSource)
{
    m_pSource = pSource;
    m_vRegionTriangles.clear();
    m_RegionTriangleSet = xgm::BitSet();
    m_pRegionMesh->Clear(false);
    m_VertexMap = xgm::IDMap();
    if (pSource != nullptr && pSource->GetMesh() != nullptr) {
        const xgm::VFTriangleMesh& source = *pSource->GetMesh();
        // Sized to the source's id range but with no bit set, and the triangle list stays empty
        // too: a whole-surface region is not spelled out triangle by triangle.
        m_RegionTriangleSet.Resize(source.GetMaxTriangleID());
        m_pRegionMesh->CopyWithMaps(source, m_VertexMap, nullptr, true);
    }
    BindDeformer(BoundaryWeight);
    UpdateBounds();
}

void DeformToolRegion::SetSource(xgm::GSurface* pSource)
{
    m_pSource = pSource;
    m_vRegionTriangles.clear();
    m_RegionTriangleSet = xgm::BitSet();
    m_pRegionMesh->Clear(false);
    m_VertexMap = xgm::IDMap();
    BindDeformer(BoundaryWeight);
    UpdateBounds();
}

bool DeformToolRegion::SetRegion(const std::set<unsigned>& triangles)
{
    if (m_pSource == nullptr || m_pSource->GetMesh() == nullptr) {
        return false;
    }
    xgm::VFTriangleMesh& source = *m_pSource->GetMesh();
    // All refusals are decided on local data before any member is written, which is what keeps the
    // previous region intact on false.
    std::set<unsigned> live;
    for (unsigned tID : triangles) {
        if (source.IsTriangle(tID)) {
            live.insert(tID);
        }
    }
    xgm::SurfaceAreaSelection selection;
    selection.SetMesh(&source, m_pSource->GetPolygons(), &m_pSource->GetOctree());
    selection.UpdateSelection(live, false);
    if (selection.GetSelectionSet().empty() || !selection.IsConnected(&source)) {
        return false;
    }
    selection.GetTriangles(m_vRegionTriangles, true);
    m_RegionTriangleSet = xgm::BitSet();
    m_RegionTriangleSet.Resize(source.GetMaxTriangleID());
    for (unsigned tID : m_vRegionTriangles) {
        m_RegionTriangleSet.Set(tID);
    }
    MeshUtils::GetSubMesh(source, *m_pRegionMesh, m_vRegionTriangles, &m_VertexMap, nullptr, false);
    // With a source of 12 triangles, selecting all 12 gives the weak 0.0001 hold, while selecting
    // 11 gives 1.0.
    const bool bWhole = m_vRegionTriangles.size() == source.GetTriangleCount();
    BindDeformer(bWhole ? WholeMeshBoundaryWeight : BoundaryWeight);
    UpdateBounds();
    return true;
}

// Call this after the copy's contents have been replaced, since the boundary is fixed on the mesh
// as it stands. It also resets the solve flags, because an earlier result says nothing about the
// new copy.
void DeformToolRegion::BindDeformer(float fBoundaryWeight)
{
    m_pOctree->SetMesh(m_pRegionMesh.get());
    m_pDeformer->SetMesh(m_pRegionMesh.get());
    m_pDeformer->FixBoundary(fBoundaryWeight);
    m_fBoundaryWeight = fBoundaryWeight;
    m_bSolved = false;
    m_bSolveFailed = false;
}

// Runs when the region is set, not after a solve, so the box describes the undeformed copy. An
// empty copy gets a zero box at the origin.
void DeformToolRegion::UpdateBounds()
{
    if (m_pRegionMesh->GetVertexCount() == 0) {
        m_RegionBounds = Wm4::AxisAlignedBox3f(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    m_pRegionMesh->GetBounds(m_RegionBounds);
}

xgm::IMeshOctree& DeformToolRegion::Octree() { return *m_pOctree; }

bool DeformToolRegion::PickVertex(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                                  Wm4::Vector3f& vHit, unsigned& tHitID, unsigned& vID)
{
    if (m_pRegionMesh->GetTriangleCount() == 0) {
        return false;
    }
    Wm4::Vector3f vPoint;
    unsigned tID = 0;
    if (!Octree().FindRayIntersection(vOrigin, vDirection, vPoint, tID)) {
        return false;
    }
    unsigned nCorners[3];
    m_pRegionMesh->GetTriangle(tID, nCorners);
    // Squared distances of 4, 1 and 1 pick the second corner: it beats the first, and the third
    // only ties. The outputs are written only once a hit is certain.
    unsigned nBest = nCorners[0];
    float fBest = (m_pRegionMesh->GetVertexRef(nCorners[0]) - vPoint).SquaredLength();
    for (int k = 1; k < 3; ++k) {
        const float f = (m_pRegionMesh->GetVertexRef(nCorners[k]) - vPoint).SquaredLength();
        if (f < fBest) {
            fBest = f;
            nBest = nCorners[k];
        }
    }
    vHit = vPoint;
    tHitID = tID;
    vID = nBest;
    return true;
}

bool DeformToolRegion::FindNearestTriangle(const Wm4::Vector3f& vPoint, unsigned& tID)
{
    if (m_pRegionMesh->GetTriangleCount() == 0) {
        return false;
    }
    Wm4::Vector3f vNearest;
    return Octree().FindNearestPoint(vPoint, vNearest, tID);
}

bool DeformToolRegion::FindNearestVertex(const Wm4::Vector3f& vPoint, unsigned& vID)
{
    if (m_pRegionMesh->GetTriangleCount() == 0) {
        return false;
    }
    return Octree().FindNearestVertex(vPoint, vID);
}

void DeformToolRegion::RestoreSourcePositions()
{
    if (m_pSource == nullptr || m_pSource->GetMesh() == nullptr) {
        return;
    }
    const xgm::VFTriangleMesh& source = *m_pSource->GetMesh();
    for (auto it = m_pRegionMesh->VerticesBegin(); it != m_pRegionMesh->VerticesEnd(); ++it) {
        const unsigned s = m_VertexMap.GetOld(*it);
        // Vertices with no source counterpart, or whose counterpart is gone, keep their current
        // position.
        if (s != xgm::IDMap::InvalidID && source.IsVertex(s)) {
            m_pRegionMesh->SetVertex(*it, source.GetVertexRef(s));
        }
    }
}

xgm::VFTriangleMesh& DeformToolRegion::Solve()
{
    // Counting constraints would not do, because a removed handle leaves one behind with weight 0.
    // A single positive weight is enough to run the solver.
    bool bHeld = false;
    for (const xgm::PositionConstraint& c : m_pDeformer->GetConstraints()) {
        bHeld = bHeld || c.fWeight > 0.0f;
    }
    m_bSolveFailed = false;
    if (!bHeld) {
        // Nothing pulls the copy anywhere: it is the source as it stands.
        RestoreSourcePositions();
    } else if (!m_pDeformer->Solve()) {
        m_bSolveFailed = true;
    } else {
        // A solver can report success and still yield NaN or infinity, so one bad coordinate
        // discards the whole result and puts the source positions back.
        for (auto it = m_pRegionMesh->VerticesBegin(); it != m_pRegionMesh->VerticesEnd(); ++it) {
            const Wm4::Vector3f& p = m_pRegionMesh->GetVertexRef(*it);
            if (!std::isfinite(p.X()) || !std::isfinite(p.Y()) || !std::isfinite(p.Z())) {
                m_bSolveFailed = true;
                RestoreSourcePositions();
                break;
            }
        }
    }
    // The octree was built for the old positions, and normals depend on the final ones, so both
    // steps follow every branch above.
    m_pOctree->Clear();
    MeshUtils::EstimateNormals(*m_pRegionMesh, 1, false);
    // Set after a failed solve as well; it means a solve has run, and m_bSolveFailed tells how it
    // went.
    m_bSolved = true;
    return *m_pRegionMesh;
}

bool DeformToolRegion::SolveToChange(xgm::VertexChange& change)
{
    if (m_pSource == nullptr || m_pSource->GetMesh() == nullptr || m_pRegionMesh->GetVertexCount() == 0) {
        return false;
    }
    // Solves again even if the copy is already solved, so the change reflects the constraints of
    // this moment. On failure the change is not filled.
    Solve();
    if (m_bSolveFailed) {
        return false;
    }
    change.SetFromMesh(*m_pSource->GetMesh(), *m_pRegionMesh, m_VertexMap);
    return true;
}

bool DeformToolRegion::SolveIntoSurface(xgm::GSurface& target)
{
    xgm::VertexChange change;
    if (!SolveToChange(change)) {
        return false;
    }
    // The copy must come first: the change addresses vertices by source id, and those ids have to
    // exist in the target. The source pointer is known to be set, since SolveToChange succeeded.
    target.Copy(*m_pSource);
    change.Apply(*target.GetMesh(), true, nullptr);
    target.GetOctree().Clear();
    return true;
}

}  // namespace fc
