// Bounding-box trees over a million triangles: quillfab::abb_tree_t<3,2> side
// by side with CGAL's AABB_tree, on the same triangles and the same queries,
// in one run.
//
// Input: a bumpy latitude-longitude sphere of about a million triangles
// (FENNIC_ABB_BENCH_TRIANGLES changes the size), as a triangle soup.
// Queries (FENNIC_ABB_BENCH_QUERIES, a million by default):
//   - closest: points within 5% of the radius off the surface; ours with an
//     unlimited distance, CGAL's closest_point_and_primitive;
//   - crossings: segments between two random points of the box; ours
//     ray_intersection (every triangle crossed, with point and parameter),
//     CGAL's all_intersections with a Segment_3.
// Build times include everything a first query needs (for CGAL the
// distance-query acceleration).
//
// Counters:
//   nodes_MB    memory of the tree's records (ours) / of the primitives and
//               nodes (CGAL, estimated from its node count)
//   found       crossings found in all queries (crossings), or the summed
//               distance to the nearest triangle (closest)
//   mismatches  (ours) queries whose nearest distance differs from CGAL's by
//               more than 1e-9

#include <benchmark/benchmark.h>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "BenchEnv.h"
#include "fab/basics/abb_tree.h"

namespace {

using Clock = std::chrono::steady_clock;
using Vec3 = quill::Vector<double, 3>;
using Triangle = quillfab::triangle_t<3>;
using Tree = quillfab::abb_tree_t<3, 2>;

using Kernel = CGAL::Simple_cartesian<double>;
using CgalTriangles = std::vector<Kernel::Triangle_3>;
using CgalPrimitive = CGAL::AABB_triangle_primitive<Kernel, CgalTriangles::const_iterator>;
using CgalTree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, CgalPrimitive>>;

constexpr double kPi = 3.14159265358979323846;

// ---- Input ----------------------------------------------------------------------------------

struct Input
{
    std::vector<Triangle> triangles;
    CgalTriangles cgal_triangles;
    std::vector<Vec3> points;                     // closest queries
    std::vector<std::pair<Vec3, Vec3>> segments;  // crossing queries
};

Vec3 SpherePoint(double theta, double phi)
{
    const Vec3 u(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
    const double r = 1 + 0.08 * std::sin(5 * u[0] + 1) * std::sin(4 * u[1] + 2) * std::sin(3 * u[2] + 0.5);
    return r * u;
}

Kernel::Point_3 ToCgal(const Vec3& p)
{
    return Kernel::Point_3(p[0], p[1], p[2]);
}

const Input& TheInput()
{
    static const std::unique_ptr<Input> input = [] {
        auto in = std::make_unique<Input>();
        const size_t wanted = benchenv::EnvSize("FENNIC_ABB_BENCH_TRIANGLES", 1000000);
        const int rings = std::max(4, int(std::sqrt(double(wanted) / 4)));
        const int segments = 2 * rings;
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                const double t0 = kPi * r / rings, t1 = kPi * (r + 1) / rings;
                const double p0 = 2 * kPi * s / segments, p1 = 2 * kPi * (s + 1) / segments;
                const Vec3 a = SpherePoint(t0, p0), b = SpherePoint(t1, p0), c = SpherePoint(t1, p1),
                           d = SpherePoint(t0, p1);
                if (r > 0) in->triangles.push_back({a, b, d});
                if (r + 1 < rings) in->triangles.push_back({b, c, d});
            }
        for (const Triangle& t : in->triangles)
            in->cgal_triangles.emplace_back(ToCgal(t.p0), ToCgal(t.p1), ToCgal(t.p2));

        std::mt19937 random(5);
        std::uniform_real_distribution<double> coordinate(-1.3, 1.3);
        auto point = [&] { return Vec3(coordinate(random), coordinate(random), coordinate(random)); };
        const size_t queries = benchenv::EnvSize("FENNIC_ABB_BENCH_QUERIES", 1000000);
        std::uniform_real_distribution<double> angle(0, 2 * kPi), height(-1, 1), band(-0.05, 0.05);
        for (size_t i = 0; i < queries; ++i) {
            const double z = height(random);
            const Vec3 p = SpherePoint(std::acos(z), angle(random));
            in->points.push_back((1 + band(random)) * p);
        }
        for (size_t i = 0; i < queries; ++i) in->segments.emplace_back(point(), point());
        return in;
    }();
    return *input;
}

// ---- Build ----------------------------------------------------------------------------------

void BM_Build_Quill(benchmark::State& state)
{
    const Input& input = TheInput();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Tree tree(input.triangles);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        state.counters["nodes_MB"] =
            double(tree.leaves.size() * sizeof(Tree::leaf_type) + tree.nonleaves.size() * sizeof(Tree::node_type)) /
            1e6;
    }
    state.counters["triangles"] = double(input.triangles.size());
}

void BM_Build_CgalAabbTree(benchmark::State& state)
{
    const Input& input = TheInput();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        CgalTree tree(input.cgal_triangles.begin(), input.cgal_triangles.end());
        tree.build();
        tree.accelerate_distance_queries();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        // One node per primitive pair (a box and two child pointers) plus the
        // primitive's iterator.
        state.counters["nodes_MB"] =
            double(tree.size() * (sizeof(CgalPrimitive) + (6 * sizeof(double) + 2 * sizeof(void*)))) / 1e6;
    }
    state.counters["triangles"] = double(input.triangles.size());
}

// ---- Queries --------------------------------------------------------------------------------

const Tree& OurTree()
{
    static const Tree tree(TheInput().triangles);
    return tree;
}

const CgalTree& TheCgalTree()
{
    static const std::unique_ptr<CgalTree> tree = [] {
        auto t = std::make_unique<CgalTree>(TheInput().cgal_triangles.begin(), TheInput().cgal_triangles.end());
        t->build();
        t->accelerate_distance_queries();
        return t;
    }();
    return *tree;
}

// The distance from each query point to CGAL's nearest point, for the
// agreement check (computed once, outside the timing).
const std::vector<double>& CgalDistances()
{
    static const std::vector<double> distances = [] {
        std::vector<double> d;
        for (const Vec3& p : TheInput().points)
            d.push_back(std::sqrt(CGAL::squared_distance(ToCgal(p), TheCgalTree().closest_point(ToCgal(p)))));
        return d;
    }();
    return distances;
}

void BM_Closest_Quill(benchmark::State& state)
{
    const Input& input = TheInput();
    const Tree& tree = OurTree();
    const std::vector<double>& reference = CgalDistances();
    const double inf = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        double sum = 0;
        int mismatches = 0;
        const auto t0 = Clock::now();
        std::vector<const Tree::leaf_type*> found(input.points.size());
        for (size_t i = 0; i < input.points.size(); ++i) found[i] = tree.closest(input.points[i], inf);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        for (size_t i = 0; i < input.points.size(); ++i) {
            const double d = quillfab::distance_to_point(input.points[i], *found[i]);
            sum += d;
            mismatches += std::fabs(d - reference[i]) > 1e-9;
        }
        state.counters["found"] = sum;
        state.counters["mismatches"] = mismatches;
    }
    state.SetItemsProcessed(int64_t(state.iterations() * input.points.size()));
}

void BM_Closest_CgalAabbTree(benchmark::State& state)
{
    const Input& input = TheInput();
    const CgalTree& tree = TheCgalTree();
    for (auto _ : state) {
        double sum = 0;
        const auto t0 = Clock::now();
        for (const Vec3& p : input.points) {
            const auto hit = tree.closest_point_and_primitive(ToCgal(p));
            benchmark::DoNotOptimize(hit);
            sum += std::sqrt(CGAL::squared_distance(ToCgal(p), hit.first));
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        state.counters["found"] = sum;
    }
    state.SetItemsProcessed(int64_t(state.iterations() * input.points.size()));
}

void BM_Crossings_Quill(benchmark::State& state)
{
    const Input& input = TheInput();
    const Tree& tree = OurTree();
    for (auto _ : state) {
        size_t crossings = 0;
        std::vector<quillfab::ray_intersection_result_t<3>> found;
        const auto t0 = Clock::now();
        for (const auto& s : input.segments) {
            found.clear();
            tree.ray_intersection(s.first, s.second, found);
            crossings += found.size();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        state.counters["found"] = double(crossings);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * input.segments.size()));
}

void BM_Crossings_CgalAabbTree(benchmark::State& state)
{
    const Input& input = TheInput();
    const CgalTree& tree = TheCgalTree();
    using Intersection = CgalTree::Intersection_and_primitive_id<Kernel::Segment_3>::Type;
    for (auto _ : state) {
        size_t crossings = 0;
        std::vector<Intersection> found;
        const auto t0 = Clock::now();
        for (const auto& s : input.segments) {
            found.clear();
            tree.all_intersections(Kernel::Segment_3(ToCgal(s.first), ToCgal(s.second)), std::back_inserter(found));
            crossings += found.size();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        state.counters["found"] = double(crossings);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * input.segments.size()));
}

}  // namespace

BENCHMARK(BM_Build_Quill)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Build_CgalAabbTree)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Closest_Quill)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Closest_CgalAabbTree)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Crossings_Quill)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Crossings_CgalAabbTree)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
