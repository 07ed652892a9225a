#pragma once
// Meshes built in code for the tests of the mesh utilities, clean-ups and
// the edge-face search, and checks of a mesh's halfedge structure.

#include <string>
#include <vector>

#include "GeomTestUtil.h"
#include "quill/TriMesh.h"

namespace geomtest {

/// An axis-aligned cube with its min corner at `origin` (make_cube).
void add_cube(quill::TriMesh& mesh, const Vec3& origin, double size);

/// The box from lo to hi as a CAD program exports it, its 8 corners and 12
/// triangles; faces outward unless flipped.
void add_cad_box(quill::TriMesh& mesh, const Vec3& lo, const Vec3& hi, bool flipped = false);

/// The open n x n grid of unit squares in z = 0, each split into two triangles.
void add_open_grid(quill::TriMesh& mesh, int n);

/// Two separate tetrahedra whose faces are added alternately (faces 0, 2, 4, 6
/// form the first, 1, 3, 5, 7 the second).
void add_interleaved_tetrahedra(quill::TriMesh& mesh);

/// Two fans of two triangles each, meeting only at vertex 0.
void add_bowtie(quill::TriMesh& mesh);

/// A closed latitude-longitude sphere of the given radius around the centre.
void add_sphere(quill::TriMesh& mesh, int rings, int segments, double radius, const Vec3& centre = Vec3());

/// Every halfedge's next, prev, to-vertex and face, and every vertex's
/// outgoing halfedge, as one list of indices.
std::vector<int> links(const quill::TriMesh& mesh);

/// "" when next/prev/opposite links, face loops and outgoing halfedges (a
/// boundary one on the boundary) agree; else the first fault found.
std::string connectivity_fault(const quill::TriMesh& mesh);

}  // namespace geomtest
