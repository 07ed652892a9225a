// Block jobs under the calling-thread manager: the order of the job's calls,
// progress every 100 blocks, cancellation, and per-worker block data.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mesh_processing/ParallelJobs.h"

namespace {

using xgm::IBlockData;
using xgm::ISimpleBlockJob;
using xgm::JobProgressFunction;
using xgm::TrivialParallelJobManager;

// Scratch data that a worker fills without sharing. The block indices are kept in the order they
// were processed.
class BlockList : public IBlockData
{
public:
    std::vector<unsigned> vBlocks;
};

// Logs every call, sums the processed block indices in its block data and
// merges them in Finish.
class RecordingJob : public ISimpleBlockJob
{
public:
    explicit RecordingJob(unsigned nBlocks, bool bMakeData = true) : m_nBlocks(nBlocks), m_bMakeData(bMakeData) {}

    void Begin() override { m_vCalls.push_back("Begin"); }
    unsigned NumBlocks() override
    {
        m_vCalls.push_back("NumBlocks");
        return m_nBlocks;
    }
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override
    {
        m_vCalls.push_back("MakeBlockData");
        if (m_bMakeData) {
            pData = std::make_shared<BlockList>();
            // A weak pointer, so the job does not keep the data alive and the test can see whether
            // the manager released it.
            m_pData = pData;
        }
    }
    void ProcessBlock(IBlockData* pData, unsigned nBlock) override
    {
        // The index goes into its own list, so m_vCalls holds the calls around the blocks and not
        // the blocks themselves. Nothing is locked here, which fits a manager that runs blocks on
        // the calling thread.
        m_vProcessed.push_back(nBlock);
        // Kept for comparing addresses. It must not be dereferenced after the run, when the data
        // is gone.
        m_vDataSeen.push_back(pData);
        if (pData != nullptr) {
            static_cast<BlockList*>(pData)->vBlocks.push_back(nBlock);
        }
    }
    void Finish(std::vector<std::shared_ptr<IBlockData>>& vData) override
    {
        m_vCalls.push_back("Finish");
        m_nFinishData = vData.size();
        for (const auto& pData : vData) {
            m_bFinishGotEmpty = m_bFinishGotEmpty || pData == nullptr;
            if (pData != nullptr) {
                const BlockList& list = static_cast<const BlockList&>(*pData);
                m_vMerged.insert(m_vMerged.end(), list.vBlocks.begin(), list.vBlocks.end());
            }
        }
    }

    unsigned m_nBlocks;
    bool m_bMakeData;
    std::vector<std::string> m_vCalls;
    std::vector<unsigned> m_vProcessed;
    std::vector<IBlockData*> m_vDataSeen;
    std::vector<unsigned> m_vMerged;
    size_t m_nFinishData = 0;
    bool m_bFinishGotEmpty = false;
    std::weak_ptr<IBlockData> m_pData;
};

// Gives 0 to n - 1, and an empty list for n = 0.
std::vector<unsigned> Range(unsigned n)
{
    std::vector<unsigned> v;
    for (unsigned i = 0; i < n; ++i) {
        v.push_back(i);
    }
    return v;
}

struct RunCase
{
    const char* szName;
    unsigned nBlocks;
    bool bProgress;
    // The progress callable answers false once it has been called this often.
    int nStopAfter;
    bool bExpectedResult;
    std::vector<unsigned> vExpectedProcessed;
    std::vector<std::pair<unsigned, unsigned>> vExpectedProgress;
};

TEST(BlockJobsTest, TrivialManagerFollowsTheJobContract)
{
    // A report follows the block it names, and the first comes after block 0. With 250 blocks the
    // reports are 0, 100 and 200; with 100 blocks there is one, as no block 100 exists. Cancelling
    // at the second report therefore leaves 101 blocks processed, 0 to 100.
    const RunCase kCases[] = {
        {"no blocks", 0, true, -1, true, {}, {}},
        {"no progress callable", 250, false, -1, true, Range(250), {}},
        {"progress every 100 blocks", 250, true, -1, true, Range(250), {{0, 250}, {100, 250}, {200, 250}}},
        {"cancelled at once", 250, true, 0, false, {0}, {{0, 250}}},
        {"cancelled at the second report", 250, true, 1, false, Range(101), {{0, 250}, {100, 250}}},
        {"exactly one report", 100, true, -1, true, Range(100), {{0, 100}}},
    };
    for (const RunCase& c : kCases) {
        SCOPED_TRACE(c.szName);
        RecordingJob job(c.nBlocks);
        std::vector<std::pair<unsigned, unsigned>> vProgress;
        const JobProgressFunction progress = [&](unsigned nDone, unsigned nTotal) {
            vProgress.emplace_back(nDone, nTotal);
            // The report is stored before the count is tested. With a limit of 1, the first gives
            // 1 <= 1 and goes on, the second gives 2 <= 1 and cancels. A negative limit never
            // cancels.
            return c.nStopAfter < 0 || static_cast<int>(vProgress.size()) <= c.nStopAfter;
        };
        TrivialParallelJobManager manager;
        EXPECT_EQ(c.bExpectedResult, manager.RunJob(&job, c.bProgress ? &progress : nullptr));
        EXPECT_EQ(c.vExpectedProcessed, job.m_vProcessed);
        EXPECT_EQ(c.vExpectedProgress, vProgress);
        std::vector<std::string> vExpectedCalls = {"Begin", "NumBlocks", "MakeBlockData"};
        // A cancelled run skips Finish, so nothing is merged. A run with no blocks still makes its
        // data and finishes with one entry.
        if (c.bExpectedResult) {
            vExpectedCalls.push_back("Finish");
            EXPECT_EQ(1u, job.m_nFinishData);
            EXPECT_EQ(c.vExpectedProcessed, job.m_vMerged);
        }
        EXPECT_EQ(vExpectedCalls, job.m_vCalls);
        // One block data served every block, and is released when the run ends.
        for (IBlockData* pData : job.m_vDataSeen) {
            EXPECT_EQ(job.m_vDataSeen.front(), pData);
        }
        // The job is still alive here, so the expired pointer shows that the manager let go of the
        // data, after cancelled runs as well.
        EXPECT_TRUE(job.m_pData.expired());
    }
}

TEST(BlockJobsTest, JobsWithoutScratchDataGetNullBlocksAndOneEmptyEntry)
{
    RecordingJob job(3, false);
    TrivialParallelJobManager manager;
    EXPECT_TRUE(manager.RunJob(&job, nullptr));
    EXPECT_EQ(std::vector<IBlockData*>(3, nullptr), job.m_vDataSeen);
    // The entry for the worker is passed on even though it is null, so a Finish method has to
    // check before it uses one.
    EXPECT_EQ(1u, job.m_nFinishData);
    EXPECT_TRUE(job.m_bFinishGotEmpty);
}

TEST(BlockJobsTest, AProgressCallableWithoutTargetIsAProgrammingErrorThatThrows)
{
    RecordingJob job(5);
    // The pointer to this object is not null, so the manager takes it as a callable, and calling
    // an empty std::function throws.
    const JobProgressFunction empty;
    TrivialParallelJobManager manager;
    EXPECT_THROW(manager.RunJob(&job, &empty), std::bad_function_call);
    // Block 0 was processed before the first report threw.
    EXPECT_EQ(std::vector<unsigned>{0}, job.m_vProcessed);
}

TEST(BlockJobsTest, ManagersAreUsedThroughTheirInterface)
{
    RecordingJob job(7);
    std::unique_ptr<xgm::IParallelJobManager> pManager = std::make_unique<TrivialParallelJobManager>();
    EXPECT_TRUE(pManager->RunJob(&job, nullptr));
    EXPECT_EQ(Range(7), job.m_vMerged);
    // A null job is refused with false and not dereferenced.
    EXPECT_FALSE(pManager->RunJob(nullptr, nullptr));
}

}  // namespace
