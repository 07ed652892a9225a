// The 3D view on a scaled screen (the program's ctest entries set
// QT_SCALE_FACTOR to 2, 1.25, 1.5 and 1.75, or QT_SCREEN_SCALE_FACTORS, as
// desktops scaled to 200 %, 125 %, 150 % and 175 % do; one runs it unscaled):
// the view draws over the whole of its widget, in device pixels, and a
// click, a brush stroke and a loop land on what is drawn under the pointer.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopWidget>
#include <QGLWidget>
#include <QGraphicsItem>
#include <QKeySequence>
#include <QScreen>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include <GL/gl.h>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "core/IFrameBufferManager.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "base/Signal.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "prx/services/ServiceModel.h"
#include "qtui/UIManager.h"
#include "qtui/dialogs/MeshSOGLWidget.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sys/Config.h"
#include "qtui/view/WindowSubBufferCopy.h"
#include "CurveCornersTestUtil.h"
#include "ScreenPixelsTestUtil.h"
#include "ServerPointer.h"

namespace {

using V3 = Wm4::Vector3f;

// A small sphere in the middle of the view: about a quarter of its height.
std::shared_ptr<fc::MeshSO> MakeSmallSphere(int nStacks, int nSlices)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 0.3f;
    sphere.m_nStacks = nStacks;
    sphere.m_nSlices = nSlices;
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
    // The device pixel under the middle of a widget pixel (origin top left).
    static int Device(int n, qreal fRatio) { return static_cast<int>(std::floor((n + 0.5) * fRatio)); }
    // The same for the pixel under a widget point (origin top left).
    bool DrawnUnder(const QPoint& p, qreal fRatio) const
    {
        return Drawn(Device(p.x(), fRatio), nHeight - 1 - Device(p.y(), fRatio));
    }
};

// The scale the program's environment asks Qt for: QT_SCALE_FACTOR times
// the screen's factor of QT_SCREEN_SCALE_FACTORS.
double ScaleAskedFor()
{
    double fScale = 1.0;
    for (const char* pName : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"}) {
        const char* pValue = std::getenv(pName);
        if (pValue != nullptr && *pValue != 0) {
            fScale *= std::atof(pValue);
        }
    }
    return fScale;
}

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

    // The view with the sphere in its middle, no grid: seen edge-on from
    // the front, its line through the view's middle is drawn a device pixel
    // thick, beside the sphere, where nothing can be picked.
    void Prepare(int nStacks = 24, int nSlices = 32)
    {
        ::Config::GetInstance()->SetDrawGrid(false);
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
        m_pObject = MakeSmallSphere(nStacks, nSlices);
        m_pScene->AddSceneObject(m_pObject, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        pWindow->GetGraphicsViewScene()->SetCameraLookAt(V3(0, 0, 4), V3(0, 0, 0), V3(0, 1, 0));
        m_pContext->GetActionHistory()->PushInteractionGuard();
        const QRect screen = QApplication::desktop()->screenGeometry(pWindow);
        ASSERT_TRUE(screen.contains(pWindow->frameGeometry())) << "the window is larger than the screen";
    }

    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    qreal Ratio() { return Viewport()->devicePixelRatioF(); }
    // The view's device pixels, each side rounded as Qt sizes a window.
    QSize DeviceSize() { return Viewport()->size() * Ratio(); }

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
        frame.nWidth = DeviceSize().width();
        frame.nHeight = DeviceSize().height();
        frame.vBytes.resize(static_cast<size_t>(frame.nWidth) * frame.nHeight * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, frame.nWidth, frame.nHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.vBytes.data());
        for (QGraphicsItem* pItem : vHidden) {
            pItem->show();
        }
        return frame;
    }

    // A dense sphere filling most of the view (faces of a few pixels), the
    // program at the scale it was asked for, and the face selection (S)
    // with its panel's Brush/Lasso switch pressed.
    void PrepareLassoOnALargeSphere()
    {
        Prepare(96, 128);
        ASSERT_NEAR(Ratio(), ScaleAskedFor(), 1e-9) << "the program runs at the scale its environment asks for";
        Window()->GetGraphicsViewScene()->SetCameraLookAt(V3(0, 0, 1.5f), V3(0, 0, 0), V3(0, 1, 0));
        StartLassoSelection();
    }

    // The face selection (S) with its panel's Brush/Lasso switch pressed.
    void StartLassoSelection()
    {
        fc::UIManager::GetInstance()->RegisterStandardToolPanels();
        fc::UIManager::GetInstance()->EnableUI();
        QTest::keyClick(Window(), Qt::Key_S);
        ASSERT_NE(Tool(), nullptr);
        QApplication::processEvents();
        QAbstractButton* pSwitch = ShownButton(QStringLiteral("SwitchToggle"));
        ASSERT_NE(pSwitch, nullptr) << "the panel's Brush/Lasso switch";
        QTest::mouseClick(pSwitch, Qt::LeftButton);
        ASSERT_EQ(Tool()->m_eSelectMode, int{fc::FaceSelectionTool::CurveOrLassoInput});
    }

    // The regular polygon of nCorners about c from its rightmost corner
    // round, back to it (view pixels), clear of the panels.
    std::vector<QPoint> Ring(const QPoint& c, double fRadius, int nCorners)
    {
        std::vector<QPoint> vPath;
        for (int k = 0; k <= nCorners; ++k) {
            const double a = 2.0 * 3.14159265358979 * k / nCorners;
            vPath.emplace_back(c.x() + static_cast<int>(std::lround(fRadius * std::cos(a))),
                               c.y() + static_cast<int>(std::lround(fRadius * std::sin(a))));
            EXPECT_EQ(Window()->GetGraphicsView()->itemAt(vPath.back()), nullptr) << "the loop runs over a panel";
        }
        return vPath;
    }

    const xgm::Camera& Camera() const { return *m_pContext->GetToolManager()->GetCamera(); }
    QPointF InView(const V3& p) const { return fc::test::ShownInView(Camera(), p); }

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
    ASSERT_NEAR(Ratio(), ScaleAskedFor(), 1e-9) << "the program runs at the scale its environment asks for";
    const DeviceFrame frame = Frame();
    // The window's own pixels, as the server holds them.
    ASSERT_EQ(fc::test::GrabScreen(Window()->GetGraphicsView()->GetGLWidget()).size(),
              QSize(frame.nWidth, frame.nHeight));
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
    ASSERT_NEAR(Ratio(), ScaleAskedFor(), 1e-9) << "the program runs at the scale its environment asks for";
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
    ASSERT_NEAR(Ratio(), ScaleAskedFor(), 1e-9) << "the program runs at the scale its environment asks for";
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
        ASSERT_EQ(screen.size(), DeviceSize()) << "the screen's pixels, the widget's scaled";
        EXPECT_EQ(fc::test::StaleScreenPixels(*pScene3D, pWidget, screen, 1), 0) << "step " << k;
    }
    if (bCopyOffered) {
        EXPECT_GE(pScene3D->GetPartialPresentCount() - nPartialBefore, 12)
            << "stroke frames went to the screen as their changed rectangles";
    }
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// A loop drawn with the face selection's Lasso switch round a place on a
// sphere that fills most of the view: the faces it selects are those whose
// centres show inside the pointer's path, as on an unscaled screen (the
// program's unscaled entry runs the same loop), and the selection is drawn
// where the path ran, in the screen's full resolution.
TEST_F(ScaledScreenViewTest, ALoopSelectsTheFacesShownInsideThePointersPathAndIsDrawnThere)
{
    REQUIRE_DISPLAY();
    PrepareLassoOnALargeSphere();
    ASSERT_FALSE(HasFatalFailure());

    // Right of and above the view's centre, clear of the panels: a scale
    // applied about a corner of the view moves it.
    const double fRadius = 45.0;
    const QPoint c(Viewport()->width() / 2 + 40, Viewport()->height() / 2 - 30);
    const std::vector<QPoint> vPath = Ring(c, fRadius, 32);
    const DeviceFrame before = Frame();
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, vPath.front());
    for (size_t k = 1; k < vPath.size(); ++k) {
        QMouseEvent move(QEvent::MouseMove, vPath[k], Viewport()->mapToGlobal(vPath[k]), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &move);
    }
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, vPath.back());
    QApplication::processEvents();
    ASSERT_EQ(Tool()->GetSurfaceCurveOutcome(), fc::FaceSelectionTool::CurveSelected);

    // The faces turned to the camera whose centres show inside the path (a
    // polygon within half a pixel of the circle): all of them, and none
    // beyond it, but for a band of two pixels along it.
    const std::set<unsigned> selected = Tool()->GetSelectedTriangles();
    const xgm::VFTriangleMesh& mesh = *m_pObject->GetSurface()->GetMesh();
    const std::set<unsigned> inside = fc::test::FacesShownInside(Camera(), mesh, QPointF(c), fRadius - 2.0);
    const std::set<unsigned> near = fc::test::FacesShownInside(Camera(), mesh, QPointF(c), fRadius + 2.0);
    EXPECT_GT(inside.size(), 20u);
    for (const unsigned t : inside) {
        EXPECT_EQ(selected.count(t), 1u) << "face " << t << " inside the path is not selected";
    }
    for (const unsigned t : selected) {
        EXPECT_EQ(near.count(t), 1u) << "face " << t << " beyond the path is selected";
    }

    // Drawn in the selection's colour where the path ran: the pixels that
    // changed span the path's circle in device pixels.
    const DeviceFrame after = Frame();
    ASSERT_EQ(after.vBytes.size(), before.vBytes.size());
    int x0 = after.nWidth, x1 = -1, y0 = after.nHeight, y1 = -1;
    for (int y = 0; y < after.nHeight; ++y) {
        for (int x = 0; x < after.nWidth; ++x) {
            const size_t k = (static_cast<size_t>(y) * after.nWidth + x) * 4;
            if (!std::equal(&after.vBytes[k], &after.vBytes[k + 3], &before.vBytes[k])) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    ASSERT_GE(x1, 0) << "the selection is not drawn";
    // Whole faces are selected: those across the path reach past it by up
    // to a face (under 8 pixels here).
    const double r = Ratio();
    const double fSlack = 3.0 * r;
    EXPECT_NEAR(0.5 * (x0 + x1 + 1), (c.x() + 0.5) * r, fSlack);
    EXPECT_NEAR(0.5 * (y0 + y1 + 1), after.nHeight - (c.y() + 0.5) * r, fSlack);
    for (const int nExtent : {x1 + 1 - x0, y1 + 1 - y0}) {
        EXPECT_GE(nExtent, (2.0 * fRadius - 4.0) * r);
        EXPECT_LE(nExtent, (2.0 * fRadius + 16.0) * r);
    }
}

// The view's picture as the tools grab it (a part's icon, a screenshot):
// the whole view in the screen's full resolution, and the part a region of
// the view names, the sphere's box, holding the sphere about its middle.
TEST_F(ScaledScreenViewTest, AGrabOfTheViewOrOfARegionHoldsWhatIsDrawnThere)
{
    REQUIRE_DISPLAY();
    Prepare();
    ASSERT_NEAR(Ratio(), ScaleAskedFor(), 1e-9) << "the program runs at the scale its environment asks for";
    const std::shared_ptr<xgm::IFrameBufferManager> pGrabber = m_pContext->GetToolManager()->GetImageRenderer();
    ASSERT_NE(pGrabber, nullptr);
    const DeviceFrame frame = Frame();
    const QImage whole = pGrabber->GrabQImage(Wm4::AxisAlignedBox2f(0, 0, 0, 0), false);
    // Every device pixel the view has, but for a row or column Qt's grab
    // may leave out where it truncates the scaled size.
    EXPECT_NEAR(whole.width(), frame.nWidth, 1);
    EXPECT_NEAR(whole.height(), frame.nHeight, 1);

    // The sphere's box in the view, bottom-left as the tools give regions:
    // its middle shows the sphere, its corners the background.
    const Wm4::AxisAlignedBox3f box = m_pObject->GetSurface()->GetMesh()->GetBounds();
    const QPointF lo = InView(V3(box.Min[0], box.Min[1], 0.0f));
    const QPointF hi = InView(V3(box.Max[0], box.Max[1], 0.0f));
    const float fHeight = static_cast<float>(Viewport()->height());
    const Wm4::AxisAlignedBox2f region(static_cast<float>(lo.x()) - 4.0f, static_cast<float>(hi.x()) + 4.0f,
                                       fHeight - static_cast<float>(lo.y()) - 4.0f,
                                       fHeight - static_cast<float>(hi.y()) + 4.0f);
    const QImage part = pGrabber->GrabQImage(region, false);
    ASSERT_FALSE(part.isNull());
    EXPECT_NEAR(part.width(), (region.Max[0] - region.Min[0]) * Ratio(), 2.0 * Ratio());
    EXPECT_NEAR(part.height(), (region.Max[1] - region.Min[1]) * Ratio(), 2.0 * Ratio());
    const QRgb corner = part.pixel(0, 0);
    const QRgb middle = part.pixel(part.width() / 2, part.height() / 2);
    EXPECT_NE(middle & 0xffffff, corner & 0xffffff) << "the sphere is not in the middle of its region's grab";
}

// The turning thumbnail of a model in a print service's cart fills its
// widget in the screen's full resolution, with the model in its middle.
TEST_F(ScaledScreenViewTest, ACartThumbnailDrawsItsModelInTheMiddleOfAllItsPixels)
{
    REQUIRE_DISPLAY();
    Window();
    prx::ServiceModel model(MakeSmallSphere(24, 32));
    struct Access : MeshSOGLWidget
    {
        using MeshSOGLWidget::MeshSOGLWidget;
        using QGLWidget::setAutoBufferSwap;
    };
    Access view(nullptr);
    view.SetServiceModel(&model);
    view.resize(100, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setAutoBufferSwap(false);
    view.updateGL();
    view.makeCurrent();
    const QSize device = view.size() * view.devicePixelRatioF();
    std::vector<unsigned char> vPixels(static_cast<size_t>(device.width()) * device.height() * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, device.width(), device.height(), GL_RGBA, GL_UNSIGNED_BYTE, vPixels.data());
    view.setAutoBufferSwap(true);
    // The pixels other than the background (the corners' colour).
    int x0 = device.width(), x1 = -1, y0 = device.height(), y1 = -1;
    for (int y = 0; y < device.height(); ++y) {
        for (int x = 0; x < device.width(); ++x) {
            const size_t k = (static_cast<size_t>(y) * device.width() + x) * 4;
            if (std::abs(vPixels[k] - vPixels[0]) > 2 || std::abs(vPixels[k + 1] - vPixels[1]) > 2 ||
                std::abs(vPixels[k + 2] - vPixels[2]) > 2) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    ASSERT_GE(x1, 0) << "the model is not drawn";
    EXPECT_NEAR(0.5 * (x0 + x1 + 1), 0.5 * device.width(), 2.0 * Ratio());
    EXPECT_NEAR(0.5 * (y0 + y1 + 1), 0.5 * device.height(), 2.0 * Ratio());
    // The ball spans most of the square the view shows (1.1 times its size).
    EXPECT_GT(x1 + 1 - x0, 0.7 * device.width());
    EXPECT_GT(y1 + 1 - y0, 0.7 * device.height());
}

// A window manager that raises and focuses the window pressed in (the press
// came while another window had the focus) holds the pointer at the press,
// and the server merges the moves it queues meanwhile: a fast loop's first
// corners came as one move, or none. The view takes them from the server's
// record of the pointer, which is in the server's pixels: on a scaled
// screen, not the positions Qt gives. Bursts of 8 moves sent through the
// server's test pointer (in its pixels), the press held as such a window
// manager holds it for some or all of them: each loop selects, and each
// half loop, left open, has the press and every move as its corners.
TEST_F(ScaledScreenViewTest, AFastLoopHeldWithItsPressKeepsEveryCorner)
{
    REQUIRE_DISPLAY();
    PrepareLassoOnALargeSphere();
    ASSERT_FALSE(HasFatalFailure());
    fc::test::ServerPointer pointer;
    ASSERT_TRUE(pointer.Usable()) << "the display has no test pointer (XTEST)";
    const QRect screen = QApplication::primaryScreen()->geometry();
    pointer.SetAwayPoint(QPoint(qRound(screen.right() * Ratio()), qRound(screen.bottom() * Ratio())));
    // Qt's screen positions are the server's pixels scaled down about the
    // screen's corner.
    const auto server = [&](const QPoint& p) {
        const QPointF global(Viewport()->mapToGlobal(p));
        return QPoint(qRound(global.x() * Ratio()), qRound(global.y() * Ratio()));
    };
    fc::GraphicsViewScene3D* pScene = Window()->GetGraphicsViewScene();
    const QPoint c(Viewport()->width() / 2 + 40, Viewport()->height() / 2 - 30);
    // Ten loops: every move held with the press, or the first few of them.
    for (const int nHeld : {8, 1, 2, 5, 8, 3, 8, 4, 6, 7}) {
        for (const bool bWhole : {true, false}) {
            SCOPED_TRACE(testing::Message() << (bWhole ? "the loop, " : "half of it, ") << nHeld
                                            << " of its moves held with the press");
            std::vector<QPoint> vPath = Ring(c, 45.0, 8);
            if (!bWhole) {
                vPath.resize(5);
            }
            const int nHeldHere = std::min(nHeld, static_cast<int>(vPath.size()) - 1);
            pointer.MoveTo(server(vPath.front()));
            pointer.Sync();
            const Wm4::Vector2f vStart(static_cast<float>(vPath.front().x()), static_cast<float>(vPath.front().y()));
            QTRY_VERIFY_WITH_TIMEOUT(pScene->GetClickEvent().vPosition == vStart, 10000);
            bool bEnded = false;
            const xgm::ScopedSignalConnection connection =
                pScene->m_InteractionEndedSignal.Connect([&bEnded] { bEnded = true; });
            // A press where the last loop ended would be a double click.
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            pointer.HoldPressesIn(static_cast<uint32_t>(Window()->winId()));
            std::vector<QPoint> vOnServer;
            for (const QPoint& p : vPath) {
                vOnServer.push_back(server(p));
            }
            ASSERT_TRUE(pointer.DragThrough(vOnServer, nHeldHere)) << "the press was not held";
            QTRY_VERIFY_WITH_TIMEOUT(bEnded, 60000);
            QApplication::processEvents();
            if (bWhole) {
                EXPECT_EQ(Tool()->GetSurfaceCurveOutcome(), fc::FaceSelectionTool::CurveSelected);
                EXPECT_FALSE(Tool()->GetSelectedTriangles().empty());
                if (Tool()->HasSelection()) {
                    QTest::keySequence(Window(), QKeySequence::Undo);
                    ASSERT_FALSE(Tool()->HasSelection());
                }
            } else {
                EXPECT_EQ(Tool()->GetSurfaceCurveOutcome(), fc::FaceSelectionTool::CurveOpen);
                fc::test::ExpectCornersOnThePath(Camera(), Tool()->GetSelection()->GetCurve(), vPath);
            }
            Tool()->GetSelection()->ClearCurve();
        }
    }
}

}  // namespace
