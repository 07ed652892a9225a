#include "qtui/dialogs/ProgressMonitorThread.h"

#include <QCoreApplication>

#include <exception>
#include <new>

#include "qtui/dialogs/ISlowFunction.h"
#include "sys/fcLog.h"

namespace fc {

namespace {

constexpr unsigned long kPollIntervalMs = 50;

}  // namespace

ProgressMonitorThread::ProgressMonitorThread(ISlowFunction* pFunction) : m_pFunction(pFunction) {}

ProgressMonitorThread::~ProgressMonitorThread()
{
    wait();
}

void ProgressMonitorThread::run()
{
    // The members written here are read by the UI thread only after it has
    // seen m_bFinished (release here, acquire there): an ordering of our own
    // rather than Qt's thread-end signalling, which checkers cannot see.
    struct Finish
    {
        std::atomic<bool>& bFinished;
        ~Finish() { bFinished.store(true, std::memory_order_release); }
    } finish{m_bFinished};
    try {
        m_Result = m_pFunction->Compute();
    } catch (const std::bad_alloc&) {
        m_Result.reset();
        m_bFailed = true;
        m_sError = "out of memory";
    } catch (const std::exception& e) {
        m_Result.reset();
        m_bFailed = true;
        m_sError = e.what();
    } catch (...) {
        m_Result.reset();
        m_bFailed = true;
        m_sError = "an exception of unknown type";
    }
}

void ProgressMonitorThread::RunProcessingEvents()
{
    m_bFinished = false;
    start(QThread::InheritPriority);
    while (!m_bFinished.load(std::memory_order_acquire)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        wait(kPollIntervalMs);
    }
    wait();
}

std::any ProgressMonitorThread::TakeResult(const char* pWho)
{
    wait();
    if (!m_bFinished.load(std::memory_order_acquire)) {
        return std::any();
    }
    if (m_bFailed) {
        fcLog::Printf("[%s] the operation failed: %s", pWho, m_sError.c_str());
        return std::any();
    }
    return std::move(m_Result);
}

}  // namespace fc
