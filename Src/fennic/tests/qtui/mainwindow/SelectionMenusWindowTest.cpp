// The face selection's panels and pop-up menus in the shown main window: S
// on a sphere shows the Brush/Lasso strip; a painted selection turns it into
// "Edit...", "Convert To...", "Deform..." and "Modify..."; "Edit..." opens
// its flyout beside the panel with the actions' texts and shortcuts, greys
// the rows whose tool cannot start, and its "Flip Normals" row makes one
// undo step; a press on "Edit..." dragged and released over "Reduce" starts
// Reduce, whose generic accept panel's Accept button reduces. Key 3 shows
// the sculpt panel's Volume/Surface strip, whose toggle switches between the
// two brushes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGLWidget>
#include <QGraphicsProxyWidget>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/HairTool.h"
#include "EventualAssert.h"
#include "Operators/HairPatch.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "ShellTestKit.h"
#include "UserModelMeshes.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "spatial/ViewFrustum.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QFlyoutWidget.h"
#include "qtui/widgets/QSliderBar.h"
#include "qtui/widgets/QToolPaneMenuButton.h"
#include "sg/BackgroundSimulation.h"
#include "sg/LiveAnalysisManager.h"
#include "sys/PanelModes.h"
#include "sys/UIStyle.h"

namespace {

using fc::FaceSelectionTool;
using fc::MainWindow;
using Triangles = std::set<unsigned>;
using V3 = Wm4::Vector3f;

class SelectionMenusWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    // A shown window with the interface enabled, holding one selected sphere
    // (or the mesh given) seen from +z (from the eye given).
    void Prepare(xgm::VFTriangleMesh* pGiven = nullptr, const V3& vEye = V3(0, 0, 4))
    {
        MainWindow* pWindow = Window();
        pWindow->InitializeUI(false);
        pWindow->BuildFullMenuBar();
        ShowAndActivate();
        UI()->RegisterStandardToolPanels();
        UI()->EnableUI();
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pManager->GetBrushSettingsManager()->SetBrushSize(0.15f);
        xgm::VFTriangleMesh* pMesh = pGiven;
        if (pMesh == nullptr) {
            pMesh = new xgm::VFTriangleMesh();
            xgm::SphereGenerator sphere;
            sphere.m_fRadius = 1.0f;
            sphere.m_nStacks = 24;
            sphere.m_nSlices = 32;
            sphere.Generate(*pMesh);
        }
        m_pObject = std::make_shared<fc::MeshSO>();
        m_pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
        m_pScene->AddSceneObject(m_pObject, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        pWindow->GetGraphicsViewScene()->SetCameraLookAt(vEye, V3(0, 0, 0), V3(0, 1, 0));
        m_pContext->GetActionHistory()->PushInteractionGuard();
        Draw();
    }

    static fc::UIManager* UI() { return fc::UIManager::GetInstance(); }
    std::shared_ptr<fc::FaceSelectionTool> Selection() const
    {
        return std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    }
    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    QPoint Centre() { return QPoint(Viewport()->width() / 2, Viewport()->height() / 2); }
    void Draw() { Viewport()->repaint(); }
    std::string State() const { return fc::test::SceneState(*m_pScene); }

    // Where the centre of a widget laid over the view shows in the viewport.
    QPoint InView(QWidget* pWidget)
    {
        QWidget* pTop = pWidget->window();
        QGraphicsProxyWidget* pItem = pTop->graphicsProxyWidget();
        EXPECT_NE(pItem, nullptr);
        if (pItem == nullptr) {
            return QPoint();
        }
        const QPoint inTop = pWidget->mapTo(pTop, pWidget->rect().center());
        return Window()->GetGraphicsView()->mapFromScene(pItem->mapToScene(QPointF(inTop)));
    }
    void Move(const QPoint& p, Qt::MouseButtons buttons)
    {
        QMouseEvent move(QEvent::MouseMove, p, Viewport()->mapToGlobal(p), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &move);
    }
    // Lets the event loop show what the panels laid out (their widgets show
    // once control is back in the loop, as for the user).
    static void Settle() { QApplication::processEvents(); }
    void Click(QWidget* pWidget)
    {
        Settle();
        const QPoint p = InView(pWidget);
        Move(p, Qt::NoButton);
        QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, p);
    }
    // S (unless the face selection runs), then a paint stroke across the sphere's front.
    void SelectAndPaint()
    {
        if (Selection() == nullptr) {
            QTest::keyClick(Window(), Qt::Key_S);
        }
        ASSERT_NE(Selection(), nullptr);
        Draw();
        const QPoint c = Centre();
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, c);
        for (int k = 1; k <= 3; ++k) {
            Move(c + QPoint(10 * k, 0), Qt::LeftButton);
            Draw();
        }
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, c + QPoint(30, 0));
        Draw();
        ASSERT_FALSE(Selection()->GetSelectedTriangles().empty());
    }
    // The Edit menu's row with the text.
    QPushButton* EditRow(const QString& sText) const
    {
        fc::QFlyoutWidget* pMenu = UI()->GetEditsMenu();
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

    // A left drag through the points, one frame drawn after each step.
    void DragThrough(const std::vector<QPoint>& vPoints, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(Viewport(), Qt::LeftButton, modifiers, vPoints.front());
        for (size_t k = 1; k < vPoints.size(); ++k) {
            QMouseEvent move(QEvent::MouseMove, vPoints[k], Viewport()->mapToGlobal(vPoints[k]), Qt::NoButton,
                             Qt::LeftButton, modifiers);
            QApplication::sendEvent(Viewport(), &move);
            Draw();
        }
        QTest::mouseRelease(Viewport(), Qt::LeftButton, modifiers, vPoints.back());
        Draw();
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pObject;
};

TEST_F(SelectionMenusWindowTest, EditMenuFlipsNormalsAndADragOntoReduceStartsReduce)
{
    REQUIRE_DISPLAY();
    Prepare();
    QTest::keyClick(Window(), Qt::Key_S);
    ASSERT_NE(Selection(), nullptr);
    EXPECT_EQ(UI()->GetPanelMode(), static_cast<int>(fc::PanelMode::Select));
    EXPECT_EQ(UI()->GetEditsMenuButton(), nullptr);

    SelectAndPaint();
    EXPECT_EQ(UI()->GetPanelMode(), static_cast<int>(fc::PanelMode::SelectEdit));
    ASSERT_NE(UI()->GetEditsMenuButton(), nullptr);
    ASSERT_NE(UI()->GetConvertToMenuButton(), nullptr);
    ASSERT_NE(UI()->GetDeformMenuButton(), nullptr);
    ASSERT_NE(UI()->GetSelectionMenuButton(), nullptr);
    EXPECT_EQ(UI()->GetEditsMenuButton()->text(), QString("Edit..."));
    EXPECT_EQ(UI()->GetConvertToMenuButton()->text(), QString("Convert To..."));
    EXPECT_EQ(UI()->GetDeformMenuButton()->text(), QString("Deform..."));
    EXPECT_EQ(UI()->GetSelectionMenuButton()->text(), QString("Modify..."));

    // "Edit..." opens its flyout beside the panel.
    Click(UI()->GetEditsMenuButton());
    fc::QFlyoutWidget* pMenu = UI()->GetEditsMenu();
    ASSERT_NE(pMenu, nullptr);
    EXPECT_TRUE(pMenu->isVisible());
    ASSERT_NE(pMenu->graphicsProxyWidget(), nullptr);
    EXPECT_EQ(pMenu->graphicsProxyWidget()->pos(),
              QPointF(UIStyle::GetInstance()->GetPropertiesPanelWidth() + 5, 2));
    struct Row
    {
        const char* pText;
        const char* pShortcut;
    };
    const Row rows[] = {{"Erase & Fill", "F"}, {"Discard", "X"},   {"Reduce", "Shift+R"}, {"Remesh", "R"},
                        {"Extrude", "D"},      {"Extract", "Shift+D"}, {"Offset", "Ctrl+D"}, {"Tube Handle", ""},
                        {"Bridge", "Ctrl+B"},  {"Join", "J"},      {"Weld Boundaries", ""}, {"Separate", "Y"},
                        {"Plane Cut", ""},     {"Align To Target", ""}, {"Attract To Target", ""},
                        {"Flip Normals", ""},  {"Fit Primitive", "P"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pText);
        QPushButton* pRow = EditRow(row.pText);
        ASSERT_NE(pRow, nullptr);
        EXPECT_EQ(pRow->findChild<QLabel*>("MenuRowShortcut")->text(), QString(row.pShortcut));
    }
    // The tools of these rows start on one object's face selection; the
    // target tools need a projection target, which the scene has not.
    for (const char* pText : {"Erase & Fill", "Discard", "Reduce", "Remesh", "Extract", "Offset", "Tube Handle",
                              "Bridge", "Join", "Weld Boundaries", "Separate", "Flip Normals", "Fit Primitive"}) {
        EXPECT_TRUE(EditRow(pText)->isEnabled()) << pText;
    }
    EXPECT_FALSE(EditRow("Align To Target")->isEnabled());
    EXPECT_FALSE(EditRow("Attract To Target")->isEnabled());

    // Choosing "Flip Normals" is one undo step.
    const std::string sBefore = State();
    Click(EditRow("Flip Normals"));
    Draw();
    const std::string sFlipped = State();
    EXPECT_NE(sFlipped, sBefore);
    EXPECT_FALSE(pMenu->isVisible());
    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(State(), sBefore);

    // A press on "Edit..." dragged onto "Reduce" and released there starts Reduce.
    if (Selection() == nullptr || Selection()->GetSelectedTriangles().empty()) {
        SelectAndPaint();
    }
    ASSERT_EQ(UI()->GetPanelMode(), static_cast<int>(fc::PanelMode::SelectEdit));
    fc::QToolPaneMenuButton* pEdit = UI()->GetEditsMenuButton();
    ASSERT_NE(pEdit, nullptr);
    Settle();
    const QPoint press = InView(pEdit);
    Move(press, Qt::NoButton);
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, press);
    ASSERT_TRUE(UI()->GetEditsMenu()->isVisible());
    QPushButton* pReduce = EditRow("Reduce");
    ASSERT_NE(pReduce, nullptr);
    Settle();
    const QPoint release = InView(pReduce);
    Move((press + release) / 2, Qt::LeftButton);
    Move(release, Qt::LeftButton);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, release);
    EXPECT_EQ(m_pManager->GetActiveToolType(), fc::ToolTypeId::Reduce);
    EXPECT_FALSE(UI()->GetEditsMenu()->isVisible());

    // Reduce has no panel of its own: the generic accept panel shows its
    // properties and an Accept button, which reduces; the restored face
    // selection and the edit are one Ctrl+Z each.
    QPushButton* pAccept = nullptr;
    for (int i = 0; i < 100 && pAccept == nullptr; ++i) {
        for (QWidget* pPanel : UI()->GetPanelWidgets()) {
            for (QPushButton* pButton : pPanel->findChildren<QPushButton*>("AcceptButton")) {
                if (pButton->isVisible()) {
                    pAccept = pButton;
                }
            }
        }
        if (pAccept == nullptr) {
            QTest::qWait(20);
        }
    }
    ASSERT_NE(pAccept, nullptr);
    QTest::mouseClick(pAccept, Qt::LeftButton);
    Draw();
    EXPECT_NE(m_pManager->GetActiveToolType(), fc::ToolTypeId::Reduce);
    EXPECT_NE(State(), sBefore);
    QTest::keySequence(Window(), QKeySequence::Undo);
    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(State(), sBefore);
}

TEST_F(SelectionMenusWindowTest, TheSculptPanelsStripSwitchesBetweenTheBrushes)
{
    REQUIRE_DISPLAY();
    Prepare();
    QTest::keyClick(Window(), Qt::Key_3);
    ASSERT_EQ(m_pManager->GetActiveToolType(), fc::ToolTypeId::SurfaceBrush);
    EXPECT_EQ(UI()->GetPanelMode(), static_cast<int>(fc::PanelMode::Sculpt));
    QWidget* pStrip = nullptr;
    for (QWidget* pPanel : UI()->GetPanelWidgets()) {
        if (pPanel->objectName() == "VolumeSurfaceStrip") {
            pStrip = pPanel;
        }
    }
    ASSERT_NE(pStrip, nullptr);
    QPushButton* pToggle = pStrip->findChild<QPushButton*>("SwitchToggle");
    ASSERT_NE(pToggle, nullptr);
    EXPECT_TRUE(pToggle->isChecked());
    EXPECT_TRUE(pToggle->isEnabled());
    ASSERT_NE(UI()->GetToolPropertiesPanel(), nullptr);
    EXPECT_TRUE(UI()->GetToolPropertiesPanel()->isVisible());

    Click(pToggle);
    EXPECT_EQ(m_pManager->GetActiveToolType(), fc::ToolTypeId::VolumeBrush);
    EXPECT_EQ(UI()->GetPanelMode(), static_cast<int>(fc::PanelMode::Sculpt));
    pStrip = nullptr;
    for (QWidget* pPanel : UI()->GetPanelWidgets()) {
        if (pPanel->objectName() == "VolumeSurfaceStrip") {
            pStrip = pPanel;
        }
    }
    ASSERT_NE(pStrip, nullptr);
    pToggle = pStrip->findChild<QPushButton*>("SwitchToggle");
    EXPECT_FALSE(pToggle->isChecked());
    Click(pToggle);
    EXPECT_EQ(m_pManager->GetActiveToolType(), fc::ToolTypeId::SurfaceBrush);
}

// The points of a square's outline, a pixel apart, from its top-left corner
// clockwise; the first point may be moved to start the drag elsewhere.
std::vector<QPoint> SquareOutline(const QPoint& a, int nSide)
{
    std::vector<QPoint> v;
    for (int i = 0; i <= nSide; ++i) {
        v.push_back(a + QPoint(i, 0));
    }
    for (int i = 0; i <= nSide; ++i) {
        v.push_back(a + QPoint(nSide, i));
    }
    for (int i = nSide; i >= 0; --i) {
        v.push_back(a + QPoint(i, nSide));
    }
    for (int i = nSide; i >= 0; --i) {
        v.push_back(a + QPoint(0, i));
    }
    return v;
}

TEST_F(SelectionMenusWindowTest, TheLassoSwitchSelectsOnEveryUseUntilTheUserChangesIt)
{
    REQUIRE_DISPLAY();
    Prepare();
    QTest::keyClick(Window(), Qt::Key_S);
    ASSERT_NE(Selection(), nullptr);
    Settle();
    // The panel's Brush/Lasso switch, as a user clicks it.
    QWidget* pStrip = nullptr;
    for (QWidget* pPanel : UI()->GetPanelWidgets()) {
        if (pPanel->objectName() == "BrushLassoStrip") {
            pStrip = pPanel;
        } else if (QWidget* pInside = pPanel->findChild<QWidget*>(QStringLiteral("BrushLassoStrip"))) {
            pStrip = pInside;
        }
    }
    ASSERT_NE(pStrip, nullptr);
    QPushButton* pSwitch = pStrip->findChild<QPushButton*>("SwitchToggle");
    ASSERT_NE(pSwitch, nullptr);
    Click(pSwitch);
    ASSERT_EQ(Selection()->m_eSelectMode, int{FaceSelectionTool::CurveOrLassoInput});
    const QPoint c = Centre();
    // The panel is rebuilt once something is selected: the mode is the tool's.
    const auto lassoMode = [&] { return Selection()->m_eSelectMode == FaceSelectionTool::CurveOrLassoInput; };

    // 1. A freehand lasso begun off the sphere selects what it encloses.
    // Its press lands in the view's top right corner, off the sphere and
    // clear of the panels.
    const QPoint offSphere(Viewport()->width() - 10, 10);
    std::vector<QPoint> vFirst = SquareOutline(c + QPoint(-60, -60), 40);
    vFirst.front() = offSphere;
    DragThrough(vFirst);
    const Triangles first = Selection()->GetSelectedTriangles();
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(lassoMode());

    // 2. With a selection, a lasso begun on the sphere is still a lasso
    //    (not a brush stroke): Shift adds the lower right.
    std::vector<QPoint> vSecond = SquareOutline(c + QPoint(20, 20), 40);
    DragThrough(vSecond, Qt::ShiftModifier);
    const Triangles second = Selection()->GetSelectedTriangles();
    EXPECT_GT(second.size(), first.size());
    for (unsigned t : first) {
        EXPECT_EQ(second.count(t), 1u);
    }
    EXPECT_TRUE(lassoMode());

    // 3. A polygon lasso of clicks, the pointer moving between them, closed
    //    by a click near its first point: it replaces the selection.
    const std::vector<QPoint> vCorners = {c + QPoint(-40, -40), c + QPoint(40, -40), c + QPoint(40, 40),
                                          c + QPoint(-40, 40), c + QPoint(-38, -38)};
    for (const QPoint& p : vCorners) {
        Move(p, Qt::NoButton);
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, p);
        Draw();
    }
    const Triangles polygon = Selection()->GetSelectedTriangles();
    EXPECT_FALSE(polygon.empty());
    EXPECT_NE(polygon, second);
    EXPECT_TRUE(lassoMode());

    // 4. The freehand lasso still works after the polygon: Ctrl takes away.
    std::vector<QPoint> vFourth = SquareOutline(c + QPoint(-60, -60), 50);
    vFourth.front() = offSphere;
    DragThrough(vFourth, Qt::ControlModifier);
    const Triangles fourth = Selection()->GetSelectedTriangles();
    EXPECT_LT(fourth.size(), polygon.size());
    EXPECT_FALSE(fourth.empty());
    EXPECT_TRUE(lassoMode());

    // Each lasso was one undo step.
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(Selection()->GetSelectedTriangles(), polygon);
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(Selection()->GetSelectedTriangles(), second);

    // With nothing selected the panel shows the switch again, still on Lasso;
    // switched back to Brush, the tool paints.
    Selection()->SetSelection({}, true, FaceSelectionTool::ReplaceSelection);
    m_pContext->GetActionHistory()->PushInteractionGuard();
    Settle();
    pSwitch = nullptr;
    for (QWidget* pPanel : UI()->GetPanelWidgets()) {
        QWidget* pFound = pPanel->objectName() == "BrushLassoStrip"
                              ? pPanel
                              : pPanel->findChild<QWidget*>(QStringLiteral("BrushLassoStrip"));
        if (pFound != nullptr) {
            pSwitch = pFound->findChild<QPushButton*>("SwitchToggle");
        }
    }
    ASSERT_NE(pSwitch, nullptr);
    EXPECT_TRUE(pSwitch->isChecked());
    Click(pSwitch);
    EXPECT_EQ(Selection()->m_eSelectMode, int{FaceSelectionTool::PaintInput});
}

// The panel's Brush/Lasso switch of the running selection, or null.
QPushButton* LassoSwitch()
{
    for (QWidget* pPanel : fc::UIManager::GetInstance()->GetPanelWidgets()) {
        QWidget* pStrip = pPanel->objectName() == "BrushLassoStrip"
                              ? pPanel
                              : pPanel->findChild<QWidget*>(QStringLiteral("BrushLassoStrip"));
        if (pStrip != nullptr && pStrip->isVisible()) {
            return pStrip->findChild<QPushButton*>("SwitchToggle");
        }
    }
    return nullptr;
}

// The outline of the rectangle a pixel apart, clockwise from its top right
// corner (where a lasso's press lands).
std::vector<QPoint> RectOutline(const QRect& r)
{
    std::vector<QPoint> v;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        v.emplace_back(r.right(), y);
    }
    for (int x = r.right(); x >= r.left(); --x) {
        v.emplace_back(x, r.bottom());
    }
    for (int y = r.bottom(); y >= r.top(); --y) {
        v.emplace_back(r.left(), y);
    }
    for (int x = r.left(); x <= r.right(); ++x) {
        v.emplace_back(x, r.top());
    }
    return v;
}

// On a 12-triangle CAD box, as users bring them, the lassos select on every
// use in one session: freehand around the whole box selects all of it, a
// freehand lasso with Ctrl around its right end takes that end away, a
// polygon lasso around the box replaces the selection with all of it again,
// and a plain freehand lasso around the right end replaces it with that
// end. The switch stays on Lasso throughout: the tool's mode after each
// lasso, and the panel's switch once the selection is cleared, read back.
TEST_F(SelectionMenusWindowTest, TheLassosSelectACoarseBoxOnEveryUse)
{
    REQUIRE_DISPLAY();
    auto* pBox = new xgm::VFTriangleMesh();
    usermodels::AddCoarseBox(*pBox, V3(-1.0f, -0.5f, -0.2f), V3(1.0f, 0.5f, 0.2f));
    Prepare(pBox, V3(0, 0, 20));
    QTest::keyClick(Window(), Qt::Key_S);
    ASSERT_NE(Selection(), nullptr);
    Settle();
    QPushButton* pSwitch = LassoSwitch();
    ASSERT_NE(pSwitch, nullptr);
    Click(pSwitch);
    ASSERT_EQ(Selection()->m_eSelectMode, int{FaceSelectionTool::CurveOrLassoInput});
    const auto lassoMode = [&] { return Selection()->m_eSelectMode == FaceSelectionTool::CurveOrLassoInput; };

    // Where the box's corners show, as the lassos see them.
    xgm::ViewFrustum frustum;
    m_pManager->GetCamera()->GetWorldToScreenTransform(frustum);
    int vx = 0, vy = 0, vw = 0, vh = 0;
    m_pManager->GetCamera()->GetViewport(vx, vy, vw, vh);
    QRect box;
    for (int k = 0; k < 8; ++k) {
        const V3 p((k & 1) ? 1.0f : -1.0f, (k & 2) ? 0.5f : -0.5f, (k & 4) ? 0.2f : -0.2f);
        float vPixel[2];
        frustum.ProjectToViewRect(p, vPixel);
        const QPoint q(vx + static_cast<int>(vPixel[0]), vy + vh - static_cast<int>(vPixel[1]));
        box = box.isNull() ? QRect(q, q) : box.united(QRect(q, q));
    }
    const QRect whole = box.adjusted(-20, -20, 20, 20);
    // The presses land right of the box and every polygon click clear of
    // the panels on the left.
    ASSERT_GT(whole.left(), UIStyle::GetInstance()->GetPropertiesPanelWidth() + 20) << "the box shows under the panels";
    ASSERT_LT(whole.right(), Viewport()->width());
    const QRect rightEnd(QPoint(box.center().x() + 5, whole.top()), whole.bottomRight());
    const std::set<unsigned> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

    DragThrough(RectOutline(whole));
    EXPECT_EQ(Selection()->GetSelectedTriangles(), all) << "a lasso around the box selects all of it";
    EXPECT_TRUE(lassoMode());

    // Ctrl takes away the triangles at the end the lasso holds.
    DragThrough(RectOutline(rightEnd), Qt::ControlModifier);
    const Triangles rest = Selection()->GetSelectedTriangles();
    EXPECT_FALSE(rest.empty());
    EXPECT_LT(rest.size(), all.size());
    EXPECT_TRUE(lassoMode());

    // A polygon of clicks around the box, closed near its first point, replaces it.
    const std::vector<QPoint> vCorners = {whole.topRight(), whole.bottomRight(), whole.bottomLeft(), whole.topLeft(),
                                          whole.topRight() + QPoint(-2, 2)};
    for (const QPoint& p : vCorners) {
        Move(p, Qt::NoButton);
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, p);
        Draw();
    }
    EXPECT_EQ(Selection()->GetSelectedTriangles(), all) << "a polygon lasso around the box selects all of it";
    EXPECT_TRUE(lassoMode());

    // A plain freehand lasso around the end replaces the selection with it.
    DragThrough(RectOutline(rightEnd));
    const Triangles end = Selection()->GetSelectedTriangles();
    EXPECT_FALSE(end.empty());
    EXPECT_LT(end.size(), all.size());
    for (unsigned t : end) {
        EXPECT_EQ(rest.count(t), 0u) << "triangle " << t << " was kept by Ctrl and is selected at the end";
    }
    EXPECT_TRUE(lassoMode());

    // Each lasso was one undo step.
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(Selection()->GetSelectedTriangles(), all);
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(Selection()->GetSelectedTriangles(), rest);

    // Cleared, the panel shows the switch again, still on Lasso.
    Selection()->SetSelection({}, true, FaceSelectionTool::ReplaceSelection);
    m_pContext->GetActionHistory()->PushInteractionGuard();
    Settle();
    pSwitch = LassoSwitch();
    ASSERT_NE(pSwitch, nullptr);
    EXPECT_TRUE(pSwitch->isChecked());
    EXPECT_TRUE(lassoMode());
}

// Escape closes the open pop-up menu first and leaves the tool running; only
// the next Escape, which reaches the view, cancels the face selection.
TEST_F(SelectionMenusWindowTest, EscapeClosesTheOpenMenuBeforeItCancelsTheTool)
{
    REQUIRE_DISPLAY();
    Prepare();
    SelectAndPaint();
    ASSERT_NE(UI()->GetEditsMenuButton(), nullptr);
    Click(UI()->GetEditsMenuButton());
    ASSERT_NE(UI()->GetEditsMenu(), nullptr);
    ASSERT_TRUE(UI()->GetEditsMenu()->isVisible());
    QTest::keyClick(Window(), Qt::Key_Escape);
    EXPECT_FALSE(UI()->GetEditsMenu()->isVisible());
    ASSERT_NE(Selection(), nullptr) << "the menu's Escape cancelled the tool";
    EXPECT_FALSE(Selection()->GetSelectedTriangles().empty());
    QTest::keyClick(Window(), Qt::Key_Escape);
    EXPECT_EQ(Selection(), nullptr);
}

// The panel follows the selection however it was made: Select All, a fill,
// a lasso or a stroke give the face-edit menus; emptying it takes them away.
TEST_F(SelectionMenusWindowTest, ThePanelFollowsTheSelectionHoweverItWasMade)
{
    REQUIRE_DISPLAY();
    Prepare();
    QTest::keyClick(Window(), Qt::Key_S);
    ASSERT_NE(Selection(), nullptr);
    Settle();
    ASSERT_EQ(UI()->GetPanelMode(), static_cast<int>(fc::PanelMode::Select));
    struct Row {
        const char* pName;
        std::function<void()> select;
    };
    const QPoint c = Centre();
    const std::vector<Row> rows = {
        {"select all", [&] { QTest::keyClick(Window(), Qt::Key_A, Qt::ControlModifier); }},
        {"fill by double click",
         [&] {
             Move(c, Qt::NoButton);
             QTest::mouseDClick(Viewport(), Qt::LeftButton, Qt::NoModifier, c);
             // The double click's own release (a second one is dropped by the view).
             QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, c);
         }},
        {"lasso",
         [&] {
             std::vector<QPoint> v = {QPoint(Viewport()->width() - 10, 10)};
             for (const QPoint& p : {c + QPoint(-60, -60), c + QPoint(-20, -60), c + QPoint(-20, -20),
                                     c + QPoint(-60, -20), c + QPoint(-60, -60)}) {
                 v.push_back(p);
             }
             DragThrough(v);
         }},
        {"stroke", [&] { DragThrough({c, c + QPoint(10, 0), c + QPoint(20, 0)}); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pName);
        Selection()->SetSelection({}, true, FaceSelectionTool::ReplaceSelection);
        m_pContext->GetActionHistory()->PushInteractionGuard();
        Settle();
        ASSERT_EQ(UI()->GetPanelMode(), static_cast<int>(fc::PanelMode::Select));
        row.select();
        Settle();
        ASSERT_FALSE(Selection()->GetSelectedTriangles().empty());
        EXPECT_EQ(UI()->GetPanelMode(), static_cast<int>(fc::PanelMode::SelectEdit));
        ASSERT_NE(UI()->GetEditsMenuButton(), nullptr);
        EXPECT_TRUE(UI()->GetEditsMenuButton()->isVisible());
        QTest::keySequence(Window(), QKeySequence::Undo);
        Settle();
        EXPECT_TRUE(Selection()->GetSelectedTriangles().empty());
        EXPECT_EQ(UI()->GetPanelMode(), static_cast<int>(fc::PanelMode::Select));
    }
}

// Green pixels of the hair lines (the sphere is grey, the selection orange).
std::vector<QPoint> HairPixels(const std::vector<unsigned char>& vBytes, int nWidth)
{
    std::vector<QPoint> v;
    for (size_t k = 0; k + 3 < vBytes.size(); k += 4) {
        const int r = vBytes[k], g = vBytes[k + 1], b = vBytes[k + 2];
        if (g > 120 && g > r + 60 && g > b + 60) {
            const int i = static_cast<int>(k / 4);
            v.emplace_back(i % nWidth, i / nWidth);
        }
    }
    return v;
}

TEST_F(SelectionMenusWindowTest, GrowHairDrawsHairOverThePatchAndAcceptAddsAHairObject)
{
    REQUIRE_DISPLAY();
    Prepare();
    SelectAndPaint();
    const size_t nSelected = Selection()->GetSelectedTriangles().size();
    const std::map<int32_t, std::string> before = fc::test::ObjectContentStates(*m_pScene);
    // Green that the view shows without hair (an axis, a grid) is not hair.
    std::set<std::pair<int, int>> baseline;
    const std::vector<unsigned char> vBefore = ReadViewFrame();
    for (const QPoint& p : HairPixels(vBefore, Viewport()->width())) {
        baseline.insert({p.x(), p.y()});
    }

    Click(UI()->GetEditsMenuButton());
    QPushButton* pRow = EditRow("Grow Hair");
    ASSERT_NE(pRow, nullptr);
    EXPECT_TRUE(pRow->isEnabled());
    Click(pRow);
    Draw();
    const auto pTool = std::dynamic_pointer_cast<fc::HairTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetSelectedTriangles().size(), nSelected);
    ASSERT_NE(pTool->GetHairPatch(), nullptr);

    // The frame draws the hair: green lines over the painted patch (around
    // the view's centre, where the stroke ran) and nowhere else.
    const std::vector<unsigned char> vFrame = ReadViewFrame();
    ASSERT_EQ(vFrame.size(), 4u * static_cast<size_t>(Viewport()->width() * Viewport()->height()));
    std::vector<QPoint> vHair;
    for (const QPoint& p : HairPixels(vFrame, Viewport()->width())) {
        if (baseline.count({p.x(), p.y()}) == 0) {
            vHair.push_back(p);
        }
    }
    EXPECT_GT(pTool->GetHairCount(), 0);
    EXPECT_GT(vHair.size(), 50u);
    // The sphere stays in view under its hair: about as many pixels differ
    // from the background corner as before the tool.
    const auto covered = [](const std::vector<unsigned char>& v) {
        size_t n = 0;
        for (size_t k = 0; k + 3 < v.size(); k += 4) {
            n += std::abs(v[k] - v[0]) + std::abs(v[k + 1] - v[1]) + std::abs(v[k + 2] - v[2]) > 30 ? 1 : 0;
        }
        return n;
    };
    EXPECT_GT(covered(vFrame), covered(vBefore) * 8 / 10) << "the sphere is drawn while the tool runs";
    const QPoint c = Centre() + QPoint(15, 0);
    for (const QPoint& p : vHair) {
        const int nFlippedY = Viewport()->height() - 1 - p.y();  // the frame's rows run bottom up
        ASSERT_LT(std::abs(p.x() - c.x()) + std::abs(nFlippedY - c.y()), 160) << p.x() << " " << p.y();
    }
    // The "Hair Patch" panel with its sliders.
    QWidget* pSection = UI()->GetToolPropertiesWidget();
    ASSERT_NE(pSection, nullptr);
    bool bCount = false;
    for (QSliderBar* pBar : pSection->findChildren<QSliderBar*>()) {
        bCount = bCount || pBar->objectName() == QStringLiteral("NumHairs");
    }
    EXPECT_TRUE(bCount);

    Window()->OnAccept();
    Draw();
    ASSERT_EQ(m_pScene->GetObjects().size(), 2u);
    ASSERT_EQ(m_pScene->GetSelection().size(), 1u);
    const auto pHair = std::dynamic_pointer_cast<fc::MeshSO>(m_pScene->GetSelection().front());
    ASSERT_NE(pHair, nullptr);
    EXPECT_NE(pHair, m_pObject);
    EXPECT_GT(pHair->GetSurface()->GetMesh()->GetTriangleCount(), 0u);
    const std::map<int32_t, std::string> after = fc::test::ObjectContentStates(*m_pScene);
    EXPECT_EQ(after.at(m_pObject->GetID()), before.at(m_pObject->GetID())) << "the sphere is unchanged";

    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(m_pScene->GetObjects().size(), 1u);
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), before);
}

// The live-analysis thread's first pass comes at once in windows made while
// this is held, instead of 5 s after start-up.
struct ImmediateLiveAnalyses
{
    ImmediateLiveAnalyses() { fc::LiveAnalysisManager::SetDefaultStartDelayMs(0); }
    ~ImmediateLiveAnalyses() { fc::LiveAnalysisManager::SetDefaultStartDelayMs(5000); }
};

TEST_F(SelectionMenusWindowTest, GrowHairKeepsMovingInTheBackgroundUntilAccepted)
{
    REQUIRE_DISPLAY();
    const ImmediateLiveAnalyses immediate;
    Prepare();
    SelectAndPaint();
    const std::map<int32_t, std::string> before = fc::test::ObjectContentStates(*m_pScene);
    Click(UI()->GetEditsMenuButton());
    QPushButton* pRow = EditRow("Grow Hair");
    ASSERT_NE(pRow, nullptr);
    Click(pRow);
    Draw();
    const auto pTool = std::dynamic_pointer_cast<fc::HairTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    // A stronger pull than the default, so that a few hundred steps show.
    pTool->SetGravityStrength(0.05f);

    const auto pSimulation =
        std::dynamic_pointer_cast<fc::BackgroundSimulation>(m_pContext->GetLiveAnalysisManager()->GetAnalysis(2));
    ASSERT_NE(pSimulation, nullptr) << "the Hair tool on top adds the simulation";
    EXPECT_TRUE(pSimulation->NeedsUpdate());
    EXPECT_EQ(pSimulation->GetHairPatch(), pTool->GetHairPatch());
    const auto hair = [&] {
        std::set<std::pair<int, int>> pixels;
        for (const QPoint& p : HairPixels(ReadViewFrame(false), Viewport()->width())) {
            pixels.insert({p.x(), p.y()});
        }
        return pixels;
    };
    // Frames come from the thread's updates alone: no input in between.
    const uint64_t nFirst = pSimulation->GetStepCount();
    FC_ASSERT_EVENTUALLY(pSimulation->GetStepCount() > nFirst + 20, 20000);
    const std::set<std::pair<int, int>> frameA = hair();
    const uint64_t nSecond = pSimulation->GetStepCount();
    FC_ASSERT_EVENTUALLY(pSimulation->GetStepCount() > nSecond + 200, 20000);
    const std::set<std::pair<int, int>> frameB = hair();
    EXPECT_GT(frameA.size(), 50u);
    EXPECT_GT(frameB.size(), 50u);
    EXPECT_NE(frameA, frameB) << "the hair moved between the two frames";

    Window()->OnAccept();
    Draw();
    ASSERT_EQ(m_pScene->GetObjects().size(), 2u);
    FC_ASSERT_EVENTUALLY(!pSimulation->NeedsUpdate(), 20000);
    const uint64_t nStopped = pSimulation->GetStepCount();
    Draw();
    QCoreApplication::processEvents();
    EXPECT_EQ(pSimulation->GetStepCount(), nStopped);
    EXPECT_EQ(pSimulation->GetHairPatch(), nullptr);

    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(m_pScene->GetObjects().size(), 1u);
    EXPECT_EQ(fc::test::ObjectContentStates(*m_pScene), before) << "the sphere's mesh is as it was";
}

}  // namespace
