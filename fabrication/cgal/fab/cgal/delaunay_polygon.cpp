/*
 * Triangulates one closed polygon by making each side a constraint and leaving the choice of
 * triangles to constrained_delaunay. Points and sides are worked on in std::vector, then copied
 * element by element into the quill arrays that form the result. A request for refinement throws
 * before any of this starts.
 */
#include "fab/cgal/delaunay_polygon.h"

#include "fab/cgal/constrained_delaunay.h"

#include <stdexcept>
#include <vector>

namespace quill {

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
        // The modulo closes the loop: with n = 4 the sides are 0-1, 1-2, 2-3 and 3-0.
        for (int i = 0; i < n; ++i)
            sides.emplace_back(i, (i + 1) % n);
        triangles = quillfab::constrained_delaunay(points, sides, true, {});
    }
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

}  // namespace quill
