/*
 * Keeps one priced model for each object of the active print tool, has the active print service
 * quote them, and mirrors the list into the shared cart. Services are built once per manager, when
 * Instance() first creates it, from the factories registered by then. Choosing a service matches
 * the models to the tool's objects, clears old materials and prices, and asks for quotes in the
 * service's first material. RequestPrice tests repair state and size locally; only a model that
 * passes goes to the service, and the answer returns through OnMoldelPriceUpdated to StorePrice.
 * There a price counts only if its material is still the model's chosen one.
 */
#include "prx/services/PrintServicesMgr.h"

#include <QMap>
#include <QNetworkAccessManager>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/core/LengthUnits.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "prx/model/PRXTool.h"
#include "prx/services/IMaterial.h"
#include "prx/services/IPrintService.h"
#include "prx/services/PrintToolAccess.h"
#include "prx/services/ServiceCart.h"

namespace prx {

namespace {

const int kMillimetres = 3;
// Differences below this (scene units, or a ratio for the build volume) pass
// the fit tests.
const double kFitTolerance = 1e-5;

PrintServicesMgr*& TheManager()
{
    static PrintServicesMgr* s_pManager = nullptr;
    return s_pManager;
}

// Being local statics, this map and the other holders exist from their first use, so factories can
// be registered before any manager exists, and they outlive DiscardInstance.
QMap<QString, PrintServicesMgr::ServiceFactory>& Factories()
{
    static QMap<QString, PrintServicesMgr::ServiceFactory> s_Factories;
    return s_Factories;
}

std::function<void(QNetworkAccessManager*)>& Registration()
{
    static std::function<void(QNetworkAccessManager*)> s_Registration;
    return s_Registration;
}

PrintServicesMgr::ProgressDialogFactory& DialogFactory()
{
    static PrintServicesMgr::ProgressDialogFactory s_Factory;
    return s_Factory;
}

}  // namespace

// Reads the pointer directly instead of calling Instance(), so that merely asking does not build
// the manager and its services.
bool PrintServicesMgr::IsServiceInUse()
{
    return TheManager() != nullptr && TheManager()->GetActiveService() != nullptr;
}

PrintServicesMgr* PrintServicesMgr::Instance()
{
    if (TheManager() == nullptr) {
        // The pointer is stored before CreateServices runs: a factory or listener that calls
        // Instance() meanwhile gets this object instead of starting a second construction.
        TheManager() = new PrintServicesMgr;
        TheManager()->CreateServices();
    }
    return TheManager();
}

void PrintServicesMgr::DiscardInstance()
{
    delete TheManager();
    TheManager() = nullptr;
}

QStringList PrintServicesMgr::GetServiceNames()
{
    return {QStringLiteral("i.materialise"), QStringLiteral("Sculpteo"), QStringLiteral("Shapeways"),
            QStringLiteral("3D HUBS")};
}

// Takes effect when the next manager is created, as CreateServices runs once per instance. The
// name must equal an entry of GetServiceNames exactly, case included; a second factory under the
// same name replaces the first.
void PrintServicesMgr::SetServiceFactory(const QString& sName, ServiceFactory factory)
{
    Factories()[sName] = std::move(factory);
}

void PrintServicesMgr::SetNetworkManagerRegistration(std::function<void(QNetworkAccessManager*)> registration)
{
    Registration() = std::move(registration);
}

// Unlike the service factories this one is looked up whenever a dialog has to be made, so it may
// be set after the manager exists.
void PrintServicesMgr::SetProgressDialogFactory(ProgressDialogFactory factory)
{
    DialogFactory() = std::move(factory);
}

PrintServicesMgr::PrintServicesMgr() : m_pNetworkManager(std::make_unique<QNetworkAccessManager>())
{
    // For answers that cross threads or wait in a queue.
    qRegisterMetaType<IMaterial*>("IMaterial*");
    qRegisterMetaType<ServiceModel*>("ServiceModel*");
    qRegisterMetaType<IPrintService*>("IPrintService*");
    qRegisterMetaType<ServiceModel::ECostError>("ServiceModel::ECostError");
}

PrintServicesMgr::~PrintServicesMgr()
{
    // The order matters: the dialog was made for a service and the models point to materials from
    // a service's list, so both go before the services. The network manager, a member, is
    // destroyed after this body and so outlives them all.
    delete m_pProgressDialog.data();
    ClearModels();
    qDeleteAll(m_lServices);
}

void PrintServicesMgr::CreateServices()
{
    // The network manager is registered before any service is created, hence before a service can
    // send a request through it.
    if (Registration()) {
        Registration()(m_pNetworkManager.get());
    }
    for (const QString& sName : GetServiceNames()) {
        // A name without a factory yields an empty function here, and the service is simply left
        // out.
        const ServiceFactory factory = Factories().value(sName);
        IPrintService* pService = factory ? factory() : nullptr;
        if (pService == nullptr) {
            continue;
        }
        // SetActiveService calls Initialize again on every activation, so implementations must
        // tolerate repeated calls.
        pService->Initialize();
        m_lServices.append(pService);
        emit OnPrintServiceAdded(pService);
        // The signature text is matched at run time: the spelling and parameter types must stay
        // identical in signal and slot, or the connection fails with no compile error.
        connect(pService, SIGNAL(OnMoldelPriceUpdated(QString, IMaterial*, double, ServiceModel::ECostError)), this,
                SLOT(OnMoldelPriceUpdated(QString, IMaterial*, double, ServiceModel::ECostError)));
    }
}

// ---- the active service ----------------------------------------------------------------

void PrintServicesMgr::SetActiveServiceByName(const QString& sName)
{
    if (m_pActiveService != nullptr) {
        m_pActiveService->AbortRequests();
    }
    // Cleared before the search so that SyncModels, called from SetActiveService, neither prices
    // new models with the old service nor reports dropped ones to it.
    m_pActiveService = nullptr;
    if (m_pProgressDialog != nullptr) {
        m_pProgressDialog->deleteLater();
        m_pProgressDialog = nullptr;
    }
    for (IPrintService* pService : m_lServices) {
        if (pService->GetName().compare(sName, Qt::CaseInsensitive) == 0) {
            SetActiveService(pService);
            return;
        }
    }
    // No service has that name: none is active now, and the models and the cart are emptied.
    ClearModels();
}

void PrintServicesMgr::SetActiveService(IPrintService* pService)
{
    // No service yet, so new models are not priced here.
    SyncModels();
    for (ServiceModel* pModel : m_lModels) {
        // With a null material this only clears the model's material and marks the price as
        // requested; the next line turns that into a reset. A late answer for an old material then
        // no longer matches in StorePrice.
        RequestPrice(pModel, nullptr);
        pModel->SetPrice(-1.0, ServiceModel::ePriceReset);
    }
    m_pActiveService = pService;
    if (pService != nullptr) {
        pService->Initialize();
        const QList<IMaterial*> lMaterials = pService->GetMaterialList();
        if (!lMaterials.isEmpty()) {
            RequestPricesForAll(lMaterials.first());
        }
    }
    RefillCart();
}

// ---- models -----------------------------------------------------------------------------

void PrintServicesMgr::SyncModels()
{
    const std::shared_ptr<PRXTool> pTool = GetActivePrintTool();
    if (pTool == nullptr) {
        return;
    }
    const std::vector<std::shared_ptr<fc::MeshSO>> vObjects = pTool->GetPrintObjects();
    // Example: with models B, C (C current) and tool objects A, B, model A is appended and C
    // dropped, leaving B, A; B becomes current and A's object is hidden.
    for (const std::shared_ptr<fc::MeshSO>& pObject : vObjects) {
        if (ModelOf(pObject) == nullptr) {
            AddModel(pObject);
        }
    }
    // Collected first, because DropModel removes from the list this loop walks.
    QList<ServiceModel*> lGone;
    for (ServiceModel* pModel : m_lModels) {
        if (std::find(vObjects.begin(), vObjects.end(), pModel->GetMeshSO()) == vObjects.end()) {
            lGone.append(pModel);
        }
    }
    for (ServiceModel* pModel : lGone) {
        DropModel(pModel);
    }
    if (m_pCurrentModel == nullptr && !m_lModels.isEmpty()) {
        SetCurrentModel(m_lModels.first());
    }
    emit OnModelsUpdated();
    RefillCart();
}

void PrintServicesMgr::DropModel(ServiceModel* pModel)
{
    // Leaving the list comes first: OnMoldelPriceUpdated ignores an answered model that is not in
    // it.
    m_lModels.removeOne(pModel);
    disconnect(pModel, SIGNAL(OnModelDimensionsUpdated()), this, SLOT(OnModelDimensionsUpdated()));
    if (pModel == m_pCurrentModel) {
        m_pCurrentModel = nullptr;
    }
    // Nothing pending in the service may reach the model once it is gone.
    if (m_pActiveService != nullptr) {
        m_pActiveService->RemoveModel(pModel);
    }
    // Deletion is deferred because the cart may still hold the model until SyncModels refills it.
    pModel->deleteLater();
}

void PrintServicesMgr::AddModel(const std::shared_ptr<fc::MeshSO>& pObject)
{
    auto* pModel = new ServiceModel(pObject);
    m_lModels.append(pModel);
    if (m_pActiveService != nullptr) {
        const QList<IMaterial*> lMaterials = m_pActiveService->GetMaterialList();
        if (!lMaterials.isEmpty()) {
            // This model itself: another object may have the same name.
            RequestPrice(pModel, lMaterials.first());
            RefillCart();
            if (m_pCurrentModel == nullptr) {
                m_pCurrentModel = m_lModels.first();
            }
        }
    }
    // Connected after the first pricing, so a dimension change signalled during that pricing does
    // not reach the slot.
    connect(pModel, SIGNAL(OnModelDimensionsUpdated()), this, SLOT(OnModelDimensionsUpdated()));
}

ServiceModel* PrintServicesMgr::ModelOf(const std::shared_ptr<fc::MeshSO>& pObject) const
{
    for (ServiceModel* pModel : m_lModels) {
        if (pModel->GetMeshSO() == pObject) {
            return pModel;
        }
    }
    return nullptr;
}

// Names need not be unique, and the first match wins; use ModelOf where the object itself is
// known.
ServiceModel* PrintServicesMgr::FindModel(const QString& sName) const
{
    for (ServiceModel* pModel : m_lModels) {
        if (pModel->GetName().compare(sName, Qt::CaseInsensitive) == 0) {
            return pModel;
        }
    }
    return nullptr;
}

// Null means either that the object has no model or that its model has no material yet.
IMaterial* PrintServicesMgr::GetModelMaterial(const std::shared_ptr<fc::MeshSO>& pObject) const
{
    const ServiceModel* pModel = ModelOf(pObject);
    return pModel != nullptr ? pModel->m_pMaterial : nullptr;
}

// Shows the chosen model's object and hides those of the other models; null hides them all.
void PrintServicesMgr::SetCurrentModel(ServiceModel* pModel)
{
    m_pCurrentModel = pModel;
    for (ServiceModel* pOther : m_lModels) {
        if (pOther->GetMeshSO() != nullptr) {
            pOther->GetMeshSO()->SetVisible(pOther == pModel);
        }
    }
}

void PrintServicesMgr::ClearModels()
{
    // The cart's listeners (the print panel's prices) look at the models and
    // the current one while the cart empties: they go only afterwards.
    const QList<ServiceModel*> lModels = m_lModels;
    m_lModels.clear();
    m_pCurrentModel = nullptr;
    ServiceCart::Instance()->Clear();
    for (ServiceModel* pModel : lModels) {
        disconnect(pModel, SIGNAL(OnModelDimensionsUpdated()), this, SLOT(OnModelDimensionsUpdated()));
        delete pModel;
    }
}

void PrintServicesMgr::RefillCart()
{
    ServiceCart* pCart = ServiceCart::Instance();
    pCart->Clear();
    for (ServiceModel* pModel : m_lModels) {
        pCart->Add(pModel);
    }
}

// ---- prices -----------------------------------------------------------------------------

void PrintServicesMgr::RequestPrice(ServiceModel* pModel, IMaterial* pMaterial)
{
    if (pModel == nullptr) {
        return;
    }
    // Material and requested state are set before the service is asked, since OnMoldelPriceUpdated
    // and StorePrice compare against them, even if the answer arrives within the call.
    pModel->SetMaterial(pMaterial);
    pModel->SetPrice(-1.0, ServiceModel::ePriceRequested);
    emit ServiceCart::Instance()->OnCartUpdated();
    if (pMaterial == nullptr) {
        return;
    }
    const std::shared_ptr<PRXTool> pTool = GetActivePrintTool();
    const std::shared_ptr<fc::ToolManager> pManager = GetPrintToolManager();
    if (pTool == nullptr || pManager == nullptr || m_pActiveService == nullptr || pModel->GetMeshSO() == nullptr ||
        pModel->GetMeshSO()->GetSurface() == nullptr) {
        // Nothing to measure or ask: the model waits to be priced again.
        pModel->SetPrice(-1.0, ServiceModel::ePriceReset);
        return;
    }
    // Has to precede RequestPrices: a change signalled here makes OnModelDimensionsUpdated remove
    // the model from the service, which must not hit the new request.
    pModel->UpdateDimensions();

    // Collects flags, and 0 means the model may be quoted. The repair flag can join either size
    // flag, but too small and too big exclude each other.
    uint32_t nState = 0;
    if (!pTool->IsRepaired(pModel->GetMeshSO())) {
        nState = ServiceModel::eModelNeedsRepair;
    }
    // The object's extents under the print tool's pending scale, in scene units.
    const Wm4::AxisAlignedBox3f box = pModel->GetMeshSO()->GetSurface()->GetMesh()->GetBounds();
    const Wm4::Vector3f vScale = pTool->GetScale();
    float vExtent[3];
    for (int i = 0; i < 3; ++i) {
        // The absolute value covers mirroring scales: Max 2, Min -1 and scale -2 give -4 - 2 = -6,
        // an extent of 6.
        vExtent[i] = std::fabs(box.Max[i] * vScale[i] - box.Min[i] * vScale[i]);
    }
    const float f = static_cast<float>(xgm::GetUnitsConversionFactor(pManager->GetSceneUnits(), kMillimetres)) *
                    static_cast<float>(pManager->GetWorldToSceneScale());
    const double* pMinSize = pMaterial->GetMinSize();
    bool bTooSmall = false;
    for (int i = 0; i < 3 && !bTooSmall; ++i) {
        // Each axis is tested as the object stands, with no turning to make it fit. With f = 0.1
        // and a minimum of 5 the limit is 0.5: an extent of 0.4 falls short by 0.1 and fails, 0.5
        // passes.
        bTooSmall = f * pMinSize[i] - vExtent[i] >= kFitTolerance;
    }
    if (bTooSmall) {
        nState |= ServiceModel::eModelTooSmall;
    } else {
        const Wm4::AxisAlignedBox3f volume = m_pActiveService->GetBuildVolume(true);
        double dRatio = HUGE_VAL;
        for (int i = 0; i < 3; ++i) {
            // The tightest axis decides. A volume of 10, 10, 10 and extents of 5, 20, 10 give
            // ratios 2, 0.5 and 1; the smallest, 0.5, means too big, while exactly 1 still fits.
            // The factor f is not applied, so the volume must already be in the units of the
            // extents.
            dRatio = std::min(dRatio, static_cast<double>(volume.Max[i] - volume.Min[i]) / vExtent[i]);
        }
        if (1.0 - dRatio > kFitTolerance) {
            nState |= ServiceModel::eModelTooBig;
        }
    }
    if (nState == 0) {
        m_pActiveService->RequestPrices(pModel);
    } else {
        // Local failures take the same path as a service's answer, with -1 for "no price" and the
        // flags as the state.
        StorePrice(pModel, pMaterial, -1.0, static_cast<ServiceModel::ECostError>(nState));
    }
}

void PrintServicesMgr::RequestPricesForAll(IMaterial* pMaterial)
{
    for (ServiceModel* pModel : GetModels()) {
        RequestPrice(pModel, pMaterial);
    }
}

void PrintServicesMgr::RequestPriceFor(const std::shared_ptr<fc::MeshSO>& pObject, IMaterial* pMaterial)
{
    if (ServiceModel* pModel = ModelOf(pObject)) {
        RequestPrice(pModel, pMaterial);
    }
}

// The material is kept, so refreshPrices can ask for the same one again.
void PrintServicesMgr::ResetPrice(const std::shared_ptr<fc::MeshSO>& pObject)
{
    if (ServiceModel* pModel = ModelOf(pObject)) {
        pModel->SetPrice(-1.0, ServiceModel::ePriceReset);
    }
}

void PrintServicesMgr::refreshPrices()
{
    for (ServiceModel* pModel : GetModels()) {
        RequestPrice(pModel, pModel->m_pMaterial);
    }
}

void PrintServicesMgr::OnMoldelPriceUpdated(QString modelRef, IMaterial* pMaterial, double dPrice,
                                            ServiceModel::ECostError eState)
{
    ServiceModel* pModel = nullptr;
    const auto* pService = qobject_cast<const IPrintService*>(sender());
    // A service that tells which model it answered is believed over the name. The list check
    // compares pointers without reading the model, so it also works for one already deleted.
    if (pService != nullptr && pService->GetAnsweredModel() != nullptr) {
        // An answer for a model that has left the list is dropped.
        if (!m_lModels.contains(pService->GetAnsweredModel())) {
            return;
        }
        pModel = pService->GetAnsweredModel();
    } else {
        // Otherwise the first model still waiting with that name and material takes the answer.
        // For two models "Cube" in one material, the first answer ends the first one's requested
        // state, so the second answer goes to the other.
        for (ServiceModel* pCandidate : m_lModels) {
            if (pCandidate->GetName().compare(modelRef, Qt::CaseInsensitive) == 0 &&
                pCandidate->m_pMaterial == pMaterial && pCandidate->GetCostError() == ServiceModel::ePriceRequested) {
                pModel = pCandidate;
                break;
            }
        }
        // Reached, for instance, when the material changed while the request was out; StorePrice
        // then resets the price instead of storing it.
        if (pModel == nullptr) {
            pModel = FindModel(modelRef);
        }
    }
    if (pModel != nullptr) {
        StorePrice(pModel, pMaterial, dPrice, eState);
    }
}

void PrintServicesMgr::StorePrice(ServiceModel* pModel, IMaterial* pMaterial, double dPrice,
                                  ServiceModel::ECostError eState)
{
    // A price for another material is never shown for the current one. The current material's own
    // answer is still stored if it comes later, as only the material is compared.
    if (pModel->m_pMaterial == pMaterial) {
        pModel->SetPrice(dPrice, eState);
        emit ServiceCart::Instance()->OnCartUpdated();
    } else {
        pModel->SetPrice(-1.0, ServiceModel::ePriceReset);
    }
}

// ---- sending ----------------------------------------------------------------------------

void PrintServicesMgr::SendModelsToService()
{
    if (m_pActiveService != nullptr) {
        m_pActiveService->SendModels(m_lModels);
    }
}

// The dialog is made on first demand and reused until it completes or the service changes by name.
// Null is returned without an active service or a factory.
QObject* PrintServicesMgr::GetProgressDialog()
{
    if (m_pProgressDialog == nullptr && m_pActiveService != nullptr && DialogFactory()) {
        m_pProgressDialog = DialogFactory()(m_pActiveService);
        if (m_pProgressDialog != nullptr) {
            connect(m_pProgressDialog, SIGNAL(OnCompleted()), this, SLOT(OnProgressCompleted()));
        }
    }
    return m_pProgressDialog;
}

void PrintServicesMgr::OnProgressCompleted()
{
    if (m_pProgressDialog != nullptr) {
        // The dialog is still emitting OnCompleted at this point, so it is deleted later; the
        // pointer is cleared at once so that the next GetProgressDialog makes a fresh one.
        m_pProgressDialog->deleteLater();
    }
    m_pProgressDialog = nullptr;
}

void PrintServicesMgr::OnModelDimensionsUpdated()
{
    auto* pModel = qobject_cast<ServiceModel*>(sender());
    if (pModel != nullptr && m_pActiveService != nullptr) {
        // Only the service drops the model; it stays in the list and the cart, and no new price is
        // requested here.
        m_pActiveService->RemoveModel(pModel);
    }
}

}  // namespace prx
