#pragma once
// A window test over one mesh object: Prepare adds the surface to the real
// window's scene as the only selected object, behind an interaction guard, so
// that a tool started on it begins its own undo steps. TearDown makes the
// view's context current before the window goes.

#include <memory>

#include <QGLWidget>

#include "Core/ActionHistory.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/surface/GSurface.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace fc {
namespace test {

class SingleObjectWindowTest : public WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    void Prepare(std::shared_ptr<xgm::GSurface> pSurface)
    {
        ShowForEditing(false);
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
