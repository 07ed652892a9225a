/*
 * Turns the sampled positions of a panel's seams into a square-toothed outline. The contour walks
 * each chain of samples while b holds the present level: 0 on the sew line, 1 inward, -1 outward.
 * Spaced positions switch the level, corners carry it round the bend, and the last position of a
 * chain returns it to 0. The post calls report repeated points but leave the polygon as it is.
 */
#include "fab/panel/gear_joinery.h"

#include <cmath>

#include "fab/common/console.h"
#include "fab/panel/panel_set.h"
#include "fab/polygon/offset.h"

namespace quillfab {
namespace panel_joinery {

gear_joinery_t::gear_joinery_t(mesh_ptr m, props_ptr p) : sampled_joinery_t(std::move(m), std::move(p)) {}

void gear_joinery_t::add_labels(const panel_set_ptr& set, const panel_ptr& panel, const part_ptr& part)
{
    sampled_joinery_t::add_labels(set, panel, part);
}

polygon2 gear_joinery_t::contour(const panel_ptr& panel)
{
    const double Q = seam_tooth_radius;
    const double S = seam_outer_tooth_scale;
    // The height of tooth level b: inward, outward or on the sew line.
    auto height = [&](int b) { return b > 0 ? Q : b < 0 ? -S * Q : 0.0; };
    auto at_level = [&](const point2& X, const point2& d, int b) { return X + height(b) * point2(-d.y(), d.x()); };

    polygon2 polygon;
    auto check_dup = [&](const char* tag) {
        const size_t n = polygon.size();
        if (n >= 2 && polygon[n - 1] == polygon[n - 2]) post("DUP POINT %s\n", tag);
    };

    const std::vector<chain_samples_t> samples =
        sample_seams(panel_set, panel, panel->border_edges(), seam_tick_spacing);
    const int my = panel_number(*panel_set, panel.get());
    for (const chain_samples_t& chain : samples) {
        int n = 0;
        for (const edge_sample_t& s : chain)
            if (s.offset != 0) ++n;
        // n positions bound n - 1 stretches. A lone position gives L = 0, so it is already the
        // last one and makes no tooth.
        const int L = n > 0 ? n - 1 : 0;
        const bool leads = chain_leads(panel_set, chain);
        int b = 0;
        int j = 0;
        OpenMesh::HalfedgeHandle previous;
        point2 LP(0, 0);
        for (size_t i = 0; i < chain.size(); ++i) {
            const edge_sample_t& s = chain[i];
            const flat_edge_t& e = s.edge;
            const point2 P0 = e.from.pos;
            const point2 P1 = e.to.pos;
            const point2 d = unit_direction(P0, P1);
            const point2 X = P0 + s.offset * d;
            if (i == 0) {
                polygon.push_back(P0);
                check_dup("POINT");
            } else if (s.offset == 0) {
                if (P0 == P1) post("P0 == P1\n");
                if (P0 == LP) post("P0 == LP\n");
                const point2 p = unit_direction(LP, P0);
                // For p = (1,0) and d = (0,1), cross is -1 and m is (-1,1), which keeps the corner
                // at the tooth's height from both edges. Nearly parallel edges would divide by
                // almost 0, so they take the mean of the two normals instead.
                const double cross = p.y() * d.x() - p.x() * d.y();
                // The mitre: its projection on both edges' inward normals is 1.
                const point2 m = std::fabs(cross) > 1e-6
                                     ? point2((d.x() - p.x()) / -cross, (d.y() - p.y()) / -cross)
                                     : point2(-(p.y() + d.y()) / 2, (p.x() + d.x()) / 2);
                const point2 corner = P0 + height(b) * m;
                if (polygon.empty() || !(corner == polygon.back())) polygon.push_back(corner);
                check_dup("POINT");
            } else if (j == L) {
                if (b != 0) {
                    polygon.push_back(at_level(X, d, b));
                    check_dup("FINAL PARITY");
                }
                polygon.push_back(X);
                check_dup("FINAL");
                b = 0;
            } else if (panel_set->is_open_edge(mesh->edge_handle(e.edge))) {
                polygon.push_back(X);
                check_dup("PARITY BOUNDARY");
                b = 0;
                ++j;
            } else {
                // Of the two sides of a seam with an odd number of stretches,
                // the one of the larger tour number starts inward; a tour
                // that borders itself decides by half-edge index.
                const int nb = panel_number(*panel_set, partner_tour(panel_set, e).get());
                // The two sides run along the seam in opposite directions. With L = 2, stretch 0
                // here is stretch 1 there and the levels differ unaided; with L = 3 it is stretch
                // 2, of the same parity, so flag has to shift one side.
                const int flag = (L % 2 == 1 && (my > nb || (my == nb && !leads))) ? 1 : 0;
                polygon.push_back(at_level(X, d, b));
                check_dup("PARITY LAST");
                // With flag 0, j = 0, 1, 2 gives b = -1, 1, -1. The point before at the old level
                // and the one after at the new level share X, which makes the flank square.
                b = 2 * ((flag + j) % 2) - 1;
                polygon.push_back(at_level(X, d, b));
                check_dup("PARITY");
                ++j;
            }
            // This stays at the end of the loop body: a corner sample above still needs LP as the
            // start of the edge before it.
            if (e.edge != previous) {
                LP = P0;
                previous = e.edge;
            }
        }
    }
    for (size_t k = 1; k < polygon.size(); ++k) {
        if (polygon[k] == polygon[k - 1]) post("DUP POINT [%f,%f]\n", polygon[k].x(), polygon[k].y());
    }
    return polygon_offset(polygon, kerf / 2, false);
}

}  // namespace panel_joinery
}  // namespace quillfab
