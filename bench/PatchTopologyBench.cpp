// The face-group patch graph of a 1M-triangle mesh with about 1,000 groups:
// a full rebuild, and a bounded update after repainting a small square of
// cells, beside a plain reference that floods one piece per group over the
// same groups (the least any rebuild has to do).
//
// The mesh is a flat grid of 707 x 707 cells (999,698 triangles) whose groups
// are squares of 22 x 22 cells (33 x 33 = 1,089 groups).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/PatchTopology.h"
#include "parameterization/PatchTopologyBuilder.h"

namespace {

constexpr unsigned kCells = 707;
constexpr unsigned kBlock = 22;

std::shared_ptr<xgm::GSurface> MakeGroupedGrid()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    for (unsigned j = 0; j <= kCells; ++j) {
        for (unsigned i = 0; i <= kCells; ++i) {
            mesh.AppendVertex(Wm4::Vector3f(float(i), float(j), 0.0f));
        }
    }
    const unsigned nBlocks = (kCells + kBlock - 1) / kBlock;
    for (unsigned j = 0; j < kCells; ++j) {
        for (unsigned i = 0; i < kCells; ++i) {
            const unsigned a = j * (kCells + 1) + i;
            const unsigned c = a + kCells + 1;
            const unsigned g = (j / kBlock) * nBlocks + i / kBlock;
            mesh.AppendTriangleInGroup(a, a + 1, c + 1, g, 0);
            mesh.AppendTriangleInGroup(a, c + 1, c, g, 0);
        }
    }
    return pSurface;
}

const std::shared_ptr<xgm::GSurface>& SharedGrid()
{
    static std::shared_ptr<xgm::GSurface> pSurface = MakeGroupedGrid();
    return pSurface;
}

void BM_RebuildAll(benchmark::State& state)
{
    const auto& pSurface = SharedGrid();
    auto pTopology = pSurface->GetPatchTopology();
    for (auto _ : state) {
        xgm::PatchTopologyBuilder(pSurface, pTopology).RebuildAll();
        benchmark::DoNotOptimize(pTopology->GetFaceCount());
    }
    state.counters["faces"] = double(pTopology->GetFaceCount());
    state.counters["edges"] = double(pTopology->GetEdgeCount());
}
BENCHMARK(BM_RebuildAll)->Unit(benchmark::kMillisecond);

// Repaints a 6 x 6 square of cells that straddles a block corner with a
// neighbouring group, updates within its box, and paints it back (also
// updated), so every iteration starts from the same graph.
void BM_UpdateWithinBounds(benchmark::State& state)
{
    const auto& pSurface = SharedGrid();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    auto pTopology = pSurface->GetPatchTopology();
    xgm::PatchTopologyBuilder(pSurface, pTopology).RebuildAll();
    // The octree is built outside the timed loop.
    std::vector<unsigned> vWarm;
    pSurface->GetOctree().CollectTrianglesInBox(Wm4::AxisAlignedBox3f(0, 1, 0, 1, 0, 1), vWarm);

    const unsigned i0 = 10 * kBlock - 3;
    const unsigned j0 = 10 * kBlock - 3;
    std::vector<unsigned> vTriangles;
    std::vector<unsigned> vOldGroups;
    for (unsigned j = j0; j < j0 + 6; ++j) {
        for (unsigned i = i0; i < i0 + 6; ++i) {
            for (unsigned t = 2 * (j * kCells + i); t < 2 * (j * kCells + i) + 2; ++t) {
                vTriangles.push_back(t);
                vOldGroups.push_back(mesh.GetTriangleGroup(t));
            }
        }
    }
    const unsigned nNewGroup = mesh.GetTriangleGroup(vTriangles.front());
    const Wm4::AxisAlignedBox3f box(float(i0), float(i0 + 6), float(j0), float(j0 + 6), 0.0f, 0.0f);
    for (auto _ : state) {
        for (unsigned t : vTriangles) {
            mesh.SetTriangleGroup(t, nNewGroup);
        }
        xgm::PatchTopologyBuilder(pSurface, pTopology).UpdateWithinBounds(box);
        for (size_t k = 0; k < vTriangles.size(); ++k) {
            mesh.SetTriangleGroup(vTriangles[k], vOldGroups[k]);
        }
        xgm::PatchTopologyBuilder(pSurface, pTopology).UpdateWithinBounds(box);
    }
    state.counters["updates"] = benchmark::Counter(2.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdateWithinBounds)->Unit(benchmark::kMicrosecond);

// Reference: one breadth-first flood per group from its lowest triangle, over
// edge neighbours of the same group.
void BM_FloodFillReference(benchmark::State& state)
{
    const auto& pSurface = SharedGrid();
    const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const unsigned nTriangles = mesh.GetMaxTriangleID();
    std::vector<unsigned char> vSeen(nTriangles);
    std::vector<unsigned char> vGroupSeeded(mesh.GetNextGroupID() + 1);
    std::vector<unsigned> vQueue;
    vQueue.reserve(nTriangles);
    for (auto _ : state) {
        std::fill(vSeen.begin(), vSeen.end(), 0);
        std::fill(vGroupSeeded.begin(), vGroupSeeded.end(), 0);
        size_t nPieces = 0;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            const unsigned g = mesh.GetTriangleGroup(*it);
            if (vGroupSeeded[g]) {
                continue;
            }
            vGroupSeeded[g] = 1;
            ++nPieces;
            vQueue.clear();
            vQueue.push_back(*it);
            vSeen[*it] = 1;
            for (size_t q = 0; q < vQueue.size(); ++q) {
                unsigned nbrs[3];
                mesh.GetTriNeighbourTris(vQueue[q], nbrs);
                for (unsigned n : nbrs) {
                    if (n < nTriangles && !vSeen[n] && mesh.GetTriangleGroup(n) == g) {
                        vSeen[n] = 1;
                        vQueue.push_back(n);
                    }
                }
            }
        }
        benchmark::DoNotOptimize(nPieces);
    }
}
BENCHMARK(BM_FloodFillReference)->Unit(benchmark::kMillisecond);

}  // namespace
