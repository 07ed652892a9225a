// Hand-made supports on a small scene with the world Y axis up (post radius
// 0.5, so a snap distance of 5; tip height 1, foot height 0.5): every refusal
// leaves the graph exactly as it was, and the supports that are made carry
// the sink's id on their edges.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SupportForestTestUtil.h"
#include "mesh_processing/MeshPointSampler.h"

namespace {

using namespace supportforesttest;
const unsigned kInvalid = 0xFFFFFFFFu;

// Writes the graph as text, with handles given as node IDs, so two separate graphs can be compared
// as well as one graph before and after a call. Nodes, edges and links appear in container order,
// so the same elements stored in another order give a different string.
std::string Signature(SupportPostGraph& graph)
{
    // Positions to the bit.
    std::ostringstream s;
    // Hexadecimal floats lose no digits, so a position that moved by one bit shows up. Including
    // nNextID exposes an attempt that used up an ID even if its node was removed again.
    s << std::hexfloat << graph.nNextID << ' ' << graph.bIsEmpty << ';';
    for (const auto& n : graph.Nodes) {
        // None() refers to no node and has no ID to read, hence the -1 for a node without a lower
        // neighbour.
        s << n.nID << ' ' << n.vPosition.X() << ' ' << n.vPosition.Y() << ' ' << n.vPosition.Z() << ' ' << n.fRadius
          << ' ' << n.bIsTip << n.bIsGround << n.bIsObject << ' ' << n.nSupportedCount << ' '
          << (n.hNext == graph.None() ? -1 : n.hNext->nID) << " p";
        for (const auto& h : n.vParents) {
            s << h->nID << ',';
        }
        s << " b";
        for (const auto& h : n.vBranches) {
            s << h->nID << ',';
        }
        s << ';';
    }
    for (const auto& e : graph.vEdges) {
        s << e.hFrom->nID << '>' << e.hTo->nID << ':' << e.nTag << ':' << e.nKind << ';';
    }
    for (const auto& h : graph.TerminatorTops) {
        s << h->nID << ',';
    }
    for (const auto& h : graph.vBranchOwners) {
        s << h->nID << ',';
    }
    return s.str();
}

// An existing support: tip (3, 10), nodes at (3, 9) and (3, 3), the foot's
// upper node at (3, 0.5) and the ground node, numbered as one tree.
struct EditScene
{
    Scene s;
    RecordingSink sink;
    std::vector<NodeHandle> post;
    EditScene()
    {
        // Listed from top to bottom, so every Join runs from the upper node to the lower one.
        // Tests rely on the indices: post[1] is (3, 9), post[2] is (3, 3), and nodes made later
        // follow these five in graph.Nodes.
        for (const V3f& p : {V3f(3, 10, 0), V3f(3, 9, 0), V3f(3, 3, 0), V3f(3, 0.5f, 0), V3f(3, 0, 0)}) {
            post.push_back(s.Node(p));
            if (post.size() > 1) {
                s.Join(post[post.size() - 2], post.back());
            }
        }
        post.front()->bIsTip = true;
        post.back()->bIsGround = true;
        s.Graph().AddTerminatorTop(post[3]);
        s.Graph().AssignTreeIDs();
        // The generator keeps the address of this object's own sink, so an EditScene has to stay
        // where it was built and must not be copied.
        s.Gen().m_pGeometrySink = &sink;
    }
    SupportForestGenerator& Gen() { return s.Gen(); }
};

struct RefusalCase
{
    // Becomes part of the gtest name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* pName;
    // Runs one edit on a fresh scene and returns the generator's answer; true means the support
    // was made.
    std::function<bool(EditScene&)> fRun;
};

class EditRefusals : public ::testing::TestWithParam<RefusalCase>
{
};

// Boxes that a case adds inside fRun do not disturb the comparison, because the signature reads
// the graph and not the object's mesh.
TEST_P(EditRefusals, LeaveTheGraphUnchanged)
{
    EditScene scene;
    const std::string sBefore = Signature(scene.s.Graph());
    // EXPECT rather than ASSERT, so that if an edit is wrongly accepted the comparison below still
    // prints what it changed.
    EXPECT_FALSE(GetParam().fRun(scene));
    EXPECT_EQ(sBefore, Signature(scene.s.Graph()));
    EXPECT_TRUE(scene.sink.vMeshes.empty());
}

// The numbers sit close to the limits. A tip at 1.49 ends at 1.49 - 1 = 0.49, just under the foot
// height of 0.5. The click at (8.5, 9) is 5.5 from the node at (3, 9), just over the snap distance
// of 5. The last rod starts near the tip at height 10, where the scene has no second post to
// reach.
const RefusalCase kRefusals[] = {
    {"ToGroundFromSurfacePointWhoseTipEndsBelowTheFoot",
     [](EditScene& e) { return e.Gen().AddSupportToGround(V3f(0, 1.49f, 0), true, V3f(0, 0, 0), nullptr, false); }},
    {"ToGroundFromNoNearbyNode",
     [](EditScene& e) { return e.Gen().AddSupportToGround(V3f(20, 5, 0), false, V3f(20, 0, 0), nullptr, false); }},
    {"ToGroundThroughTheObject",
     [](EditScene& e) {
         e.s.AddBox(V3f(-1, 2, -1), V3f(1, 3, 1));
         return e.Gen().AddSupportToGround(V3f(0, 6, 0), true, V3f(0, 0, 0), nullptr, true);
     }},
    {"BranchFromAClickElevenRadiiFromEveryNode",
     [](EditScene& e) { return e.Gen().AddBranchFromNode(V3f(8.5f, 9, 0), nullptr); }},
    {"BranchWithNothingToJoin", [](EditScene& e) { return e.Gen().AddBranchFromNode(V3f(3, 3, 0), nullptr); }},
    {"FromSurfacePointWhoseTipEndsBelowTheFoot",
     [](EditScene& e) { return e.Gen().AddSupportFromSurface(V3f(0, 1.4f, 0), nullptr); }},
    {"FromSurfaceWithNothingToJoinUndoesItsTip",
     [](EditScene& e) { return e.Gen().AddSupportFromSurface(V3f(30, 8, 0), nullptr); }},
    {"BetweenPointsUpperTipEndsBelowTheFoot",
     [](EditScene& e) {
         // The lower point is passed first, yet the upper one decides: 1.4 - 1 = 0.4 is below the
         // foot height.
         return e.Gen().AddSupportBetweenPoints(V3f(0, 0.6f, 0), false, V3f(0, 1.4f, 0), true, nullptr, false);
     }},
    {"BetweenPointsThroughTheObject",
     [](EditScene& e) {
         e.s.AddBox(V3f(-1, 2, -1), V3f(1, 3, 1));
         return e.Gen().AddSupportBetweenPoints(V3f(0, 6, 0), true, V3f(0, 0.6f, 0), true, nullptr, true);
     }},
    {"BetweenPointsUpperSnapsToNothing",
     [](EditScene& e) {
         // The lower point lies exactly on post[2], so the refusal can come only from the upper
         // one, 17 away from the post.
         return e.Gen().AddSupportBetweenPoints(V3f(20, 8, 0), false, V3f(3, 3, 0), false, nullptr, false);
     }},
    {"BetweenPointsLowerSnapsToNothing",
     [](EditScene& e) {
         // The reverse of the case above: the upper point is exactly on post[1] and the lower one
         // is out of reach.
         return e.Gen().AddSupportBetweenPoints(V3f(3, 9, 0), false, V3f(20, 1, 0), false, nullptr, false);
     }},
    {"BetweenPointsBothSnapToOneNode",
     [](EditScene& e) {
         // Both points are nearest to (3, 9), at distances 0.2 and 0.1, so the support would join
         // a node to itself.
         return e.Gen().AddSupportBetweenPoints(V3f(3, 9.2f, 0), false, V3f(3, 8.9f, 0), false, nullptr, false);
     }},
    {"RodFromNoNearbyNode",
     [](EditScene& e) { return e.Gen().AddConnectorRod(V3f(20, 5, 0), V3f(25, 5, 0), true, nullptr, true); }},
    {"RodToTheObjectBlocked",
     [](EditScene& e) {
         e.s.AddBox(V3f(6, 0, -5), V3f(7, 20, 5));
         // The first box offers the face at x = 6 that the rod aims for; this one stands across
         // the line at height 9 between the node and that face.
         e.s.AddBox(V3f(4, 8, -1), V3f(4.5f, 10, 1));
         return e.Gen().AddConnectorRod(V3f(3, 9, 0), V3f(6, 9, 0), true, nullptr, true);
     }},
    {"RodToAPostWithNoPostAtThatHeight",
     [](EditScene& e) { return e.Gen().AddConnectorRod(V3f(3, 10.2f, 0), V3f(20, 10, 0), false, nullptr, true); }},
};

INSTANTIATE_TEST_SUITE_P(Editing, EditRefusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.pName); });

// Every edge between consecutive nodes of the list carries the id.
void ExpectTagged(SupportPostGraph& graph, const std::vector<NodeHandle>& vNodes, int nID)
{
    // Writing i + 1 < size avoids the wrap-around of size() - 1 on an empty list. A list of fewer
    // than two nodes passes without a check.
    for (size_t i = 0; i + 1 < vNodes.size(); ++i) {
        const auto it = graph.FindEdge(vNodes[i], vNodes[i + 1]);
        // Stops before the end iterator is dereferenced, but returns from this helper only; the
        // calling test carries on.
        ASSERT_NE(it, graph.vEdges.end()) << i;
        EXPECT_EQ(nID, it->nTag) << i;
    }
}

TEST(SupportEditing, ToGroundFromAPostNodeThreeRadiiAboveTheAttachment)
{
    // A free S takes the new support as its hNext. An S that already rests on a node keeps that
    // link and gets the support as a branch.
    for (bool bRests : {false, true}) {
        SCOPED_TRACE(bRests);
        EditScene e;
        SupportPostGraph& graph = e.s.Graph();
        const V3f G(10, 0, 0);
        // Foot height, a tiny margin and three post radii: 0.5 + 0.000001 + 1.5. At this distance
        // S is expected to connect directly to the foot's upper node.
        const NodeHandle S = e.s.Node(G + V3f(0, 0.5f + 0.000001f + 1.5f, 0));
        if (bRests) {
            e.s.Join(S, e.s.Node(V3f(10.5f, 0.2f, 0)));
        }
        // Counted after the optional extra node, so the difference is what the call itself added.
        const size_t nNodes = graph.Nodes.size();
        ASSERT_TRUE(e.Gen().AddSupportToGround(S->vPosition, false, G, nullptr, false));
        EXPECT_EQ(nNodes + 2, graph.Nodes.size()) << "a foot and its attachment, nothing between";
        // New nodes are appended, the ground node first and its attachment last, so both are found
        // from the end of the list.
        const NodeHandle A = std::prev(graph.Nodes.end());
        const NodeHandle B = std::prev(A);
        EXPECT_TRUE(B->bIsGround);
        EXPECT_EQ(G, B->vPosition);
        EXPECT_EQ(1u, graph.TerminatorTops.count(A));
        if (bRests) {
            ASSERT_EQ(1u, S->vBranches.size());
            EXPECT_EQ(A, S->vBranches[0]);
        } else {
            EXPECT_EQ(A, S->hNext);
        }
        ASSERT_EQ(1u, e.sink.vMeshes.size());
        ExpectTagged(graph, {S, A, B}, 100);
        ExpectConsistent(graph);
    }
}

TEST(SupportEditing, FromSurfaceJoinsTheForest)
{
    EditScene e;
    SupportPostGraph& graph = e.s.Graph();
    const size_t nNodes = graph.Nodes.size();
    ASSERT_TRUE(e.Gen().AddSupportFromSurface(V3f(0, 8, 0), nullptr));
    // The call's first new node comes right after the existing ones: the tip, then the lower end
    // of its post.
    const NodeHandle T = std::next(graph.Nodes.begin(), static_cast<long>(nNodes));
    const NodeHandle L = std::next(T);
    EXPECT_TRUE(T->bIsTip);
    EXPECT_EQ(L, T->hNext);
    ASSERT_EQ(1u, L->vBranches.size());
    // The tip post's lower end joins the forest through a branch, not through hNext, so the walk
    // starts with that branch and then follows hNext.
    std::vector<NodeHandle> vPath{T, L, L->vBranches[0]};
    // The None() test ends the walk if the path misses post[2], so the check below fails instead
    // of the loop running off the chain.
    while (vPath.back() != e.post[2] && vPath.back()->hNext != graph.None()) {
        vPath.push_back(vPath.back()->hNext);
    }
    EXPECT_EQ(e.post[2], vPath.back());
    ASSERT_EQ(1u, e.sink.vMeshes.size());
    EXPECT_TRUE(IsClosedManifold(*e.sink.vMeshes[0]));
    ExpectTagged(graph, vPath, 100);
    EXPECT_FALSE(graph.bIsEmpty);
    ExpectConsistent(graph);
}

TEST(SupportEditing, BetweenPointsInEitherOrderGiveTheSameGraph)
{
    EditScene first, second;
    const V3f P(0, 8, 0), Q(0, 2, 0);
    ASSERT_TRUE(first.Gen().AddSupportBetweenPoints(P, true, Q, true, nullptr, true));
    ASSERT_TRUE(second.Gen().AddSupportBetweenPoints(Q, true, P, true, nullptr, true));
    // Equal signatures include IDs and node order, so the order in which nodes are created may not
    // depend on which point is passed first.
    EXPECT_EQ(Signature(first.s.Graph()), Signature(second.s.Graph()));
    // A tip at the upper point, a landing on the object at the lower one.
    SupportPostGraph& graph = first.s.Graph();
    const NodeHandle T = std::next(graph.Nodes.begin(), 5);
    EXPECT_TRUE(T->bIsTip);
    EXPECT_EQ(P, T->vPosition);
    // Searched for by flag and exact position, since the test does not fix how many nodes lie
    // between tip and landing.
    bool bLanding = false;
    for (const auto& n : graph.Nodes) {
        bLanding = bLanding || (n.bIsObject && n.vPosition == Q);
    }
    EXPECT_TRUE(bLanding);
    ExpectConsistent(graph);
}

TEST(SupportEditing, ConnectorRodTestedShortReachesTheObject)
{
    EditScene e;
    e.s.AddBox(V3f(6, 0, -5), V3f(7, 20, 5));
    SupportPostGraph& graph = e.s.Graph();
    const NodeHandle N = e.post[1];
    // The click is at height 9.5 but the rod is expected at 9: it stays level with its start node,
    // and the click's height is dropped.
    ASSERT_TRUE(e.Gen().AddConnectorRod(V3f(3, 9, 0), V3f(6, 9.5f, 0), true, nullptr, true));
    const NodeHandle R = std::prev(graph.Nodes.end());
    EXPECT_LT((R->vPosition - V3f(6, 9, 0)).Length(), 1e-5f) << "the rod built ends on the surface";
    EXPECT_TRUE(e.Gen().IsSegmentBlocked(N->vPosition, R->vPosition, SupportForestGenerator::RodSegment, -1.0f))
        << "a rod tested all the way would have been refused";
    // The edge runs from the new end R to the existing node, which is why R also appears among N's
    // parents.
    const auto it = graph.FindEdge(R, N);
    ASSERT_NE(it, graph.vEdges.end());
    EXPECT_EQ(1, it->nKind);
    EXPECT_EQ(100, it->nTag);
    EXPECT_EQ(R, N->vParents.back());
    ASSERT_EQ(1u, e.sink.vMeshes.size());
    ExpectConsistent(graph);
}

TEST(SupportEditing, ConnectorRodToTheNearestPostAtTheNodesHeight)
{
    EditScene e;
    SupportPostGraph& graph = e.s.Graph();
    std::vector<NodeHandle> other;
    // No node stands at height 9; it falls inside the edge from 9.5 down to 2, so the rod's end
    // has to be a new node on that edge.
    for (const V3f& p : {V3f(8, 10, 0), V3f(8, 9.5f, 0), V3f(8, 2, 0), V3f(8, 0, 0)}) {
        other.push_back(e.s.Node(p));
        if (other.size() > 1) {
            e.s.Join(other[other.size() - 2], other.back());
        }
    }
    // The click at x = 7 is 1 from the post at x = 8 and 4 from the rod's own post. Its height of
    // 12 is not used.
    ASSERT_TRUE(e.Gen().AddConnectorRod(V3f(3, 9, 0), V3f(7, 12, 0), false, nullptr, true));
    const NodeHandle R = std::prev(graph.Nodes.end());
    EXPECT_LT((R->vPosition - V3f(8, 9, 0)).Length(), 1e-5f);
    EXPECT_EQ(100, graph.FindEdge(R, e.post[1])->nTag);
}

TEST(SupportEditing, InitializeWithTipsSeedsANewGraph)
{
    Scene s;
    xgm::MeshPointSampler sampler;
    // The higher sample is added first, so finding (1, 3, 0) at index 0 below proves that the tips
    // were sorted from the lowest up.
    sampler.AddSample(xgm::MeshPointSampler::Sample{0.0f, V3f(0, 5, 0), kInvalid, kInvalid});
    sampler.AddSample(xgm::MeshPointSampler::Sample{0.0f, V3f(1, 3, 0), kInvalid, kInvalid});
    // Holding the old graph keeps its memory in use, so the new one cannot get the same address
    // and the pointer comparison is reliable.
    const auto pOld = s.Gen().GetSupportGraph();
    s.Gen().InitializeWithTips(sampler);
    ASSERT_NE(pOld, s.Gen().GetSupportGraph());
    // Taken only after the call, which replaces the graph; an earlier reference would still show
    // the old one.
    SupportPostGraph& graph = *s.Gen().GetSupportGraph();
    ASSERT_EQ(2u, s.Gen().m_vTips.size());
    EXPECT_EQ(V3f(1, 3, 0), s.Gen().m_vTips[0].vPosition);
    // Two nodes per tip, the tip and the lower end of its post. It is a minimum because seeding
    // can add terminators too.
    ASSERT_GE(graph.Nodes.size(), 4u);
    EXPECT_TRUE(graph.Nodes.front().bIsTip);
    EXPECT_EQ(V3f(1, 3, 0), graph.Nodes.front().vPosition);
    EXPECT_EQ(2u, s.Gen().m_Front.size());
}

}  // namespace
