// The transform tool UI on a real tool in a scene UI context, seen through an
// orthographic camera of 0.01 scene units per pixel (400 x 400 pixels over
// -2..2, looking down -Z): the gizmo's parts, snap steps, the settings kept
// between uses, the large-selection rules of the dimensions, pivot clicks and
// duplication with D.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/HistoryNode.h"
#include "Core/ToolManager.h"
#include "EditTools/TransformSOTool.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/transform/TransformSOToolUI.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "core/InputEvent.h"
#include "sys/Config.h"

namespace fc {
namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;
using TMW = TransformManipWidget;

// Width and height of the square viewport in pixels. ToPixel also uses it to flip the vertical
// axis, so the two must stay equal.
constexpr int kSize = 400;

/// A mesh object holding n loose vertices along X (no triangles).
std::shared_ptr<MeshSO> MakePointCloud(unsigned n)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    for (unsigned k = 0; k < n; ++k) {
        // Steps of 1e-5 keep the vertices distinct and the cloud small: 100001 points span 1.0
        // along X, 100 points only 0.00099. Y and Z extents are exactly zero.
        pSurface->GetMesh()->AppendVertex(Vector3f(1e-5f * static_cast<float>(k), 0.0f, 0.0f));
    }
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// The default radius of 0.1 covers about 10 pixels around the centre, so the rounding to whole
// pixels in ToPixel cannot make a click on the centre miss.
std::shared_ptr<PivotSO> MakePivot(const Vector3f& vOrigin, float fRadius = 0.1f)
{
    auto pPivot = std::make_shared<PivotSO>();
    pPivot->SetFrame(xgm::Frame3f(vOrigin));
    pPivot->SetRadius(fRadius);
    return pPivot;
}

// Owns everything a test needs, from the UI context to the tool. Constructing it gives a scene, a
// history and a camera; the tool and its UI exist only after Start, so Gizmo, Press and Release
// must not be called before that.
struct TransformUIRig
{
    TransformUIRig()
    {
        // Config is one shared instance, and the UI writes the frame type and snap unit back to it
        // when it shuts down. Without this reset a test would inherit settings from the one
        // before. The 100 and -1 are also what a newly built Config reports.
        Config* pConfig = Config::GetInstance();
        pConfig->SetTransformFrameType(100);
        pConfig->SetTransformTranslateSnapUnit(-1.0f);
        pConfig->SetEnableTransformSnapping(false);
        pConfig->SetEnableTransformAbsoluteSnapping(true);
        pConfig->SetTransformTranslateSnapTicks(4);
        pContext->Initialize();
        pManager = pContext->GetToolManager();
        pScene = pContext->GetScene();
        pHistory = pManager->GetActionHistory();
        pCamera->SetViewport(0, 0, kSize, kSize);
        pCamera->SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
        // The perspective values are set but then switched off. Under the orthographic projection
        // a pixel covers the same distance at every depth, which the fixed pixel offsets in the
        // tests rely on.
        pCamera->SetPerspectiveEnabled(false);
        pCamera->SetOrthographicBase(-1.0f, 1.0f, 1.0f, -1.0f);
        // The camera's X axis is Y x Z: screen right is world +X.
        pCamera->SetFrameImmediate(Vector3f(0.0f, 0.0f, 10.0f), Vector3f(-1.0f, 0.0f, 0.0f),
                                   Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, -1.0f));
        pManager->SetCamera(pCamera);
    }
    ~TransformUIRig()
    {
        // The UI goes down before the context it works in. The pointer is null when a test never
        // called Start or has already called Stop, which also prevents a second shutdown.
        if (pUI != nullptr) {
            pUI->Shutdown();
        }
        pContext->Shutdown();
    }

    /// A tool on the objects, active, with a bound UI whose settings are restored.
    void Start(const TransformSOTool::MeshList& vMeshes, const TransformSOTool::ObjectList& vOthers)
    {
        pTool = std::make_shared<TransformSOTool>();
        // The objects and the tool manager are in place before Activate, and the history is
        // connected before it too, so nodes sent out during activation are recorded.
        pTool->SetObjects(vMeshes, vOthers);
        pTool->SetToolManager(pManager);
        // The lambda captures a raw pointer, so the connection does not keep the history alive.
        // That holds because pHistory is declared before pTool and is therefore destroyed after
        // it.
        ActionHistory* pRaw = pHistory.get();
        pTool->m_HistorySignal.Connect([pRaw](std::shared_ptr<ToolHistoryNode> pNode) {
            pRaw->PushActionNode(std::make_shared<ActionHistoryNode>(ToolAction, pNode));
        });
        pTool->Activate();
        pUI = std::make_shared<TransformSOToolUI>();
        pUI->BindToTool(pTool, pManager);
        // Settings are restored last because they go to the tool and the gizmo, and the binding
        // must exist by then.
        pUI->RestoreSettings();
    }
    /// Shuts the UI down and deactivates the tool, as the input handler does.
    void Stop()
    {
        // The UI shuts down while the tool is still active, since it stores the tool's frame type
        // and the gizmo's snap unit at that point. Clearing pUI then lets Start build a new UI in
        // the same rig.
        pUI->Shutdown();
        pUI.reset();
        pTool->Deactivate();
    }

    // Fetched anew on each call, because a second Start makes a new UI and a widget kept from the
    // first would be stale.
    std::shared_ptr<TMW> Gizmo() const { return pUI->GetTransformWidget(); }

    Vector2f ToPixel(const Vector3f& p) const
    {
        Vector2f vScreen;
        pCamera->WorldToScreen(p, vScreen);
        // WorldToScreen counts y from the bottom and mouse events count from the top, hence the
        // flip. World y = 1.5 is about 350 pixels up, which gives row 50. Flooring leaves an error
        // of up to one pixel, or 0.01 units.
        return Vector2f(std::floor(vScreen[0]), std::floor(static_cast<float>(kSize) - vScreen[1]));
    }
    MouseEvent Event(const Vector2f& vPixel) const
    {
        MouseEvent event(vPixel[0], vPixel[1]);
        event.bLeft = true;
        // The event carries both the pixel and the matching world ray, since the gizmo picks by
        // pixel and the pivots are hit by ray.
        event.bRayValid = pCamera->GetPixelRay(vPixel[0], vPixel[1], event.vRayOrigin, event.vRayDirection, false);
        return event;
    }
    /// A click of the UI at the point, as the view routes it (no capture taken).
    InteractionResult Press(const Vector3f& p)
    {
        // The gizmo's geometry is brought up to date first, so that the press is tested against
        // where the gizmo is now and not where it was before the tool last changed.
        Gizmo()->UpdateGeometry();
        return pUI->OnMouseDown(Event(ToPixel(p)));
    }
    InteractionResult Release(const Vector3f& p) { return pUI->OnMouseUp(Event(ToPixel(p))); }

    int CountGuards() const
    {
        int n = 0;
        for (uint32_t k = 0; k < pHistory->GetSize(); ++k) {
            // Guards are recognised by their description text, so a change to that text would make
            // this count zero without any other sign.
            n += pHistory->GetEntry(k)->GetNode()->Describe() == "[InteractionGuard]" ? 1 : 0;
        }
        return n;
    }

    std::shared_ptr<SceneUIContext> pContext = std::make_shared<SceneUIContext>("Fennic");
    std::shared_ptr<ToolManager> pManager;
    std::shared_ptr<Scene> pScene;
    std::shared_ptr<ActionHistory> pHistory;
    std::shared_ptr<xgm::Camera> pCamera = std::make_shared<xgm::Camera>();
    std::shared_ptr<TransformSOTool> pTool;
    std::shared_ptr<TransformSOToolUI> pUI;
};

// ---- gizmo set-up ----------------------------------------------------------------------------

TEST(TransformSOToolUITest, TheGizmoFollowsTheToolAndDragsWriteIntoIt)
{
    TransformUIRig rig;
    auto pBox = test::MakeBoxObject(Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f));
    rig.pScene->AddSceneObject(pBox, false);
    rig.Start({pBox}, {});
    ASSERT_NE(rig.Gizmo(), nullptr);
    EXPECT_TRUE(rig.pUI->GetWidgetSet()->HasWidget(rig.Gizmo()));

    // A press on the X arrow is the gizmo's (a capture); 50 px to the right move the tool 0.5.
    const Vector2f vArrow = rig.ToPixel(Vector3f(0.37f, 0.0f, 0.0f));
    rig.Gizmo()->UpdateGeometry();
    const InteractionResult press = rig.pUI->OnMouseDown(rig.Event(vArrow));
    EXPECT_EQ(press.nCode, InteractionResult::Capture);
    EXPECT_TRUE(rig.pUI->IsInteracting());
    // After a capture the drag and release go straight to the gizmo, not through the UI. The 50
    // pixels at 0.01 units each give the 0.5 checked below.
    rig.Gizmo()->OnMouseDrag(rig.Event(vArrow + Vector2f(50.0f, 0.0f)));
    rig.Gizmo()->OnMouseUp(rig.Event(vArrow + Vector2f(50.0f, 0.0f)));
    EXPECT_NEAR(rig.pTool->ITransformable_GetTranslation()[0], 0.5f, 1e-4f);
    EXPECT_FALSE(rig.pUI->IsInteracting());
    rig.Gizmo()->UpdateGeometry();
    EXPECT_NEAR(rig.Gizmo()->GetGizmoFrame().GetOrigin()[0], 0.5f, 1e-4f);
    // The objects themselves only move when the tool is accepted.
    EXPECT_NEAR(pBox->GetBounds(false).Min[0], -0.5f, 0.0f);
}

// One selection and what the gizmo should offer for it. bScaleParts is the expected result, while
// bMesh and nPivots describe the input.
struct PartsCase
{
    const char* pName;
    bool bMesh;
    int nPivots;
    bool bScaleParts;
};

TEST(TransformSOToolUITest, AGroupWithoutMeshesHasNoScalePartsAndNoDimensions)
{
    const PartsCase cases[] = {
        {"pivots only", false, 2, false},
        {"a mesh and a pivot", true, 1, true},
        {"a mesh", true, 0, true},
    };
    for (const PartsCase& c : cases) {
        SCOPED_TRACE(c.pName);
        TransformUIRig rig;
        TransformSOTool::MeshList vMeshes;
        TransformSOTool::ObjectList vOthers;
        if (c.bMesh) {
            vMeshes.push_back(test::MakeBoxObject(Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f)));
        }
        for (int k = 0; k < c.nPivots; ++k) {
            vOthers.push_back(MakePivot(Vector3f(0.0f, 0.0f, 0.0f)));
        }
        rig.Start(vMeshes, vOthers);
        EXPECT_EQ(rig.Gizmo()->GetXSquareEnabled(), c.bScaleParts);
        EXPECT_EQ(rig.Gizmo()->GetZSquareEnabled(), c.bScaleParts);
        // Arrows and arcs are expected in every case; only the scale parts depend on there being a
        // mesh.
        EXPECT_TRUE(rig.Gizmo()->GetXArrowEnabled());
        EXPECT_TRUE(rig.Gizmo()->GetZArcEnabled());
        rig.Gizmo()->UpdateGeometry();
        // The gizmo sits at the origin in all three cases, so this pixel hits the centre cube
        // exactly when the cube exists. It checks real picking and not just the enabled flags.
        EXPECT_EQ(rig.Gizmo()->PickHandle(rig.ToPixel(Vector3f(0.0f, 0.0f, 0.0f))) == TMW::CenterCube,
                  c.bScaleParts);
        EXPECT_EQ(rig.pUI->HasDimensionSource(), c.bMesh);
        EXPECT_EQ(rig.pUI->GetWorldDimension(0, false), c.bMesh ? 1.0 : 0.0);
    }
}

// ---- snap steps and settings -------------------------------------------------------------------

struct SnapCase
{
    const char* pName;
    // The step asked for; fUnit and nTicks are what should result. The effective step is unit /
    // ticks, so 1.5 with 5 ticks gives the 0.3 that was requested.
    double fStep;
    float fUnit;
    int nTicks;
};

// A step fits when it divides the unit into enough whole parts: 1 / 0.25 = 4 keeps the unit and
// sets 4 ticks. Otherwise the ticks become 5 and the unit five steps, as with 5 x 0.3 = 1.5. The
// third shows that dividing evenly is not enough, since three ticks are not accepted. Steps out of
// range change nothing.
TEST(TransformSOToolUITest, ASnapStepDividingTheUnitChangesTheTicksAnyOtherMakesANewUnit)
{
    // All from unit 1 with 2 ticks.
    const SnapCase cases[] = {
        {"0.25 divides 1 four times", 0.25, 1.0f, 4},
        {"0.3 does not", 0.3, 1.5f, 5},
        {"0.5 is the current step", 0.5, 1.0f, 2},
        {"a third divides 1 only three times: a new unit", 1.0 / 3.0, static_cast<float>(5.0 / 3.0), 5},
        {"0.005 is too small", 0.005, 1.0f, 2},
        {"150 is too large", 150.0, 1.0f, 2},
        {"0.125 divides 1 eight times", 0.125, 1.0f, 8},
    };
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.pName);
        TransformUIRig rig;
        rig.Start({test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1))}, {});
        // Each case gets a new rig and sets unit and ticks itself, so no case starts from the
        // result of the one before.
        rig.Gizmo()->SetSnapStep(1.0f);
        rig.Gizmo()->SetTranslateSnapTicks(2);
        EXPECT_DOUBLE_EQ(rig.pUI->GetSnapStepSize(), 0.5);
        rig.pUI->SetSnapStepSize(c.fStep);
        EXPECT_FLOAT_EQ(rig.Gizmo()->GetSnapStep(), c.fUnit);
        EXPECT_EQ(rig.Gizmo()->GetTranslateSnapTicks(), c.nTicks);
    }
}

TEST(TransformSOToolUITest, SnapSwitchesGoToTheGizmoAndEveryChangeRefreshesThePanelGroup)
{
    TransformUIRig rig;
    rig.Start({test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1))}, {});
    std::vector<std::string> vGroups;
    // Connected after Start, so signals sent while binding and restoring are not counted. The rig
    // begins with snapping off and absolute snapping on, which makes two of the three calls below
    // real changes.
    rig.pTool->GetParameterSet()->m_GroupChangedSignal.Connect(
        [&vGroups](const std::string& s) { vGroups.push_back(s); });
    rig.pUI->SetSnappingEnabled(true);
    rig.pUI->SetSnappingEnabled(true);  // unchanged: nothing
    rig.pUI->SetAbsoluteSnapping(false);
    EXPECT_TRUE(rig.pUI->IsSnappingEnabled());
    EXPECT_FALSE(rig.pUI->IsAbsoluteSnappingEnabled());
    EXPECT_EQ(vGroups, (std::vector<std::string>{"ITransformable", "ITransformable"}));
}

TEST(TransformSOToolUITest, FrameTypeAndSnapUnitComeBackOnTheNextUseButNotAfterARestart)
{
    TransformUIRig rig;
    auto pBox = test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    rig.Start({pBox}, {});
    EXPECT_EQ(rig.pTool->ITransformable_GetFrameMode(), 1) << "one mesh object starts in its local frame";
    // Mode 0 differs from the 1 a single mesh starts with, so finding 0 after the second Start can
    // only come from the stored setting.
    rig.pTool->ITransformable_SetFrameMode(0);
    rig.Gizmo()->SetSnapStep(2.5f);
    rig.Stop();
    EXPECT_EQ(Config::GetInstance()->GetTransformFrameType(), 0);
    EXPECT_FLOAT_EQ(Config::GetInstance()->GetTransformTranslateSnapUnit(), 2.5f);

    rig.Start({pBox}, {});
    // The restored mode has to reach both the tool and the gizmo; if they disagreed, the handles
    // would be drawn in a different frame from the one the tool uses.
    EXPECT_EQ(rig.pTool->ITransformable_GetFrameMode(), 0);
    EXPECT_EQ(rig.Gizmo()->GetFrameMode(), 0);
    EXPECT_FLOAT_EQ(rig.Gizmo()->GetSnapStep(), 2.5f);

    // A new start reads the settings file, which never holds the two values.
    Config restarted;
    // This is a separate Config object, not the shared instance that still holds 0 and 2.5, so it
    // shows what a new process would begin with.
    EXPECT_EQ(restarted.GetTransformFrameType(), 100);
    EXPECT_FLOAT_EQ(restarted.GetTransformTranslateSnapUnit(), -1.0f);
}

// ---- dimensions -------------------------------------------------------------------------------------

TEST(TransformSOToolUITest, MoreThan100000VerticesMakeALargeSelection)
{
    // These two counts sit on either side of the limit: exactly 100000 is still small. With the
    // split into n - 1 and 1, neither mesh exceeds the limit alone, so only the sum can give the
    // second result.
    for (unsigned n : {100000u, 100001u}) {
        TransformUIRig rig;
        // Two meshes: the count is over the whole group.
        rig.Start({MakePointCloud(n - 1), MakePointCloud(1)}, {});
        EXPECT_EQ(rig.pUI->IsLargeSelection(), n > 100000u) << n;
    }
}

// A small group is measured again on each query, so its extents follow the drag. A large one keeps
// the last values until the release, which spares a pass over all vertices for every mouse move.
TEST(TransformSOToolUITest, WorldExtentsOfALargeGroupAreHeldDuringAnArcDragAndRefreshedOnRelease)
{
    for (bool bLarge : {false, true}) {
        SCOPED_TRACE(bLarge ? "large" : "small");
        TransformUIRig rig;
        auto pMesh = MakePointCloud(bLarge ? 100001u : 100u);  // along X from 0
        rig.Start({pMesh}, {});
        // A single mesh starts in its local frame, where the extents would be measured along axes
        // that may turn with the object. World axes make the quarter turn visible as length
        // passing from X to Y.
        rig.pTool->ITransformable_SetFrameMode(0);  // extents along the world axes
        const double fLength = rig.pUI->GetWorldDimension(0, false);
        EXPECT_GT(fLength, 0.0);
        EXPECT_EQ(rig.pUI->GetWorldDimension(1, false), 0.0);
        std::vector<std::string> vGroups;
        rig.pTool->GetParameterSet()->m_GroupChangedSignal.Connect(
            [&vGroups](const std::string& s) { vGroups.push_back(s); });

        // Press the Z arc at 45 degrees, turn by 90 degrees while dragging.
        const Vector3f c = rig.pTool->ITransformable_GetFrame().GetOrigin();
        // The point (h, h) lies at distance 0.7 from the centre, as h is about 0.495. Going from
        // (h, h) to (-h, h) moves from 45 to 135 degrees on the same circle, a turn of 90 degrees.
        const float h = 0.7f * std::sqrt(0.5f);
        const Vector2f vArc = rig.ToPixel(c + Vector3f(h, h, 0.0f));
        rig.Gizmo()->UpdateGeometry();
        // A fatal check: if the press missed the arc, nothing would turn and the later failures
        // would be misleading.
        ASSERT_EQ(rig.pUI->OnMouseDown(rig.Event(vArc)).nCode, InteractionResult::Capture);
        ASSERT_EQ(rig.Gizmo()->GetActivePart(), TMW::ZArc);
        const Vector2f vTurned = rig.ToPixel(c + Vector3f(-h, h, 0.0f));
        rig.Gizmo()->OnMouseDrag(rig.Event(vTurned));
        // Now the points run along Y.
        EXPECT_NEAR(rig.pUI->GetWorldDimension(0, false), bLarge ? fLength : 0.0, 1e-3 * fLength);
        // The tool tells the panels of each turn; the release adds the
        // refresh of a large group's extents.
        const size_t nBeforeRelease = vGroups.size();
        // The release ends the hold, so from here both sizes must agree: no length left along X,
        // all of it along Y. The tolerance scales with fLength because the two clouds differ about
        // a thousandfold in length.
        rig.Gizmo()->OnMouseUp(rig.Event(vTurned));
        EXPECT_EQ(vGroups.size() - nBeforeRelease, bLarge ? 1u : 0u);
        EXPECT_NEAR(rig.pUI->GetWorldDimension(0, false), 0.0, 1e-3 * fLength);
        EXPECT_NEAR(rig.pUI->GetWorldDimension(1, false), fLength, 1e-3 * fLength);
    }
}

TEST(TransformSOToolUITest, DimensionsFollowTheScaleAndTheLocalFrameAndAnIndexOutsideTheAxesGivesZero)
{
    TransformUIRig rig;
    rig.Start({test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(2, 1, 1))}, {});
    // The box is 2 wide, so a scale of 3 along X gives 6.
    rig.pTool->ITransformable_SetScale(Vector3f(3.0f, 1.0f, 1.0f));
    EXPECT_NEAR(rig.pUI->GetWorldDimension(0, false), 6.0, 1e-6);
    EXPECT_NEAR(rig.pUI->GetWorldDimension(0, true), 6.0 * rig.pManager->GetSceneToWorldScale(), 1e-6);
    // A base frame turned 90 degrees about Z: the local X axis runs along the box's 1-wide side.
    xgm::Frame3f base = rig.pTool->ITransformable_GetBaseFrame();
    // The matrix sends X to (0, 1, 0), so local X now lies along world Y.
    base.Rotate(Wm4::Matrix3f(0, -1, 0, 1, 0, 0, 0, 0, 1), false);
    rig.pTool->ITransformable_SetBaseFrame(base);
    rig.pTool->ITransformable_SetFrameMode(1);
    // The scale acts along the local axes: 1 x 3 = 3 along local X, and 2 x 1 = 2 along local Y,
    // which follows the long side of the box.
    EXPECT_NEAR(rig.pUI->GetWorldDimension(0, false), 3.0, 1e-6);
    EXPECT_NEAR(rig.pUI->GetWorldDimension(1, false), 2.0, 1e-6);
    EXPECT_EQ(rig.pUI->GetWorldDimension(3, false), 0.0);
    EXPECT_EQ(rig.pUI->GetWorldDimension(-1, false), 0.0);
}

// ---- pivots -------------------------------------------------------------------------------------------

TEST(TransformSOToolUITest, AClickOnAPivotMovesTheGizmoOntoItWithoutMovingTheObjects)
{
    TransformUIRig rig;
    auto pBox = test::MakeBoxObject(Vector3f(-0.25f, -0.25f, -0.25f), Vector3f(0.25f, 0.25f, 0.25f));
    auto pA = MakePivot(Vector3f(1.5f, 1.5f, 0.0f));
    auto pB = MakePivot(Vector3f(-1.5f, 1.5f, 0.0f));
    rig.pScene->AddSceneObject(pBox, false);
    rig.pScene->AddSceneObject(pA, false);
    rig.pScene->AddSceneObject(pB, false);
    rig.Start({pBox}, {});
    // A translation alone does not block pivot clicks, unlike the rotation used further down. It
    // is not zero here so that the check after the snap can tell whether it was kept.
    rig.pTool->ITransformable_SetTranslation(Vector3f(0.1f, 0.0f, 0.0f));
    rig.pTool->ITransformable_EndInteraction();

    // Press on A, release on B: nothing.
    EXPECT_EQ(rig.Press(pA->GetFrame().GetOrigin()).nCode, InteractionResult::Handled);
    // A pivot press returns Handled and not Capture, so the drag and the release still come
    // through the UI, which takes both until the press is over.
    EXPECT_EQ(rig.pUI->OnMouseDrag(rig.Event(rig.ToPixel(Vector3f(0, 1.5f, 0)))).nCode, InteractionResult::Handled);
    EXPECT_EQ(rig.Release(pB->GetFrame().GetOrigin()).nCode, InteractionResult::Handled);
    EXPECT_EQ(rig.pUI->GetActivePivot(), nullptr);
    EXPECT_FALSE(pA->IsActive() || pB->IsActive());

    // A full click on A: the current frame lands on A, the translation and the box stay.
    rig.Press(pA->GetFrame().GetOrigin());
    rig.Release(pA->GetFrame().GetOrigin());
    EXPECT_EQ(rig.pUI->GetActivePivot(), pA);
    EXPECT_TRUE(pA->IsActive());
    const Vector3f vOnA = rig.pTool->ITransformable_GetFrame().GetOrigin();
    EXPECT_NEAR((vOnA - pA->GetFrame().GetOrigin()).Length(), 0.0f, 1e-6f);
    // The gizmo reached A without the translation changing. Had the snap been written as a
    // translation, the previewed objects would have moved along with it.
    EXPECT_EQ(rig.pTool->ITransformable_GetTranslation(), Vector3f(0.1f, 0.0f, 0.0f));
    EXPECT_EQ(pBox->GetBounds(false).Min[0], -0.25f);

    // Then B: only B is marked.
    rig.Press(pB->GetFrame().GetOrigin());
    rig.Release(pB->GetFrame().GetOrigin());
    EXPECT_FALSE(pA->IsActive());
    EXPECT_TRUE(pB->IsActive());

    // With a rotation, a press on a pivot is not taken and nothing snaps.
    rig.pTool->ITransformable_SetRotation(Wm4::Matrix3f(0, -1, 0, 1, 0, 0, 0, 0, 1));
    // Both halves of the click are refused, and the mark from the earlier click stays on B: a
    // blocked click neither snaps nor clears.
    EXPECT_EQ(rig.Press(pA->GetFrame().GetOrigin()).nCode, InteractionResult::NotHandled);
    EXPECT_EQ(rig.Release(pA->GetFrame().GetOrigin()).nCode, InteractionResult::NotHandled);
    EXPECT_TRUE(pB->IsActive());
    EXPECT_FALSE(pA->IsActive());

    // No pivot stays marked after the UI shuts down.
    rig.Stop();
    EXPECT_FALSE(pB->IsActive());
}

// The scale differs from one by a millionth on a single axis, so the test for an unscaled tool
// must be tighter than that and look at Z as well.
TEST(TransformSOToolUITest, AScaleOtherThanOneBlocksPivotClicks)
{
    TransformUIRig rig;
    auto pA = MakePivot(Vector3f(1.5f, 1.5f, 0.0f));
    rig.pScene->AddSceneObject(pA, false);
    rig.Start({test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(0.1f, 0.1f, 0.1f))}, {});
    rig.pTool->ITransformable_SetScale(Vector3f(1.0f, 1.0f, 1.000001f));
    EXPECT_EQ(rig.Press(pA->GetFrame().GetOrigin()).nCode, InteractionResult::NotHandled);
    rig.Release(pA->GetFrame().GetOrigin());
    EXPECT_FALSE(pA->IsActive());
}

// ---- duplicate ------------------------------------------------------------------------------------------

TEST(TransformSOToolUITest, CopyNamesCountUpFromTheLastMarker)
{
    // Names need only the scene, so no tool is started. The marker has no closing bracket, which
    // lets it match both "(copy)" and "(copy 1)".
    TransformUIRig rig;
    EXPECT_EQ(TransformSOToolUI::MakeCopyName(rig.pScene, L"Bunny", L"(copy"), L"Bunny (copy)");
    EXPECT_EQ(TransformSOToolUI::MakeCopyName(rig.pScene, L"Bunny (copy)", L"(copy"), L"Bunny (copy 1)");
    auto pTaken = test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    rig.pScene->AddSceneObject(pTaken, false);
    rig.pScene->SetObjectName(pTaken, L"Bunny (copy 1)", true);
    // Counting starts at 1 as before, but that name is now taken, so the search goes on to 2. On
    // the next line the number in the name itself already leads to 2.
    EXPECT_EQ(TransformSOToolUI::MakeCopyName(rig.pScene, L"Bunny (copy)", L"(copy"), L"Bunny (copy 2)");
    EXPECT_EQ(TransformSOToolUI::MakeCopyName(rig.pScene, L"Bunny (copy 1)", L"(copy"), L"Bunny (copy 2)");
}

// Each D copies the original again, so the names advance only because the scene already holds the
// earlier copies. A copy made outside a gesture adds one interaction guard to the history.
TEST(TransformSOToolUITest, DDuplicatesAtThePreviewWithOneUndoStepPerCopyUnlessInteracting)
{
    TransformUIRig rig;
    auto pPart = test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    rig.pScene->AddSceneObject(pPart, false);
    rig.pScene->SetObjectName(pPart, L"Part (copy)", true);
    rig.Start({pPart}, {});
    rig.pTool->ITransformable_SetTranslation(Vector3f(2.0f, 0.0f, 0.0f));
    rig.pTool->ITransformable_EndInteraction();

    // Guards are compared with this starting count, since the earlier steps may have left some in
    // the history.
    const int nGuards = rig.CountGuards();
    EXPECT_EQ(rig.pUI->OnKeyEvent(KeyEvent('D')).nCode, InteractionResult::Handled);
    EXPECT_EQ(rig.CountGuards(), nGuards + 1);
    auto pCopy1 = std::dynamic_pointer_cast<MeshSO>(rig.pScene->FindObjectByName(L"Part (copy 1)"));
    ASSERT_NE(pCopy1, nullptr);
    EXPECT_NE(pCopy1, pPart);
    // The copy has the previewed translation built in: its minimum is 0 + 2 = 2. The original
    // stays at 0 because the tool has not been accepted.
    EXPECT_NEAR(pCopy1->GetBounds(false).Min[0], 2.0f, 1e-6f);
    EXPECT_EQ(pPart->GetBounds(false).Min[0], 0.0f);

    rig.pUI->OnKeyEvent(KeyEvent('D'));
    EXPECT_NE(rig.pScene->FindObjectByName(L"Part (copy 2)"), nullptr);
    EXPECT_EQ(rig.CountGuards(), nGuards + 2);

    // During a gesture the copies join it: no guard of their own.
    const Vector2f vArrow = rig.ToPixel(rig.pTool->ITransformable_GetFrame().GetOrigin() + Vector3f(0.37f, 0, 0));
    rig.Gizmo()->UpdateGeometry();
    ASSERT_EQ(rig.pUI->OnMouseDown(rig.Event(vArrow)).nCode, InteractionResult::Capture);
    rig.pUI->OnKeyEvent(KeyEvent('D'));
    EXPECT_NE(rig.pScene->FindObjectByName(L"Part (copy 3)"), nullptr);
    EXPECT_EQ(rig.CountGuards(), nGuards + 2);

    // Undo takes the last separate copy away.
    rig.Gizmo()->OnMouseUp(rig.Event(vArrow));
    rig.pHistory->Undo(true);
    EXPECT_EQ(rig.pScene->FindObjectByName(L"Part (copy 3)"), nullptr);
}

}  // namespace
}  // namespace fc
