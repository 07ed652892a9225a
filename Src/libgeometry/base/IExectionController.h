#pragma once
// What algorithms that are handed the tool manager use: the guarded
// executions of IGenericFunctionExecutor, and a lock on the data the tools
// context shares (LockContext / UnlockContext, always in pairs).

#include "base/IGenericFunctionExecutor.h"

namespace xgm {

class IExectionController : public IGenericFunctionExecutor
{
public:
    virtual ~IExectionController() {}
    virtual void LockContext() = 0;
    virtual void UnlockContext() = 0;
};

}  // namespace xgm
