#pragma once
// quillfab::panel_joinery::sampled_joinery_t: the seam styles whose marks and
// joints sit at evenly spaced positions along each seam (ticked and gear);
// never made by name. It draws the sew line and repeats the neighbour's
// number along every seam.
//
// A seam (chain) is a run of consecutive border edges whose partner edges
// across the cut follow each other on the other side's border, in reverse:
// the two sides of a seam are each other's chains, also where a tour borders
// itself. A chain that goes all round the panel starts at the same point on
// both sides. Positions are spaced along a chain and centred on it, so both
// sides of a seam see the same positions.

#include <vector>

#include "fab/panel/seam_joinery.h"

namespace quillfab {
namespace panel_joinery {

/// One sampled position on a seam: offset along the edge from its from
/// point; 0 marks the corner at the edge's start.
struct edge_sample_t
{
    double offset = 0;
    flat_edge_t edge;
};

using chain_t = std::vector<flat_edge_t>;
using chain_samples_t = std::vector<edge_sample_t>;

class sampled_joinery_t : public seam_joinery_t
{
public:
    sampled_joinery_t(mesh_ptr mesh, props_ptr props);

    /// The part's number, the neighbour numbers and the sew line (no notches).
    void add_labels(const panel_set_ptr& set, const panel_ptr& panel, const part_ptr& part) override;
    /// The neighbour's number every seam_label_spacing along each seam.
    void add_edge_labels(const panel_set_ptr& set, const panel_ptr& panel, const part_ptr& part) override;

    std::vector<chain_t> seam_chains(const panel_set_ptr& set, const panel_ptr& panel,
                                     const std::vector<flat_edge_t>& border) const;
    /// Per chain, a corner record at the start of each edge and the spaced
    /// positions, in chain order.
    std::vector<chain_samples_t> sample_seams(const panel_set_ptr& set, const panel_ptr& panel,
                                              const std::vector<flat_edge_t>& border, double spacing) const;
    static double chain_length(const chain_t& chain);

    /// Whether this side of the seam takes the first of two alternatives
    /// when the tours on both sides have the same number (a tour that
    /// borders itself): the side whose smallest half-edge index is smaller
    /// than that of the other side.
    bool chain_leads(const panel_set_ptr& set, const chain_samples_t& samples) const;
    /// The tour across a joined border edge, also across the cuts of a
    /// cut-open mesh; empty for an open edge.
    panel_ptr partner_tour(const panel_set_ptr& set, const flat_edge_t& edge) const;
};

}  // namespace panel_joinery
}  // namespace quillfab
