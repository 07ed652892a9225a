/*
 * Triangulates closed polygons, given as one ring or as index loops over shared points, by turning
 * their sides into constraints for constrained_delaunay. That call appends crossings to the points
 * and replaces cut sides by their pieces, so the result is built only after it. The loop form then
 * filters the triangles by parity; the single ring keeps them as returned.
 */
#include "fab/triangulation/delaunay_polygon.h"

#include "fab/triangulation/constrained_delaunay.h"

#include <stdexcept>
#include <vector>

namespace quill {

namespace {

PolygonTriangulation triangulation_of(const std::vector<Vector<double, 2>>& points,
                                      const std::vector<Vector<int, 3>>& triangles,
                                      const std::vector<Vector<int, 2>>& sides)
{
    Array<Vector<int, 3>> elements(static_cast<int>(triangles.size()));
    for (size_t t = 0; t < triangles.size(); ++t)
        elements[static_cast<int>(t)] = triangles[t];
    Array<Vector<double, 2>> X(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        X[static_cast<int>(i)] = points[i];
    Array<Vector<int, 2>> segments(static_cast<int>(sides.size()));
    for (size_t s = 0; s < sides.size(); ++s)
        segments[static_cast<int>(s)] = sides[s];
    return PolygonTriangulation(make_ref<TriangleMesh>(elements), X, segments);
}

/// Even-odd: whether a ray from c towards +x crosses the sides an odd number
/// of times.
bool inside_sides(const Vector<double, 2>& c, const std::vector<Vector<double, 2>>& points,
                  const std::vector<Vector<int, 2>>& sides)
{
    bool inside = false;
    for (const Vector<int, 2>& s : sides) {
        const Vector<double, 2>& a = points[s[0]];
        const Vector<double, 2>& b = points[s[1]];
        // An end at c's height counts as below, so a ray through a corner between two rising sides
        // counts one crossing, not two. Level sides are skipped, which keeps the divisor from
        // being zero. For a = (0, 0), b = (2, 4), c = (0, 1), x is 0.5 and the parity flips.
        if ((a.y() > c.y()) != (b.y() > c.y())) {
            const double x = a.x() + (c.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
            if (x > c.x())
                inside = !inside;
        }
    }
    return inside;
}

}  // namespace

PolygonTriangulation delaunay_polygon(const Array<Vector<double, 2>>& polygon_points,
                                      const std::vector<std::vector<int>>& polygons, double max_area,
                                      double min_angle, bool refine)
{
    if (max_area != 0 || min_angle != 0 || refine)
        throw std::invalid_argument("delaunay_polygon: refinement is not available");
    std::vector<Vector<double, 2>> points(polygon_points.begin(), polygon_points.end());
    std::vector<Vector<int, 2>> sides;
    for (const std::vector<int>& loop : polygons) {
        const int n = static_cast<int>(loop.size());
        // Indices are checked before short loops are skipped, so a bad index throws even in a loop
        // of two.
        for (const int i : loop) {
            if (i < 0 || i >= static_cast<int>(points.size()))
                throw std::invalid_argument("delaunay_polygon: loop index outside the points");
        }
        if (n < 3)
            continue;
        for (int i = 0; i < n; ++i)
            sides.emplace_back(loop[i], loop[(i + 1) % n]);
    }
    std::vector<Vector<int, 3>> kept;
    if (!sides.empty()) {
        // Copied because the call rewrites both vectors; parity is taken against the loops as
        // given.
        const std::vector<Vector<int, 2>> loop_sides = sides;
        const std::vector<Vector<double, 2>> loop_points = points;
        for (const Vector<int, 3>& t : quillfab::constrained_delaunay(points, sides, true, {})) {
            // Sides are triangle edges, so the centroid decides for the whole triangle. Corners
            // may be appended crossings, hence points and not loop_points. With a square 0..4
            // around a square 1..3, a ray from (2, 1.5) meets two sides (dropped), from (3.5, 2)
            // one (kept).
            const Vector<double, 2> c = (points[t[0]] + points[t[1]] + points[t[2]]) / 3.0;
            if (inside_sides(c, loop_points, loop_sides))
                kept.push_back(t);
        }
    }
    return triangulation_of(points, kept, sides);
}

PolygonTriangulation delaunay_polygon(const Array<Vector<double, 2>>& polygon, double max_area, double min_angle,
                                      bool refine)
{
    if (max_area != 0 || min_angle != 0 || refine)
        throw std::invalid_argument("delaunay_polygon: refinement is not available");
    std::vector<Vector<double, 2>> points(polygon.begin(), polygon.end());
    const int n = static_cast<int>(points.size());
    std::vector<Vector<int, 2>> sides;
    std::vector<Vector<int, 3>> triangles;
    if (n >= 3) {
        for (int i = 0; i < n; ++i)
            sides.emplace_back(i, (i + 1) % n);
        // No parity test follows, so the middle of a five-pointed star stays, which even-odd
        // filling would drop.
        triangles = quillfab::constrained_delaunay(points, sides, true, {});
    }
    return triangulation_of(points, triangles, sides);
}

}  // namespace quill
