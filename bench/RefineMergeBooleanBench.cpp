// The union of two closed spheres by the refine-and-merge mesh boolean
// (xgm::MeshBoolean) side by side with CGAL's corefine_and_compute_union, on
// the same input, in one run.
//
// Input: two UV spheres of about 100k triangles each (FENNIC_BOOLEAN_BENCH_
// TRIANGLES per sphere), radius 1, the second offset by half a radius and its
// tessellation turned by a fixed rotation (general position). Each run works
// on fresh surfaces made outside the timing. The boolean runs its block jobs
// on a pool of FENNIC_BOOLEAN_BENCH_THREADS workers (default 8).
//
// Benchmarks:
//   BM_MeshBooleanUnion        Validate (fast preview), Validate_CompleteFastPreview
//                              and ComputeResultChange, as the boolean tool accepts
//   BM_MeshBooleanFastPreview  Validate alone: the interactive preview
//   BM_CgalCorefineAndComputeUnion  Epick kernel, Surface_mesh
//   BM_MeshBooleanUnionOfDuplicates  the first sphere and its own duplicate
//                              (every face on the other's), as the tool accepts
//   BM_MeshBooleanOpenSeamBoxRefine  Validate of a 12-triangle box whose top
//                              face is cut loose (an open seam) against a
//                              20k-triangle sphere through its corner: the
//                              box is refined down to the sphere's edge over
//                              the level's 74 passes, every pass fanning
//                              the triangles against the fixed seam edges
//                              again (no CGAL peer: corefinement wants closed
//                              inputs); counters: the triangles the
//                              refinement's split passes looked at and made
//   BM_MeshBooleanCoarsePair / BM_CgalCorefineCoarsePair  coarse CAD pairs
//                              (two 12-triangle cubes at a corner; an
//                              80-triangle icosphere about a 12-triangle
//                              cube's corner) for each operation, with the
//                              boolean tool's settings, beside CGAL's
//                              corefinement of the same pair
//   BM_MeshBooleanCreaseRestore  a turned 12-triangle box cutting a corner
//                              into a 40k-triangle sphere (difference, union),
//                              as the tool accepts without reduction: the
//                              weld's crease step restores the box's edges
//                              (no CGAL peer)
//   BM_MeshBooleanUnionOfFlippedDuplicateTorus  the fuzzer's 200k bumpy torus
//                              and its duplicate with 150 triangles flipped
//                              (nearly coincident solids), as the tool accepts
//   BM_MeshBooleanDenseSphereCoarseCube  a 1M-triangle sphere and a
//                              12-triangle cube poking out of it, imported as
//                              the program imports STL files and united at
//                              the tool's defaults: right only at the joins
//                              again's eighth join (no CGAL peer: the time is
//                              the refusals before it)
//   BM_MeshBooleanScanSphereBox / BM_CgalCorefineScanSphereBox  a
//                              998,000-triangle sphere with a scan's noise
//                              on every vertex's radius and a 12-triangle
//                              box keeping about two thirds of it, imported
//                              as the program imports STL files and placed
//                              as it places an opened file and one appended
//                              to it, for each operation (the box the
//                              target) at the tool's defaults, beside CGAL's
//                              corefinement of the same triangles; other
//                              draws of the scan and other coarse solids in
//                              the box's place through the variables
//                              FENNIC_BOOLEAN_BENCH_SCAN_SEED, _SCAN_NOISE and
//                              _SCAN_TOOL (at the pair's code below)
//
// Every benchmark here counts the CPU time of the whole process (worker
// threads included), not only the calling thread's.
//
// Counters: valid (1 when the method reports success), volume of the result
// (ours: the target with the change applied), faces of the result, a check
// sum of ours (equal sums: the same mesh), and peak_MB, the most heap held at
// once during the timed work beyond what the run held before it (every
// operator new of the process counts, worker threads included).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchBooleanResult.h"
#include "BenchCadCylinder.h"
#include "BenchEnv.h"
#include "BenchMeshFiles.h"
#include "HeapCounter.h"
#include "Core/ToolManParallelJobManager2.h"
#include "EditTools/BooleanTool.h"
#include "Operators/MeshBoolean.h"
#include "geometry/XForm3.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsEdits.h"

namespace {

using V3d = Wm4::Vector3d;
using benchboolean::Closed;
using benchboolean::CgalMesh;
using benchboolean::Kernel;
using benchboolean::ToCgal;
using benchboolean::Volume;
namespace PMP = CGAL::Polygon_mesh_processing;

constexpr double kPi = 3.14159265358979323846;

// A unit UV sphere of 2 segments (rings - 1) triangles around the centre, its
// points turned about the axis by the angle.
void AddSphere(xgm::VFTriangleMesh& mesh, int rings, int segments, const V3d& centre, V3d axis, double angle)
{
    axis.Normalize();
    const auto turn = [&](const V3d& p) {
        return p * std::cos(angle) + axis.Cross(p) * std::sin(angle) + axis * (axis.Dot(p) * (1 - std::cos(angle)));
    };
    const auto at = [&](double theta, double phi) {
        const V3d p = centre + turn(V3d(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)));
        return mesh.AppendVertex(Wm4::Vector3f((float)p[0], (float)p[1], (float)p[2]));
    };
    const unsigned north = at(0, 0), south = at(kPi, 0);
    std::vector<std::vector<unsigned>> row(rings - 1);
    for (int r = 1; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            row[r - 1].push_back(at(kPi * r / rings, 2 * kPi * s / segments));
        }
    }
    for (int s = 0; s < segments; ++s) {
        const int t = (s + 1) % segments;
        mesh.AppendTriangle(north, row[0][s], row[0][t]);
        for (int r = 0; r + 1 < rings - 1; ++r) {
            mesh.AppendTriangle(row[r][s], row[r + 1][s], row[r + 1][t]);
            mesh.AppendTriangle(row[r][s], row[r + 1][t], row[r][t]);
        }
        mesh.AppendTriangle(south, row[rings - 2][t], row[rings - 2][s]);
    }
}

struct Input
{
    xgm::VFTriangleMesh first, second;
};

const Input& TheInput()
{
    static const std::unique_ptr<Input> input = [] {
        auto in = std::make_unique<Input>();
        const size_t triangles = benchenv::EnvSize("FENNIC_BOOLEAN_BENCH_TRIANGLES", 100000);
        const int n = std::max(4, static_cast<int>(std::lround(std::sqrt(double(triangles) / 2))));
        AddSphere(in->first, n, n, V3d(0, 0, 0), V3d(0, 0, 1), 0);
        AddSphere(in->second, n, n, V3d(0.5, 0, 0), V3d(0.3, 1, 0.7), 0.9);
        return in;
    }();
    return *input;
}

std::shared_ptr<xgm::GSurface> MakeSurface(const xgm::VFTriangleMesh& mesh)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    *pSurface->GetMesh() = mesh;
    pSurface->GetOctree().Rebuild();
    return pSurface;
}

// The boolean's accept as the tool runs it: the fast preview, then the result
// change recorded.
bool AcceptFastPreview(xgm::MeshBoolean& op, const std::shared_ptr<xgm::GSurface>& pTarget,
                       const std::shared_ptr<xgm::GSurface>& pTool, xgm::MeshChange& change)
{
    op.SetFastPreview(true);
    op.SetTrackChanges(true);
    op.SetSurfaceA(pTarget);
    op.SetSurfaceB(pTool);
    return op.Validate() && op.Validate_CompleteFastPreview() && op.ComputeResultChange(change);
}

// Vertex positions and triangles in id order, 24 bits (shown exactly).
double MeshSum(const xgm::VFTriangleMesh& mesh)
{
    uint32_t nHash = 2166136261u;
    const auto add = [&](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            nHash = (nHash ^ static_cast<const unsigned char*>(p)[i]) * 16777619u;
        }
    };
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (mesh.IsVertex(v)) {
            const Wm4::Vector3f& p = mesh.GetVertexRef(v);
            add(&p, sizeof(p));
        }
    }
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t)) {
            add(mesh.GetTriangleVertexIDs(t), 3 * sizeof(unsigned));
        }
    }
    return double(nHash & 0xFFFFFFu);
}



fc::ToolManParallelJobManager2& Jobs()
{
    static fc::ToolManParallelJobManager2 jobs((int)benchenv::EnvSize("FENNIC_BOOLEAN_BENCH_THREADS", 8));
    return jobs;
}

void RunBoolean(benchmark::State& state, bool bComplete)
{
    const Input& in = TheInput();
    for (auto _ : state) {
        state.PauseTiming();
        auto pTarget = MakeSurface(in.first);
        auto pTool = MakeSurface(in.second);
        auto pOp = std::make_unique<xgm::MeshBoolean>();
        pOp->m_pJobManager = &Jobs();
        const size_t nStart = g_nLiveBytes.load();
        g_nPeakBytes.store(nStart);
        state.ResumeTiming();
        pOp->SetFastPreview(true);
        pOp->SetTrackChanges(true);
        pOp->SetSurfaceA(pTarget);
        pOp->SetSurfaceB(pTool);
        bool bValid = pOp->Validate();
        xgm::MeshChange change;
        if (bComplete) {
            bValid = bValid && pOp->Validate_CompleteFastPreview() && pOp->ComputeResultChange(change);
        }
        state.PauseTiming();
        const size_t nPeak = g_nPeakBytes.load() - nStart;
        double dVolume = 0.0, dSum = 0.0, dClosed = 0.0;
        size_t nFaces = 0;
        if (bValid && bComplete) {
            change.Apply(*pTarget, true, false, false);
            dVolume = Volume(*pTarget->GetMesh());
            dClosed = Closed(*pTarget->GetMesh());
            nFaces = pTarget->GetMesh()->GetTriangleCount();
            dSum = MeshSum(*pTarget->GetMesh());
        } else if (bValid) {
            nFaces = pOp->GetTargetMesh().GetTriangleCount() + pOp->GetToolMesh().GetTriangleCount();
        }
        state.counters["valid"] = bValid ? 1 : 0;
        state.counters["volume"] = dVolume;
        state.counters["faces"] = double(nFaces);
        state.counters["mesh_sum"] = dSum;
        state.counters["closed"] = dClosed;
        state.counters["peak_MB"] = double(nPeak) / (1 << 20);
        pOp.reset();
        state.ResumeTiming();
    }
}

void BM_MeshBooleanUnion(benchmark::State& state)
{
    RunBoolean(state, true);
}

void BM_MeshBooleanFastPreview(benchmark::State& state)
{
    RunBoolean(state, false);
}

void BM_MeshBooleanUnionOfDuplicates(benchmark::State& state)
{
    const Input& in = TheInput();
    for (auto _ : state) {
        state.PauseTiming();
        auto pTarget = MakeSurface(in.first);
        auto pTool = MakeSurface(in.first);
        auto pOp = std::make_unique<xgm::MeshBoolean>();
        pOp->m_pJobManager = &Jobs();
        state.ResumeTiming();
        xgm::MeshChange change;
        const bool bValid = AcceptFastPreview(*pOp, pTarget, pTool, change);
        state.PauseTiming();
        state.counters["valid"] = bValid ? 1 : 0;
        state.counters["faces"] = double(pTarget->GetMesh()->GetTriangleCount());
        pOp.reset();
        state.ResumeTiming();
    }
}

// The 200k-triangle bumpy torus of the tool-sequence fuzzer (500 x 200 cells),
// the first nFlipped triangles wound the other way (a Flip Normals on a few
// faces of a duplicate).
void AddFlippedTorus(xgm::VFTriangleMesh& mesh, int nFlipped)
{
    const int n = 500, m = 200;
    std::vector<unsigned> v(static_cast<size_t>(n) * m);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            const double a = 2 * kPi * i / n, b = 2 * kPi * j / m;
            const double r = 0.35 + 0.02 * std::sin(7 * a) * std::cos(5 * b);
            v[static_cast<size_t>(i * m + j)] = mesh.AppendVertex(
                Wm4::Vector3f(static_cast<float>((1 + r * std::cos(b)) * std::cos(a)),
                              static_cast<float>((1 + r * std::cos(b)) * std::sin(a)), static_cast<float>(r * std::sin(b))));
        }
    }
    const auto at = [&](int i, int j) { return v[static_cast<size_t>((i % n) * m + (j % m))]; };
    int nTriangle = 0;
    const auto append = [&](unsigned a, unsigned b, unsigned c) {
        if (nTriangle++ < nFlipped) {
            mesh.AppendTriangle(a, c, b);
        } else {
            mesh.AppendTriangle(a, b, c);
        }
    };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            append(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            append(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
}

// The union of the 200k torus and its duplicate with 150 triangles flipped,
// as the tool accepts (nearly coincident solids: every face lies on the
// other's, so the whole torus is refined and cut); counters: valid, the
// target's working triangles after the cut, and the shared-face samples the
// ray-parity inside test decided.
void BM_MeshBooleanUnionOfFlippedDuplicateTorus(benchmark::State& state)
{
    static const std::unique_ptr<Input> tori = [] {
        auto in = std::make_unique<Input>();
        AddFlippedTorus(in->first, 0);
        AddFlippedTorus(in->second, 150);
        return in;
    }();
    for (auto _ : state) {
        state.PauseTiming();
        auto pTarget = MakeSurface(tori->first);
        auto pTool = MakeSurface(tori->second);
        auto pOp = std::make_unique<xgm::MeshBoolean>();
        pOp->m_pJobManager = &Jobs();
        state.ResumeTiming();
        xgm::MeshChange change;
        const bool bValid = AcceptFastPreview(*pOp, pTarget, pTool, change);
        state.PauseTiming();
        state.counters["valid"] = bValid ? 1 : 0;
        state.counters["cut_faces"] = double(pOp->GetTargetMesh().GetTriangleCount());
        state.counters["inside_tests"] = double(pOp->GetSharedFaceInsideTests());
        pOp.reset();
        state.ResumeTiming();
    }
}

// A box of 12 triangles from 0 to (s, s, s) whose top face (z = s) has its
// own four corners: the side faces' top edges and the top face's edges are
// open boundary.
void AddOpenSeamBox(xgm::VFTriangleMesh& mesh, float s)
{
    unsigned v[12];
    for (int i = 0; i < 8; ++i) {
        v[i] = mesh.AppendVertex(Wm4::Vector3f((i & 1) ? s : 0.0f, (i & 2) ? s : 0.0f, (i & 4) ? s : 0.0f));
    }
    for (int i = 0; i < 4; ++i) {
        v[8 + i] = mesh.AppendVertex(mesh.GetVertexRef(v[4 + i]));
    }
    const unsigned q[6][4] = {{0, 2, 3, 1}, {8, 9, 11, 10}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : q) {
        mesh.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
        mesh.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
    }
}

void BM_MeshBooleanOpenSeamBoxRefine(benchmark::State& state)
{
    xgm::VFTriangleMesh box, sphere;
    AddOpenSeamBox(box, 2.5f);
    AddSphere(sphere, 100, 100, V3d(2.5, 2.5, 2.5), V3d(0.3, 1, 0.7), 0.9);
    for (auto _ : state) {
        state.PauseTiming();
        auto pTarget = MakeSurface(sphere);
        auto pTool = MakeSurface(box);
        auto pOp = std::make_unique<xgm::MeshBoolean>();
        pOp->m_pJobManager = &Jobs();
        state.ResumeTiming();
        pOp->SetFastPreview(true);
        pOp->SetTrackChanges(true);
        pOp->SetMaxRefineDepth(0);
        pOp->SetSurfaceA(pTarget);
        pOp->SetSurfaceB(pTool);
        const bool bValid = pOp->Validate();
        state.PauseTiming();
        state.counters["valid"] = bValid ? 1 : 0;
        state.counters["passes"] = pOp->GetRefineSteps();
        state.counters["looked_at"] = pOp->GetRefineTrianglesLookedAt();
        state.counters["refined"] = pOp->GetRefinedRegionTriangles();
        state.counters["faces"] = double(pOp->GetTargetMesh().GetTriangleCount() + pOp->GetToolMesh().GetTriangleCount());
        state.counters["mesh_sum"] = MeshSum(pOp->GetToolMesh());
        pOp.reset();
        state.ResumeTiming();
    }
}


void BM_CgalCorefineAndComputeUnion(benchmark::State& state)
{
    const Input& in = TheInput();
    for (auto _ : state) {
        state.PauseTiming();
        auto a = std::make_unique<CgalMesh>(ToCgal(in.first));
        auto b = std::make_unique<CgalMesh>(ToCgal(in.second));
        auto out = std::make_unique<CgalMesh>();
        const size_t nStart = g_nLiveBytes.load();
        g_nPeakBytes.store(nStart);
        state.ResumeTiming();
        const bool bValid = PMP::corefine_and_compute_union(*a, *b, *out);
        state.PauseTiming();
        state.counters["peak_MB"] = double(g_nPeakBytes.load() - nStart) / (1 << 20);
        state.counters["valid"] = bValid ? 1 : 0;
        state.counters["volume"] = bValid ? PMP::volume(*out) : 0.0;
        state.counters["faces"] = double(out->number_of_faces());
        state.counters["closed"] = CGAL::is_closed(*out) ? 1 : 0;
        state.ResumeTiming();
    }
}

// ---- coarse CAD pairs ------------------------------------------------------------------------

// A 12-triangle box between the corners, wound outwards.
void AddCoarseBox(xgm::VFTriangleMesh& mesh, const V3d& lo, const V3d& hi)
{
    unsigned v[8];
    for (int k = 0; k < 8; ++k) {
        const double x = (k == 1 || k == 2 || k == 5 || k == 6) ? hi[0] : lo[0];
        const double y = (k == 2 || k == 3 || k == 6 || k == 7) ? hi[1] : lo[1];
        v[k] = mesh.AppendVertex(Wm4::Vector3f((float)x, (float)y, (float)(k >= 4 ? hi[2] : lo[2])));
    }
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f) {
        mesh.AppendTriangle(v[t[0]], v[t[1]], v[t[2]]);
    }
}

// An icosahedron subdivided once (80 triangles) on the sphere of radius r about c.
void AddIcosphere80(xgm::VFTriangleMesh& mesh, const V3d& c, double r)
{
    const double g = (1.0 + std::sqrt(5.0)) / 2.0;
    std::vector<V3d> vPoints = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
                                {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    for (V3d& p : vPoints) {
        p.Normalize();
    }
    const int f[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                          {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                          {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    std::map<std::pair<int, int>, int> mid;
    auto middle = [&](int a, int b) {
        const auto key = std::make_pair(std::min(a, b), std::max(a, b));
        const auto it = mid.find(key);
        if (it != mid.end()) {
            return it->second;
        }
        V3d m = vPoints[a] + vPoints[b];
        m.Normalize();
        vPoints.push_back(m);
        return mid[key] = (int)vPoints.size() - 1;
    };
    std::vector<std::array<int, 3>> vTriangles;
    for (const auto& t : f) {
        const int ab = middle(t[0], t[1]), bc = middle(t[1], t[2]), ca = middle(t[2], t[0]);
        vTriangles.push_back({t[0], ab, ca});
        vTriangles.push_back({ab, t[1], bc});
        vTriangles.push_back({ca, bc, t[2]});
        vTriangles.push_back({ab, bc, ca});
    }
    std::vector<unsigned> ids;
    for (const V3d& p : vPoints) {
        const V3d q = c + p * r;
        ids.push_back(mesh.AppendVertex(Wm4::Vector3f((float)q[0], (float)q[1], (float)q[2])));
    }
    for (const auto& t : vTriangles) {
        mesh.AppendTriangle(ids[t[0]], ids[t[1]], ids[t[2]]);
    }
}

// The coarse pairs: 0 two 12-triangle cubes overlapping at a corner, 1 an
// 80-triangle icosphere of radius 7 about the corner of a 12-triangle cube.
void MakeCoarsePair(int nPair, xgm::VFTriangleMesh& target, xgm::VFTriangleMesh& tool)
{
    AddCoarseBox(target, V3d(0, 0, 0), V3d(10, 10, 10));
    if (nPair == 0) {
        AddCoarseBox(tool, V3d(5, 5, 5), V3d(15, 15, 15));
    } else {
        AddIcosphere80(tool, V3d(10, 10, 10), 7.0);
    }
}

// The boolean tool's accept on a coarse pair (range 0: the pair, range 1:
// the operation), with the tool's settings; counters as above.
void BM_MeshBooleanCoarsePair(benchmark::State& state)
{
    xgm::VFTriangleMesh target, tool;
    MakeCoarsePair((int)state.range(0), target, tool);
    for (auto _ : state) {
        state.PauseTiming();
        auto pTarget = MakeSurface(target);
        auto pTool = MakeSurface(tool);
        auto pOp = std::make_unique<xgm::MeshBoolean>();
        pOp->m_pJobManager = &Jobs();
        const size_t nStart = g_nLiveBytes.load();
        g_nPeakBytes.store(nStart);
        state.ResumeTiming();
        pOp->SetOperationType((int)state.range(1));
        pOp->SetPreserveGroupBoundaryEdges(true);
        pOp->SetPostReduce(true);
        pOp->SetMaxRefineDepth(2);
        pOp->SetUseIntersectionCurves(false);
        xgm::MeshChange change;
        const bool bValid = AcceptFastPreview(*pOp, pTarget, pTool, change);
        state.PauseTiming();
        state.counters["peak_MB"] = double(g_nPeakBytes.load() - nStart) / (1 << 20);
        state.counters["valid"] = bValid ? 1 : 0;
        if (bValid) {
            change.Apply(*pTarget, true, false, false);
        }
        state.counters["volume"] = bValid ? Volume(*pTarget->GetMesh()) : 0.0;
        state.counters["faces"] = bValid ? double(pTarget->GetMesh()->GetTriangleCount()) : 0.0;
        pOp.reset();
        state.ResumeTiming();
    }
}

void BM_CgalCorefineCoarsePair(benchmark::State& state)
{
    xgm::VFTriangleMesh target, tool;
    MakeCoarsePair((int)state.range(0), target, tool);
    for (auto _ : state) {
        state.PauseTiming();
        auto a = std::make_unique<CgalMesh>(ToCgal(target));
        auto b = std::make_unique<CgalMesh>(ToCgal(tool));
        auto out = std::make_unique<CgalMesh>();
        const size_t nStart = g_nLiveBytes.load();
        g_nPeakBytes.store(nStart);
        state.ResumeTiming();
        bool bValid = false;
        switch (state.range(1)) {
        case 0: bValid = PMP::corefine_and_compute_union(*a, *b, *out); break;
        case 1: bValid = PMP::corefine_and_compute_difference(*a, *b, *out); break;
        default: bValid = PMP::corefine_and_compute_intersection(*a, *b, *out); break;
        }
        state.PauseTiming();
        state.counters["peak_MB"] = double(g_nPeakBytes.load() - nStart) / (1 << 20);
        state.counters["valid"] = bValid ? 1 : 0;
        state.counters["volume"] = bValid ? PMP::volume(*out) : 0.0;
        state.counters["faces"] = double(out->number_of_faces());
        state.ResumeTiming();
    }
}

// The boolean tool's accept (range 0: the operation) of a 12-triangle box,
// turned, whose corner cuts into a 40k-triangle UV sphere, with the tool's
// settings and no reduction after: the weld's crease step lays the box's
// sharp edges and corner back into the refined sphere around the seam.
// Counters: crease_work, the step's units of work (each some hundred
// edges, vertices or triangles tried); mesh_sum, volume and faces of the
// result (equal sums: the same mesh).
void BM_MeshBooleanCreaseRestore(benchmark::State& state)
{
    xgm::VFTriangleMesh sphere, box;
    AddSphere(sphere, 141, 141, V3d(0, 0, 0), V3d(0.3, 1, 0.7), 0.9);
    AddCoarseBox(box, V3d(0.55, 0.55, 0.55), V3d(2.5, 2.5, 2.5));
    const double dTurn = 0.35;
    for (unsigned v = 0; v < box.GetMaxVertexID(); ++v) {
        Wm4::Vector3f p = box.GetVertexRef(v);
        const float x = p[0], y = p[1];
        p[0] = float(std::cos(dTurn) * x - std::sin(dTurn) * y);
        p[1] = float(std::sin(dTurn) * x + std::cos(dTurn) * y);
        box.SetVertex(v, p);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto pTarget = MakeSurface(sphere);
        auto pTool = MakeSurface(box);
        auto pOp = std::make_unique<xgm::MeshBoolean>();
        pOp->m_pJobManager = &Jobs();
        state.ResumeTiming();
        pOp->SetOperationType((int)state.range(0));
        pOp->SetPreserveGroupBoundaryEdges(true);
        pOp->SetPostReduce(false);
        xgm::MeshChange change;
        const bool bValid = AcceptFastPreview(*pOp, pTarget, pTool, change);
        state.PauseTiming();
        state.counters["valid"] = bValid ? 1 : 0;
        state.counters["crease_work"] = double(pOp->GetCreaseWorkDone());
        if (bValid) {
            change.Apply(*pTarget, true, false, false);
        }
        state.counters["volume"] = bValid ? Volume(*pTarget->GetMesh()) : 0.0;
        state.counters["faces"] = bValid ? double(pTarget->GetMesh()->GetTriangleCount()) : 0.0;
        state.counters["mesh_sum"] = bValid ? MeshSum(*pTarget->GetMesh()) : 0.0;
        pOp.reset();
        state.ResumeTiming();
    }
}

// CPU time is the whole process's, so that the boolean's block jobs on its
// worker threads count (the figure to set beside CGAL's one thread).
// The file as a user brings it, read as File > Import reads it with its
// defaults: welded by the STL reader, then turned from Z up to Y up.
std::shared_ptr<xgm::GSurface> ImportAsTheProgramDoes(const std::string& sPath)
{
    xgm::MeshFileReader reader(std::wstring(sPath.begin(), sPath.end()));
    if (!reader.Read() || reader.GetMeshCount() != 1) {
        return nullptr;
    }
    std::shared_ptr<xgm::GSurface> pSurface = reader.GetMesh(0);
    xgm::XForm3d turn;
    turn.SetRotation(Wm4::Matrix3d(1, 0, 0, 0, 0, 1, 0, -1, 0));
    xgm::MeshTransform transform;
    transform.Set(turn);
    transform.Apply(*pSurface, true);
    pSurface->GetOctree().Rebuild();
    return pSurface;
}

// A latitude-longitude sphere about the origin, nBands by nSlices (single
// pole vertices, corners worked out in double), written as a binary STL; a
// vertex's distance from the centre is radius(k), k numbering the poles 0
// and 1, then the rings' vertices in order.
bool WriteLatLongSphereSTL(const std::string& sPath, int nBands, int nSlices,
                           const std::function<double(size_t)>& radius)
{
    const auto corner = [&](int i, int j, float(&p)[3]) {
        const size_t k = i == 0 ? 0 : i == nBands ? 1 : 2 + size_t(i - 1) * nSlices + size_t(j % nSlices);
        const double t = kPi * i / nBands, q = 2 * kPi * (j % nSlices) / nSlices, r = radius(k);
        p[0] = float(r * std::sin(t) * std::cos(q));
        p[1] = float(r * std::sin(t) * std::sin(q));
        p[2] = float(r * std::cos(t));
        if (i == 0 || i == nBands) {
            p[0] = p[1] = 0.0f;
        }
    };
    const auto facet = [&](std::vector<unsigned char>& bytes, int i0, int j0, int i1, int j1, int i2, int j2) {
        float a[3], b[3], c[3];
        corner(i0, j0, a);
        corner(i1, j1, b);
        corner(i2, j2, c);
        const float f[9] = {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]};
        benchmesh::AppendFacet(bytes, f);
    };
    return benchmesh::WriteBinarySTL(sPath, 2u * nSlices * (nBands - 1), [&](std::vector<unsigned char>& bytes) {
        for (int i = 0; i < nBands; ++i) {
            for (int j = 0; j < nSlices; ++j) {
                if (i != 0) {
                    facet(bytes, i, j, i + 1, j, i, j + 1);
                }
                if (i != nBands - 1) {
                    facet(bytes, i + 1, j, i + 1, j + 1, i, j + 1);
                }
            }
        }
    });
}

// Every triangle of a mesh without gaps in its ids, as a binary STL.
bool WriteMeshSTL(const std::string& sPath, const xgm::VFTriangleMesh& mesh)
{
    return benchmesh::WriteBinarySTL(sPath, unsigned(mesh.GetMaxTriangleID()), [&](std::vector<unsigned char>& bytes) {
        for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
            Wm4::Vector3f v[3];
            mesh.GetTriVertices(t, v);
            const float f[9] = {v[0][0], v[0][1], v[0][2], v[1][0], v[1][1], v[1][2], v[2][0], v[2][1], v[2][2]};
            benchmesh::AppendFacet(bytes, f);
        }
    });
}

// A dense scan-like sphere united with a coarse CAD cube, as a user unites
// them: a latitude-longitude sphere of radius 10, 700 bands by 715 slices
// (999,570 triangles, single pole vertices, corners worked out in double),
// and a 12-triangle cube from 0 to 10 whose far corner pokes out of it, each
// written as a binary STL and imported (ImportAsTheProgramDoes), then the
// boolean tool's accept at its defaults (Post Reduce on). Every join up to
// the finest level's unreduced one is refused for crossing itself; the
// joins again end right at the eighth, after refining about 19 million
// triangles: the minutes such a union takes are the work these inputs ask
// for. Counters: valid, levels, refused_joins, refined (triangles refined over
// the computation), crease_work, faces, volume and closed of the result.
void BM_MeshBooleanDenseSphereCoarseCube(benchmark::State& state)
{
    char szFolder[] = "/tmp/fennic_boolean_bench_XXXXXX";
    if (mkdtemp(szFolder) == nullptr) {
        state.SkipWithError("no folder for the input files");
        return;
    }
    const std::string sSphere = std::string(szFolder) + "/sphere_1m.stl";
    const std::string sCube = std::string(szFolder) + "/coarse_cube.stl";
    const bool bWritten = WriteLatLongSphereSTL(sSphere, 700, 715, [](size_t) { return 10.0; });
    xgm::VFTriangleMesh cube;
    AddCoarseBox(cube, V3d(0, 0, 0), V3d(10, 10, 10));
    const bool bCubeWritten = WriteMeshSTL(sCube, cube);
    const std::shared_ptr<xgm::GSurface> pSphere = bWritten ? ImportAsTheProgramDoes(sSphere) : nullptr;
    const std::shared_ptr<xgm::GSurface> pCube = bCubeWritten ? ImportAsTheProgramDoes(sCube) : nullptr;
    std::remove(sSphere.c_str());
    std::remove(sCube.c_str());
    rmdir(szFolder);
    if (pSphere == nullptr || pCube == nullptr) {
        state.SkipWithError("the sphere's or the cube's STL could not be written and read back");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto pTarget = MakeSurface(*pSphere->GetMesh());
        auto pTool = MakeSurface(*pCube->GetMesh());
        auto pOp = std::make_unique<xgm::MeshBoolean>();
        pOp->m_pJobManager = &Jobs();
        const size_t nStart = g_nLiveBytes.load();
        g_nPeakBytes.store(nStart);
        state.ResumeTiming();
        pOp->SetOperationType(xgm::MeshBoolean::Union);
        pOp->SetConstrainBoundaries(true);
        pOp->SetPreserveGroupBoundaryEdges(true);
        pOp->SetPostReduce(true);
        pOp->SetSolutionType(1);
        pOp->SetMaxRefineDepth(2);
        pOp->SetPreviewIterations(2);
        pOp->SetUseIntersectionCurves(false);
        xgm::MeshChange change;
        const bool bValid = AcceptFastPreview(*pOp, pTarget, pTool, change);
        state.PauseTiming();
        state.counters["peak_MB"] = double(g_nPeakBytes.load() - nStart) / (1 << 20);
        state.counters["valid"] = bValid ? 1 : 0;
        state.counters["levels"] = pOp->GetLevelsTried();
        state.counters["refused_joins"] = double(pOp->GetRefusedJoins().size());
        state.counters["refined"] = pOp->GetRefinedRegionTriangles();
        state.counters["crease_work"] = double(pOp->GetCreaseWorkDone());
        if (bValid) {
            change.Apply(*pTarget, true, false, false);
        }
        state.counters["volume"] = bValid ? Volume(*pTarget->GetMesh()) : 0.0;
        state.counters["faces"] = bValid ? double(pTarget->GetMesh()->GetTriangleCount()) : 0.0;
        state.counters["closed"] = bValid ? Closed(*pTarget->GetMesh()) : 0.0;
        pOp.reset();
        state.ResumeTiming();
    }
}

// A scan-like sphere cut by a coarse box, as a user has them: a
// latitude-longitude sphere of radius 10 about the origin, 500 bands of 1,000
// slices (998,000 triangles, single pole vertices), every vertex's distance
// from the centre scaled by 1 + u, u drawn uniformly from [-0.002, 0.002] (a
// fixed splitmix64 sequence, so the same triangles on every machine), and a
// 12-triangle box from (-12, -12, -12) to (2.264, 12, 12) that keeps about two
// thirds of the sphere; each written as a binary STL and imported
// (ImportAsTheProgramDoes), the sphere's file opened and the box's appended
// (PlaceAsOpenedThenAppended). The coarse solid is the target: range 0 is
// the operation, box less sphere for the difference. Volumes are given in
// the files' units.
//
// Other draws of the pair, one a process (unset, each is the draw above):
//   FENNIC_BOOLEAN_BENCH_SCAN_SEED   the noise sequence's seed (20270103)
//   FENNIC_BOOLEAN_BENCH_SCAN_NOISE  the bound of u, 0.001 for 0.1 % (0.002)
//   FENNIC_BOOLEAN_BENCH_SCAN_TOOL   the coarse solid: "box" (the box above),
//       "rod" (a 64-sided rod as CAD writes it, radius 2, 30 long, through
//       the scan off its centre and turned off the axes: AddCoarseRod) or
//       "half_box" (a 12-triangle box x -5..15, y and z -15..15: half of it
//       outside the scan, one face crossing it)
// A refused result's reason is written to stderr.
struct ScanPair
{
    std::shared_ptr<xgm::GSurface> pSphere, pBox;
    // Scene units per file unit.
    double dSceneScale = 1.0;
};

// The program opens a file into a new scene by scaling its mesh into a box
// of side 2 about the origin (MeshSO::NormalizeToUnitBox) and appends a file
// to it by the same transform; the boolean then works on those float
// positions, not the files'. Returns the scale.
double PlaceAsOpenedThenAppended(xgm::GSurface& opened, xgm::GSurface& appended)
{
    const Wm4::AxisAlignedBox3f box = opened.GetMesh()->GetBounds();
    double dSide = 0.0;
    Wm4::Vector3d vCenter;
    for (int i = 0; i < 3; ++i) {
        dSide = std::max(dSide, double(box.Max[i]) - double(box.Min[i]));
        vCenter[i] = double((box.Min[i] + box.Max[i]) * 0.5f);
    }
    xgm::XForm3d transform;
    transform.SetCenter(vCenter);
    const double dScale = 2.0 / dSide;
    transform.SetScale(Wm4::Vector3d(dScale, dScale, dScale));
    transform.SetTranslation(-vCenter);
    for (xgm::GSurface* pSurface : {&opened, &appended}) {
        MeshUtils::Transform(*pSurface->GetMesh(), transform);
        pSurface->GetOctree().Rebuild();
    }
    return dScale;
}

// The real number in the variable szName, or dDefault when it is unset,
// empty or not a positive number.
double EnvPositive(const char* szName, double dDefault)
{
    const char* szValue = std::getenv(szName);
    if (szValue == nullptr || *szValue == '\0') {
        return dDefault;
    }
    const double dValue = std::strtod(szValue, nullptr);
    return dValue > 0 ? dValue : dDefault;
}

// A rod of nSides sides as CAD writes it: each side a quad of two long thin
// triangles, each end a fan from its first rim corner, wound outwards; its
// axis through the centre along the direction, the ends half the length
// from the centre.
void AddCoarseRod(xgm::VFTriangleMesh& mesh, const V3d& centre, V3d axis, double dRadius, double dLength, int nSides)
{
    axis.Normalize();
    V3d side = axis.Cross(std::fabs(axis[2]) < 0.9 ? V3d(0, 0, 1) : V3d(1, 0, 0));
    side.Normalize();
    const V3d other = axis.Cross(side);
    std::vector<unsigned> vBottom, vTop;
    for (int k = 0; k < nSides; ++k) {
        const double a = 2 * kPi * k / nSides;
        for (int s = 0; s < 2; ++s) {
            const V3d p = centre + side * (dRadius * std::cos(a)) + other * (dRadius * std::sin(a)) +
                          axis * ((s - 0.5) * dLength);
            (s == 0 ? vBottom : vTop).push_back(mesh.AppendVertex(Wm4::Vector3f(float(p[0]), float(p[1]), float(p[2]))));
        }
    }
    benchboolean::AppendCadCylinderTriangles(mesh, vBottom, vTop);
}

const ScanPair& TheScanPair()
{
    static const ScanPair pair = [] {
        ScanPair out;
        const double dNoise = EnvPositive("FENNIC_BOOLEAN_BENCH_SCAN_NOISE", 0.002);
        const char* szTool = std::getenv("FENNIC_BOOLEAN_BENCH_SCAN_TOOL");
        const std::string sTool = szTool == nullptr || *szTool == '\0' ? "box" : szTool;
        if (sTool != "box" && sTool != "rod" && sTool != "half_box") {
            std::fprintf(stderr, "FENNIC_BOOLEAN_BENCH_SCAN_TOOL is box, rod or half_box, not %s\n", sTool.c_str());
            return out;
        }
        char szFolder[] = "/tmp/fennic_boolean_bench_XXXXXX";
        if (mkdtemp(szFolder) == nullptr) {
            return out;
        }
        const std::string sSphere = std::string(szFolder) + "/scan_sphere.stl";
        const std::string sBox = std::string(szFolder) + "/coarse_box.stl";
        const int nBands = 500, nSlices = 1000;
        uint64_t nState = benchenv::EnvSize("FENNIC_BOOLEAN_BENCH_SCAN_SEED", 20270103);
        const auto noise = [&nState, dNoise]() {
            uint64_t z = (nState += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            z ^= z >> 31;
            return -dNoise + 2 * dNoise * double(z >> 11) / 9007199254740992.0;
        };
        // One radius a vertex: the poles, then the rings in order.
        std::vector<double> vRadius(2 + size_t(nBands - 1) * nSlices);
        for (double& r : vRadius) {
            r = 10.0 * (1.0 + noise());
        }
        const bool bSphere =
            WriteLatLongSphereSTL(sSphere, nBands, nSlices, [&vRadius](size_t k) { return vRadius[k]; });
        xgm::VFTriangleMesh box;
        if (sTool == "rod") {
            AddCoarseRod(box, V3d(0.37, -0.53, 0.29), V3d(1, 0.31, 0.17), 2.0, 30.0, 64);
        } else if (sTool == "half_box") {
            AddCoarseBox(box, V3d(-5, -15, -15), V3d(15, 15, 15));
        } else {
            AddCoarseBox(box, V3d(-12, -12, -12), V3d(2.264, 12, 12));
        }
        const bool bBox = WriteMeshSTL(sBox, box);
        if (bSphere && bBox) {
            out.pSphere = ImportAsTheProgramDoes(sSphere);
            out.pBox = ImportAsTheProgramDoes(sBox);
            if (out.pSphere != nullptr && out.pBox != nullptr) {
                out.dSceneScale = PlaceAsOpenedThenAppended(*out.pSphere, *out.pBox);
            }
        }
        std::remove(sSphere.c_str());
        std::remove(sBox.c_str());
        rmdir(szFolder);
        return out;
    }();
    return pair;
}

// The boolean tool's accept at its defaults. Counters: valid, levels,
// finest (the finest level refined), refused_joins, refined, crease_work,
// level_budget and computation_bound (1 when that ended the boolean), faces,
// volume and closed of the result.
void BM_MeshBooleanScanSphereBox(benchmark::State& state)
{
    const ScanPair& in = TheScanPair();
    if (in.pSphere == nullptr || in.pBox == nullptr) {
        state.SkipWithError("the sphere's or the box's STL could not be written and read back");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto pTarget = MakeSurface(*in.pBox->GetMesh());
        auto pTool = MakeSurface(*in.pSphere->GetMesh());
        auto pOp = std::make_unique<xgm::MeshBoolean>();
        pOp->m_pJobManager = &Jobs();
        const size_t nStart = g_nLiveBytes.load();
        g_nPeakBytes.store(nStart);
        state.ResumeTiming();
        pOp->SetOperationType((int)state.range(0));
        pOp->SetConstrainBoundaries(true);
        pOp->SetPreserveGroupBoundaryEdges(true);
        pOp->SetPostReduce(true);
        pOp->SetSolutionType(1);
        pOp->SetMaxRefineDepth(2);
        pOp->SetPreviewIterations(2);
        pOp->SetUseIntersectionCurves(false);
        xgm::MeshChange change;
        const bool bValid = AcceptFastPreview(*pOp, pTarget, pTool, change);
        state.PauseTiming();
        state.counters["peak_MB"] = double(g_nPeakBytes.load() - nStart) / (1 << 20);
        state.counters["valid"] = bValid ? 1 : 0;
        state.counters["levels"] = pOp->GetLevelsTried();
        state.counters["finest"] = pOp->GetFinestLevelRefined();
        state.counters["refused_joins"] = double(pOp->GetRefusedJoins().size());
        state.counters["refined"] = pOp->GetRefinedRegionTriangles();
        state.counters["crease_work"] = double(pOp->GetCreaseWorkDone());
        state.counters["level_budget"] = pOp->GetRefineBudgetExceeded() ? 1 : 0;
        state.counters["computation_bound"] = pOp->GetComputationBudgetExceeded() ? 1 : 0;
        if (bValid) {
            change.Apply(*pTarget, true, false, false);
        } else {
            // What the tool's box would say it was refused for: the flags its
            // text is made from and the joins refused, in order.
            std::fprintf(stderr, "refused (operation %d): overlap too thin %d, unsound %d, not joined %d, faces in one "
                                 "plane %d, level budget %d, computation's bound %d, finest level %d; last: \"%s\"\n",
                         (int)state.range(0), pOp->GetOverlapTooThin() ? 1 : 0, pOp->GetResultUnsound() ? 1 : 0,
                         pOp->GetJoinFailed() ? 1 : 0,
                         pOp->GetFacesInOnePlane() ? 1 : 0, pOp->GetRefineBudgetExceeded() ? 1 : 0,
                         pOp->GetComputationBudgetExceeded() ? 1 : 0, pOp->GetFinestLevelRefined(),
                         fc::BooleanTool::LastRefusalSentence(pOp->GetRefusedJoins()).c_str());
            for (const std::string& sJoin : pOp->GetRefusedJoins()) {
                std::fprintf(stderr, "  refused join: %s\n", sJoin.c_str());
            }
        }
        state.counters["volume"] = bValid ? Volume(*pTarget->GetMesh()) / std::pow(in.dSceneScale, 3) : 0.0;
        state.counters["faces"] = bValid ? double(pTarget->GetMesh()->GetTriangleCount()) : 0.0;
        state.counters["closed"] = bValid ? Closed(*pTarget->GetMesh()) : 0.0;
        pOp.reset();
        state.ResumeTiming();
    }
}

void BM_CgalCorefineScanSphereBox(benchmark::State& state)
{
    const ScanPair& in = TheScanPair();
    if (in.pSphere == nullptr || in.pBox == nullptr) {
        state.SkipWithError("the sphere's or the box's STL could not be written and read back");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto a = std::make_unique<CgalMesh>(ToCgal(*in.pBox->GetMesh()));
        auto b = std::make_unique<CgalMesh>(ToCgal(*in.pSphere->GetMesh()));
        auto out = std::make_unique<CgalMesh>();
        const size_t nStart = g_nLiveBytes.load();
        g_nPeakBytes.store(nStart);
        state.ResumeTiming();
        bool bValid = false;
        switch (state.range(0)) {
        case 0: bValid = PMP::corefine_and_compute_union(*a, *b, *out); break;
        case 1: bValid = PMP::corefine_and_compute_difference(*a, *b, *out); break;
        default: bValid = PMP::corefine_and_compute_intersection(*a, *b, *out); break;
        }
        state.PauseTiming();
        state.counters["peak_MB"] = double(g_nPeakBytes.load() - nStart) / (1 << 20);
        state.counters["valid"] = bValid ? 1 : 0;
        state.counters["volume"] = bValid ? PMP::volume(*out) / std::pow(in.dSceneScale, 3) : 0.0;
        state.counters["faces"] = double(out->number_of_faces());
        state.counters["closed"] = CGAL::is_closed(*out) ? 1 : 0;
        state.ResumeTiming();
    }
}

BENCHMARK(BM_MeshBooleanUnion)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_MeshBooleanFastPreview)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_MeshBooleanUnionOfDuplicates)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_CgalCorefineAndComputeUnion)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_MeshBooleanOpenSeamBoxRefine)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_MeshBooleanCoarsePair)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_CgalCorefineCoarsePair)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_MeshBooleanCreaseRestore)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_MeshBooleanUnionOfFlippedDuplicateTorus)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_MeshBooleanDenseSphereCoarseCube)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();

BENCHMARK(BM_MeshBooleanScanSphereBox)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_CgalCorefineScanSphereBox)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();

}  // namespace
