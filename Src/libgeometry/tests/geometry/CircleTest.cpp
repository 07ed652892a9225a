// The circle's nearest-point queries against point and ray, checked against
// dense sampling of the circle, and its ray pick.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/Circle.h"

namespace xgm {
namespace {

using Wm4::Vector3d;
using Wm4::Vector3f;

TEST(CircleTest, NormalAlongMinusZTurnsHalfAboutX)
{
    const Circle circle(Vector3f(1, 2, 3), Vector3f(0, 0, -1), 2.0f, 5.0f);
    EXPECT_EQ(circle.GetU(), Vector3f(1, 0, 0));
    EXPECT_NEAR(circle.GetV()[0], 0.0f, 1e-6f);
    EXPECT_NEAR(circle.GetV()[1], -1.0f, 1e-6f);
    EXPECT_NEAR(circle.GetV()[2], 0.0f, 1e-6f);
    EXPECT_EQ(circle.GetNormal(), Vector3f(0, 0, -1));
}

TEST(CircleTest, NormalIsKeptUnnormalisedAndAxesFollowIt)
{
    const Circle circle(Vector3f(0, 0, 0), Vector3f(3, 0, 0), 1.0f, 5.0f);
    EXPECT_EQ(circle.GetNormal(), Vector3f(3, 0, 0));
    EXPECT_NEAR(circle.GetU().Dot(Vector3f(1, 0, 0)), 0.0f, 1e-6f);
    EXPECT_NEAR(circle.GetV().Dot(Vector3f(1, 0, 0)), 0.0f, 1e-6f);
    EXPECT_NEAR(circle.GetU().Cross(circle.GetV()).Dot(Vector3f(1, 0, 0)), 1.0f, 1e-6f);
}

TEST(CircleTest, NearestPointOfTheCentreLiesOnTheCircle)
{
    const Circle circle(Vector3f(1, 1, 1), Vector3f(0, 1, 0), 2.5f, 5.0f);
    Vector3f q;
    float fDistance = 0.0f;
    circle.NearestPoint(Vector3f(1, 1, 1), q, fDistance);
    EXPECT_NEAR(fDistance, 2.5f, 1e-6f);
    EXPECT_NEAR((q - Vector3f(1, 1, 1)).Length(), 2.5f, 1e-5f);
    EXPECT_NEAR(q[1], 1.0f, 1e-6f);
}

TEST(CircleTest, RayWhoseNearestLinePointIsBehindItMisses)
{
    const Circle circle(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 1.0f, 5.0f);
    // The line passes through the circle point (1, 0, 0); the ray starts beyond
    // it and points away.
    const Wm4::Ray3f ray(Vector3f(1, 0, 5), Vector3f(0, 0, 1));
    Vector3f q(7, 7, 7);
    float t = -3.0f, fDistance = 0.0f;
    circle.NearestPointToRay(ray, q, t, fDistance);
    EXPECT_EQ(fDistance, FLT_MAX);
    EXPECT_EQ(q, Vector3f(7, 7, 7));
    EXPECT_EQ(t, -3.0f);

    Circle pickable(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 1.0f, 5.0f);
    Vector3f p;
    EXPECT_FALSE(pickable.HitTest(ray, p, t, fDistance, 1.0f));
    // The opposite ray sees the same point in front of it.
    const Wm4::Ray3f towards(Vector3f(1, 0, 5), Vector3f(0, 0, -1));
    circle.NearestPointToRay(towards, q, t, fDistance);
    EXPECT_NEAR(fDistance, 0.0f, 1e-5f);
    EXPECT_NEAR((q - Vector3f(1, 0, 0)).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR(t, 0.0f, 1e-5f);  // (origin + 5 d) . d, the point (1, 0, 0) along d
}

TEST(CircleTest, HitTestAcceptsDistancesBelowFiveWidths)
{
    Circle circle(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 1.0f, 5.0f);
    Vector3f p;
    float t = 0.0f, fDistance = 0.0f;
    // Passes 0.4 outside the circle point (1, 0, 0).
    const Wm4::Ray3f ray(Vector3f(1.4f, 0, 5), Vector3f(0, 0, -1));
    EXPECT_TRUE(circle.HitTest(ray, p, t, fDistance, 0.1f));
    EXPECT_NEAR(fDistance, 0.4f, 1e-5f);
    EXPECT_NEAR((p - Vector3f(1.4f, 0, 0)).Length(), 0.0f, 1e-5f);
    EXPECT_FALSE(circle.HitTest(ray, p, t, fDistance, 0.07f));
}

// For random rays, the reported nearest distance matches the smallest
// distance from the ray's line to 10^5 circle samples, the reported point
// lies on the circle at that distance from the line, and rays whose nearest
// line point lies behind their origin miss.
TEST(CircleTest, NearestPointToRayMatchesDenseSampling)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> coord(-3.0, 3.0);
    std::normal_distribution<double> gauss(0.0, 1.0);

    const Vector3f vCenter(0.25f, -0.5f, 0.75f);
    const Vector3f vNormal(0.3f, -0.5f, 0.8f);
    const float fRadius = 1.5f;
    const Circle circle(vCenter, vNormal, fRadius, 5.0f);

    // The samples as three flat coordinate arrays: the search below runs 10^9 times.
    const int nSamples = 100000;
    std::vector<double> vX(nSamples), vY(nSamples), vZ(nSamples);
    for (int i = 0; i < nSamples; ++i) {
        const double a = 2.0 * M_PI * double(i) / double(nSamples);
        const Vector3f& u = circle.GetU();
        const Vector3f& v = circle.GetV();
        vX[size_t(i)] = double(vCenter[0]) + double(fRadius) * (std::cos(a) * u[0] + std::sin(a) * v[0]);
        vY[size_t(i)] = double(vCenter[1]) + double(fRadius) * (std::cos(a) * u[1] + std::sin(a) * v[1]);
        vZ[size_t(i)] = double(vCenter[2]) + double(fRadius) * (std::cos(a) * u[2] + std::sin(a) * v[2]);
    }
    const double* pX = vX.data();
    const double* pY = vY.data();
    const double* pZ = vZ.data();

    int nHits = 0, nMisses = 0;
    for (int nRay = 0; nRay < 10000; ++nRay) {
        Vector3d o(coord(rng), coord(rng), coord(rng));
        Vector3d d(gauss(rng), gauss(rng), gauss(rng));
        d.Normalize();
        const Wm4::Ray3f ray{Vector3f{float(o[0]), float(o[1]), float(o[2])},
                             Vector3f{float(d[0]), float(d[1]), float(d[2])}};
        const Vector3d od(ray.Origin[0], ray.Origin[1], ray.Origin[2]);
        Vector3d dd(ray.Direction[0], ray.Direction[1], ray.Direction[2]);
        dd.Normalize();

        double fBest = 1e300, fBestParameter = 0.0;
        int nBest = 0;
        const double ox = od[0], oy = od[1], oz = od[2], dx = dd[0], dy = dd[1], dz = dd[2];
        for (int i = 0; i < nSamples; ++i) {
            const double wx = pX[i] - ox, wy = pY[i] - oy, wz = pZ[i] - oz;
            const double t = wx * dx + wy * dy + wz * dz;
            const double fSqr = wx * wx + wy * wy + wz * wz - t * t;
            if (fSqr < fBest) {
                fBest = fSqr;
                fBestParameter = t;
                nBest = i;
            }
        }
        const double fSampled = std::sqrt(std::max(fBest, 0.0));
        // The sampled minimum refined between its two neighbours (a ray that
        // crosses the circle is up to half a sample spacing from every sample).
        auto LineDistance = [&](double a) {
            Vector3d s;
            for (int k = 0; k < 3; ++k) {
                s[k] = double(vCenter[k]) +
                       double(fRadius) * (std::cos(a) * circle.GetU()[k] + std::sin(a) * circle.GetV()[k]);
            }
            const Vector3d w = s - od;
            return std::sqrt(std::max(w.SquaredLength() - w.Dot(dd) * w.Dot(dd), 0.0));
        };
        double a0 = 2.0 * M_PI * double(nBest - 1) / double(nSamples);
        double a1 = 2.0 * M_PI * double(nBest + 1) / double(nSamples);
        for (int nStep = 0; nStep < 100; ++nStep) {
            const double m0 = a0 + (a1 - a0) / 3.0, m1 = a1 - (a1 - a0) / 3.0;
            if (LineDistance(m0) < LineDistance(m1)) {
                a1 = m1;
            } else {
                a0 = m0;
            }
        }
        const double fRefined = std::min(fSampled, LineDistance(0.5 * (a0 + a1)));

        Vector3f q;
        float t = 0.0f, fDistance = 0.0f;
        circle.NearestPointToRay(ray, q, t, fDistance);
        if (fBestParameter < -1e-3) {
            EXPECT_EQ(fDistance, FLT_MAX) << "ray " << nRay;
            ++nMisses;
            continue;
        }
        if (fBestParameter < 1e-3) {
            continue;  // the nearest line point is at the origin: either answer holds
        }
        ++nHits;
        ASSERT_NE(fDistance, FLT_MAX) << "ray " << nRay;
        // Never farther than the sampled minimum, and at the refined one.
        EXPECT_LE(double(fDistance), fSampled + 1e-6) << "ray " << nRay;
        EXPECT_NEAR(double(fDistance), fRefined, 1e-6) << "ray " << nRay;
        // The point lies on the circle, at the reported distance from the line.
        const Vector3d qd(q[0], q[1], q[2]);
        const Vector3d c(vCenter[0], vCenter[1], vCenter[2]);
        EXPECT_NEAR((qd - c).Length(), double(fRadius), 1e-5);
        const Vector3d w = qd - od;
        const double fLine = std::sqrt(std::max(w.SquaredLength() - w.Dot(dd) * w.Dot(dd), 0.0));
        EXPECT_NEAR(fLine, fRefined, 1e-5) << "ray " << nRay;
    }
    EXPECT_GT(nHits, 1000);
    EXPECT_GT(nMisses, 1000);
}

}  // namespace
}  // namespace xgm
