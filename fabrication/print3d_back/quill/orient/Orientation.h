#pragma once
// How an assembly should be turned or scaled to print well on its printer:
// the turn needing the least support, the up direction with the smallest
// lower hull, and the scale (and turn) that fit it on the bed. They only
// compute; the caller applies the answer about the origin.

#include "quill/Ref.h"
#include "quill/Rotation.h"
#include "quill/SimplexTree.h"
#include "quill/Tuple.h"
#include "quill/Vector.h"

#include <functional>
#include <vector>

namespace quill {

class Assembly;
class TriMesh;

/// The outside services the searches call; tests replace them.
struct OrientationServices
{
    using Objective = std::function<double(const Rotation&)>;
    using Seeds = std::vector<Tuple<Rotation, double>>;

    /// (objective, count1, count2, three tolerances, value at the identity
    /// or null, seeds or null) -> a unit rotation and the value there.
    using Minimizer = std::function<Tuple<Rotation, double>(const Objective&, int, int, double, double, double,
                                                            const double*, const Seeds*)>;

    std::function<Ref<TriMesh>(const TriMesh&)> convex_hull;
    Minimizer minimize;
    std::function<Tuple<Vector<double, 3>, double>(const Ref<const TriMesh>&, double, double, int, int, bool)>
        min_lower_hull;
};

/// mesh_convex_hull, minimize_over_SO3 and min_lower_hull.
const OrientationServices& default_orientation_services();

/// The rotation under which the assembly's meshes need the least support and
/// still fit the bed: the identity when it needs almost none; else the
/// turns putting each large face of the convex hull of `hint` (of the
/// combined meshes when null or empty) down on the bed, then a search over
/// all rotations (count1 and count2 go to the minimiser; count1 <= 0 also
/// skips the faces). Writes "optimizing orientation: vertices = V, triangles
/// = F" to standard output; an assembly without vertices gives the identity
/// and writes nothing.
Rotation optimal_orientation_for_support(const Assembly& assembly, int count1, int count2,
                                         const Ptr<const TriMesh>& hint);
Rotation optimal_orientation_for_support(const Assembly& assembly, int count1, int count2,
                                         const Ptr<const TriMesh>& hint, const OrientationServices& services);

/// The up direction with the smallest lower hull of the combined meshes.
Vector<double, 3> optimal_up_vector_for_support(const Assembly& assembly);
Vector<double, 3> optimal_up_vector_for_support(const Assembly& assembly, const OrientationServices& services);

/// The largest uniform scale at which the assembly's box fits the bed as it
/// stands (above 1 when it is smaller); 1 for an assembly without vertices.
double fit_scale(const Assembly& assembly);

/// For an assembly that does not fit the bed, a rotation and a scale that
/// make it fit with the least shrinking; (identity, 1) when it fits.
Tuple<Rotation, double> fit_rotation_and_scale(const Assembly& assembly);
Tuple<Rotation, double> fit_rotation_and_scale(const Assembly& assembly, const OrientationServices& services);

/// One candidate of the support search, `total_volume` being the part's
/// volume: skipped (false, `out` untouched) within `angle_tolerance` radians
/// of a best that exists (best_value >= 0); else valued with 1000 rays into
/// `out` and made the best when its support |value - total| is smaller.
/// True, to stop the search, when the new best needs less than 0.1 % of the
/// volume in support (confirmed with 20000 rays above that) and casts no
/// overhang; a best needing more than 2 % never stops it.
bool try_support_orientation(const Rotation& c, double total_volume,
                             const std::function<double(const Rotation&, int)>& objective, const TriangleTree& tree,
                             Rotation& best, double& best_value, double angle_tolerance, double& out);

/// Whether the part turned by c stands on the bed without support: none of
/// n rays cast up from below its box meets it higher than 0.001 of its
/// height above the bottom.
bool is_support_free(const TriangleTree& tree, const Rotation& c, int n);

/// The unit normals of the faces holding at least 1 % of the mesh's area,
/// largest first (equal areas in face order); (1, 0, 0) for a face without
/// a normal.
void large_face_normals(const TriMesh& mesh, std::vector<Vector<double, 3>>& out);

}  // namespace quill
