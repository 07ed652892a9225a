/*
 * Fills a registry with the settings of the joint styles, binds the common base class to the
 * values they share, and ranks vertices along a direction. The calls have an order: add_props
 * first, then a style's constructor, which looks up its settings once and keeps their addresses.
 * The print settings are a separate group that add_props installs last, so one call covers both.
 * The vertex ranking uses no settings and works on plain positions.
 */
#include "fab/joinery/joinery.h"

#include <algorithm>
#include <utility>

#include "fab/common/prop_manager.h"

namespace quillfab {
namespace edge_joinery {

namespace {

using int_list = std::vector<int>;

// T is deduced from the default, so the literal fixes the property's type: 2.0 registers a double,
// 100 an int. It has to match the type later given to get_value_of. The returned raw pointer does
// not own the property; it stays usable only because the registry holds its own share after the
// local one ends.
template <class T>
prop_t<T>* declare(prop_manager& props, const char* name, const T& value, const char* unit, int code, bool mark,
                   const char* help)
{
    const boost::shared_ptr<prop_t<T>> prop = props.add_prop<T>(name, value, true);
    if (unit) prop->set_unit(unit);
    prop->set_level(code)->set_marked(mark)->set_help(help);
    return prop.get();
}

}  // namespace

// The initializers read the member props, not the parameter, so props must stay declared before
// the value pointers in the class. Only the raw pointer is kept: the shared ownership passed in
// ends with the constructor.
joinery_t::joinery_t(boost::shared_ptr<prop_manager> manager)
    : props(manager.get()),
      board_width(&get_value_of<double>(props, "board_width")),
      board_height(&get_value_of<double>(props, "board_height")),
      board_shrink(&get_value_of<double>(props, "board_shrink")),
      skip_edges(&get_value_of<int_list>(props, "skip_edges")),
      verbose(&get_value_of<bool>(props, "verbose"))
{
}

joinery_t::~joinery_t() = default;

void joinery_t::add_props(prop_manager& props)
{
    // Lengths pass this unit; ratios, flags, counts and the angles pass null, which leaves the
    // unit unset, so for angles only the help text says degrees.
    const char* in = "in";
    declare(props, "board_width", 2.0, in, 2, false,
            "width of boards placed along each edge (usually > board_height)");
    declare(props, "board_height", 1.0, in, 2, false,
            "height of boards placed along each edge (usually < board width)");
    declare(props, "board_shrink", 0.0, in, 2, true,
            "shrink each board by the given amount in the gui (for debugging purposes)");
    declare(props, "verbose", true, nullptr, 1, false,
            "if true, print information about the internal workings of the algorithm");
    declare(props, "skip_edges", int_list(), nullptr, 2, true,
            "set of user-specified problematic edges to skip in calculation");
    declare(props, "spider_length", 4.0, in, 2, false,
            "spider joinery: length of arms (distance from the center of each spider to the center of the circle "
            "at the end of each arm)");
    declare(props, "spider_width", 1.0, in, 2, false, "spider joinery: width of arms");
    // A ratio, so the disk follows the arm width: with the default width of 1.0 in, 2.0 gives a
    // disk 2.0 in across.
    declare(props, "spider_diameter_over_width", 2.0, nullptr, 2, false,
            "spider joinery: diameter of disk at the end of each arm as a multiple of spider width");
    declare(props, "spider_hinge_fraction", 0.0, nullptr, 2, false,
            "spider joinery: location of first hinge as fraction of arm length");
    declare(props, "spider_angle", 45.0, nullptr, 2, false, "spider joinery: second hinge angle in degrees");
    declare(props, "spider_outside", true, nullptr, 2, false, "spider joinery: whether spiders are inside or outside");
    declare(props, "ball_diameter", 8.0, in, 2, false, "ball joinery: diameter of connector balls");
    declare(props, "edge_diameter", 2.0, in, 2, false,
            "ball, balloon dog, and fuller joinery: diameter of edge cylinders");
    declare(props, "hole_depth", 1.0, in, 2, false, "ball joinery: how far each cylinder penetrates each ball");
    // Against the default edge_diameter of 2.0 this leaves a wall of (2.0 - 1.8) / 2 = 0.1 in.
    declare(props, "inner_diameter", 1.8, in, 2, false,
            "fuller joinery: inner diameter of hollow cylinders along each edge");
    declare(props, "flat_length", 3.0, in, 2, false, "fuller joinery: length of each flattened section");
    declare(props, "flat_length_growth", 3.0, nullptr, 2, false,
            "fuller joinery: how much flat length is allowed to grow in order to avoid small angle errors");
    declare(props, "flat_shrinkage", 0.0, in, 2, false,
            "fuller joinery: amount the length of a cylinder shrinks when one end is flattened");
    declare(props, "extra_length", 0.5, nullptr, 2, false,
            "fuller joinery: distance from hole to the end of each edge as a fraction of the width of a flat "
            "section)");
    declare(props, "hole_fraction", 0.2, nullptr, 2, false,
            "fuller joinery: diameter of the holes as a fraction of the width of a flat section");
    declare(props, "angle_at_crimp", 30.0, nullptr, 2, true,
            "fuller joinery: angle in degrees between bent section and flat section after flattening but before "
            "bending");
    // The one setting here with a lower bound, chained onto the pointer that declare returns.
    declare(props, "max_iterations", 100, nullptr, 2, true,
            "octopus joinery: maximum number of iterations to take during nonlinear solve")
        ->set_min(1);
    add_print_props(props);
}

void add_print_props(prop_manager& props)
{
    const char* in = "in";
    // The margin is taken off both sides: 8.5 by 11 with margins of 1.0 leaves 6.5 by 9 in to draw
    // on.
    declare(props, "page_width", 8.5, in, 4, false, "width of a single eps page");
    declare(props, "page_height", 11.0, in, 4, false, "height of a single eps page");
    declare(props, "page_margins", 1.0, in, 4, false, "margins around the border of an eps page");
    // Font sizes are held in inches, at 72 points to the inch, so 22 points is about 0.306. The
    // operands must be floating point: 22 / 72 would register an int of 0.
    declare(props, "label_font_size", 22.0 / 72.0, in, 4, false, "font size for board labels");
    declare(props, "small_font_size", 11.0 / 72.0, in, 4, false, "font size for small text");
    // Caps the drawing scale of the miter pages. Boards 2.0 in wide give at most 0.5 / 2.0 = 0.25;
    // a longest board of 40 in on a 6.5 in drawable width lowers that to 0.1625.
    declare(props, "max_board_print_width", 0.5, in, 4, false, "maximum width of a board figure in eps output");
    declare(props, "print_gap", 0.25, in, 4, false, "gap between board figures in eps output");
    declare(props, "length_digits", 2, nullptr, 4, false, "number of digits of precision to use for length numbers");
    declare(props, "length_indicator_height", 1.0 / 12.0, in, 4, false,
            "height of tick marks on length indicators in eps output");
    declare(props, "stock_width", 32.0, in, 4, false, "width of stock out of which spiders/helpers will be cut");
    declare(props, "stock_height", 24.0, in, 4, false, "height of stock out of which spiders/helpers will be cut");
    declare(props, "stock_depth", 0.1, in, 4, false, "depth of stock out of which spiders/helpers will be cut");
    declare(props, "part_offset", 0.0625, in, 4, false, "gap between separate parts in the stock layout");
    declare(props, "spider_hole_diameter_over_width", 0.5, nullptr, 4, false,
            "spider joinery: diameter of hole in the center of each spider arm circle as a fraction of the spider "
            "width");
    declare(props, "flexure_fraction", 1.0 / 3.0, nullptr, 4, false,
            "spider joinery: how much of the hinge axis should be cut out to make each flexure");
    declare(props, "flexure_width_over_depth", 1.0, nullptr, 4, true,
            "spider joinery: width of each flexure as a fraction of stock depth");
    declare(props, "page_offset", 0.5, in, 4, true, "space to leave around the margins of each sheet of stock");
    // With the default 8.0 in ball this gives 1.6 in, and the tip hole below, a third of that,
    // about 0.53 in.
    declare(props, "ball_helper_diameter_over_ball_diameter", 0.2, nullptr, 4, true,
            "ball joinery: diameter of the center of each helper as a fraction of ball diameter");
    declare(props, "ball_helper_tip_hole_diameter_fraction", 1.0 / 3.0, nullptr, 4, true,
            "ball joinery: diameter of the hole at each helper tip as a fraction of the helper diameter");
}

// Ranks by the dot product with direction, smallest first. Only the order matters, so direction
// need not have unit length; a zero direction makes finite positions tie and the lowest indices
// win.
boost::unordered_set<int> swept_positions(const std::vector<quill::Vector<double, 3>>& positions,
                                          const quill::Vector<double, 3>& direction, int count)
{
    boost::unordered_set<int> result;
    const int n = std::min(count, static_cast<int>(positions.size()));
    // Covers empty input as well as a zero or negative count; going on would put the nth_element
    // position before the start of keys.
    if (n <= 0) return result;
    std::vector<std::pair<double, int>> keys;
    keys.reserve(positions.size());
    // Pairs compare by distance, then by index, which settles ties the same way each time. For
    // distances 3, 1, 1 and a count of 1, the result is {1}.
    for (size_t i = 0; i < positions.size(); ++i) keys.emplace_back(positions[i].dot(direction), static_cast<int>(i));
    // A full sort is not needed: this moves the n smallest keys to the front in no particular
    // order, which is enough for a set.
    std::nth_element(keys.begin(), keys.begin() + (n - 1), keys.end());
    for (int k = 0; k < n; ++k) result.insert(keys[k].second);
    return result;
}

}  // namespace edge_joinery
}  // namespace quillfab
