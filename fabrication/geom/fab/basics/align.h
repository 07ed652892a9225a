#pragma once
// Rigid alignment of one mesh onto another by iterated closest points, and the
// twenty evenly spread directions from which symmetry detection starts its
// trial rotations.
//
// align_meshes weights every vertex by a third of the area of its faces. The
// translation comes from the two weighted centroids alone; each pass matches
// every source vertex, turned about its centroid by the current rotation, to
// the nearest point of the target's surface and solves for the rotation that
// best maps the centred source onto the centred matches (Horn's closed form
// with unit quaternions). It writes its progress to the standard output:
//
//   computed translation: [x,y,z]
//   iter K, error E, angle diff D, angle A          (one line per pass)
//   computed rotation: A around [x,y,z] in N iterations.
//   computed scale: S
//   final error: E
//
// Meshes without area (total weight 0) give non-numbers.

#include <vector>

#include "quill/Rotation.h"
#include "quill/TriMesh.h"
#include "quill/Vector.h"

namespace quillfab {

/// The eight corners of the cube [-1, 1]^3 and the twelve further corners of
/// the regular dodecahedron around it, as unit vectors, in a fixed order:
/// for i = -1, 1 and, within it, j = -1, 1 the five vectors (i, j, -1),
/// (i, j, 1), (0, i/phi, j phi), (i/phi, j phi, 0), (i phi, 0, j/phi), each
/// divided by sqrt 3 (phi the golden ratio).
std::vector<quill::Vector<double, 3>> symmetry_directions();

/// Fits x -> q(x) + t taking the source onto the target, starting from the
/// rotation q (overwritten with the best rotation found, the one of least
/// error). error receives the area-weighted mean squared distance of the
/// moved source vertices from the target's surface under that rotation, and
/// scale the ratio of the target's weighted root-mean-square radius about its
/// centroid to the source's (reported only; t and q are the unscaled motion
/// that maps the source centroid onto the target centroid).
///
/// The iteration stops once a pass turns the rotation by less than
/// tolerance_deg degrees, or after max_iter + 2 passes. Returns true when it
/// stopped that way within the first max_iter + 1 passes, so max_iter 0
/// always returns false.
bool align_meshes(const quill::TriMesh& source, const quill::TriMesh& target, quill::Vector<double, 3>& t,
                  quill::Rotation& q, double& scale, double& error, double tolerance_deg, int max_iter);

}  // namespace quillfab
