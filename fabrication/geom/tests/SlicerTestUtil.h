#pragma once
// Meshes and settings shared by the tests of the mesh slicer: boxes (the 12
// triangles a CAD export gives), a torus of any density, the triangle tree
// over a mesh, and a property manager with the slicer's defaults.

#include <memory>
#include <vector>

#include "fab/common/prop_manager.h"
#include "fab/basics/abb_tree.h"
#include "fab/cutting/part.h"
#include "quill/Ref.h"
#include "quill/TriMesh.h"

namespace slicertest {

using Vec3 = quill::Vector<double, 3>;
using Vec2 = quill::Vector<double, 2>;
using tree_t = quillfab::abb_tree_t<3, 2>;

/// A new mesh holding the axis-aligned box lo..hi (8 vertices, 12 triangles).
quill::Ref<quill::TriMesh> box_mesh(const Vec3& lo, const Vec3& hi);
/// Adds the box to the mesh, as a further shell.
void add_box(quill::TriMesh& mesh, const Vec3& lo, const Vec3& hi);
/// A closed torus about the z axis: tube radius r around the circle of radius
/// R, rings x segments quads split in two (2 * rings * segments triangles).
quill::Ref<quill::TriMesh> torus_mesh(double R, double r, int rings, int segments);
/// A closed latitude-longitude sphere.
quill::Ref<quill::TriMesh> sphere_mesh(int rings, int segments, double radius, const Vec3& centre = Vec3());

std::unique_ptr<tree_t> tree_of(const quill::TriMesh& mesh);

/// A manager with install_properties' settings.
std::unique_ptr<quillfab::prop_manager> slicer_props();

/// Signed area of the ring (counter-clockwise positive).
double ring_area(const quillfab::part_t::ring_t& ring);
/// Net area of a part: outer rings minus holes, as oriented.
double part_area(const quillfab::part_t& part);
/// Even-odd inside test of a point against all rings of the part.
bool inside_part(const quillfab::part_t& part, const Vec2& p);

}  // namespace slicertest
