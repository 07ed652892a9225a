// The network printers' client against OctoPrint servers on 127.0.0.1:
// discovery from the address list and from DNS-SD records, the printer
// names and volumes, and the upload-load-start chain with its outcomes (the
// printer's refusals, printers that stall, connections cut mid-upload or
// after a request was sent, which is then not sent again, and printers that
// ask for credentials).

#include <gtest/gtest.h>

#include <QAuthenticator>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostInfo>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <map>

#include "DnsSdFake.h"
#include "HttpRequestParsing.h"
#include "LazyTestApplication.h"
#include "PrintTestPrinters.h"
#include "platform/DebugOutput.h"
#include "prx/bonjour/BonjourServiceBrowser.h"
#include "prx/bonjour/BonjourServiceResolver.h"
#include "prx/model/PrintersData.h"
#include "prx/services/OctoprintAPI.h"
#include "sys/fcLog.h"

namespace {

using fc::test::HttpRequest;

// Answers arrive only while this runs the event loop, since client and fake servers share one
// thread. Blocking in any other way would keep the servers from answering.
bool WaitFor(const std::function<bool()>& condition, int nMilliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < nMilliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return condition();
}

// The key the fake servers hand out in their settings. The cases also search the captured
// diagnostics for it, as it must not be written there.
const char* kKey = "F00DFACE0123456789ABCDEF00112233";

// An OctoPrint server: its settings, and an answer per request path (status
// and body), each answer given at once or after a delay; it keeps every
// request.
class FakeOctoprint
{
public:
    struct Answer
    {
        // Answers are written as brace lists in this order, such as {401, "log in", 0,
        // "Unauthorized"}. A field added in the middle would shift the values of those lists.
        int nStatus = 200;
        QByteArray sBody;
        int nDelayMs = 0;  // -1: never answered; kCutUnanswered: the connection closed at once, unanswered
        QByteArray sReason = "Status";
        // A request without credentials is turned back with a request for them.
        bool bAskCredentials = false;
    };

    explicit FakeOctoprint(const QString& sName, bool bApiEnabled = true)
    {
        // Port 0 lets the system choose a free port, so several servers can run side by side. An
        // ASSERT cannot be used in a constructor, hence EXPECT.
        EXPECT_TRUE(m_Server.listen(QHostAddress::LocalHost, 0));
        // The default answers carry a print through all its steps, so a case needs to replace only
        // the answer it is about.
        answers["/ajax/settings"] = {200, "{\"api\": {\"enabled\": " + QByteArray(bApiEnabled ? "true" : "false") +
                                               ", \"key\": \"" + kKey + "\"}, \"appearance\": {\"name\": \"" +
                                               sName.toUtf8() + "\"}}"};
        // The stored name differs from the names the cases upload, so the load request shows
        // whether the client uses the printer's name or its own.
        answers["/ajax/gcodefiles/upload"] = {200, "{\"filename\": \"stored part.gcode\", \"done\": true}"};
        answers["/api/state"] = {200, "{\"state\": {\"flags\": {\"operational\": true, \"ready\": true, "
                                      "\"printing\": false}}}"};
        answers["/ajax/gcodefiles/load"] = {200, "{}"};
        answers["/ajax/control/job"] = {200, "{}"};
        QObject::connect(&m_Server, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket* pSocket = m_Server.nextPendingConnection()) {
                QObject::connect(pSocket, &QTcpSocket::readyRead, [this, pSocket] { OnData(pSocket); });
                QObject::connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
            }
        });
    }

    static constexpr int kCutUnanswered = -2;

    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(m_Server.serverPort()); }
    int Port() const { return m_Server.serverPort(); }

    // Paths are compared without their query, so "/api/state" also counts requests that carry the
    // key behind a question mark.
    int Count(const char* pPath) const
    {
        int n = 0;
        for (const HttpRequest& request : vRequests) {
            n += Path(request) == pPath ? 1 : 0;
        }
        return n;
    }
    // Gives the first match. The pointer goes into vRequests and is dead as soon as another
    // request is stored, so no events should be processed while it is in use.
    const HttpRequest* Find(const char* pPath) const
    {
        for (const HttpRequest& request : vRequests) {
            if (Path(request) == pPath) {
                return &request;
            }
        }
        return nullptr;
    }

    std::map<QByteArray, Answer> answers;
    std::vector<HttpRequest> vRequests;
    int nCut = 0;
    // Called once the request is stored but before its answer is looked up, so a change it makes
    // to the answers already applies to this request.
    std::function<void(const HttpRequest&)> onRequest;
    // The connection of a request is closed without an answer once this many
    // of its bytes came in (-1: never).
    int nCutAfterBytes = -1;

private:
    static QByteArray Path(const HttpRequest& request)
    {
        const int nQuery = request.sPath.indexOf('?');
        return nQuery < 0 ? request.sPath : request.sPath.left(nQuery);
    }

    void OnData(QTcpSocket* pSocket)
    {
        // A large request arrives in pieces, so each connection collects its bytes until
        // ReadHttpRequest finds a whole request.
        QByteArray& sBuffer = m_Buffers[pSocket];
        sBuffer += pSocket->readAll();
        HttpRequest request;
        if (!fc::test::ReadHttpRequest(sBuffer, request)) {
            // Only unfinished requests are cut. One that arrives whole is answered as usual, so
            // the limit must lie below the size of the request meant, and short requests pass
            // untouched.
            if (nCutAfterBytes >= 0 && sBuffer.size() >= nCutAfterBytes) {
                ++nCut;
                // sBuffer refers into the map and is dead from here on. The entry goes before the
                // abort, so no bytes are left under the address of a socket about to be deleted.
                m_Buffers.erase(pSocket);
                pSocket->abort();
            }
            return;
        }
        m_Buffers.erase(pSocket);
        vRequests.push_back(request);
        if (onRequest) {
            onRequest(request);
        }
        const auto found = answers.find(Path(request));
        // A path without an answer gets 404, so a request to a wrong address shows up as a refused
        // step.
        Answer answer = found != answers.end() ? found->second : Answer{404, "not here"};
        // Only a request without an Authorization header is turned back, so the repeated one gets
        // the normal answer. The replacement has a delay of 0 and is sent at once, whatever delay
        // the path was given.
        const bool bTurnedBack = answer.bAskCredentials && request.Header("Authorization").isEmpty();
        if (bTurnedBack) {
            answer = Answer{401, "log in", 0, "Unauthorized"};
        }
        // The answer is captured by value because the lambda may run from a timer long after this
        // function has returned. disconnectFromHost first lets the written bytes go out; each
        // connection serves one request.
        auto reply = [pSocket, answer, bTurnedBack] {
            pSocket->write("HTTP/1.1 " + QByteArray::number(answer.nStatus) + ' ' + answer.sReason +
                           (bTurnedBack ? QByteArray("\r\nWWW-Authenticate: Basic realm=\"printer\"") : QByteArray()) +
                           "\r\nContent-Length: " + QByteArray::number(answer.sBody.size()) +
                           "\r\nConnection: close\r\n\r\n" + answer.sBody);
            pSocket->disconnectFromHost();
        };
        // A delay of -1 matches none of the branches: the connection stays open and silent until
        // the client gives up. Here it is closed with nothing written.
        if (answer.nDelayMs == kCutUnanswered) {
            // The server has acted on the request and then goes away.
            ++nCut;
            pSocket->disconnectFromHost();
        } else if (answer.nDelayMs == 0) {
            reply();
        } else if (answer.nDelayMs > 0) {
            // The socket is the timer's context: if the client hangs up and the socket is deleted
            // first, the answer is dropped and the lambda never touches a dead pointer.
            QTimer::singleShot(answer.nDelayMs, pSocket, reply);
        }
    }

    QTcpServer m_Server;
    std::map<QTcpSocket*, QByteArray> m_Buffers;
};

// Everything the program writes for diagnostics while it lives.
class DiagnosticsCapture
{
public:
    DiagnosticsCapture()
    {
        // Set before the handler is installed and cleared after it is removed, so the handler
        // never meets a null pointer. The handler is a plain function and finds its object through
        // this static, so only one capture may live at a time.
        s_pCurrent = this;
        m_Previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& sText) { s_pCurrent->sText += sText + '\n'; });
    }
    ~DiagnosticsCapture()
    {
        qInstallMessageHandler(m_Previous);
        s_pCurrent = nullptr;
    }
    // Joins two sources, Qt's messages and the debug output, so that a search for the key covers
    // both.
    QString All() const { return sText + QString::fromStdString(m_Debug.Text()); }

    QString sText;

private:
    static inline DiagnosticsCapture* s_pCurrent = nullptr;
    QtMessageHandler m_Previous;
    xgm::DebugOutputCapture m_Debug;
};

class OctoprintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fc::test::LazyTestApplication("fennic_prx_tests");
        // The client is one object for the whole program. Its printers and time limits outlast a
        // case, and some cases shorten the limits to 300 ms, so both are put back here.
        Client()->ClearPrinters();
        Client()->SetStateTimeLimit(10000);
        Client()->SetAnswerTimeLimit(10000);
        // The base time in milliseconds, then the slowest rate allowed for in bytes per second.
        Client()->SetUploadTimeLimits(30000, 100000);
        SettleRequests();
    }
    void TearDown() override
    {
        // A case's servers go with it: what the client still asks of them
        // ends here, so that no answer of this case's reaches the next one.
        SettleRequests();
        Client()->ClearPrinters();
    }

    // Ends the client's requests still under way and lets their ends reach
    // the client, until it has none running.
    static void SettleRequests()
    {
        // The replies are children of the access manager. Finished ones may still be waiting for
        // their deletion, so only those still running are taken.
        auto Running = [] {
            QList<QNetworkReply*> vRunning;
            for (QNetworkReply* pReply : Client()->GetNetworkManager()->findChildren<QNetworkReply*>()) {
                if (pReply->isRunning()) {
                    vRunning.append(pReply);
                }
            }
            return vRunning;
        };
        // The list is complete before the first abort. Ending a reply runs the client's handlers,
        // which may change the manager's children.
        for (QNetworkReply* pReply : Running()) {
            pReply->abort();
        }
        // Asks anew on each pass, so a request that a handler starts in answer to an abort is
        // waited for as well.
        EXPECT_TRUE(WaitFor([&] { return Running().isEmpty(); }, 10000)) << "the client's requests ended";
        QCoreApplication::processEvents();
    }

    static prx::OctoprintAPI* Client() { return prx::OctoprintAPI::Instance(); }

    // Probes the server and waits for the client to list it.
    void Discover(FakeOctoprint& server, const QString& sListedName)
    {
        // The answer comes through the event loop, so the printer is listed only some passes
        // later. A failed ASSERT leaves this helper alone, and the calling case goes on; cases
        // therefore check the printer pointer themselves where they use it.
        Client()->printerFound(server.Address());
        ASSERT_TRUE(WaitFor([&] { return Client()->HasPrinter(sListedName); }));
    }

    QString WriteGCode(const char* pName)
    {
        const QString sPath = m_Folder.filePath(QLatin1String(pName));
        QFile file(sPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The content is short and known, so a case can look for it inside the upload's body.
        file.write("G21\nG90\nG1 X10 Y10\n");
        return sPath;
    }

    QTemporaryDir m_Folder;
};

TEST_F(OctoprintTest, TheAddressListIsProbedOnceperEntryWithOrWithoutScheme)
{
    // Without a DNS-SD library the browser finds nothing, so the address list is the only source
    // of probes.
    dnssd::UseLibrary("libfennic-no-such-dnssd.so.1");
    FakeOctoprint first(QStringLiteral("Bench one")), second(QStringLiteral("Bench two"));
    // The list has three entries, the middle one empty: an address without a scheme, nothing, and
    // an address with one. The empty entry must cause no request, so the two servers see two
    // requests in all.
    qputenv("OCTOPRINT_NETWORK_PRINTER",
            (first.Address() + QStringLiteral(";;http://") + second.Address()).toUtf8());
    QSignalSpy added(Client(), SIGNAL(onPrinterAdded(QString)));
    Client()->StartDiscovery();
    // StartDiscovery must have read the variable before it returned. It is taken away at once so
    // that later cases do not probe these servers again.
    qunsetenv("OCTOPRINT_NETWORK_PRINTER");
    ASSERT_TRUE(WaitFor([&] { return added.count() == 2; }));
    EXPECT_EQ(first.Count("/ajax/settings"), 1);
    EXPECT_EQ(second.Count("/ajax/settings"), 1);
    EXPECT_EQ(first.vRequests.size() + second.vRequests.size(), 2u);
    const prx::OctoprintPrinter* pPrinter = Client()->FindPrinter(QStringLiteral("Bench one"));
    ASSERT_NE(pPrinter, nullptr);
    EXPECT_EQ(pPrinter->baseUrl, QStringLiteral("http://127.0.0.1:%1").arg(first.Port()));
    EXPECT_EQ(pPrinter->apiKey, QLatin1String(kKey));
    EXPECT_EQ(Client()->GetPrinterNames(), (QStringList{QStringLiteral("Bench one"), QStringLiteral("Bench two")}));
    dnssd::UseLibrary(nullptr);
}

TEST_F(OctoprintTest, ABaseAddressWithoutPortEndsInTheDefaultPort)
{
    // Scheme, host and port are kept and the whole path is dropped, however deep. A URL without a
    // port gets 5000, not the 80 usual for http.
    EXPECT_EQ(prx::OctoprintAPI::BaseUrlOf(QUrl(QStringLiteral("http://printer.lan/ajax/settings"))),
              QStringLiteral("http://printer.lan:5000"));
    EXPECT_EQ(prx::OctoprintAPI::BaseUrlOf(QUrl(QStringLiteral("https://10.0.0.2:8080/deep/ajax/settings"))),
              QStringLiteral("https://10.0.0.2:8080"));
}

struct NameCase
{
    const char* pServerName;
    // The name the client lists, which can differ from the server's own and is the one to search
    // by.
    const char* pListedName;
    const char* pCompany;
    // The build volume is a cube, so one side stands for depth, width and height.
    double dSide;
};

TEST_F(OctoprintTest, TheServersNameGivesThePrinterModel)
{
    // The first two rows both hold "series1" but end differently. A name without "Type A" is
    // recognised in any case and gets the prefix "Type A 2014 "; one that already has it stays as
    // it is and falls to the Custom defaults of 100. For Printrbot names, "simple metal" makes the
    // side 150 where the plain name gives 100.
    const NameCase kCases[] = {
        {"my SeRiEs1 printer", "Type A 2014 my SeRiEs1 printer", "Type A", 300.0},
        {"Type A series1", "Type A series1", "Custom", 100.0},
        {"printrbot simple metal", "printrbot simple metal", "Printrbot", 150.0},
        {"PRINTRBOT Play", "PRINTRBOT Play", "Printrbot", 100.0},
        {"Workshop", "Workshop", "Custom", 100.0},
    };
    for (const NameCase& entry : kCases) {
        FakeOctoprint server(QLatin1String(entry.pServerName));
        Discover(server, QLatin1String(entry.pListedName));
        const prx::OctoprintPrinter* pPrinter = Client()->FindPrinter(QLatin1String(entry.pListedName));
        ASSERT_NE(pPrinter, nullptr) << entry.pServerName;
        const PrinterParameters& p = pPrinter->parameters;
        EXPECT_EQ(p.m_sName, QLatin1String(entry.pListedName));
        EXPECT_EQ(p.m_sCompany, QLatin1String(entry.pCompany)) << entry.pServerName;
        EXPECT_EQ(p.m_dDepth, entry.dSide) << entry.pServerName;
        EXPECT_EQ(p.m_dWidth, entry.dSide);
        EXPECT_EQ(p.m_dHeight, entry.dSide);
        EXPECT_EQ(p.m_sTechnology, QStringLiteral("extrusion"));
        EXPECT_FALSE(p.m_bUserPrinter);
        EXPECT_FALSE(p.m_bEditable);
    }
}

TEST_F(OctoprintTest, DisabledApisKnownNamesAndUnreadableSettingsAddNothing)
{
    FakeOctoprint known(QStringLiteral("Bench"));
    Discover(known, QStringLiteral("Bench"));
    QSignalSpy added(Client(), SIGNAL(onPrinterAdded(QString)));

    // Each of the four servers fails for a reason of its own: a name already listed, an API
    // switched off, JSON without its last brace, and a refused request.
    FakeOctoprint again(QStringLiteral("Bench"));
    FakeOctoprint disabled(QStringLiteral("Closed"), false);
    FakeOctoprint garbled(QStringLiteral("Garbled"));
    garbled.answers["/ajax/settings"] = {200, "{\"api\": {\"enabled\": true}"};
    FakeOctoprint refusing(QStringLiteral("Refusing"));
    refusing.answers["/ajax/settings"] = {403, "forbidden"};
    for (FakeOctoprint* pServer : {&again, &disabled, &garbled, &refusing}) {
        Client()->printerFound(pServer->Address());
    }
    // This only shows that the four requests arrived. The answers still have to travel back, so
    // the passes below let the client handle them before the absence of new printers is checked.
    ASSERT_TRUE(WaitFor([&] {
        return again.vRequests.size() + disabled.vRequests.size() + garbled.vRequests.size() +
                   refusing.vRequests.size() ==
               4;
    }));
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(Client()->GetPrinterNames(), QStringList{QStringLiteral("Bench")});
    // The first printer with a name keeps it: the entry still points to the known server's port
    // and was not replaced by the later one.
    EXPECT_EQ(Client()->FindPrinter(QStringLiteral("Bench"))->baseUrl,
              QStringLiteral("http://127.0.0.1:%1").arg(known.Port()));
}

TEST_F(OctoprintTest, ResolvedHostsAreProbedAtTheirFirstIPv4AddressOnly)
{
    FakeOctoprint server(QStringLiteral("Resolved"));
    std::vector<QUrl> vAsked;
    // Some addresses would reach no fake server at all, so the client's side is watched: every
    // reply that ends leaves its URL here.
    const QMetaObject::Connection connection = QObject::connect(
        Client()->GetNetworkManager(), &QNetworkAccessManager::finished,
        [&](QNetworkReply* pReply) { vAsked.push_back(pReply->url()); });
    QHostInfo ipv6Only;
    ipv6Only.setAddresses({QHostAddress(QStringLiteral("::1"))});
    Client()->connectToServer(ipv6Only, server.Port());
    QHostInfo two;
    two.setAddresses({QHostAddress(QStringLiteral("::1")), QHostAddress(QStringLiteral("127.0.0.1")),
                      QHostAddress(QStringLiteral("127.0.0.2"))});
    Client()->connectToServer(two, server.Port());
    ASSERT_TRUE(WaitFor([&] { return Client()->HasPrinter(QStringLiteral("Resolved")); }));
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The lambda refers to the local vAsked, so the connection must not outlive the case.
    QObject::disconnect(connection);
    int nToServer = 0;
    for (const QUrl& url : vAsked) {
        EXPECT_NE(url.host(), QStringLiteral("127.0.0.2"));
        EXPECT_NE(url.host(), QStringLiteral("::1"));
        nToServer += url.port() == server.Port() ? 1 : 0;
    }
    EXPECT_EQ(nToServer, 1);
    EXPECT_EQ(server.Count("/ajax/settings"), 1);
}

TEST_F(OctoprintTest, EveryReportedListIsResolvedAgainButEachPrinterListedOnce)
{
    FakeOctoprint one(QStringLiteral("One")), two(QStringLiteral("Two"));
    prx::test::DnsSdFake fake;
    fake.resolveAnswer = [&](const std::string& sName, std::string& sHost, unsigned char port[2]) {
        sHost = "127.0.0.1";
        const int nPort = sName == "one" ? one.Port() : two.Port();
        // Network order, high byte first: port 5000 = 0x1388 would be sent as 0x13, 0x88.
        port[0] = static_cast<unsigned char>(nPort >> 8);
        port[1] = static_cast<unsigned char>(nPort & 0xff);
    };
    QSignalSpy added(Client(), SIGNAL(onPrinterAdded(QString)));
    Client()->StartDiscovery();
    ASSERT_NE(fake.m_pBrowse, nullptr);
    // The second round only repeats known records, yet the list is reported again and both records
    // are resolved and probed again. That makes 2 * 2 = 4 resolvers and 4 probes, while the
    // printers' names keep the list at two.
    for (int nRound = 0; nRound < 2; ++nRound) {
        fake.QueueBrowseReply(kDNSServiceFlagsAdd | kDNSServiceFlagsMoreComing, "one", "_http._tcp.", "local.");
        fake.QueueBrowseReply(kDNSServiceFlagsAdd, "two", "_http._tcp.", "local.");
        ASSERT_TRUE(WaitFor([&] { return one.Count("/ajax/settings") + two.Count("/ajax/settings") == 2 * (nRound + 1); }));
    }
    ASSERT_TRUE(WaitFor([&] { return added.count() == 2; }));
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(Client()->findChildren<BonjourServiceResolver*>().size(), 4);
    EXPECT_EQ(one.Count("/ajax/settings"), 2);
    EXPECT_EQ(two.Count("/ajax/settings"), 2);
    EXPECT_EQ(added.count(), 2);
    EXPECT_EQ(Client()->GetPrinterNames().size(), 2);
    // Resolvers and browser belong to the client and would outlive the case. They are deleted
    // while the fake function table still stands.
    qDeleteAll(Client()->findChildren<BonjourServiceResolver*>());
    delete Client()->GetBrowser();
}

TEST_F(OctoprintTest, TheDatabaseTakesAFoundPrinterAsANetworkPrinter)
{
    fc::test::FakeBwx::Get().Reset();
    // The database must start without saved printers, so the list file is removed before the
    // instance is made anew; an instance from an earlier case would still hold its own.
    QFile::remove(PrintersListFile::GetPath());
    PrintersData::DiscardInstance();
    PrintersData::InitializeInstance();
    QObject::connect(Client(), SIGNAL(onPrinterAdded(QString)), PrintersData::Instance(),
                     SLOT(typeAPrinterAdded(QString)));
    QSignalSpy added(PrintersData::Instance(), SIGNAL(NewPrinterAdded(QString)));
    FakeOctoprint server(QStringLiteral("lab series1"));
    Discover(server, QStringLiteral("Type A 2014 lab series1"));
    // Late answers of an earlier test's probes may add printers too: what
    // counts is that this one arrives.
    ASSERT_TRUE(WaitFor([&] {
        for (const QList<QVariant>& arguments : added) {
            if (arguments.at(0).toString() == QLatin1String("Type A 2014 lab series1")) {
                return true;
            }
        }
        return false;
    }));
    const PrinterParameters params = PrintersData::Instance()->FindPrinter(QStringLiteral("Type A 2014 lab series1"));
    EXPECT_EQ(params.m_sName, QStringLiteral("Type A 2014 lab series1"));
    EXPECT_EQ(params.m_sCompany, QStringLiteral("Type A"));
    EXPECT_EQ(params.m_dWidth, 300.0);
    // A network printer lives in memory only: no folder is made for it among the printers on disk.
    EXPECT_FALSE(QDir(xgm::AbstractUI::GetPrintersPath(false) + QStringLiteral("Type A 2014 lab series1")).exists());
    // The client goes on living, so its links to the database are cut before the instance goes.
    QObject::disconnect(Client(), nullptr, PrintersData::Instance(), nullptr);
    PrintersData::DiscardInstance();
}

// ---- Print submission ---------------------------------------------------------------

struct Outcome
{
    bool bSuccess;
    QString sMessage;
};

class PrintChainTest : public OctoprintTest
{
protected:
    // Gives every outcome reported and not just the first, so a case can check that a chain ends
    // exactly once. An empty result means that none came within the wait.
    std::vector<Outcome> Run(FakeOctoprint& server, const QString& sPrinter, const QString& sPath,
                             int nWaitMs = 5000)
    {
        std::vector<Outcome> vOutcomes;
        // Connected before the upload is asked for, so an outcome reported inside UploadGCodeFile
        // itself is caught too.
        const QMetaObject::Connection connection =
            QObject::connect(Client(), &prx::OctoprintAPI::onPrintProcessed,
                             [&](bool bSuccess, QString sMessage) { vOutcomes.push_back({bSuccess, sMessage}); });
        Client()->UploadGCodeFile(sPrinter, sPath);
        WaitFor([&] { return !vOutcomes.empty(); }, nWaitMs);
        // The passes after the first outcome would bring a second one to light.
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        QObject::disconnect(connection);
        (void)server;
        return vOutcomes;
    }
};

TEST_F(PrintChainTest, AllFourStepsAnsweredGiveOneSuccess)
{
    FakeOctoprint server(QStringLiteral("Bench"));
    Discover(server, QStringLiteral("Bench"));
    const auto vOutcomes = Run(server, QStringLiteral("Bench"), WriteGCode("part one.gcode"));
    ASSERT_EQ(vOutcomes.size(), 1u);
    EXPECT_TRUE(vOutcomes[0].bSuccess);
    EXPECT_TRUE(vOutcomes[0].sMessage.isEmpty());

    const HttpRequest* pUpload = server.Find("/ajax/gcodefiles/upload");
    ASSERT_NE(pUpload, nullptr);
    EXPECT_EQ(pUpload->sMethod, "POST");
    EXPECT_EQ(pUpload->Header("X-Requested-With"), "XMLHttpRequest");
    EXPECT_EQ(pUpload->Header("Content-Type"), "multipart/form-data; boundary=\"----WebKitFormBoundaryDYJMAcfjCCBM4hBX\"");
    const QByteArray& body = pUpload->sBody;
    // The name's part has to come before the file's part, which is checked through the two
    // positions. A part that is missing gives -1 and fails as well.
    const int nName = body.indexOf("Content-Disposition: form-data; name=\"filename\"\r\n\r\npart one.gcode\r\n");
    const int nFile = body.indexOf(
        "Content-Type: application/octet-stream\r\nContent-Disposition: form-data; name=\"gcode_file\"; "
        "filename=\"part one.gcode\"\r\n\r\nG21\nG90\nG1 X10 Y10\n\r\n");
    EXPECT_GE(nName, 0) << body.constData();
    EXPECT_GT(nFile, nName) << body.constData();
    // A part opens with two hyphens and the boundary. The boundary has four of its own, which
    // makes six.
    EXPECT_TRUE(body.startsWith("------WebKitFormBoundaryDYJMAcfjCCBM4hBX\r\n")) << body.constData();

    const HttpRequest* pState = server.Find("/api/state");
    ASSERT_NE(pState, nullptr);
    // The state query carries the key in its address, so any log of that URL would reveal it.
    EXPECT_EQ(pState->sPath, QByteArray("/api/state?apikey=") + kKey);
    const HttpRequest* pLoad = server.Find("/ajax/gcodefiles/load");
    ASSERT_NE(pLoad, nullptr);
    EXPECT_EQ(pLoad->Header("Content-Type"), "application/x-www-form-urlencoded");
    // The load names the file as the upload's answer gave it, with the space as %20, and not the
    // "part one.gcode" that was sent.
    EXPECT_EQ(pLoad->sBody, "filename=stored%20part.gcode");
    const HttpRequest* pStart = server.Find("/ajax/control/job");
    ASSERT_NE(pStart, nullptr);
    EXPECT_EQ(pStart->sBody, "command=start");
    EXPECT_EQ(pStart->Header("Content-Type"), "application/x-www-form-urlencoded");
}

struct ChainCase
{
    const char* pName;
    const char* pPath;  // the step answered otherwise
    FakeOctoprint::Answer answer;
    const char* pMessage;
    // Null where the failing step is the last one and nothing could follow it.
    const char* pNotSent;  // a step that must not be asked
};

class PrintChainOutcomeTest : public PrintChainTest, public ::testing::WithParamInterface<ChainCase>
{};

TEST_P(PrintChainOutcomeTest, EndsWithTheOutcomeOfTheStepThatFailed)
{
    FakeOctoprint server(QStringLiteral("Bench"));
    Discover(server, QStringLiteral("Bench"));
    // Replaced only after the discovery, which needs a normal answer to list the printer.
    server.answers[GetParam().pPath] = GetParam().answer;
    DiagnosticsCapture diagnostics;
    const auto vOutcomes = Run(server, QStringLiteral("Bench"), WriteGCode("part.gcode"));
    ASSERT_EQ(vOutcomes.size(), 1u);
    EXPECT_FALSE(vOutcomes[0].bSuccess);
    EXPECT_EQ(vOutcomes[0].sMessage, QLatin1String(GetParam().pMessage));
    if (GetParam().pNotSent != nullptr) {
        EXPECT_EQ(server.Count(GetParam().pNotSent), 0);
    }
    // The key is in the state query's address, and a network error's text can quote the address,
    // so every failure is checked for it.
    EXPECT_FALSE(diagnostics.All().contains(QLatin1String(kKey))) << diagnostics.All().toStdString();
}

// Shared by all failures of the state query, whether the printer is busy, refuses, times out or
// answers something unreadable. By then the file is stored, and the message says so.
const char* kUnavailable = "File upload successful; but printer is unavailable at this time. Please try again later";

// "Status" in the expected texts is the fake's default reason phrase. An upload that was accepted
// but whose answer cannot be read ends the chain too, since the load would have no file name to
// give. The names become parts of the test names and may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Steps, PrintChainOutcomeTest,
    ::testing::Values(
        ChainCase{"UploadRefused", "/ajax/gcodefiles/upload", {500, "broken"},
                  "Could not upload gcode file to the remote printer: the printer answered 500 Status", "/api/state"},
        ChainCase{"Printing", "/api/state",
                  {200, "{\"state\": {\"flags\": {\"operational\": true, \"ready\": true, \"printing\": true}}}"},
                  kUnavailable, "/ajax/gcodefiles/load"},
        ChainCase{"StateWithoutState", "/api/state", {200, "{\"temperature\": {}}"}, kUnavailable,
                  "/ajax/gcodefiles/load"},
        ChainCase{"StateFlagsNotBooleans", "/api/state",
                  {200, "{\"state\": {\"flags\": {\"operational\": \"maybe\", \"ready\": true}}}"}, kUnavailable,
                  "/ajax/gcodefiles/load"},
        ChainCase{"StateUnreadable", "/api/state", {200, "<html>"}, kUnavailable, "/ajax/gcodefiles/load"},
        ChainCase{"StateRefusedWithTheKeyInTheError", "/api/state", {403, "bad key"}, kUnavailable,
                  "/ajax/gcodefiles/load"},
        ChainCase{"UploadAnswerUnreadable", "/ajax/gcodefiles/upload", {200, "stored"},
                  "The remote printer's answer could not be read", "/ajax/gcodefiles/load"},
        ChainCase{"UploadAnswerWithoutName", "/ajax/gcodefiles/upload", {200, "{\"done\": true}"},
                  "The remote printer's answer could not be read", "/ajax/gcodefiles/load"},
        ChainCase{"LoadConflict", "/ajax/gcodefiles/load", {409, "conflict"},
                  "Could not load Gcode file for print: the printer answered 409 Status", "/ajax/control/job"},
        ChainCase{"StartRefused", "/ajax/control/job", {409, "busy"},
                  "Could not start print job: the printer answered 409 Status", nullptr}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.pName); });

TEST_F(PrintChainTest, AMissingOrUnreadableFileEndsAtOnceAndSendsNothing)
{
    FakeOctoprint server(QStringLiteral("Bench"));
    Discover(server, QStringLiteral("Bench"));
    const size_t nBefore = server.vRequests.size();
    auto vOutcomes = Run(server, QStringLiteral("Bench"), m_Folder.filePath(QStringLiteral("missing.gcode")));
    ASSERT_EQ(vOutcomes.size(), 1u);
    EXPECT_EQ(vOutcomes[0].sMessage, QStringLiteral("Gcode file does not exist"));
    // A folder exists but cannot be opened as a file, which separates the second message from the
    // first.
    vOutcomes = Run(server, QStringLiteral("Bench"), m_Folder.path());
    ASSERT_EQ(vOutcomes.size(), 1u);
    EXPECT_EQ(vOutcomes[0].sMessage, QStringLiteral("Could not open GCode file"));
    // Compared with the count after the discovery, so the settings probe is not taken for a
    // request of the chain.
    EXPECT_EQ(server.vRequests.size(), nBefore);
}

TEST_F(PrintChainTest, TheStateQueryWaitsForItsOwnAnswerWhileOtherRepliesFinish)
{
    FakeOctoprint server(QStringLiteral("Bench")), other(QStringLiteral("Other"));
    Discover(server, QStringLiteral("Bench"));
    // Long enough for the other server's probe to start and finish while this answer is still due.
    // A client that took any finished reply for the state's answer would end the chain wrongly.
    server.answers["/api/state"].nDelayMs = 400;
    // While the state query waits, another request of the client ends.
    server.onRequest = [&](const HttpRequest& request) {
        if (request.sPath.startsWith("/api/state")) {
            Client()->printerFound(other.Address());
        }
    };
    const auto vOutcomes = Run(server, QStringLiteral("Bench"), WriteGCode("part.gcode"));
    ASSERT_EQ(vOutcomes.size(), 1u);
    EXPECT_TRUE(vOutcomes[0].bSuccess) << vOutcomes[0].sMessage.toStdString();
    EXPECT_TRUE(Client()->HasPrinter(QStringLiteral("Other")));
}

TEST_F(PrintChainTest, AStateQueryWithoutAnswerEndsAtItsTimeLimit)
{
    FakeOctoprint server(QStringLiteral("Bench"));
    Discover(server, QStringLiteral("Bench"));
    server.answers["/api/state"].nDelayMs = -1;
    // Far below the 5 s that Run waits, so the outcome comes from the client's limit and not from
    // the end of the wait.
    Client()->SetStateTimeLimit(300);
    const auto vOutcomes = Run(server, QStringLiteral("Bench"), WriteGCode("part.gcode"));
    ASSERT_EQ(vOutcomes.size(), 1u);
    EXPECT_EQ(vOutcomes[0].sMessage, QLatin1String(kUnavailable));
    EXPECT_EQ(server.Count("/ajax/gcodefiles/load"), 0);
}

TEST_F(PrintChainTest, TwoChainsEachGoToTheirOwnPrinter)
{
    FakeOctoprint first(QStringLiteral("First")), second(QStringLiteral("Second"));
    Discover(first, QStringLiteral("First"));
    Discover(second, QStringLiteral("Second"));
    // The first chain is held up at its upload, so the second overtakes it and both are under way
    // together. If the client kept one current printer or file for all chains, the counts below
    // would be uneven.
    first.answers["/ajax/gcodefiles/upload"].nDelayMs = 200;
    std::vector<Outcome> vOutcomes;
    const QMetaObject::Connection connection =
        QObject::connect(Client(), &prx::OctoprintAPI::onPrintProcessed,
                         [&](bool bSuccess, QString sMessage) { vOutcomes.push_back({bSuccess, sMessage}); });
    Client()->UploadGCodeFile(QStringLiteral("First"), WriteGCode("first.gcode"));
    Client()->UploadGCodeFile(QStringLiteral("Second"), WriteGCode("second.gcode"));
    ASSERT_TRUE(WaitFor([&] { return vOutcomes.size() == 2; }));
    QObject::disconnect(connection);
    EXPECT_TRUE(vOutcomes[0].bSuccess && vOutcomes[1].bSuccess);
    for (FakeOctoprint* pServer : {&first, &second}) {
        EXPECT_EQ(pServer->Count("/ajax/gcodefiles/upload"), 1);
        EXPECT_EQ(pServer->Count("/api/state"), 1);
        EXPECT_EQ(pServer->Count("/ajax/gcodefiles/load"), 1);
        EXPECT_EQ(pServer->Count("/ajax/control/job"), 1);
    }
}

// A refusal says which step failed and how the printer answered: a wrong key
// (401) reads differently from a busy printer (409) or a broken server (500).
TEST_F(PrintChainTest, ARefusedStepNamesThePrintersStatusAndReason)
{
    const struct
    {
        const char* pPath;
        const char* pStepFailed;
        const char* pNotSent;
    } kSteps[] = {
        {"/ajax/gcodefiles/upload", "Could not upload gcode file to the remote printer", "/api/state"},
        {"/ajax/gcodefiles/load", "Could not load Gcode file for print", "/ajax/control/job"},
        {"/ajax/control/job", "Could not start print job", nullptr},
    };
    const struct
    {
        int nStatus;
        const char* pReason;
    } kAnswers[] = {{401, "Unauthorized"}, {409, "Conflict"}, {500, "Internal Server Error"}};
    for (const auto& step : kSteps) {
        for (const auto& answer : kAnswers) {
            FakeOctoprint server(QStringLiteral("Bench"));
            Discover(server, QStringLiteral("Bench"));
            // Gives the reason phrase explicitly, so the message is seen to repeat what the
            // printer said. Three steps with three answers make nine chains.
            server.answers[step.pPath] = {answer.nStatus, "{\"error\": \"no\"}", 0, answer.pReason};
            DiagnosticsCapture diagnostics;
            const auto vOutcomes = Run(server, QStringLiteral("Bench"), WriteGCode("part.gcode"));
            ASSERT_EQ(vOutcomes.size(), 1u) << step.pPath << " " << answer.nStatus;
            EXPECT_FALSE(vOutcomes[0].bSuccess);
            EXPECT_EQ(vOutcomes[0].sMessage.toStdString(), std::string(step.pStepFailed) + ": the printer answered " +
                                                               std::to_string(answer.nStatus) + " " + answer.pReason);
            if (step.pNotSent != nullptr) {
                EXPECT_EQ(server.Count(step.pNotSent), 0) << step.pPath;
            }
            EXPECT_FALSE(diagnostics.All().contains(QLatin1String(kKey)));
            // The next round's server has the same name but another port. A name already listed is
            // not added again, so the old entry would send the next chain to a server that is
            // gone.
            Client()->ClearPrinters();
        }
    }
}

// A printer that takes the request and then says nothing: each step ends at
// its time limit as a failure, never as a success, and the chain goes no
// further.
TEST_F(PrintChainTest, AStepThePrinterNeverAnswersEndsAsAFailureAtItsTimeLimit)
{
    const struct
    {
        const char* pPath;
        const char* pStepFailed;
        const char* pNotSent;
    } kSteps[] = {
        {"/ajax/gcodefiles/upload", "Could not upload gcode file to the remote printer", "/api/state"},
        {"/ajax/gcodefiles/load", "Could not load Gcode file for print", "/ajax/control/job"},
        {"/ajax/control/job", "Could not start print job", nullptr},
    };
    for (const auto& step : kSteps) {
        FakeOctoprint server(QStringLiteral("Bench"));
        Discover(server, QStringLiteral("Bench"));
        // Only the delay changes; the path keeps its good answer, which is never sent.
        server.answers[step.pPath].nDelayMs = -1;
        Client()->SetAnswerTimeLimit(300);
        // An upload has a limit of its own: the base of 300 ms plus the file's time at 100000
        // bytes per second, which is next to nothing for a few lines of g-code.
        Client()->SetUploadTimeLimits(300, 100000);
        const auto vOutcomes = Run(server, QStringLiteral("Bench"), WriteGCode("part.gcode"), 10000);
        ASSERT_EQ(vOutcomes.size(), 1u) << step.pPath;
        EXPECT_FALSE(vOutcomes[0].bSuccess);
        EXPECT_EQ(vOutcomes[0].sMessage.toStdString(), std::string(step.pStepFailed) +
                                                           ": the printer did not answer in time");
        // Running into the limit must not make the client ask again.
        EXPECT_EQ(server.Count(step.pPath), 1);
        if (step.pNotSent != nullptr) {
            EXPECT_EQ(server.Count(step.pNotSent), 0) << step.pPath;
        }
        Client()->ClearPrinters();
    }
}

// A g-code file of a usual print's size whose upload the printer cuts off
// part way: the chain ends as a failure saying the printer did not answer.
TEST_F(PrintChainTest, AnUploadCutOffPartWayIsAFailureThatSaysThePrinterDidNotAnswer)
{
    FakeOctoprint server(QStringLiteral("Bench"));
    Discover(server, QStringLiteral("Bench"));
    const QString sPath = m_Folder.filePath(QStringLiteral("large.gcode"));
    {
        // The braces close the file, and so write out its last bytes, before the upload reads it.
        QFile file(sPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray sLines;
        for (int i = 0; sLines.size() < 266516; ++i) {
            sLines += "G1 X" + QByteArray::number(i % 200) + " Y" + QByteArray::number(i % 170) + " E0.0421\n";
        }
        // The loop ends on a whole line at or above the wanted size, and the cut brings it to
        // exactly 266516 bytes.
        file.write(sLines.left(266516));
    }
    // 65536 bytes are far less than the file, so the cut falls inside the upload. Short requests
    // arrive whole before the limit matters.
    server.nCutAfterBytes = 64 * 1024;
    const auto vOutcomes = Run(server, QStringLiteral("Bench"), sPath, 10000);
    ASSERT_EQ(vOutcomes.size(), 1u);
    EXPECT_FALSE(vOutcomes[0].bSuccess);
    EXPECT_TRUE(vOutcomes[0].sMessage.startsWith(
        QStringLiteral("Could not upload gcode file to the remote printer: the printer did not answer")))
        << vOutcomes[0].sMessage.toStdString();
    // The cut upload never became a whole request and so is not in vRequests; the number of cuts
    // shows how often it was tried.
    EXPECT_EQ(server.nCut, 1);  // not sent again
    EXPECT_EQ(server.Count("/api/state"), 0);
    EXPECT_EQ(server.Count("/ajax/gcodefiles/load"), 0);
}

// A printer that takes a request whole, acts on it and then closes the
// connection without answering: the request is not sent again (a start sent
// twice would start the job twice, an upload store the file twice), the chain
// ends as a failure that says the printer did not answer, and no later step
// is asked.
TEST_F(PrintChainTest, ARequestWhoseConnectionIsCutAfterItWasSentReachesThePrinterOnce)
{
    const struct
    {
        const char* pPath;
        const char* pStepFailed;
        const char* pNotSent;
    } kSteps[] = {
        {"/ajax/gcodefiles/upload", "Could not upload gcode file to the remote printer", "/api/state"},
        {"/ajax/gcodefiles/load", "Could not load Gcode file for print", "/ajax/control/job"},
        {"/ajax/control/job", "Could not start print job", nullptr},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.pPath);
        FakeOctoprint server(QStringLiteral("Bench"));
        Discover(server, QStringLiteral("Bench"));
        // The request is stored before the connection closes, so Count shows how often the printer
        // got it, and the number of cuts must agree with it.
        server.answers[step.pPath].nDelayMs = FakeOctoprint::kCutUnanswered;
        DiagnosticsCapture diagnostics;
        const auto vOutcomes = Run(server, QStringLiteral("Bench"), WriteGCode("part.gcode"), 10000);
        ASSERT_EQ(vOutcomes.size(), 1u);
        EXPECT_FALSE(vOutcomes[0].bSuccess);
        EXPECT_EQ(vOutcomes[0].sMessage.toStdString(),
                  std::string(step.pStepFailed) +
                      ": the printer did not answer (the connection closed before an answer came)");
        // Whatever the network layer would still try comes in meanwhile.
        for (int i = 0; i < 30; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        EXPECT_EQ(server.Count(step.pPath), 1);
        EXPECT_EQ(server.nCut, 1);
        if (step.pNotSent != nullptr) {
            EXPECT_EQ(server.Count(step.pNotSent), 0);
        }
        EXPECT_FALSE(diagnostics.All().contains(QLatin1String(kKey)));
        Client()->ClearPrinters();
    }
}

// A printer behind a login turns a request back with a request for
// credentials: given them, the request goes again (the printer did not act on
// the one it turned back), whole, and the chain succeeds.
TEST_F(PrintChainTest, ARequestTurnedBackForCredentialsGoesAgainWithThem)
{
    const struct
    {
        const char* pPath;
        const char* pBody;
    } kSteps[] = {
        {"/ajax/gcodefiles/upload", "G21\nG90\nG1 X10 Y10\n"},
        {"/ajax/gcodefiles/load", "filename=stored%20part.gcode"},
        {"/ajax/control/job", "command=start"},
    };
    // The network manager reads the authenticator as soon as the signal returns, so the values
    // must be set directly in the slot and not through a queued call. The manager is shared, so
    // the connection is removed at the end of the case.
    const QMetaObject::Connection connection = QObject::connect(
        Client()->GetNetworkManager(), &QNetworkAccessManager::authenticationRequired,
        [](QNetworkReply*, QAuthenticator* pAuthenticator) {
            pAuthenticator->setUser(QStringLiteral("maker"));
            pAuthenticator->setPassword(QStringLiteral("bench"));
        });
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.pPath);
        FakeOctoprint server(QStringLiteral("Bench"));
        Discover(server, QStringLiteral("Bench"));
        server.answers[step.pPath].bAskCredentials = true;
        const auto vOutcomes = Run(server, QStringLiteral("Bench"), WriteGCode("part.gcode"));
        ASSERT_EQ(vOutcomes.size(), 1u);
        EXPECT_TRUE(vOutcomes[0].bSuccess) << vOutcomes[0].sMessage.toStdString();
        // Once without credentials and turned back, once with them. The body is checked on the
        // second request, since a resend that had lost its data would look the same by count.
        EXPECT_EQ(server.Count(step.pPath), 2);
        int nWithCredentials = 0;
        for (const HttpRequest& request : server.vRequests) {
            if (request.sPath == step.pPath && !request.Header("Authorization").isEmpty()) {
                ++nWithCredentials;
                EXPECT_GE(request.sBody.indexOf(step.pBody), 0) << request.sBody.constData();
            }
        }
        EXPECT_EQ(nWithCredentials, 1);
        // The job starts once in every round. Only where the start itself is turned back does a
        // second request for it appear, so 1 + 1 = 2.
        EXPECT_EQ(server.Count("/ajax/control/job"), 1 + (std::string(step.pPath) == "/ajax/control/job" ? 1 : 0));
        Client()->ClearPrinters();
    }
    QObject::disconnect(connection);
}

TEST_F(OctoprintTest, ASettingsProbeThatIsNeverAnsweredEndsAtItsTimeLimit)
{
    FakeOctoprint silent(QStringLiteral("Silent"));
    silent.answers["/ajax/settings"].nDelayMs = -1;
    Client()->SetAnswerTimeLimit(300);
    bool bEnded = false;
    const QMetaObject::Connection connection =
        QObject::connect(Client()->GetNetworkManager(), &QNetworkAccessManager::finished, [&](QNetworkReply* pReply) {
            // Other replies of the shared manager may end meanwhile, so only one from this
            // server's port counts, and the flag stays set once it has been seen.
            bEnded = bEnded || pReply->url().port() == silent.Port();
        });
    QSignalSpy added(Client(), SIGNAL(onPrinterAdded(QString)));
    Client()->printerFound(silent.Address());
    EXPECT_TRUE(WaitFor([&] { return bEnded; }, 10000));
    QObject::disconnect(connection);
    EXPECT_EQ(silent.Count("/ajax/settings"), 1);
    // A probe that timed out is no printer: nothing is listed, and the single request above shows
    // that it was not repeated.
    EXPECT_EQ(added.count(), 0);
}

TEST_F(OctoprintTest, TheUploadsTimeLimitCoversTheFileAtTheSlowestRate)
{
    // 50 MB at 100 kB/s takes 500 s; the printer then still has the base
    // time to answer.
    EXPECT_EQ(Client()->UploadTimeLimit(0), 30000);
    EXPECT_GE(Client()->UploadTimeLimit(50000000), 30000 + 500000);
    // The limit must grow with the file even for small sizes: 266516 bytes add about 2.7 s at that
    // rate, 1000 bytes only 10 ms.
    EXPECT_GT(Client()->UploadTimeLimit(266516), Client()->UploadTimeLimit(1000));
}

}  // namespace
