// Vector, triangle, rotation and box helpers of geometry/VectorUtil.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "geometry/VectorUtil.h"
#include "platform/DebugOutput.h"

// Readable failure messages for the Wm4 values (found by argument lookup; kept
// local to this file so other test files of the program may print them their way).
namespace Wm4 {

template <class Real>
static void PrintTo(const Vector2<Real>& v, std::ostream* pOut)
{
    *pOut << "(" << v[0] << ", " << v[1] << ")";
}

template <class Real>
static void PrintTo(const Vector3<Real>& v, std::ostream* pOut)
{
    *pOut << "(" << v[0] << ", " << v[1] << ", " << v[2] << ")";
}

template <class Real>
static void PrintTo(const Matrix3<Real>& m, std::ostream* pOut)
{
    *pOut << "[" << m(0, 0) << " " << m(0, 1) << " " << m(0, 2) << "; " << m(1, 0) << " " << m(1, 1) << " "
          << m(1, 2) << "; " << m(2, 0) << " " << m(2, 1) << " " << m(2, 2) << "]";
}

}  // namespace Wm4

namespace {

using RealTypes = ::testing::Types<float, double>;

// Comparison tolerance for values computed in the type's own precision.
template <class Real>
Real Tol()
{
    // The corner test for barycentric weights allows ten times this value, 2e-4 for float and 1e-9
    // for double.
    return std::is_same<Real, float>::value ? Real(2e-5) : Real(1e-10);
}

// Takes doubles so that one table of literals serves both instantiations. The explicit conversion
// to Real happens here; a braced list would reject the narrowing of a non-constant double to
// float.
template <class Real>
Wm4::Vector3<Real> V3(double x, double y, double z)
{
    return Wm4::Vector3<Real>(Real(x), Real(y), Real(z));
}

template <class Real>
Wm4::Vector2<Real> V2(double x, double y)
{
    return Wm4::Vector2<Real>(Real(x), Real(y));
}

template <class Real>
::testing::AssertionResult VecNear(const Wm4::Vector3<Real>& expected, const Wm4::Vector3<Real>& actual, double tol)
{
    for (int i = 0; i < 3; ++i) {
        // Written as a negated <= so that NaN fails: a comparison with NaN is false, and the
        // negation turns that into a failure. A plain > would let NaN pass.
        if (!(std::fabs(double(expected[i]) - double(actual[i])) <= tol)) {
            return ::testing::AssertionFailure()
                   << "expected (" << expected[0] << ", " << expected[1] << ", " << expected[2] << "), got ("
                   << actual[0] << ", " << actual[1] << ", " << actual[2] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

template <class Real>
::testing::AssertionResult MatNear(const Wm4::Matrix3<Real>& expected, const Wm4::Matrix3<Real>& actual, double tol)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The same negated form as in VecNear, so a NaN entry is reported as a mismatch. The
            // first bad entry in row order ends the search.
            if (!(std::fabs(double(expected(r, c)) - double(actual(r, c))) <= tol)) {
                return ::testing::AssertionFailure() << "entry (" << r << ", " << c << "): expected "
                                                     << expected(r, c) << ", got " << actual(r, c);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Orthonormal with determinant +1.
template <class Real>
::testing::AssertionResult IsRotation(const Wm4::Matrix3<Real>& R, double tol)
{
    // For orthonormal rows R R^T is the identity. Entries off the diagonal are dot products of two
    // different rows, those on it squared lengths.
    const ::testing::AssertionResult orthogonal = MatNear(Wm4::Matrix3<Real>::IDENTITY, R.TimesTranspose(R), tol);
    if (!orthogonal) {
        return ::testing::AssertionFailure() << "R R^T is not the identity: " << orthogonal.message();
    }
    // The first check alone would accept a mirror: diag(1, 1, -1) times its transpose is the
    // identity, but its determinant is -1.
    if (!(std::fabs(double(R.Determinant()) - 1.0) <= tol)) {
        return ::testing::AssertionFailure() << "determinant " << R.Determinant();
    }
    return ::testing::AssertionSuccess();
}

template <class Real>
Wm4::Vector3<Real> RandomUnit(std::mt19937& rng)
{
    std::uniform_real_distribution<double> coord(-1.0, 1.0);
    // Draws from the cube until the point falls inside the unit ball. Normalising every cube point
    // instead would favour directions towards the cube's corners. About 52 percent of the draws
    // are accepted, so two rounds suffice on average.
    for (;;) {
        const double x = coord(rng), y = coord(rng), z = coord(rng);
        const double fLen = std::sqrt(x * x + y * y + z * z);
        // The lower limit keeps the division below away from zero and from very short vectors,
        // whose direction would be poorly resolved.
        if (fLen > 0.1 && fLen <= 1.0) {
            return V3<Real>(x / fLen, y / fLen, z / fLen);
        }
    }
}

template <class Real>
Wm4::Vector3<Real> RandomPoint(std::mt19937& rng, double fRange)
{
    std::uniform_real_distribution<double> coord(-fRange, fRange);
    // Separate declarators are evaluated from left to right. Passing three coord(rng) calls as
    // arguments would leave their order to the compiler, and the same seed could then give other
    // points.
    const double x = coord(rng), y = coord(rng), z = coord(rng);
    return V3<Real>(x, y, z);
}

const double kPi = 3.14159265358979323846;
const double kSqrt2 = std::sqrt(2.0);
const double kSqrt3 = std::sqrt(3.0);

// ---- Triangle measures -------------------------------------------------------

template <class Real>
class VectorUtilTriangle : public ::testing::Test
{
};
// Each TYPED_TEST of this suite runs once per listed type, with TypeParam naming the type.
// Expectations must therefore hold in float as well as in double.
TYPED_TEST_SUITE(VectorUtilTriangle, RealTypes);

// One row of the aspect-ratio and area tables. Corners are kept in double and converted by V3 for
// the type under test; fExpected is the ratio in one test and the area in the other.
struct TriangleCase
{
    const char* pName;
    double v[3][3];
    double fExpected;
};

TYPED_TEST(VectorUtilTriangle, AspectRatioOfKnownShapes)
{
    using Real = TypeParam;
    // The expected values equal the circumradius divided by twice the inradius, which is 1 for an
    // equilateral triangle and larger for other shapes. For 3-4-5 the radii are 2.5 and 1, giving
    // 1.25, the same as 60/48. The large equilateral shows that size and position do not matter,
    // and the reordered isosceles that the corner order does not either.
    const TriangleCase cases[] = {
        {"equilateral in xy", {{0, 0, 0}, {1, 0, 0}, {0.5, kSqrt3 / 2, 0}}, 1.0},
        {"equilateral tilted", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1.0},
        {"equilateral large", {{1000, 1000, 5}, {3000, 1000, 5}, {2000, 1000 + 1000 * kSqrt3, 5}}, 1.0},
        {"right isosceles, legs 1", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, (1 + kSqrt2) / 2},
        {"right isosceles, other order", {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}}, (1 + kSqrt2) / 2},
        {"3-4-5", {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, 60.0 / 48.0},
    };
    for (const TriangleCase& c : cases) {
        const Wm4::Vector3<Real> p0 = V3<Real>(c.v[0][0], c.v[0][1], c.v[0][2]);
        const Wm4::Vector3<Real> p1 = V3<Real>(c.v[1][0], c.v[1][1], c.v[1][2]);
        const Wm4::Vector3<Real> p2 = V3<Real>(c.v[2][0], c.v[2][1], c.v[2][2]);
        EXPECT_NEAR(c.fExpected, xgm::TriangleAspectRatio(p0, p1, p2), 1e-5) << c.pName;
        // Corners with equal z lie in a plane parallel to xy, so dropping z leaves the shape
        // unchanged and the 2-D overload must return the same value. The tilted triangle would be
        // distorted and is left out.
        if (c.v[0][2] == c.v[1][2] && c.v[1][2] == c.v[2][2]) {
            const Wm4::Vector2<Real> q0(p0[0], p0[1]), q1(p1[0], p1[1]), q2(p2[0], p2[1]);
            EXPECT_NEAR(c.fExpected, xgm::TriangleAspectRatio(q0, q1, q2), 1e-5) << c.pName << " (2-D)";
        }
    }
}

TYPED_TEST(VectorUtilTriangle, AspectRatioOfDegenerateTriangleIsNotFinite)
{
    using Real = TypeParam;
    // Either an infinity or a NaN satisfies this. Callers that may pass collinear or coinciding
    // corners have to test the result themselves.
    EXPECT_FALSE(std::isfinite(xgm::TriangleAspectRatio(V3<Real>(0, 0, 0), V3<Real>(1, 0, 0), V3<Real>(2, 0, 0))));
    EXPECT_FALSE(std::isfinite(xgm::TriangleAspectRatio(V2<Real>(0, 0), V2<Real>(1, 1), V2<Real>(1, 1))));
}

TYPED_TEST(VectorUtilTriangle, AreaOfKnownShapes)
{
    using Real = TypeParam;
    // The area is unsigned: reversing the corners of the 3-4-5 triangle still gives 6. The tilted
    // triangle has sides of length sqrt(2), so its area is sqrt(3)/4 * 2 = sqrt(3)/2.
    const TriangleCase cases[] = {
        {"3-4-5", {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, 6.0},
        {"3-4-5 reversed", {{0, 3, 0}, {4, 0, 0}, {0, 0, 0}}, 6.0},
        {"tilted equilateral", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, kSqrt3 / 2},
        {"in the yz plane", {{7, 0, 0}, {7, 2, 0}, {7, 0, 2}}, 2.0},
        {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0.0},
        {"two equal vertices", {{1, 2, 3}, {1, 2, 3}, {4, 5, 6}}, 0.0},
    };
    for (const TriangleCase& c : cases) {
        const Wm4::Vector3<Real> p0 = V3<Real>(c.v[0][0], c.v[0][1], c.v[0][2]);
        const Wm4::Vector3<Real> p1 = V3<Real>(c.v[1][0], c.v[1][1], c.v[1][2]);
        const Wm4::Vector3<Real> p2 = V3<Real>(c.v[2][0], c.v[2][1], c.v[2][2]);
        EXPECT_NEAR(c.fExpected, xgm::TriangleArea(p0, p1, p2), 1e-5) << c.pName;
        // Starts at -1, a value no row expects, so a call that left the output untouched would
        // fail.
        Real fArea = Real(-1);
        xgm::TriangleNormal(p0, p1, p2, &fArea);
        EXPECT_NEAR(c.fExpected, fArea, 1e-5) << c.pName << " (normal's area)";
        // As for the aspect ratio, the 2-D overload is tried where dropping z keeps the area. The
        // triangle in the yz plane would collapse to a segment.
        if (c.v[0][2] == c.v[1][2] && c.v[1][2] == c.v[2][2]) {
            const Wm4::Vector2<Real> q0(p0[0], p0[1]), q1(p1[0], p1[1]), q2(p2[0], p2[1]);
            EXPECT_NEAR(c.fExpected, xgm::TriangleArea(q0, q1, q2), 1e-5) << c.pName << " (2-D)";
        }
    }
}

// Edges (4097, 4096) and (4098, 4097) have cross product 1, but 4097^2 is not a
// float: computed in single precision the area would come out as 0.
TYPED_TEST(VectorUtilTriangle, AreaIsComputedInDoublePrecision)
{
    using Real = TypeParam;
    // Twice the area is 4097 * 4097 - 4096 * 4098 = 16785409 - 16785408 = 1. The corners
    // themselves are exact in float, so the single-precision inputs lose nothing and the exact
    // comparison with 0.5 is justified.
    const Wm4::Vector3<Real> p0(0, 0, 0), p1(4097, 4096, 0), p2(4098, 4097, 0);
    EXPECT_EQ(Real(0.5), xgm::TriangleArea(p0, p1, p2));
    EXPECT_EQ(Real(0.5), xgm::TriangleArea(V2<Real>(0, 0), V2<Real>(4097, 4096), V2<Real>(4098, 4097)));
    Real fArea = 0;
    // Area and normal are decided separately: the area is still reported when the corner is too
    // sharp for a direction.
    const Wm4::Vector3<Real> kNormal = xgm::TriangleNormal(p0, p1, p2, &fArea);
    EXPECT_EQ(Real(0.5), fArea);
    // The unit edges are only 3e-8 radians apart, below the normal's threshold.
    EXPECT_EQ(Wm4::Vector3<Real>::ZERO, kNormal);
}

TYPED_TEST(VectorUtilTriangle, NormalOfDegenerateOrNonFiniteTriangleIsZero)
{
    using Real = TypeParam;
    // Both values are passed in as corners. Any edge touching such a corner is non-finite, and
    // normalising it cannot give a usable direction.
    const Real fInf = std::numeric_limits<Real>::infinity();
    const Real fNaN = std::numeric_limits<Real>::quiet_NaN();
    struct Case
    {
        const char* pName;
        Wm4::Vector3<Real> v0, v1, v2;
    };
    // The coinciding pairs cover each of the three edges in turn, because a zero edge may or may
    // not be one of the two that meet at v0. With v1 == v2 neither of those is zero, but they are
    // parallel.
    const Case cases[] = {
        {"collinear", V3<Real>(0, 0, 0), V3<Real>(1, 0, 0), V3<Real>(2, 0, 0)},
        {"v0 == v1", V3<Real>(1, 2, 3), V3<Real>(1, 2, 3), V3<Real>(0, 5, 1)},
        {"v0 == v2", V3<Real>(1, 2, 3), V3<Real>(0, 5, 1), V3<Real>(1, 2, 3)},
        {"v1 == v2", V3<Real>(1, 2, 3), V3<Real>(0, 5, 1), V3<Real>(0, 5, 1)},
        {"all equal", V3<Real>(1, 1, 1), V3<Real>(1, 1, 1), V3<Real>(1, 1, 1)},
        // The sine of the angle between the unit edges is 1e-8: below the
        // single-precision epsilon, which applies to doubles as well.
        {"sliver", V3<Real>(0, 0, 0), V3<Real>(1, 0, 0), V3<Real>(1, 1e-8, 0)},
        {"infinite corner", V3<Real>(0, 0, 0), V3<Real>(fInf, 0, 0), V3<Real>(0, 1, 0)},
        {"NaN corner", V3<Real>(0, 0, 0), V3<Real>(1, 0, 0), V3<Real>(0, fNaN, 0)},
    };
    for (const Case& c : cases) {
        const Wm4::Vector3<Real> kNormal = xgm::TriangleNormal(c.v0, c.v1, c.v2);
        // An exact comparison, which also rejects NaN components. The caller can rely on the zero
        // vector as the sign that there is no normal.
        EXPECT_EQ(Wm4::Vector3<Real>::ZERO, kNormal) << c.pName;
    }
    // The area output must be written on the degenerate path too; -1 would show up in the first
    // check if it were not.
    Real fArea = Real(-1);
    EXPECT_EQ(Wm4::Vector3<Real>::ZERO, xgm::TriangleNormal(V3<Real>(0, 0, 0), V3<Real>(1, 0, 0),
                                                            V3<Real>(2, 0, 0), &fArea));
    EXPECT_EQ(Real(0), fArea);
    EXPECT_EQ(Wm4::Vector3<Real>::ZERO, xgm::TriangleNormal(V3<Real>(1, 2, 3), V3<Real>(1, 2, 3),
                                                            V3<Real>(0, 5, 1), &fArea));
    EXPECT_EQ(Real(0), fArea);
}

TYPED_TEST(VectorUtilTriangle, NormalFollowsWindingAndIgnoresSize)
{
    using Real = TypeParam;
    struct Case
    {
        const char* pName;
        Wm4::Vector3<Real> v0, v1, v2, expected;
    };
    // The direction is that of (v1 - v0) x (v2 - v0), so exchanging two corners flips it. The tiny
    // triangle has a raw cross product of only 1e-20 and still needs a full normal: the threshold
    // applies to the sine between unit edges, which is 1 here. The thin one has a sine of about
    // 1e-6, above the float epsilon of about 1.2e-7.
    const Case cases[] = {
        {"counter-clockwise in xy", V3<Real>(0, 0, 0), V3<Real>(1, 0, 0), V3<Real>(0, 1, 0), V3<Real>(0, 0, 1)},
        {"clockwise in xy", V3<Real>(0, 0, 0), V3<Real>(0, 1, 0), V3<Real>(1, 0, 0), V3<Real>(0, 0, -1)},
        {"yz plane", V3<Real>(3, 0, 0), V3<Real>(3, 1, 0), V3<Real>(3, 0, 1), V3<Real>(1, 0, 0)},
        {"tiny", V3<Real>(0, 0, 0), V3<Real>(1e-10, 0, 0), V3<Real>(0, 1e-10, 0), V3<Real>(0, 0, 1)},
        {"thin but above the threshold", V3<Real>(0, 0, 0), V3<Real>(1, 0, 0), V3<Real>(1, 1e-6, 0),
         V3<Real>(0, 0, 1)},
        {"tilted", V3<Real>(1, 0, 0), V3<Real>(0, 1, 0), V3<Real>(0, 0, 1),
         V3<Real>(1 / kSqrt3, 1 / kSqrt3, 1 / kSqrt3)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(VecNear(c.expected, xgm::TriangleNormal(c.v0, c.v1, c.v2), 1e-6)) << c.pName;
    }
}

TYPED_TEST(VectorUtilTriangle, NormalOfRandomTrianglesIsUnitAndPerpendicular)
{
    using Real = TypeParam;
    // With a fixed seed, repeated runs using the same standard library draw the same triangles, so
    // a failure can be reproduced.
    std::mt19937 rng(1234);
    for (int i = 0; i < 200; ++i) {
        const Wm4::Vector3<Real> p0 = RandomPoint<Real>(rng, 10), p1 = RandomPoint<Real>(rng, 10),
                                 p2 = RandomPoint<Real>(rng, 10);
        Real fArea = 0;
        const Wm4::Vector3<Real> n = xgm::TriangleNormal(p0, p1, p2, &fArea);
        EXPECT_NEAR(1.0, n.Length(), 1e-5);
        // The edges are normalised so that the dot product is a cosine and the tolerance does not
        // depend on the edge length.
        EXPECT_NEAR(0.0, n.Dot(xgm::Normalized(p1 - p0)), 1e-5);
        EXPECT_NEAR(0.0, n.Dot(xgm::Normalized(p2 - p0)), 1e-5);
        // Unit length and perpendicularity hold for -n as well; the sign of this product settles
        // which side the normal points to.
        EXPECT_GT(n.Dot((p1 - p0).Cross(p2 - p0)), Real(0));
        // Areas reach about 346 for corners in this cube, so the absolute tolerance is wider than
        // for the unit-sized checks above.
        EXPECT_NEAR(double(xgm::TriangleArea(p0, p1, p2)), double(fArea), 1e-3);
    }
}

TYPED_TEST(VectorUtilTriangle, BarycentricCoordsReconstructPointsInThePlane)
{
    using Real = TypeParam;
    std::mt19937 rng(99);
    // Weights below 0 and above 1 put many points outside the triangle, where the coordinates must
    // be just as valid. Since w2 is taken as the remainder, it can range from -2 to 2.
    std::uniform_real_distribution<double> weight(-0.5, 1.5);
    for (int i = 0; i < 200; ++i) {
        const Wm4::Vector3<Real> p0 = RandomPoint<Real>(rng, 5), p1 = RandomPoint<Real>(rng, 5),
                                 p2 = RandomPoint<Real>(rng, 5);
        if (xgm::TriangleAspectRatio(p0, p1, p2) > Real(20)) {
            continue;  // keep the system well conditioned for float
        }
        const Real w0 = Real(weight(rng)), w1 = Real(weight(rng)), w2 = Real(1) - w0 - w1;
        // The weights sum to 1, which places p in the plane of the triangle, so no projection is
        // involved in this first check.
        const Wm4::Vector3<Real> p = p0 * w0 + p1 * w1 + p2 * w2;
        Real b0, b1, b2;
        xgm::BarycentricCoords(p0, p1, p2, p, b0, b1, b2);
        EXPECT_NEAR(w0, b0, 1e-3);
        EXPECT_NEAR(w1, b1, 1e-3);
        // Exact on purpose: the third weight is defined as the remainder, evaluated in this order.
        // Solving for it separately, or subtracting in another order, could differ in the last
        // bit.
        EXPECT_EQ(Real(1) - b0 - b1, b2);
        // Checks the weights by their effect as well: blending the corners with them has to give
        // the point back.
        EXPECT_TRUE(VecNear(p, p0 * b0 + p1 * b1 + p2 * b2, 1e-3));

        // A point off the plane is projected into it first.
        const Wm4::Vector3<Real> kOff = p + xgm::TriangleNormal(p0, p1, p2) * Real(3);
        Real c0, c1, c2;
        // Three units along the normal change the point but not its foot in the plane, so the
        // weights must agree with those of p.
        xgm::BarycentricCoords(p0, p1, p2, kOff, c0, c1, c2);
        EXPECT_NEAR(b0, c0, 1e-3);
        EXPECT_NEAR(b1, c1, 1e-3);

        // Dropping z is a linear map, so it keeps affine combinations: the weights chosen in 3-D
        // are still the right ones for the projected corners and point.
        const Wm4::Vector2<Real> q0(p0[0], p0[1]), q1(p1[0], p1[1]), q2(p2[0], p2[1]);
        // The product is twice the signed area of the projected triangle. A well-shaped triangle
        // standing nearly upright projects almost to a line, which the aspect-ratio test above
        // does not catch. Only the 2-D part is skipped, as nothing follows it in the loop.
        if (std::fabs(double((q1 - q0).DotPerp(q2 - q0))) < 1.0) {
            continue;
        }
        const Wm4::Vector2<Real> q = q0 * w0 + q1 * w1 + q2 * w2;
        // Reuses b0 to b2, which is why the comparisons with the 3-D weights have to come before
        // this call.
        xgm::BarycentricCoords2(q0, q1, q2, q, b0, b1, b2);
        EXPECT_NEAR(w0, b0, 1e-3);
        EXPECT_NEAR(w1, b1, 1e-3);
        EXPECT_NEAR(w2, b2, 1e-3);
    }
}

TYPED_TEST(VectorUtilTriangle, BarycentricCoordsOfCornersAndDegenerateTriangles)
{
    using Real = TypeParam;
    // The corners lie off the coordinate planes' common cases, with three different z values, so
    // each coordinate takes part in the solution.
    const Wm4::Vector3<Real> p[3] = {V3<Real>(1, 0, 2), V3<Real>(4, 1, 0), V3<Real>(0, 3, 1)};
    for (int k = 0; k < 3; ++k) {
        Real b[3];
        xgm::BarycentricCoords(p[0], p[1], p[2], p[k], b[0], b[1], b[2]);
        for (int j = 0; j < 3; ++j) {
            // A corner has weight 1 for itself and 0 for the other two; for k = 1 the expected
            // triple is (0, 1, 0).
            EXPECT_NEAR(j == k ? 1.0 : 0.0, b[j], Tol<Real>() * 10) << "corner " << k << " weight " << j;
        }
    }
    Real b0, b1, b2;
    // Corners on one line do not determine weights for a point beside it. The result is not
    // replaced by a default, so a caller must check it for being finite.
    xgm::BarycentricCoords(V3<Real>(0, 0, 0), V3<Real>(1, 0, 0), V3<Real>(2, 0, 0), V3<Real>(1, 1, 0), b0, b1, b2);
    EXPECT_FALSE(std::isfinite(b0));
    // The same rule in 2-D, here with the first two corners coinciding, so one edge has zero
    // length.
    xgm::BarycentricCoords2(V2<Real>(1, 1), V2<Real>(1, 1), V2<Real>(3, 0), V2<Real>(0, 0), b0, b1, b2);
    EXPECT_FALSE(std::isfinite(b1));
}

TYPED_TEST(VectorUtilTriangle, InterpolateNormalBlendsAndNormalises)
{
    using Real = TypeParam;
    const Wm4::Vector3<Real> v0(0, 0, 0), v1(2, 0, 0), v2(0, 2, 0);
    struct Case
    {
        const char* pName;
        Wm4::Vector3<Real> n0, n1, n2, p, expected;
    };
    const double h = 1 / kSqrt2;
    // At (1, 0, 0) the weights are 0.5, 0.5 and 0: the blend of the X and Y normals is (0.5, 0.5,
    // 0), which normalises to (h, h, 0). The point at height 5 projects to the same place and gets
    // the same normal. In the last row the blend is exactly zero, and the result stays zero
    // instead of turning into NaN.
    const Case cases[] = {
        {"at v0, long normal", V3<Real>(3, 0, 0), V3<Real>(0, 1, 0), V3<Real>(0, 0, 1), v0, V3<Real>(1, 0, 0)},
        {"at v2", V3<Real>(1, 0, 0), V3<Real>(0, 1, 0), V3<Real>(0, 0, 2), v2, V3<Real>(0, 0, 1)},
        {"edge midpoint", V3<Real>(1, 0, 0), V3<Real>(0, 1, 0), V3<Real>(0, 0, 1), V3<Real>(1, 0, 0),
         V3<Real>(h, h, 0)},
        {"above the edge midpoint", V3<Real>(1, 0, 0), V3<Real>(0, 1, 0), V3<Real>(0, 0, 1), V3<Real>(1, 0, 5),
         V3<Real>(h, h, 0)},
        {"opposite normals cancel", V3<Real>(0, 0, 1), V3<Real>(0, 0, -1), V3<Real>(1, 0, 0), V3<Real>(1, 0, 0),
         V3<Real>(0, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(VecNear(c.expected, xgm::InterpolateNormal(v0, v1, v2, c.n0, c.n1, c.n2, c.p), 1e-6))
            << c.pName;
    }
}

TYPED_TEST(VectorUtilTriangle, IsObtuseIsStrict)
{
    using Real = TypeParam;
    struct Case
    {
        const char* pName;
        double v[3][2];
        bool bObtuse;
    };
    // A right angle does not count as obtuse. Its edges have a dot product of exactly 0 with these
    // coordinates, so a non-strict test would fail the first three rows. The angle in question is
    // placed at each corner in turn; for example, at v2 of the last row the edges (-1, -0.5) and
    // (1, -0.5) give -0.75.
    const Case cases[] = {
        {"right angle at v0", {{0, 0}, {1, 0}, {0, 1}}, false},
        {"right angle at v1", {{1, 0}, {0, 0}, {0, 1}}, false},
        {"right angle at v2", {{3, 0}, {0, 4}, {0, 0}}, false},
        {"equilateral", {{0, 0}, {2, 0}, {1, kSqrt3}}, false},
        {"acute", {{0, 0}, {4, 0}, {2, 3}}, false},
        {"obtuse at v0", {{0, 0}, {2, 0}, {-1, 1}}, true},
        {"obtuse at v1", {{2, 0}, {0, 0}, {-1, 1}}, true},
        {"obtuse at v2", {{-1, 0}, {1, 0}, {0, 0.5}}, true},
    };
    for (const Case& c : cases) {
        const Wm4::Vector2<Real> q0 = V2<Real>(c.v[0][0], c.v[0][1]), q1 = V2<Real>(c.v[1][0], c.v[1][1]),
                                 q2 = V2<Real>(c.v[2][0], c.v[2][1]);
        EXPECT_EQ(c.bObtuse, xgm::IsObtuse2(q0, q1, q2)) << c.pName;
        // The same triangle in the plane z = 2, turned into xz.
        const Wm4::Vector3<Real> p0(q0[0], Real(2), q0[1]), p1(q1[0], Real(2), q1[1]), p2(q2[0], Real(2), q2[1]);
        // The constant middle coordinate cancels in every edge, so the angles, and with them the
        // answer, are those of the 2-D triangle.
        EXPECT_EQ(c.bObtuse, xgm::IsObtuse(p0, p1, p2)) << c.pName << " (3-D)";
    }
}

TYPED_TEST(VectorUtilTriangle, TriangleBoundsTakesEachAxisSeparately)
{
    using Real = TypeParam;
    // Each corner supplies one minimum and one maximum: the minima come from the second, first and
    // third corner, the maxima from the third, second and first. Taking a whole corner as Min or
    // Max would fail.
    const Wm4::AxisAlignedBox3<Real> box =
        xgm::TriangleBounds(V3<Real>(1, -2, 3), V3<Real>(-4, 5, 0.5), V3<Real>(2, 0, -6));
    EXPECT_EQ(V3<Real>(-4, -2, -6), Wm4::Vector3<Real>(box.Min));
    EXPECT_EQ(V3<Real>(2, 5, 3), Wm4::Vector3<Real>(box.Max));
}

// ---- Vectors -----------------------------------------------------------------

template <class Real>
class VectorUtilVector : public ::testing::Test
{
};
TYPED_TEST_SUITE(VectorUtilVector, RealTypes);

TYPED_TEST(VectorUtilVector, NormalizedUsesTheTypeTolerance)
{
    using Real = TypeParam;
    // The short cases below are scaled from the type's own tolerance, so they fall on the intended
    // side of it for float and double alike.
    const double fTol = Wm4::Math<Real>::ZERO_TOLERANCE;
    struct Case
    {
        const char* pName;
        Wm4::Vector3<Real> v, expected;
    };
    // Vectors shorter than the tolerance become zero rather than noise scaled up to unit length.
    // At twice the tolerance the direction is kept in full, sign included.
    const Case cases[] = {
        {"3-4-5", V3<Real>(3, 0, -4), V3<Real>(0.6, 0, -0.8)},
        {"unit", V3<Real>(0, 1, 0), V3<Real>(0, 1, 0)},
        {"zero", V3<Real>(0, 0, 0), V3<Real>(0, 0, 0)},
        {"below the tolerance", V3<Real>(0, 0.5 * fTol, 0), V3<Real>(0, 0, 0)},
        {"above the tolerance", V3<Real>(0, 0, -2 * fTol), V3<Real>(0, 0, -1)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(VecNear(c.expected, xgm::Normalized(c.v), 1e-6)) << c.pName;
        // The 2-D form gets x and z. In each row y is 0 wherever x or z is not, so the expected x
        // and z stay correct; the rows along Y become the zero vector in 2-D.
        const Wm4::Vector2<Real> v2 = xgm::Normalized(Wm4::Vector2<Real>(c.v[0], c.v[2]));
        EXPECT_NEAR(double(c.expected[0]), double(v2[0]), 1e-6) << c.pName << " (2-D)";
        EXPECT_NEAR(double(c.expected[2]), double(v2[1]), 1e-6) << c.pName << " (2-D)";
    }
    // A length of 1e-7 is zero for float but a direction for double.
    const Wm4::Vector3<Real> kShort = xgm::Normalized(V3<Real>(1e-7, 0, 0));
    const double fExpected = std::is_same<Real, float>::value ? 0.0 : 1.0;
    EXPECT_NEAR(fExpected, double(kShort[0]), 1e-12);
}

TYPED_TEST(VectorUtilVector, UnitCross)
{
    using Real = TypeParam;
    // The factors 2 and 3 must not show in the result, and exchanging the arguments reverses it.
    EXPECT_TRUE(VecNear(V3<Real>(0, 0, 1), xgm::UnitCross(V3<Real>(2, 0, 0), V3<Real>(0, 3, 0)), 1e-7));
    EXPECT_TRUE(VecNear(V3<Real>(0, 0, -1), xgm::UnitCross(V3<Real>(0, 3, 0), V3<Real>(2, 0, 0)), 1e-7));
    // The second vector is -2 times the first, so each component of the cross product cancels
    // exactly and there is no direction to return.
    EXPECT_EQ(Wm4::Vector3<Real>::ZERO, xgm::UnitCross(V3<Real>(1, 2, 3), V3<Real>(-2, -4, -6)));
}

TYPED_TEST(VectorUtilVector, PerpVectorsOfAxes)
{
    using Real = TypeParam;
    struct Case
    {
        const char* pName;
        Wm4::Vector3<Real> n;
        bool bIsUnit;
        Wm4::Vector3<Real> u, w;
    };
    // Turning u and w together about n would give equally valid frames; these rows pin down the
    // one that is returned. For +Z, u x w = (0, 1, 0) x (-1, 0, 0) = (0, 0, 1). The rows with
    // lengths 5 and 2 pass false for bIsUnit and must still give unit vectors.
    const Case cases[] = {
        {"+Z", V3<Real>(0, 0, 1), true, V3<Real>(0, 1, 0), V3<Real>(-1, 0, 0)},
        {"5 Z, not unit", V3<Real>(0, 0, 5), false, V3<Real>(0, 1, 0), V3<Real>(-1, 0, 0)},
        {"2 X, not unit", V3<Real>(2, 0, 0), false, V3<Real>(0, 1, 0), V3<Real>(0, 0, 1)},
        {"+Y", V3<Real>(0, 1, 0), true, V3<Real>(0, 0, -1), V3<Real>(-1, 0, 0)},
        {"-X", V3<Real>(-1, 0, 0), true, V3<Real>(0, -1, 0), V3<Real>(0, 0, 1)},
    };
    for (const Case& c : cases) {
        Wm4::Vector3<Real> u, w;
        xgm::ComputePerpVectors(c.n, u, w, c.bIsUnit);
        EXPECT_TRUE(VecNear(c.u, u, 1e-7)) << c.pName << ": u";
        EXPECT_TRUE(VecNear(c.w, w, 1e-7)) << c.pName << ": w";
    }
}

TYPED_TEST(VectorUtilVector, PerpVectorsFormRightHandedOrthonormalFrame)
{
    using Real = TypeParam;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> length(0.01, 100.0);
    // The listed directions have equal or zero components, where a choice based on the largest or
    // smallest component is a tie. Random directions hardly hit those.
    std::vector<Wm4::Vector3<Real>> directions = {V3<Real>(1, 1, 0),  V3<Real>(1, 1, 1),   V3<Real>(0, -1, 1),
                                                  V3<Real>(-1, 0, 1), V3<Real>(-3, 3, -3), V3<Real>(0, 0, -1)};
    for (int i = 0; i < 200; ++i) {
        directions.push_back(RandomUnit<Real>(rng) * Real(length(rng)));
    }
    for (const Wm4::Vector3<Real>& d : directions) {
        const Wm4::Vector3<Real> n = xgm::Normalized(d);
        for (bool bIsUnit : {false, true}) {
            Wm4::Vector3<Real> u, w;
            // With true the caller promises unit length, so the normalised vector is passed; with
            // false the raw one, whose length may be anything from 0.01 to 100.
            xgm::ComputePerpVectors(bIsUnit ? n : d, u, w, bIsUnit);
            EXPECT_NEAR(1.0, u.Length(), 1e-5);
            EXPECT_NEAR(1.0, w.Length(), 1e-5);
            EXPECT_NEAR(0.0, u.Dot(n), 1e-5);
            EXPECT_NEAR(0.0, w.Dot(n), 1e-5);
            EXPECT_NEAR(0.0, u.Dot(w), 1e-5);
            // Fixes the handedness. The checks above would also hold with u and w exchanged, which
            // gives -n.
            EXPECT_TRUE(VecNear(n, u.Cross(w), 1e-5)) << "u x w must give n";
        }
    }
}

TYPED_TEST(VectorUtilVector, PerpVectorsFromHint)
{
    using Real = TypeParam;
    const double h = 1 / kSqrt2;
    struct Case
    {
        const char* pName;
        Wm4::Vector3<Real> n, hint;
        bool bIsUnit;
        Wm4::Vector3<Real> u, w;
    };
    // w is the part of the hint perpendicular to n, and u is n x w. For the hint (0, 1, 7) about Z
    // the 7 is removed, leaving w = (0, 1, 0) and u = (-1, 0, 0). A hint along n leaves nothing
    // after the removal, and both outputs are zero, so callers must expect a missing frame.
    const Case cases[] = {
        {"hint in the plane", V3<Real>(0, 0, 2), V3<Real>(3, 3, 0), false, V3<Real>(-h, h, 0), V3<Real>(h, h, 0)},
        {"hint with a normal part", V3<Real>(0, 0, 1), V3<Real>(0, 1, 7), false, V3<Real>(-1, 0, 0),
         V3<Real>(0, 1, 0)},
        {"unit input", V3<Real>(1, 0, 0), V3<Real>(0, 0, 1), true, V3<Real>(0, -1, 0), V3<Real>(0, 0, 1)},
        {"hint along n", V3<Real>(0, 1, 0), V3<Real>(0, -4, 0), false, V3<Real>(0, 0, 0), V3<Real>(0, 0, 0)},
    };
    for (const Case& c : cases) {
        Wm4::Vector3<Real> hint = c.hint;  // non-const on purpose: must pick the hint form
        Wm4::Vector3<Real> u, w;
        xgm::ComputePerpVectors(c.n, hint, u, w, c.bIsUnit);
        EXPECT_TRUE(VecNear(c.u, u, 1e-6)) << c.pName << ": u";
        EXPECT_TRUE(VecNear(c.w, w, 1e-6)) << c.pName << ": w";
    }
    // Random directions and hints: w is the unit part of h across n, u = n x w.
    std::mt19937 rng(17);
    for (int i = 0; i < 200; ++i) {
        const Wm4::Vector3<Real> n = RandomUnit<Real>(rng), hint = RandomUnit<Real>(rng) * Real(3);
        // Skips hints within about 8 degrees of the line through n. What remains after removing
        // the normal part would be short there, and rounding in it would grow when it is
        // normalised.
        if (std::fabs(double(n.Dot(xgm::Normalized(hint)))) > 0.99) {
            continue;
        }
        Wm4::Vector3<Real> u, w;
        xgm::ComputePerpVectors(n, hint, u, w);
        // n has unit length here, so subtracting n times the dot product removes the normal part
        // completely. The hint's length of 3 drops out in the normalisation.
        EXPECT_TRUE(VecNear(xgm::Normalized(hint - n * n.Dot(hint)), w, 1e-5));
        EXPECT_TRUE(VecNear(n.Cross(w), u, 1e-5));
    }
}

TYPED_TEST(VectorUtilVector, PlaneAngleSigned)
{
    using Real = TypeParam;
    struct Case
    {
        const char* pName;
        Wm4::Vector3<Real> a, b, n;
        double fExpected;
    };
    // Angles are in radians, positive for a turn from a to b that is counter-clockwise seen
    // against n. Parts along n are removed first: (1, 0, 5) counts as (1, 0, 0). Reversing either
    // the order of the vectors or the normal flips the sign. Opposite vectors, where both signs
    // would describe the turn, give +pi.
    const Case cases[] = {
        {"x to y about z", V3<Real>(1, 0, 0), V3<Real>(0, 1, 0), V3<Real>(0, 0, 1), kPi / 2},
        {"y to x about z", V3<Real>(0, 1, 0), V3<Real>(1, 0, 0), V3<Real>(0, 0, 1), -kPi / 2},
        {"a off the plane", V3<Real>(1, 0, 5), V3<Real>(0, 1, 0), V3<Real>(0, 0, 1), kPi / 2},
        {"b off the plane", V3<Real>(1, 0, 0), V3<Real>(0, 1, -3), V3<Real>(0, 0, 1), kPi / 2},
        {"x to y about -z", V3<Real>(1, 0, 0), V3<Real>(0, 1, 0), V3<Real>(0, 0, -1), -kPi / 2},
        {"same direction", V3<Real>(2, 0, 0), V3<Real>(1, 0, 0), V3<Real>(0, 0, 1), 0.0},
        {"opposite", V3<Real>(1, 0, 0), V3<Real>(-1, 0, 0), V3<Real>(0, 0, 1), kPi},
        {"45 degrees", V3<Real>(1, 0, 0), V3<Real>(1, 1, 0), V3<Real>(0, 0, 1), kPi / 4},
        {"-135 degrees", V3<Real>(1, 0, 0), V3<Real>(-1, -1, 0), V3<Real>(0, 0, 1), -3 * kPi / 4},
        {"about x", V3<Real>(0, 1, 0), V3<Real>(0, 0, 1), V3<Real>(1, 0, 0), kPi / 2},
    };
    // Opened before the first call so that the check after the loop covers every row: valid input
    // must not write an assertion message.
    xgm::DebugOutputCapture capture;
    for (const Case& c : cases) {
        EXPECT_NEAR(c.fExpected, xgm::PlaneAngleSigned(c.a, c.b, c.n), 1e-6) << c.pName;
    }
    EXPECT_EQ("", capture.Text());
}

TYPED_TEST(VectorUtilVector, PlaneAngleSignedReportsZeroProjections)
{
    using Real = TypeParam;
    const Wm4::Vector3<Real> n(0, 0, 1), x(1, 0, 0);
    struct Case
    {
        const char* pName;
        Wm4::Vector3<Real> a, b;
        const char* pExpectedText;
    };
    // The two assertions differ in their text, which shows which vector had no part in the plane,
    // and a is reported before b. The texts are compared literally, so rewording a condition in
    // the function requires the same change here.
    const Case cases[] = {
        {"a along n", V3<Real>(0, 0, 3), x, "fLen > 0.0f\n"},
        {"b along n", x, V3<Real>(0, 0, -2), "fLen > (Real)0\n"},
        {"both zero", V3<Real>(0, 0, 0), V3<Real>(0, 0, 0), "fLen > 0.0f\nfLen > (Real)0\n"},
    };
    for (const Case& c : cases) {
        // A new capture for each row keeps one row's messages out of the next row's comparison.
        xgm::DebugOutputCapture capture;
        // The call carries on after the report and returns pi/2 in these rows, whichever vector is
        // at fault.
        EXPECT_NEAR(kPi / 2, xgm::PlaneAngleSigned(c.a, c.b, n), 1e-6) << c.pName;
        // Keep only the condition texts of the "lgASSERT FAILED - [file:line] - cond" lines.
        std::string sConditions;
        const std::string sText = capture.Text();
        for (size_t nStart = 0; nStart < sText.size();) {
            // For a last line without a line break, find returns npos; substr then takes the rest
            // of the text, and nStart is set to the size to end the loop.
            const size_t nEnd = sText.find('\n', nStart);
            const std::string sLine = sText.substr(nStart, nEnd - nStart);
            EXPECT_EQ(0u, sLine.find("lgASSERT FAILED - [")) << sLine;
            // The 4 is the length of the separator "] - ". What follows it is the bare condition,
            // so "... - [file:line] - fLen > 0.0f" contributes "fLen > 0.0f" and the file path and
            // line do not matter.
            sConditions += sLine.substr(sLine.find("] - ") + 4) + "\n";
            nStart = nEnd == std::string::npos ? sText.size() : nEnd + 1;
        }
        EXPECT_EQ(c.pExpectedText, sConditions) << c.pName;
    }
}

TYPED_TEST(VectorUtilVector, L1DistanceAndNorm)
{
    using Real = TypeParam;
    // The absolute values are summed: 1 + 2 + 3 = 6. The numbers in this test are exact in both
    // types, which allows EXPECT_EQ.
    EXPECT_EQ(Real(6), xgm::NormL1(V3<Real>(1, -2, 3)));
    EXPECT_EQ(Real(4.5), xgm::NormL1(V2<Real>(-4, 0.5)));
    // The differences are 2, -4 and 3, so the distance is 9, and it is the same with the points
    // exchanged.
    EXPECT_EQ(Real(9), xgm::DistanceL1(V3<Real>(1, -2, 3), V3<Real>(-1, 2, 0)));
    EXPECT_EQ(Real(9), xgm::DistanceL1(V3<Real>(-1, 2, 0), V3<Real>(1, -2, 3)));
    EXPECT_EQ(Real(3.5), xgm::DistanceL1(V2<Real>(1, 1), V2<Real>(-1, 2.5)));
    // 2^24 + 1 + 1: summed in float the two ones would each be rounded away.
    EXPECT_EQ(Real(16777218), xgm::DistanceL1(V3<Real>(16777216, 1, 1), V3<Real>(0, 0, 0)));
}

TYPED_TEST(VectorUtilVector, EpsilonEqualIsStrictOnEveryComponent)
{
    using Real = TypeParam;
    struct Case
    {
        Wm4::Vector3<Real> a, b;
        Real fEps;
        bool bEqual;
    };
    // A difference equal to the tolerance does not count as equal, and one component at the limit
    // is enough to fail. It follows that with a tolerance of 0 a vector is not even equal to
    // itself, as the last row shows.
    const Case cases[] = {
        {V3<Real>(0, 0, 0), V3<Real>(0.5, 0, 0), Real(0.5), false},
        {V3<Real>(0, 0, 0), V3<Real>(0.5, 0, 0), Real(0.75), true},
        {V3<Real>(1, 2, 3), V3<Real>(1, 2, 3.25), Real(0.25), false},
        {V3<Real>(1, 2, 3), V3<Real>(1, 1.75, 3), Real(0.5), true},
        {V3<Real>(1, 2, 3), V3<Real>(1, 2, 3), Real(0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.bEqual, xgm::EpsilonEqual(c.a, c.b, c.fEps));
        EXPECT_EQ(c.bEqual, xgm::EpsilonEqual(c.b, c.a, c.fEps));
    }
}

TYPED_TEST(VectorUtilVector, RoundDecimals)
{
    using Real = TypeParam;
    struct Case
    {
        double x;
        int n;
        double fExpected;
    };
    // The two rounding rules differ for negative halves: -2.5 to no decimals is -3, but -1.25 to
    // one decimal is -1.2, because floor(-12.5 + 0.5) = -12. Replacing both by one rule would
    // break one of the two groups.
    const Case cases[] = {
        // No decimals: halves go away from zero.
        {2.5, 0, 3.0},
        {-2.5, 0, -3.0},
        {-0.5, 0, -1.0},
        {0.49, 0, 0.0},
        {-0.49, 0, 0.0},
        {7.0, 0, 7.0},
        // With decimals: halves go up, also below zero.
        {1.25, 1, 1.3},
        {-1.25, 1, -1.2},
        {0.125, 2, 0.13},
        {-0.125, 2, -0.12},
        {123.456, 2, 123.46},
        {3.14159265, 4, 3.1416},
        {2.0, 3, 2.0},
        {0.1234564, 6, 0.123456},
        {0.1234566, 6, 0.123457},
        // The nearest binary value of 1.005 lies just below it; in float
        // arithmetic the product with 100 would round up to 100.5 and give 1.01.
        {1.005, 2, 1.0},
    };
    xgm::DebugOutputCapture capture;
    for (const Case& c : cases) {
        // Exact comparison: the result has to be the value of the type nearest to the decimal
        // number, not merely close to it.
        EXPECT_EQ(Real(c.fExpected), xgm::RoundDecimals(Real(c.x), c.n)) << c.x << " to " << c.n << " decimals";
    }
    // Zero decimals belongs to the accepted counts here, although the reported condition reads
    // nDecimals > 0.
    EXPECT_EQ("", capture.Text());
}

TYPED_TEST(VectorUtilVector, RoundDecimalsReportsCountsOutsideOneToSix)
{
    using Real = TypeParam;
    // The extremes stand for scale factors that leave the range of the type, and INT_MIN cannot be
    // negated in an int. The result must be finite even then.
    for (int nDecimals : {7, 8, 100, -1, INT_MIN, INT_MAX}) {
        xgm::DebugOutputCapture capture;
        const Real fResult = xgm::RoundDecimals(Real(0.123456789), nDecimals);
        EXPECT_TRUE(std::isfinite(fResult)) << nDecimals;
        const std::string sText = capture.Text();
        EXPECT_EQ(0u, sText.find("lgASSERT FAILED - [")) << nDecimals;
        // The condition is matched to the end of its line, so its wording is part of what is
        // tested.
        EXPECT_NE(std::string::npos, sText.find("] - nDecimals > 0 && nDecimals < 7\n")) << nDecimals;
    }
    xgm::DebugOutputCapture capture;
    // A count of 7 is reported but still carried out: 0.123456789 becomes 0.1234568.
    EXPECT_EQ(Real(0.1234568), xgm::RoundDecimals(Real(0.123456789), 7));
}

TEST(VectorUtilClamp, OrderOfTestsDecidesConflicts)
{
    struct Case
    {
        int nValue, nMin, nMax, nExpected;
    };
    // With the range [7, 3], 5 and 1 are below the minimum and give 7 before the maximum is looked
    // at. 9 passes the minimum test, is above 3 and gives 3. Testing the maximum first would
    // return 3 for the value 5.
    const Case cases[] = {
        {5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {0, 0, 10, 0}, {10, 0, 10, 10},
        // Minimum above maximum: the minimum test comes first.
        {5, 7, 3, 7},
        {1, 7, 3, 7},  {9, 7, 3, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.nExpected, xgm::Clamp(c.nValue, c.nMin, c.nMax)) << c.nValue << " in [" << c.nMin << ", "
                                                                      << c.nMax << "]";
        // The same table is run through the other types, since each instantiation must keep the
        // same order of tests.
        EXPECT_EQ(double(c.nExpected), xgm::Clamp(double(c.nValue), double(c.nMin), double(c.nMax)));
        EXPECT_EQ(float(c.nExpected), xgm::Clamp(float(c.nValue), float(c.nMin), float(c.nMax)));
        EXPECT_EQ(short(c.nExpected), xgm::Clamp<short>(short(c.nValue), short(c.nMin), short(c.nMax)));
        EXPECT_EQ(char(c.nExpected), xgm::Clamp<char>(char(c.nValue), char(c.nMin), char(c.nMax)));
    }
}

TEST(VectorUtilClamp, UnsignedTypesAndNaN)
{
    EXPECT_EQ(255u, xgm::Clamp<unsigned char>(255, 0, 255));
    EXPECT_EQ(200u, xgm::Clamp<unsigned char>(250, 10, 200));
    EXPECT_EQ(65535u, xgm::Clamp<unsigned short>(65535, 0, 65535));
    // Both numbers are above the largest int and below 2^32, so a detour through a signed int
    // would go wrong.
    EXPECT_EQ(4000000000u, xgm::Clamp(4100000000u, 0u, 4000000000u));
    // Comparisons with NaN are false, so neither limit applies and the NaN comes back. Clamping is
    // therefore no protection against NaN input.
    EXPECT_TRUE(std::isnan(xgm::Clamp(std::nanf(""), -1.0f, 1.0f)));
    EXPECT_TRUE(std::isnan(xgm::Clamp(std::nan(""), -1.0, 1.0)));
}

// ---- Rotations and matrices ----------------------------------------------------

template <class Real>
class VectorUtilRotation : public ::testing::Test
{
protected:
    // Rotations lose some accuracy near their special cases in float.
    static double RotTol() { return std::is_same<Real, float>::value ? 1e-4 : 1e-9; }
};
// The tests reach the tolerance as this->RotTol(): their base class depends on the type parameter,
// and an unqualified name would not be looked up in it.
TYPED_TEST_SUITE(VectorUtilRotation, RealTypes);

TYPED_TEST(VectorUtilRotation, AlignRotationOfParallelDirectionsIsIdentity)
{
    using Real = TypeParam;
    const Wm4::Vector3<Real> dirs[] = {V3<Real>(1, 0, 0), V3<Real>(0, 0, 1), V3<Real>(0.6, 0, -0.8)};
    for (const Wm4::Vector3<Real>& a : dirs) {
        // Scale 0 makes the target the zero vector. It has no direction to turn to and is treated
        // like a parallel one.
        for (Real fScale : {Real(1), Real(3), Real(0)}) {
            Wm4::Matrix3<Real> R;
            xgm::ComputeAlignRotation(a, a * fScale, R);
            EXPECT_EQ(Wm4::Matrix3<Real>::IDENTITY, R) << "scale " << fScale;
        }
    }
}

TYPED_TEST(VectorUtilRotation, AlignRotationOfOppositeDirectionsIsHalfTurn)
{
    using Real = TypeParam;
    std::mt19937 rng(5);
    // For opposite directions a x b is zero and gives no axis, so some perpendicular one must be
    // found for each a. The coordinate axes, the diagonal and the random directions check that
    // this works wherever a points.
    std::vector<Wm4::Vector3<Real>> dirs = {V3<Real>(1, 0, 0), V3<Real>(0, 1, 0), V3<Real>(0, 0, -1),
                                            xgm::Normalized(V3<Real>(1, 1, 1))};
    for (int i = 0; i < 20; ++i) {
        dirs.push_back(RandomUnit<Real>(rng));
    }
    for (const Wm4::Vector3<Real>& a : dirs) {
        // The second vector does not need unit length; -2.5 must give a half turn as -1 does.
        for (Real fScale : {Real(-1), Real(-2.5)}) {
            Wm4::Matrix3<Real> R;
            xgm::ComputeAlignRotation(a, a * fScale, R);
            EXPECT_TRUE(VecNear(-a, R * a, this->RotTol()));
            EXPECT_TRUE(IsRotation(R, this->RotTol()));
            // A half turn: trace -1, and applying it twice gives the identity.
            EXPECT_NEAR(-1.0, double(R(0, 0) + R(1, 1) + R(2, 2)), this->RotTol());
            EXPECT_TRUE(MatNear(Wm4::Matrix3<Real>::IDENTITY, R * R, this->RotTol()));
        }
    }
}

TYPED_TEST(VectorUtilRotation, AlignRotationTurnsAOntoB)
{
    using Real = TypeParam;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> length(0.1, 10.0);
    for (int i = 0; i < 500; ++i) {
        const Wm4::Vector3<Real> a = RandomUnit<Real>(rng);
        // Only the target varies in length, between 0.1 and 10. It is normalised for the
        // comparison because a rotation keeps the unit length of a.
        const Wm4::Vector3<Real> b = RandomUnit<Real>(rng) * Real(length(rng));
        Wm4::Matrix3<Real> R;
        xgm::ComputeAlignRotation(a, b, R);
        EXPECT_TRUE(IsRotation(R, this->RotTol()));
        EXPECT_TRUE(VecNear(xgm::Normalized(b), R * a, this->RotTol()));
        // The smallest such rotation: its axis a x b stays fixed.
        const Wm4::Vector3<Real> kAxis = xgm::UnitCross(a, b);
        // Turning a onto b does not settle the rotation by itself. A half turn about (1, 1, 0)
        // also takes X to Y, but it reverses the axis Z and would fail here.
        EXPECT_TRUE(VecNear(kAxis, R * kAxis, this->RotTol()));
    }
}

// Directions 1e-4 apart have |a x b|^2 = 1e-8: at most the float epsilon, above
// the double one. Float treats them as parallel, double rotates.
TYPED_TEST(VectorUtilRotation, AlignRotationParallelTestUsesTheTypeEpsilon)
{
    using Real = TypeParam;
    const bool bFloat = std::is_same<Real, float>::value;
    const Wm4::Vector3<Real> a(0, 0, 1), b(Real(1e-4), 0, 1);
    Wm4::Matrix3<Real> R;
    xgm::ComputeAlignRotation(a, b, R);
    // The float result must be exactly the identity and the double result must not be. The
    // comparison of the two flags expresses both.
    EXPECT_EQ(bFloat, R == Wm4::Matrix3<Real>::IDENTITY);
    if (!bFloat) {
        EXPECT_TRUE(VecNear(xgm::Normalized(b), R * a, 1e-10));
    }
    // The rotation from Z has to switch to the identity at the same threshold, so the two
    // functions agree on which vectors count as parallel.
    xgm::ComputeRotationFromZ(b, R);
    EXPECT_EQ(bFloat, R == Wm4::Matrix3<Real>::IDENTITY);
    // 1e-8 apart: parallel for both types.
    xgm::ComputeAlignRotation(a, V3<Real>(1e-8, 0, 1), R);
    EXPECT_EQ(Wm4::Matrix3<Real>::IDENTITY, R);
}

TYPED_TEST(VectorUtilRotation, RotationFromZSpecialCases)
{
    using Real = TypeParam;
    struct Case
    {
        const char* pName;
        Wm4::Vector3<Real> v;
        bool bInverse;
        Wm4::Matrix3<Real> expected;
    };
    // Three scalars fill the diagonal, and diag(1, -1, -1) is the half turn about X.
    const Wm4::Matrix3<Real> kHalfTurnX(Real(1), Real(-1), Real(-1));
    // Nine scalars are given row by row. Applied to Z the matrix yields its last column, (1, 0,
    // 0).
    const Wm4::Matrix3<Real> kZToX(0, 0, 1, 0, 1, 0, -1, 0, 0);  // quarter turn about +Y
    // A half turn about any horizontal axis would take Z to -Z; these rows fix the X axis. A half
    // turn is its own inverse, so both values of bInverse give the same matrix. The zero vector
    // gives the identity, and for +X the inverse is the transpose.
    const Case cases[] = {
        {"-2 Z", V3<Real>(0, 0, -2), false, kHalfTurnX},
        {"-2 Z, inverse", V3<Real>(0, 0, -2), true, kHalfTurnX},
        {"+3 Z", V3<Real>(0, 0, 3), false, Wm4::Matrix3<Real>::IDENTITY},
        {"+Z, inverse", V3<Real>(0, 0, 1), true, Wm4::Matrix3<Real>::IDENTITY},
        {"zero", V3<Real>(0, 0, 0), false, Wm4::Matrix3<Real>::IDENTITY},
        {"+X", V3<Real>(4, 0, 0), false, kZToX},
        {"+X, inverse", V3<Real>(4, 0, 0), true, kZToX.Transpose()},
    };
    for (const Case& c : cases) {
        Wm4::Matrix3<Real> R;
        xgm::ComputeRotationFromZ(c.v, R, c.bInverse);
        EXPECT_TRUE(MatNear(c.expected, R, 1e-6)) << c.pName;
    }
}

TYPED_TEST(VectorUtilRotation, RotationFromZAndItsInverse)
{
    using Real = TypeParam;
    std::mt19937 rng(23);
    // Two of these lie 0.01 off -Z and off +Z, next to the special cases but outside them, where a
    // formula dividing by a small quantity would lose accuracy.
    std::vector<Wm4::Vector3<Real>> dirs = {V3<Real>(0, 0, -1), V3<Real>(0, 1, 0), V3<Real>(1e-2, 0, -1),
                                            V3<Real>(0, -1e-2, 1)};
    for (int i = 0; i < 300; ++i) {
        // Lengths run from 1 to 7, so the function cannot rely on unit input.
        dirs.push_back(RandomUnit<Real>(rng) * Real(1 + i % 7));
    }
    const Wm4::Vector3<Real> z = Wm4::Vector3<Real>::UNIT_Z;
    for (const Wm4::Vector3<Real>& v : dirs) {
        Wm4::Matrix3<Real> R, Rinv, A;
        xgm::ComputeRotationFromZ(v, R);
        xgm::ComputeRotationFromZ(v, Rinv, true);
        EXPECT_TRUE(IsRotation(R, this->RotTol()));
        EXPECT_TRUE(VecNear(xgm::Normalized(v), R * z, this->RotTol()));
        // The inverse flag must give the transpose of the plain result; the check after it
        // confirms that it takes v back to Z.
        EXPECT_TRUE(MatNear(R.Transpose(), Rinv, this->RotTol()));
        EXPECT_TRUE(VecNear(z, Rinv * xgm::Normalized(v), this->RotTol()));
        // Away from -Z it is the align rotation from Z.
        if (v[2] > -Real(0.9) * v.Length()) {
            // Compared for directions up to about 154 degrees from Z. Closer to -Z the axis is
            // poorly determined, and the two functions need not settle on the same one.
            xgm::ComputeAlignRotation(z, v, A);
            EXPECT_TRUE(MatNear(A, R, this->RotTol()));
        }
    }
}

TYPED_TEST(VectorUtilRotation, MatrixNorms)
{
    using Real = TypeParam;
    struct Case
    {
        const char* pName;
        Wm4::Matrix3<Real> M;
        double fFrobenius, fMaxAbs;
    };
    // Squaring gives 1e40, beyond the largest float of about 3.4e38, and 1e-50, which is 0 in
    // float. The norms of nine equal magnitudes are three times the entry, 3e20 and 3e-25, and fit
    // in both types.
    const Real fBig = Real(1e20), fSmall = Real(1e-25);
    const Case cases[] = {
        {"zero", Wm4::Matrix3<Real>::ZERO, 0.0, 0.0},
        {"identity", Wm4::Matrix3<Real>::IDENTITY, kSqrt3, 1.0},
        {"1..9, largest negative", Wm4::Matrix3<Real>(1, -2, 3, 4, 5, -6, 7, 8, -9), std::sqrt(285.0), 9.0},
        // Squares outside the float range: the sum must be taken in double.
        {"huge entries", Wm4::Matrix3<Real>(fBig, fBig, fBig, fBig, fBig, fBig, fBig, fBig, -fBig), 3e20, 1e20},
        {"tiny entries", Wm4::Matrix3<Real>(fSmall, fSmall, fSmall, fSmall, fSmall, fSmall, fSmall, fSmall, fSmall),
         3e-25, 1e-25},
    };
    for (const Case& c : cases) {
        // The tolerance is relative, as an absolute one would accept 0 for the tiny entries. For
        // the zero matrix it becomes 0 and demands an exact result.
        EXPECT_NEAR(c.fFrobenius, double(xgm::FrobeniusNorm(c.M)), 1e-6 * c.fFrobenius) << c.pName;
        EXPECT_NEAR(c.fMaxAbs, double(xgm::MaxAbsEntry(c.M)), 1e-6 * c.fMaxAbs) << c.pName;
    }
}

TYPED_TEST(VectorUtilRotation, MatrixEpsilonEqualIsStrict)
{
    using Real = TypeParam;
    Wm4::Matrix3<Real> B = Wm4::Matrix3<Real>::IDENTITY;
    // A single entry away from the diagonal differs, and by an amount exact in binary, so a
    // tolerance of 0.5 tests the limit itself.
    B(1, 2) = Real(-0.5);
    EXPECT_FALSE(xgm::EpsilonEqual(Wm4::Matrix3<Real>::IDENTITY, B, Real(0.5)));
    EXPECT_TRUE(xgm::EpsilonEqual(Wm4::Matrix3<Real>::IDENTITY, B, Real(0.625)));
    EXPECT_TRUE(xgm::EpsilonEqual(B, Wm4::Matrix3<Real>::IDENTITY, Real(0.625)));
    // As with vectors, a tolerance of 0 is met by nothing, not even by the matrix itself.
    EXPECT_FALSE(xgm::EpsilonEqual(B, B, Real(0)));
}

// ---- Boxes ---------------------------------------------------------------------

template <class T>
class VectorUtilBox : public ::testing::Test
{
};
using BoxTypes = ::testing::Types<int, float, double>;
// The integer instantiation has its own rules for halving and for sides that do not fit, which the
// tests below spell out.
TYPED_TEST_SUITE(VectorUtilBox, BoxTypes);

TYPED_TEST(VectorUtilBox, ComputeBounds)
{
    using T = TypeParam;
    const Wm4::Vector3<T> points[] = {Wm4::Vector3<T>(1, -2, 3), Wm4::Vector3<T>(-4, 5, 0), Wm4::Vector3<T>(2, 0, -6),
                                      Wm4::Vector3<T>(0, 0, 0)};
    Wm4::AxisAlignedBox3<T> box;
    xgm::ComputeBounds(points, 4, box);
    EXPECT_EQ(Wm4::Vector3<T>(-4, -2, -6), Wm4::Vector3<T>(box.Min));
    EXPECT_EQ(Wm4::Vector3<T>(2, 5, 3), Wm4::Vector3<T>(box.Max));
    // The box still holds the bounds of four points. It must be started afresh: growing the old
    // contents would leave it too large.
    xgm::ComputeBounds(points + 2, 1, box);
    EXPECT_EQ(points[2], Wm4::Vector3<T>(box.Min));
    EXPECT_EQ(points[2], Wm4::Vector3<T>(box.Max));

    const Wm4::Vector2<T> points2[] = {Wm4::Vector2<T>(3, -1), Wm4::Vector2<T>(-2, 7), Wm4::Vector2<T>(0, 0)};
    Wm4::AxisAlignedBox2<T> box2;
    xgm::ComputeBounds(points2, 3, box2);
    EXPECT_EQ(Wm4::Vector2<T>(-2, -1), Wm4::Vector2<T>(box2.Min));
    EXPECT_EQ(Wm4::Vector2<T>(3, 7), Wm4::Vector2<T>(box2.Max));

    // No points: the empty box, which any later growth replaces.
    xgm::ComputeBounds(points, 0, box);
    xgm::ComputeBounds(points2, 0, box2);
    for (int k = 0; k < 3; ++k) {
        // With Min at the largest value and Max at its negative, the first point added replaces
        // both. The negative of max is used for int too, not the type's lowest value.
        EXPECT_EQ(std::numeric_limits<T>::max(), box.Min[k]);
        EXPECT_EQ(-std::numeric_limits<T>::max(), box.Max[k]);
    }
    EXPECT_EQ(std::numeric_limits<T>::max(), box2.Min[1]);
    EXPECT_EQ(-std::numeric_limits<T>::max(), box2.Max[1]);
}

TYPED_TEST(VectorUtilBox, CenterAndDimensions)
{
    using T = TypeParam;
    const bool bInt = std::is_integral<T>::value;
    // The arguments go axis by axis as minimum, maximum: x from -3 to 0, y from -4 to 4, z from 1
    // to 4.
    const Wm4::AxisAlignedBox3<T> box(-3, 0, -4, 4, 1, 4);
    // Integer boxes truncate toward zero: -3/2 is -1 and 5/2 is 2.
    const Wm4::Vector3<T> kCenter = xgm::BoxCenter(box);
    EXPECT_EQ(bInt ? Wm4::Vector3<T>(-1, 0, 2) : Wm4::Vector3<T>(T(-1.5), 0, T(2.5)), kCenter);
    EXPECT_EQ(Wm4::Vector3<T>(3, 8, 3), xgm::BoxDimensions(box));
    EXPECT_EQ(T(3), xgm::BoxDimension(box, 0));
    EXPECT_EQ(T(8), xgm::BoxDimension(box, 1));
    EXPECT_EQ(T(3), xgm::BoxDimension(box, 2));
    EXPECT_EQ(T(8), xgm::BoxMaxDimension(box));
    EXPECT_EQ(T(3), xgm::BoxMinDimension(box));

    const Wm4::AxisAlignedBox2<T> box2(-5, 0, 2, 3);
    // Truncation toward zero moves a negative centre up and a positive one down: -5/2 is -2 and
    // 5/2 is 2.
    EXPECT_EQ(bInt ? Wm4::Vector2<T>(-2, 2) : Wm4::Vector2<T>(T(-2.5), T(2.5)), xgm::BoxCenter2(box2));
    EXPECT_EQ(Wm4::Vector2<T>(5, 1), xgm::BoxDimensions(box2));
    EXPECT_EQ(T(1), xgm::BoxDimension2(box2, 1));
    EXPECT_EQ(T(5), xgm::BoxMaxDimension2(box2));
    EXPECT_EQ(T(1), xgm::BoxMinDimension(box2));
}

TYPED_TEST(VectorUtilBox, InvertedAndFlatBoxes)
{
    using T = TypeParam;
    struct Case
    {
        const char* pName;
        Wm4::AxisAlignedBox3<T> box;
        T fMax, fMin;
    };
    // The maximum dimension does not go below 0, while the minimum keeps its sign. The first box
    // has sides -1, -5 and -4, giving 0 and -5; the second has 2, -2 and 7, giving 7 and -2. A
    // negative minimum thus tells that the box is inverted on some axis.
    const Case cases[] = {
        {"inverted on every axis", Wm4::AxisAlignedBox3<T>(2, 1, 5, 0, 3, -1), T(0), T(-5)},
        {"inverted on one axis", Wm4::AxisAlignedBox3<T>(0, 2, 5, 3, 0, 7), T(7), T(-2)},
        {"a point", Wm4::AxisAlignedBox3<T>(1, 1, 2, 2, 3, 3), T(0), T(0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.fMax, xgm::BoxMaxDimension(c.box)) << c.pName;
        EXPECT_EQ(c.fMin, xgm::BoxMinDimension(c.box)) << c.pName;
    }
    const Wm4::AxisAlignedBox2<T> inverted2(4, 1, 2, -1);
    EXPECT_EQ(T(0), xgm::BoxMaxDimension2(inverted2));
    EXPECT_EQ(T(-3), xgm::BoxMinDimension(inverted2));
}

TEST(VectorUtilBoxInt, ExtremeCornersDoNotOverflow)
{
    const int nMax = std::numeric_limits<int>::max(), nMin = std::numeric_limits<int>::min();
    // The empty box: its sides do not fit in an int and saturate.
    const Wm4::AxisAlignedBox3<int> empty(nMax, -nMax, nMax, -nMax, nMax, -nMax);
    EXPECT_EQ(0, xgm::BoxMaxDimension(empty));
    EXPECT_EQ(nMin, xgm::BoxMinDimension(empty));
    EXPECT_EQ(nMin, xgm::BoxDimension(empty, 2));
    EXPECT_EQ(Wm4::Vector3<int>(0, 0, 0), xgm::BoxCenter(empty));

    // Here the sides are too large on the positive side: 4294967295 and 4294967294, both limited
    // to nMax.
    const Wm4::AxisAlignedBox2<int> full(nMin, nMax, -nMax, nMax);
    EXPECT_EQ(nMax, xgm::BoxMaxDimension2(full));
    EXPECT_EQ(Wm4::Vector2<int>(nMax, nMax), xgm::BoxDimensions(full));
    EXPECT_EQ(Wm4::Vector2<int>(0, 0), xgm::BoxCenter2(full));  // (-1) / 2 truncates to 0

    // Adding the corners in int would overflow on each axis. On z the exact centre is nMax - 0.5,
    // which truncates to nMax - 1.
    const Wm4::AxisAlignedBox3<int> corner(nMax, nMax, nMin, nMin, nMax - 1, nMax);
    EXPECT_EQ(Wm4::Vector3<int>(nMax, nMin, nMax - 1), xgm::BoxCenter(corner));
}

template <class Real>
class VectorUtilBoxReal : public ::testing::Test
{
};
TYPED_TEST_SUITE(VectorUtilBoxReal, RealTypes);

TYPED_TEST(VectorUtilBoxReal, BoxAroundPoint)
{
    using Real = TypeParam;
    // The second argument is the distance from the centre to each face, so the sides are 0.5 long.
    // All coordinates are exact in binary.
    const Wm4::AxisAlignedBox3<Real> box = xgm::BoxAroundPoint(V3<Real>(1, -2, 0.5), Real(0.25));
    EXPECT_EQ(V3<Real>(0.75, -2.25, 0.25), Wm4::Vector3<Real>(box.Min));
    EXPECT_EQ(V3<Real>(1.25, -1.75, 0.75), Wm4::Vector3<Real>(box.Max));
}

TYPED_TEST(VectorUtilBoxReal, OrientedBoxContainsPointsOnItsFaces)
{
    using Real = TypeParam;
    // Turned a quarter about Z: axis 0 is +Y, axis 1 is -X. Centre (1, 2, 3),
    // extents 1, 2, 3, so the box spans x in [-1, 3], y in [1, 3], z in [0, 6].
    const Wm4::Box3<Real> box(V3<Real>(1, 2, 3), V3<Real>(0, 1, 0), V3<Real>(-1, 0, 0), V3<Real>(0, 0, 1), Real(1),
                              Real(2), Real(3));
    struct Case
    {
        const char* pName;
        Wm4::Vector3<Real> p;
        bool bInside;   // 3-D box
        bool bInside2;  // its 2-D counterpart, at (x, y)
    };
    // The faces belong to the box: at (1, 3, 3) the offset along axis 0 is 1, equal to the extent.
    // The corner's offset (-2, -1, 3) measures -1, 2 and 3 along the axes, at the limit on all
    // three. The point below z = 0 is outside in 3-D but inside in 2-D, where z plays no part.
    const Case cases[] = {
        {"centre", V3<Real>(1, 2, 3), true, true},
        {"on the +axis0 face", V3<Real>(1, 3, 3), true, true},
        {"on the -axis1 face", V3<Real>(3, 2, 3), true, true},
        {"corner", V3<Real>(-1, 1, 6), true, true},
        {"past axis 0", V3<Real>(1, 3.001, 3), false, false},
        {"past axis 1", V3<Real>(-1.001, 2, 3), false, false},
        {"past axis 2", V3<Real>(1, 2, -0.001), false, true},
        // Inside an unturned box with the same extents, outside this one.
        {"unturned extent", V3<Real>(1, 3.5, 3), false, false},
    };
    // The same centre, axes and extents without z, so the two answers differ only where the third
    // axis decides.
    const Wm4::Box2<Real> box2(V2<Real>(1, 2), V2<Real>(0, 1), V2<Real>(-1, 0), Real(1), Real(2));
    for (const Case& c : cases) {
        EXPECT_EQ(c.bInside, xgm::BoxContains(box, c.p)) << c.pName;
        EXPECT_EQ(c.bInside2, xgm::BoxContains(box2, Wm4::Vector2<Real>(c.p[0], c.p[1]))) << c.pName << " (2-D)";
    }
}

}  // namespace
