#pragma once
// quillfab::bcc_crystal_t: the body-centred cubic lattice. Cells count half
// edges of the conventional cube (of edge `spacing`); the nodes are the cells
// whose three indices are all even or all odd.

#include "fab/crystal/cubic_crystal.h"

namespace quillfab {

class bcc_crystal_t : public crystal_t
{
public:
    /// Throws std::invalid_argument unless the spacing is positive and finite.
    bcc_crystal_t(double spacing, quill::Vector<double, 3> origin);
    ~bcc_crystal_t() override;

    /// origin + (spacing / 2) c, node or not.
    quill::Vector<double, 3> position(const cell_t& cell) const override;
    /// The eight (+-1, +-1, +-1), the first index varying slowest.
    std::vector<cell_t> neighbors() const override;
    /// sqrt(3) spacing / 2.
    double min_distance() const override;
    /// pi sqrt(3) / 8.
    double packing_density() const override;
    /// The half-spacing grid's cells that are nodes; the 10,000,000-cell limit
    /// applies to the half-spacing grid.
    cell_set_t rasterize(const std::vector<triangle_t<3>>& triangles) const override;

    cubic_crystal_t cubic;
};

}  // namespace quillfab
