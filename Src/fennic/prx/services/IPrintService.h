#pragma once
// The common base of the online print services (i.materialise, Sculpteo,
// Shapeways, 3D Hubs). A service offers its printing materials, prices one
// service model at a time in the model's current material, and uploads a set
// of models into its own online cart. The print-services manager owns one of
// each, makes one of them active, drives the price requests and hands the
// models over when the user orders. UI thread only.
//
// A service answers a price request through ReportPrice, which emits
// "OnMoldelPriceUpdated(QString,IMaterial*,double,ServiceModel::ECostError)"
// (the manager connects to it under exactly that signature) and lets the
// manager tell the model apart from others of the same name. Sizes are in
// millimetres, prices in US dollars per piece (-1 for none).

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include "prx/services/ServiceModel.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace prx {

class IMaterial;

class IPrintService : public QObject
{
    Q_OBJECT
public:
    /// "i.materialise", "Sculpteo", "Shapeways" or "3D HUBS".
    explicit IPrintService(const QString& sName);
    /// Deletes the service's materials.
    ~IPrintService() override;

    /// i.materialise 0, Sculpteo 1, Shapeways 2, 3D Hubs 3.
    virtual int GetServiceType() const = 0;
    /// UploadToCart with the list.
    virtual void SendModels(QList<ServiceModel*> lModels);
    /// Prices the model in its current material and answers through
    /// ReportPrice, at once or after network replies.
    virtual void RequestPrices(ServiceModel* pModel) = 0;
    /// The materials by category.
    virtual QMap<QString, QList<IMaterial*>> GetMaterials();
    /// Without a current model, or one without material: the active
    /// printer's build volume. Otherwise GetBedBox. In scene coordinates when
    /// the flag is set, else in millimetres; y up.
    virtual Wm4::AxisAlignedBox3f GetBuildVolume(bool bSceneCoordinates);
    /// Starts the set-up requests (authentication, the material list) unless
    /// they have run; a fixed material list is built here.
    virtual void Initialize() = 0;
    /// Uploads the models into the service's online cart with their cart
    /// quantities, showing progress in the manager's send-progress dialog.
    virtual void UploadToCart(QList<ServiceModel*> lModels) = 0;
    /// The current model's material's maximum size (a, b, c) as a box
    /// standing on y = 0, centred on x and z: a along z, b up along y, c
    /// along x.
    virtual Wm4::AxisAlignedBox3f GetBedBox(bool bSceneCoordinates);
    /// Aborts every running request, forgets pending uploads and prices and
    /// emits OnAbortRequestsSuccessful. The base only emits.
    virtual void AbortRequests();
    /// Forgets what the service keeps for the model (its uploaded design,
    /// pending entries), so that its next price request starts afresh; the
    /// model may be destroyed afterwards.
    virtual void RemoveModel(ServiceModel* pModel);

    QString GetName() const { return m_sName; }
    /// Lists the material under its GetName; the service owns it from now on.
    void AddMaterial(IMaterial* pMaterial);
    /// Starts the set-up first when it has not run.
    QList<IMaterial*> GetMaterialList();
    /// The first material whose GetName is the text exactly (letter case
    /// counts); null when none. Starts the set-up first when it has not run.
    IMaterial* GetMaterialByName(const QString& sName);
    bool IsInitialized() const { return m_bInitialized; }
    /// The model the answer being delivered is for (null outside ReportPrice
    /// and for answers emitted without it).
    ServiceModel* GetAnsweredModel() const { return m_pAnsweredModel; }

signals:
    void OnPrintServiceMaterialsUpdated(QString sServiceName);
    void OnMoldelPriceUpdated(QString modelRef, IMaterial* pMaterial, double dPrice, ServiceModel::ECostError eState);
    void OnSendToCartCompleted();
    void OnUpdateProgressText(QString sText);
    void OnAbortRequestsSuccessful();
    void OnAbortRequestsFailed(QString sReason);

public slots:
    void OnAbortRequests() { AbortRequests(); }
    void OnModelDimensionsUpdated(ServiceModel* pModel) { RemoveModel(pModel); }

protected:
    /// Emits OnMoldelPriceUpdated with the model's name while the model is
    /// known as the answered one.
    void ReportPrice(ServiceModel* pModel, IMaterial* pMaterial, double dPrice, ServiceModel::ECostError eState);

    QList<QString> m_lMaterialNames;
    QList<IMaterial*> m_lMaterials;
    QString m_sName;
    bool m_bInitialized = false;
    QMap<QString, QList<IMaterial*>> m_mMaterialGroups;

private:
    ServiceModel* m_pAnsweredModel = nullptr;
};

}  // namespace prx
