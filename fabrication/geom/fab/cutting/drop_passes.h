#pragma once
// The drop passes of the physics-based nesting: parts enter a page from the
// side opposite gravity, fall through its entry wall and are accepted when
// they come to rest inside it. Stepping a page appends visualisation frames to
// the layout result, which both passes therefore take.
//
// Gravity's dominant axis is y when |g.x| < |g.y|, else x; the other axis is
// the cross axis. Boxes and positions are in world units.

#include <vector>

#include <boost/random/mersenne_twister.hpp>

#include "fab/cutting/universe.h"

namespace quillfab {

/// Drops every remaining part once onto the last page, at a random place
/// across it, and keeps in remaining (in order) those that did not come to
/// rest below the page's top edge. A part whose pieces are larger than the
/// page is marked oversize; on an empty page it is centred and frozen there
/// (with "Can't pack part.  Increase stock size." on standard error when its
/// own box is larger than the page), otherwise it waits for another page.
void random_fill(universe_t& universe, layout_frames_t& result, part_list_t& remaining, boost::mt19937& generator,
                 bool rotate, const part_t::point_t& gravity);

/// Drops the remaining parts onto the page largest first, each at up to 4
/// evenly spaced places across the page in 1 orientation (3 with rotate),
/// until one attempt comes to rest inside the page; removes the placed parts
/// from remaining and prints "trial fill: P out of N parts placed".
void trial_fill(universe_t& universe, int page, layout_frames_t& result, part_list_t& remaining, bool rotate,
                const part_t::point_t& gravity);

/// The places t (see drop_position) the systematic pass tries for a body of
/// the given extent across gravity on a page of the given extent: as many
/// evenly spaced ones as bodies fit side by side, at most 4; 4 for a body of
/// no extent.
std::vector<double> trial_drop_offsets(double page_across, double body_across);

/// The displacement that puts a body box just outside the page box on the
/// side opposite gravity, across the page at t: -1 against the high edge of
/// the cross axis, 0 centred, 1 against the low edge. Empty boxes count as
/// points at the origin.
part_t::point_t drop_position(const box_t<2>& body_box, const box_t<2>& page_box, const part_t::point_t& gravity,
                              double t);

/// Moves the body against gravity by the free distance ahead of it: the
/// distance, found by bisection to within tolerance, its box can travel along
/// gravity before it meets a placed part, bounded by the first fixture a ray
/// of 20 units from its centre hits (the whole ray when it hits nothing).
void drop_probe(b2World& world, b2Body* body, double tolerance, const part_t::point_t& gravity);

}  // namespace quillfab
