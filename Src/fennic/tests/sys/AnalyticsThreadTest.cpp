// The usage-analytics client under ThreadSanitizer: threads emit while the
// worker posts, sending goes off and on under it, Stop comes during a post,
// and the usage-data notice is closed while threads emit into a held queue. Posts go to a stand-in that only counts the batch's events.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "sys/analytics/gaManager.h"

namespace {

using kelGA::gaManager;

// Counts events by the text that opens each one in the posted body. The totals compared below rely
// on this text standing once per event; a body without it counts as 0.
int CountEvents(const std::string& sBody)
{
    int nEvents = 0;
    for (size_t n = sBody.find("{\"afc\""); n != std::string::npos; n = sBody.find("{\"afc\"", n + 1)) {
        ++nEvents;
    }
    return nEvents;
}

// Real waits, each cut to a millisecond so that the test runs quickly.
void ShortWait(std::unique_lock<std::mutex>& lock, std::condition_variable& condition, std::chrono::milliseconds,
               const std::function<bool()>& wakeWhen)
{
    // Returns at once when the condition already holds, otherwise after a millisecond at the
    // latest, whatever wait was asked for.
    condition.wait_for(lock, std::chrono::milliseconds(1), wakeWhen);
}

// Four threads emit 300 events each while a fifth switches sending, so 1200 must arrive. Fewer
// would mean lost events, more would mean some were posted twice.
TEST(AnalyticsThreadTest, EventsOfFourThreadsAreAllPostedOnceWhileSendingGoesOffAndOn)
{
    // The counter and the switch are used by several threads, hence atomic. They are declared
    // before the client because its callbacks refer to them, and locals are destroyed in reverse
    // order.
    std::atomic<int> nPosted{0};
    std::atomic<bool> bSending{false};
    gaManager client;
    client.SetWaiter(&ShortWait);
    client.SetNetworkCheck([] { return true; });
    client.SetSendingCheck([&bSending] { return bSending.load(); });
    client.SetPoster([&nPosted](const std::string&, const gaManager::Headers&, const std::string& sBody, int,
                                std::string&) {
        nPosted += CountEvents(sBody);
        // Stretches each post so that emitting and switching can fall into it.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return 200;
    });
    client.Start("QX7TR4", "");
    std::vector<std::thread> vThreads;
    const int nPerThread = 300;
    for (int t = 0; t < 4; ++t) {
        // The index is captured by value because the loop goes on changing it while the thread
        // runs.
        vThreads.emplace_back([&client, t] {
            for (int i = 0; i < nPerThread; ++i) {
                // Mixes the three ways of emitting evenly, 100 of each per thread.
                if (i % 3 == 0) {
                    client.OnCommandWithParams("Fennic.Test", {{"thread", t}, {"index", i}});
                } else if (i % 3 == 1) {
                    client.OnInfo("Fennic.Info", std::to_string(i));
                } else {
                    client.OnCommand("Fennic.Undo");
                }
            }
        });
    }
    std::thread toggler([&bSending] {
        for (int i = 0; i < 200; ++i) {
            bSending = !bSending;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        // 200 flips from false end at false again, so sending has to be switched on here for the
        // remaining events to go out.
        bSending = true;
    });
    for (std::thread& thread : vThreads) {
        thread.join();
    }
    toggler.join();
    // A lost event would keep the count below 1200 for ever; the limit turns that into a failed
    // check instead of a hang.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (nPosted < 4 * nPerThread && std::chrono::steady_clock::now() < limit) {
        std::this_thread::yield();
    }
    client.Stop();
    // Compared for equality after Stop, so that a batch posted twice shows as a larger number.
    EXPECT_EQ(nPosted.load(), 4 * nPerThread);
    EXPECT_EQ(client.GetQueue().Size(), 0u);
}

TEST(AnalyticsThreadTest, StopDuringAPostWaitsForItAndEndsTheWorker)
{
    std::atomic<int> nPosts{0};
    gaManager client;
    client.SetWaiter(&ShortWait);
    client.SetNetworkCheck([] { return true; });
    client.SetPoster([&nPosts](const std::string&, const gaManager::Headers&, const std::string&, int, std::string&) {
        // Counted before the sleep, so the main thread sees the post while it is still going on
        // and can call Stop during it.
        ++nPosts;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Every post fails with a server error, so Stop is tried with a client whose events are
        // not accepted.
        return 500;
    });
    client.Start("QX7TR4", "");
    std::thread emitter([&client] {
        for (int i = 0; i < 200; ++i) {
            client.OnAppOpened("");
        }
    });
    while (nPosts == 0) {
        std::this_thread::yield();
    }
    // Called before the emitter is joined, so events may still come in while the client stops.
    client.Stop();
    emitter.join();
    EXPECT_FALSE(client.IsRunning());
}

TEST(AnalyticsThreadTest, ClosingTheNoticeWhileThreadsEmitReleasesEveryEventOnce)
{
    std::atomic<int> nPosted{0};
    gaManager client;
    client.SetWaiter(&ShortWait);
    client.SetNetworkCheck([] { return true; });
    client.SetSendingCheck([] { return true; });
    client.SetPoster([&nPosted](const std::string&, const gaManager::Headers&, const std::string& sBody, int,
                                std::string&) {
        nPosted += CountEvents(sBody);
        return 200;
    });
    // Set before Start, so the worker does not run at any time without the hold.
    client.HoldUntilNoticeClosed();
    client.Start("QX7TR4", "");
    const int nPerThread = 200;
    std::vector<std::thread> vThreads;
    for (int t = 0; t < 3; ++t) {
        vThreads.emplace_back([&client] {
            for (int i = 0; i < nPerThread; ++i) {
                client.OnCommand("Fennic.Undo");
            }
        });
    }
    // Waits until at least 50 of the 600 events are queued, so that closing the notice has held
    // events to release.
    const auto queued = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (client.GetQueue().Size() < 50 && std::chrono::steady_clock::now() < queued) {
        std::this_thread::yield();
    }
    EXPECT_EQ(nPosted.load(), 0);  // held while the notice is open
    // Called before the threads are joined, so the release can overlap with new events coming in.
    client.NoticeClosed();
    for (std::thread& thread : vThreads) {
        thread.join();
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (nPosted < 3 * nPerThread && std::chrono::steady_clock::now() < limit) {
        std::this_thread::yield();
    }
    client.Stop();
    // Exactly 600: held events and those emitted during or after the release must each be posted
    // once.
    EXPECT_EQ(nPosted.load(), 3 * nPerThread);
}

}  // namespace
