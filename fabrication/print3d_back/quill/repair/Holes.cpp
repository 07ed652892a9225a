/*
 * Forwards finding and filling holes to TriMesh, passing loops and limits through unchanged and
 * returning its results as they come.
 */
#include "quill/repair/Holes.h"

namespace quill {

std::vector<Hole> find_holes(const TriMesh& mesh) { return mesh.boundary_loops(); }

std::vector<TriMesh::FaceHandle> fill_hole(TriMesh& mesh, const Hole& hole, double limit)
{
    return mesh.fill_hole(hole, limit);
}

void fill_holes(TriMesh& mesh, double limit) { mesh.fill_holes(limit); }

}  // namespace quill
