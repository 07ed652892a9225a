// The face selection tool in the real main window: S on a sphere, a paint
// drag that colours the pixels under it, a Shift lasso that adds, Ctrl+Z and
// Ctrl+Y stepping the selection exactly, X discarding the painted faces, the
// gesture table of the tool UI, the renderer's edit region and brush texture,
// the symmetry plane edited from the panel, and the window's selection and
// target-surface commands.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGLWidget>
#include <QGraphicsItem>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "BackBufferTestUtil.h"
#include "BrushTools/BrushSettingsManager.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "EventualAssert.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "SelectionTools/FaceSelectionToolBuilder.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/selection/FaceSelectionToolRenderer.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/toolui/selection/FaceSelectionToolUI.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "core/InputEvent.h"
#include "qtui/UIManager.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sys/ModalBoxes.h"

namespace {

using fc::test::KeepBackBuffer;
using fc::FaceSelectionTool;
using fc::MainWindow;
using Triangles = std::set<unsigned>;
using V3 = Wm4::Vector3f;

// Builds the sphere that each test selects from. With radius 1 and the origin as centre, limits
// used further down, such as Z < -0.8 or Y > 0.3, read as fractions of the radius.
std::shared_ptr<fc::MeshSO> MakeSphereObject()
{
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = 24;
    sphere.m_nSlices = 32;
    sphere.Generate(*pMesh);
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
    return pObject;
}

// Records the boxes instead of showing them.
class BoxRecorder : public fc::IModalBoxPresenter
{
public:
    // Returns at once, so a command that would open a box cannot block the test. Heading and text
    // are joined with " / ", and the target surface test compares that exact form.
    int Run(const fc::ModalBoxRequest& request) override
    {
        vBoxes.push_back(request.sHeading.toStdString() + " / " + request.sText.toStdString());
        return 0;
    }
    std::vector<std::string> vBoxes;
};

class FaceSelectionWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        // The presenter is a member of the fixture, so the global pointer to it is reset before
        // the fixture goes away. The GL context is then made current ahead of the base tear-down,
        // so that GL objects released there have their context.
        fc::SetModalBoxPresenter(nullptr);
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    // Brings each test to the same start: window shown, one sphere in the scene and selected, no
    // tool started yet. It has to return void because ASSERT_NE leaves the enclosing function with
    // a plain return.
    void Prepare()
    {
        MainWindow* pWindow = Window();
        pWindow->BuildFullMenuBar();
        ShowAndActivate();
        fc::SetModalBoxPresenter(&m_Boxes);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        // A fixed size before a tool starts, because the tests compare what strokes cover and need
        // a stamp that takes only part of the sphere.
        m_pManager->GetBrushSettingsManager()->SetBrushSize(0.15f);
        m_pObject = MakeSphereObject();
        m_pScene->AddSceneObject(m_pObject, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        // Looking from (0, 0, 4) at the origin puts the middle of the sphere at Centre(), so a
        // press there hits the surface while one near a viewport corner misses it. The half around
        // z = -1 faces away from the camera.
        pWindow->GetGraphicsViewScene()->SetCameraLookAt(V3(0, 0, 4), V3(0, 0, 0), V3(0, 1, 0));
        // Separates the setup from the steps a test records afterwards, so that a test's undo
        // stays within its own steps.
        m_pContext->GetActionHistory()->PushInteractionGuard();
        Draw();
    }

    // Null both when no tool is active and when the active tool is of another type, so comparing
    // it with nullptr answers whether face selection is running.
    std::shared_ptr<FaceSelectionTool> Tool() const
    {
        return std::dynamic_pointer_cast<FaceSelectionTool>(m_pManager->GetActiveTool());
    }
    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    QPoint Centre() { return QPoint(Viewport()->width() / 2, Viewport()->height() / 2); }
    // repaint() paints before it returns, whereas update() would only queue a paint, so callers
    // can check the state or read pixels straight afterwards.
    void Draw() { Viewport()->repaint(); }

    // Reads the 3D view as RGBA bytes, bottom row first. The scene's graphics items are hidden so
    // that panels lying over the view cannot cover the pixels compared, and they stay hidden for
    // the rest of the test.
    std::vector<unsigned char> Frame()
    {
        for (QGraphicsItem* pItem : Window()->GetGraphicsViewScene()->items()) {
            pItem->hide();
        }
        QGLWidget* pWidget = Window()->GetGraphicsView()->GetGLWidget();
        // Has to come before the draw: a buffer swap leaves the contents of the back buffer
        // undefined, and the pixels are read from GL_BACK.
        KeepBackBuffer(pWidget);
        Draw();
        pWidget->makeCurrent();
        std::vector<unsigned char> vBytes(static_cast<size_t>(pWidget->width()) * pWidget->height() * 4);
        glReadBuffer(GL_BACK);
        // The buffer holds exactly width * 4 bytes a row. An alignment of 8 left by other drawing
        // code would pad a 101 pixel row from 404 to 408 bytes and write past the end.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, pWidget->width(), pWidget->height(), GL_RGBA, GL_UNSIGNED_BYTE, vBytes.data());
        return vBytes;
    }
    // The pixel at a viewport point (rows read bottom up).
    std::array<int, 3> Pixel(const std::vector<unsigned char>& vBytes, const QPoint& p)
    {
        QGLWidget* pWidget = Window()->GetGraphicsView()->GetGLWidget();
        // Qt counts y from the top and GL from the bottom, so the row is flipped. In an 800 x 600
        // view, point (3, 3) is row 596, and k = (596 * 800 + 3) * 4 = 1907212. The point must lie
        // inside the widget, as nothing checks the range.
        const size_t k = (static_cast<size_t>(pWidget->height() - 1 - p.y()) * pWidget->width() + p.x()) * 4;
        return {vBytes[k], vBytes[k + 1], vBytes[k + 2]};
    }

    // Built by hand because QTest::mouseMove takes no modifiers. A move event names no button of
    // its own, hence Qt::NoButton, and the held ones go in buttons. sendEvent delivers it before
    // returning.
    void Move(const QPoint& p, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent move(QEvent::MouseMove, p, Viewport()->mapToGlobal(p), Qt::NoButton, buttons, modifiers);
        QApplication::sendEvent(Viewport(), &move);
    }
    // A left drag through the points, one frame drawn after each step.
    void DragThrough(const std::vector<QPoint>& vPoints, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     Qt::MouseButton button = Qt::LeftButton)
    {
        // vPoints must not be empty: the first point takes the press and the last one both a move
        // and the release. A list with a single point is a plain click.
        QTest::mousePress(Viewport(), button, modifiers, vPoints.front());
        for (size_t k = 1; k < vPoints.size(); ++k) {
            Move(vPoints[k], button, modifiers);
            Draw();
        }
        QTest::mouseRelease(Viewport(), button, modifiers, vPoints.back());
        Draw();
    }

    BoxRecorder m_Boxes;
    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pObject;
};

// Three selections serve as reference: empty, painted and lassoed. Two undos must step back
// through them and two redos forward again. Frames are compared only with each other, so no colour
// is written into the test.
TEST_F(FaceSelectionWindowTest, SPaintsUndoRedoAndXDiscards)
{
    REQUIRE_DISPLAY();
    Prepare();
    EXPECT_NE(std::dynamic_pointer_cast<fc::FaceSelectionToolBuilder>(
                  m_pManager->GetToolRegistry()->FindBuilder(FaceSelectionTool::TypeID)),
              nullptr);
    QTest::keyClick(Window(), Qt::Key_S);
    ASSERT_NE(Tool(), nullptr);
    EXPECT_EQ(Tool()->GetTargetObject(), m_pObject);
    Draw();
    const QPoint c = Centre();
    // Taken with the tool already active, so that whatever starting the tool changes in the view
    // is in both frames and the stroke alone makes the difference to vPainted.
    const std::vector<unsigned char> vBefore = Frame();

    DragThrough({c, c + QPoint(10, 0), c + QPoint(20, 0), c + QPoint(30, 0)});
    const Triangles painted = Tool()->GetSelectedTriangles();
    ASSERT_FALSE(painted.empty());
    const std::vector<unsigned char> vPainted = Frame();
    // 15 px lies between the stroke's points at 10 and 20 px, well within the painted strip.
    EXPECT_NE(Pixel(vBefore, c + QPoint(15, 0)), Pixel(vPainted, c + QPoint(15, 0)));
    EXPECT_EQ(Pixel(vBefore, QPoint(3, 3)), Pixel(vPainted, QPoint(3, 3)));  // background stays

    // A Shift lasso off the surface, around the upper left of the sphere, adds.
    const QPoint a = c + QPoint(-60, -60);
    // The path runs clockwise on screen round a 40 px square with its top left corner at a. Each
    // loop includes both ends, which gives 41 points a side and 164 in all, with the corners
    // repeated.
    std::vector<QPoint> vLasso;
    for (int i = 0; i <= 40; ++i) {
        vLasso.push_back(a + QPoint(i, 0));
    }
    for (int i = 0; i <= 40; ++i) {
        vLasso.push_back(a + QPoint(40, i));
    }
    for (int i = 40; i >= 0; --i) {
        vLasso.push_back(a + QPoint(i, 40));
    }
    for (int i = 40; i >= 0; --i) {
        vLasso.push_back(a + QPoint(0, i));
    }
    // A press on the surface with Shift held would remove faces by painting, as GestureTable
    // checks, so the drag has to begin off the sphere to become a lasso.
    vLasso.front() = c + QPoint(-300, -300);  // the press misses the sphere
    DragThrough(vLasso, Qt::ShiftModifier);
    const Triangles lassoed = Tool()->GetSelectedTriangles();
    EXPECT_GT(lassoed.size(), painted.size());
    // A larger selection that had replaced the painted one would pass the size check too. Finding
    // each painted face again shows that the lasso added.
    for (unsigned t : painted) {
        EXPECT_EQ(lassoed.count(t), 1u);
    }

    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(Tool()->GetSelectedTriangles(), painted);
    Frame();  // a frame between the undos, as in the program
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_TRUE(Tool()->GetSelectedTriangles().empty());
    // The view shows the stroke's faces without their highlight again.
    const std::vector<unsigned char> vUndone = Frame();
    EXPECT_NE(Pixel(vUndone, c + QPoint(15, 0)), Pixel(vPainted, c + QPoint(15, 0)));
    // The point is 40 px left of and above the start of the stroke. vPainted was taken before the
    // lasso and still differs from vBefore here, so a selection also changes how the surface looks
    // away from the stroke, and undoing to empty has to take that back as well.
    EXPECT_EQ(Pixel(vUndone, a + QPoint(20, 20)), Pixel(vBefore, a + QPoint(20, 20)));
    EXPECT_NE(Pixel(vPainted, a + QPoint(20, 20)), Pixel(vBefore, a + QPoint(20, 20)));
    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_EQ(Tool()->GetSelectedTriangles(), painted);
    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_EQ(Tool()->GetSelectedTriangles(), lassoed);

    // Read before X, while the mesh is fetched again through the object afterwards, so the check
    // does not depend on the mesh pointer surviving the edit. The difference must be exactly the
    // lassoed faces.
    const unsigned nTriangles = m_pObject->GetSurface()->GetMesh()->GetTriangleCount();
    QTest::keyClick(Window(), Qt::Key_X);
    EXPECT_EQ(m_pObject->GetSurface()->GetMesh()->GetTriangleCount(), nTriangles - lassoed.size());
}

TEST_F(FaceSelectionWindowTest, BuilderRefusesANonMeshObject)
{
    REQUIRE_DISPLAY();
    Prepare();
    auto pPivot = std::make_shared<fc::PivotSO>();
    m_pScene->AddSceneObject(pPivot, false);
    // SelectObject with these flags adds to the selection, which the two-object case of the target
    // surface test relies on. Without the clear, the sphere would still be selected beside the
    // pivot and S could act on it.
    m_pScene->ClearSelection();
    m_pScene->SelectObject(pPivot, false, false);
    QTest::keyClick(Window(), Qt::Key_S);
    EXPECT_EQ(Tool(), nullptr);
}

// Calls a separate tool UI object directly with made-up events, bound to the window's own tool and
// manager. Its sections run in order on one tool, and later ones start from the selection,
// distance and size the earlier ones leave.
TEST_F(FaceSelectionWindowTest, GestureTable)
{
    REQUIRE_DISPLAY();
    Prepare();
    QTest::keyClick(Window(), Qt::Key_S);
    ASSERT_NE(Tool(), nullptr);
    auto pUI = std::make_shared<fc::FaceSelectionToolUI>();
    pUI->BindToTool(Tool(), m_pManager);
    const std::shared_ptr<xgm::Camera> pCamera = m_pManager->GetCamera();
    // Casts the ray through the pixel with the camera in use, so whether an event hits the sphere
    // follows from x and y. The previous ray equals the current one, meaning no ray motion is
    // reported even for a drag.
    auto event = [&](float x, float y, bool bLeft, bool bRight, bool bShift, bool bCtrl) {
        fc::MouseEvent e(x, y);
        e.bLeft = bLeft;
        e.bRight = bRight;
        e.bShift = bShift;
        e.bCtrl = bCtrl;
        e.bRayValid = pCamera->GetPixelRay(x, y, e.vRayOrigin, e.vRayDirection, false);
        e.vPrevRayOrigin = e.vRayOrigin;
        e.vPrevRayDirection = e.vRayDirection;
        return e;
    };
    const float cx = static_cast<float>(Centre().x()), cy = static_cast<float>(Centre().y());

    // A click off the surface starts a polygon lasso; a release within 25 px closes it.
    pUI->OnMouseDown(event(5, 5, true, false, false, false));
    pUI->OnMouseUp(event(5, 5, true, false, false, false));
    EXPECT_EQ(pUI->GetState(), fc::FaceSelectionToolUI::PolygonLasso);
    // The corners form a triangle that must contain the viewport centre, since the removal check
    // below stamps there. With cx = 400 and cy = 300 its sloping side crosses x = 400 at about y =
    // 397, below the centre at 300.
    pUI->OnMouseDown(event(cx + 200, 5, true, false, false, false));
    pUI->OnMouseUp(event(cx + 200, 5, true, false, false, false));
    pUI->OnMouseDown(event(cx + 200, cy * 2 - 5, true, false, false, false));
    pUI->OnMouseUp(event(cx + 200, cy * 2 - 5, true, false, false, false));
    // (15, 15) is about 14 px from the first corner at (5, 5), within the 25 px that close the
    // polygon.
    pUI->OnMouseDown(event(15, 15, true, false, false, false));
    pUI->OnMouseUp(event(15, 15, true, false, false, false));
    EXPECT_EQ(pUI->GetState(), fc::FaceSelectionToolUI::Idle);
    const Triangles polygon = Tool()->GetSelectedTriangles();
    EXPECT_FALSE(polygon.empty());

    // Shift or Ctrl paint removes.
    for (bool bShift : {true, false}) {
        // Put back on each pass, so that the Ctrl stamp is measured against the same faces as the
        // Shift stamp and not against what the first pass left.
        Tool()->SetSelection(polygon, false, FaceSelectionTool::ReplaceSelection);
        pUI->OnMouseDown(event(cx, cy, true, false, bShift, !bShift));
        pUI->OnMouseUp(event(cx, cy, true, false, bShift, !bShift));
        EXPECT_LT(Tool()->GetSelectedTriangles().size(), polygon.size());
    }

    // Right-drag 50 px grows the radius by 1.0 (right or up).
    for (const QPoint& d : {QPoint(50, 0), QPoint(0, -50)}) {
        pUI->OnMouseDown(event(cx, cy, false, true, false, false));
        // Read anew on each pass because the second drag starts from the distance the first one
        // reached. 50 px for 1.0 is 0.02 a pixel, and y is negated since it grows downwards on
        // screen.
        const float fStart = Tool()->GetGrowDistance();
        pUI->OnMouseDrag(event(cx + d.x(), cy + d.y(), false, true, false, false));
        EXPECT_NEAR(Tool()->GetGrowDistance(), fStart + 1.0f, 1e-4f);
        pUI->OnMouseUp(event(cx + d.x(), cy + d.y(), false, true, false, false));
    }

    // Ctrl+wheel: 0.2 a notch, one asynchronous change, flushed by a key.
    const uint32_t nHistory = m_pContext->GetActionHistory()->GetSize();
    const float fStart = Tool()->GetGrowDistance();
    fc::SlideEvent wheel(1.0f);
    wheel.bCtrl = true;
    pUI->OnMouseWheel(wheel);
    // Two notches of 0.2 add up to 0.4 but must end as a single history entry: the change stays
    // pending across both, and the key event then records it.
    pUI->OnMouseWheel(wheel);
    EXPECT_NEAR(Tool()->GetGrowDistance(), fStart + 0.4f, 1e-4f);
    EXPECT_TRUE(Tool()->IsAsyncChangePending(1));
    pUI->OnKeyEvent(fc::KeyEvent('q'));
    EXPECT_FALSE(Tool()->IsAsyncChangePending(0));
    EXPECT_EQ(m_pContext->GetActionHistory()->GetSize(), nHistory + 1);

    // "]" and "[" and the plain wheel scale the brush by 1.1.
    const float fSize = Tool()->GetSize();
    pUI->OnKeyEvent(fc::KeyEvent(']'));
    EXPECT_NEAR(Tool()->GetSize(), fSize * 1.1f, 1e-6f);
    pUI->OnKeyEvent(fc::KeyEvent('['));
    EXPECT_NEAR(Tool()->GetSize(), fSize, 1e-6f);
    // The steps multiply and divide by the same factor, so they cancel: a size of 0.15 goes to
    // 0.165, back to 0.15, and with this notch down to about 0.1364.
    pUI->OnMouseWheel(fc::SlideEvent(-1.0f));
    EXPECT_NEAR(Tool()->GetSize(), fSize / 1.1f, 1e-6f);

    // Double click on the target: the first press's stamp is undone, then the
    // region under the brush is filled; an earlier step stays.
    Tool()->SetSelection({}, true, FaceSelectionTool::ReplaceSelection);
    // Keeps the clearing step apart from the stamp that follows, so that undoing the stamp does
    // not reach it.
    m_pContext->GetActionHistory()->PushInteractionGuard();
    pUI->OnMouseDown(event(cx, cy, true, false, false, false));
    pUI->OnMouseUp(event(cx, cy, true, false, false, false));
    // Qt reports a double click as press, release, double click, release, so the first press has
    // already stamped when this call comes. The sphere is one connected region, so the fill takes
    // every triangle.
    pUI->OnMouseDoubleClick(event(cx, cy, true, false, false, false));
    pUI->OnMouseDoubleClickUp(event(cx, cy, true, false, false, false));
    EXPECT_EQ(Tool()->GetSelectedTriangles().size(), m_pObject->GetSurface()->GetMesh()->GetTriangleCount());
    // A double click whose first press drew nothing undoes nothing.
    Tool()->SetSelection({1, 2, 3}, true, FaceSelectionTool::ReplaceSelection);
    m_pContext->GetActionHistory()->PushInteractionGuard();
    // No OnMouseDown precedes this, so there is no stamp to take back. If a step were undone
    // anyway, the {1, 2, 3} step would go, and the single Undo below could not return to it.
    pUI->OnMouseDoubleClick(event(cx, cy, true, false, false, true));
    pUI->OnMouseDoubleClickUp(event(cx, cy, true, false, false, true));
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(Tool()->GetSelectedTriangles(), Triangles({1, 2, 3}));

    // "BrushAreaType" round-trips through the settings.
    Tool()->SetBrushType(0);
    pUI->Shutdown();
    // Changes the value between saving and restoring. Left at 0, the final check would pass even
    // if nothing had been restored.
    Tool()->SetBrushType(1);
    auto pOther = std::make_shared<fc::FaceSelectionToolUI>();
    pOther->BindToTool(Tool(), m_pManager);
    pOther->RestoreSettings();
    EXPECT_EQ(Tool()->GetBrushType(), 0);
}

TEST_F(FaceSelectionWindowTest, RendererEditRegionAndBrushTexture)
{
    REQUIRE_DISPLAY();
    Prepare();
    QTest::keyClick(Window(), Qt::Key_S);
    ASSERT_NE(Tool(), nullptr);
    Draw();
    EXPECT_FALSE(Tool()->GetApplyImmediately());
    auto pMeshRenderer = std::dynamic_pointer_cast<fc::MeshSORenderer>(
        m_pContext->GetSceneRenderer()->GetSORenderer(m_pObject));
    ASSERT_NE(pMeshRenderer, nullptr);
    // The edit region belongs to the running tool and not to the selection: it is active before
    // anything is selected and remains so afterwards.
    EXPECT_TRUE(pMeshRenderer->IsEditROIActive());
    Tool()->SetSelection({5, 6}, true, FaceSelectionTool::ReplaceSelection);
    Draw();
    EXPECT_TRUE(pMeshRenderer->IsEditROIActive());
    m_pManager->CancelActiveTool();
    // Checked without a frame in between, so cancelling itself has to end the edit region and may
    // not leave it to the next draw.
    EXPECT_FALSE(pMeshRenderer->IsEditROIActive());

    const std::vector<unsigned char> vTexels = fc::FaceSelectionToolRenderer::MakeBrushTexturePixels();
    const int n = fc::FaceSelectionToolRenderer::BrushTextureSize;
    // Texels are four bytes each, row by row, with alpha last. If n were 64, alpha(5, 5) would
    // read byte (5 * 64 + 5) * 4 + 3 = 1303.
    auto alpha = [&](int i, int j) { return int(vTexels[(static_cast<size_t>(j) * n + i) * 4 + 3]); };
    // The samples outline a disc: alpha 70 at the centre and still one texel in from the edge, 0
    // on the outermost row and column and in the corners.
    EXPECT_EQ(alpha(n / 2, n / 2), 70);
    EXPECT_EQ(alpha(n / 2, 1), 70);
    EXPECT_EQ(alpha(n / 2, 0), 0);
    EXPECT_EQ(alpha(0, n / 2), 0);
    EXPECT_EQ(alpha(5, 5), 0);
    EXPECT_EQ(alpha(n - 1, n - 1), 0);
}

TEST_F(FaceSelectionWindowTest, ThePanelsSymmetryButtonEditsThePlaneUntilUpperCaseA)
{
    REQUIRE_DISPLAY();
    Prepare();
    // The action bar and tool panel start-up builds, and the panels it
    // registers, following the active tool.
    fc::UIManager::GetInstance()->Initialize(false);
    fc::UIManager::GetInstance()->RegisterStandardToolPanels();
    fc::UIManager::GetInstance()->EnableUI();
    QTest::keyClick(Window(), Qt::Key_S);
    ASSERT_NE(Tool(), nullptr);
    Draw();
    // Here the window's own UI object for the tool is needed, unlike in GestureTable, because the
    // events below go through the real viewport.
    auto pUI = std::dynamic_pointer_cast<fc::FaceSelectionToolUI>(
        m_pContext->GetToolManagerInputHandler()->FindActiveToolUI(Tool()));
    ASSERT_NE(pUI, nullptr);

    // The Select panel (placed in the view) has a Symmetry toggle, which
    // enables the button beside it.
    QWidget* pToggle = nullptr;
    QPushButton* pConfigure = nullptr;
    // Can be repeated until both controls exist, since the panel may appear some time after the
    // tool starts. Pointers found in one pass are kept for the next, and widgets that are not
    // visible are passed over.
    auto findControls = [&] {
        for (QWidget* pWidget : QApplication::allWidgets()) {
            if (!pWidget->isVisible()) {
                continue;
            }
            if (pWidget->objectName() == QStringLiteral("Symmetry")) {
                pToggle = pWidget;
            }
            auto* pButton = qobject_cast<QPushButton*>(pWidget);
            if (pButton != nullptr && pButton->toolTip() == QStringLiteral("Configure symmetry plane")) {
                pConfigure = pButton;
            }
        }
        return pToggle != nullptr && pConfigure != nullptr;
    };
    FC_ASSERT_EVENTUALLY(findControls(), 5000);
    ASSERT_NE(pToggle, nullptr);
    ASSERT_NE(pConfigure, nullptr);
    EXPECT_FALSE(pConfigure->isEnabled());
    // Clicks 6 px in from the left edge at mid height, where QTest would otherwise click the
    // middle of the widget.
    QTest::mouseClick(pToggle, Qt::LeftButton, Qt::NoModifier, QPoint(6, pToggle->height() / 2));
    FC_ASSERT_EVENTUALLY(Tool()->GetSymmetry(), 5000);
    FC_ASSERT_EVENTUALLY(pConfigure->isEnabled(), 5000);
    QTest::mouseClick(pConfigure, Qt::LeftButton);
    EXPECT_TRUE(m_pManager->GetBrushSettingsManager()->IsEditingSymmetryPlane());

    // The next frame puts the plane's gizmo in the view; the brush rests.
    Draw();
    EXPECT_EQ(pUI->GetState(), fc::FaceSelectionToolUI::SymmetryPlaneEdit);
    ASSERT_NE(pUI->GetTransformWidget(), nullptr);
    const uint32_t nSteps = m_pContext->GetActionHistory()->GetSize();
    // The point is on the sphere, where the brush would paint in its idle state, so an empty
    // selection shows that plane editing holds the brush back.
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, Centre() + QPoint(30, 30));
    EXPECT_FALSE(Tool()->HasSelection());

    QTest::keyClick(Viewport(), 'A', Qt::ShiftModifier);
    EXPECT_FALSE(m_pManager->GetBrushSettingsManager()->IsEditingSymmetryPlane());
    // The manager's flag drops with the key, but the tool UI follows it when a frame is drawn,
    // just as on entering, so its state and gizmo are checked only after this.
    Draw();
    EXPECT_EQ(pUI->GetState(), fc::FaceSelectionToolUI::Idle);
    EXPECT_EQ(pUI->GetTransformWidget(), nullptr);
    DragThrough({Centre(), Centre() + QPoint(10, 0)});
    EXPECT_TRUE(Tool()->HasSelection()) << "painting again";
    EXPECT_GT(m_pContext->GetActionHistory()->GetSize(), nSteps);
    // Symmetry is shared by the brushes and kept between tools: switched
    // back off, so that a later case's strokes are not mirrored.
    Tool()->SetSymmetry(false);
}

TEST_F(FaceSelectionWindowTest, SelectionCommandsAreOneStepAndInertWithoutTheTool)
{
    REQUIRE_DISPLAY();
    Prepare();
    // Without the tool every command is silent.
    const uint32_t nEmpty = m_pContext->GetActionHistory()->GetSize();
    Window()->OnExpandSelectionOneRing();
    Window()->OnContractSelectionOneRing();
    Window()->OnExpandToConnected();
    Window()->OnExpandToConnectedGroups();
    Window()->OnExpandToSameGroups();
    Window()->OnSelectVisible(0);
    EXPECT_EQ(m_pContext->GetActionHistory()->GetSize(), nEmpty);
    EXPECT_EQ(Tool(), nullptr);

    // Select All with one object and no tool starts face selection and selects all.
    Window()->GetAction(MainWindow::ActSelectAll)->trigger();
    ASSERT_NE(Tool(), nullptr);
    const size_t nAll = m_pObject->GetSurface()->GetMesh()->GetTriangleCount();
    EXPECT_EQ(Tool()->GetSelectedTriangles().size(), nAll);
    m_pContext->GetActionHistory()->PushInteractionGuard();

    // The rows form a chain, each starting from the selection the previous one left. That is why
    // check receives both sizes: "ring grow" compares them, while the others need only the result.
    struct Row {
        const char* pName;
        std::function<void()> run;
        std::function<bool(size_t, size_t)> check;  // (before, after) sizes
    };
    const std::vector<Row> rows = {
        {"seed", [&] { Tool()->SetSelection({100}, true, FaceSelectionTool::ReplaceSelection); },
         [](size_t, size_t a) { return a == 1; }},
        {"ring grow", [&] { Window()->OnExpandSelectionOneRing(); }, [](size_t b, size_t a) { return a > b; }},
        {"ring shrink", [&] { Window()->OnContractSelectionOneRing(); }, [](size_t, size_t a) { return a == 1; }},
        {"connected", [&] { Window()->OnExpandToConnected(); }, [nAll](size_t, size_t a) { return a == nAll; }},
        {"replace by visible", [&] { Window()->OnSelectVisible(0); },
         [nAll](size_t, size_t a) { return a > 0 && a < nAll; }},
        {"same groups", [&] { Window()->OnExpandToSameGroups(); }, [nAll](size_t, size_t a) { return a == nAll; }},
        {"seed again", [&] { Tool()->SetSelection({100}, true, FaceSelectionTool::ReplaceSelection); },
         [](size_t, size_t a) { return a == 1; }},
        {"connected groups", [&] { Window()->OnExpandToConnectedGroups(); },
         [nAll](size_t, size_t a) { return a == nAll; }},
    };
    // Holds one entry more than there are rows: vStates[0] is the Select All result, and
    // vStates[k] the selection after k rows.
    std::vector<Triangles> vStates{Tool()->GetSelectedTriangles()};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pName);
        const size_t nBefore = Tool()->GetSelectedTriangles().size();
        row.run();
        // Closes the row's step, so that a single Ctrl+Z takes back this row and nothing of its
        // neighbours.
        m_pContext->GetActionHistory()->PushInteractionGuard();
        EXPECT_TRUE(row.check(nBefore, Tool()->GetSelectedTriangles().size()));
        vStates.push_back(Tool()->GetSelectedTriangles());
    }
    // Undoes the rows from the last to the first. At k = 8 the step undone is "connected groups",
    // and vStates[7] expects the lone triangle 100 from "seed again".
    for (size_t k = rows.size(); k > 0; --k) {
        SCOPED_TRACE(rows[k - 1].pName);
        QTest::keySequence(Window(), QKeySequence::Undo);
        EXPECT_EQ(Tool()->GetSelectedTriangles(), vStates[k - 1]);
    }
}

TEST_F(FaceSelectionWindowTest, SelectVisibleModeFollowsTheModifiers)
{
    REQUIRE_DISPLAY();
    Prepare();
    QTest::keyClick(Window(), Qt::Key_S);
    ASSERT_NE(Tool(), nullptr);
    struct Row {
        Qt::KeyboardModifiers modifiers;
        bool bKeepsSeed;
        bool bSelectsVisible;
    };
    // The seed is the cap around the far pole, hidden from the camera; Shift
    // adds, Shift+Ctrl replaces, Ctrl removes.
    Triangles seed;
    // From distance 4 the camera can see a unit sphere only where z > 1/4, so a cap below -0.8 is
    // well hidden. By area the cap is about a tenth of the sphere and the visible part over a
    // third, which is why replacing still gives a larger selection.
    const xgm::VFTriangleMesh& mesh = *m_pObject->GetSurface()->GetMesh();
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        // Triangle IDs may have gaps, so each one is tested before its centroid is read.
        if (mesh.IsTriangle(t) && mesh.GetTriCentroid(t).Z() < -0.8f) {
            seed.insert(t);
        }
    }
    for (const Row& r : {Row{Qt::ShiftModifier, true, true}, Row{Qt::ShiftModifier | Qt::ControlModifier, false, true},
                         Row{Qt::ControlModifier, true, false}}) {
        Tool()->SetSelection(seed, false, FaceSelectionTool::ReplaceSelection);
        QTest::keyPress(Window(), Qt::Key_Shift, r.modifiers);
        QApplication::processEvents();
        // trigger() carries no modifiers, so the command can only go by the keyboard state. Where
        // the platform does not report the synthesised keys the test is skipped, after releasing
        // Shift so that it is not left pressed.
        if (QApplication::keyboardModifiers() != r.modifiers) {
            QTest::keyRelease(Window(), Qt::Key_Shift, r.modifiers);
            GTEST_SKIP() << "the platform does not report synthesised modifiers";
        }
        Window()->GetAction(MainWindow::ActSelectVisible)->trigger();
        QTest::keyRelease(Window(), Qt::Key_Shift, Qt::NoModifier);
        const Triangles s = Tool()->GetSelectedTriangles();
        EXPECT_EQ(s.count(*seed.begin()) == 1, r.bKeepsSeed);
        // Removing the visible faces leaves the hidden seed at its old size, so this is false for
        // Ctrl and true for the other two rows.
        EXPECT_EQ(s.size() > seed.size(), r.bSelectsVisible);
    }
}

// The recorded boxes are a running count: three refusals add one each, and the count still being 3
// at the end shows that setting and clearing the target open none.
TEST_F(FaceSelectionWindowTest, SetTargetSurfaceTwiceSetsThenClearsAndReselects)
{
    REQUIRE_DISPLAY();
    Prepare();
    Window()->OnSetTargetSurface();
    ASSERT_EQ(m_Boxes.vBoxes.size(), 1u);
    EXPECT_EQ(m_Boxes.vBoxes[0],
              "Not enough objects / You can only set a Target Surface once there are two Objects in the Scene");
    auto pOther = MakeSphereObject();
    m_pScene->AddSceneObject(pOther, false);
    m_pScene->ClearSelection();
    Window()->OnSetTargetSurface();
    ASSERT_EQ(m_Boxes.vBoxes.size(), 2u);
    EXPECT_EQ(m_Boxes.vBoxes[1], "No selection / Please select an object to set it as projection target.");
    m_pScene->SelectObject(m_pObject, false, false);
    m_pScene->SelectObject(pOther, false, false);
    Window()->OnSetTargetSurface();
    ASSERT_EQ(m_Boxes.vBoxes.size(), 3u);
    EXPECT_EQ(m_Boxes.vBoxes[2], "Too many objects / You can only set a single object as a Target Surface.");

    m_pScene->ClearSelection();
    m_pScene->SelectObject(m_pObject, false, true);
    Window()->OnSetTargetSurface();
    EXPECT_EQ(m_pScene->GetTargetSO(), m_pObject);
    EXPECT_TRUE(m_pScene->GetSelection().empty());
    // The selection is empty, which brought the "No selection" box earlier. With a target already
    // set, the same command clears it and selects that object again.
    Window()->OnSetTargetSurface();
    EXPECT_EQ(m_pScene->GetTargetSO(), nullptr);
    ASSERT_EQ(m_pScene->GetSelection().size(), 1u);
    EXPECT_EQ(m_pScene->GetSelection()[0], m_pObject);
    EXPECT_EQ(m_Boxes.vBoxes.size(), 3u);

    const uint32_t nSize = m_pContext->GetActionHistory()->GetSize();
    Window()->OnClearTargetSurface();  // no target: nothing recorded
    EXPECT_EQ(m_pContext->GetActionHistory()->GetSize(), nSize);
}

TEST_F(FaceSelectionWindowTest, ExpandToGroupsGrowsToTheTouchedGroupsAndNoFurther)
{
    REQUIRE_DISPLAY();
    Prepare();
    // Groups: the top cap and the lower right quarter are group 1 (apart from
    // each other), the lower left quarter group 2, the band between group 3.
    xgm::VFTriangleMesh& mesh = *m_pObject->GetSurface()->GetMesh();
    Triangles top, group1;
    unsigned nSeed = 0;
    // Sorts triangles by centroid: (0.5, -0.6) gives group 1, (-0.5, -0.6) group 2 and (0, 0.1)
    // group 3. nSeed ends as the last triangle found in the top cap, and any other from there
    // would serve as well.
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        V3 v[3];
        mesh.GetTriVertices(*it, v);
        const V3 m = (v[0] + v[1] + v[2]) / 3.0f;
        unsigned nGroup = 3;
        if (m.Y() > 0.3f) {
            nGroup = 1;
            top.insert(*it);
            nSeed = *it;
        } else if (m.Y() < -0.3f) {
            nGroup = m.X() > 0.0f ? 1 : 2;
        }
        mesh.SetTriangleGroup(*it, nGroup);
        if (nGroup == 1) {
            group1.insert(*it);
        }
    }
    // Makes sure group 1 also has triangles outside the top cap. Otherwise G and Shift+G would
    // expect the same set and the test could not tell them apart.
    ASSERT_GT(group1.size(), top.size());
    QTest::keyClick(Window(), Qt::Key_S);
    ASSERT_NE(Tool(), nullptr);

    Tool()->SetSelection({nSeed}, true, FaceSelectionTool::ReplaceSelection);
    m_pContext->GetActionHistory()->PushInteractionGuard();
    QTest::keyClick(Window(), Qt::Key_G);
    EXPECT_EQ(Tool()->GetSelectedTriangles(), top) << "G: the connected part of the seed's group";

    Tool()->SetSelection({nSeed}, true, FaceSelectionTool::ReplaceSelection);
    // Separates the seed from the expansion, so that the one Undo below returns to the seed and
    // not to what preceded it.
    m_pContext->GetActionHistory()->PushInteractionGuard();
    QTest::keyClick(Window(), Qt::Key_G, Qt::ShiftModifier);
    EXPECT_EQ(Tool()->GetSelectedTriangles(), group1) << "Shift+G: every triangle of the seed's group";
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(Tool()->GetSelectedTriangles(), Triangles({nSeed}));
}

TEST_F(FaceSelectionWindowTest, CtrlYAndCtrlShiftZBothRedo)
{
    REQUIRE_DISPLAY();
    Prepare();
    const QList<QKeySequence> vKeys = Window()->GetAction(MainWindow::ActRedo)->shortcuts();
    EXPECT_TRUE(vKeys.contains(QKeySequence(Qt::CTRL + Qt::Key_Y)));
    EXPECT_TRUE(vKeys.contains(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z)));
    QTest::keyClick(Window(), Qt::Key_S);
    ASSERT_NE(Tool(), nullptr);
    Tool()->SetSelection({5, 6, 7}, true, FaceSelectionTool::ReplaceSelection);
    m_pContext->GetActionHistory()->PushInteractionGuard();
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::ControlModifier),
                                            Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}) {
        QTest::keyClick(Window(), Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(Tool()->GetSelectedTriangles().empty());
        // The second pass undoes what the first one redid. If Ctrl+Shift+Z were handled as a plain
        // Ctrl+Z, the selection would stay empty and the check below would fail.
        QTest::keyClick(Window(), modifiers == Qt::ControlModifier ? Qt::Key_Y : Qt::Key_Z, modifiers);
        EXPECT_EQ(Tool()->GetSelectedTriangles(), Triangles({5, 6, 7}));
    }
}

}  // namespace
