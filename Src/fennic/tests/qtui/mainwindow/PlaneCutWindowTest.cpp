// Plane Cut on a face selection in the shown main window: a sphere, S, every
// face selected, the "Plane Cut" menu command starts the tool with its
// "Plane Cut" panel, the panel's fill list takes "Minimal Fill" (the cut list
// keeps "Cut (Discard Half)"), the gizmo's normal arrow is dragged up by
// QTest and the plane follows by the dragged world length, the cut is drawn,
// Accept cuts the sphere on the plane and caps it as one undo step with
// nothing selected, Ctrl+Z gives the mesh back byte for byte and Ctrl+Y the
// cut again. Drawn with the program's shaders, the selected faces behind the
// plane show as a ghost the background shows through, and around a small
// sphere the plane's grid keeps 41 lines each way, 0.1 apart and ending 2.0
// out, as the view zooms.

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMouseEvent>
#include <QGLWidget>
#include <QTest>

#include <algorithm>
#include <array>
#include <functional>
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
#include "FileCommandTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "UserModelMeshes.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/surface/FacePlanarCutToolRenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/toolui/surface/FacePlanarCutToolUI.h"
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
#include "sg/Renderer.h"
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

    // A shown window holding one selected sphere of the radius at the origin,
    // seen from the eye; S, then every face selected as one undo step.
    void Prepare(float fRadius = 10.0f, const Vector3f& vEye = Vector3f(0, 0, 60),
                 const Vector3f& vUp = Vector3f(0, 1, 0))
    {
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = fRadius;
        sphere.m_nStacks = 24;
        sphere.m_nSlices = 48;
        sphere.Generate(*pSurface->GetMesh());
        PrepareWith(pSurface, vEye, vUp, [](const Vector3f&) { return true; });
    }

    // The same with the surface, the faces whose centroid passes the test selected.
    void PrepareWith(const std::shared_ptr<xgm::GSurface>& pSurface, const Vector3f& vEye, const Vector3f& vUp,
                     const std::function<bool(const Vector3f&)>& select)
    {
        MainWindow* pWindow = Window();
        ShowForEditing(false);
        Config::GetInstance()->SetEnableTransformSnapping(false);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        MeshUtils::EstimateNormals(*pSurface->GetMesh(), 1, false);
        m_pObject = std::make_shared<fc::MeshSO>();
        m_pObject->SetSurface(pSurface);
        m_pScene->AddSceneObject(m_pObject, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        pWindow->GetGraphicsViewScene()->SetCameraLookAt(vEye, Vector3f(0, 0, 0), vUp);
        m_pContext->GetActionHistory()->PushInteractionGuard();

        QTest::keyClick(Window(), Qt::Key_S);
        auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
        ASSERT_NE(pSelection, nullptr);
        std::set<unsigned> chosen;
        for (auto it = Mesh().TrianglesBegin(); it != Mesh().TrianglesEnd(); ++it) {
            if (select(Mesh().GetTriCentroid(*it))) {
                chosen.insert(*it);
            }
        }
        pSelection->SetSelection(chosen, true, fc::FaceSelectionTool::ReplaceSelection);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    const xgm::VFTriangleMesh& Mesh() const { return *m_pObject->GetSurface()->GetMesh(); }
    std::shared_ptr<xgm::Camera> Camera() const { return m_pWindow->GetGraphicsViewScene()->GetCamera(); }
    QWidget* Viewport() const { return m_pWindow->GetGraphicsView()->viewport(); }
    std::string State() const { return fc::test::SceneState(*m_pScene); }
    void Draw() { Viewport()->repaint(); }

    std::vector<unsigned char> Frame() { return ReadViewFrame(); }

    // The test root holds no shader folder: the view's programs are built
    // afresh from the source tree's, so that the frame is drawn as the
    // program draws it.
    void UseShadersFromSourceTree()
    {
        fc::test::ScopedEnvironment root("_HLVD_ROOT", FENNIC_SOURCE_ROOT);
        m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        fc::Renderer::GetBuiltInShaders().pActive.reset();
        Frame();
    }

    // The colour of widget pixel p (origin top left) in a frame; (-1, -1, -1) off the view.
    std::array<int, 3> Pixel(const std::vector<unsigned char>& vFrame, const QPoint& p) const
    {
        const int nWidth = m_pWindow->GetGraphicsView()->GetGLWidget()->width();
        const int nHeight = m_pWindow->GetGraphicsView()->GetGLWidget()->height();
        const int nRow = nHeight - 1 - p.y();
        if (p.x() < 0 || p.x() >= nWidth || nRow < 0 || nRow >= nHeight) {
            return {-1, -1, -1};
        }
        const unsigned char* q = &vFrame[(static_cast<size_t>(nRow) * nWidth + p.x()) * 4];
        return {q[0], q[1], q[2]};
    }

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

// A 12-triangle box from 0 to 10 (as CAD programs export one), S, faces
// selected, the "Plane Cut" menu command, the panel's cut and fill lists, and
// Accept at the plane the tool starts with (y = 5). Every face selected:
// "Remeshed Fill" leaves the upper half closed, "Slice (Keep Both)" two
// closed halves, and one Ctrl+Z gives the box back. Three faces selected:
// the cut would open the box along the selection's border, so the tool's
// message box (the program's modal box) says why, the box stays as it was
// and the tool stays open: "No Fill" then makes the open cut the user can
// have, and Escape there leaves the box untouched. Every face but the bottom
// selected: discarding the lower half would leave the bottom face alone
// with its four edges open (the selection's border lies in the discarded
// half), so that cut is refused too, while keeping both halves closes both.
using mrtest::BoxFaces;

struct CoarseBoxRow
{
    const char* pName;
    int nCutItem;      // 0 "Cut (Discard Half)", 1 "Slice (Keep Both)"
    BoxFaces eFaces;
    int nShells;       // 0: refused
    double fVolume;
    const char* pReason;  // what the refusal says
};

class PlaneCutCoarseBoxWindowTest : public PlaneCutWindowTest, public ::testing::WithParamInterface<CoarseBoxRow>
{
};

TEST_P(PlaneCutCoarseBoxWindowTest, RemeshedFillLeavesNoHole)
{
    REQUIRE_DISPLAY();
    const CoarseBoxRow& row = GetParam();
    auto pSurface = std::make_shared<xgm::GSurface>();
    usermodels::AddCoarseBox(*pSurface->GetMesh(), Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    const BoxFaces eFaces = row.eFaces;
    PrepareWith(pSurface, Vector3f(40, 30, 50), Vector3f(0, 1, 0),
                [eFaces](const Vector3f& c) { return mrtest::OnBoxFaces(eFaces, c); });
    fc::test::ScriptedBoxes boxes;
    const std::string sBefore = State();

    QAction* pPlaneCut = ActionNamed(QStringLiteral("Plane Cut"));
    ASSERT_NE(pPlaneCut, nullptr);
    pPlaneCut->trigger();
    const auto pTool = std::dynamic_pointer_cast<fc::FacePlanarCutTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    fcStandardToolProperties* pPanel = Panel(QStringLiteral("Plane Cut"));
    ASSERT_NE(pPanel, nullptr);
    const QList<QCustomCombobox*> combos = pPanel->findChildren<QCustomCombobox*>();
    ASSERT_EQ(combos.size(), 2);
    QCustomCombobox* pCut = combos[0]->count() == 3 ? combos[0] : combos[1];
    QCustomCombobox* pFill = pCut == combos[0] ? combos[1] : combos[0];
    pCut->setCurrentIndex(row.nCutItem);
    pFill->setCurrentIndex(2);
    EXPECT_EQ(pFill->text(), QStringLiteral("Remeshed Fill"));
    EXPECT_EQ(pTool->GetFillType(), 3);
    EXPECT_EQ(pTool->GetCutType(), row.nCutItem);
    EXPECT_NEAR(pTool->ITransformable_GetOrigin().Y(), 5.0f, 1e-4f);
    Draw();
    Window()->OnAccept();
    Draw();
    if (row.nShells == 0) {
        ASSERT_EQ(boxes.vAsked.size(), 1u) << "accepted, leaving " << mrtest::CountEdges(Mesh()).nBoundaryEdges
                                           << " open edges and " << usermodels::CountShells(Mesh()) << " shells";
        EXPECT_EQ(boxes.vAsked[0].sHeading, QStringLiteral("Cannot Accept"));
        EXPECT_TRUE(boxes.vAsked[0].sText.contains(QString::fromUtf8(row.pReason)))
            << boxes.vAsked[0].sText.toStdString();
        EXPECT_TRUE(boxes.vAsked[0].sText.contains(QStringLiteral("No Fill")));
        EXPECT_EQ(State(), sBefore);
        // The tool is still there and usable: unfilled, the cut is made.
        ASSERT_EQ(m_pManager->GetActiveTool(), pTool);
        pFill->setCurrentIndex(0);
        EXPECT_EQ(pTool->GetFillType(), 0);
        Draw();
        Window()->OnAccept();
        Draw();
        EXPECT_EQ(boxes.vAsked.size(), 1u) << "no second box";
        EXPECT_NE(State(), sBefore);
        EXPECT_GT(mrtest::CountEdges(Mesh()).nBoundaryEdges, 0) << "the open cut asked for";
        QTest::keySequence(Window(), QKeySequence::Undo);
        Draw();
        EXPECT_EQ(State(), sBefore);
        return;
    }
    EXPECT_TRUE(boxes.vAsked.empty());
    const mrtest::MeshCounts counts = mrtest::CountEdges(Mesh());
    EXPECT_EQ(counts.nBoundaryEdges, 0);
    EXPECT_EQ(counts.nNonManifoldEdges, 0);
    EXPECT_EQ(usermodels::CountShells(Mesh()), row.nShells);
    EXPECT_NEAR(usermodels::SignedVolume(Mesh()), row.fVolume, 1e-3 * row.fVolume);
    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(State(), sBefore);
}

const CoarseBoxRow kCoarseBoxRows[] = {
    {"discard_half", 0, BoxFaces::All, 1, 500.0, ""},
    {"keep_both", 1, BoxFaces::All, 2, 1000.0, ""},
    {"three_faces", 0, BoxFaces::ThreeFaces, 0, 0.0, "runs on past the selected faces"},
    {"all_but_the_bottom", 0, BoxFaces::AllButTheBottom, 0, 0.0, "border of the selection lies on the side"},
    {"all_but_the_bottom_keep_both", 1, BoxFaces::AllButTheBottom, 2, 1000.0, ""},
};

INSTANTIATE_TEST_SUITE_P(Cuts, PlaneCutCoarseBoxWindowTest, ::testing::ValuesIn(kCoarseBoxRows),
                         [](const ::testing::TestParamInfo<CoarseBoxRow>& info) { return info.param.pName; });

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

// The sphere seen edge-on to the plane through its centre (normal +Y): the
// selected faces below the plane are drawn as the ghost, the kept half above
// is the cut. Over a black and then a white background, the ghost lets the
// background through and the cut does not; beside the sphere only the
// background shows.
TEST_F(PlaneCutWindowTest, TheSelectedFacesBehindThePlaneShowAsATranslucentGhost)
{
    REQUIRE_DISPLAY();
    Prepare();
    QAction* pPlaneCut = ActionNamed(QStringLiteral("Plane Cut"));
    ASSERT_NE(pPlaneCut, nullptr);
    pPlaneCut->trigger();
    const auto pTool = std::dynamic_pointer_cast<fc::FacePlanarCutTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    ASSERT_NEAR(pTool->ITransformable_GetFrame().GetZAxis().Y(), 1.0f, 1e-5f);
    UseShadersFromSourceTree();

    Config::GetInstance()->SetBackgroundColor(QColor(0, 0, 0));
    const std::vector<unsigned char> vBlack = Frame();
    Config::GetInstance()->SetBackgroundColor(QColor(255, 255, 255));
    const std::vector<unsigned char> vWhite = Frame();
    // Points on the front of the sphere, away from the gizmo at the centre
    // and the arrows to its right.
    auto Front = [](float x, float y) { return Vector3f(x, y, std::sqrt(100.0f - x * x - y * y)); };
    for (const Vector3f& p : {Front(-4, -5), Front(0, -7), Front(-7, -3), Front(3, -8)}) {
        const std::array<int, 3> b = Pixel(vBlack, ToWidget(p)), w = Pixel(vWhite, ToWidget(p));
        SCOPED_TRACE(testing::Message() << "ghost at " << p.X() << ", " << p.Y());
        EXPECT_GT(std::max({b[0], b[1], b[2]}), 20) << "drawn over black";
        EXPECT_LT(std::min({w[0], w[1], w[2]}), 235) << "drawn over white";
        for (int c = 0; c < 3; ++c) {
            EXPECT_GT(w[c] - b[c], 30) << "the background shows through, channel " << c;
        }
    }
    for (const Vector3f& p : {Front(-4, 5), Front(-6, 2), Front(2, 8)}) {
        const std::array<int, 3> b = Pixel(vBlack, ToWidget(p)), w = Pixel(vWhite, ToWidget(p));
        SCOPED_TRACE(testing::Message() << "cut at " << p.X() << ", " << p.Y());
        EXPECT_GT(std::max({b[0], b[1], b[2]}), 20);
        for (int c = 0; c < 3; ++c) {
            EXPECT_LE(std::abs(w[c] - b[c]), 2) << "opaque, channel " << c;
        }
    }
    for (const Vector3f& p : {Vector3f(-14, -5, 0), Vector3f(-14, 5, 0)}) {
        EXPECT_EQ(Pixel(vBlack, ToWidget(p)), (std::array<int, 3>{0, 0, 0}));
        EXPECT_EQ(Pixel(vWhite, ToWidget(p)), (std::array<int, 3>{255, 255, 255}));
    }
}

// A small sphere (radius 0.5) seen from straight above the plane through its
// centre: around it the grid shows 41 grey lines each way, 0.1 apart, ending
// 2.0 from the plane's origin, whether the view is zoomed in or out.
TEST_F(PlaneCutWindowTest, TheGridKeepsFourByFourUnitsAndATenthSpacingAtEveryZoom)
{
    REQUIRE_DISPLAY();
    Prepare(0.5f, Vector3f(0, 12, 0), Vector3f(0, 0, -1));
    QAction* pPlaneCut = ActionNamed(QStringLiteral("Plane Cut"));
    ASSERT_NE(pPlaneCut, nullptr);
    pPlaneCut->trigger();
    const auto pTool = std::dynamic_pointer_cast<fc::FacePlanarCutTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    const xgm::Frame3f plane = pTool->GetPlaneCut()->GetPlaneFrame();
    ASSERT_NEAR(plane.GetZAxis().Y(), 1.0f, 1e-5f);
    auto At = [&](float u, float v) {
        return ToWidget(plane.GetOrigin() + plane.GetAxis(0) * u + plane.GetAxis(1) * v);
    };
    auto IsGrid = [](const std::array<int, 3>& c) {
        return std::abs(c[0] - 128) <= 2 && std::abs(c[1] - 128) <= 2 && std::abs(c[2] - 128) <= 2;
    };
    // The gizmo's ring of buttons, grey as well, runs 200 pixels about the
    // origin on screen: samples near it are left out.
    auto OffTheRing = [&](const QPoint& p) {
        const QPoint d = p - At(0.0f, 0.0f);
        return std::fabs(std::sqrt(static_cast<float>(d.x() * d.x() + d.y() * d.y())) - 200.0f) > 20.0f;
    };
    // Grid grey at p or a pixel next to it.
    auto GridNear = [&](const std::vector<unsigned char>& vFrame, const QPoint& p) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (IsGrid(Pixel(vFrame, p + QPoint(dx, dy)))) {
                    return true;
                }
            }
        }
        return false;
    };

    // 12 units above, then 9, then 18.
    for (const float fZoom : {0.0f, 3.0f, -9.0f}) {
        SCOPED_TRACE(testing::Message() << "zoom " << fZoom);
        Camera()->Zoom(fZoom);
        const std::vector<unsigned char> vFrame = Frame();
        // Cells at least 6 pixels wide, so that a cell's middle is clear of its lines.
        ASSERT_GE((At(0.1f, 1.65f) - At(0.0f, 1.65f)).manhattanLength(), 6);
        ASSERT_GE(Pixel(vFrame, At(2.2f, 2.2f))[0], 0) << "the whole grid is in view";
        ASSERT_GE(Pixel(vFrame, At(-2.2f, -2.2f))[0], 0) << "the whole grid is in view";
        // Across a band 1.65 out, clear of the sphere and the scene's ground grid.
        int nChecked = 0, nSamples = 0;
        for (int i = 0; i <= 40; ++i) {
            const float c = -2.0f + 0.1f * static_cast<float>(i);
            // Each sample checked where it is clear of the button ring.
            auto ExpectLine = [&](const QPoint& p, const char* pWhat, float fOffset) {
                ++nSamples;
                if (OffTheRing(p)) {
                    ++nChecked;
                    EXPECT_TRUE(GridNear(vFrame, p)) << pWhat << c << " at " << fOffset;
                }
            };
            auto ExpectClear = [&](const QPoint& p, bool bNear, const char* pWhat, float fOffset) {
                ++nSamples;
                if (OffTheRing(p)) {
                    ++nChecked;
                    EXPECT_FALSE(bNear ? GridNear(vFrame, p) : IsGrid(Pixel(vFrame, p)))
                        << pWhat << c << " at " << fOffset;
                }
            };
            for (const float fBand : {1.65f, -1.65f}) {
                ExpectLine(At(c, fBand), "line u = ", fBand);
                ExpectLine(At(fBand, c), "line v = ", fBand);
                if (i < 40) {
                    ExpectClear(At(c + 0.05f, fBand), false, "cell after u = ", fBand);
                    ExpectClear(At(fBand, c + 0.05f), false, "cell after v = ", fBand);
                }
            }
            // Nothing beyond the square's border.
            for (const float fOut : {2.12f, -2.12f}) {
                ExpectClear(At(c, fOut), true, "beyond the border at u = ", fOut);
                ExpectClear(At(fOut, c), true, "beyond the border at v = ", fOut);
            }
        }
        EXPECT_GT(2 * nChecked, nSamples) << "most samples lie clear of the ring";
    }
}

}  // namespace
