/*
 * Cuts the triangle tree with a plane and brings the result into a slice's own coordinates.
 * section_rings collects the segments, project_segments flattens them, and the chained rings are
 * then cleaned. The remaining functions measure the model along a direction and reject settings
 * that could not place slices.
 */
#include "fab/slicer/detail/plane_sections.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "fab/basics/abb_tree.h"
#include "fab/basics/plane.h"
#include "fab/polygon/boolean.h"
#include "fab/polygon/chain.h"

namespace quillfab {
namespace slicer {
namespace detail {

quill::Vector<double, 3> frame_column(const slice_t::frame_t& frame, int c)
{
    return quill::Vector<double, 3>(frame(0, c), frame(1, c), frame(2, c));
}

std::vector<segment_t<2>> project_segments(const slice_t::frame_t& frame, const std::vector<segment_t<3>>& segments)
{
    const quill::Vector<double, 3> x = frame_column(frame, 0);
    const quill::Vector<double, 3> y = frame_column(frame, 1);
    std::vector<segment_t<2>> flat;
    flat.reserve(segments.size());
    // The part of a point along the frame's third axis is dropped. The dot products are true plane
    // coordinates as long as the first two columns are perpendicular unit vectors.
    for (const segment_t<3>& s : segments) {
        segment_t<2> f;
        f.p0 = quill::Vector<double, 2>(s.p0.dot(x), s.p0.dot(y));
        f.p1 = quill::Vector<double, 2>(s.p1.dot(x), s.p1.dot(y));
        flat.push_back(f);
    }
    return flat;
}

part_t::ring_list_t segments_to_rings(const std::vector<segment_t<3>>& segments, const slice_t::frame_t& frame)
{
    const std::vector<segment_t<2>> flat = project_segments(frame, segments);
    return remove_self_intersections(lines_to_polygons<2>(flat));
}

bool section_rings(const abb_tree_t<3, 2>& tree, const plane_t& plane, const slice_t::frame_t& frame,
                   part_t::ring_list_t& rings)
{
    // Clearing first means a false result leaves no rings from an earlier call.
    rings.clear();
    std::vector<segment_t<3>> segments;
    tree.intersect_plane(plane, segments);
    if (segments.empty()) return false;
    rings = segments_to_rings(segments, frame);
    return true;
}

void normal_range(const abb_tree_t<3, 2>& tree, const quill::Vector<double, 3>& n, double& lo, double& hi)
{
    // Starting from an inverted range lets the first corner set both ends, which is why the two
    // tests below are separate. The results are distances if n has unit length.
    lo = std::numeric_limits<double>::infinity();
    hi = -std::numeric_limits<double>::infinity();
    for (uint64_t i = 0; i < tree.leaves.size(); ++i) {
        const triangle_t<3>& t = tree.leaves[i].primitive;
        for (const auto* p : {&t.p0, &t.p1, &t.p2}) {
            const double v = p->dot(n);
            if (v < lo) lo = v;
            if (v > hi) hi = v;
        }
    }
}

bool empty_tree_box(const abb_tree_t<3, 2>& tree)
{
    const box_t<3>& box = tree.box();
    for (int i = 0; i < 3; ++i)
        if (box.min[i] > box.max[i]) return true;
    return false;
}

void require_positive_spacing(const std::string& setting, double spacing)
{
    // NaN fails the first comparison and infinity the second.
    if (spacing > 0 && std::isfinite(spacing)) return;
    std::ostringstream text;
    text << setting << " must be a positive distance between slices, not " << spacing;
    throw std::invalid_argument(text.str());
}

void require_finite_values(const std::string& setting, const std::vector<double>& values)
{
    for (double v : values) {
        if (std::isfinite(v)) continue;
        std::ostringstream text;
        text << setting << " holds " << v << ", which is not a depth";
        throw std::invalid_argument(text.str());
    }
}

}  // namespace detail
}  // namespace slicer
}  // namespace quillfab
