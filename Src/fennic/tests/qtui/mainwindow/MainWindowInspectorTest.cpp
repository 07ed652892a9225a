// The inspector and the split of a non-manifold object in the real main
// window: I on a cube less one face starts the inspector with its panel and
// draws the hole blue; a click on the hole's marker repairs it as one undo
// step, Ctrl+Z gives back the very same mesh and the marker with it; a right
// click on the marker leaves face selection on exactly the hole's triangles; Auto Repair All
// mends the mesh on the progress window's worker, and its Cancel on a large
// mesh takes every repair back; the edit palette's Split
// Complex makes the pieces and Ctrl+Z takes them away. The inspector's and
// the thickness analysis's repair-all commands (Q) each act on their own
// tool only, behind their own monitor with auto-save held off.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGLWidget>
#include <QGraphicsItem>
#include <QPushButton>
#include <QTest>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "BackBufferTestUtil.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "DefectTestMeshes.h"
#include "AnalysisTools/ThicknessAnalysisTool.h"
#include "EditTools/InspectorTool.h"
#include "EditTools/SplitNonManifoldSurfaceTool.h"
#include "Operators/MeshDefectTracker.h"
#include "SceneGraph/Camera.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/analysis/InspectorToolUI.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/widgets/InspectorManipWidget.h"
#include "mesh/surface/GSurface.h"
#include "Operators/MeshThicknessAnalysis.h"
#include "qtui/UIManager.h"
#include "qtui/mainwindow/InspectorProgressMonitor.h"
#include "qtui/mainwindow/ThicknessProgressMonitor.h"
#include "sys/AutoSaveManager.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/PanelModes.h"

namespace {

using fc::test::KeepBackBuffer;
using fc::MainWindow;
using Wm4::Vector3f;

std::shared_ptr<fc::MeshSO> Object(void (*build)(xgm::VFTriangleMesh&), bool bNonManifold = false)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    build(*pSurface->GetMesh());
    std::shared_ptr<fc::MeshSO> pObject =
        bNonManifold ? std::make_shared<fc::NonManifoldMeshSO>() : std::make_shared<fc::MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

class InspectorWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    QGLWidget* GL() { return Window()->GetGraphicsView()->GetGLWidget(); }

    /// Draws a frame and reads it back (rows from the bottom, RGBA).
    std::vector<unsigned char> Frame()
    {
        for (QGraphicsItem* pItem : Window()->GetGraphicsViewScene()->items()) {
            pItem->hide();
        }
        KeepBackBuffer(GL());
        Window()->Invalidate3DView();
        Window()->GetGraphicsView()->viewport()->repaint();
        GL()->makeCurrent();
        std::vector<unsigned char> v(static_cast<size_t>(GL()->width()) * GL()->height() * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, GL()->width(), GL()->height(), GL_RGBA, GL_UNSIGNED_BYTE, v.data());
        return v;
    }
    /// Frames until two in a row are the same (the camera may still be
    /// moving to the look-at it was given), at most 50.
    std::vector<unsigned char> SettledFrame()
    {
        std::vector<unsigned char> last = Frame();
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(20);
            std::vector<unsigned char> next = Frame();
            if (next == last) {
                break;
            }
            last.swap(next);
        }
        return last;
    }
    /// A shown window with the one selected object, one undo step.
    void Prepare(const std::shared_ptr<fc::MeshSO>& pObject, const std::wstring& sName)
    {
        MainWindow* pWindow = Window();
        ShowForEditing(false);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pHistory = m_pContext->GetActionHistory();
        m_pObject = pObject;
        m_pScene->AddSceneObject(pObject, false);
        m_pScene->SetObjectName(pObject, sName, true);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(pObject, false, false);
        m_pHistory->PushInteractionGuard();
        pWindow->GetGraphicsViewScene()->SetCameraLookAt(Vector3f(0.5f, 2.45f, 3.6f), Vector3f(0.5f, 0.5f, 0.5f),
                                                         Vector3f(0, 1, 0));
        // Right presses go to the tools, not to camera navigation.
        pWindow->GetGraphicsViewScene()->SetNavigationMode(0);
    }
    std::shared_ptr<fc::InspectorTool> Inspector() const
    {
        return std::dynamic_pointer_cast<fc::InspectorTool>(m_pManager->GetActiveTool());
    }
    /// The view pixel (origin top left) that shows the world point.
    QPoint PixelOf(const Vector3f& p)
    {
        Wm4::Vector2f vScreen;
        Window()->GetGraphicsViewScene()->GetCamera()->WorldToScreen(p, vScreen);
        const int nHeight = Window()->GetGraphicsView()->viewport()->height();
        return QPoint(static_cast<int>(std::floor(vScreen[0])), nHeight - 1 - static_cast<int>(std::floor(vScreen[1])));
    }
    /// Where the widget drew the first listed defect's ball.
    QPoint FirstBall()
    {
        const auto pWidget = InspectorUI()->GetWidget();
        const auto pDefect = Inspector()->GetDefectAnalysis()->GetDefects().front();
        return PixelOf(pWidget->GetPlacements().at(pDefect).vBall);
    }
    void Click(const QPoint& v, Qt::MouseButton button)
    {
        QTest::mouseClick(Window()->GetGraphicsView()->viewport(), button, Qt::NoModifier, v);
    }
    std::shared_ptr<fc::InspectorToolUI> InspectorUI() const
    {
        return std::dynamic_pointer_cast<fc::InspectorToolUI>(
            m_pContext->GetToolManagerInputHandler()->FindActiveToolUI(Inspector()));
    }
    std::vector<std::string> NodesSince(uint32_t nFirst) const
    {
        std::vector<std::string> v;
        for (uint32_t k = nFirst; k < m_pHistory->GetSize(); ++k) {
            const auto pEntry = m_pHistory->GetEntry(k);
            v.push_back(pEntry != nullptr && pEntry->GetNode() != nullptr ? pEntry->GetNode()->Describe() : "");
        }
        return v;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::ActionHistory> m_pHistory;
    std::shared_ptr<fc::MeshSO> m_pObject;
};

void CubeLessTop(xgm::VFTriangleMesh& m) { fc::test::AddCube(m, 3, 1); }

TEST_F(InspectorWindowTest, IStartsTheInspectorAndAMarkerClickRepairsTheHoleAsOneUndoStep)
{
    REQUIRE_DISPLAY();
    Prepare(Object(CubeLessTop), L"Open");
    const std::map<int32_t, std::string> before = fc::test::ObjectContentStates(*m_pScene);

    QTest::keyClick(Window(), Qt::Key_I);
    QApplication::processEvents();
    const auto pTool = Inspector();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetType(), fc::ToolTypeId::Inspector);
    EXPECT_EQ(fc::UIManager::GetInstance()->GetPanelMode(), static_cast<int>(fc::PanelMode::Inspector));
    QWidget* pPanel = fc::UIManager::GetInstance()->GetToolPropertiesWidget();
    ASSERT_NE(pPanel, nullptr);
    const QList<fcStandardToolProperties*> vProperties = pPanel->findChildren<fcStandardToolProperties*>();
    ASSERT_EQ(vProperties.size(), 1);
    EXPECT_EQ(vProperties.front()->GetTitle(), QString("Inspector"));
    EXPECT_NE(pPanel->findChild<QPushButton*>("InspectorRepairAllButton"), nullptr);
    ASSERT_EQ(pTool->GetDefectAnalysis()->GetDefects().size(), 1u);

    // The hole's border is drawn blue, 4 pixels wide (the object's own
    // boundary highlighting is off while the inspector draws it).
    const std::vector<unsigned char> frame = SettledFrame();
    size_t nBlue = 0;
    for (size_t k = 0; k + 3 < frame.size(); k += 4) {
        nBlue += (frame[k] < 60 && frame[k + 1] < 60 && frame[k + 2] > 180) ? 1 : 0;
    }
    EXPECT_GT(nBlue, 2000u) << nBlue;
    EXPECT_EQ(InspectorUI()->GetWidget()->GetMarkers().size(), 1u);

    const uint32_t nHistory = m_pHistory->GetSize();
    // The ball is drawn where the click finds it: blue a few pixels right of
    // and above its centre (clear of its rings).
    const QPoint vBall = FirstBall();
    {
        const size_t k = (static_cast<size_t>(GL()->height() - 1 - (vBall.y() - 4)) * GL()->width() + vBall.x() + 4) * 4;
        ASSERT_LT(k + 2, frame.size());
        EXPECT_LT(frame[k], 60);
        EXPECT_GT(frame[k + 2], 180);
    }
    Click(vBall, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(pTool->GetDefectAnalysis()->GetDefects().empty());
    const std::vector<std::string> vNodes = NodesSince(nHistory);
    ASSERT_EQ(vNodes.size(), 2u);
    EXPECT_EQ(vNodes.back(), "[InteractionGuard]");
    EXPECT_EQ(Inspector(), pTool);
    Frame();
    EXPECT_TRUE(InspectorUI()->GetWidget()->GetMarkers().empty());
    const std::map<int32_t, std::string> repaired = fc::test::ObjectContentStates(*m_pScene);
    EXPECT_NE(repaired, before);

    QTest::keySequence(Window(), QKeySequence::Undo);
    QApplication::processEvents();
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), before);
    QTest::keySequence(Window(), QKeySequence::Redo);
    QApplication::processEvents();
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), repaired);
}

// Two open cubes side by side: two holes, two markers. Both are clicked away;
// Ctrl+Z takes back the second repair only, the inspector stays, and the
// hole's marker comes back, where a click mends it again.
TEST_F(InspectorWindowTest, UndoingARepairBringsItsMarkerBack)
{
    REQUIRE_DISPLAY();
    Prepare(Object([](xgm::VFTriangleMesh& m) {
                fc::test::AddCube(m, 3, 1, 0.5f, Vector3f(0.0f, 0.25f, 0.25f));
                fc::test::AddCube(m, 3, 1, 0.5f, Vector3f(0.5f, 0.25f, 0.25f));
            }),
            L"Two");
    QTest::keyClick(Window(), Qt::Key_I);
    QApplication::processEvents();
    const auto pTool = Inspector();
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(pTool->GetDefectAnalysis()->GetDefects().size(), 2u);
    SettledFrame();
    Click(FirstBall(), Qt::LeftButton);
    ASSERT_EQ(pTool->GetDefectAnalysis()->GetDefects().size(), 1u);
    const std::map<int32_t, std::string> oneMended = fc::test::ObjectContentStates(*m_pScene);
    SettledFrame();
    Click(FirstBall(), Qt::LeftButton);
    ASSERT_TRUE(pTool->GetDefectAnalysis()->GetDefects().empty());
    Frame();
    EXPECT_TRUE(InspectorUI()->GetWidget()->GetMarkers().empty());

    QTest::keySequence(Window(), QKeySequence::Undo);
    QApplication::processEvents();
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), oneMended);
    ASSERT_EQ(Inspector(), pTool);
    ASSERT_EQ(pTool->GetDefectAnalysis()->GetDefects().size(), 1u);
    SettledFrame();
    EXPECT_EQ(InspectorUI()->GetWidget()->GetMarkers().size(), 1u);
    Click(FirstBall(), Qt::LeftButton);
    EXPECT_TRUE(pTool->GetDefectAnalysis()->GetDefects().empty());
}

TEST_F(InspectorWindowTest, ASelectedDefectLeavesFaceSelectionOnTheHolesTriangles)
{
    REQUIRE_DISPLAY();
    Prepare(Object(CubeLessTop), L"Open");
    QTest::keyClick(Window(), Qt::Key_I);
    QApplication::processEvents();
    const auto pTool = Inspector();
    ASSERT_NE(pTool, nullptr);
    std::vector<unsigned> vTriangles;
    pTool->GetDefectAnalysis()->GetDefects().front()->GetTriangles(vTriangles);
    ASSERT_FALSE(vTriangles.empty());
    SettledFrame();
    const std::map<int32_t, std::string> before = fc::test::ObjectContentStates(*m_pScene);
    const uint32_t nHistory = m_pHistory->GetSize();

    // A right click on the marker; the switch waits until the widget's
    // report has returned.
    Click(FirstBall(), Qt::RightButton);
    EXPECT_EQ(Inspector(), pTool);
    std::shared_ptr<fc::FaceSelectionTool> pSelection;
    for (int i = 0; i < 100 && pSelection == nullptr; ++i) {
        QApplication::processEvents();
        pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    }
    ASSERT_NE(pSelection, nullptr);
    EXPECT_EQ(pSelection->GetSelectedTriangles(), std::set<unsigned>(vTriangles.begin(), vTriangles.end()));
    // The selection's own record is the silent kind, which undo passes over.
    for (const std::string& sNode : NodesSince(nHistory)) {
        EXPECT_NE(sNode, "[FaceSelectionTool - SelectionChanged]");
    }
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), before);
}

TEST_F(InspectorWindowTest, ADefectWithoutTrianglesLeavesTheInspectorRunning)
{
    REQUIRE_DISPLAY();
    Prepare(Object(CubeLessTop), L"Open");
    QTest::keyClick(Window(), Qt::Key_I);
    QApplication::processEvents();
    const auto pTool = Inspector();
    ASSERT_NE(pTool, nullptr);
    InspectorUI()->OnDefectSelected(
        std::make_shared<SmallComponentDefect>(m_pObject->GetSurface(), std::vector<unsigned>{}));
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
    }
    EXPECT_EQ(Inspector(), pTool);
}

// The panel's Auto Repair All runs the passes behind the progress window; the
// hole and the tiny piece are gone as one undo step.
TEST_F(InspectorWindowTest, AutoRepairAllMendsTheMeshAsOneUndoStep)
{
    REQUIRE_DISPLAY();
    Prepare(Object([](xgm::VFTriangleMesh& m) {
                fc::test::AddCube(m, 4, 1);
                fc::test::AddCube(m, 1, -1, 0.05f, Vector3f(2, 0, 0));
            }),
            L"Broken");
    const std::map<int32_t, std::string> before = fc::test::ObjectContentStates(*m_pScene);
    QTest::keyClick(Window(), Qt::Key_I);
    QApplication::processEvents();
    const auto pTool = Inspector();
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(pTool->GetDefectAnalysis()->GetDefects().size(), 2u);
    SettledFrame();
    const uint32_t nHistory = m_pHistory->GetSize();
    QPushButton* pRepairAll =
        fc::UIManager::GetInstance()->GetToolPropertiesWidget()->findChild<QPushButton*>("InspectorRepairAllButton");
    ASSERT_NE(pRepairAll, nullptr);
    QTest::mouseClick(pRepairAll, Qt::LeftButton);
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
    }
    EXPECT_TRUE(pTool->GetDefectAnalysis()->GetDefects().empty());
    EXPECT_FALSE(pTool->IsRepairRunning());
    EXPECT_EQ(NodesSince(nHistory).size(), 2u);
    Frame();
    EXPECT_TRUE(InspectorUI()->GetWidget()->GetMarkers().empty());
    QTest::keySequence(Window(), QKeySequence::Undo);
    QApplication::processEvents();
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), before);
}

// What a look into a repair-all saw: the modal depth, whether an auto-save
// tick did anything, and whether the tool's own monitor ran it.
struct RepairRun
{
    template <class Monitor>
    static RepairRun Watch(MainWindow* pWindow, std::function<bool()> bInside, const std::function<void()>& press,
                           const Monitor*)
    {
        RepairRun run;
        fc::test::LookInsideTheRun look(std::move(bInside), [&run, pWindow] {
            run.nDepth = pWindow->GetModalOperationDepth();
            pWindow->OnAutoSaveTimer();
            run.nQueued = AutoSaveManager::GetInstance()->GetQueueLength();
            run.bOwnMonitor = pWindow->findChild<Monitor*>() != nullptr;
        });
        press();
        run.bSeen = look.Seen();
        return run;
    }
    bool bSeen = false;
    int nDepth = -1;
    size_t nQueued = 99;
    bool bOwnMonitor = false;
};

// Each repair-all acts only while its own tool runs: the thickness command
// leaves the inspector's defects, the inspector's command leaves the
// thickness analysis's regions. Q runs the running tool's own, behind its
// monitor, with the modal depth raised so that auto-save waits.
TEST_F(InspectorWindowTest, EachRepairAllActsOnlyOnItsOwnToolBehindItsMonitor)
{
    REQUIRE_DISPLAY();
    Prepare(Object([](xgm::VFTriangleMesh& m) {
                fc::test::AddCube(m, 4, 1);
                fc::test::AddCube(m, 1, -1, 0.05f, Vector3f(2, 0, 0));
            }),
            L"Broken");
    AutoSaveManager* pAutoSave = AutoSaveManager::GetInstance();
    pAutoSave->StopWriter();
    while (pAutoSave->GetQueueLength() > 0) {
        pAutoSave->TakeNextArchive();
    }
    QTest::keyClick(Window(), Qt::Key_I);
    QApplication::processEvents();
    const auto pInspector = Inspector();
    ASSERT_NE(pInspector, nullptr);
    ASSERT_EQ(pInspector->GetDefectAnalysis()->GetDefects().size(), 2u);
    const std::map<int32_t, std::string> broken = fc::test::ObjectContentStates(*m_pScene);
    uint32_t nHistory = m_pHistory->GetSize();
    Window()->OnThicknessRepairAll();
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), broken);
    EXPECT_EQ(m_pHistory->GetSize(), nHistory);
    EXPECT_EQ(pInspector->GetDefectAnalysis()->GetDefects().size(), 2u);

    const RepairRun inspected = RepairRun::Watch(
        Window(), [&] { return pInspector->IsRepairRunning(); }, [this] { QTest::keyClick(Window(), Qt::Key_Q); },
        static_cast<const fc::InspectorProgressMonitor*>(nullptr));
    ASSERT_TRUE(inspected.bSeen);
    EXPECT_TRUE(inspected.bOwnMonitor);
    EXPECT_EQ(inspected.nDepth, 1);
    EXPECT_EQ(inspected.nQueued, 0u);
    EXPECT_EQ(Window()->GetModalOperationDepth(), 0);
    Window()->OnAutoSaveTimer();
    EXPECT_EQ(pAutoSave->GetQueueLength(), 1u) << "after the run the tick saves again";
    while (pAutoSave->GetQueueLength() > 0) {
        pAutoSave->TakeNextArchive();
    }
    EXPECT_TRUE(pInspector->GetDefectAnalysis()->GetDefects().empty());
    EXPECT_EQ(NodesSince(nHistory).size(), 2u) << "the repairs and a guard";
    m_pManager->CancelAllTools(true);

    // A plate 0.2 thick, against a minimum thickness of 1: all of it thin.
    auto pPlate = Object([](xgm::VFTriangleMesh& m) { fc::test::AddCube(m, 2, -1, 0.2f, Vector3f(4, 0, 0)); });
    m_pScene->AddSceneObject(pPlate, false);
    m_pScene->ClearSelection();
    m_pScene->SelectObject(pPlate, false, false);
    m_pHistory->PushInteractionGuard();
    Window()->OnBeginThicknessAnalysis();
    const auto pThickness = std::dynamic_pointer_cast<fc::ThicknessAnalysisTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pThickness, nullptr);
    pThickness->UpdateAnalysis();
    ASSERT_FALSE(pThickness->GetThicknessAnalysis()->GetDefects().empty());
    const std::map<int32_t, std::string> plate = fc::test::ObjectContentStates(*m_pScene);
    nHistory = m_pHistory->GetSize();
    Window()->OnInspectorRepairAll();
    EXPECT_EQ(m_pHistory->GetSize(), nHistory);
    EXPECT_EQ(m_pManager->GetActiveTool(), pThickness);

    const RepairRun thinned = RepairRun::Watch(
        Window(), [&] { return pThickness->IsAnalysisRunning(); }, [this] { QTest::keyClick(Window(), Qt::Key_Q); },
        static_cast<const fc::ThicknessProgressMonitor*>(nullptr));
    ASSERT_TRUE(thinned.bSeen);
    EXPECT_TRUE(thinned.bOwnMonitor);
    EXPECT_EQ(thinned.nDepth, 1);
    EXPECT_EQ(thinned.nQueued, 0u);
    EXPECT_EQ(Window()->GetModalOperationDepth(), 0);
    EXPECT_FALSE(pThickness->IsAnalysisRunning());
    // A generic thin region has no automatic repair: nothing changed, nothing recorded.
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), plate);
    EXPECT_EQ(m_pHistory->GetSize(), nHistory);
    EXPECT_EQ(m_pManager->GetActiveTool(), pThickness);
    m_pManager->CancelAllTools(true);
}

// A closed box of 1,009,200 triangles (290 x 290 quads a face, as dense as a
// scan) with a one-quad hole every 48 quads in both directions of each face:
// 216 holes.
void DenseBoxWithManyHoles(xgm::VFTriangleMesh& m)
{
    constexpr int n = 290;
    fc::test::AddCube(m, n);
    for (int f = 0; f < 6; ++f) {
        for (int a = 24; a < n; a += 48) {
            for (int b = 24; b < n; b += 48) {
                const unsigned tID = static_cast<unsigned>(((f * n + a) * n + b) * 2);
                m.RemoveTriangle(tID);
                m.RemoveTriangle(tID + 1);
            }
        }
    }
}

// Auto Repair All on a large mesh with many holes shows the progress window;
// its Cancel, pressed when a quarter of the holes are filled, takes back
// the holes already filled: the mesh, the undo history and the inspector's
// list are as they were before the press.
TEST_F(InspectorWindowTest, CancelOfAutoRepairAllOnAMillionTrianglesLeavesMeshAndHistoryAsTheyWere)
{
    REQUIRE_DISPLAY();
    Prepare(Object(DenseBoxWithManyHoles), L"Scan");
    ASSERT_EQ(m_pObject->GetSurface()->GetMesh()->GetTriangleCount(), 6u * 290 * 290 * 2 - 216u * 2);
    const std::map<int32_t, std::string> before = fc::test::ObjectContentStates(*m_pScene);
    QTest::keyClick(Window(), Qt::Key_I);
    QApplication::processEvents();
    const auto pTool = Inspector();
    ASSERT_NE(pTool, nullptr);
    const size_t nDefects = pTool->GetDefectAnalysis()->GetDefects().size();
    ASSERT_EQ(nDefects, 216u);
    const uint32_t nHistory = m_pHistory->GetSize();
    const uint32_t nPosition = m_pHistory->GetPosition();
    std::vector<std::shared_ptr<fc::ActionHistoryNode>> vEntries;
    for (uint32_t i = 0; i < nHistory; ++i) {
        vEntries.push_back(m_pHistory->GetEntry(i));
    }
    QPushButton* pRepairAll =
        fc::UIManager::GetInstance()->GetToolPropertiesWidget()->findChild<QPushButton*>("InspectorRepairAllButton");
    ASSERT_NE(pRepairAll, nullptr);

    fc::test::ProgressWindowCanceller canceller(0.25);
    QTest::mouseClick(pRepairAll, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return canceller.Pressed() && !pTool->IsRepairRunning(); }, 240000));
    ASSERT_TRUE(canceller.Pressed()) << "the progress window showed with a Cancel button";
    EXPECT_TRUE(canceller.PressedPartWay());
    EXPECT_FALSE(fc::test::ProgressWindowCanceller::ProgressWindowShown());

    EXPECT_TRUE(fc::test::ObjectContentStates(*m_pScene) == before);
    EXPECT_EQ(m_pHistory->GetPosition(), nPosition);
    ASSERT_EQ(m_pHistory->GetSize(), nHistory);
    for (uint32_t i = 0; i < nHistory; ++i) {
        EXPECT_EQ(m_pHistory->GetEntry(i), vEntries[i]) << "entry " << i;
    }
    EXPECT_EQ(Inspector(), pTool);
    EXPECT_EQ(pTool->GetDefectAnalysis()->GetDefects().size(), nDefects);
}

// Two closed cubes in groups 1 and 2 and an open square in group 3.
void ThreePieces(xgm::VFTriangleMesh& m)
{
    fc::test::AddCube(m, 1);
    fc::test::AddCube(m, 1, -1, 1.0f, Vector3f(3, 0, 0));
    fc::test::AddGrid(m, 1, 1, {}, 1.0f, Vector3f(6, 0, 0));
    for (unsigned tID = 0; tID < m.GetMaxTriangleID(); ++tID) {
        m.SetTriangleGroup(tID, tID < 12 ? 1 : (tID < 24 ? 2 : 3));
    }
}

TEST_F(InspectorWindowTest, SplitComplexFromTheEditPaletteMakesThePiecesAndUndoTakesThemAway)
{
    REQUIRE_DISPLAY();
    Prepare(Object(ThreePieces, true), L"Part");
    const std::map<int32_t, std::string> before = fc::test::ObjectContentStates(*m_pScene);
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    pUI->CreateEditToolPanel();
    const QList<QWidget*> vPanels = pUI->GetPanelWidgets();
    ASSERT_FALSE(vPanels.isEmpty());
    QWidget* pPalette = vPanels.back();
    QPushButton* pSplit = nullptr;
    for (QPushButton* pButton : pPalette->findChildren<QPushButton*>()) {
        if (pButton->text() == "Split Complex") {
            pSplit = pButton;
        }
    }
    ASSERT_NE(pSplit, nullptr);
    ASSERT_TRUE(pSplit->isEnabled());
    QTest::mouseClick(pSplit, Qt::LeftButton);
    QApplication::processEvents();

    ASSERT_EQ(m_pScene->GetObjects().size(), 4u);
    EXPECT_NE(m_pScene->FindObjectByName(L"Part (split 0)"), nullptr);
    EXPECT_NE(m_pScene->FindObjectByName(L"Part (split 1)"), nullptr);
    ASSERT_EQ(m_pScene->GetSelection().size(), 1u);
    EXPECT_EQ(m_pScene->GetSelection().front()->GetName(), L"Part (split 2)");
    EXPECT_FALSE(m_pObject->IsVisible());
    EXPECT_FALSE(m_pManager->HasActiveTool());

    QTest::keySequence(Window(), QKeySequence::Undo);
    QApplication::processEvents();
    EXPECT_EQ(m_pScene->GetObjects().size(), 1u);
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), before);
    EXPECT_TRUE(m_pObject->IsVisible());
}

}  // namespace
