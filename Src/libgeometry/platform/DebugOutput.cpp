/*
 * Sends debug text to one process-wide handler, or to a default writer while none is set. One
 * mutex covers both replacing the handler and calling it, so texts arrive one at a time and a
 * handler must not itself send text or swap handlers. A capture installs a handler that collects
 * text and puts the previous one back at its end.
 */
#include "platform/DebugOutput.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace xgm {

namespace {

std::mutex& HandlerMutex()
{
    static std::mutex mutex;
    return mutex;
}

DebugOutputHandler& CurrentHandler()
{
    static DebugOutputHandler handler;
    return handler;
}

void DefaultOutput(const char* pText)
{
    // Looked up once, at the first default output; setting the variable later changes nothing, and
    // only its presence counts.
    static const bool bToStderr = std::getenv("FENNIC_DEBUG_OUTPUT") != nullptr;
    if (bToStderr) {
        std::fputs(pText, stderr);
    }
}

}  // namespace

void DebugOutput(const char* pText)
{
    if (pText == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(HandlerMutex());
    DebugOutputHandler& handler = CurrentHandler();
    if (handler) {
        handler(pText);
    } else {
        DefaultOutput(pText);
    }
}

void DebugPrintf(const char* pFormat, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, pFormat);
    // Longer text is cut to 1023 characters plus the terminator.
    std::vsnprintf(buffer, sizeof(buffer), pFormat, args);
    va_end(args);
    DebugOutput(buffer);
}

DebugOutputHandler SetDebugOutputHandler(DebugOutputHandler handler)
{
    std::lock_guard<std::mutex> lock(HandlerMutex());
    DebugOutputHandler old = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return old;
}

struct DebugOutputCapture::Impl
{
    mutable std::mutex mutex;
    std::string text;
    bool bCallingThreadOnly = false;
    std::thread::id thread;
};

DebugOutputCapture::DebugOutputCapture(Threads threads) : m_pImpl(new Impl)
{
    Impl* pImpl = m_pImpl;
    pImpl->bCallingThreadOnly = threads == Threads::CallingThread;
    pImpl->thread = std::this_thread::get_id();
    // Installed after the fields are filled, since another thread may call it at once.
    m_previous = SetDebugOutputHandler([pImpl](const char* pText) {
        if (pImpl->bCallingThreadOnly && std::this_thread::get_id() != pImpl->thread) {
            return;
        }
        // Text and Clear do not take the handler mutex, so the string needs its own.
        std::lock_guard<std::mutex> lock(pImpl->mutex);
        pImpl->text += pText;
    });
}

DebugOutputCapture::~DebugOutputCapture()
{
    // The swap waits for a handler call in progress, so the Impl is no longer in use there when
    // deleted.
    SetDebugOutputHandler(std::move(m_previous));
    delete m_pImpl;
}

std::string DebugOutputCapture::Text() const
{
    std::lock_guard<std::mutex> lock(m_pImpl->mutex);
    return m_pImpl->text;
}

void DebugOutputCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_pImpl->mutex);
    m_pImpl->text.clear();
}

}  // namespace xgm
