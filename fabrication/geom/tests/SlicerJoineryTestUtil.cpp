/*
 * Builds the geometry that the joinery tests feed to the slicer: corner points become rings, rings
 * become parts, and parts go into slices. The helpers do not correct ring orientation, so a caller
 * must pass holes clockwise for net_area to subtract them.
 */
#include "SlicerJoineryTestUtil.h"

#include <algorithm>

#include "fab/polygon/polygon.h"

namespace joinerytest {

ring_t rect(double x0, double y0, double x1, double y1, bool clockwise)
{
    ring_t ring{Vec2(x0, y0), Vec2(x1, y0), Vec2(x1, y1), Vec2(x0, y1)};
    // Reversing also moves the start of the ring, from (x0, y0) to (x0, y1).
    if (clockwise) std::reverse(ring.begin(), ring.end());
    return ring;
}

boost::shared_ptr<quillfab::part_t> make_part(const ring_t& outer, const std::vector<ring_t>& holes)
{
    boost::shared_ptr<quillfab::part_t> part(new quillfab::part_t(4, 0.002));
    part->install_polygon(outer, quillfab::part_t::color_t(0.0, 0.0, 1.0), 0);
    for (const ring_t& hole : holes) part->install_polygon(hole, quillfab::part_t::color_t(0.0, 1.0, 0.0), 0);
    return part;
}

quillfab::slice_t::frame_t frame_of(const Vec3& x, const Vec3& y)
{
    // The order matters: x = (1, 0, 0) and y = (0, 0, 1) give n = (0, -1, 0), and swapping them
    // flips the normal.
    const Vec3 n = x.cross(y);
    return quillfab::slice_t::frame_t(x[0], y[0], n[0], x[1], y[1], n[1], x[2], y[2], n[2]);
}

slice_ptr make_slice(const std::string& prefix, const quillfab::slice_t::frame_t& frame, int index, double depth,
                     const quillfab::part_list_t& parts)
{
    return slice_ptr(new quillfab::slice_t(prefix, frame, index, depth, parts));
}

double net_area(const quillfab::part_t& part)
{
    return quillfab::signed_poly_area(part.polygons);
}

}  // namespace joinerytest
