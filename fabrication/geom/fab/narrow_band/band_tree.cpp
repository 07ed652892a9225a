/*
 * Builds a binary box tree over a mesh's triangles and answers nearest-triangle and inside queries
 * with it. The leaves are the corner triples, reordered in place by the build. A record that is
 * zero or more indexes m_nodes, and a negative one is the complement of a leaf position. Nodes
 * keep their boxes in floats rounded outward, while leaf boxes are worked out from the points on
 * demand. Both queries test the whole box m_box first and then walk down from m_root through
 * band_tree_walk.
 */
#include "fab/narrow_band/detail/band_tree.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "fab/basics/detail/abb_tree_support.h"
#include "fab/basics/detail/box_growth.h"
#include "fab/basics/detail/crossing_tests.h"

namespace quillfab {
namespace detail {

namespace {

using V3 = quill::Vector<double, 3>;

// The float nearest to v on the side of -infinity, and on the side of
// +infinity: a box of floats so rounded holds the box of doubles.
float round_down(double v)
{
    float f = static_cast<float>(v);
    // The cast rounds to the nearest float and may land above v: 0.1 becomes about 0.1000000015,
    // and one step down gives about 0.0999999940.
    if (static_cast<double>(f) > v) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}

float round_up(double v)
{
    float f = static_cast<float>(v);
    if (static_cast<double>(f) < v) f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

// The split axis of the centres' box: the first axis of largest extent.
int split_axis(const V3& extent)
{
    if (extent[0] < extent[2]) return extent[2] <= extent[1] ? 1 : 2;
    return extent[0] >= extent[1] ? 0 : 1;
}

}  // namespace

band_tree::band_tree(const quill::TriMesh& mesh)
{
    // Leaf positions are int32_t and are stored complemented in the records, so the face count has
    // to fit that type.
    if (mesh.n_faces() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw std::length_error("band_tree: more than 2147483647 faces");
    m_points = mesh.points();
    m_corners.reserve(mesh.n_faces());
    for (const auto f : mesh.faces()) {
        const auto v = mesh.vertex_handles(f);
        m_corners.push_back({v[0].idx(), v[1].idx(), v[2].idx()});
    }
    m_corners.shrink_to_fit();
    const int32_t n = static_cast<int32_t>(m_corners.size());
    // Without faces the n - 1 below would wrap to a huge size, and build needs at least one leaf.
    // The queries test m_corners for this case before they use m_root.
    if (n == 0) return;
    // A binary tree over n leaves has n - 1 inner nodes. A single face gives none, and its root
    // record is ~0 = -1.
    m_nodes.reserve(static_cast<size_t>(n) - 1);
    m_root = build(0, n, m_box);
}

size_t band_tree::bytes() const
{
    // Counts the triples and nodes by capacity; m_points is not part of the sum.
    return m_corners.capacity() * sizeof(m_corners[0]) + m_nodes.capacity() * sizeof(node);
}

triangle_t<3> band_tree::triangle(int32_t leaf) const
{
    const auto& c = m_corners[static_cast<size_t>(leaf)];
    return {quill::to_vector(m_points[c[0]]), quill::to_vector(m_points[c[1]]), quill::to_vector(m_points[c[2]])};
}

box_t<3> band_tree::leaf_box(int32_t leaf) const
{
    const auto& c = m_corners[static_cast<size_t>(leaf)];
    box_t<3> box;
    for (int j = 0; j < 3; ++j) grow(box, quill::to_vector(m_points[c[static_cast<size_t>(j)]]));
    return box;
}

box_t<3> band_tree::record_box(int32_t record) const
{
    // The complement undoes itself: record -1 is leaf 0 and record -3 is leaf 2.
    if (record < 0) return leaf_box(~record);
    const node& n = m_nodes[static_cast<size_t>(record)];
    box_t<3> box;
    for (int i = 0; i < 3; ++i) {
        box.min[i] = n.lo[i];
        box.max[i] = n.hi[i];
    }
    return box;
}

// The split of abb_tree_t's build, step for step, over the leaves' corner
// triples (their centres are taken from the points when needed, so the build
// holds nothing beside the tree). Returns the record of the subtree over the
// leaves at positions a .. b-1 and sets box to its exact box.
int32_t band_tree::build(int32_t a, int32_t b, box_t<3>& box)
{
    if (a + 1 == b) {
        box = leaf_box(a);
        return ~a;
    }
    auto twice_centre = [this](int32_t j) {
        const box_t<3> leaf = leaf_box(j);
        return V3(leaf.min + leaf.max);
    };

    box_t<3> centres;
    {
        double lo[3], hi[3];
        for (int i = 0; i < 3; ++i) {
            lo[i] = centres.min[i] * 2;
            hi[i] = centres.max[i] * 2;
        }
        for (int32_t j = a; j < b; ++j) {
            const V3 c = twice_centre(j);
            for (int i = 0; i < 3; ++i) {
                if (c[i] < lo[i]) lo[i] = c[i];
                if (c[i] > hi[i]) hi[i] = c[i];
            }
        }
        for (int i = 0; i < 3; ++i) {
            // A bound is written back only when some centre moved it. An untouched bound keeps its
            // starting value, which doubling and halving need not give back if the doubling
            // overflows.
            if (lo[i] != centres.min[i] * 2) centres.min[i] = lo[i] * 0.5;
            if (hi[i] != centres.max[i] * 2) centres.max[i] = hi[i] * 0.5;
        }
    }
    V3 extent = centres.max - centres.min;
    // An axis still inverted here means that no centre set its bounds, as with NaN coordinates.
    // All extents then count as zero and the split axis is 0.
    for (int i = 0; i < 3; ++i)
        if (centres.min[i] > centres.max[i]) extent = V3();
    const int axis = split_axis(extent);
    const double mid = (centres.min[axis] + centres.max[axis]) * 0.5;
    // Centres are compared doubled, as lo + hi against 2 * mid, which saves the halving: a leaf
    // spanning 1 to 3 with mid 2.5 gives 4 < 5 and goes left.
    const double s = 2 * mid;

    auto below = [&](int32_t j) {
        const auto& c = m_corners[static_cast<size_t>(j)];
        double lo = std::numeric_limits<double>::max(), hi = -std::numeric_limits<double>::max();
        for (int k = 0; k < 3; ++k) {
            const double v = m_points[c[static_cast<size_t>(k)]][axis];
            if (v < lo) lo = v;
            if (v > hi) hi = v;
        }
        return lo + hi < s;
    };
    int32_t f = a;
    int32_t l = b;
    // Partitions in place: leaves before f lie below the middle, those from l on do not. Centres 1
    // 4 2 3 with mid 2.5 become 1 2 4 3 after one swap, and f stops at the third.
    for (;;) {
        while (f != l && below(f)) ++f;
        if (f == l) break;
        --l;
        while (l != f && !below(l)) --l;
        if (l == f) break;
        std::swap(m_corners[static_cast<size_t>(f)], m_corners[static_cast<size_t>(l)]);
        ++f;
    }
    int32_t t = f;
    // When all centres fall on one side, for instance because they coincide, one part would be
    // empty and the recursion would not end, so the range is halved by count: 10 to 14 splits at
    // 12. The sum is taken in 64 bits because it can exceed int32_t.
    if (t == a || t == b) t = static_cast<int32_t>((int64_t(a) + int64_t(b)) / 2);

    box_t<3> right_box, left_box;
    const int32_t right = build(t, b, right_box);
    const int32_t left = build(a, t, left_box);
    box = box_t<3>();
    grow(box, left_box);
    grow(box, right_box);
    node n;
    for (int i = 0; i < 3; ++i) {
        // Only the node's copy is rounded. The caller gets the box in doubles, so the rounding
        // does not add up from level to level.
        n.lo[i] = round_down(box.min[i]);
        n.hi[i] = round_up(box.max[i]);
    }
    n.child[0] = left;
    n.child[1] = right;
    // Children are pushed before their parent, so a parent has a higher index than its inner
    // children and the root is the last node.
    m_nodes.push_back(n);
    return static_cast<int32_t>(m_nodes.size() - 1);
}

// The walks: those of abb_tree_t's closest and point_in_mesh_tree, over
// the records of this tree.
struct band_tree_walk
{
    const band_tree& tree;

    // closest: the nearer child first; children farther than the best
    // distance so far are passed over.
    struct closest_state
    {
        V3 x;
        double best;
        // Stays -1 until a triangle is strictly nearer than best, which starts as the caller's
        // max_distance.
        int32_t found;
    };

    void closest(closest_state& st, int32_t r) const
    {
        for (;;) {
            if (r < 0) {
                const double distance = dist_point_triangle(st.x, tree.triangle(~r));
                if (distance < st.best) {
                    st.best = distance;
                    st.found = ~r;
                }
                return;
            }
            const band_tree::node& n = tree.m_nodes[static_cast<size_t>(r)];
            const int32_t left = n.child[0], right = n.child[1];
            // The stored boxes enclose their triangles, so a box farther away than best cannot
            // hide a nearer triangle.
            const double a = distance_to_box(st.x, tree.record_box(left));
            const double b = distance_to_box(st.x, tree.record_box(right));
            int32_t next;
            if (a < b) {
                if (a <= st.best) closest(st, left);
                // best may have shrunk during the recursion, so the farther child is tested
                // against the new value: with a = 1, b = 3 and best = 5, finding a triangle at
                // distance 2 on the left drops the right. The surviving child continues in the
                // loop without a further call.
                if (!(b <= st.best)) return;
                next = right;
            } else {
                if (b <= st.best) closest(st, right);
                if (!(a <= st.best)) return;
                next = left;
            }
            r = next;
        }
    }

    // The crossing walk: children whose box the segment misses are passed
    // over; leaves come in leaf order.
    template <unsigned signs, class Visit>
    void crossed_below(int32_t r, const crossing::query_segment<3>& s, Visit& visit) const
    {
        for (;;) {
            if (r < 0) {
                visit(~r);
                return;
            }
            const band_tree::node& n = tree.m_nodes[static_cast<size_t>(r)];
            const bool left = crossing::crosses<3, signs>(tree.record_box(n.child[0]), s);
            const bool right = crossing::crosses<3, signs>(tree.record_box(n.child[1]), s);
            if (left) {
                if (!right) {
                    r = n.child[0];
                    continue;
                }
                // Recursion is needed only when both children are crossed. Going left first keeps
                // leaf order, as the left child covers the lower positions.
                crossed_below<signs>(n.child[0], s, visit);
            }
            if (!right) return;
            r = n.child[1];
        }
    }

    template <unsigned signs, class Visit>
    void crossed(const crossing::query_segment<3>& s, Visit& visit) const
    {
        if (crossing::crosses<3, signs>(tree.m_box, s)) crossed_below<signs>(tree.m_root, s, visit);
    }

    template <class Visit>
    void crossed_leaves(const crossing::query_segment<3>& s, Visit&& visit) const
    {
        // Turns the run-time sign bits into a template argument, so the box tests of the whole
        // walk have them as a constant.
        switch (s.signs) {
        case 0: crossed<0>(s, visit); break;
        case 1: crossed<1>(s, visit); break;
        case 2: crossed<2>(s, visit); break;
        case 3: crossed<3>(s, visit); break;
        case 4: crossed<4>(s, visit); break;
        case 5: crossed<5>(s, visit); break;
        case 6: crossed<6>(s, visit); break;
        default: crossed<7>(s, visit); break;
        }
    }
};

bool band_tree::closest(const V3& x, double max_distance, triangle_t<3>& nearest) const
{
    if (m_corners.empty()) return false;
    if (max_distance < distance_to_box(x, m_box)) return false;
    // The limit is exclusive: a triangle at exactly max_distance is not found, and nearest is then
    // left unchanged.
    band_tree_walk::closest_state st{x, max_distance, -1};
    band_tree_walk{*this}.closest(st, m_root);
    if (st.found < 0) return false;
    nearest = triangle(st.found);
    return true;
}

bool band_tree::inside(const V3& x) const
{
    if (m_corners.empty()) return false;
    int crossings = 0;
    // Counts the triangles crossed on the way from x to a far point; an odd number means inside,
    // so 3 is inside and 2 is outside. A segment touching a triangle's border could miscount, so
    // another far end is tried with the count reset. If every attempt touches a border, the last
    // count decides.
    for (int attempt = 0; attempt < crossing::inside_attempts; ++attempt) {
        const crossing::query_segment3 s(x, crossing::far_end(m_box, attempt));
        bool degenerate = false;
        crossings = 0;
        band_tree_walk{*this}.crossed_leaves(s, [&](int32_t leaf) {
            const crossing::triangle_crossing c = crossing::cross_triangle(s.p, s.q, s.u, triangle(leaf));
            if (c.hit) ++crossings;
            if (crossing::touches_border(c)) degenerate = true;
        });
        if (!degenerate) break;
    }
    return crossings % 2 == 1;
}

}  // namespace detail
}  // namespace quillfab
