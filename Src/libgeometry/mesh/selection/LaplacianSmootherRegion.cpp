// The selection form of LaplacianSmoother::SetRegion, kept with the selection
// so that the smoother itself stays below it.
#include "mesh/selection/MeshSelection.h"
#include "mesh_processing/LaplacianSmoother.h"

namespace xgm {

void LaplacianSmoother::SetRegion(MeshSelection& selection)
{
    selection.SelectTriangleVertices();
    SetRegion(selection.m_SelectedTriangles, selection.m_SelectedVertices);
}

}  // namespace xgm
