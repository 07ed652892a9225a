// The crystal lattices' interior rasterizing beside OpenVDB's mesh-to-volume
// conversion with the interior filled, on the same closed 200k-triangle
// torus, at spacings that give about 1, 3 and 5 million interior cells.
//
//   ours:    cubic_crystal_t::rasterize (one jittered column query per
//            (x, y) through the triangles' box tree), and the stacked
//            close-packed lattice at the same node density
//   OpenVDB: meshToSignedDistanceField (its mesh-to-volume conversion)
//            with an exterior band of one voxel and the
//            interior filled (inBandWidth = FLT_MAX), once on all threads,
//            once on one thread
//
// Reported per run: the time, the cells or active voxels found, the peak heap
// bytes of the run (every operator new of the process counts) and the cap
// the lattice enforces (10,000,000 cells).
// FENNIC_CRYSTAL_BENCH_TRIANGLES sets another triangle count.

#include <benchmark/benchmark.h>

#include <openvdb/openvdb.h>
#include <openvdb/tools/MeshToVolume.h>
#include <tbb/global_control.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchEnv.h"
#include "HeapCounter.h"
#include "fab/crystal/cubic_crystal.h"
#include "fab/crystal/hcp_crystal.h"

namespace {

using Clock = std::chrono::steady_clock;
using Vec3 = quill::Vector<double, 3>;

constexpr double kR = 10, kr = 3;

struct Input
{
    std::vector<Vec3> points;
    std::vector<quill::Vector<int, 3>> faces;
    std::vector<quillfab::triangle_t<3>> triangles;
};

// A torus whose tube radius wobbles a little, so columns do not line up with
// rows of vertices.
const Input& TheInput()
{
    static const Input input = [] {
        Input in;
        const size_t count = benchenv::EnvSize("FENNIC_CRYSTAL_BENCH_TRIANGLES", 200000);
        const int minor = std::max(3, static_cast<int>(std::sqrt(count / 5.0)));
        const int major = std::max(3, static_cast<int>(count / (2 * minor)));
        for (int i = 0; i < major; ++i)
            for (int j = 0; j < minor; ++j) {
                const double u = 2 * M_PI * i / major, v = 2 * M_PI * j / minor;
                const double r = kr * (1 + 0.03 * std::sin(7 * u) * std::cos(5 * v));
                in.points.emplace_back((kR + r * std::cos(v)) * std::cos(u), (kR + r * std::cos(v)) * std::sin(u),
                                       r * std::sin(v));
            }
        for (int i = 0; i < major; ++i)
            for (int j = 0; j < minor; ++j) {
                const int a = i * minor + j, b = ((i + 1) % major) * minor + j;
                const int c = ((i + 1) % major) * minor + (j + 1) % minor, d = i * minor + (j + 1) % minor;
                in.faces.emplace_back(a, b, c);
                in.faces.emplace_back(a, c, d);
            }
        for (const auto& f : in.faces)
            in.triangles.push_back({in.points[f[0]], in.points[f[1]], in.points[f[2]]});
        return in;
    }();
    return input;
}

// The spacing at which the torus holds about `millions` million nodes of
// one per spacing^3.
double SpacingFor(int millions)
{
    const double volume = 2 * M_PI * M_PI * kR * kr * kr;
    return std::cbrt(volume / (millions * 1e6));
}

void Report(benchmark::State& state, double ms, size_t cells, size_t peak)
{
    state.counters["ms"] = ms;
    state.counters["cells_or_voxels"] = double(cells);
    state.counters["peak_MB"] = double(peak) / (1 << 20);
    state.counters["triangles_in"] = double(TheInput().triangles.size());
    state.counters["cap"] = 1e7;
}

template <class Lattice>
void RunLattice(benchmark::State& state, double spacing)
{
    const Input& in = TheInput();
    for (auto _ : state) {
        const size_t start = g_nLiveBytes.load();
        g_nPeakBytes.store(start);
        size_t cells = 0;
        double ms = 0;
        {
            const Lattice lattice(spacing, Vec3(0.013, -0.021, 0.007));
            const auto t0 = Clock::now();
            cells = lattice.rasterize(in.triangles).size();
            ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        }
        Report(state, ms, cells, g_nPeakBytes.load() - start);
    }
}

void BM_CubicRasterize(benchmark::State& state)
{
    RunLattice<quillfab::cubic_crystal_t>(state, SpacingFor(int(state.range(0))));
}

void BM_HcpRasterize(benchmark::State& state)
{
    // One node per spacing^3 / sqrt(2): the same node count as the cubic run.
    RunLattice<quillfab::hcp_crystal_t>(state, SpacingFor(int(state.range(0))) * std::pow(2.0, 1.0 / 6));
}

void RunOpenVDB(benchmark::State& state, int threads)
{
    openvdb::initialize();
    std::unique_ptr<tbb::global_control> limit;
    if (threads > 0)
        limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, threads);
    const Input& in = TheInput();
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles;
    std::vector<openvdb::Vec4I> quads;
    for (const Vec3& p : in.points)
        points.emplace_back(float(p[0]), float(p[1]), float(p[2]));
    for (const auto& f : in.faces)
        triangles.emplace_back(f[0], f[1], f[2]);
    const double dx = SpacingFor(int(state.range(0)));
    for (auto _ : state) {
        const size_t start = g_nLiveBytes.load();
        g_nPeakBytes.store(start);
        size_t voxels = 0;
        double ms = 0;
        {
            const auto t0 = Clock::now();
            const auto transform = openvdb::math::Transform::createLinearTransform(dx);
            const auto grid = openvdb::tools::meshToSignedDistanceField<openvdb::FloatGrid>(
                *transform, points, triangles, quads, 1.0f, FLT_MAX);
            ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            voxels = grid->activeVoxelCount();
        }
        Report(state, ms, voxels, g_nPeakBytes.load() - start);
    }
}

void BM_MeshToVolume_OpenVDB(benchmark::State& state)
{
    RunOpenVDB(state, 0);
}

void BM_MeshToVolume_OpenVDB_OneThread(benchmark::State& state)
{
    RunOpenVDB(state, 1);
}

}  // namespace

BENCHMARK(BM_CubicRasterize)->Arg(1)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_HcpRasterize)->Arg(1)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MeshToVolume_OpenVDB)->Arg(1)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MeshToVolume_OpenVDB_OneThread)->Arg(1)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(2);
