// The sparse level set of quillfab_geom beside OpenVDB on the same work: the
// narrow-band distance field of a closed 200k-triangle torus at a grid
// spacing of diag / 300, an outward offset by four cells, and the extraction
// of the zero level as a mesh.
//
//   ours:    levelset_t (signed, default band of 1.001 cell diagonals),
//            offset(-d), extract_surface(0)
//   OpenVDB: meshToLevelSet (half-width 2 voxels, about our band),
//            LevelSetFilter::offset(-d), volumeToMesh at 0
//
// Reported per run: the time of each phase and the peak heap bytes (every
// operator new of the process counts while the run lasts; OpenVDB's threads
// run on oneTBB, our code on one thread). FENNIC_LEVELSET_BENCH_TRIANGLES sets
// another triangle count, FENNIC_LEVELSET_BENCH_RESOLUTION another diag / h.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <openvdb/openvdb.h>
#include <openvdb/tools/LevelSetFilter.h>
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <new>
#include <sstream>
#include <vector>

#include "BenchEnv.h"
#include "fab/levelset/levelset.h"
#include "quill/TriMesh.h"

// ---- Heap accounting ------------------------------------------------------------------

namespace {

std::atomic<size_t> g_nLiveBytes{0};
std::atomic<size_t> g_nPeakBytes{0};

void* CountedAlloc(size_t nBytes, size_t nAlign)
{
    void* p = nAlign > alignof(std::max_align_t) ? std::aligned_alloc(nAlign, (nBytes + nAlign - 1) / nAlign * nAlign)
                                                 : std::malloc(nBytes != 0 ? nBytes : 1);
    if (p == nullptr) {
        return nullptr;
    }
    const size_t nLive = g_nLiveBytes.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    size_t nPeak = g_nPeakBytes.load();
    while (nLive > nPeak && !g_nPeakBytes.compare_exchange_weak(nPeak, nLive)) {
    }
    return p;
}

void CountedFree(void* p)
{
    if (p != nullptr) {
        g_nLiveBytes.fetch_sub(malloc_usable_size(p));
        std::free(p);
    }
}

}  // namespace

void* operator new(size_t n)
{
    void* p = CountedAlloc(n, 0);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t n)
{
    return operator new(n);
}
void* operator new(size_t n, std::align_val_t a)
{
    void* p = CountedAlloc(n, static_cast<size_t>(a));
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t n, std::align_val_t a)
{
    return operator new(n, a);
}
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { CountedFree(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { CountedFree(p); }

namespace {

using Clock = std::chrono::steady_clock;
using V3 = quill::Vector<double, 3>;

double Milliseconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The shared input: a torus of about the requested number of triangles.
struct Input
{
    std::vector<V3> points;
    std::vector<std::array<int, 3>> triangles;
    double h = 0;
};

const Input& TheInput()
{
    static const Input input = [] {
        Input in;
        const size_t nTriangles = benchenv::EnvSize("FENNIC_LEVELSET_BENCH_TRIANGLES", 200000);
        const size_t nResolution = benchenv::EnvSize("FENNIC_LEVELSET_BENCH_RESOLUTION", 300);
        const int minor = std::max(3, static_cast<int>(std::sqrt(nTriangles / 5.0)));
        const int major = std::max(3, static_cast<int>(nTriangles / (2 * minor)));
        const double R = 10, r = 3;
        for (int i = 0; i < major; ++i)
            for (int j = 0; j < minor; ++j) {
                const double u = 2 * M_PI * i / major, v = 2 * M_PI * j / minor;
                in.points.push_back(V3((R + r * std::cos(v)) * std::cos(u), (R + r * std::cos(v)) * std::sin(u),
                                       r * std::sin(v)));
            }
        for (int i = 0; i < major; ++i)
            for (int j = 0; j < minor; ++j) {
                const int a = i * minor + j, b = ((i + 1) % major) * minor + j;
                const int c = ((i + 1) % major) * minor + (j + 1) % minor, d = i * minor + (j + 1) % minor;
                in.triangles.push_back({a, b, c});
                in.triangles.push_back({a, c, d});
            }
        const double diag = std::sqrt(2 * (2 * (R + r)) * (2 * (R + r)) + (2 * r) * (2 * r));
        in.h = diag / static_cast<double>(nResolution);
        return in;
    }();
    return input;
}

struct Phases
{
    double build = 0, offset = 0, extract = 0;
    size_t peak = 0, cells = 0, faces = 0;
};

void Report(benchmark::State& state, const Phases& p)
{
    state.counters["build_ms"] = p.build;
    state.counters["offset_ms"] = p.offset;
    state.counters["extract_ms"] = p.extract;
    state.counters["total_ms"] = p.build + p.offset + p.extract;
    state.counters["peak_MB"] = double(p.peak) / (1 << 20);
    state.counters["cells_or_voxels"] = double(p.cells);
    state.counters["faces"] = double(p.faces);
}

void BM_LevelSet_Quillfab(benchmark::State& state)
{
    const Input& in = TheInput();
    quill::TriMesh mesh;
    std::vector<OpenMesh::VertexHandle> v;
    for (const auto& p : in.points) v.push_back(mesh.add_vertex(quill::to_ovec(p)));
    for (const auto& t : in.triangles) mesh.add_face(v[t[0]], v[t[1]], v[t[2]]);
    // The progress lines would swamp the report.
    std::ostringstream sink;
    std::streambuf* const saved = std::cout.rdbuf(sink.rdbuf());
    for (auto _ : state) {
        Phases p;
        const size_t start = g_nLiveBytes.load();
        g_nPeakBytes.store(start);
        {
            auto t0 = Clock::now();
            quillfab::levelset_t ls(mesh, in.h, true);
            auto t1 = Clock::now();
            ls.offset(-4 * in.h, false);
            auto t2 = Clock::now();
            const auto surface = ls.extract_surface(0);
            auto t3 = Clock::now();
            p.build = Milliseconds(t0, t1);
            p.offset = Milliseconds(t1, t2);
            p.extract = Milliseconds(t2, t3);
            p.cells = ls.grid.size();
            p.faces = surface->n_faces();
        }
        p.peak = g_nPeakBytes.load() - start;
        sink.str("");
        Report(state, p);
    }
    std::cout.rdbuf(saved);
}

void BM_LevelSet_OpenVDB(benchmark::State& state)
{
    openvdb::initialize();
    const Input& in = TheInput();
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles;
    for (const auto& p : in.points) points.emplace_back(float(p[0]), float(p[1]), float(p[2]));
    for (const auto& t : in.triangles) triangles.emplace_back(t[0], t[1], t[2]);
    for (auto _ : state) {
        Phases p;
        const size_t start = g_nLiveBytes.load();
        g_nPeakBytes.store(start);
        {
            auto t0 = Clock::now();
            const auto transform = openvdb::math::Transform::createLinearTransform(in.h);
            auto grid = openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(*transform, points, triangles, 2.0f);
            auto t1 = Clock::now();
            openvdb::tools::LevelSetFilter<openvdb::FloatGrid> filter(*grid);
            filter.offset(static_cast<float>(-4 * in.h));
            auto t2 = Clock::now();
            std::vector<openvdb::Vec3s> out_points;
            std::vector<openvdb::Vec3I> out_triangles;
            std::vector<openvdb::Vec4I> out_quads;
            openvdb::tools::volumeToMesh(*grid, out_points, out_triangles, out_quads, 0.0);
            auto t3 = Clock::now();
            p.build = Milliseconds(t0, t1);
            p.offset = Milliseconds(t1, t2);
            p.extract = Milliseconds(t2, t3);
            p.cells = grid->activeVoxelCount();
            p.faces = out_triangles.size() + 2 * out_quads.size();
        }
        p.peak = g_nPeakBytes.load() - start;
        Report(state, p);
    }
}

}  // namespace

BENCHMARK(BM_LevelSet_Quillfab)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LevelSet_OpenVDB)->Unit(benchmark::kMillisecond)->Iterations(1);
