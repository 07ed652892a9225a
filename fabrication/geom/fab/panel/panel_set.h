#pragma once
// quillfab::panel_set_t: the tours (panels) that together cover one mesh,
// each face in exactly one. A merge step joins two neighbouring tours across
// a shared edge: among the cheapest few candidate merges, scored by the
// caller's cost function, one is drawn with a probability inversely
// proportional to its cost, from a seeded generator, so a run repeats. The
// candidate merge across each edge is kept until one of its tours is merged
// away. The set also answers the joinery's questions: the tour of a face, the
// neighbour across an edge, the face or flat edge across a cut, fold angles
// and tour colours.

#include <boost/function.hpp>
#include <boost/random/mersenne_twister.hpp>
#include <boost/shared_ptr.hpp>

#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fab/panel/panel.h"

namespace quillfab {

struct mirror_map_t;

class panel_set_t
{
public:
    using panel_ptr = boost::shared_ptr<panel_t>;
    using cost_function = boost::function<double(const panel_ptr&)>;

    /// Tours ordered by id, one per id.
    struct tour_order
    {
        bool operator()(const panel_ptr& a, const panel_ptr& b) const { return a->id < b->id; }
    };

    /// One merge as it was made: the merged panel, the tours of the faces on
    /// the edge's first and second half-edge, and its cost.
    struct merge_t
    {
        panel_ptr merged;
        panel_ptr tour1;
        panel_ptr tour2;
        double cost;
    };

    /// The merge across an edge; edge -1 while not yet computed.
    struct candidate_t
    {
        OpenMesh::EdgeHandle edge;
        panel_ptr merged;
        double cost = 0;
    };

    /// The given tours (each registered for its faces, in list order).
    panel_set_t(const panel_t::mesh_ptr& mesh, const std::vector<panel_ptr>& tours, const cost_function& cost,
                int seed);
    /// One one-triangle tour per face, in face order.
    panel_set_t(const panel_t::mesh_ptr& mesh, const cost_function& cost, int seed);
    /// One tour.
    panel_set_t(const panel_t::mesh_ptr& mesh, const panel_ptr& tour, const cost_function& cost, int seed);

    /// The tours carried over to the mirrored mesh the map leads to: first
    /// every tour's copy (ids 0 ... n - 1, in id order), then its reflection
    /// (n ... 2n - 1), laid out as the source tour, the reflection's layout
    /// mirrored in the y axis; no unfolding. The new set has this set's cost
    /// and seed and nothing else of its state; this set is not changed.
    /// Prints "mirroring N panels.", a line per copy and the new count.
    boost::shared_ptr<panel_set_t> mirror(const panel_t::mesh_ptr& mirrored, const mirror_map_t& map) const;
    /// Makes one merge; false (and nothing changed) when none is possible.
    bool step_merge_tours();
    /// Numbers the tours 0, 1, ... in id order.
    void norm_tour_ids();
    /// The colour of the tour's number on the colour wheel.
    quill::Vector<double, 3> tour_color(const panel_ptr& tour) const;
    /// The tour of a face; an empty pointer for the invalid face or a face of
    /// no tour.
    const panel_ptr& tour_of(OpenMesh::FaceHandle f) const;
    /// Pairs the half-edges on either side of each cut of a cut-open mesh.
    void set_opp_halfedges(const std::unordered_map<OpenMesh::HalfedgeHandle, OpenMesh::HalfedgeHandle>& map);
    /// Releases the cached candidate merges.
    void clear_edge_info();

    /// The signed angle between the normals of h's face and of the face across
    /// h: positive where the surface is convex there, 0 where flat.
    double dihedral_angle(OpenMesh::HalfedgeHandle h) const;
    /// The angle between the two faces at h's edge in the plane across the
    /// edge's middle: pi where the surface is flat.
    double fold_angle(OpenMesh::HalfedgeHandle h) const;
    OpenMesh::FaceHandle opp_face(OpenMesh::HalfedgeHandle h) const;
    flat_edge_t opp_flat_edge(const flat_edge_t& edge) const;
    bool is_open_edge(OpenMesh::EdgeHandle e) const;
    const panel_ptr& neighbour_tour(const panel_ptr& tour, OpenMesh::EdgeHandle e) const;
    const panel_ptr& neighbour_tour_of_halfedge(const panel_ptr& tour, OpenMesh::HalfedgeHandle h) const;

    panel_t::mesh_ptr mesh;
    bool use_opp_halfedges = false;
    std::unordered_map<OpenMesh::HalfedgeHandle, OpenMesh::HalfedgeHandle> opp_halfedges;
    std::set<panel_ptr, tour_order> tours;
    std::unordered_map<const panel_t*, int> tour_ids;
    std::vector<merge_t> merges;
    cost_function panel_cost;
    std::unordered_set<OpenMesh::EdgeHandle> no_merge_edges;
    int seed = 0;
    boost::random::mt19937 rng;
    std::vector<panel_ptr> face_tours;
    std::unordered_map<OpenMesh::EdgeHandle, candidate_t> edge_info;
    int candidate_count = 8;

private:
    void set_tour(const panel_ptr& tour);
    void remove_tour(const panel_ptr& tour);
    void apply_merge(const candidate_t& candidate);
};

}  // namespace quillfab
