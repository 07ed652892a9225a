/*
 * Reduces each boolean operation to one split of a combined ring set by winding number. The
 * operations differ in how they prepare the rings and in the threshold: a region is kept where its
 * winding exceeds the number passed to the splitter. Subtracted rings are reversed so that they
 * count negatively, and the rectangle erosion builds one hexagon per edge and hands them to the
 * difference.
 */
#include "fab/polygon/boolean.h"

#include <algorithm>

#include "fab/polygon/split.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

using Vec2 = quill::Vector<double, 2>;

polygon_set_t concatenated(const polygon_set_t& a, const polygon_set_t& b)
{
    polygon_set_t all(a);
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

/// The region the rectangle [-a, a] x [-f, f] sweeps along the edge l-r, as a
/// counter-clockwise hexagon; l is the end with the smaller x.
polygon_t swept_rectangle(const Vec2& l, const Vec2& r, double a, double f)
{
    const double lx = l[0], ly = l[1], rx = r[0], ry = r[1];
    // A rising edge from (0,0) to (4,2) with a = f = 1 gives (-1,-1), (1,-1), (5,1), (5,3), (3,3),
    // (-1,1). Level edges take the other branch.
    if (ly < ry)
        return {Vec2(lx - a, ly - f), Vec2(lx + a, ly - f), Vec2(rx + a, ry - f),
                Vec2(rx + a, ry + f), Vec2(rx - a, ry + f), Vec2(lx - a, ly + f)};
    return {Vec2(lx - a, ly + f), Vec2(lx - a, ly - f), Vec2(rx - a, ry - f),
            Vec2(rx + a, ry - f), Vec2(rx + a, ry + f), Vec2(lx + a, ly + f)};
}

}  // namespace

polygon_set_t polygon_union(const polygon_set_t& a, const polygon_set_t& b)
{
    return split_polygons(concatenated(a, b), 0);
}

polygon_set_t polygon_union(const polygon_set_t& a)
{
    return split_polygons(a, 0);
}

polygon_set_t polygon_intersection(const polygon_set_t& a, const polygon_set_t& b)
{
    // Without this exit, overlaps inside the one non-empty set would reach winding 2 and be
    // returned.
    if (a.empty() || b.empty()) return polygon_set_t();
    return split_polygons(concatenated(a, b), 1);
}

polygon_set_t polygon_difference(const polygon_set_t& a, const polygon_set_t& b)
{
    polygon_set_t all(a);
    // Where a covers a point once, one reversed ring brings the winding to 0 and removes it.
    for (const polygon_t& poly : b) all.emplace_back(poly.rbegin(), poly.rend());
    return split_polygons(std::move(all), 0);
}

polygon_set_t remove_self_intersections(const polygon_set_t& a)
{
    return split_polygons_parity(a, 0);
}

polygon_set_t minkowski_minus_rectangle(const polygon_set_t& polys, const Vec2& size)
{
    const double a = size[0] / 2;
    const double f = size[1] / 2;
    polygon_set_t to_subtract;
    size_t count = 0;
    for (const polygon_t& poly : polys) {
        const size_t n = poly.size();
        count += n;
        for (size_t k = 0; k < n; ++k) {
            const Vec2& p = poly[k == 0 ? n - 1 : k - 1];
            const Vec2& q = poly[k];
            const bool p_left = p[0] <= q[0];
            to_subtract.push_back(swept_rectangle(p_left ? p : q, p_left ? q : p, a, f));
        }
    }
    QUILL_ASSERT("quillfab::minkowski_minus_rectangle", count == to_subtract.size());
    return polygon_difference(polys, to_subtract);
}

}  // namespace quillfab
