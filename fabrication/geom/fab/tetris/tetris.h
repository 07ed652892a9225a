#pragma once
// quillfab::tetris::tetris_t: the voxel puzzle. A closed mesh is rasterized
// into a cubic lattice, the cells are filled with polyomino pieces of one to
// four cells in every orientation, the pieces are put in an order in which
// each can be lowered into place, and their flat orientations are laid out on
// stock sheets, one square per cell as wide as the stock is thick. The
// constructor does all of it, printing its progress on standard output; write
// draws the sheets as EPS pages.

#include <cstdio>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/tetris/tetris_parts.h"

namespace quill {
class TriMesh;
}  // namespace quill

namespace quillfab {

class cubic_crystal_t;
class prop_manager;

namespace tetris {

class tetris_t
{
public:
    /// Reads the settings add_props installs. A lattice spacing or a sheet
    /// pitch that is not positive and finite throws std::invalid_argument
    /// before any work. Pieces that lock each other in the assembly order are
    /// reported through the assertion routine. Pieces too large for the stock
    /// print an error line and leave `pages` empty.
    tetris_t(const quill::TriMesh& mesh, const prop_manager& props);
    ~tetris_t();

    /// order, count, surface, interior, min_voxel_count, offset, plane_normal,
    /// plane_up, symmetric, stock_width, stock_height, stock_depth and kerf.
    static void add_props(prop_manager& props);

    /// One page per sheet, "BASE-parts-I.eps", converted to "format" (with
    /// "unit_conversion" points per stock unit, both installed by the caller).
    /// "format" "none" writes nothing. A page file that cannot be created
    /// throws std::runtime_error.
    void write(const std::string& base, const prop_manager& props) const;

    part_list parts;
    /// Lattice axes in mesh coordinates, and the lattice origin.
    quill::Vector<double, 3> axes[3];
    quill::Vector<double, 3> origin;
    boost::shared_ptr<cubic_crystal_t> crystal;
    std::vector<instance_t> instances;
    part_list flat_parts;
    int columns = 0;
    int rows = 0;
    /// Per sheet: an index into flat_parts and the sheet cell (column, row, 0)
    /// of the piece's anchor.
    std::vector<std::vector<instance_t>> pages;

private:
    // Lays the instances out on sheets of columns x rows cells, filling each
    // sheet with the footprints while any kind has pieces left.
    void layout_pages(const part_list& footprints, int kinds);
};

/// The cut contours of every flat piece (anchor cell at the origin, cells of
/// side `cell`), each grown by half the kerf and closed by repeating its first
/// point. Throws std::runtime_error for a piece that is not flat.
std::vector<std::vector<std::vector<quill::Vector<double, 2>>>> flat_contours(const part_list& flat, double cell,
                                                                             double kerf);

/// Draws the page's pieces in red, anchor of each on the centre of its sheet
/// cell: sheet cell (0, 0) is centred on origin, neighbouring cells are
/// cell + kerf apart; coordinates are multiplied by scale.
void write_sheet(FILE* out, const part_list& flat, const std::vector<instance_t>& page,
                 const quill::Vector<double, 2>& origin, double cell, double kerf, double scale);

}  // namespace tetris
}  // namespace quillfab
