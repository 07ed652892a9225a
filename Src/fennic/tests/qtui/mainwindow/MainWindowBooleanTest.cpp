// The boolean tool in the real main window: the builder the window registers
// at start-up, the Boolean Difference command on two selected cubes with the
// boolean panel it shows, Accept, and Undo by its key; the union's preview
// colours where the cubes stand; and the user's path on a coarse CAD file
// (two overlapping 12-triangle cubes in one STL, Separate Shells, an Edit
// palette button, Accept, Ctrl+Z) for all three operations; and the same path
// on the coarse solids users brought with their exact results (cones with a
// rod turned through them or in a low-poly sphere) and on a box crossed by an
// open sheet; and two cubes apart, which every operation refuses as it
// starts, still shown while the tool is open and after it ends.

#include <gtest/gtest.h>

#include <QGLWidget>
#include <QGraphicsItem>
#include <QKeySequence>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <GL/gl.h>

#include <QPushButton>

#include "BackBufferTestUtil.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolRegistry.h"
#include "EditTools/BooleanTool.h"
#include "Operators/MeshBoolean.h"
#include "SceneGraph/Camera.h"
#include "BooleanPairFile.h"
#include "BooleanSolids.h"
#include "BooleanUserPairs.h"
#include "UserModelMeshes.h"
#include "FileCommandTestUtil.h"
#include "ShellTestKit.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "qtui/UIManager.h"
#include "qtui/dialogs/QThreadedProgressMonitor.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/panels/QObjectItemWidget.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/panels/QSceneGraphWidget.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace {

using fc::test::KeepBackBuffer;
using fc::MainWindow;

// The pixels in the hue of the preview's part of A, (0.7, 0.7, 1.0) shaded:
// blue well above red and green. The scene draws mesh objects in white and
// the background and grid in greys.
size_t BluePixels(const std::vector<unsigned char>& v)
{
    size_t n = 0;
    for (size_t k = 0; k + 3 < v.size(); k += 4) {
        if (int(v[k + 2]) > int(v[k]) + 30 && int(v[k + 2]) > int(v[k + 1]) + 30) {
            ++n;
        }
    }
    return n;
}

class BooleanWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    void Draw() { Window()->GetGraphicsView()->viewport()->repaint(); }

    // The 3D drawing alone (the widgets laid over the view hidden), read back.
    std::vector<unsigned char> Frame()
    {
        for (QGraphicsItem* pItem : Window()->GetGraphicsViewScene()->items()) {
            pItem->hide();
        }
        QGLWidget* pWidget = Window()->GetGraphicsView()->GetGLWidget();
        KeepBackBuffer(pWidget);
        Window()->Invalidate3DView();
        Draw();
        pWidget->makeCurrent();
        std::vector<unsigned char> v(static_cast<size_t>(pWidget->width()) * pWidget->height() * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, pWidget->width(), pWidget->height(), GL_RGBA, GL_UNSIGNED_BYTE, v.data());
        return v;
    }

    // Two unit cubes offset by half along x, both selected (A first), one
    // undo step.
    void Prepare()
    {
        MainWindow* pWindow = Window();
        ShowForEditing(false);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pA = fc::test::MakeGridBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1), 16);
        m_pB = fc::test::MakeGridBoxObject(Wm4::Vector3f(0.5f, 0, 0), Wm4::Vector3f(1.5f, 1, 1), 16);
        m_pScene->AddSceneObject(m_pA, false);
        m_pScene->AddSceneObject(m_pB, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pA, false, false);
        m_pScene->SelectObject(m_pB, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pA, m_pB;
};

TEST_F(BooleanWindowTest, DifferenceShowsThePanelAcceptLeavesOneObjectAndUndoBringsBothBack)
{
    REQUIRE_DISPLAY();
    Prepare();
    EXPECT_NE(std::dynamic_pointer_cast<fc::BooleanToolBuilder>(
                  m_pManager->GetToolRegistry()->FindBuilder(fc::BooleanTool::TypeID)),
              nullptr);
    const std::map<int32_t, std::string> before = fc::test::ObjectContentStates(*m_pScene);
    ASSERT_EQ(before.size(), 2u);
    // The scene draws the cubes in white.
    EXPECT_LT(BluePixels(Frame()), 100u);

    Window()->OnBeginBooleanDifference();
    const auto pTool = std::dynamic_pointer_cast<fc::BooleanTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetOperationType(), fc::IBoolean::Difference);
    EXPECT_EQ(pTool->GetObjectA(), m_pA);
    QWidget* pSection = fc::UIManager::GetInstance()->GetToolPropertiesWidget();
    ASSERT_NE(pSection, nullptr);
    const QList<fcStandardToolProperties*> vPanels = pSection->findChildren<fcStandardToolProperties*>();
    ASSERT_EQ(vPanels.size(), 1);
    EXPECT_EQ(vPanels[0]->GetHeader()->title(), QString("Difference"));
    // The tool holds both objects, so the scene does not draw them: what
    // shows where they stand is the tool's preview.
    EXPECT_GT(BluePixels(Frame()), 10000u);
    EXPECT_EQ(pTool->GetMeshBoolean()->GetLastResult(), xgm::MeshBoolean::Success);

    Window()->OnAccept();
    Draw();
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    ASSERT_EQ(m_pScene->GetObjects().size(), 1u);
    EXPECT_EQ(m_pScene->GetObjects().front(), m_pA);
    EXPECT_NEAR(fc::test::SignedVolume(*m_pA->GetSurface()->GetMesh()), 0.5, 1e-3);
    EXPECT_EQ(fc::UIManager::GetInstance()->GetToolPropertiesWidget(), nullptr);

    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(m_pScene->GetObjects().size(), 2u);
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), before);
}

TEST_F(BooleanWindowTest, TheUnionPreviewShowsALightBlueAndBOrangeOnlyWhereTheCubesStand)
{
    REQUIRE_DISPLAY();
    Prepare();
    // Moved back, so that the cubes leave most of the view around them.
    const std::shared_ptr<xgm::Camera> pCamera = m_pManager->GetCamera();
    ASSERT_NE(pCamera, nullptr);
    pCamera->Zoom(-2.0f * (pCamera->GetEye() - pCamera->GetTarget()).Length());
    Window()->OnBeginBooleanUnion();
    const auto pTool = std::dynamic_pointer_cast<fc::BooleanTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetOperationType(), fc::IBoolean::Union);
    const std::vector<unsigned char> v = Frame();
    ASSERT_EQ(pTool->GetMeshBoolean()->GetLastResult(), xgm::MeshBoolean::Success);

    // The screen rectangle of the two cubes' corners, widened by two pixels
    // for the edges' smoothing.
    float fMinX = 1e9f, fMinY = 1e9f, fMaxX = -1e9f, fMaxY = -1e9f;
    for (int i = 0; i < 8; ++i) {
        const Wm4::Vector3f vCorner((i & 1) != 0 ? 1.5f : 0.0f, (i & 2) != 0 ? 1.0f : 0.0f, (i & 4) != 0 ? 1.0f : 0.0f);
        Wm4::Vector2f vScreen;
        pCamera->WorldToScreen(vCorner, vScreen);
        fMinX = std::min(fMinX, vScreen[0] - 2.0f);
        fMinY = std::min(fMinY, vScreen[1] - 2.0f);
        fMaxX = std::max(fMaxX, vScreen[0] + 2.0f);
        fMaxY = std::max(fMaxY, vScreen[1] + 2.0f);
    }
    const int nWidth = Window()->GetGraphicsView()->GetGLWidget()->width();
    const int nHeight = Window()->GetGraphicsView()->GetGLWidget()->height();
    ASSERT_LT((fMaxX - fMinX) * (fMaxY - fMinY), 0.5f * static_cast<float>(nWidth * nHeight));
    size_t nBlueIn = 0, nOrangeIn = 0, nOutside = 0;
    for (size_t k = 0; k + 3 < v.size(); k += 4) {
        const int r = v[k], g = v[k + 1], b = v[k + 2];
        const bool bBlue = b > r + 30 && b > g + 30;
        const bool bOrange = r > g + 30 && g > b + 30;
        if (!bBlue && !bOrange) {
            continue;
        }
        const float x = static_cast<float>((k / 4) % static_cast<size_t>(nWidth)) + 0.5f;
        const float y = static_cast<float>((k / 4) / static_cast<size_t>(nWidth)) + 0.5f;
        if (x < fMinX || x > fMaxX || y < fMinY || y > fMaxY) {
            ++nOutside;
        } else if (bBlue) {
            ++nBlueIn;
        } else {
            ++nOrangeIn;
        }
    }
    EXPECT_GT(nBlueIn, 1000u);
    EXPECT_GT(nOrangeIn, 1000u);
    EXPECT_EQ(nOutside, 0u);
    m_pManager->CancelActiveTool();
}

TEST_F(BooleanWindowTest, WithThreeObjectsSelectedTheCommandStartsNothing)
{
    REQUIRE_DISPLAY();
    Prepare();
    auto pThird = fc::test::MakeGridBoxObject(Wm4::Vector3f(3, 0, 0), Wm4::Vector3f(4, 1, 1), 1);
    m_pScene->AddSceneObject(pThird, false);
    m_pScene->SelectObject(pThird, false, false);
    const std::map<int32_t, std::string> before = fc::test::ObjectContentStates(*m_pScene);
    Window()->OnBeginBooleanDifference();
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), before);
}

// ---- coarse cubes from one STL, as a user brings them ----------------------------------------

struct CoarseCase
{
    const char* pName;
    const char* pButton;
    double dVolume;
    // The second cube's corners (the first is 0-10 on every axis).
    float vSecond[6] = {5, 5, 5, 15, 15, 15};
    // The share of lit pixels the preview and the result have in common.
    // Where the cubes share face planes, the result's long triangles that
    // reach the box's edges are shaded with the edge's averaged normals, so
    // a few more of its flat faces' pixels fall below the lit threshold
    // than the preview's do (about 0.93-0.95 of the pixels agree).
    double dMinOverlap = 0.95;
};

class CoarseBooleanWindowTest : public fc::test::WindowTest, public ::testing::WithParamInterface<CoarseCase>
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    // Opens the STL as a user starts with it, its one object selected.
    void OpenSelected(const QString& sPath)
    {
        MainWindow* pWindow = Window();
        pWindow->BuildFullMenuBar();
        ShowAndActivate();
        fc::UIManager::GetInstance()->RegisterStandardToolPanels();
        fc::UIManager::GetInstance()->EnableUI();
        const std::shared_ptr<fc::SceneUIContext> pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(pContext, nullptr);
        const std::shared_ptr<fc::Scene> pScene = pContext->GetScene();
        ASSERT_EQ(pWindow->OpenFileAtStartup(sPath, false), 1);
        ASSERT_EQ(pScene->GetObjects().size(), 1u);
        pScene->ClearSelection();
        pScene->SelectObject(pScene->GetObjects().front(), false, false);
    }

    // Opens the STL as a user starts with it, separates its two shells
    // (Shift+Y) and selects both, as the boolean's palette buttons want them;
    // the view is drawn once, so that what drawing brings up to date is so.
    void OpenAndSeparateBoth(const QString& sPath)
    {
        ASSERT_NO_FATAL_FAILURE(OpenSelected(sPath));
        const std::shared_ptr<fc::SceneUIContext> pContext = Window()->GetSceneUIContext();
        const std::shared_ptr<fc::Scene> pScene = pContext->GetScene();
        QTest::keyClick(Window(), Qt::Key_Y, Qt::ShiftModifier);
        QApplication::processEvents();
        ASSERT_EQ(pScene->GetObjects().size(), 2u);
        pScene->ClearSelection();
        for (const auto& pObject : pScene->GetObjects()) {
            pScene->SelectObject(pObject, false, false);
        }
        pContext->GetActionHistory()->PushInteractionGuard();
        QApplication::processEvents();
        ReadViewFrame();
    }

    // OpenAndSeparateBoth, with the tool's boxes recorded and the scene's
    // objects as they were kept for the checks.
    void StartOnSeparatedShells(const QString& sPath)
    {
        ASSERT_NO_FATAL_FAILURE(OpenAndSeparateBoth(sPath));
        WatchTheScene();
    }

    // The tool's boxes recorded from now on, and the scene's objects as they
    // are now kept for the checks.
    void WatchTheScene()
    {
        const std::shared_ptr<fc::SceneUIContext> pContext = Window()->GetSceneUIContext();
        m_pBoxes = std::make_shared<fc::test::RecordingErrorBoxes>();
        pContext->GetToolManagerInputHandler()->SetErrorBoxes(m_pBoxes);
        m_pManager = pContext->GetToolManager();
        m_pScene = pContext->GetScene();
        m_Before = fc::test::ObjectContentStates(*m_pScene);
        // The file's millimetres are shown in scene units: volumes are
        // compared as fractions of the first object's.
        m_dFirstVolume = fc::test::SignedVolume(
            *std::dynamic_pointer_cast<fc::MeshSO>(m_pScene->GetObjects().front())->GetSurface()->GetMesh());
    }

    // Edit > Boolean Union on the separated shells, its preview drawn.
    void StartUnionPreview(std::shared_ptr<fc::BooleanTool>& pTool)
    {
        QPushButton* pButton = EditPaletteButton(QStringLiteral("Boolean Union"));
        ASSERT_NE(pButton, nullptr);
        QTest::mouseClick(pButton, Qt::LeftButton);
        QApplication::processEvents();
        pTool = std::dynamic_pointer_cast<fc::BooleanTool>(m_pManager->GetActiveTool());
        ASSERT_NE(pTool, nullptr);
        ReadViewFrame();
        ASSERT_EQ(pTool->GetMeshBoolean()->GetLastResult(), xgm::MeshBoolean::Success) << "the preview is drawn";
    }

    // The progress window of the job running now, if its status holds the
    // text (any running one for an empty text).
    static fc::QThreadedProgressMonitor* RunningProgress(const QString& sStatus = QString())
    {
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            auto* pMonitor = qobject_cast<fc::QThreadedProgressMonitor*>(pWidget);
            if (pMonitor != nullptr && pMonitor->IsRunning() &&
                (sStatus.isEmpty() || pMonitor->GetStatusText().contains(sStatus))) {
                return pMonitor;
            }
        }
        return nullptr;
    }

    // After Accept on the two 10 mm cubes overlapping by 5 on each axis: the
    // union was applied without a box (1875 thousandths of a cube), the tool
    // closed, and one Ctrl+Z gives both cubes back.
    void ExpectTheUnionAppliedAndOneUndoRestoringBoth()
    {
        EXPECT_TRUE(m_pBoxes->vShown.empty()) << m_pBoxes->vShown.front();
        EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
        ASSERT_EQ(m_pScene->GetObjects().size(), 1u);
        const auto pResult = std::dynamic_pointer_cast<fc::MeshSO>(m_pScene->GetObjects().front());
        ASSERT_NE(pResult, nullptr);
        EXPECT_NEAR(fc::test::SignedVolume(*pResult->GetSurface()->GetMesh()) / m_dFirstVolume * 1000.0, 1875.0,
                    0.005 * 1875.0);
        QTest::keySequence(Window(), QKeySequence::Undo);
        QApplication::processEvents();
        EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), m_Before) << "one Ctrl+Z gives both cubes back";
    }

    // The union of the two 10 mm cubes overlapping by 5 on each axis, its
    // preview drawn, then Accept with `interrupt` done once while a progress
    // window says `sStatus`: nothing is applied and the tool stays open;
    // Accept again applies the union, and one Ctrl+Z gives both cubes back.
    void ExpectAnInterruptedAcceptAppliesNothing(const QString& sStatus,
                                                 const std::function<void(fc::QThreadedProgressMonitor*)>& interrupt)
    {
        const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/two_cubes.stl");
        fc::test::WriteBoxesSTL(sPath, {{0, 0, 0, 10, 10, 10}, {5, 5, 5, 15, 15, 15}});
        ASSERT_NO_FATAL_FAILURE(StartOnSeparatedShells(sPath));
        MainWindow* pWindow = Window();
        std::shared_ptr<fc::BooleanTool> pTool;
        ASSERT_NO_FATAL_FAILURE(StartUnionPreview(pTool));
        {
            fc::test::LookInsideTheRun run([&] { return RunningProgress(sStatus) != nullptr; },
                                           [&] { interrupt(RunningProgress(sStatus)); });
            pWindow->OnAccept();
            QApplication::processEvents();
            ASSERT_TRUE(run.Seen()) << "interrupted while the progress said " << sStatus.toStdString();
        }
        EXPECT_TRUE(m_pBoxes->vShown.empty()) << m_pBoxes->vShown.front();
        EXPECT_EQ(m_pManager->GetActiveTool(), pTool) << "the tool stays open";
        EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), m_Before) << "nothing is applied";

        pWindow->OnAccept();
        QApplication::processEvents();
        ExpectTheUnionAppliedAndOneUndoRestoringBoth();
    }

    std::shared_ptr<fc::test::RecordingErrorBoxes> m_pBoxes;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::map<int32_t, std::string> m_Before;
    double m_dFirstVolume = 0.0;
};

// Pixels of the preview's two parts: A's light blue and B's orange, told by
// their hue at any shading (the view's lighting draws the sides turned from
// the light well below half brightness), apart from the grey background, the
// grid and the objects' own white.
std::vector<bool> PreviewMask(const std::vector<unsigned char>& v)
{
    std::vector<bool> vMask(v.size() / 4, false);
    for (size_t k = 0; k + 3 < v.size(); k += 4) {
        const int r = v[k], g = v[k + 1], b = v[k + 2];
        vMask[k / 4] = (b > r + 20 && b > g + 20) || (r > g + 25 && g > b + 25);
    }
    return vMask;
}

// Pixels of a mesh object drawn in white: grey, and not as the same view
// draws with the object hidden (the background and the grid behind it).
std::vector<bool> ObjectMask(const std::vector<unsigned char>& v, const std::vector<unsigned char>& vWithout)
{
    std::vector<bool> vMask(v.size() / 4, false);
    for (size_t k = 0; k + 3 < v.size() && k + 3 < vWithout.size(); k += 4) {
        const int r = v[k], g = v[k + 1], b = v[k + 2];
        const int nChange = std::max({std::abs(r - vWithout[k]), std::abs(g - vWithout[k + 1]),
                                      std::abs(b - vWithout[k + 2])});
        vMask[k / 4] = std::max({r, g, b}) - std::min({r, g, b}) < 30 && nChange > 16;
    }
    return vMask;
}

TEST_P(CoarseBooleanWindowTest, SeparatedShellsGiveTheExactResultThePreviewShowsAndCtrlZRestoresThem)
{
    REQUIRE_DISPLAY();
    const CoarseCase c = GetParam();
    const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/two_cubes.stl");
    const float* q = c.vSecond;
    fc::test::WriteBoxesSTL(sPath, {{0, 0, 0, 10, 10, 10}, {q[0], q[1], q[2], q[3], q[4], q[5]}});
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    ShowAndActivate();
    fc::UIManager::GetInstance()->RegisterStandardToolPanels();
    fc::UIManager::GetInstance()->EnableUI();
    const std::shared_ptr<fc::SceneUIContext> pContext = pWindow->GetSceneUIContext();
    ASSERT_NE(pContext, nullptr);
    const std::shared_ptr<fc::ToolManager> pManager = pContext->GetToolManager();
    const std::shared_ptr<fc::Scene> pScene = pContext->GetScene();
    ASSERT_EQ(pWindow->OpenFileAtStartup(sPath, false), 1);
    ASSERT_EQ(pScene->GetObjects().size(), 1u);

    // Separate Shells (Shift+Y) on the one object the file gave.
    pScene->ClearSelection();
    pScene->SelectObject(pScene->GetObjects().front(), false, false);
    QTest::keyClick(Window(), Qt::Key_Y, Qt::ShiftModifier);
    QApplication::processEvents();
    ASSERT_EQ(pScene->GetObjects().size(), 2u);
    auto pA = std::dynamic_pointer_cast<fc::MeshSO>(pScene->GetObjects()[0]);
    auto pB = std::dynamic_pointer_cast<fc::MeshSO>(pScene->GetObjects()[1]);
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    EXPECT_EQ(pA->GetSurface()->GetMesh()->GetTriangleCount(), 12u);
    EXPECT_EQ(pB->GetSurface()->GetMesh()->GetTriangleCount(), 12u);
    pScene->ClearSelection();
    pScene->SelectObject(pA, false, false);
    pScene->SelectObject(pB, false, false);
    pContext->GetActionHistory()->PushInteractionGuard();
    QApplication::processEvents();
    // Drawn once, so that what drawing brings up to date is so before the tool.
    ReadViewFrame();
    const std::map<int32_t, std::string> before = fc::test::ObjectContentStates(*pScene);
    // The file's millimetres are shown in scene units: the volumes are
    // compared as fractions of a cube's (1000 mm^3).
    const double dCube = fc::test::SignedVolume(*pA->GetSurface()->GetMesh());
    ASSERT_GT(dCube, 0.0);

    QPushButton* pButton = EditPaletteButton(QString::fromLatin1(c.pButton));
    ASSERT_NE(pButton, nullptr) << c.pButton;
    ASSERT_TRUE(pButton->isEnabled()) << c.pButton;
    QTest::mouseClick(pButton, Qt::LeftButton);
    QApplication::processEvents();
    const auto pTool = std::dynamic_pointer_cast<fc::BooleanTool>(pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr) << c.pButton;
    const std::vector<unsigned char> vPreviewFrame = ReadViewFrame();
    const std::vector<bool> vPreview = PreviewMask(vPreviewFrame);
    ASSERT_EQ(pTool->GetMeshBoolean()->GetLastResult(), xgm::MeshBoolean::Success) << c.pName;

    pWindow->OnAccept();
    QApplication::processEvents();
    EXPECT_EQ(pManager->GetActiveTool(), nullptr);
    ASSERT_EQ(pScene->GetObjects().size(), 1u);
    ASSERT_EQ(pScene->GetObjects().front(), pA);
    const xgm::VFTriangleMesh& result = *pA->GetSurface()->GetMesh();
    EXPECT_NEAR(fc::test::SignedVolume(result) / dCube * 1000.0, c.dVolume, 0.01 * c.dVolume) << c.pName;
    EXPECT_TRUE(MeshUtils::IsClosed(result)) << c.pName;

    const std::vector<unsigned char> vResultFrame = ReadViewFrame();
    // The same view with the result hidden: the view draws a hidden object
    // see-through and tinted, or not at all, never in its own white.
    pA->SetVisible(false);
    const std::vector<unsigned char> vWithoutFrame = ReadViewFrame();
    pA->SetVisible(true);

    QTest::keySequence(Window(), QKeySequence::Undo);
    QApplication::processEvents();
    EXPECT_EQ(pScene->GetObjects().size(), 2u);
    EXPECT_EQ(fc::test::ObjectContentStates(*pScene), before) << c.pName;

    // The preview covers the view where the accepted result does.
    const std::vector<bool> vResult = ObjectMask(vResultFrame, vWithoutFrame);
    size_t nBoth = 0, nEither = 0;
    for (size_t k = 0; k < vResult.size() && k < vPreview.size(); ++k) {
        nBoth += vResult[k] && vPreview[k] ? 1 : 0;
        nEither += vResult[k] || vPreview[k] ? 1 : 0;
    }
    const size_t nPreview = static_cast<size_t>(std::count(vPreview.begin(), vPreview.end(), true));
    const size_t nResult = static_cast<size_t>(std::count(vResult.begin(), vResult.end(), true));
    ASSERT_GT(nEither, 1000u) << c.pName << ": " << nPreview << " preview and " << nResult << " result pixels";
    EXPECT_GT(static_cast<double>(nBoth) / static_cast<double>(nEither), c.dMinOverlap)
        << c.pName << ": " << nPreview << " preview and " << nResult << " result pixels";
}

INSTANTIATE_TEST_SUITE_P(Operations, CoarseBooleanWindowTest,
                         ::testing::Values(CoarseCase{"Union", "Boolean Union", 1875.0},
                                           CoarseCase{"Difference", "Boolean Difference", 875.0},
                                           CoarseCase{"Intersection", "Boolean Intersection", 125.0},
                                           // Offset on one axis only, so that the cubes share four face planes.
                                           CoarseCase{"UnionSharingFacePlanes", "Boolean Union", 1500.0,
                                                      {5, 0, 0, 15, 10, 10}, 0.9}),
                         [](const ::testing::TestParamInfo<CoarseCase>& info) { return info.param.pName; });

// A coarse plate laid on a coarse block in one STL, separated into two
// objects as a user does: their intersection is empty. Accept says so in the
// tool's box, and both objects stay as they were.
TEST_F(CoarseBooleanWindowTest, TheIntersectionOfAPlateLaidOnABlockSaysItIsEmptyAndChangesNothing)
{
    REQUIRE_DISPLAY();
    const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/touching_cubes.stl");
    fc::test::WriteBoxesSTL(sPath, {{0, 0, 0, 10, 10, 10}, {2, 3, 10, 8, 7, 11.5f}});
    ASSERT_NO_FATAL_FAILURE(StartOnSeparatedShells(sPath));
    MainWindow* pWindow = Window();

    QPushButton* pButton = EditPaletteButton(QStringLiteral("Boolean Intersection"));
    ASSERT_NE(pButton, nullptr);
    QTest::mouseClick(pButton, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(std::dynamic_pointer_cast<fc::BooleanTool>(m_pManager->GetActiveTool()), nullptr);
    pWindow->OnAccept();
    QApplication::processEvents();
    // Once when the preview could not be made, once more on Accept.
    const std::string sEmpty = "Boolean / The objects only touch: their intersection is empty. Nothing was changed.";
    EXPECT_EQ(m_pBoxes->vShown, (std::vector<std::string>{sEmpty, sEmpty}));
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    EXPECT_EQ(m_pScene->GetObjects().size(), 2u);
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), m_Before);
}

// Cancel in the progress window while Accept reduces the joined result (its
// last step): nothing is applied and the tool stays open; Accept again gives
// the union, and one Ctrl+Z brings both cubes back.
TEST_F(CoarseBooleanWindowTest, CancelWhileAcceptReducesTheResultAppliesNothing)
{
    REQUIRE_DISPLAY();
    ExpectAnInterruptedAcceptAppliesNothing(QStringLiteral("Reducing"), [](fc::QThreadedProgressMonitor* pMonitor) {
        QPushButton* pCancel = pMonitor->findChild<QPushButton*>();
        ASSERT_NE(pCancel, nullptr);
        pCancel->click();
    });
}

// Escape, pressed on the main window while Accept checks the joined result
// (after the reduction, the longest step on a dense mesh): the progress
// window still hears it, nothing is applied and the tool stays open; Accept
// again gives the union, and one Ctrl+Z brings both cubes back.
TEST_F(CoarseBooleanWindowTest, EscapeWhileAcceptChecksTheResultAppliesNothing)
{
    REQUIRE_DISPLAY();
    ExpectAnInterruptedAcceptAppliesNothing(QStringLiteral("Checking the result"),
                                            [this](fc::QThreadedProgressMonitor*) {
                                                QTest::keyClick(Window(), Qt::Key_Escape);
                                            });
}

// A dense sphere (radius 10 at the origin, 57,600 triangles, as a scan
// gives) and a coarse CAD box 5..15 about its surface, in one STL the user
// separates, then Boolean Union and Accept. Escape, pressed while the
// progress window says "Checking the result", stops the check where it is:
// little of the check's work begins after it (the workers' blocks under
// way), where the whole check runs hundreds of blocks. Nothing is applied
// and the tool stays open with its preview; Accept again applies the union,
// and one Ctrl+Z brings both objects back.
TEST_F(CoarseBooleanWindowTest, EscapeWhileAcceptChecksADenseSphereUnionStopsTheCheckThere)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh mesh;
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 10.0f;
    sphere.m_nStacks = 120;
    sphere.m_nSlices = 240;
    sphere.Generate(mesh);
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = mesh.AppendVertex(
            Wm4::Vector3f((i & 1) != 0 ? 15.0f : 5.0f, (i & 2) != 0 ? 15.0f : 5.0f, (i & 4) != 0 ? 15.0f : 5.0f));
    }
    for (const auto& f : {std::array<int, 4>{0, 2, 3, 1}, std::array<int, 4>{4, 5, 7, 6}, std::array<int, 4>{0, 1, 5, 4},
                          std::array<int, 4>{2, 6, 7, 3}, std::array<int, 4>{0, 4, 6, 2}, std::array<int, 4>{1, 3, 7, 5}}) {
        mesh.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
        mesh.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
    }
    const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/sphere_and_box.stl");
    fc::test::WriteMeshSTL(sPath, mesh);
    ASSERT_NO_FATAL_FAILURE(StartOnSeparatedShells(sPath));
    MainWindow* pWindow = Window();
    std::shared_ptr<fc::BooleanTool> pTool;
    ASSERT_NO_FATAL_FAILURE(StartUnionPreview(pTool));
    const xgm::MeshBoolean* pBoolean = pTool->GetMeshBoolean();

    uint64_t nAtEscape = 0;
    {
        fc::test::LookInsideTheRun run([&] { return RunningProgress(QStringLiteral("Checking the result")) != nullptr; },
                                       [&] {
                                           nAtEscape = pBoolean->GetCheckWorkDone();
                                           QTest::keyClick(Window(), Qt::Key_Escape);
                                       });
        pWindow->OnAccept();
        QApplication::processEvents();
        ASSERT_TRUE(run.Seen()) << "Escape was pressed while the progress said Checking the result";
    }
    const uint64_t nAfterEscape = pBoolean->GetCheckWorkDone() - nAtEscape;
    EXPECT_TRUE(m_pBoxes->vShown.empty()) << m_pBoxes->vShown.front();
    EXPECT_EQ(m_pManager->GetActiveTool(), pTool) << "the tool stays open";
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), m_Before) << "nothing is applied";
    ReadViewFrame();
    EXPECT_EQ(pBoolean->GetLastResult(), xgm::MeshBoolean::Success) << "the preview is drawn again";

    const uint64_t nBefore = pBoolean->GetCheckWorkDone();
    pWindow->OnAccept();
    QApplication::processEvents();
    const uint64_t nWhole = pBoolean->GetCheckWorkDone() - nBefore;
    EXPECT_TRUE(m_pBoxes->vShown.empty()) << m_pBoxes->vShown.front();
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr) << "Accept again applied the union";
    ASSERT_EQ(m_pScene->GetObjects().size(), 1u);
    const xgm::VFTriangleMesh& result =
        *std::dynamic_pointer_cast<fc::MeshSO>(m_pScene->GetObjects().front())->GetSurface()->GetMesh();
    EXPECT_TRUE(MeshUtils::IsClosed(result));
    ASSERT_GE(nWhole, 200u) << "a whole check of some hundreds of units";
    EXPECT_LE(nAfterEscape, nWhole / 10) << "units of the check begun after Escape, of " << nWhole;
    QTest::keySequence(Window(), QKeySequence::Undo);
    QApplication::processEvents();
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), m_Before) << "one Ctrl+Z gives both objects back";
}

// Cancel in the progress window while the preview is computed, then Accept:
// the union is computed and applied (no error box, nothing left undone), and
// one Ctrl+Z brings both cubes back.
TEST_F(CoarseBooleanWindowTest, AcceptAfterTheUserStoppedThePreviewAppliesTheUnion)
{
    REQUIRE_DISPLAY();
    const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/two_cubes.stl");
    fc::test::WriteBoxesSTL(sPath, {{0, 0, 0, 10, 10, 10}, {5, 5, 5, 15, 15, 15}});
    ASSERT_NO_FATAL_FAILURE(StartOnSeparatedShells(sPath));

    QPushButton* pButton = EditPaletteButton(QStringLiteral("Boolean Union"));
    ASSERT_NE(pButton, nullptr);
    std::shared_ptr<fc::BooleanTool> pTool;
    {
        fc::test::LookInsideTheRun cancel([&] { return RunningProgress() != nullptr; },
                                          [&] {
                                              QPushButton* pCancel = RunningProgress()->findChild<QPushButton*>();
                                              ASSERT_NE(pCancel, nullptr);
                                              pCancel->click();
                                          });
        QTest::mouseClick(pButton, Qt::LeftButton);
        QApplication::processEvents();
        pTool = std::dynamic_pointer_cast<fc::BooleanTool>(m_pManager->GetActiveTool());
        ASSERT_NE(pTool, nullptr);
        ReadViewFrame();
        ASSERT_TRUE(cancel.Seen()) << "Cancel was pressed while the preview was computed";
    }
    ASSERT_NE(pTool->GetMeshBoolean()->GetLastResult(), xgm::MeshBoolean::Success) << "the preview was stopped";
    EXPECT_EQ(m_pManager->GetActiveTool(), pTool);

    Window()->OnAccept();
    QApplication::processEvents();
    ExpectTheUnionAppliedAndOneUndoRestoringBoth();
}

// A small coarse cube inside a large one, as one STL whose shells the user
// separates: the surfaces never meet, so there is no seam to join along. For
// each operation the preview says so in the tool's box before Accept, Accept
// says so again, and both objects stay as they were.
TEST_F(CoarseBooleanWindowTest, ACubeInsideACubeSaysWhyForEveryOperationAndChangesNothing)
{
    REQUIRE_DISPLAY();
    const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/nested_cubes.stl");
    fc::test::WriteBoxesSTL(sPath, {{0, 0, 0, 10, 10, 10}, {3, 3, 3, 7, 7, 7}});
    ASSERT_NO_FATAL_FAILURE(StartOnSeparatedShells(sPath));
    MainWindow* pWindow = Window();
    const std::string sWhy = "Boolean / One object lies inside the other without touching it, so there is no seam "
                             "to join them along. Nothing was changed.";

    for (const char* pButtonText : {"Boolean Union", "Boolean Difference", "Boolean Intersection"}) {
        m_pBoxes->vShown.clear();
        QPushButton* pButton = EditPaletteButton(QString::fromLatin1(pButtonText));
        ASSERT_NE(pButton, nullptr) << pButtonText;
        QTest::mouseClick(pButton, Qt::LeftButton);
        QApplication::processEvents();
        const auto pTool = std::dynamic_pointer_cast<fc::BooleanTool>(m_pManager->GetActiveTool());
        ASSERT_NE(pTool, nullptr) << pButtonText;
        // The preview is drawn: it says why there is none before Accept.
        ReadViewFrame();
        EXPECT_EQ(pTool->GetMeshBoolean()->GetLastResult(), xgm::MeshBoolean::Failed) << pButtonText;
        EXPECT_EQ(m_pBoxes->vShown, std::vector<std::string>{sWhy}) << pButtonText;
        pWindow->OnAccept();
        QApplication::processEvents();
        EXPECT_EQ(m_pBoxes->vShown, (std::vector<std::string>{sWhy, sWhy})) << pButtonText;
        EXPECT_EQ(m_pManager->GetActiveTool(), nullptr) << pButtonText;
        EXPECT_EQ(m_pScene->GetObjects().size(), 2u) << pButtonText;
        EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), m_Before) << pButtonText;
    }
}

// ---- a boolean refused at its start ------------------------------------------------------------

// The share of a frame's pixels, inside the screen box (window pixels, y up)
// that the camera projects the object's bounds to, that pass the test.
double ShareInProjectedBox(const std::vector<unsigned char>& vFrame, int nWidth, int nHeight, const xgm::Camera& camera,
                           fc::SceneObject& object, const std::function<bool(const unsigned char*, size_t)>& pass)
{
    const Wm4::AxisAlignedBox3f box = object.GetBounds(false);
    float fMinX = 1e9f, fMinY = 1e9f, fMaxX = -1e9f, fMaxY = -1e9f;
    for (int i = 0; i < 8; ++i) {
        Wm4::Vector2f vScreen;
        camera.WorldToScreen(Wm4::Vector3f(i & 1 ? box.Max[0] : box.Min[0], i & 2 ? box.Max[1] : box.Min[1],
                                           i & 4 ? box.Max[2] : box.Min[2]),
                             vScreen);
        fMinX = std::min(fMinX, vScreen.X());
        fMaxX = std::max(fMaxX, vScreen.X());
        fMinY = std::min(fMinY, vScreen.Y());
        fMaxY = std::max(fMaxY, vScreen.Y());
    }
    size_t nIn = 0, nPassed = 0;
    for (int y = std::max(0, static_cast<int>(fMinY)); y < std::min(nHeight, static_cast<int>(fMaxY)); ++y) {
        for (int x = std::max(0, static_cast<int>(fMinX)); x < std::min(nWidth, static_cast<int>(fMaxX)); ++x) {
            const size_t k = 4 * (static_cast<size_t>(y) * nWidth + x);
            ++nIn;
            nPassed += pass(&vFrame[k], k) ? 1 : 0;
        }
    }
    return nIn < 100 ? -1.0 : static_cast<double>(nPassed) / static_cast<double>(nIn);
}

// A pixel in the hue of the renderer's warning colour (0.8, 0.4, 0.4) at any
// shading: red well above green and blue, which stay together (unlike the
// orange of a successful preview's B, or the greys of objects and grid).
bool WarningHue(const unsigned char* p)
{
    const int r = p[0], g = p[1], b = p[2];
    return r > g + 20 && r > b + 20 && std::abs(g - b) < 20;
}

// Two coarse 10 mm cubes 10 mm apart in one STL, as a user has them: Edit >
// Separate Shells, both rows pressed in the objects browser (a click, then a
// Shift+click), and a boolean from the Edit palette. The objects do not
// touch, so the boolean is refused as it starts, and its box says so. While
// the tool is open both objects are still in the view, in the warning
// colour, inside their projected boxes; Cancel, and Accept (which says so
// again and ends the tool), leave them drawn as they were before it, with
// nothing changed. For every operation.
TEST_F(CoarseBooleanWindowTest, ABooleanRefusedAsItStartsShowsBothObjectsUntilItEnds)
{
    REQUIRE_DISPLAY();
    const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/cubes_apart.stl");
    fc::test::WriteBoxesSTL(sPath, {{0, 0, 0, 10, 10, 10}, {20, 0, 0, 30, 10, 10}});
    ASSERT_NO_FATAL_FAILURE(OpenSelected(sPath));
    MainWindow* pWindow = Window();
    m_pScene = pWindow->GetSceneUIContext()->GetScene();
    QPushButton* pSeparate = EditPaletteButton(QStringLiteral("Separate Shells"));
    ASSERT_NE(pSeparate, nullptr);
    QTest::mouseClick(pSeparate, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(m_pScene->GetObjects().size(), 2u);
    fc::QSceneGraphWidget* pBrowser = pWindow->GetObjectBrowser();
    ASSERT_NE(pBrowser, nullptr);
    ASSERT_EQ(pBrowser->GetRowCount(), 2);
    QTest::mousePress(pBrowser->GetRow(0), Qt::LeftButton);
    QTest::mousePress(pBrowser->GetRow(1), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(m_pScene->GetSelection().size(), 2u);
    QApplication::processEvents();
    WatchTheScene();

    QGLWidget* pWidget = pWindow->GetGraphicsView()->GetGLWidget();
    const int w = pWidget->width(), h = pWidget->height();
    const xgm::Camera& camera = *pWindow->GetGraphicsViewScene()->GetCamera();
    const std::vector<unsigned char> vBefore = ReadViewFrame();
    // The share of each object's box in the warning hue, and (with a frame
    // to compare with) the share that differs from that frame.
    const auto warning = [&](const std::vector<unsigned char>& vFrame, fc::SceneObject& object) {
        return ShareInProjectedBox(vFrame, w, h, camera, object,
                                   [](const unsigned char* p, size_t) { return WarningHue(p); });
    };
    const auto changed = [&](const std::vector<unsigned char>& vFrame, fc::SceneObject& object) {
        return ShareInProjectedBox(vFrame, w, h, camera, object, [&vBefore](const unsigned char* p, size_t k) {
            return std::max({std::abs(p[0] - vBefore[k]), std::abs(p[1] - vBefore[k + 1]),
                             std::abs(p[2] - vBefore[k + 2])}) > 8;
        });
    };
    for (const auto& pObject : m_pScene->GetObjects()) {
        ASSERT_GE(warning(vBefore, *pObject), 0.0) << "the object's box is in the view";
        ASSERT_LT(warning(vBefore, *pObject), 0.01) << "the object is drawn in its own colour";
    }
    const std::string sWhy =
        "Boolean / The objects do not touch, so there is no seam to join them along. Nothing was changed.";

    struct Case
    {
        const char* pButton;
    };
    for (const Case& c : {Case{"Boolean Union"}, Case{"Boolean Difference"}, Case{"Boolean Intersection"}}) {
        SCOPED_TRACE(c.pButton);
        for (const bool bAccept : {false, true}) {
            SCOPED_TRACE(bAccept ? "ended by Accept" : "ended by Cancel");
            m_pBoxes->vShown.clear();
            QPushButton* pButton = EditPaletteButton(QString::fromLatin1(c.pButton));
            ASSERT_NE(pButton, nullptr);
            QTest::mouseClick(pButton, Qt::LeftButton);
            QApplication::processEvents();
            const auto pTool = std::dynamic_pointer_cast<fc::BooleanTool>(m_pManager->GetActiveTool());
            ASSERT_NE(pTool, nullptr);
            const std::vector<unsigned char> vOpen = ReadViewFrame();
            ASSERT_EQ(pTool->GetMeshBoolean()->GetLastResult(), xgm::MeshBoolean::Failed);
            EXPECT_EQ(m_pBoxes->vShown, std::vector<std::string>{sWhy});
            for (const auto& pObject : m_pScene->GetObjects()) {
                EXPECT_GT(warning(vOpen, *pObject), 0.3) << "shown in the warning colour while the tool is open";
            }

            if (bAccept) {
                pWindow->OnAccept();
            } else {
                pWindow->OnCancel();
            }
            QApplication::processEvents();
            EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
            EXPECT_EQ(m_pBoxes->vShown,
                      bAccept ? (std::vector<std::string>{sWhy, sWhy}) : std::vector<std::string>{sWhy});
            EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), m_Before) << "nothing was changed";
            const std::vector<unsigned char> vEnded = ReadViewFrame();
            for (const auto& pObject : m_pScene->GetObjects()) {
                EXPECT_LT(changed(vEnded, *pObject), 0.02) << "drawn as before the tool once it ends";
            }
        }
    }
}

// A 31-sided prism (fan caps from one corner) less an 8-sided fan-capped
// cylinder, both turned and scaled, as one STL whose shells the user
// separates: no level of the join gives a result that keeps to the inputs'
// surfaces (each strays from them by a percent or more), so Accept refuses
// it. The tool's box names that reason, from the last level tried, and both
// objects stay as they were.
TEST_F(CoarseBooleanWindowTest, APrismLessACylinderThatNoLevelJoinsSoundlySaysWhyAndChangesNothing)
{
    REQUIRE_DISPLAY();
    boolsolids::Placement prism, cylinder;
    const double prismR[3][3] = {{0.54040130299265832, -0.78865498340108353, -0.29324008743770669},
                                 {-0.78705616393499822, -0.35057497526682746, -0.50758229040086544},
                                 {0.29750466641006207, 0.50509454943931043, -0.81016693933468886}};
    const double cylinderR[3][3] = {{-0.41302440774208743, -0.51460341461603809, -0.75139481251523954},
                                    {0.069747156979695288, -0.84050603183965922, 0.5372940950116607},
                                    {-0.90804524815812326, 0.16950792343328289, 0.38304163114573936}};
    std::copy(&prismR[0][0], &prismR[0][0] + 9, &prism.R[0][0]);
    std::copy(&cylinderR[0][0], &cylinderR[0][0] + 9, &cylinder.R[0][0]);
    const double prismS[3] = {4.9174583166073296, 4.9174583166073296, 9.43384842626444};
    const double prismT[3] = {3.5300789513910154, 3.9712918969536517, 3.0869206459306335};
    const double cylinderS[3] = {10.47696851377663, 10.47696851377663, 9.41243164102519};
    const double cylinderT[3] = {5.9576962395234041, -1.3221813118835994, 0.026758669686020031};
    std::copy(prismS, prismS + 3, prism.S);
    std::copy(prismT, prismT + 3, prism.t);
    std::copy(cylinderS, cylinderS + 3, cylinder.S);
    std::copy(cylinderT, cylinderT + 3, cylinder.t);
    xgm::VFTriangleMesh both;
    boolsolids::AddToMesh(both, boolsolids::Prism(31), prism);
    boolsolids::AddToMesh(both, boolsolids::FanCylinder(8), cylinder);
    const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/prism_and_cylinder.stl");
    fc::test::WriteMeshSTL(sPath, both);
    ASSERT_NO_FATAL_FAILURE(StartOnSeparatedShells(sPath));
    MainWindow* pWindow = Window();
    // The prism first (the object the difference keeps), then the cylinder.
    std::vector<std::shared_ptr<fc::SceneObject>> vObjects = m_pScene->GetObjects();
    ASSERT_EQ(vObjects.size(), 2u);
    const auto triangles = [](const std::shared_ptr<fc::SceneObject>& pObject) {
        return std::dynamic_pointer_cast<fc::MeshSO>(pObject)->GetSurface()->GetMesh()->GetTriangleCount();
    };
    if (triangles(vObjects[0]) != 120) {
        std::swap(vObjects[0], vObjects[1]);
    }
    ASSERT_EQ(triangles(vObjects[0]), 120u);
    m_pScene->ClearSelection();
    for (const auto& pObject : vObjects) {
        m_pScene->SelectObject(pObject, false, false);
    }
    QApplication::processEvents();

    QPushButton* pButton = EditPaletteButton(QStringLiteral("Boolean Difference"));
    ASSERT_NE(pButton, nullptr);
    QTest::mouseClick(pButton, Qt::LeftButton);
    QApplication::processEvents();
    const auto pTool = std::dynamic_pointer_cast<fc::BooleanTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    // The preview is drawn (its join looks whole); Accept's check of the
    // result refuses every level and says why.
    ReadViewFrame();
    EXPECT_TRUE(m_pBoxes->vShown.empty()) << m_pBoxes->vShown.front();
    pWindow->OnAccept();
    QApplication::processEvents();
    EXPECT_TRUE(pTool->GetMeshBoolean()->GetResultUnsound());
    const std::string sWhy = "Boolean / The boolean of these objects did not come out as a sound solid at any "
                             "refinement level. At the last level tried, its surface strayed from the objects' "
                             "surfaces. Nothing was changed.";
    EXPECT_EQ(m_pBoxes->vShown, std::vector<std::string>{sWhy});
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    EXPECT_EQ(m_pScene->GetObjects().size(), 2u);
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), m_Before);
}

// A coarse box and its duplicate (Shift+C leaves the copy where the box is):
// their difference would leave nothing, so accept says so and changes
// nothing; their union is the box as it was, B goes, and Ctrl+Z brings both
// back.
TEST_F(CoarseBooleanWindowTest, ABoxAndItsDuplicateSayTheDifferenceLeavesNothingAndUnionToTheBox)
{
    REQUIRE_DISPLAY();
    const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/box.stl");
    fc::test::WriteBoxesSTL(sPath, {{0, 0, 0, 10, 10, 10}});
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    ShowAndActivate();
    fc::UIManager::GetInstance()->RegisterStandardToolPanels();
    fc::UIManager::GetInstance()->EnableUI();
    const std::shared_ptr<fc::SceneUIContext> pContext = pWindow->GetSceneUIContext();
    ASSERT_NE(pContext, nullptr);
    auto pBoxes = std::make_shared<fc::test::RecordingErrorBoxes>();
    pContext->GetToolManagerInputHandler()->SetErrorBoxes(pBoxes);
    const std::shared_ptr<fc::ToolManager> pManager = pContext->GetToolManager();
    const std::shared_ptr<fc::Scene> pScene = pContext->GetScene();
    ASSERT_EQ(pWindow->OpenFileAtStartup(sPath, false), 1);
    ASSERT_EQ(pScene->GetObjects().size(), 1u);
    const std::shared_ptr<fc::SceneObject> pA = pScene->GetObjects().front();
    pScene->ClearSelection();
    pScene->SelectObject(pA, false, false);
    QTest::keyClick(Window(), Qt::Key_C, Qt::ShiftModifier);
    QApplication::processEvents();
    ASSERT_EQ(pScene->GetObjects().size(), 2u);
    pScene->ClearSelection();
    pScene->SelectObject(pA, false, false);
    for (const auto& pObject : pScene->GetObjects()) {
        if (pObject != pA) {
            pScene->SelectObject(pObject, false, false);
        }
    }
    pContext->GetActionHistory()->PushInteractionGuard();
    QApplication::processEvents();
    ReadViewFrame();
    const std::map<int32_t, std::string> before = fc::test::ObjectContentStates(*pScene);
    const std::string sA = before.at(pA->GetID());

    QPushButton* pDifference = EditPaletteButton(QStringLiteral("Boolean Difference"));
    ASSERT_NE(pDifference, nullptr);
    QTest::mouseClick(pDifference, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(std::dynamic_pointer_cast<fc::BooleanTool>(pManager->GetActiveTool()), nullptr);
    pWindow->OnAccept();
    QApplication::processEvents();
    // Once when the preview could not be made, once more on Accept.
    const std::string sNothing =
        "Boolean / The objects coincide: subtracting one from the other leaves nothing. Nothing was changed.";
    EXPECT_EQ(pBoxes->vShown, (std::vector<std::string>{sNothing, sNothing}));
    EXPECT_EQ(pManager->GetActiveTool(), nullptr);
    EXPECT_EQ(fc::test::ObjectContentStates(*pScene), before);

    QPushButton* pUnion = EditPaletteButton(QStringLiteral("Boolean Union"));
    ASSERT_NE(pUnion, nullptr);
    QTest::mouseClick(pUnion, Qt::LeftButton);
    QApplication::processEvents();
    const auto pTool = std::dynamic_pointer_cast<fc::BooleanTool>(pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    ReadViewFrame();
    EXPECT_EQ(pTool->GetMeshBoolean()->GetLastResult(), xgm::MeshBoolean::Success);
    pWindow->OnAccept();
    QApplication::processEvents();
    EXPECT_EQ(pManager->GetActiveTool(), nullptr);
    ASSERT_EQ(pScene->GetObjects().size(), 1u);
    EXPECT_EQ(pScene->GetObjects().front(), pA);
    EXPECT_EQ(fc::test::ObjectContentStates(*pScene).at(pA->GetID()), sA);

    QTest::keySequence(Window(), QKeySequence::Undo);
    QApplication::processEvents();
    EXPECT_EQ(pScene->GetObjects().size(), 2u);
    EXPECT_EQ(fc::test::ObjectContentStates(*pScene), before);
}

// ---- coarse solids and an open sheet from users' files ---------------------------------------

// The objects of the scene, the one with nFirstTriangles triangles first,
// selected in that order (A, then B) as one undo step; the view drawn once.
std::vector<std::shared_ptr<fc::MeshSO>> SelectWithFirst(fc::Scene& scene, fc::ActionHistory& history,
                                                         unsigned nFirstTriangles)
{
    std::vector<std::shared_ptr<fc::MeshSO>> vObjects;
    for (const auto& pObject : scene.GetObjects()) {
        vObjects.push_back(std::dynamic_pointer_cast<fc::MeshSO>(pObject));
    }
    if (vObjects.size() == 2 && vObjects[1] != nullptr &&
        vObjects[1]->GetSurface()->GetMesh()->GetTriangleCount() == nFirstTriangles) {
        std::swap(vObjects[0], vObjects[1]);
    }
    scene.ClearSelection();
    for (const auto& pObject : vObjects) {
        scene.SelectObject(pObject, false, false);
    }
    history.PushInteractionGuard();
    QApplication::processEvents();
    return vObjects;
}

// Two open spheres and a small shell in one STL and a third open sphere in
// another, every open rim in one plane (the pair seed 201 of the
// tool-sequence fuzzer reached), the first opened and the second dropped onto
// its scene; Edit > Boolean Union with Post Reduce off and Target Length
// Scale 0.117 (tool parameters, as the panel's Auto-Reduce box and the remote
// commands set them), then Accept: every join folds the rims' plane over, and
// after joining again as far as one computation may refine, the box says why
// and that nothing was changed. The joins again used to run their whole
// order, five minutes under the sanitizers, for the same refusal.
TEST_F(CoarseBooleanWindowTest, OpenSpheresWhoseRimsLieInOnePlaneAreRefusedOnceJoiningAgainPassesTheBound)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh spheres, cap;
    ASSERT_TRUE(booltest::ReadObjectPair(
        std::string(FENNIC_SOURCE_ROOT) + "/Src/libmeshtools/tests/data/boolean_rims_in_one_plane_pair.obj", spheres,
        cap));
    const QString sFolder = fc::test::NewTestFolder();
    fc::test::WriteMeshSTL(sFolder + QStringLiteral("/spheres.stl"), spheres);
    fc::test::WriteMeshSTL(sFolder + QStringLiteral("/cap.stl"), cap);
    ASSERT_NO_FATAL_FAILURE(OpenSelected(sFolder + QStringLiteral("/spheres.stl")));
    MainWindow* pWindow = Window();
    pWindow->OnRequestAppendOrOpenFile(sFolder + QStringLiteral("/cap.stl"), false);
    QApplication::processEvents();
    const std::shared_ptr<fc::Scene> pScene = pWindow->GetSceneUIContext()->GetScene();
    ASSERT_EQ(pScene->GetObjects().size(), 2u);
    const auto vObjects = SelectWithFirst(*pScene, *pWindow->GetSceneUIContext()->GetActionHistory(), 688);
    ASSERT_EQ(vObjects[0]->GetSurface()->GetMesh()->GetTriangleCount(), 688u);
    WatchTheScene();

    QPushButton* pButton = EditPaletteButton(QStringLiteral("Boolean Union"));
    ASSERT_NE(pButton, nullptr);
    QTest::mouseClick(pButton, Qt::LeftButton);
    QApplication::processEvents();
    const auto pTool = std::dynamic_pointer_cast<fc::BooleanTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    pTool->SetPostReduce(false);
    pTool->SetTargetLengthScale(0.117366f);
    ReadViewFrame();
    pWindow->OnAccept();
    QApplication::processEvents();
    ASSERT_EQ(m_pBoxes->vShown.size(), 1u);
    const std::string sEnd =
        " It stopped after refinement level 1: trying again would have refined more triangles "
        "than the boolean allows for one result. Nothing was changed.";
    EXPECT_EQ(m_pBoxes->vShown[0].rfind("Boolean / The boolean of these objects did not come out as a sound solid", 0),
              0u)
        << m_pBoxes->vShown[0];
    ASSERT_GE(m_pBoxes->vShown[0].size(), sEnd.size());
    EXPECT_EQ(m_pBoxes->vShown[0].substr(m_pBoxes->vShown[0].size() - sEnd.size()), sEnd) << m_pBoxes->vShown[0];
    EXPECT_TRUE(pTool->GetMeshBoolean()->GetComputationBudgetExceeded());
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), m_Before);
}

// A refused boolean on the user's path.
class RefusedBooleanWindowTest : public CoarseBooleanWindowTest
{
protected:
    // The meshes written as STL files, the first opened and the others
    // appended as a user has them; the objects of nTrianglesA and nTrianglesB
    // triangles selected in that order, the palette button, Post Reduce and
    // Target Length Scale set (tool parameters, as the panel's Auto-Reduce
    // box and the remote commands set them), Accept: the boxes shown. The
    // tool is to end and the scene to stay as it was.
    void Run(const std::vector<const xgm::VFTriangleMesh*>& vMeshes, unsigned nTrianglesA, unsigned nTrianglesB,
             const QString& sButton, bool bPostReduce, float fScale, std::vector<std::string>& vShown)
    {
        const QString sFolder = fc::test::NewTestFolder();
        std::vector<QString> vFiles;
        for (size_t k = 0; k < vMeshes.size(); ++k) {
            vFiles.push_back(sFolder + QStringLiteral("/object%1.stl").arg(k));
            fc::test::WriteMeshSTL(vFiles.back(), *vMeshes[k]);
        }
        ASSERT_NO_FATAL_FAILURE(OpenSelected(vFiles[0]));
        MainWindow* pWindow = Window();
        for (size_t k = 1; k < vFiles.size(); ++k) {
            pWindow->OnRequestAppendOrOpenFile(vFiles[k], false);
            QApplication::processEvents();
        }
        const std::shared_ptr<fc::Scene> pScene = pWindow->GetSceneUIContext()->GetScene();
        ASSERT_EQ(pScene->GetObjects().size(), vFiles.size());
        std::shared_ptr<fc::MeshSO> pA, pB;
        for (const auto& pObject : pScene->GetObjects()) {
            const auto pMesh = std::dynamic_pointer_cast<fc::MeshSO>(pObject);
            const unsigned n = pMesh != nullptr ? pMesh->GetSurface()->GetMesh()->GetTriangleCount() : 0u;
            if (n == nTrianglesA) {
                pA = pMesh;
            } else if (n == nTrianglesB) {
                pB = pMesh;
            }
        }
        ASSERT_NE(pA, nullptr);
        ASSERT_NE(pB, nullptr);
        pScene->ClearSelection();
        pScene->SelectObject(pA, false, false);
        pScene->SelectObject(pB, false, false);
        pWindow->GetSceneUIContext()->GetActionHistory()->PushInteractionGuard();
        QApplication::processEvents();
        WatchTheScene();
        QPushButton* pButton = EditPaletteButton(sButton);
        ASSERT_NE(pButton, nullptr);
        QTest::mouseClick(pButton, Qt::LeftButton);
        QApplication::processEvents();
        const auto pTool = std::dynamic_pointer_cast<fc::BooleanTool>(m_pManager->GetActiveTool());
        ASSERT_NE(pTool, nullptr);
        pTool->SetPostReduce(bPostReduce);
        pTool->SetTargetLengthScale(fScale);
        ReadViewFrame();
        pWindow->OnAccept();
        QApplication::processEvents();
        vShown = m_pBoxes->vShown;
        EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
        EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), m_Before);
    }
};

// A refused boolean's box says what ended its levels and joins again, and
// the finest level it refined. The open spheres and cap of the case above,
// Edit > Boolean Union with Post Reduce off at Target Length Scale 0.04:
// level 1's cut fails and level 2 would pass the level budget. The box used
// to name the level budget without the level.
TEST_F(RefusedBooleanWindowTest, APairStoppedByTheLevelBudgetSaysSoWithTheFinestLevelItRefined)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh spheres, cap;
    ASSERT_TRUE(booltest::ReadObjectPair(
        std::string(FENNIC_SOURCE_ROOT) + "/Src/libmeshtools/tests/data/boolean_rims_in_one_plane_pair.obj", spheres,
        cap));
    std::vector<std::string> vShown;
    ASSERT_NO_FATAL_FAILURE(
        Run({&spheres, &cap}, 688, cap.GetTriangleCount(), QStringLiteral("Boolean Union"), false, 0.04f, vShown));
    // The preview at the new scale fails as the accept does, and its warning
    // says the same.
    ASSERT_GE(vShown.size(), 1u);
    ASSERT_LE(vShown.size(), 2u);
    for (const std::string& sShown : vShown) {
        EXPECT_EQ(sShown,
                  "Boolean / The objects' surfaces could not be joined where they meet at any refinement "
                  "level. At the last level tried, the objects could not be cut along the seam. It stopped "
                  "after refinement level 1: a finer level would have taken more triangles than the boolean "
                  "allows. Nothing was changed.");
    }
}

// A scan of a sphere (89,400 triangles, its radius noisy by 1 %) opened, a
// coarse box keeping about two thirds of it appended, box then scan
// selected, Edit > Boolean Intersection at the tool's defaults, Accept:
// levels 1 and 2 are refused and joined again, level 3 would pass the level
// budget, and joining again would pass the bound on one computation. The
// box used to name the level budget alone.
TEST_F(RefusedBooleanWindowTest, AScanCutByABoxStoppedByTheLevelBudgetAndTheComputationsBoundSaysBoth)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh scan, box;
    usermodels::AddScannedSphere(scan, 150, 300, 0.01);
    usermodels::AddCoarseBox(box, Wm4::Vector3f(-12, -18, -18), Wm4::Vector3f(2.264f, 18, 18));
    std::vector<std::string> vShown;
    ASSERT_NO_FATAL_FAILURE(
        Run({&scan, &box}, 12, scan.GetTriangleCount(), QStringLiteral("Boolean Intersection"), true, 1.0f, vShown));
    EXPECT_EQ(vShown, std::vector<std::string>{
                          "Boolean / The boolean of these objects did not come out as a sound solid at any "
                          "refinement level. At the last level tried, the joined surface crossed itself. It "
                          "stopped after refinement level 2: a finer level would have taken "
                          "more triangles than the boolean allows, and trying again would have refined more "
                          "triangles than the boolean allows for one result. Nothing was changed."});
}

struct UserOperation
{
    const char* pButton;
    // The exact volume of the result, in the file's units.
    double dExact;
};

class UserFileBooleanWindowTest : public CoarseBooleanWindowTest
{
protected:
    // The two solids in one STL as the user has them, opened, separated
    // (Shift+Y) and selected with the one of nFirstTriangles triangles
    // first; its exact volume in the file's units is dFirstVolume.
    void OpenPair(const QString& sName, const xgm::VFTriangleMesh& both, unsigned nFirstTriangles,
                  double dFirstVolume)
    {
        const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/") + sName;
        fc::test::WriteMeshSTL(sPath, both);
        ASSERT_NO_FATAL_FAILURE(StartOnSeparatedShells(sPath));
        const auto vObjects = SelectWithFirst(*m_pScene, *Window()->GetSceneUIContext()->GetActionHistory(),
                                              nFirstTriangles);
        ASSERT_EQ(vObjects.size(), 2u);
        ASSERT_EQ(vObjects[0]->GetSurface()->GetMesh()->GetTriangleCount(), nFirstTriangles);
        m_pA = vObjects[0];
        m_pB = vObjects[1];
        m_Before = fc::test::ObjectContentStates(*m_pScene);
        // The file's units are shown in scene units: volumes are measured
        // as a share of A's.
        m_dScale = dFirstVolume / fc::test::SignedVolume(*m_pA->GetSurface()->GetMesh());
        ReadViewFrame();
    }

    // The two solids in STL files of their own, the second opened and the
    // first appended as the user brings them, and selected the first first;
    // its exact volume in the files' units is dFirstVolume.
    void OpenFiles(const xgm::VFTriangleMesh& first, const xgm::VFTriangleMesh& second, double dFirstVolume)
    {
        const QString sFolder = fc::test::NewTestFolder();
        fc::test::WriteMeshSTL(sFolder + QStringLiteral("/first.stl"), first);
        fc::test::WriteMeshSTL(sFolder + QStringLiteral("/second.stl"), second);
        ASSERT_NO_FATAL_FAILURE(OpenSelected(sFolder + QStringLiteral("/second.stl")));
        Window()->OnRequestAppendOrOpenFile(sFolder + QStringLiteral("/first.stl"), false);
        QApplication::processEvents();
        WatchTheScene();
        const auto vObjects =
            SelectWithFirst(*m_pScene, *Window()->GetSceneUIContext()->GetActionHistory(), first.GetTriangleCount());
        ASSERT_EQ(vObjects.size(), 2u);
        ASSERT_EQ(vObjects[0]->GetSurface()->GetMesh()->GetTriangleCount(), first.GetTriangleCount());
        m_pA = vObjects[0];
        m_pB = vObjects[1];
        m_Before = fc::test::ObjectContentStates(*m_pScene);
        m_dScale = dFirstVolume / fc::test::SignedVolume(*m_pA->GetSurface()->GetMesh());
        ReadViewFrame();
    }

    // The palette's button, its preview drawn, Accept: the result is closed,
    // manifold and within half a percent of the exact volume; Ctrl+Z gives
    // both objects back.
    void ExpectRight(const UserOperation& op)
    {
        m_pBoxes->vShown.clear();
        QPushButton* pButton = EditPaletteButton(QString::fromLatin1(op.pButton));
        ASSERT_NE(pButton, nullptr) << op.pButton;
        QTest::mouseClick(pButton, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_NE(std::dynamic_pointer_cast<fc::BooleanTool>(m_pManager->GetActiveTool()), nullptr) << op.pButton;
        ReadViewFrame();
        Window()->OnAccept();
        QApplication::processEvents();
        EXPECT_TRUE(m_pBoxes->vShown.empty()) << op.pButton << ": " << m_pBoxes->vShown.front();
        EXPECT_EQ(m_pManager->GetActiveTool(), nullptr) << op.pButton;
        ASSERT_EQ(m_pScene->GetObjects().size(), 1u) << op.pButton;
        const xgm::VFTriangleMesh& result = *m_pA->GetSurface()->GetMesh();
        EXPECT_TRUE(MeshUtils::IsClosed(result)) << op.pButton << ": " << result.CountOpenEdges() << " open edges";
        const double dVolume = fc::test::SignedVolume(result) * m_dScale;
        EXPECT_NEAR(dVolume, op.dExact, 0.005 * op.dExact) << op.pButton;
        QTest::keySequence(Window(), QKeySequence::Undo);
        QApplication::processEvents();
        EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), m_Before) << op.pButton << ": Ctrl+Z gives both back";
    }

    std::shared_ptr<fc::MeshSO> m_pA, m_pB;
    double m_dScale = 1.0;
};

// A 32-sided cone and a 24-sided rod turned 40 degrees through its wall and
// base, in one STL as a CAD program exports them (the rod's sides long thin
// triangles from cap to cap): every operation gives the exact volume.
TEST_F(UserFileBooleanWindowTest, AConeAndARodTurnedThroughItGiveTheExactVolumeForEveryOperation)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh both;
    boolsolids::AddCone32(both);
    boolsolids::AddTurnedRod24(both);
    ASSERT_NO_FATAL_FAILURE(OpenPair(QStringLiteral("cone_and_rod.stl"), both, 64, boolsolids::kCone32Volume));
    const boolsolids::ExactBooleans& exact = boolsolids::kCone32Rod24;
    for (const UserOperation& op : {UserOperation{"Boolean Union", exact.dUnion},
                                    UserOperation{"Boolean Difference", exact.dDifference},
                                    UserOperation{"Boolean Intersection", exact.dIntersection}}) {
        ASSERT_NO_FATAL_FAILURE(ExpectRight(op));
    }
}

// A 16-sided cone standing in an 80-triangle low-poly sphere, its apex and
// base rim through the sphere: the union, the intersection and the sphere
// less the cone give the exact volume.
TEST_F(UserFileBooleanWindowTest, AConeInALowPolySphereGivesTheExactUnionIntersectionAndSphereLessCone)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh both;
    boolsolids::AddCone16(both);
    boolsolids::AddSphere80(both);
    ASSERT_NO_FATAL_FAILURE(OpenPair(QStringLiteral("cone_in_sphere.stl"), both, 80, boolsolids::kSphere80Volume));
    const boolsolids::ExactBooleans& exact = boolsolids::kCone16Sphere80;
    for (const UserOperation& op :
         {UserOperation{"Boolean Union", exact.dUnion}, UserOperation{"Boolean Intersection", exact.dIntersection},
          UserOperation{"Boolean Difference", boolsolids::kSphere80Volume - exact.dIntersection}}) {
        ASSERT_NO_FATAL_FAILURE(ExpectRight(op));
    }
}

// A latitude-longitude sphere of 19,998 triangles (fans of 101 long thin
// triangles at its poles) and a 16-sided cone whose apex leaves it through
// its top pole, on its axis, in one STL as the user brought them: every
// operation gives the exact volume, with no box before or after Accept (the
// preview once said the objects overlapped too thinly to be joined).
TEST_F(UserFileBooleanWindowTest, AConeThroughADenseSpheresPoleGivesTheExactVolumeForEveryOperation)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh sphere;
    boolsolids::AddUVSphere20k(sphere);
    const double dSphere = fc::test::SignedVolume(sphere);
    xgm::VFTriangleMesh both;
    boolsolids::AddUVSphere20k(both);
    boolsolids::AddCone16Pole(both);
    ASSERT_NO_FATAL_FAILURE(OpenPair(QStringLiteral("uvsphere20k_cone16_pole.stl"), both, 19998, dSphere));
    const boolsolids::ExactBooleans& exact = boolsolids::kUVSphere20kCone16Pole;
    for (const UserOperation& op : {UserOperation{"Boolean Union", exact.dUnion},
                                    UserOperation{"Boolean Difference", exact.dDifference},
                                    UserOperation{"Boolean Intersection", exact.dIntersection}}) {
        ASSERT_NO_FATAL_FAILURE(ExpectRight(op));
    }
}

// A scan of a sphere (89,400 triangles, its radius noisy by 0.67 %) and a
// coarse 12-triangle box keeping about two thirds of it, in one STL: the
// intersection gives the exact volume (CGAL's corefinement of the same
// triangles). Level 1 is refused and joined again at the same level, whose
// refinement and cut are kept for it; each such join used to count as a
// refinement against the bound on one computation, which then refused the
// intersection before the join that comes right.
TEST_F(UserFileBooleanWindowTest, AScanCutByABoxGivesTheExactIntersection)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh box, scan;
    usermodels::AddCoarseBox(box, Wm4::Vector3f(-12, -18, -18), Wm4::Vector3f(2.264f, 18, 18));
    usermodels::AddScannedSphere(scan, 150, 300, 0.0067);
    ASSERT_NO_FATAL_FAILURE(OpenFiles(box, scan, fc::test::SignedVolume(box)));
    ASSERT_NO_FATAL_FAILURE(ExpectRight(UserOperation{"Boolean Intersection", 2793.082}));
}

// The open edges of the mesh that lie on none of the segments (each end and
// the middle within fTolerance of one).
unsigned OpenEdgesOffSegments(const xgm::VFTriangleMesh& mesh,
                              const std::vector<std::pair<Wm4::Vector3f, Wm4::Vector3f>>& vSegments, float fTolerance)
{
    auto onSegments = [&](const Wm4::Vector3f& p) {
        for (const auto& s : vSegments) {
            const Wm4::Vector3f d = s.second - s.first;
            const float t = std::min(1.0f, std::max(0.0f, (p - s.first).Dot(d) / d.SquaredLength()));
            if ((s.first + t * d - p).Length() <= fTolerance) {
                return true;
            }
        }
        return false;
    };
    unsigned nOff = 0;
    for (unsigned e = 0; e < mesh.GetMaxEdgeID(); ++e) {
        if (!mesh.IsEdge(e) || !mesh.IsBoundaryEdge(e)) {
            continue;
        }
        Wm4::Vector3f v[2];
        mesh.GetEdgeVertices(e, v);
        if (!onSegments(v[0]) || !onSegments(v[1]) || !onSegments(0.5f * (v[0] + v[1]))) {
            ++nOff;
        }
    }
    return nOff;
}

// A 12-triangle box 0..10 crossed at half its height by an open sheet of two
// triangles (-10..20 in x and y), in one STL, separated and selected box
// first. The union and the difference either keep the box closed (the
// result's open edges only on the sheet's rim) or are refused with the
// reason in the tool's box and both objects as they were: never offered
// with the box cut open along the seam.
TEST_F(UserFileBooleanWindowTest, ABoxCrossedByAnOpenSheetStaysClosedOrIsRefusedWithItsReason)
{
    REQUIRE_DISPLAY();
    xgm::VFTriangleMesh both;
    usermodels::AddCoarseBox(both, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    boolsolids::AddSheet2(both, -10, 20, 5);
    ASSERT_NO_FATAL_FAILURE(OpenPair(QStringLiteral("box_and_sheet.stl"), both, 12, 1000.0));
    // The sheet's rim as the scene holds it.
    const xgm::VFTriangleMesh& sheet = *m_pB->GetSurface()->GetMesh();
    ASSERT_EQ(sheet.GetTriangleCount(), 2u);
    std::vector<std::pair<Wm4::Vector3f, Wm4::Vector3f>> vRim;
    for (unsigned e = 0; e < sheet.GetMaxEdgeID(); ++e) {
        if (sheet.IsEdge(e) && sheet.IsBoundaryEdge(e)) {
            Wm4::Vector3f v[2];
            sheet.GetEdgeVertices(e, v);
            vRim.emplace_back(v[0], v[1]);
        }
    }
    ASSERT_EQ(vRim.size(), 4u);
    const float fTolerance = 1e-5f * (vRim[0].first - vRim[0].second).Length();
    for (const char* pButtonText : {"Boolean Union", "Boolean Difference"}) {
        m_pBoxes->vShown.clear();
        QPushButton* pButton = EditPaletteButton(QString::fromLatin1(pButtonText));
        ASSERT_NE(pButton, nullptr) << pButtonText;
        QTest::mouseClick(pButton, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_NE(std::dynamic_pointer_cast<fc::BooleanTool>(m_pManager->GetActiveTool()), nullptr) << pButtonText;
        ReadViewFrame();
        Window()->OnAccept();
        QApplication::processEvents();
        EXPECT_EQ(m_pManager->GetActiveTool(), nullptr) << pButtonText;
        if (m_pScene->GetObjects().size() == 2u) {
            // Refused: the box names why, and nothing changed.
            ASSERT_FALSE(m_pBoxes->vShown.empty()) << pButtonText << ": refused without a reason";
            EXPECT_NE(m_pBoxes->vShown.back().find("Nothing was changed."), std::string::npos)
                << pButtonText << ": " << m_pBoxes->vShown.back();
            EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), m_Before) << pButtonText;
            continue;
        }
        ASSERT_EQ(m_pScene->GetObjects().size(), 1u) << pButtonText;
        EXPECT_TRUE(m_pBoxes->vShown.empty()) << pButtonText << ": " << m_pBoxes->vShown.front();
        const xgm::VFTriangleMesh& result = *m_pA->GetSurface()->GetMesh();
        EXPECT_EQ(OpenEdgesOffSegments(result, vRim, fTolerance), 0u)
            << pButtonText << ": the box was left open along the seam (" << result.CountOpenEdges()
            << " open edges in all)";
        QTest::keySequence(Window(), QKeySequence::Undo);
        QApplication::processEvents();
        EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), m_Before) << pButtonText << ": Ctrl+Z gives both back";
    }
}

}  // namespace

