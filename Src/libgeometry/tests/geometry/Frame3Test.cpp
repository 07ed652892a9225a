/*
 * Checks the 3-D frame in float and in double, covering its axes, alignment, repair, coordinate
 * conversion, plane hits and memory layout. The frame holds its orientation twice, as a matrix and
 * as three axis vectors, so tests that change it often finish with Consistent, and with
 * Orthonormal where a true rotation is due. TiltedFrame supplies a start away from the world axes,
 * so that mixed-up axes or a forgotten origin show in the numbers. Each test builds its own
 * frames.
 */
#include "geometry/Frame3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Tolerance.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace {

// The frames' tolerance, in the element type.
template <class Real>
constexpr Real kTolerance = static_cast<Real>(testsupport::Tolerance<Real>::kLength);

// Compares component by component. Callers pass a wider tolerance where several roundings add up,
// as in a round trip.
template <class Real>
::testing::AssertionResult Near(const Wm4::Vector3<Real>& a, const Wm4::Vector3<Real>& b,
                                Real fTolerance = kTolerance<Real>)
{
    for (int i = 0; i < 3; ++i) {
        // Written as a negated <= so that a NaN, for which the comparison is false, is reported as
        // a mismatch.
        if (!(std::fabs(a[i] - b[i]) <= fTolerance)) {
            return ::testing::AssertionFailure() << "(" << a[0] << ", " << a[1] << ", " << a[2] << ") vs ("
                                                 << b[0] << ", " << b[1] << ", " << b[2] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// The stored matrix's columns are the stored axes.
template <class Real>
::testing::AssertionResult Consistent(const xgm::Frame3<Real>& f)
{
    for (int k = 0; k < 3; ++k) {
        // Exact on purpose: both copies must hold the same numbers, and an operation that updated
        // one of them alone would show up here.
        if (f.GetRotation().GetColumn(k) != f.GetAxes()[k]) {
            return ::testing::AssertionFailure() << "column " << k << " differs from axis " << k;
        }
    }
    return ::testing::AssertionSuccess();
}

// Unit, mutually perpendicular and right-handed.
template <class Real>
::testing::AssertionResult Orthonormal(const xgm::Frame3<Real>& f, Real fTolerance = kTolerance<Real>)
{
    const Wm4::Vector3<Real> x = f.GetAxisX(), y = f.GetAxisY(), z = f.GetZAxis();
    // Seven values that are zero for a proper set. The last tells handedness: a left-handed set
    // has a triple product of -1 and leaves -2, although lengths and dot products would pass.
    const Real afChecks[] = {x.Length() - 1, y.Length() - 1, z.Length() - 1, x.Dot(y), y.Dot(z), z.Dot(x),
                             x.Cross(y).Dot(z) - 1};
    for (Real fCheck : afChecks) {
        if (!(std::fabs(fCheck) <= fTolerance)) {
            return ::testing::AssertionFailure() << "not an orthonormal right-handed set (" << fCheck << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Callers name Real explicitly, since whole-number arguments such as 1, 2, 3 would otherwise
// deduce int.
template <class Real>
Wm4::Vector3<Real> Unit(Real x, Real y, Real z)
{
    Wm4::Vector3<Real> v(x, y, z);
    v.Normalize();
    return v;
}

// A frame turned away from the world axes, with an origin off zero.
template <class Real>
xgm::Frame3<Real> TiltedFrame()
{
    // Repeated calls give identical frames, so tests can compare with a fresh one by exact
    // equality to see that something was left alone.
    xgm::Frame3<Real> f(Wm4::Vector3<Real>(Real(1), Real(-2), Real(3)));
    // A turn of 0.7 radians about (1, 2, 3). The start is the world frame, so the axes stay
    // orthonormal up to rounding even without the repair flag.
    f.Rotate(Wm4::Matrix3<Real>(Unit<Real>(1, 2, 3), Real(0.7)), false);
    return f;
}

template <class Real>
class Frame3Test : public ::testing::Test
{
};

typedef ::testing::Types<float, double> RealTypes;
TYPED_TEST_SUITE(Frame3Test, RealTypes);

TYPED_TEST(Frame3Test, DefaultFrameIsTheWorldFrame)
{
    typedef TypeParam Real;
    const xgm::Frame3<Real> f;
    // Nothing has been computed yet, so the comparisons can be exact.
    EXPECT_EQ(f.GetOrigin(), Wm4::Vector3<Real>::ZERO);
    EXPECT_EQ(f.GetScale(), Wm4::Vector3<Real>::ONE);
    EXPECT_EQ(f.GetRotation(), Wm4::Matrix3<Real>::IDENTITY);
    EXPECT_EQ(f.GetAxisX(), Wm4::Vector3<Real>::UNIT_X);
    EXPECT_EQ(f.GetAxisY(), Wm4::Vector3<Real>::UNIT_Y);
    EXPECT_EQ(f.GetZAxis(), Wm4::Vector3<Real>::UNIT_Z);
}

TYPED_TEST(Frame3Test, SetAxesNormalisesWithoutOrthogonalising)
{
    typedef TypeParam Real;
    xgm::Frame3<Real> f;
    // The second axis is 45 degrees from the first and has to stay there; a frame set this way
    // need not be orthogonal.
    f.SetAxes(Wm4::Vector3<Real>(3, 0, 0), Wm4::Vector3<Real>(1, 1, 0), Wm4::Vector3<Real>(0, 0, Real(1e-20)));
    EXPECT_TRUE(Near(f.GetAxisX(), Wm4::Vector3<Real>(1, 0, 0)));
    EXPECT_TRUE(Near(f.GetAxisY(), Unit<Real>(1, 1, 0)));
    // Too short to normalise: the zero vector.
    EXPECT_EQ(f.GetZAxis(), Wm4::Vector3<Real>::ZERO);
    EXPECT_TRUE(Consistent(f));
}

TYPED_TEST(Frame3Test, RotateWithoutFlagStoresTheTurnedAxesAsComputed)
{
    typedef TypeParam Real;
    // Starting from the world frame, the turned axes are simply the columns of M, so Y becomes
    // (0.5, 1, 0) and Z (0, 0, 2).
    xgm::Frame3<Real> f;
    // A shear: not a rotation at all.
    const Wm4::Matrix3<Real> M(1, Real(0.5), 0, 0, 1, 0, 0, 0, 2);
    f.Rotate(M, false);
    EXPECT_TRUE(Near(f.GetAxisY(), Wm4::Vector3<Real>(Real(0.5), 1, 0)));
    EXPECT_TRUE(Near(f.GetZAxis(), Wm4::Vector3<Real>(0, 0, 2)));
    // Products with 0 and 1 do not round, so the stored matrix is M to the last bit.
    EXPECT_EQ(f.GetRotation(), M);
    EXPECT_TRUE(Consistent(f));
}

TYPED_TEST(Frame3Test, RotateWithFlagRepairsAccumulatedDrift)
{
    typedef TypeParam Real;
    // Many small, slightly distorted turns: the product drifts away from a rotation.
    Wm4::Matrix3<Real> step(Unit<Real>(1, -2, 3), Real(0.05));
    // Both nudges take the step slightly off a rotation, and multiplying by it 200 times lets the
    // error build up.
    step(0, 1) += Real(1e-3);
    step(2, 0) -= Real(2e-3);
    // In Wm4 the argument false asks for the identity. The zero matrix would leave the whole
    // product at zero.
    Wm4::Matrix3<Real> accumulated(false);
    for (int i = 0; i < 200; ++i) accumulated = step * accumulated;

    xgm::Frame3<Real> raw(TiltedFrame<Real>()), repaired(TiltedFrame<Real>());
    raw.Rotate(accumulated, false);
    repaired.Rotate(accumulated, true);

    // Makes sure the drift is real; otherwise the check on the repaired frame would prove nothing.
    EXPECT_FALSE(Orthonormal(raw, Real(1e-3)));
    EXPECT_TRUE(Orthonormal(repaired, Real(50) * kTolerance<Real>));
    EXPECT_TRUE(Consistent(repaired));
    for (int k = 0; k < 3; ++k) {
        // A repair that reversed two axes would still be orthonormal and right-handed. The
        // positive dot product rules that out: the repaired axis stays within 90 degrees of the
        // drifted one.
        EXPECT_GT(repaired.GetAxis(k).Dot(raw.GetAxis(k)), Real(0)) << "axis " << k << " changed side";
    }
    EXPECT_EQ(repaired.GetOrigin(), TiltedFrame<Real>().GetOrigin());
}

TYPED_TEST(Frame3Test, SetRotationTakesTheRowsAsAxes)
{
    typedef TypeParam Real;
    const Wm4::Matrix3<Real> R(Unit<Real>(0, 1, 1), Real(0.3));
    xgm::Frame3<Real> f;
    // Mind the difference from Rotate: there a matrix applied to the world frame is stored as it
    // is, here its rows become the axes and the stored matrix, with axes as columns, is the
    // transpose.
    f.SetRotation(R);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(f.GetAxis(k), R.GetRow(k));
    EXPECT_EQ(f.GetRotation(), R.Transpose());
}

TYPED_TEST(Frame3Test, SetFromNormalPointsZAlongTheNormal)
{
    typedef TypeParam Real;
    xgm::Frame3<Real> f(Wm4::Vector3<Real>(1, 2, 3));
    // The normal need not be unit: length 5 gives the same frame as length 1, and for +Z that is
    // the world orientation.
    f.SetFromNormal(Wm4::Vector3<Real>(0, 0, 5));
    EXPECT_TRUE(Near(f.GetAxisX(), Wm4::Vector3<Real>(1, 0, 0)));
    EXPECT_TRUE(Near(f.GetAxisY(), Wm4::Vector3<Real>(0, 1, 0)));
    EXPECT_TRUE(Near(f.GetZAxis(), Wm4::Vector3<Real>(0, 0, 1)));

    // Opposite to +Z. X stays and Y is reversed, which keeps the set right-handed: (1, 0, 0) x (0,
    // -1, 0) = (0, 0, -1).
    f.SetFromNormal(Wm4::Vector3<Real>(0, 0, -1));
    EXPECT_TRUE(Near(f.GetAxisX(), Wm4::Vector3<Real>(1, 0, 0)));
    EXPECT_TRUE(Near(f.GetAxisY(), Wm4::Vector3<Real>(0, -1, 0)));
    EXPECT_TRUE(Near(f.GetZAxis(), Wm4::Vector3<Real>(0, 0, -1)));

    // The frame still has the orientation of the call before, which must not leak into the result:
    // below it is compared with a frame that was set just once.
    f.SetFromNormal(Wm4::Vector3<Real>(2, -1, 3));
    EXPECT_TRUE(Near(f.GetZAxis(), Unit<Real>(2, -1, 3)));
    EXPECT_TRUE(Orthonormal(f));
    EXPECT_TRUE(Consistent(f));
    // The origin has come through three calls unchanged.
    EXPECT_EQ(f.GetOrigin(), Wm4::Vector3<Real>(1, 2, 3));

    xgm::Frame3<Real> transposed;
    transposed.SetFromNormalTransposed(Wm4::Vector3<Real>(2, -1, 3));
    EXPECT_EQ(transposed.GetRotation(), f.GetRotation().Transpose());
    // The transposed frame keeps the rule that columns are axes, so its axes are the rows of the
    // ordinary frame's matrix.
    EXPECT_TRUE(Consistent(transposed));
}

TYPED_TEST(Frame3Test, AlignZAxis)
{
    typedef TypeParam Real;
    const xgm::Frame3<Real> start = TiltedFrame<Real>();

    xgm::Frame3<Real> same(start);
    // With the target equal to Z the cross product of the two is zero and gives no axis to turn
    // about; the frame has to come back as it was.
    same.AlignZAxis(start.GetZAxis());
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(Near(same.GetAxis(k), start.GetAxis(k)));

    // Opposite: a half turn about an axis perpendicular to Z.
    xgm::Frame3<Real> flipped(start);
    // Here the cross product is zero too, but a turn is needed, so its axis must come from
    // elsewhere.
    flipped.AlignZAxis(-start.GetZAxis());
    EXPECT_TRUE(Near(flipped.GetZAxis(), -start.GetZAxis()));
    EXPECT_TRUE(Orthonormal(flipped));
    // A half turn about u maps a to 2 (a.u) u - a, so a + a' lies along u.
    for (int k = 0; k < 2; ++k) {
        const Wm4::Vector3<Real> vAlongAxis = flipped.GetAxis(k) + start.GetAxis(k);
        EXPECT_NEAR(vAlongAxis.Dot(start.GetZAxis()), Real(0), kTolerance<Real>);
    }

    xgm::Frame3<Real> general(start);
    // Length 5, so the expected Z is (0, 3, 4) / 5.
    general.AlignZAxis(Wm4::Vector3<Real>(0, 3, 4));
    EXPECT_TRUE(Near(general.GetZAxis(), Wm4::Vector3<Real>(0, Real(0.6), Real(0.8))));
    EXPECT_TRUE(Orthonormal(general));
    EXPECT_EQ(general.GetOrigin(), start.GetOrigin());

    xgm::Frame3<Real> with(start);
    with.AlignZAxisWith(general);
    // Z is what has to agree; the test does not ask X and Y to match those of the other frame.
    EXPECT_TRUE(Near(with.GetZAxis(), general.GetZAxis()));

    xgm::Frame3<Real> alignedY(start);
    // Turns the frame as a whole, which is why it must still be orthonormal afterwards.
    alignedY.AlignYAxis(Wm4::Vector3<Real>(-1, 0, 0));
    EXPECT_TRUE(Near(alignedY.GetAxisY(), Wm4::Vector3<Real>(-1, 0, 0)));
    EXPECT_TRUE(Orthonormal(alignedY));
}

TYPED_TEST(Frame3Test, GetAlignRotationCarriesAxesOntoTheOtherFrame)
{
    typedef TypeParam Real;
    const xgm::Frame3<Real> start = TiltedFrame<Real>();
    xgm::Frame3<Real> target;
    target.Rotate(Wm4::Matrix3<Real>(Unit<Real>(-3, 1, 2), Real(2.1)), true);

    Wm4::Matrix3<Real> R;
    // The rotation comes back through R, and start itself is not turned, as the last check
    // confirms.
    start.GetAlignRotation(target, R);
    const Real fTolerance = Real(100) * kTolerance<Real>;
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(Near(R * start.GetAxis(k), target.GetAxis(k), fTolerance));
    // Matching three axes within tolerance also implies a determinant near 1, so R here is a
    // proper rotation with no reflection.
    EXPECT_NEAR(R.Determinant(), Real(1), fTolerance);
    EXPECT_EQ(start.GetRotation(), TiltedFrame<Real>().GetRotation());
}

TYPED_TEST(Frame3Test, GetAlignRotationOfAHalfTurnAboutZMayReflect)
{
    typedef TypeParam Real;
    // X axes opposite with Z shared: the X alignment turns about a vector
    // perpendicular to X, which flips Z, and the last step reflects Z back. The
    // result maps X and Z correctly and has determinant -1.
    const xgm::Frame3<Real> start;
    xgm::Frame3<Real> target;
    // The target itself is right-handed, as (-1, 0, 0) x (0, -1, 0) = (0, 0, 1): a plain half turn
    // about Z.
    target.SetAxes(Wm4::Vector3<Real>(-1, 0, 0), Wm4::Vector3<Real>(0, -1, 0), Wm4::Vector3<Real>(0, 0, 1));

    Wm4::Matrix3<Real> R;
    start.GetAlignRotation(target, R);
    EXPECT_TRUE(Near(R * start.GetAxisX(), target.GetAxisX()));
    EXPECT_TRUE(Near(R * start.GetZAxis(), target.GetZAxis()));
    EXPECT_NEAR(R.Determinant(), Real(-1), kTolerance<Real>);
}

struct OrthonormalizeCase
{
    // 0, 1 and 2 name the axis whose direction must survive. 7 stands for a value outside that
    // range, for which the frame is still made orthonormal but no axis is promised to stay.
    int nKeepAxis;
    const char* pName;
};

TYPED_TEST(Frame3Test, OrthonormalizeKeepsTheChosenAxis)
{
    typedef TypeParam Real;
    const OrthonormalizeCase cases[] = {{0, "keep X"}, {1, "keep Y"}, {2, "keep Z"}, {7, "keep none"}};
    // Perturbed, unnormalised axes near a tilted orthonormal frame.
    const xgm::Frame3<Real> base = TiltedFrame<Real>();
    // Roughly twice, half and once unit length, each pushed a little off its direction, so both
    // lengths and angles need repair.
    const Wm4::Vector3<Real> vX = base.GetAxisX() * Real(2) + Wm4::Vector3<Real>(0, Real(0.05), 0);
    const Wm4::Vector3<Real> vY = base.GetAxisY() * Real(0.5) + Wm4::Vector3<Real>(Real(0.03), 0, Real(-0.02));
    const Wm4::Vector3<Real> vZ = base.GetZAxis() + Wm4::Vector3<Real>(Real(-0.04), Real(0.01), 0);
    for (const OrthonormalizeCase& c : cases) {
        SCOPED_TRACE(c.pName);
        // A fresh world frame for each case. Rotating it by a matrix with vX, vY and vZ as columns
        // makes exactly those its axes, whereas SetAxes would normalise them.
        xgm::Frame3<Real> f;
        // Stored unnormalised through Rotate, as an accumulating caller would.
        f.Rotate(Wm4::Matrix3<Real>(vX, vY, vZ, true), false);
        // Orthonormalize works in place, so the perturbed axes are saved for the comparisons.
        const xgm::Frame3<Real> before(f);
        f.Orthonormalize(c.nKeepAxis);
        EXPECT_TRUE(Orthonormal(f));
        EXPECT_TRUE(Consistent(f));
        for (int k = 0; k < 3; ++k) EXPECT_GT(f.GetAxis(k).Dot(before.GetAxis(k)), Real(0));
        // Skips the out-of-range case, which has no axis to read.
        if (c.nKeepAxis >= 0 && c.nKeepAxis < 3) {
            Wm4::Vector3<Real> vKept = before.GetAxis(c.nKeepAxis);
            // The kept axis holds its direction, not its length: for X the length goes from about
            // 2 to 1.
            vKept.Normalize();
            EXPECT_TRUE(Near(f.GetAxis(c.nKeepAxis), vKept));
        }
    }
}

TYPED_TEST(Frame3Test, PermuteAxesAndItsInverse)
{
    typedef TypeParam Real;
    const xgm::Frame3<Real> start = TiltedFrame<Real>();
    xgm::Frame3<Real> f(start);
    f.PermuteAxes();
    // The new X, Y, Z are the old -Z, -X, Y. With two signs changed the set stays right-handed:
    // (-Z) x (-X) = Z x X = Y.
    EXPECT_TRUE(Near(f.GetAxisX(), -start.GetZAxis()));
    EXPECT_TRUE(Near(f.GetAxisY(), -start.GetAxisX()));
    EXPECT_TRUE(Near(f.GetZAxis(), start.GetAxisY()));
    EXPECT_TRUE(Orthonormal(f));
    f.PermuteAxesInverse();
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(Near(f.GetAxis(k), start.GetAxis(k)));
}

TYPED_TEST(Frame3Test, ToAndFromFrameCoordinates)
{
    typedef TypeParam Real;
    xgm::Frame3<Real> f = TiltedFrame<Real>();
    // The scale is carried, never applied.
    f.SetScale(Wm4::Vector3<Real>(2, 3, 4));
    const Wm4::Vector3<Real> v(Real(0.5), -2, 7);

    // v is const, so this picks the overload that returns its result; a vector that can be
    // modified, like vInPlace below, is converted in place.
    const Wm4::Vector3<Real> vLocal = f.ToFrameV(v);
    EXPECT_NEAR(vLocal[0], v.Dot(f.GetAxisX()), kTolerance<Real>);
    EXPECT_NEAR(vLocal[1], v.Dot(f.GetAxisY()), kTolerance<Real>);
    EXPECT_NEAR(vLocal[2], v.Dot(f.GetZAxis()), kTolerance<Real>);
    EXPECT_TRUE(Near(f.FromFrameV(vLocal), v, Real(10) * kTolerance<Real>));

    Wm4::Vector3<Real> vInPlace = v;
    f.ToFrameV(vInPlace);
    // Exact, as both overloads have to do the same arithmetic.
    EXPECT_EQ(vInPlace, vLocal);
    f.FromFrameV(vInPlace);
    EXPECT_EQ(vInPlace, f.FromFrameV(vLocal));
}

// The plane's axes follow the normal in cyclic order: u is (n + 1) mod 3 and v is (n + 2) mod 3,
// so normal 1 gives u = 2 and v = 0. In this order u x v points along the normal.
struct PlaneCase
{
    int nNormalAxis;
    int nUAxis;
    int nVAxis;
};

TYPED_TEST(Frame3Test, PlaneCoordinatesUseTheNextTwoAxes)
{
    typedef TypeParam Real;
    const PlaneCase cases[] = {{2, 0, 1}, {0, 1, 2}, {1, 2, 0}};
    const xgm::Frame3<Real> f = TiltedFrame<Real>();
    const Wm4::Vector3<Real> p(3, -1, Real(0.25));
    // Plane coordinates are measured from the frame's origin, so it is taken off before the dot
    // products.
    const Wm4::Vector3<Real> d = p - f.GetOrigin();
    for (const PlaneCase& c : cases) {
        SCOPED_TRACE(c.nNormalAxis);
        const Wm4::Vector2<Real> uv = f.ToPlaneUV(p, c.nNormalAxis);
        EXPECT_NEAR(uv[0], d.Dot(f.GetAxis(c.nUAxis)), kTolerance<Real>);
        EXPECT_NEAR(uv[1], d.Dot(f.GetAxis(c.nVAxis)), kTolerance<Real>);
        // Back: p projected into the plane.
        const Wm4::Vector3<Real> vNormal = f.GetAxis(c.nNormalAxis);
        // uv holds no distance from the plane, so the way back cannot return p itself, only p less
        // its part along the normal.
        const Wm4::Vector3<Real> vProjected = p - vNormal * d.Dot(vNormal);
        EXPECT_TRUE(Near(f.FromPlaneUV(uv, c.nNormalAxis), vProjected, Real(10) * kTolerance<Real>));
    }
}

TYPED_TEST(Frame3Test, RayPlaneIntersection)
{
    typedef TypeParam Real;
    xgm::Frame3<Real> f(Wm4::Vector3<Real>(0, 0, 2));
    // Marker values that no hit in this test produces, so a write on the failing path would be
    // noticed.
    Wm4::Vector3<Real> vHit(9, 9, 9);
    Real fT = Real(99);

    // Parallel to the XY plane: no hit, outputs untouched.
    EXPECT_FALSE(f.RayPlaneIntersection(Wm4::Vector3<Real>(1, 1, 0), Wm4::Vector3<Real>(1, 0, 0), vHit, &fT, 2));
    EXPECT_EQ(vHit, Wm4::Vector3<Real>(9, 9, 9));
    EXPECT_EQ(fT, Real(99));

    // Towards the plane.
    ASSERT_TRUE(f.RayPlaneIntersection(Wm4::Vector3<Real>(1, 1, 0), Wm4::Vector3<Real>(0, 0, 1), vHit, &fT, 2));
    // The plane is z = 2: (1, 1, 0) + 2 x (0, 0, 1) = (1, 1, 2).
    EXPECT_TRUE(Near(vHit, Wm4::Vector3<Real>(1, 1, 2)));
    EXPECT_NEAR(fT, Real(2), kTolerance<Real>);

    // Away from it: the hit behind the origin, with a negative parameter.
    ASSERT_TRUE(f.RayPlaneIntersection(Wm4::Vector3<Real>(1, 1, 0), Wm4::Vector3<Real>(0, 0, -2), vHit, &fT, 2));
    EXPECT_TRUE(Near(vHit, Wm4::Vector3<Real>(1, 1, 2)));
    // The parameter counts multiples of the direction vector, which need not be unit: -1 x (0, 0,
    // -2) covers a distance of 2.
    EXPECT_NEAR(fT, Real(-1), kTolerance<Real>);

    // The X axis as normal: the plane x = 0; no parameter asked for.
    ASSERT_TRUE(f.RayPlaneIntersection(Wm4::Vector3<Real>(4, 1, 1), Wm4::Vector3<Real>(-1, 0, 0), vHit, nullptr, 0));
    // (4, 1, 1) + 4 x (-1, 0, 0) = (0, 1, 1). The null pointer shows that the parameter is
    // optional.
    EXPECT_TRUE(Near(vHit, Wm4::Vector3<Real>(0, 1, 1)));
}

TYPED_TEST(Frame3Test, ToFrameAndFromFrameConvertAxesOnly)
{
    typedef TypeParam Real;
    xgm::Frame3<Real> f = TiltedFrame<Real>();
    xgm::Frame3<Real> other(Wm4::Vector3<Real>(5, 6, 7));
    other.Rotate(Wm4::Matrix3<Real>(Unit<Real>(1, 0, 1), Real(-0.4)), true);
    // A scale other than one, so that the result's scale of one shows it is not carried over.
    other.SetScale(Wm4::Vector3<Real>(3, 3, 3));

    const xgm::Frame3<Real> local = f.ToFrame(other);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(Near(local.GetAxis(k), f.ToFrameV(other.GetAxis(k))));
    // The origin is copied as it stands, without being moved into f's coordinates.
    EXPECT_EQ(local.GetOrigin(), other.GetOrigin());
    EXPECT_EQ(local.GetScale(), Wm4::Vector3<Real>::ONE);
    EXPECT_TRUE(Consistent(local));

    const xgm::Frame3<Real> world = f.FromFrame(local);
    for (int k = 0; k < 3; ++k) {
        // Two conversions add their rounding, hence ten times the tolerance.
        EXPECT_TRUE(Near(world.GetAxis(k), other.GetAxis(k), Real(10) * kTolerance<Real>));
    }
    EXPECT_EQ(world.GetOrigin(), other.GetOrigin());
}

TYPED_TEST(Frame3Test, OriginAndScaleSetters)
{
    typedef TypeParam Real;
    xgm::Frame3<Real> f;
    f.SetOrigin(Wm4::Vector3<Real>(1, 2, 3));
    // true adds to the origin; false, as below, replaces it.
    f.SetOrigin(Wm4::Vector3<Real>(1, 1, 1), true);
    EXPECT_EQ(f.GetOrigin(), Wm4::Vector3<Real>(2, 3, 4));
    f.SetOrigin(Wm4::Vector3<Real>(-1, 0, 0), false);
    EXPECT_EQ(f.GetOrigin(), Wm4::Vector3<Real>(-1, 0, 0));

    f.SetScale(Wm4::Vector3<Real>(2, 3, 4));
    // For the scale true multiplies component by component: 2 x 0.5, 3 x 2 and 4 x -1. Negative
    // factors are taken as they are.
    f.SetScale(Wm4::Vector3<Real>(Real(0.5), 2, -1), true);
    EXPECT_EQ(f.GetScale(), Wm4::Vector3<Real>(1, 6, -4));
}

TEST(Frame3Layout, TwentyFourFloatsInFieldOrder)
{
    xgm::Frame3f f(Wm4::Vector3f(1, 2, 3));
    f.SetScale(Wm4::Vector3f(4, 5, 6));
    // The rows (0, 1, 0), (0, 0, 1), (1, 0, 0) become the axes. This matrix differs from its
    // transpose, so a swap of rows and columns in memory cannot go unnoticed.
    f.SetRotation(Wm4::Matrix3f(0, 1, 0, 0, 0, 1, 1, 0, 0));
    float afRaw[24];
    // 3 origin + 3 scale + 9 matrix + 9 axis floats make 24. Padding, a new field or a virtual
    // function in Frame3 would change the size and stop the build here.
    static_assert(sizeof(afRaw) == sizeof(f), "no padding");
    // Reads the object's bytes without aliasing trouble. The order is part of the check, so moving
    // a field in Frame3 fails below even though the size is unchanged.
    std::memcpy(afRaw, &f, sizeof(afRaw));
    const float afExpected[24] = {1, 2, 3, 4, 5, 6,
                                  // rotation, row by row: columns are the axes
                                  0, 0, 1, 1, 0, 0, 0, 1, 0,
                                  // axes X, Y, Z
                                  0, 1, 0, 0, 0, 1, 1, 0, 0};
    for (int i = 0; i < 24; ++i) EXPECT_EQ(afRaw[i], afExpected[i]) << "float " << i;
}

}  // namespace
