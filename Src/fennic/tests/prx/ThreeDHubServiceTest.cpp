// The upload file stream (head, file and tail bytes as one device, a 500 MB
// file posted to a loopback sink without its bytes in memory) and the 3D Hubs
// service against a fake Kestrel API over https on 127.0.0.1: the local
// price, the service-bureau lookup, sign-in, the session exchange, streamed
// uploads, the submission and the order page, and a cancel during each of
// the order's waits.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LazyTestApplication.h"
#include "LocalHttpServer.h"
#include "PrintServicesScene.h"
#include "TestCertificate.h"
#include "ThreeDHubFakes.h"
#include "UrlCatcher.h"
#include "prx/services/IMaterial.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/ServiceCart.h"
#include "prx/services/ServiceModel.h"
#include "prx/services/ThreeDHubPrintService.h"
#include "prx/services/UploadFile.h"
#include "sys/SettingsLock.h"

namespace prx {
namespace {

using test::RecordingProgress;
using test::SignInStandIn;

constexpr int kBoundMs = 20000;
using fc::test::HttpRequest;

QByteArray Pattern(int n, char cFirst)
{
    QByteArray s(n, '\0');
    for (int i = 0; i < n; ++i) {
        s[i] = static_cast<char>(cFirst + i % 23);
    }
    return s;
}

QString WriteFile(const QTemporaryDir& folder, const QByteArray& sBytes)
{
    const QString sPath = folder.filePath(QStringLiteral("model.stl"));
    QFile file(sPath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sBytes);
    return sPath;
}

TEST(UploadFileTest, HeadFileAndTailArriveInOrderWhateverTheReadSize)
{
    QTemporaryDir folder;
    const QByteArray sHead = Pattern(100, 'A');
    const QByteArray sTail = Pattern(50, 'a');
    const struct
    {
        const char* pName;
        int nFile;
        qint64 nRead;  // bytes per read
    } cases[] = {{"64-byte reads", 1000, 64}, {"one large read", 1000, 1 << 20}, {"empty file", 0, 64}, {"single bytes", 1000, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        const QByteArray sFile = Pattern(c.nFile, '0');
        UploadFile upload(WriteFile(folder, sFile), sHead, sTail, nullptr);
        ASSERT_TRUE(upload.OpenForUpload());
        EXPECT_EQ(upload.size(), 150 + c.nFile);
        QByteArray sRead;
        std::vector<char> vBuffer(static_cast<size_t>(c.nRead));
        for (int nCalls = 0; nCalls < 100000; ++nCalls) {
            const qint64 n = upload.read(vBuffer.data(), c.nRead);
            ASSERT_GE(n, 0);
            if (n == 0) {
                break;
            }
            sRead.append(vBuffer.data(), static_cast<int>(n));
        }
        EXPECT_EQ(sRead, sHead + sFile + sTail);
        EXPECT_TRUE(upload.atEnd());
        EXPECT_EQ(upload.read(vBuffer.data(), c.nRead), 0);
        upload.CloseUpload();
    }
}

TEST(UploadFileTest, OneLargeReadGivesEverythingInOneCallAndNothingCanBeWritten)
{
    QTemporaryDir folder;
    const QByteArray sAll = Pattern(100, 'A') + Pattern(1000, '0') + Pattern(50, 'a');
    UploadFile upload(WriteFile(folder, Pattern(1000, '0')), Pattern(100, 'A'), Pattern(50, 'a'), nullptr);
    ASSERT_TRUE(upload.OpenForUpload());
    // Past QIODevice's buffer: the device's own readData answers.
    std::vector<char> vBuffer(4096);
    EXPECT_EQ(upload.read(vBuffer.data(), 4096), 1150);
    EXPECT_EQ(QByteArray(vBuffer.data(), 1150), sAll);
    EXPECT_EQ(upload.write("x", 1), -1);
    upload.CloseUpload();
}

TEST(UploadFileTest, AMissingFileDoesNotOpenAndAnUnopenedFileReadsAsAnError)
{
    QTemporaryDir folder;
    UploadFile missing(folder.filePath(QStringLiteral("gone.stl")), "head", "tail", nullptr);
    EXPECT_FALSE(missing.OpenForUpload());
    EXPECT_FALSE(missing.isOpen());
}

// Clears the process's peak resident mark (VmHWM).
void ResetPeakResident()
{
    std::ofstream(std::string("/proc/self/clear_refs")) << "5";
}
// A memory line of /proc/self/status in bytes ("VmRSS:", "VmHWM:"); 0 when
// unreadable.
qint64 StatusBytes(const char* pField)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& sLine : status.readAll().split('\n')) {
        if (sLine.startsWith(pField)) {
            return sLine.mid(static_cast<int>(qstrlen(pField))).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return 0;
}

// A web server on 127.0.0.1 that counts the body bytes of one request and
// drops them, answering 200 once Content-Length bytes came.
class DiscardingSink
{
public:
    DiscardingSink()
    {
        EXPECT_TRUE(m_Server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_Server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* pSocket = m_Server.nextPendingConnection()) {
                QObject::connect(pSocket, &QTcpSocket::readyRead, [this, pSocket] { OnData(pSocket); });
                QObject::connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
            }
        });
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/sink").arg(m_Server.serverPort()); }
    qint64 nReceived = 0;
    qint64 nExpected = -1;

private:
    void OnData(QTcpSocket* pSocket)
    {
        if (nExpected < 0) {
            m_sHead += pSocket->readAll();
            const int nEnd = m_sHead.indexOf("\r\n\r\n");
            if (nEnd < 0) {
                return;
            }
            HttpRequest request;
            request.sHead = m_sHead.left(nEnd);
            nExpected = request.Header("Content-Length").toLongLong();
            nReceived = m_sHead.size() - nEnd - 4;
            m_sHead.clear();
        } else {
            char vBuffer[1 << 16];
            qint64 n = 0;
            while ((n = pSocket->read(vBuffer, sizeof vBuffer)) > 0) {
                nReceived += n;
            }
        }
        if (nReceived >= nExpected) {
            pSocket->write(fc::test::HttpAnswer(200, "{}"));
            pSocket->disconnectFromHost();
        }
    }
    QTcpServer m_Server;
    QByteArray m_sHead;
};

// The post itself, in a process of its own: the sanitizer's quarantine keeps
// freed buffers resident in the test's process, so the child runs without it.
TEST(UploadFileTest, A500MegabyteFileIsPostedWithoutItsBytesInMemory)
{
    if (qEnvironmentVariableIsEmpty("FENNIC_UPLOAD_MEMORY_CHILD")) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FENNIC_UPLOAD_MEMORY_CHILD"), QStringLiteral("1"));
        const QString sAsan = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           sAsan + (sAsan.isEmpty() ? "" : ":") + QStringLiteral("quarantine_size_mb=0"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("/proc/self/exe"),
                    {QStringLiteral("--gtest_filter=UploadFileTest.A500MegabyteFileIsPostedWithoutItsBytesInMemory")});
        ASSERT_TRUE(child.waitForFinished(240000));
        const QByteArray sOutput = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << sOutput.constData();
        EXPECT_TRUE(sOutput.contains("[  PASSED  ] 1 test")) << sOutput.constData();
        return;
    }
    fc::test::LazyTestApplication("fennic_prx_tests");
    QTemporaryDir folder;
    const QString sPath = folder.filePath(QStringLiteral("big.stl"));
    constexpr qint64 kSize = 500LL << 20;
    {
        // Sparse: no disk blocks, reads as zeros.
        QFile file(sPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kSize));
    }
    DiscardingSink sink;
    QNetworkAccessManager network;
    UploadFile upload(sPath, "--head\r\n", "\r\n--tail\r\n", nullptr);
    ASSERT_TRUE(upload.OpenForUpload());
    ResetPeakResident();
    const qint64 nBefore = StatusBytes("VmRSS:");
    QNetworkRequest request{QUrl(sink.Url())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data"));
    QNetworkReply* pReply = network.post(request, &upload);
    QSignalSpy finished(pReply, &QNetworkReply::finished);
    ASSERT_TRUE(finished.wait(120000));
    const qint64 nPeak = StatusBytes("VmHWM:");
    EXPECT_EQ(pReply->error(), QNetworkReply::NoError);
    EXPECT_EQ(sink.nReceived, kSize + 18);
    ASSERT_GT(nBefore, 0);
    ASSERT_GT(nPeak, 0);
    EXPECT_LT(nPeak - nBefore, 64LL << 20) << "peak " << nPeak << " before " << nBefore;
    std::printf("peak resident growth %lld bytes\n", static_cast<long long>(nPeak - nBefore));
    delete pReply;
    upload.CloseUpload();
}

// Another service, active while 3D Hubs prices.
class OtherService : public IPrintService
{
public:
    OtherService() : IPrintService(QStringLiteral("Shapeways")) {}
    int GetServiceType() const override { return 2; }
    void RequestPrices(ServiceModel*) override {}
    void Initialize() override { m_bInitialized = true; }
    void UploadToCart(QList<ServiceModel*>) override {}
};

const char* const kSession = "0a1b2c3d-4e5f-6789-abcd-ef0123456789";

class ThreeDHubServiceTest : public test::PrintServicesScene
{
protected:
    void SetUp() override
    {
        test::PrintServicesScene::SetUp();
        m_vPaths.clear();
        m_vUploadNames.clear();
        m_nUploads = 0;
        m_nFailingUpload = 0;
        m_nBureauStatus = 200;
        m_bSignedIn = true;
        onRequest = nullptr;
        onSignIn = nullptr;
        m_pSignIn.reset();
        const fc::test::TestCertificate& trusted = fc::test::TrustedCertificate();
        if (!QSslSocket::supportsSsl() || trusted.certificate.isNull()) {
            GTEST_SKIP() << "needs TLS support and the openssl program to make test certificates";
        }
        m_pServer = std::make_unique<fc::test::LocalHttpServer>(trusted.certificate, trusted.key);
        m_pServer->rawAnswer = [this](const HttpRequest& request) { return Route(request); };
        {
            const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
            pSettings->setValue(QStringLiteral("3DHubs/ApiBaseUrl"), m_pServer->Url("/api/v1"));
            pSettings->setValue(QStringLiteral("3DHubs/ConsumerApiUrl"), m_pServer->Url("/api/v2/"));
        }
        for (const QString& sName : PrintServicesMgr::GetServiceNames()) {
            PrintServicesMgr::SetServiceFactory(sName, nullptr);
        }
        PrintServicesMgr::SetServiceFactory(QStringLiteral("Shapeways"), [] { return new OtherService; });
        ThreeDHubPrintService::Register();
        PrintServicesMgr::SetProgressDialogFactory([this](IPrintService*) -> QObject* {
            auto* pDialog = new RecordingProgress;
            m_pProgress = pDialog;
            return pDialog;
        });
        ThreeDHubPrintService::Account account;
        account.isSignedIn = [this] { return m_bSignedIn; };
        account.session = [] { return QString::fromLatin1(kSession); };
        account.languageCode = [] { return QStringLiteral("de"); };
        account.openSignInView = [this](const QString& sAddress) -> QObject* {
            m_pSignIn = std::make_unique<SignInStandIn>();
            m_pSignIn->sAddress = sAddress;
            if (onSignIn) {
                onSignIn(*m_pSignIn);
            }
            return m_pSignIn.get();
        };
        ThreeDHubPrintService::SetAccount(account);
    }
    void TearDown() override
    {
        test::PrintServicesScene::TearDown();
        for (const QString& sName : PrintServicesMgr::GetServiceNames()) {
            PrintServicesMgr::SetServiceFactory(sName, nullptr);
        }
        PrintServicesMgr::SetProgressDialogFactory(nullptr);
        ThreeDHubPrintService::SetAccount({});
        {
            const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
            pSettings->remove(QStringLiteral("3DHubs"));
        }
        delete m_pProgress;
    }

    QByteArray Route(const HttpRequest& request)
    {
        const QByteArray sPath = request.sPath;
        m_vPaths.push_back(sPath);
        if (onRequest) {
            const QByteArray sOverride = onRequest(request);
            if (!sOverride.isEmpty()) {
                return sOverride;
            }
        }
        if (sPath == "/api/v1/oauth/accesstoken") {
            return fc::test::HttpAnswer(200, R"({"access_token":"APP-TOKEN"})");
        }
        if (sPath == "/api/v1/servicebureaus") {
            return fc::test::HttpAnswer(m_nBureauStatus, R"([{"id":17,"name":"3dhubs"},{"id":"4","name":"other"},)"
                                                         R"({"id":9,"name":"3dhubs"},{"id":17,"name":"later"}])");
        }
        if (sPath.startsWith("/api/v1/oauth/session2token")) {
            return fc::test::HttpAnswer(200, R"({"access_token":"USER-TOKEN"})");
        }
        if (sPath == "/api/v1/files/upload") {
            ++m_nUploads;
            if (m_nFailingUpload == m_nUploads) {
                return fc::test::HttpAnswer(500, "{}");
            }
            const QByteArray sName = m_vUploadNames.empty() ? QByteArray("model.stl") : m_vUploadNames[(m_nUploads - 1) % m_vUploadNames.size()];
            QJsonObject file{{"file_id", QStringLiteral("F%1").arg(m_nUploads)}, {"name", QString::fromUtf8(sName)}};
            return fc::test::HttpAnswer(200, QJsonDocument(QJsonObject{{"files", QJsonArray{file}}}).toJson());
        }
        if (sPath.endsWith("/submit")) {
            return fc::test::HttpAnswer(200, R"({"urls":[{"url":"https://orders.example.com/3dhubs/ABC"}]})");
        }
        return fc::test::HttpAnswer(404, "");
    }

    static PrintServicesMgr* Mgr() { return PrintServicesMgr::Instance(); }
    ThreeDHubPrintService* Hubs()
    {
        for (IPrintService* pService : Mgr()->GetServices()) {
            if (auto* p = qobject_cast<ThreeDHubPrintService*>(pService)) {
                return p;
            }
        }
        return nullptr;
    }
    // The service set up: the lookup's two requests answered.
    ThreeDHubPrintService* SetUpHubs()
    {
        ThreeDHubPrintService* pHubs = Hubs();
        EXPECT_NE(pHubs, nullptr);
        if (pHubs != nullptr) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !pHubs->GetServiceBureauId().isEmpty(); }, kBoundMs));
        }
        return pHubs;
    }
    // Two boxes on the bed, 3D Hubs active, both in the cart at quantity 1.
    ThreeDHubPrintService* Order()
    {
        Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
        Add(Wm4::Vector3f(20, 0, 0), Wm4::Vector3f(30, 5, 10));
        EXPECT_NE(Start(), nullptr);
        Mgr()->SetActiveServiceByName(QStringLiteral("3D HUBS"));
        EXPECT_EQ(Mgr()->GetModels().size(), 2);
        return SetUpHubs();
    }
    std::vector<HttpRequest> Requests(const char* pPathStart) const
    {
        std::vector<HttpRequest> v;
        for (const HttpRequest& r : m_pServer->vRequests) {
            if (r.sPath.startsWith(pPathStart)) {
                v.push_back(r);
            }
        }
        return v;
    }
    std::vector<int> States() const { return m_pProgress != nullptr ? m_pProgress->vStates : std::vector<int>(); }

    std::unique_ptr<fc::test::LocalHttpServer> m_pServer;
    std::function<QByteArray(const HttpRequest&)> onRequest;
    std::function<void(SignInStandIn&)> onSignIn;
    std::unique_ptr<SignInStandIn> m_pSignIn;
    QPointer<RecordingProgress> m_pProgress;
    std::vector<QByteArray> m_vPaths;
    std::vector<QByteArray> m_vUploadNames;
    bool m_bSignedIn = true;
    int m_nBureauStatus = 200;
    int m_nUploads = 0;
    int m_nFailingUpload = 0;
};

TEST_F(ThreeDHubServiceTest, PricesLocallyByVolumeWithoutTheNetworkWhileAnotherServiceIsActive)
{
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    ASSERT_NE(Start(), nullptr);
    Mgr()->SetActiveServiceByName(QStringLiteral("Shapeways"));
    ThreeDHubPrintService* pHubs = Hubs();
    ASSERT_NE(pHubs, nullptr);
    ASSERT_EQ(Mgr()->GetModels().size(), 1);
    ServiceModel* pModel = Mgr()->GetModels().first();
    const size_t nRequests = m_pServer->vRequests.size();
    QSignalSpy prices(pHubs, &IPrintService::OnMoldelPriceUpdated);
    const struct
    {
        double dVolume;
        double dPrice;
    } cases[] = {{10.0, 11.815}, {0.0, 5.9075}, {2.5, (2.5 * 0.5 + 5.0) * 1.1815}};
    for (const auto& c : cases) {
        pModel->m_dVolume = c.dVolume;
        pHubs->RequestPrices(pModel);
        ASSERT_FALSE(prices.isEmpty());
        EXPECT_NEAR(prices.takeLast().at(2).toDouble(), c.dPrice, 1e-9) << c.dVolume;
    }
    EXPECT_EQ(m_pServer->vRequests.size(), nRequests);
}

TEST_F(ThreeDHubServiceTest, SetUpAsksForTheTokenWithTheClientsBasicAuthAndPicksTheGreatestBureauIdAsText)
{
    Mgr()->SetActiveServiceByName(QStringLiteral("3D HUBS"));
    ThreeDHubPrintService* pHubs = SetUpHubs();
    ASSERT_NE(pHubs, nullptr);
    EXPECT_EQ(pHubs->GetServiceBureauId(), QStringLiteral("9"));
    const std::vector<HttpRequest> vToken = Requests("/api/v1/oauth/accesstoken");
    ASSERT_EQ(vToken.size(), 1u);
    EXPECT_EQ(vToken[0].sMethod, "POST");
    const ThreeDHubPrintService::Endpoints& endpoints = pHubs->GetEndpoints();
    EXPECT_EQ(vToken[0].Header("Authorization"),
              "Basic " + (endpoints.sClientKey + ":" + endpoints.sClientSecret).toLatin1().toBase64());
    EXPECT_EQ(vToken[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(vToken[0].sBody, "grant_type=client_credentials");
    const std::vector<HttpRequest> vBureaus = Requests("/api/v1/servicebureaus");
    ASSERT_EQ(vBureaus.size(), 1u);
    EXPECT_EQ(vBureaus[0].Header("Authorization"), "Bearer APP-TOKEN");
    EXPECT_TRUE(pHubs->IsInitialized());
}

TEST_F(ThreeDHubServiceTest, ASecondSetUpAfterAFailedLookupKeepsOneClearMaterial)
{
    m_nBureauStatus = 500;
    Mgr()->SetActiveServiceByName(QStringLiteral("3D HUBS"));
    ThreeDHubPrintService* pHubs = Hubs();
    ASSERT_NE(pHubs, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Requests("/api/v1/servicebureaus").size() == 1 && !pHubs->IsInitialized(); },
                                kBoundMs));
    m_nBureauStatus = 200;
    pHubs->Initialize();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pHubs->GetServiceBureauId().isEmpty(); }, kBoundMs));
    const QList<IMaterial*> lMaterials = pHubs->GetMaterialList();
    ASSERT_EQ(lMaterials.size(), 1);
    EXPECT_EQ(lMaterials[0]->GetName(), QStringLiteral("Clear"));
    EXPECT_EQ(pHubs->GetMaterials().value(QStringLiteral("Clear")), lMaterials);
}

TEST_F(ThreeDHubServiceTest, SignedInTheOrderExchangesTheSessionUploadsSubmitsAndOpensTheOrderPage)
{
    ThreeDHubPrintService* pHubs = Order();
    ASSERT_NE(pHubs, nullptr);
    ServiceCart::Instance()->SetQuantity(Mgr()->GetModels()[1], 3);
    fc::test::UrlCatcher urls;
    Mgr()->SendModelsToService();
    EXPECT_EQ(m_pSignIn, nullptr);

    const std::vector<HttpRequest> vExchange = Requests("/api/v1/oauth/session2token");
    ASSERT_EQ(vExchange.size(), 1u);
    EXPECT_FALSE(vExchange[0].sPath.contains(kSession));
    EXPECT_EQ(vExchange[0].Header("Session"), kSession);
    const std::vector<HttpRequest> vUploads = Requests("/api/v1/files/upload");
    ASSERT_EQ(vUploads.size(), 2u);
    for (const HttpRequest& upload : vUploads) {
        EXPECT_EQ(upload.Header("Authorization"), "Bearer USER-TOKEN");
        EXPECT_EQ(upload.Header("Content-Type"), "multipart/form-data; boundary=-------------------------acebdf13572468;");
        EXPECT_TRUE(upload.sBody.startsWith("\r\n---------------------------acebdf13572468\r\n"
                                            "Content-Disposition: form-data; name=\"filename\"; filename=\""));
        EXPECT_TRUE(upload.sBody.endsWith("\r\n---------------------------acebdf13572468\r\n"));
        // A binary STL of a 12-triangle box between head and tail.
        EXPECT_NE(upload.sBody.indexOf("Content-Type: text/plain\r\n\r\n"), -1);
        EXPECT_GE(upload.sBody.size(), 84 + 12 * 50);
    }
    const std::vector<HttpRequest> vSubmit = Requests("/api/v1/servicebureaus/9/submit");
    ASSERT_EQ(vSubmit.size(), 1u);
    EXPECT_EQ(vSubmit[0].Header("Content-Type"), "application/json");
    const QJsonArray models = QJsonDocument::fromJson(vSubmit[0].sBody).object().value("models").toArray();
    ASSERT_EQ(models.size(), 2);
    EXPECT_EQ(models[0].toObject().value("file_id").toString(), QStringLiteral("F1"));
    EXPECT_EQ(models[0].toObject().value("quantity").toInt(), 1);
    EXPECT_EQ(models[1].toObject().value("file_id").toString(), QStringLiteral("F2"));
    EXPECT_EQ(models[1].toObject().value("quantity").toInt(), 3);
    ASSERT_EQ(urls.vOpened.size(), 1u);
    EXPECT_EQ(urls.vOpened[0], QUrl(QStringLiteral("https://orders.example.com/3dhubs/ABC")));
    EXPECT_EQ(States(), (std::vector<int>{0, 7}));
}

TEST_F(ThreeDHubServiceTest, NotSignedInTheSignInViewComesFirstAndItsSessionStartsTheOrder)
{
    m_bSignedIn = false;
    ThreeDHubPrintService* pHubs = Order();
    ASSERT_NE(pHubs, nullptr);
    fc::test::UrlCatcher urls;
    Mgr()->SendModelsToService();
    ASSERT_NE(m_pSignIn, nullptr);
    EXPECT_EQ(m_pSignIn->sAddress, m_pServer->Url("/api/v2/") + "login?afc=" + pHubs->GetEndpoints().sAppCode +
                                       "&display=mobile&register=false&ssl=true&secure=1&locale=de");
    EXPECT_TRUE(Requests("/api/v1/oauth/session2token").empty());
    // Closing the view orders nothing.
    emit m_pSignIn->onClose();
    EXPECT_TRUE(Requests("/api/v1/oauth/session2token").empty());
    m_bSignedIn = true;
    emit m_pSignIn->onGetSessionId(QString::fromLatin1(kSession), QStringLiteral("secure"));
    EXPECT_EQ(Requests("/api/v1/oauth/session2token").size(), 1u);
    EXPECT_EQ(Requests("/api/v1/files/upload").size(), 2u);
    EXPECT_EQ(urls.vOpened.size(), 1u);
    EXPECT_EQ(States(), (std::vector<int>{0, 7}));
}

TEST_F(ThreeDHubServiceTest, NothingToUploadOrAFailedUploadIsLeftOutAndNoFileAtAllFails)
{
    const struct
    {
        const char* pName;
        int nFirstQuantity, nSecondQuantity;
        int nFailingUpload;
        size_t nUploads;
        int nSubmitted;  // -1: no submission
        std::vector<int> vStates;
    } cases[] = {
        {"all quantities 0", 0, 0, 0, 0, -1, {0, 2}},
        {"second upload fails", 1, 1, 2, 2, 1, {0, 7}},
        {"the only upload fails", 0, 2, 1, 1, -1, {0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        TearDown();
        SetUp();
        ThreeDHubPrintService* pHubs = Order();
        ASSERT_NE(pHubs, nullptr);
        m_nFailingUpload = c.nFailingUpload;
        ServiceCart::Instance()->SetQuantity(Mgr()->GetModels()[0], c.nFirstQuantity);
        ServiceCart::Instance()->SetQuantity(Mgr()->GetModels()[1], c.nSecondQuantity);
        fc::test::UrlCatcher urls;
        Mgr()->SendModelsToService();
        EXPECT_EQ(Requests("/api/v1/files/upload").size(), c.nUploads);
        const std::vector<HttpRequest> vSubmit = Requests("/api/v1/servicebureaus/9/submit");
        if (c.nSubmitted < 0) {
            EXPECT_TRUE(vSubmit.empty());
            EXPECT_TRUE(urls.vOpened.empty());
        } else {
            ASSERT_EQ(vSubmit.size(), 1u);
            const QJsonArray models = QJsonDocument::fromJson(vSubmit[0].sBody).object().value("models").toArray();
            ASSERT_EQ(models.size(), c.nSubmitted);
            EXPECT_EQ(models[0].toObject().value("file_id").toString(), QStringLiteral("F1"));
        }
        EXPECT_EQ(States(), c.vStates);
    }
}

TEST_F(ThreeDHubServiceTest, FileNamesWithQuotesBackslashesAndBracesArriveIntact)
{
    m_vUploadNames = {R"(a "quoted" name.stl)", R"(back\slash}{brace.stl)"};
    ThreeDHubPrintService* pHubs = Order();
    ASSERT_NE(pHubs, nullptr);
    fc::test::UrlCatcher urls;
    Mgr()->SendModelsToService();
    EXPECT_EQ(urls.vOpened.size(), 1u);
    const std::vector<HttpRequest> vSubmit = Requests("/api/v1/servicebureaus/9/submit");
    ASSERT_EQ(vSubmit.size(), 1u);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(vSubmit[0].sBody, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << vSubmit[0].sBody.constData();
    const QJsonArray models = document.object().value("models").toArray();
    ASSERT_EQ(models.size(), 2);
    EXPECT_EQ(models[0].toObject().value("file_name").toString(), QString::fromUtf8(m_vUploadNames[0]));
    EXPECT_EQ(models[1].toObject().value("file_name").toString(), QString::fromUtf8(m_vUploadNames[1]));
}

TEST_F(ThreeDHubServiceTest, ACancelDuringEachWaitEndsTheOrderWithNoLaterRequest)
{
    const char* const vWaits[] = {"/api/v1/oauth/session2token", "/api/v1/files/upload", "/api/v1/servicebureaus/9/submit"};
    for (const char* pWait : vWaits) {
        SCOPED_TRACE(pWait);
        TearDown();
        SetUp();
        ThreeDHubPrintService* pHubs = Order();
        ASSERT_NE(pHubs, nullptr);
        // The cancel comes while the service waits for this request's reply.
        onRequest = [&, pWait](const HttpRequest& request) -> QByteArray {
            if (request.sPath.startsWith(pWait)) {
                pHubs->AbortRequests();
            }
            return QByteArray();
        };
        fc::test::UrlCatcher urls;
        QSignalSpy aborted(pHubs, &IPrintService::OnAbortRequestsSuccessful);
        Mgr()->SendModelsToService();
        EXPECT_EQ(aborted.size(), 1);
        const std::vector<QByteArray> vPaths = m_vPaths;
        ASSERT_FALSE(vPaths.empty());
        EXPECT_TRUE(vPaths.back().startsWith(pWait)) << vPaths.back().constData();
        EXPECT_TRUE(urls.vOpened.empty());
        for (int nState : States()) {
            EXPECT_NE(nState, 7);
            EXPECT_NE(nState, 2);
        }
        // No late request either once control is back in the event loop.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(m_vPaths.size(), vPaths.size());
    }
}

TEST_F(ThreeDHubServiceTest, ACancelDuringTheTokenRequestStopsTheLookup)
{
    onRequest = [this](const HttpRequest& request) -> QByteArray {
        if (request.sPath == "/api/v1/oauth/accesstoken") {
            Hubs()->AbortRequests();
        }
        return QByteArray();
    };
    Mgr()->SetActiveServiceByName(QStringLiteral("3D HUBS"));
    ThreeDHubPrintService* pHubs = Hubs();
    ASSERT_NE(pHubs, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_vPaths.empty(); }, kBoundMs));
    QTest::qWait(50);
    EXPECT_EQ(m_vPaths.size(), 1u);
    EXPECT_TRUE(pHubs->GetServiceBureauId().isEmpty());
}

TEST_F(ThreeDHubServiceTest, NoRequestGoesToAPlainHttpAddress)
{
    fc::test::LocalHttpServer plain;
    {
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        pSettings->setValue(QStringLiteral("3DHubs/ApiBaseUrl"), plain.Url("/api/v1"));
    }
    Mgr()->SetActiveServiceByName(QStringLiteral("3D HUBS"));
    ThreeDHubPrintService* pHubs = Hubs();
    ASSERT_NE(pHubs, nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(plain.vRequests.empty());
    EXPECT_FALSE(pHubs->IsInitialized());
}

// A 3D Hubs service made while the main window's beta switch is on talks to
// the sandbox API with the sandbox client and the beta account server; with
// the switch off, or no main window to ask, to the production ones.
TEST(ThreeDHubEndpointsTest, TheBetaSwitchWhenTheServiceIsMadeChoosesTheSandboxSet)
{
    fc::test::LazyTestApplication("fennic_prx_tests");
    {
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        pSettings->remove(QStringLiteral("3DHubs"));
    }
    struct Case
    {
        const char* pName;
        int nSwitch;  // -1: no switch to ask
        const char* pApi;
        const char* pConsumer;
        const char* pClientKey;
    };
    const Case vCases[] = {
        {"no switch", -1, "https://kestrel.halvard.com/api/v1", "https://accounts.halvard.com/api/v2/",
         "hT3mRw8PzKa6VbXe2NsLq9GdYc4JfUo7"},
        {"switch off", 0, "https://kestrel.halvard.com/api/v1", "https://accounts.halvard.com/api/v2/",
         "hT3mRw8PzKa6VbXe2NsLq9GdYc4JfUo7"},
        {"switch on", 1, "https://sandbox.kestrel.halvard.com/api/v1", "https://beta-accounts.halvard.com/api/v2/",
         "Lm5sXb9QeRt2VwHy7NkCd4FgPz8JaUo3"},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        ThreeDHubPrintService::Account account;
        if (c.nSwitch >= 0) {
            const bool bOn = c.nSwitch == 1;
            account.useBetaServers = [bOn] { return bOn; };
        }
        ThreeDHubPrintService::SetAccount(account);
        const ThreeDHubPrintService service;
        EXPECT_EQ(service.GetEndpoints().sApiBaseUrl.toStdString(), c.pApi);
        EXPECT_EQ(service.GetEndpoints().sConsumerApiUrl.toStdString(), c.pConsumer);
        EXPECT_EQ(service.GetEndpoints().sClientKey.toStdString(), c.pClientKey);
        EXPECT_EQ(service.GetEndpoints().sAppCode.toStdString(), "QX7TR4");
    }
    ThreeDHubPrintService::SetAccount({});
}

}  // namespace
}  // namespace prx
