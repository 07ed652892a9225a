#pragma once
// Triangle soups, triangles given by their own corner points with no shared
// vertices, and the core triangle mesh.

#include <vector>

#include "fab/basics/triangle.h"
#include "quill/Ref.h"

namespace quill {
class TriMesh;
}

namespace quillfab {

/// A new mesh with three vertices and one face per triangle, never sharing a
/// vertex: vertex 3i + j is corner j of triangle i and face i runs over
/// vertices 3i, 3i + 1, 3i + 2.
quill::Ref<quill::TriMesh> fab_to_om(const std::vector<triangle_t<3>>& soup);

/// One triangle per face of the mesh, for every face index in order, its
/// corners at the face's vertices in the face's order.
std::vector<triangle_t<3>> triangles(const quill::TriMesh& mesh);

}  // namespace quillfab
