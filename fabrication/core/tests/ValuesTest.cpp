// Vector, Box and Rotation values of the core layer.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <sstream>

#include "ExpectNear.h"
#include "quill/Box.h"
#include "quill/Rotation.h"
#include "quill/Vector.h"

namespace {

using Vec2 = quill::Vector<double, 2>;
using Vec3 = quill::Vector<double, 3>;

struct UnitCase
{
    const char* label;
    // Input to `unit_vector`, of any length including zero.
    Vec3 v;
    Vec3 expected;
};

// Squaring 1e-200 gives 0, so a plain squared-length test would take the tiny vector for the zero
// vector and return the x axis. Squaring 1e200 gives infinity, and dividing by that would lose the
// direction.
TEST(VectorTest, UnitVectorKeepsTheDirectionAndMakesTheZeroVectorTheFirstAxis)
{
    const UnitCase cases[] = {
        {"zero", Vec3(0, 0, 0), Vec3(1, 0, 0)},
        {"negative zero", Vec3(-0.0, -0.0, -0.0), Vec3(1, 0, 0)},
        {"3-4-5", Vec3(0, 3, -4), Vec3(0, 0.6, -0.8)},
        {"axis", Vec3(0, 0, 2), Vec3(0, 0, 1)},
        // The squared length underflows to 0 or overflows to infinity; the
        // direction must survive both.
        {"tiny", Vec3(0, 1e-200, 0), Vec3(0, 1, 0)},
        {"huge", Vec3(0, -1e200, 1e200), Vec3(0, -std::sqrt(0.5), std::sqrt(0.5))},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.label);
        quilltest::ExpectNear(c.expected, c.v.unit_vector(), 1e-15);
    }
    // Default construction gives the zero vector, and the rule for the first axis holds in two
    // dimensions as well.
    const Vec2 zero2;
    EXPECT_EQ(Vec2(1, 0), zero2.unit_vector());
    // A NaN must come through to the result and not be mistaken for zero length, which would hide
    // it behind a valid axis.
    EXPECT_TRUE(std::isnan(Vec3(NAN, 0, 0).unit_vector()[0]));
}

// Exact comparison is sound here because the inputs and results are small numbers that a double
// holds without rounding.
TEST(VectorTest, ArithmeticIsExact)
{
    const Vec3 a(1, 2, 3), b(-4, 0.5, 2);
    EXPECT_EQ(Vec3(-3, 2.5, 5), a + b);
    EXPECT_EQ(Vec3(5, 1.5, 1), a - b);
    EXPECT_EQ(Vec3(-1, -2, -3), -a);
    EXPECT_EQ(Vec3(2, 4, 6), a * 2.0);
    EXPECT_EQ(Vec3(2, 4, 6), 2.0 * a);
    EXPECT_EQ(Vec3(0.5, 1, 1.5), a / 2.0);
    EXPECT_EQ(-4 + 1 + 6, a.dot(b));
    // Worked out: 2 * 2 - 3 * 0.5 = 2.5, 3 * (-4) - 1 * 2 = -14 and 1 * 0.5 - 2 * (-4) = 8.5.
    EXPECT_EQ(Vec3(2.5, -14, 8.5), a.cross(b));
    EXPECT_EQ(5.0, Vec3(0, 3, 4).length());
    EXPECT_EQ(3, (quill::Vector<int, 3>(1, 2, 3)[2]));
    EXPECT_EQ(Vec3(1, 0, 0).cross(Vec3(0, 1, 0)), Vec3(0, 0, 1));
    // Comparison goes by the values of the components, so a vector holding NaN differs even from
    // one written the same way.
    EXPECT_NE(Vec3(NAN, 0, 0), Vec3(NAN, 0, 0));
}

TEST(VectorTest, StreamsAsBracketedCommaList)
{
    std::ostringstream os;
    os << Vec3(1, 2.5, -3) << ' ' << quill::Vector<int, 3>(4, 5, 6);
    EXPECT_EQ("[1,2.5,-3] [4,5,6]", os.str());
}

TEST(BoxTest, DefaultBoxIsEmptyWithTheExtremeDoubles)
{
    const quill::Box<double> interval;
    // The ends are the wrong way round, so taking the minimum and maximum with a first point
    // replaces both of them.
    EXPECT_EQ(DBL_MAX, interval.min);
    EXPECT_EQ(-DBL_MAX, interval.max);
    const quill::Box<Vec3> box;
    // A single argument fills all three components.
    EXPECT_EQ(Vec3(DBL_MAX), box.min);
    EXPECT_EQ(Vec3(-DBL_MAX), box.max);
    const quill::Box<double> given(-1, 2);
    EXPECT_EQ(-1, given.min);
    EXPECT_EQ(2, given.max);
}

// A rotation by `angle` has cos(angle / 2) as scalar part and the unit axis times sin(angle / 2)
// as vector part. For 1.2 about z this is (cos 0.6, 0, 0, sin 0.6).
quill::Rotation AboutAxis(const Vec3& axis, double angle)
{
    const Vec3 u = axis.unit_vector() * std::sin(angle / 2);
    return quill::Rotation(std::cos(angle / 2), u[0], u[1], u[2]);
}

struct AngleAxisCase
{
    const char* label;
    quill::Rotation q;
    // In radians, from 0 to pi; a larger turn is expressed as a smaller one about the opposite
    // axis.
    double angle;
    Vec3 axis;
};

TEST(RotationTest, AngleAndAxisPairUpWhateverTheSignOfTheScalarPart)
{
    const double third = 1 / std::sqrt(3.0);
    // Negating all four components leaves the rotation unchanged, so (-0.5, 0.5, 0.5, 0.5) is read
    // as (0.5, -0.5, -0.5, -0.5): 2 * acos(0.5) = 2 pi / 3 about the negated diagonal. The last
    // row has length sqrt(8), but only the ratio of its parts counts: 2 * atan2(2, 2) = pi / 2.
    // The identity has no axis of its own and reports x.
    const AngleAxisCase cases[] = {
        {"identity", quill::Rotation(), 0, Vec3(1, 0, 0)},
        {"1.2 about z", AboutAxis(Vec3(0, 0, 1), 1.2), 1.2, Vec3(0, 0, 1)},
        // The same rotation with every component negated: s < 0, so the axis
        // is negated back.
        {"1.2 about z, negated", quill::Rotation(-std::cos(0.6), 0, 0, -std::sin(0.6)), 1.2, Vec3(0, 0, 1)},
        {"s < 0 with a positive vector part", quill::Rotation(-0.5, 0.5, 0.5, 0.5), 2 * M_PI / 3,
         Vec3(-third, -third, -third)},
        {"half turn about y", quill::Rotation(0, 0, 1, 0), M_PI, Vec3(0, 1, 0)},
        {"unnormalised", quill::Rotation(2, 0, 2, 0), M_PI / 2, Vec3(0, 1, 0)},
    };
    for (const AngleAxisCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_NEAR(c.angle, c.q.angle(), 1e-15);
        quilltest::ExpectNear(c.axis, c.q.axis(), 1e-15);
    }
}

TEST(RotationTest, ActsOnVectorsAndComposesRightFactorFirst)
{
    const quill::Rotation z90 = AboutAxis(Vec3(0, 0, 1), M_PI / 2);
    const quill::Rotation x90 = AboutAxis(Vec3(1, 0, 0), M_PI / 2);
    quilltest::ExpectNear(Vec3(0, 1, 0), z90 * Vec3(1, 0, 0), 1e-15);
    // For a unit quaternion the conjugate is the inverse, so it undoes the quarter turn of the
    // line before.
    quilltest::ExpectNear(Vec3(1, 0, 0), z90.conjugate() * Vec3(0, 1, 0), 1e-15);
    // x90 first takes y to z; z90 leaves z alone.
    quilltest::ExpectNear(Vec3(0, 0, 1), (z90 * x90) * Vec3(0, 1, 0), 1e-15);
    // The product must act like the two turns applied one after the other. The tolerance is wider
    // than above because the components are as large as 5.
    quilltest::ExpectNear(z90 * (x90 * Vec3(0.3, -2, 5)), (z90 * x90) * Vec3(0.3, -2, 5), 1e-14);
    const quill::Rotation c = z90.conjugate();
    EXPECT_EQ(z90.s, c.s);
    EXPECT_EQ(-z90.z, c.z);
}

TEST(RotationTest, NormalizeScalesToUnitAndLeavesZeroAlone)
{
    quill::Rotation q(2, 0, 0, 0);
    q.normalize();
    EXPECT_EQ(1, q.s);
    quill::Rotation zero(0, 0, 0, 0);
    // Dividing by a length of zero would turn the components into NaN, so this value has to stay
    // as it is.
    zero.normalize();
    EXPECT_EQ(0, zero.s);
    EXPECT_EQ(0, zero.x);
    EXPECT_FALSE(std::isnan(zero.y));
    // The length is sqrt(4) = 2, which makes each component 0.5.
    quill::Rotation r(1, 1, 1, 1);
    r.normalize();
    EXPECT_DOUBLE_EQ(0.5, r.z);
}

}  // namespace

// Matrices as the fabrication styles build them: columns (n, u, n x u) read
// from user settings, orthonormal or not.
TEST(RotationTest, FromMatrixCarriesTheAxesToTheColumns)
{
    struct Case
    {
        const char* label;
        Vec3 n, u;
    };
    // For a half turn the trace is -1 and the scalar part, whose square is (1 + trace) / 4, is 0.
    // It cannot serve as a divisor there, so the half turns about x, y and z each need a different
    // component to start from.
    const Case cases[] = {
        {"identity columns", Vec3(1, 0, 0), Vec3(0, 1, 0)},
        {"x to z, trace 0 (largest diagonal branch)", Vec3(0, 0, 1), Vec3(0, 1, 0)},
        {"half turn about z, trace -1", Vec3(-1, 0, 0), Vec3(0, -1, 0)},
        {"half turn about x", Vec3(1, 0, 0), Vec3(0, -1, 0)},
        {"half turn about y", Vec3(-1, 0, 0), Vec3(0, 1, 0)},
        {"tilted frame", Vec3(1, 2, 2) / 3.0, Vec3(2, 1, -2) / 3.0},
        {"nearly a half turn", Vec3(-1, 1e-9, 0), Vec3(1e-9, -1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The third column has to be n x u in this order: it makes the frame right-handed, and no
        // rotation could produce a left-handed one.
        const Vec3 s = c.n.cross(c.u);
        quill::Matrix<double, 3> m;
        for (int i = 0; i < 3; ++i) {
            // Column j is where axis j ends up, which is what the products with the unit axes
            // check below.
            m(i, 0) = c.n[i];
            m(i, 1) = c.u[i];
            m(i, 2) = s[i];
        }
        const quill::Rotation q = quill::Rotation::from_matrix(m);
        EXPECT_NEAR(1.0, q.s * q.s + q.x * q.x + q.y * q.y + q.z * q.z, 1e-12);
        // The tolerance leaves room for the last case, whose n and u are not quite perpendicular:
        // their dot product is -2e-9.
        quilltest::ExpectNear(c.n, q * Vec3(1, 0, 0), 1e-8);
        quilltest::ExpectNear(c.u, q * Vec3(0, 1, 0), 1e-8);
        quilltest::ExpectNear(s, q * Vec3(0, 0, 1), 1e-8);
    }
}

TEST(RotationTest, FromMatrixOfDegenerateFramesStaysAUnitQuaternion)
{
    // A zero matrix (zero normal and up) and one with a repeated column: the
    // result is still a rotation, never NaN.
    quill::Matrix<double, 3> zero;
    quill::Matrix<double, 3> repeated;
    // Sets the first two columns to (0, 0, 1) and leaves the third at zero, so the matrix is
    // singular.
    for (int i = 0; i < 3; ++i) repeated(i, 0) = repeated(i, 1) = (i == 2 ? 1 : 0);
    for (const quill::Matrix<double, 3>* m : {&zero, &repeated}) {
        const quill::Rotation q = quill::Rotation::from_matrix(*m);
        // A NaN or infinity in any component would carry into the sum, so one test covers all
        // four.
        EXPECT_TRUE(std::isfinite(q.s + q.x + q.y + q.z));
        EXPECT_NEAR(1.0, q.s * q.s + q.x * q.x + q.y * q.y + q.z * q.z, 1e-12);
    }
}

TEST(RotationTest, FromAngleAxisTurnsRightHanded)
{
    // The axis has length 5, so it must be scaled to unit length before use; otherwise the result
    // would not be a pure quarter turn.
    quilltest::ExpectNear(Vec3(0, 1, 0), quill::Rotation::from_angle_axis(M_PI / 2, Vec3(0, 0, 5)) * Vec3(1, 0, 0),
                          1e-12);
    quilltest::ExpectNear(Vec3(0, 0, 1), quill::Rotation::from_angle_axis(M_PI / 2, Vec3(1, 0, 0)) * Vec3(0, 1, 0),
                          1e-12);
    // A zero axis counts as the x axis.
    quilltest::ExpectNear(Vec3(0, 0, 1), quill::Rotation::from_angle_axis(M_PI / 2, Vec3()) * Vec3(0, 1, 0), 1e-12);
    const quill::Rotation q = quill::Rotation::from_angle_axis(2.5, Vec3(1, -1, 2));
    // The angle comes back unchanged because 2.5 is below pi; beyond that, the same rotation would
    // be reported with a smaller angle and the opposite axis.
    EXPECT_NEAR(2.5, q.angle(), 1e-12);
    quilltest::ExpectNear(Vec3(1, -1, 2).unit_vector(), q.axis(), 1e-12);
}
