#pragma once
// What the construction and the query files of abb_tree_t share: the box of a
// primitive, the qualified names the assertions report, and the cast from a
// record to a leaf or a node.

#include <cmath>
#include <string>

#include "fab/basics/abb_tree.h"
#include "fab/basics/detail/box_growth.h"

namespace quillfab {
namespace detail {

template <int d>
box_t<d> primitive_box(const quill::Vector<double, d>& p)
{
    return box_t<d>{p, p};
}

template <int d>
box_t<d> primitive_box(const segment_t<d>& s)
{
    box_t<d> box;
    grow(box, s.p0);
    grow(box, s.p1);
    return box;
}

inline box_t<3> primitive_box(const triangle_t<3>& t)
{
    box_t<3> box;
    grow(box, t.p0);
    grow(box, t.p1);
    grow(box, t.p2);
    return box;
}

/// 0 inside the box, else the length of the per-axis gaps: the distance the
/// closest-primitive walk compares with the best distance so far.
template <int d>
double distance_to_box(const quill::Vector<double, d>& x, const box_t<d>& box)
{
    double sum = 0;
    for (int i = 0; i < d; ++i) {
        double g = 0;
        if (x[i] < box.min[i])
            g = box.min[i] - x[i];
        else if (x[i] > box.max[i])
            g = x[i] - box.max[i];
        sum += g * g;
    }
    return std::sqrt(sum);
}

/// "quillfab::abb_tree_t<3,2>::intersect_plane" for abb_tree_t<3,2> and
/// "intersect_plane".
template <int d, int k>
std::string abb_function_name(const char* member)
{
    return "quillfab::abb_tree_t<" + std::to_string(d) + "," + std::to_string(k) + ">::" + member;
}

template <int d, int k>
const abb_leaf_t<d, k>& as_leaf(const abb_record_t<d>& r)
{
    return static_cast<const abb_leaf_t<d, k>&>(r);
}

template <int d>
const abb_node_t<d>& as_node(const abb_record_t<d>& r)
{
    return static_cast<const abb_node_t<d>&>(r);
}

}  // namespace detail
}  // namespace quillfab
