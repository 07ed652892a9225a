// quill_levelset's rasterize and dualcontour beside OpenVDB's meshToVolume
// and volumeToMesh on the same closed 100k-triangle torus at a spacing of
// 1/200 of its box diagonal.
//
//   ours:    quill::rasterize (signed, least reach: 1.001 cell diagonals),
//            quill::dualcontour of the result
//   OpenVDB: meshToLevelSet (half-width 2 voxels, about our reach),
//            volumeToMesh at 0; once on all threads, once on one thread
//
// Reported per run: the time of each phase, the process CPU time, and the
// peak heap bytes of the run (every operator new of the process counts).
// FENNIC_LEVELSET_GRID_BENCH_TRIANGLES sets another triangle count,
// FENNIC_LEVELSET_GRID_BENCH_RESOLUTION another diagonal / dx.

#include <benchmark/benchmark.h>

#include <openvdb/openvdb.h>
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "BenchEnv.h"
#include "HeapCounter.h"
#include "quill/Contour.h"
#include "quill/Rasterize.h"

namespace {

using Clock = std::chrono::steady_clock;
using TV = quill::Vector<double, 3>;

double Milliseconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

struct Input
{
    quill::Array<TV> points;
    quill::Array<quill::Vector<int, 3>> triangles;
    double dx = 0;
};

const Input& TheInput()
{
    static const Input input = [] {
        Input in;
        const size_t count = benchenv::EnvSize("FENNIC_LEVELSET_GRID_BENCH_TRIANGLES", 100000);
        const size_t resolution = benchenv::EnvSize("FENNIC_LEVELSET_GRID_BENCH_RESOLUTION", 200);
        const int minor = std::max(3, static_cast<int>(std::sqrt(count / 5.0)));
        const int major = std::max(3, static_cast<int>(count / (2 * minor)));
        const double R = 10, r = 3;
        for (int i = 0; i < major; ++i)
            for (int j = 0; j < minor; ++j) {
                const double u = 2 * M_PI * i / major, v = 2 * M_PI * j / minor;
                in.points.append(TV((R + r * std::cos(v)) * std::cos(u), (R + r * std::cos(v)) * std::sin(u), r * std::sin(v)));
            }
        for (int i = 0; i < major; ++i)
            for (int j = 0; j < minor; ++j) {
                const int a = i * minor + j, b = ((i + 1) % major) * minor + j;
                const int c = ((i + 1) % major) * minor + (j + 1) % minor, d = i * minor + (j + 1) % minor;
                in.triangles.append(quill::Vector<int, 3>(a, b, c));
                in.triangles.append(quill::Vector<int, 3>(a, c, d));
            }
        const double diag = std::sqrt(2 * (2 * (R + r)) * (2 * (R + r)) + (2 * r) * (2 * r));
        in.dx = diag / static_cast<double>(resolution);
        return in;
    }();
    return input;
}

struct Run
{
    double rasterize_ms = 0, contour_ms = 0, cpu_ms = 0;
    size_t peak = 0, cells = 0, faces = 0;
};

void Report(benchmark::State& state, const Run& run)
{
    state.counters["rasterize_ms"] = run.rasterize_ms;
    state.counters["contour_ms"] = run.contour_ms;
    state.counters["total_ms"] = run.rasterize_ms + run.contour_ms;
    state.counters["cpu_ms"] = run.cpu_ms;
    state.counters["peak_MB"] = double(run.peak) / (1 << 20);
    state.counters["cells_or_voxels"] = double(run.cells);
    state.counters["faces"] = double(run.faces);
    state.counters["triangles_in"] = double(TheInput().triangles.size());
}

void BM_Rasterize_Contour_Quill(benchmark::State& state)
{
    const Input& in = TheInput();
    const auto topology = quill::make_ref<quill::TriangleMesh>(in.triangles);
    for (auto _ : state) {
        Run run;
        const size_t start = g_nLiveBytes.load();
        g_nPeakBytes.store(start);
        {
            const double c0 = ProcessCpuMs();
            const auto t0 = Clock::now();
            const auto ls = quill::rasterize(*topology, in.points, in.dx, true, false, -1);
            const auto t1 = Clock::now();
            const auto mesh = quill::dualcontour(*ls->grid, ls->values);
            const auto t2 = Clock::now();
            run.cpu_ms = ProcessCpuMs() - c0;
            run.rasterize_ms = Milliseconds(t0, t1);
            run.contour_ms = Milliseconds(t1, t2);
            run.cells = size_t(ls->grid->cells());
            run.faces = size_t(std::get<0>(mesh)->elements.size());
        }
        run.peak = g_nPeakBytes.load() - start;
        Report(state, run);
    }
}

void RunOpenVDB(benchmark::State& state, int threads)
{
    openvdb::initialize();
    std::unique_ptr<tbb::global_control> limit;
    if (threads > 0) limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, threads);
    const Input& in = TheInput();
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles;
    for (const TV& p : in.points) points.emplace_back(float(p[0]), float(p[1]), float(p[2]));
    for (const auto& t : in.triangles) triangles.emplace_back(t[0], t[1], t[2]);
    for (auto _ : state) {
        Run run;
        const size_t start = g_nLiveBytes.load();
        g_nPeakBytes.store(start);
        {
            const double c0 = ProcessCpuMs();
            const auto t0 = Clock::now();
            const auto transform = openvdb::math::Transform::createLinearTransform(in.dx);
            auto grid = openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(*transform, points, triangles, 2.0f);
            const auto t1 = Clock::now();
            std::vector<openvdb::Vec3s> out_points;
            std::vector<openvdb::Vec3I> out_triangles;
            std::vector<openvdb::Vec4I> out_quads;
            openvdb::tools::volumeToMesh(*grid, out_points, out_triangles, out_quads, 0.0);
            const auto t2 = Clock::now();
            run.cpu_ms = ProcessCpuMs() - c0;
            run.rasterize_ms = Milliseconds(t0, t1);
            run.contour_ms = Milliseconds(t1, t2);
            run.cells = grid->activeVoxelCount();
            run.faces = out_triangles.size() + 2 * out_quads.size();
        }
        run.peak = g_nPeakBytes.load() - start;
        Report(state, run);
    }
}

void BM_MeshToVolume_VolumeToMesh_OpenVDB(benchmark::State& state)
{
    RunOpenVDB(state, 0);
}

void BM_MeshToVolume_VolumeToMesh_OpenVDB_OneThread(benchmark::State& state)
{
    RunOpenVDB(state, 1);
}

}  // namespace

BENCHMARK(BM_Rasterize_Contour_Quill)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MeshToVolume_VolumeToMesh_OpenVDB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MeshToVolume_VolumeToMesh_OpenVDB_OneThread)->Unit(benchmark::kMillisecond)->Iterations(3);
