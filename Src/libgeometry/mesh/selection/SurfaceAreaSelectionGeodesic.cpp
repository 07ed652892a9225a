// Distance selection: distances over the surface from the selection's border,
// measured between triangle centroids across shared edges (Dijkstra), computed
// only as far as the radius asked for and extended when a larger one follows.
//
// The field m_vTriDistances keeps the sign of the selection it was computed
// from: unselected triangles hold their distance d >= 0 outside the border,
// selected ones -d inside it. Thresholding the field with a signed radius
// therefore both grows (r > 0) and shrinks (r < 0) the original selection,
// and repeated thresholds while the data live need no recomputation.

#include <cfloat>
#include <cmath>
#include <set>
#include <vector>

#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

namespace {

// Entry of a selected triangle that the solver has not reached yet: half of
// -FLT_MAX, so it stays below every real depth.
const float kUnreachedSelected = -0.5f * FLT_MAX;
// The smallest radius handed to the solver; zero would mean no limit.
const float kMinRadius = 0.0001f;

}  // namespace

void SurfaceAreaSelection::FindBorderTriangles(std::set<unsigned>& border) const
{
    if (m_pMesh == nullptr) {
        return;
    }
    for (unsigned tID : m_Selected) {
        if (!m_pMesh->IsTriangle(tID)) {
            continue;
        }
        unsigned nNbrs[3];
        m_pMesh->GetTriNeighbourTris(tID, nNbrs);
        for (unsigned tNbr : nNbrs) {
            if (tNbr == IMesh::InvalidID || !IsSelected(tNbr)) {
                border.insert(tID);
                break;
            }
        }
    }
}

void SurfaceAreaSelection::CollectBorderTriangles()
{
    FindBorderTriangles(m_MarkedTriangles);
}

void SurfaceAreaSelection::StoreFrozenDistance(unsigned tID, float fDistance)
{
    if (tID >= m_vTriDistances.size()) {
        return;
    }
    if (m_vTriDistances[tID] < 0.0f) {
        m_vTriDistances[tID] = -fDistance;
    } else {
        m_vTriDistances[tID] = fDistance;
        m_vDistanceCandidates.push_back(tID);
    }
}

void SurfaceAreaSelection::ComputeGeodesicDistances(float fRadius)
{
    if (m_pMesh == nullptr) {
        return;
    }
    const VFTriangleMesh& mesh = *m_pMesh;

    // The seeds are the border triangles; they are also shown as marked.
    CollectBorderTriangles();
    std::set<unsigned> seeds;
    FindBorderTriangles(seeds);

    const unsigned nMaxID = mesh.GetMaxTriangleID();
    m_vTriDistances.assign(nMaxID, FLT_MAX);
    m_vDistanceCandidates.clear();

    lgASSERT(m_pGeodesicDistancesInfo == NULL);
    // A computation left in place would otherwise leak.
    delete m_pGeodesicDistancesInfo;
    m_pGeodesicDistancesInfo = new GeodesicDistancesInfo();
    GeodesicDistancesInfo& info = *m_pGeodesicDistancesInfo;

    for (unsigned tID : m_Selected) {
        if (tID < nMaxID) {
            m_vTriDistances[tID] = kUnreachedSelected;
            m_vDistanceCandidates.push_back(tID);
        }
    }

    info.m_vCentroids.assign(nMaxID, Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3f vTri[3];
        mesh.GetTriVertices(*it, vTri);
        info.m_vCentroids[*it] = (vTri[0] + vTri[1] + vTri[2]) * 0.33333334f;
    }
    info.m_pPositions = new SurfAreaSelection_FaceVtxSource(&info.m_vCentroids);
    info.m_pNeighbours = new TriangleNeighbourSource(&mesh);
    info.m_pSolver = new GraphDistanceSolver();
    GraphDistanceSolver& solver = *info.m_pSolver;
    solver.m_pPositions = info.m_pPositions;
    solver.m_pNeighbours = info.m_pNeighbours;

    solver.SetMaxDistance(Clamp<float>(std::fabs(fRadius), kMinRadius, FLT_MAX));
    solver.AddSeeds(seeds, 0.0f);
    solver.Compute();

    // In the order the solver froze the nodes, as an extension appends them,
    // so that the candidates run closest first whether the radius was reached
    // at once or in steps.
    for (unsigned nID : solver.m_vOrder) {
        if (nID < solver.m_vNodes.size() && solver.m_vNodes[nID].bFrozen) {
            StoreFrozenDistance(nID, solver.m_vNodes[nID].fDistance);
        }
    }
}

void SurfaceAreaSelection::ExtendGeodesicDistances(float fRadius)
{
    lgASSERT(m_pGeodesicDistancesInfo != NULL);
    if (m_pGeodesicDistancesInfo == nullptr || m_pGeodesicDistancesInfo->m_pSolver == nullptr) {
        return;
    }
    GraphDistanceSolver& solver = *m_pGeodesicDistancesInfo->m_pSolver;

    const float fLast = solver.GetLastDistance();
    const float fAbsRadius = std::fabs(fRadius);
    if (fLast > fAbsRadius) {
        return;  // the frozen nodes already reach beyond the radius
    }
    const float fLimit = Clamp<float>(fAbsRadius, kMinRadius, FLT_MAX);
    std::vector<unsigned> vFrozen;
    solver.ExtendTo(fLimit, &vFrozen);

    const std::vector<GraphDistanceSolver::GraphNode>& distances = solver.m_vNodes;
    for (unsigned k : vFrozen) {
        if (k >= distances.size()) {
            continue;
        }
        lgASSERT(distances[k].bFrozen);
        StoreFrozenDistance(k, distances[k].fDistance);
    }
}

void SurfaceAreaSelection::UpdateGeodesicDistances(float fRadius)
{
    if (m_pGeodesicDistancesInfo != nullptr) {
        ExtendGeodesicDistances(fRadius);
    } else {
        ComputeGeodesicDistances(fRadius);
    }
}

void SurfaceAreaSelection::SelectWithinDistance(float fRadius, bool bRelative, bool bCompute)
{
    m_fDistance = fRadius;
    if (bRelative) {
        fRadius *= m_fAvgEdgeLength;
    }
    if (!bCompute || m_pMesh == nullptr) {
        return;
    }
    UpdateGeodesicDistances(fRadius);
    if (m_vDistanceCandidates.empty()) {
        return;
    }

    std::set<unsigned> within;
    unsigned tBest = m_vDistanceCandidates.front();
    for (unsigned tID : m_vDistanceCandidates) {
        if (!m_TriangleFilter(tID)) {
            continue;
        }
        const float fDistance = m_vTriDistances[tID];
        if (fRadius > fDistance) {
            within.insert(tID);
        }
        if (fDistance < m_vTriDistances[tBest]) {
            tBest = tID;
        }
    }
    // The deepest triangle stays in any case, so the selection never empties.
    within.insert(tBest);

    m_ChangedBounds = m_SelectionBounds;
    UpdateSelection(within, true);
    OptimizeSelectionBoundary();
}

}  // namespace xgm
