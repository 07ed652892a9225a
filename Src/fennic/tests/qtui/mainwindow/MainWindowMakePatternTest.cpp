// The make-pattern tool in the real main window: the Edit palette's "Make
// Pattern" on a 12-triangle cube shows the "Make Pattern" and "Gradient"
// sections with the Update button; the view draws the preview until Update
// computes the pattern; Accept adds a closed "Cube (pattern)" beside the
// hidden cube and Ctrl+Z removes it. The tool's gizmos: the pattern gizmo
// only for the tiled and lattice patterns, the two end-point gizmos only
// with a gradient, and an end point dragged moves the gradient's overlay at
// once and its parameter at the release, as one undo step. On a
// 1M-triangle sphere Update computes behind the progress window, whose
// Cancel leaves scene and history as they were.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "EditTools/MakePatternTool.h"
#include "Fields/ITwoPointRampField.h"
#include "Operators/MakePattern.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/solid/MakePatternToolRenderer.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/toolui/solid/MakePatternToolUI.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/UIManager.h"
#include "qtui/dialogs/QThreadedProgressMonitor.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "qtui/widgets/QToolbarButton.h"

namespace {

using fc::MainWindow;

class MakePatternWindowTest : public fc::test::WindowTest
{
protected:
    void Prepare()
    {
        MainWindow* pWindow = Window();
        ShowForEditing(true);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
    }

    void AddCube()
    {
        m_pCube = fc::test::MakeBoxObject(Wm4::Vector3f(-10, -10, -10), Wm4::Vector3f(10, 10, 10));
        m_pScene->AddSceneObject(m_pCube, false);
        m_pScene->SetObjectName(m_pCube, L"Cube", true);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pCube, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    std::map<int32_t, std::string> State() const
    {
        std::map<int32_t, std::string> states = fc::test::ObjectContentStates(*m_pScene);
        for (const auto& pObject : m_pScene->GetObjects()) {
            states[pObject->GetID()] += pObject->IsVisible() ? " shown" : " hidden";
        }
        return states;
    }

    static QPushButton* FindButton(QWidget* pParent, const QString& sTextOrName)
    {
        for (QPushButton* pButton : pParent->findChildren<QPushButton*>()) {
            if (pButton->text() == sTextOrName || pButton->objectName() == sTextOrName) {
                return pButton;
            }
        }
        return nullptr;
    }

    // Make Pattern from the Edit palette, as a user starts it.
    std::shared_ptr<fc::MakePatternTool> StartFromPalette()
    {
        fc::UIManager* pUI = fc::UIManager::GetInstance();
        pUI->updateActionBarForActiveSelection();
        QTest::mouseClick(pUI->GetEditButton(), Qt::LeftButton);
        const QList<QWidget*> vPalette = pUI->GetPanelWidgets();
        if (vPalette.isEmpty()) {
            return nullptr;
        }
        QPushButton* pRow = FindButton(vPalette.back(), QStringLiteral("Make Pattern"));
        if (pRow == nullptr || !pRow->isEnabled()) {
            return nullptr;
        }
        QTest::mouseClick(pRow, Qt::LeftButton);
        return std::dynamic_pointer_cast<fc::MakePatternTool>(m_pManager->GetActiveTool());
    }

    std::shared_ptr<fc::MakePatternToolUI> ActiveUI() const
    {
        for (const auto& p : m_pContext->GetToolManagerInputHandler()->GetActiveToolUIs()) {
            if (auto pUI = std::dynamic_pointer_cast<fc::MakePatternToolUI>(p)) {
                return pUI;
            }
        }
        return nullptr;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pCube;
};

TEST_F(MakePatternWindowTest, ThePaletteToolUpdatesAcceptsAClosedPatternAndCtrlZRemovesIt)
{
    REQUIRE_DISPLAY();
    Prepare();
    AddCube();
    const std::map<int32_t, std::string> before = State();
    ReadViewFrame();

    const auto pTool = StartFromPalette();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetTarget(), m_pCube);
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    QWidget* pProperties = pUI->GetToolPropertiesWidget();
    ASSERT_NE(pProperties, nullptr);
    QStringList vTitles;
    for (fcStandardToolProperties* pPanel : pProperties->findChildren<fcStandardToolProperties*>()) {
        vTitles << pPanel->GetHeader()->title();
    }
    EXPECT_EQ(vTitles, (QStringList{"Make Pattern", "Gradient"}));
    QPushButton* pUpdate = FindButton(pProperties, QStringLiteral("Update"));
    QPushButton* pAccept = FindButton(pProperties, QStringLiteral("AcceptButton"));
    ASSERT_NE(pUpdate, nullptr);
    ASSERT_NE(pAccept, nullptr);
    ASSERT_NE(FindButton(pProperties, QStringLiteral("CancelButton")), nullptr);

    // The view draws the preview: nothing is computed before Update.
    ReadViewFrame();
    const auto pRenderer = std::dynamic_pointer_cast<fc::MakePatternToolRenderer>(
        m_pContext->GetSceneRenderer()->GetToolRenderer(pTool));
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_FALSE(pRenderer->DrewResult());
    EXPECT_GT(pTool->GetPattern()->GetPreviewCount(), 0);
    EXPECT_EQ(pTool->GetPattern()->GetResultCount(), 0);

    QTest::mouseClick(pUpdate, Qt::LeftButton);
    EXPECT_EQ(pTool->GetPattern()->GetResultCount(), 1);
    EXPECT_EQ(State(), before) << "nothing reaches the scene before accept";
    ReadViewFrame();
    EXPECT_TRUE(pRenderer->DrewResult());
    EXPECT_EQ(pRenderer->GetCachedResult(), pTool->GetResult());

    QTest::mouseClick(pAccept, Qt::LeftButton);
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    EXPECT_EQ(pTool->GetPattern()->GetResultCount(), 1) << "accept reused what Update computed";
    ASSERT_EQ(m_pScene->GetObjects().size(), 2u);
    const auto pPattern = std::dynamic_pointer_cast<fc::MeshSO>(m_pScene->FindObjectByName(L"Cube (pattern)"));
    ASSERT_NE(pPattern, nullptr);
    EXPECT_GT(pPattern->GetSurface()->GetMesh()->GetTriangleCount(), 0u);
    EXPECT_EQ(pPattern->GetSurface()->GetMesh()->CountOpenEdges(), 0u);
    EXPECT_TRUE(pPattern->IsVisible());
    EXPECT_FALSE(m_pCube->IsVisible());

    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(m_pScene->GetObjects().size(), 1u);
    EXPECT_EQ(m_pScene->FindObjectByName(L"Cube (pattern)"), nullptr);
    EXPECT_EQ(State(), before);
}

TEST_F(MakePatternWindowTest, GizmosFollowThePatternAndTheGradientAndADragMovesTheOverlayFirst)
{
    REQUIRE_DISPLAY();
    Prepare();
    AddCube();
    const auto pTool = StartFromPalette();
    ASSERT_NE(pTool, nullptr);
    const auto pUI = ActiveUI();
    ASSERT_NE(pUI, nullptr);
    const std::shared_ptr<fc::WidgetSet> pWidgets = pUI->GetWidgetSet();
    fc::ToolParameterSet& set = *pTool->GetParameterSet();

    // Tiled Tubes (the default) moves with the pattern gizmo; Edges does not.
    ASSERT_NE(pUI->GetPatternGizmo(), nullptr);
    EXPECT_TRUE(pWidgets->HasWidget(pUI->GetPatternGizmo()));
    set.SetIntValue(fc::MakePatternTool::kPattern, xgm::MakePattern::Edges);
    EXPECT_FALSE(pWidgets->HasWidget(pUI->GetPatternGizmo()));
    set.SetIntValue(fc::MakePatternTool::kPattern, xgm::MakePattern::Lattice);
    EXPECT_TRUE(pWidgets->HasWidget(pUI->GetPatternGizmo()));
    set.SetIntValue(fc::MakePatternTool::kPattern, xgm::MakePattern::Edges);
    EXPECT_FALSE(pWidgets->HasWidget(pUI->GetPatternGizmo()));

    // "No Gradient": no end-point gizmo, no overlay.
    ReadViewFrame();
    const auto pRenderer = std::dynamic_pointer_cast<fc::MakePatternToolRenderer>(
        m_pContext->GetSceneRenderer()->GetToolRenderer(pTool));
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_EQ(pUI->GetGradientGizmo(0), nullptr);
    EXPECT_EQ(pUI->GetGradientGizmo(1), nullptr);
    EXPECT_FALSE(pRenderer->DrewGradient());
    for (int nGradient : {fc::MakePatternTool::LineGradient, fc::MakePatternTool::SphereGradient}) {
        SCOPED_TRACE(nGradient);
        set.SetIntValue(fc::MakePatternTool::kDimensionGradient, nGradient);
        for (int i = 0; i < 2; ++i) {
            ASSERT_NE(pUI->GetGradientGizmo(i), nullptr);
            EXPECT_TRUE(pWidgets->HasWidget(pUI->GetGradientGizmo(i)));
        }
        ReadViewFrame();
        EXPECT_TRUE(pRenderer->DrewGradient());
    }

    // A drag of the end point: the field (and the overlay drawn from it)
    // moves at once, the parameter at the release.
    const std::shared_ptr<fc::ActionHistory> pHistory = m_pContext->GetActionHistory();
    const Wm4::Vector3f vStart = pTool->GetGradientPosition(1);
    EXPECT_EQ(vStart, Wm4::Vector3f(8, 0, 0));
    const auto pEnd = pUI->GetGradientEndpoint(1);
    ASSERT_NE(pEnd, nullptr);
    const Wm4::Vector3f vDragged(8, 4, 2);
    pEnd->ITransformable_SetOrigin(vDragged);
    EXPECT_EQ(pTool->GetGradientField()->GetFrame(1).GetOrigin(), vDragged);
    EXPECT_EQ(pTool->GetGradientPosition(1), vStart);
    ReadViewFrame();
    EXPECT_TRUE(pRenderer->DrewGradient());
    pEnd->ITransformable_EndInteraction();
    EXPECT_EQ(pTool->GetGradientPosition(1), vDragged);
    // The gizmos were made again for the new end point.
    ASSERT_NE(pUI->GetGradientGizmo(1), nullptr);
    EXPECT_TRUE(pWidgets->HasWidget(pUI->GetGradientGizmo(1)));
    ReadViewFrame();
    // The release is one undo step.
    pHistory->Undo(false);
    EXPECT_EQ(pTool->GetGradientPosition(1), vStart);
    EXPECT_EQ(pTool->GetGradientField()->GetFrame(1).GetOrigin(), vStart);
    pHistory->Redo(false);
    EXPECT_EQ(pTool->GetGradientPosition(1), vDragged);
    EXPECT_EQ(pTool->GetGradientField()->GetFrame(1).GetOrigin(), vDragged);

    set.SetIntValue(fc::MakePatternTool::kDimensionGradient, fc::MakePatternTool::NoGradient);
    EXPECT_EQ(pUI->GetGradientGizmo(0), nullptr);
    EXPECT_EQ(pUI->GetGradientGizmo(1), nullptr);
    m_pManager->CancelActiveTool();
}

// The progress window while it is shown, or null.
fc::QThreadedProgressMonitor* ShownProgressWindow()
{
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        if (auto* pMonitor = qobject_cast<fc::QThreadedProgressMonitor*>(pWidget)) {
            if (pMonitor->isVisible() && pMonitor->IsRunning()) {
                return pMonitor;
            }
        }
    }
    return nullptr;
}

TEST_F(MakePatternWindowTest, CancelInTheProgressWindowOfAMillionTrianglePatternLeavesSceneAndHistoryAsTheyWere)
{
    REQUIRE_DISPLAY();
    Prepare();
    // Made in memory: reading a million-triangle file is not the point here.
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 20.0f;
    sphere.m_nStacks = 501;
    sphere.m_nSlices = 1000;
    sphere.Generate(*pMesh);
    const std::shared_ptr<fc::MeshSO> pSphere = AddSelectedMesh(pMesh);
    ASSERT_EQ(pSphere->GetSurface()->GetMesh()->GetTriangleCount(), 1000000u);
    m_pScene->ClearSelection();
    m_pScene->SelectObject(pSphere, false, false);
    const std::shared_ptr<fc::ActionHistory> pHistory = m_pContext->GetActionHistory();
    pHistory->PushInteractionGuard();
    const std::map<int32_t, std::string> before = State();

    const auto pTool = StartFromPalette();
    ASSERT_NE(pTool, nullptr);
    ReadViewFrame();
    const uint32_t nPosition = pHistory->GetPosition();
    const uint32_t nSize = pHistory->GetSize();

    bool bPressed = false;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        fc::QThreadedProgressMonitor* pMonitor = ShownProgressWindow();
        if (bPressed || pMonitor == nullptr) {
            return;
        }
        for (QPushButton* pButton : pMonitor->findChildren<QPushButton*>()) {
            if (pButton->text() == QStringLiteral("Cancel") && pButton->isVisible()) {
                QTest::mouseClick(pButton, Qt::LeftButton);
                bPressed = true;
            }
        }
    });
    watcher.start();
    QPushButton* pUpdate = FindButton(fc::UIManager::GetInstance()->GetToolPropertiesWidget(), QStringLiteral("Update"));
    ASSERT_NE(pUpdate, nullptr);
    QTest::mouseClick(pUpdate, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bPressed && !m_pManager->IsExecutionLocked(); }, 120000));
    watcher.stop();
    ASSERT_TRUE(bPressed) << "the progress window showed with a Cancel button";
    EXPECT_FALSE(pTool->GetPattern()->IsResultValid());
    EXPECT_TRUE(pTool->GetPattern()->IsComputeCancelled());

    EXPECT_EQ(State(), before);
    EXPECT_EQ(pHistory->GetPosition(), nPosition);
    EXPECT_EQ(pHistory->GetSize(), nSize);
    EXPECT_EQ(m_pManager->GetActiveTool(), pTool);
    ReadViewFrame();
    EXPECT_TRUE(pTool->GetPattern()->IsComputeCancelled()) << "drawing does not start the stopped job again";
    m_pManager->CancelActiveTool();
    EXPECT_EQ(State(), before);
}

}  // namespace
