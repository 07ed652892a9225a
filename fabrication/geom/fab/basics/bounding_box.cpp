/*
 * Computes boxes of triangles, point rings and meshes by starting from a default-constructed box
 * and growing it over the points that count, so input without points returns that starting box
 * unchanged.
 */
#include "fab/basics/bounding_box.h"

#include "fab/basics/detail/box_growth.h"
#include "quill/TriMesh.h"

namespace quillfab {

namespace {

template <int d>
box_t<d> corners_box(const triangle_t<d>& tri)
{
    box_t<d> box;
    detail::grow(box, tri.p0);
    detail::grow(box, tri.p1);
    detail::grow(box, tri.p2);
    return box;
}

}  // namespace

box_t<2> bounding_box(const triangle_t<2>& tri)
{
    return corners_box(tri);
}

box_t<3> bounding_box(const triangle_t<3>& tri)
{
    return corners_box(tri);
}

template <int d>
box_t<d> bounding_box(const std::vector<triangle_t<d>>& triangles)
{
    box_t<d> box;
    for (const triangle_t<d>& tri : triangles) detail::grow(box, corners_box(tri));
    return box;
}

box_t<2> bounding_box(const std::vector<quill::Vector<double, 2>>& ring)
{
    box_t<2> box;
    for (const auto& p : ring) detail::grow(box, p);
    return box;
}

template <int d>
box_t<d> bounding_box(const std::vector<std::vector<quill::Vector<double, d>>>& rings)
{
    box_t<d> box;
    for (const auto& ring : rings)
        for (const auto& p : ring) detail::grow(box, p);
    return box;
}

box_t<3> bounding_box(const quill::TriMesh& mesh)
{
    box_t<3> box;
    const bool has_status = mesh.has_vertex_status();
    for (const auto v : mesh.all_vertices()) {
        // The walk covers deleted and hidden vertices too, so they are dropped here. The
        // has_status test must come first, because status(v) reads a property that a mesh carries
        // only on request.
        if (has_status && (mesh.status(v).deleted() || mesh.status(v).hidden())) continue;
        // Faces are not consulted, so a live vertex without any face still widens the box.
        detail::grow(box, quill::to_vector(mesh.point(v)));
    }
    return box;
}

// The template bodies live in this source file, so other sources can link only against the
// dimensions instantiated here, 2 and 3.
template box_t<2> bounding_box<2>(const std::vector<triangle_t<2>>&);
template box_t<3> bounding_box<3>(const std::vector<triangle_t<3>>&);
template box_t<2> bounding_box<2>(const std::vector<std::vector<quill::Vector<double, 2>>>&);
template box_t<3> bounding_box<3>(const std::vector<std::vector<quill::Vector<double, 3>>>&);

}  // namespace quillfab
