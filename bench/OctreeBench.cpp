// Speed of the mesh octree on a mesh of about 200k triangles: building it,
// filing every triangle, re-filing a brush-sized region after its vertices
// moved, and removing a region with the compaction that follows.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "spatial/IMeshOctree.h"

namespace {

using V3 = Wm4::Vector3f;

// A wavy height field of 316 x 316 quads over the unit square: 199712 triangles.
constexpr int kGrid = 316;

std::unique_ptr<xgm::VFTriangleMesh> MakeMesh()
{
    auto pMesh = std::make_unique<xgm::VFTriangleMesh>();
    std::vector<unsigned> vIDs;
    for (int j = 0; j <= kGrid; ++j) {
        for (int i = 0; i <= kGrid; ++i) {
            const float x = static_cast<float>(i) / kGrid, y = static_cast<float>(j) / kGrid;
            vIDs.push_back(pMesh->AppendVertex(V3(x, y, 0.05f * std::sin(9.0f * x) * std::cos(7.0f * y))));
        }
    }
    auto Id = [&](int i, int j) { return vIDs[static_cast<size_t>(j * (kGrid + 1) + i)]; };
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            pMesh->AppendTriangle(Id(i, j), Id(i + 1, j), Id(i + 1, j + 1));
            pMesh->AppendTriangle(Id(i, j), Id(i + 1, j + 1), Id(i, j + 1));
        }
    }
    return pMesh;
}

xgm::VFTriangleMesh& Mesh()
{
    static std::unique_ptr<xgm::VFTriangleMesh> pMesh = MakeMesh();
    return *pMesh;
}

std::vector<unsigned> AllTriangles(const xgm::VFTriangleMesh& mesh)
{
    std::vector<unsigned> vIDs;
    for (auto it = mesh.BeginTriangles(), itEnd = mesh.EndTriangles(); it != itEnd; ++it) {
        vIDs.push_back(*it);
    }
    return vIDs;
}

// The vertices within fRadius of (cx, cy) in the xy plane, and their triangles.
void Region(const xgm::VFTriangleMesh& mesh, float cx, float cy, float fRadius, std::vector<unsigned>& vVertices,
            std::vector<unsigned>& vTriangles)
{
    std::set<unsigned> triangles;
    for (auto it = mesh.BeginVertices(), itEnd = mesh.EndVertices(); it != itEnd; ++it) {
        const V3& p = mesh.GetVertexRef(*it);
        if ((p[0] - cx) * (p[0] - cx) + (p[1] - cy) * (p[1] - cy) <= fRadius * fRadius) {
            vVertices.push_back(*it);
            std::vector<unsigned> vTris;
            mesh.GetVertexTriangles(*it, vTris, false);
            triangles.insert(vTris.begin(), vTris.end());
        }
    }
    vTriangles.assign(triangles.begin(), triangles.end());
}

void BM_OctreeRebuild(benchmark::State& state)
{
    xgm::VFTriangleMesh& mesh = Mesh();
    xgm::IMeshOctree octree(&mesh);
    for (auto _ : state) {
        octree.Rebuild();
        benchmark::DoNotOptimize(octree.GetRoot());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * mesh.GetTriangleCount());
}
BENCHMARK(BM_OctreeRebuild)->Unit(benchmark::kMillisecond);

// InsertTriangles of every triangle into an empty root.
void BM_OctreeInsertAll(benchmark::State& state)
{
    xgm::VFTriangleMesh& mesh = Mesh();
    const std::vector<unsigned> vAll = AllTriangles(mesh);
    xgm::IMeshOctree octree(&mesh);
    for (auto _ : state) {
        state.PauseTiming();
        octree.InitializeRoot();
        state.ResumeTiming();
        octree.InsertTriangles(vAll);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * vAll.size()));
}
BENCHMARK(BM_OctreeInsertAll)->Unit(benchmark::kMillisecond);

// A brush dab: the vertices of a disc (about 10k triangles) move a little and
// their triangles are re-filed; with change tracking, as during a stroke.
void BM_OctreeMoveRegion(benchmark::State& state)
{
    xgm::VFTriangleMesh& mesh = Mesh();
    std::vector<unsigned> vVertices, vTriangles;
    Region(mesh, 0.4f, 0.6f, 0.13f, vVertices, vTriangles);
    xgm::IMeshOctree octree(&mesh);
    octree.Rebuild();
    octree.SetTrackChangedNodes(true);
    float fSign = 1.0f;
    for (auto _ : state) {
        state.PauseTiming();
        for (unsigned vID : vVertices) {
            mesh.SetVertex(vID, mesh.GetVertexRef(vID) + V3(0, 0, 0.01f * fSign));
        }
        fSign = -fSign;
        state.ResumeTiming();
        octree.InsertTriangles(vTriangles);
    }
    if (fSign < 0.0f) {
        for (unsigned vID : vVertices) {
            mesh.SetVertex(vID, mesh.GetVertexRef(vID) - V3(0, 0, 0.01f));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * vTriangles.size()));
    state.counters["triangles"] = static_cast<double>(vTriangles.size());
}
BENCHMARK(BM_OctreeMoveRegion)->Unit(benchmark::kMicrosecond);

// Removing a region (about 10k triangles) and compacting: fully, or only the
// nodes recorded as changed.
void BM_OctreeRemoveRegion(benchmark::State& state)
{
    const bool bIncremental = state.range(0) != 0;
    xgm::VFTriangleMesh& mesh = Mesh();
    std::vector<unsigned> vVertices, vTriangles;
    Region(mesh, 0.7f, 0.3f, 0.13f, vVertices, vTriangles);
    xgm::IMeshOctree octree(&mesh);
    int nReleased = 0;
    for (auto _ : state) {
        state.PauseTiming();
        octree.Rebuild();
        octree.SetTrackChangedNodes(bIncremental);
        state.ResumeTiming();
        octree.RemoveTriangles(vTriangles);
        if (bIncremental) {
            octree.CompactChangedNodes(nReleased);
        } else {
            nReleased += octree.Compact(false);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * vTriangles.size()));
    state.counters["released"] =
        benchmark::Counter(static_cast<double>(nReleased), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OctreeRemoveRegion)->Arg(0)->Arg(1)->ArgNames({"incremental"})->Unit(benchmark::kMicrosecond);

}  // namespace
