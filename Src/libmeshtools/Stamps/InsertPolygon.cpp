/*
 * Cuts a planar polygon into a triangle mesh, so that its edges run along mesh edges, and gives
 * the regions this separates their own triangle groups. InsertPolygon drives the work: polygon
 * points become mesh vertices first, then each polygon segment is turned into splits of the mesh
 * edges it crosses, because the second step looks its end points up in the map the first one
 * fills. The resulting vertex pairs form a contour, which may be closed along the mesh boundary
 * and then acts as a wall for a flood fill. Geometry is tested in 2D on the coordinates stored as
 * vertex aux data, which must share the polygon's plane coordinates. UV layers and the optional
 * octree are updated along with each poke or split, since they refer to the same triangle IDs.
 */
#include "Stamps/InsertPolygon.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "base/DebugAssert.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {

namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;
constexpr unsigned InvalidID = IMesh::InvalidID;
// A barycentric weight below this puts a point on the edge opposite that corner, which is then
// split. Poking the triangle there instead would leave a sliver along the edge.
constexpr float DegenerateBarycentric = 0.001f;
// A point closer than this fraction of an edge's length to its end is taken
// to lie on the end vertex.
constexpr float CoincidentFraction = 1e-6f;

// One crossing of a mesh edge by a polygon segment.
struct EdgeSplitCandidate
{
    // Good for lookups while the mesh is unchanged, as in ChainEdgeSplits. Once splitting starts,
    // ApplyEdgeSplitChain finds the edge again from vA and vB.
    unsigned edgeID;
    // The order matters: tEdge is 0 at vA and 1 at vB, so swapping the two would mirror the split
    // point.
    unsigned vA, vB;
    unsigned t0, t1;
    float tEdge;
    // Fraction along the polygon segment, 0 at its first point. ChainEdgeSplits uses it to pick
    // the end a chain starts from, so that the contour runs from the first point to the second.
    float tPoly;
    float segment[5];  // centre u, v, unit direction u, v, half length
    // Set when the segment's first point has a mesh vertex and its second has none, which means
    // the segment leaves the mesh.
    bool bExiting;
};

// One split of a boundary edge.
struct BoundarySplit
{
    unsigned vA, vB;
    unsigned newV;
    // Copied from the candidate. CloseAlongBoundary uses it to tell the crossing where the polygon
    // leaves the mesh from the one where it comes back.
    int32_t bExiting;
};

// A layer's point for the vertex a split creates, prepared before the split.
struct LayerPoint
{
    // Stays false when the layer has neither triangle of the edge. PlaceNewVertex then leaves that
    // layer's vertices alone.
    bool bPrepared = false;
    Vector2f uv;
    int nUVEdges = 0;
    unsigned uvEdges[2] = {InvalidID, InvalidID};
    VFTriangleMesh::EdgeSplitInfo splits[2];
};

using Contour = std::vector<std::pair<unsigned, unsigned>>;

// Crossing-number test over the three corners.
bool PointInTriangle2(const Vector2f& p, const Vector2f c[3])
{
    // Counts how often a ray from p towards +X crosses the sides; an odd count means inside, for
    // either winding. With corners (0,0), (4,0), (0,4) and p = (1,1), the left side is met at x =
    // 0, which is not to the right of p, and the slanted side at x = 3, which is: one crossing, so
    // inside.
    bool bInside = false;
    for (int i = 0, j = 2; i < 3; j = i++) {
        // The half-open range counts a corner at the ray's height for one of its two sides when
        // the outline passes through it, not for both. It also skips horizontal sides, whose zero
        // height would be the divisor below.
        if ((c[i].Y() <= p.Y() && p.Y() < c[j].Y()) || (c[j].Y() <= p.Y() && p.Y() < c[i].Y())) {
            const float fX = c[i].X() + (p.Y() - c[i].Y()) * (c[j].X() - c[i].X()) / (c[j].Y() - c[i].Y());
            if (p.X() < fX) {
                bInside = !bInside;
            }
        }
    }
    return bInside;
}

// Solves for the weights of c[0] and c[1] by Cramer's rule, relative to c[2]; the third is what
// remains to 1. For corners (0,0), (4,0), (0,4) and p = (1,1) the determinant is 16 and the
// weights are 0.5, 0.25 and 0.25. A triangle of almost no area gets equal weights instead of a
// division by nearly zero.
Vector3f Barycentric2(const Vector2f& p, const Vector2f c[3])
{
    const Vector2f e0 = c[0] - c[2], e1 = c[1] - c[2], d = p - c[2];
    const float fDet = e0.X() * e1.Y() - e0.Y() * e1.X();
    if (std::fabs(fDet) < 1e-30f) {
        return Vector3f(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
    }
    const float b0 = (d.X() * e1.Y() - d.Y() * e1.X()) / fDet;
    const float b1 = (e0.X() * d.Y() - e0.Y() * d.X()) / fDet;
    return Vector3f(b0, b1, 1.0f - b0 - b1);
}

// Least-squares form built from dot products, so a point slightly off the triangle's plane gets
// the weights of its projection onto it. The determinant here is the square of twice the area, and
// near zero it falls back to equal weights.
Vector3f Barycentric3(const Vector3f& p, const Vector3f c[3])
{
    const Vector3f e0 = c[1] - c[0], e1 = c[2] - c[0], d = p - c[0];
    const float d00 = e0.Dot(e0), d01 = e0.Dot(e1), d11 = e1.Dot(e1), d20 = d.Dot(e0), d21 = d.Dot(e1);
    const float fDenom = d00 * d11 - d01 * d01;
    if (std::fabs(fDenom) < 1e-30f) {
        return Vector3f(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
    }
    const float b1 = (d11 * d20 - d01 * d21) / fDenom;
    const float b2 = (d00 * d21 - d01 * d20) / fDenom;
    return Vector3f(1.0f - b1 - b2, b1, b2);
}

// The single point where two segments cross; false when they miss or overlap.
// Segments within about 1e-5 radians of parallel do not cross: in floats
// their crossing is rounding noise (a contour edge already inserted along a
// polygon edge would otherwise "cross" the next, collinear polygon edge at
// its own end, and be split there a second time).
bool IntersectSegments2(const Vector2f& p0, const Vector2f& p1, const Vector2f& q0, const Vector2f& q1, Vector2f& x)
{
    // Cross products give both parameters: t runs along p0-p1 and u along q0-q1. Both ranges
    // include their ends, so segments that merely touch at an end count as crossing. That is why
    // InsertPolygonEdges excludes the edges around the segment's own end vertices.
    const Vector2f r = p1 - p0, s = q1 - q0, qp = q0 - p0;
    const float fDenom = r.X() * s.Y() - r.Y() * s.X();
    if (std::fabs(fDenom) <= 1e-5f * r.Length() * s.Length() || fDenom == 0.0f) {
        return false;
    }
    const float t = (qp.X() * s.Y() - qp.Y() * s.X()) / fDenom;
    const float u = (qp.X() * r.Y() - qp.Y() * r.X()) / fDenom;
    if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f) {
        return false;
    }
    x = p0 + t * r;
    return true;
}

// The state of one insertion.
class PolygonInserter
{
public:
    // Keeps references to its arguments, so they must outlive the inserter. The octree may be
    // null, in which case searches scan the whole mesh.
    PolygonInserter(VFTriangleMesh& mesh, const std::vector<UVLayerMesh*>& vLayers, IMeshOctree* pOctree,
                    const PlanarPolygon& polygon, PolygonVertexMap& mVertexMap,
                    PolygonEdgeSplitMap& mEdgeSplitNewVertices, InsertPolygonReport& report)
        : m_Mesh(mesh), m_vLayers(vLayers), m_pOctree(pOctree), m_Polygon(polygon), m_mVertexMap(mVertexMap),
          m_mEdgeSplits(mEdgeSplitNewVertices), m_Report(report)
    {
    }

    // Must run before InsertPolygonEdges, which treats a point missing from the vertex map as
    // lying outside the mesh.
    void LocatePolygonVertices();
    Contour InsertPolygonEdges(const std::vector<unsigned>& vBoundaryLoop);

private:
    unsigned InsertPolygonVertex(const Vector2f& p);
    unsigned FindContainingTriangle(const Vector2f& p);
    unsigned FaceSplitDegenerate(unsigned tID, const Vector2f& p, const Vector3f& vBary);
    // Expects vLayerPoints to have been sized by PrepareLayerPoints, as it writes one entry per
    // layer by index.
    bool SplitEdge(unsigned eID, bool bAllowBoundary, std::vector<LayerPoint>& vLayerPoints,
                   VFTriangleMesh::EdgeSplitInfo& info);
    void PrepareLayerPoints(unsigned eID, const Vector3f& vPosition, std::vector<LayerPoint>& vLayerPoints);
    void PlaceNewVertex(const VFTriangleMesh::EdgeSplitInfo& info, const Vector3f& vPosition, const Vector2f& uv,
                        const std::vector<LayerPoint>& vLayerPoints);
    void FindCandidates(uint64_t i, uint64_t j, const std::set<unsigned>& excluded,
                        std::vector<EdgeSplitCandidate>& vCandidates);
    std::vector<std::vector<EdgeSplitCandidate>> ChainEdgeSplits(std::vector<EdgeSplitCandidate> vCandidates);
    bool EdgesShareTriangle(unsigned e1, unsigned e2) const;
    std::vector<unsigned> ApplyEdgeSplitChain(const std::vector<EdgeSplitCandidate>& vChain);
    void CloseAlongBoundary(const std::vector<unsigned>& vLoop, Contour& contour);
    Vector3f ToWorld(const Vector2f& p) const { return m_Polygon.frame.FromPlaneUV(p, 2); }
    void AddEdgesAround(unsigned vID, std::set<unsigned>& edges) const;

    VFTriangleMesh& m_Mesh;
    const std::vector<UVLayerMesh*>& m_vLayers;
    IMeshOctree* m_pOctree;
    const PlanarPolygon& m_Polygon;
    // Polygon point index to mesh vertex ID. Two points may share a vertex when both fall on the
    // same edge end. A point that could not be placed has no entry.
    PolygonVertexMap& m_mVertexMap;
    PolygonEdgeSplitMap& m_mEdgeSplits;
    InsertPolygonReport& m_Report;
    // Splits of boundary edges in the order they were made, gathered over all polygon segments and
    // used once at the end to close the contour.
    std::vector<BoundarySplit> m_vBoundarySplits;
};

// ---- polygon vertices --------------------------------------------------------------------------

void PolygonInserter::LocatePolygonVertices()
{
    // Neighbouring polygon edges share a point, so each index comes up more than once. The map and
    // this set make sure it is located and counted a single time; trying again after success could
    // insert a second vertex at the same place.
    std::set<uint64_t> unmapped;
    for (const PolygonEdgeKey& edge : m_Polygon.vEdges) {
        for (const uint64_t nIndex : {edge.first, edge.second}) {
            if (m_mVertexMap.count(nIndex) != 0 || unmapped.count(nIndex) != 0) {
                continue;
            }
            // An edge may name an index past the end of the vertex list. It is counted as
            // unmapped, like a point outside the mesh, and the list is not read there.
            const unsigned vID =
                nIndex < m_Polygon.vVertices.size() ? InsertPolygonVertex(m_Polygon.vVertices[nIndex]) : InvalidID;
            if (vID != InvalidID) {
                m_mVertexMap[nIndex] = vID;
            } else {
                DebugPrintf("WARNING: InsertPolygon: Polygon point not found inside any triangle\n");
                unmapped.insert(nIndex);
            }
        }
    }
    m_Report.nUnmappedPoints = static_cast<unsigned>(unmapped.size());
}

// Finds the triangle holding p in plane coordinates. With an octree, the nearest triangle in world
// space is tried first, then those around its corners, and a miss there ends the search. The full
// scan runs when there is no octree or it yields no usable triangle.
unsigned PolygonInserter::FindContainingTriangle(const Vector2f& p)
{
    Vector2f uv[3];
    auto contains = [&](unsigned tID) {
        const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(tID);
        for (int k = 0; k < 3; ++k) {
            uv[k] = m_Mesh.GetVertexAux(pTri[k]);
        }
        return PointInTriangle2(p, uv);
    };
    if (m_pOctree != nullptr) {
        Vector3f vNearest;
        unsigned tNearest = InvalidID;
        if (m_pOctree->FindNearestPoint(ToWorld(p), vNearest, tNearest) && m_Mesh.IsTriangle(tNearest)) {
            if (contains(tNearest)) {
                return tNearest;
            }
            // On a point near an edge or a corner, the nearest triangle can be a
            // neighbour of the one holding it: look around its corners.
            const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(tNearest);
            const unsigned nCorners[3] = {pTri[0], pTri[1], pTri[2]};
            std::vector<unsigned> vRing;
            for (const unsigned vID : nCorners) {
                // The ring around each corner includes the nearest triangle itself and repeats
                // those shared by two corners. That costs a few extra tests but cannot change the
                // answer, as the first hit is returned.
                m_Mesh.GetVertexTriangles(vID, vRing, false);
                for (const unsigned tID : vRing) {
                    if (m_Mesh.IsTriangle(tID) && contains(tID)) {
                        return tID;
                    }
                }
            }
            return InvalidID;
        }
    }
    const unsigned nMax = m_Mesh.GetMaxTriangleID();
    for (unsigned tID = 0; tID < nMax; ++tID) {
        if (m_Mesh.IsTriangle(tID) && contains(tID)) {
            return tID;
        }
    }
    return InvalidID;
}

// Gives p a mesh vertex: an existing one, a new one on an edge, or a new one inside a triangle.
// Callers must not assume the result is new, because a point on an edge end returns that end's
// vertex.
unsigned PolygonInserter::InsertPolygonVertex(const Vector2f& p)
{
    const unsigned tID = FindContainingTriangle(p);
    if (tID == InvalidID) {
        return InvalidID;
    }
    const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(tID);
    const Vector2f uv[3] = {m_Mesh.GetVertexAux(pTri[0]), m_Mesh.GetVertexAux(pTri[1]),
                            m_Mesh.GetVertexAux(pTri[2])};
    // Computed before the poke, while the triangle still has the corners the weights refer to. The
    // same weights are passed to the layers, so the new point falls at the matching place in each.
    const Vector3f vBary = Barycentric2(p, uv);
    if (vBary[0] < DegenerateBarycentric || vBary[1] < DegenerateBarycentric || vBary[2] < DegenerateBarycentric) {
        return FaceSplitDegenerate(tID, p, vBary);
    }
    unsigned nNewTris[3] = {InvalidID, InvalidID, InvalidID};
    const unsigned vNew = m_Mesh.PokeTriangle(tID, vBary, nullptr, nNewTris);
    if (vNew == InvalidID) {
        return InvalidID;
    }
    for (UVLayerMesh* pLayer : m_vLayers) {
        // A layer need not cover the whole mesh, so triangles it does not have are skipped.
        if (pLayer->IsTriangle(tID)) {
            pLayer->PokeTriangle(tID, vBary, nNewTris);
        }
    }
    if (m_pOctree != nullptr) {
        // The old triangle comes out before the three new ones go in, so that later nearest-point
        // and box queries work on the current triangles.
        m_pOctree->RemoveTriangles(std::vector<unsigned>{tID});
        m_pOctree->InsertTriangles(std::vector<unsigned>(nNewTris, nNewTris + 3));
    }
    return vNew;
}

// Works out where the new vertex lands in each layer by weighting the UVs of a triangle beside the
// edge. It has to run before the split, because it reads the corners of the unsplit triangle. The
// first side that exists in both mesh and layer is used, which also covers a boundary edge with a
// single triangle.
void PolygonInserter::PrepareLayerPoints(unsigned eID, const Vector3f& vPosition,
                                         std::vector<LayerPoint>& vLayerPoints)
{
    vLayerPoints.assign(m_vLayers.size(), LayerPoint());
    unsigned nVerts[2], nTris[2];
    m_Mesh.GetEdge(eID, nVerts, nTris);
    for (size_t i = 0; i < m_vLayers.size(); ++i) {
        const UVLayerMesh& layer = *m_vLayers[i];
        for (const unsigned tID : nTris) {
            if (tID == InvalidID || !layer.IsTriangle(tID)) {
                continue;
            }
            Vector3f vCorners[3];
            for (int k = 0; k < 3; ++k) {
                m_Mesh.GetTriVertex(tID, k, vCorners[k]);
            }
            const Vector3f vBary = Barycentric3(vPosition, vCorners);
            Vector2f layerUV[3];
            layer.GetTriangleUVs(tID, layerUV);
            vLayerPoints[i].uv = vBary[0] * layerUV[0] + vBary[1] * layerUV[1] + vBary[2] * layerUV[2];
            vLayerPoints[i].bPrepared = true;
            break;
        }
    }
}

bool PolygonInserter::SplitEdge(unsigned eID, bool bAllowBoundary, std::vector<LayerPoint>& vLayerPoints,
                                VFTriangleMesh::EdgeSplitInfo& info)
{
    // An edge with more than two triangles does not fit the two-triangle arrays used here, so it
    // is refused before anything changes. This case is not added to nFailedSplits.
    if (m_Mesh.IsNonManifold(eID)) {
        DebugPrintf("[SplitEdge]: Punting on non-manifold edge split\n");
        return false;
    }
    unsigned nVerts[2], nTris[2];
    m_Mesh.GetEdge(eID, nVerts, nTris);
    for (size_t i = 0; i < m_vLayers.size(); ++i) {
        // The layer's own edges are looked up from the triangles and end vertices the mesh edge
        // has now. After the mesh split these IDs would describe a different edge.
        vLayerPoints[i].nUVEdges = m_vLayers[i]->GetUVEdges(nTris[0], nTris[1], nVerts[0], nVerts[1],
                                                            vLayerPoints[i].uvEdges);
    }
    // Read in advance for the message below, so that it describes the edge as it was when the
    // split was asked for.
    const bool bBoundary = m_Mesh.IsBoundaryEdge(eID);
    if (!m_Mesh.SplitEdge(eID, &info, bAllowBoundary)) {
        DebugPrintf("[EDGE SPLIT FAILED! - was boundary %d\n", bBoundary ? 1 : 0);
        ++m_Report.nFailedSplits;
        return false;
    }
    // Layers follow only after the mesh split has succeeded, so a failed split leaves them as they
    // were. Each records its new vertices in splits, which PlaceNewVertex reads afterwards.
    for (size_t i = 0; i < m_vLayers.size(); ++i) {
        m_vLayers[i]->SplitEdge(info, vLayerPoints[i].nUVEdges, vLayerPoints[i].uvEdges, vLayerPoints[i].splits);
    }
    return true;
}

// Second half of a split: SplitEdge changes the connectivity, and this moves the new vertex to its
// computed place in the mesh and in each prepared layer.
void PolygonInserter::PlaceNewVertex(const VFTriangleMesh::EdgeSplitInfo& info, const Vector3f& vPosition,
                                     const Vector2f& uv, const std::vector<LayerPoint>& vLayerPoints)
{
    m_Mesh.SetVertex(info.newV, vPosition);
    m_Mesh.SetVertexAux(info.newV, uv);
    for (size_t i = 0; i < m_vLayers.size(); ++i) {
        if (!vLayerPoints[i].bPrepared) {
            continue;
        }
        // The layer may report more UV edges than the two that uvEdges and splits have room for,
        // hence the second limit.
        for (int k = 0; k < vLayerPoints[i].nUVEdges && k < 2; ++k) {
            const unsigned vLayer = vLayerPoints[i].splits[k].newV;
            if (vLayer != InvalidID && m_vLayers[i]->IsVertex(vLayer)) {
                m_vLayers[i]->SetVertex(vLayer, Vector3f(vLayerPoints[i].uv.X(), vLayerPoints[i].uv.Y(), 0.0f));
            }
        }
    }
    // Comes after SetVertex so that the triangles enter the octree with the vertex in its final
    // place. The shortened original triangles are passed along with the new ones, as both have
    // changed shape. Unused slots hold InvalidID, for example the far side of a boundary edge.
    if (m_pOctree != nullptr) {
        std::vector<unsigned> vTris;
        for (const unsigned tID : info.origT) {
            if (tID != InvalidID) {
                vTris.push_back(tID);
            }
        }
        for (const unsigned tID : info.newT) {
            if (tID != InvalidID) {
                vTris.push_back(tID);
            }
        }
        m_pOctree->InsertTriangles(vTris);
    }
}

// Handles a point that lies almost on an edge by splitting that edge. The new vertex is put on the
// edge itself, so the point's small offset from it is dropped.
unsigned PolygonInserter::FaceSplitDegenerate(unsigned tID, const Vector2f& p, const Vector3f& vBary)
{
    const unsigned* pTri = m_Mesh.GetTriangleVertexIDs(tID);
    const unsigned A = pTri[0], B = pTri[1], C = pTri[2];
    unsigned eID = InvalidID;
    // A small weight for a corner means the point is near the side opposite it, so weight 0
    // selects B-C. If two weights are small, the point is near the third corner, and the first
    // match still picks a side that ends there.
    if (vBary[0] < DegenerateBarycentric) {
        eID = m_Mesh.FindEdge(B, C);
    } else if (vBary[1] < DegenerateBarycentric) {
        eID = m_Mesh.FindEdge(C, A);
    } else {
        eID = m_Mesh.FindEdge(A, B);
    }
    if (eID == InvalidID) {
        return InvalidID;
    }
    if (m_Mesh.IsNonManifold(eID)) {
        DebugPrintf("[FaceSplitDegenerate]: Punting on non-manifold edge split\n");
        return InvalidID;
    }
    unsigned nVerts[2];
    m_Mesh.GetEdgeV(eID, nVerts);
    const Vector2f uvA = m_Mesh.GetVertexAux(nVerts[0]), uvB = m_Mesh.GetVertexAux(nVerts[1]);
    const float fLength = (uvB - uvA).Length();
    // The fraction comes from the distance to the edge's first end. For an edge from (0,0) to
    // (4,0) and p = (1, 0.002) that distance is about 1, so t is about 0.25. Clamping keeps the
    // vertex between the ends, and an edge of zero length gives 0, which the next test turns into
    // its first vertex.
    const float t = fLength > 0.0f ? std::clamp((p - uvA).Length() / fLength, 0.0f, 1.0f) : 0.0f;
    // A point on an end of the edge is that vertex: splitting there would
    // make a zero-length edge and break the contour through it.
    if (t * fLength <= CoincidentFraction * fLength) {
        return nVerts[0];
    }
    if ((1.0f - t) * fLength <= CoincidentFraction * fLength) {
        return nVerts[1];
    }
    // World position and plane coordinates use the same t, so the vertex matches in both spaces.
    const Vector3f vPosition = (1.0f - t) * m_Mesh.GetVertexRef(nVerts[0]) + t * m_Mesh.GetVertexRef(nVerts[1]);
    const Vector2f uv = (1.0f - t) * uvA + t * uvB;

    std::vector<LayerPoint> vLayerPoints;
    PrepareLayerPoints(eID, vPosition, vLayerPoints);
    VFTriangleMesh::EdgeSplitInfo info;
    if (!SplitEdge(eID, true, vLayerPoints, info)) {
        return InvalidID;
    }
    PlaceNewVertex(info, vPosition, uv, vLayerPoints);
    return info.newV;
}

// ---- polygon edges -----------------------------------------------------------------------------

void PolygonInserter::AddEdgesAround(unsigned vID, std::set<unsigned>& edges) const
{
    std::vector<unsigned> vEdges;
    m_Mesh.GetVertexEdges(vID, vEdges, false);
    edges.insert(vEdges.begin(), vEdges.end());
}

// Collects the mesh edges that the segment from point i to point j crosses. Both indices must be
// in range; InsertPolygonEdges checks this. Results come in edge order, not in order along the
// segment, which is why ChainEdgeSplits sorts them out.
void PolygonInserter::FindCandidates(uint64_t i, uint64_t j, const std::set<unsigned>& excluded,
                                     std::vector<EdgeSplitCandidate>& vCandidates)
{
    const Vector2f p0 = m_Polygon.vVertices[i], p1 = m_Polygon.vVertices[j];
    std::vector<unsigned> vEdges;
    if (m_pOctree != nullptr) {
        const Vector3f w0 = ToWorld(p0), w1 = ToWorld(p1);
        Wm4::AxisAlignedBox3f box;
        for (int k = 0; k < 3; ++k) {
            box.Min[k] = std::min(w0[k], w1[k]);
            box.Max[k] = std::max(w0[k], w1[k]);
        }
        // A segment parallel to an axis spans a box with no thickness. Growing by a tenth of the
        // length gives it some: from (0,0,0) to (10,0,0) the box becomes -1 to 11 in x and -1 to 1
        // in y and z.
        const float fGrow = 0.1f * (w1 - w0).Length();
        for (int k = 0; k < 3; ++k) {
            box.Min[k] -= fGrow;
            box.Max[k] += fGrow;
        }
        std::vector<unsigned> vTris;
        m_pOctree->CollectTrianglesInBox(box, vTris);
        MeshIndexUtil::TrianglesToEdges(m_Mesh, vTris, vEdges);
        std::sort(vEdges.begin(), vEdges.end());
        // Two triangles in the box can both report the edge between them. Left in twice, it would
        // become two candidates for one crossing.
        vEdges.erase(std::unique(vEdges.begin(), vEdges.end()), vEdges.end());
    } else {
        const unsigned nMax = m_Mesh.GetMaxEdgeID();
        vEdges.reserve(nMax);
        for (unsigned eID = 0; eID < nMax; ++eID) {
            vEdges.push_back(eID);
        }
    }

    const Vector2f vDir = p1 - p0;
    const float fPolyLength = vDir.Length();
    for (const unsigned eID : vEdges) {
        // IDs can have gaps, which the full scan above does not filter out. Non-manifold edges are
        // dropped here because SplitEdge would refuse them and ChainEdgeSplits asserts that there
        // are none.
        if (!m_Mesh.IsEdge(eID) || excluded.count(eID) != 0 || m_Mesh.IsNonManifold(eID)) {
            continue;
        }
        unsigned nVerts[2], nTris[2];
        m_Mesh.GetEdge(eID, nVerts, nTris);
        const Vector2f uvA = m_Mesh.GetVertexAux(nVerts[0]), uvB = m_Mesh.GetVertexAux(nVerts[1]);
        Vector2f x;
        if (!IntersectSegments2(uvA, uvB, p0, p1, x)) {
            continue;
        }
        EdgeSplitCandidate c;
        c.edgeID = eID;
        c.vA = nVerts[0];
        c.vB = nVerts[1];
        c.t0 = nTris[0];
        c.t1 = nTris[1];
        const float fEdgeLength = (uvB - uvA).Length();
        // Measured from nVerts[0], which is stored as vA. If the edge runs from (0,0) to (4,0) and
        // is crossed at (1,0), tEdge is 0.25.
        c.tEdge = fEdgeLength > 0.0f ? (x - uvA).Length() / fEdgeLength : 0.0f;
        c.tPoly = fPolyLength > 0.0f ? (x - p0).Length() / fPolyLength : 0.0f;
        const Vector2f vCentre = 0.5f * (p0 + p1);
        c.segment[0] = vCentre.X();
        c.segment[1] = vCentre.Y();
        c.segment[2] = fPolyLength > 0.0f ? vDir.X() / fPolyLength : 0.0f;
        c.segment[3] = fPolyLength > 0.0f ? vDir.Y() / fPolyLength : 0.0f;
        c.segment[4] = 0.5f * fPolyLength;
        c.bExiting = m_mVertexMap.count(i) != 0 && m_mVertexMap.count(j) == 0;
        vCandidates.push_back(c);
    }
}

// Two crossings can follow each other in a chain if the polygon segment can pass from one edge to
// the other within a single triangle.
bool PolygonInserter::EdgesShareTriangle(unsigned e1, unsigned e2) const
{
    std::vector<unsigned> vT1, vT2;
    m_Mesh.GetEdgeTriangles(e1, vT1);
    m_Mesh.GetEdgeTriangles(e2, vT2);
    for (const unsigned t : vT1) {
        if (t != InvalidID && std::find(vT2.begin(), vT2.end(), t) != vT2.end()) {
            return true;
        }
    }
    return false;
}

// Orders crossings so that neighbours share a triangle. Suppose a segment crosses e1, e2 and e3,
// with e1 and e2 in triangle T1, and e2 and e3 in T2. Both triangles hold two candidates and count
// as crossed; e1 and e3 touch one crossed triangle, e2 touches two. So e1 and e3 are the ends, and
// the one with the smaller tPoly starts the chain. The mesh must not change meanwhile, as the edge
// IDs are used directly.
std::vector<std::vector<EdgeSplitCandidate>> PolygonInserter::ChainEdgeSplits(
    std::vector<EdgeSplitCandidate> vCandidates)
{
    std::set<unsigned> candidateEdges, touched;
    for (const EdgeSplitCandidate& c : vCandidates) {
        lgASSERT(!m_Mesh.IsNonManifold(c.edgeID));
        candidateEdges.insert(c.edgeID);
        std::vector<unsigned> vTris;
        m_Mesh.GetEdgeTriangles(c.edgeID, vTris);
        for (const unsigned t : vTris) {
            if (t != InvalidID && m_Mesh.IsTriangle(t)) {
                touched.insert(t);
            }
        }
    }
    std::set<unsigned> crossed;
    for (const unsigned t : touched) {
        unsigned nEdges[3];
        m_Mesh.GetTriEdges(t, nEdges);
        int nCount = 0;
        for (const unsigned e : nEdges) {
            nCount += candidateEdges.count(e) != 0 ? 1 : 0;
        }
        // Two crossed sides mean the segment goes right through the triangle. With one, it starts
        // or ends inside or leaves through a corner.
        if (nCount >= 2) {
            crossed.insert(t);
        }
    }
    auto crossedCount = [&](unsigned eID) {
        std::vector<unsigned> vTris;
        m_Mesh.GetEdgeTriangles(eID, vTris);
        int n = 0;
        for (const unsigned t : vTris) {
            n += (t != InvalidID && crossed.count(t) != 0) ? 1 : 0;
        }
        return n;
    };

    std::vector<std::vector<EdgeSplitCandidate>> vChains;
    while (!vCandidates.empty()) {
        size_t nStart = vCandidates.size();
        for (size_t k = 0; k < vCandidates.size(); ++k) {
            if (crossedCount(vCandidates[k].edgeID) == 1 &&
                (nStart == vCandidates.size() || vCandidates[k].tPoly < vCandidates[nStart].tPoly)) {
                nStart = k;
            }
        }
        std::vector<EdgeSplitCandidate> vChain;
        // No remaining candidate looks like an end of a chain, so one is taken as a chain by
        // itself. This also guarantees that each pass removes a candidate and the loop ends.
        if (nStart == vCandidates.size()) {
            vChain.push_back(vCandidates.back());
            vCandidates.pop_back();
            vChains.push_back(vChain);
            continue;
        }
        vChain.push_back(vCandidates[nStart]);
        vCandidates.erase(vCandidates.begin() + static_cast<std::ptrdiff_t>(nStart));
        bool bGrown = true;
        while (bGrown) {
            bGrown = false;
            const unsigned eLast = vChain.back().edgeID;
            for (size_t k = 0; k < vCandidates.size(); ++k) {
                // The first remaining candidate that shares a triangle with the last one is taken.
                // Removing it from the list keeps the chain from turning back on itself.
                if (vCandidates[k].edgeID != eLast && EdgesShareTriangle(eLast, vCandidates[k].edgeID)) {
                    vChain.push_back(vCandidates[k]);
                    vCandidates.erase(vCandidates.begin() + static_cast<std::ptrdiff_t>(k));
                    bGrown = true;
                    break;
                }
            }
        }
        vChains.push_back(vChain);
    }
    return vChains;
}

// Splits the chain's edges in order and returns the new vertices in that order. The order is what
// links them: splitting side a-b of triangle a, b, c at n1 joins n1 to c, so a following split of
// b-c at n2 falls on triangle n1, b, c and creates the edge n1-n2. A crossing that cannot be split
// is skipped and leaves no vertex in the result.
std::vector<unsigned> PolygonInserter::ApplyEdgeSplitChain(const std::vector<EdgeSplitCandidate>& vChain)
{
    std::vector<unsigned> vNew;
    for (const EdgeSplitCandidate& c : vChain) {
        const unsigned eID = m_Mesh.FindEdge(c.vA, c.vB);
        if (eID == InvalidID) {
            continue;
        }
        // Uses vA and vB from the candidate rather than the end order of the edge found, because
        // tEdge was measured from vA.
        const Vector3f vPosition = (1.0f - c.tEdge) * m_Mesh.GetVertexRef(c.vA) + c.tEdge * m_Mesh.GetVertexRef(c.vB);
        const Vector2f uv = (1.0f - c.tEdge) * m_Mesh.GetVertexAux(c.vA) + c.tEdge * m_Mesh.GetVertexAux(c.vB);
        // Has to be read before the split, which replaces the edge by two halves.
        const bool bBoundary = m_Mesh.IsBoundaryEdge(eID);
        std::vector<LayerPoint> vLayerPoints;
        PrepareLayerPoints(eID, vPosition, vLayerPoints);
        VFTriangleMesh::EdgeSplitInfo info;
        if (!SplitEdge(eID, true, vLayerPoints, info)) {
            DebugPrintf("WARNING: Edge split failed during polygon insertion\n");
            continue;
        }
        PlaceNewVertex(info, vPosition, uv, vLayerPoints);
        vNew.push_back(info.newV);
        if (bBoundary && m_Mesh.FindEdge(info.newV, c.vA) != InvalidID &&
            m_Mesh.FindEdge(info.newV, c.vB) != InvalidID) {
            m_vBoundarySplits.push_back(BoundarySplit{c.vA, c.vB, info.newV, c.bExiting ? 1 : 0});
        }
    }
    return vNew;
}

// Turns polygon edges into pairs of mesh vertices. With both ends mapped and splits O1 and O2, the
// pairs are (vi,O1), (O1,O2), (O2,vj). If the first end is outside the mesh the run begins at O1,
// and if the second is outside it stops at O2, leaving a gap that CloseAlongBoundary fills.
Contour PolygonInserter::InsertPolygonEdges(const std::vector<unsigned>& vBoundaryLoop)
{
    Contour contour;
    for (const PolygonEdgeKey& edge : m_Polygon.vEdges) {
        const uint64_t i = edge.first, j = edge.second;
        lgASSERT(m_mEdgeSplits.count(edge) == 0);
        const auto itI = m_mVertexMap.find(i), itJ = m_mVertexMap.find(j);
        const bool bMappedI = itI != m_mVertexMap.end(), bMappedJ = itJ != m_mVertexMap.end();
        // With neither end on the mesh there is no vertex to start or finish at, so the edge is
        // counted as skipped. The range checks protect the vertex lookups in FindCandidates.
        if ((!bMappedI && !bMappedJ) || i >= m_Polygon.vVertices.size() || j >= m_Polygon.vVertices.size()) {
            ++m_Report.nSkippedEdges;
            continue;
        }
        const unsigned vi = bMappedI ? itI->second : InvalidID, vj = bMappedJ ? itJ->second : InvalidID;
        // Edges that meet the segment's own end vertices touch it there and would be reported as
        // crossings, and splitting them would put new vertices on top of existing ones.
        std::set<unsigned> excluded;
        if (bMappedI) {
            AddEdgesAround(vi, excluded);
        }
        // The two vertices are already joined, so the mesh edge serves as the contour and nothing
        // is split.
        if (bMappedI && bMappedJ && vi != vj && m_Mesh.FindEdge(vi, vj) != InvalidID) {
            contour.emplace_back(vi, vj);
            continue;
        }
        if (bMappedJ) {
            AddEdgesAround(vj, excluded);
        }

        std::vector<EdgeSplitCandidate> vCandidates;
        FindCandidates(i, j, excluded, vCandidates);
        if (vCandidates.empty()) {
            DebugPrintf("WARNING: No edge split found for this polygon segment (and no edge exists between polygon "
                        "vertices)\n");
            ++m_Report.nSkippedEdges;
            continue;
        }
        std::vector<std::vector<EdgeSplitCandidate>> vChains;
        if (vCandidates.size() == 1) {
            vChains.push_back(vCandidates);
        } else {
            vChains = ChainEdgeSplits(vCandidates);
        }
        unsigned M = InvalidID;
        // The entry is made before splitting, so an edge with crossings appears in the map even if
        // no split succeeds. Edges that needed no split have no entry.
        std::vector<unsigned>& vSplitVertices = m_mEdgeSplits[edge];
        for (const std::vector<EdgeSplitCandidate>& vChain : vChains) {
            const std::vector<unsigned> vNew = ApplyEdgeSplitChain(vChain);
            if (bMappedI) {
                M = vi;
            }
            for (const unsigned O : vNew) {
                if (M != InvalidID) {
                    contour.emplace_back(M, O);
                }
                vSplitVertices.push_back(O);
                M = O;
            }
        }
        // M is now the last vertex reached, or vi if no split succeeded. InsertPolygon drops the
        // pair if no mesh edge joins the two.
        if (M != InvalidID && bMappedJ) {
            contour.emplace_back(M, vj);
        }
    }

    // Later splits can divide an edge next to an earlier boundary split. Closing relies on each
    // new vertex still being joined to both old ends, so if one link is gone the contour is
    // returned without it.
    for (const BoundarySplit& split : m_vBoundarySplits) {
        if (m_Mesh.FindEdge(split.newV, split.vA) == InvalidID || m_Mesh.FindEdge(split.newV, split.vB) == InvalidID) {
            DebugPrintf("Polygon edge split: edge not found\n");
            return contour;
        }
    }
    CloseAlongBoundary(vBoundaryLoop, contour);
    return contour;
}

// Joins the point where the polygon leaves the mesh to the point where it returns, walking the
// boundary loop. Both ways round are tried and the one with fewer vertices wins. The loop holds
// vertices from before the splits, so the walk goes between old edge ends and the new vertices are
// added at either end.
void PolygonInserter::CloseAlongBoundary(const std::vector<unsigned>& vLoop, Contour& contour)
{
    if (m_vBoundarySplits.empty()) {
        return;
    }
    // A contour that leaves the mesh and returns makes two boundary splits. With an odd number,
    // one has no partner to be joined to.
    if (m_vBoundarySplits.size() % 2 != 0) {
        std::cerr << " @@@@@@@ odd number of boundary edge splits " << std::endl;
        return;
    }
    const BoundarySplit& exitSplit = m_vBoundarySplits[0].bExiting ? m_vBoundarySplits[0] : m_vBoundarySplits[1];
    const BoundarySplit& entrySplit = m_vBoundarySplits[0].bExiting ? m_vBoundarySplits[1] : m_vBoundarySplits[0];
    const unsigned d = exitSplit.vA, c = exitSplit.vB, a = entrySplit.vA, b = entrySplit.vB;
    const size_t n = vLoop.size();
    const auto itD = std::find(vLoop.begin(), vLoop.end(), d);
    if (n == 0 || itD == vLoop.end()) {
        return;
    }
    size_t k = static_cast<size_t>(itD - vLoop.begin());
    // The index wraps round, so k can grow past the end of the loop during the walks.
    auto at = [&](size_t idx) { return vLoop[idx % n]; };

    // Forward: from the exit edge to the first entry-edge vertex.
    std::vector<unsigned> vForward;
    // Example: loop 10, 11, 12, 13, 14, 15, exit edge 11-12, entry edge 13-14. The walk starts at
    // 11, steps on to 12 to get past the exit edge, and stops at 13, giving 12, 13. The other way
    // steps on to 14 and runs 14, 15, 10, 11. The first is shorter, so the contour gains (exit,
    // 12), (12, 13) and (13, entry).
    if (at(k + 1) == c) {
        ++k;
    }
    vForward.push_back(at(k));
    size_t nSteps = 0;
    // The step count limits the walk to one turn if the entry edge is not on this loop.
    while (vForward.back() != a && vForward.back() != b && nSteps++ < n) {
        ++k;
        vForward.push_back(at(k));
    }
    // Backward: past the entry edge, on to the first exit-edge vertex.
    if (at(k + 1) == a || at(k + 1) == b) {
        ++k;
    }
    std::vector<unsigned> vBackward;
    vBackward.push_back(at(k));
    nSteps = 0;
    while (vBackward.back() != d && vBackward.back() != c && nSteps++ < n) {
        ++k;
        vBackward.push_back(at(k));
    }
    std::vector<unsigned> vPath;
    if (vForward.size() < vBackward.size()) {
        vPath = vForward;
    } else {
        // This walk ran from the entry edge to the exit edge, so it is reversed to begin at the
        // exit like the other one. It is also the choice when both have the same length.
        vPath.assign(vBackward.rbegin(), vBackward.rend());
    }
    contour.emplace_back(exitSplit.newV, vPath.front());
    for (size_t m = 0; m + 1 < vPath.size(); ++m) {
        contour.emplace_back(vPath[m], vPath[m + 1]);
    }
    contour.emplace_back(vPath.back(), entrySplit.newV);
}

// ---- regions -----------------------------------------------------------------------------------

// Every triangle reached from tSeed across edges the filter lets through,
// seed first. Unlike MeshIndexUtil::FindConnectedTriangles, a neighbour the
// filter refuses from one side stays reachable from another, so a contour
// edge with the same region on both sides (an open contour) cuts nothing off.
void FloodRegion(const VFTriangleMesh& mesh, unsigned tSeed, EdgeLoopCrossingFilter& filter,
                 std::vector<bool>& visited, std::vector<unsigned>& vRegion)
{
    vRegion.clear();
    vRegion.push_back(tSeed);
    visited[tSeed] = true;
    // vRegion is both the result and the work queue. It grows inside the loop, so it is walked by
    // index; iterators could be invalidated by push_back.
    for (size_t k = 0; k < vRegion.size(); ++k) {
        const unsigned t = vRegion[k];
        unsigned nEdges[3];
        mesh.GetTriEdges(t, nEdges);
        for (const unsigned eID : nEdges) {
            if (eID == InvalidID) {
                continue;
            }
            std::vector<unsigned> vTris;
            mesh.GetEdgeTriangles(eID, vTris);
            for (const unsigned n : vTris) {
                if (n == InvalidID || n == t || n >= visited.size() || visited[n] || !mesh.IsTriangle(n)) {
                    continue;
                }
                if (filter.IsValid(t, n)) {
                    // Marked when queued rather than when processed, so a triangle reachable from
                    // several sides enters the region once.
                    visited[n] = true;
                    vRegion.push_back(n);
                }
            }
        }
    }
}

// Floods from a triangle at the first boundary vertex and leaves that region's groups untouched,
// treating it as the outside. Each region not reached gets a new group, whose ID is appended to
// vRegionGroups. Without a usable boundary vertex, no groups are assigned.
void AssignEnclosedRegionGroups(VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop,
                                EdgeLoopCrossingFilter& filter, std::vector<unsigned>& vRegionGroups)
{
    if (vLoop.empty() || !mesh.IsVertex(vLoop[0])) {
        return;
    }
    std::vector<unsigned> vSeedTris;
    mesh.GetVertexTriangles(vLoop[0], vSeedTris, false);
    unsigned tSeed = InvalidID;
    for (const unsigned t : vSeedTris) {
        if (mesh.IsTriangle(t)) {
            tSeed = t;
            break;
        }
    }
    if (tSeed == InvalidID) {
        return;
    }
    const unsigned nMax = mesh.GetMaxTriangleID();
    // Shared by all the fills, so that a triangle belongs to one region and the scan below starts
    // a fill only where none has been.
    std::vector<bool> visited(nMax, false);
    std::vector<unsigned> vRegion;
    FloodRegion(mesh, tSeed, filter, visited, vRegion);
    unsigned g = mesh.AllocateGroupID();
    for (unsigned tID = 0; tID < nMax; ++tID) {
        if (!mesh.IsTriangle(tID) || visited[tID]) {
            continue;
        }
        FloodRegion(mesh, tID, filter, visited, vRegion);
        for (const unsigned t : vRegion) {
            mesh.SetTriangleGroup(t, g);
        }
        vRegionGroups.push_back(g);
        g = mesh.AllocateGroupID();
    }
}

}  // namespace

// ---- public entry points -----------------------------------------------------------------------

EdgeLoopCrossingFilter::~EdgeLoopCrossingFilter() = default;

// Refuses the step between two triangles if an edge they share belongs to the contour. Triangles
// that share no edge are let through, so callers should pass neighbours, as FloodRegion does.
bool EdgeLoopCrossingFilter::IsValid(const unsigned& a, const unsigned& b)
{
    unsigned nEdgesA[3], nEdgesB[3];
    m_pMesh->GetTriEdges(a, nEdgesA);
    m_pMesh->GetTriEdges(b, nEdgesB);
    for (const unsigned eA : nEdgesA) {
        for (const unsigned eB : nEdgesB) {
            if (eA == eB && eA != IMesh::InvalidID && m_Edges.count(eA) != 0) {
                return false;
            }
        }
    }
    return true;
}

// Joins each point to the next and the last to the first: three points give edges (0,1), (1,2) and
// (2,0). No points give no edges. The frame is placed at the world origin.
PlanarPolygon MakeClosedPolygon(const std::vector<Wm4::Vector2f>& vPoints)
{
    PlanarPolygon polygon;
    polygon.vVertices = vPoints;
    const size_t n = vPoints.size();
    for (size_t i = 0; i < n; ++i) {
        polygon.vEdges.emplace_back(i, (i + 1) % n);
    }
    polygon.frame = Frame3f(Wm4::Vector3f(0, 0, 0));
    return polygon;
}

Wm4::AxisAlignedBox2f ComputeUVBounds(const VFTriangleMesh& mesh)
{
    // Starts inside out, with minimum above maximum, so that the first vertex sets both. A mesh
    // without vertices returns this inverted box, which callers have to expect.
    Wm4::AxisAlignedBox2f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    const unsigned nMax = mesh.GetMaxVertexID();
    for (unsigned vID = 0; vID < nMax; ++vID) {
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        const Wm4::Vector2f& uv = mesh.GetVertexAux(vID);
        for (int k = 0; k < 2; ++k) {
            box.Min[k] = std::min(box.Min[k], uv[k]);
            box.Max[k] = std::max(box.Max[k], uv[k]);
        }
    }
    return box;
}

// Clears both maps first, but appends to vRegionGroups, so callers who want just this call's
// groups must pass it empty. Unmapped points, skipped edges and failed splits do not stop the
// work; they are counted in pReport, which may be null.
bool InsertPolygon(VFTriangleMesh& mesh, const std::vector<UVLayerMesh*>& vLayers, IMeshOctree* pOctree,
                   const PlanarPolygon& polygon, const std::vector<unsigned>& vBoundaryLoop,
                   PolygonVertexMap& mVertexMap, PolygonEdgeSplitMap& mEdgeSplitNewVertices,
                   std::vector<unsigned>& vRegionGroups, InsertPolygonReport* pReport)
{
    mVertexMap.clear();
    mEdgeSplitNewVertices.clear();
    InsertPolygonReport report;
    PolygonInserter inserter(mesh, vLayers, pOctree, polygon, mVertexMap, mEdgeSplitNewVertices, report);
    inserter.LocatePolygonVertices();
    const Contour contour = inserter.InsertPolygonEdges(vBoundaryLoop);

    std::set<unsigned> contourEdges;
    for (const auto& pair : contour) {
        // Two polygon points can end up on the same mesh vertex, which gives a pair with no edge
        // between its ends.
        if (pair.first == pair.second) {
            continue;
        }
        // Edge IDs are looked up after the last split, since a split made for a later polygon edge
        // could have changed them. A pair with no mesh edge is left out, which leaves a gap in the
        // wall the flood fill meets.
        const unsigned eID = mesh.FindEdge(pair.first, pair.second);
        if (eID != IMesh::InvalidID) {
            contourEdges.insert(eID);
        }
    }
    EdgeLoopCrossingFilter filter(&mesh, contourEdges);
    AssignEnclosedRegionGroups(mesh, vBoundaryLoop, filter, vRegionGroups);
    if (pReport != nullptr) {
        *pReport = report;
    }
    return true;
}

}  // namespace xgm
