// The Shapeways service against a fake Shapeways API on 127.0.0.1: signed
// catalogue requests (each signature recomputed here from the keyring's
// credentials), grouping of materials by printer, bounded retries of an
// unreadable catalogue, the price request's exact body and the answers it
// takes, the build box and minimum sizes of a printer, and the order:
// uploads, answers matched by reply, and the cart page's address.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FennicTestUtil.h"
#include "LocalHttpServer.h"
#include "PrintServicesScene.h"
#include "RecordingProgressDialog.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "UrlCatcher.h"
#include "credentials/CredentialStore.h"
#include "credentials/OAuthSignature.h"
#include "prx/model/PrinterBed.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/PrintToolAccess.h"
#include "prx/services/ServiceCart.h"
#include "prx/services/ServiceModel.h"
#include "prx/services/ShapewaysMaterial.h"
#include "prx/services/ShapewaysPrintService.h"
#include "sys/SettingsLock.h"

namespace prx {
namespace {

using fc::test::LocalHttpServer;

// The secrets hold a space, a slash, a plus and an ampersand so that encoding shows in the
// signature: an unencoded "&" in the token secret would look like the "&" that joins the two
// secrets in the signing key.
const fc::OAuthCredentials Keys{"ck-4711", "cs secret/+", "tok-99", "ts&1"};

// Material 26 names printer p9, which the printers' answer below does not list, so it is the one
// that must stay without a group.
const QByteArray Materials = R"({"materials":[
    {"materialId":"62","title":"Red Strong Plastic","printerId":"p1"},
    {"materialId":"26","title":"Steel","printerId":"p9"}]})";
// The bounds are strings in tenths of the scene's scale: "25" becomes 250 mm in the build box and
// "0.15" a minimum of 1.5 mm. All three maxima differ, so a swapped axis is noticed.
const QByteArray Printers = R"({"printers":[{"printerId":"p1","title":"Plastics",
    "xBoundMax":"25","yBoundMax":"30","zBoundMax":"35",
    "xBoundMin":"0.15","yBoundMin":"0.25","zBoundMin":"0.1"}]})";

// toPercentEncoding leaves only letters, digits and "-", ".", "_", "~" as they are and writes
// upper-case hex, which is the encoding OAuth signatures are built on.
QByteArray Encode(const QByteArray& sText)
{
    return QUrl::toPercentEncoding(QString::fromUtf8(sText));
}

// The request's OAuth header checked by signing it again here, RFC 5849 by
// hand, with the fake's copy of the keys.
void ExpectSignedWithTheKeys(const fc::test::HttpRequest& request, const QString& sBase)
{
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller goes on
    // with its next check.
    QByteArray sHeader = request.Header("Authorization");
    ASSERT_TRUE(sHeader.startsWith("OAuth ")) << sHeader.constData();
    std::map<QByteArray, QByteArray> values;
    // mid(6) drops the "OAuth " prefix. A comma inside a value arrives as %2C, so splitting at
    // bare commas cannot cut a value in two.
    for (const QByteArray& sPair : sHeader.mid(6).split(',')) {
        const int nEqual = sPair.indexOf('=');
        // The quotes go before the decoding, so a quote that belongs to a value, sent as %22,
        // would survive.
        values[sPair.left(nEqual).trimmed()] = QByteArray::fromPercentEncoding(sPair.mid(nEqual + 1).trimmed().replace('"', ""));
    }
    EXPECT_EQ(values["oauth_consumer_key"], Keys.sConsumerKey);
    EXPECT_EQ(values["oauth_token"], Keys.sAccessToken);
    EXPECT_EQ(values["oauth_signature_method"], "HMAC-SHA1");
    std::vector<QByteArray> vPairs;
    for (const auto& value : values) {
        // The signature cannot cover itself, and a header field such as realm is not part of the
        // signed parameters. Nonce and timestamp come from the header, so the recomputation
        // follows whatever values the service chose.
        if (value.first.startsWith("oauth_") && value.first != "oauth_signature") {
            vPairs.push_back(Encode(value.first) + '=' + Encode(value.second));
        }
    }
    // The pairs are sorted after encoding, as the protocol orders encoded names; sorting the raw
    // text could give another order and so another signature.
    std::sort(vPairs.begin(), vPairs.end());
    QByteArray sParameters;
    for (const QByteArray& sPair : vPairs) {
        sParameters += (sParameters.isEmpty() ? "" : "&") + sPair;
    }
    // The parameters are encoded a second time as a whole: their "=" becomes %3D, their "&"
    // becomes %26 and a "%" from the first pass becomes %25. Only the two "&" between method,
    // address and parameters stay bare.
    const QByteArray sBaseString =
        request.sMethod + '&' + Encode((sBase + QString::fromLatin1(request.sPath)).toUtf8()) + '&' + Encode(sParameters);
    const QByteArray sKey = Encode(Keys.sConsumerSecret) + '&' + Encode(Keys.sTokenSecret);
    EXPECT_EQ(values["oauth_signature"],
              QMessageAuthenticationCode::hash(sBaseString, sKey, QCryptographicHash::Sha1).toBase64())
        << request.sPath.constData();
}

// The service counting the requests it sends, so that a test can wait for
// all of their replies.
class CountingShapeways : public ShapewaysPrintService
{
public:
    // The retry test counts on the service's own repeated catalogue requests coming through this
    // virtual method; a retry that bypassed it would not be counted.
    void Initialize() override
    {
        // One set-up sends two requests, materials and printers, and an initialized service sends
        // none. The flag is read before the base call, which may change the state it reports.
        nSent += IsInitialized() ? 0 : 2;
        ShapewaysPrintService::Initialize();
    }
    void RequestPrices(ServiceModel* pModel) override
    {
        // This mirrors the condition under which a price request goes out. Counting too many would
        // make Settle run into its timeout, counting too few would let it return before the last
        // reply.
        nSent += pModel != nullptr && pModel->m_pMaterial != nullptr ? 1 : 0;
        ShapewaysPrintService::RequestPrices(pModel);
    }
    // Running total since the service was made, never reset. It is compared with the spy's total,
    // which starts in the same factory call.
    int nSent = 0;
};

// Fixture that puts the service between a fake server, a fresh settings file and an in-memory
// keyring. The service is made by the factory set here, so a test can change the answers before
// its first call to Service().
class ShapewaysServiceTest : public test::PrintServicesScene
{
protected:
    void SetUp() override
    {
        test::PrintServicesScene::SetUp();
        // The fresh file must come before UseServer, which writes the API address into the
        // settings; in the other order the address would be lost.
        fc::test::UseFreshSettingsFile();
        UseServer(m_Server);
        {
            // The inner scope ends the settings object at once, and its destructor writes the
            // pending value out before anything else opens the settings.
            const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
            pSettings->setValue(QStringLiteral("WebsiteUrl"), QStringLiteral("https://cart.example/"));
        }
        fc::MemoryCredentialStore& keyring = fc::test::Keyring();
        keyring.Write(fc::OAuthConsumerKeySetting, Keys.sConsumerKey);
        keyring.Write(fc::OAuthConsumerSecretSetting, Keys.sConsumerSecret);
        keyring.Write(fc::OAuthAccessTokenSetting, Keys.sAccessToken);
        keyring.Write(fc::OAuthTokenSecretSetting, Keys.sTokenSecret);
        answers["/materials/v1"] = {200, Materials};
        answers["/printers/v1"] = {200, Printers};
        PrintServicesMgr::SetServiceFactory(QStringLiteral("Shapeways"), [this]() -> IPrintService* {
            // QSignalSpy can record a QNetworkReply* argument only if that type is registered with
            // the meta-type system.
            qRegisterMetaType<QNetworkReply*>();
            // The spy is connected before the service exists, so even the first catalogue reply is
            // counted. A new service also gets a new spy, which keeps both totals starting from
            // zero.
            m_pFinished = std::make_unique<QSignalSpy>(PrintServicesMgr::Instance()->GetNetworkManager(),
                                                       SIGNAL(finished(QNetworkReply*)));
            return new CountingShapeways;
        });
        PrintServicesMgr::SetProgressDialogFactory([this](IPrintService*) -> QObject* {
            m_pProgress = new fc::test::RecordingProgressDialog;
            return m_pProgress;
        });
    }
    void TearDown() override
    {
        test::PrintServicesScene::TearDown();
        // Both factories capture this fixture, so they are taken out before it is destroyed. The
        // keyring outlives the test as well, hence the removal of its four entries below.
        PrintServicesMgr::SetServiceFactory(QStringLiteral("Shapeways"), nullptr);
        PrintServicesMgr::SetProgressDialogFactory(nullptr);
        for (const char* pKey : {fc::OAuthConsumerKeySetting, fc::OAuthConsumerSecretSetting,
                                 fc::OAuthAccessTokenSetting, fc::OAuthTokenSecretSetting}) {
            fc::test::Keyring().Remove(pKey);
        }
    }

    // The fake answers by path; a path without answer gets 404.
    void UseServer(LocalHttpServer& server)
    {
        // The map is read when a request arrives, not when the handler is set, so a test can
        // change an answer between two requests. Status 0 hands the server an empty byte array
        // instead of an HTTP answer.
        server.rawAnswer = [this](const fc::test::HttpRequest& request) {
            const auto it = answers.find(request.sPath);
            if (it == answers.end()) {
                return fc::test::HttpAnswer(404, "not here");
            }
            return it->second.first == 0 ? QByteArray() : fc::test::HttpAnswer(it->second.first, it->second.second);
        };
        // The address is passed through the settings, so a call for another server has to come
        // before the service sends its requests.
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        pSettings->setValue(QStringLiteral("ShapewaysApiUrl"), server.Url(""));
    }

    static PrintServicesMgr* Mgr() { return PrintServicesMgr::Instance(); }
    static CountingShapeways* Service()
    {
        for (IPrintService* pService : Mgr()->GetServices()) {
            if (auto* pShapeways = qobject_cast<ShapewaysPrintService*>(pService)) {
                // CountingShapeways has no Q_OBJECT of its own, so qobject_cast can only find its
                // base. The static cast holds because the factory above makes nothing but
                // CountingShapeways.
                return static_cast<CountingShapeways*>(pShapeways);
            }
        }
        return nullptr;
    }
    // Waits until the manager's access manager has finished that many
    // replies in all (their slots have run by then).
    void WaitForReplies(int nCount)
    {
        // The count is a total since the service was made, not a number of new replies; callers
        // add to an earlier Finished(). The spy is null until the factory has run.
        ASSERT_TRUE(m_pFinished);
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_pFinished->count() >= nCount; }, 10000))
            << m_pFinished->count() << " of " << nCount;
    }
    // Waits for the replies of every request the service has sent.
    void Settle()
    {
        ASSERT_TRUE(m_pFinished);
        const CountingShapeways* pService = Service();
        // nSent is read again on each pass, so a request sent from a reply's slot, such as a retry
        // or a price request after the catalogue, is waited for too.
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_pFinished->count() >= pService->nSent; }, 10000))
            << m_pFinished->count() << " of " << pService->nSent;
    }
    int Finished() const { return m_pFinished ? m_pFinished->count() : 0; }
    std::vector<fc::test::HttpRequest> Requests(const QByteArray& sPath) const
    {
        // The copies keep the order of arrival, so back() is the latest request. Only the plain
        // server is searched, not the TLS one.
        std::vector<fc::test::HttpRequest> vFound;
        std::copy_if(m_Server.vRequests.begin(), m_Server.vRequests.end(), std::back_inserter(vFound),
                     [&](const fc::test::HttpRequest& request) { return request.sPath == sPath; });
        return vFound;
    }
    // A 20 x 10 x 5 mm box on the bed, Shapeways active, catalogue in and
    // the box priced once per catalogue reply.
    ServiceModel* StartWithBox(const std::wstring& sName = L"box")
    {
        std::shared_ptr<fc::MeshSO> pObject = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(20, 10, 5));
        EXPECT_TRUE(Scene().SetObjectName(pObject, sName, false));
        EXPECT_NE(Start(), nullptr);
        // The lower-case spelling is deliberate: the service calls itself "Shapeways", and the
        // lookup has to find it regardless of case.
        Mgr()->SetActiveServiceByName(QStringLiteral("shapeways"));
        Settle();
        return Mgr()->GetCurrentModel();
    }

    // Path to status code and body.
    std::map<QByteArray, std::pair<int, QByteArray>> answers;
    LocalHttpServer m_Server;
    std::unique_ptr<QSignalSpy> m_pFinished;
    // Points to the dialog made last, and stays null until the factory is asked for one.
    fc::test::RecordingProgressDialog* m_pProgress = nullptr;
};

TEST_F(ShapewaysServiceTest, TheCatalogueIsSignedAndGroupsMaterialsByTheirPrinters)
{
    // The printers fail first: the materials are listed but in no group.
    answers["/printers/v1"] = {500, "down"};
    ShapewaysPrintService* pService = Service();  // made and set up with the manager
    ASSERT_NE(pService, nullptr);
    EXPECT_EQ(pService->GetName(), QStringLiteral("Shapeways"));
    EXPECT_EQ(pService->GetServiceType(), 2);
    // Replies are delivered only by the event loop, which has not run since the service was made,
    // so this spy misses none of the updates.
    QSignalSpy updated(pService, SIGNAL(OnPrintServiceMaterialsUpdated(QString)));
    Settle();
    // One readable half is not enough: the flag needs both materials and printers. Groups are
    // named by the printers' titles, so there can be none yet either.
    EXPECT_FALSE(pService->IsInitialized());
    EXPECT_TRUE(pService->GetMaterials().isEmpty());

    // The printers arrive: the known materials join their printer's group;
    // the one of an unknown printer stays in the list only, once.
    answers["/printers/v1"] = {200, Printers};
    // The call returns the two materials already known and at the same time sends a second round
    // of two requests.
    ASSERT_EQ(pService->GetMaterialList().size(), 2);  // asks again: the flag is clear
    Settle();
    EXPECT_TRUE(pService->IsInitialized());
    EXPECT_EQ(pService->GetMaterialList().size(), 2);
    const QMap<QString, QList<IMaterial*>> groups = pService->GetMaterials();
    ASSERT_EQ(groups.keys(), QStringList{QStringLiteral("Plastics")});
    ASSERT_EQ(groups.value(QStringLiteral("Plastics")).size(), 1);
    EXPECT_EQ(groups.value(QStringLiteral("Plastics"))[0]->m_sId, QStringLiteral("62"));
    // The first round gives one update, for the materals alone as the printers failed, and the
    // second round gives two.
    EXPECT_EQ(updated.count(), 3) << "one per catalogue reply that was read";

    ASSERT_EQ(m_Server.vRequests.size(), 4u);
    for (const fc::test::HttpRequest& request : m_Server.vRequests) {
        EXPECT_EQ(request.sMethod, "GET");
        ExpectSignedWithTheKeys(request, m_Server.Url(""));
    }
}

TEST_F(ShapewaysServiceTest, AnUnreadableCatalogueIsAskedForABoundedNumberOfTimesWithoutDuplicates)
{
    // A 200 answer whose body is not JSON is the case that is retried; a 404 is not, as the next
    // test shows.
    answers["/materials/v1"] = {200, "<html>busy</html>"};
    CountingShapeways* pService = Service();
    // The first attempt plus the retries. Each attempt asks for both lists, hence twice this
    // number of requests in all.
    const int nSends = 1 + ShapewaysPrintService::MaxCatalogueRetries;
    EXPECT_TRUE(QTest::qWaitFor([&] { return pService->nSent >= 2 * nSends && Finished() >= pService->nSent; }, 10000));
    // One more pass of the event loop gives a retry beyond the limit the chance to start, which
    // the exact counts below would then show.
    QCoreApplication::processEvents();
    EXPECT_EQ(pService->nSent, 2 * nSends);
    EXPECT_EQ(Requests("/materials/v1").size(), static_cast<size_t>(nSends));
    EXPECT_EQ(Requests("/printers/v1").size(), static_cast<size_t>(nSends));
    EXPECT_FALSE(pService->IsInitialized());
    EXPECT_TRUE(pService->GetMaterials().isEmpty());

    // Once readable (the next set-up asks again), every material and printer
    // is there once however often the catalogue came.
    answers["/materials/v1"] = {200, Materials};
    pService->Initialize();
    Settle();
    EXPECT_TRUE(pService->IsInitialized());
    EXPECT_EQ(pService->GetMaterialList().size(), 2);
    // The printers were readable in every round, so they have been taken in nSends + 1 times by
    // now and must still give a single entry.
    EXPECT_EQ(pService->GetMaterials().value(QStringLiteral("Plastics")).size(), 1);
}

TEST_F(ShapewaysServiceTest, AMissingCatalogueWaitsForTheNextInitialize)
{
    answers.erase("/materials/v1");
    CountingShapeways* pService = Service();
    QSignalSpy updated(pService, SIGNAL(OnPrintServiceMaterialsUpdated(QString)));
    Settle();
    // Lets an unwanted retry start before the requests are counted.
    QCoreApplication::processEvents();
    EXPECT_FALSE(pService->IsInitialized());
    EXPECT_EQ(updated.count(), 1) << "the printers' reply only";
    EXPECT_EQ(m_Server.vRequests.size(), 2u);
    pService->Initialize();
    Settle();
    EXPECT_EQ(m_Server.vRequests.size(), 4u);
}

TEST_F(ShapewaysServiceTest, APriceRequestIsSignedWithTheExactBodyAndTakesTheAnswerOfItsMaterial)
{
    // The wanted material comes second, so taking the first entry would give 3 instead of 12.5.
    answers["/price/v1"] = {200, R"({"prices":[{"materialId":"26","price":"3"},{"materialId":"62","price":"12.5"}]})"};
    ServiceModel* pModel = StartWithBox();
    ASSERT_NE(pModel, nullptr);
    EXPECT_EQ(pModel->m_dPrice, 12.5);
    EXPECT_EQ(pModel->GetCostError(), ServiceModel::eNoError);
    const std::vector<fc::test::HttpRequest> vPrices = Requests("/price/v1");
    ASSERT_FALSE(vPrices.empty());
    const fc::test::HttpRequest& request = vPrices.back();
    EXPECT_EQ(request.sMethod, "POST");
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
    EXPECT_EQ(request.Header("Cache-Control"), "no-cache");
    ExpectSignedWithTheKeys(request, m_Server.Url(""));
    // 1000 mm3 and 700 mm2 in cubic and square metres (the area summed from
    // the triangles, in 16 digits); the scene's x, z and y (up) extents are
    // the file's x, y and z, in metres.
    EXPECT_NEAR(pModel->m_dArea, 7.0, 1e-9);
    // The box has 2 * (200 + 100 + 50) = 700 mm2, which the model holds as 7 cm2 and the request
    // as 7e-4 m2. The text is made from the model's own value because rounding in the sum may
    // change the last digits.
    const std::string sArea = QByteArray::number(pModel->m_dArea * 1e-4, 'g', 16).toStdString();
    EXPECT_EQ(request.sBody.toStdString(),
              "{    \"volume\": \"1e-06\",    \"area\": \"" + sArea + "\",    \"xBoundMin\": \"0\",    \"xBoundMax\": \"0.02\","
              "    \"yBoundMin\": \"0\",    \"yBoundMax\": \"0.005\",    \"zBoundMin\": \"0\",    \"zBoundMax\": \"0.01\","
              "    \"materials\": [        \"62\"    ]}");
}

TEST_F(ShapewaysServiceTest, TheBodyEscapesSlashesAndWritesEveryValueAsText)
{
    // The three bytes "xyz" give eHl6 in Base64, with no padding and nothing to encode, so this
    // body shows the plain layout.
    const QByteArray sBody = ShapewaysPrintService::UploadBody(QStringLiteral("a/b.wrl"), "xyz", QStringLiteral("62"),
                                                               false, false);
    EXPECT_EQ(sBody.toStdString(),
              "{    \"fileName\": \"a\\/b.wrl\",    \"file\": \"eHl6\",    \"hasRightsToModel\": \"1\","
              "    \"isClaimable\": \"1\",    \"acceptTermsAndConditions\": \"1\",    \"isPublic\": \"0\","
              "    \"isForSale\": \"0\",    \"defaultMaterialId\": \"62\",    \"uploadScale\": \"0.001\","
              "    \"materials\": {        \"62\": {            \"materialId\": \"62\",            \"isActive\": \"1\""
              "        }    }}");
    // Base64's "+", "/" and "=" are percent-encoded.
    const QByteArray sMixed = ShapewaysPrintService::UploadBody(QStringLiteral("m.wrl"), "\xfb\xff", QStringLiteral("x"),
                                                                true, true);
    // The bytes FB FF split into the six-bit values 62, 63 and 60, which is "+/8=" in Base64 with
    // its padding, so all three special characters occur at once.
    EXPECT_NE(sMixed.indexOf("\"file\": \"%2B%2F8%3D\""), -1) << sMixed.constData();
    EXPECT_NE(sMixed.indexOf("\"isPublic\": \"1\",    \"isForSale\": \"1\""), -1);
    // The id "x" is not a number and is written as 0 here, while "62" above is kept.
    EXPECT_NE(sMixed.indexOf("\"defaultMaterialId\": \"0\""), -1);
}

TEST_F(ShapewaysServiceTest, OnlyTheLastRequestsAnswerCountsAndNotAfterAnotherServiceIsActive)
{
    ServiceModel* pModel = StartWithBox();
    ASSERT_NE(pModel, nullptr);
    ShapewaysPrintService* pService = Service();
    QSignalSpy answered(pService, SIGNAL(OnMoldelPriceUpdated(QString, IMaterial*, double, ServiceModel::ECostError)));

    // Each request's answer names its own price; the first one is stale.
    auto pAsked = std::make_shared<int>(0);
    // The counter is shared with the handler, which outlives this statement. The first request is
    // answered with price 1, the second with 2.
    m_Server.rawAnswer = [pAsked](const fc::test::HttpRequest&) {
        return fc::test::HttpAnswer(
            200, "{\"prices\":[{\"materialId\":\"62\",\"price\":\"" + QByteArray::number(++*pAsked) + "\"}]}");
    };
    const int nBefore = Finished();
    // No event loop runs between the two calls, so the second request replaces the first before
    // any answer can be handled.
    pService->RequestPrices(pModel);
    pService->RequestPrices(pModel);
    WaitForReplies(nBefore + 2);
    ASSERT_EQ(answered.count(), 1);
    // Argument 2 of the signal is the price; 2 shows that the later request's answer was the one
    // taken.
    EXPECT_EQ(answered[0][2].toDouble(), 2.0);

    // A material's answer without its entry, and one after a service switch.
    m_Server.rawAnswer = [](const fc::test::HttpRequest&) {
        return fc::test::HttpAnswer(200, R"({"prices":[{"materialId":"26","price":"3"}]})");
    };
    pService->RequestPrices(pModel);
    WaitForReplies(nBefore + 3);
    EXPECT_EQ(answered.count(), 1);
    m_Server.rawAnswer = [](const fc::test::HttpRequest&) {
        return fc::test::HttpAnswer(200, R"({"prices":[{"materialId":"62","price":"7"}]})");
    };
    pService->RequestPrices(pModel);
    // The switch happens while the request is still under way. Waiting for the fourth reply then
    // proves that its answer came in and was ignored, not that it was merely late.
    Mgr()->SetActiveService(nullptr);
    WaitForReplies(nBefore + 4);
    EXPECT_EQ(answered.count(), 1);
}

TEST_F(ShapewaysServiceTest, TheBuildBoxIsThePrintersWithXAndZSwappedAndTheWallItsLargestMinimum)
{
    const std::shared_ptr<PrinterBed> pBed = GetPrinterBed();
    ASSERT_NE(pBed, nullptr);
    Mgr();
    auto CheckBox = [](const Wm4::AxisAlignedBox3f& box, const Wm4::AxisAlignedBox3f& expected) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(box.Min[k], expected.Min[k]) << k;
            EXPECT_FLOAT_EQ(box.Max[k], expected.Max[k]) << k;
        }
    };
    // The catalogue has been asked for but no event loop has run, so the box falls back to the
    // bed's own.
    CheckBox(Service()->GetBedBox(false), pBed->GetBuildVolumeBox(false));  // no printers yet

    ServiceModel* pModel = StartWithBox();
    ASSERT_NE(pModel, nullptr);
    ASSERT_NE(pModel->m_pMaterial, nullptr);
    EXPECT_EQ(pModel->m_pMaterial->m_sId, QStringLiteral("62"));
    // The printer's 25, 30, 35 become 250, 300, 350 mm. With x and z exchanged the scene's width
    // is 350, centred as -175 to 175, its depth 250, as -125 to 125, and the height runs from 0 to
    // 300.
    CheckBox(Service()->GetBedBox(false), Wm4::AxisAlignedBox3f(-175, 175, 0, 300, -125, 125));
    const double* pMin = pModel->m_pMaterial->GetMinSize();
    // Unlike the build box, the minimum sizes keep the printer's own axis order. The wall
    // thickness is the largest of the three, 2.5.
    EXPECT_DOUBLE_EQ(pMin[0], 1.5);
    EXPECT_DOUBLE_EQ(pMin[1], 2.5);
    EXPECT_DOUBLE_EQ(pMin[2], 1.0);
    EXPECT_DOUBLE_EQ(pModel->m_pMaterial->GetMinWallThickness(), 2.5);

    // A material of an unknown printer, and a model without material.
    IMaterial* pSteel = Service()->GetMaterialList().value(1);
    // Steel is second in the list; value() gives null instead of failing if the list is shorter.
    ASSERT_NE(pSteel, nullptr);
    EXPECT_DOUBLE_EQ(pSteel->GetMinWallThickness(), 0.0);
    // The box follows the current model's material, so changing that alone brings the bed's own
    // box back.
    pModel->SetMaterial(pSteel);
    CheckBox(Service()->GetBedBox(false), pBed->GetBuildVolumeBox(false));
    pModel->SetMaterial(nullptr);
    CheckBox(Service()->GetBedBox(true), pBed->GetBuildVolumeBox(true));
}

// ---- the order -----------------------------------------------------------------------------

class ShapewaysOrderTest : public ShapewaysServiceTest
{
protected:
    // Two 20 x 10 x 5 mm boxes of one name, priced 12.5, the first at
    // quantity 2; each upload is answered with its own ids.
    QList<ServiceModel*> StartTwoBoxes(const std::wstring& sName)
    {
        answers["/price/v1"] = {200, R"({"prices":[{"materialId":"62","price":"12.5"}]})"};
        for (int i = 0; i < 2; ++i) {
            std::shared_ptr<fc::MeshSO> pObject =
                Add(Wm4::Vector3f(30.0f * i, 0, 0), Wm4::Vector3f(30.0f * i + 20, 10, 5));
            EXPECT_TRUE(Scene().SetObjectName(pObject, sName, false));
        }
        EXPECT_NE(Start(), nullptr);
        Mgr()->SetActiveServiceByName(QStringLiteral("Shapeways"));
        Settle();
        const QList<ServiceModel*> lModels = Mgr()->GetModels();
        EXPECT_EQ(lModels.size(), 2);
        for (ServiceModel* pModel : lModels) {
            // Prices are set by hand so that both models count as priced whatever the price
            // replies did.
            pModel->SetPrice(12.5, ServiceModel::eNoError);
        }
        ServiceCart::Instance()->SetQuantity(lModels.value(0), 2);
        // Installed only after Settle, since from here on every path but the upload gets 404, the
        // catalogue included.
        m_Server.rawAnswer = [this](const fc::test::HttpRequest& request) {
            if (request.sPath != "/models/v1") {
                return fc::test::HttpAnswer(404, "");
            }
            const QByteArray n = QByteArray::number(++m_nUploads);
            // The nth upload gets the ids mn and sn, so a test can tell which values belong
            // together. The file name is never the one sent, and both models share a name, so
            // answers cannot be matched by name.
            return fc::test::HttpAnswer(200, "{\"modelId\":\"m" + n + "\",\"fileName\":\"other.wrl\","
                                                 "\"defaultMaterialId\":\"62\"," + m_sClaim + "\"spin\":\"s" + n + "\"}");
        };
        return lModels;
    }
    // Until the progress shows checkout or failure.
    void WaitForTheSendsEnd()
    {
        // A send ends in state 3 when the cart page is opened and in state 1 when it fails. The
        // dialog may not exist yet on the first passes, hence the null check.
        EXPECT_TRUE(QTest::qWaitFor(
            [this] {
                return m_pProgress != nullptr && !m_pProgress->vStates.empty() &&
                       (m_pProgress->vStates.back() == 1 || m_pProgress->vStates.back() == 3);
            },
            10000));
    }
    int m_nUploads = 0;
    // A whole JSON field with its comma, so clearing it leaves a valid answer without the key. The
    // slash has to reach the cart page as %2F.
    QByteArray m_sClaim = "\"claimKey\":\"k/1\",";
};

TEST_F(ShapewaysOrderTest, EachModelIsUploadedAndTheCartPageHoldsOneEncodedItemPerModel)
{
    // The name holds the characters that structure the address: "&" parts items, ":" parts fields,
    // and "#" and "?" would end or start a part of the URL.
    const QList<ServiceModel*> lModels = StartTwoBoxes(L"a&b#c?d:e");
    ASSERT_EQ(lModels.size(), 2);
    fc::test::UrlCatcher urls;
    Mgr()->SendModelsToService();
    WaitForTheSendsEnd();
    ASSERT_NE(m_pProgress, nullptr);
    EXPECT_EQ(m_pProgress->vStates, (std::vector<int>{0, 4, 3}));

    const std::vector<fc::test::HttpRequest> vUploads = Requests("/models/v1");
    ASSERT_EQ(vUploads.size(), 2u) << "one upload per model";
    for (const fc::test::HttpRequest& request : vUploads) {
        ExpectSignedWithTheKeys(request, m_Server.Url(""));
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("\"file\": \"([^\"]*)\"")).match(QString::fromLatin1(request.sBody));
        ASSERT_TRUE(match.hasMatch());
        // Undoes the upload body's two steps in reverse order: percent-encoding first, then
        // Base64.
        const QByteArray sFile = QByteArray::fromBase64(QByteArray::fromPercentEncoding(match.captured(1).toLatin1()));
        EXPECT_TRUE(sFile.startsWith("#VRML V2.0")) << sFile.left(40).constData();
        EXPECT_NE(request.sBody.indexOf("\"isPublic\": \"0\",    \"isForSale\": \"0\""), -1);
    }

    ASSERT_EQ(urls.vOpened.size(), 1u);
    // The fully encoded form is needed because a decoded %26 or %3A in the name would be taken for
    // a separator by the splits below.
    const QString sUrl = urls.vOpened[0].toString(QUrl::FullyEncoded);
    const QString sPage = QStringLiteral("https://cart.example/fennic/shapewayscart2.html?");
    ASSERT_TRUE(sUrl.startsWith(sPage)) << sUrl.toStdString();
    const QStringList lItems = sUrl.mid(sPage.size()).split(QLatin1Char('&'));
    ASSERT_EQ(lItems.size(), 2) << sUrl.toStdString();
    QStringList lModelIds;
    for (int i = 0; i < 2; ++i) {
        const QStringList lFields = lItems[i].split(QLatin1Char(':'));
        ASSERT_EQ(lFields.size(), 7) << lItems[i].toStdString();
        lModelIds << lFields[0];
        EXPECT_EQ(lFields[1], QStringLiteral("62"));
        EXPECT_EQ(lFields[2], i == 0 ? QStringLiteral("2") : QStringLiteral("1"));
        EXPECT_EQ(lFields[3], QStringLiteral("a%26b%23c%3Fd%3Ae"));
        // The price field is for the whole item: 12.5 times quantity 2 gives 25, and the second
        // model's single piece stays at 12.5.
        EXPECT_EQ(lFields[4], i == 0 ? QStringLiteral("25") : QStringLiteral("12.5"));
        EXPECT_EQ(lFields[5], QStringLiteral("k%2F1"));
        // Without their first letter, m2 and s2 both leave 2, so equal rests mean that id and spin
        // came from one reply.
        EXPECT_EQ(lFields[6].mid(1), lFields[0].mid(1)) << "the spin of the same answer";
    }
    // Sorted because the uploads may reach the server in either order, while the items themselves
    // follow the order of the models.
    lModelIds.sort();
    EXPECT_EQ(lModelIds, (QStringList{QStringLiteral("m1"), QStringLiteral("m2")}));
}

TEST_F(ShapewaysOrderTest, AnUploadAnswerWithoutClaimKeyFailsTheSend)
{
    m_sClaim.clear();
    StartTwoBoxes(L"box");
    fc::test::UrlCatcher urls;
    Mgr()->SendModelsToService();
    WaitForTheSendsEnd();
    ASSERT_NE(m_pProgress, nullptr);
    // Only the first two states are fixed; the second upload's answer lacks the key too and may
    // add more.
    ASSERT_GE(m_pProgress->vStates.size(), 2u);
    EXPECT_EQ(m_pProgress->vStates[0], 0);
    EXPECT_EQ(m_pProgress->vStates[1], 1);
    EXPECT_TRUE(urls.vOpened.empty());
}

TEST_F(ShapewaysOrderTest, NothingInTheCartUploadsNothing)
{
    const QList<ServiceModel*> lModels = StartTwoBoxes(L"box");
    for (ServiceModel* pModel : lModels) {
        ServiceCart::Instance()->SetQuantity(pModel, 0);
    }
    const size_t nBefore = m_Server.vRequests.size();
    Service()->UploadToCart(lModels);
    // WaitForTheSendsEnd would time out here, since an empty cart reaches neither end state; the
    // dialog stays at 0.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_Server.vRequests.size(), nBefore);
    ASSERT_NE(m_pProgress, nullptr);
    EXPECT_EQ(m_pProgress->vStates, std::vector<int>{0});
}

TEST_F(ShapewaysOrderTest, OverHttpsNoCredentialOrSignatureReachesTheLog)
{
    if (!QSslSocket::supportsSsl()) {
        GTEST_SKIP() << "needs TLS support";
    }
    auto ReadData = [](const char* pName) {
        QFile file(QString::fromUtf8(FENNIC_TEST_DATA_DIR) + QStringLiteral("/tls/") + QLatin1String(pName));
        // ASSERT cannot be used in a lambda that returns a value, so a missing file is reported
        // and reading goes on with empty data.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << pName;
        return file.readAll();
    };
    LocalHttpServer secure(QSslCertificate(ReadData("server.pem"), QSsl::Pem),
                           QSslKey(ReadData("server.key"), QSsl::Rsa, QSsl::Pem));
    // Replaces the plain server's address in the settings before the service is made, so the
    // catalogue goes over TLS as well.
    UseServer(secure);
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    // The test's authority is added to the known ones for the default configuration, without which
    // the access manager would refuse the server's certificate.
    trusting.setCaCertificates(trusting.caCertificates() << QSslCertificate(ReadData("ca.pem"), QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(trusting);

    // A message handler is a plain function pointer and its lambda cannot capture, so it reaches
    // the list through this static pointer.
    static QStringList* s_pMessages = nullptr;
    QStringList vMessages;
    s_pMessages = &vMessages;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& sText) { s_pMessages->append(sText); });
    // The price request and the upload both fail so that the service has something to report; the
    // price is then set by hand to let the model be sent.
    answers["/price/v1"] = {500, "server trouble"};
    ServiceModel* pModel = StartWithBox();
    ASSERT_NE(pModel, nullptr);
    pModel->SetPrice(12.5, ServiceModel::eNoError);
    answers["/models/v1"] = {503, "later"};
    Service()->UploadToCart(Mgr()->GetModels());
    WaitForTheSendsEnd();
    // The handler must be taken out before vMessages goes out of scope, as the static pointer
    // would still refer to it.
    qInstallMessageHandler(previous);
    QSslConfiguration::setDefaultConfiguration(before);

    EXPECT_EQ(secure.Url("").left(8), QStringLiteral("https://"));
    EXPECT_FALSE(secure.vRequests.empty());
    bool bUploaded = false;
    for (const fc::test::HttpRequest& request : secure.vRequests) {
        bUploaded = bUploaded || request.sPath == "/models/v1";
        ExpectSignedWithTheKeys(request, secure.Url(""));
    }
    EXPECT_TRUE(bUploaded);
    EXPECT_TRUE(m_Server.vRequests.empty()) << "nothing went over plain http";
    ASSERT_NE(m_pProgress, nullptr);
    EXPECT_EQ(m_pProgress->vStates.back(), 1);
    const QString sLog = vMessages.join(QLatin1Char('\n'));
    // Without this check an empty log would pass the search for credentials below and prove
    // nothing.
    EXPECT_FALSE(sLog.isEmpty()) << "the failures are reported";
    for (const QByteArray& sSecret : {Keys.sConsumerKey, Keys.sConsumerSecret, Keys.sAccessToken, Keys.sTokenSecret,
                                      QByteArray("oauth_signature"), QByteArray("OAuth ")}) {
        EXPECT_FALSE(sLog.contains(QString::fromLatin1(sSecret))) << sSecret.constData();
    }
}

}  // namespace
}  // namespace prx
