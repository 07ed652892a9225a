#include "fab/joinery/balloon_joinery.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

#include "fab/geom/graph.h"
#include "fab/joinery/edge_mesh.h"
#include "quill/debug.h"

namespace quillfab {
namespace edge_joinery {

balloon_joinery_t::balloon_joinery_t(boost::shared_ptr<edge_mesh_t> edges, boost::shared_ptr<prop_manager> manager)
    : joinery_t(manager), edge_mesh(edges->reordered())
{
}

balloon_joinery_t::~balloon_joinery_t() = default;

void balloon_joinery_t::compute()
{
    const graph_t& graph = edge_mesh->neighbors;
    if (!is_connected(graph)) throw std::runtime_error("edge graph is not connected");
    if (graph.empty()) {
        // Nothing to walk: there is no vertex 0 to start from.
        neighbors.clear();
        path.clear();
        return;
    }
    std::set<int> odds;
    std::map<int, std::vector<int>> distances;
    for (int v = 0; v < static_cast<int>(graph.size()); ++v)
        if (graph[v].size() & 1) {
            odds.insert(v);
            distances[v] = hop_distances(graph, v);
        }
    QUILL_ASSERT("quillfab::edge_joinery::balloon_joinery_t::compute", !(odds.size() & 1));
    std::cout << "odd degree vertices = " << odds.size() << std::endl;

    std::vector<std::tuple<int, int, int>> path_heap;
    for (const int u : odds)
        for (const int w : odds)
            if (u < w) path_heap.emplace_back(-distances[u][w], u, w);
    std::make_heap(path_heap.begin(), path_heap.end());

    neighbors = graph;
    while (odds.size() > 2) {
        QUILL_ASSERT("quillfab::edge_joinery::balloon_joinery_t::compute", path_heap.size());
        std::pop_heap(path_heap.begin(), path_heap.end());
        const int u = std::get<1>(path_heap.back()), w = std::get<2>(path_heap.back());
        path_heap.pop_back();
        if (!(neighbors[u].size() & 1) || !(neighbors[w].size() & 1)) continue;
        const std::vector<int> between = shortest_path_between(neighbors, u, distances[u], w);
        for (size_t j = 1; j < between.size(); ++j) {
            neighbors[between[j - 1]].push_back(between[j]);
            neighbors[between[j]].push_back(between[j - 1]);
        }
        odds.erase(u);
        odds.erase(w);
    }
    int odd_count = 0;
    for (const std::vector<int>& list : neighbors) odd_count += list.size() & 1;
    QUILL_ASSERT("quillfab::edge_joinery::balloon_joinery_t::compute", odd_count <= 2);

    const int start = odds.empty() ? 0 : *odds.begin();
    path = eulerian_path(neighbors, start);
    std::cout << "vertices = " << edge_mesh->n_vertices() << ", path length = " << path.size() - 1 << std::endl;
}

int balloon_joinery_t::edge_count() const
{
    return static_cast<int>(path.size()) - 1;
}

int balloon_joinery_t::vertex_count() const
{
    return edge_mesh->n_vertices();
}

double balloon_joinery_t::total_length() const
{
    double total = 0;
    for (size_t k = 1; k < path.size(); ++k)
        total += (edge_mesh->positions[path[k]] - edge_mesh->positions[path[k - 1]]).length();
    return total;
}

boost::unordered_set<int> balloon_joinery_t::swept(const vec3& direction, int count) const
{
    return swept_positions(edge_mesh->positions, direction, count);
}

}  // namespace edge_joinery
}  // namespace quillfab
