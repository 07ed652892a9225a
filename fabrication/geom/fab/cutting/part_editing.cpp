// Boolean edits of a complete part and its thinness check. After an edit the
// part's conventions are restored: the largest outer ring first in the
// part's own colour and gap, every other ring green with no gap, and a
// split_part_error_t when the edit left several pieces.

#include <algorithm>
#include <utility>

#include <boost/make_shared.hpp>

#include "fab/cutting/part.h"
#include "fab/cutting/part_errors.h"
#include "fab/polygon/boolean.h"
#include "fab/polygon/detail/check.h"
#include "fab/polygon/offset.h"
#include "fab/polygon/polygon.h"
#include "fab/polygon/simplify.h"
#include "fab/polygon/split.h"

namespace quillfab {

namespace {

const part_t::color_t hole_color(0.0, 1.0, 0.0);

/// Gives every ring the outer colour and gap when it runs counter-clockwise,
/// green and no gap otherwise, moves the ring of largest signed area to the
/// front and records a split when more than one ring is outer.
void recolor(part_t& part, const part_t::color_t& outer_color, double outer_gap)
{
    const size_t n = part.polygons.size();
    part.colors.resize(n);
    part.gaps.resize(n);
    int outer_rings = 0;
    size_t largest = 0;
    double largest_area = 0;
    for (size_t j = 0; j < n; ++j) {
        const double area = signed_poly_area(part.polygons[j]);
        if (area > 0) {
            part.colors[j] = outer_color;
            part.gaps[j] = outer_gap;
            ++outer_rings;
        } else {
            part.colors[j] = hole_color;
            part.gaps[j] = 0;
        }
        if (j == 0 || area > largest_area) {
            largest = j;
            largest_area = area;
        }
    }
    std::swap(part.polygons[0], part.polygons[largest]);
    std::swap(part.colors[0], part.colors[largest]);
    std::swap(part.gaps[0], part.gaps[largest]);
    if (outer_rings > 1) part.errors.push_back(boost::make_shared<split_part_error_t>());
}

/// The rings of every piece whose net area reaches min_area, piece by piece.
part_t::ring_list_t pieces_of_area(const part_t::ring_list_t& rings, double min_area)
{
    part_t::ring_list_t kept;
    for (const boost::shared_ptr<part_t>& piece : make_parts(rings, 0, 0, 0))
        if (signed_poly_area(piece->polygons) >= min_area)
            kept.insert(kept.end(), piece->polygons.begin(), piece->polygons.end());
    return kept;
}

}  // namespace

void part_t::union_polygons(const ring_list_t& rings)
{
    POLYGON_CHECK("quillfab::part_t::union_polygons", !polygons.empty(), "polygons.size()");
    const color_t color0 = colors[0];
    const double gap0 = gaps[0];
    polygons = polygon_union(polygons, rings);
    if (!polygons.empty()) recolor(*this, color0, gap0);
    update_box();
}

void part_t::subtract_polygons(const ring_list_t& rings, double min_area)
{
    const char* const function = "quillfab::part_t::subtract_polygons";
    POLYGON_CHECK(function, !polygons.empty(), "polygons.size()");
    POLYGON_CHECK(function, signed_poly_area(polygons[0]) > 0, "signed_poly_area(polygons[0]) > 0");
    for (size_t k = 1; k < polygons.size(); ++k) {
        POLYGON_CHECK(function, signed_poly_area(polygons[k]) <= 0, "signed_poly_area(polygons[k]) <= 0");
        POLYGON_CHECK(function, colors[k] == hole_color, "colors[k]==Vec3(0,1,0)");
        POLYGON_CHECK(function, gaps[k] == 0, "gaps[k]==0");
    }
    const color_t color0 = colors[0];
    const double gap0 = gaps[0];
    polygons = polygon_difference(polygons, rings);
    if (min_area != 0) polygons = pieces_of_area(polygons, min_area);
    if (polygons.empty()) {
        colors.clear();
        gaps.clear();
        return;
    }
    recolor(*this, color0, gap0);
    // The box follows the rings: a stale box would misplace the part in a
    // layout and when it is plotted.
    update_box();
}

void part_t::set_region(const ring_list_t& outline, const ring_list_t& holes, const color_t& color, double gap)
{
    ring_list_t covered;
    for (ring_t ring : outline) {
        if (ring.size() < 3) continue;
        if (signed_poly_area(ring) < 0) std::reverse(ring.begin(), ring.end());
        covered.push_back(std::move(ring));
    }
    polygons = holes.empty() ? polygon_union(covered) : polygon_difference(polygon_union(covered), holes);
    if (polygons.empty()) {
        colors.clear();
        gaps.clear();
        return;
    }
    recolor(*this, color, gap);
    update_box();
}

void part_t::check_thinness(double width)
{
    const ring_list_t simplified = polygon_simplify(polygons, 1e-4);
    const ring_list_t moved_in = polygon_offset(simplified, -width, true);
    // Where the part is narrower than twice the width the moved edges cross
    // over and enclose loops of reversed orientation (winding -1).
    const ring_list_t loops = split_polygons(moved_in, -1);
    ring_list_t thin;
    for (ring_t loop : loops) {
        const double area = signed_poly_area(loop);
        if (!(std::fabs(area) > width * width / 10)) continue;
        if (area < 0) std::reverse(loop.begin(), loop.end());
        thin.push_back(std::move(loop));
    }
    ring_list_t regions = polygon_intersection(polygon_union(thin), polygons);
    if (!regions.empty()) errors.push_back(boost::make_shared<thin_part_error_t>(std::move(regions)));
}

}  // namespace quillfab
