#pragma once
// A piece of work long enough to run off the UI thread: one operation that
// does it and hands back its result as a type-erased value (a bool for the
// file and tool monitors). The operation must not touch UI objects.

#include <any>

namespace fc {

class ISlowFunction
{
public:
    virtual ~ISlowFunction() = default;
    /// Does the work on the calling thread and returns its result.
    virtual std::any ExecuteSlowFunction() = 0;
};

}  // namespace fc
