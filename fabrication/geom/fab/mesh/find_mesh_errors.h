#pragma once
// The holes and self-intersections of a mesh as mesh errors, and the walks
// along boundary loops that find the holes.

#include <vector>

#include "fab/mesh/mesh_error.h"
#include "quill/TriMesh.h"

namespace quillfab {

/// A hole: "a hole", with the positions of its boundary vertices in loop order.
class hole_error_t : public mesh_error_t
{
public:
    explicit hole_error_t(std::vector<quill::Vector<double, 3>> points);
    ~hole_error_t() override;

    std::vector<quill::Vector<double, 3>> points;
};

/// An edge crossing a face: "an intersection", at the crossing point.
class intersection_error_t : public mesh_error_t
{
public:
    intersection_error_t(const quill::Vector<double, 3>& point, int edge, int face);

    quill::Vector<double, 3> point;
    int edge;  ///< edge index
    int face;  ///< face index
};

/// The loop through h, following next pointers until they come back to h
/// (h first, not repeated): a hole's boundary for a boundary halfedge, the
/// face's three halfedges otherwise.
std::vector<OpenMesh::HalfedgeHandle> find_boundary_loop(const quill::TriMesh& mesh,
                                                         const OpenMesh::HalfedgeHandle& h);

/// Every boundary loop of the live faceless halfedges, in the order of each
/// loop's lowest halfedge index.
std::vector<std::vector<OpenMesh::HalfedgeHandle>> find_boundary_loops(const quill::TriMesh& mesh);

/// One hole_error_t per boundary loop, then one intersection_error_t per
/// edge-face crossing (find_edge_face_intersections). The mesh gains current
/// face normals; its geometry and connectivity stay as they are.
mesh_error_list find_mesh_errors(quill::TriMesh& mesh);

}  // namespace quillfab
