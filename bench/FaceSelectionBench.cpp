// The face selection tool on a sphere of about 1 M triangles: one brush stamp
// of each kind (the octree's box query, the connected flood and the geodesic
// disc), selecting the whole mesh as Ctrl+A does (the selection's sets, its
// border and the recorded undo step), and SelectVisible (one octree ray per vertex, one more per partly
// visible triangle), beside CGAL's AABB_tree answering the same visibility
// rays (first hit) on the same triangles, and the region set-up of an edit
// tool started on the whole mesh or on all of it but a small cap.

#include <benchmark/benchmark.h>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "SelectionTools/FaceSelectionToolBuilder.h"
#include "Operators/SurfaceReducer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/GLRecorder.h"

namespace {

using V3 = Wm4::Vector3f;
using Kernel = CGAL::Simple_cartesian<double>;
using CgalTriangles = std::vector<Kernel::Triangle_3>;
using CgalPrimitive = CGAL::AABB_triangle_primitive<Kernel, CgalTriangles::const_iterator>;
using CgalTree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, CgalPrimitive>>;

// About 1 M triangles and half a million vertices.
const int kStacks = 512;
const int kSlices = 1000;

struct Rig
{
    xgm::GLRecorder gl;
    xgm::ScopedGLApi scopedGL{gl};
    std::shared_ptr<fc::MeshToolsContext> pContext = std::make_shared<fc::MeshToolsContext>();
    std::shared_ptr<fc::MeshSO> pObject = std::make_shared<fc::MeshSO>();
    std::shared_ptr<fc::FaceSelectionTool> pTool;

    Rig()
    {
        pContext->Initialize();
        auto* pMesh = new xgm::VFTriangleMesh();
        xgm::SphereGenerator sphere;
        sphere.m_nStacks = kStacks;
        sphere.m_nSlices = kSlices;
        sphere.Generate(*pMesh);
        pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
        const std::shared_ptr<fc::ToolManager> pManager = pContext->GetToolManager();
        auto pCamera = std::make_shared<xgm::Camera>();
        pCamera->SetPerspective(40.0f, 1.0f, 0.1f, 100.0f);
        pCamera->SetViewport(0, 0, 800, 800);
        pCamera->SetFrames(V3(0, 0, 4), V3(-1, 0, 0), V3(0, 1, 0), V3(0, 0, -1), V3(0, 0, 4), V3(-1, 0, 0),
                           V3(0, 1, 0), V3(0, 0, -1));
        pManager->SetCamera(pCamera);
        pManager->GetToolRegistry()->ReserveID(fc::FaceSelectionTool::TypeID);
        pManager->GetToolRegistry()->RegisterBuilder(fc::FaceSelectionTool::TypeID,
                                                     std::make_shared<fc::FaceSelectionToolBuilder>());
        pContext->GetScene()->AddSceneObject(pObject, false);
        pContext->GetScene()->SelectObject(pObject, false, true);
        pTool = std::dynamic_pointer_cast<fc::FaceSelectionTool>(pManager->ActivateTool(
            fc::FaceSelectionTool::TypeID, pContext->GetScene()->GetSelection(), nullptr, nullptr, false));
        pObject->GetSurface()->GetOctree().GetBounds();  // built before timing
    }
};

Rig& SharedRig()
{
    static Rig rig;
    return rig;
}

void BM_Stamp(benchmark::State& state)
{
    Rig& rig = SharedRig();
    rig.pTool->SetBrushType(static_cast<int>(state.range(0)));
    rig.pTool->SetSize(0.05f);
    const xgm::VFTriangleMesh& mesh = *rig.pObject->GetSurface()->GetMesh();
    V3 vNearest;
    unsigned tID = 0;
    rig.pObject->GetSurface()->GetOctree().FindNearestPoint(V3(0.1f, 0.2f, 1.0f), vNearest, tID);
    V3 a, b, n;
    mesh.GetTriInterpolatedFrame(tID, vNearest, a, b, n);
    const xgm::Frame3f frame(vNearest, a, b, n);
    size_t nCovered = 0;
    for (auto _ : state) {
        rig.pTool->SetCurrentStamp(frame, tID);
        rig.pTool->ComputeStampROI();
        nCovered = rig.pTool->GetStampTriangles().size();
        benchmark::DoNotOptimize(nCovered);
    }
    state.counters["triangles"] = static_cast<double>(mesh.GetTriangleCount());
    state.counters["covered"] = static_cast<double>(nCovered);
}
BENCHMARK(BM_Stamp)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_SelectVisible(benchmark::State& state)
{
    Rig& rig = SharedRig();
    for (auto _ : state) {
        rig.pTool->SelectVisible(false, fc::FaceSelectionTool::ReplaceSelection);
        benchmark::DoNotOptimize(rig.pTool->HasSelection());
    }
    state.counters["vertices"] = static_cast<double>(rig.pObject->GetSurface()->GetMesh()->GetVertexCount());
}
BENCHMARK(BM_SelectVisible)->Unit(benchmark::kMillisecond)->Iterations(1);

// Ctrl+A on a mesh with nothing selected: the whole mesh selected and recorded
// as one undo step, then cleared again (untimed) for the next iteration.
void BM_SelectAll(benchmark::State& state)
{
    Rig& rig = SharedRig();
    for (auto _ : state) {
        state.PauseTiming();
        rig.pTool->RestoreSelection({});
        state.ResumeTiming();
        rig.pTool->SelectConnectedOrAll(false, true);
        benchmark::DoNotOptimize(rig.pTool->HasSelection());
    }
    state.counters["triangles"] = static_cast<double>(rig.pObject->GetSurface()->GetMesh()->GetTriangleCount());
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// An edit tool started on the whole mesh: its region operator takes the
// selected triangles and sets up their components, regions, border loops and
// region meshes (the reducer's operator; the others share this step).
void BM_EditRegionSetup(benchmark::State& state)
{
    Rig& rig = SharedRig();
    const xgm::VFTriangleMesh& mesh = *rig.pObject->GetSurface()->GetMesh();
    std::set<unsigned> sAll;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t)) {
            sAll.insert(sAll.end(), t);
        }
    }
    size_t nRegions = 0;
    for (auto _ : state) {
        xgm::SurfaceReducer reducer;
        reducer.Initialize(rig.pObject->GetSurface().get());
        benchmark::DoNotOptimize(reducer.SetEditTriangles(sAll));
        nRegions = reducer.GetROIs().size();
    }
    state.counters["triangles"] = static_cast<double>(sAll.size());
    state.counters["regions"] = static_cast<double>(nRegions);
}
BENCHMARK(BM_EditRegionSetup)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same with a border: every triangle but a small cap at the top (its
// centre beyond x = 0.99 on the unit sphere), so the one region has a border loop to find.
void BM_EditRegionSetupWithBorder(benchmark::State& state)
{
    Rig& rig = SharedRig();
    const xgm::VFTriangleMesh& mesh = *rig.pObject->GetSurface()->GetMesh();
    std::set<unsigned> sSelected;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        V3 v[3];
        mesh.GetTriVertices(t, v);
        if ((v[0].X() + v[1].X() + v[2].X()) / 3.0f <= 0.99f) {
            sSelected.insert(sSelected.end(), t);
        }
    }
    size_t nRegions = 0, nLoops = 0, nLoopVertices = 0;
    for (auto _ : state) {
        xgm::SurfaceReducer reducer;
        reducer.Initialize(rig.pObject->GetSurface().get());
        benchmark::DoNotOptimize(reducer.SetEditTriangles(sSelected));
        nRegions = reducer.GetROIs().size();
        nLoops = nLoopVertices = 0;
        for (const auto& roi : reducer.GetROIs()) {
            nLoops += roi.vLoops.size();
            for (const auto& loop : roi.vLoops) {
                nLoopVertices += loop.vLoop.size();
            }
        }
    }
    state.counters["triangles"] = static_cast<double>(sSelected.size());
    state.counters["regions"] = static_cast<double>(nRegions);
    state.counters["loops"] = static_cast<double>(nLoops);
    state.counters["loop_vertices"] = static_cast<double>(nLoopVertices);
}
BENCHMARK(BM_EditRegionSetupWithBorder)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same vertex visibility rays through CGAL's AABB_tree (tree built once).
void BM_CgalVisibilityRays(benchmark::State& state)
{
    Rig& rig = SharedRig();
    const xgm::VFTriangleMesh& mesh = *rig.pObject->GetSurface()->GetMesh();
    CgalTriangles vTriangles;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        const unsigned* pV = mesh.GetTriangle(t);
        Kernel::Point_3 p[3];
        for (int k = 0; k < 3; ++k) {
            V3 v;
            mesh.GetVertex(pV[k], v);
            p[k] = Kernel::Point_3(v.X(), v.Y(), v.Z());
        }
        vTriangles.emplace_back(p[0], p[1], p[2]);
    }
    CgalTree tree(vTriangles.begin(), vTriangles.end());
    tree.accelerate_distance_queries();
    const V3 vEye(0, 0, 4);
    for (auto _ : state) {
        size_t nVisible = 0;
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            if (!mesh.IsVertex(v)) {
                continue;
            }
            V3 p;
            mesh.GetVertex(v, p);
            if (p.Z() - vEye.Z() > 0.0f) {
                continue;
            }
            const V3 r = p - vEye;
            const V3 o = p - 1.1920929e-7f * r;
            const Kernel::Ray_3 ray(Kernel::Point_3(o.X(), o.Y(), o.Z()), Kernel::Vector_3(-r.X(), -r.Y(), -r.Z()));
            if (!tree.do_intersect(ray)) {
                ++nVisible;
            }
        }
        benchmark::DoNotOptimize(nVisible);
    }
}
BENCHMARK(BM_CgalVisibilityRays)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
