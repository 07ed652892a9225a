// What the window shows while a brush strokes, read from the screen (the X
// window's pixels, not the view's buffers): the view puts only the changed
// rectangles of a stroke frame on the screen, and the window then shows the
// whole frame the view composed (the 3D frame with the brush's overlays),
// nothing left of where the circle or a panel over the view was.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGLFramebufferObject>
#include <QGLWidget>
#include <QGraphicsItem>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QTest>

#include <GL/gl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BrushTools/VolumeBrushTool.h"
#include "Brushes/StandardBrushOps3D.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Scene.h"
#include "WindowTestSupport.h"
#include "libgui/toolui/brushes/SurfaceBrushTool.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/view/WindowSubBufferCopy.h"
#include "ScreenPixelsTestUtil.h"

namespace {

using fc::MainWindow;

// The largest item shown over the view (the tool's panel or the palette).
QGraphicsItem* LargestShownItem(const fc::GraphicsViewScene3D& scene)
{
    QGraphicsItem* pLargest = nullptr;
    double fArea = 0.0;
    for (QGraphicsItem* pItem : scene.items()) {
        const QRectF r = pItem->sceneBoundingRect();
        if (pItem->isVisible() && pItem->parentItem() == nullptr && r.width() * r.height() > fArea) {
            fArea = r.width() * r.height();
            pLargest = pItem;
        }
    }
    return pLargest;
}

class ViewPresentWindowTest : public fc::test::WindowTest
{
protected:
    void Move(QWidget* pViewport, const QPoint& at, Qt::MouseButtons buttons)
    {
        QMouseEvent move(QEvent::MouseMove, at, pViewport->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(pViewport, &move);
        pViewport->repaint();
    }
};

TEST_F(ViewPresentWindowTest, AfterEachStrokeFrameTheScreenShowsTheFrameTheViewComposed)
{
    REQUIRE_DISPLAY();
    struct Case
    {
        const char* pName;
        Qt::Key eKey;
        bool bDraw;
        // Sphere resolution: a scan-like dense one, or a coarse export with
        // long thin triangles at the poles.
        int nStacks;
        int nSlices;
    };
    const Case cases[] = {
        {"surface brush, 40k sphere", Qt::Key_3, false, 100, 200},
        {"surface brush, coarse sphere", Qt::Key_3, false, 12, 90},
        {"volume brush (Drag), 40k sphere", Qt::Key_2, false, 100, 200},
        {"volume brush (Draw), 40k sphere", Qt::Key_2, true, 100, 200},
    };
    MainWindow* pWindow = Window();
    ShowForEditing(true);
    pWindow->resize(900, 700);
    fc::GraphicsViewScene3D* pScene3D = pWindow->GetGraphicsViewScene();
    QGLWidget* pWidget = pWindow->GetGraphicsView()->GetGLWidget();
    QWidget* pViewport = pWindow->GetGraphicsView()->viewport();
    const std::shared_ptr<fc::ToolManager> pManager = pWindow->GetMainToolsContext()->GetToolManager();
    pWidget->makeCurrent();
    const bool bCopyOffered = fc::CanCopyWindowSubBuffer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        pManager->CancelActiveTool();
        pWindow->GetMainToolsContext()->GetScene()->RemoveAll();
        pScene3D->SetCameraLookAt(Wm4::Vector3f(0, 0, 4), Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 1, 0));
        auto* pMesh = new xgm::VFTriangleMesh();
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = 1.0f;
        sphere.m_nStacks = c.nStacks;
        sphere.m_nSlices = c.nSlices;
        sphere.Generate(*pMesh);
        AddSelectedMesh(pMesh);
        pViewport->repaint();
        QTest::keyClick(pWindow, c.eKey);
        const std::shared_ptr<fc::Tool> pTool = pManager->GetActiveTool();
        if (auto pSurface = std::dynamic_pointer_cast<fc::SurfaceBrushTool>(pTool)) {
            pSurface->SetEnableRefinement(false);
            pSurface->SetSize(0.15f);
        } else if (auto pVolume = std::dynamic_pointer_cast<fc::VolumeBrushTool>(pTool)) {
            pVolume->SetEnableRefinement(false);
            pVolume->SetSize(0.15f);
            if (c.bDraw) {
                pVolume->SetPrimaryBrush(std::make_shared<xgm::DrawOp3D>());
            }
        } else {
            FAIL() << "no brush started";
        }
        pViewport->repaint();
        QGraphicsItem* pPanel = LargestShownItem(*pScene3D);
        ASSERT_NE(pPanel, nullptr) << "a panel over the view";

        const QPoint vCentre(pViewport->width() / 2, pViewport->height() / 2);
        QPoint at = vCentre - QPoint(150, 20);
        Move(pViewport, at, Qt::NoButton);
        QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, at);
        pViewport->repaint();
        const int nPartialBefore = pScene3D->GetPartialPresentCount();
        // Steps of 12 pixels, then jumps of 70 that carry the brush's circle
        // well off the rectangle it lay in.
        for (int k = 0; k < 8; ++k) {
            at += QPoint(12, 2);
            Move(pViewport, at, Qt::LeftButton);
            EXPECT_EQ(fc::test::StaleScreenPixels(*pScene3D, pWidget, fc::test::GrabScreen(pWidget), 1), 0) << "step " << k;
        }
        for (int k = 0; k < 3; ++k) {
            at += QPoint(70, 10);
            Move(pViewport, at, Qt::LeftButton);
            EXPECT_EQ(fc::test::StaleScreenPixels(*pScene3D, pWidget, fc::test::GrabScreen(pWidget), 1), 0) << "jump " << k;
        }
        if (bCopyOffered) {
            EXPECT_GE(pScene3D->GetPartialPresentCount() - nPartialBefore, 8)
                << "stroke frames went to the screen as their changed rectangles";
        }
        // The panel hidden during the stroke: its pixels are the scene's
        // again at the next stroke frame.
        pPanel->hide();
        at -= QPoint(40, 10);
        Move(pViewport, at, Qt::LeftButton);
        EXPECT_EQ(fc::test::StaleScreenPixels(*pScene3D, pWidget, fc::test::GrabScreen(pWidget), 1), 0) << "the panel hidden";
        pPanel->show();
        Move(pViewport, at + QPoint(6, 0), Qt::LeftButton);
        EXPECT_EQ(fc::test::StaleScreenPixels(*pScene3D, pWidget, fc::test::GrabScreen(pWidget), 1), 0) << "the panel shown again";

        // A view that forgot where the last frame's overlays lay would leave
        // the hidden panel on the screen: this comparison sees it.
        if (bCopyOffered) {
            pScene3D->SetChangedRectsKeepLastOverlays(false);
            pPanel->hide();
            Move(pViewport, at, Qt::LeftButton);
            const QImage stale = fc::test::GrabScreen(pWidget);
            EXPECT_GT(fc::test::StaleScreenPixels(*pScene3D, pWidget, stale, 1), 1000) << "the stale panel is seen";
            pScene3D->SetChangedRectsKeepLastOverlays(true);
            pPanel->show();
        }
        QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, at);
        pViewport->repaint();
        EXPECT_EQ(fc::test::StaleScreenPixels(*pScene3D, pWidget, fc::test::GrabScreen(pWidget), 1), 0) << "after the release";
        // A whole frame after the stroke shows the same outside the panels.
        pWindow->Invalidate3DView();
        pViewport->repaint();
        EXPECT_EQ(fc::test::StaleScreenPixels(*pScene3D, pWidget, fc::test::GrabScreen(pWidget), 1), 0) << "a whole frame";
    }
    pManager->CancelActiveTool();
}

}  // namespace
