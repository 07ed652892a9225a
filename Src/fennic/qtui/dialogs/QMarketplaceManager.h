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
// or later, and gives up after a time limit (status 0). Failures go to the
// debug output with any session taken out of the addresses.
//
// Made on the UI thread at start-up; the synchronous requests may also run on
// worker threads (each call makes its access manager and event loop in the
// calling thread).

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

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkProxy;
class QNetworkReply;

namespace fc {
class NetworkAccessRegistry;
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

    void SetSession(const QString& sSession) { m_sSession = sSession; }
    const QString& GetSession() const { return m_sSession; }
    const QString& GetAppCode() const { return m_sAppCode; }
    const QString& GetApiUrl() const { return m_sApiUrl; }
    const QString& GetApiUrlHttp() const { return m_sApiUrlHttp; }
    const QString& GetLibraryServiceUrl() const { return m_sLibraryServiceUrl; }
    const QString& GetWebsiteUrl() const { return m_sWebsiteUrl; }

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

signals:
    void signalThumbnailDownloaded();

public slots:
    // Fills nothing: the proxy counts as not authorised and the main window
    // shows its proxy banner. Runs on the thread of the manager that asked.
    void askAndFillProxyAuthentication(const QNetworkProxy& proxy, QAuthenticator* pAuthenticator);
    void networkAccessManagerDestroyed(QObject* pManager);
    void networkAccessManagerDestroyed();

private:
    QMarketplaceManager();
    enum class Method { Get, Post };
    int Call(Method eMethod, const QString& sAppCode, const QString& sSession, const QString& sUrl,
             const QByteArray& postBody, bool bSendSession, bool bShowProgress, bool bReportFailure,
             const char* pCallName, QByteArray& body);

    QString m_sAppCode;
    QString m_sSession;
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
    std::unique_ptr<fc::NetworkAccessRegistry> m_pRegistry;
};

}  // namespace kelGA
