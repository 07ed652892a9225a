#pragma once
// Smooths a selected area of a surface by a thin-plate (bi-Laplacian)
// deformation: the selected triangles are copied into a mesh of their own, the
// rings next to the area's boundary are held in place, the deformer solves for
// new positions, and the result can be previewed and turned into a vertex
// change of the surface.
//
// The result is computed lazily: every setter only clears flags, and the next
// request for the result prepares the constraints (when they are stale) and
// solves once. Changing only the smooth amount or the scale keeps the
// constraints and re-solves.

#include <set>

#include "base/BitSet.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/ThinPlateDeformer.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {

class GSurface;
class VertexChange;

class ThinPlateRegionSmoother
{
public:
    static constexpr float BoundaryRingWeight = 50.0f;
    static constexpr float ShapeKeepingWeight = 1.5f;
    static constexpr int DefaultConstraintRings = 3;
    static constexpr float DefaultScale = 4.0f;

    ThinPlateRegionSmoother();
    ThinPlateRegionSmoother(const ThinPlateRegionSmoother&) = delete;
    ThinPlateRegionSmoother& operator=(const ThinPlateRegionSmoother&) = delete;
    ~ThinPlateRegionSmoother();

    // Not owned. Binds the deformer to the region mesh and resets the amount
    // and the scale.
    void SetSurface(GSurface* pSurface);
    GSurface* GetSurface() const { return m_pSurface; }
    // Copies exactly these triangles of the surface into the region mesh and
    // resets the parameters. Always true.
    bool SetRegion(const std::set<unsigned>& triangles);
    // Smooth amount 1, scale 4; the constraint rings back to 3.
    void ResetParameters();

    void SetConstraintRings(int nRings);
    void SetShapeKeeping(int nShapeKeeping);
    // 1: both deformer options on; 0: both off.
    void SetConstraintMode(int nMode);
    // No equality test: the result is always invalidated.
    void SetScale(float fScale);
    void SetSmoothAmount(float fAmount);

    int GetConstraintRings() const { return m_nConstraintRings; }
    int GetShapeKeeping() const { return m_nShapeKeeping; }
    int GetConstraintMode() const { return m_nConstraintMode; }
    float GetScale() const { return m_fScale; }
    float GetSmoothAmount() const { return m_fSmoothAmount; }
    bool IsPrepared() const { return m_bPrepared; }
    bool IsSolved() const { return m_bSolved; }
    // Whether the last solve succeeded (a region none of whose vertices is
    // held cannot be solved; its positions then stay as they were).
    bool IsSolveOK() const { return m_bSolveOK; }
    const BitSet& GetRegion() const { return m_Region; }
    const IDMap& GetRegionMap() const { return m_RegionMap; }
    const Wm4::AxisAlignedBox3f& GetRegionBounds() const { return m_RegionBounds; }
    const ThinPlateDeformer& GetDeformer() const { return m_Deformer; }

    // Prepares when needed, solves, recomputes the region mesh's normals.
    void EnsureSolved();
    // Sets up the deformer's constraints when they are stale.
    void Prepare();
    const VFTriangleMesh& GetResultMesh();
    // Records, for every region vertex, the surface's current and the
    // smoothed position, normal and colour. False, with nothing recorded, when
    // the solve failed.
    bool MakeVertexChange(VertexChange& change);
    // Makes the target a copy of the surface and applies the change forward
    // to it. Returns 1.
    int ApplyTo(GSurface* pTarget);

    // The surface's region in light blue, then the smoothed region in orange.
    void Draw(bool bSetMode);
    void DrawResult(bool bSetMode);

private:
    void InvalidateDeformer();

    GSurface* m_pSurface;
    BitSet m_Region;
    VFTriangleMesh m_RegionMesh;
    IDMap m_RegionMap;  // surface vertex -> region-mesh vertex
    Wm4::AxisAlignedBox3f m_RegionBounds;
    float m_fSmoothAmount;
    float m_fScale;
    int m_nConstraintMode;
    int m_nShapeKeeping;
    int m_nConstraintRings;
    bool m_bPrepared;
    ThinPlateDeformer m_Deformer;
    bool m_bSolved;
    bool m_bSolveOK = true;
};

}  // namespace xgm
