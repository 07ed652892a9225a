#pragma once
// quillfab::hcp_crystal_t: stacked close-packed layers. The node of cell
// (i, j, k) is origin + spacing (i a1 + j a2 + k a3) with a1 = (1, 0, 0),
// a2 = (1/2, sqrt(3)/2, 0), a3 = (1/2, sqrt(3)/6, sqrt(6)/3): every layer of
// constant k is a triangular net of side `spacing`, shifted by a3 over the
// one below, so the pattern repeats every third layer.

#include "fab/common/mat.h"
#include "fab/crystal/cubic_crystal.h"

namespace quillfab {

class hcp_crystal_t : public crystal_t
{
public:
    /// Throws std::invalid_argument unless the spacing is positive and finite.
    hcp_crystal_t(double spacing, quill::Vector<double, 3> origin);
    ~hcp_crystal_t() override;

    quill::Vector<double, 3> position(const cell_t& cell) const override;
    /// (1,0,0), (0,1,0), (-1,1,0), (0,0,1), (-1,0,1), (0,-1,1), each followed
    /// by its negation.
    std::vector<cell_t> neighbors() const override;
    /// spacing.
    double min_distance() const override;
    /// pi / sqrt(18), as for the face-centred lattice.
    double packing_density() const override;
    /// The cubic grid's cells inside the triangles mapped by `warp`: columns
    /// run along a3 in space.
    cell_set_t rasterize(const std::vector<triangle_t<3>>& triangles) const override;

    /// Columns a1, a2, a3.
    mat_t<3, 3, double> unwarp;
    /// The inverse of unwarp.
    mat_t<3, 3, double> warp;
    /// Spacing `spacing`, origin warp * origin.
    cubic_crystal_t cubic;
};

}  // namespace quillfab
