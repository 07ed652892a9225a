// The print back end's 3-D shrink-wrap (quill::shrinkwrap, as the repair
// fallback calls it: distance 0.001 x diagonal, one spacing of 0.0015 x
// diagonal as least and largest cell size, both tolerances 0.001) beside
// OpenVDB's meshToLevelSet + volumeToMesh on the same grid spacing, on one
// closed 500k-triangle torus (about 670 cells across).
//
// The wrap does more than the OpenVDB pair: a dilation and an erosion (two
// distance fields and two contours), two decimations and a repair; the
// pair is the floor of one field and one contour.
//
// Counters: the time, the faces made, the peak heap bytes of the run (every
// operator new of the process counts), and the growth of the process's peak
// resident size (VmHWM, reset before each run through /proc/self/clear_refs).
// FENNIC_SHRINKWRAP_BENCH_TRIANGLES sets another triangle count.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <openvdb/openvdb.h>
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "BenchEnv.h"
#include "HeapCounter.h"
#include "PeakResident.h"
#include "quill/TriMesh.h"
#include "quill/bridge/Shrinkwrap.h"

namespace {

using TV = quill::Vector<double, 3>;

using fennic_bench::reset_peak;
using fennic_bench::status_kb;

struct Input
{
    quill::Ref<quill::TriMesh> mesh = quill::make_ref<quill::TriMesh>();
    double diagonal = 0;
};

const Input& the_input()
{
    static const Input input = [] {
        Input in;
        const size_t count = benchenv::EnvSize("FENNIC_SHRINKWRAP_BENCH_TRIANGLES", 500000);
        const int minor = std::max(3, static_cast<int>(std::sqrt(count / 5.0)));
        const int major = std::max(3, static_cast<int>(count / (2 * minor)));
        const double R = 10, r = 3;
        std::vector<quill::TriMesh::VertexHandle> v;
        for (int i = 0; i < major; ++i)
            for (int j = 0; j < minor; ++j) {
                const double a = 2 * M_PI * i / major, b = 2 * M_PI * j / minor;
                v.push_back(in.mesh->add_vertex(quill::TriMesh::Point((R + r * std::cos(b)) * std::cos(a),
                                                                      (R + r * std::cos(b)) * std::sin(a), r * std::sin(b))));
            }
        for (int i = 0; i < major; ++i)
            for (int j = 0; j < minor; ++j) {
                const int a = i * minor + j, b = ((i + 1) % major) * minor + j;
                const int c = ((i + 1) % major) * minor + (j + 1) % minor, d = i * minor + (j + 1) % minor;
                in.mesh->add_face(v[a], v[b], v[c]);
                in.mesh->add_face(v[a], v[c], v[d]);
            }
        const auto box = in.mesh->bounding_box();
        in.diagonal = (box.max - box.min).length();
        return in;
    }();
    return input;
}

void report(benchmark::State& state, size_t start, double hwm_before, size_t faces)
{
    state.counters["peak_heap_MB"] = double(g_nPeakBytes.load() - start) / (1 << 20);
    state.counters["peak_rss_MB"] = (status_kb("VmHWM") - hwm_before) / 1024;
    state.counters["faces"] = double(faces);
    state.counters["triangles_in"] = double(the_input().mesh->n_faces());
    state.counters["dx"] = 0.0015 * the_input().diagonal;
}

void BM_Shrinkwrap(benchmark::State& state)
{
    const Input& in = the_input();
    const double spacing = 0.0015 * in.diagonal;
    for (auto _ : state) {
        state.PauseTiming();
        reset_peak();
        const double before = status_kb("VmRSS");
        const size_t start = g_nLiveBytes.load();
        g_nPeakBytes.store(start);
        state.ResumeTiming();
        const auto w = quill::shrinkwrap(*in.mesh, 0.001 * in.diagonal, spacing, spacing, 0.001, 0.001);
        state.PauseTiming();
        report(state, start, before, w->n_faces());
        state.ResumeTiming();
    }
}

void BM_MeshToLevelSet_VolumeToMesh_OpenVDB(benchmark::State& state)
{
    openvdb::initialize();
    const Input& in = the_input();
    const double spacing = 0.0015 * in.diagonal;
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles;
    for (const auto v : in.mesh->vertices()) {
        const auto& p = in.mesh->point(v);
        points.emplace_back(float(p[0]), float(p[1]), float(p[2]));
    }
    for (const auto f : in.mesh->faces()) {
        const auto c = in.mesh->vertex_handles(f);
        triangles.emplace_back(c[0].idx(), c[1].idx(), c[2].idx());
    }
    for (auto _ : state) {
        state.PauseTiming();
        reset_peak();
        const double before = status_kb("VmRSS");
        const size_t start = g_nLiveBytes.load();
        g_nPeakBytes.store(start);
        state.ResumeTiming();
        const auto transform = openvdb::math::Transform::createLinearTransform(spacing);
        auto grid = openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(*transform, points, triangles, 3.0f);
        std::vector<openvdb::Vec3s> out_points;
        std::vector<openvdb::Vec3I> out_triangles;
        std::vector<openvdb::Vec4I> out_quads;
        openvdb::tools::volumeToMesh(*grid, out_points, out_triangles, out_quads, 0.0);
        state.PauseTiming();
        report(state, start, before, out_triangles.size() + 2 * out_quads.size());
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_Shrinkwrap)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MeshToLevelSet_VolumeToMesh_OpenVDB)->Unit(benchmark::kMillisecond)->Iterations(1);
