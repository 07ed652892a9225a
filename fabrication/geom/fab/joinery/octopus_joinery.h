#pragma once
// quillfab::edge_joinery::octopus_joinery_t: every edge becomes a tube held
// at each vertex by a spider: a flat polygonal core cut from sheet stock
// with one arm per tube. Each side of the core is spider_width long and
// carries one arm at its middle, at right angles; one extra side closes the
// polygon. A tube starts where its arm meets the core, so the tube axes
// depend on the spiders and the spiders on the axes: compute solves both by
// a damped fixed-point iteration, then reports tubes whose axes did not
// settle and pairs of tubes that run into each other near a spider. print
// writes the cut list ("-edges.txt"), the bend of every arm
// ("-incidence.txt") and the spiders on stock sheets ("-spiders").

#include <utility>
#include <vector>

#include <boost/functional/hash.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/unordered_map.hpp>

#include "fab/common/mat.h"
#include "fab/joinery/joinery.h"

namespace quill {
class TriMesh;
}  // namespace quill

namespace quillfab {

class edge_mesh_t;
class error_t;

namespace edge_joinery {

class octopus_joinery_t : public joinery_t
{
public:
    using vec2 = quill::Vector<double, 2>;

    struct arm_t
    {
        vec2 position;   ///< middle of the arm's side of the core, where the tube starts
        vec2 direction;  ///< (cos, sin) of the arm's angle in the spider's plane
    };

    struct spider_t
    {
        vec3 center;  ///< the vertex position
        vec3 normal;  ///< the refined vertex normal
        /// Columns e1 and e2 span the spider's plane: (x, y) lies at
        /// center + x e1 + y e2.
        mat_t<3, 2, double> frame;
        std::vector<arm_t> arms;  ///< in the vertex's sorted neighbour order
        int extra_index = -1;     ///< the arm before which the extra side goes; -1 until chosen
        vec2 extra;               ///< the extra side, as a step in the plane
        vec2 core_center;         ///< centroid of the core before centring
        std::vector<vec2> core;   ///< corners, centred: one more than the arms
    };

    struct cylinder_t
    {
        int vertex0 = 0;  ///< the smaller vertex index
        int vertex1 = 0;
        vec3 center;      ///< midpoint of the two ends
        vec3 axis;        ///< unit, ends[0] to ends[1]
        double length = 0;
        vec3 ends[2];     ///< [0] at vertex0's spider, [1] at vertex1's
        vec3 steps[2];    ///< the last move of each end
        double axis_change = 0;    ///< squared change of axis in the last iteration
        double center_change = 0;  ///< squared change of center in the last iteration
    };

    /// Keeps the mesh's edges less "skip_edges" (as it stands now) with
    /// vertex normals, renumbered (edge_mesh_with_normals).
    octopus_joinery_t(const quill::TriMesh& mesh, boost::shared_ptr<prop_manager> props);
    ~octopus_joinery_t() override;

    /// Throws std::runtime_error "octopus joinery: edge diameter %g < inner
    /// diameter %g" (or for a spider width that is not positive) before
    /// anything else. Sorts each vertex's neighbours by angle around its
    /// refined normal, then moves the tube ends toward their spiders' arms
    /// for at most max_iterations rounds, until axes and centres change by
    /// less than 1e-6 (centres relative to the spider width). A vertex with
    /// fewer than two edges, or whose core has no area, gets a spider_error_t
    /// and (for fewer than two edges) keeps no spider. Unsettled tubes become
    /// axis_error_t records and tubes that overlap at a spider
    /// small_angle_error_t records.
    void compute() override;
    /// Throws std::runtime_error "octopus joinery: stock depth %g >= inner
    /// diameter %g" before writing anything.
    void print(const std::string& base_name, const std::string& format) const override;
    int edge_count() const override;
    int vertex_count() const override;
    double total_length() const override;
    boost::unordered_set<int> swept(const vec3& direction, int count) const override;

    /// The axis of the tube of edge (a, b), pointing away from a. The pair
    /// must be an edge (quill::debug::assertion_error otherwise).
    vec3 cylinder_axis(int a, int b) const;

    boost::shared_ptr<edge_mesh_t> edge_mesh;
    std::vector<spider_t> spiders;  ///< one per vertex
    /// Sized once by compute: the map points into it.
    std::vector<cylinder_t> cylinders;
    /// Both (vertex0, vertex1) and (vertex1, vertex0) give the edge's tube.
    boost::unordered_map<std::pair<int, int>, cylinder_t*> cylinder_map;
    std::vector<boost::shared_ptr<error_t>> errors;
    const double* edge_diameter;
    const double* inner_diameter;
    const double* spider_length;
    const double* spider_width;
    const double* stock_depth;
    const int* max_iterations;
};

}  // namespace edge_joinery
}  // namespace quillfab
