/*
 * Hands out the freeze implementation that callers use: the installed one, or else a forwarder to
 * the OpenGLManager.
 */
#include "core/RenderLoopFreeze.h"

#include "core/OpenGLManager.h"

namespace fc {

namespace {

class OpenGLManagerFreeze : public IRenderLoopFreeze
{
public:
    void RequestFreezeRenderLoop() override { OpenGLManager::Get()->RequestFreezeRenderLoop(); }
    void UnfreezeRenderLoop() override { OpenGLManager::Get()->UnfreezeRenderLoop(); }
};

// Returned by reference so that SetRenderLoopFreeze can assign through it; null means that none is
// installed.
IRenderLoopFreeze*& InstalledFreeze()
{
    static IRenderLoopFreeze* s_pFreeze = nullptr;
    return s_pFreeze;
}

}  // namespace

IRenderLoopFreeze* GetRenderLoopFreeze()
{
    static OpenGLManagerFreeze s_Manager;
    return InstalledFreeze() != nullptr ? InstalledFreeze() : &s_Manager;
}

IRenderLoopFreeze* SetRenderLoopFreeze(IRenderLoopFreeze* pFreeze)
{
    IRenderLoopFreeze* pPrevious = InstalledFreeze();
    InstalledFreeze() = pFreeze;
    return pPrevious;
}

}  // namespace fc
