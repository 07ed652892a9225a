#pragma once
// Internal: folding away the caps that a cut leaves on flat parts of the
// glued surface.

#include "quill/TriMesh.h"

namespace quillfab {
namespace detail {

/// Whether the corner of h's face opposite h lies closer than tol to h's
/// segment, strictly between its ends: a cap, a face of no area.
bool is_cap(const quill::TriMesh& mesh, quill::TriMesh::HalfedgeHandle h, double tol);

/// Folds every cap away without moving the surface: its long edge is
/// flipped when the flip makes no new cap; otherwise its corner is collapsed
/// into an end of the long edge when every other face around the corner
/// keeps its plane (within tol) and its side. Caps that neither clears stay.
/// Deleted elements are collected. Returns the number of caps folded.
int fold_caps(quill::TriMesh& mesh, double tol);

}  // namespace detail
}  // namespace quillfab
