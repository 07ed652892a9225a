// The tool manager's tool jobs and guarded executions: the job manager for a
// thread count, the execution lock and the context lock. The rest of the
// manager is in ToolManager.cpp.

#include <string>
#include <utility>

#include "Core/MeshToolsAssert.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManParallelJobManager2.h"
#include "Core/ToolManager.h"

namespace fc {

// A block that throws is reported through the error handler on the thread
// that ran the job; the tool stack is not consulted from there.
void ToolManager::SetThreadCount(unsigned nThreads)
{
    const std::shared_ptr<xgm::IParallelJobManager> pJobManager = MakeToolJobManager(nThreads);
    if (const auto pThreaded = std::dynamic_pointer_cast<ToolManParallelJobManager2>(pJobManager)) {
        const std::weak_ptr<ToolManager> pWeakManager = weak_from_this();
        pThreaded->SetErrorFunction([pWeakManager](const std::string& sWhat) {
            if (const std::shared_ptr<ToolManager> pManager = pWeakManager.lock()) {
                pManager->ReportToolException(nullptr, "ToolManParallelJobManager2::RunJob", sWhat.c_str());
            }
        });
    }
    SetJobManager(pJobManager);
}

void ToolManager::SetProgressTrackingExecutor(IProgressTrackingExecutor* pExecutor)
{
    m_ExecutionLock.SetProgressTrackingExecutor(pExecutor);
}

bool ToolManager::ExecuteBoolFunction(std::function<bool()> function, bool bFlag)
{
    fcASSERT(m_bInToolActivation == false);
    return m_ExecutionLock.ExecuteBoolFunction(std::move(function), bFlag);
}

void ToolManager::ExecuteFunction(std::function<void()> function, bool bFlag)
{
    fcASSERT(m_bInToolActivation == false);
    m_ExecutionLock.ExecuteFunction(std::move(function), bFlag);
}

bool ToolManager::ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool bCancelable)
{
    fcASSERT(m_bInToolActivation == false);
    return m_ExecutionLock.ExecuteProgressJob(std::move(job), bCancelable);
}

void ToolManager::LockContext()
{
    if (const std::shared_ptr<MeshToolsContext> pContext = m_pContext.lock()) {
        pContext->LockMutex();
    }
}

void ToolManager::UnlockContext()
{
    if (const std::shared_ptr<MeshToolsContext> pContext = m_pContext.lock()) {
        pContext->UnlockMutex();
    }
}

bool ToolManager::IsExecutionLocked() { return m_ExecutionLock.IsExecutionLocked(); }

void ToolManager::WaitForExecution() { m_ExecutionLock.WaitForExecution(); }

}  // namespace fc
