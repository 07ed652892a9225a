// The stroke selection tool's region on a sphere of about 200 k triangles:
// building the working stroke and the band of a 400-sample stroke (curve
// exponential map, sub-mesh copy, ridge), beside CGAL's heat method computing
// geodesic distances to the stroke's vertices over the same band.

#include <benchmark/benchmark.h>

#include <CGAL/Heat_method_3/Surface_mesh_geodesic_distances_3.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/StrokeSelectionTool.h"
#include "SelectionTools/StrokeSelectionToolBuilder.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "spatial/IMeshOctree.h"

namespace {

using V3 = Wm4::Vector3f;
using Kernel = CGAL::Simple_cartesian<double>;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;
using CgalVertex = boost::graph_traits<CgalMesh>::vertex_descriptor;
using HeatMethod = CGAL::Heat_method_3::Surface_mesh_geodesic_distances_3<CgalMesh>;

// About 200 k triangles.
const int kStacks = 200;
const int kSlices = 500;
const int kSamples = 400;
const float kBrushRadius = 0.05f;

// The fixture both benchmarks share. The constructor sets up the scene and tool and computes the
// stroke's samples once; Record replays those stored samples, so every recording feeds the tool
// identical input.
struct Rig
{
    std::shared_ptr<fc::MeshToolsContext> pContext = std::make_shared<fc::MeshToolsContext>();
    std::shared_ptr<fc::MeshSO> pObject = std::make_shared<fc::MeshSO>();
    std::shared_ptr<fc::StrokeSelectionTool> pTool;
    std::vector<xgm::Frame3f> vFrames;
    std::vector<unsigned> vTriangles;

    Rig()
    {
        pContext->Initialize();
        auto* pMesh = new xgm::VFTriangleMesh();
        xgm::SphereGenerator sphere;
        sphere.m_nStacks = kStacks;
        sphere.m_nSlices = kSlices;
        sphere.Generate(*pMesh);
        // pMesh stays in use after this: the sampling loop below interpolates frames from it, so
        // it must live at least that long.
        pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
        const std::shared_ptr<fc::ToolManager> pManager = pContext->GetToolManager();
        auto pCamera = std::make_shared<xgm::Camera>();
        pCamera->SetPerspective(40.0f, 1.0f, 0.1f, 100.0f);
        pCamera->SetViewport(0, 0, 800, 800);
        // The view sits at z = 4 and faces -z, toward the side of the sphere where the arc lies.
        // The axes form a right-handed set: (-1, 0, 0) x (0, 1, 0) = (0, 0, -1).
        pCamera->SetFrames(V3(0, 0, 4), V3(-1, 0, 0), V3(0, 1, 0), V3(0, 0, -1), V3(0, 0, 4), V3(-1, 0, 0),
                           V3(0, 1, 0), V3(0, 0, -1));
        pManager->SetCamera(pCamera);
        pManager->GetBrushSettingsManager()->SetBrushSize(kBrushRadius);
        pManager->GetToolRegistry()->ReserveID(fc::StrokeSelectionTool::TypeID);
        pManager->GetToolRegistry()->RegisterBuilder(fc::StrokeSelectionTool::TypeID,
                                                     std::make_shared<fc::StrokeSelectionToolBuilder>());
        pContext->GetScene()->AddSceneObject(pObject, false);
        // The object has to be in the scene and selected before the tool is activated, because the
        // selection is what ActivateTool receives.
        pContext->GetScene()->SelectObject(pObject, false, true);
        pTool = std::dynamic_pointer_cast<fc::StrokeSelectionTool>(pManager->ActivateTool(
            fc::StrokeSelectionTool::TypeID, pContext->GetScene()->GetSelection(), nullptr, nullptr, false));
        // An arc over the front of the sphere, 400 samples.
        xgm::IMeshOctree& octree = pObject->GetSurface()->GetOctree();
        for (int k = 0; k < kSamples; ++k) {
            // Dividing by kSamples - 1 includes both ends: k = 0 gives -0.6 and k = 399 gives 0.6,
            // in steps of about 0.003 radians.
            const float t = -0.6f + 1.2f * static_cast<float>(k) / (kSamples - 1);
            V3 vNearest;
            unsigned tID = 0;
            // The query point lies slightly off the unit sphere, since its squared length is 1 +
            // 0.04 sin²(3t): about 1.019 from the origin at t = 0.6. The search snaps it to the
            // mesh and also yields the triangle that the frame and the stroke sample need.
            octree.FindNearestPoint(V3(std::sin(t), 0.2f * std::sin(3.0f * t), std::cos(t)), vNearest, tID);
            V3 a, b, n;
            pMesh->GetTriInterpolatedFrame(tID, vNearest, a, b, n);
            vFrames.push_back(xgm::Frame3f(vNearest, a, b, n));
            vTriangles.push_back(tID);
        }
    }

    // Records the stroke again, which leaves the region to be rebuilt.
    void Record()
    {
        pTool->StopStrokeRecording();
        pTool->BeginStrokeRecording();
        for (size_t k = 0; k < vFrames.size(); ++k) {
            // Each sample brings its own frame and triangle; the 2D position is the same for all
            // of them.
            pTool->BeginStroke(Wm4::Vector2f(0.0f, 0.0f), vFrames[k], vTriangles[k]);
            pTool->AddStrokeSample(true);
        }
        // No render loop runs here, so the update is called by hand, before the stroke is
        // finished.
        pTool->PreRenderUpdate();
        pTool->FinishStroke();
    }
};

// The rig is built on the first call. Both benchmarks call this before their timing loops, so the
// set-up is never timed.
Rig& SharedRig()
{
    static Rig rig;
    return rig;
}

void BM_StrokeRegion(benchmark::State& state)
{
    Rig& rig = SharedRig();
    size_t nBand = 0;
    for (auto _ : state) {
        // Each iteration needs a newly recorded stroke, or there would be no region left to
        // rebuild; the recording itself is kept out of the measured time.
        state.PauseTiming();
        rig.Record();
        state.ResumeTiming();
        rig.pTool->UpdateStrokeRegion();
        nBand = rig.pTool->GetRegionMesh().GetTriangleCount();
        benchmark::DoNotOptimize(nBand);
    }
    state.counters["triangles"] = static_cast<double>(rig.pObject->GetSurface()->GetMesh()->GetTriangleCount());
    state.counters["band"] = static_cast<double>(nBand);
    state.counters["working_frames"] = static_cast<double>(rig.pTool->GetWorkingFrames().size());
}
BENCHMARK(BM_StrokeRegion)->Unit(benchmark::kMillisecond);

// The same band as a CGAL surface mesh, with the vertices of the working
// stroke's triangles as sources; the heat method's set-up and solve are timed.
void BM_CgalHeatMethodOnTheBand(benchmark::State& state)
{
    Rig& rig = SharedRig();
    rig.Record();
    const xgm::VFTriangleMesh& band = rig.pTool->GetRegionMesh();
    // Band and surface number their vertices differently: GetOld goes from a band ID to a surface
    // ID, GetNew the other way.
    const xgm::IDMap& map = rig.pTool->GetRegionVertexMap();
    const xgm::VFTriangleMesh& mesh = *rig.pObject->GetSurface()->GetMesh();
    CgalMesh cgal;
    // Sized by the largest ID rather than the vertex count, because IDs can have gaps. Entries for
    // gaps stay unset and are not read, as faces refer to existing vertices.
    std::vector<CgalVertex> vVertex(band.GetMaxVertexID());
    for (unsigned vID = 0; vID < band.GetMaxVertexID(); ++vID) {
        if (band.IsVertex(vID)) {
            V3 p;
            mesh.GetVertex(map.GetOld(vID), p);  // the surface position, without the display lift
            vVertex[vID] = cgal.add_vertex(Kernel::Point_3(p.X(), p.Y(), p.Z()));
        }
    }
    for (unsigned tID = 0; tID < band.GetMaxTriangleID(); ++tID) {
        if (band.IsTriangle(tID)) {
            const unsigned* pV = band.GetTriangle(tID);
            cgal.add_face(vVertex[pV[0]], vVertex[pV[1]], vVertex[pV[2]]);
        }
    }
    // Neighbouring triangles share vertices; the set keeps each source once.
    std::set<unsigned> sources;
    for (unsigned tID : rig.pTool->GetWorkingTriangles()) {
        const unsigned* pV = mesh.GetTriangle(tID);
        for (int k = 0; k < 3; ++k) {
            const unsigned vBand = map.GetNew(pV[k]);
            // A corner of a working triangle may have no counterpart in the band, and is then
            // skipped.
            if (vBand != xgm::IDMap::InvalidID && band.IsVertex(vBand)) {
                sources.insert(vBand);
            }
        }
    }
    auto distance = cgal.add_property_map<CgalVertex, double>("v:distance", 0.0).first;
    for (auto _ : state) {
        // The solver is built anew in each iteration because its constructor does the factoring;
        // reusing it would time the solve alone.
        HeatMethod heat(cgal);
        for (unsigned vBand : sources) {
            heat.add_source(vVertex[vBand]);
        }
        heat.estimate_geodesic_distances(distance);
        benchmark::DoNotOptimize(distance);
    }
    // Counts the faces CGAL accepted: add_face refuses one that would make the mesh non-manifold,
    // so a value below the other benchmark's band counter reveals a difference.
    state.counters["band"] = static_cast<double>(cgal.number_of_faces());
    state.counters["sources"] = static_cast<double>(sources.size());
}
BENCHMARK(BM_CgalHeatMethodOnTheBand)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it must stand outside the unnamed namespace.
BENCHMARK_MAIN();
