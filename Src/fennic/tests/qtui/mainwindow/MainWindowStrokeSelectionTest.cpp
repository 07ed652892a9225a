// The stroke selection tool in the real main window: Stroke Select on a
// plane, a QTest drag across it draws the footprint, the region and the
// stroke, Ctrl+Z takes back the stroke's one step without ending the tool,
// C switches to the crease guide, whose mode snaps the next stroke at its
// release, and nothing is ever selected.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QMouseEvent>
#include <QTest>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/StrokeSelectionTool.h"
#include "ShellTestKit.h"
#include "UserModelMeshes.h"
#include "WindowTestSupport.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/selection/StrokeSelectionToolRenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/widgets/QToolTip.h"
#include "qtui/widgets/QToolbarButton.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace {

using fc::MainWindow;
using fc::StrokeSelectionTool;

class StrokeSelectionWindowTest : public fc::test::WindowTest
{
protected:
    void Prepare()
    {
        MainWindow* pWindow = Window();
        pWindow->BuildFullMenuBar();
        ShowAndActivate();
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pManager->GetBrushSettingsManager()->SetBrushSize(0.15f);
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::PlaneGenerator plane;
        plane.m_fHalfWidth = 1.5f;
        plane.m_fHalfHeight = 1.5f;
        plane.m_nColumns = 60;
        plane.m_nRows = 60;
        plane.Generate(*pSurface->GetMesh());
        m_pObject = std::make_shared<fc::MeshSO>();
        m_pObject->SetSurface(pSurface);
        const std::shared_ptr<fc::Scene> pScene = m_pContext->GetScene();
        pScene->AddSceneObject(m_pObject, false);
        pScene->ClearSelection();
        pScene->SelectObject(m_pObject, false, false);
        pWindow->GetGraphicsViewScene()->SetCameraLookAt(Wm4::Vector3f(0, 0, 4), Wm4::Vector3f(0, 0, 0),
                                                         Wm4::Vector3f(0, 1, 0));
        m_pContext->GetActionHistory()->PushInteractionGuard();
        Viewport()->repaint();
    }

    std::shared_ptr<StrokeSelectionTool> Tool() const
    {
        return std::dynamic_pointer_cast<StrokeSelectionTool>(m_pManager->GetActiveTool());
    }
    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    QPoint Centre() { return QPoint(Viewport()->width() / 2, Viewport()->height() / 2); }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::MeshSO> m_pObject;
};

TEST_F(StrokeSelectionWindowTest, AStrokeAcrossAPlaneIsDrawnAndUndoneAsOneStep)
{
    REQUIRE_DISPLAY();
    Prepare();
    Window()->GetAction(MainWindow::ActStrokeSelect)->trigger();
    ASSERT_NE(Tool(), nullptr);
    EXPECT_EQ(Tool()->GetTargetObject(), m_pObject);
    const std::vector<unsigned char> vBefore = ReadViewFrame();

    // A drag from left to right through the middle, a frame after each step.
    const QPoint c = Centre();
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, c + QPoint(-120, 0));
    for (int x = -110; x <= 120; x += 10) {
        const QPoint p = c + QPoint(x, 0);
        QMouseEvent move(QEvent::MouseMove, p, Viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &move);
        Viewport()->repaint();
    }
    const uint32_t nSteps = m_pContext->GetActionHistory()->GetSize();
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, c + QPoint(120, 0));
    ASSERT_GT(Tool()->GetStrokeFrames().size(), 10u);
    EXPECT_GT(m_pContext->GetActionHistory()->GetSize(), nSteps);
    EXPECT_TRUE(Tool()->IsStrokeRegionValid());
    EXPECT_GT(Tool()->GetRegionMesh().GetTriangleCount(), 0u);
    const std::vector<unsigned char> vAfter = ReadViewFrame();

    // Along the stroke the band is drawn over the plane; far above it nothing changed.
    const int nWidth = Viewport()->width(), nHeight = Viewport()->height();
    auto pixel = [&](const std::vector<unsigned char>& v, const QPoint& p) {
        const size_t k = (static_cast<size_t>(nHeight - 1 - p.y()) * nWidth + p.x()) * 4;
        return std::vector<int>{v[k], v[k + 1], v[k + 2]};
    };
    int nChanged = 0;
    for (int x = -60; x <= 60; x += 20) {
        nChanged += pixel(vBefore, c + QPoint(x, 0)) != pixel(vAfter, c + QPoint(x, 0)) ? 1 : 0;
    }
    EXPECT_GE(nChanged, 5);
    EXPECT_EQ(pixel(vBefore, QPoint(3, 3)), pixel(vAfter, QPoint(3, 3)));
    EXPECT_FALSE(Tool()->HasSelection());

    // Ctrl+Z takes back the stroke's step; the tool and its stroke stay.
    const size_t nFrames = Tool()->GetStrokeFrames().size();
    QTest::keySequence(Window(), QKeySequence::Undo);
    ASSERT_NE(Tool(), nullptr);
    EXPECT_EQ(Tool()->GetStrokeFrames().size(), nFrames);
    EXPECT_FALSE(Tool()->HasSelection());
    QTest::keySequence(Window(), QKeySequence::Redo);
    ASSERT_NE(Tool(), nullptr);
    EXPECT_FALSE(Tool()->HasSelection());

    // C snaps the stroke and shows the crease guide; the next release snaps its stroke too.
    auto pRenderer = std::dynamic_pointer_cast<fc::StrokeSelectionToolRenderer>(
        m_pContext->GetSceneRenderer()->FindToolRenderer(Tool()));
    ASSERT_NE(pRenderer, nullptr);
    QTest::keyClick(Viewport(), 'C');
    EXPECT_EQ(pRenderer->GetDisplayMode(), 3);
    EXPECT_FALSE(Tool()->GetSnappedFrames().empty());
    Viewport()->repaint();
    const int nGuide = Tool()->GetGuideImageVersion();
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, c + QPoint(-80, 30));
    for (int x = -70; x <= 80; x += 10) {
        const QPoint p = c + QPoint(x, 30);
        QMouseEvent move(QEvent::MouseMove, p, Viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &move);
    }
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, c + QPoint(80, 30));
    EXPECT_GT(Tool()->GetGuideImageVersion(), nGuide) << "the new stroke's guide was made and snapped to";
    EXPECT_FALSE(Tool()->GetSnappedFrames().empty());
    Viewport()->repaint();
    EXPECT_FALSE(Tool()->HasSelection());
}

// On a 12-triangle CAD box, with the Edit palette up as the user left it,
// ".fc > Stroke Select" starts the tool and keeps it (building the palette
// again would end it), and its tip says what a drag does. A drag across the
// box's front records the stroke and its band as one undo step; Ctrl+Z takes
// that step back with the tool still running, the box never changes and no
// face is selected.
TEST_F(StrokeSelectionWindowTest, OnACoarseBoxWithTheEditPaletteUpAStrokeIsDrawnAndUndoneAsOneStep)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    ShowForEditing(true);
    auto pErrors = std::make_shared<fc::test::RecordingErrorBoxes>();
    m_pContext = pWindow->GetSceneUIContext();
    m_pContext->GetToolManagerInputHandler()->SetErrorBoxes(pErrors);
    m_pManager = m_pContext->GetToolManager();
    auto* pMesh = new xgm::VFTriangleMesh();
    usermodels::AddCoarseBox(*pMesh, Wm4::Vector3f(-10.0f, -5.0f, -2.0f), Wm4::Vector3f(10.0f, 5.0f, 2.0f));
    ASSERT_EQ(pMesh->GetTriangleCount(), 12u);
    m_pObject = AddSelectedMesh(pMesh);
    pWindow->GetGraphicsViewScene()->SetCameraLookAt(Wm4::Vector3f(0, 0, 40), Wm4::Vector3f(0, 0, 0),
                                                     Wm4::Vector3f(0, 1, 0));
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    QTest::mouseClick(pUI->GetEditButton(), Qt::LeftButton);
    ASSERT_NE(EditPaletteButton(QStringLiteral("Hollow")), nullptr) << "the Edit palette is up";
    const std::shared_ptr<fc::Scene> pScene = m_pContext->GetScene();
    const std::map<int32_t, std::string> before = fc::test::ObjectContentStates(*pScene);

    Window()->GetAction(MainWindow::ActStrokeSelect)->trigger();
    QApplication::processEvents();
    ASSERT_NE(Tool(), nullptr) << "the tool keeps running";
    EXPECT_EQ(Tool()->GetTargetObject(), m_pObject);
    ASSERT_NE(pUI->GetToolTip(), nullptr);
    EXPECT_TRUE(pUI->GetToolTip()->findChildren<QLabel*>().front()->text().contains(
        QStringLiteral("not a face selection")));
    EXPECT_TRUE(pErrors->vShown.empty());
    Viewport()->repaint();

    const fc::ActionHistory& history = *m_pContext->GetActionHistory();
    const uint32_t nPosition = history.GetPosition();
    const QPoint c = Centre();
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, c + QPoint(-120, 0));
    for (int x = -110; x <= 120; x += 10) {
        MoveHeldInView(c + QPoint(x, 0));
        Viewport()->repaint();
    }
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, c + QPoint(120, 0));
    ASSERT_NE(Tool(), nullptr);
    EXPECT_GT(Tool()->GetStrokeFrames().size(), 10u);
    EXPECT_TRUE(Tool()->IsStrokeRegionValid());
    EXPECT_GT(Tool()->GetRegionMesh().GetTriangleCount(), 0u) << "the band covers the box's front";
    EXPECT_GT(history.GetPosition(), nPosition);
    EXPECT_FALSE(Tool()->HasSelection());
    EXPECT_EQ(fc::test::ObjectContentStates(*pScene), before);
    Viewport()->repaint();

    // One Ctrl+Z takes the stroke's step back; the tool stays with its stroke.
    const size_t nFrames = Tool()->GetStrokeFrames().size();
    QTest::keySequence(Window(), QKeySequence::Undo);
    ASSERT_NE(Tool(), nullptr);
    EXPECT_EQ(history.GetPosition(), nPosition);
    EXPECT_EQ(Tool()->GetStrokeFrames().size(), nFrames);
    QTest::keySequence(Window(), QKeySequence::Redo);
    ASSERT_NE(Tool(), nullptr);
    EXPECT_GT(history.GetPosition(), nPosition);
    EXPECT_EQ(fc::test::ObjectContentStates(*pScene), before);
    EXPECT_TRUE(pErrors->vShown.empty());
}

// With no object or two selected the tool cannot start, and the tip says
// what it needs.
TEST_F(StrokeSelectionWindowTest, WithoutExactlyOneObjectTheTipSaysWhatItNeeds)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    ShowForEditing(true);
    m_pContext = pWindow->GetSceneUIContext();
    m_pManager = m_pContext->GetToolManager();
    for (float x : {-10.0f, 10.0f}) {
        auto* pMesh = new xgm::VFTriangleMesh();
        usermodels::AddCoarseBox(*pMesh, Wm4::Vector3f(x - 2.0f, -2.0f, -2.0f), Wm4::Vector3f(x + 2.0f, 2.0f, 2.0f));
        AddSelectedMesh(pMesh);
    }
    const std::shared_ptr<fc::Scene> pScene = m_pContext->GetScene();
    for (bool bBoth : {false, true}) {
        SCOPED_TRACE(bBoth ? "two selected" : "none selected");
        pScene->ClearSelection();
        if (bBoth) {
            for (const auto& pObject : pScene->GetObjects()) {
                pScene->SelectObject(pObject, true, false);
            }
        }
        fc::UIManager* pUI = fc::UIManager::GetInstance();
        delete pUI->GetToolTip();
        Window()->GetAction(MainWindow::ActStrokeSelect)->trigger();
        EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
        ASSERT_NE(pUI->GetToolTip(), nullptr);
        EXPECT_EQ(pUI->GetToolTip()->findChildren<QLabel*>().front()->text(),
                  QStringLiteral("Select one object to stroke."));
    }
}

// On a dense scan (a million-triangle sphere) a drag across the front
// records its stroke and band as one undo step, which Ctrl+Z takes back with
// the tool still running; the scan never changes.
TEST_F(StrokeSelectionWindowTest, OnAMillionTriangleSphereAStrokeIsOneStepAndTheScanStaysAsItWas)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    ShowForEditing(true);
    m_pContext = pWindow->GetSceneUIContext();
    m_pManager = m_pContext->GetToolManager();
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 20.0f;
    sphere.m_nStacks = 501;
    sphere.m_nSlices = 1000;
    sphere.Generate(*pMesh);
    ASSERT_GE(pMesh->GetTriangleCount(), 1000000u);
    m_pObject = AddSelectedMesh(pMesh);
    pWindow->GetGraphicsViewScene()->SetCameraLookAt(Wm4::Vector3f(0, 0, 80), Wm4::Vector3f(0, 0, 0),
                                                     Wm4::Vector3f(0, 1, 0));
    const std::shared_ptr<fc::Scene> pScene = m_pContext->GetScene();
    const std::map<int32_t, std::string> before = fc::test::ObjectContentStates(*pScene);

    Window()->GetAction(MainWindow::ActStrokeSelect)->trigger();
    ASSERT_NE(Tool(), nullptr);
    Viewport()->repaint();
    const fc::ActionHistory& history = *m_pContext->GetActionHistory();
    const uint32_t nPosition = history.GetPosition();
    const QPoint c = Centre();
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, c + QPoint(-100, 0));
    for (int x = -90; x <= 100; x += 10) {
        MoveHeldInView(c + QPoint(x, 0));
    }
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, c + QPoint(100, 0));
    ASSERT_NE(Tool(), nullptr);
    EXPECT_GT(Tool()->GetStrokeFrames().size(), 10u);
    EXPECT_TRUE(Tool()->IsStrokeRegionValid());
    EXPECT_GT(Tool()->GetRegionMesh().GetTriangleCount(), 100u) << "the band follows the dense surface";
    EXPECT_GT(history.GetPosition(), nPosition);
    Viewport()->repaint();

    QTest::keySequence(Window(), QKeySequence::Undo);
    ASSERT_NE(Tool(), nullptr);
    EXPECT_EQ(history.GetPosition(), nPosition);
    EXPECT_EQ(fc::test::ObjectContentStates(*pScene), before);
}

}  // namespace
