// Picking in the print session: Print3d::closest_object over one assembly of
// 20 turned UV spheres totalling about 1M triangles, with each object's
// bounding box and triangle tree already built (as they are after the first
// pick), beside CGAL's AABB tree closest_point over the same triangles (one
// tree over all, accelerate_distance_queries), on the same query points.
//
// The points lie around the spheres, at up to a sphere's diameter off their
// surfaces, as a pointer moving over the view gives them. "differ" counts
// queries whose nearest distance differs from CGAL's beyond 1e-9.
//
// Environment: FENNIC_PICK_BENCH_QUERIES (default 2000) points per run.

#include <benchmark/benchmark.h>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "BenchEnv.h"
#include "QuillSpheres.h"
#include "quill/PropManager.h"
#include "quill/TriMesh.h"
#include "quill/model/Assembly.h"
#include "quill/session/Print3d.h"
#include "quill/session/Print3dProps.h"
#include "quill/printers/PrinterSet.h"

namespace {

using V3 = quill::Vector<double, 3>;
using Kernel = CGAL::Simple_cartesian<double>;
using CgalTriangles = std::vector<Kernel::Triangle_3>;
using CgalPrimitive = CGAL::AABB_triangle_primitive<Kernel, CgalTriangles::const_iterator>;
using CgalTree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, CgalPrimitive>>;

constexpr int k_objects = 20;
constexpr int k_rings = 159;  // 2 * 158 * 158 = 49,928 triangles a sphere

struct Scene
{
    quill::Ref<quill::PrinterSet> set = quill::make_ref<quill::PrinterSet>();
    quill::Ref<quill::PropManager> manager = quill::make_ref<quill::PropManager>();
    quill::Ref<quill::Print3dProps> props = quill::make_ref<quill::Print3dProps>(*manager, *set);
    quill::PropRef<std::vector<quill::Ref<quill::Assembly>>> assemblies = quill::make_assemblies_prop();
    quill::Ref<quill::Print3d> session = quill::make_ref<quill::Print3d>(*props, assemblies);
    CgalTriangles triangles;
    std::unique_ptr<CgalTree> tree;
    std::vector<V3> queries;
    size_t faces = 0;

    Scene()
    {
        std::vector<quill::Ref<quill::Print3dObject>> objects;
        for (int i = 0; i < k_objects; ++i) {
            quill::Ref<quill::TriMesh> m = quill::make_ref<quill::TriMesh>();
            const V3 centre(3.0 * (i % 5), 3.0 * (i / 5), 0.0);
            fennic_bench::add_sphere(*m, k_rings, k_rings - 1, centre, V3(1, 1, 0), 0.3 * i);
            faces += m->n_faces();
            for (const auto f : m->faces()) {
                const auto t = m->triangle(f);
                triangles.emplace_back(Kernel::Point_3(t.x0[0], t.x0[1], t.x0[2]),
                                       Kernel::Point_3(t.x1[0], t.x1[1], t.x1[2]),
                                       Kernel::Point_3(t.x2[0], t.x2[1], t.x2[2]));
            }
            objects.push_back(quill::make_ref<quill::Print3dObject>(quill::Ref<const quill::TriMesh>(m), false));
        }
        assemblies->set({quill::make_ref<quill::Assembly>("spheres", set->get("MakerBot Replicator 2"), objects)});
        session->update_allowed_assembly_names("spheres");
        tree = std::make_unique<CgalTree>(triangles.begin(), triangles.end());
        tree->accelerate_distance_queries();

        std::mt19937 random(1446);
        std::uniform_real_distribution<double> x(-2.0, 14.0), y(-2.0, 11.0), z(-2.0, 2.0);
        const size_t n = benchenv::EnvSize("FENNIC_PICK_BENCH_QUERIES", 2000);
        for (size_t i = 0; i < n; ++i) queries.emplace_back(x(random), y(random), z(random));
        // The first pick builds every object's box and tree; later ones reuse them.
        for (const V3& q : queries) session->closest_object(q);
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

void BM_Print3dClosestObject(benchmark::State& state)
{
    Scene& s = scene();
    double sum = 0;
    for (auto _ : state) {
        for (const V3& q : s.queries) {
            const auto hit = s.session->closest_object(q);
            sum += (std::get<2>(hit) - q).length();
        }
    }
    benchmark::DoNotOptimize(sum);
    int differ = 0;
    for (const V3& q : s.queries) {
        const auto hit = s.session->closest_object(q);
        const Kernel::Point_3 p(q[0], q[1], q[2]);
        const double cgal = std::sqrt(CGAL::squared_distance(p, s.tree->closest_point(p)));
        if (std::abs((std::get<2>(hit) - q).length() - cgal) > 1e-9) ++differ;
    }
    state.counters["triangles"] = static_cast<double>(s.faces);
    state.counters["queries"] = static_cast<double>(s.queries.size());
    state.counters["differ"] = differ;
    state.counters["s_per_pick"] = benchmark::Counter(static_cast<double>(s.queries.size()),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

void BM_CgalAabbClosestPoint(benchmark::State& state)
{
    Scene& s = scene();
    double sum = 0;
    for (auto _ : state) {
        for (const V3& q : s.queries) {
            const Kernel::Point_3 p(q[0], q[1], q[2]);
            sum += CGAL::squared_distance(p, s.tree->closest_point(p));
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["triangles"] = static_cast<double>(s.faces);
    state.counters["queries"] = static_cast<double>(s.queries.size());
    state.counters["s_per_pick"] = benchmark::Counter(static_cast<double>(s.queries.size()),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

BENCHMARK(BM_Print3dClosestObject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalAabbClosestPoint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
