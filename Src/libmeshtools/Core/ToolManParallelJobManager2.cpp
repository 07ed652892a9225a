/*
 * Spreads the blocks of one job over a fixed set of worker threads and gathers their block data
 * for a single Finish on the calling thread. RunJob publishes a range to each slot, then sleeps on
 * the completion condition until the finished count reaches the number of workers. Workers push
 * their data first, clear their job next and raise the count last, so after the wait the caller
 * can take data and error without racing them. Small jobs skip the workers and go through
 * GuardedBlockJob, which gives a throwing block the same outcome: an error report and false.
 */
#include "Core/ToolManParallelJobManager2.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "Core/MeshToolsAssert.h"
#include "platform/DebugOutput.h"

namespace fc {

namespace {

// The longest the caller waits between two progress reports.
constexpr std::chrono::milliseconds kProgressInterval(500);

// Must be called from inside a catch handler: the bare throw rethrows the exception being handled,
// and without one the program terminates.
std::string CurrentExceptionText()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// A job run on the calling thread whose blocks may throw: the first exception
// of a block data or a block is kept, the remaining blocks are skipped and
// Finish is not called.
class GuardedBlockJob : public xgm::ISimpleBlockJob
{
public:
    // Keeps a reference, so the job has to outlive the wrapper; RunJob makes the wrapper on its
    // stack for one run.
    explicit GuardedBlockJob(xgm::ISimpleBlockJob& job) : m_Job(job) {}

    void Begin() override { m_Job.Begin(); }
    unsigned NumBlocks() override { return m_Job.NumBlocks(); }
    void MakeBlockData(std::shared_ptr<xgm::IBlockData>& pData) override
    {
        try {
            m_Job.MakeBlockData(pData);
        } catch (...) {
            Fail();
        }
    }
    void ProcessBlock(xgm::IBlockData* pData, unsigned nBlock) override
    {
        // After a failed MakeBlockData pData may be null or half built, so the real job must not
        // see it.
        if (m_bFailed) {
            return;
        }
        try {
            m_Job.ProcessBlock(pData, nBlock);
        } catch (...) {
            Fail();
        }
    }
    void Finish(std::vector<std::shared_ptr<xgm::IBlockData>>& vData) override
    {
        // Begin, NumBlocks and Finish are forwarded without a catch, so what they throw leaves the
        // wrapper instead of becoming a block error.
        if (!m_bFailed) {
            m_Job.Finish(vData);
        }
    }

    bool Failed() const { return m_bFailed; }
    const std::string& Error() const { return m_sError; }

private:
    void Fail()
    {
        if (!m_bFailed) {
            m_bFailed = true;
            m_sError = CurrentExceptionText();
        }
    }

    xgm::ISimpleBlockJob& m_Job;
    bool m_bFailed = false;
    std::string m_sError;
};

}  // namespace

// One worker: its thread, its range of the current job and the flags the
// caller and the worker share.
struct ToolManParallelJobManager2::WorkerSlot
{
    std::thread thread;
    bool bQuit = false;
    // Atomic because it is set without the slot's mutex, which the worker keeps while it processes
    // its range.
    std::atomic<bool> bAbort{false};
    // Non-null while the slot has work.
    std::atomic<xgm::ISimpleBlockJob*> pCurJob{nullptr};
    int nFirstBlock = 0;
    int nEndBlock = 0;
    int nBlockCount = 0;
    // Written by the worker and summed by the waiting caller without the slot's mutex.
    std::atomic<int> nBlocksDone{0};
    // Guards the job, the range and the quit flag; the worker holds it for a
    // whole job.
    std::mutex mutex;
    std::condition_variable wake;
};

ToolManParallelJobManager2::ToolManParallelJobManager2(int nThreads) : m_nThreads(nThreads) {}

ToolManParallelJobManager2::~ToolManParallelJobManager2() { StopWorkers(); }

void ToolManParallelJobManager2::StopWorkers()
{
    // Taking each mutex waits for a job in progress to end, and setting the flag under it ensures
    // that a worker about to sleep cannot miss the wake-up. All workers are told before the first
    // join, so they wind down side by side.
    for (const auto& pSlot : m_vThreads) {
        std::lock_guard<std::mutex> lock(pSlot->mutex);
        pSlot->bQuit = true;
        pSlot->wake.notify_one();
    }
    for (const auto& pSlot : m_vThreads) {
        // A slot has no thread to join when EnsureThreads failed partway through starting them.
        if (pSlot->thread.joinable()) {
            pSlot->thread.join();
        }
    }
    m_vThreads.clear();
}

int ToolManParallelJobManager2::GetWorkerCount() const { return static_cast<int>(m_vThreads.size()); }

void ToolManParallelJobManager2::SetErrorFunction(ErrorFunction function)
{
    std::lock_guard<std::mutex> lock(m_ErrorMutex);
    m_ErrorFunction = std::move(function);
}

// ---- running a job ----------------------------------------------------------------------------

bool ToolManParallelJobManager2::RunJob(xgm::ISimpleBlockJob* pJob, const xgm::JobProgressFunction* pProgress)
{
    if (pJob == nullptr) {
        return false;
    }
    const unsigned nBlocks = pJob->NumBlocks();
    // Fewer than two threads (a count of 0 would leave no worker to take the
    // blocks) run on the calling thread as well.
    if (m_nThreads <= 1 || nBlocks < static_cast<unsigned>(m_nThreads)) {
        GuardedBlockJob guarded(*pJob);
        const bool bFinished = m_SmallJobManager.RunJob(&guarded, pProgress);
        // The wrapper swallows the exception, so the small manager's result alone cannot tell a
        // failed run from a finished one.
        if (guarded.Failed()) {
            ReportBlockError(guarded.Error());
            return false;
        }
        return bFinished;
    }

    TakeBlockData();
    TakeBlockError();
    // Runs before any worker is given the job, so Begin needs no locking against blocks.
    pJob->Begin();
    EnsureThreads(m_nThreads);
    for (const auto& pSlot : m_vThreads) {
        fcASSERT_AS(pSlot->pCurJob.load() == nullptr, "m_vThreads[k]->pCurJob == NULL");
    }
    {
        // Has to be zero before StartWorkers: a count left from the previous job would end the
        // wait at once, and a later reset could lose a fast worker's finish.
        std::lock_guard<std::mutex> lock(m_CompletionMutex);
        m_nFinished = 0;
    }
    fcASSERT_AS(m_nThreads == static_cast<int>(m_vThreads.size()), "(int)nUseThreads == m_vThreads.size()");
    StartWorkers(pJob, static_cast<int>(nBlocks));

    const bool bNotAborted = WaitForWorkers(pProgress, static_cast<int>(nBlocks));
    // A throwing block leaves bNotAborted true, so the error is tested separately, and first: with
    // both an error and a false answer, the error is still reported.
    const std::string sError = TakeBlockError();
    std::vector<std::shared_ptr<xgm::IBlockData>> vData = TakeBlockData();
    if (!sError.empty()) {
        ReportBlockError(sError);
        return false;
    }
    if (!bNotAborted) {
        return false;
    }
    for (const auto& pSlot : m_vThreads) {
        fcASSERT_AS(pSlot->pCurJob.load() == nullptr, "m_vThreads[k]->pCurJob == NULL");
    }
    // The data arrives in the order the workers finished, which need not be block order.
    pJob->Finish(vData);
    return true;
}

void ToolManParallelJobManager2::StartWorkers(xgm::ISimpleBlockJob* pJob, int nBlocks)
{
    // The extra block absorbs the remainder, but it is added on exact division too: 12 blocks on 4
    // threads give k = 4, so the ranges are 0-4, 4-8, 8-12 and an empty 12-12.
    const int nPerThread = nBlocks / m_nThreads + 1;
    for (size_t i = 0; i < m_vThreads.size(); ++i) {
        WorkerSlot& slot = *m_vThreads[i];
        // Waits until the worker is back in its wait, since it still holds this mutex for a moment
        // after counting itself finished.
        std::lock_guard<std::mutex> lock(slot.mutex);
        slot.nFirstBlock = static_cast<int>(i) * nPerThread;
        slot.nEndBlock = std::min(static_cast<int>(i + 1) * nPerThread, nBlocks);
        // Cleared before the job is published; an abort left from the previous job would stop the
        // worker before its first block.
        slot.bAbort = false;
        slot.pCurJob = pJob;
        slot.wake.notify_one();
    }
}

// The progress function is asked without the completion lock, so that
// workers can finish meanwhile.
bool ToolManParallelJobManager2::WaitForWorkers(const xgm::JobProgressFunction* pProgress, int nBlocks)
{
    const unsigned nWorkers = static_cast<unsigned>(m_vThreads.size());
    bool bNotAborted = true;
    std::exception_ptr pThrown;
    std::unique_lock<std::mutex> lock(m_CompletionMutex);
    unsigned nSeen = m_nFinished;
    while (m_nFinished < nWorkers) {
        // Returns after the interval or as soon as the count changes, including a change made
        // while the lock was released below. If the last workers finish during that gap, or before
        // the loop starts, the progress function is not asked again, so it may never see the full
        // block count.
        m_Completion.wait_for(lock, kProgressInterval, [&] { return m_nFinished != nSeen; });
        nSeen = m_nFinished;
        // Once the progress function has thrown it is not asked again, but the loop goes on
        // waiting because the workers still use the job.
        if (pProgress == nullptr || pThrown) {
            continue;
        }
        lock.unlock();
        try {
            if (!(*pProgress)(static_cast<unsigned>(BlocksDone()), static_cast<unsigned>(nBlocks))) {
                bNotAborted = false;
                AbortWorkers(true);
            }
        } catch (...) {
            // Kept until the workers are done; leaving now would let the caller destroy the job
            // under them.
            pThrown = std::current_exception();
            bNotAborted = false;
            AbortWorkers(false);
        }
        lock.lock();
    }
    lock.unlock();
    if (pThrown) {
        // Drops the results and any block error of this job, so when the progress function throws,
        // its exception is all the caller gets.
        TakeBlockData();
        TakeBlockError();
        std::rethrow_exception(pThrown);
    }
    return bNotAborted;
}

// Takes no slot mutex, since a busy worker holds its own until its range ends and the abort would
// come too late. The trace reads the ranges, so it is requested only by the waiting thread, which
// wrote them.
void ToolManParallelJobManager2::AbortWorkers(bool bTrace)
{
    for (size_t i = 0; i < m_vThreads.size(); ++i) {
        WorkerSlot& slot = *m_vThreads[i];
        if (bTrace) {
            xgm::DebugPrintf("Aborting thread %d, %d-%d\n", static_cast<int>(i), slot.nFirstBlock, slot.nEndBlock);
        }
        slot.bAbort = true;
    }
}

int ToolManParallelJobManager2::BlocksDone() const
{
    int nDone = 0;
    for (const auto& pSlot : m_vThreads) {
        nDone += pSlot->nBlocksDone.load();
    }
    return nDone;
}

std::vector<std::shared_ptr<xgm::IBlockData>> ToolManParallelJobManager2::TakeBlockData()
{
    std::lock_guard<std::mutex> lock(m_BlockDataMutex);
    std::vector<std::shared_ptr<xgm::IBlockData>> vData;
    vData.swap(m_vBlockData);
    return vData;
}

// ---- errors -------------------------------------------------------------------------------------

// The first error wins; the other workers stop at their next block.
void ToolManParallelJobManager2::RecordBlockError(const std::string& sWhat)
{
    {
        std::lock_guard<std::mutex> lock(m_ErrorMutex);
        if (m_bBlockFailed) {
            return;
        }
        m_bBlockFailed = true;
        // RunJob takes an empty text to mean no error, so an exception with an empty what() needs
        // a substitute to count as a failure.
        m_sBlockError = sWhat.empty() ? std::string("exception without text") : sWhat;
    }
    AbortWorkers(false);
}

std::string ToolManParallelJobManager2::TakeBlockError()
{
    std::lock_guard<std::mutex> lock(m_ErrorMutex);
    std::string sError;
    if (m_bBlockFailed) {
        sError = m_sBlockError.empty() ? std::string("exception without text") : m_sBlockError;
    }
    m_bBlockFailed = false;
    m_sBlockError.clear();
    return sError;
}

void ToolManParallelJobManager2::ReportBlockError(const std::string& sWhat)
{
    xgm::DebugPrintf("[ToolManParallelJobManager2] a block of the job threw: %s\n", sWhat.c_str());
    ErrorFunction function;
    {
        // Works on a copy so that the function runs without the mutex and may itself call
        // SetErrorFunction without deadlock.
        std::lock_guard<std::mutex> lock(m_ErrorMutex);
        function = m_ErrorFunction;
    }
    if (function) {
        function(sWhat);
    }
}

// ---- workers ------------------------------------------------------------------------------------

void ToolManParallelJobManager2::EnsureThreads(int nThreads)
{
    fcASSERT_AS(m_vThreads.empty() || static_cast<int>(m_vThreads.size()) == nThreads,
                "m_vThreads.empty() || m_vThreads.size() == nThreads");
    if (!m_vThreads.empty()) {
        return;
    }
    m_vThreads.reserve(static_cast<size_t>(nThreads));
    // All slots exist before the first thread starts, and each thread keeps a pointer to its
    // heap-allocated slot, which stays valid until StopWorkers has joined it.
    for (int i = 0; i < nThreads; ++i) {
        m_vThreads.push_back(std::make_unique<WorkerSlot>());
    }
    try {
        for (const auto& pSlot : m_vThreads) {
            WorkerSlot* pWorker = pSlot.get();
            pSlot->thread = std::thread([this, pWorker] { WorkerLoop(*pWorker); });
        }
    } catch (...) {
        // No thread to be had: the workers made so far go again, so that a
        // later job does not wait for slots nobody serves.
        StopWorkers();
        throw;
    }
}

void ToolManParallelJobManager2::WorkerLoop(WorkerSlot& slot)
{
    std::unique_lock<std::mutex> lock(slot.mutex);
    for (;;) {
        slot.wake.wait(lock, [&] { return slot.bQuit || slot.pCurJob.load() != nullptr; });
        // Quit is tested before the job, so a worker told to stop does not begin a range that is
        // also waiting.
        if (slot.bQuit) {
            return;
        }
        slot.nBlocksDone = 0;
        slot.nBlockCount = slot.nEndBlock - slot.nFirstBlock;
        try {
            ProcessRange(slot.pCurJob.load(), slot.nFirstBlock, slot.nEndBlock, &slot.nBlocksDone, &slot.bAbort);
        } catch (...) {
            RecordBlockError(CurrentExceptionText());
        }
        // Without this the next wait would return at once and run the same range again. It
        // precedes the count because RunJob asserts, after the wait, that no slot has a job.
        slot.pCurJob = nullptr;
        // Taken while the slot's mutex is held; code holding the completion mutex must therefore
        // not lock a slot, or the two could deadlock.
        std::lock_guard<std::mutex> done(m_CompletionMutex);
        ++m_nFinished;
        m_Completion.notify_all();
    }
}

void ToolManParallelJobManager2::ProcessRange(xgm::ISimpleBlockJob* pJob, int nFirst, int nEnd,
                                              std::atomic<int>* pCounter, const std::atomic<bool>* pAbort)
{
    std::shared_ptr<xgm::IBlockData> pData;
    // Runs on the worker's thread, possibly at the same time as other workers' calls on the same
    // job.
    pJob->MakeBlockData(pData);
    for (int nBlock = nFirst; nBlock < nEnd; ++nBlock) {
        if (pAbort->load()) {
            return;
        }
        pJob->ProcessBlock(pData.get(), static_cast<unsigned>(nBlock));
        ++*pCounter;
    }
    // Catches an abort raised during the last block. A block that throws also skips the hand-in:
    // for range 4-8 failing at block 5, the counter stays at 1 and no data is added.
    if (!pAbort->load()) {
        std::lock_guard<std::mutex> lock(m_BlockDataMutex);
        m_vBlockData.push_back(pData);
    }
}

// ---- choosing a manager -----------------------------------------------------------------------

std::shared_ptr<xgm::IParallelJobManager> MakeToolJobManager(unsigned nThreads)
{
    // Counts 0 and 1 both get the manager without threads.
    if (nThreads < 2) {
        return std::make_shared<xgm::TrivialParallelJobManager>();
    }
    return std::make_shared<ToolManParallelJobManager2>(static_cast<int>(nThreads));
}

}  // namespace fc
