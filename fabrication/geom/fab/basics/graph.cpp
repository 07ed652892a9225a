/*
 * Searches over adjacency lists that are only read; progress lives in local state, so calls do not
 * affect one another. The Eulerian path uses up a private copy of the edges, while the other
 * searches mark vertices. Some results feed others: sink_components filters what
 * strongly_connected_components returns, is_connected counts what reachable_from finds, and
 * shortest_path_between can walk back through the result of hop_distances.
 */
#include "fab/basics/graph.h"

#include <climits>
#include <cstdint>
#include <list>
#include <unordered_set>

#include "quill/Debug.h"

namespace quillfab {

namespace {

using neighbour_set = std::unordered_multiset<int>;

bool is_vertex(const graph_t& graph, int v)
{
    return v >= 0 && v < static_cast<int>(graph.size());
}

// Takes the first remaining neighbour of v and uses the edge up at both ends.
int use_first_edge(std::vector<neighbour_set>& remaining, int v)
{
    // The set's iteration order is unspecified, so which of several valid paths comes out does not
    // follow the list order. Erasing by iterator removes one copy only, leaving parallel edges in
    // place.
    const int w = *remaining[v].begin();
    remaining[v].erase(remaining[v].begin());
    // For a loop w equals v, and this finds the second copy, hence the need for two entries per
    // loop.
    const auto back = remaining[w].find(v);
    QUILL_ASSERT("quillfab::eulerian_path", back != remaining[w].end());
    remaining[w].erase(back);
    return w;
}

// Depth-first search state: index is the order of first visit (-1 for unvisited), and low the
// smallest low value seen through v's edges. A vertex whose low still equals its index is the root
// of a component, which then lies on top of the stack.
struct tarjan_state
{
    const graph_t& graph;
    std::vector<int> index, low;
    std::vector<int> stack;
    std::vector<std::vector<int>> result;
    int counter = 0;

    explicit tarjan_state(const graph_t& g) : graph(g), index(g.size(), -1), low(g.size(), -1) {}

    void visit(int v)
    {
        index[v] = low[v] = counter++;
        stack.push_back(v);
        for (const int w : graph[v]) {
            QUILL_ASSERT("quillfab::strongly_connected_components", is_vertex(graph, w));
            if (index[w] < 0) visit(w);
            if (low[w] < low[v]) low[v] = low[w];
        }
        if (low[v] != index[v]) return;
        result.emplace_back();
        int popped = -1;
        do {
            popped = stack.back();
            stack.pop_back();
            // Larger than any index, so a later edge into this finished component cannot lower the
            // low of a vertex outside it.
            low[popped] = static_cast<int>(graph.size());
            result.back().push_back(popped);
        } while (popped != v);
    }
};

// The visited marks of a search, one bit per vertex.
class visited_set
{
public:
    explicit visited_set(size_t count) : m_words((count + 31) / 32, 0) {}

    // Word v / 32, bit v % 32: vertex 37 is bit 5 of word 1.
    bool test(int v) const { return (m_words[v >> 5] >> (v & 31)) & 1u; }
    void set(int v) { m_words[v >> 5] |= uint32_t(1) << (v & 31); }

private:
    std::vector<uint32_t> m_words;
};

}  // namespace

std::vector<int> eulerian_path(const graph_t& graph, int start)
{
    QUILL_ASSERT("quillfab::eulerian_path", is_vertex(graph, start));
    std::vector<neighbour_set> remaining(graph.size());
    for (size_t v = 0; v < graph.size(); ++v) {
        for (const int w : graph[v]) {
            QUILL_ASSERT("quillfab::eulerian_path", is_vertex(graph, w));
            remaining[v].insert(w);
        }
    }

    // The first walk from start until it gets stuck.
    std::list<int> path{start};
    while (!remaining[path.back()].empty()) {
        path.push_back(use_first_edge(remaining, path.back()));
    }

    // Splice closed tours in after every entry that still has edges.
    std::vector<std::list<int>::iterator> pending;
    // Iterators into a std::list survive insertions, so the stored positions stay valid while
    // tours are spliced in.
    for (auto e = path.begin(); e != path.end(); ++e) {
        if (!remaining[*e].empty()) pending.push_back(e);
    }
    while (!pending.empty()) {
        const auto i = pending.back();
        pending.pop_back();
        // A tour spliced in meanwhile may have used up this vertex's edges.
        if (remaining[*i].empty()) continue;
        auto j = i;
        // Each entry is queued before an edge is taken from it, so edges left there are picked up
        // later. For triangles 0-1-2 and 1-3-4, a first walk 0 1 2 0 gets 3 4 1 inserted after its
        // 1, giving 0 1 3 4 1 2 0: seven entries for six edges.
        do {
            pending.push_back(j);
            const int w = use_first_edge(remaining, *j);
            j = path.insert(std::next(j), w);
        } while (!remaining[*j].empty());
        QUILL_ASSERT("quillfab::eulerian_path", *i == *j);
    }
    return std::vector<int>(path.begin(), path.end());
}

std::vector<int> shortest_path_between(const graph_t& graph, int /*from*/, const std::vector<int>& distances, int to)
{
    QUILL_ASSERT("quillfab::shortest_path_between", is_vertex(graph, to) && distances.size() == graph.size());
    int d = distances[to];
    QUILL_ASSERT("quillfab::shortest_path_between", d >= 0);
    // d hops join d + 1 vertices; the result is filled from the back.
    std::vector<int> result(static_cast<size_t>(d) + 1);
    result[d] = to;
    int current = to;
    while (d > 0) {
        int closer = -1;
        // The step back reads current's own list, so a path edge must also be listed at its far
        // end, as in an undirected graph. Neighbours outside the graph are skipped here.
        for (const int w : graph[current]) {
            if (is_vertex(graph, w) && distances[w] == d - 1) {
                closer = w;
                break;
            }
        }
        if (closer < 0) QUILL_ASSERT("quillfab::shortest_path_between", false);
        result[d - 1] = closer;
        current = closer;
        --d;
    }
    return result;
}

std::vector<std::vector<int>> strongly_connected_components(const graph_t& graph)
{
    tarjan_state state(graph);
    for (int v = 0; v < static_cast<int>(graph.size()); ++v) {
        if (state.index[v] < 0) state.visit(v);
    }
    // A member of a local object is not moved implicitly on return; without std::move the
    // components would be copied.
    return std::move(state.result);
}

std::vector<std::vector<int>> sink_components(const graph_t& graph)
{
    std::vector<std::vector<int>> components = strongly_connected_components(graph);
    // A lone component has no other for an edge to lead to.
    if (components.size() == 1) return components;
    std::vector<int> component_of(graph.size(), -1);
    for (size_t c = 0; c < components.size(); ++c) {
        for (const int v : components[c]) component_of[v] = static_cast<int>(c);
    }
    // Going backwards means the last component, moved into a freed slot, has already been checked.
    // With vertices 0, 1, 2 and the edge 1 to 0, {1} is dropped and {2} takes its place. The
    // numbers in component_of are compared only with each other, so the moves do not invalidate
    // them.
    for (size_t c = components.size(); c-- > 0;) {
        bool leaves = false;
        for (const int v : components[c]) {
            for (const int w : graph[v]) {
                if (component_of[w] != component_of[v]) leaves = true;
            }
        }
        if (leaves) {
            if (c + 1 != components.size()) components[c] = std::move(components.back());
            components.pop_back();
        }
    }
    return components;
}

std::vector<int> reachable_from_seeds(const graph_t& graph, const std::vector<int>& seeds)
{
    // One set of marks serves all seeds, so repeated seeds and overlapping regions are listed
    // once.
    visited_set visited(graph.size());
    std::vector<int> result;
    std::vector<int> frontier, next;
    for (const int seed : seeds) {
        QUILL_ASSERT("quillfab::reachable_from_seeds", is_vertex(graph, seed));
        if (visited.test(seed)) continue;
        visited.set(seed);
        result.push_back(seed);
        frontier.assign(1, seed);
        while (!frontier.empty()) {
            next.clear();
            for (const int v : frontier) {
                for (const int w : graph[v]) {
                    QUILL_ASSERT("quillfab::reachable_from_seeds", is_vertex(graph, w));
                    if (visited.test(w)) continue;
                    visited.set(w);
                    result.push_back(w);
                    next.push_back(w);
                }
            }
            frontier.swap(next);
        }
    }
    return result;
}

std::vector<int> reachable_from(const graph_t& graph, int start)
{
    QUILL_ASSERT("quillfab::reachable_from", is_vertex(graph, start));
    visited_set visited(graph.size());
    std::vector<int> result;
    std::vector<int> stack{start};
    visited.set(start);
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        result.push_back(v);
        for (const int w : graph[v]) {
            QUILL_ASSERT("quillfab::reachable_from", is_vertex(graph, w));
            if (visited.test(w)) continue;
            visited.set(w);
            stack.push_back(w);
        }
    }
    return result;
}

bool is_connected(const graph_t& graph)
{
    if (graph.empty()) return true;
    // Each reached vertex is listed once, so equal sizes mean all were reached. Edges are followed
    // only in their listed direction.
    return reachable_from(graph, 0).size() == graph.size();
}

std::vector<int> hop_distances(const graph_t& graph, int start)
{
    QUILL_ASSERT("quillfab::hop_distances", is_vertex(graph, start));
    // INT_MAX doubles as the unvisited mark.
    std::vector<int> distance(graph.size(), INT_MAX);
    distance[start] = 0;
    std::vector<int> frontier{start}, next;
    for (int level = 1; !frontier.empty(); ++level) {
        next.clear();
        for (const int v : frontier) {
            for (const int w : graph[v]) {
                QUILL_ASSERT("quillfab::hop_distances", is_vertex(graph, w));
                // Levels are processed in increasing order, so the first distance a vertex gets is
                // its smallest and must not be overwritten.
                if (distance[w] != INT_MAX) continue;
                distance[w] = level;
                next.push_back(w);
            }
        }
        frontier.swap(next);
    }
    return distance;
}

}  // namespace quillfab
