#include "qtui/dialogs/QMarketplaceManager.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSettings>
#include <QSslConfiguration>
#include <QUrl>

#include <climits>

#include "platform/DebugOutput.h"
#include "qtui/mainwindow/MainWindow.h"
#include "sys/Config.h"
#include "sys/NetworkAccessRegistry.h"
#include "sys/SettingsLock.h"
#include "sys/fcLog.h"

#ifndef FENNIC_MEMBER_API_URL
#define FENNIC_MEMBER_API_URL "https://api.fennic.example"
#endif
#ifndef FENNIC_MEMBER_API_URL_HTTP
#define FENNIC_MEMBER_API_URL_HTTP "http://api.fennic.example"
#endif
#ifndef FENNIC_LIBRARY_SERVICE_URL
#define FENNIC_LIBRARY_SERVICE_URL "http://library.fennic.example"
#endif
#ifndef FENNIC_COMMUNITY_WEBSITE_URL
#define FENNIC_COMMUNITY_WEBSITE_URL "https://community.fennic.example"
#endif
#ifndef FENNIC_BETA_MEMBER_API_URL
#define FENNIC_BETA_MEMBER_API_URL "https://beta-api.fennic.example"
#endif
#ifndef FENNIC_BETA_MEMBER_API_URL_HTTP
#define FENNIC_BETA_MEMBER_API_URL_HTTP "http://beta-api.fennic.example"
#endif
#ifndef FENNIC_BETA_LIBRARY_SERVICE_URL
#define FENNIC_BETA_LIBRARY_SERVICE_URL "http://beta-library.fennic.example"
#endif
#ifndef FENNIC_BETA_COMMUNITY_WEBSITE_URL
#define FENNIC_BETA_COMMUNITY_WEBSITE_URL "https://beta-community.fennic.example"
#endif

namespace kelGA {

namespace {

// The code that identifies the program to the maker's web APIs.
const char* const kApplicationCode = "QX7TR4";

// The endpoints are settings (group "OnlineServices"), with the public
// servers as defaults.
QString Endpoint(QSettings& settings, const char* pKey, const char* pDefault)
{
    QString sUrl = settings.value(QLatin1String(pKey), QLatin1String(pDefault)).toString();
    while (sUrl.endsWith(QLatin1Char('/'))) {
        sUrl.chop(1);
    }
    return sUrl;
}

// An address as it may appear in the log: without its query (which can
// carry a session) and without user information.
QString LoggableUrl(const QUrl& url)
{
    QString sText = url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    if (url.hasQuery()) {
        sText += QStringLiteral("?...");
    }
    return sText;
}

// Takes every form of the address and the session out of a text that goes
// to the debug output.
QString Redacted(QString sText, const QUrl& url, const QString& sSession)
{
    const QString sLoggable = LoggableUrl(url);
    for (const QString& sForm : {url.toString(), QString::fromUtf8(url.toEncoded()), url.toDisplayString()}) {
        if (!sForm.isEmpty()) {
            sText.replace(sForm, sLoggable);
        }
    }
    if (!sSession.isEmpty()) {
        sText.replace(sSession, QStringLiteral("[session]"));
    }
    return sText;
}

QByteArray FormBody(const QMap<QString, QString>& form)
{
    QByteArray body;
    for (auto it = form.constBegin(); it != form.constEnd(); ++it) {  // QMap: ascending key order
        if (!body.isEmpty()) {
            body += '&';
        }
        body += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    }
    return body;
}

void ShowDownloadProgress(qint64 nDone, qint64 nTotal)
{
    if (nTotal <= 0) {
        return;  // size unknown: the bar stays as it is
    }
    if (fc::MainWindow* pWindow = fc::MainWindow::PeekInstance()) {
        pWindow->SetProgressValue(static_cast<int>(static_cast<double>(nDone) / static_cast<double>(nTotal) * 100.0));
    }
}

constexpr const char* kRefusedProperty = "fennicReplyRefused";

constexpr const char* kLimitProperty = "fennicReplyLimit";

// Ends the reply as refused for holding more than the limit, once.
void Refuse(QNetworkReply* pReply, qint64 nMaxBytes)
{
    if (!pReply->property(kRefusedProperty).toString().isEmpty()) {
        return;
    }
    const QString sMessage = QStringLiteral("the server's reply is larger than %1 MB").arg(nMaxBytes / (1024 * 1024));
    pReply->setProperty(kRefusedProperty, sMessage);
    fcLog::Printf("[QMarketplaceManager] %s refused: %s\n", LoggableUrl(pReply->url()).toUtf8().constData(),
                  sMessage.toUtf8().constData());
    if (pReply->isRunning()) {
        pReply->abort();
    }
}

// Why the calling thread's last request failed.
thread_local QString t_sLastError;
thread_local bool t_bLastPostFinished = true;

// How long a request of JSON may take in all: a server that keeps sending a
// byte now and then must not hold the caller for ever either.
int WholeRequestLimit(int nTimeoutMs)
{
    return nTimeoutMs > 0 && nTimeoutMs < INT_MAX / 4 ? 4 * nTimeoutMs : INT_MAX;
}

void SecureRequest(QNetworkRequest& request, int nTimeoutMs)
{
    // Verified TLS 1.2 or later: an old protocol would be refused by today's
    // servers and libraries, and would be unsafe where accepted.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    // A server that stops answering must not hold the caller for ever.
    request.setTransferTimeout(nTimeoutMs);
}

// Runs a local event loop of the calling thread until the reply has finished.
// nProgress: 0 none, 1 download, 2 upload. A request whose cancel flag turns
// true is aborted.
void WaitForReply(const QPointer<QNetworkAccessManager>& pManager, const QPointer<QNetworkReply>& pReply,
                  int nProgress, const std::atomic<bool>* pCancel = nullptr, int nDeadlineMs = 0)
{
    if (pReply == nullptr || pReply->isFinished()) {
        return;
    }
    QEventLoop loop;
    QTimer deadline;
    if (nDeadlineMs > 0) {
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [pReply] {
            if (pReply != nullptr && pReply->isRunning()) {
                pReply->abort();
            }
        });
        deadline.start(nDeadlineMs);
    }
    QObject::connect(pManager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
    QObject::connect(pManager, &QObject::destroyed, &loop, &QEventLoop::quit);
    QObject::connect(pReply, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (nProgress == 1) {
        QObject::connect(pReply, &QNetworkReply::downloadProgress, &loop, &ShowDownloadProgress);
    } else if (nProgress == 2) {
        QObject::connect(pReply, &QNetworkReply::uploadProgress, &loop, &ShowDownloadProgress);
    }
    QTimer cancelCheck;
    if (pCancel != nullptr) {
        if (pCancel->load()) {
            pReply->abort();
            return;
        }
        QObject::connect(&cancelCheck, &QTimer::timeout, &loop, [pCancel, pReply] {
            if (pCancel->load() && pReply != nullptr) {
                pReply->abort();
            }
        });
        cancelCheck.start(20);
    }
    // Other events of the thread go on meanwhile: a second request, an
    // abort or the access manager's end may come in through them.
    if (pReply != nullptr && !pReply->isFinished() && pManager != nullptr) {
        loop.exec();
    }
}

// The HTTP status (0 without an answer), the body and the error text.
int ReadReply(const QPointer<QNetworkReply>& pReply, QByteArray& body, QString& sError)
{
    if (pReply == nullptr) {
        sError = QStringLiteral("the request ended before its reply");
        return 0;
    }
    const QString sRefusal = QMarketplaceManager::ReplyRefusal(pReply);
    if (!sRefusal.isEmpty()) {
        body.clear();  // a refused reply is not read
        sError = sRefusal;
        return 0;
    }
    const QVariant status = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (pReply->isOpen()) {
        body = pReply->readAll();
    }
    sError = pReply->errorString();
    const int nStatus = status.isValid() ? status.toInt() : 0;
    if (nStatus >= 200 && nStatus < 300 && pReply->error() != QNetworkReply::NoError) {
        // Answered, then cut off or ended part way: not an answer to use.
        body.clear();
        return 0;
    }
    return nStatus;
}

// What a caller may tell the user of a request that got no usable answer:
// the server's status and reason, or the network layer's error (or the
// refusal); empty for a 200.
QString FailureText(const QPointer<QNetworkReply>& pReply, int nStatus, const QString& sError)
{
    if (nStatus == 200) {
        return QString();
    }
    if (nStatus != 0 && pReply != nullptr) {
        const QString sReason = pReply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().left(200);
        return QStringLiteral("the server answered %1 %2").arg(nStatus).arg(sReason).trimmed();
    }
    if (pReply != nullptr && pReply->error() == QNetworkReply::OperationCanceledError &&
        pReply->property(kRefusedProperty).toString().isEmpty()) {
        return QStringLiteral("the server did not answer in time");
    }
    return sError;
}

// The client, once made: requests of other threads register with it.
std::atomic<QMarketplaceManager*> s_pMadeManager{nullptr};

}  // namespace

QMarketplaceManager* QMarketplaceManager::GetInstance()
{
    static QMarketplaceManager* s_pManager = new QMarketplaceManager;
    return s_pManager;
}

QString QMarketplaceManager::ReadApplicationCode(QSettings& settings)
{
    return settings.value(QStringLiteral("ApplicationCode"), QLatin1String(kApplicationCode)).toString();
}

QMarketplaceManager::BaseUrls QMarketplaceManager::ReadBaseUrls(bool bBeta)
{
    const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
    pSettings->beginGroup(QStringLiteral("OnlineServices"));
    BaseUrls urls;
    if (bBeta) {
        urls.sApiUrl = Endpoint(*pSettings, "BetaMemberApiUrl", FENNIC_BETA_MEMBER_API_URL);
        urls.sApiUrlHttp = Endpoint(*pSettings, "BetaMemberApiUrlHttp", FENNIC_BETA_MEMBER_API_URL_HTTP);
        urls.sLibraryServiceUrl = Endpoint(*pSettings, "BetaLibraryServiceUrl", FENNIC_BETA_LIBRARY_SERVICE_URL);
        urls.sWebsiteUrl = Endpoint(*pSettings, "BetaWebsiteUrl", FENNIC_BETA_COMMUNITY_WEBSITE_URL);
    } else {
        urls.sApiUrl = Endpoint(*pSettings, "MemberApiUrl", FENNIC_MEMBER_API_URL);
        urls.sApiUrlHttp = Endpoint(*pSettings, "MemberApiUrlHttp", FENNIC_MEMBER_API_URL_HTTP);
        urls.sLibraryServiceUrl = Endpoint(*pSettings, "LibraryServiceUrl", FENNIC_LIBRARY_SERVICE_URL);
        urls.sWebsiteUrl = Endpoint(*pSettings, "WebsiteUrl", FENNIC_COMMUNITY_WEBSITE_URL);
    }
    pSettings->endGroup();
    return urls;
}

QMarketplaceManager::QMarketplaceManager()
    : m_pRegistry(std::make_unique<fc::NetworkAccessRegistry>([this] { askAndFillProxyAuthentication(QNetworkProxy(), nullptr); })),
      m_pThumbnailPool(std::make_unique<QThreadPool>())
{
    // A page brings twenty records: a few jobs at a time fetch their images,
    // and none outlives the application's event loop.
    m_pThumbnailPool->setMaxThreadCount(4);
    if (QCoreApplication* pApplication = QCoreApplication::instance()) {
        connect(pApplication, &QCoreApplication::aboutToQuit, this, &QMarketplaceManager::CancelThumbnailDownloads);
    }
    {
        const fc::MainWindow* pWindow = fc::MainWindow::PeekInstance();
        BaseUrls urls = ReadBaseUrls(pWindow != nullptr && pWindow->UseBetaServers());
        m_sApiUrl = std::move(urls.sApiUrl);
        m_sApiUrlHttp = std::move(urls.sApiUrlHttp);
        m_sLibraryServiceUrl = std::move(urls.sLibraryServiceUrl);
        m_sWebsiteUrl = std::move(urls.sWebsiteUrl);
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        pSettings->beginGroup(QStringLiteral("OnlineServices"));
        m_sAppCode = ReadApplicationCode(*pSettings);
        pSettings->endGroup();
    }
    ReadSystemProxy(SystemProxyText());
    s_pMadeManager = this;
    if (m_sSession.isEmpty()) {
        // Asked for, not waited for: start-up goes on while the service
        // answers (or stalls).
        RequestAnonymousSession();
    }
}

QMarketplaceManager::~QMarketplaceManager()
{
    CancelThumbnailDownloads();
}

void QMarketplaceManager::CancelThumbnailDownloads()
{
    m_bCancelThumbnails = true;
    m_pThumbnailPool->clear();
    m_pThumbnailPool->waitForDone();
    m_bCancelThumbnails = false;
}

int QMarketplaceManager::GetThumbnailThreadLimit() const
{
    return m_pThumbnailPool->maxThreadCount();
}

QString QMarketplaceManager::PrivateFolder(const char* pName) const
{
    // A fresh owner-only folder of this run (mkdtemp), removed at exit: a
    // fixed name in the shared temporary folder could be a link another
    // local user put there.
    static QTemporaryDir s_Folder(QDir::tempPath() + QStringLiteral("/fennic-library-XXXXXX"));
    if (!s_Folder.isValid()) {
        return QString();
    }
    const QString sFolder = s_Folder.path() + QLatin1Char('/') + QLatin1String(pName);
    if (!QDir().mkpath(sFolder) ||
        !QFile::setPermissions(sFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        return QString();
    }
    return sFolder;
}

QString QMarketplaceManager::GetThumbnailFolder() const
{
    return PrivateFolder("thumbnails");
}

QString QMarketplaceManager::GetDownloadFolder(const QString& sAssetId) const
{
    const QString sDownloads = PrivateFolder("downloads");
    if (sDownloads.isEmpty()) {
        return QString();
    }
    const QString sFolder = sDownloads + QLatin1Char('/') + SafeFileName(sAssetId);
    if (!QDir().mkpath(sFolder) ||
        !QFile::setPermissions(sFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        return QString();
    }
    return sFolder;
}

void QMarketplaceManager::ShowStage(int nValue, const QString& sText)
{
    if (fc::MainWindow* pWindow = fc::MainWindow::PeekInstance()) {
        pWindow->SetProgressValue(nValue);
        pWindow->SetProgressText(sText);
    }
    if (m_ProgressHook) {
        m_ProgressHook(nValue, sText);
    }
}

QString QMarketplaceManager::SystemProxyText()
{
    QString sText = qEnvironmentVariable("http_proxy");
    if (sText.isEmpty()) {
        sText = qEnvironmentVariable("HTTP_PROXY");
    }
    if (sText.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        sText = sText.mid(7);
    }
    while (sText.endsWith(QLatin1Char('/'))) {
        sText.chop(1);
    }
    return sText;
}

void QMarketplaceManager::ReadSystemProxy(const QString& sProxyText)
{
    if (!sProxyText.isEmpty()) {
        const QStringList vParts = sProxyText.split(QLatin1Char(':'));
        bool bPort = false;
        const int nPort = vParts.size() == 2 ? vParts[1].toInt(&bPort, 10) : 0;
        if (vParts.size() == 2 && bPort && !vParts[0].isEmpty()) {
            m_sProxyHost = vParts[0];
            m_nProxyPort = nPort;
            Config* pConfig = Config::GetInstance();
            m_sProxyUser = pConfig->GetProxyUserId();
            m_sProxyPassword = pConfig->GetProxyUserPassword();
            QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, m_sProxyHost,
                                                             static_cast<quint16>(m_nProxyPort), m_sProxyUser,
                                                             m_sProxyPassword));
        }
    }
    m_bProxyConfigured = !m_sProxyHost.isEmpty();
}

void QMarketplaceManager::SaveProxyCredentials()
{
    Config* pConfig = Config::GetInstance();
    pConfig->SetProxyUserId(m_sProxyUser);
    pConfig->SetProxyUserPassword(m_sProxyPassword);
}

bool QMarketplaceManager::IsNetworkAvailable() const
{
    if (m_NetworkCheck) {
        return m_NetworkCheck();
    }
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = iface.flags();
        if ((flags & QNetworkInterface::IsUp) != 0 && (flags & QNetworkInterface::IsLoopBack) == 0 &&
            !iface.addressEntries().isEmpty()) {
            return true;
        }
    }
    return false;
}

void QMarketplaceManager::SetNetworkAvailabilityCheck(std::function<bool()> check)
{
    m_NetworkCheck = std::move(check);
}

void QMarketplaceManager::RegisterNetworkAccessManager(QNetworkAccessManager* pManager)
{
    m_pRegistry->Add(pManager);
}

int QMarketplaceManager::GetRegisteredCount() const
{
    return m_pRegistry->Count();
}

void QMarketplaceManager::askAndFillProxyAuthentication(const QNetworkProxy&, QAuthenticator*)
{
    // No credentials go out by themselves: the request fails, and the user is
    // pointed at the proxy settings (on the UI thread, whichever thread asked).
    m_bProxyAuthorized = false;
    QMetaObject::invokeMethod(
        this,
        [] {
            if (fc::MainWindow* pWindow = fc::MainWindow::PeekInstance()) {
                pWindow->ShowProxyNotification();
            }
        },
        Qt::QueuedConnection);
}

void QMarketplaceManager::networkAccessManagerDestroyed(QObject* pManager)
{
    m_pRegistry->Remove(pManager);
}

void QMarketplaceManager::networkAccessManagerDestroyed()
{
}

void QMarketplaceManager::SetUpRequest(QNetworkRequest& request, bool bAlwaysSendSession) const
{
    request.setRawHeader("X-AFC", m_sAppCode.toLocal8Bit());
    if (bAlwaysSendSession || !m_sSession.isEmpty()) {
        request.setRawHeader("X-Session", m_sSession.toLocal8Bit());
    }
    SecureRequest(request, m_nRequestTimeoutMs);
}

int QMarketplaceManager::Call(Method eMethod, const QString& sAppCode, const QString& sSession, const QString& sUrl,
                              const QByteArray& postBody, const CallOptions& options, QByteArray& body)
{
    body.clear();
    const QUrl url(sUrl);
    QNetworkRequest request(url);
    request.setRawHeader("X-AFC", sAppCode.toLocal8Bit());
    if (options.bSendSession && (options.bAlwaysSendSession || !sSession.isEmpty())) {
        request.setRawHeader("X-Session", sSession.toLocal8Bit());
    }
    SecureRequest(request, m_nRequestTimeoutMs);
    if (eMethod == Method::Post && options.vHeaders.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    }
    for (const QPair<QByteArray, QByteArray>& header : options.vHeaders) {
        request.setRawHeader(header.first, header.second);
    }

    // The access manager lives in the calling thread for this call only.
    QPointer<QNetworkAccessManager> pManager = new QNetworkAccessManager;
    RegisterNetworkAccessManager(pManager);
    QPointer<QNetworkReply> pReply =
        eMethod == Method::Get ? pManager->get(request) : pManager->post(request, postBody);
    LimitReplySize(pReply, options.nMaxReplyBytes);
    if (m_RequestStarted) {
        m_RequestStarted(pManager, pReply);
    }
    WaitForReply(pManager, pReply, static_cast<int>(options.eProgress), options.pCancel,
                 options.eProgress == Progress::None ? WholeRequestLimit(m_nRequestTimeoutMs) : 0);
    QString sError;
    const int nStatus = ReadReply(pReply, body, sError);
    t_sLastError = Redacted(FailureText(pReply, nStatus, sError), url, sSession);
    if (nStatus != 200 && options.bReportFailure) {
        const QString sText = Redacted(sError, url, sSession);
        qDebug().noquote() << sText;
        qDebug().noquote() << Redacted(QString::fromUtf8(body), url, sSession);
        xgm::DebugPrintf("QMarketplaceManager::%s request returned with : %.900s", options.pCallName,
                         sText.toUtf8().constData());
    }
    delete pManager.data();  // and the reply with it
    return nStatus;
}

int QMarketplaceManager::sync_CallGetAPI(const QString& sAppCode, const QString& sSession, const QString& sUrl,
                                         QByteArray& body)
{
    CallOptions options;
    options.pCallName = "sync_CallGetAPI";
    return Call(Method::Get, sAppCode, sSession, sUrl, QByteArray(), options, body);
}

int QMarketplaceManager::sync_CallGetAPIWithProgress(const QString& sAppCode, const QString& sSession,
                                                     const QString& sUrl, QByteArray& body)
{
    CallOptions options;
    options.pCallName = "sync_CallGetAPI";
    options.eProgress = Progress::Download;
    options.nMaxReplyBytes = kDownloadReplyLimit;
    return Call(Method::Get, sAppCode, sSession, sUrl, QByteArray(), options, body);
}

int QMarketplaceManager::sync_CallPostAPI(const QString& sAppCode, const QString& sSession, const QString& sUrl,
                                          const QMap<QString, QString>& form, QByteArray& body)
{
    CallOptions options;
    options.pCallName = "sync_CallPostAPI";
    return Call(Method::Post, sAppCode, sSession, sUrl, FormBody(form), options, body);
}

int QMarketplaceManager::sync_PostRaw(const QString& sUrl, const QList<QPair<QByteArray, QByteArray>>& vHeaders,
                                      const QByteArray& postBody, int nTimeoutMs, QByteArray& body)
{
    body.clear();
    QNetworkRequest request{QUrl(sUrl)};
    for (const QPair<QByteArray, QByteArray>& header : vHeaders) {
        request.setRawHeader(header.first, header.second);
    }
    SecureRequest(request, nTimeoutMs);
    QPointer<QNetworkAccessManager> pManager = new QNetworkAccessManager;
    if (QMarketplaceManager* pClient = s_pMadeManager.load()) {
        pClient->RegisterNetworkAccessManager(pManager);
    }
    QPointer<QNetworkReply> pReply = pManager->post(request, postBody);
    LimitReplySize(pReply, kJsonReplyLimit);
    WaitForReply(pManager, pReply, 0, nullptr, WholeRequestLimit(nTimeoutMs));
    t_bLastPostFinished = pReply.isNull() || pReply->isFinished();
    QString sError;
    const int nStatus = ReadReply(pReply, body, sError);
    t_sLastError = FailureText(pReply, nStatus, sError);
    delete pManager.data();
    return nStatus;
}

void QMarketplaceManager::LimitReplySize(QNetworkReply* pReply, qint64 nMaxBytes)
{
    if (pReply == nullptr || nMaxBytes <= 0) {
        return;
    }
    pReply->setProperty(kLimitProperty, nMaxBytes);
    // A declared length over the limit is refused before its body comes;
    // otherwise the bytes are counted as they come.
    QObject::connect(pReply, &QNetworkReply::metaDataChanged, pReply, [pReply, nMaxBytes] {
        bool bKnown = false;
        const qint64 nDeclared = pReply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&bKnown);
        if (bKnown && nDeclared > nMaxBytes) {
            Refuse(pReply, nMaxBytes);
        }
    });
    QObject::connect(pReply, &QNetworkReply::downloadProgress, pReply, [pReply, nMaxBytes](qint64 nDone, qint64) {
        if (nDone > nMaxBytes) {
            Refuse(pReply, nMaxBytes);
        }
    });
    QObject::connect(pReply, &QIODevice::readyRead, pReply, [pReply, nMaxBytes] {
        if (pReply->bytesAvailable() > nMaxBytes) {
            Refuse(pReply, nMaxBytes);
        }
    });
}

QString QMarketplaceManager::ReplyRefusal(QNetworkReply* pReply)
{
    if (pReply == nullptr) {
        return QString();
    }
    // A reply that came whole before any count saw it is held to the limit
    // here.
    bool bLimited = false;
    const qint64 nMaxBytes = pReply->property(kLimitProperty).toLongLong(&bLimited);
    if (bLimited && pReply->property(kRefusedProperty).toString().isEmpty() && pReply->isOpen() &&
        pReply->bytesAvailable() > nMaxBytes) {
        Refuse(pReply, nMaxBytes);
    }
    return pReply->property(kRefusedProperty).toString();
}

QString QMarketplaceManager::GetLastRequestError()
{
    return t_sLastError;
}

bool QMarketplaceManager::LastPostReplyFinished()
{
    return t_bLastPostFinished;
}

void QMarketplaceManager::RequestAnonymousSession()
{
    if (m_pSessionReply != nullptr) {
        return;
    }
    if (m_pSessionManager == nullptr) {
        m_pSessionManager = new QNetworkAccessManager(this);
        RegisterNetworkAccessManager(m_pSessionManager);
    }
    const QUrl url(m_sApiUrlHttp + QStringLiteral("/API/v1/Session"));
    QNetworkRequest request(url);
    request.setRawHeader("X-AFC", m_sAppCode.toLocal8Bit());  // no session yet
    SecureRequest(request, m_nRequestTimeoutMs);
    m_bSessionReplaced = false;
    QNetworkReply* pReply = m_pSessionManager->get(request);
    m_pSessionReply = pReply;
    LimitReplySize(pReply, kJsonReplyLimit);
    auto* pDeadline = new QTimer(pReply);
    pDeadline->setSingleShot(true);
    connect(pDeadline, &QTimer::timeout, pReply, [pReply] {
        if (pReply->isRunning()) {
            pReply->abort();
        }
    });
    pDeadline->start(WholeRequestLimit(m_nRequestTimeoutMs));
    connect(pReply, &QNetworkReply::finished, this, [this, pReply, url] {
        QByteArray body;
        QString sError;
        const int nStatus = ReadReply(pReply, body, sError);
        if (nStatus == 200) {
            if (!m_bSessionReplaced) {
                m_sSession = GetJsonValue(QString::fromUtf8(body), QStringLiteral("SESSION"));
            }
        } else {
            // No anonymous session: requests go without "X-Session".
            const QString sText = Redacted(sError, url, QString());
            qDebug().noquote() << sText;
            xgm::DebugPrintf("QMarketplaceManager::NewSession request returned with : %.900s",
                             sText.toUtf8().constData());
        }
        m_pSessionReply = nullptr;
        pReply->deleteLater();
        emit anonymousSessionRequestFinished();
    });
}

QString QMarketplaceManager::NewSession()
{
    QByteArray body;
    if (sync_CallGetAPI(m_sAppCode, QString(), m_sApiUrlHttp + QStringLiteral("/API/v1/Session"), body) != 200) {
        return QString();
    }
    return GetJsonValue(QString::fromUtf8(body), QStringLiteral("SESSION"));
}

bool QMarketplaceManager::ValidateSession(const QString& sSession, const QString& sSecureSession)
{
    const QString sUrl = m_sApiUrlHttp + QStringLiteral("/API/v1/Session/Valid?session=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(sSession)) +
                         QStringLiteral("&secure_session=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(sSecureSession));
    QByteArray body;
    CallOptions options;
    options.bSendSession = false;
    options.bReportFailure = false;
    options.pCallName = "ValidateSession";
    const int nStatus = Call(Method::Get, m_sAppCode, sSession, sUrl, QByteArray(), options, body);
    if (body.isEmpty() || nStatus != 200) {
        return false;
    }
    const QString sText = QString::fromUtf8(body);
    return GetJsonValue(sText, QStringLiteral("IS_VALID")) == QLatin1String("true") &&
           GetJsonValue(sText, QStringLiteral("IS_SECURE_VALID")) == QLatin1String("true");
}

}  // namespace kelGA

// The macros end with this file, which may share a unity batch.
#undef FENNIC_MEMBER_API_URL
#undef FENNIC_MEMBER_API_URL_HTTP
#undef FENNIC_LIBRARY_SERVICE_URL
#undef FENNIC_COMMUNITY_WEBSITE_URL
#undef FENNIC_BETA_MEMBER_API_URL
#undef FENNIC_BETA_MEMBER_API_URL_HTTP
#undef FENNIC_BETA_LIBRARY_SERVICE_URL
#undef FENNIC_BETA_COMMUNITY_WEBSITE_URL
