/*
 * Rounds and formats numbers for reports, builds small polygons for flat parts and sends finished
 * parts to sheets. format_length chains length_step and round_to_digits, so that printed lengths
 * all round the same way. add_flexure puts its slot into the caller's list of holes rather than
 * into the part, so the caller must still pass that list on when it sets the part's region.
 * layout_parts_on_stock comes last: it may turn the parts and widen their boxes in place, and it
 * nests them only once each has been found to fit.
 */
#include "fab/joinery/print_common.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "fab/common/prop_manager.h"
#include "fab/basics/colors.h"
#include "fab/cutting/kdtree_layout.h"
#include "fab/cutting/page_printer.h"
#include "fab/cutting/part.h"
#include "quill/Format.h"

namespace quillfab {
namespace edge_joinery {

namespace {

// A zero vector has no direction, so (1, 0) stands in and the division by zero is avoided.
vec2 unit2(const vec2& v)
{
    const double length = v.length();
    return length == 0 ? vec2(1, 0) : v / length;
}

}  // namespace

// Halves go up for negative numbers too: -2.5 gives -2, where std::round would give -3.
double round_half_up(double x)
{
    return std::floor(x + 0.5);
}

double round_to_digits(double x, double step)
{
    return round_half_up(x / step) * step;
}

// Each set bit of |digits| multiplies in the matching power: 5 is binary 101, so 10 and then 10^4
// make 10^5, returned as 1 / 10^5. Zero gives 1, and -2 gives 100, which rounds to hundreds.
double length_step(int digits)
{
    double power = 1, base = 10;
    for (unsigned e = static_cast<unsigned>(std::abs(digits)); e; e >>= 1) {
        if (e & 1) power *= base;
        base *= base;
    }
    return digits > 0 ? 1 / power : power;
}

std::string format_length(double length, int digits)
{
    // Rounding before printing makes ties go up: 0.125 at two digits becomes 0.13, where printf
    // alone would write 0.12.
    return quill::format_helper("%.*f", digits, round_to_digits(length, length_step(digits)));
}

int index_width(size_t n)
{
    // Sized for the largest index, n - 1: 10 items need one column and 11 need two. The test for
    // zero keeps log(0) out of the conversion to int.
    return n ? static_cast<int>(std::ceil(std::log(static_cast<double>(n)) / std::log(10.0))) : 0;
}

double degrees_tenths(double radians)
{
    // The factor is 1800 / pi, which takes radians straight to tenths of a degree: 0.5 gives
    // 286.48, rounded to 286 and returned as 28.6.
    return std::floor(radians * 572.9577951308232 + 0.5) / 10;
}

std::vector<vec2> circle_polygon(const vec2& centre, double radius, bool circumscribed, bool closed)
{
    const int segments = 30;
    // A chord's midpoint lies at cos(pi / segments) of the radius; dividing by that moves the
    // midpoints out onto the circle.
    if (circumscribed) radius /= std::cos(M_PI / segments);
    std::vector<vec2> points;
    for (int i = 0; i < segments + (closed ? 1 : 0); ++i) {
        const double theta = i * 2 * M_PI / segments;
        points.push_back(centre + radius * vec2(std::cos(theta), std::sin(theta)));
    }
    return points;
}

std::vector<vec2> strip_polygon(const vec2& start, const vec2& direction, double width, double length)
{
    const vec2 m(direction[1], -direction[0]);
    const vec2 side = (width / 2) * m, along = length * direction;
    return {start + side, start + side + along, start - side + along, start - side};
}

void add_flexure(part_t& part, std::vector<std::vector<vec2>>& holes, const vec2& p0, const vec2& p1, double width,
                 double fraction)
{
    // Splits the hinge evenly about its middle: a fraction of 0.6 gives 0.2 and 0.8, so the slot
    // takes the middle and a fifth stays uncut at each end to hold the tab.
    const double t1 = (1 - fraction) / 2, t2 = 1 - t1;
    const vec2 a = p0 + t1 * (p1 - p0), b = p0 + t2 * (p1 - p0);
    const quill::Vector<double, 3> red(1, 0, 0);
    part.add_raw_label({p0, a}, red);
    part.add_raw_label({b, p1}, red);
    if (width != 0) holes.push_back(strip_polygon(a, unit2(b - a), width, (b - a).length()));
}

void layout_parts_on_stock(const prop_manager& props, const std::vector<boost::shared_ptr<part_t>>& parts,
                           const std::string& suffix, const std::string& base_name, const std::string& format)
{
    const double stock_width = props.get_value_of<double>("stock_width");
    const double stock_height = props.get_value_of<double>("stock_height");
    const double page_offset = props.get_value_of<double>("page_offset");
    const double part_offset = props.get_value_of<double>("part_offset");
    const double unit_conversion = props.get_value_of<double>("unit_conversion");
    // "none" writes no sheet, so there is nothing to nest (a dense frame's
    // thousands of parts would take minutes).
    if (format == "none") return;
    const vec2 stock(stock_width, stock_height);
    // The packing keeps part_offset round every part. A part that fits the
    // stock only turned a quarter is turned; one larger than the stock
    // either way would be placed sticking out of its sheet.
    const auto fits = [&](double w, double h) {
        // The offset counts on both sides: on stock 24 wide with an offset of 0.1, a part may be
        // at most 23.8 wide.
        return w + 2 * part_offset <= stock_width && h + 2 * part_offset <= stock_height;
    };
    // The packing and the page go by a part's box, which covers its rings;
    // the labels are drawn with it, so the box is made to cover them too.
    const auto cover_labels = [](part_t& part) {
        for (const part_t::ring_t& label : part.labels)
            for (const part_t::point_t& p : label)
                for (int a = 0; a < 2; ++a) {
                    part.box.min[a] = std::min(part.box.min[a], p[a]);
                    part.box.max[a] = std::max(part.box.max[a], p[a]);
                }
    };
    for (const boost::shared_ptr<part_t>& part : parts) {
        // Labels must be in the box before the extent is taken, or a part could pass the test with
        // its labels over the stock's edge.
        cover_labels(*part);
        const part_t::point_t extent = part_extent(*part);
        if (fits(extent.x(), extent.y())) continue;
        if (fits(extent.y(), extent.x())) {
            part->rot(M_PI / 2);
            cover_labels(*part);
            continue;
        }
        // Parts ahead of this one in the list may already have been turned or had their boxes
        // widened.
        throw std::runtime_error(quill::format_helper(
            "a part of %g x %g does not fit on the stock of %g x %g (stock_width, stock_height) with %g around it "
            "(part_offset); no sheet is written",
            extent.x(), extent.y(), stock_width, stock_height, part_offset));
    }
    const layout_t layout = layout_parts_kdtree(parts, stock, part_offset);
    print(layout, stock, stock, base_name + suffix, all_colors, true, false, false, page_offset, format, 0, true,
          unit_conversion, page_callback_t());
}

}  // namespace edge_joinery
}  // namespace quillfab
