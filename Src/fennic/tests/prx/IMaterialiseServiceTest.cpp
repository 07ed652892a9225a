// The i.materialise print service against a fake web API on 127.0.0.1: the
// catalogue (only finishes that the API prices, the fixed groups), the price
// request's body byte for byte and the price answers, the material lookup,
// and the order: uploads, cart-item registrations, one cart once all are
// registered, the cart page opened, the failures that end it, and an abort
// that reports nothing of the requests it cut off.

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QSignalSpy>

#include <memory>
#include <string>
#include <vector>

#include "UrlCatcher.h"
#include "WebServiceScene.h"
#include "prx/services/IMaterialiseMaterial.h"
#include "prx/services/IMaterialisePrintService.h"
#include "prx/services/ServiceCart.h"

namespace prx {
namespace {

using fc::test::ProcessEventsUntil;

// One material of the catalogue with finishes of these names and API flags.
QByteArray CatalogueMaterial(const char* pName, const char* pId,
                             const std::vector<std::pair<const char*, bool>>& vFinishes)
{
    // The comma goes in front of each finish but the first, and the ID is "F-" plus the name:
    // {"Raw", false} gives finishID "F-Raw" with isApiPriceAvailable false. Names go in unescaped,
    // so they must hold no quotes. The six size limits all differ, so a mixed-up axis or bound
    // shows in a check.
    QByteArray sFinishes;
    for (const auto& finish : vFinishes) {
        sFinishes +=
            QByteArray(sFinishes.isEmpty() ? "" : ",") + "{\"name\":\"" + finish.first + "\",\"finishID\":\"F-" +
            finish.first + "\",\"isApiPriceAvailable\":" + (finish.second ? "true" : "false") +
            R"(,"maxXMm":200,"maxYMm":150,"maxZMm":100,"minXMm":2,"minYMm":3,"minZMm":4,"minWallThicknessMm":0.8})";
    }
    return QByteArray("{\"name\":\"") + pName + "\",\"materialID\":\"" + pId + "\",\"finishes\":[" + sFinishes + "]}";
}

class IMaterialiseServiceTest : public test::WebServiceScene<IMaterialisePrintService>
{
protected:
    IMaterialiseServiceTest() : WebServiceScene("i.materialise") {}

    void SetUp() override
    {
        WebServiceScene::SetUp();
        // The fake has to exist before a case activates the service, since activation asks for the
        // catalogue.
        m_pFake = std::make_unique<fc::test::IMaterialiseFake>();
    }
    void TearDown() override
    {
        // The scene goes first, so the fake server is still there for whatever the scene has under
        // way.
        WebServiceScene::TearDown();
        m_pFake.reset();
    }
    // Processes events until the manager's access manager has finished that
    // many more replies.
    static bool UntilRepliesFinished(QSignalSpy& finished, int nMore)
    {
        // The target counts from the replies already seen. It may be taken after a request was
        // sent, provided no events were processed in between, since an answer arrives only through
        // the event loop.
        const int nTarget = finished.count() + nMore;
        return ProcessEventsUntil([&] { return finished.count() >= nTarget; });
    }
    // Two priced boxes, "left" and "right", sent to the cart.
    QList<ServiceModel*> OrderTwoBoxes()
    {
        const QList<ServiceModel*> lModels = PriceBoxes({L"left", L"right"});
        Mgr()->SendModelsToService();
        return lModels;
    }

    std::unique_ptr<fc::test::IMaterialiseFake> m_pFake;
};

TEST_F(IMaterialiseServiceTest, OnlyFinishesTheApiPricesBecomeMaterialsInTheFirstGroupTheirNameHolds)
{
    // One material has a priced and an unpriced finish, one begins in lower case, and one name
    // holds the words of two groups. Of the four finishes, three are priced and become materials.
    m_pFake->sCatalogue = "{\"materials\":[" +
                          CatalogueMaterial("Polyamide White", "M-PA", {{"Polished", true}, {"Raw", false}}) + "," +
                          CatalogueMaterial("polyamide grey", "M-PG", {{"Raw", true}}) + "," +
                          CatalogueMaterial("Titanium ABS blend", "M-TA", {{"Raw", true}}) + "]}";
    Mgr()->SetActiveServiceByName(QStringLiteral("i.materialise"));
    // The spy may be made after the activation because the catalogue's answer cannot arrive before
    // events are processed in wait.
    QSignalSpy updated(TheService(), SIGNAL(OnPrintServiceMaterialsUpdated(QString)));
    ASSERT_TRUE(updated.wait(5000));
    QStringList lNames;
    for (IMaterial* pMaterial : TheService()->GetMaterialList()) {
        lNames.append(pMaterial->GetName());
    }
    EXPECT_EQ(lNames, QStringList({"Polyamide White-Polished", "polyamide grey-Raw", "Titanium ABS blend-Raw"}));
    const QMap<QString, QList<IMaterial*>> mGroups = TheService()->GetMaterials();
    // "polyamide grey" is listed as a material but belongs to no group, and "Titanium ABS blend"
    // is in ABS alone. Code that walks the groups therefore does not see every material.
    EXPECT_EQ(mGroups.keys(), QStringList({"ABS", "Polyamide"})) << "case counts; ABS comes before Titanium";
    EXPECT_EQ(mGroups.value("Polyamide"), QList<IMaterial*>({TheService()->GetMaterialList()[0]}));
    const IMaterial* pFirst = TheService()->GetMaterialList()[0];
    // Index 2 is the Z axis, taken from minZMm = 4; index 0 of the largest size is maxXMm = 200.
    EXPECT_EQ(pFirst->GetMinSize()[2], 4.0);
    EXPECT_EQ(pFirst->GetMaxSize()[0], 200.0);
    // The IDs are looked up without regard to case, unlike the group words above. The unpriced
    // finish F-Raw was left out of the list and so cannot be found either.
    EXPECT_EQ(TheService()->FindMaterial(QStringLiteral("m-pa"), QStringLiteral("f-POLISHED")), pFirst);
    EXPECT_EQ(TheService()->FindMaterial(QStringLiteral("M-PA"), QStringLiteral("F-Raw")), nullptr);
    EXPECT_EQ(updated.count(), 1);
}

TEST_F(IMaterialiseServiceTest, ACatalogueWithoutPricedFinishesStillSaysItIsUpdated)
{
    m_pFake->sCatalogue = "{\"materials\":[" + CatalogueMaterial("Polyamide", "M-PA", {{"Raw", false}}) + "]}";
    // The box is there before the service is activated, so an update with materials would have
    // given it one. With an empty list its material stays null and no price is asked for.
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(20, 20, 20));
    ASSERT_NE(Start(), nullptr);
    Mgr()->SetActiveServiceByName(QStringLiteral("i.materialise"));
    QSignalSpy updated(TheService(), SIGNAL(OnPrintServiceMaterialsUpdated(QString)));
    ASSERT_TRUE(updated.wait(5000));
    EXPECT_EQ(updated.count(), 1);
    EXPECT_TRUE(TheService()->GetMaterialList().isEmpty());
    ASSERT_EQ(Mgr()->GetModels().size(), 1);
    EXPECT_EQ(Mgr()->GetModels()[0]->m_pMaterial, nullptr);
    EXPECT_TRUE(m_pFake->RequestsTo("/pricing").empty());
}

TEST_F(IMaterialiseServiceTest, APriceRequestSendsTheModelsMeasuresAsShortTextsWithTheApiCode)
{
    const QList<ServiceModel*> lModels = PriceBoxes({L"hinge \"B\""});
    ASSERT_EQ(lModels.size(), 1);
    EXPECT_EQ(lModels[0]->m_dPrice, 25.5);
    ServiceModel* pModel = lModels[0];
    // The measures are overwritten after pricing, so the next request shows their formatting. They
    // are written with up to six significant digits and no trailing zeros: 20.0 becomes "20" and
    // 1234567.8 becomes "1.23457e+06".
    pModel->m_dSizeX = 10.5;
    pModel->m_dSizeY = 20.0;
    pModel->m_dSizeZ = 3.25;
    pModel->m_dVolume = 1234567.8;
    pModel->m_dArea = 0.125;
    TheService()->RequestPrices(pModel);
    // PriceBoxes has already caused one price request, so the one under test is the second, at
    // index 1.
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_pFake->RequestsTo("/pricing").size() == 2; }));
    const fc::test::HttpRequest request = m_pFake->RequestsTo("/pricing")[1];
    EXPECT_EQ(request.sMethod, "POST");
    // The whole body is compared, so key order and spacing count too. The quote in the model's
    // name must be escaped, and every number goes out as a JSON string.
    EXPECT_EQ(request.sBody,
              R"({"models":[{"modelReference":"hinge \"B\"","materialID":"M-PA","finishID":"F-W","quantity":"1",)"
              R"("xDimMm":"10.5","yDimMm":"20","zDimMm":"3.25","volumeCm3":"1.23457e+06","surfaceCm2":"0.125"}],)"
              R"("currency":"USD"})");
    EXPECT_EQ(request.Header("APICode"), fc::test::IMaterialiseFake::kApiCode);
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
    EXPECT_EQ(request.Header("Cache-Control"), "no-cache");
    EXPECT_EQ(request.Header("Content-Length").toInt(), request.sBody.size());
}

struct PriceAnswer
{
    const char* pModel;  // the model's entry of the answer
    // Zero means that the answer is passed over in silence; the price and state of such a case are
    // then not compared.
    int nSignals;
    double dPrice;
    ServiceModel::ECostError eState;
};

TEST_F(IMaterialiseServiceTest, APriceAnswerIsTheTotalOrUnavailableWithAPricingErrorOrNothing)
{
    // A total above zero is a price. A total of zero counts as unavailable, reported with the
    // price -2, only with a pricing error whose code is not zero; without an error, or with code
    // 0, nothing is reported and the model keeps what it had.
    const PriceAnswer vCases[] = {
        {R"("totalPrice":31.75)", 1, 31.75, ServiceModel::eNoError},
        {R"("totalPrice":0,"pricingError":{"code":3,"message":"too thin"})", 1, -2.0, ServiceModel::ePriceUnavailable},
        {R"("totalPrice":0)", 0, 0.0, ServiceModel::eNoError},
        {R"("totalPrice":0,"pricingError":{"code":0})", 0, 0.0, ServiceModel::eNoError},
    };
    const QList<ServiceModel*> lModels = PriceBoxes({L"knob"});
    ASSERT_EQ(lModels.size(), 1);
    QSignalSpy finished(Mgr()->GetNetworkManager(), SIGNAL(finished(QNetworkReply*)));
    QSignalSpy prices(TheService(),
                      SIGNAL(OnMoldelPriceUpdated(QString, IMaterial*, double, ServiceModel::ECostError)));
    for (const PriceAnswer& answer : vCases) {
        // The material ID comes back in lower case although the catalogue has M-PA, so each answer
        // with a signal also tests the matching of IDs.
        m_pFake->sPrices = QByteArray(R"({"models":[{"modelReference":"knob","materialID":"m-pa","finishID":"F-W",)") +
                           answer.pModel + "}]}";
        prices.clear();
        TheService()->RequestPrices(lModels[0]);
        // The wait is for the network reply and not for the price signal, because two of the cases
        // emit none and could only run into the time limit.
        ASSERT_TRUE(UntilRepliesFinished(finished, 1)) << answer.pModel;
        ASSERT_EQ(prices.count(), answer.nSignals) << answer.pModel;
        if (answer.nSignals == 1) {
            EXPECT_EQ(prices[0][0].toString(), QStringLiteral("knob"));
            EXPECT_EQ(prices[0][1].value<IMaterial*>(), TheService()->GetMaterialList()[0])
                << "ids matched ignoring case";
            EXPECT_EQ(prices[0][2].toDouble(), answer.dPrice);
            EXPECT_EQ(prices[0][3].value<ServiceModel::ECostError>(), answer.eState);
        }
    }
}

TEST_F(IMaterialiseServiceTest, ASendOfOnlyQuantityZeroSendsNothing)
{
    const QList<ServiceModel*> lModels = PriceBoxes({L"left", L"right"});
    for (ServiceModel* pModel : lModels) {
        ServiceCart::Instance()->SetQuantity(pModel, 0);
    }
    // Counted after the boxes were priced, so the requests of PriceBoxes do not end the wait
    // below.
    const size_t nBefore = m_pFake->server.vRequests.size();
    Mgr()->SendModelsToService();
    // A price request made afterwards is the next request the fake sees.
    TheService()->RequestPrices(lModels[0]);
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_pFake->server.vRequests.size() > nBefore; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_pFake->RequestsTo("/tool/").empty());
    ASSERT_NE(m_pDialog, nullptr);
    // Status 0 is the only one the dialog gets: neither success nor failure follows when there is
    // nothing to send.
    EXPECT_EQ(m_pDialog->vStates, std::vector<int>({0}));
}

TEST_F(IMaterialiseServiceTest, TwoModelsAreRegisteredThenPostedInOneCartWhosePageOpens)
{
    fc::test::UrlCatcher urls;
    const QList<ServiceModel*> lModels = PriceBoxes({L"left", L"right"});
    // The two quantities differ, so a registration that took the other model's quantity or price
    // would show.
    ServiceCart::Instance()->SetQuantity(lModels[1], 2);
    Mgr()->SendModelsToService();
    ASSERT_NE(m_pDialog, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_pDialog->vStates.empty() && m_pDialog->vStates.back() == 3; }));
    // The dialog sees 0, then 4, then 3, and the page has been opened by the time 3 arrives.
    EXPECT_EQ(m_pDialog->vStates, std::vector<int>({0, 4, 3}));
    ASSERT_EQ(urls.vOpened.size(), 1u);
    EXPECT_EQ(urls.vOpened[0].toString(), QLatin1String(fc::test::IMaterialiseFake::kCartPage));

    const std::vector<fc::test::HttpRequest> vUploads =
        m_pFake->RequestsTo((QByteArray("/tool/") + fc::test::IMaterialiseFake::kToolId + "/model").constData());
    ASSERT_EQ(vUploads.size(), 2u);
    // The two uploads run at once, so either may reach the server first.
    for (const char* pName : {"left", "right"}) {
        const QByteArray sPart = QByteArray("Content-Disposition: form-data; name=\"file\"; filename=\"") + pName +
                                 ".wrl\"\r\nContent-Type: application/octet-stream\r\n\r\n#VRML V2.0";
        EXPECT_TRUE(vUploads[0].sBody.contains(sPart) || vUploads[1].sBody.contains(sPart)) << pName;
    }
    const std::vector<fc::test::HttpRequest> vRegistrations = m_pFake->RequestsTo("/cartitems/register");
    ASSERT_EQ(vRegistrations.size(), 2u);
    // Points into vRegistrations, which must stay unchanged while it is used. The registrations
    // can come in either order, so the right one is found by its reference.
    const fc::test::HttpRequest* pRight = nullptr;
    for (const fc::test::HttpRequest& registration : vRegistrations) {
        EXPECT_TRUE(registration.sBody.contains("name=\"data\"; filename=\"blob\"\r\nContent-Type: application/json"));
        EXPECT_TRUE(registration.sBody.contains(R"("toolID": ")" + QByteArray(fc::test::IMaterialiseFake::kToolId)));
        if (registration.sBody.contains(R"("MyCartItemReference": "right")")) {
            pRight = &registration;
        }
    }
    ASSERT_NE(pRight, nullptr);
    EXPECT_TRUE(pRight->sBody.contains(R"("quantity": "2")"));
    // The price is for the whole quantity: 2 pieces at 25.5 each give 51.
    EXPECT_TRUE(pRight->sBody.contains(R"("iMatAPIPrice": "51")"));
    EXPECT_TRUE(pRight->sBody.contains(R"("xDimMm": "20")"));
    EXPECT_TRUE(pRight->sBody.contains("],\"currency\":\"USD\"}"));

    const std::vector<fc::test::HttpRequest> vCarts = m_pFake->RequestsTo("/cart/post");
    ASSERT_EQ(vCarts.size(), 1u);
    // The cart is the last request the server saw. Posting it after only the first registration
    // would leave out an item.
    EXPECT_EQ(m_pFake->server.vRequests.back().sPath, "/web-api/cart/post") << "after both registrations";
    const QByteArray sItems = vCarts[0].sBody;
    EXPECT_TRUE(sItems.startsWith(R"({ "MyCartReference": "Fennic Cart", "Currency": "USD", "CartItems":[)"));
    EXPECT_TRUE(sItems.contains(R"({"CartItemID": "item-1"})"));
    EXPECT_TRUE(sItems.contains(R"({"CartItemID": "item-2"})"));
    EXPECT_EQ(vCarts[0].Header("Content-Length").toInt(), sItems.size());
}

TEST_F(IMaterialiseServiceTest, RegistrationAnswersThatNameNoUploadedItemPostNoCart)
{
    // The first answer registers nothing; the second names a reference that was not uploaded. In
    // both the requests themselves succeed, so it is the content that must keep the cart from
    // being posted.
    const char* const vAnswers[] = {R"({"cartItems":[]})",
                                    R"({"cartItems":[{"myCartItemReference":"someone else","cartItemID":"x-1"}]})"};
    PriceBoxes({L"left", L"right"});
    for (const char* pAnswer : vAnswers) {
        m_pFake->registrationAnswer = [pAnswer](const QString&) { return QByteArray(pAnswer); };
        QSignalSpy finished(Mgr()->GetNetworkManager(), SIGNAL(finished(QNetworkReply*)));
        Mgr()->SendModelsToService();
        // Two uploads and two registrations.
        ASSERT_TRUE(UntilRepliesFinished(finished, 4)) << pAnswer;
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_pFake->RequestsTo("/cart/post").empty()) << pAnswer;
        ASSERT_NE(m_pDialog, nullptr);
        // The last status stays at 0, so the dialog is told of neither success nor failure here.
        EXPECT_EQ(m_pDialog->vStates.back(), 0) << pAnswer;
    }
}

TEST_F(IMaterialiseServiceTest, ACartAnswerWithoutItsPageFailsTheConnectionAndOpensNothing)
{
    fc::test::UrlCatcher urls;
    // The cart's answer is valid JSON with an ID but without a page address, so the send fails at
    // its very last step: status 4 has been given, then 1, and the browser is not opened.
    m_pFake->sCartAnswer = R"({"cartID":"c-9"})";
    OrderTwoBoxes();
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_pDialog != nullptr && m_pDialog->vStates.back() == 1; }));
    EXPECT_EQ(m_pDialog->vStates, std::vector<int>({0, 4, 1}));
    EXPECT_TRUE(urls.vOpened.empty());
}

TEST_F(IMaterialiseServiceTest, AnAbortDuringTheUploadsEndsTheSendOnceWithNothingLeftToPost)
{
    const QList<ServiceModel*> lModels = PriceBoxes({L"left", L"right"});
    QSignalSpy aborted(TheService(), SIGNAL(OnAbortRequestsSuccessful()));
    Mgr()->SendModelsToService();
    ASSERT_NE(m_pDialog, nullptr);
    // The send-progress dialog asks for an abort when it is told of a failure.
    m_pDialog->onStatus = [](int nState) {
        if (nState == 1 || nState == 2) {
            TheService()->AbortRequests();
        }
    };
    // No event has been processed since the send began, so no upload can have been answered yet
    // and the abort meets both under way.
    TheService()->AbortRequests();
    EXPECT_EQ(aborted.count(), 1);
    // A price request made afterwards is answered, and nothing of the send
    // follows it.
    TheService()->RequestPrices(lModels[0]);
    // Made after the abort, so replies that ended during AbortRequests are not counted; the one
    // waited for is the price request's.
    QSignalSpy finished(Mgr()->GetNetworkManager(), SIGNAL(finished(QNetworkReply*)));
    ASSERT_TRUE(ProcessEventsUntil([&] { return finished.count() >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(aborted.count(), 1);
    EXPECT_EQ(m_pDialog->vStates, std::vector<int>({0}));
    EXPECT_TRUE(m_pFake->RequestsTo("/cartitems/register").empty());
    EXPECT_TRUE(m_pFake->RequestsTo("/cart/post").empty());
}

}  // namespace
}  // namespace prx
