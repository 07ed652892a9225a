#pragma once
// The process-wide owner of the online print services. On its first use it
// makes the services (i.materialise, Sculpteo, Shapeways, 3D HUBS, in this
// order, each from the factory registered under its name), keeps one of them
// active, keeps one service model per print object on the print tool's bed,
// tests each model against its material's size limits before it asks the
// active service for a price, fills the cart, and hands the models to the
// active service when the user orders. Every service sends its requests
// through the manager's one network access manager. UI thread only; the
// print tool is reached through PrintToolAccess.h.
//
// Price answers are matched to the model the service answered for; an
// answer without one goes to the first model of that name (letter case
// ignored) that waits for an answer in that material, else to the first
// model of that name. An answer in another material than the model's
// current one resets the model's price.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "prx/services/ServiceModel.h"

class QNetworkAccessManager;

namespace fc {
class MeshSO;
}

namespace prx {

class IMaterial;
class IPrintService;

class PrintServicesMgr : public QObject
{
    Q_OBJECT
public:
    using ServiceFactory = std::function<IPrintService*()>;
    using ProgressDialogFactory = std::function<QObject*(IPrintService*)>;

    /// The manager, made on the first call; it is the instance before it
    /// makes its services, so a service may ask for it while being made.
    static PrintServicesMgr* Instance();
    /// Destroys the manager with its services and models and empties the
    /// cart; the next Instance makes them again (tests).
    static void DiscardInstance();
    /// A service is active, asked without making the manager (false
    /// before its first use).
    static bool IsServiceInUse();
    /// The four service names in their order of creation.
    static QStringList GetServiceNames();
    /// The factory that makes the service of that name (one of the four);
    /// a name without factory gets no service. Set before the first Instance.
    static void SetServiceFactory(const QString& sName, ServiceFactory factory);
    /// How the manager's access manager joins the program's registry of
    /// access managers (the asset-library client's, which answers proxies
    /// that ask for credentials); start-up sets it.
    static void SetNetworkManagerRegistration(std::function<void(QNetworkAccessManager*)> registration);
    /// Makes the send-progress dialog for a service; the dialog's
    /// "OnCompleted()" signal ends it.
    static void SetProgressDialogFactory(ProgressDialogFactory factory);

    ~PrintServicesMgr() override;

    IPrintService* GetActiveService() const { return m_pActiveService; }
    bool HasActiveService() const { return m_pActiveService != nullptr; }
    QList<IPrintService*> GetServices() const { return m_lServices; }
    QList<ServiceModel*> GetModels() const { return m_lModels; }
    ServiceModel* GetCurrentModel() const { return m_pCurrentModel; }
    QNetworkAccessManager* GetNetworkManager() const { return m_pNetworkManager.get(); }

    /// Aborts the active service's requests and ends its progress dialog,
    /// then makes the first service of that name (letter case ignored)
    /// active; a name of no service (an empty one leaves service mode)
    /// leaves no active service, no models and an empty cart.
    void SetActiveServiceByName(const QString& sName);
    /// Follows the bed, resets every model's material and price, makes the
    /// service active (set-up started), prices every model in its first
    /// material when it has materials, and refills the cart.
    void SetActiveService(IPrintService* pService);
    /// While the print tool is active: a model for every new print object,
    /// the models of objects that left the bed dropped (the first remaining
    /// model becomes current when the current one went), OnModelsUpdated,
    /// and the cart refilled. Nothing without the print tool.
    void SyncModels();
    /// Lists a model for the object, priced in the active service's first
    /// material when there is one.
    void AddModel(const std::shared_ptr<fc::MeshSO>& pObject);
    /// The first model of that name, letter case ignored; null when none.
    ServiceModel* FindModel(const QString& sName) const;
    /// The material of the object's model; null without model or material.
    IMaterial* GetModelMaterial(const std::shared_ptr<fc::MeshSO>& pObject) const;
    /// Shows only the model's object among the models' objects.
    void SetCurrentModel(ServiceModel* pModel);
    /// Starts a price request: material set, price -1, state requested. With
    /// a material the model is measured and tested: not found free of defects
    /// (needs repair), below the material's minimum size (too small) or else
    /// beyond the active service's build volume (too big) set their bits and
    /// end the request; otherwise the active service is asked.
    void RequestPrice(ServiceModel* pModel, IMaterial* pMaterial);
    void RequestPricesForAll(IMaterial* pMaterial);
    /// RequestPrice for the object's model; nothing when it has none.
    void RequestPriceFor(const std::shared_ptr<fc::MeshSO>& pObject, IMaterial* pMaterial);
    /// The object's model gets price -1 and state reset.
    void ResetPrice(const std::shared_ptr<fc::MeshSO>& pObject);
    /// Destroys every model and empties the cart (no OnModelsUpdated).
    void ClearModels();
    /// Every model into the cart at quantity 1, in list order.
    void RefillCart();
    /// The send-progress dialog of the current send, made for the active
    /// service when there is none; null without a factory or active service.
    QObject* GetProgressDialog();

signals:
    void OnPrintServiceAdded(IPrintService* pService);
    void OnModelsUpdated();

public slots:
    void OnMoldelPriceUpdated(QString modelRef, IMaterial* pMaterial, double dPrice, ServiceModel::ECostError eState);
    void refreshPrices();
    void SendModelsToService();
    void OnProgressCompleted();
    void OnModelDimensionsUpdated();

private:
    PrintServicesMgr();
    void CreateServices();
    ServiceModel* ModelOf(const std::shared_ptr<fc::MeshSO>& pObject) const;
    /// Stores an answer for the model when it is in the model's current
    /// material, else resets the model's price.
    void StorePrice(ServiceModel* pModel, IMaterial* pMaterial, double dPrice, ServiceModel::ECostError eState);
    /// Takes a model out of the list for good: the active service forgets
    /// it and it is destroyed once control is back in the event loop.
    void DropModel(ServiceModel* pModel);

    QList<IPrintService*> m_lServices;
    IPrintService* m_pActiveService = nullptr;
    std::unique_ptr<QNetworkAccessManager> m_pNetworkManager;
    QList<ServiceModel*> m_lModels;
    ServiceModel* m_pCurrentModel = nullptr;
    QPointer<QObject> m_pProgressDialog;
};

}  // namespace prx
