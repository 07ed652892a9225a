#pragma once
// Sub-mesh extraction: the one routine through which a region is cut out of a
// mesh (undo records, region edits, selections made into objects).
//
// The target is cleared, then receives the listed triangles and exactly the
// vertices they use. Target vertex ids follow increasing source vertex id;
// target triangle ids follow the order of the list. Copied per vertex:
// position, normal, auxiliary values (bit for bit) and colour; per triangle:
// the mapped corners (same orientation) and both group ids; the target's next
// group id is raised above every copied group. Not copied: flags, reference
// counts, vertex attributes, UV sets other than 0 and scalar sets. Ids in the
// list that are not live triangles are skipped.

#include <vector>

namespace xgm {
class BitSet;
class IDMap;
class VFTriangleMesh;
}  // namespace xgm

namespace MeshUtils {

// pVertexMap / pTriangleMap, when given, are initialised (vertex map: source
// vertex bound for old and new ids; triangle map: source triangle bound old,
// list length new) and receive source id -> target id. Without a vertex map a
// temporary one is used: sparse when the source has more than 1024 vertex ids
// and the list is shorter than an eighth of the triangle bound, else dense.
// bCopyUVs copies UV set 0 for the copied vertices that have a UV there, when
// the source has that set (the target's set 0 is made and emptied first).
void GetSubMesh(const xgm::VFTriangleMesh& source, xgm::VFTriangleMesh& target, const std::vector<unsigned>& vTriangles,
                xgm::IDMap* pVertexMap, xgm::IDMap* pTriangleMap, bool bCopyUVs);

// The same for the triangles whose bits are set, in increasing id order.
void GetSubMesh(const xgm::VFTriangleMesh& source, xgm::VFTriangleMesh& target, const xgm::BitSet& triangles,
                xgm::IDMap* pVertexMap, xgm::IDMap* pTriangleMap, bool bCopyUVs);

// Appends the id of every live triangle, in increasing order.
void GetAllTriangleIDs(const xgm::VFTriangleMesh& mesh, std::vector<unsigned>& vTriangles);

}  // namespace MeshUtils
