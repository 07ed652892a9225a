/*
 * Runs the point, vector and normal mappings of xgm::XForm3, and its inverse, through the same
 * checks in float and double. Two transforms are worked by hand, a uniform fit into a box and a
 * quarter turn with unequal scale, so that the order of scale, turn and translation shows in the
 * expected numbers. The others come from General, which sets each part to a non-trivial value and
 * takes the order flag as its argument. Computed results are compared through Near; values that
 * must be carried over unchanged are compared exactly.
 */
#include "geometry/XForm3.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Tolerance.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"

namespace {

// The transforms' tolerance, in the element type.
template <class Real>
constexpr Real kTolerance = static_cast<Real>(testsupport::Tolerance<Real>::kTransformed);

template <class Real>
::testing::AssertionResult Near(const Wm4::Vector3<Real>& a, const Wm4::Vector3<Real>& b)
{
    // b is the expected value and sets the scale, so the arguments are not interchangeable.
    // Components up to 1 in size get the plain tolerance; an expected 7 gets seven times as much.
    for (int i = 0; i < 3; ++i) {
        // Relative to the size of the numbers involved.
        const Real fScale = std::max(Real(1), std::fabs(b[i]));
        // Written as a negated <= so that a NaN difference, for which every comparison is false,
        // counts as a failure.
        if (!(std::fabs(a[i] - b[i]) <= kTolerance<Real> * fScale)) {
            return ::testing::AssertionFailure() << "(" << a[0] << ", " << a[1] << ", " << a[2] << ") vs ("
                                                 << b[0] << ", " << b[1] << ", " << b[2] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

template <class Real>
Wm4::Matrix3<Real> Turn(Real x, Real y, Real z, Real fAngle)
{
    // The axis may have any length but zero, since it is normalized before the matrix is built
    // from it.
    Wm4::Vector3<Real> vAxis(x, y, z);
    vAxis.Normalize();
    return Wm4::Matrix3<Real>(vAxis, fAngle);
}

// A transform with every part in use.
template <class Real>
xgm::XForm3<Real> General(bool bTranslateFirst)
{
    xgm::XForm3<Real> x;
    x.SetCenter(Wm4::Vector3<Real>(1, -2, Real(0.5)));
    x.SetRotation(Turn<Real>(1, 2, -1, Real(0.9)));
    // Three different factors, one of them negative, cover unequal scale and mirroring. None may
    // be zero, or the transform would have no inverse to test.
    x.SetScale(Wm4::Vector3<Real>(2, Real(0.5), -3));
    x.SetTranslation(Wm4::Vector3<Real>(-4, 7, Real(1.5)));
    x.SetTranslateFirst(bTranslateFirst);
    return x;
}

template <class Real>
class XForm3Test : public ::testing::Test
{
};

// Each TYPED_TEST below is instantiated once per type listed here, with TypeParam naming the type.
typedef ::testing::Types<float, double> RealTypes;
TYPED_TEST_SUITE(XForm3Test, RealTypes);

TYPED_TEST(XForm3Test, DefaultIsTheIdentity)
{
    typedef TypeParam Real;
    const xgm::XForm3<Real> x;
    const Wm4::Vector3<Real> p(3, -1, 2);
    EXPECT_EQ(x.TransformPoint(p), p);
    EXPECT_EQ(x.TransformVector(p), p);
    EXPECT_FALSE(x.GetTranslateFirst());
    EXPECT_EQ(x.GetScale(), Wm4::Vector3<Real>::ONE);
}

TYPED_TEST(XForm3Test, FitIntoABoxOfSizeTwoAboutTheOrigin)
{
    typedef TypeParam Real;
    const Wm4::Vector3<Real> c(10, 20, -5);
    const Real fMaxSide = 8;
    // The scale is 2 / 8 = 0.25, applied about c, and the translation -c then brings c to the
    // origin. The offset (4, 0, -2) from the centre therefore lands on (1, 0, -0.5).
    const xgm::XForm3<Real> x(-c, Real(2) / fMaxSide, Wm4::Matrix3<Real>(false), c);
    EXPECT_TRUE(Near(x.TransformPoint(c), Wm4::Vector3<Real>::ZERO));
    EXPECT_TRUE(Near(x.TransformPoint(c + Wm4::Vector3<Real>(4, 0, -2)), Wm4::Vector3<Real>(1, 0, Real(-0.5))));
    EXPECT_EQ(x.GetCenter(), c);
    EXPECT_EQ(x.GetTranslation(), -c);
    EXPECT_FALSE(x.GetTranslateFirst());
}

TYPED_TEST(XForm3Test, OrderOfTheTwoForms)
{
    typedef TypeParam Real;
    // Quarter turn about Z, scale (2, 1, 1), centre (1, 0, 0), translation (0, 0, 5).
    xgm::XForm3<Real> x;
    x.SetCenter(Wm4::Vector3<Real>(1, 0, 0));
    // The entries are given row by row, so this matrix takes the x axis to the y axis.
    x.SetRotation(Wm4::Matrix3<Real>(0, -1, 0, 1, 0, 0, 0, 0, 1));
    x.SetScale(Wm4::Vector3<Real>(2, 1, 1));
    x.SetTranslation(Wm4::Vector3<Real>(0, 0, 5));
    const Wm4::Vector3<Real> p(2, 0, 0);

    // Scale about the centre to (3, 0, 0), turn about it to (1, 2, 0), translate.
    EXPECT_TRUE(Near(x.TransformPoint(p), Wm4::Vector3<Real>(1, 2, 5)));
    // A vector ignores centre and translation: (1, 0, 0) is scaled to (2, 0, 0) and then turned to
    // (0, 2, 0).
    EXPECT_TRUE(Near(x.TransformVector(Wm4::Vector3<Real>(1, 0, 0)), Wm4::Vector3<Real>(0, 2, 0)));

    // Translate to (2, 0, 5), turn about the centre to (1, 1, 5), scale the
    // offset (0, 1, 5) from the centre in the turned axes to (0, 1, 5).
    x.SetTranslateFirst(true);
    EXPECT_TRUE(Near(x.TransformPoint(p), Wm4::Vector3<Real>(1, 1, 5)));
    // Now the turn comes first and gives (0, 1, 0); the factor 2 acts on x, which is zero by then,
    // so the length stays 1.
    EXPECT_TRUE(Near(x.TransformVector(Wm4::Vector3<Real>(1, 0, 0)), Wm4::Vector3<Real>(0, 1, 0)));
}

TYPED_TEST(XForm3Test, InverseRoundTripsForBothOrders)
{
    typedef TypeParam Real;
    const Wm4::Vector3<Real> points[] = {Wm4::Vector3<Real>(0, 0, 0), Wm4::Vector3<Real>(3, -1, 2),
                                         Wm4::Vector3<Real>(-10, 4, Real(0.25))};
    for (bool bTranslateFirst : {false, true}) {
        SCOPED_TRACE(bTranslateFirst);
        const xgm::XForm3<Real> x = General<Real>(bTranslateFirst);
        const xgm::XForm3<Real> inverse = x.GetInverse();
        // Undoing scale, turn, translate means translating back, turning back, then scaling back.
        // That is the other form, so the flag flips while the centre stays and the translation
        // only changes sign.
        EXPECT_EQ(inverse.GetTranslateFirst(), !bTranslateFirst);
        EXPECT_EQ(inverse.GetCenter(), x.GetCenter());
        EXPECT_EQ(inverse.GetRotation(), x.GetRotation().Transpose());
        EXPECT_EQ(inverse.GetTranslation(), -x.GetTranslation());

        xgm::XForm3<Real> filled;
        x.GetInverse(filled);
        for (const Wm4::Vector3<Real>& p : points) {
            EXPECT_TRUE(Near(inverse.TransformPoint(x.TransformPoint(p)), p));
            EXPECT_TRUE(Near(x.TransformPoint(inverse.TransformPoint(p)), p));
            // The overload that fills an existing transform must agree to the last bit with the
            // one that returns a new one.
            EXPECT_EQ(filled.TransformPoint(p), inverse.TransformPoint(p));
            EXPECT_TRUE(Near(inverse.TransformVector(x.TransformVector(p)), p));
        }
    }
}

TYPED_TEST(XForm3Test, NormalsStayPerpendicularUnderNonUniformScale)
{
    typedef TypeParam Real;
    const Wm4::Vector3<Real> vNormal = Wm4::Vector3<Real>(1, 1, 1) / std::sqrt(Real(3));
    const Wm4::Vector3<Real> tangents[] = {Wm4::Vector3<Real>(1, -1, 0), Wm4::Vector3<Real>(0, 1, -1)};
    for (bool bTranslateFirst : {false, true}) {
        SCOPED_TRACE(bTranslateFirst);
        const xgm::XForm3<Real> x = General<Real>(bTranslateFirst);
        const Wm4::Vector3<Real> vTransformed = x.TransformNormal(vNormal);
        EXPECT_NEAR(vTransformed.Length(), Real(1), kTolerance<Real>);
        // Both tangents are perpendicular to (1, 1, 1) before the mapping. Mapping the normal like
        // a vector would break this: scale (2, 0.5, -3) gives (2, 0.5, -3) and, for the first
        // tangent, (2, -0.5, 0), whose dot product is 3.75. Dividing the normal by the scale
        // instead gives 1 - 1 = 0.
        for (const Wm4::Vector3<Real>& vTangent : tangents) {
            EXPECT_NEAR(vTransformed.Dot(x.TransformVector(vTangent)), Real(0), 10 * kTolerance<Real>);
        }
        // The zero normal stays zero.
        EXPECT_EQ(x.TransformNormal(Wm4::Vector3<Real>::ZERO), Wm4::Vector3<Real>::ZERO);
    }
}

}  // namespace
