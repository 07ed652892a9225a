// How large a joint in the middle of a border edge can be: it must keep clear
// of the other two edges of the panel's triangle on that edge where the panel
// continues across them, and of the corner's bisector (the share the
// neighbouring edge's own joint needs) where it does not.

#include <cmath>
#include <functional>

#include "fab/basics/segment.h"
#include "fab/basics/triangle.h"
#include "fab/panel/panel_joinery.h"
#include "quill/Debug.h"

namespace quillfab {
namespace panel_joinery {

double joinery_t::max_stretched_ctr_tri_dist(const panel_ptr& panel, bool corner_flag, const flat_edge_t& edge,
                                             double g, double c) const
{
    const quill::TriMesh& tm = *mesh;
    return stretched_dist(panel, edge, g, c, [&](const flat_edge_t& other) {
        return corner_flag || !panel->boundary.count(tm.edge_handle(other.edge));
    });
}

double joinery_t::stretched_dist(const panel_ptr& panel, const flat_edge_t& edge, double g, double c,
                                 const std::function<bool(const flat_edge_t&)>& corner_free) const
{
    const quill::TriMesh& tm = *mesh;
    const flat_tri_t& tri = panel->flat_tri(tm.face_handle(edge.edge));
    flat_edge_t sides[3];
    OpenMesh::HalfedgeHandle edges[3];
    int i0 = 0;
    for (int i = 0; i < 3; ++i) {
        sides[i] = tri.edge(tm, i);
        edges[i] = sides[i].edge;
        if (edges[i] == edge.edge) i0 = i;
    }
    QUILL_ASSERT("quillfab::panel_joinery::joinery_t::max_stretched_ctr_tri_dist", edges[i0] == edge.edge);
    const point2 P0 = tri.p[i0];
    const point2 P1 = tri.p[(i0 + 1) % 3];
    const point2 P2 = tri.p[(i0 + 2) % 3];
    // The other edge at P0 runs from P2 to P0, the other edge at P1 from P1 to
    // P2; a corner is free where the panel continues across its other edge.
    const bool free0 = corner_free(sides[(i0 + 2) % 3]);
    const bool free1 = corner_free(sides[(i0 + 1) % 3]);
    const point2 I = triangle_t<2>{tri.p[0], tri.p[1], tri.p[2]}.incenter();

    struct limit_t
    {
        point2 a;
        point2 b;
        double margin;
    };
    const limit_t limits[2] = {
        {P0, free0 ? P2 : P0 + 10.0 * (I - P0), (free0 ? 2 : 1) * min_gap_pad},
        {P1, free1 ? P2 : P1 + 10.0 * (I - P1), (free1 ? 2 : 1) * min_gap_pad},
    };

    const point2 d = unit_direction(P0, P1);
    const point2 n(-d.y(), d.x());
    const point2 M = (P0 + P1) / 2.0;
    const double o = (P1 - P0).length() * g * 0.5;
    double u = o;
    double best = 0;
    double s = 2;
    for (int iteration = 0; iteration < 6; ++iteration) {
        const point2 starts[2] = {M + u * d, M - u * d};
        double J = 2 * c;
        bool found = false;
        for (const point2& start : starts) {
            const point2 end = start + 10 * u * n;
            for (const limit_t& limit : limits) {
                point2 x;
                const int kind = segments_intersect(start, end, limit.a, limit.b, x);
                if (kind == 1) {
                    found = true;
                    J = std::min(J, (x - start).length() - limit.margin);
                } else if (kind == 2) {
                    // The probe runs along the limit line: no room beside it.
                    found = true;
                    J = std::min(J, -limit.margin);
                }
            }
        }
        if (found && J > c) {
            best = u;
            if (u == o) break;
            u += o / s;
        } else {
            u -= o / s;
        }
        s *= 2;
    }
    return best;
}

std::pair<double, double> joinery_t::tick_size(const panel_ptr& panel, bool corner_flag, const flat_edge_t& edge) const
{
    return tick_search([&](double c) { return max_stretched_ctr_tri_dist(panel, corner_flag, edge, max_gap_fac, c); });
}

std::pair<double, double> joinery_t::tick_search(const std::function<double(double)>& probe) const
{
    if (is_use_tick_radius) return {tick_radius, tick_radius};
    double c = tick_radius * 1.25 * 1.5;
    double best_score = 0;
    double best_radius = 0;
    double best_depth = 0;
    for (int iteration = 0; iteration < 8; ++iteration) {
        const double r = probe(c);
        double score = r * c;
        if (c < 1.5 * min_tick_height || r < min_tick_rad) score *= 0.25;
        if (score > best_score) {
            best_score = score;
            best_radius = r;
            best_depth = c;
        }
        c *= 0.8;
    }
    return {best_radius, best_depth / 1.5};
}

std::pair<double, double> joinery_t::tick_size(const panel_ptr& panel, const flat_edge_t& edge) const
{
    return tick_size(panel, false, edge);
}

}  // namespace panel_joinery
}  // namespace quillfab
