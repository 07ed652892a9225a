// Commands of the main window on the running tool's own jobs: the hollow
// tool's drain holes placed or removed, the running tool's parameters listed
// in the log; and the mass properties of the first selected object written
// to the debugger output.

#include <cstdio>
#include <memory>
#include <string>

#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "Core/ToolParameterSet.h"
#include "EditTools/HollowTool.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "platform/DebugOutput.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "sys/fcLog.h"

namespace fc {

namespace {

std::shared_ptr<Tool> RunningTool(const std::shared_ptr<SceneUIContext>& pContext)
{
    const std::shared_ptr<ToolManager> pManager = pContext != nullptr ? pContext->GetToolManager() : nullptr;
    return pManager != nullptr ? pManager->GetActiveTool() : nullptr;
}

}  // namespace

void MainWindow::OnHollowGenerateHoles()
{
    const auto pTool = std::dynamic_pointer_cast<HollowTool>(RunningTool(m_pCurrentContext));
    if (pTool == nullptr) {
        return;
    }
    // The holes placed before are replaced by the new ones.
    pTool->AutoGenerateHoles();
    Invalidate3DView();
    UpdateToolPanel();
}

void MainWindow::OnHollowRemoveHoles()
{
    const auto pTool = std::dynamic_pointer_cast<HollowTool>(RunningTool(m_pCurrentContext));
    if (pTool == nullptr) {
        return;
    }
    // Without holes nothing is removed and nothing is recorded.
    pTool->RemoveAllPoints();
    Invalidate3DView();
    UpdateToolPanel();
}

void MainWindow::OnListParametersForCurrentTool()
{
    const std::shared_ptr<Tool> pTool = RunningTool(m_pCurrentContext);
    if (pTool == nullptr) {
        return;
    }
    std::string sList;
    pTool->GetParameterSet()->ListParameters(sList);
    fcLog::Print(sList);
}

void MainWindow::OnAnalyzeMassProperties()
{
    if (m_pCurrentContext == nullptr) {
        return;
    }
    const std::shared_ptr<Scene> pScene = m_pCurrentContext->GetScene();
    if (pScene == nullptr || pScene->GetSelection().empty()) {
        return;
    }
    const auto pObject = std::dynamic_pointer_cast<MeshSO>(pScene->GetSelection().front());
    if (pObject == nullptr || pObject->GetSurface() == nullptr) {
        return;
    }
    double dVolume = 0.0;
    Wm4::Vector3d vCentre;
    Wm4::Matrix3d mInertia;
    MeshUtils::ComputeMassProperties(*pObject->GetSurface()->GetMesh(), pScene->GetSceneTransform(), dVolume, vCentre,
                                     mInertia);
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer), "Mass is %f,  COM is %f,%f,%f\n", dVolume, vCentre[0], vCentre[1],
                  vCentre[2]);
    xgm::DebugOutput(buffer);
}

}  // namespace fc
