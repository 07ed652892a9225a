/*
 * Cuts a mesh by planes and turns each section that has material into a numbered slice. The public
 * slice overloads choose a spline path or none and hand over to slice_families, which checks the
 * spacings, builds the first stack and, for a waffle, appends a crossing family. Stacks and fins
 * share one pattern: place a plane, take its rings, skip it when nothing is left, and number the
 * slice by the count so far. Depths are measured from the origin along the plane's unit normal,
 * which the notching relies on.
 */
#include "fab/slicer/mesh_slicer.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <stdexcept>

#include "fab/common/prop_manager.h"
#include "fab/basics/abb_tree.h"
#include "fab/basics/bounding_box.h"
#include "fab/basics/plane.h"
#include "fab/polygon/boolean.h"
#include "fab/slicer/catmull_rom_tessellator.h"
#include "fab/slicer/detail/plane_sections.h"
#include "fab/slicer/spline_slices.h"

namespace quillfab {
namespace slicer {

namespace {

using vec3 = quill::Vector<double, 3>;
using vec2 = quill::Vector<double, 2>;
using detail::frame_column;

slice_t::frame_t frame_of_columns(const vec3& a, const vec3& b, const vec3& c)
{
    return slice_t::frame_t(a[0], b[0], c[0], a[1], b[1], c[1], a[2], b[2], c[2]);
}

// A unit vector perpendicular to the unit vector n.
vec3 perpendicular(const vec3& n)
{
    // The smallest component of a unit vector is at most 0.58 in size, so the axis chosen here is
    // never near parallel to n and the cross product cannot vanish. For n = (0, 0, 1) the tie
    // keeps index 0, and (0, 0, 1) x (1, 0, 0) gives (0, 1, 0).
    int smallest = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(n[i]) < std::fabs(n[smallest])) smallest = i;
    vec3 axis(0, 0, 0);
    axis[smallest] = 1;
    return n.cross(axis).unit_vector();
}

slice_list_t slice_families(const abb_tree_t<3, 2>& tree, const prop_manager& props, const slice_t::frame_t& frame,
                            const path_tessellator_t* path)
{
    const bool waffle = props.get_value_of<bool>("is_waffle");
    const double slice_depth = props.get_value_of<double>("slice_depth");
    const double slice_offset = props.get_value_of<double>("slice_offset");
    double waffle_depth = props.get_value_of<double>("waffle_depth");
    double waffle_offset = props.get_value_of<double>("waffle_offset");
    const int radial_slices = props.get_value_of<int>("radial_slices");
    const std::vector<double>& depths1 = props.get_value_of<std::vector<double>>("depths1");
    const std::vector<double>& depths2 = props.get_value_of<std::vector<double>>("depths2");
    // Infinity marks a waffle setting as not given; it then follows the first family's value. This
    // must happen before the spacing checks below, which would otherwise see the marker.
    const double unset = std::numeric_limits<double>::infinity();
    if (waffle_offset == unset) waffle_offset = slice_offset;
    if (waffle_depth == unset) waffle_depth = slice_depth;

    detail::require_finite_values("depths1", depths1);
    detail::require_finite_values("depths2", depths2);
    if (depths1.empty()) detail::require_positive_spacing("slice_depth", slice_depth);
    // A spline path takes precedence over radial fins, and both over a second planar stack. Only
    // the planar stack without listed depths has its spacing checked here, before any slicing is
    // done.
    const bool planar_second = !(path && path->has_path()) && radial_slices == 0;
    if (waffle && planar_second && depths2.empty()) detail::require_positive_spacing("waffle_depth", waffle_depth);

    slice_list_t slices = slice_stack(tree, waffle ? "Z" : "", frame, slice_depth, slice_offset, depths1, true, props);
    if (!waffle) return slices;

    slice_list_t second;
    if (path && path->has_path()) {
        second = slice_spline(tree, "Y", frame, waffle_depth, waffle_offset, depths2, *path, props);
    } else if (radial_slices != 0) {
        second = slice_radial(tree, props, "Y", frame, depths2);
    } else {
        // (x, normal, up): the second stack stands along the up direction
        // with the first normal as its y axis, a left-handed frame that the
        // notching reads by its determinant.
        const slice_t::frame_t swapped =
            frame_of_columns(frame_column(frame, 0), frame_column(frame, 2), frame_column(frame, 1));
        second = slice_stack(tree, "Y", swapped, waffle_depth, waffle_offset, depths2, false, props);
    }
    // The first family stays in front: the notching visits pairs in list order, and that order
    // decides which slice is slotted from which side.
    slices.insert(slices.end(), second.begin(), second.end());
    return slices;
}

}  // namespace

slice_list_t slice(const abb_tree_t<3, 2>& tree, const prop_manager& props, slice_t::frame_t frame)
{
    const std::vector<vec2>& control = props.get_value_of<std::vector<vec2>>("spline_points");
    // With fewer than two control points there is no curve to follow, so a waffle falls back to
    // radial fins or a second stack.
    if (control.size() >= 2) {
        const catmull_rom_tessellator_t path(&control, &frame);
        return slice_families(tree, props, frame, &path);
    }
    return slice_families(tree, props, frame, nullptr);
}

slice_list_t slice(const abb_tree_t<3, 2>& tree, const prop_manager& props, slice_t::frame_t frame,
                   const path_tessellator_t& path)
{
    return slice_families(tree, props, frame, &path);
}

slice_t::frame_t slice_frame(vec3 normal, vec3 up)
{
    const vec3 n = normal.unit_vector();
    // Removes the part of up along n. What remains is compared by squared length, so a remainder
    // shorter than 1e-4, from a parallel or a tiny up, is replaced. With normal (0, 0, 2) and up
    // (0, 1, 1), n is (0, 0, 1), u is (0, 1, 0) and u x n gives (1, 0, 0).
    vec3 u = up - n * n.dot(up);
    if (u.squared_length() < 1e-8) u = perpendicular(n);
    u = u.unit_vector();
    return frame_of_columns(u.cross(n), u, n);
}

slice_list_t slice_stack(const abb_tree_t<3, 2>& tree, const std::string& prefix, const slice_t::frame_t& frame,
                         double spacing, double offset, std::vector<double> depths, bool allow_symmetric,
                         const prop_manager& props)
{
    slice_list_t slices;
    if (detail::empty_tree_box(tree)) return slices;
    const vec3 n = frame_column(frame, 2);
    if (!depths.empty()) {
        // depths is the function's own copy, so sorting leaves the caller's list alone.
        std::sort(depths.begin(), depths.end());
    } else {
        detail::require_positive_spacing("the slice spacing", spacing);
        double lo, hi;
        detail::normal_range(tree, n, lo, hi);
        // For a range of 0 to 10, spacing 3 and no offset, m = 5 - 4.5 * 3 / 2 = -1.75; k then
        // runs from 1 to 3 and the planes lie at 1.25, 4.25 and 7.25. The symmetric case replaces
        // m altogether, so offset has no effect there.
        double m = (hi + lo) / 2 - (std::ceil((hi - lo) / spacing) + 0.5) * spacing / 2 + offset;
        if (allow_symmetric && props.get_value_of<bool>("symmetric"))
            m = n.dot(props.get_value_of<vec3>("radial_center"));
        // The slack of 1e-4 of a spacing keeps a plane that rounding has pushed just outside the
        // model's range.
        const double k0 = std::ceil((lo - m) / spacing - 1e-4);
        const double k1 = std::floor((hi - m) / spacing + 1e-4);
        for (double k = k0; k <= k1; ++k) depths.push_back(m + k * spacing);
    }
    part_t::ring_list_t rings;
    for (double h : depths) {
        plane_t plane;
        plane.x0 = n * h;
        plane.n = n;
        if (!detail::section_rings(tree, plane, frame, rings)) continue;
        // Numbering by the slices kept leaves no gaps: if the second of three depths misses the
        // model, the other two become 1 and 2.
        auto slice = make_slice(prefix, frame, int(slices.size()) + 1, h, rings, props);
        slice->station = h;
        slices.push_back(slice);
    }
    std::cerr << "slices = " << slices.size() << std::endl;
    return slices;
}

slice_list_t slice_radial(const abb_tree_t<3, 2>& tree, const prop_manager& props, const std::string& prefix,
                          const slice_t::frame_t& frame, const std::vector<double>& angles)
{
    const int count = props.get_value_of<int>("radial_slices");
    const double radial_offset = props.get_value_of<double>("radial_offset");
    const vec3 centre = props.get_value_of<vec3>("radial_center");
    const double stock_depth = props.get_value_of<double>("stock_depth");
    const double gap_spacing = props.get_value_of<double>("gap_spacing");
    const double gap_size = props.get_value_of<double>("gap_size");
    const double min_point_spacing = props.get_value_of<double>("min_point_spacing");

    const vec3 x = frame_column(frame, 0), y = frame_column(frame, 1), n = frame_column(frame, 2);
    const double step = 2 * M_PI / count;
    // Two fins of thickness d at an angle step apart touch where r * tan(step / 2) = d / 2. Four
    // fins give tan 45 degrees = 1 and a hub of d / 2. A single fin has no neighbour, and its step
    // of a full turn would divide by a tangent of about zero.
    double hub = count < 2 ? 0 : stock_depth / (2 * std::tan(step / 2));
    const int listed = static_cast<int>(angles.size());

    slice_list_t slices;
    part_t::ring_list_t rings;
    for (int i = 0; i < count; ++i) {
        double theta = i * step + radial_offset;
        if (!angles.empty()) {
            if (i >= listed) throw std::out_of_range("invalid vector<T> subscript");
            theta = angles[i];
            if (count > 1) {
                // Neighbours are taken in list order, wrapping at the ends, and the closer one
                // sets this fin's hub. For angles 0, 0.5 and 1.5 the middle fin has a gap of 0.5
                // and a hub of about 1.96 stock depths.
                const double next = std::fabs(theta - angles[(i + 1) % listed]);
                const double previous = std::fabs(theta - angles[(i - 1 + listed) % listed]);
                const double gap = std::min(next, previous);
                hub = stock_depth / (2 * std::tan(gap / 2));
            }
        }
        const vec3 r = std::cos(theta) * x + std::sin(theta) * y;
        const vec3 side = r.cross(n);
        const slice_t::frame_t fin_frame = frame_of_columns(r, n, side);
        plane_t plane;
        plane.x0 = centre;
        plane.n = side;
        if (!detail::section_rings(tree, plane, fin_frame, rings)) continue;

        // Cut away everything up to the hub, so fins of stock_depth do not
        // meet at the axis.
        const box_t<2> box = bounding_box<2>(rings);
        const double x0 = rings.empty() ? 0 : box.min[0], x1 = rings.empty() ? 0 : box.max[0];
        const double y0 = rings.empty() ? 0 : box.min[1], y1 = rings.empty() ? 0 : box.max[1];
        const double margin = 0.01 * std::max(x1 - x0, y1 - y0);
        // The fin's x axis points outwards along r, so cutting everything up to reach also removes
        // the half of the section beyond the axis. If reach lies left of the widened box there is
        // nothing to cut, and the rectangle would be inside out. The margin keeps its other sides
        // clear of the outline.
        const double reach = centre.dot(r) + hub;
        polygon_set_t cut_away;
        if (reach >= x0 - margin)
            cut_away.push_back({vec2(x0 - margin, y0 - margin), vec2(reach, y0 - margin), vec2(reach, y1 + margin),
                                vec2(x0 - margin, y1 + margin)});
        part_t::ring_list_t kept;
        for (const auto& part : make_parts(rings, gap_spacing, gap_size, min_point_spacing)) {
            const polygon_set_t rest = polygon_difference(part->polygons, cut_away);
            kept.insert(kept.end(), rest.begin(), rest.end());
        }
        if (kept.empty()) continue;
        // centre.dot(side) is the plane's distance from the origin along its own normal, the same
        // measure as h in a stack; the angle goes into station instead.
        auto slice = make_slice(prefix, fin_frame, int(slices.size()) + 1, centre.dot(side), kept, props);
        slice->station = theta;
        slices.push_back(slice);
    }
    std::cerr << "radial slices = " << slices.size() << std::endl;
    return slices;
}

}  // namespace slicer
}  // namespace quillfab
