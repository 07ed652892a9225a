// The crossing queries of the bounding-box trees: every primitive a query
// segment p-q crosses (segment trees in 2-D, triangle trees in 3-D), the
// nearest such crossing, and the inside tests by crossing parity.
//
// The walk skips every record whose box the query segment misses (slab test
// with the entry face per axis chosen by the sign of the direction) and
// visits left before right, so crossings come in leaf storage order. The
// walk is compiled once per sign pattern of the direction.

#include "fab/basics/abb_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "fab/basics/detail/abb_tree_support.h"
#include "fab/basics/detail/segment_crossing.h"

namespace quillfab {

namespace {

using Vec2 = quill::Vector<double, 2>;
using Vec3 = quill::Vector<double, 3>;

// ---- The walk -------------------------------------------------------------------------------

template <int d>
struct query_segment
{
    query_segment(const quill::Vector<double, d>& p, const quill::Vector<double, d>& q) : p(p), q(q)
    {
        for (int i = 0; i < d; ++i) {
            inverse[i] = 1 / (q[i] - p[i]);
            if (inverse[i] < 0) signs |= 1u << i;
        }
    }

    quill::Vector<double, d> p;
    quill::Vector<double, d> q;
    quill::Vector<double, d> inverse;  // infinite for a zero component
    unsigned signs = 0;                // bit i: the direction runs towards -axis i
};

// Whether the segment's parameter interval [0, 1] meets the box. An undefined
// slab value (a face plane through p on an axis the segment does not move
// along) is skipped on the later axes and fails the test on the first.
template <int d, unsigned signs>
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool crosses(const box_t<d>& box, const query_segment<d>& s)
{
    double t_near = 0;
    double t_far = 0;
    for (int i = 0; i < d; ++i) {
        const bool negative = (signs >> i) & 1;
        const double t_in = ((negative ? box.max[i] : box.min[i]) - s.p[i]) * s.inverse[i];
        const double t_out = ((negative ? box.min[i] : box.max[i]) - s.p[i]) * s.inverse[i];
        if (i == 0) {
            t_near = t_in;
            t_far = t_out;
        } else {
            if (t_in > t_near) t_near = t_in;
            if (t_out < t_far) t_far = t_out;
        }
    }
    return t_near <= t_far && t_far >= 0 && t_near <= 1;
}

// Visits the leaves below r, whose box the segment crosses, in storage order;
// children are tested before they are entered.
template <int d, int k, unsigned signs, class Visit>
void walk_below(const abb_record_t<d>* r, const query_segment<d>& s, Visit& visit)
{
    for (;;) {
        if (r->id >= 0) {
            visit(detail::as_leaf<d, k>(*r));
            return;
        }
        const abb_node_t<d>& node = detail::as_node(*r);
        const bool left = crosses<d, signs>(node.left->bbox, s);
        const bool right = crosses<d, signs>(node.right->bbox, s);
        if (left) {
            if (!right) {
                r = node.left;
                continue;
            }
            walk_below<d, k, signs>(node.left, s, visit);
        }
        if (!right) return;
        r = node.right;
    }
}

template <int d, int k, unsigned signs, class Visit>
void walk(const abb_record_t<d>* r, const query_segment<d>& s, Visit& visit)
{
    if (crosses<d, signs>(r->bbox, s)) walk_below<d, k, signs>(r, s, visit);
}

// Calls visit for every leaf whose box the segment crosses, in storage order.
template <int d, int k, class Visit>
void visit_crossed_leaves(const abb_record_t<d>* root, const query_segment<d>& s, Visit&& visit)
{
    if (!root) return;
    switch (s.signs) {
    case 0: walk<d, k, 0>(root, s, visit); break;
    case 1: walk<d, k, 1>(root, s, visit); break;
    case 2: walk<d, k, 2>(root, s, visit); break;
    case 3: walk<d, k, 3>(root, s, visit); break;
    default:
        if constexpr (d == 3) {
            switch (s.signs) {
            case 4: walk<d, k, 4>(root, s, visit); break;
            case 5: walk<d, k, 5>(root, s, visit); break;
            case 6: walk<d, k, 6>(root, s, visit); break;
            default: walk<d, k, 7>(root, s, visit); break;
            }
        }
    }
}

// ---- Leaf test in 2-D -----------------------------------------------------------------------

// Crossings are counted by segments_intersect: a single crossing point, or a
// collinear overlap (given the point of the overlap nearest to p).
bool cross_segment(const query_segment<2>& s, const abb_leaf_t<2, 1>& leaf, ray_intersection_result_t<2>& result)
{
    Vec2 point;
    const int code = segments_intersect(s.p, s.q, leaf.primitive.p0, leaf.primitive.p1, point);
    if (code == 0) return false;
    const Vec2 D = s.q - s.p;
    const double length = D.length();
    if (code == 2) {
        const segment_t<2> query{s.p, s.q};
        const double t0 = query.t(leaf.primitive.p0);
        const double t1 = query.t(leaf.primitive.p1);
        point = s.p + std::max(0.0, std::min(t0, t1)) * D;
    }
    result.t = length == 0 ? 0 : (point - s.p).length() / length;
    result.point = point;
    result.leaf = &leaf;
    return true;
}

// ---- Leaf test in 3-D -----------------------------------------------------------------------

// |v|, scaled first when v.v would underflow.
double protected_length(const Vec3& v)
{
    const double vv = v.dot(v);
    if (vv >= 4.450147717014403e-308) return std::sqrt(vv);
    const double m = std::max(std::fabs(v[0]), std::max(std::fabs(v[1]), std::fabs(v[2])));
    if (m == 0) return 0;
    const Vec3 w = v / m;
    return m * std::sqrt(w.dot(w));
}

// v / |v|; the zero vector stays zero.
Vec3 protected_unit(const Vec3& v)
{
    const double length = protected_length(v);
    return length == 0 ? Vec3() : v / length;
}

// Everything the leaf test computes on the way to its answer, so that the
// inside test can also see how close a miss or a hit came to an edge.
struct triangle_crossing
{
    bool has_point = false;  // the line meets the triangle's plane at X
    bool hit = false;        // ... and X lies in the triangle and on the segment
    Vec3 X;
    double w1 = 0;           // weights of the corners P1, P2, P3 at X
    double w2 = 0;
    double w3 = 0;
    double s = 0;            // X's parameter along p-q
    Vec3 n;                  // unit vector of (P3 - P2) x (P2 - P1)
    double J = 0;            // n.u for the unit direction u
};

// The crossing of the line through p (unit direction u) with the plane of
// the triangle P1 P2 P3, then X's weights from its distances to the sides
// P1-P2 and P2-P3, each measured perpendicular to the side.
// With hit_only set, a plane crossing outside the segment returns at once
// (no hit, the other fields partly unset); otherwise every field is set.
triangle_crossing cross_triangle(const Vec3& p, const Vec3& q, const Vec3& u, const triangle_t<3>& tri,
                                 bool hit_only = false)
{
    triangle_crossing c;
    const Vec3& P1 = tri.p0;
    const Vec3& P2 = tri.p1;
    const Vec3& P3 = tri.p2;

    Vec3 n = (P3 - P2).cross(P2 - P1);
    const double L = protected_length(n);
    if (L == 0) return c;
    n = n / L;
    c.n = n;

    const double e = n.dot(P1 - p);
    const double J = n.dot(u);
    c.J = J;
    if (std::fabs(J) <= 1 && std::fabs(J) * std::numeric_limits<double>::max() <= std::fabs(e)) return c;
    const Vec3 X = p + (e / J) * u;
    c.has_point = true;
    c.X = X;
    const Vec3 D = q - p;
    c.s = (X - p).dot(D) / D.dot(D);
    if (hit_only && (c.s < 0 || c.s > 1)) return c;

    const Vec3 along12 = protected_unit(P2 - P1);
    auto across12 = [&](const Vec3& v) { return v - v.dot(along12) * along12; };
    const Vec3 A = across12(P3 - P1);
    const Vec3 H = across12(X - P1);
    const double AH = A.dot(H);
    const double AA = A.dot(A);
    c.w3 = AH / AA;

    const Vec3 along23 = protected_unit(P3 - P2);
    auto across23 = [&](const Vec3& v) { return v - v.dot(along23) * along23; };
    const Vec3 A2 = across23(P1 - P2);
    const Vec3 H2 = across23(X - P2);
    const double A2H2 = A2.dot(H2);
    const double A2A2 = A2.dot(A2);
    c.w1 = A2H2 / A2A2;

    c.w2 = 1 - c.w1 - c.w3;

    c.hit = (0 <= AH && AH <= AA) && (0 <= A2H2 && A2H2 <= A2A2) && !(c.w2 < 0) && !(c.s < 0 || c.s > 1);
    return c;
}

struct query_segment3 : query_segment<3>
{
    query_segment3(const Vec3& p, const Vec3& q) : query_segment<3>(p, q), u(protected_unit(q - p)) {}
    Vec3 u;
};

bool cross_triangle_leaf(const query_segment3& s, const abb_leaf_t<3, 2>& leaf, ray_intersection_result_t<3>& result)
{
    const triangle_crossing c = cross_triangle(s.p, s.q, s.u, leaf.primitive, true);
    if (!c.hit) return false;
    result.t = c.s;
    result.point = c.X;
    result.barycentric = Vec3(c.w1, c.w2, c.w3);
    result.grazing = std::fabs(c.J) < 1e-8;
    result.entering = !(c.J < 0);
    result.leaf = &leaf;
    return true;
}

// ---- Inside tests ---------------------------------------------------------------------------

// A crossing this close to an end of a tree segment, or to an edge of a tree
// triangle (relative to its size), cannot be counted reliably.
constexpr double near_edge = 1e-9;
// How many far ends an inside test tries before it takes the last count.
constexpr int inside_attempts = 8;

bool near(double x, double target)
{
    return std::fabs(x - target) <= near_edge;
}

bool within(double x)
{
    return x >= -near_edge && x <= 1 + near_edge;
}

// Whether the query passes through or next to an end of the tree segment, or
// runs along it.
bool touches_end(const query_segment<2>& s, const segment_t<2>& segment)
{
    const detail::segment_crossing_terms c = detail::segment_crossing(s.p, s.q, segment.p0, segment.p1);
    if (c.boxes_apart) return false;
    if (c.f == 0) return c.d == 0 && c.e == 0;
    const double along_query = c.d / c.f;
    const double along_segment = c.e / c.f;
    return within(along_query) && (near(along_segment, 0) || near(along_segment, 1));
}

// Whether the query meets the triangle's plane on or next to the triangle's
// border.
bool touches_border(const triangle_crossing& c)
{
    if (!c.has_point || !within(c.s)) return false;
    const double weights[3] = {c.w1, c.w2, c.w3};
    double smallest = weights[0];
    for (double w : weights) {
        if (!within(w)) return false;
        smallest = std::min(smallest, w);
    }
    return near(smallest, 0);
}

// The far end of attempt `attempt`: beyond the box on every axis by 1 (the
// first attempt) plus a fraction of the box's span that differs per attempt
// (the fractional parts of multiples of the inverse generalised golden
// ratios, which never repeat).
template <int d>
quill::Vector<double, d> far_end(const box_t<d>& box, int attempt)
{
    static const double step[3] = {0.8191725133961645, 0.6710436067037893, 0.5497004779019703};
    quill::Vector<double, d> q;
    for (int i = 0; i < d; ++i) {
        const double fraction = attempt * step[i] - std::floor(attempt * step[i]);
        q[i] = box.max[i] + 1 + fraction * (box.max[i] - box.min[i] + 1);
    }
    return q;
}

}  // namespace

template <>
void abb_tree_t<2, 1>::ray_intersection(const point_type& p, const point_type& q, std::vector<result_type>& out) const
{
    const query_segment<2> s(p, q);
    visit_crossed_leaves<2, 1>(root, s, [&](const leaf_type& leaf) {
        result_type result;
        if (cross_segment(s, leaf, result)) out.push_back(result);
    });
}

template <>
void abb_tree_t<3, 2>::ray_intersection(const point_type& p, const point_type& q, std::vector<result_type>& out) const
{
    const query_segment3 s(p, q);
    visit_crossed_leaves<3, 2>(root, s, [&](const leaf_type& leaf) {
        result_type result;
        if (cross_triangle_leaf(s, leaf, result)) out.push_back(result);
    });
}

void ray_intersection_skipping(const abb_tree_t<3, 2>& tree, const Vec3& p, const Vec3& q,
                               std::vector<ray_intersection_result_t<3>>& out,
                               bool (*skip)(const void* context, int32_t id), const void* context)
{
    const query_segment3 s(p, q);
    visit_crossed_leaves<3, 2>(tree.root, s, [&](const abb_leaf_t<3, 2>& leaf) {
        if (skip(context, leaf.id)) return;
        ray_intersection_result_t<3> result;
        if (cross_triangle_leaf(s, leaf, result)) out.push_back(result);
    });
}

namespace {

// The pairs of a segment record and a triangle record whose boxes come
// within eps of each other, splitting the larger record, down to each
// segment leaf; from there the segment walks the triangle subtree as
// ray_intersection_skipping walks the whole tree. A triangle leaf whose box
// the segment crosses lies in such a subtree: the slab test cannot pass for
// boxes further apart than its rounding, far below eps. Its ancestors' boxes
// contain its box, and the slab test passes for a box whenever it passes
// for a box inside it, so the walk from the subtree finds the same leaves as
// the walk from the root.
struct crossing_join
{
    double eps;
    bool (*skip)(const void*, int32_t, int32_t);
    const void* context;
    void (*found)(void*, int32_t, const ray_intersection_result_t<3>&);
    void* sink;

    // A segment leaf meets several triangle subtrees one after another or
    // nearly so: its query (direction, inverses, unit vector) is made once and
    // kept in a small table indexed by the segment's id.
    struct cached_query
    {
        int32_t id = -1;
        query_segment3 query{Vec3(), Vec3()};
    };
    static constexpr size_t cache_size = 1024;
    mutable std::vector<cached_query> cache = std::vector<cached_query>(cache_size);

    const query_segment3& query_of(const abb_leaf_t<3, 1>& segment) const
    {
        cached_query& c = cache[static_cast<size_t>(segment.id) % cache_size];
        if (c.id != segment.id) {
            c.id = segment.id;
            c.query = query_segment3(segment.primitive.p0, segment.primitive.p1);
        }
        return c.query;
    }

    static double extent(const abb_record_t<3>& r)
    {
        return (r.bbox.max[0] - r.bbox.min[0]) + (r.bbox.max[1] - r.bbox.min[1]) + (r.bbox.max[2] - r.bbox.min[2]);
    }

    bool near(const abb_record_t<3>& a, const abb_record_t<3>& b) const
    {
        for (int i = 0; i < 3; ++i)
            if (a.bbox.min[i] - eps > b.bbox.max[i] || b.bbox.min[i] > a.bbox.max[i] + eps) return false;
        return true;
    }

    void join(const abb_record_t<3>* s, const abb_record_t<3>* t) const
    {
        if (!near(*s, *t)) return;
        if (s->id >= 0) {
            walk_from(detail::as_leaf<3, 1>(*s), t);
            return;
        }
        if (t->id < 0 && extent(*t) > extent(*s)) {
            const abb_node_t<3>& node = detail::as_node(*t);
            join(s, node.left);
            join(s, node.right);
            return;
        }
        const abb_node_t<3>& node = detail::as_node(*s);
        join(node.left, t);
        join(node.right, t);
    }

    void walk_from(const abb_leaf_t<3, 1>& segment, const abb_record_t<3>* t) const
    {
        const query_segment3& q = query_of(segment);
        visit_crossed_leaves<3, 2>(t, q, [&](const abb_leaf_t<3, 2>& leaf) {
            if (skip(context, segment.id, leaf.id)) return;
            ray_intersection_result_t<3> result;
            if (cross_triangle_leaf(q, leaf, result)) found(sink, segment.id, result);
        });
    }
};

double largest_coordinate(const box_t<3>& box)
{
    double m = 0;
    for (int i = 0; i < 3; ++i) m = std::max(m, std::max(std::fabs(box.min[i]), std::fabs(box.max[i])));
    return m;
}

}  // namespace

void segment_crossings(const abb_tree_t<3, 1>& segments, const abb_tree_t<3, 2>& triangles,
                       bool (*skip)(const void* context, int32_t segment, int32_t triangle), const void* context,
                       void (*found)(void* sink, int32_t segment, const ray_intersection_result_t<3>& crossing),
                       void* sink)
{
    if (!segments.root || !triangles.root) return;
    const double size = std::max(largest_coordinate(segments.box()), largest_coordinate(triangles.box()));
    const crossing_join join{1e-9 * size, skip, context, found, sink};
    join.join(segments.root, triangles.root);
}

template <>
void abb_tree_t<2, 1>::first_ray_intersection(const point_type& p, const point_type& q, result_type& result) const
{
    const query_segment<2> s(p, q);
    visit_crossed_leaves<2, 1>(root, s, [&](const leaf_type& leaf) {
        result_type crossing;
        if (cross_segment(s, leaf, crossing) && crossing.t < result.t) result = crossing;
    });
}

template <>
void abb_tree_t<3, 2>::first_ray_intersection(const point_type& p, const point_type& q, result_type& result) const
{
    const query_segment3 s(p, q);
    visit_crossed_leaves<3, 2>(root, s, [&](const leaf_type& leaf) {
        result_type crossing;
        if (cross_triangle_leaf(s, leaf, crossing) && crossing.t < result.t) result = crossing;
    });
}

// Crossing parity. A test segment through a vertex shared by two edges
// would count both of them; such segments are recognised and the far end is
// moved until the segment passes clear of every end.
bool point_in_polygon_tree(const abb_tree_t<2, 1>& tree, const Vec2& x)
{
    if (!tree.root) return false;
    int crossings = 0;
    for (int attempt = 0; attempt < inside_attempts; ++attempt) {
        const query_segment<2> s(x, far_end(tree.box(), attempt));
        bool degenerate = false;
        crossings = 0;
        visit_crossed_leaves<2, 1>(tree.root, s, [&](const abb_leaf_t<2, 1>& leaf) {
            ray_intersection_result_t<2> result;
            if (cross_segment(s, leaf, result)) ++crossings;
            if (touches_end(s, leaf.primitive)) degenerate = true;
        });
        if (!degenerate) break;
    }
    return crossings % 2 == 1;
}

// As point_in_polygon_tree: a test segment through an edge or a corner
// shared by several triangles is moved until it passes clear of every border.
bool point_in_mesh_tree(const abb_tree_t<3, 2>& tree, const Vec3& x)
{
    if (!tree.root) return false;
    int crossings = 0;
    for (int attempt = 0; attempt < inside_attempts; ++attempt) {
        const query_segment3 s(x, far_end(tree.box(), attempt));
        bool degenerate = false;
        crossings = 0;
        visit_crossed_leaves<3, 2>(tree.root, s, [&](const abb_leaf_t<3, 2>& leaf) {
            const triangle_crossing c = cross_triangle(s.p, s.q, s.u, leaf.primitive);
            if (c.hit) ++crossings;
            if (touches_border(c)) degenerate = true;
        });
        if (!degenerate) break;
    }
    return crossings % 2 == 1;
}

}  // namespace quillfab
