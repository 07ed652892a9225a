#pragma once
// quill::SimplexTree: a bounding-box tree over the triangles of a
// quill::TriangleMesh in 3-D, for closest points, distances, ray hits and
// inside tests. The tree keeps its own references to the topology and the
// point array; points changed afterwards are not seen until a new tree is made.
//
// quill::ParticleTree: the same over single points.

#include "quill/Array.h"
#include "quill/Box.h"
#include "quill/Object.h"
#include "quill/Ray.h"
#include "quill/Ref.h"
#include "quill/TriangleMesh.h"
#include "quill/Vector.h"

#include <limits>
#include <vector>

namespace quill {

namespace detail {

/// One node of a bounding-box tree: a leaf lists items [first, first + count)
/// of the tree's item order; an inner node has children left and left + 1.
struct BoxTreeNode
{
    Box<Vector<double, 3>> box;
    int first = 0;
    int count = 0;
    int left = -1;
};

/// The node array of a tree over boxes: built by halving the longest side of
/// the centres' box at its median until a node holds at most `leaf_size`.
struct BoxTree
{
    void build(const std::vector<Box<Vector<double, 3>>>& boxes, int leaf_size);

    std::vector<BoxTreeNode> nodes;
    /// Item indices in leaf order.
    std::vector<int> items;
};

}  // namespace detail

template <class TV, int d>
class SimplexTree;

template <>
class SimplexTree<Vector<double, 3>, 2> : public Object
{
public:
    QUILL_DECLARE_TYPE(SimplexTree);

    using TV = Vector<double, 3>;
    static constexpr double unlimited = std::numeric_limits<double>::infinity();

    /// The point of the mesh nearest to `point`, no farther than
    /// `max_distance`: `simplex` gets its triangle and `weights` its
    /// barycentric weights for the triangle's three corners in the
    /// triangle's order. With no triangle that near, `simplex` is -1 and the
    /// point returned means nothing.
    TV closest_point(const TV& point, int& simplex, TV& weights, double max_distance = unlimited) const;
    TV closest_point(const TV& point, int& simplex, double max_distance = unlimited) const;

    /// The distance from `point` to the mesh, or `max_distance` when the mesh
    /// lies farther (infinity for an empty mesh and no limit).
    double distance(const TV& point, double max_distance = unlimited) const;

    /// Whether the ray meets a triangle thickened by `thickness`; a hit
    /// shortens the ray to the first one and records its triangle.
    bool intersection(Ray<TV>& ray, double thickness) const;

    /// Whether `point` lies inside the closed surface: the parity of the
    /// crossings of three rays in fixed, skew directions, by majority.
    bool inside(const TV& point) const;

    int leaf_size() const { return m_leaf_size; }
    const Ref<const TriangleMesh> mesh;
    const Array<TV> X;

protected:
    /// `X` must hold every point the triangles name; leaf_size >= 1.
    SimplexTree(const Ref<const TriangleMesh>& mesh, const Array<TV>& X, int leaf_size);

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);

private:
    int m_leaf_size;
    detail::BoxTree m_tree;
};

using TriangleTree = SimplexTree<Vector<double, 3>, 2>;

class TriMesh;

/// A tree over the mesh's live faces in face order (triangle i is face i of a
/// garbage-collected mesh) and a copy of its vertex positions.
Ref<TriangleTree> triangle_tree(const TriMesh& mesh, int leaf_size);

template <class TV>
class ParticleTree;

template <>
class ParticleTree<Vector<double, 3>> : public Object
{
public:
    QUILL_DECLARE_TYPE(ParticleTree);

    using TV = Vector<double, 3>;
    static constexpr double unlimited = std::numeric_limits<double>::infinity();

    /// The stored point nearest to `point` within `max_distance`; `index`
    /// gets its place in X, -1 when none lies that near (the point returned
    /// then means nothing). Of equally near points the first in X is taken.
    TV closest_point(const TV& point, int& index, double max_distance = unlimited) const;

    const Array<TV> X;

protected:
    ParticleTree(const Array<TV>& X, int leaf_size);

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);

private:
    detail::BoxTree m_tree;
};

using PointTree = ParticleTree<Vector<double, 3>>;

}  // namespace quill
