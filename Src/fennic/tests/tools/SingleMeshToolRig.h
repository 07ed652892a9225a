#pragma once
// The fixture of the tests of tools that work on one selected mesh object:
// a modelling context with its own brush settings, a fixed orthographic
// camera looking down -Z at (cx, cy) over the square [cx - 1, cx + 1] x
// [cy - 1, cy + 1] in a 400 x 400 pixel view (screen right +X, screen up +Y),
// the tool's builder registered, and the object added, selected and handed to
// the tool as the window starts it.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "MeshRecord.h"
#include "SceneGraph/Scene.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "tools/SingleMeshToolBuilder.h"

namespace fc {
namespace test {

template <class ToolClass, unsigned int Type>
class SingleMeshToolRig : public ::testing::Test
{
protected:
    static constexpr int kViewSize = 400;

    void SetUp() override
    {
        m_pContext->Initialize();
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pHistory = m_pContext->GetActionHistory();
        m_pManager->SetBrushSettingsManager(m_pSettings);
        LookAt(0.0f, 0.0f);
        m_pManager->SetCamera(m_pCamera);
        m_pManager->GetToolRegistry()->ReserveID(Type);
        m_pManager->GetToolRegistry()->RegisterBuilder(Type, std::make_shared<SingleMeshToolBuilder<ToolClass>>());
    }
    void TearDown() override
    {
        m_pManager->CancelAllTools(false);
        m_pContext->Shutdown();
    }

    void LookAt(float cx, float cy)
    {
        m_pCamera->SetViewport(0, 0, kViewSize, kViewSize);
        m_pCamera->SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
        m_pCamera->SetPerspectiveEnabled(false);
        m_pCamera->SetOrthographicBase(-1.0f, 1.0f, 1.0f, -1.0f);
        m_pCamera->SetFrameImmediate(Wm4::Vector3f(cx, cy, 10.0f), Wm4::Vector3f(-1.0f, 0.0f, 0.0f),
                                     Wm4::Vector3f(0.0f, 1.0f, 0.0f), Wm4::Vector3f(0.0f, 0.0f, -1.0f));
    }

    std::shared_ptr<ToolClass> Start(const std::shared_ptr<MeshSO>& pObject)
    {
        m_pObject = pObject;
        m_pScene->AddSceneObject(pObject, false);
        m_pScene->SelectObject(pObject, false, false);
        m_pHistory->PushInteractionGuard();
        m_pTool = std::dynamic_pointer_cast<ToolClass>(
            m_pManager->ActivateTool(Type, m_pScene->GetSelection(), nullptr, nullptr, false));
        return m_pTool;
    }

    std::vector<unsigned char> Record() const { return MeshRecord(*m_pObject); }

    std::shared_ptr<SceneUIContext> m_pContext = std::make_shared<SceneUIContext>("Fennic");
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<Scene> m_pScene;
    std::shared_ptr<ActionHistory> m_pHistory;
    std::shared_ptr<BrushSettingsManager> m_pSettings = std::make_shared<BrushSettingsManager>();
    std::shared_ptr<xgm::Camera> m_pCamera = std::make_shared<xgm::Camera>();
    std::shared_ptr<MeshSO> m_pObject;
    std::shared_ptr<ToolClass> m_pTool;
};

}  // namespace test
}  // namespace fc
