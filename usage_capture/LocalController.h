#pragma once
// The transport under the recorder protocol: a local stream socket in the
// user's private folder (the "Pipe" setting, else the default), the
// recorder started from the "Command" setting when its socket is missing, and
// the recorder's announcement (the "PipeEvent" file created or touched once
// its socket listens) watched for. One reader thread receives the recorder's
// NUL-separated messages; connection changes it sees are handed to the
// thread that initialised the library through that thread's Qt event loop,
// which the host must run. Connections to a process of another user are
// refused. Library-internal.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "Controller.h"

class QObject;

namespace Vorlog {

class LocalController : public Controller
{
public:
    LocalController();
    ~LocalController() override;

protected:
    Error openTransport() override;
    Error closeTransport() override;
    Error writeFrame(const std::string& frame) override;
    Error ensureConnected() override;
    void onDisconnected() override;
    std::uint64_t processId() override;
    String commandLine() override;
    std::uint64_t tickCount() override;
    Error openAddress(const std::string& address) override;
    std::string siteAddress() override;

private:
    Error openPipe(bool bStartRecorder);
    Error startRecorder();
    Error connectToRecorder(bool bStartRecorder);
    bool isPipeOpen() const { return m_nPipe >= 0; }
    void closePipe();
    // Host-thread handlers of what the reader saw.
    void onPipeBroken(std::uint64_t nConnection);
    void onRecorderAnnounced();
    void readerLoop();
    // Waits up to the milliseconds for the stop event; true when it came.
    bool waitForStop(int nMilliseconds);

    std::mutex m_PipeMutex;
    int m_nPipe = -1;
    std::uint64_t m_nConnection = 0;  // counts the connections opened
    int m_nStopEvent = -1;
    int m_nConnectedEvent = -1;
    int m_nWatch = -1;
    std::string m_sEventName;
    std::atomic<bool> m_bAnnounced{false};
    std::thread m_Reader;
    QObject* m_pHost = nullptr;
    bool m_bHandlingBroken = false;
    bool m_bHandlingAnnounced = false;
};

}  // namespace Vorlog
