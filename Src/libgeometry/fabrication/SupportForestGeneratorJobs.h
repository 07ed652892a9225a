#pragma once
// The ground visibility job of the support forest generator: one block per
// ground sample, each deciding whether a support foot can stand there. Blocks
// only read the samples, the voxel grid and the object, and each writes its
// own flag (one byte per sample), so they may run on any number of workers.

#include <cstdint>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/ParallelJobs.h"
#include "mesh_processing/VoxelGrid.h"

namespace xgm {

class MeshPointSampler;
class SupportForestGenerator;

/// Per-worker scratch mesh for the foot test volumes.
class SupportForestGenerator_GroundVisibilityJob_Data : public IBlockData
{
public:
    VFTriangleMesh m_Mesh;
};

class SupportForestGenerator_GroundVisibilityJob : public ISimpleBlockJob
{
public:
    /// The ground samples (not owned).
    MeshPointSampler* m_pSampler = nullptr;
    /// The generator whose visibility test runs (not owned).
    SupportForestGenerator* m_pGenerator = nullptr;
    /// Inside values of the object (not owned, may be null); exactly -1 marks
    /// a sample under the object.
    const VoxelGrid<float, float>* m_pGrid = nullptr;
    /// How far above the sample the grid is read, along the up axis.
    float m_fGridOffset = 0.0f;
    float m_fFootRadius = 0.0f;
    float m_fPostRadius = 0.0f;
    float m_fFootHeight = 0.0f;
    /// One flag per sample: 1 visible, 0 not.
    std::vector<uint8_t> m_vVisible;

    /// Sizes the flags to the sample count (all 0).
    void Begin() override;
    unsigned NumBlocks() override;
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override;
    void ProcessBlock(IBlockData* pData, unsigned nBlock) override;
};

}  // namespace xgm
