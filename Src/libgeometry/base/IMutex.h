#pragma once
// A lock that can be handed around behind an interface: the tools context
// holds one and the tool manager takes it around tool execution. The
// application installs a real mutex; other implementations may stand in.

namespace xgm {

class IMutex
{
public:
    virtual ~IMutex() {}
    // Blocks until the mutex is taken.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

}  // namespace xgm
