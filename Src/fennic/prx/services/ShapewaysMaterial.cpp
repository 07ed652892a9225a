#include "prx/services/ShapewaysMaterial.h"

namespace prx {

ShapewaysMaterial* ShapewaysMaterial::Create(const QString& sName, const QString& sId, const QString& sPrinterId)
{
    auto* pMaterial = new ShapewaysMaterial;
    pMaterial->m_sName = sName;
    pMaterial->m_sId = sId;
    pMaterial->m_sPrinterId = sPrinterId;
    pMaterial->UpdateColorFromName();
    return pMaterial;
}

}  // namespace prx
