#pragma once
// A mutex that knows which thread holds it, so that code which must run under
// it can check that it does (IsHeldByThisThread). Not re-entrant; usable with
// std::lock_guard and std::unique_lock.

#include <atomic>
#include <mutex>
#include <thread>

namespace fc {

class OwnerTrackingMutex
{
public:
    OwnerTrackingMutex() = default;
    OwnerTrackingMutex(const OwnerTrackingMutex&) = delete;
    OwnerTrackingMutex& operator=(const OwnerTrackingMutex&) = delete;

    void lock()
    {
        m_Mutex.lock();
        m_Owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    bool try_lock()
    {
        if (!m_Mutex.try_lock()) {
            return false;
        }
        m_Owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        return true;
    }
    void unlock()
    {
        m_Owner.store(std::thread::id(), std::memory_order_relaxed);
        m_Mutex.unlock();
    }
    /// True between this thread's lock and unlock.
    bool IsHeldByThisThread() const { return m_Owner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
    std::mutex m_Mutex;
    std::atomic<std::thread::id> m_Owner{};
};

}  // namespace fc
