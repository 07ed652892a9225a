#include "prx/services/IPrintService.h"

#include "Core/ToolManager.h"
#include "prx/model/PrinterBed.h"
#include "prx/services/IMaterial.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/PrintToolAccess.h"

namespace prx {

IPrintService::IPrintService(const QString& sName) : m_sName(sName) {}

IPrintService::~IPrintService()
{
    qDeleteAll(m_lMaterials);
}

void IPrintService::SendModels(QList<ServiceModel*> lModels)
{
    UploadToCart(lModels);
}

QMap<QString, QList<IMaterial*>> IPrintService::GetMaterials()
{
    return m_mMaterialGroups;
}

Wm4::AxisAlignedBox3f IPrintService::GetBuildVolume(bool bSceneCoordinates)
{
    const ServiceModel* pModel = PrintServicesMgr::Instance()->GetCurrentModel();
    if (pModel == nullptr || pModel->m_pMaterial == nullptr) {
        const std::shared_ptr<PrinterBed> pBed = GetPrinterBed();
        return pBed != nullptr ? pBed->GetBuildVolumeBox(bSceneCoordinates)
                               : Wm4::AxisAlignedBox3f(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    return GetBedBox(bSceneCoordinates);
}

Wm4::AxisAlignedBox3f IPrintService::GetBedBox(bool bSceneCoordinates)
{
    const ServiceModel* pModel = PrintServicesMgr::Instance()->GetCurrentModel();
    if (pModel == nullptr || pModel->m_pMaterial == nullptr) {
        return Wm4::AxisAlignedBox3f(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    const double* pMaxSize = pModel->m_pMaterial->GetMaxSize();
    float a = static_cast<float>(pMaxSize[0]);
    float b = static_cast<float>(pMaxSize[1]);
    float c = static_cast<float>(pMaxSize[2]);
    if (bSceneCoordinates) {
        if (const std::shared_ptr<fc::ToolManager> pManager = GetPrintToolManager()) {
            a = pManager->MillimetersToScene(a);
            b = pManager->MillimetersToScene(b);
            c = pManager->MillimetersToScene(c);
        }
    }
    return Wm4::AxisAlignedBox3f(-c / 2.0f, c / 2.0f, 0.0f, b, -a / 2.0f, a / 2.0f);
}

void IPrintService::AbortRequests()
{
    emit OnAbortRequestsSuccessful();
}

void IPrintService::RemoveModel(ServiceModel*) {}

void IPrintService::AddMaterial(IMaterial* pMaterial)
{
    m_lMaterialNames.append(pMaterial->GetName());
    m_lMaterials.append(pMaterial);
}

QList<IMaterial*> IPrintService::GetMaterialList()
{
    if (!m_bInitialized) {
        Initialize();
    }
    return m_lMaterials;
}

IMaterial* IPrintService::GetMaterialByName(const QString& sName)
{
    if (!m_bInitialized) {
        Initialize();
    }
    for (IMaterial* pMaterial : m_lMaterials) {
        if (pMaterial->GetName() == sName) {
            return pMaterial;
        }
    }
    return nullptr;
}

void IPrintService::ReportPrice(ServiceModel* pModel, IMaterial* pMaterial, double dPrice,
                                ServiceModel::ECostError eState)
{
    ServiceModel* pOuter = m_pAnsweredModel;
    m_pAnsweredModel = pModel;
    emit OnMoldelPriceUpdated(pModel != nullptr ? pModel->GetName() : QString(), pMaterial, dPrice, eState);
    m_pAnsweredModel = pOuter;
}

}  // namespace prx
