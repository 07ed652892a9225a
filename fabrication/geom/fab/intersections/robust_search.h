#pragma once
// The complete point list of the curves along which a mesh cuts itself: the
// edge-face crossings, plus the mesh vertices where a curve between two faces
// that share that vertex ends, indexed on the mesh for the retriangulation.

#include <vector>

#include "fab/intersections/ef_intersection.h"

namespace quill {
class TriMesh;
}

namespace quillfab {

/// The edge-face records (find_edge_face_intersections, all of them), then a
/// vertex record (kind 1) for every vertex where the curve of a crossing ends
/// because the crossed face and a face beside the crossing edge share it; the
/// vertex record lists those crossings in `neighbors`. Leaves on the mesh the
/// face and edge "intersections" lists of the edge-face records and the vertex
/// property "intersection" (the vertex record's index, -1 elsewhere). The flag
/// has no effect. Uses no tolerance of its own.
std::vector<EFIntersection> find_self_intersections_trusty(quill::TriMesh& mesh, bool flag);

}  // namespace quillfab
