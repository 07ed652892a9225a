// The transform tool in a shown 3D view, started as the main window's T does
// (the tool for the selection): dragging the gizmo's X arrow by QTest moves the
// previewed cube by the world length of the dragged pixels, seen in the read
// back frame against the cube's projected box; accepting moves the mesh, undo
// restores every vertex exactly and redo repeats the move.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/TransformSOTool.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneTestUtil.h"
#include "ViewTestFixture.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/toolui/transform/TransformSOToolUI.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "sys/Config.h"

namespace fc {
namespace {

using Wm4::Vector3f;

constexpr unsigned int kTransformSOTool = ToolTypeId::TransformSO;

std::vector<Vector3f> Positions(const MeshSO& object)
{
    const xgm::VFTriangleMesh& mesh = *object.GetSurface()->GetMesh();
    std::vector<Vector3f> v;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        v.push_back(mesh.GetVertexRef(*it));
    }
    return v;
}

class TransformToolViewTest : public test::ViewTest
{
protected:
    void SetUp() override
    {
        test::ViewTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        Config* pConfig = Config::GetInstance();
        pConfig->SetEnableTransformSnapping(false);
        pConfig->SetTransformFrameType(100);
        pConfig->SetTransformTranslateSnapUnit(-1.0f);
        m_pCube = test::MakeBoxObject(Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f));
        MainScene()->AddSceneObject(m_pCube, true);
        MainScene()->SetDefaultBounds(Wm4::AxisAlignedBox3f(-4, 4, -4, 4, -4, 4));
        m_pViewScene->SetCameraLookAt(Vector3f(0, 0, 10), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        m_Background = Frame().At(2, 2);
    }

    std::shared_ptr<TransformManipWidget> StartTool()
    {
        std::shared_ptr<ToolManager> pManager = MainContext()->GetToolManager();
        if (!pManager->CanActivateTool(kTransformSOTool, nullptr)) {
            return nullptr;
        }
        m_pTool = pManager->ActivateTool(kTransformSOTool, MainScene()->GetSelection(), nullptr, nullptr, false);
        auto pUI = std::dynamic_pointer_cast<TransformSOToolUI>(
            MainContext()->GetToolManagerInputHandler()->FindActiveToolUI(m_pTool));
        if (pUI == nullptr) {
            return nullptr;
        }
        Frame();
        return pUI->GetTransformWidget();
    }

    QPoint FindXArrow(TransformManipWidget& gizmo)
    {
        Wm4::Vector2f vScreen;
        m_pViewScene->GetCamera()->WorldToScreen(Vector3f(0, 0, 0), vScreen);
        const int y = Height - 1 - static_cast<int>(vScreen[1]);
        for (int x = static_cast<int>(vScreen[0]) + 8; x < Width; ++x) {
            if (gizmo.PickHandle(Wm4::Vector2f(static_cast<float>(x), static_cast<float>(y))) ==
                TransformManipWidget::XArrow) {
                return QPoint(x + 3, y);
            }
        }
        return QPoint(-1, -1);
    }

    void Drag(const QPoint& vFrom, int nPixels)
    {
        QWidget* pViewport = m_pView->viewport();
        QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, vFrom);
        const QPoint vTo = vFrom + QPoint(nPixels, 0);
        QMouseEvent move(QEvent::MouseMove, vTo, pViewport->mapToGlobal(vTo), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(pViewport, &move);
        QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, vTo);
    }

    /// Whether the pixel seeing the point shows something other than the background.
    bool Covered(const test::Pixels& pixels, const Vector3f& p) const
    {
        Wm4::Vector2f vScreen;
        m_pViewScene->GetCamera()->WorldToScreen(p, vScreen);
        return !test::Near(pixels.At(static_cast<int>(vScreen[0]), static_cast<int>(vScreen[1])), m_Background, 8);
    }

    std::shared_ptr<MeshSO> m_pCube;
    std::shared_ptr<Tool> m_pTool;
    std::array<int, 3> m_Background{};
};

TEST_F(TransformToolViewTest, DraggingTheXArrowMovesThePreviewAndAcceptUndoRedoMoveTheMesh)
{
    const std::vector<Vector3f> vBefore = Positions(*m_pCube);
    std::shared_ptr<TransformManipWidget> pGizmo = StartTool();
    ASSERT_NE(pGizmo, nullptr) << "the transform tool and its UI start for the selected cube";
    const QPoint vArrow = FindXArrow(*pGizmo);
    ASSERT_GE(vArrow.x(), 0) << "the X arrow is drawn and picked right of the centre";

    const int nPixels = 50;
    Drag(vArrow, nPixels);
    const float fLength = m_pViewScene->GetCamera()->PixelsToWorldLength(Vector3f(0, 0, 0), nPixels, true);
    ASSERT_GT(fLength, 1.0f) << "the cube moves clear of its old place";
    auto pTransformTool = std::dynamic_pointer_cast<TransformSOTool>(m_pTool);
    ASSERT_NE(pTransformTool, nullptr);
    EXPECT_NEAR(pTransformTool->ITransformable_GetTranslation()[0], fLength, 1e-3f * fLength);

    // The preview: the cube is drawn at its new place (away from the gizmo's
    // parts, in its lower left quarter) and no longer at its old one.
    const Vector3f vMoved(fLength, 0.0f, 0.0f);
    test::Pixels preview = Frame();
    EXPECT_TRUE(Covered(preview, vMoved + Vector3f(-0.3f, -0.3f, 0.5f)));
    EXPECT_FALSE(Covered(preview, Vector3f(-0.3f, -0.3f, 0.5f)));
    EXPECT_EQ(Positions(*m_pCube), vBefore) << "the mesh is only previewed";

    // Accept: the mesh itself moves, and the scene draws it there.
    MainContext()->GetToolManager()->AcceptActiveTool();
    const std::vector<Vector3f> vAfter = Positions(*m_pCube);
    ASSERT_EQ(vAfter.size(), vBefore.size());
    for (size_t k = 0; k < vAfter.size(); ++k) {
        EXPECT_NEAR(vAfter[k][0], vBefore[k][0] + fLength, 1e-4f);
        EXPECT_EQ(vAfter[k][1], vBefore[k][1]);
        EXPECT_EQ(vAfter[k][2], vBefore[k][2]);
    }
    test::Pixels accepted = Frame();
    EXPECT_TRUE(Covered(accepted, vMoved + Vector3f(-0.3f, -0.3f, 0.5f)));
    EXPECT_FALSE(Covered(accepted, Vector3f(-0.3f, -0.3f, 0.5f)));  // (the origin marker sits at the centre)

    std::shared_ptr<ActionHistory> pHistory = MainContext()->GetToolManager()->GetActionHistory();
    pHistory->Undo(false);
    EXPECT_EQ(Positions(*m_pCube), vBefore);
    pHistory->Redo(false);
    EXPECT_EQ(Positions(*m_pCube), vAfter);
}

}  // namespace
}  // namespace fc
