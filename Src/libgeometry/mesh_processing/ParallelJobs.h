#pragma once
// Data-parallel work split into numbered blocks, and the managers that run it.
//
// A job says how many blocks it has, makes scratch data for one worker,
// processes one block with a worker's data, and merges the workers' data at
// the end. The contract every manager keeps (the threaded one of the tool
// framework as well as TrivialParallelJobManager):
//   1. Begin runs once, on the calling thread, before any MakeBlockData or
//      ProcessBlock.
//   2. NumBlocks may be asked more than once, also before Begin, and must give
//      the same count each time.
//   3. MakeBlockData runs once per worker, not per block. Every block 0..n-1 is
//      processed exactly once (unless the run is cancelled), with the data of
//      the worker that processes it; a worker takes its blocks in increasing
//      order.
//   4. ProcessBlock calls with different block data may run at the same time:
//      a job writes only into its block data or into output slots that belong
//      to that block alone, and treats everything else as read-only input.
//   5. Finish runs once, on the calling thread, after every block, with the
//      data of every worker (in no particular order). Results are merged there.
//   6. Progress is reported only on the calling thread as (blocks done, n); when
//      the callable returns false no further block starts, Finish is not
//      called and RunJob returns false.
//   7. RunJob returns true after Finish has returned.

#include <functional>
#include <memory>
#include <vector>

namespace xgm {

// Per-worker scratch data of a job, held by shared ownership until the job's
// merge has returned.
class IBlockData
{
public:
    virtual ~IBlockData() {}
};

class ISimpleBlockJob
{
public:
    virtual ~ISimpleBlockJob() {}
    virtual void Begin() {}
    virtual unsigned NumBlocks() = 0;
    // Fresh scratch data for one worker; may stay empty when the blocks need none.
    virtual void MakeBlockData(std::shared_ptr<IBlockData>& pData) = 0;
    // pData is the worker's scratch data (null when the job made none).
    virtual void ProcessBlock(IBlockData* pData, unsigned nBlock) = 0;
    // The data of every worker.
    virtual void Finish(std::vector<std::shared_ptr<IBlockData>>& /*vData*/) {}
};

// Progress callable: (blocks done, block count) -> true to go on, false to cancel.
using JobProgressFunction = std::function<bool(unsigned, unsigned)>;

class IParallelJobManager
{
public:
    virtual ~IParallelJobManager() {}
    // Runs the job to its end: true when Finish was called, false when the
    // progress callable (null for none) cancelled it. The caller keeps
    // ownership of the job.
    virtual bool RunJob(ISimpleBlockJob* pJob, const JobProgressFunction* pProgress) = 0;
};

// Runs every block on the calling thread with a single block data. Progress is
// reported after blocks 0, 100, 200, ... with the index of the block just
// finished. Cheap to make on the stack wherever no manager was lent.
class TrivialParallelJobManager : public IParallelJobManager
{
public:
    bool RunJob(ISimpleBlockJob* pJob, const JobProgressFunction* pProgress) override;
};

}  // namespace xgm
