// The mesh mirror operator beside CGAL's Polygon_mesh_processing::clip of the
// same mesh by the same plane.
//
// The input is a latitude/longitude sphere of about 500k triangles
// (FENNIC_BENCH_MIRROR_SLICES x FENNIC_BENCH_MIRROR_STACKS, default 500 x
// 500) of radius 10, centred at x = 2, mirrored about x = 0 (the part with
// x < 0 goes, the rest is reflected and joined). Every iteration times
// Validate and GetChange of a fresh operator, with the full attach schedule;
// the undo that puts the mesh back runs outside the timing. CGAL clips a copy
// of its mesh made outside the timing, open and with clip_volume closing the
// cut.

#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Surface_mesh.h>

#include <memory>
#include <vector>

#include "BenchEnv.h"
#include "CgalMeshCopy.h"
#include "Operators/MeshMirror.h"
#include "geometry/Frame3.h"
#include "mesh/changes/MeshChangeSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

constexpr float CentreX = 2.0f;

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
    sphere.m_nSlices = static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_MIRROR_SLICES", 500));
    sphere.m_nStacks = static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_MIRROR_STACKS", 500));
    sphere.Generate(mesh);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        mesh.SetVertex(*it, mesh.GetVertexRef(*it) + Wm4::Vector3f(CentreX, 0.0f, 0.0f));
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    pInput->pSurface->GetOctree().GetBounds();

    benchcgal::CopyToSurfaceMesh(mesh, pInput->cgalMesh);
    return *pInput;
}

void BM_MeshMirror(benchmark::State& state)
{
    Input& input = TheInput();
    size_t nBand = 0;
    for (auto _ : state) {
        xgm::MeshMirror mirror;
        mirror.SetSurface(input.pSurface);  // the plane x = 0
        auto pSet = std::make_shared<xgm::MeshChangeSet>();
        if (!mirror.GetChange(pSet)) {
            state.SkipWithError("the mirror failed");
            break;
        }
        nBand = mirror.GetBandMesh().GetTriangleCount();
        state.PauseTiming();
        pSet->Apply(*input.pSurface, false, true, false);
        state.ResumeTiming();
    }
    state.counters["triangles"] = input.pSurface->GetMesh()->GetTriangleCount();
    state.counters["band"] = static_cast<double>(nBand);
}
BENCHMARK(BM_MeshMirror)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CgalClipSamePlane(benchmark::State& state)
{
    Input& input = TheInput();
    const bool bClose = state.range(0) != 0;
    size_t nFaces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SurfaceMesh mesh = input.cgalMesh;
        state.ResumeTiming();
        // CGAL keeps the negative side of its plane: -x < 0.
        PMP::clip(mesh, Kernel::Plane_3(-1, 0, 0, 0), CGAL::parameters::clip_volume(bClose));
        nFaces = mesh.number_of_faces();
        state.PauseTiming();
        mesh = SurfaceMesh();
        state.ResumeTiming();
    }
    state.counters["faces_after"] = static_cast<double>(nFaces);
}
BENCHMARK(BM_CgalClipSamePlane)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
