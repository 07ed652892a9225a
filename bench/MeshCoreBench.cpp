// The core triangle mesh against OpenMesh on the same work: build a grid,
// remove a fifth of its triangles at random (with the vertices they leave
// without triangles), then walk the one-ring of every remaining vertex.
// OpenMesh runs in its usual editing configuration, with status flags on
// vertices, edges, halfedges and faces (delete_face needs them). Its garbage
// collection is timed on its own, after the walks (our mesh compacts in a
// separate step that is not part of this comparison).
//
// One benchmark per size runs both meshes in every round, one after the
// other, with the order swapped from one round to the next, so that the load
// of a shared machine falls on both alike. Once both are built and thinned,
// the walks alternate between the two meshes FENNIC_MESH_BENCH_WALKS times
// (default 7), again swapping which goes first. Times are the thread's CPU
// time. Reported per mesh (prefix ours_ / om_): build and removal CPU time
// (means over the rounds), the walk's median over all walks, the heap held
// once the mesh is built (held_bytes_per_tri), the peak heap of its build,
// removal (and garbage collection) (peak_bytes_per_tri; every allocation of
// the process is counted, the other mesh's bytes left out) and, for ours, the
// mesh's own memory estimate. walk_ratio is the median of the ratios of
// neighbouring walks (ours / OpenMesh), walk_ratio_min and _max their range.
// The answers are compared: both walks must meet the same number of ring
// entries with the same sum of neighbour ids, else the benchmark fails.
//
// Registered sizes: grids of about 250k, 1M and 4M triangles.
// FENNIC_MESH_BENCH_TRIANGLES=N (or a comma-separated list) runs other sizes
// (the grid side is chosen to match); FENNIC_MESH_BENCH_ITERATIONS sets the
// number of interleaved rounds (default 3).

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
#include <memory>
#include <new>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "BenchEnv.h"
#include "mesh/core/VFTriangleMesh.h"

// ---- Heap accounting ------------------------------------------------------------------

#include "HeapCounter.h"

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
    double fCollect = 0;
    size_t nHeldBytes = 0;
    size_t nPeakBytes = 0;
    size_t nEstimate = 0;
};

// What a one-ring walk over every vertex met, and its CPU time.
struct WalkResult
{
    double fMs = 0;
    size_t nRingEntries = 0;
    uint64_t nRingChecksum = 0;
    size_t nVertices = 0;

    bool SameAnswer(const WalkResult& other) const
    {
        return nRingEntries == other.nRingEntries && nRingChecksum == other.nRingChecksum &&
               nVertices == other.nVertices;
    }
};

// Heap bytes allocated since nStartBytes, now.
size_t LiveSince(size_t nStartBytes)
{
    return g_nLiveBytes.load() - nStartBytes;
}

// Starts a peak measurement over the bytes allocated from now on.
size_t StartPeak()
{
    const size_t nStartBytes = g_nLiveBytes.load();
    g_nPeakBytes.store(nStartBytes);
    return nStartBytes;
}

std::unique_ptr<xgm::VFTriangleMesh> BuildVFTriangleMesh(unsigned nSide, const std::vector<unsigned>& removal,
                                                         PhaseTimes& times)
{
    const size_t nStartBytes = StartPeak();
    double t0 = ThreadCpuMs();
    auto pMesh = std::make_unique<xgm::VFTriangleMesh>();
    xgm::VFTriangleMesh& mesh = *pMesh;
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
    times.nPeakBytes = g_nPeakBytes.load() - nStartBytes;
    return pMesh;
}

WalkResult WalkVFTriangleMesh(const xgm::VFTriangleMesh& mesh)
{
    WalkResult walk;
    const double t0 = ThreadCpuMs();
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
    walk.fMs = ThreadCpuMs() - t0;
    walk.nRingEntries = nEntries;
    walk.nRingChecksum = nChecksum;
    walk.nVertices = mesh.GetVertexCount();
    return walk;
}

using OMesh = OpenMesh::TriMesh_ArrayKernelT<>;

std::unique_ptr<OMesh> BuildOpenMesh(unsigned nSide, const std::vector<unsigned>& removal, PhaseTimes& times)
{
    const size_t nStartBytes = StartPeak();
    double t0 = ThreadCpuMs();
    auto pMesh = std::make_unique<OMesh>();
    OMesh& mesh = *pMesh;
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
    times.nPeakBytes = g_nPeakBytes.load() - nStartBytes;
    return pMesh;
}

WalkResult WalkOpenMesh(const OMesh& mesh)
{
    WalkResult walk;
    const double t0 = ThreadCpuMs();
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
    walk.fMs = ThreadCpuMs() - t0;
    walk.nRingEntries = nEntries;
    walk.nRingChecksum = nChecksum;
    walk.nVertices = nVertices;
    return walk;
}

// OpenMesh's garbage collection, with its peak added onto the mesh's own bytes
// (nOwnBytes, what it held before).
void CollectOpenMesh(OMesh& mesh, size_t nOwnBytes, PhaseTimes& times)
{
    const size_t nStartBytes = StartPeak();
    const double t0 = ThreadCpuMs();
    mesh.garbage_collection();
    times.fCollect = ThreadCpuMs() - t0;
    times.nPeakBytes = std::max(times.nPeakBytes, nOwnBytes + (g_nPeakBytes.load() - nStartBytes));
}

double Median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Build and removal figures over the rounds, reported as means; walk times
// as medians.
struct PhaseSums
{
    double fBuild = 0, fRemove = 0, fCollect = 0, fHeld = 0, fPeak = 0, fEstimate = 0;
    std::vector<double> walks;
    int nRuns = 0;

    void Add(const PhaseTimes& t)
    {
        fBuild += t.fBuild;
        fRemove += t.fRemove;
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
        state.counters[sPrefix + "walk_ms"] = Median(walks);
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
    const size_t nWalks = std::max<size_t>(1, benchenv::EnvSize("FENNIC_MESH_BENCH_WALKS", 7));
    PhaseSums ours, peer;
    std::vector<double> ratios;
    bool bOursFirst = true;
    WalkResult answer;
    for (auto _ : state) {
        PhaseTimes a, b;
        std::unique_ptr<xgm::VFTriangleMesh> pOurs;
        std::unique_ptr<OMesh> pPeer;
        size_t nPeerBytes = 0;
        // Each mesh's held bytes are counted from its own start, so the other
        // mesh, when built first, is not in its figures.
        if (bOursFirst) {
            pOurs = BuildVFTriangleMesh(nSide, removal, a);
            const size_t nStart = g_nLiveBytes.load();
            pPeer = BuildOpenMesh(nSide, removal, b);
            nPeerBytes = LiveSince(nStart);
        } else {
            const size_t nStart = g_nLiveBytes.load();
            pPeer = BuildOpenMesh(nSide, removal, b);
            nPeerBytes = LiveSince(nStart);
            pOurs = BuildVFTriangleMesh(nSide, removal, a);
        }
        for (size_t k = 0; k < nWalks; ++k) {
            WalkResult x, y;
            if ((k % 2 == 0) == bOursFirst) {
                x = WalkVFTriangleMesh(*pOurs);
                y = WalkOpenMesh(*pPeer);
            } else {
                y = WalkOpenMesh(*pPeer);
                x = WalkVFTriangleMesh(*pOurs);
            }
            if (!x.SameAnswer(y)) {
                state.SkipWithError("the two meshes gave different one-rings");
                return;
            }
            answer = x;
            ours.walks.push_back(x.fMs);
            peer.walks.push_back(y.fMs);
            ratios.push_back(y.fMs > 0 ? x.fMs / y.fMs : 0.0);
        }
        pOurs.reset();
        CollectOpenMesh(*pPeer, nPeerBytes, b);
        pPeer.reset();
        bOursFirst = !bOursFirst;
        ours.Add(a);
        peer.Add(b);
    }
    state.counters["triangles"] = nTriangles;
    state.counters["ring_entries"] = double(answer.nRingEntries);
    state.counters["vertices"] = double(answer.nVertices);
    ours.Report(state, "ours_", nTriangles);
    peer.Report(state, "om_", nTriangles);
    state.counters["walk_ratio"] = Median(ratios);
    state.counters["walk_ratio_min"] = ratios.empty() ? 0.0 : *std::min_element(ratios.begin(), ratios.end());
    state.counters["walk_ratio_max"] = ratios.empty() ? 0.0 : *std::max_element(ratios.begin(), ratios.end());
    state.counters["held_ratio"] = peer.fHeld > 0 ? ours.fHeld / peer.fHeld : 0.0;
}

// Grid side for about nTriangles triangles (2 side^2).
unsigned SideFor(double fTriangles)
{
    return std::max(1u, static_cast<unsigned>(std::lround(std::sqrt(fTriangles / 2.0))));
}

int RegisterMeshCoreBenchmarks()
{
    std::vector<unsigned> sides = {SideFor(250000), SideFor(1000000), SideFor(4000000)};
    if (const char* pCounts = std::getenv("FENNIC_MESH_BENCH_TRIANGLES")) {
        std::vector<unsigned> chosen;
        for (const char* p = pCounts; *p != '\0';) {
            char* pEnd = nullptr;
            const double fCount = std::strtod(p, &pEnd);
            if (pEnd == p) {
                break;
            }
            if (fCount >= 2) {
                chosen.push_back(SideFor(fCount));
            }
            p = *pEnd == ',' ? pEnd + 1 : pEnd;
        }
        if (!chosen.empty()) {
            sides = chosen;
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
