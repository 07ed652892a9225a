// The time step of DiscreteRod: integration, prediction, the constraint
// iterations and collision detection.

#include <algorithm>
#include <cmath>

#include "curve/DiscreteRod.h"
#include "curve/RodFrames.h"
#include "mesh/surface/GSurface.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

namespace {

// Below this an inverse mass pins its point, and below this a denominator
// skips its correction.
const double kPinnedInvMass = 1e-10;
const double kMinDenominator = 1e-10;

Wm4::Vector3d ToDouble(const Wm4::Vector3f& v)
{
    return Wm4::Vector3d(v.X(), v.Y(), v.Z());
}

Wm4::Vector3f ToFloat(const Wm4::Vector3d& v)
{
    return Wm4::Vector3f(static_cast<float>(v.X()), static_cast<float>(v.Y()), static_cast<float>(v.Z()));
}

Wm4::Matrix3d ToDouble(const Wm4::Matrix3f& m)
{
    Wm4::Matrix3d r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r(i, j) = m(i, j);
        }
    }
    return r;
}

// Adds a velocity change to every point, or to every point but the ghosts.
void AddUniformAcceleration(const Wm4::Vector3f& vAcceleration, double dt, const std::vector<RodEdge>& vEdges,
                            std::vector<Wm4::Vector3f>& v)
{
    // Given to every velocity first and then taken back from the ghosts, so the acceleration acts
    // on the centreline points alone.
    const Wm4::Vector3f vDelta = ToFloat(ToDouble(vAcceleration) * dt);
    for (Wm4::Vector3f& vVelocity : v) {
        vVelocity += vDelta;
    }
    for (const RodEdge& edge : vEdges) {
        v[static_cast<size_t>(edge.nGhost)] -= vDelta;
    }
}

// Moves each listed point by -scale * w * gradient, the gradients of one
// constraint; nothing when the weighted gradient norm vanishes.
template <size_t N>
void ApplyProjection(std::vector<Wm4::Vector3f>& p, const std::vector<double>& w, const size_t (&nIndices)[N],
                     const Wm4::Vector3d (&grad)[N], double fValue, bool bStrictDenominator)
{
    // D is the squared gradient norm weighted by inverse mass. If grad holds the gradients of
    // fValue, the step -fValue / D * w * grad cancels the value to first order, and a point of
    // zero inverse mass stays where it is.
    double D = 0.0;
    for (size_t k = 0; k < N; ++k) {
        D += w[nIndices[k]] * grad[k].SquaredLength();
    }
    // The two modes differ only when |D| equals the limit exactly. The negated comparisons skip a
    // NaN as well, and the test after them skips an infinite D.
    const bool bSkip = bStrictDenominator ? !(std::fabs(D) > kMinDenominator) : !(std::fabs(D) >= kMinDenominator);
    if (bSkip || !std::isfinite(D)) {
        return;
    }
    const double fScale = fValue / D;
    for (size_t k = 0; k < N; ++k) {
        p[nIndices[k]] -= ToFloat(grad[k] * (fScale * w[nIndices[k]]));
    }
}

}  // namespace

void DiscreteRodState::BuildBendOrder(int nPairs, std::vector<int>& vOrder)
{
    vOrder.clear();
    for (int q = 0; q < nPairs; q += 2) {
        vOrder.push_back(q);
    }
    // Five pairs give 0, 2, 4, 3, 1 and four give 0, 2, 3, 1; with none or one the value is -1 and
    // the loop does not run. The order affects the result, since each projection works on points
    // that earlier ones have moved.
    const int nLargestOdd = nPairs % 2 == 0 ? nPairs - 1 : nPairs - 2;
    for (int q = nLargestOdd; q > 0; q -= 2) {
        vOrder.push_back(q);
    }
}

void DiscreteRodState::BuildClampSchedule(const std::vector<RodClamp>& vClamps, std::vector<size_t>& vSchedule)
{
    vSchedule.clear();
    int nLevels = 1;
    for (const RodClamp& clamp : vClamps) {
        nLevels = std::max(nLevels, clamp.nLevel);
    }
    // Levels 0 and 2 give two passes: the first applies both clamps, the second only the one of
    // level 2, so the schedule is 0, 1, 1. Clamps of other types are left out but their levels
    // still count towards the number of passes.
    for (int m = 0; m < nLevels; ++m) {
        for (size_t c = 0; c < vClamps.size(); ++c) {
            if (vClamps[c].nType == 1 && std::max(vClamps[c].nLevel, 0) >= m) {
                vSchedule.push_back(c);
            }
        }
    }
}

// Reads the old positions until the very end and corrects only the predicted ones. dt must not be
// zero, because the new velocities are displacements divided by it.
void DiscreteRodState::Solve(double dt, const RodStepParams& params)
{
    std::vector<Wm4::Vector3f>& x = m_vPositions;
    std::vector<Wm4::Vector3f>& v = m_vVelocities;
    const size_t nPoints = x.size();
    const size_t n = static_cast<size_t>(std::max(m_nVertices, 0));

    // Velocities: gravity and the extra acceleration (not on ghosts), forces.
    AddUniformAcceleration(params.vGravity, dt, m_vEdges, v);
    AddUniformAcceleration(params.vAcceleration, dt, m_vEdges, v);
    for (size_t i = 0; i < n && i < params.vForces.size(); ++i) {
        // The force acts as an acceleration, since no inverse mass enters.
        v[i] += ToFloat(ToDouble(params.vForces[i]) * dt);
    }

    // Prediction, pins and collisions.
    std::vector<Wm4::Vector3f>& p = m_vPredicted;
    p.resize(nPoints);
    for (size_t i = 0; i < nPoints; ++i) {
        if (m_vInvMass[i] < kPinnedInvMass) {
            v[i] = Wm4::Vector3f::ZERO;
            p[i] = m_vPinTargets[i];
        } else {
            p[i] = ToFloat(ToDouble(x[i]) + ToDouble(v[i]) * dt);
        }
    }
    // Comes after the prediction so that the surface point replaces it. This is only a starting
    // position: the inverse mass is unchanged, so the iterations may move the point again.
    for (const RodCollision& collision : m_vCollisions) {
        if (collision.nVertex >= 0 && static_cast<size_t>(collision.nVertex) < nPoints) {
            p[static_cast<size_t>(collision.nVertex)] = collision.vSurfacePoint;
        }
    }

    // Constraint iterations.
    BuildBendOrder(static_cast<int>(m_vBendPairs.size()), m_vBendOrder);
    std::vector<size_t> vClampSchedule;
    BuildClampSchedule(m_vClamps, vClampSchedule);
    // Each projection sees the corrections of those before it, so the order of the three calls is
    // part of the result. With zero iterations the prediction is taken over as it is.
    for (int nIteration = 0; nIteration < params.nIterations; ++nIteration) {
        ProjectEdges(p);
        ProjectClamps(p, vClampSchedule);
        ProjectBendPairs(p);
    }

    for (size_t i = 0; i < nPoints; ++i) {
        // Must precede the assignment to x[i], which overwrites the old position. Moving from 1.0
        // to 1.5 with dt = 0.5 gives a velocity of 1.
        v[i] = ToFloat((ToDouble(p[i]) - ToDouble(x[i])) / dt);
        x[i] = p[i];
    }
}

void DiscreteRodState::ProjectEdges(std::vector<Wm4::Vector3f>& p) const
{
    const std::vector<double>& w = m_vInvMass;
    for (const RodEdge& edge : m_vEdges) {
        const size_t i = static_cast<size_t>(edge.nStart), j = static_cast<size_t>(edge.nEnd);
        const size_t g = static_cast<size_t>(edge.nGhost);

        // Stretch: back to the rest length.
        {
            const double L0 = (ToDouble(m_vRestPositions[j]) - ToDouble(m_vRestPositions[i])).Length();
            const Wm4::Vector3d d = ToDouble(p[j]) - ToDouble(p[i]);
            const double L = d.Length();
            const double wSum = w[i] + w[j];
            if (wSum >= kMinDenominator && L > 0.0) {
                // For L = 3, L0 = 2 and equal weights the correction has length 1 and each end
                // moves 0.5 inwards. A pinned end of weight 0 leaves the whole correction to the
                // other.
                const Wm4::Vector3d vCorrection = d * ((L - L0) / L);
                p[i] += ToFloat(vCorrection * (w[i] / wSum));
                p[j] -= ToFloat(vCorrection * (w[j] / wSum));
            }
        }
        // The ghost stays in the plane that bisects the edge.
        {
            const Wm4::Vector3d pi = ToDouble(p[i]), pj = ToDouble(p[j]), pg = ToDouble(p[g]);
            // C is zero when the ghost is level with the midpoint, and gi, gj, gg are its
            // gradients. With ends (0,0,0) and (2,0,0) of weight 0 and a ghost (1.5,1,0) of weight
            // 1, C = 1, D = 4 and lambda = 0.25, which moves the ghost to (1,1,0).
            const double C = (pg - (pi + pj) * 0.5).Dot(pj - pi);
            const Wm4::Vector3d gi = pi - pg, gj = pg - pj, gg = pj - pi;
            const double D = w[i] * gi.SquaredLength() + w[j] * gj.SquaredLength() + w[g] * gg.SquaredLength();
            if (D >= kMinDenominator) {
                const double lambda = C / D;
                p[i] -= ToFloat(gi * (lambda * w[i]));
                p[j] -= ToFloat(gj * (lambda * w[j]));
                p[g] -= ToFloat(gg * (lambda * w[g]));
            }
        }
        // The ghost at its distance from the edge midpoint.
        {
            const Wm4::Vector3d d = ToDouble(p[g]) - ToDouble(p[i]) * 0.5 - ToDouble(p[j]) * 0.5;
            Wm4::Vector3d u = d;
            NormalizeRodVector(u);
            // The gradients are u for the ghost and -u / 2 for each end, hence the quarters. With
            // unit weights and a distance 0.3 too long, D = 1.5 and lambda = 0.2: the ghost moves
            // back 0.2 and the ends move 0.1 towards it.
            const double D = w[g] + 0.25 * w[i] + 0.25 * w[j];
            if (D >= kMinDenominator) {
                const double lambda = (d.Length() - m_dGhostDistance) / D;
                p[i] += ToFloat(u * (0.5 * lambda * w[i]));
                p[j] += ToFloat(u * (0.5 * lambda * w[j]));
                p[g] -= ToFloat(u * (lambda * w[g]));
            }
        }
    }
}

void DiscreteRodState::ProjectClamps(std::vector<Wm4::Vector3f>& p, const std::vector<size_t>& vSchedule) const
{
    for (size_t c : vSchedule) {
        const RodClamp& clamp = m_vClamps[c];
        // Set again on every pass, whatever the point's inverse mass, because earlier projections
        // may have moved it.
        p[clamp.i0] = clamp.vTarget;
        const size_t nIndices[3] = {clamp.i0, clamp.i1, clamp.i2};
        const Wm4::Vector3d vPoints[3] = {ToDouble(p[clamp.i0]), ToDouble(p[clamp.i1]), ToDouble(p[clamp.i2])};
        Wm4::Vector3d grad[3];
        const double E = ClampFrameEnergy(vPoints, ToDouble(clamp.mRestFrameT), ToDouble(clamp.mTargetRotation), grad);
        // The energy itself is projected. Near its minimum it is quadratic in the angle, so one
        // pass removes only about half of a small error, and further passes bring the frame
        // closer.
        ApplyProjection(p, m_vInvMass, nIndices, grad, E, false);
    }
}

void DiscreteRodState::ProjectBendPairs(std::vector<Wm4::Vector3f>& p) const
{
    for (int q : m_vBendOrder) {
        const std::pair<int, int>& pair = m_vBendPairs[static_cast<size_t>(q)];
        const RodEdge& a = m_vEdges[static_cast<size_t>(pair.first)];
        const RodEdge& b = m_vEdges[static_cast<size_t>(pair.second)];
        // The order x0, x1, x2, ghost, ghost is the one BendTwistEnergy expects. The start of b is
        // not listed because consecutive edges share that point.
        const size_t nIndices[5] = {static_cast<size_t>(a.nStart), static_cast<size_t>(a.nEnd),
                                    static_cast<size_t>(b.nEnd), static_cast<size_t>(a.nGhost),
                                    static_cast<size_t>(b.nGhost)};
        Wm4::Vector3d vPoints[5];
        for (int k = 0; k < 5; ++k) {
            vPoints[k] = ToDouble(p[nIndices[k]]);
        }
        Wm4::Vector3d grad[5];
        const double E = BendTwistEnergy(vPoints, ToDouble(m_vRestDarboux[static_cast<size_t>(q)]), grad);
        double C = E;
        // Projecting the root avoids the half step of a quadratic: for E = e * e / 2 with e = 1, E
        // itself would give a step of 0.5, while C = 0.7071 with gradient 0.7071 gives 1. Near
        // zero E is kept, as the division by C would blow up.
        if (E > 1e-10) {
            C = std::sqrt(E);
            for (Wm4::Vector3d& g : grad) {
                g /= 2.0 * C;
            }
        }
        ApplyProjection(p, m_vInvMass, nIndices, grad, C, true);
    }
}

void DiscreteRod::Step(int nCount)
{
    for (int k = 0; k < nCount; ++k) {
        // Drops collisions left by an earlier FindCollisions, which Solve would otherwise apply
        // again.
        m_pState->m_vCollisions.clear();
        StepOnce();
    }
}

void DiscreteRod::StepWithCollisions(int nCount, const std::shared_ptr<GSurface>& pSurface)
{
    for (int k = 0; k < nCount; ++k) {
        FindCollisions(pSurface);
        StepOnce();
    }
}

// Uses whatever collisions are listed at the time of the call. The external forces are not cleared
// here, so they act on every step until the caller changes them.
double DiscreteRod::StepOnce()
{
    RodStepParams params;
    params.vGravity = m_vGravity;
    params.vAcceleration = m_vAcceleration;
    params.vForces = m_bHasForces ? m_vForces : std::vector<Wm4::Vector3f>(m_vPolyLine.size(), Wm4::Vector3f::ZERO);
    params.nIterations = m_nIterations;
    m_pState->Solve(m_pState->m_dTimeStep, params);
    m_pState->m_dTime += m_pState->m_dTimeStep;
    return m_pState->m_dTime;
}

void DiscreteRod::FindCollisions(const std::shared_ptr<GSurface>& pSurface)
{
    DiscreteRodState& s = *m_pState;
    // Cleared before the null test, so a step without a surface runs without collisions.
    s.m_vCollisions.clear();
    if (!pSurface) {
        return;
    }
    std::vector<Wm4::Vector3f> vPolyLine;
    GetPositions(vPolyLine);
    IMeshOctree& octree = pSurface->GetOctree();
    // Point 0 is never tested.
    for (size_t i = 1; i < vPolyLine.size(); ++i) {
        const Wm4::Vector3f& vPoint = vPolyLine[i];
        if (!octree.IsInside(vPoint, 1, IMeshOctree::InsideByParity)) {
            continue;
        }
        Wm4::Vector3f vNearest;
        unsigned tNearest = 0;
        if (octree.FindNearestPoint(vPoint, vNearest, tNearest)) {
            RodCollision collision;
            // The centreline index is also the index into the solver's points, since the ghosts
            // come after the centreline.
            collision.nVertex = static_cast<int>(i);
            collision.vPosition = vPoint;
            collision.vSurfacePoint = vNearest;
            s.m_vCollisions.push_back(collision);
        }
    }
}

}  // namespace xgm
