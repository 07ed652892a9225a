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
#include "PeakResident.h"
#include "QuillSpheres.h"
#include "quill/TriMesh.h"
#include "quill/bridge/MeshProcessing.h"

namespace {

using Vec3 = quill::Vector<double, 3>;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

using fennic_bench::add_sphere;
using fennic_bench::reset_peak;
using fennic_bench::status_kb;

CgalMesh to_cgal(const quill::TriMesh& mesh) { return fennic_bench::to_cgal<CgalMesh>(mesh); }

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
