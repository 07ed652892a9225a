#include "prx/services/SculpteoMaterial.h"

namespace prx {

SculpteoMaterial* SculpteoMaterial::Create(const QString& sName, const QString& sId, const QColor& color,
                                           const double vMaxSize[3], double dMinWallThickness)
{
    auto* pMaterial = new SculpteoMaterial;
    pMaterial->m_sName = sName;
    pMaterial->m_sId = sId;
    for (int k = 0; k < 3; ++k) {
        pMaterial->m_vMaxSize[k] = vMaxSize[k];
        pMaterial->m_vMinSize[k] = 1.0;
    }
    pMaterial->m_fMinWallThickness = static_cast<float>(dMinWallThickness);
    pMaterial->m_color = color;
    pMaterial->UpdateColorFromName();
    return pMaterial;
}

}  // namespace prx
