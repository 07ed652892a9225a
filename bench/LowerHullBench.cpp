// The support lower hull of a 1.3M-face sphere, and the sampled shadow volume
// (1,000 rays cast down from a Sobol pattern over the footprint) of a 100k-face
// torus beside CGAL's AABB_tree first hits on the same rays and triangles.
//
// Counters: faces of the hull, the volume found (the same on both sides of
// the shadow pair), and for the shadow pair the time of the rays alone
// (rays_ms) beside the tree's build (build_ms).
// FENNIC_LOWER_HULL_BENCH_REFINEMENTS sets another sphere (faces 20 x 4^n).

#include <benchmark/benchmark.h>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "BenchEnv.h"
#include "quill/Rotation.h"
#include "quill/SimplexTree.h"
#include "quill/Sobol.h"
#include "quill/TriMesh.h"
#include "quill/orient/LowerHull.h"
#include "quill/Shapes.h"

namespace {

using Clock = std::chrono::steady_clock;
using TV = quill::Vector<double, 3>;
using Kernel = CGAL::Simple_cartesian<double>;
using CgalTriangles = std::vector<Kernel::Triangle_3>;
using CgalPrimitive = CGAL::AABB_triangle_primitive<Kernel, CgalTriangles::const_iterator>;
using CgalTree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, CgalPrimitive>>;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

const quill::TriMesh& sphere()
{
    static const quill::Ref<quill::TriMesh> mesh = quill::sphere_mesh(
        static_cast<int>(benchenv::EnvSize("FENNIC_LOWER_HULL_BENCH_REFINEMENTS", 8)), TV(0, 0, 0), 10);
    return *mesh;
}

const quill::TriMesh& torus()
{
    static const quill::Ref<quill::TriMesh> mesh = [] {
        auto m = quill::make_ref<quill::TriMesh>();
        const int major = 316, minor = 158;  // 99,856 faces
        const double R = 10, r = 3;
        std::vector<quill::TriMesh::VertexHandle> v;
        for (int i = 0; i < major; ++i)
            for (int j = 0; j < minor; ++j) {
                const double a = 2 * M_PI * i / major, b = 2 * M_PI * j / minor;
                v.push_back(m->add_vertex(quill::TriMesh::Point((R + r * std::cos(b)) * std::cos(a),
                                                                (R + r * std::cos(b)) * std::sin(a), r * std::sin(b))));
            }
        for (int i = 0; i < major; ++i)
            for (int j = 0; j < minor; ++j) {
                const int a = i * minor + j, b = ((i + 1) % major) * minor + j;
                const int c = ((i + 1) % major) * minor + (j + 1) % minor, d = i * minor + (j + 1) % minor;
                m->add_face(v[a], v[b], v[c]);
                m->add_face(v[a], v[c], v[d]);
            }
        return m;
    }();
    return *mesh;
}

void BM_LowerHull(benchmark::State& state)
{
    const quill::TriMesh& mesh = sphere();
    for (auto _ : state) {
        const auto hull = quill::lower_hull(mesh, TV(0, 0, 1), 0, 0);
        state.counters["faces_in"] = double(mesh.n_faces());
        state.counters["faces"] = double(hull->n_faces());
        state.counters["volume"] = hull->volume();
    }
}

void BM_SampledShadowVolume(benchmark::State& state)
{
    const quill::TriMesh& mesh = torus();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const auto tree = quill::triangle_tree(mesh, 4);
        const auto t1 = Clock::now();
        const double volume = quill::sampled_shadow_volume(*tree, quill::Rotation(), 1000);
        const auto t2 = Clock::now();
        state.counters["build_ms"] = ms(t0, t1);
        state.counters["rays_ms"] = ms(t1, t2);
        state.counters["volume"] = volume;
    }
}

// The same rays as the shadow volume: a Sobol pattern over the footprint,
// from twice the box's height down, first hit by the tree.
void BM_CgalAabbFirstHits(benchmark::State& state)
{
    const quill::TriMesh& mesh = torus();
    const auto box = mesh.bounding_box();
    const TV lo = box.min, hi = box.max;
    const double top = hi[2] + (hi[2] - lo[2]);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        CgalTriangles triangles;
        triangles.reserve(mesh.n_faces());
        for (const auto f : mesh.faces()) {
            const auto t = mesh.triangle(f);
            triangles.emplace_back(Kernel::Point_3(t.x0[0], t.x0[1], t.x0[2]), Kernel::Point_3(t.x1[0], t.x1[1], t.x1[2]),
                                   Kernel::Point_3(t.x2[0], t.x2[1], t.x2[2]));
        }
        CgalTree tree(triangles.begin(), triangles.end());
        tree.accelerate_distance_queries();
        const auto t1 = Clock::now();
        quill::Sobol sobol(quill::Box<quill::Vector<double, 2>>(quill::Vector<double, 2>(lo[0], lo[1]),
                                                                quill::Vector<double, 2>(hi[0], hi[1])));
        double sum = 0;
        for (int i = 0; i < 1000; ++i) {
            const auto ab = sobol.vector();
            const Kernel::Ray_3 ray(Kernel::Point_3(ab[0], ab[1], top), Kernel::Vector_3(0, 0, -1));
            const auto hit = tree.first_intersection(ray);
            if (!hit) continue;
            if (const Kernel::Point_3* p = boost::get<Kernel::Point_3>(&hit->first)) sum += p->z() - lo[2];
        }
        const auto t2 = Clock::now();
        state.counters["build_ms"] = ms(t0, t1);
        state.counters["rays_ms"] = ms(t1, t2);
        state.counters["volume"] = (hi[0] - lo[0]) * (hi[1] - lo[1]) * sum / 1000;
    }
}

}  // namespace

BENCHMARK(BM_LowerHull)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SampledShadowVolume)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CgalAabbFirstHits)->Unit(benchmark::kMillisecond)->Iterations(3);
