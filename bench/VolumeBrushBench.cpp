// Per-stamp time of the volume brush on spheres of about 100k and 1M
// triangles, the brush sized so that a stamp's region holds about 3k
// vertices: Draw2 with refinement (displacement, one region remesh pass,
// octree and normals) and Drag without (displacement, octree and normals).
// Beside it CGAL's isotropic_remeshing of the same patch (the triangles
// within the brush radius of the stamp centre) for one iteration at the
// mesh's own edge length with its border kept, the share of a stamp that
// remeshing is. Timed: one PreRenderUpdate that applies a pending stamp; for
// CGAL the remeshing only (the copy into its mesh is not timed).
//
// The time should not grow with the mesh: only the stamp's region is
// touched (target: well under a 16 ms frame).

#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/remesh.h>
#include <CGAL/Surface_mesh.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "BrushTools/VolumeBrushTool.h"
#include "BrushTools/VolumeBrushToolBuilder.h"
#include "Brushes/GeometryBrushOps3D.h"
#include "Brushes/StandardBrushOps3D.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "geometry/FalloffStamps.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"

namespace {

using Wm4::Vector3f;
constexpr unsigned kVolumeBrush = 34;

xgm::VFTriangleMesh* MakeSphere(int n)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = n;
    sphere.m_nSlices = n;
    sphere.Generate(*pMesh);
    return pMesh;
}

// Stacks and slices for the triangle count, and the brush radius whose
// stamp region (the surface within a box of that half-size) holds about 3k
// vertices.
struct Size
{
    int n;
    float fRadius;
};

Size SizeFor(int nTriangles)
{
    const int n = static_cast<int>(std::sqrt(nTriangles / 2.0));
    const double fVertices = 0.5 * nTriangles;
    const double fArea = 3000.0 / (fVertices / (4.0 * 3.14159265));
    return {n, static_cast<float>(0.5 * std::sqrt(fArea))};
}

// Along the equator (the generated sphere's poles are on Z, where its
// triangles crowd).
Vector3f OnSphere(float fAngle)
{
    return Vector3f(std::cos(fAngle), std::sin(fAngle), 0.2f) / std::sqrt(1.04f);
}

void BM_VolumeBrushStamp(benchmark::State& state, bool bRefine)
{
    const Size size = SizeFor(static_cast<int>(state.range(0)));
    auto pContext = std::make_shared<fc::MeshToolsContext>();
    pContext->Initialize();
    std::shared_ptr<fc::ToolManager> pManager = pContext->GetToolManager();
    pManager->GetToolRegistry()->ReserveID(kVolumeBrush);
    pManager->GetToolRegistry()->RegisterBuilder(kVolumeBrush, std::make_shared<fc::VolumeBrushToolBuilder>());
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(std::make_shared<xgm::GSurface>(MakeSphere(size.n), nullptr, true));
    pContext->GetScene()->AddSceneObject(pObject, false);
    pContext->GetScene()->SelectObject(pObject, false, false);
    auto pTool = std::dynamic_pointer_cast<fc::VolumeBrushTool>(
        pManager->ActivateTool(kVolumeBrush, pContext->GetScene()->GetSelection(), nullptr, nullptr, false));
    if (pTool == nullptr) {
        state.SkipWithError("no tool");
        return;
    }
    if (bRefine) {
        pTool->SetPrimaryBrush(std::make_shared<xgm::Draw2Op3D>());
    } else {
        pTool->SetPrimaryBrush(std::make_shared<xgm::TranslateOp3D>());
    }
    pTool->SetPrimaryStamp(std::make_shared<xgm::WyvillDiscStamp3D>(1.0f, 0.3f));
    pTool->SetSize(size.fRadius);
    pTool->SetStrength(0.3f);
    pTool->SetEnableRefinement(bRefine);

    float fAngle = 0.0f;
    pTool->SetBrushHitAtPoint(OnSphere(fAngle));
    pTool->PreRenderUpdate();
    pTool->BeginStroke(1.0f);
    size_t nRegion = 0;
    int nStamps = 0;
    for (auto _ : state) {
        fAngle += 0.01f;
        pTool->ContinueStrokeAtPoint(OnSphere(fAngle), 1.0f, true);
        const auto t0 = std::chrono::steady_clock::now();
        pTool->PreRenderUpdate();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        nRegion += pTool->GetStampRecords().empty() ? 0 : pTool->GetStampRecords()[0].vVertices.size();
        ++nStamps;
        if (nStamps % 50 == 0) {
            // A new stroke now and then keeps the undo record of one stroke small.
            state.PauseTiming();
            pTool->EndStroke();
            pTool->BeginStroke(1.0f);
            state.ResumeTiming();
        }
    }
    pTool->EndStroke();
    state.counters["triangles"] = pObject->GetSurface()->GetMesh()->GetTriangleCount();
    state.counters["region_vertices"] = nStamps > 0 ? static_cast<double>(nRegion) / nStamps : 0.0;
    pManager->CancelActiveTool();
}

using CgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<CgalKernel::Point_3>;

void BM_CgalIsotropicPatch(benchmark::State& state)
{
    namespace PMP = CGAL::Polygon_mesh_processing;
    const Size size = SizeFor(static_cast<int>(state.range(0)));
    std::unique_ptr<xgm::VFTriangleMesh> pMesh(MakeSphere(size.n));
    double fEdge = 0.0;
    int nEdges = 0;
    for (unsigned tID = 0; tID < pMesh->GetMaxTriangleID() && nEdges < 1000; ++tID) {
        if (pMesh->IsTriangle(tID)) {
            Vector3f v[3];
            pMesh->GetTriVertices(tID, v);
            fEdge += (v[1] - v[0]).Length();
            ++nEdges;
        }
    }
    fEdge /= std::max(nEdges, 1);
    size_t nPatch = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CgalMesh cmesh;
        std::vector<CgalMesh::Vertex_index> vOf(pMesh->GetMaxVertexID());
        for (unsigned vID = 0; vID < pMesh->GetMaxVertexID(); ++vID) {
            if (pMesh->IsVertex(vID)) {
                Vector3f p;
                pMesh->GetVertex(vID, p);
                vOf[vID] = cmesh.add_vertex(CgalKernel::Point_3(p.X(), p.Y(), p.Z()));
            }
        }
        const Vector3f vCentre = OnSphere(0.0f);
        std::vector<CgalMesh::Face_index> vPatch;
        for (unsigned tID = 0; tID < pMesh->GetMaxTriangleID(); ++tID) {
            if (!pMesh->IsTriangle(tID)) {
                continue;
            }
            unsigned t[3];
            pMesh->GetTriangle(tID, t);
            const CgalMesh::Face_index f = cmesh.add_face(vOf[t[0]], vOf[t[1]], vOf[t[2]]);
            Vector3f v[3];
            pMesh->GetTriVertices(tID, v);
            if (((v[0] + v[1] + v[2]) / 3.0f - vCentre).Length() < size.fRadius) {
                vPatch.push_back(f);
            }
        }
        nPatch = vPatch.size();
        const auto t0 = std::chrono::steady_clock::now();
        state.ResumeTiming();
        PMP::isotropic_remeshing(vPatch, fEdge, cmesh,
                                 CGAL::parameters::number_of_iterations(1).protect_constraints(true));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["patch_triangles"] = static_cast<double>(nPatch);
}

}  // namespace

BENCHMARK_CAPTURE(BM_VolumeBrushStamp, draw2_refine, true)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VolumeBrushStamp, drag_displace_only, false)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalIsotropicPatch)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
