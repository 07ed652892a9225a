#pragma once
// Empty per-worker data of block jobs whose blocks need no scratch space.

#include "mesh_processing/ParallelJobs.h"

namespace xgm {

class NullBlockData : public IBlockData
{
};

}  // namespace xgm
