#pragma once
// Names engraved on the slicer's flat parts: each part's name is written in
// the stroke font where it fits largest inside the part (found on a fits map
// that is refined from 32 cells across the longer side until something
// fits), or at the centre of its box when nothing does. Also the small shape
// makers of the joinery: numbered marks made of rays, rectangles and tabs.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/cutting/part.h"

namespace quillfab {

class slice_t;

namespace slicer {

/// Where a part's name goes: the centre and the height H of the box found
/// (the text is written 0.9 * H high), the grid spacing it was found on (0
/// for the box-centre fallback).
struct label_place_t
{
    part_t::point_t centre;
    double height = 0;
    double spacing = 0;
};

/// The place for the part's name; false for an empty name or a part whose
/// box has no extent (nothing to write on).
bool find_label_place(const part_t& part, label_place_t& place);

/// Writes the part's name at its place, horizontally (do_label_at with
/// height 0.9 * H); a part with an empty name is left alone.
void label(const boost::shared_ptr<part_t>& part);
/// Labels every part of the slice in order.
void label(const boost::shared_ptr<slice_t>& slice);

/// The rays of mark m (below 256, else the precondition "mark < 256" fails):
/// bit b of m, from bit 0 up, adds the polyline from centre to centre plus
/// 1.25 * max(size) along 0, 90, 180, 270, 45, 135, 225 or 315 degrees
/// clockwise from +y, worked in single precision.
std::vector<part_t::ring_t> make_mark(int mark, const part_t::point_t& centre, const part_t::point_t& size);

/// The rectangle centre -/+ half size, counter-clockwise from its lower left.
part_t::ring_t rectangle_polygon(const part_t::point_t& centre, const part_t::point_t& half_size);
/// The rectangle with both top corners cut off by half_size.x / 3.
part_t::ring_t tab_polygon(const part_t::point_t& centre, const part_t::point_t& half_size);

}  // namespace slicer
}  // namespace quillfab
