#pragma once
// Cuts a triangle mesh with one plane and keeps the part on the plane's
// negative side (opposite the normal).
//
// The cut finds every mesh edge the plane crosses, joins the crossings
// triangle by triangle into closed loops and open paths, and builds a result
// mesh: the input vertices strictly below the plane, a new vertex per crossed
// edge, the triangles split along the cut with their face groups and winding,
// and, when asked, the UV layer carried over. The curves can also be had as
// polylines without a result mesh, and the loops of the result can be closed
// with caps.
//
// Vertices lying exactly on the plane are pushed a few ulps to the positive
// side before the cut (so every cut triangle has two crossed edges) and put
// back afterwards, on every way out of the call, exceptions included: the
// input mesh is left bit-identical. Nobody else may touch the input mesh
// during a call.
//
// Distances to the plane are evaluated in double precision from the float
// coordinates; result vertices are stored in float. One thread at a time.

#include <map>
#include <memory>
#include <vector>

#include "geometry/Frame3.h"
#include "geometry/PolyLine3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class UVLayerMesh;
class VFTriangleMesh;

class MeshPlaneSlicer
{
public:
    // One crossed edge.
    struct EdgeCrossing
    {
        unsigned eID;
        // Parameter from the edge's first vertex (0) to its second (1).
        double t;
        Wm4::Vector3d vPosition;
        // Interpolated from the two vertex normals, not renormalised.
        Wm4::Vector3f vNormal;
        // The vertex made for the crossing in the last result mesh; InvalidID
        // until one is made.
        unsigned nVertexID;
    };

    // The cut through one triangle: two crossings and the local edge index
    // (edge i runs from corner i to corner (i + 1) mod 3) of each.
    struct TriSegment
    {
        unsigned tID;
        EdgeCrossing* pFirst;
        EdgeCrossing* pSecond;
        int nFirstEdge;
        int nSecondEdge;
    };

    struct SnappedVertex
    {
        unsigned vID;
        Wm4::Vector3f vPosition;
    };

    // The default plane is z = 0 with normal +Z; snapping is on.
    MeshPlaneSlicer();
    ~MeshPlaneSlicer();
    MeshPlaneSlicer(const MeshPlaneSlicer&) = delete;
    MeshPlaneSlicer& operator=(const MeshPlaneSlicer&) = delete;

    // The mesh to cut and its UV layer (may be null); empties the crossings,
    // segments, loops and paths.
    void SetMesh(VFTriangleMesh* pMesh, UVLayerMesh* pUVLayer);
    // The frame's origin lies on the plane, its Z axis is the normal, its X
    // and Y axes span the plane (the caps are laid out in them). Empties the
    // crossings, segments, loops and paths.
    void SetPlane(const Frame3f& plane);
    const Frame3f& GetPlane() const { return m_PlaneFrame; }
    // Empties the crossings and segments, and the loops and paths that refer
    // to them.
    void ClearCrossings();

    void SetSnapOnPlaneVertices(bool bSnap) { m_bSnapOnPlaneVertices = bSnap; }
    bool GetSnapOnPlaneVertices() const { return m_bSnapOnPlaneVertices; }

    // The cut into pOutput (null: the slicer's own side mesh) and, when both
    // UV layers are given, pOutputUV. False, with the output untouched, when
    // the plane crosses no edge or nothing could be chained, and when the
    // output is the input mesh or its layer.
    bool Compute(VFTriangleMesh* pOutput = nullptr, UVLayerMesh* pOutputUV = nullptr);
    // The cut curves as polylines appended to vPolylines: each loop with its
    // first point repeated at the end, then each path. True when crossings
    // were found and chained.
    bool ComputePolylines(std::vector<PolyLine3f>& vPolylines);

    // Per loop (path), the result-mesh vertex of each crossing in curve order
    // (-1 for a crossing that has none, as after ComputePolylines).
    void GetLoops(std::vector<std::vector<int>>& vLoops) const;
    void GetPaths(std::vector<std::vector<int>>& vPaths) const;
    // For each input vertex id, its copy in the last result mesh or InvalidID.
    const std::vector<unsigned>& GetVertexMap() const { return m_vVertexMap; }
    VFTriangleMesh& GetSideMesh() { return *m_pSideMesh; }
    const VFTriangleMesh& GetSideMesh() const { return *m_pSideMesh; }

    // Closes the loops of the side mesh with caps facing along the normal:
    // all loops are triangulated together in the plane, and the regions
    // inside an odd number of loops are filled (an inner loop is a hole).
    // Needs the last Compute to have built the side mesh; false when it did
    // not or the triangulation failed (the mesh is then left as it was).
    bool FillLoops();

    const std::map<unsigned, EdgeCrossing>& GetEdgeCrossings() const { return m_EdgeCrossings; }
    const std::map<unsigned, TriSegment>& GetTriSegments() const { return m_TriSegments; }

private:
    class SnapGuard;

    double SignedDistance(const Wm4::Vector3f& p) const;
    // The steps of a computation, in order.
    void SnapOnPlaneVertices();
    bool ComputeCrossings();
    bool ChainSegments();
    void BuildSideMesh(VFTriangleMesh& output, UVLayerMesh* pOutputUV);
    void AppendPolylines(std::vector<PolyLine3f>& vPolylines) const;
    void RestoreSnappedVertices();
    // Walks from the current triangle through neighbours still in vLeft,
    // extending vCurve from its last crossing.
    void WalkSegments(unsigned tStart, std::map<unsigned, TriSegment>& vLeft, std::vector<EdgeCrossing*>& vCurve) const;
    EdgeCrossing* FindCrossing(unsigned a, unsigned b);
    unsigned CrossingVertex(VFTriangleMesh& output, EdgeCrossing& crossing) const;

    VFTriangleMesh* m_pMesh;
    UVLayerMesh* m_pUVLayer;
    Frame3f m_PlaneFrame;
    std::map<unsigned, EdgeCrossing> m_EdgeCrossings;
    std::map<unsigned, TriSegment> m_TriSegments;
    std::vector<std::vector<EdgeCrossing*>> m_vLoops;
    std::vector<std::vector<EdgeCrossing*>> m_vPaths;
    std::unique_ptr<VFTriangleMesh> m_pSideMesh;
    std::vector<unsigned> m_vVertexMap;
    std::vector<SnappedVertex> m_vSnappedVertices;
    bool m_bSnapOnPlaneVertices;
    // The last Compute built the side mesh, so its loops' vertices live there.
    bool m_bSideMeshBuilt;
};

}  // namespace xgm
