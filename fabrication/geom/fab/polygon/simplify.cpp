#include "fab/polygon/simplify.h"

#include <algorithm>
#include <cmath>

namespace quillfab {

namespace {

using Vec2 = quill::Vector<double, 2>;

/// The points whose unit directions in and out differ by more than tol;
/// neighbours are taken from the ring as it was before the pass.
polygon_t turning_points(const polygon_t& ring, double tol)
{
    const int m = static_cast<int>(ring.size());
    polygon_t kept;
    for (int i = 0; i < m; ++i) {
        const Vec2& prev = ring[i == 0 ? m - 1 : i - 1];
        const Vec2& next = ring[(i + 1) % m];
        const Vec2 din = (ring[i] - prev).unit_vector();
        const Vec2 dout = (next - ring[i]).unit_vector();
        if ((dout - din).squared_length() > tol * tol) kept.push_back(ring[i]);
    }
    return kept;
}

/// The points at least min_edge from the point before them in the list,
/// whether or not that one is kept.
polygon_t spaced_points(const polygon_t& ring, double min_edge)
{
    const int t = static_cast<int>(ring.size());
    polygon_t kept;
    for (int k = 0; k < t; ++k)
        if ((ring[k] - ring[k == 0 ? t - 1 : k - 1]).squared_length() >= min_edge * min_edge) kept.push_back(ring[k]);
    return kept;
}

}  // namespace

polygon_t polygon_simplify(quill::RawArray<const Vec2> points, double tol)
{
    polygon_t result(points.begin(), points.end());
    double size = 0;
    if (!result.empty()) {
        Vec2 lo = result[0], hi = result[0];
        for (const Vec2& p : result)
            for (int a = 0; a < 2; ++a) {
                lo[a] = std::min(lo[a], p[a]);
                hi[a] = std::max(hi[a], p[a]);
            }
        size = std::max(hi[0] - lo[0], hi[1] - lo[1]);
    }
    for (;;) {
        const polygon_t turning = turning_points(result, tol);
        result = spaced_points(turning, size * tol);
        if (result.size() == turning.size()) return result;
    }
}

polygon_set_t polygon_simplify(const polygon_set_t& polys, double tol)
{
    polygon_set_t result;
    result.reserve(polys.size());
    double total = 0;
    for (const polygon_t& poly : polys) {
        result.push_back(polygon_simplify(quill::RawArray<const Vec2>(poly.data(), static_cast<int>(poly.size())), tol));
        total += signed_poly_area(result.back());
    }
    for (int k = static_cast<int>(result.size()) - 1; k >= 0; --k) {
        if (tol * tol * std::fabs(total) >= std::fabs(signed_poly_area(result[k]))) {
            if (k + 1 < static_cast<int>(result.size())) result[k] = std::move(result.back());
            result.pop_back();
        }
    }
    return result;
}

}  // namespace quillfab
