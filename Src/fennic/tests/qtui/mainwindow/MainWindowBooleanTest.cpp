// The boolean tool in the real main window: the builder the window registers
// at start-up, the Boolean Difference command on two selected cubes with the
// boolean panel it shows, Accept, and Undo by its key; the union's preview
// colours where the cubes stand.

#include <gtest/gtest.h>

#include <QGLWidget>
#include <QGraphicsItem>
#include <QKeySequence>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolRegistry.h"
#include "EditTools/BooleanTool.h"
#include "Operators/MeshBoolean.h"
#include "SceneGraph/Camera.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace {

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

// Turns the widget's buffer swaps off, so that the back buffer holds the last
// frame when it is read (setAutoBufferSwap is protected).
void KeepBackBuffer(QGLWidget* pWidget)
{
    struct Access : QGLWidget
    {
        using QGLWidget::setAutoBufferSwap;
    };
    void (QGLWidget::*pSet)(bool) = &Access::setAutoBufferSwap;
    (pWidget->*pSet)(false);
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

}  // namespace
