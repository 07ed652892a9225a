#pragma once
// The pieces of the voxel puzzle: sets of lattice cells, the nine standard
// polyominoes of one to four cells, their orientations under the 48 symmetries
// of the cube, and the cell-set operations the filling and the sheet layout
// use (integer boxes, translation, comparison up to translation, flat pieces,
// anchors with their sheet footprints, colours).
//
// Cell sets are boost::unordered_set with quill::Hasher: their iteration order
// is fixed for a given content and insertion history, and "the first cell
// found" below means the first in that order.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/crystal/crystal.h"
#include "quill/Vector.h"

namespace quillfab {
namespace tetris {

/// A set of cells; also the region that a filling still has to cover.
class shape_t
{
public:
    shape_t() = default;
    explicit shape_t(const cell_set_t& cells);
    ~shape_t();

    int size() const { return static_cast<int>(cells.size()); }

    cell_set_t cells;
};

/// One piece: its cells, the standard piece it comes from (kind 0 to 8), its
/// preference rank (4 minus the cell count; lower is tried first) and the index
/// of the cube symmetry that turned the standard piece into it.
class part_t : public shape_t
{
public:
    part_t() = default;
    part_t(const cell_set_t& cells, int kind, int rank, int orientation);

    int kind = 0;
    int rank = 0;
    int orientation = 0;
};

using part_ptr = boost::shared_ptr<part_t>;
using part_list = std::vector<part_ptr>;

/// A placed piece: an index into a piece list and the offset added to each of
/// that piece's cells.
struct instance_t
{
    int part = 0;
    cell_t position;
};

/// An integer box; min exceeding max on an axis means empty.
struct int_box_t
{
    cell_t min;
    cell_t max;
    bool empty() const;
};

/// The standard pieces with at least min_cells distinct cells, in table order
/// (straight, L, square, skew and T tetrominoes, straight and L triominoes,
/// domino, monomino), so the kinds kept are always 0 to K-1.
part_list standard_parts(int min_cells);

/// Every distinct shape the pieces take under the cube's symmetries (the
/// rotations only, unless reflections is set), each with the first element
/// that produced it in input and group order; cells are left where the
/// element put them.
part_list transform_parts(const part_list& parts, bool reflections);

/// One wheel colour per piece, by kind.
std::vector<quill::Vector<double, 3>> part_colors(const part_list& parts);

int_box_t bounding_box(const cell_set_t& cells);
shape_t translated(const cell_set_t& cells, const cell_t& offset);
/// The union of the inclusive boxes spanned by the point and each cell.
shape_t footprint(const cell_set_t& cells, const cell_t& point);
bool same_up_to_translation(const cell_set_t& a, const cell_set_t& b);

/// Copies (new objects) of the pieces whose cells all lie at z = 0.
part_list make_flat_parts(const part_list& parts);

/// Moves every piece so that its anchor cell (the cell whose footprint is
/// smallest, first found on ties) is the origin, and returns for each piece a
/// new piece holding the footprint of the moved cells about the origin: the
/// cells that piece reserves on a sheet when its anchor sits on a sheet cell.
part_list anchor_parts(part_list& flat);

}  // namespace tetris
}  // namespace quillfab
