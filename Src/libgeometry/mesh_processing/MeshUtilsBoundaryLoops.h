#pragma once
// Boundaries of open meshes as closed loops of vertex ids, and the
// vertex-by-vertex correspondence of loops that lie on top of each other.
//
// A loop is a vector of vertex ids joined by boundary edges, the last to the
// first (the first is not repeated). Its first two vertices follow the winding
// of the triangle on its first edge, so on a consistently oriented mesh every
// loop runs the way its triangles do. Loops of a region of triangles (a
// selection) are a different operation.

#include <set>
#include <utility>
#include <vector>

namespace xgm {
class VFTriangleMesh;
}

namespace MeshUtils {

// One matched pair of loops: vLoop2[k] lies on vLoop1[k] for every k.
struct BoundaryLoopMap
{
    unsigned nLoopIndex1 = 0;  // in the first loop list
    unsigned nLoopIndex2 = 0;  // in the second loop list
    std::vector<unsigned> vLoop1;
    std::vector<unsigned> vLoop2;
};

// Appends one loop per closed boundary loop, in ascending order of the
// smallest boundary edge not yet used when each loop began. A walk that
// cannot close (a corrupted edge list) yields no loop and is reported on the
// debug output; each boundary edge is used at most once, so at a bow-tie
// vertex a loop may pass the shared vertex twice.
void FindBoundaryLoops(const xgm::VFTriangleMesh& mesh, std::vector<std::vector<unsigned>>& vLoops);

// The walk of FindBoundaryLoops over the boundary edges in the set (ids of
// boundary edges only), which it uses up: one loop per closed walk, each
// begun at the smallest edge left; a walk that cannot close is reported on
// the debug output under the caller's name.
void WalkBoundaryLoops(const xgm::VFTriangleMesh& mesh, std::set<unsigned>& remaining,
                       std::vector<std::vector<unsigned>>& vLoops, const char* pCaller);

// For every pair of equally long loops (n >= 2) of the two lists (skipping a
// loop with itself when both meshes are the same mesh): when a vertex of the
// second loop lies within fTolerance of the first loop's vertex 0 (the first
// such nearest one) and its neighbour on the second loop lies on the first
// loop's vertex 1 or n - 1, appends the correspondence. Distances are strict
// ("below"), in single precision.
void GetBoundaryLoopMaps(const xgm::VFTriangleMesh& mesh1, const std::vector<std::vector<unsigned>>& vLoops1,
                         const xgm::VFTriangleMesh& mesh2, const std::vector<std::vector<unsigned>>& vLoops2,
                         std::vector<BoundaryLoopMap>& vMaps, float fTolerance);

// Appends the vertex pair (smaller id first) of every boundary edge, in
// ascending edge id order.
void GetBoundaryEdges(const xgm::VFTriangleMesh& mesh, std::vector<std::pair<unsigned, unsigned>>& vEdges);

// Appends every boundary vertex once, in ascending order.
void GetBoundaryVertices(const xgm::VFTriangleMesh& mesh, std::vector<unsigned>& vVertices);

}  // namespace MeshUtils
