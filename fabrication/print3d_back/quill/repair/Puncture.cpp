/*
 * Measures how far a hole must reach through a mesh wall, then cuts it by boolean subtraction. The
 * picked point is snapped to its nearest face, whose normal becomes the axis. A flood fill over
 * neighbouring faces collects heights along that axis, first around the picked face and then
 * around the face that an inward ray hits. Each face reached is projected onto the plane across
 * the axis, which reduces the work per face to a disc against a triangle with linear heights.
 */
#include "quill/repair/Puncture.h"

#include "quill/model/Print3dObject.h"

#include "quill/Ray.h"
#include "quill/Rotation.h"
#include "quill/Error.h"
#include "quill/Format.h"
#include "quill/bridge/MeshProcessing.h"

#include <boost/unordered_set.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quill {

namespace {

using V2 = Vector<double, 2>;
using V3 = Vector<double, 3>;

V3 position(const TriMesh& mesh, TriMesh::VertexHandle v)
{
    const TriMesh::Point& p = mesh.point(v);
    return V3(p[0], p[1], p[2]);
}

// Positive when b points to the left of a; for two sides of a triangle it is twice the signed
// area.
double cross(const V2& a, const V2& b) { return a.x() * b.y() - a.y() * b.x(); }

void take_in(Box<double>& range, double value)
{
    range.min = std::min(range.min, value);
    range.max = std::max(range.max, value);
}

void widen(Box<double>& range, const Box<double>& by)
{
    range.min = std::min(range.min, by.min);
    range.max = std::max(range.max, by.max);
}

/// The mesh's face behind triangle `index` of a tree over its live faces in
/// face order; invalid when there is none.
TriMesh::FaceHandle face_of(const TriMesh& mesh, const TriangleTree& tree, int index)
{
    if (index < 0 || index >= static_cast<int>(tree.mesh->elements.size())) return TriMesh::FaceHandle();
    if (tree.mesh->elements.size() == static_cast<int>(mesh.n_faces())) return TriMesh::FaceHandle(index);
    // Deleted faces not yet collected: count the live ones.
    int live = 0;
    // With faces 0 to 4 and face 1 deleted, index 2 counts through 0, 2, 3 and gives face 3.
    for (const TriMesh::FaceHandle f : mesh.faces()) {
        if (live++ == index) return f;
    }
    return TriMesh::FaceHandle();
}

// Works in place and returns the same mesh. The normals must be requested before they are updated,
// and face normals come first because vertex normals are averaged from them.
Ref<TriMesh> with_normals(const Ref<TriMesh>& mesh)
{
    mesh->request_face_normals();
    mesh->request_vertex_normals();
    mesh->update_face_normals();
    mesh->update_vertex_normals();
    return mesh;
}

}  // namespace

std::pair<double, double> quadratic_roots(double a, double b, double c)
{
    const double D = b * b - 4 * a * c;
    if (D < 0) return {-1, -1};
    const double s = b < 0 ? -1 : 1;
    // Adding |b| to the root of D avoids cancellation; the second root then follows from the
    // product c / a. For x^2 - 3x + 2, s is -1 and q is 2, giving 2 and 1. With a = 0 the second
    // value is still the linear root -c / b.
    const double q = (std::fabs(b) + std::sqrt(D)) / 2;
    return {a == 0 ? s : -s * q / a, q == 0 ? s : -s * c / q};
}

bool disc_overlaps_triangle(const V2& centre, double radius, V2 a, V2 b, V2 c)
{
    if (cross(b - a, c - a) < 0) std::swap(b, c);
    const V2 corners[3] = {a, b, c};
    for (const V2& p : corners) {
        if ((p - centre).length() <= radius) return true;
    }
    // Counter-clockwise, the inside lies left of every side; `outside` is the
    // centre's distance to the right of each side's line.
    double outside[3], along[3], length[3];
    V2 direction[3];
    for (int i = 0; i < 3; ++i) {
        const V2 side = corners[(i + 1) % 3] - corners[i];
        length[i] = side.length();
        direction[i] = length[i] > 0 ? side / length[i] : V2(1.0, 0.0);
        const V2 to = centre - corners[i];
        outside[i] = cross(to, direction[i]);
        along[i] = to.dot(direction[i]);
        // The whole triangle lies on the other side of this line, so a disc that cannot reach the
        // line cannot reach the triangle.
        if (outside[i] > radius) return false;
    }
    if (outside[0] <= 0 && outside[1] <= 0 && outside[2] <= 0) return true;
    for (int i = 0; i < 3; ++i) {
        // The nearest point of this side is within its ends and no farther than the radius. For
        // the triangle (0,0), (4,0), (0,4) and a disc of radius 1.5 at (2,-1), no corner is in
        // reach, but the first side has outside 1 and along 2, so they overlap.
        if (outside[i] > 0 && along[i] >= 0 && along[i] <= length[i]) return true;
    }
    return false;
}

// A linear height takes its extremes over the clipped triangle at a corner inside the disc, at a
// crossing of circle and side, or at the circle's points farthest up and down the slope. These
// three candidate sets are gathered in turn, so no sampling is needed.
Box<double> disc_triangle_height_range(const V2& centre, double radius, const V2& a, const V2& b, const V2& c,
                                       const V3& heights)
{
    Box<double> range;
    const V2 corners[3] = {a, b, c};
    const double r2 = radius * radius;
    for (int i = 0; i < 3; ++i) {
        if ((corners[i] - centre).squared_length() <= r2) take_in(range, heights[i]);
    }
    // Where the circle crosses a side p + s (q - p).
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const V2 e = corners[j] - corners[i], w = corners[i] - centre;
        // Solves |w + s e|^2 = r^2 for s, the fraction of the way along the side.
        const auto roots = quadratic_roots(e.dot(e), 2 * e.dot(w), w.dot(w) - r2);
        for (const double s : {roots.first, roots.second}) {
            if (s > 0 && s < 1) take_in(range, heights[i] + s * (heights[j] - heights[i]));
        }
    }
    // Where the height is extreme on the circle, inside the triangle.
    const V2 e1 = b - a, e2 = c - a;
    const double gram = e1.squared_length() * e2.squared_length() - e1.dot(e2) * e1.dot(e2);
    // gram equals the square of det, so this passes only when twice the area exceeds about 0.0032;
    // smaller triangles rely on corners and crossings alone.
    if (std::fabs(gram) > 1e-5) {
        const double det = cross(e1, e2);
        const double inverse = std::fabs(det) <= 1e-16 ? 1e16 : 1 / det;
        const V2 grad_u = V2(e2.y(), -e2.x()) * inverse, grad_v = V2(-e1.y(), e1.x()) * inverse;
        const V2 gradient = grad_u * (heights[1] - heights[0]) + grad_v * (heights[2] - heights[0]);
        // A flat face (no gradient) has one height everywhere: any point of
        // the circle inside the triangle gives it.
        const V2 toward = gradient.unit_vector();
        for (const double side : {1.0, -1.0}) {
            const V2 x = centre + toward * (side * radius) - a;
            const double u = cross(x, e2) * inverse, v = cross(e1, x) * inverse;
            // u and v are the weights of b and c, and the test keeps points strictly inside. With
            // a = (-4,-4), b = (8,-4), c = (-4,8), heights 0, 12, 0 and a unit disc at the origin,
            // the two points give heights 5 and 3.
            if (u > 0 && v > 0 && u + v < 1) take_in(range, heights[0] + u * (heights[1] - heights[0]) +
                                                                 v * (heights[2] - heights[0]));
        }
    }
    return range;
}

Box<double> surface_extent_in_cylinder(const TriMesh& mesh, const V3& centre, const V3& axis, double radius,
                                       TriMesh::FaceHandle start_face, Box<double> range)
{
    // The conjugate turns the axis onto +z, so x and y below are the offsets across the cylinder
    // and z is the signed height from `centre`.
    const Rotation R = Rotation::align_directions(V3(0.0, 0.0, 1.0), axis).conjugate();
    const V2 origin(0.0, 0.0);
    boost::unordered_set<int> visited{start_face.idx()};
    std::vector<TriMesh::FaceHandle> stack{start_face};
    while (!stack.empty()) {
        const TriMesh::FaceHandle f = stack.back();
        stack.pop_back();
        V2 corner[3];
        V3 height;
        int i = 0;
        for (auto v = mesh.cfv_iter(f); v.is_valid() && i < 3; ++v, ++i) {
            const V3 y = R * (position(mesh, *v) - centre);
            corner[i] = V2(y.x(), y.y());
            height[i] = y.z();
        }
        if (i < 3 || !disc_overlaps_triangle(origin, radius, corner[0], corner[1], corner[2])) continue;
        widen(range, disc_triangle_height_range(origin, radius, corner[0], corner[1], corner[2], height));
        for (auto h = mesh.cfh_iter(f); h.is_valid(); ++h) {
            const TriMesh::FaceHandle g = mesh.opposite_face_handle(*h);
            // Border edges have no opposite face. Marking a face when it is pushed, not when it is
            // popped, keeps it from entering the stack twice.
            if (g.is_valid() && !mesh.status(g).deleted() && visited.insert(g.idx()).second) stack.push_back(g);
        }
    }
    return range;
}

Cylinder puncture_cylinder(const TriMesh& mesh, const TriangleTree& tree, V3 point, double radius)
{
    int face = -1;
    const V3 p = tree.closest_point(point, face);
    const TriMesh::FaceHandle f = face_of(mesh, tree, face);
    if (!f.is_valid()) return Cylinder();
    const Triangle<V3> corners = mesh.triangle(f);
    const V3 n = (corners.x1 - corners.x0).cross(corners.x2 - corners.x0).unit_vector();
    const Box<V3> box = mesh.bounding_box();
    const V3 size = box.max - box.min;
    const double eps = 1e-5 * std::max({size.x(), size.y(), size.z()});

    Box<double> range = surface_extent_in_cylinder(mesh, p, n, radius, f, Box<double>());
    double t, u;
    // Starting slightly below the surface keeps the ray from hitting the picked face itself. In a
    // solid part the first hit is the far side, so the hole goes right through.
    Ray<V3> ray(p - n * (10 * eps), -n);
    const TriMesh::FaceHandle behind =
        tree.intersection(ray, eps) ? face_of(mesh, tree, ray.simplex) : TriMesh::FaceHandle();
    if (behind.is_valid()) {
        // Both patches are measured from p along n, so their heights share one range.
        range = surface_extent_in_cylinder(mesh, p, n, radius, behind, range);
        t = range.min;
        u = range.max;
    } else {
        const double v = -2 * radius;
        t = std::min(range.min, v);
        u = std::max(v, range.max);
    }
    // The margin pushes the end caps clear of the surfaces, so the subtraction leaves no skin or
    // coplanar faces. A flat wall 2 thick gives the range -2 to 0, m = 0.02 and a cylinder from
    // -2.02 to 0.02.
    const double m = (u - t) * 0.01;
    return Cylinder(p + n * (t - m), p + n * (u + m), radius);
}

Cylinder puncture_cylinder(const Print3dObject& object, V3 point, double radius)
{
    object.mesh->pull();
    object.simplex_tree->pull();
    // The tree has to match this mesh, since face_of turns its triangle indices into face handles.
    return puncture_cylinder(*object.mesh->get(), *object.simplex_tree->get(), point, radius);
}

Ref<TriMesh> puncture_mesh(const TriMesh& mesh, const Cylinder& cylinder, int resolution)
{
    // Tested before the resolution, so an empty cylinder gives a copy even when fewer than 3 sides
    // are asked for.
    if (cylinder.height == 0) return mesh.copy();
    if (resolution < 3) {
        throw ValueError(format_helper("puncture_mesh: a hole needs at least 3 sides, got %d", resolution));
    }
    TriMesh hole;
    hole.add_cylinder(cylinder.base, cylinder.base + cylinder.axis * cylinder.height, cylinder.radius,
                      cylinder.radius, resolution, true);
    return with_normals(csg_difference(mesh, hole));
}

Ref<TriMesh> puncture_mesh(const TriMesh& mesh, V3 point, double radius, int resolution)
{
    // Builds a tree for this one call; the form taking a cylinder avoids that when a tree already
    // exists.
    const Ref<TriangleTree> tree = triangle_tree(mesh, 4);
    return puncture_mesh(mesh, puncture_cylinder(mesh, *tree, point, radius), resolution);
}

Ref<Print3dObject> puncture_object(const Print3dObject& object, V3 point, double radius, int resolution)
{
    object.mesh->pull();
    const Ref<TriMesh> mesh = object.mesh->get();
    const Ref<Print3dObject> punctured = make_ref<Print3dObject>(Ref<const TriMesh>(mesh), true);
    // The cylinder is measured with the source object's own tree, and only the new object receives
    // the cut mesh.
    punctured->modify_geometry(puncture_mesh(*mesh, puncture_cylinder(object, point, radius), resolution));
    return punctured;
}

}  // namespace quill
