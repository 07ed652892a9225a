// Graph paths and components: Eulerian paths checked as walks that use every
// reachable edge once, shortest paths rebuilt from hop distances, and the
// strongly connected and sink components as tables of graphs.

#include "fab/basics/graph.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "quill/Debug.h"

using namespace quillfab;

namespace {

// The undirected graph of an edge list.
graph_t Undirected(int vertices, const std::vector<std::pair<int, int>>& edges)
{
    // Neighbour lists keep the order of the edge list, which the expected visiting orders rely on.
    // A loop such as 0-0 puts 0 twice into its own list, and a parallel edge adds one more entry
    // at both ends.
    graph_t graph(static_cast<size_t>(vertices));
    for (const auto& e : edges) {
        graph[e.first].push_back(e.second);
        graph[e.second].push_back(e.first);
    }
    return graph;
}

graph_t Directed(int vertices, const std::vector<std::pair<int, int>>& edges)
{
    graph_t graph(static_cast<size_t>(vertices));
    for (const auto& e : edges) graph[e.first].push_back(e.second);
    return graph;
}

// The path walks existing edges, each of the expected ones exactly once.
::testing::AssertionResult UsesEachEdgeOnce(const std::vector<int>& path,
                                            const std::vector<std::pair<int, int>>& edges)
{
    // Edges are keyed with the smaller end first, so 2-0 and 0-2 share a key, and counted, so
    // three parallel 0-1 edges allow three steps.
    std::map<std::pair<int, int>, int> left;
    for (const auto& e : edges) ++left[std::minmax(e.first, e.second)];
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        auto found = left.find(std::minmax(path[i], path[i + 1]));
        if (found == left.end() || found->second == 0) {
            return ::testing::AssertionFailure() << "step " << i << " walks " << path[i] << "-" << path[i + 1]
                                                 << " which is not left";
        }
        --found->second;
    }
    // The steps have all proved valid by now; a count still above zero means an edge the path did
    // not take.
    for (const auto& e : left) {
        if (e.second != 0) {
            return ::testing::AssertionFailure() << "edge " << e.first.first << "-" << e.first.second << " unused";
        }
    }
    return ::testing::AssertionSuccess();
}

// Returns the text of the failed condition, so a test can ask for one exact check or, by comparing
// with "no assertion", for just some check to fire. Other exceptions pass through and fail the
// test.
std::string AssertionCondition(const std::function<void()>& call)
{
    try {
        call();
    } catch (const quill::debug::assertion_error& e) {
        return e.condition();
    }
    return "no assertion";
}

struct EulerCase
{
    const char* name;
    int vertices;
    std::vector<std::pair<int, int>> edges;
    int start;
    // Equal to start when every vertex has an even number of edge ends; otherwise the other one of
    // the two odd vertices.
    int end;
};

class EulerianPathTest : public testing::TestWithParam<EulerCase>
{
};

TEST_P(EulerianPathTest, WalksEveryEdgeOnceFromTheStart)
{
    const EulerCase& c = GetParam();
    const std::vector<int> path = eulerian_path(Undirected(c.vertices, c.edges), c.start);
    // A walk over E edges lists E + 1 vertices, which also covers the lone vertex: no edges, and a
    // path of one entry.
    ASSERT_EQ(c.edges.size() + 1, path.size());
    EXPECT_EQ(c.start, path.front());
    EXPECT_EQ(c.end, path.back());
    EXPECT_TRUE(UsesEachEdgeOnce(path, c.edges));
}

// In house, vertices 2 and 3 have three edges each and the rest an even number, so a walk from 2
// has to end at 3. In nested_tours every degree is even and the triangles hang on each other at 1
// and 3, so tours have to be spliced into tours. The names double as test names, hence letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Graphs, EulerianPathTest,
    testing::Values(EulerCase{"triangle", 3, {{0, 1}, {1, 2}, {2, 0}}, 0, 0},
                    EulerCase{"path_from_0", 3, {{0, 1}, {1, 2}}, 0, 2},
                    EulerCase{"path_from_2", 3, {{0, 1}, {1, 2}}, 2, 0},
                    EulerCase{"two_triangles", 5, {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {3, 4}, {4, 0}}, 0, 0},
                    EulerCase{"parallel_edges", 2, {{0, 1}, {0, 1}, {0, 1}}, 0, 1},
                    EulerCase{"loop", 2, {{0, 0}, {0, 1}}, 0, 1},
                    EulerCase{"lone_vertex", 1, {}, 0, 0},
                    EulerCase{"house", 5, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {4, 1}, {0, 2}, {1, 3}}, 2, 3},
                    EulerCase{"nested_tours", 7,
                              {{0, 1}, {1, 2}, {2, 0}, {1, 3}, {3, 4}, {4, 1}, {3, 5}, {5, 6}, {6, 3}}, 0, 0}),
    [](const testing::TestParamInfo<EulerCase>& info) { return std::string(info.param.name); });

TEST(EulerianPathTest, TwoTrianglesPassTheSharedVertexThreeTimes)
{
    // Vertex 0 opens the path, joins the two triangles and closes it: six edges, seven entries,
    // three of them 0.
    const std::vector<int> path = eulerian_path(Undirected(5, {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {3, 4}, {4, 0}}), 0);
    EXPECT_EQ(7u, path.size());
    EXPECT_EQ(3, std::count(path.begin(), path.end(), 0));
}

TEST(EulerianPathTest, ALoopIsTwoEqualEntriesInARow)
{
    const std::vector<int> path = eulerian_path(Undirected(2, {{0, 1}, {1, 1}}), 0);
    EXPECT_EQ((std::vector<int>{0, 1, 1}), path);
}

TEST(EulerianPathTest, EdgesOutOfReachAreLeftOut)
{
    // The triangle 2-3-4 has no link to 0. It is dropped without a failure, so only the path's
    // length shows that edges are missing.
    const std::vector<int> path = eulerian_path(Undirected(5, {{0, 1}, {2, 3}, {3, 4}, {4, 2}}), 0);
    EXPECT_EQ((std::vector<int>{0, 1}), path);
}

// Started at the middle of 0-1-2 (odd ends elsewhere), a spliced tour cannot
// close; misuse of the input fails as well instead of reading past the graph.
TEST(EulerianPathTest, ImpossibleStartsAndBrokenGraphsFailTheAssertion)
{
    EXPECT_EQ("*i == *j", AssertionCondition([] { eulerian_path(Undirected(3, {{0, 1}, {1, 2}}), 1); }));
    // Start 3 is one past the last vertex, the directed 0-1 lacks its reverse entry, and neighbour
    // 5 does not exist. Which check catches these is left open.
    EXPECT_NE("no assertion", AssertionCondition([] { eulerian_path(Undirected(3, {{0, 1}}), 3); }));
    EXPECT_NE("no assertion", AssertionCondition([] { eulerian_path(Directed(2, {{0, 1}}), 0); }));
    EXPECT_NE("no assertion", AssertionCondition([] { eulerian_path(graph_t{{5}}, 0); }));
}

// ---- shortest paths ----------------------------------------------------------------------

TEST(ShortestPathTest, FollowsTheFirstListedNeighbourOneHopCloser)
{
    // 0 - 1 - 3 and 0 - 2 - 3: from source 0, vertex 3 lists 2 before 1.
    graph_t graph = Undirected(5, {{0, 2}, {0, 1}, {3, 2}, {3, 1}, {3, 4}});
    // Hops from vertex 0. The path follows them down from the target: 4 is at distance 3, its
    // neighbour 3 at 2, then 2 is taken because the list of 3 names it before 1, then 0. The
    // second argument 99 is no vertex here and the path still comes out, so the distances alone
    // decide where it ends.
    const std::vector<int> distances = {0, 1, 1, 2, 3};
    EXPECT_EQ((std::vector<int>{0, 2, 3, 4}), shortest_path_between(graph, 99, distances, 4));
    std::swap(graph[3][0], graph[3][1]);
    EXPECT_EQ((std::vector<int>{0, 1, 3}), shortest_path_between(graph, 0, distances, 3));
    EXPECT_EQ((std::vector<int>{0}), shortest_path_between(graph, 0, distances, 0));
}

TEST(ShortestPathTest, DistancesWithoutAStepDownOrUnreachedTargetsFail)
{
    const graph_t graph = Undirected(3, {{0, 1}, {1, 2}});
    // From 2 at distance 3 the walk steps to 1 at distance 2, whose neighbours are at 0 and 3:
    // none is at 1, so it gets stuck.
    EXPECT_EQ("false", AssertionCondition([&] { shortest_path_between(graph, 0, {0, 2, 3}, 2); }));
    EXPECT_NE("no assertion", AssertionCondition([&] { shortest_path_between(graph, 0, {0, 1, -1}, 2); }));
    EXPECT_NE("no assertion", AssertionCondition([&] { shortest_path_between(graph, 0, {0, 1, 2}, 3); }));
}

// ---- components ---------------------------------------------------------------------------

struct ComponentCase
{
    const char* name;
    int vertices;
    std::vector<std::pair<int, int>> edges;
    std::vector<std::vector<int>> components;
    // The components that no edge leaves, in an order that need not follow that of components.
    std::vector<std::vector<int>> sinks;
};

class ComponentsTest : public testing::TestWithParam<ComponentCase>
{
};

TEST_P(ComponentsTest, InTheOrderTheyComplete)
{
    const ComponentCase& c = GetParam();
    const graph_t graph = Directed(c.vertices, c.edges);
    EXPECT_EQ(c.components, strongly_connected_components(graph));
    EXPECT_EQ(c.sinks, sink_components(graph));
}

// A component completes after those it leads to, so {1, 0} comes after {2} in two_cycle_into_sink.
// Sinks are what remains after dropping: with the edge from 1 to 0, {1} goes and {3} moves into
// its place, giving {0}, {3}, {2}.
INSTANTIATE_TEST_SUITE_P(
    Graphs, ComponentsTest,
    testing::Values(ComponentCase{"two_cycle_into_sink", 3, {{0, 1}, {1, 0}, {1, 2}}, {{2}, {1, 0}}, {{2}}},
                    ComponentCase{"one_cycle", 3, {{0, 1}, {1, 2}, {2, 0}}, {{2, 1, 0}}, {{2, 1, 0}}},
                    ComponentCase{"empty", 0, {}, {}, {}},
                    ComponentCase{"isolated", 2, {}, {{0}, {1}}, {{0}, {1}}},
                    ComponentCase{"chain", 3, {{0, 1}, {1, 2}}, {{2}, {1}, {0}}, {{2}}},
                    // the last component takes a dropped one's place
                    ComponentCase{"dropped_place_taken_by_the_last", 4, {{1, 0}}, {{0}, {1}, {2}, {3}},
                                  {{0}, {3}, {2}}},
                    ComponentCase{"sink_moves_forward", 4, {{3, 0}, {3, 1}, {1, 2}, {2, 1}},
                                  {{0}, {2, 1}, {3}}, {{0}, {2, 1}}},
                    ComponentCase{"self_loop", 2, {{0, 0}, {0, 1}}, {{1}, {0}}, {{1}}}),
    [](const testing::TestParamInfo<ComponentCase>& info) { return std::string(info.param.name); });

// ---- searches -----------------------------------------------------------------------------

constexpr int kUnreached = INT_MAX;

struct SearchCase
{
    const char* name;
    graph_t graph;
    int start;
    // The neighbour listed last is followed first: in fan, 0 with the list 1, 2 gives 0, 2, 1.
    std::vector<int> depth_first;  // reachable_from(start)
    std::vector<int> hops;         // hop_distances(start)
    std::vector<int> seeds;
    // Each seed is searched to the end before the next one starts: in two_shells the seeds 4 and 1
    // give 4, 3, 1, 0, 2, where one common queue would give 4, 1, 3, 0, 2. A vertex already
    // listed, even a repeated seed, is not listed again.
    std::vector<int> breadth_first;  // reachable_from_seeds(seeds)
    // Does not ask for paths both ways: one_way_chain counts as connected although 2 reaches no
    // other vertex.
    bool connected;
};

class GraphSearchTest : public testing::TestWithParam<SearchCase>
{
};

TEST_P(GraphSearchTest, ReachesListsAndCounts)
{
    const SearchCase& c = GetParam();
    EXPECT_EQ(c.depth_first, reachable_from(c.graph, c.start));
    EXPECT_EQ(c.hops, hop_distances(c.graph, c.start));
    EXPECT_EQ(c.breadth_first, reachable_from_seeds(c.graph, c.seeds));
    EXPECT_EQ(c.connected, is_connected(c.graph));
}

INSTANTIATE_TEST_SUITE_P(
    Graphs, GraphSearchTest,
    testing::Values(
        // the last neighbour pushed is the first one listed
        SearchCase{"fan", {{1, 2}, {}, {}}, 0, {0, 2, 1}, {0, 1, 1}, {0}, {0, 1, 2}, true},
        SearchCase{"isolated_pair", {{}, {}}, 0, {0}, {0, kUnreached}, {1, 0}, {1, 0}, false},
        // seed 3 reaches seed 0, whose component is then listed once, from 3
        SearchCase{"later_seed_already_reached",
                   {{1}, {0}, {}, {0, 4}, {}},
                   3,
                   {3, 4, 0, 1},
                   {1, 2, kUnreached, 0, 1},
                   {3, 0},
                   {3, 0, 4, 1},
                   false},
        // a download with two shells: a triangle of struts and a loose pair
        SearchCase{"two_shells",
                   Undirected(5, {{0, 1}, {1, 2}, {2, 0}, {3, 4}}),
                   0,
                   {0, 2, 1},
                   {0, 1, 1, kUnreached, kUnreached},
                   {4, 1},
                   {4, 3, 1, 0, 2},
                   false},
        SearchCase{"chain_from_the_middle",
                   Undirected(5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}),
                   2,
                   {2, 3, 4, 1, 0},
                   {2, 1, 0, 1, 2},
                   {2},
                   {2, 1, 3, 0, 4},
                   true},
        // directed: 0 reaches everything though 2 reaches nothing back
        SearchCase{"one_way_chain", Directed(3, {{0, 1}, {1, 2}}), 2, {2}, {kUnreached, kUnreached, 0}, {2, 1},
                   {2, 1}, true},
        SearchCase{"parallel_edges_and_loops",
                   {{0, 1, 1}, {0, 0, 1}},
                   1,
                   {1, 0},
                   {1, 0},
                   {0, 0},
                   {0, 1},
                   true}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST(GraphSearchTest, AGraphWithoutVerticesIsConnected)
{
    EXPECT_TRUE(is_connected(graph_t{}));
    EXPECT_TRUE(reachable_from_seeds(graph_t{}, {}).empty());
}

// A strut graph of a dense model: a million struts in one long chain must not
// exhaust the stack.
TEST(GraphSearchTest, AMillionVertexChainIsSearchedWithoutRecursion)
{
    const int n = 1000000;
    graph_t graph(n);
    for (int v = 0; v + 1 < n; ++v) {
        graph[v].push_back(v + 1);
        graph[v + 1].push_back(v);
    }
    EXPECT_TRUE(is_connected(graph));
    // The far end lies n - 1 hops away, a distance that a recursive search would turn into about
    // as many nested calls.
    EXPECT_EQ(n - 1, hop_distances(graph, 0).back());
    const std::vector<int> order = reachable_from(graph, n / 2);
    ASSERT_EQ(static_cast<size_t>(n), order.size());
    EXPECT_EQ(n / 2, order.front());
    // Seed n - 1 already reaches the whole chain, so seed 0 must add nothing to the count.
    EXPECT_EQ(static_cast<size_t>(n), reachable_from_seeds(graph, {n - 1, 0}).size());
}

TEST(GraphSearchTest, IdsOutsideTheGraphFailTheAssertion)
{
    const graph_t graph = Undirected(2, {{0, 1}});
    const graph_t dangling = {{5}};
    EXPECT_NE("no assertion", AssertionCondition([&] { reachable_from(graph, 2); }));
    EXPECT_NE("no assertion", AssertionCondition([&] { hop_distances(graph, -1); }));
    // Seed 0 is valid and 7 is not: a good first seed must not hide a bad later one.
    EXPECT_NE("no assertion", AssertionCondition([&] { reachable_from_seeds(graph, {0, 7}); }));
    // Here the start is valid and the bad id sits in its neighbour list, so ids met on the way
    // have to be checked too.
    EXPECT_NE("no assertion", AssertionCondition([&] { reachable_from(dangling, 0); }));
    EXPECT_NE("no assertion", AssertionCondition([&] { is_connected(dangling); }));
}

}  // namespace
