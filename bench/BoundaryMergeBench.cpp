// One boundary-merge iteration (join step on 8 threads plus the band
// remeshing pass) on two 5000-vertex loops, beside a reference that pairs
// the loops with CGAL's Orthogonal_k_neighbor_search and moves each vertex to
// the midpoint with its partner, without remeshing.

#include <benchmark/benchmark.h>

#include <CGAL/Orthogonal_k_neighbor_search.h>
#include <CGAL/Search_traits_3.h>
#include <CGAL/Simple_cartesian.h>

#include <cmath>
#include <vector>

#include "Core/ToolManParallelJobManager2.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshBoundaryMerge.h"

namespace {

using V3 = Wm4::Vector3f;
// Both benchmarks take their loop size from here, so their timings compare the same number of
// vertices.
constexpr int kLoopVertices = 5000;
const double kPi = 3.14159265358979323846;

// An open tube of radius 10 between z0 and z1; returns its low or high ring.
std::vector<unsigned> AddTube(xgm::VFTriangleMesh& mesh, int N, float z0, float z1, bool bLoopAtLow, float fPhase)
{
    // Entry i of both rings lies at the same angle, which the triangle loop below relies on.
    std::vector<unsigned> vLow, vHigh;
    for (int r = 0; r < 2; ++r) {
        for (int i = 0; i < N; ++i) {
            double a = fPhase + 2.0 * kPi * i / N;
            unsigned v = mesh.AppendVertex(V3(10.0f * (float)std::cos(a), 10.0f * (float)std::sin(a), r ? z1 : z0));
            (r ? vHigh : vLow).push_back(v);
        }
    }
    for (int i = 0; i < N; ++i) {
        // The modulo closes the tube: with N = 5000, i = 4999 joins back to vertex 0.
        int j = (i + 1) % N;
        // Both triangles of a quad wind so that their normals point out of the tube.
        mesh.AppendTriangle(vLow[i], vLow[j], vHigh[j]);
        mesh.AppendTriangle(vLow[i], vHigh[j], vHigh[i]);
    }
    return bLoopAtLow ? vLow : vHigh;
}

void BM_BoundaryMergeIteration(benchmark::State& state)
{
    fc::ToolManParallelJobManager2 jobs(8);
    // Spacing of neighbouring ring vertices, about 0.01257 at radius 10.
    const float fEdge = (float)(2.0 * kPi * 10.0 / kLoopVertices);
    for (auto _ : state) {
        // The meshes are built afresh with the clock stopped, so each timed Compute starts from
        // the same open gap.
        state.PauseTiming();
        xgm::VFTriangleMesh meshA, meshB;
        std::vector<unsigned> vA = AddTube(meshA, kLoopVertices, -5.0f * fEdge, 0.0f, false, 0.0f);
        // The phase is an angle: 0.3 edge of arc divided by the radius 10. With the height gap of
        // 0.5 edge, vertex i of one loop lies about 0.58 edge from vertex i of the other, and the
        // next candidate about 0.86 edge away.
        std::vector<unsigned> vB = AddTube(meshB, kLoopVertices, 0.5f * fEdge, 5.0f * fEdge, true, 0.3f * fEdge / 10.0f);
        xgm::MeshBoundaryMerge merge;
        merge.m_pJobManager = &jobs;
        merge.SetConstrainBoundaryEdges(true);
        merge.AddLoopPair(&meshA, {}, vA, &meshB, {}, vB);
        merge.SetStepParameters(0, fEdge, 0.4f, 0.5f);
        state.ResumeTiming();
        merge.Compute(1.0f);
        benchmark::DoNotOptimize(merge.GetMaxStep());
    }
}
// Wall-clock time counts the work of the job threads, which the main thread's processor time would
// miss.
BENCHMARK(BM_BoundaryMergeIteration)->Unit(benchmark::kMillisecond)->UseRealTime();

using Kernel = CGAL::Simple_cartesian<double>;
using Point = Kernel::Point_3;
using Traits = CGAL::Search_traits_3<Kernel>;
using Search = CGAL::Orthogonal_k_neighbor_search<Traits>;

void BM_KdTreePairAndMoveReference(benchmark::State& state)
{
    const float fEdge = (float)(2.0 * kPi * 10.0 / kLoopVertices);
    std::vector<Point> vA, vB;
    for (int i = 0; i < kLoopVertices; ++i) {
        double a = 2.0 * kPi * i / kLoopVertices;
        vA.emplace_back(10.0 * std::cos(a), 10.0 * std::sin(a), 0.0);
        double b = a + 0.3 * fEdge / 10.0;
        vB.emplace_back(10.0 * std::cos(b), 10.0 * std::sin(b), 0.5 * fEdge);
    }
    for (auto _ : state) {
        std::vector<Point> vNewA(vA.size()), vNewB(vB.size());
        // Both trees are rebuilt in each timed iteration and hold the original points; the
        // midpoints go to separate arrays, so the second pass doesn't see the first one's moves.
        Search::Tree treeA(vA.begin(), vA.end()), treeB(vB.begin(), vB.end());
        for (size_t i = 0; i < vA.size(); ++i) {
            Search search(treeB, vA[i], 1);
            vNewA[i] = CGAL::midpoint(vA[i], search.begin()->first);
        }
        for (size_t i = 0; i < vB.size(); ++i) {
            Search search(treeA, vB[i], 1);
            vNewB[i] = CGAL::midpoint(vB[i], search.begin()->first);
        }
        benchmark::DoNotOptimize(vNewA.data());
        benchmark::DoNotOptimize(vNewB.data());
    }
}
BENCHMARK(BM_KdTreePairAndMoveReference)->Unit(benchmark::kMillisecond);

}  // namespace
