#pragma once
// The client of the maker's online asset library and the request layer the
// online services stand on: the member's session, the endpoints, synchronous
// GET and POST requests that wait for their reply in a local event loop, the
// session service, the system proxy, and reading values out of JSON replies.
// It also keeps the registry of every network access manager of the program,
// through which a proxy that asks for credentials is reported: no
// credentials are sent, the proxy counts as not authorised and the main
// window shows its proxy banner.
//
// Every request carries "X-AFC" with the application code and, when there is
// a session, "X-Session"; it verifies the server's certificate over TLS 1.2
// or later, and gives up after a time limit (status 0). A reply is read up to
// a size fitting its kind (8 MB for JSON and images, 256 MB or the declared
// length for a downloaded file); a larger one is refused (status 0) with a
// message. Failures go to the debug output with any session taken out of the
// addresses.
//
// The anonymous session asked for at construction comes without waiting: the
// manager is usable at once (with an empty session) and takes the session
// when the service answers, unless one was set meanwhile.
//
// Made on the UI thread at start-up; the synchronous requests may also run on
// worker threads (each call makes its access manager and event loop in the
// calling thread).
//
// The asset-library operations (search, records and member information;
// publishing; download) are members too and block the UI thread in the same
// local loops. Thumbnails are fetched on a small pool of worker threads,
// cancelled and joined when the application quits. Thumbnails and downloads
// go to an owner-only folder of this run, never under a fixed name in the
// shared temporary folder, and names from a server never leave it.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "qtui/dialogs/AssetInformation.h"

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkProxy;
class QNetworkReply;
class QNetworkRequest;
class QSettings;
class QThreadPool;

namespace fc {
class NetworkAccessRegistry;
class fcUserData;
}

namespace kelGA {

class QMarketplaceManager : public QObject
{
    Q_OBJECT
public:
    // The manager, made on the first call: it reads the endpoints and the
    // system proxy and asks the session service for a new session.
    static QMarketplaceManager* GetInstance();
    ~QMarketplaceManager() override;

    // A session set here wins over an anonymous one still on its way.
    void SetSession(const QString& sSession)
    {
        m_sSession = sSession;
        m_bSessionReplaced = true;
    }
    const QString& GetSession() const { return m_sSession; }
    const QString& GetAppCode() const { return m_sAppCode; }
    const QString& GetApiUrl() const { return m_sApiUrl; }
    const QString& GetApiUrlHttp() const { return m_sApiUrlHttp; }
    const QString& GetLibraryServiceUrl() const { return m_sLibraryServiceUrl; }
    // The publishing service's base (tests point it at 127.0.0.1).
    void SetLibraryServiceUrl(const QString& sUrl) { m_sLibraryServiceUrl = sUrl; }
    const QString& GetWebsiteUrl() const { return m_sWebsiteUrl; }
    // The product's code for the library from the settings group open in
    // the store ("ApplicationCode"), the built-in code unless one is stored.
    static QString ReadApplicationCode(QSettings& settings);
    // The four base URLs from the settings (group "OnlineServices"), the
    // built-in servers where unset: the beta set ("Beta" before each key)
    // when asked for, as the main window's beta switch does.
    struct BaseUrls
    {
        QString sApiUrl;
        QString sApiUrlHttp;
        QString sLibraryServiceUrl;
        QString sWebsiteUrl;
    };
    static BaseUrls ReadBaseUrls(bool bBeta);
    // The secure and the plain API base (tests point them at 127.0.0.1).
    void SetApiUrls(const QString& sApiUrl, const QString& sApiUrlHttp)
    {
        m_sApiUrl = sApiUrl;
        m_sApiUrlHttp = sApiUrlHttp;
    }

    const QString& GetProxyHost() const { return m_sProxyHost; }
    void SetProxyHost(const QString& sHost) { m_sProxyHost = sHost; }
    int GetProxyPort() const { return m_nProxyPort; }
    void SetProxyPort(int nPort) { m_nProxyPort = nPort; }
    const QString& GetProxyUser() const { return m_sProxyUser; }
    void SetProxyUser(const QString& sUser) { m_sProxyUser = sUser; }
    const QString& GetProxyPassword() const { return m_sProxyPassword; }
    void SetProxyPassword(const QString& sPassword) { m_sProxyPassword = sPassword; }
    bool IsProxyConfigured() const { return m_bProxyConfigured; }
    void SetProxyConfigured(bool bConfigured) { m_bProxyConfigured = bConfigured; }
    bool IsProxyAuthorized() const { return m_bProxyAuthorized; }
    void SetProxyAuthorized(bool bAuthorized) { m_bProxyAuthorized = bAuthorized; }
    bool IsProxyAutoDetect() const { return m_bProxyAutoDetect; }
    void SetProxyAutoDetect(bool bAutoDetect) { m_bProxyAutoDetect = bAutoDetect; }
    // Stores the proxy user and password in the system keyring.
    void SaveProxyCredentials();

    // Reads a system proxy text: only "host:port" names a proxy; any other
    // form (several entries, a scheme, no port) leaves the proxy unset.
    // Installs the proxy for the whole program when one is named; proxy
    // configured is then whether a host is known.
    void ReadSystemProxy(const QString& sProxyText);
    // The system proxy text of this platform: the http_proxy environment
    // variable with its "http://" prefix and a trailing "/" taken off.
    static QString SystemProxyText();

    // True when some network interface is up, is not a loopback interface
    // and has an address; makes no request.
    bool IsNetworkAvailable() const;
    // Replaces the answer of IsNetworkAvailable (tests); an empty function
    // restores the look at the machine's interfaces.
    void SetNetworkAvailabilityCheck(std::function<bool()> check);

    // Keeps the manager listed until it is destroyed and reports its proxy's
    // requests for credentials. Any thread.
    void RegisterNetworkAccessManager(QNetworkAccessManager* pManager);
    int GetRegisteredCount() const;

    // The HTTP status (0 when no HTTP answer came) and the whole body.
    int sync_CallGetAPI(const QString& sAppCode, const QString& sSession, const QString& sUrl, QByteArray& body);
    // The same; the main window's progress bar follows the download.
    int sync_CallGetAPIWithProgress(const QString& sAppCode, const QString& sSession, const QString& sUrl,
                                    QByteArray& body);
    // The form goes as "application/x-www-form-urlencoded", its entries in
    // key order, keys and values percent-encoded.
    int sync_CallPostAPI(const QString& sAppCode, const QString& sSession, const QString& sUrl,
                         const QMap<QString, QString>& form, QByteArray& body);
    // A POST of a ready body with these raw headers, in order, from any
    // thread and without the client: the same TLS, time limit (how long the
    // request may go without any data, milliseconds) and local event loop as
    // the requests above; nothing is logged. The access manager is
    // registered with the client when it exists. The HTTP status (0 when no
    // HTTP answer came) and the whole body.
    static int sync_PostRaw(const QString& sUrl, const QList<QPair<QByteArray, QByteArray>>& vHeaders,
                            const QByteArray& postBody, int nTimeoutMs, QByteArray& body);
    // How long a request may go without any data before it is given up
    // (milliseconds).
    void SetRequestTimeout(int nMilliseconds) { m_nRequestTimeoutMs = nMilliseconds; }
    int GetRequestTimeout() const { return m_nRequestTimeoutMs; }
    // Called with each request's access manager and reply as it starts
    // (tests); an empty function removes it.
    void SetRequestStartedHook(std::function<void(QNetworkAccessManager*, QNetworkReply*)> hook)
    {
        m_RequestStarted = std::move(hook);
    }

    // A new anonymous session, or empty text.
    QString NewSession();
    // Asks the session service for an anonymous session and returns at once;
    // the answer becomes the session unless one is set before it comes
    // (anonymousSessionRequestFinished follows either way). One at a time.
    void RequestAnonymousSession();
    bool IsSessionRequestPending() const { return m_pSessionReply != nullptr; }

    // The most a reply may hold: a JSON reply or an image, and a downloaded
    // file (which is also held to the length its server declares).
    static constexpr qint64 kJsonReplyLimit = 8 * 1024 * 1024;
    static constexpr qint64 kDownloadReplyLimit = 256 * 1024 * 1024;
    // Ends the reply, refused, once it declares or brings more bytes than
    // the limit.
    static void LimitReplySize(QNetworkReply* pReply, qint64 nMaxBytes);
    // The message of a reply LimitReplySize refused (also one that ended
    // holding more than its limit); empty for any other.
    static QString ReplyRefusal(QNetworkReply* pReply);
    // Why the calling thread's last request got no usable answer (the
    // network layer's error, the HTTP status or the refusal); empty after a
    // 200.
    static QString GetLastRequestError();
    // Whether the calling thread's last sync_PostRaw reply had finished when
    // its wait ended.
    static bool LastPostReplyFinished();
    bool ValidateSession(const QString& sSession, const QString& sSecureSession);

    // The text at a path of object keys joined by dots ("A.B"): strings as
    // they are, numbers in their shortest exact form, true and false, arrays
    // as their elements' texts joined by commas; empty for a missing or null
    // step and for text that is not JSON.
    static QString GetJsonValue(const QString& sJson, const QString& sPath);
    // For the array at the path, the text of each element's member named by
    // the key (empty when missing).
    static QStringList GetJsonArrayValues(const QString& sJson, const QString& sPath, const QString& sKey);
    // For the array at the path, the result-key text of the last element
    // whose match-key text contains the needle.
    static QString FindJsonArrayValue(const QString& sJson, const QString& sPath, const QString& sMatchKey,
                                      const QString& sNeedle, const QString& sResultKey);

    // The common setup of a request: "X-AFC", "X-Session" (when there is a
    // session, or always), verified TLS and the time limit.
    void SetUpRequest(QNetworkRequest& request, bool bAlwaysSendSession) const;

    // == Search, asset records and member information

    // Appends the records of a search page (from 1; the category does not
    // enter the request) and fetches their thumbnails and avatars in the
    // background. False when the request failed or the reply was not read
    // whole; the records read before stay appended.
    bool SearchAssets(int nCategory, std::vector<AssetInformationPtr>& vResults, int nPage);
    // A background job: the record's thumbnail and the artist's avatar into
    // the thumbnail folder; signalThumbnailDownloaded after each image.
    void downloadThumbnail(const AssetInformationPtr& pAsset, const QString& sAvatarUrl);
    // True when the asset API answers 200 for the asset.
    bool QueryAsset(const QString& sAssetId);
    // Five independent requests fill the member's id, e-mail, name,
    // subscription and counts; a request that fails or whose reply cannot be
    // read leaves its fields as they were. True when all five were read.
    bool FetchMemberInfo(fc::fcUserData& member);
    // Cancels the queued and running thumbnail jobs and waits for them (done
    // when the application quits).
    void CancelThumbnailDownloads();
    // How many thumbnail jobs run at once.
    int GetThumbnailThreadLimit() const;
    // The owner-only folders of this run; empty when none could be made.
    QString GetThumbnailFolder() const;
    QString GetDownloadFolder(const QString& sAssetId) const;

    // == Publishing

    // The new asset's id, or empty.
    QString CreateAsset(const QString& sType, const QString& sMetadata, const QMap<QString, QString>& form);
    // The upload server (a host, possibly with a port), or empty.
    QString GetUploadServer();
    // Sends the file as a multipart body to the upload server; true on 200,
    // with the reply body.
    bool UploadFile(const QString& sFilePath, const QString& sUploadServer, QByteArray& reply);
    // Uploads the model's files (for an OBJ its mesh, material and image
    // files; otherwise the whole folder), then makes a model folder of them.
    bool UploadAsset(const QString& sAssetId, const QString& sMainFile);
    bool UploadThumbnail(const QString& sAssetId, const QString& sImagePath, const QString& sThumbnailData);
    bool PublishAsset(const QString& sAssetId, bool bGallery);
    // Remove the asset's earlier model folders, model files and thumbnails;
    // the first failing request ends each with false.
    bool DeleteModelFolders(const QString& sAssetId);
    bool DeleteModelFiles(const QString& sAssetId);
    bool DeleteAssetThumbnails(const QString& sAssetId);

    // == Download

    // From the asset record: the OBJ file and its textures (id -> name), the
    // STL file id and the media type. False, with the outputs unchanged,
    // when the record could not be fetched or is not JSON.
    bool GetAssetFiles(const QString& sAssetId, QMap<QString, QString>& files, QString& sStlFileId,
                       QString& sMediaType);
    // The file's download address, or empty.
    QString GetDownloadUrl(const QString& sAssetId, const QString& sFileId);
    // Downloads the files (only the obj and stl ones unless all files) into
    // the asset's download folder; the main file path names the model. The
    // first failure ends it with false and an empty main file path.
    bool DownloadAssetFiles(const QString& sAssetId, const QMap<QString, QString>& files, QString& sMainFile,
                            bool bAllFiles);
    // A name from a server made safe as a file name inside a folder: the
    // characters that mean something to a shell or a file system become
    // "_", and "", "." and ".." become underscores.
    static QString SafeFileName(const QString& sName);

    // Called with each stage's progress value and text as it is shown on
    // the main window's busy dialog (tests); an empty function removes it.
    void SetProgressHook(std::function<void(int, const QString&)> hook) { m_ProgressHook = std::move(hook); }

signals:
    void signalThumbnailDownloaded();
    void anonymousSessionRequestFinished();

public slots:
    // Fills nothing: the proxy counts as not authorised and the main window
    // shows its proxy banner. Runs on the thread of the manager that asked.
    void askAndFillProxyAuthentication(const QNetworkProxy& proxy, QAuthenticator* pAuthenticator);
    void networkAccessManagerDestroyed(QObject* pManager);
    void networkAccessManagerDestroyed();

private:
    QMarketplaceManager();
    enum class Method { Get, Post };
    enum class Progress { None, Download, Upload };
    struct CallOptions
    {
        bool bSendSession = true;
        bool bAlwaysSendSession = false;
        Progress eProgress = Progress::None;
        bool bReportFailure = true;
        const char* pCallName = "";
        QList<QPair<QByteArray, QByteArray>> vHeaders;
        // Aborts the request when it turns true.
        const std::atomic<bool>* pCancel = nullptr;
        qint64 nMaxReplyBytes = kJsonReplyLimit;
    };
    int Call(Method eMethod, const QString& sAppCode, const QString& sSession, const QString& sUrl,
             const QByteArray& postBody, const CallOptions& options, QByteArray& body);
    int PostService(const QString& sUrl, const QMap<QString, QString>& form, QByteArray& body);
    bool DeleteListed(const QString& sAssetId, const char* pListCall, const char* pDeleteCall, const char* pIdKey);
    void ShowStage(int nValue, const QString& sText);
    class ThumbnailJob;
    void FetchImages(const AssetInformationPtr& pAsset, const QString& sAvatarUrl, const QString& sAppCode,
                     const QString& sSession, const QString& sApiUrl);
    QString PrivateFolder(const char* pName) const;

    QString m_sAppCode;
    QString m_sSession;
    bool m_bSessionReplaced = false;
    QNetworkAccessManager* m_pSessionManager = nullptr;
    QNetworkReply* m_pSessionReply = nullptr;
    QString m_sApiUrl;
    QString m_sApiUrlHttp;
    QString m_sLibraryServiceUrl;
    QString m_sWebsiteUrl;
    bool m_bProxyConfigured = false;
    std::atomic<bool> m_bProxyAuthorized{true};
    bool m_bProxyAutoDetect = false;
    QString m_sProxyHost;
    int m_nProxyPort = 0;
    QString m_sProxyUser;
    QString m_sProxyPassword;
    int m_nRequestTimeoutMs = 30000;
    std::function<bool()> m_NetworkCheck;
    std::function<void(QNetworkAccessManager*, QNetworkReply*)> m_RequestStarted;
    std::function<void(int, const QString&)> m_ProgressHook;
    std::unique_ptr<fc::NetworkAccessRegistry> m_pRegistry;
    std::unique_ptr<QThreadPool> m_pThumbnailPool;
    std::atomic<bool> m_bCancelThumbnails{false};
};

}  // namespace kelGA
