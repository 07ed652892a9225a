/*
 * Builds small rods and checks their internal state: the layout after Initialize, rest shapes, the
 * order in which corrections are applied, and motion over up to ten thousand steps. The
 * centre-line points come first in the position array and one ghost per edge follows, so with n
 * points the ghost of edge j has index n + j, and many expectations rest on this. Initialize comes
 * first in each rod test; rest shape, clamp levels and random offsets are set after it and before
 * stepping. Tests that isolate one effect switch off gravity, the iterations or both.
 */
#include "curve/DiscreteRod.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "curve/RodFrames.h"
#include "mesh/surface/GSurface.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshGenerators.h"

namespace xgm {
namespace {

typedef std::vector<Wm4::Vector3f> Points;

// Multiplies the step by i instead of adding it up, so rounding does not grow along the line.
Points Line(int n, const Wm4::Vector3f& vStart, const Wm4::Vector3f& vStep)
{
    Points v;
    for (int i = 0; i < n; ++i) {
        v.push_back(vStart + vStep * static_cast<float>(i));
    }
    return v;
}

// Widening is exact; the frame and energy functions work in double while the rod stores float.
Wm4::Vector3d ToDouble(const Wm4::Vector3f& v)
{
    return Wm4::Vector3d(v.X(), v.Y(), v.Z());
}

// Reads the state rather than GetPositions so that the ghosts are covered too: a broken ghost
// would spoil its edge's frame while the centre line may still look sound.
bool AllFinite(const DiscreteRod& rod)
{
    for (const Wm4::Vector3f& p : rod.GetState().m_vPositions) {
        if (!std::isfinite(p.X()) || !std::isfinite(p.Y()) || !std::isfinite(p.Z())) {
            return false;
        }
    }
    return true;
}

// Evaluates the clamp's energy at the rod's current positions and drops the gradient. It is zero
// when the clamped edge has its rest frame turned by the target rotation, and it grows as the edge
// turns away. The points go in as clamped end, its neighbour, ghost, the order in which the rest
// frame was taken. nClamp is not checked.
double ClampEnergy(const DiscreteRod& rod, size_t nClamp)
{
    const DiscreteRodState& s = rod.GetState();
    const RodClamp& clamp = s.m_vClamps[nClamp];
    Wm4::Matrix3d S, T;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            S(i, j) = clamp.mRestFrameT(i, j);
            T(i, j) = clamp.mTargetRotation(i, j);
        }
    }
    const Wm4::Vector3d p[3] = {ToDouble(s.m_vPositions[clamp.i0]), ToDouble(s.m_vPositions[clamp.i1]),
                                ToDouble(s.m_vPositions[clamp.i2])};
    Wm4::Vector3d grad[3];
    return ClampFrameEnergy(p, S, T, grad);
}

// ---- construction and rest shapes ---------------------------------------------------------

TEST(DiscreteRodTest, AStraightRodHasGhostsBesideEveryEdge)
{
    DiscreteRod rod;
    rod.Initialize(Line(5, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0)), DiscreteRod::FreeEnd, DiscreteRod::FreeEnd);
    const DiscreteRodState& s = rod.GetState();
    EXPECT_EQ(rod.GetVertexCount(), 5);
    // Five points and four ghosts.
    EXPECT_EQ(s.m_vPositions.size(), 9u);
    ASSERT_EQ(s.m_vEdges.size(), 4u);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(s.m_vEdges[j].nStart, j);
        EXPECT_EQ(s.m_vEdges[j].nEnd, j + 1);
        EXPECT_EQ(s.m_vEdges[j].nGhost, 5 + j);
    }
    // A bend pair joins two neighbouring edges, so four edges give three pairs.
    EXPECT_EQ(s.m_vBendPairs.size(), 3u);
    for (const Wm4::Vector3f& vDarboux : s.m_vRestDarboux) {
        EXPECT_EQ(vDarboux, Wm4::Vector3f::ZERO);
    }
    const float h = 1.0f / std::sqrt(2.0f);
    Points vGhosts;
    rod.GetRestGhostPositions(vGhosts);
    for (int j = 0; j < 4; ++j) {
        // Each ghost sits at its edge's midpoint, moved sideways by the mean edge length along the
        // perpendicular (0, h, -h) that AnyPerpendicular gives for the x axis.
        const Wm4::Vector3f vExpected(static_cast<float>(j) + 0.5f, h, -h);  // mean edge length 1
        EXPECT_LT((vGhosts[j] - vExpected).Length(), 1e-6f) << j;
    }
    EXPECT_DOUBLE_EQ(s.m_dGhostDistance, 1.0);
    // Points and ghosts get the same inverse mass.
    EXPECT_EQ(s.m_vInvMass[0], 5.0);
    EXPECT_EQ(s.m_vInvMass[5], 5.0);
}

TEST(DiscreteRodTest, EndModesPinAndClamp)
{
    DiscreteRod rod;
    const Points vLine = Line(5, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0.5f, 0.2f, 0));
    rod.Initialize(vLine, DiscreteRod::PinnedEnd, DiscreteRod::ClampedEnd);
    const DiscreteRodState& s = rod.GetState();
    // An inverse mass of zero is what pins a point: corrections are weighted by it, so they cannot
    // move the point.
    EXPECT_EQ(s.m_vInvMass[0], 0.0);
    ASSERT_EQ(s.m_vClamps.size(), 1u);
    const RodClamp& clamp = s.m_vClamps[0];
    // A clamp at the far end looks inwards: point 4 is clamped, 3 is its neighbour, and 8 = 5 + 3
    // is the ghost of the last edge.
    EXPECT_EQ(clamp.i0, 4u);
    EXPECT_EQ(clamp.i1, 3u);
    EXPECT_EQ(clamp.i2, 8u);
    EXPECT_EQ(clamp.vTarget, vLine[4]);
    EXPECT_EQ(clamp.nLevel, 1);
    // The rest frame is taken from the initial shape, so a new clamp has nothing to correct.
    EXPECT_NEAR(ClampEnergy(rod, 0), 0.0, 1e-12);
}

TEST(DiscreteRodTest, SetRestLengthStretchesEveryEdgeAlike)
{
    DiscreteRod rod;
    const Points vCurve = {Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0), Wm4::Vector3f(2, 1, 0),
                           Wm4::Vector3f(2, 2, 1)};
    rod.Initialize(vCurve, DiscreteRod::FreeEnd, DiscreteRod::FreeEnd);
    // The curve is 1 + 1.414 + 1.414 = 3.828 long. The missing 5.172 is shared equally, 1.724 for
    // each of the three edges, which become 2.724, 3.138 and 3.138. It is not a scaling, which
    // would lengthen the longer edges more.
    rod.SetRestLength(9.0f);
    Points vRest;
    rod.GetRestPositions(vRest);
    EXPECT_EQ(vRest[0], vCurve[0]);
    double fLength = 0.0;
    for (size_t j = 1; j < vRest.size(); ++j) {
        const Wm4::Vector3d vNew = ToDouble(vRest[j]) - ToDouble(vRest[j - 1]);
        const Wm4::Vector3d vOld = ToDouble(vCurve[j]) - ToDouble(vCurve[j - 1]);
        EXPECT_NEAR(vNew.Length() - vOld.Length(), (9.0 - (1 + std::sqrt(2.0) + std::sqrt(2.0))) / 3, 1e-5);
        // The cosine between old and new edge: directions are kept and the lengths change.
        EXPECT_NEAR(vNew.Dot(vOld) / (vNew.Length() * vOld.Length()), 1.0, 1e-6);
        fLength += vNew.Length();
    }
    EXPECT_NEAR(fLength, 9.0, 1e-5);
    // The curve has corners, yet its rest Darboux vectors are zero, so this rod still wants to be
    // straight. A curved rest state comes from SetRestShape.
    for (const Wm4::Vector3f& vDarboux : rod.GetState().m_vRestDarboux) {
        EXPECT_EQ(vDarboux, Wm4::Vector3f::ZERO);
    }
}

TEST(DiscreteRodTest, SetRestShapeMovesClampTargetsAsAsked)
{
    const Points vLine = Line(4, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0));
    const Points vArc = {Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0.3f, 0), Wm4::Vector3f(2, 0.4f, 0),
                         Wm4::Vector3f(3, 0.3f, 0)};
    for (bool bReset : {true, false}) {
        DiscreteRod rod;
        rod.Initialize(vLine, DiscreteRod::ClampedEnd, DiscreteRod::ClampedEnd);
        // A level other than the initial 1, so that a reset can be told from a kept value.
        rod.SetClampLevel(7);
        rod.SetRestShape(vArc, bReset);
        const DiscreteRodState& s = rod.GetState();
        // The first target is the origin in both cases because vLine starts there; the clamp at
        // the far end, kept at (3, 0, 0) or reset to zero, shows the difference.
        EXPECT_EQ(s.m_vClamps[0].vTarget, bReset ? Wm4::Vector3f::ZERO : vLine[0]) << bReset;
        EXPECT_EQ(s.m_vClamps[1].vTarget, bReset ? Wm4::Vector3f::ZERO : vLine[3]) << bReset;
        EXPECT_EQ(s.m_vClamps[1].nLevel, bReset ? 1 : 7) << bReset;
        // The divisor of the ghost distance is the point count.
        double fLength = 0.0;
        // The edges measure about 1.044, 1.005 and 1.005, together 3.054, so the distance is 3.054
        // / 4 = 0.7635. After Initialize the divisor is the edge count, which would give 1.018
        // here.
        for (size_t j = 1; j < vArc.size(); ++j) {
            fLength += (ToDouble(vArc[j]) - ToDouble(vArc[j - 1])).Length();
        }
        EXPECT_NEAR(s.m_dGhostDistance, fLength / 4.0, 1e-6);
        bool bCurved = false;
        for (const Wm4::Vector3f& vDarboux : s.m_vRestDarboux) {
            bCurved = bCurved || vDarboux.Length() > 1e-3f;
        }
        EXPECT_TRUE(bCurved);
    }
}

TEST(DiscreteRodTest, ExternalForcesAreSizedOnFirstUse)
{
    DiscreteRod rod;
    rod.Initialize(Line(3, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0)), 0, 0);
    // Reading before a force was ever set must give zero and not touch an unsized array.
    EXPECT_EQ(rod.GetExternalForce(1), Wm4::Vector3f::ZERO);
    rod.AddExternalForce(1, Wm4::Vector3f(1, 2, 3));
    rod.AddExternalForce(1, Wm4::Vector3f(1, 0, 0));
    // Adding accumulates: (1, 2, 3) + (1, 0, 0).
    EXPECT_EQ(rod.GetExternalForce(1), Wm4::Vector3f(2, 2, 3));
    rod.SetExternalForce(2, Wm4::Vector3f(0, 0, 5));
    EXPECT_EQ(rod.GetExternalForce(2), Wm4::Vector3f(0, 0, 5));
    rod.ClearExternalForces();
    EXPECT_EQ(rod.GetExternalForce(1), Wm4::Vector3f::ZERO);
    EXPECT_EQ(rod.GetExternalForce(2), Wm4::Vector3f::ZERO);
}

// ---- schedules ------------------------------------------------------------------------------

TEST(DiscreteRodTest, BendPairsAlternateEvenUpOddDown)
{
    // Each case pairs a number of bend pairs with the order of their indices. With five, the even
    // ones go up as 0, 2, 4 and the odd ones come back as 3, 1, so every pair is visited once and
    // no pair directly follows its lower neighbour except at the turn and the end. No pairs give
    // an empty order.
    const std::vector<std::pair<int, std::vector<int>>> vCases = {
        {0, {}}, {1, {0}}, {2, {0, 1}}, {4, {0, 2, 3, 1}}, {5, {0, 2, 4, 3, 1}}};
    for (const auto& c : vCases) {
        std::vector<int> vOrder;
        DiscreteRodState::BuildBendOrder(c.first, vOrder);
        EXPECT_EQ(vOrder, c.second) << c.first;
    }
}

TEST(DiscreteRodTest, ClampLevelsSetHowOftenEachClampIsApplied)
{
    // The schedule lists a clamp's index once for each time it is applied. Counting the entries
    // leaves their order free.
    const auto counts = [](const std::vector<RodClamp>& vClamps) {
        std::vector<size_t> vSchedule;
        DiscreteRodState::BuildClampSchedule(vClamps, vSchedule);
        std::vector<int> vCounts(vClamps.size(), 0);
        for (size_t c : vSchedule) {
            ++vCounts[c];
        }
        return vCounts;
    };
    RodClamp a, b, c;
    a.nLevel = 50;
    b.nLevel = 1;
    c.nLevel = 0;
    // Counts are not simply the levels: beside a level of 50, level 1 is applied twice and level 0
    // still once.
    EXPECT_EQ(counts({a, b, c}), (std::vector<int>{50, 2, 1}));
    // A clamp of this type is left out of the schedule altogether, unlike one of level 0.
    c.nType = 2;
    EXPECT_EQ(counts({a, c}), (std::vector<int>{50, 0}));
    // A negative level counts as 0: applied once, never endlessly.
    b.nLevel = -3;
    EXPECT_EQ(counts({b}), (std::vector<int>{1}));

    DiscreteRod rod;
    rod.Initialize(Line(4, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0)), DiscreteRod::ClampedEnd, 0);
    // The setters already store a negative level as 0, so the schedule's own handling matters for
    // levels written straight into a clamp.
    rod.SetClampLevel(-5);
    EXPECT_EQ(rod.GetState().m_vClamps[0].nLevel, 0);
    rod.SetClampTarget(0, Wm4::Vector3f(0, 1, 0), -1);
    EXPECT_EQ(rod.GetState().m_vClamps[0].nLevel, 0);
    // The new target is taken even though the level passed with it was negative.
    EXPECT_EQ(rod.GetState().m_vClamps[0].vTarget, Wm4::Vector3f(0, 1, 0));
}

// ---- stepping ---------------------------------------------------------------------------------

TEST(DiscreteRodTest, AStraightRodWithoutForcesStaysPut)
{
    DiscreteRod rod;
    rod.Initialize(Line(6, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0)), 0, 0);
    rod.m_vGravity = Wm4::Vector3f::ZERO;
    // A copy, since stepping changes the state in place. It includes the ghosts.
    const Points vStart = rod.GetState().m_vPositions;
    rod.Step(100);
    for (size_t i = 0; i < vStart.size(); ++i) {
        EXPECT_LT((rod.GetState().m_vPositions[i] - vStart[i]).Length(), 1e-5f) << i;
    }
    // One step advances the time by 1.
    EXPECT_DOUBLE_EQ(rod.GetState().m_dTime, 100.0);
}

TEST(DiscreteRodTest, GravityAloneDropsTheCentrelineButNotTheGhosts)
{
    DiscreteRod rod;
    rod.Initialize(Line(3, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0)), 0, 0);
    rod.m_nIterations = 0;
    const Points vStart = rod.GetState().m_vPositions;
    rod.Step(1);
    // The velocity is updated before the position, so the first step already moves by 0.001. The
    // second moves by 0.002, which makes 0.003 in all.
    EXPECT_NEAR(rod.GetState().m_vPositions[1].Y() - vStart[1].Y(), -0.001f, 1e-7f);
    rod.Step(1);
    EXPECT_NEAR(rod.GetState().m_vPositions[1].Y() - vStart[1].Y(), -0.003f, 1e-7f);
    // With three points, index 3 is the first ghost. Without iterations nothing pulls it after its
    // falling edge, so it stays behind.
    EXPECT_EQ(rod.GetState().m_vPositions[3], vStart[3]);
    EXPECT_EQ(rod.GetState().m_vVelocities[3], Wm4::Vector3f::ZERO);
}

TEST(DiscreteRodTest, APinnedRodHangsStraightAtItsRestLength)
{
    DiscreteRod rod;
    // The line starts about 1.1 degrees off the vertical, so the rod has to stay near the vertical
    // and keep its length under its own weight.
    rod.Initialize(Line(8, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0.02f, -1, 0)), DiscreteRod::PinnedEnd, 0);
    rod.Step(100);
    Points x;
    rod.GetPositions(x);
    EXPECT_EQ(x[0], Wm4::Vector3f(0, 0, 0));
    const double fRest = std::sqrt(1.0 + 0.02 * 0.02);
    for (size_t j = 1; j < x.size(); ++j) {
        const Wm4::Vector3d e = ToDouble(x[j]) - ToDouble(x[j - 1]);
        // The angle in degrees between the edge and straight down.
        const double fAngle = std::acos(-e.Y() / e.Length()) * 180.0 / 3.14159265358979;
        EXPECT_LT(fAngle, 2.0) << j;
        EXPECT_NEAR(e.Length(), fRest, 0.01 * fRest) << j;
    }
}

TEST(DiscreteRodTest, ACurvedRestShapeIsRecoveredFromStraight)
{
    DiscreteRod rod;
    rod.Initialize(Line(6, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0)), 0, 0);
    Points vArc;
    for (int i = 0; i < 6; ++i) {
        const float t = 0.25f * static_cast<float>(i);
        // Points on a circle of radius 4, a quarter radian apart. Their chords are 2 * 4 *
        // sin(0.125) = 0.998 long, close to the straight rod's edges of 1, so the change is nearly
        // pure bending.
        vArc.push_back(Wm4::Vector3f(4.0f * std::sin(t), 4.0f * (1.0f - std::cos(t)), 0.0f));
    }
    rod.SetRestShape(vArc, false);
    rod.m_vGravity = Wm4::Vector3f::ZERO;
    rod.Step(400);
    const DiscreteRodState& s = rod.GetState();
    for (size_t q = 0; q < s.m_vBendPairs.size(); ++q) {
        const RodEdge& a = s.m_vEdges[s.m_vBendPairs[q].first];
        const RodEdge& b = s.m_vEdges[s.m_vBendPairs[q].second];
        const RodFrame A = BuildEdgeFrame(ToDouble(s.m_vPositions[a.nStart]), ToDouble(s.m_vPositions[a.nEnd]),
                                          ToDouble(s.m_vPositions[a.nGhost]));
        const RodFrame B = BuildEdgeFrame(ToDouble(s.m_vPositions[b.nStart]), ToDouble(s.m_vPositions[b.nEnd]),
                                          ToDouble(s.m_vPositions[b.nGhost]));
        // Compares the relative turn of neighbouring edges, not positions: a free rod may settle
        // anywhere and in any orientation.
        const Wm4::Vector3d vDelta = DarbouxBetweenFrames(A, B) - ToDouble(s.m_vRestDarboux[q]);
        EXPECT_LT(vDelta.Length(), 1e-3) << q;
    }
}

// A randomized rod clamped at its start: a single edge is back in its rest
// frame within a few steps; on a longer rod the clamp holds once the bending
// of the rest has settled.
TEST(DiscreteRodTest, AClampBringsARandomizedEdgeBackToItsRestFrame)
{
    const struct
    {
        int nPoints, nLevel, nSteps;
    } vCases[] = {{2, 20, 50}, {2, 1, 200}, {6, 1, 1500}};
    for (const auto& c : vCases) {
        DiscreteRod rod;
        rod.Initialize(Line(c.nPoints, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0)), DiscreteRod::ClampedEnd, 0);
        rod.m_vGravity = Wm4::Vector3f::ZERO;
        rod.SetClampLevel(c.nLevel);
        rod.Randomize();
        // Makes sure that the random offsets really disturbed the clamped edge; otherwise the
        // check after stepping would prove nothing.
        EXPECT_GT(ClampEnergy(rod, 0), 1e-4) << c.nPoints;
        rod.Step(c.nSteps);
        EXPECT_LT(ClampEnergy(rod, 0), 1e-6) << c.nPoints << " points, level " << c.nLevel;
        EXPECT_TRUE(AllFinite(rod));
    }
}

TEST(DiscreteRodTest, RandomizeOffsetsHaveZeroMean)
{
    DiscreteRod rod;
    rod.Initialize(Line(10, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0)), 0, 0);
    rod.Randomize();
    const DiscreteRodState& s = rod.GetState();
    Wm4::Vector3d vMean(0, 0, 0);
    for (size_t i = 0; i < s.m_vPositions.size(); ++i) {
        const Wm4::Vector3d vOffset = ToDouble(s.m_vPositions[i]) - ToDouble(s.m_vRestPositions[i]);
        // Measured from the rest positions, for the ten points and nine ghosts alike.
        EXPECT_LE(std::fabs(vOffset.X()), 4.0);
        vMean += vOffset;
    }
    // A zero mean keeps the rod as a whole where it was; the tolerance covers float rounding.
    EXPECT_LT(vMean.Length() / static_cast<double>(s.m_vPositions.size()), 1e-5);
}

// Zero-length edges and edges pinned at both ends leave their corrections
// out instead of dividing by zero.
TEST(DiscreteRodTest, DegenerateRodsStayFinite)
{
    // Points 1 and 2 coincide, so the middle edge has no direction and no frame, neither at rest
    // nor in motion.
    const Points vDoubled = {Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0), Wm4::Vector3f(1, 0, 0),
                             Wm4::Vector3f(2, 0, 0)};
    DiscreteRod coincident;
    coincident.Initialize(vDoubled, 0, 0);
    coincident.Step(50);
    EXPECT_TRUE(AllFinite(coincident));

    DiscreteRod pinned;
    pinned.Initialize(Line(2, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0)), DiscreteRod::PinnedEnd,
                      DiscreteRod::PinnedEnd);
    // Index 2 is the single ghost of a two-point rod. With it fixed, the inverse masses in each
    // correction add up to zero.
    pinned.GetState().m_vInvMass[2] = 0.0;  // the ghost too
    pinned.Step(50);
    EXPECT_TRUE(AllFinite(pinned));
}

TEST(DiscreteRodTest, TenThousandStepsStayFiniteAndBounded)
{
    DiscreteRod rod;
    rod.Initialize(Line(12, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0.5f, 0, 0)), DiscreteRod::ClampedEnd, 0);
    rod.Randomize();
    rod.m_vAcceleration = Wm4::Vector3f(0.0005f, 0, 0);
    rod.Step(10000);
    ASSERT_TRUE(AllFinite(rod));
    Points x;
    rod.GetPositions(x);
    for (const Wm4::Vector3f& p : x) {
        // The rod is 11 * 0.5 = 5.5 long and clamped at the origin, so a limit of 7 leaves 1.5 for
        // stretching.
        EXPECT_LT(p.Length(), 7.0f);
    }
}

// A closed sphere of radius 1 around the origin: points well inside or
// outside it are unambiguous.
std::shared_ptr<GSurface> Sphere()
{
    auto pMesh = new VFTriangleMesh;
    SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = 16;
    sphere.m_nSlices = 24;
    sphere.m_vOrigin = Wm4::Vector3f(0, 0, 0);
    sphere.Generate(*pMesh);
    return std::make_shared<GSurface>(pMesh, nullptr, true);
}

TEST(DiscreteRodTest, CollisionsPutInsidePointsOnTheSurface)
{
    auto pSphere = Sphere();
    DiscreteRod rod;
    // Points 0 and 1 inside the sphere, 2 and 3 outside.
    rod.Initialize(Line(4, Wm4::Vector3f(0.05f, 0.03f, 0), Wm4::Vector3f(0, 0.02f, 0.7f)), 0, 0);
    // The points lie about 0.06, 0.70, 1.40 and 2.10 from the centre, all far enough from radius 1
    // for the flat facets not to matter.
    rod.FindCollisions(pSphere);
    ASSERT_EQ(rod.GetState().m_vCollisions.size(), 1u);  // point 0 is never tested
    const RodCollision& collision = rod.GetState().m_vCollisions[0];
    EXPECT_EQ(collision.nVertex, 1);
    // Without iterations or gravity nothing else moves point 1, so it must end exactly on the
    // surface point found for it.
    rod.m_nIterations = 0;
    rod.m_vGravity = Wm4::Vector3f::ZERO;
    rod.StepWithCollisions(1, pSphere);
    EXPECT_EQ(rod.GetState().m_vPositions[1], collision.vSurfacePoint);
}

}  // namespace
}  // namespace xgm
