/*
 * Traces the open borders of a triangle mesh into ordered vertex loops and pairs up loops that
 * coincide in space. A set of unused boundary edge ids drives the tracing: FindBoundaryLoops fills
 * it and WalkBoundaryLoops empties it, so a caller with its own subset of edges can enter at the
 * second step. GetBoundaryLoopMaps works on finished loops and compares only positions. The two
 * plain collectors scan the edges themselves and need no loops. The mesh is only read.
 */
#include "mesh_processing/MeshUtilsBoundaryLoops.h"

#include <algorithm>
#include <set>
#include <utility>

#include "base/DebugAssert.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"

using xgm::IMesh;
using xgm::VFTriangleMesh;

namespace {

float SquaredDistance(const Wm4::Vector3f& a, const Wm4::Vector3f& b)
{
    const float dx = a[0] - b[0];
    const float dy = a[1] - b[1];
    const float dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

Wm4::Vector3f Position(const VFTriangleMesh& mesh, unsigned vID)
{
    Wm4::Vector3f p;
    mesh.GetVertex(vID, p, nullptr);
    return p;
}

}  // namespace

namespace MeshUtils {

void FindBoundaryLoops(const VFTriangleMesh& mesh, std::vector<std::vector<unsigned>>& vLoops)
{
    std::set<unsigned> remaining;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        if (mesh.IsBoundaryEdge(*it)) {
            remaining.insert(*it);
        }
    }
    WalkBoundaryLoops(mesh, remaining, vLoops, "MeshUtils::FindBoundaryLoops");
}

void WalkBoundaryLoops(const VFTriangleMesh& mesh, std::set<unsigned>& remaining,
                       std::vector<std::vector<unsigned>>& vLoops, const char* pCaller)
{
    // Every step of a walk uses up one boundary edge, so no walk can take more
    // steps than there are boundary edges; the cap only guards against a
    // corrupted edge list. (A fixed cap would silently drop long boundaries,
    // such as the rim of a large scanned sheet.)
    const size_t nMaxSteps = remaining.size() + 1;

    while (!remaining.empty()) {
        const unsigned eID = *remaining.begin();
        // The starting edge leaves the set before the walk, or the first step from its far end
        // could go straight back along it.
        remaining.erase(remaining.begin());
        unsigned nVertices[2];
        unsigned nTris[2];
        mesh.GetEdge(eID, nVertices, nTris);
        lgASSERT(nTris[0] == IMesh::InvalidID || nTris[1] == IMesh::InvalidID);
        const unsigned tID = nTris[0] != IMesh::InvalidID ? nTris[0] : nTris[1];

        // Start along the edge in the direction its triangle runs.
        const unsigned a = nVertices[0];
        const unsigned b = nVertices[1];
        unsigned nTri[3];
        mesh.GetTriangle(tID, nTri);
        bool bForward = false;
        // For triangle (5, 9, 2), edge 2-5 is found at j = 2, where the modulo wraps to corner 0,
        // and the loop starts 2, 5. Edge 2-9 runs from 9 to 2 in that triangle, so no j matches
        // and the loop starts 9, 2.
        for (int j = 0; j < 3; ++j) {
            if (nTri[j] == a && nTri[(j + 1) % 3] == b) {
                bForward = true;
            }
        }
        std::vector<unsigned> vLoop;
        vLoop.push_back(bForward ? a : b);
        vLoop.push_back(bForward ? b : a);

        unsigned c = vLoop[1];
        bool bClosed = false;
        size_t nSteps = 0;
        while (nSteps < nMaxSteps) {
            ++nSteps;
            unsigned eNext = IMesh::InvalidID;
            IMesh::VtxNbrIterator it;
            it.vID = c;
            mesh.BeginVtxEdges(it);
            // The first unused edge in the iterator's order is taken; where four boundary edges
            // meet, that order decides which way the walk goes on.
            for (unsigned e = mesh.GetNextVtxEdge(it); e != IMesh::InvalidID; e = mesh.GetNextVtxEdge(it)) {
                if (remaining.count(e) != 0) {
                    eNext = e;
                    break;
                }
            }
            if (eNext == IMesh::InvalidID) {
                break;
            }
            unsigned nNext[2];
            mesh.GetEdgeV(eNext, nNext);
            c = nNext[0] == c ? nNext[1] : nNext[0];
            remaining.erase(eNext);
            // Only the first vertex closes a loop, and it is not pushed again: a three-edge hole
            // starts as 3, 4, adds 6, and closes on the second step.
            if (c == vLoop[0]) {
                bClosed = true;
                break;
            }
            vLoop.push_back(c);
        }
        if (bClosed) {
            vLoops.push_back(std::move(vLoop));
        } else {
            // The edges of a failed walk stay used up, so the set still shrinks and the outer loop
            // ends.
            xgm::DebugPrintf("[%s] boundary walk from edge %u did not close after %zu steps (%zu vertices); no loop\n",
                             pCaller, eID, nSteps, vLoop.size());
        }
    }
}

void GetBoundaryLoopMaps(const VFTriangleMesh& mesh1, const std::vector<std::vector<unsigned>>& vLoops1,
                         const VFTriangleMesh& mesh2, const std::vector<std::vector<unsigned>>& vLoops2,
                         std::vector<BoundaryLoopMap>& vMaps, float fTolerance)
{
    const bool bSame = &mesh1 == &mesh2;
    const float fTol2 = fTolerance * fTolerance;
    for (size_t i = 0; i < vLoops1.size(); ++i) {
        const std::vector<unsigned>& vLoop1 = vLoops1[i];
        for (size_t j = 0; j < vLoops2.size(); ++j) {
            const std::vector<unsigned>& vLoop2 = vLoops2[j];
            // Leaving out i == j assumes that both lists number the loops alike. With one list
            // passed twice, a pair is tried as (i, j) and again as (j, i).
            if ((bSame && i == j) || vLoop1.size() != vLoop2.size() || vLoop1.size() < 2) {
                continue;
            }
            const size_t n = vLoop1.size();
            const Wm4::Vector3f p0 = Position(mesh1, vLoop1[0]);
            float fBest = 9999999.0f;
            size_t k = n;
            for (size_t m = 0; m < n; ++m) {
                const float d = SquaredDistance(p0, Position(mesh2, vLoop2[m]));
                // Strict comparisons keep the first of equally near vertices, and a tolerance of 0
                // matches nothing, even identical positions.
                if (d < fBest && d < fTol2) {
                    fBest = d;
                    k = m;
                }
            }
            if (k == n) {
                continue;
            }

            BoundaryLoopMap map;
            map.nLoopIndex1 = static_cast<unsigned>(i);
            map.nLoopIndex2 = static_cast<unsigned>(j);
            map.vLoop1 = vLoop1;
            map.vLoop2.reserve(n);
            map.vLoop2.push_back(vLoop2[k]);
            const Wm4::Vector3f q = Position(mesh2, vLoop2[(k + 1) % n]);
            // The vertex after k tells the direction of the second loop. With n = 4 and k = 1, the
            // same direction gives indices 1, 2, 3, 0 and the opposite one 1, 0, 3, 2. Only this
            // vertex and the one at k are measured; the others are paired by their place in the
            // loop.
            if (SquaredDistance(Position(mesh1, vLoop1[1]), q) < fTol2) {
                for (size_t m = 1; m < n; ++m) {
                    map.vLoop2.push_back(vLoop2[(k + m) % n]);
                }
            } else if (SquaredDistance(Position(mesh1, vLoop1[n - 1]), q) < fTol2) {
                for (size_t m = 1; m < n; ++m) {
                    map.vLoop2.push_back(vLoop2[(k + n - m) % n]);
                }
            } else {
                xgm::DebugPrintf("Correspondence search failed in MeshUtils::GetBoundaryLoopMaps\n");
                continue;
            }
            vMaps.push_back(std::move(map));
        }
    }
}

void GetBoundaryEdges(const VFTriangleMesh& mesh, std::vector<std::pair<unsigned, unsigned>>& vEdges)
{
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        if (mesh.IsBoundaryEdge(*it)) {
            unsigned nVertices[2];
            mesh.GetEdgeV(*it, nVertices);
            vEdges.emplace_back(nVertices[0], nVertices[1]);
        }
    }
}

void GetBoundaryVertices(const VFTriangleMesh& mesh, std::vector<unsigned>& vVertices)
{
    // Gathered apart from vVertices, so that sorting and removing duplicates leave the caller's
    // earlier entries alone. A vertex on a simple loop is found twice, once for each of its two
    // boundary edges.
    std::vector<unsigned> vFound;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        if (mesh.IsBoundaryEdge(*it)) {
            unsigned nVertices[2];
            mesh.GetEdgeV(*it, nVertices);
            vFound.push_back(nVertices[0]);
            vFound.push_back(nVertices[1]);
        }
    }
    std::sort(vFound.begin(), vFound.end());
    vFound.erase(std::unique(vFound.begin(), vFound.end()), vFound.end());
    vVertices.insert(vVertices.end(), vFound.begin(), vFound.end());
}

}  // namespace MeshUtils
