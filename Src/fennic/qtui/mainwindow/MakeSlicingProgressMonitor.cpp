/*
 * Wraps one slicing run of a shared MakeTool as a progress window's job, the window passing itself
 * to the tool as the progress receiver.
 */
#include "qtui/mainwindow/MakeSlicingProgressMonitor.h"

#include <utility>

#include "tools/MakeTool.h"

namespace fc {

MakeSlicingProgressMonitor::MakeSlicingProgressMonitor(bool bDeleteOnClose, std::shared_ptr<MakeTool> pTool,
                                                       QWidget* pParent)
    : QThreadedProgressMonitor(bDeleteOnClose, false, 0, pParent), m_pTool(std::move(pTool))
{
}

std::any MakeSlicingProgressMonitor::Compute()
{
    if (m_pTool != nullptr) {
        m_pTool->ComputePendingSlices(this);
    }
    // True comes back with or without a tool, so the result does not tell whether anything was
    // sliced.
    return true;
}

}  // namespace fc
