// The analyses' repair commands of the main window: repairing every defect
// the active inspector found, or every thin region the active thickness
// analysis found, their passes on a progress window's worker thread. Each
// does nothing unless its own tool is the active one.

#include <memory>

#include "AnalysisTools/ThicknessAnalysisTool.h"
#include "Core/ToolManager.h"
#include "EditTools/InspectorTool.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/mainwindow/InspectorProgressMonitor.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/mainwindow/ThicknessProgressMonitor.h"

namespace fc {

namespace {

template <class ToolType>
std::shared_ptr<ToolType> ActiveToolOf(const std::shared_ptr<SceneUIContext>& pContext)
{
    const std::shared_ptr<ToolManager> pManager = pContext != nullptr ? pContext->GetToolManager() : nullptr;
    return pManager != nullptr ? std::dynamic_pointer_cast<ToolType>(pManager->GetActiveTool()) : nullptr;
}

}  // namespace

void MainWindow::OnInspectorRepairAll()
{
    const auto pTool = ActiveToolOf<InspectorTool>(m_pCurrentContext);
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
    UpdateToolPanel();
}

void MainWindow::OnThicknessRepairAll()
{
    const auto pTool = ActiveToolOf<ThicknessAnalysisTool>(m_pCurrentContext);
    if (pTool == nullptr) {
        return;
    }
    ++m_nModalDepth;
    if (pTool->BeginRepairAll()) {
        auto* pMonitor = new ThicknessProgressMonitor(true, pTool, this);
        pMonitor->Run();
        pTool->EndRepairAll();
    }
    --m_nModalDepth;
    UpdateToolPanel();
}

}  // namespace fc
