// Repair of merged loops of unequal length, and loop edge statistics.

#include <cfloat>
#include <cmath>
#include <algorithm>
#include <list>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshBoundaryMerge.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshSpatialDS.h"

namespace xgm {

namespace {

// Moves p to its nearest point on the surface. Without a surface, or when the search finds
// nothing, p stays as it was, so callers can pass a record's pProjectSurf unchecked.
void ProjectIfSurface(IMeshSpatialDS* pSurf, Wm4::Vector3f& p)
{
    if (pSurf == nullptr) {
        return;
    }
    Wm4::Vector3f q;
    unsigned tID = 0;
    if (pSurf->FindNearestPoint(p, q, tID)) {
        p = q;
    }
}

}  // namespace

// Works in one direction only: it looks for first-loop vertices that no second-loop vertex picks
// as nearest, then gives each one a partner by growing or bending the second loop. With 5 vertices
// in A and 4 in B, at most 4 can be picked, so at least one is left over. The first loop keeps its
// vertex list and only has positions changed.
void MeshBoundaryMerge::ExplicitlyFixMergeFailures()
{
    for (const std::unique_ptr<LoopPair>& pPair : m_vLoopPairs) {
        LoopRecord& recA = pPair->Loop1;
        LoopRecord& recB = pPair->Loop2;
        // Copies, because vPartner holds indices into B, which must stay valid while vertices are
        // added to the second loop through L.
        const std::vector<unsigned> A = recA.vCurLoop;
        const std::vector<unsigned> B = recB.vCurLoop;
        // Equal lengths need nothing; an empty side has no partners to give.
        if (A.size() == B.size() || A.empty() || B.empty()) {
            continue;
        }
        VFTriangleMesh& meshA = *recA.pMesh;
        VFTriangleMesh& meshB = *recB.pMesh;
        unsigned n = (unsigned)A.size();

        std::vector<unsigned> vPartner(n, 0);
        for (unsigned j = 0; j < n; ++j) {
            Wm4::Vector3f p, q;
            meshA.GetVertex(A[j], p);
            FindNearestLoopVertex(p, meshB, B, q, vPartner[j]);
        }
        std::vector<bool> vCovered(n, false);
        for (unsigned b : B) {
            Wm4::Vector3f p, q;
            meshB.GetVertex(b, p);
            unsigned c = 0;
            if (FindNearestLoopVertex(p, meshA, A, q, c)) {
                vCovered[c] = true;
            }
        }
        // A list lets new vertices go in between existing ones without disturbing B; it becomes
        // the second loop at the end.
        std::list<unsigned> L(B.begin(), B.end());

        for (unsigned k = 0; k < n; ++k) {
            if (vCovered[k]) {
                continue;
            }
            DebugPrintf("[ExplicitlyFixMergeFailures] found bad vtx on loop %s at %d\n", "A", (int)k);
            // Partners of the previous, current and next A vertex, with wrap-around at both ends
            // of the loop.
            unsigned prev = vPartner[(k == 0) ? n - 1 : k - 1];
            unsigned cur = vPartner[k];
            unsigned next = vPartner[(k + 1) % n];
            unsigned o = A[k];
            Wm4::Vector3f P;
            meshA.GetVertex(o, P);
            DebugPrintf("      seq is %d %d %d\n", (int)prev, (int)cur, (int)next);

            unsigned w = IMesh::InvalidID;
            // The current vertex shares its partner with a neighbour, so moving that partner would
            // pull it off the neighbour. A new vertex is put on the second loop instead.
            if (cur == prev || cur == next) {
                unsigned eID = meshB.FindEdge(B[prev], B[next]);
                // A new triangle only goes onto an edge that is still open.
                if (eID == IMesh::InvalidID || !meshB.IsBoundaryEdge(eID)) {
                    continue;
                }
                unsigned nVerts[2], nTris[2];
                meshB.GetEdge(eID, nVerts, nTris);
                // The new triangle takes both group ids of the triangle already on the edge, so
                // the patch joins the same face group.
                unsigned g = IMesh::InvalidID, h = IMesh::InvalidID;
                if (nTris[0] != IMesh::InvalidID) {
                    g = meshB.GetTriangleGroup(nTris[0]);
                    h = meshB.GetTriangleSecondaryGroup(nTris[0]);
                }
                w = meshB.AppendVertex(P);
                unsigned tNew = meshB.AppendTriangleInGroup(B[prev], B[next], w, g, h);
                if (tNew != IMesh::InvalidID) {
                    Wm4::Vector3f vNormal = meshB.GetTriNormal(tNew);
                    meshB.SetNormal(w, vNormal);
                }
                // With prev 3, cur 3 and next 2, w lands before B[3], giving B[2], w, B[3]. This
                // fits a second loop that runs against the first.
                auto it = std::find(L.begin(), L.end(), B[prev]);
                L.insert(it, w);
            } else {
                // The partner belongs to neither neighbour, so it can be moved onto the A vertex
                // without a new triangle.
                meshB.SetVertex(B[cur], P);
                w = B[cur];
            }
            Wm4::Vector3f M = P;
            // Alternating between the surfaces draws the point toward a place on both. A's surface
            // comes last, so it has the final say; with no surfaces M stays at P.
            for (int r = 0; r < 4; ++r) {
                ProjectIfSurface(recB.pProjectSurf, M);
                ProjectIfSurface(recA.pProjectSurf, M);
            }
            meshA.SetVertex(o, M);
            // Both sides get the identical position, so the pair coincides exactly.
            meshB.SetVertex(w, M);
        }
        recB.vCurLoop.assign(L.begin(), L.end());
        // Keeps the two lists equally long; no new positions are computed here.
        recB.vNewPositions.resize(recB.vCurLoop.size());
    }
}

void MeshBoundaryMerge::GetLoopEdgeStatistics(double& dMin, double& dMax, double& dMean, double& dVariance,
                                              double& dDeviation) const
{
    // Stays at DBL_MAX when there are no edges, while dMax stays 0.
    dMin = DBL_MAX;
    dMax = 0.0;
    std::vector<float> vLengths;
    for (const std::unique_ptr<LoopPair>& pPair : m_vLoopPairs) {
        // Loops held in groups are not measured, only those of the pairs.
        for (const LoopRecord* pLoop : {&pPair->Loop1, &pPair->Loop2}) {
            size_t n = pLoop->vCurLoop.size();
            for (size_t k = 0; k < n; ++k) {
                Wm4::Vector3f a, b;
                pLoop->pMesh->GetVertex(pLoop->vCurLoop[k], a);
                // The modulo adds the closing edge from the last vertex back to the first.
                pLoop->pMesh->GetVertex(pLoop->vCurLoop[(k + 1) % n], b);
                float fLen = (b - a).Length();
                vLengths.push_back(fLen);
                dMin = std::min(dMin, (double)fLen);
                dMax = std::max(dMax, (double)fLen);
            }
        }
    }
    // With no edges at all the mean, variance and deviation are 0.
    dMean = dVariance = dDeviation = 0.0;
    if (vLengths.empty()) {
        return;
    }
    double dSum = 0.0;
    for (float f : vLengths) {
        dSum += f;
    }
    dMean = dSum / (double)vLengths.size();
    double dVar = 0.0;
    for (float f : vLengths) {
        dVar += ((double)f - dMean) * ((double)f - dMean);
    }
    // Divides by the full count: lengths 1, 2 and 3 give mean 2, variance 2/3 and deviation about
    // 0.816.
    dVariance = dVar / (double)vLengths.size();
    dDeviation = std::sqrt(dVariance);
}

}  // namespace xgm
