/*
 * Finds the outer shape of a closed mesh's shadow. Each edge between a face turned away from the
 * direction and one that is not is projected to a 2-D segment; the segments are chained into
 * rings, which are turned counter-clockwise, cleaned and merged. The face test and the frame use
 * the same d, so both describe one view.
 */
#include "fab/mesh/outline.h"

#include <algorithm>
#include <vector>

#include "fab/basics/plane.h"
#include "fab/mesh/mesh_error.h"
#include "fab/polygon/boolean.h"
#include "fab/polygon/chain.h"

namespace quillfab {

using quill::TriMesh;
using TV = quill::Vector<double, 3>;
using V2 = quill::Vector<double, 2>;

namespace {

// The plane across the viewing direction and its 2-D axes.
struct view_frame_t
{
    plane_t plane;
    TV u;
    TV v;

    V2 map(const TV& p) const
    {
        const TV q = project_onto_plane(plane, p) - plane.x0;
        return V2(u.dot(q), v.dot(q));
    }
};

TV face_normal(const TriMesh& mesh, OpenMesh::FaceHandle f)
{
    const auto n = mesh.has_face_normals() ? mesh.normal(f) : mesh.calc_face_normal(f);
    return quill::to_vector(n).unit_vector();
}

// The projected silhouette edges, each from the edge's start to its end.
std::vector<segment_t<2>> silhouette(const TriMesh& mesh, const view_frame_t& frame, const TV& d)
{
    std::vector<segment_t<2>> segments;
    for (std::size_t e = 0; e < mesh.n_edges(); ++e) {
        const OpenMesh::HalfedgeHandle h0(static_cast<int>(2 * e)), h1(static_cast<int>(2 * e + 1));
        const auto f0 = mesh.face_handle(h0), f1 = mesh.face_handle(h1);
        if (!f0.is_valid() || !f1.is_valid()) throw nonclosed_error("cannot compute outline of non-closed mesh");
        // A face seen edge-on gives 0 and counts as not away. For an upright cube seen along z
        // only the bottom is away, so the silhouette is the bottom's four edges.
        const bool away0 = face_normal(mesh, f0).dot(d) < 0;
        const bool away1 = face_normal(mesh, f1).dot(d) < 0;
        if (away0 == away1) continue;
        const V2 p = frame.map(quill::to_vector(mesh.point(mesh.to_vertex_handle(h1))));
        const V2 q = frame.map(quill::to_vector(mesh.point(mesh.to_vertex_handle(h0))));
        // Edges running along d project to a point and would hand the chaining a segment without a
        // direction.
        if ((q - p).length() > 1e-6) segments.push_back(segment_t<2>{p, q});
    }
    return segments;
}

}  // namespace

polygon_set_t outline(const TriMesh& mesh, const TV& o, const TV& d, const TV& w)
{
    view_frame_t frame;
    frame.plane.x0 = o;
    frame.plane.n = d;
    frame.u = w.cross(d).unit_vector();
    frame.v = w.unit_vector();

    polygon_set_t rings = lines_to_polygons<2>(silhouette(mesh, frame, d));
    // Segments follow halfedge 2e whichever of its faces is away, so a ring's turning sense
    // carries no meaning yet.
    for (polygon_t& ring : rings)
        if (signed_poly_area(ring) < 0) std::reverse(ring.begin(), ring.end());
    rings = remove_self_intersections(rings);
    rings.erase(std::remove_if(rings.begin(), rings.end(),
                               [](const polygon_t& ring) { return signed_poly_area(ring) <= 1e-7; }),
                rings.end());
    return polygon_union(rings);
}

}  // namespace quillfab
