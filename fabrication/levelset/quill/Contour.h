#pragma once
// The zero level of values on a sparse grid as a triangle mesh, facing
// toward the positive values (outward for a level set negative inside).
//
// Both contour every cube of eight cells with a sign change; a value of 0
// counts as inside, an infinite value as far beyond the cell, and cubes with
// a missing cell or a value that is not a number are left out (their part of
// the surface is open). Within a cube the contour is traced on its faces, an
// ambiguous face split the same way for both cubes that share it, so the
// surfaces are closed where the level lies within the grid.

#include "quill/Array.h"
#include "quill/RawArray.h"
#include "quill/Ref.h"
#include "quill/SparseGrid.h"
#include "quill/TriangleMesh.h"
#include "quill/Tuple.h"
#include "quill/Vector.h"

namespace quill {

using ContourMesh = Tuple<Ref<TriangleMesh>, Array<Vector<double, 3>>>;

/// Dual contouring: one point for each loop of the contour in a cube, at the
/// mean of its crossings, and for every crossed grid edge the quad of the
/// four cubes around it, split along its shorter diagonal. Where the level
/// passes a face twice in both cubes beside it (a saddle within one cell, as
/// noise makes), the two cubes' points are joined more than once and the
/// surface is pinched there; marching cubes stays manifold.
ContourMesh dualcontour(const SparseGrid<3>& grid, RawArray<const float> values);

/// Marching cubes: a point at every crossing of a grid edge (linear in the
/// two values) and each cube's loops as fans (around a point at the loop's
/// centre where a loop crosses one face twice). Closed and manifold for any
/// values where the level lies within the grid.
ContourMesh marching_cubes(const SparseGrid<3>& grid, RawArray<const float> values);

}  // namespace quill
