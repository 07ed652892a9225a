// Warp in the real main window: a box seen from above the front with a patch
// of its top face selected, Warp started from the selection's "Deform..."
// menu, a double click on the patch's centre vertex adds a handle (right
// clicks remove and add it where the right button does not navigate), a QTest
// drag lifts it and the patch's pixels rise above the box's outline; Accept
// writes the bent patch, Ctrl+Z gives the mesh back byte for byte and Ctrl+Y
// the bent patch again.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGLWidget>
#include <QGraphicsProxyWidget>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "ChangeTestUtil.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "EditTools/DeformTool.h"
#include "EditTools/DeformToolRegion.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "core/InputEvent.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/toolui/surface/DeformToolUI.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QFlyoutWidget.h"
#include "qtui/widgets/QToolPaneMenuButton.h"
#include "SceneGraph/Camera.h"

namespace {

using fc::MainWindow;
using Wm4::Vector3f;

class DeformWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    // The box from (-1, -1, -1) to (1, 1, 1), 6 x 6 cells a face, seen from
    // above the front; S, then the middle of its top face selected.
    void Prepare()
    {
        MainWindow* pWindow = Window();
        ShowForEditing(false);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pObject = fc::test::MakeGridBoxObject(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 6);
        m_pScene->AddSceneObject(m_pObject, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        pWindow->GetGraphicsViewScene()->SetCameraLookAt(Vector3f(0, 2, 8), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        m_pContext->GetActionHistory()->PushInteractionGuard();

        QTest::keyClick(Window(), Qt::Key_S);
        auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
        ASSERT_NE(pSelection, nullptr);
        const xgm::VFTriangleMesh& mesh = Mesh();
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            Vector3f tri[3];
            mesh.GetTriVertices(*it, tri);
            const Vector3f c = (tri[0] + tri[1] + tri[2]) / 3.0f;
            if (c.Y() > 0.99f && std::fabs(c.X()) < 0.7f && std::fabs(c.Z()) < 0.7f) {
                m_Patch.insert(*it);
            }
        }
        ASSERT_EQ(m_Patch.size(), 32u);
        pSelection->SetSelection(m_Patch, true, fc::FaceSelectionTool::ReplaceSelection);
        m_pContext->GetActionHistory()->PushInteractionGuard();
        Draw();
    }

    static fc::UIManager* UI() { return fc::UIManager::GetInstance(); }
    const xgm::VFTriangleMesh& Mesh() const { return *m_pObject->GetSurface()->GetMesh(); }
    std::shared_ptr<xgm::Camera> Camera() const { return m_pWindow->GetGraphicsViewScene()->GetCamera(); }
    QWidget* Viewport() const { return m_pWindow->GetGraphicsView()->viewport(); }
    void Draw() { Viewport()->repaint(); }

    QPoint ToWidget(const Vector3f& p) const
    {
        Wm4::Vector2f s;
        Camera()->WorldToScreen(p, s);
        return QPoint(static_cast<int>(std::lround(s[0])), Viewport()->height() - 1 - static_cast<int>(std::lround(s[1])));
    }

    // Where the centre of a widget laid over the view shows in the viewport.
    QPoint InView(QWidget* pWidget) const
    {
        QWidget* pTop = pWidget->window();
        QGraphicsProxyWidget* pItem = pTop->graphicsProxyWidget();
        if (pItem == nullptr) {
            return pWidget->mapTo(Viewport(), pWidget->rect().center());
        }
        const QPoint inTop = pWidget->mapTo(pTop, pWidget->rect().center());
        return m_pWindow->GetGraphicsView()->mapFromScene(pItem->mapToScene(QPointF(inTop)));
    }
    void Click(QWidget* pWidget)
    {
        QApplication::processEvents();
        const QPoint p = InView(pWidget);
        QMouseEvent move(QEvent::MouseMove, p, Viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &move);
        QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, p);
    }
    QPushButton* DeformRow(const QString& sText) const
    {
        fc::QFlyoutWidget* pMenu = UI()->GetDeformMenu();
        if (pMenu == nullptr) {
            return nullptr;
        }
        for (QPushButton* pRow : pMenu->content()->findChildren<QPushButton*>()) {
            QLabel* pText = pRow->findChild<QLabel*>("MenuRowText");
            if (pText != nullptr && pText->text() == sText) {
                return pRow;
            }
        }
        return nullptr;
    }

    // The highest row (counted from the bottom) in column x that differs from
    // the background, -1 when none does.
    int TopRow(const std::vector<unsigned char>& vFrame, int x) const
    {
        const int w = Viewport()->width(), h = Viewport()->height();
        const unsigned char* pBackground = &vFrame[(static_cast<size_t>(h - 2) * w + 1) * 4];
        for (int y = h - 1; y >= 0; --y) {
            const unsigned char* p = &vFrame[(static_cast<size_t>(y) * w + x) * 4];
            if (std::abs(p[0] - pBackground[0]) + std::abs(p[1] - pBackground[1]) + std::abs(p[2] - pBackground[2]) >
                30) {
                return y;
            }
        }
        return -1;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pObject;
    std::set<unsigned> m_Patch;
};

TEST_F(DeformWindowTest, AHandleDraggedUpLiftsThePatchAndUndoGivesTheMeshBack)
{
    REQUIRE_DISPLAY();
    Prepare();
    const std::vector<unsigned char> before = changetest::MeshBytes(Mesh());
    const QPoint centre = ToWidget(Vector3f(0, 1, 0));
    const int nTopBefore = TopRow(ReadViewFrame(), centre.x());
    ASSERT_GT(nTopBefore, 0);

    // Warp from the selection's "Deform..." menu.
    ASSERT_NE(UI()->GetDeformMenuButton(), nullptr);
    Click(UI()->GetDeformMenuButton());
    QPushButton* pWarp = DeformRow("Warp");
    ASSERT_NE(pWarp, nullptr);
    EXPECT_TRUE(pWarp->isEnabled());
    Click(pWarp);
    const auto pTool = std::dynamic_pointer_cast<fc::DeformTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetRegion().GetRegionTriangles().size(), m_Patch.size());
    Draw();

    // A double click on the centre vertex adds its handle.
    // As the window system delivers it: press, release, double click, release.
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, centre, Viewport()->mapToGlobal(centre), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &doubleClick);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_EQ(pTool->GetHandles().size(), 1u);
    // With the right button free of navigation (navigation mode 0), a right
    // click removes it and a second one adds it again.
    Window()->GetGraphicsViewScene()->SetNavigationMode(0);
    QTest::mouseClick(Viewport(), Qt::RightButton, Qt::NoModifier, centre);
    EXPECT_TRUE(pTool->GetHandles().empty());
    QTest::mouseClick(Viewport(), Qt::RightButton, Qt::NoModifier, centre);
    ASSERT_EQ(pTool->GetHandles().size(), 1u);
    const int vHandle = pTool->GetHandles().begin()->first;
    EXPECT_LT((pTool->GetHandles().begin()->second.vPosition - Vector3f(0, 1, 0)).Length(), 1e-5f);
    Draw();

    // A left press away from the handles is left to the view; one on the
    // handle captures the pointer.
    const auto pUI = std::dynamic_pointer_cast<fc::DeformToolUI>(
        m_pContext->GetToolManagerInputHandler()->FindActiveToolUI(pTool));
    ASSERT_NE(pUI, nullptr);
    auto press = [this](const QPoint& p) {
        fc::MouseEvent event(static_cast<float>(p.x()), static_cast<float>(p.y()));
        event.bLeft = true;
        Camera()->GetPixelRay(event.vPosition.X(), event.vPosition.Y(), event.vRayOrigin, event.vRayDirection, false);
        event.bRayValid = true;
        return event;
    };
    EXPECT_EQ(pUI->OnMouseDown(press(QPoint(20, 20))).nCode, int{fc::InteractionResult::NotHandled});
    EXPECT_EQ(pUI->OnMouseDown(press(centre + QPoint(40, 0))).nCode, int{fc::InteractionResult::NotHandled});
    EXPECT_EQ(pUI->OnMouseDown(press(centre)).nCode, int{fc::InteractionResult::Capture});
    EXPECT_EQ(pUI->GetPressedHandle(), vHandle);
    EXPECT_EQ(pUI->OnMouseUp(press(centre)).nCode, int{fc::InteractionResult::Handled});
    EXPECT_EQ(pUI->GetPressedHandle(), -1);
    EXPECT_EQ(pUI->OnMouseUp(press(centre)).nCode, int{fc::InteractionResult::NotHandled});
    Draw();

    // Dragged 60 pixels up.
    const QPoint to = centre - QPoint(0, 60);
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    for (int k = 1; k <= 4; ++k) {
        const QPoint p = centre - QPoint(0, 15 * k);
        QMouseEvent move(QEvent::MouseMove, p, Viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &move);
        Draw();
    }
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, to);
    const Vector3f vMoved = pTool->GetHandles().at(vHandle).vPosition;
    EXPECT_GT(vMoved.Y(), 1.3f) << "the handle went up";
    const int nTopAfter = TopRow(ReadViewFrame(), centre.x());
    EXPECT_GT(nTopAfter, nTopBefore + 20) << "the patch's pixels rise above the box";
    EXPECT_EQ(changetest::MeshBytes(Mesh()), before) << "the mesh waits for Accept";

    Window()->OnAccept();
    EXPECT_EQ(std::dynamic_pointer_cast<fc::DeformTool>(m_pManager->GetActiveTool()), nullptr);
    EXPECT_GT(Mesh().GetVertexRef(pTool->GetRegion().GetVertexMap().GetOld(static_cast<unsigned>(vHandle))).Y(),
              1.3f);
    const std::vector<unsigned char> after = changetest::MeshBytes(Mesh());
    EXPECT_NE(after, before);
    EXPECT_GT(TopRow(ReadViewFrame(), centre.x()), nTopBefore + 20) << "the bent box is drawn";

    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(changetest::MeshBytes(Mesh()), before);
    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_EQ(changetest::MeshBytes(Mesh()), after);
}

}  // namespace
