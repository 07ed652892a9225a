/*
 * Draws the flat pieces that are put together into dowels and appends them to the stack as one
 * more slice. It depends on make_biscuits having filled connector_centers, from which dowel_spans
 * learns how far each rod reaches. A slot dowel is one chamfered strip; a cross dowel is two
 * strips slotted from opposite ends, which slide into each other.
 */
#include "fab/slicer/dowel_pieces.h"

#include <cmath>

#include "fab/common/console.h"
#include "fab/common/prop_manager.h"
#include "fab/slicer/biscuits.h"
#include "fab/slicer/joint_shapes.h"

namespace quillfab {
namespace slicer {

namespace {

using vec2 = part_t::point_t;

// The ring with reliefs for a cutter of radius r at its inside corners, or
// as it is for no cutter radius.
part_t::ring_t relieved(const part_t::ring_t& ring, double r)
{
    part_t::ring_t out;
    if (!add_corner_reliefs(ring, out, r)) return ring;
    return out;
}

}  // namespace

bool add_dowel_slice(std::vector<boost::shared_ptr<slice_t>>& slices, const prop_manager& props)
{
    int kind = props.get_value_of<int>("dowel_sides");
    double d = props.get_value_of<double>("dowel_diameter");
    if (!props.get_value_of<bool>("do_dowels") || std::fabs(d) < 1e-6 || kind < 12 || kind > 14) return false;
    const double t = props.get_value_of<double>("stock_depth");
    const double r = props.get_value_of<double>("tool_diameter") / 2;
    // The order counts: a cross of d = 2 in stock t = 3 is first raised to 3 and then, as 3 < 6,
    // becomes a slot.
    if (d <= t) {
        post("dowel diameter is too small - modifying\n");
        d = t;
    }
    if (kind == 12 && d < 2 * t) {
        post("can't fabricate a cross dowel this small - changing to slot\n");
        kind = 13;
    }
    const double l = d / 2, g = t / 2, c = l / 8;

    std::vector<dowel_span_t> spans;
    const box_t<2> box = dowel_spans(slices, spans);
    if (spans.empty()) return false;

    part_t::ring_list_t rings;
    double x = box.min[0];
    for (const dowel_span_t& span : spans) {
        // v is half the piece's length, so slices at depths 0 and 10 give a strip from -5 to 5.
        const double v = (slices[span.last]->depth - slices[span.first]->depth) / 2;
        // Strips are 2l wide and their centres 3l apart, which leaves a gap of l between
        // neighbours.
        x += 3 * l;
        if (kind != 12) {
            rings.push_back({vec2(x + l, -v + c), vec2(x + l, v - c), vec2(x + l - c, v), vec2(x - l + c, v),
                             vec2(x - l, v - c), vec2(x - l, -v + c), vec2(x - l + c, -v), vec2(x + l - c, -v)});
            continue;
        }
        // The teeth take up 2l to 4l from the end, so v >= 5l leaves at least l between them and
        // the middle.
        const bool lock = v >= 5 * l && g / 2 > r * std::sqrt(2.0);

        // Piece A, slotted from its bottom end up to its middle.
        part_t::ring_t a{vec2(x + l - c, -v), vec2(x + l, -v + c), vec2(x + l, v - c), vec2(x + l - c, v),
                         vec2(x - l + c, v),  vec2(x - l, v - c),  vec2(x - l, -v + c), vec2(x - l + c, -v),
                         vec2(x - g, -v)};
        // The teeth narrow the slot from t to t / 2. These points must go in here, as the ring is
        // built in outline order.
        if (lock)
            a.insert(a.end(), {vec2(x - g, -v + d), vec2(x - g / 2, -v + d), vec2(x - g / 2, -v + 2 * d),
                               vec2(x - g, -v + 2 * d)});
        a.insert(a.end(), {vec2(x - g, 0), vec2(x + g, 0)});
        if (lock)
            a.insert(a.end(), {vec2(x + g, -v + 2 * d), vec2(x + g / 2, -v + 2 * d), vec2(x + g / 2, -v + d),
                               vec2(x + g, -v + d)});
        a.push_back(vec2(x + g, -v));
        rings.push_back(relieved(a, r));
        if (lock) {
            rings.emplace_back();
            // This window takes the teeth of piece B. With d = 16 and v = 40 it is centred at 16
            // and spans 8 to 24, just where B's teeth sit, from v - 2d to v - d; B's window
            // matches A's teeth in the same way.
            rectangle_hole(vec2(x, v - 1.5 * d), t, d, r, rings.back());
        }

        // Piece B, slotted from its top end down to its middle.
        x += 3 * l;
        part_t::ring_t b{vec2(x + l - c, -v), vec2(x + l, -v + c), vec2(x + l, v - c), vec2(x + l - c, v),
                         vec2(x + g, v)};
        if (lock)
            b.insert(b.end(),
                     {vec2(x + g, v - d), vec2(x + g / 2, v - d), vec2(x + g / 2, v - 2 * d), vec2(x + g, v - 2 * d)});
        b.insert(b.end(), {vec2(x + g, 0), vec2(x - g, 0)});
        if (lock)
            b.insert(b.end(),
                     {vec2(x - g, v - 2 * d), vec2(x - g / 2, v - 2 * d), vec2(x - g / 2, v - d), vec2(x - g, v - d)});
        b.insert(b.end(), {vec2(x - g, v), vec2(x - l + c, v), vec2(x - l, v - c), vec2(x - l, -v + c),
                           vec2(x - l + c, -v)});
        rings.push_back(relieved(b, r));
        if (lock) {
            rings.emplace_back();
            rectangle_hole(vec2(x, -v + 1.5 * d), t, d, r, rings.back());
        }
    }

    // The new slice goes last, so the list positions held in the spans stay right, and its index
    // is the list's size before the push.
    slices.push_back(make_slice("Dowel", slice_t::frame_t::identity(), static_cast<int>(slices.size()),
                                props.get_value_of<double>("slice_depth"), rings, props));
    return true;
}

}  // namespace slicer
}  // namespace quillfab
