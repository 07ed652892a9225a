#pragma once
// quillfab::edge_mesh_t: the strut graph every edge-joinery style works on:
// joint positions and, per joint, the joints tied to it by a straight strut
// (each strut listed at both ends). Built from the vertices and edges of a
// triangle mesh less the edges the user asked to skip; it can carry a unit
// normal per vertex, be renumbered into breadth-first assembly order and
// report its mean strut length.
//
// The operations here never change an edge mesh; a style that reorders lists
// or rewrites normals keeps a private copy (reordered, edge_mesh_with_normals).

#include <vector>

#include <boost/shared_ptr.hpp>

#include "quill/Vector.h"

namespace quill {
class TriMesh;
}  // namespace quill

namespace quillfab {

class edge_mesh_t
{
public:
    using vec3 = quill::Vector<double, 3>;

    /// The struts of the mesh's edges, less those whose index is in
    /// skip_edges (indices naming no edge match nothing). Each list is in the
    /// mesh's halfedge order; normals stay empty.
    edge_mesh_t(const quill::TriMesh& mesh, const std::vector<int>& skip_edges);
    edge_mesh_t(const std::vector<vec3>& positions, const std::vector<vec3>& normals,
                const std::vector<std::vector<int>>& neighbors);

    int n_vertices() const { return static_cast<int>(positions.size()); }
    /// Total strut length over the number of struts; 0 without struts.
    double mean_length() const;
    /// The vertices breadth first from vertex 0, further components started
    /// from their lowest vertex (by z, then index). Entry k is the old index
    /// of the vertex that comes k-th.
    std::vector<int> vertex_order() const;
    /// A copy renumbered by vertex_order, normals carried along, every list
    /// ascending.
    boost::shared_ptr<edge_mesh_t> reordered() const;

    std::vector<vec3> positions;
    std::vector<vec3> normals;  ///< empty, or one unit normal per vertex
    std::vector<std::vector<int>> neighbors;
};

/// The edge mesh of the mesh less skip_edges with the mesh's vertex normals
/// (the normalised sum of the unit normals of the faces around each vertex),
/// renumbered by vertex_order.
boost::shared_ptr<edge_mesh_t> edge_mesh_with_normals(const quill::TriMesh& mesh, const std::vector<int>& skip_edges);

}  // namespace quillfab
