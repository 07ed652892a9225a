#pragma once
// A job of the mesh boolean's sources only: the items of a list in runs,
// taken by the blocks of one job as each comes free. The job manager hands
// each worker a stretch of consecutive blocks (and runs a job of fewer
// blocks than workers on the calling thread), so items of unequal cost taken
// in turn keep every worker busy to the end.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

#include "mesh_processing/ParallelJobs.h"

namespace xgm {

class BooleanTakenRunsJob : public ISimpleBlockJob
{
public:
    BooleanTakenRunsJob(size_t nItems, size_t nRun, const std::function<void(size_t)>& item)
        : m_nItems(nItems), m_nRun(std::max<size_t>(1, nRun)), m_Item(item)
    {
    }
    unsigned NumBlocks() override { return 64; }
    void MakeBlockData(std::shared_ptr<IBlockData>&) override {}
    void ProcessBlock(IBlockData*, unsigned) override
    {
        for (size_t nFirst = m_nNext.fetch_add(m_nRun); nFirst < m_nItems; nFirst = m_nNext.fetch_add(m_nRun)) {
            for (size_t i = nFirst; i < std::min(m_nItems, nFirst + m_nRun); ++i) {
                m_Item(i);
            }
        }
    }

private:
    const size_t m_nItems, m_nRun;
    const std::function<void(size_t)>& m_Item;
    std::atomic<size_t> m_nNext{0};
};

}  // namespace xgm
