#pragma once
// The up direction under which a mesh needs the least support: the lower
// hull's volume (exact, or estimated by rays) over candidate directions, the
// most promising refined by Powell's method.

#include "quill/Ref.h"
#include "quill/TriMesh.h"
#include "quill/Tuple.h"
#include "quill/Vector.h"

namespace quill {

/// Evaluates the candidates (the vertices of the level-2 unit icosphere, then
/// the six axes), refines the `starts` best of them (when more than 1) to
/// `start_tolerance` and the best found to `final_tolerance`. `samples` rays
/// per estimate, or exact lower hulls for 0. With `verbose` each new
/// evaluation writes a "count ..." line; "min lower hull evaluations = N" is
/// always written. Returns the best direction and its volume.
Tuple<Vector<double, 3>, double> min_lower_hull(const Ref<const TriMesh>& mesh, double final_tolerance,
                                               double start_tolerance, int samples, int starts, bool verbose);

}  // namespace quill
