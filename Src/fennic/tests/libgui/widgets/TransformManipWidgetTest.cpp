// The transform gizmo against a recording target and an orthographic camera of
// 0.01 local units per pixel (400 x 400 pixels over -2..2), so that a drag of
// N pixels along a screen-parallel axis is exactly N / 100 local units:
// the drags and their snapping, rays that run along the drag's line or plane,
// press and release semantics of every part and button, the snap-tick keys,
// the configuration values, and the geometry's sizes and visibility.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SceneGraph/Camera.h"
#include "TransformGizmoTestUtil.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "platform/DebugOutput.h"
#include "platform/GLApi.h"
#include "platform/GLRecorder.h"
#include "core/InputEvent.h"
#include "sys/Config.h"

namespace fc {
namespace {

using test::BoxDimensions;
using test::FixedFrameSource;
using test::RecordingTransformable;
using test::ScaledCoordinateXForm;
using Wm4::Vector2f;
using Wm4::Vector3f;
using TMW = TransformManipWidget;

const float kPi = 3.14159265358979f;
// Multiplying by this turns degrees into radians; dividing an angle in radians by it gives
// degrees.
const float kDegree = kPi / 180.0f;

// The snapping mode of a test case. SetSnap turns it into the widget's two flags and its tick
// count. Relative steps are counted from where the drag began, absolute ones from the zero of the
// world grid.
enum class Snap
{
    Off,
    Relative,
    Absolute
};

const char* SnapName(Snap snap)
{
    return snap == Snap::Off ? "off" : (snap == Snap::Relative ? "relative" : "absolute");
}

// Reads the turn from the first column, the image of the X axis, in radians from -pi to pi. A
// quarter turn has m(1, 0) = 1 and m(0, 0) = 0 and gives pi / 2. It describes the whole matrix
// only when the rotation is about Z.
float AngleAboutZ(const Wm4::Matrix3f& m)
{
    return std::atan2(m(1, 0), m(0, 0));
}

// Collects the ids of filled primitives and of segments and line loops, each id once however many
// primitives share it. Id 0 marks primitives that belong to no part, such as the button ring, and
// is removed so that tests can compare whole sets.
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

// Holds the camera, the target and the widget of one case, plus the numbers that the widget's two
// signals reported. Many tests call SetUp again inside a loop to start each case from the same
// state, so SetUp has to replace or reset everything a case can change.
class TransformManipWidgetTest : public ::testing::Test
{
protected:
    static constexpr int kSize = 400;

    void SetUp() override
    {
        // Config is a single shared instance that the widget's setters write to, so values left by
        // an earlier case would leak into the next. They are set before MakeWidget because the
        // widget reads them when it is constructed.
        Config* pConfig = Config::GetInstance();
        pConfig->SetEnableTransformSnapping(false);
        pConfig->SetEnableTransformAbsoluteSnapping(true);
        pConfig->SetTransformRotateSnapTicks(72);
        pConfig->SetTransformTranslateSnapTicks(4);
        m_pCamera = std::make_shared<xgm::Camera>();
        m_pCamera->SetViewport(0, 0, kSize, kSize);
        m_pCamera->SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
        m_pCamera->SetPerspectiveEnabled(false);  // zoom 1 (eye to target 1 at 90 degrees)
        m_pCamera->SetOrthographicBase(-1.0f, 1.0f, 1.0f, -1.0f);  // extents -2..2 on both axes
        LookAlong(Vector3f(0.0f, 0.0f, -1.0f), Vector3f(0.0f, 1.0f, 0.0f));
        m_pTarget = std::make_shared<RecordingTransformable>();
        MakeWidget();
    }

    // Builds a fresh widget on the current camera and target. Tests that change Config or replace
    // m_pTarget call it again, since the old widget would keep its earlier tick counts and target.
    // The signals are connected last, so nothing the widget emits while it is being set up ends up
    // in the lists.
    void MakeWidget()
    {
        m_vSnapSignals.clear();
        m_vReleased.clear();
        m_pWidget = std::make_shared<TMW>();
        m_pWidget->SetCamera(m_pCamera);
        m_pWidget->SetTarget(m_pTarget);
        m_pWidget->SnapSettingsSignal.Connect([this](int n) { m_vSnapSignals.push_back(n); });
        m_pWidget->HandleReleasedSignal.Connect([this](int n) { m_vReleased.push_back(n); });
    }

    // Orthographic view along the unit direction, eye 10 back from the origin.
    void LookAlong(const Vector3f& vView, const Vector3f& vUp)
    {
        Vector3f z = vView;
        z.Normalize();
        // Removes the part of vUp that lies along the view, so that y is perpendicular to z. A vUp
        // parallel to the view would leave a zero vector with no direction, which is why callers
        // looking along X pass Z as up.
        Vector3f y = vUp - z * vUp.Dot(z);
        y.Normalize();
        // The three axes are right-handed with z pointing into the scene. For the starting view, z
        // = (0, 0, -1) and y = (0, 1, 0) give x = (-1, 0, 0), so the frame's x axis points to the
        // left of the screen.
        const Vector3f x = y.Cross(z);
        m_pCamera->SetFrameImmediate(z * -10.0f, x, y, z);
    }

    // The pixel (rows from the top) whose centre sees the local point.
    Vector2f ToPixel(const Vector3f& p) const
    {
        Vector2f vScreen;
        m_pCamera->WorldToScreen(p, vScreen);
        // WorldToScreen counts y from the bottom and mouse events count rows from the top, hence
        // the flip. Flooring gives whole pixels: (0.005, -0.005, 0) is at 200.5 both ways and
        // becomes pixel (200, 200). A point can lie up to half a pixel from the centre of its
        // pixel, so tests move by whole pixels from the press and compare differences.
        return Vector2f(std::floor(vScreen[0]), std::floor(static_cast<float>(kSize) - vScreen[1]));
    }

    static MouseEvent Event(const Vector2f& vPixel)
    {
        MouseEvent event(vPixel[0], vPixel[1]);
        event.bLeft = true;
        return event;
    }

    // A press as the view makes it: after a drawn frame, and followed by one.
    InteractionResult Press(const Vector2f& vPixel)
    {
        // Picking works on the geometry built last, so it has to match the current camera, target
        // and modes before the press. The second update rebuilds it with the pressed part active,
        // and tests read labels and visible parts from that.
        m_pWidget->UpdateGeometry();
        m_vPress = vPixel;
        const InteractionResult result = m_pWidget->OnMouseDown(Event(vPixel));
        m_pWidget->UpdateGeometry();
        return result;
    }
    void DragTo(const Vector2f& vPixel)
    {
        m_pWidget->OnMouseDrag(Event(vPixel));
        m_pWidget->UpdateGeometry();
    }
    // Releases at the pixel of the last press, not where the pointer was dragged to. For the
    // buttons this means that the pointer is back on the button when it is let go.
    void Release() { m_pWidget->OnMouseUp(Event(m_vPress)); }

    // With a step of 1 world unit, 4 ticks give a quantum of 0.25 and 1 tick gives a quantum of 1.
    // The setters also write Config and emit snap signals, so a test that counts signals must
    // clear its list after this call.
    void SetSnap(Snap snap)
    {
        m_pWidget->SetSnapStep(1.0f);
        m_pWidget->SetSnappingEnabled(snap != Snap::Off);
        m_pWidget->SetAbsoluteSnapping(snap == Snap::Absolute);
        m_pWidget->SetTranslateSnapTicks(snap == Snap::Absolute ? 1 : 4);
    }

    // Where a press on the part lands, relative to the gizmo origin (sizes at 0.01 per pixel).
    static Vector3f PartPoint(int nPart)
    {
        // Both the cosine and the sine of 45 degrees, used to place the arc's press point halfway
        // between the X and Y axes.
        const float c = std::sqrt(0.5f);
        switch (nPart) {
        case TMW::CenterCube: return Vector3f(0, 0, 0);
        case TMW::XArrow: return Vector3f(0.37f, 0, 0);      // G 0.02 + H / 2 0.35
        case TMW::YArrow: return Vector3f(0, 0.37f, 0);
        // The triangle has its corner at (0.1, 0.1) and its legs run to 0.35. The point is 0.05 in
        // from each leg, and 0.05 + 0.05 is below the leg length of 0.25, so it lies inside.
        case TMW::XYTriangle: return Vector3f(0.15f, 0.15f, 0);  // corner F 0.1, legs I 0.25
        case TMW::XSquare: return Vector3f(0.8225f, 0, 0);   // G + g 0.74 + f / 2 0.0625
        case TMW::ZArc: return Vector3f(0.7f * c, 0.7f * c, 0);  // mid-band radius 0.7 at 45 degrees
        // Parts without a case of their own fall back to the centre, where a press hits the cube.
        // Tests guard against that by asserting the active part after the press.
        default: return Vector3f(0, 0, 0);
        }
    }

    std::shared_ptr<xgm::Camera> m_pCamera;
    std::shared_ptr<RecordingTransformable> m_pTarget;
    std::shared_ptr<TMW> m_pWidget;
    std::vector<int> m_vSnapSignals;
    std::vector<int> m_vReleased;
    Vector2f m_vPress{0.0f, 0.0f};
};

// ---- drags and snapping -------------------------------------------------------------------

// Expected values worked by hand. Scene transforms: identity, or world =
// 25.4 local + (10, 20, 30). Object at world (0.3, 0.6, 0), or (0.3, 20.6, 30)
// under the scaled transform. Snap step 1 world unit; relative with 4 ticks
// (quantum 0.25), absolute with 1 tick (quantum 1). Box sides (2, 3, 4) local.
struct DragCase
{
    const char* pName;
    // Also decides what vExpected is compared with: the world position for the arrow and the
    // triangle, the scale factors for the square and the cube.
    int nPart;
    Snap snap;
    bool bScaled;
    Vector2f vPixels;   // pointer movement, x right, y down
    Vector3f vExpected; // world position (moves), scale factors (scales)
};

// The rows come in groups of off, relative and absolute, first in the identity mapping and then in
// the scaled one. An axis move snaps only the coordinate it drags: y stays at 0.6 or 20.6 even in
// absolute mode. A plane move snaps both of its coordinates. For a uniform scale, the axis whose
// size is nearest to a step decides, and its factor goes to all three axes, which keeps the
// proportions.
const DragCase kDragCases[] = {
    // Axis move, 37 px = 0.37: free 0.3 + 0.37; relative 0.3 + snap(0.37, 0.25); absolute start
    // snapped 0.3 -> 0, then snap(0.67, 1).
    {"axis off", TMW::XArrow, Snap::Off, false, {37, 0}, {0.67f, 0.6f, 0}},
    {"axis relative", TMW::XArrow, Snap::Relative, false, {37, 0}, {0.55f, 0.6f, 0}},
    {"axis absolute", TMW::XArrow, Snap::Absolute, false, {37, 0}, {1.0f, 0.6f, 0}},
    {"axis absolute, small step lands on 0", TMW::XArrow, Snap::Absolute, false, {1, 0}, {0.0f, 0.6f, 0}},
    // 3 px = 0.03 local = 0.762 world: free 1.062; relative 0.3 + 0.75; absolute snap(1.062, 1).
    {"axis off, 25.4", TMW::XArrow, Snap::Off, true, {3, 0}, {1.062f, 20.6f, 30}},
    {"axis relative, 25.4", TMW::XArrow, Snap::Relative, true, {3, 0}, {1.05f, 20.6f, 30}},
    {"axis absolute, 25.4", TMW::XArrow, Snap::Absolute, true, {3, 0}, {1.0f, 20.6f, 30}},
    // -1 px = -0.254 world: 0.046 lands on 0.
    {"axis absolute small step, 25.4", TMW::XArrow, Snap::Absolute, true, {-1, 0}, {0.0f, 20.6f, 30}},
    // Plane move, (37, 12) px = (0.37, -0.12): relative (0.25, -snap(0.12) = 0); absolute start
    // (0, 1), offsets (0.67, -0.52) snap to (1, -1).
    {"plane off", TMW::XYTriangle, Snap::Off, false, {37, 12}, {0.67f, 0.48f, 0}},
    {"plane relative", TMW::XYTriangle, Snap::Relative, false, {37, 12}, {0.55f, 0.6f, 0}},
    {"plane absolute", TMW::XYTriangle, Snap::Absolute, false, {37, 12}, {1.0f, 0.0f, 0}},
    // (3, 2) px = (0.762, -0.508) world: relative (0.75, -0.5); absolute start (0, 21),
    // offsets (1.062, -0.908) snap to (1, -1).
    {"plane off, 25.4", TMW::XYTriangle, Snap::Off, true, {3, 2}, {1.062f, 20.092f, 30}},
    {"plane relative, 25.4", TMW::XYTriangle, Snap::Relative, true, {3, 2}, {1.05f, 20.1f, 30}},
    {"plane absolute, 25.4", TMW::XYTriangle, Snap::Absolute, true, {3, 2}, {1.0f, 20.0f, 30}},
    // Axis scale, 37 px = 0.37 local: factor 1.37. Size at 1 = 2 (identity): relative
    // 2.74 -> 2.75 = 1.375; absolute 2.74 -> 3 = 1.5.
    {"axis scale off", TMW::XSquare, Snap::Off, false, {37, 0}, {1.37f, 1, 1}},
    {"axis scale relative", TMW::XSquare, Snap::Relative, false, {37, 0}, {1.375f, 1, 1}},
    {"axis scale absolute", TMW::XSquare, Snap::Absolute, false, {37, 0}, {1.5f, 1, 1}},
    // Size at 1 = 50.8: z = 69.596; relative: offset 0.8, 68.796 -> 68.75, 69.55 / 50.8;
    // absolute: 70 / 50.8.
    {"axis scale off, 25.4", TMW::XSquare, Snap::Off, true, {37, 0}, {1.37f, 1, 1}},
    {"axis scale relative, 25.4", TMW::XSquare, Snap::Relative, true, {37, 0}, {69.55f / 50.8f, 1, 1}},
    {"axis scale absolute, 25.4", TMW::XSquare, Snap::Absolute, true, {37, 0}, {70.0f / 50.8f, 1, 1}},
    // Uniform scale, 100 px right: factor 1.2; sizes (2.4, 3.6, 4.8). Relative: 2.5, 3.5, 4.75,
    // distances 0.1, 0.1, 0.05, Z decides: 4.75 / 4. Absolute: 2, 4, 5, Z decides: 5 / 4.
    {"uniform off", TMW::CenterCube, Snap::Off, false, {100, 0}, {1.2f, 1.2f, 1.2f}},
    {"uniform relative", TMW::CenterCube, Snap::Relative, false, {100, 0}, {1.1875f, 1.1875f, 1.1875f}},
    {"uniform absolute", TMW::CenterCube, Snap::Absolute, false, {100, 0}, {1.25f, 1.25f, 1.25f}},
    // Sizes at 1 (50.8, 76.2, 101.6), at 1.2 (60.96, 91.44, 121.92). Relative offsets (0.8, 0.2,
    // 0.6): 61.05, 91.45, 121.85, distances 0.09, 0.01, 0.07, Y decides: 91.45 / 76.2.
    // Absolute: 61, 91, 122, distances 0.04, 0.44, 0.08, X decides: 61 / 50.8.
    {"uniform off, 25.4", TMW::CenterCube, Snap::Off, true, {100, 0}, {1.2f, 1.2f, 1.2f}},
    {"uniform relative, 25.4", TMW::CenterCube, Snap::Relative, true, {100, 0},
     {91.45f / 76.2f, 91.45f / 76.2f, 91.45f / 76.2f}},
    {"uniform absolute, 25.4", TMW::CenterCube, Snap::Absolute, true, {100, 0},
     {61.0f / 50.8f, 61.0f / 50.8f, 61.0f / 50.8f}},
};

// Adds a world mapping and a box of known sides, so that snapping can be checked in world units
// while the target stores local ones. Prepare has to come after SetUp, which makes a new widget
// and target, and before the press.
class TransformManipDragTest : public TransformManipWidgetTest
{
protected:
    // Identity or 25.4 with offset (10, 20, 30); the object at its world start.
    void Prepare(bool bScaled, Snap snap)
    {
        if (bScaled) {
            m_pXForm = std::make_shared<ScaledCoordinateXForm>(25.4f, Vector3f(10, 20, 30));
        } else {
            m_pXForm = std::make_shared<ScaledCoordinateXForm>(1.0f, Vector3f(0, 0, 0));
        }
        m_pWidget->SetTransformFrame(m_pXForm);
        m_pWidget->SetDimensionSource(std::make_shared<BoxDimensions>(Vector3f(2, 3, 4)));
        // The target stores local coordinates, so the world start is mapped first. World (0.3,
        // 20.6, 30) becomes about (-0.382, 0.024, 0), which is in the plane z = 0 and well inside
        // the visible -2 to 2.
        m_pTarget->m_vOrigin = m_pXForm->MapPoint(bScaled ? Vector3f(0.3f, 20.6f, 30) : Vector3f(0.3f, 0.6f, 0));
        SetSnap(snap);
    }
    Vector3f WorldOrigin() const { return m_pXForm->UnmapPoint(m_pTarget->m_vOrigin); }

    std::shared_ptr<ScaledCoordinateXForm> m_pXForm;
};

TEST_F(TransformManipDragTest, EachDragLandsWhereTheSnapRulesPutIt)
{
    for (const DragCase& c : kDragCases) {
        SCOPED_TRACE(c.pName);
        // The test framework has already run SetUp once. Running it for each row gives a new
        // widget and target, so that no row inherits the scale, the snap settings or the call list
        // of the one before.
        SetUp();
        Prepare(c.bScaled, c.snap);
        const Vector3f vA = m_pTarget->m_vOrigin;
        // The gizmo sits at the target's origin, so the offset of the part is added to that origin
        // to find the pixel to press.
        const Vector2f vStart = ToPixel(vA + PartPoint(c.nPart));
        ASSERT_EQ(Press(vStart).nCode, InteractionResult::Capture);
        // Stops the test when the press hit another part, because the expected numbers would then
        // describe a different drag.
        ASSERT_EQ(m_pWidget->GetActivePart(), c.nPart);
        EXPECT_EQ(m_pTarget->ChangeCount(), 0) << "the press itself changes nothing";
        DragTo(vStart + c.vPixels);
        if (c.nPart == TMW::XArrow || c.nPart == TMW::XYTriangle) {
            const Vector3f w = WorldOrigin();
            for (int i = 0; i < 3; ++i) {
                // Positions are compared in world units, where the scaled mapping multiplies any
                // rounding of the local value by 25.4. The tolerance is therefore wider than the
                // one for scale factors.
                EXPECT_NEAR(w[i], c.vExpected[i], 1e-4f) << i;
            }
        } else {
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(m_pTarget->m_vScale[i], c.vExpected[i], 1e-5f) << i;
            }
        }
        Release();
        EXPECT_EQ(m_pTarget->Count("EndInteraction"), 1);
    }
}

TEST_F(TransformManipDragTest, RotationSnapsToFiveDegreesOnlyNearTheProtractor)
{
    // 72 ticks: 5 degree steps from the press direction (45 degrees). Protractor radius
    // 2.2 H = 1.54, band 1.309 .. 1.771. The pointer at 57 degrees (12 from the press).
    struct Case
    {
        // Distance of the pointer from the gizmo's origin in local units; it decides whether the
        // pointer is inside the protractor's band.
        float fRadius;
        bool bRotationSnapping;
        Snap snap;
        bool bScaled;
        bool bSnaps;
    };
    // Snapping needs both the rotation flag and a radius inside the band: 1.2 and 1.85 fall
    // outside it and stay free, 1.35 and 1.75 are just inside. The row with Snap::Off and the flag
    // on still snaps, so rotation does not depend on the snapping of moves. The scaled rows expect
    // the same angles, since an angle has no unit of length.
    const Case cases[] = {
        {1.5f, true, Snap::Relative, false, true},   {1.5f, true, Snap::Absolute, false, true},
        {1.5f, true, Snap::Relative, true, true},    {1.5f, true, Snap::Absolute, true, true},
        {1.5f, false, Snap::Off, false, false},      {1.5f, false, Snap::Off, true, false},
        {1.2f, true, Snap::Relative, false, false},  {1.35f, true, Snap::Relative, false, true},
        {1.54f, true, Snap::Off, false, true},       {1.75f, true, Snap::Relative, false, true},
        {1.85f, true, Snap::Relative, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fRadius) + (c.bRotationSnapping ? " snapping " : " free ") + SnapName(c.snap) +
                     (c.bScaled ? " 25.4" : ""));
        SetUp();
        Prepare(c.bScaled, c.snap);
        // Set after Prepare, so that it holds whatever SetSnap did before it.
        m_pWidget->SetRotationSnapping(c.bRotationSnapping);
        const Vector3f vA = m_pTarget->m_vOrigin;
        ASSERT_EQ(Press(ToPixel(vA + PartPoint(TMW::ZArc))).nCode, InteractionResult::Capture);
        ASSERT_EQ(m_pWidget->GetActivePart(), TMW::ZArc);
        EXPECT_NEAR(m_pWidget->GetProtractorRadius(), 1.54f, 1e-4f);
        // The press is at 45 degrees and counts as zero, so a pointer at 57 degrees has turned by
        // 12. With steps of 5 degrees the nearest is 10.
        const float t = 57.0f * kDegree;
        DragTo(ToPixel(vA + Vector3f(c.fRadius * std::cos(t), c.fRadius * std::sin(t), 0)));
        const float fAngle = AngleAboutZ(m_pTarget->m_mRotation) / kDegree;
        if (c.bSnaps) {
            EXPECT_NEAR(fAngle, 10.0f, 1e-3f);
            EXPECT_TRUE(m_pWidget->GetDragState().bSnapped);
        } else {
            // Free: the pixel grid puts the pointer within half a degree of 12.
            EXPECT_NEAR(fAngle, 12.0f, 0.5f);
            EXPECT_FALSE(m_pWidget->GetDragState().bSnapped);
        }
    }
}

TEST_F(TransformManipDragTest, AxisScaleGivesOnePerLocalUnitAndStopsAboveZero)
{
    // One local unit (100 px) outward: 2; 150 px inward passes zero: 1e-5; exactly to zero: 1e-5 too.
    const std::pair<float, float> cases[] = {{100.0f, 2.0f}, {-150.0f, 1e-5f}, {-50.0f, 0.5f}, {-100.0f, 1e-5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        SetUp();
        Prepare(false, Snap::Off);
        // Moves the gizmo to the left, so that the square is pressed at about column 232. Both 100
        // pixels to the right and 150 to the left then stay inside the 400-pixel view.
        m_pTarget->m_vOrigin = Vector3f(-0.5f, 0, 0);
        const Vector2f vStart = ToPixel(m_pTarget->m_vOrigin + PartPoint(TMW::XSquare));
        Press(vStart);
        ASSERT_EQ(m_pWidget->GetActivePart(), TMW::XSquare);
        DragTo(vStart + Vector2f(c.first, 0));
        // The factor is 1 plus the movement in local units, so -50 pixels give 0.5 and -150 would
        // give -0.5, which is held at 1e-5. The tolerance is ten times smaller than that limit, so
        // a result of exactly zero would fail.
        EXPECT_NEAR(m_pTarget->m_vScale[0], c.second, 1e-6f);
        EXPECT_EQ(m_pTarget->m_vScale[1], 1.0f);
        EXPECT_EQ(m_pTarget->m_vScale[2], 1.0f);
    }
}

TEST_F(TransformManipDragTest, UniformScaleFollowsRightAndUpAndIgnoresPointsOutsideTheView)
{
    struct Case
    {
        Vector2f vPixels;
        float fFactor;
    };
    // 0.2 percent per pixel right or up; right and down cancel.
    const Case cases[] = {{{100, 0}, 1.2f}, {{100, 100}, 1.0f}, {{0, -100}, 1.2f}, {{-199, 0}, 0.602f}};
    // The factor is 1 + 0.002 times the pixels to the right plus the pixels up, and y counts
    // downwards in the table. So (0, -100) gives 1.2, (100, 100) cancels to 1, and 199 to the left
    // gives 1 - 0.398 = 0.602. From column 200 that last drag ends in column 1, still inside the
    // view.
    for (const Case& c : cases) {
        SetUp();
        Prepare(false, Snap::Off);
        m_pTarget->m_vOrigin = Vector3f(0.005f, -0.005f, 0);  // pixel (200, 200)
        const Vector2f vStart = ToPixel(m_pTarget->m_vOrigin);
        Press(vStart);
        ASSERT_EQ(m_pWidget->GetActivePart(), TMW::CenterCube);
        DragTo(vStart + c.vPixels);
        EXPECT_NEAR(m_pTarget->m_vScale[0], c.fFactor, 1e-5f);
        EXPECT_NEAR(m_pTarget->m_vScale[2], c.fFactor, 1e-5f);
    }
    // Outside the viewport the step is ignored.
    const int nBefore = m_pTarget->ChangeCount();
    // The loop never releases, so the cube of the last case is still being dragged here. Column -5
    // is left of the view and row 400 is one past the last row, 399. Counting calls also catches a
    // step that would set the same value again.
    DragTo(Vector2f(-5, 10));
    DragTo(Vector2f(10, static_cast<float>(kSize)));
    EXPECT_EQ(m_pTarget->ChangeCount(), nBefore);
}

TEST_F(TransformManipDragTest, AnUpdateAtThePressPointChangesNothingWithoutAbsoluteSnapping)
{
    const int parts[] = {TMW::XArrow, TMW::XYTriangle, TMW::ZArc, TMW::XSquare, TMW::CenterCube};
    for (int nPart : parts) {
        for (Snap snap : {Snap::Off, Snap::Relative}) {
            for (bool bScaled : {false, true}) {
                SCOPED_TRACE(std::to_string(nPart) + " " + SnapName(snap) + (bScaled ? " 25.4" : ""));
                SetUp();
                Prepare(bScaled, snap);
                const bool bScale = nPart == TMW::XSquare || nPart == TMW::CenterCube;
                if (bScale && snap == Snap::Relative) {
                    continue;  // relative size snapping rounds the start size, by design
                }
                const Vector3f vOrigin = m_pTarget->m_vOrigin;
                const Vector2f vStart = ToPixel(vOrigin + PartPoint(nPart));
                Press(vStart);
                ASSERT_EQ(m_pWidget->GetActivePart(), nPart);
                // Drags to the very pixel that was pressed. The pointer is on the handle and not
                // on the object's origin, so the widget has to remember the distance between them.
                // Without that, an arrow pressed 0.37 from the origin would make the object jump
                // by 0.37 at the first update.
                DragTo(vStart);
                for (int i = 0; i < 3; ++i) {
                    EXPECT_NEAR(m_pTarget->m_vOrigin[i], vOrigin[i], 1e-6f);
                    EXPECT_NEAR(m_pTarget->m_vScale[i], 1.0f, 1e-6f);
                }
                EXPECT_NEAR(AngleAboutZ(m_pTarget->m_mRotation), 0.0f, 1e-6f);
            }
        }
    }
    // Absolute snapping lands the object on the grid at once: 0.3 -> 0.
    SetUp();
    Prepare(false, Snap::Absolute);
    const Vector2f vStart = ToPixel(m_pTarget->m_vOrigin + PartPoint(TMW::XArrow));
    Press(vStart);
    DragTo(vStart);
    EXPECT_NEAR(WorldOrigin()[0], 0.0f, 1e-6f);
    EXPECT_EQ(m_pWidget->GetDragState().fLabelValue1, 0.0f);
}

TEST_F(TransformManipDragTest, TwoPathsToTheSameEndGiveTheSameTarget)
{
    const int parts[] = {TMW::XArrow, TMW::XYTriangle, TMW::ZArc, TMW::XSquare, TMW::CenterCube};
    // Offsets from the press that the second path visits first. They go in several directions and
    // further than the end point, so anything added up from step to step would show in the result.
    const std::vector<Vector2f> vDetour = {{5, 3}, {40, -20}, {-30, 25}, {60, 60}, {12, -4}};
    for (int nPart : parts) {
        for (Snap snap : {Snap::Off, Snap::Relative, Snap::Absolute}) {
            SCOPED_TRACE(std::to_string(nPart) + " " + SnapName(snap));
            // Holds copies of the targets, because SetUp replaces m_pTarget before the second path
            // starts.
            RecordingTransformable results[2];
            for (int nPath = 0; nPath < 2; ++nPath) {
                SetUp();
                Prepare(true, snap);
                const Vector2f vStart = ToPixel(m_pTarget->m_vOrigin + PartPoint(nPart));
                Press(vStart);
                ASSERT_EQ(m_pWidget->GetActivePart(), nPart);
                if (nPath == 1) {
                    for (const Vector2f& v : vDetour) {
                        DragTo(vStart + v);
                    }
                }
                // Both paths end at the same pixel, so the result may depend only on the press and
                // the last pointer position. That is why the checks below ask for exact equality,
                // also in the two snapping modes. The call lists are not compared, since the
                // detour adds calls.
                DragTo(vStart + Vector2f(23, -7));
                results[nPath] = *m_pTarget;
            }
            EXPECT_EQ(results[0].m_vOrigin, results[1].m_vOrigin);
            EXPECT_EQ(results[0].m_vScale, results[1].m_vScale);
            EXPECT_EQ(results[0].m_mRotation, results[1].m_mRotation);
        }
    }
}

TEST_F(TransformManipDragTest, MovesUseTheTranslationOfTargetsThatCountFromTheirBaseFrame)
{
    Prepare(false, Snap::Off);
    // A target in this mode is moved by SetTranslation, which adds the base origin itself. The
    // object starts at x = 0.3 and moves by 0.2, so the widget has to pass 0.5 - 0.1 = 0.4 for the
    // object to land at 0.5. Passing the position instead would put it at 0.6.
    m_pTarget->m_bRelative = true;
    m_pTarget->m_vBaseOrigin = Vector3f(0.1f, 0.2f, 0);
    const Vector2f vStart = ToPixel(m_pTarget->m_vOrigin + PartPoint(TMW::XArrow));
    Press(vStart);
    DragTo(vStart + Vector2f(20, 0));
    EXPECT_EQ(m_pTarget->Count("SetTranslation"), 1);
    EXPECT_EQ(m_pTarget->Count("SetOrigin"), 0);
    EXPECT_NEAR(m_pTarget->m_vOrigin[0], 0.5f, 1e-5f);
}

TEST_F(TransformManipDragTest, InTheObjectsFrameTheArrowsFollowTheFrameSourcesAxes)
{
    // Frame mode 1, the frame turned a quarter about Z: the X arrow points along world Y.
    Prepare(false, Snap::Off);
    m_pTarget->m_vOrigin = Vector3f(0, 0, 0);
    auto pSource = std::make_shared<FixedFrameSource>();
    pSource->m_Frame.Rotate(Wm4::Matrix3f(Vector3f(0, 0, 1), kPi / 2), true);
    m_pWidget->SetFrameSource(pSource);
    m_pWidget->SetFrameMode(1);
    // The X arrow is normally pressed at (0.37, 0, 0). After the quarter turn the same point of
    // the arrow is on the world's Y axis.
    const Vector2f vStart = ToPixel(Vector3f(0, 0.37f, 0));
    Press(vStart);
    ASSERT_EQ(m_pWidget->GetActivePart(), TMW::XArrow);
    DragTo(vStart + Vector2f(15, -40));  // 40 px up: +0.4 along world Y; sideways ignored
    EXPECT_NEAR(m_pTarget->m_vOrigin[0], 0.0f, 1e-5f);
    EXPECT_NEAR(m_pTarget->m_vOrigin[1], 0.4f, 1e-5f);

    // A target with frame modes decides the mode at every build.
    m_pTarget->m_bHasFrameMode = true;
    // The widget was set to mode 1 and the target now reports 0. The next UpdateGeometry takes the
    // target's answer, and the gizmo's first axis returns to world X although the frame source is
    // still turned.
    m_pTarget->m_nFrameMode = 0;
    Release();
    m_pWidget->UpdateGeometry();
    EXPECT_EQ(m_pWidget->GetFrameMode(), 0);
    EXPECT_NEAR(m_pWidget->GetGizmoFrame().GetAxis(0)[0], 1.0f, 1e-6f);
}

TEST_F(TransformManipDragTest, StartMarkersSitAtTheStartOriginOrThePressedPoint)
{
    // Relative snapping: the axis move marks the start origin, the plane move the pressed point.
    Prepare(false, Snap::Relative);
    const Vector3f vA = m_pTarget->m_vOrigin;
    Press(ToPixel(vA + PartPoint(TMW::XArrow)));
    EXPECT_EQ(m_pWidget->GetDragState().vLabelAnchor, vA);
    // No drag step took place, so the object has not moved and vA still holds for the second
    // press.
    Release();
    const Vector2f vPlane = ToPixel(vA + PartPoint(TMW::XYTriangle));
    Press(vPlane);
    ASSERT_EQ(m_pWidget->GetActivePart(), TMW::XYTriangle);
    const Vector3f vAnchor = m_pWidget->GetDragState().vLabelAnchor;
    // The pressed pixel can be up to 0.005 away from the point asked for, half a pixel at 0.01
    // units per pixel. The tolerance of 0.006 leaves a little room above that.
    EXPECT_NEAR(vAnchor[0], vA[0] + 0.15f, 0.006f);
    EXPECT_NEAR(vAnchor[1], vA[1] + 0.15f, 0.006f);
}

TEST_F(TransformManipWidgetTest, HitTestGivesTheDistanceAlongThePickRay)
{
    // The hit test needs geometry to test against, and nothing has built any for this widget yet.
    m_pWidget->UpdateGeometry();
    float fDistance = -1.0f;
    // The eye is 10 above the XY plane; the ray starts on the near plane (1 in front of it).
    const Vector2f vArrow = ToPixel(PartPoint(TMW::XArrow));
    EXPECT_TRUE(m_pWidget->HitTest(vArrow[0], vArrow[1], fDistance));
    EXPECT_NEAR(fDistance, 9.0f, 1e-3f);
    // A miss must also write the distance: it is 9 from the hit before and has to be 0 afterwards.
    EXPECT_FALSE(m_pWidget->HitTest(5, 5, fDistance));
    EXPECT_EQ(fDistance, 0.0f);
}

// ---- rays along the drag's line or plane ---------------------------------------------------------

TEST_F(TransformManipDragTest, ARayAlongTheAxisOrPlaneLeavesTargetAndDragStateAlone)
{
    struct Case
    {
        int nPart;
        Vector3f vView;  // the view turned to after the press
    };
    const float e = 1e-4f;  // a ray a hundredth of a milliradian off
    // The arrow and the square are viewed along X, their own axis, exactly or nearly so. The
    // triangle and the arc are viewed from directions in the XY plane, where a pick ray runs along
    // the plane and has no usable intersection with it.
    const Case cases[] = {
        {TMW::XArrow, {-1, 0, 0}},     {TMW::XArrow, {-1, e, 0}},     {TMW::XArrow, {1, 0, 0}},
        {TMW::XSquare, {-1, 0, 0}},    {TMW::XSquare, {-1, 0, e}},    {TMW::XYTriangle, {-1, 0, 0}},
        {TMW::XYTriangle, {0, 1, 0}},  {TMW::XYTriangle, {-1, 0, e}}, {TMW::ZArc, {-1, 0, 0}},
        {TMW::ZArc, {0.6f, 0.8f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nPart) + " view " + std::to_string(c.vView[0]) + " " +
                     std::to_string(c.vView[1]) + " " + std::to_string(c.vView[2]));
        SetUp();
        Prepare(false, Snap::Relative);
        const Vector2f vStart = ToPixel(m_pTarget->m_vOrigin + PartPoint(c.nPart));
        Press(vStart);
        ASSERT_EQ(m_pWidget->GetActivePart(), c.nPart);
        // An ordinary step first, so that the target and the drag state hold values other than
        // their starting ones. A reset to the start during the later steps would then be noticed.
        DragTo(vStart + Vector2f(30, -10));
        const RecordingTransformable before = *m_pTarget;
        const TMW::DragState state = m_pWidget->GetDragState();
        // The up vector must not be parallel to the view. These views lie in or close to the XY
        // plane, so Z serves as up, and Y would be used for a view mostly along Z.
        LookAlong(c.vView, std::fabs(c.vView[2]) > 0.5f ? Vector3f(0, 1, 0) : Vector3f(0, 0, 1));
        for (const Vector2f& v : {Vector2f(0, 0), Vector2f(200, 200), Vector2f(399, 17)}) {
            // Calls the widget directly instead of DragTo, which would also rebuild the geometry.
            // The state compared below is therefore what the mouse step alone left behind.
            m_pWidget->OnMouseDrag(Event(v));
        }
        // Comparing the number of calls is stricter than comparing values: a setter called again
        // with the old value would also fail.
        EXPECT_EQ(m_pTarget->m_vCalls.size(), before.m_vCalls.size()) << "no call reaches the target";
        EXPECT_EQ(m_pTarget->m_vOrigin, before.m_vOrigin);
        EXPECT_EQ(m_pTarget->m_vScale, before.m_vScale);
        EXPECT_EQ(m_pTarget->m_mRotation, before.m_mRotation);
        const TMW::DragState& after = m_pWidget->GetDragState();
        EXPECT_EQ(after.vGrabOffset, state.vGrabOffset);
        EXPECT_EQ(after.vWorldStart, state.vWorldStart);
        EXPECT_EQ(after.vNearestFullStep, state.vNearestFullStep);
        EXPECT_EQ(after.fLabelValue1, state.fLabelValue1);
        EXPECT_EQ(after.fCurrentAngle, state.fCurrentAngle);
        EXPECT_EQ(after.vCurrentScale, state.vCurrentScale);
    }
}

// ---- press, release and buttons ------------------------------------------------------------------

TEST_F(TransformManipWidgetTest, ReleasingAPartEndsTheInteractionOnceAndReportsThePart)
{
    LookAlong(Vector3f(-0.35f, -0.45f, -0.82f), Vector3f(0, 1, 0));
    const int parts[] = {TMW::CenterCube, TMW::XArrow, TMW::YArrow, TMW::ZArrow, TMW::XYTriangle, TMW::YZTriangle,
                         TMW::ZXTriangle, TMW::XSquare, TMW::YSquare, TMW::ZSquare, TMW::XArc, TMW::YArc, TMW::ZArc};
    // Find each part by scanning the pixels: whatever the picks say, each id must be pressable.
    std::set<int> vFound;
    for (int nPart : parts) {
        // SetUp puts the camera back to looking straight down, so the oblique view has to be set
        // again for every part. The components of its direction are about 0.35, 0.45 and 0.82. All
        // of them exceed the 0.3 below which a plane's parts vanish, and none is so near 1 that an
        // axis fades, so every part is present.
        SetUp();
        LookAlong(Vector3f(-0.35f, -0.45f, -0.82f), Vector3f(0, 1, 0));
        m_pWidget->UpdateGeometry();
        bool bPressed = false;
        // Columns and rows 100 to 298 cover about one local unit on each side of the gizmo. The
        // arrows, squares and arcs end within 0.9 of the centre, so every second pixel in this
        // window is enough to meet each part.
        for (int y = 100; y < 300 && !bPressed; y += 2) {
            for (int x = 100; x < 300 && !bPressed; x += 2) {
                if (m_pWidget->PickHandle(Vector2f(x, y)) == nPart) {
                    SCOPED_TRACE(nPart);
                    EXPECT_EQ(Press(Vector2f(x, y)).nCode, InteractionResult::Capture);
                    // Moves a little before the release, so the end of the interaction is checked
                    // for a real drag and not only for a click.
                    DragTo(Vector2f(x + 7, y + 3));
                    EXPECT_EQ(m_pWidget->OnMouseUp(Event(Vector2f(x + 7, y + 3))).nCode, InteractionResult::Handled);
                    EXPECT_EQ(m_pTarget->Count("EndInteraction"), 1);
                    EXPECT_EQ(m_vReleased, std::vector<int>{nPart});
                    EXPECT_EQ(m_pWidget->GetActivePart(), 0);
                    bPressed = true;
                }
            }
        }
        if (bPressed) {
            vFound.insert(nPart);
        }
    }
    // Parts that were never found are missing from this set, so one failure message names all of
    // them.
    EXPECT_EQ(vFound, std::set<int>(std::begin(parts), std::end(parts)));
}

TEST_F(TransformManipWidgetTest, APressOnNothingOrWithAnotherButtonIsNotHandled)
{
    m_pWidget->UpdateGeometry();
    EXPECT_EQ(m_pWidget->OnMouseDown(Event(Vector2f(5, 5))).nCode, InteractionResult::NotHandled);
    // Aimed at the X arrow, which a left press would take, so only the button can be the reason
    // for the refusal.
    MouseEvent right(ToPixel(PartPoint(TMW::XArrow))[0], ToPixel(PartPoint(TMW::XArrow))[1]);
    right.bRight = true;
    EXPECT_EQ(m_pWidget->OnMouseDown(right).nCode, InteractionResult::NotHandled);
    EXPECT_EQ(m_pWidget->GetActivePart(), 0);
    // Drag and release answer Handled even though no part is active. Only the answer to the press
    // tells whether the widget took the pointer, and neither call may reach the target or the
    // release signal.
    EXPECT_EQ(m_pWidget->OnMouseDrag(right).nCode, InteractionResult::Handled);
    EXPECT_EQ(m_pWidget->OnMouseUp(right).nCode, InteractionResult::Handled);
    EXPECT_TRUE(m_vReleased.empty());
    EXPECT_TRUE(m_pTarget->m_vCalls.empty());
}

TEST_F(TransformManipWidgetTest, TheDisabledCentreCubeCapturesMovesNothingAndEndsTheInteraction)
{
    // The last of the thirteen flags belongs to the centre cube; the other parts stay enabled.
    m_pWidget->SetHandlesEnabled(true, true, true, true, true, true, true, true, true, true, true, true, false);
    const InteractionResult result = Press(ToPixel(Vector3f(0, 0, 0)));
    EXPECT_EQ(result.nCode, InteractionResult::Capture);
    // The capture names the widget itself as the handler of the following events. A disabled part
    // takes the pointer like an enabled one, so the drag does not pass through to whatever lies
    // behind it.
    EXPECT_EQ(result.pHandler.lock(), m_pWidget);
    EXPECT_EQ(m_pWidget->GetActivePart(), TMW::DisabledPart);
    DragTo(Vector2f(300, 100));
    EXPECT_EQ(m_pTarget->ChangeCount(), 0);
    Release();
    // The interaction is still closed on the target, although nothing was changed. The release
    // signal reports -1 instead of the id of the cube.
    EXPECT_EQ(m_pTarget->m_vCalls, std::vector<std::string>{"EndInteraction"});
    EXPECT_EQ(m_vReleased, std::vector<int>{-1});
}

// W at 40, L at 50, S at 220, A at 230 degrees on the 200-pixel ring (2 local units here).
Vector3f ButtonPoint(float fDegrees)
{
    // Angles run counterclockwise from +X, so 40 degrees is at about (1.53, 1.29, 0), up and to
    // the right of the centre.
    return Vector3f(2.0f * std::cos(fDegrees * kDegree), 2.0f * std::sin(fDegrees * kDegree), 0);
}

TEST_F(TransformManipWidgetTest, ButtonsActOnReleaseAsTheTableSays)
{
    struct Case
    {
        const char* pName;
        float fDegrees;
        int nFrameMode;
        std::vector<std::string> vCalls;  // of the target, at release
        int nFrameModeAfter;
        std::vector<int> vSnapSignals;
        bool bSnappingAfter;
        bool bAbsoluteAfter;
    };
    // SetUp leaves snapping off and absolute snapping on, so S switches the first on and A
    // switches the second off. Their signals are 1 and 2, and neither calls the target. W and L
    // call the target only when the mode really changes; pressed in the mode they stand for, they
    // do not even send EndInteraction.
    const Case cases[] = {
        {"W from local", 40, 1, {"SetFrameMode 0", "EndInteraction"}, 0, {}, false, true},
        {"W in world", 40, 0, {}, 0, {}, false, true},
        {"L from world", 50, 0, {"SetFrameMode 1", "EndInteraction"}, 1, {}, false, true},
        {"L in local", 50, 1, {}, 1, {}, false, true},
        {"S", 220, 0, {}, 0, {1}, true, true},
        {"A", 230, 0, {}, 0, {2}, false, false},
    };
    // The ids that the rows above should activate, in the same order: W is 16, L 17, S 18 and A
    // 19. Rows added to one list must be added to the other, since n walks through both together.
    const int vIDs[] = {16, 16, 17, 17, 18, 19};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        SetUp();
        m_pWidget->SetFrameSource(std::make_shared<FixedFrameSource>());
        m_pWidget->SetFrameMode(c.nFrameMode);
        m_vSnapSignals.clear();
        Press(ToPixel(ButtonPoint(c.fDegrees)));
        ASSERT_EQ(m_pWidget->GetActivePart(), vIDs[n]);
        // Moves far away from the button while it is held. Release then happens at the pressed
        // pixel again, so the action has to survive the detour without taking effect early.
        DragTo(Vector2f(120, 300));
        // Nothing happens before the release.
        EXPECT_TRUE(m_pTarget->m_vCalls.empty());
        EXPECT_EQ(m_pWidget->GetFrameMode(), c.nFrameMode);
        EXPECT_FALSE(m_pWidget->GetSnappingEnabled());
        EXPECT_TRUE(m_vSnapSignals.empty());
        Release();
        EXPECT_EQ(m_pTarget->m_vCalls, c.vCalls);
        EXPECT_EQ(m_pWidget->GetFrameMode(), c.nFrameModeAfter);
        EXPECT_EQ(m_vSnapSignals, c.vSnapSignals);
        EXPECT_EQ(m_pWidget->GetSnappingEnabled(), c.bSnappingAfter);
        EXPECT_EQ(m_pWidget->GetAbsoluteSnapping(), c.bAbsoluteAfter);
        // A button changes the shared configuration together with the widget, so widgets made
        // later start with the new setting.
        EXPECT_EQ(Config::GetInstance()->GetEnableTransformSnapping(), c.bSnappingAfter);
        EXPECT_EQ(Config::GetInstance()->GetEnableTransformAbsoluteSnapping(), c.bAbsoluteAfter);
        EXPECT_EQ(m_vReleased, std::vector<int>{vIDs[n]});
        ++n;
    }
}

TEST_F(TransformManipWidgetTest, WAndLAreDisabledUnderNonUniformScaleOfATurnedObject)
{
    // Non-uniform scale, turned frame: W is disabled in frame mode 1, L in frame mode 0.
    struct Case
    {
        int nFrameMode;
        float fDegrees;
    };
    // Each case presses the button that would leave the current mode: W from mode 1 and L from
    // mode 0.
    for (const Case& c : {Case{1, 40}, Case{0, 50}}) {
        SCOPED_TRACE(c.nFrameMode);
        SetUp();
        auto pSource = std::make_shared<FixedFrameSource>();
        // Turned by 0.3 radians, so the object's axes differ from the world's, and the unequal
        // scale along them has no counterpart along the world axes.
        pSource->m_Frame.Rotate(Wm4::Matrix3f(Vector3f(0, 0, 1), 0.3f), true);
        m_pWidget->SetFrameSource(pSource);
        m_pWidget->SetFrameMode(c.nFrameMode);
        m_pTarget->m_vScale = Vector3f(1, 2, 1);
        Vector3f vButton = ButtonPoint(c.fDegrees);
        Press(ToPixel(vButton));
        EXPECT_EQ(m_pWidget->GetActivePart(), TMW::DisabledPart);
        Release();
        EXPECT_EQ(m_pTarget->m_vCalls, std::vector<std::string>{"EndInteraction"});
        EXPECT_EQ(m_pWidget->GetFrameMode(), c.nFrameMode);
        EXPECT_EQ(m_vReleased, std::vector<int>{-1});
        EXPECT_FALSE(m_pWidget->CanEditInFrameMode());
    }
    // Uniform scale, or a frame mode other than 0 and 1: editing is fine.
    m_pTarget->m_vScale = Vector3f(2, 2, 2);
    // Runs on the widget of the last case, whose frame is still turned and whose mode is 0, so
    // only the scale has changed. The unequal scale is then put back before mode 5 is tried, so
    // that the mode alone makes the difference.
    EXPECT_TRUE(m_pWidget->CanEditInFrameMode());
    m_pTarget->m_vScale = Vector3f(1, 2, 1);
    m_pWidget->SetFrameMode(5);
    EXPECT_TRUE(m_pWidget->CanEditInFrameMode());
}

// ---- keys -----------------------------------------------------------------------------------

TEST_F(TransformManipWidgetTest, ArrowKeysStepTheTicksOfTheActivePart)
{
    struct Case
    {
        const char* pName;
        int nPart;  // 0: none
        // The tick count before the key press, for rotation or for moves depending on the part.
        int nTicks;
        int nKey;
        int nExpected;
    };
    // The counts come from fixed lists, one for rotation and one for the rest. Up and right go to
    // the next entry, down and left to the one before, and the ends do not wrap around. A count
    // that is not in its list, such as 4 for rotation or 1 for moves, stays as it is. Squares and
    // triangles use the list for moves.
    const Case cases[] = {
        {"rotate up", TMW::ZArc, 72, KeyEvent::UpArrow, 144},
        {"rotate down", TMW::ZArc, 72, KeyEvent::DownArrow, 36},
        {"rotate right", TMW::ZArc, 8, KeyEvent::RightArrow, 24},
        {"rotate left at the first", TMW::ZArc, 8, KeyEvent::LeftArrow, 8},
        {"rotate up at the last", TMW::ZArc, 720, KeyEvent::UpArrow, 720},
        {"rotate off the list", TMW::ZArc, 4, KeyEvent::UpArrow, 4},
        {"translate right", TMW::XArrow, 4, KeyEvent::RightArrow, 5},
        {"translate left at the first", TMW::XYTriangle, 2, KeyEvent::LeftArrow, 2},
        {"translate right at the last", TMW::XSquare, 100, KeyEvent::RightArrow, 100},
        {"translate off the list", TMW::XArrow, 1, KeyEvent::UpArrow, 1},
        {"translate down", TMW::XArrow, 20, KeyEvent::DownArrow, 10},
        {"no part", 0, 4, KeyEvent::RightArrow, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const bool bRotate = c.nPart == TMW::ZArc;
        // The start value goes in through Config before MakeWidget and not through the setter,
        // which limits its argument and emits a signal. The count that is not being tested gets
        // its usual value.
        Config::GetInstance()->SetTransformRotateSnapTicks(bRotate ? static_cast<uint32_t>(c.nTicks) : 72u);
        Config::GetInstance()->SetTransformTranslateSnapTicks(bRotate ? 4u : static_cast<uint32_t>(c.nTicks));
        m_pTarget = std::make_shared<RecordingTransformable>();
        MakeWidget();
        m_vSnapSignals.clear();
        if (c.nPart != 0) {
            Press(ToPixel(PartPoint(c.nPart)));
            ASSERT_EQ(m_pWidget->GetActivePart(), c.nPart);
        }
        // The key counts as handled even when no part is active and nothing changes.
        EXPECT_EQ(m_pWidget->OnKeyEvent(KeyEvent(c.nKey)).nCode, InteractionResult::Handled);
        if (bRotate) {
            EXPECT_EQ(m_pWidget->GetRotateSnapTicks(), c.nExpected);
            EXPECT_EQ(Config::GetInstance()->GetTransformRotateSnapTicks(), static_cast<uint32_t>(c.nExpected));
            // Stepping the rotation ticks emits no snap signal. Stepping the others emits 3
            // whenever a part is active, even at the end of the list, where the count stays the
            // same.
            EXPECT_TRUE(m_vSnapSignals.empty());
        } else {
            EXPECT_EQ(m_pWidget->GetTranslateSnapTicks(), c.nExpected);
            EXPECT_EQ(Config::GetInstance()->GetTransformTranslateSnapTicks(), static_cast<uint32_t>(c.nExpected));
            EXPECT_EQ(m_vSnapSignals, c.nPart != 0 ? std::vector<int>{3} : std::vector<int>{});
        }
    }
    // Characters and other codes are not handled.
    EXPECT_EQ(m_pWidget->OnKeyEvent(KeyEvent('a')).nCode, InteractionResult::NotHandled);
    EXPECT_EQ(m_pWidget->OnKeyEvent(KeyEvent(static_cast<int>(KeyEvent::Delete))).nCode,
              InteractionResult::NotHandled);
}

// ---- configuration --------------------------------------------------------------------------

TEST_F(TransformManipWidgetTest, TheFourConfigValuesAreReadAtConstructionAndWrittenByTheSetters)
{
    // All four values differ from those of SetUp, so the getters can only return them if the new
    // widget has read the configuration again.
    Config* pConfig = Config::GetInstance();
    pConfig->SetEnableTransformSnapping(true);
    pConfig->SetEnableTransformAbsoluteSnapping(false);
    pConfig->SetTransformRotateSnapTicks(360);
    pConfig->SetTransformTranslateSnapTicks(10);
    MakeWidget();
    EXPECT_TRUE(m_pWidget->GetSnappingEnabled());
    EXPECT_FALSE(m_pWidget->GetAbsoluteSnapping());
    EXPECT_EQ(m_pWidget->GetRotateSnapTicks(), 360);
    EXPECT_EQ(m_pWidget->GetTranslateSnapTicks(), 10);

    m_vSnapSignals.clear();
    m_pWidget->SetSnappingEnabled(false);
    m_pWidget->SetAbsoluteSnapping(true);
    // The count is kept within 1 to 100: 0 becomes 1 and 500 becomes 100. Config receives the
    // limited value, as the last check on it shows.
    m_pWidget->SetTranslateSnapTicks(0);
    EXPECT_EQ(m_pWidget->GetTranslateSnapTicks(), 1);
    m_pWidget->SetTranslateSnapTicks(500);
    EXPECT_EQ(m_pWidget->GetTranslateSnapTicks(), 100);
    // Created just before the call whose output is checked, so the text holds that one message.
    // World and local steps are equal because no coordinate transform has been set.
    xgm::DebugOutputCapture capture;
    m_pWidget->SetSnapStep(2.0f);
    EXPECT_EQ(capture.Text(), "Snap unit World: 2.000000   Local :2.000000\n");
    // One entry per setter call in order: 1 for snapping, 2 for absolute snapping, 3 for each of
    // the two tick counts and 4 for the step.
    EXPECT_EQ(m_vSnapSignals, (std::vector<int>{1, 2, 3, 3, 4}));
    EXPECT_FALSE(pConfig->GetEnableTransformSnapping());
    EXPECT_TRUE(pConfig->GetEnableTransformAbsoluteSnapping());
    EXPECT_EQ(pConfig->GetTransformTranslateSnapTicks(), 100u);

    // The coordinate transform sets the local step and emits nothing; a non-uniform one is reported.
    m_vSnapSignals.clear();
    m_pWidget->SetTransformFrame(std::make_shared<ScaledCoordinateXForm>(25.4f, Vector3f(1, 2, 3)));
    // The step is kept in world units and divided by the scale for local use: 2 / 25.4 is about
    // 0.0787. The world step itself must not change.
    EXPECT_NEAR(m_pWidget->GetLocalSnapStep(), 2.0f / 25.4f, 1e-7f);
    EXPECT_EQ(m_pWidget->GetSnapStep(), 2.0f);
    EXPECT_TRUE(m_vSnapSignals.empty());
    struct Squashed : xgm::IdentityCoordinateXForm3<float>
    {
        // Maps the unit vectors to lengths 1, 2 and 1, so no single local step fits all three
        // axes.
        Vector3f MapVector(const Vector3f& v) override { return Vector3f(v[0], 2 * v[1], v[2]); }
    };
    // Drops the text collected so far, so that the two searches can only find what this call
    // printed.
    capture.Clear();
    m_pWidget->SetTransformFrame(std::make_shared<Squashed>());
    EXPECT_NE(capture.Text().find("lgASSERT FAILED"), std::string::npos);
    EXPECT_NE(capture.Text().find("Wml::Mathf::EPSILON"), std::string::npos);
}

TEST_F(TransformManipWidgetTest, AZeroSnapStepLeavesMovesUnsnappedInsteadOfNotANumber)
{
    m_pWidget->SetSnappingEnabled(true);
    m_pWidget->SetAbsoluteSnapping(false);
    // Rounding to a multiple of the step divides by it, and with a step of zero the result would
    // not be a number. The move has to follow the pointer freely instead: 10 pixels are 0.1.
    m_pWidget->SetSnapStep(0.0f);
    const Vector2f vStart = ToPixel(PartPoint(TMW::XArrow));
    Press(vStart);
    DragTo(vStart + Vector2f(10, 0));
    EXPECT_TRUE(std::isfinite(m_pTarget->m_vOrigin[0]));
    EXPECT_NEAR(m_pTarget->m_vOrigin[0], 0.1f, 1e-5f);
}

// ---- geometry -------------------------------------------------------------------------------------

TEST_F(TransformManipWidgetTest, SizesFollowThePixelSizeAndTheSizeScaleExceptRingAndPickTolerance)
{
    // 0.01 local per pixel: the arrow runs from G to G + H along its axis.
    for (float fScale : {1.0f, 0.8f}) {
        SCOPED_TRACE(fScale);
        m_pWidget->SetSizeScale(fScale);
        m_pWidget->SetFrameSource(std::make_shared<FixedFrameSource>());
        m_pWidget->UpdateGeometry();
        const xgm::GeometrySet& set = m_pWidget->GetGeometry();
        // The pixel size already contains the size scale, so parts measured in it shrink to 0.8
        // along with it. The pick tolerance and the ring further down are compared with plain
        // pixels of 0.01 and must not shrink.
        EXPECT_NEAR(m_pWidget->GetPixelSize(), 0.01f * fScale, 1e-7f);
        float fTip = 0.0f;
        for (const auto& t : set.GetTriangles()) {
            if (t.nID == TMW::XArrow) {
                // The tip is the largest x of any corner of the arrow's triangles, 0.72 at scale
                // 1. Taking away the gap G of 0.02 leaves 0.7, or 70 pixels; at scale 0.8 it is
                // 56.
                fTip = std::max({fTip, t.p0[0], t.p1[0], t.p2[0]});
            }
        }
        const float G = 2.0f * 0.01f * fScale;
        EXPECT_NEAR((fTip - G) / 0.01f, 70.0f * fScale, 1e-2f) << "arrow length in pixels";
        EXPECT_NEAR(set.m_fLinePickTolerance, 0.05f, 1e-7f) << "5 pixels";
        // The ring: 64 vertices at 200 pixels.
        bool bRing = false;
        for (const auto& loop : set.GetLineLoops()) {
            // The ring has no id of its own, so it is recognised by its 64 vertices together with
            // id 0. One vertex is enough to measure the radius, since the gizmo sits at the
            // origin.
            if (loop.nCount == 64 && loop.nID == 0) {
                const Vector3f p = set.GetLoopVertices()[static_cast<size_t>(loop.nFirst)];
                EXPECT_NEAR(p.Length() / 0.01f, 200.0f, 1.0f);
                bRing = true;
            }
        }
        EXPECT_TRUE(bRing);
        EXPECT_EQ(IdsOf(set), (std::set<int>{2, 4, 5, 7, 10, 11, 15, 16, 17, 18, 19}))
            << "seen along -Z: no Z arrow or square, no YZ/ZX triangle, no X/Y arc";
    }
}

TEST_F(TransformManipWidgetTest, PartsFadeWithTheViewAngle)
{
    // Axis fade: 0 below 1 - |a.v| = 0.01, 1 above 0.035; 1 - |x.v| = 0.0225 gives 0.5.
    // Plane fade: 0 below |n.v| = 0.3, 1 above 0.4; |z.v| = 0.35 gives 0.5.
    const float vx = 0.9775f;
    // The remaining length of the direction goes to Y to keep it at unit length. 1 - 0.9775 =
    // 0.0225 is halfway between 0.01 and 0.035, so the fade is 0.5.
    LookAlong(Vector3f(-vx, -std::sqrt(1 - vx * vx), 0), Vector3f(0, 0, 1));
    m_pWidget->UpdateGeometry();
    // Starts at a value that no alpha can have, so the check fails when the arrow has not been
    // drawn at all.
    float fAlpha = -1.0f;
    for (const auto& q : m_pWidget->GetGeometry().GetQuads()) {
        if (q.nID == TMW::XArrow) {
            fAlpha = q.color[3];
        }
    }
    EXPECT_NEAR(fAlpha, 0.7f * 0.5f, 1e-3f);

    const float vz = 0.35f;
    // X and Y share what is left of the unit length equally, so only the Z component decides how
    // the XY triangle and the Z arc fade.
    LookAlong(Vector3f(-std::sqrt(0.5f * (1 - vz * vz)), -std::sqrt(0.5f * (1 - vz * vz)), -vz), Vector3f(0, 0, 1));
    m_pWidget->UpdateGeometry();
    float fTriangle = -1.0f, fArc = -1.0f;
    for (const auto& t : m_pWidget->GetGeometry().GetTriangles()) {
        if (t.nID == TMW::XYTriangle) fTriangle = t.color[3];
    }
    for (const auto& s : m_pWidget->GetGeometry().GetStrips()) {
        if (s.nID == TMW::ZArc) fArc = s.color[3];
    }
    // The fade (0.35 - 0.3) / (0.4 - 0.3) = 0.5 is applied to a full alpha of 0.7. That the result
    // equals vz is a coincidence.
    EXPECT_NEAR(fTriangle, 0.35f, 1e-3f);
    EXPECT_NEAR(fArc, 0.35f, 1e-3f);

    // Straight down X: no X arrow or square; edge-on to XY: no XY triangle, no arc about Z.
    LookAlong(Vector3f(-1, 0, 0), Vector3f(0, 0, 1));
    m_pWidget->UpdateGeometry();
    const std::set<int> ids = IdsOf(m_pWidget->GetGeometry());
    // Ids 4 and 10 lie along the view. The planes of 7 and 15 and of 9 and 14 contain the view
    // direction, so these parts are seen edge-on. The ids checked next belong to the Y and Z axes
    // and to the plane that faces the camera.
    for (int nHidden : {4, 10, 7, 15, 9, 14}) {
        EXPECT_EQ(ids.count(nHidden), 0u) << nHidden;
    }
    for (int nShown : {5, 6, 8, 13}) {
        EXPECT_EQ(ids.count(nShown), 1u) << nShown;
    }
}

TEST_F(TransformManipWidgetTest, ScaleSquaresHideInWorldModeForATurnedTargetAndWithoutScaling)
{
    LookAlong(Vector3f(-0.35f, -0.45f, -0.82f), Vector3f(0, 1, 0));
    // Rebuilds the geometry first, because changes to the target or the mode show only after an
    // update, and then counts the scale squares, ids 10 to 12.
    auto squares = [&] {
        m_pWidget->UpdateGeometry();
        const std::set<int> ids = IdsOf(m_pWidget->GetGeometry());
        return static_cast<int>(ids.count(10) + ids.count(11) + ids.count(12));
    };
    EXPECT_EQ(squares(), 3);
    // In world mode the squares would scale along axes that are not the object's own, so they
    // disappear as soon as the target is turned. In mode 1 they come back with the same rotation.
    m_pTarget->m_mRotation = Wm4::Matrix3f(Vector3f(0, 0, 1), 0.2f);
    EXPECT_EQ(squares(), 0);
    m_pWidget->SetFrameMode(1);
    EXPECT_EQ(squares(), 3);
    m_pTarget->m_bCanScale = false;
    EXPECT_EQ(squares(), 0);
    EXPECT_EQ(IdsOf(m_pWidget->GetGeometry()).count(2), 0u) << "no centre cube either";
}

TEST_F(TransformManipWidgetTest, WhileAPartIsDraggedOnlyItTheArrowsAndTheCubeStay)
{
    LookAlong(Vector3f(-0.35f, -0.45f, -0.82f), Vector3f(0, 1, 0));
    m_pWidget->SetFrameSource(std::make_shared<FixedFrameSource>());
    m_pWidget->UpdateGeometry();
    const std::set<int> all = IdsOf(m_pWidget->GetGeometry());
    EXPECT_EQ(all, (std::set<int>{2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    struct Case
    {
        int nPart;
        std::set<int> vShown;
    };
    // Id 2 is the cube and 4 to 6 are the arrows, which stay in every row. A dragged arrow or cube
    // therefore adds no id, while a triangle, a square or an arc adds its own. The buttons, 16 to
    // 19, are gone in all of them.
    const Case cases[] = {
        {TMW::YArrow, {2, 4, 5, 6}},
        {TMW::XYTriangle, {2, 4, 5, 6, 7}},
        {TMW::YSquare, {2, 4, 5, 6, 11}},
        {TMW::ZArc, {2, 4, 5, 6, 15}},
        {TMW::CenterCube, {2, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nPart);
        bool bPressed = false;
        for (int y = 100; y < 300 && !bPressed; y += 2) {
            for (int x = 100; x < 300 && !bPressed; x += 2) {
                if (m_pWidget->PickHandle(Vector2f(x, y)) == c.nPart) {
                    Press(Vector2f(x, y));
                    bPressed = true;
                }
            }
        }
        ASSERT_TRUE(bPressed);
        // Press has already rebuilt the geometry after the part became active, so this is the set
        // as drawn during the drag.
        const xgm::GeometrySet& set = m_pWidget->GetGeometry();
        EXPECT_EQ(IdsOf(set), c.vShown);
        for (const auto& loop : set.GetLineLoops()) {
            // The ring has 64 vertices at 200 pixels (the protractor's circle lies elsewhere).
            const Vector3f p = set.GetLoopVertices()[static_cast<size_t>(loop.nFirst)];
            // The ring carries no id and would not show up in the comparison of ids above, so it
            // is searched for by its vertex count and its radius of 2 local units.
            EXPECT_FALSE(loop.nCount == 64 && std::fabs(p.Length() - 2.0f) < 0.05f) << "no button ring";
        }
        Release();
        m_pWidget->UpdateGeometry();
        // The full set has to return after each release, which also gives the next case all its
        // parts to pick from.
        EXPECT_EQ(IdsOf(m_pWidget->GetGeometry()), all);
    }
}

TEST_F(TransformManipWidgetTest, TheOnTopPassSetsItsStateInsideOneBalancedAttributePush)
{
    xgm::GLRecorder recorder;
    // While this object lives, GL calls go to the recorder, so the drawing code runs without a
    // window or a graphics context.
    xgm::ScopedGLApi use(recorder);
    m_pWidget->RenderOnTop(nullptr);
    std::vector<std::string> vState;
    for (const xgm::GLRecorder::Call& call : recorder.Calls()) {
        // Keeps the calls that change state and skips the drawing calls between them, so the
        // sequence can be compared without depending on what the gizmo looks like.
        if (call.sName == "PushAttrib" || call.sName == "PopAttrib" || call.sName == "Enable" ||
            call.sName == "Disable" || call.sName == "BlendFunc" || call.sName == "LineWidth") {
            std::string sCall = call.sName;
            for (double f : call.vArgs) {
                // The arguments are recorded as floating point numbers. As whole numbers they
                // print the same as the GL constants in the expected strings.
                sCall += " " + std::to_string(static_cast<long long>(f));
            }
            vState.push_back(sCall);
        }
    }
    // Seven calls at the start and the closing PopAttrib make eight. With fewer, taking the first
    // seven below would run past the end of the list.
    ASSERT_GE(vState.size(), 8u);
    const std::vector<std::string> vExpectedStart = {
        "PushAttrib " + std::to_string(GL_ENABLE_BIT | GL_LINE_BIT), "Disable " + std::to_string(GL_LIGHTING),
        "Enable " + std::to_string(GL_DEPTH_TEST),                   "Enable " + std::to_string(GL_BLEND),
        "BlendFunc " + std::to_string(GL_SRC_ALPHA) + " " + std::to_string(GL_ONE_MINUS_SRC_ALPHA),
        "Enable " + std::to_string(GL_CULL_FACE),                   "LineWidth 2"};
    EXPECT_EQ(std::vector<std::string>(vState.begin(), vState.begin() + 7), vExpectedStart);
    EXPECT_EQ(vState.back(), "PopAttrib");
    // Every attribute push and every matrix push has been undone, so the pass leaves nothing
    // behind for the drawing that follows it.
    EXPECT_EQ(recorder.AttribDepth(), 0);
    EXPECT_EQ(recorder.MatrixDepth(), 0);
    EXPECT_FALSE(recorder.Batches().empty()) << "the gizmo was drawn";
}

TEST_F(TransformManipWidgetTest, ProtractorRadiusGrowsWithTheRotateTicks)
{
    // 2.2 H; plus 0.825 H above 180 ticks; plus another above 360 (H = 0.7 here).
    const std::pair<uint32_t, float> cases[] = {{72, 2.2f}, {180, 2.2f}, {360, 3.025f}, {720, 3.85f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // Must come before MakeWidget, which is when the widget reads the tick count.
        Config::GetInstance()->SetTransformRotateSnapTicks(c.first);
        MakeWidget();
        Press(ToPixel(PartPoint(TMW::ZArc)));
        ASSERT_EQ(m_pWidget->GetActivePart(), TMW::ZArc);
        // The thresholds are exclusive: 180 ticks still give 2.2 x 0.7 = 1.54, while 360 give
        // 2.1175 and 720 give 2.695.
        EXPECT_NEAR(m_pWidget->GetProtractorRadius(), c.second * 0.7f, 1e-4f);
        Release();
    }
}

TEST_F(TransformManipWidgetTest, SnappedDragsShowTheirLabels)
{
    struct Case
    {
        int nPart;
        Snap snap;
        Vector2f vPixels;
        std::string sLabel;
    };
    // Relative, ticks 4: 37 px = 0.37 -> "0.2500"; absolute from 0: 0.37 -> 0. Plane: two values.
    // Rotation: 12 degrees off the press on the protractor -> "10.00^".
    const float t = 57.0f * kDegree;
    // Labels show how far the object has moved, or its size for a scale, after snapping and with
    // four decimals. In the plane row, 62 pixels up are 0.62, which is nearest to 0.5 in steps of
    // 0.25. In the absolute row, 0.37 is nearer to 0 than to 1.
    const Case cases[] = {
        {TMW::XArrow, Snap::Relative, {37, 0}, "0.2500"},
        {TMW::XArrow, Snap::Absolute, {37, 0}, "0.0000"},
        {TMW::XYTriangle, Snap::Relative, {37, -62}, "0.2500, 0.5000"},
        // Sizes count from 1 without a dimension source: 1.37 -> 1.25 (relative, offset 0).
        {TMW::XSquare, Snap::Relative, {37, 0}, "1.2500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sLabel);
        SetUp();
        SetSnap(c.snap);
        const Vector2f vStart = ToPixel(PartPoint(c.nPart));
        Press(vStart);
        DragTo(vStart + c.vPixels);
        std::vector<std::string> vTexts;
        for (const auto& label : m_pWidget->GetGeometry().GetLabels()) {
            vTexts.push_back(label.text);
        }
        // Compares the whole list, so an additional label would fail as well as a wrong one.
        EXPECT_EQ(vTexts, std::vector<std::string>{c.sLabel});
    }
    // Uniform: 1.2 -> 1.25 on every axis, one size label each.
    SetUp();
    SetSnap(Snap::Relative);
    const Vector2f vCentre = ToPixel(Vector3f(0, 0, 0));
    Press(vCentre);
    ASSERT_EQ(m_pWidget->GetActivePart(), TMW::CenterCube);
    // Without a dimension source all three sizes start at 1, so each goes to 1.2 and is 0.05 away
    // from 1.25. This makes the three axes tie.
    DragTo(vCentre + Vector2f(100, 0));
    std::vector<std::string> vSizes;
    for (const auto& label : m_pWidget->GetGeometry().GetLabels()) {
        vSizes.push_back(label.text);
    }
    EXPECT_EQ(vSizes, (std::vector<std::string>{"1.2500", "1.2500", "1.2500"}));
    EXPECT_EQ(m_pWidget->GetDragState().nSnappedAxis, 0) << "equal distances: the lowest axis";

    // No snapping is switched on for this case. The rotation still snaps when the pointer is on
    // the protractor, here at radius 1.5 inside the band from 1.309 to 1.771.
    SetUp();
    Press(ToPixel(PartPoint(TMW::ZArc)));
    DragTo(ToPixel(Vector3f(1.5f * std::cos(t), 1.5f * std::sin(t), 0)));
    ASSERT_EQ(m_pWidget->GetGeometry().GetLabels().size(), 1u);
    EXPECT_EQ(m_pWidget->GetGeometry().GetLabels()[0].text, "10.00^");
    // Without snapping a move draws no label.
    SetUp();
    const Vector2f vStart = ToPixel(PartPoint(TMW::XArrow));
    Press(vStart);
    DragTo(vStart + Vector2f(37, 0));
    EXPECT_TRUE(m_pWidget->GetGeometry().GetLabels().empty());
}

}  // namespace
}  // namespace fc
