// The surface brush in the shown main window: key 3 starts it on the
// selected sphere, a QTest drag over the sphere sculpts it, Ctrl+Z gives the
// mesh record back byte for byte and Ctrl+Y the stroked one; the brush keys
// reach the tool through the window's input handler. The frames a stroke
// draws over the last one show what a full redraw shows, for both brushes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGLWidget>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/Camera.h"
#include "StrokeBandTestUtil.h"
#include "WindowTestSupport.h"
#include "base/BinarySerializer.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "core/InputEvent.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "libgui/toolui/brushes/SurfaceBrushTool.h"
#include "BrushTools/VolumeBrushTool.h"

namespace {

using fc::MainWindow;

std::vector<unsigned char> Record(const fc::MeshSO& object)
{
    xgm::BinarySerializer s;
    object.GetSurface()->GetMesh()->Store(s);
    return s.GetBuffer();
}

// A sphere of radius 1 about vCentre, stacks by slices, symmetric about the
// plane through its centre normal to x.
xgm::VFTriangleMesh* MakeSphere(int nStacks, int nSlices, const Wm4::Vector3f& vCentre)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = nStacks;
    sphere.m_nSlices = nSlices;
    sphere.Generate(*pMesh);
    for (unsigned vID = 0; vID < pMesh->GetMaxVertexID(); ++vID) {
        if (pMesh->IsVertex(vID)) {
            Wm4::Vector3f p;
            pMesh->GetVertex(vID, p);
            pMesh->SetVertex(vID, p + vCentre);
        }
    }
    return pMesh;
}

// Where the view's ray through the pixel first meets the unit sphere about
// the origin.
Wm4::Vector3f SphereHitUnder(const xgm::Camera& camera, const QPoint& pixel)
{
    Wm4::Vector3f o;
    Wm4::Vector3f d;
    camera.GetPixelRay(static_cast<float>(pixel.x()), static_cast<float>(pixel.y()), o, d, false);
    d.Normalize();
    const float b = o.Dot(d);
    const float fDisc = b * b - (o.SquaredLength() - 1.0f);
    return o + (-b - std::sqrt(std::max(0.0f, fDisc))) * d;
}

class SurfaceBrushWindowTest : public fc::test::WindowTest
{
protected:
    // Key 3 on the selection, refinement off; the tool started.
    std::shared_ptr<fc::SurfaceBrushTool> StartBrush()
    {
        QTest::keyClick(Window(), Qt::Key_3);
        auto pTool = std::dynamic_pointer_cast<fc::SurfaceBrushTool>(
            Window()->GetMainToolsContext()->GetToolManager()->GetActiveTool());
        if (pTool != nullptr) {
            pTool->SetEnableRefinement(false);
        }
        return pTool;
    }
};

TEST_F(SurfaceBrushWindowTest, KeyThreeStartsTheBrushAStrokeIsOneUndoStepAndTheKeysReachIt)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    ShowAndActivate();
    pWindow->resize(800, 600);

    // A sphere filling the middle of the view, selected.
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = 24;
    sphere.m_nSlices = 32;
    sphere.Generate(*pMesh);
    auto pSphere = std::make_shared<fc::MeshSO>();
    pSphere->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
    const std::shared_ptr<fc::MeshToolsContext> pContext = pWindow->GetMainToolsContext();
    pContext->GetScene()->AddSceneObject(pSphere, true);
    pContext->GetScene()->SelectObject(pSphere, false, true);
    pContext->GetActionHistory()->PushInteractionGuard();
    fc::GraphicsViewScene3D* pScene3D = pWindow->GetGraphicsViewScene();
    pScene3D->SetCameraLookAt(Wm4::Vector3f(0, 0, 4), Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 1, 0));
    QWidget* pViewport = pWindow->GetGraphicsView()->viewport();
    pViewport->repaint();

    // Key 3 starts the surface brush on the selection.
    QTest::keyClick(pWindow, Qt::Key_3);
    const std::shared_ptr<fc::ToolManager> pManager = pContext->GetToolManager();
    auto pTool = std::dynamic_pointer_cast<fc::SurfaceBrushTool>(pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetTargetSO(), pSphere);
    pTool->SetEnableRefinement(false);

    // A drag across the sphere's front, a frame drawn after each move.
    const std::vector<unsigned char> vBefore = Record(*pSphere);
    const QPoint vCentre(pViewport->width() / 2, pViewport->height() / 2);
    QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, vCentre - QPoint(30, 0));
    ASSERT_TRUE(pTool->IsStrokeActive()) << "the press reached the tool on the sphere";
    pViewport->repaint();
    for (int k = 1; k <= 6; ++k) {
        const QPoint vTo = vCentre + QPoint(-30 + 10 * k, 0);
        QMouseEvent move(QEvent::MouseMove, vTo, pViewport->mapToGlobal(vTo), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(pViewport, &move);
        pViewport->repaint();
    }
    QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, vCentre + QPoint(30, 0));
    EXPECT_FALSE(pTool->IsStrokeActive());
    EXPECT_GE(pTool->GetAppliedStampCount(), 2);
    const std::vector<unsigned char> vStroked = Record(*pSphere);
    ASSERT_NE(vStroked, vBefore) << "the stroke changed the mesh";

    // The brush keys: through the window's input handler a lower-case s goes
    // on to the tool (which has no use for it), "S" switches symmetry.
    const std::shared_ptr<fc::ToolManagerInputHandler> pInput =
        pWindow->GetSceneUIContext()->GetToolManagerInputHandler();
    const bool bSymmetry = pTool->GetSymmetry();
    EXPECT_EQ(pInput->OnKeyEvent(fc::KeyEvent('s')).nCode, fc::InteractionResult::NotHandled);
    EXPECT_EQ(pTool->GetSymmetry(), bSymmetry);
    EXPECT_EQ(pInput->OnKeyEvent(fc::KeyEvent('S')).nCode, fc::InteractionResult::Handled);
    EXPECT_NE(pTool->GetSymmetry(), bSymmetry);
    pInput->OnKeyEvent(fc::KeyEvent('S'));
    EXPECT_EQ(pTool->GetSymmetry(), bSymmetry);


    QTest::keySequence(pWindow, QKeySequence::Undo);
    EXPECT_EQ(Record(*pSphere), vBefore) << "Ctrl+Z restores the mesh record exactly";
    EXPECT_EQ(pManager->GetActiveTool(), pTool) << "undoing the first stroke keeps the brush";
    QTest::keySequence(pWindow, QKeySequence::Redo);
    EXPECT_EQ(Record(*pSphere), vStroked) << "Ctrl+Y gives the stroke back";

}

TEST_F(SurfaceBrushWindowTest, OnAMillionTrianglesEverySampleIsAppliedUpToTheReleaseAndNoHoleShows)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    ShowAndActivate();
    pWindow->resize(800, 600);
    fc::GraphicsViewScene3D* pScene3D = pWindow->GetGraphicsViewScene();
    pScene3D->SetCameraLookAt(Wm4::Vector3f(0, 0, 4), Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 1, 0));
    QWidget* pViewport = pWindow->GetGraphicsView()->viewport();
    const int nWidth = pWindow->GetGraphicsView()->GetGLWidget()->width();
    const int nHeight = pWindow->GetGraphicsView()->GetGLWidget()->height();
    const std::vector<unsigned char> vEmpty = ReadViewFrame();

    // A dense scan's worth: a sphere of 1,001,000 triangles.
    const std::shared_ptr<fc::MeshSO> pSphere = AddSelectedMesh(MakeSphere(701, 715, Wm4::Vector3f(0, 0, 0)));
    ASSERT_GT(pSphere->GetSurface()->GetMesh()->GetTriangleCount(), 1000000u);
    const std::vector<bool> vInside = SilhouetteInterior(ReadViewFrame(), vEmpty, nWidth, nHeight, 3);
    ASSERT_GT(std::count(vInside.begin(), vInside.end(), true), 10000) << "the sphere fills the middle of the view";
    const std::shared_ptr<fc::SurfaceBrushTool> pTool = StartBrush();
    ASSERT_NE(pTool, nullptr);
    pTool->SetSize(0.15f);
    pTool->SetSpacing(0.0f);
    const std::vector<Wm4::Vector3f> vBefore = fc::test::SlotPositions(*pSphere->GetSurface()->GetMesh());

    // The pointer moves faster than the frames come: thirty moves, and a
    // frame after every tenth only.
    const QPoint vCentre(pViewport->width() / 2, pViewport->height() / 2);
    const QPoint vFrom = vCentre - QPoint(150, 0);
    const QPoint vTo = vCentre + QPoint(150, 0);
    QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, vFrom);
    ASSERT_TRUE(pTool->IsStrokeActive());
    pViewport->repaint();
    size_t nHoles = 0;
    for (int k = 1; k <= 30; ++k) {
        MoveHeldInView(vFrom + (vTo - vFrom) * k / 30);
        if (k % 10 == 0) {
            // The frame drawn while the stroke runs (the view redraws only
            // the stroke's region over its last frame) shows no background
            // inside the sphere.
            const std::vector<unsigned char> vFrame = ReadViewFrame(false);
            for (size_t i = 0; i < vInside.size(); ++i) {
                if (vInside[i] && vFrame[4 * i] == vEmpty[4 * i] && vFrame[4 * i + 1] == vEmpty[4 * i + 1] &&
                    vFrame[4 * i + 2] == vEmpty[4 * i + 2]) {
                    ++nHoles;
                }
            }
        }
    }
    EXPECT_EQ(nHoles, 0u) << "background pixels inside the sphere while stroking";
    QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, vTo);
    ASSERT_FALSE(pTool->IsStrokeActive());

    // The displaced vertices reach the release point and leave no gap on
    // the way there.
    const std::vector<Wm4::Vector3f> vAfter = fc::test::SlotPositions(*pSphere->GetSurface()->GetMesh());
    std::vector<Wm4::Vector3f> vMoved;
    for (size_t i = 0; i < vBefore.size(); ++i) {
        if ((vAfter[i] - vBefore[i]).Length() > 1e-5f) {
            vMoved.push_back(vBefore[i]);
        }
    }
    ASSERT_FALSE(vMoved.empty());
    const xgm::Camera& camera = *pScene3D->GetCamera();
    for (int k = 0; k <= 10; ++k) {
        const Wm4::Vector3f vOnPath = SphereHitUnder(camera, vFrom + (vTo - vFrom) * k / 10);
        float fNearest = 1e30f;
        for (const Wm4::Vector3f& p : vMoved) {
            fNearest = std::min(fNearest, (p - vOnPath).Length());
        }
        EXPECT_LT(fNearest, 0.5f * 0.15f) << "no displaced vertex near the path at " << k << "/10 of the drag";
    }
}

TEST_F(SurfaceBrushWindowTest, TheSymmetryPlaneStartsThroughTheModelsMiddleAndAStrokeIsMirrored)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    ShowAndActivate();
    pWindow->resize(800, 600);
    // A sphere away from the origin, symmetric about x = 2.
    const std::shared_ptr<fc::MeshSO> pSphere =
        AddSelectedMesh(fc::test::MakeMirrorSymmetricSphere(48, 64, Wm4::Vector3f(2, 0, 0)));
    fc::GraphicsViewScene3D* pScene3D = pWindow->GetGraphicsViewScene();
    pScene3D->SetCameraLookAt(Wm4::Vector3f(2, 0, 4), Wm4::Vector3f(2, 0, 0), Wm4::Vector3f(0, 1, 0));
    QWidget* pViewport = pWindow->GetGraphicsView()->viewport();
    pViewport->repaint();
    const std::shared_ptr<fc::SurfaceBrushTool> pTool = StartBrush();
    ASSERT_NE(pTool, nullptr);
    EXPECT_NEAR((pTool->ITransformable_GetOrigin() - Wm4::Vector3f(2, 0, 0)).Length(), 0.0f, 1e-4f)
        << "the plane starts through the middle of the sphere";
    EXPECT_NEAR((pTool->GetMirrorPlaneNormal() - Wm4::Vector3f(1, 0, 0)).Length(), 0.0f, 1e-6f);
    EXPECT_NEAR((pTool->ITransformable_GetFrame().GetOrigin() - Wm4::Vector3f(2, 0, 0)).Length(), 0.0f, 1e-4f)
        << "the plane is drawn where it mirrors";

    // "S" turns symmetry on; a stroke on the left half of the sphere.
    const std::shared_ptr<fc::ToolManagerInputHandler> pInput =
        pWindow->GetSceneUIContext()->GetToolManagerInputHandler();
    if (!pTool->GetSymmetry()) {
        pInput->OnKeyEvent(fc::KeyEvent('S'));
    }
    ASSERT_TRUE(pTool->GetSymmetry());
    pTool->SetSize(0.12f);
    const std::vector<Wm4::Vector3f> vBefore = fc::test::SlotPositions(*pSphere->GetSurface()->GetMesh());
    const QPoint vCentre(pViewport->width() / 2, pViewport->height() / 2);
    // Away from the plane, so that the two sides' regions do not meet.
    QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, vCentre + QPoint(-130, -40));
    ASSERT_TRUE(pTool->IsStrokeActive());
    pViewport->repaint();
    for (int k = 1; k <= 8; ++k) {
        MoveHeldInView(vCentre + QPoint(-130 + 2 * k, -40 + 10 * k));
        pViewport->repaint();
    }
    QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, vCentre + QPoint(-114, 40));
    // Each side's region is mapped out from its own seed over the surface,
    // so the two agree to a part of the largest move, not exactly.
    fc::test::ExpectMirroredAcrossX(vBefore, fc::test::SlotPositions(*pSphere->GetSurface()->GetMesh()), 2.0f,
                                    0.3f);
    pInput->OnKeyEvent(fc::KeyEvent('S'));
}

}  // namespace

namespace {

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

}  // namespace

// While a stroke runs the view redraws only what each stamp changed (where
// the surface was and where it went) over the frame it keeps; that frame,
// read back, equals a full redraw of the same state, during the stroke and
// after it, for both brushes and for a stroke that pushes the surface in; and
// on a sphere with a hole in its front, where the stroke crosses the hole's
// rim and the inside of the far side shows through the hole behind it.
TEST_F(SurfaceBrushWindowTest, TheFramesDrawnDuringAStrokeEqualAFullRedrawOfTheSameState)
{
    REQUIRE_DISPLAY();
    struct Case
    {
        const char* pName;
        Qt::Key eKey;
        Qt::KeyboardModifiers eModifiers;
        bool bHole;
    };
    const Case cases[] = {
        {"surface brush", Qt::Key_3, Qt::NoModifier, false},
        {"surface brush pushing in (Ctrl)", Qt::Key_3, Qt::ControlModifier, false},
        {"volume brush", Qt::Key_2, Qt::NoModifier, false},
        {"surface brush over a hole's rim", Qt::Key_3, Qt::NoModifier, true},
        {"volume brush over a hole's rim", Qt::Key_2, Qt::NoModifier, true},
    };
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    ShowAndActivate();
    pWindow->resize(800, 600);
    fc::GraphicsViewScene3D* pScene3D = pWindow->GetGraphicsViewScene();
    QWidget* pViewport = pWindow->GetGraphicsView()->viewport();
    const std::shared_ptr<fc::ToolManager> pManager = pWindow->GetMainToolsContext()->GetToolManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        pManager->CancelActiveTool();
        pWindow->GetMainToolsContext()->GetScene()->RemoveAll();
        pScene3D->SetCameraLookAt(Wm4::Vector3f(0, 0, 4), Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 1, 0));
        // A scan-like sphere of about 200k triangles, with the long thin
        // triangles of its pole in the middle of the view.
        xgm::VFTriangleMesh* pMesh = MakeSphere(300, 330, Wm4::Vector3f(0, 0, 0));
        if (c.bHole) {
            // A round hole facing the camera, right of the middle, which
            // the stroke's path crosses.
            for (unsigned tID = 0; tID < pMesh->GetMaxTriangleID(); ++tID) {
                Wm4::Vector3f p[3];
                if (pMesh->IsTriangle(tID)) {
                    pMesh->GetTriVertices(tID, p);
                    const Wm4::Vector3f m = (p[0] + p[1] + p[2]) / 3.0f;
                    if (m.Z() > 0.5f && (m.X() - 0.25f) * (m.X() - 0.25f) + m.Y() * m.Y() < 0.2f * 0.2f) {
                        pMesh->RemoveTriangle(tID);
                    }
                }
            }
        }
        const std::shared_ptr<fc::MeshSO> pSphere = AddSelectedMesh(pMesh);
        const std::vector<unsigned char> vBefore = ReadViewFrame();
        QTest::keyClick(pWindow, c.eKey);
        const std::shared_ptr<fc::Tool> pTool = pManager->GetActiveTool();
        if (auto pSurface = std::dynamic_pointer_cast<fc::SurfaceBrushTool>(pTool)) {
            pSurface->SetEnableRefinement(false);
            pSurface->SetSize(0.15f);
            pSurface->SetSpacing(0.0f);
        } else if (auto pVolume = std::dynamic_pointer_cast<fc::VolumeBrushTool>(pTool)) {
            pVolume->SetEnableRefinement(false);
            pVolume->SetSize(0.15f);
        } else {
            FAIL() << "no brush started";
        }

        const QPoint vCentre(pViewport->width() / 2, pViewport->height() / 2);
        const QPoint vFrom = vCentre - QPoint(120, 40);
        const QPoint vTo = vCentre + QPoint(120, 40);
        QTest::mousePress(pViewport, Qt::LeftButton, c.eModifiers, vFrom);
        pViewport->repaint();
        for (int k = 1; k <= 16; ++k) {
            const QPoint at = vFrom + (vTo - vFrom) * k / 16;
            QMouseEvent move(QEvent::MouseMove, at, pViewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             c.eModifiers);
            QApplication::sendEvent(pViewport, &move);
            pViewport->repaint();
        }
        // Mid-stroke: the kept frame against a full redraw.
        const std::vector<unsigned char> vStroking = ReadViewFrame(false);
        const std::vector<unsigned char> vStrokingFull = ReadViewFrame(true);
        EXPECT_GT(DifferingPixels(vBefore, vStrokingFull, 3), 500u) << "the stroke shows";
        EXPECT_LE(DifferingPixels(vStroking, vStrokingFull, 3), 20u) << "stale pixels during the stroke";

        // Another stretch of the stroke over the fully redrawn frame, then
        // the release; the frame after it against a full redraw.
        for (int k = 15; k >= 8; --k) {
            const QPoint at = vFrom + (vTo - vFrom) * k / 16 + QPoint(0, 30);
            QMouseEvent move(QEvent::MouseMove, at, pViewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             c.eModifiers);
            QApplication::sendEvent(pViewport, &move);
            pViewport->repaint();
        }
        const std::vector<unsigned char> vLater = ReadViewFrame(false);
        const std::vector<unsigned char> vLaterFull = ReadViewFrame(true);
        EXPECT_LE(DifferingPixels(vLater, vLaterFull, 3), 20u) << "stale pixels later in the stroke";
        QTest::mouseRelease(pViewport, Qt::LeftButton, c.eModifiers, vFrom + (vTo - vFrom) / 2 + QPoint(0, 30));
        const std::vector<unsigned char> vReleased = ReadViewFrame(false);
        const std::vector<unsigned char> vReleasedFull = ReadViewFrame(true);
        EXPECT_LE(DifferingPixels(vReleased, vReleasedFull, 3), 20u) << "stale pixels after the release";
    }
    pManager->CancelActiveTool();
}

// The release keeps the buffers the stroke's frames refreshed and redraws only
// what it changed: the frame after it shows what buffers built afresh from
// the stroked mesh show.
TEST_F(SurfaceBrushWindowTest, AStrokesEndRefreshesOnlyWhatTheStrokeTouched)
{
    REQUIRE_DISPLAY();
    struct Case
    {
        const char* pName;
        Qt::Key eKey;
        bool bRefine;
    };
    const Case cases[] = {
        {"surface brush", Qt::Key_3, false},
        {"surface brush refining the mesh", Qt::Key_3, true},
        {"volume brush", Qt::Key_2, false},
    };
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    ShowAndActivate();
    pWindow->resize(800, 600);
    fc::GraphicsViewScene3D* pScene3D = pWindow->GetGraphicsViewScene();
    QWidget* pViewport = pWindow->GetGraphicsView()->viewport();
    const std::shared_ptr<fc::MeshToolsContext> pContext = pWindow->GetMainToolsContext();
    const std::shared_ptr<fc::ToolManager> pManager = pContext->GetToolManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        pManager->CancelActiveTool();
        pContext->GetScene()->RemoveAll();
        pScene3D->SetCameraLookAt(Wm4::Vector3f(0, 0, 4), Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 1, 0));
        const std::shared_ptr<fc::MeshSO> pSphere = AddSelectedMesh(MakeSphere(300, 330, Wm4::Vector3f(0, 0, 0)));
        ReadViewFrame();
        auto pRenderer =
            std::dynamic_pointer_cast<fc::MeshSORenderer>(
            pWindow->GetSceneUIContext()->GetSceneRenderer()->FindSORenderer(pSphere));
        ASSERT_NE(pRenderer, nullptr);
        QTest::keyClick(pWindow, c.eKey);
        const std::shared_ptr<fc::Tool> pTool = pManager->GetActiveTool();
        if (auto pSurface = std::dynamic_pointer_cast<fc::SurfaceBrushTool>(pTool)) {
            pSurface->SetEnableRefinement(c.bRefine);
            pSurface->SetSize(0.15f);
            pSurface->SetSpacing(0.0f);
        } else if (auto pVolume = std::dynamic_pointer_cast<fc::VolumeBrushTool>(pTool)) {
            pVolume->SetEnableRefinement(c.bRefine);
            pVolume->SetSize(0.15f);
        } else {
            FAIL() << "no brush started";
        }
        const size_t nTrianglesBefore = pSphere->GetSurface()->GetMesh()->GetTriangleCount();

        const QPoint vCentre(pViewport->width() / 2, pViewport->height() / 2);
        const QPoint vFrom = vCentre - QPoint(120, 40);
        const QPoint vTo = vCentre + QPoint(120, 40);
        QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, vFrom);
        pViewport->repaint();
        int nRewritten = 0;
        for (int k = 1; k <= 16; ++k) {
            const QPoint at = vFrom + (vTo - vFrom) * k / 16;
            QMouseEvent move(QEvent::MouseMove, at, pViewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(pViewport, &move);
            pViewport->repaint();
            nRewritten += pRenderer->GetDecomposition().GetLastBuffersRewritten();
            if (k == 8) {
                // Mid-stroke: the buffers the frames rewrote in place against
                // buffers built afresh from the mesh as it is now.
                const std::vector<unsigned char> vStroking = ReadViewFrame(false);
                if (!c.bRefine) {
                    EXPECT_GT(nRewritten, 0) << "the stroke's frames rewrote buffers in place";
                }
                pSphere->NotifyMeshChanged(true);
                const std::vector<unsigned char> vStrokingRebuilt = ReadViewFrame(true);
                EXPECT_LE(DifferingPixels(vStroking, vStrokingRebuilt, 3), 20u)
                    << "buffers rewritten in place differ from rebuilt ones";
            }
        }
        QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, vTo);
        const std::vector<unsigned char> vReleased = ReadViewFrame(false);
        if (c.bRefine) {
            EXPECT_NE(pSphere->GetSurface()->GetMesh()->GetTriangleCount(), nTrianglesBefore) << "the stroke refined";
        }
        const size_t nBuffers = pRenderer->GetActiveBuffers().size();
        // Every buffer built afresh from the mesh as the stroke left it.
        pSphere->NotifyMeshChanged(true);
        const std::vector<unsigned char> vRebuilt = ReadViewFrame(true);
        EXPECT_GT(static_cast<size_t>(pRenderer->GetDecomposition().GetLastBuffersMade()), nBuffers / 2);
        EXPECT_LE(DifferingPixels(vReleased, vRebuilt, 3), 20u) << "kept buffers differ from rebuilt ones";
    }
    pManager->CancelActiveTool();
}
