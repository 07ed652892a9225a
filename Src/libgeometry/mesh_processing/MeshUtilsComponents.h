#pragma once
// Connected pieces of a mesh's triangles.
//
// The three GetConnectedComponents forms append one vector of triangle ids per
// component (in the depth-first order of a last-in-first-out walk) and come
// out in ascending order of each component's lowest triangle id. They mark
// visited triangles with triangle flag bit 8, which they acquire and release:
// callers must not hold that bit across the call. On return the visited
// triangles may still carry the bit (released, not cleared).
// LabelConnectedComponents keeps its own marks and only reads the mesh.
//
// Triangle sets must hold triangles of the mesh; ids that are not live
// triangles are ignored.

#include <set>
#include <vector>

namespace xgm {
class VFTriangleMesh;
}

namespace MeshUtils {

// Every triangle; neighbours across an edge as the three-entry
// GetTriNeighbourTris reports them (one per edge).
void GetConnectedComponents(xgm::VFTriangleMesh& mesh, std::vector<std::vector<unsigned>>& vComponents);

// The triangles of the set; joined when they share an edge, the extra
// triangles of non-manifold edges included.
void GetConnectedComponents(xgm::VFTriangleMesh& mesh, const std::set<unsigned>& triangles,
                            std::vector<std::vector<unsigned>>& vComponents);
// The same for a list of distinct triangle ids in increasing order (the same
// components as for the set of them, without walking a tree).
void GetConnectedComponents(xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vSortedTriangles,
                            std::vector<std::vector<unsigned>>& vComponents);

// The triangles of the set, never crossing from one face group into another:
// joined when they have the component's group and are edge neighbours (one per
// edge) or, with bVertexConnected, share a vertex.
void GetConnectedComponents(xgm::VFTriangleMesh& mesh, const std::set<unsigned>& triangles,
                            std::vector<std::vector<unsigned>>& vComponents, bool bVertexConnected);

// vLabels gets one entry per triangle id below GetMaxTriangleID(): the number of
// the triangle's component (0, 1, ... in order of each component's lowest id)
// or -1 outside the set. Components grow in ascending id order of their
// frontier; nLargest is the first component of the greatest size (0 when there
// is none). Edge neighbours include non-manifold extras.
void LabelConnectedComponents(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& triangles,
                              std::vector<int>& vLabels, int& nComponents, int& nLargest);

}  // namespace MeshUtils
