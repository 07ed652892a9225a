#include "Core/ToolExecutionLock.h"

#include <utility>

namespace fc {

// The held mark is set after the mutex is taken and cleared before it is
// released, so that IsExecutionLocked never needs to try the mutex (which the
// asking thread may hold itself).
class ToolExecutionLock::Hold
{
public:
    explicit Hold(ToolExecutionLock& owner) : m_Owner(owner), m_Lock(owner.m_ExecutionMutex)
    {
        m_Owner.m_bLocked = true;
    }
    ~Hold() { m_Owner.m_bLocked = false; }

private:
    ToolExecutionLock& m_Owner;
    std::lock_guard<std::mutex> m_Lock;
};

bool ToolExecutionLock::ExecuteBoolFunction(std::function<bool()> function, bool bFlag)
{
    if (m_pExecutor != nullptr) {
        Hold hold(*this);
        return m_pExecutor->ExecuteBoolFunction(std::move(function), bFlag);
    }
    const std::function<bool()> run = std::move(function);
    return run();
}

void ToolExecutionLock::ExecuteFunction(std::function<void()> function, bool bFlag)
{
    if (m_pExecutor != nullptr) {
        Hold hold(*this);
        m_pExecutor->ExecuteFunction(std::move(function), bFlag);
        return;
    }
    const std::function<void()> run = std::move(function);
    run();
}

bool ToolExecutionLock::ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool bFlag)
{
    if (m_pExecutor != nullptr) {
        Hold hold(*this);
        return m_pExecutor->ExecuteProgressJob(std::move(job), bFlag);
    }
    const std::function<bool(xgm::ProgressMonitor*)> run = std::move(job);
    return run(nullptr);
}

void ToolExecutionLock::WaitForExecution()
{
    std::lock_guard<std::mutex> wait(m_ExecutionMutex);
}

}  // namespace fc
