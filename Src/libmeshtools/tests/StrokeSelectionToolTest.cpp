// The stroke selection tool on its own: the closed-stroke rule, samples taken
// over before each frame, one history step per stroke that undo passes
// through, the stamp preview under the cursor, the brush size, its brush
// answers and its builder; the working stroke (resampling, its bound,
// smoothing, frames along the stroke), the region's UVs on a plane, the ridge
// and the geodesic error report; the crease guide image, the polyline
// re-spacing and a stroke pulled onto a crease.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ActionHistory.h"
#include "Core/ToolTypeIds.h"
#include "ManagerTestUtil.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneTestUtil.h"
#include "SelectionTools/StrokeSelectionTool.h"
#include "SelectionTools/StrokeSelectionToolBuilder.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/core/IDMap.h"
#include "image/Image.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

using V3 = Wm4::Vector3f;

// The square [-2, 2]^2 in the plane z = 0, facing +Z.
std::shared_ptr<MeshSO> MakePlaneObject()
{
    // The half sizes of 2 and 20 x 20 cells give cells of side 0.2 with corners on multiples of
    // 0.2. The tests below rely on this: a stroke at y = 0.05 runs between two rows of vertices,
    // and the longest edge is the cell diagonal, about 0.283.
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
    // X and Z flip together while Y stays, so the frame stays right-handed: for s = -1, X x Y =
    // (-1, 0, 0) x (0, 1, 0) = (0, 0, -1), which is Z. Flipping Z alone would give a mirrored
    // frame.
    return xgm::Frame3f(V3(x, y, 0.0f), V3(s, 0, 0), V3(0, 1, 0), V3(0, 0, s));
}

// A tools context with the stroke builder and a camera looking down -Z from
// (0, 0, 5) at a 200 x 200 view.
struct StrokeRig : ManagerRig
{
    std::shared_ptr<xgm::Camera> pCamera = std::make_shared<xgm::Camera>();

    StrokeRig()
    {
        // The ID is reserved before a builder is registered under it, and both happen before Start
        // asks the manager to activate the tool by that ID.
        pManager->GetToolRegistry()->ReserveID(StrokeSelectionTool::TypeID);
        pManager->GetToolRegistry()->RegisterBuilder(StrokeSelectionTool::TypeID,
                                                     std::make_shared<StrokeSelectionToolBuilder>());
        pCamera->SetPerspective(40.0f, 1.0f, 0.1f, 100.0f);
        pCamera->SetViewport(0, 0, 200, 200);
        // With the view along -Z and Y up, X has to point along -x for X x Y = Z to hold.
        const V3 vEye(0.0f, 0.0f, 5.0f), vX(-1.0f, 0.0f, 0.0f), vY(0.0f, 1.0f, 0.0f), vZ(0.0f, 0.0f, -1.0f);
        pCamera->SetFrames(vEye, vX, vY, vZ, vEye, vX, vY, vZ);
        pManager->SetCamera(pCamera);
        // The default brush radius for the tests. A test that needs another one sets it before it
        // records, because a new stroke copies the brush radius into its region radius.
        pManager->GetBrushSettingsManager()->SetBrushSize(0.2f);
    }
    std::shared_ptr<StrokeSelectionTool> Start(const std::shared_ptr<MeshSO>& pObject)
    {
        // The object is added unselected and then made the whole selection, because the selection
        // is what the tool's builder receives and it accepts exactly one mesh object.
        pScene->AddSceneObject(pObject, false);
        pScene->ClearSelection();
        pScene->SelectObject(pObject, false, false);
        pHistory->PushInteractionGuard();
        // The cast gives null both when activation yields no tool and when it yields another type,
        // so callers assert on the result before using it.
        auto pTool = std::dynamic_pointer_cast<StrokeSelectionTool>(
            pManager->ActivateTool(StrokeSelectionTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
        // A second guard after activation keeps the steps a test records apart from the activation
        // step, so that undoing a stroke does not also take the tool away.
        pHistory->PushInteractionGuard();
        return pTool;
    }
    // The world length of 25 pixels at the origin.
    float Pixels25() const { return pCamera->PixelsToWorldLength(V3(0, 0, 0), 25.0f, false); }
};

// The plane triangle under (x, y).
unsigned TriangleAt(const MeshSO& object, float x, float y)
{
    // The query point lies in the plane, so the nearest triangle is the one containing it. On a
    // shared edge or vertex several triangles are equally near and the octree's answer is taken,
    // which is why tests compare with this helper and not with fixed IDs.
    V3 vNearest;
    unsigned tID = 0;
    object.GetSurface()->GetOctree().FindNearestPoint(V3(x, y, 0.0f), vNearest, tID);
    return tID;
}

// Records a stroke through the points (world x, y on the plane), one sample
// and one frame each.
void Stroke(StrokeSelectionTool& tool, const std::vector<Wm4::Vector2f>& vPoints)
{
    // Any recording still running is ended first, so the helper can be called repeatedly on one
    // tool, as the closed-stroke and smoothing tests do.
    tool.StopStrokeRecording();
    tool.BeginStrokeRecording();
    for (const Wm4::Vector2f& p : vPoints) {
        // The three calls have to come in this order: BeginStroke places the cursor,
        // AddStrokeSample queues a sample there, and PreRenderUpdate turns queued samples into
        // stroke frames. The plane coordinates double as the screen position, which these strokes
        // do not check.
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
        // The threshold is passed as 1, so the table's numbers are used directly and the static
        // rule is tested without a camera or a tool.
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
            // The same shapes are scaled by the camera's p and shifted, so each stroke starts at
            // (-0.5, -0.5). The length p was measured at the origin, and the 0.9 and 1.1 cases
            // keep a 10 % margin on both sides for a slightly different pixel length at the ends.
            vWorld.push_back(Wm4::Vector2f(q.X() * p - 0.5f, q.Y() * p - 0.5f));
        }
        Stroke(*pTool, vWorld);
        EXPECT_EQ(pTool->IsStrokeClosed(), c.bClosed);
    }
}

// Follows one stroke through its states: queued samples, then raw samples and frames after a frame
// update, then frames alone once it is finished, and finally undo and redo.
TEST(StrokeSelectionToolTest, SamplesWaitForTheFrameAndAStrokeIsOneStepThatUndoPassesThrough)
{
    StrokeRig rig;
    auto pTool = rig.Start(MakePlaneObject());
    ASSERT_NE(pTool, nullptr);
    pTool->StopStrokeRecording();
    ASSERT_TRUE(pTool->BeginStrokeRecording());
    EXPECT_TRUE(pTool->IsRecordingStroke());
    // The screen x is 100 + 10x, so the middle sample at x = 0.3 must come back as 103. Only the
    // last sample, at 0.6, passes the flag as true. Distinct values per sample reveal a mix-up in
    // order or in fields.
    for (float x : {0.0f, 0.3f, 0.6f}) {
        pTool->BeginStroke(Wm4::Vector2f(100.0f + 10.0f * x, 100.0f), PlaneFrame(x, 0.0f),
                           TriangleAt(*pTool->GetTargetObject(), x, 0.0f));
        pTool->AddStrokeSample(x > 0.5f);
    }
    // Until the frame update the samples exist only in the queue. This separates input events from
    // stroke building: several events may arrive between two frames and are then taken over
    // together, in order.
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

    // The size is read after the samples were taken over and just before FinishStroke, so the
    // later comparison counts exactly what finishing adds: one step for the stroke, however many
    // samples it has.
    const uint32_t nSteps = rig.pHistory->GetSize();
    pTool->FinishStroke();
    EXPECT_FALSE(pTool->IsRecordingStroke());
    // Finishing drops the raw samples but keeps the three frames, since the region is built from
    // the frames later.
    EXPECT_TRUE(pTool->GetRawSamples().empty());
    EXPECT_EQ(pTool->GetStrokeFrames().size(), 3u);
    EXPECT_EQ(rig.pHistory->GetSize(), nSteps + 1);
    EXPECT_FALSE(pTool->HasSelection());

    // The guard closes the stroke's step before Undo runs. Undo must then neither deactivate the
    // tool nor clear the frames, and Redo must not record them a second time, so the count stays
    // at three throughout.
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
    // No recording is running here: BeginStroke by itself moves the cursor and refreshes the
    // preview, which is why one stroke point exists without a call to UpdateStampPreview.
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
        // The limit is 0.3 + 3 x 0.283, about 1.15. It is deliberately looser than the brush, as
        // the patch consists of whole triangles and a centroid can lie well outside the circle.
        EXPECT_LT((c - V3(0.3f, 0.2f, 0.0f)).Length(), 0.3f + 3.0f * fCellDiagonal) << t;
    }
    // The two counts bracket the patch: more than a single cell and its neighbour, but less than a
    // quarter of the plane, so that a patch covering the whole mesh would fail.
    EXPECT_GT(vPatch.size(), 4u);
    EXPECT_LT(vPatch.size(), mesh.GetTriangleCount() / 4);

    // Position and triangle are the same as before and only the normal is turned, so the frame's
    // facing alone decides. The stroke point of the earlier preview must be removed as well, or a
    // stale stamp would stay on screen.
    pTool->BeginStroke(Wm4::Vector2f(0, 0), PlaneFrame(0.3f, 0.2f, true), nUnder);
    EXPECT_FALSE(pTool->UpdateStampPreview());
    EXPECT_TRUE(pTool->GetStrokePoints().empty());
}

TEST(StrokeSelectionToolTest, BrushSizeOnlyWhileActiveAndKeptInTheBrushSettings)
{
    StrokeRig rig;
    // This tool is built directly and given a manager but is not activated. It can read the shared
    // brush size of 0.2, while its setter must leave that size alone.
    auto pTool = std::make_shared<StrokeSelectionTool>();
    pTool->SetToolManager(rig.pManager);
    EXPECT_FLOAT_EQ(pTool->GetSize(), 0.2f);
    pTool->SetSize(0.5f);
    EXPECT_FLOAT_EQ(pTool->GetSize(), 0.2f) << "inactive: ignored";

    auto pActive = rig.Start(MakePlaneObject());
    ASSERT_NE(pActive, nullptr);
    int nSignals = 0;
    pActive->GetBrushChangedSignal().Connect([&nSignals] { ++nSignals; });
    // Setting the current size again must not signal, otherwise a listener that writes the value
    // back could trigger itself without end.
    pActive->SetSize(0.2f);
    EXPECT_EQ(nSignals, 0) << "the same size changes nothing";
    pActive->SetSize(0.35f);
    EXPECT_EQ(nSignals, 1);
    EXPECT_FLOAT_EQ(pActive->GetSize(), 0.35f);
    // The size lives in the manager's brush settings and not just in the tool, so other users of
    // those settings see the change.
    EXPECT_FLOAT_EQ(rig.pManager->GetBrushSettingsManager()->GetBrushSize(), 0.35f);
    pActive->BeginStrokeRecording();
    EXPECT_FLOAT_EQ(pActive->GetRegionRadius(), 0.35f) << "a new stroke takes the brush radius";
    EXPECT_FALSE(pActive->IsStrokeRegionValid());
    // The bounds hold the cell diagonal of 0.283 and exclude anything below the cell side of 0.2.
    // The longest edge matters later as a lower limit when a growing brush widens the region.
    EXPECT_GT(pActive->GetLongestEdge(), 0.19f);
    EXPECT_LT(pActive->GetLongestEdge(), 0.3f);
}

TEST(StrokeSelectionToolTest, AnswersAsABrushWithASizeOnly)
{
    // The tool is default-constructed with no manager, target or camera, so these answers have to
    // work without any of them.
    StrokeSelectionTool tool;
    EXPECT_EQ(tool.GetType(), ToolTypeId::StrokeSelection);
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

TEST(StrokeSelectionToolTest, ResamplingSpacingAndItsBound)
{
    struct Case {
        float fLength;
        size_t nFrames, nExpected;
    };
    // One frame every 0.025 units, the end not sampled, at most 16 per
    // recorded frame (a 2 m stroke in millimetres from 200 events: 3200).
    const Case cases[] = {{1.0f, 10, 40}, {0.11f, 6, 4}, {0.02f, 10, 0}, {0.0f, 10, 0},
                          {100.0f, 6, 96}, {2000.0f, 200, 3200}};
    // The count is the length divided by 0.025, rounded down, then limited to 16 per frame. So
    // 0.11 gives 4.4 and thus 4, and 0.02 gives 0.8 and thus 0. A length of 100 would give 4000,
    // but six frames limit it to 96. Without the limit, a model in small units would make the
    // working stroke enormous.
    for (const Case& c : cases) {
        EXPECT_EQ(StrokeSelectionTool::ResampleCount(c.fLength, c.nFrames), c.nExpected) << c.fLength;
    }
}

TEST(StrokeSelectionToolTest, RidgeHeights)
{
    // Here u is the arc length along the stroke and v the signed distance across it; the height
    // depends on the size of v, not on its sign. Beyond the flat top the falloff is (1 - t^2)^3: v
    // = 0.3 gives t = (0.3 - 0.05) / 0.5 = 0.5 and 0.75^3 = 0.421875. At u = 0.5 the distance to
    // the end is half a radius, so the height halves to 0.075.
    struct Case {
        float u, v, fExpected;
    };
    // Radius 1, length 10: height 0.15 on the flat top of half-width 0.05,
    // falling off over 0.5; scaled down within one radius of either end.
    const Case cases[] = {
        {5.0f, 0.0f, 0.15f},   {5.0f, -0.04f, 0.15f}, {5.0f, 0.3f, 0.15f * 0.421875f}, {5.0f, 0.6f, 0.0f},
        {-0.1f, 0.0f, 0.0f},   {10.1f, 0.0f, 0.0f},   {0.5f, 0.0f, 0.075f},            {9.5f, 0.02f, 0.075f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(StrokeSelectionTool::RidgeHeight(c.u, c.v, 1.0f, 10.0f), c.fExpected, 1e-6f) << c.u << " " << c.v;
    }
}

// On a flat surface the exact answer is known: for a stroke along +x, u is the distance travelled
// and v is the offset in y. Each region vertex is therefore checked against its original position
// on the plane.
TEST(StrokeSelectionToolTest, RegionOnAPlaneIsArcLengthAndSignedDistance)
{
    StrokeRig rig;
    rig.pManager->GetBrushSettingsManager()->SetBrushSize(0.3f);
    auto pTool = rig.Start(MakePlaneObject());
    ASSERT_NE(pTool, nullptr);
    std::vector<Wm4::Vector2f> vPoints;
    for (int k = 0; k <= 40; ++k) {
        // These are 41 points from x = -1 to 1. At y = 0.05 the stroke passes between vertex rows,
        // so the nearest vertices have v = -0.05 and 0.15, and both signs of the distance are
        // tested.
        vPoints.push_back(Wm4::Vector2f(-1.0f + 0.05f * static_cast<float>(k), 0.05f));
    }
    Stroke(*pTool, vPoints);
    EXPECT_FALSE(pTool->IsStrokeClosed());
    ASSERT_TRUE(pTool->IsStrokeRegionValid());
    // The version is read after the validity query, so the region has been built by then. Fetching
    // the mesh afterwards must return that same build.
    const int nVersion = pTool->GetRegionVersion();
    const xgm::VFTriangleMesh& region = pTool->GetRegionMesh();
    EXPECT_EQ(pTool->GetRegionVersion(), nVersion) << "asking again rebuilds nothing";
    ASSERT_GT(region.GetTriangleCount(), 0u);
    const float R = pTool->GetRegionRadius();
    EXPECT_FLOAT_EQ(R, 0.3f);
    const float L = pTool->GetStrokeLength();
    // The tolerance of 0.03 allows for the resampling, which leaves out the end point and may
    // therefore stop about one spacing of 0.025 early.
    EXPECT_NEAR(L, 2.0f, 0.03f);
    // Arc length starts at the first working frame, so its x is taken as zero and not the first
    // recorded x.
    const float x0 = pTool->GetWorkingFrames().front().GetOrigin().X();
    const xgm::VFTriangleMesh& mesh = *pTool->GetTargetObject()->GetSurface()->GetMesh();
    const xgm::IDMap& map = pTool->GetRegionVertexMap();
    size_t nChecked = 0;
    // IDs may have gaps, so the loop runs to the maximum ID and skips unused ones instead of
    // counting vertices.
    for (unsigned vID = 0; vID < region.GetMaxVertexID(); ++vID) {
        if (!region.IsVertex(vID)) {
            continue;
        }
        // The region mesh has its own vertex IDs and displaced positions. The map leads back to
        // the object's vertex, whose undisplaced position q is what the UVs are compared with; p
        // serves only for the height check.
        const unsigned vObject = map.GetOld(vID);
        ASSERT_TRUE(mesh.IsVertex(vObject));
        V3 q, p;
        mesh.GetVertex(vObject, q);
        region.GetVertex(vID, p);
        const Wm4::Vector2f& uv = region.GetVertexAux(vID);
        if (uv.X() < 0.0f || uv.X() > L) {
            // Beyond the ends: the band lies just above the surface, no ridge.
            EXPECT_NEAR(p.Z(), 0.001f, 1e-5f) << vID;
            continue;
        }
        EXPECT_NEAR(uv.X(), q.X() - x0, 0.01f * R) << vID;
        // The sign is fixed by direction and normal: travelling along +x with the normal at +Z,
        // the positive side is +y.
        EXPECT_NEAR(uv.Y(), q.Y() - 0.05f, 0.01f * R) << vID;
        EXPECT_NEAR(p.Z(), 0.001f + StrokeSelectionTool::RidgeHeight(uv.X(), uv.Y(), 0.3f, L), 1e-5f) << vID;
        ++nChecked;
    }
    // Without a minimum count the loop would pass even if it had skipped every vertex.
    EXPECT_GT(nChecked, 20u);

    // The capture must exist before the report runs, since the report's text is checked along with
    // its return value.
    xgm::DebugOutputCapture capture;
    const float fMax = pTool->ReportGeodesicError();
    EXPECT_LT(fMax, 0.01f * pTool->GetSize());
    EXPECT_NE(capture.Text().find("Max geodesic error is "), std::string::npos);
    EXPECT_NE(capture.Text().find("Avg geodesic error is "), std::string::npos);
}

TEST(StrokeSelectionToolTest, TheRigidLayoutOfABandOnAPlaneKeepsItsShape)
{
    StrokeRig rig;
    rig.pManager->GetBrushSettingsManager()->SetBrushSize(0.3f);
    auto pTool = rig.Start(MakePlaneObject());
    ASSERT_NE(pTool, nullptr);
    // A straight stroke, across the grid's diagonals: (arc length, distance)
    // is a rigid map of the plane there.
    std::vector<Wm4::Vector2f> vLine;
    for (int k = 0; k <= 30; ++k) {
        const float t = 0.05f * static_cast<float>(k);
        vLine.push_back(Wm4::Vector2f(-0.8f + t, -0.5f + 0.6f * t));
    }
    Stroke(*pTool, vLine);
    // The ridge is switched off because it lifts vertices off the plane and lengthens the edges
    // crossing it, which would spoil the comparison with flat UV lengths below. Both settings are
    // made before the region is first requested.
    pTool->SetRidgePreview(false);
    pTool->SetUseARAP(true);
    xgm::DebugOutputCapture capture;
    // This query makes the layout run, so the capture is opened just before it and both messages
    // are expected right after it.
    ASSERT_TRUE(pTool->IsStrokeRegionValid());
    EXPECT_NE(capture.Text().find("[CONSTRAINTMODE] orthogonal-vector point constraints\n"), std::string::npos);
    EXPECT_NE(capture.Text().find("[TIME] ARAP "), std::string::npos);
    // Flat in, flat out: every edge keeps its length up to one common scale.
    const xgm::VFTriangleMesh& region = pTool->GetRegionMesh();
    std::vector<float> vRatios;
    for (unsigned t = 0; t < region.GetMaxTriangleID(); ++t) {
        if (!region.IsTriangle(t)) {
            continue;
        }
        const unsigned* pV = region.GetTriangle(t);
        for (int k = 0; k < 3; ++k) {
            V3 a, b;
            region.GetVertex(pV[k], a);
            region.GetVertex(pV[(k + 1) % 3], b);
            const Wm4::Vector2f d = region.GetVertexAux(pV[k]) - region.GetVertexAux(pV[(k + 1) % 3]);
            // The ratio is the UV length over the length on the mesh. Interior edges are visited
            // once from each neighbouring triangle, which affects neither the smallest nor the
            // largest ratio.
            vRatios.push_back(d.Length() / (a - b).Length());
        }
    }
    ASSERT_FALSE(vRatios.empty());
    std::sort(vRatios.begin(), vRatios.end());
    // The median stands for the common scale, as the layout is free to choose its own units. With
    // a median of 0.5, for example, the shortest edge must stay above 0.49 and the longest below
    // 0.51, so a layout that stretches one part of the band fails.
    const float fMedian = vRatios[vRatios.size() / 2];
    EXPECT_GT(std::fabs(fMedian - 1.0f), 0.05f) << "the layout's own, normalised units";
    EXPECT_LT(vRatios.back() / fMedian, 1.02f);
    EXPECT_GT(vRatios.front() / fMedian, 0.98f);
}

// An open cylinder of radius 1 about the y axis, y in [-1, 1], normals outwards.
std::shared_ptr<MeshSO> MakeCylinderObject(int nSlices, int nRows)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    std::vector<std::vector<unsigned>> rows;
    // There is one more row of vertices than of cells, while each row has exactly nSlices vertices
    // and closes on itself. With 96 slices and 40 rows that is 41 x 96 = 3936 vertices and 7680
    // triangles.
    for (int r = 0; r <= nRows; ++r) {
        std::vector<unsigned> row;
        const float y = -1.0f + 2.0f * static_cast<float>(r) / static_cast<float>(nRows);
        for (int k = 0; k < nSlices; ++k) {
            const double a = 2.0 * M_PI * k / nSlices;
            // The angle is measured from +z towards +x, the same convention as atan2(x, z) in the
            // cylinder test. At radius 1 the outward normal also supplies the x and z of the
            // position.
            const V3 n(static_cast<float>(std::sin(a)), 0.0f, static_cast<float>(std::cos(a)));
            row.push_back(mesh.AppendVertex(V3(n.X(), y, n.Z()), &n));
        }
        rows.push_back(row);
    }
    for (int r = 0; r < nRows; ++r) {
        for (int k = 0; k < nSlices; ++k) {
            // The index wraps, so the last slice shares the first slice's vertices. Duplicating
            // them would leave a seam that cuts the surface open along its length.
            const int k1 = (k + 1) % nSlices;
            // The corners run along the slice first and then up, which turns counter-clockwise
            // seen from outside, so the face normals agree with the outward vertex normals.
            mesh.AppendTriangle(rows[r][k], rows[r][k1], rows[r + 1][k1]);
            mesh.AppendTriangle(rows[r][k], rows[r + 1][k1], rows[r + 1][k]);
        }
    }
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// Records a stroke through surface points nearest the given ones.
void StrokeThrough(StrokeSelectionTool& tool, const std::vector<V3>& vPoints)
{
    const std::shared_ptr<xgm::GSurface> pSurface = tool.GetTargetObject()->GetSurface();
    tool.StopStrokeRecording();
    tool.BeginStrokeRecording();
    for (const V3& p : vPoints) {
        // The given points may lie slightly off the surface, so they are projected first. The
        // frame is then built from the interpolated normal of the triangle hit, because on a
        // curved surface one fixed normal would not do.
        V3 vNearest;
        unsigned tID = 0;
        pSurface->GetOctree().FindNearestPoint(p, vNearest, tID);
        V3 a, b, n;
        pSurface->GetMesh()->GetTriInterpolatedFrame(tID, vNearest, a, b, n);
        tool.BeginStroke(Wm4::Vector2f(0, 0), xgm::Frame3f(vNearest, a, b, n), tID);
        tool.AddStrokeSample(true);
        tool.PreRenderUpdate();
    }
    tool.FinishStroke();
}

TEST(StrokeSelectionToolTest, AroundACylinderUIsTheArcLength)
{
    StrokeRig rig;
    rig.pManager->GetBrushSettingsManager()->SetBrushSize(0.3f);
    auto pTool = rig.Start(MakeCylinderObject(96, 40));
    ASSERT_NE(pTool, nullptr);
    std::vector<V3> vArc;
    for (int k = 0; k <= 32; ++k) {
        // The angles run from -0.8 to 0.8, so at radius 1 the stroke is 1.6 long and an angle
        // difference can be compared with u directly. The height of 0.025 is halfway between the
        // vertex rows at 0 and 0.05.
        const float a = -0.8f + 0.05f * static_cast<float>(k);
        vArc.push_back(V3(std::sin(a), 0.025f, std::cos(a)));
    }
    StrokeThrough(*pTool, vArc);
    ASSERT_TRUE(pTool->IsStrokeRegionValid());
    const V3 vFirst = pTool->GetWorkingFrames().front().GetOrigin();
    const float fFirstAngle = std::atan2(vFirst.X(), vFirst.Z());
    const float L = pTool->GetStrokeLength();
    EXPECT_NEAR(L, 1.6f, 0.05f);
    const xgm::VFTriangleMesh& region = pTool->GetRegionMesh();
    const xgm::VFTriangleMesh& mesh = *pTool->GetTargetObject()->GetSurface()->GetMesh();
    const xgm::IDMap& map = pTool->GetRegionVertexMap();
    const float R = pTool->GetRegionRadius();
    size_t nChecked = 0;
    for (unsigned vID = 0; vID < region.GetMaxVertexID(); ++vID) {
        if (!region.IsVertex(vID)) {
            continue;
        }
        const Wm4::Vector2f& uv = region.GetVertexAux(vID);
        // Only vertices within 0.1 of the stroke and between its ends are compared, which leaves
        // the rows next to it where u should follow the angle closely.
        if (uv.X() < 0.0f || uv.X() > L || std::fabs(uv.Y()) > 0.1f) {
            continue;
        }
        V3 q;
        mesh.GetVertex(map.GetOld(vID), q);
        EXPECT_NEAR(uv.X(), std::atan2(q.X(), q.Z()) - fFirstAngle, 0.01f * R) << vID;
        ++nChecked;
    }
    EXPECT_GT(nChecked, 20u);
}

TEST(StrokeSelectionToolTest, OnASphereTheGeodesicErrorStaysSmall)
{
    StrokeRig rig;
    rig.pManager->GetBrushSettingsManager()->SetBrushSize(0.2f);
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = 64;
    sphere.m_nSlices = 96;
    sphere.Generate(*pSurface->GetMesh());
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    auto pTool = rig.Start(pObject);
    ASSERT_NE(pTool, nullptr);
    std::vector<V3> vArc;
    for (int k = 0; k <= 24; ++k) {
        const float a = -0.6f + 0.05f * static_cast<float>(k);
        // These points are sqrt(1 + 0.1^2), about 1.005, from the centre, just outside the sphere;
        // StrokeThrough projects them onto it.
        vArc.push_back(V3(std::sin(a), 0.1f, std::cos(a)));
    }
    StrokeThrough(*pTool, vArc);
    ASSERT_TRUE(pTool->IsStrokeRegionValid());
    // A sphere cannot be flattened without distortion, so the limit is 3 % of the brush size,
    // 0.006 here, against the 1 % used on the plane.
    EXPECT_LT(pTool->ReportGeodesicError(), 0.03f * pTool->GetSize());
}

TEST(StrokeSelectionToolTest, WorkingStrokeSmoothingFollowsTheStrokesShape)
{
    StrokeRig rig;
    auto pTool = rig.Start(MakePlaneObject());
    ASSERT_NE(pTool, nullptr);

    // Five frames: copied as they are, not smoothed.
    const std::vector<Wm4::Vector2f> vZigzag = {{-0.4f, 0.0f}, {-0.2f, 0.1f}, {0.0f, 0.0f}, {0.2f, 0.1f}, {0.4f, 0.0f}};
    // The zigzag is about 0.89 long, so resampling would give some 35 frames. Getting exactly five
    // back shows that it was skipped, and the unchanged y values show that the 0.1 peaks were not
    // smoothed away.
    Stroke(*pTool, vZigzag);
    ASSERT_TRUE(pTool->IsStrokeRegionValid());
    ASSERT_EQ(pTool->GetWorkingFrames().size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(pTool->GetWorkingFrames()[k].GetOrigin().Y(), vZigzag[k].Y(), 1e-5f) << k;
    }

    // Closed and open circles of radius 0.5 (0.1 short of closing for the open one).
    for (bool bClosed : {true, false}) {
        SCOPED_TRACE(bClosed);
        std::vector<Wm4::Vector2f> vCircle;
        // The full turn ends on its starting point and has length pi at radius 0.5. The half turn
        // runs from (0.5, 0) to (-0.5, 0), so its ends are 1 apart and its length is about 1.57.
        const float fEnd = bClosed ? 2.0f * static_cast<float>(M_PI) : static_cast<float>(M_PI);
        for (int k = 0; k <= 40; ++k) {
            const float a = fEnd * static_cast<float>(k) / 40.0f;
            vCircle.push_back(Wm4::Vector2f(0.5f * std::cos(a), 0.5f * std::sin(a)));
        }
        Stroke(*pTool, vCircle);
        EXPECT_EQ(pTool->IsStrokeClosed(), bClosed);
        ASSERT_TRUE(pTool->IsStrokeRegionValid());
        const std::vector<xgm::Frame3f>& vWorking = pTool->GetWorkingFrames();
        ASSERT_GT(vWorking.size(), 5u);
        // Both strokes begin at (0.5, 0), so the shift of the first frame tells the cases apart:
        // in a closed stroke it has neighbours on both sides and moves inwards, in an open one it
        // is an end and must stay.
        const float fMoved = (vWorking.front().GetOrigin() - V3(0.5f, 0.0f, 0.0f)).Length();
        if (bClosed) {
            EXPECT_GT(fMoved, 1e-4f) << "a closed stroke smooths its first frame too";
            EXPECT_NEAR(pTool->GetStrokeLength(), static_cast<float>(M_PI), 0.05f) << "with the closing segment";
        } else {
            EXPECT_LT(fMoved, 1e-5f) << "an open stroke keeps its first frame";
            EXPECT_NEAR(pTool->GetStrokeLength(), 0.5f * static_cast<float>(M_PI), 0.05f);
        }
        // X follows the stroke: at the top of the circle it points along -x.
        size_t nTop = 0;
        for (size_t k = 0; k < vWorking.size(); ++k) {
            // Finds the highest working frame by index, since resampling changes the count. The
            // circle is run counter-clockwise, so the direction at the top is (-1, 0); a limit of
            // -0.95 allows about 18 degrees of deviation.
            nTop = vWorking[k].GetOrigin().Y() > vWorking[nTop].GetOrigin().Y() ? k : nTop;
        }
        EXPECT_LT(vWorking[nTop].GetAxisX().X(), -0.95f);
        EXPECT_NEAR(vWorking[nTop].GetZAxis().Z(), 1.0f, 1e-5f);
    }
}

TEST(StrokeSelectionToolTest, GrowingTheBrushPastTheRegionWidensIt)
{
    StrokeRig rig;
    auto pTool = rig.Start(MakePlaneObject());
    ASSERT_NE(pTool, nullptr);
    std::vector<Wm4::Vector2f> vLine;
    for (int k = 0; k <= 10; ++k) {
        vLine.push_back(Wm4::Vector2f(-0.5f + 0.1f * static_cast<float>(k), 0.05f));
    }
    Stroke(*pTool, vLine);
    ASSERT_TRUE(pTool->IsStrokeRegionValid());
    EXPECT_FLOAT_EQ(pTool->GetRegionRadius(), 0.2f);
    // Longest edge of the plane: the cell diagonal, 0.2 sqrt 2; 1.5 x that is 0.42.
    const float fEdge = 1.5f * pTool->GetLongestEdge();
    pTool->SetSize(0.19f);  // shrinking, e = max(0.209, 0.42) > 0.2: kept
    EXPECT_FLOAT_EQ(pTool->GetRegionRadius(), 0.2f);
    // The version is read after shrinking, which left the region as it was, so the increase
    // checked below belongs to the one widening.
    const int nVersion = pTool->GetRegionVersion();
    pTool->SetSize(0.25f);  // growing, e = 0.42 > 0.2: widened
    // The new radius is the larger of 1.1 times the brush and 1.5 times the longest edge:
    // max(0.275, 0.424) = 0.424. The edge term keeps the band wide enough to hold whole triangles
    // on a coarse mesh.
    EXPECT_NEAR(pTool->GetRegionRadius(), std::max(1.1f * 0.25f, fEdge), 1e-6f);
    EXPECT_TRUE(pTool->IsStrokeRegionValid());
    EXPECT_EQ(pTool->GetRegionVersion(), nVersion + 1);
    pTool->SetSize(0.5f);  // growing, e = 0.55 > 0.42: widened again
    EXPECT_NEAR(pTool->GetRegionRadius(), 0.55f, 1e-6f);
}

TEST(StrokeSelectionToolTest, PolylineRespacingKeepsTheEndsAndSpacesTheRestByLOverNPlusOne)
{
    std::vector<Wm4::Vector2f> vOut;
    const std::vector<Wm4::Vector2f> vFour = {{0, 0}, {1, 0}, {1, 1}, {5, 1}};
    // Four points come back unchanged although ten were requested, so callers cannot count on the
    // requested size for short input.
    StrokeSelectionTool::ResamplePolyline2(vFour, vOut, 10);
    EXPECT_EQ(vOut, vFour) << "fewer than five points are copied";

    std::vector<Wm4::Vector2f> vLine;
    for (int k = 0; k < 10; ++k) {
        vLine.push_back(Wm4::Vector2f(static_cast<float>(k), 0.0f));
    }
    // The length is 9 and the spacing 9 / 11, about 0.818. The eight inner points end at 6.545 and
    // the last is the exact end point 9, which leaves a gap of 2.455. The output vector is reused
    // with other contents, so the function has to replace and not append.
    StrokeSelectionTool::ResamplePolyline2(vLine, vOut, 10);
    ASSERT_EQ(vOut.size(), 10u);
    EXPECT_FLOAT_EQ(vOut.front().X(), 0.0f);
    for (int j = 1; j <= 8; ++j) {
        EXPECT_NEAR(vOut[j].X(), j * 9.0f / 11.0f, 1e-5f) << j;
    }
    EXPECT_FLOAT_EQ(vOut.back().X(), 9.0f);
    EXPECT_NEAR(vOut[9].X() - vOut[8].X(), 3.0f * 9.0f / 11.0f, 1e-5f) << "the last gap is 3L / (n + 1)";

    // Around a corner: arc length 2 of a 1 + 1 L-shape, five points, spacing 2/6.
    const std::vector<Wm4::Vector2f> vCorner = {{0, 0}, {0.5f, 0}, {1, 0}, {1, 0.5f}, {1, 1}};
    StrokeSelectionTool::ResamplePolyline2(vCorner, vOut, 5);
    ASSERT_EQ(vOut.size(), 5u);
    // The spacing is 2 / 6: point 2 lies at arc length 0.667 on the first leg, and point 3 at 1.0
    // falls exactly on the corner. Cutting the corner would show up as a nonzero y or an x below
    // 1.
    EXPECT_NEAR(vOut[2].X(), 2.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(vOut[3].X(), 1.0f, 1e-5f);
    EXPECT_NEAR(vOut[3].Y(), 0.0f, 1e-5f);
    EXPECT_EQ(vOut.back(), Wm4::Vector2f(1, 1));
}

TEST(StrokeSelectionToolTest, TheCreaseGuideIsA512TextureWithTheRegionOver256Texels)
{
    StrokeRig rig;
    rig.pManager->GetBrushSettingsManager()->SetBrushSize(0.3f);
    auto pTool = rig.Start(MakePlaneObject());
    ASSERT_NE(pTool, nullptr);
    std::vector<Wm4::Vector2f> vLine;
    for (int k = 0; k <= 20; ++k) {
        vLine.push_back(Wm4::Vector2f(-0.5f + 0.05f * static_cast<float>(k), 0.05f));
    }
    Stroke(*pTool, vLine);
    // The capture starts before the first request for the image, because the messages are written
    // while it is built and a cached image would write none.
    xgm::DebugOutputCapture capture;
    const xgm::Image& image = pTool->GetCreaseGuideImage();
    EXPECT_NE(capture.Text().find("[GetCreaseGuideImage] uv bounds are x["), std::string::npos);
    EXPECT_NE(capture.Text().find("Packed info: x"), std::string::npos);
    // The larger side over 256 texels, plus the sampler's border.
    const uint32_t nLarger = std::max(image.Width(), image.Height());
    EXPECT_GE(nLarger, 256u);
    EXPECT_LE(nLarger, 262u);
    ASSERT_NE(pTool->GetGuideImage(), nullptr);
    ASSERT_NE(pTool->GetGuideImage()->DiffuseMap(), nullptr);
    EXPECT_EQ(pTool->GetGuideImage()->DiffuseMap()->Width(), 512u);
    EXPECT_EQ(pTool->GetGuideImage()->DiffuseMap()->Height(), 512u);
    ASSERT_NE(pTool->GetGuideSurface(), nullptr);
    const xgm::VFTriangleMesh& guide = *pTool->GetGuideSurface()->GetMesh();
    // The guide surface has the region's triangles with UVs refitted to the texture. Each
    // coordinate must stay in 0 to 1, or the drawn guide would read outside the image.
    EXPECT_EQ(guide.GetTriangleCount(), pTool->GetRegionMesh().GetTriangleCount());
    for (unsigned vID = 0; vID < guide.GetMaxVertexID(); ++vID) {
        if (guide.IsVertex(vID)) {
            const Wm4::Vector2f& uv = guide.GetVertexAux(vID);
            EXPECT_GE(uv.X(), 0.0f);
            EXPECT_LE(uv.X(), 1.0f);
            EXPECT_GE(uv.Y(), 0.0f);
            EXPECT_LE(uv.Y(), 1.0f);
        }
    }
    // Cached until the region changes.
    const int nVersion = pTool->GetGuideImageVersion();
    pTool->GetCreaseGuideImage();
    EXPECT_EQ(pTool->GetGuideImageVersion(), nVersion);
    // Recording the same points again still counts as a new region, so the cached image must be
    // rebuilt exactly once even though the shape is unchanged.
    Stroke(*pTool, vLine);
    pTool->GetCreaseGuideImage();
    EXPECT_EQ(pTool->GetGuideImageVersion(), nVersion + 1);
}

TEST(StrokeSelectionToolTest, AStrokeBesideACreaseIsPulledOntoIt)
{
    // A plane folded along x = 0, each side tilted by 30 degrees (60 between them).
    auto pSurface = std::make_shared<xgm::GSurface>();
    // Cells of 0.05 put a line of vertices at x = 0, so the fold runs along mesh edges and forms a
    // sharp crease instead of cutting through triangles.
    xgm::PlaneGenerator plane;
    plane.m_fHalfWidth = 1.0f;
    plane.m_fHalfHeight = 1.0f;
    plane.m_nColumns = 40;
    plane.m_nRows = 40;
    plane.Generate(*pSurface->GetMesh());
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (mesh.IsVertex(vID)) {
            V3 p;
            mesh.GetVertex(vID, p);
            mesh.SetVertex(vID, V3(p.X(), p.Y(), -std::fabs(p.X()) * std::tan(static_cast<float>(M_PI) / 6.0f)));
        }
    }
    // The generated normals belong to the flat plane, so they are estimated anew once the vertices
    // have moved. This comes before the object enters the scene and before any octree query, so
    // that the tool and the stroke's frames see the folded shape.
    MeshUtils::EstimateNormals(mesh, 1, false);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);

    StrokeRig rig;
    rig.pManager->GetBrushSettingsManager()->SetBrushSize(0.3f);
    auto pTool = rig.Start(pObject);
    ASSERT_NE(pTool, nullptr);
    // The display ridge stays on: the guide reads the surface under it.
    pTool->StopStrokeRecording();
    pTool->BeginStrokeRecording();
    for (int k = 0; k <= 20; ++k) {
        // The stroke runs parallel to the crease at x = 0.1; its z of -0.1 tan 30, about -0.058,
        // puts the points on the folded side itself.
        const V3 p(0.1f, -0.5f + 0.05f * static_cast<float>(k), -0.1f * std::tan(static_cast<float>(M_PI) / 6.0f));
        V3 vNearest;
        unsigned tID = 0;
        ASSERT_TRUE(pSurface->GetOctree().FindNearestPoint(p, vNearest, tID));
        V3 a, b, n;
        mesh.GetTriInterpolatedFrame(tID, vNearest, a, b, n);
        pTool->BeginStroke(Wm4::Vector2f(0, 0), xgm::Frame3f(vNearest, a, b, n), tID);
        pTool->AddStrokeSample(true);
        pTool->PreRenderUpdate();
    }
    pTool->FinishStroke();
    ASSERT_TRUE(pTool->IsStrokeRegionValid());
    auto meanOffset = [](const std::vector<xgm::Frame3f>& vFrames) {
        float fSum = 0.0f;
        for (const xgm::Frame3f& f : vFrames) {
            fSum += std::fabs(f.GetOrigin().X());
        }
        // An empty stroke gives a huge mean, not zero, so losing all frames fails the checks
        // instead of looking like a perfect snap.
        return vFrames.empty() ? 1e30f : fSum / static_cast<float>(vFrames.size());
    };
    // The mean is computed before the rebuild, because the rebuild replaces the working frames it
    // is taken from.
    const float fBefore = meanOffset(pTool->GetWorkingFrames());
    EXPECT_NEAR(fBefore, 0.1f, 0.01f);
    pTool->RebuildStrokeOnSurface();
    const float fAfter = meanOffset(pTool->GetWorkingFrames());
    // With a starting offset of about 0.1, the mean afterwards may be at most about 0.03.
    EXPECT_LE(fAfter, 0.3f * fBefore) << "at least 70 % closer to the crease";
    EXPECT_FALSE(pTool->GetSnappedFrames().empty());
}

TEST(StrokeSelectionToolTest, BuilderTakesOneMeshObjectAndHoldsItUntilShutdown)
{
    StrokeRig rig;
    StrokeSelectionToolBuilder builder;
    std::shared_ptr<Tool> pTool;
    // The output pointer starts as null and has to stay null on each refusal: a wrong object type
    // here, then two entries, then none. The pair is the same object twice, so entries are
    // counted, not distinct objects.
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
    // The tool registers itself as the object's owner while it is active, and cancelling must give
    // that up. The test still holds pStarted, so the address compared afterwards cannot have been
    // reused by another tool.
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
    // An active tool blocks building on its own, but not when it is also marked transient. The
    // count stays at one here, so the flags alone decide.
    summary.stateFlags = ToolSelectionSummary::ToolActive;
    EXPECT_FALSE(builder.CanBuild(summary));
    summary.stateFlags = ToolSelectionSummary::ToolActive | ToolSelectionSummary::ToolTransient;
    EXPECT_TRUE(builder.CanBuild(summary));
}

}  // namespace
}  // namespace test
}  // namespace fc
