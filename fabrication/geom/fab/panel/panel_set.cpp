/*
 * Keeps the faces of a mesh divided into tours and reduces their number by merging two neighbours
 * at a time. step_merge_tours scans the mesh edges, reads the tours on both sides from face_tours,
 * fills in missing candidates in edge_info and draws one of the cheapest for apply_merge to carry
 * out. tours, face_tours and edge_info have to change together: after a merge the two old tours
 * must be gone from the first two, and the candidates on their boundaries from the third. The
 * remaining queries measure angles and find what lies across an edge, some of them through the
 * half-edge pairs of a cut-open mesh.
 */
#include "fab/panel/panel_set.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "fab/common/wheel_color.h"
#include "fab/basics/plane.h"
#include "fab/basics/segment.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

using OpenMesh::EdgeHandle;
using OpenMesh::FaceHandle;
using OpenMesh::HalfedgeHandle;
using vec3 = quill::Vector<double, 3>;

// The direction follows the corner order by the right-hand rule: (0, 0, 0), (1, 0, 0), (0, 1, 0)
// gives (0, 0, 1). The triangle needs a nonzero area, or there is no direction to normalise.
vec3 unit_normal(const quill::TriMesh& mesh, FaceHandle f)
{
    const quill::Vector<OpenMesh::VertexHandle, 3> v = mesh.vertex_handles(f);
    const vec3 a = mesh.X()[v[0].idx()];
    const vec3 b = mesh.X()[v[1].idx()];
    const vec3 c = mesh.X()[v[2].idx()];
    return (b - a).cross(c - a).unit_vector();
}

vec3 centroid(const quill::TriMesh& mesh, FaceHandle f)
{
    const quill::Vector<OpenMesh::VertexHandle, 3> v = mesh.vertex_handles(f);
    return (mesh.X()[v[0].idx()] + mesh.X()[v[1].idx()] + mesh.X()[v[2].idx()]) / 3.0;
}

// Candidates ordered by cost, with costs within a millionth of each other
// counted as equal and then ordered by edge. Comparing costs with a tolerance
// directly is no order (a ~ b and b ~ c do not give a ~ c), so costs are
// compared by their bucket on a logarithmic scale of relative width 1e-6.
struct candidate_key
{
    explicit candidate_key(const panel_set_t::candidate_t& c) : candidate(&c)
    {
        // Cost 2 has a logarithm of about 0.69314718 and lands in bucket 693147; 2.000001 lands
        // there too, while 2.00001 goes to 693152. A logarithm needs a positive finite cost, so
        // other costs are marked exact and compared by value.
        if (c.cost > 0 && std::isfinite(c.cost)) {
            bucket = static_cast<std::int64_t>(std::floor(std::log(c.cost) * 1e6));
        } else {
            exact = true;
        }
    }
    bool operator<(const candidate_key& o) const
    {
        if (exact != o.exact) return exact;  // zero and negative costs come first
        if (exact && candidate->cost != o.candidate->cost) return candidate->cost < o.candidate->cost;
        if (!exact && bucket != o.bucket) return bucket < o.bucket;
        // The edge index settles ties, so two different edges are not equal keys and std::set does
        // not drop one of them. It also keeps the order independent of memory addresses.
        return candidate->edge.idx() < o.candidate->edge.idx();
    }

    // Points at the entry the key was made from, so the key must not be used after that entry is
    // erased.
    const panel_set_t::candidate_t* candidate;
    std::int64_t bucket = 0;
    bool exact = false;
};

}  // namespace

// Ids in the list must be distinct, because tours drops a second panel with the same id. Where two
// panels claim a face, the later one is registered for it.
panel_set_t::panel_set_t(const panel_t::mesh_ptr& m, const std::vector<panel_ptr>& list, const cost_function& cost,
                         int s)
    : mesh(m), panel_cost(cost), seed(s)
{
    QUILL_ASSERT("quillfab::panel_set_t::panel_set_t", panel_cost);
    // A negative seed leaves the generator in its default state, which still gives the same
    // sequence on each run.
    if (seed >= 0) rng.seed(static_cast<std::uint32_t>(seed));
    for (const panel_ptr& tour : list) {
        tours.insert(tour);
        set_tour(tour);
    }
}

panel_set_t::panel_set_t(const panel_t::mesh_ptr& m, const cost_function& cost, int s)
    : mesh(m), panel_cost(cost), seed(s)
{
    QUILL_ASSERT("quillfab::panel_set_t::panel_set_t", panel_cost);
    if (seed >= 0) rng.seed(static_cast<std::uint32_t>(seed));
    for (FaceHandle f : mesh->faces()) {
        const panel_ptr tour(new panel_t(mesh, f));
        set_tour(tour);
        tours.insert(tour);
    }
}

// Faces outside the given tour have an empty entry in face_tours. With a single tour
// step_merge_tours has nothing to do and returns false.
panel_set_t::panel_set_t(const panel_t::mesh_ptr& m, const panel_ptr& tour, const cost_function& cost, int s)
    : mesh(m), panel_cost(cost), seed(s)
{
    QUILL_ASSERT("quillfab::panel_set_t::panel_set_t", panel_cost);
    if (seed >= 0) rng.seed(static_cast<std::uint32_t>(seed));
    tours.insert(tour);
    set_tour(tour);
}

// Overwrites the entries of the tour's faces and leaves the rest alone. A merged panel therefore
// displaces both of its sources by covering their faces. The resize matters on the first call, and
// a face index beyond the mesh makes at() throw.
void panel_set_t::set_tour(const panel_ptr& tour)
{
    face_tours.resize(mesh->n_faces());
    for (const auto& entry : tour->tris) face_tours.at(static_cast<size_t>(entry.first.idx())) = tour;
}

// Drops the cached candidates on the tour's boundary, since they describe merges with a panel that
// is going away. face_tours still names the tour afterwards, until set_tour overwrites it with the
// merged panel.
void panel_set_t::remove_tour(const panel_ptr& tour)
{
    tours.erase(tour);  // by id
    for (EdgeHandle e : tour->boundary) edge_info.erase(e);
}

void panel_set_t::apply_merge(const candidate_t& candidate)
{
    const candidate_t chosen = candidate;  // the entry itself goes with remove_tour
    const quill::TriMesh& tm = *mesh;
    // Both tours are copied out as owning pointers, because tour_of returns references into
    // face_tours and set_tour below overwrites those slots. The merge record then keeps the two
    // panels alive.
    const panel_ptr t1 = tour_of(tm.face_handle(tm.halfedge_handle(chosen.edge, 0)));
    const panel_ptr t2 = tour_of(tm.face_handle(tm.halfedge_handle(chosen.edge, 1)));
    merges.push_back({chosen.merged, t1, t2, chosen.cost});
    remove_tour(t1);
    remove_tour(t2);
    tours.insert(chosen.merged);
    set_tour(chosen.merged);
}

// Looks at the edges between two different tours, keeps the candidate_count cheapest finite merges
// and applies one drawn at random. Small costs are favoured without being certain to win, so
// different seeds can lead to different panels.
bool panel_set_t::step_merge_tours()
{
    if (tours.size() < 2) return false;
    const size_t n = static_cast<size_t>(std::max(candidate_count, 1));
    const quill::TriMesh& tm = *mesh;
    std::set<candidate_key> best;
    for (EdgeHandle e : tm.edges()) {
        if (no_merge_edges.count(e)) continue;
        const FaceHandle f0 = tm.face_handle(tm.halfedge_handle(e, 0));
        const FaceHandle f1 = tm.face_handle(tm.halfedge_handle(e, 1));
        if (!f0.is_valid() || !f1.is_valid()) continue;
        const panel_ptr& t0 = face_tours.at(static_cast<size_t>(f0.idx()));
        const panel_ptr& t1 = tour_of(f1);
        if (t0 == t1 || !t0 || !t1) continue;
        candidate_t& entry = edge_info[e];
        // An invalid edge marks a fresh entry. The edge is set last, so if building the panel or
        // its cost throws, the entry still counts as not computed. A stored cost is reused until
        // one of the two tours is merged away.
        if (!entry.edge.is_valid()) {
            entry.merged.reset(new panel_t(mesh, e, t0, t1));
            entry.cost = panel_cost(entry.merged);
            entry.edge = e;
        }
        // A cost that is not finite rules the merge out. The entry stays cached, so the panel is
        // not built again in the next step.
        if (!std::isfinite(entry.cost)) continue;
        // The key holds a pointer into edge_info. That stays valid while the loop adds entries, as
        // unordered_map does not move its elements when it rehashes.
        const candidate_key key(entry);
        if (best.size() < n) {
            best.insert(key);
        } else if (key < *best.rbegin()) {
            // best is full, so its most expensive key makes room for the cheaper one and the size
            // stays at n.
            best.erase(std::prev(best.end()));
            best.insert(key);
        }
    }
    if (best.empty()) return false;

    std::vector<double> sums;
    double total = 0;
    for (const candidate_key& key : best) {
        // Builds running sums of the inverse costs. Costs 1, 2 and 4 give 1, 1.5 and 1.75, so a
        // draw of 1.2 picks the second and the first has a chance of 1 / 1.75, about 57%. The
        // floor of 1e-10 keeps zero and negative costs from dividing by zero or giving a negative
        // weight.
        total += 1.0 / std::max(key.candidate->cost, 1e-10);
        sums.push_back(total);
    }
    QUILL_ASSERT("quillfab::panel_set_t::step_merge_tours", sums.size() == best.size());
    double x;
    // The generator yields 32-bit values, so the quotient is below 1, but the product can still
    // round up to total. Drawing again then guarantees that x lies below the last sum and that the
    // loop below finds a candidate.
    do {
        x = static_cast<double>(rng()) / 4294967296.0 * total;
    } while (x >= total);
    size_t i = 0;
    for (const candidate_key& key : best) {
        if (x < sums[i]) {
            apply_merge(*key.candidate);
            return true;
        }
        ++i;
    }
    QUILL_ASSERT("quillfab::panel_set_t::step_merge_tours", false);
    return false;
}

// Ids 4, 9 and 12 get the numbers 0, 1 and 2; the panels' own ids do not change. The map is keyed
// by address and is not updated by merges, so call this again after the tours change and before
// tour_color, whose lookup throws for a tour without a number.
void panel_set_t::norm_tour_ids()
{
    tour_ids.clear();
    int i = 0;
    for (const panel_ptr& tour : tours) tour_ids[tour.get()] = i++;
}

quill::Vector<double, 3> panel_set_t::tour_color(const panel_ptr& tour) const
{
    return wheel_color(tour_ids.at(tour.get()), static_cast<int>(tours.size()));
}

const panel_set_t::panel_ptr& panel_set_t::tour_of(FaceHandle f) const
{
    // Gives the function an empty pointer that outlives the call, so it can return a reference in
    // the no-tour case as well.
    static const panel_ptr s_none;
    if (!f.is_valid() || static_cast<size_t>(f.idx()) >= face_tours.size()) return s_none;
    return face_tours[static_cast<size_t>(f.idx())];
}

// Replaces any earlier pairs. opp_face and opp_flat_edge look up just the half-edge they are
// given, so a cut that is to be crossed from both sides needs an entry in each direction.
void panel_set_t::set_opp_halfedges(const std::unordered_map<HalfedgeHandle, HalfedgeHandle>& map)
{
    opp_halfedges = map;
    use_opp_halfedges = true;
}

void panel_set_t::clear_edge_info()
{
    edge_info.clear();
}

// Both faces must exist. The sign compares the change of normal with the step between centroids:
// for a cube's top (0, 0, 1) and side (1, 0, 0), the change (1, 0, -1) and a step of (1/3, 0,
// -1/3) have a positive product, giving +pi/2.
double panel_set_t::dihedral_angle(HalfedgeHandle h) const
{
    const quill::TriMesh& tm = *mesh;
    const FaceHandle f1 = tm.face_handle(h);
    const FaceHandle f2 = opp_face(h);
    const vec3 n1 = unit_normal(tm, f1);
    const vec3 n2 = unit_normal(tm, f2);
    // Rounding can push the product of two unit vectors just past 1, where acos would return NaN.
    const double angle = std::acos(std::max(-1.0, std::min(1.0, n1.dot(n2))));
    return (n2 - n1).dot(centroid(tm, f2) - centroid(tm, f1)) > 0 ? angle : -angle;
}

// Cuts both triangles with the plane through the edge's middle at right angles to the edge, then
// measures the angle between the two cut lines there. At a cube's edge, with faces
// counter-clockwise from outside, the result is +pi/2. Both faces must exist and the edge must
// have a nonzero length.
double panel_set_t::fold_angle(HalfedgeHandle h) const
{
    const quill::TriMesh& tm = *mesh;
    const vec3 p0 = tm.X()[tm.from_vertex_handle(h).idx()];
    const vec3 p1 = tm.X()[tm.to_vertex_handle(h).idx()];
    const vec3 m = (p0 + p1) / 2.0;
    const vec3 dir = p0 - p1;
    const double l = dir.length();
    plane_t plane;
    plane.x0 = m;
    plane.n = dir / l;
    auto cut_point = [&](FaceHandle f) {
        const quill::Vector<OpenMesh::VertexHandle, 3> v = tm.vertex_handles(f);
        const triangle_t<3> tri{tm.X()[v[0].idx()], tm.X()[v[1].idx()], tm.X()[v[2].idx()]};
        // The edge's ends lie half its length off the plane; the third
        // corner lies on it when it is as far from both ends (isosceles
        // triangles: CAD boxes' face diagonals, icospheres). The cut then
        // runs from the middle to that corner, which the general crossing
        // refuses as degenerate.
        const vec3 corners[3] = {tri.p0, tri.p1, tri.p2};
        double dist[3];
        double largest = 0;
        for (int i = 0; i < 3; ++i) {
            dist[i] = std::fabs(plane.signed_distance(corners[i]));
            largest = std::max(largest, dist[i]);
        }
        const int nearest = static_cast<int>(std::min_element(dist, dist + 3) - dist);
        if (dist[nearest] < 1e-11 * largest) return corners[nearest];
        vec3 ends[2];
        is_intersect_triangle_plane(tri, plane, ends);
        const vec3 off = ends[0] - m;
        const double tol = 1e-6 * l;
        const bool at_middle = std::fabs(off[0]) <= tol && std::fabs(off[1]) <= tol && std::fabs(off[2]) <= tol;
        // One end of the cut is the edge's own middle, in either position, and the other end gives
        // the direction into the face. The tolerance scales with the edge length, so the test
        // works at any model size.
        return at_middle ? ends[1] : ends[0];
    };
    const vec3 x1 = cut_point(tm.face_handle(h));
    const vec3 x2 = cut_point(opp_face(h));
    const double d1 = (x1 - m).length();
    const double d2 = (x2 - m).length();
    const double d12 = (x1 - x2).length();
    // The law of cosines: arms of 1 and 1 with their ends 2 apart give (1 + 1 - 4) / 2 = -1, a
    // flat surface.
    const double cosine = (d1 * d1 + d2 * d2 - d12 * d12) / (2 * d1 * d2);
    // Near flat, the sine is close to zero and its rounding could flip atan2 between pi and -pi.
    // Angles within about 0.0045 radians of flat are therefore returned as exactly pi.
    if (cosine <= -0.99999) return M_PI;
    const vec3 b = (x1 - m).unit_vector();
    const vec3 a = (x2 - m).unit_vector();
    // About the unit axis: the edge vector itself would scale the sine by
    // the edge's length and bend every fold of an edge that is not 1 long.
    return std::atan2(plane.n.cross(b).dot(a), b.dot(a));
}

// A recorded pair takes precedence over the mesh's own opposite half-edge. At a border without a
// pair the result is an invalid face.
FaceHandle panel_set_t::opp_face(HalfedgeHandle h) const
{
    const quill::TriMesh& tm = *mesh;
    if (use_opp_halfedges) {
        auto it = opp_halfedges.find(h);
        if (it != opp_halfedges.end()) return tm.face_handle(it->second);
    }
    return tm.face_handle(tm.opposite_halfedge_handle(h));
}

flat_edge_t panel_set_t::opp_flat_edge(const flat_edge_t& edge) const
{
    const quill::TriMesh& tm = *mesh;
    if (use_opp_halfedges) {
        auto it = opp_halfedges.find(edge.edge);
        if (it != opp_halfedges.end()) {
            const HalfedgeHandle other = it->second;
            const flat_tri_t tri(tm, tm.face_handle(other));
            flat_edge_t r;
            r.edge = other;
            r.from = tri.point(tm.from_vertex_handle(other));
            r.to = tri.point(tm.to_vertex_handle(other));
            return r;  // the far side of a cut keeps no flat positions: (0, 0)
        }
    }
    return edge.reversed(tm);
}

// An edge with a face missing on one side still counts as closed when either of its half-edges has
// a partner across a cut.
bool panel_set_t::is_open_edge(EdgeHandle e) const
{
    const quill::TriMesh& tm = *mesh;
    const HalfedgeHandle h0 = tm.halfedge_handle(e, 0);
    const HalfedgeHandle h1 = tm.halfedge_handle(e, 1);
    const bool faces = tm.face_handle(h0).is_valid() && tm.face_handle(h1).is_valid();
    if (!use_opp_halfedges) return !faces;
    if (faces) return false;
    return !(opp_halfedges.count(h0) || opp_halfedges.count(h1));
}

// Picks the side that is not the tour's, judged by the face on the first half-edge. At a border
// the result can be the empty pointer, and an edge inside the tour gives the tour itself. The tour
// is expected to touch the edge, as otherwise the first face's tour is returned.
const panel_set_t::panel_ptr& panel_set_t::neighbour_tour(const panel_ptr& tour, EdgeHandle e) const
{
    const quill::TriMesh& tm = *mesh;
    const FaceHandle f0 = tm.face_handle(tm.halfedge_handle(e, 0));
    const FaceHandle f1 = tm.face_handle(tm.halfedge_handle(e, 1));
    return f0.is_valid() && tour->tris.count(f0) ? tour_of(f1) : tour_of(f0);
}

// Both half-edges of an edge give the same answer, because the direction is dropped here.
const panel_set_t::panel_ptr& panel_set_t::neighbour_tour_of_halfedge(const panel_ptr& tour, HalfedgeHandle h) const
{
    return neighbour_tour(tour, mesh->edge_handle(h));
}

}  // namespace quillfab
