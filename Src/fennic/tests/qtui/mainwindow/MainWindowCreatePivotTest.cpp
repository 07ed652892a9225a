// Create Pivot in the real main window: the command on a selected cube, a
// click on the cube's top in the view and a double click there make one pivot
// at that point with its Y axis up; the Undo key takes it away; with "Link To
// Target" switched on in the panel, moving the cube moves the new pivot with it.

#include <gtest/gtest.h>

#include <QAction>
#include <QGLWidget>
#include <QKeySequence>
#include <QTest>

#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "geometry/XForm3.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/changes/MeshTransform.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QToggleBox.h"
#include "SceneGraph/Camera.h"
#include "tools/CreatePivotTool.h"

namespace {

using Wm4::Vector3f;

// Drives the Create Pivot tool with synthetic mouse and key events and checks the result in the
// scene. Prepare comes first in both tests: it shows the window, fills the shared context, tool
// manager, scene and cube pointers, and fixes the camera. Pixel then turns a point on the cube
// into a viewport position to click, and Pivots reads back what the scene holds. The tool is
// fetched from the manager after it has been started, so its state can be checked between the
// events.
class CreatePivotWindowTest : public fc::test::WindowTest
{
protected:
    // OpenGL calls act on the context that is current, so the view's own is made current before
    // the base class tears down. The null checks cover a test that stopped before it had a window.
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    // repaint() paints before it returns, whereas update() would only queue a paint event.
    void Draw() { Window()->GetGraphicsView()->viewport()->repaint(); }

    void Prepare()
    {
        fc::MainWindow* pWindow = Window();
        ShowForEditing(false);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        // A unit cube centred on the origin: its top is the plane y = 0.5, with x and z from -0.5
        // to 0.5. The points clicked and the expected heights in the tests depend on these
        // numbers.
        m_pCube = fc::test::MakeGridBoxObject(Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f), 4);
        m_pScene->AddSceneObject(m_pCube, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pCube, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
        // The eye is above the top's plane (4 against 0.5), so a ray through a point of the top
        // meets that face before any other part of the cube.
        pWindow->GetGraphicsViewScene()->SetCameraLookAt(Vector3f(0.5f, 4, 3), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        Draw();
    }

    // Returns the first action whose text is exactly sText, or null; a mnemonic's "&" would count
    // as part of the text.
    QAction* FindAction(const QString& sText) const
    {
        for (QAction* pAction : m_pWindow->findChildren<QAction*>()) {
            if (pAction->text() == sText) {
                return pAction;
            }
        }
        return nullptr;
    }

    /// The view pixel that sees the point.
    QPoint Pixel(const Vector3f& p) const
    {
        Wm4::Vector2f vScreen;
        m_pWindow->GetGraphicsViewScene()->GetCamera()->WorldToScreen(p, vScreen);
        const int nHeight = m_pWindow->GetGraphicsView()->viewport()->height();
        // Screen y is counted from the bottom and widget y from the top: with a height of 600, a
        // screen y of 200.7 gives 600 - 1 - 200 = 399. The casts drop fractions, so the pixel may
        // see a point slightly beside p.
        return QPoint(static_cast<int>(vScreen[0]), nHeight - 1 - static_cast<int>(vScreen[1]));
    }

    /// QTest's double click ends with the double-click event; the button's
    /// release follows it, as the user's does.
    static void DoubleClick(QWidget* pViewport, const QPoint& vAt)
    {
        QTest::mouseDClick(pViewport, Qt::LeftButton, Qt::NoModifier, vAt);
        QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, vAt);
    }

    // Reads the scene afresh on each call, so call it again after a change; a vector from an
    // earlier call keeps its pivots alive even when the scene has dropped them.
    std::vector<std::shared_ptr<fc::PivotSO>> Pivots() const
    {
        std::vector<std::shared_ptr<fc::PivotSO>> v;
        for (const auto& pObject : m_pScene->GetObjects()) {
            if (auto pPivot = std::dynamic_pointer_cast<fc::PivotSO>(pObject)) {
                v.push_back(pPivot);
            }
        }
        return v;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pCube;
};

TEST_F(CreatePivotWindowTest, AClickAndADoubleClickOnTheTopMakeOnePivotThereThatUndoRemoves)
{
    REQUIRE_DISPLAY();
    Prepare();
    QAction* pAction = FindAction("Create Pivot");
    ASSERT_NE(pAction, nullptr);
    pAction->trigger();
    const auto pTool = std::dynamic_pointer_cast<fc::CreatePivotTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(pTool->GetTargets().size(), 1u);

    QWidget* pViewport = Window()->GetGraphicsView()->viewport();
    const Vector3f vTop(0.05f, 0.5f, -0.05f);
    const QPoint vAt = Pixel(vTop);
    QTest::mouseClick(pViewport, Qt::LeftButton, Qt::NoModifier, vAt);
    ASSERT_TRUE(pTool->HasPreviewFrame()) << "the click places the preview";
    EXPECT_TRUE(Pivots().empty());
    DoubleClick(pViewport, vAt);
    Draw();
    const auto vPivots = Pivots();
    ASSERT_EQ(vPivots.size(), 1u);
    const std::wstring sName = vPivots[0]->GetName();
    // "Pivot" has five characters, so index 5 must be a digit, as in "Pivot1". For a bare "Pivot"
    // that index gives the terminating null, which is no digit.
    EXPECT_EQ(sName.substr(0, 5), L"Pivot");
    EXPECT_GT(sName.size(), 5u);
    EXPECT_TRUE(std::iswdigit(sName[5]));
    // Where the ray through the clicked pixel meets the top.
    Vector3f vRayOrigin, vRayDirection;
    ASSERT_TRUE(Window()->GetGraphicsViewScene()->GetCamera()->GetPixelRay(
        static_cast<float>(vAt.x()), static_cast<float>(vAt.y()), vRayOrigin, vRayDirection, false));
    // Solves origin.y + t * direction.y = 0.5 for t: from y = 4 with direction y = -0.8, t is
    // 4.375. The pivot is compared with this point, not with vTop, because Pixel rounds to whole
    // pixels.
    const Vector3f vClicked = vRayOrigin + ((0.5f - vRayOrigin[1]) / vRayDirection[1]) * vRayDirection;
    const xgm::Frame3f frame = vPivots[0]->GetFrame();
    EXPECT_NEAR((frame.GetOrigin() - vClicked).Length(), 0.0f, 2e-3f)
        << frame.GetOrigin()[0] << " " << frame.GetOrigin()[2] << " / " << vClicked[0] << " " << vClicked[2];
    EXPECT_NEAR(frame.GetOrigin()[1], 0.5f, 1e-4f);
    // The length also catches a reversed axis, which would give 2.
    EXPECT_NEAR((frame.GetAxisY() - Vector3f(0, 1, 0)).Length(), 0.0f, 1e-4f);

    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_TRUE(Pivots().empty());
}

TEST_F(CreatePivotWindowTest, WithLinkToTargetTheNewPivotFollowsTheCube)
{
    REQUIRE_DISPLAY();
    Prepare();
    Window()->OnBeginCreatePivot();
    const auto pTool = std::dynamic_pointer_cast<fc::CreatePivotTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    // "Link To Target" switched on in the tool's panel (T in the view is the
    // window's Transform shortcut).
    QWidget* pSection = fc::UIManager::GetInstance()->GetToolPropertiesWidget();
    ASSERT_NE(pSection, nullptr);
    QToggleBox* pLink = nullptr;
    // Without a break, the last box with this text would be the one used.
    for (QToggleBox* pBox : pSection->findChildren<QToggleBox*>()) {
        if (pBox->text() == QStringLiteral("Link To Target")) {
            pLink = pBox;
        }
    }
    ASSERT_NE(pLink, nullptr);
    // The position is explicit because QTest otherwise clicks the widget's centre.
    QTest::mouseClick(pLink, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    ASSERT_TRUE(pTool->GetLinkToTarget());
    QWidget* pViewport = Window()->GetGraphicsView()->viewport();
    const QPoint vAt = Pixel(Vector3f(-0.05f, 0.5f, 0.05f));
    QTest::mouseClick(pViewport, Qt::LeftButton, Qt::NoModifier, vAt);
    DoubleClick(pViewport, vAt);
    auto vPivots = Pivots();
    ASSERT_EQ(vPivots.size(), 1u);
    EXPECT_EQ(vPivots[0]->GetLinkedSO(), m_pCube);
    // Copied before the cube moves, since the same pivot object is read again afterwards.
    const Vector3f vBefore = vPivots[0]->GetFrame().GetOrigin();

    xgm::XForm3d shift;
    shift.SetTranslation(Wm4::Vector3d(1, 0, 0));
    auto pMove = std::make_shared<xgm::MeshTransform>();
    pMove->Set(shift);
    m_pCube->ApplyTransform(pMove);
    // A pivot near (-0.05, 0.5, 0.05) should now be near (0.95, 0.5, 0.05), with no event or
    // redraw in between.
    EXPECT_NEAR((vPivots[0]->GetFrame().GetOrigin() - (vBefore + Vector3f(1, 0, 0))).Length(), 0.0f, 1e-4f);
}

}  // namespace
