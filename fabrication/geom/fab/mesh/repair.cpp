#include "fab/mesh/repair.h"
#include "fab/mesh/detail/garbage.h"

#include <iostream>
#include <limits>

#include "fab/basics/bounding_box.h"
#include "fab/intersections/degenerate_intersections.h"
#include "fab/intersections/detail/search_memory.h"
#include "fab/intersections/edge_face_search.h"
#include "fab/intersections/primitive_removal.h"
#include "fab/intersections/self_intersections.h"
#include "fab/mesh/cleanup.h"
#include "fab/mesh/detail/repair_steps.h"
#include "fab/mesh/mesh_utils.h"
#include "fab/mesh/offset.h"
#include "fab/mesh/relax.h"
#include "fab/mesh/eat_thin_parts.h"

namespace quillfab {

using quill::TriMesh;

namespace {

template <class Box>
double diagonal(const Box& box)
{
    for (int i = 0; i < 3; ++i)
        if (!(box.min[i] <= box.max[i])) return 0;
    return (box.max - box.min).length();
}

size_t triangle_count(const TriMesh& mesh)
{
    size_t n = 0;
    for (auto f : mesh.faces()) {
        (void)f;
        ++n;
    }
    return n;
}

int eat(TriMesh& mesh, double size) { return eat_thin_parts(mesh, size, 1e-5, 1e-5); }

void fix(TriMesh& mesh, bool force) { fix_self_intersections(mesh, 0, force); }

// A degenerate contact closer than tolerance, or else an edge through a face.
bool still_bad(TriMesh& mesh, double tolerance)
{
    detail::collect_garbage(mesh);  // the edge-face search reads deleted edges too
    return has_degenerate_intersections(mesh, tolerance) || !find_edge_face_intersections(mesh, true).empty();
}

}  // namespace

namespace detail {

void final_fix(TriMesh& mesh, double thin, double u, int max_rounds)
{
    for (int round = 0; still_bad(mesh, 0.02 * u); ++round) {
        if (round == max_rounds)
            throw repair_error("mesh still has degeneracies or intersections after " + std::to_string(max_rounds) +
                               " rounds of fixing.");
        std::cout << "mesh still has degeneracies or intersections. Trying to fix..." << std::endl;
        eat(mesh, thin);
        remove_primitive_intersections(mesh, 0.05 * u, u);
        fix(mesh, false);
    }
}

}  // namespace detail

void repair_mesh(TriMesh& mesh, double bubble_fraction, double skinny_angle, double short_edge_fraction,
                 double offset_fraction)
{
    // A mesh without triangles bounds no solid: there is nothing to repair,
    // and nothing may be reported done.
    if (triangle_count(mesh) == 0) throw repair_error("repair_mesh: the mesh has no triangles to repair.");
    // Later checks of a mesh that an earlier search found free of crossings,
    // and that no step has changed since, are answered without searching.
    const detail::search_memory_scope memory;

    // Close and orient.
    remove_isolated_vertices(mesh);
    mesh.fill_holes(std::numeric_limits<double>::max());
    double volume = measure_volume(mesh);
    if (volume < 0) {
        flip_mesh(mesh);
        volume = -volume;
    }

    // Clean up bubbles, skinny triangles, short edges and poor shapes.
    const double bubble = bubble_fraction * volume;
    remove_bubbles(mesh, bubble);
    flip_skinny_triangles(mesh, skinny_angle, 10, false);
    const double size = diagonal(bounding_box(mesh));
    collapse_short_edges(mesh, size * short_edge_fraction);
    relax_acceptable(mesh, 1.0, short_edge_fraction);
    if (offset_fraction != 0) offset_mesh_approximate(mesh, size * offset_fraction, 1, false, 2.0);

    // Thin parts and self-intersections.
    const double thin = short_edge_fraction > 2 * offset_fraction ? short_edge_fraction : 2 * offset_fraction;
    eat(mesh, thin);
    fix(mesh, true);
    remove_bubbles(mesh, bubble);
    const bool reshaped = relax_acceptable(mesh, 1.0, short_edge_fraction);
    if (offset_fraction != 0) {
        offset_mesh_approximate(mesh, -size * offset_fraction, 1, false, 2.0);
        fix(mesh, false);
    } else if (reshaped) {
        fix(mesh, false);
    }
    if (eat(mesh, thin) != 0) fix(mesh, false);
    remove_bubbles(mesh, bubble);

    // Final fix, in a bounded number of rounds.
    detail::final_fix(mesh, thin, 1e-6 * diagonal(mesh.bounding_box()), repair_final_rounds);

    // An empty result is no repair: say why nothing solid is left.
    if (triangle_count(mesh) == 0) {
        if (!(volume > 1e-12 * size * size * size))
            throw repair_error(
                "repair_mesh: nothing solid is left: the mesh encloses no volume once its holes are closed (an open "
                "sheet or a flat surface).");
        throw repair_error(
            "repair_mesh: nothing solid is left: every part of the mesh was thinner than the thin-part size or a "
            "bubble.");
    }
    std::cout << "repair done." << std::endl;
}

}  // namespace quillfab
