#pragma once
// quillfab::grid_map_t<d>: a regular grid of square cells of one spacing laid
// over a box. The grid box is centred on the given box and spans a whole
// number of cells on each axis, the fewest that cover the box (an empty box
// or a single point gets no cells and a grid box that is the point, or the
// origin for an empty box). Built for d = 2.

#include "fab/basics/box.h"
#include "quill/Vector.h"

namespace quillfab {

template <int d>
struct grid_map_t
{
    /// A spacing that is not a positive finite number, or cell counts beyond
    /// the int range, fail the core assertion routine.
    grid_map_t(double spacing, const box_t<d, double>& covered);

    double spacing;
    double inv_spacing;
    quill::Vector<int, d> counts;
    box_t<d, double> box;
};

extern template struct grid_map_t<2>;

}  // namespace quillfab
