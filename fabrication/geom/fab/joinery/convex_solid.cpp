/*
 * Turns planes with outward normals into the triangles of the convex region behind them. Every
 * triple of planes proposes a corner, kept if no other plane cuts it off and filed under its three
 * planes. Each plane then fans its own corners into triangles. Six planes of a box have 20
 * triples, of which 8 give corners, and the result is 12 triangles.
 */
#include "fab/joinery/convex_solid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "fab/basics/plane.h"
#include "fab/basics/triangle.h"
#include "fab/joinery/sphere_search.h"

namespace quillfab {
namespace edge_joinery {

namespace {

// Near zero when two normals are parallel or all three lie in one plane, where no single corner
// exists.
double det3(const vec3& a, const vec3& b, const vec3& c)
{
    return a.dot(b.cross(c));
}

// The point on all three planes by Cramer's rule; the caller has checked the
// determinant against 1e-5, far above where this loses accuracy.
vec3 three_plane_point(const plane_t& a, const plane_t& b, const plane_t& c, double det)
{
    const double da = a.n.dot(a.x0), db = b.n.dot(b.x0), dc = c.n.dot(c.x0);
    return (da * b.n.cross(c.n) + db * c.n.cross(a.n) + dc * a.n.cross(b.n)) / det;
}

}  // namespace

std::vector<triangle_t<3>> convex_solid(const std::vector<plane_t>& planes)
{
    const size_t count = planes.size();
    double extent = 0;
    if (count) {
        vec3 lo = planes[0].x0, hi = planes[0].x0;
        for (const plane_t& p : planes)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p.x0[k]);
                hi[k] = std::max(hi[k], p.x0[k]);
            }
        for (int k = 0; k < 3; ++k) extent = std::max(extent, hi[k] - lo[k]);
    }
    // The tolerance grows with the spread of the planes' points: a spread of 20 allows 2e-5.
    const double slack = extent * 1e-6;

    std::vector<vec3> points;
    std::vector<std::vector<int>> on_plane(count);
    for (size_t i = 0; i < count; ++i)
        for (size_t j = i + 1; j < count; ++j)
            for (size_t k = j + 1; k < count; ++k) {
                const double det = det3(planes[i].n, planes[j].n, planes[k].n);
                if (std::fabs(det) < 1e-5) continue;
                const vec3 p = three_plane_point(planes[i], planes[j], planes[k], det);
                bool inside = true;
                // The three planes that made p are skipped, since p lies on them up to rounding.
                for (size_t m = 0; m < count && inside; ++m)
                    if (m != i && m != j && m != k && planes[m].n.dot(p - planes[m].x0) > slack) inside = false;
                if (!inside) continue;
                const int index = static_cast<int>(points.size());
                // Where more than three planes meet, several triples add their own copy of the
                // corner; copies are not merged here.
                points.push_back(p);
                on_plane[i].push_back(index);
                on_plane[j].push_back(index);
                on_plane[k].push_back(index);
            }

    std::vector<triangle_t<3>> triangles;
    for (size_t i = 0; i < count; ++i) {
        const std::vector<int>& list = on_plane[i];
        // A plane that bounds no face, such as a redundant cut, is passed over.
        if (list.size() < 3) continue;
        vec3 centroid;
        for (const int index : list) centroid += points[index];
        centroid /= static_cast<double>(list.size());
        const vec3& n = planes[i].n;
        const vec3 e1 = unit(perpendicular(n));
        // e1, e2 and n are right-handed, so ascending angles run counterclockwise seen from
        // outside and the triangles face outward.
        const vec3 e2 = n.cross(e1);
        std::vector<std::pair<double, int>> around;
        around.reserve(list.size());
        for (const int index : list) {
            const vec3 r = points[index] - centroid;
            around.emplace_back(std::atan2(r.dot(e2), r.dot(e1)), index);
        }
        std::sort(around.begin(), around.end());
        // Four corners give the triangles (0, 1, 2) and (0, 2, 3); the fan is valid because the
        // face is convex.
        for (size_t k = 2; k < around.size(); ++k)
            triangles.push_back({points[around[0].second], points[around[k - 1].second], points[around[k].second]});
    }
    return triangles;
}

}  // namespace edge_joinery
}  // namespace quillfab
