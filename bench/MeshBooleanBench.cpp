// The union of two closed spheres by self-intersection fixing (the two meshes
// appended, depth 0) side by side with CGAL's corefine_and_compute_union (the
// two meshes apart) and experimental::autorefine_and_remove_self_intersections
// (the two meshes appended), on the same input, in one run.
//
// Input: two UV spheres of about 100k triangles each (FENNIC_BOOLEAN_BENCH_
// TRIANGLES per sphere), radius 1, the second offset by half a radius and
// its tessellation turned by a fixed rotation, so that no two rings lie in
// one plane (general position; coplanar rings would be near-contacts every
// side has to treat specially). CGAL runs on its Epick kernel with
// Surface_mesh; each run works on a fresh copy made outside the timing.
//
// Counters:
//   peak_rss_MB   the growth of the process's peak resident size during the
//                 run (the peak is reset before each run through
//                 /proc/self/clear_refs, after freed heap went back to the
//                 system), heap of every allocator included
//   faces         of the result
//   volume        of the result (the same solid on every side)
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
#include "fab/intersections/self_intersections.h"
#include "fab/mesh/mesh_utils.h"
#include "quill/TriMesh.h"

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
    quill::TriMesh both;  // the two appended
};

const Input& the_input()
{
    static const std::unique_ptr<Input> input = [] {
        auto in = std::make_unique<Input>();
        const size_t triangles = benchenv::EnvSize("FENNIC_BOOLEAN_BENCH_TRIANGLES", 100000);
        // 2 n (n - 1) triangles for n rings and n segments.
        const int n = std::max(4, static_cast<int>(std::lround(std::sqrt(double(triangles) / 2))));
        add_sphere(in->first, n, n, Vec3(), Vec3(0, 0, 1), 0);
        add_sphere(in->second, n, n, Vec3(0.5, 0, 0), Vec3(0.3, 1, 0.7), 0.9);
        in->both = in->first;
        in->both.add_mesh(in->second);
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

void BM_FixSelfIntersectionsUnion(benchmark::State& state)
{
    const Input& in = the_input();
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<quill::TriMesh>(in.both);
        reset_peak();
        const double before = status_kb("VmRSS");
        state.ResumeTiming();
        bool valid = true;
        try {
            quillfab::fix_self_intersections(*mesh, 0, false);
        } catch (const std::exception&) {
            valid = false;
        }
        state.PauseTiming();
        report(state, before, mesh->n_faces(), quillfab::measure_volume(*mesh), valid);
        mesh.reset();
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

void BM_CgalAutorefineAndRemoveSelfIntersections(benchmark::State& state)
{
    const Input& in = the_input();
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<CgalMesh>(to_cgal(in.both));
        reset_peak();
        const double before = status_kb("VmRSS");
        state.ResumeTiming();
        const bool valid = PMP::experimental::autorefine_and_remove_self_intersections(*mesh);
        state.PauseTiming();
        report(state, before, mesh->number_of_faces(), valid ? PMP::volume(*mesh) : 0, valid);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_FixSelfIntersectionsUnion)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CgalCorefineAndComputeUnion)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CgalAutorefineAndRemoveSelfIntersections)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
