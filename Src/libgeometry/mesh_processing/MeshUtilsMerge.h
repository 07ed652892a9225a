#pragma once
// Welding vertices: collapsing edges shorter than a tolerance (one independent
// batch per call), merging explicit vertex pairs, and zipping together
// boundary loops of one mesh that lie on top of each other.

#include <set>
#include <vector>

namespace xgm {
class VFTriangleMesh;
}

namespace MeshUtils {

// Collapses short interior edges: an edge is short when tolerance^2 exceeds its
// squared length (times the mean of its ends' weights when pWeights is given;
// a vertex beyond the weight vector counts with weight 1). Skipped: boundary
// edges, edges with both ends on the boundary, non-manifold edges (reported on
// the debug output), edges with an end outside *pVertexFilter (when given),
// and edges whose two triangles share a vertex with an edge taken earlier in
// the same call, so each call collapses at most one edge per neighbourhood;
// call again until it returns false to remove them all. Edges the mesh's
// collapse test refuses stay. True when an edge was collapsed.
bool MergeVertices(xgm::VFTriangleMesh& mesh, float fTolerance, const std::vector<float>* pWeights = nullptr,
                   const std::set<unsigned>* pVertexFilter = nullptr);

// Merges vDiscard[i] into vKeep[i] (the kept vertex survives) for every i of
// the discard list that the keep list covers.
void MergeVertexPairs(xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vDiscard,
                      const std::vector<unsigned>& vKeep);

// Repeatedly finds two boundary loops of the mesh that lie on each other
// within fTolerance and welds the first pair found, the second loop's
// vertices surviving (their list is appended to *pWeldedLoops when given).
// Stops when no pair matches, or when a weld removes no boundary edge (the
// mesh refused the merges), so it cannot run forever.
void WeldMatchingBoundaryLoops(xgm::VFTriangleMesh& mesh, std::vector<std::vector<unsigned>>* pWeldedLoops,
                               float fTolerance);

}  // namespace MeshUtils
