// The 3D view on a scaled screen (the program's ctest environment sets
// QT_SCALE_FACTOR=2, as a HiDPI desktop does): the view draws over the whole
// of its widget, in device pixels, and a click picks what is drawn under the
// pointer; a brush stroke's frames, put on the screen as their changed
// rectangles, show there what the view composed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopWidget>
#include <QGLWidget>
#include <QGraphicsItem>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include <GL/gl.h>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/view/WindowSubBufferCopy.h"
#include "ScreenPixelsTestUtil.h"

namespace {

using V3 = Wm4::Vector3f;

// A small sphere in the middle of the view: about a quarter of its height.
std::shared_ptr<fc::MeshSO> MakeSmallSphere()
{
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 0.3f;
    sphere.m_nStacks = 24;
    sphere.m_nSlices = 32;
    sphere.Generate(*pMesh);
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
    return pObject;
}

// A frame of the view in device pixels: RGBA, rows from the bottom.
struct DeviceFrame
{
    int nWidth = 0;
    int nHeight = 0;
    std::vector<unsigned char> vBytes;

    // Whether the device pixel shows something other than the background,
    // whose gradient runs from top to bottom: its row's first pixel.
    bool Drawn(int x, int y) const
    {
        const size_t k = (static_cast<size_t>(y) * nWidth + x) * 4;
        const size_t k0 = static_cast<size_t>(y) * nWidth * 4;
        return !std::equal(&vBytes[k], &vBytes[k + 3], &vBytes[k0]);
    }
    // The same for the pixel under a widget point (origin top left).
    bool DrawnUnder(const QPoint& p, int nRatio) const
    {
        return Drawn(p.x() * nRatio + nRatio / 2, nHeight - 1 - (p.y() * nRatio + nRatio / 2));
    }
};

class ScaledScreenViewTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pScene != nullptr && Window()->GetGraphicsView() != nullptr) {
            Window()->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    void Prepare()
    {
        fc::MainWindow* pWindow = Window();
        pWindow->BuildFullMenuBar();
        // Inside the screen at twice the size (pixels off the screen are
        // not drawn).
        pWindow->resize(560, 420);
        pWindow->move(0, 0);
        ShowAndActivate();
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pScene = m_pContext->GetScene();
        m_pContext->GetToolManager()->GetBrushSettingsManager()->SetBrushSize(0.05f);
        m_pObject = MakeSmallSphere();
        m_pScene->AddSceneObject(m_pObject, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        pWindow->GetGraphicsViewScene()->SetCameraLookAt(V3(0, 0, 4), V3(0, 0, 0), V3(0, 1, 0));
        m_pContext->GetActionHistory()->PushInteractionGuard();
        const QRect screen = QApplication::desktop()->screenGeometry(pWindow);
        ASSERT_TRUE(screen.contains(pWindow->frameGeometry())) << "the window is larger than the screen";
    }

    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    int Ratio() { return qRound(Viewport()->devicePixelRatioF()); }

    DeviceFrame Frame()
    {
        std::vector<QGraphicsItem*> vHidden;
        for (QGraphicsItem* pItem : Window()->GetGraphicsViewScene()->items()) {
            if (pItem->isVisible()) {
                pItem->hide();
                vHidden.push_back(pItem);
            }
        }
        struct Access : QGLWidget
        {
            using QGLWidget::setAutoBufferSwap;
        };
        QGLWidget* pWidget = Window()->GetGraphicsView()->GetGLWidget();
        void (QGLWidget::*pSet)(bool) = &Access::setAutoBufferSwap;
        (pWidget->*pSet)(false);
        Window()->Invalidate3DView();
        Viewport()->repaint();
        pWidget->makeCurrent();
        DeviceFrame frame;
        frame.nWidth = pWidget->width() * Ratio();
        frame.nHeight = pWidget->height() * Ratio();
        frame.vBytes.resize(static_cast<size_t>(frame.nWidth) * frame.nHeight * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, frame.nWidth, frame.nHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.vBytes.data());
        for (QGraphicsItem* pItem : vHidden) {
            pItem->show();
        }
        return frame;
    }

    std::shared_ptr<fc::FaceSelectionTool> Tool()
    {
        return std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pContext->GetToolManager()->GetActiveTool());
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pObject;
};

TEST_F(ScaledScreenViewTest, TheViewFillsItsWidget)
{
    REQUIRE_DISPLAY();
    Prepare();
    ASSERT_EQ(Ratio(), 2) << "the program runs with QT_SCALE_FACTOR=2";
    const DeviceFrame frame = Frame();
    ASSERT_EQ(frame.vBytes.size(), static_cast<size_t>(Viewport()->width() * Viewport()->height() * 16));
    int x0 = frame.nWidth, x1 = -1, y0 = frame.nHeight, y1 = -1;
    for (int y = 0; y < frame.nHeight; ++y) {
        for (int x = 0; x < frame.nWidth; ++x) {
            if (frame.Drawn(x, y)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    ASSERT_GE(x1, 0) << "nothing drawn";
    // Centred in the whole frame (not in its lower-left quarter) and as tall
    // as the sphere is in the view: over a quarter of it.
    EXPECT_NEAR(0.5 * (x0 + x1), 0.5 * frame.nWidth, 0.03 * frame.nWidth);
    EXPECT_NEAR(0.5 * (y0 + y1), 0.5 * frame.nHeight, 0.03 * frame.nHeight);
    EXPECT_NEAR(static_cast<double>(y1 - y0) / frame.nHeight, 0.28, 0.05);
    // The background reaches the top row: nothing was left undrawn (black)
    // above a frame drawn into the lower part.
    const size_t nTop = static_cast<size_t>(frame.nHeight - 1) * frame.nWidth * 4;
    EXPECT_GT(frame.vBytes[nTop] + frame.vBytes[nTop + 1] + frame.vBytes[nTop + 2], 0);
}

TEST_F(ScaledScreenViewTest, AClickPicksWhatIsDrawnUnderThePointer)
{
    REQUIRE_DISPLAY();
    Prepare();
    ASSERT_EQ(Ratio(), 2) << "the program runs with QT_SCALE_FACTOR=2";
    QTest::keyClick(Window(), Qt::Key_S);
    ASSERT_NE(Tool(), nullptr);
    const DeviceFrame frame = Frame();
    const QPoint c(Viewport()->width() / 2, Viewport()->height() / 2);
    // Off the sphere first (the middle of the lower-left quarter, and beside
    // the sphere), then on it.
    const std::vector<QPoint> vPoints = {QPoint(c.x() / 2, c.y() + c.y() / 2), c + QPoint(c.y() / 2, 0), c,
                                         c + QPoint(c.y() / 12, -c.y() / 12)};
    for (const QPoint& p : vPoints) {
        SCOPED_TRACE(testing::Message() << "at " << p.x() << ", " << p.y());
        const bool bDrawn = frame.DrawnUnder(p, Ratio());
        const size_t nBefore = Tool()->GetSelectedTriangles().size();
        DragInView(p, p + QPoint(2, 0));
        const bool bPicked = Tool()->GetSelectedTriangles().size() > nBefore;
        EXPECT_EQ(bPicked, bDrawn);
    }
    EXPECT_FALSE(Tool()->GetSelectedTriangles().empty());
}

TEST_F(ScaledScreenViewTest, AStrokesFramesOnTheScreenAreTheFramesTheViewComposed)
{
    REQUIRE_DISPLAY();
    Prepare();
    ASSERT_EQ(Ratio(), 2) << "the program runs with QT_SCALE_FACTOR=2";
    // The surface brush on the coarse sphere (key 3 on the selection).
    QTest::keyClick(Window(), Qt::Key_3);
    ASSERT_NE(m_pContext->GetToolManager()->GetActiveTool(), nullptr);
    fc::GraphicsViewScene3D* pScene3D = Window()->GetGraphicsViewScene();
    QGLWidget* pWidget = Window()->GetGraphicsView()->GetGLWidget();
    pWidget->makeCurrent();
    const bool bCopyOffered = fc::CanCopyWindowSubBuffer();
    const QPoint c(Viewport()->width() / 2, Viewport()->height() / 2);
    QPoint at = c - QPoint(40, 6);
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, at);
    Viewport()->repaint();
    const int nPartialBefore = pScene3D->GetPartialPresentCount();
    for (int k = 0; k < 16; ++k) {
        at += QPoint(5, 1);
        QMouseEvent move(QEvent::MouseMove, at, Viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &move);
        Viewport()->repaint();
        const QImage screen = fc::test::GrabScreen(pWidget);
        ASSERT_EQ(screen.width(), Viewport()->width() * 2) << "the screen's pixels, twice the widget's";
        EXPECT_EQ(fc::test::StaleScreenPixels(*pScene3D, pWidget, screen, 1), 0) << "step " << k;
    }
    if (bCopyOffered) {
        EXPECT_GE(pScene3D->GetPartialPresentCount() - nPartialBefore, 12)
            << "stroke frames went to the screen as their changed rectangles";
    }
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace
