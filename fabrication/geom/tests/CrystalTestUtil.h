#pragma once
// Meshes and checks shared by the crystal tests: the shapes users bring
// (a coarse 12-triangle box, a long thin cylinder of sliver triangles, lumpy
// random blobs, a shell with a cavity, separate shells) and an independent
// inside test.

#include <string>
#include <vector>

#include "GeomTestUtil.h"
#include "fab/crystal/crystal.h"
#include "quill/TriMesh.h"

namespace crystaltest {

using Vec3 = quill::Vector<double, 3>;
using geomtest::ExpectNear;
using quillfab::cell_set_t;
using quillfab::cell_t;
using quillfab::triangle_t;

/// A closed latitude-longitude sphere whose radius varies from vertex to
/// vertex by up to `bumps` times the radius (seeded, so the same seed gives
/// the same blob), turned by a seeded random rotation about its centre.
void add_blob(quill::TriMesh& mesh, int rings, int segments, double radius, double bumps, const Vec3& centre,
              unsigned seed);

/// A named closed test shape.
struct shape_case
{
    std::string label;
    std::vector<triangle_t<3>> triangles;
};

/// The shapes every interior rasterizing check runs on.
std::vector<shape_case> closed_shapes();

/// Grid nodes origin + spacing (i, j, k) of the box around the triangles,
/// and for each whether CGAL finds it inside, and whether it lies within
/// `margin` of the surface (such nodes are left out of comparisons).
struct reference_nodes
{
    std::vector<cell_t> cells;
    std::vector<int> side;
    std::vector<bool> near_surface;
};
reference_nodes classify_grid(const std::vector<triangle_t<3>>& triangles, double spacing, const Vec3& origin,
                              double margin);

/// The cells of the set as a sorted list, for comparing sets in messages.
std::vector<cell_t> sorted(const cell_set_t& cells);

}  // namespace crystaltest
