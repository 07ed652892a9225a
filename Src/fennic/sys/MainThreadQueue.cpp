#include "sys/MainThreadQueue.h"

#include <exception>

#include "sys/fcLog.h"

namespace {

// Runs one job; a failure is logged instead of ending the pass, so that the
// jobs other threads posted after it are not lost.
void RunJob(const MainThreadQueue::Job& job)
{
    try {
        job();
    } catch (const std::exception& e) {
        fcLog::Printf("[MainThreadQueue::ExecutePending] job failed: %s", e.what());
    } catch (...) {
        fcLog::Print("[MainThreadQueue::ExecutePending] job failed with an unknown exception");
    }
}

}  // namespace

MainThreadQueue* MainThreadQueue::GetInstance()
{
    static MainThreadQueue* s_pInstance = new MainThreadQueue();
    return s_pInstance;
}

void MainThreadQueue::Post(int /*nQueueID*/, Job job)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_vJobs.push_back(std::move(job));
}

void MainThreadQueue::ExecutePending(int /*nQueueID*/)
{
    std::vector<Job> vJobs;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        vJobs.swap(m_vJobs);
    }
    for (const Job& job : vJobs) {
        RunJob(job);
    }
}
