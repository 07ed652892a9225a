#pragma once
// The progress window a context's tool manager runs a long job in: it holds
// one job, either one that answers a bool or one that answers nothing, and
// runs it on the window's worker thread with itself as the job's progress
// monitor.

#include <functional>

#include "qtui/dialogs/QThreadedProgressMonitor.h"

namespace fc {

class ToolManagerProgressMonitor : public QThreadedProgressMonitor
{
public:
    using BoolJob = std::function<bool(xgm::ProgressMonitor&)>;
    using VoidJob = std::function<void(xgm::ProgressMonitor&)>;

    /// Deleted when it closes; "Cancel" with bCancellable; shown only once the
    /// job has run for nShowDelayMs.
    ToolManagerProgressMonitor(BoolJob job, bool bCancellable, int nShowDelayMs, QWidget* pParent);
    ToolManagerProgressMonitor(VoidJob job, bool bCancellable, int nShowDelayMs, QWidget* pParent);

    /// The bool job's answer, or true after the void job. An empty job throws
    /// std::bad_function_call (which Run turns into an empty result).
    std::any Compute() override;

private:
    BoolJob m_BoolJob;
    VoidJob m_VoidJob;
    bool m_bBoolJob;
};

}  // namespace fc
