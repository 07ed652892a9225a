// The Wm4 cylinder, sphere and box fits and the 3-D convex hull, pinned on
// point sets whose answers are known.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "wm4/Wm4ApprFits3.h"

namespace {

using Wm4::Vector3d;

std::vector<Vector3d> CylinderPoints(double r, double h, int nRings, int nPerRing)
{
    std::vector<Vector3d> v;
    for (int j = 0; j <= nRings; ++j) {
        for (int i = 0; i < nPerRing; ++i) {
            const double t = 2.0 * M_PI * i / nPerRing;
            v.emplace_back(3.0 + r * std::cos(t), r * std::sin(t), -1.0 + h * j / nRings);
        }
    }
    return v;
}

TEST(Wm4ApprFits, CylinderGivesCentreAxisRadiusAndHeight)
{
    const std::vector<Vector3d> v = CylinderPoints(2.0, 10.0, 20, 32);
    Vector3d C, A;
    double r = 0.0, h = 0.0;
    Wm4::CylinderFit3(int(v.size()), v.data(), C, A, r, h, false);
    EXPECT_NEAR(r, 2.0, 1e-6);
    EXPECT_NEAR(h, 10.0, 1e-6);
    EXPECT_NEAR(std::fabs(A[2]), 1.0, 1e-9);
    EXPECT_LT((C - Vector3d(3.0, 0.0, 4.0)).Length(), 1e-6);

    // Seeded with the answer, it stays there.
    Vector3d C2(3.0, 0.0, 4.0), A2(0.0, 0.0, 1.0);
    double r2 = 2.0, h2 = 10.0;
    Wm4::CylinderFit3(int(v.size()), v.data(), C2, A2, r2, h2, true);
    EXPECT_NEAR(r2, 2.0, 1e-6);
    EXPECT_NEAR(std::fabs(A2[2]), 1.0, 1e-9);
}

TEST(Wm4ApprFits, SpheresFromACapOfPoints)
{
    std::vector<Vector3d> v;
    for (int j = 1; j <= 6; ++j) {
        for (int i = 0; i < 16; ++i) {
            const double phi = 0.25 * j, t = 2.0 * M_PI * i / 16;
            v.emplace_back(1.0 + 5.0 * std::sin(phi) * std::cos(t), -2.0 + 5.0 * std::sin(phi) * std::sin(t),
                           0.5 + 5.0 * std::cos(phi));
        }
    }
    Wm4::Sphere3d sphere;
    EXPECT_TRUE(Wm4::SphereFit3(int(v.size()), v.data(), 50, sphere));
    EXPECT_LT((sphere.Center - Vector3d(1.0, -2.0, 0.5)).Length(), 1e-6);
    EXPECT_NEAR(sphere.Radius, 5.0, 1e-6);
    Vector3d C;
    double r = 0.0;
    Wm4::QuadraticSphereFit3(int(v.size()), v.data(), C, r);
    EXPECT_LT((C - Vector3d(1.0, -2.0, 0.5)).Length(), 1e-6);
    EXPECT_NEAR(r, 5.0, 1e-6);
}

TEST(Wm4ApprFits, BoxesOfATurnedBlock)
{
    // The corners and inner points of a 6 x 4 x 2 block turned 30 degrees about z.
    const double c = std::cos(M_PI / 6.0), s = std::sin(M_PI / 6.0);
    const Vector3d U(c, s, 0.0), V(-s, c, 0.0), W(0.0, 0.0, 1.0), O(1.0, 2.0, 3.0);
    std::vector<Vector3d> v;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    for (int k = 0; k < 8; ++k) {
        v.push_back(O + U * ((k & 1) ? 3.0 : -3.0) + V * ((k & 2) ? 2.0 : -2.0) + W * ((k & 4) ? 1.0 : -1.0));
    }
    for (int k = 0; k < 200; ++k) {
        v.push_back(O + U * (3.0 * d(rng)) + V * (2.0 * d(rng)) + W * d(rng));
    }
    const Wm4::Box3d aligned = Wm4::ContAlignedBox(int(v.size()), v.data());
    EXPECT_EQ(aligned.Axis[0], Vector3d(1.0, 0.0, 0.0));
    EXPECT_NEAR(aligned.Extent[0], 3.0 * c + 2.0 * s, 1e-12);
    EXPECT_NEAR(aligned.Extent[2], 1.0, 1e-12);
    EXPECT_LT((aligned.Center - O).Length(), 1e-12);

    const Wm4::Box3d minBox = Wm4::ContMinBox(int(v.size()), v.data(), 1e-4);
    // Half extents 3, 2 and 1.
    EXPECT_NEAR(minBox.Extent[0] * minBox.Extent[1] * minBox.Extent[2], 6.0, 1e-6);
    EXPECT_LT((minBox.Center - O).Length(), 1e-6);

    // The Gaussian box contains every point.
    const Wm4::Box3d gauss = Wm4::ContOrientedBox(int(v.size()), v.data());
    for (const Vector3d& p : v) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(std::fabs((p - gauss.Center).Dot(gauss.Axis[k])), gauss.Extent[k] + 1e-9);
        }
    }
}

TEST(Wm4ApprFits, HullOfACubeWithInnerPoints)
{
    std::vector<Vector3d> v;
    for (int k = 0; k < 8; ++k) {
        v.emplace_back((k & 1) ? 1.0 : -1.0, (k & 2) ? 1.0 : -1.0, (k & 4) ? 1.0 : -1.0);
    }
    v.emplace_back(0.1, 0.2, 0.3);
    v.emplace_back(-0.5, 0.0, 0.4);
    const Wm4::ConvexHull3<double> hull(v, 1e-4);
    EXPECT_EQ(hull.GetDimension(), 3);
    EXPECT_EQ(hull.GetNumTriangles(), 12);
    const std::set<int> used(hull.GetIndices().begin(), hull.GetIndices().end());
    EXPECT_EQ(used, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Outward winding: every face's normal points away from the centre.
    for (int t = 0; t < hull.GetNumTriangles(); ++t) {
        const Vector3d& a = v[size_t(hull.GetIndices()[size_t(3 * t)])];
        const Vector3d& b = v[size_t(hull.GetIndices()[size_t(3 * t + 1)])];
        const Vector3d& c = v[size_t(hull.GetIndices()[size_t(3 * t + 2)])];
        EXPECT_GT((b - a).Cross(c - a).Dot(a + b + c), 0.0);
    }

    // Coplanar points have no 3-D hull and no triangles.
    const std::vector<Vector3d> flat = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5, 0.5, 0}};
    const Wm4::ConvexHull3<double> none(flat, 1e-4);
    EXPECT_EQ(none.GetDimension(), 2);
    EXPECT_EQ(none.GetNumTriangles(), 0);
    // Too few points and an empty set.
    EXPECT_EQ(Wm4::ConvexHull3<double>(std::vector<Vector3d>(), 1e-4).GetNumTriangles(), 0);

    // Corners given again (a broken download's duplicated vertices) answer
    // with their first index.
    std::vector<Vector3d> vTwice(v);
    vTwice.insert(vTwice.end(), v.begin(), v.begin() + 8);
    const Wm4::ConvexHull3<double> again(vTwice, 1e-4);
    EXPECT_EQ(again.GetNumTriangles(), 12);
    EXPECT_EQ(std::set<int>(again.GetIndices().begin(), again.GetIndices().end()), used);
}

TEST(Wm4ApprFits, HullOfASphereWedgeKeepsEveryPointInside)
{
    // A longitude wedge of a fine latitude-longitude sphere, as one face
    // group of a scan: long runs of points in one plane, where plain float
    // tests disagree.
    std::vector<Wm4::Vector3f> v;
    const double dPi = 3.14159265358979323846;
    for (int r = 1; r < 180; ++r) {
        for (int s = 0; s <= 6; ++s) {
            const double a = dPi * r / 180, b = 2.0 * dPi * s / 280;
            v.emplace_back(float(10 * std::sin(a) * std::cos(b)), float(10 * std::sin(a) * std::sin(b)),
                           float(-10 * std::cos(a)));
        }
    }
    const Wm4::ConvexHull3<float> hull(v, 1e-4f);
    ASSERT_EQ(hull.GetDimension(), 3);
    ASSERT_GT(hull.GetNumTriangles(), 0);
    for (int t = 0; t < hull.GetNumTriangles(); ++t) {
        const Wm4::Vector3f& a = v[size_t(hull.GetIndices()[size_t(3 * t)])];
        const Wm4::Vector3f& b = v[size_t(hull.GetIndices()[size_t(3 * t + 1)])];
        const Wm4::Vector3f& c = v[size_t(hull.GetIndices()[size_t(3 * t + 2)])];
        const Wm4::Vector3f n = (b - a).Cross(c - a);
        for (const Wm4::Vector3f& p : v) {
            EXPECT_LE(n.Dot(p - a), 1e-3f * n.Length()) << "a point lies outside hull face " << t;
        }
    }
}

TEST(Wm4ApprFits, EmptyInputLeavesOutputsAlone)
{
    Vector3d C(1.0, 2.0, 3.0), A(0.0, 0.0, 1.0);
    double r = 7.0, h = 8.0;
    EXPECT_EQ(Wm4::CylinderFit3<double>(0, nullptr, C, A, r, h, false), 0.0);
    EXPECT_EQ(r, 7.0);
    Wm4::Sphere3d sphere(Vector3d(1.0, 1.0, 1.0), 2.0);
    EXPECT_FALSE(Wm4::SphereFit3<double>(0, nullptr, 50, sphere));
    EXPECT_EQ(sphere.Radius, 2.0);
    EXPECT_EQ(Wm4::ContMinBox<double>(0, nullptr, 1e-4).Extent[0], 0.0);
}

}  // namespace
