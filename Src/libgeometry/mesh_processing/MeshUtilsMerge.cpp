/*
 * Removes short edges and closes gaps by merging vertices of one mesh in place. Short-edge removal
 * first picks its edges from the unmodified mesh and only then collapses them, so that no collapse
 * disturbs the edge iteration or a measured length. Loop welding repeats a cycle of finding loops,
 * matching them and merging the first matched pair vertex by vertex. The loops are searched afresh
 * in each round because a weld changes the border they were read from.
 */
#include "mesh_processing/MeshUtilsMerge.h"

#include <algorithm>

#include "base/DebugAssert.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "platform/DebugOutput.h"

using xgm::IMesh;
using xgm::VFTriangleMesh;

namespace {

float WeightOf(const std::vector<float>& vWeights, unsigned vID)
{
    // A short weight vector is the caller's mistake; reading past it is not an option.
    lgASSERT(vID < vWeights.size());
    return vID < vWeights.size() ? vWeights[vID] : 1.0f;
}

size_t CountBoundaryEdges(const VFTriangleMesh& mesh)
{
    size_t nCount = 0;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        if (mesh.IsBoundaryEdge(*it)) {
            ++nCount;
        }
    }
    return nCount;
}

}  // namespace

namespace MeshUtils {

bool MergeVertices(VFTriangleMesh& mesh, float fTolerance, const std::vector<float>* pWeights,
                   const std::set<unsigned>* pVertexFilter)
{
    // Lengths are compared squared, with the weight applied to the square: at tolerance 0.1 the
    // limit is 0.01, so an edge 0.08 long (0.0064) qualifies, but with both weights at 2 it counts
    // as 0.0128 and stays.
    const float fTolerance2 = fTolerance * fTolerance;
    std::vector<unsigned> vCandidates;
    // Holds the corners of the triangles beside each chosen edge. A later edge whose own triangles
    // touch one of them is left out, as the earlier collapse could change its length or its
    // triangles.
    std::set<unsigned> touched;
    std::vector<unsigned> vEdgeTris;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        const unsigned eID = *it;
        if (mesh.IsBoundaryEdge(eID)) {
            continue;
        }
        unsigned nVertices[2];
        mesh.GetEdgeV(eID, nVertices);
        const unsigned a = nVertices[0];
        const unsigned b = nVertices[1];
        if (pVertexFilter != nullptr && (pVertexFilter->count(a) == 0 || pVertexFilter->count(b) == 0)) {
            continue;
        }
        float fDistance2 = (mesh.GetVertexRef(a) - mesh.GetVertexRef(b)).SquaredLength();
        if (pWeights != nullptr) {
            fDistance2 *= (WeightOf(*pWeights, a) + WeightOf(*pWeights, b)) * 0.5f;
        }
        // Written as a negated comparison so that a distance that is not a number is skipped too.
        if (!(fTolerance2 > fDistance2)) {
            continue;
        }
        if (mesh.IsNonManifold(eID)) {
            xgm::DebugPrintf("[MeshUtils::MergeVertices] Skipping non-manifold edge\n");
            continue;
        }
        vEdgeTris.clear();
        mesh.GetEdge(eID, nVertices, vEdgeTris);
        // Collapsing an edge between two boundary vertices would pinch the boundary.
        if (mesh.IsBoundaryVertex(a) && mesh.IsBoundaryVertex(b)) {
            continue;
        }
        unsigned nSix[6];
        // Both entries exist because boundary and non-manifold edges were turned away above. The
        // six corners include the edge's two ends twice.
        mesh.GetTriangle(vEdgeTris[0], nSix);
        mesh.GetTriangle(vEdgeTris[1], nSix + 3);
        if (std::any_of(nSix, nSix + 6, [&](unsigned vID) { return touched.count(vID) != 0; })) {
            continue;
        }
        vCandidates.push_back(eID);
        touched.insert(nSix, nSix + 6);
    }

    int nCollapsed = 0;
    for (unsigned eID : vCandidates) {
        if (mesh.CanCollapseEdge(eID, nullptr, false)) {
            mesh.CollapseEdge(eID, nullptr, nullptr, false, nullptr);
            ++nCollapsed;
        }
    }
    return nCollapsed > 0;
}

void MergeVertexPairs(VFTriangleMesh& mesh, const std::vector<unsigned>& vDiscard, const std::vector<unsigned>& vKeep)
{
    lgASSERT(vKeep.size() >= vDiscard.size());
    const size_t nPairs = std::min(vDiscard.size(), vKeep.size());
    for (size_t i = 0; i < nPairs; ++i) {
        if (vKeep[i] != vDiscard[i]) {
            mesh.MergeVertices(vKeep[i], vDiscard[i]);
        }
    }
}

void WeldMatchingBoundaryLoops(VFTriangleMesh& mesh, std::vector<std::vector<unsigned>>* pWeldedLoops,
                               float fTolerance)
{
    for (;;) {
        std::vector<std::vector<unsigned>> vLoops;
        FindBoundaryLoops(mesh, vLoops);
        std::vector<BoundaryLoopMap> vMaps;
        GetBoundaryLoopMaps(mesh, vLoops, mesh, vLoops, vMaps, fTolerance);
        if (vMaps.empty()) {
            return;
        }
        const BoundaryLoopMap& map = vMaps.front();
        if (pWeldedLoops != nullptr) {
            pWeldedLoops->push_back(map.vLoop2);
        }
        // Going on requires a strictly smaller count after the weld, so the number of rounds is
        // bounded by the boundary edges present at the start.
        const size_t nBoundaryBefore = CountBoundaryEdges(mesh);
        MergeVertexPairs(mesh, map.vLoop1, map.vLoop2);
        // A weld the mesh refused leaves the same loops behind; matching them
        // again would never end.
        if (CountBoundaryEdges(mesh) >= nBoundaryBefore) {
            xgm::DebugPrintf("[MeshUtils::WeldMatchingBoundaryLoops] weld of loops %u and %u closed no boundary "
                             "edge; stopping\n",
                             map.nLoopIndex1, map.nLoopIndex2);
            return;
        }
    }
}

}  // namespace MeshUtils
