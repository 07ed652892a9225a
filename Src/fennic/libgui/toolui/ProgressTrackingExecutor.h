#pragma once
// Runs a context's long tool jobs in a progress window: the job runs on the
// window's worker thread while the UI thread keeps the window up to date, and
// the call returns once the job has finished. The window appears only when
// the job takes longer than half a second. Stateless; one instance serves
// every tool manager for the life of the program. UI thread only.

#include <functional>

#include "Core/ToolManager.h"

namespace xgm {
class ProgressMonitor;
}

namespace fc {

class ProgressTrackingExecutor : public ToolManager::IProgressTrackingExecutor
{
public:
    /// How long a job runs before its window shows.
    static const int ShowDelayMs = 500;

    /// The executor the contexts install in their tool managers.
    static ProgressTrackingExecutor& GetShared();

    virtual ~ProgressTrackingExecutor() = default;

    /// The job's answer. A job that threw, or one that gave no answer, counts
    /// as failed: the answer is false and a line is logged; nothing is thrown.
    virtual bool ExecuteWithResult(std::function<bool(xgm::ProgressMonitor&)> job, bool bCancellable);
    /// Runs the job; a job that threw is logged.
    virtual void Execute(std::function<void(xgm::ProgressMonitor&)> job, bool bCancellable);

    // The tool manager's calls: jobs that do not report progress.
    bool ExecuteBoolFunction(std::function<bool()> function, bool bCancellable) override;
    void ExecuteFunction(std::function<void()> function, bool bCancellable) override;
    // A job that reports to the window and stops on its Cancel.
    bool ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool bCancellable) override;
};

}  // namespace fc
