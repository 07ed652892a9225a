#include "fab/joinery/balloon_joinery.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include <boost/unordered_map.hpp>

#include "fab/basics/graph.h"
#include "fab/joinery/edge_mesh.h"
#include "quill/Debug.h"

namespace quillfab {
namespace edge_joinery {

balloon_joinery_t::balloon_joinery_t(boost::shared_ptr<edge_mesh_t> edges, boost::shared_ptr<prop_manager> manager)
    : joinery_t(manager), edge_mesh(edges->reordered())
{
}

balloon_joinery_t::~balloon_joinery_t() = default;

namespace {

// A breadth-first search from one odd vertex that grows one layer at a time:
// the hop distances of the vertices met so far, and the last layer.
struct layered_search_t
{
    boost::unordered_map<int, int> distance;
    std::vector<int> layer;
};

void grow(const graph_t& graph, layered_search_t& search, int depth)
{
    std::vector<int> next;
    for (const int v : search.layer)
        for (const int w : graph[v])
            if (search.distance.emplace(w, depth).second) next.push_back(w);
    search.layer.swap(next);
}

}  // namespace

// The odd vertices are paired greedily, fewest hops first; among pairs the
// same number of hops apart the larger first vertex, then the larger second
// one goes first, and a pair one of whose ends has been paired already is
// passed over. That is the order in which a max-heap of (-hops, u, w) over
// every pair u < w of odd vertices would give them up, but the pairs are made
// one hop count at a time, from searches that grow a layer per hop count and
// run only from vertices still unpaired: a scan with hundreds of thousands of
// odd vertices would need billions of pairs and distance lists otherwise.
void balloon_joinery_t::compute()
{
    const char* const function = "quillfab::edge_joinery::balloon_joinery_t::compute";
    const graph_t& graph = edge_mesh->neighbors;
    if (!is_connected(graph)) throw std::runtime_error("edge graph is not connected");
    if (graph.empty()) {
        // Nothing to walk: there is no vertex 0 to start from.
        neighbors.clear();
        path.clear();
        return;
    }
    std::set<int> odds;
    for (int v = 0; v < static_cast<int>(graph.size()); ++v)
        if (graph[v].size() & 1) odds.insert(v);
    QUILL_ASSERT(function, !(odds.size() & 1));
    std::cout << "odd degree vertices = " << odds.size() << std::endl;

    neighbors = graph;
    std::map<int, layered_search_t> searches;
    for (const int u : odds) {
        layered_search_t& search = searches[u];
        search.distance.emplace(u, 0);
        search.layer.push_back(u);
    }
    std::vector<int> distances(graph.size(), std::numeric_limits<int>::max());
    for (int hops = 1; odds.size() > 2; ++hops) {
        std::vector<std::pair<int, int>> pairs;
        bool growing = false;
        for (auto& [u, search] : searches) {
            grow(graph, search, hops);
            growing = growing || !search.layer.empty();
            for (const int w : search.layer)
                if (u < w && odds.count(w)) pairs.emplace_back(u, w);
        }
        QUILL_ASSERT(function, growing || !pairs.empty());
        std::sort(pairs.rbegin(), pairs.rend());
        for (const auto& [u, w] : pairs) {
            if (odds.size() <= 2) break;
            if (!(neighbors[u].size() & 1) || !(neighbors[w].size() & 1)) continue;
            const layered_search_t& search = searches.at(u);
            for (const auto& [v, d] : search.distance) distances[v] = d;
            const std::vector<int> between = shortest_path_between(neighbors, u, distances, w);
            for (const auto& [v, d] : search.distance) distances[v] = std::numeric_limits<int>::max();
            for (size_t j = 1; j < between.size(); ++j) {
                neighbors[between[j - 1]].push_back(between[j]);
                neighbors[between[j]].push_back(between[j - 1]);
            }
            odds.erase(u);
            odds.erase(w);
            searches.erase(u);
            searches.erase(w);
        }
    }
    int odd_count = 0;
    for (const std::vector<int>& list : neighbors) odd_count += list.size() & 1;
    QUILL_ASSERT(function, odd_count <= 2);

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
