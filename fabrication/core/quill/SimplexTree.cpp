/*
 * Answers nearest-point, ray and inside queries over triangles or single points by walking a tree
 * of boxes kept in one flat node array. Each constructor makes one box per triangle or point and
 * hands them to BoxTree::build, which reorders item indices so that a node owns one contiguous run
 * of them. A query starts at node 0 with an explicit stack, drops nodes whose box cannot matter to
 * the result, and tests the items of the leaves it reaches. The tree is not changed by a query;
 * results leave through return values, reference arguments and the caller's ray.
 */
#include "quill/SimplexTree.h"

#include "quill/Triangle.h"
#include "quill/Debug.h"

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <cmath>

namespace quill {

QUILL_DEFINE_TYPE(TriangleTree, "SimplexTree");
QUILL_DEFINE_TYPE(PointTree, "ParticleTree");

namespace {

using TV = Vector<double, 3>;
using Box3 = Box<TV>;

/// The nodes a query still has to visit: on the call's own stack up to 64 of
/// them (a tree up to 63 levels deep), so that the millions of rays a
/// shadow volume casts allocate nothing.
using NodeStack = boost::container::small_vector<int, 64>;

// Gives tight bounds only if a default-made box starts out empty, with min above max; build and
// the tree constructors rely on that.
void extend(Box3& box, const TV& p)
{
    for (int i = 0; i < 3; ++i) {
        box.min[i] = std::min(box.min[i], p[i]);
        box.max[i] = std::max(box.max[i], p[i]);
    }
}

// Both corners go in as ordinary points, so `other` must hold something: an empty box with min
// above max would widen this one.
void extend(Box3& box, const Box3& other)
{
    extend(box, other.min);
    extend(box, other.max);
}

// Zero for a point inside the box, and otherwise a lower bound for the distance to whatever the
// box holds, which is why searches may prune by it. For the box [0, 1]^3 and p = (3, 0.5, -2) the
// axes give 2, 0 and 2, so the result is 8.
double squared_distance(const Box3& box, const TV& p)
{
    double s = 0;
    for (int i = 0; i < 3; ++i) {
        const double below = box.min[i] - p[i], above = p[i] - box.max[i];
        const double d = std::max(0.0, std::max(below, above));
        s += d * d;
    }
    return s;
}

/// Whether the ray, within [0, t_max], passes through the box grown by `pad`.
bool ray_meets_box(const Ray<TV>& ray, const Box3& box, double pad)
{
    // t_max bounds the interval from the start, so a ray already shortened by a hit rejects boxes
    // that lie wholly behind that hit.
    double t0 = 0, t1 = ray.t_max;
    for (int i = 0; i < 3; ++i) {
        const double lo = box.min[i] - pad, hi = box.max[i] + pad;
        const double s = ray.start[i], d = ray.direction[i];
        if (d == 0) {
            // A ray parallel to this pair of planes stays between them or never gets there.
            // Dividing by zero instead would give NaN for a start lying exactly on a plane.
            if (s < lo || s > hi) return false;
            continue;
        }
        double a = (lo - s) / d, b = (hi - s) / d;
        // A negative direction meets the far plane first: from start 5 with direction -1, the slab
        // [2, 4] gives a = 3 and b = 1, swapped to the interval [1, 3].
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

Triangle<TV> triangle_of(const TriangleMesh& mesh, const Array<TV>& X, int k)
{
    const auto& e = mesh.elements[k];
    return Triangle<TV>(X[e[0]], X[e[1]], X[e[2]]);
}

/// s = a . b summed from 0 in index order, as Vector::dot does.
double dot3(const double* a, const double* b)
{
    double s = 0;
    for (int i = 0; i < 3; ++i) s += a[i] * b[i];
    return s;
}

/// c = a x b, as Vector::cross does.
void cross3(const double* a, const double* b, double* c)
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

/// The ray parameter where the ray crosses the plane of the triangle of
/// corners x0, x1, x2 inside the triangle grown by `thickness`, or -1 for
/// none in [0, t_max]. On plain doubles: a shadow volume runs this for every
/// ray and leaf triangle.
double ray_triangle(const Ray<TV>& ray, const TV& x0, const TV& x1, const TV& x2, double thickness)
{
    // Solves start + t dir = x0 + u e1 + v e2 by Cramer's rule (the Moeller-Trumbore test), with
    // det shared by all three unknowns.
    double e1[3], e2[3], dir[3], s[3];
    for (int i = 0; i < 3; ++i) {
        e1[i] = x1[i] - x0[i];
        e2[i] = x2[i] - x0[i];
        dir[i] = ray.direction[i];
        s[i] = ray.start[i] - x0[i];
    }
    double p[3], q[3];
    cross3(dir, e2, p);
    const double det = dot3(e1, p);
    // Zero means a ray parallel to the plane or a triangle without area. The negated comparison
    // also turns away NaN, as does the one for t below.
    if (!(std::fabs(det) > 0)) return -1;
    const double inv = 1 / det;
    const double u = dot3(s, p) * inv;
    cross3(s, e1, q);
    const double v = dot3(dir, q) * inv;
    const double t = dot3(e2, q) * inv;
    if (!(t >= 0 && t <= ray.t_max)) return -1;
    if (u >= 0 && v >= 0 && u + v <= 1) return t;
    if (thickness > 0) {
        const TV hit = ray.point(t);
        // A point more than twice the thickness outside the triangle's box
        // is surely farther than the thickness from the triangle: most
        // misses end here without the closest point.
        for (int i = 0; i < 3; ++i) {
            const double lo = std::min(x0[i], std::min(x1[i], x2[i]));
            const double hi = std::max(x0[i], std::max(x1[i], x2[i]));
            if (hit[i] < lo - 2 * thickness || hit[i] > hi + 2 * thickness) return -1;
        }
        // The hit lies in the triangle's plane, so the thickness widens the outline within that
        // plane, with rounded corners; it does not make a slab that a parallel ray could meet.
        if ((Triangle<TV>(x0, x1, x2).closest_point(hit) - hit).squared_length() <= thickness * thickness) return t;
    }
    return -1;
}

/// ray_triangle with triangle k of the mesh.
double ray_triangle(const Ray<TV>& ray, const TriangleMesh& mesh, const Array<TV>& X, int k, double thickness)
{
    const auto& e = mesh.elements[k];
    return ray_triangle(ray, X[e[0]], X[e[1]], X[e[2]], thickness);
}

}  // namespace

namespace detail {

void BoxTree::build(const std::vector<Box3>& boxes, int leaf_size)
{
    // With a leaf size of 0 a single item would be split into 0 and 1 items without end.
    QUILL_ASSERT("quill::SimplexTree::SimplexTree", leaf_size >= 1);
    const int n = static_cast<int>(boxes.size());
    items.resize(n);
    std::vector<TV> centres(n);
    for (int i = 0; i < n; ++i) {
        items[i] = i;
        centres[i] = (boxes[i].min + boxes[i].max) * 0.5;
    }
    nodes.clear();
    // The reserve is an estimate: 10 items with leaf size 4 reserve 6 nodes but make 7 (10, 5, 5,
    // 2, 3, 2, 3). push_back may therefore move the array, so nodes are reached by index and no
    // reference is held across it.
    nodes.reserve(n > 0 ? 2 * ((n + leaf_size - 1) / leaf_size) : 1);
    // The root exists even for no items, as a leaf with count 0; queries test `items` for
    // emptiness before relying on its box.
    nodes.emplace_back();
    nodes[0].first = 0;
    nodes[0].count = n;
    // Nodes are split in creation order, so children always come after
    // their parent and every node is visited once.
    for (size_t at = 0; at < nodes.size(); ++at) {
        const int first = nodes[at].first, count = nodes[at].count;
        Box3 box, centre_box;
        for (int i = first; i < first + count; ++i) {
            extend(box, boxes[items[i]]);
            extend(centre_box, centres[items[i]]);
        }
        nodes[at].box = box;
        if (count <= leaf_size) continue;
        int axis = 0;
        const TV side = centre_box.max - centre_box.min;
        if (side[1] > side[axis]) axis = 1;
        if (side[2] > side[axis]) axis = 2;
        const int half = count / 2;
        // Splitting by count and not by position makes both halves smaller even when all centres
        // coincide, so the loop ends and the depth grows only with the logarithm of the item
        // count.
        std::nth_element(items.begin() + first, items.begin() + first + half, items.begin() + first + count,
                         [&](int a, int b) { return centres[a][axis] < centres[b][axis]; });
        const int left = static_cast<int>(nodes.size());
        nodes[at].left = left;
        BoxTreeNode l, r;
        l.first = first;
        l.count = half;
        r.first = first + half;
        r.count = count - half;
        nodes.push_back(l);
        nodes.push_back(r);
    }
}

}  // namespace detail

TriangleTree::SimplexTree(const Ref<const TriangleMesh>& mesh, const Array<TV>& X, int leaf_size)
    : mesh(mesh), X(X), m_leaf_size(leaf_size)
{
    if (mesh->nodes() > X.size()) {
        debug::assertion_failed("quill::SimplexTree::SimplexTree", __FILE__, __LINE__, "mesh->nodes()<=X.size()",
                                nullptr);
    }
    // Box k belongs to triangle k, so an item index found in the tree is directly a triangle
    // index.
    std::vector<Box3> boxes(mesh->elements.size());
    for (int k = 0; k < mesh->elements.size(); ++k) {
        const auto& e = mesh->elements[k];
        for (int i = 0; i < 3; ++i) extend(boxes[k], X[e[i]]);
    }
    m_tree.build(boxes, leaf_size);
}

TV TriangleTree::closest_point(const TV& point, int& simplex, TV& weights, double max_distance) const
{
    simplex = -1;
    TV best_point = point;
    double best = max_distance * max_distance;
    if (m_tree.items.empty() || std::isnan(best)) return best_point;
    NodeStack stack{0};
    while (!stack.empty()) {
        const detail::BoxTreeNode& node = m_tree.nodes[stack.back()];
        stack.pop_back();
        // Strictly greater, so that a box exactly at the limit is still opened and a triangle at
        // exactly max_distance can be found.
        if (squared_distance(node.box, point) > best) continue;
        if (node.left < 0) {
            for (int i = node.first; i < node.first + node.count; ++i) {
                const int k = m_tree.items[i];
                TV w;
                const TV q = triangle_of(*mesh, X, k).closest_point(point, w);
                const double d2 = (q - point).squared_length();
                // Equality counts only until something is found. With max_distance 2, a first
                // triangle at distance 2 has d2 = 4 = best and is taken; another at the same
                // distance does not replace it.
                if (d2 < best || (simplex < 0 && d2 <= best)) {
                    best = d2;
                    best_point = q;
                    simplex = k;
                    weights = w;
                }
            }
            continue;
        }
        // The nearer child is searched first: it is pushed last.
        const int a = node.left, b = node.left + 1;
        const double da = squared_distance(m_tree.nodes[a].box, point);
        const double db = squared_distance(m_tree.nodes[b].box, point);
        if (da <= db) {
            stack.push_back(b);
            stack.push_back(a);
        } else {
            stack.push_back(a);
            stack.push_back(b);
        }
    }
    return best_point;
}

TV TriangleTree::closest_point(const TV& point, int& simplex, double max_distance) const
{
    TV weights;
    return closest_point(point, simplex, weights, max_distance);
}

double TriangleTree::distance(const TV& point, double max_distance) const
{
    int simplex;
    const TV q = closest_point(point, simplex, max_distance);
    // On a miss closest_point hands back the query point itself, whose distance would read as 0,
    // so the index decides.
    return simplex < 0 ? max_distance : (q - point).length();
}

bool TriangleTree::intersection(Ray<TV>& ray, double thickness) const
{
    if (m_tree.items.empty()) return false;
    bool hit = false;
    NodeStack stack{0};
    while (!stack.empty()) {
        const detail::BoxTreeNode& node = m_tree.nodes[stack.back()];
        stack.pop_back();
        if (!ray_meets_box(ray, node.box, thickness)) continue;
        if (node.left >= 0) {
            stack.push_back(node.left + 1);
            stack.push_back(node.left);
            continue;
        }
        for (int i = node.first; i < node.first + node.count; ++i) {
            const int k = m_tree.items[i];
            const double t = ray_triangle(ray, *mesh, X, k, thickness);
            // `!hit` lets a first hit lie exactly at the ray's original t_max. After that only
            // nearer hits count, and each one shortens the ray that later boxes and triangles are
            // tested against.
            if (t >= 0 && (t < ray.t_max || !hit)) {
                ray.t_max = t;
                ray.simplex = k;
                hit = true;
            }
        }
    }
    return hit;
}

bool TriangleTree::inside(const TV& point) const
{
    static const TV directions[3] = {TV(1, 0.3127, 0.1731).unit_vector(), TV(-0.2617, 1, 0.4182).unit_vector(),
                                     TV(0.3539, -0.2243, -1).unit_vector()};
    int votes = 0;
    for (const TV& direction : directions) {
        const Ray<TV> ray(point, direction);
        int crossings = 0;
        NodeStack stack{0};
        while (!stack.empty() && !m_tree.items.empty()) {
            const detail::BoxTreeNode& node = m_tree.nodes[stack.back()];
            stack.pop_back();
            if (!ray_meets_box(ray, node.box, 0)) continue;
            if (node.left >= 0) {
                stack.push_back(node.left + 1);
                stack.push_back(node.left);
                continue;
            }
            for (int i = node.first; i < node.first + node.count; ++i) {
                // Strictly positive leaves out both the -1 of a miss and a triangle through the
                // point itself. The ray is not shortened here, since every crossing ahead must be
                // counted.
                if (ray_triangle(ray, *mesh, X, m_tree.items[i], 0) > 0) ++crossings;
            }
        }
        votes += crossings % 2;
    }
    // Crossing counts of 1, 3 and 2 give votes 1, 1 and 0, hence inside: one ray miscounted at an
    // edge or corner is outvoted. An empty tree gets no votes.
    return votes >= 2;
}

PointTree::ParticleTree(const Array<TV>& X, int leaf_size) : X(X)
{
    std::vector<Box3> boxes(X.size());
    for (int i = 0; i < X.size(); ++i) boxes[i] = Box3(X[i], X[i]);
    m_tree.build(boxes, leaf_size);
}

TV PointTree::closest_point(const TV& point, int& index, double max_distance) const
{
    index = -1;
    double best = max_distance * max_distance;
    if (m_tree.items.empty() || std::isnan(best)) return point;
    NodeStack stack{0};
    while (!stack.empty()) {
        const detail::BoxTreeNode& node = m_tree.nodes[stack.back()];
        stack.pop_back();
        if (squared_distance(node.box, point) > best) continue;
        if (node.left < 0) {
            for (int i = node.first; i < node.first + node.count; ++i) {
                const int k = m_tree.items[i];
                const double d2 = (X[k] - point).squared_length();
                // The lowest index wins a tie whatever order the leaves are visited in. This needs
                // the strict prune above, which keeps boxes at the same distance as the best point
                // open.
                if (d2 < best || (d2 == best && (index < 0 || k < index))) {
                    best = d2;
                    index = k;
                }
            }
            continue;
        }
        const int a = node.left, b = node.left + 1;
        if (squared_distance(m_tree.nodes[a].box, point) <= squared_distance(m_tree.nodes[b].box, point)) {
            stack.push_back(b);
            stack.push_back(a);
        } else {
            stack.push_back(a);
            stack.push_back(b);
        }
    }
    return index < 0 ? point : X[index];
}

}  // namespace quill
