#pragma once
// A small thread-safe signal: slots are connected, disconnected and called in
// connection order.
//
// Each signal owns one mutex that guards its slot list. Emit() takes a snapshot
// of the list under the mutex and calls the slots outside it, synchronously on
// the emitting thread, so a slot may connect or disconnect slots (itself
// included) or emit other signals without deadlocking. A slot connected during
// an emission is first called by the next emission; a slot disconnected during
// an emission is not called again, not even later in the same emission.
//
// Connect() returns a SignalConnection: a handle that can disconnect its slot
// later and stays safe to use after the signal itself is gone. A
// ScopedSignalConnection disconnects when it goes out of scope.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace xgm {

namespace detail {

// The part of a signal's shared state that a connection handle needs.
class SignalStateBase
{
public:
    virtual ~SignalStateBase() {}
    virtual void Disconnect(uint64_t nSlotID) = 0;
    virtual bool IsConnected(uint64_t nSlotID) const = 0;
};

}  // namespace detail

class SignalConnection
{
public:
    SignalConnection() = default;
    SignalConnection(std::weak_ptr<detail::SignalStateBase> pState, uint64_t nSlotID)
        : m_pState(std::move(pState)), m_nSlotID(nSlotID)
    {
    }

    // Disconnects the slot; nothing when it is disconnected already or the
    // signal no longer exists.
    void Disconnect()
    {
        if (std::shared_ptr<detail::SignalStateBase> pState = m_pState.lock()) {
            pState->Disconnect(m_nSlotID);
        }
        m_pState.reset();
    }

    bool IsConnected() const
    {
        std::shared_ptr<detail::SignalStateBase> pState = m_pState.lock();
        return pState && pState->IsConnected(m_nSlotID);
    }

private:
    std::weak_ptr<detail::SignalStateBase> m_pState;
    uint64_t m_nSlotID = 0;
};

// Owns a connection and disconnects it on destruction or reassignment.
class ScopedSignalConnection
{
public:
    ScopedSignalConnection() = default;
    ScopedSignalConnection(SignalConnection connection) : m_Connection(std::move(connection)) {}
    ScopedSignalConnection(ScopedSignalConnection&& other) noexcept : m_Connection(std::move(other.m_Connection))
    {
        other.m_Connection = SignalConnection();
    }
    ScopedSignalConnection& operator=(ScopedSignalConnection&& other) noexcept
    {
        if (this != &other) {
            m_Connection.Disconnect();
            m_Connection = std::move(other.m_Connection);
            other.m_Connection = SignalConnection();
        }
        return *this;
    }
    ScopedSignalConnection(const ScopedSignalConnection&) = delete;
    ScopedSignalConnection& operator=(const ScopedSignalConnection&) = delete;
    ~ScopedSignalConnection() { m_Connection.Disconnect(); }

    void Disconnect() { m_Connection.Disconnect(); }
    bool IsConnected() const { return m_Connection.IsConnected(); }
    // Gives up ownership without disconnecting.
    SignalConnection Release()
    {
        SignalConnection connection = std::move(m_Connection);
        m_Connection = SignalConnection();
        return connection;
    }

private:
    SignalConnection m_Connection;
};

template <class... Args>
class Signal
{
public:
    using Slot = std::function<void(Args...)>;

    Signal() : m_pState(std::make_shared<State>()) {}
    // Connections made to this signal report disconnected afterwards.
    ~Signal() { DisconnectAll(); }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // An empty slot is not connected (the returned handle is disconnected).
    SignalConnection Connect(Slot slot)
    {
        if (!slot) {
            return SignalConnection();
        }
        auto pEntry = std::make_shared<Entry>(std::move(slot));
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        pEntry->nID = m_pState->nNextID++;
        m_pState->vSlots.push_back(pEntry);
        return SignalConnection(m_pState, pEntry->nID);
    }

    void DisconnectAll()
    {
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        for (const std::shared_ptr<Entry>& pEntry : m_pState->vSlots) {
            pEntry->bConnected.store(false);
        }
        m_pState->vSlots.clear();
    }

    size_t GetSlotCount() const
    {
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        return m_pState->vSlots.size();
    }
    bool IsEmpty() const { return GetSlotCount() == 0; }

    // Calls every connected slot in connection order, on the calling thread.
    void Emit(Args... args) const
    {
        std::vector<std::shared_ptr<Entry>> vSnapshot;
        {
            std::lock_guard<std::mutex> lock(m_pState->mutex);
            if (m_pState->vSlots.empty()) {
                return;
            }
            vSnapshot = m_pState->vSlots;
        }
        for (const std::shared_ptr<Entry>& pEntry : vSnapshot) {
            if (pEntry->bConnected.load()) {
                pEntry->slot(args...);
            }
        }
    }
    void operator()(Args... args) const { Emit(args...); }

private:
    struct Entry
    {
        explicit Entry(Slot s) : slot(std::move(s)) {}
        Slot slot;
        uint64_t nID = 0;
        std::atomic<bool> bConnected{true};
    };

    struct State : detail::SignalStateBase
    {
        void Disconnect(uint64_t nSlotID) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (size_t i = 0; i < vSlots.size(); ++i) {
                if (vSlots[i]->nID == nSlotID) {
                    vSlots[i]->bConnected.store(false);
                    vSlots.erase(vSlots.begin() + static_cast<std::ptrdiff_t>(i));
                    return;
                }
            }
        }
        bool IsConnected(uint64_t nSlotID) const override
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (const std::shared_ptr<Entry>& pEntry : vSlots) {
                if (pEntry->nID == nSlotID) {
                    return true;
                }
            }
            return false;
        }

        mutable std::mutex mutex;
        std::vector<std::shared_ptr<Entry>> vSlots;
        uint64_t nNextID = 1;
    };

    std::shared_ptr<State> m_pState;
};

}  // namespace xgm
