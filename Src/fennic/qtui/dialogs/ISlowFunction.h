#pragma once
// A piece of work long enough to run off the UI thread: one operation that
// does it and hands back its result as a type-erased value (a bool for the
// file and tool monitors: the work's success). The operation must not touch
// UI objects; it may throw, and the monitor that runs it turns that into an
// empty result.

#include <any>

namespace fc {

class ISlowFunction
{
public:
    virtual ~ISlowFunction() = default;
    /// Does the work on the calling thread and returns its result.
    virtual std::any Compute() = 0;
};

}  // namespace fc
