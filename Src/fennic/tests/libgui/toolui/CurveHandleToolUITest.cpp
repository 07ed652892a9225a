// The Add Tube UI in a scene UI context, looking down at a ball: the handles
// follow the tool's points; presses on empty space or on a handle of another
// class are left to others; a drag moves a point over the ball, keeps it when
// the ray leaves the ball, snaps it under a pivot to the surface point nearest
// the pivot and records one move (none without motion); a double click starts
// one drag only; a press while a drag is still open cancels it first; wheel
// steps open asynchronous change 1 and keep it open; a failed boolean's
// message.

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "EditTools/CurveHandleTool.h"
#include "FakeHandleWidget.h"
#include "LazyTestApplication.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/surface/CurveHandleToolUI.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/widgets/HandleWidgetSet.h"
#include "libgui/widgets/WidgetSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/GLRecorder.h"
#include "core/InputEvent.h"
#include "wm4/Wm4Ray3.h"

namespace fc {
namespace {

using V3 = Wm4::Vector3f;

// The constructor builds the chain from context to bound UI in one go. pTool and pUI stay null
// when activation or a cast fails, and pUI can be set only when pTool is, so a test that has
// checked pUI may use both; PointAt, Place and DrawHandles use them unchecked.
struct TubeUIRig
{
    TubeUIRig()
    {
        // Runs before Initialize, though after pContext has been constructed, since default member
        // initialisers are evaluated before the constructor body.
        test::LazyTestApplication("fennic_toolui_tests");
        pContext->Initialize();
        pManager = pContext->GetToolManager();
        // Looking straight down at the ball from 60 mm above it.
        auto pCamera = std::make_shared<xgm::Camera>();
        pCamera->SetViewport(0, 0, 400, 400);
        pCamera->SetPerspective(45.0f, 1.0f, 1.0f, 200.0f);
        // The third axis is the cross product of the first two, (-1,0,0) x (0,0,-1) = (0,-1,0), so
        // it points from (0, 60, 0) straight at the centre of the ball.
        pCamera->SetFrameImmediate(V3(0, 60, 0), V3(-1, 0, 0), V3(0, 0, -1), V3(0, -1, 0));
        pManager->SetCamera(pCamera);
        pScene = pContext->GetScene();
        pScene->SetUnits(3, false);
        pHistory = pManager->GetActionHistory();
        pManager->GetToolRegistry()->ReserveID(CurveHandleTool::TypeID);
        pManager->GetToolRegistry()->RegisterBuilder(CurveHandleTool::TypeID,
                                                     std::make_shared<CurveHandleToolBuilder>());
        // Has to come before ActivateTool: the handler is asked for the tool's UI right after that
        // call, and an answer of another class would leave pUI null.
        pContext->GetToolManagerInputHandler()->RegisterToolUI(CurveHandleTool::TypeID,
                                                                std::make_shared<CurveHandleToolUI>());
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = 10.0f;
        sphere.m_nStacks = 16;
        sphere.m_nSlices = 24;
        auto pMesh = new xgm::VFTriangleMesh();
        sphere.Generate(*pMesh);
        pBall = std::make_shared<MeshSO>();
        pBall->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
        pScene->AddSceneObject(pBall, false);
        // The tool is activated on the scene's selection, so the ball must be selected by then.
        pScene->SelectObject(pBall, false, true);
        pHistory->PushInteractionGuard();
        pTool = std::dynamic_pointer_cast<CurveHandleTool>(
            pManager->ActivateTool(CurveHandleTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
        if (pTool != nullptr) {
            pUI = std::dynamic_pointer_cast<CurveHandleToolUI>(
                pContext->GetToolManagerInputHandler()->FindActiveToolUI(pTool));
            // Point 1 on top of the ball, where the camera sees it.
            Place(1, V3(0, 11, 0));
        }
        // Closes off the setup, including the placing of point 1; what a test adds to the history
        // comes after this guard.
        pHistory->PushInteractionGuard();
    }
    // Members are destroyed only after this body has run, so the context shuts down while the rig
    // still holds the tool, its UI and the scene.
    ~TubeUIRig() { pContext->Shutdown(); }

    /// A ray straight down at (x, z).
    static MouseEvent Down(float x, float z)
    {
        MouseEvent event;
        event.bLeft = true;
        // Height 50 lies above everything the tests put in the scene (ball top at 10, pivot at
        // 12), so the ray meets objects from above. The second argument is z, not y: Down(-6, 6)
        // passes through x = -6, z = 6.
        event.vRayOrigin = V3(x, 50, z);
        event.vRayDirection = V3(0, -1, 0);
        event.bRayValid = true;
        return event;
    }
    // Callers give a position near the surface, such as (0, 11, 0) for a ball of radius 10, and
    // read the result back with PointAt instead of relying on the position they gave. A failed
    // ASSERT leaves only this function; the caller carries on.
    void Place(uint32_t nID, const V3& vNear)
    {
        SurfacePointToolAddOn::SurfacePoint point;
        point.frame = xgm::Frame3f(vNear);
        ASSERT_TRUE(pTool->ValidatePoint(point));
        ASSERT_TRUE(pTool->UpdatePoint(nID, point));
    }
    V3 PointAt(uint32_t nID) const
    {
        SurfacePointToolAddOn::SurfacePoint p;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. For an unknown id the failure is recorded and the origin of a default point is
        // returned.
        EXPECT_TRUE(pTool->GetPoint(nID, p));
        return p.frame.GetOrigin();
    }
    /// The handles' overlay pass, after which they can be picked.
    void DrawHandles()
    {
        xgm::GLRecorder recorder;
        // Declared after the recorder and so destroyed before it; the GL calls never go to a
        // recorder that no longer exists.
        xgm::ScopedGLApi useRecorder(recorder);
        pUI->GetHandleSet()->RenderOverlay(nullptr);
    }
    // Counts the whole set, whatever the class of the handles.
    size_t HandleCount() const { return pUI->GetHandleSet()->GetHandles().size(); }

    // Declared first, so it is released last, after the rig's references to the objects obtained
    // from it.
    std::shared_ptr<SceneUIContext> pContext = std::make_shared<SceneUIContext>("Fennic");
    std::shared_ptr<ToolManager> pManager;
    std::shared_ptr<Scene> pScene;
    std::shared_ptr<ActionHistory> pHistory;
    std::shared_ptr<MeshSO> pBall;
    std::shared_ptr<CurveHandleTool> pTool;
    std::shared_ptr<CurveHandleToolUI> pUI;
};

TEST(CurveHandleToolUITest, HandlesFollowThePointsOfTheTool)
{
    TubeUIRig r;
    ASSERT_NE(r.pUI, nullptr);
    ASSERT_EQ(2u, r.HandleCount()) << "one per initial point";
    // Compared exactly: the handle takes over the point's origin without recomputing it.
    EXPECT_EQ(r.PointAt(1), r.pUI->GetHandleSet()->FindHandle(1)->GetFrame().GetOrigin());

    // A move announced for an id without a handle changes nothing.
    CurveHandleToolUI::SurfaceFrame frame;
    frame.frame = xgm::Frame3f(V3(5, 5, 5));
    // The same frame serves as old and new position. (5, 5, 5) differs from point 1, so a handle
    // moved by mistake would show up in the comparison below.
    r.pUI->OnPointMoved(r.pTool, 99, frame, frame);
    EXPECT_EQ(2u, r.HandleCount());
    EXPECT_EQ(r.PointAt(1), r.pUI->GetHandleSet()->FindHandle(1)->GetFrame().GetOrigin());

    // Removing a point removes exactly its handle; undo brings both back.
    ASSERT_TRUE(r.pTool->RemovePoint(2));
    ASSERT_EQ(1u, r.HandleCount());
    EXPECT_NE(nullptr, r.pUI->GetHandleSet()->FindHandle(1));
    r.pHistory->Undo(false);
    EXPECT_EQ(2u, r.HandleCount());
}

TEST(CurveHandleToolUITest, PressesOffTheEndpointHandlesAreLeftToOthers)
{
    TubeUIRig r;
    ASSERT_NE(r.pUI, nullptr);
    r.DrawHandles();
    // Empty means free of handles, not off the ball: (-6, 6) is sqrt(72), about 8.5, from the
    // axis, inside the radius of 10. Meeting the surface alone must not start a drag.
    EXPECT_EQ(InteractionResult::NotHandled, r.pUI->OnMouseDown(r.Down(-6.0f, 6.0f)).nCode) << "empty space";
    EXPECT_EQ(xgm::IMesh::InvalidID, r.pUI->GetDragHandleID());

    // A handle of another class in the same set.
    r.pUI->GetHandleSet()->AddHandle(std::make_shared<test::FakeHandleWidget>(50, V3(-4, 9, -4)));
    // At x = z = -4 the ball's surface is at y = sqrt(100 - 32), about 8.2, so a handle at y = 9
    // sits just above it and the ray from above reaches it first.
    r.DrawHandles();
    // Without this check a ray that missed would also give NotHandled below, and the test would
    // say nothing about the handle's class.
    ASSERT_NE(nullptr, r.pUI->GetHandleSet()->FindHitHandle(Wm4::Ray3f(V3(-4, 50, -4), V3(0, -1, 0))))
        << "the ray meets the other handle";
    EXPECT_EQ(InteractionResult::NotHandled, r.pUI->OnMouseDown(r.Down(-4.0f, -4.0f)).nCode);
    EXPECT_FALSE(r.pTool->IsInInteractiveUpdate());
    // No drag was captured, so release and motion are refused too.
    EXPECT_EQ(InteractionResult::NotHandled, r.pUI->OnMouseUp(r.Down(-4.0f, -4.0f)).nCode);
    EXPECT_EQ(InteractionResult::NotHandled, r.pUI->OnMouseDrag(r.Down(-4.0f, -4.0f)).nCode);
}

TEST(CurveHandleToolUITest, ADragFollowsTheBallKeepsItsLastPointOffItAndRecordsOneMove)
{
    TubeUIRig r;
    ASSERT_NE(r.pUI, nullptr);
    const V3 vStart = r.PointAt(1);
    r.DrawHandles();
    // Taken before the press, so that entries made at the start of a drag would be counted as
    // well.
    const uint32_t nEntries = r.pHistory->GetSize();
    ASSERT_EQ(InteractionResult::Capture, r.pUI->OnMouseDown(r.Down(vStart.X(), vStart.Z())).nCode);
    EXPECT_EQ(1u, r.pUI->GetDragHandleID());

    EXPECT_EQ(InteractionResult::Handled, r.pUI->OnMouseDrag(r.Down(3.0f, 0.0f)).nCode);
    const V3 vMoved = r.PointAt(1);
    // The ray at x = 3 meets a true sphere at y = sqrt(100 - 9), about 9.54. The tolerances leave
    // room for the mesh, whose flat faces lie slightly inside the radius.
    EXPECT_NEAR(3.0f, vMoved.X(), 0.2f);
    EXPECT_NEAR(10.0f, vMoved.Length(), 0.3f) << "on the ball";
    EXPECT_FALSE(r.pTool->IsCurveValid());
    // x = 30 is far outside the radius of 10. The event still counts as handled because the drag
    // remains open; only the point is left alone.
    EXPECT_EQ(InteractionResult::Handled, r.pUI->OnMouseDrag(r.Down(30.0f, 0.0f)).nCode);
    EXPECT_EQ(vMoved, r.PointAt(1)) << "off the ball the point stays";
    EXPECT_EQ(InteractionResult::Handled, r.pUI->OnMouseDrag(r.Down(0.0f, 3.0f)).nCode);
    EXPECT_NEAR(3.0f, r.PointAt(1).Z(), 0.2f) << "and goes on when the ray meets it again";
    EXPECT_EQ(InteractionResult::Handled, r.pUI->OnMouseUp(r.Down(0.0f, 3.0f)).nCode);
    // Three drag events, one of them off the ball, add up to a single move; the second entry is
    // the guard.
    EXPECT_EQ(nEntries + 2, r.pHistory->GetSize()) << "one move and its guard";
    EXPECT_EQ(r.PointAt(1), r.pUI->GetHandleSet()->FindHandle(1)->GetFrame().GetOrigin());
    EXPECT_EQ(r.PointAt(1), r.pTool->GetPointList()[0].second.frame.GetOrigin()) << "the tool's copy";

    r.pHistory->Undo(false);
    // One undo goes back past both intermediate positions to where the drag began.
    EXPECT_LT((vStart - r.PointAt(1)).Length(), 1e-4f);

    // A press and release without motion records nothing.
    r.DrawHandles();
    // The undo has moved the handle back, hence the new overlay pass above before it is picked
    // again.
    const uint32_t nBefore = r.pHistory->GetSize();
    ASSERT_EQ(InteractionResult::Capture, r.pUI->OnMouseDown(r.Down(vStart.X(), vStart.Z())).nCode);
    EXPECT_EQ(InteractionResult::Handled, r.pUI->OnMouseUp(r.Down(vStart.X(), vStart.Z())).nCode);
    EXPECT_EQ(nBefore, r.pHistory->GetSize());
    // The release before this one ended the drag, so a further release has nothing to end.
    EXPECT_EQ(InteractionResult::NotHandled, r.pUI->OnMouseUp(r.Down(0.0f, 0.0f)).nCode);
}

TEST(CurveHandleToolUITest, OverAPivotThePointGoesToTheSurfacePointNearestIt)
{
    TubeUIRig r;
    ASSERT_NE(r.pUI, nullptr);
    // A pivot above the ball, its Y axis tilted towards +X.
    const V3 vPivot(3, 12, 0);
    // (1, 2, 0) has length sqrt(5), so the division makes it a unit vector.
    const V3 vY = V3(1, 2, 0) / std::sqrt(5.0f);
    auto pPivot = std::make_shared<PivotSO>();
    pPivot->SetFrame(xgm::Frame3f(vPivot, V3(0, 0, 1).Cross(vY), vY, V3(0, 0, 1)));
    pPivot->SetRadius(0.5f);
    r.pScene->AddSceneObject(pPivot, false);

    const V3 vStart = r.PointAt(1);
    r.DrawHandles();
    ASSERT_EQ(InteractionResult::Capture, r.pUI->OnMouseDown(r.Down(vStart.X(), vStart.Z())).nCode);
    // This ray runs through the pivot's centre at (3, 12, 0) before it reaches the ball.
    EXPECT_EQ(InteractionResult::Handled, r.pUI->OnMouseDrag(r.Down(3.0f, 0.0f)).nCode);
    // Scales the pivot's position to the ball's radius: its length is sqrt(153), about 12.37,
    // which gives roughly (2.43, 9.70, 0). The ray itself would meet the ball near (3, 9.54, 0),
    // about 0.6 away, so the tolerance of 0.3 tells the two apart.
    const V3 vNearest = vPivot * (10.0f / vPivot.Length());
    EXPECT_LT((r.PointAt(1) - vNearest).Length(), 0.3f) << "not under the ray at x = 3 but nearest the pivot";
    SurfacePointToolAddOn::SurfacePoint point;
    ASSERT_TRUE(r.pTool->GetPoint(1, point));
    // vNearest has length 10, so dividing by 10 gives the sphere's unit normal there. 0.95 allows
    // about 18 degrees, which leaves room for the normals of a faceted mesh.
    EXPECT_GT(point.frame.GetZAxis().Dot(vNearest / 10.0f), 0.95f) << "Z along the surface normal";
    // Ends the drag before the rig shuts the context down.
    r.pUI->OnMouseUp(r.Down(3.0f, 0.0f));
}

TEST(CurveHandleToolUITest, ADoubleClickStartsOneDragAndAPressCancelsAnOpenOne)
{
    TubeUIRig r;
    ASSERT_NE(r.pUI, nullptr);
    EXPECT_TRUE(r.pUI->WantsDoubleClick());
    const V3 vStart = r.PointAt(1);
    r.DrawHandles();
    // First press and release, then the second press arrives as a double click.
    ASSERT_EQ(InteractionResult::Capture, r.pUI->OnMouseDown(r.Down(vStart.X(), vStart.Z())).nCode);
    r.pUI->OnMouseUp(r.Down(vStart.X(), vStart.Z()));
    // The second press of a double click is turned down and so opens no drag; its release below is
    // turned down likewise.
    EXPECT_EQ(InteractionResult::NotHandled, r.pUI->OnMouseDoubleClick(r.Down(vStart.X(), vStart.Z())).nCode);
    EXPECT_FALSE(r.pTool->IsInInteractiveUpdate());
    EXPECT_EQ(InteractionResult::NotHandled, r.pUI->OnMouseDoubleClickUp(r.Down(vStart.X(), vStart.Z())).nCode);

    // A drag of point 2 whose release was lost; the press on point 1 ends it
    // unrecorded and starts its own.
    ASSERT_TRUE(r.pTool->BeginInteractiveUpdate(2));
    r.Place(2, V3(-3, -11, 0));
    // Taken while point 2's drag is open and its point already moved. Had the press below recorded
    // that move instead of cancelling it, the final count would exceed nEntries + 2.
    const uint32_t nEntries = r.pHistory->GetSize();
    r.DrawHandles();
    ASSERT_EQ(InteractionResult::Capture, r.pUI->OnMouseDown(r.Down(vStart.X(), vStart.Z())).nCode);
    EXPECT_EQ(1u, r.pUI->GetDragHandleID());
    EXPECT_TRUE(r.pTool->IsInInteractiveUpdate());
    r.pUI->OnMouseDrag(r.Down(2.0f, 2.0f));
    r.pUI->OnMouseUp(r.Down(2.0f, 2.0f));
    EXPECT_FALSE(r.pTool->IsInInteractiveUpdate());
    EXPECT_EQ(nEntries + 2, r.pHistory->GetSize()) << "only point 1's move";
}

TEST(CurveHandleToolUITest, WheelStepsOpenAsynchronousChangeOneAndKeepItOpen)
{
    TubeUIRig r;
    ASSERT_NE(r.pUI, nullptr);
    SlideEvent slide;
    // Id 0 asks about a pending change of whatever id; it is true after a change with id 2 has
    // been opened as well.
    EXPECT_FALSE(r.pTool->IsAsyncChangePending(0));
    EXPECT_EQ(InteractionResult::Handled, r.pUI->OnMouseWheel(slide).nCode);
    EXPECT_TRUE(r.pTool->IsAsyncChangePending(1));
    EXPECT_EQ(InteractionResult::Handled, r.pUI->OnMouseWheel(slide).nCode);
    EXPECT_TRUE(r.pTool->IsAsyncChangePending(1));
    // True only for a pending change whose id is not the one given, so a second wheel step has
    // left no other change behind.
    EXPECT_FALSE(r.pTool->IsOtherAsyncChangePending(1));

    // A change of another id is flushed first.
    r.pTool->FlushAsyncParameterChange(true);
    // Change 1 was flushed just above, so 2 is the one pending when the wheel turns.
    r.pTool->BeginAsyncParameterChange(2);
    EXPECT_EQ(InteractionResult::Handled, r.pUI->OnMouseWheel(slide).nCode);
    EXPECT_TRUE(r.pTool->IsAsyncChangePending(1));
    EXPECT_FALSE(r.pTool->IsOtherAsyncChangePending(1));
    // Taken with change 1 still open, so the flush that follows is the only step that could add an
    // entry.
    const uint32_t nEntries = r.pHistory->GetSize();
    r.pTool->FlushAsyncParameterChange(true);
    EXPECT_EQ(nEntries, r.pHistory->GetSize()) << "a wheel step changes no value";
}

TEST(CurveHandleToolUITest, ShutdownEmptiesTheWidgetSetAndStopsFollowingThePoints)
{
    TubeUIRig r;
    ASSERT_NE(r.pUI, nullptr);
    // Fetched before Shutdown, so that the handles can still be counted after the UI has given up
    // its widgets.
    const auto pHandles = r.pUI->GetHandleSet();
    r.pUI->Shutdown();
    // Shutdown may drop the widget set or merely empty it; both are accepted.
    EXPECT_TRUE(r.pUI->GetWidgetSet() == nullptr || r.pUI->GetWidgetSet()->GetWidgetCount() == 0);
    r.pTool->RemovePoint(2);
    // The tool has lost point 2, yet the set keeps both handles: the UI no longer reacts to the
    // tool's changes.
    EXPECT_EQ(2u, pHandles->GetHandles().size());
}

TEST(CurveHandleToolUITest, AFailedBooleanIsExplainedOtherErrorsAsTheBaseDoes)
{
    TubeUIRig r;
    ASSERT_NE(r.pUI, nullptr);
    QString sTitle, sText;
    r.pUI->GetFatalErrorMessage(CurveHandleTool::BooleanError, sTitle, sText);
    EXPECT_EQ(QStringLiteral("Tube Not Combined!"), sTitle);
    // Only one word of the text is fixed here, so the rest can be reworded without touching the
    // test; the title must match exactly.
    EXPECT_TRUE(sText.contains(QStringLiteral("unchanged"))) << sText.toStdString();
    QString sBaseTitle, sBaseText;
    r.pUI->GetFatalErrorMessage(7, sTitle, sText);
    // The qualified name bypasses virtual dispatch and fetches the base text for the same code, so
    // the test need not repeat its wording.
    r.pUI->ToolUI::GetFatalErrorMessage(7, sBaseTitle, sBaseText);
    EXPECT_EQ(sBaseTitle, sTitle);
    EXPECT_EQ(sBaseText, sText);
}

}  // namespace
}  // namespace fc
