// The deviation analysis of two 100k-triangle meshes (a round unit sphere
// against a lumpy one, lumps up to 8 % of the radius): the whole computation
// (vertex and edge distances through the target's octree, the per-triangle
// combination and the defect search), the recomputation after a threshold
// change (cached distances: combination and defects only), and the vertex
// distances alone, beside CGAL's AABB tree closest-point queries
// (Simple_cartesian<double>, accelerated distance queries) on the same
// points. One thread; both search structures are built before the timed
// runs. FENNIC_BENCH_DEVIATION_STACKS (default 158) sets both spheres'
// stacks, slices twice that: 99 856 triangles each.

#include <benchmark/benchmark.h>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchEnv.h"
#include "fabrication/DeviationDefect.h"
#include "fabrication/MeshDeviationAnalysis.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MinDistances.h"
#include "spatial/IMeshOctree.h"

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using CgalPoint = Kernel::Point_3;
using CgalTriangles = std::vector<Kernel::Triangle_3>;
using CgalPrimitive = CGAL::AABB_triangle_primitive<Kernel, CgalTriangles::const_iterator>;
using CgalTree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, CgalPrimitive>>;
using V3 = Wm4::Vector3f;

std::shared_ptr<xgm::GSurface> Sphere(int nStacks, bool bLumpy)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator gen;
    gen.m_fRadius = 1.0f;
    gen.m_nStacks = nStacks;
    gen.m_nSlices = 2 * nStacks;
    gen.Generate(*pMesh);
    if (bLumpy) {
        for (unsigned v = 0; v < pMesh->GetMaxVertexID(); ++v) {
            const V3 p = pMesh->GetVertexRef(v);
            // The factor stays within 0.92 to 1.08, since the product of sines lies between -1 and
            // 1. At (0, 0, 1) the first sine is 0 and the point does not move. f * p scales from
            // the origin, so a point keeps its direction.
            const float f =
                1.0f + 0.08f * std::sin(5.0f * p[0]) * std::sin(4.0f * p[1]) * std::sin(3.0f * p[2] + 0.5f);
            pMesh->SetVertex(v, f * p);
        }
    }
    return std::make_shared<xgm::GSurface>(pMesh, nullptr, true);
}

// What the benchmarks share: the round sphere as source, the lumpy one as target, and the same
// triangles and query points in CGAL's types. The tree keeps iterators into triangles, so that
// vector must be complete before the insert and must not change after it; it is declared ahead of
// the tree so that it outlives it.
struct Inputs
{
    Inputs()
    {
        const int nStacks = static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_DEVIATION_STACKS", 158));
        pSource = Sphere(nStacks, false);
        pTarget = Sphere(nStacks, true);
        // Distances are looked up in the target's octree. Building it here keeps that cost out of
        // the first timed run.
        pTarget->GetOctree().Rebuild();
        const xgm::VFTriangleMesh& target = *pTarget->GetMesh();
        for (unsigned t = 0; t < target.GetMaxTriangleID(); ++t) {
            Wm4::Vector3d p[3];
            target.GetTriVertices(t, p);
            triangles.emplace_back(CgalPoint(p[0][0], p[0][1], p[0][2]), CgalPoint(p[1][0], p[1][1], p[1][2]),
                                   CgalPoint(p[2][0], p[2][1], p[2][2]));
        }
        tree.insert(triangles.begin(), triangles.end());
        // Left out, build() would run inside the first query and so in the timed loop.
        // accelerate_distance_queries() prepares the structure that gives closest-point queries a
        // good first guess.
        tree.build();
        tree.accelerate_distance_queries();
        const xgm::VFTriangleMesh& source = *pSource->GetMesh();
        for (unsigned v = 0; v < source.GetMaxVertexID(); ++v) {
            const V3 p = source.GetVertexRef(v);
            points.emplace_back(p[0], p[1], p[2]);
        }
    }
    std::shared_ptr<xgm::GSurface> pSource;
    std::shared_ptr<xgm::GSurface> pTarget;
    CgalTriangles triangles;
    CgalTree tree;
    std::vector<CgalPoint> points;
};

Inputs& GetInputs()
{
    static Inputs inputs;
    return inputs;
}

void SetCounters(benchmark::State& state, size_t nQueries)
{
    state.counters["triangles"] = double(GetInputs().pSource->GetMesh()->GetTriangleCount());
    state.counters["queries"] = double(nQueries);
    // Gives queries per second: iterations times the queries of one pass.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(nQueries));
}

// Deviation at 5 % of the radius: the lumps' tops are the defects.
void BM_DeviationAnalysisCompute(benchmark::State& state)
{
    Inputs& in = GetInputs();
    size_t nDefects = 0;
    for (auto _ : state) {
        // A new analysis each time, so no distances cached by the previous iteration are reused.
        // Surfaces and mode come first, then the limit, then Compute().
        xgm::MeshDeviationAnalysis analysis;
        analysis.Initialize(in.pSource, in.pTarget, xgm::MeshDeviationAnalysis::DeviationMode);
        analysis.ResetDefaults(0.05);
        analysis.Compute();
        nDefects = analysis.GetDefects().size();
        benchmark::DoNotOptimize(nDefects);
    }
    state.counters["defects"] = double(nDefects);
    const xgm::VFTriangleMesh& source = *in.pSource->GetMesh();
    // Distances are taken at vertices and edges, so both count as queries.
    SetCounters(state, source.GetVertexCount() + source.GetEdgeCount());
}
BENCHMARK(BM_DeviationAnalysisCompute)->Unit(benchmark::kMillisecond);

void BM_DeviationAnalysisThresholdChange(benchmark::State& state)
{
    Inputs& in = GetInputs();
    xgm::MeshDeviationAnalysis analysis;
    analysis.Initialize(in.pSource, in.pTarget, xgm::MeshDeviationAnalysis::DeviationMode);
    analysis.ResetDefaults(0.05);
    // Fills the distance cache before the clock starts, so the loop times what follows a change of
    // limit.
    analysis.Compute();
    float fThreshold = 0.05f;
    for (auto _ : state) {
        // The limit runs 0.04, 0.05, 0.04 and so on, so each iteration has a real change. The
        // exact comparison holds because fThreshold is only ever set from these two literals.
        fThreshold = fThreshold == 0.05f ? 0.04f : 0.05f;
        analysis.SetMaxDeviation(fThreshold);
        analysis.Invalidate();
        analysis.Compute();
        benchmark::DoNotOptimize(analysis.GetDefects().size());
    }
    // Counts defects at the last limit used: 0.04 after an odd number of iterations, 0.05 after an
    // even one.
    state.counters["defects"] = double(analysis.GetDefects().size());
}
BENCHMARK(BM_DeviationAnalysisThresholdChange)->Unit(benchmark::kMillisecond);

void BM_MinDistancesVertices(benchmark::State& state)
{
    Inputs& in = GetInputs();
    xgm::MinDistances distances;
    distances.SetSurfaces(in.pSource, in.pTarget);
    for (auto _ : state) {
        distances.ComputeVertexDistances(nullptr);
        benchmark::DoNotOptimize(distances.vDistancesV.data());
    }
    // points has one entry per source vertex, so this rate compares directly with that of the CGAL
    // queries.
    SetCounters(state, in.points.size());
}
BENCHMARK(BM_MinDistancesVertices)->Unit(benchmark::kMillisecond);

void BM_CgalAabbClosestPoints(benchmark::State& state)
{
    Inputs& in = GetInputs();
    double fSum = 0.0;
    for (auto _ : state) {
        // Reset for each pass, so the mean below is over one pass whatever the iteration count.
        fSum = 0.0;
        for (const CgalPoint& p : in.points) {
            const auto hit = in.tree.closest_point_and_primitive(p);
            // hit.first is the closest point and hit.second the triangle it lies on; the root
            // turns CGAL's squared distance into a length.
            fSum += std::sqrt(CGAL::squared_distance(p, hit.first));
        }
        benchmark::DoNotOptimize(fSum);
    }
    state.counters["mean_distance"] = fSum / double(in.points.size());
    SetCounters(state, in.points.size());
}
BENCHMARK(BM_CgalAabbClosestPoints)->Unit(benchmark::kMillisecond);

}  // namespace
