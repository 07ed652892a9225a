/*
 * Splits a panel's border into seams and spaces positions evenly along each one, so that the two
 * sides of a cut get matching marks. The half-edge helpers decide where one seam ends and the next
 * begins, seam_chains groups the border edges accordingly, and sample_seams walks those chains to
 * produce position records. The neighbour numbers here and the ticks of ticked_joinery_t are
 * placed from these records. A record with offset 0 is an edge's corner rather than a spaced
 * position, and callers rely on that to tell the two apart.
 */
#include "fab/panel/sampled_joinery.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fab/common/console.h"
#include "fab/common/font.h"
#include "fab/panel/panel_set.h"
#include "fab/cutting/part.h"

namespace quillfab {
namespace panel_joinery {

namespace {

using OpenMesh::HalfedgeHandle;

// The half-edge across the cut from a joined border edge; invalid for an open
// edge.
HalfedgeHandle partner(const panel_set_t& set, const flat_edge_t& e)
{
    if (set.is_open_edge(set.mesh->edge_handle(e.edge))) return HalfedgeHandle();
    const HalfedgeHandle p = set.opp_flat_edge(e).edge;
    return set.mesh->face_handle(p).is_valid() ? p : HalfedgeHandle();
}

// The border half-edge that follows b on the border of its face's tour.
HalfedgeHandle next_border_halfedge(const panel_set_t& set, HalfedgeHandle b)
{
    const quill::TriMesh& tm = *set.mesh;
    const panel_set_t::panel_ptr& tour = set.tour_of(tm.face_handle(b));
    if (!tour) return HalfedgeHandle();
    HalfedgeHandle h = tm.next_halfedge_handle(b);
    // Turns round the end vertex of b, one triangle per step, until it meets an edge of the tour's
    // boundary. The step limit grows with the tour's triangle count and ends the search if no such
    // edge turns up.
    for (size_t steps = 0; steps <= 3 * tour->tris.size(); ++steps) {
        if (tour->boundary.count(tm.edge_handle(h))) return h;
        h = tm.next_halfedge_handle(tm.opposite_halfedge_handle(h));
    }
    return HalfedgeHandle();
}

// Whether b continues the seam of a: both open, or both joined with b's
// partner followed by a's partner on the other side, and b not the way back
// out of a slit that a runs into.
bool continues(const panel_set_t& set, const flat_edge_t& a, const flat_edge_t& b)
{
    const HalfedgeHandle pa = partner(set, a);
    const HalfedgeHandle pb = partner(set, b);
    if (!pa.is_valid() || !pb.is_valid()) {
        const bool open_a = set.is_open_edge(set.mesh->edge_handle(a.edge));
        const bool open_b = set.is_open_edge(set.mesh->edge_handle(b.edge));
        return open_a && open_b;
    }
    // At the tip of a slit b is a's own partner, so pb is a and the test below would succeed;
    // without this line both sides of the slit would run together into one chain.
    if (b.edge == pa) return false;
    return next_border_halfedge(set, pb) == pa;
}

}  // namespace

sampled_joinery_t::sampled_joinery_t(mesh_ptr m, props_ptr p) : seam_joinery_t(std::move(m), std::move(p)) {}

void sampled_joinery_t::add_labels(const panel_set_ptr& set, const panel_ptr& panel, const part_ptr& part)
{
    // Calls joinery_t directly, past seam_joinery_t, whose version would add the midpoint notches
    // and draw the sew line a second time.
    joinery_t::add_labels(set, panel, part);
    add_sew_line(set, panel, part);
}

void sampled_joinery_t::add_edge_labels(const panel_set_ptr& set, const panel_ptr& panel, const part_ptr& part)
{
    const std::vector<chain_samples_t> samples = sample_seams(set, panel, panel->border_edges(), seam_label_spacing);
    for (const chain_samples_t& chain : samples) {
        for (const edge_sample_t& s : chain) {
            // Skips the corner records, which have offset 0, and open edges, which have no
            // neighbour to name.
            if (!(s.offset > 0) || set->is_open_edge(mesh->edge_handle(s.edge.edge))) continue;
            const std::string text =
                std::to_string(panel_number(*set, set->neighbour_tour_of_halfedge(panel, s.edge.edge).get()));
            // The lower bound on the width keeps a short number from being scaled up too far,
            // since w divides the label's scale below.
            const double w = std::max(get_width_of(text, 0.3), 0.8);
            const point2 d = unit_direction(s.edge.from.pos, s.edge.to.pos);
            const point2 P = s.edge.from.pos + s.offset * d;
            // The offset is the left normal of the edge, the opposite side from the seam allowance
            // where the ticks and notches go.
            part->do_label_at(text, P + seam_radius * point2(-d.y(), d.x()), label_scale * 0.75 * seam_radius / w,
                              -d);
        }
    }
}

std::vector<chain_t> sampled_joinery_t::seam_chains(const panel_set_ptr& set, const panel_ptr&,
                                                    const std::vector<flat_edge_t>& border) const
{
    std::vector<chain_t> chains;
    for (size_t i = 0; i < border.size(); ++i) {
        if (i == 0 || !continues(*set, border[i - 1], border[i])) chains.emplace_back();
        chains.back().push_back(border[i]);
    }
    if (chains.empty() || !continues(*set, border.back(), border.front())) return chains;
    // With chains {0,1}, {2,3}, {4} and edge 4 continuing into edge 0, the first chain becomes
    // {4,0,1} and the last is dropped, leaving two.
    if (chains.size() >= 2) {
        // The seam runs through the border's starting point.
        chain_t& last = chains.back();
        last.insert(last.end(), chains.front().begin(), chains.front().end());
        chains.front() = std::move(last);
        chains.pop_back();
        return chains;
    }
    // One seam all round: both sides start it at the same point, at the
    // start of the edge with the smallest half-edge index on either side (on
    // the side that owns that half-edge; the other side starts just after
    // its partner).
    chain_t& ring = chains.front();
    if (!partner(*set, ring.front()).is_valid()) return chains;
    size_t start = 0;
    int smallest = std::numeric_limits<int>::max();
    for (size_t i = 0; i < ring.size(); ++i) {
        const int own = ring[i].edge.idx();
        const int other = partner(*set, ring[i]).idx();
        if (own < smallest) {
            smallest = own;
            start = i;
        }
        if (other < smallest) {
            smallest = other;
            start = (i + 1) % ring.size();
        }
    }
    std::rotate(ring.begin(), ring.begin() + static_cast<long>(start), ring.end());
    return chains;
}

double sampled_joinery_t::chain_length(const chain_t& chain)
{
    double length = 0;
    for (const flat_edge_t& e : chain) length += (e.to.pos - e.from.pos).length();
    return length;
}

std::vector<chain_samples_t> sampled_joinery_t::sample_seams(const panel_set_ptr& set, const panel_ptr& panel,
                                                             const std::vector<flat_edge_t>& border,
                                                             double x) const
{
    std::vector<chain_samples_t> result;
    for (const chain_t& chain : seam_chains(set, panel, border)) {
        const double L = chain_length(chain);
        // Centres the positions by leaving the same gap at both ends, between x/4 and 3x/4. For L
        // = 10 and x = 3, a is 1 and c starts at 2, giving 2, 5, 8; for L = 11, a is 2 and c
        // starts at 1, giving 1, 4, 7, 10. A chain shorter than x/2 gets corner records only.
        const double a = std::fmod(L, x);
        double c = a < x / 2 ? (a + x) / 2 : a / 2;
        double t = 0;
        chain_samples_t samples;
        for (const flat_edge_t& e : chain) {
            const double l = (e.to.pos - e.from.pos).length();
            samples.push_back({0, e});
            // The interval is half-open, so a position exactly on a corner belongs to the edge
            // that starts there and is not recorded twice.
            while (t <= c && c < t + l) {
                // The minimum keeps a spaced position that falls on a corner above 0, so it is not
                // mistaken for a corner record.
                const double o = std::max(c - t, 1e-5);
                if (l < o) post("OFF %f > LEN %f\n", o, l);
                samples.push_back({o, e});
                c += x;
            }
            t += l;
        }
        result.push_back(std::move(samples));
    }
    return result;
}

joinery_t::panel_ptr sampled_joinery_t::partner_tour(const panel_set_ptr& set, const flat_edge_t& edge) const
{
    const HalfedgeHandle p = partner(*set, edge);
    return p.is_valid() ? set->tour_of(set->mesh->face_handle(p)) : panel_ptr();
}

bool sampled_joinery_t::chain_leads(const panel_set_ptr& set, const chain_samples_t& samples) const
{
    int own = std::numeric_limits<int>::max();
    int other = std::numeric_limits<int>::max();
    // The corner records put each edge of the chain in samples, so edges without a spaced position
    // count too. On an open chain other stays at the maximum and this side leads.
    for (const edge_sample_t& s : samples) {
        own = std::min(own, s.edge.edge.idx());
        const HalfedgeHandle p = partner(*set, s.edge);
        if (p.is_valid()) other = std::min(other, p.idx());
    }
    return own < other;
}

}  // namespace panel_joinery
}  // namespace quillfab
