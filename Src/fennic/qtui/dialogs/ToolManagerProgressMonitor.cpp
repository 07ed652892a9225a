#include "qtui/dialogs/ToolManagerProgressMonitor.h"

#include <utility>

namespace fc {

ToolManagerProgressMonitor::ToolManagerProgressMonitor(BoolJob job, bool bCancellable, int nShowDelayMs,
                                                       QWidget* pParent)
    : QThreadedProgressMonitor(true, bCancellable, nShowDelayMs, pParent), m_BoolJob(std::move(job)), m_bBoolJob(true)
{
}

ToolManagerProgressMonitor::ToolManagerProgressMonitor(VoidJob job, bool bCancellable, int nShowDelayMs,
                                                       QWidget* pParent)
    : QThreadedProgressMonitor(true, bCancellable, nShowDelayMs, pParent), m_VoidJob(std::move(job)), m_bBoolJob(false)
{
}

std::any ToolManagerProgressMonitor::Compute()
{
    if (m_bBoolJob) {
        return std::any(m_BoolJob(*this));
    }
    m_VoidJob(*this);
    return std::any(true);
}

}  // namespace fc
