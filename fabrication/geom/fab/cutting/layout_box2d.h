#pragma once
// Physics-based nesting: flat parts laid out on pages of stock by dropping
// them as rigid bodies into one Box2D world per page. Parts fall in from the
// side opposite gravity, settle against the walls and each other and are
// frozen; what does not fit goes to the next page. Callers: the slicer's
// "advanced" page layout (rotation on, gravity (0, -10)) and the print back
// end's tray nesting (sets of parts, gravity (-1, 10)).
//
// Messages go to standard output (progress) and standard error (a part larger
// than the page). Runs are reproducible: the random drops are seeded with
// 731098 on every call and nothing depends on object addresses.

#include <boost/shared_ptr.hpp>

#include "fab/cutting/universe.h"

namespace quillfab {

/// Declares the six properties the universe reads, emitting, with group code
/// (level) 3 and the secondary flag (marked) set: layout_slow_threshold,
/// layout_slow_angular_threshold, layout_slow_count, layout_offset,
/// layout_steps_per_frame and overlap_threshold.
void add_layout_props(prop_manager& props);

/// Lays the parts out; each part's box becomes the box of its outer ring and
/// islands (the rings it is laid out by). Returns the frames, the last one
/// the final layout with every placed part once, its position (layout units,
/// the box minimum's place) and angle (degrees) and the regions where it
/// overlaps others. Parts left unplaced when a page pass places nothing are
/// appended to unplaced when given. The universe serves this one call.
layout_frames_t layout_parts_box2d(part_list_t parts, boost::shared_ptr<universe_t> universe, bool rotate,
                                   part_t::point_t gravity, part_list_t* unplaced = nullptr);

/// As layout_parts_box2d for sets of parts that move together: each set (its
/// first part the key part, which gets the placement and the box of all the
/// set's outer rings) is one rigid body made of its parts' outer rings. Every
/// set must hold a part.
layout_frames_t layout_multiparts_box2d(const std::vector<part_list_t>& sets, boost::shared_ptr<universe_t> universe,
                                        bool rotate, part_t::point_t gravity, part_list_t* unplaced = nullptr);

/// Removes, page by page, the parts that stick out of their page (oversize
/// parts excepted) or overlap a larger part that stays, destroying their
/// bodies; returns them.
part_list_t remove_overlapping_parts(universe_t& universe);

}  // namespace quillfab
