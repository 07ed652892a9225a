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
