#pragma once
// A window test over one mesh object: Prepare adds the surface to the real
// window's scene as the only selected object, behind an interaction guard, so
// that a tool started on it begins its own undo steps. TearDown makes the
// view's context current before the window goes. The million-triangle ball
// of the cancel cases is made once per program.

#include <memory>

#include <QGLWidget>

#include "Core/ActionHistory.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace fc {
namespace test {

class SingleObjectWindowTest : public WindowTest
{
protected:
    /// A ball of radius 20 with about a million triangles, made once per
    /// program; the tests that use it leave its mesh as they found it.
    static std::shared_ptr<xgm::GSurface> MillionTriangleBall()
    {
        static const std::shared_ptr<xgm::GSurface> pBall = [] {
            auto pSurface = std::make_shared<xgm::GSurface>();
            xgm::SphereGenerator sphere;
            sphere.m_fRadius = 20.0f;
            sphere.m_nSlices = 1000;
            sphere.m_nStacks = 500;
            sphere.Generate(*pSurface->GetMesh());
            pSurface->UpdateSpatialStructures(false, true, false);
            return pSurface;
        }();
        return pBall;
    }

    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    /// With bPanels the UI manager's action bar and tool panel are built, as
    /// start-up builds them (see ShowForEditing).
    void Prepare(std::shared_ptr<xgm::GSurface> pSurface, bool bPanels = false)
    {
        ShowForEditing(bPanels);
        m_pContext = Window()->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pObject = std::make_shared<fc::MeshSO>();
        m_pObject->SetSurface(pSurface);
        m_pScene->AddSceneObject(m_pObject, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pObject;
};

}  // namespace test
}  // namespace fc
