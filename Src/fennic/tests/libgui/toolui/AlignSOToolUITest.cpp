// The align tool UI on a real tool in a scene UI context, seen through an
// orthographic camera looking down -Z (screen right is +X, up is +Y): which
// presses set the source and which the target, pivots taking over a side,
// scribbles fitted into frames, the D and Q keys, and the settings kept
// between uses.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/HistoryNode.h"
#include "Core/ToolManager.h"
#include "EditTools/AlignSOTool.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/transform/AlignSOToolUI.h"
#include "libgui/widgets/DirectionOffsetManipWidget.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "core/InputEvent.h"
#include "sys/Config.h"

namespace fc {
namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;
using UI = AlignSOToolUI;

// Edge of the square viewport in pixels. ToPixel also subtracts from it to turn screen y over, so
// the viewport and the flip have to use the same number.
constexpr int kSize = 400;
const char* const kSection = "ALIGN_SOTOOL";

// Builds a scene with two boxes and drives the tool and its UI directly, without the input
// handler. A test calls Start, turns world points into mouse events with Event, and reads the
// result from the tool. Start may be called again after Stop on the same rig.
struct AlignUIRig
{
    AlignUIRig()
    {
        Config* pConfig = Config::GetInstance();
        // Config is shared by the whole process, so settings from an earlier test would still be
        // there. The UI stores its settings under version 205 and ignores others, so -5 makes the
        // next Start begin from the defaults, whatever values are stored beside it.
        pConfig->SetToolSettingInt(kSection, "SettingsVersion", -5);
        pContext->Initialize();
        pManager = pContext->GetToolManager();
        pScene = pContext->GetScene();
        pHistory = pManager->GetActionHistory();
        pCamera->SetViewport(0, 0, kSize, kSize);
        pCamera->SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
        // With perspective off the view rays all run parallel to -Z. The pixel for a point then
        // depends on its x and y alone, and a press there meets the surface with the largest z
        // first.
        pCamera->SetPerspectiveEnabled(false);
        pCamera->SetOrthographicBase(-1.0f, 1.0f, 1.0f, -1.0f);
        pCamera->SetFrameImmediate(Vector3f(0.0f, 0.0f, 10.0f), Vector3f(-1.0f, 0.0f, 0.0f),
                                   Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, -1.0f));
        pManager->SetCamera(pCamera);
        // A is the object the tool moves (top at z = 1), B another (top at z = 0.5).
        pA = test::MakeBoxObject(Vector3f(-1.5f, -0.5f, 0.0f), Vector3f(-0.5f, 0.5f, 1.0f));
        pB = test::MakeBoxObject(Vector3f(0.5f, -0.5f, 0.0f), Vector3f(1.5f, 0.5f, 0.5f));
        pScene->AddSceneObject(pA, false);
        pScene->AddSceneObject(pB, false);
        pScene->SetObjectName(pA, L"A (copy)", false);
    }
    // The UI is shut down before the context whose manager it was bound to. The null check covers
    // rigs that were never started and tests that have already released the UI through Stop or
    // reset.
    ~AlignUIRig()
    {
        if (pUI != nullptr) {
            pUI->Shutdown();
        }
        pContext->Shutdown();
    }

    void Start()
    {
        pTool = std::make_shared<AlignSOTool>();
        pTool->SetObjects({pA});
        pTool->SetToolManager(pManager);
        ActionHistory* pRaw = pHistory.get();
        // The tool is not started through the manager here, so its history nodes are pushed into
        // the history by this slot. It holds a plain pointer, which stays good as long as the rig
        // releases pTool before pHistory; the member order below sees to that.
        pTool->m_HistorySignal.Connect([pRaw](std::shared_ptr<ToolHistoryNode> pNode) {
            pRaw->PushActionNode(std::make_shared<ActionHistoryNode>(ToolAction, pNode));
        });
        pTool->Activate();
        pTool->Update();
        pUI = std::make_shared<UI>();
        // The tool is active and updated before the UI binds to it, and the settings are restored
        // last because they are written into the bound tool. Values a test sets on the tool must
        // therefore come after Start.
        pUI->BindToTool(pTool, pManager);
        pUI->RestoreSettings();
    }
    // Takes the UI down while its tool is still active, which is when the settings get stored.
    // Resetting pUI afterwards keeps the destructor from shutting it down a second time.
    void Stop()
    {
        pUI->Shutdown();
        pUI.reset();
        pTool->Deactivate();
        pTool->Shutdown();
    }

    Vector2f ToPixel(const Vector3f& p) const
    {
        Vector2f vScreen;
        pCamera->WorldToScreen(p, vScreen);
        // The camera gives y from the bottom edge while mouse events count from the top: a screen
        // y of 300 becomes 400 - 300 = 100. Flooring to whole pixels can move the hit by up to a
        // pixel, which is why picked positions are compared with a tolerance of 0.02.
        return Vector2f(std::floor(vScreen[0]), std::floor(static_cast<float>(kSize) - vScreen[1]));
    }
    MouseEvent Event(const Vector3f& p, const std::string& sButton = "left") const
    {
        const Vector2f vPixel = ToPixel(p);
        MouseEvent event(vPixel[0], vPixel[1]);
        // The left button is searched for in the string so that it can be joined with modifiers,
        // as in "left shift". Right and middle must be the whole string, so a modifier added to
        // either would clear the button.
        event.bLeft = sButton.find("left") != std::string::npos;
        event.bRight = sButton == "right";
        event.bMiddle = sButton == "middle";
        event.bShift = sButton.find("shift") != std::string::npos;
        event.bCtrl = sButton.find("ctrl") != std::string::npos;
        event.bAlt = sButton.find("alt") != std::string::npos;
        // The ray is taken from the floored pixel and not from p, so the event is consistent in
        // itself: its ray passes through the pixel it reports.
        event.bRayValid = pCamera->GetPixelRay(vPixel[0], vPixel[1], event.vRayOrigin, event.vRayDirection, false);
        return event;
    }

    // Counts the guards that separate undo steps. Tests compare the count before and after an
    // action, so guards left by the setup do not matter.
    int CountGuards() const
    {
        int n = 0;
        for (uint32_t k = 0; k < pHistory->GetSize(); ++k) {
            n += pHistory->GetEntry(k)->GetNode()->Describe() == "[InteractionGuard]" ? 1 : 0;
        }
        return n;
    }

    // Members are released from the bottom up: the UI first, then the tool, the objects and the
    // history, and the context last.
    std::shared_ptr<SceneUIContext> pContext = std::make_shared<SceneUIContext>("Fennic");
    std::shared_ptr<ToolManager> pManager;
    std::shared_ptr<Scene> pScene;
    std::shared_ptr<ActionHistory> pHistory;
    std::shared_ptr<xgm::Camera> pCamera = std::make_shared<xgm::Camera>();
    std::shared_ptr<MeshSO> pA, pB;
    std::shared_ptr<AlignSOTool> pTool;
    std::shared_ptr<UI> pUI;
};

// Compares component by component, so the tolerance is a box and not a distance. A tolerance of
// zero asks for equal values.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, float fTolerance, const std::string& sWhat)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(expected[i], actual[i], fTolerance) << sWhat << " component " << i;
    }
}

// ---- presses -------------------------------------------------------------------------------------

struct PressCase
{
    const char* pName;
    // The two sides number their types separately: 0 is the base point for the source but the
    // world origin for the target. On both sides 10 is a picked point and 11 a scribble.
    int nSourceType;
    int nTargetType;
    const char* pButton;
    Vector3f vAt;
    int nResult;
    int nState;
    // Expected frame origins after the press; (9, 9, 9): the side's frame unchanged.
    Vector3f vSource;
    Vector3f vTarget;
};

// A marker and not a position: neither box reaches it, so no press in the table can produce it as
// a real expectation.
const Vector3f kSame(9, 9, 9);
// The centre of A's top face: x is halfway between -1.5 and -0.5, and z is the top at 1. kOnB is
// found the same way on the lower box.
const Vector3f kOnA(-1.0f, 0.0f, 1.0f);
const Vector3f kOnB(1.0f, 0.0f, 0.5f);

TEST(AlignSOToolUITest, PressesSetTheSideTheirButtonAndModifiersName)
{
    const int C = InteractionResult::Capture, N = InteractionResult::NotHandled;
    // A press that names a side is captured even when it lands on the wrong kind of object. The
    // source accepts hits on the tool's own objects and the target hits on others, so "plain left
    // off the source objects" enters SourcePoint and still leaves both frames alone. Types that
    // are not picked, the middle button and alt are left for others to handle.
    const PressCase cases[] = {
        {"plain left on A", 10, 10, "left", kOnA, C, UI::SourcePoint, kOnA, kSame},
        {"shift left on B", 10, 10, "left shift", kOnB, C, UI::TargetPoint, kSame, kOnB},
        {"ctrl left on B", 10, 10, "left ctrl", kOnB, C, UI::TargetPoint, kSame, kOnB},
        {"right on B", 10, 10, "right", kOnB, C, UI::TargetPoint, kSame, kOnB},
        {"plain left off the source objects", 10, 10, "left", kOnB, C, UI::SourcePoint, kSame, kSame},
        {"shift left on a source object", 10, 10, "left shift", kOnA, C, UI::TargetPoint, kSame, kSame},
        {"center point leaves the click", 1, 10, "left", kOnA, N, UI::None, kSame, kSame},
        {"base point leaves the click", 0, 10, "left", kOnA, N, UI::None, kSame, kSame},
        {"world origin leaves the click", 10, 0, "right", kOnB, N, UI::None, kSame, kSame},
        {"middle", 10, 10, "middle", kOnA, N, UI::None, kSame, kSame},
        {"alt left", 10, 10, "left alt", kOnA, N, UI::None, kSame, kSame},
        {"scribble source", 11, 10, "left", kOnA, C, UI::SourceScribble, kSame, kSame},
        {"scribble target", 10, 11, "right", kOnB, C, UI::TargetScribble, kSame, kSame},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.pName);
        // Each row gets its own rig, so a frame or drag state left by one press cannot help the
        // next row to pass.
        AlignUIRig rig;
        rig.Start();
        rig.pTool->SetSourceType(c.nSourceType);
        rig.pTool->SetTargetType(c.nTargetType);
        // Read after the types are set, because a change of type may move a frame by itself. What
        // differs later is then due to the press.
        const xgm::Frame3f source = rig.pTool->GetSourceFrame(), target = rig.pTool->GetTargetFrame();
        const InteractionResult result = rig.pUI->OnMouseDown(rig.Event(c.vAt, c.pButton));
        EXPECT_EQ(result.nCode, c.nResult);
        EXPECT_EQ(rig.pUI->GetDragState(), c.nState);
        EXPECT_EQ(rig.pUI->HoldsInput(), c.nResult == C);
        const bool bSourceSame = c.vSource == kSame, bTargetSame = c.vTarget == kSame;
        if (bSourceSame) {
            EXPECT_EQ(rig.pTool->GetSourceFrame().GetOrigin(), source.GetOrigin());
        } else {
            ExpectNear(c.vSource, rig.pTool->GetSourceFrame().GetOrigin(), 0.02f, "source");
            // The surface normal is the frame's Y axis.
            ExpectNear(Vector3f(0, 0, 1), rig.pTool->GetSourceFrame().GetAxisY(), 1e-5f, "source Y");
        }
        if (bTargetSame) {
            EXPECT_EQ(rig.pTool->GetTargetFrame().GetOrigin(), target.GetOrigin());
        } else {
            ExpectNear(c.vTarget, rig.pTool->GetTargetFrame().GetOrigin(), 0.02f, "target");
            ExpectNear(Vector3f(0, 0, 1), rig.pTool->GetTargetFrame().GetAxisY(), 1e-5f, "target Y");
        }
        // The release is also sent for presses that were not handled, and it must leave no drag
        // state behind in either case.
        rig.pUI->OnMouseUp(rig.Event(c.vAt, c.pButton));
        EXPECT_EQ(rig.pUI->GetDragState(), UI::None);
        EXPECT_FALSE(rig.pUI->HoldsInput());
    }
}

TEST(AlignSOToolUITest, APointPickAndItsReleaseAreOneUndoStepAndDragsFollowTheSurface)
{
    AlignUIRig rig;
    rig.Start();
    rig.pTool->SetSourceType(10);
    rig.pTool->SetTargetType(10);
    // Closes the changes made by the two type calls, so that they are not mixed into the record of
    // the pick. The guard count and the old frame are read after this point for the same reason.
    rig.pTool->OnStateCheckpoint();
    const int nGuards = rig.CountGuards();
    const Vector3f vBefore = rig.pTool->GetTargetFrame().GetOrigin();
    rig.pUI->OnMouseDown(rig.Event(kOnB, "right"));
    // This point is still on B's top face, where x runs from 0.5 to 1.5 and y from -0.5 to 0.5, so
    // the drag has a surface to follow.
    rig.pUI->OnMouseDrag(rig.Event(Vector3f(1.2f, 0.3f, 0.5f), "right"));
    ExpectNear(Vector3f(1.2f, 0.3f, 0.5f), rig.pTool->GetTargetFrame().GetOrigin(), 0.02f, "dragged");
    rig.pUI->OnMouseUp(rig.Event(Vector3f(1.2f, 0.3f, 0.5f), "right"));
    EXPECT_EQ(rig.CountGuards(), nGuards + 1);
    // The press, the drag and the release recorded one values node holding the frame before the press.
    const auto pNode = std::dynamic_pointer_cast<ToolParameterSet_ValuesChangedHistoryNode>(
        rig.pHistory->GetEntry(rig.pHistory->GetSize() - 2)->GetNode());
    // The newest entry is the guard pushed at the release, so the values node is looked for one
    // place before it. A null here means that something other than a values change was recorded
    // there.
    ASSERT_NE(pNode, nullptr);
    bool bFound = false;
    for (const ToolParameterValue& value : pNode->GetOldValues()) {
        if (value.sName == IAlign::kTargetFrame) {
            bFound = true;
            ExpectNear(vBefore, value.frame3f.GetOrigin(), 0.0f, "recorded");
        }
    }
    // Without this check the test would pass when the node held no target frame at all, since the
    // comparison inside the loop would never run.
    EXPECT_TRUE(bFound);
}

TEST(AlignSOToolUITest, APivotUnderTheCursorSwitchesThatSideToPivotFirst)
{
    for (const bool bTarget : {false, true}) {
        SCOPED_TRACE(bTarget ? "target" : "source");
        AlignUIRig rig;
        auto pPivot = std::make_shared<PivotSO>();
        xgm::Frame3f frame(Vector3f(0.0f, 1.2f, 2.0f));
        // The turn takes the pivot's Y axis away from the world's, so the Y comparison at the end
        // can tell the pivot's own axis from a default one.
        frame.Rotate(Wm4::Matrix3f(Vector3f::UNIT_Z, 0.3f), true);
        pPivot->SetFrame(frame);
        pPivot->SetRadius(0.1f);
        rig.pScene->AddSceneObject(pPivot, false);
        rig.Start();
        const char* pButton = bTarget ? "left shift" : "left";
        const InteractionResult press = rig.pUI->OnMouseDown(rig.Event(frame.GetOrigin(), pButton));
        EXPECT_EQ(press.nCode, InteractionResult::Capture);
        EXPECT_EQ(rig.pUI->GetDragState(), bTarget ? UI::TargetPivot : UI::SourcePivot);
        // The test never sets a type. The source starts as type 1, for which the table above shows
        // a press being left alone, so a pivot under the cursor has to be looked for before the
        // type is considered.
        EXPECT_EQ(bTarget ? rig.pTool->GetTargetType() : rig.pTool->GetSourceType(), 13);
        rig.pUI->OnMouseUp(rig.Event(frame.GetOrigin(), pButton));
        const xgm::Frame3f taken = bTarget ? rig.pTool->GetTargetFrame() : rig.pTool->GetSourceFrame();
        ExpectNear(frame.GetOrigin(), taken.GetOrigin(), 1e-5f, "origin");
        // The first click keeps the pivot's own Y axis.
        ExpectNear(frame.GetAxisY(), taken.GetAxisY(), 1e-5f, "Y");
    }
}

// ---- scribbles ------------------------------------------------------------------------------------

TEST(AlignSOToolUITest, AScribbleOnTheTopFaceGivesAFrameOnItWithTheNormalAsY)
{
    // The counts reach the different ways of making a frame: one and two hits are averaged, three
    // are fitted to a plane, and more than three also settle the direction within that plane.
    for (int nHits : {1, 2, 3, 5}) {
        SCOPED_TRACE(nHits);
        AlignUIRig rig;
        rig.Start();
        rig.pTool->SetSourceType(11);
        Vector3f vSum = Vector3f::ZERO;
        std::vector<Vector3f> vPoints;
        for (int k = 0; k < nHits; ++k) {
            // Spread along x more than along y.
            vPoints.push_back(Vector3f(-1.4f + 0.2f * static_cast<float>(k), 0.05f * static_cast<float>(k % 2), 1.0f));
        }
        rig.pUI->OnMouseDown(rig.Event(vPoints[0]));
        for (int k = 1; k < nHits; ++k) {
            rig.pUI->OnMouseDrag(rig.Event(vPoints[static_cast<size_t>(k)]));
        }
        // A drag off the surface adds a point to the stroke but no frame.
        rig.pUI->OnMouseDrag(rig.Event(Vector3f(0.0f, 1.8f, 0.0f)));
        EXPECT_EQ(rig.pUI->GetScribblePoints().size(), static_cast<size_t>(nHits + 1));
        ASSERT_EQ(rig.pUI->GetScribbleFrames().size(), static_cast<size_t>(nHits));
        for (const xgm::Frame3f& f : rig.pUI->GetScribbleFrames()) {
            // The mean is built from the recorded frames and not from vPoints, because the pixel
            // rounding has moved the hits a little. That allows a tolerance of 1e-5 in place of
            // 0.02.
            vSum += f.GetOrigin();
        }
        // The stroke ends off the surface. The release still makes the frame from the hits
        // collected so far and then empties the stroke.
        rig.pUI->OnMouseUp(rig.Event(Vector3f(0.0f, 1.8f, 0.0f)));
        EXPECT_TRUE(rig.pUI->GetScribblePoints().empty());
        const xgm::Frame3f frame = rig.pTool->GetSourceFrame();
        ExpectNear(vSum / static_cast<float>(nHits), frame.GetOrigin(), 1e-5f, "mean");
        ExpectNear(Vector3f(0, 0, 1), frame.GetAxisY(), 1e-4f, "normal");
        if (nHits > 3) {
            // Re-axed from Z up: the longer spread (x) is along the frame's Z.
            EXPECT_NEAR(std::fabs(frame.GetZAxis()[0]), 1.0f, 1e-3f);
        }
    }
}

struct SpreadCase
{
    const char* pName;
    // The number of origins picks the method under test: up to two are averaged, three or more are
    // fitted.
    std::vector<Vector3f> vOrigins;
    Vector3f vNormal;    // the frames' Z axes
    Vector3f vExpectZ;   // the fitted frame's Z
    Vector3f vExpectX;   // its X up to sign, zero when not checked
};

TEST(AlignSOToolUITest, ScribbleFramesAverageFitAndOrientAsTheirCountSays)
{
    // A component of a unit vector along a diagonal, about 0.707.
    const float r = std::sqrt(0.5f);
    // In "three" the plane has two opposite normals. The given (-0.6, 0, 0.8) has a dot product of
    // 1.4r, about 0.99, with (-r, 0, r), so that one is expected. In "five" the mean is (1.52,
    // 1.48) and the squared spread is 5.008 in x and in y alike, so the longest direction is
    // exactly the diagonal although the last point lies off it.
    const SpreadCase cases[] = {
        {"one", {Vector3f(1, 2, 3)}, Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f::ZERO},
        // Two: the normals' sum, whatever plane the points span.
        {"two", {Vector3f(0, 0, 0), Vector3f(1, 0, 0)}, Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f::ZERO},
        // Three on the tilted plane x = z, normals pointing roughly up it: the plane's normal.
        {"three", {Vector3f(0, 0, 0), Vector3f(1, 0, 1), Vector3f(0, 1, 0)}, Vector3f(-0.6f, 0, 0.8f),
         Vector3f(-r, 0, r), Vector3f::ZERO},
        // Five on z = 0 along the diagonal: X follows the diagonal.
        {"five",
         {Vector3f(0, 0, 0), Vector3f(1, 1, 0), Vector3f(2, 2, 0), Vector3f(3, 3, 0), Vector3f(1.6f, 1.4f, 0)},
         Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(r, r, 0)},
    };
    for (const SpreadCase& c : cases) {
        SCOPED_TRACE(c.pName);
        std::vector<xgm::Frame3f> vFrames;
        Vector3f vMean = Vector3f::ZERO;
        for (const Vector3f& p : c.vOrigins) {
            xgm::Frame3f f(p);
            f.AlignZAxis(c.vNormal);
            vFrames.push_back(f);
            vMean += p;
        }
        vMean /= static_cast<float>(c.vOrigins.size());
        const xgm::Frame3f frame = vFrames.size() > 2 ? UI::FitScribbleFrame(vFrames, xgm::Frame3f())
                                                      : UI::AverageScribbleFrame(vFrames, xgm::Frame3f());
        ExpectNear(vMean, frame.GetOrigin(), 1e-5f, "origin");
        ExpectNear(c.vExpectZ, frame.GetZAxis(), 1e-4f, "Z");
        if (c.vExpectX != Vector3f::ZERO) {
            // Either direction along the diagonal is accepted, so the handedness check below is
            // what catches a flipped X whose Y was not turned with it.
            EXPECT_NEAR(std::fabs(frame.GetAxisX().Dot(c.vExpectX)), 1.0f, 1e-4f);
            // Still a right-handed frame.
            ExpectNear(frame.GetZAxis(), frame.GetAxisX().Cross(frame.GetAxisY()), 1e-4f, "handedness");
        }
    }
}

// ---- keys ---------------------------------------------------------------------------------------------

TEST(AlignSOToolUITest, QTwiceRestoresTheModeAndDCopiesAtTheAlignedPlace)
{
    AlignUIRig rig;
    rig.Start();
    EXPECT_EQ(rig.pTool->GetTransformMode(), 1);
    // Upper and lower case are both tried, one for each half of the round trip from mode 1 to 0
    // and back. Mode 1 is in force again before the copy is made.
    EXPECT_EQ(rig.pUI->OnKeyEvent(KeyEvent('Q')).nCode, InteractionResult::Handled);
    EXPECT_EQ(rig.pTool->GetTransformMode(), 0);
    EXPECT_EQ(rig.pUI->OnKeyEvent(KeyEvent('q')).nCode, InteractionResult::Handled);
    EXPECT_EQ(rig.pTool->GetTransformMode(), 1);
    EXPECT_EQ(rig.pUI->OnKeyEvent(KeyEvent('x')).nCode, InteractionResult::NotHandled);

    // The defaults put A's bottom centre (y = -0.5) at the origin.
    const size_t nObjects = rig.pScene->GetObjects().size();
    const int nGuards = rig.CountGuards();
    EXPECT_EQ(rig.pUI->OnKeyEvent(KeyEvent('D')).nCode, InteractionResult::Handled);
    ASSERT_EQ(rig.pScene->GetObjects().size(), nObjects + 1);
    const std::shared_ptr<SceneObject> pCopy = rig.pScene->GetObjects().back();
    // The object was named "A (copy)" in the rig, so this shows that an existing copy suffix is
    // numbered and not followed by a second one.
    EXPECT_EQ(pCopy->GetName(), L"A (copy 1)");
    const Wm4::AxisAlignedBox3f box = pCopy->GetBounds(false);
    // A's bottom centre is (-1, -0.5, 0.5), so bringing it to the origin adds (1, 0.5, -0.5). The
    // minimum (-1.5, -0.5, 0) becomes (-0.5, 0, -0.5) and the maximum (-0.5, 0.5, 1) becomes (0.5,
    // 1, 0.5).
    ExpectNear(Vector3f(-0.5f, 0.0f, -0.5f), Vector3f(box.Min[0], box.Min[1], box.Min[2]), 1e-5f, "copy min");
    ExpectNear(Vector3f(0.5f, 1.0f, 0.5f), Vector3f(box.Max[0], box.Max[1], box.Max[2]), 1e-5f, "copy max");
    EXPECT_EQ(rig.CountGuards(), nGuards + 1);
    // The source object itself has not moved.
    const Wm4::AxisAlignedBox3f boxA = rig.pA->GetBounds(false);
    ExpectNear(Vector3f(-1.5f, -0.5f, 0.0f), Vector3f(boxA.Min[0], boxA.Min[1], boxA.Min[2]), 0.0f, "A");

    // Keys do nothing once the tool is inactive.
    rig.pTool->Deactivate();
    EXPECT_EQ(rig.pUI->OnKeyEvent(KeyEvent('Q')).nCode, InteractionResult::NotHandled);
}

// ---- settings -------------------------------------------------------------------------------------------

TEST(AlignSOToolUITest, SettingsComeBackAfterARestartAndAnotherVersionIsIgnored)
{
    {
        // The rig lives in its own block because its destructor shuts the UI down again and can
        // store settings. It must be gone before the second rig writes its version.
        AlignUIRig rig;
        rig.Start();
        rig.pTool->SetSourceType(10);
        rig.pTool->SetTargetType(9);
        rig.pTool->SetTransformMode(0);
        rig.Stop();
        // A new start reads the settings file.
        Config restarted;
        int nValue = 0;
        ASSERT_TRUE(restarted.GetToolSettingInt(kSection, "SettingsVersion", nValue));
        // The rig's constructor had written -5, so finding 205 shows that Stop stored the version
        // together with the values.
        EXPECT_EQ(nValue, 205);
        ASSERT_TRUE(restarted.GetToolSettingInt(kSection, UI::kSourceType, nValue));
        EXPECT_EQ(nValue, 10);
        ASSERT_TRUE(restarted.GetToolSettingInt(kSection, UI::kTargetType, nValue));
        EXPECT_EQ(nValue, 9);
        ASSERT_TRUE(restarted.GetToolSettingInt(kSection, UI::kTransformMode, nValue));
        EXPECT_EQ(nValue, 0);
        // Started on the same rig, so the constructor does not run again and version 205 stays in
        // force.
        rig.Start();
        EXPECT_EQ(rig.pTool->GetSourceType(), 10);
        EXPECT_EQ(rig.pTool->GetTargetType(), 9);
        EXPECT_EQ(rig.pTool->GetTransformMode(), 0);
    }
    {
        AlignUIRig rig;  // writes version -5
        // Type 10 is stored beside version -5, and transform mode 0 is still there from the first
        // block. Getting 1 for both below shows that neither was taken over.
        Config::GetInstance()->SetToolSettingInt(kSection, UI::kSourceType, 10);
        rig.Start();
        EXPECT_EQ(rig.pTool->GetSourceType(), 1);
        EXPECT_EQ(rig.pTool->GetTransformMode(), 1);
    }
}

TEST(AlignSOToolUITest, TheWidgetsSitOnTheToolAndLeaveWithTheUI)
{
    AlignUIRig rig;
    rig.Start();
    ASSERT_NE(rig.pUI->GetTransformWidget(), nullptr);
    ASSERT_NE(rig.pUI->GetOffsetWidget(), nullptr);
    EXPECT_TRUE(rig.pUI->GetWidgetSet()->HasWidget(rig.pUI->GetTransformWidget()));
    // Axis 1 is Y, the axis that carries the surface normal in picked frames.
    EXPECT_EQ(rig.pUI->GetOffsetWidget()->GetAxisIndex(), 1);
    EXPECT_TRUE(rig.pUI->WantsDoubleClick());
    // A reference of its own is kept because Shutdown drops the UI's pointer, and the widget is
    // needed afterwards to ask the widget set about it.
    const auto pGizmo = rig.pUI->GetTransformWidget();
    rig.pUI->Shutdown();
    EXPECT_EQ(rig.pUI->GetTransformWidget(), nullptr);
    EXPECT_EQ(rig.pUI->GetOffsetWidget(), nullptr);
    EXPECT_FALSE(rig.pUI->GetWidgetSet()->HasWidget(pGizmo));
    // Shutdown has already run, so the pointer is cleared to keep the rig's destructor from
    // calling it again.
    rig.pUI.reset();
}

}  // namespace
}  // namespace fc
