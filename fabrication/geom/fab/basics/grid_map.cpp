/*
 * Lays a grid of whole cells over a box: the constructor rounds each axis up to a cell count, then
 * rebuilds the box around the same centre from that count. With spacing 0.5, an axis from 0 to 1.2
 * gets 3 cells and runs from -0.15 to 1.35.
 */
#include "fab/basics/grid_map.h"

#include <cmath>
#include <limits>

#include "quill/Debug.h"

namespace quillfab {

namespace {

// Per axis max - min, or zero on every axis for an empty box.
template <int d>
quill::Vector<double, d> extent_of(const box_t<d, double>& b)
{
    for (int i = 0; i < d; ++i) {
        if (b.min[i] > b.max[i]) return quill::Vector<double, d>(0.0);
    }
    return b.max - b.min;
}

}  // namespace

template <int d>
grid_map_t<d>::grid_map_t(double spacing_, const box_t<d, double>& covered)
    : spacing(spacing_), inv_spacing(1.0 / spacing_)
{
    QUILL_ASSERT("quillfab::grid_map_t<2>::grid_map_t", spacing > 0 && std::isfinite(spacing));
    const quill::Vector<double, d> extent = extent_of(covered);
    const quill::Vector<double, d> centre = (covered.min + covered.max) * 0.5;
    for (int i = 0; i < d; ++i) {
        const double cells = std::ceil(extent[i] * inv_spacing);
        // Tested while still a double, because converting a value beyond the int range is
        // undefined.
        QUILL_ASSERT("quillfab::grid_map_t<2>::grid_map_t", cells <= std::numeric_limits<int>::max());
        counts[i] = static_cast<int>(cells);
        box.min[i] = centre[i] - (spacing * 0.5) * counts[i];
        box.max[i] = centre[i] + (spacing * 0.5) * counts[i];
    }
    quill::Vector<double, d> mismatch = extent_of(box) * inv_spacing;
    for (int i = 0; i < d; ++i) mismatch[i] -= counts[i];
    // Written as a negated less-than so that a NaN in the box or the spacing fails too.
    if (!(mismatch.length() < .1)) {
        quill::debug::assertion_failed("quillfab::grid_map_t<2>::grid_map_t", __FILE__, __LINE__,
                                       "len(box.dims() / spacing - Vector<double,d>(counts)) < .1", nullptr);
    }
}

template struct grid_map_t<2>;

}  // namespace quillfab
