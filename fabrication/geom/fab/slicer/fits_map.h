#pragma once
// quillfab::fits_map_t: a regular grid over a flat part that stores, for each
// cell centre, how far one can go from it along x and along y before leaving
// the part (the runs: positive inside, negative outside). It answers where the
// largest copy of a box fits (label placement) and which cell nearest to a
// point holds a box of given size (biscuits between slices).

#include <vector>

#include "fab/basics/grid_map.h"
#include "quill/Vector.h"

namespace quillfab {

class fits_map_t : public grid_map_t<2>
{
public:
    using point_t = quill::Vector<double, 2>;
    using ring_list_t = std::vector<std::vector<point_t>>;

    /// The grid of cells of side spacing centred on the box, and the runs of
    /// every cell centre against the closed rings (even-odd inside). Throws
    /// std::runtime_error "invalid fits map size NX by NY" for 10000 or more
    /// cells along an axis.
    fits_map_t(double spacing, const box_t<2>& box, const ring_list_t& polygons);

    /// The runs (x-run, y-run) of cell (i, j); (0, 0) outside the grid.
    point_t runs(int i, int j) const;
    /// Centre of cell (i, j).
    point_t cell_centre(int i, int j) const;

    /// The cell where the largest copy of a w-by-h box fits, tested on the
    /// cross through the cell centre. scale is half the fitted height over h
    /// in whole cells (0: nothing fits, centre then means nothing); true when
    /// a cell was taken.
    bool largest_fit(const point_t& size, point_t& centre, double& scale);

    /// The cell nearest to target (rows outward from the target's row) where
    /// a box of half size (hx, hy) fits; the first found on equal distances.
    bool nearest_fit(const point_t& half_size, const point_t& target, point_t& centre) const;

private:
    // The half-height in cells up to which the cross through (i, j) holds a
    // box of aspect alpha (height over width), at most levels, and the least
    // runs met on the way.
    int grow(int i, int j, double alpha, int levels, double& xmin, double& ymin) const;

    std::vector<point_t> m_runs;
    int m_level = 0;
};

}  // namespace quillfab
