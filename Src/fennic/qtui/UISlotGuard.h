#pragma once
// The try-lock that the UI manager's action-bar slots, its volume/surface and
// brush/lasso switches and its help window share: a slot reached again while
// one of them runs is dropped, never queued. Only ever tried, on the UI
// thread, so it is a flag rather than a mutex (a mutex tried by the thread
// that holds it is undefined behaviour).

namespace fc {

class UISlotGuard
{
public:
    UISlotGuard() : m_bOwns(!Held())
    {
        if (m_bOwns) {
            Held() = true;
        }
    }
    ~UISlotGuard()
    {
        if (m_bOwns) {
            Held() = false;
        }
    }
    UISlotGuard(const UISlotGuard&) = delete;
    UISlotGuard& operator=(const UISlotGuard&) = delete;

    // False when another guarded slot runs: the caller returns at once.
    bool OwnsLock() const { return m_bOwns; }

private:
    static bool& Held()
    {
        static bool s_bHeld = false;
        return s_bHeld;
    }

    bool m_bOwns;
};

}  // namespace fc
