#pragma once
// The geometry of an elastic rod's material frames, in double precision.
//
// Each rod edge from point a to point b has a ghost point g; the edge frame is
//   d3 = normalise(b - a), d2 = normalise(d3 x (g - a)), d1 = d2 x d3,
// so d1 points from the edge towards the ghost. The Darboux vector between
// the frames of two consecutive edges measures bending (its first two
// components) and twisting about the tangent (the third). A vector is scaled
// to unit length only when its squared length exceeds 9.9999994e-11; shorter
// ones stay as they are, and their derivatives count as zero, so a
// zero-length edge or a ghost on its edge's line gives no correction instead
// of a division by zero.
//
// The two constraint energies of the rod solver come with their gradients
// with respect to every point they read: the clamp energy of one edge frame
// against a stored rest frame (exact gradient), and the bend-twist energy of
// two consecutive frames against a rest Darboux vector (exact when the rest
// vector is zero; for a curved rest shape the term in the gradient of the
// frames' alignment uses the energy itself, as the solver expects).

#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

/// The material frame of an edge: d[0] = d1, d[1] = d2, d[2] = d3.
struct RodFrame
{
    Wm4::Vector3d d[3];
};

/// Derivatives of an edge frame: J[k][p] is the Jacobian of d(k+1) with
/// respect to point p (0 = a, 1 = b, 2 = g).
struct RodFrameDerivatives
{
    Wm4::Matrix3d J[3][3];
};

/// Scales v to unit length when its squared length exceeds the rod threshold;
/// true when it did.
bool NormalizeRodVector(Wm4::Vector3d& v);

RodFrame BuildEdgeFrame(const Wm4::Vector3d& a, const Wm4::Vector3d& b, const Wm4::Vector3d& g);

/// The frame and its derivatives with respect to a, b and g.
RodFrame FrameDerivatives(const Wm4::Vector3d& a, const Wm4::Vector3d& b, const Wm4::Vector3d& g,
                          RodFrameDerivatives& derivatives);

/// The frame matrix: columns d1, d2, d3.
Wm4::Matrix3d FrameMatrix(const RodFrame& frame);

/// sigma * (d2B.d3A - d3B.d2A, d3B.d1A - d1B.d3A, d1B.d2A - d2B.d1A), sigma =
/// 2 / (1 + d1A.d1B + d2A.d2B + d3A.d3B).
Wm4::Vector3d DarbouxBetweenFrames(const RodFrame& A, const RodFrame& B);

/// The rotation that turns direction a onto direction b; its cosine is never
/// negative, so directions more than 90 degrees apart turn by 180 degrees less
/// the angle between them.
Wm4::Matrix3d MinimalRotation(const Wm4::Vector3d& a, const Wm4::Vector3d& b);

/// A unit vector perpendicular to the unit vector t.
Wm4::Vector3d AnyPerpendicular(const Wm4::Vector3d& t);

/// The clamp energy of the frame of (p[0], p[1], p[2]) against the rest frame
/// rows S and the target rotation T: with R = S T^T F, kappa = 2 / (1 + tr R)
/// and w = kappa (R12 - R21, R20 - R02, R01 - R10), E = |w|^2 / 2. Writes the
/// gradient for each of the three points.
double ClampFrameEnergy(const Wm4::Vector3d p[3], const Wm4::Matrix3d& S, const Wm4::Matrix3d& T,
                        Wm4::Vector3d grad[3]);

/// The bend-twist energy of the pair of frames (x0, x1, g1) and (x1, x2, g2),
/// points given as p = {x0, x1, x2, g1, g2}: E = |Omega - restDarboux|^2 / 2.
/// Writes the solver's gradient for each of the five points.
double BendTwistEnergy(const Wm4::Vector3d p[5], const Wm4::Vector3d& vRestDarboux, Wm4::Vector3d grad[5]);

}  // namespace xgm
