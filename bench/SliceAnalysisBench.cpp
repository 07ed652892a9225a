// The slice analysis on a million-triangle model at 0.1 mm layers: slicing,
// components and the contours' classification against a 1 mm feature size
// (all of Update, one thread), the classification alone (only the feature
// size changed), and CGAL's Polygon_mesh_slicer producing the contours of the
// same planes (its AABB tree built before the timed loop).
//
// The input is a latitude/longitude sphere of radius 20 mm with
// FENNIC_BENCH_SLICE_SLICES x FENNIC_BENCH_SLICE_STACKS (default 1000 x 500,
// 998 k triangles); 400 planes.
#include <benchmark/benchmark.h>

#include <CGAL/AABB_halfedge_graph_segment_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_slicer.h>
#include <CGAL/Surface_mesh.h>

#include <memory>
#include <vector>

#include "BenchEnv.h"
#include "CgalMeshCopy.h"
#include "Operators/MeshSliceAnalysis.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshStepSlicer.h"
#include "mesh_processing/ParallelJobs.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
using HGSP = CGAL::AABB_halfedge_graph_segment_primitive<SurfaceMesh>;
using AABBTree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, HGSP>>;
using Slicer = CGAL::Polygon_mesh_slicer<SurfaceMesh, Kernel>;

// The same step sets the analysis's slice height and the spacing of the planes given to CGAL, so
// changing it moves both sides of the comparison together.
constexpr float kLayer = 0.1f;
constexpr float kFeature = 1.0f;

// The tree's primitives refer to cgalMesh, so the mesh must stay at its address and unchanged
// while pTree is in use; an Input is therefore built in place on the heap and handed out by
// reference, not copied.
struct Input
{
    std::shared_ptr<xgm::GSurface> pSurface;
    SurfaceMesh cgalMesh;
    std::unique_ptr<AABBTree> pTree;
    std::vector<double> vHeights;
};

// Built on the first call and kept for the life of the process. Each benchmark calls it ahead of
// its timed loop, so whichever runs first pays for the setup without it entering a measurement.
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
    sphere.m_nSlices = static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_SLICE_SLICES", 1000));
    sphere.m_nStacks = static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_SLICE_STACKS", 500));
    sphere.Generate(*pInput->pSurface->GetMesh());
    pInput->pSurface->UpdateSpatialStructures(false, true, false);
    benchcgal::CopyToSurfaceMesh(*pInput->pSurface->GetMesh(), pInput->cgalMesh);
    // The tree is over edges, not faces, because the slicer intersects planes with edges. A closed
    // triangle mesh has 3/2 as many edges as triangles, about 1.5 million for 998 k.
    pInput->pTree.reset(new AABBTree(edges(pInput->cgalMesh).first, edges(pInput->cgalMesh).second,
                                     pInput->cgalMesh));
    // CGAL otherwise builds the tree lazily at the first query, which would fall inside the timed
    // loop.
    pInput->pTree->build();
    const Wm4::AxisAlignedBox3f box = pInput->pSurface->GetMesh()->GetBounds();
    // The bound lies one layer above the top, so a last plane may pass over the mesh and yield no
    // contour. For a box from -20 to 20 this makes about 400 steps of 0.1; y accumulates in float,
    // so rounding adds up along the way.
    for (float y = box.Min[1] + xgm::MeshStepSlicer::FirstPlaneOffset; y < box.Max[1] + kLayer; y += kLayer) {
        pInput->vHeights.push_back(double(y));
    }
    return *pInput;
}

void BM_SliceAnalysis_Update(benchmark::State& state)
{
    Input& input = TheInput();
    auto pJobs = std::make_shared<xgm::TrivialParallelJobManager>();
    size_t nFeatures = 0, nSlices = 0;
    for (auto _ : state) {
        // A fresh analysis per iteration keeps results of the previous pass from being reused; its
        // construction and destruction are timed too.
        xgm::MeshSliceAnalysis analysis;
        analysis.SetSurface(input.pSurface, 1.0f);
        analysis.SetSliceHeight(kLayer);
        analysis.SetMinFeatureSize(kFeature);
        analysis.Update(pJobs);
        nFeatures = analysis.GetFeatures().size();
        nSlices = analysis.GetSlicer()->GetSlices().size();
    }
    state.counters["triangles"] = double(input.pSurface->GetMesh()->GetTriangleCount());
    state.counters["slices"] = double(nSlices);
    state.counters["features"] = double(nFeatures);
}
BENCHMARK(BM_SliceAnalysis_Update)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SliceAnalysis_ClassifyOnly(benchmark::State& state)
{
    Input& input = TheInput();
    auto pJobs = std::make_shared<xgm::TrivialParallelJobManager>();
    xgm::MeshSliceAnalysis analysis;
    analysis.SetSurface(input.pSurface, 1.0f);
    analysis.SetSliceHeight(kLayer);
    analysis.SetMinFeatureSize(kFeature);
    // This untimed pass does the slicing, so the loop is left with the work that follows from a
    // new feature size.
    analysis.Update(pJobs);
    bool bFlip = false;
    for (auto _ : state) {
        // The size has to differ from the last one for there to be something to redo. bFlip starts
        // false, so the sizes run 2, 1, 2, 1, and the first already differs from the 1 set above.
        analysis.SetMinFeatureSize(bFlip ? kFeature : 2.0f * kFeature);
        bFlip = !bFlip;
        analysis.Update(pJobs);
    }
    // Counts the features of the last size used: 2 mm after an odd number of iterations, 1 mm
    // after an even one.
    state.counters["features"] = double(analysis.GetFeatures().size());
}
BENCHMARK(BM_SliceAnalysis_ClassifyOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CgalSlicer_SamePlanes(benchmark::State& state)
{
    Input& input = TheInput();
    Slicer slicer(input.cgalMesh, *input.pTree);
    size_t nPolylines = 0;
    for (auto _ : state) {
        // Reset per pass, so the counter gives the contours of one sweep and not a sum over the
        // iterations.
        nPolylines = 0;
        for (double y : input.vHeights) {
            std::vector<std::vector<Kernel::Point_3>> polylines;
            // Plane_3 takes a, b, c, d of ax + by + cz + d = 0, hence the minus sign: height 5
            // gives y - 5 = 0, a plane across the Y axis.
            slicer(Kernel::Plane_3(0.0, 1.0, 0.0, -y), std::back_inserter(polylines));
            nPolylines += polylines.size();
        }
    }
    state.counters["planes"] = double(input.vHeights.size());
    state.counters["contours"] = double(nPolylines);
}
BENCHMARK(BM_CgalSlicer_SamePlanes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
