/*
 * Cuts a mesh with planes standing across a path. The path is tessellated into short straight
 * steps, each step adds its planes to one map keyed by arc length, and the map is then walked in
 * ascending order to make the slices. Each step covers only its own stretch of arc length, except
 * that the first and last also reach beyond the path's ends.
 */
#include "fab/slicer/spline_slices.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "fab/common/prop_manager.h"
#include "fab/basics/abb_tree.h"
#include "fab/slicer/detail/plane_sections.h"
#include "fab/slicer/path_tessellator.h"
#include "quill/Debug.h"

namespace quillfab {
namespace slicer {

using vec3 = quill::Vector<double, 3>;

void add_spline_planes(spline_plane_map_t& planes, const box_t<3>& box, const vec3& start, const vec3& end,
                       double at_start, double& lo, double& hi, double spacing, double offset,
                       const std::vector<double>& arc_lengths)
{
    const vec3 d = end - start;
    const double length = d.length();
    // A step without length has no direction to divide out; the window is left as it was.
    if (length == 0) return;
    const vec3 u = d / length;
    // The range of u . p over the box: per axis the corner that lowers it.
    double b0 = 0, b1 = 0;
    for (int i = 0; i < 3; ++i) {
        b0 += u[i] * (u[i] >= 0 ? box.min[i] : box.max[i]);
        b1 += u[i] * (u[i] >= 0 ? box.max[i] : box.min[i]);
    }
    // Turns u . p into arc length along this step's line. With start (2, 0, 0), u along x and
    // at_start 5, shift is 3, and a box from x = 0 to 10 covers arc lengths 3 to 13.
    const double shift = at_start - start.dot(u);
    lo = std::max(lo, shift + b0);
    hi = std::min(hi, shift + b1);
    if (lo > hi) return;

    auto add = [&](double c) {
        plane_t plane;
        plane.x0 = start + (c - at_start) * u;
        plane.n = u;
        planes.emplace(c, plane);
    };
    if (!arc_lengths.empty()) {
        for (double c : arc_lengths)
            if (c >= lo - 1e-6 && c <= hi + 1e-6) add(c);
        return;
    }
    // The 1e-8 keeps a lattice plane that rounding puts just outside the window. For a window of
    // 10 to 30, spacing 10 and offset 2.5, k runs from 1 to 2 and gives planes at 12.5 and 22.5.
    const double k0 = std::ceil((lo - offset) / spacing - 1e-8);
    const double k1 = std::floor((hi - offset) / spacing + 1e-8);
    // Two steps meeting at a joint compute a plane there by this same expression, so the keys are
    // identical and the map holds it once.
    for (double k = k0; k <= k1; ++k) add(k * spacing + offset);
}

std::vector<boost::shared_ptr<slice_t>> slice_spline(const abb_tree_t<3, 2>& tree, const std::string& prefix,
                                                     const slice_t::frame_t& frame, double spacing, double offset,
                                                     std::vector<double> arc_lengths,
                                                     const path_tessellator_t& path, const prop_manager& props)
{
    std::sort(arc_lengths.begin(), arc_lengths.end());
    double step;
    if (arc_lengths.empty()) {
        detail::require_positive_spacing("waffle_depth", spacing);
        step = spacing / 10;
    } else {
        // With listed arc lengths the spacing is not checked, and the step comes from the stock
        // instead.
        step = props.get_value_of<double>("stock_depth") / 10;
    }
    std::vector<vec3> points;
    path.tessellate(step, points);
    if (!(points.size() > 4))
        quill::debug::assertion_failed("quillfab::slicer::slice_spline", __FILE__, __LINE__, "points.size()>4",
                                       nullptr);

    // Arc length is measured along the chords: steps of 3 and 4 give 0, 3 and 7.
    std::vector<double> along(points.size(), 0.0);
    for (size_t j = 1; j < points.size(); ++j) along[j] = along[j - 1] + (points[j] - points[j - 1]).length();

    spline_plane_map_t planes;
    const size_t last = points.size() - 2;
    for (size_t j = 0; j <= last; ++j) {
        // The open ends extend the first and last steps in a straight line as far as the box
        // reaches, so a station can be negative or exceed the path's length.
        double lo = j == 0 ? -1e10 : along[j];
        double hi = j == last ? 1e10 : along[j + 1];
        add_spline_planes(planes, tree.box(), points[j], points[j + 1], along[j], lo, hi, spacing, offset,
                          arc_lengths);
    }

    const vec3 n = detail::frame_column(frame, 2);
    std::vector<boost::shared_ptr<slice_t>> slices;
    // Starts far away so that the first plane is not taken for a neighbour of an earlier one.
    vec3 kept(1e10, 0, 0);
    part_t::ring_list_t rings;
    for (const auto& entry : planes) {
        const plane_t& plane = entry.second;
        // Planes of neighbouring steps that land next to each other make one
        // slice; the squared distance is held against a tenth of the spacing.
        if ((plane.x0 - kept).squared_length() < spacing / 10) continue;
        // Set before the section is taken, so a plane that misses the mesh still suppresses its
        // close neighbours.
        kept = plane.x0;
        const vec3 q = plane.n;
        // The columns n, y, q are orthonormal only where the path runs perpendicular to n. For n =
        // (0, 0, 1) and q = (1, 0, 0), y is (0, -1, 0), and n x y gives q back.
        const vec3 y = q.cross(n);
        const slice_t::frame_t slice_frame(n[0], y[0], q[0], n[1], y[1], q[1], n[2], y[2], q[2]);
        if (!detail::section_rings(tree, plane, slice_frame, rings)) continue;
        // Numbered by the slices made so far, so planes without a section leave no gap in the
        // names.
        auto slice = make_slice(prefix, slice_frame, int(slices.size()) + 1, q.dot(plane.x0), rings, props);
        slice->station = entry.first;
        slices.push_back(slice);
    }
    std::cerr << "spline slices = " << slices.size() << std::endl;
    return slices;
}

}  // namespace slicer
}  // namespace quillfab
