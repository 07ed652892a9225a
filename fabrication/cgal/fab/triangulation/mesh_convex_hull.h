#pragma once
// The convex hull of a triangle mesh's vertices as a closed triangle mesh.

#include "quill/Ref.h"

namespace quill {

class TriMesh;

/// The hull of the mesh's live vertices (points with a coordinate that is not
/// finite are left out): a closed mesh of triangles turned outward, corners
/// counter-clockwise seen from outside, whose vertices are hull corners of
/// the input. Points that span no volume (fewer than four, or all in one
/// plane) give a mesh without faces.
Ref<TriMesh> mesh_convex_hull(const TriMesh& mesh);

}  // namespace quill
