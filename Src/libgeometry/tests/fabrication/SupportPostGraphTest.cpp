// The support post graph's edits and queries.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "SupportGraphTestUtil.h"
#include "fabrication/SupportPostCrossingIndex.h"
#include "fabrication/SupportPostGraph.h"
#include "mesh/changes/MeshTransform.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::SupportPostGraph;
using NodeHandle = SupportPostGraph::NodeHandle;

std::vector<int32_t> IDs(const std::vector<NodeHandle>& vNodes)
{
    std::vector<int32_t> vIDs;
    for (const NodeHandle& h : vNodes) {
        vIDs.push_back(h->nID);
    }
    return vIDs;
}

// Nodes on the Z axis of the default base frame, so fY is the z coordinate.
NodeHandle At(SupportPostGraph& graph, float z, float x = 0.0f) { return graph.AddNode(Wm4::Vector3f(x, 0, z), 1.0f); }

TEST(SupportPostGraphTest, ANewGraphIsEmpty)
{
    SupportPostGraph graph;
    EXPECT_TRUE(graph.bIsEmpty);
    EXPECT_EQ(0, graph.nNextID);
    EXPECT_TRUE(graph.Nodes.empty() && graph.vEdges.empty() && graph.TerminatorTops.empty() &&
                graph.vBranchOwners.empty());
    // The default frame has its origin at zero and Z up, which the At helper relies on.
    EXPECT_EQ(Wm4::Vector3f(0, 0, 0), graph.BaseFrame.GetOrigin());
    EXPECT_EQ(Wm4::Vector3f(0, 0, 1), graph.BaseFrame.GetZAxis());
}

TEST(SupportPostGraphTest, AddNodeNumbersNodesAndMeasuresTheirHeightAlongTheBaseFrame)
{
    SupportPostGraph graph;
    // The Z axis is (0, 1, 0) and the origin lies at y = -2, so the height is y + 2: 3 + 2 = 5 for
    // a and -4 + 2 = -2 for b. Heights below the origin stay negative.
    graph.BaseFrame = xgm::Frame3f(Wm4::Vector3f(0, -2, 0), Wm4::Vector3f(1, 0, 0), Wm4::Vector3f(0, 0, -1),
                                   Wm4::Vector3f(0, 1, 0));
    const NodeHandle a = graph.AddNode(Wm4::Vector3f(5, 3, 7), 0.5f);
    const NodeHandle b = graph.AddNode(Wm4::Vector3f(0, -4, 0), 2.0f);
    EXPECT_EQ(0, a->nID);
    EXPECT_EQ(1, b->nID);
    EXPECT_EQ(2, graph.nNextID);
    EXPECT_FLOAT_EQ(5.0f, a->fY);
    EXPECT_FLOAT_EQ(-2.0f, b->fY);
    EXPECT_FLOAT_EQ(0.5f, a->fRadius);
    EXPECT_FALSE(a->bIsTip || a->bIsGround || a->bIsObject);
    EXPECT_EQ(0, a->nTreeID);
    EXPECT_EQ(0, a->nSupportedCount);
    EXPECT_EQ(graph.None(), a->hNext);
    EXPECT_EQ(a, a->hSelf);

    // fY is derived from the position, so a move goes through SetNodePosition, which measures
    // again: 1 + 2 = 3. Writing vPosition directly would leave the old height behind.
    graph.SetNodePosition(a, Wm4::Vector3f(0, 1, 0));
    EXPECT_FLOAT_EQ(3.0f, a->fY);
}

TEST(SupportPostGraphTest, AHugeXCoordinateIsReportedAndTheNodeStillAdded)
{
    SupportPostGraph graph;
    xgm::DebugOutputCapture capture;
    // The limit is strict and applies to the absolute value: 999998 passes without a message,
    // while -999999 fails because 999999 < 999999 is false. A float holds both numbers exactly, so
    // rounding does not blur the border.
    graph.AddNode(Wm4::Vector3f(999998.0f, 0, 0), 1.0f);
    EXPECT_EQ("", capture.Text());
    graph.AddNode(Wm4::Vector3f(-999999.0f, 0, 0), 1.0f);
    EXPECT_NE(std::string::npos, capture.Text().find("fabs(vPos[0]) < 999999.0f"));
    EXPECT_EQ(2u, graph.Nodes.size());
}

TEST(SupportPostGraphTest, NodeHandlesStayValidWhileNodesComeAndGo)
{
    SupportPostGraph graph;
    const NodeHandle first = At(graph, 1.0f);
    const SupportPostGraph::Node* pFirst = &*first;
    const NodeHandle doomed = At(graph, 2.0f);
    for (int i = 0; i < 1000; ++i) {
        At(graph, float(i));
    }
    graph.RemoveNode(doomed);
    // None() is accepted and removes nothing, so the count below is 2 + 1000 - 1 = 1001.
    graph.RemoveNode(graph.None());
    EXPECT_EQ(pFirst, &*first);
    EXPECT_EQ(0, first->nID);
    EXPECT_EQ(first, first->hSelf);
    EXPECT_EQ(1001u, graph.Nodes.size());
}

TEST(SupportPostGraphTest, InitialEdgesCountButLeaveTheGraphEmpty)
{
    SupportPostGraph graph;
    const NodeHandle u = At(graph, 3), v = At(graph, 2), w = At(graph, 1), x = At(graph, 0);
    // The third argument marks an initial edge. Such an edge still raises the lower end's count to
    // the upper end's plus one, giving v 1 and w 2, but bIsEmpty stays set until an edge is added
    // with false.
    const SupportPostGraph::EdgeHandle e = graph.AddEdge(u, v, true);
    EXPECT_EQ(SupportPostGraph::InvalidTag, e->nTag);
    EXPECT_EQ(0, e->nKind);
    graph.AddEdge(v, w, true);
    EXPECT_EQ(2, w->nSupportedCount);
    EXPECT_TRUE(graph.bIsEmpty);
    graph.AddEdge(w, x, false);
    EXPECT_EQ(3, x->nSupportedCount);
    EXPECT_FALSE(graph.bIsEmpty);
    // Edges do not link.
    EXPECT_EQ(graph.None(), u->hNext);
    EXPECT_TRUE(v->vParents.empty());
}

TEST(SupportPostGraphTest, LinksAndBranchesUpwardAreReported)
{
    SupportPostGraph graph;
    const NodeHandle low = At(graph, 1), high = At(graph, 5), other = At(graph, 4);
    xgm::DebugOutputCapture capture;
    // Going from height 1 to height 5 is reported but not refused, and the link is made all the
    // same. Code that walks hNext can therefore not assume that heights fall.
    graph.Link(low, high);
    EXPECT_NE(std::string::npos, capture.Text().find("to->fY <= from->fY"));
    EXPECT_EQ(high, low->hNext);
    capture.Clear();
    graph.AddBranch(other, high);
    EXPECT_NE(std::string::npos, capture.Text().find("to->fY <= from->fY"));
    capture.Clear();
    graph.Link(high, other);
    graph.Link(high, low);  // the earlier next node keeps high among its parents
    EXPECT_EQ("", capture.Text());
    EXPECT_EQ(low, high->hNext);
    // Link replaces hNext without taking the node out of the earlier next node's parents.
    // RemoveEdge with its last argument true clears both sides.
    EXPECT_EQ(std::vector<int32_t>{high->nID}, IDs(other->vParents));
}

TEST(SupportPostGraphTest, TerminatorTopsAreOrderedByHeightThenIDAndFollowAMovedTop)
{
    SupportPostGraph graph;
    const NodeHandle a = At(graph, 2), b = At(graph, 5), c = At(graph, 2), d = At(graph, 7);
    for (const NodeHandle& h : {c, a, d, b}) {
        graph.AddTerminatorTop(h);
    }
    const auto order = [&] {
        return IDs(std::vector<NodeHandle>(graph.TerminatorTops.begin(), graph.TerminatorTops.end()));
    };
    // Highest first: 7, then 5, then a and c, both at 2, by the lower ID. In a set ordered by
    // height alone, two tops of equal height would count as one.
    EXPECT_EQ((std::vector<int32_t>{d->nID, b->nID, a->nID, c->nID}), order());
    // A top's place depends on fY, so SetNodePosition has to place the entry anew when it changes
    // the height. Here c rises from 2 to 6 and lands between d and b.
    graph.SetNodePosition(c, Wm4::Vector3f(0, 0, 6));
    EXPECT_EQ((std::vector<int32_t>{d->nID, c->nID, b->nID, a->nID}), order());
    // Removing a node must also drop it from the tops, or the set would keep a handle to a node
    // that is gone.
    graph.RemoveNode(b);
    EXPECT_EQ((std::vector<int32_t>{d->nID, c->nID, a->nID}), order());
}

// ---- subdivided connections ---------------------------------------------------------------

struct SubdivisionCase
{
    const char* pName;
    // The connection is 2.5 long. The number of segments is length over step, rounded down, plus
    // one: 2.5 / 1 gives 3, 2.5 / 3 gives 1, and the exact 2.5 / 2.5 gives 2, not 1. A step that
    // is zero, negative or NaN makes nothing.
    float fStep;
    int nSegments;  // 0: nothing made
};

class ConnectSubdividedTest : public ::testing::TestWithParam<SubdivisionCase>
{
};

TEST_P(ConnectSubdividedTest, MakesSegmentsOfAtMostTheStep)
{
    const SubdivisionCase& c = GetParam();
    SupportPostGraph graph;
    const NodeHandle u = At(graph, 2.5f), l = At(graph, 0.0f);
    std::vector<NodeHandle> vOut;
    graph.ConnectSubdivided(u, l, 0.75f, c.fStep, &vOut);

    // The upper node is listed even when no segment is made, hence the plus one.
    ASSERT_EQ(size_t(c.nSegments) + 1, vOut.size());
    EXPECT_EQ(u, vOut.front());
    EXPECT_EQ(size_t(c.nSegments), graph.vEdges.size());
    EXPECT_EQ(size_t(2 + std::max(c.nSegments - 1, 0)), graph.Nodes.size());
    for (int i = 1; i <= c.nSegments; ++i) {
        const NodeHandle h = vOut[i];
        // The nodes are spaced evenly: three segments put them at about 1.667, 0.833 and 0.
        EXPECT_NEAR(2.5f * (1.0f - float(i) / c.nSegments), h->fY, 1e-5f);
        EXPECT_EQ(vOut[i - 1], graph.vEdges[i - 1].hFrom);
        EXPECT_EQ(h, graph.vEdges[i - 1].hTo);
        EXPECT_EQ(h, vOut[i - 1]->hNext);
        EXPECT_EQ(std::vector<int32_t>{vOut[i - 1]->nID}, IDs(h->vParents));
        if (i < c.nSegments) {
            EXPECT_FLOAT_EQ(0.75f, h->fRadius);
        }
    }
    if (c.nSegments > 0) {
        EXPECT_EQ(l, vOut.back());
    }
    // Direct edges: no counts, the graph stays empty.
    EXPECT_EQ(0, l->nSupportedCount);
    EXPECT_TRUE(graph.bIsEmpty);
}

INSTANTIATE_TEST_SUITE_P(Steps, ConnectSubdividedTest,
                         ::testing::Values(SubdivisionCase{"StepOne", 1.0f, 3}, SubdivisionCase{"StepThree", 3.0f, 1},
                                           SubdivisionCase{"StepExact", 2.5f, 2}, SubdivisionCase{"ZeroStep", 0.0f, 0},
                                           SubdivisionCase{"NegativeStep", -1.0f, 0},
                                           SubdivisionCase{"NaNStep", std::nanf(""), 0}),
                         [](const ::testing::TestParamInfo<SubdivisionCase>& info) {
                             return std::string(info.param.pName);
                         });

TEST(SupportPostGraphTest, ConnectBranchSplitsTheUpperNodesCountAndListsItsOwnerOnce)
{
    SupportPostGraph graph;
    const NodeHandle u = At(graph, 10), below = At(graph, 5), foot = At(graph, 0);
    graph.Link(u, below);
    graph.Link(below, foot);
    u->nSupportedCount = 7;
    below->nSupportedCount = 8;
    foot->nSupportedCount = 9;
    const NodeHandle l1 = At(graph, 4, 3), ground1 = At(graph, 0, 3);
    ground1->bIsGround = true;
    graph.Link(l1, ground1);

    std::vector<NodeHandle> vOut;
    // Half of u's 7, rounded down, goes with the branch: 7 / 2 = 3. u keeps 4, and the same 3 is
    // taken from each node below it, 8 - 3 = 5 and 9 - 3 = 6, since that share no longer passes
    // through the old chain. The step of 100 exceeds the distance of about 6.7, so there is one
    // segment.
    EXPECT_EQ(3, graph.ConnectBranch(u, l1, 1.0f, 100.0f, &vOut));
    EXPECT_EQ((std::vector<int32_t>{4, 5, 6}), (std::vector<int32_t>{u->nSupportedCount, below->nSupportedCount,
                                                                      foot->nSupportedCount}));
    // One segment, made as a branch: l1 gets no parent, so its ground foot is listed.
    EXPECT_EQ((std::vector<int32_t>{u->nID, l1->nID, ground1->nID}), IDs(vOut));
    EXPECT_EQ(std::vector<int32_t>{l1->nID}, IDs(u->vBranches));
    EXPECT_TRUE(l1->vParents.empty());
    EXPECT_EQ(below, u->hNext);

    const NodeHandle l2 = At(graph, 1, -3);
    vOut.clear();
    // u now has 4, so 4 / 2 = 2 moves. The distance is the root of 9 * 9 + 3 * 3, about 9.49, and
    // a step of 4 makes three segments of it, which is four nodes in vOut.
    EXPECT_EQ(2, graph.ConnectBranch(u, l2, 1.0f, 4.0f, &vOut));
    EXPECT_EQ(std::vector<int32_t>{u->nID}, IDs(graph.vBranchOwners));
    ASSERT_EQ(4u, vOut.size());
    // The first segment alone is a branch of u; the nodes after it are joined by ordinary links.
    EXPECT_EQ((std::vector<int32_t>{l1->nID, vOut[1]->nID}), IDs(u->vBranches));
    EXPECT_EQ(vOut[2], vOut[1]->hNext);
    EXPECT_EQ(l2, vOut[2]->hNext);
}

TEST(SupportPostGraphTest, RemoveEdgeUndoesTheLinkOrTheBranch)
{
    SupportPostGraph graph;
    const NodeHandle a = At(graph, 5), b = At(graph, 3), c = At(graph, 2);
    graph.AddEdge(a, b, false);
    graph.AddEdge(a, c, false);
    graph.Link(a, b);
    graph.AddBranch(a, c);
    // AddBranch records no parent on the lower node, so one is added by hand to see that
    // RemoveEdge takes it out.
    c->vParents.push_back(a);
    // Edges have a direction: a to b exists, b to a does not, and the result says so.
    EXPECT_FALSE(graph.RemoveEdge(b, a, true));
    EXPECT_TRUE(graph.RemoveEdge(a, c, true));
    EXPECT_TRUE(a->vBranches.empty());
    EXPECT_TRUE(c->vParents.empty());
    EXPECT_EQ(b, a->hNext);
    // With false the edge goes and the link stays, so edges and links can differ after this call.
    EXPECT_TRUE(graph.RemoveEdge(a, b, false));
    EXPECT_EQ(b, a->hNext);
    EXPECT_TRUE(graph.vEdges.empty());
}

TEST(SupportPostGraphTest, CutChainDetachesTheNodesInBetween)
{
    SupportPostGraph graph;
    std::vector<NodeHandle> vChain;
    for (float z : {4.0f, 3.0f, 2.0f, 1.0f, 0.0f}) {
        vChain.push_back(At(graph, z));
    }
    for (size_t k = 0; k + 1 < vChain.size(); ++k) {
        graph.AddEdge(vChain[k], vChain[k + 1], false);
        graph.Link(vChain[k], vChain[k + 1]);
    }
    xgm::DebugOutputCapture capture;
    std::vector<NodeHandle> vDetached;
    // Removes the edges 0-1, 1-2 and 2-3. The two ends are unlinked but not listed as detached,
    // and the detached nodes stay in the graph for the caller to deal with.
    graph.CutChain(vChain[0], vChain[3], &vDetached);
    EXPECT_EQ("", capture.Text());
    EXPECT_EQ((std::vector<int32_t>{1, 2}), IDs(vDetached));
    ASSERT_EQ(1u, graph.vEdges.size());
    EXPECT_EQ(vChain[3], graph.vEdges[0].hFrom);
    EXPECT_EQ(graph.None(), vChain[0]->hNext);
    EXPECT_TRUE(vChain[3]->vParents.empty());
    EXPECT_TRUE(vChain[1]->vParents.empty() && vChain[2]->vParents.empty());
    EXPECT_EQ(5u, graph.Nodes.size());

    graph.CutChain(vChain[3], vChain[4]);
    EXPECT_TRUE(graph.vEdges.empty());
    EXPECT_TRUE(vChain[4]->vParents.empty());
    // Cutting again finds no parent entry to remove.
    graph.Link(vChain[3], vChain[4]);
    // Leaves hNext pointing at a node that does not list its parent, a mismatch that the cut
    // reports.
    vChain[4]->vParents.clear();
    graph.CutChain(vChain[3], vChain[4]);
    EXPECT_NE(std::string::npos, capture.Text().find("found != hFrom->vParents.end()"));
}

TEST(SupportPostGraphTest, DetachNodesReportsAMissingEdge)
{
    SupportPostGraph graph;
    const NodeHandle a = At(graph, 2), b = At(graph, 1);
    // Linked without AddEdge, so the edge passed to DetachNodes has no match in vEdges. That is
    // reported, and the links are cleared all the same.
    graph.Link(a, b);
    xgm::DebugOutputCapture capture;
    graph.DetachNodes({a, b}, {SupportPostGraph::Edge{a, b, 0, 0}});
    EXPECT_NE(std::string::npos, capture.Text().find("bOK"));
    EXPECT_EQ(graph.None(), a->hNext);
    EXPECT_TRUE(b->vParents.empty());
}

TEST(SupportPostGraphTest, ChainEndsTreesAndReachability)
{
    SupportPostGraph graph;
    const supporttest::SampleGraph s = supporttest::BuildSampleGraph(graph);
    // The walk down hNext starts from a node with exactly one parent; with none or several, the
    // node itself is the answer.
    EXPECT_EQ(s.hJoin, graph.FindChainEnd(s.hJoin));    // two parents
    EXPECT_EQ(s.hTip1, graph.FindChainEnd(s.hTip1));    // no parent
    EXPECT_EQ(s.hGround, graph.FindChainEnd(s.hLow));   // one parent, down to the chain's end
    EXPECT_TRUE(graph.IsBelow(s.hTip1, s.hGround2));    // through the branch
    EXPECT_TRUE(graph.IsBelow(s.hLow, s.hLow));
    EXPECT_FALSE(graph.IsBelow(s.hLow, s.hJoin));
    EXPECT_FALSE(graph.IsBelow(s.hJoin, s.hObject));     // a brace is no link

    // The roots in list order: the first ground foot, the object node, the second foot.
    EXPECT_EQ(1, s.hTip1->nTreeID);
    EXPECT_EQ(1, s.hLow->nTreeID);
    EXPECT_EQ(2, s.hObject->nTreeID);
    // The branch and its foot lie below hTip1, yet carry 3 and not 1: the numbering does not cross
    // a branch, although IsBelow does.
    EXPECT_EQ(3, s.hBranch->nTreeID);
    EXPECT_EQ(3, s.hGround2->nTreeID);
}

TEST(SupportPostGraphTest, WalksEndOnACyclicChain)
{
    SupportPostGraph graph;
    const NodeHandle a = At(graph, 1), b = At(graph, 1);
    // The loop is set directly on the fields, a to b and back. The test passes when the calls
    // return, so each walk needs a way to notice nodes it has seen or to limit its steps.
    a->hNext = b;
    b->hNext = a;
    a->vParents = {b};
    b->vParents = {a};
    EXPECT_FALSE(graph.IsBelow(a, At(graph, 0)));
    graph.FindChainEnd(a);
    graph.AssignTreeIDs();
    a->nSupportedCount = 4;
    // 4 / 2 = 2 is the share. Taking it off the nodes below a must end too, though following hNext
    // from a leads back to a.
    EXPECT_EQ(2, graph.ConnectBranch(a, b, 1.0f, 10.0f));
}

TEST(SupportPostGraphTest, FindNearestNodeTakesTheFirstOfEqualDistancesAndSkipsFixedNodes)
{
    SupportPostGraph graph;
    const NodeHandle tip = At(graph, 1), ground = At(graph, -1);
    tip->bIsTip = true;
    ground->bIsGround = true;
    EXPECT_EQ(graph.None(), graph.FindNearestNode(Wm4::Vector3f(0, 0, 0), true));
    // Tip and ground both lie at distance 1, and the earlier one in the list wins.
    EXPECT_EQ(tip, graph.FindNearestNode(Wm4::Vector3f(0, 0, 0), false));
    const NodeHandle free = At(graph, 5);
    EXPECT_EQ(free, graph.FindNearestNode(Wm4::Vector3f(0, 0, 0), true));
}

TEST(SupportPostGraphTest, CandidateQueriesFilterByHeightDistanceAndAngle)
{
    SupportPostGraph graph;
    const NodeHandle steep = At(graph, 5, 1);       // 5 below, 1 across
    const NodeHandle shallow = At(graph, 9, 5);     // 1 below, 5 across
    const NodeHandle ground = At(graph, 0, 0);
    const NodeHandle tip = At(graph, 4, 0);
    const NodeHandle above = At(graph, 12, 0);
    ground->bIsGround = true;
    tip->bIsTip = true;
    const Wm4::Vector3f vPoint(0, 0, 10);
    std::vector<NodeHandle> vOut;
    // steep is 1 across for 5 down and passes; shallow is 5 across for 1 down and is too flat. The
    // tip is left out although it lies straight below, and above is higher than the point.
    graph.CollectCandidatesBelow(vPoint, 0.5f, 100.0f, vOut, false, true);
    EXPECT_EQ((std::vector<int32_t>{steep->nID, ground->nID}), IDs(vOut));
    vOut.clear();
    graph.CollectCandidatesBelow(vPoint, 0.5f, 6.0f, vOut, false, false);
    EXPECT_EQ(std::vector<int32_t>{steep->nID}, IDs(vOut));
    (void)above;
    (void)shallow;

    // Terminator candidates: nodes just above a foot, in front of the apex.
    const NodeHandle post = At(graph, 3, 0);
    graph.Link(post, ground);
    vOut.clear();
    graph.CollectTerminatorCandidates(vPoint, Wm4::Vector3f(0, 0, -1), 0.1f, 20.0f, vOut);
    EXPECT_EQ(std::vector<int32_t>{post->nID}, IDs(vOut));
    vOut.clear();
    // The direction now points up, so post lies behind the apex. Even a limit of 3.2, which is
    // more than pi, does not let it in.
    graph.CollectTerminatorCandidates(vPoint, Wm4::Vector3f(0, 0, 1), 3.2f, 20.0f, vOut);
    EXPECT_TRUE(vOut.empty());
}

TEST(SupportPostGraphTest, JoinCandidatesAreCheapestFirstAndTheOwnTreeCostsDouble)
{
    SupportPostGraph graph;
    const NodeHandle h = At(graph, 10);
    h->nTreeID = 1;
    const NodeHandle sameTree = At(graph, 8, 0);      // straight below, near
    const NodeHandle otherTree = At(graph, 8, 0.5f);  // nearly as good, another tree
    const NodeHandle far = At(graph, 2, 1);
    // Keeps tree ID 0 and is not offered, though it is the nearest node below h.
    const NodeHandle unnumbered = At(graph, 9, 0);
    const NodeHandle footTop = At(graph, 5, 0);
    const NodeHandle foot = At(graph, 0, 0);
    foot->bIsGround = true;
    graph.Link(footTop, foot);
    sameTree->nTreeID = 1;
    otherTree->nTreeID = 2;
    far->nTreeID = 2;
    footTop->nTreeID = foot->nTreeID = 2;
    (void)unnumbered;
    std::vector<NodeHandle> vOut;
    graph.CollectJoinCandidates(h, 0.5f, 100.0f, vOut);
    // The cost is more than plain distance: sameTree is 2 away and far about 8.06, so a doubled
    // distance of 4 would still put sameTree before far. footTop, right above a ground foot, and
    // the foot itself are not offered.
    EXPECT_EQ((std::vector<int32_t>{otherTree->nID, far->nID, sameTree->nID}), IDs(vOut));
}

TEST(SupportPostGraphTest, PostCrossingsLieOnInnerSegmentsNearThePoint)
{
    SupportPostGraph graph;
    graph.BaseFrame = xgm::Frame3f(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0), Wm4::Vector3f(0, 0, -1),
                                   Wm4::Vector3f(0, 1, 0));
    const NodeHandle tip = graph.AddNode(Wm4::Vector3f(0, 10, 0), 1);
    const NodeHandle a = graph.AddNode(Wm4::Vector3f(0, 8, 0), 1);
    const NodeHandle b = graph.AddNode(Wm4::Vector3f(2, 4, 0), 1);
    const NodeHandle foot = graph.AddNode(Wm4::Vector3f(2, 0, 0), 1);
    for (auto pair : {std::make_pair(tip, a), std::make_pair(a, b), std::make_pair(b, foot)}) {
        graph.AddEdge(pair.first, pair.second, false);
        graph.Link(pair.first, pair.second);
    }
    std::vector<Wm4::Vector3f> vOut;
    // The segment a-b falls from y = 8 to 4 while x goes from 0 to 2. Height 6 is halfway, so the
    // crossing has x = 1, which is 0.2 from the point and within the radius.
    graph.FindPostCrossings(Wm4::Vector3f(1.2f, 6, 0), vOut, 1.0f);
    ASSERT_EQ(1u, vOut.size());
    EXPECT_NEAR(1.0f, vOut[0].X(), 1e-5f);
    vOut.clear();
    // Height 8 is where tip-a ends and a-b begins. It gives one crossing, not two, and exactly a's
    // position, with no rounding from interpolation.
    graph.FindPostCrossings(Wm4::Vector3f(0, 8, 0), vOut, 0.5f);  // the from end exactly
    ASSERT_EQ(1u, vOut.size());
    EXPECT_EQ(a->vPosition, vOut[0]);
    vOut.clear();
    graph.FindPostCrossings(Wm4::Vector3f(5, 6, 0), vOut, 1.0f);
    EXPECT_TRUE(vOut.empty());
}

TEST(SupportPostGraphTest, ApplyTransformMovesPositionsAndTheOriginOnly)
{
    SupportPostGraph graph;
    const supporttest::SampleGraph s = supporttest::BuildSampleGraph(graph);
    const float fY = s.hJoin->fY;
    const Wm4::Vector3f vAxis = graph.BaseFrame.GetZAxis();
    xgm::MeshTransform transform;
    xgm::XForm3d xform;
    xform.SetTranslation(Wm4::Vector3d(1, 2, 3));
    transform.Set(xform);
    // Join and origin move by the same (1, 2, 3), so the height still fits: 6 - (-1) = 7 before
    // and 8 - 1 = 7 after. fY is kept as it was.
    graph.ApplyTransform(transform, false);
    EXPECT_EQ(Wm4::Vector3f(1.5f, 8.0f, 3.0f), s.hJoin->vPosition);
    EXPECT_EQ(Wm4::Vector3f(1.5f, 1.0f, 3.25f), graph.BaseFrame.GetOrigin());
    EXPECT_EQ(fY, s.hJoin->fY);
    EXPECT_EQ(vAxis, graph.BaseFrame.GetZAxis());
    EXPECT_FLOAT_EQ(1.5f, s.hJoin->fRadius);
    // true applies the inverse, which here gives back the exact starting position.
    graph.ApplyTransform(transform, true);
    EXPECT_EQ(Wm4::Vector3f(0.5f, 6.0f, 0.0f), s.hJoin->vPosition);
}

// The height-slab index finds the same post crossings as the graph, bit for
// bit and in edge order: chains with level, rising and long segments, queries
// at node heights, between them and outside the range, with two up axes.
TEST(SupportPostGraphTest, CrossingIndexMatchesTheGraphsCrossings)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    SupportPostGraph graph;
    std::vector<NodeHandle> vAll;
    for (int nChain = 0; nChain < 12; ++nChain) {
        NodeHandle hPrev = graph.None();
        float y = 12.0f + coordinate(random);
        for (int k = 0; k < 8; ++k) {
            const NodeHandle h = graph.AddNode(Wm4::Vector3f(coordinate(random), y, coordinate(random)), 1.0f);
            vAll.push_back(h);
            if (hPrev != graph.None()) {
                // Linked by hand because the default base frame measures height along Z, which is
                // random here, so Link would report the pairs that happen to rise along it.
                graph.AddEdge(hPrev, h, true);
                hPrev->hNext = h;
                h->vParents.push_back(hPrev);
            }
            hPrev = h;
            // Mostly down, sometimes level, now and then up or a long drop.
            const int nKind = k % 5;
            // From k = 0 the steps are -1.3, 0, -1.3, 0.7, -9, -1.3 and 0, so a chain ends 12.2
            // below its start, which lies between 2 and 22.
            y += nKind == 1 ? 0.0f : nKind == 3 ? 0.7f : nKind == 4 ? -9.0f : -1.3f;
        }
    }
    for (const Wm4::Vector3f& vUp : {Wm4::Vector3f(0, 1, 0), Wm4::Vector3f(0.6f, 0.8f, 0.0f)}) {
        // The slabs range from ones that cut the drop of 9 into some 900 parts to one thicker than
        // the whole height range. The thickness must not change the result.
        for (float fSlab : {1.0f, 0.01f, 1000.0f}) {
            xgm::SupportPostCrossingIndex index;
            index.Build(graph, vUp, fSlab);
            std::vector<Wm4::Vector3f> vPoints;
            for (const NodeHandle& h : vAll) {
                vPoints.push_back(h->vPosition);
            }
            for (int k = 0; k < 200; ++k) {
                // y runs from -30 to 30, which goes past the chains at both ends.
                vPoints.push_back(Wm4::Vector3f(coordinate(random), 3.0f * coordinate(random), coordinate(random)));
            }
            for (const Wm4::Vector3f& p : vPoints) {
                for (float fRadius : {FLT_MAX, 6.0f}) {
                    std::vector<Wm4::Vector3f> vGraph, vIndex;
                    graph.FindPostCrossings(p, vGraph, fRadius, vUp);
                    index.FindPostCrossings(p, vIndex, fRadius);
                    ASSERT_EQ(vGraph.size(), vIndex.size());
                    for (size_t i = 0; i < vGraph.size(); ++i) {
                        for (int c = 0; c < 3; ++c) {
                            // There is no tolerance, so the index has to use the same arithmetic
                            // as the graph and not just come near. 96 nodes and 200 random points,
                            // with 2 radii, 3 slabs and 2 axes, make 3552 compared queries.
                            ASSERT_EQ(vGraph[i][c], vIndex[i][c]);
                        }
                    }
                }
            }
        }
    }
    xgm::SupportPostCrossingIndex empty;
    SupportPostGraph none;
    // Without edges there is no height range to divide, so both Build and the query have to cope
    // with an empty index.
    empty.Build(none, Wm4::Vector3f(0, 1, 0), 1.0f);
    std::vector<Wm4::Vector3f> vOut;
    empty.FindPostCrossings(Wm4::Vector3f(0, 0, 0), vOut, FLT_MAX);
    EXPECT_TRUE(vOut.empty());
}

}  // namespace
