#pragma once
// What algorithms that are handed the tool manager use: the guarded
// executions of IGenericFunctionExecutor, and a lock on the data the tools
// context shares (LockContext / UnlockContext, always in pairs).
//
// A job that reports progress and watches for cancel runs through
// ExecuteProgressJob: a controller with a progress display hands the job the
// display's monitor; the default runs it as a guarded execution without one.

#include <functional>

#include "base/IGenericFunctionExecutor.h"

namespace xgm {

class ProgressMonitor;

class IExectionController : public IGenericFunctionExecutor
{
public:
    virtual ~IExectionController() {}
    virtual void LockContext() = 0;
    virtual void UnlockContext() = 0;

    /// Runs the job and answers its result; bCancelable asks for a Cancel
    /// button. The monitor the job gets may be null.
    virtual bool ExecuteProgressJob(std::function<bool(ProgressMonitor*)> job, bool bCancelable)
    {
        return ExecuteBoolFunction([job]() { return job(nullptr); }, bCancelable);
    }
};

}  // namespace xgm
