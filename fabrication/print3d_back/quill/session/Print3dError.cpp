/*
 * Checks a mesh for defects that matter for printing and returns them as a list, together with the
 * message and colour tables for each kind. find_mesh_errors runs five checks in a fixed order and
 * appends what each finds, so one mesh can yield many errors. The first two checks are coupled:
 * the near-contact test leaves its findings in a search memory that decides whether the
 * self-intersection search runs at all. Lengths and areas are judged relative to the bounding box
 * diagonal, triangle shape by triangle_quality, which does not depend on scale.
 */
#include "quill/session/Print3dError.h"

#include "quill/TriMesh.h"

#include "fab/intersections/degenerate_intersections.h"
#include "fab/intersections/detail/search_memory.h"
#include "fab/intersections/robust_search.h"

#include <cmath>
#include <limits>

namespace quill {

QUILL_DEFINE_TYPE(Print3dError, "quill::Print3dError");

// A new kind needs a row here and in the colour table; operator[] on a missing key would insert an
// empty string.
std::map<Print3dError::Type, std::string> Print3dError::messages_for_error_type = {
    {degenerate_intersection, "Degenerate Intersection"},
    {self_intersection, "Self Intersection"},
    {open_boundary, "Open Boundary"},
    {negative_volume, "Negative Volume"},
    {degenerate_triangle, "Degenerate Triangle"},
    {small_triangle, "Small Triangle"},
};

// Components run from 0 to 1. Negative volume alone has an alpha below 1, and both triangle kinds
// share one colour.
std::map<Print3dError::Type, Vector<double, 4>> Print3dError::colors_for_error_type = {
    {degenerate_intersection, Vector<double, 4>(0.0, 0.0, 1.0, 1.0)},
    {self_intersection, Vector<double, 4>(1.0, 1.0, 0.0, 1.0)},
    {open_boundary, Vector<double, 4>(1.0, 0.0, 1.0, 1.0)},
    {negative_volume, Vector<double, 4>(1.0, 0.0, 0.0, 0.5)},
    {degenerate_triangle, Vector<double, 4>(1.0, 0.5, 0.5, 1.0)},
    {small_triangle, Vector<double, 4>(1.0, 0.5, 0.5, 1.0)},
};

namespace {

using Vec3 = Vector<double, 3>;

// Fills the error while it is still mutable; callers only get the const reference.
Ref<const Print3dError> error(Print3dError::Type type, int32_t shape, std::vector<Vec3> points = {})
{
    const Ref<Print3dError> e = make_ref<Print3dError>();
    e->type = type;
    e->shape = shape;
    e->points = std::move(points);
    return e;
}

Vec3 position(const TriMesh& mesh, TriMesh::VertexHandle v)
{
    const TriMesh::Point& p = mesh.point(v);
    return Vec3(p[0], p[1], p[2]);
}

bool skipped(const TriMesh& mesh, TriMesh::FaceHandle f)
{
    return mesh.status(f).deleted() || mesh.status(f).hidden();
}

}  // namespace

// For sides 3, 4 and 5 the area is 6 and s is 50, so the result is 6 / (0.433 * 50 / 3), about
// 0.83.
double triangle_quality(const Vec3& a, const Vec3& b, const Vec3& c)
{
    const double area = (b - a).cross(c - a).length() / 2;
    // Also keeps three coinciding corners from dividing 0 by 0. A NaN area does not compare equal
    // to 0 and passes through to the result.
    if (area == 0) return 0;
    const double s = (b - a).squared_length() + (c - b).squared_length() + (a - c).squared_length();
    return area / (std::sqrt(3.0) / 4 * s / 3);
}

std::vector<Ref<const Print3dError>> find_mesh_errors(const TriMesh& mesh)
{
    std::vector<Ref<const Print3dError>> errors;
    const Box<Vec3> box = mesh.bounding_box();
    const double d = mesh.n_vertices() > 0 ? (box.max - box.min).length() : 0.0;

    // The near-contact test keeps the crossings it meets for the edge-face
    // search of the same mesh, which then need not search again.
    const quillfab::detail::search_memory_scope memory;

    // 1. Degenerate intersections.
    if (quillfab::has_degenerate_intersections(mesh, 1e-8 * d)) {
        // The tolerance scales with the mesh: a diagonal of 100 gives 1e-6.
        errors.push_back(error(Print3dError::degenerate_intersection, Print3dError::none));
    }
    // 2. Self-intersections, on a copy (the search leaves its records on it).
    // When the near-contact test has just found the mesh without crossings,
    // the search finds no record and the copy is not needed.
    const quillfab::detail::near_contacts* measured = quillfab::detail::search_memory_scope::known_contacts(mesh);
    // A null result means that no outcome is remembered, so the search must run; only a
    // remembered, empty record list skips it.
    if (!measured || !measured->records.empty()) {
        TriMesh copy(mesh);
        for (const quillfab::EFIntersection& x : quillfab::find_self_intersections_trusty(copy, false)) {
            errors.push_back(error(Print3dError::self_intersection, Print3dError::points_, {x.point}));
        }
    }
    // 3. Open boundaries, one per loop.
    for (const std::vector<TriMesh::HalfedgeHandle>& loop : mesh.boundary_loops()) {
        // Each halfedge gives its start vertex, so n halfedges give n points and the first is not
        // repeated at the end.
        std::vector<Vec3> points;
        for (const TriMesh::HalfedgeHandle h : loop) {
            points.push_back(position(mesh, mesh.from_vertex_handle(h)));
        }
        errors.push_back(error(Print3dError::open_boundary, Print3dError::loop, std::move(points)));
    }
    // 4. A negative volume once every hole is filled.
    {
        TriMesh filled(mesh);
        filled.fill_holes(std::numeric_limits<double>::infinity());
        // A volume of exactly 0 is reported too. The face count keeps an empty mesh, whose volume
        // is no defect, out of it.
        if (filled.n_faces() > 0 && filled.volume() <= 0) {
            std::vector<Vec3> corners;
            for (const auto f : filled.all_faces()) {
                if (skipped(filled, f)) {
                    continue;
                }
                const Vector<TriMesh::VertexHandle, 3> c = filled.vertex_handles(f);
                for (int k = 0; k < 3; ++k) {
                    corners.push_back(position(filled, c[k]));
                }
            }
            errors.push_back(error(Print3dError::negative_volume, Print3dError::triangles, std::move(corners)));
        }
    }
    // 5. Degenerate and small triangles.
    for (const auto f : mesh.all_faces()) {
        if (skipped(mesh, f)) {
            continue;
        }
        const Vector<TriMesh::VertexHandle, 3> c = mesh.vertex_handles(f);
        const Vec3 a = position(mesh, c[0]), b = position(mesh, c[1]), p = position(mesh, c[2]);
        const double area = (b - a).cross(p - a).length() / 2;
        // A face with a corner that is not finite cannot be printed either.
        if (!(triangle_quality(a, b, p) >= 1e-10)) {
            // The negated comparison is deliberate: NaN fails every comparison, so `quality <
            // 1e-10` would let it through.
            errors.push_back(error(Print3dError::degenerate_triangle, Print3dError::loop, {a, b, p}));
        }
        // Tested independently of the quality, so a face without area normally gets both errors,
        // while a well-shaped but tiny one gets only this. With d = 100 the limit is 1e-16.
        if (area < 1e-20 * d * d) {
            errors.push_back(error(Print3dError::small_triangle, Print3dError::points_, {(a + b + p) / 3.0}));
        }
    }
    return errors;
}

}  // namespace quill
