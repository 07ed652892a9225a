// The mesh hull over CGAL's convex_hull_3 on exact predicates: the corners
// keep their input coordinates, so the hull's vertices are input points.

#include "fab/triangulation/mesh_convex_hull.h"

#include "quill/TriMesh.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/convex_hull_3.h>

#include <cmath>
#include <map>
#include <vector>

namespace quill {
namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point3 = Kernel::Point_3;
using Hull = CGAL::Surface_mesh<Point3>;

/// Whether the points span a volume: some four of them are not coplanar.
bool spans_volume(const std::vector<Point3>& points)
{
    if (points.size() < 4) return false;
    const Point3& a = points[0];
    size_t b = 1;
    while (b < points.size() && points[b] == a) ++b;
    if (b == points.size()) return false;
    size_t c = b + 1;
    while (c < points.size() && CGAL::collinear(a, points[b], points[c])) ++c;
    if (c >= points.size()) return false;
    for (size_t d = c + 1; d < points.size(); ++d) {
        if (!CGAL::coplanar(a, points[b], points[c], points[d])) return true;
    }
    return false;
}

}  // namespace

Ref<TriMesh> mesh_convex_hull(const TriMesh& mesh)
{
    std::vector<Point3> points;
    points.reserve(mesh.n_vertices());
    for (const auto v : mesh.vertices()) {
        const auto& p = mesh.point(v);
        if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) points.emplace_back(p[0], p[1], p[2]);
    }
    Ref<TriMesh> result = make_ref<TriMesh>();
    if (!spans_volume(points)) return result;

    Hull hull;
    CGAL::convex_hull_3(points.begin(), points.end(), hull);
    std::map<Hull::Vertex_index, TriMesh::VertexHandle> handles;
    for (const auto v : hull.vertices()) {
        const Point3& p = hull.point(v);
        handles[v] = result->add_vertex(TriMesh::Point(p.x(), p.y(), p.z()));
    }
    for (const auto f : hull.faces()) {
        std::vector<TriMesh::VertexHandle> corners;
        for (const auto v : hull.vertices_around_face(hull.halfedge(f))) corners.push_back(handles[v]);
        // convex_hull_3 gives triangles; fan any larger face all the same.
        for (size_t i = 1; i + 1 < corners.size(); ++i) result->add_face(corners[0], corners[i], corners[i + 1]);
    }
    return result;
}

}  // namespace quill
