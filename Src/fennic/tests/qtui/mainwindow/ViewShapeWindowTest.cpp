// The 3D view's projection follows the view's shape: a sphere in the main
// window, read from the screen (the X window's pixels), is as wide as it is
// tall and sits where the camera looks, in the window's first size and
// after resizes to taller than wide, wide, tall and square shapes and back,
// and with the action bar beside the view hidden and shown again. The
// scaled view's program (screens scaled by two and by fractions) runs it
// too, at sizes whose device pixels lie on its screen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QGLWidget>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/Scene.h"
#include "ScreenPixelsTestUtil.h"
#include "WindowTestSupport.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/UIManager.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sys/Config.h"

namespace {

using fc::MainWindow;

bool ShowsModel(const QImage& a, const QImage& b, int x, int y)
{
    const QRgb p = a.pixel(x, y);
    const QRgb q = b.pixel(x, y);
    return std::abs(qRed(p) - qRed(q)) > 6 || std::abs(qGreen(p) - qGreen(q)) > 6 ||
           std::abs(qBlue(p) - qBlue(q)) > 6;
}

// The extent of the model's pixels (those that differ from the empty view)
// along the row and the column through (x, y): left, right, top, bottom.
struct SilhouetteExtent
{
    int nLeft = 0, nRight = 0, nTop = 0, nBottom = 0;
    double Width() const { return nRight - nLeft + 1; }
    double Height() const { return nBottom - nTop + 1; }
    double CentreX() const { return 0.5 * (nLeft + nRight + 1); }
    double CentreY() const { return 0.5 * (nTop + nBottom + 1); }
};

SilhouetteExtent SilhouetteExtentThrough(const QImage& shown, const QImage& empty, int x, int y)
{
    SilhouetteExtent e;
    e.nLeft = e.nRight = x;
    e.nTop = e.nBottom = y;
    while (e.nLeft > 0 && ShowsModel(shown, empty, e.nLeft - 1, y)) {
        --e.nLeft;
    }
    while (e.nRight + 1 < shown.width() && ShowsModel(shown, empty, e.nRight + 1, y)) {
        ++e.nRight;
    }
    while (e.nTop > 0 && ShowsModel(shown, empty, x, e.nTop - 1)) {
        --e.nTop;
    }
    while (e.nBottom + 1 < shown.height() && ShowsModel(shown, empty, x, e.nBottom + 1)) {
        ++e.nBottom;
    }
    return e;
}

class ViewShapeWindowTest : public fc::test::WindowTest
{
protected:
    // The window at the size, its layout settled and a whole frame on the screen.
    QImage ShowAt(const QSize& size)
    {
        MainWindow* pWindow = Window();
        if (!size.isEmpty()) {
            pWindow->resize(size);
        }
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
        }
        QWidget* pViewport = pWindow->GetGraphicsView()->viewport();
        pWindow->Invalidate3DView();
        pViewport->repaint();
        return fc::test::GrabScreen(pWindow->GetGraphicsView()->GetGLWidget());
    }
};

TEST_F(ViewShapeWindowTest, ASphereIsDrawnRoundWhereTheCameraLooksAtEveryViewShape)
{
    REQUIRE_DISPLAY();
    ::Config* pConfig = ::Config::GetInstance();
    pConfig->SetDrawGrid(false);
    pConfig->SetDrawPrintBed(false);
    // On a scaled screen the window's first size would reach off the screen,
    // whose pixels are not kept: the window starts smaller, without the
    // action bar, whose buttons would keep it taller than the screen.
    const bool bScaled = QGuiApplication::primaryScreen()->devicePixelRatio() > 1.0;
    MainWindow* pWindow = Window();
    if (bScaled) {
        pWindow->resize(620, 500);
    }
    ShowForEditing(!bScaled);
    QWidget* pViewport = pWindow->GetGraphicsView()->viewport();
    fc::GraphicsViewScene3D* pScene3D = pWindow->GetGraphicsViewScene();
    const std::shared_ptr<fc::Scene> pScene = pWindow->GetMainToolsContext()->GetScene();

    struct Case
    {
        const char* pName;
        QSize window;  // empty: the size the window has
        bool bActionBar;
    };
    const std::vector<Case> unscaled = {
        {"first shown", QSize(), true},
        {"view taller than wide", QSize(600, 742), true},
        {"wide", QSize(1260, 660), true},
        {"tall and narrow", QSize(480, 960), true},
        {"square view", QSize(871, 820), true},
        {"back to taller than wide", QSize(600, 742), true},
        {"action bar hidden", QSize(), false},
        {"action bar shown again", QSize(), true},
        {"wide again", QSize(1180, 700), true},
    };
    const std::vector<Case> scaled = {
        {"first shown", QSize(), false},
        {"view taller than wide", QSize(400, 500), false},
        {"wide", QSize(630, 330), false},
        {"square view", QSize(480, 440), false},
        {"back to taller than wide", QSize(400, 500), false},
    };
    const std::vector<Case>& cases = bScaled ? scaled : unscaled;
    // A radius-1 sphere twelve units in front of the eye: its silhouette is
    // a circle about the view's centre whatever the view's shape, of a
    // radius set by the view's height and the vertical field of view.
    const float fDistance = 12.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        pScene->RemoveAll();
        pScene3D->SetCameraLookAt(Wm4::Vector3f(0, 0, fDistance), Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 1, 0));
        fc::UIManager::GetInstance()->ShowActionBar(c.bActionBar);
        const QImage empty = ShowAt(c.window);
        auto* pMesh = new xgm::VFTriangleMesh();
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = 1.0f;
        sphere.m_nStacks = 90;
        sphere.m_nSlices = 180;
        sphere.Generate(*pMesh);
        AddSelectedMesh(pMesh);
        pScene3D->SetCameraLookAt(Wm4::Vector3f(0, 0, fDistance), Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 1, 0));
        const QImage shown = ShowAt(QSize());
        ASSERT_EQ(shown.size(), empty.size());
        // All of the window's device pixels (each side rounded, as Qt sizes
        // the window), at a scale factor that need not be whole.
        const qreal fRatio = pWindow->GetGraphicsView()->GetGLWidget()->devicePixelRatioF();
        ASSERT_EQ(shown.size(), pViewport->size() * fRatio);
        if (!c.window.isEmpty()) {
            EXPECT_EQ(pWindow->size(), c.window) << "the window took the size";
        }

        if (!c.bActionBar) {
            EXPECT_EQ(pViewport->width(), pWindow->width()) << "the view takes the bar's room";
        }

        int x = 0, y = 0, w = 0, h = 0;
        pScene3D->GetCamera()->GetViewport(x, y, w, h);
        EXPECT_EQ(QSize(w, h), pViewport->size()) << "the camera's viewport is the view's";

        const int cx = shown.width() / 2;
        const int cy = shown.height() / 2;
        ASSERT_TRUE(ShowsModel(shown, empty, cx, cy)) << "the sphere covers the view's centre";
        const SilhouetteExtent e = SilhouetteExtentThrough(shown, empty, cx, cy);
        ASSERT_GT(e.nLeft, 0) << "the sphere lies inside the view";
        ASSERT_LT(e.nRight, shown.width() - 1);
        ASSERT_GT(e.nTop, 0);
        ASSERT_LT(e.nBottom, shown.height() - 1);
        EXPECT_NEAR(e.Width() / e.Height(), 1.0, 0.02)
            << "view " << shown.width() << "x" << shown.height() << ": sphere " << e.Width() << "x" << e.Height();
        EXPECT_NEAR(e.CentreX(), 0.5 * shown.width(), 2.0);
        EXPECT_NEAR(e.CentreY(), 0.5 * shown.height(), 2.0);

        // Its height as the camera's vertical extent of the view gives it.
        float fNear = 0, fFar = 0, fLeft = 0, fRight = 0, fTop = 0, fBottom = 0;
        pScene3D->GetCamera()->GetProjection(fNear, fFar, fLeft, fRight, fTop, fBottom);
        const double fAngle = std::asin(1.0 / fDistance);
        const double fExpected = shown.height() * std::tan(fAngle) * fNear / (0.5 * (fTop - fBottom));
        EXPECT_NEAR(e.Height(), fExpected, 0.02 * fExpected);
    }
}

}  // namespace
