/*
 * Measures and traces features of a triangle mesh: runs of vertices along its borders, the
 * triangles around a region, the vertex farthest from a set of seeds, and chains of non-manifold
 * edges. The farthest-vertex functions all end in one helper, which lets a graph distance solver
 * read the mesh through two small adapters for one-rings and positions. The chain tracer relies on
 * the edge-neighbour functions at the end, both to find where a chain starts and to step along it.
 * List results are added to the caller's containers without clearing them, so pass empty ones to
 * get only the new results.
 */
#include "mesh_processing/MeshUtilsRegionRings.h"

#include <cfloat>

#include "base/DebugAssert.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"

using xgm::IMesh;
using xgm::VFTriangleMesh;

namespace xgm {

MeshOneRingSource::~MeshOneRingSource() = default;

// Whether the ring comes back ordered was settled when the adapter was built; the distance helper
// below asks for unordered rings.
void MeshOneRingSource::GetNeighbours(unsigned nID, std::vector<unsigned>& vNeighbours) const
{
    m_pMesh->GetVertexOneRing(nID, vNeighbours, m_bOrdered);
}

unsigned MeshOneRingSource::GetMaxID() const
{
    return m_pMesh->GetMaxVertexID();
}

MeshPositionSource::~MeshPositionSource() = default;

void MeshPositionSource::GetPosition(unsigned nID, Wm4::Vector3f& vPosition, Wm4::Vector3f* pNormal) const
{
    m_pMesh->GetVertex(nID, vPosition, pNormal);
}

unsigned MeshPositionSource::GetMaxID() const
{
    return m_pMesh->GetMaxVertexID();
}

}  // namespace xgm

bool MU_IsBoundaryEdge::IsValid(const unsigned& eID)
{
    return m_pMesh->IsBoundaryEdge(eID);
}

namespace {

// Runs the distance solver over the mesh's vertex graph from the seeds and
// reports the node it settled last.
unsigned FarthestFromSeeds(const VFTriangleMesh& mesh, const std::vector<unsigned>& vSeeds, float* pDistance)
{
    // Both adapters are locals that the solver holds by pointer, so they must stay alive until its
    // last use here. Being declared before it, they are also destroyed after it.
    xgm::MeshOneRingSource neighbours(&mesh, false);
    xgm::MeshPositionSource positions(&mesh);
    GraphDistanceSolver solver;
    solver.m_pNeighbours = &neighbours;
    solver.m_pPositions = &positions;
    solver.AddSeeds(vSeeds, 0.0f);
    solver.Compute();

    const std::vector<unsigned>& vOrder = solver.GetOrder();
    // An empty order, where no node was settled, gives InvalidID and a distance of FLT_MAX, so
    // callers must test the id before using it.
    const unsigned vFarthest = vOrder.empty() ? IMesh::InvalidID : vOrder.back();
    if (pDistance != nullptr) {
        *pDistance = vOrder.empty() ? FLT_MAX : solver.GetLastDistance();
    }
    return vFarthest;
}

bool IsRegionTriangle(const std::set<unsigned>& region, unsigned tID)
{
    return region.count(tID) != 0;
}

}  // namespace

namespace MeshUtils {

// Splits each boundary loop into the longest runs of consecutive vertices found in vVertices. A
// loop whose vertices are all listed goes to vWholeLoops instead, since it has no end at which to
// cut it. Each loop vertex is searched for linearly, so the cost grows with the product of the two
// sizes.
void GetBoundaryLoopSpans(const VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices,
                          std::vector<std::vector<unsigned>>& vSpans, std::vector<std::vector<unsigned>>& vWholeLoops)
{
    std::vector<std::vector<unsigned>> vLoops;
    FindBoundaryLoops(mesh, vLoops);
    for (const std::vector<unsigned>& vLoop : vLoops) {
        const size_t n = vLoop.size();
        std::vector<bool> vMarked(n, false);
        size_t nMarked = 0;
        for (size_t j = 0; j < n; ++j) {
            for (unsigned vID : vVertices) {
                if (vID == vLoop[j]) {
                    vMarked[j] = true;
                    ++nMarked;
                    // Stopping at the first match counts a loop position once even if vVertices
                    // holds duplicates; otherwise nMarked could reach n with positions still
                    // unmarked.
                    break;
                }
            }
        }
        // The n > 0 test keeps an empty loop, where both counts are zero, from being reported as a
        // whole loop.
        if (n > 0 && nMarked == n) {
            vWholeLoops.push_back(vLoop);
            continue;
        }
        if (nMarked == 0) {
            continue;
        }
        // Start at the first unmarked position: every run then ends before the
        // walk wraps past its start, so a run across position 0 stays whole.
        size_t nStart = 0;
        // Ends without a bounds check because fewer than n positions are marked here, so an
        // unmarked one exists.
        while (vMarked[nStart]) {
            ++nStart;
        }
        std::vector<unsigned> vSpan;
        // Running k up to n brings the walk back to the unmarked start, which flushes a run still
        // open. With n = 5 and positions 0, 1 and 4 marked, nStart is 2, the walk visits 3, 4, 0,
        // 1, 2, and the single span holds positions 4, 0, 1.
        for (size_t k = 1; k <= n; ++k) {
            const size_t j = (nStart + k) % n;
            if (vMarked[j]) {
                vSpan.push_back(vLoop[j]);
            } else if (!vSpan.empty()) {
                vSpans.push_back(std::move(vSpan));
                vSpan.clear();
            }
        }
    }
}

void GetTrianglesBelowPlane(const VFTriangleMesh& mesh, const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vNormal,
                            std::vector<unsigned>& vTriangles, bool bFlip)
{
    const float fSign = bFlip ? -1.0f : 1.0f;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3f vTri[3];
        mesh.GetTriVertices(*it, vTri);
        bool bBelow = false;
        for (const Wm4::Vector3f& p : vTri) {
            // One vertex strictly below is enough, so a triangle crossing the plane is reported
            // with and without bFlip, while one lying exactly in the plane is reported in neither
            // case.
            bBelow = bBelow || fSign * (p - vOrigin).Dot(vNormal) < 0.0f;
        }
        if (bBelow) {
            vTriangles.push_back(*it);
        }
    }
}

// Collects the triangles sharing an edge with the region, then grows that ring nSteps times; with
// nSteps = 0 only the edge neighbours remain. The ring is appended in increasing id order.
void GetROIOuterRing(const VFTriangleMesh& mesh, const std::set<unsigned>& region, std::vector<unsigned>& vRing,
                     int nSteps, std::vector<unsigned>* pInnerFront, std::vector<unsigned>* pOuterFront)
{
    std::set<unsigned> ring;
    for (unsigned tID : region) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        unsigned nNeighbours[3];
        mesh.GetTriNeighbourTris(tID, nNeighbours);
        for (unsigned nbr : nNeighbours) {
            if (mesh.IsTriangle(nbr) && !IsRegionTriangle(region, nbr)) {
                ring.insert(nbr);
            }
        }
    }
    InSetValidityFunction outside(&region);
    for (int k = 0; k < nSteps; ++k) {
        MeshIndexUtil::ExpandByOneRings(mesh, ring, &outside);
    }
    vRing.insert(vRing.end(), ring.begin(), ring.end());

    if (pInnerFront == nullptr && pOuterFront == nullptr) {
        return;
    }
    std::vector<unsigned> vRingVertices;
    MeshIndexUtil::TrianglesToVertices(mesh, ring, vRingVertices);
    std::vector<unsigned> vTris;
    for (unsigned vID : vRingVertices) {
        mesh.GetVertexTriangles(vID, vTris, false);
        bool bIsBoundary = false;  // touches the region
        bool bIsFront = false;     // touches triangles beyond the ring
        // A vertex whose triangles all belong to the ring sets neither flag and goes into neither
        // front.
        for (unsigned tID : vTris) {
            if (IsRegionTriangle(region, tID)) {
                bIsBoundary = true;
            } else if (ring.count(tID) == 0) {
                bIsFront = true;
            }
        }
        lgASSERT(! (bIsBoundary && bIsFront));
        if (bIsBoundary && pInnerFront != nullptr) {
            pInnerFront->push_back(vID);
        } else if (bIsFront && pOuterFront != nullptr) {
            pOuterFront->push_back(vID);
        }
    }
}

unsigned FindFarthestVertexFromLoop(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop, float* pDistance)
{
    return FarthestFromSeeds(mesh, vLoop, pDistance);
}

unsigned FindFarthestVertexFromLoops(const VFTriangleMesh& mesh, const std::vector<std::vector<unsigned>>& vLoops,
                                     float* pDistance)
{
    std::vector<unsigned> vSeeds;
    for (const std::vector<unsigned>& vLoop : vLoops) {
        vSeeds.insert(vSeeds.end(), vLoop.begin(), vLoop.end());
    }
    return FarthestFromSeeds(mesh, vSeeds, pDistance);
}

unsigned FindFarthestVertexFromBoundary(const VFTriangleMesh& mesh, float* pDistance)
{
    std::vector<std::vector<unsigned>> vLoops;
    FindBoundaryLoops(mesh, vLoops);
    // With no boundary or several loops the result is InvalidID and pDistance is left unwritten.
    if (vLoops.size() != 1) {
        return IMesh::InvalidID;
    }
    return FindFarthestVertexFromLoop(mesh, vLoops[0], pDistance);
}

// Gathers the non-manifold edges of the region's triangles into a pool and removes them chain by
// chain until it is empty. An edge without a neighbour in the pool yields no chain, as fewer than
// two edges give the path no direction.
void FindNonManifoldEdgeChains(const VFTriangleMesh& mesh, const std::set<unsigned>& region,
                               std::vector<std::vector<unsigned>>& vChains,
                               std::vector<std::vector<std::pair<unsigned, unsigned>>>& vChainGroups,
                               std::vector<bool>& vClosed)
{
    std::set<unsigned> pool;
    for (unsigned tID : region) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        unsigned nEdges[3];
        mesh.GetTriEdges(tID, nEdges);
        for (unsigned eID : nEdges) {
            if (eID != IMesh::InvalidID && mesh.IsNonManifold(eID)) {
                pool.insert(eID);
            }
        }
    }

    std::vector<unsigned> vEdgeTris;
    while (!pool.empty()) {
        // An open chain starts at an edge with one pool neighbour; when there
        // is none every remaining chain is closed.
        unsigned eStart = IMesh::InvalidID;
        for (unsigned eID : pool) {
            if (CountEdgeNeighboursInSet(eID, pool, mesh) == 1) {
                eStart = eID;
                break;
            }
        }
        const bool bClosed = eStart == IMesh::InvalidID;
        if (bClosed) {
            eStart = *pool.begin();
        }
        pool.erase(eStart);

        std::vector<unsigned> vChainEdges = {eStart};
        while (!pool.empty()) {
            std::set<unsigned> neighbours;
            GetEdgeNeighbourEdges(vChainEdges.back(), neighbours, mesh);
            unsigned eNext = IMesh::InvalidID;
            // The set is sorted, so at a branch the lowest edge id is followed and the other edges
            // stay in the pool for later chains.
            for (unsigned eID : neighbours) {
                if (pool.count(eID) != 0) {
                    eNext = eID;
                    break;
                }
            }
            if (eNext == IMesh::InvalidID) {
                break;
            }
            vChainEdges.push_back(eNext);
            pool.erase(eNext);
        }
        if (vChainEdges.size() < 2) {
            continue;
        }

        // The path starts at the end of the first edge that the second one
        // does not share.
        unsigned nFirst[2];
        unsigned nSecond[2];
        mesh.GetEdgeV(vChainEdges[0], nFirst);
        mesh.GetEdgeV(vChainEdges[1], nSecond);
        // For edges (5,6) and (6,7) the shared vertex is 6, so the path starts at 5 and grows to
        // 5, 6, 7.
        const bool bSharesFirst = nFirst[0] == nSecond[0] || nFirst[0] == nSecond[1];
        std::vector<unsigned> vPath = {bSharesFirst ? nFirst[1] : nFirst[0]};
        std::vector<std::pair<unsigned, unsigned>> vGroups;
        for (unsigned eID : vChainEdges) {
            unsigned nVertices[2];
            mesh.GetEdgeV(eID, nVertices);
            vPath.push_back(nVertices[0] == vPath.back() ? nVertices[1] : nVertices[0]);

            // The pair stays (0, 0) when the edge has no triangle outside the region; otherwise
            // the first such triangle decides.
            std::pair<unsigned, unsigned> groups(0u, 0u);
            mesh.GetEdgeTriangles(eID, vEdgeTris);
            for (unsigned tID : vEdgeTris) {
                if (tID != IMesh::InvalidID && !IsRegionTriangle(region, tID)) {
                    groups = {mesh.GetTriangleGroup(tID), mesh.GetTriangleSecondaryGroup(tID)};
                    break;
                }
            }
            vGroups.push_back(groups);
        }
        // Walking a ring 5, 6, 7 adds 5 again at the end, which is dropped here. A closed chain
        // thus has as many group pairs as vertices, an open one has one fewer.
        if (bClosed) {
            vPath.pop_back();
        }
        vChains.push_back(std::move(vPath));
        vChainGroups.push_back(std::move(vGroups));
        vClosed.push_back(bClosed);
    }
}

void GetEdgeNeighbourEdges(unsigned eID, std::set<unsigned>& edges, const VFTriangleMesh& mesh)
{
    unsigned nVertices[2];
    mesh.GetEdgeV(eID, nVertices);
    for (unsigned vID : nVertices) {
        IMesh::VtxNbrIterator it;
        it.vID = vID;
        mesh.BeginVtxEdges(it);
        for (unsigned e = mesh.GetNextVtxEdge(it); e != IMesh::InvalidID; e = mesh.GetNextVtxEdge(it)) {
            edges.insert(e);
        }
    }
    // The edge turns up in the fans of both its own end vertices, so it is removed once at the
    // end. This also removes it if the caller's set already held it.
    edges.erase(eID);
}

// Within a simple chain an end edge counts 1 and a middle edge 2, which is how the chain tracer
// recognises an open end.
int CountEdgeNeighboursInSet(unsigned eID, const std::set<unsigned>& edges, const VFTriangleMesh& mesh)
{
    std::set<unsigned> neighbours;
    GetEdgeNeighbourEdges(eID, neighbours, mesh);
    int nCount = 0;
    for (unsigned e : neighbours) {
        if (edges.count(e) != 0) {
            ++nCount;
        }
    }
    return nCount;
}

}  // namespace MeshUtils
