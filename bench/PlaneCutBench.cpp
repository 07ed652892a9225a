// The plane cut operator (discard half, without a cap and with the minimal
// Delaunay cap) beside CGAL's Polygon_mesh_processing::clip (open, and with
// clip_volume closing the cut) and ::split on the same mesh and plane.
//
// The input is a latitude/longitude sphere of about 1M triangles
// (FENNIC_BENCH_PLANECUT_SLICES x FENNIC_BENCH_PLANECUT_STACKS, default
// 1000 x 500), so a plane across it crosses about 2 x slices = 2k triangles.
// The plane lies near a pole (z = 9.99 of radius 10), keeping the large
// side, so the removed cap is small and the time is that of the region around
// the plane. Every iteration times Validate and GetChange of a fresh cut (the
// octree is built beforehand); the undo that puts the mesh back runs outside
// the timing. CGAL works on a copy of its mesh made outside the timing.

#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Surface_mesh.h>

#include <memory>
#include <vector>

#include "BenchEnv.h"
#include "CgalMeshCopy.h"
#include "Operators/MeshPlaneCut.h"
#include "geometry/Frame3.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

constexpr float PlaneHeight = 9.99f;

struct Input
{
    std::shared_ptr<xgm::GSurface> pSurface;
    SurfaceMesh cgalMesh;
};

Input& TheInput()
{
    static Input* pInput = nullptr;
    if (pInput != nullptr) {
        return *pInput;
    }
    pInput = new Input();
    pInput->pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pInput->pSurface->GetMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 10.0f;
    sphere.m_nSlices = static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_PLANECUT_SLICES", 1000));
    sphere.m_nStacks = static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_PLANECUT_STACKS", 500));
    sphere.Generate(mesh);
    pInput->pSurface->GetOctree().GetBounds();

    benchcgal::CopyToSurfaceMesh(mesh, pInput->cgalMesh);
    return *pInput;
}

// Keeps z < PlaneHeight (the frame's Z axis points into the kept side); the
// sphere's poles lie on the Z axis.
xgm::Frame3f CutPlane()
{
    xgm::Frame3f frame(Wm4::Vector3f(0.0f, 0.0f, PlaneHeight));
    frame.SetFromNormal(Wm4::Vector3f(0.0f, 0.0f, -1.0f));
    return frame;
}

// CGAL keeps the negative side of its plane: z - h < 0.
Kernel::Plane_3 CgalPlane()
{
    return Kernel::Plane_3(0, 0, 1, -double(PlaneHeight));
}

void BM_MeshPlaneCut(benchmark::State& state)
{
    Input& input = TheInput();
    const int nFillType = static_cast<int>(state.range(0));
    size_t nCrossing = 0, nAdded = 0;
    for (auto _ : state) {
        xgm::MeshPlaneCut cut;
        cut.SetVerbosity(0);
        cut.SetSurface(input.pSurface);
        cut.SetPlane(CutPlane());
        cut.SetCutType(xgm::MeshPlaneCut::CutDiscardHalf);
        cut.SetFillType(nFillType);
        auto pChange = std::make_shared<xgm::SurfaceChange>();
        if (!cut.GetChange(pChange, nullptr, nullptr)) {
            state.SkipWithError("the cut failed");
            break;
        }
        nCrossing = cut.GetCrossingTriangles().size();
        nAdded = cut.GetCutMesh().GetTriangleCount();
        state.PauseTiming();
        pChange->Apply(*input.pSurface, false, true);
        state.ResumeTiming();
    }
    state.counters["triangles"] = input.pSurface->GetMesh()->GetTriangleCount();
    state.counters["region"] = static_cast<double>(nCrossing);
    state.counters["cut_piece"] = static_cast<double>(nAdded);
}
BENCHMARK(BM_MeshPlaneCut)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CgalClip(benchmark::State& state)
{
    Input& input = TheInput();
    const bool bClose = state.range(0) != 0;
    size_t nFaces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SurfaceMesh mesh = input.cgalMesh;
        state.ResumeTiming();
        PMP::clip(mesh, CgalPlane(), CGAL::parameters::clip_volume(bClose));
        nFaces = mesh.number_of_faces();
        state.PauseTiming();
        mesh = SurfaceMesh();
        state.ResumeTiming();
    }
    state.counters["faces_after"] = static_cast<double>(nFaces);
}
BENCHMARK(BM_CgalClip)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CgalSplit(benchmark::State& state)
{
    Input& input = TheInput();
    size_t nFaces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SurfaceMesh mesh = input.cgalMesh;
        state.ResumeTiming();
        PMP::split(mesh, CgalPlane());
        nFaces = mesh.number_of_faces();
        state.PauseTiming();
        mesh = SurfaceMesh();
        state.ResumeTiming();
    }
    state.counters["faces_after"] = static_cast<double>(nFaces);
}
BENCHMARK(BM_CgalSplit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
