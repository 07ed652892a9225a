#pragma once
// Distances to a shape's medial axis, and smoothing of cell values.

#include "quill/Array.h"
#include "quill/Levelset.h"
#include "quill/RawArray.h"
#include "quill/SparseGrid.h"

namespace quill {

/// Per cell of the level set's grid, its distance (in cells) to the medial
/// axis of the shape: the shocks of the distance field, where the unit
/// normals (value gradients) of two face neighbours differ by more than
/// `normal_threshold` (|n1 - n2|, 0 .. 2; 2 sin(a / 2) for an angle a
/// between them) and point apart. Each shock is placed between its two cells
/// where the distances along both normals agree, and the distances spread
/// from there over the grid's finite cells; cells it does not reach get
/// +infinity.
Array<float> medial_axis_distance(const Levelset<3>& levelset, double normal_threshold);

/// `iterations` passes of v = (1 - weight) v + weight * (mean of the finite
/// face neighbours), all cells at once in each pass; cells that are not
/// finite, or have no finite neighbour, stay.
void smooth(const SparseGrid<3>& grid, RawArray<float> values, int iterations, double weight);

}  // namespace quill
