/*
 * Tests a network of vertices and tagged edges that is edited through handles. Chain builds rows
 * of vertices with predictable ids, the tests remove, search or reconnect parts, and VertexIDs and
 * EdgeIDs show what is left. ExpectConsistent then checks that the edges and the edge lists of the
 * vertices still agree. Ids count up from 1 in order of creation, so the expected lists can be
 * worked out by hand. A tag of -1 selects elements of any tag in the searches and removals.
 */
#include "base/EdgeNetwork3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <set>
#include <vector>

namespace {

using xgm::EdgeNetwork3;
// Handles are used like iterators: they are stepped with ++, dereferenced, and compared with
// NoVertex() or NoEdge() as the end value.
typedef EdgeNetwork3::VertexHandle VH;
typedef EdgeNetwork3::EdgeHandle EH;
using V3d = Wm4::Vector3d;

// Every listed edge is live and touches the vertex; every live edge is listed
// at both ends (a loop twice); ids are positive and unique.
void ExpectConsistent(EdgeNetwork3& net)
{
    // Collects the addresses of the live elements first, so that the handles found later can be
    // checked for membership.
    std::set<const EdgeNetwork3::Edge*> edges;
    std::set<int> edgeIDs, vertexIDs;
    for (const auto& e : net.Edges()) {
        edges.insert(&e);
        EXPECT_GT(e.nID, 0);
        EXPECT_TRUE(edgeIDs.insert(e.nID).second);
    }
    std::set<const EdgeNetwork3::Vertex*> vertices;
    for (const auto& v : net.Vertices()) {
        vertices.insert(&v);
        EXPECT_GT(v.nID, 0);
        EXPECT_TRUE(vertexIDs.insert(v.nID).second);
    }
    for (VH v = net.Vertices().begin(); v != net.NoVertex(); ++v) {
        for (const EH& e : v->vEdges) {
            // Asserted, because the next line reads through the handle, which makes sense only for
            // an edge that is still in the network.
            ASSERT_EQ(edges.count(&*e), 1u);
            EXPECT_TRUE(e->pV0 == v || e->pV1 == v);
        }
    }
    for (EH e = net.Edges().begin(); e != net.NoEdge(); ++e) {
        ASSERT_EQ(vertices.count(&*e->pV0), 1u);
        ASSERT_EQ(vertices.count(&*e->pV1), 1u);
        // An edge is listed once at each end. A loop has both ends at one vertex and so appears
        // twice in that single list.
        const auto n0 = std::count(e->pV0->vEdges.begin(), e->pV0->vEdges.end(), e);
        EXPECT_EQ(n0, e->pV0 == e->pV1 ? 2 : 1);
        if (e->pV0 != e->pV1) {
            EXPECT_EQ(std::count(e->pV1->vEdges.begin(), e->pV1->vEdges.end(), e), 1);
        }
    }
}

// Keeps the order in which the network lists its vertices, so the comparisons check order as well
// as content.
std::vector<int> VertexIDs(const EdgeNetwork3& net)
{
    std::vector<int> v;
    for (const auto& x : net.Vertices()) {
        v.push_back(x.nID);
    }
    return v;
}

std::vector<int> EdgeIDs(const EdgeNetwork3& net)
{
    std::vector<int> v;
    for (const auto& x : net.Edges()) {
        v.push_back(x.nID);
    }
    return v;
}

// Vertices at x = 0, 1, 2, ... with the given tags, joined in a row by edges
// of tag 0.
std::vector<VH> Chain(EdgeNetwork3& net, const std::vector<int>& vTags)
{
    // n tags give n vertices and n - 1 edges. In a new network the tags {0, 0, 0} make vertices 1,
    // 2, 3 with edge 1 joining 1-2 and edge 2 joining 2-3.
    std::vector<VH> v;
    for (size_t i = 0; i < vTags.size(); ++i) {
        v.push_back(net.AppendVertex(V3d(static_cast<double>(i), 0, 0), vTags[i], 1.0));
        if (i > 0) {
            net.AppendEdge(v[i - 1], v[i], 0);
        }
    }
    return v;
}

TEST(EdgeNetwork3Test, IdsStartAtOneAndAreNeverReused)
{
    EdgeNetwork3 net;
    const std::vector<VH> v = Chain(net, {0, 0, 0});
    EXPECT_EQ(1, v[0]->nID);
    EXPECT_EQ(1, net.Edges().front().nID);
    EXPECT_EQ(std::vector<int>({1, 2}), EdgeIDs(net));
    // Takes vertex 3 and edge 2 away. Vertex 2 stays because edge 1 still holds it, so v[1] can be
    // used for the next edge. The new elements get the ids 4 and 3, not the freed 3 and 2.
    net.RemoveVertex(v[2]);
    const VH d = net.AppendVertex(V3d(5, 0, 0), 0, 1.0);
    const EH e = net.AppendEdge(v[1], d, 3);
    EXPECT_EQ(4, d->nID);
    EXPECT_EQ(3, e->nID);
    EXPECT_EQ(std::vector<int>({1, 2, 4}), VertexIDs(net));
    ExpectConsistent(net);
}

TEST(EdgeNetwork3Test, LoopCountsTwiceAndLeavesItsVertexOnce)
{
    EdgeNetwork3 net;
    VH a = net.AppendVertex(V3d(0, 0, 0), 0, 1.0);
    EH loop = net.AppendEdge(a, a, 0);
    EXPECT_EQ(2u, a->vEdges.size());
    ExpectConsistent(net);
    // With false the vertex stays even though it has lost its last edge, so the handle a can be
    // used again below.
    net.RemoveEdge(loop, false);
    EXPECT_TRUE(a->vEdges.empty());
    EXPECT_EQ(1u, net.VertexCount());

    // With orphans removed the vertex goes with its loop.
    net.AppendEdge(a, a, 0);
    // The edge is fetched from the vertex's own list. With true, the vertex is removed once that
    // list is empty, and a must not be used afterwards.
    net.RemoveEdge(a->vEdges.front(), true);
    EXPECT_EQ(0u, net.VertexCount());
    EXPECT_EQ(0u, net.EdgeCount());

    // A vertex with a loop and a plain edge: both edges go, and the other end
    // with them.
    VH b = net.AppendVertex(V3d(0, 0, 0), 0, 1.0);
    VH c = net.AppendVertex(V3d(1, 0, 0), 0, 1.0);
    net.AppendEdge(b, b, 0);
    net.AppendEdge(b, c, 0);
    net.AppendEdge(b, b, 0);
    // The list of b holds five entries for three edges, as each loop counts twice. The removal
    // must therefore not treat every entry as a separate edge.
    net.RemoveVertex(b);
    EXPECT_EQ(0u, net.VertexCount());
    EXPECT_EQ(0u, net.EdgeCount());
}

TEST(EdgeNetwork3Test, RemovalCascades)
{
    struct Case
    {
        const char* pName;
        int nChain;        // vertices in a row
        int nRemove;       // index of the vertex removed, or -1 - edge index with orphans kept
        std::vector<int> vLeftVertices;
        std::vector<int> vLeftEdges;
    };
    // Removing a vertex takes its edges and then any neighbour left without one. In the chain of
    // five, removing vertex 3 takes edges 2 and 3, but vertices 2 and 4 keep edges 1 and 4. In the
    // chain of three, vertices 1 and 3 lose their only edge and go too.
    const Case cases[] = {
        {"middle of a-b-c", 3, 1, {}, {}},
        {"end of a longer chain", 4, 0, {2, 3, 4}, {2, 3}},
        {"inner of a longer chain", 5, 2, {1, 2, 4, 5}, {1, 4}},
        {"edge without orphans", 2, -1, {1, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        EdgeNetwork3 net;
        const std::vector<VH> v = Chain(net, std::vector<int>(static_cast<size_t>(c.nChain), 0));
        if (c.nRemove >= 0) {
            net.RemoveVertex(v[static_cast<size_t>(c.nRemove)]);
        } else {
            net.RemoveEdge(net.Edges().begin(), false);
        }
        EXPECT_EQ(c.vLeftVertices, VertexIDs(net));
        EXPECT_EQ(c.vLeftEdges, EdgeIDs(net));
        ExpectConsistent(net);
    }
}

TEST(EdgeNetwork3Test, IsolatedElementsAreRemovedBySelection)
{
    EdgeNetwork3 net;
    // A lone segment (1-2), a path of two segments (3-4-5), a lone vertex of
    // tag 1 (6) and one of tag 0 (7), a lone segment of tag 2 (8-9).
    Chain(net, {0, 0});
    Chain(net, {0, 0, 0});
    net.AppendVertex(V3d(9, 9, 9), 1, 1.0);
    net.AppendVertex(V3d(9, 9, 9), 0, 1.0);
    const std::vector<VH> v = Chain(net, {0, 0});
    // Vertex 8 has a single edge, number 4, so this retags the segment 8-9 and keeps it out of the
    // first removal of isolated edges.
    v[0]->vEdges.front()->nTag = 2;

    net.RemoveIsolatedVertices(1);
    EXPECT_EQ(std::vector<int>({1, 2, 3, 4, 5, 7, 8, 9}), VertexIDs(net));
    // Only edge 1 qualifies, and its ends 1 and 2 go with it. Edges 2 and 3 share vertex 4 and so
    // are not isolated, and edge 4 has tag 2.
    net.RemoveIsolatedEdges(0);
    EXPECT_EQ(std::vector<int>({3, 4, 5, 7, 8, 9}), VertexIDs(net));
    EXPECT_EQ(std::vector<int>({2, 3, 4}), EdgeIDs(net));
    // With -1 the tag no longer matters: vertex 7 goes here, and the segment 8-9 in the next call.
    net.RemoveIsolatedVertices(-1);
    net.RemoveIsolatedEdges(-1);
    EXPECT_EQ(std::vector<int>({3, 4, 5}), VertexIDs(net));
    ExpectConsistent(net);
}

TEST(EdgeNetwork3Test, FindEdgeMatchesAnyTagOnlyForMinusOne)
{
    EdgeNetwork3 net;
    VH a = net.AppendVertex(V3d(0, 0, 0), 0, 1.0);
    VH b = net.AppendVertex(V3d(1, 0, 0), 0, 1.0);
    VH c = net.AppendVertex(V3d(2, 0, 0), 0, 1.0);
    // Added from b to a but searched from a to b below: the order of the two ends does not matter
    // to FindEdge.
    EH e5 = net.AppendEdge(b, a, 5);
    // Negative tags other than -1 are ordinary values, so this edge is found by -2 and a search
    // for -3 finds nothing.
    EH eMinus2 = net.AppendEdge(a, b, -2);
    EXPECT_EQ(e5, net.FindEdge(a, b, -1));
    EXPECT_EQ(e5, net.FindEdge(a, b, 5));
    EXPECT_EQ(eMinus2, net.FindEdge(b, a, -2));
    EXPECT_EQ(net.NoEdge(), net.FindEdge(a, b, -3));
    EXPECT_EQ(net.NoEdge(), net.FindEdge(a, c, -1));
    net.RemoveEdge(eMinus2, false);
    EXPECT_EQ(net.NoEdge(), net.FindEdge(a, b, -2));
}

TEST(EdgeNetwork3Test, BoundsAndNearestVertexBySelection)
{
    EdgeNetwork3 net;
    // Without vertices the box is inverted, with its minimum at the largest double and its maximum
    // at the lowest. Any first point then replaces both.
    const Wm4::AxisAlignedBox3d empty = net.GetBounds(-1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(DBL_MAX, empty.Min[k]);
        EXPECT_EQ(-DBL_MAX, empty.Max[k]);
    }
    EXPECT_EQ(net.NoVertex(), net.FindNearestVertex(V3d(0, 0, 0), -1));
    VH a = net.AppendVertex(V3d(1, -2, 3), 0, 1.0);
    VH b = net.AppendVertex(V3d(-1, 2, 3), 1, 1.0);
    VH c = net.AppendVertex(V3d(-1, 2, 3), 1, 1.0);
    const Wm4::AxisAlignedBox3d all = net.GetBounds(-1);
    EXPECT_EQ(V3d(-1, -2, 3), V3d(all.Min[0], all.Min[1], all.Min[2]));
    EXPECT_EQ(V3d(1, 2, 3), V3d(all.Max[0], all.Max[1], all.Max[2]));
    // No vertex has tag 7, so the result is the same inverted box as for an empty network.
    EXPECT_EQ(DBL_MAX, net.GetBounds(7).Min[0]);
    EXPECT_EQ(b, net.FindNearestVertex(V3d(-1, 2, 3), 1));   // ties keep the earlier
    EXPECT_EQ(a, net.FindNearestVertex(V3d(-1, 2, 3), 0));
    // The squared distances are 1 + 1 = 2 to b and 1 + 9 = 10 to a, so b is nearer when any tag is
    // allowed.
    EXPECT_EQ(b, net.FindNearestVertex(V3d(0, 1, 3), -1));
    EXPECT_NE(c, net.FindNearestVertex(V3d(-1, 2, 3), -5));
}

TEST(EdgeNetwork3Test, ReconnectDanglingEnds)
{
    // An anchor of tag 0 (1), a tag-1 chain 2-3-4 hanging off it, so 4 is a
    // loose end; a lone tag-0 vertex (5) near 4.
    {
        SCOPED_TRACE("joined to the nearby tag-0 vertex");
        EdgeNetwork3 net;
        const std::vector<VH> v = Chain(net, {0, 1, 1, 1});
        const VH w = net.AppendVertex(V3d(3, 1, 0), 0, 1.0);
        // Looks for loose ends of tag 1 and joins them to the nearest vertex of tag 0. For vertex
        // 4 at (3, 0, 0) that is vertex 5 at distance 1, not vertex 1 at distance 3. Vertex 4 and
        // edge 3 disappear, and the new edge 4 runs from vertex 3 to vertex 5.
        net.ReconnectDanglingEnds(1, 0, true);
        EXPECT_EQ(std::vector<int>({1, 2, 3, 5}), VertexIDs(net));
        EXPECT_EQ(std::vector<int>({1, 2, 4}), EdgeIDs(net));
        EXPECT_NE(net.NoEdge(), net.FindEdge(v[2], w, 0));
        ExpectConsistent(net);
    }
    {
        SCOPED_TRACE("no tag-0 vertex: loose ends removed, also one the walk would reach next");
        EdgeNetwork3 net;
        Chain(net, {1, 1, 1});
        // With no target, true removes loose ends. Taking an end away leaves its neighbour with
        // one edge, so that becomes a loose end in turn, until the whole chain is gone.
        net.ReconnectDanglingEnds(1, 0, true);
        EXPECT_EQ(0u, net.VertexCount());
        EXPECT_EQ(0u, net.EdgeCount());
    }
    {
        SCOPED_TRACE("no tag-0 vertex, unmatched kept");
        EdgeNetwork3 net;
        Chain(net, {1, 1, 1});
        // With false an end that finds no partner is left alone, together with its edge and its
        // id.
        net.ReconnectDanglingEnds(1, 0, false);
        EXPECT_EQ(std::vector<int>({1, 2, 3}), VertexIDs(net));
        EXPECT_EQ(std::vector<int>({1, 2}), EdgeIDs(net));
    }
    for (int nTagB : {-1, 1}) {
        SCOPED_TRACE(nTagB);
        // Tag B selects the loose end itself: its edge is replaced by an equal
        // edge with a new id.
        EdgeNetwork3 net;
        const std::vector<VH> v = Chain(net, {0, 1});
        // Vertex 2 is the loose end and also the nearest vertex that tag B selects, at distance 0.
        // Edge 1 is replaced by edge 2 between the same vertices, and vertex 2 must survive the
        // exchange.
        net.ReconnectDanglingEnds(1, nTagB, true);
        EXPECT_EQ(std::vector<int>({1, 2}), VertexIDs(net));
        EXPECT_EQ(std::vector<int>({2}), EdgeIDs(net));
        EXPECT_NE(net.NoEdge(), net.FindEdge(v[0], v[1], 0));
        ExpectConsistent(net);
    }
}

}  // namespace
