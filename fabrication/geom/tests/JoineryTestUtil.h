#pragma once
// What the joinery tests share: regular solids as coarse meshes, a registry
// holding the joinery settings, and edge meshes given by their lists.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/base/prop_manager.h"
#include "fab/joinery/edge_mesh.h"
#include "quill/TriMesh.h"

namespace joinerytest {

using Vec3 = quill::Vector<double, 3>;

/// The regular tetrahedron on alternate corners of the cube [-s, s]^3
/// (edges 2 sqrt(2) s), outward faces.
void add_tetrahedron(quill::TriMesh& mesh, double s);
/// The regular octahedron with corners at distance s on the axes.
void add_octahedron(quill::TriMesh& mesh, double s);

/// A registry with the joinery settings and "unit_conversion" 72.
boost::shared_ptr<quillfab::prop_manager> joinery_props();

/// An edge mesh of the positions and undirected edges (each listed at both
/// ends, in the order given).
boost::shared_ptr<quillfab::edge_mesh_t> edges_of(const std::vector<Vec3>& positions,
                                                  const std::vector<std::pair<int, int>>& edges);

}  // namespace joinerytest
