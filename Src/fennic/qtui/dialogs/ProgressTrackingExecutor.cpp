/*
 * Runs jobs behind a progress window and turns what comes back into a plain answer. The adapters
 * for functions without a monitor, or with a monitor pointer, wrap their argument and go through
 * ExecuteWithResult or Execute, which both end in RunInWindow. A job that yields no value is
 * logged, and counts as false where an answer is due.
 */
#include "libgui/toolui/ProgressTrackingExecutor.h"

#include <any>
#include <utility>

#include "qtui/dialogs/ToolManagerProgressMonitor.h"
#include "qtui/mainwindow/MainWindow.h"
#include "sys/fcLog.h"

namespace fc {
namespace {

// Over the main window when there is one; a tool manager working without
// it (a headless run of the tools) gets a window of its own instead of the
// main window being made for it.
template <typename Job>
std::any RunInWindow(Job job, bool bCancellable)
{
    auto* pMonitor = new ToolManagerProgressMonitor(std::move(job), bCancellable,
                                                    ProgressTrackingExecutor::ShowDelayMs, MainWindow::PeekInstance());
    return pMonitor->Run();
}

}  // namespace

ProgressTrackingExecutor& ProgressTrackingExecutor::GetShared()
{
    // Made on the first call and never deleted, so no destructor runs at exit and late callers
    // still find it.
    static ProgressTrackingExecutor* s_pShared = new ProgressTrackingExecutor();
    return *s_pShared;
}

bool ProgressTrackingExecutor::ExecuteWithResult(std::function<bool(xgm::ProgressMonitor&)> job, bool bCancellable)
{
    const std::any result = RunInWindow(ToolManagerProgressMonitor::BoolJob(std::move(job)), bCancellable);
    // The pointer form of any_cast gives null for an empty value or another type instead of
    // throwing, so a job that answered false returns here without the log line.
    if (const bool* pAnswer = std::any_cast<bool>(&result)) {
        return *pAnswer;
    }
    fcLog::Printf(" [ProgressTrackingExecutor] the job failed or gave no answer; taken as failed\n");
    return false;
}

void ProgressTrackingExecutor::Execute(std::function<void(xgm::ProgressMonitor&)> job, bool bCancellable)
{
    const std::any result = RunInWindow(ToolManagerProgressMonitor::VoidJob(std::move(job)), bCancellable);
    // Only the presence of a value tells success; what it holds is not looked at.
    if (!result.has_value()) {
        fcLog::Printf(" [ProgressTrackingExecutor] the job failed\n");
    }
}

bool ProgressTrackingExecutor::ExecuteBoolFunction(std::function<bool()> function, bool bCancellable)
{
    // An empty function is passed on as an empty job. Wrapped in the lambda below it would look
    // like a valid job and throw std::bad_function_call only when called.
    if (!function) {
        return ExecuteWithResult(nullptr, bCancellable);
    }
    return ExecuteWithResult([function](xgm::ProgressMonitor&) { return function(); }, bCancellable);
}

void ProgressTrackingExecutor::ExecuteFunction(std::function<void()> function, bool bCancellable)
{
    if (!function) {
        Execute(nullptr, bCancellable);
        return;
    }
    Execute([function](xgm::ProgressMonitor&) { function(); }, bCancellable);
}

bool ProgressTrackingExecutor::ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool bCancellable)
{
    if (!job) {
        return ExecuteWithResult(nullptr, bCancellable);
    }
    // The pointer is taken from a reference, so the job never receives null.
    return ExecuteWithResult([job](xgm::ProgressMonitor& monitor) { return job(&monitor); }, bCancellable);
}

}  // namespace fc
