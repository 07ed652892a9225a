/*
 * Connects lambdas to signals, emits, and checks which slots ran, in what order and how often.
 * Connect returns a connection that can end its slot, and the scoped form does so in its
 * destructor. The tests go from plain emission through changes made by a running slot and
 * connections that outlive their signal to use from several threads. Slots capture local variables
 * by reference, so those are declared before the signal runs.
 */
#include "base/Signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using xgm::ScopedSignalConnection;
using xgm::Signal;
using xgm::SignalConnection;

TEST(SignalTest, SlotsRunInConnectionOrderWithTheEmittedArguments)
{
    Signal<int, const std::string&> signal;
    std::vector<std::string> calls;
    signal.Connect([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
    signal.Connect([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
    signal.Emit(1, "x");
    // The call operator must do the same as Emit, so its results simply continue the list.
    signal(2, "y");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x", "a2y", "b2y"}));
    EXPECT_EQ(signal.GetSlotCount(), 2u);
}

TEST(SignalTest, EmittingWithoutSlotsAndConnectingAnEmptySlotDoNothing)
{
    Signal<int> signal;
    signal.Emit(3);
    // An empty slot would throw if it were called. It is not stored at all: the returned
    // connection is unconnected and the signal stays empty.
    SignalConnection connection = signal.Connect(Signal<int>::Slot());
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_TRUE(signal.IsEmpty());
}

TEST(SignalTest, DisconnectedSlotIsNoLongerCalled)
{
    Signal<> signal;
    int nA = 0, nB = 0;
    SignalConnection a = signal.Connect([&] { ++nA; });
    SignalConnection b = signal.Connect([&] { ++nB; });
    signal.Emit();
    a.Disconnect();
    EXPECT_FALSE(a.IsConnected());
    EXPECT_TRUE(b.IsConnected());
    signal.Emit();
    a.Disconnect();  // twice is harmless
    EXPECT_EQ(nA, 1);
    EXPECT_EQ(nB, 2);
    signal.DisconnectAll();
    EXPECT_FALSE(b.IsConnected());
    signal.Emit();
    EXPECT_EQ(nB, 2);
}

TEST(SignalTest, SlotsMayChangeTheConnectionsWhileTheSignalRuns)
{
    Signal<> signal;
    std::vector<std::string> calls;
    // Declared before the lambdas, which capture them by reference. They receive their values when
    // Connect returns, which is early enough because the slots run only on Emit.
    SignalConnection self, later;
    self = signal.Connect([&] {
        calls.push_back("self");
        // The lambda goes on using its captures after ending its own connection, so the signal
        // must keep a running slot alive until it returns.
        self.Disconnect();
        later.Disconnect();
        signal.Connect([&] { calls.push_back("new"); });
    });
    later = signal.Connect([&] { calls.push_back("later"); });
    signal.Emit();
    // The slot disconnected during the emission is skipped; the slot connected
    // during it runs from the next emission on.
    EXPECT_EQ(calls, (std::vector<std::string>{"self"}));
    signal.Emit();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "new"}));
}

// The nested scopes set the order of destruction: the signal goes first, then the scoped
// connection, and the plain one is used last. Neither may touch the signal once it is gone.
TEST(SignalTest, ConnectionsOutliveTheirSignalSafely)
{
    SignalConnection connection;
    {
        ScopedSignalConnection scoped;
        {
            Signal<int> signal;
            connection = signal.Connect([](int) {});
            scoped = ScopedSignalConnection(signal.Connect([](int) {}));
            EXPECT_TRUE(connection.IsConnected());
            EXPECT_TRUE(scoped.IsConnected());
        }
        EXPECT_FALSE(connection.IsConnected());
        EXPECT_FALSE(scoped.IsConnected());
    }  // the scoped connection's destructor finds no signal
    connection.Disconnect();
}

TEST(SignalTest, ScopedConnectionDisconnectsWhenItEnds)
{
    Signal<> signal;
    int nCalls = 0;
    {
        ScopedSignalConnection scoped(signal.Connect([&] { ++nCalls; }));
        signal.Emit();
        // The slot must change owner without being disconnected. The second emission still counts,
        // and the emptied source has nothing left to end.
        ScopedSignalConnection moved(std::move(scoped));
        EXPECT_FALSE(scoped.IsConnected());
        EXPECT_TRUE(moved.IsConnected());
        signal.Emit();
    }
    signal.Emit();
    EXPECT_EQ(nCalls, 2);
    EXPECT_TRUE(signal.IsEmpty());

    // Released, the connection stays after the scope.
    SignalConnection kept;
    {
        ScopedSignalConnection scoped(signal.Connect([&] { ++nCalls; }));
        kept = scoped.Release();
    }
    signal.Emit();
    EXPECT_EQ(nCalls, 3);
    EXPECT_TRUE(kept.IsConnected());
}

TEST(SignalTest, ConcurrentConnectDisconnectAndEmitKeepEveryCall)
{
    Signal<int> signal;
    // Atomic because the slot can run on several emitting threads at once.
    std::atomic<long> nSum{0};
    SignalConnection permanent = signal.Connect([&](int n) { nSum += n; });
    const int nEmitters = 4, nEmits = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < nEmitters; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < nEmits; ++i) {
                signal.Emit(1);
            }
        });
    }
    threads.emplace_back([&] {
        for (int i = 0; i < 500; ++i) {
            // Changes the slot list over and over while the others emit. These slots do nothing,
            // so the sum depends on the permanent slot alone: 4 threads times 2000 emissions give
            // 8000.
            SignalConnection temporary = signal.Connect([](int) {});
            temporary.Disconnect();
        }
    });
    // Joined before the checks, so that no thread still emits or uses the captured locals.
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The permanent slot saw every emission exactly once.
    EXPECT_EQ(nSum.load(), static_cast<long>(nEmitters) * nEmits);
    EXPECT_EQ(signal.GetSlotCount(), 1u);
}

}  // namespace
