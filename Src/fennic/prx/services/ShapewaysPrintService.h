#pragma once
// The Shapeways print service: its catalogue (materials grouped by the
// printers that print them), signed price requests, the build box of the
// current material's printer, and the order, which uploads each model in the
// cart as a VRML file and opens the Shapeways cart page of the community site
// with one item per model.
//
// Every request goes to the API host of the "ShapewaysApiUrl" setting
// through the manager's access manager and is signed with the OAuth
// credentials of the keyring; neither they nor a signature reach the log.
// Uploaded models are public and for sale only when the settings
// "ShapewaysModelsPublic" and "ShapewaysModelsForSale" say so (off by
// default). UI thread only.

#include <QList>
#include <QMap>
#include <QString>

#include "prx/services/IPrintService.h"

class QNetworkReply;

namespace prx {

struct ShapewaysPrinter
{
    QString sTitle;      ///< the name of its materials' group
    QString sPrinterId;
    double vBoundMax[3] = {0.0, 0.0, 0.0};  ///< x, y, z in millimetres
    double vBoundMin[3] = {0.0, 0.0, 0.0};
};

struct ShapewaysUpload
{
    QString sFileName;
    QString sModelId;     ///< empty until the upload is answered
    int nPrintable = -1;  ///< 1 printable, 0 not, -1 not yet known
};

class ShapewaysPrintService : public IPrintService
{
    Q_OBJECT
public:
    /// Consecutive unreadable catalogue replies answered by sending both
    /// catalogue requests again.
    static constexpr int MaxCatalogueRetries = 3;

    ShapewaysPrintService();

    int GetServiceType() const override { return 2; }
    /// Sends the materials and printers requests unless they have run.
    void Initialize() override;
    void RequestPrices(ServiceModel* pModel) override;
    void UploadToCart(QList<ServiceModel*> lModels) override;
    /// The build box of the printer of the current model's material (x from
    /// the printer's z bound, z from its x bound, y up); the printer bed's
    /// build volume without one.
    Wm4::AxisAlignedBox3f GetBedBox(bool bSceneCoordinates) override;
    void AbortRequests() override;
    void RemoveModel(ServiceModel* pModel) override;

    /// Copies the first printer of that id (letter case counts).
    bool FindPrinter(const QString& sPrinterId, ShapewaysPrinter& printer) const;
    /// The price request's body for the model (measured beforehand).
    static QByteArray PriceRequestBody(const ServiceModel& model, const QString& sMaterialId);
    /// The upload request's body for a file.
    static QByteArray UploadBody(const QString& sFileName, const QByteArray& sFile, const QString& sMaterialId,
                                 bool bPublic, bool bForSale);
    /// One item of the cart page's query, each field percent-encoded.
    static QString CartItem(const QString& sModelId, const QString& sMaterialId, int nQuantity, const QString& sName,
                            double dUnitPrice, const QString& sClaimKey, const QString& sSpin);

public slots:
    void materialsDownloaded();
    void priceDownloaded();
    void modelUploadReply();
    void printersDownloaded();
    void modelInfoDownloaded();
    void uploadModel(ServiceModel* pModel);
    void GetModelInfo(ServiceModel* pModel);

private:
    QNetworkReply* Send(int nMethod, const QString& sPath, const QByteArray& sBody = QByteArray());
    void GroupMaterialsByPrinter(bool bRetry);
    /// After a catalogue reply (-1 failed, 1 unreadable, 0 read): the groups
    /// rebuilt unless it failed, and an unreadable one of a kind asked for
    /// again while fewer than MaxCatalogueRetries came in a row.
    void CatalogueRead(int nResult, int& nFailures);
    void OpenCart();
    void SetProgress(int nState);
    Wm4::AxisAlignedBox3f BedBuildVolume(bool bSceneCoordinates) const;

    QMap<ServiceModel*, ShapewaysUpload> m_mUploads;
    QMap<ServiceModel*, QString> m_mClaimKeys;
    QMap<ServiceModel*, QString> m_mSpins;
    QList<ShapewaysPrinter> m_lPrinters;
    QMap<ServiceModel*, QNetworkReply*> m_mPriceReplies;
    QMap<QNetworkReply*, ServiceModel*> m_mUploadReplies;
    QMap<ServiceModel*, QNetworkReply*> m_mModelInfoReplies;
    QString m_sApiUrl;
    QString m_sCartPage;
    int m_nMaterialFailures = 0;  ///< unreadable replies in a row
    int m_nPrinterFailures = 0;
};

}  // namespace prx
