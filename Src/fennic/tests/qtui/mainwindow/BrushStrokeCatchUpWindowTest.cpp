// A two-second drag over a sphere of a million triangles, as a user makes it
// in the shown main window, with the brushes as they start (key 3 for the
// surface brush, key 2 for the volume brush with Draw picked from its Brushes
// pop-up, and its own Drag): the pointer moves faster than the view draws,
// so several moves wait for every frame. Each frame takes every sample that
// waits for it: halfway the surface under the brush has moved and the kept
// frame shows it as a full redraw does, and by the time the release comes
// every sample has had its step and the surface under the brush at the
// release point has moved. The moves that come after the last frame and
// wait for the release are drawn by the frames after it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGLWidget>
#include <QListView>
#include <QMouseEvent>
#include <QRect>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BrushTools/BrushTool.h"
#include "BrushTools/VolumeBrushTool.h"
#include "Brushes/BrushOperation.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "EventualAssert.h"
#include "ScreenPixelsTestUtil.h"
#include "WindowTestSupport.h"
#include "libgui/toolui/brushes/SurfaceBrushTool.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/UIManager.h"
#include "qtui/fcBrushConfigBar.h"
#include "qtui/fcBrushTypeListView.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace {

using fc::MainWindow;

// The moves of the drag, and how many wait for each frame: a 2 s drag at
// 30 moves a second over a view that draws about seven frames a second.
constexpr int kMoves = 60;
constexpr int kMovesPerFrame = 4;

// A unit sphere about the origin, stacks by slices.
xgm::VFTriangleMesh* MakeSphere(int nStacks, int nSlices)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = nStacks;
    sphere.m_nSlices = nSlices;
    sphere.Generate(*pMesh);
    return pMesh;
}

// How many vertices that now lie within fRadius of the point moved further
// than 1e-5 since vBefore.
size_t MovedNear(const std::vector<Wm4::Vector3f>& vBefore, const xgm::VFTriangleMesh& mesh,
                 const Wm4::Vector3f& vPoint, float fRadius)
{
    size_t n = 0;
    for (unsigned vID = 0; vID < vBefore.size() && vID < mesh.GetMaxVertexID(); ++vID) {
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        Wm4::Vector3f p;
        mesh.GetVertex(vID, p);
        if ((p - vPoint).Length() <= fRadius && (p - vBefore[vID]).Length() > 1e-5f) {
            ++n;
        }
    }
    return n;
}

// Pixels whose colour differs by more than nTolerance in a channel.
size_t DifferingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int nTolerance)
{
    size_t n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        for (size_t k = 0; k < 3; ++k) {
            if (std::abs(static_cast<int>(a[i + k]) - static_cast<int>(b[i + k])) > nTolerance) {
                ++n;
                break;
            }
        }
    }
    return n;
}

// As DifferingPixels, within the view pixels of rect (origin top left) of
// frames nWidth pixels wide whose rows run from the bottom.
size_t DifferingPixelsIn(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int nTolerance,
                         int nWidth, const QRect& rect)
{
    const int nHeight = static_cast<int>(std::min(a.size(), b.size()) / 4) / nWidth;
    size_t n = 0;
    for (int y = std::max(0, rect.top()); y <= std::min(nHeight - 1, rect.bottom()); ++y) {
        for (int x = std::max(0, rect.left()); x <= std::min(nWidth - 1, rect.right()); ++x) {
            const size_t i = 4 * (static_cast<size_t>(nHeight - 1 - y) * nWidth + x);
            for (size_t k = 0; k < 3; ++k) {
                if (std::abs(static_cast<int>(a[i + k]) - static_cast<int>(b[i + k])) > nTolerance) {
                    ++n;
                    break;
                }
            }
        }
    }
    return n;
}

// As DifferingPixelsIn, for two screen images of one size (rows from the top).
size_t DifferingImagePixelsIn(const QImage& a, const QImage& b, int nTolerance, const QRect& rect)
{
    if (a.size() != b.size()) {
        return static_cast<size_t>(rect.width()) * rect.height();
    }
    const QRect r = rect.intersected(a.rect());
    size_t n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* pA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            if (std::abs(qRed(pA[x]) - qRed(pB[x])) > nTolerance || std::abs(qGreen(pA[x]) - qGreen(pB[x])) > nTolerance ||
                std::abs(qBlue(pA[x]) - qBlue(pB[x])) > nTolerance) {
                ++n;
            }
        }
    }
    return n;
}

float BrushRadius(fc::BrushTool& tool)
{
    if (auto* pVolume = dynamic_cast<fc::VolumeBrushTool*>(&tool)) {
        return pVolume->GetSize();
    }
    auto* pSurface = dynamic_cast<fc::SurfaceBrushTool*>(&tool);
    return pSurface != nullptr ? pSurface->GetSize() : 0.0f;
}

// Where the brush is now: the volume brush's last sample (on the surface for
// Draw, on the plane it drags along for Drag), the surface brush's hit.
Wm4::Vector3f BrushPoint(const fc::BrushTool& tool)
{
    std::vector<Wm4::Vector3f> vSamples, vStamps, vHits;
    if (const auto* pVolume = dynamic_cast<const fc::VolumeBrushTool*>(&tool)) {
        pVolume->GetBrushIndicator(vSamples, vStamps, vHits);
        return vSamples.empty() ? Wm4::Vector3f(0, 0, 0) : vSamples[0];
    }
    std::vector<const Wm4::Vector3f*> vRefs;
    if (const auto* pSurface = dynamic_cast<const fc::SurfaceBrushTool*>(&tool)) {
        pSurface->AppendBrushIndicator(vHits, vStamps, vRefs);
    }
    return vHits.empty() ? Wm4::Vector3f(0, 0, 0) : vHits[0];
}

// Between the press and the release.
bool StrokeRuns(const fc::BrushTool& tool)
{
    if (const auto* pVolume = dynamic_cast<const fc::VolumeBrushTool*>(&tool)) {
        return pVolume->IsStrokeActive();
    }
    const auto* pSurface = dynamic_cast<const fc::SurfaceBrushTool*>(&tool);
    return pSurface != nullptr && pSurface->IsStrokeActive();
}

std::vector<Wm4::Vector3f> SlotPositions(const xgm::VFTriangleMesh& mesh)
{
    std::vector<Wm4::Vector3f> v(mesh.GetMaxVertexID(), Wm4::Vector3f(0, 0, 0));
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (mesh.IsVertex(vID)) {
            mesh.GetVertex(vID, v[vID]);
        }
    }
    return v;
}

// Counts the paints a widget gets, as they are delivered.
class PaintCounter : public QObject
{
public:
    int nPaints = 0;

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint) {
            ++nPaints;
        }
        return QObject::eventFilter(pObject, pEvent);
    }
};

struct DragCase
{
    const char* pName;
    Qt::Key key;
    // The row of the Brushes pop-up the user picks; null for the brush the
    // tool starts with.
    const char* pBrushRow;
    const char* pClassName;
};

class BrushStrokeCatchUpWindowTest : public fc::test::WindowTest, public ::testing::WithParamInterface<DragCase>
{
protected:
    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }

    // The window as start-up leaves it, a sphere of nStacks by nSlices
    // selected in the middle of the view.
    std::shared_ptr<fc::MeshSO> OpenSphere(int nStacks, int nSlices)
    {
        ShowForEditing(true);
        Window()->resize(1000, 760);
        // The sphere's equator from the front, z up (its poles on z, as a
        // lat-long scan has them).
        Window()->GetGraphicsViewScene()->SetCameraLookAt(Wm4::Vector3f(0, -4, 0), Wm4::Vector3f(0, 0, 0),
                                                          Wm4::Vector3f(0, 0, 1));
        std::shared_ptr<fc::MeshSO> pSphere = AddSelectedMesh(MakeSphere(nStacks, nSlices));
        Viewport()->repaint();
        return pSphere;
    }

    // The case's brush started as a user starts it; null, with a failure,
    // when it did not start.
    std::shared_ptr<fc::BrushTool> StartBrush(const DragCase& c)
    {
        QTest::keyClick(Window(), c.key);
        auto pTool = std::dynamic_pointer_cast<fc::BrushTool>(
            Window()->GetMainToolsContext()->GetToolManager()->GetActiveTool());
        if (pTool == nullptr) {
            ADD_FAILURE() << "key " << c.key << " started no brush";
            return nullptr;
        }
        PickBrush(c.pBrushRow);
        if (pTool->GetPrimaryBrush()->GetClassName() != c.pClassName) {
            ADD_FAILURE() << "the brush is " << pTool->GetPrimaryBrush()->GetClassName() << ", not " << c.pClassName;
            return nullptr;
        }
        return pTool;
    }

    // Move k of the drag's path, right of the panels laid over the left of
    // the view; move 0 is the press.
    QPoint PathPoint(int k)
    {
        const QPoint vCentre(Viewport()->width() / 2, Viewport()->height() / 2);
        const QPoint vFrom = vCentre + QPoint(-60, -20);
        const QPoint vTo = vCentre + QPoint(200, 20);
        return vFrom + (vTo - vFrom) * k / kMoves;
    }

    // The press at the path's start, which begins a stroke, and its frame.
    void PressAtPathStart(const fc::BrushTool& tool)
    {
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, PathPoint(0));
        ASSERT_TRUE(StrokeRuns(tool)) << "the press on the sphere began a stroke";
        Viewport()->repaint();
    }

    // The row of the Brushes pop-up clicked as a user clicks it.
    static void PickBrush(const char* pDisplayName)
    {
        if (pDisplayName == nullptr) {
            return;
        }
        BrushConfigBar* pBar = fc::UIManager::GetInstance()->GetBrushConfigBar();
        ASSERT_NE(pBar, nullptr);
        pBar->showBrushTypePopUp();
        QListView* pView = pBar->GetBrushTypeView();
        int nRow = -1;
        for (int i = 0; i < pView->model()->rowCount(); ++i) {
            if (pView->model()->index(i, 0).data(Qt::ToolTipRole).toString() == QLatin1String(pDisplayName)) {
                nRow = i;
            }
        }
        ASSERT_GE(nRow, 0) << pDisplayName << " is a row of the pop-up";
        pView->doItemsLayout();
        const QRect rect = pView->visualRect(pView->model()->index(nRow, 0));
        QTest::mouseClick(pView->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
};

TEST_P(BrushStrokeCatchUpWindowTest, ATwoSecondDragIsAppliedUpToThePointerBeforeTheRelease)
{
    REQUIRE_DISPLAY();
    const DragCase& c = GetParam();
    const std::shared_ptr<fc::MeshSO> pSphere = OpenSphere(701, 715);
    ASSERT_GT(pSphere->GetSurface()->GetMesh()->GetTriangleCount(), 1000000u);
    const std::shared_ptr<fc::BrushTool> pTool = StartBrush(c);
    ASSERT_NE(pTool, nullptr);
    const float fRadius = BrushRadius(*pTool);
    ASSERT_GT(fRadius, 0.0f);
    const xgm::VFTriangleMesh& mesh = *pSphere->GetSurface()->GetMesh();
    const std::vector<Wm4::Vector3f> vBefore = SlotPositions(mesh);
    const std::vector<unsigned char> vFrameBefore = ReadViewFrame();

    ASSERT_NO_FATAL_FAILURE(PressAtPathStart(*pTool));
    for (int k = 1; k <= kMoves; ++k) {
        MoveHeldInView(PathPoint(k));
        if (k % kMovesPerFrame != 0) {
            continue;
        }
        Viewport()->repaint();
        EXPECT_TRUE(pTool->IsStrokeCaughtUp()) << "samples wait after the frame at move " << k;
        if (k == kMoves / 2) {
            // Halfway the surface under the brush has moved, and the view
            // shows it: the kept frame is what a full redraw draws.
            EXPECT_GT(MovedNear(vBefore, mesh, BrushPoint(*pTool), fRadius), 0u)
                << "halfway through the drag nothing moved under the brush";
            const std::vector<unsigned char> vKept = ReadViewFrame(false);
            const std::vector<unsigned char> vFull = ReadViewFrame(true);
            EXPECT_GT(DifferingPixels(vFrameBefore, vFull, 3), 500u) << "the stroke shows halfway";
            EXPECT_LE(DifferingPixels(vKept, vFull, 3), 20u) << "stale pixels halfway through the drag";
        }
    }
    // The frame drawn after the last move, then the release: by then every
    // sample has had its step and the surface under the brush at the
    // release point has moved.
    ASSERT_TRUE(pTool->IsStrokeCaughtUp()) << "samples wait for their step at the release";
    EXPECT_GT(MovedNear(vBefore, mesh, BrushPoint(*pTool), fRadius), 0u)
        << "the stroke does not reach the brush at the release point";
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, PathPoint(kMoves));
    EXPECT_FALSE(StrokeRuns(*pTool));
}

// The moves that come after the last frame of a drag wait for the release,
// which applies them before it records the stroke. The frames the window
// draws after the release show them: the kept frame is what a full redraw
// of the view draws, and what buffers built afresh from the stroked mesh
// draw, around the release point. (Along the equator, where the plane of the
// grid cuts the sphere, the two fight over depth, differently in a redrawn
// region than in a whole frame.)
TEST_P(BrushStrokeCatchUpWindowTest, MovesAppliedAtTheReleaseAreDrawnByTheFramesAfterIt)
{
    REQUIRE_DISPLAY();
    // A scan's worth of small triangles: 200k.
    const std::shared_ptr<fc::MeshSO> pSphere = OpenSphere(300, 330);
    const std::shared_ptr<fc::BrushTool> pTool = StartBrush(GetParam());
    ASSERT_NE(pTool, nullptr);
    const std::vector<unsigned char> vFrameBefore = ReadViewFrame();
    ASSERT_NO_FATAL_FAILURE(PressAtPathStart(*pTool));
    // A frame every few moves for two thirds of the drag; the last third
    // of the moves come faster than the view draws and wait.
    for (int k = 1; k <= kMoves; ++k) {
        MoveHeldInView(PathPoint(k));
        if (k % kMovesPerFrame == 0 && k <= 2 * kMoves / 3) {
            Viewport()->repaint();
        }
    }
    ASSERT_FALSE(pTool->IsStrokeCaughtUp()) << "the last moves wait for the release";
    PaintCounter paints;
    Viewport()->installEventFilter(&paints);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, PathPoint(kMoves));
    ASSERT_FALSE(StrokeRuns(*pTool));
    // The last third of the path and the brush beyond its end.
    QGLWidget* pWidget = Window()->GetGraphicsView()->GetGLWidget();
    fc::GraphicsViewScene3D* pScene3D = Window()->GetGraphicsViewScene();
    const int nWidth = pWidget->width();
    const QRect end = QRect(PathPoint(2 * kMoves / 3), PathPoint(kMoves)).normalized().adjusted(-60, -60, 60, 60);
    // What the screen shows once the window has drawn by itself what the
    // release changed (the pointer rests where it let go: a frame of the view
    // came after the release and the brush has no changed region left to
    // draw), and what it shows after a full redraw (a frame that drew
    // everything afresh).
    FC_ASSERT_EVENTUALLY(pTool->IsStrokeCaughtUp() && paints.nPaints > 0 && !pTool->HasChangedRegion(), 20000)
        << "the view drew no frame of what the release changed";
    const QImage shown = fc::test::GrabScreen(pWidget);
    const int nPaintsBefore = paints.nPaints;
    Window()->Invalidate3DView();
    Viewport()->repaint();
    FC_ASSERT_EVENTUALLY(paints.nPaints > nPaintsBefore && !pScene3D->IsCacheResetPending(), 20000)
        << "the view drew no frame afresh";
    Viewport()->removeEventFilter(&paints);
    const QImage shownFull = fc::test::GrabScreen(pWidget);
    EXPECT_LE(DifferingImagePixelsIn(shown, shownFull, 3, end), 20u)
        << "the screen shows a stale stroke's end until something else redraws the view";
    // The frame of any later repaint.
    const std::vector<unsigned char> vKept = ReadViewFrame(false);
    const std::vector<unsigned char> vFull = ReadViewFrame(true);
    EXPECT_GT(DifferingPixelsIn(vFrameBefore, vFull, 3, nWidth, end), 500u) << "the stroke's end shows";
    EXPECT_LE(DifferingPixelsIn(vKept, vFull, 3, nWidth, end), 20u) << "stale pixels at the stroke's end";
    pSphere->NotifyMeshChanged(true);
    const std::vector<unsigned char> vRebuilt = ReadViewFrame(true);
    EXPECT_LE(DifferingPixelsIn(vKept, vRebuilt, 3, nWidth, end), 20u)
        << "the kept buffers differ from buffers built afresh at the stroke's end";
}

// How far the surface rose under a point of the stroke's path: the largest
// outward move, along its own direction from the sphere's centre, of the
// vertices that lay within fNear of vPoint before the stroke.
float RiseNear(const std::vector<Wm4::Vector3f>& vBefore, const xgm::VFTriangleMesh& mesh, const Wm4::Vector3f& vPoint,
               float fNear)
{
    float fRise = 0.0f;
    for (unsigned vID = 0; vID < vBefore.size() && vID < mesh.GetMaxVertexID(); ++vID) {
        if (!mesh.IsVertex(vID) || (vBefore[vID] - vPoint).Length() > fNear) {
            continue;
        }
        Wm4::Vector3f p;
        mesh.GetVertex(vID, p);
        fRise = std::max(fRise, p.Length() - vBefore[vID].Length());
    }
    return fRise;
}

// Where the view ray of the pixel meets the unit sphere about the origin;
// false when it misses.
bool SpherePointUnder(const xgm::Camera& camera, const QPoint& pixel, Wm4::Vector3f& vPoint)
{
    Wm4::Vector3f o, d;
    if (!camera.GetPixelRay(static_cast<float>(pixel.x()), static_cast<float>(pixel.y()), o, d, false)) {
        return false;
    }
    d.Normalize();
    const float b = o.Dot(d);
    const float c = o.Dot(o) - 1.0f;
    const float disc = b * b - c;
    if (disc < 0.0f) {
        return false;
    }
    vPoint = o + (-b - std::sqrt(disc)) * d;
    return true;
}

// How the moves of a fast drag reach the view. Path positions count in
// sixtieths of the path (the moves of the two-second drag).
struct FastDrag
{
    const char* pName;
    // The path position of the first move after the press, then the step
    // between moves: the moves the window system merged while the press and
    // the frames took their time.
    int nFirstMove;
    int nStride;
    // Moves between frames; 0: no frame between the press and the release.
    int nMovesPerFrame;
    // Rows of the view apart from the other drags' paths.
    int nRowOffset;
};

class BrushStrokeFastDragWindowTest : public BrushStrokeCatchUpWindowTest
{
};

// A fast drag lays its stamps all along the path as a slow one does: no
// point of the path between the press and the release is left flat, however
// far apart the moves arrive. Each drag of the table is one stroke along its
// own row of the sphere; under each of 20 points of its path the surface
// rose by at least a fraction of the stroke's median rise.
TEST_P(BrushStrokeFastDragWindowTest, AFastDragRaisesTheSurfaceAllAlongItsPath)
{
    REQUIRE_DISPLAY();
    const std::shared_ptr<fc::MeshSO> pSphere = OpenSphere(300, 330);
    const std::shared_ptr<fc::BrushTool> pTool = StartBrush(GetParam());
    ASSERT_NE(pTool, nullptr);
    const float fRadius = BrushRadius(*pTool);
    ASSERT_GT(fRadius, 0.0f);
    const std::shared_ptr<xgm::Camera> pCamera = Window()->GetGraphicsViewScene()->GetCamera();
    ASSERT_NE(pCamera, nullptr);
    const xgm::VFTriangleMesh& mesh = *pSphere->GetSurface()->GetMesh();

    const FastDrag drags[] = {
        // The first move comes 35 px from the press, the rest close together.
        {"first move late", 8, 1, 4, -70},
        // Every sixth move of the path reaches the tool, two per frame.
        {"merged moves", 6, 6, 2, 0},
        // The whole drag before the first frame after the press.
        {"no frame until the release", 5, 5, 0, 70},
    };
    for (const FastDrag& drag : drags) {
        SCOPED_TRACE(drag.pName);
        const QPoint row(0, drag.nRowOffset);
        const std::vector<Wm4::Vector3f> vBefore = SlotPositions(mesh);
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, PathPoint(0) + row);
        ASSERT_TRUE(StrokeRuns(*pTool));
        if (drag.nMovesPerFrame > 0) {
            Viewport()->repaint();
        }
        int nMoves = 0;
        for (int k = drag.nFirstMove;; k += drag.nStride) {
            MoveHeldInView(PathPoint(std::min(k, kMoves)) + row);
            if (drag.nMovesPerFrame > 0 && ++nMoves % drag.nMovesPerFrame == 0) {
                Viewport()->repaint();
            }
            if (k >= kMoves) {
                break;
            }
        }
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, PathPoint(kMoves) + row);
        ASSERT_FALSE(StrokeRuns(*pTool));

        constexpr int kPoints = 20;
        std::vector<float> vRises;
        for (int i = 0; i < kPoints; ++i) {
            const QPoint pixel = PathPoint(0) + row + (PathPoint(kMoves) - PathPoint(0)) * ((i + 0.5) / kPoints);
            Wm4::Vector3f vPoint;
            ASSERT_TRUE(SpherePointUnder(*pCamera, pixel, vPoint)) << "the path leaves the sphere";
            vRises.push_back(RiseNear(vBefore, mesh, vPoint, 0.25f * fRadius));
        }
        std::vector<float> vSorted = vRises;
        std::sort(vSorted.begin(), vSorted.end());
        const float fMedian = vSorted[kPoints / 2];
        ASSERT_GT(fMedian, 0.0f) << "the stroke raised nothing";
        for (int i = 0; i < kPoints; ++i) {
            EXPECT_GT(vRises[i], 0.3f * fMedian)
                << "a gap at point " << i << " of " << kPoints << " along the path: rise " << vRises[i]
                << ", median " << fMedian << " (brush radius " << fRadius << ")";
        }
    }
}

class BrushStrokeShownWindowTest : public BrushStrokeCatchUpWindowTest
{
};

// Every frame of a drag puts on the screen what the view drew for it: the
// surface the stroke has moved so far, under the pointer and along the path
// behind it, and halfway through the drag that frame is what a full redraw
// of the view draws.
TEST_P(BrushStrokeShownWindowTest, EveryFrameOfTheDragPutsTheMovedSurfaceOnTheScreen)
{
    REQUIRE_DISPLAY();
    // A scan's worth of small triangles: 200k.
    const std::shared_ptr<fc::MeshSO> pSphere = OpenSphere(300, 330);
    const std::shared_ptr<fc::BrushTool> pTool = StartBrush(GetParam());
    ASSERT_NE(pTool, nullptr);
    QGLWidget* pWidget = Window()->GetGraphicsView()->GetGLWidget();
    fc::GraphicsViewScene3D* pScene3D = Window()->GetGraphicsViewScene();
    const QImage before = fc::test::GrabScreen(pWidget);
    ASSERT_NO_FATAL_FAILURE(PressAtPathStart(*pTool));
    for (int k = 1; k <= kMoves / 2; ++k) {
        MoveHeldInView(PathPoint(k));
        if (k % kMovesPerFrame == 0) {
            Viewport()->repaint();
            EXPECT_LE(fc::test::StaleScreenPixels(*pScene3D, pWidget, fc::test::GrabScreen(pWidget), 3), 20)
                << "the screen does not show the frame drawn at move " << k;
        }
    }
    ASSERT_TRUE(StrokeRuns(*pTool));
    // The path so far and the brush around the pointer.
    const QRect path = QRect(PathPoint(0), PathPoint(kMoves / 2)).normalized().adjusted(-60, -60, 60, 60);
    const QImage shown = fc::test::GrabScreen(pWidget);
    EXPECT_GT(DifferingImagePixelsIn(before, shown, 3, path), 500u) << "the screen shows no stroke halfway";
    const int nWidth = pWidget->width();
    const std::vector<unsigned char> vKept = ReadViewFrame(false);
    const std::vector<unsigned char> vFull = ReadViewFrame(true);
    EXPECT_LE(DifferingPixelsIn(vKept, vFull, 3, nWidth, path), 20u) << "stale pixels halfway through the drag";
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, PathPoint(kMoves / 2));
    EXPECT_FALSE(StrokeRuns(*pTool));
}

class BrushStrokeEventLoopWindowTest : public BrushStrokeCatchUpWindowTest
{
protected:
    // A held move queued as the window system queues it: the event loop
    // delivers it, and the view draws when its own scheduling says so.
    void PostHeldMove(const QPoint& to)
    {
        QWidget* pViewport = Viewport();
        QCoreApplication::postEvent(pViewport, new QMouseEvent(QEvent::MouseMove, to, pViewport->mapToGlobal(to),
                                                               Qt::NoButton, Qt::LeftButton, Qt::NoModifier));
    }
};

// The drag as the program gets it: moves come through the event loop several
// at a time, faster than the view draws, and no frame is asked for but those
// the view schedules itself. The first frame the view draws after a burst
// takes every move of it, and halfway through the drag the screen shows the
// surface moved under the pointer, as a full redraw draws it.
TEST_P(BrushStrokeEventLoopWindowTest, TheViewsOwnFramesShowTheMovedSurfaceUnderThePointer)
{
    REQUIRE_DISPLAY();
    const std::shared_ptr<fc::MeshSO> pSphere = OpenSphere(701, 715);
    ASSERT_GT(pSphere->GetSurface()->GetMesh()->GetTriangleCount(), 1000000u);
    const std::shared_ptr<fc::BrushTool> pTool = StartBrush(GetParam());
    ASSERT_NE(pTool, nullptr);
    const float fRadius = BrushRadius(*pTool);
    ASSERT_GT(fRadius, 0.0f);
    const xgm::VFTriangleMesh& mesh = *pSphere->GetSurface()->GetMesh();
    const std::vector<Wm4::Vector3f> vBefore = SlotPositions(mesh);
    QGLWidget* pWidget = Window()->GetGraphicsView()->GetGLWidget();
    fc::GraphicsViewScene3D* pScene3D = Window()->GetGraphicsViewScene();
    const QImage before = fc::test::GrabScreen(pWidget);
    PaintCounter paints;
    Viewport()->installEventFilter(&paints);
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, PathPoint(0));
    ASSERT_TRUE(StrokeRuns(*pTool)) << "the press on the sphere began a stroke";
    FC_ASSERT_EVENTUALLY(pTool->IsStrokeCaughtUp(), 20000);
    for (int k = 1; k <= kMoves / 2; k += kMovesPerFrame) {
        for (int j = k; j < k + kMovesPerFrame; ++j) {
            PostHeldMove(PathPoint(j));
        }
        QCoreApplication::sendPostedEvents(Viewport(), QEvent::MouseMove);
        ASSERT_FALSE(pTool->IsStrokeCaughtUp()) << "the moves up to " << k + kMovesPerFrame - 1 << " reached the brush";
        // Only the view's own frames take the samples, and the first of them
        // takes every one that waits.
        const int nPaints = paints.nPaints;
        FC_ASSERT_EVENTUALLY(paints.nPaints > nPaints, 20000) << "the view drew no frame after move " << k;
        EXPECT_TRUE(pTool->IsStrokeCaughtUp()) << "the view's frame after move " << k + kMovesPerFrame - 1
                                               << " left moves waiting";
        FC_ASSERT_EVENTUALLY(pTool->IsStrokeCaughtUp(), 20000);
    }
    ASSERT_TRUE(StrokeRuns(*pTool));
    EXPECT_GT(MovedNear(vBefore, mesh, BrushPoint(*pTool), fRadius), 0u)
        << "halfway through the drag nothing moved under the brush";
    const QRect path = QRect(PathPoint(0), PathPoint(kMoves / 2)).normalized().adjusted(-60, -60, 60, 60);
    // The frame that took the last samples may still wait for the screen.
    QCoreApplication::processEvents();
    const QImage shown = fc::test::GrabScreen(pWidget);
    EXPECT_GT(DifferingImagePixelsIn(before, shown, 3, path), 500u) << "the screen shows no stroke halfway";
    EXPECT_LE(fc::test::StaleScreenPixels(*pScene3D, pWidget, shown, 3), 20)
        << "the screen halfway through the drag is not what a full redraw draws";
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, PathPoint(kMoves / 2));
    EXPECT_FALSE(StrokeRuns(*pTool));
    Viewport()->removeEventFilter(&paints);
}

INSTANTIATE_TEST_SUITE_P(Brushes, BrushStrokeEventLoopWindowTest,
                         ::testing::Values(DragCase{"VolumeDrag", Qt::Key_2, "Drag", "TranslateOp3D"}),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.pName); });

INSTANTIATE_TEST_SUITE_P(Brushes, BrushStrokeShownWindowTest,
                         ::testing::Values(DragCase{"VolumeDrag", Qt::Key_2, "Drag", "TranslateOp3D"},
                                           DragCase{"VolumeDraw", Qt::Key_2, "Draw", "DrawOp3D"}),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.pName); });

INSTANTIATE_TEST_SUITE_P(SurfaceBrush, BrushStrokeFastDragWindowTest,
                         ::testing::Values(DragCase{"SurfaceBrush", Qt::Key_3, nullptr, "Draw2OpUV"}),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.pName); });

INSTANTIATE_TEST_SUITE_P(Brushes, BrushStrokeCatchUpWindowTest,
                         ::testing::Values(DragCase{"SurfaceBrush", Qt::Key_3, nullptr, "Draw2OpUV"},
                                           DragCase{"VolumeDraw", Qt::Key_2, "Draw", "DrawOp3D"},
                                           DragCase{"VolumeDrag", Qt::Key_2, "Drag", "TranslateOp3D"}),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.pName); });

}  // namespace
