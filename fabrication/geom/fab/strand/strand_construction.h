#pragma once
// The strand style: one long closed strand grown through the lattice cells
// inside a closed mesh.
//
//   compute_strand  lays a cubic lattice over the mesh, gives every cell
//                   inside its own ring of pieces, joins face-adjacent rings
//                   greedily into longer rings and returns the longest
//
// Growing keeps a max-heap of candidate joins scored by strand_score; after
// each join the candidates of the absorbed strand are scored afresh and the
// heap is made again, so the work grows with the square of the cell count.
// The loop stops with one candidate left untried: two face-adjacent cells
// stay two rings, and three in a row give rings of 16 and 8 cubic pieces.
// Progress lines go to standard output.

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/crystal/crystal.h"
#include "fab/strand/strand.h"

namespace quill {
class TriMesh;
}  // namespace quill

namespace quillfab {

struct strand_result_t
{
    /// Of the class the type names; null when no cell lies inside.
    boost::shared_ptr<strand_t> strand;
    /// The base quillfab::cubic_crystal_t.
    boost::shared_ptr<crystal_t> crystal;
};

/// One possible join while growing.
struct merge_candidate_t
{
    int first;          ///< the strand that keeps the joined ring
    int second;         ///< the strand absorbed
    cell_t cell_first;  ///< a cell of `first`
    cell_t cell_second; ///< its face neighbour, a cell of `second`
    double score;       ///< strand_score of the trial join (-1 when it failed)
};

/// The strand of the type ("cubic", "tetrahedral", "tetrahedral_BCC") through
/// the cells of the cubic lattice of `spacing` at `origin` (in the lattice
/// frame) whose nodes lie inside the mesh; x_axis and y_axis (orthonormal,
/// in mesh coordinates) orient the lattice. An element's point in mesh
/// coordinates is R (origin + spacing position) (R (B origin + spacing
/// position) for the sheared kind), R the rotation of the columns x_axis,
/// y_axis and their unit cross product. Throws std::runtime_error "unknown
/// strand type." for another type (after the "base crystal has" line) and
/// lets the rasterizing errors pass; a spacing that is not positive and
/// finite is refused by the lattice (std::invalid_argument).
strand_result_t compute_strand(const quill::TriMesh& mesh, const std::string& type,
                               const quill::Vector<double, 3>& origin, const quill::Vector<double, 3>& x_axis,
                               const quill::Vector<double, 3>& y_axis, double spacing);

// build_strand, grow_strands and merge_strands exist for T = cubic_strand_t,
// tet_strand_t and bcc_tet_strand_t.

/// Grows strands of class T over the cells and stores a copy of the longest
/// (the first of equal length) in result.strand; nothing when no cell.
template <class T>
void build_strand(const cell_set_t& cells, strand_result_t& result);

/// The non-empty strands of class T after growing, in index order.
template <class T>
std::vector<T> grow_strands(const cell_set_t& cells);

/// The ring joining a and b across the face between cell ca of a and its
/// face neighbour cb of b: a is left after a pair of its pieces that both
/// touch the face, b is run through once from the piece across the first
/// to the piece across the second. A strand without elements when no pair
/// joins. a's class answers touches_face and across_face.
template <class T>
T merge_strands(const T& a, const T& b, const cell_t& ca, const cell_t& cb);

/// The face code from cell a towards cell b, by the largest component of
/// b - a (ties: x before y, y before z; a zero difference gives +x).
int face_direction(const cell_t& a, const cell_t& b);

/// The element count over the largest extent of its cells along x, y and z;
/// -1 for a strand without elements.
double strand_score(const strand_t& strand);

/// The smallest and largest value of each of the four components; INT_MAX and
/// -INT_MAX for an empty list.
std::pair<element_t, element_t> element_box(const std::vector<element_t>& elements);

}  // namespace quillfab
