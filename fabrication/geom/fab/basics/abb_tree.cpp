// Construction, updates and measures of the bounding-box trees. The queries
// live in abb_tree_queries.cpp and abb_tree_crossings.cpp.

#include "fab/basics/abb_tree.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "fab/basics/detail/abb_tree_support.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

bool isnan(const quill::Vector<double, 2>& p)
{
    return std::isnan(p[0]) || std::isnan(p[1]);
}

bool isnan(const quill::Vector<double, 3>& p)
{
    return std::isnan(p[0]) || std::isnan(p[1]) || std::isnan(p[2]);
}

template <int d>
bool isnan(const segment_t<d>& s)
{
    return isnan(s.p0) || isnan(s.p1);
}

bool isnan(const triangle_t<3>& t)
{
    return isnan(t.p0) || isnan(t.p1) || isnan(t.p2);
}

// The split axis: the first axis of largest extent of the centres' box.
int split_axis(const quill::Vector<double, 2>& extent)
{
    return extent[0] >= extent[1] ? 0 : 1;
}

int split_axis(const quill::Vector<double, 3>& extent)
{
    if (extent[0] < extent[2]) return extent[2] <= extent[1] ? 1 : 2;
    return extent[0] >= extent[1] ? 0 : 1;
}

// Depth-first search for the leaf with the id, descending only into children
// whose boxes contain the box; the root is taken without a test.
template <int d, int k>
bool find_path(abb_record_t<d>* r, int id, const box_t<d>& box, std::vector<abb_record_t<d>*>& path)
{
    path.push_back(r);
    if (r->id >= 0) {
        if (r->id == id) return true;
    } else {
        auto* node = static_cast<abb_node_t<d>*>(r);
        if (node->left->bbox.contains(box) && find_path<d, k>(node->left, id, box, path)) return true;
        if (node->right->bbox.contains(box) && find_path<d, k>(node->right, id, box, path)) return true;
    }
    path.pop_back();
    return false;
}

}  // namespace

namespace {

// The primitive source of a vector of primitives.
template <class T>
T vector_element(const void* context, int32_t i)
{
    return (*static_cast<const std::vector<T>*>(context))[static_cast<size_t>(i)];
}

}  // namespace

template <int d, int k>
abb_tree_t<d, k>::abb_tree_t(const std::vector<primitive_type>& primitives)
{
    init(static_cast<int64_t>(primitives.size()), &vector_element<primitive_type>, &primitives);
}

template <int d, int k>
abb_tree_t<d, k>::abb_tree_t(int64_t count, primitive_source primitive, const void* context)
{
    init(count, primitive, context);
}

template <int d, int k>
abb_tree_t<d, k>::~abb_tree_t() = default;

template <int d, int k>
abb_tree_t<d, k>& abb_tree_t<d, k>::operator=(const abb_tree_t& other)
{
    if (&other == this) return *this;
    std::vector<primitive_type> primitives(other.leaves.size());
    for (uint64_t i = 0; i < other.leaves.size(); ++i) {
        const leaf_type& leaf = other.leaves[i];
        primitives[static_cast<size_t>(leaf.id)] = leaf.primitive;
    }
    init(static_cast<int64_t>(primitives.size()), &vector_element<primitive_type>, &primitives);
    return *this;
}

template <int d, int k>
void abb_tree_t<d, k>::clear()
{
    root = nullptr;
    nonleaves.clear();
    leaves.clear();
}

template <int d, int k>
void abb_tree_t<d, k>::init(int64_t count, primitive_source primitive, const void* context)
{
    clear();
    if (count > static_cast<int64_t>(std::numeric_limits<int32_t>::max()))
        throw std::length_error("abb_tree_t: more than 2147483647 primitives");
    if (count < 0) throw std::length_error("abb_tree_t: a negative primitive count");
    const int32_t n = static_cast<int32_t>(count);

    if (n == 0) return;
    root = build(n, primitive, context);
    QUILL_ASSERT((detail::abb_function_name<d, k>("init").c_str()), nonleaves.size() == leaves.size()-1);
}

namespace {

// The build's working record of one leaf: the sum of its box's min and max
// (twice its centre) and its primitive's index. The partition moves these
// small records rather than whole leaves.
template <int d>
struct build_item
{
    quill::Vector<double, d> twice_centre;
    int32_t id;
};

// The children of a node made by the build, each a leaf position (>= 0) or
// ~ the index of a node (< 0); the nodes' child pointers are set from them
// once the leaves have their final places.
using build_children = std::pair<int32_t, int32_t>;

// Builds the subtree over the items at positions a .. b-1 and returns its
// root: the leaf position itself for one item, else ~ the index of a node
// appended after both of its subtrees (right first), so the nodes end in
// post-order with the root last. Each range is split at the middle of its
// centres' box along the longest axis with the two-ended partition below;
// its exact steps fix the leaf order the queries report.
template <int d>
int32_t build_range(std::vector<build_item<d>>& items, const std::vector<box_t<d>>& boxes,
                    block_array_t<abb_node_t<d>>& nodes, std::vector<build_children>& children, int32_t a, int32_t b)
{
    using point_type = quill::Vector<double, d>;
    if (a + 1 == b) return a;

    // The box of the leaves' centres: that of the doubled centres, halved
    // (halving is monotone, so the halved extremes are those of the halves).
    box_t<d> centres;
    {
        double lo[d], hi[d];
        for (int i = 0; i < d; ++i) {
            lo[i] = centres.min[i] * 2;
            hi[i] = centres.max[i] * 2;
        }
        for (int32_t j = a; j < b; ++j) {
            const point_type& c = items[static_cast<size_t>(j)].twice_centre;
            for (int i = 0; i < d; ++i) {
                if (c[i] < lo[i]) lo[i] = c[i];
                if (c[i] > hi[i]) hi[i] = c[i];
            }
        }
        for (int i = 0; i < d; ++i) {
            if (lo[i] != centres.min[i] * 2) centres.min[i] = lo[i] * 0.5;
            if (hi[i] != centres.max[i] * 2) centres.max[i] = hi[i] * 0.5;
        }
    }

    point_type extent = centres.max - centres.min;
    for (int i = 0; i < d; ++i)
        if (centres.min[i] > centres.max[i]) extent = point_type();
    const int axis = split_axis(extent);
    const double mid = (centres.min[axis] + centres.max[axis]) * 0.5;
    const double s = 2 * mid;

    // Two-ended partition: leaves whose centre lies below the split value
    // first.
    auto below = [&](int32_t i) { return items[static_cast<size_t>(i)].twice_centre[axis] < s; };
    int32_t f = a;
    int32_t l = b;
    for (;;) {
        while (f != l && below(f)) ++f;
        if (f == l) break;
        --l;
        while (l != f && !below(l)) --l;
        if (l == f) break;
        std::swap(items[static_cast<size_t>(f)], items[static_cast<size_t>(l)]);
        ++f;
    }
    int32_t t = f;
    // All centres on one side (coincident centres): split by index.
    if (t == a || t == b) t = static_cast<int32_t>((int64_t(a) + int64_t(b)) / 2);

    const int32_t right = build_range(items, boxes, nodes, children, t, b);
    const int32_t left = build_range(items, boxes, nodes, children, a, t);
    // The union of the leaves' boxes, from the children's (min and max are
    // exact, so the order of the unions does not matter).
    box_t<d> all;
    for (const int32_t child : {left, right})
        detail::grow(all, child >= 0 ? boxes[static_cast<size_t>(items[static_cast<size_t>(child)].id)]
                                     : nodes[static_cast<uint64_t>(~child)].bbox);
    nodes.push_back(abb_node_t<d>{{-1, all}, nullptr, nullptr});
    children.emplace_back(left, right);
    return ~static_cast<int32_t>(nodes.size() - 1);
}

}  // namespace

// Orders the leaves and makes the internal nodes: the partition runs over
// small records, then the leaves are laid out once in their final order.
// The primitives' boxes serve the nodes and are freed before the leaves are
// made (each leaf takes its box again from its primitive: the same box), so
// that the boxes and the leaves are never held at once.
template <int d, int k>
typename abb_tree_t<d, k>::record_type* abb_tree_t<d, k>::build(int32_t n, primitive_source primitive,
                                                               const void* context)
{
    std::vector<build_children> children;
    std::vector<int32_t> order(static_cast<size_t>(n));
    int32_t top;
    {
        // Each primitive's box, taken once.
        std::vector<box_t<d>> boxes(static_cast<size_t>(n));
        std::vector<build_item<d>> items(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            const box_t<d>& box = boxes[static_cast<size_t>(i)] = detail::primitive_box(primitive(context, i));
            items[static_cast<size_t>(i)] = build_item<d>{box.min + box.max, i};
        }
        nonleaves.reserve(static_cast<uint64_t>(n) - 1);
        children.reserve(static_cast<size_t>(n) - 1);
        top = build_range(items, boxes, nonleaves, children, 0, n);
        for (int32_t i = 0; i < n; ++i) order[static_cast<size_t>(i)] = items[static_cast<size_t>(i)].id;
    }
    leaves.reserve(static_cast<uint64_t>(n));
    for (const int32_t id : order) {
        const primitive_type p = primitive(context, id);
        leaves.push_back(leaf_type{{id, detail::primitive_box(p)}, p});
    }
    auto record = [&](int32_t r) -> record_type* {
        return r >= 0 ? static_cast<record_type*>(&leaves[static_cast<uint64_t>(r)])
                      : static_cast<record_type*>(&nonleaves[static_cast<uint64_t>(~r)]);
    };
    for (size_t i = 0; i < children.size(); ++i) {
        nonleaves[i].left = record(children[i].first);
        nonleaves[i].right = record(children[i].second);
    }
    return record(top);
}

template <int d, int k>
const box_t<d>& abb_tree_t<d, k>::box() const
{
    static const box_t<d> empty;
    return root ? root->bbox : empty;
}

template <int d, int k>
void abb_tree_t<d, k>::adjust_primitive(int i, const primitive_type& old, const primitive_type& geo)
{
    QUILL_ASSERT((detail::abb_function_name<d, k>("adjust_primitive").c_str()), !isnan(geo));

    const box_t<d> old_box = detail::primitive_box(old);
    std::vector<record_type*> path;
    const bool found = root && find_path<d, k>(root, i, old_box, path);
    QUILL_ASSERT((detail::abb_function_name<d, k>("adjust_primitive").c_str()), found && path.back()->id == i);

    const box_t<d> new_box = detail::primitive_box(geo);
    for (record_type* r : path) detail::grow(r->bbox, new_box);
    static_cast<leaf_type*>(path.back())->primitive = geo;
}

template <>
uint64_t abb_tree_t<3, 0>::GetNumberOfUniquePointLeaves() const
{
    if (!root) return 0;
    uint64_t count = 1;
    for (uint64_t j = 1; j < leaves.size(); ++j)
        if ((leaves[j].primitive - leaves[j - 1].primitive).squared_length() > 1e-24) ++count;
    return count;
}

template class abb_tree_t<2, 0>;
template class abb_tree_t<2, 1>;
template class abb_tree_t<3, 0>;
template class abb_tree_t<3, 1>;
template class abb_tree_t<3, 2>;

}  // namespace quillfab
