// The 3-D Delaunay tetrahedralisation of the Wm4 layer: the tetrahedra fill
// the hull without overlap, no point lies inside a tetrahedron's
// circumsphere, the adjacency runs both ways across shared faces, point sets
// that span no volume give no tetrahedra, a scan's points on one sphere fill
// their hull, and a cancelled construction gives nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "wm4/Wm4ConvexHull3.h"
#include "wm4/Wm4Delaunay3.h"

namespace {

using Wm4::Vector3d;
using Wm4::Vector3f;

double SignedVolume(const Vector3d& a, const Vector3d& b, const Vector3d& c, const Vector3d& d)
{
    return (b - a).Dot((c - a).Cross(d - a)) / 6.0;
}

// A unit cube with its corners pushed a little off the sphere they share and
// a few inner points, so that the tetrahedralisation is unique.
std::vector<Vector3d> JitteredCube()
{
    std::vector<Vector3d> v;
    for (int k = 0; k < 8; ++k) {
        const double e = 0.013 * k;
        v.emplace_back((k & 1) ? 1.0 + e : -e, (k & 2) ? 1.0 - 0.5 * e : 0.3 * e, (k & 4) ? 1.0 + 0.7 * e : -e);
    }
    v.emplace_back(0.31, 0.42, 0.53);
    v.emplace_back(0.71, 0.22, 0.38);
    v.emplace_back(0.45, 0.81, 0.66);
    return v;
}

TEST(Wm4Delaunay3, TetrahedraFillTheHullAndKeepTheirSpheresEmpty)
{
    const std::vector<Vector3d> v = JitteredCube();
    const Wm4::Delaunay3<double> del(v, 1e-4);
    ASSERT_EQ(del.GetDimension(), 3);
    const int n = del.GetNumTetrahedra();
    ASSERT_GT(n, 0);
    ASSERT_EQ(del.GetAdjacencies().size(), del.GetIndices().size());

    double fVolume = 0;
    for (int t = 0; t < n; ++t) {
        std::array<Vector3d, 4> c;
        for (int j = 0; j < 4; ++j) {
            c[size_t(j)] = v[size_t(del.GetIndices()[size_t(4 * t + j)])];
        }
        const double fTet = std::fabs(SignedVolume(c[0], c[1], c[2], c[3]));
        EXPECT_GT(fTet, 1e-9) << "flat tetrahedron " << t;
        fVolume += fTet;

        // The circumcentre, from |x - c0|^2 = |x - cj|^2 for j = 1..3.
        const Vector3d a = c[1] - c[0], b = c[2] - c[0], d = c[3] - c[0];
        const Vector3d x = (a.Dot(a) * b.Cross(d) + b.Dot(b) * d.Cross(a) + d.Dot(d) * a.Cross(b)) /
                           (2.0 * a.Dot(b.Cross(d)));
        const double r2 = x.Dot(x);
        for (const Vector3d& p : v) {
            const Vector3d q = p - c[0] - x;
            EXPECT_GE(q.Dot(q), r2 * (1 - 1e-9)) << "a point lies inside the sphere of tetrahedron " << t;
        }
    }
    // Tetrahedra that fill the hull without overlap add up to its volume,
    // whatever order the points come in.
    std::vector<Vector3d> vReversed(v.rbegin(), v.rend());
    const Wm4::Delaunay3<double> again(vReversed, 1e-4);
    double fAgain = 0;
    for (int t = 0; t < again.GetNumTetrahedra(); ++t) {
        const int* i = &again.GetIndices()[size_t(4 * t)];
        fAgain += std::fabs(SignedVolume(vReversed[size_t(i[0])], vReversed[size_t(i[1])], vReversed[size_t(i[2])],
                                         vReversed[size_t(i[3])]));
    }
    EXPECT_NEAR(fVolume, fAgain, 1e-9);
    EXPECT_GT(fVolume, 0.9);

    // Adjacency: each neighbour lists this tetrahedron back and shares three
    // corners with it.
    for (int t = 0; t < n; ++t) {
        for (int j = 0; j < 4; ++j) {
            const int u = del.GetAdjacencies()[size_t(4 * t + j)];
            if (u < 0) {
                continue;
            }
            ASSERT_LT(u, n);
            const auto back = del.GetAdjacencies().begin() + 4 * u;
            EXPECT_NE(std::find(back, back + 4, t), back + 4) << t << " -> " << u;
            int nShared = 0;
            for (int a = 0; a < 4; ++a) {
                for (int b = 0; b < 4; ++b) {
                    nShared += del.GetIndices()[size_t(4 * t + a)] == del.GetIndices()[size_t(4 * u + b)] ? 1 : 0;
                }
            }
            EXPECT_EQ(nShared, 3) << t << " -> " << u;
        }
    }
}

struct FlatCase
{
    const char* pName;
    std::vector<Vector3f> vPoints;
    int nDimension;
};

class Delaunay3FlatTest : public ::testing::TestWithParam<FlatCase>
{
};

TEST_P(Delaunay3FlatTest, GivesNoTetrahedra)
{
    const FlatCase& c = GetParam();
    const Wm4::Delaunay3<float> del(c.vPoints, 1e-4f);
    EXPECT_EQ(del.GetDimension(), c.nDimension);
    EXPECT_EQ(del.GetNumTetrahedra(), 0);
    EXPECT_TRUE(del.GetIndices().empty());
    EXPECT_TRUE(del.GetAdjacencies().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Delaunay3FlatTest,
    ::testing::Values(FlatCase{"Coplanar", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5f, 0.3f, 0}}, 2},
                      FlatCase{"Collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}, 1},
                      FlatCase{"Coincident", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, 0},
                      FlatCase{"TooFew", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0}),
    [](const ::testing::TestParamInfo<FlatCase>& info) { return info.param.pName; });

TEST(Wm4Delaunay3, RepeatedPointsAreTakenOnce)
{
    std::vector<Vector3f> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}};
    const Wm4::Delaunay3<float> del(v, 1e-4f);
    ASSERT_EQ(del.GetDimension(), 3);
    ASSERT_EQ(del.GetNumTetrahedra(), 1);
    std::vector<int> vCorners(del.GetIndices().begin(), del.GetIndices().end());
    std::sort(vCorners.begin(), vCorners.end());
    EXPECT_EQ(vCorners, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(del.GetAdjacencies(), (std::vector<int>{-1, -1, -1, -1}));
}

// A scan of a sphere: regular rings of points, every one on the same sphere
// (the worst case for the in-sphere test: every test among them is a tie).
std::vector<Vector3f> ScannedSphere(int nRings, int nSegments)
{
    std::vector<Vector3f> v = {{0, 0, -5}, {0, 0, 5}};
    const double dPi = 3.14159265358979323846;
    for (int r = 1; r < nRings; ++r) {
        for (int s = 0; s < nSegments; ++s) {
            const double a = dPi * r / nRings, b = 2.0 * dPi * s / nSegments;
            v.emplace_back(float(5 * std::sin(a) * std::cos(b)), float(5 * std::sin(a) * std::sin(b)),
                           float(-5 * std::cos(a)));
        }
    }
    return v;
}

TEST(Wm4Delaunay3, PointsOfAScanOnOneSphereFillTheirHull)
{
    const std::vector<Vector3f> v = ScannedSphere(40, 60);
    const Wm4::Delaunay3<float> del(v, 1e-4f);
    ASSERT_EQ(del.GetDimension(), 3);
    const int n = del.GetNumTetrahedra();
    ASSERT_GT(n, 0);
    auto At = [&v](int i) { return Vector3d(v[size_t(i)][0], v[size_t(i)][1], v[size_t(i)][2]); };
    double fVolume = 0;
    std::vector<bool> vUsed(v.size(), false);
    for (int t = 0; t < n; ++t) {
        const int* c = &del.GetIndices()[size_t(4 * t)];
        const double fTet = std::fabs(SignedVolume(At(c[0]), At(c[1]), At(c[2]), At(c[3])));
        EXPECT_GT(fTet, 0.0) << "flat tetrahedron " << t;
        fVolume += fTet;
        for (int j = 0; j < 4; ++j) {
            vUsed[size_t(c[j])] = true;
            const int u = del.GetAdjacencies()[size_t(4 * t + j)];
            if (u >= 0) {
                const auto back = del.GetAdjacencies().begin() + 4 * u;
                ASSERT_NE(std::find(back, back + 4, t), back + 4) << t << " -> " << u;
            }
        }
    }
    // Every point is a corner of the hull, so of some tetrahedron; and the
    // tetrahedra make up the hull's volume, without gaps or overlaps.
    EXPECT_EQ(std::count(vUsed.begin(), vUsed.end(), false), 0);
    const Wm4::ConvexHull3<float> hull(v, 1e-4f);
    ASSERT_EQ(hull.GetDimension(), 3);
    double fHullVolume = 0;
    for (int t = 0; t < hull.GetNumTriangles(); ++t) {
        const int* c = &hull.GetIndices()[size_t(3 * t)];
        fHullVolume += SignedVolume(Vector3d::ZERO, At(c[0]), At(c[1]), At(c[2]));
    }
    EXPECT_GT(fHullVolume, 0.9 * 4.0 / 3.0 * 3.14159265 * 125);
    EXPECT_NEAR(fVolume, fHullVolume, 1e-9 * fHullVolume);
}

TEST(Wm4Delaunay3, ACancelledConstructionGivesNoTetrahedra)
{
    const std::vector<Vector3f> v = ScannedSphere(100, 60);
    int nAsked = 0;
    const Wm4::Delaunay3<float> del(v, 1e-4f, [&nAsked] { return ++nAsked > 0; });
    EXPECT_GT(nAsked, 0);
    EXPECT_TRUE(del.IsCancelled());
    EXPECT_EQ(del.GetNumTetrahedra(), 0);
    EXPECT_TRUE(del.GetAdjacencies().empty());
    const Wm4::Delaunay3<float> finished(v, 1e-4f, [] { return false; });
    EXPECT_FALSE(finished.IsCancelled());
    EXPECT_GT(finished.GetNumTetrahedra(), 0);
}

}  // namespace
