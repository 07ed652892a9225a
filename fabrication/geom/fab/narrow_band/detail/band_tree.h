#pragma once
// quillfab::detail::band_tree: the triangles of a mesh arranged for building a
// level set's band, which asks two things of each grid point: the distance to
// the nearest triangle within the band, and whether the point lies inside.
//
// It is the bounding-box tree of the mesh's triangles (abb_tree_t<3, 2>, the
// same split of the same leaves) kept small: an internal node holds its box
// in floats, rounded outward, and its children as indices (32 bytes); a leaf
// is only the three vertex indices of its face (12 bytes), whose positions
// and box are read from the mesh when the leaf is met; the tree's own box is
// kept exact. The walks test a leaf with its exact box, as the tree does, and
// a box that holds the exact one passes every test the exact one passes, so
//   - closest gives the least distance the tree's closest finds (any triangle
//     at that distance), and
//   - inside visits the same triangles with the same tests as
//     point_in_mesh_tree and gives the same answer.
// The mesh's points must stay in place while the tree is used.

#include <array>
#include <cstdint>
#include <vector>

#include "fab/basics/box.h"
#include "fab/basics/triangle.h"
#include "quill/TriMesh.h"
#include "quill/Vector.h"

namespace quillfab {
namespace detail {

class band_tree
{
public:
    /// The tree of the faces the mesh's face iterator visits, in its order.
    /// Throws std::length_error for more than 2^31 - 1 faces.
    explicit band_tree(const quill::TriMesh& mesh);

    /// The corners of a triangle nearest to x among those strictly closer
    /// than max_distance, and true; false when there is none.
    bool closest(const quill::Vector<double, 3>& x, double max_distance, triangle_t<3>& nearest) const;

    /// Whether x lies inside the closed surfaces of the triangles, as
    /// point_in_mesh_tree answers for the tree of the same triangles.
    bool inside(const quill::Vector<double, 3>& x) const;

    /// The bytes the tree holds.
    size_t bytes() const;

    /// An internal node: its box (outward-rounded floats) and its children,
    /// each a node index (>= 0) or ~ a leaf position (< 0).
    struct node
    {
        float lo[3];
        float hi[3];
        int32_t child[2];
    };

private:
    friend struct band_tree_walk;
    triangle_t<3> triangle(int32_t leaf) const;
    box_t<3> leaf_box(int32_t leaf) const;
    box_t<3> record_box(int32_t record) const;
    int32_t build(int32_t a, int32_t b, box_t<3>& box);

    const quill::TriMesh::Point* m_points = nullptr;
    std::vector<std::array<int32_t, 3>> m_corners;  ///< the vertex indices of each leaf, in leaf order
    std::vector<node> m_nodes;                      ///< internal nodes, in post-order (root last)
    int32_t m_root = 0;
    box_t<3> m_box;  ///< the exact box of all triangles
};

}  // namespace detail
}  // namespace quillfab
