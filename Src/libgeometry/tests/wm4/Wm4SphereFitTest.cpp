// The least-squares sphere fits on points drawn from seeded generators: caps
// of spheres of any centre, radius and angular size from a few degrees to the
// whole sphere, with or without noise, fitted to the known sphere within what
// the cap and the noise allow; and point sets that determine no sphere (in
// one plane, on one line, fewer than four distinct points, flat but for
// rounding or noise far below the bound) refused with the outputs untouched.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "wm4/Wm4ApprFits3.h"

namespace {

using Wm4::Vector3d;

const double kPi = 3.14159265358979323846;

// A unit vector drawn uniformly over the sphere.
Vector3d RandomDirection(std::mt19937& rng)
{
    std::normal_distribution<double> normal(0.0, 1.0);
    for (;;) {
        const Vector3d v(normal(rng), normal(rng), normal(rng));
        const double fLength = v.Length();
        if (fLength > 1e-6) {
            return v / fLength;
        }
    }
}

// Two unit vectors perpendicular to the unit vector a and to each other.
void Perpendiculars(const Vector3d& a, Vector3d& u, Vector3d& v)
{
    const Vector3d w = std::fabs(a[0]) < 0.6 ? Vector3d(1.0, 0.0, 0.0) : Vector3d(0.0, 1.0, 0.0);
    u = a.Cross(w);
    u /= u.Length();
    v = a.Cross(u);
}

double LogUniform(std::mt19937& rng, double fLow, double fHigh)
{
    return std::exp(std::uniform_real_distribution<double>(std::log(fLow), std::log(fHigh))(rng));
}

// A cap of a known sphere sampled by a seeded draw.
struct CapDraw
{
    Vector3d vCentre;
    double fRadius = 0.0;
    double fHalfAngle = 0.0;  // of the cap about its axis; pi: the whole sphere
    double fNoise = 0.0;      // standard deviation of each coordinate's noise
    std::vector<Vector3d> vPoints;

    // The cap's height above the plane of its rim (the radius for a cap of a
    // hemisphere or more): what the points' curvature shows over.
    double Height() const { return fHalfAngle < 0.5 * kPi ? fRadius * (1.0 - std::cos(fHalfAngle)) : fRadius; }

    // How far the fit may be from the known sphere: the least-squares
    // curvature of n points over a cap of height h with noise s is known to
    // about s / (h sqrt(n)) of itself (sqrt(12)/2 for points spread evenly
    // over the cap's area, a few times that for the centre's three
    // coordinates fitted with it), and the algebraic start, which the
    // iteration leaves little for small caps, is biased by about (s/h)^2.
    // The rest is rounding of double sums about the points' place.
    double Tolerance() const
    {
        const double fRelative = fNoise / Height();
        const double fStatistical = 20.0 * fRelative / std::sqrt(double(vPoints.size())) + 10.0 * fRelative * fRelative;
        return fRadius * fStatistical + 1e-9 * (fRadius + vCentre.Length());
    }
};

// nPoints spread evenly over the area of the draw's cap about a random axis
// (the cosine of their angle from it uniform), each coordinate moved by the
// draw's noise.
void SampleCap(CapDraw& draw, int nPoints, std::mt19937& rng)
{
    const Vector3d vAxis = RandomDirection(rng);
    Vector3d u, v;
    Perpendiculars(vAxis, u, v);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, draw.fNoise > 0.0 ? draw.fNoise : 1.0);
    const double fLowestCos = std::cos(draw.fHalfAngle);
    for (int i = 0; i < nPoints; ++i) {
        const double fCos = 1.0 - (1.0 - fLowestCos) * unit(rng);
        const double fSin = std::sqrt(std::max(0.0, 1.0 - fCos * fCos));
        const double t = 2.0 * kPi * unit(rng);
        Vector3d p = draw.vCentre + (vAxis * fCos + u * (fSin * std::cos(t)) + v * (fSin * std::sin(t))) * draw.fRadius;
        if (draw.fNoise > 0.0) {
            p += Vector3d(noise(rng), noise(rng), noise(rng));
        }
        draw.vPoints.push_back(p);
    }
}

// Centre anywhere within 1e4 of the origin, radius 0.01 to 1e4, the cap's
// half angle 1.5 degrees (a cap 3 degrees across) to 180 degrees, 20 to 2000
// points, and in half of the draws noise of 1e-5 to 1e-2 of the cap's height.
CapDraw DrawCap(unsigned nSeed)
{
    std::mt19937 rng(nSeed);
    CapDraw draw;
    const double fPlace = LogUniform(rng, 1e-3, 1e4);
    draw.vCentre = RandomDirection(rng) * fPlace;
    draw.fRadius = LogUniform(rng, 1e-2, 1e4);
    draw.fHalfAngle = LogUniform(rng, 1.5 * kPi / 180.0, kPi);
    const int nPoints = std::uniform_int_distribution<int>(20, 2000)(rng);
    const bool bNoisy = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
    draw.fNoise = bNoisy ? LogUniform(rng, 1e-5, 1e-2) * draw.Height() : 0.0;
    SampleCap(draw, nPoints, rng);
    return draw;
}

std::string Describe(const CapDraw& draw)
{
    return "centre (" + std::to_string(draw.vCentre[0]) + ", " + std::to_string(draw.vCentre[1]) + ", " +
           std::to_string(draw.vCentre[2]) + "), radius " + std::to_string(draw.fRadius) + ", cap " +
           std::to_string(2.0 * draw.fHalfAngle * 180.0 / kPi) + " degrees across, " +
           std::to_string(draw.vPoints.size()) + " points, noise " + std::to_string(draw.fNoise);
}

void ExpectFitsTheDrawnSphere(const CapDraw& draw)
{
    SCOPED_TRACE(Describe(draw));
    const double fTolerance = draw.Tolerance();
    Wm4::Sphere3d sphere;
    const Wm4::SphereFitResult result = Wm4::SphereFit3(int(draw.vPoints.size()), draw.vPoints.data(), 50, sphere);
    ASSERT_NE(result, Wm4::SphereFitResult::NoSphere);
    if (draw.fNoise == 0.0) {
        EXPECT_EQ(result, Wm4::SphereFitResult::Converged) << "exact points are fitted at once";
    }
    EXPECT_LE((sphere.Center - draw.vCentre).Length(), fTolerance);
    EXPECT_NEAR(sphere.Radius, draw.fRadius, fTolerance);

    // The algebraic fit alone is exact on exact points.
    if (draw.fNoise == 0.0) {
        Vector3d C(0.0, 0.0, 0.0);
        double r = 0.0;
        EXPECT_LE(Wm4::QuadraticSphereFit3(int(draw.vPoints.size()), draw.vPoints.data(), C, r),
                  1e-12 * std::pow(draw.fRadius + draw.vCentre.Length(), 4));
        EXPECT_LE((C - draw.vCentre).Length(), fTolerance);
        EXPECT_NEAR(r, draw.fRadius, fTolerance);
    }
}

TEST(Wm4SphereFit, CapsOfDrawnSpheresGiveThoseSpheres)
{
    for (unsigned nSeed = 1; nSeed <= 300; ++nSeed) {
        SCOPED_TRACE(nSeed);
        ExpectFitsTheDrawnSphere(DrawCap(nSeed));
    }
}

// Caps at the ends of the generator's ranges: the smallest cap of a large
// sphere far from the origin, a small sphere far out, the whole sphere of
// radius 2.6e16 that an earlier fit of a flat triangle made and a patch of
// it, and noisy small caps.
TEST(Wm4SphereFit, CapsAtTheEndsOfTheRanges)
{
    struct Case
    {
        Vector3d vCentre;
        double fRadius, fHalfAngleDegrees, fNoiseOfHeight;
        int nPoints;
    };
    const Case vCases[] = {
        {Vector3d(9000.0, -4000.0, 2500.0), 1e4, 1.5, 0.0, 20},
        {Vector3d(9000.0, -4000.0, 2500.0), 0.01, 1.5, 0.0, 200},
        {Vector3d(5.0, -2.6e16, 5.0), 2.6e16, 180.0, 0.0, 1000},
        {Vector3d(5.0, -2.6e16, 5.0), 2.6e16, 20.0, 0.0, 300},
        {Vector3d(0.0, 0.0, 0.0), 10.0, 1.5, 1e-2, 2000},
        {Vector3d(-30.0, 12.0, 7.0), 10.0, 3.0, 1e-3, 50},
    };
    unsigned nSeed = 1000;
    for (const Case& c : vCases) {
        std::mt19937 rng(++nSeed);
        CapDraw draw;
        draw.vCentre = c.vCentre;
        draw.fRadius = c.fRadius;
        draw.fHalfAngle = c.fHalfAngleDegrees * kPi / 180.0;
        draw.fNoise = c.fNoiseOfHeight * draw.Height();
        SampleCap(draw, c.nPoints, rng);
        ExpectFitsTheDrawnSphere(draw);
    }
}

// ---- Point sets that determine no sphere ---------------------------------------------------

struct FlatDraw
{
    const char* pKind;
    std::vector<Vector3d> vPoints;
    // Whether the algebraic fit alone refuses them too: it does for points
    // exactly in a plane; on points off it by noise it finds a sphere of its
    // own (biased towards small radii), which the geometric fit then leaves.
    bool bAlgebraicRefuses = true;
};

// A seeded draw of one kind of point set without a sphere, about a centre
// anywhere within 1e4 of the origin and of a size 1e-3 to 1e4.
FlatDraw DrawWithoutSphere(unsigned nSeed)
{
    std::mt19937 rng(nSeed);
    FlatDraw draw;
    const Vector3d vCentre = RandomDirection(rng) * LogUniform(rng, 1e-3, 1e4);
    const double fSize = LogUniform(rng, 1e-3, 1e4);
    const Vector3d n = RandomDirection(rng);
    Vector3d u, v;
    Perpendiculars(n, u, v);
    std::uniform_real_distribution<double> spread(-fSize, fSize);
    std::normal_distribution<double> normal(0.0, 1.0);
    const int nPoints = std::uniform_int_distribution<int>(4, 500)(rng);
    switch (nSeed % 6) {
    case 0:
        draw.pKind = "in one plane";
        for (int i = 0; i < nPoints; ++i) {
            draw.vPoints.push_back(vCentre + u * spread(rng) + v * spread(rng));
        }
        break;
    case 1: {
        draw.pKind = "on one circle";
        const double r = 0.5 * fSize;
        for (int i = 0; i < nPoints; ++i) {
            const double t = 2.0 * kPi * std::uniform_real_distribution<double>(0.0, 1.0)(rng);
            draw.vPoints.push_back(vCentre + (u * std::cos(t) + v * std::sin(t)) * r);
        }
        break;
    }
    case 2:
        draw.pKind = "on one line";
        for (int i = 0; i < nPoints; ++i) {
            draw.vPoints.push_back(vCentre + n * spread(rng));
        }
        break;
    case 3: {
        draw.pKind = "three distinct points or fewer, repeated";
        const int nDistinct = std::uniform_int_distribution<int>(1, 3)(rng);
        std::vector<Vector3d> vDistinct;
        for (int k = 0; k < nDistinct; ++k) {
            vDistinct.push_back(vCentre + RandomDirection(rng) * fSize);
        }
        for (int i = 0; i < nPoints; ++i) {
            draw.vPoints.push_back(vDistinct[size_t(i % nDistinct)]);
        }
        break;
    }
    case 4: {
        draw.pKind = "fewer than four points";
        const int nFew = std::uniform_int_distribution<int>(0, 3)(rng);
        for (int i = 0; i < nFew; ++i) {
            draw.vPoints.push_back(vCentre + RandomDirection(rng) * fSize);
        }
        break;
    }
    default:
        // Off their plane by a millionth of their size: a plane as far as
        // any scan or coordinate rounding can tell.
        draw.pKind = "in one plane but for noise of 1e-6 of their size";
        draw.bAlgebraicRefuses = false;
        for (int i = 0; i < nPoints; ++i) {
            draw.vPoints.push_back(vCentre + u * spread(rng) + v * spread(rng) + n * (1e-6 * fSize * normal(rng)));
        }
        break;
    }
    return draw;
}

void ExpectRefused(const FlatDraw& draw)
{
    SCOPED_TRACE(std::string(draw.pKind) + ", " + std::to_string(draw.vPoints.size()) + " points");
    const Vector3d vUntouched(1.0, 2.0, 3.0);
    Wm4::Sphere3d sphere(vUntouched, 4.0);
    const int n = int(draw.vPoints.size());
    const Vector3d* pPoints = draw.vPoints.empty() ? nullptr : draw.vPoints.data();
    EXPECT_EQ(Wm4::SphereFit3(n, pPoints, 50, sphere), Wm4::SphereFitResult::NoSphere)
        << "fitted radius " << sphere.Radius;
    EXPECT_EQ(sphere.Center, vUntouched);
    EXPECT_EQ(sphere.Radius, 4.0);
    if (!draw.bAlgebraicRefuses) {
        return;
    }
    Vector3d C = vUntouched;
    double r = 4.0;
    EXPECT_EQ(Wm4::QuadraticSphereFit3(n, pPoints, C, r), std::numeric_limits<double>::max());
    EXPECT_EQ(C, vUntouched);
    EXPECT_EQ(r, 4.0);
}

TEST(Wm4SphereFit, PointSetsWithoutASphereAreRefused)
{
    for (unsigned nSeed = 1; nSeed <= 300; ++nSeed) {
        SCOPED_TRACE(nSeed);
        ExpectRefused(DrawWithoutSphere(nSeed));
    }
}

// The single-precision fit of flat faces as meshes store them: a triangle of
// a 12-triangle box with its centroid (four samples in the plane z = 10), and
// a flat grid turned off the axes, whose float coordinates leave the plane by
// rounding only.
TEST(Wm4SphereFit, FlatFacesInSinglePrecisionAreRefused)
{
    const std::vector<Wm4::Vector3f> vTriangle = {Wm4::Vector3f(0.0f, 0.0f, 10.0f), Wm4::Vector3f(10.0f, 0.0f, 10.0f),
                                                  Wm4::Vector3f(10.0f, 10.0f, 10.0f),
                                                  Wm4::Vector3f(20.0f / 3.0f, 10.0f / 3.0f, 10.0f)};
    std::vector<Wm4::Vector3f> vGrid;
    const Vector3d n = Vector3d(0.3, -0.5, 0.81) / Vector3d(0.3, -0.5, 0.81).Length();
    Vector3d u, v;
    Perpendiculars(n, u, v);
    for (int i = 0; i <= 8; ++i) {
        for (int j = 0; j <= 8; ++j) {
            const Vector3d p = Vector3d(40.0, -25.0, 13.0) + u * (1.5 * i) + v * (1.5 * j);
            vGrid.emplace_back(float(p[0]), float(p[1]), float(p[2]));
        }
    }
    for (const std::vector<Wm4::Vector3f>* pPoints :
         {&vTriangle, static_cast<const std::vector<Wm4::Vector3f>*>(&vGrid)}) {
        Wm4::Sphere3f sphere(Wm4::Vector3f(1.0f, 2.0f, 3.0f), 4.0f);
        EXPECT_EQ(Wm4::SphereFit3(int(pPoints->size()), pPoints->data(), 50, sphere), Wm4::SphereFitResult::NoSphere)
            << pPoints->size() << " points: fitted radius " << sphere.Radius;
        EXPECT_EQ(sphere.Radius, 4.0f);
    }
}

// A cap just inside the bound is fitted; the same cap flattened just beyond it
// is refused.
TEST(Wm4SphereFit, TheRadiusBoundIsTheExtentTimesTheLimit)
{
    for (double fRatio : {0.9 * Wm4::MaxSphereRadiusToExtent, 1.1 * Wm4::MaxSphereRadiusToExtent}) {
        SCOPED_TRACE(fRatio);
        // A ring of points at unit distance from the axis and the pole: their
        // mean lies on the axis, and the ring is the farthest from it.
        const double r = fRatio;
        const double fHalfAngle = std::asin(1.0 / r);
        std::vector<Vector3d> vPoints;
        for (int k = 0; k < 64; ++k) {
            const double t = 2.0 * kPi * k / 64.0;
            for (double fShare : {0.5, 1.0}) {
                const double a = fShare * fHalfAngle;
                vPoints.emplace_back(r * std::sin(a) * std::cos(t), r * std::sin(a) * std::sin(t), r * std::cos(a));
            }
        }
        vPoints.emplace_back(0.0, 0.0, r);
        Vector3d vMean(0.0, 0.0, 0.0);
        for (const Vector3d& p : vPoints) {
            vMean += p;
        }
        vMean /= double(vPoints.size());
        double fExtent = 0.0;
        for (const Vector3d& p : vPoints) {
            fExtent = std::max(fExtent, (p - vMean).Length());
        }
        Wm4::Sphere3d sphere;
        const Wm4::SphereFitResult result = Wm4::SphereFit3(int(vPoints.size()), vPoints.data(), 50, sphere);
        if (r <= Wm4::MaxSphereRadiusToExtent * fExtent) {
            ASSERT_NE(result, Wm4::SphereFitResult::NoSphere);
            EXPECT_NEAR(sphere.Radius, r, 1e-6 * r);
        } else {
            EXPECT_EQ(result, Wm4::SphereFitResult::NoSphere) << "fitted radius " << sphere.Radius;
        }
    }
}

}  // namespace
