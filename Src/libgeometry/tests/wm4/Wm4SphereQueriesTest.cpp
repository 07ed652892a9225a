// The ray-sphere intersection of the Wm4 layer: hand cases of every kind of
// answer, and seeded random rays whose points must lie on both the ray and the
// sphere, for float and double.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "Tolerance.h"
#include "wm4/Wm4IntrRay3Sphere3.h"

namespace {

using testsupport::Tolerance;
using Wm4::Vector3;
using Wm4::Vector3d;

template <class Real>
Vector3<Real> V3(const Vector3d& v)
{
    return Vector3<Real>(Real(v[0]), Real(v[1]), Real(v[2]));
}

template <class Real>
class Wm4IntrRay3Sphere3Test : public ::testing::Test
{
protected:
    static constexpr double kTol = Tolerance<Real>::kLength;
};
using RealTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(Wm4IntrRay3Sphere3Test, RealTypes);

// A sphere of radius 2 about (1, 2, 3); every ray has a unit direction.
TYPED_TEST(Wm4IntrRay3Sphere3Test, HandCases)
{
    using Real = TypeParam;
    struct Case
    {
        const char* szName;
        Vector3d kOrigin, kDirection;
        int iQuantity;
        double afT[2];
    };
    const Case aCases[] = {
        {"through the centre", {-4, 2, 3}, {1, 0, 0}, 2, {3, 7}},
        {"off centre, two points", {1, 3, -5}, {0, 0, 1}, 2, {8 - std::sqrt(3.0), 8 + std::sqrt(3.0)}},
        {"pointing away", {-4, 2, 3}, {-1, 0, 0}, 0, {}},
        {"passing beside", {-4, 4.5, 3}, {1, 0, 0}, 0, {}},
        {"touching", {-4, 4, 3}, {1, 0, 0}, 1, {5, 0}},
        {"from inside", {1, 2, 3}, {0, 1, 0}, 1, {2, 0}},
        {"from inside, off centre", {2, 2, 3}, {-1, 0, 0}, 1, {3, 0}},
        {"from the surface outward", {3, 2, 3}, {1, 0, 0}, 1, {0, 0}},
    };
    const Wm4::Sphere3<Real> kSphere(V3<Real>(Vector3d(1, 2, 3)), Real(2));
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        const Wm4::Ray3<Real> kRay(V3<Real>(c.kOrigin), V3<Real>(c.kDirection));
        Wm4::IntrRay3Sphere3<Real> kTest(kRay, kSphere);
        EXPECT_EQ(c.iQuantity > 0, kTest.Test());

        Wm4::IntrRay3Sphere3<Real> kFind(kRay, kSphere);
        EXPECT_EQ(c.iQuantity > 0, kFind.Find());
        ASSERT_EQ(c.iQuantity, kFind.GetQuantity());
        for (int i = 0; i < c.iQuantity; ++i) {
            EXPECT_NEAR(c.afT[i], kFind.GetRayParameter(i), this->kTol) << "point " << i;
            const Vector3d kExpected = c.kOrigin + c.afT[i] * c.kDirection;
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(kExpected[k], kFind.GetPoint(i)[k], this->kTol) << "point " << i;
            }
        }
    }
}

// Random rays aimed near the sphere: the answer agrees with the distance from
// the centre to the ray, and every point lies on the ray and on the sphere.
TYPED_TEST(Wm4IntrRay3Sphere3Test, PointsLieOnTheRayAndTheSphere)
{
    using Real = TypeParam;
    std::mt19937 generator(20240607);
    std::uniform_real_distribution<double> coordinate(-5.0, 5.0);
    int nHits = 0;
    int nMisses = 0;
    for (int n = 0; n < 1000; ++n) {
        const Vector3d kCenter(coordinate(generator), coordinate(generator), coordinate(generator));
        const double fRadius = 0.5 + std::fabs(coordinate(generator)) * 0.5;
        const Vector3d kOrigin(coordinate(generator), coordinate(generator), coordinate(generator));
        const Vector3d kAim = kCenter + Vector3d(coordinate(generator), coordinate(generator), coordinate(generator)) *
                                            (fRadius / 5.0) * 2.0;
        Vector3d kDirection = kAim - kOrigin;
        if (kDirection.Normalize() < 1e-3) {
            continue;
        }
        const Wm4::Ray3<Real> kRay(V3<Real>(kOrigin), V3<Real>(kDirection));
        const Wm4::Sphere3<Real> kSphere(V3<Real>(kCenter), Real(fRadius));
        Wm4::IntrRay3Sphere3<Real> kQuery(kRay, kSphere);
        const bool bFound = kQuery.Find();

        // The oracle: the nearest point of the ray to the centre.
        const Vector3d kDiff = kCenter - kOrigin;
        const double fAlong = std::max(0.0, kDiff.Dot(kDirection));
        const double fClosest = (kOrigin + fAlong * kDirection - kCenter).Length();
        if (std::fabs(fClosest - fRadius) < 1e-3) {
            continue;  // too close to touching to tell in float
        }
        EXPECT_EQ(fClosest < fRadius, bFound) << "case " << n;
        (bFound ? nHits : nMisses)++;
        for (int i = 0; i < kQuery.GetQuantity(); ++i) {
            const Vector3d kPoint(kQuery.GetPoint(i)[0], kQuery.GetPoint(i)[1], kQuery.GetPoint(i)[2]);
            const double fT = double(kQuery.GetRayParameter(i));
            const double fScale = 10.0 * this->kTol * (1.0 + fT);
            EXPECT_GE(fT, -fScale) << "case " << n;
            EXPECT_NEAR(fRadius, (kPoint - kCenter).Length(), fScale) << "case " << n;
            EXPECT_NEAR(0.0, (kOrigin + fT * kDirection - kPoint).Length(), fScale) << "case " << n;
        }
        if (kQuery.GetQuantity() == 2) {
            EXPECT_LT(kQuery.GetRayParameter(0), kQuery.GetRayParameter(1)) << "case " << n;
        }
    }
    EXPECT_GT(nHits, 100);
    EXPECT_GT(nMisses, 100);
}

}  // namespace
