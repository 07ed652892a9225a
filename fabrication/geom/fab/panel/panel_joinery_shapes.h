#pragma once
// The small shapes the panel joinery styles cut into their parts:
// rectangles around a segment (slots, full-length fold cuts), rows of short
// rectangles along a fold (perforation dashes) and polygons around a circle
// (lace and rivet holes). Polygons are point lists in a panel's plane; a
// zero-length segment takes the direction (1, 0).

#include <utility>
#include <vector>

#include "quill/Vector.h"

namespace quillfab {
namespace panel_joinery {

using point2 = quill::Vector<double, 2>;
using polygon2 = std::vector<point2>;
using segment2 = std::pair<point2, point2>;

/// a - m, b - m, b + m, a + m with m the half width to the left of a -> b:
/// counter-clockwise, not reaching past a and b.
polygon2 segment_rect(const point2& a, const point2& b, double half_width);
/// Dashes fraction * spacing long and width wide, one centred in each period
/// of a row of periods centred on the segment; with ends, the first starts at
/// a and the last ends at b.
std::vector<polygon2> perforation_dashes(const point2& a, const point2& b, double spacing, double fraction,
                                         double width, bool ends);
std::vector<polygon2> perforation_dashes(const segment2& s, double spacing, double fraction, double width, bool ends);
/// The segment lengthened by t at both ends.
segment2 extend_segment(const segment2& s, double t);
/// Dashes that run 1 % of the spacing past the segment's ends.
std::vector<polygon2> perforation_along(const segment2& s, double spacing, double fraction, double width);
/// The regular n-gon around the circle (corner 0 straight above the centre,
/// then clockwise), listed edge by edge: 2n points.
polygon2 circle_polygon(const point2& centre, double r, int n);
/// A tab from s to e standing along top: s, its neck (s + neck n, n the
/// direction of top), a barb 0.15 start_offset beside it, the top narrowed
/// by as much, and the same at e: eight points.
polygon2 barbed_tab_profile(const point2& s, const point2& e, double neck, const point2& end_offset,
                            const point2& start_offset, const point2& top);
/// s, s + top, e + top, e.
polygon2 flap_profile(const point2& s, const point2& e, const point2& top);
/// The rectangle between depths (centre - half) and (centre + half) along
/// across beside s -> e, each corner twice in a row: eight points.
polygon2 slit_profile(const point2& s, const point2& e, const point2& across, double centre, double half);
/// Drops every point within 1e-4 in both coordinates of the last one kept.
polygon2 remove_close_points(const polygon2& ring);

}  // namespace panel_joinery
}  // namespace quillfab
