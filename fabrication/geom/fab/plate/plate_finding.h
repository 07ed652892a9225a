#pragma once
// Plate finding: recovers the slabs of a solid such as a box or a shelf,
// given as a planar polygon mesh, as plates of stock thickness. A face whose
// convex edges are all right angles, with a parallel face behind it facing
// the other way, makes a plate of their overlap as thick as their distance;
// the plates are then merged, filtered and grown (plate_merging.h). Progress
// lines go to standard output.

#include <boost/shared_ptr.hpp>

#include <vector>

#include "fab/plate/plate.h"
#include "quill/Vector.h"

namespace quillfab {

struct polymesh_t;
struct pm_face_t;

/// A copy of mesh made ready for plate finding: short edges collapsed (when
/// collapse_length > 0), nearly orthogonal neighbours snapped orthogonal,
/// parallel neighbours dissolved and nearly coplanar faces given one plane.
boost::shared_ptr<polymesh_t> prepare_pmesh(const polymesh_t& mesh, double collapse_length,
                                            double orthogonal_tolerance, double parallel_tolerance,
                                            double distance_tolerance);

/// The raw plates: two per slab, one from each face, oriented alike.
std::vector<boost::shared_ptr<plate_t>> find_plates(const polymesh_t& mesh);

/// A fixed direction away from every face normal, to orient plates by.
/// Throws "plate::distinct_vector: failed to find a vector different from
/// all plane normals" when none is found.
quill::Vector<double, 3> distinct_vector(const polymesh_t& mesh);

/// The largest |n_F . m| over the convex (or flat) edges of face F, m the
/// normal across the edge: 0 when every convex edge is a right angle.
double max_convex_edge_dot(const polymesh_t& mesh, const pm_face_t* face);

/// Finds, merges, filters and grows the plates, merges again and numbers
/// them 0..n-1; stop_after 1 to 4 ends after that stage. With adjust, the
/// mesh's slabs are first made height thick and the stages run again.
std::vector<boost::shared_ptr<plate_t>> extract_plates(polymesh_t& mesh, int stop_after, bool adjust, double height,
                                                       double fraction);

/// Moves the mesh faces under each plate outwards or inwards by half the
/// difference, so that the plate becomes height thick.
void adjust_plate_heights(polymesh_t& mesh, const std::vector<boost::shared_ptr<plate_t>>& plates, double height);

}  // namespace quillfab
