#pragma once
// The usage-analytics client. Its handlers turn each usage signal into an
// event on the queue (on the emitting thread, one short locked append); a
// worker thread takes everything queued and posts it as one JSON array to the
// maker's event log, then waits for more. Nothing is sent while sending is
// switched off ("CollectingAnalyticsData2") or no network is up; the worker
// then waits with a growing pause (up to a minute) instead of asking again at
// once.
//
// Exit is never held up for long: each post has a time limit, the pauses end
// when Stop is called, and Stop makes one last post of what is queued (the
// closing event) before it joins the worker; when the post under way got no
// answer, that last post is left out, so Stop returns within one time limit.
//
// Nothing leaves before the user has seen the usage-data notice: while the
// client is held for it, events stay queued; when the notice has been closed
// they go out, or are dropped when sending is off by then.
//
// How a post goes out (the request layer of the online services), whether
// sending is on, whether a network is up and how the worker waits are
// replaceable; the program's start-up supplies the post.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sys/AnalyticsSignals.h"
#include "sys/analytics/gaEventQueue.h"

namespace kelGA {

class gaManager
{
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;
    /// Posts the body with the headers, in order, giving up after the time
    /// limit; answers the HTTP status (0 when none came) and the reply body.
    using Poster = std::function<int(const std::string& sUrl, const Headers& vHeaders, const std::string& sBody,
                                     int nTimeLimitMs, std::string& sReply)>;
    /// Waits on the queue's condition (its lock held) until the predicate
    /// holds or the time has passed.
    using Waiter = std::function<void(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                                      std::chrono::milliseconds duration, const std::function<bool()>& wakeWhen)>;

    /// The program's client, made on the first call (on the UI thread).
    static gaManager* Instance();

    /// Makes the run's identifier and logs it. Connects nothing.
    gaManager();
    /// Stops the worker (see Stop) and destroys what is still queued.
    ~gaManager();
    gaManager(const gaManager&) = delete;
    gaManager& operator=(const gaManager&) = delete;

    /// Keeps the application code and the queue file's path and starts the
    /// worker. A second call does nothing.
    void Start(std::string sAFC, std::string sQueueFile);
    /// Asks the worker to end, wakes it, and joins it after its last post.
    /// Events pushed later stay queued and are never sent.
    void Stop();
    bool IsRunning() const { return m_Thread.joinable(); }

    /// Holds every event on the queue until NoticeClosed (start-up calls it
    /// before Start when the usage-data notice is still to be shown).
    void HoldUntilNoticeClosed() { m_bNoticePending = true; }
    /// The notice has been closed: what is queued goes out now when sending
    /// is on, and is dropped when it is off. Nothing when not held.
    void NoticeClosed();
    bool IsHeldForNotice() const { return m_bNoticePending; }

    /// 32 lower-case hexadecimal digits, new for every client.
    std::string GetUID() const { return m_sUid; }

    // The handlers of the seven usage signals.
    void OnAppOpened(const std::string& sText);
    void OnAppClosed(const std::string& sText);
    void OnAppCrashed(const std::string& sText);
    void OnCommand(const std::string& sCommand);
    void OnInfo(const std::string& sCommand, const std::string& sInfo);
    void OnCommandWithParams(const std::string& sCommand, const CMD_PARAMS& vParameters);

    /// The text of one data value: text as it is, numbers as a default
    /// formatted stream writes them (6 significant digits), bool as 1 or 0;
    /// false for a type that is not sent (unsigned 64-bit counts).
    static bool ParameterText(const CommandValue& value, std::string& sText);

    /// Whether one pass posted or found nothing, or left the queue as it was
    /// (sending off, no network).
    enum class PassResult { Posted, Empty, Held };
    /// One posting pass; the worker's only.
    PassResult onEventQueueUpdated();

    /// True when some network interface is up, running, not a loopback and
    /// has an address.
    static bool IsNetworkUp();

    // Replacements, set before Start.
    void SetPoster(Poster poster) { m_Poster = std::move(poster); }
    void SetSendingCheck(std::function<bool()> check) { m_SendingCheck = std::move(check); }
    void SetNetworkCheck(std::function<bool()> check) { m_NetworkCheck = std::move(check); }
    void SetWaiter(Waiter waiter) { m_Waiter = std::move(waiter); }
    /// Asked after each post whether its reply had finished when the post's
    /// wait ended; a reply still running is reported through the assertion
    /// routine and the pass goes on.
    void SetReplyFinishedCheck(std::function<bool()> check) { m_ReplyFinishedCheck = std::move(check); }
    /// The whole address of the event log ("http://host/Event/v1/Log").
    void SetEndpoint(std::string sUrl) { m_sEndpoint = std::move(sUrl); }
    const std::string& GetEndpoint() const { return m_sEndpoint; }
    /// The time limit of one post (milliseconds).
    void SetPostTimeLimit(int nMilliseconds) { m_nPostTimeLimitMs = nMilliseconds; }
    int GetPostTimeLimit() const { return m_nPostTimeLimitMs; }

    gaEventQueue& GetQueue() { return m_Queue; }
    const std::string& GetApplicationCode() const { return m_sAFC; }
    const std::string& GetQueueFile() const { return m_sQueueFile; }

    /// The pause after the first pass that had to leave the queue as it was;
    /// each further one doubles it up to the longest.
    static constexpr std::chrono::milliseconds kFirstPause{1000};
    static constexpr std::chrono::milliseconds kLongestPause{60000};
    /// The wait before the first batch of the run.
    static constexpr std::chrono::milliseconds kFirstPostDelay{2000};

private:
    void Run();
    // Waits until the time has passed or a stop is asked for.
    void Pause(std::chrono::milliseconds duration);
    std::string Body(const gaEventQueue::Batch& vBatch) const;

    std::string m_sAFC;
    std::string m_sQueueFile;
    std::string m_sUid;
    std::string m_sEndpoint;
    int m_nPostTimeLimitMs = 10000;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bNoticePending{false};
    // Ends the worker's current pause (the notice has been closed).
    std::atomic<bool> m_bWake{false};
    std::thread m_Thread;
    std::mutex m_mutexNetwork;
    bool m_bFirstPost = true;
    bool m_bPosterUsed = false;
    bool m_bLastPostUnanswered = false;
    gaEventQueue m_Queue;
    Poster m_Poster;
    std::function<bool()> m_SendingCheck;
    std::function<bool()> m_NetworkCheck;
    std::function<bool()> m_ReplyFinishedCheck;
    Waiter m_Waiter;
};

}  // namespace kelGA
