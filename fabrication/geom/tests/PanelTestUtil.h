#pragma once
// Meshes and checks shared by the panel tests: the invariants every flat
// panel keeps, and random face trees of a mesh.

#include <boost/random/mersenne_twister.hpp>

#include <string>
#include <vector>

#include "fab/panel/panel.h"
#include "quill/TriMesh.h"

namespace paneltest {

using Mesh = quill::Ref<quill::TriMesh>;
using MeshPtr = quill::Ptr<const quill::TriMesh>;

/// "" when the panel keeps its invariants: every flat edge as long as on the
/// mesh (1e-12 relative), every flat triangle counter-clockwise, two border
/// entries more than triangles, and the flat area equal to the mesh's.
std::string panel_fault(const quillfab::panel_t& panel);

/// The faces of a random spanning tree of the mesh's dual graph reached from
/// face 0, and the edges it cuts.
struct face_tree
{
    quillfab::panel_t::face_set faces;
    quillfab::panel_t::edge_set cut;
};
face_tree random_face_tree(const quill::TriMesh& mesh, boost::random::mt19937& rng);

/// Two triangles making the unit square in z = 0.
Mesh unit_square();
/// A strip of n long thin triangles (slivers 100 long, 0.01 wide), bent
/// along every edge.
Mesh bent_sliver_strip(int n);
/// The fan of n triangles round an interior vertex 0 (a closed cone round
/// it, open at its rim).
Mesh fan(int n);

}  // namespace paneltest
