#pragma once
// Plates built in code for the plate tests: axis-aligned slabs cut from
// boxes, so corner boxes, egg-crates and shelves can be put together without
// a mesh.

#include <boost/shared_ptr.hpp>

#include <vector>

#include "fab/plate/plate.h"
#include "quill/Vector.h"

namespace platetest {

using Vec2 = quill::Vector<double, 2>;
using Vec3 = quill::Vector<double, 3>;

/// The plate of the box lo - hi whose normal is +e_axis (or -e_axis when
/// flip): its base face at lo[axis] (hi[axis] when flipped), its height the
/// box's extent along axis, its contour the box's cross-section as one
/// counter-clockwise ring.
boost::shared_ptr<quillfab::plate_t> slab_plate(int id, const Vec3& lo, const Vec3& hi, int axis, bool flip = false);

}  // namespace platetest

namespace quill {
class TriMesh;
}

namespace platetest {

/// A box of grid cells: cells lo..hi-1 on every axis.
struct cell_box_t
{
    int lo[3];
    int hi[3];
};

/// The closed triangle mesh of the union of the cell boxes on a grid of cube
/// cells of the given size: two triangles per uncovered cell side, facing
/// out, grid corners shared. The boxes must not meet along an edge only.
void add_voxel_slabs(quill::TriMesh& mesh, const std::vector<cell_box_t>& boxes, double cell);

/// The closed box lo - hi as 12 triangles, the CAD export of a slab.
void add_cad_box(quill::TriMesh& mesh, const Vec3& lo, const Vec3& hi);

}  // namespace platetest
