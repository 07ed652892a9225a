/*
 * Draws, on each part, where the next slice's parts will sit. A bounding-box test picks the pairs,
 * the receiving part is shrunk once into a search tree, and clip_ring cuts the other part's rings
 * against that tree by flipping an inside flag at each crossing. Slices must come in stacking
 * order with their parts in one common frame, since rings are compared without a transform.
 */
#include "fab/slicer/outline.h"

#include <algorithm>
#include <random>

#include "fab/basics/abb_tree.h"
#include "fab/polygon/boolean.h"
#include "fab/polygon/offset.h"
#include "fab/polygon/polygon.h"
#include "fab/polygon/split.h"
#include "quill/Debug.h"

namespace quillfab {
namespace slicer {

namespace {

using vec2 = part_t::point_t;

const part_t::color_t kOutlineColor(1.0, 1.0, 0.0);

bool boxes_overlap(const box_t<2>& a, const box_t<2>& b)
{
    for (int i = 0; i < 2; ++i)
        if (a.min[i] > b.max[i] || b.min[i] > a.max[i]) return false;
    return true;
}

// The ring clipped to the region: the stretches of it inside, as open
// polylines in ring order, starting from the ring's last point.
std::vector<part_t::ring_t> clip_ring(const part_t::ring_t& ring, const abb_tree_t<2, 1>& region)
{
    std::vector<part_t::ring_t> lines;
    if (ring.empty()) return lines;
    // The walk begins with the closing edge, so the starting state is taken at the ring's last
    // point. A ring wholly inside gives one line that ends where it began.
    const bool start_inside = point_in_polygon_tree(region, ring.back());
    bool inside = start_inside;
    if (inside) lines.push_back({ring.back()});
    std::vector<ray_intersection_result_t<2>> hits;
    for (size_t k = 0; k < ring.size(); ++k) {
        const vec2& p = k == 0 ? ring.back() : ring[k - 1];
        const vec2& c = ring[k];
        hits.clear();
        region.ray_intersection(p, c, hits);
        // Each hit flips the state, so hits must run in order along the edge: entering at t = 0.2
        // and leaving at 0.7 draws just that stretch.
        std::sort(hits.begin(), hits.end(),
                  [](const ray_intersection_result_t<2>& a, const ray_intersection_result_t<2>& b) { return a.t < b.t; });
        for (const auto& hit : hits) {
            if (!inside) lines.emplace_back();
            lines.back().push_back(hit.point);
            inside = !inside;
        }
        if (inside) lines.back().push_back(c);
    }
    // A closed ring crosses the border an even number of times, so a differing end state means a
    // miscounted hit.
    if (inside != start_inside)
        quill::debug::assertion_failed("quillfab::slicer::outline", __FILE__, __LINE__, "inside==last_inside", nullptr);
    return lines;
}

}  // namespace

void outline(const std::vector<boost::shared_ptr<slice_t>>& slices, double margin)
{
    std::mt19937 random;  // default seed 5489
    for (size_t i = 0; i + 1 < slices.size(); ++i)
        for (const boost::shared_ptr<part_t>& A : slices[i]->parts) {
            boost::shared_ptr<abb_tree_t<2, 1>> region;
            for (const boost::shared_ptr<part_t>& B : slices[i + 1]->parts) {
                if (!boxes_overlap(A->box, B->box)) continue;
                // Built on the first overlap and reused for A's other partners.
                if (!region) {
                    const part_t::ring_list_t inner = polygon_intersection(
                        A->polygons, split_polygons(clamped_polygon_offset(A->polygons, -margin, 2), 0));
                    region = polygon_tree(inner);
                }
                const vec2 extent = part_extent(*B);
                const double J = std::max(extent[0], extent[1]) * 1e-6;
                // The ring is a copy, so the jitter leaves B's own polygons unchanged.
                for (part_t::ring_t ring : B->polygons) {
                    // Jitter keeps the ring's vertices off the region's edges.
                    for (vec2& p : ring)
                        for (int a = 0; a < 2; ++a) p[a] += random() * (1.0 / 4294967296.0) * 2 * J - J;
                    for (const part_t::ring_t& line : clip_ring(ring, *region)) A->add_raw_label(line, kOutlineColor);
                }
            }
        }
}

}  // namespace slicer
}  // namespace quillfab
