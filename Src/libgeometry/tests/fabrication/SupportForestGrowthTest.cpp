// Growth of the support forest and recovery of aborted branches, on small
// hand-built graphs with the world Y axis up: one table of edge cases, each
// with its own scene and check.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SupportForestTestUtil.h"

namespace {

using namespace supportforesttest;

// Runs one parameterized test body over a table of named scenes that check how support branches
// grow and how aborted ones are recovered. Each row's function receives a newly built Scene, adds
// nodes and boxes, calls one or two generator steps and checks the resulting links; the shared
// body then checks the whole graph. Rows that differ only in angles or mode go through the Expect
// and Run helpers, so one geometry covers both sides of a limit. Rows share no state, so their
// order doesn't matter.
struct GrowthCase
{
    const char* pName;
    // Must return void, because gtest's fatal ASSERT macros leave the enclosing function with a
    // bare return.
    std::function<void(Scene&)> fRun;
};

class GrowthEdgeCases : public ::testing::TestWithParam<GrowthCase>
{
};

TEST_P(GrowthEdgeCases, Behaves)
{
    Scene scene;
    GetParam().fRun(scene);
    // Still runs when a case stops at a fatal ASSERT, since that only returns from the case
    // function. Every row must therefore leave a graph that passes this check, including after
    // deletions.
    ExpectConsistent(scene.Graph());
}

// The join point of two nodes 4 apart at height 10, for a growth cone of the
// given half-angle (degrees): midway, 2 / tan(angle) lower.
void ExpectMergeAt(Scene& s, float fDraft)
{
    // The cone is the complement of the draft angle: 45 gives a 45 degree cone and a join at
    // height 8, while 30 gives 60 degrees and a join at 10 - 2 / tan(60), about 8.85.
    s.Gen().m_fMaxDraftAngle = fDraft;
    NodeHandle a = s.TipAt(V3f(-2, 10, 0));
    NodeHandle b = s.TipAt(V3f(2, 10, 0));
    ASSERT_TRUE(s.Gen().GrowFront());
    ASSERT_NE(a->hNext, s.Graph().None());
    EXPECT_EQ(a->hNext, b->hNext);
    const float fCone = (90.0f - fDraft) * kDegree;
    const V3f vJoin = a->hNext->vPosition;
    EXPECT_NEAR(vJoin.X(), 0.0f, 1e-4f);
    EXPECT_NEAR(vJoin.Y(), 10.0f - 2.0f / std::tan(fCone), 1e-4f);
    EXPECT_NEAR(Lean(a->vPosition, vJoin), fCone, 1e-4f);
    // The join has to be a newly made node, numbered after both tips, not one of the two reused as
    // carrier.
    EXPECT_GT(a->hNext->nID, b->nID);
}

// A node at height 6 and a terminator top 4 away leaning fLean degrees from
// the vertical; whether growth takes it directly.
void ExpectTerminatorJoin(Scene& s, float fDraft, float fLean, bool bJoined)
{
    // Here the draft angle itself is the limit, not its complement as in the merge of two nodes:
    // at draft 30 a top leaning 25 degrees is taken and one leaning 35 is not.
    s.Gen().m_fMaxDraftAngle = fDraft;
    NodeHandle n = s.TipAt(V3f(0, 6, 0));
    const V3f vTop = V3f(0, 6, 0) + V3f(std::sin(fLean * kDegree), -std::cos(fLean * kDegree), 0) * 4.0f;
    // The terminator is placed by its base, 0.5 below its top, so the top lands exactly 4 from the
    // node. At 25 degrees that is about (1.69, 2.38, 0).
    NodeHandle hTop = s.GroundTerminatorAt(vTop - V3f(0, 0.5f, 0));
    ASSERT_TRUE(s.Gen().GrowFront());
    ASSERT_NE(n->hNext, s.Graph().None());
    if (bJoined) {
        EXPECT_TRUE(PassesThrough(s.Graph(), n, hTop));
    }
    // A direct join heads straight for the top; steps lean 0, 20, 40 or 60 degrees.
    V3f vFirst = n->hNext->vPosition - n->vPosition;
    // The tolerance on the dot product allows about 0.26 degrees, so a 20 or 40 degree step can't
    // pass for a direct join at 25 or 35. At 40 degrees a step has the same direction as a join,
    // which is why the joined case also needs the PassesThrough check.
    V3f vToTop = vTop - n->vPosition;
    vFirst.Normalize();
    vToTop.Normalize();
    EXPECT_EQ(vFirst.Dot(vToTop) > 1.0f - 1e-5f, bJoined);
}

// An aborted node at height 10 and a free node 7.5 (15 post radii) away
// leaning fLean degrees; whether the relaxed search joins them.
void ExpectRelaxedJoin(Scene& s, float fDraft, float fLean, bool bJoined)
{
    s.Gen().m_fMaxDraftAngle = fDraft;
    NodeHandle n = s.Node(V3f(0, 10, 0));
    // Leans are chosen close to the limit, which is the draft angle plus 5 but at most 80 degrees.
    // With draft 45, 49 lies inside 50; with draft 78 the sum would be 83, so 79.5 joins and 81
    // doesn't.
    const V3f vTarget = V3f(0, 10, 0) + V3f(std::sin(fLean * kDegree), -std::cos(fLean * kDegree), 0) * 7.5f;
    NodeHandle m = s.Node(vTarget);
    std::vector<NodeHandle> vAborted{n};
    s.Gen().HandleAborted_RelaxedTolerances(vAborted);
    EXPECT_TRUE(vAborted.empty());
    EXPECT_EQ(PassesThrough(s.Graph(), n, m), bJoined);
    if (!bJoined) {
        // The ground rays catch it instead, within the draft angle.
        EXPECT_TRUE(ReachesTerminator(s.Graph(), n));
        // The fallback keeps to the plain draft angle, without the extra degrees granted to joins
        // between nodes.
        EXPECT_LE(Lean(n->vPosition, n->hNext->vPosition), fDraft * kDegree + 1e-4f);
    }
}

// A tip whose lower node sits in a closed box (walls 2 away, floor at 1):
// growth steps down inside, and nothing below is reachable.
void RunCaged(Scene& s, int nMode)
{
    s.AddBox(V3f(-2, 1, -2), V3f(2, 14, 2), true);
    s.Gen().m_nAbortedMode = nMode;
    NodeHandle hLower = s.TipAt(V3f(0, 9, 0));
    // TipAt returns the node below the tip, and the tip is its first parent. This handle is used
    // only in mode 0, as the other modes remove nodes and are checked through the node list
    // instead.
    NodeHandle hTip = hLower->vParents[0];
    s.Gen().GrowForest();
    // Modes 1 and 2 must have used up the aborted list; mode 0 may leave entries in it.
    EXPECT_TRUE(s.Gen().m_vAborted.empty() || nMode == 0);
    if (nMode == 0) {
        EXPECT_TRUE(ReachesTerminator(s.Graph(), hTip)) << "ignoring collisions connects every node";
    } else if (nMode == 1) {
        ASSERT_EQ(s.Graph().Nodes.size(), 1u) << "backtracking leaves only the tip";
        EXPECT_TRUE(s.Graph().Nodes.front().bIsTip);
        EXPECT_TRUE(s.Graph().vEdges.empty());
        EXPECT_EQ(s.Graph().Nodes.front().hNext, s.Graph().None());
    } else {
        EXPECT_TRUE(s.Graph().Nodes.empty()) << "deleting removes the tip too";
        EXPECT_TRUE(s.Graph().vEdges.empty());
    }
}

const GrowthCase kCases[] = {
    {"EmptyFrontStillNumbersTrees",
     [](Scene& s) {
         NodeHandle hTop = s.GroundTerminatorAt(V3f(0, 0, 0));
         s.Gen().GrowForest();
         EXPECT_TRUE(s.Gen().m_vAborted.empty());
         // With no tips there is nothing to grow, yet the numbering pass must still reach a lone
         // terminator and start at 1.
         EXPECT_EQ(hTop->nTreeID, 1);
     }},
    {"TwoEqualTipsMergeBelowBoth", [](Scene& s) { ExpectMergeAt(s, 45.0f); }},
    {"Draft30MergesInA60DegreeCone", [](Scene& s) { ExpectMergeAt(s, 30.0f); }},
    {"Draft30JoinsATerminatorAt25Degrees", [](Scene& s) { ExpectTerminatorJoin(s, 30.0f, 25.0f, true); }},
    {"Draft30SkipsATerminatorAt35Degrees", [](Scene& s) { ExpectTerminatorJoin(s, 30.0f, 35.0f, false); }},
    {"Draft45JoinsATerminatorAt40Degrees", [](Scene& s) { ExpectTerminatorJoin(s, 45.0f, 40.0f, true); }},
    {"NodeAboveATerminatorJoinsItThroughShortSegments",
     [](Scene& s) {
         NodeHandle n = s.TipAt(V3f(0, 4, 0));
         NodeHandle hTop = s.GroundTerminatorAt(V3f(0, 0, 0));
         ASSERT_TRUE(s.Gen().GrowFront());
         ASSERT_TRUE(PassesThrough(s.Graph(), n, hTop));
         // The top is at height 0.5, so the 3.5 long drop needs at least four segments of length 1
         // or less. The loop relies on the assertion above it: without a path to hTop it would run
         // past the end of the chain.
         for (NodeHandle h = n; h != hTop; h = h->hNext) {
             EXPECT_LE((h->vPosition - h->hNext->vPosition).Length(), 1.0f + 1e-4f);
             EXPECT_NEAR(h->hNext->vPosition.X(), 0.0f, 1e-5f);
         }
         EXPECT_TRUE(s.Gen().m_Front.empty());
     }},
    {"NodeNearTheGroundWithNothingInReachIsAborted",
     [](Scene& s) {
         NodeHandle n = s.TipAt(V3f(0, 1.2f, 0));
         // Counted after the tip is built, so an equal count later shows that the failed attempt
         // left no partly built step behind.
         const size_t nNodes = s.Graph().Nodes.size();
         ASSERT_TRUE(s.Gen().GrowFront());
         ASSERT_EQ(s.Gen().m_vAborted.size(), 1u);
         EXPECT_EQ(s.Gen().m_vAborted[0], n);
         EXPECT_EQ(s.Graph().Nodes.size(), nNodes);
         EXPECT_TRUE(s.Gen().m_Front.empty());
     }},
    {"StepsDescendWithinTheGrowthCone",
     [](Scene& s) {
         NodeHandle n = s.TipAt(V3f(3, 6, 0));
         ASSERT_TRUE(s.Gen().GrowFront());
         int nSteps = 0;
         for (NodeHandle h = n; h->hNext != s.Graph().None(); h = h->hNext, ++nSteps) {
             // The strict drop also rules out a cycle, so a passing chain is sure to end.
             EXPECT_LT(h->hNext->fY, h->fY);
             EXPECT_LE(Lean(h->vPosition, h->hNext->vPosition), 45.0f * kDegree + 1e-4f);
         }
         // Guards against an empty walk: if the node were aborted at once, the loop would check
         // nothing and pass.
         EXPECT_GE(nSteps, 4);
         ASSERT_EQ(s.Gen().m_vAborted.size(), 1u) << "the last step has no room above the foot height";
     }},
    {"TenFailedTipsAreRepairedLastFirstAtClearanceZero",
     [](Scene& s) {
         // A wall 1.5 beside the posts blocks every step at clearance 3, not at 0.
         s.AddBox(V3f(-5, 0, 1.5f), V3f(200, 20, 3));
         s.Gen().m_fClearance = 3.0f;
         std::vector<NodeHandle> vLower;
         for (int i = 0; i < 10; ++i) {
             // At 20 apart, two neighbours with a 45 degree cone would meet 10 below them, at
             // height -4, so the ten branches can't merge and each one fails by itself.
             vLower.push_back(s.TipAt(V3f(20.0f * i, 6, 0)));
         }
         ASSERT_TRUE(s.Gen().GrowFront());
         ASSERT_EQ(s.Gen().m_vAborted, vLower) << "all fail in front order";
         s.Gen().GrowDanglingTips();
         // The clearance is lowered only during the repair; the old value must be back and the
         // tolerance stack balanced afterwards.
         EXPECT_FLOAT_EQ(s.Gen().m_fClearance, 3.0f);
         EXPECT_TRUE(s.Gen().m_vToleranceStack.empty());
         // Each walk stepped down to the foot height and left its last node;
         // the last failed tip was walked first.
         ASSERT_EQ(s.Gen().m_vAborted.size(), 10u);
         for (int k = 0; k < 10; ++k) {
             NodeHandle hEnd = s.Gen().m_vAborted[k];
             EXPECT_LT(hEnd->fY, 1.6f);
             // The list comes out reversed: entry 0 is the end of the walk from vLower[9] at x =
             // 180, and entry 9 belongs to vLower[0].
             EXPECT_TRUE(PassesThrough(s.Graph(), vLower[9 - k], hEnd)) << k;
         }
     }},
    {"DanglingTipJoinsAGroundNodeInItsCone",
     [](Scene& s) {
         NodeHandle n = s.TipAt(V3f(0, 3, 0), false);
         NodeHandle hGround = s.Node(V3f(1, 0.2f, 0), 2.0f);
         hGround->bIsGround = true;
         // Listed by hand, so the repair is tested without a growth pass before it. The ground
         // node is 1 across and 2.8 down, a lean of about 20 degrees.
         s.Gen().m_vAborted.push_back(n);
         s.Gen().GrowDanglingTips();
         EXPECT_TRUE(s.Gen().m_vAborted.empty());
         EXPECT_TRUE(PassesThrough(s.Graph(), n, hGround));
     }},
    {"RelaxedJoinsANode15RadiiAwayInsideDraftPlus5", [](Scene& s) { ExpectRelaxedJoin(s, 45.0f, 49.0f, true); }},
    {"RelaxedSkipsANodeBeyondTheWidestCone", [](Scene& s) { ExpectRelaxedJoin(s, 45.0f, 61.0f, false); }},
    {"Draft78RecoversAtThe80DegreeCap", [](Scene& s) { ExpectRelaxedJoin(s, 78.0f, 79.5f, true); }},
    {"Draft78NeverBeyond80Degrees", [](Scene& s) { ExpectRelaxedJoin(s, 78.0f, 81.0f, false); }},
    {"RelaxedUsesHalfTheClearance",
     [](Scene& s) {
         // A wall 1.5 beside the path: blocked at clearance 2 (1 + 0.5 > 1.5)
         // but clear at half of it.
         s.AddBox(V3f(-20, 0, 1.8f), V3f(20, 20, 3));
         // The path stays at z = 0 and the box begins at z = 1.8. A post of radius 0.5 needs 2.5
         // at full clearance but only 1.5 at half, so the join is possible only with the reduced
         // value.
         s.Gen().m_fClearance = 2.0f;
         NodeHandle n = s.Node(V3f(0, 10, 0));
         // 3 across and 4 down is a lean of about 37 degrees, so the angle doesn't decide this
         // case; clearance does.
         NodeHandle m = s.Node(V3f(3, 6, 0));
         std::vector<NodeHandle> vAborted{n};
         s.Gen().HandleAborted_RelaxedTolerances(vAborted);
         EXPECT_TRUE(vAborted.empty());
         EXPECT_TRUE(PassesThrough(s.Graph(), n, m));
     }},
    {"ANodeBelowTheFootHeightReachesTheGroundWithoutClimbing",
     [](Scene& s) {
         // The foot's disc is 0.5 tall; the node lies lower than its top.
         NodeHandle n = s.Node(V3f(0, 0.3f, 0));
         std::vector<NodeHandle> vAborted{n};
         s.Gen().HandleAborted_RelaxedTolerances(vAborted);
         ASSERT_TRUE(vAborted.empty());
         ASSERT_TRUE(ReachesTerminator(s.Graph(), n));
         for (NodeHandle h = n; h->hNext != s.Graph().None(); h = h->hNext) {
             // Level links are allowed, rising ones are not: a foot built at its usual height
             // would put its top at 0.5, above the node at 0.3.
             EXPECT_LE(h->hNext->fY, h->fY);
         }
     }},
    {"GroundRayAvoidsTheObject",
     [](Scene& s) {
         // A slab right below the node: only a leaning ray clears it.
         s.AddBox(V3f(-1.5f, 4, -1.5f), V3f(1.5f, 5, 1.5f));
         // The slab's upper edge is 3 below the node and 1.5 to the side, so even the centre line
         // must lean more than about 27 degrees to pass, which still leaves room under the 45
         // degree limit.
         NodeHandle n = s.Node(V3f(0, 8, 0));
         std::vector<NodeHandle> vAborted{n};
         s.Gen().HandleAborted_RelaxedTolerances(vAborted);
         ASSERT_TRUE(vAborted.empty());
         ASSERT_TRUE(ReachesTerminator(s.Graph(), n));
         NodeHandle hFoot = n;
         while (hFoot->hNext != s.Graph().None()) {
             hFoot = hFoot->hNext;
         }
         EXPECT_TRUE(hFoot->bIsGround);
         EXPECT_NEAR(hFoot->fY, 0.0f, 1e-4f);
         // Tests the straight line from node to foot as a whole, so a route that bends around the
         // slab would not be enough.
         EXPECT_FALSE(s.Gen().IsSegmentBlocked(n->vPosition, hFoot->vPosition, SupportForestGenerator::PostSegment,
                                               0.0f));
         EXPECT_LE(Lean(n->vPosition, hFoot->vPosition), 45.0f * kDegree + 1e-4f);
     }},
    {"Mode0ConnectsACagedNodeThroughTheObject", [](Scene& s) { RunCaged(s, 0); }},
    {"Mode1RemovesACagedBranchAndKeepsItsTip", [](Scene& s) { RunCaged(s, 1); }},
    {"Mode2RemovesACagedBranchWithItsTip", [](Scene& s) { RunCaged(s, 2); }},
    {"Mode2RemovesTheNodeWithFiveNodesAndTwoTipsAbove",
     [](Scene& s) {
         NodeHandle hTop = s.GroundTerminatorAt(V3f(30, 0, 0));
         NodeHandle a = s.Node(V3f(0, 2, 0));
         NodeHandle s2 = s.Node(V3f(0, 3, 0));
         NodeHandle s1 = s.Node(V3f(0, 4, 0));
         NodeHandle j = s.Node(V3f(0, 5, 0));
         // Join takes the upper node first and the one carrying it second. The chain runs from j
         // at height 5 down to a at height 2, with two tip branches meeting in j.
         s.Join(s2, a);
         s.Join(s1, s2);
         s.Join(j, s1);
         s.Join(s.TipAt(V3f(-1, 6, 0), false), j);
         s.Join(s.TipAt(V3f(1, 6, 0), false), j);
         // Two nodes for the terminator, four in the chain and two for each tip branch.
         ASSERT_EQ(s.Graph().Nodes.size(), 10u);
         // Only the lowest node is listed, so the deletion has to climb through the parents and
         // follow both branches above j. Eight nodes go; the terminator's two nodes and their edge
         // stay.
         std::vector<NodeHandle> vAborted{a};
         s.Gen().HandleAborted_Delete(vAborted);
         EXPECT_TRUE(vAborted.empty());
         ASSERT_EQ(s.Graph().Nodes.size(), 2u);
         EXPECT_EQ(s.Graph().vEdges.size(), 1u);
         EXPECT_EQ(hTop->hNext->hNext, s.Graph().None());
     }},
    {"BacktrackNeverHangsOntoANodeRestingOnTheGround",
     [](Scene& s) {
         // u hangs from a tip and rests on the aborted node a; h1 (nearer)
         // stands on a ground node, h2 (farther) does not.
         NodeHandle u = s.TipAt(V3f(0, 6, 0), false);
         NodeHandle a = s.Node(V3f(0, 5, 0));
         s.Join(u, a);
         // From u, h1 is about 2.1 away and h2 about 3.2, both leaning less than 20 degrees.
         // Choosing by distance alone would take h1, so the result depends on the ground check.
         NodeHandle h1 = s.Node(V3f(0.5f, 4, 0));
         NodeHandle g1 = s.Node(V3f(0.5f, 0, 0), 2.0f);
         g1->bIsGround = true;
         s.Join(h1, g1);
         NodeHandle h2 = s.Node(V3f(-1, 3, 0));
         // Only a is listed; u gets its new carrier because the search moves back up the branch
         // from a.
         std::vector<NodeHandle> vAborted{a};
         s.Gen().HandleAborted_BacktrackThenDelete(vAborted);
         EXPECT_TRUE(vAborted.empty());
         EXPECT_FALSE(PassesThrough(s.Graph(), u, h1));
         EXPECT_TRUE(PassesThrough(s.Graph(), u, h2));
     }},
    {"BacktrackRemovesAChainThatFindsNoCarrierAndKeepsItsTips",
     [](Scene& s) {
         NodeHandle b1 = s.TipAt(V3f(0, 7, 0), false);
         // Fetched before the deletion, because b1 is removed by it and its parent list can't be
         // read afterwards.
         NodeHandle hTip = b1->vParents[0];
         NodeHandle b2 = s.Node(V3f(0, 6, 0));
         NodeHandle a = s.Node(V3f(0, 5, 0));
         s.Join(b1, b2);
         s.Join(b2, a);
         // Gives the graph a terminator that is no use as a carrier: seen from any node of the
         // chain, its top leans more than 80 degrees.
         NodeHandle hTop = s.GroundTerminatorAt(V3f(40, 0, 0));
         std::vector<NodeHandle> vAborted{a};
         s.Gen().HandleAborted_BacktrackThenDelete(vAborted);
         EXPECT_TRUE(vAborted.empty());
         // The tip and the terminator's two nodes remain out of seven minus the removed b1, b2 and
         // a, so hTip and hTop are still valid to read below.
         ASSERT_EQ(s.Graph().Nodes.size(), 3u);
         EXPECT_EQ(hTip->hNext, s.Graph().None());
         EXPECT_TRUE(hTip->vParents.empty());
         EXPECT_EQ(hTop->hNext->bIsGround, true);
         EXPECT_EQ(s.Graph().vEdges.size(), 1u);
     }},
};

// The row name becomes the last part of the test name, so each must be unique and use only
// letters, digits and underscores, or gtest rejects it.
INSTANTIATE_TEST_SUITE_P(Table, GrowthEdgeCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GrowthCase>& info) { return info.param.pName; });

}  // namespace
