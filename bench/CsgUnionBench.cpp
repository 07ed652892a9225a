// The print back end's union of two closed meshes (quill::csg_union: the two
// appended and cut along their intersections, depth 0 kept) beside CGAL's
// corefine_and_compute_union on the same two meshes, in one run.
//
// Input: two UV spheres of about 200k triangles each (FENNIC_CSG_UNION_BENCH_
// TRIANGLES per sphere), radius 1, the second offset by half a radius and its
// tessellation turned by a fixed rotation, so that no two rings lie in one
// plane. CGAL runs on its Epick kernel with Surface_mesh; each run works on a
// fresh copy made outside the timing (ours copies its operands itself, inside).
//
// Counters:
//   peak_rss_MB   the growth of the process's peak resident size during the
//                 run (reset before each run through /proc/self/clear_refs)
//   faces         of the result
//   volume        of the result (the same solid on both sides)
//   valid         1 when the method reports success (ours: no exception)

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchEnv.h"
#include "quill/TriMesh.h"
#include "quill/parts/MeshProcessing.h"

namespace {

using Vec3 = quill::Vector<double, 3>;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

constexpr double kPi = 3.14159265358979323846;

// ---- Peak resident size -------------------------------------------------------------------

// A field of /proc/self/status in kB ("VmHWM", "VmRSS"), 0 when unreadable.
double status_kb(const std::string& field)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, field.size() + 1, field + ":") == 0) return std::stod(line.substr(field.size() + 1));
    return 0;
}

// Returns freed heap to the system, then lowers the recorded peak to the
// current resident size, so that the next peak is the run's own.
void reset_peak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// ---- Input --------------------------------------------------------------------------------

// A unit UV sphere of 2 segments (rings - 1) triangles around the centre,
// its points turned by the rotation about the axis (a, b, c) by angle t.
void add_sphere(quill::TriMesh& mesh, int rings, int segments, const Vec3& centre, const Vec3& axis, double angle)
{
    using VH = OpenMesh::VertexHandle;
    const Vec3 k = axis.unit_vector();
    const auto turn = [&](const Vec3& p) {
        return p * std::cos(angle) + k.cross(p) * std::sin(angle) + k * (k.dot(p) * (1 - std::cos(angle)));
    };
    const auto at = [&](double theta, double phi) {
        return quill::to_ovec(
            centre + turn(Vec3(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta))));
    };
    const VH north = mesh.add_vertex(at(0, 0));
    const VH south = mesh.add_vertex(at(kPi, 0));
    std::vector<std::vector<VH>> row(rings - 1);
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < segments; ++s) row[r - 1].push_back(mesh.add_vertex(at(kPi * r / rings, 2 * kPi * s / segments)));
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

CgalMesh to_cgal(const quill::TriMesh& mesh)
{
    CgalMesh out;
    std::vector<CgalMesh::Vertex_index> vertices;
    vertices.reserve(mesh.n_vertices());
    for (const auto v : mesh.vertices()) {
        const auto& p = mesh.point(v);
        vertices.push_back(out.add_vertex(Kernel::Point_3(p[0], p[1], p[2])));
    }
    for (const auto f : mesh.faces()) {
        const auto c = mesh.vertex_handles(f);
        out.add_face(vertices[c[0].idx()], vertices[c[1].idx()], vertices[c[2].idx()]);
    }
    return out;
}

struct Input
{
    quill::TriMesh first;
    quill::TriMesh second;
};

const Input& the_input()
{
    static const std::unique_ptr<Input> input = [] {
        auto in = std::make_unique<Input>();
        const size_t triangles = benchenv::EnvSize("FENNIC_CSG_UNION_BENCH_TRIANGLES", 200000);
        // 2 n (n - 1) triangles for n rings and n segments.
        const int n = std::max(4, static_cast<int>(std::lround(std::sqrt(double(triangles) / 2))));
        add_sphere(in->first, n, n, Vec3(), Vec3(0, 0, 1), 0);
        add_sphere(in->second, n, n, Vec3(0.5, 0, 0), Vec3(0.3, 1, 0.7), 0.9);
        return in;
    }();
    return *input;
}

void report(benchmark::State& state, double rss_before_kb, size_t faces, double volume, bool valid)
{
    state.counters["peak_rss_MB"] = (status_kb("VmHWM") - rss_before_kb) / 1024;
    state.counters["faces"] = double(faces);
    state.counters["volume"] = volume;
    state.counters["valid"] = valid ? 1 : 0;
}

// ---- Ours ---------------------------------------------------------------------------------

void BM_CsgUnion(benchmark::State& state)
{
    const Input& in = the_input();
    for (auto _ : state) {
        state.PauseTiming();
        reset_peak();
        const double before = status_kb("VmRSS");
        state.ResumeTiming();
        bool valid = true;
        size_t faces = 0;
        double volume = 0;
        try {
            const auto u = quill::csg_union(in.first, in.second);
            state.PauseTiming();
            faces = u->n_faces();
            volume = u->volume();
            state.ResumeTiming();
        } catch (const std::exception&) {
            valid = false;
        }
        state.PauseTiming();
        report(state, before, faces, volume, valid);
        state.ResumeTiming();
    }
}

// ---- CGAL ---------------------------------------------------------------------------------

void BM_CgalCorefineAndComputeUnion(benchmark::State& state)
{
    const Input& in = the_input();
    for (auto _ : state) {
        state.PauseTiming();
        auto a = std::make_unique<CgalMesh>(to_cgal(in.first));
        auto b = std::make_unique<CgalMesh>(to_cgal(in.second));
        auto out = std::make_unique<CgalMesh>();
        reset_peak();
        const double before = status_kb("VmRSS");
        state.ResumeTiming();
        const bool valid = PMP::corefine_and_compute_union(*a, *b, *out);
        state.PauseTiming();
        report(state, before, out->number_of_faces(), valid ? PMP::volume(*out) : 0, valid);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_CsgUnion)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CgalCorefineAndComputeUnion)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
