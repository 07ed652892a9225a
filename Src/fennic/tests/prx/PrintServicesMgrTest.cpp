// The print-services manager over recording stand-ins of the four services:
// the services' order, choosing the active one by name, one model per print
// object following the bed, the fit tests before a price request, price
// answers matched to their models (stale ones reset, same-named objects kept
// apart), the build volume, the cart and its total, and the service base's
// material lookup.

#include <gtest/gtest.h>

#include <QObject>
#include <QSignalSpy>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KeptBoxes.h"
#include "PrintServicesScene.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrinterBed.h"
#include "prx/services/IMaterial.h"
#include "prx/services/IMaterialiseMaterial.h"
#include "prx/services/IPrintService.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/ServiceCart.h"
#include "prx/services/ServiceModel.h"
#include "prx/ui/PRXToolRenderer.h"

namespace prx {
namespace {

// A service that records what it is asked and answers when told to.
class RecordingService : public IPrintService
{
public:
    // The manager is handed in because Initialize asks it for its list. It may be null for a
    // service that stands alone, as in the material lookup test.
    RecordingService(const QString& sName, int nType, PrintServicesMgr* pManager)
        : IPrintService(sName), m_nType(nType), m_pManager(pManager)
    {
    }
    int GetServiceType() const override { return m_nType; }
    // The material is stored beside the model because the model can be given another one later. No
    // answer is sent from here, so a request stays pending until a test calls Answer or
    // AnswerByName.
    void RequestPrices(ServiceModel* pModel) override { m_vAsked.emplace_back(pModel, pModel->m_pMaterial); }
    void Initialize() override
    {
        ++m_nInitialized;
        // Looks for this service in the manager's list while the set-up is still running, which
        // shows whether listing comes before or after it.
        m_bListedAtInitialize = m_pManager != nullptr && m_pManager->GetServices().contains(this);
        // Marks the set-up as done for the base class, so that a later material lookup does not
        // start it again.
        m_bInitialized = true;
    }
    void UploadToCart(QList<ServiceModel*> lModels) override { m_lUploaded = lModels; }
    void AbortRequests() override
    {
        ++m_nAborted;
        // The base still does its own part of the abort; the count is added to it and does not
        // replace it.
        IPrintService::AbortRequests();
    }
    // Keeps the bare address. The model may be destroyed afterwards, so entries may be compared
    // but not dereferenced.
    void RemoveModel(ServiceModel* pModel) override { m_vRemoved.push_back(pModel); }

    // A material of this service, minimum size n on every axis, maximum (a, b, c).
    IMaterial* AddSized(const QString& sName, double n, double a, double b, double c)
    {
        auto* pMaterial = new IMaterial;
        pMaterial->m_sName = sName;
        const double vMax[3] = {a, b, c};
        for (int k = 0; k < 3; ++k) {
            pMaterial->m_vMinSize[k] = n;
            pMaterial->m_vMaxSize[k] = vMax[k];
        }
        AddMaterial(pMaterial);
        return pMaterial;
    }
    void Answer(ServiceModel* pModel, IMaterial* pMaterial, double dPrice)
    {
        // Passes the model itself, so two models of the same name can be told apart.
        ReportPrice(pModel, pMaterial, dPrice, ServiceModel::eNoError);
    }
    // An answer that names its model only.
    void AnswerByName(const QString& sName, IMaterial* pMaterial, double dPrice)
    {
        // Emits the signal directly with a name and no model pointer, which leaves the manager to
        // find out which waiting model is meant.
        emit OnMoldelPriceUpdated(sName, pMaterial, dPrice, ServiceModel::eNoError);
    }

    // The service's position in GetServiceNames when the fixture's factory makes it.
    int m_nType;
    PrintServicesMgr* m_pManager;
    int m_nInitialized = 0;
    bool m_bListedAtInitialize = false;
    int m_nAborted = 0;
    // One entry for each request in the order asked, with the material the model had at that
    // moment.
    std::vector<std::pair<ServiceModel*, IMaterial*>> m_vAsked;
    std::vector<ServiceModel*> m_vRemoved;
    QList<ServiceModel*> m_lUploaded;
};

class PrintServicesMgrTest : public test::PrintServicesScene
{
protected:
    void SetUp() override
    {
        // The base scene is set up first, then the factories are registered. They have to be in
        // place before anything calls Instance, because the manager makes its services through
        // them.
        test::PrintServicesScene::SetUp();
        const QStringList vNames = PrintServicesMgr::GetServiceNames();
        for (int i = 0; i < vNames.size(); ++i) {
            const QString sName = vNames[i];
            // The lambda captures the fixture and runs later, when the manager is first made, so
            // it must not stay registered longer than the fixture lives.
            PrintServicesMgr::SetServiceFactory(sName, [this, sName, i]() -> IPrintService* {
                // The manager is there while it makes its services.
                PrintServicesMgr* pManager = PrintServicesMgr::Instance();
                // The list is still empty when the first service is made, so the connection is set
                // up once and early enough to hear that service announced as well.
                if (m_vMade.empty()) {
                    QObject::connect(pManager, &PrintServicesMgr::OnPrintServiceAdded,
                                     [this](IPrintService* pService) { m_vAnnounced.push_back(pService->GetName()); });
                }
                m_vMade.push_back(sName);
                return new RecordingService(sName, i, pManager);
            });
        }
    }
    void TearDown() override
    {
        // The base scene is taken down while the factories are still registered; they are cleared
        // afterwards because they hold a pointer to this fixture.
        test::PrintServicesScene::TearDown();
        for (const QString& sName : PrintServicesMgr::GetServiceNames()) {
            PrintServicesMgr::SetServiceFactory(sName, nullptr);
        }
    }

    // The first call makes the manager and with it all services. A test that checks the state
    // before that must not call this or Service beforehand.
    static PrintServicesMgr* Mgr() { return PrintServicesMgr::Instance(); }
    static RecordingService* Service(const char* pName)
    {
        for (IPrintService* pService : Mgr()->GetServices()) {
            // The comparison is exact, unlike SetActiveServiceByName, which accepts other letter
            // case.
            if (pService->GetName() == QLatin1String(pName)) {
                // The cast holds because SetUp registers a factory returning a RecordingService
                // for every service name.
                return static_cast<RecordingService*>(pService);
            }
        }
        // Callers use the result without a check, so a misspelt name in a test ends in a null
        // dereference.
        return nullptr;
    }
    std::shared_ptr<fc::MeshSO> Named(const std::wstring& sName, const Wm4::Vector3f& vSize)
    {
        std::shared_ptr<fc::MeshSO> pObject = Add(Wm4::Vector3f(0, 0, 0), vSize);
        // A fatal ASSERT needs a function that returns void, so a helper returning the object has
        // to use EXPECT.
        EXPECT_TRUE(Scene().SetObjectName(pObject, sName, false));
        return pObject;
    }

    // Names in the order the factories ran; m_vAnnounced holds them in the order the manager
    // signalled them. An empty m_vMade also proves that no manager has been made yet.
    std::vector<QString> m_vMade;
    std::vector<QString> m_vAnnounced;
};

TEST_F(PrintServicesMgrTest, TheServicesAreMadeInOrderEachSetUpBeforeItIsListed)
{
    // This first access makes the manager, so both name lists are filled from here on.
    const QList<IPrintService*> lServices = Mgr()->GetServices();
    const std::vector<QString> vExpected = {"i.materialise", "Sculpteo", "Shapeways", "3D HUBS"};
    EXPECT_EQ(m_vMade, vExpected);
    EXPECT_EQ(m_vAnnounced, vExpected);
    // Fatal, because the loop below indexes the list up to 3.
    ASSERT_EQ(lServices.size(), 4);
    for (int i = 0; i < 4; ++i) {
        auto* pService = static_cast<RecordingService*>(lServices[i]);
        EXPECT_EQ(pService->GetName(), vExpected[i]);
        EXPECT_EQ(pService->GetServiceType(), i);
        EXPECT_EQ(pService->m_nInitialized, 1);
        // Initialize did not find its own service in the list, so whoever reads the list meets
        // services that are already set up.
        EXPECT_FALSE(pService->m_bListedAtInitialize);
    }
    EXPECT_FALSE(Mgr()->HasActiveService());
    EXPECT_EQ(Mgr(), PrintServicesMgr::Instance()) << "made once";
    // The repeated Instance call ran no factory again, so the count stays at four.
    EXPECT_EQ(m_vMade.size(), 4u);
}

TEST_F(PrintServicesMgrTest, TheAnswerSignalConnectsUnderItsSignature)
{
    // Written in Qt's normalised form, without spaces. Qt matches the text of parameter types, so
    // the scope in ServiceModel::ECostError has to be spelt the same way in signal and slot.
    const char* pSignature = "OnMoldelPriceUpdated(QString,IMaterial*,double,ServiceModel::ECostError)";
    // The index is -1 when no signal has this signature.
    EXPECT_GE(Service("Sculpteo")->metaObject()->indexOfSignal(pSignature), 0);
    EXPECT_GE(Mgr()->metaObject()->indexOfSlot(pSignature), 0);
    // A connection by strings is resolved at run time, so a mismatch still compiles and shows up
    // as an invalid connection.
    const QMetaObject::Connection connection = QObject::connect(
        Service("Sculpteo"), SIGNAL(OnMoldelPriceUpdated(QString, IMaterial*, double, ServiceModel::ECostError)), Mgr(),
        SLOT(OnMoldelPriceUpdated(QString, IMaterial*, double, ServiceModel::ECostError)));
    EXPECT_TRUE(connection);
    // Removes this extra connection again, so that no later answer reaches the slot through it.
    QObject::disconnect(connection);
}

TEST_F(PrintServicesMgrTest, AServiceIsChosenByNameAndAnUnknownNameLeavesServiceMode)
{
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(20, 10, 10));
    ASSERT_NE(Start(), nullptr);
    const struct
    {
        const char* pName;
        const char* pChosen;  // null: none
    } cases[] = {{"shapeways", "Shapeways"}, {"3d hubs", "3D HUBS"}, {"", nullptr}, {"Nonesuch", nullptr}};
    ServiceCart* pCart = ServiceCart::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        // Every case starts from Sculpteo with both models present, whatever the case before it
        // left behind.
        Mgr()->SetActiveServiceByName(QStringLiteral("Sculpteo"));
        ASSERT_EQ(Mgr()->GetModels().size(), 2);
        // Read after Sculpteo is active, so that the difference below counts just the abort caused
        // by leaving it.
        const int nAborted = Service("Sculpteo")->m_nAborted;
        Mgr()->SetActiveServiceByName(QLatin1String(c.pName));
        EXPECT_EQ(Service("Sculpteo")->m_nAborted, nAborted + 1);
        if (c.pChosen != nullptr) {
            ASSERT_TRUE(Mgr()->HasActiveService());
            EXPECT_EQ(Mgr()->GetActiveService()->GetName(), QLatin1String(c.pChosen));
            EXPECT_EQ(Mgr()->GetModels().size(), 2);
            // The cart gets one entry for each model, and the models start with a quantity above
            // zero, so it is not empty.
            EXPECT_EQ(pCart->GetQuantities().size(), 2);
            EXPECT_FALSE(pCart->IsEmpty());
        } else {
            EXPECT_FALSE(Mgr()->HasActiveService());
            // Leaving service mode drops the models, the current model and the cart entries
            // together, so none of them points at something the others have given up.
            EXPECT_TRUE(Mgr()->GetModels().isEmpty());
            EXPECT_EQ(Mgr()->GetCurrentModel(), nullptr);
            EXPECT_TRUE(pCart->GetQuantities().isEmpty());
        }
    }
}

TEST_F(PrintServicesMgrTest, ARequestWithoutMaterialStaysPendingAndAsksNoService)
{
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    ASSERT_NE(Start(), nullptr);
    Mgr()->SetActiveServiceByName(QStringLiteral("Shapeways"));
    ServiceModel* pModel = Mgr()->GetCurrentModel();
    ASSERT_NE(pModel, nullptr);
    // Gives the model a valid price first, so that the fall back to -1 below is a visible change.
    pModel->SetPrice(5.0, ServiceModel::eNoError);
    // The spies start after SetPrice and so count the signals of the one RequestPrice call.
    QSignalSpy priced(pModel, SIGNAL(OnModelPriceUpdated()));
    QSignalSpy cart(ServiceCart::Instance(), SIGNAL(OnCartUpdated()));
    Mgr()->RequestPrice(pModel, nullptr);
    // A price of -1 stands for no price; the cost error tells why there is none.
    EXPECT_EQ(pModel->m_dPrice, -1.0);
    EXPECT_EQ(pModel->GetCostError(), ServiceModel::ePriceRequested);
    // The service has no materials in this test, so choosing it asked for nothing either, and the
    // list covers the whole test.
    EXPECT_TRUE(Service("Shapeways")->m_vAsked.empty());
    EXPECT_EQ(priced.count(), 1);
    EXPECT_EQ(cart.count(), 1);
}

// While an online service prices the bed's objects, none of them may be
// taken off the bed, even with others left; before the manager's first use
// no service is in use (and asking does not make the manager).
TEST_F(PrintServicesMgrTest, DeletingFromTheBedIsRefusedWhileAServiceIsInUse)
{
    test::KeptBoxes boxes;
    const auto pA = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    const auto pB = Add(Wm4::Vector3f(20, 0, 0), Wm4::Vector3f(30, 10, 10));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    // Has to come before the first Mgr or Service call, since either would make the manager and
    // fill m_vMade.
    EXPECT_FALSE(PrintServicesMgr::IsServiceInUse());
    EXPECT_TRUE(m_vMade.empty()) << "asking made no service";
    Mgr()->SetActiveServiceByName(QStringLiteral("Shapeways"));
    EXPECT_TRUE(PrintServicesMgr::IsServiceInUse());
    // Selects one of two objects. The bed would not become empty, so the refusal below comes from
    // the service being in use.
    pTool->SetSelectionFromScene({pB});
    EXPECT_FALSE(pTool->DeleteSelectedObjects());
    // The message is the one about an empty bed, although one object would have been left.
    EXPECT_EQ(boxes.vTexts, std::vector<std::string>{"Can not keep the Printer Bed empty."});
    EXPECT_EQ(Scene().GetObjects().size(), 2u);
    EXPECT_EQ(pTool->GetPrintObjects().size(), 2u);
}

// With a service in use the view draws each object in its service model's
// material colour, and a "Sandstone" current material keeps the colours
// without an override shader; without a service the tool's own colours.
TEST_F(PrintServicesMgrTest, TheViewTakesTheServiceMaterialsColoursAndName)
{
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    Add(Wm4::Vector3f(20, 0, 0), Wm4::Vector3f(30, 10, 10));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    // No service is active yet, so the renderer returns the tool's own map unchanged.
    EXPECT_EQ(PRXToolRenderer::ObjectColours(*pTool), pTool->GetMaterialColors());
    EXPECT_EQ(PRXToolRenderer::CurrentServiceMaterial(), "");

    // Asking for the service makes the manager but activates nothing. The material is added before
    // the service is chosen.
    IMaterial* pSandstone = Service("Shapeways")->AddSized(QStringLiteral("Full Color Sandstone"), 0.1, 500, 500, 500);
    // The channels are scaled to the range 0 to 1: 255 becomes 1.0 and 51/255 becomes 0.2, as
    // expected further down.
    pSandstone->m_color = QColor(255, 51, 0);
    Mgr()->SetActiveServiceByName(QStringLiteral("Shapeways"));
    ServiceModel* pModel = Mgr()->GetCurrentModel();
    ASSERT_NE(pModel, nullptr);
    pModel->SetMaterial(pSandstone);
    const auto colours = PRXToolRenderer::ObjectColours(*pTool);
    // Checked with a fatal assertion because at() throws when the object is not in the map.
    ASSERT_EQ(colours.count(pModel->GetMeshSO()), 1u);
    EXPECT_EQ(colours.at(pModel->GetMeshSO()), (std::array<float, 4>{1.0f, 0.2f, 0.0f, 1.0f}));
    for (const auto& entry : pTool->GetMaterialColors()) {
        // Choosing a service that has a material can already give one to the other model, so the
        // comparison is limited to objects whose model has none.
        if (entry.first != pModel->GetMeshSO() && Mgr()->GetModelMaterial(entry.first) == nullptr) {
            EXPECT_EQ(colours.at(entry.first), entry.second) << "a model without material keeps the tool's colour";
        }
    }
    EXPECT_EQ(PRXToolRenderer::CurrentServiceMaterial(), "Full Color Sandstone");
    // The shader is chosen by the material's name, and "Full Color Sandstone" counts as sandstone
    // although that is just part of the name.
    EXPECT_EQ(PRXToolRenderer::ChooseShader(PRXToolRenderer::CurrentServiceMaterial(), false, false),
              PRXToolRenderer::NoOverrideShader);
}

// ---- the fit tests -------------------------------------------------------------------------

struct FitCase
{
    // Also becomes the suffix of the generated test name, so it must be unique and made of letters
    // and digits, without spaces.
    const char* pName;
    Wm4::Vector3f vSize;  // the object's extents, scene units (millimetres)
    // One lower limit used for all three axes. An extent equal to it still passes.
    double dMinSize;
    double vMaxSize[3];  // the material's (a, b, c): a along z, b up, c along x
    // False overrides the tool's finding for the object, as a closed box would otherwise count as
    // repaired.
    bool bRepaired;
    // The expected cost error after the fit tests. 0 means that the model passes; its state is
    // then 0x10, a requested price, and the service has been asked.
    uint32_t nState;
};

// Joins the scene fixture with a parameter, so each case runs with a new scene.
class PrintServicesFitTest : public PrintServicesMgrTest, public ::testing::WithParamInterface<FitCase>
{
};

TEST_P(PrintServicesFitTest, AModelIsTestedAgainstItsMaterialBeforeTheServiceIsAsked)
{
    const FitCase& c = GetParam();
    const std::shared_ptr<fc::MeshSO> pObject = Add(Wm4::Vector3f(0, 0, 0), c.vSize);
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    // The precondition for the cases with bRepaired set, which rely on the state the tool found by
    // itself.
    ASSERT_TRUE(pTool->IsRepaired(pObject)) << "a closed box is free of defects";
    if (!c.bRepaired) {
        // Reads the whole status, changes one flag and writes it back, so the other parts of the
        // status stay as the tool set them.
        PrintObjectStatus status = pTool->GetObjectStatus(pObject);
        status.bRepaired = false;
        pTool->SetObjectStatus(pObject, status);
    }
    RecordingService* pService = Service("Shapeways");
    // Added before the service is chosen, because choosing it gives the model this material and
    // runs the fit tests at once.
    pService->AddSized(QStringLiteral("Plastic"), c.dMinSize, c.vMaxSize[0], c.vMaxSize[1], c.vMaxSize[2]);
    Mgr()->SetActiveServiceByName(QStringLiteral("Shapeways"));
    ServiceModel* pModel = Mgr()->GetCurrentModel();
    ASSERT_NE(pModel, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(pModel->GetCostError()), c.nState == 0 ? 0x10u : c.nState);
    // A model that fails any test is not sent to the service, so its list stays empty.
    EXPECT_EQ(pService->m_vAsked.size(), c.nState == 0 ? 1u : 0u);
    EXPECT_EQ(pModel->m_dPrice, -1.0);
}

// The limits are inclusive: 10 by 20 by 30 fits (30, 20, 10), as x is held against the third value
// and z against the first, while an x of 10.001 does not fit. 0x110000 has two bits set, so being
// too small and needing repair are reported together. An extent of 5 with a minimum of 10 and a
// maximum of 1 misses both limits but is reported as too small alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintServicesFitTest,
    ::testing::Values(
        FitCase{"TenAgainstAMinimumOfTen", {10, 10, 10}, 10.0, {1000, 1000, 1000}, true, 0},
        FitCase{"ExactlyTheBuildVolume", {10, 20, 30}, 1.0, {30, 20, 10}, true, 0},
        FitCase{"ATenThousandthTooLong", {10.001f, 20, 30}, 1.0, {30, 20, 10}, true, ServiceModel::eModelTooBig},
        FitCase{"NotFreeOfDefects", {10, 10, 10}, 1.0, {1000, 1000, 1000}, false, ServiceModel::eModelNeedsRepair},
        FitCase{"TooSmallAndNotFreeOfDefects", {9.99f, 10, 10}, 10.0, {1000, 1000, 1000}, false, 0x110000u},
        FitCase{"TooSmallIsNotAlsoTooBig", {5, 5, 5}, 10.0, {1, 1, 1}, true, ServiceModel::eModelTooSmall}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.pName); });

TEST_F(PrintServicesMgrTest, OnlyAModelWhoseMeasuresChangedIsForgottenByTheService)
{
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    RecordingService* pService = Service("i.materialise");
    IMaterial* pMaterial = pService->AddSized(QStringLiteral("Polyamide"), 1.0, 700, 700, 700);
    Mgr()->SetActiveServiceByName(QStringLiteral("i.materialise"));
    // Choosing the service already asked for a price, with the service's first material given to
    // the model.
    ASSERT_EQ(pService->m_vAsked.size(), 1u);
    EXPECT_EQ(pService->m_vAsked[0].second, pMaterial);
    // The model had no measures before, so taking them for the first time counts as a change and
    // makes the service forget it once.
    EXPECT_EQ(pService->m_vRemoved.size(), 1u) << "the first measure";

    // Asks for the price again, but the size is the same, so no second removal follows.
    Mgr()->refreshPrices();
    EXPECT_EQ(pService->m_vAsked.size(), 2u);
    EXPECT_EQ(pService->m_vRemoved.size(), 1u) << "an unchanged model keeps its upload";

    // Doubles the height from 10 to 20. This changes the measures, so whatever the service holds
    // for the old size no longer applies.
    pTool->SetScale(Wm4::Vector3f(1, 2, 1));
    Mgr()->refreshPrices();
    EXPECT_EQ(pService->m_vRemoved.size(), 2u);
    // The size has gone through float scaling, so it is compared with a tolerance.
    EXPECT_NEAR(Mgr()->GetCurrentModel()->m_dSizeY, 20.0, 1e-4);
}

// ---- answers -------------------------------------------------------------------------------

TEST_F(PrintServicesMgrTest, AnAnswerForAnEarlierMaterialResetsThePrice)
{
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    ASSERT_NE(Start(), nullptr);
    RecordingService* pService = Service("Sculpteo");
    IMaterial* pA = pService->AddSized(QStringLiteral("A"), 1.0, 500, 500, 500);
    IMaterial* pB = pService->AddSized(QStringLiteral("B"), 1.0, 500, 500, 500);
    Mgr()->SetActiveServiceByName(QStringLiteral("Sculpteo"));
    ServiceModel* pModel = Mgr()->GetCurrentModel();
    // The model was asked about with material A when the service was chosen. It now waits for B,
    // while the answer for A is still to come.
    Mgr()->RequestPrice(pModel, pB);
    ASSERT_EQ(pService->m_vAsked.size(), 2u);

    QSignalSpy cart(ServiceCart::Instance(), SIGNAL(OnCartUpdated()));
    // The model's material is B by now, so a price for A must not be shown as its price. The
    // answer resets the model and leaves the cart silent.
    pService->Answer(pModel, pA, 12.0);
    EXPECT_EQ(pModel->GetCostError(), ServiceModel::ePriceReset);
    EXPECT_EQ(pModel->m_dPrice, -1.0);
    EXPECT_EQ(cart.count(), 0);
    // The reset does not end the wait: the answer for the present material is still taken and
    // announced to the cart once.
    pService->Answer(pModel, pB, 7.0);
    EXPECT_EQ(pModel->GetCostError(), ServiceModel::eNoError);
    EXPECT_EQ(pModel->m_dPrice, 7.0);
    EXPECT_EQ(cart.count(), 1);
}

TEST_F(PrintServicesMgrTest, ObjectsOfTheSameNameEachGetTheirOwnPrice)
{
    const std::shared_ptr<fc::MeshSO> pFirst = Named(L"bracket", Wm4::Vector3f(10, 10, 10));
    const std::shared_ptr<fc::MeshSO> pSecond = Named(L"bracket", Wm4::Vector3f(40, 10, 10));
    ASSERT_NE(Start(), nullptr);
    RecordingService* pService = Service("Shapeways");
    IMaterial* pA = pService->AddSized(QStringLiteral("A"), 1.0, 500, 500, 500);
    IMaterial* pB = pService->AddSized(QStringLiteral("B"), 1.0, 500, 500, 500);
    Mgr()->SetActiveServiceByName(QStringLiteral("Shapeways"));
    ASSERT_EQ(pService->m_vAsked.size(), 2u);
    // Requests are recorded in the order the models were asked about, which gives the test both
    // models without a lookup by name.
    ServiceModel* pModel1 = pService->m_vAsked[0].first;
    ServiceModel* pModel2 = pService->m_vAsked[1].first;
    ASSERT_NE(pModel1, pModel2);
    EXPECT_EQ(pModel1->GetMeshSO(), pFirst);
    // The lookup by name ignores letter case and returns the first match, so it cannot reach the
    // second bracket.
    EXPECT_EQ(Mgr()->FindModel(QStringLiteral("BRACKET")), pModel1);

    // Answers in any order land on the model they are for.
    pService->Answer(pModel2, pA, 20.0);
    pService->Answer(pModel1, pA, 10.0);
    EXPECT_EQ(pModel1->m_dPrice, 10.0);
    EXPECT_EQ(pModel2->m_dPrice, 20.0);

    // Answers that only name their model go to the models waiting, in order.
    Mgr()->RequestPricesForAll(pA);
    pService->AnswerByName(QStringLiteral("BRACKET"), pA, 3.0);
    EXPECT_EQ(pModel1->m_dPrice, 3.0);
    // The first answer was used up by the first model, so the second is still waiting.
    EXPECT_EQ(pModel2->GetCostError(), ServiceModel::ePriceRequested);
    // The first model is no longer waiting, so the same name now leads to the second one.
    pService->AnswerByName(QStringLiteral("bracket"), pA, 4.0);
    EXPECT_EQ(pModel2->m_dPrice, 4.0);

    // The object, not its name, picks the model.
    Mgr()->RequestPriceFor(pSecond, pB);
    EXPECT_EQ(pModel2->m_pMaterial, pB);
    EXPECT_EQ(pModel1->m_pMaterial, pA);
    EXPECT_EQ(Mgr()->GetModelMaterial(pSecond), pB);
    // Resets the second model alone; the first keeps its price although it has the same name.
    Mgr()->ResetPrice(pSecond);
    EXPECT_EQ(pModel2->GetCostError(), ServiceModel::ePriceReset);
    EXPECT_EQ(pModel1->GetCostError(), ServiceModel::eNoError);
}

// ---- models following the bed ----------------------------------------------------------

// The cart's listeners (the print panel's price buttons) read the current
// model while the cart empties: no model is gone by then.
TEST_F(PrintServicesMgrTest, ACartListenerSeesNoDestroyedModelWhileTheModelsGo)
{
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(20, 10, 10));
    ASSERT_NE(Start(), nullptr);
    std::vector<int> vSeen;
    const auto listen = [&vSeen] {
        return QObject::connect(ServiceCart::Instance(), &ServiceCart::OnCartUpdated, [&vSeen] {
            // Reads the current model from inside the signal. GetCostError dereferences it, so a
            // pointer left to a destroyed model would be used here.
            ServiceModel* pCurrent = Mgr()->GetCurrentModel();
            vSeen.push_back(pCurrent != nullptr ? int(pCurrent->GetCostError() & 0xFF) : -1);
        });
    };
    // Clearing comes first and discarding last, because the first pass still needs the manager
    // afterwards to choose the service again.
    for (bool bDiscard : {false, true}) {
        SCOPED_TRACE(bDiscard ? "manager discarded" : "models cleared");
        Mgr()->SetActiveServiceByName(QStringLiteral("3D HUBS"));
        ASSERT_EQ(Mgr()->GetModels().size(), 2);
        vSeen.clear();
        // Connected after the models are in the cart, so the signals sent while it filled are not
        // recorded.
        const QMetaObject::Connection connection = listen();
        if (bDiscard) {
            PrintServicesMgr::DiscardInstance();
        } else {
            Mgr()->ClearModels();
        }
        // The inner lambda refers to the local vSeen, so the connection to the shared cart must
        // end before the test does.
        QObject::disconnect(connection);
        // One entry means that the cart is emptied in a single step, and -1 that the current model
        // was already null by then.
        EXPECT_EQ(vSeen, std::vector<int>{-1}) << "no current model once the cart empties";
    }
}

TEST_F(PrintServicesMgrTest, AnObjectThatLeavesTheBedTakesItsModelAlong)
{
    const std::shared_ptr<fc::MeshSO> pA = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    const std::shared_ptr<fc::MeshSO> pB = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(20, 10, 10));
    const std::shared_ptr<fc::MeshSO> pC = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(30, 10, 10));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    Mgr()->SetActiveServiceByName(QStringLiteral("3D HUBS"));
    ASSERT_EQ(Mgr()->GetModels().size(), 3);
    ServiceModel* pModelA = Mgr()->GetModels()[0];
    // The first model becomes the current one, and the scene shows just that model's object.
    EXPECT_EQ(Mgr()->GetCurrentModel(), pModelA);
    EXPECT_TRUE(pA->IsVisible());
    EXPECT_FALSE(pB->IsVisible());

    // Starts after the models were made, so it counts the updates of the removal alone.
    QSignalSpy updated(Mgr(), SIGNAL(OnModelsUpdated()));
    // The order matters: the object leaves the scene, the tool takes over the scene's objects, and
    // then the manager matches its models to the tool's.
    Scene().RemoveSceneObject(pA);
    pTool->SyncWithScene();
    Mgr()->SyncModels();
    ASSERT_EQ(Mgr()->GetModels().size(), 2);
    EXPECT_EQ(Mgr()->GetModels()[0]->GetMeshSO(), pB);
    // The current model is gone, so the first remaining one takes its place and its object becomes
    // visible.
    EXPECT_EQ(Mgr()->GetCurrentModel(), Mgr()->GetModels()[0]);
    EXPECT_TRUE(pB->IsVisible());
    EXPECT_FALSE(pC->IsVisible());
    EXPECT_EQ(updated.count(), 1);
    // The address of the removed model is compared without being dereferenced, as the model may no
    // longer exist.
    EXPECT_EQ(Service("3D HUBS")->m_vRemoved, std::vector<ServiceModel*>{pModelA}) << "the service forgets it";
    EXPECT_EQ(ServiceCart::Instance()->GetQuantities().size(), 2);
    // The test's own pointer keeps the object alive, but it has no model any more, so there is no
    // material to return.
    EXPECT_EQ(Mgr()->GetModelMaterial(pA), nullptr);

    Mgr()->SendModelsToService();
    // The service gets the manager's models in the manager's order.
    EXPECT_EQ(Service("3D HUBS")->m_lUploaded, Mgr()->GetModels());
}

// ---- build volume ------------------------------------------------------------------------

void ExpectSameBox(const Wm4::AxisAlignedBox3f& a, const Wm4::AxisAlignedBox3f& b)
{
    // The axis number is added to the message, so a failure tells which side differs.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(a.Min[k], b.Min[k]) << k;
        EXPECT_EQ(a.Max[k], b.Max[k]) << k;
    }
}

TEST_F(PrintServicesMgrTest, TheBuildVolumeIsTheBedUntilTheCurrentModelHasAMaterial)
{
    RecordingService* pService = Service("Shapeways");
    const std::shared_ptr<PrinterBed> pBed = GetPrinterBed();
    ASSERT_NE(pBed, nullptr);
    // Without any model the service falls back to the bed, and the flag is passed through to the
    // bed's own box.
    for (bool bScene : {true, false}) {
        ExpectSameBox(pService->GetBuildVolume(bScene), pBed->GetBuildVolumeBox(bScene));
    }

    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    ASSERT_NE(Start(), nullptr);
    Mgr()->SetActiveServiceByName(QStringLiteral("Shapeways"));
    ASSERT_NE(Mgr()->GetCurrentModel(), nullptr);
    // A current model is not enough: the service has no material yet, so the bed still counts.
    ExpectSameBox(pService->GetBuildVolume(false), pBed->GetBuildVolumeBox(false));

    // Depth 100, height 200 and width 300 give z from -50 to 50, y from 0 to 200 and x from -150
    // to 150. The box stands on the floor and is centred in x and z.
    IMaterial* pMaterial = pService->AddSized(QStringLiteral("Steel"), 1.0, 100, 200, 300);
    // Gives the model the material, which switches the volume over from the bed to the material's
    // maximum size.
    Mgr()->RequestPrice(Mgr()->GetCurrentModel(), pMaterial);
    for (bool bScene : {true, false}) {
        ExpectSameBox(pService->GetBuildVolume(bScene), Wm4::AxisAlignedBox3f(-150, 150, 0, 200, -50, 50));
    }
}

// ---- the cart ------------------------------------------------------------------------------

TEST_F(PrintServicesMgrTest, EveryCartChangeIsAnnouncedOnceAndRemovedEntriesStay)
{
    ServiceCart* pCart = ServiceCart::Instance();
    // The cart is shared by all users of Instance. Clearing it before the spy starts keeps old
    // entries and this signal out of the counts.
    pCart->Clear();
    ServiceModel a(nullptr), b(nullptr), c(nullptr);
    QSignalSpy updated(pCart, SIGNAL(OnCartUpdated()));
    pCart->Add(&a);
    pCart->Add(&b);
    // Sets the quantity to 0 but keeps the entry. IsEmpty therefore looks at the quantities and
    // not at the number of entries.
    pCart->Remove(&a);
    EXPECT_FALSE(pCart->IsEmpty());
    pCart->Remove(&b);
    EXPECT_TRUE(pCart->IsEmpty());
    EXPECT_EQ(pCart->GetQuantities().size(), 2);
    // Two additions and two removals, with one signal each.
    EXPECT_EQ(updated.count(), 4);
    // Asking for the quantity of an unknown model enters it with 0, so this call changes the cart
    // although it reads like a plain query.
    EXPECT_EQ(pCart->GetQuantity(&c), 0);
    EXPECT_EQ(pCart->GetQuantities().size(), 3) << "entered";
    EXPECT_EQ(updated.count(), 4) << "silently";
    pCart->SetQuantity(&a, 0);
    EXPECT_EQ(updated.count(), 5) << "even when nothing changed";
    // Also needed because the cart holds addresses of the local models, which end with this
    // function.
    pCart->Clear();
    EXPECT_EQ(updated.count(), 6);
    EXPECT_TRUE(pCart->GetQuantities().isEmpty());
}

// The dialog lists its rows and the order its items from the entries: they
// come as the models entered, never by their addresses.
TEST_F(PrintServicesMgrTest, CartEntriesComeInTheOrderTheirModelsEntered)
{
    ServiceCart* pCart = ServiceCart::Instance();
    pCart->Clear();
    // Increasing addresses, entered in another order.
    ServiceModel models[3] = {ServiceModel(nullptr), ServiceModel(nullptr), ServiceModel(nullptr)};
    pCart->Add(&models[2]);
    pCart->SetQuantity(&models[0], 3);
    // The query alone enters the model, and so it takes the third place in the order.
    EXPECT_EQ(pCart->GetQuantity(&models[1]), 0);
    // Adding a model that is already there keeps its place and leaves its quantity at 1.
    pCart->Add(&models[2]);
    using Entries = QList<QPair<ServiceModel*, int>>;
    EXPECT_EQ(pCart->GetEntries(), (Entries{{&models[2], 1}, {&models[0], 3}, {&models[1], 0}}));
    pCart->Clear();
    pCart->Add(&models[1]);
    // Clearing also forgets the earlier order; otherwise an old place could come back with the
    // model.
    EXPECT_EQ(pCart->GetEntries(), (Entries{{&models[1], 1}}));
    // Drops the addresses of the local models before the service fills the cart with the manager's
    // own.
    pCart->Clear();

    // The widths are unsorted, so an order by size would not pass for the order of entry.
    for (float fWidth : {30.0f, 10.0f, 20.0f}) {
        Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(fWidth, 10, 10));
    }
    ASSERT_NE(Start(), nullptr);
    Mgr()->SetActiveServiceByName(QStringLiteral("Sculpteo"));
    QList<ServiceModel*> lListed;
    for (const auto& entry : pCart->GetEntries()) {
        lListed.append(entry.first);
    }
    EXPECT_EQ(lListed, Mgr()->GetModels());
}

TEST_F(PrintServicesMgrTest, TheTotalStopsAtTheFirstModelWithoutAPrice)
{
    for (float fWidth : {10.0f, 20.0f, 30.0f}) {
        Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(fWidth, 10, 10));
    }
    ASSERT_NE(Start(), nullptr);
    Mgr()->SetActiveServiceByName(QStringLiteral("i.materialise"));
    const QList<ServiceModel*> lModels = Mgr()->GetModels();
    ASSERT_EQ(lModels.size(), 3);
    ServiceCart* pCart = ServiceCart::Instance();
    // Prices are set on the models directly, so the total is tested without a material or an
    // answer from the service.
    lModels[0]->SetPrice(2.0, ServiceModel::eNoError);
    lModels[1]->SetPrice(-1.0, ServiceModel::ePriceRequested);
    lModels[2]->SetPrice(5.0, ServiceModel::eNoError);
    double dTotal = -1.0;
    // The return value is the state of the model that stopped the sum, here 0x10 for a requested
    // price. The total holds what came before it, 2.0, and leaves out the 5.0 that follows.
    EXPECT_EQ(pCart->GetTotal(dTotal), 0x10);
    EXPECT_EQ(dTotal, 2.0);

    lModels[1]->SetPrice(3.0, ServiceModel::eNoError);
    pCart->SetQuantity(lModels[2], 2);
    EXPECT_EQ(pCart->GetTotal(dTotal), 0);
    // Starts again from zero and weighs each price by its quantity: 2 + 3 + 2 * 5 = 15.
    EXPECT_EQ(dTotal, 15.0);

    // A model with quantity 0 counts for nothing.
    pCart->Remove(lModels[1]);
    lModels[1]->SetPrice(-1.0, ServiceModel::ePriceUnavailable);
    // The unavailable price would stop the sum, but with quantity 0 the model is passed over
    // before its state matters: 2 + 2 * 5 = 12.
    EXPECT_EQ(pCart->GetTotal(dTotal), 0);
    EXPECT_EQ(dTotal, 12.0);
}

// ---- the service base ----------------------------------------------------------------------

TEST_F(PrintServicesMgrTest, AMaterialIsLookedUpByItsExactDisplayName)
{
    // Made without a manager, so the lookup is tested on the base class alone.
    RecordingService service(QStringLiteral("i.materialise"), 0, nullptr);
    // The service has no materials yet, so the lookup finds none, but it still triggers the
    // set-up.
    EXPECT_EQ(service.GetMaterialByName(QStringLiteral("Polyamide-Natural white")), nullptr);
    EXPECT_EQ(service.m_nInitialized, 1) << "the set-up starts on the first look";
    EXPECT_TRUE(service.GetMaterialList().isEmpty());
    EXPECT_EQ(service.m_nInitialized, 1) << "and only then";

    const double vMax[3] = {100, 100, 100}, vMin[3] = {1, 1, 1};
    IMaterial* pMaterial =
        IMaterialiseMaterial::Create(QStringLiteral("Polyamide"), QStringLiteral("m"), QStringLiteral("f"),
                                     QStringLiteral("Natural white"), vMax, vMin, 1.0);
    service.AddMaterial(pMaterial);
    // The display name joins the material and its finish with a hyphen; the two middle arguments,
    // "m" and "f", do not appear in it.
    EXPECT_EQ(service.GetMaterialByName(QStringLiteral("Polyamide-Natural white")), pMaterial);
    // Letter case counts here, unlike in the lookup of services and models by name.
    EXPECT_EQ(service.GetMaterialByName(QStringLiteral("polyamide-natural white")), nullptr);
    // The part before the hyphen is not enough, since several finishes could share it.
    EXPECT_EQ(service.GetMaterialByName(QStringLiteral("Polyamide")), nullptr);
}

}  // namespace
}  // namespace prx
