/*
 * Checks the geometry under the rod solver: perpendicular directions, the rotation between two
 * directions, edge frames, and the energies of a clamp and of a bend pair with their gradients.
 * Simple frames are compared with values worked out by hand. Gradients are compared with central
 * differences at random points, through NumericGradient and ExpectGradient. The fixed seeds make
 * the runs repeatable. For a curved rest shape the expected gradient is put together from a
 * formula, because there the solver's gradient is not the exact derivative of the energy.
 */
#include "curve/RodFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace xgm {
namespace {

typedef Wm4::Vector3d V3;

// The tolerance is absolute and applies to each coordinate; 0.0 asks for equality.
void ExpectNear(const V3& a, const V3& b, double fTolerance)
{
    EXPECT_NEAR(a.X(), b.X(), fTolerance);
    EXPECT_NEAR(a.Y(), b.Y(), fTolerance);
    EXPECT_NEAR(a.Z(), b.Z(), fTolerance);
}

TEST(RodFramesTest, TheFirstGhostDirectionOfARodAlongX)
{
    const double h = 1.0 / std::sqrt(2.0);
    // (1, 1, 1) x (1, 0, 0) = (0, 1, -1), which has length sqrt(2) and so becomes (0, h, -h).
    ExpectNear(AnyPerpendicular(V3(1, 0, 0)), V3(0, h, -h), 1e-15);
    // (1, 1, 1) x t vanishes: the other seed.
    const double t = 1.0 / std::sqrt(3.0);
    const V3 p = AnyPerpendicular(V3(t, t, t));
    // Many directions would do here, so just unit length and the right angle are checked.
    EXPECT_NEAR(p.Length(), 1.0, 1e-12);
    EXPECT_NEAR(p.Dot(V3(t, t, t)), 0.0, 1e-12);
}

TEST(RodFramesTest, MinimalRotationNeverTakesANegativeCosine)
{
    // The inputs need not be unit vectors: lengths 2 and 5 along the same axis still give the
    // identity.
    ExpectNear(MinimalRotation(V3(0, 0, 2), V3(0, 0, 5)) * V3(1, 2, 3), V3(1, 2, 3), 1e-15);
    // Perpendicular directions: the exact quarter turn about z.
    const Wm4::Matrix3d R = MinimalRotation(V3(1, 0, 0), V3(0, 1, 0));
    ExpectNear(R * V3(1, 0, 0), V3(0, 1, 0), 1e-15);
    ExpectNear(R * V3(0, 1, 0), V3(-1, 0, 0), 1e-15);
    ExpectNear(R * V3(0, 0, 1), V3(0, 0, 1), 1e-15);
    // 135 degrees apart: a turn of 45 degrees.
    const double h = 1.0 / std::sqrt(2.0);
    // The cosine is -0.707, and its size 0.707 is used, which belongs to 45 degrees about the same
    // axis. For directions more than a quarter turn apart the result therefore does not reach the
    // second one.
    ExpectNear(MinimalRotation(V3(1, 0, 0), V3(-1, 1, 0)) * V3(1, 0, 0), V3(h, h, 0), 1e-12);
}

TEST(RodFramesTest, EdgeFramesAreOrthonormalWithD1TowardsTheGhost)
{
    // d[2] is the edge direction, d[1] is d[2] x (towards the ghost), and d[0] = d[1] x d[2]
    // completes the frame. The ghost's position along the edge drops out, so its offset of 0.5 in
    // y alone decides d[0].
    const RodFrame f = BuildEdgeFrame(V3(0, 0, 0), V3(2, 0, 0), V3(1, 0.5, 0));
    ExpectNear(f.d[2], V3(1, 0, 0), 1e-15);
    ExpectNear(f.d[1], V3(0, 0, 1), 1e-15);
    ExpectNear(f.d[0], V3(0, 1, 0), 1e-15);
    // Equal frames have no Darboux vector.
    ExpectNear(DarbouxBetweenFrames(f, f), V3(0, 0, 0), 0.0);
}

// Central differences of f over every coordinate of n points.
std::vector<V3> NumericGradient(const std::function<double(const V3*)>& f, const V3* p, int n)
{
    const double h = 1e-6;
    std::vector<V3> vPoints(p, p + n);
    std::vector<V3> vGrad(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        for (int c = 0; c < 3; ++c) {
            // The saved value is put back instead of subtracting h again, so no rounding is left
            // behind for the next coordinate.
            const double x = vPoints[k][c];
            vPoints[k][c] = x + h;
            const double fPlus = f(vPoints.data());
            vPoints[k][c] = x - h;
            const double fMinus = f(vPoints.data());
            vPoints[k][c] = x;
            vGrad[k][c] = (fPlus - fMinus) / (2 * h);
        }
    }
    return vGrad;
}

// |analytic - numeric| within 1e-3 of the numeric gradient's size.
void ExpectGradient(const V3* pAnalytic, const std::vector<V3>& vNumeric)
{
    // Errors are pooled over all points, so a tiny component is not held to its own size. The
    // added 1e-9 lets a vanishing gradient pass. pAnalytic must hold as many entries as vNumeric.
    double fNorm = 0.0, fError = 0.0;
    for (size_t k = 0; k < vNumeric.size(); ++k) {
        fNorm += vNumeric[k].SquaredLength();
        fError += (pAnalytic[k] - vNumeric[k]).SquaredLength();
    }
    EXPECT_LE(std::sqrt(fError), 1e-3 * std::sqrt(fNorm) + 1e-9);
}

V3 RandomPoint(std::mt19937& random)
{
    std::uniform_real_distribution<double> coord(-1.0, 1.0);
    // The order in which the three arguments are drawn is up to the compiler, so tests must not
    // count on particular points.
    return V3(coord(random), coord(random), coord(random));
}

TEST(RodFramesTest, ClampEnergyGradientMatchesFiniteDifferences)
{
    std::mt19937 random(7);
    for (int nTrial = 0; nTrial < 50; ++nTrial) {
        V3 vRest[3] = {RandomPoint(random), RandomPoint(random), RandomPoint(random)};
        // The transposed rest frame, as the energy expects it; with T the identity, the target is
        // the rest frame itself.
        const Wm4::Matrix3d S = FrameMatrix(BuildEdgeFrame(vRest[0], vRest[1], vRest[2])).Transpose();
        // Within a quarter turn or so of the rest frame, away from kappa's pole.
        V3 p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = vRest[k] + RandomPoint(random) * 0.3;
        }
        const Wm4::Matrix3d T = Wm4::Matrix3d::IDENTITY;
        V3 grad[3];
        ClampFrameEnergy(p, S, T, grad);
        // The energy function always writes a gradient, so the differences need a scratch array
        // for it.
        const auto energy = [&](const V3* q) {
            V3 g[3];
            return ClampFrameEnergy(q, S, T, g);
        };
        ExpectGradient(grad, NumericGradient(energy, p, 3));
    }
}

TEST(RodFramesTest, BendTwistGradientIsExactForAStraightRestShape)
{
    std::mt19937 random(11);
    for (int nTrial = 0; nTrial < 50; ++nTrial) {
        // A gently bent pair with its ghosts off to one side.
        V3 p[5] = {V3(-1, 0, 0), V3(0, 0, 0), V3(1, 0, 0), V3(-0.5, 0.4, 0), V3(0.5, 0.4, 0)};
        for (V3& q : p) {
            q += RandomPoint(random) * 0.2;
        }
        V3 grad[5];
        // With a zero rest vector, delta is sigma * V, and the derivative of sigma = 2 / T
        // contributes exactly -sigma * E * grad T. The solver's formula and the true gradient then
        // agree, which no longer holds for a curved rest shape.
        BendTwistEnergy(p, V3(0, 0, 0), grad);
        const auto energy = [&](const V3* q) {
            V3 g[5];
            return BendTwistEnergy(q, V3(0, 0, 0), g);
        };
        ExpectGradient(grad, NumericGradient(energy, p, 5));
    }
}

// For a curved rest shape the solver's gradient is
// sigma * sum_c delta_c grad V_c - sigma * E * grad T, checked here with
// V and T differentiated numerically.
TEST(RodFramesTest, BendTwistGradientFollowsTheSolversFormulaForACurvedRestShape)
{
    const auto frames = [](const V3* q, RodFrame& A, RodFrame& B) {
        A = BuildEdgeFrame(q[0], q[1], q[3]);
        B = BuildEdgeFrame(q[1], q[2], q[4]);
    };
    const auto TOf = [&](const V3* q) {
        RodFrame A, B;
        frames(q, A, B);
        // One plus the trace of the relative rotation, or 2 + 2 cos(angle): 4 for equal frames,
        // and zero at a half turn, where sigma = 2 / T has its pole.
        return 1.0 + A.d[0].Dot(B.d[0]) + A.d[1].Dot(B.d[1]) + A.d[2].Dot(B.d[2]);
    };
    const auto VOf = [&](const V3* q, int c) {
        RodFrame A, B;
        frames(q, A, B);
        // V lies along the axis of the relative rotation with length 2 sin(angle), so sigma * V
        // has length 2 tan(angle / 2). For a quarter turn T is 2, sigma is 1 and the length is 2.
        const V3 V(B.d[1].Dot(A.d[2]) - B.d[2].Dot(A.d[1]), B.d[2].Dot(A.d[0]) - B.d[0].Dot(A.d[2]),
                   B.d[0].Dot(A.d[1]) - B.d[1].Dot(A.d[0]));
        return V[c];
    };
    std::mt19937 random(5);
    const V3 vRest(0.1, -0.2, 0.15);
    for (int nTrial = 0; nTrial < 20; ++nTrial) {
        V3 p[5] = {V3(-1, 0, 0), V3(0, 0, 0), V3(1, 0.2, 0), V3(-0.5, 0.4, 0), V3(0.5, 0.4, 0.1)};
        for (V3& q : p) {
            q += RandomPoint(random) * 0.2;
        }
        V3 grad[5];
        const double E = BendTwistEnergy(p, vRest, grad);
        const double sigma = 2.0 / TOf(p);
        const V3 V(VOf(p, 0), VOf(p, 1), VOf(p, 2));
        const V3 delta = V * sigma - vRest;
        // The energy is checked first because the formula below uses E.
        EXPECT_NEAR(E, 0.5 * delta.SquaredLength(), 1e-12);
        std::vector<V3> vExpected(5, V3(0, 0, 0));
        const std::vector<V3> gT = NumericGradient(TOf, p, 5);
        for (int c = 0; c < 3; ++c) {
            // V is differentiated one component at a time, as each is weighted by its own delta.
            const std::vector<V3> gV = NumericGradient([&](const V3* q) { return VOf(q, c); }, p, 5);
            for (int k = 0; k < 5; ++k) {
                vExpected[k] += gV[k] * (sigma * delta[c]);
            }
        }
        for (int k = 0; k < 5; ++k) {
            vExpected[k] -= gT[k] * (sigma * E);
        }
        ExpectGradient(grad, vExpected);
    }
}

TEST(RodFramesTest, DegenerateFramesGiveNoGradient)
{
    // A zero-length edge, and a ghost on its edge's line.
    const V3 vCases[2][3] = {{V3(1, 1, 1), V3(1, 1, 1), V3(1, 2, 1)}, {V3(0, 0, 0), V3(1, 0, 0), V3(2, 0, 0)}};
    for (const auto& points : vCases) {
        V3 grad[3];
        const double E = ClampFrameEnergy(points, Wm4::Matrix3d::IDENTITY, Wm4::Matrix3d::IDENTITY, grad);
        EXPECT_TRUE(std::isfinite(E));
        for (const V3& g : grad) {
            // Exactly zero, so that such an edge receives no correction. grad is not set before
            // the call, so the function has to write the zeros itself.
            EXPECT_EQ(g, V3(0, 0, 0));
        }
    }
}

}  // namespace
}  // namespace xgm
