// The surface brush in the shown main window: key 3 starts it on the
// selected sphere, a QTest drag over the sphere sculpts it, Ctrl+Z gives the
// mesh record back byte for byte and Ctrl+Y the stroked one; the brush keys
// reach the tool through the window's input handler.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "WindowTestSupport.h"
#include "base/BinarySerializer.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/InputEvent.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "tools/SurfaceBrushTool.h"

namespace {

using fc::MainWindow;

std::vector<unsigned char> Record(const fc::MeshSO& object)
{
    xgm::BinarySerializer s;
    object.GetSurface()->GetMesh()->Store(s);
    return s.GetBuffer();
}

class SurfaceBrushWindowTest : public fc::test::WindowTest
{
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

}  // namespace
