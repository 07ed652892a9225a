// The online services' request layer against web servers on 127.0.0.1: the
// headers and form body it sends, what it answers when no answer or no end
// comes, requests started, aborted or left without their access manager
// while one waits, verified TLS with a test authority, the log kept free of
// sessions, the system proxy text, a proxy asking for credentials, the
// registry of access managers across threads, reading JSON replies, replies
// held to a size by their kind (floods, cut replies, a bad TLS handshake),
// and the anonymous session asked for without waiting.

#include <gtest/gtest.h>

#include <QApplication>
#include <QAuthenticator>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "FennicTestUtil.h"
#include "LazyTestApplication.h"
#include "LocaleTestUtil.h"
#include "LocalHttpServer.h"
#include "platform/DebugOutput.h"
#include "qtui/dialogs/QMarketplaceManager.h"
#include "sys/SettingsLock.h"
#include "sys/fcLog.h"

namespace {

using fc::test::LocalHttpServer;
using kelGA::QMarketplaceManager;

// The harness starts this through SessionService, so a fixture test gets the application before
// any socket is opened or event processed.
QApplication* TestApplication()
{
    return fc::test::LazyTestApplication("fennic_online_tests");
}

// Reads a key or certificate from the tls folder of the test data. A file that can't be opened
// records a failure but does not stop the test: the caller goes on with empty bytes, so it has to
// check the object it builds from them.
QByteArray ReadData(const char* pName)
{
    QFile file(QString::fromUtf8(FENNIC_TEST_DATA_DIR) + QStringLiteral("/tls/") + QLatin1String(pName));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << pName;
    return file.readAll();
}

// Gives the value of the first header with this name, compared without regard to case. Splitting
// at the line feed leaves a carriage return at the end of each line, which the trimming removes. A
// missing header and one with an empty value both give an empty result; HasHeader tells the two
// apart.
QByteArray Header(const LocalHttpServer::Request& request, const char* pName)
{
    for (const QByteArray& sLine : request.sHead.split('\n')) {
        const int nColon = sLine.indexOf(':');
        // A line without a colon gives -1 and one that starts with a colon gives 0. Both are
        // passed over, so a request line such as "GET /b HTTP/1.1" is not taken for a header.
        if (nColon > 0 && sLine.left(nColon).trimmed().toLower() == QByteArray(pName).toLower()) {
            return sLine.mid(nColon + 1).trimmed();
        }
    }
    return QByteArray();
}

// Tests that a header was not sent at all must use this and not Header, since a header sent with
// an empty value would look absent there.
bool HasHeader(const LocalHttpServer::Request& request, const char* pName)
{
    for (const QByteArray& sLine : request.sHead.split('\n')) {
        const int nColon = sLine.indexOf(':');
        if (nColon > 0 && sLine.left(nColon).trimmed().toLower() == QByteArray(pName).toLower()) {
            return true;
        }
    }
    return false;
}

// The session service the manager asks once when it is made; every test
// below uses that one manager.
LocalHttpServer& SessionService()
{
    // The static pointer is filled once by the lambda, and the server is not deleted, so it keeps
    // listening for the manager until the process ends. The application has to come first, because
    // sockets and the later waiting for events rely on it.
    static LocalHttpServer* s_pServer = [] {
        TestApplication();
        auto* pServer = new LocalHttpServer;
        pServer->Answer(200, R"({"SESSION":"anonymous-17"})");
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        // Both addresses must be stored before the manager is first asked for, since it reads them
        // when it is made. The second one is given a trailing slash on purpose: the first test
        // checks that the manager has dropped it. The settings object is destroyed when the lambda
        // returns, which writes the values out.
        pSettings->setValue(QStringLiteral("OnlineServices/MemberApiUrlHttp"), pServer->Url(""));
        pSettings->setValue(QStringLiteral("OnlineServices/MemberApiUrl"), pServer->Url("/"));
        return pServer;
    }();
    return *s_pServer;
}

// Processes events until the condition holds, for at most ten seconds.
bool WaitUntil(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return condition();
}

// The order matters: the settings written by SessionService have to be in place before GetInstance
// makes the manager. After that it waits for the first session request to end, so a test starts
// with the session already there and no request of the manager's own under way. Later calls return
// almost at once.
QMarketplaceManager* Manager()
{
    SessionService();
    QMarketplaceManager* pManager = QMarketplaceManager::GetInstance();
    // Made without waiting; the anonymous session follows.
    EXPECT_TRUE(WaitUntil([pManager] { return !pManager->IsSessionRequestPending(); }));
    return pManager;
}

// Accepts connections and never answers.
class SilentServer
{
public:
    SilentServer()
    {
        // Port 0 lets the system choose a free port, so tests don't collide; Url reads the chosen
        // one back.
        EXPECT_TRUE(m_Server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_Server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* pSocket = m_Server.nextPendingConnection()) {
                m_vSockets.emplace_back(pSocket);
            }
        });
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/slow").arg(m_Server.serverPort()); }

private:
    QTcpServer m_Server;
    // Declared after the server so that it is destroyed before it. The sockets are also children
    // of the server; deleting them first takes them off its list of children, while the other
    // order would delete them twice.
    std::vector<std::unique_ptr<QTcpSocket>> m_vSockets;
};

// The tests share one manager for the whole process, so a change made by one would reach the next.
// The fixture saves the time limit and the session before each test and puts them back after it.
// Whatever else a test changes, such as the API addresses or the proxy flags, it has to restore
// itself.
class MarketplaceRequests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pManager = Manager();
        m_nTimeout = m_pManager->GetRequestTimeout();
        m_sSession = m_pManager->GetSession();
    }
    void TearDown() override
    {
        m_pManager->SetRequestTimeout(m_nTimeout);
        // A hook set by a test captures that test's local variables by reference, so it must be
        // gone before another request starts.
        m_pManager->SetRequestStartedHook(nullptr);
        m_pManager->SetSession(m_sSession);
        // The application proxy applies to the whole process; left in place it would send the next
        // test's requests to a proxy that no longer exists.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }

    QMarketplaceManager* m_pManager = nullptr;
    int m_nTimeout = 0;
    QString m_sSession;
};

TEST_F(MarketplaceRequests, MadeOnceItAsksTheSessionServiceForAnAnonymousSession)
{
    EXPECT_EQ(m_pManager->GetSession(), QStringLiteral("anonymous-17"));
    EXPECT_EQ(m_pManager->GetAppCode(), QStringLiteral("QX7TR4"));
    // The session service also answers the validations other cases ask of
    // it; the anonymous session is its first request and is asked once.
    const std::vector<LocalHttpServer::Request>& vRequests = SessionService().vRequests;
    ASSERT_FALSE(vRequests.empty());
    // Index 0 holds in any test order, because the fixture makes the manager, and with it this
    // request, before a test can ask for anything else.
    const LocalHttpServer::Request& request = vRequests[0];
    EXPECT_EQ(request.sPath, "/API/v1/Session");
    // The count stays at one although another test asks for anonymous sessions again: that test
    // points the manager at a server of its own first.
    EXPECT_EQ(std::count_if(vRequests.begin(), vRequests.end(),
                            [](const LocalHttpServer::Request& r) { return r.sPath == "/API/v1/Session"; }),
              1);
    EXPECT_EQ(Header(request, "X-AFC"), "QX7TR4");
    EXPECT_FALSE(HasHeader(request, "X-Session"));
    // The base URLs lose a trailing slash.
    EXPECT_FALSE(m_pManager->GetApiUrl().endsWith(QLatin1Char('/')));
}

// The session passed as an argument decides the header: an empty one leaves X-Session out
// altogether instead of sending it without a value, even though the manager holds a session of its
// own at that time.
TEST_F(MarketplaceRequests, GetSendsTheSessionOnlyWhenThereIsOneAndPostSendsTheFormInKeyOrder)
{
    LocalHttpServer server;
    server.Answer(200, "done");
    QByteArray body;
    EXPECT_EQ(m_pManager->sync_CallGetAPI(QStringLiteral("QX7TR4"), QString(), server.Url("/a?x=1"), body), 200);
    EXPECT_EQ(body, "done");
    EXPECT_EQ(m_pManager->sync_CallGetAPI(QStringLiteral("QX7TR4"), QStringLiteral("s-9"), server.Url("/b"), body),
              200);
    QMap<QString, QString> form;
    // Inserted as b, then a, so the expected body "a=x%20y&b=2" shows the key order of the map and
    // not the order of insertion. The space has to become %20 and not a plus sign. An empty form
    // gives an empty body but is still sent as a POST.
    form.insert(QStringLiteral("b"), QStringLiteral("2"));
    form.insert(QStringLiteral("a"), QStringLiteral("x y"));
    EXPECT_EQ(m_pManager->sync_CallPostAPI(QStringLiteral("QX7TR4"), QString(), server.Url("/c"), form, body), 200);
    EXPECT_EQ(m_pManager->sync_CallPostAPI(QStringLiteral("QX7TR4"), QString(), server.Url("/d"), {}, body), 200);

    ASSERT_EQ(server.vRequests.size(), 4u);
    EXPECT_EQ(server.vRequests[0].sMethod, "GET");
    EXPECT_EQ(server.vRequests[0].sPath, "/a?x=1");
    EXPECT_EQ(Header(server.vRequests[0], "X-AFC"), "QX7TR4");
    EXPECT_FALSE(HasHeader(server.vRequests[0], "X-Session"));
    EXPECT_EQ(Header(server.vRequests[1], "X-Session"), "s-9");
    EXPECT_EQ(server.vRequests[2].sMethod, "POST");
    EXPECT_EQ(server.vRequests[2].sBody, "a=x%20y&b=2");
    EXPECT_EQ(Header(server.vRequests[2], "Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(server.vRequests[3].sBody, "");
}

TEST_F(MarketplaceRequests, NoAnswerGivesZeroAndASilentServerGivesZeroAfterTheTimeLimit)
{
    LocalHttpServer closing;
    closing.Answer(0, QByteArray());  // closes without an answer
    // The old content shows that a failed call empties the buffer; a caller that reused it would
    // otherwise take the previous reply for the new one.
    QByteArray body = "old";
    EXPECT_EQ(m_pManager->sync_CallGetAPI(m_pManager->GetAppCode(), QString(), closing.Url("/x"), body), 0);
    EXPECT_TRUE(body.isEmpty());

    LocalHttpServer failing;
    failing.Answer(404, "missing");
    // An error status is still an answer: the call returns 404 together with the server's text.
    // Zero is kept for the cases where no usable answer came.
    EXPECT_EQ(m_pManager->sync_CallGetAPI(m_pManager->GetAppCode(), QString(), failing.Url("/x"), body), 404);
    EXPECT_EQ(body, "missing");

    // A refused connection.
    QTcpServer probe;
    // Listening and closing again yields a port that was free a moment ago, so the connection is
    // refused there without fixing a port number in the test.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 nPort = probe.serverPort();
    probe.close();
    EXPECT_EQ(m_pManager->sync_CallGetAPI(m_pManager->GetAppCode(), QString(),
                                          QStringLiteral("http://127.0.0.1:%1/").arg(nPort), body),
              0);

    SilentServer silent;
    m_pManager->SetRequestTimeout(300);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(m_pManager->sync_CallGetAPI(m_pManager->GetAppCode(), QString(), silent.Url(), body), 0);
    // The lower bound shows that the call really waited for its limit. It lies 50 ms below the 300
    // ms set, because a timer may fire slightly early.
    EXPECT_GE(clock.elapsed(), 250);
}

TEST_F(MarketplaceRequests, ASecondRequestAnAbortAndALostAccessManagerWhileOneWaitsEndCleanly)
{
    SilentServer silent;
    LocalHttpServer quick;
    quick.Answer(200, "inner");
    // Far longer than the test needs, so that a result of 0 below comes from the abort or the lost
    // access manager and not from the time limit.
    m_pManager->SetRequestTimeout(20000);

    // A second request runs while the first waits; the first then ends by
    // its abort.
    std::vector<std::pair<QPointer<QNetworkAccessManager>, QPointer<QNetworkReply>>> vStarted;
    // The guarded pointers turn null when their objects are destroyed, so the test can look at
    // them after the calls have ended without touching freed memory. Entry 0 belongs to the outer
    // call and entry 1 to the inner one, in the order they started.
    m_pManager->SetRequestStartedHook(
        [&](QNetworkAccessManager* pManager, QNetworkReply* pReply) { vStarted.emplace_back(pManager, pReply); });
    int nInner = -1;
    QByteArray innerBody;
    // The timer can fire only while the outer call is waiting in its event loop, so the inner call
    // runs nested inside it. The inner one must finish with its own status and body, 200 and
    // "inner", before the outer one is aborted and returns 0.
    QTimer::singleShot(50, [&] {
        nInner = m_pManager->sync_CallGetAPI(m_pManager->GetAppCode(), QString(), quick.Url("/inner"), innerBody);
        ASSERT_FALSE(vStarted.empty());
        if (vStarted[0].second != nullptr) {
            vStarted[0].second->abort();
        }
    });
    QByteArray body;
    EXPECT_EQ(m_pManager->sync_CallGetAPI(m_pManager->GetAppCode(), QString(), silent.Url(), body), 0);
    EXPECT_EQ(nInner, 200);
    EXPECT_EQ(innerBody, "inner");
    ASSERT_EQ(vStarted.size(), 2u);
    EXPECT_TRUE(vStarted[0].first.isNull());  // the call's access manager is gone with the call
    EXPECT_TRUE(vStarted[1].first.isNull());

    // The access manager destroyed under a waiting call.
    vStarted.clear();
    // Deletes the access manager from within the event loop of the call that uses it. The call
    // must not touch the manager or its reply afterwards, and has to report 0 with an empty body
    // like any other request without an answer.
    QTimer::singleShot(50, [&] {
        ASSERT_FALSE(vStarted.empty());
        delete vStarted[0].first.data();
    });
    // Taken before the call, so the comparison after it shows that the registry drops an entry
    // also when the access manager is destroyed early by someone else.
    const int nRegistered = m_pManager->GetRegisteredCount();
    EXPECT_EQ(m_pManager->sync_CallGetAPI(m_pManager->GetAppCode(), QString(), silent.Url(), body), 0);
    EXPECT_TRUE(body.isEmpty());
    EXPECT_EQ(m_pManager->GetRegisteredCount(), nRegistered);  // listed for the call, gone with it
}

TEST_F(MarketplaceRequests, TlsIsVerifiedAndAnUntrustedServerIsSentNothing)
{
    if (!QSslSocket::supportsSsl()) {
        GTEST_SKIP() << "needs TLS support";
    }
    const QSslCertificate certificate(ReadData("server.pem"), QSsl::Pem);
    const QSslKey key(ReadData("server.key"), QSsl::Rsa, QSsl::Pem);
    ASSERT_FALSE(certificate.isNull());
    LocalHttpServer server(certificate, key);
    server.Answer(200, "secure");
    QByteArray body;
    // The authority that signed the test certificate is not known yet, so the handshake fails. The
    // headers would follow only after a handshake that succeeded, which is why the server has no
    // request on record and the session "s-1" has not left the client.
    EXPECT_EQ(m_pManager->sync_CallGetAPI(m_pManager->GetAppCode(), QStringLiteral("s-1"), server.Url("/t"), body), 0);
    EXPECT_TRUE(server.vRequests.empty());

    // With the test authority trusted the same request goes through.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    // Adds the test authority to the ones already trusted. The default configuration is used by
    // connections made later, so it takes effect for the next call, which brings its own access
    // manager.
    trusting.setCaCertificates(trusting.caCertificates() << QSslCertificate(ReadData("ca.pem"), QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(trusting);
    const int nStatus =
        m_pManager->sync_CallGetAPI(m_pManager->GetAppCode(), QStringLiteral("s-1"), server.Url("/t"), body);
    // Put back straight after the call and before any check, so that the extra authority does not
    // stay trusted for other tests when an assertion ends this one.
    QSslConfiguration::setDefaultConfiguration(before);
    EXPECT_EQ(nStatus, 200);
    EXPECT_EQ(body, "secure");
    ASSERT_EQ(server.vRequests.size(), 1u);
    EXPECT_EQ(Header(server.vRequests[0], "X-Session"), "s-1");
}

TEST_F(MarketplaceRequests, AFailureIsLoggedWithoutTheSession)
{
    LocalHttpServer server;
    // The session appears in three places a log line could copy: the request header, the query of
    // the address and this reply text.
    server.Answer(500, "no luck for secret-session-42");
    QStringList vMessages;
    // A message handler is a plain function pointer, so its lambda can't capture the list; the
    // static pointer carries it there. The previous handler has to be back before the list goes
    // out of scope.
    static QStringList* s_pMessages = nullptr;
    s_pMessages = &vMessages;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& sText) { s_pMessages->append(sText); });
    xgm::DebugOutputCapture debug;
    QByteArray body;
    const int nStatus = m_pManager->sync_CallGetAPI(
        m_pManager->GetAppCode(), QStringLiteral("secret-session-42"),
        server.Url("/API/v1/Member?session=secret-session-42&secure_session=other-secret"), body);
    qInstallMessageHandler(previous);
    EXPECT_EQ(nStatus, 500);
    const QString sAll = vMessages.join(QLatin1Char('\n')) + QString::fromStdString(debug.Text());
    EXPECT_TRUE(QString::fromStdString(debug.Text()).contains(
        QStringLiteral("QMarketplaceManager::sync_CallGetAPI request returned with : ")))
        << debug.Text();
    EXPECT_FALSE(sAll.contains(QStringLiteral("secret-session-42"))) << sAll.toStdString();
    EXPECT_FALSE(sAll.contains(QStringLiteral("other-secret"))) << sAll.toStdString();
    // The path must remain in the log, so leaving out the whole address would not pass: only the
    // values of the two session parameters may go.
    EXPECT_TRUE(sAll.contains(QStringLiteral("/API/v1/Member"))) << sAll.toStdString();
    std::string sHistory;
    fcLog::GetHistory(sHistory);
    EXPECT_EQ(sHistory.find("secret-session-42"), std::string::npos);
}

// Accepted is exactly one host, one colon and a numeric port. A list per protocol, a second colon,
// a missing port or a word as the port leaves no proxy at all, instead of a half-filled one.
TEST_F(MarketplaceRequests, OnlyAHostWithAPortNamesTheSystemProxy)
{
    struct Case
    {
        const char* pText;
        const char* pHost;
        int nPort;
    };
    const Case vCases[] = {
        {"proxy.lan:8080", "proxy.lan", 8080},
        {"http=a:1;https=b:2", "", 0},
        {"proxy.lan", "", 0},
        {"", "", 0},
        {"proxy.lan:80:90", "", 0},
        {"proxy.lan:http", "", 0},
    };
    for (const Case& c : vCases) {
        // Host and port are cleared so that a row can't pass on what the row before it left. The
        // configured flag is not reset by name here, so the second row, which follows the accepted
        // one, also checks that it returns to false.
        m_pManager->SetProxyHost(QString());
        m_pManager->SetProxyPort(0);
        m_pManager->ReadSystemProxy(QLatin1String(c.pText));
        EXPECT_EQ(m_pManager->GetProxyHost(), QLatin1String(c.pHost)) << c.pText;
        EXPECT_EQ(m_pManager->GetProxyPort(), c.nPort) << c.pText;
        EXPECT_EQ(m_pManager->IsProxyConfigured(), c.nPort != 0) << c.pText;
        EXPECT_EQ(QNetworkProxy::applicationProxy().hostName(), QLatin1String(c.pHost)) << c.pText;
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }
    // The fixture does not restore the manager's own proxy fields, so they are put back here.
    m_pManager->SetProxyHost(QString());
    m_pManager->SetProxyConfigured(false);

    fc::test::ScopedEnvironment variable("http_proxy", "http://cache.lan:3128/");
    // The scheme and the trailing slash are taken off the variable's value, which leaves the host
    // and port form that ReadSystemProxy accepts.
    EXPECT_EQ(QMarketplaceManager::SystemProxyText(), QStringLiteral("cache.lan:3128"));
}

TEST_F(MarketplaceRequests, AProxyAskingForCredentialsGetsNoneAndTheProxyCountsAsNotAuthorised)
{
    // The fake proxy asks every request for credentials.
    LocalHttpServer proxy;
    proxy.rawAnswer = [](const LocalHttpServer::Request&) -> QByteArray {
        return "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"lan\"\r\n"
               "Content-Length: 0\r\nConnection: close\r\n\r\n";
    };
    const QUrl proxyUrl(proxy.Url("/"));
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, proxyUrl.host(), static_cast<quint16>(proxyUrl.port())));
    // Set to true first, so that the false expected below can only come from the proxy's demand
    // for credentials.
    m_pManager->SetProxyAuthorized(true);
    QByteArray body;
    // The host name does not have to exist: for plain HTTP the client hands the whole address to
    // the proxy, and looking it up would be the proxy's task.
    const int nStatus = m_pManager->sync_CallGetAPI(m_pManager->GetAppCode(), QString(),
                                                    QStringLiteral("http://assets.fennic-proxy-test.example/x"), body);
    EXPECT_NE(nStatus, 200);
    EXPECT_FALSE(m_pManager->IsProxyAuthorized());
    ASSERT_GE(proxy.vRequests.size(), 1u);
    for (const LocalHttpServer::Request& request : proxy.vRequests) {
        EXPECT_FALSE(HasHeader(request, "Proxy-Authorization"));
    }
    // No window may be left asking the user for a name and password.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Asked directly, the authenticator stays empty.
    QNetworkAccessManager manager;
    // Registering is what ties the access manager to the handler for proxy credentials. Emitting
    // the signal by hand then reaches that handler without any network, and an authenticator left
    // empty means that no credentials are offered.
    m_pManager->RegisterNetworkAccessManager(&manager);
    m_pManager->SetProxyAuthorized(true);
    QAuthenticator authenticator;
    emit manager.proxyAuthenticationRequired(QNetworkProxy(), &authenticator);
    EXPECT_TRUE(authenticator.user().isEmpty());
    EXPECT_TRUE(authenticator.password().isEmpty());
    EXPECT_FALSE(m_pManager->IsProxyAuthorized());
    // The manager outlives this test and the fixture does not restore this flag.
    m_pManager->SetProxyAuthorized(true);
}

// Four threads each register and destroy 250 access managers, 1000 in all, against one registry. A
// registration or removal lost between threads would show as a different count at the end.
TEST_F(MarketplaceRequests, AccessManagersMadeAndDestroyedOnFourThreadsLeaveTheRegistryAsItWas)
{
    const int nBefore = m_pManager->GetRegisteredCount();
    std::vector<std::thread> vThreads;
    for (int t = 0; t < 4; ++t) {
        vThreads.emplace_back([this] {
            for (int i = 0; i < 250; ++i) {
                auto pManager = std::make_unique<QNetworkAccessManager>();
                m_pManager->RegisterNetworkAccessManager(pManager.get());
            }
        });
    }
    for (std::thread& thread : vThreads) {
        thread.join();
    }
    EXPECT_EQ(m_pManager->GetRegisteredCount(), nBefore);

    // The same on one thread, step by step: one real access manager adds one entry, a null pointer
    // adds none, and deleting the object removes its entry without a call to unregister it.
    auto* pKept = new QNetworkAccessManager;
    m_pManager->RegisterNetworkAccessManager(pKept);
    m_pManager->RegisterNetworkAccessManager(nullptr);
    EXPECT_EQ(m_pManager->GetRegisteredCount(), nBefore + 1);
    delete pKept;
    EXPECT_EQ(m_pManager->GetRegisteredCount(), nBefore);
}

// Both flags have to be true, as JSON booleans or as the text "true", and the status has to be
// 200. The last row has a perfect body but status 500 and is refused, so the body alone does not
// decide.
TEST_F(MarketplaceRequests, ValidateSessionNeedsTwoTruesInAnAnswerAndSendsNoSessionHeader)
{
    struct Case
    {
        int nStatus;
        const char* pBody;
        bool bValid;
    };
    const Case vCases[] = {
        {200, R"({"IS_VALID":true,"IS_SECURE_VALID":true})", true},
        {200, R"({"IS_VALID":"true","IS_SECURE_VALID":"true"})", true},
        {200, R"({"IS_VALID":true,"IS_SECURE_VALID":false})", false},
        {200, R"({"IS_VALID":true})", false},
        {200, "", false},
        {200, "<html>true</html>", false},
        {500, R"({"IS_VALID":true,"IS_SECURE_VALID":true})", false},
    };
    for (const Case& c : vCases) {
        // The service's address is read when the manager is made: the
        // session service's server answers.
        SessionService().Answer(c.nStatus, c.pBody);
        // The shared server keeps the requests of the whole run, so the test counts from here and
        // looks at the newest entry.
        const size_t nBefore = SessionService().vRequests.size();
        EXPECT_EQ(m_pManager->ValidateSession(QStringLiteral("s 1"), QStringLiteral("s&2")), c.bValid) << c.pBody;
        ASSERT_EQ(SessionService().vRequests.size(), nBefore + 1);
        const LocalHttpServer::Request& request = SessionService().vRequests.back();
        // The values are percent-encoded: the space of "s 1" becomes %20 and the ampersand of
        // "s&2" becomes %26. Unencoded, that ampersand would end the parameter and start another
        // one.
        EXPECT_EQ(request.sPath, "/API/v1/Session/Valid?session=s%201&secure_session=s%262");
        EXPECT_FALSE(HasHeader(request, "X-Session"));
        EXPECT_EQ(Header(request, "X-AFC"), "QX7TR4");
    }
    // The shared server goes on serving other tests, so its usual answer is put back.
    SessionService().Answer(200, R"({"SESSION":"anonymous-17"})");
}

// A server on 127.0.0.1 that answers each connection with fixed bytes and
// closes it: a reply cut short, a flood, or bytes that are not TLS.
class RawServer
{
public:
    explicit RawServer(QByteArray sAnswer) : m_sAnswer(std::move(sAnswer))
    {
        EXPECT_TRUE(m_Server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_Server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* pSocket = m_Server.nextPendingConnection()) {
                // The socket is deleted later and not at once, because the signal comes from the
                // socket itself.
                QObject::connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
                QObject::connect(pSocket, &QTcpSocket::readyRead, pSocket, [this, pSocket] {
                    pSocket->readAll();
                    // A request may arrive in several pieces, each raising this signal; the mark
                    // on the socket makes sure the answer is written once per connection.
                    if (!pSocket->property("answered").toBool()) {
                        pSocket->setProperty("answered", true);
                        ++nConnections;
                        pSocket->write(m_sAnswer);
                        // Closes only after the bytes still waiting have been written, so a reply
                        // of nine megabytes is sent whole before the end.
                        pSocket->disconnectFromHost();
                    }
                });
            }
        });
    }
    // The scheme changes only the address. The server speaks plain text in either case, so a
    // client told "https" gets an HTTP reply to its handshake.
    QString Url(const char* pScheme = "http") const
    {
        return QStringLiteral("%1://127.0.0.1:%2/x").arg(QLatin1String(pScheme)).arg(m_Server.serverPort());
    }
    int nConnections = 0;

private:
    QByteArray m_sAnswer;
    QTcpServer m_Server;
};

// The argument is either empty or whole header lines, each with its own line end, because the next
// header follows directly. With an empty argument the reply has no declared length, and its end is
// the closing of the connection.
QByteArray Head(const char* pHead)
{
    return QByteArray("HTTP/1.1 200 OK\r\n") + pHead + "Connection: close\r\n\r\n";
}

// Each reply is read up to the size its kind may have: a JSON reply to 8 MB,
// a downloaded file to 256 MB and to the length its server declares. More is
// refused with a message, and nothing of it is handed on; a reply cut short
// or a handshake that is not TLS is no answer either.
TEST_F(MarketplaceRequests, RepliesBeyondTheirKindsSizeOrCutShortAreRefusedWithAMessage)
{
    // Chosen to lie between the two limits: above 8 MB and below 256 MB. The same bytes are
    // therefore refused as a JSON reply and accepted as a download.
    const QByteArray sNineMegabytes(9 * 1024 * 1024, 'x');
    struct Case
    {
        const char* pName;
        bool bDownload;
        QByteArray sAnswer;
        const char* pScheme;
        int nStatus;
        const char* pError;  // in the last request error
    };
    // The two rows with an excessive length send just a few bytes, so the refusal has to come from
    // the declared length; counting received bytes would see only a short reply. The cut reply
    // declares 1000 bytes and sends 11. An empty error text in a failing row means that some
    // message is required but its wording is left open.
    const Case vCases[] = {
        {"json within its limit", false, Head("Content-Length: 2\r\n") + "{}", "http", 200, ""},
        {"json flood without a length", false, Head("") + sNineMegabytes, "http", 0, "larger than 8 MB"},
        {"json declaring more than it may", false, Head("Content-Length: 104857600\r\n") + "{", "http", 0,
         "larger than 8 MB"},
        {"a download of nine megabytes", true, Head("Content-Length: 9437184\r\n") + sNineMegabytes, "http", 200,
         ""},
        {"a download declaring 300 MB", true, Head("Content-Length: 314572800\r\n") + "solid", "http", 0,
         "larger than 256 MB"},
        {"a reply cut short", false, Head("Content-Length: 1000\r\n") + "{\"SESSION\":", "http", 0, ""},
        {"a handshake that is not TLS", false, Head("Content-Length: 2\r\n") + "{}", "https", 0, ""},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        RawServer server(c.sAnswer);
        // The length of the log before the call. Two rows expect the same text about 8 MB, so the
        // search below starts here and can't find the message of an earlier row.
        const size_t nLog = [] {
            std::string sHistory;
            fcLog::GetHistory(sHistory);
            return sHistory.size();
        }();
        QByteArray body = "old";
        const QString sUrl = server.Url(c.pScheme);
        const int nStatus =
            c.bDownload ? m_pManager->sync_CallGetAPIWithProgress(m_pManager->GetAppCode(), QString(), sUrl, body)
                        : m_pManager->sync_CallGetAPI(m_pManager->GetAppCode(), QString(), sUrl, body);
        EXPECT_EQ(nStatus, c.nStatus);
        const QString sError = QMarketplaceManager::GetLastRequestError();
        if (c.nStatus == 200) {
            EXPECT_EQ(body.size(), c.bDownload ? sNineMegabytes.size() : 2);
            // The nine-megabyte download follows two refusals, so an empty error here also shows
            // that a successful call clears the last message.
            EXPECT_TRUE(sError.isEmpty()) << sError.toStdString();
        } else {
            EXPECT_TRUE(body.isEmpty()) << body.left(40).constData();
            EXPECT_FALSE(sError.isEmpty());
            EXPECT_TRUE(sError.contains(QLatin1String(c.pError))) << sError.toStdString();
        }
        if (*c.pError != '\0') {
            std::string sHistory;
            fcLog::GetHistory(sHistory);
            EXPECT_NE(sHistory.find(c.pError, nLog), std::string::npos) << "the refusal is logged";
        }
    }
}

// The session asked for when the manager is made does not hold the caller:
// the request is on its way when the call returns, the session comes when
// the service answers, and a session set meanwhile wins.
TEST_F(MarketplaceRequests, TheAnonymousSessionIsAskedForWithoutWaitingAndASessionSetMeanwhileWins)
{
    // Kept so that the addresses can be put back at the end; the fixture does not save them.
    const QString sApi = m_pManager->GetApiUrl();
    const QString sApiHttp = m_pManager->GetApiUrlHttp();
    struct Case
    {
        const char* pName;
        bool bStall;
        const char* pSetMeanwhile;  // null: none
        const char* pSession;       // after the request ended
    };
    const Case vCases[] = {
        {"answered", false, nullptr, "anon-5"},
        {"a session set meanwhile", false, "member-7", "member-7"},
        {"a stalled service", true, nullptr, ""},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        LocalHttpServer service;
        service.Answer(200, R"({"SESSION":"anon-5"})");
        bool bRelease = !c.bStall;
        // While this returns true the server keeps its answer back. In the stalled row that lasts
        // for the whole row, so only the 300 ms limit can end the request; the other rows get 20
        // seconds so that the limit plays no part.
        service.holdAnswer = [&bRelease](const LocalHttpServer::Request&) { return !bRelease; };
        // Only the second address changes. The request for a session goes there, which the count
        // of one request on this server confirms.
        m_pManager->SetApiUrls(sApi, service.Url(""));
        m_pManager->SetSession(QString());
        m_pManager->SetRequestTimeout(c.bStall ? 300 : 20000);
        // Set up before the request so that the signal can't be missed.
        QSignalSpy finished(m_pManager, &QMarketplaceManager::anonymousSessionRequestFinished);
        m_pManager->RequestAnonymousSession();
        // No events have been processed since the request was made, so it has to be still pending
        // and the session still empty. A version that waited inside the call would fail here.
        EXPECT_TRUE(m_pManager->IsSessionRequestPending());
        EXPECT_TRUE(m_pManager->GetSession().isEmpty());
        if (c.pSetMeanwhile != nullptr) {
            // Set while the request is on its way. The server still answers with "anon-5", and the
            // expected "member-7" shows that the late answer does not replace a session that is
            // already there.
            m_pManager->SetSession(QLatin1String(c.pSetMeanwhile));
        }
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_FALSE(m_pManager->IsSessionRequestPending());
        EXPECT_EQ(m_pManager->GetSession(), QLatin1String(c.pSession));
        // Holds for the stalled row too: its request did arrive, only the answer was kept back.
        ASSERT_EQ(service.vRequests.size(), 1u);
        EXPECT_EQ(service.vRequests[0].sPath, "/API/v1/Session");
        EXPECT_FALSE(HasHeader(service.vRequests[0], "X-Session"));
    }
    m_pManager->SetApiUrls(sApi, sApiHttp);
}

// The client's four base URLs come from the production or the beta set as the
// main window's beta switch asks, each from its own setting with the built-in
// server as default, a trailing slash dropped; the two sets never mix.
TEST(MarketplaceBaseUrls, TheBetaSwitchChoosesTheBetaSetOfAllFourUrls)
{
    const char* const vKeys[] = {"MemberApiUrl",     "MemberApiUrlHttp",     "LibraryServiceUrl",     "WebsiteUrl",
                                 "BetaMemberApiUrl", "BetaMemberApiUrlHttp", "BetaLibraryServiceUrl", "BetaWebsiteUrl"};
    // Removes the keys of both sets, so the defaults can be seen. This includes the two that
    // SessionService stores; a manager already made is not affected, because it read them when it
    // was made.
    const auto clear = [&] {
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        for (const char* pKey : vKeys) {
            pSettings->remove(QStringLiteral("OnlineServices/") + QLatin1String(pKey));
        }
    };
    const auto urls = [](bool bBeta) {
        const QMarketplaceManager::BaseUrls u = QMarketplaceManager::ReadBaseUrls(bBeta);
        return QStringList{u.sApiUrl, u.sApiUrlHttp, u.sLibraryServiceUrl, u.sWebsiteUrl};
    };
    clear();
    EXPECT_EQ(urls(false), (QStringList{"https://api.fennic.example", "http://api.fennic.example",
                                        "http://library.fennic.example", "https://community.fennic.example"}));
    EXPECT_EQ(urls(true), (QStringList{"https://beta-api.fennic.example", "http://beta-api.fennic.example",
                                       "http://beta-library.fennic.example", "https://beta-community.fennic.example"}));
    {
        // The inner block destroys this settings object, and so writes the values out, before
        // ReadBaseUrls looks for them.
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        pSettings->setValue(QStringLiteral("OnlineServices/MemberApiUrl"), QStringLiteral("https://prod.test/"));
        pSettings->setValue(QStringLiteral("OnlineServices/BetaMemberApiUrl"), QStringLiteral("https://beta.test//"));
        pSettings->setValue(QStringLiteral("OnlineServices/BetaWebsiteUrl"), QStringLiteral("https://beta-site.test"));
    }
    // Only the address with a setting in this set changes; the other three keep their defaults,
    // and neither of the two beta values shows up here.
    EXPECT_EQ(urls(false), (QStringList{"https://prod.test", "http://api.fennic.example", "http://library.fennic.example",
                                        "https://community.fennic.example"}));
    EXPECT_EQ(urls(true), (QStringList{"https://beta.test", "http://beta-api.fennic.example",
                                       "http://beta-library.fennic.example", "https://beta-site.test"}));
    clear();
}

TEST(MarketplaceJson, ValuesArraysAndSearchesAsOneTable)
{
    const QString sAsset = QStringLiteral(
        R"({"A":{"B":5,"N":null,"S":"text","F":0.5,"E":1e21,"I":12,"T":true,"L":[1,"two",false,null]},)"
        R"("Z":null,"ASSET":{"FILEFORMATS":{"FILEFORMAT":[{"ID":"119","FILEID":"7"},{"ID":"1190","FILEID":"9"},)"
        R"({"NAME":"x"}]}}})");
    struct Case
    {
        const char* pPath;
        const char* pText;
    };
    // A missing name, a null, a step into a text or a null, an empty path and a path that ends at
    // an object all give empty text. An array is joined with commas and a null in it gives an
    // empty part, so [1,"two",false,null] becomes "1,two,false," with the comma at its end.
    const Case vValues[] = {
        {"A.B", "5"},        {"A.C", ""},        {"A.N", ""},        {"Z.B", ""},      {"A.S", "text"},
        {"A.F", "0.5"},      {"A.E", "1e+21"},   {"A.I", "12"},      {"A.T", "true"},  {"A.L", "1,two,false,"},
        {"A.S.X", ""},       {"", ""},           {"A", ""},
    };
    for (const Case& c : vValues) {
        EXPECT_EQ(QMarketplaceManager::GetJsonValue(sAsset, QLatin1String(c.pPath)), QLatin1String(c.pText))
            << c.pPath;
    }
    EXPECT_EQ(QMarketplaceManager::FindJsonArrayValue(sAsset, QStringLiteral("ASSET.FILEFORMATS.FILEFORMAT"),
                                                      QStringLiteral("ID"), QStringLiteral("119"),
                                                      QStringLiteral("FILEID")),
              QStringLiteral("9"));
    EXPECT_EQ(QMarketplaceManager::FindJsonArrayValue(sAsset, QStringLiteral("ASSET.FILEFORMATS.FILEFORMAT"),
                                                      QStringLiteral("ID"), QStringLiteral("1190"),
                                                      QStringLiteral("FILEID")),
              QStringLiteral("9"));
    // A.B is the number 5 and not an array, so there is nothing to search and the result is empty.
    EXPECT_EQ(QMarketplaceManager::FindJsonArrayValue(sAsset, QStringLiteral("A.B"), QStringLiteral("ID"),
                                                      QStringLiteral("1"), QStringLiteral("FILEID")),
              QString());
    // The third member has no FILEID and still gives an entry, an empty one. The list thus keeps
    // the length of the array, and positions can be matched with other lists read from it.
    EXPECT_EQ(QMarketplaceManager::GetJsonArrayValues(sAsset, QStringLiteral("ASSET.FILEFORMATS.FILEFORMAT"),
                                                      QStringLiteral("FILEID")),
              (QStringList{QStringLiteral("7"), QStringLiteral("9"), QString()}));
    EXPECT_TRUE(QMarketplaceManager::GetJsonArrayValues(sAsset, QStringLiteral("A.B"), QStringLiteral("x")).isEmpty());
    // A whole number written with a fraction of zero comes out without it.
    EXPECT_EQ(QMarketplaceManager::GetJsonValue(QStringLiteral(R"({"A":{"B":12.0}})"), QStringLiteral("A.B")),
              QStringLiteral("12"));

    // The third text lacks only its last brace, and A.B could be read as 5 from what is there; it
    // must still give nothing. The last two are valid JSON but not objects, so no path can start
    // in them.
    for (const char* pBroken : {"", "<html>", "{\"A\":{\"B\":5}", "[1,2", "\xff\xfe", "null", "5"}) {
        const QString sBroken = QString::fromLatin1(pBroken);
        EXPECT_EQ(QMarketplaceManager::GetJsonValue(sBroken, QStringLiteral("A.B")), QString()) << pBroken;
        EXPECT_TRUE(QMarketplaceManager::GetJsonArrayValues(sBroken, QStringLiteral("A"), QStringLiteral("B")).isEmpty());
        EXPECT_EQ(QMarketplaceManager::FindJsonArrayValue(sBroken, QStringLiteral("A"), QStringLiteral("B"),
                                                          QStringLiteral("1"), QStringLiteral("C")),
                  QString());
    }
}

// The numbers of a reply are text with a point under every locale the
// program may run under, so that an array's members stay apart.
class MarketplaceJsonUnderLocale : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so a machine without this
        // locale reports a skip and not a pass under the wrong locale.
        if (!m_Locale.Set(GetParam(), false)) {
            GTEST_SKIP() << "the " << GetParam() << " locale is not installed (scripts/setup.sh makes it)";
        }
    }

    // A member and not a local of SetUp, so that it still exists while the test body runs.
    fc::test::ScopedTestLocale m_Locale;
};

// With a decimal comma the array [1.5,2.25,3] would read "1,5,2,25,3", five parts in place of
// three, and the members could no longer be told apart.
TEST_P(MarketplaceJsonUnderLocale, NumbersHaveAPoint)
{
    const QString sReply = QStringLiteral(R"({"A":{"F":1.5,"G":-0.25,"H":0.1,"E":1.5e-7,"L":[1.5,2.25,3],"I":7}})");
    struct Case
    {
        const char* pPath;
        const char* pText;
    };
    const Case vValues[] = {{"A.F", "1.5"},     {"A.G", "-0.25"},      {"A.H", "0.1"},
                            {"A.E", "1.5e-07"}, {"A.L", "1.5,2.25,3"}, {"A.I", "7"}};
    for (const Case& c : vValues) {
        EXPECT_EQ(QMarketplaceManager::GetJsonValue(sReply, QLatin1String(c.pPath)), QLatin1String(c.pText)) << c.pPath;
    }
}

// The first three locales write numbers with a decimal comma. The last uses a point and shows that
// the expected texts hold there as well.
INSTANTIATE_TEST_SUITE_P(Locales, MarketplaceJsonUnderLocale,
                         ::testing::Values("de_DE.UTF-8", "fr_FR.UTF-8", "tr_TR.UTF-8", "C.UTF-8"));

}  // namespace
