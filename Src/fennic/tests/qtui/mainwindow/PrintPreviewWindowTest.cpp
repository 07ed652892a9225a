// Print preparation in the shown main window over the fake flat API: the
// action bar's 3D Print button switches to the print context and starts the
// print tool on both cubes of the scene, the selected and the other one,
// which end inside the build volume on the floor; the Print menu's drop to
// the platform and its undo, Hollow and its undo; Back to Modelling finds the modelling scene as
// it was, asks first unless "Yes" is remembered for its question, and stays on any other answer. Support faces warn once on a printer that is not an extrusion
// printer and not at all without them; a coloured model gets the tip about
// multicoloured materials. A failed repair is told and the object stays
// unrepaired. The print view of one cube: the bed's pixels inside its
// projected box and the cube's inside its own, the gizmo's x arrow dragged
// into a pending move of the drag's length, the bed gone when "Toggle
// Printer Bed" is unchecked. Send to Printer: a 3D printer of the system's print pipeline
// (a stand-in service) gets the combined object with the offsets its origin
// asks for; when it refuses, the send goes on to OctoPrint (a server on
// 127.0.0.1), else the printer maker's program, else the save-to-file box.
// The side panel: a typed wall thickness hollows once ("02.50" afterwards),
// the click that ends the typing keeps the toggle, a partly hollowed
// selection applies nothing; Add Supports and its undo, a help flyout; the printer chosen
// in the flyout names the Send tile and gets the send; the printer list
// rebuilt keeps one connection per signal.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QElapsedTimer>
#include <QGraphicsProxyWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "FakeBwx.h"
#include "FileCommandTestUtil.h"
#include "LocalHttpServer.h"
#include "MeasuresTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SemanticDB.h"
#include "PrintWindowTest.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrintMeshExchange.h"
#include "prx/model/PRXActionHandler.h"
#include "prx/model/PrintersData.h"
#include "SceneGraph/Camera.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "prx/ui/PRXToolUI.h"
#include "prx/services/OctoprintAPI.h"
#include "qtui/mainwindow/MainWindow.h"
#include "triform/JobPackage.h"
#include "triform/PrintService.h"
#include "triform/ServiceSlot.h"
#include "triform/TicketProvider.h"
#include "qtui/UIManager.h"
#include "qtui/printpanel/PRXWallThicknessEntry.h"
#include "qtui/printpanel/QPRXPanelWidget.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QCustomCheckBox.h"
#include "qtui/widgets/QFlyoutWidget.h"
#include "qtui/widgets/QPrinterNameWidget.h"
#include "qtui/widgets/QSliderBarLineEdit.h"
#include "qtui/widgets/QToolTip.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/Config.h"

namespace {

const char* const kSupportNotice =
    "3D Print / The support material created in Fennic is not applicable to current printer. You will be switched "
    "to appropriate printer.";

// A coarse CAD cube: eight corners, twelve triangles.
xgm::VFTriangleMesh* Cube(const Wm4::Vector3f& vMin, float fSide)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    for (unsigned i = 0; i < 8; ++i) {
        pMesh->AppendVertex(Wm4::Vector3f(vMin[0] + ((i & 1) ? fSide : 0.0f), vMin[1] + (((i >> 1) & 1) ? fSide : 0.0f),
                                          vMin[2] + (((i >> 2) & 1) ? fSide : 0.0f)));
    }
    const unsigned tris[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                  {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& t : tris) {
        pMesh->AppendTriangle(t[0], t[1], t[2]);
    }
    return pMesh;
}

std::vector<float> Corners(const Wm4::AxisAlignedBox3f& box)
{
    return {box.Min[0], box.Min[1], box.Min[2], box.Max[0], box.Max[1], box.Max[2]};
}

class PrintPreviewWindowTest : public fc::test::PrintWindowTest
{
protected:
    void SetUp() override
    {
        fc::test::PrintWindowTest::SetUp();
        // Back to Modelling leaves without its question unless a case asks for it.
        if (fc::test::HasDisplay()) {
            m_sBackToModelling = Config::GetInstance()->GetDialogActiveOption(2);
            Config::GetInstance()->SetDialogActiveOption(2, QStringLiteral("Yes"));
        }
    }
    void TearDown() override
    {
        // The answer outlives the settings file: later tests find it as it was.
        if (fc::test::HasDisplay()) {
            Config::GetInstance()->SetDialogActiveOption(2, m_sBackToModelling);
        }
        fc::test::PrintWindowTest::TearDown();
    }
    QString m_sBackToModelling;
    // Two cubes, the first one selected; the second sticks out past the bed.
    void AddTwoCubes()
    {
        m_pFirst = AddSelectedMesh(Cube(Wm4::Vector3f(0, 30, 0), 20));
        m_pSecond = AddSelectedMesh(Cube(Wm4::Vector3f(150, 0, 0), 20));
        Window()->GetMainToolsContext()->GetScene()->SelectObject(m_pFirst, false, true);
    }
    void ClickPrint()
    {
        fc::QToolbarButton* pButton = PrintButton();
        ASSERT_NE(pButton, nullptr);
        ASSERT_TRUE(pButton->isEnabled()) << pButton->toolTip().toStdString();
        QTest::mouseClick(pButton, Qt::LeftButton);
        QApplication::processEvents();
    }

    std::shared_ptr<xgm::Camera> Camera() { return Window()->GetGraphicsViewScene()->GetCamera(); }
    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    /// The box's projection (view pixels, rows from the bottom as ReadViewFrame gives them), grown by a margin.
    QRect Projected(const Wm4::AxisAlignedBox3f& box, int nMargin)
    {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int i = 0; i < 8; ++i) {
            const Wm4::Vector3f p((i & 1) ? box.Max[0] : box.Min[0], (i & 2) ? box.Max[1] : box.Min[1],
                                  (i & 4) ? box.Max[2] : box.Min[2]);
            Wm4::Vector2f s;
            Camera()->WorldToScreen(p, s);
            x0 = std::min(x0, s[0]), y0 = std::min(y0, s[1]), x1 = std::max(x1, s[0]), y1 = std::max(y1, s[1]);
        }
        return QRect(QPoint(int(x0) - nMargin, int(y0) - nMargin), QPoint(int(x1) + nMargin, int(y1) + nMargin));
    }
    /// Pixels where the frames differ, and how many of them lie outside the rectangle.
    static void CountDiffering(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int w,
                               const QRect& inside, int& nDiffering, int& nOutside)
    {
        nDiffering = nOutside = 0;
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
            if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) < 12) {
                continue;
            }
            ++nDiffering;
            const int x = int(i / 4) % w, y = int(i / 4) / w;
            nOutside += inside.contains(x, y) ? 0 : 1;
        }
    }

    std::shared_ptr<fc::MeshSO> m_pFirst, m_pSecond;
};

TEST_F(PrintPreviewWindowTest, ThePrintButtonPlacesBothCubesOnTheBedAndBackToModellingFindsThemUnmoved)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    AddTwoCubes();
    const std::vector<float> first = Corners(m_pFirst->GetBounds(false));
    const std::vector<float> second = Corners(m_pSecond->GetBounds(false));
    fc::test::RecordingModalBoxes boxes;
    ClickPrint();

    EXPECT_EQ(Window()->GetActiveContextName().toStdString(), "PRX");
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(Window()->GetSceneUIContext()->GetToolManager()->GetActiveToolType(), 504);
    ASSERT_EQ(pTool->GetPrintObjects().size(), 2u) << "the unselected cube too";
    const Wm4::AxisAlignedBox3f joint = prx::GetObjectsBounds(pTool->GetPrintObjects());
    const Wm4::AxisAlignedBox3f volume = pTool->GetBuildVolume();
    EXPECT_NEAR(joint.Min[1], 0.0f, 1e-4f);
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(joint.Min[k], volume.Min[k] - 1e-3f) << k;
        EXPECT_LE(joint.Max[k], volume.Max[k] + 1e-3f) << k;
    }
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();

    // Lift the selected cube, drop it to the platform from the Print menu,
    // and take the drop back.
    const std::shared_ptr<fc::MeshSO> pCube = pTool->GetSelectedObjects().front();
    pTool->SetPosition(pTool->GetPosition() + Wm4::Vector3f(0, 15, 0));
    pTool->CommitPendingTransform();
    const std::vector<float> lifted = Corners(pCube->GetBounds(false));
    QAction* pDrop = PrintMenuItem(QStringLiteral("Move To Platform"));
    QAction* pUndoDrop = PrintMenuItem(QStringLiteral("Undo Move To Platform"));
    ASSERT_NE(pDrop, nullptr);
    ASSERT_NE(pUndoDrop, nullptr);
    pDrop->trigger();
    EXPECT_NEAR(pCube->GetBounds(false).Min[1], 0.0f, 1e-4f);
    pUndoDrop->trigger();
    const std::vector<float> back = Corners(pCube->GetBounds(false));
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_NEAR(back[i], lifted[i], 1e-4f) << i;
    }

    // Hollow from the Print menu behind the progress window: one undo step.
    QAction* pHollow = PrintMenuItem(QStringLiteral("Hollow"));
    ASSERT_NE(pHollow, nullptr);
    pHollow->trigger();
    EXPECT_EQ(pCube->GetSurface()->GetMesh()->GetTriangleCount(), 24u) << "the fake's inner shell";
    EXPECT_TRUE(pTool->IsHollowed(pCube));
    Window()->OnUndo();
    EXPECT_EQ(pCube->GetSurface()->GetMesh()->GetTriangleCount(), 12u);
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();

    QAction* pLeave = PrintMenuItem(QStringLiteral("Back to Modelling"));
    ASSERT_NE(pLeave, nullptr);
    pLeave->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Window()->GetActiveContextName().toStdString(), "Fennic");
    EXPECT_EQ(Window()->GetMainToolsContext()->GetScene()->GetObjects().size(), 2u);
    EXPECT_EQ(Corners(m_pFirst->GetBounds(false)), first);
    EXPECT_EQ(Corners(m_pSecond->GetBounds(false)), second);
}

TEST_F(PrintPreviewWindowTest, BackToModellingAsksUnlessYesIsStoredAndStaysOnAnythingButYes)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    AddSelectedMesh(Cube(Wm4::Vector3f(0, 30, 0), 20));
    const struct
    {
        const char* pName;
        const char* pStored;
        int nAnswer;  // the option chosen; -1 closes the box
        size_t nAsked;
        const char* pContextAfter;
    } cases[] = {
        {"asked, No", "Ask", 1, 1, "PRX"},
        {"asked, closed", "Ask", -1, 1, "PRX"},
        {"asked, Yes", "Ask", 0, 1, "Fennic"},
        {"Yes stored", "Yes", -1, 0, "Fennic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        if (Window()->GetActiveContextName() != QLatin1String("PRX")) {
            ClickPrint();
        }
        ASSERT_NE(PrintTool(), nullptr);
        Config::GetInstance()->SetDialogActiveOption(2, QLatin1String(c.pStored));
        fc::test::ScriptedBoxes boxes;
        if (c.nAnswer >= 0) {
            boxes.qAnswers = {c.nAnswer};
        }
        QAction* pLeave = PrintMenuItem(QStringLiteral("Back to Modelling"));
        ASSERT_NE(pLeave, nullptr);
        pLeave->trigger();
        QApplication::processEvents();
        ASSERT_EQ(boxes.vAsked.size(), c.nAsked);
        if (c.nAsked > 0) {
            EXPECT_EQ((boxes.vAsked[0].sHeading + " / " + boxes.vAsked[0].sText).toStdString(),
                      "Exiting 3D print preview / The changes that have been made will be lost. Discard changes and "
                      "continue?");
            EXPECT_EQ(boxes.vAsked[0].vCaptions.join(QLatin1Char('|')).toStdString(), "Yes|No");
        }
        EXPECT_EQ(Window()->GetActiveContextName().toStdString(), c.pContextAfter);
        if (std::string(c.pContextAfter) == "PRX") {
            EXPECT_NE(PrintTool(), nullptr) << "preparation goes on";
        }
    }
    EXPECT_EQ(Window()->GetMainToolsContext()->GetScene()->GetObjects().size(), 1u);
}

TEST_F(PrintPreviewWindowTest, TheTransformToggleAndTheStabilityAnalysisShowTheirWidgetsInTheView)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    AddSelectedMesh(Cube(Wm4::Vector3f(0, 30, 0), 20));
    ClickPrint();
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_NE(pTool, nullptr);
    prx::PRXActionHandler* pActions = Window()->GetPrintActions();
    ASSERT_NE(pActions, nullptr);
    const auto pUI = std::dynamic_pointer_cast<prx::PRXToolUI>(
        Window()->GetSceneUIContext()->GetToolManagerInputHandler()->FindActiveToolUI(pTool));
    ASSERT_NE(pUI, nullptr);
    const struct
    {
        const char* pName;
        void (prx::PRXActionHandler::*slot)();
        bool bGizmo;
        bool bMassProperties;
        size_t nWidgets;
    } cases[] = {
        {"transform toggle: the gizmo shows", &prx::PRXActionHandler::onTransformToggle, true, false, 1},
        {"transform toggle again: it goes", &prx::PRXActionHandler::onTransformToggle, false, false, 0},
        {"stability analysis: the mass-properties widget", &prx::PRXActionHandler::onStabilityAnalysis, false, true,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        (pActions->*c.slot)();
        EXPECT_EQ(pUI->IsTransformShown(), c.bGizmo);
        EXPECT_EQ(pUI->GetTransformWidget() != nullptr, c.bGizmo);
        EXPECT_EQ(pUI->GetMassPropsWidget() != nullptr, c.bMassProperties);
        EXPECT_EQ(pUI->GetWidgetSet()->GetWidgetCount(), c.nWidgets);
    }
    EXPECT_TRUE(pTool->IsStabilityAnalysisOn());
}

TEST_F(PrintPreviewWindowTest, OpeningACoarseCADBoxFromPrintPreparationPutsItAloneOnTheBed)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    AddTwoCubes();
    ClickPrint();
    ASSERT_NE(PrintTool(), nullptr);
    const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/bracket plate.stl");
    const float vMin[3] = {200, 200, 200}, vMax[3] = {230, 210, 250};
    fc::test::WriteBoxSTL(sPath, vMin, vMax);
    fc::test::ScriptedFileDialogs dialogs;
    dialogs.qPaths = {sPath};
    fc::test::RecordingModalBoxes boxes;
    Window()->GetPrintActions()->onOpen();
    // The model is opened once the handler's slot has returned.
    const auto OnlyTheBox = [this] {
        const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
        return pTool != nullptr && pTool->GetPrintObjects().size() == 1u &&
               pTool->GetPrintObjects().front()->GetSurface()->GetMesh()->GetTriangleCount() == 12u;
    };
    EXPECT_TRUE(QTest::qWaitFor(OnlyTheBox, 10000));
    EXPECT_EQ(dialogs.vTitles, QStringList{QStringLiteral("Open model")});
    EXPECT_EQ(Window()->GetActiveContextName().toStdString(), "PRX");
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(pTool->GetPrintObjects().size(), 1u);
    EXPECT_EQ(Window()->GetSceneUIContext()->GetToolManager()->GetActiveToolType(), 504);
    const Wm4::AxisAlignedBox3f box = pTool->GetPrintObjects().front()->GetBounds(false);
    const Wm4::AxisAlignedBox3f volume = pTool->GetBuildVolume();
    EXPECT_NEAR(box.Min[1], 0.0f, 1e-4f) << "on the floor";
    std::vector<float> vSides;
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(box.Min[k], volume.Min[k] - 1e-3f) << k;
        EXPECT_LE(box.Max[k], volume.Max[k] + 1e-3f) << k;
        vSides.push_back(box.Max[k] - box.Min[k]);
    }
    // The box's 10 x 30 x 50 mm in the scene's units.
    std::sort(vSides.begin(), vSides.end());
    ASSERT_GT(vSides[0], 0.0f);
    EXPECT_NEAR(vSides[1] / vSides[0], 3.0f, 1e-3f);
    EXPECT_NEAR(vSides[2] / vSides[0], 5.0f, 1e-3f);
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
}

TEST_F(PrintPreviewWindowTest, TheBackEndsSupportsRunBehindTheProgressWindowAndItsCancelKeepsEverything)
{
    REQUIRE_DISPLAY();
    fc::test::FakeBwx& fake = fc::test::FakeBwx::Get();
    fake.AddPrinter("Resin Printer", 120, 70, 150, 0, {"Grey"}).params.technology = "sla";
    ShowForEditing(true);
    PrintersData::Instance()->SetActivePrinter(QStringLiteral("Resin Printer"), false);
    AddSelectedMesh(Cube(Wm4::Vector3f(0, 30, 0), 20));
    ClickPrint();
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_NE(pTool, nullptr);
    ASSERT_FALSE(prx::IsActivePrinterExtrusion());
    prx::PRXActionHandler* pActions = Window()->GetPrintActions();
    ASSERT_NE(pActions, nullptr);
    const std::shared_ptr<fc::MeshSO> pCube = pTool->GetSelectedObjects().front();
    const std::shared_ptr<fc::ActionHistory> pHistory = Window()->GetSceneUIContext()->GetActionHistory();
    fc::test::RecordingModalBoxes boxes;

    // Cancelled while the back end works on the only object.
    const std::shared_ptr<xgm::GSurface> pSurface = pCube->GetSurface();
    const uint32_t nSize = pHistory->GetSize(), nPosition = pHistory->GetPosition();
    const int nDepth = Window()->GetModalOperationDepth();
    {
        std::promise<void> release;
        const std::shared_future<void> released = release.get_future().share();
        fake.onGetSupports = [released] { released.wait_for(std::chrono::seconds(30)); };
        fc::test::ProgressWindowCanceller canceller;
        fc::test::LookInsideTheRun afterCancel([&] { return canceller.Pressed(); }, [&] { release.set_value(); });
        pActions->onSupportStructure();
        fake.onGetSupports = nullptr;
        ASSERT_TRUE(canceller.Pressed()) << "the run showed its window with Cancel";
        EXPECT_TRUE(afterCancel.Seen());
    }
    EXPECT_FALSE(fc::test::ProgressWindowCanceller::ProgressWindowShown());
    EXPECT_FALSE(pTool->HasSupports(pCube));
    EXPECT_EQ(pCube->GetSurface(), pSurface);
    EXPECT_EQ(pHistory->GetSize(), nSize);
    EXPECT_EQ(pHistory->GetPosition(), nPosition);
    EXPECT_EQ(Window()->GetModalOperationDepth(), nDepth);

    // Left to run, the same call gives the cube its supports.
    pActions->onSupportStructure();
    EXPECT_TRUE(pTool->HasSupports(pCube));
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
}

TEST_F(PrintPreviewWindowTest, SupportFacesWarnOnceOnANonExtrusionPrinterAndAColouredModelGetsTheTip)
{
    REQUIRE_DISPLAY();
    fc::test::FakeBwx& fake = fc::test::FakeBwx::Get();
    fake.AddPrinter("Resin Printer", 120, 70, 150, 0, {"Grey"}).params.technology = "sla";
    ShowForEditing(true);
    const struct
    {
        const char* pName;
        bool bSupports;
        bool bColoured;
        const char* pPrinter;
        size_t nNotices;
    } cases[] = {
        {"supports, resin printer", true, false, "Resin Printer", 1},
        {"no supports, resin printer", false, false, "Resin Printer", 0},
        {"supports, extrusion printer", true, false, "MakerBot Replicator 2", 0},
        {"coloured model", false, true, "MakerBot Replicator 2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        PrintersData::Instance()->SetActivePrinter(QString::fromLatin1(c.pPrinter), false);
        const std::shared_ptr<fc::Scene> pScene = Window()->GetMainToolsContext()->GetScene();
        xgm::VFTriangleMesh* pMesh = Cube(Wm4::Vector3f(0, 0, 0), 20);
        if (c.bColoured) {
            pMesh->PrepareVertexColors();
            pMesh->SetVertexColor(3, Wm4::Vector4f(1.0f, 0.2f, 0.2f, 1.0f));
        }
        const std::shared_ptr<fc::MeshSO> pObject = AddSelectedMesh(pMesh);
        if (c.bSupports) {
            const int32_t nTag = pScene->GetSemanticDB()->GetTypeID("SUPPORT_GEOMETRY");
            pObject->GetSurface()->GetTagMap().AddTag(static_cast<uint32_t>(nTag), 0);
        }
        fc::UIManager* pUI = fc::UIManager::GetInstance();
        delete pUI->GetToolTip();
        fc::test::RecordingModalBoxes boxes;
        ClickPrint();
        ASSERT_NE(PrintTool(), nullptr);
        EXPECT_EQ(boxes.vShown.size(), c.nNotices);
        for (const std::string& s : boxes.vShown) {
            EXPECT_EQ(s, kSupportNotice);
        }
        const bool bTip = pUI->GetToolTip() != nullptr && pUI->GetToolTip()->isVisible() &&
                          !pUI->GetToolTip()->findChildren<QLabel*>().empty() &&
                          pUI->GetToolTip()->findChildren<QLabel*>().front()->text().contains(
                              QStringLiteral("seems to be multicolored"));
        EXPECT_EQ(bTip, c.bColoured);
        PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
        QApplication::processEvents();
        ASSERT_EQ(Window()->GetActiveContextName().toStdString(), "Fennic");
        pScene->RemoveSceneObject(pObject);
    }
}

TEST_F(PrintPreviewWindowTest, AFailedRepairIsToldAndTheNextRepairTriesAgain)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    // An open CAD strip: never clean, so not repaired on the way in.
    auto* pMesh = new xgm::VFTriangleMesh();
    for (unsigned i = 0; i < 21; ++i) {
        pMesh->AppendVertex(Wm4::Vector3f(float(i), 0.0f, 0.0f));
        pMesh->AppendVertex(Wm4::Vector3f(float(i), 0.0f, 2.0f));
    }
    for (unsigned i = 0; i < 20; ++i) {
        pMesh->AppendTriangle(2 * i, 2 * i + 1, 2 * i + 2);
        pMesh->AppendTriangle(2 * i + 1, 2 * i + 3, 2 * i + 2);
    }
    AddSelectedMesh(pMesh);
    ClickPrint();
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_NE(pTool, nullptr);
    const std::shared_ptr<fc::MeshSO> pStrip = pTool->GetSelectedObjects().front();
    ASSERT_FALSE(pTool->IsRepaired(pStrip));
    const std::shared_ptr<xgm::GSurface> pBefore = pStrip->GetSurface();

    fc::test::FakeBwx::Get().nFailingRepairs = 1;
    fc::test::RecordingModalBoxes boxes;
    PrintMenuItem(QStringLiteral("Repair"))->trigger();
    ASSERT_EQ(boxes.vShown.size(), 1u);
    EXPECT_EQ(boxes.vShown.front(), "3D Print / 1 of the selected objects could not be repaired. They are left as "
                                     "they were and stay marked as not repaired.");
    EXPECT_FALSE(pTool->IsRepaired(pStrip));
    EXPECT_EQ(pStrip->GetSurface(), pBefore);

    PrintMenuItem(QStringLiteral("Repair"))->trigger();
    EXPECT_EQ(boxes.vShown.size(), 1u);
    EXPECT_TRUE(pTool->IsRepaired(pStrip));
    EXPECT_NE(pStrip->GetSurface(), pBefore);
    PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
}

TEST_F(PrintPreviewWindowTest, TheBedAndTheCubeAreDrawnInTheirBoxesAndTheGizmoMovesThePendingPlacement)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    AddSelectedMesh(Cube(Wm4::Vector3f(0, 30, 0), 20));
    ClickPrint();
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_NE(pTool, nullptr);
    const std::shared_ptr<fc::MeshSO> pCube = pTool->GetPrintObjects().front();
    fc::GraphicsViewScene3D* pView = Window()->GetGraphicsViewScene();
    Wm4::AxisAlignedBox3f bed;
    ASSERT_TRUE(pView->GetPrintBedBounds(bed)) << "the bed is drawn in print preparation";
    QAction* pToggle = MenuItem(QStringLiteral("View"), QStringLiteral("Toggle Printer Bed"));
    ASSERT_NE(pToggle, nullptr);
    ASSERT_TRUE(pToggle->isChecked());

    const int w = Window()->GetGraphicsView()->GetGLWidget()->width();
    const std::vector<unsigned char> vWithBed = ReadViewFrame();
    pToggle->trigger();
    EXPECT_FALSE(pToggle->isChecked());
    const std::vector<unsigned char> vCubeOnly = ReadViewFrame();
    pCube->SetVisible(false);
    const std::vector<unsigned char> vEmpty = ReadViewFrame();
    pCube->SetVisible(true);
    ASSERT_EQ(vWithBed.size(), vEmpty.size());

    // The bed: what the toggle took away, all inside the bed's projection
    // (the camera framed it on entry: it is on screen).
    Wm4::AxisAlignedBox3f drawnBed;
    pToggle->trigger();
    ASSERT_TRUE(pView->GetPrintBedBounds(drawnBed));
    int nDiffering = 0, nOutside = 0;
    CountDiffering(vWithBed, vCubeOnly, w, Projected(drawnBed, 3), nDiffering, nOutside);
    EXPECT_GT(nDiffering, 2000) << "the bed's floor and frame";
    EXPECT_EQ(nOutside, 0);
    // The cube, in its own colour, inside its own projection; nothing else
    // is left once the bed is off.
    CountDiffering(vCubeOnly, vEmpty, w, Projected(pCube->GetBounds(false), 2), nDiffering, nOutside);
    EXPECT_GT(nDiffering, 200);
    EXPECT_EQ(nOutside, 0);

    // The gizmo: hidden after binding, shown on request.
    const auto pUI = std::dynamic_pointer_cast<prx::PRXToolUI>(
        Window()->GetSceneUIContext()->GetToolManagerInputHandler()->FindActiveToolUI(pTool));
    ASSERT_NE(pUI, nullptr);
    EXPECT_FALSE(pUI->IsTransformShown());
    EXPECT_EQ(pUI->GetWidgetSet()->GetWidgetCount(), 0u);
    pUI->ShowTransformWidget();
    const std::shared_ptr<fc::TransformManipWidget> pGizmo = pUI->GetTransformWidget();
    ASSERT_NE(pGizmo, nullptr);
    EXPECT_EQ(pGizmo->GetSnapStep(),
              float(Window()->GetSceneUIContext()->GetToolManager()->GetScene()->GetGridIncrement()));

    // Seen from the front, the x arrow runs across the screen.
    const Wm4::Vector3f vStart = pTool->GetPosition();
    Camera()->SetFrame(vStart + Wm4::Vector3f(0, 0, 300), Wm4::Vector3f(-1, 0, 0), Wm4::Vector3f(0, 1, 0), vStart);
    pView->OnCameraChanged();
    Viewport()->repaint();
    Wm4::Vector2f o;
    Camera()->WorldToScreen(vStart, o);
    const int nRow = Viewport()->height() - 1 - int(std::lround(o[1]));
    int nArrow = -1;
    for (int x = int(std::lround(o[0])) + 8; x < Viewport()->width() && nArrow < 0; ++x) {
        if (pGizmo->PickHandle(Wm4::Vector2f(float(x), float(std::lround(o[1])))) == fc::TransformManipWidget::XArrow) {
            nArrow = x;
        }
    }
    ASSERT_GE(nArrow, 0) << "no x arrow right of the gizmo's origin";
    const int nPixels = 40;
    const QPoint from(nArrow + 3, nRow), to(nArrow + 3 + nPixels, nRow);
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, Viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &move);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, to);
    const float fLength = Camera()->PixelsToWorldLength(vStart, nPixels, true);
    ASSERT_GT(fLength, 1.0f);
    const Wm4::Vector3f vMoved = pTool->GetPosition() - vStart;
    EXPECT_NEAR(vMoved[0], fLength, 1e-4f * fLength);
    EXPECT_NEAR(vMoved[1], 0.0f, 1e-4f);
    EXPECT_NEAR(vMoved[2], 0.0f, 1e-4f);
    EXPECT_NEAR(float(pTool->GetPrintTransform().Pending.GetTranslation()[0]), vMoved[0], 1e-4f) << "pending only";
    EXPECT_NEAR(pCube->GetBounds(false).Min[0], 0.0f, 1e-3f + std::abs(pTool->GetBuildVolume().Min[0]))
        << "the mesh itself stays";
    EXPECT_EQ((pTool->GetCurrentFrame().GetOrigin() - pTool->GetPosition()).Length(), 0.0f)
        << "the gizmo's frame follows SetPosition";

    // A double click in the view is taken by the print tool's UI.
    EXPECT_EQ(pUI->OnMouseDoubleClickUp(fc::MouseEvent()).nCode, fc::InteractionResult::Handled);
    pUI->HideTransformWidget();
    EXPECT_EQ(pUI->GetWidgetSet()->GetWidgetCount(), 0u);
    PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
}

// The system's print service with a 3D pipeline: its printers, each a 3D
// printer of 200 x 150 x 100 mm, and the jobs it was given (the 3MF model
// and the ticket); a refusing service fails every job at its close.
class StandInPipeline : public triform::PrintService
{
public:
    struct Job
    {
        std::string sPrinter, sModel, sTicket;
    };

    explicit StandInPipeline(std::vector<std::string> vPrinters) : m_vPrinters(std::move(vPrinters)) {}

    bool ReadVersion(triform::OsVersion& version) override
    {
        version.major = 10;
        return true;
    }
    bool ListPrinters3D(std::vector<std::string>& names) override
    {
        names = m_vPrinters;
        return true;
    }
    std::unique_ptr<triform::TicketProvider> OpenTicketProvider(const std::string& printer) override
    {
        class Provider : public triform::TicketProvider
        {
        public:
            bool GetPrintCapabilities(std::string& document) override
            {
                document =
                    "<?xml version=\"1.0\"?>\n<psf:PrintCapabilities "
                    "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
                    "xmlns:psk3d=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/psk3d\" "
                    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" version=\"1\">\n"
                    "<psf:Property name=\"psk3d:Job3DOutputArea\">"
                    "<psf:Property name=\"psk3d:Job3DOutputAreaWidth\"><psf:Value xsi:type=\"xsd:integer\">200000"
                    "</psf:Value></psf:Property>"
                    "<psf:Property name=\"psk3d:Job3DOutputAreaDepth\"><psf:Value xsi:type=\"xsd:integer\">150000"
                    "</psf:Value></psf:Property>"
                    "<psf:Property name=\"psk3d:Job3DOutputAreaHeight\"><psf:Value xsi:type=\"xsd:integer\">100000"
                    "</psf:Value></psf:Property></psf:Property>\n"
                    "<psf:Feature name=\"psk3d:Job3DMaterials\"><psf:Option name=\"psk3d:PLA\"/></psf:Feature>\n"
                    "</psf:PrintCapabilities>\n";
                return true;
            }
            bool MergeAndValidateTicket(const std::string& ticket, std::string& merged) override
            {
                merged = ticket;
                return true;
            }
        };
        return std::find(m_vPrinters.begin(), m_vPrinters.end(), printer) != m_vPrinters.end()
                   ? std::make_unique<Provider>()
                   : nullptr;
    }
    std::unique_ptr<triform::JobPackage> CreateJobPackage(const std::string& printer, const std::string&,
                                                          const std::string& ticket) override
    {
        class Package : public triform::JobPackage
        {
        public:
            Package(StandInPipeline& service, Job job) : m_Service(service), m_Job(std::move(job)) {}
            bool OpenPackageWriter(const std::string&, const std::string&, const std::string& model) override
            {
                m_Job.sModel = model;
                return true;
            }
            bool SetModelPrintTicket(const std::string&, const std::string&) override { return true; }
            triform::CloseResult Close() override
            {
                m_Service.vJobs.push_back(m_Job);
                return m_Service.bRefuse ? triform::CloseResult::Failed : triform::CloseResult::Ok;
            }

        private:
            StandInPipeline& m_Service;
            Job m_Job;
        };
        return std::make_unique<Package>(*this, Job{printer, std::string(), ticket});
    }

    std::vector<Job> vJobs;
    bool bRefuse = false;

private:
    std::vector<std::string> m_vPrinters;
};

class PrintSendWindowTest : public PrintPreviewWindowTest
{
protected:
    void SetUp() override
    {
        PrintPreviewWindowTest::SetUp();
        auto pService = std::make_unique<StandInPipeline>(
            std::vector<std::string>{"Desk Printer", "Dremel Idea Builder"});
        m_pPipeline = pService.get();
        triform::ReplacePrintService(std::move(pService));
        prx::OctoprintAPI::Instance()->ClearPrinters();
    }
    void TearDown() override
    {
        prx::OctoprintAPI::Instance()->ClearPrinters();
        triform::ReplacePrintService(nullptr);
        PrintPreviewWindowTest::TearDown();
    }
    // Two cubes in print preparation on the printer.
    std::shared_ptr<prx::PRXTool> StartOn(const std::string& sPrinter)
    {
        ShowForEditing(true);
        AddTwoCubes();
        ClickPrint();
        const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
        if (pTool != nullptr) {
            pTool->SelectPrinter(sPrinter, true);
        }
        return pTool;
    }
    void UsePrinter(const std::string& sPrinter)
    {
        PrintTool()->SelectPrinter(sPrinter, true);
    }

    StandInPipeline* m_pPipeline = nullptr;
};

// The numbers of the model document's vertices, in order.
std::vector<double> ModelVertices(const std::string& sModel)
{
    std::vector<double> v;
    const std::regex vertex("<vertex x=\"([^\"]+)\" y=\"([^\"]+)\" z=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(sModel.begin(), sModel.end(), vertex); it != std::sregex_iterator(); ++it) {
        for (int k = 1; k <= 3; ++k) {
            v.push_back(std::stod((*it)[k].str()));
        }
    }
    return v;
}

TEST_F(PrintSendWindowTest, ThePipelinesPrinterGetsTheCombinedObjectWithTheOffsetsItsOriginAsksFor)
{
    REQUIRE_DISPLAY();
    const std::shared_ptr<prx::PRXTool> pTool = StartOn("Desk Printer");
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(PrintersData::Instance()->GetActivePrinterName().toStdString(), "Desk Printer");
    QAction* pSend = PrintMenuItem(QStringLiteral("Send to Printer"));
    ASSERT_NE(pSend, nullptr);
    EXPECT_TRUE(pSend->isEnabled());
    prx::PRXActionHandler* pActions = Window()->GetPrintActions();
    ASSERT_NE(pActions, nullptr);
    const struct
    {
        int nOriginAtCorner;
        double dOffsetX, dOffsetY;
    } cases[] = {{1, 0.0, 0.0}, {0, 100.0, 75.0}};
    for (const auto& c : cases) {
        fc::test::FakeBwx::Get().Find("Desk Printer")->params.origin_at_corner = c.nOriginAtCorner;
        m_pPipeline->vJobs.clear();
        fc::test::ScriptedBoxes boxes;
        boxes.qAnswers = {1};  // no supports: go on
        if (c.nOriginAtCorner == 1) {
            pActions->onSendToPrinter();
        } else {
            pSend->trigger();
        }
        ASSERT_EQ(m_pPipeline->vJobs.size(), 1u) << "origin at corner " << c.nOriginAtCorner;
        ASSERT_EQ(boxes.vAsked.size(), 2u);
        EXPECT_EQ(boxes.vAsked[0].sText.toStdString(),
                  "One or more models do not have Supports. Do you wish to add supports?");
        EXPECT_EQ(boxes.vAsked[1].sText.toStdString(), "Models successfully sent to printer...");
        const StandInPipeline::Job& job = m_pPipeline->vJobs.front();
        EXPECT_EQ(job.sPrinter, "Desk Printer");
        // Both cubes in one object: 16 corners, 24 triangles.
        const std::vector<double> vSent = ModelVertices(job.sModel);
        const std::vector<double>& vMesh = fc::test::FakeBwx::Get().vLastMeshVertices;
        ASSERT_EQ(vSent.size(), 48u);
        ASSERT_EQ(vMesh.size(), 48u);
        for (size_t i = 0; i < 16; ++i) {
            EXPECT_NEAR(vSent[3 * i] - vMesh[3 * i], c.dOffsetX, 1e-4) << i;
            EXPECT_NEAR(vSent[3 * i + 1] - vMesh[3 * i + 1], c.dOffsetY, 1e-4) << i;
        }
        // No object has supports: the printer makes them, the ticket leaves them on.
        EXPECT_EQ(job.sTicket.find("Job3DSupports"), std::string::npos);
    }
    // The objects are the back end's assembly again.
    EXPECT_EQ(fc::test::FakeBwx::Get().assembly.meshes.size(), 2u);
}

TEST_F(PrintSendWindowTest, ARefusedJobGoesOnToOctoPrintThenTheMakersProgramThenTheSaveBox)
{
    REQUIRE_DISPLAY();
    fc::test::LocalHttpServer octoprint;
    octoprint.Answer(200, "{\"api\": {\"enabled\": true, \"key\": \"K\"}, \"appearance\": {\"name\": \"Desk Printer\"}}");
    const QString sAddress = octoprint.Url("").mid(int(std::strlen("http://")));
    prx::OctoprintAPI::Instance()->printerFound(sAddress);
    QElapsedTimer clock;
    clock.start();
    while (!prx::OctoprintAPI::Instance()->HasPrinter(QStringLiteral("Desk Printer")) && clock.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_TRUE(prx::OctoprintAPI::Instance()->HasPrinter(QStringLiteral("Desk Printer")));
    const std::shared_ptr<prx::PRXTool> pTool = StartOn("Desk Printer");
    ASSERT_NE(pTool, nullptr);
    m_pPipeline->bRefuse = true;
    const struct
    {
        const char* pPrinter;
        bool bOctoprint;
        const char* pLastBox;
    } cases[] = {
        // This program's folder has no slicer profiles: the OctoPrint route ends there.
        {"Desk Printer", true,
         "3D Print / Unable to send the model to Desk Printer as we could not find the appropriate settings for the "
         "printer"},
        {"Dremel Idea Builder", false, "3D Print / You need Dremel3D to 3D print from this computer."},
        {"Desk Printer", false, "Halvard Printwright / <b>We could not locate necessary software to 3D Print on</b>"},
    };
    for (const auto& c : cases) {
        if (!c.bOctoprint) {
            prx::OctoprintAPI::Instance()->ClearPrinters();
        }
        UsePrinter(c.pPrinter);
        m_pPipeline->vJobs.clear();
        fc::test::ScriptedBoxes boxes;
        boxes.qAnswers = {1};  // no supports on the pipeline's printer
        Window()->GetPrintActions()->onSendToPrinter();
        EXPECT_EQ(m_pPipeline->vJobs.size(), 1u) << c.pPrinter << ": tried first";
        ASSERT_FALSE(boxes.vAsked.empty()) << c.pPrinter;
        const fc::test::ScriptedBoxes::Asked& last = boxes.vAsked.back();
        EXPECT_EQ((last.sHeading + " / " + last.sText).toStdString(), c.pLastBox);
        // The supports question of the pipeline, then the route's end.
        EXPECT_EQ(boxes.vAsked.size(), 2u) << c.pPrinter;
    }
}

TEST_F(PrintPreviewWindowTest, TheSidePanelShowsAtTheViewsLeftWithItsCloseButtonAtTheTopRight)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    AddTwoCubes();
    ClickPrint();
    fc::QPRXPanelWidget* pPanel = fc::UIManager::GetInstance()->GetPrintPanel();
    ASSERT_NE(pPanel, nullptr);
    EXPECT_TRUE(pPanel->isVisible());
    EXPECT_EQ(pPanel->objectName().toStdString(), "PRXPanelWidget");
    EXPECT_EQ(pPanel->GetPage(), fc::QPRXPanelWidget::PrinterPage);
    ASSERT_NE(pPanel->graphicsProxyWidget(), nullptr) << "in the view's scene";
    EXPECT_EQ(pPanel->graphicsProxyWidget()->pos(), QPointF(0, 0));
    for (const char* pName : {"scrollpanel", "ImportTile", "PrinterSection", "ShellsSection", "TransformRow",
                              "RepairRow", "SupportsRow", "ExportTile", "SendTile"}) {
        EXPECT_NE(pPanel->findChild<QWidget*>(QString::fromLatin1(pName)), nullptr) << pName;
    }
    QPushButton* pButton = nullptr;
    for (QGraphicsItem* pItem : Window()->GetGraphicsViewScene()->items()) {
        if (auto* pProxy = dynamic_cast<QGraphicsProxyWidget*>(pItem)) {
            if (pProxy->widget() != nullptr && pProxy->widget()->objectName() == QLatin1String("PrintCloseButton")) {
                pButton = qobject_cast<QPushButton*>(pProxy->widget());
            }
        }
    }
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->size(), QSize(40, 40));
    const QSize view = Window()->GetGraphicsView()->size();
    EXPECT_EQ(pButton->graphicsProxyWidget()->pos(), QPointF(view.width() - 50, 10));
}

// ---- The side panel's repair page, supports row, printer choice and send row ----

class PrintPanelWindowTest : public PrintSendWindowTest
{
protected:
    static fc::QPRXPanelWidget* Panel() { return fc::UIManager::GetInstance()->GetPrintPanel(); }
    template <class T>
    static T* Find(const char* pName)
    {
        fc::QPRXPanelWidget* pPanel = Panel();
        return pPanel != nullptr ? pPanel->findChild<T*>(QString::fromLatin1(pName)) : nullptr;
    }
    /// The wall thicknesses the fake back end was asked to hollow with.
    static std::vector<double> Hollows()
    {
        std::vector<double> v;
        for (const std::string& s : fc::test::FakeBwx::Get().vLog) {
            if (s.rfind("Hollow ", 0) == 0) {
                v.push_back(std::stod(s.substr(7)));
            }
        }
        return v;
    }
    /// Two cubes in print preparation, the repair page from the repair row's
    /// settings button, its hollow entry and toggle (null when missing), and
    /// the fake back end's log emptied.
    void StartOnRepairPage()
    {
        m_pPanelTool = StartOn("Desk Printer");
        ASSERT_NE(m_pPanelTool, nullptr);
        auto* pRepairTools = Find<QPushButton>("RepairToolsButton");
        ASSERT_NE(pRepairTools, nullptr);
        QTest::mouseClick(pRepairTools, Qt::LeftButton);
        ASSERT_EQ(Panel()->GetPage(), fc::QPRXPanelWidget::RepairPage);
        m_pEdit = Find<QSliderBarLineEdit>("HollowAmountEdit");
        ASSERT_NE(m_pEdit, nullptr);
        m_pToggle = Find<fc::QCustomCheckBox>("HollowToggle");
        ASSERT_NE(m_pToggle, nullptr);
        ASSERT_TRUE(m_pEdit->isEnabled() && m_pToggle->isEnabled());
        fc::test::FakeBwx::Get().vLog.clear();
    }
    /// Types into the entry as a user does once it has the keyboard focus:
    /// the view's scene, the panel's item in it, then the entry.
    void Type(QLineEdit* pEdit, const char* pText)
    {
        QApplication::setActiveWindow(Window());
        Window()->GetGraphicsView()->setFocus(Qt::MouseFocusReason);
        if (QGraphicsProxyWidget* pItem = Panel()->graphicsProxyWidget()) {
            pItem->setFocus(Qt::MouseFocusReason);
        }
        pEdit->setFocus(Qt::MouseFocusReason);
        pEdit->selectAll();
        QTest::keyClicks(pEdit, QString::fromLatin1(pText));
    }

    std::shared_ptr<prx::PRXTool> m_pPanelTool;
    QSliderBarLineEdit* m_pEdit = nullptr;
    fc::QCustomCheckBox* m_pToggle = nullptr;
};

TEST_F(PrintPanelWindowTest, ATypedWallHollowsOnceInOneUndoStepAndTheEntryShowsItsAmount)
{
    REQUIRE_DISPLAY();
    StartOnRepairPage();
    ASSERT_NE(m_pToggle, nullptr);
    const std::shared_ptr<fc::MeshSO> pCube = m_pPanelTool->GetSelectedObjects().front();
    EXPECT_EQ(m_pToggle->checkState(), Qt::Unchecked);

    Type(m_pEdit, "2.5");
    QTest::keyClick(m_pEdit, Qt::Key_Return);
    EXPECT_EQ(Hollows(), std::vector<double>{2.5}) << "one run";
    EXPECT_EQ(m_pToggle->checkState(), Qt::Checked);
    EXPECT_TRUE(m_pPanelTool->IsHollowed(pCube));
    EXPECT_EQ(pCube->GetSurface()->GetMesh()->GetTriangleCount(), 24u) << "the fake's inner shell";
    Panel()->updatePanel();
    EXPECT_EQ(m_pEdit->text().toStdString(), "02.50");
    Window()->OnUndo();
    EXPECT_EQ(pCube->GetSurface()->GetMesh()->GetTriangleCount(), 12u);
    PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
}

TEST_F(PrintPanelWindowTest, TheClickThatEndsTheTypingKeepsTheToggleOnAndAPartlyHollowedSelectionAppliesNothing)
{
    REQUIRE_DISPLAY();
    StartOnRepairPage();
    ASSERT_NE(m_pToggle, nullptr);
    const std::shared_ptr<fc::MeshSO> pCube = m_pPanelTool->GetSelectedObjects().front();

    // An amount typed, then the toggle clicked (the pointer entering it
    // first): the click only ends the typing, which switches the toggle on.
    Type(m_pEdit, "3");
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(m_pToggle, &enter);
    QTest::mouseClick(m_pToggle, Qt::LeftButton);
    EXPECT_EQ(m_pToggle->checkState(), Qt::Checked) << "not flipped back off";
    EXPECT_EQ(Hollows(), std::vector<double>{3.0});
    EXPECT_FLOAT_EQ(m_pPanelTool->GetHollowValue(pCube), 3.0f);
    // An ordinary click afterwards switches it off and takes the hollow away.
    QTest::mouseClick(m_pToggle, Qt::LeftButton);
    EXPECT_EQ(m_pToggle->checkState(), Qt::Unchecked);
    EXPECT_FALSE(m_pPanelTool->IsHollowed(pCube));
    EXPECT_EQ(pCube->GetSurface()->GetMesh()->GetTriangleCount(), 12u);

    // Text that is no number applies nothing; the entry gets the
    // selection's amount back.
    const size_t nRuns = Hollows().size();
    Type(m_pEdit, "thick");
    QTest::keyClick(m_pEdit, Qt::Key_Return);
    EXPECT_EQ(Hollows().size(), nRuns);
    EXPECT_TRUE(prx::ParseWallThickness(m_pEdit->text()).has_value()) << m_pEdit->text().toStdString();

    // One of two selected cubes hollowed: the toggle shows it partly on, and
    // that state applies nothing.
    Type(m_pEdit, "2.5");
    QTest::keyClick(m_pEdit, Qt::Key_Return);
    ASSERT_EQ(Hollows().size(), nRuns + 1);
    const std::shared_ptr<fc::Scene> pScene = Window()->GetSceneUIContext()->GetScene();
    for (const std::shared_ptr<fc::MeshSO>& pObject : m_pPanelTool->GetPrintObjects()) {
        pScene->SelectObject(pObject, false, false);
    }
    ASSERT_EQ(m_pPanelTool->GetSelectedObjects().size(), 2u);
    Panel()->updatePanel();
    EXPECT_EQ(m_pToggle->checkState(), Qt::PartiallyChecked);
    emit m_pToggle->stateChanged(Qt::PartiallyChecked);
    EXPECT_EQ(Hollows().size(), nRuns + 1);
    EXPECT_EQ(m_pPanelTool->GetSelectionHollowState(), -1);
    PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
}

TEST_F(PrintPanelWindowTest, AddSupportsSupportsTheOverhangThroughThePrintActionsAndUndoTakesThemAway)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    // A column under a wider slab, one object: the slab's underside overhangs.
    auto* pMesh = new xgm::VFTriangleMesh();
    measuretest::AddBox(*pMesh, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(4, 10, 4));
    measuretest::AddBox(*pMesh, Wm4::Vector3f(-4, 9, -4), Wm4::Vector3f(12, 2, 12));
    AddSelectedMesh(pMesh);
    PrintersData::Instance()->SetActivePrinter(QStringLiteral("MakerBot Replicator 2"), false);
    ClickPrint();
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_NE(pTool, nullptr);
    ASSERT_TRUE(prx::IsActivePrinterExtrusion());
    auto* pSupports = Find<QPushButton>("SupportButton");
    ASSERT_NE(pSupports, nullptr);
    ASSERT_TRUE(pSupports->isEnabled());
    EXPECT_EQ(pSupports->text().toStdString(), "Add Supports");
    // A section's help button opens its flyout beside it, kept for the next press.
    auto* pHelp = Find<QPushButton>("help_separate_shells");
    ASSERT_NE(pHelp, nullptr);
    QTest::mouseClick(pHelp, Qt::LeftButton);
    fc::QFlyoutWidget* pFlyout = Panel()->GetHelpFlyout(QStringLiteral("help_separate_shells"));
    ASSERT_NE(pFlyout, nullptr);
    EXPECT_TRUE(pFlyout->isVisible());
    EXPECT_EQ(pFlyout->findChild<QLabel*>(QStringLiteral("helpTitle"))->text().toStdString(),
              "<b>Separate Shells:<b>");
    pFlyout->hide();
    QTest::mouseClick(pHelp, Qt::LeftButton);
    EXPECT_EQ(Panel()->GetHelpFlyout(QStringLiteral("help_separate_shells")), pFlyout);
    EXPECT_TRUE(pFlyout->isVisible());
    pFlyout->hide();
    fc::test::RecordingModalBoxes boxes;
    QTest::mouseClick(pSupports, Qt::LeftButton);
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
    const std::shared_ptr<fc::MeshSO> pObject = pTool->GetPrintObjects().front();
    EXPECT_TRUE(pTool->HasSupports(pObject));
    pSupports = Find<QPushButton>("SupportButton");
    ASSERT_NE(pSupports, nullptr);
    EXPECT_EQ(pSupports->text().toStdString(), "      Valid Supports");
    Window()->OnUndo();
    EXPECT_FALSE(pTool->HasSupports(pObject));
    Panel()->updatePanel();
    EXPECT_EQ(pSupports->text().toStdString(), "Add Supports");
    PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
}

TEST_F(PrintPanelWindowTest, TheSendTileNamesThePipelinesPrinterChosenInTheFlyoutAndSendsToIt)
{
    REQUIRE_DISPLAY();
    const std::shared_ptr<prx::PRXTool> pTool = StartOn("Dremel Idea Builder");
    ASSERT_NE(pTool, nullptr);
    // The printer chosen as a user does: the printer button's flyout, its row.
    auto* pPrinterButton = Find<QPushButton>("PrinterButton");
    ASSERT_NE(pPrinterButton, nullptr);
    QTest::mousePress(pPrinterButton, Qt::LeftButton);
    QTest::mouseRelease(pPrinterButton, Qt::LeftButton);
    fc::QFlyoutWidget* pFlyout = Panel()->GetPrinterFlyout();
    ASSERT_NE(pFlyout, nullptr);
    EXPECT_TRUE(pFlyout->isVisible());
    fc::QPrinterNameWidget* pRow = nullptr;
    for (fc::QPrinterNameWidget* pCandidate : pFlyout->findChildren<fc::QPrinterNameWidget*>()) {
        if (pCandidate->GetName() == QLatin1String("Desk Printer")) {
            pRow = pCandidate;
        }
    }
    ASSERT_NE(pRow, nullptr);
    QTest::mousePress(pRow, Qt::LeftButton);
    EXPECT_FALSE(pFlyout->isVisible());
    ASSERT_EQ(PrintersData::Instance()->GetActivePrinterName().toStdString(), "Desk Printer");
    EXPECT_EQ(pPrinterButton->text().toStdString(), "Desk Printer");

    auto* pSend = Find<QPushButton>("SendTile");
    ASSERT_NE(pSend, nullptr);
    EXPECT_TRUE(pSend->isVisible());
    EXPECT_EQ(pSend->text().toStdString(), "Send To Desk Pr...") << "12 characters: the first 7 and ...";
    m_pPipeline->vJobs.clear();
    fc::test::ScriptedBoxes boxes;
    boxes.qAnswers = {1};  // no supports: go on
    QTest::mouseClick(pSend, Qt::LeftButton);
    ASSERT_EQ(m_pPipeline->vJobs.size(), 1u);
    EXPECT_EQ(m_pPipeline->vJobs.front().sPrinter, "Desk Printer");
    ASSERT_EQ(boxes.vAsked.size(), 2u);
    EXPECT_EQ(boxes.vAsked[1].sText.toStdString(), "Models successfully sent to printer...");
    PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
}

TEST_F(PrintPanelWindowTest, RebuildingThePrinterListKeepsOneConnectionPerSignal)
{
    REQUIRE_DISPLAY();
    const std::shared_ptr<prx::PRXTool> pTool = StartOn("Desk Printer");
    ASSERT_NE(pTool, nullptr);
    fc::QFlyoutWidget* pFlyout = Panel()->GetPrinterFlyout();
    ASSERT_NE(pFlyout, nullptr);
    auto* pList = pFlyout->findChild<QWidget*>(QStringLiteral("printerListWidget"));
    ASSERT_NE(pList, nullptr);
    // Rows made in the list, counted as they join it.
    struct RowCounter : QObject
    {
        bool eventFilter(QObject*, QEvent* pEvent) override
        {
            if (pEvent->type() == QEvent::ChildAdded &&
                qobject_cast<fc::QPrinterNameWidget*>(static_cast<QChildEvent*>(pEvent)->child()) != nullptr) {
                ++nRows;
            }
            return false;
        }
        int nRows = 0;
    } counter;
    pList->installEventFilter(&counter);
    const QString sPrinter = QStringLiteral("Desk Printer");
    for (int i = 0; i < 3; ++i) {
        Panel()->onNewPrinterAdded(sPrinter);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int nEnabled = static_cast<int>(pList->findChildren<fc::QPrinterNameWidget*>().size());
    ASSERT_GT(nEnabled, 2) << "the fake's printers and the pipeline's";
    EXPECT_EQ(counter.nRows, 3 * nEnabled);
    counter.nRows = 0;
    emit PrintersData::Instance()->NewPrinterAdded(sPrinter);
    EXPECT_EQ(counter.nRows, nEnabled) << "one rebuild for one signal";
    // A printer switched off gets no row, and its signal rebuilds nothing.
    PrintersData::Instance()->SetPrinterEnabled(QStringLiteral("Dremel Idea Builder"), false);
    counter.nRows = 0;
    emit PrintersData::Instance()->NewPrinterAdded(QStringLiteral("Dremel Idea Builder"));
    EXPECT_EQ(counter.nRows, 0);
    pList->removeEventFilter(&counter);
    PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
}

}  // namespace
