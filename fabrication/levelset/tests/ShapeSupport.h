#pragma once
// Small meshes for the level-set tests, made as bare topologies with their
// points, and the checks their contours must pass.

#include <functional>
#include <vector>

#include "quill/Array.h"
#include "quill/Ref.h"
#include "quill/TriangleMesh.h"
#include "quill/Vector.h"
#include "quill/Contour.h"

namespace levelset_test {

using TV = quill::Vector<double, 3>;

struct Shape
{
    quill::Ref<quill::TriangleMesh> topology;
    quill::Array<TV> X;
};

/// A latitude-longitude sphere of outward faces: 2 * segments * (rings - 1)
/// triangles, thin ones at the poles.
Shape sphere(int rings, int segments, const TV& centre, double radius);

/// A torus about the z axis: major x minor quads, two triangles each.
Shape torus(int major, int minor, double R, double r, const TV& centre);

/// A box of twelve outward triangles, as a CAD export writes it.
Shape box(const TV& lo, const TV& hi);

/// The shape with every point mapped.
Shape mapped(const Shape& shape, const std::function<TV(const TV&)>& map);

/// The shape without the triangles that `drop` picks (by their centroid).
Shape without(const Shape& shape, const std::function<bool(const TV&)>& drop);

/// Two shapes in one topology (the second's points after the first's).
Shape joined(const Shape& a, const Shape& b);

struct SurfaceCheck
{
    int triangles = 0;
    bool closed = false;    ///< every edge on exactly two triangles, consistently
    bool manifold = false;  ///< each vertex's triangles form one fan
    int euler = 0;          ///< V - E + F
    double volume = 0;      ///< signed, positive when facing outward
};

SurfaceCheck check_surface(const quill::ContourMesh& mesh);

/// The points on edges that only one triangle uses.
std::vector<TV> boundary_points(const quill::ContourMesh& mesh);

/// The largest distance of a contour's points from the sphere |p - c| = r.
double max_sphere_error(const quill::ContourMesh& mesh, const TV& centre, double radius);

}  // namespace levelset_test
