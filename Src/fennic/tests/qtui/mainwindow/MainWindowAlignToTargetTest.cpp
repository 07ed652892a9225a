// Align To Target in the real main window: a lumpy sphere as the
// projection target, a copy of it moved by a small rigid motion, its upper faces
// selected, Align To Target from its action, "Improve Solution" and Accept
// on the panel: the patch lies on the target; Undo by its key brings the
// object back (the second press: the first takes back the selection step
// of the face selection restored after the accept).

#include <gtest/gtest.h>

#include <QAction>
#include <QGLWidget>
#include <QKeySequence>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/SceneProjectionTargetWrapper.h"
#include "Core/ToolManager.h"
#include "EditTools/AlignToTargetTool.h"
#include "EventualAssert.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace {

using fc::MainWindow;
using V3 = Wm4::Vector3f;

std::shared_ptr<fc::MeshSO> MakeLumpyObject(bool bMoved)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = 24;
    sphere.m_nSlices = 32;
    sphere.Generate(*pMesh);
    // Pulled out of shape, so that no motion maps it onto itself.
    for (auto it = pMesh->VerticesBegin(); it != pMesh->VerticesEnd(); ++it) {
        const V3 p = pMesh->GetVertexRef(*it);
        pMesh->SetVertex(*it, V3(1.5f * p[0] + 0.3f * p[1] * p[1], p[1] + 0.25f * p[2] * p[0], 0.7f * p[2] + 0.2f * p[0]));
    }
    if (bMoved) {
        // 5 degrees about Z, then 0.2 along X.
        const float c = std::cos(5.0f * 3.14159265f / 180.0f), s = std::sin(5.0f * 3.14159265f / 180.0f);
        for (auto it = pMesh->VerticesBegin(); it != pMesh->VerticesEnd(); ++it) {
            const V3 p = pMesh->GetVertexRef(*it);
            pMesh->SetVertex(*it, V3(c * p[0] - s * p[1] + 0.2f, s * p[0] + c * p[1], p[2]));
        }
    }
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
    return pObject;
}

class AlignToTargetWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    void Prepare()
    {
        MainWindow* pWindow = Window();
        ShowForEditing(false);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pTarget = MakeLumpyObject(false);
        m_pObject = MakeLumpyObject(true);
        m_pScene->AddSceneObject(m_pTarget, false);
        m_pScene->AddSceneObject(m_pObject, false);
        m_pScene->SetProjectionTarget(m_pTarget);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
        pWindow->GetGraphicsViewScene()->SetCameraLookAt(V3(0, 1, 5), V3(0, 0, 0), V3(0, 1, 0));
        Draw();
        // The faces of the moved object above y = -0.5: most of it, all but its bottom.
        const xgm::VFTriangleMesh& mesh = *m_pObject->GetSurface()->GetMesh();
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            V3 v[3];
            mesh.GetTriVertices(*it, v);
            if (v[0][1] > -0.5f && v[1][1] > -0.5f && v[2][1] > -0.5f) {
                m_Patch.insert(*it);
            }
        }
    }

    void Draw() { Window()->GetGraphicsView()->viewport()->repaint(); }

    std::vector<V3> Positions() const
    {
        std::vector<V3> v;
        const xgm::VFTriangleMesh& mesh = *m_pObject->GetSurface()->GetMesh();
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            v.push_back(mesh.GetVertexRef(*it));
        }
        return v;
    }

    QPushButton* PanelButton(const char* pName)
    {
        QWidget* pPanel = fc::UIManager::GetInstance()->GetToolPropertiesWidget();
        return pPanel != nullptr ? pPanel->findChild<QPushButton*>(QString::fromLatin1(pName)) : nullptr;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pTarget, m_pObject;
    std::set<unsigned> m_Patch;
};

TEST_F(AlignToTargetWindowTest, APatchAlignedAndAcceptedLiesOnTheTargetAndUndoBringsItBack)
{
    REQUIRE_DISPLAY();
    Prepare();
    const std::vector<V3> before = Positions();
    QAction* pAction = Window()->GetAction(MainWindow::ActAlignToTarget);
    ASSERT_NE(pAction, nullptr);
    EXPECT_EQ(pAction->text().toStdString(), "Align To Target");

    QTest::keyClick(Window(), Qt::Key_S);
    auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    ASSERT_FALSE(m_Patch.empty());
    pSelection->SetSelection(m_Patch, true, fc::FaceSelectionTool::ReplaceSelection);
    m_pContext->GetActionHistory()->PushInteractionGuard();
    ASSERT_TRUE(pAction->isEnabled());

    pAction->trigger();
    auto pTool = std::dynamic_pointer_cast<fc::AlignToTargetTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetSelectedTriangles().size(), m_Patch.size());
    FC_ASSERT_EVENTUALLY(PanelButton("ImproveSolutionButton") != nullptr, 5000);
    // The first frame solves once; "Improve Solution" continues from there.
    Draw();
    EXPECT_TRUE(pTool->IsComputed());
    const int nSteps = pTool->GetStepCount();
    EXPECT_GE(nSteps, 1);
    // The default tolerance (0.01 mm) is coarse for an object of this size.
    pTool->SetToleranceWorld(0.0f);
    PanelButton("ImproveSolutionButton")->click();
    EXPECT_GE(pTool->GetStepCount(), nSteps + 1);
    PanelButton("ImproveSolutionButton")->click();
    EXPECT_EQ(Positions(), before) << "nothing moves before accept";

    QPushButton* pAccept = PanelButton("AcceptButton");
    ASSERT_NE(pAccept, nullptr);
    pAccept->click();
    EXPECT_EQ(std::dynamic_pointer_cast<fc::AlignToTargetTool>(m_pManager->GetActiveTool()), nullptr);
    const xgm::VFTriangleMesh& mesh = *m_pObject->GetSurface()->GetMesh();
    fc::SceneProjectionTargetWrapper target(m_pTarget);
    for (unsigned t : m_Patch) {
        unsigned v[3];
        mesh.GetTriangle(t, v);
        for (unsigned k : v) {
            V3 q;
            ASSERT_TRUE(target.FindNearestPoint(mesh.GetVertexRef(k), q, nullptr, 0.0f));
            EXPECT_LT((q - mesh.GetVertexRef(k)).Length(), 1e-3f) << "vertex " << k;
        }
    }
    Draw();

    // The face selection comes back after the accept with its own selection
    // step on top, which the first Undo takes back; the next one reaches the
    // alignment.
    auto restored = [&] {
        const std::vector<V3> now = Positions();
        for (size_t i = 0; i < now.size(); ++i) {
            if ((now[i] - before[i]).Length() >= 1e-5f) {
                return false;
            }
        }
        return now.size() == before.size();
    };
    int nUndos = 0;
    while (!restored() && nUndos < 3) {
        QTest::keySequence(Window(), QKeySequence::Undo);
        ++nUndos;
    }
    EXPECT_LE(nUndos, 2);
    const std::vector<V3> after = Positions();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_LT((after[i] - before[i]).Length(), 1e-5f) << "vertex " << i;
    }
}

}  // namespace
