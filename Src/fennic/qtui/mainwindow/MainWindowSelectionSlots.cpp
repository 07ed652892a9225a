// The commands on the running face-selection tool: inverting the selection,
// smoothing its boundary, and the input mode of a left-button press. Each
// does nothing unless the face-selection tool runs; each selection change is
// one undo step.

#include <memory>

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/UIManager.h"

namespace fc {

namespace {

std::shared_ptr<FaceSelectionTool> RunningFaceSelection(const std::shared_ptr<SceneUIContext>& pContext)
{
    return pContext != nullptr ? std::dynamic_pointer_cast<FaceSelectionTool>(pContext->GetToolManager()->GetActiveTool())
                               : nullptr;
}

}  // namespace

void MainWindow::OnInvert()
{
    if (const auto pTool = RunningFaceSelection(m_pCurrentContext)) {
        pTool->InvertSelection(false, true);
    }
}

void MainWindow::OnInvertConnected()
{
    if (const auto pTool = RunningFaceSelection(m_pCurrentContext)) {
        pTool->InvertSelection(true, true);
    }
}

void MainWindow::OnOptimizeSelectionBoundary()
{
    if (const auto pTool = RunningFaceSelection(m_pCurrentContext)) {
        pTool->OptimizeSelectionBoundary(true);
    }
}

void MainWindow::OnSelectPaintMode()
{
    if (const auto pTool = RunningFaceSelection(m_pCurrentContext)) {
        pTool->m_eSelectMode = FaceSelectionTool::PaintInput;
        UIManager::GetInstance()->UpdateToolPanel();
    }
}

void MainWindow::OnSelectLassoMode()
{
    if (const auto pTool = RunningFaceSelection(m_pCurrentContext)) {
        pTool->m_eSelectMode = FaceSelectionTool::CurveOrLassoInput;
        UIManager::GetInstance()->UpdateToolPanel();
    }
}

}  // namespace fc
