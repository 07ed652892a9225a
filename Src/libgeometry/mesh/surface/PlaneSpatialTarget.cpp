/*
 * Stores a unit normal at construction so that each query projects its point with one dot product.
 */
#include "mesh/surface/PlaneSpatialTarget.h"

namespace xgm {

PlaneSpatialTarget::PlaneSpatialTarget(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vNormal)
    : m_vOrigin(vOrigin), m_vNormal(vNormal)
{
    if (m_vNormal.Normalize() == 0.0f) {
        m_vNormal = Wm4::Vector3f::UNIT_Z;
    }
}

bool PlaneSpatialTarget::FindNearestPoint(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest,
                                          Wm4::Vector3f* pNormal, float)
{
    // With normal (0,0,1) and origin zero, (1,2,5) moves by -5 to (1,2,0).
    vNearest = vPoint - m_vNormal.Dot(vPoint - m_vOrigin) * m_vNormal;
    if (pNormal != nullptr) {
        *pNormal = m_vNormal;
    }
    return true;
}

}  // namespace xgm
