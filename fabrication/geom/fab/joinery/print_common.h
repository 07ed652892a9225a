#pragma once
// What the joinery print-outs share: the rounding and formatting of lengths,
// index widths and angles in the reports (each written through a
// text_file_t, so that a report that cannot be written whole fails the
// print, naming the file and the system's reason), the small
// 2-D shapes of flat parts (circles, strips, flexures) and the tail that
// nests flat parts on stock sheets and writes them as pages.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/io/file_output.h"
#include "quill/Vector.h"

namespace quillfab {

class part_t;
class prop_manager;

namespace edge_joinery {

using vec2 = quill::Vector<double, 2>;

/// floor(x + 0.5).
double round_half_up(double x);
/// floor(x / step + 0.5) * step.
double round_to_digits(double x, double step);
/// 10^-digits, from the power 10^|digits| by repeated squaring (inverted for
/// positive digits, so 2 gives exactly 1 / 100).
double length_step(int digits);
/// The length rounded to the step of digits and written with that many
/// decimals ("%.*f": a negative digits count gives six).
std::string format_length(double length, int digits);
/// The width that right-aligns indices of a list of n items: ceil(log10 n),
/// 0 for a single item.
int index_width(size_t n);
/// Degrees rounded half up to tenths.
double degrees_tenths(double radians);

/// 30 points on the circle about centre (the radius first divided by
/// cos(pi / 30) when circumscribed, so the polygon encloses the circle), and
/// with closed a 31st repeating the first.
std::vector<vec2> circle_polygon(const vec2& centre, double radius, bool circumscribed, bool closed);
/// The width-wide rectangle along the segment from start to start + length
/// direction (direction of unit length), counter-clockwise.
std::vector<vec2> strip_polygon(const vec2& start, const vec2& direction, double width, double length);
/// Marks the outer parts of the hinge p0-p1 as two red lines on the part and
/// appends to holes a width-wide slot over the middle fraction (none for a
/// zero width).
void add_flexure(part_t& part, std::vector<std::vector<vec2>>& holes, const vec2& p0, const vec2& p1, double width,
                 double fraction);
/// Nests the parts on sheets of stock_width x stock_height, part_offset
/// apart, and writes them as base_name + suffix + "-<sheet>.eps", converted
/// to the format; "none" writes nothing. Each part's box is widened to
/// cover its labels, which are drawn with it. A part that fits the stock only
/// turned a quarter is turned so (in place); a part that fits neither way
/// throws std::runtime_error before any sheet.
void layout_parts_on_stock(const prop_manager& props, const std::vector<boost::shared_ptr<part_t>>& parts,
                           const std::string& suffix, const std::string& base_name, const std::string& format);

}  // namespace edge_joinery
}  // namespace quillfab
