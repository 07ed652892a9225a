/*
 * Answers picking queries by scanning a few candidate edges or corners and keeping the one nearest
 * to q. The two boundary searches share one worker, which grows a region of triangles and filters
 * its edges. The edge search over the whole surface asks the octree for a triangle and hands it to
 * the per-triangle search, while the vertex search takes its answer from the octree directly. No
 * state is kept between calls.
 */
#include "mesh/surface/SurfacePicking.h"

#include <cfloat>
#include <vector>

#include "geometry/GeometryQueries.h"
#include "mesh/surface/GSurface.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4DistVector3Segment3.h"

namespace xgm {

namespace {

// Selects the edge test that the shared worker applies.
enum class BoundaryKind
{
    Mesh,
    FaceGroup
};

bool FindNearestBoundary(const std::shared_ptr<GSurface>& pSurface, BoundaryKind kind, unsigned tStart,
                         const Wm4::Vector3f& q, Wm4::Vector3f& vNearest, unsigned* pEdgeID, int nRings)
{
    if (pSurface == nullptr || pSurface->GetMesh() == nullptr) {
        return false;
    }
    const VFTriangleMesh& mesh = *pSurface->GetMesh();
    std::vector<unsigned> vTriangles(1, tStart);
    // With nRings at 0 or below, only the edges of tStart itself are searched.
    for (int nRing = 0; nRing < nRings; ++nRing) {
        MeshIndexUtil::ExpandByOneRings(mesh, vTriangles);
    }
    std::vector<unsigned> vEdges;
    MeshIndexUtil::TrianglesToEdges(mesh, vTriangles, vEdges);

    float fBest = FLT_MAX;
    unsigned eBest = IMesh::InvalidID;
    Wm4::Vector3f vBest;
    for (unsigned eID : vEdges) {
        unsigned nVertices[2];
        mesh.GetEdgeV(eID, nVertices);
        const bool bQualifies = (kind == BoundaryKind::Mesh) ? mesh.IsBoundaryEdge(nVertices[0], nVertices[1])
                                                             : mesh.IsGroupBoundaryEdge(nVertices[0], nVertices[1]);
        if (!bQualifies) {
            continue;
        }
        const Wm4::Segment3f segment =
            MakeSegment3(mesh.GetVertexRef(nVertices[0]), mesh.GetVertexRef(nVertices[1]));
        Wm4::DistVector3Segment3f query(q, segment);
        const float fDistance = query.Get();
        // The strict comparison keeps the first of equally near edges in list order: distances 2,
        // 1, 1 select the second edge.
        if (fDistance < fBest) {
            fBest = fDistance;
            eBest = eID;
            vBest = query.GetClosestPoint1();
        }
    }
    // The best result stays in locals up to this point, which is what keeps the outputs untouched
    // on failure.
    if (eBest == IMesh::InvalidID) {
        return false;
    }
    vNearest = vBest;
    if (pEdgeID != nullptr) {
        *pEdgeID = eBest;
    }
    return true;
}

}  // namespace

bool FindNearestBoundaryEdge(std::shared_ptr<GSurface> pSurface, unsigned tStart, const Wm4::Vector3f& q,
                             Wm4::Vector3f& vNearest, unsigned* pEdgeID, int nRings)
{
    return FindNearestBoundary(pSurface, BoundaryKind::Mesh, tStart, q, vNearest, pEdgeID, nRings);
}

bool FindNearestGroupBoundaryEdge(std::shared_ptr<GSurface> pSurface, unsigned tStart, const Wm4::Vector3f& q,
                                  Wm4::Vector3f& vNearest, unsigned* pEdgeID, int nRings)
{
    return FindNearestBoundary(pSurface, BoundaryKind::FaceGroup, tStart, q, vNearest, pEdgeID, nRings);
}

void FindNearestTriangleEdge(std::shared_ptr<GSurface> pSurface, unsigned tID, const Wm4::Vector3f& q,
                             Wm4::Vector3f& vNearest, unsigned* pEdgeID)
{
    if (pSurface == nullptr || pSurface->GetMesh() == nullptr) {
        return;
    }
    const VFTriangleMesh& mesh = *pSurface->GetMesh();
    unsigned nCorners[3];
    mesh.GetTriangle(tID, nCorners);
    Wm4::Vector3f vCorners[3];
    mesh.GetTriVertices(tID, vCorners);

    float fBest = FLT_MAX;
    int nBest = -1;
    for (int i = 0; i < 3; ++i) {
        // Side i runs from corner i to corner (i + 1) % 3, so side 2 closes the loop back to
        // corner 0. The edge lookup below must use the same pairing.
        Wm4::DistVector3Segment3f query(q, MakeSegment3(vCorners[i], vCorners[(i + 1) % 3]));
        const float fDistance = query.Get();
        // Testing nBest < 0 accepts side 0 whatever its distance, even NaN, so nBest is a valid
        // corner index after the loop.
        if (nBest < 0 || fDistance < fBest) {
            fBest = fDistance;
            nBest = i;
            vNearest = query.GetClosestPoint1();
        }
    }
    if (pEdgeID != nullptr) {
        *pEdgeID = mesh.FindEdge(nCorners[nBest], nCorners[(nBest + 1) % 3]);
    }
}

void FindNearestEdge(std::shared_ptr<GSurface> pSurface, const Wm4::Vector3f& q, Wm4::Vector3f& vNearest,
                     unsigned* pEdgeID)
{
    if (pSurface == nullptr) {
        return;
    }
    Wm4::Vector3f vOnSurface;
    unsigned tNearest = IMesh::InvalidID;
    // A failed search has to return here, because tNearest may still be InvalidID and the next
    // call needs a live triangle.
    if (!pSurface->GetOctree().FindNearestPoint(q, vOnSurface, tNearest)) {
        return;
    }
    FindNearestTriangleEdge(pSurface, tNearest, q, vNearest, pEdgeID);
}

void FindNearestTriangleVertex(std::shared_ptr<GSurface> pSurface, unsigned tID, const Wm4::Vector3f& q,
                               Wm4::Vector3f& vPosition, unsigned* pVertexID)
{
    if (pSurface == nullptr || pSurface->GetMesh() == nullptr) {
        return;
    }
    const VFTriangleMesh& mesh = *pSurface->GetMesh();
    unsigned nCorners[3];
    mesh.GetTriangle(tID, nCorners);
    int nBest = 0;
    // Squared lengths sort in the same order as lengths, so no root is needed: 4, 1, 9 picks
    // corner 1.
    float fBest = (mesh.GetVertexRef(nCorners[0]) - q).SquaredLength();
    for (int i = 1; i < 3; ++i) {
        const float fDistance = (mesh.GetVertexRef(nCorners[i]) - q).SquaredLength();
        if (fDistance < fBest) {
            fBest = fDistance;
            nBest = i;
        }
    }
    vPosition = mesh.GetVertexRef(nCorners[nBest]);
    if (pVertexID != nullptr) {
        *pVertexID = nCorners[nBest];
    }
}

void FindNearestVertex(std::shared_ptr<GSurface> pSurface, const Wm4::Vector3f& q, Wm4::Vector3f& vPosition,
                       unsigned* pVertexID)
{
    if (pSurface == nullptr || pSurface->GetMesh() == nullptr) {
        return;
    }
    unsigned vNearest = IMesh::InvalidID;
    // The octree's id is also checked against the mesh before its position is read.
    if (!pSurface->GetOctree().FindNearestVertex(q, vNearest) || !pSurface->GetMesh()->IsVertex(vNearest)) {
        return;
    }
    vPosition = pSurface->GetMesh()->GetVertexRef(vNearest);
    if (pVertexID != nullptr) {
        *pVertexID = vNearest;
    }
}

}  // namespace xgm
