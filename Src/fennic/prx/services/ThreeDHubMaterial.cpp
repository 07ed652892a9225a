#include "prx/services/ThreeDHubMaterial.h"

namespace prx {

ThreeDHubMaterial* ThreeDHubMaterial::Create(const QString& sName)
{
    auto* pMaterial = new ThreeDHubMaterial;
    pMaterial->m_sName = sName;
    for (double& dSize : pMaterial->m_vMaxSize) {
        dSize = 100.0;
    }
    pMaterial->m_color = QColor(Qt::lightGray);
    return pMaterial;
}

}  // namespace prx
