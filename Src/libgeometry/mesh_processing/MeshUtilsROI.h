#pragma once
// Borders of a region of interest: a set of triangle ids of a mesh.
//
// A region boundary edge is an edge of a region triangle whose triangles
// (extra triangles of a non-manifold edge included) contain exactly one region
// triangle; a mesh boundary edge of a region triangle is one too. The region's
// boundary loops are closed vertex loops along those edges (last vertex back to
// the first, which is not repeated), running the way the edges run in the
// region's triangles: for a consistently wound region that is the region's own
// winding. Region editors use the loop records to refuse regions whose border
// is not manifold or reaches the mesh boundary.

#include <set>
#include <utility>
#include <vector>

namespace xgm {
class IDMap;
class VFTriangleMesh;
}  // namespace xgm

namespace MeshUtils {

// One classified boundary loop of a region.
struct ROIBoundaryLoop
{
    std::vector<unsigned> vLoop;        // the loop's vertex ids
    std::vector<bool> vOnMeshBoundary;  // per position: the vertex lies on the mesh boundary
    bool bHasMeshBoundaryEdge = false;  // some loop edge is a boundary edge of the whole mesh
    bool bTouchesMeshBoundary = false;  // some loop vertex lies on the mesh boundary
    bool bHasInteriorEdge = true;       // some loop edge exists and is not a mesh boundary edge
    bool bOnlyMeshBoundaryEdges = false;  // !bHasInteriorEdge (also for an empty loop)
    bool bManifold = true;  // no vertex met twice, in this loop or an earlier loop of the same call
};

// Appends the region's boundary loops. Every loop in vLoops is then oriented
// along the region's triangles, so pass the vector empty. False when a loop
// walk ran into a dead end or did not close (a damaged mesh); the loops found
// before and after it are kept. Missing edges are reported on the debug output.
bool FindROIBoundaryLoops(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& region,
                          std::vector<std::vector<unsigned>>& vLoops);

// The same loops as classified records; vLoops is resized to the number of
// loops. Borrows vertex flag bit 8 for the call; the loop vertices keep the bit
// set afterwards.
bool FindROIBoundaryLoops(xgm::VFTriangleMesh& mesh, const std::set<unsigned>& region,
                          std::vector<ROIBoundaryLoop>& vLoops);
// The same for a list of distinct triangle ids (the same loops as for the set
// of them, without walking a tree).
bool FindROIBoundaryLoops(xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vRegion,
                          std::vector<ROIBoundaryLoop>& vLoops);

// Both end vertices of every region boundary edge: inserted into a set, or
// appended to a vector in increasing id order.
void GetROIBoundaryVertices(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& region,
                            std::set<unsigned>& vertices);
void GetROIBoundaryVertices(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& region,
                            std::vector<unsigned>& vVertices);
void GetROIBoundaryVertices(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vRegion,
                            std::vector<unsigned>& vVertices);
void GetROIBoundaryVertices(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vRegion,
                            std::set<unsigned>& vertices);

// Per loop, per loop edge: the (group id, back group id) of the first triangle
// of the edge that lies in the region (bInside) or outside it (!bInside). An
// edge without such a triangle adds no pair, which the size check reports.
void GetLoopEdgeGroups(const std::vector<std::vector<unsigned>>& vLoops, const xgm::VFTriangleMesh& ROIEditMesh,
                       const std::set<unsigned>& region,
                       std::vector<std::vector<std::pair<unsigned, unsigned>>>& vGroups, bool bInside);

// The boundary loops of subMesh (in its own ids) that are not part of the
// source mesh's boundary: a loop is kept when one of its vertices maps back
// (vertexMap.GetOld) to vSpecial or to a vertex that is not a boundary vertex
// of the source. Pass IMesh::InvalidID as vSpecial for the second test alone.
void GetMappedBoundaryLoops(const xgm::VFTriangleMesh& sourceMesh, const xgm::VFTriangleMesh& subMesh,
                            const xgm::IDMap& vertexMap, std::vector<std::vector<unsigned>>& vLoops,
                            unsigned vSpecial);

// The vertices (in subMesh ids) along which the extracted subMesh touches the
// rest of its source: for each sub-mesh triangle, the vertices it shares with
// its first edge neighbour in the source that was not extracted. The maps are
// those of the extraction (source id -> sub-mesh id). The whole output set is
// renumbered through vertexMap at the end.
void GetSubMeshBorderVertices(const xgm::VFTriangleMesh& sourceMesh, const xgm::VFTriangleMesh& subMesh,
                              const xgm::IDMap& triangleMap, const xgm::IDMap& vertexMap,
                              std::set<unsigned>& vertices);

}  // namespace MeshUtils
