#pragma once
// The support mesher's voxel grid as an implicit function for the
// polygoniser: trilinear values and gradients of the grid, and one seed
// point per meshed segment.

#include <vector>

#include "mesh_processing/ImplicitFunction.h"
#include "mesh_processing/VoxelGrid.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class SupportMesherGridImplicit : public ImplicitFunction
{
public:
    SupportMesherGridImplicit(float fIsoValue, const VoxelGrid<float, float>* pGrid);
    ~SupportMesherGridImplicit() override;

    float Value(const Wm4::Vector3f& vPoint) const override;
    Wm4::Vector3f& Gradient(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vGradient) const override;
    int GetSeedCount() const override;
    void GetSeedPoints(float* pPoints, int& nCount, int nCapacity) const override;
    // The interpolated value itself, without the iso value taken off.
    void ValueAndGradient(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vGradient, float& fValue) const override;

    const VoxelGrid<float, float>* m_pGrid;
    std::vector<Wm4::Vector3f> m_vSeeds;
};

}  // namespace xgm
