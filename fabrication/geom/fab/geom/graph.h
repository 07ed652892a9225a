#pragma once
// Paths and components of small graphs given as adjacency lists (one list of
// vertex numbers per vertex, vertices 0 .. n-1): an Eulerian path through an
// undirected multigraph (each edge in both endpoints' lists, a loop twice in
// its vertex's list), a shortest path rebuilt from hop distances, and the
// strongly connected components of a directed graph and those no edge leaves.
// Misuse fails the core assertion routine (quill::debug::assertion_error).

#include <vector>

namespace quillfab {

using graph_t = std::vector<std::vector<int>>;

/// A path from start through every edge reachable from start, each used once:
/// one entry more than the edges it uses. Needs start and every other vertex
/// of odd degree (if any) to be its two ends; otherwise a spliced tour does
/// not close and the assertion "*i == *j" fails. Edges listed at one end only
/// and a start outside the graph fail the assertion as well.
std::vector<int> eulerian_path(const graph_t& graph, int start);

/// A shortest path from the source of the hop distances (the vertex at
/// distance 0) to `to`, the source first; at each step the first neighbour in
/// the adjacency list that is one hop closer. `from` is not consulted. A `to`
/// outside the graph or not reached (negative distance) fails the assertion.
std::vector<int> shortest_path_between(const graph_t& graph, int from, const std::vector<int>& distances, int to);

/// Tarjan's strongly connected components of a directed graph, in the order
/// they complete, each listing its vertices as popped (its root last).
std::vector<std::vector<int>> strongly_connected_components(const graph_t& graph);

/// The strongly connected components that no edge leaves.
std::vector<std::vector<int>> sink_components(const graph_t& graph);

}  // namespace quillfab
