#pragma once
// quillfab::levelset_t: the distance to a triangle mesh, sampled at the points
// of an unbounded cubic grid and stored only in a narrow band of cells around
// the surface. Signed level sets are negative inside the mesh. A level set is
// built from a mesh, offset (its zero level moved by a distance, the band
// following it) and turned back into a closed mesh at any level.
//
// Every step writes a progress line to standard output, prefixed with
// "fab/geom/levelset-3d:" and the source line. The origin of each new level
// set is jittered by a tiny random offset, the first draw of an mt19937 seeded
// 0 of its own: the same input gives the same level set in every run, after
// any other level sets and on any thread.

#include <boost/unordered_map.hpp>
#include <boost/unordered_set.hpp>

#include "fab/basics/triangle.h"
#include "fab/narrow_band/detail/cell_grid.h"
#include "quill/Hasher.h"
#include "quill/Ref.h"
#include "quill/TriMesh.h"
#include "quill/Vector.h"

namespace quillfab {

class levelset_t
{
public:
    using cell_type = quill::Vector<int, 3>;
    /// A map from cell to value (find, count, at, [], erase, iteration over
    /// entries with `first` the cell and `second` the value), stored in
    /// bricks of 4 x 4 x 4 cells.
    using grid_type = detail::cell_grid;
    using cell_set = boost::unordered_set<cell_type, quill::Hasher>;

    /// Builds the band of the mesh's distance field at grid spacing h (signed:
    /// negative inside; unsigned: positive everywhere). A negative max
    /// distance selects the default band half-width, 1.001 cell diagonals.
    /// Assertion "max_distance > sqrt(3)*grid_spacing" when the band is not
    /// wider than one cell diagonal (a grid spacing of 0 with the default).
    levelset_t(quill::TriMesh& mesh, double grid_spacing, bool signed_distance, double max_distance = -1);

    /// Adds d to every value, so that the zero level moves inward for d > 0
    /// and outward for d < 0, after extending the band by fast marching on
    /// the side the level moves into; cells farther than max_distance from
    /// the new level are dropped. reinitialize recomputes that side from the
    /// cells at the interface only. d = 0 does nothing.
    void offset(double d, bool reinitialize);

    /// A new closed mesh of the level iso, facing toward larger values
    /// (outward for a signed level set). Assertion "!mesh->is_boundary(ei)"
    /// when the band is open where the level crosses it.
    quill::Ref<quill::TriMesh> extract_surface(double iso) const;

    grid_type grid;                               ///< cell -> distance at origin + h * cell
    quill::Vector<double, 3> origin;              ///< position of cell (0, 0, 0)
    double grid_spacing = 0;                      ///< h
    double inverse_grid_spacing = 0;              ///< 1 / h
    double max_distance = 0;                      ///< half-width of the band

private:
    void initialize(quill::TriMesh& mesh, bool signed_distance, double max_distance);
    // The seeds of a march are the marked cells of the grid (seed_count of them).
    template <int sign>
    void march(size_t seed_count, double max);
    // Marks the cells of the side that offset by d marches and answers how many.
    size_t find_interface(double d);
    size_t reinitialize_interface(double d);
    void discard_far_field(double level);
    void add_to_distance_field(double d);
};

/// The positions of the face's three corners, in vertex_handles order.
triangle_t<3> face_triangle(const quill::TriMesh& mesh, OpenMesh::FaceHandle face);

}  // namespace quillfab
