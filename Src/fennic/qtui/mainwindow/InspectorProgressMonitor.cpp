/*
 * Hands the inspector tool's repair to the progress window's worker and shares ownership of the
 * tool, so it lives at least as long as the window.
 */
#include "qtui/mainwindow/InspectorProgressMonitor.h"

#include <utility>

#include "EditTools/InspectorTool.h"

namespace fc {

InspectorProgressMonitor::InspectorProgressMonitor(bool bDeleteOnClose, std::shared_ptr<InspectorTool> pTool,
                                                   QWidget* pParent)
    : QThreadedProgressMonitor(bDeleteOnClose, true, 500, pParent), m_pTool(std::move(pTool))
{
}

std::any InspectorProgressMonitor::Compute()
{
    if (m_pTool != nullptr) {
        m_pTool->ComputeRepairAll(this);
    }
    // The result is true without a tool too, so it does not tell whether repairs ran.
    return true;
}

}  // namespace fc
