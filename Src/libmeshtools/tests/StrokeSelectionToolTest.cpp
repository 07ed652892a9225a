// The stroke selection tool on its own: the closed-stroke rule, samples taken
// over before each frame, one history step per stroke that undo passes
// through, the stamp preview under the cursor, the brush size, its brush
// answers and its builder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ActionHistory.h"
#include "ManagerTestUtil.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneTestUtil.h"
#include "SelectionTools/StrokeSelectionTool.h"
#include "SelectionTools/StrokeSelectionToolBuilder.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"

namespace fc {
namespace test {
namespace {

using V3 = Wm4::Vector3f;

// The square [-2, 2]^2 in the plane z = 0, facing +Z.
std::shared_ptr<MeshSO> MakePlaneObject()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::PlaneGenerator plane;
    plane.m_fHalfWidth = 2.0f;
    plane.m_fHalfHeight = 2.0f;
    plane.m_nColumns = 20;
    plane.m_nRows = 20;
    plane.Generate(*pSurface->GetMesh());
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// A frame on the plane z = 0 at (x, y), normal +Z (or -Z, facing away from
// the camera).
xgm::Frame3f PlaneFrame(float x, float y, bool bFacingAway = false)
{
    const float s = bFacingAway ? -1.0f : 1.0f;
    return xgm::Frame3f(V3(x, y, 0.0f), V3(s, 0, 0), V3(0, 1, 0), V3(0, 0, s));
}

// A tools context with the stroke builder and a camera looking down -Z from
// (0, 0, 5) at a 200 x 200 view.
struct StrokeRig : ManagerRig
{
    std::shared_ptr<xgm::Camera> pCamera = std::make_shared<xgm::Camera>();

    StrokeRig()
    {
        pManager->GetToolRegistry()->ReserveID(StrokeSelectionTool::TypeID);
        pManager->GetToolRegistry()->RegisterBuilder(StrokeSelectionTool::TypeID,
                                                     std::make_shared<StrokeSelectionToolBuilder>());
        pCamera->SetPerspective(40.0f, 1.0f, 0.1f, 100.0f);
        pCamera->SetViewport(0, 0, 200, 200);
        const V3 vEye(0.0f, 0.0f, 5.0f), vX(-1.0f, 0.0f, 0.0f), vY(0.0f, 1.0f, 0.0f), vZ(0.0f, 0.0f, -1.0f);
        pCamera->SetFrames(vEye, vX, vY, vZ, vEye, vX, vY, vZ);
        pManager->SetCamera(pCamera);
        pManager->GetBrushSettingsManager()->SetBrushSize(0.2f);
    }
    std::shared_ptr<StrokeSelectionTool> Start(const std::shared_ptr<MeshSO>& pObject)
    {
        pScene->AddSceneObject(pObject, false);
        pScene->ClearSelection();
        pScene->SelectObject(pObject, false, false);
        pHistory->PushInteractionGuard();
        auto pTool = std::dynamic_pointer_cast<StrokeSelectionTool>(
            pManager->ActivateTool(StrokeSelectionTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
        pHistory->PushInteractionGuard();
        return pTool;
    }
    // The world length of 25 pixels at the origin.
    float Pixels25() const { return pCamera->PixelsToWorldLength(V3(0, 0, 0), 25.0f, false); }
};

// The plane triangle under (x, y).
unsigned TriangleAt(const MeshSO& object, float x, float y)
{
    V3 vNearest;
    unsigned tID = 0;
    object.GetSurface()->GetOctree().FindNearestPoint(V3(x, y, 0.0f), vNearest, tID);
    return tID;
}

// Records a stroke through the points (world x, y on the plane), one sample
// and one frame each.
void Stroke(StrokeSelectionTool& tool, const std::vector<Wm4::Vector2f>& vPoints)
{
    tool.StopStrokeRecording();
    tool.BeginStrokeRecording();
    for (const Wm4::Vector2f& p : vPoints) {
        tool.BeginStroke(p, PlaneFrame(p.X(), p.Y()), TriangleAt(*tool.GetTargetObject(), p.X(), p.Y()));
        tool.AddStrokeSample(true);
        tool.PreRenderUpdate();
    }
    tool.FinishStroke();
}

TEST(StrokeSelectionToolTest, ClosedStrokeRule)
{
    // Lengths in units of p, the world length of 25 pixels.
    struct Case {
        const char* pName;
        std::vector<Wm4::Vector2f> vPoints;
        bool bClosed;
    };
    const Case cases[] = {
        {"four frames never close", {{0, 0}, {2, 0}, {2, 2}, {0, 0.1f}}, false},
        {"five frames, ends together, long enough", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.1f}}, true},
        {"ends together but shorter than 2p", {{0, 0}, {0.3f, 0}, {0.3f, 0.3f}, {0, 0.3f}, {0, 0.1f}}, false},
        {"long but ends apart", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, false},
        {"ends 0.9p apart", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.9f}}, true},
        {"ends 1.1p apart", {{0, 0}, {1, 0}, {1, 1.5f}, {0, 1.5f}, {0, 1.1f}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        std::vector<xgm::Frame3f> vFrames;
        for (const Wm4::Vector2f& p : c.vPoints) {
            vFrames.push_back(PlaneFrame(p.X(), p.Y()));
        }
        EXPECT_EQ(StrokeSelectionTool::IsClosedStroke(vFrames, 1.0f), c.bClosed);
    }

    // Through the tool, with the camera's 25 pixels at the ends.
    StrokeRig rig;
    auto pTool = rig.Start(MakePlaneObject());
    ASSERT_NE(pTool, nullptr);
    const float p = rig.Pixels25();
    ASSERT_GT(p, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        std::vector<Wm4::Vector2f> vWorld;
        for (const Wm4::Vector2f& q : c.vPoints) {
            vWorld.push_back(Wm4::Vector2f(q.X() * p - 0.5f, q.Y() * p - 0.5f));
        }
        Stroke(*pTool, vWorld);
        EXPECT_EQ(pTool->IsStrokeClosed(), c.bClosed);
    }
}

TEST(StrokeSelectionToolTest, SamplesWaitForTheFrameAndAStrokeIsOneStepThatUndoPassesThrough)
{
    StrokeRig rig;
    auto pTool = rig.Start(MakePlaneObject());
    ASSERT_NE(pTool, nullptr);
    pTool->StopStrokeRecording();
    ASSERT_TRUE(pTool->BeginStrokeRecording());
    EXPECT_TRUE(pTool->IsRecordingStroke());
    for (float x : {0.0f, 0.3f, 0.6f}) {
        pTool->BeginStroke(Wm4::Vector2f(100.0f + 10.0f * x, 100.0f), PlaneFrame(x, 0.0f),
                           TriangleAt(*pTool->GetTargetObject(), x, 0.0f));
        pTool->AddStrokeSample(x > 0.5f);
    }
    EXPECT_EQ(pTool->GetPendingSamples().size(), 3u);
    EXPECT_TRUE(pTool->GetRawSamples().empty());
    EXPECT_TRUE(pTool->GetStrokeFrames().empty());
    pTool->PreRenderUpdate();
    EXPECT_TRUE(pTool->GetPendingSamples().empty());
    ASSERT_EQ(pTool->GetRawSamples().size(), 3u);
    EXPECT_FLOAT_EQ(pTool->GetRawSamples()[1].vScreen.X(), 103.0f);
    EXPECT_TRUE(pTool->GetRawSamples()[2].bFlag);
    EXPECT_FALSE(pTool->GetRawSamples()[0].bFlag);
    ASSERT_EQ(pTool->GetStrokeFrames().size(), 3u);
    EXPECT_FLOAT_EQ(pTool->GetStrokeFrames()[2].GetOrigin().X(), 0.6f);
    EXPECT_EQ(pTool->GetStrokeTriangles()[2], TriangleAt(*pTool->GetTargetObject(), 0.6f, 0.0f));

    const uint32_t nSteps = rig.pHistory->GetSize();
    pTool->FinishStroke();
    EXPECT_FALSE(pTool->IsRecordingStroke());
    EXPECT_TRUE(pTool->GetRawSamples().empty());
    EXPECT_EQ(pTool->GetStrokeFrames().size(), 3u);
    EXPECT_EQ(rig.pHistory->GetSize(), nSteps + 1);
    EXPECT_FALSE(pTool->HasSelection());

    rig.pHistory->PushInteractionGuard();
    rig.pHistory->Undo(false);
    EXPECT_EQ(rig.pManager->GetActiveTool(), pTool);
    EXPECT_EQ(pTool->GetStrokeFrames().size(), 3u) << "undo leaves the stroke";
    rig.pHistory->Redo(false);
    EXPECT_EQ(pTool->GetStrokeFrames().size(), 3u);
    EXPECT_FALSE(pTool->HasSelection());
    std::set<unsigned> selected;
    pTool->GetSelectedTriangles(selected);
    EXPECT_TRUE(selected.empty());
}

TEST(StrokeSelectionToolTest, TheStampPreviewShowsOnlyOnSurfacesFacingTheCamera)
{
    StrokeRig rig;
    auto pTool = rig.Start(MakePlaneObject());
    ASSERT_NE(pTool, nullptr);
    EXPECT_FALSE(pTool->UpdateStampPreview()) << "no cursor yet";
    EXPECT_TRUE(pTool->GetStrokePoints().empty());

    const unsigned nUnder = TriangleAt(*pTool->GetTargetObject(), 0.3f, 0.2f);
    pTool->BeginStroke(Wm4::Vector2f(0, 0), PlaneFrame(0.3f, 0.2f), nUnder);
    ASSERT_EQ(pTool->GetStrokePoints().size(), 1u);
    const std::vector<unsigned> vPatch = pTool->GetStampPatchTriangles();
    EXPECT_NE(std::find(vPatch.begin(), vPatch.end(), nUnder), vPatch.end());
    // The patch reaches 1.5 brush radii (0.3) around the cursor, plus the ring
    // the map is extended by and the triangles around it (cells of 0.2).
    const xgm::VFTriangleMesh& mesh = *pTool->GetTargetObject()->GetSurface()->GetMesh();
    const float fCellDiagonal = 0.2f * std::sqrt(2.0f);
    for (unsigned t : vPatch) {
        const V3 c = mesh.GetTriCentroid(t);
        EXPECT_LT((c - V3(0.3f, 0.2f, 0.0f)).Length(), 0.3f + 3.0f * fCellDiagonal) << t;
    }
    EXPECT_GT(vPatch.size(), 4u);
    EXPECT_LT(vPatch.size(), mesh.GetTriangleCount() / 4);

    pTool->BeginStroke(Wm4::Vector2f(0, 0), PlaneFrame(0.3f, 0.2f, true), nUnder);
    EXPECT_FALSE(pTool->UpdateStampPreview());
    EXPECT_TRUE(pTool->GetStrokePoints().empty());
}

TEST(StrokeSelectionToolTest, BrushSizeOnlyWhileActiveAndKeptInTheBrushSettings)
{
    StrokeRig rig;
    auto pTool = std::make_shared<StrokeSelectionTool>();
    pTool->SetToolManager(rig.pManager);
    EXPECT_FLOAT_EQ(pTool->GetSize(), 0.2f);
    pTool->SetSize(0.5f);
    EXPECT_FLOAT_EQ(pTool->GetSize(), 0.2f) << "inactive: ignored";

    auto pActive = rig.Start(MakePlaneObject());
    ASSERT_NE(pActive, nullptr);
    int nSignals = 0;
    pActive->GetBrushChangedSignal().Connect([&nSignals] { ++nSignals; });
    pActive->SetSize(0.2f);
    EXPECT_EQ(nSignals, 0) << "the same size changes nothing";
    pActive->SetSize(0.35f);
    EXPECT_EQ(nSignals, 1);
    EXPECT_FLOAT_EQ(pActive->GetSize(), 0.35f);
    EXPECT_FLOAT_EQ(rig.pManager->GetBrushSettingsManager()->GetBrushSize(), 0.35f);
    pActive->BeginStrokeRecording();
    EXPECT_FLOAT_EQ(pActive->GetRegionRadius(), 0.35f) << "a new stroke takes the brush radius";
    EXPECT_FALSE(pActive->IsStrokeRegionValid());
    EXPECT_GT(pActive->GetLongestEdge(), 0.19f);
    EXPECT_LT(pActive->GetLongestEdge(), 0.3f);
}

TEST(StrokeSelectionToolTest, AnswersAsABrushWithASizeOnly)
{
    StrokeSelectionTool tool;
    EXPECT_EQ(tool.GetType(), 3);
    EXPECT_EQ(tool.GetTypeName(), "Stroke");
    EXPECT_EQ(tool.GetAcceptAction(), 2);
    EXPECT_EQ(tool.GetCancelAction(), 4);
    EXPECT_TRUE(tool.IsEnabled());
    EXPECT_FALSE(tool.SupportsBrushType());
    EXPECT_EQ(tool.GetBrushType(), 2);
    EXPECT_TRUE(tool.SupportsSize());
    EXPECT_FALSE(tool.SupportsStrength());
    EXPECT_FALSE(tool.SupportsSpacing());
    EXPECT_FALSE(tool.SupportsSymmetry());
    EXPECT_FALSE(tool.SupportsFlow());
    EXPECT_FALSE(tool.SupportsLazyness());
    EXPECT_FALSE(tool.SupportsColor());
    EXPECT_EQ(tool.GetColor(), Wm4::Vector4f(1, 1, 1, 1));
    EXPECT_FALSE(tool.HasSelection());
}

TEST(StrokeSelectionToolTest, BuilderTakesOneMeshObjectAndHoldsItUntilShutdown)
{
    StrokeRig rig;
    StrokeSelectionToolBuilder builder;
    std::shared_ptr<Tool> pTool;
    builder.Build(pTool, rig.pManager, {std::make_shared<PivotSO>()});
    EXPECT_EQ(pTool, nullptr);
    auto pObject = MakePlaneObject();
    builder.Build(pTool, rig.pManager, {pObject, pObject});
    EXPECT_EQ(pTool, nullptr);
    builder.Build(pTool, rig.pManager, {});
    EXPECT_EQ(pTool, nullptr);

    auto pStarted = rig.Start(pObject);
    ASSERT_NE(pStarted, nullptr);
    EXPECT_EQ(pStarted->GetTargetObject(), pObject);
    EXPECT_EQ(pObject->GetOwner(), pStarted.get());
    rig.pManager->CancelActiveTool();
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
    EXPECT_NE(pObject->GetOwner(), pStarted.get());

    ToolSelectionSummary summary;
    summary.selectedCount = 1;
    EXPECT_TRUE(builder.CanBuild(summary));
    summary.selectedCount = 2;
    EXPECT_FALSE(builder.CanBuild(summary));
    summary.selectedCount = 1;
    summary.stateFlags = ToolSelectionSummary::ToolActive;
    EXPECT_FALSE(builder.CanBuild(summary));
    summary.stateFlags = ToolSelectionSummary::ToolActive | ToolSelectionSummary::ToolTransient;
    EXPECT_TRUE(builder.CanBuild(summary));
}

}  // namespace
}  // namespace test
}  // namespace fc
