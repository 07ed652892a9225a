/*
 * Searches for directions on the unit sphere by trying points around the current one and moving
 * while that helps. refine_normals runs sphere_pattern_search once per vertex, on an objective
 * built from that vertex's edge directions; unit and perpendicular supply the search's tangent
 * axes.
 */
#include "fab/joinery/sphere_search.h"

#include <algorithm>
#include <cmath>

#include "fab/joinery/edge_mesh.h"

namespace quillfab {
namespace edge_joinery {

namespace {

// (cos a_k, sin a_k), a_k = 2 pi k / 5.
constexpr double kFiveDirections[5][2] = {
    {1.0, 0.0},
    {0.30901699437494745, 0.95105651629515353},
    {-0.80901699437494734, 0.58778525229247325},
    {-0.80901699437494756, -0.58778525229247303},
    {0.30901699437494723, -0.95105651629515364},
};

}  // namespace

vec3 unit(const vec3& x)
{
    const double length = x.length();
    if (length == 0) return vec3(1, 0, 0);
    return x / length;
}

// Drops the smallest component, then swaps the other two and negates one, so the result vanishes
// only for a zero n. (0, 0, 1) gives (-1, 0, 0).
vec3 perpendicular(const vec3& n)
{
    if (std::fabs(n[1]) > std::fabs(n[0])) {
        if (std::fabs(n[0]) < std::fabs(n[2])) return vec3(0, n[2], -n[1]);
        return vec3(n[1], -n[0], 0);
    }
    if (std::fabs(n[1]) < std::fabs(n[2])) return vec3(-n[2], 0, n[0]);
    return vec3(n[1], -n[0], 0);
}

double sphere_pattern_search(const std::function<double(const vec3&)>& f, vec3& n, double tol)
{
    double value = f(n);
    double step = 0.2;
    while (step > tol) {
        // The tangent axes are rebuilt each round because n may have moved.
        const vec3 e1 = unit(perpendicular(n));
        const vec3 e2 = n.cross(e1);
        int best = -1;
        double best_value = value;
        vec3 best_direction;
        for (int k = 0; k < 5; ++k) {
            const vec3 c = unit(n + step * (kFiveDirections[k][0] * e1 + kFiveDirections[k][1] * e2));
            const double v = f(c);
            // Taking only strict gains keeps the search from circling among equal values.
            if (v > best_value) {
                best = k;
                best_value = v;
                best_direction = c;
            }
        }
        if (best >= 0) {
            n = best_direction;
            value = best_value;
        } else {
            // With a tol of 0.001 the search ends after eight halvings, at 0.2 / 256.
            step /= 2;
        }
    }
    return value;
}

double refine_normals(edge_mesh_t& edges)
{
    const int n = edges.n_vertices();
    edges.normals.resize(n);
    double worst = 0;
    for (int v = 0; v < n; ++v) {
        std::vector<vec3> directions;
        for (const int w : edges.neighbors[v]) directions.push_back(unit(edges.positions[w] - edges.positions[v]));
        const auto objective = [&directions](const vec3& c) {
            double m = 0;
            for (const vec3& d : directions) m = std::max(m, std::fabs(c.dot(d)));
            return -m;
        };
        const vec3 old = edges.normals[v];
        const double s = -sphere_pattern_search(objective, edges.normals[v], 0.001);
        // The objective uses |c . d|, so flipping the normal leaves its value unchanged.
        if (edges.normals[v].dot(old) < 0) edges.normals[v] = -edges.normals[v];
        worst = std::max(worst, s);
    }
    return worst;
}

}  // namespace edge_joinery
}  // namespace quillfab
