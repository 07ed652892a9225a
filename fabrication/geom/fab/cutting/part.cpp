/*
 * Sorts loose rings into parts and keeps each part's parallel lists and box consistent. make_parts
 * finds every ring's parent by area and containment, turns nesting depth into outer or hole, and
 * installs each outer ring before its holes, so ring 0 is the outer line. polygons, colors and
 * gaps share one index and grow together in install_polygon. Whatever moves or adds ring points
 * must end in update_box, because rot and part_extent read the stored box.
 */
#include "fab/cutting/part.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "fab/basics/error.h"
#include "fab/polygon/detail/check.h"
#include "fab/polygon/polygon.h"

namespace quillfab {

namespace {

const part_t::color_t outer_color(0.0, 0.0, 1.0);
const part_t::color_t hole_color(0.0, 1.0, 0.0);
const part_t::color_t label_color(1.0, 0.0, 0.0);

/// Per ring, the index of the smallest strictly larger ring holding it, or -1.
std::vector<int> ring_parents(const part_t::ring_list_t& rings, const std::vector<double>& areas)
{
    const int n = static_cast<int>(rings.size());
    std::vector<int> parent(n, -1);
    for (int j = 0; j < n; ++j) {
        const quill::RawArray<const part_t::point_t> inner(rings[j].data(), rings[j].size());
        for (int k = 0; k < n; ++k) {
            // Demanding a strictly larger area rules out the ring itself and makes parent chains
            // free of cycles. Two identical rings therefore never become each other's parent.
            if (!(std::fabs(areas[k]) > std::fabs(areas[j]))) continue;
            // Keeps the tightest holder found so far: for nested areas 100, 25 and 4, the ring of
            // 4 ends with the ring of 25 as parent, not that of 100.
            if (parent[j] >= 0 && !(std::fabs(areas[k]) < std::fabs(areas[parent[j]]))) continue;
            if (poly_is_inside(inner, quill::RawArray<const part_t::point_t>(rings[k].data(), rings[k].size())))
                parent[j] = k;
        }
    }
    return parent;
}

/// Per ring, 0 at even nesting depth (outer rings) and 1 at odd depth (holes).
std::vector<int> depth_parities(const std::vector<int>& parent)
{
    const size_t n = parent.size();
    // -1 marks a depth not yet known; the roots get 0 first and the rounds below spread outwards
    // from them.
    std::vector<int> parity(n, -1);
    for (size_t j = 0; j < n; ++j)
        if (parent[j] < 0) parity[j] = 0;
    // A parent may come later in the list than its child, so one pass may settle just one more
    // level. A chain holds at most n rings, so n rounds reach all of them. Nested areas 100, 25, 4
    // end as 0, 1, 0.
    for (size_t round = 0; round < n; ++round)
        for (size_t j = 0; j < n; ++j)
            if (parent[j] >= 0 && parity[parent[j]] >= 0) parity[j] = parity[parent[j]] == 0 ? 1 : 0;
    return parity;
}

void reverse_if(part_t::ring_t& ring, bool flip)
{
    if (flip) std::reverse(ring.begin(), ring.end());
}

}  // namespace

part_t::part_t(double gap_spacing_, double min_point_spacing_)
    : gap_spacing(gap_spacing_), min_point_spacing(min_point_spacing_)
{
}

part_t::~part_t() = default;

void part_t::install_polygon(const ring_t& ring, const color_t& color, double gap)
{
    // The colour is tested before the size, so a red ring fails even when it is too short to be
    // added.
    POLYGON_CHECK("quillfab::part_t::install_polygon", color != label_color, "color != Vec3(1,0,0)");
    if (ring.size() < 3) return;
    polygons.push_back(ring);
    colors.push_back(color);
    gaps.push_back(gap);
    update_box();
}

void part_t::add_raw_label(const ring_t& polyline, const color_t& color)
{
    labels.push_back(polyline);
    label_colors.push_back(color);
}

void part_t::rot(double angle)
{
    rotate_part(*this, angle, (box.min + box.max) * 0.5);
}

void part_t::update_box()
{
    // Starting again from an empty box lets the bounds shrink as well as grow after an edit or
    // rotation.
    box = box_t<2>();
    for (const ring_t& ring : polygons)
        for (const point_t& p : ring)
            for (int i = 0; i < 2; ++i) {
                box.min[i] = std::min(box.min[i], p[i]);
                box.max[i] = std::max(box.max[i], p[i]);
            }
}

void rotate_part(part_t& part, double angle, const part_t::point_t& centre)
{
    const double c = std::cos(angle), s = std::sin(angle);
    auto turn = [&](part_t::ring_t& line) {
        for (part_t::point_t& p : line) {
            // The offset is copied before p is overwritten, so both new coordinates come from the
            // old point. A quarter turn about (2,1) takes (4,2) to (1,3).
            const part_t::point_t d = p - centre;
            p = centre + part_t::point_t(c * d[0] - s * d[1], s * d[0] + c * d[1]);
        }
    };
    for (part_t::ring_t& ring : part.polygons) turn(ring);
    for (part_t::ring_t& label : part.labels) turn(label);
    part.update_box();
}

part_t::point_t part_extent(const part_t& part)
{
    part_t::point_t e;
    for (int i = 0; i < 2; ++i) e[i] = part.box.max[i] >= part.box.min[i] ? part.box.max[i] - part.box.min[i] : 0.0;
    return e;
}

part_list_t make_parts(part_t::ring_list_t rings, double gap_spacing, double gap_size, double min_point_spacing)
{
    // Must precede the area and parent lists, which refer to rings by index.
    rings.erase(std::remove_if(rings.begin(), rings.end(),
                               [](const part_t::ring_t& r) { return signed_poly_area(r) == 0; }),
                rings.end());
    std::vector<double> areas;
    for (const part_t::ring_t& r : rings) areas.push_back(signed_poly_area(r));
    const std::vector<int> parent = ring_parents(rings, areas);
    const std::vector<int> parity = depth_parities(parent);

    part_list_t parts;
    for (size_t j = 0; j < rings.size(); ++j) {
        if (parity[j] != 0) continue;
        boost::shared_ptr<part_t> part(new part_t(gap_spacing, min_point_spacing));
        // areas keeps the signs from before any reversal. That holds up because a ring is turned
        // at most once, either as an outer ring or as the hole of its single parent.
        reverse_if(rings[j], areas[j] < 0);
        part->install_polygon(rings[j], outer_color, gap_size);
        for (size_t k = 0; k < rings.size(); ++k) {
            // Takes direct children only; an island inside a hole has even depth and becomes a
            // part of its own.
            if (parent[k] != static_cast<int>(j)) continue;
            reverse_if(rings[k], areas[k] > 0);
            part->install_polygon(rings[k], hole_color, 0);
        }
        if (!part->polygons.empty()) parts.push_back(part);
    }
    return parts;
}

part_list_t make_parts_like(const boost::shared_ptr<part_t>& model, const part_t::ring_list_t& rings)
{
    if (model->gaps.empty()) throw std::out_of_range("invalid vector<T> subscript");
    return make_parts(rings, model->gap_spacing, model->gaps[0], model->min_point_spacing);
}

double part_best_rot(part_t::ring_t ring)
{
    // Also a ceiling: a box of area 1e8 or more is never chosen, which leaves the result at 0.
    double best_area = 1e8, result = 0;
    for (int i = 0; i <= 18; ++i) {
        const double angle = 10.0 * i;
        // A fresh trial for each angle starts from the unturned ring, so rounding does not build
        // up over the turns.
        part_t trial(0, 0);
        trial.install_polygon(ring, part_t::color_t(0.0, 0.0, 0.0), 0);
        trial.rot(angle);
        const part_t::point_t e = part_extent(trial);
        // The strict comparison keeps the earliest angle among equal areas. A box 2 wide and 4
        // high is passed over, however small its area.
        if (best_area > e[0] * e[1] && e[0] >= e[1]) {
            best_area = e[0] * e[1];
            result = angle;
        }
    }
    return result;
}

}  // namespace quillfab
