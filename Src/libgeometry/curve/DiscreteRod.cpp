/*
 * Turns a polyline into the state of a discrete rod and lets callers change its rest shape,
 * forces, clamps and current pose. A polyline of n points becomes n - 1 edges, each with a ghost
 * point beside its midpoint that fixes how the edge is turned about its own axis. Initialize
 * builds the topology first, then the ghosts, then the rest Darboux vectors and clamps, since each
 * stage reads the one before. The position arrays in the shared state hold the n points first and
 * the ghosts after them in edge order, and the other methods rely on that layout.
 */
#include "curve/DiscreteRod.h"

#include <algorithm>
#include <mutex>

#include "curve/RodFrames.h"
#include "platform/LegacyRandom.h"

namespace xgm {

namespace {

Wm4::Vector3d ToDouble(const Wm4::Vector3f& v)
{
    return Wm4::Vector3d(v.X(), v.Y(), v.Z());
}

Wm4::Vector3f ToFloat(const Wm4::Vector3d& v)
{
    return Wm4::Vector3f(static_cast<float>(v.X()), static_cast<float>(v.Y()), static_cast<float>(v.Z()));
}

Wm4::Matrix3f ToFloat(const Wm4::Matrix3d& m)
{
    Wm4::Matrix3f r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r(i, j) = static_cast<float>(m(i, j));
        }
    }
    return r;
}

// Unit direction of the edge a -> b (left unnormalised when too short).
Wm4::Vector3d EdgeDirection(const Wm4::Vector3f& a, const Wm4::Vector3f& b)
{
    // Both points are widened before the subtraction, so the difference of two nearby points is
    // not rounded to float again.
    Wm4::Vector3d d = ToDouble(b) - ToDouble(a);
    NormalizeRodVector(d);
    return d;
}

Wm4::Vector3d Midpoint(const Wm4::Vector3f& a, const Wm4::Vector3f& b)
{
    return (ToDouble(a) + ToDouble(b)) * 0.5;
}

// dir without its component along the unit vector t, normalised.
Wm4::Vector3d PerpendicularPart(Wm4::Vector3d dir, const Wm4::Vector3d& t)
{
    // The projection is correct only for a unit t. A dir parallel to t leaves almost nothing to
    // normalise, so callers pass directions that lie clearly off the axis.
    dir -= t * dir.Dot(t);
    NormalizeRodVector(dir);
    return dir;
}

// The process-wide sequence Randomize draws from.
int NextRandom()
{
    // The lock covers the advance of the shared generator. It is taken per draw, so two threads
    // randomizing rods at once interleave their draws. The seed is fixed, so a process making the
    // same calls in the same order gets the same values.
    static std::mutex mutex;
    static LegacyRandom random(1);
    std::lock_guard<std::mutex> lock(mutex);
    return random.Next();
}

}  // namespace

// The state exists from construction on, so methods can dereference it before Initialize has run.
DiscreteRod::DiscreteRod() : m_pState(new DiscreteRodState) {}

DiscreteRod::~DiscreteRod() = default;

void DiscreteRod::Initialize(const std::vector<Wm4::Vector3f>& vPolyLine, int nStartMode, int nEndMode)
{
    // A fresh state drops the old edges, clamps and velocities together with values kept in the
    // state, such as the ghost distance scale.
    m_pState.reset(new DiscreteRodState);
    m_vPolyLine = vPolyLine;
    m_bHasForces = false;
    m_vForces.clear();
    DiscreteRodState& s = *m_pState;
    const int n = static_cast<int>(vPolyLine.size());
    s.m_nVertices = n;
    // Fewer than two points give no edge, hence no ghosts, bend pairs or clamps, and the end modes
    // are ignored.
    if (n < 2) {
        s.m_vRestPositions = vPolyLine;
        s.m_vPositions = vPolyLine;
        s.m_vPinTargets = vPolyLine;
        s.m_vVelocities.assign(vPolyLine.size(), Wm4::Vector3f::ZERO);
        s.m_vInvMass.assign(vPolyLine.size(), static_cast<double>(n));
        return;
    }

    // Topology: edges, the single strand, the bend pairs.
    std::vector<int> vStrand;
    for (int j = 0; j < n - 1; ++j) {
        // The ghost of edge j sits at index n + j. With n = 4 the points are 0..3, the edges 0-1,
        // 1-2 and 2-3, and their ghosts 4, 5 and 6, which makes 2n - 1 = 7 positions.
        s.m_vEdges.push_back(RodEdge{j, j + 1, n + j});
        vStrand.push_back(j);
    }
    s.m_vStrands.push_back(vStrand);
    // A bend pair joins two consecutive edges, so four points give (0,1) and (1,2), and two points
    // give none.
    for (int k = 0; k + 2 < n; ++k) {
        s.m_vBendPairs.emplace_back(k, k + 1);
    }

    // Rest shape: the polyline, then the ghosts.
    s.m_vRestPositions = vPolyLine;
    s.m_vRestPositions.resize(static_cast<size_t>(2 * n - 1), Wm4::Vector3f::ZERO);
    // Must run before the copies below, because the ghost slots are still zero here and the
    // current positions and pin targets start from the finished rest shape.
    PlaceGhosts();
    s.m_vPositions = s.m_vRestPositions;
    s.m_vPinTargets = s.m_vRestPositions;
    s.m_vVelocities.assign(s.m_vRestPositions.size(), Wm4::Vector3f::ZERO);

    // Inverse masses: only their ratios and zero matter.
    s.m_vInvMass.assign(s.m_vRestPositions.size(), static_cast<double>(n));
    for (const RodEdge& edge : s.m_vEdges) {
        // Dividing the inverse mass by the ratio makes a ghost that many times as heavy as a
        // point: with n = 4 and a ratio of 2, points get 4 and ghosts 2.
        s.m_vInvMass[static_cast<size_t>(edge.nGhost)] = static_cast<double>(n) / s.m_dGhostMassRatio;
    }
    ComputeRestDarboux();

    // Pinning fixes the end point alone through a zero inverse mass, while clamping records the
    // end edge with its ghost, so its orientation is captured too. Any other mode leaves the end
    // free. RebuildClamp does not set the target position, so it is filled in here.
    auto holdEnd = [&](int nMode, unsigned i0, unsigned i1, unsigned i2) {
        if (nMode == PinnedEnd) {
            s.m_vInvMass[i0] = 0.0;
        } else if (nMode == ClampedEnd) {
            RodClamp clamp;
            clamp.i0 = i0;
            clamp.i1 = i1;
            clamp.i2 = i2;
            RebuildClamp(clamp);
            clamp.vTarget = vPolyLine[i0];
            s.m_vClamps.push_back(clamp);
        }
    };
    const unsigned nLast = static_cast<unsigned>(n - 1);
    holdEnd(nStartMode, 0, 1, static_cast<unsigned>(n));
    // The end clamp runs inwards, from the last point to the one before it. The last edge is n -
    // 2, so its ghost is n + (n - 2) = 2n - 2.
    holdEnd(nEndMode, nLast, nLast - 1, static_cast<unsigned>(2 * n - 2));
    s.m_dTime = 0.0;
}

// Ghosts at the mean edge length from their edge midpoints, the direction
// carried along the strand by the minimal rotation between edges.
void DiscreteRod::PlaceGhosts()
{
    DiscreteRodState& s = *m_pState;
    // This refers to the same vector the loop below writes. That works because only ghost slots
    // are written, only point slots are read, and the size does not change.
    const std::vector<Wm4::Vector3f>& x = s.m_vRestPositions;
    double fLengthSum = 0.0;
    for (const RodEdge& edge : s.m_vEdges) {
        fLengthSum += (ToDouble(x[edge.nEnd]) - ToDouble(x[edge.nStart])).Length();
    }
    // Needs at least one edge. Edge lengths 1, 2 and 3 give a mean of 2, which is then multiplied
    // by the scale.
    s.m_dGhostDistance = fLengthSum / static_cast<double>(s.m_vEdges.size()) * s.m_dGhostDistanceScale;

    Wm4::Vector3d vDir;
    Wm4::Vector3d vPrevTangent;
    for (size_t j = 0; j < s.m_vEdges.size(); ++j) {
        const RodEdge& edge = s.m_vEdges[j];
        const Wm4::Vector3d vTangent = EdgeDirection(x[edge.nStart], x[edge.nEnd]);
        if (j == 0) {
            // The first edge has no predecessor, so its direction is an arbitrary perpendicular,
            // and the directions of all later edges follow from it.
            vDir = AnyPerpendicular(vTangent);
        } else {
            // The rotation already keeps the direction nearly perpendicular; projecting again
            // stops rounding errors from building up along the strand.
            vDir = PerpendicularPart(MinimalRotation(vPrevTangent, vTangent) * vDir, vTangent);
        }
        s.m_vRestPositions[edge.nGhost] = ToFloat(Midpoint(x[edge.nStart], x[edge.nEnd]) + vDir * s.m_dGhostDistance);
        vPrevTangent = vTangent;
    }
}

void DiscreteRod::ComputeRestDarboux()
{
    DiscreteRodState& s = *m_pState;
    const std::vector<Wm4::Vector3f>& x = s.m_vRestPositions;
    // Rebuilt from scratch on each call, with entry k belonging to bend pair k. The frames read
    // the ghosts, so the ghosts must be placed for the current rest points beforehand.
    s.m_vRestDarboux.clear();
    for (const std::pair<int, int>& pair : s.m_vBendPairs) {
        const RodEdge& e = s.m_vEdges[static_cast<size_t>(pair.first)];
        const RodEdge& f = s.m_vEdges[static_cast<size_t>(pair.second)];
        const RodFrame A = BuildEdgeFrame(ToDouble(x[e.nStart]), ToDouble(x[e.nEnd]), ToDouble(x[e.nGhost]));
        const RodFrame B = BuildEdgeFrame(ToDouble(x[f.nStart]), ToDouble(x[f.nEnd]), ToDouble(x[f.nGhost]));
        s.m_vRestDarboux.push_back(ToFloat(DarbouxBetweenFrames(A, B)));
    }
}

void DiscreteRod::RebuildClamp(RodClamp& clamp) const
{
    const std::vector<Wm4::Vector3f>& x = m_pState->m_vRestPositions;
    // The frame comes from the rest positions, not the current ones, so the clamp describes the
    // undeformed edge.
    const RodFrame frame = BuildEdgeFrame(ToDouble(x[clamp.i0]), ToDouble(x[clamp.i1]), ToDouble(x[clamp.i2]));
    clamp.nType = 1;
    clamp.mRestFrameT = ToFloat(FrameMatrix(frame).Transpose());
    clamp.mTargetRotation = Wm4::Matrix3f::IDENTITY;
    clamp.nLevel = 1;
}

void DiscreteRod::GetPositions(std::vector<Wm4::Vector3f>& vPositions) const
{
    const size_t n = m_vPolyLine.size();
    // Copies just the leading n entries, which leaves out the ghosts stored behind them.
    vPositions.assign(m_pState->m_vPositions.begin(), m_pState->m_vPositions.begin() + static_cast<long>(n));
}

void DiscreteRod::GetRestPositions(std::vector<Wm4::Vector3f>& vPositions) const
{
    const size_t n = m_vPolyLine.size();
    vPositions.assign(m_pState->m_vRestPositions.begin(), m_pState->m_vRestPositions.begin() + static_cast<long>(n));
}

void DiscreteRod::GetGhostPositions(std::vector<Wm4::Vector3f>& vPositions) const
{
    vPositions.clear();
    // The result is in edge order, one ghost per edge, and empty for a rod without edges.
    for (const RodEdge& edge : m_pState->m_vEdges) {
        vPositions.push_back(m_pState->m_vPositions[static_cast<size_t>(edge.nGhost)]);
    }
}

void DiscreteRod::GetRestGhostPositions(std::vector<Wm4::Vector3f>& vPositions) const
{
    vPositions.clear();
    for (const RodEdge& edge : m_pState->m_vEdges) {
        vPositions.push_back(m_pState->m_vRestPositions[static_cast<size_t>(edge.nGhost)]);
    }
}

void DiscreteRod::EnsureForces()
{
    if (!m_bHasForces) {
        // Allocated on first use with one entry per polyline point; ghosts have no slot, so nPoint
        // must be below the point count.
        m_vForces.assign(m_vPolyLine.size(), Wm4::Vector3f::ZERO);
        m_bHasForces = true;
    }
}

void DiscreteRod::AddExternalForce(unsigned nPoint, const Wm4::Vector3f& vForce)
{
    EnsureForces();
    m_vForces[nPoint] += vForce;
}

void DiscreteRod::SetExternalForce(unsigned nPoint, const Wm4::Vector3f& vForce)
{
    EnsureForces();
    m_vForces[nPoint] = vForce;
}

Wm4::Vector3f DiscreteRod::GetExternalForce(unsigned nPoint) const
{
    // Until a force has been added or set the array is empty, so zero is returned without indexing
    // it.
    return m_bHasForces ? m_vForces[nPoint] : Wm4::Vector3f::ZERO;
}

void DiscreteRod::ClearExternalForces()
{
    if (m_bHasForces) {
        // Keeps the array and its flag, so later calls need no new allocation.
        std::fill(m_vForces.begin(), m_vForces.end(), Wm4::Vector3f::ZERO);
    }
}

void DiscreteRod::SetClampLevel(int nLevel)
{
    for (RodClamp& clamp : m_pState->m_vClamps) {
        clamp.nLevel = std::max(nLevel, 0);
    }
}

void DiscreteRod::SetClampTarget(unsigned nClamp, const Wm4::Vector3f& vTarget, int nLevel)
{
    // Clamps are stored start first, but only for clamped ends: if just the far end is clamped,
    // its index is 0. The index is not checked.
    RodClamp& clamp = m_pState->m_vClamps[nClamp];
    clamp.vTarget = vTarget;
    // A negative level means keep the current one, unlike SetClampLevel, which raises negative
    // values to 0.
    if (nLevel >= 0) {
        clamp.nLevel = nLevel;
    }
}

void DiscreteRod::SetRestShape(const std::vector<Wm4::Vector3f>& vPolyLine, bool bResetClamps)
{
    DiscreteRodState& s = *m_pState;
    const size_t n = m_vPolyLine.size();
    if (n < 2 || vPolyLine.size() != n) {
        return;  // the shape must have the rod's point count
    }
    // The old shape is needed after the points are overwritten, to find how far each edge turned
    // and where its ghost pointed.
    const std::vector<Wm4::Vector3f> vOldRest = s.m_vRestPositions;
    std::copy(vPolyLine.begin(), vPolyLine.end(), s.m_vRestPositions.begin());
    const std::vector<Wm4::Vector3f>& x = s.m_vRestPositions;

    // The divisor is the number of points, not of edges.
    double fLengthSum = 0.0;
    for (const RodEdge& edge : s.m_vEdges) {
        fLengthSum += (ToDouble(x[edge.nEnd]) - ToDouble(x[edge.nStart])).Length();
    }
    // Four points with a total length of 6 give 1.5 times the scale here, whereas PlaceGhosts
    // divides by the three edges and gets 2.
    s.m_dGhostDistance = fLengthSum / static_cast<double>(n) * s.m_dGhostDistanceScale;

    // Each ghost direction turned with its edge.
    std::vector<Wm4::Vector3d> vDirs, vTangents;
    for (const RodEdge& edge : s.m_vEdges) {
        const Wm4::Vector3d vOldTangent = EdgeDirection(vOldRest[edge.nStart], vOldRest[edge.nEnd]);
        const Wm4::Vector3d vTangent = EdgeDirection(x[edge.nStart], x[edge.nEnd]);
        const Wm4::Vector3d vOldDir = ToDouble(vOldRest[edge.nGhost]) - Midpoint(vOldRest[edge.nStart], vOldRest[edge.nEnd]);
        vDirs.push_back(PerpendicularPart(MinimalRotation(vOldTangent, vTangent) * vOldDir, vTangent));
        vTangents.push_back(vTangent);
    }
    // Two smoothing passes over the bend pairs.
    for (int nPass = 0; nPass < 2; ++nPass) {
        for (const std::pair<int, int>& pair : s.m_vBendPairs) {
            const size_t c = static_cast<size_t>(pair.first), d = static_cast<size_t>(pair.second);
            // R carries the first edge's tangent onto the second's, and its transpose goes back,
            // so each direction is brought to the other edge before averaging.
            const Wm4::Matrix3d R = MinimalRotation(vTangents[c], vTangents[d]);
            // Copies keep the pair symmetric: without them the second update would use the already
            // smoothed first direction. The next pair does see this pair's results.
            const Wm4::Vector3d vDirC = vDirs[c], vDirD = vDirs[d];
            vDirs[c] = PerpendicularPart((R.Transpose() * vDirD + vDirC) * 0.5, vTangents[c]);
            vDirs[d] = PerpendicularPart((R * vDirC + vDirD) * 0.5, vTangents[d]);
        }
    }
    for (size_t j = 0; j < s.m_vEdges.size(); ++j) {
        const RodEdge& edge = s.m_vEdges[j];
        s.m_vRestPositions[edge.nGhost] =
            ToFloat(Midpoint(x[edge.nStart], x[edge.nEnd]) + vDirs[j] * s.m_dGhostDistance);
    }
    ComputeRestDarboux();
    // Motion stops, but the current positions stay as they are; only the rest shape has changed.
    std::fill(s.m_vVelocities.begin(), s.m_vVelocities.end(), Wm4::Vector3f::ZERO);

    for (RodClamp& clamp : s.m_vClamps) {
        if (bResetClamps) {
            RebuildClamp(clamp);
            clamp.vTarget = Wm4::Vector3f::ZERO;
        } else {
            clamp.vTarget = vOldRest[clamp.i0];
        }
    }
}

void DiscreteRod::SetRestLength(float fLength)
{
    DiscreteRodState& s = *m_pState;
    const size_t n = m_vPolyLine.size();
    if (n < 2) {
        return;
    }
    const std::vector<Wm4::Vector3f> vOldRest = s.m_vRestPositions;
    double fOldLength = 0.0;
    for (const RodEdge& edge : s.m_vEdges) {
        fOldLength += (ToDouble(vOldRest[edge.nEnd]) - ToDouble(vOldRest[edge.nStart])).Length();
    }
    // Three edges of 1, 2 and 3 set to a total of 9 each gain (9 - 6) / 3 = 1 and become 2, 3 and
    // 4.
    const double fChange = (static_cast<double>(fLength) - fOldLength) / static_cast<double>(n - 1);

    // Every edge changes by the same amount, from point 0 outwards.
    for (size_t j = 1; j < n; ++j) {
        const Wm4::Vector3d vEdge = ToDouble(vOldRest[j]) - ToDouble(vOldRest[j - 1]);
        Wm4::Vector3d vDir = vEdge;
        NormalizeRodVector(vDir);
        // Builds on the point just moved, so shifts accumulate along the rod while point 0 stays
        // put. Edge directions come from the old shape and are kept.
        s.m_vRestPositions[j] = ToFloat(ToDouble(s.m_vRestPositions[j - 1]) + vDir * (vEdge.Length() + fChange));
    }
    const std::vector<Wm4::Vector3f>& x = s.m_vRestPositions;
    for (const RodEdge& edge : s.m_vEdges) {
        const Wm4::Vector3d vOldTangent = EdgeDirection(vOldRest[edge.nStart], vOldRest[edge.nEnd]);
        const Wm4::Vector3d vTangent = EdgeDirection(x[edge.nStart], x[edge.nEnd]);
        const Wm4::Vector3d vOldDir = ToDouble(vOldRest[edge.nGhost]) - Midpoint(vOldRest[edge.nStart], vOldRest[edge.nEnd]);
        const Wm4::Vector3d vDir = PerpendicularPart(MinimalRotation(vOldTangent, vTangent) * vOldDir, vTangent);
        // The ghost distance is not recomputed for the new length, so ghosts stay as far from
        // their edges as before.
        s.m_vRestPositions[edge.nGhost] = ToFloat(Midpoint(x[edge.nStart], x[edge.nEnd]) + vDir * s.m_dGhostDistance);
    }
    ComputeRestDarboux();
    std::fill(s.m_vRestDarboux.begin(), s.m_vRestDarboux.end(), Wm4::Vector3f::ZERO);
}

void DiscreteRod::Randomize()
{
    DiscreteRodState& s = *m_pState;
    const size_t nPoints = s.m_vRestPositions.size();
    if (nPoints == 0) {
        return;
    }
    std::vector<Wm4::Vector3d> vOffsets(nPoints);
    Wm4::Vector3d vMean = Wm4::Vector3d::ZERO;
    for (Wm4::Vector3d& vOffset : vOffsets) {
        for (int c = 0; c < 3; ++c) {
            // A draw of 8192 maps to -1 and one of 16384 to 0. Ghosts get offsets as well as
            // points.
            vOffset[c] = static_cast<double>(NextRandom()) * 4.0 / 32768.0 - 2.0;
        }
        vMean += vOffset;
    }
    vMean /= static_cast<double>(nPoints);
    for (size_t i = 0; i < nPoints; ++i) {
        // Subtracting the mean, which needs all offsets first, keeps the average of all positions
        // where the rest shape has it, up to rounding.
        s.m_vPositions[i] = ToFloat(ToDouble(s.m_vRestPositions[i]) + vOffsets[i] - vMean);
        s.m_vVelocities[i] = Wm4::Vector3f::ZERO;
    }
}

}  // namespace xgm
