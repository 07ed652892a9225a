#pragma once
// quillfab::plate_joinery::nonflat_joinery_t: joinery styles that carve the
// joints in three dimensions. Every plate becomes its slab; the style adds
// cutter solids per plate for every corner and every join, and apply
// subtracts each plate's cutters from its slab. Shared here: the block of a
// plate inside a corner and the cross-halving of X joins.

#include <boost/shared_ptr.hpp>

#include <unordered_map>
#include <vector>

#include "fab/plate/joinery_base.h"
#include "fab/plate/plate_set.h"
#include "fab/polygon/polygon.h"

namespace quillfab {

struct polymesh_t;

namespace plate_joinery {

/// The solids to remove from each plate, keyed by the plate's identity.
using cutter_map_t = std::unordered_map<plate_ptr, std::vector<boost::shared_ptr<polymesh_t>>, plate_ptr_hash>;

class nonflat_joinery_t : public joinery_t
{
public:
    explicit nonflat_joinery_t(boost::shared_ptr<plate_set_t> set);
    ~nonflat_joinery_t() override;

    virtual bool supports(const plate_join_ptr& join) const = 0;
    /// Adds the cutters that settle one corner.
    virtual void subtract(const plate_corner_ptr& corner, cutter_map_t& cutters) = 0;
    /// Adds the cutters that make the joint along one join.
    virtual void subtract(const plate_join_ptr& join, cutter_map_t& cutters) = 0;

    /// One solid per plate of the set, in plate order and carrying the
    /// plate's id: its slab less its cutters. Neither the set nor the style
    /// changes, so calling it again gives the same solids.
    std::vector<boost::shared_ptr<polymesh_t>> apply();

    /// The part of the plate inside the corner's block, in the plate's frame.
    /// Throws "corner_box: no join found" when no join of the corner holds
    /// the plate.
    static polygon_t corner_box(const plate_corner_ptr& corner, const plate_ptr& plate);

    /// Cross-halving of an X join: the notch-start plate loses the other
    /// plate's band over [mid, box.max], the other plate over [box.min, mid].
    void halve_x_join(const plate_join_ptr& join, cutter_map_t& cutters) const;

    /// The X join among a corner's joins, null without one; throws
    /// "<style>: multiple x joins incident on a corner" for a second one.
    static plate_join_ptr corner_x_join(const plate_corner_ptr& corner, const char* style);
};

}  // namespace plate_joinery
}  // namespace quillfab
