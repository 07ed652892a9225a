#pragma once
// The events waiting to be posted, in arrival order, owned by the queue until
// the worker takes them. One mutex guards the list and the condition the
// worker waits on; any thread may push.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "sys/analytics/gaEvent.h"

namespace kelGA {

class gaEventQueue
{
public:
    using Batch = std::vector<std::unique_ptr<gaEvent>>;

    /// Appends the event and wakes every waiter. A null event is ignored.
    void Push(std::unique_ptr<gaEvent> pEvent);
    /// Everything queued, in order; the queue is left empty.
    Batch TakeAll();
    size_t Size() const;
    /// Destroys every queued event.
    void Clear();

    /// Returns once an event is queued or the stop flag is set (no time limit).
    void WaitForEvents(const std::atomic<bool>& bStop);
    /// Wakes every waiter (the stop flag's writer calls it).
    void WakeAll();

    // The lock and condition behind the waits, for the client's timed waits.
    std::mutex& GetMutex() { return m_Mutex; }
    std::condition_variable& GetCondition() { return m_Condition; }

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Condition;
    Batch m_vEvents;
};

}  // namespace kelGA
