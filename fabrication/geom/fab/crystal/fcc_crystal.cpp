/*
 * Builds the face-centred lattice on a cubic grid of half the spacing: positions and inside tests
 * are delegated to that grid, and a parity filter then picks the nodes.
 */
#include "fab/crystal/fcc_crystal.h"

#include <cmath>

namespace quillfab {

fcc_crystal_t::fcc_crystal_t(double spacing, quill::Vector<double, 3> origin) : cubic(spacing / 2, origin) {}

fcc_crystal_t::~fcc_crystal_t() = default;

quill::Vector<double, 3> fcc_crystal_t::position(const cell_t& cell) const
{
    return cubic.position(cell);
}

std::vector<cell_t> fcc_crystal_t::neighbors() const
{
    std::vector<cell_t> offsets;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            for (int k = -1; k <= 1; ++k)
                if ((i != 0) + (j != 0) + (k != 0) == 2)
                    offsets.emplace_back(i, j, k);
    return offsets;
}

double fcc_crystal_t::min_distance() const
{
    // `cubic.spacing` is already the halved spacing, so a lattice spacing of 2 gives 1.414.
    return std::sqrt(2.0) * cubic.spacing;
}

double fcc_crystal_t::packing_density() const
{
    return M_PI / std::sqrt(18.0);
}

cell_set_t fcc_crystal_t::rasterize(const std::vector<triangle_t<3>>& triangles) const
{
    cell_set_t grid = cubic.rasterize(triangles);
    cell_set_t nodes;
    for (const cell_t& c : grid) {
        // `& 1` yields 1 for negative odd indices too, so (-1, 2, 1) stays and (-1, 0, 0) goes.
        if ((((c[0] & 1) + (c[1] & 1) + (c[2] & 1)) & 1) == 0)
            nodes.insert(c);
    }
    return nodes;
}

}  // namespace quillfab
