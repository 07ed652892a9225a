#pragma once
// Runs a function on behalf of an algorithm, possibly while a progress display
// is shown. The tool manager implements it (through IExectionController); the
// flag is handed to the progress display unchanged.

#include <functional>

namespace xgm {

class IGenericFunctionExecutor
{
public:
    /// Runs the function and answers its result.
    virtual bool ExecuteBoolFunction(std::function<bool()> function, bool bFlag) = 0;
    virtual void ExecuteFunction(std::function<void()> function, bool bFlag) = 0;

protected:
    // Not deleted through this interface.
    ~IGenericFunctionExecutor() = default;
};

}  // namespace xgm
