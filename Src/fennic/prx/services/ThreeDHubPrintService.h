#pragma once
// The 3D Hubs print service. One built-in material ("Clear"), priced locally
// with a fixed formula and no network request. An order goes through the
// maker's Kestrel cloud platform: an application token finds the 3D Hubs
// service bureau, the user signs in when needed, the user's session is
// exchanged for an access token, each model is streamed as an STL file to the
// user's Kestrel drive, the uploaded files are submitted to the bureau and
// the order page that comes back opens in the web browser.
//
// The requests are made only over https; the client key and secret, the
// application code and the hosts are application settings (group "3DHubs")
// with built-in defaults. Secrets, tokens and the session are never logged or
// shown. The session goes in a request header, never in a URL.
//
// The waits of an order are nested event loops on the UI thread; Cancel
// (AbortRequests) ends the running request and the order with it: no request
// is started after an abort. UI thread only.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "prx/services/IPrintService.h"

class QNetworkReply;

namespace prx {

class ThreeDHubPrintService : public IPrintService
{
    Q_OBJECT
public:
    /// What the service needs of the signed-in account: whether the user is
    /// signed in, the session, the two-letter language code, and a sign-in
    /// view opened and shown on an address, which signals
    /// "onGetSessionId(QString,QString)" once signed in and "onClose()" when
    /// closed (the main window gives its sign-in web view; tests a stand-in).
    struct Account
    {
        std::function<bool()> isSignedIn;
        /// The main window's beta switch, read when a service is made.
        std::function<bool()> useBetaServers;
        std::function<QString()> session;
        std::function<QString()> languageCode;
        std::function<QObject*(const QString& sAddress)> openSignInView;
        /// Opens the order page; the desktop's web browser when not set.
        std::function<void(const QString& sAddress)> openOrderPage;
    };
    /// The endpoints and credentials in use (from the settings).
    struct Endpoints
    {
        QString sApiBaseUrl;
        QString sClientKey;
        QString sClientSecret;
        QString sAppCode;
        QString sConsumerApiUrl;
    };

    static const char* const kName;
    static const char* const kBoundary;

    /// Sets the account the services made from now on use.
    static void SetAccount(Account account);
    /// Registers the service's factory with the print-services manager.
    static void Register();
    /// The settings' endpoints, the built-in defaults where unset (the
    /// sandbox set when the beta flag is given).
    static Endpoints ReadEndpoints(bool bBeta);

    ThreeDHubPrintService();
    ~ThreeDHubPrintService() override;

    int GetServiceType() const override { return 3; }
    void Initialize() override;
    void RequestPrices(ServiceModel* pModel) override;
    void UploadToCart(QList<ServiceModel*> lModels) override;
    void AbortRequests() override;

    /// Uploads the model's STL export to the drive: the file's id and name
    /// on the drive, both empty on failure.
    void UploadModelFile(ServiceModel* pModel, QString& sFileId, QString& sFileName);
    /// The order page's address; empty on failure.
    QString SubmitToServiceBureau(const QStringList& lIds, const QStringList& lNames, const QList<int>& lQuantities);
    /// The submission's body: a JSON object whose "models" array holds one
    /// entry per file (file_id, file_name, quantity).
    static QByteArray SubmissionBody(const QStringList& lIds, const QStringList& lNames, const QList<int>& lQuantities);

    QString GetServiceBureauId() const { return m_sServiceBureauId; }
    const Endpoints& GetEndpoints() const { return m_Endpoints; }

public slots:
    void errorMsg();
    void getServiceBureausID();
    void serviceBureauIdReceived();
    /// One order run: session exchange, uploads, submission, order page.
    void uploadModelToKestrelDrive();

private:
    /// Starts the request on the manager's network manager as the current
    /// reply; null (nothing sent) when the address is not https.
    QNetworkReply* Start(const QString& sUrl, const QList<QPair<QByteArray, QByteArray>>& lHeaders,
                         const QByteArray* pPostBody, class QIODevice* pPostDevice = nullptr);
    /// Waits in a local event loop until the reply has finished; false when
    /// the service went away meanwhile.
    bool Wait(QNetworkReply* pReply);
    void SetProgress(int nState);
    /// The finished reply of a set-up request, deleted later; null (the
    /// set-up to run again) when the call came from no reply.
    QNetworkReply* SetUpReply();
    /// The built-in material once made; never starts the set-up.
    IMaterial* GetMaterialByNameNoSetUp() const;

    QStringList m_lGroupNames;
    QPointer<QNetworkReply> m_pCurrentReply;
    Endpoints m_Endpoints;
    QString m_sServiceBureauId;
    QPointer<QObject> m_pLoginView;
    QString m_sAccessToken;
    QList<ServiceModel*> m_lModels;
    bool m_bRequestsAborted = false;
    bool m_bRunning = false;
};

}  // namespace prx
