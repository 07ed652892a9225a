// The smoothing brush in the shown main window: key 1 starts it on the
// selected bumpy plane, a QTest drag across it lowers the plane's RMS
// height, Ctrl+Z gives the mesh record back byte for byte and Ctrl+Y the
// smoothed one.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "MeshRecord.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "WindowTestSupport.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "libgui/toolui/brushes/SmoothBrushTool.h"

namespace {

using fc::MainWindow;

// A plane over [-1, 1] x [-1, 1] of 40 x 40 cells with a fixed pattern of bumps.
std::shared_ptr<fc::MeshSO> BumpyPlane()
{
    auto* pMesh = new xgm::VFTriangleMesh();
    const unsigned n = 40;
    for (unsigned j = 0; j <= n; ++j) {
        for (unsigned i = 0; i <= n; ++i) {
            // The pattern value runs from 0 to 4, and the cast to int comes before the subtraction
            // because an unsigned 0 - 2 would wrap round. Heights therefore lie between -0.04 and
            // 0.04: i = 2, j = 0 gives 14 % 5 = 4, so z = 0.04.
            const float z = 0.02f * static_cast<float>(static_cast<int>((i * 7 + j * 13) % 5) - 2);
            pMesh->AppendVertex(Wm4::Vector3f(-1.0f + 0.05f * i, -1.0f + 0.05f * j, z));
        }
    }
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            // Vertices were appended row by row, n + 1 = 41 to a row, so v + n + 1 is the vertex
            // straight above v. For j = 1, i = 0 the cell has corners 41, 42, 83 and 82. Both
            // triangles run counter-clockwise seen from +Z, the side the camera looks from.
            const unsigned v = j * (n + 1) + i;
            pMesh->AppendTriangle(v, v + 1, v + n + 2);
            pMesh->AppendTriangle(v, v + n + 2, v + n + 1);
        }
    }
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
    return pObject;
}

double RMSHeight(const fc::MeshSO& object)
{
    const xgm::VFTriangleMesh& mesh = *object.GetSurface()->GetMesh();
    double dSum = 0.0;
    int n = 0;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Wm4::Vector3f p;
        mesh.GetVertex(*it, p);
        dSum += static_cast<double>(p.Z()) * p.Z();
        ++n;
    }
    // The height is measured from z = 0, not from the mean. The mesh must have vertices, since n =
    // 0 would give 0/0.
    return std::sqrt(dSum / n);
}

class SmoothBrushWindowTest : public fc::test::WindowTest
{
};

TEST_F(SmoothBrushWindowTest, KeyOneStartsTheBrushADragSmoothsAndCtrlZRestoresTheMesh)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    ShowAndActivate();
    pWindow->resize(800, 600);

    const std::shared_ptr<fc::MeshSO> pPlane = BumpyPlane();
    const std::shared_ptr<fc::MeshToolsContext> pContext = pWindow->GetMainToolsContext();
    pContext->GetScene()->AddSceneObject(pPlane, true);
    pContext->GetScene()->SelectObject(pPlane, false, true);
    // The guard stands between the setup and the stroke, as the single Undo below is expected to
    // take back the stroke and nothing before it.
    pContext->GetActionHistory()->PushInteractionGuard();
    fc::GraphicsViewScene3D* pScene3D = pWindow->GetGraphicsViewScene();
    // The camera looks straight down at the origin with +Y up, so the viewport's centre falls on
    // the middle of the plane and a horizontal drag runs along X.
    pScene3D->SetCameraLookAt(Wm4::Vector3f(0, 0, 4), Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 1, 0));
    QWidget* pViewport = pWindow->GetGraphicsView()->viewport();
    pViewport->repaint();

    QTest::keyClick(pWindow, Qt::Key_1);
    const std::shared_ptr<fc::ToolManager> pManager = pContext->GetToolManager();
    auto pTool = std::dynamic_pointer_cast<fc::SmoothBrushTool>(pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr) << "key 1 starts the smoothing brush";
    EXPECT_EQ(pTool->GetTargetObject(), pPlane);

    // The baseline is taken after the tool has started and before the press, so the later
    // comparisons cover the stroke alone.
    const std::vector<unsigned char> vBefore = fc::test::MeshRecord(*pPlane);
    const double dBefore = RMSHeight(*pPlane);
    const QPoint vCentre(pViewport->width() / 2, pViewport->height() / 2);
    QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, vCentre - QPoint(60, 0));
    ASSERT_TRUE(pTool->IsStrokeActive()) << "the press reached the tool on the plane";
    pViewport->repaint();
    for (int k = 1; k <= 12; ++k) {
        const QPoint vTo = vCentre + QPoint(-60 + 10 * k, 0);
        // A move names no button as its cause but carries the left one as held. The steps go from
        // -50 to +60 pixels about the centre, so the last one ends where the release happens.
        // sendEvent returns after delivery, so each repaint follows a handled move.
        QMouseEvent move(QEvent::MouseMove, vTo, pViewport->mapToGlobal(vTo), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(pViewport, &move);
        pViewport->repaint();
    }
    QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, vCentre + QPoint(60, 0));
    EXPECT_FALSE(pTool->IsStrokeActive());
    EXPECT_LT(RMSHeight(*pPlane), dBefore) << "the drag smoothed the bumps";
    const std::vector<unsigned char> vSmoothed = fc::test::MeshRecord(*pPlane);

    QTest::keySequence(pWindow, QKeySequence::Undo);
    EXPECT_EQ(fc::test::MeshRecord(*pPlane), vBefore) << "Ctrl+Z restores the mesh record exactly";
    QTest::keySequence(pWindow, QKeySequence::Redo);
    EXPECT_EQ(fc::test::MeshRecord(*pPlane), vSmoothed) << "Ctrl+Y gives the stroke back";
}

}  // namespace
