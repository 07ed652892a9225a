/*
 * Cuts a mesh with a plane, keeps the part on the side the normal points away from, and chains the
 * cut into closed loops and open paths. Compute and ComputePolylines both can move vertices off
 * the plane first, then find the crossed edges and link them across triangles; Compute goes on to
 * build the kept part. Segments and curves point into one table of edge crossings, which also
 * records the output vertex made for each crossing. The getters and FillLoops read those ids, so
 * they come after Compute, and FillLoops works only on the internal side mesh.
 */
#include "mesh_processing/MeshPlaneSlicer.h"

#include <algorithm>
#include <cfloat>

#include "base/DebugAssert.h"
#include "geometry/Polygon2.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/Delaunay2.h"
#include "parameterization/UVLayerMeshBuilder.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

using V3f = Wm4::Vector3f;
using V3d = Wm4::Vector3d;

}  // namespace

// Puts every snapped vertex back when the computation leaves, however it leaves.
class MeshPlaneSlicer::SnapGuard
{
public:
    explicit SnapGuard(MeshPlaneSlicer& slicer) : m_Slicer(slicer) { m_Slicer.m_vSnappedVertices.clear(); }
    // Compute declares the guard before it snaps and returns from inside its scope, so the input
    // is restored only after the result has been built from the moved positions.
    ~SnapGuard() { m_Slicer.RestoreSnappedVertices(); }
    SnapGuard(const SnapGuard&) = delete;
    SnapGuard& operator=(const SnapGuard&) = delete;

private:
    MeshPlaneSlicer& m_Slicer;
};

MeshPlaneSlicer::MeshPlaneSlicer()
    : m_pMesh(nullptr),
      m_pUVLayer(nullptr),
      m_pSideMesh(new VFTriangleMesh()),
      m_bSnapOnPlaneVertices(true),
      m_bSideMeshBuilt(false)
{
}

MeshPlaneSlicer::~MeshPlaneSlicer() = default;

void MeshPlaneSlicer::SetMesh(VFTriangleMesh* pMesh, UVLayerMesh* pUVLayer)
{
    m_pMesh = pMesh;
    m_pUVLayer = pUVLayer;
    ClearCrossings();
}

void MeshPlaneSlicer::SetPlane(const Frame3f& plane)
{
    m_PlaneFrame = plane;
    ClearCrossings();
}

void MeshPlaneSlicer::ClearCrossings()
{
    // The curves point into the crossing table: they go with it.
    m_vLoops.clear();
    m_vPaths.clear();
    m_TriSegments.clear();
    m_EdgeCrossings.clear();
    // FillLoops refuses to run from here until the next Compute into the internal mesh.
    m_bSideMeshBuilt = false;
}

// Widened to double before subtracting, to keep small heights that float arithmetic would round
// away. Positive is the side the Z axis points to: with origin (0, 0, 2) and normal (0, 0, 1), the
// point (1, 1, 5) gives 3.
double MeshPlaneSlicer::SignedDistance(const V3f& p) const
{
    const V3f& o = m_PlaneFrame.GetOrigin();
    const V3f n = m_PlaneFrame.GetZAxis();
    return (double(p[0]) - double(o[0])) * double(n[0]) + (double(p[1]) - double(o[1])) * double(n[1]) +
           (double(p[2]) - double(o[2])) * double(n[2]);
}

// Returns false with the output untouched when there is no mesh, when the output is the input, or
// when the plane crosses nothing. A null pOutput selects the internal side mesh.
bool MeshPlaneSlicer::Compute(VFTriangleMesh* pOutput, UVLayerMesh* pOutputUV)
{
    if (m_pMesh == nullptr) {
        return false;
    }
    VFTriangleMesh* pResult = pOutput != nullptr ? pOutput : m_pSideMesh.get();
    // Clearing the output would destroy the input before it is read.
    if (pResult == m_pMesh || (pOutputUV != nullptr && pOutputUV == m_pUVLayer) ||
        static_cast<VFTriangleMesh*>(pOutputUV) == m_pMesh) {
        lgASSERT_AS(false, "output is not the input");
        return false;
    }
    SnapGuard guard(*this);
    if (m_bSnapOnPlaneVertices) {
        SnapOnPlaneVertices();
    }
    if (!ComputeCrossings() || !ChainSegments()) {
        return false;
    }
    BuildSideMesh(*pResult, pOutputUV);
    // The crossings now hold vertex ids of pResult, which FillLoops may use only if that is the
    // internal mesh.
    m_bSideMeshBuilt = (pResult == m_pSideMesh.get());
    return true;
}

bool MeshPlaneSlicer::ComputePolylines(std::vector<PolyLine3f>& vPolylines)
{
    if (m_pMesh == nullptr) {
        return false;
    }
    SnapGuard guard(*this);
    if (m_bSnapOnPlaneVertices) {
        SnapOnPlaneVertices();
    }
    bool bResult = ComputeCrossings();
    if (bResult) {
        bResult = ChainSegments();
    }
    // Only positions from the crossing table are needed here, so no result mesh is built. New
    // lines go behind those already in vPolylines.
    AppendPolylines(vPolylines);
    return bResult;
}

// ---- A. Snapping -------------------------------------------------------------------------------

void MeshPlaneSlicer::SnapOnPlaneVertices()
{
    // A vertex exactly on the plane would put a crossing on every edge around it. Moved slightly
    // along the normal it counts as above: only its edges to vertices below are crossed, and
    // BuildSideMesh cuts it off.
    const V3f vNormal = m_PlaneFrame.GetZAxis();
    for (auto it = m_pMesh->VerticesBegin(); it != m_pMesh->VerticesEnd(); ++it) {
        const unsigned vID = *it;
        V3f p;
        m_pMesh->GetVertex(vID, p);
        if (SignedDistance(p) != 0.0) {
            continue;
        }
        // Recorded before the move, so that the guard puts it back whatever follows.
        m_vSnappedVertices.push_back({vID, p});
        // The step grows with the distance from the world origin, as the spacing of floats does:
        // length 0.5 gives 2 * FLT_EPSILON, length 10 gives 20 * FLT_EPSILON. A fixed step would
        // be lost in rounding at large coordinates.
        const float s = p.Length();
        const float f = s < 1.0f ? 2.0f : 2.0f * s;
        const float fEpsilon = FLT_EPSILON * f;
        const V3f pMoved = p + vNormal * fEpsilon;
        const double d = SignedDistance(pMoved);
        lgASSERT_AS(d != 0.0, "d != 0");
        m_pMesh->SetVertex(vID, pMoved);
    }
}

// ---- F. Restore --------------------------------------------------------------------------------

void MeshPlaneSlicer::RestoreSnappedVertices()
{
    for (const SnappedVertex& snapped : m_vSnappedVertices) {
        m_pMesh->SetVertex(snapped.vID, snapped.vPosition);
    }
    m_vSnappedVertices.clear();
}

// ---- B. Crossings ------------------------------------------------------------------------------

bool MeshPlaneSlicer::ComputeCrossings()
{
    const V3d o = ToDouble(m_PlaneFrame.GetOrigin());
    const V3d n = ToDouble(m_PlaneFrame.GetZAxis());
    const double fOriginDot = o.Dot(n);
    for (auto it = m_pMesh->EdgesBegin(); it != m_pMesh->EdgesEnd(); ++it) {
        const unsigned eID = *it;
        unsigned nEdgeV[2];
        m_pMesh->GetEdgeV(eID, nEdgeV);
        V3f p0f, p1f, n0, n1;
        m_pMesh->GetVertex(nEdgeV[0], p0f, &n0);
        m_pMesh->GetVertex(nEdgeV[1], p1f, &n1);
        const double d0 = SignedDistance(p0f);
        const double d1 = SignedDistance(p1f);
        if ((d0 > 0.0 && d1 > 0.0) || (d0 < 0.0 && d1 < 0.0)) {
            continue;
        }
        EdgeCrossing crossing;
        crossing.eID = eID;
        crossing.nVertexID = IMesh::InvalidID;
        const V3d p0 = ToDouble(p0f), p1 = ToDouble(p1f);
        if (d0 == 0.0) {
            crossing.t = 0.0;
            crossing.vPosition = p0;
            crossing.vNormal = n0;
        } else if (d1 == 0.0) {
            crossing.t = 1.0;
            crossing.vPosition = p1;
            crossing.vNormal = n1;
        } else {
            // The ends are strictly on opposite sides here, so they differ in height and the
            // divisor is not zero. With heights -1 and 3 about the plane, t = 1 / 4 and the point
            // is 0.75 p0 + 0.25 p1. t runs from the edge's first vertex as GetEdgeV reports it.
            const double t = (fOriginDot - p0.Dot(n)) / (p1 - p0).Dot(n);
            crossing.t = t;
            crossing.vPosition = p0 * (1.0 - t) + p1 * t;
            const float tf = static_cast<float>(t);
            crossing.vNormal = n0 * (1.0f - tf) + n1 * tf;
        }
        // An entry that is already there is kept by insert, so after editing the mesh call SetMesh
        // again to empty the table before recomputing.
        m_EdgeCrossings.insert(std::make_pair(eID, crossing));
    }

    for (auto it = m_pMesh->TrianglesBegin(); it != m_pMesh->TrianglesEnd(); ++it) {
        const unsigned tID = *it;
        const unsigned* pTri = m_pMesh->GetTriangle(tID);
        int nHits = 0;
        EdgeCrossing* pHit[3] = {nullptr, nullptr, nullptr};
        int nHitEdge[3] = {-1, -1, -1};
        for (int i = 0; i < 3; ++i) {
            // Hit edge i runs from corner i to corner i + 1; ChainSegments uses these numbers to
            // orient a segment.
            EdgeCrossing* pCrossing = FindCrossing(pTri[i], pTri[(i + 1) % 3]);
            if (pCrossing != nullptr) {
                pHit[nHits] = pCrossing;
                nHitEdge[nHits] = i;
                ++nHits;
            }
        }
        // With no vertex on the plane a triangle has either no crossed edge or two. Three appear
        // when a vertex lies exactly on the plane and the opposite edge is crossed as well; the
        // first two found then form the segment.
        if (nHits == 1 || nHits == 3) {
            const V3f& o3 = m_PlaneFrame.GetOrigin();
            DebugPrintf("Count is %d   origin is %f %f %f\n", nHits, o3[0], o3[1], o3[2]);
        }
        // A single crossed edge gives nothing to join: the triangle makes no segment.
        if (nHits >= 2) {
            TriSegment segment{tID, pHit[0], pHit[1], nHitEdge[0], nHitEdge[1]};
            m_TriSegments.insert(std::make_pair(tID, segment));
        }
    }
    return !m_EdgeCrossings.empty();
}

// Null means that the edge does not exist or is not crossed. Both triangles at an edge get the
// same pointer, which lets WalkSegments compare crossings by address.
MeshPlaneSlicer::EdgeCrossing* MeshPlaneSlicer::FindCrossing(unsigned a, unsigned b)
{
    const unsigned eID = m_pMesh->FindEdge(a, b);
    if (eID == IMesh::InvalidID) {
        return nullptr;
    }
    const auto found = m_EdgeCrossings.find(eID);
    return found != m_EdgeCrossings.end() ? &found->second : nullptr;
}

// ---- C. Chaining -------------------------------------------------------------------------------

void MeshPlaneSlicer::WalkSegments(unsigned tStart, std::map<unsigned, TriSegment>& vLeft,
                                   std::vector<EdgeCrossing*>& vCurve) const
{
    // Extends the curve at its back, one triangle at a time, until no neighbour continues it. A
    // used segment leaves vLeft, so the walk ends and no triangle is used twice.
    unsigned tCurrent = tStart;
    bool bMoved = true;
    while (bMoved) {
        bMoved = false;
        unsigned nNeighbours[3];
        m_pMesh->GetTriNeighbourTris(tCurrent, nNeighbours);
        const EdgeCrossing* pLast = vCurve.back();
        for (int i = 0; i < 3 && !bMoved; ++i) {
            if (nNeighbours[i] == IMesh::InvalidID) {
                continue;
            }
            const auto found = vLeft.find(nNeighbours[i]);
            if (found == vLeft.end()) {
                continue;
            }
            const TriSegment& segment = found->second;
            EdgeCrossing* pNext = nullptr;
            // Being a neighbour is not enough: the segment must meet the curve at its last
            // crossing, and the curve goes on to the segment's other end.
            if (segment.pFirst == pLast) {
                pNext = segment.pSecond;
            } else if (segment.pSecond == pLast) {
                pNext = segment.pFirst;
            } else {
                continue;
            }
            vCurve.push_back(pNext);
            tCurrent = found->first;
            vLeft.erase(found);
            bMoved = true;
        }
    }
}

bool MeshPlaneSlicer::ChainSegments()
{
    m_vLoops.clear();
    m_vPaths.clear();
    std::map<unsigned, TriSegment> vLeft = m_TriSegments;
    while (!vLeft.empty()) {
        TriSegment seed = vLeft.begin()->second;
        vLeft.erase(vLeft.begin());
        // Orient the seed in its triangle's winding: from the edge entering
        // the lone vertex to the edge leaving it.
        if ((seed.nFirstEdge + 1) % 3 != seed.nSecondEdge) {
            // Hit edges are recorded in ascending order, so only the pair (0, 2) is swapped, to
            // (2, 0): edge 2 enters corner 0 and edge 0 leaves it.
            std::swap(seed.pFirst, seed.pSecond);
            std::swap(seed.nFirstEdge, seed.nSecondEdge);
        }
        std::vector<EdgeCrossing*> vCurve = {seed.pFirst, seed.pSecond};
        WalkSegments(seed.tID, vLeft, vCurve);
        // After the reversal the seed's first crossing is at the back, so the second walk grows
        // the other end from the same triangle. For a closed curve the first walk has already
        // returned to the start and the second finds nothing.
        std::reverse(vCurve.begin(), vCurve.end());
        WalkSegments(seed.tID, vLeft, vCurve);
        // A loop of three crossings arrives as a, b, c, a; the repeated end is dropped, and
        // AppendPolylines and FillLoops close the loop themselves.
        if (vCurve.size() > 2 && vCurve.back()->eID == vCurve.front()->eID) {
            vCurve.pop_back();
            m_vLoops.push_back(std::move(vCurve));
        } else {
            m_vPaths.push_back(std::move(vCurve));
        }
    }
    return !m_vLoops.empty() || !m_vPaths.empty();
}

// ---- D. Result mesh ----------------------------------------------------------------------------

unsigned MeshPlaneSlicer::CrossingVertex(VFTriangleMesh& output, EdgeCrossing& crossing) const
{
    // The vertex is made on first use and shared by the triangles on both sides of the edge, so
    // the cut rim has no doubled points.
    if (crossing.nVertexID == IMesh::InvalidID) {
        crossing.nVertexID = output.AppendVertex(ToFloat(crossing.vPosition), &crossing.vNormal);
    }
    return crossing.nVertexID;
}

void MeshPlaneSlicer::BuildSideMesh(VFTriangleMesh& output, UVLayerMesh* pOutputUV)
{
    output.Clear(false);
    if (pOutputUV != nullptr) {
        pOutputUV->Clear(false);
    }
    // Vertices made for an earlier result belong to that mesh.
    for (auto& entry : m_EdgeCrossings) {
        entry.second.nVertexID = IMesh::InvalidID;
    }
    m_vVertexMap.assign(m_pMesh->GetMaxVertexID(), IMesh::InvalidID);
    for (auto it = m_pMesh->VerticesBegin(); it != m_pMesh->VerticesEnd(); ++it) {
        V3f p, n;
        m_pMesh->GetVertex(*it, p, &n);
        // Kept means strictly below the plane; a height of exactly 0 is cut off and stays
        // InvalidID in the map.
        if (-SignedDistance(p) > 0.0) {
            m_vVertexMap[*it] = output.AppendVertex(p, &n);
        }
    }

    const bool bCarryUVs = m_pUVLayer != nullptr && pOutputUV != nullptr;
    UVLayerMeshBuilder uvBuilder;
    if (bCarryUVs) {
        uvBuilder.Initialize(pOutputUV, &output);
        pOutputUV->SetBaseMesh(&output);
    }
    // Gives the ends in the order from which t was measured, since the UV builder receives them
    // together with t.
    auto EdgeEnds = [this](const EdgeCrossing& crossing, unsigned& e0, unsigned& e1) {
        unsigned nEdgeV[2];
        m_pMesh->GetEdgeV(crossing.eID, nEdgeV);
        e0 = nEdgeV[0];
        e1 = nEdgeV[1];
    };
    auto AppendInGroup = [&output](unsigned a, unsigned b, unsigned c, unsigned nGroup) {
        const unsigned tNew = output.AppendTriangle(a, b, c);
        if (tNew != IMesh::InvalidID) {
            output.SetTriangleGroup(tNew, nGroup);
        }
        return tNew;
    };

    for (auto it = m_pMesh->TrianglesBegin(); it != m_pMesh->TrianglesEnd(); ++it) {
        const unsigned tID = *it;
        const unsigned* pTri = m_pMesh->GetTriangle(tID);
        const unsigned c[3] = {pTri[0], pTri[1], pTri[2]};
        const unsigned m[3] = {m_vVertexMap[c[0]], m_vVertexMap[c[1]], m_vVertexMap[c[2]]};
        const int nKept = (m[0] != IMesh::InvalidID) + (m[1] != IMesh::InvalidID) + (m[2] != IMesh::InvalidID);
        const unsigned nGroup = m_pMesh->GetTriangleGroup(tID);
        if (nKept == 3) {
            const unsigned tNew = AppendInGroup(m[0], m[1], m[2], nGroup);
            if (bCarryUVs && tNew != IMesh::InvalidID) {
                uvBuilder.CopyTriangle(*m_pUVLayer, tID, tNew);
            }
        } else if (nKept == 2) {
            // The corner cut off is i. Going round from it keeps the winding: for corners (10, 11,
            // 12) with 11 removed, r = 11, vn = 12 and vq = 10. What remains is the quad vn, vq,
            // y, x, split along vn-y.
            const int i = m[0] == IMesh::InvalidID ? 0 : (m[1] == IMesh::InvalidID ? 1 : 2);
            const unsigned r = c[i], vn = c[(i + 1) % 3], vq = c[(i + 2) % 3];
            EdgeCrossing* pX = FindCrossing(r, vn);
            EdgeCrossing* pY = FindCrossing(r, vq);
            lgASSERT(pX != nullptr && pY != nullptr);
            if (pX == nullptr || pY == nullptr) {
                continue;
            }
            const unsigned x = CrossingVertex(output, *pX), y = CrossingVertex(output, *pY);
            const unsigned t0 = AppendInGroup(m_vVertexMap[vn], m_vVertexMap[vq], y, nGroup);
            const unsigned t1 = AppendInGroup(m_vVertexMap[vn], y, x, nGroup);
            if (bCarryUVs) {
                unsigned x0, x1, y0, y1;
                EdgeEnds(*pX, x0, x1);
                EdgeEnds(*pY, y0, y1);
                if (t0 != IMesh::InvalidID) {
                    uvBuilder.AppendTriangleTwoCorners(*m_pMesh, *m_pUVLayer, tID, vn, vq, y0, y1, pY->t, t0);
                }
                if (t1 != IMesh::InvalidID) {
                    uvBuilder.AppendTriangleOneCorner(*m_pMesh, *m_pUVLayer, tID, vn, y0, y1, pY->t, x0, x1, pX->t,
                                                      t1);
                }
            }
        } else if (nKept == 1) {
            // The only corner kept is i, and the triangle k, x, y has the winding of k, vn, vq.
            const int i = m[0] != IMesh::InvalidID ? 0 : (m[1] != IMesh::InvalidID ? 1 : 2);
            const unsigned k = c[i], vn = c[(i + 1) % 3], vq = c[(i + 2) % 3];
            EdgeCrossing* pX = FindCrossing(k, vn);
            EdgeCrossing* pY = FindCrossing(k, vq);
            lgASSERT(pX != nullptr && pY != nullptr);
            if (pX == nullptr || pY == nullptr) {
                continue;
            }
            const unsigned x = CrossingVertex(output, *pX), y = CrossingVertex(output, *pY);
            const unsigned tNew = AppendInGroup(m[i], x, y, nGroup);
            if (bCarryUVs && tNew != IMesh::InvalidID) {
                unsigned x0, x1, y0, y1;
                EdgeEnds(*pX, x0, x1);
                EdgeEnds(*pY, y0, y1);
                uvBuilder.AppendTriangleOneCorner(*m_pMesh, *m_pUVLayer, tID, k, x0, x1, pX->t, y0, y1, pY->t, tNew);
            }
        }
    }
}

// ---- E. Polylines ------------------------------------------------------------------------------

void MeshPlaneSlicer::AppendPolylines(std::vector<PolyLine3f>& vPolylines) const
{
    for (const auto& vLoop : m_vLoops) {
        PolyLine3f polyline;
        for (const EdgeCrossing* pCrossing : vLoop) {
            polyline.AppendVertex(ToFloat(pCrossing->vPosition));
        }
        if (!vLoop.empty()) {
            polyline.AppendVertex(ToFloat(vLoop.front()->vPosition));
        }
        vPolylines.push_back(polyline);
    }
    for (const auto& vPath : m_vPaths) {
        PolyLine3f polyline;
        for (const EdgeCrossing* pCrossing : vPath) {
            polyline.AppendVertex(ToFloat(pCrossing->vPosition));
        }
        vPolylines.push_back(polyline);
    }
}

// ---- Curves as vertex lists --------------------------------------------------------------------

namespace {

// The outer list is replaced, not appended to. The ids belong to the mesh last built by Compute; a
// crossing that has no vertex yet yields InvalidID cast to int.
void CurveVertices(const std::vector<std::vector<MeshPlaneSlicer::EdgeCrossing*>>& vCurves,
                   std::vector<std::vector<int>>& vOut)
{
    vOut.resize(vCurves.size());
    for (size_t i = 0; i < vCurves.size(); ++i) {
        vOut[i].clear();
        for (const MeshPlaneSlicer::EdgeCrossing* pCrossing : vCurves[i]) {
            vOut[i].push_back(static_cast<int>(pCrossing->nVertexID));
        }
    }
}

}  // namespace

void MeshPlaneSlicer::GetLoops(std::vector<std::vector<int>>& vLoops) const
{
    CurveVertices(m_vLoops, vLoops);
}

void MeshPlaneSlicer::GetPaths(std::vector<std::vector<int>>& vPaths) const
{
    CurveVertices(m_vPaths, vPaths);
}

// ---- G. Caps -----------------------------------------------------------------------------------

bool MeshPlaneSlicer::FillLoops()
{
    if (!m_bSideMeshBuilt) {
        return false;
    }
    // No loops means nothing to close, which counts as success; open paths are not capped.
    if (m_vLoops.empty()) {
        return true;
    }
    VFTriangleMesh& side = *m_pSideMesh;
    const V3d vX = ToDouble(m_PlaneFrame.GetAxisX());
    const V3d vY = ToDouble(m_PlaneFrame.GetAxisY());
    const V3d vZ = ToDouble(m_PlaneFrame.GetZAxis());

    // Every loop of the plane in one triangulation, each closed by constraint edges.
    Delaunay2<double> delaunay;
    Delaunay2Settings<double> settings;
    settings.bRemoveOutside = true;
    delaunay.SetSettings(settings);
    std::vector<Polygon2d> vPolygons;
    for (const auto& vLoop : m_vLoops) {
        Polygon2d polygon;
        int nFirst = -1, nPrevious = -1;
        for (const EdgeCrossing* pCrossing : vLoop) {
            // The loops are all checked before any triangle is appended, so a failure here leaves
            // the side mesh as it was.
            if (!side.IsVertex(pCrossing->nVertexID)) {
                return false;
            }
            V3d p;
            side.GetVertex(pCrossing->nVertexID, p);
            // The plane's origin is not subtracted: that would only shift all points alike, which
            // changes neither the shape of the loops nor the areas.
            const Wm4::Vector2d q(p.Dot(vX), p.Dot(vY));
            polygon.AppendVertex(q);
            // The mesh vertex id travels with the point, so the cap can be built on the existing
            // rim vertices.
            const int nIndex = delaunay.AddVertex(q, static_cast<int>(pCrossing->nVertexID));
            if (nPrevious >= 0) {
                delaunay.AddConstraintEdge(nPrevious, nIndex);
            } else {
                nFirst = nIndex;
            }
            nPrevious = nIndex;
        }
        if (nFirst >= 0 && nPrevious != nFirst) {
            delaunay.AddConstraintEdge(nPrevious, nFirst);
        }
        vPolygons.push_back(polygon);
    }
    if (!delaunay.Compute()) {
        DebugPrintf("[MeshPlaneSlicer::FillLoops] the loops could not be triangulated\n");
        return false;
    }

    // Keep the regions inside an odd number of loops, wound to face along the
    // normal (counter-clockwise in the plane's X-Y axes when they are
    // right-handed about it).
    const bool bRightHanded = vX.Cross(vY).Dot(vZ) > 0.0;
    const std::vector<int>& vIndices = delaunay.GetIndices();
    const std::vector<Wm4::Vector2d>& vPoints = delaunay.GetVertices();
    const int nTriangles = delaunay.GetSimplexQuantity();
    for (int t = 0; t < nTriangles; ++t) {
        int a = vIndices[3 * t], b = vIndices[3 * t + 1], c = vIndices[3 * t + 2];
        const Wm4::Vector2d& pa = vPoints[a];
        const Wm4::Vector2d& pb = vPoints[b];
        const Wm4::Vector2d& pc = vPoints[c];
        // Constraint edges keep triangles from straddling a loop, so one interior point decides
        // for the whole triangle.
        const Wm4::Vector2d vCentroid = (pa + pb + pc) / 3.0;
        int nDepth = 0;
        for (const Polygon2d& polygon : vPolygons) {
            nDepth += polygon.Contains(vCentroid) ? 1 : 0;
        }
        // Between an outer loop and a hole the depth is 1 and the triangle is kept; inside the
        // hole it is 2 and skipped; an island in the hole has depth 3 and is kept again.
        if (nDepth % 2 == 0) {
            continue;
        }
        // Twice the signed area, positive for counter-clockwise: (0, 0), (1, 0), (0, 1) gives 1.
        // In a right-handed frame that already faces along the normal, which is outwards, as the
        // kept part lies below the plane.
        const double fArea = (pb - pa).DotPerp(pc - pa);
        if ((fArea > 0.0) != bRightHanded) {
            std::swap(b, c);
        }
        const unsigned va = static_cast<unsigned>(delaunay.GetVertexID(a));
        const unsigned vb = static_cast<unsigned>(delaunay.GetVertexID(b));
        const unsigned vc = static_cast<unsigned>(delaunay.GetVertexID(c));
        side.AppendTriangle(va, vb, vc);
    }
    return true;
}

}  // namespace xgm
