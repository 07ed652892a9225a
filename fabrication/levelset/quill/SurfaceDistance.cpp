#include "quill/SurfaceDistance.h"

#include "quill/TriMesh.h"
#include "quill/Debug.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <tuple>
#include <utility>
#include <vector>

namespace quill {

namespace {

using TV = Vector<double, 3>;
using VertexHandle = OpenMesh::VertexHandle;
using FaceHandle = OpenMesh::FaceHandle;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// How often one vertex may be reopened by a later, better value. Obtuse
// triangles need one or two; the bound keeps a badly shaped mesh from
// churning.
constexpr int kMaxReopenings = 16;

double length(const TV& v) { return std::sqrt(v.dot(v)); }

// The distance from p to the segment [a, b].
double segment_distance(const TV& p, const TV& a, const TV& b)
{
    const TV ab = b - a;
    const double ll = ab.dot(ab);
    double t = ll > 0 ? (p - a).dot(ab) / ll : 0.0;
    t = std::min(1.0, std::max(0.0, t));
    return length(p - (a + t * ab));
}

// The value a vertex c takes from a planar front through the corners a and b
// of a face (vectors u = a - c and w = b - c, values da and db): the value of
// the linear function with unit gradient through (a, da) and (b, db) at c,
// when the front's direction reaches c from the edge ab through the face.
// +infinity when no such front exists or the face has no area.
double planar_front(const TV& u, const TV& w, double da, double db)
{
    const double uu = u.dot(u), ww = w.dot(w), uw = u.dot(w);
    const double det = uu * ww - uw * uw;
    if (!(det > 1e-12 * uu * ww)) return kInfinity;
    // Solve relative to the smaller value, so that large distances over short
    // edges keep their precision.
    const double base = std::min(da, db);
    const double a = da - base, b = db - base;
    // Inverse of the Gram matrix [[uu, uw], [uw, ww]], times det.
    const double A = (ww - 2 * uw + uu) / det;
    const double B = ((ww - uw) * a + (uu - uw) * b) / det;
    const double C = (ww * a * a - 2 * uw * a * b + uu * b * b) / det - 1;
    const double disc = B * B - A * C;
    if (!(disc >= 0) || !(A > 0)) return kInfinity;
    const double t = (B + std::sqrt(disc)) / A;
    // The gradient n satisfies (u.n, w.n) = (a - t, b - t); -n must be a
    // non-negative combination of u and w.
    const double e0 = a - t, e1 = b - t;
    const double beta0 = -(ww * e0 - uw * e1);
    const double beta1 = -(uu * e1 - uw * e0);
    const double slack = -1e-9 * (std::fabs(beta0) + std::fabs(beta1));
    if (beta0 < slack || beta1 < slack) return kInfinity;
    return base + t;
}

// The value a vertex c takes from a point source at distances da and db from
// the corners a and b of a face (vectors u = a - c and w = b - c), the source
// laid out in the face's plane on the far side of the edge ab: its distance
// to c, when the straight line from it to c crosses the edge. Two known
// values fit a point source even where none is: where the paths to a and to
// b pass on either side of a corner of the surface (a box's corner, say),
// such a source lies nearer than the truth. So the source must also agree
// with the third corner e of the face beyond the edge (ve = e - c, value
// de), laid out in the plane beyond ab: the source may not lie nearer to e
// than de (a de of 0 checks nothing). +infinity when any of this fails.
double point_source(const TV& u, const TV& w, double da, double db, const TV& ve, double de)
{
    const TV ab = w - u;
    const double L = length(ab);
    if (!(L > 0)) return kInfinity;
    const TV e = ab / L;
    // c in the frame of a at the origin and b at (L, 0), on the side y > 0.
    const double cx = -u.dot(e);
    const TV off = -u - cx * e;
    const double cy = length(off);
    if (!(cy > 1e-12 * L)) return kInfinity;
    const double sx = (da - db) * (da + db) / (2 * L) + L / 2;
    const double h2 = (da - sx) * (da + sx);
    if (!(h2 >= 0)) return kInfinity;
    const double sy = -std::sqrt(h2);
    const double x0 = sx + (cx - sx) * (-sy) / (cy - sy);
    if (x0 < 0 || x0 > L) return kInfinity;
    const TV ae = ve - u;
    const double ex = ae.dot(e);
    const double ey = -length(ae - ex * e);
    if (std::hypot(ex - sx, ey - sy) < de - 0.25 * L) return kInfinity;
    return std::hypot(cx - sx, cy - sy);
}

// How a front moves through a face: as a plane wave (for fronts from lines
// and seeded contours), or also as a circle around a point where that fits
// (for point seeds).
enum class Front { Planar, Point };

// One fast-marching front over a mesh's live faces.
class SurfaceFront
{
public:
    explicit SurfaceFront(const TriMesh& mesh, Front kind = Front::Planar) : m_kind(kind)
    {
        const int n = static_cast<int>(mesh.n_vertices());
        const RawArray<const TV> X = mesh.X();
        m_x.assign(X.begin(), X.end());
        m_x.resize(static_cast<size_t>(n));
        std::vector<int> count(static_cast<size_t>(n) + 1, 0);
        const int nf = static_cast<int>(mesh.n_faces());
        m_corners.reserve(static_cast<size_t>(nf));
        std::vector<int> live(static_cast<size_t>(nf), -1);  // face index -> index in m_corners
        for (int f = 0; f < nf; ++f) {
            const FaceHandle fh(f);
            if (mesh.status(fh).deleted()) continue;
            const Vector<VertexHandle, 3> c = mesh.vertex_handles(fh);
            live[static_cast<size_t>(f)] = static_cast<int>(m_corners.size());
            m_corners.push_back({c[0].idx(), c[1].idx(), c[2].idx()});
            for (int k = 0; k < 3; ++k) ++count[static_cast<size_t>(c[k].idx()) + 1];
        }
        unfold_obtuse_corners(mesh, live);
        for (int v = 0; v < n; ++v) count[static_cast<size_t>(v) + 1] += count[static_cast<size_t>(v)];
        m_first_face = count;
        m_faces.resize(static_cast<size_t>(count[static_cast<size_t>(n)]));
        for (int f = 0; f < static_cast<int>(m_corners.size()); ++f)
            for (int k = 0; k < 3; ++k) m_faces[static_cast<size_t>(count[static_cast<size_t>(m_corners[f][k])]++)] = f;

        m_value.assign(static_cast<size_t>(n), kInfinity);
        m_label.assign(static_cast<size_t>(n), 1);
        m_state.assign(static_cast<size_t>(n), Far);
        m_fixed.assign(static_cast<size_t>(n), false);
        m_reopened.assign(static_cast<size_t>(n), 0);
    }

    const TV& x(int v) const { return m_x[static_cast<size_t>(v)]; }
    const std::vector<std::array<int, 3>>& corners() const { return m_corners; }
    /// The live faces around vertex v.
    const int* faces_begin(int v) const { return m_faces.data() + m_first_face[static_cast<size_t>(v)]; }
    const int* faces_end(int v) const { return m_faces.data() + m_first_face[static_cast<size_t>(v) + 1]; }

    /// Offers vertex v the value (>= 0) reached from a seed of the given
    /// label; a fixed seed keeps its value whatever the front brings.
    void seed(int v, double value, signed char label, bool fixed)
    {
        const size_t i = static_cast<size_t>(v);
        if (m_fixed[i] && !fixed) return;
        if (!(value < m_value[i]) && !(fixed && !m_fixed[i])) return;
        m_value[i] = value;
        m_label[i] = label;
        m_fixed[i] = m_fixed[i] || fixed;
        if (value < kInfinity) {
            m_state[i] = Trial;
            m_heap.emplace(value, v);
        }
    }

    void run()
    {
        while (!m_heap.empty()) {
            const auto [value, v] = m_heap.top();
            m_heap.pop();
            const size_t i = static_cast<size_t>(v);
            if (value != m_value[i] || m_state[i] == Accepted) continue;
            m_state[i] = Accepted;
            for (int k = m_first_face[i]; k < m_first_face[i + 1]; ++k) {
                const int f = m_faces[static_cast<size_t>(k)];
                const std::array<int, 3>& c = m_corners[static_cast<size_t>(f)];
                const int at = c[0] == v ? 0 : c[1] == v ? 1 : 2;
                const int p = c[(at + 1) % 3], q = c[(at + 2) % 3];
                // Edge k of a face runs from corner k to corner k + 1.
                update(p, v, q, f, (at + 2) % 3);
                update(q, v, p, f, at);
            }
            for (int k = m_first_virtual[i]; k < m_first_virtual[i + 1]; ++k)
                update_virtual(m_virtual[static_cast<size_t>(m_virtual_at[static_cast<size_t>(k)])]);
        }
    }

    /// The value of vertex v: +infinity where no seed reached it.
    double value(int v) const { return m_value[static_cast<size_t>(v)]; }
    signed char label(int v) const { return m_label[static_cast<size_t>(v)]; }
    bool fixed(int v) const { return m_fixed[static_cast<size_t>(v)]; }

private:
    enum State : unsigned char { Far, Trial, Accepted };

    // A face laid out flat around a corner c that is not one of its own:
    // where a face's angle at c is obtuse, the faces beyond its opposite
    // edge are unfolded into its plane until a vertex x turns up that splits
    // the angle into two that are not; c then takes values from (p, x) and
    // (x, q) as from faces of its own, u and w being p and x (or x and q)
    // relative to c in the unfolded plane.
    struct VirtualFace
    {
        int target, p, q;
        TV u, w;
    };

    void offer(int c, double best, signed char label)
    {
        const size_t ic = static_cast<size_t>(c);
        const double current = m_value[ic];
        if (!(best < current - 1e-12 * std::max(1.0, current))) {
            if (!(best < current)) return;
            if (m_state[ic] == Accepted) return;  // too small a gain to reopen for
        }
        if (m_state[ic] == Accepted) {
            if (m_reopened[ic] >= kMaxReopenings) return;
            ++m_reopened[ic];
        }
        m_value[ic] = best;
        m_label[ic] = label;
        m_state[ic] = Trial;
        m_heap.emplace(best, c);
    }

    // Vertex c of face f whose corner p was just settled; q is the third
    // corner, and edge is the face's edge from p to q (either way round).
    void update(int c, int p, int q, int f, int edge)
    {
        const size_t ic = static_cast<size_t>(c), ip = static_cast<size_t>(p), iq = static_cast<size_t>(q);
        if (m_fixed[ic]) return;
        const double dp = m_value[ip];
        double best = dp + length(x(p) - x(c));
        signed char label = m_label[ip];
        if (m_state[iq] == Accepted && m_value[iq] < kInfinity) {
            const double dq = m_value[iq];
            const TV u = x(p) - x(c), w = x(q) - x(c);
            double front = planar_front(u, w, dp, dq);
            if (m_kind == Front::Point) {
                // The corner beyond the edge checks the source where it is
                // known already; otherwise nothing contradicts it.
                const int beyond = m_across.empty() ? -1 : m_across[static_cast<size_t>(f)][static_cast<size_t>(edge)];
                int e = -1;
                if (beyond >= 0)
                    for (const int k : m_corners[static_cast<size_t>(beyond)])
                        if (k != p && k != q) e = k;
                const bool known = e >= 0 && m_state[static_cast<size_t>(e)] == Accepted &&
                                   m_value[static_cast<size_t>(e)] < kInfinity;
                front = std::min(front, known ? point_source(u, w, dp, dq, x(e) - x(c), m_value[static_cast<size_t>(e)])
                                              : point_source(u, w, dp, dq, u, 0.0));
            }
            if (front < best) {
                best = front;
                label = dp <= dq ? m_label[ip] : m_label[iq];
            }
        }
        offer(c, best, label);
    }

    void update_virtual(const VirtualFace& f)
    {
        const size_t ip = static_cast<size_t>(f.p), iq = static_cast<size_t>(f.q);
        if (m_fixed[static_cast<size_t>(f.target)] || m_state[ip] != Accepted || m_state[iq] != Accepted) return;
        const double dp = m_value[ip], dq = m_value[iq];
        if (!(dp < kInfinity) || !(dq < kInfinity)) return;
        double front = planar_front(f.u, f.w, dp, dq);
        if (m_kind == Front::Point) front = std::min(front, point_source(f.u, f.w, dp, dq, f.u, 0.0));
        if (front < kInfinity) offer(f.target, front, dp <= dq ? m_label[ip] : m_label[iq]);
    }

    void unfold_obtuse_corners(const TriMesh& mesh, const std::vector<int>& live)
    {
        const auto obtuse = [&](const std::array<int, 3>& c, int k) {
            return (x(c[(k + 1) % 3]) - x(c[k])).dot(x(c[(k + 2) % 3]) - x(c[k])) < 0;
        };
        bool any = false;
        for (size_t f = 0; f < m_corners.size() && !any; ++f)
            for (int k = 0; k < 3; ++k) any = any || obtuse(m_corners[f], k);
        m_first_virtual.assign(m_x.size() + 1, 0);
        if (any || m_kind == Front::Point) {
            // The face across each edge (corner k to corner k + 1), -1 at a rim.
            m_across.assign(m_corners.size(), {-1, -1, -1});
            for (int f = 0; f < static_cast<int>(live.size()); ++f) {
                const int at = live[static_cast<size_t>(f)];
                if (at < 0) continue;
                const std::array<int, 3>& c = m_corners[static_cast<size_t>(at)];
                for (const auto h : mesh.fh_range(FaceHandle(f))) {
                    const int from = mesh.from_vertex_handle(h).idx();
                    const int k = c[0] == from ? 0 : c[1] == from ? 1 : 2;
                    const FaceHandle g = mesh.opposite_face_handle(h);
                    if (g.is_valid()) m_across[static_cast<size_t>(at)][static_cast<size_t>(k)] = live[static_cast<size_t>(g.idx())];
                }
            }
        }
        if (!any) return;
        const std::vector<std::array<int, 3>>& across = m_across;
        const auto flat = [](double x, double y) { return TV(x, y, 0); };
        const auto cross2 = [](const TV& a, const TV& b) { return a[0] * b[1] - a[1] * b[0]; };
        std::vector<std::pair<int, int>> attached;  // (vertex, virtual face)
        for (size_t f = 0; f < m_corners.size(); ++f) {
            const std::array<int, 3>& corner = m_corners[f];
            for (int k = 0; k < 3; ++k) {
                const int c = corner[k], a = corner[(k + 1) % 3], b = corner[(k + 2) % 3];
                if (!obtuse(corner, k)) continue;
                const TV ca = x(a) - x(c), cb = x(b) - x(c);
                // The plane of the face with c at the origin, a on the x axis
                // and b above it.
                const double la = length(ca);
                const TV A = flat(la, 0);
                const double bx = ca.dot(cb) / la;
                const TV B = flat(bx, std::sqrt(std::max(0.0, cb.dot(cb) - bx * bx)));
                if (!(B[1] > 0)) continue;
                // Cross edges from (a, b) outward, each time the one that
                // faces the split directions, while the new vertex stays
                // inside the angle.
                int face = static_cast<int>(f), ip = a, iq = b;
                TV P = A, Q = B, R = flat(0, 0);
                for (int step = 0; step < 8; ++step) {
                    const std::array<int, 3>& g = m_corners[static_cast<size_t>(face)];
                    const int e = g[0] == ip ? 0 : g[1] == ip ? 1 : 2;
                    const bool forward = g[(e + 1) % 3] == iq;
                    const int next = across[static_cast<size_t>(face)][forward ? e : (e + 2) % 3];
                    if (next < 0) break;
                    const std::array<int, 3>& h = m_corners[static_cast<size_t>(next)];
                    int ix = -1;
                    for (const int v : h)
                        if (v != ip && v != iq) ix = v;
                    if (ix < 0 || ix == c) break;
                    // Lay x out beyond the line PQ, away from R.
                    const TV pq = Q - P;
                    const double lpq = length(pq);
                    const double px = length(x(ix) - x(ip)), qx = length(x(ix) - x(iq));
                    if (!(lpq > 0)) break;
                    const TV e1 = pq / lpq;
                    TV n1 = flat(-e1[1], e1[0]);
                    if (n1.dot(R - P) > 0) n1 = -n1;
                    const double along = (px * px - qx * qx + lpq * lpq) / (2 * lpq);
                    const TV X = P + along * e1 + std::sqrt(std::max(0.0, px * px - along * along)) * n1;
                    if (!(cross2(A, X) > 0 && cross2(X, B) > 0)) break;
                    if (A.dot(X) >= 0 && B.dot(X) >= 0) {
                        for (const auto& [p, q, u, w] : {std::make_tuple(a, ix, A, X), std::make_tuple(ix, b, X, B)}) {
                            const int id = static_cast<int>(m_virtual.size());
                            m_virtual.push_back({c, p, q, u, w});
                            attached.emplace_back(p, id);
                            attached.emplace_back(q, id);
                        }
                        break;
                    }
                    // Go on across the edge of the new face that faces the
                    // split directions.
                    face = next;
                    if (A.dot(X) < 0) {
                        R = Q;
                        iq = ix;
                        Q = X;
                    } else {
                        R = P;
                        ip = ix;
                        P = X;
                    }
                }
            }
        }
        const size_t n = m_x.size();
        for (const auto& [v, id] : attached) ++m_first_virtual[static_cast<size_t>(v) + 1];
        for (size_t v = 0; v < n; ++v) m_first_virtual[v + 1] += m_first_virtual[v];
        std::vector<int> fill(m_first_virtual.begin(), m_first_virtual.end() - 1);
        m_virtual_at.resize(attached.size());
        for (const auto& [v, id] : attached) m_virtual_at[static_cast<size_t>(fill[static_cast<size_t>(v)]++)] = id;
    }

    Front m_kind;
    std::vector<TV> m_x;
    std::vector<std::array<int, 3>> m_corners;  // the live faces' corners
    std::vector<int> m_first_face;              // vertex -> start in m_faces
    std::vector<int> m_faces;                   // faces around each vertex
    std::vector<std::array<int, 3>> m_across;   // face beyond each edge, when needed
    std::vector<VirtualFace> m_virtual;         // unfolded faces of obtuse corners
    std::vector<int> m_first_virtual;           // vertex -> start in m_virtual_at
    std::vector<int> m_virtual_at;              // virtual faces each vertex is a corner of
    std::vector<double> m_value;
    std::vector<signed char> m_label;
    std::vector<unsigned char> m_state;
    std::vector<bool> m_fixed;
    std::vector<unsigned char> m_reopened;
    std::priority_queue<std::pair<double, int>, std::vector<std::pair<double, int>>, std::greater<>> m_heap;
};

// Where the zero of the linear interpolation lies on an edge whose end values
// a and b have opposite signs, as a parameter from a's end.
double zero_crossing(double a, double b)
{
    const bool ia = std::isinf(a), ib = std::isinf(b);
    if (ia && ib) return 0.5;
    if (ia) return 1.0;
    if (ib) return 0.0;
    // Halved so that the difference of two large values cannot overflow.
    const double t = (0.5 * a) / (0.5 * a - 0.5 * b);
    return std::min(1.0, std::max(0.0, t));
}

// Seeds the front with the contour of the field: the vertices with value 0,
// and, in every face the contour crosses, each corner at its distance from
// the contour's segment inside that face.
SurfaceFront contour_front(const TriMesh& mesh, RawField<const double, VertexHandle> field, const char* function)
{
    QUILL_ASSERT(function, static_cast<int>(mesh.n_vertices()) == field.size());
    for (const double f : field.flat) QUILL_ASSERT(function, !std::isnan(f));
    SurfaceFront front(mesh);
    const RawArray<const double> values = field.flat;
    for (const std::array<int, 3>& c : front.corners()) {
        std::array<TV, 3> points;
        int count = 0;
        for (int k = 0; k < 3; ++k) {
            const double a = values[c[k]], b = values[c[(k + 1) % 3]];
            if (a == 0) {
                points[static_cast<size_t>(count++)] = front.x(c[k]);
            } else if ((a < 0 && b > 0) || (a > 0 && b < 0)) {
                const TV& xa = front.x(c[k]);
                const TV& xb = front.x(c[(k + 1) % 3]);
                points[static_cast<size_t>(count++)] = xa + zero_crossing(a, b) * (xb - xa);
            }
        }
        if (count == 0) continue;
        for (int k = 0; k < 3; ++k) {
            const TV& xk = front.x(c[k]);
            double d = count == 1 ? length(xk - points[0]) : kInfinity;
            for (int i = 0; i < count; ++i)
                for (int j = i + 1; j < count; ++j)
                    d = std::min(d, segment_distance(xk, points[static_cast<size_t>(i)], points[static_cast<size_t>(j)]));
            if (values[c[k]] == 0) d = 0;
            front.seed(c[k], d, 1, false);
        }
    }
    front.run();
    return front;
}

// The side of every vertex the seeds do not cover: the vertices joined to
// each other by edges without passing a seed form regions, and a region lies
// on the side of the seeds next to it. (Where a contour's crossing edges have
// both ends seeded, every region meets seeds of one sign only.) A region next
// to seeds of both signs keeps, vertex by vertex, the label the front gave.
std::vector<signed char> seed_sides(const SurfaceFront& front, int n)
{
    std::vector<signed char> side(static_cast<size_t>(n), 0);
    std::vector<int> region, stack;
    std::vector<bool> seen(static_cast<size_t>(n), false);
    for (int start = 0; start < n; ++start) {
        if (seen[static_cast<size_t>(start)] || front.fixed(start)) continue;
        region.clear();
        stack.assign(1, start);
        seen[static_cast<size_t>(start)] = true;
        bool positive = false, negative = false;
        while (!stack.empty()) {
            const int v = stack.back();
            stack.pop_back();
            region.push_back(v);
            for (const int* f = front.faces_begin(v); f != front.faces_end(v); ++f)
                for (const int w : front.corners()[static_cast<size_t>(*f)]) {
                    if (front.fixed(w)) {
                        // A seed of zero or infinite magnitude lies on no side.
                        const double d = front.value(w);
                        if (d > 0 && d < kInfinity) (front.label(w) > 0 ? positive : negative) = true;
                    } else if (!seen[static_cast<size_t>(w)]) {
                        seen[static_cast<size_t>(w)] = true;
                        stack.push_back(w);
                    }
                }
        }
        const signed char s = positive && !negative ? 1 : negative && !positive ? -1 : 0;
        for (const int v : region) side[static_cast<size_t>(v)] = s != 0 ? s : front.label(v);
    }
    return side;
}

}  // namespace

void propagate_geodesic_distance(const TriMesh& mesh, Hashtable<VertexHandle, double>& distances)
{
    const char* function = "quill::propagate_geodesic_distance";
    const int n = static_cast<int>(mesh.n_vertices());
    SurfaceFront front(mesh);
    for (const auto& [vertex, value] : distances) {
        QUILL_ASSERT(function, vertex.is_valid() && vertex.idx() < n);
        QUILL_ASSERT(function, !std::isnan(value));
        if (mesh.status(vertex).deleted()) continue;
        front.seed(vertex.idx(), std::fabs(value), std::signbit(value) ? -1 : 1, true);
    }
    front.run();
    const std::vector<signed char> side = seed_sides(front, n);
    for (int v = 0; v < n; ++v) {
        const VertexHandle vh(v);
        if (front.fixed(v) || mesh.status(vh).deleted()) continue;
        const double d = front.value(v);
        distances[vh] = d < kInfinity ? side[static_cast<size_t>(v)] * d : kInfinity;
    }
}

Field<double, VertexHandle> distance_to_contour(const TriMesh& mesh, RawField<const double, VertexHandle> field)
{
    const SurfaceFront front = contour_front(mesh, field, "quill::distance_to_contour");
    Field<double, VertexHandle> result(field.size());
    for (int v = 0; v < field.size(); ++v) result.flat[v] = front.value(v);
    return result;
}

Field<double, VertexHandle> signed_distance_to_contour(const TriMesh& mesh,
                                                       RawField<const double, VertexHandle> field)
{
    const SurfaceFront front = contour_front(mesh, field, "quill::signed_distance_to_contour");
    Field<double, VertexHandle> result(field.size());
    for (int v = 0; v < field.size(); ++v) {
        const double f = field.flat[v];
        result.flat[v] = f > 0 ? front.value(v) : f < 0 ? -front.value(v) : 0.0;
    }
    return result;
}

Hashtable<VertexHandle, double> geodesic_distance(const TriMesh& mesh, RawArray<const SurfaceSeed> first,
                                                  RawArray<const SurfaceSeed> second, bool signed_by_list)
{
    const char* function = "quill::geodesic_distance";
    const int n = static_cast<int>(mesh.n_vertices());
    const int nf = static_cast<int>(mesh.n_faces());
    SurfaceFront front(mesh, Front::Point);
    const auto place = [&](RawArray<const SurfaceSeed> seeds, signed char label) {
        for (const SurfaceSeed& seed : seeds) {
            const Vector<double, 3>& w = std::get<0>(seed);
            const FaceHandle f = std::get<1>(seed);
            QUILL_ASSERT(function, f.is_valid() && f.idx() < nf && !mesh.status(f).deleted());
            const double sum = w[0] + w[1] + w[2];
            if (!(sum > 0) || !std::isfinite(sum)) continue;
            const Vector<VertexHandle, 3> c = mesh.vertex_handles(f);
            const TV point = (w[0] * front.x(c[0].idx()) + w[1] * front.x(c[1].idx()) + w[2] * front.x(c[2].idx())) / sum;
            for (int k = 0; k < 3; ++k) front.seed(c[k].idx(), length(front.x(c[k].idx()) - point), label, false);
        }
    };
    place(first, 1);
    place(second, -1);
    front.run();
    Hashtable<VertexHandle, double> result;
    for (int v = 0; v < n; ++v) {
        const double d = front.value(v);
        if (!(d < kInfinity) || mesh.status(VertexHandle(v)).deleted()) continue;
        result[VertexHandle(v)] = signed_by_list ? front.label(v) * d : d;
    }
    return result;
}

}  // namespace quill
