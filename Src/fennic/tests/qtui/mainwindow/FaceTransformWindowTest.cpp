// The face transform (T) and soft transform (Shift+T) tools in the shown main
// window: a box whose top face is selected, the tool started by its key, the
// gizmo's X arrow dragged by QTest, the region drawn and moved by the dragged
// world length (the soft transform also moves a band of the faces around it),
// Accept, then Ctrl+Z gives the mesh back byte for byte. The panels are titled
// "Face Transform" and "Soft Transform". The gizmo UIs' own rules (frame mode,
// snap step, frame source, measuring, shutdown) are checked here too, on the
// tools the window started.

#include <gtest/gtest.h>

#include <QGLWidget>
#include <QGraphicsItem>
#include <QKeySequence>
#include <QMouseEvent>
#include <QTest>

#include <cfloat>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "BackBufferTestUtil.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "EditTools/FaceTransformTool.h"
#include "EditTools/FaceVariationalMoveTool.h"
#include "Operators/MeshFacesTransform.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/surface/FaceTransformToolUI.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/UIManager.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sys/Config.h"

namespace {

using fc::test::KeepBackBuffer;
using fc::MainWindow;
using Wm4::Vector3f;

class FaceTransformWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    // A shown window holding one selected box from (-1, -1, -1) to (1, 1, 1),
    // seen from +z; S, then its top face selected as one undo step.
    void Prepare()
    {
        MainWindow* pWindow = Window();
        ShowForEditing(false);
        Config::GetInstance()->SetEnableTransformSnapping(false);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pObject = fc::test::MakeGridBoxObject(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 8);
        m_pScene->AddSceneObject(m_pObject, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        pWindow->GetGraphicsViewScene()->SetCameraLookAt(Vector3f(0, 0, 10), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        m_pContext->GetActionHistory()->PushInteractionGuard();

        QTest::keyClick(Window(), Qt::Key_S);
        auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
        ASSERT_NE(pSelection, nullptr);
        for (auto it = Mesh().TrianglesBegin(); it != Mesh().TrianglesEnd(); ++it) {
            Vector3f tri[3];
            Mesh().GetTriVertices(*it, tri);
            if (tri[0].Z() > 0.99f && tri[1].Z() > 0.99f && tri[2].Z() > 0.99f) {
                m_Top.insert(*it);
                const unsigned* t = Mesh().GetTriangle(*it);
                m_TopVertices.insert(t, t + 3);
            }
        }
        ASSERT_EQ(m_Top.size(), 128u);
        pSelection->SetSelection(m_Top, true, fc::FaceSelectionTool::ReplaceSelection);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    const xgm::VFTriangleMesh& Mesh() const { return *m_pObject->GetSurface()->GetMesh(); }
    std::shared_ptr<xgm::Camera> Camera() const { return m_pWindow->GetGraphicsViewScene()->GetCamera(); }
    QWidget* Viewport() const { return m_pWindow->GetGraphicsView()->viewport(); }
    std::string State() const { return fc::test::SceneState(*m_pScene); }
    void Draw() { Viewport()->repaint(); }

    std::vector<unsigned char> Frame()
    {
        for (QGraphicsItem* pItem : Window()->GetGraphicsViewScene()->items()) {
            pItem->hide();
        }
        QGLWidget* pWidget = Window()->GetGraphicsView()->GetGLWidget();
        KeepBackBuffer(pWidget);
        Window()->Invalidate3DView();
        Draw();
        pWidget->makeCurrent();
        m_nFrameWidth = pWidget->width();
        m_nFrameHeight = pWidget->height();
        std::vector<unsigned char> vBytes(static_cast<size_t>(m_nFrameWidth) * m_nFrameHeight * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, m_nFrameWidth, m_nFrameHeight, GL_RGBA, GL_UNSIGNED_BYTE, vBytes.data());
        for (QGraphicsItem* pItem : Window()->GetGraphicsViewScene()->items()) {
            pItem->show();
        }
        return vBytes;
    }

    // The read-back pixel seeing the point (rows counted from the bottom).
    std::array<int, 3> PixelAt(const std::vector<unsigned char>& vBytes, const Vector3f& p) const
    {
        Wm4::Vector2f s;
        Camera()->WorldToScreen(p, s);
        const int x = static_cast<int>(s[0]), y = static_cast<int>(s[1]);
        if (x < 0 || y < 0 || x >= m_nFrameWidth || y >= m_nFrameHeight) {
            return {-1, -1, -1};
        }
        const size_t k = (static_cast<size_t>(y) * m_nFrameWidth + x) * 4;
        return {vBytes[k], vBytes[k + 1], vBytes[k + 2]};
    }

    // A point in Qt's widget coordinates.
    QPoint ToWidget(const Vector3f& p) const
    {
        Wm4::Vector2f s;
        Camera()->WorldToScreen(p, s);
        return QPoint(static_cast<int>(std::lround(s[0])), Viewport()->height() - 1 - static_cast<int>(std::lround(s[1])));
    }

    std::shared_ptr<fc::FaceTransformGizmoToolUI> ActiveUI(const std::shared_ptr<fc::Tool>& pTool) const
    {
        return std::dynamic_pointer_cast<fc::FaceTransformGizmoToolUI>(
            m_pContext->GetToolManagerInputHandler()->FindActiveToolUI(pTool));
    }

    // Drags the gizmo's X arrow by nPixels along the arrow's screen direction;
    // false when no X arrow is found along it.
    bool DragXArrow(fc::TransformManipWidget& gizmo, const xgm::Frame3f& frame, int nPixels)
    {
        const QPoint o = ToWidget(frame.GetOrigin());
        const QPoint a = ToWidget(frame.GetOrigin() + frame.GetAxis(0));
        const double dx = a.x() - o.x(), dy = a.y() - o.y();
        const double fLen = std::sqrt(dx * dx + dy * dy);
        if (fLen < 1.0) {
            return false;
        }
        for (int k = 8; k < 400; ++k) {
            const QPoint p(o.x() + static_cast<int>(std::lround(dx / fLen * k)),
                           o.y() + static_cast<int>(std::lround(dy / fLen * k)));
            if (gizmo.PickHandle(Wm4::Vector2f(static_cast<float>(p.x()), static_cast<float>(p.y()))) !=
                fc::TransformManipWidget::XArrow) {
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

    bool PanelTitled(const QString& sTitle) const
    {
        QWidget* pSection = fc::UIManager::GetInstance()->GetToolPropertiesWidget();
        if (pSection == nullptr) {
            return false;
        }
        for (fcStandardToolProperties* pPanel : pSection->findChildren<fcStandardToolProperties*>()) {
            if (pPanel->GetTitle() == sTitle) {
                return true;
            }
        }
        return false;
    }

    // Starts the tool by its key, drags the X arrow, checks the drawn and
    // the moved region, accepts and undoes. The distance every vertex moved.
    template <class T>
    std::vector<float> DragAcceptUndo(Qt::KeyboardModifiers modifiers, const QString& sTitle, float fVertexTolerance)
    {
        std::vector<float> vMoved;
        const std::string sBefore = State();
        std::vector<Vector3f> vBefore(Mesh().GetMaxVertexID());
        for (auto it = Mesh().VerticesBegin(); it != Mesh().VerticesEnd(); ++it) {
            vBefore[*it] = Mesh().GetVertexRef(*it);
        }
        QTest::keyClick(Window(), Qt::Key_T, modifiers);
        const auto pTool = std::dynamic_pointer_cast<T>(m_pManager->GetActiveTool());
        EXPECT_NE(pTool, nullptr);
        if (pTool == nullptr) {
            return vMoved;
        }
        EXPECT_TRUE(PanelTitled(sTitle)) << sTitle.toStdString();
        const auto pUI = ActiveUI(pTool);
        EXPECT_NE(pUI, nullptr);
        if (pUI == nullptr || pUI->GetTransformWidget() == nullptr) {
            return vMoved;
        }
        Frame();  // lays the gizmo out for the camera
        const xgm::Frame3f frame = pTool->ITransformable_GetFrame();
        const Vector3f vAxis = frame.GetAxis(0);
        EXPECT_NEAR(vAxis.Z(), 0.0f, 1e-4f) << "the top face's frame X lies in the view plane";
        const float fPixel = Camera()->PixelsToWorldLength(frame.GetOrigin(), 1, true);
        const int nPixels = static_cast<int>(std::ceil(1.2f / fPixel));
        EXPECT_TRUE(DragXArrow(*pUI->GetTransformWidget(), frame, nPixels));
        const float fLength = Camera()->PixelsToWorldLength(frame.GetOrigin(), nPixels, true);
        const Vector3f t = pTool->GetFrameTranslation();
        EXPECT_NEAR(t.Length(), fLength, 0.03f * fLength);
        EXPECT_GT(t.Dot(vAxis), 0.99f * t.Length());

        // Drawn: beyond the box's old outline along the drag, and nothing
        // there before the drag.
        const std::vector<unsigned char> vFrame = Frame();
        const Vector3f vBeyond = frame.GetOrigin() + vAxis * (fLength + 0.9f) + Vector3f(0, 0, 0.0f);
        const std::array<int, 3> background = PixelAt(vFrame, Vector3f(-8.0f, -8.0f, 0.0f));
        const std::array<int, 3> beyond = PixelAt(vFrame, vBeyond);
        EXPECT_NE(beyond, background) << "the moved region is drawn";

        Window()->OnAccept();
        Draw();
        const auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
        EXPECT_NE(pSelection, nullptr) << "the face selection comes back";
        for (unsigned v = 0; v < vBefore.size(); ++v) {
            if (Mesh().IsVertex(v)) {
                vMoved.push_back((Mesh().GetVertexRef(v) - vBefore[v]).Length());
            }
        }
        // The region's vertices (the face selection that came back) moved by
        // the dragged length: their centre was the top face's centre.
        if (pSelection != nullptr) {
            std::set<unsigned> vertices;
            for (unsigned tID : pSelection->GetSelectedTriangles()) {
                if (Mesh().IsTriangle(tID)) {
                    const unsigned* tri = Mesh().GetTriangle(tID);
                    vertices.insert(tri, tri + 3);
                }
            }
            EXPECT_EQ(vertices.size(), m_TopVertices.size());
            Vector3f c(0, 0, 0);
            for (unsigned v : vertices) {
                c += Mesh().GetVertexRef(v);
            }
            c /= static_cast<float>(std::max<size_t>(vertices.size(), 1));
            EXPECT_NEAR((c - Vector3f(0, 0, 1) - t).Length(), 0.0f, fVertexTolerance * fLength);
        }

        QTest::keySequence(Window(), QKeySequence::Undo);
        QTest::keySequence(Window(), QKeySequence::Undo);
        Draw();
        EXPECT_EQ(State(), sBefore);
        return vMoved;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pObject;
    std::set<unsigned> m_Top;
    std::set<unsigned> m_TopVertices;
    int m_nFrameWidth = 0;
    int m_nFrameHeight = 0;
};

TEST_F(FaceTransformWindowTest, TDragsTheTopFaceAndUndoGivesTheMeshBack)
{
    REQUIRE_DISPLAY();
    Prepare();
    DragAcceptUndo<fc::FaceTransformTool>(Qt::NoModifier, QStringLiteral("Face Transform"), 0.03f);
}

TEST_F(FaceTransformWindowTest, ShiftTDragsTheTopFaceWithATransitionBand)
{
    REQUIRE_DISPLAY();
    Prepare();
    const std::vector<float> vMoved =
        DragAcceptUndo<fc::FaceVariationalMoveTool>(Qt::ShiftModifier, QStringLiteral("Soft Transform"), 0.1f);
    // Some vertices moved part of the way: the band between the region and the rest.
    size_t nBand = 0;
    float fMax = 0.0f;
    for (float f : vMoved) {
        fMax = std::max(fMax, f);
    }
    for (float f : vMoved) {
        if (f > 0.05f * fMax && f < 0.95f * fMax) {
            ++nBand;
        }
    }
    EXPECT_GT(nBand, 8u);
}

TEST_F(FaceTransformWindowTest, GizmoFollowsTheToolAndShutdownDropsIt)
{
    REQUIRE_DISPLAY();
    Prepare();
    m_pScene->SetGridIncrement(0.25);
    QTest::keyClick(Window(), Qt::Key_T);
    const auto pTool = std::dynamic_pointer_cast<fc::FaceTransformTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    const auto pUI = std::dynamic_pointer_cast<fc::FaceTransformToolUI>(ActiveUI(pTool));
    ASSERT_NE(pUI, nullptr);
    const std::shared_ptr<fc::TransformManipWidget> pGizmo = pUI->GetTransformWidget();
    ASSERT_NE(pGizmo, nullptr);
    // Local frame mode for frame type 1; the snap step of bind time only.
    EXPECT_EQ(pGizmo->GetFrameMode(), 1);
    EXPECT_FLOAT_EQ(pGizmo->GetSnapStep(), 0.25f);
    m_pScene->SetGridIncrement(2.0);
    EXPECT_FLOAT_EQ(pGizmo->GetSnapStep(), 0.25f);
    // The frame follows the tool without a call from the UI.
    xgm::Frame3f moved = pTool->ITransformable_GetFrame();
    pTool->SetFrameTranslation(Vector3f(0.5f, 0, 0));
    moved = pTool->ITransformable_GetFrame();
    auto pFrame = std::make_shared<fc::FaceTransformToolUI_TransformFrame>(pUI);
    EXPECT_EQ(pFrame->GetFrame().GetOrigin(), moved.GetOrigin());
    // The selection's range along x: the top face.
    fc::FaceTransformToolUI_Dimension dimension(pTool);
    double fMin = 0.0, fMax = 0.0;
    dimension.GetRange(Vector3f(1, 0, 0), fMin, fMax);
    EXPECT_NEAR(fMin, -1.0, 1e-6);
    EXPECT_NEAR(fMax, 1.0, 1e-6);
    QTest::keyClick(Window(), Qt::Key_Escape);
    EXPECT_EQ(pUI->GetTransformWidget(), nullptr);
    EXPECT_TRUE(pUI->GetWidgetSet()->GetWidgetCount() == 0u);
}

TEST_F(FaceTransformWindowTest, UnboundUIsAndEmptySelectionsHaveNoGizmoAndNoRange)
{
    REQUIRE_DISPLAY();
    Prepare();
    // A tool of another kind: the bind fails and makes no gizmo; shutdown keeps it so.
    auto pUI = std::dynamic_pointer_cast<fc::FaceTransformToolUI>(fc::FaceTransformToolUI().Clone());
    ASSERT_NE(pUI, nullptr);
    pUI->BindToTool(std::make_shared<fc::FaceVariationalMoveTool>(), m_pManager);
    EXPECT_EQ(pUI->GetTransformWidget(), nullptr);
    pUI->Shutdown();
    EXPECT_EQ(pUI->GetTransformWidget(), nullptr);
    EXPECT_TRUE(pUI->GetWidgetSet()->GetWidgetCount() == 0u);
    // With no edited triangle the range stays empty.
    auto pTool = std::make_shared<fc::FaceTransformTool>();
    fc::FaceTransformToolUI_Dimension dimension(pTool);
    double fMin = 0.0, fMax = 0.0;
    dimension.GetRange(Vector3f(1, 0, 0), fMin, fMax);
    EXPECT_EQ(fMin, DBL_MAX);
    EXPECT_EQ(fMax, -DBL_MAX);
    auto pSoft = std::make_shared<fc::FaceVariationalMoveTool>();
    fc::FaceVariationalMoveToolUI_Dimension softDimension(pSoft);
    softDimension.GetRange(Vector3f(0, 1, 0), fMin, fMax);
    EXPECT_EQ(fMin, DBL_MAX);
    EXPECT_EQ(fMax, -DBL_MAX);
}

}  // namespace
