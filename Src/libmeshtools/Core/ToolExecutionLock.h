#pragma once
// The execution lock of a tool manager and its guarded executions.
//
// Long tool functions run through ExecuteBoolFunction / ExecuteFunction. With
// a progress-tracking executor installed (the application's, which shows a
// progress display while the function runs), the execution mutex is held for
// the whole call and the executor runs the function; without one, the
// function runs at once on the calling thread and the mutex stays free.
// IsExecutionLocked tells whether a guarded execution is running (on any
// thread, the caller's included); WaitForExecution returns once none is.
//
// The tool manager holds one and offers these operations as its own (its
// IGenericFunctionExecutor side); it reports a guarded execution started
// during a tool's activation before it calls in. Algorithms may also be
// handed the lock itself as their executor.

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

#include "base/IGenericFunctionExecutor.h"

namespace xgm {
class ProgressMonitor;
}

namespace fc {

class ToolExecutionLock : public xgm::IGenericFunctionExecutor
{
public:
    /// Runs a function while it shows progress; the flag is the display's
    /// business and is passed through unchanged. Not deleted through this
    /// interface: the application keeps it alive as long as the lock.
    class IProgressTrackingExecutor
    {
    public:
        virtual bool ExecuteBoolFunction(std::function<bool()> function, bool bFlag) = 0;
        virtual void ExecuteFunction(std::function<void()> function, bool bFlag) = 0;
        /// Runs a job that reports to, and stops when cancelled through, the
        /// monitor the display hands it. An executor without a display of its
        /// own runs it as a bool function with no monitor.
        virtual bool ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool bFlag)
        {
            return ExecuteBoolFunction([job = std::move(job)]() { return job(nullptr); }, bFlag);
        }

    protected:
        ~IProgressTrackingExecutor() = default;
    };

    ToolExecutionLock() = default;
    ToolExecutionLock(const ToolExecutionLock&) = delete;
    ToolExecutionLock& operator=(const ToolExecutionLock&) = delete;

    /// Not owned; null for none.
    void SetProgressTrackingExecutor(IProgressTrackingExecutor* pExecutor) { m_pExecutor = pExecutor; }
    IProgressTrackingExecutor* GetProgressTrackingExecutor() const { return m_pExecutor; }

    /// The function's result (through the executor when there is one). An
    /// empty function throws std::bad_function_call.
    bool ExecuteBoolFunction(std::function<bool()> function, bool bFlag) override;
    void ExecuteFunction(std::function<void()> function, bool bFlag) override;
    /// The same for a job that takes the display's progress monitor (null
    /// without an executor).
    bool ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool bFlag);

    /// True while a guarded execution holds the execution mutex.
    bool IsExecutionLocked() const { return m_bLocked.load(); }
    /// Returns once no guarded execution runs. Must not be called from inside
    /// one on the thread that started it.
    void WaitForExecution();

private:
    // Holds the execution mutex for its lifetime and marks it held.
    class Hold;

    std::mutex m_ExecutionMutex;
    std::atomic<bool> m_bLocked{false};
    IProgressTrackingExecutor* m_pExecutor = nullptr;
};

}  // namespace fc
