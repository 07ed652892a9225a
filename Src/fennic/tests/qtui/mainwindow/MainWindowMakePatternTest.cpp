// The make-pattern tool in the real main window: the Edit palette's "Make
// Pattern" on a 12-triangle cube shows the "Make Pattern" and "Gradient"
// sections with the Update button; the view draws the preview until Update
// computes the pattern; Accept adds a closed "Cube (pattern)" beside the
// hidden cube and Ctrl+Z removes it. The tool's gizmos: the pattern gizmo
// only for the tiled and lattice patterns, the two end-point gizmos only
// with a gradient, and an end point dragged moves the gradient's overlay at
// once and its parameter at the release, as one undo step. On a
// 1M-triangle sphere Update computes behind the progress window, whose
// Cancel leaves scene and history as they were. Tiled tubes taken out of a
// coarse block they cover only in part leave the whole block less the tubes,
// facing out; tubes that take the whole of a box leave nothing and say so.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "EditTools/MakePatternTool.h"
#include "Fields/ITwoPointRampField.h"
#include "Operators/MakePattern.h"
#include "ShellTestKit.h"
#include "base/SpatialGraph.h"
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

// A coarse block (12 triangles) and the panel's values of Make Pattern's
// default Tiled Tubes, taken out of the block (scene units; 0 keeps the
// default).
struct TubesInABlock
{
    const char* pName;
    Wm4::Vector3f vSize;
    float fDimension;
    float fSpacing;
    float fGridScale;
    float fMeshScale;
    // The tubes take the whole block: nothing is left to make.
    bool bNothingLeft;
};

void PrintTo(const TubesInABlock& row, std::ostream* pOut)
{
    *pOut << row.pName;
}

class MakePatternBlockWindowTest : public MakePatternWindowTest, public ::testing::WithParamInterface<TubesInABlock>
{
};

// From the Edit palette, the panel's values typed in, Update, Accept. A block
// wider than the tubes' rows reach: one thin tube along the top of a thick
// block (the tool-sequence fuzzer's, whose pattern came out as that tube's
// inside in the block, turned over: a void of volume -0.047), one thicker
// one, which left a strip of the block round it. The pattern is the whole
// block less the tubes, closed, facing out, and Ctrl+Z takes it away. A box
// the tubes take whole leaves nothing: the tool says so and adds nothing (a
// pattern of 155 open triangles around the box was added).
TEST_P(MakePatternBlockWindowTest, TubesTakenOutOfABlockLeaveTheBlockLessTheTubesOrSayNothingIsLeft)
{
    REQUIRE_DISPLAY();
    const TubesInABlock& row = GetParam();
    Prepare();
    auto pBlock = fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), row.vSize);
    m_pScene->AddSceneObject(pBlock, false);
    m_pScene->SetObjectName(pBlock, L"Block", true);
    m_pScene->ClearSelection();
    m_pScene->SelectObject(pBlock, false, false);
    m_pContext->GetActionHistory()->PushInteractionGuard();
    auto pBoxes = std::make_shared<fc::test::RecordingErrorBoxes>();
    m_pContext->GetToolManagerInputHandler()->SetErrorBoxes(pBoxes);
    const std::map<int32_t, std::string> before = State();

    const auto pTool = StartFromPalette();
    ASSERT_NE(pTool, nullptr);
    fc::ToolParameterSet& set = *pTool->GetParameterSet();
    const float fToWorld = static_cast<float>(m_pManager->GetSceneToWorldScale());
    if (row.fDimension > 0.0f) {
        set.SetFloatValue(fc::MakePatternTool::kDimension1, row.fDimension * fToWorld);
    }
    if (row.fSpacing > 0.0f) {
        set.SetFloatValue(fc::MakePatternTool::kSpacing1, row.fSpacing * fToWorld);
    }
    set.SetFloatValue(fc::MakePatternTool::kGridResolutionScale, row.fGridScale);
    set.SetFloatValue(fc::MakePatternTool::kMeshResolutionScale, row.fMeshScale);
    const xgm::MakePattern& pattern = *pTool->GetPattern();
    ASSERT_EQ(pattern.GetPatternType(), xgm::MakePattern::TiledTubes);
    ASSERT_EQ(pattern.GetCompositionMode(), xgm::MakePattern::Subtract);
    const float fDimension = pattern.GetDimension();
    QWidget* pProperties = fc::UIManager::GetInstance()->GetToolPropertiesWidget();
    ASSERT_NE(pProperties, nullptr);
    QPushButton* pUpdate = FindButton(pProperties, QStringLiteral("Update"));
    QPushButton* pAccept = FindButton(pProperties, QStringLiteral("AcceptButton"));
    ASSERT_NE(pUpdate, nullptr);
    ASSERT_NE(pAccept, nullptr);
    QTest::mouseClick(pUpdate, Qt::LeftButton);
    const size_t nTubes = pattern.GetGraph()->GetEdgeCount();
    QTest::mouseClick(pAccept, Qt::LeftButton);
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);

    const auto pPattern = std::dynamic_pointer_cast<fc::MeshSO>(m_pScene->FindObjectByName(L"Block (pattern)"));
    if (row.bNothingLeft) {
        EXPECT_EQ(pPattern, nullptr);
        EXPECT_EQ(m_pScene->GetObjects().size(), 1u);
        EXPECT_EQ(pBoxes->vShown.size(), 1u) << "the tool says it made nothing";
        EXPECT_EQ(State(), before);
        return;
    }
    ASSERT_NE(pPattern, nullptr);
    EXPECT_TRUE(pBoxes->vShown.empty());
    const xgm::VFTriangleMesh& mesh = *pPattern->GetSurface()->GetMesh();
    ASSERT_GT(mesh.GetTriangleCount(), 0u);
    EXPECT_EQ(mesh.CountOpenEdges(), 0u);
    // The block less every tube's whole section over its height, less a
    // quarter round of four mesh cells along the block's edges (the grids'
    // rounding and the smoothing), and at most the block.
    const double dBlock = double(row.vSize.X()) * row.vSize.Y() * row.vSize.Z();
    const double dSection = 3.14159265358979 * 0.25 * fDimension * fDimension;
    const double fCell = fDimension * 0.2 / row.fGridScale / row.fMeshScale;
    const double dEdges = 4.0 * (double(row.vSize.X()) + row.vSize.Y() + row.vSize.Z());
    const double dLeast =
        dBlock - double(nTubes) * dSection * row.vSize.Z() - dEdges * (1.0 - 3.14159265358979 / 4.0) * 16.0 * fCell * fCell;
    const double dVolume = fc::test::SignedVolume(mesh);
    EXPECT_GT(dVolume, dLeast) << "the block less the tubes, facing out";
    EXPECT_LT(dVolume, dBlock);
    Wm4::AxisAlignedBox3f box;
    mesh.GetBounds(box);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(box.Min[k], 0.0, 3.0 * fCell) << k;
        EXPECT_NEAR(box.Max[k], row.vSize[k], 3.0 * fCell) << k;
    }
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(m_pScene->FindObjectByName(L"Block (pattern)"), nullptr);
    EXPECT_EQ(State(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, MakePatternBlockWindowTest,
    ::testing::Values(TubesInABlock{"thin_tube_along_a_thick_block", Wm4::Vector3f(8, 6, 5), 0.5f, 0.0f, 1.78633f,
                                    0.347016f, false},
                      TubesInABlock{"tube_along_a_thick_block", Wm4::Vector3f(8, 6, 5), 1.0f, 0.0f, 1.0f, 1.0f, false},
                      TubesInABlock{"tubes_taking_a_whole_box", Wm4::Vector3f(2, 1, 0.5f), 0.0f, 0.62673f, 1.0f, 1.0f,
                                    true}),
    [](const ::testing::TestParamInfo<TubesInABlock>& info) { return std::string(info.param.pName); });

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
