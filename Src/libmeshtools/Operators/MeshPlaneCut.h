#pragma once
// The plane cut operator behind the object-level cut tool and the face planar
// cut tool: cuts the triangle mesh of one surface (or a set of its triangles)
// by a plane, optionally closes the openings with planar caps, and hands the
// edit back as one undoable change.
//
// The side into which the plane frame's Z axis n points is kept; triangles
// with n . (p - origin) below zero are removed. Caps face the removed side
// (normals -n).
//
// A preview-then-commit operator: setters, then Validate (any number of
// times; the cut and the fills are cached separately, so a change of fill
// type alone recomputes only the caps), then GetChange once per accepted edit.
// The stages, in order:
//
//   cut     the triangles the plane crosses (found through the surface's
//           octree, which skips nodes wholly in front of the plane) grow by one
//           ring into a region mesh; the region is sliced exactly along the
//           plane, once per kept side; CleanupCutLoops then removes the slivers
//           that exact slicing leaves next to the plane;
//   fills   one fan per loop, or one constrained Delaunay cap over all loops
//           (filled by nesting parity, so holes stay open and islands in them
//           close; a solid nested in another with the same winding is capped
//           on its own, and loops that cross, of a mesh passing through
//           itself, get a fan each), optionally remeshed;
//   change  the removed triangles go, the sliced pieces and the caps are welded
//           onto the region border and inserted, UV layer 0, the octree and the
//           face groups follow, and every step is recorded.
//
// Cut types 0 (discard half), 1 (keep both sides as closed pieces) and 4
// (slice into groups: both sides welded back, the removed side in new face
// groups) slice exactly. Every other cut type refines and attaches: every
// triangle reaching behind the plane goes, a band around the hole is copied
// and its open boundary is moved onto the plane, by projection (type 2) or by
// MeshBoundaryAttach's refine-and-move steps (3 and above).
//
// Fill types: 0 none, 1 one remeshed fan per loop, 2 one constrained Delaunay
// cap, 3 that cap remeshed, 4 a regular grid clipped to the openings, with
// the cut boundary split where the grid crosses it so that cap and cut share
// their boundary vertices (loops the grid cannot cap, of nested solids wound
// alike or of a mesh passing through itself, get the Delaunay caps instead). With "keep both sides" the grid caps both pieces;
// "slice into groups" welds the sides back and makes no cap of any type.
//
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "base/BitSet.h"
#include "geometry/Frame3.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {

class GSurface;
class ISpatialTargetQuery;
class MeshBoundaryAttach;
class PlaneSpatialTarget;
class SurfaceChange;

class MeshPlaneCut
{
public:
    enum CutType
    {
        CutDiscardHalf = 0,
        CutKeepBoth = 1,
        CutProjectBoundary = 2,
        CutAttachBoundary = 3,
        CutSliceGroups = 4
    };
    enum FillType
    {
        FillNone = 0,
        FillFan = 1,
        FillMinimal = 2,
        FillRemeshed = 3,
        FillGrid = 4
    };

    /// Cut-loop edges at most this long are collapsed, and interior vertices
    /// nearer than this to a loop vertex are merged into it.
    static constexpr float LoopCollapseTolerance = 1e-4f;

    MeshPlaneCut();
    virtual ~MeshPlaneCut();
    MeshPlaneCut(const MeshPlaneCut&) = delete;
    MeshPlaneCut& operator=(const MeshPlaneCut&) = delete;

    // ---- Setters ---------------------------------------------------------------------

    /// Clears the projection surface and the triangle set; invalidates everything.
    void SetSurface(std::shared_ptr<GSurface> pSurface);
    /// Restricts the cut to these triangles (call right after SetSurface); does not invalidate.
    void SetTriangleSet(const std::set<unsigned>& triangles);
    void SetTriangleSet(const std::vector<unsigned>& vTriangles);
    /// Origin on the plane, Z axis the normal (the kept side).
    void SetPlane(const Frame3f& frame);
    void SetCutType(int nType);
    /// Invalidates the fill stage only.
    void SetFillType(int nType);
    void SetFastMode(bool bFast);
    void SetProjectionSurface(std::shared_ptr<ISpatialTargetQuery> pProjection);
    /// Target edge length of remeshed caps; disabled: 1.5 x the sliced region's
    /// average edge length. Takes effect at the next computation of the cut.
    void SetEdgeLength(bool bEnable, float fLength);
    void SetWeldFills(bool bWeld) { m_bWeldFills = bWeld; }
    void SetVerbosity(int nVerbosity) { m_nVerbosity = nVerbosity; }
    void Invalidate();

    // ---- Queries ---------------------------------------------------------------------

    bool Validate();
    const VFTriangleMesh& GetCutMesh() const { return m_refineMesh; }
    const std::vector<VFTriangleMesh>& GetFillSurfaces() const { return m_FillSurfaces; }
    const Frame3f& GetPlaneFrame() const { return m_PlaneFrame; }
    const BitSet& GetRemovedTriangles(Wm4::AxisAlignedBox3f& bounds) const;

    /// Edits the surface and appends the undo records to pChange. pbUVChanged
    /// and pNewGroups (face group, side) may be null. False, changing nothing,
    /// when the cut cannot be computed.
    bool GetChange(const std::shared_ptr<SurfaceChange>& pChange, bool* pbUVChanged,
                   std::vector<std::pair<int, int>>* pNewGroups);

    int GetCutType() const { return m_nCutType; }
    int GetFillType() const { return m_nFillType; }
    bool GetWeldFills() const { return m_bWeldFills; }
    bool GetFastMode() const { return m_bFastMode; }
    float GetEdgeLength() const { return m_fEdgeLength; }
    const std::vector<std::pair<int, int>>& GetNewGroups() const { return m_NewGroups; }

    // Read access to the cached cut (renderers, tests).
    const VFTriangleMesh& GetSecondSideMesh() const { return m_SecondSideMesh; }
    const std::vector<VFTriangleMesh>& GetSecondSideFillSurfaces() const { return m_SecondSideFillSurfaces; }
    const std::vector<std::vector<unsigned>>& GetLoops() const { return m_Loops; }
    const std::vector<std::vector<unsigned>>& GetSpans() const { return m_Spans; }
    const std::vector<std::vector<unsigned>>& GetSecondSideLoops() const { return m_SecondSideLoops; }
    const std::vector<std::vector<unsigned>>& GetFillLoops() const { return m_FillLoops; }
    const std::vector<unsigned>& GetRegionBorderVertices() const { return m_RegionBorderVertices; }
    const std::vector<unsigned>& GetCrossingTriangles() const { return m_CrossingTriangles; }
    const std::vector<unsigned>& GetBelowTriangles() const { return m_BelowTriangles; }
    const VFTriangleMesh& GetRegionMesh() const { return m_RegionMesh; }
    /// Region vertex -> cut-mesh vertex (InvalidID: cut away or merged).
    const std::vector<unsigned>& GetSliceVertexMap() const { return m_SliceVertexMap; }
    const std::vector<unsigned>& GetSecondSideVertexMap() const { return m_SecondSideVertexMap; }
    const std::vector<std::pair<int, int>>& GetLoopEdges() const { return m_LoopEdges; }
    const std::vector<std::vector<unsigned>>& GetSecondSideFillLoops() const { return m_SecondSideFillLoops; }

    // The refine-and-attach cut (surface ids, sorted).
    const std::vector<unsigned>& GetRemovedSideTriangles() const { return m_RemovedSide; }
    const std::vector<unsigned>& GetRingTriangles() const { return m_Ring; }
    const std::vector<unsigned>& GetRingInnerVertices() const { return m_RingInner; }
    const std::vector<unsigned>& GetOuterRingTriangles() const { return m_OuterRing; }
    const std::vector<unsigned>& GetOuterRingFrontVertices() const { return m_OuterRingFront; }
    /// Surface vertex -> cut-mesh vertex of the refine-and-attach cut.
    const IDMap& GetRefineVertexMap() const { return m_RefineVertexMap; }
    const std::vector<std::vector<unsigned>>& GetResultLoops() const { return m_ResultLoops; }
    /// The attach steps the last refine-and-attach cut ran.
    int GetAttachFullSteps() const { return m_nAttachFullSteps; }
    int GetAttachTuneSteps() const { return m_nAttachTuneSteps; }

    /// How often each stage ran since construction.
    int GetCutComputeCount() const { return m_nCutComputeCount; }
    int GetFillComputeCount() const { return m_nFillComputeCount; }

    // ---- Stages (public for the tests and the grid fill) ------------------------------

    bool ComputeResult();
    bool ComputePlaneCut_GeometricSlice(bool bBothSides);
    /// Removes the slivers next to the plane: collapses loop edges of length at
    /// most LoopCollapseTolerance, flips edges at the loops, merges interior
    /// vertices nearer than the tolerance into loop vertices; every vertex-map
    /// entry whose target was touched becomes InvalidID, and loop entries of
    /// vertices that no longer exist are dropped.
    static void CleanupCutLoops(VFTriangleMesh& mesh, UVLayerMesh* pUVLayer, std::vector<std::vector<unsigned>>& vLoops,
                                const Wm4::Vector3f& vNormal, float fConstant, std::vector<unsigned>& vVertexMap,
                                bool bClosed);
    static bool CanCollapseToLoopVertex(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoopVertices,
                                        unsigned w, unsigned m);
    void GenerateFillSurfaces(bool bNoRemesh, const Frame3f& frame, const VFTriangleMesh& cutMesh,
                              const std::vector<std::vector<unsigned>>& vLoops,
                              std::vector<std::vector<unsigned>>& vFillLoops,
                              std::vector<VFTriangleMesh>& vFillSurfaces);

    /// The cut stage of the refine-and-attach cut types: removed side, ring,
    /// outer ring and the band copied into the cut mesh.
    bool InitializePlaneCut_RefineAttach();
    /// Moves the band's boundary onto the plane by attach steps.
    bool DoAttach();
    /// Moves the band's boundary vertices onto the plane by projection (cut type 2).
    bool ProjectBoundaryToPlane();
    /// The grid cap of the loops given by loopEdges (a fill plane whose Z axis
    /// is the kept side's normal). Splits cut-mesh boundary edges where the
    /// grid crosses them (and loopEdges with them); appends the cap and its
    /// map cut-mesh vertex -> cap vertex. Nothing is appended when the edges
    /// give no cell size.
    static void GeneratePlaneMeshFillSurface(const Frame3f& planeFrame, VFTriangleMesh& cutMesh, UVLayerMesh* pUVLayer,
                                             std::vector<std::pair<int, int>>& loopEdges,
                                             std::vector<VFTriangleMesh>& vFillSurfaces, std::vector<IDMap>& vFillMaps);
    /// The loops along loopEdges and their images under the map (see the
    /// grid fill): a loop ends where the next entry does not continue it.
    static void RebuildLoopsFromEdges(const VFTriangleMesh& cutMesh, const std::vector<std::pair<int, int>>& loopEdges,
                                      const IDMap& fillMap, std::vector<std::vector<unsigned>>& vLoops,
                                      std::vector<std::vector<unsigned>>& vFillLoops);

protected:
    void InvalidateAll();
    void InvalidateFills();

    // Cut-stage steps.
    void FindCrossingTriangles(const Wm4::Vector3f& vNormal, float fConstant);
    void ComputeRegionBorderVertices();
    void ExtractRegionSubMesh(UVLayerMesh* pSurfaceUV);
    bool SliceRegion(const Frame3f& slicePlane, VFTriangleMesh& output, UVLayerMesh* pOutputUV,
                     std::vector<unsigned>& vVertexMap, std::vector<std::vector<unsigned>>& vLoops,
                     std::vector<std::vector<unsigned>>& vSpans, bool bUV);

    // Fill-stage steps.
    void GenerateFanFills(bool bNoRemesh, const Frame3f& frame, const VFTriangleMesh& cutMesh,
                          const std::vector<std::vector<unsigned>>& vLoops,
                          std::vector<std::vector<unsigned>>& vFillLoops,
                          std::vector<VFTriangleMesh>& vFillSurfaces);
    void GenerateDelaunayFill(bool bRemesh, const Frame3f& frame, const VFTriangleMesh& cutMesh,
                              const std::vector<std::vector<unsigned>>& vLoops,
                              std::vector<std::vector<unsigned>>& vFillLoops,
                              std::vector<VFTriangleMesh>& vFillSurfaces);

    // Change-stage steps.
    bool GetChange_OneSide(const std::shared_ptr<SurfaceChange>& pChange, bool& bUVChanged);
    bool GetChange_TwoSides(const std::shared_ptr<SurfaceChange>& pChange, bool& bUVChanged, bool bSliceGroups);
    bool GetChange_RefineAttach(const std::shared_ptr<SurfaceChange>& pChange, bool& bUVChanged);
    /// bRecordGroups: the caps' new groups go to m_NewGroups; bSingleGroup:
    /// one group for a whole Delaunay cap instead of one per piece.
    void AppendFillSurfaces(VFTriangleMesh& M, const IDMap& cutToM, const std::vector<std::vector<unsigned>>& vLoops,
                            const std::vector<std::vector<unsigned>>& vFillLoops,
                            std::vector<VFTriangleMesh>& vFills, int nSide, bool bRecordGroups = true,
                            bool bSingleGroup = false);
    bool IsGeometricSlice() const;
    void ComputeFillEdgeLength(const std::vector<std::vector<unsigned>>& vLoops,
                               const std::vector<std::vector<unsigned>>& vSpans);
    void ComputeGridFills();

    bool m_bFastMode = false;
    int m_nCutType = CutDiscardHalf;
    int m_nFillType = FillRemeshed;
    bool m_bWeldFills = false;
    std::shared_ptr<GSurface> m_pSurface;
    std::set<unsigned> m_TriangleSet;
    bool m_bUseTriangleSet = false;
    Wm4::AxisAlignedBox3f m_SurfaceBounds;
    Frame3f m_PlaneFrame;
    std::shared_ptr<ISpatialTargetQuery> m_pProjectionSurface;
    float m_fEdgeLength;
    float m_fRequestedEdgeLength = 0.0f;

    BitSet m_RemovedTriangles;
    Wm4::AxisAlignedBox3f m_CutBounds;
    VFTriangleMesh m_refineMesh;
    UVLayerMesh m_refineUV;

    bool m_bValid = false;
    bool m_bCutComputed = false;

    std::vector<unsigned> m_CrossingTriangles;
    std::vector<unsigned> m_RegionBorderVertices;
    std::vector<unsigned> m_BelowTriangles;

    VFTriangleMesh m_RegionMesh;
    IDMap m_RegionVertexMap;
    IDMap m_RegionTriangleMap;
    std::vector<unsigned> m_SliceVertexMap;
    UVLayerMesh m_RegionUV;
    IDMap m_RegionUVVertexMap;

    VFTriangleMesh m_SecondSideMesh;
    std::vector<unsigned> m_SecondSideVertexMap;
    UVLayerMesh m_SecondSideUV;

    std::vector<std::vector<unsigned>> m_Loops;
    std::vector<std::vector<unsigned>> m_SecondSideLoops;
    std::vector<std::vector<unsigned>> m_Spans;
    std::vector<std::vector<unsigned>> m_SecondSideSpans;
    std::vector<VFTriangleMesh> m_FillSurfaces;
    std::vector<VFTriangleMesh> m_SecondSideFillSurfaces;
    std::vector<std::vector<unsigned>> m_FillLoops;
    std::vector<std::vector<unsigned>> m_SecondSideFillLoops;
    std::vector<std::pair<int, int>> m_LoopEdges;
    std::vector<std::pair<int, int>> m_SecondSideLoopEdges;

    // The refine-and-attach cut.
    std::vector<unsigned> m_RemovedSide;
    std::vector<unsigned> m_Ring;
    std::vector<unsigned> m_RingInner;
    std::vector<unsigned> m_OuterRing;
    std::vector<unsigned> m_OuterRingInner;
    std::vector<unsigned> m_OuterRingFront;
    IDMap m_RefineVertexMap;
    IDMap m_RefineTriangleMap;
    std::unique_ptr<MeshBoundaryAttach> m_pAttach;
    std::unique_ptr<PlaneSpatialTarget> m_pAttachTarget;
    std::vector<std::vector<unsigned>> m_ResultLoops;
    int m_nAttachFullSteps = 0;
    int m_nAttachTuneSteps = 0;

    bool m_bFillsComputed = false;
    std::vector<std::pair<int, int>> m_NewGroups;
    int m_nVerbosity = 2;

    int m_nCutComputeCount = 0;
    int m_nFillComputeCount = 0;
};

}  // namespace xgm
