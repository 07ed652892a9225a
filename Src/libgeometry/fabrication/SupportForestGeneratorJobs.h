#pragma once
// The block jobs of the support forest generator.
//
// The ground visibility job: one block per ground sample, each deciding
// whether a support foot can stand there. Blocks only read the samples, the
// voxel grid and the object, and each writes its own flag (one byte per
// sample), so they may run on any number of workers.
//
// The optimisation forces job: one block per entry of the optimiser's node
// list (a node may have several entries). Blocks only read the graph, the
// object and the surface-force cache, and each writes its own result slot;
// the optimiser adds the slots into the nodes' forces in block order
// afterwards, so the sums are the same bits on any number of workers.

#include <cstdint>
#include <vector>

#include "fabrication/SupportPostGraph.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/ParallelJobs.h"
#include "mesh_processing/VoxelGrid.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class GSurface;
class MeshPointSampler;
class SupportForestGenerator;
class SupportPostCrossingIndex;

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

namespace xgm {

/// The surface force last computed for each node (indexed by node ID) and
/// the position the node had when the optimiser's move phase last saw it.
struct SupportForestGenerator_OptimizeForceCache
{
    std::vector<Wm4::Vector3f> vPositions;
    std::vector<Wm4::Vector3f> vSurfaceForces;
    /// 1 once a surface force is stored for the node.
    std::vector<uint8_t> vHasSurfaceForce;
};

class SupportForestGenerator_ComputeOptimizeForcesJob : public ISimpleBlockJob
{
public:
    std::shared_ptr<GSurface> m_pSurface;
    std::shared_ptr<SupportPostGraph> m_pGraph;
    /// The optimiser's node list (not owned).
    const std::vector<SupportPostGraph::NodeHandle>* m_pNodes = nullptr;
    /// Square of the distance within which the object, posts and upper
    /// nodes pull.
    float m_fInfluenceRadius2 = 0.0f;
    float m_fSurfaceWeight = 1.0f;
    float m_fPostWeight = 0.25f;
    float m_fParentWeight = 0.25f;
    /// Read only during the job; may be null (then nothing is cached).
    const SupportForestGenerator_OptimizeForceCache* m_pCache = nullptr;
    /// The graph's post crossings by height (may be null: then the graph is
    /// asked, with the same result).
    const SupportPostCrossingIndex* m_pCrossings = nullptr;
    /// The up direction and two horizontal axes.
    Wm4::Vector3f m_vUp = Wm4::Vector3f(0.0f, 1.0f, 0.0f);
    Wm4::Vector3f m_vAxisA = Wm4::Vector3f(1.0f, 0.0f, 0.0f);
    Wm4::Vector3f m_vAxisB = Wm4::Vector3f(0.0f, 0.0f, 1.0f);

    /// Results, one slot per block: the weighted force; the surface force
    /// when the block computed it; 0 for a block not run, 1 run, 2 run with a
    /// newly computed surface force.
    std::vector<Wm4::Vector3f> m_vBlockForces;
    std::vector<Wm4::Vector3f> m_vBlockSurfaceForces;
    std::vector<uint8_t> m_vBlockState;

    /// Sizes the result slots (all zero).
    void Begin() override;
    unsigned NumBlocks() override;
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override;
    void ProcessBlock(IBlockData* pData, unsigned nBlock) override;
};

}  // namespace xgm
