// The pattern graph: ids and insertion order, FindEdge in either order and by
// tag, the two clean-ups, reconnecting loose ends to the nearest node of
// another tag, and the bounds of no nodes.

#include "base/SpatialGraph.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

using xgm::SpatialGraph;
using NH = SpatialGraph::NodeHandle;
using V3d = Wm4::Vector3d;

// Every listed edge touches its nodes, every edge is listed at both ends.
void ExpectConsistent(SpatialGraph& graph)
{
    std::map<const SpatialGraph::Edge*, int> listed;
    for (auto& node : graph.Nodes()) {
        for (const auto& hEdge : node.vEdges) {
            EXPECT_TRUE(&*hEdge->pNode1 == &node || &*hEdge->pNode2 == &node);
            ++listed[&*hEdge];
        }
    }
    for (auto& edge : graph.Edges()) {
        EXPECT_EQ(listed[&edge], 2) << "edge " << edge.nID;
    }
    EXPECT_EQ(listed.size(), graph.GetEdgeCount());
}

// Node ids in list order, and edges as (first node id, second node id).
std::vector<int> NodeIDs(const SpatialGraph& graph)
{
    std::vector<int> v;
    for (const auto& n : graph.Nodes()) {
        v.push_back(n.nID);
    }
    return v;
}

std::vector<std::pair<int, int>> EdgeEnds(const SpatialGraph& graph)
{
    std::vector<std::pair<int, int>> v;
    for (const auto& e : graph.Edges()) {
        v.emplace_back(e.pNode1->nID, e.pNode2->nID);
    }
    return v;
}

TEST(SpatialGraphTest, IdsCountUpFromOneInInsertionOrder)
{
    SpatialGraph graph;
    const NH a = graph.AddNode(V3d(0, 0, 0), 0, 1.0);
    const NH b = graph.AddNode(V3d(1, 0, 0), 1, 2.5);
    const NH c = graph.AddNode(V3d(2, 0, 0), 0, 1.0);
    const auto e1 = graph.AddEdge(b, a, 3);
    const auto e2 = graph.AddEdge(b, c, 0);
    // No check for an existing edge: a second a-b edge is added.
    const auto e3 = graph.AddEdge(a, b, 0);
    EXPECT_EQ(NodeIDs(graph), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(e1->nID, 1);
    EXPECT_EQ(e2->nID, 2);
    EXPECT_EQ(e3->nID, 3);
    EXPECT_EQ(b->dWeight, 2.5);
    EXPECT_EQ(b->vEdges.size(), 3u);
    EXPECT_EQ(graph.GetMaxWeight(), 2.5);
    ExpectConsistent(graph);

    // Ids are never given twice, also after removals.
    graph.RemoveNode(c);
    EXPECT_EQ(graph.AddNode(V3d(5, 5, 5), 0, 1.0)->nID, 4);
    EXPECT_EQ(graph.AddEdge(a, b, 0)->nID, 4);
    ExpectConsistent(graph);
}

TEST(SpatialGraphTest, FindEdgeInEitherOrderAndByTag)
{
    SpatialGraph graph;
    const NH a = graph.AddNode(V3d(0, 0, 0), 0, 1.0);
    const NH b = graph.AddNode(V3d(1, 0, 0), 0, 1.0);
    const NH c = graph.AddNode(V3d(0, 1, 0), 0, 1.0);
    const auto eTag1 = graph.AddEdge(a, b, 1);
    const auto eTag0 = graph.AddEdge(b, a, 0);
    struct Case
    {
        NH hA, hB;
        int nTag;
        int nExpected;  // edge id, 0 for none
    } cases[] = {
        {a, b, -1, 1}, {b, a, -1, 1}, {a, b, 0, 2}, {b, a, 0, 2}, {b, a, 1, 1}, {a, b, 7, 0}, {a, c, -1, 0},
    };
    for (const Case& k : cases) {
        const auto h = graph.FindEdge(k.hA, k.hB, k.nTag);
        EXPECT_EQ(h == graph.EdgesEnd() ? 0 : h->nID, k.nExpected) << k.hA->nID << "-" << k.hB->nID << " tag "
                                                                    << k.nTag;
    }
    (void)eTag1;
    (void)eTag0;
}

TEST(SpatialGraphTest, RemoveIsolatedNodesBySelectedTag)
{
    SpatialGraph graph;
    const NH a = graph.AddNode(V3d(0, 0, 0), 0, 1.0);
    graph.AddNode(V3d(1, 0, 0), 0, 1.0);  // 2: isolated, tag 0
    graph.AddNode(V3d(2, 0, 0), 1, 1.0);  // 3: isolated, tag 1
    const NH d = graph.AddNode(V3d(3, 0, 0), 1, 1.0);
    graph.AddEdge(a, d, 0);
    graph.RemoveIsolatedNodes(1);
    EXPECT_EQ(NodeIDs(graph), (std::vector<int>{1, 2, 4}));
    graph.RemoveIsolatedNodes(-1);
    EXPECT_EQ(NodeIDs(graph), (std::vector<int>{1, 4}));
    ExpectConsistent(graph);
}

TEST(SpatialGraphTest, RemoveIsolatedEdgesTakesTheirEndNodes)
{
    // A lone strut 1-2, a chain 3-4-5 and a lone strut 6-7 of tag 1.
    SpatialGraph graph;
    NH n[8];
    for (int i = 1; i <= 7; ++i) {
        n[i] = graph.AddNode(V3d(i, 0, 0), 0, 1.0);
    }
    graph.AddEdge(n[1], n[2], 0);
    graph.AddEdge(n[3], n[4], 0);
    graph.AddEdge(n[4], n[5], 0);
    graph.AddEdge(n[6], n[7], 1);
    graph.RemoveIsolatedEdges(0);
    EXPECT_EQ(NodeIDs(graph), (std::vector<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(EdgeEnds(graph), (std::vector<std::pair<int, int>>{{3, 4}, {4, 5}, {6, 7}}));
    graph.RemoveIsolatedEdges(-1);
    EXPECT_EQ(NodeIDs(graph), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(EdgeEnds(graph), (std::vector<std::pair<int, int>>{{3, 4}, {4, 5}}));
    ExpectConsistent(graph);
}

TEST(SpatialGraphTest, ReconnectDanglingNodesJoinsTheFarEndToTheNearestNodeOfTagB)
{
    // Surface nodes (tag 0) at x = 0 and x = 10; an interior chain (tag 1)
    // 3-4-5 whose loose ends 3 and 5 lie near the surface nodes 1 and 2.
    SpatialGraph graph;
    const NH s1 = graph.AddNode(V3d(0, 0, 0), 0, 1.0);
    const NH s2 = graph.AddNode(V3d(10, 0, 0), 0, 1.0);
    const NH i3 = graph.AddNode(V3d(1, 0, 0), 1, 1.0);
    const NH i4 = graph.AddNode(V3d(5, 1, 0), 1, 1.0);
    const NH i5 = graph.AddNode(V3d(9, 0, 0), 1, 1.0);
    graph.AddEdge(s1, s2, 0);
    graph.AddEdge(i3, i4, 1);
    graph.AddEdge(i4, i5, 1);
    graph.ReconnectDanglingNodes(1, 0, true);
    // Node 4 is now joined to the surface nodes; the loose edges went with
    // their isolated nodes 3 and 5. New edges keep the loose edge's tag.
    EXPECT_EQ(NodeIDs(graph), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(EdgeEnds(graph), (std::vector<std::pair<int, int>>{{1, 2}, {4, 1}, {4, 2}}));
    for (const auto& e : graph.Edges()) {
        if (e.pNode1->nID == 4) {
            EXPECT_EQ(e.nTag, 1);
        }
    }
    ExpectConsistent(graph);
}

TEST(SpatialGraphTest, ReconnectDanglingNodesWithoutTargetsRemovesOnlyWithTheFlag)
{
    for (bool bRemove : {false, true}) {
        SpatialGraph graph;
        const NH a = graph.AddNode(V3d(0, 0, 0), 1, 1.0);
        const NH b = graph.AddNode(V3d(1, 0, 0), 1, 1.0);
        const NH c = graph.AddNode(V3d(2, 0, 0), 1, 1.0);
        graph.AddEdge(a, b, 1);
        graph.AddEdge(b, c, 1);
        graph.ReconnectDanglingNodes(1, 0, bRemove);
        if (bRemove) {
            // Node 1 goes with its edge; node 2 is then loose in turn and goes
            // with the last edge, which leaves node 3 isolated.
            EXPECT_TRUE(NodeIDs(graph).empty());
            EXPECT_EQ(graph.GetEdgeCount(), 0u);
        } else {
            EXPECT_EQ(NodeIDs(graph), (std::vector<int>{1, 2, 3}));
            EXPECT_EQ(graph.GetEdgeCount(), 2u);
        }
        ExpectConsistent(graph);
    }
}

TEST(SpatialGraphTest, ReconnectDanglingNodesOfAnyTagNeverPicksTheNodeItself)
{
    // With tag B "any", the loose node itself and its edge's far end would be
    // the nearest; the next nearest node is taken instead.
    SpatialGraph graph;
    const NH a = graph.AddNode(V3d(0, 0, 0), 0, 1.0);
    const NH b = graph.AddNode(V3d(1, 0, 0), 0, 1.0);
    const NH c = graph.AddNode(V3d(0, 3, 0), 0, 1.0);
    const NH d = graph.AddNode(V3d(0, 3, 1), 0, 1.0);
    graph.AddEdge(a, b, 0);
    graph.AddEdge(c, d, 0);
    graph.AddEdge(b, d, 0);
    graph.ReconnectDanglingNodes(0, -1, false);
    // a (loose, far end b): nearest other than a and b is c -> edge b-c, a goes.
    // c is no longer loose (it gained the edge), d has two edges.
    EXPECT_EQ(NodeIDs(graph), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(EdgeEnds(graph), (std::vector<std::pair<int, int>>{{3, 4}, {2, 4}, {2, 3}}));
    ExpectConsistent(graph);
}

TEST(SpatialGraphTest, BoundsOfSelectedNodesAndOfNone)
{
    SpatialGraph graph;
    const auto empty = graph.GetBounds();
    EXPECT_EQ(empty.Min[0], DBL_MAX);
    EXPECT_EQ(empty.Max[2], -DBL_MAX);
    graph.AddNode(V3d(1, -2, 3), 0, 1.0);
    graph.AddNode(V3d(-1, 5, 0), 1, 1.0);
    const auto all = graph.GetBounds(-1);
    EXPECT_EQ(all.Min[0], -1.0);
    EXPECT_EQ(all.Min[1], -2.0);
    EXPECT_EQ(all.Max[1], 5.0);
    EXPECT_EQ(all.Max[2], 3.0);
    const auto tag1 = graph.GetBounds(1);
    EXPECT_EQ(tag1.Min[0], -1.0);
    EXPECT_EQ(tag1.Max[0], -1.0);
}

}  // namespace
