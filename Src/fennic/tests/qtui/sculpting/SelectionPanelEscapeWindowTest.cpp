// Escape in the face selection's panels, in the shown main window: with one of
// the panels' drop-down lists open, Escape closes that list only and the tool
// keeps running with its selection; the next Escape ends the tool.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGLWidget>
#include <QGraphicsProxyWidget>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <memory>
#include <set>
#include <vector>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QCustomCombobox.h"

namespace {

using fc::FaceSelectionTool;
using V3 = Wm4::Vector3f;

// Drives a shown main window with synthesized mouse and key events and checks which layer takes
// each Escape: an open drop-down list or the running tool. Prepare must run first, since it fills
// the context and tool manager that the other helpers dereference. Clicks go to the graphics
// view's viewport and reach the panels through their proxies, while Escape goes to whichever
// widget holds the focus. The running tool is read afresh from the manager, so a null result from
// Selection is how the test sees that the tool has ended.
class SelectionPanelEscapeWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        // OpenGL calls act on the current context, so the view's context is made current before
        // the base class tears the window down. The null checks cover a test that stopped before
        // it had a window.
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    // A shown window with its panels, holding one selected sphere seen from +z.
    void Prepare()
    {
        fc::MainWindow* pWindow = Window();
        pWindow->InitializeUI(false);
        pWindow->BuildFullMenuBar();
        ShowAndActivate();
        UI()->RegisterStandardToolPanels();
        UI()->EnableUI();
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pManager->GetBrushSettingsManager()->SetBrushSize(0.15f);
        auto* pMesh = new xgm::VFTriangleMesh();
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = 1.0f;
        sphere.m_nStacks = 24;
        sphere.m_nSlices = 32;
        sphere.Generate(*pMesh);
        auto pObject = std::make_shared<fc::MeshSO>();
        pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
        const std::shared_ptr<fc::Scene> pScene = m_pContext->GetScene();
        pScene->AddSceneObject(pObject, false);
        pScene->ClearSelection();
        pScene->SelectObject(pObject, false, false);
        // Looking from z = 4 at the origin puts the unit sphere in the middle of the viewport,
        // where SelectAndPaint starts its stroke.
        pWindow->GetGraphicsViewScene()->SetCameraLookAt(V3(0, 0, 4), V3(0, 0, 0), V3(0, 1, 0));
        m_pContext->GetActionHistory()->PushInteractionGuard();
        Draw();
    }

    static fc::UIManager* UI() { return fc::UIManager::GetInstance(); }
    std::shared_ptr<FaceSelectionTool> Selection() const
    {
        // The cast gives null both when no tool is active and when the active one is of another
        // type.
        return std::dynamic_pointer_cast<FaceSelectionTool>(m_pManager->GetActiveTool());
    }
    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    // repaint() paints before it returns, whereas update() would only queue a paint.
    void Draw() { Viewport()->repaint(); }
    static void Settle() { QApplication::processEvents(); }
    void Move(const QPoint& p, Qt::MouseButtons buttons)
    {
        // Built by hand to state the held buttons: LeftButton makes the move part of a drag,
        // NoButton a plain hover.
        QMouseEvent move(QEvent::MouseMove, p, Viewport()->mapToGlobal(p), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &move);
    }
    // Where the centre of a widget laid over the view shows in the viewport.
    QPoint InView(QWidget* pWidget)
    {
        // The proxy belongs to the top-level widget, so the point goes from widget to top level,
        // to scene, to viewport. For example, a 100x20 box at (20, 30) in its panel has its centre
        // at (49, 9), which is (69, 39) in the panel; an unscaled proxy at (200, 0) puts that at
        // (269, 39) in the scene.
        QWidget* pTop = pWidget->window();
        QGraphicsProxyWidget* pItem = pTop->graphicsProxyWidget();
        EXPECT_NE(pItem, nullptr);
        // ASSERT macros can't be used in a function that returns a value, hence the EXPECT
        // followed by an explicit return.
        if (pItem == nullptr) {
            return QPoint();
        }
        const QPoint inTop = pWidget->mapTo(pTop, pWidget->rect().center());
        return Window()->GetGraphicsView()->mapFromScene(pItem->mapToScene(QPointF(inTop)));
    }
    void Click(QWidget* pWidget)
    {
        // Pending layout and show events run first, so that the position is computed from where
        // the widget ends up.
        Settle();
        const QPoint p = InView(pWidget);
        Move(p, Qt::NoButton);
        QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, p);
    }
    // Escape as the keyboard delivers it: to the widget holding the focus.
    void PressEscape()
    {
        QWidget* pFocus = QApplication::focusWidget();
        QTest::keyClick(pFocus != nullptr ? pFocus : static_cast<QWidget*>(Window()), Qt::Key_Escape);
        Settle();
    }
    // S, then a paint stroke across the sphere's front.
    void SelectAndPaint()
    {
        QTest::keyClick(Window(), Qt::Key_S);
        ASSERT_NE(Selection(), nullptr);
        Draw();
        const QPoint c(Viewport()->width() / 2, Viewport()->height() / 2);
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, c);
        // Moves to 10, 20 and 30 pixels right of the centre; the release below is at the last of
        // these, so it adds no further travel.
        for (int k = 1; k <= 3; ++k) {
            Move(c + QPoint(10 * k, 0), Qt::LeftButton);
            Draw();
        }
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, c + QPoint(30, 0));
        Draw();
        m_pContext->GetActionHistory()->PushInteractionGuard();
        // An empty selection would make the later check that Escape keeps it prove nothing.
        ASSERT_FALSE(Selection()->GetSelectedTriangles().empty());
    }
    QList<QCustomCombobox*> ShownDropDowns()
    {
        Settle();
        QList<QCustomCombobox*> lShown;
        for (QCustomCombobox* pBox : WindowAndViewWidgetsOf<QCustomCombobox>()) {
            if (pBox->isVisible()) {
                lShown.append(pBox);
            }
        }
        return lShown;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
};

// Each drop-down of the selection's panels (the brush's type, the expand
// mode), opened by a click and closed by Escape, before and after something
// is selected; then one more Escape ends the tool.
TEST_F(SelectionPanelEscapeWindowTest, EscapeClosesAnOpenDropDownAndKeepsTheToolAndItsSelection)
{
    REQUIRE_DISPLAY();
    Prepare();
    // The second pass relies on the first having ended the tool, as S is pressed again to start
    // it.
    for (bool bSelected : {false, true}) {
        SCOPED_TRACE(bSelected ? "with a selection" : "with nothing selected");
        if (bSelected) {
            SelectAndPaint();
        } else {
            QTest::keyClick(Window(), Qt::Key_S);
        }
        ASSERT_NE(Selection(), nullptr);
        // Holding the pointer keeps this tool alive after it ends, so a newly started tool can't
        // pass for it by reusing its address.
        const std::shared_ptr<FaceSelectionTool> pTool = Selection();
        // A copy, not a reference, so it still holds the old selection if the tool's own set
        // changes.
        const std::set<unsigned> selected = pTool->GetSelectedTriangles();
        const QList<QCustomCombobox*> lBoxes = ShownDropDowns();
        ASSERT_GE(lBoxes.size(), 2) << "the brush type and the expand mode";
        for (int k = 0; k < lBoxes.size(); ++k) {
            // The boxes are looked up again on each round, because opening and closing a list may
            // change what is shown. value() gives null for an index past the end, which the next
            // check reports.
            QCustomCombobox* pBox = ShownDropDowns().value(k);
            ASSERT_NE(pBox, nullptr);
            SCOPED_TRACE(pBox->text().toStdString());
            Click(pBox);
            ASSERT_TRUE(pBox->list()->isVisible()) << "the click opened the list";
            // The QPointer turns null if the list is deleted, so the checks after Escape never
            // touch a dead widget.
            const QPointer<QListWidget> pList = pBox->list();
            PressEscape();
            ASSERT_EQ(Selection(), pTool) << "Escape on the list ended the tool";
            EXPECT_EQ(pTool->GetSelectedTriangles(), selected) << "the selection is kept";
            ASSERT_FALSE(pList.isNull());
            EXPECT_FALSE(pList->isVisible()) << "Escape closed the list";
        }
        // Every list is closed by now, so this Escape has only the tool left to end.
        PressEscape();
        EXPECT_EQ(Selection(), nullptr) << "the next Escape ends the tool";
    }
}

}  // namespace
