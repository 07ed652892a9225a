// The core triangle mesh against OpenMesh on the same work: build a grid,
// remove a fifth of its triangles at random (with the vertices they leave
// without triangles), then walk the one-ring of every remaining vertex.
// OpenMesh's garbage collection is timed on its own (our mesh compacts in a
// separate step that is not part of this comparison).
//
// Reported per run: the time of each phase, the total of the three shared
// phases per triangle, and the peak heap bytes per triangle (every allocation
// of the process is counted while the run lasts), plus our mesh's own memory
// estimate per triangle.
//
// The registered default is a 180k-triangle grid, a few seconds in all. For
// the full 2M-triangle comparison set FENNIC_MESH_BENCH_TRIANGLES=2000000 (any
// count; the grid side is chosen to match).

// OpenMesh's property vectors trip a false -Wmaybe-uninitialized inside the
// standard allocator once inlined here; the state must be set before the
// standard headers come in.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"

// ---- Heap accounting ------------------------------------------------------------------
// Every operator new of the process goes through here; live bytes use the size
// malloc actually reserved.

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

void* CountedNew(size_t nBytes, size_t nAlign = 0)
{
    void* p = CountedAlloc(nBytes, nAlign);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

}  // namespace

void* operator new(size_t n) { return CountedNew(n); }
void* operator new[](size_t n) { return CountedNew(n); }
void* operator new(size_t n, std::align_val_t a) { return CountedNew(n, static_cast<size_t>(a)); }
void* operator new[](size_t n, std::align_val_t a) { return CountedNew(n, static_cast<size_t>(a)); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return CountedAlloc(n, 0); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return CountedAlloc(n, 0); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { CountedFree(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { CountedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedFree(p); }

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point t0, Clock::time_point t1)
{
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// The triangles to remove: a fifth of the grid's triangle indices, drawn with
// a fixed seed, the same for both meshes (both number a grid's triangles in
// the order they were added).
std::vector<unsigned> RemovalOrder(unsigned nTriangles)
{
    std::vector<unsigned> ids(nTriangles);
    std::iota(ids.begin(), ids.end(), 0u);
    std::mt19937 random(20240601u);
    std::shuffle(ids.begin(), ids.end(), random);
    ids.resize(nTriangles / 5);
    return ids;
}

struct PhaseTimes
{
    double fBuild = 0;
    double fRemove = 0;
    double fWalk = 0;
    double fCollect = 0;
    size_t nRingEntries = 0;
    size_t nPeakBytes = 0;
    size_t nEstimate = 0;
};

void Report(benchmark::State& state, const PhaseTimes& times, unsigned nTriangles)
{
    const double fTotal = times.fBuild + times.fRemove + times.fWalk;
    state.SetIterationTime(fTotal / 1000.0);
    state.counters["triangles"] = nTriangles;
    state.counters["build_ms"] = times.fBuild;
    state.counters["remove_ms"] = times.fRemove;
    state.counters["walk_ms"] = times.fWalk;
    state.counters["total_ns_per_tri"] = fTotal * 1e6 / nTriangles;
    state.counters["peak_bytes_per_tri"] = double(times.nPeakBytes) / nTriangles;
    state.counters["ring_entries"] = double(times.nRingEntries);
    if (times.fCollect > 0) {
        state.counters["gc_ms"] = times.fCollect;
    }
    if (times.nEstimate > 0) {
        state.counters["estimate_bytes_per_tri"] = double(times.nEstimate) / nTriangles;
    }
}

void BM_MeshCore_VFTriangleMesh(benchmark::State& state, unsigned nSide)
{
    const unsigned nTriangles = 2 * nSide * nSide;
    const std::vector<unsigned> removal = RemovalOrder(nTriangles);
    for (auto _ : state) {
        PhaseTimes times;
        const size_t nStartBytes = g_nLiveBytes.load();
        g_nPeakBytes.store(nStartBytes);
        {
            Clock::time_point t0 = Clock::now();
            xgm::VFTriangleMesh mesh;
            for (unsigned j = 0; j <= nSide; ++j) {
                for (unsigned i = 0; i <= nSide; ++i) {
                    mesh.AppendVertex(Wm4::Vector3f(float(i), float(j), 0.0f));
                }
            }
            for (unsigned j = 0; j < nSide; ++j) {
                for (unsigned i = 0; i < nSide; ++i) {
                    const unsigned a = j * (nSide + 1) + i;
                    const unsigned c = a + nSide + 1;
                    mesh.AppendTriangle(a, a + 1, c + 1);
                    mesh.AppendTriangle(a, c + 1, c);
                }
            }
            Clock::time_point t1 = Clock::now();
            times.fBuild = Milliseconds(t0, t1);
            times.nEstimate = mesh.GetMemoryUsage();

            t0 = Clock::now();
            for (unsigned tID : removal) {
                mesh.RemoveTriangle(tID);
            }
            t1 = Clock::now();
            times.fRemove = Milliseconds(t0, t1);

            t0 = Clock::now();
            size_t nEntries = 0;
            uint64_t nChecksum = 0;
            for (auto it = mesh.VerticesBegin(), end = mesh.VerticesEnd(); it != end; ++it) {
                xgm::IMesh::VtxNbrIterator ring;
                ring.vID = *it;
                mesh.BeginVtxEdges(ring);
                for (unsigned n = mesh.GetNextVtxNeighbour(ring); n != xgm::IMesh::InvalidID;
                     n = mesh.GetNextVtxNeighbour(ring)) {
                    nChecksum += n;
                    ++nEntries;
                }
            }
            benchmark::DoNotOptimize(nChecksum);
            t1 = Clock::now();
            times.fWalk = Milliseconds(t0, t1);
            times.nRingEntries = nEntries;
        }
        times.nPeakBytes = g_nPeakBytes.load() - nStartBytes;
        Report(state, times, nTriangles);
    }
}

using OMesh = OpenMesh::TriMesh_ArrayKernelT<>;

void BM_MeshCore_OpenMesh(benchmark::State& state, unsigned nSide)
{
    const unsigned nTriangles = 2 * nSide * nSide;
    const std::vector<unsigned> removal = RemovalOrder(nTriangles);
    for (auto _ : state) {
        PhaseTimes times;
        const size_t nStartBytes = g_nLiveBytes.load();
        g_nPeakBytes.store(nStartBytes);
        {
            Clock::time_point t0 = Clock::now();
            OMesh mesh;
            mesh.request_vertex_status();
            mesh.request_edge_status();
            mesh.request_halfedge_status();
            mesh.request_face_status();
            std::vector<OMesh::VertexHandle> vertices;
            vertices.reserve(size_t(nSide + 1) * (nSide + 1));
            for (unsigned j = 0; j <= nSide; ++j) {
                for (unsigned i = 0; i <= nSide; ++i) {
                    vertices.push_back(mesh.add_vertex(OMesh::Point(float(i), float(j), 0.0f)));
                }
            }
            for (unsigned j = 0; j < nSide; ++j) {
                for (unsigned i = 0; i < nSide; ++i) {
                    const unsigned a = j * (nSide + 1) + i;
                    const unsigned c = a + nSide + 1;
                    mesh.add_face(vertices[a], vertices[a + 1], vertices[c + 1]);
                    mesh.add_face(vertices[a], vertices[c + 1], vertices[c]);
                }
            }
            Clock::time_point t1 = Clock::now();
            times.fBuild = Milliseconds(t0, t1);

            t0 = Clock::now();
            for (unsigned tID : removal) {
                mesh.delete_face(OMesh::FaceHandle(static_cast<int>(tID)), true);
            }
            t1 = Clock::now();
            times.fRemove = Milliseconds(t0, t1);

            t0 = Clock::now();
            size_t nEntries = 0;
            uint64_t nChecksum = 0;
            for (OMesh::VertexHandle v : mesh.vertices()) {
                for (OMesh::VertexHandle n : mesh.vv_range(v)) {
                    nChecksum += static_cast<unsigned>(n.idx());
                    ++nEntries;
                }
            }
            benchmark::DoNotOptimize(nChecksum);
            t1 = Clock::now();
            times.fWalk = Milliseconds(t0, t1);
            times.nRingEntries = nEntries;

            t0 = Clock::now();
            mesh.garbage_collection();
            t1 = Clock::now();
            times.fCollect = Milliseconds(t0, t1);
        }
        times.nPeakBytes = g_nPeakBytes.load() - nStartBytes;
        Report(state, times, nTriangles);
    }
}

// Grid side for about nTriangles triangles (2 side^2).
unsigned SideFor(double fTriangles)
{
    return std::max(1u, static_cast<unsigned>(std::lround(std::sqrt(fTriangles / 2.0))));
}

int RegisterMeshCoreBenchmarks()
{
    std::vector<unsigned> sides = {SideFor(180000)};
    if (const char* pCount = std::getenv("FENNIC_MESH_BENCH_TRIANGLES")) {
        const double fCount = std::atof(pCount);
        if (fCount >= 2) {
            sides = {SideFor(fCount)};
        }
    }
    for (unsigned nSide : sides) {
        const std::string sSize = std::to_string(2 * nSide * nSide);
        benchmark::RegisterBenchmark(("BM_MeshCore/VFTriangleMesh/" + sSize).c_str(), BM_MeshCore_VFTriangleMesh, nSide)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
        benchmark::RegisterBenchmark(("BM_MeshCore/OpenMesh/" + sSize).c_str(), BM_MeshCore_OpenMesh, nSide)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    }
    return 0;
}

const int g_nRegistered = RegisterMeshCoreBenchmarks();

}  // namespace
