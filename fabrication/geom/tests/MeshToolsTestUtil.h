#pragma once
// Meshes and motions for the tests of the mesh-level tools: deformed spheres
// with exactly one plane of symmetry or none, and rigid motions of meshes.

#include <random>

#include "GeomTestUtil.h"
#include "quill/Rotation.h"
#include "quill/TriMesh.h"

namespace geomtest {

/// How far a lumpy sphere reaches in the unit direction u.
using radius_fn = double (*)(const Vec3& u);

/// 1 + terms even in u.x: symmetric about the plane x = 0 and no other.
double radius_mirror_x(const Vec3& u);
/// As radius_mirror_x plus terms odd in u.x: no plane of symmetry at all.
double radius_asymmetric(const Vec3& u);

/// A closed latitude-longitude sphere around the centre whose radius in
/// direction u is radius(u), then stretched by (1.8, 1, 0.6). segments must be a multiple of 4: the quads are
/// split so that the triangulation itself is symmetric about x = centre.x.
void add_lumpy_sphere(quill::TriMesh& mesh, int rings, int segments, const Vec3& centre, radius_fn radius);

/// Every vertex p moved to q(p) + t.
void move_mesh(quill::TriMesh& mesh, const quill::Rotation& q, const Vec3& t);

/// The rotation by `angle` radians about the axis.
quill::Rotation axis_rotation(const Vec3& axis, double angle);

/// A rotation about a uniformly random axis by an angle uniform in [0, max_angle].
quill::Rotation random_rotation(std::mt19937& random, double max_angle);

/// The angle in radians of the rotation taking a to b.
double rotation_distance(const quill::Rotation& a, const quill::Rotation& b);

}  // namespace geomtest
