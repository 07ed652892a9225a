// The overhang tool's commands of the main window: generating supports under
// every overhang of the tool's target and removing them all again. Both act
// on the active overhang tool and do nothing without one.

#include <memory>

#include "AnalysisTools/OverhangTool.h"
#include "Core/ToolManager.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/UIManager.h"
#include "qtui/mainwindow/MainWindow.h"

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
    pTool->GenerateSupports(false, nullptr);
    RefreshOverhangButtons(*pTool);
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
