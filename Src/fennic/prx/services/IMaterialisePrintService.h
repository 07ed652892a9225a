#pragma once
// The i.materialise print service: its catalogue (the finishes that can be
// priced through the web API, each a material, sorted into fixed groups), a
// price request per model, and the order: each model of the cart is uploaded
// as a VRML file, registered as a cart item, and once every model is
// registered one cart of them all is posted; the cart page it answers with
// opens in the web browser.
//
// Uploads and registrations are matched to their models by reply, so models
// of the same name each get their own cart item. An abort cuts the replies in
// flight off before aborting them, so none of their failures is reported.
// The web API's address, API code, tool id and catalogue account are
// settings; the API code is sent only in its header. UI thread only.

#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <boost/property_tree/ptree_fwd.hpp>

#include "prx/services/IPrintService.h"

class QNetworkReply;

namespace prx {

class IMaterialisePrintService : public IPrintService
{
    Q_OBJECT
public:
    IMaterialisePrintService();

    int GetServiceType() const override { return 0; }
    /// Asks for the catalogue unless it was asked for and did not fail.
    void Initialize() override;
    void RequestPrices(ServiceModel* pModel) override;
    /// Uploads every model whose cart quantity is not 0.
    void UploadToCart(QList<ServiceModel*> lModels) override;
    /// Exports and uploads the model; true.
    bool UploadModel(ServiceModel* pModel);
    void AbortRequests() override;
    /// Forgets the model's upload, so that a model going away is not ordered.
    void RemoveModel(ServiceModel* pModel) override;

    /// The first material of these ids, letter case ignored.
    IMaterial* FindMaterial(const QString& sMaterialId, const QString& sFinishId);
    /// The price request's body for the model.
    static QByteArray PriceBody(const ServiceModel* pModel);
    /// The cart item's record for the model with the uploaded model's id.
    static QByteArray CartItemRecord(ServiceModel* pModel, const QString& sModelId);

private slots:
    void materialsDownloaded();
    void priceDownloaded();
    void onRedirected();
    void modelUploadReply();
    void onModelRegisteredToCart();

private:
    /// The JSON of the finished upload or registration reply and its model;
    /// false when its handling ends (a failed request ends the send).
    bool ReadOrderReply(boost::property_tree::ptree& tree, ServiceModel*& pModel);
    /// Posts the cart when every uploaded model has its cart item.
    void PostCartWhenRegistered();

    QStringList m_lGroupNames;
    QList<QPointer<QNetworkReply>> m_lPendingReplies;
    /// Per model of the send: the uploaded file's name and its cart item id.
    QMap<ServiceModel*, QPair<QString, QString>> m_mUploadedModels;
    /// The model each upload or registration reply is for.
    QMap<QNetworkReply*, ServiceModel*> m_mReplyModels;
    /// The model each price reply is for.
    QMap<QNetworkReply*, ServiceModel*> m_mPriceModels;
    QPointer<QNetworkReply> m_pCartReply;
    bool m_bCartPosted = false;
};

}  // namespace prx
