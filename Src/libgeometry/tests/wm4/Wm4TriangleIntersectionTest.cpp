// The triangle-triangle intersection of the Wm4 layer: hand cases of every
// kind of answer (crossing, touching, coplanar, degenerate, a cut through a
// corner), and seeded random pairs whose reported points must lie on both
// triangles, for float and double.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "wm4/Wm4DistVector3Triangle3.h"
#include "wm4/Wm4IntrTriangle3Triangle3.h"

namespace {

using Wm4::Triangle3;
using Wm4::Vector3;

// a and b hold one corner per row as x, y, z. They are kept in double and narrowed by Tri, so one
// table serves both float and double.
struct TriTriCase
{
    const char* pName;
    double a[3][3];
    double b[3][3];
    bool bIntersect;
    // Zero on the coplanar hits: an overlap within one plane counts as an intersection but comes
    // without points.
    int nQuantity;     // points reported
    // Compared with IsCoplanar only when bIntersect is true, so its value in a row that misses has
    // no effect on the checks.
    bool bCoplanar;
};

// In "plane through a corner", b lies in the plane x = y and meets z = 0 from (0, 0, 0) to (-1,
// -1, 0), so it shares only the origin with a. In the degenerate row the collapsed a does pass
// through b at (0.5, 0, 0), yet the answer is false: a triangle without area counts as no
// intersection.
const TriTriCase kCases[] = {
    {"crossing", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0.3, 0.3, -1}, {0.3, 0.3, 1}, {0.8, 0.3, 0}}, true, 2, false},
    {"apart", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 0, 5}, {2, 0, 5}, {0, 2, 5}}, false, 0, false},
    {"corner on the interior", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0.5, 0.5, 0}, {0.5, 0.5, 1}, {1, 0.5, 1}}, true, 1,
     false},
    {"shared edge, folded", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 0, 0}, {2, 0, 0}, {1, -1, 1}}, true, 2, false},
    {"plane through a corner", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 0, -1}, {0, 0, 1}, {-1, -1, 0}}, true, 1, false},
    {"coplanar overlap", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0.5, 0.5, 0}, {3, 0.5, 0}, {0.5, 3, 0}}, true, 0, true},
    {"coplanar, one inside the other", {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {{0.5, 0.5, 0}, {1, 0.5, 0}, {0.5, 1, 0}},
     true, 0, true},
    {"coplanar apart", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{2, 2, 0}, {3, 2, 0}, {2, 3, 0}}, false, 0, true},
    {"degenerate (no area)", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0.5, -1, -1}, {0.5, 1, -1}, {0.5, 0, 1}}, false, 0,
     false},
};

template <class Real>
Triangle3<Real> Tri(const double v[3][3])
{
    return Triangle3<Real>(Vector3<Real>(Real(v[0][0]), Real(v[0][1]), Real(v[0][2])),
                           Vector3<Real>(Real(v[1][0]), Real(v[1][1]), Real(v[1][2])),
                           Vector3<Real>(Real(v[2][0]), Real(v[2][1]), Real(v[2][2])));
}

template <class Real>
void CheckCases()
{
    for (const TriTriCase& c : kCases) {
        for (int nSwap = 0; nSwap < 2; ++nSwap) {
            // Each row runs in both argument orders, because the answer and the point count must
            // not depend on which triangle comes first.
            Wm4::IntrTriangle3Triangle3<Real> query(Tri<Real>(nSwap ? c.b : c.a), Tri<Real>(nSwap ? c.a : c.b));
            EXPECT_EQ(query.Find(), c.bIntersect) << c.pName << " swap " << nSwap;
            EXPECT_EQ(query.Test(), c.bIntersect) << c.pName << " swap " << nSwap;
            EXPECT_EQ(query.GetQuantity(), c.nQuantity) << c.pName << " swap " << nSwap;
            if (c.bIntersect) {
                EXPECT_EQ(query.IsCoplanar(), c.bCoplanar) << c.pName;
            }
            // Cleared only after the checks above, which need coplanar overlaps to count by
            // default. From here on those rows turn false and the others keep their answer.
            query.ReportCoplanarIntersections = false;
            EXPECT_EQ(query.Find(), c.bIntersect && !c.bCoplanar) << c.pName << " (coplanar not reported)";
        }
    }
}

TEST(Wm4IntrTriangle3Triangle3Test, HandCasesFloat) { CheckCases<float>(); }
TEST(Wm4IntrTriangle3Triangle3Test, HandCasesDouble) { CheckCases<double>(); }

TEST(Wm4IntrTriangle3Triangle3Test, CrossingSegmentIsTheExpectedOne)
{
    Wm4::IntrTriangle3Triangle3d query(Tri<double>(kCases[0].a), Tri<double>(kCases[0].b));
    ASSERT_TRUE(query.Find());
    ASSERT_EQ(query.GetQuantity(), 2);
    // b crosses z = 0 along y = 0.3 from x = 0.3 to x = 0.8.
    const double x0 = std::fmin(query.GetPoint(0)[0], query.GetPoint(1)[0]);
    // Taking the smaller and the larger x keeps the test valid whichever end of the segment is
    // reported first.
    const double x1 = std::fmax(query.GetPoint(0)[0], query.GetPoint(1)[0]);
    EXPECT_NEAR(x0, 0.3, 1e-12);
    EXPECT_NEAR(x1, 0.8, 1e-12);
    EXPECT_NEAR(query.GetPoint(0)[1], 0.3, 1e-12);
    EXPECT_NEAR(query.GetPoint(1)[2], 0.0, 1e-12);
}

// Gives zero, up to rounding, for a point on the triangle, whether inside, on an edge or at a
// corner.
template <class Real>
Real DistanceToTriangle(const Vector3<Real>& p, const Triangle3<Real>& t)
{
    return Wm4::DistVector3Triangle3<Real>(p, t).Get();
}

TEST(Wm4IntrTriangle3Triangle3Test, RandomPairsReportPointsOnBothTriangles)
{
    std::mt19937 rng(20261218);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    int nHits = 0;
    for (int i = 0; i < 2000; ++i) {
        double a[3][3], b[3][3];
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) {
                a[j][k] = u(rng);
                // The draws for a and b alternate from one generator, so reordering them changes
                // every later pair.
                b[j][k] = u(rng);
            }
        }
        const Triangle3<double> ta = Tri<double>(a), tb = Tri<double>(b);
        Wm4::IntrTriangle3Triangle3d query(ta, tb);
        if (!query.Find()) {
            continue;
        }
        ++nHits;
        // The distance query roots a squared distance: 1e-7 is its noise floor here.
        for (int k = 0; k < query.GetQuantity(); ++k) {
            EXPECT_LT(DistanceToTriangle(query.GetPoint(k), ta), 1e-7) << i;
            EXPECT_LT(DistanceToTriangle(query.GetPoint(k), tb), 1e-7) << i;
        }
    }
    // Pairs without a hit are skipped above, so a Find that returned false throughout would pass
    // unnoticed without this count.
    EXPECT_GT(nHits, 100);
}

}  // namespace
