/*
 * Turns planes given as point and normal into CGAL's plane equations, lets CGAL intersect the
 * half-spaces into a surface mesh, and copies that mesh's vertices out as plain arrays. The region
 * must be bounded, and the corners come in the mesh's own order.
 */
#include "HalfspaceReference.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Convex_hull_3/dual/halfspace_intersection_3.h>

namespace halfspacereference {

std::vector<std::array<double, 3>> intersection_corners(const std::vector<std::array<double, 6>>& planes,
                                                        const std::array<double, 3>& inside)
{
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Point = Kernel::Point_3;
    std::vector<Kernel::Plane_3> cgal_planes;
    for (const auto& p : planes) {
        // CGAL keeps the side where ax + by + cz + d is negative. For q = (1, 0, 0) and n = (1, 0,
        // 0), d is -1, which keeps x <= 1.
        const double d = -(p[3] * p[0] + p[4] * p[1] + p[5] * p[2]);
        cgal_planes.emplace_back(p[3], p[4], p[5], d);
    }
    CGAL::Surface_mesh<Point> mesh;
    CGAL::halfspace_intersection_3(cgal_planes.begin(), cgal_planes.end(), mesh,
                                   boost::make_optional(Point(inside[0], inside[1], inside[2])));
    std::vector<std::array<double, 3>> corners;
    for (const auto v : mesh.vertices()) {
        const Point& p = mesh.point(v);
        corners.push_back({CGAL::to_double(p.x()), CGAL::to_double(p.y()), CGAL::to_double(p.z())});
    }
    return corners;
}

}  // namespace halfspacereference
