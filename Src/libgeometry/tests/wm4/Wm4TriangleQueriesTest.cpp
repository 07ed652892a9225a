// The Wm4 ray-triangle intersection and the ray, segment and triangle distance
// queries against triangles and segments: hand cases for the conventions, and
// seeded random cases against minimisation oracles built on the point-triangle
// distance, for float and double.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "Tolerance.h"
#include "wm4/Wm4DistRay3Triangle3.h"
#include "wm4/Wm4DistSegment3Segment3.h"
#include "wm4/Wm4DistSegment3Triangle3.h"
#include "wm4/Wm4DistTriangle3Triangle3.h"
#include "wm4/Wm4DistVector3Triangle3.h"
#include "wm4/Wm4IntrRay3Triangle3.h"

namespace {

using Wm4::Ray3;
using Wm4::Segment3;
using Wm4::Triangle3;
using Wm4::Vector3;
using Wm4::Vector3d;

// Takes double so that the case tables can be written once; the rounding to float happens here.
template <class Real>
Vector3<Real> V3(double x, double y, double z)
{
    return Vector3<Real>(Real(x), Real(y), Real(z));
}

// Widening float to double is exact, so the oracles work on the very numbers the query received,
// not on the values before rounding.
template <class Real>
Vector3d ToDouble(const Vector3<Real>& v)
{
    return Vector3d(v[0], v[1], v[2]);
}

template <class Real>
Wm4::Triangle3d ToDouble(const Triangle3<Real>& t)
{
    return Wm4::Triangle3d(ToDouble(t.V[0]), ToDouble(t.V[1]), ToDouble(t.V[2]));
}

// Minimum of a convex function on [a, b] by golden sections.
double MinimiseConvex(const std::function<double(double)>& f, double a, double b)
{
    // About 0.618, the root of r * r = 1 - r. That property lets one inner point be reused at each
    // step: on [0, 1] the points are 0.382 and 0.618, and after cutting to [0, 0.618] the old
    // 0.382 is exactly the new upper point.
    const double kRatio = 0.5 * (std::sqrt(5.0) - 1.0);
    double x1 = b - kRatio * (b - a), x2 = a + kRatio * (b - a);
    double f1 = f(x1), f2 = f(x2);
    // A hundred steps shrink the interval by about 1e-21, beyond what double can resolve on the
    // ranges used here. Each step costs one call of f, which makes 104 calls in all with the two
    // at the start and the two at the ends.
    for (int i = 0; i < 100; ++i) {
        if (f1 < f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - kRatio * (b - a);
            f1 = f(x1);
        } else {
            // Equal values also come here. For a convex function a minimum then lies between x1
            // and x2, and the kept part [x1, b] contains it.
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + kRatio * (b - a);
            f2 = f(x2);
        }
    }
    // The ends are evaluated as well, because a minimum at a bound is only approached by the inner
    // points. This is the usual case when a ray points away from the triangle and its origin is
    // closest.
    return std::min(std::min(f(a), f(b)), std::min(f1, f2));
}

// Runs in double even when the query under test is float, so the oracle adds little error of its
// own.
double PointTriangle(const Vector3d& p, const Wm4::Triangle3d& t)
{
    Wm4::DistVector3Triangle3d query(p, t);
    return query.Get();
}

// Projects p on the line and clamps the parameter to the segment. With a = (0, 0, 0), b = (2, 0,
// 0) and p = (3, 1, 0), t is 6 / 4 = 1.5, clamped to 1, and the distance is sqrt(2) from b. A
// segment of zero length takes t = 0 instead of dividing by zero, which gives the distance to a.
double PointSegment(const Vector3d& p, const Vector3d& a, const Vector3d& b)
{
    const Vector3d ab = b - a;
    const double fLength2 = ab.SquaredLength();
    double t = fLength2 > 0.0 ? (p - a).Dot(ab) / fLength2 : 0.0;
    t = std::max(0.0, std::min(1.0, t));
    return (a + ab * t - p).Length();
}

using testsupport::Tolerance;

// GoogleTest builds a new fixture object for each test, so m_Rng starts from the same seed every
// time and no test depends on how many numbers another one drew.
template <class Real>
class Wm4TriangleQueriesTest : public ::testing::Test
{
protected:
    Vector3<Real> RandomPoint(double fRange)
    {
        std::uniform_real_distribution<double> dist(-fRange, fRange);
        // Separate variables fix the order of the draws; as arguments of one call they could be
        // evaluated in any order. Drawing in double gives the float and double runs the same point
        // up to rounding.
        const double x = dist(m_Rng), y = dist(m_Rng), z = dist(m_Rng);
        return V3<Real>(x, y, z);
    }
    Vector3<Real> RandomUnit()
    {
        Vector3<Real> v;
        do {
            v = RandomPoint(1.0);
        } while (v.Length() < Real(0.1));
        v.Normalize();
        return v;
    }
    Triangle3<Real> RandomTriangle()
    {
        // The shared centre keeps the corners near each other while the triangle itself moves
        // about. No coordinate exceeds 2 + 1.5 = 3.5 in size, which the search range for the ray
        // oracle relies on.
        const Vector3<Real> c = RandomPoint(2.0);
        return Triangle3<Real>(c + RandomPoint(1.5), c + RandomPoint(1.5), c + RandomPoint(1.5));
    }

    std::mt19937 m_Rng{99};
};

using RealTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(Wm4TriangleQueriesTest, RealTypes);

TYPED_TEST(Wm4TriangleQueriesTest, RayTriangleHitsCountEdgesAndIgnoreParallelAndBackwardRays)
{
    using Real = TypeParam;
    // With legs of length 2 from the origin, a hit at (x, y, 0) has b1 = x / 2 and b2 = y / 2, so
    // (0.5, 0.5) gives 0.25 and 0.25.
    const Triangle3<Real> tri(V3<Real>(0, 0, 0), V3<Real>(2, 0, 0), V3<Real>(0, 2, 0));
    struct RayCase
    {
        const char* szName;
        double o[3], d[3];
        bool bHit;
        // t counts in multiples of d, which need not have unit length: from z = -1 with d = (0, 0,
        // 2) the plane is reached at t = 0.5. b1 and b2 are the weights of V[1] and V[2].
        double t, b1, b2;
    };
    // Edges, corners and t = 0 count as hits. The ray that runs within the plane crosses the
    // triangle along y = 0.5 but still counts as a miss, as parallel rays do. "beside" fails
    // because b1 + b2 is 1.5.
    const RayCase kCases[] = {
        {"interior from above", {0.5, 0.5, 3}, {0, 0, -1}, true, 3, 0.25, 0.25},
        {"interior from below", {0.5, 0.5, -1}, {0, 0, 2}, true, 0.5, 0.25, 0.25},
        {"edge", {1, 0, 1}, {0, 0, -1}, true, 1, 0.5, 0},
        {"corner", {2, 0, 1}, {0, 0, -1}, true, 1, 1, 0},
        {"origin on the triangle", {0.5, 0.5, 0}, {0, 0, -1}, true, 0, 0.25, 0.25},
        {"beside", {1.5, 1.5, 1}, {0, 0, -1}, false, 0, 0, 0},
        {"pointing away", {0.5, 0.5, 3}, {0, 0, 1}, false, 0, 0, 0},
        {"parallel in the plane", {-1, 0.5, 0}, {1, 0, 0}, false, 0, 0, 0},
    };
    for (const RayCase& c : kCases) {
        const Ray3<Real> ray(V3<Real>(c.o[0], c.o[1], c.o[2]), V3<Real>(c.d[0], c.d[1], c.d[2]));
        Wm4::IntrRay3Triangle3<Real> query(ray, tri);
        EXPECT_EQ(c.bHit, query.Test()) << c.szName;
        ASSERT_EQ(c.bHit, query.Find()) << c.szName;
        // The zeros in the rows that miss are not compared, since there is no hit point to
        // describe.
        if (c.bHit) {
            EXPECT_NEAR(c.t, query.GetRayT(), 1e-6) << c.szName;
            EXPECT_NEAR(c.b1, query.GetTriB1(), 1e-6) << c.szName;
            EXPECT_NEAR(c.b2, query.GetTriB2(), 1e-6) << c.szName;
            EXPECT_NEAR(1.0 - c.b1 - c.b2, query.GetTriB0(), 1e-6) << c.szName;
        }
    }
    // A degenerate triangle is never hit.
    const Triangle3<Real> flat(V3<Real>(0, 0, 0), V3<Real>(1, 1, 0), V3<Real>(2, 2, 0));
    // The ray passes through (1, 1, 0), the middle of the collapsed triangle, so only the missing
    // area can make it a miss.
    Wm4::IntrRay3Triangle3<Real> flatQuery(Ray3<Real>(V3<Real>(1, 1, 1), V3<Real>(0, 0, -1)), flat);
    EXPECT_FALSE(flatQuery.Find());
}

TYPED_TEST(Wm4TriangleQueriesTest, RayTriangleParallelTestDoesNotDependOnTheTriangleSize)
{
    using Real = TypeParam;
    // Triangles down to a micrometre, hit at a slant of about 1 degree.
    for (double fSize : {1.0, 1e-3, 1e-6}) {
        // The cross product of the two legs has length fSize squared, 1e-12 for the smallest
        // triangle. Its dot product with this slanted direction is about 2e-14, so a parallel test
        // against a fixed threshold would wrongly discard the hit.
        const Triangle3<Real> tri(V3<Real>(0, 0, 0), V3<Real>(fSize, 0, 0), V3<Real>(0, fSize, 0));
        Vector3<Real> d = V3<Real>(1, 0, -0.02);
        d.Normalize();
        // Steps back by fSize along the unit direction from a point inside the triangle, which
        // makes fSize the expected ray parameter.
        const Vector3<Real> o = V3<Real>(0.25 * fSize, 0.25 * fSize, 0) - d * Real(fSize);
        Wm4::IntrRay3Triangle3<Real> query(Ray3<Real>(o, d), tri);
        ASSERT_TRUE(query.Find()) << "size " << fSize;
        EXPECT_NEAR(fSize, query.GetRayT(), fSize * 1e-3);
    }
}

TYPED_TEST(Wm4TriangleQueriesTest, RayTriangleAgreesWithThePlaneIntersection)
{
    using Real = TypeParam;
    int nHits = 0;
    for (int i = 0; i < 500; ++i) {
        const Triangle3<Real> tri = this->RandomTriangle();
        const Vector3<Real> o = this->RandomPoint(4.0);
        // The weights are positive and add up to 1, so the target lies well inside the triangle.
        const Vector3<Real> target = tri.V[0] * Real(0.4) + tri.V[1] * Real(0.35) + tri.V[2] * Real(0.25);
        // Even cases aim at the target with a direction that is not normalised, so they should hit
        // at t = 1 with b1 = 0.35 and b2 = 0.25. Odd cases take a random direction and supply the
        // misses.
        Vector3<Real> d = (i % 2 == 0) ? target - o : this->RandomUnit();
        Wm4::IntrRay3Triangle3<Real> query(Ray3<Real>(o, d), tri);
        const bool bHit = query.Find();
        // Independent answer: meet the plane, then barycentric coordinates.
        const Wm4::Triangle3d triD = ToDouble(tri);
        const Vector3d n = (triD.V[1] - triD.V[0]).Cross(triD.V[2] - triD.V[0]);
        const double fDen = n.Dot(ToDouble(d));
        const double t = n.Dot(triD.V[0] - ToDouble(o)) / fDen;
        const Vector3d p = ToDouble(o) + ToDouble(d) * t;
        // The length of the cross product, which is twice the area of the triangle. The same
        // factor is in the numerators of b1 and b2, so it cancels.
        const double fArea = n.Length();
        const double b1 = (p - triD.V[0]).Cross(triD.V[2] - triD.V[0]).Dot(n) / (fArea * fArea);
        const double b2 = (triD.V[1] - triD.V[0]).Cross(p - triD.V[0]).Dot(n) / (fArea * fArea);
        // Cases closer than this to an edge or to the ray origin are not judged, because rounding,
        // above all in float, may decide them either way.
        const double fMargin = 1e-4;
        const bool bClearHit = t > fMargin && b1 > fMargin && b2 > fMargin && b1 + b2 < 1.0 - fMargin;
        const bool bClearMiss = t < -fMargin || b1 < -fMargin || b2 < -fMargin || b1 + b2 > 1.0 + fMargin;
        if (bClearHit) {
            ++nHits;
            ASSERT_TRUE(bHit) << "case " << i;
            EXPECT_NEAR(t, query.GetRayT(), 1e-4 * std::max(1.0, t));
            EXPECT_NEAR(b1, query.GetTriB1(), 1e-3);
            EXPECT_NEAR(b2, query.GetTriB2(), 1e-3);
        } else if (bClearMiss) {
            EXPECT_FALSE(bHit) << "case " << i;
        }
    }
    // The 250 even cases are aimed inside the triangle; the bound leaves room for some that fall
    // within the margin, yet fails if clear hits become rare.
    EXPECT_GT(nHits, 200);
}

TYPED_TEST(Wm4TriangleQueriesTest, DistancesAgreeWithMinimisationOracles)
{
    using Real = TypeParam;
    const double kTol = Tolerance<Real>::kDistance;
    for (int i = 0; i < 150; ++i) {
        const Triangle3<Real> tri = this->RandomTriangle();
        const Wm4::Triangle3d triD = ToDouble(tri);

        // Ray: the distance along the ray to the triangle is convex.
        const Ray3<Real> ray(this->RandomPoint(4.0), this->RandomUnit());
        Wm4::DistRay3Triangle3<Real> rayQuery(ray, tri);
        const double fRay = rayQuery.Get();
        // 20 is long enough. Origins lie within 4 * sqrt(3), about 6.9, of zero and triangle
        // points within 3.5 * sqrt(3), about 6.1, so the closest point on the ray is at most about
        // 13 away from its origin.
        const double fRayOracle = MinimiseConvex(
            [&](double t) { return PointTriangle(ToDouble(ray.Origin) + ToDouble(ray.Direction) * t, triD); }, 0.0, 20.0);
        EXPECT_NEAR(fRayOracle, fRay, kTol * 10) << "ray " << i;
        EXPECT_GE(rayQuery.GetRayParameter(), Real(0));
        // The distance alone could be right with wrong closest points. The weights must therefore
        // rebuild the point on the triangle, and the two points must be as far apart as the
        // distance says.
        const Vector3d vOnTriangle = triD.V[0] * rayQuery.GetTriangleBary(0) + triD.V[1] * rayQuery.GetTriangleBary(1) +
                                     triD.V[2] * rayQuery.GetTriangleBary(2);
        EXPECT_NEAR(0.0, (vOnTriangle - ToDouble(rayQuery.GetClosestPoint1())).Length(), kTol * 10);
        EXPECT_NEAR(fRay, (ToDouble(rayQuery.GetClosestPoint0()) - ToDouble(rayQuery.GetClosestPoint1())).Length(),
                    kTol * 10);

        // Segment.
        const Vector3<Real> a = this->RandomPoint(4.0), b = this->RandomPoint(4.0);
        Vector3<Real> dir = b - a;
        // Normalize returns the old length and turns dir into a unit vector. The segment is stored
        // as midpoint, unit direction and half length, so both results are needed.
        const Real fLength = dir.Normalize();
        const Segment3<Real> segment((a + b) * Real(0.5), dir, fLength * Real(0.5));
        Wm4::DistSegment3Triangle3<Real> segmentQuery(segment, tri);
        const double fSegment = segmentQuery.Get();
        // The oracle runs from a to b over [0, 1] and does not use the centre form, so a mistake
        // in that conversion would show up here.
        const double fSegmentOracle = MinimiseConvex(
            [&](double s) { return PointTriangle(ToDouble(a) + (ToDouble(b) - ToDouble(a)) * s, triD); }, 0.0, 1.0);
        EXPECT_NEAR(fSegmentOracle, fSegment, kTol * 10) << "segment " << i;
        // The parameter is measured from the midpoint and thus lies between -Extent and +Extent;
        // the factor allows for rounding at the ends.
        EXPECT_LE(std::fabs(segmentQuery.GetSegmentParameter()), segment.Extent * Real(1.0001));

        // Segment-segment.
        const Vector3<Real> c = this->RandomPoint(4.0), e = this->RandomPoint(4.0);
        Vector3<Real> dir2 = e - c;
        const Real fLength2 = dir2.Normalize();
        const Segment3<Real> segment2((c + e) * Real(0.5), dir2, fLength2 * Real(0.5));
        Wm4::DistSegment3Segment3<Real> pairQuery(segment, segment2);
        const double fPair = pairQuery.Get();
        const double fPairOracle = MinimiseConvex(
            [&](double s) { return PointSegment(ToDouble(a) + (ToDouble(b) - ToDouble(a)) * s, ToDouble(c), ToDouble(e)); },
            0.0, 1.0);
        EXPECT_NEAR(fPairOracle, fPair, kTol * 10) << "segment pair " << i;
        EXPECT_NEAR(fPair, (ToDouble(pairQuery.GetClosestPoint0()) - ToDouble(pairQuery.GetClosestPoint1())).Length(),
                    kTol * 10);

        // Triangle-triangle: nested minimisation over the first triangle.
        if (i % 5 == 0) {
            const Triangle3<Real> other = this->RandomTriangle();
            const Wm4::Triangle3d otherD = ToDouble(other);
            Wm4::DistTriangle3Triangle3<Real> triQuery(tri, other);
            const double fTri = triQuery.Get();
            // The weights u * (1 - v) and u * v cover the first triangle: u goes from V[0] to the
            // opposite edge and v slides along the slice, so u = v = 0.5 gives 0.25 and 0.25. At
            // fixed u the distance is convex in v, and its minimum over v is convex in u, so
            // golden sections work at both levels.
            const double fTriOracle = MinimiseConvex(
                [&](double u) {
                    return MinimiseConvex(
                        [&](double v) {
                            return PointTriangle(triD.V[0] + (triD.V[1] - triD.V[0]) * (u * (1.0 - v)) +
                                                     (triD.V[2] - triD.V[0]) * (u * v),
                                                 otherD);
                        },
                        0.0, 1.0);
                },
                0.0, 1.0);
            // Errors of two nested searches and of the query add up, hence the wider tolerance,
            // with a floor for a Real whose own tolerance is very small.
            EXPECT_NEAR(fTriOracle, fTri, std::max(kTol * 100, 1e-7)) << "triangles " << i;
        }
    }
}

}  // namespace
