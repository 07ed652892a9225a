#pragma once
// quillfab::crystal_t: a regular lattice of nodes in space, indexed by integer
// cells. A lattice says where the node of a cell lies, which cell offsets lead
// to the nearest neighbours, how far apart those are, how densely touching
// spheres on the nodes fill space, and which cells have their nodes inside a
// closed triangle surface. The kinds are in cubic_crystal.h, bcc_crystal.h,
// fcc_crystal.h and hcp_crystal.h; lattices are immutable, so one may serve
// several threads.

#include <vector>

#include <boost/unordered_set.hpp>

#include "fab/basics/triangle.h"
#include "quill/Hasher.h"
#include "quill/Vector.h"

namespace quillfab {

/// A lattice cell: three signed indices.
using cell_t = quill::Vector<int, 3>;
/// A set of cells; its iteration order is the container's own.
using cell_set_t = boost::unordered_set<cell_t, quill::Hasher>;

class crystal_t
{
public:
    virtual ~crystal_t();

    /// The node of the cell (for the body- and face-centred kinds also for a
    /// cell that is not a node).
    virtual quill::Vector<double, 3> position(const cell_t& cell) const = 0;
    /// The offsets from a node's cell to its nearest neighbours' cells.
    virtual std::vector<cell_t> neighbors() const = 0;
    /// The distance between nearest-neighbour nodes.
    virtual double min_distance() const = 0;
    /// The fraction of space filled by spheres of diameter min_distance() on
    /// all nodes.
    virtual double packing_density() const = 0;
    /// The cells whose nodes lie inside the closed surface formed by the
    /// triangles (a node on the surface counts as inside). Throws
    /// std::runtime_error for an open surface and for more than 10,000,000
    /// cells of the underlying cubic grid.
    virtual cell_set_t rasterize(const std::vector<triangle_t<3>>& triangles) const = 0;
};

/// The six face offsets of the cubic lattice, (-1,0,0), (1,0,0), (0,-1,0),
/// (0,1,0), (0,0,-1), (0,0,1): a constant, safe to read from any thread at any
/// time, static initialisation included.
const std::vector<cell_t>& face_neighbors();

}  // namespace quillfab
