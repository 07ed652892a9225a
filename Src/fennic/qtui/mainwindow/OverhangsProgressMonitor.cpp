/*
 * Runs one of two OverhangTool jobs behind a progress window; the constructor used fixes the job,
 * and Compute picks the tool call from it.
 */
#include "qtui/mainwindow/OverhangsProgressMonitor.h"

#include <utility>

#include "AnalysisTools/OverhangTool.h"
#include "libgui/toolui/ProgressTrackingExecutor.h"

namespace fc {

// Leaves m_eJob at its in-class default, GenerateSupports, so bLift only ever accompanies that
// job.
OverhangsProgressMonitor::OverhangsProgressMonitor(bool bDeleteOnClose, std::shared_ptr<OverhangTool> pTool,
                                                   bool bLift, QWidget* pParent)
    : QThreadedProgressMonitor(bDeleteOnClose, true, ProgressTrackingExecutor::ShowDelayMs, pParent),
      m_pTool(std::move(pTool)), m_bLift(bLift)
{
}

OverhangsProgressMonitor::OverhangsProgressMonitor(bool bDeleteOnClose, std::shared_ptr<OverhangTool> pTool, Job eJob,
                                                   QWidget* pParent)
    : QThreadedProgressMonitor(bDeleteOnClose, true, ProgressTrackingExecutor::ShowDelayMs, pParent),
      m_pTool(std::move(pTool)), m_eJob(eJob), m_bLift(false)
{
}

std::any OverhangsProgressMonitor::Compute()
{
    if (m_pTool == nullptr) {
        return true;
    }
    // Any job other than ConvertToSolid falls to the support branch, so a value added to Job would
    // grow supports until it gets a branch here.
    if (m_eJob == ConvertToSolid) {
        m_pTool->ComputeConvertToSolid(this);
    } else {
        m_pTool->ComputeGenerateSupports(this);
    }
    return true;
}

}  // namespace fc
