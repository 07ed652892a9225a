// Faces of two polymeshes that lie against each other, and the solid left
// when part solids are taken out of a polymesh (through the triangle-mesh
// self-intersection resolution).

#include <algorithm>
#include <cmath>

#include "fab/basics/bounding_box.h"
#include "fab/intersections/self_intersections.h"
#include "fab/mesh/cleanup.h"
#include "fab/mesh/mesh_utils.h"
#include "fab/mesh/offset.h"
#include "fab/mesh/relax.h"
#include "fab/plate/polymesh.h"
#include "fab/polygon/boolean.h"
#include "fab/polygon/offset.h"
#include "quill/TriMesh.h"
#include "quill/Ref.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

using vec3 = polymesh_t::vec3;

double longest_side(const box_t<3>& b)
{
    double side = 0;
    for (int i = 0; i < 3; ++i) side = std::max(side, b.max[i] - b.min[i]);
    return side;
}

double mean_edge_length(const quill::TriMesh& mesh)
{
    double sum = 0;
    std::size_t n = 0;
    for (auto e : mesh.edges()) {
        const auto h = mesh.halfedge_handle(e, 0);
        sum += (mesh.X()[mesh.to_vertex_handle(h).idx()] - mesh.X()[mesh.from_vertex_handle(h).idx()]).length();
        ++n;
    }
    return n ? sum / n : 0;
}

/// The triangle mesh of the parts, each grown by d, with the solid added
/// inside out and the region inside the solid and outside every part kept.
quill::Ref<quill::TriMesh> carve(const polymesh_t& solid, const std::vector<boost::shared_ptr<polymesh_t>>& parts,
                                 double* grown_by)
{
    quill::Ref<quill::TriMesh> mesh = quill::make_ref<quill::TriMesh>();
    for (const auto& part : parts) part->add_to_trimesh(*mesh, false);
    // The growth follows the solid's size, not the parts': a longest side of 200 gives d = 0.02.
    const double d = 1e-4 * longest_side(solid.box());
    // Only the parts are in the mesh at this point, so only they move. Adding the solid earlier
    // would offset its surface too.
    offset_mesh(*mesh, d);
    solid.add_to_trimesh(*mesh, true);
    // The parts wind +1 and the reversed solid -1, so the kept region has winding -1 and comes out
    // inside out. Both callers undo that, one by flipping the mesh, the other by negating the
    // volume.
    fix_self_intersections(*mesh, -1, true, false);
    *grown_by = d;
    return mesh;
}

}  // namespace

std::vector<std::pair<pm_face_t*, pm_face_t*>> polymesh_t::contacts(const polymesh_t& other, double tolerance) const
{
    std::vector<std::pair<pm_face_t*, pm_face_t*>> out;
    const double scale = std::max(longest_side(other.box()), longest_side(box()));
    for (pm_face_t* w : faces) {
        const vec3 nw = w->plane.n.unit_vector();
        for (pm_face_t* c : other.faces) {
            const vec3 nc = c->plane.n.unit_vector();
            // Touching faces look in opposite directions, so their unit normals sum to nearly
            // zero. The negated <= also drops a pair whose sum is NaN.
            if (!((nw + nc).length() <= tolerance)) continue;
            // The gap is taken along w's normal and scaled by the larger mesh: with a longest side
            // of 100 and a tolerance of 1e-3, planes up to 0.1 apart still touch.
            if (!(std::fabs((w->plane.x0 - c->plane.x0).dot(nw)) <= tolerance * scale)) continue;
            pm_frame_t frame;
            frame.u = perpendicular(nw).unit_vector();
            frame.v = nw.cross(frame.u);
            const polygon_set_t polys0 = faces_to_polygons(w, frame, false);
            const polygon_set_t polys1 = other.faces_to_polygons(c, frame, true);
            // The intersection below counts winding, so both outlines must have positive area in
            // w's frame, although c faces the other way.
            if (!(signed_poly_area(polys0) > 0 && signed_poly_area(polys1) > 0)) {
                QUILL_ASSERT("quillfab::polymesh_t::contacts",
                             signed_poly_area(polys0) > 0 && signed_poly_area(polys1) > 0);
                return out;
            }
            // Shrinking w's outline first keeps faces that merely share an edge from counting as
            // contacts.
            const polygon_set_t shrunk = polygon_offset(polys0, -(tolerance * scale), false);
            if (!polygon_intersection(shrunk, polys1).empty()) out.emplace_back(w, c);
        }
    }
    return out;
}

boost::shared_ptr<polymesh_t> clone_polymesh(const boost::shared_ptr<polymesh_t>& mesh)
{
    boost::shared_ptr<polymesh_t> copy(new polymesh_t(*mesh));
    // The fixed seed gives each clone the same sequence of triangulation jitter, however much the
    // source has already drawn.
    copy->random.seed(683);
    copy->points = mesh->points;
    return copy;
}

boost::shared_ptr<polymesh_t> subtract_parts(const boost::shared_ptr<polymesh_t>& solid,
                                             const std::vector<boost::shared_ptr<polymesh_t>>& parts)
{
    // With nothing to subtract the caller gets the same object back, not a copy.
    if (parts.empty()) return solid;
    double d = 0;
    quill::Ref<quill::TriMesh> mesh = carve(*solid, parts, &d);
    flip_mesh(*mesh);
    remove_bubbles(*mesh, 1e-4 * solid->volume());
    const double h = longest_side(bounding_box(*mesh));
    relax(*mesh, mean_edge_length(*mesh), 20, 1, false, 10, true, false, h * 1e-5, 1, 1e-6, false, 0.8, 4.0 / 3.0, 10,
          true, false);
    // Both cleanup lengths scale with the growth: d = 0.02 gives 0.04 here and 0.08 for the edge
    // collapse.
    boost::shared_ptr<polymesh_t> out(new polymesh_t(*mesh, 2 * d, true));
    out->collapse_short_edges(4 * d);
    out->id = solid->id;
    return out;
}

double subtracted_volume(const boost::shared_ptr<polymesh_t>& solid,
                         const std::vector<boost::shared_ptr<polymesh_t>>& parts)
{
    if (parts.empty()) return solid->volume();
    double d = 0;
    quill::Ref<quill::TriMesh> mesh = carve(*solid, parts, &d);
    return -measure_volume(*mesh);
}

}  // namespace quillfab
