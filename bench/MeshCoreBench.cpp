// The core triangle mesh against OpenMesh on the same work: build a grid,
// remove a fifth of its triangles at random (with the vertices they leave
// without triangles), then walk the one-ring of every remaining vertex.
// OpenMesh runs in its usual editing configuration, with status flags on
// vertices, edges, halfedges and faces (delete_face needs them). Its garbage
// collection is timed on its own (our mesh compacts in a separate step that is
// not part of this comparison).
//
// One benchmark per size runs both meshes in every iteration, one after the
// other, with the order swapped from one iteration to the next, so that the
// load of a shared machine falls on both alike. Times are the thread's CPU
// time. Reported per mesh (prefix ours_ / om_): each phase's CPU time, the
// heap held once the mesh is built (held_bytes_per_tri), the peak heap while
// the run lasts (peak_bytes_per_tri; every allocation of the process is
// counted) and, for ours, the mesh's own memory estimate. The answers are
// compared: both walks must meet the same number of ring entries with the
// same sum of neighbour ids, else the benchmark fails.
//
// The registered default is a 180k-triangle grid, a few seconds in all. For
// the full comparison set FENNIC_MESH_BENCH_TRIANGLES=1000000 (any count; the
// grid side is chosen to match); FENNIC_MESH_BENCH_ITERATIONS sets the number
// of interleaved rounds (default 3).

// OpenMesh's property vectors trip a false -Wmaybe-uninitialized inside the
// standard allocator once inlined here; the state must be set before the
// standard headers come in.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "BenchEnv.h"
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

// CPU time of the calling thread in milliseconds.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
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
    uint64_t nRingChecksum = 0;
    size_t nVertices = 0;
    size_t nHeldBytes = 0;
    size_t nPeakBytes = 0;
    size_t nEstimate = 0;
};

// Heap bytes allocated since nStartBytes, now.
size_t LiveSince(size_t nStartBytes)
{
    return g_nLiveBytes.load() - nStartBytes;
}

PhaseTimes RunVFTriangleMesh(unsigned nSide, const std::vector<unsigned>& removal)
{
    PhaseTimes times;
    const size_t nStartBytes = g_nLiveBytes.load();
    g_nPeakBytes.store(nStartBytes);
    {
        double t0 = ThreadCpuMs();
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
        double t1 = ThreadCpuMs();
        times.fBuild = t1 - t0;
        times.nHeldBytes = LiveSince(nStartBytes);
        times.nEstimate = mesh.GetMemoryUsage();

        t0 = ThreadCpuMs();
        for (unsigned tID : removal) {
            mesh.RemoveTriangle(tID);
        }
        t1 = ThreadCpuMs();
        times.fRemove = t1 - t0;

        t0 = ThreadCpuMs();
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
        t1 = ThreadCpuMs();
        times.fWalk = t1 - t0;
        times.nRingEntries = nEntries;
        times.nRingChecksum = nChecksum;
        times.nVertices = mesh.GetVertexCount();
    }
    times.nPeakBytes = g_nPeakBytes.load() - nStartBytes;
    return times;
}

using OMesh = OpenMesh::TriMesh_ArrayKernelT<>;

PhaseTimes RunOpenMesh(unsigned nSide, const std::vector<unsigned>& removal)
{
    PhaseTimes times;
    const size_t nStartBytes = g_nLiveBytes.load();
    g_nPeakBytes.store(nStartBytes);
    {
        double t0 = ThreadCpuMs();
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
        double t1 = ThreadCpuMs();
        times.fBuild = t1 - t0;
        // The handle list belongs to the benchmark, not to the mesh.
        times.nHeldBytes = LiveSince(nStartBytes) - vertices.capacity() * sizeof(OMesh::VertexHandle);

        t0 = ThreadCpuMs();
        for (unsigned tID : removal) {
            mesh.delete_face(OMesh::FaceHandle(static_cast<int>(tID)), true);
        }
        t1 = ThreadCpuMs();
        times.fRemove = t1 - t0;

        t0 = ThreadCpuMs();
        size_t nEntries = 0;
        uint64_t nChecksum = 0;
        size_t nVertices = 0;
        for (OMesh::VertexHandle v : mesh.vertices()) {
            ++nVertices;
            for (OMesh::VertexHandle n : mesh.vv_range(v)) {
                nChecksum += static_cast<unsigned>(n.idx());
                ++nEntries;
            }
        }
        benchmark::DoNotOptimize(nChecksum);
        t1 = ThreadCpuMs();
        times.fWalk = t1 - t0;
        times.nRingEntries = nEntries;
        times.nRingChecksum = nChecksum;
        times.nVertices = nVertices;

        t0 = ThreadCpuMs();
        mesh.garbage_collection();
        t1 = ThreadCpuMs();
        times.fCollect = t1 - t0;
    }
    times.nPeakBytes = g_nPeakBytes.load() - nStartBytes;
    return times;
}

// Sums of the phases over the iterations, reported as means.
struct PhaseSums
{
    double fBuild = 0, fRemove = 0, fWalk = 0, fCollect = 0, fHeld = 0, fPeak = 0, fEstimate = 0;
    int nRuns = 0;

    void Add(const PhaseTimes& t)
    {
        fBuild += t.fBuild;
        fRemove += t.fRemove;
        fWalk += t.fWalk;
        fCollect += t.fCollect;
        fHeld += double(t.nHeldBytes);
        fPeak += double(t.nPeakBytes);
        fEstimate += double(t.nEstimate);
        ++nRuns;
    }

    void Report(benchmark::State& state, const std::string& sPrefix, unsigned nTriangles) const
    {
        const double n = nRuns > 0 ? nRuns : 1;
        state.counters[sPrefix + "build_ms"] = fBuild / n;
        state.counters[sPrefix + "remove_ms"] = fRemove / n;
        state.counters[sPrefix + "walk_ms"] = fWalk / n;
        state.counters[sPrefix + "total_ns_per_tri"] = (fBuild + fRemove + fWalk) / n * 1e6 / nTriangles;
        state.counters[sPrefix + "held_bytes_per_tri"] = fHeld / n / nTriangles;
        state.counters[sPrefix + "peak_bytes_per_tri"] = fPeak / n / nTriangles;
        if (fCollect > 0) {
            state.counters[sPrefix + "gc_ms"] = fCollect / n;
        }
        if (fEstimate > 0) {
            state.counters[sPrefix + "estimate_bytes_per_tri"] = fEstimate / n / nTriangles;
        }
    }
};

void BM_MeshCore(benchmark::State& state, unsigned nSide)
{
    const unsigned nTriangles = 2 * nSide * nSide;
    const std::vector<unsigned> removal = RemovalOrder(nTriangles);
    PhaseSums ours, peer;
    bool bOursFirst = true;
    for (auto _ : state) {
        PhaseTimes a, b;
        if (bOursFirst) {
            a = RunVFTriangleMesh(nSide, removal);
            b = RunOpenMesh(nSide, removal);
        } else {
            b = RunOpenMesh(nSide, removal);
            a = RunVFTriangleMesh(nSide, removal);
        }
        bOursFirst = !bOursFirst;
        if (a.nRingEntries != b.nRingEntries || a.nVertices != b.nVertices ||
            a.nRingChecksum != b.nRingChecksum) {
            state.SkipWithError("the two meshes gave different one-rings");
            return;
        }
        ours.Add(a);
        peer.Add(b);
        state.counters["ring_entries"] = double(a.nRingEntries);
        state.counters["vertices"] = double(a.nVertices);
    }
    state.counters["triangles"] = nTriangles;
    ours.Report(state, "ours_", nTriangles);
    peer.Report(state, "om_", nTriangles);
    state.counters["walk_ratio"] = peer.fWalk > 0 ? ours.fWalk / peer.fWalk : 0.0;
    state.counters["held_ratio"] = peer.fHeld > 0 ? ours.fHeld / peer.fHeld : 0.0;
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
    const auto nRounds = static_cast<benchmark::IterationCount>(benchenv::EnvSize("FENNIC_MESH_BENCH_ITERATIONS", 3));
    for (unsigned nSide : sides) {
        const std::string sSize = std::to_string(2 * nSide * nSide);
        benchmark::RegisterBenchmark(("BM_MeshCore/VFTriangleMesh_vs_OpenMesh/" + sSize).c_str(), BM_MeshCore, nSide)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(nRounds);
    }
    return 0;
}

const int g_nRegistered = RegisterMeshCoreBenchmarks();

}  // namespace
