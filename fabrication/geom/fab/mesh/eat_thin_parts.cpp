/*
 * Erodes folds and slivers thinner than a fraction of the mesh's bounding box diagonal. Each round
 * scans the edges for candidates, then takes them one by one from a work list, trying a plain
 * collapse first and a flip, split or collapse chosen by the edge's code after that. Repairs put
 * affected edges nearby back on the list, and a fresh scan decides whether another round is
 * needed. Deleted elements stay in place until the very end, because the list holds edge indices
 * that compaction would renumber.
 */
#include "fab/mesh/eat_thin_parts.h"
#include "fab/mesh/detail/garbage.h"
#include "fab/mesh/detail/cosine_bound.h"

#include <boost/unordered_set.hpp>

#include <cmath>
#include <iostream>
#include <utility>
#include <vector>

#include "fab/basics/triangle.h"
#include "fab/narrow_band/levelset.h"
#include "fab/mesh/detail/edge_removal.h"
#include "fab/mesh/face_quality_module.h"
#include "quill/Debug.h"

namespace quillfab {

using quill::TriMesh;
using TV = quill::Vector<double, 3>;
using VH = OpenMesh::VertexHandle;
using HH = OpenMesh::HalfedgeHandle;
using EH = OpenMesh::EdgeHandle;
using FH = OpenMesh::FaceHandle;
using work_list = boost::unordered_set<int>;

namespace {

TV position(const TriMesh& mesh, VH v) { return quill::to_vector(mesh.point(v)); }

double squared_length(const TriMesh& mesh, HH h) { return mesh.segment(h).vector().squared_length(); }

VH apex(const TriMesh& mesh, HH h) { return mesh.to_vertex_handle(mesh.next_halfedge_handle(h)); }

// |TriMesh::dihedral_angle(e)| > pi / 2, from the cosine that angle is the
// acos of (1 for a border edge or a face without area, whose angle is 0),
// compared with the cosine bound of a right angle.
bool folds_beyond_right_angle(const TriMesh& mesh, EH e)
{
    static const double bound = detail::cosine_bound(M_PI / 2);
    const double c = mesh.cos_dihedral_angle(mesh.halfedge_handle(e, 0));
    // A NaN bound is unequal to itself, and then the angle itself is compared.
    return bound == bound ? c < bound : std::acos(c) > M_PI / 2;
}

// Codes of a candidate edge: 0 nothing to do, 1 a flat fold, 2 the longest
// edge of one degenerate face, 3 the longest edge of two degenerate faces, 4
// and 5 an edge of one or two degenerate faces that is not the longest.
int is_flat(const TriMesh& mesh, EH e, double delta, double min_quality)
{
    // Listed edges may have been deleted by an earlier repair, and a border edge lacks one of the
    // two faces read below.
    if (mesh.status(e).deleted() || mesh.is_boundary(e)) return 0;
    const HH h0 = mesh.halfedge_handle(e, 0), h1 = mesh.halfedge_handle(e, 1);
    const bool bad0 = triangle_quality(face_triangle(mesh, mesh.face_handle(h0))) < min_quality;
    const bool bad1 = triangle_quality(face_triangle(mesh, mesh.face_handle(h1))) < min_quality;
    const double s = squared_length(mesh, h0);
    // The comparison is strict, so a tie has no longest edge: in a needle with squared lengths 4,
    // 4 and 1, neither long edge qualifies and the code becomes 4 or 5.
    auto longest_in_face = [&](HH h) {
        return s > squared_length(mesh, mesh.next_halfedge_handle(h)) &&
               s > squared_length(mesh, mesh.prev_halfedge_handle(h));
    };
    if (!bad0 && !bad1) {
        if (!folds_beyond_right_angle(mesh, e)) return 0;
        // Measures how far the second face's apex lies from the first face's plane, using an end
        // of the shared edge as the point on that plane. With delta 0.1, a sharp fold whose apex
        // is 0.05 away is flat, and one 0.3 away is left alone.
        const TV n = face_triangle(mesh, mesh.face_handle(h0)).normal();
        const double distance = std::fabs(n.dot(position(mesh, apex(mesh, h1)) - position(mesh, mesh.to_vertex_handle(h0))));
        return distance < delta ? 1 : 0;
    }
    if (bad0 != bad1) return longest_in_face(bad0 ? h0 : h1) ? 2 : 4;
    return longest_in_face(h0) && longest_in_face(h1) ? 3 : 5;
}

// The area-weighted sum of squared distances to the planes of the faces, and
// the summed area.
struct plane_quadric
{
    double error = 0;
    double area = 0;

    void add(const triangle_t<3>& tri, const TV& p)
    {
        const TV n = tri.normal();
        const double a = tri.area(), d = n.dot(p - tri.p0);
        error += a * d * d;
        area += a;
    }
    // Compares the mean squared distance with delta squared. Faces of area 1 and 3 at distances
    // 0.2 and 0 give 0.04 / 4 = 0.01, a distance of 0.1, which exceeds a delta of 0.05 but not one
    // of 0.2. Without any area nothing is exceeded.
    bool exceeds(double delta) const { return area != 0 && error / area > delta * delta; }
};

// Whether h's from-vertex may move onto its to-vertex: the surface around it
// moves by no more than delta and its area grows by at most 0.1 percent.
bool is_collapse_allowed(const TriMesh& mesh, HH h, double delta)
{
    const VH from = mesh.from_vertex_handle(h), to = mesh.to_vertex_handle(h);
    const TV target = position(mesh, to);
    // These two faces vanish in the collapse, so their area counts as old area but not as new.
    const FH gone0 = mesh.face_handle(h), gone1 = mesh.face_handle(mesh.opposite_halfedge_handle(h));
    plane_quadric quadric;
    double old_area = 0, new_area = 0;
    for (HH out : mesh.voh_range(from)) {
        const FH f = mesh.face_handle(out);
        if (!f.is_valid()) continue;
        const auto corners = mesh.vertex_handles(f);
        const triangle_t<3> tri = face_triangle(mesh, f);
        const bool has_to = corners[0] == to || corners[1] == to || corners[2] == to;
        // The target is a corner of the faces left out here, so their distance would be 0 and
        // their area would only dilute the mean.
        if (!has_to) quadric.add(tri, target);
        old_area += mesh.area(f);
        if (f == gone0 || f == gone1) continue;
        // A surviving face is measured as it would be after the collapse, with its moving corner
        // replaced by the target; the mesh itself is untouched.
        triangle_t<3> moved = tri;
        for (int i = 0; i < 3; ++i)
            if (corners[i] == from) (i == 0 ? moved.p0 : i == 1 ? moved.p1 : moved.p2) = target;
        new_area += moved.area();
    }
    if (quadric.exceeds(delta)) return false;
    // With an old area of 2, the new one may reach 2.002.
    return !(new_area > 1.001 * old_area);
}

// Unlike the collapse test, this counts every face around the vertex, since none of them
// disappears when a vertex is merely moved.
bool is_move_allowed(const TriMesh& mesh, VH v, const TV& target, double delta)
{
    plane_quadric quadric;
    for (FH f : mesh.vf_range(v)) quadric.add(face_triangle(mesh, f), target);
    return !quadric.exceeds(delta);
}

// Whether v's projection onto f's plane lies within tolerance of the face.
bool projects_onto_face(const TriMesh& mesh, FH f, VH v, double tolerance)
{
    const triangle_t<3> tri = face_triangle(mesh, f);
    const TV n = tri.normal(), p = position(mesh, v);
    const TV c = closest_point_on_triangle(p, tri);
    const TV projected = p - n * n.dot(p - tri.p0);
    // The triangle's closest point to p is also the closest to p's projection, so this length is
    // how far the projection falls outside the face: 0 inside it. The comparison is strict, so a
    // tolerance of 0 accepts nothing.
    return (projected - c).length() < tolerance;
}

// Collapses the shortest edge of the quad around e that OpenMesh allows, the
// first one tried whatever its length, later ones only up to max_length.
VH quad_edge_collapse(TriMesh& mesh, EH e, double max_length)
{
    const HH h0 = mesh.halfedge_handle(e, 0), h1 = mesh.halfedge_handle(e, 1);
    std::vector<std::pair<HH, double>> candidates;
    // The four sides of the quad and its diagonal; on equal lengths the earlier candidate wins
    // until removals reorder the list.
    for (HH h : {mesh.prev_halfedge_handle(h0), mesh.prev_halfedge_handle(h1), mesh.next_halfedge_handle(h0),
                 mesh.next_halfedge_handle(h1), h0})
        candidates.emplace_back(h, squared_length(mesh, h));
    bool refused = false;
    while (!candidates.empty()) {
        size_t best = 0;
        for (size_t i = 1; i < candidates.size(); ++i)
            if (candidates[i].second < candidates[best].second) best = i;
        // Candidates come in increasing length, so once one is too long the rest are too. With
        // squared lengths 1, 4 and 9 and max_length 2.5, a refusal of 1 lets 4 be tried, but a
        // refusal of 4 ends the search at 9, as 9 > 6.25.
        if (refused && candidates[best].second > max_length * max_length) return VH();
        const HH h = candidates[best].first;
        if (mesh.is_collapse_ok(h)) {
            // Read before the collapse, which removes h and its from-vertex.
            const VH kept = mesh.to_vertex_handle(h);
            mesh.collapse(h);
            return kept;
        }
        candidates[best] = candidates.back();
        candidates.pop_back();
        refused = true;
    }
    return VH();
}

// Splits the edges of a and b at the same point, at parameter t along a.
std::pair<VH, VH> split_edge_pair(TriMesh& mesh, HH a, HH b, double t)
{
    const quill::Segment<TV> s = mesh.segment(a);
    // The point and both edge handles are taken before the first split, which shortens the edge
    // that a runs along. Two separate vertices at one position result, so the surface is not yet
    // joined there.
    const TriMesh::Point p = quill::to_ovec(s.x0 + (s.x1 - s.x0) * t);
    const EH ea = mesh.edge_handle(a), eb = mesh.edge_handle(b);
    const VH va = mesh.add_vertex(p);
    mesh.split(ea, va);
    const VH vb = mesh.add_vertex(p);
    mesh.split(eb, vb);
    return {va, vb};
}

// Holds the mesh by reference together with the list of edges waiting for repair. An entry is a
// hint, not a promise: its edge may have changed or gone since it was added, so its code is
// computed again when its turn comes. Being a set, the list takes an edge once however many
// repairs touch it.
class eroder
{
public:
    eroder(TriMesh& mesh, double delta, double min_quality, double limit)
        : m_mesh(mesh), m_delta(delta), m_min_quality(min_quality), m_limit(limit)
    {}

    int flat_code(EH e) const { return is_flat(m_mesh, e, m_delta, m_min_quality); }

    void fill_work_list()
    {
        for (EH e : m_mesh.edges())
            if (!m_mesh.status(e).hidden() && flat_code(e)) m_work.insert(e.idx());
    }

    work_list& work() { return m_work; }

    /// Repairs one edge; returns the number of operations made.
    int repair(EH e)
    {
        const int code = flat_code(e);
        if (!code) return 0;
        const HH h0 = m_mesh.halfedge_handle(e, 0), h1 = m_mesh.halfedge_handle(e, 1);
        // Collapsing is tried in both directions before the code matters, so edges with codes 4
        // and 5 can still vanish here although the switch has no repair for them.
        if (is_collapse_allowed(m_mesh, h0, m_delta)) {
            // The first test is about shape, this one about topology; a collapse that passes the
            // first but would break the connectivity goes to the tunnel removal instead.
            if (m_mesh.is_collapse_ok(h0)) {
                const VH kept = m_mesh.to_vertex_handle(h0);
                m_mesh.collapse(h0);
                enqueue({kept});
            } else {
                enqueue(detail::remove_uncollapsible_edge(m_mesh, e, false));
            }
            return 1;
        }
        if (is_collapse_allowed(m_mesh, h1, m_delta)) {
            if (m_mesh.is_collapse_ok(h1))
                m_mesh.collapse(h1);
            else
                enqueue(detail::remove_uncollapsible_edge(m_mesh, e, false));
            return 1;
        }
        switch (code) {
            case 1: return repair_fold(e);
            case 2: return repair_sliver(e);
            case 3: return repair_sliver_pair(e);
            default: return 0;
        }
    }

private:
    void enqueue(const std::vector<VH>& vertices)
    {
        for (VH v : vertices) {
            // Removals may report vertices that are invalid or already deleted, and circulating
            // around those is not possible.
            if (!v.is_valid() || m_mesh.status(v).deleted()) continue;
            for (HH h : m_mesh.voh_range(v)) {
                // Checks the edges leaving v and those facing it: an interior vertex with six
                // faces has six of each.
                const EH spoke = m_mesh.edge_handle(h), rim = m_mesh.edge_handle(m_mesh.next_halfedge_handle(h));
                if (flat_code(spoke)) m_work.insert(spoke.idx());
                if (flat_code(rim)) m_work.insert(rim.idx());
            }
        }
    }

    int collapse_quad(EH e)
    {
        const VH kept = quad_edge_collapse(m_mesh, e, m_limit);
        if (!kept.is_valid()) return 0;
        enqueue({kept});
        return 1;
    }

    // Two faces folded flat onto each other: an apex is moved onto the other
    // face and the edge flipped, or, where neither apex lies over the other
    // face, the two opposite sides are split at one point that the flipped
    // edge then joins and collapses.
    int repair_fold(EH e)
    {
        const HH h0 = m_mesh.halfedge_handle(e, 0), h1 = m_mesh.halfedge_handle(e, 1);
        const FH f0 = m_mesh.face_handle(h0), f1 = m_mesh.face_handle(h1);
        const VH apex0 = apex(m_mesh, h0), apex1 = apex(m_mesh, h1);
        // A move that would shift the surface too far is skipped, but the caller goes on to flip
        // the edge all the same.
        auto move_onto = [&](VH v, FH f) {
            const TV target = closest_point_on_triangle(position(m_mesh, v), face_triangle(m_mesh, f));
            if (is_move_allowed(m_mesh, v, target, m_delta)) m_mesh.set_point(v, quill::to_ovec(target));
        };
        if (projects_onto_face(m_mesh, f0, apex1, m_limit)) {
            move_onto(apex1, f0);
            return flip_fold(e, apex0, apex1);
        }
        if (projects_onto_face(m_mesh, f1, apex0, m_limit)) {
            move_onto(apex0, f1);
            return flip_fold(e, apex0, apex1);
        }

        // Neither apex lies over the other face, so the outlines cross: a side of one face passes
        // near the side of the other that starts at the opposite end of the shared edge. Both such
        // pairs are measured and the closer one is split, the prev pair on a tie.
        quill::Vector<double, 2> next_t, prev_t;
        const HH n0 = m_mesh.next_halfedge_handle(h0), n1 = m_mesh.next_halfedge_handle(h1);
        const HH p0 = m_mesh.prev_halfedge_handle(h0), p1 = m_mesh.prev_halfedge_handle(h1);
        const double next_gap =
            m_mesh.segment(n0).shortest_vector_between_segments(m_mesh.segment(n1), next_t).length();
        const double prev_gap =
            m_mesh.segment(p0).shortest_vector_between_segments(m_mesh.segment(p1), prev_t).length();
        if (prev_gap > next_gap)
            split_edge_pair(m_mesh, n0, n1, next_t[0]);
        else
            split_edge_pair(m_mesh, p0, p1, prev_t[0]);
        // After the splits, the apexes of the two faces on e are the new vertices. They share one
        // position, so the flipped edge has length zero and collapsing it joins the two sheets.
        if (!m_mesh.is_flip_ok(e)) {
            std::cout << "  (2) cannot flip edge " << e.idx() << ", not allowed." << std::endl;
            QUILL_ASSERT("quillfab::eat_thin_parts", false);
        }
        m_mesh.flip(e);
        if (m_mesh.is_collapse_ok(h0)) {
            const VH kept = m_mesh.to_vertex_handle(h0);
            m_mesh.collapse(h0);
            enqueue({kept});
        } else {
            enqueue(detail::remove_uncollapsible_edge(m_mesh, e, false));
        }
        return 1;
    }

    int flip_fold(EH e, VH apex0, VH apex1)
    {
        if (!m_mesh.is_flip_ok(e)) {
            enqueue(detail::remove_unflippable_edge(m_mesh, e, false));
            return 1;
        }
        m_mesh.flip(e);
        // The flip can leave the edge as the longest of a single degenerate face; collapsing an
        // edge of the quad removes that sliver at once instead of queuing it.
        if (flat_code(e) == 2) return collapse_quad(e);
        enqueue({apex0, apex1});
        return 1;
    }

    // One degenerate face whose longest edge is e: flip when both new
    // triangles are good, else collapse the shortest edge around.
    int repair_sliver(EH e)
    {
        const HH h0 = m_mesh.halfedge_handle(e, 0), h1 = m_mesh.halfedge_handle(e, 1);
        const TV a = position(m_mesh, m_mesh.from_vertex_handle(h0)), b = position(m_mesh, m_mesh.to_vertex_handle(h0));
        const TV c = position(m_mesh, apex(m_mesh, h0)), d = position(m_mesh, apex(m_mesh, h1));
        // These are the two triangles the flip would make, from the ends a and b and the apexes c
        // and d. Both must beat the minimum, or the flip would trade one sliver for another.
        if (triangle_quality({a, c, d}) > m_min_quality && triangle_quality({c, d, b}) > m_min_quality) {
            if (m_mesh.is_flip_ok(e)) {
                m_mesh.flip(e);
                // The flipped edge joins c and d, so the apexes read here are the old ends a and
                // b.
                enqueue({apex(m_mesh, h0), apex(m_mesh, h1)});
            } else {
                enqueue(detail::remove_unflippable_edge(m_mesh, e, false));
            }
            return 1;
        }
        return collapse_quad(e);
    }

    int repair_sliver_pair(EH e)
    {
        if (!m_mesh.is_flip_ok(e)) {
            enqueue(detail::remove_unflippable_edge(m_mesh, e, false));
            return 1;
        }
        // Flipping replaces the long diagonal by the short one. With ends 10 apart and apexes 0.1
        // to either side of the middle, the new edge has squared length 0.04 against about 25 for
        // the sides, so it is the first collapse tried.
        m_mesh.flip(e);
        return collapse_quad(e);
    }

    TriMesh& m_mesh;
    // This and m_limit are absolute lengths in mesh units, already scaled by the box diagonal.
    const double m_delta;
    const double m_min_quality;
    // Bounds both how far an apex may project outside the other face of a fold and how long an
    // edge may be once a shorter collapse was refused.
    const double m_limit;
    work_list m_work;
};

double box_diagonal(const TriMesh& mesh)
{
    const quill::Box<TV> box = mesh.bounding_box();
    // Written as a negation so that NaN bounds, like an inverted box, give 0.
    for (int i = 0; i < 3; ++i)
        if (!(box.min[i] <= box.max[i])) return 0;
    return (box.max - box.min).length();
}

int erode(TriMesh& mesh, double epsilon, double min_quality, double limit)
{
    constexpr int max_inner_steps = 50000, last_iteration = 20;
    // An epsilon of 0.001 on a mesh with diagonal 200 gives a delta of 0.2.
    const double diagonal = box_diagonal(mesh), delta = epsilon * diagonal;
    eroder steps(mesh, delta, min_quality, limit * diagonal);
    int operations = 0, inner = 0;
    for (int iteration = 0;; ++iteration) {
        steps.fill_work_list();
        work_list& work = steps.work();
        std::cout << "eat thin parts iteration " << iteration << " (inner " << inner << ") with epsilon = " << epsilon
                  << ", delta = " << delta << ", " << work.size() << " initial edges, volume " << mesh.volume() << ", "
                  << mesh.n_vertices() << "/" << mesh.n_faces() << " vertices/faces" << std::endl;
        // Finishing needs a fresh scan that finds nothing; an emptied list is not enough, since
        // repairs do not queue every edge they may have affected.
        if (work.empty()) return operations;
        while (!work.empty()) {
            // The counter runs on across rounds, so the cap holds for the whole call and stops
            // repairs that keep recreating each other's candidates.
            if (++inner > max_inner_steps) {
                std::cout << "exceeded maximum inner iterations (" << inner << "), giving up eating." << std::endl;
                return operations;
            }
            const EH e(*work.begin());
            // Erased before the repair, which may insert this same edge again.
            work.erase(work.begin());
            operations += steps.repair(e);
        }
        // Tested after the work, so rounds 0 to 20 run, 21 in all, and the last is not followed by
        // a scan.
        if (iteration >= last_iteration) return operations;
    }
}

}  // namespace

int eat_thin_parts(TriMesh& mesh, double epsilon, double min_quality, double limit)
{
    int operations = 0;
    try {
        operations = erode(mesh, epsilon, min_quality, limit);
    } catch (...) {
        // A failed check leaves deleted elements behind: the caller still
        // gets a compact mesh with the assertion.
        detail::collect_all_garbage(mesh);
        throw;
    }
    // Compacting renumbers elements, so handles the caller took before may no longer be valid.
    detail::collect_garbage(mesh);
    return operations;
}

}  // namespace quillfab
