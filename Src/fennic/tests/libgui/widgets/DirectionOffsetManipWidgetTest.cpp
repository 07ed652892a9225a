// The direction-offset widget against a recording target and an orthographic
// camera of 0.01 units per pixel (400 x 400 pixels over -2..2) looking along
// -Y with Z up, so that the default axis (the target frame's Z) runs up the
// screen: the flip click and its exactness, releases off the arrow, the
// offset drag, the option flags, edge-on fading, Shift keys, and the side
// location the cut and mirror UIs give it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "SceneGraph/Camera.h"
#include "TransformGizmoTestUtil.h"
#include "libgui/toolui/SideManipLocation.h"
#include "libgui/widgets/DirectionOffsetManipWidget.h"
#include "platform/DebugOutput.h"
#include "core/InputEvent.h"
#include "wm4/Wm4Matrix3.h"

namespace fc {
namespace {

using test::RecordingTransformable;
using Wm4::Vector2f;
using Wm4::Vector3f;
using DOW = DirectionOffsetManipWidget;

std::set<int> IdsOf(const xgm::GeometrySet& set)
{
    std::set<int> ids;
    for (const auto& t : set.GetTriangles()) ids.insert(t.nID);
    for (const auto& q : set.GetQuads()) ids.insert(q.nID);
    for (const auto& f : set.GetFans()) ids.insert(f.nID);
    for (const auto& s : set.GetStrips()) ids.insert(s.nID);
    for (const auto& s : set.GetSegments()) ids.insert(s.nID);
    for (const auto& l : set.GetLineLoops()) ids.insert(l.nID);
    ids.erase(0);
    return ids;
}

bool SameMatrix(const Wm4::Matrix3f& a, const Wm4::Matrix3f& b)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (a(r, c) != b(r, c)) return false;
    return true;
}

/// A target that has no frame.
class FramelessTransformable : public RecordingTransformable
{
public:
    bool ITransformable_HasFrame() override { return false; }
};

class DirectionOffsetManipWidgetTest : public ::testing::Test
{
protected:
    static constexpr int kSize = 400;

    void SetUp() override
    {
        m_pCamera = std::make_shared<xgm::Camera>();
        m_pCamera->SetViewport(0, 0, kSize, kSize);
        m_pCamera->SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
        m_pCamera->SetPerspectiveEnabled(false);
        m_pCamera->SetOrthographicBase(-1.0f, 1.0f, 1.0f, -1.0f);
        LookAlong(Vector3f(0.0f, -1.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));
        m_pTarget = std::make_shared<RecordingTransformable>();
        m_pTarget->m_vOrigin = Vector3f(0.3f, 0.0f, 0.2f);
        MakeWidget(false, true);
    }

    // Configured the way the tool UIs do it.
    void MakeWidget(bool bOffset, bool bFlip)
    {
        m_pWidget = std::make_shared<DOW>();
        m_pWidget->SetCamera(m_pCamera);
        m_pWidget->SetOptionFlags(bOffset, bFlip);
        m_pWidget->SetTarget(m_pTarget);
    }

    void LookAlong(const Vector3f& vView, const Vector3f& vUp)
    {
        Vector3f z = vView;
        z.Normalize();
        Vector3f y = vUp - z * vUp.Dot(z);
        y.Normalize();
        const Vector3f x = y.Cross(z);
        m_pCamera->SetFrameImmediate(z * -10.0f, x, y, z);
    }

    Vector2f ToPixel(const Vector3f& p) const
    {
        Vector2f vScreen;
        m_pCamera->WorldToScreen(p, vScreen);
        return Vector2f(std::floor(vScreen[0]), std::floor(static_cast<float>(kSize) - vScreen[1]));
    }

    static MouseEvent Event(const Vector2f& vPixel)
    {
        MouseEvent event(vPixel[0], vPixel[1]);
        event.bLeft = true;
        return event;
    }

    // A press as the view makes it: after a drawn frame.
    InteractionResult Press(const Vector2f& vPixel)
    {
        m_pWidget->UpdateGeometry();
        return m_pWidget->OnMouseDown(Event(vPixel));
    }
    void Release(const Vector2f& vPixel)
    {
        m_pWidget->UpdateGeometry();
        m_pWidget->OnMouseUp(Event(vPixel));
    }

    // 10 pixels beyond the arrow base along -Z (flip arrow) and 30 pixels along +Z (offset arrow).
    Vector2f FlipPixel() const { return ToPixel(m_pTarget->m_vOrigin - Vector3f(0, 0, 0.1f)); }
    Vector2f OffsetPixel() const { return ToPixel(m_pTarget->m_vOrigin + Vector3f(0, 0, 0.3f)); }

    void Click(const Vector2f& vPixel)
    {
        Press(vPixel);
        Release(vPixel);
    }

    std::shared_ptr<xgm::Camera> m_pCamera;
    std::shared_ptr<RecordingTransformable> m_pTarget;
    std::shared_ptr<DOW> m_pWidget;
};

TEST_F(DirectionOffsetManipWidgetTest, StartsWithAxisZAndBothArrows)
{
    DOW widget;
    EXPECT_EQ(widget.GetAxisIndex(), 2);
    EXPECT_TRUE(widget.ShowOffsetArrow());
    EXPECT_TRUE(widget.ShowFlipArrow());
    EXPECT_EQ(widget.GetActiveHandle(), DOW::NoHandle);
}

TEST_F(DirectionOffsetManipWidgetTest, FlipClickTurnsHalfAboutYAndTwiceRestoresExactly)
{
    m_pWidget->UpdateGeometry();
    EXPECT_EQ(IdsOf(m_pWidget->GetGeometry()), std::set<int>{DOW::FlipArrow});

    const InteractionResult press = Press(FlipPixel());
    EXPECT_EQ(press.nCode, InteractionResult::Capture);
    EXPECT_EQ(m_pWidget->GetActiveHandle(), DOW::FlipArrow);
    EXPECT_EQ(m_pTarget->ChangeCount(), 0) << "the press changes nothing";
    Release(FlipPixel());
    EXPECT_EQ(m_pWidget->GetActiveHandle(), DOW::NoHandle);

    Wm4::Matrix3f expected = Wm4::Matrix3f::IDENTITY;
    expected(0, 0) = -1.0f;
    expected(2, 2) = -1.0f;
    EXPECT_TRUE(SameMatrix(m_pTarget->m_mRotation, expected));
    EXPECT_EQ(m_pTarget->Count("SetRotation"), 1);
    EXPECT_EQ(m_pTarget->Count("EndInteraction"), 1);
    EXPECT_EQ(m_pTarget->Count("SetOrigin"), 0);

    // The frame's Z now points down the screen, so the flip arrow points up.
    Click(ToPixel(m_pTarget->m_vOrigin + Vector3f(0, 0, 0.1f)));
    EXPECT_TRUE(SameMatrix(m_pTarget->m_mRotation, Wm4::Matrix3f::IDENTITY));
    EXPECT_EQ(m_pTarget->Count("EndInteraction"), 2);
}

TEST_F(DirectionOffsetManipWidgetTest, FlipOfATurnedFrameIsAHalfTurnAboutItsThirdAxis)
{
    // Frame turned 30 degrees about world Z: its Z still runs up the screen.
    const float a = 30.0f * 3.14159265f / 180.0f;
    m_pTarget->m_mRotation = Wm4::Matrix3f(Vector3f(0, 0, 1), a);
    const xgm::Frame3f before = m_pTarget->ITransformable_GetFrame();
    Click(FlipPixel());
    const xgm::Frame3f after = m_pTarget->ITransformable_GetFrame();
    for (int i = 0; i < 3; ++i) {
        const float fSign = i == 1 ? 1.0f : -1.0f;
        EXPECT_NEAR((after.GetAxis(i) - before.GetAxis(i) * fSign).Length(), 0.0f, 1e-6f) << "axis " << i;
    }
    Click(ToPixel(m_pTarget->m_vOrigin + Vector3f(0, 0, 0.1f)));
    const xgm::Frame3f back = m_pTarget->ITransformable_GetFrame();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR((back.GetAxis(i) - before.GetAxis(i)).Length(), 0.0f, 1e-6f) << "axis " << i;
    }
}

TEST_F(DirectionOffsetManipWidgetTest, AxisIndexOneFlipsAboutX)
{
    m_pWidget->SetAxisIndex(1);
    // Frame Y must lie in the screen: turn the frame so that its Y runs up (world Z).
    m_pTarget->m_mRotation = Wm4::Matrix3f(Vector3f(1, 0, 0), 3.14159265f / 2.0f);
    Click(FlipPixel());
    ASSERT_EQ(m_pTarget->Count("SetRotation"), 1);
    const xgm::Frame3f after = m_pTarget->ITransformable_GetFrame();
    EXPECT_NEAR((after.GetAxisX() - Vector3f(1, 0, 0)).Length(), 0.0f, 1e-6f);
    EXPECT_NEAR((after.GetAxisY() - Vector3f(0, 0, -1)).Length(), 0.0f, 1e-6f);
}

TEST_F(DirectionOffsetManipWidgetTest, ReleaseOffTheFlipArrowDoesNothing)
{
    Press(FlipPixel());
    ASSERT_EQ(m_pWidget->GetActiveHandle(), DOW::FlipArrow);
    m_pWidget->OnMouseDrag(Event(Vector2f(10, 10)));
    Release(Vector2f(10, 10));
    EXPECT_EQ(m_pWidget->GetActiveHandle(), DOW::NoHandle);
    EXPECT_TRUE(m_pTarget->m_vCalls.empty());
    EXPECT_TRUE(SameMatrix(m_pTarget->m_mRotation, Wm4::Matrix3f::IDENTITY));
}

TEST_F(DirectionOffsetManipWidgetTest, HiddenOffsetArrowCannotBePressed)
{
    const InteractionResult result = Press(OffsetPixel());
    EXPECT_EQ(result.nCode, InteractionResult::NotHandled);
    EXPECT_EQ(m_pWidget->GetActiveHandle(), DOW::NoHandle);
    float fDistance = -1.0f;
    EXPECT_FALSE(m_pWidget->HitTest(OffsetPixel()[0], OffsetPixel()[1], fDistance));
    EXPECT_EQ(fDistance, 0.0f);
    EXPECT_TRUE(m_pWidget->HitTest(FlipPixel()[0], FlipPixel()[1], fDistance));
    EXPECT_NEAR(fDistance, 9.0f, 1e-3f);  // from the near plane, 1 in front of the eye
}

TEST_F(DirectionOffsetManipWidgetTest, OffsetDragKeepsTheGrabbedPointUnderTheCursor)
{
    MakeWidget(true, true);
    m_pWidget->UpdateGeometry();
    EXPECT_EQ(IdsOf(m_pWidget->GetGeometry()), (std::set<int>{DOW::OffsetArrow, DOW::FlipArrow}));
    const Vector3f vStart = m_pTarget->m_vOrigin;
    const Vector2f vPress = OffsetPixel();
    ASSERT_EQ(Press(vPress).nCode, InteractionResult::Capture);
    ASSERT_EQ(m_pWidget->GetActiveHandle(), DOW::OffsetArrow);
    EXPECT_EQ(m_pTarget->ChangeCount(), 0);
    // 40 px up and 25 px sideways: only the part along the axis counts.
    m_pWidget->OnMouseDrag(Event(vPress + Vector2f(25, -40)));
    EXPECT_NEAR((m_pTarget->m_vOrigin - (vStart + Vector3f(0, 0, 0.4f))).Length(), 0.0f, 1e-4f);
    m_pWidget->OnMouseDrag(Event(vPress + Vector2f(0, 10)));
    EXPECT_NEAR((m_pTarget->m_vOrigin - (vStart + Vector3f(0, 0, -0.1f))).Length(), 0.0f, 1e-4f);
    m_pWidget->OnMouseUp(Event(vPress + Vector2f(0, 10)));
    EXPECT_EQ(m_pTarget->Count("SetOrigin"), 2);
    EXPECT_EQ(m_pTarget->Count("EndInteraction"), 1);
    EXPECT_EQ(m_pTarget->Count("SetRotation"), 0);
}

TEST_F(DirectionOffsetManipWidgetTest, AxisTowardTheCameraHidesBothArrows)
{
    MakeWidget(true, true);
    m_pTarget->m_vOrigin = Vector3f(0, 0, 0);  // on the view line: d is the view direction
    struct Case
    {
        float fDegrees;  // tilt of the view away from the axis
        bool bDrawn;
    };
    // 1 - cos: 0.0011 hidden; 0.0038 (5 degrees) hidden; 0.0254 (13 degrees) fading; 40 degrees full.
    for (const Case& c : {Case{2.7f, false}, Case{5.0f, false}, Case{13.0f, true}, Case{40.0f, true}}) {
        const float a = c.fDegrees * 3.14159265f / 180.0f;
        LookAlong(Vector3f(std::sin(a), 0.0f, -std::cos(a)), Vector3f(0, 1, 0));
        m_pWidget->UpdateGeometry();
        EXPECT_EQ(IdsOf(m_pWidget->GetGeometry()).empty(), !c.bDrawn) << c.fDegrees;
    }
}

TEST_F(DirectionOffsetManipWidgetTest, ShiftIsClaimedOnlyWhileAnArrowIsHeld)
{
    EXPECT_EQ(m_pWidget->OnKeyEvent(KeyEvent(KeyEvent::ShiftPressed)).nCode, InteractionResult::NotHandled);
    Press(FlipPixel());
    EXPECT_EQ(m_pWidget->OnKeyEvent(KeyEvent(KeyEvent::ShiftPressed)).nCode, InteractionResult::Handled);
    EXPECT_EQ(m_pWidget->OnKeyEvent(KeyEvent(KeyEvent::ShiftReleased)).nCode, InteractionResult::Handled);
    EXPECT_EQ(m_pWidget->OnKeyEvent(KeyEvent('a')).nCode, InteractionResult::NotHandled);
}

TEST_F(DirectionOffsetManipWidgetTest, FramelessTargetIsReportedAndUsesTheIdentityFrame)
{
    auto pFrameless = std::make_shared<FramelessTransformable>();
    pFrameless->m_mRotation = Wm4::Matrix3f(Vector3f(0, 0, 1), 1.0f);  // ignored: no frame
    xgm::DebugOutputCapture debug;
    m_pWidget->SetTarget(pFrameless);
    EXPECT_NE(debug.Text().find("lgASSERT FAILED - [Src/fennic/tools/DirectionOffsetManipWidget:"),
              std::string::npos)
        << debug.Text();
    m_pTarget = pFrameless;
    Click(FlipPixel());
    ASSERT_EQ(pFrameless->Count("SetRotation"), 1);
    // Q about the identity frame's Y, applied after the target's rotation.
    Wm4::Matrix3f q = Wm4::Matrix3f::IDENTITY;
    q(0, 0) = -1.0f;
    q(2, 2) = -1.0f;
    EXPECT_TRUE(SameMatrix(pFrameless->m_mRotation, q * Wm4::Matrix3f(Vector3f(0, 0, 1), 1.0f)));
}

// The side location: O + s X - s Y with s the world length of 100 pixels at O.
TEST_F(DirectionOffsetManipWidgetTest, SideLocationSitsHundredPixelsOutAndBack)
{
    for (const bool bPerspective : {false, true}) {
        m_pCamera->SetPerspectiveEnabled(bPerspective);
        m_pTarget->m_vOrigin = Vector3f(0.5f, -1.0f, 0.25f);
        m_pTarget->m_mRotation = Wm4::Matrix3f(Vector3f(1, 1, 1) / std::sqrt(3.0f), 0.7f);
        auto pLocation = std::make_shared<SideManipLocation>(m_pCamera, m_pTarget, 100.0f);
        const xgm::Frame3f frame = m_pTarget->ITransformable_GetFrame();
        const float s = m_pCamera->PixelsToWorldLength(frame.GetOrigin(), 100.0f, true);
        if (!bPerspective) {
            EXPECT_NEAR(s, 1.0f, 1e-5f);  // 0.01 per pixel
        }
        const Vector3f vExpected = frame.GetOrigin() + frame.GetAxisX() * s - frame.GetAxisY() * s;
        EXPECT_NEAR((pLocation->GetLocation() - vExpected).Length(), 0.0f, 1e-5f) << bPerspective;

        // The widget's arrows start there: its pixel size is measured at the location.
        m_pWidget->SetLocation(pLocation);
        m_pWidget->UpdateGeometry();
        EXPECT_NEAR(m_pWidget->GetPixelSize(),
                    m_pCamera->PixelsToWorldLength(vExpected, 100.0f, true) / 100.0f, 1e-7f);
    }
}

// A plane seen face on, its origin on the view axis and the camera's
// target: the side location stays 100 pixels out along the plane's X and 100
// pixels back along its Y on screen as the view zooms in and out (within the
// pixel the screen positions are rounded to).
TEST_F(DirectionOffsetManipWidgetTest, SideLocationKeepsItsPixelDistanceAtEveryZoom)
{
    struct Row
    {
        bool bPerspective;
        float fZoom;
        float fTolerance;  // pixels
    };
    const Row rows[] = {{true, 0.0f, 1.5f},   {true, 6.0f, 1.5f},   {true, 9.0f, 1.5f},  {true, -3.0f, 1.5f},
                        {true, -40.0f, 1.5f}, {false, 0.0f, 1.5f},  {false, 2.0f, 1.5f}, {false, 6.0f, 1.5f},
                        {false, 9.0f, 1.5f},  {false, -3.0f, 1.5f}, {false, -40.0f, 1.5f}};
    for (const Row& row : rows) {
        SetUp();  // a fresh camera
        // Looking at the origin from 10 units, so that zooming moves along the
        // view and the orthographic zoom matches the target's distance.
        m_pCamera->SetPerspectiveEnabled(true);
        m_pCamera->SetFrame(Vector3f(0.0f, 10.0f, 0.0f), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0));
        m_pCamera->SetPerspectiveEnabled(row.bPerspective);
        m_pCamera->Zoom(row.fZoom);
        m_pTarget->m_vOrigin = Vector3f(0.0f, 0.0f, 0.0f);
        m_pTarget->m_mRotation = Wm4::Matrix3f(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0), true);
        const auto pLocation = std::make_shared<SideManipLocation>(m_pCamera, m_pTarget, 100.0f);
        const Vector2f o = ToPixel(m_pTarget->m_vOrigin);
        const Vector2f x = ToPixel(m_pTarget->m_vOrigin + Vector3f(0.5f, 0.0f, 0.0f));
        const Vector2f y = ToPixel(m_pTarget->m_vOrigin + Vector3f(0.0f, 0.0f, 0.5f));
        const Vector2f l = ToPixel(pLocation->GetLocation());
        // The offset split along the screen directions of the plane's X and Y.
        Vector2f ux = x - o, uy = y - o;
        ux.Normalize();
        uy.Normalize();
        EXPECT_NEAR((l - o).Dot(ux), 100.0f, row.fTolerance) << row.bPerspective << " zoom " << row.fZoom;
        EXPECT_NEAR((l - o).Dot(uy), -100.0f, row.fTolerance) << row.bPerspective << " zoom " << row.fZoom;
    }
}

TEST_F(DirectionOffsetManipWidgetTest, FlipArrowFollowsTheLocation)
{
    m_pTarget->m_vOrigin = Vector3f(0, 0, 0);
    m_pWidget->SetLocation(std::make_shared<SideManipLocation>(m_pCamera, m_pTarget, 100.0f));
    // Location (1, -1 along Y, 0): on screen 100 px right of the origin.
    const Vector2f vAtOrigin = ToPixel(Vector3f(0, 0, -0.1f));
    const Vector2f vBeside = ToPixel(Vector3f(1.0f, 0, -0.1f));
    EXPECT_EQ(Press(vAtOrigin).nCode, InteractionResult::NotHandled);
    Release(vAtOrigin);
    Click(vBeside);
    EXPECT_EQ(m_pTarget->Count("SetRotation"), 1);
}

}  // namespace
}  // namespace fc
