#pragma once
// The protocol layer between the facade and the recorder: numbered text
// frames ("VERB\nreceipt:N\n", header lines, then an empty line and the body
// when there is one), the connection handshake, the recorder's
// recording-state reports and the observers told about them, and waypoint
// reports. Frames whose write failed are kept (the oldest dropped past a
// bound) and written once after the next handshake. The transport below
// (LocalController) supplies the endpoint, the clock, the process identity
// and the shell. Library-internal.
//
// Threads: everything runs on the thread that initialised the library
// except onMessage, which the transport's reader thread calls; the state
// flags are atomic and the observer set is locked, so the host may read and
// change them meanwhile.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>

#include "Facade.h"
#include "String.h"

namespace Vorlog {

class Waypoint;

class Controller
{
public:
    // Frames kept while the recorder is away; older ones are dropped.
    static const std::size_t kMaxPendingFrames = 1000;

    Controller();
    virtual ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    Error initialize();
    Error uninitialize();

    Error addObserver(FacadeObserver* pObserver);
    Error removeObserver(FacadeObserver* pObserver);

    // Composes the next numbered frame and writes it; a failed write keeps it.
    Error sendFrame(const char* pVerb, const std::string& headers = std::string(),
                    const char* pBody = nullptr);
    Error sendAction(const char* pName);
    Error sendActionWithProcessId(const char* pName);
    Error reportWaypoint(Waypoint* pWaypoint);

    Error startRecording();
    Error stopRecording();
    Error pauseRecording();
    Error resumeRecording();
    Error showRecorder();
    Error openFAQ();
    Error openWebsite();

    std::uint64_t currentTime();
    std::uint32_t elapsedTimeSince(std::uint64_t nTick);

    bool isInitialized() const { return m_bInitialized; }
    bool isReady() const { return m_bReady; }
    bool isRecording() const { return m_bRecording; }
    bool isPaused() const { return m_bPaused; }
    std::size_t pendingFrames() const { return m_Pending.size(); }

    // Milliseconds from the tick nThen to the tick nNow of a 32-bit counter
    // that wraps: a tick taken before a wrap still gives the true span.
    static std::uint64_t elapsedBetween(std::uint64_t nNow, std::uint64_t nThen);

protected:
    virtual Error openTransport() = 0;
    virtual Error closeTransport() = 0;
    // Writes one frame followed by its NUL; PipeClosed on failure.
    virtual Error writeFrame(const std::string& frame) = 0;
    // Opens the endpoint, starting the recorder when it is missing.
    virtual Error ensureConnected() = 0;
    // A message from the recorder (reader thread).
    virtual void onMessage(const std::string& message);
    // The handshake, right after the endpoint opened (host thread).
    void onConnected();
    // The connection broke: recording stops.
    virtual void onDisconnected();
    virtual std::uint64_t processId() = 0;
    virtual String commandLine() = 0;
    virtual std::uint64_t tickCount() = 0;
    virtual Error openAddress(const std::string& address) = 0;
    // The recorder's web site ("https://..." without a trailing slash).
    virtual std::string siteAddress() = 0;

private:
    enum class Notice
    {
        Started,
        Paused,
        Resumed,
        Stopped
    };
    void notify(Notice eNotice);
    void keepPending(std::string frame);
    void freeRegistration();

    std::atomic<bool> m_bInitialized{false};
    std::uint32_t m_nReceipt = 0;
    std::atomic<bool> m_bReady{false};
    std::atomic<bool> m_bRecording{false};
    std::atomic<bool> m_bPaused{false};
    mutable std::mutex m_ObserverMutex;
    std::set<FacadeObserver*> m_Observers;
    Waypoint* m_pRegistration = nullptr;
    std::deque<std::string> m_Pending;
};

}  // namespace Vorlog
