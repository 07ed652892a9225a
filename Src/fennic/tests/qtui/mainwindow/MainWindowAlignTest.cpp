// The align tool in the real main window: Align on one of two boxes, both
// sides set to Surface Point, a click on A's top (source) and a Shift-click
// on B's top (target) in the shown view, Accept: A lies turned over on B,
// seen in the read-back frame along the contact line; Undo by its key
// brings A and its frame back.

#include <gtest/gtest.h>

#include <QGLWidget>
#include <QGraphicsItem>
#include <QKeySequence>
#include <QTest>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "BackBufferTestUtil.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "EditTools/AlignSOTool.h"
#include "SceneGraph/Camera.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace {

using fc::test::KeepBackBuffer;
using fc::MainWindow;
using Wm4::Vector3f;

class AlignWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    QGLWidget* GL() { return Window()->GetGraphicsView()->GetGLWidget(); }

    std::vector<unsigned char> Frame()
    {
        for (QGraphicsItem* pItem : Window()->GetGraphicsViewScene()->items()) {
            pItem->hide();
        }
        KeepBackBuffer(GL());
        Window()->Invalidate3DView();
        Window()->GetGraphicsView()->viewport()->repaint();
        GL()->makeCurrent();
        std::vector<unsigned char> v(static_cast<size_t>(GL()->width()) * GL()->height() * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, GL()->width(), GL()->height(), GL_RGBA, GL_UNSIGNED_BYTE, v.data());
        return v;
    }

    // Whether the pixel (rows from the bottom) that sees the point differs between two frames.
    bool Changed(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, const Vector3f& p)
    {
        Wm4::Vector2f s;
        m_pManager->GetCamera()->WorldToScreen(p, s);
        const int x = static_cast<int>(s[0]), y = static_cast<int>(s[1]);
        if (x < 0 || y < 0 || x >= GL()->width() || y >= GL()->height()) {
            ADD_FAILURE() << "off screen";
            return false;
        }
        const size_t k = (static_cast<size_t>(y) * GL()->width() + x) * 4;
        return std::abs(a[k] - b[k]) + std::abs(a[k + 1] - b[k + 1]) + std::abs(a[k + 2] - b[k + 2]) > 24;
    }

    // The widget point that sees the world point.
    QPoint ToWidget(const Vector3f& p)
    {
        Wm4::Vector2f s;
        m_pManager->GetCamera()->WorldToScreen(p, s);
        return QPoint(static_cast<int>(s[0]), GL()->height() - 1 - static_cast<int>(s[1]));
    }

    void Prepare()
    {
        MainWindow* pWindow = Window();
        ShowForEditing(false);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pA = fc::test::MakeGridBoxObject(Vector3f(3, 0, 0), Vector3f(4, 1, 1), 8);
        m_pB = fc::test::MakeGridBoxObject(Vector3f(5, 0, 0), Vector3f(6, 0.5f, 1), 8);
        m_pScene->AddSceneObject(m_pA, false);
        m_pScene->AddSceneObject(m_pB, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pA, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
        pWindow->GetGraphicsViewScene()->SetCameraLookAt(Vector3f(4.5f, 4.0f, 6.0f), Vector3f(4.5f, 0.5f, 0.5f),
                                                         Vector3f(0, 1, 0));
        m_vBefore = Frame();
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pA, m_pB;
    std::vector<unsigned char> m_vBefore;
};

TEST_F(AlignWindowTest, SurfacePointOntoSurfacePointTurnsAOverOntoBAndUndoRestoresIt)
{
    REQUIRE_DISPLAY();
    Prepare();
    const std::map<int32_t, std::string> before = fc::test::ObjectContentStates(*m_pScene);
    const xgm::Frame3f frameBefore = m_pA->GetFrame();
    std::vector<Vector3f> vPositions;
    for (auto it = m_pA->GetSurface()->GetMesh()->VerticesBegin(); it != m_pA->GetSurface()->GetMesh()->VerticesEnd();
         ++it) {
        vPositions.push_back(m_pA->GetSurface()->GetMesh()->GetVertexRef(*it));
    }

    Window()->OnBeginAlignSO();
    const auto pTool = std::dynamic_pointer_cast<fc::AlignSOTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    // With the defaults (Center Point / World Origin) a click is left to the scene.
    ASSERT_EQ(pTool->GetTargetType(), 0);
    pTool->SetSourceType(10);
    pTool->SetTargetType(10);
    Frame();

    QWidget* pViewport = Window()->GetGraphicsView()->viewport();
    QTest::mouseClick(pViewport, Qt::LeftButton, Qt::NoModifier, ToWidget(Vector3f(3.5f, 1.0f, 0.5f)));
    QTest::mouseClick(pViewport, Qt::LeftButton, Qt::ShiftModifier, ToWidget(Vector3f(5.5f, 0.5f, 0.5f)));
    EXPECT_NEAR(pTool->GetSourceFrame().GetOrigin()[1], 1.0f, 1e-4f);
    EXPECT_NEAR(pTool->GetTargetFrame().GetOrigin()[1], 0.5f, 1e-4f);
    EXPECT_NEAR(pTool->GetSourceFrame().GetAxisY()[1], 1.0f, 1e-4f);
    EXPECT_NEAR(pTool->GetTargetFrame().GetAxisY()[1], 1.0f, 1e-4f);

    Window()->OnAccept();
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    // A stands on B's top, turned over: its former top face (normal +Y at
    // y = 1) is now at y = 0.5 facing down onto B.
    const Wm4::AxisAlignedBox3f box = m_pA->GetBounds(false);
    EXPECT_NEAR(box.Min[1], 0.5f, 0.03f);
    EXPECT_NEAR(box.Max[1], 1.5f, 0.03f);
    EXPECT_NEAR(0.5f * (box.Min[0] + box.Max[0]), 5.5f, 0.03f);
    const xgm::VFTriangleMesh& mesh = *m_pA->GetSurface()->GetMesh();
    size_t nFacingDown = 0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const Vector3f n = mesh.GetTriNormal(*it);
        Vector3f vTri[3];
        mesh.GetTriVertices(*it, vTri);
        if (n[1] < -0.99f && std::fabs(vTri[0][1] - 0.5f) < 0.03f) {
            ++nFacingDown;
        }
    }
    EXPECT_EQ(nFacingDown, 2u * 8u * 8u);

    // Along the contact line: above it A's front face appears where the
    // ground was seen, below it B's front face is as it was; A's old place is
    // empty. (Just above the line the ray saw B's top before, shaded much like
    // A's front face now.)
    const std::vector<unsigned char> v = Frame();
    EXPECT_TRUE(Changed(m_vBefore, v, Vector3f(5.5f, 1.4f, 1.0f)));
    EXPECT_FALSE(Changed(m_vBefore, v, Vector3f(5.5f, 0.4f, 1.0f)));
    EXPECT_TRUE(Changed(m_vBefore, v, Vector3f(3.5f, 0.5f, 1.0f)));

    QTest::keySequence(Window(), QKeySequence::Undo);
    // The transform is undone by its inverse, which brings a half turn back
    // to within float rounding, not to the bit: every vertex of A is back
    // within 1e-5, B is untouched.
    const std::map<int32_t, std::string> after = fc::test::ObjectContentStates(*m_pScene);
    EXPECT_EQ(after.at(m_pB->GetID()), before.at(m_pB->GetID()));
    const xgm::VFTriangleMesh& undone = *m_pA->GetSurface()->GetMesh();
    ASSERT_EQ(undone.GetVertexCount(), vPositions.size());
    size_t k = 0;
    for (auto it = undone.VerticesBegin(); it != undone.VerticesEnd(); ++it, ++k) {
        const Vector3f d = undone.GetVertexRef(*it) - vPositions[k];
        EXPECT_LT(d.Length(), 1e-5f) << "vertex " << *it;
    }
    EXPECT_EQ(m_pA->GetFrame().GetOrigin(), frameBefore.GetOrigin());
    EXPECT_EQ(m_pA->GetFrame().GetRotation(), frameBefore.GetRotation());
}

}  // namespace
