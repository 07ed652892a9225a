// The strength analysis's 13-direction sweep on a 100k-triangle model, whole
// and as its slicing step alone (plane heights and contour tracing per
// direction), beside CGAL's Polygon_mesh_slicer producing the contours of the
// same planes (13 directions x the same heights from the same centroid).
//
// The input is a latitude/longitude sphere of about 100k triangles
// (FENNIC_BENCH_STRENGTH_SLICES x FENNIC_BENCH_STRENGTH_STACKS, default
// 317 x 158), in millimetres. CGAL's AABB tree is built before the timed
// loops; the sweep prepares its flat mesh copy inside every iteration, as a
// fresh analysis does. The "per_direction_ms" counter is the time of one
// direction.

#include <benchmark/benchmark.h>

#include <CGAL/AABB_halfedge_graph_segment_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_slicer.h>
#include <CGAL/Surface_mesh.h>

#include <chrono>
#include <memory>
#include <vector>

#include "BenchEnv.h"
#include "CgalMeshCopy.h"
#include "fabrication/CrossSectionStrengthAnalysis.h"
#include "fabrication/MeshCrossSections.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/LegacyRandom.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
using HGSP = CGAL::AABB_halfedge_graph_segment_primitive<SurfaceMesh>;
using AABBTree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, HGSP>>;
using Slicer = CGAL::Polygon_mesh_slicer<SurfaceMesh, Kernel>;

// One direction from each opposite pair among the 26 neighbours of a cube cell: three axes, four
// body diagonals and six face diagonals. The entries are not unit length, so TheInput normalizes
// them before use.
const double kDirections[13][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}, {-1, 1, 1},
                                   {0, 1, 1}, {0, -1, 1}, {1, 0, 1}, {-1, 0, 1}, {1, 1, 0}, {-1, 1, 0}};

// Everything the three benchmarks share. vDirections and vHeights run in parallel: vHeights[i]
// holds the plane heights along vDirections[i], measured from arrays.centroid. pTree refers to
// cgalMesh, so the mesh must stay in place and unchanged while the tree is used.
struct Input
{
    std::shared_ptr<xgm::GSurface> pSurface;
    xgm::MeshArrays arrays;
    SurfaceMesh cgalMesh;
    std::unique_ptr<AABBTree> pTree;
    std::vector<xgm::CVector3D> vDirections;
    std::vector<std::vector<double>> vHeights;  // per direction
};

// Builds the input on the first call and hands back the same object afterwards. Each benchmark
// calls it before its timed loop, so none of this setup is measured. The object is never freed, so
// references into it hold until the process ends.
Input& TheInput()
{
    static Input* pInput = nullptr;
    if (pInput != nullptr) {
        return *pInput;
    }
    pInput = new Input();
    pInput->pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 20.0f;
    sphere.m_nSlices = static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_STRENGTH_SLICES", 317));
    sphere.m_nStacks = static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_STRENGTH_STACKS", 158));
    sphere.Generate(*pInput->pSurface->GetMesh());
    pInput->pSurface->UpdateSpatialStructures(false, true, false);
    xgm::PrepareMeshArrays(pInput->arrays, *pInput->pSurface->GetMesh(), 1.0);
    benchcgal::CopyToSurfaceMesh(*pInput->pSurface->GetMesh(), pInput->cgalMesh);
    pInput->pTree.reset(new AABBTree(edges(pInput->cgalMesh).first, edges(pInput->cgalMesh).second,
                                     pInput->cgalMesh));
    // CGAL otherwise builds the tree lazily at the first query, which would fall inside the timed
    // slicing.
    pInput->pTree->build();
    for (const auto& d : kDirections) {
        xgm::CVector3D n(d[0], d[1], d[2]);
        // With a unit normal a height is a true distance along the direction: (1, 1, 1) becomes
        // about (0.577, 0.577, 0.577).
        n.Normalize();
        double fSpacing = 0.0;
        std::vector<double> heights;
        xgm::ComputePlaneHeights(fSpacing, heights, 32, pInput->arrays.positions, pInput->arrays.centroid, n);
        pInput->vDirections.push_back(n);
        pInput->vHeights.push_back(heights);
    }
    return *pInput;
}

// fSeconds is the sum over all iterations, so call this after the loop, when state.iterations() is
// final. For example, 2.6 s over 10 iterations is 260 ms a sweep, or 20 ms for each of the 13
// directions. The plane count comes from the shared heights, not from what the benchmark itself
// sliced.
void Counters(benchmark::State& state, const Input& input, double fSeconds)
{
    state.counters["triangles"] = input.arrays.TriangleCount();
    size_t nPlanes = 0;
    for (const auto& h : input.vHeights) nPlanes += h.size();
    state.counters["planes"] = double(nPlanes);
    state.counters["per_direction_ms"] = 1000.0 * fSeconds / double(state.iterations()) / 13.0;
}

void BM_StrengthSweep(benchmark::State& state)
{
    Input& input = TheInput();
    double fSeconds = 0.0;
    size_t nWeak = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A new analysis each time keeps its preparation in the measurement. It is destroyed after
        // the second clock reading, so its teardown counts in the benchmark's own time but not in
        // per_direction_ms.
        xgm::CrossSectionStrengthAnalysis analysis;
        analysis.Initialize(input.pSurface, 1.0f);
        analysis.Compute(nullptr);
        nWeak = analysis.GetWeakCuts().size();
        fSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Counters(state, input, fSeconds);
    state.counters["weak_cuts"] = double(nWeak);
}
// Wall time, to match the steady_clock seconds behind per_direction_ms.
BENCHMARK(BM_StrengthSweep)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times ExtractSections alone: the heights, flat arrays and directions come ready from TheInput.
void BM_StrengthSections(benchmark::State& state)
{
    Input& input = TheInput();
    xgm::LegacyRandom random;
    double fSeconds = 0.0;
    size_t nSections = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Reset per iteration, so the counter reports the contours of one sweep rather than a sum
        // that grows with the iteration count.
        nSections = 0;
        for (size_t i = 0; i < input.vDirections.size(); ++i) {
            std::vector<xgm::CrossSection> sections;
            xgm::ExtractSections(sections, input.vHeights[i], input.vDirections[i], input.arrays.positions,
                                 input.arrays.centroid, input.arrays.triangles, input.arrays.neighbours, random);
            nSections += sections.size();
        }
        fSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Counters(state, input, fSeconds);
    state.counters["contours"] = double(nSections);
}
BENCHMARK(BM_StrengthSections)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CgalSlicer_SamePlanes(benchmark::State& state)
{
    Input& input = TheInput();
    // Uses the prebuilt tree and is itself made once, outside the timing.
    Slicer slicer(input.cgalMesh, *input.pTree);
    double fSeconds = 0.0;
    size_t nPolylines = 0;
    const xgm::CVector3D& c = input.arrays.centroid;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        nPolylines = 0;
        for (size_t i = 0; i < input.vDirections.size(); ++i) {
            const xgm::CVector3D& n = input.vDirections[i];
            for (double h : input.vHeights[i]) {
                std::vector<std::vector<Kernel::Point_3>> polylines;
                // Plane_3 takes a, b, c, d of ax + by + cz + d = 0. Points at height h satisfy n·p
                // = n·c + h, hence the negated sum: with n = (0, 0, 1), c = (0, 0, 2) and h = 5, d
                // is -7 and the plane is z = 7.
                slicer(Kernel::Plane_3(n.x, n.y, n.z, -(xgm::Dot(n, c) + h)), std::back_inserter(polylines));
                nPolylines += polylines.size();
            }
        }
        fSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Counters(state, input, fSeconds);
    state.counters["contours"] = double(nPolylines);
}
BENCHMARK(BM_CgalSlicer_SamePlanes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

