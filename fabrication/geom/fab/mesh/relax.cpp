#include "fab/mesh/relax.h"
#include "fab/mesh/detail/garbage.h"
#include "fab/mesh/detail/cosine_bound.h"
#include "fab/mesh/detail/flip_check.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "fab/basics/abb_tree.h"
#include "fab/basics/triangle.h"
#include "fab/narrow_band/levelset.h"
#include "fab/mesh/face_quality_module.h"
#include "quill/OVec.h"

namespace quillfab {

using quill::TriMesh;
using TV = quill::Vector<double, 3>;
using VH = OpenMesh::VertexHandle;
using HH = OpenMesh::HalfedgeHandle;
using EH = OpenMesh::EdgeHandle;
using FH = OpenMesh::FaceHandle;
using surface_tree = abb_tree_t<3, 2>;

namespace detail {

// Bisection over the doubles themselves, so that comparing a cosine with the
// bound decides as comparing its acos with the angle does; acos falls as c
// grows, which the 64 doubles on either side of the bound are checked for.
double cosine_bound(double angle)
{
    auto above = [angle](double c) { return std::acos(c) > angle; };
    if (above(1.0)) return std::numeric_limits<double>::infinity();
    if (!above(-1.0)) return -1.0;
    double lo = -1.0, hi = 1.0;  // above(lo), !above(hi)
    while (std::nextafter(lo, hi) != hi) {
        double mid = lo + (hi - lo) / 2;
        if (mid <= lo || mid >= hi) mid = std::nextafter(lo, hi);
        (above(mid) ? lo : hi) = mid;
    }
    double below = lo, over = hi;
    for (int i = 0; i < 64; ++i) {
        if (below > -1.0) below = std::nextafter(below, -2.0);
        if (over < 1.0) over = std::nextafter(over, 2.0);
        if (!above(below) || above(over)) return std::numeric_limits<double>::quiet_NaN();
    }
    return hi;
}

bool angle_defect_exceeds(const double* c, int n, double angle)
{
    double approximate = 0;
    for (int i = 0; i < n; ++i) approximate += approximate_acos(c[i]);
    // The exact sum's rounding adds far less than the margin's 1e-12.
    const double margin = n * approximate_acos_error + 1e-12;
    const double defect = std::fabs(2 * M_PI - approximate);
    if (defect > angle + margin) return true;
    if (defect < angle - margin) return false;
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += std::acos(c[i]);
    return std::fabs(2 * M_PI - sum) > angle;
}

bool acos_sum_growth_exceeds(const double* a, int na, const double* b, int nb, double limit)
{
    double approximate = 0;
    for (int i = 0; i < na; ++i) approximate += approximate_acos(a[i]);
    for (int i = 0; i < nb; ++i) approximate -= approximate_acos(b[i]);
    const double margin = (na + nb) * approximate_acos_error + 1e-12;
    if (approximate > limit + margin) return true;
    if (approximate < limit - margin) return false;
    double sa = 0, sb = 0;
    for (int i = 0; i < na; ++i) sa += std::acos(a[i]);
    for (int i = 0; i < nb; ++i) sb += std::acos(b[i]);
    return sa - sb > limit;
}

}  // namespace detail

namespace {

constexpr double degrees = M_PI / 180;

TV position(const TriMesh& mesh, VH v) { return quill::to_vector(mesh.point(v)); }

// TriMesh::cos_sector_angle and TriMesh::cos_dihedral_angle with the same
// operations in the same order, here where the handles they follow and the
// points they read are inlined: the feature marks' updates ask them for
// every edge and corner around each split, collapse and flip.
double cos_sector(const TriMesh& mesh, HH h)
{
    const TV p = position(mesh, mesh.to_vertex_handle(h));
    const TV a = position(mesh, mesh.from_vertex_handle(h)) - p;
    const TV b = position(mesh, mesh.to_vertex_handle(mesh.next_halfedge_handle(h))) - p;
    const double lengths = a.length() * b.length();
    if (!(lengths > 0)) return 1;
    return std::max(-1.0, std::min(1.0, a.dot(b) / lengths));
}

// The unnormalised normal from the corners as TriMesh::triangle lists them.
TV face_cross(const TriMesh& mesh, FH f)
{
    const HH h = mesh.halfedge_handle(f);
    const TV x0 = position(mesh, mesh.from_vertex_handle(h));
    const TV x1 = position(mesh, mesh.to_vertex_handle(h));
    const TV x2 = position(mesh, mesh.to_vertex_handle(mesh.next_halfedge_handle(h)));
    return (x1 - x0).cross(x2 - x0);
}

double cos_dihedral(const TriMesh& mesh, HH h)
{
    const FH f = mesh.face_handle(h);
    const FH g = mesh.face_handle(mesh.opposite_halfedge_handle(h));
    if (!f.is_valid() || !g.is_valid()) return 1;
    const TV n = face_cross(mesh, f);
    const TV m = face_cross(mesh, g);
    const double lengths = n.length() * m.length();
    if (!(lengths > 0)) return 1;
    return std::max(-1.0, std::min(1.0, n.dot(m) / lengths));
}

template <class Handle>
bool is_live(const TriMesh& mesh, Handle h)
{
    return !mesh.status(h).deleted() && !mesh.status(h).hidden();
}

bool is_boundary_edge(const TriMesh& mesh, EH e)
{
    return mesh.is_boundary(mesh.halfedge_handle(e, 0)) || mesh.is_boundary(mesh.halfedge_handle(e, 1));
}

// Interior: the vertex's outgoing halfedge exists and has a face (the kernel
// keeps a boundary halfedge as the outgoing one of a boundary vertex).
bool is_interior_vertex(const TriMesh& mesh, VH v)
{
    const HH out = mesh.halfedge_handle(v);
    return out.is_valid() && mesh.face_handle(out).is_valid();
}

double quality(const TV& a, const TV& b, const TV& c) { return triangle_quality(triangle_t<3>{a, b, c}); }

void update_face_normal(TriMesh& mesh, FH f) { mesh.set_normal(f, mesh.calc_face_normal(f)); }

void print_counts(const TriMesh& mesh, const char* step, double q)
{
    std::cout << step << q << ", edges " << mesh.n_edges() << ", vertices " << mesh.n_vertices() << ", faces "
              << mesh.n_faces() << std::endl;
}

// == Quality ==================================================================

double relax_quality(const TriMesh& mesh)
{
    double q = 1.0;
    for (FH f : mesh.all_faces())
        if (is_live(mesh, f)) q = std::min(q, triangle_quality(face_triangle(mesh, f)));
    return q;
}

// == Features =================================================================

// |2 pi - the sum of the sector angles at v| > angle.
bool angle_defect_exceeds(const TriMesh& mesh, VH v, double angle)
{
    double c[32];
    int n = 0;
    for (HH h : mesh.vih_range(v)) {
        if (!mesh.face_handle(h).is_valid()) continue;
        if (n == 32) {
            // A vertex with more corners than kept: the sum as it comes.
            double sum = 0;
            for (HH g : mesh.vih_range(v))
                if (mesh.face_handle(g).is_valid()) sum += std::acos(cos_sector(mesh, g));
            return std::fabs(2 * M_PI - sum) > angle;
        }
        c[n++] = cos_sector(mesh, h);
    }
    return detail::angle_defect_exceeds(c, n, angle);
}

// An edge's dihedral angle compared with a feature angle, as its cosine
// against the cosine bound of that angle when there is one.
struct feature_angle_test
{
    explicit feature_angle_test(double angle_) : angle(angle_), bound(bound_of(angle_)) {}

    // acos(c) > angle for a cosine clamped to [-1, 1].
    bool above(double c) const { return bound == bound ? c < bound : std::acos(c) > angle; }

    double angle;
    double bound;

private:
    static double bound_of(double angle)
    {
        thread_local double known_angle = std::numeric_limits<double>::quiet_NaN(), known_bound = 0;
        if (!(known_angle == angle)) {
            known_bound = detail::cosine_bound(angle);
            known_angle = angle;
        }
        return known_bound;
    }
};

// |TriMesh::dihedral_angle| > angle: the angle is acos of
// cos_dihedral_angle, whose 1 for a border edge or a face without area is
// the angle 0 dihedral_angle gives there.
bool is_feature_edge(const TriMesh& mesh, EH e, const feature_angle_test& test)
{
    return mesh.status(e).locked() || test.above(cos_dihedral(mesh, mesh.halfedge_handle(e, 0)));
}

// Reads the vertex's current mark: a marked vertex that is neither locked nor
// on a feature edge is unmarked at its next evaluation.
bool is_feature_vertex(const TriMesh& mesh, VH v, double angle)
{
    if (mesh.status(v).locked()) return true;
    for (EH e : mesh.ve_range(v))
        if (mesh.status(e).feature()) return true;
    if (!mesh.status(v).feature()) {
        TV n;
        for (FH f : mesh.vf_range(v)) n = n + quill::to_vector(mesh.normal(f));
        if (n.squared_length() == 0) return true;
    }
    if (mesh.status(v).feature()) return false;
    if (!is_interior_vertex(mesh, v)) return false;
    return angle_defect_exceeds(mesh, v, angle);
}

// The unnormalised normal of every live face and its length, as
// TriMesh::dihedral_angle computes them; a zero length for other faces.
struct face_crosses
{
    explicit face_crosses(const TriMesh& mesh) : cross(mesh.n_faces()), length(mesh.n_faces(), 0.0), live(mesh.n_faces(), 0)
    {
        for (FH f : mesh.all_faces()) {
            if (!is_live(mesh, f)) continue;
            cross[f.idx()] = face_cross(mesh, f);
            length[f.idx()] = cross[f.idx()].length();
            live[f.idx()] = 1;
        }
    }

    std::vector<TV> cross;
    std::vector<double> length;
    std::vector<char> live;
};

// is_feature_edge through the faces' normals taken once: |dihedral_angle|
// with the same operations.
bool is_feature_edge(const TriMesh& mesh, EH e, const feature_angle_test& test, const face_crosses& faces)
{
    if (mesh.status(e).locked()) return true;
    const HH h = mesh.halfedge_handle(e, 0);
    const FH f = mesh.face_handle(h), g = mesh.face_handle(mesh.opposite_halfedge_handle(h));
    if (!f.is_valid() || !g.is_valid()) return test.above(1.0);
    if (!faces.live[f.idx()] || !faces.live[g.idx()]) return is_feature_edge(mesh, e, test);
    const double lengths = faces.length[f.idx()] * faces.length[g.idx()];
    if (!(lengths > 0)) return test.above(1.0);
    return test.above(std::max(-1.0, std::min(1.0, faces.cross[f.idx()].dot(faces.cross[g.idx()]) / lengths)));
}

void mark_features(TriMesh& mesh, double feature_angle)
{
    const double angle = feature_angle * degrees;
    mesh.update_face_normals();
    const face_crosses faces(mesh);
    const feature_angle_test test(angle);
    for (EH e : mesh.all_edges())
        if (is_live(mesh, e)) mesh.status(e).set_feature(is_feature_edge(mesh, e, test, faces));
    for (VH v : mesh.all_vertices())
        if (is_live(mesh, v)) mesh.status(v).set_feature(is_feature_vertex(mesh, v, angle));
}

// Keeps the marks current around vertices a step has just changed: every
// edge at them, then every end of those edges, each once (an edge's mark
// depends on its faces only, a vertex's on its edges' marks and its own).
void update_features(TriMesh& mesh, const std::vector<VH>& vertices, double feature_angle)
{
    const double angle = feature_angle * degrees;
    thread_local std::vector<int> edges, ends;
    edges.clear();
    ends.clear();
    for (VH v : vertices)
        if (v.is_valid() && !mesh.status(v).deleted())
            for (EH e : mesh.ve_range(v)) edges.push_back(e.idx());
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    const feature_angle_test test(angle);
    for (int i : edges) {
        const EH e(i);
        mesh.status(e).set_feature(is_feature_edge(mesh, e, test));
        ends.push_back(mesh.from_vertex_handle(mesh.halfedge_handle(e, 0)).idx());
        ends.push_back(mesh.to_vertex_handle(mesh.halfedge_handle(e, 0)).idx());
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    for (int i : ends) {
        const VH v(i);
        mesh.status(v).set_feature(is_feature_vertex(mesh, v, angle));
    }
}

// == Split ====================================================================

bool relax_split(TriMesh& mesh, double max, double feature_angle, bool keep_boundary)
{
    std::vector<EH> long_edges;
    for (EH e : mesh.all_edges()) {
        if (!is_live(mesh, e) || (keep_boundary && is_boundary_edge(mesh, e))) continue;
        if (mesh.calc_edge_length(e) > max) long_edges.push_back(e);
    }
    for (EH e : long_edges) {
        const HH h0 = mesh.halfedge_handle(e, 0);
        const TV p = position(mesh, mesh.to_vertex_handle(h0));
        const TV q = position(mesh, mesh.from_vertex_handle(h0));
        const VH v = mesh.add_vertex(quill::to_ovec(p + (q - p) / 2));
        mesh.split(e, v);
        for (FH f : mesh.vf_range(v)) update_face_normal(mesh, f);
        update_features(mesh, {v}, feature_angle);
    }
    return !long_edges.empty();
}

// == Collapse =================================================================

// Whether moving h's from-vertex onto its to-vertex turns a face that stays
// by more than the limit (a dot product of unit normals below `limit`).
bool collapse_flips_normals(TriMesh& mesh, HH h, double limit)
{
    const VH vf = mesh.from_vertex_handle(h);
    const FH gone0 = mesh.face_handle(h), gone1 = mesh.face_handle(mesh.opposite_halfedge_handle(h));
    const TriMesh::Point old_position = mesh.point(vf);
    mesh.set_point(vf, mesh.point(mesh.to_vertex_handle(h)));
    bool flips = false;
    for (FH f : mesh.vf_range(vf)) {
        if (f == gone0 || f == gone1) continue;
        const TriMesh::Normal stored = mesh.normal(f);
        if (stored.sqrnorm() == 0) continue;
        if ((mesh.calc_face_normal(f) | stored) < limit) {
            flips = true;
            break;
        }
    }
    mesh.set_point(vf, old_position);
    return flips;
}

struct collapse_limits
{
    double min;
    double max;
    double max_dist2;
    double cos_angle_tol;
    double tiny;
    double feature_angle;
    bool verbose;
    bool keep_boundary;
};

// The area-weighted mean squared distance from p1 to the planes of the faces
// around vf exceeds max_dist2 (no faces with area: never).
bool too_far_from_faces(const TriMesh& mesh, VH vf, const TV& p1, double max_dist2)
{
    double weight = 0, sum = 0;
    for (FH f : mesh.vf_range(vf)) {
        const triangle_t<3> tri = face_triangle(mesh, f);
        const TV n = tri.normal();
        const double d = -n.dot(tri.p0), area = tri.area(), s = n.dot(p1) + d;
        weight += area;
        sum += area * s * s;
    }
    return weight != 0 && sum / weight > max_dist2;
}

bool collapse_acceptable(TriMesh& mesh, HH h, double length, const collapse_limits& limits)
{
    const VH vf = mesh.from_vertex_handle(h), vt = mesh.to_vertex_handle(h);
    if (!mesh.is_collapse_ok(h)) {
        if (limits.verbose)
            std::cout << "cannot collapse edge " << vf.idx() << " -- " << vt.idx() << ", l = " << length
                      << ", collapse not allowed." << std::endl;
        return false;
    }
    if (length <= limits.tiny) return true;
    if (collapse_flips_normals(mesh, h, std::cos(M_PI / 4))) return false;
    const TV p1 = position(mesh, vt);
    for (HH out : mesh.voh_range(vf)) {
        const VH w = mesh.to_vertex_handle(out);
        const TV to_kept = p1 - position(mesh, w);
        const double new_length = to_kept.length(), old_length = mesh.calc_edge_length(out);
        if (new_length > limits.max && old_length < limits.max) return false;
        const EH e = mesh.edge_handle(out);
        if (is_boundary_edge(mesh, e) && new_length > 0) {
            const TV u = (position(mesh, w) - position(mesh, vf)).unit_vector();
            if (std::fabs((to_kept / new_length).dot(u)) < limits.cos_angle_tol) return false;
        }
    }
    return !too_far_from_faces(mesh, vf, p1, limits.max_dist2);
}

bool relax_collapse(TriMesh& mesh, const collapse_limits& limits)
{
    OpenMesh::EPropHandleT<bool> checked;
    if (!mesh.get_property_handle(checked, "collapse checked")) mesh.add_property(checked, "collapse checked");
    for (EH e : mesh.all_edges()) mesh.property(checked, e) = false;
    mesh.update_face_normals();

    int count = 0;
    for (bool collapsed = true; collapsed;) {
        collapsed = false;
        for (size_t i = 0; i < mesh.n_edges(); ++i) {
            const EH e(static_cast<int>(i));
            if (!is_live(mesh, e) || mesh.property(checked, e)) continue;
            mesh.property(checked, e) = true;
            const double length = mesh.calc_edge_length(e);
            if (length > limits.min || (limits.keep_boundary && is_boundary_edge(mesh, e))) continue;
            HH h;
            for (int side = 0; side < 2 && !h.is_valid(); ++side)
                if (collapse_acceptable(mesh, mesh.halfedge_handle(e, side), length, limits))
                    h = mesh.halfedge_handle(e, side);
            if (!h.is_valid()) continue;

            const VH vf = mesh.from_vertex_handle(h), vt = mesh.to_vertex_handle(h);
            mesh.collapse(h);
            ++count;
            mesh.status(h).set_deleted(true);
            mesh.status(mesh.opposite_halfedge_handle(h)).set_deleted(true);
            const std::vector<VH> neighbours = mesh.vertex_one_ring(vt);
            for (FH f : mesh.vf_range(vt)) update_face_normal(mesh, f);
            update_features(mesh, neighbours, limits.feature_angle);
            if (limits.verbose)
                std::cout << "collapsed edge " << vf.idx() << " -- " << vt.idx() << ", l = " << length << std::endl;
            for (EH around : mesh.ve_range(vt)) mesh.property(checked, around) = false;
            collapsed = true;
        }
    }
    if (limits.verbose) std::cout << "collapsed " << count << " edges." << std::endl;
    mesh.remove_property(checked);
    detail::collect_garbage(mesh);
    return count > 0;
}

// == Flip =====================================================================

// Two corners whose cosines are a and b sum to less than the angle whose
// cosine is c: cos(A + B) = ab - sin A sin B > c.
bool angles_sum_below(double a, double b, double c)
{
    const double x = a * b - c;
    return a + b > 0 && x > 0 && x * x > (1 - a * a) * (1 - b * b);
}

// The edges a flip pass still has to look at. Whether an edge flips depends
// only on the corners of its two faces (positions do not change while
// flipping) and on whether its two opposite corners are already joined. An
// edge turned down keeps its answer until a flip changes one of its faces or
// removes the edge joining its opposite corners, so after the first pass a
// pass visits only those edges, in index order, and flips exactly the edges
// a pass over all of them would.
class flip_candidates
{
public:
    explicit flip_candidates(size_t n) : m_bits((n + 63) / 64, ~uint64_t(0))
    {
        if (n % 64) m_bits.back() = (uint64_t(1) << (n % 64)) - 1;
    }

    void add(int i) { m_bits[size_t(i) >> 6] |= uint64_t(1) << (i & 63); }

    // Takes the first edge at or after `from` out of the set; -1 when none.
    int take(int from)
    {
        for (size_t w = size_t(from) >> 6; w < m_bits.size(); ++w) {
            uint64_t word = m_bits[w];
            if (w == size_t(from) >> 6) word &= ~uint64_t(0) << (from & 63);
            if (word) {
                const int i = int(w * 64) + __builtin_ctzll(word);
                m_bits[w] &= ~(uint64_t(1) << (i & 63));
                return i;
            }
        }
        return -1;
    }

    // An edge turned down because its opposite corners c and d are joined.
    void wait_for_separation(VH c, VH d, EH e) { m_waiting[pair_key(c, d)].push_back(e.idx()); }

    // The edge between a and b is gone: the edges waiting for it are back.
    void separated(VH a, VH b)
    {
        const auto found = m_waiting.find(pair_key(a, b));
        if (found == m_waiting.end()) return;
        for (int i : found->second) add(i);
        m_waiting.erase(found);
    }

    // Every edge of the faces beside e.
    void add_around(const TriMesh& mesh, EH e)
    {
        for (int side = 0; side < 2; ++side) {
            const HH first = mesh.halfedge_handle(e, side);
            HH h = first;
            do {
                add(mesh.edge_handle(h).idx());
                h = mesh.next_halfedge_handle(h);
            } while (h != first);
        }
    }

private:
    static uint64_t pair_key(VH a, VH b)
    {
        const uint32_t x = uint32_t(a.idx()), y = uint32_t(b.idx());
        return x < y ? (uint64_t(x) << 32 | y) : (uint64_t(y) << 32 | x);
    }

    std::vector<uint64_t> m_bits;
    std::unordered_map<uint64_t, std::vector<int>> m_waiting;
};

// The cosine of the corner at p between the edges to q and r, with the
// operations of TriMesh::cos_sector_angle for a halfedge from q to p whose
// next one ends at r.
double corner_cosine(const TV& p, const TV& q, const TV& r)
{
    const TV a = q - p;
    const TV b = r - p;
    const double lengths = a.length() * b.length();
    if (!(lengths > 0)) return 1;
    return std::max(-1.0, std::min(1.0, a.dot(b) / lengths));
}

bool relax_flip(TriMesh& mesh, double angle_tol, double feature_angle, int max_passes)
{
    const double u = std::cos(angle_tol * degrees);
    bool any = false;
    flip_candidates candidates(mesh.n_edges());
    for (int pass = 0; pass < max_passes; ++pass) {
        bool flipped = false;
        for (int i = candidates.take(0); i >= 0; i = candidates.take(i + 1)) {
            const EH e(i);
            if (!is_live(mesh, e)) continue;
            if (!detail::flip_ok(mesh, e)) {
                if (!mesh.is_boundary(e)) {
                    const VH c = mesh.to_vertex_handle(mesh.next_halfedge_handle(mesh.halfedge_handle(e, 0)));
                    const VH d = mesh.to_vertex_handle(mesh.next_halfedge_handle(mesh.halfedge_handle(e, 1)));
                    if (c != d) candidates.wait_for_separation(c, d, e);
                }
                continue;
            }
            const HH h0 = mesh.halfedge_handle(e, 0), h1 = mesh.halfedge_handle(e, 1);
            // h0 runs from A to B in the face ABC, h1 back in the face BAD.
            const VH A = mesh.from_vertex_handle(h0), B = mesh.to_vertex_handle(h0);
            const VH C = mesh.to_vertex_handle(mesh.next_halfedge_handle(h0));
            const VH D = mesh.to_vertex_handle(mesh.next_halfedge_handle(h1));
            const TV a = position(mesh, A), b = position(mesh, B), c = position(mesh, C), d = position(mesh, D);
            // The corners' cosines as TriMesh::cos_sector_angle gives them
            // at h0, prev(h1), prev(h0) and h1.
            const double cB0 = corner_cosine(b, a, c), cB1 = corner_cosine(b, d, a);
            const double cA0 = corner_cosine(a, c, b), cA1 = corner_cosine(a, b, d);
            // Convex at both ends of e: the two corners there sum to less than 180 degrees.
            if (!angles_sum_below(cB0, cB1, -1) || !angles_sum_below(cA0, cA1, -1)) continue;
            const bool coplanar = cos_dihedral(mesh, h0) >= u;
            if (!coplanar && !angles_sum_below(cA0, cB0, u) && !angles_sum_below(cA1, cB1, u)) continue;

            // min(new) <= min(old) as std::min takes them; the second new
            // face is not needed when the first is no better than before.
            const double before = std::min(quality(b, a, c), quality(b, a, d));
            const double first = quality(c, d, b);
            if (first <= before || std::min(first, quality(c, d, a)) <= before) continue;
            mesh.flip(e);
            candidates.add_around(mesh, e);
            candidates.separated(A, B);
            update_features(mesh, {B, A, C, D}, feature_angle);
            flipped = true;
        }
        any = any || flipped;
        if (!flipped) break;
    }
    return any;
}

// == Smoothing ================================================================

// The cosines whose acos are |TriMesh::dihedral_angle| over the edges at v
// (those with two faces of some area), with the same operations in the same
// order, each face's normal taken once: the dihedral sum is their acos summed
// in this order.
void dihedral_cosines(const TriMesh& mesh, VH v, std::vector<double>& out)
{
    struct face_normal
    {
        int face;
        TV n;
        double length;
    };
    face_normal ring[16];
    int known = 0;
    auto normal_of = [&](FH f) -> const face_normal& {
        for (int i = 0; i < known; ++i)
            if (ring[i].face == f.idx()) return ring[i];
        const TV n = face_cross(mesh, f);
        face_normal& slot = ring[known < 16 ? known++ : 15];
        slot = face_normal{f.idx(), n, n.length()};
        return slot;
    };
    out.clear();
    for (EH e : mesh.ve_range(v)) {
        const HH h = mesh.halfedge_handle(e, 0);
        const FH f = mesh.face_handle(h), g = mesh.face_handle(mesh.opposite_halfedge_handle(h));
        if (!f.is_valid() || !g.is_valid()) continue;
        const face_normal a = normal_of(f);
        const face_normal& b = normal_of(g);
        const double lengths = a.length * b.length;
        if (!(lengths > 0)) continue;
        out.push_back(std::max(-1.0, std::min(1.0, a.n.dot(b.n) / lengths)));
    }
}

// The face normals are current: the feature marking just before has updated
// them and nothing has moved since.
bool relax_smooth(TriMesh& mesh, const surface_tree& tree, bool project)
{
    if (mesh.has_vertex_normals()) mesh.update_vertex_normals();
    OpenMesh::VPropHandleT<TV> centroid;
    const bool added = !mesh.get_property_handle(centroid, "centroid");
    if (added) mesh.add_property(centroid, "centroid");

    auto movable = [&](VH v) { return is_live(mesh, v) && !mesh.status(v).feature() && is_interior_vertex(mesh, v); };
    for (VH v : mesh.all_vertices()) {
        if (!movable(v)) continue;
        TV c;
        int count = 0;
        for (VH w : mesh.vv_range(v))
            if (!mesh.status(w).deleted()) {
                c = c + position(mesh, w);
                ++count;
            }
        if (count) c = c / count;
        if (project) {
            const TV n = quill::to_vector(mesh.normal(v));
            if (std::fabs(n.length() - 1) < 1e-4) c = c - n * n.dot(c - position(mesh, v));
            if (const auto* leaf = tree.closest(c, std::numeric_limits<double>::infinity()))
                c = closest_point_on_triangle(c, leaf->primitive);
        }
        mesh.property(centroid, v) = c;
    }

    bool moved = false;
    std::vector<double> before, after;
    for (VH v : mesh.all_vertices()) {
        if (!movable(v)) continue;
        const TriMesh::Point old_position = mesh.point(v), target = quill::to_ovec(mesh.property(centroid, v));
        if (target == old_position) continue;
        dihedral_cosines(mesh, v, before);
        mesh.set_point(v, target);
        dihedral_cosines(mesh, v, after);
        if (detail::acos_sum_growth_exceeds(after.data(), static_cast<int>(after.size()), before.data(),
                                            static_cast<int>(before.size()), M_PI / 4))
            mesh.set_point(v, old_position);
        else
            moved = true;
    }
    if (added) mesh.remove_property(centroid);
    return moved;
}

double box_diagonal(const box_t<3>& box)
{
    for (int i = 0; i < 3; ++i)
        if (!(box.min[i] <= box.max[i])) return 0;
    return (box.max - box.min).length();
}

std::vector<triangle_t<3>> live_triangles(const TriMesh& mesh)
{
    std::vector<triangle_t<3>> triangles;
    triangles.reserve(mesh.n_faces());
    for (FH f : mesh.all_faces())
        if (is_live(mesh, f)) triangles.push_back(face_triangle(mesh, f));
    return triangles;
}

}  // namespace

bool relax(TriMesh& mesh, double target_length, double feature_angle, double min_quality, bool until_stable,
           int max_iterations, bool collapse, bool split, double dist_tol, double angle_tol, double degenerate_ratio,
           bool verbose, double collapse_ratio, double split_ratio, int /*unused*/, bool project, bool keep_boundary)
{
    detail::collect_garbage(mesh);
    mesh.request_face_normals();
    mesh.request_vertex_normals();
    mesh.update_face_normals();
    mesh.update_vertex_normals();

    if (dist_tol < 0) {
        dist_tol = target_length / 50;
        if (verbose) std::cout << "setting dist_tol to " << dist_tol << std::endl;
    }
    if (verbose) std::cout << "dist_tol = " << dist_tol << std::endl;

    // The input surface every smoothing step projects back onto.
    auto tree = std::make_unique<surface_tree>(live_triangles(mesh));
    const double diag = box_diagonal(tree->box());
    OpenMesh::VPropHandleT<TV> centroid;
    mesh.add_property(centroid, "centroid");

    const collapse_limits limits{target_length * collapse_ratio, target_length * split_ratio, dist_tol * dist_tol,
                                 std::cos(angle_tol * degrees), diag * degenerate_ratio, feature_angle, verbose,
                                 keep_boundary};
    double prev = 0;
    bool last_split = split, last_collapse = collapse, last_flip = true, result = false;
    for (int i = 0; i < max_iterations; ++i) {
        const double q = relax_quality(mesh);
        if (verbose)
            std::cout << "relax iter " << i << ", quality " << q << ", min " << min_quality << ", edges "
                      << mesh.n_edges() << ", vertices " << mesh.n_vertices() << ", faces " << mesh.n_faces()
                      << std::endl;
        if (!until_stable || (!last_split && !last_collapse && !last_flip)) {
            if (q > min_quality || (q == prev && q > 0)) break;
            prev = q;
        }
        if (split) {
            last_split = relax_split(mesh, target_length * split_ratio, feature_angle, keep_boundary);
            result |= last_split;
            if (verbose) print_counts(mesh, "  after split: q = ", relax_quality(mesh));
        }
        if (collapse) {
            last_collapse = relax_collapse(mesh, limits);
            result |= last_collapse;
            if (verbose) print_counts(mesh, "  after collapse: q = ", relax_quality(mesh));
        }
        last_flip = relax_flip(mesh, angle_tol, feature_angle, 10);
        result |= last_flip;
        if (verbose) print_counts(mesh, "  after flip: q = ", relax_quality(mesh));
        mark_features(mesh, feature_angle);
        result |= relax_smooth(mesh, *tree, project);
        if (verbose) print_counts(mesh, "  after relax: q = ", relax_quality(mesh));
    }

    mesh.remove_property(centroid);
    mesh.release_face_normals();
    mesh.release_vertex_normals();
    return result;
}

bool relax_acceptable(TriMesh& mesh, double feature_angle, double dist_tol)
{
    return relax(mesh, mesh.mean_edge_length(), feature_angle, 0.1, false, 10, true, true, dist_tol, 1, 1e-6, false,
                 0.1, 10, 10, true, false);
}

}  // namespace quillfab
