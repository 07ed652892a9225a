#pragma once
// quillfab::edge_joinery::fuller_joinery_t: every edge becomes a hollow tube
// (outer diameter edge_diameter, inner inner_diameter) whose two ends are
// pressed flat; at each vertex the flat ends of its tubes are stacked on one
// bolt along the vertex normal. compute stacks the flats, solves each tube's
// direction so its round part runs straight from bend to bend, and lengthens
// flats that would run into their neighbours in a stack, retrying until none
// grows; print writes the stacking order ("-incidence.txt") and the cut,
// flatten, bend and twist list ("-edges.txt").

#include <utility>
#include <vector>

#include <boost/functional/hash.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/unordered_map.hpp>

#include "fab/joinery/joinery.h"

namespace quill {
class TriMesh;
}  // namespace quill

namespace quillfab {

class edge_mesh_t;
class error_t;

namespace edge_joinery {

class fuller_joinery_t : public joinery_t
{
public:
    struct tube_t;

    struct flat_t
    {
        double length = 0;  ///< from the tip to the bend
        vec3 bend;          ///< where the round part ends and the flat begins
        vec3 hole;          ///< centre of the bolt hole, on the vertex's bolt axis
        vec3 normal;        ///< the vertex normal (the bolt axis)
        vec3 direction;     ///< unit, across the bolt, from the tube's middle out past the vertex
        tube_t* tube = nullptr;
    };

    struct tube_t
    {
        int vertex0 = 0;  ///< the smaller vertex index
        int vertex1 = 0;
        vec3 center;      ///< midpoint of the two bends
        vec3 axis;        ///< unit direction of the round part, vertex0's end to vertex1's
        double length = 0;        ///< cut length before flattening
        double crimp_length = 0;  ///< length of the transition from round to flat
        flat_t flats[2];          ///< [0] at vertex0, [1] at vertex1
        bool dirty = false;       ///< the axis must be solved again
    };

    /// Keeps the mesh's edges less "skip_edges" (as it stands now) with
    /// vertex normals, renumbered (edge_mesh_with_normals).
    fuller_joinery_t(const quill::TriMesh& mesh, boost::shared_ptr<prop_manager> props);
    ~fuller_joinery_t() override;

    /// Throws std::runtime_error "fuller joinery: edge diameter %g < inner
    /// diameter %g" before anything else. Refines the vertex normals, builds
    /// one tube per edge, stacks each vertex's flats bottom to top by how far
    /// their edges rise along the normal (the neighbour lists are left in that
    /// order), then solves the tube axes and grows colliding flats by passes
    /// until a pass grows none. Axes that do not settle become axis_error_t
    /// records; flats that reached flat_length_growth times flat_length and
    /// still collide become small_angle_error_t records (once per pass).
    void compute() override;
    void print(const std::string& base_name, const std::string& format) const override;
    int edge_count() const override;
    int vertex_count() const override;
    double total_length() const override;
    boost::unordered_set<int> swept(const vec3& direction, int count) const override;

    boost::shared_ptr<edge_mesh_t> edge_mesh;
    /// Sized once by compute: the flats map points into it.
    std::vector<tube_t> tubes;
    /// (v, w): the flat at v's end of the tube between v and w.
    boost::unordered_map<std::pair<int, int>, flat_t*> flats;
    std::vector<boost::shared_ptr<error_t>> errors;
    const double* edge_diameter;
    const double* inner_diameter;
    const double* flat_length;
    const double* flat_length_growth;
    const double* flat_shrinkage;
    const double* extra_length;
    const double* hole_fraction;
    const double* angle_at_crimp;
};

}  // namespace edge_joinery
}  // namespace quillfab
