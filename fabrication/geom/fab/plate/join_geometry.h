#pragma once
// How a join looks from one of its plates, in that plate's 2-D frame: the
// join axis there, the band across it that the other plate covers, the
// stretch along it outside the end corners, and whether the plate stops just
// past a side of a box on the join. Shared by every plate joinery style.
//
// Join coordinates on a plate: with d = join_direction(join, plate) and
// perp(d) = (-d.y, d.x), a frame point p has along = d . p and
// across = d.x p.y - d.y p.x. A join box is a 2-D box (along, across).

#include <boost/shared_ptr.hpp>

#include <vector>

#include "fab/basics/box.h"
#include "fab/plate/plate.h"
#include "quill/Box.h"
#include "quill/Vector.h"

namespace quillfab {

struct plate_join_t;

namespace plate_joinery {

using vec2 = quill::Vector<double, 2>;
using vec3 = quill::Vector<double, 3>;

/// The join axis in the plate's frame, (u . axis, v . axis).
vec2 join_direction(const boost::shared_ptr<plate_join_t>& join, const boost::shared_ptr<plate_t>& plate);

/// The across interval covered by the faces of the plates in the two slots
/// next to the plate's slot; empty (lo > hi) when both are vacant. Throws
/// "join_strip: invalid join detected" when the plate is not on the join.
quill::Box<double> join_strip(const boost::shared_ptr<plate_join_t>& join, const boost::shared_ptr<plate_t>& plate);

/// The join's box less the lengths of its end corners.
quill::Box<double> join_span(const boost::shared_ptr<plate_join_t>& join);

/// join_span cut at the join's middle corners, in order.
std::vector<quill::Box<double>> join_segments(const boost::shared_ptr<plate_join_t>& join);

/// Whether the plate's contour misses the probe a thousandth of the plate
/// height beyond the given side of the join box; direction is one of
/// (+-1, 0), (0, +-1) in join coordinates.
bool plate_ends(const plate_t& plate, const vec2& d, const box_t<2>& box, const quill::Vector<int, 2>& direction);

/// The same for a 3-D unit direction along the join axis or across the join
/// in the plate's plane; throws "plate_ends: invalid direction" otherwise.
bool plate_ends(const boost::shared_ptr<plate_join_t>& join, const boost::shared_ptr<plate_t>& plate,
                const vec3& direction);

/// The join box with its sides moved out by 0.001 * height wherever the plate
/// ends just beyond them, so that a cut there runs past the plate's edge.
box_t<2> expand_box(const plate_t& plate, const vec2& d, const box_t<2>& box);

/// A plate with id 0 and the plane, axes and height of the given one, over
/// other polygons.
boost::shared_ptr<plate_t> with_polygons(const plate_t& plate, const polygon_set_t& polygons);
boost::shared_ptr<plate_t> with_polygons(const plate_t& plate, const polygon_t& ring);

}  // namespace plate_joinery
}  // namespace quillfab
