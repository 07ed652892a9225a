#pragma once
// The clean-up steps of plate finding: plates found twice (once from each
// face of a slab) are merged, plates buried in perpendicular plates (the thin
// side of a slab seen as a plate of its own) are filtered out, and plates are
// grown through the plates they abut so that joins can be found between
// them. Each prints its summary line to standard output.

#include <boost/shared_ptr.hpp>

#include <vector>

#include "fab/plate/plate.h"

namespace quillfab {

struct polymesh_t;
template <int d, int k>
class abb_tree_t;

/// Plates on the same plane with the same height (within 1e-4 of the
/// smallest extent of all plates) whose contours overlap become one, which
/// takes the later plate's id and the place of the earliest; the rest keep
/// their order. Contours are simplified in place.
std::vector<boost::shared_ptr<plate_t>> merge_plates(const std::vector<boost::shared_ptr<plate_t>>& plates);

/// Removes every plate of which more than fraction of its volume lies inside
/// perpendicular plates it meets, thickest first.
void filter_plates(std::vector<boost::shared_ptr<plate_t>>& plates, double fraction);

/// Grows every plate's contour through the perpendicular plates it reaches,
/// as far as the solid of mesh (the mesh the plates came from) goes.
void grow_plates(const polymesh_t& mesh, std::vector<boost::shared_ptr<plate_t>>& plates);

/// One growth pass for one plate against the others; with restricted, only
/// where the other plate itself reaches the plate's mid-plane.
void grow_plate(const abb_tree_t<3, 2>& tree, plate_t& plate, const std::vector<boost::shared_ptr<plate_t>>& others,
                bool restricted);

/// Whether p lies outside the slab of thickness t on the plane.
bool plate_clear_of_slab(const plate_t& p, const plane_t& plane, double t);
/// Same height within tol, same unit normal and plane points within tol.
bool same_plate_plane(const plate_t& p, const plate_t& q, double tol);

}  // namespace quillfab
