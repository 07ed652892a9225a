/*
 * Computes the frames that edges span with their ghost points, the rotation between frames, and
 * the energies that DiscreteRodState projects. BuildFrameParts makes a frame from three points,
 * and FrameDerivatives adds its Jacobians with respect to them. ClampFrameEnergy and
 * BendTwistEnergy combine these into one scalar and one vector per point, along which the solver
 * moves that point. The functions keep no state. Degenerate input is passed on as zero Jacobians
 * or a zero energy, which the solver turns into no correction.
 */
#include "curve/RodFrames.h"

#include <algorithm>
#include <cmath>

namespace xgm {

namespace {

// Squared lengths at or below this stay unnormalised (single precision's
// threshold, kept in double).
const double kNormalizeThreshold = 9.9999994e-11;

// The matrix for which Skew(v) * x equals v cross x.
Wm4::Matrix3d Skew(const Wm4::Vector3d& v)
{
    return Wm4::Matrix3d(0.0, -v.Z(), v.Y(), v.Z(), 0.0, -v.X(), -v.Y(), v.X(), 0.0);
}

// The matrix for which Outer(u, v) * x equals u times v . x.
Wm4::Matrix3d Outer(const Wm4::Vector3d& u, const Wm4::Vector3d& v)
{
    return Wm4::Matrix3d(u.X() * v.X(), u.X() * v.Y(), u.X() * v.Z(), u.Y() * v.X(), u.Y() * v.Y(), u.Y() * v.Z(),
                         u.Z() * v.X(), u.Z() * v.Y(), u.Z() * v.Z());
}

// The frame of (a, b, g) with the unnormalised vectors it came from.
struct FrameParts
{
    RodFrame frame;
    bool bTangentUnit = false;
    bool bNormalUnit = false;
};

FrameParts BuildFrameParts(const Wm4::Vector3d& a, const Wm4::Vector3d& b, const Wm4::Vector3d& g)
{
    FrameParts parts;
    Wm4::Vector3d& d1 = parts.frame.d[0];
    Wm4::Vector3d& d2 = parts.frame.d[1];
    Wm4::Vector3d& d3 = parts.frame.d[2];
    // For a = (0,0,0), b = (2,0,0) and g = (1,0.1,0) this gives d3 = (1,0,0), d2 = (0,0,1) and d1
    // = (0,1,0), so d1 points from the edge towards the ghost. It needs no normalising, being the
    // cross product of two perpendicular unit vectors.
    d3 = b - a;
    parts.bTangentUnit = NormalizeRodVector(d3);
    d2 = d3.Cross(g - a);
    parts.bNormalUnit = NormalizeRodVector(d2);
    d1 = d2.Cross(d3);
    return parts;
}

// The gradient of d_k(A) . d_l(B) for frames A and B whose points sit at the
// given indices of the gradient array, scaled and added.
void AddDotGradient(const RodFrame& A, const RodFrameDerivatives& JA, const int nA[3], int k, const RodFrame& B,
                    const RodFrameDerivatives& JB, const int nB[3], int l, double fScale, Wm4::Vector3d* pGrad)
{
    for (int s = 0; s < 3; ++s) {
        // The product rule: one line varies A, the other B. Both add to the array, so the caller
        // must zero it first, and a point shared by the two frames collects both parts.
        pGrad[nA[s]] += (JA.J[k][s].Transpose() * B.d[l]) * fScale;
        pGrad[nB[s]] += (JB.J[l][s].Transpose() * A.d[k]) * fScale;
    }
}

}  // namespace

bool NormalizeRodVector(Wm4::Vector3d& v)
{
    const double fLengthSqr = v.SquaredLength();
    // A vector of length 1e-6 has the square 1e-12 and is left as it is, with false returned;
    // callers must not take the result for a unit vector without checking.
    if (fLengthSqr > kNormalizeThreshold) {
        v /= std::sqrt(fLengthSqr);
        return true;
    }
    return false;
}

RodFrame BuildEdgeFrame(const Wm4::Vector3d& a, const Wm4::Vector3d& b, const Wm4::Vector3d& g)
{
    return BuildFrameParts(a, b, g).frame;
}

RodFrame FrameDerivatives(const Wm4::Vector3d& a, const Wm4::Vector3d& b, const Wm4::Vector3d& g,
                          RodFrameDerivatives& derivatives)
{
    const FrameParts parts = BuildFrameParts(a, b, g);
    for (auto& row : derivatives.J) {
        for (Wm4::Matrix3d& m : row) {
            m.MakeZero();
        }
    }
    const Wm4::Vector3d e1 = b - a;
    const Wm4::Vector3d e2 = g - a;
    const Wm4::Vector3d vCross = e1.Cross(e2);
    const double fCrossLength = vCross.Length();
    if (!parts.bTangentUnit || !parts.bNormalUnit || !(fCrossLength > 0.0)) {
        // A degenerate frame moves with nothing: its constraints give no correction.
        return parts.frame;
    }
    const Wm4::Vector3d& d2 = parts.frame.d[1];
    const Wm4::Vector3d& d3 = parts.frame.d[2];
    const Wm4::Matrix3d I = Wm4::Matrix3d::IDENTITY;

    // With respect to e1 and e2.
    const Wm4::Matrix3d d3_e1 = (I - Outer(d3, d3)) * (1.0 / e1.Length());
    const Wm4::Matrix3d P2 = (I - Outer(d2, d2)) * (1.0 / fCrossLength);
    const Wm4::Matrix3d d2_e1 = P2 * (-Skew(e2));
    const Wm4::Matrix3d d2_e2 = P2 * Skew(e1);
    const Wm4::Matrix3d d1_e1 = -Skew(d3) * d2_e1 + Skew(d2) * d3_e1;
    const Wm4::Matrix3d d1_e2 = -Skew(d3) * d2_e2;

    // e1 = b - a and e2 = g - a.
    const Wm4::Matrix3d byE1[3] = {d1_e1, d2_e1, d3_e1};
    const Wm4::Matrix3d byE2[3] = {d1_e2, d2_e2, Wm4::Matrix3d(0, 0, 0, 0, 0, 0, 0, 0, 0)};
    for (int k = 0; k < 3; ++k) {
        // Point a enters both e1 and e2 with a minus sign. The three blocks therefore sum to zero,
        // as they must for a frame that does not change when all its points shift together.
        derivatives.J[k][0] = -(byE1[k] + byE2[k]);
        derivatives.J[k][1] = byE1[k];
        derivatives.J[k][2] = byE2[k];
    }
    return parts.frame;
}

// The vectors become the columns, which ClampFrameEnergy relies on when it reads R(i, j) as row i
// of M times d_j.
Wm4::Matrix3d FrameMatrix(const RodFrame& frame)
{
    return Wm4::Matrix3d(frame.d[0], frame.d[1], frame.d[2], true);
}

Wm4::Vector3d DarbouxBetweenFrames(const RodFrame& A, const RodFrame& B)
{
    // For a turn by an angle t the result has length 2 tan(t / 2). A quarter turn about d1 gives a
    // factor of 1 and the vector (2,0,0). The denominator goes to zero at a half turn, so frames
    // that far apart must not be passed.
    const double fSigma = 2.0 / (1.0 + A.d[0].Dot(B.d[0]) + A.d[1].Dot(B.d[1]) + A.d[2].Dot(B.d[2]));
    return Wm4::Vector3d(B.d[1].Dot(A.d[2]) - B.d[2].Dot(A.d[1]), B.d[2].Dot(A.d[0]) - B.d[0].Dot(A.d[2]),
                         B.d[0].Dot(A.d[1]) - B.d[1].Dot(A.d[0])) *
           fSigma;
}

Wm4::Matrix3d MinimalRotation(const Wm4::Vector3d& vFrom, const Wm4::Vector3d& vTo)
{
    Wm4::Vector3d a = vFrom, b = vTo;
    NormalizeRodVector(a);
    NormalizeRodVector(b);
    const Wm4::Vector3d w = a.Cross(b);
    const double r = w.SquaredLength();
    const Wm4::Matrix3d I = Wm4::Matrix3d::IDENTITY;
    // Here the sine is below 0.01, and the second-order series avoids dividing by it. The bracket
    // is the square of Skew(w).
    if (r < 1e-4) {
        return I + Skew(w) + (Outer(w, w) - I * r) * 0.5;
    }
    const double fSine = std::sqrt(r);
    // Rounding can lift r just above 1 for perpendicular vectors; the maximum keeps the root real.
    const double fCosine = std::sqrt(std::max(0.0, 1.0 - r));
    const Wm4::Vector3d u = w / fSine;
    return I * fCosine + Outer(u, u) * (1.0 - fCosine) + Skew(u) * fSine;
}

Wm4::Vector3d AnyPerpendicular(const Wm4::Vector3d& t)
{
    Wm4::Vector3d p = Wm4::Vector3d(1.0, 1.0, 1.0).Cross(t);
    // The first product vanishes when t is parallel to (1,1,1), and the second axis then gives a
    // usable one. A zero t still returns zero.
    if (p.Length() < 1e-10) {
        p = Wm4::Vector3d(1.0, -1.0, 1.0).Cross(t);
    }
    NormalizeRodVector(p);
    return p;
}

double ClampFrameEnergy(const Wm4::Vector3d p[3], const Wm4::Matrix3d& S, const Wm4::Matrix3d& T,
                        Wm4::Vector3d grad[3])
{
    for (int s = 0; s < 3; ++s) {
        grad[s] = Wm4::Vector3d::ZERO;
    }
    RodFrameDerivatives J;
    const RodFrame frame = FrameDerivatives(p[0], p[1], p[2], J);
    // S has the rest vectors as rows, so R is the identity when the current frame is the rest
    // frame turned by T, and the energy is then zero. A quarter turn away the trace term is 2,
    // kappa is 1 and W has length 2, so the energy is 2.
    const Wm4::Matrix3d M = S * T.Transpose();
    const Wm4::Matrix3d R = M * FrameMatrix(frame);
    const double fTraceTerm = 1.0 + R(0, 0) + R(1, 1) + R(2, 2);
    // The term vanishes at a half turn, where the formula has no finite value; the zeroed
    // gradients make the solver skip the clamp.
    if (std::fabs(fTraceTerm) < 1e-10) {
        return 0.0;
    }
    const double fKappa = 2.0 / fTraceTerm;
    const Wm4::Vector3d W(R(1, 2) - R(2, 1), R(2, 0) - R(0, 2), R(0, 1) - R(1, 0));
    const double fEnergy = 0.5 * fKappa * fKappa * W.SquaredLength();

    // R(i, j) = row i of M . d_j, so its gradient at point s is J[j][s]^T M_i.
    auto gradR = [&](int i, int j, int s) {
        const Wm4::Vector3d vRow(M(i, 0), M(i, 1), M(i, 2));
        return J.J[j][s].Transpose() * vRow;
    };
    const double fK2 = fKappa * fKappa;
    // Comes from differentiating kappa = 2 / trace term, whose derivative is -kappa * kappa / 2.
    const double fTraceScale = -0.5 * fK2 * fKappa * W.SquaredLength();
    for (int s = 0; s < 3; ++s) {
        const Wm4::Vector3d gW0 = gradR(1, 2, s) - gradR(2, 1, s);
        const Wm4::Vector3d gW1 = gradR(2, 0, s) - gradR(0, 2, s);
        const Wm4::Vector3d gW2 = gradR(0, 1, s) - gradR(1, 0, s);
        const Wm4::Vector3d gTrace = gradR(0, 0, s) + gradR(1, 1, s) + gradR(2, 2, s);
        grad[s] = (gW0 * W.X() + gW1 * W.Y() + gW2 * W.Z()) * fK2 + gTrace * fTraceScale;
    }
    return fEnergy;
}

double BendTwistEnergy(const Wm4::Vector3d p[5], const Wm4::Vector3d& vRestDarboux, Wm4::Vector3d grad[5])
{
    for (int s = 0; s < 5; ++s) {
        grad[s] = Wm4::Vector3d::ZERO;
    }
    // Frame A on (x0, x1, g1), frame B on (x1, x2, g2).
    const int nA[3] = {0, 1, 3};
    const int nB[3] = {1, 2, 4};
    RodFrameDerivatives JA, JB;
    const RodFrame A = FrameDerivatives(p[0], p[1], p[3], JA);
    const RodFrame B = FrameDerivatives(p[1], p[2], p[4], JB);

    const double fT = 1.0 + A.d[0].Dot(B.d[0]) + A.d[1].Dot(B.d[1]) + A.d[2].Dot(B.d[2]);
    // As for the clamp, frames half a turn apart yield zero energy and no correction.
    if (std::fabs(fT) < 1e-10) {
        return 0.0;
    }
    const double fSigma = 2.0 / fT;
    const Wm4::Vector3d V(B.d[1].Dot(A.d[2]) - B.d[2].Dot(A.d[1]), B.d[2].Dot(A.d[0]) - B.d[0].Dot(A.d[2]),
                          B.d[0].Dot(A.d[1]) - B.d[1].Dot(A.d[0]));
    const Wm4::Vector3d vDelta = V * fSigma - vRestDarboux;
    const double fEnergy = 0.5 * vDelta.SquaredLength();

    // G = sigma * sum_c delta_c grad V_c - sigma * E * grad T, with
    // V_0 = d2B.d3A - d3B.d2A, V_1 = d3B.d1A - d1B.d3A, V_2 = d1B.d2A - d2B.d1A
    // and T = 1 + sum_k dkA.dkB; dk(A) . dl(B) is AddDotGradient(k, l).
    const double s0 = fSigma * vDelta.X(), s1 = fSigma * vDelta.Y(), s2 = fSigma * vDelta.Z();
    AddDotGradient(A, JA, nA, 2, B, JB, nB, 1, s0, grad);
    AddDotGradient(A, JA, nA, 1, B, JB, nB, 2, -s0, grad);
    AddDotGradient(A, JA, nA, 0, B, JB, nB, 2, s1, grad);
    AddDotGradient(A, JA, nA, 2, B, JB, nB, 0, -s1, grad);
    AddDotGradient(A, JA, nA, 1, B, JB, nB, 0, s2, grad);
    AddDotGradient(A, JA, nA, 0, B, JB, nB, 1, -s2, grad);
    const double fTScale = -fSigma * fEnergy;
    for (int k = 0; k < 3; ++k) {
        AddDotGradient(A, JA, nA, k, B, JB, nB, k, fTScale, grad);
    }
    return fEnergy;
}

}  // namespace xgm
