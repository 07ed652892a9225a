#pragma once
// The deformation region of Warp (DeformTool): a working copy of the part of
// a surface the user bends (or of the whole surface), its own octree for
// picking, and a Laplacian deformer bound to the copy.
//
// SetSurface takes the whole surface; SetRegion then narrows the copy to a set
// of triangles, refusing a set that is not one edge-connected piece (the
// previous region stays). The copy's boundary is held softly in place with
// weight 1.0, or 0.0001 when the region is the whole mesh (its boundary is
// then usually empty and only the handles hold it). Handles are position
// constraints the owner sets on the deformer by region vertex id.
//
// Solve re-solves the copy from its constraints (the factorisation is reused
// while the constrained vertices and their weights stay the same), clears the
// octree (rebuilt by the next pick) and re-estimates the copy's normals. With
// no constraint of positive weight the copy takes the source positions back.
// A solve that fails with constraints set leaves the copy as it was and is
// remembered: SolveToChange and SolveIntoSurface then answer false.
//
// UI thread only.

#include <memory>
#include <set>
#include <vector>

#include "base/BitSet.h"
#include "mesh/core/IDMap.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class GSurface;
class IMeshOctree;
class LaplacianDeformer;
class VertexChange;
class VFTriangleMesh;
}  // namespace xgm

namespace fc {

class DeformToolRegion
{
public:
    /// The boundary weight of a region with a boundary, and of a whole-mesh region.
    static constexpr float BoundaryWeight = 1.0f;
    static constexpr float WholeMeshBoundaryWeight = 0.0001f;

    DeformToolRegion();
    ~DeformToolRegion();
    DeformToolRegion(const DeformToolRegion&) = delete;
    DeformToolRegion& operator=(const DeformToolRegion&) = delete;

    /// The whole surface becomes the region (a compact copy with its vertex
    /// map); the deformer is bound to it and its boundary fixed with weight 1.0.
    void SetSurface(xgm::GSurface* pSource);
    /// Only binds the source, leaving the region empty until SetRegion: what
    /// SetSurface followed by SetRegion gives, without copying the whole
    /// surface first (a dense scan is not copied twice).
    void SetSource(xgm::GSurface* pSource);
    /// The triangles of the source (ids that are not live triangles are left
    /// out) become the region. False, changing nothing, when no source is set,
    /// no triangle is left or they are not one connected piece.
    bool SetRegion(const std::set<unsigned>& triangles);

    /// Nearest ray hit on the copy; the hit triangle's corner nearest to the
    /// hit point (a later corner only when strictly nearer). False on a miss.
    bool PickVertex(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, Wm4::Vector3f& vHit,
                    unsigned& tHitID, unsigned& vID);
    /// The copy's triangle nearest to the point.
    bool FindNearestTriangle(const Wm4::Vector3f& vPoint, unsigned& tID);
    /// The copy's vertex nearest to the point.
    bool FindNearestVertex(const Wm4::Vector3f& vPoint, unsigned& vID);

    /// Solves the copy (see the file comment) and returns it.
    xgm::VFTriangleMesh& Solve();
    /// Solves, then fills the change with the source's current and the copy's
    /// new position, normal and colour of every mapped vertex. False when
    /// there is no region or the solve failed.
    bool SolveToChange(xgm::VertexChange& change);
    /// Solves, makes the target a copy of the source and applies the change
    /// to it; the source is not touched. False as SolveToChange.
    bool SolveIntoSurface(xgm::GSurface& target);

    xgm::GSurface* GetSource() const { return m_pSource; }
    const std::vector<unsigned>& GetRegionTriangles() const { return m_vRegionTriangles; }
    /// Bits over the source's triangle ids; empty for a whole-surface region.
    const xgm::BitSet& GetRegionTriangleSet() const { return m_RegionTriangleSet; }
    xgm::VFTriangleMesh& GetRegionMesh() { return *m_pRegionMesh; }
    const xgm::VFTriangleMesh& GetRegionMesh() const { return *m_pRegionMesh; }
    /// Source vertex id -> region vertex id (GetNew), and back (GetOld).
    const xgm::IDMap& GetVertexMap() const { return m_VertexMap; }
    const Wm4::AxisAlignedBox3f& GetRegionBounds() const { return m_RegionBounds; }
    xgm::LaplacianDeformer& GetDeformer() { return *m_pDeformer; }
    bool IsSolved() const { return m_bSolved; }
    /// The last solve had constraints and still failed.
    bool LastSolveFailed() const { return m_bSolveFailed; }
    /// The weight the boundary was fixed with.
    float GetBoundaryWeight() const { return m_fBoundaryWeight; }

private:
    void BindDeformer(float fBoundaryWeight);
    void UpdateBounds();
    void RestoreSourcePositions();
    xgm::IMeshOctree& Octree();

    xgm::GSurface* m_pSource = nullptr;
    std::vector<unsigned> m_vRegionTriangles;
    xgm::BitSet m_RegionTriangleSet;
    std::unique_ptr<xgm::VFTriangleMesh> m_pRegionMesh;
    std::unique_ptr<xgm::IMeshOctree> m_pOctree;
    xgm::IDMap m_VertexMap;
    Wm4::AxisAlignedBox3f m_RegionBounds;
    std::unique_ptr<xgm::LaplacianDeformer> m_pDeformer;
    bool m_bSolved = false;
    bool m_bSolveFailed = false;
    float m_fBoundaryWeight = BoundaryWeight;
};

}  // namespace fc
