#pragma once
// What long operations need of the 3D view's render loop: freeze it before a
// nested event loop starts and release it afterwards, in pairs. By default
// this is the OpenGLManager's freeze; a test installs a counting stand-in.

namespace fc {

class IRenderLoopFreeze
{
public:
    virtual ~IRenderLoopFreeze() = default;
    virtual void RequestFreezeRenderLoop() = 0;
    virtual void UnfreezeRenderLoop() = 0;
};

/// The installed freeze, or the OpenGLManager's when none is installed.
IRenderLoopFreeze* GetRenderLoopFreeze();

/// Installs pFreeze (not owned; null restores the OpenGLManager's) and answers
/// the one installed before (null for the OpenGLManager's). UI thread only.
IRenderLoopFreeze* SetRenderLoopFreeze(IRenderLoopFreeze* pFreeze);

}  // namespace fc
