/*
 * Rebuilds a connected CGAL mesh from loose triangles, then classifies each point against it, with
 * results in the order of the points. Connectivity comes only from equal corner coordinates, so
 * the surface closes only if neighbouring triangles repeat their corners exactly.
 */
#include "InsideReference.h"

#include <map>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>

namespace insidereference {

std::vector<int> side_of_surface(const std::vector<std::array<double, 9>>& triangles,
                                 const std::vector<std::array<double, 3>>& points)
{
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Point = Kernel::Point_3;
    using Mesh = CGAL::Surface_mesh<Point>;
    Mesh mesh;
    std::map<std::array<double, 3>, Mesh::Vertex_index> vertices;
    // Returns the vertex already made for these coordinates, or adds one. The match has no
    // tolerance: a corner off by the last bit becomes a separate vertex and leaves a gap in the
    // surface.
    const auto vertex = [&](double x, double y, double z) {
        const std::array<double, 3> key = {x, y, z};
        auto found = vertices.find(key);
        if (found == vertices.end())
            found = vertices.emplace(key, mesh.add_vertex(Point(x, y, z))).first;
        return found->second;
    };
    for (const auto& t : triangles)
        mesh.add_face(vertex(t[0], t[1], t[2]), vertex(t[3], t[4], t[5]), vertex(t[6], t[7], t[8]));
    // The query object refers to the mesh, so the mesh must be complete here and outlive it.
    const CGAL::Side_of_triangle_mesh<Mesh, Kernel> side(mesh);
    std::vector<int> result;
    result.reserve(points.size());
    for (const auto& p : points) {
        const CGAL::Bounded_side s = side(Point(p[0], p[1], p[2]));
        result.push_back(s == CGAL::ON_BOUNDED_SIDE ? 1 : s == CGAL::ON_BOUNDARY ? 0 : -1);
    }
    return result;
}

}  // namespace insidereference
