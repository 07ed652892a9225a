#pragma once
// quillfab::abb_tree_t<d,k>: the spatial index of the fabrication libraries, a
// static hierarchy of axis-aligned boxes with two children per internal node,
// built once over a vector of primitives and then queried. d is the dimension
// (2 or 3) and k the kind of primitive: 0 points, 1 segments, 2 triangles
// (3-D only). Five instances exist: <2,0>, <2,1>, <3,0>, <3,1>, <3,2>.
//
// Layout. Leaves (one per primitive, holding its index `id` and a copy of it)
// and internal nodes live by value in two block arrays, reserved to their
// exact final size, so no element ever moves and leaf pointers handed out by
// the queries stay valid until the tree is cleared, reassigned or destroyed.
// The leaves below any internal node form one contiguous stretch of `leaves`,
// its left child covering the first part; every query walks left before
// right, so results come in leaf storage order. The build splits each range at
// the middle of its centres' box along the longest axis with the classic
// two-ended partition (the exact steps fix the leaf order), falling back to
// the middle index when all centres land on one side.
//
// Queries only read the tree; nothing here takes a lock. Internal checks
// report through quill's assertion routine (quill/Debug.h).

#include <cstdint>
#include <limits>
#include <vector>

#include "fab/basics/block_array.h"
#include "fab/basics/box.h"
#include "fab/basics/segment.h"
#include "fab/basics/triangle.h"
#include "quill/Vector.h"

namespace quillfab {

struct plane_t;

namespace detail {

template <int d, int k>
struct abb_primitive;
template <int d>
struct abb_primitive<d, 0>
{
    using type = quill::Vector<double, d>;
};
template <int d>
struct abb_primitive<d, 1>
{
    using type = segment_t<d>;
};
template <>
struct abb_primitive<3, 2>
{
    using type = triangle_t<3>;
};

}  // namespace detail

/// The two fields every record of a tree begins with, so that a child pointer
/// may designate a leaf or an internal node: a leaf has the index of its
/// primitive as `id` (0, 1, ... in input order), an internal node -1.
template <int d>
struct abb_record_t
{
    int32_t id;
    box_t<d> bbox;
};

/// An internal node: its box is the union of the boxes of the leaves below it.
template <int d>
struct abb_node_t : abb_record_t<d>
{
    abb_record_t<d>* left;
    abb_record_t<d>* right;
};

/// A leaf: a copy of the input primitive.
template <int d, int k>
struct abb_leaf_t : abb_record_t<d>
{
    typename detail::abb_primitive<d, k>::type primitive;
};

template <int d>
struct ray_intersection_result_t;

/// One crossing of a 2-D query segment p-q with a tree segment.
template <>
struct ray_intersection_result_t<2>
{
    double t = std::numeric_limits<double>::max();  ///< |point - p| / |q - p|
    quill::Vector<double, 2> point;                 ///< the crossing point
    const abb_leaf_t<2, 1>* leaf = nullptr;         ///< the segment crossed
};

/// One crossing of a 3-D query segment p-q with a tree triangle.
template <>
struct ray_intersection_result_t<3>
{
    double t = std::numeric_limits<double>::max();  ///< ((point - p).(q - p)) / |q - p|^2
    quill::Vector<double, 3> point;                 ///< the crossing point
    quill::Vector<double, 3> barycentric;           ///< weights of the triangle's corners there
    bool grazing = false;                           ///< |u.N| < 1e-8 for the unit direction u and unit normal N
    bool entering = false;                          ///< (q - p).N <= 0: enters a solid with outward normals
    const abb_leaf_t<3, 2>* leaf = nullptr;         ///< the triangle crossed
};

template <int d, int k>
class abb_tree_t
{
public:
    using point_type = quill::Vector<double, d>;
    using primitive_type = typename detail::abb_primitive<d, k>::type;
    using record_type = abb_record_t<d>;
    using node_type = abb_node_t<d>;
    using leaf_type = abb_leaf_t<d, k>;
    using result_type = ray_intersection_result_t<d>;

    /// @name Construction
    ///@{
    /// Builds the tree over the primitives, one leaf per primitive. An empty
    /// vector gives an empty tree, which answers every query with nothing.
    /// Throws std::length_error for more than 2^31 - 1 primitives.
    explicit abb_tree_t(const std::vector<primitive_type>& primitives);

    /// The tree of the `count` primitives primitive(context, 0 .. count - 1),
    /// equal to the tree of the vector holding them in that order, for callers
    /// that can make a primitive on demand and need not hold a list of them
    /// beside the tree's own copies while it is built. primitive is called
    /// twice for each index and must answer the same both times. Throws
    /// std::length_error for a negative count.
    abb_tree_t(int64_t count, primitive_type (*primitive)(const void* context, int32_t i), const void* context);
    ~abb_tree_t();

    // Records point into the tree's own arrays: a tree is never copied.
    abb_tree_t(const abb_tree_t&) = delete;

    /// Rebuilds this tree from the other tree's primitives in input order, so
    /// it equals a tree freshly built from them; assigning a tree to itself
    /// changes nothing.
    abb_tree_t& operator=(const abb_tree_t& other);

    /// Empties the tree and frees its memory.
    void clear();

    /// Replaces the primitive of leaf i, whose current geometry is `old`, by
    /// `geo`. Every box on the path from the root to the leaf grows to contain
    /// the new primitive's box (boxes never shrink; rebuild to tighten them).
    /// Assertions: "!isnan(geo)" for a NaN coordinate in geo, and
    /// "found && path.back()->id == i" when leaf i does not lie below boxes
    /// containing old's box.
    void adjust_primitive(int i, const primitive_type& old, const primitive_type& geo);
    ///@}

    /// @name Measures
    ///@{
    /// The box of the whole tree; the empty box for an empty tree.
    const box_t<d>& box() const;

    /// Point trees (3-D): 1 plus the number of leaf positions whose point
    /// differs (squared distance above 1e-24) from the point stored before it;
    /// 0 for an empty tree. Coincident points lie next to each other after the
    /// build, so this is the number of distinct points in the usual case and a
    /// safe capacity for them.
    uint64_t GetNumberOfUniquePointLeaves() const;
    ///@}

    /// @name Queries
    ///@{
    /// The leaf nearest to x among those strictly closer than max_distance,
    /// or null. Among leaves at equal distance the first one visited wins.
    const leaf_type* closest(const point_type& x, double max_distance) const;

    /// Appends every leaf whose box meets the box (touching boxes meet), in
    /// storage order; out is not cleared first.
    void intersect_box(const box_t<d>& box, std::vector<const leaf_type*>& out) const;

    /// Triangle trees: appends to the empty vector the segments in which the
    /// plane cuts the triangles, in storage order. When a triangle meets the
    /// plane in a degenerate way, the plane's point is moved along its normal
    /// by 1e-8 times the tree box's largest extent and the cut starts again;
    /// after a bounded number of such shifts (or at once when the tree box has
    /// no extent) it gives up with degeneracy_error and an empty vector.
    /// Assertion "!result.size()" when the vector is not empty.
    void intersect_plane(const plane_t& plane, std::vector<segment_t<3>>& result) const;

    /// Segment trees (2-D) and triangle trees: appends one record for every
    /// primitive the closed query segment p-q crosses or touches, in storage
    /// order (not sorted by t); out is not cleared first. A 2-D segment lying
    /// along the query counts, with the point of the overlap nearest to p.
    void ray_intersection(const point_type& p, const point_type& q, std::vector<result_type>& out) const;

    /// As ray_intersection, but keeps in result only the crossing with the
    /// smallest t below result.t (start from a default record to find the
    /// nearest crossing); result is unchanged when there is none.
    void first_ray_intersection(const point_type& p, const point_type& q, result_type& result) const;
    ///@}

    record_type* root = nullptr;         ///< null for an empty tree
    block_array_t<node_type> nonleaves;  ///< internal nodes, in post-order (root last)
    block_array_t<leaf_type> leaves;     ///< leaves, in the order the build left them

private:
    using primitive_source = primitive_type (*)(const void* context, int32_t i);
    void init(int64_t count, primitive_source primitive, const void* context);
    record_type* build(int32_t n, primitive_source primitive, const void* context);
};

template <>
uint64_t abb_tree_t<3, 0>::GetNumberOfUniquePointLeaves() const;
template <>
void abb_tree_t<3, 2>::intersect_plane(const plane_t& plane, std::vector<segment_t<3>>& result) const;
template <>
void abb_tree_t<2, 1>::ray_intersection(const point_type& p, const point_type& q,
                                        std::vector<result_type>& out) const;
template <>
void abb_tree_t<3, 2>::ray_intersection(const point_type& p, const point_type& q,
                                        std::vector<result_type>& out) const;
template <>
void abb_tree_t<2, 1>::first_ray_intersection(const point_type& p, const point_type& q, result_type& result) const;
template <>
void abb_tree_t<3, 2>::first_ray_intersection(const point_type& p, const point_type& q, result_type& result) const;

/// As abb_tree_t<3, 2>::ray_intersection, but every leaf for which
/// skip(context, leaf id) is true is passed over without a crossing test.
void ray_intersection_skipping(const abb_tree_t<3, 2>& tree, const quill::Vector<double, 3>& p,
                               const quill::Vector<double, 3>& q, std::vector<ray_intersection_result_t<3>>& out,
                               bool (*skip)(const void* context, int32_t id), const void* context);

/// For every segment of a segment tree, the crossings that
/// ray_intersection_skipping of that segment (from its p0 to its p1) through
/// the triangle tree reports, with skip(context, segment id, triangle id),
/// found through both trees at once: found(sink, segment id, crossing) for
/// each, in no fixed order (a segment's crossings need not come in the
/// triangle tree's storage order).
void segment_crossings(const abb_tree_t<3, 1>& segments, const abb_tree_t<3, 2>& triangles,
                       bool (*skip)(const void* context, int32_t segment, int32_t triangle), const void* context,
                       void (*found)(void* sink, int32_t segment, const ray_intersection_result_t<3>& crossing),
                       void* sink);

extern template class abb_tree_t<2, 0>;
extern template class abb_tree_t<2, 1>;
extern template class abb_tree_t<3, 0>;
extern template class abb_tree_t<3, 1>;
extern template class abb_tree_t<3, 2>;

/// The distance from x to the leaf's segment or triangle, as closest measures
/// it.
double distance_to_point(const quill::Vector<double, 3>& x, const abb_leaf_t<3, 1>& leaf);
double distance_to_point(const quill::Vector<double, 3>& x, const abb_leaf_t<3, 2>& leaf);

/// Whether x lies inside the polygons whose edges the tree holds: an odd
/// number of crossings on the segment from x to a point beyond the tree's box.
/// When that segment passes through or next to an end of a tree segment,
/// where crossings cannot be counted reliably, the far end is moved and the
/// count taken again. False for an empty tree.
bool point_in_polygon_tree(const abb_tree_t<2, 1>& tree, const quill::Vector<double, 2>& x);

/// Whether x lies inside the closed surfaces whose triangles the tree holds,
/// by crossing parity as point_in_polygon_tree, retrying when the segment
/// passes through or next to a triangle's edge or corner. False for an empty
/// tree.
bool point_in_mesh_tree(const abb_tree_t<3, 2>& tree, const quill::Vector<double, 3>& x);

}  // namespace quillfab
