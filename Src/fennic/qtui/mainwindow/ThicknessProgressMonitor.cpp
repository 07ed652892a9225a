/*
 * Runs a ThicknessAnalysisTool's repair of everything as the job of a progress window, which keeps
 * the tool alive through its shared pointer and receives the progress.
 */
#include "qtui/mainwindow/ThicknessProgressMonitor.h"

#include <utility>

#include "AnalysisTools/ThicknessAnalysisTool.h"
#include "libgui/toolui/ProgressTrackingExecutor.h"

namespace fc {

ThicknessProgressMonitor::ThicknessProgressMonitor(bool bDeleteOnClose, std::shared_ptr<ThicknessAnalysisTool> pTool,
                                                   QWidget* pParent)
    : QThreadedProgressMonitor(bDeleteOnClose, true, ProgressTrackingExecutor::ShowDelayMs, pParent),
      m_pTool(std::move(pTool))
{
}

std::any ThicknessProgressMonitor::Compute()
{
    if (m_pTool != nullptr) {
        m_pTool->ComputeRepairAll(this);
    }
    // True is returned without a tool as well, so it is no sign that repairs were made.
    return true;
}

}  // namespace fc
