// The stamp tool in the shown main window with the tests' own stamp edit:
// key 4 starts it on the selected sphere, Q switches "snapDimension", a
// press on the sphere and a 20 pixel drag place and size the stamp, the
// release presses it in (one new face group); Ctrl+Z gives the mesh record
// back byte for byte and Ctrl+Y the stamped one.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <vector>

#include "CentreSplitEdit.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "MeshRecord.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "WindowTestSupport.h"
#include "libraries/PersistentBrushSettingsManager.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "libgui/toolui/brushes/StampTool.h"

namespace {

using fc::MainWindow;

// The stamp edit lives in a singleton settings manager shared with the rest of the program, so a
// test that replaces it has to put a default one back.
class StampWindowTest : public fc::test::WindowTest
{
protected:
    // GoogleTest also runs this after a failed ASSERT has left the test body early, so the
    // replaced edit does not leak into later tests.
    void TearDown() override
    {
        // The program's default stamp edit again.
        fc::PersistentBrushSettingsManager::GetInstance()->SetStampEdit(std::make_shared<xgm::InsertPolyLineEditUV>());
        fc::test::WindowTest::TearDown();
    }
};

TEST_F(StampWindowTest, KeyFourStartsTheToolADragPressesTheStampInAndCtrlZRestoresTheMesh)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    ShowAndActivate();
    pWindow->resize(800, 600);
    // Installed before key 4 starts the tool, so the tool runs with this edit from its start.
    fc::PersistentBrushSettingsManager::GetInstance()->SetStampEdit(std::make_shared<fc::test::CentreSplitEdit>());

    // The raw pointer is kept because the triangle count is read through it before and after the
    // stamp; that comparison relies on the stamp changing this same mesh object in place.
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
    // Closes the scene setup as an undo step of its own, so that the single Ctrl+Z below takes
    // back the stamp and not the sphere.
    pContext->GetActionHistory()->PushInteractionGuard();
    fc::GraphicsViewScene3D* pScene3D = pWindow->GetGraphicsViewScene();
    pScene3D->SetCameraLookAt(Wm4::Vector3f(0, 0, 4), Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 1, 0));
    QWidget* pViewport = pWindow->GetGraphicsView()->viewport();
    pViewport->repaint();

    QTest::keyClick(pWindow, Qt::Key_4);
    const std::shared_ptr<fc::ToolManager> pManager = pContext->GetToolManager();
    auto pTool = std::dynamic_pointer_cast<fc::StampTool>(pManager->GetActiveTool());
    // ASSERT, not EXPECT: a failed cast gives null, and the lines below dereference the tool.
    ASSERT_NE(pTool, nullptr) << "key 4 starts the stamp tool";
    EXPECT_EQ(pTool->GetTargetSO(), pSphere);

    // Q switches the size snapping on and off again.
    EXPECT_FALSE(pTool->GetSnapDimension());
    QTest::keyClick(pWindow, Qt::Key_Q);
    EXPECT_TRUE(pTool->GetSnapDimension());
    QTest::keyClick(pWindow, Qt::Key_Q);
    EXPECT_FALSE(pTool->GetSnapDimension());

    // Both snapshots are taken with the tool already running and snapping off again, so later
    // differences come from the stamp alone.
    const std::vector<unsigned char> vBefore = fc::test::MeshRecord(*pSphere);
    const unsigned nTriangles = pMesh->GetTriangleCount();
    const std::vector<unsigned char> vFrameBefore = ReadViewFrame();
    // Measured from the viewport, whose size differs from the window's. Qt's y grows downwards, so
    // a 600 x 400 viewport gives (330, 180), right of and above the centre.
    const QPoint vPress(pViewport->width() / 2 + 30, pViewport->height() / 2 - 20);
    QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, vPress);
    ASSERT_TRUE(pTool->IsStampDragActive()) << "the press placed the stamp on the sphere";
    for (int k = 1; k <= 4; ++k) {
        const QPoint vTo = vPress + QPoint(5 * k, 0);
        // A move has no button of its own; the left button in the held set is what makes it a
        // drag.
        QMouseEvent move(QEvent::MouseMove, vTo, pViewport->mapToGlobal(vTo), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(pViewport, &move);
        // Paints at once instead of queueing, as the validity check below depends on a drawn
        // frame.
        pViewport->repaint();
    }
    EXPECT_TRUE(pTool->HasStampPosition()) << "20 pixels size the stamp";
    EXPECT_GT(pTool->GetStampSize(), 0.0f);
    EXPECT_TRUE(pTool->IsStampValid()) << "the frame drawn validated the stamp";
    EXPECT_NE(ReadViewFrame(), vFrameBefore) << "the preview is drawn in place of the replaced triangles";
    // Same point as the last move, 5 * 4 = 20 pixels along, so the release does not change the
    // size.
    QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, vPress + QPoint(20, 0));
    EXPECT_FALSE(pTool->IsStampDragActive());
    ASSERT_EQ(pTool->GetNewGroupIDs().size(), 1u) << "the release applied the stamp";
    EXPECT_EQ(pMesh->GetTriangleCount(), nTriangles + 2);
    const std::vector<unsigned char> vStamped = fc::test::MeshRecord(*pSphere);
    pViewport->repaint();

    // One undo must cover press, moves and release together.
    QTest::keySequence(pWindow, QKeySequence::Undo);
    EXPECT_EQ(fc::test::MeshRecord(*pSphere), vBefore) << "Ctrl+Z restores the mesh record exactly";
    QTest::keySequence(pWindow, QKeySequence::Redo);
    EXPECT_EQ(fc::test::MeshRecord(*pSphere), vStamped) << "Ctrl+Y gives the stamp back";
}

}  // namespace
