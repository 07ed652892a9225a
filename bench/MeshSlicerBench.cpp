// The step slicer (a stack of horizontal planes, blocks on 8 threads) and the
// plane slicer (one cut, as curves or as the kept side) beside CGAL's
// Polygon_mesh_slicer on the same mesh and planes.
//
// The input is a latitude/longitude sphere of about 1M triangles
// (FENNIC_BENCH_SLICER_SLICES x FENNIC_BENCH_SLICER_STACKS, default 1000 x
// 500). The stack is 100 planes across its height; CGAL is given the same
// heights, one plane after the other (its slicer runs on one thread). The
// octree and CGAL's AABB tree are built before the timed loops.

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
#include "Core/ToolManParallelJobManager2.h"
#include "geometry/Frame3.h"
#include "geometry/PolyLine3.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshPlaneSlicer.h"
#include "mesh_processing/MeshStepSlicer.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
using HGSP = CGAL::AABB_halfedge_graph_segment_primitive<SurfaceMesh>;
using AABBTree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, HGSP>>;
using Slicer = CGAL::Polygon_mesh_slicer<SurfaceMesh, Kernel>;
using CgalPolylines = std::vector<std::vector<Kernel::Point_3>>;

// Both stacks take their spacing from this: TheInput divides the mesh's height by it to list
// CGAL's planes, and BM_StepSlicer_8Threads divides the same height to set its step size. Changing
// it keeps the two comparable.
constexpr unsigned PlaneCount = 100;

// pSurface is built on the address of mesh, and pTree on the edges of cgalMesh, so an Input must
// stay where it was created, and neither mesh may be changed once TheInput has filled it.
struct Input
{
    xgm::VFTriangleMesh mesh;
    std::unique_ptr<xgm::GSurface> pSurface;
    SurfaceMesh cgalMesh;
    std::unique_ptr<AABBTree> pTree;
    std::vector<float> vHeights;
    float fMin = 0.0f, fMax = 0.0f;
};

// Builds the input on the first call and hands the same object to each later caller, so whichever
// benchmark runs first pays for it, before its timed loop. The object is never deleted. The plain
// null check relies on calls coming from one thread.
Input& TheInput()
{
    static Input* pInput = nullptr;
    if (pInput != nullptr) {
        return *pInput;
    }
    pInput = new Input();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 10.0f;
    sphere.m_nSlices = static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_SLICER_SLICES", 1000));
    sphere.m_nStacks = static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_SLICER_STACKS", 500));
    sphere.Generate(pInput->mesh);
    pInput->pSurface.reset(new xgm::GSurface(&pInput->mesh, nullptr, false));
    // The returned bounds are dropped; the call is made for the octree behind them.
    pInput->pSurface->GetOctree().GetBounds();

    // Sized by the largest vertex id rather than the vertex count, because mesh ids index it
    // directly and may have gaps. It maps each id to the index CGAL gave that vertex.
    std::vector<SurfaceMesh::Vertex_index> vIndex(pInput->mesh.GetMaxVertexID());
    for (auto it = pInput->mesh.VerticesBegin(); it != pInput->mesh.VerticesEnd(); ++it) {
        Wm4::Vector3f p;
        pInput->mesh.GetVertex(*it, p);
        vIndex[*it] = pInput->cgalMesh.add_vertex(Kernel::Point_3(p[0], p[1], p[2]));
    }
    for (auto it = pInput->mesh.TrianglesBegin(); it != pInput->mesh.TrianglesEnd(); ++it) {
        const unsigned* t = pInput->mesh.GetTriangle(*it);
        pInput->cgalMesh.add_face(vIndex[t[0]], vIndex[t[1]], vIndex[t[2]]);
    }
    // The tree holds edges, not faces: CGAL's slicer finds its curves from the edges that the
    // plane crosses.
    pInput->pTree.reset(new AABBTree(edges(pInput->cgalMesh).first, edges(pInput->cgalMesh).second,
                                     pInput->cgalMesh));
    // CGAL would otherwise build the tree lazily at the first query, inside a timed loop.
    pInput->pTree->build();

    Wm4::AxisAlignedBox3f box;
    pInput->mesh.GetBounds(box);
    // Component 1 is Y, the stacking direction, which matches the (0, 1, 0) normal of the CGAL
    // planes below.
    pInput->fMin = box.Min[1];
    pInput->fMax = box.Max[1];
    const float fStep = (pInput->fMax - pInput->fMin) / PlaneCount;
    // For bounds of -10 to 10 the step is 0.2. With an offset between 0 and 0.2 the heights run
    // from just above -10 to just above 10, about 101 of them, and the last plane passes over the
    // mesh without cutting it.
    for (float h = pInput->fMin + xgm::MeshStepSlicer::FirstPlaneOffset; h < pInput->fMax + fStep; h += fStep) {
        pInput->vHeights.push_back(h);
    }
    return *pInput;
}

void SetTriangleCounter(benchmark::State& state, const Input& input)
{
    state.counters["triangles"] = input.mesh.GetTriangleCount();
}

// The argument switches the component computation off (0) or on (1). The counters are read after
// the loop and describe the last Compute; "planes" should be compared with that of
// BM_CgalSlicer_Stack to see that both cut equally many.
void BM_StepSlicer_8Threads(benchmark::State& state)
{
    Input& input = TheInput();
    auto pManager = std::make_shared<fc::ToolManParallelJobManager2>(8);
    xgm::MeshStepSlicer slicer;
    slicer.SetSurface(input.pSurface.get());
    slicer.SetComputeComponents(state.range(0) != 0);
    slicer.SetStepSize((input.fMax - input.fMin) / PlaneCount);
    for (auto _ : state) {
        slicer.Compute(pManager);
        benchmark::DoNotOptimize(slicer.GetSlices().data());
    }
    state.counters["planes"] = static_cast<double>(slicer.GetSlices().size());
    state.counters["components"] = static_cast<double>(slicer.GetComponents().size());
    SetTriangleCounter(state, input);
}
// Real time is needed because the default CPU time covers the main thread only and would leave out
// the work of the job threads.
BENCHMARK(BM_StepSlicer_8Threads)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CgalSlicer_Stack(benchmark::State& state)
{
    Input& input = TheInput();
    // Passing the prebuilt tree keeps the slicer from building one of its own.
    Slicer slicer(input.cgalMesh, *input.pTree);
    size_t nCurves = 0;
    for (auto _ : state) {
        // Reset in each iteration, so that "curves" is the count for one pass over the stack, not
        // a sum that grows with the iteration count.
        nCurves = 0;
        for (float h : input.vHeights) {
            CgalPolylines vPolylines;
            // Plane_3(a, b, c, d) is ax + by + cz + d = 0, so the height goes in negated: h = 0.2
            // gives y - 0.2 = 0.
            slicer(Kernel::Plane_3(0, 1, 0, -double(h)), std::back_inserter(vPolylines));
            nCurves += vPolylines.size();
        }
        benchmark::DoNotOptimize(nCurves);
    }
    state.counters["planes"] = static_cast<double>(input.vHeights.size());
    state.counters["curves"] = static_cast<double>(nCurves);
    SetTriangleCounter(state, input);
}
BENCHMARK(BM_CgalSlicer_Stack)->Unit(benchmark::kMillisecond)->UseRealTime();

// One plane through the middle, off the vertex rings.
const float OnePlaneHeight = 0.0123f;

void BM_PlaneSlicer_Polylines(benchmark::State& state)
{
    Input& input = TheInput();
    xgm::MeshPlaneSlicer slicer;
    slicer.SetMesh(&input.mesh, nullptr);
    // The axes are Z, X and Y, a right-handed order since Z x X = Y. The last one and the origin's
    // height give the same plane, y = 0.0123, that BM_CgalSlicer_OnePlane cuts with.
    const xgm::Frame3f plane(Wm4::Vector3f(0, OnePlaneHeight, 0), Wm4::Vector3f(0, 0, 1), Wm4::Vector3f(1, 0, 0),
                             Wm4::Vector3f(0, 1, 0));
    for (auto _ : state) {
        // A new vector per iteration keeps curves from piling up across iterations; its allocation
        // is timed, as it is in the CGAL loops.
        std::vector<xgm::PolyLine3f> vPolylines;
        slicer.SetPlane(plane);
        slicer.ComputePolylines(vPolylines);
        benchmark::DoNotOptimize(vPolylines.data());
    }
    SetTriangleCounter(state, input);
}
BENCHMARK(BM_PlaneSlicer_Polylines)->Unit(benchmark::kMillisecond)->UseRealTime();

// Makes the same cut as BM_PlaneSlicer_Polylines but yields a triangle mesh, so the CGAL one-plane
// benchmark, which returns curves only, is not its direct counterpart.
void BM_PlaneSlicer_KeptSide(benchmark::State& state)
{
    Input& input = TheInput();
    xgm::MeshPlaneSlicer slicer;
    slicer.SetMesh(&input.mesh, nullptr);
    const xgm::Frame3f plane(Wm4::Vector3f(0, OnePlaneHeight, 0), Wm4::Vector3f(0, 0, 1), Wm4::Vector3f(1, 0, 0),
                             Wm4::Vector3f(0, 1, 0));
    for (auto _ : state) {
        slicer.SetPlane(plane);
        slicer.Compute();
        benchmark::DoNotOptimize(slicer.GetSideMesh().GetTriangleCount());
    }
    // The plane lies 0.0123 above the middle of a sphere of radius 10, so this should come to
    // roughly half of "triangles".
    state.counters["kept"] = slicer.GetSideMesh().GetTriangleCount();
    SetTriangleCounter(state, input);
}
BENCHMARK(BM_PlaneSlicer_KeptSide)->Unit(benchmark::kMillisecond)->UseRealTime();

// The counterpart of BM_PlaneSlicer_Polylines: one plane at the same height, with the curves
// collected into a fresh container each time.
void BM_CgalSlicer_OnePlane(benchmark::State& state)
{
    Input& input = TheInput();
    Slicer slicer(input.cgalMesh, *input.pTree);
    for (auto _ : state) {
        CgalPolylines vPolylines;
        slicer(Kernel::Plane_3(0, 1, 0, -double(OnePlaneHeight)), std::back_inserter(vPolylines));
        benchmark::DoNotOptimize(vPolylines.data());
    }
    SetTriangleCounter(state, input);
}
BENCHMARK(BM_CgalSlicer_OnePlane)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
