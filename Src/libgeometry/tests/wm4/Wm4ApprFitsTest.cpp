// The Wm4 cylinder, sphere and box fits and the 3-D convex hull, pinned on
// point sets whose answers are known.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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
    EXPECT_EQ(Wm4::SphereFit3(int(v.size()), v.data(), 50, sphere), Wm4::SphereFitResult::Converged);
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
    EXPECT_EQ(Wm4::SphereFit3<double>(0, nullptr, 50, sphere), Wm4::SphereFitResult::NoSphere);
    EXPECT_EQ(sphere.Radius, 2.0);
    EXPECT_EQ(Wm4::ContMinBox<double>(0, nullptr, 1e-4).Extent[0], 0.0);
}

// Every point inside the box (within rounding of its size) and the axes
// orthonormal.
void ExpectContainsAll(const Wm4::Box3d& box, const std::vector<Vector3d>& v, double dScale, const char* pWhat)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(box.Axis[k].Length(), 1.0, 1e-9) << pWhat;
        EXPECT_NEAR(box.Axis[k].Dot(box.Axis[(k + 1) % 3]), 0.0, 1e-6) << pWhat;
    }
    for (const Vector3d& p : v) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(std::fabs((p - box.Center).Dot(box.Axis[k])), box.Extent[k] + 1e-9 * dScale) << pWhat;
        }
    }
}

double Volume(const Wm4::Box3d& box)
{
    return 8.0 * box.Extent[0] * box.Extent[1] * box.Extent[2];
}

// The 64-sided tube of 9 rings (radius 10, length 50) that the Fit Primitive
// window cases select: its 1,088 hull edges run in a few directions (512 of
// them along the axis), and trying every triple of them took Wild Magic's
// MinBox3 33 s of an optimised build for these 576 points. The box lies flat
// on two pairs of the tube's faces.
TEST(Wm4ApprFits, MinBoxOfAManySidedTubeLiesOnItsFaces)
{
    std::vector<Vector3d> v;
    for (int j = 0; j <= 8; ++j) {
        for (int i = 0; i < 64; ++i) {
            const double t = 2.0 * M_PI * i / 64;
            v.emplace_back(10.0 * std::cos(t), 10.0 * std::sin(t), 50.0 * j / 8);
        }
    }
    const Wm4::Box3d box = Wm4::ContMinBox(int(v.size()), v.data(), 1e-4);
    const double dFlat = 10.0 * std::cos(M_PI / 64);
    EXPECT_NEAR(Volume(box), 8.0 * 25.0 * dFlat * dFlat, 1e-6);
    EXPECT_LT((box.Center - Vector3d(0.0, 0.0, 25.0)).Length(), 1e-6);
    ExpectContainsAll(box, v, 50.0, "tube");
}

// A turned box of 9.18 cubic units with a grid of points on its faces (26
// points), on whose hull Wild Magic's MinBox3 stopped the program with a
// failed assertion.
TEST(Wm4ApprFits, MinBoxOfATurnedBoxWithAGridOnItsFacesIsTheBox)
{
    const std::vector<Vector3d> v = {
        {8.6744943697520398, -8.6923222002377134, 1.7367569027758489},
        {8.8990715286736606, -8.6253508893531396, 1.8238197720663492},
        {9.1236486875952814, -8.5583795784685677, 1.9108826413568492},
        {8.7090240424851206, -7.8793641629046274, 1.0223370615494318},
        {8.9336012014067432, -7.8123928520200536, 1.109399930839932},
        {9.158178360328364, -7.7454215411354808, 1.196462800130432},
        {8.7435537152182032, -7.0664061255715414, 0.30791722032301472},
        {8.968130874139824, -6.9994348146869676, 0.39498008961351472},
        {9.1927080330614448, -6.9324635038023947, 0.48204295890401494},
        {10.532701055515641, -11.252690262307366, -1.0869448051688595},
        {10.757278214437262, -11.185718951422793, -0.99988193587835905},
        {10.981855373358883, -11.118747640538221, -0.91281906658785905},
        {10.567230728248722, -10.43973222497428, -1.8013646463952764},
        {11.016385046091964, -10.305789603205135, -1.6272389078142764},
        {10.601760400981803, -9.6267741876411943, -2.5157844876216928},
        {10.826337559903426, -9.5598028767566223, -2.4287216183311933},
        {11.050914718825045, -9.4928315658720486, -2.3416587490406919},
        {12.390907741279241, -13.813058324377021, -3.9106465131135679},
        {12.615484900200862, -13.746087013492447, -3.8235836438230684},
        {12.840062059122484, -13.679115702607874, -3.736520774532567},
        {12.425437414012322, -13.000100287043935, -4.6250663543399853},
        {12.650014572933944, -12.93312897615936, -4.5380034850494848},
        {12.874591731855565, -12.866157665274788, -4.4509406157589844},
        {12.459967086745404, -12.187142249710849, -5.3394861955664012},
        {12.684544245667025, -12.120170938826273, -5.2524233262759026},
        {12.909121404588646, -12.053199627941702, -5.1653604569854021},
    };
    const Wm4::Box3d box = Wm4::ContMinBox(int(v.size()), v.data(), 1e-4);
    EXPECT_NEAR(Volume(box), 9.1833220321603566, 1e-9 * 9.18);
    ExpectContainsAll(box, v, 20.0, "gridded box");
}

// The volume inside a closed outward-wound triangle list.
double HullVolume(const std::vector<Vector3d>& v, const std::vector<int>& vIndices)
{
    double d = 0.0;
    for (size_t t = 0; t + 2 < vIndices.size(); t += 3) {
        d += v[size_t(vIndices[t])].Dot(v[size_t(vIndices[t + 1])].Cross(v[size_t(vIndices[t + 2])]));
    }
    return d / 6.0;
}

// Point sets users' selections give (corners and face grids of coarse boxes,
// long thin slabs with points inside, rings of prisms, loose clouds), drawn
// from a seed, turned and moved. The box holds every point with orthonormal
// axes and is no smaller than the hull; a box's or slab's own box is its
// minimum, so there its volume is known.
TEST(Wm4ApprFits, MinBoxOfSeededPointSetsHoldsThemAndIsTheBoxWhereKnown)
{
    std::mt19937_64 rng(20261231);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int nCase = 0; nCase < 160; ++nCase) {
        std::vector<Vector3d> v;
        const int nKind = nCase % 4;
        const double a = 0.5 + 4.0 * (unit(rng) + 1.0);
        const double b = 0.5 + 2.0 * (unit(rng) + 1.0);
        double dKnown = -1.0;
        if (nKind == 0) {
            // A box's corners and a grid over its faces.
            const int n = 1 + nCase % 3;
            const double t = 0.1 * (1 + nCase % 5);
            for (int i = 0; i <= n; ++i) {
                for (int j = 0; j <= n; ++j) {
                    for (int k = 0; k <= n; ++k) {
                        if (i == 0 || j == 0 || k == 0 || i == n || j == n || k == n) {
                            v.emplace_back(a * i / n, b * j / n, t * k / n);
                        }
                    }
                }
            }
            dKnown = a * b * t;
        } else if (nKind == 1) {
            // A prism of 3 to 12 sides, two or three rings.
            const int nSides = 3 + nCase % 10, nRings = 2 + nCase % 2;
            for (int j = 0; j < nRings; ++j) {
                for (int i = 0; i < nSides; ++i) {
                    const double t = 2.0 * M_PI * i / nSides;
                    v.emplace_back(b * std::cos(t), b * std::sin(t), a * j / (nRings - 1));
                }
            }
        } else if (nKind == 2) {
            // A long thin slab with points inside.
            for (int k = 0; k < 8; ++k) {
                v.emplace_back((k & 1) ? 40.0 * a : 0.0, (k & 2) ? 0.05 * b : 0.0, (k & 4) ? b : 0.0);
            }
            for (int k = 0; k < 6; ++k) {
                const double x = 20.0 * a * (unit(rng) + 1.0);
                const double y = 0.025 * b * (unit(rng) + 1.0);
                v.emplace_back(x, y, 0.5 * b * (unit(rng) + 1.0));
            }
            dKnown = 40.0 * a * 0.05 * b * b;
        } else {
            const int n = 4 + nCase % 30;
            for (int k = 0; k < n; ++k) {
                const double x = a * unit(rng);
                const double y = b * unit(rng);
                v.emplace_back(x, y, unit(rng));
            }
        }
        // Turned about a random axis and moved (one draw a statement: the
        // order in which a call's arguments are evaluated differs between
        // compilers).
        Vector3d vAxis, vMove;
        for (int k = 0; k < 3; ++k) {
            vAxis[k] = unit(rng);
        }
        vAxis.Normalize();
        const double dAngle = M_PI * unit(rng), c = std::cos(dAngle), s = std::sin(dAngle);
        for (int k = 0; k < 3; ++k) {
            vMove[k] = 10.0 * unit(rng);
        }
        double dScale = 1.0;
        for (Vector3d& p : v) {
            p = p * c + vAxis.Cross(p) * s + vAxis * (vAxis.Dot(p) * (1.0 - c)) + vMove;
            dScale = std::max(dScale, (p - vMove).Length());
        }
        const Wm4::Box3d box = Wm4::ContMinBox(int(v.size()), v.data(), 1e-4);
        char sWhat[64];
        std::snprintf(sWhat, sizeof(sWhat), "case %d (kind %d, %zu points)", nCase, nKind, v.size());
        ExpectContainsAll(box, v, dScale, sWhat);
        const double dVolume = Volume(box);
        if (dKnown > 0.0) {
            EXPECT_NEAR(dVolume, dKnown, 1e-9 * dKnown) << sWhat;
        }
        const Wm4::ConvexHull3<double> hull(v, 1e-4);
        ASSERT_EQ(hull.GetDimension(), 3) << sWhat;
        EXPECT_GE(dVolume, HullVolume(v, hull.GetIndices()) * (1.0 - 1e-9)) << sWhat;
    }
}

}  // namespace
