#pragma once
// The threaded job manager that the tool manager hands to tools: a fixed pool
// of worker threads, each processing one contiguous range of blocks of the
// current job with a block data of its own, with progress and abort.
//
// For T threads and a job of N blocks, worker i gets the blocks from i * k up
// to (i + 1) * k (at most N), where k = N / T + 1: each worker makes a single
// block data and walks neighbouring blocks; there is no work stealing. Ranges
// past the end are empty, and such a worker still makes and hands in its block
// data (N = 8, T = 4: 0-3, 3-6, 6-8 and 9-8). Jobs with fewer blocks than
// threads run on the calling thread through a TrivialParallelJobManager. The
// workers are made by the first job that needs them and then wait for the
// next one; releasing the manager stops and joins them.
//
// The caller wakes at least every 500 ms and whenever a worker has finished,
// and asks the progress function with (blocks done over all workers, N). A
// false answer aborts: every worker's abort flag is set (written as "Aborting
// thread %d, %d-%d\n" per worker), each stops at its next block boundary and
// RunJob returns false without calling Finish; a later true answer does not
// undo it. A progress function that throws aborts the job the same way and the
// exception reaches the caller once every worker has stopped.
//
// A block (or a block data) that throws stops the job in the same way: RunJob
// returns false without Finish, the text goes to the debug output and to the
// error function (which the tool manager points at its error handler), on the
// calling thread, and the next job runs normally.
//
// One job at a time: RunJob is not re-entrant and is called from one thread
// at a time (the checks on the workers' state report a violation).

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mesh_processing/ParallelJobs.h"

namespace fc {

class ToolManParallelJobManager2 : public xgm::IParallelJobManager
{
public:
    /// Receives the text of a block that threw.
    using ErrorFunction = std::function<void(const std::string&)>;

    /// No workers yet: the first job with at least nThreads blocks makes them.
    explicit ToolManParallelJobManager2(int nThreads);
    /// Stops the workers and waits for them to end.
    ~ToolManParallelJobManager2() override;

    ToolManParallelJobManager2(const ToolManParallelJobManager2&) = delete;
    ToolManParallelJobManager2& operator=(const ToolManParallelJobManager2&) = delete;

    /// Runs the job to its end: true when Finish was called; false when the
    /// progress function (null for none) answered false or a block threw.
    bool RunJob(xgm::ISimpleBlockJob* pJob, const xgm::JobProgressFunction* pProgress) override;

    int GetThreadCount() const { return m_nThreads; }
    /// How many worker threads are running (0 until the first threaded job).
    int GetWorkerCount() const;

    /// Where the text of a block that threw goes (besides the debug output).
    void SetErrorFunction(ErrorFunction function);

protected:
    /// The work of one worker for one job: one block data for the range, the
    /// blocks nFirst .. nEnd - 1 in order (counted in *pCounter) until *pAbort
    /// is set; the data is handed in only when the range was not aborted.
    virtual void ProcessRange(xgm::ISimpleBlockJob* pJob, int nFirst, int nEnd, std::atomic<int>* pCounter,
                              const std::atomic<bool>* pAbort);

private:
    struct WorkerSlot;

    void EnsureThreads(int nThreads);
    // Ends every worker's loop, joins the threads and drops the slots.
    void StopWorkers();
    void WorkerLoop(WorkerSlot& slot);
    // Hands every worker its range of the job and wakes it.
    void StartWorkers(xgm::ISimpleBlockJob* pJob, int nBlocks);
    // Waits for every worker, asking the progress function on the way;
    // false when it answered false. Rethrows what it threw.
    bool WaitForWorkers(const xgm::JobProgressFunction* pProgress, int nBlocks);
    void AbortWorkers(bool bTrace);
    int BlocksDone() const;
    void RecordBlockError(const std::string& sWhat);
    // The first error of the current job, or empty; clears it.
    std::string TakeBlockError();
    void ReportBlockError(const std::string& sWhat);
    // Empties the list of handed-in block data and gives it back.
    std::vector<std::shared_ptr<xgm::IBlockData>> TakeBlockData();

    int m_nThreads;
    xgm::TrivialParallelJobManager m_SmallJobManager;

    std::mutex m_BlockDataMutex;
    std::vector<std::shared_ptr<xgm::IBlockData>> m_vBlockData;

    std::mutex m_CompletionMutex;
    unsigned m_nFinished = 0;
    std::condition_variable m_Completion;

    std::mutex m_ErrorMutex;
    bool m_bBlockFailed = false;
    std::string m_sBlockError;
    ErrorFunction m_ErrorFunction;

    std::vector<std::unique_ptr<WorkerSlot>> m_vThreads;
};

/// The job manager for a thread count, as the tool manager installs it: the
/// single-threaded one below 2, otherwise a threaded one with that many workers.
std::shared_ptr<xgm::IParallelJobManager> MakeToolJobManager(unsigned nThreads);

}  // namespace fc
