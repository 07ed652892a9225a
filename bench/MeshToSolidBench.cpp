// Voxel make-solid of the geometry library beside OpenVDB on the same work: a
// closed 200k-triangle torus made solid on a grid of 256 cells along its
// largest side, and the surface extracted again at the same level.
//
//   ours:    MeshToSolid (mode 0: rasterize with a signed-distance band,
//            extract with the implicit polygonizer at 256 cubes), on the
//            calling thread and with four workers for the block jobs
//   OpenVDB: tools::meshToVolume (signed distances, 3 voxels each side) and
//            tools::volumeToMesh at 0, voxel size = our cell size (oneTBB);
//            BM_MakeSolid_OpenVDBToMesh also turns its arrays into the mesh
//            make solid returns (a GSurface's mesh with its adjacency)
//
// Reported per run: the time of each stage, the process CPU time of the whole
// (total_cpu_ms, every thread counted), the result's triangle count, a
// check sum of our result (equal sums: the same mesh), the peak heap of the
// timed work beyond what the run held before it (peak_MB; every operator new
// of the process counts, worker threads included) and the Hausdorff distance
// between the input and the result (the larger of the two one-sided largest
// vertex-to-surface distances), in cells; and the volume the result encloses
// with, for ours, whether it is closed. For ours also the peak of each stage
// (rasterize_peak_MB up to the meshing, mesh_peak_MB from there on), beyond
// what the run held before it, and the size of the band grid it keeps;
// held_MB is what the run still holds at its end (for ours the result and the
// band grid, for the peer its grid and arrays, or its mesh).
// FENNIC_SOLID_BENCH_TRIANGLES sets another triangle count,
// FENNIC_SOLID_BENCH_RESOLUTION another grid resolution.
// BM_MakeSolid_PeakSideBySide sets the peaks of the two side by side at 50k,
// 200k and 800k triangles on one grid, with the bound the polygonizer's
// result sets (see there).

#include <benchmark/benchmark.h>

#include <openvdb/openvdb.h>
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchEnv.h"
#include "HeapCounter.h"
#include "base/ProgressMonitor.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshToSolid.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/ParallelJobs.h"

namespace {

using Clock = std::chrono::steady_clock;
using V3f = Wm4::Vector3f;

double Milliseconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Processor time of the whole process (every thread), in milliseconds: on a
// shared machine the wall clock of a pinned run also counts the time others
// held the core.
double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The shared input: a torus of about the requested number of triangles.
std::unique_ptr<xgm::GSurface> MakeTorus(size_t nTriangles)
{
    auto pSurface = std::make_unique<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const int minor = std::max(3, static_cast<int>(std::sqrt(nTriangles / 5.0)));
    const int major = std::max(3, static_cast<int>(nTriangles / (2 * minor)));
    const float R = 10, r = 3;
    for (int i = 0; i < major; ++i) {
        for (int j = 0; j < minor; ++j) {
            const float u = 2 * float(M_PI) * i / major, v = 2 * float(M_PI) * j / minor;
            mesh.AppendVertex(V3f((R + r * std::cos(v)) * std::cos(u), (R + r * std::cos(v)) * std::sin(u), r * std::sin(v)));
        }
    }
    for (int i = 0; i < major; ++i) {
        for (int j = 0; j < minor; ++j) {
            const unsigned a = i * minor + j, b = ((i + 1) % major) * minor + j;
            const unsigned c = ((i + 1) % major) * minor + (j + 1) % minor, d = i * minor + (j + 1) % minor;
            mesh.AppendTriangle(a, b, c);
            mesh.AppendTriangle(a, c, d);
        }
    }
    return pSurface;
}

xgm::GSurface& TheInput()
{
    static const std::unique_ptr<xgm::GSurface> pInput =
        MakeTorus(benchenv::EnvSize("FENNIC_SOLID_BENCH_TRIANGLES", 200000));
    return *pInput;
}

int TheResolution()
{
    return static_cast<int>(benchenv::EnvSize("FENNIC_SOLID_BENCH_RESOLUTION", 256));
}

// Largest distance from a vertex of `from` to the surface `to`.
float MaxVertexDistance(const xgm::VFTriangleMesh& from, xgm::GSurface& to)
{
    float fMax = 0.0f;
    for (unsigned vID = 0; vID < from.GetMaxVertexID(); ++vID) {
        if (from.IsVertex(vID)) {
            V3f p, q;
            unsigned tID;
            from.GetVertex(vID, p);
            if (to.GetOctree().FindNearestPoint(p, q, tID)) {
                fMax = std::max(fMax, (p - q).Length());
            }
        }
    }
    return fMax;
}

// A check sum of the vertex positions and triangles in id order (24 bits, so
// that the counter shows it exactly): equal sums mean the same mesh.
double MeshSum(const xgm::VFTriangleMesh& mesh)
{
    uint32_t nHash = 2166136261u;
    const auto add = [&](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            nHash = (nHash ^ static_cast<const unsigned char*>(p)[i]) * 16777619u;
        }
    };
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (mesh.IsVertex(vID)) {
            const V3f& p = mesh.GetVertexRef(vID);
            add(&p, sizeof(p));
        }
    }
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (mesh.IsTriangle(tID)) {
            add(mesh.GetTriangle(tID), 3 * sizeof(unsigned));
        }
    }
    return double(nHash & 0xFFFFFFu);
}

// The signed volume enclosed by the triangles (positive when wound outwards).
double EnclosedVolume(const xgm::VFTriangleMesh& mesh)
{
    double fSix = 0.0;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (mesh.IsTriangle(tID)) {
            Wm4::Vector3d v[3];
            mesh.GetTriVertices(tID, v);
            fSix += v[0].Dot(v[1].Cross(v[2]));
        }
    }
    return fSix / 6.0;
}

float Hausdorff(xgm::GSurface& a, xgm::GSurface& b)
{
    return std::max(MaxVertexDistance(*a.GetMesh(), b), MaxVertexDistance(*b.GetMesh(), a));
}

// Notes the time at which each stage text first appears.
class StageClock : public xgm::ProgressMonitor
{
public:
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override {}
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string& sText) override
    {
        if (std::find(vStages.begin(), vStages.end(), sText) == vStages.end()) {
            vStages.push_back(sText);
            vTimes.push_back(Clock::now());
            if (sText == "Meshing...") {
                // The peak so far is the grid's; the meshing's starts afresh.
                nPeakBeforeMeshing = g_nPeakBytes.exchange(g_nLiveBytes.load());
            }
        }
    }
    // From the first text of one stage to that of another (or to tEnd when
    // sTo is empty or never came).
    double BetweenMs(const std::string& sFrom, const std::string& sTo, Clock::time_point tEnd) const
    {
        const auto itFrom = std::find(vStages.begin(), vStages.end(), sFrom);
        const auto itTo = std::find(vStages.begin(), vStages.end(), sTo);
        if (itFrom == vStages.end()) {
            return 0.0;
        }
        const Clock::time_point tTo = itTo == vStages.end() ? tEnd : vTimes[size_t(itTo - vStages.begin())];
        return Milliseconds(vTimes[size_t(itFrom - vStages.begin())], tTo);
    }
    std::vector<std::string> vStages;
    std::vector<Clock::time_point> vTimes;
    size_t nPeakBeforeMeshing = 0;
};

// Runs the blocks on worker threads, each with its own block data: each
// worker takes the next block not yet taken, or (bRanges) one contiguous
// range of the blocks, as the tools' job manager does, where a job whose
// heavy blocks sit together keeps one worker busy while the others wait.
class ThreadedJobManager : public xgm::IParallelJobManager
{
public:
    explicit ThreadedJobManager(unsigned nThreads, bool bRanges = false) : m_nThreads(nThreads), m_bRanges(bRanges) {}
    bool RunJob(xgm::ISimpleBlockJob* pJob, const xgm::JobProgressFunction*) override
    {
        pJob->Begin();
        const unsigned nBlocks = pJob->NumBlocks();
        const unsigned nPer = nBlocks / m_nThreads + 1;
        std::vector<std::shared_ptr<xgm::IBlockData>> vData(m_nThreads);
        for (auto& pData : vData) {
            pJob->MakeBlockData(pData);
        }
        std::atomic<unsigned> nNext(0);
        std::vector<std::thread> vThreads;
        for (unsigned t = 0; t < m_nThreads; ++t) {
            vThreads.emplace_back([&, t]() {
                if (m_bRanges) {
                    for (unsigned i = t * nPer; i < std::min((t + 1) * nPer, nBlocks); ++i) {
                        pJob->ProcessBlock(vData[t].get(), i);
                    }
                    return;
                }
                for (unsigned i = nNext++; i < nBlocks; i = nNext++) {
                    pJob->ProcessBlock(vData[t].get(), i);
                }
            });
        }
        for (auto& thread : vThreads) {
            thread.join();
        }
        pJob->Finish(vData);
        return true;
    }

private:
    unsigned m_nThreads;
    bool m_bRanges;
};

void BM_MakeSolid_Ours(benchmark::State& state)
{
    xgm::GSurface& input = TheInput();
    // The input's octree and its query copy are the model's own, kept for
    // picking and queries whether or not it is made solid: built before.
    input.GetOctree().GetBounds();
    input.GetOctree().BuildQueryLayout();
    ThreadedJobManager threaded(static_cast<unsigned>(state.range(0)));
    for (auto _ : state) {
        StageClock clock;
        xgm::MeshToSolid solid;
        solid.SetInput(&input);
        solid.SetProgressMonitor(&clock);
        if (state.range(0) > 1) {
            solid.SetJobManager(&threaded);
        }
        solid.SetTargetGridResolution(TheResolution());
        solid.SetGridResolution(TheResolution());
        const size_t nStart = g_nLiveBytes.load();
        g_nPeakBytes.store(nStart);
        const auto t0 = Clock::now();
        const double c0 = ProcessCpuMs();
        solid.Update();
        const double c1 = ProcessCpuMs();
        const auto t1 = Clock::now();
        state.counters["total_cpu_ms"] = c1 - c0;
        // What the operator holds afterwards: its result and its band grid.
        state.counters["held_MB"] = double(g_nLiveBytes.load() - nStart) / (1 << 20);
        const size_t nMeshPeak = g_nPeakBytes.load();
        const size_t nGridPeak = std::max(clock.nPeakBeforeMeshing, nStart);
        state.counters["peak_MB"] = double(std::max(nMeshPeak, nGridPeak) - nStart) / (1 << 20);
        state.counters["rasterize_peak_MB"] = double(nGridPeak - nStart) / (1 << 20);
        state.counters["mesh_peak_MB"] = double(nMeshPeak - nStart) / (1 << 20);
        state.counters["band_grid_MB"] = double(solid.GetBandGrid().GetValueBytes()) / (1 << 20);
        std::unique_ptr<xgm::GSurface> pResult(solid.TakeResult(true));
        state.counters["rasterize_ms"] = clock.BetweenMs("Making Solid...", "Meshing...", t1);
        state.counters["mesh_ms"] = clock.BetweenMs("Meshing...", "", t1);
        state.counters["total_ms"] = Milliseconds(t0, t1);
        state.counters["faces"] = pResult ? double(pResult->GetMesh()->GetTriangleCount()) : 0.0;
        state.counters["mesh_sum"] = pResult ? MeshSum(*pResult->GetMesh()) : 0.0;
        state.counters["volume"] = pResult ? EnclosedVolume(*pResult->GetMesh()) : 0.0;
        state.counters["closed"] = pResult && MeshUtils::IsClosed(*pResult->GetMesh()) ? 1.0 : 0.0;
        const float h = solid.GetGrid().GetCellSize();
        state.counters["hausdorff_cells"] = pResult ? Hausdorff(input, *pResult) / h : -1.0;
    }
}

// A wall thicker than the model: the torus at 64 cells with an offset of
// its outer radius inwards, as Hollow makes it for a thick wall on a small
// model. The band is wider than half the grid, so the first surface voxels'
// boxes take most of the grid; on one thread, and on four workers taking
// contiguous ranges of the blocks. Reported: the time, the process CPU time
// and the cells the band computed.
void BM_MakeSolid_ThickWall(benchmark::State& state)
{
    xgm::GSurface& input = TheInput();
    input.GetOctree().GetBounds();
    ThreadedJobManager ranges(static_cast<unsigned>(state.range(0)), true);
    for (auto _ : state) {
        xgm::MeshToSolid solid;
        solid.SetInput(&input);
        if (state.range(0) > 1) {
            solid.SetJobManager(&ranges);
        }
        solid.SetTargetGridResolution(64);
        solid.SetGridResolution(64);
        solid.SetOffset(-13.0f);
        const double c0 = ProcessCpuMs();
        solid.Update();
        state.counters["total_cpu_ms"] = ProcessCpuMs() - c0;
        std::unique_ptr<xgm::GSurface> pResult(solid.TakeResult(true));
        state.counters["faces"] = pResult ? double(pResult->GetMesh()->GetTriangleCount()) : 0.0;
        state.counters["band_grid_MB"] = double(solid.GetBandGrid().GetValueBytes()) / (1 << 20);
    }
}

// OpenVDB hands back flat point, triangle and quad arrays; make solid hands
// back the program's mesh with its adjacency, as a scene takes it. With
// bToMesh the peer's run also does what a scene would need done to its
// arrays: the grid is freed, the arrays become a GSurface's mesh (quads as
// two triangles), the arrays are freed, and the surface gets what make solid
// gives its result (spatial structures marked for rebuilding, normals
// estimated from the triangles); that work counts in its time and peak.
// The argument 1 keeps OpenVDB on one thread (oneTBB's threads need not stay
// on the core a run is pinned to); 0 lets oneTBB take as many as it likes.
void RunOpenVDB(benchmark::State& state, bool bToMesh)
{
    openvdb::initialize();
    std::unique_ptr<tbb::global_control> pOneThread;
    if (state.range(0) == 1) {
        pOneThread = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
    }
    xgm::GSurface& input = TheInput();
    const xgm::VFTriangleMesh& mesh = *input.GetMesh();
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles;
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        V3f p;
        mesh.GetVertex(vID, p);
        points.emplace_back(p.X(), p.Y(), p.Z());
    }
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        const unsigned* t = mesh.GetTriangle(tID);
        triangles.emplace_back(t[0], t[1], t[2]);
    }
    Wm4::AxisAlignedBox3f box;
    mesh.GetBounds(box);
    const float fSide = std::max({box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]});
    const float h = fSide / static_cast<float>(TheResolution());
    for (auto _ : state) {
        const size_t nStart = g_nLiveBytes.load();
        g_nPeakBytes.store(nStart);
        const auto t0 = Clock::now();
        const double c0 = ProcessCpuMs();
        const auto transform = openvdb::math::Transform::createLinearTransform(h);
        // meshToVolume takes the points in index space.
        std::vector<openvdb::Vec3s> indexPoints;
        indexPoints.reserve(points.size());
        for (const auto& p : points) {
            indexPoints.push_back(transform->worldToIndex(p));
        }
        openvdb::tools::QuadAndTriangleDataAdapter<openvdb::Vec3s, openvdb::Vec3I> adapter(indexPoints, triangles);
        auto grid = openvdb::tools::meshToVolume<openvdb::FloatGrid>(adapter, *transform, 3.0f, 3.0f);
        const auto t1 = Clock::now();
        std::vector<openvdb::Vec3s> outPoints;
        std::vector<openvdb::Vec3I> outTriangles;
        std::vector<openvdb::Vec4I> outQuads;
        openvdb::tools::volumeToMesh(*grid, outPoints, outTriangles, outQuads, 0.0);
        const auto fToMesh = [&](xgm::GSurface& result) {
            xgm::VFTriangleMesh& out = *result.GetMesh();
            out.Reserve(static_cast<unsigned>(outPoints.size()),
                        static_cast<unsigned>(outTriangles.size() + 2 * outQuads.size()));
            for (const auto& p : outPoints) {
                out.AppendVertex(V3f(p.x(), p.y(), p.z()));
            }
            for (const auto& t : outTriangles) {
                out.AppendTriangle(t.x(), t.y(), t.z());
            }
            for (const auto& q : outQuads) {
                out.AppendTriangle(q.x(), q.y(), q.z());
                out.AppendTriangle(q.x(), q.z(), q.w());
            }
        };
        xgm::GSurface result;
        if (bToMesh) {
            grid.reset();
            indexPoints = std::vector<openvdb::Vec3s>();
            fToMesh(result);
            outPoints = std::vector<openvdb::Vec3s>();
            outTriangles = std::vector<openvdb::Vec3I>();
            outQuads = std::vector<openvdb::Vec4I>();
            result.UpdateSpatialStructures(false, false, false);
            MeshUtils::EstimateNormals(*result.GetMesh(), 1, false);
        }
        const double c2 = ProcessCpuMs();
        const auto t2 = Clock::now();
        state.counters["total_cpu_ms"] = c2 - c0;
        state.counters["peak_MB"] = double(g_nPeakBytes.load() - nStart) / (1 << 20);
        state.counters["held_MB"] = double(g_nLiveBytes.load() - nStart) / (1 << 20);
        if (!bToMesh) {
            fToMesh(result);
        }
        const xgm::VFTriangleMesh& out = *result.GetMesh();
        state.counters["rasterize_ms"] = Milliseconds(t0, t1);
        state.counters["mesh_ms"] = Milliseconds(t1, t2);
        state.counters["total_ms"] = Milliseconds(t0, t2);
        state.counters["faces"] = double(out.GetTriangleCount());
        state.counters["volume"] = EnclosedVolume(out);
        state.counters["hausdorff_cells"] = Hausdorff(input, result) / h;
    }
}

void BM_MakeSolid_OpenVDB(benchmark::State& state)
{
    RunOpenVDB(state, false);
}

// The same, ending in the mesh type make solid returns.
void BM_MakeSolid_OpenVDBToMesh(benchmark::State& state)
{
    RunOpenVDB(state, true);
}

// The volume enclosed by OpenVDB's triangles and quads (absolute), and 1 in
// bClosed when every edge is used by exactly two faces in opposite directions.
void PolygonSoupCheck(const std::vector<openvdb::Vec3s>& points, const std::vector<openvdb::Vec3I>& triangles,
                      const std::vector<openvdb::Vec4I>& quads, double& fVolume, double& fClosed)
{
    double fSix = 0.0;
    std::vector<std::pair<uint64_t, int>> vEdges;
    const auto add = [&](unsigned a, unsigned b, unsigned c) {
        const openvdb::Vec3d p(points[a]), q(points[b]), r(points[c]);
        fSix += p.dot(q.cross(r));
        for (const auto& e : {std::make_pair(a, b), std::make_pair(b, c), std::make_pair(c, a)}) {
            const bool bForward = e.first < e.second;
            const uint64_t nKey = (uint64_t(std::min(e.first, e.second)) << 32) | std::max(e.first, e.second);
            vEdges.emplace_back(nKey, bForward ? 1 : -1);
        }
    };
    for (const auto& t : triangles) add(t[0], t[1], t[2]);
    for (const auto& q : quads) {
        add(q[0], q[1], q[2]);
        add(q[0], q[2], q[3]);
    }
    fVolume = std::abs(fSix / 6.0);
    std::sort(vEdges.begin(), vEdges.end());
    fClosed = 1.0;
    for (size_t i = 0; i < vEdges.size();) {
        size_t j = i;
        int nSum = 0;
        while (j < vEdges.size() && vEdges[j].first == vEdges[i].first) nSum += vEdges[j++].second;
        if (j - i != 2 || nSum != 0) {
            fClosed = 0.0;
            break;
        }
        i = j;
    }
}

// The process's thread count (the Threads field of /proc/self/status).
double ThreadCount()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 8, "Threads:") == 0) return std::stod(line.substr(8));
    return 0.0;
}

// Peak heap of make solid and of plain OpenVDB (meshToVolume, 3 voxels each
// side, and volumeToMesh at 0 into its own arrays, on one thread) on the
// torus of the argument's triangle count, one grid (FENNIC_SOLID_BENCH_RESOLUTION
// cells along the largest side) for every size, in one process, the two
// alternating which goes first over FENNIC_SOLID_BENCH_REPS repetitions
// (default 1). The input's octree and query copy are built before and not
// counted (the model keeps them); OpenVDB's copy of the points into index
// space counts as its own. Counters (medians): ours_peak_MB, vdb_peak_MB and
// peak_ratio; result_MB, the bytes our result mesh holds, and bound_MB, the
// peer's peak plus that result: the polygonizer's result (more triangles than
// OpenVDB's on one grid) is what make solid cannot go below, and
// within_bound is 1 when our peak is at most bound_MB; ours_faces and
// vdb_faces; the processor times and their ratio; input_MB, what the input's
// mesh, octree and query copy hold (not counted in either peak).
void BM_MakeSolid_PeakSideBySide(benchmark::State& state)
{
    openvdb::initialize();
    const tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
    const size_t nInputStart = g_nLiveBytes.load();
    std::unique_ptr<xgm::GSurface> pInput = MakeTorus(static_cast<size_t>(state.range(0)));
    pInput->GetOctree().GetBounds();
    pInput->GetOctree().BuildQueryLayout();
    const double fInputMB = double(g_nLiveBytes.load() - nInputStart) / (1 << 20);
    const xgm::VFTriangleMesh& mesh = *pInput->GetMesh();
    const int nResolution = TheResolution();
    const size_t nReps = std::max<size_t>(1, benchenv::EnvSize("FENNIC_SOLID_BENCH_REPS", 1));

    struct Run
    {
        double fPeakMB = 0, fCpuMs = 0, fWallMs = 0, fFaces = 0, fResultMB = 0, fVolume = 0, fClosed = 0;
    };
    const auto fOurs = [&]() {
        Run run;
        xgm::MeshToSolid solid;
        solid.SetInput(pInput.get());
        solid.SetTargetGridResolution(nResolution);
        solid.SetGridResolution(nResolution);
        const size_t nStart = g_nLiveBytes.load();
        g_nPeakBytes.store(nStart);
        const double c0 = ProcessCpuMs();
        const Clock::time_point t0 = Clock::now();
        solid.Update();
        run.fWallMs = Milliseconds(t0, Clock::now());
        run.fCpuMs = ProcessCpuMs() - c0;
        run.fPeakMB = double(g_nPeakBytes.load() - nStart) / (1 << 20);
        std::unique_ptr<xgm::GSurface> pResult(solid.TakeResult(true));
        run.fFaces = pResult ? double(pResult->GetMesh()->GetTriangleCount()) : 0.0;
        run.fVolume = pResult ? std::abs(EnclosedVolume(*pResult->GetMesh())) : 0.0;
        run.fClosed = pResult && MeshUtils::IsClosed(*pResult->GetMesh()) ? 1.0 : 0.0;
        const size_t nWithResult = g_nLiveBytes.load();
        pResult.reset();
        run.fResultMB = double(nWithResult - g_nLiveBytes.load()) / (1 << 20);
        return run;
    };
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles;
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        V3f p;
        mesh.GetVertex(vID, p);
        points.emplace_back(p.X(), p.Y(), p.Z());
    }
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        const unsigned* t = mesh.GetTriangle(tID);
        triangles.emplace_back(t[0], t[1], t[2]);
    }
    Wm4::AxisAlignedBox3f box;
    mesh.GetBounds(box);
    const float fSide = std::max({box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]});
    const float h = fSide / static_cast<float>(nResolution);
    const auto fPeer = [&]() {
        Run run;
        const size_t nStart = g_nLiveBytes.load();
        g_nPeakBytes.store(nStart);
        const double c0 = ProcessCpuMs();
        const Clock::time_point t0 = Clock::now();
        const auto transform = openvdb::math::Transform::createLinearTransform(h);
        std::vector<openvdb::Vec3s> indexPoints;
        indexPoints.reserve(points.size());
        for (const auto& p : points) {
            indexPoints.push_back(transform->worldToIndex(p));
        }
        openvdb::tools::QuadAndTriangleDataAdapter<openvdb::Vec3s, openvdb::Vec3I> adapter(indexPoints, triangles);
        auto grid = openvdb::tools::meshToVolume<openvdb::FloatGrid>(adapter, *transform, 3.0f, 3.0f);
        std::vector<openvdb::Vec3s> outPoints;
        std::vector<openvdb::Vec3I> outTriangles;
        std::vector<openvdb::Vec4I> outQuads;
        openvdb::tools::volumeToMesh(*grid, outPoints, outTriangles, outQuads, 0.0);
        run.fWallMs = Milliseconds(t0, Clock::now());
        run.fCpuMs = ProcessCpuMs() - c0;
        run.fPeakMB = double(g_nPeakBytes.load() - nStart) / (1 << 20);
        run.fFaces = double(outTriangles.size() + 2 * outQuads.size());
        PolygonSoupCheck(outPoints, outTriangles, outQuads, run.fVolume, run.fClosed);
        return run;
    };
    const auto fMedian = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
    };
    for (auto _ : state) {
        std::vector<double> vOursPeak, vPeerPeak, vOursCpu, vPeerCpu, vResult, vOursFaces, vPeerFaces;
        std::vector<double> vOursWall, vPeerWall, vOursVolume, vPeerVolume;
        double fClosedBoth = 1.0;
        for (size_t r = 0; r < nReps; ++r) {
            Run ours, peer;
            if (r % 2 == 0) {
                ours = fOurs();
                peer = fPeer();
            } else {
                peer = fPeer();
                ours = fOurs();
            }
            vOursPeak.push_back(ours.fPeakMB);
            vPeerPeak.push_back(peer.fPeakMB);
            vOursCpu.push_back(ours.fCpuMs);
            vPeerCpu.push_back(peer.fCpuMs);
            vOursWall.push_back(ours.fWallMs);
            vPeerWall.push_back(peer.fWallMs);
            vOursVolume.push_back(ours.fVolume);
            vPeerVolume.push_back(peer.fVolume);
            fClosedBoth = std::min({fClosedBoth, ours.fClosed, peer.fClosed});
            vResult.push_back(ours.fResultMB);
            vOursFaces.push_back(ours.fFaces);
            vPeerFaces.push_back(peer.fFaces);
        }
        const double fOursPeak = fMedian(vOursPeak), fPeerPeak = fMedian(vPeerPeak), fResult = fMedian(vResult);
        state.counters["ours_peak_MB"] = fOursPeak;
        state.counters["vdb_peak_MB"] = fPeerPeak;
        state.counters["peak_ratio"] = fOursPeak / fPeerPeak;
        state.counters["result_MB"] = fResult;
        state.counters["bound_MB"] = fPeerPeak + fResult;
        state.counters["within_bound"] = fOursPeak <= fPeerPeak + fResult ? 1.0 : 0.0;
        state.counters["ours_faces"] = fMedian(vOursFaces);
        state.counters["vdb_faces"] = fMedian(vPeerFaces);
        state.counters["ours_cpu_ms"] = fMedian(vOursCpu);
        state.counters["vdb_cpu_ms"] = fMedian(vPeerCpu);
        state.counters["time_ratio"] = fMedian(vOursCpu) / fMedian(vPeerCpu);
        state.counters["ours_wall_ms"] = fMedian(vOursWall);
        state.counters["vdb_wall_ms"] = fMedian(vPeerWall);
        state.counters["wall_ratio"] = fMedian(vOursWall) / fMedian(vPeerWall);
        state.counters["ours_volume"] = fMedian(vOursVolume);
        state.counters["vdb_volume"] = fMedian(vPeerVolume);
        // 1 when both sides' results were closed in every repetition.
        state.counters["closed_both"] = fClosedBoth >= 1.0 ? 1.0 : 0.0;
        // The threads the process had at the end (the job workers ours may
        // start stay; OpenVDB is held to one by the control above).
        state.counters["threads_alive"] = ThreadCount();
        state.counters["input_MB"] = fInputMB;
    }
}

}  // namespace

BENCHMARK(BM_MakeSolid_Ours)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MakeSolid_ThickWall)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MakeSolid_OpenVDB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MakeSolid_OpenVDBToMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MakeSolid_PeakSideBySide)
    ->Arg(50000)
    ->Arg(200000)
    ->Arg(800000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
