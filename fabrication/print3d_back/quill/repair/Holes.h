#pragma once
// The holes of a print mesh and closing them, over the core mesh's hole
// filling: a hole is the loop of boundary halfedges around it.

#include "quill/TriMesh.h"

#include <vector>

namespace quill {

using Hole = std::vector<TriMesh::HalfedgeHandle>;

/// Every hole once, in the order of its earliest vertex, each loop starting
/// with the boundary halfedge that leaves that vertex.
std::vector<Hole> find_holes(const TriMesh& mesh);

/// Closes the hole when its perimeter is at most `limit` and returns the new
/// faces (none when it stays open).
std::vector<TriMesh::FaceHandle> fill_hole(TriMesh& mesh, const Hole& hole, double limit);

/// Closes every hole whose perimeter is at most `limit` (all of them for
/// +infinity).
void fill_holes(TriMesh& mesh, double limit);

}  // namespace quill
