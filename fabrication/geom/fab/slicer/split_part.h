#pragma once
// Splitting a part that does not fit on a page of stock: a regular grid of
// straight cuts chops it into page-sized pieces, and every cut that crosses
// material gets dovetail connectors, a tab on the piece before the cut and a
// matching socket in the piece after it. Cuts, tabs and sockets give way by
// half the kerf; each tab and socket is labelled with the name of the piece
// it joins. Pieces are named after the part, ":" and their number.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/basics/abb_tree.h"
#include "fab/basics/box.h"
#include "fab/cutting/part.h"
#include "fab/slicer/slice.h"

namespace quillfab {
namespace slicer {

/// A dovetail across a cut: its position on the cut, the unit direction it
/// points in (along a grid axis), its size (0: none fits) and, while
/// choosing, its distance from the middle of its span in span lengths.
struct connector_t
{
    part_t::point_t position;
    part_t::point_t direction;
    double size = 0;
    double offset = 0;
};

/// The part's pieces, or the part itself when it fits on the page. Throws
/// std::runtime_error "refusing to chop part 'NAME' into NX by NY grid" when
/// the grid would have no cells or more than 100 along an axis.
part_list_t split_part(boost::shared_ptr<part_t> part, const part_t::point_t& page_size, double max_connector_size,
                       double kerf);

/// Replaces the slice's parts by their pieces, in order.
void split_slice_parts(slice_t& slice, const part_t::point_t& page_size, double max_connector_size, double kerf);

/// The largest connector up to cap across the cut span p0..p1 along axis
/// (0: x, 1: y) that keeps clear of the part's edges and the occupied boxes,
/// tried at ten points along the span. A connector that fits adds its
/// clearance box to occupied; when none fits the size is 0 and nothing is
/// added.
connector_t place_connector(const abb_tree_t<2, 1>& tree, std::vector<box_t<2>>& occupied,
                            const part_t::point_t& p0, const part_t::point_t& p1, int axis, double cap);

/// The connector's counter-clockwise dovetail ring: a neck 0.4 size wide from
/// just behind the cut, widening to a head of the full size.
part_t::ring_t connector_shape(const connector_t& c);

/// The first part whose rings hold the point; throws std::runtime_error
/// "part_containing: no part found" when none does.
boost::shared_ptr<part_t> part_containing(const part_list_t& parts, const part_t::point_t& point);

}  // namespace slicer
}  // namespace quillfab
