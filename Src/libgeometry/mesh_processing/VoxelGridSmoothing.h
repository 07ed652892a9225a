#pragma once
// Laplacian smoothing of a VoxelGrid, one Jacobi step at a time.
//
// Made on the stack for one smoothing run over a grid it does not own. Each
// step reads only the target and writes a scratch grid of its own, then copies
// the interior back, so a run needs one extra grid whatever its length. Cells
// on the outer layer of the grid (index 0 or n - 1 on some axis) never change.

#include "mesh_processing/VoxelGrid.h"

namespace xgm {

template <class Value, class Coord>
class VoxelGridSmoothing
{
public:
    explicit VoxelGridSmoothing(VoxelGrid<Value, Coord>* pGrid) : m_pGrid(pGrid) {}

    // Every interior cell becomes fAlpha * (mean of its 26 neighbours) +
    // (1 - fAlpha) * its value, all computed from the values before the step.
    void Step(Value fAlpha);

private:
    VoxelGrid<Value, Coord>* m_pGrid;
    VoxelGrid<Value, Coord> m_Scratch;
};

extern template class VoxelGridSmoothing<float, float>;

}  // namespace xgm
