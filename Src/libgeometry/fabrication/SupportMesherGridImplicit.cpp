/*
 * Answers the polygoniser's queries with trilinear samples of a voxel grid, their gradients and a
 * list of seed points. The grid is held by pointer and read at each query, so it must outlive this
 * object; the iso value goes to the base class alone.
 */
#include "fabrication/SupportMesherGridImplicit.h"

namespace xgm {

SupportMesherGridImplicit::SupportMesherGridImplicit(float fIsoValue, const VoxelGrid<float, float>* pGrid)
    : ImplicitFunction(fIsoValue), m_pGrid(pGrid)
{
}

SupportMesherGridImplicit::~SupportMesherGridImplicit() = default;

float SupportMesherGridImplicit::Value(const Wm4::Vector3f& vPoint) const
{
    return m_pGrid->TrilinearValue(vPoint);
}

Wm4::Vector3f& SupportMesherGridImplicit::Gradient(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vGradient) const
{
    m_pGrid->TrilinearValue(vPoint, &vGradient);
    return vGradient;
}

int SupportMesherGridImplicit::GetSeedCount() const
{
    return static_cast<int>(m_vSeeds.size());
}

void SupportMesherGridImplicit::GetSeedPoints(float* pPoints, int& nCount, int nCapacity) const
{
    nCount = 0;
    // nCount counts floats, three to a seed, so no seed is split: a capacity of 8 takes two seeds
    // and ends at 6.
    for (size_t i = 0; i < m_vSeeds.size() && nCount + 3 <= nCapacity; ++i) {
        pPoints[nCount++] = m_vSeeds[i].X();
        pPoints[nCount++] = m_vSeeds[i].Y();
        pPoints[nCount++] = m_vSeeds[i].Z();
    }
}

void SupportMesherGridImplicit::ValueAndGradient(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vGradient,
                                                 float& fValue) const
{
    fValue = m_pGrid->TrilinearValue(vPoint, &vGradient);
}

}  // namespace xgm
