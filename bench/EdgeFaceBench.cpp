// The edge-face intersection search of quillfab_geom over a self-intersecting
// mesh of about a million triangles, side by side with CGAL's
// Polygon_mesh_processing::self_intersections on the same mesh, in one run.
//
// Input: two bumpy latitude-longitude spheres that pass through each other,
// in one mesh (FENNIC_EF_BENCH_TRIANGLES changes the total size), copied
// vertex for vertex and face for face into a CGAL Surface_mesh.
//
// Benchmarks:
//   all     every record (ours: find_edge_face_intersections with first_only
//           false; CGAL: self_intersections, every pair of intersecting faces)
//   first   whether there is any (ours: first_only; CGAL: does_self_intersect)
//
// Counters:
//   found   records (ours: edge-face crossings) or face pairs (CGAL)
//   faces   the mesh's triangles

#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "BenchEnv.h"
#include "fab/intersections/edge_face_search.h"
#include "quill/TriMesh.h"

namespace {

using Vec3 = quill::Vector<double, 3>;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;
using CgalFace = boost::graph_traits<CgalMesh>::face_descriptor;

constexpr double kPi = 3.14159265358979323846;

Vec3 BumpyPoint(double theta, double phi)
{
    const Vec3 u(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
    const double r = 1 + 0.05 * std::sin(5 * u[0] + 1) * std::sin(4 * u[1] + 2) * std::sin(3 * u[2] + 0.5);
    return r * u;
}

// A closed sphere of 2 segments (rings - 1) triangles around the centre.
void AddSphere(quill::TriMesh& mesh, int rings, int segments, const Vec3& centre)
{
    using VH = OpenMesh::VertexHandle;
    const VH north = mesh.add_vertex(quill::to_ovec(centre + BumpyPoint(0, 0)));
    const VH south = mesh.add_vertex(quill::to_ovec(centre + BumpyPoint(kPi, 0)));
    std::vector<std::vector<VH>> row(rings - 1);
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
            row[r - 1].push_back(
                mesh.add_vertex(quill::to_ovec(centre + BumpyPoint(kPi * r / rings, 2 * kPi * s / segments))));
    for (int s = 0; s < segments; ++s) {
        const int t = (s + 1) % segments;
        mesh.add_face(north, row[0][s], row[0][t]);
        for (int r = 0; r + 1 < rings - 1; ++r) {
            mesh.add_face(row[r][s], row[r + 1][s], row[r + 1][t]);
            mesh.add_face(row[r][s], row[r + 1][t], row[r][t]);
        }
        mesh.add_face(south, row[rings - 2][t], row[rings - 2][s]);
    }
}

struct Input
{
    quill::TriMesh mesh;
    CgalMesh cgal;
};

Input& TheInput()
{
    static const std::unique_ptr<Input> input = [] {
        auto in = std::make_unique<Input>();
        const size_t triangles = benchenv::EnvSize("FENNIC_EF_BENCH_TRIANGLES", 1000000);
        // Each sphere has about 2 n^2 triangles for n rings and n segments.
        const int n = std::max(4, static_cast<int>(std::sqrt(static_cast<double>(triangles) / 4)));
        AddSphere(in->mesh, n, n, Vec3(0, 0, 0));
        AddSphere(in->mesh, n, n, Vec3(0.9, 0.3, 0.2));
        std::vector<CgalMesh::Vertex_index> vertices;
        vertices.reserve(in->mesh.n_vertices());
        for (auto v : in->mesh.vertices()) {
            const auto& p = in->mesh.point(v);
            vertices.push_back(in->cgal.add_vertex(Kernel::Point_3(p[0], p[1], p[2])));
        }
        for (auto f : in->mesh.faces()) {
            const auto c = in->mesh.vertex_handles(f);
            in->cgal.add_face(vertices[c[0].idx()], vertices[c[1].idx()], vertices[c[2].idx()]);
        }
        return in;
    }();
    return *input;
}

void BM_Ours_All(benchmark::State& state)
{
    Input& in = TheInput();
    size_t found = 0;
    for (auto _ : state) {
        const auto records = quillfab::find_edge_face_intersections(in.mesh, false);
        found = records.size();
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["found"] = static_cast<double>(found);
    state.counters["faces"] = static_cast<double>(in.mesh.n_faces());
}

void BM_Cgal_All(benchmark::State& state)
{
    Input& in = TheInput();
    size_t found = 0;
    for (auto _ : state) {
        std::vector<std::pair<CgalFace, CgalFace>> pairs;
        CGAL::Polygon_mesh_processing::self_intersections(in.cgal, std::back_inserter(pairs));
        found = pairs.size();
        benchmark::DoNotOptimize(pairs.data());
    }
    state.counters["found"] = static_cast<double>(found);
    state.counters["faces"] = static_cast<double>(in.cgal.number_of_faces());
}

void BM_Ours_First(benchmark::State& state)
{
    Input& in = TheInput();
    size_t found = 0;
    for (auto _ : state) found = quillfab::find_edge_face_intersections(in.mesh, true).size();
    state.counters["found"] = static_cast<double>(found);
}

void BM_Cgal_First(benchmark::State& state)
{
    Input& in = TheInput();
    bool found = false;
    for (auto _ : state) found = CGAL::Polygon_mesh_processing::does_self_intersect(in.cgal);
    state.counters["found"] = found ? 1 : 0;
}

BENCHMARK(BM_Ours_All)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Cgal_All)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Ours_First)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Cgal_First)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
