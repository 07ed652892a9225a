// Polygon insertion: a closed 1,000-point polygon (a wavy circle) cut into a
// planar grid mesh of about 200k triangles, with the octree over the mesh
// guiding the point location and the edge search; beside CGAL's
// Constrained_Delaunay_triangulation_2 inserting the same 1,000 segments as
// constraints into a triangulation of the same vertices.
//
// Every iteration works on a fresh copy (mesh and octree, or triangulation)
// made outside the timing. The grid size can be set with
// FENNIC_BENCH_INSERTPOLYGON_CELLS (cells per side, default 316: 199,712
// triangles).

#include <benchmark/benchmark.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "BenchEnv.h"
#include "Stamps/InsertPolygon.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "spatial/IMeshOctree.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<Kernel>;

// Times cutting a closed polygon into a triangulated unit square with InsertPolygon, and the same
// outline going into a CGAL triangulation as constraints. TheInput builds the grid mesh, its
// border loop, the polygon and an unconstrained triangulation once, and both benchmarks share
// them. The timed loops change only copies made while the clock is paused, so the shared input
// must stay unmodified between iterations.
constexpr int PolygonPoints = 1000;

struct Input
{
    xgm::VFTriangleMesh mesh;
    std::vector<unsigned> vLoop;
    xgm::PlanarPolygon polygon;
    CDT cdt;
};

Input& TheInput()
{
    // Built on the first call and kept until the process ends. Both benchmarks call this before
    // their timed loops, so the build is not measured.
    static Input* pInput = nullptr;
    if (pInput != nullptr) {
        return *pInput;
    }
    pInput = new Input();
    const unsigned n = static_cast<unsigned>(benchenv::EnvSize("FENNIC_BENCH_INSERTPOLYGON_CELLS", 316));
    xgm::VFTriangleMesh& mesh = pInput->mesh;
    std::vector<CDT::Point> vPoints;
    for (unsigned j = 0; j <= n; ++j) {
        for (unsigned i = 0; i <= n; ++i) {
            const float x = static_cast<float>(i) / static_cast<float>(n);
            const float y = static_cast<float>(j) / static_cast<float>(n);
            const unsigned v = mesh.AppendVertex(Wm4::Vector3f(x, y, 0.0f));
            mesh.SetVertexAux(v, Wm4::Vector2f(x, y));
            // The same float values go to the mesh and to CGAL, and widening them to double is
            // exact, so both sides start from identical points.
            vPoints.emplace_back(x, y);
        }
    }
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            // Relies on vertex ids running row by row from 0. With n = 316, cell (0, 0) has a = 0,
            // b = 1, c = 317, d = 318; its two triangles share the diagonal a-d and both run
            // counter-clockwise.
            const unsigned a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            mesh.AppendTriangle(a, b, d);
            mesh.AppendTriangle(a, d, c);
        }
    }
    // The four runs walk the border counter-clockwise and each stops one short of the next corner,
    // so no vertex appears twice. For n = 2 the loop is 0, 1, 2, 5, 8, 7, 6, 3.
    for (unsigned i = 0; i < n; ++i) pInput->vLoop.push_back(i);
    for (unsigned j = 0; j < n; ++j) pInput->vLoop.push_back(j * (n + 1) + n);
    for (unsigned i = n; i > 0; --i) pInput->vLoop.push_back(n * (n + 1) + i);
    for (unsigned j = n; j > 0; --j) pInput->vLoop.push_back(j * (n + 1));

    std::vector<Wm4::Vector2f> vPolygon;
    for (int k = 0; k < PolygonPoints; ++k) {
        // Without the half step, point 0 would have y = 0.5, exactly on a grid line when n is
        // even; with it y is about 0.5011. The radius below stays within 0.30 to 0.40, so the
        // polygon never reaches the border loop.
        const float fAngle = 6.2831853f * (static_cast<float>(k) + 0.5f) / PolygonPoints;
        const float r = 0.35f + 0.05f * std::sin(7.0f * fAngle);
        vPolygon.emplace_back(0.5f + r * std::cos(fAngle), 0.5f + r * std::sin(fAngle));
    }
    pInput->polygon = xgm::MakeClosedPolygon(vPolygon);
    pInput->cdt.insert(vPoints.begin(), vPoints.end());
    return *pInput;
}

void BM_InsertPolygon(benchmark::State& state)
{
    Input& input = TheInput();
    size_t nRegions = 0;
    unsigned nUnmapped = 0, nSkipped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto pMesh = std::make_unique<xgm::VFTriangleMesh>(input.mesh);
        auto pOctree = std::make_unique<xgm::IMeshOctree>(pMesh.get());
        // The result is dropped; asking here keeps any work the octree does on its first query out
        // of the timing.
        pOctree->GetBounds();
        std::vector<xgm::UVLayerMesh*> vLayers;
        xgm::PolygonVertexMap vertexMap;
        xgm::PolygonEdgeSplitMap splits;
        std::vector<unsigned> vGroups;
        xgm::InsertPolygonReport report;
        state.ResumeTiming();
        xgm::InsertPolygon(*pMesh, vLayers, pOctree.get(), input.polygon, input.vLoop, vertexMap, splits, vGroups,
                           &report);
        benchmark::DoNotOptimize(pMesh->GetTriangleCount());
        state.PauseTiming();
        // Copied out before the completeness check, so a run that stops with an error still
        // reports its counts.
        nRegions = vGroups.size();
        nUnmapped = report.nUnmappedPoints;
        nSkipped = report.nSkippedEdges + report.nFailedSplits;
        if (!report.IsComplete()) {
            state.SkipWithError("the polygon was not fully inserted");
            break;
        }
        // The octree was given a raw pointer to this mesh, so it goes first. Both are freed while
        // the clock is paused.
        pOctree.reset();
        pMesh.reset();
        state.ResumeTiming();
    }
    // Counts the shared input, before any cutting.
    state.counters["triangles"] = static_cast<double>(input.mesh.GetTriangleCount());
    state.counters["unmapped"] = static_cast<double>(nUnmapped);
    state.counters["skipped"] = static_cast<double>(nSkipped);
    state.counters["regions"] = static_cast<double>(nRegions);
}
BENCHMARK(BM_InsertPolygon)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CGALConstrainedDelaunay(benchmark::State& state)
{
    Input& input = TheInput();
    std::vector<CDT::Point> vPoints;
    for (const Wm4::Vector2f& p : input.polygon.vVertices) {
        vPoints.emplace_back(p.X(), p.Y());
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto pCDT = std::make_unique<CDT>(input.cdt);
        state.ResumeTiming();
        // The modulo closes the outline: the last segment runs from the last point back to point
        // 0.
        for (size_t k = 0; k < vPoints.size(); ++k) {
            pCDT->insert_constraint(vPoints[k], vPoints[(k + 1) % vPoints.size()]);
        }
        benchmark::DoNotOptimize(pCDT->number_of_faces());
        state.PauseTiming();
        pCDT.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = static_cast<double>(input.cdt.number_of_faces());
}
BENCHMARK(BM_CGALConstrainedDelaunay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
