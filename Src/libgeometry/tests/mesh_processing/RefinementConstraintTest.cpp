// Constrained edge sets: construction drops isolated edges, vertex queries,
// and re-keying of the chain through edge splits and collapses.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mesh_processing/RefinementConstraint.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::RefinementConstraint;
using Edges = std::vector<std::pair<unsigned, unsigned>>;

// Both orientations of every edge, as the constraint must store them.
std::multiset<std::pair<unsigned, unsigned>> BothWays(const Edges& vEdges)
{
    // A multiset, because a plain set would hide a pair that the constraint had stored twice.
    std::multiset<std::pair<unsigned, unsigned>> pairs;
    for (const auto& e : vEdges) {
        pairs.insert(e);
        pairs.insert({e.second, e.first});
    }
    return pairs;
}

// An edge survives if at least one of its ends has another edge. In the chain with a stray edge,
// 1-2 and 3-2 meet at vertex 2 and stay, while 7-8 touches nothing and goes.
TEST(RefinementConstraintTest, ConstructionDropsEdgesJoinedToNoOtherEdge)
{
    struct Case
    {
        const char* szName;
        Edges vInput;
        Edges vKept;
    };
    const std::vector<Case> kCases = {
        {"single edge", {{1, 2}}, {}},
        {"chain of two", {{1, 2}, {2, 3}}, {{1, 2}, {2, 3}}},
        {"chain and a stray edge", {{1, 2}, {3, 2}, {7, 8}}, {{1, 2}, {2, 3}}},
        {"two stray edges", {{1, 2}, {3, 4}}, {}},
        {"star", {{0, 1}, {0, 2}, {0, 3}}, {{0, 1}, {0, 2}, {0, 3}}},
        {"nothing", {}, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.szName);
        RefinementConstraint fromVector(c.vInput, true);
        EXPECT_EQ(BothWays(c.vKept), fromVector.GetPairs());
        EXPECT_EQ(c.vKept.empty(), fromVector.IsEmpty());
        // The set sorts the pairs before they are handed over, so both constructors must reach the
        // same result whatever the input order. The flag differs between the two objects to show
        // that it is passed through.
        RefinementConstraint fromSet(std::set<std::pair<unsigned, unsigned>>(c.vInput.begin(), c.vInput.end()), false);
        EXPECT_EQ(BothWays(c.vKept), fromSet.GetPairs());
        EXPECT_TRUE(fromVector.AllowSmoothSplit());
        EXPECT_FALSE(fromSet.AllowSmoothSplit());
    }
}

// A vertex is constrained from one edge on, and on multiple edges only from three on. An inner
// chain vertex with its two edges is therefore not a corner.
TEST(RefinementConstraintTest, VertexQueriesCountTheEdgesAtAVertex)
{
    RefinementConstraint empty(Edges{}, true);
    EXPECT_FALSE(empty.IsConstrainedVertex(0));
    EXPECT_FALSE(empty.VertexIsOnMultipleConstrainedEdges(0));

    // Corner 0 with three edges; chain vertex 1 with two; ends 3 and 4 with one.
    RefinementConstraint star(Edges{{0, 1}, {1, 2}, {0, 3}, {0, 4}}, true);
    struct Case
    {
        unsigned v;
        bool bConstrained;
        bool bMultiple;
    };
    // The last case uses the largest unsigned id, for which a range search ending at v + 1 would
    // wrap round to 0.
    const Case kCases[] = {{0, true, true}, {1, true, false}, {2, true, false},
                           {4, true, false}, {5, false, false}, {0xFFFFFFFFu, false, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(c.bConstrained, star.IsConstrainedVertex(c.v));
        EXPECT_EQ(c.bMultiple, star.VertexIsOnMultipleConstrainedEdges(c.v));
    }
    EXPECT_TRUE(star.HasEdge(1, 0));
    EXPECT_TRUE(star.HasEdge(0, 1));
    EXPECT_FALSE(star.HasEdge(1, 3));
    EXPECT_EQ(3u, star.GetVertexPairCount(0));

    // Given in the opposite order to its insertion, so both stored orientations must go. Vertex 0
    // drops from three edges to two and is no corner any more; vertex 4 has none left.
    star.RemoveEdge(4, 0);
    EXPECT_FALSE(star.VertexIsOnMultipleConstrainedEdges(0));
    EXPECT_FALSE(star.IsConstrainedVertex(4));
    star.Clear();
    EXPECT_TRUE(star.IsEmpty());
    EXPECT_FALSE(star.IsConstrainedVertex(0));
}

TEST(RefinementConstraintTest, SplitsAndCollapsesReKeyTheChain)
{
    enum Op { Split, Collapse };
    struct Case
    {
        const char* szName;
        Edges vChain;
        Op eOp;
        unsigned a, b, c;  // split: edge a-b at c; collapse: a removed into b
        Edges vAfter;
    };
    // Collapsing re-keys each edge of the removed vertex and drops the one that would join a
    // vertex to itself. Removing 2 into 1 turns 2-3 into 1-3, while 1-2 would become 1-1 and
    // vanishes. Isolated edges are dropped at construction only, so the lone 1-3 left by
    // collapsing 2 into 3 stays.
    const std::vector<Case> kCases = {
        {"split a chain edge", {{1, 2}, {2, 3}}, Split, 1, 2, 9, {{1, 9}, {9, 2}, {2, 3}}},
        {"split given the other way round", {{1, 2}, {2, 3}}, Split, 2, 1, 9, {{1, 9}, {9, 2}, {2, 3}}},
        {"split an edge not in the chain", {{1, 2}, {2, 3}}, Split, 1, 3, 9, {{1, 2}, {2, 3}}},
        {"collapse a chain end onto a free vertex", {{1, 2}, {2, 3}}, Collapse, 1, 7, 0, {{7, 2}, {2, 3}}},
        {"collapse the middle onto a free vertex", {{1, 2}, {2, 3}}, Collapse, 2, 7, 0, {{1, 7}, {7, 3}}},
        {"collapse along the chain", {{1, 2}, {2, 3}, {3, 4}}, Collapse, 2, 1, 0, {{1, 3}, {3, 4}}},
        {"collapse the middle into the far end", {{1, 2}, {2, 3}}, Collapse, 2, 3, 0, {{1, 3}}},
        {"collapse a vertex off the chain", {{1, 2}, {2, 3}}, Collapse, 8, 1, 0, {{1, 2}, {2, 3}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.szName);
        RefinementConstraint constraint(c.vChain, true);
        // Opened after construction, so it holds just the output of the split or collapse;
        // ordinary chain changes must print nothing.
        xgm::DebugOutputCapture capture;
        if (c.eOp == Split) {
            constraint.OnEdgeSplit(c.a, c.b, c.c);
        } else {
            constraint.OnEdgeCollapse(c.a, c.b);
        }
        EXPECT_EQ(BothWays(c.vAfter), constraint.GetPairs());
        EXPECT_EQ("", capture.Text());
    }
}

// Vertex 0 has three edges, so removing it trips the check on corners. The check only reports: 0-1
// still disappears, and 0-2 and 0-3 still become 1-2 and 1-3.
TEST(RefinementConstraintTest, CollapsingACornerIsReportedAndStillReKeyed)
{
    RefinementConstraint star(Edges{{0, 1}, {0, 2}, {0, 3}}, true);
    xgm::DebugOutputCapture capture;
    star.OnEdgeCollapse(0, 1);
    EXPECT_NE(std::string::npos, capture.Text().find("!VertexIsOnMultipleConstrainedEdges(vRemoved)"));
    EXPECT_EQ(BothWays({{1, 2}, {1, 3}}), star.GetPairs());
}

TEST(RefinementConstraintTest, OneConstraintFollowsEveryOperatorThatHoldsIt)
{
    // Both lists hold the same object, so a change made through one is seen through the other. The
    // split gives 10-20, 20-11, 11-12, and the collapse of 20 into 10 undoes it. With separate
    // copies the second list would not know vertex 20, and the final pairs would differ.
    auto pShared = std::make_shared<RefinementConstraint>(Edges{{10, 11}, {11, 12}}, false);
    std::vector<std::shared_ptr<RefinementConstraint>> vFirstOperator = {pShared};
    std::vector<std::shared_ptr<RefinementConstraint>> vSecondOperator = {pShared};
    for (auto& p : vFirstOperator) {
        p->OnEdgeSplit(10, 11, 20);
    }
    for (auto& p : vSecondOperator) {
        p->OnEdgeCollapse(20, 10);
    }
    EXPECT_EQ(BothWays({{10, 11}, {11, 12}}), pShared->GetPairs());
}

}  // namespace
