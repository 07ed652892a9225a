// Distances over the surface of a dense mesh, as the thinness passes of the
// print back end ask for them, on a sphere of 1.3 M triangles (icosahedron
// refined 8 times; FENNIC_SURFACE_DISTANCE_REFINEMENTS changes it):
//   - ContourDistance: signed_distance_to_contour of the field z - 0.3, the
//     distance to a circle of latitude;
//   - SeededPropagation: propagate_geodesic_distance from the vertex seeds on
//     both sides of the same circle, as the thinness field makes them;
//   - PointSeed: geodesic_distance from one vertex (a seed at a corner of
//     face 0);
//   - PointSeedCgalHeat: the same distances by CGAL's heat method
//     (Heat_method_3, direct mode) from the same vertex, for reference.
// Only the distance call is timed (for CGAL: building its solver, which
// factors the mesh's matrices, and the estimate).
//
// Counters:
//   triangles   faces of the input
//   max_error   largest |computed - great-circle distance|, in radii, over
//               the vertices
//   peak_MB     heap in use at the peak of the call, beyond what was held
//               before it

#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <benchmark/benchmark.h>

#include <CGAL/Heat_method_3/Surface_mesh_geodesic_distances_3.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "BenchEnv.h"
#include "HeapCounter.h"
#include "quill/SurfaceDistance.h"
#include "quill/TriMesh.h"
#include "quill/Shapes.h"

namespace {

using TV = quill::Vector<double, 3>;
using VH = OpenMesh::VertexHandle;

const quill::TriMesh& sphere()
{
    static const quill::Ref<quill::TriMesh> mesh = quill::sphere_mesh(
        static_cast<int>(benchenv::EnvSize("FENNIC_SURFACE_DISTANCE_REFINEMENTS", 8)), TV(0, 0, 0), 1.0);
    return *mesh;
}

double polar(const TV& p) { return std::acos(std::max(-1.0, std::min(1.0, p[2] / std::sqrt(p.dot(p))))); }

const double kTheta0 = std::acos(0.3);

// Runs f once, returning the heap it used at its peak, in MB.
template <class F>
double peak_mb(F&& f)
{
    const size_t before = g_nLiveBytes.load();
    g_nPeakBytes.store(before);
    f();
    return static_cast<double>(g_nPeakBytes.load() - before) / (1024.0 * 1024.0);
}

// The largest error of per-vertex distances from vertex `source` against the
// great-circle distance on the unit sphere.
template <class Get>
double point_error(const quill::RawArray<const TV> X, int source, Get&& get)
{
    const TV p = X[source] / std::sqrt(X[source].dot(X[source]));
    double error = 0;
    for (int v = 0; v < X.size(); ++v) {
        const TV q = X[v] / std::sqrt(X[v].dot(X[v]));
        error = std::max(error, std::fabs(get(v) - std::acos(std::max(-1.0, std::min(1.0, q.dot(p))))));
    }
    return error;
}

void ContourDistance(benchmark::State& state)
{
    const quill::TriMesh& mesh = sphere();
    const quill::RawArray<const TV> X = mesh.X();
    quill::Field<double, VH> field(X.size());
    for (int v = 0; v < X.size(); ++v) field.flat[v] = X[v][2] - 0.3;
    quill::Field<double, VH> d;
    double peak = 0;
    for (auto _ : state) {
        peak = peak_mb([&] { d = quill::signed_distance_to_contour(mesh, field); });
        benchmark::DoNotOptimize(d.flat.data());
    }
    state.counters["peak_MB"] = peak;
    double error = 0;
    for (int v = 0; v < X.size(); ++v) error = std::max(error, std::fabs(d.flat[v] - (kTheta0 - polar(X[v]))));
    state.counters["triangles"] = static_cast<double>(mesh.n_faces());
    state.counters["max_error"] = error;
}

void SeededPropagation(benchmark::State& state)
{
    const quill::TriMesh& mesh = sphere();
    const quill::RawArray<const TV> X = mesh.X();
    quill::Hashtable<VH, double> seeds;
    for (const auto e : mesh.edges()) {
        const auto ends = mesh.vertex_handles(e);
        const double fa = X[ends[0].idx()][2] - 0.3, fb = X[ends[1].idx()][2] - 0.3;
        if ((fa > 0) == (fb > 0)) continue;
        const double t = fa / (fa - fb);
        const TV ab = X[ends[1].idx()] - X[ends[0].idx()];
        const double len = std::sqrt(ab.dot(ab));
        const auto offer = [&](VH v, double value) {
            auto it = seeds.find(v);
            if (it == seeds.end() || std::fabs(value) < std::fabs(it->second)) seeds[v] = value;
        };
        offer(ends[0], (fa > 0 ? 1 : -1) * len * t);
        offer(ends[1], (fb > 0 ? 1 : -1) * len * (1 - t));
    }
    quill::Hashtable<VH, double> d;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d = seeds;
        state.ResumeTiming();
        peak = peak_mb([&] { quill::propagate_geodesic_distance(mesh, d); });
        benchmark::DoNotOptimize(d.size());
    }
    state.counters["peak_MB"] = peak;
    double error = 0;
    for (int v = 0; v < X.size(); ++v) error = std::max(error, std::fabs(d.at(VH(v)) - (kTheta0 - polar(X[v]))));
    state.counters["triangles"] = static_cast<double>(mesh.n_faces());
    state.counters["max_error"] = error;
}

void PointSeed(benchmark::State& state)
{
    const quill::TriMesh& mesh = sphere();
    const quill::RawArray<const TV> X = mesh.X();
    const OpenMesh::FaceHandle f(0);
    const int source = mesh.vertex_handles(f)[0].idx();
    const std::vector<quill::SurfaceSeed> seeds{{TV(1, 0, 0), f}};
    quill::Hashtable<VH, double> d;
    double peak = 0;
    for (auto _ : state) {
        peak = peak_mb([&] { d = quill::geodesic_distance(mesh, seeds, {}, false); });
        benchmark::DoNotOptimize(d.size());
    }
    state.counters["triangles"] = static_cast<double>(mesh.n_faces());
    state.counters["max_error"] = point_error(X, source, [&](int v) { return d.at(VH(v)); });
    state.counters["peak_MB"] = peak;
}

void PointSeedCgalHeat(benchmark::State& state)
{
    using Kernel = CGAL::Simple_cartesian<double>;
    using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
    using Vertex = SurfaceMesh::Vertex_index;
    const quill::TriMesh& mesh = sphere();
    const quill::RawArray<const TV> X = mesh.X();
    SurfaceMesh sm;
    for (int v = 0; v < X.size(); ++v) sm.add_vertex(Kernel::Point_3(X[v][0], X[v][1], X[v][2]));
    for (const auto f : mesh.faces()) {
        const auto c = mesh.vertex_handles(f);
        sm.add_face(Vertex(c[0].idx()), Vertex(c[1].idx()), Vertex(c[2].idx()));
    }
    const int source = mesh.vertex_handles(OpenMesh::FaceHandle(0))[0].idx();
    auto distance = sm.add_property_map<Vertex, double>("v:distance", 0).first;
    double peak = 0;
    for (auto _ : state) {
        peak = peak_mb([&] {
            CGAL::Heat_method_3::Surface_mesh_geodesic_distances_3<SurfaceMesh, CGAL::Heat_method_3::Direct> heat(sm);
            heat.add_source(Vertex(source));
            heat.estimate_geodesic_distances(distance);
        });
        benchmark::DoNotOptimize(&distance[Vertex(0)]);
    }
    state.counters["triangles"] = static_cast<double>(sm.number_of_faces());
    state.counters["max_error"] = point_error(X, source, [&](int v) { return distance[Vertex(v)]; });
    state.counters["peak_MB"] = peak;
}

BENCHMARK(ContourDistance)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SeededPropagation)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PointSeed)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PointSeedCgalHeat)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
