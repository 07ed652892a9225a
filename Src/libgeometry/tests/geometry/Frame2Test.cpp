/*
 * Checks the 2-D frame in float and in double: how its axes are set, turned and taken from a 3-D
 * frame, and how it measures angles and converts vectors. Typed tests run once per element type
 * and take their tolerance from Limits for that type. Expected axes are mostly built with Polar
 * from an angle, so a frame turned by a known angle can be compared directly. The tests share no
 * state.
 */
#include "geometry/Frame2.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Frame3.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace {

// Declared without a body, so a new element type fails to compile until it is given limits of its
// own.
template <class Real>
struct Limits;
template <>
struct Limits<float>
{
    // Applied per component, as an absolute difference.
    static constexpr float tolerance = 1e-5f;
    static constexpr float tooShort = 5e-7f;  // below the float normalisation tolerance
};
template <>
struct Limits<double>
{
    static constexpr double tolerance = 1e-12;
    // The same role as the float value: an axis of this length has to come out of SetAxes as zero.
    static constexpr double tooShort = 5e-13;
};

template <class Real>
::testing::AssertionResult Near(const Wm4::Vector2<Real>& a, const Wm4::Vector2<Real>& b)
{
    // A NaN component makes the comparison false and so counts as a mismatch.
    if (std::fabs(a[0] - b[0]) <= Limits<Real>::tolerance && std::fabs(a[1] - b[1]) <= Limits<Real>::tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a[0] << ", " << a[1] << ") vs (" << b[0] << ", " << b[1] << ")";
}

// The unit vector at an angle in radians, counter-clockwise from X. Real is deduced from the
// argument, so callers cast constants to Real; a plain double would give a double vector in the
// float test.
template <class Real>
Wm4::Vector2<Real> Polar(Real fAngle)
{
    return Wm4::Vector2<Real>(std::cos(fAngle), std::sin(fAngle));
}

template <class Real>
class Frame2Test : public ::testing::Test
{
};

typedef ::testing::Types<float, double> RealTypes;
TYPED_TEST_SUITE(Frame2Test, RealTypes);

TYPED_TEST(Frame2Test, SetAxesNormalisesAndZeroesTooShortAxes)
{
    typedef TypeParam Real;
    xgm::Frame2<Real> f;
    EXPECT_EQ(f.GetAxisX(), Wm4::Vector2<Real>::UNIT_X);
    EXPECT_EQ(f.GetAxisY(), Wm4::Vector2<Real>::UNIT_Y);

    // (3, 4) has length 5 and becomes (0.6, 0.8). The second axis is replaced by an exact zero
    // vector, not scaled up to unit length.
    f.SetAxes(Wm4::Vector2<Real>(3, 4), Wm4::Vector2<Real>(Limits<Real>::tooShort, 0));
    EXPECT_TRUE(Near(f.GetAxisX(), Wm4::Vector2<Real>(Real(0.6), Real(0.8))));
    EXPECT_EQ(f.GetAxisY(), Wm4::Vector2<Real>::ZERO);
    // The matrix's columns are the axes.
    const typename xgm::Frame2<Real>::Matrix& M = f.GetRotation();
    // The elements are stored row by row, so 0 and 2 form the first column and 1 and 3 the second.
    EXPECT_EQ(M[0], f.GetAxisX()[0]);
    EXPECT_EQ(M[2], f.GetAxisX()[1]);
    EXPECT_EQ(M[1], f.GetAxisY()[0]);
    EXPECT_EQ(M[3], f.GetAxisY()[1]);
}

TYPED_TEST(Frame2Test, RotateNormalisesOnlyWhenAsked)
{
    typedef TypeParam Real;
    // Scale by 2 along x: M = [[2, 0], [0, 1]], applied to axes turned by 45 degrees.
    const typename xgm::Frame2<Real>::Matrix M = {2, 0, 0, 1};
    const Real fQuarterPi = Real(0.25) * Wm4::Math<Real>::PI;

    xgm::Frame2<Real> raw;
    raw.SetAxes(Polar(fQuarterPi), Polar(Real(3) * fQuarterPi));
    // Copied before raw is turned, so both frames start from the same axes.
    xgm::Frame2<Real> normalised(raw);

    raw.Rotate(M, false);
    const Real fHalfRoot2 = std::sqrt(Real(0.5));
    // cos 45 degrees doubled is about 1.414, with y still 0.707: the axis is now about 1.58 long
    // and is kept so.
    EXPECT_TRUE(Near(raw.GetAxisX(), Wm4::Vector2<Real>(2 * fHalfRoot2, fHalfRoot2)));

    normalised.Rotate(M, true);
    // The Y axis starts at 135 degrees, (-0.707, 0.707), and doubling x gives the direction (-2,
    // 1). Its dot product with (2, 1) is -3, so the axes are no longer perpendicular.
    Wm4::Vector2<Real> vExpectedX(2, 1), vExpectedY(-2, 1);
    vExpectedX.Normalize();
    vExpectedY.Normalize();
    EXPECT_TRUE(Near(normalised.GetAxisX(), vExpectedX));
    // Unit, but not made perpendicular again.
    EXPECT_TRUE(Near(normalised.GetAxisY(), vExpectedY));
    // The matrix has to follow the normalised axes, not the product before normalisation.
    EXPECT_EQ(normalised.GetRotation()[1], normalised.GetAxisY()[0]);
}

TYPED_TEST(Frame2Test, SetFromFrame3TakesTheInPlaneTurn)
{
    typedef TypeParam Real;
    const Real fAngle = Real(0.6);
    // A frame with an arbitrary normal, turned about that normal by fAngle: its
    // in-plane orientation is the 2-D turn by fAngle.
    xgm::Frame3<Real> frame3;
    const Wm4::Vector3<Real> vNormal(Real(0.3), Real(-0.5), Real(0.8));
    frame3.SetFromNormal(vNormal);
    // The turn is about the frame's own Z, so the normal stays put and fAngle is all that may show
    // up in 2-D.
    frame3.Rotate(Wm4::Matrix3<Real>(frame3.GetZAxis(), fAngle), true);

    // An origin off zero shows that SetFromFrame3 replaces the axes and leaves the origin alone.
    xgm::Frame2<Real> f(Wm4::Vector2<Real>(4, 5));
    f.SetFromFrame3(frame3);
    EXPECT_TRUE(Near(f.GetAxisX(), Polar(fAngle)));
    EXPECT_TRUE(Near(f.GetAxisY(), Polar(fAngle + Real(0.5) * Wm4::Math<Real>::PI)));
    EXPECT_EQ(f.GetOrigin(), Wm4::Vector2<Real>(4, 5));

    // The world frame gives the 2-D world frame.
    f.SetFromFrame3(xgm::Frame3<Real>());
    EXPECT_TRUE(Near(f.GetAxisX(), Wm4::Vector2<Real>(1, 0)));
    EXPECT_TRUE(Near(f.GetAxisY(), Wm4::Vector2<Real>(0, 1)));
}

struct AngleCase
{
    // Measured from the first frame, not from the X axis; the test adds the first frame's own 0.2.
    double fOtherAngle;
    double fExpected;
};

TYPED_TEST(Frame2Test, SignedAngleIsNegativeCounterClockwise)
{
    typedef TypeParam Real;
    const double fPi = Wm4::Math<double>::PI;
    // No case is a half turn, where either sign would describe the same turn.
    const AngleCase cases[] = {
        {0.0, 0.0}, {fPi / 6, -fPi / 6}, {-fPi / 6, fPi / 6}, {0.75 * fPi, -0.75 * fPi}, {-0.75 * fPi, 0.75 * fPi}};
    xgm::Frame2<Real> mine;
    mine.SetAxes(Polar(Real(0.2)), Polar(Real(0.2) + Real(0.5) * Wm4::Math<Real>::PI));
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.fOtherAngle);
        xgm::Frame2<Real> other;
        const Real fAngle = Real(0.2) + static_cast<Real>(c.fOtherAngle);
        other.SetAxes(Polar(fAngle), Polar(fAngle + Real(0.5) * Wm4::Math<Real>::PI));
        // The allowance is 1e-3 for float and 1e-10 for double.
        EXPECT_NEAR(mine.SignedAngle(other), static_cast<Real>(c.fExpected), Real(100) * Limits<Real>::tolerance);
    }
}

TYPED_TEST(Frame2Test, ToAndFromFrameCoordinates)
{
    typedef TypeParam Real;
    xgm::Frame2<Real> f;
    f.SetAxes(Polar(Real(1.1)), Polar(Real(1.1) + Real(0.5) * Wm4::Math<Real>::PI));
    const Wm4::Vector2<Real> v(3, -2);
    // ToFrameV and FromFrameV overwrite their argument, so v keeps the value to compare with.
    Wm4::Vector2<Real> w = v;
    f.ToFrameV(w);
    EXPECT_NEAR(w[0], v.Dot(f.GetAxis(0)), Limits<Real>::tolerance);
    EXPECT_NEAR(w[1], v.Dot(f.GetAxis(1)), Limits<Real>::tolerance);
    // Undoes the step above, which holds because the axes are unit and perpendicular.
    f.FromFrameV(w);
    EXPECT_TRUE(Near(w, v));

    f.SetOrigin(Wm4::Vector2<Real>(1, 2));
    // With true the vector is added to the origin: (1, 2) + (1, 1) = (2, 3).
    f.SetOrigin(Wm4::Vector2<Real>(1, 1), true);
    EXPECT_EQ(f.GetOrigin(), Wm4::Vector2<Real>(2, 3));
}

TEST(Frame2DotPerp, IsTheZOfTheCrossProduct)
{
    // a.x * b.y - a.y * b.x, positive when b lies counter-clockwise from a. Parallel vectors give
    // 0: 2 x 6 - 3 x 4. Small whole numbers make the results exact.
    EXPECT_EQ(xgm::DotPerp(Wm4::Vector2d(1, 0), Wm4::Vector2d(0, 1)), 1.0);
    EXPECT_EQ(xgm::DotPerp(Wm4::Vector2d(0, 1), Wm4::Vector2d(1, 0)), -1.0);
    EXPECT_EQ(xgm::DotPerp(Wm4::Vector2d(2, 3), Wm4::Vector2d(4, 6)), 0.0);
}

}  // namespace
