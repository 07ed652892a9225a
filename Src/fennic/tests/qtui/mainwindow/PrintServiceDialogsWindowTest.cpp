// The online print services' dialogs in the shown main window, over a
// recording stand-in of the services: the shopping cart opened in the print
// context on three cubes (rows in the manager's order, header, amount payable
// and its notes, quantities, removal, Order sent once or refused with the
// notes in red), the cost states' amount texts and the rows' texts, the
// turning thumbnail read back from its frame (centred model on the top
// background colour, nothing without a model, one buffer draw per frame, a
// million-triangle ball), and the send-progress dialog's states, cancel
// (one abort, however many replies it fails), checkout record and closing;
// an order to i.materialise from the cart, over a fake web API, opens the
// cart page it answers with; the side panel's services page (chosen in its
// flyout, refused without a network), cart button and cart review.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QGLWidget>
#include <QLabel>
#include <QListWidgetItem>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSslSocket>
#include <QSignalSpy>
#include <QTest>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "EventualAssert.h"
#include "LocalHttpServer.h"
#include "MeasuresTestUtil.h"
#include "PrintServiceFakes.h"
#include "PrintWindowTest.h"
#include "TestCertificate.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "base/Signal.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/GLRecorder.h"
#include "UrlCatcher.h"
#include "prx/services/IMaterial.h"
#include "prx/services/IMaterialisePrintService.h"
#include "prx/services/IPrintService.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/ServiceCart.h"
#include "prx/services/ServiceModel.h"
#include "prx/services/ShapewaysPrintService.h"
#include "prx/services/ThreeDHubPrintService.h"
#include "qtui/dialogs/MeshSOGLWidget.h"
#include "qtui/dialogs/SendProgressDialog.h"
#include "qtui/dialogs/ShoppingCartDialog.h"
#include "qtui/dialogs/QMarketplaceManager.h"
#include "qtui/dialogs/ShoppingCartItem.h"
#include "qtui/UIManager.h"
#include "qtui/printpanel/QPRXPanelWidget.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QFlyoutWidget.h"
#include "qtui/widgets/QPrinterNameWidget.h"
#include "sys/AnalyticsSignals.h"
#include "sys/Config.h"
#include "sys/SettingsLock.h"

namespace print_service_dialogs_window_test {

using prx::ServiceModel;

// An object of a coarse CAD export's box, twelve triangles.
std::shared_ptr<fc::MeshSO> BoxObject(const Wm4::Vector3f& vMin, const Wm4::Vector3f& vMax)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    // AddBox wants a corner and an extent, so the far corner becomes a size here: (500, 300, -200)
    // to (540, 310, -190) gives a 40 x 10 x 10 box. The thumbnail tests rely on these lengths.
    measuretest::AddBox(*pSurface->GetMesh(), vMin, vMax - vMin);
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// A service that keeps what it is asked. A send shows the manager's progress
// dialog; an abort first fails every pending reply through that dialog, as
// the services' reply handlers do, then reports success.
class CartRecordingService : public prx::IPrintService
{
public:
    // Builds a service that is usable at once, with one material. That material's name comes back
    // in the cart rows and in the checkout record, so changing it means changing those
    // expectations too.
    explicit CartRecordingService(const QString& sName) : IPrintService(sName)
    {
        auto* pMaterial = new prx::IMaterial;
        pMaterial->m_sName = QStringLiteral("Red Strong Plastic");
        pMaterial->UpdateColorFromName();
        // A limit of 1000 on each axis leaves ample room around the boxes of 10 to 20 units that
        // the tests put in the cart.
        for (double& d : pMaterial->m_vMaxSize) {
            d = 1000.0;
        }
        AddMaterial(pMaterial);
    }
    // The same type number is returned whatever name the service was built with, so tests tell the
    // services apart by name alone.
    int GetServiceType() const override { return 2; }
    // Answers nothing, so a model's price and cost state change only when a test calls SetPrice
    // itself.
    void RequestPrices(ServiceModel*) override {}
    void Initialize() override { m_bInitialized = true; }
    // Notes the list, then reports state 0, which puts the progress dialog up as connecting.
    // Nothing reports a later state, so the send stays under way until the test calls SetStatus,
    // presses the button or closes the dialog.
    void UploadToCart(QList<ServiceModel*> lModels) override
    {
        m_vUploads.push_back(lModels);
        Report(0);
    }
    // The count goes up before the replies fail. If the dialog answered a failing reply with
    // another abort, that nested call would be counted as well, and the Cancel test, which expects
    // exactly 1, would fail.
    void AbortRequests() override
    {
        ++m_nAborts;
        for (; m_nPendingReplies > 0; --m_nPendingReplies) {
            Report(1);
        }
        // The base call has to come after the loop: the dialog must meet the failures while its
        // cancel is still unanswered, which is the order the Cancel test checks.
        IPrintService::AbortRequests();
    }
    // Hands a state to the manager's dialog. Qt finds SetStatus by its name and its two int
    // arguments at run time, so a renamed slot still compiles but is no longer reached. The dialog
    // lives in the calling thread, so the call is direct and its effects are visible on return.
    // The ASSERT leaves this helper only, not the test that led here.
    void Report(int nState)
    {
        QObject* pDialog = prx::PrintServicesMgr::Instance()->GetProgressDialog();
        ASSERT_NE(pDialog, nullptr);
        QMetaObject::invokeMethod(pDialog, "SetStatus", Q_ARG(int, nState), Q_ARG(int, 0));
    }

    // One entry per UploadToCart call, so its size is the number of sends and each entry is the
    // list that send was given.
    std::vector<QList<ServiceModel*>> m_vUploads;
    int m_nAborts = 0;
    // How many replies the next abort fails. A test sets it just before pressing Cancel; at 0 an
    // abort goes straight to the base class.
    int m_nPendingReplies = 0;
};

// What went to the usage signal with parameters.
struct RecordedCommands
{
    // Listens from construction on, so a test creates it right before the action it wants to
    // observe and earlier commands stay out. The slot captures this, so the object has to stay
    // where it was built.
    RecordedCommands()
        : connection(kelGA::CommandWithParamsSignal().Connect(
              [this](const std::string& sName, const kelGA::CMD_PARAMS& params) { vSent.emplace_back(sName, params); }))
    {
    }
    // Drops the parameters so that a single comparison checks the order of the commands and that
    // no further ones were sent.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> vNames;
        for (const auto& sent : vSent) {
            vNames.push_back(sent.first);
        }
        return vNames;
    }
    std::vector<std::pair<std::string, kelGA::CMD_PARAMS>> vSent;
    // Declared after vSent, so it is built after the vector and destroyed before it. Its slot
    // appends to vSent and must not outlive it.
    xgm::ScopedSignalConnection connection;
};

// Searches the whole tree below pParent for a child with this object name and type. Rows of the
// cart repeat the same names, so a row's widgets are looked up from the row and not from the
// dialog. ASSERT cannot be used in a function that returns a value, so a failed lookup is recorded
// and null is returned; callers that dereference the result directly depend on the name being
// right.
template <class T>
T* Named(QObject* pParent, const char* pName)
{
    T* pChild = pParent->findChild<T*>(QLatin1String(pName));
    EXPECT_NE(pChild, nullptr) << pName;
    return pChild;
}

// A label that is not found gives a recorded failure and an empty text, so the comparison that
// follows can still run.
QString TextOf(QObject* pParent, const char* pName)
{
    const QLabel* pLabel = Named<QLabel>(pParent, pName);
    return pLabel != nullptr ? pLabel->text() : QString();
}

// The thumbnail with its GL steps callable without the widget machinery.
class ThumbnailProbe : public MeshSOGLWidget
{
public:
    // With a null parent the widget is a window of its own, which lets a test show and hide it
    // directly. The using lines below turn inherited protected members into public ones.
    ThumbnailProbe() : MeshSOGLWidget(nullptr) {}
    using MeshSOGLWidget::paintGL;
    using MeshSOGLWidget::resizeGL;
    using QGLWidget::setAutoBufferSwap;
};

// Puts a CartRecordingService behind each service name the manager knows. Tests of a real service
// replace that one factory again before they activate it. The manager, the cart and the cart
// dialog are singletons that survive a test, so what one test leaves in them has to be cleared in
// SetUp and TearDown.
class PrintServiceDialogsWindowTest : public fc::test::PrintWindowTest
{
protected:
    void SetUp() override
    {
        fc::test::PrintWindowTest::SetUp();
        // The old manager goes before the factories change, so that this test's services come from
        // the factories set below and not from an instance an earlier test used.
        prx::PrintServicesMgr::DiscardInstance();
        for (const QString& sName : prx::PrintServicesMgr::GetServiceNames()) {
            // The name is captured by value because the factory is called long after this loop
            // variable is gone.
            prx::PrintServicesMgr::SetServiceFactory(
                sName, [sName]() -> prx::IPrintService* { return new CartRecordingService(sName); });
        }
    }
    void TearDown() override
    {
        // The manager is discarded first, while the factories that built its services are still
        // registered. Passing a null factory afterwards takes this fixture's entries out again,
        // including one that a test put in for a real service.
        prx::PrintServicesMgr::DiscardInstance();
        for (const QString& sName : prx::PrintServicesMgr::GetServiceNames()) {
            prx::PrintServicesMgr::SetServiceFactory(sName, nullptr);
        }
        // The dialog is a singleton and may still be open when a test stops at a failed ASSERT.
        // Hiding it keeps that from reaching the visibility checks of the next test.
        ShoppingCartDialog::GetInstance()->hide();
        // Objects given to deleteLater are destroyed when control returns to the event loop, which
        // does not happen between these steps. Sending the deferred deletions by hand destroys
        // them before the base class tears the window down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fc::test::PrintWindowTest::TearDown();
    }

    static prx::PrintServicesMgr* Mgr() { return prx::PrintServicesMgr::Instance(); }
    // The cast is unchecked, so it holds only while the active service came from this fixture's
    // factories; tests that activate a real service use qobject_cast or the base interface. With
    // no active service the result is null, which a test can assert on.
    static CartRecordingService* Active()
    {
        return static_cast<CartRecordingService*>(Mgr()->GetActiveService());
    }
    static prx::ServiceCart* Cart() { return prx::ServiceCart::Instance(); }

    // The print context on three cubes, with the service active: one model
    // per cube, named as given.
    void StartPrintingThreeCubes(const QString& sService, const std::vector<std::wstring>& vNames)
    {
        // The ASSERTs in this helper return from the helper alone. Callers therefore read the
        // models again, and several check their number, before they index them.
        ShowForEditing(true);
        for (int i = 0; i < 3; ++i) {
            // The cubes are 20 wide and start at x = 0, 30 and 60, which leaves a gap of 10
            // between neighbours.
            const float x = 30.0f * static_cast<float>(i);
            auto* pMesh = new xgm::VFTriangleMesh();
            measuretest::AddBox(*pMesh, Wm4::Vector3f(x, 0, 0), Wm4::Vector3f(20, 20, 20));
            AddSelectedMesh(pMesh);
        }
        fc::test::RecordingModalBoxes boxes;
        fc::QToolbarButton* pPrint = PrintButton();
        ASSERT_NE(pPrint, nullptr);
        QTest::mouseClick(pPrint, Qt::LeftButton);
        // Lets the events queued by the click run before the active context is checked.
        QApplication::processEvents();
        ASSERT_EQ(Window()->GetActiveContextName().toStdString(), "PRX");
        const std::shared_ptr<fc::Scene> pScene = Window()->GetPrintToolsContext()->GetScene();
        // The service is activated after the print context is entered, because the manager's three
        // models are those of the cubes on the bed.
        Mgr()->SetActiveServiceByName(sService);
        const QList<ServiceModel*> lModels = Mgr()->GetModels();
        ASSERT_EQ(lModels.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // The names are set after activation, so a request the service sent while activating
            // can still carry the old ones. vNames is indexed without a check and must hold three
            // names. The models keep the order in which the manager lists them.
            ASSERT_TRUE(pScene->SetObjectName(lModels[i]->GetMeshSO(), vNames[i], false));
        }
    }

    // Models of objects outside any scene, at quantity 1 in the cart of the
    // active service.
    QList<ServiceModel*> AddLooseModels(const QString& sService, int nCount)
    {
        // Called for its effect alone: these models need the main window, but not the print
        // context that StartPrintingThreeCubes enters. Sizes therefore stay unmeasured here, as
        // the row test expects.
        Window();
        Mgr()->SetActiveServiceByName(sService);
        for (int i = 0; i < nCount; ++i) {
            Mgr()->AddModel(BoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10)));
        }
        Mgr()->RefillCart();
        // Returns all the models the manager has, not just the ones added here. The count equals
        // nCount only if the manager held none before, which is why callers assert the size.
        return Mgr()->GetModels();
    }
};

TEST_F(PrintServiceDialogsWindowTest, TheCartShowsItsModelsInOrderTakesQuantitiesAndOrdersOnceWithoutProblems)
{
    REQUIRE_DISPLAY();
    // The service chosen here is the recording one, so prices are set by hand and a send ends in
    // m_vUploads.
    StartPrintingThreeCubes(QStringLiteral("Shapeways"), {L"first cube", L"second cube", L"third cube"});
    const QList<ServiceModel*> lModels = Mgr()->GetModels();
    for (int i = 0; i < 3; ++i) {
        lModels[i]->SetPrice(10.0 + 5.0 * i, ServiceModel::eNoError);
    }
    // The prices are now 10, 15 and 20. Quantity 0 keeps the second model out of the rows, the
    // item count and the amount, so the checks below expect 2 items and 10 + 20 = 30.
    Cart()->SetQuantity(lModels[1], 0);

    ShoppingCartDialog* pDialog = ShoppingCartDialog::GetInstance();
    pDialog->Populate();
    pDialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog));
    EXPECT_EQ(pDialog->size(), QSize(700, 480));
    EXPECT_EQ(pDialog->windowTitle(), QStringLiteral("Fennic - Shopping Cart"));
    ASSERT_EQ(pDialog->GetRows().size(), 2);
    EXPECT_EQ(pDialog->GetRows()[0]->GetModel(), lModels[0]);
    EXPECT_EQ(pDialog->GetRows()[1]->GetModel(), lModels[2]);
    EXPECT_EQ(TextOf(pDialog, "mBannelLabel"), QStringLiteral("Shopping Cart (2 items)"));
    EXPECT_EQ(TextOf(pDialog, "mServiceProviderLabel"), QStringLiteral("Shapeways"));
    EXPECT_EQ(TextOf(pDialog, "mAmountLabel"), QStringLiteral("Amount Payable : $30.00*"));
    EXPECT_EQ(TextOf(pDialog, "mInformationLabel"),
              QStringLiteral("(*) Shipping, discounts and offers are not included in the price."));
    ShoppingCartItem* pThird = pDialog->GetRows()[1];
    EXPECT_EQ(TextOf(pThird, "mModelNameLabel"), QStringLiteral("third cube"));
    EXPECT_EQ(TextOf(pThird, "mMaterialLabel"), QStringLiteral("Red Strong Plastic"));
    EXPECT_EQ(TextOf(pThird, "mSizeLabel"), QStringLiteral("20x20x20")) << "measured on the bed, in millimetres";
    EXPECT_EQ(TextOf(pThird, "mUnitPriceLabel"), QStringLiteral("$20.00"));
    // The thumbnails turn while the cart shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pThird->GetThumbnail()->GetAngle() >= 2; }, 5000));

    // A quantity typed in a row reaches the cart, the row and the amount, and
    // the rows stay as they were.
    auto* pSpinner = Named<QDoubleSpinBox>(pThird, "mQuantitySpinner");
    ASSERT_NE(pSpinner, nullptr);
    // Setting the value emits the same valueChanged signal as typing does. The subtotal becomes 3
    // x 20 = 60 and the amount 60 + 10 = 70, without a call to Populate.
    pSpinner->setValue(3);
    EXPECT_EQ(Cart()->GetQuantity(lModels[2]), 3);
    EXPECT_EQ(TextOf(pThird, "mSubtotalLabel"), QStringLiteral("$60.00"));
    EXPECT_EQ(TextOf(pDialog, "mAmountLabel"), QStringLiteral("Amount Payable : $70.00*"));
    ASSERT_EQ(pDialog->GetRows().size(), 2);
    // Compares pointers: the row must be the same object and not a rebuilt one. A rebuild while
    // the spin box is emitting would destroy the sender, and pThird is used again further down.
    EXPECT_EQ(pDialog->GetRows()[1], pThird);

    // Order with a model that has no price: refused, the notes in red.
    RecordedCommands commands;
    // The price changes while the cart is open and Populate is not called again, so Order has to
    // judge the models' present state and not the one shown when the cart was filled.
    lModels[0]->SetPrice(-1.0, ServiceModel::ePriceUnavailable);
    QTest::mouseClick(Named<QPushButton>(pDialog, "mOrderPushButton"), Qt::LeftButton);
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_TRUE(Active()->m_vUploads.empty());
    EXPECT_EQ(Named<QLabel>(pDialog, "mInformationLabel")->styleSheet(), QStringLiteral("QLabel { color : red; }"));
    // A refused order is recorded too; its errors parameter is what sets it apart from one that
    // was sent.
    ASSERT_EQ(commands.vSent.size(), 1u);
    EXPECT_EQ(commands.vSent[0].first, "Fennic.PRX.Services.Order");
    EXPECT_EQ(commands.vSent[0].second,
              (kelGA::CMD_PARAMS{{"service", std::string("Shapeways")}, {"errors", true}}));

    // Priced again: Order hides the cart, records the order and sends once.
    lModels[0]->SetPrice(10.0, ServiceModel::eNoError);
    QTest::mouseClick(Named<QPushButton>(pDialog, "mOrderPushButton"), Qt::LeftButton);
    EXPECT_FALSE(pDialog->isVisible());
    EXPECT_FALSE(pThird->GetThumbnail()->IsTurning()) << "hidden with the cart";
    ASSERT_EQ(commands.vSent.size(), 2u);
    EXPECT_EQ(commands.vSent[1].second,
              (kelGA::CMD_PARAMS{{"service", std::string("Shapeways")}, {"errors", false}}));
    ASSERT_EQ(Active()->m_vUploads.size(), 1u);
    // The service receives all three models, the second one with quantity 0 included. It is then
    // up to the service to look at the quantities.
    EXPECT_EQ(Active()->m_vUploads[0], lModels);
    // The recording service reported state 0 during the upload, so the dialog already exists and
    // is on screen by the time the click returns.
    auto* pProgress = qobject_cast<SendProgressDialog*>(Mgr()->GetProgressDialog());
    ASSERT_NE(pProgress, nullptr);
    EXPECT_TRUE(pProgress->isVisible());
    EXPECT_EQ(TextOf(pProgress, "mLabelConnect"), QStringLiteral("Connecting to Shapeways"));
    pProgress->close();

    // Remove, row by row.
    pDialog->show();
    // The first removal leaves the third model at quantity 3, hence the 3 x 20 = 60 below. The
    // rows move up, so the second removal asks for index 0 again and not for index 1.
    QTest::mouseClick(Named<QPushButton>(pDialog->GetRows()[0], "mRemoveButton"), Qt::LeftButton);
    EXPECT_EQ(Cart()->GetQuantity(lModels[0]), 0);
    ASSERT_EQ(pDialog->GetRows().size(), 1);
    EXPECT_EQ(TextOf(pDialog, "mBannelLabel"), QStringLiteral("Shopping Cart (1 item)"));
    EXPECT_EQ(TextOf(pDialog, "mAmountLabel"), QStringLiteral("Amount Payable : $60.00*"));
    QTest::mouseClick(Named<QPushButton>(pDialog->GetRows()[0], "mRemoveButton"), Qt::LeftButton);
    EXPECT_TRUE(pDialog->GetRows().isEmpty());
    EXPECT_EQ(TextOf(pDialog, "mBannelLabel"), QStringLiteral("Shopping Cart ( empty )"));
    // A child widget counts as visible only while its window is shown. This check proves that the
    // dialog is open; without it the checks for hidden widgets below would also pass on a closed
    // dialog.
    EXPECT_TRUE(Named<QLabel>(pDialog, "mEmptyCartLabel")->isVisible());
    for (const char* pHidden : {"mItemsListWidget", "mAmountLabel", "mInformationLabel", "mOrderPushButton"}) {
        EXPECT_FALSE(Named<QWidget>(pDialog, pHidden)->isVisible()) << pHidden;
    }
}

// The amount and its notes for the cost states of the cart's models, the
// rules applied in their order (the last amount text wins, the notes add up).
// The side panel's services page, reached as a user does: the service's
// row in the printer flyout (refused while no network is usable), then the
// cart button and Review Cart && Order.
TEST_F(PrintServiceDialogsWindowTest, ThePanelsCartButtonTogglesTheCurrentModelsCartEntryAndReviewOpensTheCart)
{
    REQUIRE_DISPLAY();
    StartPrintingThreeCubes(QStringLiteral("Shapeways"), {L"first cube", L"second cube", L"third cube"});
    fc::QPRXPanelWidget* pPanel = fc::UIManager::GetInstance()->GetPrintPanel();
    ASSERT_NE(pPanel, nullptr);
    ASSERT_NE(pPanel->GetPrinterFlyout(), nullptr);
    fc::QPrinterNameWidget* pRow = nullptr;
    // Picks the flyout's row by its service name, as the flyout holds one row widget per choice.
    // The loop has no break, so with two equal names the later one would be taken.
    for (fc::QPrinterNameWidget* pCandidate : pPanel->GetPrinterFlyout()->findChildren<fc::QPrinterNameWidget*>()) {
        if (pCandidate->GetName() == QLatin1String("Shapeways")) {
            pRow = pCandidate;
        }
    }
    ASSERT_NE(pRow, nullptr);
    kelGA::QMarketplaceManager* pMarket = kelGA::QMarketplaceManager::GetInstance();
    // Replaces the market's own network check, so the result does not depend on the machine
    // running the test.
    pMarket->SetNetworkAvailabilityCheck([] { return false; });
    // The helper above activated Shapeways directly. Deactivating it makes the next checks depend
    // on what the press on the row does.
    Mgr()->SetActiveServiceByName(QString());
    QTest::mousePress(pRow, Qt::LeftButton);
    EXPECT_EQ(pPanel->GetPage(), fc::QPRXPanelWidget::PrinterPage) << "no service without a network";
    EXPECT_FALSE(Mgr()->HasActiveService());
    pMarket->SetNetworkAvailabilityCheck([] { return true; });
    // Puts the row back to unselected, so that the second press is a new choice of the same
    // service and not a press on a row already marked as chosen.
    pRow->SetSelected(false);
    QTest::mousePress(pRow, Qt::LeftButton);
    // Null takes the replaced check out again. It is done before the ASSERTs, because a failed one
    // would leave the test with the replacement still in a singleton.
    pMarket->SetNetworkAvailabilityCheck(nullptr);
    ASSERT_EQ(pPanel->GetPage(), fc::QPRXPanelWidget::ServicesPage);
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->GetName().toStdString(), "Shapeways");

    auto* pCartButton = pPanel->findChild<QPushButton*>(QStringLiteral("AddRemoveCartButton"));
    auto* pObjects = pPanel->findChild<QCustomCombobox*>(QStringLiteral("ServiceObjectCombo"));
    ASSERT_NE(pCartButton, nullptr);
    ASSERT_NE(pObjects, nullptr);
    ASSERT_TRUE(pCartButton->isEnabled());
    ASSERT_EQ(pObjects->count(), 3);
    // The model is looked up by the text in the combo box, which is the object's name. This works
    // because the three cubes were given different names.
    ServiceModel* pModel = Mgr()->FindModel(pObjects->currentItem()->text());
    ASSERT_NE(pModel, nullptr);
    // A model starts out in the cart with quantity 1, so the button first offers removal. Two
    // clicks take the quantity from 1 to 0 and back to 1.
    EXPECT_EQ(Cart()->GetQuantity(pModel), 1);
    EXPECT_EQ(pCartButton->text().toStdString(), "Remove from Cart");
    QTest::mouseClick(pCartButton, Qt::LeftButton);
    EXPECT_EQ(pCartButton->text().toStdString(), "Add to Cart");
    EXPECT_EQ(Cart()->GetQuantity(pModel), 0);
    QTest::mouseClick(pCartButton, Qt::LeftButton);
    EXPECT_EQ(pCartButton->text().toStdString(), "Remove from Cart");
    EXPECT_EQ(Cart()->GetQuantity(pModel), 1);

    auto* pReview = pPanel->findChild<QPushButton*>(QStringLiteral("ReviewCartButton"));
    ASSERT_NE(pReview, nullptr);
    ASSERT_TRUE(pReview->isEnabled());
    ShoppingCartDialog* pDialog = ShoppingCartDialog::GetInstance();
    // The dialog is shared between tests and could already be open. After hiding it, only the
    // click can make the visibility check pass.
    pDialog->hide();
    QTest::mouseClick(pReview, Qt::LeftButton);
    EXPECT_TRUE(pDialog->isVisible());
    // All three models are listed because the second click on the cart button put the current one
    // back at quantity 1.
    EXPECT_EQ(pDialog->GetRows().size(), 3);
}

TEST_F(PrintServiceDialogsWindowTest, TheAmountPayableAndItsNotesFollowTheCostStates)
{
    REQUIRE_DISPLAY();
    const QString sPrice = QStringLiteral("\n(^) Price is not available for some model(s) from 3D Printing service.");
    const QString sRepair = QStringLiteral("\n(^) Please repair the model before sending to 3D Printing service.");
    const QString sTooBig = QStringLiteral("\n(#) Model too big for build volume.");
    const QString sShipping = QStringLiteral("(*) Shipping, discounts and offers are not included in the price.");
    // Each case gives the two models a set of cost-state bits and names the outcome. The bits of
    // both models count together: with 0x10 on the first alone the amount reads updating, and with
    // 0x100 on the second the text turns into not available^ and the price note is added. Two bits
    // on one model, as in 0x1000 | 0x10000, bring both notes, repair first.
    const struct
    {
        const char* pService;
        uint32_t nFirst, nSecond;
        const char* pAmount;
        QString sNotes;
        // The value UpdateAmountPayable is expected to return. In this table it is true just for
        // the two cases where neither model has a cost state set.
        bool bSendable;
    } cases[] = {
        {"Shapeways", 0x0, 0x0, "Amount Payable : $25.00*", sShipping, true},
        {"3D HUBS", 0x0, 0x0, "Amount Payable Approx. : $25.00*", sShipping, true},
        {"Sculpteo", 0x10, 0x0, "Amount Payable : updating...", QString(), false},
        {"Sculpteo", 0x10, 0x100, "Amount Payable : not available^", sPrice, false},
        {"Sculpteo", 0x1000 | 0x10000, 0x0, "Amount Payable : not available", sRepair + sTooBig, false},
        {"Sculpteo", 0x100000, 0x0, "Amount Payable : not available",
         QStringLiteral("\n(!) Model too small for build volume."), false},
        // A state no rule covers leaves the amount as it was.
        {"Sculpteo", 0x1, 0x0, "as it was", QString(), false},
    };
    ShoppingCartDialog* pDialog = ShoppingCartDialog::GetInstance();
    for (const auto& c : cases) {
        const QList<ServiceModel*> lModels = AddLooseModels(QLatin1String(c.pService), 2);
        ASSERT_EQ(lModels.size(), 2);
        // Both models cost 12.5 at quantity 1, which makes the 25.00 of the cases that show an
        // amount.
        lModels[0]->SetPrice(12.5, static_cast<ServiceModel::ECostError>(c.nFirst));
        lModels[1]->SetPrice(12.5, static_cast<ServiceModel::ECostError>(c.nSecond));
        pDialog->Populate();
        // Overwrites what Populate wrote with a text no rule produces. If it is still there after
        // UpdateAmountPayable, no rule applied; otherwise the text read below was written by that
        // very call.
        Named<QLabel>(pDialog, "mAmountLabel")->setText(QStringLiteral("as it was"));
        EXPECT_EQ(pDialog->UpdateAmountPayable(), c.bSendable) << c.pAmount;
        EXPECT_EQ(TextOf(pDialog, "mAmountLabel"), QLatin1String(c.pAmount));
        EXPECT_EQ(TextOf(pDialog, "mInformationLabel"), c.sNotes) << c.pAmount;
        // Deactivating the service drops this round's models, so the next round finds exactly its
        // own two and the size check at the top of the loop holds.
        Mgr()->SetActiveServiceByName(QString());
    }

    // Without an active service there is nothing to order with.
    pDialog->Populate();
    EXPECT_EQ(TextOf(pDialog, "mServiceProviderLabel"), QStringLiteral("none"));
    EXPECT_EQ(TextOf(pDialog, "mBannelLabel"), QStringLiteral("Shopping Cart ( empty )"));
    // Order is disabled outright here, unlike in a cart with cost problems, where the button can
    // be pressed and the order is then refused.
    EXPECT_FALSE(Named<QPushButton>(pDialog, "mOrderPushButton")->isEnabled());
}

// A row's texts: the name cut after 16 characters, the price labels and
// markers by cost state, quantities, sizes rounded up, and a model without a
// material.
TEST_F(PrintServiceDialogsWindowTest, ARowShowsItsModelsNamePricesSizeAndQuantity)
{
    REQUIRE_DISPLAY();
    const QList<ServiceModel*> lModels = AddLooseModels(QStringLiteral("Shapeways"), 1);
    ServiceModel* pModel = lModels[0];
    // A loose object has no scene, and names are given through one, so this scene exists just to
    // name the object.
    const std::shared_ptr<fc::Scene> pScene = std::make_shared<fc::Scene>();
    pScene->AddSceneObject(pModel->GetMeshSO(), false);
    // The name has 25 characters. The row keeps the first 16, "a twenty-five ch", and appends
    // three dots.
    ASSERT_TRUE(pScene->SetObjectName(pModel->GetMeshSO(), L"a twenty-five char name..", false));
    pModel->SetPrice(12.5, ServiceModel::eNoError);
    // The row is built without the dialog. It follows its model and the cart by itself, so the
    // checks below need no Populate.
    ShoppingCartItem row(pModel);
    EXPECT_EQ(TextOf(&row, "mModelNameLabel"), QStringLiteral("a twenty-five ch..."));
    EXPECT_EQ(TextOf(&row, "mUnitPriceLabel"), QStringLiteral("$12.50"));
    EXPECT_EQ(TextOf(&row, "mSubtotalLabel"), QStringLiteral("$12.50"));
    EXPECT_EQ(TextOf(&row, "mSizeLabel"), QStringLiteral("updating...")) << "not measured without the print tool";

    // 3 x 12.5 = 37.5. The same value change as in the open cart reaches the cart from a row that
    // stands alone.
    Named<QDoubleSpinBox>(&row, "mQuantitySpinner")->setValue(3);
    EXPECT_EQ(Cart()->GetQuantity(pModel), 3);
    EXPECT_EQ(TextOf(&row, "mSubtotalLabel"), QStringLiteral("$37.50"));
    // Called directly with a fraction, since the spin box passes its value as a double. 2.7
    // becomes 2, and the subtotal check after the loop, 2 x 12.5 = 25, still depends on that
    // quantity.
    row.OnQuatityUpdated(2.7);
    EXPECT_EQ(Cart()->GetQuantity(pModel), 2) << "cut, not rounded";

    // The order of this table matters: 0x10 | 0x1 expects the text that 0x10 wrote just before it.
    // With the two swapped, the labels would still hold what the state before them left.
    const struct
    {
        uint32_t nState;
        const char* pPrice;
        const char* pName;
        bool bRed;
    } states[] = {
        {0x10000 | 0x1000, "error...", "^# a twenty-five ch...", true},
        {0x100, "error...", "a twenty-five ch...", false},
        {0x10, "updating...", "a twenty-five ch...", false},
        // Not exactly "requested": the labels keep their text.
        {0x10 | 0x1, "updating...", "a twenty-five ch...", false},
        {0x0, "$12.50", "a twenty-five ch...", false},
    };
    for (const auto& s : states) {
        // SetPrice alone has to refresh the row; the loop never touches the row itself. The price
        // stays 12.5 throughout, so the differences in the labels come from the state bits.
        pModel->SetPrice(12.5, static_cast<ServiceModel::ECostError>(s.nState));
        EXPECT_EQ(TextOf(&row, "mUnitPriceLabel"), QLatin1String(s.pPrice)) << s.nState;
        EXPECT_EQ(TextOf(&row, "mModelNameLabel"), QLatin1String(s.pName)) << s.nState;
        EXPECT_EQ(Named<QLabel>(&row, "mModelNameLabel")->styleSheet().contains(QStringLiteral("color : red")), s.bRed)
            << s.nState;
    }
    // The last state of the table is 0x0, so the subtotal is back to a number, at the quantity 2
    // set earlier.
    EXPECT_EQ(TextOf(&row, "mSubtotalLabel"), QStringLiteral("$25.00"));

    // Exactly 16 characters, the longest name shown without being cut. The price update after it
    // makes the row write its name again.
    ASSERT_TRUE(pScene->SetObjectName(pModel->GetMeshSO(), L"sixteen chars ok", false));
    pModel->SetPrice(12.5, ServiceModel::eNoError);
    EXPECT_EQ(TextOf(&row, "mModelNameLabel"), QStringLiteral("sixteen chars ok"));

    // Each axis is rounded up on its own: 24.2 becomes 25, 40 stays 40 and 12.01 becomes 13. A
    // negative size means not measured yet. 1999999.5 rounds up to 2000000, which needs seven
    // digits and is therefore written as 2e+06.
    const struct
    {
        double x, y, z;
        const char* pText;
    } sizes[] = {{24.2, 40, 12.01, "25x40x13"}, {-1, 3, 4, "updating..."}, {1999999.5, 1, 1, "2e+06x1x1"}};
    for (const auto& size : sizes) {
        pModel->m_dSizeX = size.x;
        pModel->m_dSizeY = size.y;
        pModel->m_dSizeZ = size.z;
        // The sizes are plain fields and writing them tells nobody, so the signal that makes the
        // row read them is emitted by hand.
        emit pModel->OnModelDimensionsUpdated();
        EXPECT_EQ(TextOf(&row, "mSizeLabel"), QLatin1String(size.pText));
    }

    Named<QPushButton>(&row, "mRemoveButton")->click();
    EXPECT_EQ(Cart()->GetQuantity(pModel), 0);

    // Before a material is chosen a row and its thumbnail still show the
    // model, in the default text and colour.
    pModel->SetMaterial(nullptr);
    ShoppingCartItem bare(pModel);
    EXPECT_EQ(TextOf(&bare, "mMaterialLabel"), QStringLiteral("none"));
    const float* pColor = bare.GetThumbnail()->GetColor();
    // Without a material the colour is opaque white, all four components at 1.
    EXPECT_EQ(std::vector<float>(pColor, pColor + 4), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
    // Twelve triangles with three corners each make 36; the thumbnail takes its copy of the mesh
    // with or without a material.
    EXPECT_EQ(bare.GetThumbnail()->GetCornerCount(), 36);
}

// ---- the thumbnail --------------------------------------------------------------------------

// What the thumbnail asks of GL, without a context: nothing without a model;
// with one, a centred copy drawn as one buffer draw per frame, the buffer
// filled once.
TEST_F(PrintServiceDialogsWindowTest, TheThumbnailDrawsItsCentredCopyFromOneBufferFilledOnce)
{
    REQUIRE_DISPLAY();
    Window();
    xgm::GLRecorder recorder;
    recorder.SetBufferObjectsAvailable(true);
    // The order of these objects counts. They are destroyed in reverse, so the view goes first,
    // while its GL calls still reach the recorder, and the recorder outlives the scope that points
    // to it.
    xgm::ScopedGLApi use(recorder);
    ThumbnailProbe view;
    view.resizeGL(100, 100);
    view.paintGL();
    // The message reads the first recorded call, which is fine because a streamed message is
    // evaluated only when the check fails, and then there is at least one call.
    EXPECT_TRUE(recorder.Calls().empty()) << "no viewport, no clear, no drawing: " << recorder.Calls()[0].sName;

    // A long thin box far from the origin.
    ServiceModel model(BoxObject(Wm4::Vector3f(500, 300, -200), Wm4::Vector3f(540, 310, -190)));
    view.SetServiceModel(&model);
    // The view was already resized once, but without a model that did nothing. The second call
    // sets up the projection for the model's size, and it is the one Ortho call expected below.
    view.resizeGL(100, 100);
    const std::vector<xgm::GLRecorder::Call> ortho = recorder.CallsNamed("Ortho");
    ASSERT_EQ(ortho.size(), 1u);
    // Ortho takes left, right, bottom, top, so arguments 1 and 3 are the right and top edges. The
    // longest side is 540 - 500 = 40, which gives 1.1 x 40 / 2 = 22 on both, as the view is
    // square.
    EXPECT_NEAR(ortho[0].vArgs[1], 1.1 * 40 / 2, 1e-4) << "the box spans 1.1 times the longest side";
    EXPECT_NEAR(ortho[0].vArgs[3], 1.1 * 40 / 2, 1e-4);
    // Ticks and paints are called by hand, so there are exactly three frames at angles 1, 2 and 3,
    // whatever the timer does.
    for (int nFrame = 0; nFrame < 3; ++nFrame) {
        view.onTick();
        view.paintGL();
    }
    EXPECT_EQ(recorder.CountCalls("Begin"), 0u) << "no vertex-by-vertex drawing";
    EXPECT_EQ(recorder.CountCalls("GenBuffers"), 1u);
    EXPECT_EQ(recorder.CountCalls("BufferData"), 1u);
    EXPECT_EQ(recorder.LiveBufferCount(), 1u);
    ASSERT_EQ(recorder.CountBatches(GL_TRIANGLES), 3u);
    // Three frames with the box's 36 corners each, 108 in all, although the buffer was filled only
    // once.
    EXPECT_EQ(recorder.CountVertices(GL_TRIANGLES), 3u * 36u);
    // Starts with the limits the wrong way round, so that the first vertex replaces both.
    Wm4::Vector3f vMin(1e9f, 1e9f, 1e9f), vMax(-1e9f, -1e9f, -1e9f);
    for (const auto& v : recorder.VerticesOf(GL_TRIANGLES)) {
        for (int k = 0; k < 3; ++k) {
            vMin[k] = std::min(vMin[k], v.pos[k]);
            vMax[k] = std::max(vMax[k], v.pos[k]);
        }
    }
    for (int k = 0; k < 3; ++k) {
        // Centring makes the least and greatest coordinate of an axis opposite numbers. In x the
        // box runs from 500 to 540, so its copy runs from -20 to 20.
        EXPECT_NEAR(vMin[k], -vMax[k], 1e-4f) << "centred on axis " << k;
    }
    EXPECT_NEAR(vMax[0], 20.0f, 1e-4f);
    EXPECT_EQ(recorder.CallsNamed("Rotatef").back().vArgs[0], 3.0) << "one degree a tick";
    EXPECT_TRUE(recorder.IsBalanced());

    // Edits of the object after the row was made do not reach the copy.
    model.GetMeshSO()->GetSurface()->GetMesh()->Clear(false);
    recorder.Clear();
    view.paintGL();
    EXPECT_EQ(recorder.CountVertices(GL_TRIANGLES), 36u);
}

// The thumbnail's frame, read back: the model in the middle of the 100 x 100
// view, the rest the top background colour; it turns by a degree a tick only
// while shown. Then a million-triangle ball.
TEST_F(PrintServiceDialogsWindowTest, TheThumbnailShowsTheModelCentredAndTurnsOnlyWhileShown)
{
    REQUIRE_DISPLAY();
    Window();
    // The colour is read from the settings and not written as a constant, so the test holds for
    // whatever background is configured.
    const QColor background = Config::GetInstance()->GetBackgroundColorTop();
    const auto ReadFrame = [](ThumbnailProbe& view) {
        // With automatic swapping on, the frame would go to the screen after painting and the back
        // buffer's content would be undefined. Turning it off keeps the finished frame there for
        // glReadPixels.
        view.setAutoBufferSwap(false);
        view.updateGL();
        // glReadPixels reads from the context that is current, so this view's context is made
        // current explicitly before reading.
        view.makeCurrent();
        std::vector<unsigned char> vPixels(100 * 100 * 4);
        glReadBuffer(GL_BACK);
        // Four bytes per pixel make rows of 400 bytes, which suits the default alignment, so the
        // rows lie without padding. Row 0 is the bottom one, which makes no difference to the
        // checks of the centre and the corners.
        glReadPixels(0, 0, 100, 100, GL_RGBA, GL_UNSIGNED_BYTE, vPixels.data());
        // Swapping goes back on, so that the frames painted by the timer afterwards reach the
        // screen again.
        view.setAutoBufferSwap(true);
        return vPixels;
    };
    // The box of the pixels other than the background; the corners' colour.
    const auto Examine = [&](const std::vector<unsigned char>& vPixels, QRect& drawn, int& nBackgroundCorners) {
        const auto IsBackground = [&](int x, int y) {
            // Pixel (x, y) starts at byte 4 * (y * 100 + x); (50, 50) is at 20200. The bytes are
            // widened to int before subtracting, so a darker pixel gives a negative difference and
            // does not wrap. A difference of 2 per channel is allowed for rounding.
            const unsigned char* p = &vPixels[4 * (y * 100 + x)];
            return std::abs(p[0] - background.red()) <= 2 && std::abs(p[1] - background.green()) <= 2 &&
                   std::abs(p[2] - background.blue()) <= 2;
        };
        // Starts empty; uniting an empty rectangle with a pixel yields that pixel, and each
        // further one widens the box. A frame of pure background leaves it empty.
        drawn = QRect();
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                if (!IsBackground(x, y)) {
                    drawn |= QRect(x, y, 1, 1);
                }
            }
        }
        // Adds four truth values, so 4 means that the model touches no corner of the view.
        nBackgroundCorners = IsBackground(0, 0) + IsBackground(99, 0) + IsBackground(0, 99) + IsBackground(99, 99);
    };

    ServiceModel model(BoxObject(Wm4::Vector3f(500, 300, -200), Wm4::Vector3f(520, 320, -180)));
    prx::IMaterial red;
    red.m_sName = QStringLiteral("Red");
    red.UpdateColorFromName();
    model.SetMaterial(&red);
    {
        ThumbnailProbe view;
        // The size must stay 100 x 100, because ReadFrame and Examine have these numbers built in.
        view.setFixedSize(100, 100);
        view.SetServiceModel(&model);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.GetAngle() >= 3; }, 5000)) << "the view turns while shown";
        EXPECT_TRUE(view.IsTurning());
        view.hide();
        EXPECT_FALSE(view.IsTurning());
        // Taken after hiding; if a tick still came through while events are processed, the angle
        // would differ afterwards.
        const int nAngle = view.GetAngle();
        QApplication::processEvents();
        EXPECT_EQ(view.GetAngle(), nAngle);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        EXPECT_TRUE(view.IsTurning());
        // Not an equality, because the timer may already have ticked again between showing the
        // view and this line.
        EXPECT_GE(view.GetAngle(), nAngle) << "it goes on from where it stood";

        QRect drawn;
        int nCorners = 0;
        const std::vector<unsigned char> vPixels = ReadFrame(view);
        Examine(vPixels, drawn, nCorners);
        EXPECT_EQ(nCorners, 4);
        ASSERT_FALSE(drawn.isEmpty());
        // A box is symmetric about its centre, which the view looks at.
        EXPECT_NEAR(drawn.center().x(), 49.5, 3.0) << drawn.left() << ".." << drawn.right();
        EXPECT_NEAR(drawn.center().y(), 49.5, 3.0) << drawn.top() << ".." << drawn.bottom();
        // Seen face on, the cube would cover 20 of the 22 units across, about 91 pixels. The bound
        // is much looser, to hold at the angles the view may have reached.
        EXPECT_GT(drawn.width(), 40);
        const unsigned char* pMiddle = &vPixels[4 * (50 * 100 + 50)];
        // Compares red with green at the centre pixel by a margin and not with an exact colour,
        // since lighting changes the brightness.
        EXPECT_GT(pMiddle[0], pMiddle[1] + 40) << "the material's red";
    }

    // A dense scan: the whole ball in the middle.
    auto pBall = std::make_shared<fc::MeshSO>();
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 30.0f;
    // A sphere with a triangle fan at each pole has 2 x slices x (stacks - 1) triangles, here 2 x
    // 1000 x 500 = 1000000, just what the check below asks for.
    sphere.m_nStacks = 501;
    sphere.m_nSlices = 1000;
    sphere.Generate(*pSurface->GetMesh());
    pBall->SetSurface(pSurface);
    ASSERT_GE(pSurface->GetMesh()->GetTriangleCount(), 1000000u);
    ServiceModel dense(pBall);
    dense.SetMaterial(&red);
    ThumbnailProbe view;
    view.setFixedSize(100, 100);
    view.SetServiceModel(&dense);
    EXPECT_EQ(view.GetCornerCount(), static_cast<int>(3 * pSurface->GetMesh()->GetTriangleCount()));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QRect drawn;
    int nCorners = 0;
    Examine(ReadFrame(view), drawn, nCorners);
    EXPECT_EQ(nCorners, 4);
    EXPECT_NEAR(drawn.center().x(), 49.5, 2.0);
    EXPECT_NEAR(drawn.center().y(), 49.5, 2.0);
    // The ball's diameter is 60 and the view spans 1.1 x 60 = 66, so it covers 100 / 1.1, about 91
    // pixels. A ball looks the same from all sides, so the angle reached by now does not affect
    // the width.
    EXPECT_NEAR(drawn.width(), 100 / 1.1, 4.0) << "the ball spans 1/1.1 of the view";
}

// ---- the send-progress dialog ----------------------------------------------------------------

TEST_F(PrintServiceDialogsWindowTest, TheProgressDialogShowsEachStateOfTheSend)
{
    REQUIRE_DISPLAY();
    AddLooseModels(QStringLiteral("Shapeways"), 1);
    const QString sFailed =
        QStringLiteral("Connection to the 3D Printing Service seems to have failed. Please try again later.");
    // Each state is given to a dialog of its own, so the rows do not depend on each other's order.
    // The bar does not simply follow the button: state 3 offers OK and still shows the bar, while
    // 1, 2 and 7 hide it.
    const struct
    {
        int nState;
        QString sMessage;
        const char* pButton;
        bool bBar;
    } states[] = {
        {0, QStringLiteral("Please wait while we send your model(s) to the 3D Printing Service."), "Cancel", true},
        {4, QStringLiteral("Please wait while we prepare your Cart..."), "Cancel", true},
        {1, sFailed, "OK", false},
        {2, QStringLiteral("There was some error uploading your model(s). Please check your model(s) and try again..."),
         "OK", false},
        {7, QStringLiteral("Your model(s) were successfully sent to the 3D Printing Service."), "OK", false},
        {3,
         QStringLiteral("Your Models were successfully sent to the 3D Printing Service. To complete your order please "
                        "proceed to Checkout on the Service Site."),
         "OK", true},
        {9, QStringLiteral("Please wait while we upload your model to i.materialise"), "Cancel", true},
    };
    for (const auto& s : states) {
        // Created anew for each state, so commands recorded for one do not turn up in the next.
        RecordedCommands commands;
        auto* pDialog = qobject_cast<SendProgressDialog*>(Mgr()->GetProgressDialog());
        ASSERT_NE(pDialog, nullptr);
        // The service stays the same through the whole loop and its count keeps growing, so the
        // difference to this value is checked.
        const int nAborts = Active()->m_nAborts;
        pDialog->SetStatus(s.nState, 0);
        EXPECT_TRUE(pDialog->isVisible()) << s.nState;
        EXPECT_EQ(TextOf(pDialog, "mLabelInformation"), s.sMessage);
        auto* pButton = Named<QPushButton>(pDialog, "mCancelOkPushButton");
        EXPECT_EQ(pButton->text(), QLatin1String(s.pButton)) << s.nState;
        EXPECT_TRUE(pButton->isEnabled()) << s.nState;
        EXPECT_EQ(Named<QProgressBar>(pDialog, "mProgressBar")->isVisible(), s.bBar) << s.nState;
        // The failures and the end of a send stop the service's requests; no
        // user cancel is recorded.
        EXPECT_EQ(Active()->m_nAborts - nAborts, s.nState == 1 || s.nState == 2 || s.nState == 7 ? 1 : 0) << s.nState;
        // Looks for the cancel command alone and does not demand an empty list, because state 3
        // records a checkout.
        for (const std::string& sName : commands.Names()) {
            EXPECT_NE(sName, "Fennic.PRX.Services.Order.Cancel") << s.nState;
        }
        pDialog->hide();
        // Tells the manager that the dialog is done with. Together with the deferred deletion
        // below, this makes GetProgressDialog create a new one for the next state.
        Mgr()->OnProgressCompleted();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // State 1 on a finished dialog closes it; the manager deletes it.
    QPointer<QObject> pDialog = Mgr()->GetProgressDialog();
    QSignalSpy completed(pDialog.data(), SIGNAL(OnCompleted()));
    QMetaObject::invokeMethod(pDialog, "SetStatus", Q_ARG(int, 7), Q_ARG(int, 0));
    // State 7 has finished the dialog, so the failure that follows does not bring up the failed
    // message but completes the dialog. OnCompleted is emitted once for the two states together.
    QMetaObject::invokeMethod(pDialog, "SetStatus", Q_ARG(int, 1), Q_ARG(int, 0));
    EXPECT_EQ(completed.count(), 1);
    // The dialog still exists at this point, as its deletion is only queued until the deferred
    // events are sent on the next line.
    EXPECT_FALSE(qobject_cast<QWidget*>(pDialog)->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pDialog.isNull());

    // The name 3D HUBS maps to a file with a different spelling, whereas the two others appear in
    // their path unchanged.
    EXPECT_EQ(SendProgressDialog::LogoPath(QStringLiteral("3D HUBS")), QStringLiteral(":/prx_3dHubs.png"));
    EXPECT_EQ(SendProgressDialog::LogoPath(QStringLiteral("Sculpteo")), QStringLiteral(":/prx_Sculpteo.png"));
    EXPECT_EQ(SendProgressDialog::LogoPath(QStringLiteral("i.materialise")), QStringLiteral(":/prx_i.materialise.png"));
}

// The user's Cancel: recorded, said, one abort whose failing replies neither
// abort again nor replace the message nor close the dialog; OK closes it and
// the manager deletes it; the title bar's close only hides it.
TEST_F(PrintServiceDialogsWindowTest, CancelAbortsOnceAndOkClosesTheDialogThroughTheManager)
{
    REQUIRE_DISPLAY();
    AddLooseModels(QStringLiteral("Sculpteo"), 1);
    RecordedCommands commands;
    // Goes through the manager to the recording service's UploadToCart, whose state 0 report puts
    // the dialog on screen with its Cancel button.
    Mgr()->SendModelsToService();
    QPointer<SendProgressDialog> pDialog = qobject_cast<SendProgressDialog*>(Mgr()->GetProgressDialog());
    ASSERT_NE(pDialog, nullptr);
    ASSERT_TRUE(pDialog->isVisible());
    QSignalSpy completed(pDialog.data(), SIGNAL(OnCompleted()));
    auto* pButton = Named<QPushButton>(pDialog, "mCancelOkPushButton");

    // The title bar's close: hidden, not completed; the next state shows it
    // as it was.
    pDialog->close();
    EXPECT_FALSE(pDialog->isVisible());
    pDialog->SetStatus(4, 0);
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_EQ(pButton->text(), QStringLiteral("Cancel"));

    // The click now leads to one abort, which sends state 1 to the dialog three times before it
    // reports success. The checks below describe the dialog after all of that.
    Active()->m_nPendingReplies = 3;
    QTest::mouseClick(pButton, Qt::LeftButton);
    EXPECT_EQ(Active()->m_nAborts, 1);
    EXPECT_EQ(commands.Names(), (std::vector<std::string>{"Fennic.PRX.Services.Order.Cancel"}));
    EXPECT_EQ(commands.vSent[0].second, (kelGA::CMD_PARAMS{{"service", std::string("Sculpteo")}}));
    EXPECT_EQ(TextOf(pDialog, "mLabelInformation"), QStringLiteral("Your order was cancelled."));
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_EQ(pButton->text(), QStringLiteral("OK"));
    EXPECT_TRUE(pButton->isEnabled());
    // After a cancel the dialog waits for the user: it has not completed yet, so the manager keeps
    // it until OK is pressed.
    EXPECT_EQ(completed.count(), 0);

    // The same button as before, now labelled OK. This second click completes the dialog and does
    // not start another abort.
    QTest::mouseClick(pButton, Qt::LeftButton);
    EXPECT_FALSE(pDialog->isVisible());
    EXPECT_EQ(completed.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pDialog.isNull());

    // A service that cannot abort leaves the send running.
    auto* pNext = qobject_cast<SendProgressDialog*>(Mgr()->GetProgressDialog());
    ASSERT_NE(pNext, nullptr);
    pNext->SetStatus(0, 0);
    // Called directly, because the recording service never refuses an abort. The button must be
    // usable again so that the user can retry.
    pNext->OnCancelRejected(QStringLiteral("busy"));
    EXPECT_EQ(Named<QPushButton>(pNext, "mCancelOkPushButton")->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(Named<QPushButton>(pNext, "mCancelOkPushButton")->isEnabled());
}

// The checkout record: every cart entry, quantity 0 included, in the cart's
// order, with unit prices in at most six significant digits.
TEST_F(PrintServiceDialogsWindowTest, TheCheckoutRecordListsEveryCartEntry)
{
    REQUIRE_DISPLAY();
    const QList<ServiceModel*> lModels = AddLooseModels(QStringLiteral("i.materialise"), 3);
    ASSERT_EQ(lModels.size(), 3);
    const std::shared_ptr<fc::Scene> pScene = std::make_shared<fc::Scene>();
    // Chosen for the number format: 12.5 is written as it is, 1234.5678 is cut to six digits as
    // 1234.57, and 2500000 has seven digits and becomes 2.5e+06.
    const double vPrices[3] = {12.5, 1234.5678, 2500000.0};
    const int vQuantities[3] = {1, 0, 2};
    for (int i = 0; i < 3; ++i) {
        pScene->AddSceneObject(lModels[i]->GetMeshSO(), false);
        // The names become parameter keys of the record, so each part needs a different one.
        ASSERT_TRUE(pScene->SetObjectName(lModels[i]->GetMeshSO(), L"part " + std::to_wstring(i), false));
        lModels[i]->SetPrice(vPrices[i], ServiceModel::eNoError);
        Cart()->SetQuantity(lModels[i], vQuantities[i]);
    }
    RecordedCommands commands;
    // State 3 is what writes the record; no upload is needed for it.
    qobject_cast<SendProgressDialog*>(Mgr()->GetProgressDialog())->SetStatus(3, 0);
    ASSERT_EQ(commands.Names(), (std::vector<std::string>{"Fennic.PRX.Services.Checkout"}));
    // The total is 1 x 12.5 + 0 x 1234.5678 + 2 x 2500000 = 5000012.5, taken from the unrounded
    // prices. The count of 3 is the number of entries, not of pieces, and includes the one with
    // quantity 0.
    const kelGA::CMD_PARAMS expected = {
        {"service", std::string("i.materialise")},
        {"total_cost", 12.5 + 2 * 2500000.0},
        {"count", 3},
        {"part 0", std::string("<material:Red Strong Plastic><unit_price:12.5><quantity:1>")},
        {"part 1", std::string("<material:Red Strong Plastic><unit_price:1234.57><quantity:0>")},
        {"part 2", std::string("<material:Red Strong Plastic><unit_price:2.5e+06><quantity:2>")},
    };
    EXPECT_EQ(commands.vSent[0].second, expected);
    auto* pBar = Named<QProgressBar>(Mgr()->GetProgressDialog(), "mProgressBar");
    EXPECT_EQ(pBar->maximum(), 100);
    EXPECT_EQ(pBar->value(), 100);
}

// The real 3D Hubs service against a fake Kestrel API over https on
// 127.0.0.1: activated by name in the print context, the user signed in,
// Order from the cart uploads the three cubes, submits them and reaches the
// order page, and the progress dialog ends in the sent state.
TEST_F(PrintServiceDialogsWindowTest, ThreeDHubsOrdersFromTheCartAndReachesTheOrderPage)
{
    REQUIRE_DISPLAY();
    const fc::test::TestCertificate& trusted = fc::test::TrustedCertificate();
    // The certificate comes out null when it could not be made, and the server below cannot speak
    // https without it.
    if (!QSslSocket::supportsSsl() || trusted.certificate.isNull()) {
        GTEST_SKIP() << "needs TLS support and the openssl program to make test certificates";
    }
    fc::test::LocalHttpServer kestrel(trusted.certificate, trusted.key);
    int nUploads = 0;
    // Answers by path. The token from the first route and the bureau id 5 from the second lead the
    // service on: the submit route carries that 5 in its path, so it is reached only if the id was
    // read from the answer.
    kestrel.rawAnswer = [&nUploads](const fc::test::HttpRequest& request) {
        const QByteArray sPath = request.sPath;
        if (sPath == "/api/v1/oauth/accesstoken" || sPath.startsWith("/api/v1/oauth/session2token")) {
            return fc::test::HttpAnswer(200, R"({"access_token":"TOKEN"})");
        }
        if (sPath == "/api/v1/servicebureaus") {
            return fc::test::HttpAnswer(200, R"([{"id":5,"name":"3dhubs"}])");
        }
        // Each upload gets its own file id, F1, F2 and F3, and the counter later proves that there
        // was one upload per cube.
        if (sPath == "/api/v1/files/upload") {
            ++nUploads;
            return fc::test::HttpAnswer(200, R"({"files":[{"file_id":"F)" + QByteArray::number(nUploads) +
                                                 R"(","name":"cube.stl"}]})");
        }
        if (sPath == "/api/v1/servicebureaus/5/submit") {
            return fc::test::HttpAnswer(200, R"({"urls":[{"url":"https://orders.example.com/3dhubs/XYZ"}]})");
        }
        // Other paths get a 404, so a request to a wrong address shows up as a step that never
        // completes.
        return fc::test::HttpAnswer(404, "");
    };
    {
        // The settings object lives in a block of its own, so the address is stored and the object
        // closed before the service is created and reads it.
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        pSettings->setValue(QStringLiteral("3DHubs/ApiBaseUrl"), kestrel.Url("/api/v1"));
    }
    Window();
    // The manager is discarded before the real service registers, so the service activated below
    // is built by the new factory and not by the recording one.
    prx::PrintServicesMgr::DiscardInstance();
    prx::ThreeDHubPrintService::Register();
    std::vector<QString> vOpened;
    prx::ThreeDHubPrintService::Account account;
    // The account is given as functions: the user counts as signed in, the session is a fixed
    // text, and the order page's address is kept in vOpened where a browser would otherwise open.
    account.isSignedIn = [] { return true; };
    account.session = [] { return QStringLiteral("0a1b2c3d-4e5f-6789-abcd-ef0123456789"); };
    account.openOrderPage = [&vOpened](const QString& sAddress) { vOpened.push_back(sAddress); };
    prx::ThreeDHubPrintService::SetAccount(account);

    StartPrintingThreeCubes(QStringLiteral("3D HUBS"), {L"first cube", L"second cube", L"third cube"});
    auto* pHubs = qobject_cast<prx::ThreeDHubPrintService*>(Mgr()->GetActiveService());
    ASSERT_NE(pHubs, nullptr);
    // The bureau id arrives with an answer from the server, so the order has to wait for it; the
    // submit path is built from it.
    FC_ASSERT_EVENTUALLY(!pHubs->GetServiceBureauId().isEmpty(), 20000);
    // The server above has no route for prices, so these come from the service's own calculation.
    // That explains the lower bound where the other services' tests compare exact prices.
    for (ServiceModel* pModel : Mgr()->GetModels()) {
        EXPECT_GT(pModel->m_dPrice, 5.0);
    }

    ShoppingCartDialog* pDialog = ShoppingCartDialog::GetInstance();
    pDialog->Populate();
    pDialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog));
    EXPECT_EQ(TextOf(pDialog, "mServiceProviderLabel"), QStringLiteral("3D HUBS"));
    QTest::mouseClick(Named<QPushButton>(pDialog, "mOrderPushButton"), Qt::LeftButton);
    // Upload, submit and the order page follow one another asynchronously after the click. The
    // address is the last step, so once it is there the upload count is final.
    FC_ASSERT_EVENTUALLY_EQ(vOpened.size(), size_t(1), 20000);
    EXPECT_EQ(vOpened[0], QStringLiteral("https://orders.example.com/3dhubs/XYZ"));
    EXPECT_EQ(nUploads, 3);
    auto* pProgress = qobject_cast<SendProgressDialog*>(Mgr()->GetProgressDialog());
    ASSERT_NE(pProgress, nullptr);
    EXPECT_TRUE(pProgress->IsFinished());
    EXPECT_EQ(TextOf(pProgress, "mLabelInformation"),
              QStringLiteral("Your model(s) were successfully sent to the 3D Printing Service."));
    pProgress->close();

    // Removes the functions set above, one of which refers to the local vOpened and must not be
    // called after this test ends.
    prx::ThreeDHubPrintService::SetAccount({});
    const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
    // Removing a group name removes the keys below it as well, ApiBaseUrl included, so later tests
    // do not talk to this server's address.
    pSettings->remove(QStringLiteral("3DHubs"));
}

// Shapeways itself against a fake API on 127.0.0.1, chosen by name as the
// print panel does: the three cubes priced in its first material, the
// prices in the cart, and Order uploading each cube once and opening the
// cart page, the progress at checkout.
TEST_F(PrintServiceDialogsWindowTest, ShapewaysPricesTheCubesAndItsOrderOpensTheCartPage)
{
    REQUIRE_DISPLAY();
    fc::test::LocalHttpServer server;
    // A shared pointer lets the handler and the test use one counter without depending on the
    // order in which locals are destroyed.
    auto pUploads = std::make_shared<int>(0);
    server.rawAnswer = [pUploads](const fc::test::HttpRequest& request) {
        using fc::test::HttpAnswer;
        if (request.sPath == "/materials/v1") {
            return HttpAnswer(200, R"({"materials":[{"materialId":"62","title":"Red Strong Plastic","printerId":"p1"}]})");
        }
        // The cubes have to fit between these bounds. Outside them their cost state would not be
        // eNoError, and the wait for prices below would run into its limit.
        if (request.sPath == "/printers/v1") {
            return HttpAnswer(200, R"({"printers":[{"printerId":"p1","title":"Plastics","xBoundMax":"25",
                "yBoundMax":"30","zBoundMax":"35","xBoundMin":"0.1","yBoundMin":"0.1","zBoundMin":"0.1"}]})");
        }
        if (request.sPath == "/price/v1") {
            return HttpAnswer(200, R"({"prices":[{"materialId":"62","price":"12.5"}]})");
        }
        if (request.sPath == "/models/v1") {
            // The counter is raised before use, so the first model gets m1, k1 and s1 and the
            // second m2, k2 and s2.
            const QByteArray n = QByteArray::number(++*pUploads);
            return HttpAnswer(200, "{\"modelId\":\"m" + n + "\",\"fileName\":\"f.wrl\",\"defaultMaterialId\":\"62\","
                                   "\"claimKey\":\"k" + n + "\",\"spin\":\"s" + n + "\"}");
        }
        return HttpAnswer(404, "");
    };
    // Both keys are written here and removed at the end of the test; the list keeps the two places
    // in step.
    const QStringList vKeys{QStringLiteral("ShapewaysApiUrl"), QStringLiteral("WebsiteUrl")};
    {
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        pSettings->setValue(vKeys[0], server.Url(""));
        pSettings->setValue(vKeys[1], QStringLiteral("https://cart.example"));
    }
    prx::PrintServicesMgr::DiscardInstance();
    prx::PrintServicesMgr::SetServiceFactory(QStringLiteral("Shapeways"),
                                             []() -> prx::IPrintService* { return new prx::ShapewaysPrintService; });
    fc::test::UrlCatcher urls;

    StartPrintingThreeCubes(QStringLiteral("Shapeways"), {L"first cube", L"second cube", L"third cube"});
    const QList<ServiceModel*> lModels = Mgr()->GetModels();
    ASSERT_EQ(lModels.size(), 3);
    // Waits for the price and the cost state together, since Order refuses models whose state is
    // not clear even when a price is there.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(lModels.begin(), lModels.end(), [](const ServiceModel* pModel) {
                return pModel->m_dPrice == 12.5 && pModel->GetCostError() == ServiceModel::eNoError;
            });
        },
        10000));
    ShoppingCartDialog* pDialog = ShoppingCartDialog::GetInstance();
    pDialog->Populate();
    pDialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog));
    ASSERT_EQ(pDialog->GetRows().size(), 3);
    EXPECT_EQ(TextOf(pDialog->GetRows()[0], "mMaterialLabel"), QStringLiteral("Red Strong Plastic"));
    EXPECT_EQ(TextOf(pDialog->GetRows()[0], "mUnitPriceLabel"), QStringLiteral("$12.50"));
    // 3 x 12.5 = 37.5, one piece of each cube.
    EXPECT_EQ(TextOf(pDialog, "mAmountLabel"), QStringLiteral("Amount Payable : $37.50*"));

    QTest::mouseClick(Named<QPushButton>(pDialog, "mOrderPushButton"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !urls.vOpened.empty(); }, 10000));
    auto* pProgress = qobject_cast<SendProgressDialog*>(Mgr()->GetProgressDialog());
    ASSERT_NE(pProgress, nullptr);
    EXPECT_TRUE(pProgress->IsFinished());
    EXPECT_TRUE(TextOf(pProgress, "mLabelInformation").contains(QStringLiteral("proceed to Checkout")));
    EXPECT_EQ(*pUploads, 3) << "one upload per model";
    ASSERT_EQ(urls.vOpened.size(), 1u);
    // Fully encoded, so that the space in a cube's name reads %20 in the comparison below; the
    // default form would show it as a plain space.
    const QString sUrl = urls.vOpened[0].toString(QUrl::FullyEncoded);
    EXPECT_TRUE(sUrl.startsWith(QStringLiteral("https://cart.example/fennic/shapewayscart2.html?"))) << sUrl.toStdString();
    // The query holds one part per cube, joined by &, hence 3.
    EXPECT_EQ(urls.vOpened[0].query().split(QLatin1Char('&')).size(), 3);
    // The middle of the second cube's part: material id 62, then 1, the encoded name and the price
    // 12.5. The text around it depends on the order in which the uploads were answered and is not
    // compared.
    EXPECT_TRUE(sUrl.contains(QStringLiteral(":62:1:second%20cube:12.5:"))) << sUrl.toStdString();
    pProgress->close();

    const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
    for (const QString& sKey : vKeys) {
        pSettings->remove(sKey);
    }
}

}  // namespace print_service_dialogs_window_test

namespace print_service_dialogs_window_test {

TEST_F(PrintServiceDialogsWindowTest, AnOrderToIMaterialiseFromTheCartOpensTheCartPageItAnswersWith)
{
    REQUIRE_DISPLAY();
    fc::test::IMaterialiseFake fake;
    fc::test::UrlCatcher urls;
    // The manager was discarded in SetUp and has not been used since, so replacing the factory is
    // enough for the real service to be built when the helper activates it.
    prx::PrintServicesMgr::SetServiceFactory(QStringLiteral("i.materialise"),
                                             []() -> prx::IPrintService* { return new prx::IMaterialisePrintService; });
    StartPrintingThreeCubes(QStringLiteral("i.materialise"), {L"first cube", L"second cube", L"third cube"});
    // The materials arrive asynchronously, and the price request below takes the first of the
    // list, so the list must not be empty by then.
    FC_ASSERT_EVENTUALLY(!Mgr()->GetActiveService()->GetMaterials().isEmpty(), 5000);
    // Priced again under the names the cubes have now.
    Mgr()->RequestPricesForAll(Mgr()->GetActiveService()->GetMaterialList().first());
    const QList<ServiceModel*> lModels = Mgr()->GetModels();
    // Waits for all three models, as each is priced by its own answer and the amount below needs
    // every one of them.
    FC_ASSERT_EVENTUALLY(std::all_of(lModels.begin(), lModels.end(),
                                         [](const ServiceModel* pModel) { return pModel->m_dPrice == 25.5; }),
                             5000);

    ShoppingCartDialog* pDialog = ShoppingCartDialog::GetInstance();
    pDialog->Populate();
    pDialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog));
    EXPECT_EQ(TextOf(pDialog, "mServiceProviderLabel"), QStringLiteral("i.materialise"));
    // 3 x 25.5 = 76.5.
    EXPECT_EQ(TextOf(pDialog, "mAmountLabel"), QStringLiteral("Amount Payable : $76.50*"));
    QTest::mouseClick(Named<QPushButton>(pDialog, "mOrderPushButton"), Qt::LeftButton);
    FC_ASSERT_EVENTUALLY_EQ(urls.vOpened.size(), size_t(1), 10000);
    EXPECT_EQ(urls.vOpened[0].toString(), QLatin1String(fc::test::IMaterialiseFake::kCartPage));
    // Each cube is registered by a request of its own, and the cart is then posted once for all
    // three.
    EXPECT_EQ(fake.RequestsTo("/cartitems/register").size(), 3u);
    EXPECT_EQ(fake.RequestsTo("/cart/post").size(), 1u);
    auto* pProgress = qobject_cast<SendProgressDialog*>(Mgr()->GetProgressDialog());
    ASSERT_NE(pProgress, nullptr);
    EXPECT_TRUE(pProgress->isVisible());
    EXPECT_EQ(TextOf(pProgress, "mLabelInformation"),
              QStringLiteral("Your Models were successfully sent to the 3D Printing Service. To complete your order "
                             "please proceed to Checkout on the Service Site."))
        << "checkout (state 3)";
    EXPECT_EQ(Named<QPushButton>(pProgress, "mCancelOkPushButton")->text(), QStringLiteral("OK"));
    pProgress->close();
}

}  // namespace print_service_dialogs_window_test
