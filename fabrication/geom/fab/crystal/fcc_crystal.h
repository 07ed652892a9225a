#pragma once
// quillfab::fcc_crystal_t: the face-centred cubic lattice. Cells count half
// edges of the conventional cube (of edge `spacing`); the nodes are the cells
// whose index sum is even.

#include "fab/crystal/cubic_crystal.h"

namespace quillfab {

class fcc_crystal_t : public crystal_t
{
public:
    /// Throws std::invalid_argument unless the spacing is positive and finite.
    fcc_crystal_t(double spacing, quill::Vector<double, 3> origin);
    ~fcc_crystal_t() override;

    /// origin + (spacing / 2) c, node or not.
    quill::Vector<double, 3> position(const cell_t& cell) const override;
    /// The twelve offsets in {-1, 0, 1}^3 with two non-zero indices, the first
    /// index varying slowest.
    std::vector<cell_t> neighbors() const override;
    /// sqrt(2) spacing / 2.
    double min_distance() const override;
    /// pi / sqrt(18).
    double packing_density() const override;
    /// The half-spacing grid's cells that are nodes; the 10,000,000-cell limit
    /// applies to the half-spacing grid.
    cell_set_t rasterize(const std::vector<triangle_t<3>>& triangles) const override;

    cubic_crystal_t cubic;
};

}  // namespace quillfab
