#pragma once
// Joining two vertex loops of a mesh by a band of triangles, as when two holes
// that face each other are stitched together.

#include "quill/TriMesh.h"

#include <vector>

namespace quill {

/// The cost of a new edge between two vertices of a mesh: its length, so that
/// a band built by least total cost prefers short diagonals.
class ShortEdgePriority
{
public:
    explicit ShortEdgePriority(const TriMesh& mesh) : m_mesh(mesh) {}
    double operator()(TriMesh::VertexHandle u, TriMesh::VertexHandle v) const;

private:
    const TriMesh& m_mesh;
};

/// Adds a band of triangles joining loop0 and loop1 and returns the number of
/// faces added (their handles are appended to new_faces). Each loop is the
/// vertex sequence of a hole (the target of each of its boundary halfedges, in
/// order, as TriMesh::boundary_loops lists them); the band uses the holes'
/// boundary edges, so it is oriented like both surfaces and closes both
/// holes. Each band triangle has one edge on a loop and two rungs across; the
/// rungs are chosen by dynamic programming to give the least summed priority,
/// starting from the rung between loop0's first vertex and the nearest vertex
/// of loop1. `open`: the loops are open chains along holes, joined end to
/// end (loop0's first vertex with loop1's last, loop0's last with loop1's
/// first: the ends that face each other) rather than closed loops. A
/// triangle OpenMesh refuses (an edge the mesh already has twice) is left
/// out, leaving a gap.
int triangulate_cylinder(TriMesh& mesh, const std::vector<TriMesh::VertexHandle>& loop0,
                         const std::vector<TriMesh::VertexHandle>& loop1, std::vector<TriMesh::FaceHandle>& new_faces,
                         const ShortEdgePriority& priority, bool open);

}  // namespace quill
