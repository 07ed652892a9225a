// Plane Cut on a face selection in the shown main window: a sphere, S, every
// face selected, the "Plane Cut" menu command starts the tool with its
// "Plane Cut" panel, the panel's fill list takes "Minimal Fill" (the cut list
// keeps "Cut (Discard Half)"), the gizmo's normal arrow is dragged up by
// QTest and the plane follows by the dragged world length, the cut is drawn,
// Accept cuts the sphere on the plane and caps it as one undo step with
// nothing selected, Ctrl+Z gives the mesh back byte for byte and Ctrl+Y the
// cut again.

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMouseEvent>
#include <QGLWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>


#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "EditTools/FacePlanarCutTool.h"
#include "Operators/MeshPlaneCut.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/FacePlanarCutToolRenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/toolui/FacePlanarCutToolUI.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "qtui/UIManager.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "sys/Config.h"

namespace {

using fc::MainWindow;
using Wm4::Vector3f;


class PlaneCutWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    // A shown window holding one selected sphere of radius 10 at the origin,
    // seen from +z; S, then every face selected as one undo step.
    void Prepare()
    {
        MainWindow* pWindow = Window();
        pWindow->BuildFullMenuBar();
        ShowAndActivate();
        fc::UIManager::GetInstance()->RegisterStandardToolPanels();
        fc::UIManager::GetInstance()->EnableUI();
        Config::GetInstance()->SetEnableTransformSnapping(false);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = 10.0f;
        sphere.m_nStacks = 24;
        sphere.m_nSlices = 48;
        sphere.Generate(*pSurface->GetMesh());
        MeshUtils::EstimateNormals(*pSurface->GetMesh(), 1, false);
        m_pObject = std::make_shared<fc::MeshSO>();
        m_pObject->SetSurface(pSurface);
        m_pScene->AddSceneObject(m_pObject, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        pWindow->GetGraphicsViewScene()->SetCameraLookAt(Vector3f(0, 0, 60), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        m_pContext->GetActionHistory()->PushInteractionGuard();

        QTest::keyClick(Window(), Qt::Key_S);
        auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
        ASSERT_NE(pSelection, nullptr);
        std::set<unsigned> all;
        for (auto it = Mesh().TrianglesBegin(); it != Mesh().TrianglesEnd(); ++it) {
            all.insert(*it);
        }
        pSelection->SetSelection(all, true, fc::FaceSelectionTool::ReplaceSelection);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    const xgm::VFTriangleMesh& Mesh() const { return *m_pObject->GetSurface()->GetMesh(); }
    std::shared_ptr<xgm::Camera> Camera() const { return m_pWindow->GetGraphicsViewScene()->GetCamera(); }
    QWidget* Viewport() const { return m_pWindow->GetGraphicsView()->viewport(); }
    std::string State() const { return fc::test::SceneState(*m_pScene); }
    void Draw() { Viewport()->repaint(); }

    std::vector<unsigned char> Frame() { return ReadViewFrame(); }

    QPoint ToWidget(const Vector3f& p) const
    {
        Wm4::Vector2f s;
        Camera()->WorldToScreen(p, s);
        return QPoint(static_cast<int>(std::lround(s[0])), Viewport()->height() - 1 - static_cast<int>(std::lround(s[1])));
    }

    // Drags the gizmo's arrow of the frame axis by nPixels along its screen
    // direction; false when the arrow is not found along it.
    bool DragArrow(fc::TransformManipWidget& gizmo, const xgm::Frame3f& frame, int nAxis, int nHandle, int nPixels)
    {
        const QPoint o = ToWidget(frame.GetOrigin());
        const QPoint a = ToWidget(frame.GetOrigin() + frame.GetAxis(nAxis));
        const double dx = a.x() - o.x(), dy = a.y() - o.y();
        const double fLen = std::sqrt(dx * dx + dy * dy);
        if (fLen < 1.0) {
            return false;
        }
        for (int k = 8; k < 400; ++k) {
            const QPoint p(o.x() + static_cast<int>(std::lround(dx / fLen * k)),
                           o.y() + static_cast<int>(std::lround(dy / fLen * k)));
            if (gizmo.PickHandle(Wm4::Vector2f(static_cast<float>(p.x()), static_cast<float>(p.y()))) != nHandle) {
                continue;
            }
            const QPoint from(o.x() + static_cast<int>(std::lround(dx / fLen * (k + 3))),
                              o.y() + static_cast<int>(std::lround(dy / fLen * (k + 3))));
            const QPoint to(from.x() + static_cast<int>(std::lround(dx / fLen * nPixels)),
                            from.y() + static_cast<int>(std::lround(dy / fLen * nPixels)));
            QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, from);
            QMouseEvent move(QEvent::MouseMove, to, Viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(Viewport(), &move);
            QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, to);
            return true;
        }
        return false;
    }

    fcStandardToolProperties* Panel(const QString& sTitle) const
    {
        QWidget* pSection = fc::UIManager::GetInstance()->GetToolPropertiesWidget();
        if (pSection == nullptr) {
            return nullptr;
        }
        for (fcStandardToolProperties* pPanel : pSection->findChildren<fcStandardToolProperties*>()) {
            if (pPanel->GetTitle() == sTitle) {
                return pPanel;
            }
        }
        return nullptr;
    }

    QAction* ActionNamed(const QString& sText)
    {
        for (QAction* pAction : Window()->findChildren<QAction*>()) {
            QString s = pAction->text();
            s.remove(QLatin1Char('&'));
            if (s == sText) {
                return pAction;
            }
        }
        return nullptr;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pObject;
};

TEST_F(PlaneCutWindowTest, MenuPlaneCutDragMinimalFillAcceptCutsAndCapsAndUndoGivesTheMeshBack)
{
    REQUIRE_DISPLAY();
    Prepare();
    const std::string sBefore = State();
    const size_t nBefore = Mesh().GetTriangleCount();

    QAction* pPlaneCut = ActionNamed(QStringLiteral("Plane Cut"));
    ASSERT_NE(pPlaneCut, nullptr);
    EXPECT_TRUE(pPlaneCut->isEnabled());
    pPlaneCut->trigger();
    const auto pTool = std::dynamic_pointer_cast<fc::FacePlanarCutTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    const auto pUI = std::dynamic_pointer_cast<fc::FacePlanarCutToolUI>(
        m_pContext->GetToolManagerInputHandler()->FindActiveToolUI(pTool));
    ASSERT_NE(pUI, nullptr);
    ASSERT_NE(pUI->GetTransformWidget(), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<fc::FacePlanarCutToolRenderer>(
                  m_pContext->GetSceneRenderer()->GetToolRenderer(pTool)),
              nullptr);

    // The panel: "Cut (Discard Half)" stays, "Minimal Fill" is chosen.
    fcStandardToolProperties* pPanel = Panel(QStringLiteral("Plane Cut"));
    ASSERT_NE(pPanel, nullptr);
    const QList<QCustomCombobox*> combos = pPanel->findChildren<QCustomCombobox*>();
    ASSERT_EQ(combos.size(), 2);
    QCustomCombobox* pCut = combos[0]->count() == 3 ? combos[0] : combos[1];
    QCustomCombobox* pFill = pCut == combos[0] ? combos[1] : combos[0];
    ASSERT_EQ(pFill->count(), 4);
    EXPECT_EQ(pCut->text(), QStringLiteral("Cut (Discard Half)"));
    pFill->setCurrentIndex(1);
    EXPECT_EQ(pFill->text(), QStringLiteral("Minimal Fill"));
    EXPECT_EQ(pTool->GetFillType(), 2);
    EXPECT_EQ(pTool->GetCutType(), 0);

    // The plane starts through the centre, normal +Y; the normal arrow
    // points up the screen.
    const std::vector<unsigned char> vStart = Frame();
    const xgm::Frame3f frame = pTool->ITransformable_GetFrame();
    EXPECT_LT(frame.GetOrigin().Length(), 1e-3f);
    EXPECT_NEAR(frame.GetZAxis().Y(), 1.0f, 1e-5f);
    const float fPixel = Camera()->PixelsToWorldLength(frame.GetOrigin(), 1, true);
    const int nPixels = static_cast<int>(std::ceil(4.0f / fPixel));
    ASSERT_TRUE(DragArrow(*pUI->GetTransformWidget(), frame, 2, fc::TransformManipWidget::ZArrow, nPixels));
    const float fLength = Camera()->PixelsToWorldLength(frame.GetOrigin(), nPixels, true);
    const Vector3f vOrigin = pTool->ITransformable_GetOrigin();
    EXPECT_NEAR(vOrigin.Y(), fLength, 0.05f * fLength);
    EXPECT_NEAR(vOrigin.X(), 0.0f, 1e-3f);
    const float y = pTool->GetPlaneCut()->GetPlaneFrame().GetOrigin().Y();
    EXPECT_EQ(y, vOrigin.Y());

    // Drawn: the view changed with the plane.
    const std::vector<unsigned char> vMoved = Frame();
    EXPECT_NE(vMoved, vStart);
    EXPECT_EQ(Mesh().GetTriangleCount(), nBefore) << "nothing is cut before Accept";

    Window()->OnAccept();
    Draw();
    EXPECT_EQ(m_pManager->GetActiveTool() == pTool, false);
    // Cut on the plane and capped: nothing below it, no open edge, cap vertices on it.
    size_t nOnPlane = 0;
    for (auto it = Mesh().VerticesBegin(); it != Mesh().VerticesEnd(); ++it) {
        const float fy = Mesh().GetVertexRef(*it).Y();
        EXPECT_GT(fy, y - 1e-3f);
        nOnPlane += std::fabs(fy - y) < 1e-3f ? 1 : 0;
    }
    EXPECT_GT(nOnPlane, 10u);
    size_t nBoundary = 0;
    for (auto it = Mesh().EdgesBegin(); it != Mesh().EdgesEnd(); ++it) {
        nBoundary += Mesh().IsBoundaryEdge(*it) ? 1 : 0;
    }
    EXPECT_EQ(nBoundary, 0u);
    EXPECT_LT(Mesh().GetTriangleCount(), nBefore);
    // Nothing is selected after the cut.
    if (const auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool())) {
        EXPECT_TRUE(pSelection->GetSelectedTriangles().empty());
    }
    const std::string sAfter = State();
    EXPECT_NE(sAfter, sBefore);

    // One Ctrl+Z gives the scene back as it was before the tool, byte for
    // byte; Ctrl+Y cuts again.
    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(State(), sBefore);
    QTest::keySequence(Window(), QKeySequence::Redo);
    Draw();
    EXPECT_EQ(State(), sAfter);
}

// Counts the rows of view column x, within 8 rows of row y (widget pixels,
// origin top left), whose colour is the drawn line's red.
int RedRowsAround(const std::vector<unsigned char>& vFrame, int nWidth, int nHeight, int x, int y)
{
    int nRed = 0;
    for (int r = y - 8; r <= y + 8; ++r) {
        const int nRow = nHeight - 1 - r;
        if (nRow < 0 || nRow >= nHeight || x < 0 || x >= nWidth) {
            continue;
        }
        const unsigned char* p = &vFrame[(static_cast<size_t>(nRow) * nWidth + x) * 4];
        nRed += (p[0] > 180 && p[1] < 70 && p[2] < 70) ? 1 : 0;
    }
    return nRed;
}

// A line drawn across the sphere, level with y = 3 in front of it: the red
// line shows 4 pixels wide while the button is held and is gone after the
// release; the plane then holds the eye and both ends of the line; Accept
// cuts the sphere there, and one Ctrl+Z gives it back byte for byte.
TEST_F(PlaneCutWindowTest, LineDrawnAcrossTheSpherePlacesThePlaneThroughTheEyeAndAcceptCutsThere)
{
    REQUIRE_DISPLAY();
    Prepare();
    const std::string sBefore = State();
    QAction* pPlaneCut = ActionNamed(QStringLiteral("Plane Cut"));
    ASSERT_NE(pPlaneCut, nullptr);
    pPlaneCut->trigger();
    const auto pTool = std::dynamic_pointer_cast<fc::FacePlanarCutTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    ASSERT_TRUE(Camera()->IsPerspective());

    const QPoint from = ToWidget(Vector3f(-14.0f, 3.0f, 0.0f));
    const QPoint to = ToWidget(Vector3f(14.0f, 3.0f, 0.0f));
    ASSERT_EQ(from.y(), to.y());
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, from);
    for (int k = 1; k <= 4; ++k) {
        const QPoint p = from + (to - from) * k / 4;
        QMouseEvent move(QEvent::MouseMove, p, Viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &move);
    }
    const int nWidth = m_pWindow->GetGraphicsView()->GetGLWidget()->width();
    const int nHeight = m_pWindow->GetGraphicsView()->GetGLWidget()->height();
    // Beside the sphere, left of it: only the line is drawn there.
    const int x = ToWidget(Vector3f(-12.5f, 3.0f, 0.0f)).x();
    const std::vector<unsigned char> vDrawing = Frame();
    const int nRows = RedRowsAround(vDrawing, nWidth, nHeight, x, from.y());
    EXPECT_GE(nRows, 3);
    EXPECT_LE(nRows, 5) << "a line 4 pixels wide";
    EXPECT_EQ(RedRowsAround(vDrawing, nWidth, nHeight, x, from.y() - 40), 0);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(RedRowsAround(Frame(), nWidth, nHeight, x, from.y()), 0) << "gone after the release";

    // The plane through the eye and the line: normal across the view's up, origin on the sphere.
    const xgm::Frame3f frame = pTool->ITransformable_GetFrame();
    const Vector3f n = frame.GetZAxis();
    const Vector3f eye = Camera()->GetEye();
    EXPECT_NEAR(n.X(), 0.0f, 1e-3f);
    EXPECT_NEAR(n.Dot(eye - frame.GetOrigin()), 0.0f, 1e-2f);
    EXPECT_NEAR(n.Dot(Vector3f(14.0f, 3.0f, 0.0f) - frame.GetOrigin()), 0.0f, 0.1f);
    EXPECT_NEAR(n.Dot(Vector3f(-14.0f, 3.0f, 0.0f) - frame.GetOrigin()), 0.0f, 0.1f);
    EXPECT_GT(frame.GetOrigin().Z(), 1.0f) << "the mean of the hits on the front of the sphere";
    EXPECT_LT(frame.GetOrigin().Length(), 10.0f);

    Window()->OnAccept();
    Draw();
    // Every vertex on one side of the drawn plane, the cap on it.
    size_t nAbove = 0, nBelow = 0, nOnPlane = 0;
    for (auto it = Mesh().VerticesBegin(); it != Mesh().VerticesEnd(); ++it) {
        const float d = n.Dot(Mesh().GetVertexRef(*it) - frame.GetOrigin());
        nOnPlane += std::fabs(d) < 1e-3f ? 1 : 0;
        nAbove += d > 1e-3f ? 1 : 0;
        nBelow += d < -1e-3f ? 1 : 0;
    }
    EXPECT_GT(nOnPlane, 10u);
    EXPECT_TRUE(nAbove == 0 || nBelow == 0) << nAbove << " above, " << nBelow << " below";
    size_t nBoundary = 0;
    for (auto it = Mesh().EdgesBegin(); it != Mesh().EdgesEnd(); ++it) {
        nBoundary += Mesh().IsBoundaryEdge(*it) ? 1 : 0;
    }
    EXPECT_EQ(nBoundary, 0u) << "the opening is filled";
    EXPECT_NE(State(), sBefore);
    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(State(), sBefore);
}

}  // namespace
