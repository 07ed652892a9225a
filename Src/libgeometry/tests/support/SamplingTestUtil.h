#pragma once
// Helpers of the sampling, distance and parameterisation tests: a job manager
// that really runs blocks on several threads, a UV source over the vertex aux
// pair, and small mesh builders.

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "mesh/core/IUVSource.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/ParallelJobs.h"

namespace samplingtest {

// Runs the blocks on nThreads workers, each with its own block data, handing
// out blocks through a shared counter (so the assignment of blocks to workers
// differs from run to run).
class ThreadedJobManager : public xgm::IParallelJobManager
{
public:
    explicit ThreadedJobManager(unsigned nThreads) : m_nThreads(std::max(1u, nThreads)) {}

    bool RunJob(xgm::ISimpleBlockJob* pJob, const xgm::JobProgressFunction*) override
    {
        pJob->Begin();
        const unsigned nBlocks = pJob->NumBlocks();
        std::vector<std::shared_ptr<xgm::IBlockData>> vData(m_nThreads);
        for (auto& pData : vData) {
            pJob->MakeBlockData(pData);
        }
        std::atomic<unsigned> nNext(0);
        std::vector<std::thread> vThreads;
        for (unsigned t = 0; t < m_nThreads; ++t) {
            vThreads.emplace_back([&, t]() {
                for (unsigned i = nNext++; i < nBlocks; i = nNext++) {
                    pJob->ProcessBlock(vData[t].get(), i);
                }
            });
        }
        for (auto& thread : vThreads) {
            thread.join();
        }
        // Merged in reverse worker order, unlike the calling-thread manager.
        std::reverse(vData.begin(), vData.end());
        pJob->Finish(vData);
        return true;
    }

private:
    unsigned m_nThreads;
};

// UVs from the vertex aux pair; vertices listed in vMissing have none.
class AuxUVSource : public xgm::IUVSource
{
public:
    explicit AuxUVSource(const xgm::VFTriangleMesh& mesh) : m_Mesh(mesh) {}

    bool HasVertexUV(unsigned vID) const override
    {
        return m_Mesh.IsVertex(vID) && std::find(vMissing.begin(), vMissing.end(), vID) == vMissing.end();
    }
    bool GetVertexUV(unsigned vID, Wm4::Vector2f& uv) const override
    {
        if (!HasVertexUV(vID)) {
            return false;
        }
        uv = m_Mesh.GetVertexAux(vID);
        return true;
    }
    bool HasTriangleUVs(unsigned tID) const override
    {
        unsigned v[3];
        m_Mesh.GetTriangle(tID, v);
        return HasVertexUV(v[0]) && HasVertexUV(v[1]) && HasVertexUV(v[2]);
    }
    bool GetTriangleUVs(unsigned tID, Wm4::Vector2f uv[3]) const override
    {
        unsigned v[3];
        m_Mesh.GetTriangle(tID, v);
        for (int k = 0; k < 3; ++k) {
            if (!GetVertexUV(v[k], uv[k])) {
                return false;
            }
        }
        return true;
    }

    std::vector<unsigned> vMissing;

private:
    const xgm::VFTriangleMesh& m_Mesh;
};

inline void AddSphere(xgm::VFTriangleMesh& mesh, const Wm4::Vector3f& vCenter, float fRadius, int nStacks,
                      int nSlices)
{
    xgm::SphereGenerator gen;
    gen.m_fRadius = fRadius;
    gen.m_nStacks = nStacks;
    gen.m_nSlices = nSlices;
    gen.m_vOrigin = vCenter;
    gen.Generate(mesh);
}

// A square grid of n x n cells of size h in the z = 0 plane centred on the
// origin, with normals +Z.
inline void AddPlane(xgm::VFTriangleMesh& mesh, float fHalfSize, unsigned n)
{
    xgm::PlaneGenerator gen;
    gen.m_fHalfWidth = fHalfSize;
    gen.m_fHalfHeight = fHalfSize;
    gen.m_nColumns = n;
    gen.m_nRows = n;
    gen.Generate(mesh);
}

}  // namespace samplingtest
