/*
 * Builds the body-centred lattice on a cubic grid of half the spacing, which supplies positions
 * and rasterised cells; a parity test then keeps the cells that are nodes.
 */
#include "fab/crystal/bcc_crystal.h"

#include <cmath>

namespace quillfab {

bcc_crystal_t::bcc_crystal_t(double spacing, quill::Vector<double, 3> origin) : cubic(spacing / 2, origin) {}

bcc_crystal_t::~bcc_crystal_t() = default;

quill::Vector<double, 3> bcc_crystal_t::position(const cell_t& cell) const
{
    return cubic.position(cell);
}

std::vector<cell_t> bcc_crystal_t::neighbors() const
{
    std::vector<cell_t> offsets;
    // Every offset is odd in all three indices, so a step from a node flips all parities together
    // and lands on a node.
    for (int i : {-1, 1})
        for (int j : {-1, 1})
            for (int k : {-1, 1})
                offsets.emplace_back(i, j, k);
    return offsets;
}

double bcc_crystal_t::min_distance() const
{
    return std::sqrt(3.0) * cubic.spacing;
}

double bcc_crystal_t::packing_density() const
{
    // The sphere radius for a cube of edge 1, half the nearest-neighbour distance.
    const double r = std::sqrt(3.0) / 4;
    return r * r * r * 8.377580409572781;
}

cell_set_t bcc_crystal_t::rasterize(const std::vector<triangle_t<3>>& triangles) const
{
    cell_set_t grid = cubic.rasterize(triangles);
    cell_set_t nodes;
    for (const cell_t& c : grid) {
        // The mask also gives 1 for negative odd indices, so (-1, 1, 3) is kept while (0, 1, 1) is
        // dropped.
        const int parity = c[0] & 1;
        if ((c[1] & 1) == parity && (c[2] & 1) == parity)
            nodes.insert(c);
    }
    return nodes;
}

}  // namespace quillfab
