/*
 * Builds a material from one finish in the service's catalogue and composes its display name, so
 * that "Alumide" with finish "Polished" reads "Alumide-Polished".
 */
#include "prx/services/IMaterialiseMaterial.h"

namespace prx {

IMaterialiseMaterial* IMaterialiseMaterial::Create(const QString& sName, const QString& sId, const QString& sFinishId,
                                                   const QString& sFinishName, const double vMaxSize[3],
                                                   const double vMinSize[3], double dMinWallThickness)
{
    auto* pMaterial = new IMaterialiseMaterial;
    pMaterial->m_sName = sName;
    pMaterial->m_sId = sId;
    pMaterial->m_sFinishId = sFinishId;
    pMaterial->m_sFinishName = sFinishName;
    for (int k = 0; k < 3; ++k) {
        pMaterial->m_vMaxSize[k] = vMaxSize[k];
        pMaterial->m_vMinSize[k] = vMinSize[k];
    }
    pMaterial->m_fMinWallThickness = static_cast<float>(dMinWallThickness);
    // Comes after both name parts are set, because the colour is searched in the combined name and
    // a finish such as "Red" can decide it.
    pMaterial->UpdateColorFromName();
    return pMaterial;
}

QString IMaterialiseMaterial::GetName() const
{
    return m_sName + QLatin1Char('-') + m_sFinishName;
}

}  // namespace prx
