// The overhang tool's commands of the main window: generating supports under
// every overhang of the tool's target, turning them into one solid and
// removing them all again. Each acts on the active overhang tool and does
// nothing without one (the solid's question is asked first all the same).
// The supports grow on the progress window's worker; the edit is opened and
// recorded here on the UI thread.

#include <memory>

#include "AnalysisTools/OverhangTool.h"
#include "Core/ToolManager.h"
#include "base/ProgressMonitor.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ProgressTrackingExecutor.h"
#include "qtui/dialogs/ToolManagerProgressMonitor.h"
#include "qtui/UIManager.h"
#include "qtui/mainwindow/MainWindow.h"
#include "sys/ModalBoxes.h"

namespace fc {

namespace {

std::shared_ptr<OverhangTool> ActiveOverhangTool(const std::shared_ptr<SceneUIContext>& pContext)
{
    if (pContext == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<ToolManager> pManager = pContext->GetToolManager();
    return pManager != nullptr ? std::dynamic_pointer_cast<OverhangTool>(pManager->GetActiveTool()) : nullptr;
}

void RefreshOverhangButtons(OverhangTool& tool)
{
    if (UIManager* pManager = UIManager::GetInstance()) {
        pManager->UpdateOverhangPanelButtons(tool.HasSupportGeometry());
    }
}

}  // namespace

void MainWindow::OnOverhangsSupportAll()
{
    const std::shared_ptr<OverhangTool> pTool = ActiveOverhangTool(m_pCurrentContext);
    if (pTool == nullptr) {
        return;
    }
    pTool->EnsureOverhangsFound();
    if (!pTool->CanGenerateSupports(true)) {
        return;
    }
    // Supports already written stay: generating again would stack a second set.
    if (pTool->HasSupportGeometry()) {
        return;
    }
    // Auto-save waits while the mesh is being changed off the UI thread.
    ++m_nModalDepth;
    if (pTool->BeginGenerateSupports()) {
        auto* pMonitor = new ToolManagerProgressMonitor(
            ToolManagerProgressMonitor::VoidJob([pTool](xgm::ProgressMonitor& monitor) {
                pTool->ComputeGenerateSupports(&monitor);
            }),
            false, ProgressTrackingExecutor::ShowDelayMs, this);
        pMonitor->Run();
        pTool->EndGenerateSupports(false);
    }
    --m_nModalDepth;
    RefreshOverhangButtons(*pTool);
}

void MainWindow::OnOverhangsGenerateSolid()
{
    // In the print context the supports are always replaced.
    bool bNewObject = false;
    if (!IsPrxContextCurrent()) {
        const int nChoice = ShowModalChoiceBox(
            tr("Discard Existing Support?"),
            tr("Would you like to Generate a New Object, or replace your existing support structure? If you Replace "
               "Existing, you will not be able to edit the support afterwards. We suggest you save a .fnx file before "
               "continuing."),
            QStringList{tr("New Object"), tr("Replace Existing"), tr("Cancel")}, false, ModalIconQuestion, 80);
        if (nChoice != 0 && nChoice != 1) {
            return;
        }
        bNewObject = nChoice == 0;
    }
    const std::shared_ptr<OverhangTool> pTool = ActiveOverhangTool(m_pCurrentContext);
    if (pTool == nullptr) {
        return;
    }
    pTool->ConvertToSolid(bNewObject);
    if (bNewObject) {
        ShowObjectBrowser();
    }
    RefreshOverhangButtons(*pTool);
    UpdateToolPanel();
}

void MainWindow::OnOverhangsRemoveAllSupport()
{
    const std::shared_ptr<OverhangTool> pTool = ActiveOverhangTool(m_pCurrentContext);
    if (pTool == nullptr) {
        return;
    }
    pTool->RemoveAllSupports(true);
    RefreshOverhangButtons(*pTool);
}

}  // namespace fc
