// The view frustum (pixel projection, planes, box culling, sub-rectangles,
// projected box size, view rays) and the screen-bounds accumulator.

#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>

#include "spatial/ViewFrustum.h"

namespace {

using xgm::FrustumPlane;
using xgm::ScreenBoundsAccumulator;
using xgm::ViewFrustum;
using V3 = Wm4::Vector3f;
using Box = Wm4::AxisAlignedBox3f;

// Builds one known camera in a perspective and an orthographic form and compares the results of
// ViewFrustum and ScreenBoundsAccumulator with values worked out by hand. CameraFrustum fills the
// fields directly and then builds the planes, so the other ways of making a frustum, by
// sub-rectangle or by angles, can be checked against it. Many tests loop over both forms, since
// the expected answers differ with the projection. The accumulator tests start from a fixture that
// sets the perspective view before points or boxes are added.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// The camera's view from (0, 0, 5) down -z: right-handed axes (horizontal x
// vertical = view direction), near distance 1, view rectangle [-0.4, 0.4] x
// [-0.3, 0.3], 800 x 600 pixels of 0.001 x 0.001.
ViewFrustum CameraFrustum(bool bOrthographic)
{
    // BuildPlanes comes last, once the corners, axes and projection flag are in place, because the
    // two projections have different side planes.
    ViewFrustum f;
    f.m_vEye = V3(0.0f, 0.0f, 5.0f);
    f.m_vViewDir = V3(0.0f, 0.0f, -1.0f);
    f.m_vVertical = V3(0.0f, 1.0f, 0.0f);
    f.m_vHorizontal = V3(-1.0f, 0.0f, 0.0f);
    const float fLeft = -0.4f, fRight = 0.4f, fBottom = -0.3f, fTop = 0.3f;
    // Subtracting in double keeps the pixel size from picking up the rounding of a float
    // subtraction: 0.8 / 800 gives about 0.001.
    f.m_dPixelWidth = (static_cast<double>(fRight) - fLeft) / kWidth;
    f.m_dPixelHeight = (static_cast<double>(fTop) - fBottom) / kHeight;
    f.m_vCenter = f.m_vEye + f.m_vViewDir * 1.0f;
    // Corner order is left to right, then bottom to top: bit 0 of the index selects right, bit 1
    // selects top. The expected pixel tables below rely on this order.
    const float sx[4] = {fLeft, fRight, fLeft, fRight};
    const float sy[4] = {fBottom, fBottom, fTop, fTop};
    for (int k = 0; k < 4; ++k) {
        // The horizontal axis points to -x, so subtracting it makes sx the world x coordinate.
        // Corner 0 becomes (-0.4, -0.3, 4) and corner 3 becomes (0.4, 0.3, 4).
        f.m_vCorners[k] = f.m_vCenter - f.m_vHorizontal * sx[k] + f.m_vVertical * sy[k];
    }
    f.m_bOrthographic = bOrthographic;
    f.BuildPlanes();
    return f;
}

// The tolerance holds for each component separately, not for the distance; a tolerance of 0
// demands equal values.
void ExpectNear(const V3& expected, const V3& actual, float fTol)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(expected[k], actual[k], fTol) << "component " << k;
    }
}

void ExpectSamePlanes(const ViewFrustum& a, const ViewFrustum& b)
{
    // There are five planes and none closes the far side, which is why points and boxes at great
    // depth can still be inside.
    for (int i = 0; i < 5; ++i) {
        ExpectNear(a.m_Planes[i].vNormal, b.m_Planes[i].vNormal, 1e-6f);
        EXPECT_NEAR(a.m_Planes[i].fD, b.m_Planes[i].fD, 1e-6f) << "plane " << i;
    }
}

TEST(ViewFrustumTest, CornersProjectToThePixelCornersAlongTheirViewingLines)
{
    // Pixel (0, 0) belongs to the bottom left corner, and pixel y grows upwards with the vertical
    // axis.
    const float kPixels[4][2] = {{0, 0}, {kWidth, 0}, {0, kHeight}, {kWidth, kHeight}};
    for (bool bOrthographic : {false, true}) {
        const ViewFrustum f = CameraFrustum(bOrthographic);
        for (int k = 0; k < 4; ++k) {
            // The corner itself, and a point further along its viewing line.
            const V3 vFar = bOrthographic ? f.m_vCorners[k] + f.m_vViewDir * 6.0f
                                          : f.m_vEye + (f.m_vCorners[k] - f.m_vEye) * 7.0f;
            // Both far points lie at z = -2, but the perspective one has spread from x = -0.4 to
            // -2.8 for corner 0, while the orthographic one keeps its x. Each must still land on
            // the corner's pixel.
            for (const V3& p : {f.m_vCorners[k], vFar}) {
                float vPixel[2];
                f.ProjectToViewRect(p, vPixel);
                EXPECT_NEAR(kPixels[k][0], vPixel[0], 1e-2f) << "corner " << k << " ortho " << bOrthographic;
                EXPECT_NEAR(kPixels[k][1], vPixel[1], 1e-2f) << "corner " << k << " ortho " << bOrthographic;
            }
        }
        float vPixel[2];
        f.ProjectToViewRect(V3(0.0f, 0.0f, -3.0f), vPixel);
        EXPECT_NEAR(400.0f, vPixel[0], 1e-2f);
        EXPECT_NEAR(300.0f, vPixel[1], 1e-2f);
    }
}

TEST(ViewFrustumTest, BoxesClassifyAsOutsideCrossingOrInside)
{
    struct BoxCase
    {
        const char* szName;
        Box box;
        // Verdicts are -1 for outside, 1 for crossing and 0 for inside.
        int nPerspective;
        int nOrthographic;
    };
    // The perspective view is 0.4 * (5 - z) wide to each side, the orthographic one 0.4 at any
    // depth. The box from x = 0.8 to 3 thus crosses the perspective side, which runs from 1.6 at z
    // = 1 to 2.4 at z = -1, but lies outside the orthographic one. The box holding the eye only
    // touches the view plane at z = 4, and touching counts as crossing.
    const BoxCase kCases[] = {
        {"between eye and view plane", Box(-0.1f, 0.1f, -0.1f, 0.1f, 4.2f, 4.8f), -1, -1},
        {"behind the eye", Box(-0.1f, 0.1f, -0.1f, 0.1f, 6.0f, 7.0f), -1, -1},
        {"holding the eye", Box(-1.0f, 1.0f, -1.0f, 1.0f, 4.0f, 6.0f), 1, 1},
        {"small in the middle", Box(-0.1f, 0.1f, -0.1f, 0.1f, -0.1f, 0.1f), 0, 0},
        {"far to the side", Box(-20.0f, -15.0f, -1.0f, 1.0f, -1.0f, 1.0f), -1, -1},
        {"across a side plane", Box(0.8f, 3.0f, -0.1f, 0.1f, -1.0f, 1.0f), 1, -1},
        {"wide and deep", Box(-3.0f, 3.0f, -0.1f, 0.1f, -30.0f, -20.0f), 0, 1},
    };
    for (bool bOrthographic : {false, true}) {
        const ViewFrustum f = CameraFrustum(bOrthographic);
        // Entries 0 to 4 hold each plane's far corner index and entries 5 to 9 the near one. They
        // depend on the planes alone, so one table serves all the boxes.
        int nCorners[10];
        f.GetPlaneBoxCorners(nCorners);
        for (const BoxCase& c : kCases) {
            const int nExpected = bOrthographic ? c.nOrthographic : c.nPerspective;
            EXPECT_EQ(nExpected, f.ClassifyBox(c.box, nCorners)) << c.szName << " ortho " << bOrthographic;
            // Plane by plane, the same verdicts combine to the same answer.
            int nCombined = 0;
            for (int i = 0; i < 5; ++i) {
                int nFar, nNear;
                xgm::GetPlaneBoxCornerIndices(f.m_Planes[i], nFar, nNear);
                EXPECT_EQ(nCorners[i], nFar);
                EXPECT_EQ(nCorners[i + 5], nNear);
                const int nPlane = xgm::ClassifyBoxAgainstPlane(f.m_Planes[i], c.box, nFar, nNear);
                // Outside one plane settles the answer, so -1 sticks whatever the later planes
                // say. A crossing only replaces an earlier 0 or 1.
                if (nPlane == -1 || nCombined == -1) {
                    nCombined = -1;
                } else if (nPlane == 1) {
                    nCombined = 1;
                }
            }
            EXPECT_EQ(nExpected, nCombined) << c.szName;
        }
    }
}

TEST(ViewFrustumTest, PointsOnAPlaneAreContained)
{
    const ViewFrustum f = CameraFrustum(true);
    EXPECT_TRUE(f.ContainsPoint(V3(0.0f, 0.0f, 4.0f)));
    EXPECT_FALSE(f.ContainsPoint(V3(0.0f, 0.0f, 4.01f)));
    // The point has the same x as the left plane, so equality must count as contained even 54
    // units in front of the view plane.
    EXPECT_TRUE(f.ContainsPoint(V3(-0.4f, 0.0f, -50.0f)));
    EXPECT_FALSE(f.ContainsPoint(V3(-0.41f, 0.0f, -50.0f)));
    const ViewFrustum p = CameraFrustum(false);
    EXPECT_TRUE(p.ContainsPoint(V3(0.0f, 0.0f, 4.0f)));
    // At z = -20 the view reaches 0.4 * 25 = 10 sideways and 0.3 * 25 = 7.5 vertically, so x = 1.9
    // is inside and x = 10.5 is outside.
    EXPECT_TRUE(p.ContainsPoint(V3(1.9f, 1.4f, -20.0f)));
    EXPECT_FALSE(p.ContainsPoint(V3(10.5f, 0.0f, -20.0f)));
    EXPECT_FALSE(p.ContainsPoint(V3(0.0f, 0.0f, 6.0f)));
}

TEST(ViewFrustumTest, SubRectangleOfTheWholeViewReproducesIt)
{
    for (bool bOrthographic : {false, true}) {
        const ViewFrustum f = CameraFrustum(bOrthographic);
        ViewFrustum whole;
        // The arguments run left, bottom, right, top in pixels of the source frustum; the result
        // goes to the last one.
        f.SetSubRect(0.0f, 0.0f, kWidth, kHeight, whole);
        for (int k = 0; k < 4; ++k) {
            ExpectNear(f.m_vCorners[k], whole.m_vCorners[k], 1e-6f);
        }
        ExpectNear(f.m_vCenter, whole.m_vCenter, 1e-6f);
        ExpectSamePlanes(f, whole);
        EXPECT_EQ(f.m_dPixelWidth, whole.m_dPixelWidth);
        EXPECT_EQ(bOrthographic, whole.m_bOrthographic);

        ViewFrustum part;
        f.SetSubRect(100.0f, 50.0f, 300.0f, 250.0f, part);
        const float kPixels[4][2] = {{100, 50}, {300, 50}, {100, 250}, {300, 250}};
        for (int k = 0; k < 4; ++k) {
            float vPixel[2];
            // The parent frustum does the projecting, so the part's corners are measured in the
            // parent's pixels.
            f.ProjectToViewRect(part.m_vCorners[k], vPixel);
            EXPECT_NEAR(kPixels[k][0], vPixel[0], 1e-2f);
            EXPECT_NEAR(kPixels[k][1], vPixel[1], 1e-2f);
        }
        // A point in the sub-rectangle's view is inside it, one beside it is not.
        float vPixel[2];
        // The perspective point is 5 units deep, so it meets the view plane at (-0.16, -0.12),
        // pixel (240, 180). The orthographic one lands on pixel (200, 150).
        const V3 vInside = bOrthographic ? V3(-0.2f, -0.15f, -3.0f) : V3(-0.8f, -0.6f, 0.0f);
        f.ProjectToViewRect(vInside, vPixel);
        // This checks the test's own choice of point; without it the containment result below
        // would prove nothing.
        ASSERT_TRUE(vPixel[0] > 100.0f && vPixel[0] < 300.0f && vPixel[1] > 50.0f && vPixel[1] < 250.0f);
        EXPECT_TRUE(part.ContainsPoint(vInside));
        EXPECT_FALSE(part.ContainsPoint(V3(0.0f, 0.0f, 0.0f)));
    }
}

TEST(ViewFrustumTest, FromAnglesFollowsTheCornerConvention)
{
    for (bool bOrthographic : {false, true}) {
        const ViewFrustum camera = CameraFrustum(bOrthographic);
        ViewFrustum f;
        // The angles are half angles: at distance 1, tan(atan(0.4)) gives the half width 0.4. The
        // horizontal axis is passed before the vertical one.
        f.SetFromAngles(camera.m_vEye, camera.m_vViewDir, camera.m_vHorizontal, camera.m_vVertical, 1.0f,
                        std::atan(0.4f), std::atan(0.3f), kWidth, kHeight, bOrthographic);
        for (int k = 0; k < 4; ++k) {
            ExpectNear(camera.m_vCorners[k], f.m_vCorners[k], 1e-6f);
        }
        ExpectNear(camera.m_vCenter, f.m_vCenter, 1e-6f);
        EXPECT_NEAR(camera.m_dPixelWidth, f.m_dPixelWidth, 1e-9);
        EXPECT_NEAR(camera.m_dPixelHeight, f.m_dPixelHeight, 1e-9);
        ExpectSamePlanes(camera, f);
        float vPixel[2];
        f.ProjectToViewRect(f.m_vCorners[1], vPixel);
        EXPECT_NEAR(kWidth, vPixel[0], 1e-2f);
        EXPECT_NEAR(0.0f, vPixel[1], 1e-2f);
        EXPECT_TRUE(f.ContainsPoint(V3(0.0f, 0.0f, 0.0f)));
    }
}

TEST(ViewFrustumTest, ProjectedBoxRadiusIsMeasuredOnTheViewPlane)
{
    // A unit cube at the origin: half diagonal sqrt(3)/2, five units from the
    // eye, one from the eye to the view plane.
    const Box cube(-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f);
    V3 vCenter;
    float fRadius = 0.0f;
    const ViewFrustum p = CameraFrustum(false);
    // The radius shrinks by view plane distance over box distance, 1 / 5, from about 0.866 to
    // 0.173. The orthographic radius further down stays unscaled.
    EXPECT_NEAR(std::sqrt(3.0f) / 2.0f / 5.0f, p.GetProjectedBoxRadius(cube, vCenter, fRadius), 1e-6f);
    EXPECT_NEAR(std::sqrt(3.0f) / 2.0f / 5.0f, fRadius, 1e-6f);
    ExpectNear(V3(0.0f, 0.0f, 4.0f), vCenter, 1e-6f);
    const ViewFrustum o = CameraFrustum(true);
    EXPECT_NEAR(std::sqrt(3.0f) / 2.0f, o.GetProjectedBoxRadius(cube, vCenter, fRadius), 1e-6f);
    ExpectNear(V3(0.0f, 0.0f, 4.0f), vCenter, 1e-6f);
}

TEST(ViewFrustumTest, ViewRaysAndPlaneIntersections)
{
    V3 vOrigin, vDirection;
    // The perspective ray starts at the eye, and (3, 0, -4) divided by its length 5 gives the
    // direction (0.6, 0, -0.8).
    CameraFrustum(false).GetViewRay(V3(3.0f, 0.0f, 1.0f), vOrigin, vDirection);
    ExpectNear(V3(0.0f, 0.0f, 5.0f), vOrigin, 0.0f);
    ExpectNear(V3(0.6f, 0.0f, -0.8f), vDirection, 1e-6f);
    CameraFrustum(true).GetViewRay(V3(0.3f, 0.2f, -7.0f), vOrigin, vDirection);
    // The orthographic ray passes through the given point, with its origin moved back along the
    // view direction to the eye's depth, z = 5.
    ExpectNear(V3(0.3f, 0.2f, 5.0f), vOrigin, 1e-6f);
    ExpectNear(V3(0.0f, 0.0f, -1.0f), vDirection, 0.0f);

    FrustumPlane plane;
    plane.vNormal = V3(0.0f, 0.0f, 1.0f);
    plane.fD = 2.0f;
    V3 vPoint;
    // The plane holds the points whose dot product with the normal equals fD, here z = 2. From z =
    // 5 downwards the ray parameter is 3.
    EXPECT_EQ(3.0f, xgm::IntersectRayWithPlane(plane, V3(1.0f, 1.0f, 5.0f), V3(0.0f, 0.0f, -1.0f), vPoint));
    EXPECT_EQ(V3(1.0f, 1.0f, 2.0f), vPoint);
    // Facing away from the plane, the ray still yields the intersection point, with a negative
    // parameter.
    EXPECT_EQ(-3.0f, xgm::IntersectRayWithPlane(plane, V3(1.0f, 1.0f, 5.0f), V3(0.0f, 0.0f, 1.0f), vPoint));
    EXPECT_EQ(V3(1.0f, 1.0f, 2.0f), vPoint);

    const Box box(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f);
    EXPECT_EQ(V3(1.0f, 3.0f, 5.0f), xgm::GetBoxCorner(box, 0));
    EXPECT_EQ(V3(2.0f, 3.0f, 5.0f), xgm::GetBoxCorner(box, 1));
    // Index 6 has bit 0 clear, so it takes the minimum x with the maximum y and z; setting that
    // bit gives corner 7.
    EXPECT_EQ(V3(1.0f, 4.0f, 6.0f), xgm::GetBoxCorner(box, 6));
    EXPECT_EQ(V3(2.0f, 4.0f, 6.0f), xgm::GetBoxCorner(box, 7));
}

// ---- Screen bounds --------------------------------------------------------------------------

class ViewFrustumAccumulatorTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Bounds.SetView(CameraFrustum(false)); }

    ScreenBoundsAccumulator m_Bounds;
};

TEST_F(ViewFrustumAccumulatorTest, OnePointGrowsIntoATenPixelSquareWithTheDefaultMargin)
{
    EXPECT_FALSE(m_Bounds.IsValid());
    EXPECT_EQ(5.0f, m_Bounds.GetMargin());
    m_Bounds.AddPoint(V3(0.0f, 0.0f, -3.0f));
    ASSERT_TRUE(m_Bounds.IsValid());
    // Passing false adds the margin on every side, so pixel (400, 300) becomes 395 to 405 by 295
    // to 305; passing true leaves it out.
    const Wm4::AxisAlignedBox2f grown = m_Bounds.GetScreenRect(false);
    EXPECT_NEAR(395.0f, grown.Min[0], 1e-2f);
    EXPECT_NEAR(295.0f, grown.Min[1], 1e-2f);
    EXPECT_NEAR(10.0f, grown.Max[0] - grown.Min[0], 1e-3f);
    EXPECT_NEAR(10.0f, grown.Max[1] - grown.Min[1], 1e-3f);
    const Wm4::AxisAlignedBox2f exact = m_Bounds.GetScreenRect(true);
    EXPECT_EQ(exact.Min[0], exact.Max[0]);
    EXPECT_EQ(exact.Min[1], exact.Max[1]);
    // The margin is applied when the rectangle is read, so changing it takes effect without adding
    // the point again.
    m_Bounds.SetMargin(0.0f);
    EXPECT_EQ(exact.Min[0], m_Bounds.GetScreenRect(false).Min[0]);
    EXPECT_EQ(exact.Max[1], m_Bounds.GetScreenRect(false).Max[1]);
}

TEST_F(ViewFrustumAccumulatorTest, ResetEmptiesAndTheNextPointReplacesEverySide)
{
    m_Bounds.AddPoint(V3(-1.0f, -1.0f, 0.0f));
    m_Bounds.AddPoint(V3(1.0f, 1.0f, 0.0f));
    m_Bounds.SetMargin(2.0f);
    m_Bounds.Reset();
    EXPECT_FALSE(m_Bounds.IsValid());
    EXPECT_EQ(2.0f, m_Bounds.GetMargin());
    // This point projects to about pixel (440, 320), well within the 200 to 600 by 100 to 500
    // covered before the reset, so any side left over would show.
    m_Bounds.AddPoint(V3(0.2f, 0.1f, 0.0f));
    const Wm4::AxisAlignedBox2f rect = m_Bounds.GetScreenRect(true);
    float vPixel[2];
    m_Bounds.ProjectToViewRect(V3(0.2f, 0.1f, 0.0f), vPixel);
    EXPECT_EQ(vPixel[0], rect.Min[0]);
    EXPECT_EQ(vPixel[0], rect.Max[0]);
    EXPECT_EQ(vPixel[1], rect.Min[1]);
    EXPECT_EQ(vPixel[1], rect.Max[1]);
    const Box& box = m_Bounds.Get3DBounds();
    EXPECT_EQ(0.2f, box.Min[0]);
    EXPECT_EQ(0.2f, box.Max[0]);
}

TEST_F(ViewFrustumAccumulatorTest, BoxesAddTheirCornersAndOtherAccumulatorsTheirBox)
{
    const Box box(-0.5f, 0.25f, -0.25f, 0.5f, -1.0f, 1.0f);
    m_Bounds.AddBox(box);
    float fMin[2] = {FLT_MAX, FLT_MAX}, fMax[2] = {-FLT_MAX, -FLT_MAX};
    for (int i = 0; i < 8; ++i) {
        float vPixel[2];
        // Projecting through the accumulator itself repeats its own arithmetic, which lets the
        // sides be compared exactly. The extremes come from the face nearest the eye: at z = 1 the
        // left side is -0.5 / 4 = -0.125, pixel 275.
        m_Bounds.ProjectToViewRect(xgm::GetBoxCorner(box, i), vPixel);
        for (int k = 0; k < 2; ++k) {
            fMin[k] = std::min(fMin[k], vPixel[k]);
            fMax[k] = std::max(fMax[k], vPixel[k]);
        }
    }
    const Wm4::AxisAlignedBox2f rect = m_Bounds.GetScreenRect(true);
    EXPECT_EQ(fMin[0], rect.Min[0]);
    EXPECT_EQ(fMin[1], rect.Min[1]);
    EXPECT_EQ(fMax[0], rect.Max[0]);
    EXPECT_EQ(fMax[1], rect.Max[1]);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(box.Min[k], m_Bounds.Get3DBounds().Min[k]);
        EXPECT_EQ(box.Max[k], m_Bounds.Get3DBounds().Max[k]);
    }

    // Merging an accumulator: its world box is added.
    ScreenBoundsAccumulator merged;
    merged.SetView(CameraFrustum(false));
    // The rectangles agree because both accumulators have the same view; the world box is what
    // gets passed on.
    merged.AddBounds(m_Bounds);
    EXPECT_EQ(rect.Min[0], merged.GetScreenRect(true).Min[0]);
    EXPECT_EQ(rect.Max[1], merged.GetScreenRect(true).Max[1]);

    // One to which nothing was added has no box, and adds nothing.
    ScreenBoundsAccumulator empty;
    empty.SetView(CameraFrustum(false));
    merged.AddBounds(empty);
    EXPECT_EQ(rect.Min[0], merged.GetScreenRect(true).Min[0]);
    EXPECT_EQ(rect.Max[0], merged.GetScreenRect(true).Max[0]);
    empty.AddBounds(ScreenBoundsAccumulator());
    EXPECT_FALSE(empty.IsValid());
}

TEST_F(ViewFrustumAccumulatorTest, SetViewCopiesTheFrustumAndEmpties)
{
    m_Bounds.AddPoint(V3(0.0f, 0.0f, 0.0f));
    m_Bounds.SetMargin(3.0f);
    // A new view discards the collected bounds, whose pixels belonged to the old view, but keeps
    // the margin.
    m_Bounds.SetView(CameraFrustum(true));
    EXPECT_FALSE(m_Bounds.IsValid());
    EXPECT_TRUE(m_Bounds.m_bOrthographic);
    EXPECT_EQ(3.0f, m_Bounds.GetMargin());
    ExpectSamePlanes(CameraFrustum(true), m_Bounds);
}

}  // namespace
