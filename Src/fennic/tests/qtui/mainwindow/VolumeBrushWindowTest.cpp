// The volume brush in the shown main window: key 2 starts it on the selected
// sphere, a QTest drag over the sphere sculpts it and changes the drawn
// frame, Ctrl+Z gives the mesh record back byte for byte and Ctrl+Y the
// stroked one.

#include <gtest/gtest.h>

#include <QGLWidget>
#include <QGraphicsItem>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include "BackBufferTestUtil.h"
#include "BrushTools/VolumeBrushTool.h"
#include "Brushes/StandardBrushOps3D.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "StrokeBandTestUtil.h"
#include "WindowTestSupport.h"
#include "base/BinarySerializer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/UIManager.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "core/InputEvent.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace {

using fc::test::KeepBackBuffer;
using fc::MainWindow;

// Serializes the object's mesh through its own Store and returns the raw bytes. Comparing two such
// buffers leaves no tolerance, so a single changed byte in what Store writes fails the undo and
// redo checks.
std::vector<unsigned char> Record(const fc::MeshSO& object)
{
    xgm::BinarySerializer s;
    object.GetSurface()->GetMesh()->Store(s);
    return s.GetBuffer();
}

class VolumeBrushWindowTest : public fc::test::WindowTest
{
protected:
    // The 3D drawing alone (the widgets laid over the view hidden), read back.
    std::vector<unsigned char> Frame()
    {
        // The items are not shown again afterwards. The first frame is taken with them hidden and
        // so is the second, so a panel or label that changed in between cannot make the two
        // differ.
        for (QGraphicsItem* pItem : Window()->GetGraphicsViewScene()->items()) {
            pItem->hide();
        }
        QGLWidget* pWidget = Window()->GetGraphicsView()->GetGLWidget();
        // Comes before the repaint, because the pixels are read from the back buffer afterwards
        // and a buffer swap leaves that buffer's contents undefined.
        KeepBackBuffer(pWidget);
        Window()->GetGraphicsView()->viewport()->repaint();
        // The gl calls below act on whichever context is current, and painting the viewport need
        // not leave this widget's context current.
        pWidget->makeCurrent();
        // Four bytes per pixel for RGBA, so 800 by 600 would take 1,920,000 bytes. The cast on the
        // first factor makes the whole product size_t instead of int.
        std::vector<unsigned char> vBytes(static_cast<size_t>(pWidget->width()) * pWidget->height() * 4);
        glReadBuffer(GL_BACK);
        // Rows are written without padding, so the buffer size computed above holds for whatever
        // width the widget has.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, pWidget->width(), pWidget->height(), GL_RGBA, GL_UNSIGNED_BYTE, vBytes.data());
        return vBytes;
    }
};

TEST_F(VolumeBrushWindowTest, KeyTwoStartsTheBrushADragSculptsAndAStrokeIsOneUndoStep)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    ShowAndActivate();
    pWindow->resize(800, 600);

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
    // The selection has to exist before key 2 is sent: the tool takes its target from it, which
    // the GetTargetSO check confirms.
    pContext->GetScene()->SelectObject(pSphere, false, true);
    // Stands between the setup and the stroke. The single undo further down must take back the
    // stroke while the sphere stays in the scene.
    pContext->GetActionHistory()->PushInteractionGuard();
    fc::GraphicsViewScene3D* pScene3D = pWindow->GetGraphicsViewScene();
    // With the eye on the z axis looking at the origin, the middle of the viewport falls on the
    // sphere's near side, so pixel offsets from the centre can be used to aim the stroke.
    pScene3D->SetCameraLookAt(Wm4::Vector3f(0, 0, 4), Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 1, 0));
    QWidget* pViewport = pWindow->GetGraphicsView()->viewport();
    pViewport->repaint();

    // Key 2 starts the volume brush on the selection.
    QTest::keyClick(pWindow, Qt::Key_2);
    const std::shared_ptr<fc::ToolManager> pManager = pContext->GetToolManager();
    // The cast gives null both for no active tool and for a tool of another type, so the assertion
    // stops the test before the pointer is used.
    auto pTool = std::dynamic_pointer_cast<fc::VolumeBrushTool>(pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetTargetSO(), pSphere);
    // Brush, refinement, size and strength are set before the press, so they hold for the whole
    // stroke and the result does not hang on what the tool starts with.
    pTool->SetPrimaryBrush(std::make_shared<xgm::DrawOp3D>());
    pTool->SetEnableRefinement(false);
    pTool->SetSize(0.4f);
    pTool->SetStrength(1.0f);

    // Taken once the tool is running and set up, so the only thing between this record and
    // vStroked is the stroke itself.
    const std::vector<unsigned char> vBefore = Record(*pSphere);
    const std::vector<unsigned char> vFrameBefore = Frame();
    const QPoint vCentre(pViewport->width() / 2, pViewport->height() / 2);
    QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, vCentre - QPoint(30, 0));
    ASSERT_TRUE(pTool->IsStrokeActive()) << "the press on the sphere began a stroke";
    pViewport->repaint();
    for (int k = 1; k <= 6; ++k) {
        // The press was at -30. The moves go from -20 (k = 1) to +30 (k = 6) in steps of 10 px,
        // and the release lands on the last of them.
        const QPoint vTo = vCentre + QPoint(-30 + 10 * k, 0);
        // A move has no button that caused it, hence NoButton, but it must list the left button as
        // held. Without that it would read as hovering and not as a drag.
        QMouseEvent move(QEvent::MouseMove, vTo, pViewport->mapToGlobal(vTo), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        // sendEvent delivers before it returns, so the repaint that follows already shows the
        // result of this move.
        QApplication::sendEvent(pViewport, &move);
        pViewport->repaint();
    }
    QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, vCentre + QPoint(30, 0));
    EXPECT_FALSE(pTool->IsStrokeActive());
    // A stroke that stopped after one stamp fails here, even if that stamp changed the mesh.
    EXPECT_GE(pTool->GetAppliedStampCount(), 2);
    const std::vector<unsigned char> vStroked = Record(*pSphere);
    // Fatal, because on an unchanged mesh the undo and redo comparisons below would pass without
    // proving anything.
    ASSERT_NE(vStroked, vBefore) << "the stroke changed the mesh";
    EXPECT_NE(Frame(), vFrameBefore) << "the stroke changed the drawn sphere";

    // The custom-plane panel's reset puts the plane back through the middle
    // of the (now sculpted) sphere, normal to x.
    pTool->ITransformable_SetOrigin(Wm4::Vector3f(0.5f, 0.0f, 0.0f));
    // Origin and normal are both moved away from the values expected after the reset. A reset that
    // did nothing would leave the normal about 1.41 from the x axis, far over the tolerance.
    pTool->SetSymmetryNormal(Wm4::Vector3f(0.0f, 1.0f, 0.0f));
    fc::UIManager::GetInstance()->ResetCustomSymmetryPlane();
    // Read after the stroke, since the raised area may move the middle of the bounds. If z ran
    // from -1 to 1.1, the middle would lie at z = 0.05 and no longer at the origin.
    const Wm4::AxisAlignedBox3f box = pSphere->GetSurface()->GetMesh()->GetBounds();
    const Wm4::Vector3f vMiddle(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]),
                                0.5f * (box.Min[2] + box.Max[2]));
    EXPECT_LT((pTool->ITransformable_GetOrigin() - vMiddle).Length(), 1e-5f);
    // The length of the difference also catches a reversed normal: -x would give 2, where a check
    // on the axis alone would pass.
    EXPECT_NEAR((pTool->GetSymmetryNormal() - Wm4::Vector3f(1.0f, 0.0f, 0.0f)).Length(), 0.0f, 1e-6f);

    // The plane was moved and reset after the stroke, yet one undo must bring back the mesh. If
    // those plane changes were undo steps of their own, this would take back one of them and the
    // comparison would fail.
    QTest::keySequence(pWindow, QKeySequence::Undo);
    EXPECT_EQ(Record(*pSphere), vBefore) << "Ctrl+Z restores the mesh record exactly";
    QTest::keySequence(pWindow, QKeySequence::Redo);
    EXPECT_EQ(Record(*pSphere), vStroked) << "Ctrl+Y gives the stroke back";
}

TEST_F(VolumeBrushWindowTest, TheSymmetryPlaneStartsThroughTheModelsMiddleAndAStrokeIsMirrored)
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
    // The eye shares x = 2 with the sphere's centre, so the mirror plane is seen edge-on as the
    // vertical line through the middle of the view, and negative pixel offsets are its left side.
    pScene3D->SetCameraLookAt(Wm4::Vector3f(2, 0, 4), Wm4::Vector3f(2, 0, 0), Wm4::Vector3f(0, 1, 0));
    QWidget* pViewport = pWindow->GetGraphicsView()->viewport();
    pViewport->repaint();

    QTest::keyClick(pWindow, Qt::Key_2);
    auto pTool = std::dynamic_pointer_cast<fc::VolumeBrushTool>(
        pWindow->GetMainToolsContext()->GetToolManager()->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_NEAR((pTool->ITransformable_GetOrigin() - Wm4::Vector3f(2, 0, 0)).Length(), 0.0f, 1e-4f)
        << "the plane starts through the middle of the sphere";
    EXPECT_NEAR((pTool->GetSymmetryNormal() - Wm4::Vector3f(1, 0, 0)).Length(), 0.0f, 1e-6f);
    // The frame is asked for separately from the origin checked above, so the two cannot drift
    // apart unnoticed.
    EXPECT_NEAR((pTool->ITransformable_GetFrame().GetOrigin() - Wm4::Vector3f(2, 0, 0)).Length(), 0.0f, 1e-4f)
        << "the plane is drawn where it mirrors";
    pTool->SetPrimaryBrush(std::make_shared<xgm::DrawOp3D>());
    pTool->SetEnableRefinement(false);
    pTool->SetSize(0.12f);

    // "S" turns symmetry on; a stroke on the left half of the sphere.
    const std::shared_ptr<fc::ToolManagerInputHandler> pInput =
        pWindow->GetSceneUIContext()->GetToolManagerInputHandler();
    // The key toggles, so it is sent only when symmetry is off; sent blindly it could turn
    // symmetry off.
    if (!pTool->GetSymmetry()) {
        pInput->OnKeyEvent(fc::KeyEvent('S'));
    }
    ASSERT_TRUE(pTool->GetSymmetry());
    const std::vector<Wm4::Vector3f> vBefore = fc::test::SlotPositions(*pSphere->GetSurface()->GetMesh());
    const QPoint vCentre(pViewport->width() / 2, pViewport->height() / 2);
    // Away from the plane, so that the two sides' regions do not meet.
    QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, vCentre + QPoint(-130, -40));
    ASSERT_TRUE(pTool->IsStrokeActive());
    pViewport->repaint();
    for (int k = 1; k <= 8; ++k) {
        // Runs from (-128, -30) at k = 1 to (-114, 40) at k = 8, which is where the button is
        // released. The path stays more than 100 px left of the plane.
        MoveHeldInView(vCentre + QPoint(-130 + 2 * k, -40 + 10 * k));
        pViewport->repaint();
    }
    QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, vCentre + QPoint(-114, 40));
    EXPECT_FALSE(pTool->IsStrokeActive());
    // The 2.0f is the x of the sphere's centre and so of the mirror plane. The positions from
    // before the stroke are passed too, so the check has both states to work from.
    fc::test::ExpectMirroredAcrossX(vBefore, fc::test::SlotPositions(*pSphere->GetSurface()->GetMesh()), 2.0f,
                                    0.05f);
    // Symmetry was asserted on above, so this press turns it off again.
    pInput->OnKeyEvent(fc::KeyEvent('S'));
}

// Triangles of the mesh whose area is (nearly) nothing, and those that face
// into the sphere about vCentre: what shows as white shards along a band.
void CountBadTriangles(const xgm::VFTriangleMesh& mesh, const Wm4::Vector3f& vCentre, size_t& nDegenerate,
                       size_t& nFlipped)
{
    // The counts start afresh on every call and are no running totals. A caller that wants to
    // compare with an earlier state must save the old value first.
    nDegenerate = nFlipped = 0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(*it, v);
        Wm4::Vector3f n = (v[1] - v[0]).Cross(v[2] - v[0]);
        // The longest edge sets the scale, so the area test below means the same for small
        // triangles as for large ones.
        const float fLongest = std::max({(v[1] - v[0]).Length(), (v[2] - v[1]).Length(), (v[0] - v[2]).Length()});
        const float fArea2 = n.Length();
        // The cross product's length is twice the area. With a longest edge of 0.01 the limit is
        // 1e-10, a height of about 1e-8. The <= also catches three equal points, where both sides
        // are 0, and so keeps the division below from dividing by zero.
        if (fArea2 <= 1e-6f * fLongest * fLongest) {
            ++nDegenerate;
            // A triangle without area has no usable normal, so it is not tested for facing and is
            // never in both counts.
            continue;
        }
        n /= fArea2;
        // From the centre to the triangle's centroid, which is the outward direction on a sphere
        // about vCentre.
        Wm4::Vector3f vOut = (v[0] + v[1] + v[2]) / 3.0f - vCentre;
        vOut.Normalize();
        // A cosine of -0.2 is an angle of about 101.5 degrees, so a triangle standing on edge or
        // leaning slightly over is let pass. The test relies on the mesh being wound with its
        // normals outward.
        if (n.Dot(vOut) < -0.2f) {
            ++nFlipped;
        }
    }
}

// Strokes with symmetry on, close along the plane, where the stroke's two
// sides meet in one band: the brush as it starts (Drag) and Draw. No
// triangle of the band comes out of no area, and Draw, which raises the
// band, leaves none facing into the sphere (Drag may fold the surface it
// pulls over itself).
TEST_F(VolumeBrushWindowTest, ASymmetricStrokeAlongThePlaneLeavesNoEmptyOrFlippedTriangles)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    ShowAndActivate();
    pWindow->resize(800, 600);
    const Wm4::Vector3f vCentre(2, 0, 0);
    const std::shared_ptr<fc::MeshSO> pSphere = AddSelectedMesh(fc::test::MakeMirrorSymmetricSphere(200, 300, vCentre));
    fc::GraphicsViewScene3D* pScene3D = pWindow->GetGraphicsViewScene();
    // Eye and target both have x = 2, so the plane again runs vertically through the middle of the
    // view and the offsets used below are distances from it in pixels.
    pScene3D->SetCameraLookAt(Wm4::Vector3f(2, -4, 0.3f), vCentre, Wm4::Vector3f(0, 0, 1));
    QWidget* pViewport = pWindow->GetGraphicsView()->viewport();
    pViewport->repaint();
    // The reference is kept across all the strokes, so the counts depend on the surface holding on
    // to this same mesh object.
    const xgm::VFTriangleMesh& mesh = *pSphere->GetSurface()->GetMesh();
    size_t nDegenerate = 0, nFlipped = 0;
    CountBadTriangles(mesh, vCentre, nDegenerate, nFlipped);
    // The untouched sphere has neither kind, so what is counted later comes from the strokes.
    ASSERT_EQ(nDegenerate + nFlipped, 0u);

    QTest::keyClick(pWindow, Qt::Key_2);
    auto pTool = std::dynamic_pointer_cast<fc::VolumeBrushTool>(
        pWindow->GetMainToolsContext()->GetToolManager()->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    const std::shared_ptr<fc::ToolManagerInputHandler> pInput =
        pWindow->GetSceneUIContext()->GetToolManagerInputHandler();
    if (!pTool->GetSymmetry()) {
        pInput->OnKeyEvent(fc::KeyEvent('S'));
    }
    ASSERT_TRUE(pTool->GetSymmetry());
    const QPoint vCentrePixel(pViewport->width() / 2, pViewport->height() / 2);
    // The brush the tool starts with goes first, then Draw. The mesh is not restored in between,
    // so the six strokes pile up on one sphere.
    for (bool bDraw : {false, true}) {
        if (bDraw) {
            pTool->SetPrimaryBrush(std::make_shared<xgm::DrawOp3D>());
        }
        for (int nOffset : {-12, 0, 6}) {
            SCOPED_TRACE(std::string(pTool->GetPrimaryBrush()->GetClassName()) + ", " + std::to_string(nOffset) +
                         " px from the plane");
            QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, vCentrePixel + QPoint(nOffset, -120));
            ASSERT_TRUE(pTool->IsStrokeActive());
            pViewport->repaint();
            for (int k = 1; k <= 40; ++k) {
                // The sideways term cycles through 0, 1 and -1 px as a slight wobble. At k = 40 it
                // is 0 and y is 120, exactly the point of release.
                MoveHeldInView(vCentrePixel + QPoint(nOffset + (k % 3) - 1, -120 + 6 * k));
                // Painting after every second move lets two moves arrive between frames.
                if (k % 2 == 0) {
                    pViewport->repaint();
                }
            }
            QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, vCentrePixel + QPoint(nOffset, 120));
            EXPECT_FALSE(pTool->IsStrokeActive());
            // Must be saved before the count overwrites it. The Drag strokes may already have left
            // flipped triangles, so a Draw stroke is held to not adding to the number before it,
            // not to zero.
            size_t nBefore = nFlipped;
            CountBadTriangles(mesh, vCentre, nDegenerate, nFlipped);
            EXPECT_EQ(nDegenerate, 0u) << "triangles of no area along the band (of " << mesh.GetTriangleCount()
                                       << ")";
            if (bDraw) {
                EXPECT_LE(nFlipped, nBefore) << "triangles facing into the sphere along the band";
            }
        }
    }
}

}  // namespace
