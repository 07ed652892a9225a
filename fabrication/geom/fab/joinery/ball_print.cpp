// The ball style's print-out: the cut length of every rod ("-edges.txt") and
// one flat helper per ball, nested on stock sheets ("-helpers"): a star whose
// arms run, unrolled on the ball's surface, from a centre point to where each
// rod's hole goes, each arm labelled with its edge's number in the report.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <stdexcept>
#include <utility>

#include "fab/common/font.h"
#include "fab/common/prop_manager.h"
#include "fab/basics/abb_tree.h"
#include "fab/joinery/ball_joinery.h"
#include "fab/joinery/detail/ball_helpers.h"
#include "fab/joinery/edge_mesh.h"
#include "fab/joinery/print_common.h"
#include "fab/joinery/sphere_search.h"
#include "fab/cutting/part.h"
#include "fab/polygon/polygon.h"
#include "fab/polygon/simplify.h"
#include "fab/polygon/split.h"
#include "quill/Debug.h"
#include "quill/Format.h"

namespace quillfab {
namespace edge_joinery {

namespace {

// Passed to the assertions of both print and make_ball_helpers.
const char* const kPrint = "quillfab::edge_joinery::ball_joinery_t::print";

vec2 unit2(const vec2& v)
{
    // A zero vector has no direction, so it maps to (1, 0) instead of being divided by zero.
    const double length = v.length();
    return length == 0 ? vec2(1, 0) : v / length;
}

// A uniform draw from [a, b) out of the generator's 32-bit outputs.
double uniform(std::mt19937& generator, double a, double b)
{
    // The scaled draw is below 1, but rounding in the sum can still land on b, so such an x is
    // drawn again to keep the range half open.
    for (;;) {
        const double x = a + (b - a) * static_cast<double>(generator()) * (1.0 / 4294967296.0);
        if (x < b) return x;
    }
}

vec3 random_unit_vector(std::mt19937& generator)
{
    for (;;) {
        const double x = uniform(generator, -1, 1);
        const double y = uniform(generator, -1, 1);
        const double z = uniform(generator, -1, 1);
        // Dropping points outside the unit ball keeps the directions uniform, as scaling the whole
        // cube would favour its corners. Zero is dropped because it can't be scaled.
        const double s = x * x + y * y + z * z;
        if (0 < s && s <= 1) return vec3(x, y, z) / std::sqrt(s);
    }
}

// The admissible direction (every d . n within [lo, hi]) around which the
// directions spread most evenly in angle, out of 1000 random draws.
vec3 find_center_point(const std::vector<vec3>& directions, double lo, double hi, std::mt19937& generator)
{
    // Stays infinite until some draw is admissible; the check after the loop relies on that.
    double best = std::numeric_limits<double>::infinity();
    vec3 center;
    for (int draw = 0; draw < 1000; ++draw) {
        const vec3 n = random_unit_vector(generator);
        bool admissible = true;
        for (const vec3& d : directions) {
            const double c = d.dot(n);
            // The negated form also turns down a NaN dot product.
            if (!(lo <= c && c <= hi)) admissible = false;
        }
        if (!admissible) continue;
        // p and q span the plane across n; flattened onto it, the directions become the bearings
        // of the arms around n.
        const vec3 p = unit(perpendicular(n)), q = n.cross(p);
        std::vector<vec2> flat;
        for (const vec3& d : directions) flat.push_back(unit2(vec2(d.dot(p), d.dot(q))));
        // The score is the cosine of the narrowest angle between two arms, so the lowest wins:
        // three arms 120 degrees apart score -0.5, while a gap of 90 degrees scores at least 0.
        // With fewer than two directions it stays at -1 and the first admissible draw is kept.
        double score = -1;
        for (size_t i = 0; i < flat.size(); ++i)
            for (size_t j = i + 1; j < flat.size(); ++j) score = std::max(score, flat[i].dot(flat[j]));
        if (score < best) {
            best = score;
            center = n;
        }
    }
    if (std::isinf(best))
        throw std::runtime_error(
            quill::format_helper("failed to find a decent center point, degree %d", static_cast<int>(directions.size())));
    return center;
}

// The i-th pair (j, k), j < k, of the walk over the lists is cylinder i and
// edge i of the report.
std::vector<std::pair<int, int>> edge_pairs(const edge_mesh_t& edges)
{
    // The neighbor lists are walked in their own order: 0:{2, 1}, 1:{0}, 2:{0} gives (0, 2), then
    // (0, 1). The test j < k drops the second sighting of an edge from its other end.
    std::vector<std::pair<int, int>> pairs;
    for (int j = 0; j < edges.n_vertices(); ++j)
        for (const int k : edges.neighbors[j])
            if (j < k) pairs.emplace_back(j, k);
    return pairs;
}

}  // namespace

void ball_joinery_t::print(const std::string& base_name, const std::string& format) const
{
    const int digits = get_value_of<int>(props, "length_digits");
    const double D = *ball_diameter;
    const std::vector<std::pair<int, int>> pairs = edge_pairs(*edge_mesh);
    {
        text_file_t file(base_name + "-edges.txt");
        // A hole depth beyond the ball's radius is reported as D / 2.
        file << quill::format_helper(
            "Edge information:\nFor each edge, we give its length in inches (or whatever other unit you're using) "
            "including the part\nthat penetrates into the balls at vertices.  The edges penetrate into each ball to a "
            "depth of %s,\nand each ball has diameter %s.\n\n",
            format_length(std::min(D / 2, *hole_depth), digits).c_str(), format_length(D, digits).c_str());
        const int label = static_cast<int>(pairs.size());
        // The loop below reads cylinders at the position of each pair, so the two counts must
        // agree.
        QUILL_ASSERT(kPrint, label == (int)cylinders.size());
        const int width = index_width(cylinders.size());
        for (size_t i = 0; i < pairs.size(); ++i)
            file << quill::format_helper("edge %*d : length %s, vertices %d %d\n", width, static_cast<int>(i),
                                         format_length(cylinders[i].length, digits).c_str(), pairs[i].first,
                                         pairs[i].second);
        file.close();
    }

    std::vector<boost::shared_ptr<part_t>> parts;
    for (const ball_helper_t& helper : make_ball_helpers(*this)) parts.push_back(helper.part);
    layout_parts_on_stock(*props, parts, "-helpers", base_name, format);
}

std::vector<ball_helper_t> make_ball_helpers(const ball_joinery_t& style)
{
    const prop_manager* props = style.props;
    const double D = *style.ball_diameter;
    const edge_mesh_t& edges = *style.edge_mesh;
    const int n = edges.n_vertices();
    const std::vector<std::pair<int, int>> pairs = edge_pairs(edges);
    // Both orders of a pair lead to the same number, so an edge can be looked up from either of
    // its balls.
    std::map<std::pair<int, int>, int> edge_label;
    for (size_t i = 0; i < pairs.size(); ++i) {
        edge_label[pairs[i]] = static_cast<int>(i);
        edge_label[std::make_pair(pairs[i].second, pairs[i].first)] = static_cast<int>(i);
    }
    // r is the radius of the centre disc and of the discs at the arm tips; h is the radius of the
    // tip holes, a fraction of r.
    const double r = D / 2 * get_value_of<double>(props, "ball_helper_diameter_over_ball_diameter");
    const double h = r * get_value_of<double>(props, "ball_helper_tip_hole_diameter_fraction");
    double widest = 0;
    for (int i = 0; i < n; ++i) widest = std::max(widest, get_width_of(std::to_string(i), 0.3));
    // Makes a box of widest * t by t have the diagonal 2 * r, so a vertex number fits the centre
    // circle. For widest = 0.75 the root is 1.25, t is 1.6 r and the box is 1.2 r by 1.6 r.
    const double t = 2 * r / std::sqrt(widest * widest + 1);
    // An angle of 8 * r / D on a ball of radius D / 2 is an arc of 4 * r, which keeps the tips
    // well clear of the centre disc. The lower bound stops arms at about 162 degrees, short of the
    // opposite pole.
    const double lo = -0.95, hi = std::cos(8 * r / D);
    const quill::Vector<double, 3> blue(0, 0, 1), red(1, 0, 0);

    // The fixed seed makes runs repeatable. A search uses 1000 unit vectors whatever its
    // directions are, so the candidates for vertex e depend on e alone.
    std::mt19937 generator(21273);
    std::vector<ball_helper_t> helpers;
    for (int e = 0; e < n; ++e) {
        const vec3& p = edges.positions[e];
        std::vector<vec3> directions;
        for (const int w : edges.neighbors[e]) directions.push_back(unit(edges.positions[w] - p));
        const vec3 c = find_center_point(directions, lo, hi, generator);
        // u x v is -c, so the star is laid out as seen from inside the ball looking out along c.
        // The opposite hand in find_center_point does no harm, since it compares only angles
        // between arms.
        const vec3 u = unit(perpendicular(c)), v = u.cross(c);

        const boost::shared_ptr<part_t> part(new part_t(0, 0));
        std::vector<std::string> labels;
        polygon_set_t outline{circle_polygon(vec2(0, 0), r, true, false)};
        polygon_set_t holes;
        std::vector<double> angles;
        for (size_t i = 0; i < directions.size(); ++i) {
            const vec3& d = directions[i];
            // Arc length is angle times radius: 90 degrees on a ball with D = 2 gives 1.571. The
            // clamp keeps a dot product rounded past 1 from turning acos into NaN.
            const double length = std::acos(std::max(-1.0, std::min(1.0, d.dot(c)))) * D / 2;
            const vec2 a = unit2(vec2(d.dot(u), d.dot(v)));
            angles.push_back(std::atan2(a[1], a[0]));
            const double helper_radius = r;
            QUILL_ASSERT(kPrint, helper_radius < length);
            outline.push_back(strip_polygon(vec2(0, 0), a, 2 * r, length));
            outline.push_back(circle_polygon(length * a, r, true, false));
            if (h != 0) holes.push_back(circle_polygon(length * a, h, false, false));
            // The lookup throws std::out_of_range unless the neighbor lists name the edge from its
            // lower vertex as well.
            const std::string text = std::to_string(edge_label.at(std::make_pair(e, edges.neighbors[e][i])));
            labels.push_back(text);
            const double text_width = get_width_of(text, 0.3);
            // Places the label so that its outer end lies 2 * h short of the tip hole's centre.
            // With length 10, h 0.5 and a label 2 long, its middle is at 8 and its end at 9, half
            // a unit before the hole.
            part->do_label_at(text, (length - 2 * h - text_width * t / 2) * a, t, a);
        }
        // Discs and strips overlap and must merge into one outline. The holes are left out until
        // later, so neither the count nor the rays below meet them.
        const polygon_set_t polygons = polygon_simplify(split_polygons(outline, 0), 1e-4);
        QUILL_ASSERT(kPrint, polygons.size() == 1);
        part->install_polygon(polygons[0], blue, 0);
        part->subtract_polygons(holes, 0);

        std::sort(angles.begin(), angles.end());
        const boost::shared_ptr<abb_tree_t<2, 1>> tree = polygon_tree(polygons);
        for (size_t k = 0; k < angles.size(); ++k) {
            // Sorted angles make neighbours in the list neighbours on the star; the first is
            // paired with the last to close the circle. Bearings 0 and 90 degrees sum to (1, 1), a
            // bisector at 45.
            const double alpha = angles[k], beta = angles[k ? k - 1 : angles.size() - 1];
            const vec2 b = unit2(vec2(std::cos(alpha) + std::cos(beta), std::sin(alpha) + std::sin(beta)));
            ray_intersection_result_t<2> crossing;
            // Starts just outside the centre circle, to find where the outline lies beyond it
            // between two arms. A t left at the maximum means no crossing, and no mark is drawn.
            tree->first_ray_intersection(1.001 * r * b, 100 * r * b, crossing);
            if (crossing.t != std::numeric_limits<double>::max()) part->add_raw_label({r * b, crossing.point}, blue);
        }
        // The merged outline no longer shows the centre circle, so it is drawn as a label.
        part->add_raw_label(circle_polygon(vec2(0, 0), r, false, true), red);
        part->do_label_at(std::to_string(e), vec2(0, 0), t, vec2(1, 0));
        helpers.push_back(ball_helper_t{part, labels});
    }
    return helpers;
}

}  // namespace edge_joinery
}  // namespace quillfab
