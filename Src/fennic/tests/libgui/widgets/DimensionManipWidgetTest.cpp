// The dimension widget against a source standing in for the measuring tool
// UI's, in a 400 x 300 viewport: the guide line or point sphere, the readout
// texts and where they stand (the widest ending 10 pixels from the right
// edge, extras 44 pixels below and above in grey), world units through a
// scaling transform, keys that move the ticks by one and are never handled,
// presses that are never handled, and nothing drawn while the source hides.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SceneGraph/Camera.h"
#include "TransformGizmoTestUtil.h"
#include "libgui/widgets/DimensionManipWidget.h"
#include "libgui/widgets/IDimensionSource.h"
#include "platform/GLRecorder.h"
#include "core/InputEvent.h"
#include "sys/Config.h"

namespace fc {
namespace {

using Wm4::Vector3f;
using DW = DimensionManipWidget;
using Color = xgm::GeometrySet::Color;

// Tests change the public fields and then ask the widget to update, which reads them back through
// the getters. The setters drop what they are given, so the widget can't alter the values under
// test.
class FakeDimensionSource : public IDimensionSource
{
public:
    xgm::Frame3f GetFrame() override { return m_Frame; }
    void SetFrame(const xgm::Frame3f&) override {}
    int GetDimensionType() override { return m_nType; }
    double GetDimension() override { return m_fValue; }
    void SetDimension(double) override {}
    xgm::Frame3f GetSecondFrame() override { return m_Second; }
    bool HasExtraValues() override { return m_bExtras; }
    double GetExtraValueA() override { return m_fA; }
    double GetExtraValueB() override { return m_fB; }
    bool IsVisible() override { return m_bVisible; }

    // With the default value of 1.5 along X, the measured end lies at x = 0.25 + 1.5 = 1.75.
    xgm::Frame3f m_Frame{Vector3f(0.25f, -0.5f, 0.0f)};
    xgm::Frame3f m_Second{Vector3f(1.0f, 0.5f, 0.0f)};
    int m_nType = LengthAlongX;
    double m_fValue = 1.5;
    bool m_bExtras = false;
    double m_fA = 0.25;
    double m_fB = 12.75;
    bool m_bVisible = true;
};

class DimensionManipWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Config is shared by the whole process, so the tick count is reset before each test; the
        // arrow key test leaves other values in it.
        Config::GetInstance()->SetTransformTranslateSnapTicks(4);
        m_pCamera = std::make_shared<xgm::Camera>();
        m_pCamera->SetViewport(0, 0, 400, 300);
        m_pCamera->SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
        // With perspective off, a pixel covers the same world length at any depth, which the pixel
        // sizes checked below rely on.
        m_pCamera->SetPerspectiveEnabled(false);
        m_pCamera->SetOrthographicBase(-1.0f, 1.0f, 1.0f, -1.0f);
        const Vector3f z(0, 0, -1), y(0, 1, 0);
        // Puts the camera at (0, 0, 10) looking down -Z. Its X axis, y cross z, is (-1, 0, 0) and
        // so points to the left of the screen.
        m_pCamera->SetFrameImmediate(z * -10.0f, y.Cross(z), y, z);
        m_pSource = std::make_shared<FakeDimensionSource>();
        // Configured the way the measuring tool UI does it.
        m_pWidget = std::make_shared<DW>();
        m_pWidget->SetCamera(m_pCamera);
        m_pWidget->SetSnapStep(1.0f);
        m_pWidget->SetSnappingEnabled(true);
        m_pWidget->SetSource(m_pSource);
    }

    // Rebuilds the labels and returns a reference into the widget's overlay, not a copy. Call it
    // again after changing the source, and don't rely on an earlier result across calls.
    const std::vector<xgm::GeometrySet::Label>& Readout()
    {
        m_pWidget->UpdateReadout();
        return m_pWidget->GetOverlay().GetLabels();
    }

    std::shared_ptr<xgm::Camera> m_pCamera;
    std::shared_ptr<FakeDimensionSource> m_pSource;
    std::shared_ptr<DW> m_pWidget;
};

TEST_F(DimensionManipWidgetTest, ValueReadoutStandsAtTheRightEdge)
{
    const auto& labels = Readout();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "1.50000");
    const float w = xgm::GeometrySet::MeasureText("1.50000", 24.0f);
    // The origin is the text's left end in viewport pixels: the text width and the 10 pixel margin
    // are taken off the 400 pixel width, and 150 is half the height.
    EXPECT_EQ(labels[0].frame.GetOrigin(), Vector3f(400.0f - w - 10.0f, 150.0f, 0.0f));
    EXPECT_EQ(labels[0].fHeight, 24.0f);
    EXPECT_EQ(labels[0].strokeColor, Color(0, 0, 0, 1));
    EXPECT_EQ(labels[0].backgroundColor, Color(0, 0, 0, 0.2f));
    EXPECT_EQ(labels[0].frame.GetRotation(), Wm4::Matrix3f::IDENTITY);
}

TEST_F(DimensionManipWidgetTest, ExtraValuesStandAboveAndBelowInGreyFromTheWidestStart)
{
    m_pSource->m_bExtras = true;
    const auto& labels = Readout();
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, "1.50000");
    EXPECT_EQ(labels[1].text, "0.25000");
    EXPECT_EQ(labels[2].text, "12.75000");
    // All three labels share one left edge, set by the widest text, so here an extra value decides
    // where the main one starts.
    const float w = xgm::GeometrySet::MeasureText("12.75000", 24.0f);
    // Guards the premise: if the main value were as wide, the positions below couldn't tell which
    // text had set the edge.
    ASSERT_GT(w, xgm::GeometrySet::MeasureText("1.50000", 24.0f));
    const float x = 400.0f - w - 10.0f;
    EXPECT_EQ(labels[0].frame.GetOrigin(), Vector3f(x, 150.0f, 0.0f));
    // 150 - 44 = 106 for the first extra value, and 150 + 44 = 194 for the second.
    EXPECT_EQ(labels[1].frame.GetOrigin(), Vector3f(x, 106.0f, 0.0f));
    EXPECT_EQ(labels[2].frame.GetOrigin(), Vector3f(x, 194.0f, 0.0f));
    EXPECT_EQ(labels[0].strokeColor, Color(0, 0, 0, 1));
    EXPECT_EQ(labels[1].strokeColor, Color(0.7f, 0.7f, 0.7f, 1));
    EXPECT_EQ(labels[2].strokeColor, Color(0.7f, 0.7f, 0.7f, 1));
}

TEST_F(DimensionManipWidgetTest, ReadoutIsInWorldUnits)
{
    struct Case
    {
        int nType;
        double fValue;
        const char* pExpected;
    };
    // world = 2 * local + (1, 2, 3)
    const Case cases[] = {
        {IDimensionSource::LengthAlongX, 1.5, "3.00000"},
        {IDimensionSource::ToSecondFrame, 0.0, "0.00000"},
        {IDimensionSource::Point, 7.0, "1.50000 1.00000 3.00000"},
    };
    // A length takes only the scale: 1.5 becomes 3, without the offset. A point takes both: 2 *
    // (0.25, -0.5, 0) + (1, 2, 3) = (1.5, 1, 3), and its value of 7 is ignored. The second-frame
    // case prints the source's 0 although the two origins are 1.25 apart, so the text comes from
    // GetDimension and not from the frames.
    m_pWidget->SetTransformFrame(std::make_shared<test::ScaledCoordinateXForm>(2.0f, Vector3f(1, 2, 3)));
    for (const Case& c : cases) {
        m_pSource->m_nType = c.nType;
        m_pSource->m_fValue = c.fValue;
        const auto& labels = Readout();
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].text, c.pExpected);
        const float w = xgm::GeometrySet::MeasureText(c.pExpected, 24.0f);
        EXPECT_EQ(labels[0].frame.GetOrigin(), Vector3f(400.0f - w - 10.0f, 150.0f, 0.0f));
    }
    // Matches none of the kinds the widget shows; the readout is then empty instead of keeping the
    // last text.
    m_pSource->m_nType = 7;
    EXPECT_TRUE(Readout().empty()) << "an unknown kind shows nothing";
}

TEST_F(DimensionManipWidgetTest, GuideRunsToTheMeasuredEndOrMarksThePoint)
{
    m_pWidget->UpdateGeometry();
    ASSERT_EQ(m_pWidget->GetGeometry().GetSegments().size(), 1u);
    const auto& along = m_pWidget->GetGeometry().GetSegments()[0];
    EXPECT_EQ(along.p0, Vector3f(0.25f, -0.5f, 0.0f));
    EXPECT_EQ(along.p1, Vector3f(1.75f, -0.5f, 0.0f)) << "the value along the frame's X";
    EXPECT_EQ(along.color0, Color(0.9f, 0.2f, 0.2f, 0.5f));
    // The far end is darker than the start, at the same half opacity.
    EXPECT_EQ(along.color1, Color(0.4f, 0.2f, 0.2f, 0.5f));
    EXPECT_EQ(along.nID, 0);

    m_pSource->m_nType = IDimensionSource::ToSecondFrame;
    m_pWidget->UpdateGeometry();
    // The line ends at the second frame's origin; the value of 1.5 plays no part in this kind.
    EXPECT_EQ(m_pWidget->GetGeometry().GetSegments()[0].p1, Vector3f(1.0f, 0.5f, 0.0f));

    m_pSource->m_nType = IDimensionSource::LengthAlongX;
    // A zero length still gives one segment with both ends at the same place, so code reading
    // segment 0 finds it.
    m_pSource->m_fValue = 0.0;
    m_pWidget->UpdateGeometry();
    EXPECT_EQ(m_pWidget->GetGeometry().GetSegments()[0].p1, m_pWidget->GetGeometry().GetSegments()[0].p0);

    m_pSource->m_nType = IDimensionSource::Point;
    m_pWidget->UpdateGeometry();
    EXPECT_TRUE(m_pWidget->GetGeometry().GetSegments().empty()) << "no line for a point";
    ASSERT_FALSE(m_pWidget->GetGeometry().GetFans().empty());
    // The first fan vertex is a pole on the sphere's surface, so its distance from the point is
    // the radius: 5 pixels of 0.01 units each.
    const Vector3f vPole = m_pWidget->GetGeometry().GetFanVertices()[0];
    EXPECT_NEAR((vPole - Vector3f(0.25f, -0.5f, 0.0f)).Length(), 5.0f * 0.01f, 1e-5f) << "5 pixels about the point";
}

TEST_F(DimensionManipWidgetTest, NothingCanBeGrabbed)
{
    m_pWidget->UpdateGeometry();
    MouseEvent event(200.0f, 200.0f);
    event.bLeft = true;
    // The guide's own pixel: drawn, but never a handle.
    float fDistance = 0.0f;
    // At 0.01 units a pixel, the guide's start (0.25, -0.5) lies 25 pixels right of and 50 below
    // the centre (200, 150), which gives (225, 200).
    EXPECT_FALSE(m_pWidget->HitTest(225.0f, 200.0f, fDistance));
    EXPECT_EQ(m_pWidget->OnMouseDown(event).nCode, InteractionResult::NotHandled);
    // Drag and release report Handled even though the press was refused, so their result says
    // nothing about whether a handle is held.
    EXPECT_EQ(m_pWidget->OnMouseDrag(event).nCode, InteractionResult::Handled);
    EXPECT_EQ(m_pWidget->OnMouseUp(event).nCode, InteractionResult::Handled);
}

// The ticks stay within 1 and 100: left from 1 and up from 100 change nothing. Keys are reported
// as not handled even when they did change the ticks.
TEST_F(DimensionManipWidgetTest, ArrowKeysMoveTheTicksByOneAndAreNeverHandled)
{
    struct KeyCase
    {
        int nStart;
        int nKey;
        int nExpected;
    };
    const KeyCase cases[] = {
        {4, KeyEvent::LeftArrow, 3},  {4, KeyEvent::DownArrow, 3}, {4, KeyEvent::RightArrow, 5},
        {4, KeyEvent::UpArrow, 5},    {1, KeyEvent::LeftArrow, 1}, {100, KeyEvent::UpArrow, 100},
        {7, KeyEvent::Delete, 7},
    };
    for (const KeyCase& c : cases) {
        m_pWidget->SetSnapTicks(c.nStart);
        EXPECT_EQ(m_pWidget->OnKeyEvent(KeyEvent(c.nKey)).nCode, InteractionResult::NotHandled);
        EXPECT_EQ(m_pWidget->GetSnapTicks(), c.nExpected) << "from " << c.nStart << " key " << c.nKey;
        // The ticks are kept in the shared Config as well, so an arrow key here changes the
        // setting for everything else that reads it.
        EXPECT_EQ(Config::GetInstance()->GetTransformTranslateSnapTicks(), static_cast<uint32_t>(c.nExpected));
    }
    EXPECT_EQ(m_pWidget->OnKeyEvent(KeyEvent('x')).nCode, InteractionResult::NotHandled);
}

TEST_F(DimensionManipWidgetTest, SnappingSwitchLeavesTheConfigurationAlone)
{
    // Config is set to the opposite of what the widget gets next, so a write-through would be
    // noticed. Unlike the ticks, this switch belongs to the widget alone.
    Config::GetInstance()->SetEnableTransformSnapping(false);
    m_pWidget->SetSnappingEnabled(true);
    EXPECT_TRUE(m_pWidget->GetSnappingEnabled());
    EXPECT_FALSE(Config::GetInstance()->GetEnableTransformSnapping());
}

TEST_F(DimensionManipWidgetTest, HiddenSourceOrNoSourceDrawsNothing)
{
    xgm::GLRecorder rec;
    xgm::ScopedGLApi use(rec);
    m_pSource->m_bVisible = false;
    m_pWidget->RenderOnTop(nullptr);
    EXPECT_TRUE(rec.Calls().empty());
    // This widget has a camera but never gets a source, which has to be as harmless as a hidden
    // one.
    DW widget;
    widget.SetCamera(m_pCamera);
    widget.RenderOnTop(nullptr);
    EXPECT_TRUE(rec.Calls().empty());

    m_pSource->m_bVisible = true;
    // The same recorder does receive calls once the source is visible, so the empty results above
    // come from the widget drawing nothing and not from a recorder that isn't listening.
    m_pWidget->RenderOnTop(nullptr);
    EXPECT_FALSE(rec.Calls().empty());
    EXPECT_TRUE(rec.IsBalanced());
}

}  // namespace
}  // namespace fc
