/*
 * Cuts a copy of a triangle mesh at a plane and can close it with its mirror image. Each vertex
 * first gets a side of +1, -1 or 0, held in a temporary property that the later steps read. Edges
 * between +1 and -1 are then split, so each face can be kept or dropped whole. No cap is added:
 * without mirroring, the cut stays open.
 */
#include "fab/mesh/cut.h"

#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fab/mesh/detail/quiet_openmesh.h"
#include "quill/Debug.h"

namespace quillfab {

using quill::TriMesh;
using TV = quill::Vector<double, 3>;
using VH = OpenMesh::VertexHandle;
using EH = OpenMesh::EdgeHandle;
using side_property = OpenMesh::VPropHandleT<int>;

namespace {

// Kept side +1, the normal's side -1, on the plane 0.
void mark_sides(TriMesh& mesh, const plane_t& plane, double snap, side_property side)
{
    for (auto v : mesh.vertices()) {
        const TV p = quill::to_vector(mesh.point(v));
        const double depth = plane.signed_distance(p);
        if (std::fabs(depth) < snap) {
            mesh.set_point(v, quill::to_ovec(project_onto_plane(plane, p)));
            mesh.property(side, v) = 0;
        } else {
            mesh.property(side, v) = depth < 0 ? -1 : 1;
        }
    }
}

// Splits every edge running from one side to the other where it meets the
// plane; the new vertices lie on the plane.
void split_crossing_edges(TriMesh& mesh, const plane_t& plane, side_property side)
{
    std::vector<std::pair<EH, VH>> splits;
    for (auto e : mesh.edges()) {
        const auto ends = mesh.vertex_handles(e);
        if (mesh.property(side, ends[0]) * mesh.property(side, ends[1]) >= 0) continue;
        const segment_t<3> s{quill::to_vector(mesh.point(ends[0])), quill::to_vector(mesh.point(ends[1]))};
        splits.emplace_back(e, mesh.add_vertex(quill::to_ovec(line_plane_intersection(plane, s))));
    }
    // Splitting adds edges, so it waits until the walk over the edges is done. The added edges end
    // at a vertex of side 0 and need no split themselves.
    for (const auto& [e, split] : splits) {
        QUILL_ASSERT("quillfab::cut", !mesh.property(side, split));
        mesh.split(e, split);
    }
}

// Adds the reflection of every face, sharing the vertices on the plane.
void add_reflection(TriMesh& mesh, const plane_t& plane, side_property side)
{
    detail::quiet_openmesh quiet;
    const std::size_t vertices = mesh.n_vertices();
    std::vector<VH> image(vertices);
    for (std::size_t i = 0; i < vertices; ++i) {
        const VH v(static_cast<int>(i));
        if (mesh.property(side, v) != 1) {
            image[i] = v;
            continue;
        }
        const TV p = quill::to_vector(mesh.point(v));
        // Needs a unit normal: with n = (0, 0, 1) and x0 at the origin, z = 3 becomes 3 - 2 * 3 =
        // -3.
        image[i] = mesh.add_vertex(quill::to_ovec(p - 2 * plane.n.dot(p - plane.x0) * plane.n));
    }
    const std::size_t faces = mesh.n_faces();
    for (std::size_t i = 0; i < faces; ++i) {
        const auto corners = mesh.vertex_handles(OpenMesh::FaceHandle(static_cast<int>(i)));
        // The reversed corner order makes an image face run along a shared edge against its
        // original, as a consistently oriented mesh requires.
        mesh.add_face(image[corners[2].idx()], image[corners[1].idx()], image[corners[0].idx()]);
    }
}

}  // namespace

quill::Ref<TriMesh> cut(const TriMesh& mesh, const plane_t& plane, bool mirror, double tolerance)
{
    quill::Ref<TriMesh> result = mesh.copy();
    TriMesh& m = *result;
    side_property side;
    m.add_property(side);

    // The snap distance scales with the mesh: tolerance 0.01 and mean edge length 2 give 0.02.
    mark_sides(m, plane, tolerance * m.mean_edge_length(), side);
    split_crossing_edges(m, plane, side);

    for (auto f : m.faces()) {
        bool kept = false;
        for (auto v : m.fv_range(f)) kept = kept || m.property(side, v) == 1;
        if (!kept) m.delete_face(f, true);
    }
    // add_reflection walks plain index ranges, so deleted elements must be gone first.
    m.garbage_collection();

    if (mirror) add_reflection(m, plane, side);
    m.remove_property(side);
    return result;
}

}  // namespace quillfab
