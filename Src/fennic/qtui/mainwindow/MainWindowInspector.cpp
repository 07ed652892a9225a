// The inspector's command of the main window: repairing every defect the
// active inspector found, its passes on a progress window's worker thread.

#include <memory>

#include "Core/ToolManager.h"
#include "EditTools/InspectorTool.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/UIManager.h"
#include "qtui/mainwindow/InspectorProgressMonitor.h"
#include "qtui/mainwindow/MainWindow.h"

namespace fc {

void MainWindow::OnInspectorRepairAll()
{
    const std::shared_ptr<ToolManager> pManager =
        m_pCurrentContext != nullptr ? m_pCurrentContext->GetToolManager() : nullptr;
    const auto pTool =
        pManager != nullptr ? std::dynamic_pointer_cast<InspectorTool>(pManager->GetActiveTool()) : nullptr;
    if (pTool == nullptr) {
        return;
    }
    // Auto-save waits while the mesh is being changed off the UI thread.
    ++m_nModalDepth;
    if (pTool->BeginRepairAll()) {
        auto* pMonitor = new InspectorProgressMonitor(true, pTool, this);
        pMonitor->Run();
        pTool->EndRepairAll();
    }
    --m_nModalDepth;
    if (UIManager* pUI = UIManager::GetInstance()) {
        pUI->UpdateToolPanel();
    }
}

}  // namespace fc
