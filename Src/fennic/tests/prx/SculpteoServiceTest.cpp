// The Sculpteo print service against a fake Sculpteo site on 127.0.0.1: the
// material list (ids with "60u" left out, the groups), the design upload
// that the first price request makes (its form, byte for byte, with the
// designer password from the settings and never in the log), the price by
// uuid and its answers, designs of same-named files kept apart, the cart
// page opened with every design, and the abort.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>
#include <string>
#include <vector>

#include "UrlCatcher.h"
#include "WebServiceScene.h"
#include "prx/services/IMaterial.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/SculptioPrintService.h"
#include "prx/services/ServiceCart.h"
#include "prx/services/ServiceModel.h"

namespace prx {
namespace {

using fc::test::HttpAnswer;
using fc::test::HttpRequest;
using fc::test::ProcessEventsUntil;

// Rendering, dimensions, name and id of one material of the list.
QByteArray SculpteoMaterialEntry(const char* pName, const char* pId)
{
    // The part in front of the name is the same for every material, so a test picks materials by
    // name and id while the sizes and the raw colour stay fixed.
    return QByteArray(R"({"rendering":{"diffuse_color":{"r":0.5,"g":1,"b":0.25}},)"
                      R"("dimensions_mm":{"max_x":300,"max_y":200,"max_z":100,"minimum_thickness":0.8},"name":")") +
           pName + "\",\"id\":\"" + pId + "\"}";
}

// The expected head of the upload form spells this value out again, so the two have to change
// together.
const char* const kPassword = "pine-test-42";
// 29 hyphens and the number.
const char* const kBoundary = "-----------------------------7d935033608e2";

// Each test prices boxes through the real service, whose site settings lead to the local server,
// and then reads back what the server received. Answer() plays the site from the three fields at
// the end. A test may change those before or between requests, because they are read when a
// request arrives.
class SculpteoServiceTest : public test::WebServiceScene<SculptioPrintService>
{
protected:
    SculpteoServiceTest() : WebServiceScene("Sculpteo") {}

    void SetUp() override
    {
        // The base scene comes first and the server before its address is asked for. Both site
        // settings get the same address, so these tests see one server whichever of the two the
        // service uses for a page.
        WebServiceScene::SetUp();
        m_pSettings = std::make_unique<fc::test::ServiceSettings>();
        m_pServer = std::make_unique<fc::test::LocalHttpServer>();
        m_pSettings->Set("SculpteoSite", m_pServer->Url(""));
        m_pSettings->Set("SculpteoSecureSite", m_pServer->Url(""));
        m_pSettings->Set("SculpteoDesignerPassword", QLatin1String(kPassword));
        // The handler captures the fixture, so it must not be called once the fixture is gone;
        // TearDown drops the server before that.
        m_pServer->rawAnswer = [this](const HttpRequest& request) { return Answer(request); };
    }
    void TearDown() override
    {
        // The scene goes first, so the server and the settings outlive whatever its tear-down
        // still does.
        WebServiceScene::TearDown();
        m_pServer.reset();
        m_pSettings.reset();
    }

    QByteArray Answer(const HttpRequest& request)
    {
        // The list and the upload are matched by their exact path. The price is matched by its
        // beginning, since sPath carries the query too.
        if (request.sPath == "/en/api/material/list/") {
            return HttpAnswer(200, "[" + m_vMaterials.join(',') + "]");
        }
        if (request.sPath == "/en/upload_design/a/3D/") {
            // Takes the form's "name" field out of the multipart body: the text between the blank
            // line and the next carriage return, "bracket.wrl" for instance. Without such a field
            // captured(1) is empty, and the answer carries an empty name.
            const QString sName = QRegularExpression(QStringLiteral("name=\"name\"\r\n\r\n([^\r]*)\r\n"))
                                      .match(QString::fromUtf8(request.sBody))
                                      .captured(1);
            // Counted up before use, so the first upload to arrive becomes design-1 and the next
            // design-2, whichever model it belongs to.
            return HttpAnswer(200, "{\"uuid\":\"design-" + QByteArray::number(++m_nUploads) + "\",\"name\":\"" +
                                       sName.toUtf8() + "\"}");
        }
        if (request.sPath.startsWith("/en/api/design/3D/price_by_uuid/")) {
            // Read at the moment of the answer, which lets one test give several answers one after
            // another.
            return HttpAnswer(200, m_sPrice);
        }
        return HttpAnswer(404, "{}");
    }

    // Give the path without its query: price requests are found by the bare path although their
    // sPath goes on with "?uuid=".
    std::vector<HttpRequest> RequestsTo(const char* pPath) const { return fc::test::RequestsTo(*m_pServer, pPath); }

    std::unique_ptr<fc::test::ServiceSettings> m_pSettings;
    std::unique_ptr<fc::test::LocalHttpServer> m_pServer;
    // Has to be changed before the service is activated, as that is when the list is fetched.
    QList<QByteArray> m_vMaterials = {SculpteoMaterialEntry("White plastic", "white_plastic")};
    // The price comes as text inside the JSON, not as a number, and the service has to convert it.
    QByteArray m_sPrice = R"({"body":{"price":{"total_cost_raw":"12.30"}}})";
    // Starts at zero for each test, because GoogleTest builds a new fixture object every time.
    int m_nUploads = 0;
};

TEST_F(SculpteoServiceTest, IdsWith60uAreLeftOutAndNamesJoinTheirGroups)
{
    // The last two are to be dropped: "60U" in capitals at the end of one id, "60u" in the middle
    // of the other, so neither case nor position matters. The names do not show it; the id
    // decides.
    m_vMaterials = {SculpteoMaterialEntry("Polished Alumide", "alumide_polished"),
                    SculpteoMaterialEntry("White plastic", "white_plastic"),
                    SculpteoMaterialEntry("Polished plastic", "plastic_polished"),
                    SculpteoMaterialEntry("Plastic Strong", "plastic_strong"),
                    SculpteoMaterialEntry("Fine Wax", "wax_60U"),
                    SculpteoMaterialEntry("Detail Resin fine", "resin_60u_hd")};
    Mgr()->SetActiveServiceByName(QStringLiteral("Sculpteo"));
    QSignalSpy updated(TheService(), SIGNAL(OnPrintServiceMaterialsUpdated(QString)));
    // wait() runs the event loop until the signal comes and gives up after five seconds.
    ASSERT_TRUE(updated.wait(5000));
    QStringList lIds;
    for (IMaterial* pMaterial : TheService()->GetMaterialList()) {
        lIds.append(pMaterial->m_sId);
    }
    EXPECT_EQ(lIds, QStringList({"alumide_polished", "white_plastic", "plastic_polished", "plastic_strong"}));
    const QMap<QString, QList<IMaterial*>> mGroups = TheService()->GetMaterials();
    // value() gives an empty list for a group that does not exist, so a missing group shows up as
    // a failed comparison.
    const auto groupIds = [&](const char* pGroup) {
        QStringList lGroup;
        for (IMaterial* pMaterial : mGroups.value(QLatin1String(pGroup))) {
            lGroup.append(pMaterial->m_sId);
        }
        return lGroup;
    };
    // QMap returns its keys sorted, so the order here is not the order of the list. Groups may
    // overlap or leave materials out: alumide_polished is in two, plastic_polished in Polished
    // alone, and plastic_strong in none.
    EXPECT_EQ(mGroups.keys(), QStringList({"Alumide", "Plastic", "Polished"}));
    EXPECT_EQ(groupIds("Polished"), QStringList({"alumide_polished", "plastic_polished"}));
    EXPECT_EQ(groupIds("Alumide"), QStringList({"alumide_polished"}));
    EXPECT_EQ(groupIds("Plastic"), QStringList({"white_plastic"}));
    // The search ignores case and must return the very object of the list, not an equal one; index
    // 1 is white_plastic.
    EXPECT_EQ(TheService()->FindMaterialById(QStringLiteral("WHITE_Plastic")), TheService()->GetMaterialList()[1]);
    EXPECT_EQ(TheService()->GetMaterialList()[0]->GetMaxSize()[0], 300.0);
}

TEST_F(SculpteoServiceTest, TheFirstPriceUploadsTheDesignThenPricesItsUuid)
{
    std::vector<QByteArray> vLog;
    // Qt takes a plain function as message handler, so the lambda cannot capture vLog and reaches
    // it through this static pointer.
    static std::vector<QByteArray>* s_pLog = nullptr;
    s_pLog = &vLog;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& sText) { s_pLog->push_back(sText.toUtf8()); });
    const QList<ServiceModel*> lModels = PriceBoxes({L"bracket.stl"});
    // Put back before the first ASSERT, since a failing one leaves the test at once and the
    // handler would then write into a vLog that no longer exists.
    qInstallMessageHandler(previous);

    const std::vector<HttpRequest> vUploads = RequestsTo("/en/upload_design/a/3D/");
    ASSERT_EQ(vUploads.size(), 1u);
    const HttpRequest& upload = vUploads[0];
    EXPECT_EQ(upload.sMethod, "POST");
    EXPECT_EQ(upload.Header("Content-Type"), QByteArray("multipart/form-data; boundary=") + kBoundary);
    EXPECT_EQ(upload.Header("X-Requested-With"), "XMLHttpRequest");
    // The password travels in the form and nowhere else, so there must be no login header.
    EXPECT_TRUE(upload.Header("Authorization").isEmpty());
    // Each delimiter is the boundary of the header with two more hyphens in front. The line break
    // before it belongs to the delimiter, which is why the body starts with an empty line.
    const QByteArray sDelimiter = QByteArray("\r\n--") + kBoundary + "\r\n";
    // The object is called bracket.stl, but the form announces the exported bracket.wrl, both as
    // name and as file name. The head ends with the first line of the VRML file, since the
    // geometry after it is not compared.
    const QByteArray sHead = sDelimiter + "Content-Disposition: form-data; name=\"name\"\r\n\r\nbracket.wrl" +
                             sDelimiter + "Content-Disposition: form-data; name=\"designer\"\r\n\r\nfennic" +
                             sDelimiter + "Content-Disposition: form-data; name=\"password\"\r\n\r\npine-test-42" +
                             sDelimiter + "Content-Disposition: form-data; name=\"share\"\r\n\r\n0" + sDelimiter +
                             "Content-Disposition: form-data; name=\"unit\"\r\n\r\nmm" + sDelimiter +
                             "Content-Disposition: form-data; name=\"scale\"\r\n\r\n1.0" + sDelimiter +
                             "Content-Disposition: form-data; name=\"file\"; filename=\"bracket.wrl\"\r\n"
                             "Content-Type: application/octet-stream\r\n\r\n#VRML V2.0 utf8";
    // The closing delimiter differs from the others by the two hyphens at its end.
    const QByteArray sTail = QByteArray("\r\n--") + kBoundary + "--\r\n";
    // On a failure, shows twenty bytes more than expected, enough to see where the body departs
    // from the head.
    EXPECT_TRUE(upload.sBody.startsWith(sHead)) << upload.sBody.left(sHead.size() + 20).toStdString();
    EXPECT_TRUE(upload.sBody.endsWith(sTail));
    EXPECT_EQ(upload.Header("Content-Length").toInt(), upload.sBody.size());
    for (const QByteArray& sLine : vLog) {
        EXPECT_FALSE(sLine.contains(kPassword)) << sLine.toStdString();
    }

    const std::vector<HttpRequest> vPrices = RequestsTo("/en/api/design/3D/price_by_uuid/");
    ASSERT_EQ(vPrices.size(), 1u);
    // design-1 is the uuid from the server's answer to the upload, so the price request can only
    // have been made after that answer was read.
    EXPECT_EQ(vPrices[0].sPath,
              "/en/api/design/3D/price_by_uuid/?uuid=design-1&unit=mm&currency=USD&productname=white_plastic");
    EXPECT_EQ(vPrices[0].Header("Cache-Control"), "no-cache");
    ASSERT_EQ(lModels.size(), 1);
    // An exact comparison is enough: "12.30" and 12.3 name the same number and are read as the
    // same double.
    EXPECT_EQ(lModels[0]->m_dPrice, 12.3);
    EXPECT_EQ(lModels[0]->GetCostError(), ServiceModel::eNoError);

    // Another price of the same model goes straight to the uuid.
    Mgr()->RequestPrice(lModels[0], TheService()->GetMaterialList()[0]);
    ASSERT_TRUE(ProcessEventsUntil([&] { return RequestsTo("/en/api/design/3D/price_by_uuid/").size() == 2; }));
    // A second upload would have had to come before the second price request, so once that has
    // arrived the count is final.
    EXPECT_EQ(RequestsTo("/en/upload_design/a/3D/").size(), 1u);
}

struct PriceAnswerCase
{
    const char* pBody;
    // The two go together: a price with eNoError, or -1 with ePriceUnavailable.
    double dPrice;
    ServiceModel::ECostError eState;
};

TEST_F(SculpteoServiceTest, APriceAnswerIsItsNumberOrNoPriceAtAll)
{
    // The HTTP status is 200 in all four, so the body alone decides: a number, a text that is
    // none, a missing field, and no JSON at all. The good answer comes first, so the second case
    // also shows that an old 12.3 gives way to -1.
    const PriceAnswerCase vCases[] = {
        {R"({"body":{"price":{"total_cost_raw":"12.30"}}})", 12.3, ServiceModel::eNoError},
        {R"({"body":{"price":{"total_cost_raw":"not quoted"}}})", -1.0, ServiceModel::ePriceUnavailable},
        {R"({"body":{"price":{}}})", -1.0, ServiceModel::ePriceUnavailable},
        {"<html>busy</html>", -1.0, ServiceModel::ePriceUnavailable},
    };
    // Uploads the design once, which leaves the loop with nothing but price requests.
    const QList<ServiceModel*> lModels = PriceBoxes({L"cap"});
    ASSERT_EQ(lModels.size(), 1);
    for (const PriceAnswerCase& answer : vCases) {
        m_sPrice = answer.pBody;
        Mgr()->RequestPrice(lModels[0], TheService()->GetMaterialList()[0]);
        // Relies on RequestPrice setting ePriceRequested before it returns. Otherwise the state
        // left by the case before would end the wait at once.
        ASSERT_TRUE(ProcessEventsUntil([&] { return lModels[0]->GetCostError() != ServiceModel::ePriceRequested; }))
            << answer.pBody;
        EXPECT_EQ(lModels[0]->m_dPrice, answer.dPrice) << answer.pBody;
        EXPECT_EQ(lModels[0]->GetCostError(), answer.eState) << answer.pBody;
    }
}

TEST_F(SculpteoServiceTest, SameNamedFilesGetADesignEachAndTheCartPageListsThemAll)
{
    // Has to exist before SendModelsToService opens the cart page, so that the address ends up in
    // vOpened.
    fc::test::UrlCatcher urls;
    // Both uploads carry the same file name and the answers repeat it, so the name cannot tell
    // which model an answer is for.
    const QList<ServiceModel*> lModels = PriceBoxes({L"part", L"part"});
    ASSERT_EQ(lModels.size(), 2);
    ASSERT_EQ(RequestsTo("/en/upload_design/a/3D/").size(), 2u);
    QStringList lPricedUuids;
    for (const HttpRequest& request : RequestsTo("/en/api/design/3D/price_by_uuid/")) {
        lPricedUuids.append(QUrlQuery(QUrl(QString::fromUtf8(request.sPath)).query()).queryItemValue("uuid"));
    }
    // The price requests go out as the uploads are answered, in no fixed order.
    lPricedUuids.sort();
    EXPECT_EQ(lPricedUuids, QStringList({"design-1", "design-2"}));
    for (ServiceModel* pModel : lModels) {
        EXPECT_EQ(pModel->m_dPrice, 12.3);
    }

    // A quantity other than the first model's 1 shows that the second item of the address really
    // belongs to the second model.
    ServiceCart::Instance()->SetQuantity(lModels[1], 3);
    Mgr()->SendModelsToService();
    ASSERT_EQ(urls.vOpened.size(), 1u);
    const QString sUrl = urls.vOpened[0].toString();
    const QString sPrefix = m_pServer->Url("/en/shop/cart/add_design/?currency=USD&uuid=");
    ASSERT_TRUE(sUrl.startsWith(sPrefix)) << sUrl.toStdString();
    // Items are parted by commas and their fields by colons: uuid, quantity, the 1.0 and mm that
    // the upload form gives as scale and unit, and the material's id, as in
    // "design-2:3:1.0:mm:white_plastic".
    QStringList lItems = sUrl.mid(sPrefix.size()).split(',');
    ASSERT_EQ(lItems.size(), 2);
    // Each model's own design, whichever upload was answered first.
    const QString sFirstUuid = lItems[0].section(':', 0, 0);
    EXPECT_EQ(lItems[0], sFirstUuid + ":1:1.0:mm:white_plastic");
    EXPECT_EQ(lItems[1],
              (sFirstUuid == "design-1" ? "design-2" : "design-1") + QStringLiteral(":3:1.0:mm:white_plastic"));
    ASSERT_NE(m_pDialog, nullptr);
    EXPECT_EQ(m_pDialog->vStates, std::vector<int>({0, 3}));
}

TEST_F(SculpteoServiceTest, AnAbortForgetsTheDesignsAndHandlesNoAbortedAnswer)
{
    // The boxes reach from 0 to 20 and from 30 to 50 along x, so they do not touch.
    for (int i = 0; i < 2; ++i) {
        Add(Wm4::Vector3f(30.0f * i, 0, 0), Wm4::Vector3f(30.0f * i + 20, 20, 20));
    }
    // The uploads stay on their way: an answer arriving before the abort would
    // rightly be priced.
    m_pServer->holdAnswer = [](const HttpRequest& request) { return request.sPath == "/en/upload_design/a/3D/"; };
    ASSERT_NE(Start(), nullptr);
    Activate();
    ASSERT_EQ(Mgr()->GetModels().size(), 2);
    // One upload on its way is enough for the abort to have something to stop; the other may not
    // have reached the server yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !RequestsTo("/en/upload_design/a/3D/").empty(); }, 10000));
    QSignalSpy aborted(TheService(), SIGNAL(OnAbortRequestsSuccessful()));
    // The text must match the declared signal letter for letter. A spy on an unknown signal counts
    // nothing, and the zero expected below would then prove nothing.
    QSignalSpy prices(TheService(),
                      SIGNAL(OnMoldelPriceUpdated(QString, IMaterial*, double, ServiceModel::ECostError)));
    TheService()->AbortRequests();
    // Checked before any event is processed, so the signal has to be sent from within
    // AbortRequests.
    EXPECT_EQ(aborted.count(), 1);
    // Gives whatever the abort left in the event queue its turn before the checks.
    QCoreApplication::processEvents();
    // With the designs forgotten, no item follows "uuid=".
    EXPECT_TRUE(TheService()->CartAddress().endsWith(QLatin1String("uuid=")));
    EXPECT_EQ(prices.count(), 0);
    // A price request here would mean that an aborted upload had been taken for an answered one.
    EXPECT_TRUE(RequestsTo("/en/api/design/3D/price_by_uuid/").empty());
}

}  // namespace
}  // namespace prx
