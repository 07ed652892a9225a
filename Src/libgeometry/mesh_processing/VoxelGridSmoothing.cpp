/*
 * Replaces interior cells by a blend of their value and their neighbours' mean, computing the
 * whole sweep into the scratch grid before anything is copied back. The scratch is kept between
 * calls and reallocated only when the target's counts change.
 */
#include "mesh_processing/VoxelGridSmoothing.h"

namespace xgm {

template <class Value, class Coord>
void VoxelGridSmoothing<Value, Coord>::Step(Value fAlpha)
{
    if (m_pGrid == nullptr) {
        return;
    }
    VoxelGrid<Value, Coord>& grid = *m_pGrid;
    const int nx = static_cast<int>(grid.GetCountX());
    const int ny = static_cast<int>(grid.GetCountY());
    const int nz = static_cast<int>(grid.GetCountZ());
    // The scratch follows the target's shape. All three counts are compared
    // (not only x): a target re-initialised to another y or z count would
    // otherwise be written through a scratch of the wrong size.
    if (m_Scratch.GetCountX() != grid.GetCountX() || m_Scratch.GetCountY() != grid.GetCountY() ||
        m_Scratch.GetCountZ() != grid.GetCountZ()) {
        m_Scratch.Initialize(grid.GetOrigin(), grid.GetCellSize(), grid.GetCountX(), grid.GetCountY(),
                             grid.GetCountZ());
    }
    // An axis of fewer than three cells has no interior cell.
    if (nx < 3 || ny < 3 || nz < 3) {
        return;
    }

    const Value fKeep = Value(1) - fAlpha;
    for (int k = 1; k < nz - 1; ++k) {
        for (int j = 1; j < ny - 1; ++j) {
            for (int i = 1; i < nx - 1; ++i) {
                Value fSum = Value(0);
                for (int dk = -1; dk <= 1; ++dk) {
                    for (int dj = -1; dj <= 1; ++dj) {
                        // x is stored contiguously, so one pointer reaches the three cells of a
                        // row.
                        const Value* pRow = grid.GetValuePtr(i - 1, j + dj, k + dk);
                        fSum += pRow[0] + pRow[1] + pRow[2];
                    }
                }
                // The sum covers 27 cells, so the centre is taken out again. With centre 27, all
                // neighbours 1 and fAlpha 0.5, the mean is (53 - 27) / 26 = 1 and the result 14.
                const Value fCenter = *grid.GetValuePtr(i, j, k);
                const Value fMean = (fSum - fCenter) / Value(26);
                *m_Scratch.GetValuePtr(i, j, k) = fAlpha * fMean + fKeep * fCenter;
            }
        }
    }
    for (int k = 1; k < nz - 1; ++k) {
        for (int j = 1; j < ny - 1; ++j) {
            const Value* pFrom = m_Scratch.GetValuePtr(1, j, k);
            Value* pTo = grid.GetValuePtr(1, j, k);
            for (int i = 0; i < nx - 2; ++i) {
                pTo[i] = pFrom[i];
            }
        }
    }
}

template class VoxelGridSmoothing<float, float>;

}  // namespace xgm
