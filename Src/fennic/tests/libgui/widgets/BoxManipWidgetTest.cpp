// The units box gizmo against a box standing in for the units tool UI's and an
// orthographic camera of 0.01 units per pixel (400 x 400 pixels over -2..2)
// looking down -Y with -Z up the screen, so that the X label lies flat facing
// the camera and reads along screen X: label drags with and without
// snapping, absolute and relative, in world units through a scaling
// transform; picking by the label pointers only; the snap panel's buttons and
// the arrow keys' tick list; a box without extent along the dragged axis.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SceneGraph/Camera.h"
#include "TransformGizmoTestUtil.h"
#include "libgui/widgets/BoxManipWidget.h"
#include "libgui/widgets/IBox.h"
#include "platform/DebugOutput.h"
#include "platform/GLRecorder.h"
#include "core/InputEvent.h"
#include "sys/Config.h"

namespace fc {
namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;
using BMW = BoxManipWidget;

/// The units tool UI's box: a stored frame and box.
class FakeUnitsBox : public xgm::IBox
{
public:
    xgm::Frame3f GetFrame() override { return m_Frame; }
    void SetFrame(const xgm::Frame3f& frame) override { m_Frame = frame; }
    Wm4::AxisAlignedBox3f GetBox() override { return m_Box; }
    void SetBox(const Wm4::AxisAlignedBox3f& box) override { m_Box = box; }

    // Public, so that a test can set the box directly and later see whether the widget has written
    // to it through SetBox. The default size is 1.2 x 1.0 x 0.5.
    xgm::Frame3f m_Frame;
    Wm4::AxisAlignedBox3f m_Box{-0.6f, 0.6f, -0.5f, 0.5f, -0.25f, 0.25f};
};

// Turns world positions into the press, drag and release calls a view would make. Labels and
// buttons are looked up in the geometry just built, so the tests do not depend on where the widget
// lays them out. Tests that loop over cases call SetUp again to give each one a fresh camera, box
// and widget.
class BoxManipWidgetTest : public ::testing::Test
{
protected:
    static constexpr int kSize = 400;

    void SetUp() override
    {
        // Config is one shared instance that outlives a test, and the widget writes its ticks and
        // snapping flags back to it. Without this reset the button clicks of one test would carry
        // over into the next.
        Config* pConfig = Config::GetInstance();
        pConfig->SetEnableTransformSnapping(false);
        pConfig->SetEnableTransformAbsoluteSnapping(false);
        // With the snap step of 1.0 set in MakeWidget, 4 ticks make an increment of 1.0 / 4 =
        // 0.25.
        pConfig->SetTransformTranslateSnapTicks(4);
        m_pCamera = std::make_shared<xgm::Camera>();
        m_pCamera->SetViewport(0, 0, kSize, kSize);
        m_pCamera->SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
        m_pCamera->SetPerspectiveEnabled(false);
        m_pCamera->SetOrthographicBase(-1.0f, 1.0f, 1.0f, -1.0f);
        // View down -Y, screen up along -Z: screen right is +X.
        const Vector3f z(0, -1, 0), y(0, 0, -1);
        // y cross z is (0,0,-1) x (0,-1,0) = (-1,0,0), the viewer's left, which keeps the frame
        // right-handed. The eye lands at (0, 10, 0), so the box side at positive y is the near
        // one.
        m_pCamera->SetFrameImmediate(z * -10.0f, y.Cross(z), y, z);
        m_pBox = std::make_shared<FakeUnitsBox>();
        MakeWidget();
    }

    // Configured the way the units tool UI does it.
    void MakeWidget()
    {
        // What was recorded so far came from the widget being replaced. Clearing it lets a test
        // that builds a second widget count just the signals of its own drag.
        m_vBegin.clear();
        m_vEnd.clear();
        m_pWidget = std::make_shared<BMW>();
        m_pWidget->SetCamera(m_pCamera);
        m_pWidget->SetSnapStep(1.0f);
        // Switched on here although SetUp turned it off in Config, so a test that wants free drags
        // has to call SetSnappingEnabled(false) after MakeWidget.
        m_pWidget->SetSnappingEnabled(true);
        m_pWidget->SizeBeginSignal.Connect([this](Vector3f v) { m_vBegin.push_back(v); });
        m_pWidget->SizeEndSignal.Connect([this](Vector3f v) { m_vEnd.push_back(v); });
        m_pWidget->SetBox(m_pBox);
    }

    // The subtraction from 400 turns a height counted from the bottom into the row counted from
    // the top that mouse events use. Flooring shifts a start point by less than a pixel (0.01
    // units); drag lengths stay exact because they are added to the floored start.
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

    // As the view does it: a drawn frame before every press, drag and release.
    InteractionResult Press(const Vector2f& vPixel)
    {
        m_pWidget->UpdateGeometry();
        return m_pWidget->OnMouseDown(Event(vPixel));
    }
    void DragTo(const Vector2f& vPixel)
    {
        m_pWidget->UpdateGeometry();
        m_pWidget->OnMouseDrag(Event(vPixel));
    }
    void Release(const Vector2f& vPixel)
    {
        m_pWidget->UpdateGeometry();
        m_pWidget->OnMouseUp(Event(vPixel));
    }
    void Click(const Vector2f& vPixel)
    {
        Press(vPixel);
        Release(vPixel);
    }

    // The centroid of the first pickable triangle with the id (a label pointer).
    Vector3f TriangleCentre(int nID, int nWhich = 0)
    {
        m_pWidget->UpdateGeometry();
        int n = 0;
        for (const auto& t : m_pWidget->GetGeometry().GetTriangles()) {
            // The id is compared first, so n advances just for triangles with this id. For XLabel,
            // nWhich 0 and 1 are therefore its two pointers, whatever other triangles lie between
            // them.
            if (t.nID == nID && n++ == nWhich) {
                return (t.p0 + t.p1 + t.p2) / 3.0f;
            }
        }
        // ASSERT macros cannot be used in a function that returns a value. The failure is recorded
        // and the test goes on with the origin.
        ADD_FAILURE() << "no triangle with id " << nID;
        return Vector3f(0, 0, 0);
    }
    // The centre of the disc (fan) with the id.
    Vector3f DiscCentre(int nID)
    {
        m_pWidget->UpdateGeometry();
        const xgm::GeometrySet& set = m_pWidget->GetGeometry();
        for (const auto& f : set.GetFans()) {
            if (f.nID == nID) {
                // The fans keep their vertices in one common list. nFirst is where this fan
                // starts, and its first vertex is the hub.
                return set.GetFanVertices()[static_cast<size_t>(f.nFirst)];
            }
        }
        ADD_FAILURE() << "no disc with id " << nID;
        return Vector3f(0, 0, 0);
    }
    std::set<int> Ids()
    {
        m_pWidget->UpdateGeometry();
        const xgm::GeometrySet& set = m_pWidget->GetGeometry();
        std::set<int> ids;
        for (const auto& t : set.GetTriangles()) ids.insert(t.nID);
        for (const auto& f : set.GetFans()) ids.insert(f.nID);
        for (const auto& s : set.GetSegments()) ids.insert(s.nID);
        for (const auto& l : set.GetLabels()) ids.insert(l.nID);
        // Id 0 stands for shapes without an id of their own, so it is no handle to report.
        ids.erase(0);
        return ids;
    }
    std::vector<std::string> Texts()
    {
        m_pWidget->UpdateGeometry();
        std::vector<std::string> v;
        for (const auto& l : m_pWidget->GetGeometry().GetLabels()) v.push_back(l.text);
        return v;
    }

    // Drags the X label's right pointer by n pixels along the label's reading direction.
    void DragXLabel(int nPixels)
    {
        const Vector2f vStart = ToPixel(TriangleCentre(BMW::XLabel, 1));
        // The label may read towards +X or -X. The sign makes a positive n lengthen the box either
        // way: for a label reading towards -X, 30 becomes -30 pixels on screen.
        const float fSign = m_pWidget->GetLabelFrame(0).GetAxisX()[0] > 0.0f ? 1.0f : -1.0f;
        ASSERT_NEAR(std::fabs(m_pWidget->GetLabelFrame(0).GetAxisX()[0]), 1.0f, 1e-6f) << "reads along screen X";
        // A failed ASSERT leaves just this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(Press(vStart).nCode, InteractionResult::Capture);
        DragTo(vStart + Vector2f(fSign * static_cast<float>(nPixels), 0.0f));
        Release(vStart + Vector2f(fSign * static_cast<float>(nPixels), 0.0f));
    }

    void SetBoxSize(const Vector3f& v)
    {
        // Halving a float and adding the halves gives v back exactly, so the drag test can compare
        // the box's extent with EXPECT_EQ.
        m_pBox->m_Box = Wm4::AxisAlignedBox3f(-v[0] / 2, v[0] / 2, -v[1] / 2, v[1] / 2, -v[2] / 2, v[2] / 2);
    }

    std::shared_ptr<xgm::Camera> m_pCamera;
    std::shared_ptr<FakeUnitsBox> m_pBox;
    std::shared_ptr<BMW> m_pWidget;
    std::vector<Vector3f> m_vBegin, m_vEnd;
};

void ExpectNear(const Vector3f& a, const Vector3f& b, float fTolerance, const std::string& sWhat)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a[i], b[i], fTolerance) << sWhat << " component " << i;
    }
}

// One drag of the X label and the world size it should leave. With relative snapping the distance
// is rounded and added to the start: 30 pixels are 0.3, which rounds to 0.25, so 2.1 becomes 2.35,
// while 38 pixels are 0.38 and round to 0.5.
struct DragCase
{
    const char* pName;
    bool bSnapping;
    bool bAbsolute;
    int nTicks;
    float fWorldScale;     // world = scale * local
    Vector3f vLocalSize;   // the box at the press
    int nPixels;           // along the label; 0.01 local units each
    float fExpectedWorldX; // the dragged size afterwards
};

TEST_F(BoxManipWidgetTest, LabelDragsResizeUniformlyInWorldUnits)
{
    // The absolute case tells the rules apart: start and distance are rounded separately, 2.0 +
    // 0.25 = 2.25, whereas rounding the sum 2.4 would give 2.5. Shrinking 0.2 by 0.5 would end at
    // -0.3, so the size is held at one increment when snapping and at 0.0001 otherwise. In the
    // last case 15 pixels are 0.15 local or 0.3 world units, which round to 0.25 on top of 2.0.
    const DragCase cases[] = {
        {"relative 0.3 -> +0.25", true, false, 4, 1.0f, Vector3f(2.1f, 1.0f, 0.5f), 30, 2.35f},
        {"relative 0.38 -> +0.5", true, false, 4, 1.0f, Vector3f(2.1f, 1.0f, 0.5f), 38, 2.6f},
        {"relative shrink", true, false, 4, 1.0f, Vector3f(2.1f, 1.0f, 0.5f), -30, 1.85f},
        {"absolute: snapped start plus snapped distance", true, true, 4, 1.0f, Vector3f(2.1f, 1.0f, 0.5f), 30, 2.25f},
        {"ticks 10", true, false, 10, 1.0f, Vector3f(2.1f, 1.0f, 0.5f), 34, 2.4f},
        {"unsnapped", false, false, 4, 1.0f, Vector3f(2.1f, 1.0f, 0.5f), 30, 2.4f},
        {"snapped never below one increment", true, false, 4, 1.0f, Vector3f(0.2f, 1.0f, 0.5f), -50, 0.25f},
        {"unsnapped past zero", false, false, 4, 1.0f, Vector3f(0.2f, 1.0f, 0.5f), -50, 0.0001f},
        {"world units through the transform", true, false, 4, 2.0f, Vector3f(1.0f, 0.5f, 0.25f), 15, 2.25f},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.pName);
        SetUp();
        Config::GetInstance()->SetEnableTransformAbsoluteSnapping(c.bAbsolute);
        Config::GetInstance()->SetTransformTranslateSnapTicks(static_cast<uint32_t>(c.nTicks));
        // SetUp has already built a widget, but under the default Config values. This one is made
        // once the case's ticks and absolute flag are in place.
        MakeWidget();
        m_pWidget->SetTransformFrame(std::make_shared<test::ScaledCoordinateXForm>(c.fWorldScale, Vector3f(0, 0, 0)));
        m_pWidget->SetSnappingEnabled(c.bSnapping);
        SetBoxSize(c.vLocalSize);

        ASSERT_NO_FATAL_FAILURE(DragXLabel(c.nPixels));
        ASSERT_EQ(m_vBegin.size(), 1u);
        ASSERT_EQ(m_vEnd.size(), 1u);
        ExpectNear(m_vBegin[0], c.vLocalSize, 1e-6f, "begin carries the local size");
        // Dividing by the world size at the press gives a factor that holds in local units too:
        // 2.25 / (1.0 * 2) = 1.125 turns (1, 0.5, 0.25) into (1.125, 0.5625, 0.28125).
        const float fRatio = c.fExpectedWorldX / (c.vLocalSize[0] * c.fWorldScale);
        ExpectNear(m_vEnd[0], c.vLocalSize * fRatio, 2e-5f, "end carries the local size, scaled uniformly");
        EXPECT_EQ(m_pWidget->GetActiveHandle(), BMW::NoHandle);
        EXPECT_EQ(m_pBox->m_Box.Max[0] - m_pBox->m_Box.Min[0], c.vLocalSize[0]) << "the widget never changes the box";
    }
}

TEST_F(BoxManipWidgetTest, LabelsShowWorldSizesAndFollowTheDrag)
{
    m_pWidget->SetTransformFrame(std::make_shared<test::ScaledCoordinateXForm>(2.0f, Vector3f(0, 0, 0)));
    SetBoxSize(Vector3f(1.0f, 0.5f, 0.25f));
    std::vector<std::string> texts = Texts();
    // The first three labels are the sizes. More may follow, since the snap panel shows its
    // increment as a label too.
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "2.0000");
    EXPECT_EQ(texts[1], "1.0000");
    EXPECT_EQ(texts[2], "0.5000");

    // While the label is held the labels show the size the drag gives.
    const Vector2f vStart = ToPixel(TriangleCentre(BMW::XLabel, 1));
    const float fSign = m_pWidget->GetLabelFrame(0).GetAxisX()[0] > 0.0f ? 1.0f : -1.0f;
    ASSERT_EQ(Press(vStart).nCode, InteractionResult::Capture);
    // 15 pixels are 0.3 world units, snapped to 0.25, so X goes from 2.0 to 2.25 and the factor
    // 1.125 carries over to the other two. The texts are read before any release.
    DragTo(vStart + Vector2f(fSign * 15.0f, 0.0f));
    texts = Texts();
    EXPECT_EQ(texts[0], "2.2500");
    EXPECT_EQ(texts[1], "1.1250");
    EXPECT_EQ(texts[2], "0.5625");
}

TEST_F(BoxManipWidgetTest, ABoxWithoutExtentAlongTheDraggedAxisStaysUnchanged)
{
    // A uniform factor is new size over old size, here a division by zero. Both modes run because
    // each has its own lower limit, and neither may give the flat box a thickness. The end signal
    // still comes, with the size as it was.
    for (const bool bSnapping : {true, false}) {
        SCOPED_TRACE(bSnapping ? "snapping" : "unsnapped");
        SetUp();
        m_pWidget->SetSnappingEnabled(bSnapping);
        m_pBox->m_Box = Wm4::AxisAlignedBox3f(0.0f, 0.0f, -0.5f, 0.5f, -0.25f, 0.25f);
        ASSERT_NO_FATAL_FAILURE(DragXLabel(40));
        ASSERT_EQ(m_vEnd.size(), 1u);
        EXPECT_EQ(m_vEnd[0], Vector3f(0.0f, 1.0f, 0.5f));
    }
}

TEST_F(BoxManipWidgetTest, LabelsArePickedByTheirPointersOnly)
{
    m_pWidget->UpdateGeometry();
    // The text of the X label, its two pointers, and an edge far from every label.
    const xgm::GeometrySet::Label& label = m_pWidget->GetGeometry().GetLabels()[0];
    Vector3f c[4];
    xgm::GeometrySet::GetLabelQuad(label, c);
    // Corners 0 and 2 lie opposite each other, so their midpoint is the middle of the text. The
    // pixel is worked out before Press, which updates the geometry that label refers to.
    const Vector2f vText = ToPixel((c[0] + c[2]) / 2.0f);
    EXPECT_EQ(m_pWidget->PickHandle(vText), BMW::NoHandle);
    EXPECT_EQ(Press(vText).nCode, InteractionResult::NotHandled);
    Release(vText);
    EXPECT_TRUE(m_vBegin.empty());

    // The middle of a box edge: y = 0.5 is the side towards the camera, z = -0.25 the upper one on
    // screen.
    const Vector2f vEdge = ToPixel(Vector3f(0.0f, 0.5f, -0.25f));
    EXPECT_EQ(Press(vEdge).nCode, InteractionResult::NotHandled) << "edges carry no id";
    Release(vEdge);
    EXPECT_EQ(Press(ToPixel(Vector3f(1.9f, 0.0f, -1.9f))).nCode, InteractionResult::NotHandled);

    for (int nWhich = 0; nWhich < 2; ++nWhich) {
        const Vector2f vPointer = ToPixel(TriangleCentre(BMW::XLabel, nWhich));
        const InteractionResult result = Press(vPointer);
        EXPECT_EQ(result.nCode, InteractionResult::Capture) << "pointer " << nWhich;
        EXPECT_EQ(result.pHandler.lock(), m_pWidget);
        EXPECT_EQ(m_pWidget->GetActiveHandle(), BMW::XLabel);
        Release(vPointer);
    }
    // A press and release without a drag still sends one begin and one end, so the two pointers
    // make two of each. The presses on the text, the edge and the empty corner have added none.
    EXPECT_EQ(m_vBegin.size(), 2u);
    EXPECT_EQ(m_vEnd.size(), 2u);
}

TEST_F(BoxManipWidgetTest, SnapPanelButtonsActOnReleaseWherever)
{
    EXPECT_TRUE(m_pWidget->GetSnappingEnabled());
    // With snapping on there are three labels, two round buttons and two increment arrows. The
    // arrows are 6 and 7, the ids missing from the set checked after snapping is turned off.
    EXPECT_EQ(Ids(), (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
    const std::vector<std::string> texts = Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "0.25"), texts.end()) << "increment step / ticks";

    // The finer arrow, then the coarser one.
    Click(ToPixel(TriangleCentre(BMW::FinerButton)));
    EXPECT_EQ(m_pWidget->GetSnapTicks(), 5);
    EXPECT_EQ(Config::GetInstance()->GetTransformTranslateSnapTicks(), 5u);
    Click(ToPixel(TriangleCentre(BMW::CoarserButton)));
    Click(ToPixel(TriangleCentre(BMW::CoarserButton)));
    // From 5 the two coarser steps go through 4 to 2, skipping 3.
    EXPECT_EQ(m_pWidget->GetSnapTicks(), 2);

    // Absolute snapping: pressed on the button, released far away.
    Press(ToPixel(DiscCentre(BMW::AbsoluteButton)));
    Release(Vector2f(5.0f, 5.0f));
    EXPECT_TRUE(m_pWidget->GetAbsoluteSnapping());
    EXPECT_TRUE(Config::GetInstance()->GetEnableTransformAbsoluteSnapping());

    // Snapping off: the increment and its arrows go, the A button dims.
    Click(ToPixel(DiscCentre(BMW::SnapButton)));
    EXPECT_FALSE(m_pWidget->GetSnappingEnabled());
    EXPECT_FALSE(Config::GetInstance()->GetEnableTransformSnapping());
    EXPECT_EQ(Ids(), (std::set<int>{1, 2, 3, 4, 5}));
    // Ids() has just updated the geometry, so these fans show the state after the click.
    for (const auto& f : m_pWidget->GetGeometry().GetFans()) {
        if (f.nID == BMW::AbsoluteButton) {
            EXPECT_FLOAT_EQ(f.color[3], 0.4f);
        } else if (f.nID == BMW::SnapButton) {
            EXPECT_FLOAT_EQ(f.color[3], 1.0f);
            EXPECT_EQ(f.color, Wm4::Vector4f(0.5f, 0.5f, 0.5f, 1.0f)) << "grey while off";
        }
    }
    EXPECT_TRUE(m_vBegin.empty()) << "buttons are no label drags";
}

TEST_F(BoxManipWidgetTest, ArrowKeysStepThroughTheTickList)
{
    struct KeyCase
    {
        int nStart;
        int nKey;
        int nExpected;
    };
    // Left and Down move to the next finer entry, Right and Up to the next coarser one. At the
    // ends, 1 and 100, the value stays, and so does 3, which is not an entry; the key still counts
    // as handled.
    const KeyCase cases[] = {
        {4, KeyEvent::LeftArrow, 5},   {4, KeyEvent::DownArrow, 5},  {4, KeyEvent::RightArrow, 2},
        {4, KeyEvent::UpArrow, 2},     {20, KeyEvent::LeftArrow, 100}, {100, KeyEvent::LeftArrow, 100},
        {1, KeyEvent::RightArrow, 1},  {2, KeyEvent::UpArrow, 1},    {3, KeyEvent::LeftArrow, 3},
        {3, KeyEvent::RightArrow, 3},
    };
    for (const KeyCase& c : cases) {
        m_pWidget->SetSnapTicks(c.nStart);
        EXPECT_EQ(m_pWidget->OnKeyEvent(KeyEvent(c.nKey)).nCode, InteractionResult::Handled);
        EXPECT_EQ(m_pWidget->GetSnapTicks(), c.nExpected) << "from " << c.nStart << " key " << c.nKey;
        EXPECT_EQ(Config::GetInstance()->GetTransformTranslateSnapTicks(), static_cast<uint32_t>(c.nExpected));
    }
    // Ticks 3 are left alone by the arrow buttons too.
    m_pWidget->SetSnapTicks(3);
    Click(ToPixel(TriangleCentre(BMW::FinerButton)));
    EXPECT_EQ(m_pWidget->GetSnapTicks(), 3);

    m_pWidget->SetSnapTicks(4);
    EXPECT_EQ(m_pWidget->OnKeyEvent(KeyEvent('a')).nCode, InteractionResult::NotHandled);
    EXPECT_EQ(m_pWidget->OnKeyEvent(KeyEvent(static_cast<int>(KeyEvent::Delete))).nCode,
              InteractionResult::NotHandled);
    EXPECT_EQ(m_pWidget->GetSnapTicks(), 4);
    // SetSnapTicks accepts values off the list, such as 3, but holds them within 1 to 100. The
    // lower limit also keeps step / ticks from dividing by zero.
    m_pWidget->SetSnapTicks(500);
    EXPECT_EQ(m_pWidget->GetSnapTicks(), 100);
    m_pWidget->SetSnapTicks(0);
    EXPECT_EQ(m_pWidget->GetSnapTicks(), 1);
}

TEST_F(BoxManipWidgetTest, SnapToIncrementRoundsHalvesAwayFromZero)
{
    // The value is rounded in units of step / ticks: 2.1 / 0.25 = 8.4 goes to 8, giving 2.0, and
    // 0.04 / 0.1 = 0.4 goes to 0.
    EXPECT_FLOAT_EQ(BMW::SnapToIncrement(2.1f, 4, 1.0f), 2.0f);
    // 2.125 and 0.25 are both exact in binary, so the quotient 8.5 is a true half.
    EXPECT_FLOAT_EQ(BMW::SnapToIncrement(2.125f, 4, 1.0f), 2.25f);
    EXPECT_FLOAT_EQ(BMW::SnapToIncrement(-2.2f, 4, 1.0f), -2.25f);
    EXPECT_FLOAT_EQ(BMW::SnapToIncrement(0.04f, 10, 1.0f), 0.0f);
}

TEST_F(BoxManipWidgetTest, WithoutABoxNothingIsDrawnOrPressed)
{
    // A separate widget, since the fixture's own already has a box.
    BMW widget;
    widget.SetCamera(m_pCamera);
    widget.UpdateGeometry();
    EXPECT_TRUE(widget.GetGeometry().GetSegments().empty());
    EXPECT_TRUE(widget.GetGeometry().GetLabels().empty());
    EXPECT_EQ(widget.OnMouseDown(Event(Vector2f(200, 200))).nCode, InteractionResult::NotHandled);
}

TEST_F(BoxManipWidgetTest, OverlayDrawsTheBoxWithAlphaTestAndRestoresTheState)
{
    // Declared before the scope object, so that it outlives the redirection of the GL calls to it.
    xgm::GLRecorder rec;
    xgm::ScopedGLApi use(rec);
    m_pWidget->Render(nullptr);
    m_pWidget->RenderOnTop(nullptr);
    EXPECT_TRUE(rec.Calls().empty()) << "the 3D and on-top passes draw nothing";
    m_pWidget->RenderOverlay(nullptr);
    EXPECT_EQ(rec.CountCalls("AlphaFunc"), 1u);
    EXPECT_EQ(rec.CountCalls("PushAttrib"), rec.CountCalls("PopAttrib"));
    EXPECT_TRUE(rec.IsBalanced());
}

TEST_F(BoxManipWidgetTest, NonUniformTransformIsReportedAndUsed)
{
    // The capture has to exist before SetTransformFrame, the call that writes the message.
    xgm::DebugOutputCapture capture;
    class Stretch : public test::ScaledCoordinateXForm
    {
    public:
        Stretch() : ScaledCoordinateXForm(1.0f, Vector3f(0, 0, 0)) {}
        // Doubling Y gives the unit vectors the lengths 1, 2 and 1, so the check on unit[0] -
        // unit[1] sees a difference of 1.
        Vector3f MapVector(const Vector3f& w) override { return Vector3f(w[0], 2.0f * w[1], w[2]); }
    };
    m_pWidget->SetTransformFrame(std::make_shared<Stretch>());
    EXPECT_NE(capture.Text().find("Src/fennic/tools/BoxManipWidget"), std::string::npos) << capture.Text();
    EXPECT_NE(capture.Text().find("fabs(unit[0]-unit[1]) < Wml::Mathf::EPSILON"), std::string::npos);
}

}  // namespace
}  // namespace fc
