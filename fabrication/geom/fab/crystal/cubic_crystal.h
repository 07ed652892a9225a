#pragma once
// quillfab::cubic_crystal_t: the simple cubic lattice, node of cell c at
// origin + spacing c. Besides the interior rasterizing of crystal_t it lists
// the cells whose voxels touch a surface.

#include "fab/crystal/crystal.h"

namespace quillfab {

class cubic_crystal_t : public crystal_t
{
public:
    /// Throws std::invalid_argument unless the spacing is positive and finite.
    cubic_crystal_t(double spacing, quill::Vector<double, 3> origin);
    ~cubic_crystal_t() override;

    quill::Vector<double, 3> position(const cell_t& cell) const override;
    /// For each axis -1, then +1.
    std::vector<cell_t> neighbors() const override;
    double min_distance() const override;
    /// pi / 6.
    double packing_density() const override;

    /// One jittered segment query per grid column (x, y) through the
    /// triangles' bounding-box tree, nodes between an entering and a leaving
    /// crossing kept, both ends included. A column with an odd number of
    /// crossings is tried again with new jitter (Mersenne Twister seeded 5489
    /// anew for every call, so equal input gives equal output); after a
    /// hundred odd tries it fails with "uneven number of intersections through
    /// object, mesh is open or non-manifold.". More than 10,000,000 cells, or
    /// more than 10,000,000 columns to search, fail with "grid resolution is
    /// too fine, exceeded 10000000 nodes"; so does a grid whose indices would
    /// not fit in 32 bits. Nothing is returned on failure.
    cell_set_t rasterize(const std::vector<triangle_t<3>>& triangles) const override;

    /// The cells whose voxels (cubes of edge spacing centred on the nodes)
    /// meet at least one triangle, by the conservative triangle/box overlap
    /// test of Schwarz and Seidel. A triangle without area is tested with the
    /// normal (1, 0, 0); one lying on the plane between two voxel layers goes
    /// only to the layer on the side of larger coordinates.
    cell_set_t rasterize_surface(const std::vector<triangle_t<3>>& triangles) const;

    double spacing;
    double inv_spacing;
    quill::Vector<double, 3> origin;
};

}  // namespace quillfab
