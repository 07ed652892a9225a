/*
 * Checks the overlap predicates and the ray-segment distance in float and in double, mostly at the
 * point where shapes just touch. Hand-made cases stand in tables of doubles with their expected
 * answers, and the tests cast them to the type under test. The triangle-box test is also held
 * against a second answer on random input, found by clipping the triangle in double. Contact is
 * not treated alike: box, plane and slab tests count a touch, while the triangle pair test returns
 * false for a single shared point. The tests share only constant tables, so they can run in any
 * order.
 */
#include "spatial/OverlapTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

template <class Real>
using V3 = Wm4::Vector3<Real>;

// Takes the minimum corner and then the maximum corner, so that the cases read as two points.
template <class Real>
Wm4::AxisAlignedBox3<Real> Box(Real x0, Real y0, Real z0, Real x1, Real y1, Real z1)
{
    // The Wm4 constructor wants minimum and maximum axis by axis, hence the reordering.
    return Wm4::AxisAlignedBox3<Real>(x0, x1, y0, y1, z0, z1);
}

template <class Real>
class OverlapTest : public ::testing::Test
{
};
using RealTypes = ::testing::Types<float, double>;
// Each TYPED_TEST below is instantiated twice, with TypeParam float and then double, so its
// expectations must hold in both precisions.
TYPED_TEST_SUITE(OverlapTest, RealTypes);

struct TriangleBoxCase
{
    const char* pName;
    double p[3][3];
    // Touching counts as overlap: a triangle with one corner at x = 1 expects true, one starting
    // at x = 1.001 false.
    bool bOverlap;
};

// Against the box [-1, 1]^3.
const TriangleBoxCase kTriangleBoxCases[] = {
    {"inside", {{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0, 0.5, 0.2}}, true},
    {"far away", {{3, 3, 3}, {4, 3, 3}, {3, 4, 3}}, false},
    {"one corner touches a face from outside", {{1, 0.2, 0.1}, {2, 0.2, 0.1}, {2, 0.6, 0.4}}, true},
    {"an edge lies in a face", {{1, -0.5, 0}, {1, 0.5, 0}, {3, 0, 0}}, true},
    {"just off a face", {{1.001, 0.2, 0.1}, {2, 0.2, 0.1}, {2, 0.6, 0.4}}, false},
    {"slices through with every corner outside", {{-5, -5, 0.3}, {5, -5, 0.3}, {0, 8, 0.3}}, true},
    {"encloses the box's cross-section", {{-10, -10, 0}, {10, -10, 0}, {0, 10, 0}}, true},
    // The boxes overlap on every axis, but the triangle's plane x + y + z = 3.2
    // passes the corner (1, 1, 1).
    {"only the plane separates", {{1.2, 1, 1}, {1, 1.2, 1}, {1, 1, 1.2}}, false},
    // In the plane z = 0: the edge on x + y = 2.1 passes the box's edge at
    // x = y = 1; only the edge-axis test separates.
    {"only an edge axis separates", {{1.5, 0.6, 0}, {0.6, 1.5, 0}, {3, 3, 0}}, false},
    {"an edge touches a box edge", {{1.5, 0.5, 0}, {0.5, 1.5, 0}, {3, 3, 0}}, true},
    {"a point inside", {{0.3, 0.3, 0.3}, {0.3, 0.3, 0.3}, {0.3, 0.3, 0.3}}, true},
    {"a point outside", {{1.3, 0.3, 0.3}, {1.3, 0.3, 0.3}, {1.3, 0.3, 0.3}}, false},
};

TYPED_TEST(OverlapTest, TriangleBoxCases)
{
    using Real = TypeParam;
    const auto box = Box<Real>(-1, -1, -1, 1, 1, 1);
    for (const TriangleBoxCase& c : kTriangleBoxCases) {
        V3<Real> p[3];
        for (int i = 0; i < 3; ++i) {
            // The coordinates that decide a touching case (0.5, 1 and 1.5) are exact in float too,
            // so the cast cannot open a gap there. A new touching case needs such values as well.
            p[i] = V3<Real>(static_cast<Real>(c.p[i][0]), static_cast<Real>(c.p[i][1]), static_cast<Real>(c.p[i][2]));
        }
        EXPECT_EQ(xgm::TestTriangleBoxOverlap(box, p[0], p[1], p[2]), c.bOverlap) << c.pName;
        // Corner order does not matter.
        EXPECT_EQ(xgm::TestTriangleBoxOverlap(box, p[2], p[0], p[1]), c.bOverlap) << c.pName;
        // The centred form of a moved box agrees.
        const V3<Real> vShift(Real(10), Real(-20), Real(5));
        // This form takes the half extents, then the centre. The box [-1, 1]^3 has half extents
        // (1, 1, 1), and moving box and corners by the same vector must leave the answer as it
        // was.
        EXPECT_EQ(xgm::TestTriangleBoxOverlapCentered(V3<Real>(1, 1, 1), vShift, p[0] + vShift, p[1] + vShift,
                                                      p[2] + vShift),
                  c.bOverlap)
            << c.pName;
    }
}

// Clips the triangle against the box grown (or shrunk) by fMargin on every
// side; non-empty means they meet.
bool ClipOracle(const Wm4::AxisAlignedBox3d& box, const V3<double> p[3], double fMargin)
{
    // Starts from the whole triangle and cuts it with the six half-spaces of the box in turn. What
    // is left may shrink to an edge or a single point, which still counts as meeting.
    std::vector<V3<double>> vPoly(p, p + 3);
    for (int k = 0; k < 3; ++k) {
        for (int nSide = 0; nSide < 2; ++nSide) {
            // Keep the points with s * (x_k - bound) <= 0.
            const double fBound = nSide == 0 ? box.Max[k] + fMargin : box.Min[k] - fMargin;
            // The sign turns the lower bound into the same "not above zero" test as the upper one.
            const double fSign = nSide == 0 ? 1.0 : -1.0;
            std::vector<V3<double>> vOut;
            for (size_t i = 0; i < vPoly.size(); ++i) {
                const V3<double>& a = vPoly[i];
                // The modulo closes the polygon: the last corner is paired with the first.
                const V3<double>& b = vPoly[(i + 1) % vPoly.size()];
                const double fa = fSign * (a[k] - fBound), fb = fSign * (b[k] - fBound);
                // A point exactly on the plane is kept, so that touching counts here as it does in
                // the tested function.
                if (fa <= 0) {
                    vOut.push_back(a);
                }
                // Both comparisons are strict: an end on the plane has already been kept as a
                // corner and needs no cut, and fa - fb cannot be zero in the division.
                if ((fa < 0 && fb > 0) || (fa > 0 && fb < 0)) {
                    // With fa = -1 and fb = 3 the factor is -1 / -4 = 0.25, a quarter of the way
                    // from a to b, where the signed distance is zero.
                    vOut.push_back(a + (b - a) * (fa / (fa - fb)));
                }
            }
            vPoly.swap(vOut);
            if (vPoly.empty()) {
                return false;
            }
        }
    }
    return true;
}

TYPED_TEST(OverlapTest, TriangleBoxAgreesWithClippingOnRandomCases)
{
    using Real = TypeParam;
    // The fixed seed repeats the same cases on each run with a given standard library, so a
    // reported case number can be found again.
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> coord(-2.0, 2.0), half(0.05, 1.0), spread(0.02, 2.0);
    // A case counts only when the clipping is decisive with a margin, that is
    // not within rounding of touching.
    const double fMargin = sizeof(Real) == sizeof(float) ? 1e-4 : 1e-9;
    int nOverlap = 0, nApart = 0;
    for (int i = 0; i < 20000; ++i) {
        const V3<double> c(coord(rng), coord(rng), coord(rng));
        const V3<double> h(half(rng), half(rng), half(rng));
        const Wm4::AxisAlignedBox3d box(c[0] - h[0], c[0] + h[0], c[1] - h[1], c[1] + h[1], c[2] - h[2], c[2] + h[2]);
        const V3<double> t(coord(rng), coord(rng), coord(rng));
        const double fSpread = spread(rng);
        V3<double> p[3];
        for (V3<double>& q : p) {
            q = t + V3<double>(coord(rng), coord(rng), coord(rng)) * fSpread;
        }
        // The grown box contains the shrunk one. When both give the same answer, the triangle is
        // clearly in or clearly out; when they differ, it lies within the margin of touching and
        // the case is skipped.
        const bool bLoose = ClipOracle(box, p, fMargin);
        const bool bStrict = ClipOracle(box, p, -fMargin);
        if (bLoose != bStrict) {
            continue;
        }
        // Corner coordinates stay within 2 + 2 * 2 = 6, where rounding to float moves a value by
        // less than 3e-7. That is far below the float margin of 1e-4, so the cast cannot turn a
        // decisive case.
        const auto boxR = Box<Real>(static_cast<Real>(box.Min[0]), static_cast<Real>(box.Min[1]),
                                    static_cast<Real>(box.Min[2]), static_cast<Real>(box.Max[0]),
                                    static_cast<Real>(box.Max[1]), static_cast<Real>(box.Max[2]));
        V3<Real> pR[3];
        for (int j = 0; j < 3; ++j) {
            pR[j] = V3<Real>(static_cast<Real>(p[j][0]), static_cast<Real>(p[j][1]), static_cast<Real>(p[j][2]));
        }
        ASSERT_EQ(xgm::TestTriangleBoxOverlap(boxR, pR[0], pR[1], pR[2]), bLoose) << "case " << i;
        (bLoose ? nOverlap : nApart) += 1;
    }
    // Without these counts the test could pass with nearly all cases skipped, or with one answer
    // hardly tried.
    EXPECT_GT(nOverlap, 1000);
    EXPECT_GT(nApart, 1000);
}

TYPED_TEST(OverlapTest, PlaneBoxTouchingTheFarthestCornerCounts)
{
    using Real = TypeParam;
    // The box is centred at the origin and given by its half extents; the number passed with the
    // normal is d in n . x + d = 0. For n = (1, 1, 1) the box reaches |1| + |1| + |1| = 3 along
    // the normal, so planes up to |d| = 3 meet it.
    const V3<Real> h(1, 1, 1);
    const V3<Real> n(1, 1, 1);
    EXPECT_TRUE(xgm::TestPlaneBoxOverlap(n, Real(0), h));
    // n . x = 3 touches the corner (1, 1, 1); n . x = -3 the corner (-1, -1, -1).
    EXPECT_TRUE(xgm::TestPlaneBoxOverlap(n, Real(-3), h));
    EXPECT_TRUE(xgm::TestPlaneBoxOverlap(n, Real(3), h));
    EXPECT_FALSE(xgm::TestPlaneBoxOverlap(n, Real(-3.001), h));
    EXPECT_FALSE(xgm::TestPlaneBoxOverlap(n, Real(3.001), h));
    // Axis-aligned planes on a face count.
    EXPECT_TRUE(xgm::TestPlaneBoxOverlap(V3<Real>(0, 0, 1), Real(-1), h));
    EXPECT_FALSE(xgm::TestPlaneBoxOverlap(V3<Real>(0, 0, 1), Real(-1.01), h));
}

struct TriangleTriangleCase
{
    const char* pName;
    double a[3][3];
    double b[3][3];
    bool bIntersect;
};

// True needs a common segment. In the first case b cuts the plane z = 0 from (0.3, 0.3, 0) to
// (0.8, 0.3, 0), inside a. A shared edge is such a segment too, but a shared vertex or a corner
// resting on the face is only a point and expects false.
const TriangleTriangleCase kTriangleTriangleCases[] = {
    {"crossing along a segment", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0.3, 0.3, -1}, {0.3, 0.3, 1}, {0.8, 0.3, 0}},
     true},
    {"piercing with one edge", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0.5, 0.5, -1}, {0.6, 0.5, 1}, {0.5, 0.6, 1}}, true},
    {"sharing one vertex only", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 0, 0}, {-1, 0, 1}, {0, -1, 1}}, false},
    {"a corner resting on the interior", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0.5, 0.5, 0}, {0.5, 0.5, 1}, {1, 0.5, 1}},
     false},
    {"sharing an edge, folded", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 0, 0}, {2, 0, 0}, {1, -1, 1}}, true},
    {"apart", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 0, 5}, {2, 0, 5}, {0, 2, 5}}, false},
    {"above the plane, overlapping in projection",
     {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
     {{0.2, 0.2, 0.5}, {1, 0.2, 0.5}, {0.2, 1, 0.7}},
     false},
    // Coplanar overlap is not looked for.
    {"coplanar and overlapping", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0.5, 0.5, 0}, {3, 0.5, 0}, {0.5, 3, 0}}, false},
};

TYPED_TEST(OverlapTest, TriangleTriangleCases)
{
    using Real = TypeParam;
    for (const TriangleTriangleCase& c : kTriangleTriangleCases) {
        V3<Real> a[3], b[3];
        for (int i = 0; i < 3; ++i) {
            a[i] = V3<Real>(static_cast<Real>(c.a[i][0]), static_cast<Real>(c.a[i][1]), static_cast<Real>(c.a[i][2]));
            b[i] = V3<Real>(static_cast<Real>(c.b[i][0]), static_cast<Real>(c.b[i][1]), static_cast<Real>(c.b[i][2]));
        }
        EXPECT_EQ(xgm::TestTriangleTriangleIntersection(a[0], a[1], a[2], b[0], b[1], b[2]), c.bIntersect) << c.pName;
        // The answer must not depend on which triangle comes first, the touching cases included.
        EXPECT_EQ(xgm::TestTriangleTriangleIntersection(b[0], b[1], b[2], a[0], a[1], a[2]), c.bIntersect)
            << c.pName << " (swapped)";
    }
}

TYPED_TEST(OverlapTest, BoxesSharingAFaceOverlap)
{
    using Real = TypeParam;
    const auto a = Box<Real>(0, 0, 0, 1, 1, 1);
    EXPECT_TRUE(xgm::TestBoxBoxOverlap(a, Box<Real>(1, 0, 0, 2, 1, 1)));
    EXPECT_TRUE(xgm::TestBoxBoxOverlap(a, Box<Real>(1, 1, 1, 2, 2, 2)));  // one shared corner
    EXPECT_TRUE(xgm::TestBoxBoxOverlap(a, Box<Real>(0.2f, 0.2f, 0.2f, 0.4f, 0.4f, 0.4f)));
    EXPECT_FALSE(xgm::TestBoxBoxOverlap(a, Box<Real>(1.01f, 0, 0, 2, 1, 1)));
    // The ranges meet in x and y; only the gap in z, from -0.5 to 0, keeps these boxes apart.
    EXPECT_FALSE(xgm::TestBoxBoxOverlap(a, Box<Real>(0, 0, -2, 1, 1, -0.5f)));

    // The containing box comes first. Shared faces are allowed, so a box contains itself.
    EXPECT_TRUE(xgm::TestBoxContainsBox(a, a));
    EXPECT_TRUE(xgm::TestBoxContainsBox(a, Box<Real>(0, 0.5f, 0, 1, 1, 0.5f)));
    EXPECT_FALSE(xgm::TestBoxContainsBox(a, Box<Real>(0, 0.5f, 0, 1.01f, 1, 0.5f)));
    EXPECT_FALSE(xgm::TestBoxContainsBox(Box<Real>(0.5f, 0, 0, 1, 1, 1), a));
}

TEST(OverlapBoxPairTest, MixedFormsCompareInTheFirstBoxsPrecision)
{
    const Wm4::AxisAlignedBox3f boxF(0, 1, 0, 1, 0, 1);
    // Floats near 1 are about 1e-7 apart, so an excess of 1e-10 is lost in float but kept in
    // double.
    const Wm4::AxisAlignedBox3d boxD(1.0000000001, 2, 0, 1, 0, 1);
    // In float the double box's minimum rounds to 1 and the boxes touch.
    EXPECT_TRUE(xgm::TestBoxBoxOverlap(boxF, boxD));
    // In double it stays above 1.
    EXPECT_FALSE(xgm::TestBoxBoxOverlap(boxD, boxF));
    // Both pairs of one precision agree with the mixed calls above: apart in double, touching in
    // float.
    EXPECT_FALSE(xgm::TestBoxBoxOverlap(boxD, Wm4::AxisAlignedBox3d(0, 1, 0, 1, 0, 1)));
    EXPECT_TRUE(xgm::TestBoxBoxOverlap(boxF, Wm4::AxisAlignedBox3f(1, 2, 0, 1, 0, 1)));
}

// The function accepts a point that lies in at least one of the two slabs, not just in the box
// where they cross. It is a wider test than point in box.
TYPED_TEST(OverlapTest, PointInEitherSlabOfTheOrientedBox)
{
    using Real = TypeParam;
    // Makes the diagonal axes unit length, so that u and v in At are distances that compare
    // directly with the extents.
    const Real s = static_cast<Real>(std::sqrt(0.5));
    // Centre (1, 1), axes along the diagonals, extents 2 and 1.
    const Wm4::Box2<Real> box(Wm4::Vector2<Real>(1, 1), Wm4::Vector2<Real>(s, s), Wm4::Vector2<Real>(-s, s), Real(2),
                              Real(1));
    auto At = [&](Real u, Real v) { return box.Center + box.Axis[0] * u + box.Axis[1] * v; };
    EXPECT_TRUE(xgm::TestPointInBox2Slabs(box, At(Real(1.5), Real(0.5))));   // inside the box
    EXPECT_TRUE(xgm::TestPointInBox2Slabs(box, At(Real(1.5), Real(4))));     // only in slab 0
    EXPECT_TRUE(xgm::TestPointInBox2Slabs(box, At(Real(7), Real(-0.5))));    // only in slab 1
    // Here u = 3 exceeds the extent 2 and v = 2 exceeds the extent 1, so both slabs reject the
    // point.
    EXPECT_FALSE(xgm::TestPointInBox2Slabs(box, At(Real(3), Real(2))));      // in neither
    EXPECT_TRUE(xgm::TestPointInBox2Slabs(box, Wm4::Vector2<Real>(1, 1)));   // the centre

    // Slab borders count (an axis-aligned box keeps them exact).
    const Wm4::Box2<Real> aligned(Wm4::Vector2<Real>(0, 0), Wm4::Vector2<Real>(1, 0), Wm4::Vector2<Real>(0, 1),
                                  Real(2), Real(1));
    // On the border of slab 0 and far outside slab 1, so the border alone decides; the next point
    // does the same for the lower border of slab 1.
    EXPECT_TRUE(xgm::TestPointInBox2Slabs(aligned, Wm4::Vector2<Real>(2, 5)));
    EXPECT_TRUE(xgm::TestPointInBox2Slabs(aligned, Wm4::Vector2<Real>(-9, -1)));
    EXPECT_FALSE(xgm::TestPointInBox2Slabs(aligned, Wm4::Vector2<Real>(Real(2.5), Real(1.5))));
}

struct RaySegmentCase
{
    const char* pName;
    double p[3];
    double q[3];
    double fDistance;
    // Stays at 0 when the nearest point of the whole line would lie behind the origin.
    double fRayParameter;
    // Counted from the midpoint: -1 is p, 0 the middle, 1 is q. The segments that are not points
    // all have length 2, so these cases do not tell a distance from a fraction of the half length.
    // A segment of zero length expects 0.
    double fSegmentParameter;
};

// The ray from the origin along +x.
const RaySegmentCase kRaySegmentCases[] = {
    {"crossing above the ray", {2, 1, -1}, {2, 1, 1}, 1.0, 2.0, 0.0},
    {"behind the origin", {-2, 1, -1}, {-2, 1, 1}, std::sqrt(5.0), 0.0, 0.0},
    {"nearest at an end", {2, 1, 1}, {2, 1, 3}, std::sqrt(2.0), 2.0, -1.0},
    {"nearest at the other end", {2, 1, 3}, {2, 1, 1}, std::sqrt(2.0), 2.0, 1.0},
    {"a point ahead", {3, 4, 0}, {3, 4, 0}, 4.0, 3.0, 0.0},
    {"a point behind", {-3, 4, 0}, {-3, 4, 0}, 5.0, 0.0, 0.0},
};

TYPED_TEST(OverlapTest, RaySegmentDistances)
{
    using Real = TypeParam;
    const Real fTolerance = sizeof(Real) == sizeof(float) ? Real(1e-5) : Real(1e-12);
    for (const RaySegmentCase& c : kRaySegmentCases) {
        const V3<Real> p(static_cast<Real>(c.p[0]), static_cast<Real>(c.p[1]), static_cast<Real>(c.p[2]));
        const V3<Real> q(static_cast<Real>(c.q[0]), static_cast<Real>(c.q[1]), static_cast<Real>(c.q[2]));
        // No case expects -7, so an output the function leaves unset fails the checks below.
        Real fRay = Real(-7), fSegment = Real(-7);
        const Real fDistance = xgm::DistanceRaySegment(V3<Real>(0, 0, 0), V3<Real>(1, 0, 0), p, q, fRay, fSegment);
        EXPECT_NEAR(fDistance, static_cast<Real>(c.fDistance), fTolerance) << c.pName;
        EXPECT_NEAR(fRay, static_cast<Real>(c.fRayParameter), fTolerance) << c.pName;
        EXPECT_NEAR(fSegment, static_cast<Real>(c.fSegmentParameter), fTolerance) << c.pName;
    }
    // A segment parallel to the ray: only the distance is fixed.
    Real fRay, fSegment;
    // Each ray parameter from 1 to 3 has a segment point at distance 1, so the two outputs are not
    // checked.
    EXPECT_NEAR(xgm::DistanceRaySegment(V3<Real>(0, 0, 0), V3<Real>(1, 0, 0), V3<Real>(1, 1, 0), V3<Real>(3, 1, 0),
                                        fRay, fSegment),
                Real(1), fTolerance);
}

}  // namespace
