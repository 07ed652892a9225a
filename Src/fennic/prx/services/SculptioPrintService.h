#pragma once
// The Sculpteo print service. Sculpteo prices only the designs it holds: the
// first price request of a model uploads the model as a design (a VRML file
// in millimetres), Sculpteo answers with the design's uuid, and the price is
// then asked for by uuid in the model's material. An order opens Sculpteo's
// add-to-cart page in the web browser with every design's uuid, quantity and
// material. Upload answers are matched to their models by reply, so models
// whose files share a name each get their own design.
//
// The site (a plain and a secure address) and the designer account's
// password are settings; the password goes only into the upload's form.
// UI thread only.

#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "prx/services/IPrintService.h"

class QNetworkReply;

namespace prx {

class SculptioPrintService : public IPrintService
{
    Q_OBJECT
public:
    SculptioPrintService();

    int GetServiceType() const override { return 1; }
    /// Asks for the material list unless it is there.
    void Initialize() override;
    /// By uuid when the model's design is known, else uploads it first.
    void RequestPrices(ServiceModel* pModel) override;
    /// Opens the cart page with every design (the list is not used).
    void UploadToCart(QList<ServiceModel*> lModels) override;
    /// Aborts every request in flight (none of their answers is handled) and
    /// forgets all designs.
    void AbortRequests() override;
    /// Forgets the model's design.
    void RemoveModel(ServiceModel* pModel) override;

    void RequestPriceByUuid(ServiceModel* pModel, const QString& sUuid);
    /// The first material whose id is the text, letter case ignored.
    IMaterial* FindMaterialById(const QString& sId);
    void AddMaterialToGroup(const QString& sGroup, IMaterial* pMaterial);
    /// The design upload's form for the file.
    static QByteArray DesignForm(const QString& sFileName, const QByteArray& file, const QString& sPassword);
    /// The cart page's address for the designs, in the manager's model order.
    QString CartAddress() const;

signals:
    void OnModelUpload(ServiceModel* pModel);

private slots:
    void materialsDownloaded();
    void modelUploadReply();
    void priceDownloaded();
    void OnModelUploadRequested(ServiceModel* pModel);

private:
    QNetworkReply* Get(const QString& sUrl);

    QStringList m_lCategories;
    QList<QPointer<QNetworkReply>> m_lReplies;
    /// Per model: the uploaded file's name and the design's uuid.
    QMap<ServiceModel*, QPair<QString, QString>> m_mDesigns;
    QMap<ServiceModel*, QPointer<QNetworkReply>> m_mPriceReplies;
    QMap<QNetworkReply*, ServiceModel*> m_mUploads;
    bool m_bUploadConnected = false;
};

}  // namespace prx
