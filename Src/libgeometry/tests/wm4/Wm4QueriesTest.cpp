// Distance and intersection queries of the Wm4 layer. Each query is checked on
// hand cases and against an independent oracle on seeded random cases, for
// float and double.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>

#include "Tolerance.h"
#include "wm4/Wm4DistRay3Box3.h"
#include "wm4/Wm4DistSegment3Box3.h"
#include "wm4/Wm4DistVector2Segment2.h"
#include "wm4/Wm4DistVector3Segment3.h"
#include "wm4/Wm4DistVector3Triangle3.h"
#include "wm4/Wm4IntrRay2Ray2.h"
#include "wm4/Wm4Matrix3.h"

namespace {

using Wm4::Box3;
using Wm4::Box3d;
using Wm4::Ray2;
using Wm4::Ray3;
using Wm4::Segment2;
using Wm4::Segment3;
using Wm4::Triangle3;
using Wm4::Vector2;
using Wm4::Vector2d;
using Wm4::Vector3;
using Wm4::Vector3d;

// Each agreement test below draws this many cases. The counts those tests demand at the end (more
// than 50 or more than 100 per kind of result) are set against it, so a much smaller number would
// make them fail even with correct queries.
constexpr int kRandomCases = 1000;

// Agreement with the oracles. The data have coordinates up to about 12, so a
// float query carries a rounding error of a few 1e-6 in its points and of about
// eps * 12^2 in its squared distance, which the square root magnifies near 0:
// random cases compare squared distances (relative once above 1).
using testsupport::Tolerance;

template <class Real>
Vector3d ToDouble(const Vector3<Real>& v)
{
    return Vector3d(v[0], v[1], v[2]);
}

template <class Real>
Vector2d ToDouble(const Vector2<Real>& v)
{
    return Vector2d(v[0], v[1]);
}

// The axes are converted as they stand and not normalised again. Float axes are unit and
// perpendicular only up to float rounding, and the oracle has to work with that same slightly
// imperfect box.
template <class Real>
Box3d ToDouble(const Box3<Real>& kBox)
{
    return Box3d(ToDouble(kBox.Center), ToDouble(kBox.Axis[0]), ToDouble(kBox.Axis[1]), ToDouble(kBox.Axis[2]),
                 kBox.Extent[0], kBox.Extent[1], kBox.Extent[2]);
}

// Takes doubles so that one set of literals serves both types. A value such as 0.2 is rounded to
// Real here, whereas small integers and halves come through unchanged, which is what the EXPECT_EQ
// checks on points rely on.
template <class Real>
Vector3<Real> V3(double fX, double fY, double fZ)
{
    return Vector3<Real>(Real(fX), Real(fY), Real(fZ));
}

template <class Real>
Vector2<Real> V2(double fX, double fY)
{
    return Vector2<Real>(Real(fX), Real(fY));
}

// Axis-aligned box with the given centre and half extents.
template <class Real>
Box3<Real> AlignedBox(const Vector3d& kCenter, double fEx, double fEy, double fEz)
{
    return Box3<Real>(V3<Real>(kCenter[0], kCenter[1], kCenter[2]), Vector3<Real>::UNIT_X, Vector3<Real>::UNIT_Y,
                      Vector3<Real>::UNIT_Z, Real(fEx), Real(fEy), Real(fEz));
}

// Centre form of the segment from a to b, as the library builds it.
template <class Real>
Segment3<Real> SegmentFromEnds(const Vector3<Real>& kA, const Vector3<Real>& kB)
{
    // Normalize scales kDirection in place and returns the length it had, so it must run before
    // kDirection is handed to the segment. From (5, 0, 0) to (3, 0, 0) it returns 2 and leaves
    // (-1, 0, 0); the segment has centre (4, 0, 0) and extent 1, and parameter +1 is the end b.
    Vector3<Real> kDirection = kB - kA;
    const Real fLength = kDirection.Normalize();
    return Segment3<Real>((kA + kB) * Real(0.5), kDirection, fLength * Real(0.5));
}

::testing::AssertionResult Near(const char* szWhat, double fExpected, double fActual, double fTol)
{
    // Written as a test for success: a NaN in either value makes the comparison false, so a
    // non-finite query result is reported as a failure.
    if (std::fabs(fExpected - fActual) <= fTol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << szWhat << ": expected " << fExpected << ", got " << fActual
                                         << " (tolerance " << fTol << ")";
}

::testing::AssertionResult Near(const char* szWhat, const Vector3d& kExpected, const Vector3d& kActual, double fTol)
{
    // The tolerance bounds the Euclidean length of the difference, not each component on its own.
    // NaN components fail here too.
    if ((kExpected - kActual).Length() <= fTol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << szWhat << ": expected (" << kExpected[0] << ", " << kExpected[1] << ", "
                                         << kExpected[2] << "), got (" << kActual[0] << ", " << kActual[1] << ", "
                                         << kActual[2] << ") (tolerance " << fTol << ")";
}

// The first failed check of a case, or success.
::testing::AssertionResult FirstFailure(std::initializer_list<::testing::AssertionResult> lResults)
{
    // The results in the list are all computed before this function is called, so an early failure
    // does not stop the later checks from running. The order of the list only decides which
    // message is shown.
    for (const ::testing::AssertionResult& kResult : lResults) {
        if (!kResult) {
            return kResult;
        }
    }
    return ::testing::AssertionSuccess();
}

// Squared distances: relative to the value once it exceeds 1.
::testing::AssertionResult NearSquared(const char* szWhat, double fExpected, double fActual, double fTol)
{
    // The scale comes from the expected value alone, so the argument order matters. An expected 25
    // allows an error of 25 * fTol, an expected 0.04 allows fTol itself.
    return Near(szWhat, fExpected, fActual, fTol * std::max(1.0, std::fabs(fExpected)));
}

// ---------------------------------------------------------------------------
// Oracles, in double precision and written from the definitions.

double PointSegmentDistance(const Vector3d& kP, const Vector3d& kA, const Vector3d& kB)
{
    // Works from the two end points, not from the centre, direction and extent the query uses, so
    // it does not repeat the query's own arithmetic. For P = (3, 1, 0) and ends (-1, 0, 0), (1, 0,
    // 0) the projection is 8 / 4 = 2, clamped to 1, which gives the point (1, 0, 0) and the
    // distance sqrt 5.
    const Vector3d kAB = kB - kA;
    const double fLength2 = kAB.SquaredLength();
    // Equal end points would make this 0 / 0. The parameter 0 then selects kA, which is the whole
    // segment.
    const double fT = fLength2 > 0.0 ? std::clamp((kP - kA).Dot(kAB) / fLength2, 0.0, 1.0) : 0.0;
    return (kP - (kA + kAB * fT)).Length();
}

// The nearest point of a triangle is the foot of the perpendicular when that
// lies inside the triangle, otherwise a point of an edge.
double PointTriangleDistance(const Vector3d& kP, const Vector3d& kV0, const Vector3d& kV1, const Vector3d& kV2)
{
    // The edges always give an upper bound. The foot of the perpendicular can only lower it, so it
    // is taken in afterwards with a minimum.
    double fBest = std::min({PointSegmentDistance(kP, kV0, kV1), PointSegmentDistance(kP, kV1, kV2),
                             PointSegmentDistance(kP, kV2, kV0)});
    // The normal is left unnormalised. Dividing by its squared length in the next step makes up
    // for its length appearing twice: with edges (2, 0, 0) and (0, 2, 0) it is (0, 0, 4), and for
    // P = (0.5, 0.5, 3) the factor is 12 / 16 = 0.75, so the foot is P - (0, 0, 3) = (0.5, 0.5,
    // 0).
    const Vector3d kN = (kV1 - kV0).Cross(kV2 - kV0);
    const Vector3d kFoot = kP - kN * ((kP - kV0).Dot(kN) / kN.SquaredLength());
    // The foot is inside when it lies on the inner side of all three edges. The edges are walked
    // in the order that also produced kN, so the test holds for either winding. A foot on an edge
    // counts as inside, where both candidates agree anyway.
    if ((kV1 - kV0).Cross(kFoot - kV0).Dot(kN) >= 0.0 && (kV2 - kV1).Cross(kFoot - kV1).Dot(kN) >= 0.0 &&
        (kV0 - kV2).Cross(kFoot - kV2).Dot(kN) >= 0.0) {
        fBest = std::min(fBest, (kP - kFoot).Length());
    }
    return fBest;
}

// Clamps the point's box coordinates to the extents.
double PointBoxDistance(const Box3d& kBox, const Vector3d& kP)
{
    // Requires unit axes that are perpendicular to each other, since each dot product is read as a
    // box coordinate and the three excesses are summed as squares. For a cube of half extent 1 at
    // the origin, (3, 2, 0) exceeds it by 2, 1 and 0, so the distance is sqrt 5; a point inside
    // gives 0.
    const Vector3d kDiff = kP - kBox.Center;
    double fSqr = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double fOutside = std::max(std::fabs(kDiff.Dot(kBox.Axis[k])) - kBox.Extent[k], 0.0);
        fSqr += fOutside * fOutside;
    }
    return std::sqrt(fSqr);
}

// The distance from a point moving along a line to a convex set is a convex
// function of the line parameter: ternary search finds its minimum on [lo, hi].
template <class F>
double MinimiseConvex(F fnDistance, double fLo, double fHi)
{
    // The ends are measured before the interval shrinks. The search only closes in on an end and
    // finishes at a midpoint, so a minimum at the start of a ray or at the end of a segment is
    // taken directly from here.
    const double fAtEnds = std::min(fnDistance(fLo), fnDistance(fHi));
    // A step keeps two thirds of the interval. After 200 steps about 1e-35 of the starting width
    // would remain, far below what a double resolves, so the count is generous rather than tuned.
    for (int i = 0; i < 200; ++i) {
        const double fM1 = fLo + (fHi - fLo) / 3.0, fM2 = fHi - (fHi - fLo) / 3.0;
        // If the value at fM1 is not larger than at fM2, a convex function has a minimum at or
        // before fM2, and the part beyond can go. This also holds for ties, which occur along the
        // flat stretch where a line runs inside the box or parallel to a face.
        if (fnDistance(fM1) <= fnDistance(fM2)) {
            fHi = fM2;
        } else {
            fLo = fM1;
        }
    }
    return std::min(fAtEnds, fnDistance(0.5 * (fLo + fHi)));
}

// Turns the endless ray into a finite interval so that MinimiseConvex can be used. It returns only
// the distance; the parameter is not unique when a whole stretch is nearest.
double RayBoxDistance(const Box3d& kBox, const Vector3d& kOrigin, const Vector3d& kDirection)
{
    // Beyond this parameter the ray is farther from the box than its origin is.
    const double fRadius = Vector3d(kBox.Extent[0], kBox.Extent[1], kBox.Extent[2]).Length();
    // With d the distance from origin to box centre and R the half diagonal, the point at t is at
    // least t * |D| - d - R from the box, while the origin is at most d from it. Past t = (2d + R)
    // / |D| the origin is therefore nearer. For origin (3, 0, 0) and a cube of half extent 1 this
    // is 6 + 1.73, plus the margin of 1. Dividing by |D| allows for directions that rounding left
    // not quite unit.
    const double fTMax = (2.0 * (kOrigin - kBox.Center).Length() + fRadius) / kDirection.Length() + 1.0;
    return MinimiseConvex([&](double fT) { return PointBoxDistance(kBox, kOrigin + kDirection * fT); }, 0.0, fTMax);
}

// Parameters run from -fExtent to fExtent about the centre, as in the query. An extent of 0
// shrinks the interval to one value, and the result is the distance of the centre.
double SegmentBoxDistance(const Box3d& kBox, const Vector3d& kCenter, const Vector3d& kDirection, double fExtent)
{
    return MinimiseConvex([&](double fT) { return PointBoxDistance(kBox, kCenter + kDirection * fT); }, -fExtent,
                          fExtent);
}

// ---------------------------------------------------------------------------
// Seeded random data.

class Sampler
{
public:
    // All randomness comes from this one engine, and each draw advances it. A fixed seed makes a
    // failing case number repeatable, but adding, removing or reordering a draw changes every case
    // after it. The standard does not fix the algorithm of the distributions, so another standard
    // library may give other data for the same seed.
    explicit Sampler(unsigned nSeed) : m_kEngine(nSeed) {}

    // The distribution object is made anew for each call and carries nothing over; the only state
    // is in the engine. Values lie in [fLo, fHi).
    double Uniform(double fLo, double fHi) { return std::uniform_real_distribution<double>(fLo, fHi)(m_kEngine); }
    // The bounds of uniform_int_distribution are inclusive, hence nCount - 1: Index(3) gives 0, 1
    // or 2. nCount must be at least 1.
    int Index(int nCount) { return std::uniform_int_distribution<int>(0, nCount - 1)(m_kEngine); }

    Vector3d Point(double fRange)
    {
        // C++ does not fix the order in which the three arguments are evaluated, so which draw
        // lands in which component is up to the compiler. The tests check properties of the
        // results, not particular points.
        return Vector3d(Uniform(-fRange, fRange), Uniform(-fRange, fRange), Uniform(-fRange, fRange));
    }

    Vector3d UnitVector()
    {
        // Rejection sampling: only points inside the unit ball are kept, because scaling every
        // point of the cube would favour directions towards its corners. The ball fills about 52
        // percent of the cube, so two tries are enough on average. The lower bound keeps the
        // division away from tiny lengths.
        for (;;) {
            Vector3d kV = Point(1.0);
            const double fLength2 = kV.SquaredLength();
            if (fLength2 > 1e-4 && fLength2 <= 1.0) {
                return kV / std::sqrt(fLength2);
            }
        }
    }

    // A unit direction with exact zero components: one (in a coordinate plane) or two (along an axis).
    Vector3d UnitVectorWithZeros(int nZeros)
    {
        // One index serves both modes. With iPick = 1, one zero clears only y and leaves (x, 0,
        // z), whereas two zeros clear x and z and leave (0, y, 0), which normalises to plus or
        // minus the Y axis.
        Vector3d kV = UnitVector();
        const int iPick = Index(3);
        for (int k = 0; k < 3; ++k) {
            if (nZeros == 1 ? k == iPick : k != iPick) {
                kV[k] = 0.0;
            }
        }
        // Clearing components can leave almost nothing, and Normalize then returns 0. Setting the
        // component after the picked one still gives the caller a usable direction.
        if (kV.Normalize() == 0.0) {
            kV[(iPick + 1) % 3] = 1.0;
        }
        return kV;
    }

    // Centre within 3 of the origin, half extents 0.1 to 3, axis-aligned or turned at random.
    template <class Real>
    Box3<Real> RandomBox(bool bAxisAligned)
    {
        // Each coordinate of the centre is drawn on its own from -3 to 3. The rotation draws its
        // axis and angle only for turned boxes, so the two kinds use up different amounts of the
        // random sequence.
        const Vector3d kCenter = Point(3.0);
        const Wm4::Matrix3d kRot = bAxisAligned ? Wm4::Matrix3d::IDENTITY
                                                : Wm4::Matrix3d(UnitVector(), Uniform(0.0, Wm4::Math<double>::TWO_PI));
        Box3<Real> kBox;
        kBox.Center = V3<Real>(kCenter[0], kCenter[1], kCenter[2]);
        for (int k = 0; k < 3; ++k) {
            // The columns of the rotation are orthonormal in double and are rounded to Real one
            // component at a time. For the identity they stay exact unit axes, which keeps the
            // zeros of UnitVectorWithZeros meaningful in box coordinates.
            const Vector3d kAxis = kRot.GetColumn(k);
            kBox.Axis[k] = V3<Real>(kAxis[0], kAxis[1], kAxis[2]);
            // The lower limit of 0.1 keeps boxes from collapsing to a plate, a line or a point.
            kBox.Extent[k] = Real(Uniform(0.1, 3.0));
        }
        return kBox;
    }

    // A point of the box or near it: up to 1.5 extents from the centre along each axis.
    template <class Real>
    Vector3d NearBox(const Box3<Real>& kBox)
    {
        Vector3d kP = ToDouble(kBox.Center);
        for (int k = 0; k < 3; ++k) {
            // A factor within -1 to 1 is inside along that axis, which is two thirds of the range.
            // All three are inside in about 8 of 27 cases, so lines aimed at these points yield
            // both hits and misses.
            kP += ToDouble(kBox.Axis[k]) * (Uniform(-1.5, 1.5) * kBox.Extent[k]);
        }
        return kP;
    }

private:
    std::mt19937 m_kEngine;
};

// Rounds a sampled double vector to the type under test. From there on the rounded value is the
// true input: expectations are computed from it, not from the double it came from.
template <class Real>
Vector3<Real> ToReal(const Vector3d& v)
{
    return V3<Real>(v[0], v[1], v[2]);
}

// Each TYPED_TEST below runs once for float and once for double. The constants live in a base
// class that depends on the type parameter, so the tests have to reach them through this->.
template <class Real>
class Wm4DistanceQueries : public ::testing::Test
{
protected:
    static constexpr double kTol = Tolerance<Real>::kLength;
    static constexpr double kSqTol = Tolerance<Real>::kSquared;
};
using RealTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(Wm4DistanceQueries, RealTypes);

// ---------------------------------------------------------------------------
// Point to segment

template <class Real>
::testing::AssertionResult CheckPointSegment(const Vector3<Real>& kP, const Segment3<Real>& kSegment)
{
    // Checks one query in two ways: its distance against the oracle, and its parameter, closest
    // point and distance against each other. A right distance with a wrong point therefore still
    // fails.
    const double fTol = Tolerance<Real>::kLength, fSqTol = Tolerance<Real>::kSquared;
    Wm4::DistVector3Segment3<Real> kQuery(kP, kSegment);
    // Must come before the parameter and the closest points are read: in Wild Magic it is this
    // call that computes and stores them.
    const double fSquared = kQuery.GetSquared();
    const Vector3d kCenter = ToDouble(kSegment.Origin), kDirection = ToDouble(kSegment.Direction);
    const double fExtent = kSegment.Extent;
    const double fOracle =
        PointSegmentDistance(ToDouble(kP), kCenter - kDirection * fExtent, kCenter + kDirection * fExtent);
    const double fT = kQuery.GetSegmentParameter();
    // The negated form also catches NaN, for which both comparisons are false. The bounds have no
    // tolerance because a clamped parameter should equal the extent itself.
    if (!(fT >= -fExtent && fT <= fExtent)) {
        return ::testing::AssertionFailure() << "segment parameter " << fT << " outside [-" << fExtent << ", "
                                             << fExtent << "]";
    }
    // Compared exactly: the closest point on the side of a point is that point, and no arithmetic
    // should have touched it.
    if (kQuery.GetClosestPoint0() != kP) {
        return ::testing::AssertionFailure() << "closest point 0 is not the query point";
    }
    const Vector3d kClosest1 = ToDouble(kQuery.GetClosestPoint1());
    return FirstFailure({
        NearSquared("squared distance", fOracle * fOracle, fSquared, fSqTol),
        Near("closest point 1", kCenter + kDirection * fT, kClosest1, fTol),
        NearSquared("squared |closest 0 - closest 1|", fSquared, (kClosest1 - ToDouble(kP)).SquaredLength(), fSqTol),
    });
}

TYPED_TEST(Wm4DistanceQueries, PointSegmentHandCases)
{
    using Real = TypeParam;
    // Segment from (-1, 0, 0) to (1, 0, 0).
    const Segment3<Real> kSegment(Vector3<Real>::ZERO, Vector3<Real>::UNIT_X, Real(1));
    // fParameter is the signed distance from the segment's centre, not a fraction from 0 to 1. As
    // this segment lies on the X axis about the origin, it is also the x coordinate of the closest
    // point, which the loop uses.
    struct Case
    {
        const char* szName;
        Vector3d kPoint;
        double fDistance, fParameter;
    };
    // Beyond the positive end, (3, 1, 0) projects to 3 and is clamped to 1; the remaining offset
    // (2, 1, 0) gives sqrt 5. The last row projects onto the end itself, so clamping or not must
    // give the same answer.
    const Case aCases[] = {
        {"beside the middle", Vector3d(0.5, 2, 0), 2.0, 0.5},
        {"beyond the positive end", Vector3d(3, 1, 0), std::sqrt(5.0), 1.0},
        {"beyond the negative end", Vector3d(-4, 0, 0), 3.0, -1.0},
        {"on the segment", Vector3d(-0.25, 0, 0), 0.0, -0.25},
        {"at an end", Vector3d(1, 0, 0), 0.0, 1.0},
        {"beside the negative end", Vector3d(-1, 0, -2), 2.0, -1.0},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        Wm4::DistVector3Segment3<Real> kQuery(ToReal<Real>(c.kPoint), kSegment);
        EXPECT_NEAR(c.fDistance * c.fDistance, kQuery.GetSquared(), this->kTol);
        EXPECT_NEAR(c.fDistance, kQuery.Get(), this->kTol);
        EXPECT_NEAR(c.fParameter, kQuery.GetSegmentParameter(), this->kTol);
        EXPECT_TRUE(
            Near("closest point", Vector3d(c.fParameter, 0, 0), ToDouble(kQuery.GetClosestPoint1()), this->kTol));
        EXPECT_EQ(ToReal<Real>(c.kPoint), kQuery.GetClosestPoint0());
    }

    // A segment built from two equal end points has zero direction and extent:
    // the distance is the distance to that point.
    const Segment3<Real> kPointSegment = SegmentFromEnds(V3<Real>(1, 2, 3), V3<Real>(1, 2, 3));
    // An ASSERT, since the checks that follow mean something only if the direction really came out
    // as zero.
    ASSERT_EQ(Vector3<Real>::ZERO, kPointSegment.Direction);
    Wm4::DistVector3Segment3<Real> kQuery(V3<Real>(1, 2, 5), kPointSegment);
    EXPECT_NEAR(2.0, kQuery.Get(), this->kTol);
    // Exact equality is possible here: the centre (1, 2, 3) is computed without rounding, and a
    // zero direction adds nothing whatever the parameter is.
    EXPECT_EQ(V3<Real>(1, 2, 3), kQuery.GetClosestPoint1());
}

TYPED_TEST(Wm4DistanceQueries, PlanarPointSegmentHandCases)
{
    using Real = TypeParam;
    // A centre line in UV space: from (0, 0) to (4, 0), so centre (2, 0), extent 2.
    const Segment2<Real> kSegment(Vector2<Real>(Real(2), Real(0)), Vector2<Real>(Real(1), Real(0)), Real(2));
    struct Case
    {
        const char* szName;
        double fX, fY;
        double fDistance, fParameter;
    };
    // Parameters count from the centre (2, 0). The point (-3, 4) is at -5 along the line, clamped
    // to -2, so its nearest point is the start (0, 0) and the distance is 5.
    const Case aCases[] = {
        {"across the middle", 1.5, -0.75, 0.75, -0.5},
        {"before the start", -3, 4, 5.0, -2.0},
        {"past the end", 5, 0, 1.0, 2.0},
        {"on the line", 3.25, 0, 0.0, 1.25},
        {"at the start", 0, 0, 0.0, -2.0},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        const Vector2<Real> kPoint(Real(c.fX), Real(c.fY));
        Wm4::DistVector2Segment2<Real> kQuery(kPoint, kSegment);
        EXPECT_NEAR(c.fDistance * c.fDistance, kQuery.GetSquared(), this->kTol);
        EXPECT_NEAR(c.fDistance, kQuery.Get(), this->kTol);
        EXPECT_NEAR(c.fParameter, kQuery.GetSegmentParameter(), this->kTol);
        // Centre x plus parameter gives the expected x, since the direction is +X; y must stay 0
        // on this line.
        EXPECT_NEAR(2.0 + c.fParameter, kQuery.GetClosestPoint1()[0], this->kTol);
        EXPECT_NEAR(0.0, kQuery.GetClosestPoint1()[1], this->kTol);
        EXPECT_EQ(kPoint, kQuery.GetClosestPoint0());
    }

    // A segment of zero length (a strip whose centre line collapsed) measures
    // the distance to its one point.
    const Segment2<Real> kPointSegment(Vector2<Real>(Real(1), Real(1)), Vector2<Real>(Real(0), Real(0)), Real(0));
    // The offset from (1, 1) to (4, 5) is (3, 4), hence the distance 5. The zero direction is
    // passed in directly here, without going through a normalisation.
    Wm4::DistVector2Segment2<Real> kQuery(Vector2<Real>(Real(4), Real(5)), kPointSegment);
    EXPECT_NEAR(5.0, kQuery.Get(), this->kTol);
}

TYPED_TEST(Wm4DistanceQueries, PointSegmentAgreesWithEndPointProjection)
{
    using Real = TypeParam;
    // Points are drawn from a wider range (8) than the segment ends (5), so that nearest points at
    // the ends occur as well as nearest points in between.
    Sampler kSampler(20240611);
    for (int i = 0; i < kRandomCases; ++i) {
        const Vector3<Real> kA = ToReal<Real>(kSampler.Point(5.0)), kB = ToReal<Real>(kSampler.Point(5.0));
        const Segment3<Real> kSegment = SegmentFromEnds(kA, kB);
        const Vector3<Real> kP = ToReal<Real>(kSampler.Point(8.0));
        // Stops at the first bad case and prints its number; with the fixed seed that number is
        // enough to find the case again.
        ASSERT_TRUE(CheckPointSegment(kP, kSegment)) << "case " << i;
    }
}

// ---------------------------------------------------------------------------
// Point to triangle

TYPED_TEST(Wm4DistanceQueries, PointTriangleHandCases)
{
    using Real = TypeParam;
    const Triangle3<Real> kTriangle(V3<Real>(0, 0, 0), V3<Real>(2, 0, 0), V3<Real>(0, 2, 0));
    // afBary holds the weights of V[0], V[1] and V[2] in that order and sums to 1. On this
    // triangle the foot (x, y) has weights 1 - (x + y) / 2, x / 2 and y / 2, so (0.5, 0.5) gives
    // 0.5, 0.25, 0.25.
    struct Case
    {
        const char* szName;
        Vector3d kPoint;
        double fDistance;
        double afBary[3];
    };
    const double fRoot2 = std::sqrt(2.0);
    // One row for each of the three edges, two of the vertices and the inside from both sides. For
    // example (3, -1, 1) is nearest to vertex 1 at (2, 0, 0), with offset (1, -1, 1) and distance
    // sqrt 3, and (2, 2, 0) is nearest to the middle (1, 1, 0) of edge 1-2.
    const Case aCases[] = {
        {"above the inside", Vector3d(0.5, 0.5, 3), 3.0, {0.5, 0.25, 0.25}},
        {"below the inside", Vector3d(1, 0.5, -1), 1.0, {0.25, 0.5, 0.25}},
        {"in the triangle", Vector3d(0.2, 0.4, 0), 0.0, {0.7, 0.1, 0.2}},
        {"beyond vertex 0", Vector3d(-1, -1, 0), fRoot2, {1, 0, 0}},
        {"beyond vertex 1", Vector3d(3, -1, 1), std::sqrt(3.0), {0, 1, 0}},
        {"beyond edge 0-1", Vector3d(1, -1, 1), fRoot2, {0.5, 0.5, 0}},
        {"beyond edge 1-2", Vector3d(2, 2, 0), fRoot2, {0, 0.5, 0.5}},
        {"beyond edge 2-0", Vector3d(-3, 0.5, 0), 3.0, {0.75, 0, 0.25}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        Wm4::DistVector3Triangle3<Real> kQuery(ToReal<Real>(c.kPoint), kTriangle);
        EXPECT_NEAR(c.fDistance * c.fDistance, kQuery.GetSquared(), this->kTol);
        EXPECT_NEAR(c.fDistance, kQuery.Get(), this->kTol);
        // The expected point is built from the expected weights, not from those the query
        // returned, so an error in the query's weights cannot hide an error in its point.
        Vector3d kFromBary = Vector3d::ZERO;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(c.afBary[k], kQuery.GetTriangleBary(k), this->kTol) << "coordinate " << k;
            kFromBary += ToDouble(kTriangle.V[k]) * c.afBary[k];
        }
        EXPECT_TRUE(Near("closest point", kFromBary, ToDouble(kQuery.GetClosestPoint1()), this->kTol));
        EXPECT_EQ(ToReal<Real>(c.kPoint), kQuery.GetClosestPoint0());
    }
}

// Wild Magic's region method divides by |e0 x e1|^2 of the triangle's edges, which
// is zero for a zero-area triangle: the distance comes out non-finite, and the
// nearest-triangle searches skip it.
TYPED_TEST(Wm4DistanceQueries, PointTriangleZeroAreaIsNotFinite)
{
    using Real = TypeParam;
    // Three vertices on one line, then three equal vertices. The coordinates are small integers,
    // so the cross product is exactly zero in float too and no rounding leaves a tiny area behind.
    const Triangle3<Real> aTriangles[] = {
        Triangle3<Real>(V3<Real>(0, 0, 0), V3<Real>(1, 0, 0), V3<Real>(2, 0, 0)),
        Triangle3<Real>(V3<Real>(1, 1, 1), V3<Real>(1, 1, 1), V3<Real>(1, 1, 1)),
    };
    for (const Triangle3<Real>& kTriangle : aTriangles) {
        Wm4::DistVector3Triangle3<Real> kQuery(V3<Real>(0.5, 1, 0), kTriangle);
        // Infinity and NaN both pass; which of them appears is not part of the contract. A change
        // that made this value finite would let such triangles compete in a nearest-triangle
        // search.
        EXPECT_FALSE(std::isfinite(kQuery.GetSquared()));
    }
}

TYPED_TEST(Wm4DistanceQueries, PointTriangleAgreesWithPlaneAndEdgeOracle)
{
    using Real = TypeParam;
    const double fTol = this->kTol;
    Sampler kSampler(777);
    // Count where the nearest points fall, so that the end of the test can tell whether each kind
    // was really exercised.
    int nInterior = 0, nEdge = 0, nVertex = 0;
    for (int i = 0; i < kRandomCases; ++i) {
        const Triangle3<Real> kTriangle(ToReal<Real>(kSampler.Point(5.0)), ToReal<Real>(kSampler.Point(5.0)),
                                        ToReal<Real>(kSampler.Point(5.0)));
        const Vector3<Real> kP = ToReal<Real>(kSampler.Point(8.0));
        Wm4::DistVector3Triangle3<Real> kQuery(kP, kTriangle);
        const double fSquared = kQuery.GetSquared();
        const double fOracle = PointTriangleDistance(ToDouble(kP), ToDouble(kTriangle.V[0]), ToDouble(kTriangle.V[1]),
                                                     ToDouble(kTriangle.V[2]));
        ASSERT_TRUE(NearSquared("squared distance", fOracle * fOracle, fSquared, this->kSqTol)) << "case " << i;

        Vector3d kFromBary = Vector3d::ZERO;
        double fSum = 0.0;
        int nZeros = 0;
        for (int k = 0; k < 3; ++k) {
            const double fB = kQuery.GetTriangleBary(k);
            ASSERT_GE(fB, -fTol) << "case " << i;
            ASSERT_LE(fB, 1.0 + fTol) << "case " << i;
            fSum += fB;
            // Sorts the case by its number of zero weights: none means inside, one means on an
            // edge, two mean a vertex. The margin of 4 epsilon is needed because a weight found as
            // 1 minus the others may miss zero by rounding.
            nZeros += fB <= 4.0 * std::numeric_limits<Real>::epsilon() ? 1 : 0;
            kFromBary += ToDouble(kTriangle.V[k]) * fB;
        }
        ASSERT_NEAR(1.0, fSum, fTol) << "case " << i;
        const Vector3d kClosest1 = ToDouble(kQuery.GetClosestPoint1());
        // The tolerance is ten times wider than for a single value, as the errors of three
        // weights, each multiplied by coordinates up to 5, add up in this sum.
        ASSERT_TRUE(Near("closest point from barycentric coordinates", kFromBary, kClosest1, fTol * 10))
            << "case " << i;
        ASSERT_TRUE(NearSquared("squared |closest 0 - closest 1|", fSquared, (kClosest1 - ToDouble(kP)).SquaredLength(),
                                this->kSqTol))
            << "case " << i;
        (nZeros == 0 ? nInterior : nZeros == 1 ? nEdge : nVertex)++;
    }
    // The random data reach all three kinds of nearest point.
    EXPECT_GT(nInterior, 50);
    // Without these minimum counts the test could pass while one kind of nearest point never came
    // up.
    EXPECT_GT(nEdge, 50);
    EXPECT_GT(nVertex, 50);
}

// ---------------------------------------------------------------------------
// Ray to box

template <class Real>
::testing::AssertionResult CheckRayBox(const Ray3<Real>& kRay, const Box3<Real>& kBox, double* pfSquared)
{
    // Holds the query against the search along the ray and against itself. No expected parameter
    // or box point is compared, because several pairs can be equally near; it is enough that each
    // point lies on its own object and that their distance is the reported one.
    const double fTol = Tolerance<Real>::kLength, fSqTol = Tolerance<Real>::kSquared;
    Wm4::DistRay3Box3<Real> kQuery(kRay, kBox);
    // Computed before any other getter is used. The value is also handed out ahead of the checks,
    // so the caller has it even when the result is a failure; pfSquared must not be null.
    const double fSquared = kQuery.GetSquared();
    *pfSquared = fSquared;
    const Box3d kBoxD = ToDouble(kBox);
    const Vector3d kOrigin = ToDouble(kRay.Origin), kDirection = ToDouble(kRay.Direction);
    const double fT = kQuery.GetRayParameter();
    // Rejects NaN as well as negative values, which a plain fT < 0.0 would not.
    if (!(fT >= 0.0)) {
        return ::testing::AssertionFailure() << "ray parameter " << fT << " is negative";
    }
    const Vector3d kClosest0 = ToDouble(kQuery.GetClosestPoint0()), kClosest1 = ToDouble(kQuery.GetClosestPoint1());
    const double fOracle = RayBoxDistance(kBoxD, kOrigin, kDirection);
    return FirstFailure({
        NearSquared("squared distance", fOracle * fOracle, fSquared, fSqTol),
        Near("closest point 0", kOrigin + kDirection * fT, kClosest0, fTol),
        Near("box distance of closest point 1", 0.0, PointBoxDistance(kBoxD, kClosest1), fTol),
        NearSquared("squared |closest 0 - closest 1|", fSquared, (kClosest0 - kClosest1).SquaredLength(), fSqTol),
    });
}

TYPED_TEST(Wm4DistanceQueries, RayBoxHandCases)
{
    using Real = TypeParam;
    const Box3<Real> kCube = AlignedBox<Real>(Vector3d::ZERO, 1, 1, 1);
    const Vector3<Real> kDiagonal = V3<Real>(1, -1, 0) * Real(std::sqrt(0.5));
    // The cube turned 45 degrees about Z: its corner (sqrt 2, 0, z) points along +X.
    const Real fHalf = Real(std::sqrt(0.5));
    // The box axes are (1, 1, 0) and (-1, 1, 0) scaled to unit length. The corner at one unit
    // along the first and minus one along the second is (sqrt 2, 0), so along X this box reaches
    // further than the unturned cube.
    const Box3<Real> kTurned(Vector3<Real>::ZERO, V3<Real>(fHalf, fHalf, 0), V3<Real>(-fHalf, fHalf, 0),
                             Vector3<Real>::UNIT_Z, Real(1), Real(1), Real(1));
    struct Case
    {
        const char* szName;
        Box3<Real> kBox;
        Vector3<Real> kOrigin, kDirection;
        double fDistance;
        double fParameter;  // -1 where a whole stretch of the ray is nearest
    };
    // Passing beside, the ray from (3, 2, 0) towards -X is 1 from the cube for every parameter
    // from 2 to 4, hence the -1. Passing a corner, the ray from (3, 3, 0) starts at right angles
    // to its offset (2, 2, 0) from the edge, so it only moves away and its origin is nearest at 2
    // * sqrt 2.
    const Case aCases[] = {
        {"pointing away", kCube, V3<Real>(3, 0, 0), Vector3<Real>::UNIT_X, 2.0, 0.0},
        {"pointing away from an edge", kCube, V3<Real>(2, 2, 0), V3<Real>(1, 1, 0) * fHalf, std::sqrt(2.0), 0.0},
        {"passing beside", kCube, V3<Real>(3, 2, 0), -Vector3<Real>::UNIT_X, 1.0, -1.0},
        {"passing a corner", kCube, V3<Real>(3, 3, 0), kDiagonal, 2.0 * std::sqrt(2.0), 0.0},
        {"parallel to an axis, offset on two", kCube, V3<Real>(2, 3, -5), Vector3<Real>::UNIT_Z, std::sqrt(5.0), -1.0},
        {"away from the turned box's corner", kTurned, V3<Real>(3, 0, 0.5), Vector3<Real>::UNIT_X,
         3.0 - std::sqrt(2.0), 0.0},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        Wm4::DistRay3Box3<Real> kQuery(Ray3<Real>(c.kOrigin, c.kDirection), c.kBox);
        EXPECT_NEAR(c.fDistance, kQuery.Get(), this->kTol);
        // An error e in a distance d becomes about 2 * d * e in its square. The largest distance
        // in the table is 2 * sqrt 2, a factor of about 5.7, which the 10 covers.
        EXPECT_NEAR(c.fDistance * c.fDistance, kQuery.GetSquared(), this->kTol * 10);
        if (c.fParameter >= 0.0) {
            EXPECT_NEAR(c.fParameter, kQuery.GetRayParameter(), this->kTol);
        }
        double fSquared = 0.0;
        // Sends the same case through the oracle too, which checks the table as well as the query.
        // The squared distance it hands back is not needed here.
        EXPECT_TRUE(CheckRayBox(Ray3<Real>(c.kOrigin, c.kDirection), c.kBox, &fSquared));
    }
}

TYPED_TEST(Wm4DistanceQueries, RayHittingBoxGivesZero)
{
    using Real = TypeParam;
    const Box3<Real> kBox = AlignedBox<Real>(Vector3d(1, 2, 3), 1, 0.5, 2);
    struct Case
    {
        const char* szName;
        Vector3<Real> kOrigin, kDirection;
    };
    // The box spans x 0 to 2, y 1.5 to 2.5 and z 1 to 5. The grazing ray runs at y = 2.5, right in
    // a face. The slanted one meets x = 0 at parameter 10 / 3, where y is about 2.33, and so
    // enters through that side.
    const Case aCases[] = {
        {"through the middle", V3<Real>(5, 2.2, 3.1), -Vector3<Real>::UNIT_X},
        {"from inside", V3<Real>(1.5, 2, 2), Vector3<Real>::UNIT_Y},
        {"grazing a face", V3<Real>(-3, 2.5, 3), Vector3<Real>::UNIT_X},
        {"slanted", V3<Real>(-2, 5, 3), V3<Real>(0.6, -0.8, 0)},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        Wm4::DistRay3Box3<Real> kQuery(Ray3<Real>(c.kOrigin, c.kDirection), kBox);
        EXPECT_NEAR(0.0, kQuery.Get(), this->kTol);
        // A ray that passes through the box has many common points. The test asks only that the
        // two closest points coincide and lie in the box, not which common point was chosen.
        const Vector3d kClosest0 = ToDouble(kQuery.GetClosestPoint0());
        EXPECT_TRUE(Near("closest points", kClosest0, ToDouble(kQuery.GetClosestPoint1()), this->kTol));
        EXPECT_NEAR(0.0, PointBoxDistance(ToDouble(kBox), kClosest0), this->kTol);
    }
}

TYPED_TEST(Wm4DistanceQueries, RayBoxAgreesWithMinimisationAlongTheRay)
{
    using Real = TypeParam;
    Sampler kSampler(31337);
    int nHits = 0, nMisses = 0;
    for (int i = 0; i < kRandomCases; ++i) {
        // Cases 0 and 1 of every four: oriented box, random direction; case 2:
        // axis-aligned box, direction in a coordinate plane; case 3: along an
        // axis. The ray passes a point near the box, which lies ahead of the
        // origin, behind it or around it.
        const int iKind = i % 4;
        const Box3<Real> kBox = kSampler.RandomBox<Real>(iKind >= 2);
        // iKind - 1 is the number of zero components: 1 for kind 2 and 2 for kind 3. Together with
        // the axis-aligned box this makes rays that are exactly parallel to faces or edges, which
        // random directions practically never are.
        const Vector3d kDirection = iKind >= 2 ? kSampler.UnitVectorWithZeros(iKind - 1) : kSampler.UnitVector();
        // Steps back from the target point, so that point has the drawn number as its ray
        // parameter. Negative draws, a third of the range, put it behind the origin and make the
        // clamping at parameter 0 matter.
        const Vector3d kOrigin = kSampler.NearBox(kBox) - kDirection * kSampler.Uniform(-4.0, 8.0);
        const Ray3<Real> kRay(ToReal<Real>(kOrigin), ToReal<Real>(kDirection));
        double fSquared = 0.0;
        ASSERT_TRUE(CheckRayBox(kRay, kBox, &fSquared)) << "case " << i;
        (fSquared <= this->kSqTol ? nHits : nMisses)++;
    }
    // Both outcomes must be frequent. Zero distances and positive distances test different things,
    // and a run of misses only would say nothing about intersections.
    EXPECT_GT(nHits, 100);
    EXPECT_GT(nMisses, 100);
}

// ---------------------------------------------------------------------------
// Segment to box

template <class Real>
::testing::AssertionResult CheckSegmentBox(const Segment3<Real>& kSegment, const Box3<Real>& kBox, double* pfSquared)
{
    // The counterpart of CheckRayBox with a parameter bounded on both sides. The oracle gets the
    // segment's own rounded centre, direction and extent, so both sides measure the same segment.
    const double fTol = Tolerance<Real>::kLength, fSqTol = Tolerance<Real>::kSquared;
    Wm4::DistSegment3Box3<Real> kQuery(kSegment, kBox);
    const double fSquared = kQuery.GetSquared();
    *pfSquared = fSquared;
    const Box3d kBoxD = ToDouble(kBox);
    const Vector3d kCenter = ToDouble(kSegment.Origin), kDirection = ToDouble(kSegment.Direction);
    const double fExtent = kSegment.Extent;
    const double fT = kQuery.GetSegmentParameter();
    // Both ends are checked without a tolerance, and NaN fails as well.
    if (!(fT >= -fExtent && fT <= fExtent)) {
        return ::testing::AssertionFailure() << "segment parameter " << fT << " outside [-" << fExtent << ", "
                                             << fExtent << "]";
    }
    const Vector3d kClosest0 = ToDouble(kQuery.GetClosestPoint0()), kClosest1 = ToDouble(kQuery.GetClosestPoint1());
    const double fOracle = SegmentBoxDistance(kBoxD, kCenter, kDirection, fExtent);
    return FirstFailure({
        NearSquared("squared distance", fOracle * fOracle, fSquared, fSqTol),
        Near("closest point 0", kCenter + kDirection * fT, kClosest0, fTol),
        Near("box distance of closest point 1", 0.0, PointBoxDistance(kBoxD, kClosest1), fTol),
        NearSquared("squared |closest 0 - closest 1|", fSquared, (kClosest0 - kClosest1).SquaredLength(), fSqTol),
    });
}

TYPED_TEST(Wm4DistanceQueries, SegmentBoxHandCases)
{
    using Real = TypeParam;
    const Box3<Real> kCube = AlignedBox<Real>(Vector3d::ZERO, 1, 1, 1);
    struct Case
    {
        const char* szName;
        Vector3<Real> kA, kB;
        double fDistance;
    };
    // The segments are given by their ends, and the order of the ends decides the sign of the
    // parameter. The last row has equal ends, hence a zero direction and extent: (1, 3, 1) exceeds
    // the cube only in y, by 2.
    const Case aCases[] = {
        {"through the box", V3<Real>(-3, 0.2, 0.3), V3<Real>(3, 0.2, 0.3), 0.0},
        {"through two faces, slanted", V3<Real>(-2, -2, 0.5), V3<Real>(2, 2, -0.5), 0.0},
        {"inside the box", V3<Real>(-0.5, 0, 0), V3<Real>(0.5, 0.5, 0.5), 0.0},
        {"ending before the box", V3<Real>(5, 0, 0), V3<Real>(3, 0, 0), 2.0},
        {"starting after the box", V3<Real>(0, 0, 4), V3<Real>(0, 0, 9), 3.0},
        {"parallel beside a face", V3<Real>(-3, 2, 0), V3<Real>(3, 2, 0), 1.0},
        {"beside an edge", V3<Real>(2, 2, -5), V3<Real>(2, 2, 5), std::sqrt(2.0)},
        {"a single point", V3<Real>(1, 3, 1), V3<Real>(1, 3, 1), 2.0},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        const Segment3<Real> kSegment = SegmentFromEnds(c.kA, c.kB);
        Wm4::DistSegment3Box3<Real> kQuery(kSegment, kCube);
        EXPECT_NEAR(c.fDistance, kQuery.Get(), this->kTol);
        double fSquared = 0.0;
        EXPECT_TRUE(CheckSegmentBox(kSegment, kCube, &fSquared));
    }

    // The end point nearest the box is reported with its parameter.
    Wm4::DistSegment3Box3<Real> kQuery(SegmentFromEnds(V3<Real>(5, 0, 0), V3<Real>(3, 0, 0)), kCube);
    // Centre (4, 0, 0), direction (-1, 0, 0) and extent 1: parameter +1 is (3, 0, 0), which is 2
    // from the face at x = 1, so the square is 4.
    EXPECT_NEAR(4.0, kQuery.GetSquared(), this->kTol);
    EXPECT_NEAR(1.0, kQuery.GetSegmentParameter(), this->kTol);
    EXPECT_TRUE(Near("end point", Vector3d(3, 0, 0), ToDouble(kQuery.GetClosestPoint0()), this->kTol));
    EXPECT_TRUE(Near("box point", Vector3d(1, 0, 0), ToDouble(kQuery.GetClosestPoint1()), this->kTol));
}

TYPED_TEST(Wm4DistanceQueries, SegmentBoxAgreesWithMinimisationAlongTheSegment)
{
    using Real = TypeParam;
    Sampler kSampler(4242);
    int nHits = 0, nMisses = 0;
    for (int i = 0; i < kRandomCases; ++i) {
        const int iKind = i % 4;
        const Box3<Real> kBox = kSampler.RandomBox<Real>(iKind >= 2);
        const Vector3d kDirection = iKind >= 2 ? kSampler.UnitVectorWithZeros(iKind - 1) : kSampler.UnitVector();
        const Vector3d kNear = kSampler.NearBox(kBox);
        // Both ends lie on one line through the target point. If the two draws have the same sign
        // the point is between the ends; if the signs differ both ends are on the same side of it,
        // and the segment may stop short of the box.
        const Vector3d kA = kNear - kDirection * kSampler.Uniform(-3.0, 6.0);
        const Vector3d kB = kNear + kDirection * kSampler.Uniform(-3.0, 6.0);
        // The direction is computed again from the rounded ends. A zero component survives this,
        // because both ends then have the same coordinate there and the difference is exactly 0.
        const Segment3<Real> kSegment = SegmentFromEnds(ToReal<Real>(kA), ToReal<Real>(kB));
        double fSquared = 0.0;
        ASSERT_TRUE(CheckSegmentBox(kSegment, kBox, &fSquared)) << "case " << i;
        (fSquared <= this->kSqTol ? nHits : nMisses)++;
    }
    EXPECT_GT(nHits, 100);
    EXPECT_GT(nMisses, 100);
}

// ---------------------------------------------------------------------------
// 2-D ray against ray

template <class Real>
class Wm4IntrRay2Ray2Test : public ::testing::Test
{
protected:
    static constexpr double kTol = Tolerance<Real>::kLength;
};
TYPED_TEST_SUITE(Wm4IntrRay2Ray2Test, RealTypes);

TYPED_TEST(Wm4IntrRay2Ray2Test, HandCases)
{
    using Real = TypeParam;
    using Query = Wm4::IntrRay2Ray2<Real>;
    const double fH = std::sqrt(0.5);
    // iQuantity is the number of common points: INT_MAX stands for the endless overlap of two
    // collinear rays, where akPoint[0] is the start of the overlap. For a segment both points are
    // filled.
    struct Case
    {
        const char* szName;
        Vector2d kP0, kD0, kP1, kD1;
        int iType, iQuantity;
        Vector2d akPoint[2];
    };
    // For the lines that cross behind an origin, the crossing (3, 0) is at parameter -1 of the
    // second ray. When collinear rays point the same way, the overlap starts at the origin further
    // ahead, (2, 0), whichever of the two rays owns it.
    const Case aCases[] = {
        {"crossing", {0, 0}, {fH, -fH}, {2, 0}, {-fH, -fH}, Query::IT_POINT, 1, {{1, -1}, {0, 0}}},
        {"perpendicular", {0, 0}, {1, 0}, {3, -2}, {0, 1}, Query::IT_POINT, 1, {{3, 0}, {0, 0}}},
        {"diverging", {0, 0}, {-fH, -fH}, {2, 0}, {fH, -fH}, Query::IT_EMPTY, 0, {}},
        {"lines cross behind one origin", {0, 0}, {1, 0}, {3, 1}, {0, 1}, Query::IT_EMPTY, 0, {}},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 0}, Query::IT_EMPTY, 0, {}},
        {"antiparallel, apart", {0, 0}, {1, 0}, {5, 1}, {-1, 0}, Query::IT_EMPTY, 0, {}},
        {"collinear, same way", {0, 0}, {1, 0}, {2, 0}, {1, 0}, Query::IT_RAY, INT_MAX, {{2, 0}, {0, 0}}},
        {"collinear, same way, behind", {2, 0}, {1, 0}, {0, 0}, {1, 0}, Query::IT_RAY, INT_MAX, {{2, 0}, {0, 0}}},
        {"collinear, facing", {0, 0}, {1, 0}, {2, 0}, {-1, 0}, Query::IT_SEGMENT, 2, {{0, 0}, {2, 0}}},
        {"collinear, back to back", {0, 0}, {-1, 0}, {2, 0}, {1, 0}, Query::IT_EMPTY, 0, {}},
        {"collinear, sharing the origin", {0, 0}, {-1, 0}, {0, 0}, {1, 0}, Query::IT_POINT, 1, {{0, 0}, {0, 0}}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        const Ray2<Real> kRay0(V2<Real>(c.kP0[0], c.kP0[1]), V2<Real>(c.kD0[0], c.kD0[1]));
        const Ray2<Real> kRay1(V2<Real>(c.kP1[0], c.kP1[1]), V2<Real>(c.kD1[0], c.kD1[1]));
        // Test and Find run on separate query objects, so neither can lean on results the other
        // has stored. Both must agree on type and quantity; points are read only after Find.
        Query kTest(kRay0, kRay1);
        EXPECT_EQ(c.iType != Query::IT_EMPTY, kTest.Test());
        EXPECT_EQ(c.iType, kTest.GetIntersectionType());
        EXPECT_EQ(c.iQuantity, kTest.GetQuantity());

        Query kFind(kRay0, kRay1);
        EXPECT_EQ(c.iType != Query::IT_EMPTY, kFind.Find());
        EXPECT_EQ(c.iType, kFind.GetIntersectionType());
        EXPECT_EQ(c.iQuantity, kFind.GetQuantity());
        // Both slots are compared even when only one holds a point. The crossing row, for example,
        // expects (0, 0) in the second, so a query must not leave leftovers there.
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(c.akPoint[i][0], kFind.GetPoint(i)[0], this->kTol) << "point " << i;
            EXPECT_NEAR(c.akPoint[i][1], kFind.GetPoint(i)[1], this->kTol) << "point " << i;
        }
    }
}

// Two branches from (0,0,0) and (2,0,0) with up (0,1,0) and half-angle 45
// degrees: downward direction (0,-1) turned by +45 and -45 degrees.
TEST(Wm4IntrRay2Ray2, StrutJunctionExample)
{
    const double fAlpha = 45.0 * Wm4::Math<double>::DEG_TO_RAD;
    const Vector2d kDown(0.0, -1.0);
    // Counterclockwise rotation for positive angles. (0, -1) turned by +45 degrees becomes (0.707,
    // -0.707), leaning towards the other branch at (2, 0), which is why ray 0 takes the plus sign
    // and ray 1 the minus sign.
    auto Turn = [](const Vector2d& kV, double fAngle) {
        return Vector2d(std::cos(fAngle) * kV[0] - std::sin(fAngle) * kV[1],
                        std::sin(fAngle) * kV[0] + std::cos(fAngle) * kV[1]);
    };
    const Wm4::Ray2d kRay0(Vector2d(0.0, 0.0), Turn(kDown, fAlpha));
    const Wm4::Ray2d kRay1(Vector2d(2.0, 0.0), Turn(kDown, -fAlpha));
    // Checks the set-up before the query, so that a wrong rotation is not mistaken for a wrong
    // intersection.
    EXPECT_NEAR(0.7071067811865476, kRay0.Direction[0], 1e-15);
    EXPECT_NEAR(-0.7071067811865476, kRay0.Direction[1], 1e-15);
    EXPECT_NEAR(-0.7071067811865476, kRay1.Direction[0], 1e-15);

    Wm4::IntrRay2Ray2d kQuery(kRay0, kRay1);
    ASSERT_TRUE(kQuery.Find());
    EXPECT_EQ(Wm4::IntrRay2Ray2d::IT_POINT, kQuery.GetIntersectionType());
    // By symmetry the rays meet halfway, at x = 1, and at 45 degrees they have dropped by the same
    // 1.
    EXPECT_NEAR(1.0, kQuery.GetPoint(0)[0], 1e-14);
    EXPECT_NEAR(-1.0, kQuery.GetPoint(0)[1], 1e-14);
}

// Directions count as parallel up to ZERO_TOLERANCE of their perp-dot product:
// 1e-6 for float, 1e-12 for double (not Wild Magic 5's 1e-8 for double).
TEST(Wm4IntrRay2Ray2, ParallelThresholdIsTheZeroTolerance)
{
    struct Case
    {
        double fAngle;
        bool bDouble, bMeets;
    };
    // For unit directions the perp-dot product is the sine of the angle, here practically the
    // angle itself. Each type gets one angle above its threshold and one below: 1e-10 and 1e-13
    // around 1e-12, 1e-5 and 1e-7 around 1e-6.
    const Case aCases[] = {
        {1e-10, true, true}, {1e-13, true, false}, {1e-5, false, true}, {1e-7, false, false},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.fAngle);
        // Ray 1 starts 1e-3 above ray 0 and tilts down towards it by the angle.
        const double fCos = std::cos(c.fAngle), fSin = std::sin(c.fAngle);
        // The starting gap of 1e-3 is what makes the outcome visible: rays taken as parallel are
        // then apart and share nothing, while without the gap they would share their origin in
        // either case.
        if (c.bDouble) {
            Wm4::IntrRay2Ray2d kQuery(Wm4::Ray2d(Vector2d(0, 0), Vector2d(1, 0)),
                                      Wm4::Ray2d(Vector2d(0, 1e-3), Vector2d(fCos, -fSin)));
            EXPECT_EQ(c.bMeets, kQuery.Find());
            if (c.bMeets) {
                // The crossing is very far away, at about x = 1e7 for the angle 1e-10, so the
                // tolerance is one millionth of that distance and not a fixed length.
                EXPECT_NEAR(1e-3 / std::tan(c.fAngle), kQuery.GetPoint(0)[0], 1e-3 / std::tan(c.fAngle) * 1e-6);
            }
        } else {
            Wm4::IntrRay2Ray2f kQuery(Wm4::Ray2f(Wm4::Vector2f(0, 0), Wm4::Vector2f(1, 0)),
                                      Wm4::Ray2f(Wm4::Vector2f(0, 1e-3f), Wm4::Vector2f(float(fCos), float(-fSin))));
            EXPECT_EQ(c.bMeets, kQuery.Find());
        }
    }
}

TYPED_TEST(Wm4IntrRay2Ray2Test, AgreesWithTheLinearSolve)
{
    using Real = TypeParam;
    Sampler kSampler(99);
    int nMeets = 0, nApart = 0;
    for (int i = 0; i < kRandomCases; ++i) {
        const double fA0 = kSampler.Uniform(0.0, Wm4::Math<double>::TWO_PI);
        const double fA1 = kSampler.Uniform(0.0, Wm4::Math<double>::TWO_PI);
        const Vector2<Real> kOrigin0 = V2<Real>(kSampler.Uniform(-5, 5), kSampler.Uniform(-5, 5));
        const Vector2<Real> kOrigin1 = V2<Real>(kSampler.Uniform(-5, 5), kSampler.Uniform(-5, 5));
        // The directions are rounded to Real, and the expected answer is worked out from these
        // rounded rays, so only the query's own error is measured.
        const Ray2<Real> kRay0(kOrigin0, V2<Real>(std::cos(fA0), std::sin(fA0)));
        const Ray2<Real> kRay1(kOrigin1, V2<Real>(std::cos(fA1), std::sin(fA1)));

        // P0 + s*D0 = P1 + t*D1 by Cramer's rule, on the rounded inputs.
        const Vector2d kP0 = ToDouble(kRay0.Origin), kD0 = ToDouble(kRay0.Direction);
        const Vector2d kP1 = ToDouble(kRay1.Origin), kD1 = ToDouble(kRay1.Direction);
        const double fDet = kD0.DotPerp(kD1);
        const Vector2d kQ = kP1 - kP0;
        // Taking the perp-dot of s * D0 - t * D1 = Q with D1 removes t, and with D0 removes s;
        // both leave the same determinant. For P0 = (0, 0), D0 = (1, 0), P1 = (3, -2), D1 = (0, 1)
        // it is 1, and s = 3, t = 2. A zero determinant gives no usable numbers here, but the
        // filter below tests it first.
        const double fS = kQ.DotPerp(kD1) / fDet, fT = kQ.DotPerp(kD0) / fDet;
        // Leave out near-parallel pairs and crossings at an origin: their answer
        // depends on rounding.
        if (std::fabs(fDet) < 0.05 || std::fabs(fS) < 1e-3 || std::fabs(fT) < 1e-3) {
            // Skipped pairs count neither as meeting nor as apart, so the two totals come to less
            // than kRandomCases.
            continue;
        }
        const bool bMeets = fS > 0.0 && fT > 0.0;

        Wm4::IntrRay2Ray2<Real> kQuery(kRay0, kRay1);
        ASSERT_EQ(bMeets, kQuery.Find()) << "case " << i;
        ASSERT_EQ(bMeets ? 1 : 0, kQuery.GetQuantity()) << "case " << i;
        if (bMeets) {
            const Vector2d kExpected = kP0 + kD0 * fS;
            // An error in a direction is multiplied by the distance travelled along it, so the
            // tolerance grows with both parameters. The filter on the determinant keeps them below
            // about 14.2 / 0.05, roughly 280.
            const double fTol = this->kTol * (1.0 + std::fabs(fS) + std::fabs(fT));
            ASSERT_NEAR(kExpected[0], kQuery.GetPoint(0)[0], fTol) << "case " << i;
            ASSERT_NEAR(kExpected[1], kQuery.GetPoint(0)[1], fTol) << "case " << i;
            ++nMeets;
        } else {
            ++nApart;
        }
        // A fresh object again, so that Test has to reach its answer without what Find has stored.
        Wm4::IntrRay2Ray2<Real> kTest(kRay0, kRay1);
        ASSERT_EQ(bMeets, kTest.Test()) << "case " << i;
    }
    // Makes sure that enough pairs of both outcomes remain after the filter.
    EXPECT_GT(nMeets, 100);
    EXPECT_GT(nApart, 100);
}

}  // namespace
