#pragma once
// quillfab::edge_joinery::balloon_joinery_t: the whole frame made of one
// continuous tube bent at the vertices, like a balloon animal. compute finds
// one path along every edge, running some edges twice where the graph has
// more than two vertices of odd degree; print writes the path's steps
// ("-path.txt") and, per vertex, the steps that arrive and leave there
// ("-incidence.txt").

#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/joinery/joinery.h"

namespace quillfab {

class edge_mesh_t;

namespace edge_joinery {

class balloon_joinery_t : public joinery_t
{
public:
    /// Keeps a renumbered copy of the edge mesh (edge_mesh_t::reordered).
    balloon_joinery_t(boost::shared_ptr<edge_mesh_t> edges, boost::shared_ptr<prop_manager> props);
    ~balloon_joinery_t() override;

    /// Pairs the odd vertices greedily by hop distance, doubles the edges of
    /// a shortest path between each pair, and takes an Eulerian path through
    /// the result, starting at a vertex that stays odd (or 0). Throws
    /// std::runtime_error "edge graph is not connected" before writing
    /// anything; an edge mesh without vertices gives an empty path.
    void compute() override;
    void print(const std::string& base_name, const std::string& format) const override;
    /// Runs of the path: -1 before compute.
    int edge_count() const override;
    int vertex_count() const override;
    double total_length() const override;
    boost::unordered_set<int> swept(const vec3& direction, int count) const override;

    boost::shared_ptr<edge_mesh_t> edge_mesh;
    /// The edge mesh's lists with the doubled edges appended.
    std::vector<std::vector<int>> neighbors;
    /// The vertex sequence of the tube.
    std::vector<int> path;
};

}  // namespace edge_joinery
}  // namespace quillfab
