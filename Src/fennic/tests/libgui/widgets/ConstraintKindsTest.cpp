// The six drag constraints, one table per kind, with a fixed camera: the
// deltas they give for pointer rays, their picking and fading, how their frame
// follows the target, and the updates that refuse rays giving no usable motion.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ConstraintTestUtil.h"
#include "FakeHandleWidget.h"
#include "libgui/widgets/AxisRotationConstraint.h"
#include "libgui/widgets/AxisScaleConstraint.h"
#include "libgui/widgets/ConstraintTarget.h"
#include "libgui/widgets/PlaneTranslateConstraint.h"
#include "libgui/widgets/UniformScaleConstraint.h"
#include "libgui/widgets/VectorConstraint.h"
#include "libgui/widgets/ViewTranslateConstraint.h"
#include "platform/GLRecorder.h"
#include "wm4/Wm4Math.h"

namespace fc {
namespace {

using test::FakeHandleWidget;
using test::TestView;
using Wm4::Matrix3f;
using Wm4::Ray3f;
using Wm4::Vector3f;
using xgm::Frame3f;

constexpr float kPi = Wm4::Math<float>::PI;

void ExpectNear(const Vector3f& a, const Vector3f& b, float fTolerance = 1e-5f)
{
    EXPECT_NEAR(a[0], b[0], fTolerance);
    EXPECT_NEAR(a[1], b[1], fTolerance);
    EXPECT_NEAR(a[2], b[2], fTolerance);
}

// A vertical ray down onto the point p + 10 Z.
Ray3f DownOnto(const Vector3f& p)
{
    // Starting 10 above the point keeps the plane z = 0 in front of the ray's origin for points on
    // it, so p itself is where the ray meets that plane.
    return Ray3f(p + Vector3f(0, 0, 10), Vector3f(0, 0, -1));
}

// Members are built in the order they are declared and destroyed in reverse. The recorder
// therefore outlives the scope that sends GL calls to it, and m_Target is given the address of a
// handle that already exists. Each test builds its own constraints on m_Target and draws them
// through the recorder where a view matters.
class ConstraintKindsTest : public ::testing::Test
{
protected:
    xgm::GLRecorder m_Recorder;
    xgm::ScopedGLApi m_UseRecorder{m_Recorder};
    FakeHandleWidget m_Handle{1, Vector3f(0, 0, 0)};
    xgm::ConstraintTarget m_Target{&m_Handle};
};

// ---- 1 vector ----------------------------------------------------------------------

TEST_F(ConstraintKindsTest, VectorDeltaIsTheSignedDistanceBetweenNearestAxisPoints)
{
    // The eye is on +X and the axis is Z, so a ray to (0, 0, z) crosses the axis exactly there and
    // the nearest axis point is z itself.
    TestView view(Vector3f(5, 0, 0), Vector3f(0, 0, 0));
    xgm::VectorConstraint c(&m_Target, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    c.Render(view.view);
    EXPECT_EQ(c.GetType(), 1);
    EXPECT_TRUE(m_Recorder.IsBalanced());

    struct Row
    {
        float z0, z1, z2;
    };
    // The first row drags from 0.2 to 0.5 and on to 0.1, giving +0.3 and then -0.4, where
    // measuring from the press would give -0.1. The last row starts with a step of zero, which
    // still counts as a successful update.
    for (const Row& row : std::vector<Row>{{0.2f, 0.5f, 0.1f}, {0.5f, -0.25f, 0.0f}, {0.1f, 0.1f, 0.3f}}) {
        SCOPED_TRACE(row.z0);
        c.BeginDrag(view.RayTo(Vector3f(0, 0, row.z0)), c.GetFrame());
        Vector3f vDelta;
        // Preset to the opposite of what is expected, so the check shows that the update has
        // written it.
        bool bRelative = false;
        ASSERT_TRUE(c.UpdateTranslate(view.RayTo(Vector3f(0, 0, row.z1)), c.GetFrame(), vDelta, bRelative));
        EXPECT_TRUE(bRelative);
        ExpectNear(vDelta, Vector3f(0, 0, row.z1 - row.z0));
        // Incremental: the next step starts where this one ended.
        ASSERT_TRUE(c.UpdateTranslate(view.RayTo(Vector3f(0, 0, row.z2)), c.GetFrame(), vDelta, bRelative));
        ExpectNear(vDelta, Vector3f(0, 0, row.z2 - row.z1));
    }
}

TEST_F(ConstraintKindsTest, VectorPicksOnItsArrowAndReportsTheAxisPoint)
{
    TestView view(Vector3f(5, 0, 0), Vector3f(0, 0, 0));
    xgm::VectorConstraint c(&m_Target, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    // The constraint is built without a view, so this draw is what tells it from where it is seen.
    // The hit test that follows depends on it through the fade.
    c.Render(view.view);
    Vector3f vHit;
    float fMiss = -1.0f, fRayDistance = -1.0f;
    unsigned nId = 0;
    ASSERT_TRUE(c.HitTest(view.RayTo(Vector3f(0, 0, 0.2f)), vHit, fMiss, fRayDistance, nId));
    ExpectNear(vHit, Vector3f(0, 0, 0.2f));
    EXPECT_EQ(fMiss, 0.0f);
    // From (5, 0, 0) to (0, 0, 0.2): the distance is measured along the ray from the eye, not from
    // the handle.
    EXPECT_NEAR(fRayDistance, std::sqrt(25.0f + 0.04f), 1e-4f);
    EXPECT_EQ(nId, 1u);
    // Beside the arrow.
    EXPECT_FALSE(c.HitTest(view.RayTo(Vector3f(0, 0.3f, 0.2f)), vHit, fMiss, fRayDistance, nId));
}

TEST_F(ConstraintKindsTest, VectorFadesOutAndStopsPickingWhenSeenAlongItsAxis)
{
    struct Row
    {
        float e;  // 1 - |a.v|
        float fFade;
    };
    const Vector3f a(0, 0, 1);
    // The fade is still 0 at 0.0029, half at 0.019 and full from 0.035 on. As angles between view
    // and axis, those are about 4, 11 and 15 degrees.
    const std::vector<Row> vRows{{0.0f, 0.0f}, {0.0029f, 0.0f}, {0.019f, 0.5f}, {0.035f, 1.0f}, {0.5f, 1.0f}};
    for (const Row& row : vRows) {
        // Looking along the axis and against it must fade alike, because the measure uses |a.v|.
        for (float fSign : {1.0f, -1.0f}) {
            SCOPED_TRACE(row.e);
            const float c = 1.0f - row.e;
            // A unit vector whose Z part is c, so that a.v is c or -c. For e = 0.5 it is (0.866,
            // 0, 0.5) or its mirror image.
            const Vector3f v(std::sqrt(1.0f - c * c), 0.0f, fSign * c);
            EXPECT_NEAR(xgm::Constraint::ComputeFade(a, v), row.fFade, 1e-3f);
        }
    }

    TestView view(Vector3f(0, 0, 5), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    xgm::VectorConstraint c(&m_Target, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    c.Render(view.view);
    // The eye is on the axis itself, so e is 0. The arrow is then neither shown nor pickable,
    // although the ray below is aimed at a point on it.
    EXPECT_EQ(c.GetFade(), 0.0f);
    Vector3f vHit;
    float fMiss = 0.0f, fRayDistance = 0.0f;
    unsigned nId = 0;
    EXPECT_FALSE(c.HitTest(view.RayTo(Vector3f(0, 0, 0.2f)), vHit, fMiss, fRayDistance, nId));
}

// ---- 4 plane translate --------------------------------------------------------------

TEST_F(ConstraintKindsTest, PlaneDeltaIsRelativeAndRefusesRaysThatGiveNoPlanePoint)
{
    TestView view(Vector3f(3, 0, 5), Vector3f(0, 0, 0));
    xgm::PlaneTranslateConstraint c(&m_Target, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    c.Render(view.view);
    EXPECT_EQ(c.GetType(), 4);
    struct Row
    {
        Vector3f p0, p1;
    };
    for (const Row& row : std::vector<Row>{{Vector3f(0.1f, 0.1f, 0), Vector3f(0.3f, 0.2f, 0)},
                                           {Vector3f(0.3f, 0.2f, 0), Vector3f(-0.1f, 0.4f, 0)}}) {
        // Each row starts its own drag, so the second expects (-0.4, 0.2, 0) from its own press
        // and nothing left over from the first.
        c.BeginDrag(view.RayTo(row.p0), c.GetFrame());
        Vector3f vDelta;
        bool bRelative = false;
        ASSERT_TRUE(c.UpdateTranslate(view.RayTo(row.p1), c.GetFrame(), vDelta, bRelative));
        EXPECT_TRUE(bRelative);
        ExpectNear(vDelta, row.p1 - row.p0);
    }

    // Parallel to the plane, or meeting it only behind the ray's origin.
    const Ray3f parallel(Vector3f(0, 0, 1), Vector3f(1, 0, 0)), away(Vector3f(0, 0, 1), Vector3f(0, 0, 1));
    // The first ray stays at height z = 1. The second starts at z = 1 and points up, so its line
    // meets the plane one unit behind the origin, which must not count as a hit.
    for (const Ray3f& ray : {parallel, away}) {
        // The sevens show that a refused update leaves the output as it was, so a caller must look
        // at the return value before using the delta.
        Vector3f vDelta(7, 7, 7);
        bool bRelative = false;
        EXPECT_FALSE(c.UpdateTranslate(ray, c.GetFrame(), vDelta, bRelative));
        EXPECT_EQ(vDelta, Vector3f(7, 7, 7));
        Vector3f vHit;
        float fMiss = 0.0f, fRayDistance = 0.0f;
        unsigned nId = 0;
        EXPECT_FALSE(c.HitTest(ray, vHit, fMiss, fRayDistance, nId));
    }
}

// ---- 5 view translate ---------------------------------------------------------------

TEST_F(ConstraintKindsTest, ViewResultIsTheAbsolutePointOnThePlaneFacingTheViewer)
{
    TestView view(Vector3f(1, 2, 10), Vector3f(1, 2, 3), Vector3f(0, 1, 0));
    xgm::ViewTranslateConstraint c(&m_Target, Vector3f(1, 2, 3));
    c.Render(view.view);
    EXPECT_EQ(c.GetType(), 5);
    // The plane's normal points away from the viewer, along the line from the eye at z = 10 to the
    // handle at z = 3. The hit distance below is that gap, 7.
    ExpectNear(c.GetHandleFrame().GetZAxis(), Vector3f(0, 0, -1));
    Vector3f vHit;
    float fMiss = 0.0f, fRayDistance = 0.0f;
    unsigned nId = 0;
    ASSERT_TRUE(c.HitTest(view.RayTo(Vector3f(1, 2, 3)), vHit, fMiss, fRayDistance, nId));
    EXPECT_NEAR(fRayDistance, 7.0f, 1e-5f);

    c.BeginDrag(view.RayTo(Vector3f(1, 2, 3)), c.GetFrame());
    // These points have z = 3 and so lie on the plane through the handle. The last is the press
    // point again: an absolute result gives (1, 2, 3) there, where a relative one would give zero.
    for (const Vector3f& p : {Vector3f(1.5f, 2, 3), Vector3f(0.25f, 2.75f, 3), Vector3f(1, 2, 3)}) {
        Vector3f vDelta;
        bool bRelative = true;
        ASSERT_TRUE(c.UpdateTranslate(view.RayTo(p), c.GetFrame(), vDelta, bRelative));
        EXPECT_FALSE(bRelative);
        ExpectNear(vDelta, p);
    }
    Vector3f vDelta(7, 7, 7);
    bool bRelative = true;
    // This ray starts on the plane and runs within it, so there is no single crossing point and
    // the update is refused.
    EXPECT_FALSE(c.UpdateTranslate(Ray3f(Vector3f(0, 0, 3), Vector3f(0, 1, 0)), c.GetFrame(), vDelta, bRelative));
    EXPECT_EQ(vDelta, Vector3f(7, 7, 7));
}

// ---- frame modes --------------------------------------------------------------------

TEST_F(ConstraintKindsTest, FrameModesOneAndThreeTurnTheAxesWithTheTargetOthersOnlyMoveTheOrigin)
{
    struct Row
    {
        int nMode;
        float fAngle;  // about X
        Vector3f vZ;   // expected Z axis afterwards
    };
    const float s = std::sin(kPi / 3), c60 = std::cos(kPi / 3);
    // Turning Z by 60 degrees about X gives (0, -0.866, 0.5). Modes 1 and 3 follow that turn,
    // modes 0 and 4 keep (0, 0, 1).
    const std::vector<Row> vRows{
        {0, kPi / 3, Vector3f(0, 0, 1)},       {4, kPi / 3, Vector3f(0, 0, 1)},
        {1, kPi / 3, Vector3f(0, -s, c60)},    {3, kPi / 3, Vector3f(0, -s, c60)},
        {1, kPi * 17 / 18, Vector3f(0, 0, 1)},  // an axis that would turn past 90 degrees keeps its direction
    };
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.nMode);
        // A new handle for each row, so that the turns do not add up from one row to the next.
        FakeHandleWidget handle(2, Vector3f(0, 0, 0));
        xgm::ConstraintTarget target(&handle);
        xgm::VectorConstraint c(&target, Vector3f(1, 0, 0), Vector3f(0, 0, 1));
        c.SetFrameMode(row.nMode);
        handle.BeginRotate();
        handle.Rotate(Matrix3f(Vector3f(1, 0, 0), row.fAngle), true);
        handle.Translate(Vector3f(0, 0, 1), true);
        // The offset (1, 0, 0) lies on the rotation axis, so the turn cannot move it in any mode.
        // The step from z = 0 to 1 comes from the translation alone.
        ExpectNear(c.GetFrame().GetOrigin(), Vector3f(1, 0, 1));
        ExpectNear(c.GetAxis(), row.vZ);
    }
}

// ---- 2 axis rotation ----------------------------------------------------------------

float RotationAngleAboutZ(const Matrix3f& R)
{
    // Reads the angle from where the X axis ends up, in the range -pi to pi. That describes R
    // fully only if R turns about Z, so the drag test also checks that Z stays in place.
    const Vector3f x = R * Vector3f(1, 0, 0);
    return std::atan2(x[1], x[0]);
}

TEST_F(ConstraintKindsTest, RotationTurnsByTheRingAngleRepairsJumpsAndDropsStepsAboveAQuarterPi)
{
    TestView view(Vector3f(0, 0, 10), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    xgm::AxisRotationConstraint c(&m_Target, 1.0f, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    c.Render(view.view);
    EXPECT_EQ(c.GetType(), 2);
    EXPECT_EQ(c.GetFacing(), 1.0f);
    const float g = 0.75f;  // widget scale x radius x size factor
    EXPECT_NEAR(c.GetRing().GetRadius(), g, 1e-6f);
    // A point on the drawn ring at angle a. The ring lies in z = 0, which is why vertical rays can
    // aim at it.
    auto Ring = [g](float a) { return Vector3f(g * std::cos(a), g * std::sin(a), 0); };

    struct Row
    {
        float fStart;
        Vector3f vTo;
        float fAngle;
    };
    // The jump to 1 radian exceeds pi/4 (0.785). Measured on the tangent at (g, 0), the point is g
    // * sin(1) along it, so the angle is atan(0.841) = 0.70, which is small enough to keep. In the
    // last row the offset on the tangent is -3g and atan(-3) = -1.25 is still too large, so no
    // turn is made.
    const std::vector<Row> vRows{
        {0.0f, Ring(0.1f), 0.1f},
        {0.3f, Ring(0.2f), -0.1f},
        // A jump of 1 radian is taken through the tangent at the start point.
        {0.0f, Ring(1.0f), std::atan(std::sin(1.0f))},
        // Through the tangent the step is still above pi/4: dropped.
        {0.0f, Vector3f(g, -3 * g, 0), 0.0f},
    };
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.fAngle);
        c.BeginDrag(DownOnto(Ring(row.fStart)), c.GetFrame());
        Matrix3f R;
        // A dropped step still returns true, with a matrix that turns nothing. False is kept for
        // rays that give no point at all, as at the end of this test.
        ASSERT_TRUE(c.UpdateRotate(DownOnto(row.vTo), c.GetFrame(), R));
        EXPECT_NEAR(RotationAngleAboutZ(R), row.fAngle, 1e-4f);
        ExpectNear(R * Vector3f(0, 0, 1), Vector3f(0, 0, 1));
    }

    // A ray that meets the ring's line only behind it gives no rotation.
    c.BeginDrag(DownOnto(Ring(0.0f)), c.GetFrame());
    Matrix3f R;
    EXPECT_FALSE(c.UpdateRotate(Ray3f(Ring(0.2f) + Vector3f(0, 0, -5), Vector3f(0, 0, -1)), c.GetFrame(), R));
    EXPECT_NEAR(RotationAngleAboutZ(R), 0.0f, 1e-6f);
}

TEST_F(ConstraintKindsTest, RotationFacingFollowsTheViewAngle)
{
    struct Row
    {
        float d, fFacing;
    };
    // The value 0.6 at d = 0.5 is what a straight ramp from 0.2 to 0.7 gives: (0.5 - 0.2) / 0.5.
    // The sign of d does not matter, so a ring seen from behind fades like one seen from the
    // front.
    for (const Row& row : std::vector<Row>{
             {0.0f, 0.0f}, {0.19f, 0.0f}, {0.5f, 0.6f}, {-0.5f, 0.6f}, {0.7f, 1.0f}, {0.95f, 1.0f}}) {
        SCOPED_TRACE(row.d);
        EXPECT_NEAR(xgm::AxisRotationConstraint::ComputeFacing(row.d), row.fFacing, 1e-5f);
        // The same through a draw with the eye at that angle.
        const Vector3f vEye(10 * std::sqrt(1 - row.d * row.d), 0, -10 * row.d);
        // The direction from this eye to the origin is (-sqrt(1 - d * d), 0, d), so its dot
        // product with the ring's Z axis is the d of the row.
        TestView view(vEye, Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        xgm::AxisRotationConstraint c(&m_Target, 1.0f, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
        c.Render(view.view);
        EXPECT_NEAR(c.GetFacing(), row.fFacing, 1e-4f);
    }
}

TEST_F(ConstraintKindsTest, EdgeOnSweepsNeverTurnMoreThanAQuarterPiInOneStep)
{
    // These are angles between the ring's axis and the eye. At 85 degrees the cosine is 0.087 and
    // it falls to 0 at 90, low enough for a facing of 0, where the ring is seen almost as a line
    // and small pointer moves could mean large angles.
    for (float fDegrees : {85.0f, 87.5f, 89.0f, 90.0f}) {
        SCOPED_TRACE(fDegrees);
        const float a = fDegrees * Wm4::Math<float>::DEG_TO_RAD;
        TestView view(Vector3f(10 * std::sin(a), 0, 10 * std::cos(a)), Vector3f(0, 0, 0));
        xgm::AxisRotationConstraint c(&m_Target, 1.0f, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
        c.Render(view.view);
        EXPECT_EQ(c.GetFacing(), 0.0f);
        c.BeginDrag(view.RayTo(Vector3f(0, -1.2f, 0)), c.GetFrame());
        int nTurns = 0;
        for (int i = 0; i <= 240; ++i) {
            const float t = float(i) / 240.0f;
            // The pointer runs along y from -1.2 to 1.2, beyond both sides of the ring, while z
            // swings three times by 0.05. This takes it across the thin ring and over its ends,
            // where the angle changes fastest.
            const Vector3f p(0.0f, -1.2f + 2.4f * t, 0.05f * std::sin(6 * kPi * t));
            Matrix3f R;
            if (c.UpdateRotate(view.RayTo(p), c.GetFrame(), R)) {
                // The trace of a rotation is 1 + 2 cos(angle). Rounding can push the quotient
                // slightly outside -1 to 1, where acos gives NaN, hence the clamp.
                const float fCos = std::max(-1.0f, std::min(1.0f, (R(0, 0) + R(1, 1) + R(2, 2) - 1.0f) / 2.0f));
                EXPECT_LE(std::acos(fCos), kPi / 4 + 1e-5f) << "step " << i;
                nTurns += std::acos(fCos) > 0.0f ? 1 : 0;
            }
        }
        // Without this the limit would also hold for a constraint that refused or dropped each
        // step.
        EXPECT_GT(nTurns, 0);
    }
}

// ---- 3 axis scale -------------------------------------------------------------------

TEST_F(ConstraintKindsTest, AxisScaleChangesOnlyTheComponentOfTheClosestAxis)
{
    struct Row
    {
        Vector3f vAxis;
        float s;           // drag along the normalised axis
        Vector3f vDelta;   // expected
    };
    const float r2 = 1.0f / std::sqrt(2.0f), r3 = 1.0f / std::sqrt(3.0f);
    // The component with the largest magnitude takes the whole drag length: (0.6, 0.8, 0) gives
    // 0.25 in Y, not 0.8 of it. Ties go to Z, even for (r2, r2, 0). A drag along (0, -1, 0) gives
    // a positive Y change, so the sign tells whether the pointer moved with the axis, not which
    // way the axis points.
    const std::vector<Row> vRows{
        {Vector3f(1, 0, 0), 0.25f, Vector3f(0.25f, 0, 0)},   {Vector3f(0, 1, 0), 0.25f, Vector3f(0, 0.25f, 0)},
        {Vector3f(0, 0, 1), 0.25f, Vector3f(0, 0, 0.25f)},   {Vector3f(0.6f, 0.8f, 0), 0.25f, Vector3f(0, 0.25f, 0)},
        {Vector3f(0.8f, 0.6f, 0), 0.25f, Vector3f(0.25f, 0, 0)}, {Vector3f(r2, r2, 0), 0.25f, Vector3f(0, 0, 0.25f)},
        {Vector3f(r3, r3, r3), 0.25f, Vector3f(0, 0, 0.25f)}, {Vector3f(0, -1, 0), 0.25f, Vector3f(0, 0.25f, 0)},
        {Vector3f(0, 1, 0), -0.5f, Vector3f(0, -0.5f, 0)},
    };
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.vAxis[0] + 10 * row.vAxis[1]);
        const Vector3f p(0.5f, 0.25f, 0);
        xgm::AxisScaleConstraint c(&m_Target, p, row.vAxis);
        EXPECT_EQ(c.GetType(), 3);
        // The cross product gives a direction at right angles to the scale axis; the second vector
        // just has to be parallel to none of the axes in the table.
        Vector3f n = row.vAxis.Cross(Vector3f(0.3f, -0.2f, 0.9f));
        n.Normalize();
        // The ray starts 5 units off the axis and meets it squarely at distance s from p, so the
        // nearest axis point is known exactly and no camera is needed.
        auto RayAt = [&](float s) { return Ray3f(p + row.vAxis * s + n * 5.0f, -n); };
        c.BeginDrag(RayAt(0.0f), c.GetFrame());
        Vector3f vDelta;
        ASSERT_TRUE(c.UpdateAxisScale(RayAt(row.s), c.GetFrame(), vDelta));
        ExpectNear(vDelta, row.vDelta);
    }
}

TEST_F(ConstraintKindsTest, AxisScaleHandleFollowsAndTurnsWithTheTarget)
{
    xgm::AxisScaleConstraint c(&m_Target, Vector3f(1, 0, 0), Vector3f(1, 0, 0));
    m_Handle.Rotate(Matrix3f(Vector3f(0, 0, 1), kPi / 2), true);
    m_Handle.Translate(Vector3f(0, 0, 2), true);
    // Turning the offset as well would have put the handle at (0, 1, 2).
    ExpectNear(c.GetPosition(), Vector3f(1, 0, 2));  // the offset is not turned
    ExpectNear(c.GetScaleAxis(), Vector3f(0, 1, 0));
}

// ---- 6 uniform scale ----------------------------------------------------------------

TEST_F(ConstraintKindsTest, UniformDeltaIsTheWorldXPlusYChangeOnTheViewPlane)
{
    TestView top(Vector3f(0, 0, 10), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    xgm::UniformScaleConstraint c(&m_Target, Vector3f(0, 0, 0));
    c.Render(top.view);
    EXPECT_EQ(c.GetType(), 6);
    struct Row
    {
        Vector3f p0, p1;
        float fDelta;
    };
    // The two changes are added with their signs: 0.2 + 0.1 = 0.3, then -0.1 + 0.2 = 0.1, and 0.2
    // - 0.2 = 0, a drag that moves the pointer but leaves the size alone.
    for (const Row& row : std::vector<Row>{{Vector3f(0, 0, 0), Vector3f(0.2f, 0.1f, 0), 0.3f},
                                           {Vector3f(0.2f, 0.1f, 0), Vector3f(0.1f, 0.3f, 0), 0.1f},
                                           {Vector3f(0.1f, 0.3f, 0), Vector3f(0.3f, 0.1f, 0), 0.0f}}) {
        c.BeginDrag(top.RayTo(row.p0), c.GetFrame());
        float fDelta = -1.0f;
        ASSERT_TRUE(c.UpdateUniformScale(top.RayTo(row.p1), c.GetFrame(), fDelta));
        EXPECT_NEAR(fDelta, row.fDelta, 1e-5f);
    }
    float fDelta = 7.0f;
    // Seen from the top the view plane is level, so a horizontal ray above it never meets it. The
    // 7 has to survive.
    EXPECT_FALSE(c.UpdateUniformScale(Ray3f(Vector3f(0, 0, 1), Vector3f(1, 0, 0)), c.GetFrame(), fDelta));
    EXPECT_EQ(fDelta, 7.0f);

    // Seen from the side, a drag straight along world z changes nothing.
    TestView side(Vector3f(10, 0, 0), Vector3f(0, 0, 0));
    // Drawing again with the other camera turns the plane towards it: it now holds y and z, and x
    // stays constant during the drag.
    c.Render(side.view);
    c.BeginDrag(side.RayTo(Vector3f(0, 0, 0)), c.GetFrame());
    // fDelta still holds 7 from the refused update, so a value near 0 shows that this call has
    // written it.
    ASSERT_TRUE(c.UpdateUniformScale(side.RayTo(Vector3f(0, 0, 0.5f)), c.GetFrame(), fDelta));
    EXPECT_NEAR(fDelta, 0.0f, 1e-5f);
}

TEST_F(ConstraintKindsTest, EveryKindDrawsWithBalancedAttributesAndPinnedBordersInRed)
{
    TestView view(Vector3f(3, 2, 5), Vector3f(0, 0, 0));
    xgm::VectorConstraint vector(&m_Target, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    xgm::PlaneTranslateConstraint plane(&m_Target, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    xgm::ViewTranslateConstraint viewTranslate(&m_Target, Vector3f(0, 0, 0));
    xgm::AxisRotationConstraint rotation(&m_Target, 1.0f, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    xgm::AxisScaleConstraint axisScale(&m_Target, Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    xgm::UniformScaleConstraint uniform(&m_Target, Vector3f(0, 0, 0));
    for (xgm::Constraint* c : std::vector<xgm::Constraint*>{&vector, &plane, &viewTranslate, &rotation, &axisScale,
                                                              &uniform}) {
        SCOPED_TRACE(c->GetType());
        // Set before the draw, because the colours checked at the end are read from the geometry
        // after Render.
        c->SetPinned(true);
        c->Render(view.view);
        // One recorder collects the calls of the whole loop, so a kind that leaves state pushed
        // also fails the kinds after it; the first type traced is the one to look at.
        EXPECT_TRUE(m_Recorder.IsBalanced());
    }
    EXPECT_EQ(vector.GetGeometry().m_vLineColor, xgm::GeometrySet::Color(1, 0, 0, 1));
    EXPECT_EQ(rotation.GetGeometry().m_vLineColor, xgm::GeometrySet::Color(1, 0, 0, 1));
}

}  // namespace
}  // namespace fc
