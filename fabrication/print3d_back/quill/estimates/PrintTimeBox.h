#pragma once
// The box of a mesh turned by a rotation and the fit test against a build
// volume that both print-time models use.

#include "quill/Box.h"
#include "quill/RawArray.h"
#include "quill/Rotation.h"
#include "quill/Vector.h"

#include <vector>

namespace quill {

/// The box of the points turned by q, grown by the copies' placements
/// (dx_i, dy_i, 0), i >= 1, when `copies` is given.
Box<Vector<double, 3>> turned_box(RawArray<const Vector<double, 3>> X, const Rotation& q,
                                  const std::vector<double>* copies);

/// Whether extents E fit the volume V, each within the 0.9999999 allowance.
bool fits_build_volume(const Vector<double, 3>& E, const Vector<double, 3>& V);

/// The cost of extents that do not fit: strict, std::runtime_error "Geometry
/// bounds [..] don't fit in build volume [..]. Can't estimate print time.";
/// else the largest ratio E/V times `full_time`.
double misfit_time(const Vector<double, 3>& E, const Vector<double, 3>& V, bool strict, double full_time);

}  // namespace quill
