// The plane-cut and mirror tool UIs, each bound to a stand-in of its tool (a
// recording ITransformable holding the plane's frame, acting on a flat square
// -1..1 x -1..1 at z = 0), seen through an orthographic camera of 0.01 scene
// units per pixel (400 x 400 pixels over -2..2, looking down -Z): the
// screen-line fit, its sampling densities, the capture of unclaimed presses,
// presses that the gizmo or the flip handle take first, and pivot snaps. The
// face-selection plane cut's UI over its real tool on the square's box: a
// press of any button starts a line, a click puts the plane on the surface
// unturned, a line across stands the plane along it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "../widgets/TransformGizmoTestUtil.h"
#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "EditTools/IMirror.h"
#include "EditTools/ISimpleCut.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "libgui/contexts/SceneUIContext.h"
#include "EditTools/FacePlanarCutTool.h"
#include "Operators/MeshPlaneCut.h"
#include "libgui/toolui/surface/FacePlanarCutToolUI.h"
#include "libgui/toolui/transform/MirrorToolUI.h"
#include "libgui/toolui/transform/SimpleCutSOToolUI.h"
#include "libgui/widgets/DirectionOffsetManipWidget.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "mesh/surface/GSurface.h"
#include "core/InputEvent.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4Matrix3.h"

namespace fc {
namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;

constexpr int kSize = 400;

/// The plane-cut tool (ISimpleCut) or the mirror tool (IMirror) as its UI sees it.
template <class Interface>
class FakePlaneTool : public Tool, public test::RecordingTransformable, public Interface
{
public:
    int GetAcceptAction() override { return 0; }
    int GetCancelAction() override { return 0; }
    std::shared_ptr<MeshSO> GetTargetObject() override { return m_pObject; }
    std::shared_ptr<MeshSO> m_pObject;
};

class FakeCutTool : public FakePlaneTool<ISimpleCut>
{
public:
    xgm::MeshPlaneCut* GetPlaneCut() override { return nullptr; }
};
class FakeMirrorTool : public FakePlaneTool<IMirror>
{
public:
    bool ValidateMirror() override { return true; }
    const xgm::VFTriangleMesh* GetMirrorResultMesh() override { return nullptr; }
    xgm::Frame3f GetMirrorPlaneFrame() override { return ITransformable_GetFrame(); }
    const xgm::BitSet* GetEditRegion(xgm::AxisBoxSet*) override { return nullptr; }
};
using UI = PlaneFrameToolUI;

class PlaneToolUIRig : public ::testing::Test
{
protected:
    void BuildView()
    {
        m_pContext->Initialize();
        m_pManager = m_pContext->GetToolManager();
        m_pCamera->SetViewport(0, 0, kSize, kSize);
        m_pCamera->SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
        m_pCamera->SetPerspectiveEnabled(false);
        m_pCamera->SetOrthographicBase(-1.0f, 1.0f, 1.0f, -1.0f);
        // Screen right is world +X, screen up world +Y.
        m_pCamera->SetFrameImmediate(Vector3f(0.0f, 0.0f, 10.0f), Vector3f(-1.0f, 0.0f, 0.0f),
                                     Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, -1.0f));
        m_pManager->SetCamera(m_pCamera);
    }
    void Build(bool bMirror)
    {
        BuildView();

        if (bMirror) {
            m_pTool = std::make_shared<FakeMirrorTool>();
            m_pUI = std::make_shared<MirrorToolUI>();
        } else {
            m_pTool = std::make_shared<FakeCutTool>();
            m_pUI = std::make_shared<SimpleCutSOToolUI>();
        }
        auto pSurface = test::MakeBoxSurface(Vector3f(-1.0f, -1.0f, -0.5f), Vector3f(1.0f, 1.0f, 0.0f));
        pSurface->UpdateSpatialStructures(false, false, false);
        auto pObject = std::make_shared<MeshSO>();
        pObject->SetSurface(pSurface);
        if (bMirror) {
            std::static_pointer_cast<FakeMirrorTool>(m_pTool)->m_pObject = pObject;
        } else {
            std::static_pointer_cast<FakeCutTool>(m_pTool)->m_pObject = pObject;
        }
        // A plane standing across the square: normal +X, frame Y = world Y.
        m_pTool->m_mRotation = Wm4::Matrix3f(Vector3f(0, 1, 0), 1.5707963f);
        m_pTool->m_vOrigin = Vector3f(-0.5f, 0.0f, 0.0f);
        m_pUI->BindToTool(std::dynamic_pointer_cast<Tool>(m_pTool), m_pManager);
    }
    void TearDown() override
    {
        if (m_pUI != nullptr) m_pUI->Shutdown();
        m_pContext->Shutdown();
    }

    Vector2f ToPixel(const Vector3f& p) const
    {
        Vector2f vScreen;
        m_pCamera->WorldToScreen(p, vScreen);
        return Vector2f(std::floor(vScreen[0]), std::floor(static_cast<float>(kSize) - vScreen[1]));
    }
    MouseEvent Event(const Vector2f& vPixel, bool bLeft = true, bool bMiddle = false, bool bRight = false) const
    {
        MouseEvent event(vPixel[0], vPixel[1]);
        event.bLeft = bLeft;
        event.bMiddle = bMiddle;
        event.bRight = bRight;
        event.bRayValid = m_pCamera->GetPixelRay(vPixel[0], vPixel[1], event.vRayOrigin, event.vRayDirection, false);
        return event;
    }
    // The widgets are drawn before every press, as in the view.
    InteractionResult Press(const Vector2f& vPixel)
    {
        m_pUI->GetTransformWidget()->UpdateGeometry();
        m_pUI->GetSideWidget()->UpdateGeometry();
        return m_pUI->OnMouseDown(Event(vPixel));
    }
    void Gesture(const Vector2f& vFrom, const Vector2f& vTo)
    {
        ASSERT_EQ(Press(vFrom).nCode, InteractionResult::Capture);
        ASSERT_EQ(m_pUI->GetDragState(), UI::ScreenLine);
        m_pUI->OnMouseDrag(Event(vTo));
        EXPECT_EQ(m_pUI->GetLineStart(), vFrom);
        EXPECT_EQ(m_pUI->GetLineEnd(), vTo);
        EXPECT_EQ(m_pUI->OnMouseUp(Event(vTo)).nCode, InteractionResult::Handled);
        EXPECT_EQ(m_pUI->GetDragState(), UI::Idle);
    }
    /// Where the pixel ray through the screen point meets z = 0.
    Vector3f OnSquare(const Vector2f& vPixel) const
    {
        Vector3f o, d;
        m_pCamera->GetPixelRay(vPixel[0], vPixel[1], o, d, false);
        return o + d * (-o[2] / d[2]);
    }
    Vector3f Normal() const { return m_pTool->ITransformable_GetFrame().GetAxis(2); }

    std::shared_ptr<SceneUIContext> m_pContext = std::make_shared<SceneUIContext>("Fennic");
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<xgm::Camera> m_pCamera = std::make_shared<xgm::Camera>();
    std::shared_ptr<test::RecordingTransformable> m_pTool;
    std::shared_ptr<UI> m_pUI;
};

class PlaneToolUITest : public PlaneToolUIRig, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override { Build(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(CutAndMirror, PlaneToolUITest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Mirror" : "Cut"; });

TEST_P(PlaneToolUITest, BindsTheGizmoAndAFlipOnlySideHandle)
{
    ASSERT_NE(m_pUI->GetTransformWidget(), nullptr);
    ASSERT_NE(m_pUI->GetSideWidget(), nullptr);
    EXPECT_EQ(m_pUI->GetTransformWidget()->GetFrameMode(), 1);
    EXPECT_FALSE(m_pUI->GetSideWidget()->ShowOffsetArrow());
    EXPECT_TRUE(m_pUI->GetSideWidget()->ShowFlipArrow());
    EXPECT_EQ(m_pUI->GetDragState(), UI::Idle);
}

TEST_P(PlaneToolUITest, ClickWithoutMotionKeepsTheRotationAndMovesTheOriginToTheSurface)
{
    const Wm4::Matrix3f mBefore = m_pTool->m_mRotation;
    const Vector2f p = ToPixel(Vector3f(0.3f, 0.4f, 0.0f));
    Gesture(p, p);
    EXPECT_EQ(m_pUI->GetLastSampleCount(), 25);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(m_pTool->m_mRotation(r, c), mBefore(r, c));
    // The octree's ray hits lie within a tenth of a pixel (0.001) of the exact point.
    EXPECT_NEAR((m_pTool->m_vOrigin - OnSquare(p)).Length(), 0.0f, 1e-3f);
    EXPECT_EQ(m_pTool->Count("EndInteraction"), 1);
}

TEST_P(PlaneToolUITest, DragAcrossUsesTheMeanOfTheHitsOnly)
{
    // From x = -1.9 (off the square) to x = 1.1 (off), 0.2 up: 25 samples 0.12 apart.
    const Vector2f vFrom = ToPixel(Vector3f(-1.9f, 0.2f, 0.0f));
    const Vector2f vTo = ToPixel(Vector3f(1.1f, 0.2f, 0.0f));
    Vector3f vSum(0, 0, 0);
    int nHits = 0;
    for (int j = 0; j < 25; ++j) {
        const float t = static_cast<float>(j) / 25.0f;
        const Vector3f q = OnSquare(vFrom * (1.0f - t) + vTo * t);
        if (std::fabs(q[0]) <= 1.0f && std::fabs(q[1]) <= 1.0f) {
            vSum += q;
            ++nHits;
        }
    }
    ASSERT_GT(nHits, 10);
    Gesture(vFrom, vTo);
    EXPECT_NEAR((m_pTool->m_vOrigin - vSum / static_cast<float>(nHits)).Length(), 0.0f, 1e-3f);
    EXPECT_GT(m_pTool->m_vOrigin[0], -0.1f) << "not the line's midpoint (-0.4)";
    // The line runs along +X seen down -Z: the normal is +X x -Z = +Y.
    EXPECT_NEAR((Normal() - Vector3f(0, 1, 0)).Length(), 0.0f, 1e-5f);

    Gesture(vTo, vFrom);
    EXPECT_NEAR((Normal() - Vector3f(0, -1, 0)).Length(), 0.0f, 1e-5f) << "the reversed line flips the normal";
}

TEST_P(PlaneToolUITest, OrthographicPlaneHoldsTheViewDirectionAndTheLine)
{
    const Vector2f vFrom = ToPixel(Vector3f(-0.6f, -0.3f, 0.0f));
    const Vector2f vTo = ToPixel(Vector3f(0.5f, 0.7f, 0.0f));
    Gesture(vFrom, vTo);
    const Vector3f n = Normal();
    Vector3f d = OnSquare(vTo) - OnSquare(vFrom);
    d.Normalize();
    EXPECT_NEAR(n.Dot(Vector3f(0, 0, -1)), 0.0f, 1e-5f);
    EXPECT_NEAR(n.Dot(d), 0.0f, 5e-3f);  // the hits' own error (see above) over a line 1.5 long
    EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
}

TEST_P(PlaneToolUITest, PerspectivePlaneHoldsBothPointerRays)
{
    m_pCamera->SetPerspectiveEnabled(true);
    m_pTool->m_vOrigin = Vector3f(9.0f, 9.0f, 0.0f);  // the widgets away from the line
    // A line away from the screen centre: the plane through the eye is tilted.
    const Vector2f vFrom(192.0f, 196.0f), vTo(208.0f, 193.0f);  // the square spans 190..210
    Gesture(vFrom, vTo);
    ASSERT_GT(m_pTool->ChangeCount(), 0);
    const Vector3f n = Normal();
    Vector3f oa, ob, a, b;
    m_pCamera->GetPixelRay(vFrom[0], vFrom[1], oa, a, false);
    m_pCamera->GetPixelRay(vTo[0], vTo[1], ob, b, false);
    EXPECT_NEAR(n.Dot(a), 0.0f, 1e-5f);
    EXPECT_NEAR(n.Dot(b), 0.0f, 1e-5f);
    EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
}

TEST_P(PlaneToolUITest, DragOverEmptySpaceChangesNothing)
{
    Gesture(ToPixel(Vector3f(1.2f, 1.2f, 0.0f)), ToPixel(Vector3f(1.9f, -1.9f, 0.0f)));
    EXPECT_TRUE(m_pTool->m_vCalls.empty());
    EXPECT_EQ(m_pUI->GetLastSampleCount(), 0);
}

// A line that starts on the square near its right edge and runs 30 units to
// the right: only the first samples hit, so the overlap decides how dense the
// sampling must be to hit twice.
struct DensityCase
{
    float fStartX;
    int nExpectedSamples;  // 0: no attempt hits twice, nothing changes
};

class PlaneToolUIDensityTest : public PlaneToolUIRig, public ::testing::WithParamInterface<DensityCase>
{
protected:
    void SetUp() override { Build(false); }  // the fit is the same code in both UIs
};

TEST_P(PlaneToolUIDensityTest, SamplesTwentyFiveThenFourTimesMoreUpTo1600)
{
    const DensityCase c = GetParam();
    const Vector2f vFrom(200.0f + 100.0f * c.fStartX, 150.0f);
    const Vector2f vTo = vFrom + Vector2f(3000.0f, 0.0f);
    Gesture(vFrom, vTo);
    EXPECT_EQ(m_pUI->GetLastSampleCount(), c.nExpectedSamples);
    EXPECT_EQ(m_pTool->ChangeCount() > 0, c.nExpectedSamples > 0);
}

INSTANTIATE_TEST_SUITE_P(Overlaps, PlaneToolUIDensityTest,
                         ::testing::Values(DensityCase{-0.9f, 25}, DensityCase{0.5f, 100}, DensityCase{0.9f, 400},
                                           DensityCase{0.97f, 1600}, DensityCase{0.995f, 0}));

TEST_P(PlaneToolUITest, EveryUnclaimedPressIsCaptured)
{
    // Off the square and off the widgets: a plain view would select here; this tool takes it.
    const InteractionResult result = Press(ToPixel(Vector3f(1.7f, 1.7f, 0.0f)));
    EXPECT_EQ(result.nCode, InteractionResult::Capture);
    EXPECT_EQ(result.pHandler.lock(), m_pUI);
    m_pUI->OnMouseUp(Event(ToPixel(Vector3f(1.7f, 1.7f, 0.0f))));
}

TEST_P(PlaneToolUITest, PressesOnTheGizmoOrTheFlipArrowNeverStartAGesture)
{
    // The gizmo's Y arrow (frame Y = world Y) 37 px above the origin.
    const Vector2f vArrow = ToPixel(m_pTool->m_vOrigin + Vector3f(0.0f, 0.37f, 0.0f));
    InteractionResult result = Press(vArrow);
    EXPECT_EQ(result.nCode, InteractionResult::Capture);
    EXPECT_EQ(result.pHandler.lock(), m_pUI->GetTransformWidget());
    EXPECT_EQ(m_pUI->GetDragState(), UI::Idle);
    m_pUI->GetTransformWidget()->OnMouseUp(Event(vArrow));

    // The flip arrow: 100 px out along frame X (away from the camera) and 100 px
    // back along frame Y, pointing along -normal (-X).
    const Vector2f vFlip = ToPixel(m_pTool->m_vOrigin + Vector3f(-0.1f, -1.0f, 0.0f));
    result = Press(vFlip);
    EXPECT_EQ(result.nCode, InteractionResult::Capture);
    EXPECT_EQ(result.pHandler.lock(), m_pUI->GetSideWidget());
    EXPECT_EQ(m_pUI->GetDragState(), UI::Idle);
    const Vector3f vNormal = Normal();
    m_pUI->GetSideWidget()->UpdateGeometry();
    m_pUI->GetSideWidget()->OnMouseUp(Event(vFlip));
    EXPECT_NEAR((Normal() + vNormal).Length(), 0.0f, 1e-5f) << "the flip reverses the normal";
}

// The mirror UI remaps the pivot's axes on the first click; the cut UI takes them as they are.
TEST_P(PlaneToolUITest, PivotClickSnapsThePlane)
{
    const bool bMirror = GetParam();
    auto pPivot = std::make_shared<PivotSO>();
    const Vector3f X(0, 1, 0), Y(0, 0, 1), Z(1, 0, 0);
    pPivot->SetFrame(xgm::Frame3f(Vector3f(1.5f, 1.5f, 0.0f), X, Y, Z));
    pPivot->SetRadius(0.2f);
    m_pContext->GetScene()->AddSceneObject(pPivot, false);
    const Vector2f p = ToPixel(Vector3f(1.5f, 1.5f, 0.0f));
    const InteractionResult result = Press(p);
    EXPECT_EQ(result.nCode, InteractionResult::Capture);
    EXPECT_EQ(m_pUI->GetDragState(), UI::PivotPress);
    EXPECT_EQ(m_pUI->OnMouseDrag(Event(p + Vector2f(3, 3))).nCode, InteractionResult::Handled);
    EXPECT_EQ(m_pTool->ChangeCount(), 0) << "a drag on a pivot moves nothing";
    EXPECT_EQ(m_pUI->OnMouseUp(Event(p)).nCode, InteractionResult::Handled);
    EXPECT_EQ(m_pUI->GetDragState(), UI::Idle);

    const xgm::Frame3f f = m_pTool->ITransformable_GetFrame();
    EXPECT_NEAR((f.GetOrigin() - Vector3f(1.5f, 1.5f, 0.0f)).Length(), 0.0f, 1e-6f);
    if (bMirror) {
        EXPECT_NEAR((f.GetAxis(2) + X).Length(), 0.0f, 1e-6f);
        EXPECT_NEAR((f.GetAxis(0) + Y).Length(), 0.0f, 1e-6f);
        EXPECT_NEAR((f.GetAxis(1) - Z).Length(), 0.0f, 1e-6f);
    } else {
        EXPECT_NEAR(std::fabs(f.GetAxis(1).Dot(Y)), 1.0f, 1e-6f) << "snap mode 1: frame Y follows the pivot's Y";
    }
}

TEST_F(PlaneToolUIRig, EachUIRefusesTheOtherTool)
{
    Build(true);
    m_pUI->Shutdown();
    auto pCut = std::make_shared<FakeCutTool>();
    auto pMirrorUI = std::make_shared<MirrorToolUI>();
    xgm::DebugOutputCapture debug;
    pMirrorUI->BindToTool(pCut, m_pManager);
    EXPECT_NE(debug.Text().find("lgASSERT FAILED - [Src/fennic/libgui/MirrorToolUI:"), std::string::npos)
        << debug.Text();
    EXPECT_EQ(pMirrorUI->GetTransformable(), nullptr);
    EXPECT_EQ(pMirrorUI->GetTransformWidget(), nullptr);
    // Without a tool every press is captured as a gesture that changes nothing.
    pMirrorUI->OnMouseDown(Event(Vector2f(200, 200)));
    pMirrorUI->OnMouseUp(Event(Vector2f(200, 200)));
    pMirrorUI->Shutdown();
}

// Plane Cut on a face selection: its UI bound to the real tool, active on the
// square's box with every face selected (the plane starts through the box's
// centre with normal +Y).
class FacePlanarCutToolUITest : public PlaneToolUIRig
{
protected:
    void SetUp() override
    {
        BuildView();
        auto pSurface = test::MakeBoxSurface(Vector3f(-1.0f, -1.0f, -0.5f), Vector3f(1.0f, 1.0f, 0.0f));
        pSurface->UpdateSpatialStructures(false, false, false);
        m_pObject = std::make_shared<MeshSO>();
        m_pObject->SetSurface(pSurface);
        m_pContext->GetScene()->AddSceneObject(m_pObject, false);
        std::set<int> all;
        for (auto it = pSurface->GetMesh()->TrianglesBegin(); it != pSurface->GetMesh()->TrianglesEnd(); ++it) {
            all.insert(static_cast<int>(*it));
        }
        m_pCutTool = std::make_shared<FacePlanarCutTool>();
        m_pCutTool->SetToolManager(m_pManager);
        m_pCutTool->SetTarget(m_pObject);
        m_pCutTool->SetSelectedTriangles(all);
        ASSERT_TRUE(m_pCutTool->Activate());
        m_pUI = std::make_shared<FacePlanarCutToolUI>();
        m_pUI->BindToTool(m_pCutTool, m_pManager);
        ASSERT_EQ(m_pUI->GetTransformable(), m_pCutTool);
    }
    void TearDown() override
    {
        if (m_pUI != nullptr) m_pUI->Shutdown();
        if (m_pCutTool != nullptr) m_pCutTool->Deactivate();
        m_pContext->Shutdown();
        m_pUI.reset();
    }

    std::shared_ptr<MeshSO> m_pObject;
    std::shared_ptr<FacePlanarCutTool> m_pCutTool;
};

// Each row: the buttons held. Whatever they are, a press no widget takes
// starts a line, and a click moves the plane onto the surface point unturned.
TEST_F(FacePlanarCutToolUITest, AnyButtonStartsALineAndAClickMovesThePlaneUnturnedOntoTheSurface)
{
    struct Row
    {
        bool bLeft, bMiddle, bRight;
        Vector3f vOnSurface;
    };
    const Row rows[] = {{true, false, false, Vector3f(-0.6f, -0.55f, 0.0f)},
                        {false, true, false, Vector3f(-0.7f, 0.45f, 0.0f)},
                        {false, false, true, Vector3f(0.55f, -0.65f, 0.0f)}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.bLeft << row.bMiddle << row.bRight);
        const Wm4::Matrix3f mBefore = m_pCutTool->ITransformable_GetRotation();
        const Vector2f p = ToPixel(row.vOnSurface);
        m_pUI->GetTransformWidget()->UpdateGeometry();
        m_pUI->GetSideWidget()->UpdateGeometry();
        const InteractionResult result = m_pUI->OnMouseDown(Event(p, row.bLeft, row.bMiddle, row.bRight));
        EXPECT_EQ(result.nCode, InteractionResult::Capture);
        EXPECT_EQ(result.pHandler.lock(), m_pUI);
        EXPECT_EQ(m_pUI->GetDragState(), UI::ScreenLine);
        EXPECT_EQ(m_pUI->OnMouseUp(Event(p, row.bLeft, row.bMiddle, row.bRight)).nCode,
                  InteractionResult::Handled);
        EXPECT_EQ(m_pUI->GetDragState(), UI::Idle);
        const xgm::Frame3f frame = m_pCutTool->ITransformable_GetFrame();
        // The pixel's ray lands within a pixel (0.01) of the point.
        EXPECT_NEAR((frame.GetOrigin() - row.vOnSurface).Length(), 0.0f, 0.015f);
        EXPECT_NEAR(frame.GetOrigin().Z(), 0.0f, 1e-5f);
        EXPECT_EQ(m_pCutTool->ITransformable_GetRotation(), mBefore) << "not turned";
        EXPECT_NEAR((m_pCutTool->GetPlaneCut()->GetPlaneFrame().GetOrigin() - frame.GetOrigin()).Length(), 0.0f,
                    1e-6f)
            << "the operator cuts on the moved plane";
    }
}

// A line across the square in this orthographic view: the plane holds the
// view direction (-Z) and the line's screen direction (+X), its normal their
// cross product, through the mean of the hits.
TEST_F(FacePlanarCutToolUITest, ALineAcrossTheTargetStandsThePlaneAlongIt)
{
    const Vector2f vFrom = ToPixel(Vector3f(-1.6f, -0.6f, 0.0f)), vTo = ToPixel(Vector3f(1.4f, -0.6f, 0.0f));
    Gesture(vFrom, vTo);
    EXPECT_EQ(m_pUI->GetLastSampleCount(), 25);
    const xgm::Frame3f frame = m_pCutTool->ITransformable_GetFrame();
    EXPECT_NEAR((frame.GetAxis(2) - Vector3f(0.0f, 1.0f, 0.0f)).Length(), 0.0f, 1e-4f);
    EXPECT_NEAR(frame.GetOrigin().Y(), OnSquare(vFrom).Y(), 1e-4f);
    EXPECT_NEAR(frame.GetOrigin().Z(), 0.0f, 1e-5f);
    EXPECT_GT(frame.GetOrigin().X(), -1.0f);
    EXPECT_LT(frame.GetOrigin().X(), 1.0f);

    // A line off the target leaves the plane where it is.
    Gesture(ToPixel(Vector3f(-1.9f, 1.5f, 0.0f)), ToPixel(Vector3f(1.9f, 1.5f, 0.0f)));
    EXPECT_EQ(m_pUI->GetLastSampleCount(), 0);
    EXPECT_EQ(m_pCutTool->ITransformable_GetFrame().GetOrigin(), frame.GetOrigin());
}

}  // namespace
}  // namespace fc
