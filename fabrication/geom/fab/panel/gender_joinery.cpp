/*
 * Decides which side of each joined edge is male and how large its joint is, and keeps the answer
 * in genders, keyed by directed flat edge. set_panel_set fills that map; gender, frame and
 * perforate_male_joint then read it, so they need it to have run. While the map is being filled,
 * the corner rule in max_stretched_ctr_tri_dist already reads it, which makes the sizes depend on
 * the order in which edges are visited.
 */
#include "fab/panel/gender_joinery.h"

#include <stdexcept>

#include "fab/panel/panel_joinery_errors.h"
#include "fab/panel/panel_set.h"

namespace quillfab {
namespace panel_joinery {

joint_frame_t::joint_frame_t(const flat_edge_t& edge, const gender_t& gender) : g(gender)
{
    P0 = edge.from.pos;
    P1 = edge.to.pos;
    L = (P1 - P0).length();
    // A zero-length edge gets an arbitrary unit direction, which avoids a division by 0; with a
    // positive radius it then fails the length test for fits.
    u = L == 0 ? point2(1, 0) : point2((P1 - P0) / L);
    M = (P0 + P1) / 2.0;
    A = M - g.radius * u;
    B = M + g.radius * u;
    ni = point2(-u.y(), u.x());
    no = point2(u.y(), -u.x());
    // With radius 2 the edge must be longer than 6, which leaves more than 1 of straight edge at
    // either end.
    fits = g.radius != 0 && g.height != 0 && L > 3 * g.radius;
}

gender_joinery_t::gender_joinery_t(mesh_ptr m, props_ptr p) : joinery_t(std::move(m), std::move(p)) {}

gender_joinery_t::~gender_joinery_t() = default;

bool gender_joinery_t::is_open(const flat_edge_t& edge) const
{
    return panel_set->is_open_edge(mesh->edge_handle(edge.edge));
}

void gender_joinery_t::set_panel_set(const panel_set_ptr& set, bool provisional)
{
    joinery_t::set_panel_set(set, provisional);
    // Old entries would make the final pass skip their edges and would free corners beside joints
    // that no longer hold.
    genders.clear();
    if (provisional) {
        for (const panel_ptr& tour : set->tours) {
            for (const flat_edge_t& e : tour->border_edges()) {
                if (is_open(e))
                    continue;
                const std::pair<double, double> r = tick_size(tour, true, e);
                // The room measured on this side is stored under the opposite side's key; that
                // side's own visit fills the key of this one.
                gender_t& g = genders[set->opp_flat_edge(e)];
                g.radius = r.first;
                g.height = r.second;
                g.male = true;
            }
        }
        return;
    }
    for (const panel_ptr& tour : set->tours) {
        for (const flat_edge_t& e : tour->border_edges()) {
            // The first side visited writes both keys, so the second is skipped here.
            if (is_open(e) || genders.count(e))
                continue;
            const panel_ptr& other = set->tour_of(set->opp_face(e.edge));
            const flat_edge_t back = set->opp_flat_edge(e);
            const std::pair<double, double> rA = gendered_tick_size(tour, e);
            // An edge whose far face belongs to no tour has no room there;
            // with fixed ticks it is the tick, else nothing fits.
            const std::pair<double, double> rB =
                other ? gendered_tick_size(other, back)
                      : (is_use_tick_radius ? std::make_pair(tick_radius, tick_radius) : std::make_pair(0.0, 0.0));
            const double aA = rA.first * rA.second;
            const double aB = rB.first * rB.second;
            bool male;
            // The roomier side becomes female and both sides take its size: areas 2 here and 3
            // across make this side male with the size from across. Two empty rooms meet 0 <= 0
            // below, so this side is female and the tie rule is not reached.
            if (aB > 1.0001 * aA)
                male = true;
            else if (aB <= 0.9999 * aA)
                male = false;
            else
                male = !other || set->tour_ids.at(tour.get()) > set->tour_ids.at(other.get());
            const std::pair<double, double> size = male ? rB : rA;
            genders[e] = gender_t{size.first, size.second, male};
            genders[back] = gender_t{size.first, size.second, !male};
        }
    }
}

std::pair<double, double> gender_joinery_t::gendered_tick_size(const panel_ptr& panel, const flat_edge_t& edge) const
{
    return tick_search([&](double c) { return max_stretched_ctr_tri_dist(panel, edge, max_gap_fac, c); });
}

double gender_joinery_t::max_stretched_ctr_tri_dist(const panel_ptr& panel, const flat_edge_t& edge, double g,
                                                    double c) const
{
    const quill::TriMesh& tm = *mesh;
    return stretched_dist(panel, edge, g, c, [&](const flat_edge_t& other) {
        if (!panel->boundary.count(tm.edge_handle(other.edge)))
            return true;
        // A neighbour with no entry yet counts as not male, so its corner is not free.
        const auto found = genders.find(other);
        return found != genders.end() && found->second.male;
    });
}

const gender_t& gender_joinery_t::gender(const flat_edge_t& edge) const
{
    const auto found = genders.find(edge);
    if (found == genders.end())
        throw std::logic_error("gender_joinery_t: edge " + std::to_string(edge.edge.idx()) + " has no joint");
    return found->second;
}

joint_frame_t gender_joinery_t::frame(const panel_ptr& panel, const flat_edge_t& edge, bool report) const
{
    joint_frame_t f(edge, gender(edge));
    // Errors are appended without a check for repeats, so report should be true in one pass over
    // the edges only.
    if (!f.fits && report)
        panel->errors.emplace_back(new joinery_didnt_fit_error_t(edge));
    return f;
}

void gender_joinery_t::perforate_male_joint(const panel_ptr& panel, const part_ptr& part, const flat_edge_t& edge,
                                            hole_list& list)
{
    // The frame is built directly, not through frame(), so a misfit is not reported from here.
    const joint_frame_t f(edge, gender(edge));
    if (!f.g.male)
        return;
    const std::vector<polygon2> dashes =
        perforation_dashes(f.A, f.B, perforation_spacing, perforation_fraction, stock_depth, true);
    list.insert(list.end(), dashes.begin(), dashes.end());
    add_angle_label(panel, part, edge);
}

}  // namespace panel_joinery
}  // namespace quillfab
