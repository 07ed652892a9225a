#pragma once
// An elastic rod that resists stretching, bending and twisting, advanced in
// time by a position-based constraint solver.
//
// A rod is built from a polyline of n points. Its 2n - 1 points are the n
// centreline points followed by one ghost point per edge (the ghost of edge j
// at index n + j): an edge's two ends and its ghost span the edge's material
// frame (RodFrames.h), and the Darboux vectors between the frames of
// consecutive edges (n - 2 bend pairs) measure bending and twisting. Every
// quantity is a function of point positions only.
//
// Each step integrates gravity, a second uniform acceleration and per-point
// external forces, predicts positions, holds pinned points (inverse mass below
// 1e-10) at their targets and points found inside a collision surface at
// their nearest surface points, and then runs a fixed number of iterations of
// the stretch, ghost, frame-clamp and bend-twist projections before the
// velocities are taken from the corrected positions. Corrections whose
// weights or lengths vanish (both ends of an edge pinned, a zero-length edge,
// a ghost on its edge's line) are skipped, so no position becomes non-finite.
//
// A rod is used by one thread at a time; different rods may be stepped on
// different threads. Randomize draws from one generator shared by every rod
// (the C runtime's 15-bit sequence, seeded 1 once per process).

#include <memory>
#include <utility>
#include <vector>

#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class GSurface;

/// Edge j runs from point j to point j + 1; its ghost is point n + j.
struct RodEdge
{
    int nStart;
    int nEnd;
    int nGhost;
};

/// Holds the frame of the edge (i0, i1) with ghost i2 at its rest orientation
/// and point i0 at vTarget. Only clamps of type 1 are applied.
struct RodClamp
{
    int nType = 1;
    unsigned i0 = 0, i1 = 0, i2 = 0;
    /// Rows d1, d2, d3 of the rest frame.
    Wm4::Matrix3f mRestFrameT = Wm4::Matrix3f::IDENTITY;
    Wm4::Vector3f vTarget = Wm4::Vector3f::ZERO;
    Wm4::Matrix3f mTargetRotation = Wm4::Matrix3f::IDENTITY;
    /// How many passes of each iteration apply the clamp (level L: L + 1
    /// passes, bounded by the highest level of the rod; never below 0).
    int nLevel = 1;
};

/// A centreline point found inside the collision surface before a step.
struct RodCollision
{
    int nVertex = -1;
    Wm4::Vector3f vPosition = Wm4::Vector3f::ZERO;
    Wm4::Vector3f vSurfacePoint = Wm4::Vector3f::ZERO;
};

/// What one step uses of the rod: accelerations, per-centreline-point forces
/// and the number of constraint iterations.
struct RodStepParams
{
    Wm4::Vector3f vGravity;
    Wm4::Vector3f vAcceleration;
    std::vector<Wm4::Vector3f> vForces;
    int nIterations = 0;
};

/// Everything a rod simulates.
class DiscreteRodState
{
public:
    double m_dGhostDistance = 0.1;
    double m_dGhostDistanceScale = 1.0;
    double m_dGhostMassRatio = 1.0;
    std::vector<Wm4::Vector3f> m_vPinTargets;
    std::vector<Wm4::Vector3f> m_vRestPositions;
    std::vector<double> m_vInvMass;
    int m_nVertices = 0;
    std::vector<Wm4::Vector3f> m_vPositions;
    std::vector<Wm4::Vector3f> m_vVelocities;
    std::vector<RodEdge> m_vEdges;
    std::vector<std::pair<int, int>> m_vBendPairs;
    std::vector<std::vector<int>> m_vStrands;
    std::vector<Wm4::Vector3f> m_vRestDarboux;
    std::vector<Wm4::Vector3f> m_vPredicted;
    std::vector<int> m_vBendOrder;
    double m_dTime = 0.0;
    double m_dTimeStep = 1.0;
    std::vector<RodClamp> m_vClamps;
    std::vector<RodCollision> m_vCollisions;

    /// One step of length dt.
    void Solve(double dt, const RodStepParams& params);

    /// The order in which one iteration projects the bend pairs: even pair
    /// indices ascending, then odd ones descending.
    static void BuildBendOrder(int nPairs, std::vector<int>& vOrder);
    /// The clamp indices in the order one iteration applies them, pass by pass.
    static void BuildClampSchedule(const std::vector<RodClamp>& vClamps, std::vector<size_t>& vSchedule);

private:
    void ProjectEdges(std::vector<Wm4::Vector3f>& p) const;
    void ProjectClamps(std::vector<Wm4::Vector3f>& p, const std::vector<size_t>& vSchedule) const;
    void ProjectBendPairs(std::vector<Wm4::Vector3f>& p) const;
};

class DiscreteRod
{
public:
    enum EndMode : int
    {
        FreeEnd = 0,
        PinnedEnd = 1,
        ClampedEnd = 2
    };

    DiscreteRod();
    virtual ~DiscreteRod();
    DiscreteRod(const DiscreteRod&) = delete;
    DiscreteRod& operator=(const DiscreteRod&) = delete;

    /// Builds the rod on the polyline (at least two points) with the start and
    /// end held as the modes say (1 pinned, 2 clamped, any other value free).
    void Initialize(const std::vector<Wm4::Vector3f>& vPolyLine, int nStartMode, int nEndMode);

    int GetVertexCount() const { return static_cast<int>(m_vPolyLine.size()); }
    void GetPositions(std::vector<Wm4::Vector3f>& vPositions) const;
    void GetRestPositions(std::vector<Wm4::Vector3f>& vPositions) const;
    void GetGhostPositions(std::vector<Wm4::Vector3f>& vPositions) const;
    void GetRestGhostPositions(std::vector<Wm4::Vector3f>& vPositions) const;

    /// Per-centreline-point accelerations added to the next steps.
    void AddExternalForce(unsigned nPoint, const Wm4::Vector3f& vForce);
    void SetExternalForce(unsigned nPoint, const Wm4::Vector3f& vForce);
    Wm4::Vector3f GetExternalForce(unsigned nPoint) const;
    void ClearExternalForces();

    /// Every clamp's level; a negative level counts as 0.
    void SetClampLevel(int nLevel);
    /// Moves a clamp's target; a level of 0 or more also sets its level.
    void SetClampTarget(unsigned nClamp, const Wm4::Vector3f& vTarget, int nLevel);

    /// Replaces the rest shape by a polyline of the same length n, carrying
    /// the ghosts' twist over. With bResetClamps every clamp is rebuilt on the
    /// new rest shape and its target is the origin until set; otherwise each
    /// keeps its frame and level and holds the old rest position of its point.
    void SetRestShape(const std::vector<Wm4::Vector3f>& vPolyLine, bool bResetClamps);
    /// Lengthens or shortens every rest edge by the same amount so that the
    /// rest centreline is fLength long; the rest shape becomes straight and
    /// untwisted (every rest Darboux vector zero).
    void SetRestLength(float fLength);
    /// Every point moved off its rest position by a zero-mean random offset of
    /// up to 2 in each component; velocities zero.
    void Randomize();

    /// Runs nCount steps without collisions.
    void Step(int nCount);
    /// Runs nCount steps, each after looking for centreline points inside the
    /// surface.
    void StepWithCollisions(int nCount, const std::shared_ptr<GSurface>& pSurface);
    /// One step; the simulated time afterwards.
    double StepOnce();
    /// Lists the centreline points (point 0 excepted) that lie inside the
    /// surface, with their nearest surface points.
    void FindCollisions(const std::shared_ptr<GSurface>& pSurface);

    DiscreteRodState& GetState() { return *m_pState; }
    const DiscreteRodState& GetState() const { return *m_pState; }

    Wm4::Vector3f m_vGravity{0.0f, -0.001f, 0.0f};
    Wm4::Vector3f m_vAcceleration{0.0f, 0.0f, 0.0f};
    int m_nIterations = 10;

private:
    void PlaceGhosts();
    void ComputeRestDarboux();
    void RebuildClamp(RodClamp& clamp) const;
    void EnsureForces();

    std::unique_ptr<DiscreteRodState> m_pState;
    std::vector<Wm4::Vector3f> m_vPolyLine;
    bool m_bHasForces = false;
    std::vector<Wm4::Vector3f> m_vForces;
};

}  // namespace xgm
