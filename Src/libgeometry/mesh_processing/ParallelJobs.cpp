/*
 * Runs a block job serially, using one block data for all blocks and handing it to Finish as a
 * one-entry list.
 */
#include "mesh_processing/ParallelJobs.h"

namespace xgm {

bool TrivialParallelJobManager::RunJob(ISimpleBlockJob* pJob, const JobProgressFunction* pProgress)
{
    if (pJob == nullptr) {
        return false;
    }
    pJob->Begin();
    const unsigned nBlocks = pJob->NumBlocks();
    std::shared_ptr<IBlockData> pData;
    pJob->MakeBlockData(pData);
    for (unsigned i = 0; i < nBlocks; ++i) {
        pJob->ProcessBlock(pData.get(), i);
        if (pProgress != nullptr && i % 100 == 0 && !(*pProgress)(i, nBlocks)) {
            return false;
        }
    }
    std::vector<std::shared_ptr<IBlockData>> vData(1, pData);
    // Gives up the local reference, so Finish can free the data by resetting its list entry.
    pData.reset();
    pJob->Finish(vData);
    return true;
}

}  // namespace xgm
