#include "fab/intersections/self_intersections.h"
#include "fab/mesh/detail/garbage.h"

#include "fab/basics/bounding_box.h"
#include "fab/intersections/classify_patches.h"
#include "fab/intersections/degenerate_intersections.h"
#include "fab/intersections/detail/driver_steps.h"
#include "fab/intersections/detail/flat_caps.h"
#include "fab/intersections/detail/search_memory.h"
#include "fab/intersections/edge_face_search.h"
#include "fab/intersections/glue_cuts.h"
#include "fab/intersections/paths.h"
#include "fab/intersections/primitive_removal.h"
#include "fab/intersections/retriangulate.h"
#include "fab/intersections/robust_search.h"
#include "fab/intersections/working_properties.h"
#include "fab/mesh/cleanup.h"
#include "fab/mesh/mesh_error.h"

#include <memory>
#include <vector>

namespace quillfab {

namespace detail {

const char* const nonclosed_message = "Intersections will only work on closed meshes.";

void require_closed(const quill::TriMesh& mesh)
{
    for (const auto e : mesh.edges())
        if (mesh.is_boundary(e)) throw nonclosed_error(nonclosed_message);
}

double box_diagonal(const quill::TriMesh& mesh)
{
    const box_t<3> box = bounding_box(mesh);
    for (int i = 0; i < 3; ++i)
        if (box.min[i] > box.max[i]) return 0;
    return (box.max - box.min).length();
}

void clean_before_search(quill::TriMesh& mesh, double shortest)
{
    flip_skinny_triangles(mesh, 179, 10, false);
    collapse_short_edges(mesh, shortest);
    remove_isolated_vertices(mesh);
    remove_twin_triangles(mesh);
}

}  // namespace detail

std::vector<EFIntersection> find_self_intersections(quill::TriMesh& mesh, double mindist, double delta)
{
    remove_primitive_intersections(mesh, mindist, delta);
    return find_self_intersections_trusty(mesh, true);
}

namespace {

// Rounds that settle what gluing left behind, at most.
constexpr int settle_rounds = 3;

struct resolution
{
    bool cut = false;
    // Nothing was moved, the search found no crossing and the cut left the
    // mesh as it was searched: no near-contact closer than the near-contact
    // distance and no crossing is left.
    bool settled = false;
};

// One run of the stages: clean-ups, near-contact removal, the record search
// and, when the surface crosses itself or `force` is set, the cut, the
// classification, the deletion and the gluing.
resolution resolve(quill::TriMesh& mesh, int depth, bool force, double e, double m)
{
    // The stages below read elements by index.
    detail::collect_garbage(mesh);
    // The stages delete faces: every vertex's faces must be within reach of
    // rotation around it, or the kernel takes a vertex whose reachable faces
    // are gone for isolated while others still use it.
    mesh.split_unreached_fans();
    detail::clean_before_search(mesh, e);
    const bool moved = detail::remove_primitive_intersections_moving(mesh, 0.01 * m, m);
    std::vector<EFIntersection> records = find_self_intersections_trusty(mesh, true);
    resolution result;
    result.cut = !records.empty() || force;
    if (result.cut) {
        std::unique_ptr<detail::mesh_shape> searched;
        if (!moved && records.empty()) searched = std::make_unique<detail::mesh_shape>(mesh);
        const std::vector<retriangulation_t> retriangulations = retriangulate_faces(mesh, records);
        split_intersecting_primitives(mesh, retriangulations);
        mesh.split_unreached_fans();
        find_paths(mesh, records);
        std::vector<patch_t> patches = find_patches(mesh, records);
        classify_patches(mesh, patches, depth);
        delete_inside_faces(mesh);
        glue_cuts(mesh);
        result.settled = searched && *searched == detail::mesh_shape(mesh);
    }
    remove_intersection_properties(mesh);
    return result;
}

// Whether the glued surface still crosses itself or comes closer to itself
// than e somewhere.
bool unsettled(quill::TriMesh& mesh, double e)
{
    return has_degenerate_intersections(mesh, e) || !find_edge_face_intersections(mesh, true).empty();
}

}  // namespace

void fix_self_intersections(quill::TriMesh& mesh, int depth, bool force, bool skip_closed_check)
{
    // The checks after the cut read what the searches before it measured
    // whenever the mesh is still the same.
    const detail::search_memory_scope memory;
    const double diagonal = detail::box_diagonal(mesh);
    const double e = 1e-8 * diagonal;
    const double m = 1e-6 * diagonal;
    if (e == 0) {
        mesh.clear();
        return;
    }
    if (!skip_closed_check) detail::require_closed(mesh);

    const resolution first = resolve(mesh, depth, force, e, m);
    if (!first.cut) return;
    // A forced cut of a mesh that was already clean leaves nothing to settle:
    // the search has just found no near-contact closer than 0.01 m, and none
    // closer than e <= 0.01 m can be left either.
    if (first.settled && e <= 0.01 * m) return;
    // Where two surfaces overlapped in a film thinner than the near-contact
    // moves (faces lying in one plane), gluing leaves slivers of that width
    // whose new edges can pass closer than e to other parts. Edges up to ten
    // moves long are collapsed and the stages run again.
    //
    // The glued surface bounds the kept region, facing out for a depth of 0
    // or more and in for a negative one, so its own faces have depth 0 or -1
    // whatever depth was asked of the input. Asking -n again (the
    // intersection of n > 1 meshes) would delete every patch that a sliver's
    // cut separates, emptying the result.
    //
    // Caps the cut left on flat parts of the surface are folded away in
    // place before each look: they are near-contacts lying in one plane,
    // which the near-contact moves would only fold against their neighbours
    // (and the next cut keep as debris).
    const int glued_depth = depth < 0 ? -1 : 0;
    for (int round = 0;; ++round) {
        detail::fold_caps(mesh, e);
        if (round == settle_rounds || !unsettled(mesh, e)) break;
        collapse_short_edges(mesh, 10 * m);
        resolve(mesh, glued_depth, false, e, m);
    }
}

}  // namespace quillfab
