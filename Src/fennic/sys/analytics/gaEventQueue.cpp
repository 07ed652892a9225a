#include "sys/analytics/gaEventQueue.h"

namespace kelGA {

void gaEventQueue::Push(std::unique_ptr<gaEvent> pEvent)
{
    if (pEvent == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_vEvents.push_back(std::move(pEvent));
    }
    m_Condition.notify_all();
}

gaEventQueue::Batch gaEventQueue::TakeAll()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Batch vBatch;
    vBatch.swap(m_vEvents);
    return vBatch;
}

size_t gaEventQueue::Size() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_vEvents.size();
}

void gaEventQueue::Clear()
{
    Batch vEvents = TakeAll();
}

void gaEventQueue::WaitForEvents(const std::atomic<bool>& bStop)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Condition.wait(lock, [&] { return !m_vEvents.empty() || bStop.load(); });
}

void gaEventQueue::WakeAll()
{
    // Taking the lock orders the wake after a waiter's check of the flag.
    { std::lock_guard<std::mutex> lock(m_Mutex); }
    m_Condition.notify_all();
}

}  // namespace kelGA
