/*
 * Pairs each suitable mesh face with the nearest parallel faces behind it and turns their overlap,
 * computed in two dimensions in the face's own frame, into plates. run_stages chains that search
 * with merging, filtering and growing; extract_plates calls it once, or twice around
 * adjust_plate_heights. The adjustment shifts face planes in the caller's mesh, so the second run
 * searches afresh instead of reusing the first plates.
 */
#include "fab/plate/plate_finding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <random>
#include <stdexcept>

#include "fab/cutting/part.h"
#include "fab/plate/plate_merging.h"
#include "fab/plate/polymesh.h"
#include "fab/plate/tolerant_order.h"
#include "fab/polygon/boolean.h"
#include "fab/polygon/offset.h"
#include "fab/polygon/simplify.h"

namespace quillfab {

namespace {

using vec3 = quill::Vector<double, 3>;
using plate_ptr = boost::shared_ptr<plate_t>;

pm_frame_t frame_of(const plate_axes_t& axes)
{
    pm_frame_t f;
    f.u = axes.u();
    f.v = axes.v();
    return f;
}

vec3 extents(const box_t<3>& b)
{
    if (b.min[0] > b.max[0]) return vec3(0, 0, 0);
    return b.max - b.min;
}

struct candidate_t
{
    double distance;
    pm_face_t* face;
};

std::vector<plate_ptr> run_stages(polymesh_t& mesh, int stop_after, double fraction)
{
    std::vector<plate_ptr> plates = find_plates(mesh);
    if (stop_after == 1) return plates;
    plates = merge_plates(plates);
    if (stop_after == 2) return plates;
    filter_plates(plates, fraction);
    if (stop_after == 3) return plates;
    grow_plates(mesh, plates);
    if (stop_after == 4) return plates;
    // Growth can make plates in one plane overlap that were apart before, hence the second merge.
    // Ids are renumbered only after it, so an earlier stop can return ids with gaps.
    plates = merge_plates(plates);
    for (std::size_t i = 0; i < plates.size(); ++i) plates[i]->id = static_cast<int>(i);
    return plates;
}

}  // namespace

boost::shared_ptr<polymesh_t> prepare_pmesh(const polymesh_t& mesh, double collapse_length,
                                            double orthogonal_tolerance, double parallel_tolerance,
                                            double distance_tolerance)
{
    boost::shared_ptr<polymesh_t> m(new polymesh_t(mesh));
    if (collapse_length > 0) m->collapse_short_edges(collapse_length);
    m->snap_to_orthogonal(orthogonal_tolerance, parallel_tolerance, 1e-12, 10);
    m->merge_adjacent_parallel_faces(1e-6);
    m->snap_to_coplanar(false, distance_tolerance, 1e-6);
    return m;
}

vec3 distinct_vector(const polymesh_t& mesh)
{
    // The fixed seed and the raw generator output, scaled to [-1, 1), give the same vector for the
    // same mesh in every run, which keeps plate orientation repeatable.
    std::mt19937 random(6322);
    const double scale = 2.0 / 4294967296.0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        vec3 v;
        for (int i = 0; i < 3; ++i) {
            double x;
            do {
                x = scale * static_cast<double>(static_cast<std::uint32_t>(random())) - 1;
            } while (x >= 1);
            v[i] = x;
        }
        const double l2 = v.squared_length();
        if (l2 > 1 || l2 < 0.1) continue;
        // The result is not a unit vector: l2 lies in [0.1, 1] here, so its length is at least 1.
        // find_plates uses only the sign of a dot product with it.
        v = v / (l2 * l2);
        bool distinct = true;
        for (const pm_face_t* f : mesh.faces) distinct = distinct && f->plane.n.cross(v).squared_length() >= 1e-6;
        if (distinct) return v;
    }
    throw std::runtime_error("plate::distinct_vector: failed to find a vector different from all plane normals");
}

double max_convex_edge_dot(const polymesh_t& mesh, const pm_face_t* face)
{
    double result = 0;
    const vec3 n = face->plane.n;
    for (const pm_edge_t* entry : face->loops) {
        const pm_edge_t* e = entry;
        do {
            const vec3 m = e->reverse->face->plane.n;
            // Walking along +x on a face with normal +z, a neighbour facing -y gives a negative
            // value and is convex, one facing +y a positive value and is skipped. A coplanar
            // neighbour gives 0 and counts with a dot of 1, so a face split into parallel pieces
            // fails the right-angle test; prepare_pmesh merges such pieces beforehand.
            if (n.dot(mesh.edge_vector(e).cross(m)) <= 0) result = std::max(result, std::abs(n.dot(m)));
            e = e->next;
        } while (e != entry);
    }
    return result;
}

std::vector<plate_ptr> find_plates(const polymesh_t& mesh)
{
    const vec3 ext = extents(mesh.box());
    const double smallest = std::min({ext[0], ext[1], ext[2]});
    const double small = smallest * 1e-5, grow = smallest * 1e-4;
    const vec3 dv = distinct_vector(mesh);
    int angles = 0, opposed = 0;
    double best_bad = 1.0;
    std::vector<plate_ptr> result;
    for (pm_face_t* F : mesh.faces) {
        const double bad = max_convex_edge_dot(mesh, F);
        if (bad > 1e-4) {
            best_bad = std::min(best_bad, bad);
            continue;
        }
        ++angles;
        plane_t P;
        P.x0 = F->plane.x0;
        P.n = -F->plane.n;
        const plate_axes_t axes = plane_axes(P);
        const pm_frame_t frame = frame_of(axes);
        const polygon_set_t base = mesh.faces_to_polygons(F, frame, true);

        std::vector<candidate_t> candidates;
        for (pm_face_t* G : mesh.faces) {
            if (F->plane.n.cross(G->plane.n).squared_length() >= 1e-8) continue;
            // Positive when G lies behind F: F at z = 3 facing up and G at z = 0 give 3. Requiring
            // more than small also leaves out F itself and faces coplanar with it.
            const double distance = (F->plane.x0 - G->plane.x0).dot(F->plane.n);
            if (distance > small) candidates.push_back({distance, G});
        }
        tolerant_sort(candidates, 1e-4, [](const candidate_t& c) { return c.distance; },
                      [](const candidate_t& c) { return c.face->id; });

        double best = std::numeric_limits<double>::infinity();
        polygon_set_t walls;
        for (const candidate_t& c : candidates) {
            // An overlapping face turned the same way as F also sets best, but adds no wall. With
            // such a face at distance 4 and an opposite one at 10, the loop stops at 10 with walls
            // empty and F makes no plate.
            if (c.distance > best + small) break;
            const bool opposite = F->plane.n.dot(c.face->plane.n) < 0;
            const polygon_set_t polys = mesh.faces_to_polygons(c.face, frame, !opposite);
            if (polygon_intersection(base, polygon_offset(polys, grow, false)).empty()) continue;
            best = std::min(best, c.distance);
            if (opposite) walls.insert(walls.end(), polys.begin(), polys.end());
        }
        if (!std::isfinite(best) || walls.empty()) continue;
        ++opposed;
        for (const auto& part : make_parts(polygon_intersection(base, walls), 0, 0, 0)) {
            // Drops pieces thicker than the side of a square of equal area. For a 0.75 x 4 x 20
            // board the wide faces pass (0.5625 against 80), while the edges (16 against 15) and
            // the ends (400 against 3) do not.
            if (best * best > signed_poly_area(part->polygons)) continue;
            plate_ptr plate(new plate_t(static_cast<int>(result.size()), P, axes, best,
                                        polygon_simplify(part->polygons, 1e-4)));
            // Both faces of a slab must yield the same normal, since merging compares normals with
            // their sign.
            if (plate->plane.n.dot(dv) < 0) plate = plate->flipped();
            result.push_back(plate);
        }
    }
    std::cout << "found " << result.size() << " initial plates" << std::endl;
    std::cout << "  planes with all orthogonal angles = " << angles << std::endl;
    std::cout << "  planes with an opposing plane = " << opposed << std::endl;
    std::cout << "  best bad angle dot = " << best_bad << std::endl;
    return result;
}

std::vector<plate_ptr> extract_plates(polymesh_t& mesh, int stop_after, bool adjust, double height, double fraction)
{
    std::vector<plate_ptr> plates = run_stages(mesh, stop_after, fraction);
    if (adjust) {
        adjust_plate_heights(mesh, plates, height);
        plates = run_stages(mesh, stop_after, fraction);
    }
    return plates;
}

// Both sides get half the change along their outward normals: going from 0.7 to 0.75 moves each
// out by 0.025, going from 0.8 to 0.75 moves each in by 0.025.
void adjust_plate_heights(polymesh_t& mesh, const std::vector<plate_ptr>& plates, double height)
{
    const vec3 ext = extents(mesh.box());
    const double tol = std::max({ext[0], ext[1], ext[2]}) * 0.001;
    mesh.compute_points();
    for (const auto& p : plates) {
        // Shrinking by tol keeps faces that merely touch the plate's outline from being moved.
        const polygon_set_t shrunk = polygon_offset(p->polygons, -tol, false);
        const pm_frame_t frame = frame_of(p->axes);
        const plane_t sides[2] = {{p->plane.x0, -p->plane.n}, {p->plane.x0 + p->plane.n * p->height, p->plane.n}};
        std::vector<pm_face_t*> moved;
        for (int s = 0; s < 2; ++s) {
            for (pm_face_t* G : mesh.faces) {
                if ((G->plane.n - sides[s].n).squared_length() > 1e-6) continue;
                if (std::abs((G->plane.x0 - sides[s].x0).dot(sides[s].n)) > tol) continue;
                if (polygon_intersection(shrunk, mesh.faces_to_polygons(G, frame, s == 0)).empty()) continue;
                moved.push_back(G);
            }
        }
        // Outlines are read from the positions before any face of this plate
        // moves.
        for (pm_face_t* G : moved) G->plane.x0 += G->plane.n * ((height - p->height) / 2);
    }
    // The stored positions no longer match the shifted planes, so they are dropped.
    mesh.points.clear();
}

}  // namespace quillfab
