// Loops drawn by hand with the face selection's Lasso switch, in a 1600 x
// 1000 window on fresh settings, on models opened from binary STL files as
// users bring them (a 2M-triangle scan-like sphere, a 20k sphere, a 200k bumpy
// torus, a 12-triangle CAD box), most seen obliquely after a right drag turned the
// view. A loop pressed on the model with nothing selected is a curve on the
// surface: it selects the faces that show inside it and leaves nothing
// drawn; one that cannot select leaves nothing drawn either, and the tip
// says why. A second loop, with something selected, is a lasso that
// replaces the selection and leaves nothing drawn either. Loops that run on
// past their start close where they cross it; loops drawn in a few quick
// moves go through the X server's test pointer, so that the window system
// reads the press and the moves together, as it does a fast hand's (some
// bring the pointer onto the view in the same burst, from the tool palette
// or from off the window; some have the press held, as a window manager
// holds it to raise the window, while the moves come).

#include <gtest/gtest.h>

#include <QApplication>
#include <QGLWidget>
#include <QGraphicsProxyWidget>
#include <QKeySequence>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>


#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "CurveCornersTestUtil.h"
#include "FileCommandTestUtil.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneHitInfo.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "ServerPointer.h"
#include "UserModelMeshes.h"
#include "base/Signal.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/surface/GSurface.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QToolTip.h"
#include "spatial/ViewFrustum.h"
#include "wm4/Wm4Ray3.h"

namespace {

using fc::FaceSelectionTool;
using fc::MainWindow;
using fc::test::ServerPointer;
using Triangles = std::set<unsigned>;
using V3 = Wm4::Vector3f;

const double kPi = 3.14159265358979;
// The loops the user drew: a circle of 90 pixels in 60 moves.
const double kLoopRadius = 90.0;
const int kLoopMoves = 60;

// A binary STL of the mesh, in a folder that lives as long as the program.
QString WriteModel(const xgm::VFTriangleMesh& mesh, const char* pName)
{
    const QString sPath = fc::test::NewTestFolder() + QLatin1Char('/') + QLatin1String(pName);
    fc::test::WriteMeshSTL(sPath, mesh);
    return sPath;
}

// A latitude-longitude sphere of radius 10 in the bands and slices, as an
// STL file.
QString WriteSphere(int nBands, int nSlices, const char* pName)
{
    xgm::VFTriangleMesh mesh;
    usermodels::AddLatLongSphere(mesh, nBands, nSlices, 10.0f);
    return WriteModel(mesh, pName);
}

// The sphere as a scanner writes it: 2M triangles (707 bands of 1414
// slices). Made and written once per program: that takes seconds in the
// sanitizer build.
QString DenseSphereFile()
{
    static const QString s_sPath = WriteSphere(707, 1414, "sphere_2m.stl");
    return s_sPath;
}

// A dense sphere of 300k triangles (387 bands of 388 slices).
QString Sphere300kFile()
{
    static const QString s_sPath = WriteSphere(387, 388, "sphere_300k.stl");
    return s_sPath;
}

// The 20k sphere (100 bands of 101 slices).
QString Sphere20kFile()
{
    static const QString s_sPath = WriteSphere(100, 101, "sphere_20k.stl");
    return s_sPath;
}

// A 12-triangle box from 0 to 10, as CAD programs export boxes.
QString CoarseBoxFile()
{
    static const QString s_sPath = [] {
        xgm::VFTriangleMesh mesh;
        usermodels::AddCoarseBox(mesh, V3(0, 0, 0), V3(10, 10, 10));
        return WriteModel(mesh, "coarse_box.stl");
    }();
    return s_sPath;
}

// The circle about the centre from its rightmost point round in the moves,
// the last one ending fEndGap pixels short of the first (0: on it).
std::vector<QPoint> Circle(const QPoint& c, double r, double fEndGap = 0.0)
{
    const double fShort = 2.0 * std::asin(std::min(1.0, fEndGap / (2.0 * r)));
    std::vector<QPoint> v;
    for (int k = 0; k <= kLoopMoves; ++k) {
        const double a = (2.0 * kPi - fShort) * k / kLoopMoves;
        v.emplace_back(c.x() + static_cast<int>(std::lround(r * std::cos(a))),
                       c.y() + static_cast<int>(std::lround(r * std::sin(a))));
    }
    return v;
}

// The points of a regular polygon of nMoves sides about the centre from its
// rightmost corner round, and on along it for nMore moves past the start.
std::vector<QPoint> Ring(const QPoint& c, double r, int nMoves, int nMore = 0)
{
    std::vector<QPoint> v;
    for (int k = 0; k <= nMoves + nMore; ++k) {
        const double a = 2.0 * kPi * k / nMoves;
        v.emplace_back(c.x() + static_cast<int>(std::lround(r * std::cos(a))),
                       c.y() + static_cast<int>(std::lround(r * std::sin(a))));
    }
    return v;
}

// A loop that starts inside the circle, runs out across it in three moves,
// goes round once in 60 moves as it narrows to 2 pixels inside the circle,
// crossing its own start, and runs on for 20 moves more.
std::vector<QPoint> LoopAcrossItsLeadIn(const QPoint& c, double r)
{
    std::vector<QPoint> v;
    const auto at = [&](double a, double fRadius) {
        v.emplace_back(c.x() + static_cast<int>(std::lround(fRadius * std::cos(a))),
                       c.y() + static_cast<int>(std::lround(fRadius * std::sin(a))));
    };
    for (double d : {-12.0, -4.0, 4.0, 12.0}) {
        at(0.0, r + d);
    }
    for (int k = 1; k <= 80; ++k) {
        at(2.0 * kPi * (k - 0.5) / 60.0, r + 12.0 - 14.0 * std::min(k, 60) / 60.0);
    }
    return v;
}

double Cross(const QPointF& a, const QPointF& b) { return a.x() * b.y() - a.y() * b.x(); }

// The closed loop a stroke draws up to where it first runs back across
// itself: the crossing, then the points drawn from there on up to the
// segment that crosses. The whole stroke when it never crosses itself.
std::vector<QPointF> LoopUpToCrossing(const std::vector<QPoint>& vStroke)
{
    std::vector<QPointF> v(vStroke.begin(), vStroke.end());
    for (size_t j = 2; j + 1 < v.size(); ++j) {
        for (size_t i = 0; i + 2 <= j; ++i) {
            const QPointF r = v[i + 1] - v[i];
            const QPointF q = v[j + 1] - v[j];
            const double fDenominator = Cross(r, q);
            if (fDenominator == 0.0) {
                continue;
            }
            const double t = Cross(v[j] - v[i], q) / fDenominator;
            const double u = Cross(v[j] - v[i], r) / fDenominator;
            if (t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0) {
                std::vector<QPointF> vLoop(1, v[i] + r * t);
                vLoop.insert(vLoop.end(), v.begin() + static_cast<std::ptrdiff_t>(i + 1),
                             v.begin() + static_cast<std::ptrdiff_t>(j + 1));
                return vLoop;
            }
        }
    }
    return v;
}

// Whether the closed polygon holds the point (crossings of a ray to the right).
bool PolygonHolds(const std::vector<QPointF>& v, const QPointF& p)
{
    bool bInside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        if ((v[i].y() > p.y()) != (v[j].y() > p.y()) &&
            p.x() < v[j].x() + (p.y() - v[j].y()) * (v[i].x() - v[j].x()) / (v[i].y() - v[j].y())) {
            bInside = !bInside;
        }
    }
    return bInside;
}

// The distance from the point to the nearest side of the closed polygon.
double DistanceToSides(const std::vector<QPointF>& v, const QPointF& p)
{
    double fBest = 1e30;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const QPointF d = v[i] - v[j];
        const double fSquared = QPointF::dotProduct(d, d);
        const double t =
            fSquared > 0.0 ? std::min(1.0, std::max(0.0, QPointF::dotProduct(p - v[j], d) / fSquared)) : 0.0;
        const QPointF e = v[j] + d * t - p;
        fBest = std::min(fBest, std::hypot(e.x(), e.y()));
    }
    return fBest;
}

class FaceSelectionLoopWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    static fc::UIManager* UI() { return fc::UIManager::GetInstance(); }

    // The program as a new user starts it, 1600 x 1000, with the file opened
    // as the user opens it; then S, the Brush/Lasso switch and a right drag
    // on the background from (1300, 250) to (1450, 400) that turns the view.
    void OpenAndTurn(const QString& sPath)
    {
        OpenInStartView(sPath);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        const QPoint from(1300, 250), to(1450, 400);
        ASSERT_FALSE(HitsModel(from)) << "the turn starts on the background";
        const V3 vEyeBefore = Camera().GetEye();
        QTest::mousePress(Viewport(), Qt::RightButton, Qt::NoModifier, from);
        for (int k = 1; k <= 10; ++k) {
            Move(from + (to - from) * k / 10, Qt::RightButton);
        }
        QTest::mouseRelease(Viewport(), Qt::RightButton, Qt::NoModifier, to);
        Draw();
        ASSERT_GT((Camera().GetEye() - vEyeBefore).Length(), 0.1f) << "the view turned";
    }

    // The program as a new user starts it, 1600 x 1000, with the file opened
    // as the user opens it, the view as opening leaves it; then S and the
    // Brush/Lasso switch.
    void OpenInStartView(const QString& sPath)
    {
        MainWindow* pWindow = Window();
        pWindow->resize(1600, 1000);
        pWindow->InitializeUI(false);
        ShowAndActivate();
        pWindow->BuildFullMenuBar();
        UI()->RegisterStandardToolPanels();
        UI()->EnableUI();
        ASSERT_EQ(pWindow->OpenFileAtStartup(sPath, false), 1);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        ASSERT_EQ(m_pContext->GetScene()->GetObjects().size(), 1u);
        m_pObject = std::dynamic_pointer_cast<fc::MeshSO>(m_pContext->GetScene()->GetObjects().front());
        ASSERT_NE(m_pObject, nullptr);
        Settle();

        QTest::keyClick(Window(), Qt::Key_S);
        ASSERT_NE(Tool(), nullptr);
        Settle();
        QPushButton* pSwitch = LassoSwitch();
        ASSERT_NE(pSwitch, nullptr);
        Click(pSwitch);
        ASSERT_EQ(Tool()->m_eSelectMode, int{FaceSelectionTool::CurveOrLassoInput});
        Draw();
    }

    std::shared_ptr<FaceSelectionTool> Tool() const
    {
        return std::dynamic_pointer_cast<FaceSelectionTool>(m_pManager->GetActiveTool());
    }
    const xgm::Camera& Camera() const { return *m_pManager->GetCamera(); }
    const xgm::VFTriangleMesh& Mesh() const { return *m_pObject->GetSurface()->GetMesh(); }
    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    void Draw() { Viewport()->repaint(); }
    static void Settle() { QApplication::processEvents(); }

    void Move(const QPoint& p, Qt::MouseButtons buttons)
    {
        QMouseEvent move(QEvent::MouseMove, p, Viewport()->mapToGlobal(p), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &move);
    }
    void Click(QWidget* pWidget)
    {
        Settle();
        QWidget* pTop = pWidget->window();
        QGraphicsProxyWidget* pItem = pTop->graphicsProxyWidget();
        ASSERT_NE(pItem, nullptr);
        const QPoint inTop = pWidget->mapTo(pTop, pWidget->rect().center());
        const QPoint p = Window()->GetGraphicsView()->mapFromScene(pItem->mapToScene(QPointF(inTop)));
        Move(p, Qt::NoButton);
        QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, p);
    }
    // The panel's Brush/Lasso switch of the running selection, or null.
    static QPushButton* LassoSwitch()
    {
        for (QWidget* pPanel : UI()->GetPanelWidgets()) {
            QWidget* pStrip = pPanel->objectName() == "BrushLassoStrip"
                                  ? pPanel
                                  : pPanel->findChild<QWidget*>(QStringLiteral("BrushLassoStrip"));
            if (pStrip != nullptr && pStrip->isVisible()) {
                return pStrip->findChild<QPushButton*>("SwitchToggle");
            }
        }
        return nullptr;
    }

    // The triangle under the view pixel, or -1.
    int TriangleAt(const QPoint& p) const
    {
        V3 o, d;
        Camera().GetPixelRay(static_cast<float>(p.x()), static_cast<float>(p.y()), o, d, false);
        fc::SceneHitInfo hit;
        return m_pObject->FindRayIntersection(Wm4::Ray3f(o, d), hit) ? hit.nHitElement : -1;
    }
    bool HitsModel(const QPoint& p) const { return TriangleAt(p) >= 0; }

    // Where the point shows in the view, as the lassos project it.
    QPointF InView(const V3& p) const { return fc::test::ShownInView(Camera(), p); }

    // The faces turned to the camera whose centres show inside the circle.
    Triangles FacesShownInside(const QPoint& c, double r) const
    {
        return fc::test::FacesShownInside(Camera(), Mesh(), QPointF(c), r);
    }

    // Three places a user tries on a sphere turned as above: where its centre
    // shows, up and left of it and down and right of it; each fits on the
    // model with a margin of 20 pixels, clear of the panels.
    std::vector<QPoint> PlacesOnTheSphere()
    {
        const auto box = Mesh().GetBounds();
        const QPointF c = InView(V3(box.Min[0] + box.Max[0], box.Min[1] + box.Max[1], box.Min[2] + box.Max[2]) * 0.5f);
        std::vector<QPoint> vPlaces;
        for (const QPoint& d : {QPoint(0, 0), QPoint(-150, -100), QPoint(120, 110)}) {
            const QPoint p = c.toPoint() + d;
            EXPECT_TRUE(FitsOnModel(p, false)) << "a loop about (" << p.x() << ", " << p.y() << ") leaves the sphere";
            vPlaces.push_back(p);
        }
        return vPlaces;
    }

    // Centres of nPlaces loops, spread over the view, each on one flat side
    // of a coarse model with a margin of 20 pixels, clear of the panels, and
    // round the centre of one of its faces or (bAroundFace false) of none.
    std::vector<QPoint> PlacesOnOneSide(size_t nPlaces, bool bAroundFace)
    {
        const QWidget* pView = Viewport();
        std::vector<QPoint> vCandidates;
        const int nStep = 40;
        for (int y = nStep; y < pView->height() - nStep; y += nStep) {
            for (int x = nStep; x < pView->width() - nStep; x += nStep) {
                const QPoint c(x, y);
                if (FitsOnModel(c, true) && FacesShownInside(c, kLoopRadius).empty() != bAroundFace) {
                    vCandidates.push_back(c);
                }
            }
        }
        std::vector<QPoint> vPlaces;
        if (vCandidates.empty()) {
            return vPlaces;
        }
        // The first nearest the middle of them, each next one farthest from those before.
        QPointF vMean(0, 0);
        for (const QPoint& c : vCandidates) {
            vMean += QPointF(c) / static_cast<double>(vCandidates.size());
        }
        const auto squared = [](const QPointF& a, const QPointF& b) {
            return (a.x() - b.x()) * (a.x() - b.x()) + (a.y() - b.y()) * (a.y() - b.y());
        };
        vPlaces.push_back(*std::min_element(vCandidates.begin(), vCandidates.end(), [&](const QPoint& a, const QPoint& b) {
            return squared(a, vMean) < squared(b, vMean);
        }));
        while (vPlaces.size() < nPlaces && vPlaces.size() < vCandidates.size()) {
            const auto nearest = [&](const QPoint& c) {
                double d = 1e30;
                for (const QPoint& p : vPlaces) {
                    d = std::min(d, squared(c, p));
                }
                return d;
            };
            vPlaces.push_back(*std::max_element(vCandidates.begin(), vCandidates.end(),
                                                [&](const QPoint& a, const QPoint& b) { return nearest(a) < nearest(b); }));
        }
        return vPlaces;
    }
    // Whether a loop about c, and a margin of 20 pixels round it, lies on
    // the model clear of the panels (with bOneFace, on one flat side).
    bool FitsOnModel(const QPoint& c, bool bOneFace)
    {
        const int nFace = TriangleAt(c);
        if (nFace < 0 || Window()->GetGraphicsView()->itemAt(c) != nullptr) {
            return false;
        }
        const V3 vNormal = Mesh().GetTriNormal(static_cast<unsigned>(nFace));
        for (double r : {kLoopRadius, kLoopRadius + 20.0}) {
            for (const QPoint& p : Circle(c, r)) {
                const int nHit = TriangleAt(p);
                if (nHit < 0 || Window()->GetGraphicsView()->itemAt(p) != nullptr ||
                    (bOneFace && Mesh().GetTriNormal(static_cast<unsigned>(nHit)).Dot(vNormal) < 0.9999f)) {
                    return false;
                }
            }
        }
        return true;
    }

    // A left press, the moves, the release, as a hand draws a loop.
    void DrawLoop(const std::vector<QPoint>& vPoints)
    {
        Move(vPoints.front(), Qt::NoButton);
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, vPoints.front());
        for (size_t k = 1; k < vPoints.size(); ++k) {
            Move(vPoints[k], Qt::LeftButton);
        }
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, vPoints.back());
        Settle();
    }

    // Where the pointer rests before a fast loop: on the loop's start, where
    // the view has seen it; over the tool palette beside the view; or off
    // the window. From the last two it comes onto the view in the same
    // burst as the press.
    enum PointerRest
    {
        OnTheStart,
        OverThePalette,
        OffTheWindow
    };
    static const char* Name(PointerRest eRest)
    {
        return eRest == OnTheStart ? "on the start" : eRest == OverThePalette ? "over the palette" : "off the window";
    }

    // The loop drawn fast through the server's pointer: it rests as eRest
    // says (and the program has seen it there), then the press, the moves
    // and the release are sent at once (with the move onto the start first
    // unless the pointer rests there), and the view takes them in one read.
    // With nHeldMoves, the press is held as a window manager holds it (see
    // ServerPointer::HoldPressesIn) while that many of the moves are sent,
    // and let through before the rest.
    void DrawLoopFast(const std::vector<QPoint>& vPoints, PointerRest eRest = OnTheStart, int nHeldMoves = -1)
    {
        ServerPointer pointer;
        ASSERT_TRUE(pointer.Usable()) << "the display has no test pointer (XTEST)";
        const QRect screen = QApplication::primaryScreen()->geometry();
        const QRect window = Window()->frameGeometry();
        for (const QPoint& p : vPoints) {
            ASSERT_TRUE(screen.contains(Viewport()->mapToGlobal(p))) << "the loop leaves the screen";
        }
        const QPoint away(screen.right(), screen.bottom());
        if (!window.contains(away)) {
            pointer.SetAwayPoint(away);
        }
        fc::GraphicsViewScene3D* pScene = Window()->GetGraphicsViewScene();
        pointer.MoveTo(Viewport()->mapToGlobal(vPoints.front()));
        pointer.Sync();
        const Wm4::Vector2f vStart(static_cast<float>(vPoints.front().x()), static_cast<float>(vPoints.front().y()));
        QTRY_VERIFY_WITH_TIMEOUT(pScene->GetClickEvent().vPosition == vStart, 10000);
        if (eRest == OverThePalette) {
            const QPoint palette = Viewport()->mapToGlobal(QPoint(-20, Viewport()->height() / 2));
            QWidget* pUnder = QApplication::widgetAt(palette);
            ASSERT_NE(pUnder, nullptr);
            ASSERT_FALSE(pUnder == Viewport() || Viewport()->isAncestorOf(pUnder)) << "beside the view";
            pointer.MoveTo(palette);
            pointer.Sync();
            QTRY_VERIFY_WITH_TIMEOUT(pUnder->underMouse(), 10000);
        } else if (eRest == OffTheWindow) {
            ASSERT_FALSE(window.contains(away));
            QTRY_VERIFY_WITH_TIMEOUT(Window()->underMouse(), 10000);
            pointer.MoveTo(away);
            pointer.Sync();
            QTRY_VERIFY_WITH_TIMEOUT(!Window()->underMouse(), 10000);
        }
        bool bEnded = false;
        const xgm::ScopedSignalConnection connection =
            pScene->m_InteractionEndedSignal.Connect([&bEnded] { bEnded = true; });
        if (nHeldMoves >= 0) {
            // A loop that ends where the next one starts would make its
            // press a double click.
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            pointer.HoldPressesIn(static_cast<uint32_t>(Window()->winId()));
        }
        if (eRest != OnTheStart) {
            pointer.MoveTo(Viewport()->mapToGlobal(vPoints.front()));
        }
        std::vector<QPoint> vOnScreen;
        for (const QPoint& p : vPoints) {
            vOnScreen.push_back(Viewport()->mapToGlobal(p));
        }
        ASSERT_TRUE(pointer.DragThrough(vOnScreen, nHeldMoves)) << "the press was not held";
        QTRY_VERIFY_WITH_TIMEOUT(bEnded, 60000);
        Settle();
    }

    // Where each face's centre shows, for the faces turned to the camera (the
    // view stays as it was turned); made once for the checks of the loops.
    struct ShownFaces
    {
        std::vector<unsigned> vFront;
        std::vector<QPointF> vCentres;
        std::vector<char> vTurnedAway;
    };
    const ShownFaces& Shown()
    {
        if (m_Shown.vTurnedAway.empty()) {
            const V3 vEye = Camera().GetEye();
            const xgm::VFTriangleMesh& mesh = Mesh();
            m_Shown.vTurnedAway.assign(mesh.GetMaxTriangleID(), 0);
            for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
                V3 v[3];
                mesh.GetTriVertices(*it, v);
                const V3 m = (v[0] + v[1] + v[2]) / 3.0f;
                if ((v[1] - v[0]).Cross(v[2] - v[0]).Dot(vEye - m) > 0.0f) {
                    m_Shown.vFront.push_back(*it);
                    m_Shown.vCentres.push_back(InView(m));
                } else {
                    m_Shown.vTurnedAway[*it] = 1;
                }
            }
        }
        return m_Shown;
    }

    // Checks the selection against the loop as drawn (view pixels): every
    // face turned to the camera whose centre shows inside it farther than
    // the band from its sides is selected; none whose centre shows outside
    // it farther than that, nor any turned away, is.
    // Only the faces that pass bShows count where it is given (on a model
    // that is not convex, those that no nearer part hides).
    void ExpectSelectionIsInsideOf(const std::vector<QPointF>& vLoop, double fBand,
                                   const std::function<bool(unsigned)>& bShows = nullptr)
    {
        const ShownFaces& shown = Shown();
        std::vector<char> vSelected(shown.vTurnedAway.size(), 0);
        size_t nStray = 0;
        for (unsigned t : Tool()->GetSelectedTriangles()) {
            vSelected[t] = 1;
            nStray += shown.vTurnedAway[t];
        }
        EXPECT_EQ(nStray, 0u) << nStray << " faces turned away from the camera are selected";
        QRectF bounds;
        for (const QPointF& p : vLoop) {
            bounds = bounds.united(QRectF(p, QSizeF(1e-3, 1e-3)));
        }
        bounds.adjust(-fBand, -fBand, fBand, fBand);
        size_t nInside = 0, nMissed = 0;
        nStray = 0;
        unsigned nFirstMissed = 0, nFirstStray = 0;
        for (size_t k = 0; k < shown.vFront.size(); ++k) {
            const unsigned t = shown.vFront[k];
            const QPointF& p = shown.vCentres[k];
            if (bShows && !bShows(t)) {
                continue;
            }
            const bool bNear = bounds.contains(p) && DistanceToSides(vLoop, p) <= fBand;
            const bool bInside = !bNear && bounds.contains(p) && PolygonHolds(vLoop, p);
            nInside += bInside ? 1 : 0;
            if (bInside && !vSelected[t] && nMissed++ == 0) {
                nFirstMissed = t;
            }
            if (!bNear && !bInside && vSelected[t] && nStray++ == 0) {
                nFirstStray = t;
            }
        }
        EXPECT_GT(nInside, 0u);
        EXPECT_EQ(nMissed, 0u) << nMissed << " of the " << nInside << " faces inside the loop are not selected (face "
                               << nFirstMissed << ")";
        EXPECT_EQ(nStray, 0u) << nStray << " faces outside the loop are selected (face " << nFirstStray << ")";
    }

    // What of a loop the renderer still draws: the surface curve and its
    // stroke, and a lasso's outline.
    size_t LoopPointsDrawn() const
    {
        const xgm::SurfaceAreaSelection* pSelection = Tool()->GetSelection();
        return Tool()->GetLassoPoints().size() + pSelection->GetCurve().size() + pSelection->GetStroke().size();
    }
    // Pixels of the frame, in a band along the circle, in the colours the
    // curves and the lasso are drawn in (the closed curve's near black, the
    // open curve's and the lasso's red, the stroke's green).
    size_t CurvePixelsAlong(const QPoint& c, double r)
    {
        const std::vector<unsigned char> vFrame = ReadViewFrame(true);
        const QGLWidget* pWidget = Window()->GetGraphicsView()->GetGLWidget();
        const int w = pWidget->width(), h = pWidget->height();
        const int vColours[3][3] = {{20, 20, 20}, {212, 18, 18}, {36, 230, 36}};
        size_t n = 0;
        for (int k = 0; k < 720; ++k) {
            for (double dr : {-2.0, 0.0, 2.0}) {
                const double a = 2.0 * kPi * k / 720.0;
                const int x = static_cast<int>(std::lround(c.x() + (r + dr) * std::cos(a)));
                const int y = static_cast<int>(std::lround(c.y() + (r + dr) * std::sin(a)));
                if (x < 0 || y < 0 || x >= w || y >= h) {
                    continue;
                }
                const unsigned char* pPixel = &vFrame[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
                for (const auto& rgb : vColours) {
                    if (std::abs(pPixel[0] - rgb[0]) <= 6 && std::abs(pPixel[1] - rgb[1]) <= 6 &&
                        std::abs(pPixel[2] - rgb[2]) <= 6) {
                        ++n;
                    }
                }
            }
        }
        return n;
    }
    // The text of the tip box over the view; empty when none shows.
    static std::string TipShown()
    {
        fc::QToolTip* pTip = UI()->GetToolTip();
        if (pTip == nullptr || !pTip->isVisible()) {
            return std::string();
        }
        std::string sText;
        for (QLabel* pLabel : pTip->findChildren<QLabel*>()) {
            sText += pLabel->text().toStdString();
        }
        return sText;
    }

    // The tip shown fits its box: its text, laid out by word wrap in the
    // label's font on the label's width (as the label lays it out, and as
    // the font's metrics wrap it), is no taller than the label, which lies
    // inside the box.
    static void ExpectTipFitsItsBox()
    {
        fc::QToolTip* pTip = UI()->GetToolTip();
        ASSERT_TRUE(pTip != nullptr && pTip->isVisible()) << "no tip shows";
        const QList<QLabel*> vLabels = pTip->findChildren<QLabel*>();
        ASSERT_EQ(vLabels.size(), 1);
        const QLabel* pLabel = vLabels.front();
        const QRect box = pTip->rect();
        const QRect label(pLabel->mapTo(pTip, QPoint(0, 0)), pLabel->size());
        EXPECT_TRUE(box.contains(label)) << "the label (" << label.width() << " x " << label.height() << ") leaves the "
                                         << box.width() << " x " << box.height() << " box";
        const QRect text = pLabel->contentsRect();
        const int nWrapped = QFontMetrics(pLabel->font())
                                 .boundingRect(QRect(0, 0, text.width(), 100000), Qt::TextWordWrap, pLabel->text())
                                 .height();
        const int nLaidOut = pLabel->heightForWidth(pLabel->width());
        EXPECT_LE(std::max(nWrapped, nLaidOut), text.height())
            << "\"" << pLabel->text().toStdString() << "\" needs " << std::max(nWrapped, nLaidOut) << " pixels of "
            << text.width() << " wide lines; its " << box.width() << " x " << box.height() << " box shows "
            << text.height();
    }

    // The loop about each place in turn, with nothing selected before it:
    // each selects the faces that show inside it (within a fifth of their
    // count) and leaves nothing of itself drawn; undone, nothing is selected.
    void LoopsSelectTheirInside(const std::vector<QPoint>& vPlaces)
    {
        for (const QPoint& c : vPlaces) {
            SCOPED_TRACE("loop about (" + std::to_string(c.x()) + ", " + std::to_string(c.y()) + ")");
            ASSERT_FALSE(Tool()->HasSelection());
            const size_t nInside = FacesShownInside(c, kLoopRadius).size();
            DrawLoop(Circle(c, kLoopRadius));
            const size_t nSelected = Tool()->GetSelectedTriangles().size();
            EXPECT_NEAR(static_cast<double>(nSelected), static_cast<double>(nInside), 0.2 * nInside)
                << nSelected << " faces selected, " << nInside << " show inside the loop";
            EXPECT_EQ(LoopPointsDrawn(), 0u);
            EXPECT_EQ(CurvePixelsAlong(c, kLoopRadius), 0u);
            if (Tool()->HasSelection()) {
                QTest::keySequence(Window(), QKeySequence::Undo);
                ASSERT_FALSE(Tool()->HasSelection());
            }
            EXPECT_EQ(LoopPointsDrawn(), 0u);
        }
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::MeshSO> m_pObject;
    ShownFaces m_Shown;
};

// The user's path on the 2M-triangle sphere: a closed curve with a kink at
// its start stayed drawn and nothing was selected, in three places.
TEST_F(FaceSelectionLoopWindowTest, LoopsOnADenseSphereSelectTheirInsideAndLeaveNothingDrawn)
{
    REQUIRE_DISPLAY();
    OpenAndTurn(DenseSphereFile());
    LoopsSelectTheirInside(PlacesOnTheSphere());
}

TEST_F(FaceSelectionLoopWindowTest, LoopsOnA20kSphereSelectTheirInsideAndLeaveNothingDrawn)
{
    REQUIRE_DISPLAY();
    OpenAndTurn(Sphere20kFile());
    LoopsSelectTheirInside(PlacesOnTheSphere());
}

// Every face a loop crosses on a coarse box is one the loop lies on; those
// whose centres it encloses are selected.
TEST_F(FaceSelectionLoopWindowTest, LoopsOnACoarseBoxFaceSelectTheFacesTheyEnclose)
{
    REQUIRE_DISPLAY();
    OpenAndTurn(CoarseBoxFile());
    const std::vector<QPoint> vPlaces = PlacesOnOneSide(3, true);
    ASSERT_FALSE(vPlaces.empty());
    LoopsSelectTheirInside(vPlaces);
}

// The second loop of a try, with the first one's faces selected, is a lasso:
// it replaces the selection with its inside, and neither loop stays drawn.
TEST_F(FaceSelectionLoopWindowTest, ASecondLoopReplacesTheSelectionAndNeitherLoopStaysDrawn)
{
    REQUIRE_DISPLAY();
    OpenAndTurn(Sphere20kFile());
    std::vector<QPoint> vPlaces = PlacesOnTheSphere();
    vPlaces.erase(vPlaces.begin());
    const QPoint d = vPlaces[1] - vPlaces[0];
    ASSERT_GT(std::hypot(d.x(), d.y()), 2.0 * kLoopRadius + 20.0) << "the loops lie apart";

    DrawLoop(Circle(vPlaces[0], kLoopRadius));
    const Triangles first = Tool()->GetSelectedTriangles();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(LoopPointsDrawn(), 0u);
    EXPECT_EQ(CurvePixelsAlong(vPlaces[0], kLoopRadius), 0u);

    DrawLoop(Circle(vPlaces[1], kLoopRadius));
    const Triangles second = Tool()->GetSelectedTriangles();
    for (unsigned t : FacesShownInside(vPlaces[1], kLoopRadius)) {
        EXPECT_EQ(second.count(t), 1u) << "face " << t << " shows inside the second loop";
    }
    for (unsigned t : first) {
        EXPECT_EQ(second.count(t), 0u) << "face " << t << " of the first loop stays selected";
    }
    EXPECT_EQ(LoopPointsDrawn(), 0u);
    EXPECT_EQ(CurvePixelsAlong(vPlaces[0], kLoopRadius), 0u);
    EXPECT_EQ(CurvePixelsAlong(vPlaces[1], kLoopRadius), 0u);
}

// A hand seldom ends a loop on its press point: one whose ends stay apart
// closes and selects its inside, or leaves nothing drawn and says why;
// never a curve on screen with nothing selected.
TEST_F(FaceSelectionLoopWindowTest, ALoopWhoseEndsStayApartSelectsOrSaysWhy)
{
    REQUIRE_DISPLAY();
    OpenAndTurn(Sphere20kFile());
    const std::vector<QPoint> vPlaces = PlacesOnTheSphere();
    const double vGaps[] = {30.0, 60.0};
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE("ends " + std::to_string(static_cast<int>(vGaps[k])) + " pixels apart");
        ASSERT_FALSE(Tool()->HasSelection());
        const QPoint c = vPlaces[k];
        const size_t nInside = FacesShownInside(c, kLoopRadius).size();
        DrawLoop(Circle(c, kLoopRadius, vGaps[k]));
        const size_t nSelected = Tool()->GetSelectedTriangles().size();
        if (nSelected == 0) {
            EXPECT_NE(TipShown(), "") << "nothing selected, and the user is not told why";
            ExpectTipFitsItsBox();
        } else {
            EXPECT_NEAR(static_cast<double>(nSelected), static_cast<double>(nInside), 0.2 * nInside);
        }
        EXPECT_EQ(LoopPointsDrawn(), 0u);
        EXPECT_EQ(CurvePixelsAlong(c, kLoopRadius), 0u);
        if (Tool()->HasSelection()) {
            QTest::keySequence(Window(), QKeySequence::Undo);
        }
    }
}

// A loop inside one large face of a coarse box, round none of its faces'
// centres, selects nothing: it leaves nothing drawn and the tip says why.
TEST_F(FaceSelectionLoopWindowTest, ALoopRoundNoFaceOfACoarseBoxSaysWhyItSelectsNothing)
{
    REQUIRE_DISPLAY();
    OpenAndTurn(CoarseBoxFile());
    const std::vector<QPoint> vPlaces = PlacesOnOneSide(1, false);
    ASSERT_EQ(vPlaces.size(), 1u);
    DrawLoop(Circle(vPlaces[0], kLoopRadius));
    EXPECT_FALSE(Tool()->HasSelection());
    EXPECT_EQ(LoopPointsDrawn(), 0u);
    EXPECT_EQ(CurvePixelsAlong(vPlaces[0], kLoopRadius), 0u);
    EXPECT_NE(TipShown().find("encloses no faces"), std::string::npos) << TipShown();
    EXPECT_NE(TipShown().find("large faces"), std::string::npos) << TipShown();
    ExpectTipFitsItsBox();
}

// A loop that selects takes down the tip an earlier loop left: round no face
// of a coarse box, then round one of its faces, the tip that said the first
// loop encloses no faces does not stay over the second loop's selection.
TEST_F(FaceSelectionLoopWindowTest, ALoopThatSelectsTakesDownTheTipOfTheLoopBefore)
{
    REQUIRE_DISPLAY();
    OpenAndTurn(CoarseBoxFile());
    const std::vector<QPoint> vRoundNone = PlacesOnOneSide(1, false);
    const std::vector<QPoint> vRoundFaces = PlacesOnOneSide(1, true);
    ASSERT_EQ(vRoundNone.size(), 1u);
    ASSERT_EQ(vRoundFaces.size(), 1u);
    DrawLoop(Circle(vRoundNone[0], kLoopRadius));
    ASSERT_FALSE(Tool()->HasSelection());
    ASSERT_NE(TipShown().find("encloses no faces"), std::string::npos) << TipShown();
    DrawLoop(Circle(vRoundFaces[0], kLoopRadius));
    ASSERT_TRUE(Tool()->HasSelection());
    EXPECT_EQ(TipShown(), "");
}

// The band along a loop's sides that the checks of its inside leave out: the
// wall of triangles the curve is traced into and the smoothing of the
// selection's border; a face of the 2M sphere shows about two pixels wide.
const double kBand = 6.0;

// The bumpy torus of 200k triangles (500 x 200 cells about its axis and its
// tube), as the user's file holds it.
QString BumpyTorusFile()
{
    static const QString s_sPath = [] {
        xgm::VFTriangleMesh mesh;
        usermodels::AddBumpyTorus(mesh, 500, 200);
        return WriteModel(mesh, "bumpy_torus_200k.stl");
    }();
    return s_sPath;
}

// A loop round the torus's tube, a 48-move circle of 110 pixels about the
// front of the tube that runs off the model, selects nothing and says so,
// in the view as the file opens (it runs off below the tube and across the
// hole onto the far side) and in a level view (off above the tube and below
// it); neither leaves a curve drawn. A loop of 30 pixels on the tube's front
// selects the faces inside it in both views.
TEST_F(FaceSelectionLoopWindowTest, ALoopRoundATorusTubeSelectsNothingAndOneOnItsFrontSelectsItsInside)
{
    REQUIRE_DISPLAY();
    OpenInStartView(BumpyTorusFile());
    for (const bool bLevel : {false, true}) {
        SCOPED_TRACE(bLevel ? "level view" : "the view as the file opens");
        if (bLevel) {
            // A right drag up on the background tilts the view until it looks
            // along the torus's plane.
            const QPoint from(1300, 250);
            ASSERT_FALSE(HitsModel(from));
            QTest::mousePress(Viewport(), Qt::RightButton, Qt::NoModifier, from);
            for (int k = 1; k <= 200 && std::fabs(Camera().GetZAxis()[1]) > 0.01f; ++k) {
                Move(from - QPoint(0, k), Qt::RightButton);
            }
            QTest::mouseRelease(Viewport(), Qt::RightButton, Qt::NoModifier, from);
            Draw();
            ASSERT_LE(std::fabs(Camera().GetZAxis()[1]), 0.01f) << "the view is level";
            m_Shown = ShownFaces();
        }
        // The front of the tube: the point of the circle through the tube's
        // middle (the torus's axis is the thinnest side of its box) nearest
        // the eye.
        const auto box = Mesh().GetBounds();
        const V3 vCentre = V3(box.Min[0] + box.Max[0], box.Min[1] + box.Max[1], box.Min[2] + box.Max[2]) * 0.5f;
        V3 vToEye = Camera().GetEye() - vCentre;
        vToEye[1] = 0.0f;
        vToEye.Normalize();
        ASSERT_LT(box.Max[1] - box.Min[1], 0.5f * (box.Max[0] - box.Min[0])) << "the torus lies about the up axis";
        const float fMiddle = 0.5f * (box.Max[0] - box.Min[0]) * 20.0f / 26.0f;
        const QPoint c = InView(vCentre + vToEye * fMiddle).toPoint();
        ASSERT_TRUE(HitsModel(c));

        const std::vector<QPoint> vRound = Ring(c, 110.0, 48);
        const size_t nOff = static_cast<size_t>(
            std::count_if(vRound.begin(), vRound.end(), [this](const QPoint& p) { return !HitsModel(p); }));
        ASSERT_GT(nOff, 0u) << "the loop runs off the model";
        DrawLoop(vRound);
        EXPECT_EQ(Tool()->GetSurfaceCurveOutcome(), FaceSelectionTool::CurveSelectedNone);
        EXPECT_FALSE(Tool()->HasSelection()) << Tool()->GetSelectedTriangles().size() << " faces selected";
        EXPECT_NE(TipShown().find("encloses no faces"), std::string::npos) << TipShown();
        ExpectTipFitsItsBox();
        EXPECT_EQ(LoopPointsDrawn(), 0u);
        if (Tool()->HasSelection()) {
            QTest::keySequence(Window(), QKeySequence::Undo);
            ASSERT_FALSE(Tool()->HasSelection());
        }

        const std::vector<QPoint> vSmall = Ring(c, 30.0, 48);
        for (const QPoint& p : vSmall) {
            ASSERT_TRUE(HitsModel(p)) << "the small loop lies on the tube";
        }
        DrawLoop(vSmall);
        EXPECT_EQ(Tool()->GetSurfaceCurveOutcome(), FaceSelectionTool::CurveSelected) << TipShown();
        // Behind the front of the tube the far side of the torus shows its
        // faces to the camera too, hidden: only the near half counts.
        const auto bNearHalf = [&](unsigned t) { return (Mesh().GetTriCentroid(t) - vCentre).Dot(vToEye) > 0.0f; };
        ExpectSelectionIsInsideOf(std::vector<QPointF>(vSmall.begin(), vSmall.end() - 1), kBand, bNearHalf);
        for (unsigned t : Tool()->GetSelectedTriangles()) {
            ASSERT_TRUE(bNearHalf(t)) << "face " << t << " of the far side is selected";
        }
        EXPECT_EQ(LoopPointsDrawn(), 0u);
        if (Tool()->HasSelection()) {
            QTest::keySequence(Window(), QKeySequence::Undo);
            ASSERT_FALSE(Tool()->HasSelection());
        }
    }
}

// A hand's loop often passes through where it began and runs on. On the 2M
// sphere, in three places, a loop round the circle that runs on along it for
// 12 moves (its end 106 pixels beyond its start, just past the share of its
// length across which a loop closes), and one that starts inside, runs out
// across the circle, goes round and crosses its own start to run on inside:
// each closes where it crosses its start and selects the inside of the loop
// up to there, and nothing of it stays drawn.
TEST_F(FaceSelectionLoopWindowTest, ALoopThatRunsOnPastItsStartClosesWhereItCrossesIt)
{
    REQUIRE_DISPLAY();
    OpenAndTurn(DenseSphereFile());
    struct Case
    {
        const char* pName;
        std::function<std::vector<QPoint>(const QPoint&)> stroke;
    };
    const Case cases[] = {
        {"round the circle and on along it for 12 moves",
         [](const QPoint& c) { return Ring(c, kLoopRadius, kLoopMoves, 12); }},
        {"out across the circle, round, and on inside across its start",
         [](const QPoint& c) { return LoopAcrossItsLeadIn(c, kLoopRadius); }},
    };
    for (const Case& loop : cases) {
        for (const QPoint& c : PlacesOnTheSphere()) {
            SCOPED_TRACE(std::string(loop.pName) + " about (" + std::to_string(c.x()) + ", " + std::to_string(c.y()) +
                         ")");
            ASSERT_FALSE(Tool()->HasSelection());
            const std::vector<QPoint> vStroke = loop.stroke(c);
            DrawLoop(vStroke);
            EXPECT_EQ(Tool()->GetSurfaceCurveOutcome(), FaceSelectionTool::CurveSelected) << TipShown();
            ExpectSelectionIsInsideOf(LoopUpToCrossing(vStroke), kBand);
            EXPECT_EQ(LoopPointsDrawn(), 0u);
            if (Tool()->HasSelection()) {
                QTest::keySequence(Window(), QKeySequence::Undo);
                ASSERT_FALSE(Tool()->HasSelection());
            } else {
                // Left open: start the next loop afresh.
                Tool()->GetSelection()->ClearCurve();
            }
        }
    }
}

// A loop drawn in 8 quick moves: the window system reads the press and the
// moves together. Each octagon, in three places on the 2M sphere, keeps all
// its corners and selects the faces inside it, and no tip says it encloses
// none; half of one stays drawn with all its corners, and the tip says its
// ends do not meet.
TEST_F(FaceSelectionLoopWindowTest, ALoopOfAFewFastMovesKeepsItsFirstCornersAndSelectsItsInside)
{
    REQUIRE_DISPLAY();
    OpenAndTurn(DenseSphereFile());
    const std::vector<QPoint> vPlaces = PlacesOnTheSphere();
    for (const QPoint& c : vPlaces) {
        SCOPED_TRACE("octagon about (" + std::to_string(c.x()) + ", " + std::to_string(c.y()) + ")");
        ASSERT_FALSE(Tool()->HasSelection());
        const std::vector<QPoint> vStroke = Ring(c, kLoopRadius, 8);
        DrawLoopFast(vStroke);
        EXPECT_EQ(Tool()->GetSurfaceCurveOutcome(), FaceSelectionTool::CurveSelected) << TipShown();
        EXPECT_EQ(TipShown().find("encloses no faces"), std::string::npos) << TipShown();
        ExpectSelectionIsInsideOf(std::vector<QPointF>(vStroke.begin(), vStroke.end() - 1), kBand);
        EXPECT_EQ(LoopPointsDrawn(), 0u);
        if (Tool()->HasSelection()) {
            QTest::keySequence(Window(), QKeySequence::Undo);
            ASSERT_FALSE(Tool()->HasSelection());
        }
        Tool()->GetSelection()->ClearCurve();
    }

    std::vector<QPoint> vHalf = Ring(vPlaces[0], kLoopRadius, 8);
    vHalf.resize(5);
    DrawLoopFast(vHalf);
    EXPECT_EQ(Tool()->GetSurfaceCurveOutcome(), FaceSelectionTool::CurveOpen);
    EXPECT_FALSE(Tool()->HasSelection());
    EXPECT_EQ(Tool()->GetSelection()->GetCurve().size(), vHalf.size()) << "a corner of the stroke was lost";
    EXPECT_NE(TipShown().find("do not meet"), std::string::npos) << TipShown();
    ExpectTipFitsItsBox();
}

// A fast hand's loop often comes onto the view and presses in one burst
// that the window system reads at once: from the tool palette beside the
// view, or from another window. On a dense sphere, a loop of 8, 16 and 32
// moves round the circle, sent with the press and the release at once,
// keeps every move from the press on: it selects the faces inside the whole
// polygon, no tip says it encloses none; and half of it, left open, has the
// press and each move as the corners of its curve, in order.
TEST_F(FaceSelectionLoopWindowTest, EveryMoveOfABurstFromOffTheViewIsACornerOfTheCurve)
{
    REQUIRE_DISPLAY();
    OpenAndTurn(Sphere300kFile());
    const QPoint c = PlacesOnTheSphere().front();
    struct Case
    {
        int nMoves;
        PointerRest eRest;
    };
    const Case cases[] = {{8, OverThePalette}, {16, OverThePalette}, {32, OverThePalette}, {8, OffTheWindow}};
    for (const Case& loop : cases) {
        SCOPED_TRACE(std::to_string(loop.nMoves) + " moves, the pointer " + Name(loop.eRest));
        ASSERT_FALSE(Tool()->HasSelection());
        const std::vector<QPoint> vStroke = Ring(c, kLoopRadius, loop.nMoves);
        DrawLoopFast(vStroke, loop.eRest);
        EXPECT_EQ(Tool()->GetSurfaceCurveOutcome(), FaceSelectionTool::CurveSelected) << TipShown();
        EXPECT_EQ(TipShown().find("encloses no faces"), std::string::npos) << TipShown();
        ExpectSelectionIsInsideOf(std::vector<QPointF>(vStroke.begin(), vStroke.end() - 1), kBand);
        if (Tool()->HasSelection()) {
            QTest::keySequence(Window(), QKeySequence::Undo);
            ASSERT_FALSE(Tool()->HasSelection());
        }
        Tool()->GetSelection()->ClearCurve();

        std::vector<QPoint> vHalf = vStroke;
        vHalf.resize(static_cast<size_t>(loop.nMoves / 2 + 1));
        DrawLoopFast(vHalf, loop.eRest);
        EXPECT_EQ(Tool()->GetSurfaceCurveOutcome(), FaceSelectionTool::CurveOpen);
        fc::test::ExpectCornersOnThePath(Camera(), Tool()->GetSelection()->GetCurve(), vHalf);
        Tool()->GetSelection()->ClearCurve();
    }
}

// A tube as CAD programs export a pipe: 32 sides, no caps, 30 long and 10
// across, lying along the X axis.
QString OpenTubeFile()
{
    static const QString s_sPath = [] {
        xgm::VFTriangleMesh mesh;
        usermodels::AddOpenTube(mesh, 5.0f, 30.0f, 32, 8, -15.0f);
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            V3 p;
            mesh.GetVertex(*it, p);
            mesh.SetVertex(*it, V3(p.Z(), p.X(), p.Y()));
        }
        return WriteModel(mesh, "open_tube_32.stl");
    }();
    return s_sPath;
}

// A loop drawn across an open tube seen from its side, running off the model
// above it and below it, selects nothing: its two arcs on the tube do not
// divide the tube's surface. The tip says so, naming no handle (the tube
// has none) nor large faces, and fits its box.
TEST_F(FaceSelectionLoopWindowTest, ALoopAcrossAnOpenTubeSaysTheCurveDoesNotDivideTheSurface)
{
    REQUIRE_DISPLAY();
    OpenInStartView(OpenTubeFile());
    // The tube's middle and its ends as the view shows them; across the tube
    // on the screen, the pointer leaves it nAcross pixels from the middle.
    const auto box = Mesh().GetBounds();
    const V3 vMiddle = V3(box.Min[0] + box.Max[0], box.Min[1] + box.Max[1], box.Min[2] + box.Max[2]) * 0.5f;
    int nLong = 0;
    for (int k = 1; k < 3; ++k) {
        nLong = box.Max[k] - box.Min[k] > box.Max[nLong] - box.Min[nLong] ? k : nLong;
    }
    V3 vHalf(0, 0, 0);
    vHalf[nLong] = 0.5f * (box.Max[nLong] - box.Min[nLong]);
    const QPointF a = InView(vMiddle - vHalf), b = InView(vMiddle + vHalf);
    const QPointF axis = (b - a) / std::hypot((b - a).x(), (b - a).y());
    const QPoint c = ((a + b) / 2.0).toPoint();
    ASSERT_TRUE(HitsModel(c));
    const auto across = [&](int n) {
        return c + QPoint(static_cast<int>(std::lround(-axis.y() * n)), static_cast<int>(std::lround(axis.x() * n)));
    };
    int nAcross = 0;
    while (nAcross < 1000 && HitsModel(across(nAcross))) {
        ++nAcross;
    }
    const double fRadius = 1.6 * nAcross;
    ASSERT_GT(nAcross, 10);
    ASSERT_LT(fRadius, 0.4 * std::hypot((b - a).x(), (b - a).y())) << "the loop stays off the tube's ends";
    const std::vector<QPoint> vLoop = Ring(c, fRadius, 48);
    ASSERT_GT(std::count_if(vLoop.begin(), vLoop.end(), [this](const QPoint& p) { return !HitsModel(p); }), 0)
        << "the loop runs off the tube";
    DrawLoop(vLoop);
    EXPECT_EQ(Tool()->GetSurfaceCurveOutcome(), FaceSelectionTool::CurveSelectedNone);
    EXPECT_FALSE(Tool()->HasSelection()) << Tool()->GetSelectedTriangles().size() << " faces selected";
    EXPECT_EQ(LoopPointsDrawn(), 0u);
    const std::string sTip = TipShown();
    EXPECT_NE(sTip.find("does not divide the surface"), std::string::npos) << sTip;
    EXPECT_EQ(sTip.find("handle"), std::string::npos) << sTip;
    EXPECT_EQ(sTip.find("large faces"), std::string::npos) << sTip;
    ExpectTipFitsItsBox();
}

// A window manager that raises and focuses the window it is pressed in
// takes the press first and holds the pointer meanwhile; the server queues
// the moves that follow and merges each into the one before, so a fast
// loop's first moves came as one move at the last of them (the loop closed
// along a chord), or, all of the burst held, as none at all (the loop's
// last move is back at its press): nothing was selected and no tip shown.
// However many of the moves of a burst are held, the loop keeps every one:
// it selects the faces inside the whole polygon, and half of it, left open,
// has the press and each move as the corners of its curve.
TEST_F(FaceSelectionLoopWindowTest, MovesHeldBackWithThePressAreCornersOfTheCurve)
{
    REQUIRE_DISPLAY();
    OpenAndTurn(Sphere300kFile());
    const QPoint c = PlacesOnTheSphere().front();
    struct Case
    {
        int nMoves;
        int nHeld;
        PointerRest eRest;
    };
    const Case cases[] = {{8, 8, OnTheStart},     {8, 1, OnTheStart},   {8, 2, OnTheStart},
                          {8, 5, OverThePalette}, {16, 16, OnTheStart}, {16, 7, OffTheWindow}};
    for (const Case& loop : cases) {
        SCOPED_TRACE(std::to_string(loop.nMoves) + " moves, " + std::to_string(loop.nHeld) +
                     " of them held with the press, the pointer " + Name(loop.eRest));
        ASSERT_FALSE(Tool()->HasSelection());
        const std::vector<QPoint> vStroke = Ring(c, kLoopRadius, loop.nMoves);
        DrawLoopFast(vStroke, loop.eRest, loop.nHeld);
        EXPECT_EQ(Tool()->GetSurfaceCurveOutcome(), FaceSelectionTool::CurveSelected) << TipShown();
        ExpectSelectionIsInsideOf(std::vector<QPointF>(vStroke.begin(), vStroke.end() - 1), kBand);
        if (Tool()->HasSelection()) {
            QTest::keySequence(Window(), QKeySequence::Undo);
            ASSERT_FALSE(Tool()->HasSelection());
        }
        Tool()->GetSelection()->ClearCurve();

        std::vector<QPoint> vHalf = vStroke;
        vHalf.resize(static_cast<size_t>(loop.nMoves / 2 + 1));
        DrawLoopFast(vHalf, loop.eRest, std::min(loop.nHeld, loop.nMoves / 2));
        EXPECT_EQ(Tool()->GetSurfaceCurveOutcome(), FaceSelectionTool::CurveOpen);
        fc::test::ExpectCornersOnThePath(Camera(), Tool()->GetSelection()->GetCurve(), vHalf);
        Tool()->GetSelection()->ClearCurve();
    }
}

}  // namespace
