#pragma once
// Jobs that any thread posts and the UI thread runs.
//
// Background threads must not touch widgets: they post a parameterless job
// here, and the main window's dispatch timer runs what is pending on the UI
// thread, oldest first. The mutex is held only while the list is appended to
// or taken over, never while a job runs, so a job may post further jobs; those
// wait for the next ExecutePending. The queue is made on first use and never
// destroyed.

#include <functional>
#include <mutex>
#include <vector>

class MainThreadQueue
{
public:
    using Job = std::function<void()>;

    // The queue; made on the first call.
    static MainThreadQueue* GetInstance();

    // The id of the UI thread's queue, always 0; callers pass it to Post.
    int GetMainQueueID() const { return 0; }

    // Appends a copy of the job. Any thread. The id is not examined: every job
    // goes to the one queue.
    void Post(int nQueueID, Job job);

    // Runs, on the calling thread (the UI thread), every job pending at the
    // moment of the call, in posting order. A job that is empty or throws is
    // reported in the log with the reason, and the jobs after it still run.
    void ExecutePending(int nQueueID);

private:
    MainThreadQueue() = default;

    std::mutex m_Mutex;
    std::vector<Job> m_vJobs;
};
