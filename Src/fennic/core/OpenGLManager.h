#pragma once
// The process-wide guard around the 3D view's OpenGL context.
//
// - It marks when the view's render loop runs, so that nothing draws
//   re-entrantly.
// - It freezes the render loop while other code spins an event loop of its
//   own (modal boxes, saving, library and export operations): frozen, the
//   render loop draws nothing and the context that was current is released;
//   the unfreeze makes it current again. A freeze asked for during a frame
//   waits for the frame's end (HandleDeferredFreezeRenderLoopRequests); any
//   number of such requests becomes one freeze, and a request released within
//   the same frame cancels out. Freezes do not nest.
// - It defers deleting GL display lists, buffer objects and textures released outside
//   the render loop (when no context is sure to be current) to the end of the
//   next frame.
//
// Misuse (a nested freeze, an unfreeze without a freeze, a flush outside the
// render loop) is reported through lgASSERT and the operation carries on.
//
// Threads: the render loop, deletions and the flush run on the UI thread.
// Freezes may be asked for and released from any thread; a context is only
// ever released or made current on the thread it was current on, so a freeze
// released on another thread leaves the context for the view to make current
// when it next paints.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Signal.h"

class QGLContext;

class OpenGLManager
{
public:
    // The manager, made on the first call (on the UI thread).
    static OpenGLManager* Get();

    void BeginRenderLoop();
    // Flushes the deferred deletions, then leaves the render loop; answers
    // whether a GL error was pending after the flush.
    bool EndRenderLoop();
    bool IsInRenderLoop() const { return m_bInRenderLoop.load(); }
    bool IsRenderLoopFrozen();

    void EnableMultisample();
    void DisableMultisample();

    // Freezes now, or (during a frame) at the frame's end.
    void RequestFreezeRenderLoop();
    // Applies the freeze requests made during the frame that just ended.
    void HandleDeferredFreezeRenderLoopRequests();
    // Undoes one freeze request; when that thaws the loop, the thawed signal
    // follows (outside the lock, on the calling thread).
    void UnfreezeRenderLoop();
    // Emitted each time the render loop thaws, so that a view whose frames
    // were refused while frozen can ask for a new one.
    xgm::Signal<>& GetThawedSignal() { return m_Thawed; }

    // Deleted at once inside the render loop, else queued for the next frame.
    void DeleteDisplayList(uint32_t nList);
    void DeleteBuffer(uint32_t nBuffer);
    void DeleteTexture(uint32_t nTexture);
    // Deletes everything queued (lists, then buffers, then textures, each
    // queue in order); answers
    // whether a GL error was pending afterwards.
    bool FlushDeferredDeletes();

private:
    OpenGLManager() = default;
    // Releases the calling thread's current context and keeps it for the
    // unfreeze. Called under m_Mutex.
    void SaveAndReleaseContext(const char* pOperation);
    // The unfreeze itself; answers whether the loop thawed.
    bool ThawUnderLock();
    static void DeleteBufferNow(uint32_t nBuffer);

    std::atomic<bool> m_bInRenderLoop{false};
    std::mutex m_Mutex;
    int m_nDeferredFreezeRequests = 0;
    bool m_bFreezeRenderLoop = false;
    QGLContext* m_pSavedContext = nullptr;
    std::thread::id m_SavedContextThread;
    std::vector<uint32_t> m_vDeferredDisplayLists;
    std::vector<uint32_t> m_vDeferredBuffers;
    std::vector<uint32_t> m_vDeferredTextures;
    xgm::Signal<> m_Thawed;
};
