/*
 * Creates Shapeways materials and fills in their size limits on demand. GetMinWallThickness relies
 * on GetMinSize, which looks the printer up in the active service.
 */
#include "prx/services/ShapewaysMaterial.h"

#include <algorithm>

#include "prx/services/PrintServicesMgr.h"
#include "prx/services/ShapewaysPrintService.h"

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

const double* ShapewaysMaterial::GetMinSize() const
{
    // A single 0 among the three is enough to look the printer up again.
    if (m_vMinSize[0] != 0.0 && m_vMinSize[1] != 0.0 && m_vMinSize[2] != 0.0) {
        return m_vMinSize;
    }
    const auto* pService = qobject_cast<const ShapewaysPrintService*>(PrintServicesMgr::Instance()->GetActiveService());
    ShapewaysPrinter printer;
    // While another service is active or the printer is not listed yet, nothing is stored and the
    // sizes stay as they are, so a later call tries again.
    if (pService != nullptr && pService->FindPrinter(m_sPrinterId, printer)) {
        // Learnt once; the sizes are a cache of the printer record.
        std::copy(printer.vBoundMin, printer.vBoundMin + 3, const_cast<ShapewaysMaterial*>(this)->m_vMinSize);
    }
    return m_vMinSize;
}

double ShapewaysMaterial::GetMinWallThickness() const
{
    const double* pMin = GetMinSize();
    // Recomputed on each call, since the sizes may have been learnt since the last one.
    const_cast<ShapewaysMaterial*>(this)->m_fMinWallThickness =
        static_cast<float>(std::max({pMin[0], pMin[1], pMin[2]}));
    return m_fMinWallThickness;
}

}  // namespace prx
