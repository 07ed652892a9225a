// The simple hole filler side by side with CGAL's
// Polygon_mesh_processing::triangulate_refine_and_fair_hole, on the same holes
// of the same input, in one run.
//
// Input: a bumpy latitude-longitude sphere of about 500,000 triangles
// (FENNIC_HOLE_FILLER_BENCH_TRIANGLES changes it) with about 200 holes cut
// into it: squares of 2 to 8 quads a side, kept apart and away from the poles.
// Both meshes are built from the same vertex and triangle arrays; only the
// filling is timed (for CGAL: finding one border halfedge per hole and
// triangulating, refining and fairing each hole with the default parameters).
// The filler runs with its second refinement pass (projection onto the first
// fill, no smoothing), the closest match to CGAL's refine-and-fair.
//
// BM_SimpleHoleFillerGeneralMesh builds every patch in a general mesh with the
// general remesher, the way the flat patch mesh reproduces (same mesh_sum).
//
// BM_SimpleHoleFillerJobs/N fills the same holes with the patches built by N
// worker threads taking blocks in turn (the same fill: compare mesh_sum).
//
// At CGAL's default density control (sqrt 2) its patches have fewer faces
// than the filler's; BM_CgalMatched first fills the holes with the filler and
// searches CGAL's density_control_factor (bisection; both untimed) for the
// fill that adds the number of faces nearest the filler's, and times that
// one: the same job at the same fill density (density_factor is the factor).
//
// The time of the filler on the calling thread and of CGAL is the thread's
// processor time (CLOCK_THREAD_CPUTIME_ID), steady on a shared machine; the
// runs on workers time the wall clock. wall_ms gives the wall clock of every
// run.
//
// Counters:
//   holes        holes closed
//   faces_added  new faces
//   open_after   boundary edges left (0 when every hole closed)
//   min_angle    smallest corner angle of a new face, degrees
//   mesh_sum     (the filler only) a check sum of the filled mesh's positions
//                and triangles in id order: equal sums mean the same fill


#include <benchmark/benchmark.h>
#include <time.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <unordered_set>
#include <vector>

#include "BenchEnv.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/ParallelJobs.h"
#include "mesh_processing/SimpleHoleFiller.h"

namespace {

using Clock = std::chrono::steady_clock;

// Processor time of the calling thread, in seconds.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

constexpr double kPi = 3.14159265358979323846;

struct Input
{
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<int, 3>> triangles;  // without the hole faces
    int holes = 0;
};

// Rows 1 .. rings-1 of segments vertices each after the two poles; quads
// split along one diagonal, fans at the poles; holes are squares of quads.
Input MakeInput()
{
    const size_t nTarget = benchenv::EnvSize("FENNIC_HOLE_FILLER_BENCH_TRIANGLES", 500000);
    const int segments = std::max(16, static_cast<int>(std::sqrt(static_cast<double>(nTarget) / 2.0)));
    const int rings = segments;
    Input in;
    in.points.push_back({0, 0, 1});
    in.points.push_back({0, 0, -1});
    for (int r = 1; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const double th = kPi * r / rings, ph = 2 * kPi * s / segments;
            const double x = std::sin(th) * std::cos(ph), y = std::sin(th) * std::sin(ph), z = std::cos(th);
            const double R = 1 + 0.05 * std::sin(5 * x + 1) * std::sin(4 * y + 2) * std::sin(3 * z + 0.5);
            in.points.push_back({R * x, R * y, R * z});
        }
    }
    auto vid = [&](int r, int s) { return 2 + (r - 1) * segments + ((s % segments) + segments) % segments; };

    // Holes: squares in a jittered grid of cells, one per cell, ~200 in all.
    std::mt19937 random(5);
    std::set<std::pair<int, int>> holeQuads;
    const int nCellRows = 10, nCellCols = 20;
    const int cellH = (rings - 8) / nCellRows, cellW = segments / nCellCols;
    for (int i = 0; i < nCellRows; ++i) {
        for (int j = 0; j < nCellCols; ++j) {
            const int side = 2 + static_cast<int>(random() % 7);
            if (side + 2 > cellH || side + 2 > cellW) {
                continue;
            }
            const int r0 = 4 + i * cellH + 1 + static_cast<int>(random() % static_cast<unsigned>(cellH - side - 1));
            const int s0 = j * cellW + 1 + static_cast<int>(random() % static_cast<unsigned>(cellW - side - 1));
            for (int a = 0; a < side; ++a) {
                for (int b = 0; b < side; ++b) {
                    holeQuads.insert({r0 + a, s0 + b});
                }
            }
            ++in.holes;
        }
    }
    for (int s = 0; s < segments; ++s) {
        in.triangles.push_back({0, vid(1, s), vid(1, s + 1)});
        in.triangles.push_back({1, vid(rings - 1, s + 1), vid(rings - 1, s)});
    }
    for (int r = 1; r + 1 < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            if (holeQuads.count({r, s}) != 0) {
                continue;
            }
            in.triangles.push_back({vid(r, s), vid(r + 1, s), vid(r + 1, s + 1)});
            in.triangles.push_back({vid(r, s), vid(r + 1, s + 1), vid(r, s + 1)});
        }
    }
    return in;
}

const Input& TheInput()
{
    static const Input input = MakeInput();
    return input;
}

// 24 bits of an FNV-1a hash, so that the counter shows it exactly.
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
            const Wm4::Vector3f& p = mesh.GetVertexRef(vID);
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

// Runs a job's blocks on n threads, each taking the next block in turn.
class ThreadJobManager : public xgm::IParallelJobManager
{
public:
    explicit ThreadJobManager(int nThreads) : m_nThreads(std::max(1, nThreads)) {}

    bool RunJob(xgm::ISimpleBlockJob* pJob, const xgm::JobProgressFunction*) override
    {
        pJob->Begin();
        const unsigned nBlocks = pJob->NumBlocks();
        std::vector<std::shared_ptr<xgm::IBlockData>> vData(static_cast<size_t>(m_nThreads));
        for (auto& pData : vData) {
            pJob->MakeBlockData(pData);
        }
        std::atomic<unsigned> nNext(0);
        std::vector<std::thread> vThreads;
        for (int t = 0; t < m_nThreads; ++t) {
            vThreads.emplace_back([&, t]() {
                for (unsigned i = nNext++; i < nBlocks; i = nNext++) {
                    pJob->ProcessBlock(vData[static_cast<size_t>(t)].get(), i);
                }
            });
        }
        for (std::thread& thread : vThreads) {
            thread.join();
        }
        pJob->Finish(vData);
        return true;
    }

private:
    int m_nThreads;
};

template <class P>
double MinCornerAngle(const P& a, const P& b, const P& c)
{
    auto angle = [](const P& p, const P& q, const P& r) {
        double u[3], v[3];
        for (int k = 0; k < 3; ++k) {
            u[k] = double(q[k]) - double(p[k]);
            v[k] = double(r[k]) - double(p[k]);
        }
        const double dot = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
        const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return lu > 0 && lv > 0 ? std::acos(std::clamp(dot / (lu * lv), -1.0, 1.0)) * 180.0 / kPi : 0.0;
    };
    return std::min({angle(a, b, c), angle(b, c, a), angle(c, a, b)});
}

void RunSimpleHoleFiller(benchmark::State& state, int nWorkers, bool bGeneralMesh = false)
{
    const Input& input = TheInput();
    for (auto _ : state) {
        xgm::VFTriangleMesh mesh;
        for (const auto& p : input.points) {
            mesh.AppendVertex(Wm4::Vector3f(float(p[0]), float(p[1]), float(p[2])));
        }
        for (const auto& t : input.triangles) {
            mesh.AppendTriangle(unsigned(t[0]), unsigned(t[1]), unsigned(t[2]));
        }
        const unsigned nBefore = mesh.GetTriangleCount();

        const auto t0 = Clock::now();
        const double c0 = ThreadCpuSeconds();
        std::unique_ptr<ThreadJobManager> pJobs;
        if (nWorkers > 0) {
            pJobs.reset(new ThreadJobManager(nWorkers));
        }
        xgm::SimpleHoleFiller filler;
        filler.SetMesh(&mesh);
        filler.SetJobManager(pJobs.get());
        filler.SetBuildInGeneralMesh(bGeneralMesh);
        xgm::SimpleHoleFiller::FillOptions options;
        options.bRefine = true;
        options.bProjectToInitialFill = true;
        filler.FillAllHoles(options);
        const double fWall = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(nWorkers > 0 ? fWall : ThreadCpuSeconds() - c0);
        state.counters["wall_ms"] = fWall * 1000.0;

        std::vector<unsigned> added;
        filler.GetAddedTriangles(added, true);
        double fMinAngle = 180.0;
        for (unsigned t : added) {
            const unsigned* v = mesh.GetTriangle(t);
            fMinAngle = std::min(fMinAngle, MinCornerAngle(mesh.GetVertexRef(v[0]), mesh.GetVertexRef(v[1]),
                                                           mesh.GetVertexRef(v[2])));
        }
        size_t nOpen = 0;
        for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
            nOpen += mesh.IsBoundaryEdge(*it) ? 1 : 0;
        }
        state.counters["holes"] = input.holes;
        state.counters["faces_added"] = double(mesh.GetTriangleCount() - nBefore);
        state.counters["open_after"] = double(nOpen);
        state.counters["min_angle"] = fMinAngle;
        state.counters["mesh_sum"] = MeshSum(mesh);
    }
}

void BM_SimpleHoleFiller(benchmark::State& state)
{
    RunSimpleHoleFiller(state, 0);
}

void BM_SimpleHoleFillerGeneralMesh(benchmark::State& state)
{
    RunSimpleHoleFiller(state, 0, true);
}

void BM_SimpleHoleFillerJobs(benchmark::State& state)
{
    RunSimpleHoleFiller(state, static_cast<int>(state.range(0)));
}

// The input as CGAL's mesh, and one border halfedge per hole.
void MakeCgalMesh(const Input& input, SurfaceMesh& mesh)
{
    for (const auto& p : input.points) {
        mesh.add_vertex(Kernel::Point_3(p[0], p[1], p[2]));
    }
    for (const auto& t : input.triangles) {
        mesh.add_face(SurfaceMesh::Vertex_index(t[0]), SurfaceMesh::Vertex_index(t[1]),
                      SurfaceMesh::Vertex_index(t[2]));
    }
}

// Every hole filled by CGAL at the density control factor.
void CgalFillAll(SurfaceMesh& mesh, double fDensity, std::vector<SurfaceMesh::Halfedge_index>& rims,
                 std::vector<SurfaceMesh::Face_index>& faces, std::vector<SurfaceMesh::Vertex_index>& vertices)
{
    std::unordered_set<uint32_t> seen;
    for (SurfaceMesh::Halfedge_index h : mesh.halfedges()) {
        if (!mesh.is_border(h) || seen.count(uint32_t(h)) != 0) {
            continue;
        }
        rims.push_back(h);
        SurfaceMesh::Halfedge_index g = h;
        do {
            seen.insert(uint32_t(g));
            g = mesh.next(g);
        } while (g != h);
    }
    for (SurfaceMesh::Halfedge_index h : rims) {
        CGAL::Polygon_mesh_processing::triangulate_refine_and_fair_hole(
            mesh, h, std::back_inserter(faces), std::back_inserter(vertices),
            CGAL::parameters::density_control_factor(fDensity));
    }
}

size_t CgalFacesAdded(const Input& input, double fDensity)
{
    SurfaceMesh mesh;
    MakeCgalMesh(input, mesh);
    std::vector<SurfaceMesh::Halfedge_index> rims;
    std::vector<SurfaceMesh::Face_index> faces;
    std::vector<SurfaceMesh::Vertex_index> vertices;
    CgalFillAll(mesh, fDensity, rims, faces, vertices);
    return faces.size();
}

size_t OurFacesAdded(const Input& input)
{
    xgm::VFTriangleMesh mesh;
    for (const auto& p : input.points) {
        mesh.AppendVertex(Wm4::Vector3f(float(p[0]), float(p[1]), float(p[2])));
    }
    for (const auto& t : input.triangles) {
        mesh.AppendTriangle(unsigned(t[0]), unsigned(t[1]), unsigned(t[2]));
    }
    const unsigned nBefore = mesh.GetTriangleCount();
    xgm::SimpleHoleFiller filler;
    filler.SetMesh(&mesh);
    xgm::SimpleHoleFiller::FillOptions options;
    options.bRefine = true;
    options.bProjectToInitialFill = true;
    filler.FillAllHoles(options);
    return mesh.GetTriangleCount() - nBefore;
}

// The density control factor whose CGAL fill adds the number of faces
// nearest the filler's: bisection on the factor (the count grows with it).
double MatchedDensity(const Input& input)
{
    const size_t nTarget = OurFacesAdded(input);
    double lo = 0.05, hi = 6.0;
    double fBest = std::sqrt(2.0);
    size_t nBestOff = SIZE_MAX;
    for (int i = 0; i < 12; ++i) {
        const double mid = 0.5 * (lo + hi);
        const size_t n = CgalFacesAdded(input, mid);
        const size_t nOff = n > nTarget ? n - nTarget : nTarget - n;
        if (nOff < nBestOff) {
            nBestOff = nOff;
            fBest = mid;
        }
        if (n < nTarget) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return fBest;
}

void RunCgal(benchmark::State& state, double fDensity)
{
    const Input& input = TheInput();
    for (auto _ : state) {
        SurfaceMesh mesh;
        MakeCgalMesh(input, mesh);

        const auto t0 = Clock::now();
        const double c0 = ThreadCpuSeconds();
        std::vector<SurfaceMesh::Halfedge_index> rims;
        std::vector<SurfaceMesh::Face_index> faces;
        std::vector<SurfaceMesh::Vertex_index> vertices;
        CgalFillAll(mesh, fDensity, rims, faces, vertices);
        state.SetIterationTime(ThreadCpuSeconds() - c0);
        state.counters["wall_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

        double fMinAngle = 180.0;
        for (SurfaceMesh::Face_index f : faces) {
            std::vector<Kernel::Point_3> p;
            for (SurfaceMesh::Vertex_index v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) {
                p.push_back(mesh.point(v));
            }
            fMinAngle = std::min(fMinAngle, MinCornerAngle(p[0], p[1], p[2]));
        }
        size_t nOpen = 0;
        for (SurfaceMesh::Halfedge_index h : mesh.halfedges()) {
            nOpen += mesh.is_border(h) ? 1 : 0;
        }
        state.counters["holes"] = double(rims.size());
        state.counters["faces_added"] = double(faces.size());
        state.counters["open_after"] = double(nOpen);
        state.counters["min_angle"] = fMinAngle;
        state.counters["density_factor"] = fDensity;
    }
}

void BM_CgalTriangulateRefineAndFairHole(benchmark::State& state)
{
    RunCgal(state, std::sqrt(2.0));
}

// At the density of the filler's patches of the same holes.
void BM_CgalMatched(benchmark::State& state)
{
    RunCgal(state, MatchedDensity(TheInput()));
}

}  // namespace

BENCHMARK(BM_SimpleHoleFiller)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_SimpleHoleFillerGeneralMesh)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_SimpleHoleFillerJobs)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_CgalTriangulateRefineAndFairHole)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_CgalMatched)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
