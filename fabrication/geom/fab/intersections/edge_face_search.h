#pragma once
// The first question of self-intersection resolution: which edges of a mesh
// pierce which of its faces.

#include <vector>

#include "fab/intersections/ef_intersection.h"

namespace quill {
class TriMesh;
}

namespace quillfab {

/// One kind 0 record (edge, face, t, bary, point) for every edge index and
/// every face the edge's closed segment crosses or touches, leaving out faces
/// that contain one of the edge's ends; ordered by edge index, then in the
/// triangle tree's order. An edge lying in a face's plane gives no record for
/// it; an edge through the common edge of two faces gives one for each.
/// With first_only the search stops at the first record. The mesh keeps a
/// face normal property holding current normals; nothing else changes. Edge
/// indices are taken as they come: collect garbage first.
std::vector<EFIntersection> find_edge_face_intersections(quill::TriMesh& mesh, bool first_only);

}  // namespace quillfab
