// The support post graph's walks: paths with their edges, and node chains.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SupportGraphTestUtil.h"
#include "fabrication/SupportPostGraph.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::SupportPostGraph;
using NodeHandle = SupportPostGraph::NodeHandle;

// Keeps the walk's order, so comparing the numbers also checks direction. Each handle is
// dereferenced and must refer to a node.
std::vector<int32_t> IDs(const std::vector<NodeHandle>& vNodes)
{
    std::vector<int32_t> vIDs;
    for (const NodeHandle& h : vNodes) {
        vIDs.push_back(h->nID);
    }
    return vIDs;
}

// The outer order is kept too: the tests fix the sequence in which paths are emitted, not just
// their set.
std::vector<std::vector<int32_t>> PathIDs(const std::vector<SupportPostGraph::Path>& vPaths)
{
    std::vector<std::vector<int32_t>> vOut;
    for (const SupportPostGraph::Path& path : vPaths) {
        vOut.push_back(IDs(path.vNodes));
    }
    return vOut;
}

// Every path's edges join its consecutive nodes.
void ExpectEdgesFollowNodes(const std::vector<SupportPostGraph::Path>& vPaths)
{
    for (const SupportPostGraph::Path& path : vPaths) {
        // Guards the k + 1 index below. A path of one node and no edges passes (1 == 0 + 1), while
        // one without nodes fails. The assertion leaves only this helper, so the calling test goes
        // on.
        ASSERT_EQ(path.vNodes.size(), path.vEdges.size() + 1);
        for (size_t k = 0; k < path.vEdges.size(); ++k) {
            // Checks direction as well as contact: an edge stored from lower to upper node would
            // fail even though it joins the same pair.
            EXPECT_EQ(path.vNodes[k], path.vEdges[k]->hFrom);
            EXPECT_EQ(path.vNodes[k + 1], path.vEdges[k]->hTo);
        }
    }
}

// The graph keeps its default base frame, whose up axis is Z, so z is the node's height.
NodeHandle At(SupportPostGraph& graph, float z) { return graph.AddNode(Wm4::Vector3f(0, 0, z), 1.0f); }

// The edge and the link are separate records: the edge is what a path lists, the link names the
// next node of a walk. Tests that need only one of them call the graph directly.
void Connect(SupportPostGraph& graph, NodeHandle hFrom, NodeHandle hTo)
{
    graph.AddEdge(hFrom, hTo, false);
    graph.Link(hFrom, hTo);
}

TEST(SupportPostGraphPathsTest, ASingleChainIsOnePath)
{
    SupportPostGraph graph;
    // Nodes are numbered from 0 in the order they are added, so these are 0 to 3 from top to
    // bottom, and the expected lists rely on it.
    const NodeHandle tip = At(graph, 3), a = At(graph, 2), b = At(graph, 1), ground = At(graph, 0);
    tip->bIsTip = true;
    ground->bIsGround = true;
    Connect(graph, tip, a);
    Connect(graph, a, b);
    Connect(graph, b, ground);
    std::vector<SupportPostGraph::Path> vPaths;
    graph.ExtractPaths(vPaths, true);
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{0, 1, 2, 3}}), PathIDs(vPaths));
    ExpectEdgesFollowNodes(vPaths);
    // The path's edges are the graph's own, for the generator to tag.
    EXPECT_EQ(&graph.vEdges[0], vPaths[0].vEdges[0]);
}

TEST(SupportPostGraphPathsTest, TwoTipsSplitAtTheirJunction)
{
    SupportPostGraph graph;
    const supporttest::SampleGraph s = supporttest::BuildSampleGraph(graph);
    // The numbers are read from the handles, so the expected lists do not depend on the order in
    // which the sample graph adds its nodes.
    const int32_t t1 = s.hTip1->nID, t2 = s.hTip2->nID, j = s.hJoin->nID, l = s.hLow->nID, g = s.hGround->nID;
    const int32_t o = s.hObject->nID, b = s.hBranch->nID, g2 = s.hGround2->nID;

    std::vector<SupportPostGraph::Path> vPaths;
    graph.ExtractPaths(vPaths, true);
    // The lower tip first; the junction's own walk; the higher tip finds the
    // junction's edge taken. Then the branch, then the brace on its own.
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{t2, j}, {j, l, g}, {t1, j}, {j, b, g2}, {j, o}}), PathIDs(vPaths));
    ExpectEdgesFollowNodes(vPaths);
    // The brace comes last and can still be told from a post by the kind on its edge.
    EXPECT_EQ(1, vPaths.back().vEdges[0]->nKind);

    // Emptied so that the comparison sees the second call's paths alone. That they are complete
    // again shows that the edges taken by the first call do not stay taken.
    vPaths.clear();
    // With false a walk runs on through the junction: {t2, j} and {j, l, g} become {t2, j, l, g}.
    // The other tip still stops at j, because the edge below it is already used.
    graph.ExtractPaths(vPaths, false);
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{t2, j, l, g}, {t1, j}, {j, b, g2}, {j, o}}), PathIDs(vPaths));
}

TEST(SupportPostGraphPathsTest, ABraceIsOnlyInItsOwnPath)
{
    SupportPostGraph graph;
    // The numbers follow this order: tip 0, post 1, ground 2, object 3. The ground node is never
    // connected, so 2 appears in no path.
    const NodeHandle tip = At(graph, 3), post = At(graph, 2), ground = At(graph, 0), object = At(graph, 1);
    tip->bIsTip = true;
    ground->bIsGround = true;
    object->bIsObject = true;
    Connect(graph, tip, post);
    // A brace that is also the post's next node: the walk must not take it.
    graph.AddEdge(post, object, false)->nKind = 1;
    graph.Link(post, object);
    std::vector<SupportPostGraph::Path> vPaths;
    graph.ExtractPaths(vPaths, true);
    // Following the link regardless of the edge's kind would give {0, 1, 3}. Instead the tip's
    // path ends at the post and the brace makes the path {1, 3}.
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{0, 1}, {1, 3}}), PathIDs(vPaths));
    (void)ground;
}

TEST(SupportPostGraphPathsTest, BranchPathsAreEmittedEvenWithoutTheirEdge)
{
    SupportPostGraph graph;
    const NodeHandle owner = At(graph, 5), first = At(graph, 3), second = At(graph, 2);
    graph.AddBranch(owner, first);
    graph.AddBranch(owner, second);
    // Only the second branch gets an edge. The first therefore yields just its owner, {0}, with an
    // empty edge list, which users of the paths must be ready for.
    graph.AddEdge(owner, second, false);
    std::vector<SupportPostGraph::Path> vPaths;
    graph.ExtractPaths(vPaths, true);
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{0}, {0, 2}}), PathIDs(vPaths));
    ExpectEdgesFollowNodes(vPaths);
}

TEST(SupportPostGraphPathsTest, ATipIntoADeadEndMakesNoPath)
{
    SupportPostGraph graph;
    const NodeHandle tip = At(graph, 3), dead = At(graph, 2);
    tip->bIsTip = true;
    // The lower node has no next node and is neither ground nor object, so the walk from the tip
    // ends on nothing that carries it, and both extractions drop it.
    Connect(graph, tip, dead);
    std::vector<SupportPostGraph::Path> vPaths;
    graph.ExtractPaths(vPaths, true);
    EXPECT_TRUE(vPaths.empty());
    std::vector<SupportPostGraph::NodeChain> vChains;
    graph.ExtractNodeChains(vChains);
    EXPECT_TRUE(vChains.empty());
}

TEST(SupportPostGraphPathsTest, AStartLevelWithItsNextNodeIsReported)
{
    SupportPostGraph graph;
    // The tip and the node below it share height 2, so the first step of the walk does not
    // descend.
    const NodeHandle tip = At(graph, 2), level = At(graph, 2), ground = At(graph, 0);
    tip->bIsTip = true;
    ground->bIsGround = true;
    Connect(graph, tip, level);
    Connect(graph, level, ground);
    // Must exist before the extraction, as it collects only what is printed during its lifetime.
    xgm::DebugOutputCapture capture;
    std::vector<SupportPostGraph::Path> vPaths;
    graph.ExtractPaths(vPaths, true);
    // Looks for the text of the failed condition, so rewording that condition breaks this test.
    // The report does not stop the walk: the whole path is still expected.
    EXPECT_NE(std::string::npos, capture.Text().find("hCur->fY != hNext->fY"));
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{0, 1, 2}}), PathIDs(vPaths));
}

TEST(SupportPostGraphPathsTest, NodeChainsStartFromTheLastListedTipAndLeaveBracesOut)
{
    SupportPostGraph graph;
    const supporttest::SampleGraph s = supporttest::BuildSampleGraph(graph);
    // List order, not height, decides: the higher tip is listed last now.
    graph.Nodes.splice(graph.Nodes.end(), graph.Nodes, s.hTip1);
    // Moving a list element by splice keeps the element itself, so the handles in s and the
    // numbers stay valid after the reordering.
    const int32_t t1 = s.hTip1->nID, t2 = s.hTip2->nID, j = s.hJoin->nID, l = s.hLow->nID, g = s.hGround->nID;
    const int32_t b = s.hBranch->nID, g2 = s.hGround2->nID;

    std::vector<SupportPostGraph::NodeChain> vChains;
    graph.ExtractNodeChains(vChains);
    std::vector<std::vector<int32_t>> vIDs;
    for (const SupportPostGraph::NodeChain& chain : vChains) {
        vIDs.push_back(IDs(chain));
    }
    // The tip listed last goes first and so gets the chain below the junction right after its own;
    // the other tip ends at j. The brace {j, o}, which the path walk does emit, is absent.
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{t1, j}, {j, l, g}, {t2, j}, {j, b, g2}}), vIDs);
}

}  // namespace
