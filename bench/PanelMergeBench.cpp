// Panel unfolding: merging a closed mesh's one-face tours down to 4 panels
// under the length cost (seeded), and the self-intersection test of the
// panels' contours beside CGAL's Polygon_2::is_simple on the same contours.
//
// Input: icospheres of 320 and 1,280 faces and a latitude-longitude sphere
// of 2,400 faces (30 rings of 40, pole fans), radius 10.
//
// Counters:
//   faces     faces of the mesh
//   merges    merge steps made
//   contours  contours tested; agree: how many got the same answer from both

#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>

#include <cmath>
#include <vector>

#include "fab/panel/panel_set.h"
#include "fab/polygon/polygon.h"
#include "quill/Shapes.h"

namespace {

using quillfab::panel_set_t;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;

// Builds the closed sphere by hand. The poles are not among the rings, so 30 rings of 40 give
// 1,202 vertices, and 80 fan triangles plus 29 x 40 x 2 between the rings make 2,400 faces. At
// least one ring is needed, since the fans read the first and the last.
quill::Ref<quill::TriMesh> latitude_longitude_sphere(int rings, int segments, double radius)
{
    quill::Ref<quill::TriMesh> mesh = quill::make_ref<quill::TriMesh>();
    using Point = quill::TriMesh::Point;
    const auto north = mesh->add_vertex(Point(0, 0, radius));
    std::vector<std::vector<OpenMesh::VertexHandle>> ring(static_cast<size_t>(rings));
    for (int r = 0; r < rings; ++r) {
        // Dividing by rings + 1 keeps each ring off the poles: with 30 rings the angles run from
        // pi/31 to 30 pi/31.
        const double polar = M_PI * (r + 1) / (rings + 1);
        for (int s = 0; s < segments; ++s) {
            const double azimuth = 2 * M_PI * s / segments;
            ring[r].push_back(mesh->add_vertex(Point(radius * std::sin(polar) * std::cos(azimuth),
                                                     radius * std::sin(polar) * std::sin(azimuth),
                                                     radius * std::cos(polar))));
        }
    }
    const auto south = mesh->add_vertex(Point(0, 0, -radius));
    for (int s = 0; s < segments; ++s) {
        // The last column wraps to the first (s = 39 gives t = 0), so the sphere closes without a
        // seam of doubled vertices.
        const int t = (s + 1) % segments;
        mesh->add_face(north, ring[0][s], ring[0][t]);
        for (int r = 0; r + 1 < rings; ++r) {
            // The quad is split along the diagonal from ring[r][s] to ring[r + 1][t]. Both halves
            // wind counterclockwise seen from outside, as the pole fans do; a face wound the other
            // way would claim a half-edge that is already taken, and OpenMesh would not add it.
            mesh->add_face(ring[r][s], ring[r + 1][s], ring[r + 1][t]);
            mesh->add_face(ring[r][s], ring[r + 1][t], ring[r][t]);
        }
        mesh->add_face(ring[rings - 1][s], south, ring[rings - 1][t]);
    }
    return mesh;
}

// Any count other than 320 or 1280 falls through to the 2,400-face sphere, so a new benchmark
// argument needs a branch here.
quill::Ref<quill::TriMesh> input(int faces)
{
    if (faces == 320) return quill::sphere_mesh(2, quill::Vector<double, 3>(), 10.0);
    if (faces == 1280) return quill::sphere_mesh(3, quill::Vector<double, 3>(), 10.0);
    return latitude_longitude_sphere(30, 40, 10.0);
}

double length_cost(const panel_set_t::panel_ptr& panel)
{
    return panel->length();
}

void BM_PanelMerge(benchmark::State& state)
{
    const quill::Ref<quill::TriMesh> mesh = input(static_cast<int>(state.range(0)));
    size_t merges = 0;
    for (auto _ : state) {
        // Merging uses up the tours, so each iteration starts from a new set, and its construction
        // is part of the measured time.
        panel_set_t set{quill::Ptr<const quill::TriMesh>(mesh), &length_cost, 7};
        // The size is tested first, so no step is tried once 4 tours are left. A step that returns
        // false also ends the loop, possibly with more than 4 remaining.
        while (set.tours.size() > 4 && set.step_merge_tours()) {
        }
        merges = set.merges.size();
        benchmark::DoNotOptimize(set.tours.size());
    }
    state.counters["faces"] = static_cast<double>(mesh->n_faces());
    state.counters["merges"] = static_cast<double>(merges);
}
BENCHMARK(BM_PanelMerge)->Arg(320)->Arg(1280)->Arg(2400)->Unit(benchmark::kMillisecond);

// The contours of every panel the merge made on its way down to 4.
std::vector<quillfab::polygon_t> contours(int faces)
{
    const quill::Ref<quill::TriMesh> mesh = input(faces);
    panel_set_t set{quill::Ptr<const quill::TriMesh>(mesh), &length_cost, 7};
    while (set.tours.size() > 4 && set.step_merge_tours()) {
    }
    std::vector<quillfab::polygon_t> all;
    // Each merge record gives one contour, in merge order, including panels that a later merge
    // absorbed.
    for (const panel_set_t::merge_t& merge : set.merges) {
        quillfab::polygon_t contour;
        for (const quillfab::flat_point_t& point : merge.merged->border) contour.push_back(point.pos);
        all.push_back(contour);
    }
    return all;
}

void BM_ContourSelfIntersection(benchmark::State& state)
{
    const std::vector<quillfab::polygon_t> all = contours(static_cast<int>(state.range(0)));
    // The second argument picks which test is timed; the contours are the same for both.
    const bool cgal = state.range(1) != 0;
    std::vector<CGAL::Polygon_2<Kernel>> polygons;
    // The CGAL copies are made before the timed loop, so neither test pays for conversion, and
    // polygons[i] stays the counterpart of all[i].
    for (const quillfab::polygon_t& contour : all) {
        CGAL::Polygon_2<Kernel> polygon;
        for (const auto& p : contour) polygon.push_back(Kernel::Point_2(p.x(), p.y()));
        polygons.push_back(polygon);
    }
    int agree = 0;
    for (auto _ : state) {
        int crossing = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            // is_simple is negated so that both branches add 1 for a contour that crosses itself.
            crossing += cgal ? !polygons[i].is_simple() : quillfab::polygon_self_intersects(all[i]);
        }
        benchmark::DoNotOptimize(crossing);
    }
    // Agreement is counted outside the timing and runs both tests whichever one was timed.
    for (size_t i = 0; i < all.size(); ++i) {
        agree += quillfab::polygon_self_intersects(all[i]) == !polygons[i].is_simple() ? 1 : 0;
    }
    state.counters["contours"] = static_cast<double>(all.size());
    state.counters["agree"] = agree;
}
BENCHMARK(BM_ContourSelfIntersection)
    ->ArgsProduct({{320, 1280, 2400}, {0, 1}})
    ->ArgNames({"faces", "cgal"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

