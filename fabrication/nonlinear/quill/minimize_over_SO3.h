#pragma once
// Minimising a function of a rotation without derivatives: a scan of evenly
// spread rotations, then Powell's method on rotation vectors around the most
// promising of them.

#include "quill/Rotation.h"
#include "quill/Tuple.h"

#include <functional>
#include <vector>

namespace quill {

/// A rotation already evaluated and its value.
using RotationSeed = Tuple<Rotation, double>;

/// The least value of `f` found and the unit rotation giving it.
///
/// The candidates are the identity (valued `*identity_value` when given,
/// else evaluated), the `seeds` (taken at their values when given) and
/// `samples` rotations of a fixed low-discrepancy pattern spread evenly over
/// all rotations. The `starts` best candidates that lie at least
/// `separation` radians from each other are refined by Powell's method on a
/// rotation vector about them until its steps are below `start_tolerance`
/// radians; the best of those is refined to `final_tolerance`. The search is
/// deterministic: equal inputs give equal results. Exceptions of `f` pass
/// to the caller.
Tuple<Rotation, double> minimize_over_SO3(const std::function<double(const Rotation&)>& f, int samples, int starts,
                                          double final_tolerance, double start_tolerance, double separation,
                                          const double* identity_value, const std::vector<RotationSeed>* seeds);

/// The unit quaternion turning by |v| radians about v (the identity for a
/// zero vector).
Rotation rotation_from_vector(const Vector<double, 3>& v);

}  // namespace quill
