/*
 * Turns a mesh into straight cores along the normal of a mounting plane, in stages that
 * compute_cores runs in order. lattice_lines lays a lattice over the plane and returns lines that
 * meet the mesh's box, make_core cuts each line by the mesh into inside segments, and build_hung
 * or build_pinboard turns those segments into pieces placed against the plane. In cut-file mode
 * make_strip then draws each rod piece as a flat part for one common layout. The stages share the
 * Core_t objects: inside_segments must be filled before pieces are built, and the strips are drawn
 * from pieces alone.
 */
#include "fab/rod_cores/cores.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <unordered_set>

#include "fab/common/font.h"
#include "fab/common/prop_manager.h"
#include "fab/basics/abb_tree.h"
#include "fab/cutting/kdtree_layout.h"
#include "fab/cutting/part.h"
#include "quill/Rotation.h"
#include "quill/Format.h"

namespace quillfab {

namespace {

using vec3 = quill::Vector<double, 3>;
using vec2 = quill::Vector<double, 2>;

// The raw pointer is for chaining set_min or set_unit in the same statement; it does not own the
// property, so it is good only while props keeps it.
template <class T>
prop_t<T>* declare(prop_manager& props, const char* name, const T& value, int code, bool mark, const char* help)
{
    const boost::shared_ptr<prop_t<T>> prop = props.add_prop<T>(name, value, true);
    prop->set_level(code)->set_marked(mark)->set_help(help);
    return prop.get();
}

// The first choice becomes the default, so the list must not be empty and its order matters.
void declare_choice(prop_manager& props, const char* name, const std::vector<std::string>& choices, int code,
                    bool mark, const char* help)
{
    props.add_enum_prop(name, choices, choices.front().c_str(), true)->set_level(code)->set_marked(mark)->set_help(
        help);
}

double diagonal(const box_t<3>& box)
{
    // A box with min above max on some axis holds nothing. Without this test its negative extents
    // would still give a positive length.
    for (int i = 0; i < 3; ++i) {
        if (box.min[i] > box.max[i]) return 0.0;
    }
    return (box.max - box.min).length();
}

// The length form of the text output: a stream's default six digits.
std::string number(double x)
{
    std::ostringstream out;
    // A new stream takes the global locale, which could write a decimal comma or group digits.
    out.imbue(std::locale::classic());
    out << x;
    return out.str();
}

struct cell_hash
{
    size_t operator()(const std::pair<int, int>& c) const
    {
        // Packs both indices into one 64-bit key, so different cells never share a key. The cast
        // to unsigned comes first because a negative index would otherwise sign-extend over the
        // upper half: (1, -1) becomes 0x00000001FFFFFFFF.
        return std::hash<unsigned long long>()((static_cast<unsigned long long>(static_cast<unsigned>(c.first)) << 32) |
                                               static_cast<unsigned>(c.second));
    }
};

// The closed strip of one rod piece: border, label, string holes and
// channels.
boost::shared_ptr<part_t> make_strip(const core_piece_t& piece, bool last_hole_skipped, const std::string& label,
                                     double D, double m, double r, double h, bool channel)
{
    const double v = (piece.to - piece.from).length();
    boost::shared_ptr<part_t> part(new part_t(0, 0));
    const vec3 blue(0, 0, 1), yellow(1, 1, 0), green(0, 1, 0);
    part->install_polygon({vec2(-m, -m), vec2(-m, -D - m), vec2(v + m, -D - m), vec2(v + m, -m)}, blue, 0);
    // The label is sized by the smaller of the strip's depth and about a third of its length, so a
    // short rod gets a smaller label.
    const double K = std::min(D, 0.33 * v);
    part->do_label_at(label, vec2(v / 2, -D / 2), K / get_width_of(label, 0.3), vec2(1, 0));
    // The hole's near edge sits 0.33 D from the end, unless the rod is so short that this hole and
    // its mirror image at v - x1 would overlap. With D = 1 and r = 0.1, a rod of length 4 has x1 =
    // 0.43; one of length 0.8 has x1 = 0.3, and its holes at 0.3 and 0.5 just touch.
    const double x1 = std::min(0.33 * D + r, v / 2 - r);
    auto hole = [&](double cx) {
        part_t::ring_t ring;
        for (double alpha = 0; alpha <= 2 * M_PI; alpha += M_PI / 10) {
            ring.push_back(vec2(cx + r * std::cos(alpha), -D / 2 + r * std::sin(alpha)));
        }
        part->install_polygon(ring, yellow, 0);
    };
    hole(x1);
    // The channel runs from beyond the strip's end to the hole's centre, h to either side of the
    // centre line.
    if (channel) {
        part->install_polygon({vec2(-m, h - D / 2), vec2(x1, h - D / 2), vec2(x1, -D / 2 - h), vec2(-m, -D / 2 - h)},
                              green, 0);
    }
    if (!last_hole_skipped) {
        hole(v - x1);
        if (channel) {
            part->install_polygon({vec2(v + m, h - D / 2), vec2(v - x1, h - D / 2), vec2(v - x1, -D / 2 - h),
                                   vec2(v + m, -D / 2 - h)},
                                  green, 0);
        }
    }
    return part;
}

}  // namespace

void install_one_d_properties(prop_manager& props)
{
    // The choice strings here and for mount_type are compared literally in compute_cores. A new
    // lattice_type without a branch there throws, while a new mount_type without one leaves the
    // cores with no pieces.
    declare_choice(props, "lattice_type", {"regular", "hexagonal"}, 2, true, "2D lattice type on which spawn cores");
    declare<int>(props, "n_strings", 20, 2, false, "use this many cores along the largest bounding box direction")
        ->set_min(1);
    declare<bool>(props, "invert", false, 2, false, "invert inside and outside of the input mesh");
    declare<bool>(props, "one_sided", false, 2, false, "ignore everything behind the mounting plane");
    declare_choice(props, "mount_type", {"free", "hung", "pinboard"}, 2, false,
                   "type of object to build:\nfree -- just output the free-hanging inside parts of the cores\nhung -- "
                   "add strings to tie the cores to a mounting plane\npinboard -- elongate the inside portions so "
                   "they can be directly attached to the mounting plane");
    declare_choice(props, "shape", {"string", "square", "circle", "star", "ngon", "cap", "filled"}, 2, false,
                   "shape of the cores. string, square, circle, star, ngon: cross-sections of extruded parts, cap: "
                   "one hang_mesh at the beginning and end of each core, filled: regularly spaced instances of "
                   "hang_mesh along the cores");
    declare<int>(props, "shape_points", 5, 2, false, "for ngon or star shapes, number of points in the shape");
    declare<double>(props, "shape_size", 1.0, 2, false,
                    "size of the shape, radius for circle, ngon, star, edge length for square, max bounding box "
                    "dimension for cap and filled")
        ->set_unit("in");
    declare<std::string>(props, "hang_mesh", "", 2, false, "the mesh to use shape is cap or filled");
    declare<double>(props, "fill_spacing", 0.0, 2, false,
                    "spacing between instances of hang_mesh when shape is filled");
    declare<vec3>(props, "mount_plane_normal", vec3(0, 0, 1), 0, true, "normal of the mounting plane");
    declare<vec3>(props, "mount_plane_up", vec3(0, 1, 0), 0, true, "a vector in the mounting plane");
    declare<vec3>(props, "mount_plane_point", vec3(0, 0, 0), 2, false, "a point on the mounting plane");
    declare<vec3>(props, "node_plane_point", vec3(0, 0, 0), 0, false, "point on node orientation plane");
    declare<vec3>(props, "node_plane_normal", vec3(1, 0, 0), 0, false, "normal of node orientation plane");
    declare<vec3>(props, "node_plane_up", vec3(0, 1, 0), 0, false, "up vector of node orientation plane");
    declare<double>(props, "kerf", 0.002, 3, false,
                    "full width of the cutting tool;\nonly useful when output_type is 'cutfile'")
        ->set_min(0.0)
        ->set_unit("in");
}

std::string Core_t::text_output(const char* units) const
{
    if (pieces.empty()) {
        return "empty";
    }
    std::string text;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // An index of -1 matches no piece, so no mount is printed. An index equal to the number of
        // pieces is handled after the loop: a 1.5 rod and a 2 string with mount_index 2 give "i:
        // 1.5in; o: 2in; mount;".
        if (static_cast<int32_t>(i) == mount_index) {
            text += "mount; ";
        }
        text += pieces[i].inside ? "i" : "o";
        text += ": " + number((pieces[i].to - pieces[i].from).length()) + units + "; ";
    }
    if (mount_index == static_cast<int32_t>(pieces.size())) {
        text += "mount;";
    }
    return text;
}

// Alternates rods with the strings that bridge the gaps between them, and adds a string to the
// plane when the plane lies beyond either end. For rods at 2..5 and 7..8, a plane at 0 gives o
// 0..2, i 2..5, o 5..7, i 7..8 with mount_index 0; a plane at 4 splits the first rod into 2..4 and
// 4..5 with mount_index 1.
void Core_t::build_hung(const plane_t& plane, bool one_sided)
{
    pieces.clear();
    if (inside_segments.empty()) {
        return;
    }
    // add_piece reads mount_plane and mount_index, so both must be set before the first call.
    mount_plane = plane;
    mount_index = -1;
    const segment_t<3> span{inside_segments.front().p0, inside_segments.back().p1};
    vec3 d = span.p1 - span.p0;
    // A span of no length has no direction; the fixed axis avoids dividing by zero.
    d = d.length() > 0 ? d / d.length() : vec3(1, 0, 0);
    const vec3 P = line_plane_intersection(plane, span);
    if ((span.p0 - P).dot(d) > 0) {
        mount_index = 0;
        pieces.push_back(core_piece_t{false, P, span.p0});
    }
    for (size_t i = 0; i + 1 < inside_segments.size(); ++i) {
        add_piece(inside_segments[i], one_sided, true, false);
        add_piece(segment_t<3>{inside_segments[i].p1, inside_segments[i + 1].p0}, one_sided, false, false);
    }
    add_piece(inside_segments.back(), one_sided, true, false);
    // The plane lies past the last rod. With one_sided, add_piece has already dropped the pieces
    // behind the plane, so no string is tied to them.
    if (!one_sided && (span.p1 - P).dot(d) < 0) {
        pieces.push_back(core_piece_t{false, span.p1, P});
        mount_index = static_cast<int32_t>(pieces.size());
    }
}

// Treats everything from the first inside point to the last as one rod, gaps included, and
// stretches or cuts it at the plane. Segments 2..5 and 7..8 with the plane at 0 give a single rod
// 0..8.
void Core_t::build_pinboard(const plane_t& plane, bool one_sided)
{
    pieces.clear();
    if (inside_segments.empty()) {
        return;
    }
    mount_plane = plane;
    mount_index = -1;
    add_piece(segment_t<3>{inside_segments.front().p0, inside_segments.back().p1}, one_sided, true, true);
}

// Appends a segment, split at the mounting plane if they meet. Calls must follow the order along
// the core, because mount_index is taken from the number of pieces so far. With extend, a segment
// that misses the plane is replaced by one that has an end on it. The segment must not run
// parallel to the plane.
void Core_t::add_piece(const segment_t<3>& segment, bool one_sided, bool inside, bool extend)
{
    const vec3 A = segment.p0, B = segment.p1;
    const double L = (B - A).length();
    if (L == 0) {
        return;
    }
    const vec3 d = (B - A) / L;
    const vec3 P = line_plane_intersection(mount_plane, segment);
    const vec3& n = mount_plane.n;
    // The signed distance from A to the plane along d. The length of n cancels out, so the normal
    // need not be a unit vector. For A at 2, B at 5 and the plane at 4, c is 2 and L is 3: the
    // plane cuts the segment.
    const double c = (mount_plane.x0 - A).dot(n) / n.dot(d);
    const int32_t count = static_cast<int32_t>(pieces.size());
    if (0 <= c && c <= L) {
        if (one_sided) {
            mount_index = count;
            pieces.push_back(core_piece_t{inside, P, B});
        } else {
            pieces.push_back(core_piece_t{inside, A, P});
            mount_index = count + 1;
            pieces.push_back(core_piece_t{inside, P, B});
        }
        return;
    }
    // The whole segment comes before the plane, which is the side one_sided discards.
    if (one_sided && c > L) {
        return;
    }
    // The plane comes before this segment and no earlier piece has recorded it, as with a pinboard
    // rod that starts past the plane.
    if (mount_index == -1 && c <= 0) {
        mount_index = count;
    }
    if (extend && c <= 0) {
        pieces.push_back(core_piece_t{inside, P, B});
    } else if (extend) {
        pieces.push_back(core_piece_t{inside, A, P});
    } else {
        pieces.push_back(core_piece_t{inside, A, B});
    }
}

// Walks the crossings in order and counts nesting depth, keeping a list of segments for each
// depth. Entries at 2 and 3 and exits at 4 and 6 give 2..6 at depth 1 and 3..4 at depth 2; the
// lowest depth wins, so the core is 2..6 and the inner surface leaves no cut.
Core_t make_core(const abb_tree_t<3, 2>& tree, const segment_t<3>& line, bool invert)
{
    Core_t core;
    core.line = line;
    std::vector<ray_intersection_result_t<3>> hits;
    tree.ray_intersection(line.p0, line.p1, hits);
    std::sort(hits.begin(), hits.end(),
              [](const ray_intersection_result_t<3>& a, const ray_intersection_result_t<3>& b) { return a.t < b.t; });
    // A line through a mesh edge or vertex meets every triangle there at one
    // point: such a crossing counts once for each direction.
    const double tolerance = 1e-12;
    std::vector<ray_intersection_result_t<3>> crossings;
    for (const auto& hit : hits) {
        bool duplicate = false;
        // Looks back only over crossings within the tolerance, which relies on the sort. An entry
        // and an exit at the same point are both kept, so the depth stays balanced. A doubled
        // entry with a single exit would leave depth 1 open to the end of the line.
        for (auto k = crossings.rbegin(); k != crossings.rend() && hit.t - k->t <= tolerance; ++k) {
            duplicate |= k->entering == hit.entering;
        }
        if (!duplicate) crossings.push_back(hit);
    }
    std::map<int, std::vector<segment_t<3>>> levels;
    int depth = 0;
    int lowest = INT_MAX;
    for (const auto& x : crossings) {
        // With invert each entry counts as an exit and the reverse, so the segments recorded are
        // those outside.
        const bool up = x.entering != invert;
        if (up) {
            ++depth;
            // The line's end is provisional; the matching exit replaces it. Under invert the last
            // segment keeps it.
            levels[depth].push_back(segment_t<3>{x.point, line.p1});
            lowest = std::min(lowest, depth);
        } else {
            std::vector<segment_t<3>>& list = levels[depth];
            // An exit with nothing open at this depth means the line began inside, as under
            // invert, where the first crossing at 2 records line.p0..2 at depth 0.
            if (list.empty()) {
                list.push_back(segment_t<3>{line.p0, x.point});
            } else {
                list.back().p1 = x.point;
            }
            lowest = std::min(lowest, depth);
            --depth;
        }
    }
    // Without crossings there is no depth to choose and the core stays empty, with invert too.
    if (lowest != INT_MAX) {
        core.inside_segments = levels[lowest];
    }
    return core;
}

std::vector<segment_t<3>> lattice_lines(const plane_t& plane, const box_t<3>& box, const vec3& a, const vec3& b)
{
    std::vector<segment_t<3>> result;
    const double diag = diagonal(box);
    if (diag == 0) {
        return result;
    }
    const vec3& n = plane.n;
    // The checks below are written as negated comparisons so that a NaN in the normal or the
    // vectors also throws. The last one is relative to the sizes of the vectors, so the scale of
    // the model does not matter.
    const double area = a.cross(b).length();
    // A degenerate lattice would put every cell of a row on one line and the
    // flood fill would never end.
    if (!(n.length() > 0) || !(area > 0) || !(std::abs(a.cross(b).dot(n)) > 1e-12 * area * n.length())) {
        throw std::runtime_error("mount_plane_up must be a vector in the mounting plane, not along its normal");
    }
    const vec3 c = (box.min + box.max) * 0.5;
    // The box's centre moved along the normal onto the plane. Dividing by n.dot(n) makes this
    // right for a normal of any length.
    const vec3 o = c - n * ((c - plane.x0).dot(n) / n.dot(n));
    const double eps = 1e-6 * diag;
    // Cells farther from the centre than the box's diagonal cannot meet it.
    const double max_i = std::ceil(diag * b.length() / area) + 2;
    // area / |a| is the distance between neighbouring rows along a. With a diagonal of 10 and
    // perpendicular vectors 0.5 long, the limit is 20 + 2 = 22 cells each way.
    const double max_j = std::ceil(diag * a.length() / area) + 2;
    std::unordered_set<std::pair<int, int>, cell_hash> accepted;
    // The centre cell starts the fill without being accepted; its own line is added when an
    // accepted neighbour reaches back to it. Changing the visiting order changes the order of the
    // cores and so the numbers on the strips.
    std::vector<std::pair<int, int>> stack{{0, 0}};
    while (!stack.empty()) {
        const std::pair<int, int> cell = stack.back();
        stack.pop_back();
        const std::pair<int, int> neighbours[4] = {{cell.first + 1, cell.second},
                                                   {cell.first - 1, cell.second},
                                                   {cell.first, cell.second + 1},
                                                   {cell.first, cell.second - 1}};
        for (const auto& next : neighbours) {
            if (std::abs(next.first) > max_i || std::abs(next.second) > max_j || accepted.count(next)) continue;
            const vec3 P = o + a * double(next.first) + b * double(next.second);
            const std::pair<double, double> t = segment_box_interval(segment_t<3>{P, P + n}, box);
            if (t.first > t.second) continue;
            accepted.insert(next);
            stack.push_back(next);
            // The ends are pushed slightly outside the box so that a surface lying on a box face
            // is crossed within the line and not at its very end. The interval and eps are in
            // multiples of n.
            result.push_back(segment_t<3>{P + n * (t.first - eps), P + n * (t.second + eps)});
        }
    }
    return result;
}

std::vector<Core_t> make_cores(const abb_tree_t<3, 2>& tree, const std::vector<segment_t<3>>& lines, bool invert)
{
    std::vector<Core_t> cores;
    for (const segment_t<3>& line : lines) {
        Core_t core = make_core(tree, line, invert);
        // Dropping empty cores closes up the numbering, so a core's index is not the index of its
        // line.
        if (!core.inside_segments.empty()) cores.push_back(std::move(core));
    }
    return cores;
}

bool compute_cores(boost::shared_ptr<const abb_tree_t<3, 2>> tree, boost::shared_ptr<prop_manager> props,
                   std::vector<Core_t>& cores, std::vector<boost::shared_ptr<error_t>>& /*errors*/,
                   std::vector<layout_t>& layouts)
{
    // These two reads are outside the try blocks, so an exception from them reaches the caller
    // instead of being printed.
    const vec3 n = props->get_value_of<vec3>("mount_plane_normal");
    const vec3 u = props->get_value_of<vec3>("mount_plane_up");

    try {
        const box_t<3> box = tree->box();
        const vec3 p = props->get_value_of<vec3>("mount_plane_point");
        const int n_strings = props->get_value_of<int>("n_strings");
        const double s = n_strings > 0 ? diagonal(box) / n_strings : 0.0;
        // The spacing is s only when up and normal are unit vectors at right angles; their lengths
        // scale the lattice. A diagonal of 40 with 20 strings gives s = 2.
        const vec3 a = u * s;
        vec3 b = a.cross(n);
        const std::string lattice_type = props->get_value_of<std::string>("lattice_type");
        if (lattice_type == "hexagonal") {
            const vec3 axis = n.length() > 0 ? n / n.length() : n;
            const double h = 15.0 * M_PI / 180.0;
            // The quaternion takes half the angle, so 15 degrees here turns b by 30. Since
            // a.cross(n) is at 90 degrees to a, b ends up at 60 degrees to it with the same
            // length, which makes equilateral triangles. The axis must have unit length for this.
            b = quill::Rotation(std::cos(h), std::sin(h) * axis[0], std::sin(h) * axis[1], std::sin(h) * axis[2]) * b;
        } else if (lattice_type != "regular") {
            throw std::runtime_error(quill::format_helper("Illegal property value for lattice_type: %s",
                                                          lattice_type.c_str()));
        }
        plane_t plane;
        plane.x0 = p;
        plane.n = n;
        // Zero spacing, from a mesh without extent or a count that is not positive, gives no lines
        // and no cores rather than an exception.
        const std::vector<segment_t<3>> lines = s > 0 ? lattice_lines(plane, box, a, b) : std::vector<segment_t<3>>();
        cores = make_cores(*tree, lines, props->get_value_of<bool>("invert"));
    } catch (const std::exception& e) {
        std::cout << "core computation error: " << e.what() << std::endl;
        return false;
    }

    try {
        plane_t plane;
        plane.x0 = props->get_value_of<vec3>("mount_plane_point");
        plane.n = n;
        const std::string mount_type = props->get_value_of<std::string>("mount_type");
        const bool one_sided = props->get_value_of<bool>("one_sided");
        for (Core_t& core : cores) {
            if (mount_type == "free") {
                // Free cores get the same pieces as hung ones but keep both sides of the plane,
                // whatever one_sided says.
                core.build_hung(plane, false);
            } else if (mount_type == "hung") {
                core.build_hung(plane, one_sided);
            } else if (mount_type == "pinboard") {
                core.build_pinboard(plane, one_sided);
            }
        }
    } catch (const std::exception& e) {
        std::cout << "core filtering error: " << e.what() << std::endl;
        return false;
    }

    try {
        // The stock size is looked up before output_type is tested, so these settings are read in
        // every mode.
        const double stock_height = props->get_value_of<double>("core_stock_height");
        const double stock_width = props->get_value_of<double>("core_stock_width");
        if (props->get_value_of<std::string>("output_type") != "cutfile") {
            // Outside cut-file mode layouts keeps whatever the caller passed in.
            return true;
        }
        // The k-d tree layout steps by the page size.
        if (!(stock_width > 0) || !(stock_height > 0)) {
            throw std::runtime_error(quill::format_helper(
                "core stock size must be positive, got %g by %g", stock_width, stock_height));
        }
        const double D = props->get_value_of<double>("core_stock_depth");
        const double m = props->get_value_of<double>("kerf") / 2;
        const double r = props->get_value_of<double>("hang_hole_diameter") / 2;
        // The channel is limited to the strip's depth: a width of 3 on a depth of 2 gives h = 1,
        // the full strip.
        const double h = std::min(props->get_value_of<double>("string_channel_width"), D) / 2;
        const bool channel = props->get_value_of<bool>("make_string_channel");
        part_list_t parts;
        for (size_t k = 0; k < cores.size(); ++k) {
            const std::vector<core_piece_t>& pieces = cores[k].pieces;
            int t = 0;
            for (size_t i = 0; i < pieces.size(); ++i) {
                if (!pieces[i].inside) continue;
                const size_t count = pieces.size();
                // True for the last rod, also when a closing string follows it. In a chain of rod,
                // string, rod the first strip gets both holes and the last only its starting one.
                const bool no_end_hole =
                    i + 1 == count || (i + 2 == count && !pieces[count - 1].inside);
                // Labels count rods and skip strings: the second rod of core 3 is "3-1".
                parts.push_back(make_strip(pieces[i], no_end_hole, std::to_string(k) + "-" + std::to_string(t), D, m,
                                           r, h, channel));
                ++t;
            }
        }
        // Old layouts are kept until the strips are built. If the layout step itself throws, the
        // list is left empty.
        layouts.clear();
        layouts.push_back(layout_parts_kdtree(parts, vec2(stock_width, stock_height), 0.0));
    } catch (const std::exception& e) {
        std::cout << "core layout error: " << e.what() << std::endl;
        return false;
    }
    return true;
}

}  // namespace quillfab
