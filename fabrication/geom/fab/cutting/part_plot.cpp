/*
 * Walks a ring edge by edge with a running remainder of dash or gap length, and thins a polyline
 * by distance from the last point kept. The functions share no state, so each dash can be thinned
 * separately.
 */
#include "fab/cutting/part_plot.h"

#include <algorithm>
#include <utility>

#include "fab/polygon/detail/check.h"

namespace quillfab {

namespace {

using point_t = quill::Vector<double, 2>;

}  // namespace

std::vector<std::vector<point_t>> split_poly(std::vector<point_t> ring, double on_length, double gap_length)
{
    std::vector<std::vector<point_t>> dashes;
    if (ring.empty()) return dashes;
    if (!(gap_length > 0)) {
        ring.push_back(ring.front());
        dashes.push_back(std::move(ring));
        return dashes;
    }
    const double a = on_length > 0 ? on_length : 0.0, b = gap_length;
    point_t current = ring.back();
    dashes.push_back({current});
    bool drawing = true;
    double remaining = a;
    for (const point_t& p : ring) {
        for (;;) {
            const double d = (p - current).length();
            // The remainder carries over corners. On a 4 by 4 square with 3 drawn and 1 left out,
            // the gap ends exactly at the first corner: remaining becomes 0 there, and the next
            // edge starts by opening a new dash at that corner.
            if (!(remaining < d)) break;
            const point_t next = current + (p - current) * (remaining / d);
            if (next == current && remaining > 0) break;  // the step is below rounding: the edge ends here
            current = next;
            if (drawing) {
                dashes.back().push_back(current);
                remaining = b;
            } else {
                dashes.push_back({current});
                remaining = a;
            }
            drawing = !drawing;
        }
        if (drawing) dashes.back().push_back(p);
        // Never below 0: a step lost to rounding must not turn the walk back.
        remaining = std::max(remaining - (p - current).length(), 0.0);
        current = p;
    }
    return dashes;
}

std::vector<point_t> thin_poly(const std::vector<point_t>& poly, double min_spacing)
{
    POLYGON_CHECK("quillfab::thin_poly", !poly.empty(), "poly.size()");
    std::vector<point_t> kept{poly.front()};
    // Only points between the ends are tested. The last is added regardless, so it may lie closer:
    // x = 0, 1, 2, 3 with spacing 2 gives 0, 2, 3.
    for (size_t i = 1; i + 1 < poly.size(); ++i)
        if ((poly[i] - kept.back()).length() >= min_spacing) kept.push_back(poly[i]);
    kept.push_back(poly.back());
    return kept;
}

}  // namespace quillfab
