// Conventions of the Wm4 value types that the geometry code relies on:
// normalisation tolerances, row-major matrices acting on column vectors, the
// right-handed axis-angle rotation, box and segment layouts, FastInvSqrt.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "wm4/Wm4AxisAlignedBox2.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Box3.h"
#include "wm4/Wm4Math.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Segment3.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace {

using Wm4::Matrix3;
using Wm4::Vector2;
using Wm4::Vector3;

// Both arguments must share one Real, while the tolerance is absolute and in double for either
// type.
template <class Real>
void ExpectNear(const Vector3<Real>& kExpected, const Vector3<Real>& kActual, double fTol)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(kExpected[i], kActual[i], fTol) << "component " << i;
    }
}

// Walks the nine entries through the conversion to a plain pointer, so "entry 5" in a failure
// means row 1, column 2.
template <class Real>
void ExpectNear(const Matrix3<Real>& kExpected, const Matrix3<Real>& kActual, double fTol)
{
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(static_cast<const Real*>(kExpected)[i], static_cast<const Real*>(kActual)[i], fTol)
            << "entry " << i;
    }
}

// ---------------------------------------------------------------------------
// Normalisation

TEST(Wm4Math, TolerancesAndEpsilons)
{
    EXPECT_EQ(1e-6f, Wm4::Math<float>::ZERO_TOLERANCE);
    EXPECT_EQ(1e-12, Wm4::Math<double>::ZERO_TOLERANCE);
    // The gap between 1 and the next larger value of the type: 23 stored fraction bits in float,
    // 52 in double.
    EXPECT_EQ(std::ldexp(1.0f, -23), Wm4::Math<float>::EPSILON);
    EXPECT_EQ(std::ldexp(1.0, -52), Wm4::Math<double>::EPSILON);
}

// Empty, because it only carries the type parameter for the typed tests.
template <class Real>
class Wm4Normalize : public ::testing::Test
{
};
using RealTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(Wm4Normalize, RealTypes);

TYPED_TEST(Wm4Normalize, ShortVectorsBecomeZeroAndReturnZero)
{
    using Real = TypeParam;
    // Half the tolerance and twice it: 5e-7 / 2e-6 for float, 5e-13 / 2e-12 for double.
    const Real fShort = Wm4::Math<Real>::ZERO_TOLERANCE * Real(0.5);
    const Real fLong = Wm4::Math<Real>::ZERO_TOLERANCE * Real(2);

    Vector3<Real> kShort(fShort, Real(0), Real(0));
    // A return of 0 tells the caller that the vector has been set to zero and has no direction; it
    // is not left at its old short value.
    EXPECT_EQ(Real(0), kShort.Normalize());
    EXPECT_EQ(Vector3<Real>::ZERO, kShort);

    Vector3<Real> kLong(fLong, Real(0), Real(0));
    // An exact comparison works because only one component is nonzero: the root of its rounded
    // square gives the component back.
    EXPECT_EQ(fLong, kLong.Normalize());
    EXPECT_NEAR(1.0, kLong[0], 1e-6);
    EXPECT_EQ(Real(0), kLong[1]);

    Vector2<Real> kShort2(Real(0), fShort);
    EXPECT_EQ(Real(0), kShort2.Normalize());
    EXPECT_EQ(Vector2<Real>::ZERO, kShort2);

    Vector2<Real> kLong2(Real(0), -fLong);
    // The length is positive although the component is negative; the sign stays in the direction.
    EXPECT_EQ(fLong, kLong2.Normalize());
    EXPECT_NEAR(-1.0, kLong2[1], 1e-6);

    Vector3<Real> kZero = Vector3<Real>::ZERO;
    // Dividing by the length here would give NaN, so the zero vector has to take the same branch
    // as the short ones.
    EXPECT_EQ(Real(0), kZero.Normalize());
    EXPECT_EQ(Vector3<Real>::ZERO, kZero);
}

TEST(Wm4Normalize, FloatHandValues)
{
    // 5e-7 is under the float tolerance of 1e-6, so a vector that is merely small is treated as
    // zero.
    Wm4::Vector3f kShort(5e-7f, 0.0f, 0.0f);
    EXPECT_EQ(0.0f, kShort.Normalize());
    EXPECT_EQ(Wm4::Vector3f::ZERO, kShort);

    Wm4::Vector3f kLong(2e-6f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(2e-6f, kLong.Normalize());
    EXPECT_FLOAT_EQ(1.0f, kLong[0]);

    // A double vector of the same length is well above its tolerance.
    Wm4::Vector3d kDouble(5e-7, 0.0, 0.0);
    // The tolerance for double is 1e-12, so changing a caller from float to double changes which
    // vectors collapse.
    EXPECT_DOUBLE_EQ(5e-7, kDouble.Normalize());
    EXPECT_DOUBLE_EQ(1.0, kDouble[0]);
}

TYPED_TEST(Wm4Normalize, ReturnsThePreviousLength)
{
    using Real = TypeParam;
    // A 3-4-5 triangle, so the unit vector is (3, 0, -4) / 5 = (0.6, 0, -0.8).
    Vector3<Real> kV(Real(3), Real(0), Real(-4));
    EXPECT_NEAR(5.0, kV.Normalize(), 1e-6);
    ExpectNear(Vector3<Real>(Real(0.6), Real(0), Real(-0.8)), kV, 1e-6);
    EXPECT_NEAR(1.0, kV.Length(), 1e-6);

    Vector2<Real> kW(Real(-6), Real(8));
    EXPECT_NEAR(10.0, kW.Normalize(), 1e-6);
    EXPECT_NEAR(-0.6, kW[0], 1e-6);
    EXPECT_NEAR(0.8, kW[1], 1e-6);
}

TEST(Wm4Vector, CrossProductIsRightHanded)
{
    EXPECT_EQ(Wm4::Vector3d::UNIT_Z, Wm4::Vector3d::UNIT_X.Cross(Wm4::Vector3d::UNIT_Y));
    EXPECT_EQ(Wm4::Vector3d::UNIT_X, Wm4::Vector3d::UNIT_Y.Cross(Wm4::Vector3d::UNIT_Z));
    // Perp turns clockwise; DotPerp is the 2-D cross product.
    EXPECT_EQ(Wm4::Vector2d(0.0, -1.0), Wm4::Vector2d::UNIT_X.Perp());
    // Computed as x0 * y1 - y0 * x1, which is 1 * 1 - 0 * 0 = 1 here: positive when the second
    // vector lies anticlockwise from the first.
    EXPECT_EQ(1.0, Wm4::Vector2d::UNIT_X.DotPerp(Wm4::Vector2d::UNIT_Y));
}

// ---------------------------------------------------------------------------
// Matrices

TEST(Wm4Matrix3, StorageIsRowMajor)
{
    // Each entry equals its own storage index, so any transposed access shows at once: kM(1, 2)
    // must be 5, while column-major storage would give 7.
    const Wm4::Matrix3f kM(0, 1, 2, 3, 4, 5, 6, 7, 8);
    const float* afEntry = kM;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(float(3 * r + c), kM(r, c));
            EXPECT_EQ(float(3 * r + c), afEntry[3 * r + c]);
        }
    }
    EXPECT_EQ(Wm4::Vector3f(3, 4, 5), kM.GetRow(1));
    EXPECT_EQ(Wm4::Vector3f(1, 4, 7), kM.GetColumn(1));

    // The vector constructor takes rows or columns.
    const Wm4::Vector3f kU(1, 2, 3), kV(4, 5, 6), kW(7, 8, 9);
    // The last argument decides how the three vectors are laid in: false makes them rows, true
    // makes them columns. Passing the wrong one gives the transpose, which for a rotation is the
    // opposite turn.
    EXPECT_EQ(Wm4::Matrix3f(1, 2, 3, 4, 5, 6, 7, 8, 9), Wm4::Matrix3f(kU, kV, kW, false));
    EXPECT_EQ(Wm4::Matrix3f(1, 4, 7, 2, 5, 8, 3, 6, 9), Wm4::Matrix3f(kU, kV, kW, true));
}

TEST(Wm4Matrix3, RotationAboutZTurnsXIntoY)
{
    // The angle is in radians. The cosine of the nearest double to a quarter turn is about 6e-17
    // and not zero, which is why the checks below use a tolerance instead of equality.
    const Wm4::Matrix3d kRot(Wm4::Vector3d::UNIT_Z, 90.0 * Wm4::Math<double>::DEG_TO_RAD);
    // Column vectors: M * X is the first column.
    ExpectNear(Wm4::Vector3d::UNIT_Y, kRot * Wm4::Vector3d::UNIT_X, 1e-15);
    ExpectNear(-Wm4::Vector3d::UNIT_X, kRot * Wm4::Vector3d::UNIT_Y, 1e-15);
    ExpectNear(Wm4::Vector3d::UNIT_Z, kRot * Wm4::Vector3d::UNIT_Z, 1e-15);
    // Row-major: the first row is (cos, -sin, 0), so entry 1 holds -sin.
    EXPECT_NEAR(-1.0, static_cast<const double*>(kRot)[1], 1e-15);
    // Entry 3 is row 1, column 0 and holds +sin. Code that read the array as column-major would
    // see the two signs exchanged.
    EXPECT_NEAR(1.0, static_cast<const double*>(kRot)[3], 1e-15);
    // A row vector on the left multiplies by the transpose: the opposite turn.
    ExpectNear(-Wm4::Vector3d::UNIT_Y, Wm4::Vector3d::UNIT_X * kRot, 1e-15);
    // The same rule with a vector that has no zero component, so that all nine entries take part.
    ExpectNear(kRot.Transpose() * Wm4::Vector3d(1, 2, 3), Wm4::Vector3d(1, 2, 3) * kRot, 1e-15);
}

TEST(Wm4Matrix3, RotationsFollowTheRightHandRule)
{
    struct Case
    {
        // A quarter turn about kAxis must carry kFrom to kTo.
        Wm4::Vector3d kAxis, kFrom, kTo;
    };
    // The first three rows go round the axes in cyclic order. The last one negates the axis, which
    // must reverse the turn and send X to -Y.
    const Case aCases[] = {
        {Wm4::Vector3d::UNIT_X, Wm4::Vector3d::UNIT_Y, Wm4::Vector3d::UNIT_Z},
        {Wm4::Vector3d::UNIT_Y, Wm4::Vector3d::UNIT_Z, Wm4::Vector3d::UNIT_X},
        {Wm4::Vector3d::UNIT_Z, Wm4::Vector3d::UNIT_X, Wm4::Vector3d::UNIT_Y},
        {-Wm4::Vector3d::UNIT_Z, Wm4::Vector3d::UNIT_X, -Wm4::Vector3d::UNIT_Y},
    };
    for (const Case& c : aCases) {
        const Wm4::Matrix3d kRot(c.kAxis, Wm4::Math<double>::HALF_PI);
        ExpectNear(c.kTo, kRot * c.kFrom, 1e-15);
    }
}

TEST(Wm4Matrix3, AxisAngleMatchesHandValues)
{
    // Axis (1, 2, 2) / 3, angle 60 degrees: c = 1/2, s = sqrt(3)/2, C = 1/2.
    const Wm4::Matrix3d kExpected(0.555555555555556, -0.466239158078515, 0.688461380300737,
                                  0.688461380300737, 0.722222222222222, -0.066452912372591,
                                  -0.466239158078515, 0.510897356817035, 0.722222222222222);
    // The axis has to be a unit vector: (1 + 4 + 4) / 9 = 1. Entry 0 is then x * x * C + c = 1/18
    // + 1/2 = 0.5556, and entry 1 is x * y * C - z * s = 0.1111 - 0.5774 = -0.4662.
    const Wm4::Vector3d kAxis(1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0);
    ExpectNear(kExpected, Wm4::Matrix3d(kAxis, Wm4::Math<double>::PI / 3.0), 1e-14);

    const Wm4::Matrix3f kFloat(Wm4::Vector3f(1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f), Wm4::Math<float>::PI / 3.0f);
    for (int i = 0; i < 9; ++i) {
        // Compared entry by entry because ExpectNear needs the same Real on both sides, and the
        // expected values here are double.
        EXPECT_NEAR(static_cast<const double*>(kExpected)[i], static_cast<const float*>(kFloat)[i], 1e-6);
    }

    // The axis is fixed by its own rotation, and ToAxisAngle recovers axis and angle.
    const Wm4::Matrix3d kRot(kAxis, 1.0);
    ExpectNear(kAxis, kRot * kAxis, 1e-15);
    Wm4::Vector3d kAxisBack;
    double fAngleBack = 0.0;
    // The opposite axis with the opposite angle is the same rotation. An angle of 1 radian, well
    // between 0 and pi, lets the test expect the original pair back.
    kRot.ToAxisAngle(kAxisBack, fAngleBack);
    ExpectNear(kAxis, kAxisBack, 1e-12);
    EXPECT_NEAR(1.0, fAngleBack, 1e-12);
}

TEST(Wm4Matrix3, InverseAndTranspose)
{
    const Wm4::Matrix3d kM(2, 1, 0, 0, 3, 1, 1, 0, 4);
    EXPECT_EQ(Wm4::Matrix3d(2, 0, 1, 1, 3, 0, 0, 1, 4), kM.Transpose());
    // Expanded along the first row: 2 * (3 * 4 - 1 * 0) - 1 * (0 * 4 - 1 * 1) = 24 + 1 = 25.
    EXPECT_DOUBLE_EQ(25.0, kM.Determinant());
    ExpectNear(Wm4::Matrix3d::IDENTITY, kM * kM.Inverse(), 1e-15);
    // Both products are checked, as the inverse must work from the left and from the right.
    ExpectNear(Wm4::Matrix3d::IDENTITY, kM.Inverse() * kM, 1e-15);
    // Hand value: the (0, 1) entry of the inverse is -4/25.
    EXPECT_NEAR(-4.0 / 25.0, kM.Inverse()(0, 1), 1e-15);

    // A rotation's inverse is its transpose.
    const Wm4::Matrix3d kRot(Wm4::Vector3d(0.0, 0.6, 0.8), 0.3);
    ExpectNear(kRot.Transpose(), kRot.Inverse(), 1e-15);

    // Singular matrices invert to zero.
    EXPECT_EQ(Wm4::Matrix3d::ZERO, Wm4::Matrix3d(1, 2, 3, 2, 4, 6, 0, 0, 1).Inverse());

    // The product is the ordinary one: (A * B) * v == A * (B * v).
    const Wm4::Matrix3d kB(Wm4::Vector3d::UNIT_X, 0.5);
    const Wm4::Vector3d kV(1, -2, 0.5);
    // kM is not a rotation and does not commute with kB, so a product taken in the reverse order
    // would give a different vector.
    ExpectNear((kM * kB) * kV, kM * (kB * kV), 1e-14);
}

// ---------------------------------------------------------------------------
// Boxes and segments

TEST(Wm4AxisAlignedBox, ConstructorTakesRangesAndStoresMinThenMax)
{
    // The arguments are grouped by axis, as minimum and maximum of x, then of y, then of z, while
    // the members are grouped by corner. Six different values make any mix-up of the two orders
    // visible.
    const Wm4::AxisAlignedBox3f kBox(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(1.0f, kBox.Min[0]);
    EXPECT_EQ(3.0f, kBox.Min[1]);
    EXPECT_EQ(5.0f, kBox.Min[2]);
    EXPECT_EQ(2.0f, kBox.Max[0]);
    EXPECT_EQ(4.0f, kBox.Max[1]);
    EXPECT_EQ(6.0f, kBox.Max[2]);
    // Memory: the minimum corner, then the maximum corner.
    static_assert(sizeof(Wm4::AxisAlignedBox3f) == 6 * sizeof(float), "two corners, nothing else");
    // These are checked at compile time, so a new member, a virtual function or a changed order
    // stops the build instead of shifting the data for code that relies on the layout.
    static_assert(offsetof(Wm4::AxisAlignedBox3f, Max) == 3 * sizeof(float), "Max follows Min");
    static_assert(offsetof(Wm4::AxisAlignedBox3d, Max) == 3 * sizeof(double), "Max follows Min");

    // The 2-D box follows the same order: the x range, then the y range.
    const Wm4::AxisAlignedBox2d kBox2(-1, 1, 10, 20);
    EXPECT_EQ(-1.0, kBox2.Min[0]);
    EXPECT_EQ(10.0, kBox2.Min[1]);
    EXPECT_EQ(1.0, kBox2.Max[0]);
    EXPECT_EQ(20.0, kBox2.Max[1]);
    static_assert(sizeof(Wm4::AxisAlignedBox2i) == 4 * sizeof(int), "two corners, nothing else");
    static_assert(offsetof(Wm4::AxisAlignedBox2i, Max) == 2 * sizeof(int), "Max follows Min");
}

TEST(Wm4AxisAlignedBox, TouchingBoxesIntersect)
{
    const Wm4::AxisAlignedBox3d kA(0, 1, 0, 1, 0, 1);
    // Shares only the face x = 1 with kA. The comparison includes equality, so contact without
    // common volume counts as an intersection; kApart starts 0.5 further on.
    const Wm4::AxisAlignedBox3d kTouching(1, 2, 0, 1, 0, 1);
    const Wm4::AxisAlignedBox3d kApart(1.5, 2, 0, 1, 0, 1);
    EXPECT_TRUE(kA.TestIntersection(kTouching));
    EXPECT_FALSE(kA.TestIntersection(kApart));

    Wm4::AxisAlignedBox3d kOverlap;
    // On each axis the result runs from the larger minimum to the smaller maximum. In y the ranges
    // [0, 1] and [-1, 0.25] give [0, 0.25], and in z the second box lies wholly inside the first.
    ASSERT_TRUE(kA.FindIntersection(Wm4::AxisAlignedBox3d(0.5, 3, -1, 0.25, 0.2, 0.3), kOverlap));
    EXPECT_EQ(0.5, kOverlap.Min[0]);
    EXPECT_EQ(1.0, kOverlap.Max[0]);
    EXPECT_EQ(0.0, kOverlap.Min[1]);
    EXPECT_EQ(0.25, kOverlap.Max[1]);
    EXPECT_EQ(0.2, kOverlap.Min[2]);
    EXPECT_EQ(0.3, kOverlap.Max[2]);
}

TEST(Wm4Box3, LayoutIsCentreAxesExtents)
{
    // Oriented boxes are stored as centre, three axes, three extents.
    static_assert(offsetof(Wm4::Box3f, Axis) == 3 * sizeof(float), "axes follow the centre");
    static_assert(offsetof(Wm4::Box3f, Extent) == 12 * sizeof(float), "extents follow the axes");
    static_assert(sizeof(Wm4::Box3d) == 15 * sizeof(double), "nothing else");

    const Wm4::Box3d kBox(Wm4::Vector3d(1, 2, 3), Wm4::Vector3d::UNIT_X, Wm4::Vector3d::UNIT_Y,
                          Wm4::Vector3d::UNIT_Z, 0.5, 1.0, 2.0);
    Wm4::Vector3d akVertex[8];
    // The array must have room for all eight corners.
    kBox.ComputeVertices(akVertex);
    // Vertex 0 subtracts every extent from the centre: (1 - 0.5, 2 - 1, 3 - 2). Vertex 7 adds
    // every one: (1.5, 3, 5).
    EXPECT_EQ(Wm4::Vector3d(0.5, 1, 1), akVertex[0]);
    EXPECT_EQ(Wm4::Vector3d(1.5, 3, 5), akVertex[7]);
}

TEST(Wm4Segment3, CentreFormEndPoints)
{
    // Origin is the centre; the ends lie Extent away along -/+ Direction.
    const Wm4::Segment3d kSegment(Wm4::Vector3d(1, 2, 3), Wm4::Vector3d(0, 0.6, 0.8), 5.0);
    EXPECT_EQ(Wm4::Vector3d(1, -1, -1), kSegment.GetNegEnd());
    EXPECT_EQ(Wm4::Vector3d(1, 5, 7), kSegment.GetPosEnd());
}

// ---------------------------------------------------------------------------
// FastInvSqrt

TEST(Wm4FastInvSqrt, OneNewtonStepFromTheMagicEstimate)
{
    // Hand-evaluated values of the magic-constant estimate plus one Newton step.
    EXPECT_DOUBLE_EQ(0x1.69f1ecc1d9054p-1, Wm4::FastInvSqrt(2.0));
    // About 0.9983 and not 1: the function is approximate even where the root is exact, so its
    // result must not be used as if it were 1 / sqrt(x).
    EXPECT_DOUBLE_EQ(0x1.ff242a52d61cep-1, Wm4::FastInvSqrt(1.0));
    EXPECT_DOUBLE_EQ(0x1.3f6eabce0f40ap+3, Wm4::FastInvSqrt(0.01));

    // Across magnitudes the result undershoots 1/sqrt(x) by at most 0.18%.
    for (int iExp = -240; iExp <= 240; ++iExp) {
        // The division by 20.0 is done in floating point and gives steps of a twentieth of a
        // decade, from about 1e-12 to 1e12; integer division would repeat whole powers of ten.
        const double fX = std::pow(10.0, iExp / 20.0) * 1.2345;
        const double fRatio = Wm4::FastInvSqrt(fX) * std::sqrt(fX);
        // If u is the estimate times sqrt(x), one Newton step turns it into u * (3 - u * u) / 2.
        // For positive u this is largest at u = 1, where it equals 1, so the result falls short
        // whether the estimate was too small or too large.
        EXPECT_LE(fRatio, 1.0) << fX;
        EXPECT_GE(fRatio, 1.0 - 1.8e-3) << fX;
    }
}

}  // namespace
