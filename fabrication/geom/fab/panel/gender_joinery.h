#pragma once
// quillfab::panel_joinery::gender_joinery_t: the base of the interlocking
// styles. The two panels at a joined edge get different shapes: the male
// side carries the piece that sticks out (a point, knob, tab, tongue or flap),
// the female side receives it (a socket, slot, slits or rivet holes). Both
// sides of an edge use one joint size, the room of the female side.
//
// The joint frame of a border edge from P0 to P1 (length L, direction u,
// middle M): its ends A = M - radius u and B = M + radius u, the inward normal
// ni = (-u.y, u.x) and the outward normal no = -ni. A joint fits when radius
// and height are not 0 and L > 3 radius; an edge whose joint does not fit
// stays straight and is reported on the panel.

#include <cstddef>
#include <unordered_map>
#include <utility>

#include "fab/panel/panel_joinery.h"

namespace quillfab {
namespace panel_joinery {

/// The joint of one side of one edge.
struct gender_t
{
    double radius = 0;  ///< half-width along the edge
    double height = 0;  ///< depth across the edge
    bool male = false;  ///< whether this side carries the piece that sticks out
};

/// Flat edges keyed by their two vertices: the two sides of one mesh edge are
/// two keys.
struct flat_edge_hash
{
    size_t operator()(const flat_edge_t& e) const
    {
        return std::hash<int>()(e.from.vertex.idx()) * 31u + std::hash<int>()(e.to.vertex.idx());
    }
};
struct flat_edge_equal
{
    bool operator()(const flat_edge_t& a, const flat_edge_t& b) const
    {
        return a.from.vertex == b.from.vertex && a.to.vertex == b.to.vertex;
    }
};

/// The joint frame of a border edge and its joint.
struct joint_frame_t
{
    joint_frame_t(const flat_edge_t& edge, const gender_t& gender);

    point2 P0, P1, u, M, A, B, ni, no;
    double L = 0;
    gender_t g;
    bool fits = false;
};

class gender_joinery_t : public joinery_t
{
public:
    using gender_map = std::unordered_map<flat_edge_t, gender_t, flat_edge_hash, flat_edge_equal>;

    gender_joinery_t(mesh_ptr mesh, props_ptr props);
    ~gender_joinery_t() override;

    /// Numbers the tours, then gives every side of every joined edge its
    /// joint. provisional (before tours are merged): every side male, sized
    /// by the room across the edge. Otherwise tours are visited in id order,
    /// each one's border in order; the side with the smaller room (by area,
    /// ties within 0.01 % going to the larger tour number) is female and its
    /// room is the joint of both sides.
    void set_panel_set(const panel_set_ptr& set, bool provisional) override;

    /// The largest joint one side of the edge can take: as tick_size, a
    /// corner beside a fold or beside a male neighbour being free.
    std::pair<double, double> gendered_tick_size(const panel_ptr& panel, const flat_edge_t& edge) const;
    /// max_stretched_ctr_tri_dist with the gender corner rule.
    double max_stretched_ctr_tri_dist(const panel_ptr& panel, const flat_edge_t& edge, double gap_factor,
                                      double depth) const;
    using joinery_t::max_stretched_ctr_tri_dist;

    /// The joint of a side; a side that has none is a usage error
    /// (std::logic_error).
    const gender_t& gender(const flat_edge_t& edge) const;

    gender_map genders;

protected:
    bool is_open(const flat_edge_t& edge) const;
    /// The frame of a joined border edge; an error on the panel when its
    /// joint does not fit.
    joint_frame_t frame(const panel_ptr& panel, const flat_edge_t& edge, bool report) const;
    /// Dashes along A-B on a male side, then its angle label.
    void perforate_male_joint(const panel_ptr& panel, const part_ptr& part, const flat_edge_t& edge, hole_list& list);
};

}  // namespace panel_joinery
}  // namespace quillfab
