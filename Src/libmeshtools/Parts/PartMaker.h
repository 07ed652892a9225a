#pragma once
// Makes an open library part from a selection of a surface's triangles.
//
// The selected triangles are copied into the part surface; its longest
// boundary loop becomes the part's boundary. A loop that lies in a plane (its
// largest distance from the orthogonal least-squares plane below 0.005 of the
// part's bounds diagonal) is embedded by projecting it into that plane, its
// normals all the plane's normal, its type Hard when the part rises more than
// 1 % of the diagonal above the plane on the frame's Z side. Any other loop is
// capped by the hole filler (Membrane by default) and takes its UVs and
// normals from the cap; its type follows the cap's normals against the part's.
//
// The planar decision and the boundary frame are made once per selection, for
// the longest loop; stepping the loop index later embeds another loop with
// them. The source surface is never modified. UI thread only.

#include <cstdint>
#include <set>
#include <vector>

#include "Parts/PartBoundary.h"
#include "base/BitSet.h"
#include "geometry/Frame3.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/HoleFiller.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {

class MeshPart;

class PartMaker
{
public:
    // A boundary whose points stray less than this fraction of the bounds
    // diagonal from their plane is planar.
    static constexpr float PlanarTolerance = 0.005f;
    // A planar part rising this fraction of the diagonal above its rim is Hard.
    static constexpr float HardHeightFraction = 0.01f;
    // Frame normals within this angle (degrees) of a world axis snap to it.
    static constexpr double AxisSnapDegrees = 1.0;

    PartMaker();
    PartMaker(const PartMaker&) = delete;
    PartMaker& operator=(const PartMaker&) = delete;

    /// The source surface; not owned, never modified. Always true.
    bool SetSurface(GSurface* pSurface);
    GSurface* GetSurface() const { return m_pSurface; }

    /// Copies the selected triangles (ids that are not triangles of the source
    /// are left out) into the part surface and sets up the boundary. False
    /// without a source surface or when the copy has no boundary loop; true
    /// otherwise, also when capping the loop failed (IsValid then tells).
    bool SetSelection(const std::set<unsigned>& triangles);

    /// Brings the fill surface and the boundary up to date when not valid.
    void Validate();
    /// Validate, then whether the fill and the boundary are up to date.
    bool IsValid();
    void Invalidate() { m_bValid = false; }

    /// Validates and fills the part: type 0, a copy of the part surface with
    /// the source's materials used by UV layer 0, the boundary. The part's
    /// frame, icon, units, hint and preference are left as they were. False,
    /// with the part untouched, when validation fails.
    bool GetPart(MeshPart& part);

    const std::vector<std::vector<unsigned>>& GetBoundaryLoops() const { return m_vBoundaryLoops; }
    unsigned GetBoundaryLoopIndex() const { return m_nBoundaryLoopIndex; }
    /// Does not invalidate (the caller does). An index beyond the loops is
    /// taken modulo their count.
    void SetBoundaryLoopIndex(unsigned nIndex);

    const VFTriangleMesh& GetFillSurface() const { return m_FillSurface; }
    /// Callers that change the fill type, bulge or scale call Invalidate after.
    HoleFiller& GetHoleFiller() { return m_HoleFiller; }

    /// When partSurface has a UV layer and source a material set: partSurface
    /// gets a clone of that set holding only the materials UV layer 0 uses.
    static void CopyUsedMaterials(const GSurface& source, GSurface& partSurface);

    /// Marks the listed triangles that exist in source in selected (sized to
    /// source's triangle IDs), copies them out as partSurface (vertexMap from
    /// source to part vertices) with fresh spatial structures, and returns
    /// partSurface's bounds.
    static Wm4::AxisAlignedBox3f ExtractSelection(const GSurface& source, const std::set<unsigned>& triangles,
                                                  BitSet& selected, GSurface& partSurface, IDMap& vertexMap);

    /// Every loop entry k marked missing takes the UV and normal of the
    /// nearest unmarked loop vertex other than k (first of equally near ones);
    /// false when there is none. The boundary's lists hold one entry per loop
    /// vertex.
    static bool CopyFromNearestLoopVertex(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop,
                                          const std::vector<bool>& vMissing, PartBoundary& boundary);

    // ---- Read access for the tools and tests ----------------------------------------------------

    const GSurface& GetPartSurface() const { return m_PartSurface; }
    const IDMap& GetPartVertexMap() const { return m_PartVertexMap; }
    const BitSet& GetSelectedTriangles() const { return m_SelectedTriangles; }
    const Wm4::AxisAlignedBox3f& GetBounds() const { return m_Bounds; }
    bool IsPlanar() const { return m_bPlanar; }
    const Frame3f& GetBoundaryFrame() const { return m_BoundaryFrame; }
    const PartBoundary& GetBoundary() const { return m_Boundary; }
    const IDMap& GetFillVertexMap() const { return m_FillVertexMap; }

private:
    bool SetUpBoundary();
    void ComputePlanarFrame(const std::vector<Wm4::Vector3f>& vPoints, const Wm4::Vector3f& vCentroid);
    bool UpdateFillSurface();
    bool UpdatePlanarBoundary();
    bool UpdateBoundaryFromFill();
    float BoundsDiagonal() const;

    GSurface* m_pSurface;
    BitSet m_SelectedTriangles;
    GSurface m_PartSurface;
    IDMap m_PartVertexMap;
    Wm4::AxisAlignedBox3f m_Bounds;
    bool m_bPlanar;
    Frame3f m_BoundaryFrame;
    HoleFiller m_HoleFiller;
    std::vector<std::vector<unsigned>> m_vBoundaryLoops;
    unsigned m_nBoundaryLoopIndex;
    VFTriangleMesh m_FillSurface;
    IDMap m_FillVertexMap;
    PartBoundary m_Boundary;
    bool m_bValid;
};

}  // namespace xgm
