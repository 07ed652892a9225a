#pragma once
// Paths and components of small graphs given as adjacency lists (one list of
// vertex numbers per vertex, vertices 0 .. n-1): an Eulerian path through an
// undirected multigraph (each edge in both endpoints' lists, a loop twice in
// its vertex's list), a shortest path rebuilt from hop distances, and the
// strongly connected components of a directed graph and those no edge leaves,
// and the searches for what a vertex or a set of seeds reaches and how many
// edges away.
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

/// Every vertex the seeds reach, breadth first, seed by seed: a seed already
/// reached from an earlier seed adds nothing. A seed or neighbour outside the
/// graph fails the assertion.
std::vector<int> reachable_from_seeds(const graph_t& graph, const std::vector<int>& seeds);

/// Every vertex start reaches, in depth-first stack order: vertices are
/// marked when pushed, neighbours pushed in list order, so the last neighbour
/// comes first (0: (1, 2) gives 0, 2, 1).
std::vector<int> reachable_from(const graph_t& graph, int start);

/// Whether vertex 0 reaches every vertex; true for a graph without vertices.
bool is_connected(const graph_t& graph);

/// Per vertex the number of edges on a shortest path from start: 0 for
/// start, INT_MAX where start does not reach.
std::vector<int> hop_distances(const graph_t& graph, int start);

}  // namespace quillfab
