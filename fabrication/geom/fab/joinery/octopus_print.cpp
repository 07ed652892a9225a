// The octopus style's print-out: the tube cut list ("-edges.txt"), every
// spider arm's bend ("-incidence.txt") and the spiders as flat parts on stock
// sheets ("-spiders"): a core with one tab per tube, each tab hinged on a
// flexure and labelled with its tube and bend, the vertex number in the
// middle as large as fits.

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>

#include "fab/common/console.h"
#include "fab/common/font.h"
#include "fab/common/prop_manager.h"
#include "fab/basics/segment.h"
#include "fab/joinery/detail/octopus_spiders.h"
#include "fab/joinery/edge_mesh.h"
#include "fab/joinery/octopus_joinery.h"
#include "fab/joinery/print_common.h"
#include "fab/joinery/sphere_search.h"
#include "fab/cutting/part.h"
#include "quill/Format.h"

namespace quillfab {
namespace edge_joinery {

namespace {

// The arm's angle out of the vertex's tangent plane in radians, positive towards the normal. The
// arc sine gives that angle only while the axis and the normal are both unit vectors.
double bend_of(const octopus_joinery_t& style, int i, int j)
{
    const double s = style.cylinder_axis(i, j).dot(style.edge_mesh->normals[i]);
    // Rounding can carry the product of two unit vectors just past 1, where asin gives NaN; the
    // clamp turns that into a quarter turn.
    return std::asin(std::max(-1.0, std::min(1.0, s)));
}

// Looks the tube up by the ordered pair (i, j). The callers ask from both ends of an edge, so the
// map must hold each edge under both orders.
int tube_index(const octopus_joinery_t& style, int i, int j)
{
    const auto it = style.cylinder_map.find(std::make_pair(i, j));
    if (it == style.cylinder_map.end())
        throw std::runtime_error(
            quill::format_helper("octopus joinery: no tube for the edge between vertices %d and %d", i, j));
    // The map's values point into cylinders, so the pointer difference is the index; this holds
    // only while the vector's storage has not moved since the map was filled.
    return static_cast<int>(it->second - style.cylinders.data());
}

}  // namespace

// The greatest height at which a label centred on the origin and turned by angle still clears the
// polygons' edges, w being its width at unit height. Only distances to edges count, not whether
// the origin lies inside, and without a ring of two or more points the result is infinity.
double label_clearance(const std::vector<std::vector<vec2>>& polygons, double w, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    // Turns the label level and scales it so that at unit height it fills the square from -1 to 1;
    // a max-norm distance is then the height at which the label touches. With w = 2 and angle 0,
    // an edge along x = 3 maps to 3: a label of height 3 is 6 wide and reaches x = 3.
    const auto map = [&](const vec2& p) {
        return vec2((2 / w) * (p[0] * c + p[1] * s), 2 * (-p[0] * s + p[1] * c));
    };
    double clearance = std::numeric_limits<double>::infinity();
    for (const std::vector<vec2>& ring : polygons) {
        if (ring.size() < 2) continue;
        for (size_t k = 0; k < ring.size(); ++k) {
            const segment_t<2> edge{map(ring[k]), map(ring[(k + 1) % ring.size()])};
            clearance = std::min(clearance, linf_distance(edge, vec2(0, 0)));
        }
    }
    return clearance;
}

namespace {

// Bounds the label strokes from index first on, leaving out those already on the part. The min and
// max work only from a default box_t that starts empty.
box_t<2> label_box(const part_t& part, size_t first)
{
    box_t<2> box;
    for (size_t k = first; k < part.labels.size(); ++k)
        for (const vec2& p : part.labels[k])
            for (int a = 0; a < 2; ++a) {
                box.min[a] = std::min(box.min[a], p[a]);
                box.max[a] = std::max(box.max[a], p[a]);
            }
    return box;
}

// Labels the part with the vertex's name at the origin, the spider's core,
// at the height given; a name that would reach beyond the part's outline
// box (the origin outside the region the arms enclose leaves no bound on
// the clearance) is drawn again smaller, about the origin when it lies in
// the box and else about the box's centre, so that the sheet layout, which
// goes by that box, never puts it off the sheet. Returns the height drawn.
double name_label_in_box(part_t& part, const std::string& name, double height)
{
    const box_t<2>& rings = part.box;
    // The name's strokes are appended, so this count marks where they begin, both for measuring
    // them and for removing them again.
    const size_t first = part.labels.size();
    part.do_label_at(name, vec2(0, 0), height, vec2(1, 0));
    const box_t<2> drawn = label_box(part, first);
    const bool inside = drawn.min[0] >= rings.min[0] && drawn.min[1] >= rings.min[1] &&
                        drawn.max[0] <= rings.max[0] && drawn.max[1] <= rings.max[1];
    // A box without area sets no limit to shrink to, so the name then stays as drawn.
    if (inside || !(rings.min[0] < rings.max[0] && rings.min[1] < rings.max[1])) return height;
    part.labels.resize(first);
    // The min keeps the resize from growing a colour list that is shorter than the labels.
    part.label_colors.resize(std::min(part.label_colors.size(), first));
    const bool origin_in_box =
        rings.min[0] < 0 && 0 < rings.max[0] && rings.min[1] < 0 && 0 < rings.max[1];
    const vec2 at = origin_in_box ? vec2(0, 0) : (rings.min + rings.max) * 0.5;
    // The label's reach from where it was drawn, per side, scales with its height.
    double factor = 1;
    // The tightest side decides. A name reaching 4 to the right with only 3 to the box's edge
    // gives 0.75, and with the 5% margin 0.7125 of the first height.
    for (int a = 0; a < 2; ++a) {
        const double below = -drawn.min[a], above = drawn.max[a];
        if (below > 0) factor = std::min(factor, (at[a] - rings.min[a]) / below);
        if (above > 0) factor = std::min(factor, (rings.max[a] - at[a]) / above);
    }
    height *= 0.95 * std::max(factor, 0.0);
    if (height > 0) part.do_label_at(name, at, height, vec2(1, 0));
    return height;
}

}  // namespace

// Works in two passes: the first makes every tube's text, since one label height must suit them
// all, the second draws the spiders. Vertices without a spider are left out, so a part's place in
// the result is not its vertex number; the part carries that itself.
std::vector<octopus_spider_part_t> make_octopus_spiders(const octopus_joinery_t& style)
{
    const prop_manager& props = *style.props;
    const double depth = *style.stock_depth, inner = *style.inner_diameter;
    const double width = *style.spider_width, length = *style.spider_length;
    const double flexure = props.get_value_of<double>("flexure_width_over_depth") * depth;
    const double fraction = props.get_value_of<double>("flexure_fraction");
    // Half the widest strip of thickness depth that a round bore of diameter inner can hold: inner
    // 1 and depth 0.6 give a chord of 0.8 and a tab of 0.4. The root needs depth below inner,
    // which print checks before it calls this.
    const double tab = std::sqrt(inner * inner - depth * depth) / 2;
    const double free_width = (width - tab) / 2;
    const edge_mesh_t& edges = *style.edge_mesh;
    const int n = edges.n_vertices();

    std::map<std::pair<int, int>, std::string> texts;
    double widest = 0;
    for (int i = 0; i < n; ++i)
        for (const int j : edges.neighbors[i]) {
            // Whole degrees with halves rounded up, the sign turned into a letter: -12.4 gives
            // floor(-11.9) = -12 and so D12, while 0 gets no letter.
            const int b = static_cast<int>(std::floor(bend_of(style, i, j) * 180 / M_PI + 0.5));
            const std::string text =
                quill::format_helper("%d %s%d\247", tube_index(style, i, j), b > 0 ? "U" : b < 0 ? "D" : "", std::abs(b));
            texts[std::make_pair(i, j)] = text;
            widest = std::max(widest, get_width_of(text, 0.3));
        }
    // The longest text has to fit along the arm and the letters within 70% of the tab's width.
    // Length 2, flexure 0.2, widest 3.3 and tab 0.4 give min(0.5, 0.28) = 0.28.
    const double label_height = std::min((length - flexure / 2) / (widest + 0.5), 0.7 * tab);
    const quill::Vector<double, 3> blue(0, 0, 1);

    std::vector<octopus_spider_part_t> result;
    for (int i = 0; i < n; ++i) {
        const octopus_joinery_t::spider_t& s = style.spiders[i];
        const std::vector<int>& around = edges.neighbors[i];
        // A vertex with fewer than two edges has no spider (compute recorded it).
        if (around.size() < 2 || s.core.empty()) continue;
        const vec3 e1(s.frame(0, 0), s.frame(1, 0), s.frame(2, 0));
        const vec3 e2(s.frame(0, 1), s.frame(1, 1), s.frame(2, 1));
        const boost::shared_ptr<part_t> part(new part_t(0, 0));
        std::vector<vec2> outline;
        std::vector<std::vector<vec2>> holes;
        std::vector<std::string> labels;
        // Starting at minus the core's centre puts that centre at the origin, where the name goes
        // and about which the part is turned.
        vec2 P = -s.core_center;
        for (size_t k = 0; k < around.size(); ++k) {
            // A side without a tab goes in ahead of arm extra_index; an index that matches no arm
            // adds none.
            if (static_cast<int>(k) == s.extra_index) {
                outline.push_back(P);
                P += s.extra;
            }
            const vec2& d = s.arms[k].direction;
            const vec2 normal(-d[1], d[0]);
            const vec3 a = style.cylinder_axis(i, around[k]);
            // The tab follows the tube's axis projected into the spider's plane, which need not be
            // the arm's own direction d. An axis square to the plane projects to nothing and falls
            // back to (1, 0).
            vec2 t(e1.dot(a), e2.dot(a));
            t = t == vec2() ? vec2(1, 0) : t / t.length();
            const vec2 A = P + normal * free_width, D = P + normal * (free_width + tab);
            // The P reached after the last arm is not pushed: the ring closes from the last D to
            // the first point, which is the last free stretch only if all the core's sides add up
            // to zero.
            outline.insert(outline.end(), {P, A, A + t * length, D + t * length, D});
            P += normal * width;
            add_flexure(*part, holes, A, D, flexure, fraction);
            const std::string& text = texts.at(std::make_pair(i, around[k]));
            part->do_label_at(text, (A + D) / 2.0 + t * ((flexure + length) / 2), label_height, t);
            labels.push_back(text);
        }
        // The region the outline walks round, in whichever sense it turns
        // (the arms of a many-edged vertex can run clockwise or cross).
        part->set_region({outline}, holes, blue, 0);

        const std::string name = std::to_string(i);
        const double w = get_width_of(name, 0.3);
        double best = -1, best_angle = 0;
        // Tries 36 directions 10 degrees apart and keeps the first best one; the 0.001 stops
        // accumulated rounding from adding a 37th at the full turn.
        for (double angle = 0; angle < 2 * M_PI - 0.001; angle += M_PI / 18) {
            const double clearance = label_clearance(part->polygons, w, angle);
            if (clearance > best) {
                best = clearance;
                best_angle = angle;
            }
        }
        // The turn comes before the name is drawn, because the name always runs along the x axis
        // and is checked against the box of the turned part.
        rotate_part(*part, -best_angle, vec2(0, 0));
        const double height = name_label_in_box(*part, name, 0.8 * best);
        result.push_back(octopus_spider_part_t{i, part, labels, height});
    }
    return result;
}

void octopus_joinery_t::print(const std::string& base_name, const std::string& format) const
{
    const int digits = get_value_of<int>(props, "length_digits");
    const double depth = *stock_depth, inner = *inner_diameter;
    // Stops before any file is opened; at equality the tab below would have no width, and beyond
    // it the root would be NaN.
    if (depth >= inner)
        throw std::runtime_error(
            quill::format_helper("octopus joinery: stock depth %g >= inner diameter %g", depth, inner));
    const double tab = std::sqrt(inner * inner - depth * depth) / 2;
    std::cout << "spider width = " << *spider_width << "\n"
              << "tab width = " << tab << "\n"
              << "free width = " << (*spider_width - tab) / 2 << "\n";

    const int n = edge_mesh->n_vertices();
    const int vertex_width = index_width(n), tube_width = index_width(cylinders.size());
    {
        text_file_t file(base_name + "-edges.txt");
        file << "Edge information:\n"
             << wrap(80,
                     "For each edge, we give its length in inches (or whatever other unit you're using) and the two "
                     "vertices it touches.")
             << "\n\n"
             << "Parameters:\n"
             << "outer diameter = " << format_length(*edge_diameter, digits) << "\n"
             << "inner diameter = " << format_length(inner, digits) << "\n"
             << "\nEdges:\n";
        // The number printed is the position in cylinders, the same one tube_index returns for the
        // incidence list and the tab labels, so the three can be matched.
        for (size_t k = 0; k < cylinders.size(); ++k)
            file << quill::format_helper("edge %*d : vertices %*d %*d, length %s\n", tube_width, static_cast<int>(k),
                                         vertex_width, cylinders[k].vertex0, vertex_width, cylinders[k].vertex1,
                                         format_length(cylinders[k].length, digits).c_str());
        file.close();
    }
    {
        text_file_t file(base_name + "-incidence.txt");
        file << "Vertex Connectivity:\n"
             << wrap(80,
                     "For each vertex, we give the list of incident edges in counterclockwise order, and the bend "
                     "angle for each vertex-edge pair.  The bend angle is positive if the spider arm is bent up, "
                     "negative if it's bent down.")
             << "\n\n";
        for (int i = 0; i < n; ++i) {
            const std::vector<int>& around = edge_mesh->neighbors[i];
            file << quill::format_helper("vertex %*d : degree %d\n", vertex_width, i, static_cast<int>(around.size()));
            for (const int j : around)
                file << quill::format_helper("  edge %*d, bend %6.1f\n", tube_width, tube_index(*this, i, j),
                                             degrees_tenths(bend_of(*this, i, j)));
            file << "\n";
        }
        file.close();
    }

    std::vector<boost::shared_ptr<part_t>> parts;
    // Both text files are complete by now, so they remain even when a spider too large for the
    // stock makes the layout throw.
    for (const octopus_spider_part_t& spider : make_octopus_spiders(*this)) parts.push_back(spider.part);
    layout_parts_on_stock(*props, parts, "-spiders", base_name, format);
}

}  // namespace edge_joinery
}  // namespace quillfab
