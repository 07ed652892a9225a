/*
 * Stores the stamp placement for surface operations and answers Clone through the derived class's
 * Copy.
 */
#include "Brushes/BrushOperationUV.h"

namespace xgm {

std::shared_ptr<BrushOperation> BrushOperationUV::Clone() const
{
    return Copy();
}

void BrushOperationUV::SetPositionNormal(const Wm4::Vector3f& vPosition, const Wm4::Vector3f& vNormal)
{
    m_vPosition = vPosition;
    m_vNormal = vNormal;
}

}  // namespace xgm
