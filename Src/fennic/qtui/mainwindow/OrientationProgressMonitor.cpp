/*
 * Runs an OverhangTool's direction search as the job of a progress window, which shares ownership
 * of the tool and hands itself over to receive the progress.
 */
#include "qtui/mainwindow/OrientationProgressMonitor.h"

#include <utility>

#include "AnalysisTools/OverhangTool.h"
#include "libgui/toolui/ProgressTrackingExecutor.h"

namespace fc {

OrientationProgressMonitor::OrientationProgressMonitor(bool bDeleteOnClose, std::shared_ptr<OverhangTool> pTool,
                                                       QWidget* pParent)
    : QThreadedProgressMonitor(bDeleteOnClose, true, ProgressTrackingExecutor::ShowDelayMs, pParent),
      m_pTool(std::move(pTool))
{
}

std::any OrientationProgressMonitor::Compute()
{
    if (m_pTool != nullptr) {
        m_pTool->SearchOrientations(this);
    }
    // The result is true even when there is no tool, so callers cannot read the search's outcome
    // from it.
    return true;
}

}  // namespace fc
