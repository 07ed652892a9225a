// Make Slices headless on a 12-triangle cube with a fake slicer: the request
// for each direction and method, the thickness in the scene's unit, the
// previews that Compute replaces, slab objects named after the cube with the
// cube hidden once and shown again by one undo, the slicer's failure
// message, cancelling, the slicing on a worker while objects and scene stay
// on the calling thread, mirrored slices facing out, three-dimensional slice
// meshes and the renderer's spread.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "FakeSlicer.h"
#include "SceneTestUtil.h"
#include "ShellTestKit.h"
#include "libgui/renderers/parts/MakeToolRenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "sys/ModalBoxes.h"
#include "tools/MakeTool.h"

namespace fc {
namespace test {
namespace {

using Wm4::Vector3f;

// Records every box and answers its first button.
class RecordingBoxes : public IModalBoxPresenter
{
public:
    int Run(const ModalBoxRequest& request) override
    {
        vRequests.push_back(request);
        return 0;
    }
    std::vector<ModalBoxRequest> vRequests;
};

// Runs progress jobs on a thread of their own and waits for them, as the
// progress display does.
class WorkerExecutor : public ToolManager::IProgressTrackingExecutor
{
public:
    // Plain functions run inline on the calling thread; progress jobs alone go to the worker. So
    // nJobs counts exactly the work a tool hands over as a progress job.
    bool ExecuteBoolFunction(std::function<bool()> function, bool) override { return function(); }
    void ExecuteFunction(std::function<void()> function, bool) override { function(); }
    bool ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool) override
    {
        bool bResult = false;
        // The lambda captures the job and the result by reference. That holds because join() comes
        // before the return, and it also makes the worker's write to bResult visible to this
        // thread. The job gets a null monitor.
        std::thread worker([&] { bResult = job(nullptr); });
        worker.join();
        ++nJobs;
        return bResult;
    }
    int nJobs = 0;
};

// Sets up a selected, named cube with the Make tool's builder registered. The box presenter and
// the fake slicer are shared beyond the rig, so the constructor takes them over and the destructor
// puts them back; otherwise one test's slicer result or boxes would reach the next.
struct MakeRig : ShellRig
{
    MakeRig()
    {
        RegisterBuilder(MakeTool::TypeID, std::make_shared<MakeToolBuilder>());
        pPrevious = SetModalBoxPresenter(&boxes);
        FakeSlicer::Get().Reset();
        // Three square slices a third apart. The preview test finds their centres at z = 1/6, 1/2
        // and 5/6.
        FakeSlicer::Get().SetSquareSlices(3, 1.0, 1.0 / 3.0, 0.5, 0.5);
        pCube = MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        AddSelected(pCube);
        pScene->SetObjectName(pCube, L"Cube", false);
        // Pushed after the set-up and before a tool starts, so that a later undo concerns the
        // tool's step: the accept test undoes once and still finds the cube in the scene.
        pHistory->PushInteractionGuard();
    }
    ~MakeRig()
    {
        // The presenter points at the member boxes, so it has to be swapped back here, before the
        // members are destroyed.
        SetModalBoxPresenter(pPrevious);
        FakeSlicer::Get().Reset();
    }

    // Null both when the activation is refused and when the tool is of another class, hence the
    // ASSERT_NE after each call. The tool gets the scene's selection, which the constructor has
    // filled with the cube.
    std::shared_ptr<MakeTool> Start()
    {
        return std::dynamic_pointer_cast<MakeTool>(
            pManager->ActivateTool(MakeTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
    }

    // Names in the scene's own order, so comparing the vector also checks that the slabs come
    // after the cube and in sequence.
    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> v;
        for (const auto& pObject : pScene->GetObjects()) v.push_back(pObject->GetName());
        return v;
    }

    RecordingBoxes boxes;
    IModalBoxPresenter* pPrevious = nullptr;
    std::shared_ptr<MeshSO> pCube;
};

TEST(MakeSlicesTool, TheRequestCarriesTheDirectionsMethodAndStockDepth)
{
    MakeRig rig;
    const auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetType(), ToolTypeId::MakeSlices);
    EXPECT_EQ(pTool->GetTypeName(), "Make");
    EXPECT_TRUE(pTool->IsTransient());
    EXPECT_EQ(pTool->GetAcceptAction(), 8);
    EXPECT_EQ(pTool->GetCancelAction(), 4);
    EXPECT_EQ(pTool->GetTargetSO(), rig.pCube);
    // The request's mesh is flat arrays: 8 corners give 24 coordinates, 24 normal components and
    // 16 UV values, and 12 triangles give 36 indices.
    EXPECT_EQ(pTool->GetAPIMesh().vertices.size(), 8u * 3u);
    EXPECT_EQ(pTool->GetAPIMesh().triangles.size(), 12u * 3u);
    EXPECT_EQ(pTool->GetAPIMesh().normals.size(), 8u * 3u);
    EXPECT_EQ(pTool->GetAPIMesh().uvs.size(), 8u * 2u);
    struct Case {
        int nDirection, nMethod;
        std::array<double, 3> up, normal;
        int nApiMethod;
    };
    // The up vector must not be parallel to the slicing normal. Y serves as up for the cuts along
    // Z and X; along Y it is the normal itself, so Z takes its place.
    const Case cases[] = {
        {MakeTool::AlongZ, MakeTool::Stacked, {{0, 1, 0}}, {{0, 0, 1}}, 1},
        {MakeTool::AlongX, MakeTool::Stacked, {{0, 1, 0}}, {{1, 0, 0}}, 1},
        {MakeTool::AlongY, MakeTool::Stacked3D, {{0, 0, 1}}, {{0, 1, 0}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.nDirection);
        pTool->SetDirection(c.nDirection);
        pTool->SetMethod(c.nMethod);
        const Bwx::MakeParams params = pTool->MakeSlicingParams();
        EXPECT_EQ(params.slice_up, c.up);
        EXPECT_EQ(params.slice_normal, c.normal);
        EXPECT_EQ(params.method, c.nApiMethod);
    }
    // 0.155 inch is the default in the scene's world unit (millimetres here),
    // handed on in scene units.
    EXPECT_NEAR(pTool->GetThickness(), 3.937, 1e-9);
    EXPECT_NEAR(pTool->MakeSlicingParams().stock_depth, 3.937, 1e-9);
    // The setter takes the value in the scene's world unit, and the request carries it in scene
    // units. At the rig's starting scale the two agree, so 0.155 comes out unchanged.
    pTool->SetThickness(0.155);
    EXPECT_DOUBLE_EQ(pTool->MakeSlicingParams().stock_depth, 0.155);
    // The thickness stays fixed in world units when the scale changes. The request's depth is
    // worked out anew on each call, so depth times scene-to-world scale still gives 0.155.
    rig.pScene->SetWorldUnitsScale(2.0);
    EXPECT_NEAR(pTool->MakeSlicingParams().stock_depth * rig.pManager->GetSceneToWorldScale(), 0.155, 1e-12);
    rig.pManager->CancelActiveTool();
}

TEST(MakeSlicesTool, AnInchSceneStartsAtTheInchValue)
{
    MakeRig rig;
    // The units must be set before the tool starts, because its default thickness depends on them:
    // 0.155 in an inch scene against 0.155 x 25.4 = 3.937 in millimetres.
    rig.pScene->SetUnits(2, true);
    const auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_NEAR(pTool->GetThickness(), 0.155, 1e-12);
    rig.pManager->CancelActiveTool();
}

TEST(MakeSlicesTool, ComputeReplacesThePreviewAndAcceptAddsTheSlabsAsOneUndoStep)
{
    MakeRig rig;
    const auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    // Just under the spacing of 1/3, so neighbouring slabs stay apart.
    pTool->SetThickness(0.3);
    EXPECT_EQ(pTool->GenerateSlices(true), 3);
    // The same preview again. The slicer runs a second time, but the slices are replaced and not
    // appended: 3 remain, not 6.
    EXPECT_EQ(pTool->GenerateSlices(true), 3);
    ASSERT_EQ(pTool->GetSlices().size(), 3u) << "only the second preview";
    EXPECT_EQ(FakeSlicer::Get().nCalls, 2);
    EXPECT_EQ(FakeSlicer::Get().nLastTriangles, 12u);
    // Each preview slab is the open band of its square, 0.3 thick about its offset.
    for (size_t k = 0; k < 3; ++k) {
        const xgm::VFTriangleMesh& mesh = *pTool->GetSlices()[k]->GetMesh();
        // An open band has four side walls of two triangles each and no caps, so 8 triangles. For
        // k = 0 the centre is 0.5 / 3 = 0.167 and the band reaches from about 0.017 to 0.317.
        EXPECT_EQ(mesh.GetTriangleCount(), 8u);
        const Wm4::AxisAlignedBox3f box = mesh.GetBounds();
        EXPECT_NEAR(box.Max[2] - box.Min[2], 0.3f, 1e-5f);
        EXPECT_NEAR(0.5f * (box.Max[2] + box.Min[2]), (float(k) + 0.5f) / 3.0f, 1e-5f);
    }
    EXPECT_EQ(rig.pScene->GetObjects().size(), 1u) << "a preview adds nothing";

    // With false the slabs are made as objects but wait in the tool; the scene takes them on
    // accept. Unlike the preview bands they have caps, so the search for boundary loops finds
    // none.
    EXPECT_EQ(pTool->GenerateSlices(false), 3);
    ASSERT_EQ(pTool->GetMadeObjects().size(), 3u);
    for (const auto& pObject : pTool->GetMadeObjects()) {
        std::vector<std::vector<unsigned>> vLoops;
        MeshUtils::FindBoundaryLoops(*pObject->GetSurface()->GetMesh(), vLoops);
        EXPECT_TRUE(vLoops.empty()) << "the slab is closed";
    }
    EXPECT_TRUE(rig.pCube->IsVisible()) << "nothing changes before accept";
    EXPECT_EQ(rig.pScene->GetObjects().size(), 1u);

    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(rig.Names(), (std::vector<std::wstring>{L"Cube", L"Cube (slice 1)", L"Cube (slice 2)", L"Cube (slice 3)"}));
    EXPECT_FALSE(rig.pCube->IsVisible()) << "the source hidden once";
    ASSERT_EQ(rig.pScene->GetSelection().size(), 1u);
    // The selection moves from the hidden cube to the last slab added.
    EXPECT_EQ(rig.pScene->GetSelection()[0], rig.pScene->GetObjects().back());
    EXPECT_EQ(rig.AssertionReports(), "");

    // A single undo has to take back three added objects and the hidden cube together. Redo then
    // brings the count to 1 + 3 = 4 and hides the cube again.
    rig.pHistory->Undo(false);
    EXPECT_EQ(rig.Names(), (std::vector<std::wstring>{L"Cube"}));
    EXPECT_TRUE(rig.pCube->IsVisible());
    rig.pHistory->Redo(false);
    EXPECT_EQ(rig.Names().size(), 4u);
    EXPECT_FALSE(rig.pCube->IsVisible());
}

TEST(MakeSlicesTool, ASlicerFailureShowsTheMessageAndAddsNothing)
{
    MakeRig rig;
    // Set after the rig is built, since its constructor resets the fake slicer.
    FakeSlicer::Get().nResult = Bwx::API_SLICING_FAILED;
    const auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GenerateSlices(true), 0);
    EXPECT_TRUE(pTool->GetSlices().empty());
    ASSERT_EQ(rig.boxes.vRequests.size(), 1u);
    EXPECT_EQ(rig.boxes.vRequests[0].sHeading, "Invalid model orientation");
    EXPECT_EQ(rig.boxes.vRequests[0].sText,
              "The model is open along slicing direction. Please try after trying Transform tool on the model.");
    EXPECT_EQ(rig.boxes.vRequests[0].vCaptions, QStringList{"Ok"});
    // The final slicing reports a failure just as the preview does, so a second box is recorded.
    EXPECT_EQ(pTool->GenerateSlices(false), 0);
    EXPECT_EQ(rig.boxes.vRequests.size(), 2u);
    // Accepting with no slabs made must leave the cube visible; hiding it regardless would leave
    // the user with an empty view.
    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(rig.Names(), (std::vector<std::wstring>{L"Cube"}));
    EXPECT_TRUE(rig.pCube->IsVisible());
}

TEST(MakeSlicesTool, CancelAfterAPreviewAndAGenerationAddsNothing)
{
    MakeRig rig;
    const auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    pTool->GenerateSlices(true);
    pTool->GenerateSlices(false);
    EXPECT_EQ(pTool->GetMadeObjects().size(), 3u);
    rig.pManager->CancelActiveTool();
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
    EXPECT_EQ(rig.Names(), (std::vector<std::wstring>{L"Cube"}));
    EXPECT_TRUE(rig.pCube->IsVisible());
}

TEST(MakeSlicesTool, TheFinalSlicingRunsOnTheWorkerAndTheObjectsComeBackToTheCaller)
{
    MakeRig rig;
    WorkerExecutor worker;
    rig.pManager->SetProgressTrackingExecutor(&worker);
    const auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    pTool->GenerateSlices(true);
    EXPECT_EQ(FakeSlicer::Get().callingThread, std::this_thread::get_id()) << "the preview runs here";
    EXPECT_EQ(worker.nJobs, 0);
    // Read after the preview and before the generation, so the comparison below concerns the
    // generation alone.
    const size_t nHistory = rig.pHistory->GetSize();
    pTool->GenerateSlices(false);
    EXPECT_EQ(worker.nJobs, 1);
    EXPECT_NE(FakeSlicer::Get().callingThread, std::this_thread::get_id()) << "the final slicing on the worker";
    EXPECT_EQ(pTool->GetMadeObjects().size(), 3u);
    EXPECT_EQ(rig.pHistory->GetSize(), nHistory) << "nothing recorded by the generation";
    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(rig.Names().size(), 4u);
    // The manager was given the address of a local executor. worker is declared after rig and so
    // destroyed before it, which means the rig's own executor must be back in place by then.
    rig.pManager->SetProgressTrackingExecutor(&rig.executor);
}

TEST(MakeSlicesTool, TheBuilderTakesOneMeshObjectAndNoActiveTool)
{
    MakeToolBuilder builder;
    EXPECT_TRUE(builder.UsesAcceptCancel());
    // Builds a summary by hand, so the builder's rule can be tried without a scene: no state
    // flags, one object selected and that object a mesh. Either flag tried below is enough to
    // refuse.
    auto Summary = [](int nFlags, int nSelected, int nMeshes) {
        ToolSelectionSummary s;
        s.stateFlags = nFlags;
        s.selectedCount = nSelected;
        s.meshCount = nMeshes;
        return s;
    };
    EXPECT_TRUE(builder.CanBuild(Summary(0, 1, 1)));
    EXPECT_FALSE(builder.CanBuild(Summary(0, 2, 2)));
    EXPECT_FALSE(builder.CanBuild(Summary(0, 1, 0)));
    EXPECT_FALSE(builder.CanBuild(Summary(ToolSelectionSummary::ToolActive, 1, 1)));
    EXPECT_FALSE(builder.CanBuild(Summary(ToolSelectionSummary::HasSelection, 1, 1)));
}

TEST(MakeSlicesTool, MirroredSlicesAlongXFaceOutward)
{
    Bwx::APISlices slices;
    Bwx::APISlice slice;
    // A square from x = 1 to 2, wound counter-clockwise. Mirroring turns x into -x and so reverses
    // the winding; unless the triangles are turned round as well, the walls would face inwards.
    slice.parts.push_back({{{1.0, 0.0}, {2.0, 0.0}, {2.0, 1.0}, {1.0, 1.0}}});
    slices.slices.push_back(slice);
    for (bool bMirror : {false, true}) {
        SCOPED_TRACE(testing::Message() << "mirror " << bMirror);
        std::vector<std::shared_ptr<xgm::GSurface>> vSurfaces;
        MakeTool::BuildSliceSurfaces(slices, vSurfaces, 0.2, false, bMirror);
        ASSERT_EQ(vSurfaces.size(), 1u);
        const xgm::VFTriangleMesh& mesh = *vSurfaces[0]->GetMesh();
        const Vector3f vCentre(bMirror ? -1.5f : 1.5f, 0.5f, 0.0f);
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            Vector3f p[3];
            mesh.GetTriVertices(*it, p);
            Vector3f vOut = (p[0] + p[1] + p[2]) / 3.0f - vCentre;
            // Only the sideways direction counts. The check is strict, so a cap, whose normal runs
            // along z, would give 0 and fail; the surface built here consists of side walls.
            vOut[2] = 0.0f;
            EXPECT_GT(mesh.GetTriNormal(*it).Dot(vOut), 0.0f);
        }
        // The stored vertex normals are separate data from the winding and have to be mirrored
        // too, so they get a check of their own.
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            Vector3f p, n;
            mesh.GetVertex(*it, p, &n);
            Vector3f vOut = p - vCentre;
            vOut[2] = 0.0f;
            EXPECT_GT(n.Dot(vOut), 0.0f);
        }
    }
}

TEST(MakeSlicesTool, AThreeDimensionalSliceKeepsItsMeshAndABadIndexGivesNoSurface)
{
    Bwx::APISlices slices;
    Bwx::APISlice slice;
    slice.mesh.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    slice.mesh.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    slice.mesh.triangles = {0, 1, 2};
    slice.frame = {{0, 1, 0, 1, 0, 0, 0, 0, 1}};  // not applied to a solid slice
    slices.slices.push_back(slice);
    // The copy differs in one index: 7 lies beyond the three vertices 0 to 2. That slice is
    // dropped while the one before it is kept, so two slices give one surface.
    slice.mesh.triangles = {0, 1, 7};
    slices.slices.push_back(slice);
    std::vector<std::shared_ptr<xgm::GSurface>> vSurfaces;
    MakeTool::BuildSliceSurfaces(slices, vSurfaces, 0.2, false, true);
    ASSERT_EQ(vSurfaces.size(), 1u);
    const xgm::VFTriangleMesh& mesh = *vSurfaces[0]->GetMesh();
    ASSERT_EQ(mesh.GetTriangleCount(), 1u);
    Vector3f p;
    mesh.GetVertex(1, p);
    // Mirroring was asked for, yet vertex 1 stays where it was: mirrored it would be at (-1, 0,
    // 0), and the frame with its swapped axes would put it at (0, 1, 0).
    EXPECT_EQ(p, Vector3f(1, 0, 0));
}

TEST(MakeSlicesTool, TheRendererSpreadsSliceIByIPlusOneMinusHalfTheCount)
{
    struct Case {
        int n;
        std::vector<float> vExpected;
    };
    // The half is an integer division: for 5 slices, slice 0 sits at 0 + 1 - 2 = -1 and slice 4 at
    // 3; for 3 slices the first sits at 0 + 1 - 1 = 0. The row is therefore not centred on zero.
    for (const Case& c : {Case{4, {-1, 0, 1, 2}}, Case{5, {-1, 0, 1, 2, 3}}, Case{3, {0, 1, 2}}}) {
        for (int i = 0; i < c.n; ++i) {
            EXPECT_EQ(MakeToolRenderer::SliceOffset(i, c.n, 1.0, 2), Vector3f(0, 0, c.vExpected[i]));
            EXPECT_EQ(MakeToolRenderer::SliceOffset(i, c.n, 2.0, 0), Vector3f(2 * c.vExpected[i], 0, 0));
        }
    }
    // An axis outside 0 to 2 gives no offset, although slice 3 of 4 would otherwise move by 2. A
    // spread of 0 likewise leaves the slices in place.
    EXPECT_EQ(MakeToolRenderer::SliceOffset(3, 4, 1.0, 3), Vector3f(0, 0, 0));
    EXPECT_EQ(MakeToolRenderer::SliceOffset(3, 4, 0.0, 1), Vector3f(0, 0, 0));
}

}  // namespace
}  // namespace test
}  // namespace fc
