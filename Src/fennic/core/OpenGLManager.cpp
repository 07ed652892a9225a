/*
 * Coordinates OpenGL use between the render loop and code that needs rendering to stop. During a
 * frame, marked by BeginRenderLoop and EndRenderLoop, deletes run at once and freeze requests are
 * counted; outside a frame it is the reverse, with deletes queued and a freeze taking effect
 * immediately. EndRenderLoop works off the queued deletes, and
 * HandleDeferredFreezeRenderLoopRequests turns counted requests into a freeze. Freezing releases
 * the calling thread's current context and remembers it; UnfreezeRenderLoop restores it on that
 * same thread and then emits m_Thawed.
 */
#include "core/OpenGLManager.h"

#include <QGLContext>
#include <QThread>

#include "base/DebugAssert.h"
#include "geometry/GLDraw.h"
#include "platform/DebugOutput.h"
#include "platform/GLApi.h"

namespace {

using GLDeleteBuffersProc = void (*)(GLsizei, const GLuint*);

void* CallingThread()
{
    return static_cast<void*>(QThread::currentThreadId());
}

}  // namespace

OpenGLManager* OpenGLManager::Get()
{
    // Never deleted, so destructors of other static objects can still reach the manager while the
    // program exits.
    static OpenGLManager* s_pInstance = new OpenGLManager();
    return s_pInstance;
}

void OpenGLManager::BeginRenderLoop()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bInRenderLoop = true;
}

bool OpenGLManager::EndRenderLoop()
{
    // Must run before the flag is cleared, since the flush asserts that a frame is in progress.
    // The result tells whether the GL error check after the flush found something.
    const bool bHadError = FlushDeferredDeletes();
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bInRenderLoop = false;
    return bHadError;
}

bool OpenGLManager::IsRenderLoopFrozen()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_bFreezeRenderLoop;
}

void OpenGLManager::EnableMultisample()
{
    xgm::GL().Enable(GL_MULTISAMPLE);
}

void OpenGLManager::DisableMultisample()
{
    xgm::GL().Disable(GL_MULTISAMPLE);
}

void OpenGLManager::RequestFreezeRenderLoop()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A frame in progress still needs its context, so the request is only counted here and the
    // context stays current.
    if (m_bInRenderLoop) {
        ++m_nDeferredFreezeRequests;
        xgm::DebugPrintf("[OpenGLManager::RequestFreezeRenderLoop] deferred freeze request until render loop completes\n");
        return;
    }
    // The frozen state is a flag, not a count: a second direct request before the thaw trips this
    // assert.
    lgASSERT(m_bFreezeRenderLoop == false);
    m_bFreezeRenderLoop = true;
    xgm::DebugPrintf("[OpenGLManager::RequestFreezeRenderLoop] m_bFreezeRenderLoop = true (thread %p)\n",
                     CallingThread());
    SaveAndReleaseContext("RequestFreezeRenderLoop");
}

void OpenGLManager::HandleDeferredFreezeRenderLoopRequests()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_nDeferredFreezeRequests == 0) {
        return;
    }
    xgm::DebugPrintf("[OpenGLManager::HandleDeferredFreezeRenderLoopRequests] have %d deferred requests\n",
                     m_nDeferredFreezeRequests);
    lgASSERT(m_bFreezeRenderLoop == false);
    // However many requests were counted, they lead to one freeze: with three pending, the context
    // is released once and the counter goes back to 0.
    m_bFreezeRenderLoop = true;
    xgm::DebugPrintf("[OpenGLManager::HandleDeferredFreezeRenderLoopRequests] m_bFreezeRenderLoop = true\n");
    SaveAndReleaseContext("HandleDeferredFreezeRenderLoopRequests");
    m_nDeferredFreezeRequests = 0;
}

// The caller must hold m_Mutex, as both callers do; locking it here again would deadlock.
void OpenGLManager::SaveAndReleaseContext(const char* pOperation)
{
    QGLContext* pContext = const_cast<QGLContext*>(QGLContext::currentContext());
    if (pContext == nullptr) {
        // Forgets any earlier context, so that the thaw does not restore one this freeze did not
        // release.
        m_pSavedContext = nullptr;
        xgm::DebugPrintf("[OpenGLManager::%s] no current context!!\n", pOperation);
        return;
    }
    xgm::DebugPrintf("[OpenGLManager::%s] saved context\n", pOperation);
    // Errors can only be read while the context is current, so this comes before doneCurrent.
    xgm::CheckGLError(true);
    pContext->doneCurrent();
    m_pSavedContext = pContext;
    m_SavedContextThread = std::this_thread::get_id();
}

void OpenGLManager::UnfreezeRenderLoop()
{
    if (ThawUnderLock()) {
        // Emitted after the lock is released, so a receiver on this thread may call back into the
        // manager; the mutex is not recursive. A request that was merely cancelled emits nothing.
        m_Thawed.Emit();
    }
}

bool OpenGLManager::ThawUnderLock()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A request not yet applied (made during a frame that has not handed it
    // on) and its release cancel out.
    if (m_nDeferredFreezeRequests > 0) {
        --m_nDeferredFreezeRequests;
        xgm::DebugPrintf("[OpenGLManager::UnfreezeRenderLoop] decremented freeze request count (in render loop)\n");
        return false;
    }
    lgASSERT(m_bInRenderLoop == false);
    lgASSERT(m_bFreezeRenderLoop == true);
    m_bFreezeRenderLoop = false;
    xgm::DebugPrintf("[OpenGLManager::UnfreezeRenderLoop] m_bFreezeRenderLoop = false  (thread %p)\n",
                     CallingThread());
    if (m_pSavedContext == nullptr) {
        xgm::DebugPrintf("[OpenGLManager::UnfreezeRenderLoop] no context was saved!\n");
        // Still a real thaw, as the flag has been cleared, so m_Thawed is emitted even though
        // there is no context to restore.
        return true;
    }
    // A context is made current per thread, so it is restored only on the thread that released it.
    // On another thread the saved pointer is just dropped.
    if (m_SavedContextThread != std::this_thread::get_id()) {
        xgm::DebugPrintf("[OpenGLManager::UnfreezeRenderLoop] saved context belongs to another thread; "
                         "the view makes it current when it paints\n");
    } else {
        if (!m_bInRenderLoop) {
            m_pSavedContext->makeCurrent();
        }
        xgm::CheckGLError(true);
        xgm::DebugPrintf("[OpenGLManager::UnfreezeRenderLoop] restored context\n");
    }
    m_pSavedContext = nullptr;
    return true;
}

void OpenGLManager::DeleteDisplayList(uint32_t nList)
{
    // Deleting needs a current context, which is expected only during a frame. Outside one the
    // name waits in a queue until the next EndRenderLoop; buffers and textures are handled the
    // same way.
    if (m_bInRenderLoop) {
        xgm::GL().DeleteLists(nList, 1);
        xgm::CheckGLError(true);
    } else {
        m_vDeferredDisplayLists.push_back(nList);
    }
}

void OpenGLManager::DeleteBuffer(uint32_t nBuffer)
{
    if (m_bInRenderLoop) {
        DeleteBufferNow(nBuffer);
        xgm::CheckGLError(true);
    } else {
        m_vDeferredBuffers.push_back(nBuffer);
    }
}

void OpenGLManager::DeleteTexture(uint32_t nTexture)
{
    if (m_bInRenderLoop) {
        const GLuint nName = nTexture;
        xgm::GL().DeleteTextures(1, &nName);
        xgm::CheckGLError(true);
    } else {
        m_vDeferredTextures.push_back(nTexture);
    }
}

// glDeleteBuffers is an entry point of GL 1.5, looked up in the current
// context's implementation.
void OpenGLManager::DeleteBufferNow(uint32_t nBuffer)
{
    xgm::IGLApi& gl = xgm::GL();
    if (gl.HasBufferObjects()) {
        const GLuint nName = nBuffer;
        gl.DeleteBuffers(1, &nName);
        return;
    }
    // Without the API's own buffer support, the core name is tried first and then the older ARB
    // extension name, which takes the same arguments.
    auto pDelete = reinterpret_cast<GLDeleteBuffersProc>(xgm::GL().GetProcAddress("glDeleteBuffers"));
    if (pDelete == nullptr) {
        pDelete = reinterpret_cast<GLDeleteBuffersProc>(xgm::GL().GetProcAddress("glDeleteBuffersARB"));
    }
    if (pDelete == nullptr) {
        xgm::DebugPrintf("[OpenGLManager::DeleteBuffer] no glDeleteBuffers; buffer %u not deleted\n", nBuffer);
        return;
    }
    const GLuint nName = nBuffer;
    pDelete(1, &nName);
}

bool OpenGLManager::FlushDeferredDeletes()
{
    lgASSERT(m_bInRenderLoop);
    for (uint32_t nList : m_vDeferredDisplayLists) {
        xgm::GL().DeleteLists(nList, 1);
    }
    // Each queue is emptied once its names are deleted. A name left behind would be deleted again
    // after the next frame, when GL may already have given it to a new object.
    m_vDeferredDisplayLists.clear();
    for (uint32_t nBuffer : m_vDeferredBuffers) {
        DeleteBufferNow(nBuffer);
    }
    m_vDeferredBuffers.clear();
    for (uint32_t nTexture : m_vDeferredTextures) {
        const GLuint nName = nTexture;
        xgm::GL().DeleteTextures(1, &nName);
    }
    m_vDeferredTextures.clear();
    // One check after all three queues, so an error shows that some delete failed but not which
    // one.
    return xgm::CheckGLError(true);
}
