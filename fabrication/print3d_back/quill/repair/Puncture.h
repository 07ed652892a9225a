#pragma once
// Puncture (drain) holes: a cylinder through the wall of an object at a
// picked point, along the surface normal there, reaching through the outer
// surface and, for a hollow part, the inner surface behind it, with a margin
// of 1 % of its length at both ends; subtracting it from the mesh cuts the
// hole. The routines that measure the wall inside the cylinder are declared
// here too.

#include "quill/Box.h"
#include "quill/Cylinder.h"
#include "quill/Ref.h"
#include "quill/SimplexTree.h"
#include "quill/TriMesh.h"
#include "quill/Vector.h"

#include <utility>

namespace quill {

class Print3dObject;

/// The hole's cylinder for the object's mesh and triangle tree.
Cylinder puncture_cylinder(const Print3dObject& object, Vector<double, 3> point, double radius);
/// The hole's cylinder at the surface point nearest `point`: its axis is the
/// normal of the face there; it spans the surface patch around that point
/// inside the cylinder and the wall that a ray going inward meets first, or
/// two radii inward when the ray meets nothing, with 1 % margins. A mesh
/// without faces gives the empty cylinder. `tree` is over `mesh`'s faces in
/// face order.
Cylinder puncture_cylinder(const TriMesh& mesh, const TriangleTree& tree, Vector<double, 3> point, double radius);

/// The mesh minus the cylinder, meshed with `resolution` sides (at least 3,
/// quill::ValueError otherwise), with face and vertex normals; a cylinder of
/// height 0 gives a copy of the mesh.
Ref<TriMesh> puncture_mesh(const TriMesh& mesh, const Cylinder& cylinder, int resolution);
/// The mesh minus the hole's cylinder at `point`.
Ref<TriMesh> puncture_mesh(const TriMesh& mesh, Vector<double, 3> point, double radius, int resolution);
/// A new object over the object's mesh, punctured at `point`, keeping its
/// material and print settings; the object itself is not changed.
Ref<Print3dObject> puncture_object(const Print3dObject& object, Vector<double, 3> point, double radius,
                                   int resolution);

// == The measuring routines ====================================================

/// `range` widened by the heights along `axis` (from `centre`) of the
/// connected patch of faces, from `start_face` on, that overlap the cylinder
/// of `radius` about the axis: the fill does not pass through a face that
/// lies wholly outside it.
Box<double> surface_extent_in_cylinder(const TriMesh& mesh, const Vector<double, 3>& centre,
                                       const Vector<double, 3>& axis, double radius, TriMesh::FaceHandle start_face,
                                       Box<double> range);

/// Whether the disc overlaps the plane triangle (a, b, c), in either turning
/// order.
bool disc_overlaps_triangle(const Vector<double, 2>& centre, double radius, Vector<double, 2> a, Vector<double, 2> b,
                            Vector<double, 2> c);

/// The range of the height, linear over the plane triangle (a, b, c) with
/// `heights` at its corners, over the part of it inside the disc; empty when
/// the disc misses it. Corners on the circle count as inside.
Box<double> disc_triangle_height_range(const Vector<double, 2>& centre, double radius, const Vector<double, 2>& a,
                                       const Vector<double, 2>& b, const Vector<double, 2>& c,
                                       const Vector<double, 3>& heights);

/// The roots of a x^2 + b x + c: (-1, -1) when there are none; a root whose
/// divisor is 0 (a = 0 for the first, a vanishing b and discriminant for the
/// second) comes out as sign(b), with sign(0) = +1. Callers keep only roots
/// in the open interval (0, 1).
std::pair<double, double> quadratic_roots(double a, double b, double c);

}  // namespace quill
