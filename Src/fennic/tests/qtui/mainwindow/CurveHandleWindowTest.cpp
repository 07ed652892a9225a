// Add Tube in the shown main window: the Edit palette's "Add Tube" on a cube
// joins the surface points nearest two box corners with a green tube; a drag
// of one endpoint handle over the lid moves the point and the tube's pixels
// with it; "New Object" chosen in the panel and Accept add "Cube (tube)"
// beside the unchanged cube, Ctrl+Z takes it away again and Ctrl+Y brings it
// back.

#include <gtest/gtest.h>

#include <QGLWidget>
#include <QKeySequence>
#include <QPushButton>
#include <QTest>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "EditTools/CurveHandleTool.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/surface/CurveHandleToolRenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "qtui/UIManager.h"
#include "qtui/panels/ToolParamWidget.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QToolbarButton.h"

namespace {

using fc::MainWindow;
using Wm4::Vector2f;
using Wm4::Vector3f;

// Drives the tube tool through real widgets and mouse events, and judges the result by the tool's
// points, the pixels drawn and the scene's content. Prepare must run first: it fills the shared
// context, tool manager, scene and cube that the helpers and the test read. Pixel turns world
// points into view pixels for the drag, and GreenCentre measures frames in the same top-left
// convention, so the two can be compared. FindButton and FindModeBox reach the controls by text or
// parameter name. Snapshots of the cube's content, compared after each stage, show which steps may
// change the scene.
class CurveHandleWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        // OpenGL objects can be released only while their context is current, so the view's
        // context is made current before the base class tears the window down. The null checks
        // cover a test that ended before it had a window.
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    void Prepare()
    {
        MainWindow* pWindow = Window();
        ShowForEditing(true);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pScene->SetUnits(3, false);
        // The cube spans -10 to 10 on each axis, so its lid is the plane y = 10 and the corner
        // (10, 10, 10) points towards the camera set below.
        m_pCube = fc::test::MakeGridBoxObject(Vector3f(-10, -10, -10), Vector3f(10, 10, 10), 8);
        m_pScene->AddSceneObject(m_pCube, false);
        m_pScene->SetObjectName(m_pCube, L"Cube", true);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pCube, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
        // The lid, the +X and the +Z faces are seen.
        pWindow->GetGraphicsViewScene()->SetCameraLookAt(Vector3f(45, 60, 75), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    }

    /// The view pixel (origin top left) that sees the point.
    QPoint Pixel(const Vector3f& p) const
    {
        Vector2f vScreen;
        m_pManager->GetCamera()->WorldToScreen(p, vScreen);
        const int nHeight = m_pWindow->GetGraphicsView()->viewport()->height();
        // WorldToScreen counts y from the bottom while Qt counts from the top, hence the flip.
        // Adding 0.5 before the cast rounds to the nearest pixel: in a view 600 high, a screen y
        // of 200.3 becomes 200 and then row 400.
        return QPoint(static_cast<int>(vScreen[0] + 0.5f), nHeight - static_cast<int>(vScreen[1] + 0.5f));
    }

    /// The centre (view pixels, origin top left) of the tube's green pixels
    /// and their count.
    Vector2f GreenCentre(const std::vector<unsigned char>& vFrame, size_t& nGreen) const
    {
        // The frame holds four bytes per pixel, rows from the bottom up. With no green pixel the
        // centre is (-1, -1), so callers check nGreen before using it.
        const QWidget* pView = m_pWindow->GetGraphicsView()->viewport();
        const int w = pView->width(), h = pView->height();
        double sx = 0.0, sy = 0.0;
        nGreen = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t k = (static_cast<size_t>(y) * w + x) * 4;
                // Pixels past the end of a frame smaller than the viewport are left out rather
                // than read.
                if (k + 3 >= vFrame.size()) {
                    continue;
                }
                const int r = vFrame[k], g = vFrame[k + 1], b = vFrame[k + 2];
                // Green must stand out from both other channels, not just be bright: (20, 60, 25)
                // counts, while the light grey-green (100, 120, 100) does not.
                if (g > 40 && g > r + 30 && g > b + 30) {
                    sx += x;
                    // Flips the row to a top-left origin to match Pixel: in a view 400 high, frame
                    // row 0 becomes 399.
                    sy += h - 1 - y;
                    ++nGreen;
                }
            }
        }
        return nGreen > 0 ? Vector2f(static_cast<float>(sx / nGreen), static_cast<float>(sy / nGreen))
                          : Vector2f(-1.0f, -1.0f);
    }

    static QPushButton* FindButton(QWidget* pParent, const QString& sTextOrName)
    {
        // The first match wins, by visible text or by object name, so one helper serves both "Add
        // Tube" and "AcceptButton".
        for (QPushButton* pButton : pParent->findChildren<QPushButton*>()) {
            if (pButton->text() == sTextOrName || pButton->objectName() == sTextOrName) {
                return pButton;
            }
        }
        return nullptr;
    }

    /// The panel's drop-down of a parameter.
    static QCustomCombobox* FindModeBox(QWidget* pProperties, const std::string& sName, int& nRowOfID, int nID)
    {
        // nRowOfID is written only when the parameter is found; otherwise the caller's starting
        // value stays. The result is also null when the parameter's widget is not a
        // QCustomCombobox.
        for (fcStandardToolProperties* pPanel : pProperties->findChildren<fcStandardToolProperties*>()) {
            for (const auto& pWidget : pPanel->GetParamWidgets()) {
                const auto pMode = std::dynamic_pointer_cast<ToolParamModeSelection>(pWidget);
                if (pMode != nullptr && pMode->m_sParamName == sName) {
                    nRowOfID = pMode->FindRowOfID(nID);
                    return qobject_cast<QCustomCombobox*>(pMode->m_pWidget.data());
                }
            }
        }
        return nullptr;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pCube;
};

TEST_F(CurveHandleWindowTest, APaletteTubeFollowsADraggedHandleIsAcceptedAsANewObjectUndoneAndRedone)
{
    REQUIRE_DISPLAY();
    Prepare();
    // Reference for the checks before accept, after accept and after undo, all of which expect the
    // cube's content unchanged.
    const std::string sCube = fc::test::ObjectContentStates(*m_pScene).at(m_pCube->GetID());
    const size_t nObjects = m_pScene->GetObjects().size();

    fc::UIManager* pUI = fc::UIManager::GetInstance();
    pUI->updateActionBarForActiveSelection();
    QTest::mouseClick(pUI->GetEditButton(), Qt::LeftButton);
    const QList<QWidget*> vPalette = pUI->GetPanelWidgets();
    ASSERT_FALSE(vPalette.isEmpty());
    // The palette is taken as the last panel in the list, which is read after the click on Edit.
    QPushButton* pRow = FindButton(vPalette.back(), QStringLiteral("Add Tube"));
    ASSERT_NE(pRow, nullptr);
    ASSERT_TRUE(pRow->isEnabled());
    QTest::mouseClick(pRow, Qt::LeftButton);
    const auto pTool = std::dynamic_pointer_cast<fc::CurveHandleTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetTargetSO(), m_pCube);
    ASSERT_EQ(pTool->GetPointList().size(), 2u);
    EXPECT_LT((pTool->GetPointList()[1].second.frame.GetOrigin() - Vector3f(10, 10, 10)).Length(), 1e-3f);
    ASSERT_NE(std::dynamic_pointer_cast<fc::CurveHandleToolRenderer>(
                  m_pContext->GetSceneRenderer()->GetToolRenderer(pTool)),
              nullptr);

    // A short straight tube keeps the drawing and the accept quick.
    QWidget* pProperties = pUI->GetToolPropertiesWidget();
    ASSERT_NE(pProperties, nullptr);
    int nLineRow = -1;
    QCustomCombobox* pType = FindModeBox(pProperties, fc::CurveHandleTool::kCurveType, nLineRow, 0);
    ASSERT_NE(pType, nullptr);
    ASSERT_GE(nLineRow, 0);
    // The row was looked up from the ID, since a combo box is set by position and the tool reports
    // the ID.
    pType->setCurrentIndex(nLineRow);
    EXPECT_EQ(pTool->GetCurveType(), 0);
    fc::SurfacePointToolAddOn::SurfacePoint start;
    // This point lies 1 above the lid, and it passes through ValidatePoint before UpdatePoint
    // receives it.
    start.frame = xgm::Frame3f(Vector3f(-4, 11, 6));
    ASSERT_TRUE(pTool->ValidatePoint(start));
    ASSERT_TRUE(pTool->UpdatePoint(pTool->GetPointList()[0].first, start));
    m_pContext->GetActionHistory()->PushInteractionGuard();

    const std::vector<unsigned char> vBefore = ReadViewFrame();
    size_t nGreenBefore = 0;
    const Vector2f vGreenBefore = GreenCentre(vBefore, nGreenBefore);
    ASSERT_GT(nGreenBefore, 50u) << "the tube is drawn";

    // Drag the corner's handle over the lid to (4, 10, -6).
    const Vector3f vTarget(4, 10, -6);
    // The drag must begin on the handle's own pixel, which is still the corner because only the
    // first point was moved above. Whole pixels cannot hit the target exactly, so the next check
    // allows 1.0 in world units.
    DragInView(Pixel(Vector3f(10, 10, 10)), Pixel(vTarget));
    EXPECT_LT((pTool->GetPointList()[1].second.frame.GetOrigin() - vTarget).Length(), 1.0f) << "the point moved";
    const std::vector<unsigned char> vAfter = ReadViewFrame();
    size_t nGreenAfter = 0;
    const Vector2f vGreenAfter = GreenCentre(vAfter, nGreenAfter);
    ASSERT_GT(nGreenAfter, 50u);
    const QPoint target = Pixel(vTarget);
    const Vector2f vTargetPixel(static_cast<float>(target.x()), static_cast<float>(target.y()));
    // The centre must come more than 10 pixels closer to the target: from 120 away, 100 passes and
    // 112 fails. Only one end moved, so the centre is not expected to reach the target itself.
    EXPECT_LT((vGreenAfter - vTargetPixel).Length() + 10.0f, (vGreenBefore - vTargetPixel).Length())
        << "the tube's pixels went towards the dragged end";
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene).at(m_pCube->GetID()), sCube)
        << "nothing reaches the cube before accept";

    int nNewObjectRow = -1;
    QCustomCombobox* pOperation = FindModeBox(pProperties, fc::CurveHandleTool::kOperationType, nNewObjectRow, 2);
    ASSERT_NE(pOperation, nullptr);
    ASSERT_GE(nNewObjectRow, 0);
    pOperation->setCurrentIndex(nNewObjectRow);
    EXPECT_EQ(pTool->GetOperationType(), 2);
    QPushButton* pAccept = FindButton(pProperties, QStringLiteral("AcceptButton"));
    ASSERT_NE(pAccept, nullptr);
    QTest::mouseClick(pAccept, Qt::LeftButton);
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    ASSERT_EQ(m_pScene->GetObjects().size(), nObjects + 1);
    const auto pTube = std::dynamic_pointer_cast<fc::MeshSO>(m_pScene->FindObjectByName(L"Cube (tube)"));
    ASSERT_NE(pTube, nullptr);
    EXPECT_FALSE(m_pScene->IsSelected(pTube));
    // No open edges means the new tube is a closed surface, capped at both ends.
    EXPECT_EQ(pTube->GetSurface()->GetMesh()->CountOpenEdges(), 0u);
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene).at(m_pCube->GetID()), sCube);

    // Taken before the undo, with contents keyed by object ID, so the final comparison requires
    // redo to restore the tube under the same ID as well as with the same content.
    const std::map<int32_t, std::string> after = fc::test::ObjectContentStates(*m_pScene);

    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(m_pScene->FindObjectByName(L"Cube (tube)"), nullptr);
    // One undo must remove the tube alone, leaving the cube in the scene.
    EXPECT_EQ(m_pScene->GetObjects().size(), nObjects);
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene).at(m_pCube->GetID()), sCube);

    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_NE(m_pScene->FindObjectByName(L"Cube (tube)"), nullptr);
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), after);
}

}  // namespace
