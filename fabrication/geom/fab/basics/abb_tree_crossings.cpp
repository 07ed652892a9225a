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
#include "fab/basics/detail/crossing_tests.h"
#include "fab/basics/detail/segment_crossing.h"

namespace quillfab {

namespace {

using Vec2 = quill::Vector<double, 2>;
using Vec3 = quill::Vector<double, 3>;
using namespace detail::crossing;

// ---- The walk -------------------------------------------------------------------------------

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
