// The closest-primitive, box-overlap and plane-cut queries of the
// bounding-box trees. Every walk visits left before right, recursing into one
// child and looping on the other.

#include "fab/basics/abb_tree.h"

#include <cmath>
#include <string>

#include "fab/basics/detail/abb_tree_support.h"
#include "fab/basics/plane.h"
#include "quill/Debug.h"
#include "quill/Format.h"

namespace quillfab {

namespace {

using Vec3 = quill::Vector<double, 3>;

// How often intersect_plane shifts its plane off a degenerate configuration
// before it gives up.
constexpr int plane_cut_shifts = 16;

using detail::distance_to_box;

// The distance closest measures from x to a primitive.
template <int d>
double leaf_distance(const quill::Vector<double, d>& x, const quill::Vector<double, d>& p)
{
    return (x - p).length();
}

template <int d>
double leaf_distance(const quill::Vector<double, d>& x, const segment_t<d>& s)
{
    return s.distance(x);
}

double leaf_distance(const Vec3& x, const triangle_t<3>& t)
{
    return dist_point_triangle(x, t);
}

template <int d, int k>
class closest_search
{
public:
    closest_search(const quill::Vector<double, d>& x, double limit) : m_x(x), m_best(limit) {}

    // Visits the nearer child first and prunes children farther than the
    // best distance so far.
    void visit(const abb_record_t<d>* r)
    {
        for (;;) {
            if (r->id >= 0) {
                const abb_leaf_t<d, k>& leaf = detail::as_leaf<d, k>(*r);
                const double distance = leaf_distance(m_x, leaf.primitive);
                if (distance < m_best) {
                    m_best = distance;
                    m_found = &leaf;
                }
                return;
            }
            const abb_node_t<d>& node = detail::as_node(*r);
            const double a = distance_to_box(m_x, node.left->bbox);
            const double b = distance_to_box(m_x, node.right->bbox);
            const abb_record_t<d>* next;
            if (a < b) {
                if (a <= m_best) visit(node.left);
                if (!(b <= m_best)) return;
                next = node.right;
            } else {
                if (b <= m_best) visit(node.right);
                if (!(a <= m_best)) return;
                next = node.left;
            }
            r = next;
        }
    }

    const abb_leaf_t<d, k>* found() const { return m_found; }

private:
    quill::Vector<double, d> m_x;
    double m_best;
    const abb_leaf_t<d, k>* m_found = nullptr;
};

template <int d>
bool boxes_meet(const box_t<d>& a, const box_t<d>& b)
{
    bool apart = false;
    for (int i = 0; i < d; ++i) apart |= (a.min[i] > b.max[i]) | (b.min[i] > a.max[i]);
    return !apart;
}

// Appends the leaves below r, whose box meets the query box, that meet it.
// Children are tested before they are entered, so a walk descends only into
// records it will report from or pass through.
template <int d, int k>
void collect_overlapping_below(const abb_record_t<d>* r, const box_t<d>& box,
                               std::vector<const abb_leaf_t<d, k>*>& out)
{
    for (;;) {
        if (r->id >= 0) {
            out.push_back(&detail::as_leaf<d, k>(*r));
            return;
        }
        const abb_node_t<d>& node = detail::as_node(*r);
        const bool left = boxes_meet(node.left->bbox, box);
        const bool right = boxes_meet(node.right->bbox, box);
        if (left) {
            if (!right) {
                r = node.left;
                continue;
            }
            collect_overlapping_below<d, k>(node.left, box, out);
        }
        if (!right) return;
        r = node.right;
    }
}

template <int d, int k>
void collect_overlapping(const abb_record_t<d>* r, const box_t<d>& box, std::vector<const abb_leaf_t<d, k>*>& out)
{
    if (boxes_meet(r->bbox, box)) collect_overlapping_below<d, k>(r, box, out);
}

// The plane as the cut walks it: a record is visited when the offset n.x0
// lies between the lowest and highest values of n over the record's box.
struct plane_record
{
    plane_record(const Vec3& point, const Vec3& normal)
        : point(point),
          n(normal),
          offset(n[1] * point[1] + n[0] * point[0] + n[2] * point[2]),
          negative{n[0] < 0, n[1] < 0, n[2] < 0}
    {
    }

    bool meets(const box_t<3>& box) const
    {
        double low = 0;
        double high = 0;
        for (int i = 0; i < 3; ++i) {
            low += n[i] * (negative[i] ? box.max[i] : box.min[i]);
            high += n[i] * (negative[i] ? box.min[i] : box.max[i]);
        }
        if (offset < low) return false;
        return offset <= high;
    }

    Vec3 point;
    Vec3 n;
    double offset;
    bool negative[3];
};

void cut(const abb_record_t<3>* r, const plane_record& plane, std::vector<segment_t<3>>& result)
{
    const plane_t triangle_plane{plane.point, plane.n};
    for (;;) {
        if (!plane.meets(r->bbox)) return;
        if (r->id >= 0) {
            Vec3 ends[2];
            if (is_intersect_triangle_plane(detail::as_leaf<3, 2>(*r).primitive, triangle_plane, ends))
                result.push_back({ends[0], ends[1]});
            return;
        }
        const abb_node_t<3>& node = detail::as_node(*r);
        cut(node.left, plane, result);
        r = node.right;
    }
}

template <int d>
double largest_extent(const box_t<d>& box)
{
    double largest = 0;
    for (int i = 0; i < d; ++i) largest = std::fmax(largest, box.max[i] - box.min[i]);
    return largest;
}

}  // namespace

template <int d, int k>
const abb_leaf_t<d, k>* abb_tree_t<d, k>::closest(const point_type& x, double max_distance) const
{
    if (!root) return nullptr;
    if (max_distance < distance_to_box(x, root->bbox)) return nullptr;
    closest_search<d, k> search(x, max_distance);
    search.visit(root);
    return search.found();
}

template <int d, int k>
void abb_tree_t<d, k>::intersect_box(const box_t<d>& box, std::vector<const leaf_type*>& out) const
{
    if (root) collect_overlapping<d, k>(root, box, out);
}

// A degenerate configuration (a corner on the plane) is left by shifting the
// plane along its normal. The shift is bounded: a tree without extent cannot
// be shifted off anything, and one that keeps meeting degeneracies gives up.
template <>
void abb_tree_t<3, 2>::intersect_plane(const plane_t& plane, std::vector<segment_t<3>>& result) const
{
    QUILL_ASSERT((detail::abb_function_name<3, 2>("intersect_plane").c_str()), !result.size());
    if (!root) return;

    const Vec3 shift = 1e-8 * largest_extent(root->bbox) * plane.n;
    Vec3 point = plane.x0;
    for (int shifts = 0;; ++shifts) {
        result.clear();
        try {
            cut(root, plane_record(point, plane.n), result);
            return;
        } catch (const degeneracy_error& error) {
            result.clear();
            const Vec3 shifted = point + shift;
            if (shifted == point)
                throw degeneracy_error(std::string("intersect_plane: the plane cannot be moved off a degenerate cut (")
                                       + error.what() + ")");
            if (shifts == plane_cut_shifts)
                throw degeneracy_error(
                    quill::format_helper("intersect_plane: the cut is still degenerate after %d shifts (%s)",
                                         plane_cut_shifts, error.what()));
            point = shifted;
        }
    }
}

double distance_to_point(const Vec3& x, const abb_leaf_t<3, 1>& leaf)
{
    return leaf_distance(x, leaf.primitive);
}

double distance_to_point(const Vec3& x, const abb_leaf_t<3, 2>& leaf)
{
    return leaf_distance(x, leaf.primitive);
}

#define QUILLFAB_ABB_QUERIES(d, k)                                                                          \
    template const abb_leaf_t<d, k>* abb_tree_t<d, k>::closest(const quill::Vector<double, d>&, double) const; \
    template void abb_tree_t<d, k>::intersect_box(const box_t<d>&, std::vector<const abb_leaf_t<d, k>*>&) const;

QUILLFAB_ABB_QUERIES(2, 0)
QUILLFAB_ABB_QUERIES(2, 1)
QUILLFAB_ABB_QUERIES(3, 0)
QUILLFAB_ABB_QUERIES(3, 1)
QUILLFAB_ABB_QUERIES(3, 2)

#undef QUILLFAB_ABB_QUERIES

}  // namespace quillfab
