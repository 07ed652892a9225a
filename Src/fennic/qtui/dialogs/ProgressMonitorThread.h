#pragma once
// The worker thread of the progress monitors: runs one slow function and
// keeps its result. Whatever the function throws is caught on the worker and
// kept as an error text, so a failing job never ends the process; the UI
// thread then sees an empty result.

#include <QThread>

#include <any>
#include <atomic>
#include <string>

namespace fc {

class ISlowFunction;

class ProgressMonitorThread : public QThread
{
public:
    /// pFunction is not owned and must outlive the thread.
    explicit ProgressMonitorThread(ISlowFunction* pFunction);
    ~ProgressMonitorThread() override;

    /// Starts the worker with the calling thread's priority, then processes
    /// events (all of them: the monitors filter user input themselves) and
    /// waits up to 50 ms, in turns, until the worker has finished. UI thread.
    void RunProcessingEvents();

    /// After the run: the function's result, or an empty value when it threw.
    /// A failure is written to the log, naming sWho.
    std::any TakeResult(const char* pWho);

    bool Failed() const { return m_bFailed; }
    const std::string& GetError() const { return m_sError; }

protected:
    void run() override;

private:
    ISlowFunction* m_pFunction;
    std::any m_Result;
    bool m_bFailed = false;
    std::string m_sError;
    std::atomic<bool> m_bFinished{false};
};

}  // namespace fc
