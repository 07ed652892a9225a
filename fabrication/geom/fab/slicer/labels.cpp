/*
 * Chooses where and how large a part's name is written, and makes small outlines for marks and
 * tabs. label asks find_label_place for a spot, which tries ever finer fits maps and falls back to
 * the middle of the part's box, and then has the part draw its name there. The shape makers stand
 * apart and depend only on their arguments.
 */
#include "fab/slicer/labels.h"

#include <algorithm>
#include <cmath>

#include "fab/common/font.h"
#include "fab/slicer/fits_map.h"
#include "fab/slicer/slice.h"
#include "quill/Debug.h"

namespace quillfab {
namespace slicer {

using point = part_t::point_t;

bool find_label_place(const part_t& part, label_place_t& place)
{
    const std::string& text = part.name;
    if (text.empty()) return false;
    const double width = get_width_of(text, 0.3);
    const point extent = part_extent(part);
    const double longer = std::max(extent[0], extent[1]);
    if (!(longer > 0)) return false;

    // At most six grids are tried, from 32 to 1024 cells across, and the first one with a fit ends
    // the search, so small parts of a shape cost time only when needed.
    for (int across = 32; across <= 1024; across *= 2) {
        const double spacing = longer * 1.0001 / across;
        fits_map_t map(spacing, part.box, part.polygons);
        const double d = spacing / 10;
        point centre;
        double scale = 0;
        map.largest_fit(point(width * d, d), centre, scale);
        // The scale is tested and not the return value, because largest_fit may take a cell at
        // scale 0. The unit d cancels out: a fit of 3 levels gives scale 30 and a height of 6
        // spacings.
        if (scale != 0) {
            place.centre = centre;
            place.height = scale * 2 * d;
            place.spacing = spacing;
            return true;
        }
    }
    place.centre = (part.box.min + part.box.max) * 0.5;
    // Only the box limits this height, not the outline. A width of 4 on a box 2 wide and 1 high
    // gives min(1, 2 / 4) = 0.5.
    place.height = std::min(extent[1], extent[0] / std::max(width, 0.8));
    place.spacing = 0;
    return true;
}

void label(const boost::shared_ptr<part_t>& part)
{
    label_place_t place;
    if (!find_label_place(*part, place)) return;
    part->do_label_at(part->name, place.centre, 0.9 * place.height, point(1, 0));
}

void label(const boost::shared_ptr<slice_t>& slice)
{
    for (const auto& part : slice->parts) label(part);
}

std::vector<part_t::ring_t> make_mark(int mark, const point& centre, const point& size)
{
    if (!(mark < 256))
        quill::debug::assertion_failed("quillfab::slicer::make_mark", __FILE__, __LINE__, "mark < 256", nullptr);
    static const double degrees[8] = {0, 90, 180, 270, 45, 135, 225, 315};
    const float length = 1.25f * static_cast<float>(std::max(size[0], size[1]));
    std::vector<part_t::ring_t> rays;
    for (int bit = 0; bit < 8; ++bit) {
        // Mark 5 has bits 0 and 2 set and gives one ray up and one down; mark 0 gives an empty
        // list.
        if (!(mark & (1 << bit))) continue;
        const float theta = static_cast<float>(degrees[bit] * M_PI / 180);
        const float dx = std::sin(theta) * length;
        const float dy = std::cos(theta) * length;
        rays.push_back({centre, point(centre[0] + dx, centre[1] + dy)});
    }
    return rays;
}

part_t::ring_t rectangle_polygon(const point& c, const point& h)
{
    return {point(c[0] - h[0], c[1] - h[1]), point(c[0] + h[0], c[1] - h[1]), point(c[0] + h[0], c[1] + h[1]),
            point(c[0] - h[0], c[1] + h[1])};
}

part_t::ring_t tab_polygon(const point& c, const point& h)
{
    // The same cut is used in x and y, so the corners are cut at 45 degrees. A half size of (3, 2)
    // cuts off 1 and leaves a top edge from -2 to 2. Beyond a half width of 6 times the half
    // height, the cuts would reach below the bottom edge.
    const double cut = h[0] / 3;
    return {point(c[0] - h[0], c[1] - h[1]),       point(c[0] + h[0], c[1] - h[1]),
            point(c[0] + h[0], c[1] + h[1] - cut), point(c[0] + h[0] - cut, c[1] + h[1]),
            point(c[0] - h[0] + cut, c[1] + h[1]), point(c[0] - h[0], c[1] + h[1] - cut)};
}

}  // namespace slicer
}  // namespace quillfab
