#pragma once
// quillfab::edge_joinery::ball_joinery_t: every edge becomes a rod of
// diameter edge_diameter whose ends sit in holes drilled hole_depth deep into
// a ball of diameter ball_diameter at each vertex. compute cuts the rods to
// length and records pairs of holes in one ball that would run into each
// other; print writes the cut lengths ("-edges.txt") and a sheet of flat
// helpers ("-helpers") that show where each hole goes on its ball.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/joinery/joinery.h"

namespace quillfab {

class edge_mesh_t;
class error_t;

namespace edge_joinery {

class ball_joinery_t : public joinery_t
{
public:
    struct cylinder_t
    {
        int vertex0;  ///< the smaller vertex index
        int vertex1;
        vec3 center;  ///< midpoint of the two vertices
        vec3 axis;    ///< unit vector from vertex0 to vertex1
        double length;  ///< cut length of the rod
    };

    /// Keeps a renumbered copy of the edge mesh (edge_mesh_t::reordered).
    ball_joinery_t(boost::shared_ptr<edge_mesh_t> edges, boost::shared_ptr<prop_manager> props);
    ~ball_joinery_t() override;

    /// One cylinder per edge, the vertices in index order and each one's
    /// larger neighbours in list order; a small_angle_error_t for every pair
    /// of edges at a vertex whose holes touch. Throws std::runtime_error when
    /// the rods are too thick for the balls (edge_diameter not below
    /// ball_diameter less twice the hole depth), before anything is recorded.
    void compute() override;
    void print(const std::string& base_name, const std::string& format) const override;
    int edge_count() const override;
    int vertex_count() const override;
    double total_length() const override;
    boost::unordered_set<int> swept(const vec3& direction, int count) const override;

    boost::shared_ptr<edge_mesh_t> edge_mesh;
    std::vector<cylinder_t> cylinders;
    std::vector<boost::shared_ptr<error_t>> errors;
    const double* ball_diameter;
    const double* edge_diameter;
    const double* hole_depth;
};

}  // namespace edge_joinery
}  // namespace quillfab
