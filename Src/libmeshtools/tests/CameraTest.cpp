// The view camera without a GL context: the GL calls go to the recorder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "SceneGraph/Camera.h"
#include "platform/DebugOutput.h"
#include "platform/GLRecorder.h"
#include "spatial/ViewFrustum.h"

namespace {

using V3f = Wm4::Vector3f;
using V2f = Wm4::Vector2f;
using xgm::Camera;

const float kHalfPi = Wm4::Math<float>::HALF_PI;
const float kTwoPi = Wm4::Math<float>::TWO_PI;

// Taken by value because Normalize works in place; the caller's vector stays as it was.
V3f Unit(V3f v)
{
    v.Normalize();
    return v;
}

// Eye, target and an up hint give the camera's frame: Z towards the target,
// X = Y x Z to the left of the view.
void LookAt(Camera& camera, const V3f& vEye, const V3f& vTarget, const V3f& vUpHint)
{
    // The hint need not be perpendicular to the view, but it must not be parallel to it, or the
    // first cross product vanishes and gives no X axis. vY needs no normalising, being the product
    // of two perpendicular unit vectors.
    const V3f vZ = Unit(vTarget - vEye);
    const V3f vX = Unit(vUpHint.Cross(vZ));
    const V3f vY = vZ.Cross(vX);
    camera.SetFrame(vEye, vX, vY, vTarget);
}

// A tolerance of 0 demands equal components; callers use it for values that a move must not touch
// at all.
void ExpectNear(const V3f& a, const V3f& b, float fTolerance)
{
    EXPECT_NEAR(a[0], b[0], fTolerance);
    EXPECT_NEAR(a[1], b[1], fTolerance);
    EXPECT_NEAR(a[2], b[2], fTolerance);
}

// The order matters, as the cases below fill this with bare braces: near, far, left, right, top,
// bottom. GL takes left, right, bottom, top, near, far instead.
struct Extents
{
    float fNear, fFar, fLeft, fRight, fTop, fBottom;
};

Extents ProjectionOf(const Camera& camera)
{
    Extents e;
    camera.GetProjection(e.fNear, e.fFar, e.fLeft, e.fRight, e.fTop, e.fBottom);
    return e;
}

// Compares exactly, without a tolerance, so a state that was recomputed on the way instead of
// copied shows up. A field added to CameraState goes unchecked until it is listed here.
void ExpectSameState(const Camera::CameraState& a, const Camera::CameraState& b)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(a.vEye[k], b.vEye[k]);
        EXPECT_EQ(a.vXAxis[k], b.vXAxis[k]);
        EXPECT_EQ(a.vYAxis[k], b.vYAxis[k]);
        EXPECT_EQ(a.vZAxis[k], b.vZAxis[k]);
        EXPECT_EQ(a.vTarget[k], b.vTarget[k]);
    }
    EXPECT_EQ(a.fFieldOfView, b.fFieldOfView);
    EXPECT_EQ(a.fAspect, b.fAspect);
    EXPECT_EQ(a.fPerspectiveNear, b.fPerspectiveNear);
    EXPECT_EQ(a.fPerspectiveFar, b.fPerspectiveFar);
    EXPECT_EQ(a.fFrustumShiftX, b.fFrustumShiftX);
    EXPECT_EQ(a.fFrustumShiftY, b.fFrustumShiftY);
    EXPECT_EQ(a.fOrthoZoom, b.fOrthoZoom);
    EXPECT_EQ(a.fOrbitAzimuth, b.fOrbitAzimuth);
    EXPECT_EQ(a.fOrbitElevation, b.fOrbitElevation);
    EXPECT_EQ(a.fSnappedAzimuth, b.fSnappedAzimuth);
    EXPECT_EQ(a.fSnappedElevation, b.fSnappedElevation);
    EXPECT_EQ(a.fElevationMin, b.fElevationMin);
    EXPECT_EQ(a.fElevationMax, b.fElevationMax);
    EXPECT_EQ(a.bPerspective, b.bPerspective);
    EXPECT_EQ(a.bSnapToAxes, b.bSnapToAxes);
}

// Compared apart from the state, whose fields checked above hold a field of view, an aspect and a
// zoom but none of the left, right, top and bottom extents.
void ExpectSameProjection(const Camera& a, const Camera& b)
{
    const Extents ea = ProjectionOf(a), eb = ProjectionOf(b);
    EXPECT_EQ(ea.fNear, eb.fNear);
    EXPECT_EQ(ea.fFar, eb.fFar);
    EXPECT_EQ(ea.fLeft, eb.fLeft);
    EXPECT_EQ(ea.fRight, eb.fRight);
    EXPECT_EQ(ea.fTop, eb.fTop);
    EXPECT_EQ(ea.fBottom, eb.fBottom);
}

// A camera in a random pose and projection, as navigation leaves it: a viewport,
// a perspective set from a field of view and the viewport's aspect, a frame
// looking at a target, sometimes an off-centre shift (perspective), orbit
// steps, and in orthographic mode its own zoom steps.
struct RandomCamera
{
    // Kept for the callers, which need the size to draw pixels inside the viewport and to work out
    // the width of one.
    int nWidth = 0;
    int nHeight = 0;

    // The generator is shared by all the draws of a test, so adding or removing a draw here
    // changes every later camera that the same seed gives.
    void Make(std::mt19937& rng, bool bPerspective, Camera& camera)
    {
        std::uniform_int_distribution<int> size(40, 800);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f), fov(20.0f, 100.0f), near(0.2f, 1.0f),
            coin(0.0f, 1.0f);
        nWidth = size(rng);
        nHeight = size(rng);
        camera.SetViewport(0, 0, nWidth, nHeight);
        const float fNear = near(rng);
        // Orthographic cameras skip this coin toss altogether. At the narrowest field of view, 20
        // degrees, the half height is about 0.176 * fNear, against a vertical shift of at most 0.1
        // * fNear.
        if (bPerspective && coin(rng) < 0.5f) {
            // Smaller than the half height, so the view axis stays inside the frustum.
            camera.SetFrustumShift(0.1f * fNear * unit(rng), 0.1f * fNear * unit(rng));
        }
        camera.SetPerspective(fov(rng), static_cast<float>(nWidth) / static_cast<float>(nHeight), fNear, 100.0f);
        const V3f vTarget(unit(rng), unit(rng), unit(rng));
        // The eye ends up 2 to 5 units from the target. The pixel length test relies on the lower
        // bound to keep its points in front of the eye.
        const V3f vEye = vTarget + Unit(V3f(unit(rng), unit(rng), unit(rng))) * (2.0f + 3.0f * coin(rng));
        LookAt(camera, vEye, vTarget, V3f(unit(rng), unit(rng), unit(rng)));
        if (coin(rng) < 0.5f) {
            camera.Orbit(3.0f * unit(rng), unit(rng), false);
        }
        // The switch has to follow the frame, because the orthographic zoom is taken from the
        // target distance at that moment.
        camera.SetPerspectiveEnabled(bPerspective);
        if (!bPerspective && coin(rng) < 0.5f) {
            // Changes the box alone and leaves the eye in place, so the zoom no longer matches the
            // target distance.
            camera.ZoomOrthographic(unit(rng));
        }
    }
};

class CameraTest : public ::testing::Test
{
protected:
    // Declared before the guard that installs it, so it is built first and destroyed last: the
    // recorder still exists when the guard goes away.
    xgm::GLRecorder m_gl;
    xgm::ScopedGLApi m_useRecorder{m_gl};
};

// ---- Construction and projection -------------------------------------------------------

TEST_F(CameraTest, ANewCameraLooksAlongZFromTheOriginThroughTheUnitFrustum)
{
    // The two constructor arguments do not show in the first projection: until a perspective or
    // frustum is set, the camera loads -0.5..0.5 on both axes with near 1 and far 2, as checked at
    // the end.
    Camera camera(0.25f, 50.0f);
    EXPECT_TRUE(camera.IsPerspective());
    ExpectNear(camera.GetEye(), V3f(0, 0, 0), 0.0f);
    ExpectNear(camera.GetTarget(), V3f(0, 0, 1), 0.0f);
    int x, y, w, h;
    camera.GetViewport(x, y, w, h);
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({0, 0, 0, 0}));

    camera.ApplyProjection();
    const auto frustum = m_gl.CallsNamed("Frustum");
    ASSERT_EQ(frustum.size(), 1u);
    EXPECT_EQ(frustum[0].vArgs, (std::vector<double>{-0.5, 0.5, -0.5, 0.5, 1.0, 2.0}));
}

// One row: setUp runs on a default camera, and expected and fFieldOfView (in degrees) say what
// must come out.
struct ProjectionCase
{
    const char* pName;
    std::function<void(Camera&)> setUp;
    Extents expected;
    float fFieldOfView;
};

class CameraProjectionTest : public CameraTest, public ::testing::WithParamInterface<ProjectionCase>
{
};

// Checks the same extents twice, as GetProjection reports them and as ApplyProjection passes them
// to GL, so the two cannot drift apart.
TEST_P(CameraProjectionTest, GivesTheExtentsAndLoadsThem)
{
    const ProjectionCase& c = GetParam();
    Camera camera;
    c.setUp(camera);
    const Extents e = ProjectionOf(camera);
    EXPECT_NEAR(e.fNear, c.expected.fNear, 1e-5f);
    EXPECT_NEAR(e.fFar, c.expected.fFar, 1e-5f);
    EXPECT_NEAR(e.fLeft, c.expected.fLeft, 1e-5f);
    EXPECT_NEAR(e.fRight, c.expected.fRight, 1e-5f);
    EXPECT_NEAR(e.fTop, c.expected.fTop, 1e-5f);
    EXPECT_NEAR(e.fBottom, c.expected.fBottom, 1e-5f);
    EXPECT_NEAR(camera.GetFieldOfView(), c.fFieldOfView, 1e-3f);

    // What GL is given: (left, right, bottom, top, near, far).
    m_gl.Clear();
    // The recorder was cleared just before, so calls made by the set-up do not count. The mode
    // decides which call is looked up, and exactly one must have been made.
    camera.ApplyProjection();
    const auto calls = m_gl.CallsNamed(camera.IsPerspective() ? "Frustum" : "Ortho");
    ASSERT_EQ(calls.size(), 1u);
    // Reordered from the order of Extents to that of glFrustum and glOrtho: bottom comes before
    // top, and near and far go last.
    const std::vector<double> expected = {c.expected.fLeft, c.expected.fRight, c.expected.fBottom,
                                          c.expected.fTop,  c.expected.fNear,  c.expected.fFar};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(calls[0].vArgs[i], expected[i], 1e-5) << "argument " << i;
    }
}

// About 126.87 degrees, the full angle for a top that is twice the near distance. It serves both a
// top of 2 at near 1 and a top of 1 at near 0.5.
const float kAtan2Degrees = 2.0f * std::atan(2.0f) * Wm4::Math<float>::RAD_TO_DEG;

INSTANTIATE_TEST_SUITE_P(
    Cases, CameraProjectionTest,
    ::testing::Values(
        ProjectionCase{"perspective", [](Camera& c) { c.SetPerspective(90, 2, 1, 100); }, {1, 100, -2, 2, 1, -1}, 90},
        ProjectionCase{"shifted",
                       [](Camera& c) {
                           // The shift is subtracted from both sides of each axis: -2 and 2 become
                           // -2.5 and 1.5, and 1 and -1 become 0.75 and -1.25. The size of the
                           // window, and with it the field of view, stays.
                           c.SetPerspective(90, 2, 1, 100);
                           c.SetFrustumShift(0.5f, 0.25f);
                       },
                       {1, 100, -2.5f, 1.5f, 0.75f, -1.25f},
                       90},
        // The field of view follows the given top (2 at near 1), the aspect the
        // given extents (4 / 3).
        ProjectionCase{"explicit frustum", [](Camera& c) { c.SetFrustum(1, 10, -1, 3, 2, -1); },
                       {1, 10, -1, 3, 2, -1}, kAtan2Degrees},
        // The extents stay; the field of view is that of the same top at the new near.
        ProjectionCase{"near moved",
                       [](Camera& c) {
                           c.SetPerspective(90, 2, 1, 100);
                           c.SetNear(0.5f);
                       },
                       {0.5f, 100, -2, 2, 1, -1},
                       kAtan2Degrees},
        // Target 10 away at 90 degrees: zoom 10, top 10 + 1, right (10 + 2) * 2.
        ProjectionCase{"orthographic switch",
                       [](Camera& c) {
                           c.SetPerspective(90, 2, 1, 100);
                           c.SetFrame(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 1, 0), V3f(0, 0, 10));
                           c.SetPerspectiveEnabled(false);
                       },
                       {1, 100, -24, 24, 11, -11},
                       90},
        // A second switch to orthographic keeps the zoom of the first.
        ProjectionCase{"orthographic twice",
                       [](Camera& c) {
                           c.SetPerspective(90, 2, 1, 100);
                           c.SetFrame(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 1, 0), V3f(0, 0, 10));
                           c.SetPerspectiveEnabled(false);
                           // The target is now only 5 away. Had the second switch taken the zoom
                           // again, the top would be 5 + 1 = 6 and the right side (5 + 2) * 2 =
                           // 14.
                           c.SetFrame(V3f(0, 0, 5), V3f(1, 0, 0), V3f(0, 1, 0), V3f(0, 0, 10));
                           c.SetPerspectiveEnabled(false);
                       },
                       {1, 100, -24, 24, 11, -11},
                       90},
        ProjectionCase{"orthographic zoomed in",
                       [](Camera& c) {
                           c.SetPerspective(90, 2, 1, 100);
                           c.SetFrame(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 1, 0), V3f(0, 0, 10));
                           c.SetPerspectiveEnabled(false);
                           // The zoom drops from 10 to 6, so the top is 6 + 1 = 7 and the right
                           // side (6 + 2) * 2 = 16.
                           c.ZoomOrthographic(4);
                       },
                       {1, 100, -16, 16, 7, -7},
                       90},
        ProjectionCase{"back to perspective",
                       [](Camera& c) {
                           c.SetPerspective(90, 2, 1, 100);
                           c.SetFrame(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 1, 0), V3f(0, 0, 10));
                           c.SetPerspectiveEnabled(false);
                           // The perspective extents come through the orthographic spell
                           // unchanged.
                           c.SetPerspectiveEnabled(true);
                       },
                       {1, 100, -2, 2, 1, -1},
                       90}),
    [](const ::testing::TestParamInfo<ProjectionCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in the name of a parameterised
        // test, so the spaces of the readable names are replaced.
        std::string s = info.param.pName;
        for (char& ch : s) {
            if (ch == ' ') ch = '_';
        }
        return s;
    });

TEST_F(CameraTest, ApplyGLReappliesThePerspectiveThenTheViewportThenTheModelView)
{
    Camera camera;
    camera.SetViewport(10, 20, 300, 200);
    camera.SetPerspective(60, 1.5f, 0.5f, 80);
    camera.SetFrame(V3f(1, 2, 3), V3f(-1, 0, 0), V3f(0, 1, 0), V3f(1, 2, -7));
    camera.SetFar(10);  // lasts until the perspective is applied again
    m_gl.Clear();
    camera.ApplyGL();

    std::vector<std::string> names;
    for (const auto& call : m_gl.Calls()) {
        names.push_back(call.sName);
    }
    // The order is pinned, not just the set of calls. Each matrix is reset after its mode is
    // chosen, and the model view comes last, so that mode is still selected when drawing starts.
    EXPECT_EQ(names, (std::vector<std::string>{"MatrixMode", "LoadIdentity", "Frustum", "Viewport", "MatrixMode",
                                               "LoadIdentity", "LookAt"}));
    const auto modes = m_gl.CallsNamed("MatrixMode");
    EXPECT_EQ(modes[0].vArgs[0], GL_PROJECTION);
    EXPECT_EQ(modes[1].vArgs[0], GL_MODELVIEW);
    // Argument 5 is the far distance: 80 from SetPerspective, not the 10 that SetFar left.
    EXPECT_EQ(m_gl.CallsNamed("Frustum")[0].vArgs[5], 80.0);
    EXPECT_EQ(m_gl.CallsNamed("Viewport")[0].vArgs, (std::vector<double>{10, 20, 300, 200}));
    // Eye, eye + Z, Y.
    EXPECT_EQ(m_gl.CallsNamed("LookAt")[0].vArgs, (std::vector<double>{1, 2, 3, 1, 2, 2, 0, 1, 0}));
}

// ---- Navigation --------------------------------------------------------------------------

struct ZoomCase
{
    float fDistance;
    bool bMoves;
};

class CameraZoomTest : public CameraTest, public ::testing::WithParamInterface<ZoomCase>
{
};

TEST_P(CameraZoomTest, MovesTheEyeOnlyWhileItStaysBeforeTheTarget)
{
    // Both modes follow the same rule for the eye; only the orthographic one has a box to shrink
    // as well.
    for (bool bPerspective : {true, false}) {
        Camera camera;
        camera.SetViewport(0, 0, 200, 100);
        camera.SetPerspective(90, 2, 1, 100);
        camera.SetFrame(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 1, 0), V3f(0, 0, 10));
        camera.SetPerspectiveEnabled(bPerspective);
        const Camera before = camera;
        m_gl.Clear();
        camera.Zoom(GetParam().fDistance);
        // An ignored zoom must leave no trace: the same state, the same extents and no GL call at
        // all.
        if (!GetParam().bMoves) {
            ExpectSameState(camera.GetState(), before.GetState());
            ExpectSameProjection(camera, before);
            EXPECT_TRUE(m_gl.Calls().empty());
            continue;
        }
        // A positive distance moves the eye towards the target, which itself stays put; -3 backs
        // the eye away to z = -3.
        ExpectNear(camera.GetEye(), V3f(0, 0, GetParam().fDistance), 1e-6f);
        ExpectNear(camera.GetTarget(), V3f(0, 0, 10), 0.0f);
        if (!bPerspective) {
            // The orthographic box shrinks with the eye's distance: the same box
            // as an orthographic switch at the new distance.
            Camera fresh = before;
            // The detour through perspective is needed: a camera that is already orthographic
            // keeps its old zoom when switched again. For a zoom by 5 both boxes then get the top
            // 5 + 1 = 6.
            fresh.SetPerspectiveEnabled(true);
            fresh.SetFrame(camera.GetEye(), V3f(1, 0, 0), V3f(0, 1, 0), V3f(0, 0, 10));
            fresh.SetPerspectiveEnabled(false);
            const Extents a = ProjectionOf(camera), b = ProjectionOf(fresh);
            EXPECT_NEAR(a.fTop, b.fTop, 1e-5f);
            EXPECT_NEAR(a.fRight, b.fRight, 1e-5f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Distances, CameraZoomTest,
                         ::testing::Values(ZoomCase{5.0f, true}, ZoomCase{-3.0f, true}, ZoomCase{9.99f, true},
                                           ZoomCase{9.99995f, false},  // within 0.0001 of the target
                                           ZoomCase{10.0f, false}, ZoomCase{15.0f, false}));

// An orthographic view given a new target farther off than the one its zoom
// was taken at (a click on a far surface point does that): the eye can still
// move in, but the orthographic zoom runs out first. Each row: the zoom
// distance and whether it is taken. The box here is 1 + zoom high: the zoom
// starts at 10, the target lies 30 away.
class CameraOrthographicZoomTest : public CameraTest, public ::testing::WithParamInterface<ZoomCase>
{
};

TEST_P(CameraOrthographicZoomTest, AZoomThatWouldCloseOrInvertTheBoxIsIgnored)
{
    Camera camera;
    camera.SetViewport(0, 0, 200, 100);
    camera.SetPerspective(90, 2, 1, 100);
    camera.SetFrame(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 1, 0), V3f(0, 0, 10));
    camera.SetPerspectiveEnabled(false);
    // The target moves to 30 while the camera is already orthographic, so the zoom stays at the 10
    // taken by the switch. The eye thus has more room than the box.
    camera.SetFrame(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 1, 0), V3f(0, 0, 30));
    const Camera before = camera;
    camera.Zoom(GetParam().fDistance);
    const Extents e = ProjectionOf(camera);
    // Checked for taken and ignored zooms alike: whatever the distance, the box keeps its top
    // above its bottom and its right side beyond its left.
    EXPECT_GT(e.fTop, 0.0f);
    EXPECT_GT(e.fRight, 0.0f);
    EXPECT_LT(e.fBottom, 0.0f);
    EXPECT_LT(e.fLeft, 0.0f);
    if (!GetParam().bMoves) {
        ExpectSameState(camera.GetState(), before.GetState());
        ExpectSameProjection(camera, before);
        return;
    }
    ExpectNear(camera.GetEye(), V3f(0, 0, GetParam().fDistance), 1e-6f);
    // The zoom falls by the distance moved, so the top is 1 + 10 - d: 16 for -5, 6 for 5 and only
    // 0.1 for 10.9.
    EXPECT_NEAR(e.fTop, 11.0f - GetParam().fDistance, 1e-5f);
    // A pixel still has a size, so the widgets measured in pixels still have one.
    const float fLength = camera.PixelsToWorldLength(V3f(0, 0, 30), 100.0f, true);
    EXPECT_TRUE(std::isfinite(fLength));
    EXPECT_GT(fLength, 0.0f);
}

// At 11 the top would reach 0 while the right side is still (-1 + 2) * 2 = 2, so the height
// decides. All the distances are short of the 30 to the target, so it is the box and not the eye
// that stops them.
INSTANTIATE_TEST_SUITE_P(Distances, CameraOrthographicZoomTest,
                         ::testing::Values(ZoomCase{-5.0f, true}, ZoomCase{5.0f, true}, ZoomCase{10.9f, true},
                                           ZoomCase{11.0f, false},  // the box would close
                                           ZoomCase{12.0f, false},  // or turn inside out
                                           ZoomCase{25.0f, false}));

// Each move keeps the frame orthonormal; the checks say what else it keeps.
struct MoveCase
{
    const char* pName;
    std::function<void(Camera&)> move;
    std::function<void(const Camera& before, const Camera& after)> check;
};

class CameraMoveTest : public CameraTest, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(CameraMoveTest, KeepsAProperFrame)
{
    Camera camera;
    // A slanted pose, so that no axis of the camera lies along a world axis and a move about the
    // wrong one cannot pass by chance.
    LookAt(camera, V3f(3, 1, 4), V3f(0.5f, -0.5f, 0), V3f(0.2f, 1, 0.1f));
    const Camera before = camera;
    GetParam().move(camera);
    const V3f& x = camera.GetXAxis();
    const V3f& y = camera.GetYAxis();
    const V3f& z = camera.GetZAxis();
    EXPECT_NEAR(x.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(y.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(z.Length(), 1.0f, 1e-5f);
    // Checks right angles and handedness in one go: with unit axes, Y x Z equals X only if Y and Z
    // are perpendicular and the frame is not mirrored.
    ExpectNear(y.Cross(z), x, 1e-5f);
    // Z must still point at the target after any move, so moves that shift or turn the eye have to
    // keep the target in line.
    ExpectNear(z, Unit(camera.GetTarget() - camera.GetEye()), 1e-5f);
    GetParam().check(before, camera);
}

float EyeDistance(const Camera& c)
{
    return (c.GetTarget() - c.GetEye()).Length();
}

// The cosine is clamped because rounding can push the dot product of two equal unit vectors just
// past 1, where acos gives NaN. The angle has no sign, so a turn by -0.4 is compared with 0.4.
float AngleBetween(const V3f& a, const V3f& b)
{
    return std::acos(std::max(-1.0f, std::min(1.0f, Unit(a).Dot(Unit(b)))));
}

INSTANTIATE_TEST_SUITE_P(
    Moves, CameraMoveTest,
    ::testing::Values(
        MoveCase{"pan right", [](Camera& c) { c.PanRight(2); },
                 [](const Camera& b, const Camera& a) {
                     // Eye and target move by the same vector, which leaves the view direction and
                     // the distance alone.
                     ExpectNear(a.GetEye() - b.GetEye(), b.GetXAxis() * 2.0f, 1e-5f);
                     ExpectNear(a.GetTarget() - b.GetTarget(), b.GetXAxis() * 2.0f, 1e-5f);
                 }},
        MoveCase{"pan up", [](Camera& c) { c.PanUp(-1.5f); },
                 [](const Camera& b, const Camera& a) {
                     ExpectNear(a.GetEye() - b.GetEye(), b.GetYAxis() * -1.5f, 1e-5f);
                     ExpectNear(a.GetTarget() - b.GetTarget(), b.GetYAxis() * -1.5f, 1e-5f);
                 }},
        MoveCase{"forward", [](Camera& c) { c.TranslateForward(7); },
                 [](const Camera& b, const Camera& a) {
                     // The target starts about 4.95 from the eye, so a step of 7 would pass a
                     // target that stayed behind and turn Z round. Keeping Z together with the
                     // check of the target's direction shows that the target moves too.
                     ExpectNear(a.GetEye() - b.GetEye(), b.GetZAxis() * 7.0f, 1e-5f);
                     ExpectNear(a.GetZAxis(), b.GetZAxis(), 1e-6f);
                 }},
        MoveCase{"about up", [](Camera& c) { c.RotateAboutUp(0.3f); },
                 [](const Camera& b, const Camera& a) {
                     // The eye circles a resting target. Since the turn is about an axis at right
                     // angles to Z, the view direction turns by the full angle and Y stays as it
                     // was.
                     ExpectNear(a.GetTarget(), b.GetTarget(), 0.0f);
                     EXPECT_NEAR(EyeDistance(a), EyeDistance(b), 1e-5f);
                     EXPECT_NEAR(AngleBetween(a.GetZAxis(), b.GetZAxis()), 0.3f, 1e-4f);
                     ExpectNear(a.GetYAxis(), b.GetYAxis(), 1e-5f);
                 }},
        MoveCase{"about right", [](Camera& c) { c.RotateAboutRight(-0.4f); },
                 [](const Camera& b, const Camera& a) {
                     ExpectNear(a.GetTarget(), b.GetTarget(), 0.0f);
                     EXPECT_NEAR(EyeDistance(a), EyeDistance(b), 1e-5f);
                     EXPECT_NEAR(AngleBetween(a.GetZAxis(), b.GetZAxis()), 0.4f, 1e-4f);
                     ExpectNear(a.GetXAxis(), b.GetXAxis(), 1e-5f);
                 }},
        MoveCase{"look around up", [](Camera& c) { c.LookAroundUp(0.5f); },
                 [](const Camera& b, const Camera& a) {
                     // The reverse of the turns above: the eye rests and the target swings around
                     // it at the same distance.
                     ExpectNear(a.GetEye(), b.GetEye(), 0.0f);
                     EXPECT_NEAR(EyeDistance(a), EyeDistance(b), 1e-5f);
                     EXPECT_NEAR(AngleBetween(a.GetZAxis(), b.GetZAxis()), 0.5f, 1e-4f);
                 }},
        MoveCase{"look around right", [](Camera& c) { c.LookAroundRight(0.2f); },
                 [](const Camera& b, const Camera& a) {
                     ExpectNear(a.GetEye(), b.GetEye(), 0.0f);
                     EXPECT_NEAR(AngleBetween(a.GetZAxis(), b.GetZAxis()), 0.2f, 1e-4f);
                 }},
        MoveCase{"roll", [](Camera& c) { c.RotateAboutViewAxis(0.7f); },
                 [](const Camera& b, const Camera& a) {
                     // Turning about Z moves neither the eye nor the view direction; the roll
                     // shows in Y alone.
                     ExpectNear(a.GetEye(), b.GetEye(), 0.0f);
                     ExpectNear(a.GetZAxis(), b.GetZAxis(), 1e-5f);
                     EXPECT_NEAR(AngleBetween(a.GetYAxis(), b.GetYAxis()), 0.7f, 1e-4f);
                 }}),
    [](const ::testing::TestParamInfo<MoveCase>& info) {
        std::string s = info.param.pName;
        for (char& ch : s) {
            if (ch == ' ') ch = '_';
        }
        return s;
    });

// Where the orbit puts the eye: azimuth about world Y measured from +Z,
// elevation above the horizontal plane through the target.
void ExpectOrbitPose(const Camera& camera, float fAzimuth, float fElevation, float fDistance)
{
    // Runs from the target to the eye, opposite to Z, since the orbit angles describe where the
    // eye sits.
    const V3f d = camera.GetEye() - camera.GetTarget();
    EXPECT_NEAR(d.Length(), fDistance, 1e-4f);
    EXPECT_NEAR(std::asin(d[1] / d.Length()), fElevation, 1e-4f);
    // Over a pole the horizontal part of d vanishes and atan2 would return noise, so the azimuth
    // is compared only away from the poles.
    if (std::fabs(fElevation) < kHalfPi - 1e-3f) {
        float fAngle = std::atan2(d[0], d[2]);
        // atan2 gives -pi to pi while the camera keeps 0 to 2 pi: an azimuth of 4.0 comes back as
        // about -2.283 and is lifted by a full turn.
        if (fAngle < 0.0f) fAngle += kTwoPi;
        EXPECT_NEAR(fAngle, fAzimuth, 1e-4f);
    }
    // The view stays upright: the up axis never points below the horizon.
    EXPECT_GE(camera.GetYAxis()[1], -1e-6f);
}

TEST_F(CameraTest, OrbitWrapsTheAzimuthAndClampsTheElevation)
{
    Camera camera;
    camera.SetFrame(V3f(0, 0, 5), V3f(-1, 0, 0), V3f(0, 1, 0), V3f(0, 0, 0));

    camera.Orbit(6.2f, 0.0f, false);
    camera.Orbit(0.2f, 0.0f, false);
    EXPECT_NEAR(camera.GetState().fOrbitAzimuth, 6.4f - kTwoPi, 1e-5f);  // about 0.117
    ExpectOrbitPose(camera, 6.4f - kTwoPi, 0.0f, 5.0f);

    camera.Orbit(-0.3f, 0.0f, false);
    // Going below zero wraps upwards: 0.117 - 0.3 = -0.183 becomes 6.1.
    EXPECT_NEAR(camera.GetState().fOrbitAzimuth, 6.4f - kTwoPi - 0.3f + kTwoPi, 1e-5f);

    camera.Orbit(0.0f, 2.0f, false);
    EXPECT_FLOAT_EQ(camera.GetState().fOrbitElevation, kHalfPi);
    // The step starts from the clamped pi/2 and not from 2.0, and overshoots to about -3.43 before
    // it is held at -pi/2.
    camera.Orbit(0.0f, -5.0f, false);
    EXPECT_FLOAT_EQ(camera.GetState().fOrbitElevation, -kHalfPi);

    // Clears the angles and rebuilds the pose at once, with the distance of 5 kept: no further
    // orbit step is needed before the eye is back on +Z.
    camera.ResetOrbitAngles();
    ExpectOrbitPose(camera, 0.0f, 0.0f, 5.0f);
}

TEST_F(CameraTest, OrbitPlacesTheEyeAtItsAnglesAroundTheTarget)
{
    Camera camera;
    const V3f vTarget(1, -2, 0.5f);
    // The starting pose is that of angles 0 and 0, so the totals kept below match the camera's.
    // The target lies off the origin, so an orbit about the origin would fail.
    camera.SetFrame(vTarget + V3f(0, 0, 3), V3f(-1, 0, 0), V3f(0, 1, 0), vTarget);
    const float angles[][2] = {{0.5f, 0.3f}, {2.0f, -0.6f}, {4.0f, 1.2f}, {5.5f, -1.4f}};
    float fAzimuth = 0.0f, fElevation = 0.0f;
    for (const auto& a : angles) {
        // Orbit takes steps, not positions. To go from (0.5, 0.3) to (2.0, -0.6) the step is (1.5,
        // -0.9).
        camera.Orbit(a[0] - fAzimuth, a[1] - fElevation, false);
        fAzimuth = a[0];
        fElevation = a[1];
        ExpectOrbitPose(camera, fAzimuth, fElevation, 3.0f);
        ExpectNear(camera.GetTarget(), vTarget, 0.0f);
    }
}

TEST_F(CameraTest, OrbitSnapsAnglesNearQuarterTurnsWhenAsked)
{
    Camera camera;
    camera.SetFrame(V3f(0, 0, 5), V3f(-1, 0, 0), V3f(0, 1, 0), V3f(0, 0, 0));
    camera.Orbit(kHalfPi + 0.1f, 0.12f, true);  // both within 0.1 * pi/2 of a quarter turn
    // The state keeps two pairs of angles: those summed up from the steps and the snapped ones,
    // from which the eye is placed.
    EXPECT_FLOAT_EQ(camera.GetState().fSnappedAzimuth, kHalfPi);
    EXPECT_FLOAT_EQ(camera.GetState().fSnappedElevation, 0.0f);
    // This matters for small steps. If the snapped value replaced the sum, a drag in steps below
    // 0.157 could never leave the quarter turn.
    EXPECT_NEAR(camera.GetState().fOrbitAzimuth, kHalfPi + 0.1f, 1e-6f);  // the angles themselves stay
    ExpectOrbitPose(camera, kHalfPi, 0.0f, 5.0f);

    camera.Orbit(0.2f, 0.0f, true);  // now 0.3 away: built as it is; the elevation still snaps
    EXPECT_NEAR(camera.GetState().fSnappedAzimuth, kHalfPi + 0.3f, 1e-6f);
    ExpectOrbitPose(camera, kHalfPi + 0.3f, 0.0f, 5.0f);
}

// The limits handed to SetElevationLimits and the ones the camera should keep after holding them
// within -pi/2 and pi/2.
struct LimitCase
{
    float fMinimum, fMaximum;
    float fExpectedMinimum, fExpectedMaximum;
};

class CameraElevationLimitTest : public CameraTest, public ::testing::WithParamInterface<LimitCase>
{
};

TEST_P(CameraElevationLimitTest, StayWithinTheHalfTurnAndOrbitsNeverPassThePole)
{
    const LimitCase& c = GetParam();
    Camera camera;
    camera.SetFrame(V3f(0, 0, 5), V3f(-1, 0, 0), V3f(0, 1, 0), V3f(0, 0, 0));
    camera.SetElevationLimits(c.fMinimum, c.fMaximum);
    EXPECT_FLOAT_EQ(camera.GetState().fElevationMin, c.fExpectedMinimum);
    EXPECT_FLOAT_EQ(camera.GetState().fElevationMax, c.fExpectedMaximum);

    // Twelve steps of 0.3 add up to 3.6 rad, more than the largest limit of pi/2, so each row runs
    // into its maximum. The azimuth turns along to try several directions.
    for (int i = 0; i < 12; ++i) {
        camera.Orbit(0.1f, 0.3f, false);
        EXPECT_LE(camera.GetState().fOrbitElevation, c.fExpectedMaximum);
        EXPECT_GE(camera.GetYAxis()[1], -1e-6f) << "upside down after step " << i;
    }
    // From the top down to -pi/2 is at most pi, and 24 steps cover 7.2 rad, so the minimum is
    // reached in each row too.
    for (int i = 0; i < 24; ++i) {
        camera.Orbit(0.1f, -0.3f, false);
        EXPECT_GE(camera.GetState().fOrbitElevation, c.fExpectedMinimum);
        EXPECT_GE(camera.GetYAxis()[1], -1e-6f) << "upside down after step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, CameraElevationLimitTest,
                         ::testing::Values(LimitCase{-2.0f, 1.0f, -kHalfPi, 1.0f},
                                           LimitCase{0.0f, 2.0f, 0.0f, kHalfPi},
                                           LimitCase{-1.0f, 0.5f, -1.0f, 0.5f},
                                           LimitCase{-10.0f, 10.0f, -kHalfPi, kHalfPi}));

// ---- Snapping to axes ----------------------------------------------------------------------

TEST_F(CameraTest, SnappingTurnsOnlyTheDisplayedFrame)
{
    // Looking along an azimuth (about world Z) 0.1 rad from +X, within the snap range.
    const V3f vTarget(0, 0, 0);
    const V3f vDir = Unit(V3f(std::cos(0.1f), std::sin(0.1f), -0.3f));
    const V3f vEye = vTarget - vDir * 6.0f;

    Camera plain;
    plain.SetViewport(0, 0, 320, 240);
    plain.SetPerspective(45, 320.0f / 240.0f, 0.5f, 50);
    // Copied before the frame is set, so both cameras share the viewport and projection and differ
    // only in snapping.
    Camera snapping = plain;
    snapping.SetSnapToAxes(true);
    LookAt(plain, vEye, vTarget, V3f(0, 0, 1));
    m_gl.Clear();
    LookAt(snapping, vEye, vTarget, V3f(0, 0, 1));
    EXPECT_TRUE(m_gl.Calls().empty()) << "snapping applies no model view while setting the frame";

    // The current frame is the one given.
    ExpectSameState(snapping.GetState(), [&] {
        // The flag is the one field meant to differ, so it is evened out on a copy and everything
        // else is compared exactly.
        Camera::CameraState s = plain.GetState();
        s.bSnapToAxes = true;
        return s;
    }());

    // The displayed frame looks along the snapped azimuth from the same distance.
    const xgm::ViewFrustum shown = snapping.ComputeWorldToScreen();
    // The azimuth of the shown direction goes from 0.1 to 0, while its z component and the
    // distance to the target stay: the turn is about the world Z axis through the target.
    EXPECT_NEAR(std::atan2(shown.m_vViewDir[1], shown.m_vViewDir[0]), 0.0f, 1e-6f);
    EXPECT_NEAR(shown.m_vViewDir[2], vDir[2], 1e-5f);
    EXPECT_NEAR((shown.m_vEye - vTarget).Length(), 6.0f, 1e-4f);

    // Drawing and projection use it: the same as a plain camera placed there.
    Camera placed = plain;
    // An ordinary camera put into the displayed frame serves as the reference for what the
    // snapping camera projects.
    placed.SetFrame(shown.m_vEye, shown.m_vHorizontal, shown.m_vVertical, vTarget);
    const V3f vPoint(0.3f, -0.2f, 0.4f);
    V2f a, b;
    snapping.WorldToScreen(vPoint, a);
    placed.WorldToScreen(vPoint, b);
    EXPECT_NEAR(a[0], b[0], 1e-2f);
    EXPECT_NEAR(a[1], b[1], 1e-2f);
    m_gl.Clear();
    snapping.ApplyModelView();
    const auto lookAt = m_gl.CallsNamed("LookAt");
    ASSERT_EQ(lookAt.size(), 1u);
    // The model view must load the snapped eye, not the one returned by GetEye, or the drawing and
    // WorldToScreen would disagree.
    EXPECT_NEAR(lookAt[0].vArgs[0], shown.m_vEye[0], 1e-5);
    EXPECT_NEAR(lookAt[0].vArgs[1], shown.m_vEye[1], 1e-5);

    // Rays keep the current frame.
    V3f o1, d1, o2, d2;
    // Compared with the camera that never snaps, and without tolerance: the ray comes from the
    // frame as it was set.
    snapping.GetPixelRay(100, 70, o1, d1, false);
    plain.GetPixelRay(100, 70, o2, d2, false);
    ExpectNear(o1, o2, 0.0f);
    ExpectNear(d1, d2, 0.0f);

    // Away from a quarter turn both frames agree.
    const V3f vFar = Unit(V3f(std::cos(0.6f), std::sin(0.6f), -0.3f));
    // An azimuth of 0.6 is 0.6 from the X direction and about 0.97 from the next quarter turn, out
    // of reach of both.
    LookAt(snapping, vTarget - vFar * 6.0f, vTarget, V3f(0, 0, 1));
    ExpectNear(snapping.ComputeWorldToScreen().m_vViewDir, vFar, 1e-6f);
}

// ---- Pixel rays and world-to-screen ----------------------------------------------------

TEST_F(CameraTest, APointOnAPixelRayProjectsIntoThatPixel)
{
    // The seed is a constant, so a failing state number names the same camera on the next run of
    // the same build.
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<float> coin(0.0f, 1.0f);
    for (int nState = 0; nState < 200; ++nState) {
        const bool bPerspective = nState % 2 == 0;
        Camera camera;
        RandomCamera random;
        random.Make(rng, bPerspective, camera);
        // Both ends of an integer distribution are included, hence the - 1.
        std::uniform_int_distribution<int> px(0, random.nWidth - 1), py(0, random.nHeight - 1);
        for (int i = 0; i < 20; ++i) {
            const int x = px(rng), y = py(rng);
            const float t = 0.5f + 10.0f * coin(rng);
            V3f o, d;
            // Rows counted from the bottom, as screen positions are.
            ASSERT_TRUE(camera.GetPixelRay(static_cast<float>(x), static_cast<float>(y), o, d, true));
            EXPECT_NEAR(d.Length(), 1.0f, 1e-5f);
            V2f s;
            camera.WorldToScreen(o + d * t, s);
            // A ray goes through the centre of its pixel, so pixel 5 should come back as 5.5. The
            // larger of the two errors counts.
            const float fError = std::max(std::fabs(s[0] - (x + 0.5f)), std::fabs(s[1] - (y + 0.5f)));
            ASSERT_LT(fError, 0.05f) << (bPerspective ? "perspective" : "orthographic") << " state " << nState
                                     << " pixel (" << x << ", " << y << ") lands at (" << s[0] << ", " << s[1]
                                     << ")";
            // Rows counted from the top: the same pixel is row height - 1 - y.
            ASSERT_TRUE(camera.GetPixelRay(static_cast<float>(x) + 0.7f, static_cast<float>(random.nHeight - 1 - y),
                                           o, d, false));
            // The column was passed as x + 0.7, yet the point is expected at x + 0.5: the fraction
            // is dropped, not rounded up, and the ray goes through the pixel's centre.
            camera.WorldToScreen(o + d * t, s);
            ASSERT_LT(std::max(std::fabs(s[0] - (x + 0.5f)), std::fabs(s[1] - (y + 0.5f))), 0.05f);
        }
    }
}

struct RangeCase
{
    int x, y;
    bool bInside;
};

class CameraRayRangeTest : public CameraTest, public ::testing::WithParamInterface<RangeCase>
{
};

TEST_P(CameraRayRangeTest, OrthographicRaysOutsideTheViewportAreFalse)
{
    const RangeCase& c = GetParam();
    Camera camera;
    camera.SetViewport(0, 0, 64, 48);
    camera.SetPerspective(60, 64.0f / 48.0f, 1, 100);
    camera.SetFrame(V3f(0, 0, 0), V3f(-1, 0, 0), V3f(0, 1, 0), V3f(0, 0, -10));
    V3f o(7, 7, 7), d(7, 7, 7);
    EXPECT_TRUE(camera.GetPerspectivePixelRay(c.x, c.y, 64, 48, o, d)) << "perspective rays are never false";

    camera.SetPerspectiveEnabled(false);
    // In orthographic mode the result tells whether the pixel lies in the viewport.
    EXPECT_EQ(camera.GetOrthographicPixelRay(c.x, c.y, 64, 48, o, d), c.bInside);
    // The ray is written either way, in line with the pixels inside.
    V3f oEdge, dEdge;
    // The nearest pixel inside, with columns held to 0..63 and rows to 0..47, gives a ray known to
    // be in range. Pixel (64, 10) is compared with (63, 10).
    camera.GetOrthographicPixelRay(std::min(std::max(c.x, 0), 63), std::min(std::max(c.y, 0), 47), 64, 48, oEdge,
                                   dEdge);
    // Orthographic rays are parallel, so the direction must match exactly, and the origins must
    // lie in one plane at right angles to it.
    ExpectNear(d, dEdge, 0.0f);
    EXPECT_NEAR((o - oEdge).Dot(dEdge), 0.0f, 1e-4f);
    // The general entry point takes floats and follows the current mode, so it must give the same
    // answer as the direct call.
    EXPECT_EQ(camera.GetPixelRay(static_cast<float>(c.x), static_cast<float>(c.y), o, d, false), c.bInside);
}

// 64 and 48 are the first column and row past the end, -1 the last before the start, so both edges
// of both axes are tried.
INSTANTIATE_TEST_SUITE_P(Pixels, CameraRayRangeTest,
                         ::testing::Values(RangeCase{0, 0, true}, RangeCase{63, 47, true}, RangeCase{64, 10, false},
                                           RangeCase{-1, 10, false}, RangeCase{10, 48, false},
                                           RangeCase{10, -1, false}));

TEST_F(CameraTest, PixelsToWorldLengthIsThePixelSizeAtThePointsDepth)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int nState = 0; nState < 100; ++nState) {
        const bool bPerspective = nState % 2 == 0;
        Camera camera;
        RandomCamera random;
        random.Make(rng, bPerspective, camera);
        const Extents e = ProjectionOf(camera);
        // The width of one pixel on the near plane, or anywhere in an orthographic box.
        const float fPixel = (e.fRight - e.fLeft) / static_cast<float>(random.nWidth);
        for (int i = 0; i < 5; ++i) {
            // The offset is at most sqrt(3), about 1.73 long, and the eye is at least 2 from the
            // target, so the depth stays positive.
            const V3f vPoint = camera.GetTarget() + V3f(unit(rng), unit(rng), unit(rng));
            const float fDepth = camera.GetZAxis().Dot(vPoint - camera.GetEye());
            // By similar triangles a perspective pixel grows with depth over near: 0.02 wide at
            // near 1 becomes 0.2 at depth 10. An orthographic pixel has one size at every depth.
            const float fExpected = 100.0f * fPixel * (bPerspective ? fDepth / e.fNear : 1.0f);
            // The length is measured across the view, so counting rows from the top or the bottom
            // must not change it.
            for (bool bFlip : {true, false}) {
                EXPECT_NEAR(camera.PixelsToWorldLength(vPoint, 100.0f, bFlip), fExpected, 1e-3f * fExpected)
                    << "state " << nState;
            }
        }
    }
}

// Where the point's depth has no screen position (the eye's own depth in
// perspective, a box without size), the length is still measured through a
// pixel of the viewport instead of through an undefined one; pixels far
// outside any viewport give rays all the same.
TEST_F(CameraTest, PixelsToWorldLengthWithoutAScreenPositionIsMeasuredAtTheViewportCentre)
{
    struct Row
    {
        const char* pName;
        std::function<void(Camera&)> make;
        V3f vPoint;
        float fExpected;
    };
    const Row rows[] = {
        {"perspective, at the eye", [](Camera&) {}, V3f(0, 0, 0), 0.0f},
        {"perspective, beside the eye", [](Camera&) {}, V3f(3, -2, 0), 0.0f},
        {"perspective, in front", [](Camera&) {}, V3f(0, 0, 10), 100.0f * 4.0f / 200.0f * 10.0f},
        // The box: zoom 10 + base right 2, times the aspect 2, each side.
        {"orthographic, at the eye", [](Camera& c) { c.SetPerspectiveEnabled(false); }, V3f(0, 0, 0),
         100.0f * 48.0f / 200.0f},
        // No height left; the width, (-1 + 2) x 2 each side, stays.
        {"orthographic box without height",
         [](Camera& c) {
             c.SetPerspectiveEnabled(false);
             // The zoom becomes 10 - 11 = -1 and the top -1 + 1 = 0. ZoomOrthographic takes this
             // step, whereas Zoom ignores one that would close the box.
             c.ZoomOrthographic(11.0f);
         },
         V3f(0, 0, 10), 100.0f * 4.0f / 200.0f},
    };
    for (const Row& row : rows) {
        Camera camera;
        camera.SetViewport(0, 0, 200, 100);
        camera.SetPerspective(90, 2, 1, 100);
        camera.SetFrame(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 1, 0), V3f(0, 0, 10));
        // Runs after the frame is set, because the switch inside takes its zoom from the target
        // distance of 10.
        row.make(camera);
        for (bool bFlip : {true, false}) {
            const float fLength = camera.PixelsToWorldLength(row.vPoint, 100.0f, bFlip);
            // The floor of 1 keeps a usable tolerance for the rows that expect a length of 0.
            EXPECT_NEAR(fLength, row.fExpected, 1e-4f * std::max(1.0f, row.fExpected)) << row.pName;
        }
        V3f vOrigin, vDirection;
        // These values lie far beyond the range of int. The ray they give need not be meaningful,
        // but its direction must be finite.
        camera.GetPixelRay(1e20f, -1e20f, vOrigin, vDirection, true);
        EXPECT_TRUE(std::isfinite(vDirection.Length())) << row.pName;
    }
}

TEST_F(CameraTest, PixelsToWorldLengthNearTheRightEdgeOfAnOrthographicView)
{
    // The ray 100 pixels to the right lies outside the viewport.
    Camera camera;
    camera.SetViewport(0, 0, 200, 100);
    camera.SetPerspective(90, 2, 1, 100);
    camera.SetFrame(V3f(0, 0, 0), V3f(-1, 0, 0), V3f(0, 1, 0), V3f(0, 0, -10));
    camera.SetPerspectiveEnabled(false);
    const Extents e = ProjectionOf(camera);
    // The right side is (10 + 2) * 2 = 24, so the point sits at 21.6 and projects to column (21.6
    // + 24) / 48 * 200 = 190.
    const V3f vNearRightEdge(0.9f * e.fRight, 0, -5);  // X points left: the right side is -X, here +x
    V2f s;
    camera.WorldToScreen(vNearRightEdge, s);
    // Makes sure that the case is the intended one: 190 + 100 = 290 is past the right edge at 200.
    ASSERT_GT(s[0] + 100.0f, 200.0f);
    // The expected length is 100 * 48 / 200 = 24, the same as in the middle of the view.
    EXPECT_NEAR(camera.PixelsToWorldLength(vNearRightEdge, 100.0f, true), 100.0f * (e.fRight - e.fLeft) / 200.0f,
                1e-3f);
}

TEST_F(CameraTest, FrustumCornersAreTheViewportCornersOnTheNearPlaneAndHalfwayToFar)
{
    for (bool bPerspective : {true, false}) {
        Camera camera;
        camera.SetViewport(0, 0, 160, 90);
        camera.SetPerspective(50, 16.0f / 9.0f, 0.5f, 40);
        LookAt(camera, V3f(1, 2, 3), V3f(0, 0, 0), V3f(0, 1, 0));
        camera.SetPerspectiveEnabled(bPerspective);
        V3f corners[8];
        camera.GetFrustumCorners(corners);
        // Fixes the order of the first four corners: bottom left, bottom right, top left, top
        // right, with rows counted from the bottom.
        const float expected[4][2] = {{0, 0}, {160, 0}, {0, 90}, {160, 90}};
        for (int i = 0; i < 4; ++i) {
            V2f s;
            camera.WorldToScreen(corners[i], s);
            EXPECT_NEAR(s[0], expected[i][0], 1e-2f) << "corner " << i;
            EXPECT_NEAR(s[1], expected[i][1], 1e-2f) << "corner " << i;
            // Corner i + 4 is corner i moved straight along Z by half the far distance, 40 / 2 =
            // 20. In perspective too it follows the view axis and not the slanted edge of the
            // frustum.
            ExpectNear(corners[i + 4] - corners[i], camera.GetZAxis() * 20.0f, 1e-4f);
        }
    }
}

struct ScreenCase
{
    V2f vPoint;
    float fMargin;
    bool bInside;
    V2f vClamped;         // ClampToViewport without flipping
    V2f vClampedFlipped;  // and with it
};

class CameraScreenTest : public CameraTest, public ::testing::WithParamInterface<ScreenCase>
{
};

TEST_P(CameraScreenTest, InsideTestsAndClampingUseTheViewport)
{
    const ScreenCase& c = GetParam();
    Camera camera;
    // The viewport covers 10..110 by 20..70. Its offset is not zero, so a test that forgot the
    // origin would fail.
    camera.SetViewport(10, 20, 100, 50);
    // The margin shrinks the viewport on all sides: with 5 the limits are 15..105 and 25..65, so
    // (104, 64) is inside while 106 or 66 is not. With margin 0 the edge itself counts as inside.
    EXPECT_EQ(camera.IsScreenPointInside(c.vPoint, c.fMargin), c.bInside);
    V2f v = c.vPoint;
    camera.ClampToViewport(v, false);
    EXPECT_EQ(v, c.vClamped);
    v = c.vPoint;
    // The point is clamped first and then y becomes the height minus y: 40 gives 50 - 40 = 10, and
    // 200 is clamped to 70 and gives -20.
    camera.ClampToViewport(v, true);
    EXPECT_EQ(v, c.vClampedFlipped);
}

INSTANTIATE_TEST_SUITE_P(Points, CameraScreenTest,
                         ::testing::Values(ScreenCase{V2f(50, 40), 0, true, V2f(50, 40), V2f(50, 10)},
                                           ScreenCase{V2f(10, 20), 0, true, V2f(10, 20), V2f(10, 30)},
                                           ScreenCase{V2f(10, 20), 1, false, V2f(10, 20), V2f(10, 30)},
                                           ScreenCase{V2f(104, 64), 5, true, V2f(104, 64), V2f(104, -14)},
                                           ScreenCase{V2f(106, 64), 5, false, V2f(106, 64), V2f(106, -14)},
                                           ScreenCase{V2f(104, 66), 5, false, V2f(104, 66), V2f(104, -16)},
                                           ScreenCase{V2f(-5, 200), 0, false, V2f(10, 70), V2f(10, -20)},
                                           ScreenCase{V2f(500, 0), 0, false, V2f(110, 20), V2f(110, 30)}));

TEST_F(CameraTest, IsPointOnScreenTestsTheProjectedPosition)
{
    Camera camera;
    camera.SetViewport(0, 0, 200, 100);
    camera.SetPerspective(90, 2, 1, 100);
    camera.SetFrame(V3f(0, 0, 0), V3f(-1, 0, 0), V3f(0, 1, 0), V3f(0, 0, -10));
    // At depth 10 the view is 40 wide and 20 high, so x = 18 lands at (18 + 20) / 40 * 200 = 190
    // and y = 12 at 110, above the 100 rows. A margin of 25 ends the inside at column 175.
    EXPECT_TRUE(camera.IsPointOnScreen(V3f(0, 0, -10), 0));
    EXPECT_TRUE(camera.IsPointOnScreen(V3f(18, 0, -10), 0));    // 190 px from the left edge
    EXPECT_FALSE(camera.IsPointOnScreen(V3f(18, 0, -10), 25));  // within 25 px of the right edge
    EXPECT_FALSE(camera.IsPointOnScreen(V3f(0, 12, -10), 0));   // above the top
}

// ---- State -----------------------------------------------------------------------------

TEST_F(CameraTest, SettingTheStateItGaveChangesNothing)
{
    std::mt19937 rng(99);
    for (int nState = 0; nState < 100; ++nState) {
        Camera camera;
        RandomCamera random;
        random.Make(rng, nState % 2 == 0, camera);
        const Camera before = camera;
        // Storing the state must not derive anything anew, such as the zoom from the distance,
        // since the comparisons that follow allow no rounding.
        camera.SetState(camera.GetState());
        ExpectSameState(camera.GetState(), before.GetState());
        ExpectSameProjection(camera, before);
        // The helpers only record failures and return, so the loop asks for them itself. It stops
        // at the first bad state and names it instead of repeating the same errors for up to 100
        // cameras.
        if (::testing::Test::HasFailure()) {
            FAIL() << "state " << nState;
        }
    }
}

TEST_F(CameraTest, AnOrthographicStateComesBackWithItsZoomAfterNavigation)
{
    Camera camera;
    camera.SetViewport(0, 0, 200, 100);
    camera.SetPerspective(30, 2, 0.01f, 100);
    camera.SetFrame(V3f(0, 0, 8), V3f(-1, 0, 0), V3f(0, 1, 0), V3f(0, 0, 0));
    camera.SetPerspectiveEnabled(false);
    // After this step the zoom cannot be worked out from the eye and target any more, so the saved
    // state has to carry it.
    camera.ZoomOrthographic(3.0f);  // a zoom of the box alone
    const Camera::CameraState saved = camera.GetState();
    const Camera before = camera;

    // These three steps change the orbit angles, the eye distance, the box and the target, so
    // SetState has something to undo in each.
    camera.Orbit(1.0f, 0.4f, false);
    camera.Zoom(2.0f);
    camera.PanRight(1.0f);
    camera.SetState(saved);
    ExpectSameState(camera.GetState(), saved);
    // The extents are compared with the copy taken before the navigation, since the saved state
    // holds none.
    ExpectSameProjection(camera, before);
    EXPECT_FALSE(camera.IsPerspective());
}

TEST_F(CameraTest, ResetRestoresTheDefaultsButKeepsTheSnapFlag)
{
    Camera camera;
    camera.SetViewport(0, 0, 200, 100);
    camera.SetPerspective(30, 2, 0.01f, 100);
    camera.SetSnapToAxes(true);
    camera.SetFrame(V3f(0, 0, 8), V3f(-1, 0, 0), V3f(0, 1, 0), V3f(0, 0, 0));
    camera.SetElevationLimits(-0.2f, 0.2f);
    camera.Orbit(0.5f, 0.1f, false);
    camera.SetPerspectiveEnabled(false);
    camera.Reset();

    // A new camera supplies the defaults, so this test follows when they change; only the snap
    // flag is set by hand, being the one that Reset leaves alone.
    Camera::CameraState expected = Camera().GetState();
    expected.bSnapToAxes = true;
    ExpectSameState(camera.GetState(), expected);
    ExpectSameProjection(camera, Camera());
    int x, y, w, h;
    camera.GetViewport(x, y, w, h);
    // The viewport is not part of the state compared above, so it is checked apart: Reset empties
    // it as well.
    EXPECT_EQ(w, 0);
}

// ---- Reports -----------------------------------------------------------------------------

std::string ReportOf(const char* pCondition)
{
    return std::string("] - ") + pCondition + "\n";
}

bool HasReport(const std::string& sText, const char* pCondition)
{
    // The search stops at the colon after the file, so the source line in the report may change
    // without breaking the tests.
    return sText.find("lgASSERT FAILED - [Src/libmeshtools/SceneGraph/Camera:") != std::string::npos &&
           sText.find(ReportOf(pCondition)) != std::string::npos;
}

struct ViewReportCase
{
    const char* pName;
    bool bPerspective;
    std::function<void(Camera&)> setFrame;
    const char* pReport;  // null: nothing reported
};

class CameraViewReportTest : public CameraTest, public ::testing::WithParamInterface<ViewReportCase>
{
};

TEST_P(CameraViewReportTest, AnImproperFrameIsReportedAndTheViewStillBuilt)
{
    const ViewReportCase& c = GetParam();
    Camera camera;
    camera.SetViewport(0, 0, 100, 100);
    camera.SetPerspective(60, 1, 1, 100);
    camera.SetFrame(V3f(0, 0, 0), V3f(-1, 0, 0), V3f(0, 1, 0), V3f(0, 0, -10));
    camera.SetPerspectiveEnabled(c.bPerspective);
    // Replaces the proper frame set above, or leaves it for the two rows that expect silence.
    c.setFrame(camera);
    // Capturing starts only after the set-up, so the text holds what ComputeWorldToScreen reports
    // and nothing earlier.
    xgm::DebugOutputCapture capture;
    const xgm::ViewFrustum view = camera.ComputeWorldToScreen();
    if (c.pReport == nullptr) {
        // A proper frame must be silent; any text at all fails the row.
        EXPECT_EQ(capture.Text(), "");
    } else {
        EXPECT_TRUE(HasReport(capture.Text(), c.pReport)) << capture.Text();
    }
    EXPECT_EQ(view.m_bOrthographic, !c.bPerspective);
    // A report does not stop the work: the result still has the right mode and pixel width. The
    // viewport is 100 wide, so 100 pixels span the distance from left to right.
    EXPECT_NEAR(view.m_dPixelWidth * 100.0, ProjectionOf(camera).fRight - ProjectionOf(camera).fLeft, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, CameraViewReportTest,
    ::testing::Values(
        ViewReportCase{"proper_perspective", true, [](Camera&) {}, nullptr},
        ViewReportCase{"proper_orthographic", false, [](Camera&) {}, nullptr},
        // X = -(Y x Z): a mirrored frame turns the side planes inwards.
        ViewReportCase{"mirrored_perspective", true,
                       [](Camera& c) { c.SetFrame(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 1, 0), V3f(0, 0, -10)); },
                       "fDot <= 0.0f"},
        // An X axis leaning into the view direction tilts the box's sides.
        ViewReportCase{"tilted_orthographic", false,
                       [](Camera& c) {
                           // After normalising, the X axis has a component of about 0.0995 along
                           // the view direction, far over the 0.0001 in the reported condition.
                           c.SetFrame(V3f(0, 0, 0), Unit(V3f(-1, 0, -0.1f)), V3f(0, 1, 0), V3f(0, 0, -10));
                       },
                       "fabs(fDot) < 0.0001f"}),
    [](const ::testing::TestParamInfo<ViewReportCase>& info) { return std::string(info.param.pName); });

// One setter call and the frame expected after it. The target has no field here because it is the
// same for all rows.
struct DirectSetterCase
{
    const char* pName;
    std::function<void(Camera&)> set;
    V3f vEye, vXAxis, vYAxis, vZAxis;
};

class CameraDirectSetterTest : public CameraTest, public ::testing::WithParamInterface<DirectSetterCase>
{
};

TEST_P(CameraDirectSetterTest, ReportsFalseStoresAndAppliesTheModelView)
{
    const DirectSetterCase& c = GetParam();
    Camera camera;
    camera.SetFrame(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 1, 0), V3f(0, 0, 4));
    // Drops the calls made while the starting frame was set, so the count at the end belongs to
    // the setter alone.
    m_gl.Clear();
    xgm::DebugOutputCapture capture;
    c.set(camera);
    // The reported condition is the literal false, so these setters report on proper values as
    // well: the rows hand over valid frames.
    EXPECT_TRUE(HasReport(capture.Text(), "false")) << capture.Text();
    ExpectNear(camera.GetEye(), c.vEye, 1e-6f);
    ExpectNear(camera.GetXAxis(), c.vXAxis, 1e-6f);
    ExpectNear(camera.GetYAxis(), c.vYAxis, 1e-6f);
    ExpectNear(camera.GetZAxis(), c.vZAxis, 1e-6f);
    // None of the setters moves the target, not even those that turn Z away from it.
    ExpectNear(camera.GetTarget(), V3f(0, 0, 4), 0.0f);
    // Exactly one model view is loaded for each call, also by the setter that changes both eye and
    // axes.
    EXPECT_EQ(m_gl.CountCalls("LookAt"), 1u);
}

// The flag true makes the three vectors the columns, which are read back as X, Y and Z. The frame
// is proper: Y x Z = (0, 1, 0) x (-1, 0, 0) = (0, 0, 1) = X.
const Wm4::Matrix3f kTurned(V3f(0, 0, 1), V3f(0, 1, 0), V3f(-1, 0, 0), true);

// Only the eye row works out an axis: from (0, 3, 0) the target (0, 0, 4) lies along (0, -0.6,
// 0.8), which becomes Z, while X and Y keep their old values. The other rows store the axes as
// given.
INSTANTIATE_TEST_SUITE_P(
    Setters, CameraDirectSetterTest,
    ::testing::Values(
        DirectSetterCase{"eye", [](Camera& c) { c.SetEye(V3f(0, 3, 0)); }, V3f(0, 3, 0), V3f(1, 0, 0), V3f(0, 1, 0),
                         Unit(V3f(0, -3, 4))},
        DirectSetterCase{"axes", [](Camera& c) { c.SetAxes(V3f(0, 0, 1), V3f(0, 1, 0), V3f(-1, 0, 0)); },
                         V3f(0, 0, 0), V3f(0, 0, 1), V3f(0, 1, 0), V3f(-1, 0, 0)},
        DirectSetterCase{"matrix", [](Camera& c) { c.SetAxesFromMatrix(kTurned); }, V3f(0, 0, 0), V3f(0, 0, 1),
                         V3f(0, 1, 0), V3f(-1, 0, 0)},
        DirectSetterCase{"eye_and_matrix", [](Camera& c) { c.SetEyeAndAxes(V3f(1, 1, 1), kTurned); }, V3f(1, 1, 1),
                         V3f(0, 0, 1), V3f(0, 1, 0), V3f(-1, 0, 0)}),
    [](const ::testing::TestParamInfo<DirectSetterCase>& info) { return std::string(info.param.pName); });

}  // namespace
