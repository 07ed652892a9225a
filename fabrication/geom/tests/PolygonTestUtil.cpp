/*
 * Builds test rings and judges the rings that polygon operations give back. The random shapes draw
 * from one engine held by RingSource, so each call shifts what later calls return. The orientation
 * check counts by ray crossings how many other rings surround a probe vertex and compares that
 * parity with the sign of the ring's area.
 */
#include "PolygonTestUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace polytest {

polygon_t rectangle(const Vec2& lo, const Vec2& hi)
{
    return {lo, Vec2(hi[0], lo[1]), hi, Vec2(lo[0], hi[1])};
}

polygon_t reversed(const polygon_t& ring)
{
    return polygon_t(ring.rbegin(), ring.rend());
}

polygon_t RingSource::monotone(int n, const Vec2& lo, const Vec2& hi)
{
    std::vector<double> xs;
    for (int i = 0; i < n - 2; ++i) xs.push_back(uniform(lo[0], hi[0]));
    std::sort(xs.begin(), xs.end());
    const double mid = (lo[1] + hi[1]) / 2;
    polygon_t lower{Vec2(lo[0], mid)};
    polygon_t upper;
    for (double x : xs) {
        // Lower points stay below mid and upper ones at or above it, so the chains cannot cross.
        // If one chain gets no points, the ring closes along the mid line.
        if (integer(0, 1))
            lower.push_back(Vec2(x, uniform(lo[1], mid)));
        else
            upper.push_back(Vec2(x, uniform(mid, hi[1])));
    }
    lower.push_back(Vec2(hi[0], mid));
    lower.insert(lower.end(), upper.rbegin(), upper.rend());
    return lower;
}

polygon_t RingSource::star(int n, const Vec2& centre, double r)
{
    // Angles spread so that no gap reaches half a turn: the centre stays in
    // the ring's kernel and the ring counter-clockwise.
    polygon_t ring;
    for (int i = 0; i < n; ++i) {
        // Jitter below 0.4 of a step keeps the angles in order and each gap under 1.4 steps, which
        // is 168 degrees for n = 3.
        const double a = 2 * M_PI * (i + uniform(0, 0.4)) / n;
        const double radius = uniform(r / 4, r);
        ring.push_back(centre + radius * Vec2(std::cos(a), std::sin(a)));
    }
    return ring;
}

polygon_t RingSource::orthogonal(int n, const Vec2& lo, int height)
{
    polygon_t ring{lo, lo + Vec2(double(n), 0.0)};
    // Columns run right to left, each adding its two top corners. With lo = (0, 0), n = 2 and
    // heights 1 then 2: (0,0) (2,0) (2,1) (1,1) (1,2) (0,2).
    for (int c = n - 1; c >= 0; --c) {
        const double h = integer(1, height);
        ring.push_back(lo + Vec2(double(c + 1), h));
        ring.push_back(lo + Vec2(double(c), h));
    }
    // Equal neighbouring heights would repeat a point; they leave a
    // straight-on vertex instead, which the splitting takes like any other.
    ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
    return ring;
}

polygon_t RingSource::any(double size)
{
    switch (integer(0, 2)) {
    case 0: {
        const Vec2 lo(uniform(0, size / 2), uniform(0, size / 2));
        return monotone(integer(3, 16), lo, lo + Vec2(uniform(size / 4, size / 2), uniform(size / 4, size / 2)));
    }
    case 1:
        return star(integer(3, 16), Vec2(uniform(size / 4, 3 * size / 4), uniform(size / 4, 3 * size / 4)), size / 3);
    default: {
        const int n = integer(1, 8);
        const double unit = size / 12;
        // Whole numbers until the common scaling, so separate rings of one size can share exact
        // lines. The farthest column ends at 3 + 8 = 11 of 12 units.
        polygon_t ring = orthogonal(n, Vec2(double(integer(0, 3)), double(integer(0, 3))), 6);
        for (Vec2& p : ring) p *= unit;
        return ring;
    }
    }
}

namespace {

/// Crossing parity of a horizontal ray (pnpoly): exact enough for points very
/// near an edge, unlike a long slanted test ray.
bool crosses_odd(const polygon_t& ring, const Vec2& p)
{
    bool odd = false;
    const size_t n = ring.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2& a = ring[i];
        const Vec2& b = ring[j];
        // A vertex level with p counts as not above it, so a ray through a vertex is not counted
        // twice where the ring crosses. Horizontal edges fail the first test, which also keeps the
        // divisor nonzero.
        if ((a[1] > p[1]) != (b[1] > p[1]) && p[0] < (b[0] - a[0]) * (p[1] - a[1]) / (b[1] - a[1]) + a[0]) odd = !odd;
    }
    return odd;
}

}  // namespace

::testing::AssertionResult properly_oriented(const polygon_set_t& result, double size)
{
    for (size_t k = 0; k < result.size(); ++k) {
        // Slivers as thin as the jitter have no reliable inside.
        if (std::fabs(quillfab::signed_poly_area(result[k])) < 1e-7 * size * size) continue;
        polygon_set_t others;
        for (size_t j = 0; j < result.size(); ++j)
            if (j != k) others.push_back(result[j]);
        const polygon_t& ring = result[k];
        // A vertex touching another ring would make the parity arbitrary, so the search keeps the
        // one with most clearance.
        Vec2 probe = ring[0];
        double clearance = quillfab::polygon_distance<2>(others, probe);
        for (const Vec2& p : ring) {
            const double c = quillfab::polygon_distance<2>(others, p);
            if (c > clearance) {
                clearance = c;
                probe = p;
            }
        }
        if (clearance < 1e-9 * size) continue;  // touches every other ring: no probe
        int around = 0;
        for (const polygon_t& other : others) around += crosses_odd(other, probe);
        const double area = quillfab::signed_poly_area(ring);
        // An outer ring lies in 0 others and needs positive area, its hole in 1 and needs
        // negative, an island in that hole in 2 and positive again.
        if ((around % 2 == 0) != (area > 0))
            return ::testing::AssertionFailure() << "ring " << k << " of " << result.size() << " has signed area "
                                                 << area << " inside " << around << " other rings";
    }
    return ::testing::AssertionSuccess();
}

bool identical(const polygon_set_t& a, const polygon_set_t& b)
{
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (a[k].size() != b[k].size()) return false;
        // Comparing bytes tells 0.0 from -0.0, which == would not.
        for (size_t i = 0; i < a[k].size(); ++i)
            if (std::memcmp(a[k][i].data(), b[k][i].data(), 2 * sizeof(double)) != 0) return false;
    }
    return true;
}

}  // namespace polytest
