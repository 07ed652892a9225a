#pragma once
// What the joinery tests share: regular solids as coarse meshes, a registry
// holding the joinery settings, and edge meshes given by their lists.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/common/prop_manager.h"
#include "fab/joinery/edge_mesh.h"
#include "quill/TriMesh.h"

namespace joinerytest {

using Vec3 = quill::Vector<double, 3>;

/// The regular tetrahedron on alternate corners of the cube [-s, s]^3
/// (edges 2 sqrt(2) s), outward faces.
void add_tetrahedron(quill::TriMesh& mesh, double s);
/// The regular octahedron with corners at distance s on the axes.
void add_octahedron(quill::TriMesh& mesh, double s);

/// The cube [-s, s]^3 with each face split along the diagonal that is an
/// edge of the tetrahedron on alternate corners, so the rotations of the
/// tetrahedron map the mesh onto itself (corners of degree 6 and 3).
void add_tetrahedral_cube(quill::TriMesh& mesh, double s);
/// The regular icosahedron with corners at distance r from the origin.
void add_icosahedron(quill::TriMesh& mesh, double r);
/// The icosahedron with every triangle split into four, levels times, and
/// the corners pushed onto the sphere of radius r (3 levels: 642 vertices).
void add_icosphere(quill::TriMesh& mesh, int levels, double r);

/// A registry with the joinery settings and "unit_conversion" 72.
boost::shared_ptr<quillfab::prop_manager> joinery_props();

/// An edge mesh of the positions and undirected edges (each listed at both
/// ends, in the order given).
boost::shared_ptr<quillfab::edge_mesh_t> edges_of(const std::vector<Vec3>& positions,
                                                  const std::vector<std::pair<int, int>>& edges);

}  // namespace joinerytest
