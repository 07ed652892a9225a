// The freehand lasso in the shown main window, drawn as a user draws it: S on
// a dense sphere or a coarse CAD box, a press off the model and a hand-drawn
// loop of pointer moves. The lasso selects exactly the triangles that have a
// vertex whose projection lies inside the loop drawn (closed from its last
// point back to its first), in either direction, and nothing elsewhere.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGLWidget>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "CurveCornersTestUtil.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "UserModelMeshes.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "spatial/ViewFrustum.h"

namespace {

using fc::FaceSelectionTool;
using Triangles = std::set<unsigned>;
using V3 = Wm4::Vector3f;

// Whether the closed loop holds the point (crossings of a ray to +x).
bool LoopHolds(const std::vector<QPoint>& vLoop, float x, float y)
{
    // Flips at each edge crossed to the right of the point, so an odd number of crossings means
    // inside, whichever way the loop was drawn.
    bool bInside = false;
    // Starting j at the last point makes the first edge tested the one that closes the loop. With
    // an empty loop the body never runs and the answer is false.
    for (size_t i = 0, j = vLoop.size() - 1; i < vLoop.size(); j = i++) {
        const float xi = static_cast<float>(vLoop[i].x()), yi = static_cast<float>(vLoop[i].y());
        const float xj = static_cast<float>(vLoop[j].x()), yj = static_cast<float>(vLoop[j].y());
        // The first comparison skips horizontal edges, so yj - yi is never zero in the division,
        // and a corner level with the point is not counted twice. For a square from (0, 0) to (10,
        // 10) and the point (5, 5), the side at x = 10 counts and the one at x = 0 does not: one
        // crossing, inside.
        if ((yi > y) != (yj > y) && x < xi + (y - yi) * (xj - xi) / (yj - yi)) {
            bInside = !bInside;
        }
    }
    return bInside;
}

// The pointer's path along the corners, a sample every 3 px, with the small
// sideways tremble of a hand (up to fTremble px, rounded to pixels as the
// pointer reports them).
std::vector<QPoint> HandDrawn(const std::vector<QPointF>& vCorners, float fTremble)
{
    std::vector<QPoint> vPath;
    int nSample = 0;
    for (size_t k = 0; k + 1 < vCorners.size(); ++k) {
        const QPointF a = vCorners[k], b = vCorners[k + 1];
        const double fLength = std::hypot(b.x() - a.x(), b.y() - a.y());
        // At least one step, so that a side shorter than 3 px still gives its starting corner. A
        // side of 10 px gives 3 steps, at t = 0, 1/3 and 2/3.
        const int nSteps = std::max(1, static_cast<int>(fLength / 3.0));
        // Unit vector across the side, along which the tremble is applied. It divides by the
        // side's length, so neighbouring corners must differ.
        const QPointF normal(-(b.y() - a.y()) / fLength, (b.x() - a.x()) / fLength);
        // The end of a side is left to the next one, which starts there. The very last corner is
        // therefore not a sample: the path stops one step short of it. nSample runs on across
        // corners, so the tremble does not restart at each.
        for (int i = 0; i < nSteps; ++i, ++nSample) {
            const double t = static_cast<double>(i) / nSteps;
            // A fixed formula and not a random number, so every run draws the same path. Both
            // factors stay within 1, which bounds the offset by fTremble, and it is 0 for the
            // first sample, so the path begins on the first corner.
            const double fOff = fTremble * std::sin(0.9 * nSample) * std::cos(0.23 * nSample);
            const QPointF p = a + (b - a) * t + normal * fOff;
            const QPoint q = p.toPoint();
            // Measured from the last point kept, so small steps add up until one is far enough.
            // After rounding, a shift of (1, 1) is dropped and one of (2, 1) is kept.
            if (vPath.empty() || (q - vPath.back()).manhattanLength() > 2) {
                vPath.push_back(q);
            }
        }
    }
    return vPath;
}

// Fixture for the lasso tests. Prepare must run first, since it fills the members that the
// projection, the drawing and the checks rely on. CheckLoops then draws each loop with DrawLasso
// and compares the tool's selection with what TouchingTheLoop works out on its own from the mesh
// and the camera.
class FreehandLassoWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        // The window or its view may not exist if a test ended early. Otherwise the GL context is
        // made current first, so that GL objects released by the base teardown are freed in it.
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    // Shows the window, puts the mesh in the scene as the sole selected object, sets the camera
    // and starts the selection tool with S. It returns void because the ASSERT macros leave a
    // function with a plain return.
    void Prepare(xgm::VFTriangleMesh* pMesh)
    {
        fc::MainWindow* pWindow = Window();
        pWindow->InitializeUI(false);
        pWindow->BuildFullMenuBar();
        ShowAndActivate();
        pWindow->resize(800, 600);
        fc::UIManager::GetInstance()->RegisterStandardToolPanels();
        fc::UIManager::GetInstance()->EnableUI();
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pObject = std::make_shared<fc::MeshSO>();
        m_pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
        const std::shared_ptr<fc::Scene> pScene = m_pContext->GetScene();
        pScene->AddSceneObject(m_pObject, false);
        pScene->ClearSelection();
        pScene->SelectObject(m_pObject, false, false);
        pWindow->GetGraphicsViewScene()->SetCameraLookAt(V3(0.3f, 0.2f, 4), V3(0, 0, 0), V3(0, 1, 0));
        m_pContext->GetActionHistory()->PushInteractionGuard();
        // A frame is painted with the new object and camera before the key is sent.
        Draw();
        QTest::keyClick(Window(), Qt::Key_S);
        ASSERT_NE(Selection(), nullptr);
        Draw();
    }

    // Looks the tool up anew on each call, so a tool change during a lasso shows up as null
    // instead of leaving an old pointer in use.
    std::shared_ptr<FaceSelectionTool> Selection() const
    {
        return std::dynamic_pointer_cast<FaceSelectionTool>(m_pManager->GetActiveTool());
    }
    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    void Draw() { Viewport()->repaint(); }

    // Where a point shows in the view, as the lassos see it; false behind the eye.
    bool ToView(const V3& p, QPointF& s) const
    {
        const xgm::Camera& camera = *m_pManager->GetCamera();
        V3 vDirection = camera.GetZAxis();
        vDirection.Normalize();
        // The camera's z axis serves as the viewing direction. A point level with the eye still
        // counts as in front, and s is left untouched when the answer is false.
        if ((p - camera.GetEye()).Dot(vDirection) < 0.0f) {
            return false;
        }
        s = fc::test::ShownInView(camera, p);
        return true;
    }

    // The press, the moves with the button held (a frame after every tenth),
    // the release on the last point.
    void DrawLasso(const std::vector<QPoint>& vPath)
    {
        // The path must hold at least one point. Its first is used up by the press, so the moves
        // start at index 1.
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, vPath.front());
        for (size_t k = 1; k < vPath.size(); ++k) {
            QMouseEvent move(QEvent::MouseMove, vPath[k], Viewport()->mapToGlobal(vPath[k]), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Viewport(), &move);
            if (k % 10 == 0) {
                Draw();
            }
        }
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, vPath.back());
        Draw();
    }

    // The triangles with a vertex in front of the eye whose projection the
    // closed loop holds.
    Triangles TouchingTheLoop(const std::vector<QPoint>& vLoop) const
    {
        const xgm::VFTriangleMesh& mesh = *m_pObject->GetSurface()->GetMesh();
        Triangles expected;
        for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
            // IDs below the maximum may have gaps, so each is checked before its corners are read.
            if (!mesh.IsTriangle(t)) {
                continue;
            }
            const unsigned* pTri = mesh.GetTriangle(t);
            for (int k = 0; k < 3; ++k) {
                V3 p;
                mesh.GetVertex(pTri[k], p);
                QPointF s;
                // Neither facing nor depth is tested, so triangles on the far side of the model
                // are expected as well when a vertex of theirs projects into the loop.
                if (ToView(p, s) && LoopHolds(vLoop, static_cast<float>(s.x()), static_cast<float>(s.y()))) {
                    expected.insert(t);
                    // One vertex inside is enough.
                    break;
                }
            }
        }
        return expected;
    }

    // Draws each loop (and the same loop backwards) with nothing selected
    // and checks the selection against the loop.
    void CheckLoops(const std::vector<std::pair<std::string, std::vector<QPointF>>>& vLoops)
    {
        for (const auto& loop : vLoops) {
            for (bool bReversed : {false, true}) {
                SCOPED_TRACE(loop.first + (bReversed ? ", drawn backwards" : ""));
                std::vector<QPointF> vCorners = loop.second;
                if (bReversed) {
                    // Backwards, the press falls at the end of the listed corners, so a loop must
                    // both begin and end off the model.
                    vCorners.assign(loop.second.rbegin(), loop.second.rend());
                }
                const std::vector<QPoint> vPath = HandDrawn(vCorners, 1.6f);
                // Emptied before each drawing, so triangles from the previous loop cannot hide
                // ones that this lasso misses.
                Selection()->SetSelection({}, true, FaceSelectionTool::ReplaceSelection);
                m_pContext->GetActionHistory()->PushInteractionGuard();
                Draw();
                DrawLasso(vPath);
                ASSERT_NE(Selection(), nullptr);
                // Worked out from the pixels actually sent, tremble and rounding included, and not
                // from the ideal corners. Triangles near the edge of the loop are thus judged by
                // the same outline the tool was given.
                const Triangles expected = TouchingTheLoop(vPath);
                const Triangles selected = Selection()->GetSelectedTriangles();
                // A loop that held no vertex would let an empty selection pass, so it is rejected
                // here.
                ASSERT_FALSE(expected.empty());
                size_t nExtra = 0, nMissing = 0;
                std::string sWhere;
                for (unsigned t : selected) {
                    if (expected.count(t) == 0) {
                        QPointF s;
                        // The increment comes first, so all extra triangles are counted while at
                        // most four positions go into the message.
                        if (++nExtra <= 4 && ToView(m_pObject->GetSurface()->GetMesh()->GetTriCentroid(t), s)) {
                            sWhere += " (" + std::to_string(s.x()) + ", " + std::to_string(s.y()) + ")";
                        }
                    }
                }
                for (unsigned t : expected) {
                    nMissing += selected.count(t) == 0 ? 1 : 0;
                }
                EXPECT_EQ(nExtra, 0u) << "triangles selected with no vertex inside the loop (of " << selected.size()
                                      << "), shown at" << sWhere;
                EXPECT_EQ(nMissing, 0u) << "triangles with a vertex inside the loop left out (of "
                                        << expected.size() << ")";
            }
        }
    }

    // Null until Prepare has run.
    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::MeshSO> m_pObject;
};

TEST_F(FreehandLassoWindowTest, OnA20kSphereTheLoopTakesTheTrianglesOfTheVerticesInsideIt)
{
    REQUIRE_DISPLAY();
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = 100;
    sphere.m_nSlices = 100;
    sphere.Generate(*pMesh);
    ASSERT_GT(pMesh->GetTriangleCount(), 19000u);
    Prepare(pMesh);
    QPointF c, e;
    ASSERT_TRUE(ToView(V3(0, 0, 0), c));
    ASSERT_TRUE(ToView(V3(1, 0, 0), e));
    // The sphere's radius as it shows in the view, in pixels, measured from its projected centre
    // to the projected point on the x axis.
    const double r = e.x() - c.x();
    ASSERT_GT(r, 60.0) << "the sphere fills the middle of the view";
    // Takes positions in sphere radii from the projected centre, with y growing downwards as in
    // the view. If r were 200, at(-0.1, -0.35) would be 20 px left of the centre and 70 px above
    // it.
    const auto at = [&](double x, double y) { return QPointF(c.x() + x * r, c.y() + y * r); };
    // Each loop begins off the sphere, at its right, as a lasso must.
    const std::vector<std::pair<std::string, std::vector<QPointF>>> loops = {
        {"a box over the right half, left open at its end",
         {at(1.3, -0.35), at(-0.1, -0.35), at(-0.1, 0.45), at(1.3, 0.45), at(1.3, -0.3)}},
        {"a leaning box closed past its start",
         {at(1.25, -0.5), at(0.2, -0.45), at(0.3, 0.5), at(1.3, 0.4), at(1.28, -0.55), at(1.0, -0.52)}},
        {"a wide oval",
         [&] {
             std::vector<QPointF> v;
             // Stops at 34 of 36 steps, which is 340 degrees, and leaves the last 20 degrees to
             // the straight closing edge.
             for (int k = 0; k <= 34; ++k) {
                 const double a = 2.0 * M_PI * k / 36.0;
                 // Centred 0.45 radii to the right with a half width of 0.9, the oval starts at
                 // 1.35, off the sphere, and reaches left to -0.45. The minus sign makes it set
                 // off upwards.
                 v.push_back(at(0.45 + 0.9 * std::cos(a), -0.45 * std::sin(a)));
             }
             return v;
         }()},
        {"a narrow band along the top",
         {at(1.2, -0.6), at(-0.6, -0.62), at(-0.58, -0.5), at(1.2, -0.48)}},
    };
    CheckLoops(loops);
}

// With two large triangles to a face, a small loop around a corner must take whole triangles that
// lie mostly outside it, and must leave out those that merely pass through it without a vertex
// inside.
TEST_F(FreehandLassoWindowTest, OnACoarseBoxTheLoopTakesTheTrianglesOfTheCornersInsideIt)
{
    REQUIRE_DISPLAY();
    auto* pMesh = new xgm::VFTriangleMesh();
    usermodels::AddCoarseBox(*pMesh, V3(-1.0f, -0.5f, -0.2f), V3(1.0f, 0.5f, 0.2f));
    ASSERT_EQ(pMesh->GetTriangleCount(), 12u);
    Prepare(pMesh);
    QPointF corner, lo;
    ASSERT_TRUE(ToView(V3(1.0f, 0.5f, 0.2f), corner));
    ASSERT_TRUE(ToView(V3(-1.0f, -0.5f, 0.2f), lo));
    // Offsets here are plain pixels from the projected front top right corner, not fractions of
    // the model's size as in the sphere test.
    const auto at = [&](double dx, double dy) { return corner + QPointF(dx, dy); };
    // Subtracting (30, -30) goes 30 px left and 30 px down from the front bottom left corner,
    // since y grows downwards.
    const QPointF far = lo - QPointF(30, -30);
    const std::vector<std::pair<std::string, std::vector<QPointF>>> loops = {
        {"around the front top right corner", {at(25, -25), at(-40, -24), at(-38, 30), at(24, 28), at(26, -20)}},
        {"around the right end",
         {at(30, -30), at(-60, -28), at(-62, lo.y() - corner.y() + 30), at(30, lo.y() - corner.y() + 28),
          at(31, -25)}},
        {"around the whole box", {at(30, -30), QPointF(far.x(), corner.y() - 30), far, QPointF(corner.x() + 30, far.y()),
                                  at(31, -26)}},
    };
    CheckLoops(loops);
}

}  // namespace
