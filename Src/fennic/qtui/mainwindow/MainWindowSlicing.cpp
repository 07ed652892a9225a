// The slice maker's commands of the main window: starting it on one closed,
// defect-free mesh, running its slicing under a progress window, and the
// drop tool's add-to-library request.

#include <QCoreApplication>

#include <memory>

#include "Core/ToolManager.h"
#include "EditTools/DropTool.h"
#include "Operators/MeshDefectTracker.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/UIManager.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/mainwindow/MakeSlicingProgressMonitor.h"
#include "sys/ModalBoxes.h"
#include "tools/MakeTool.h"

namespace fc {

namespace {

void RefuseMake(const char* pText)
{
    ShowModalMessageBox(MainWindow::tr("Make Slices"), MainWindow::tr(pText), ModalIconWarning,
                        QCoreApplication::translate("QObject", "Ok"));
}

}  // namespace

void MainWindow::OnBeginMake()
{
    if (m_pScene3D == nullptr || m_pCurrentContext == nullptr || m_pCurrentContext->GetScene() == nullptr) {
        return;
    }
    const std::shared_ptr<ToolManager> pManager = m_pCurrentContext->GetToolManager();
    const std::shared_ptr<Scene> pScene = m_pCurrentContext->GetScene();
    if (pManager->HasActiveTool()) {
        pManager->AcceptActiveTool();
        pManager->CancelAllTools(true);
    }
    const ToolManager::ObjectList vSelection = pScene->GetSelection();
    if (vSelection.size() != 1) {
        RefuseMake("Cannot operate on multiple selections.");
        return;
    }
    const auto pMesh = std::dynamic_pointer_cast<MeshSO>(vSelection.front());
    if (pMesh == nullptr) {
        RefuseMake("Can only apply this tool to a Mesh object.");
        return;
    }
    xgm::MeshDefectTracker defects;
    defects.SetSurface(pMesh->GetSurface());
    defects.FindDefects();
    if (!defects.GetDefects().empty()) {
        RefuseMake("Cannot operate on open, non-manifold model, model or model with defects.");
        return;
    }
    ShowObjectBrowser();
    pManager->ActivateTool(MakeTool::TypeID, vSelection, nullptr, nullptr, false);
}

void MainWindow::OnMakeSlicesDoSlicing()
{
    const std::shared_ptr<ToolManager> pManager =
        m_pCurrentContext != nullptr ? m_pCurrentContext->GetToolManager() : nullptr;
    const auto pTool = pManager != nullptr ? std::dynamic_pointer_cast<MakeTool>(pManager->GetActiveTool()) : nullptr;
    if (pTool == nullptr) {
        return;
    }
    // Auto-save waits while the slices are made off the UI thread.
    ++m_nModalDepth;
    pTool->BeginSlices();
    auto* pMonitor = new MakeSlicingProgressMonitor(true, pTool, this);
    pMonitor->Run();
    pTool->EndSlices();
    --m_nModalDepth;
    if (UIManager* pUI = UIManager::GetInstance()) {
        pUI->UpdateToolPanel();
    }
    // Accepting hides the selection, the target alone since the start, and
    // adds the slices beside it. The selection is not reset to the scene's
    // first object first: a selection change ends the running tool here, and
    // with another object first in the scene it would be hidden instead.
    OnAccept();
}

void MainWindow::OnAddToLibrary()
{
    const std::shared_ptr<ToolManager> pManager =
        m_pCurrentContext != nullptr ? m_pCurrentContext->GetToolManager() : nullptr;
    if (pManager != nullptr && std::dynamic_pointer_cast<DropTool>(pManager->GetActiveTool()) != nullptr) {
        emit OnAddCurrentPartToLibrary();
    }
}

}  // namespace fc
