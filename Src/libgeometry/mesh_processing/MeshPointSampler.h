#pragma once
// Well-spaced sample points on a mesh, or on a plane near it.
//
// Several generators can run one after another on the same sampler; each
// rejects a point that an existing sample is too close to, so later generators
// fill the gaps earlier ones left. Once Initialize has run, the spacing tests go
// through a particle grid over the sampled triangles; before that (and after
// SetMesh / SetTriangles until the next Initialize) they scan every sample.
//
// The random generators draw from a generator of the sampler's own (the
// Windows C runtime's sequence), reseeded by every call from its seed
// argument: the same seed gives the same points, and seed 0 seeds from the
// clock. The process-wide rand() is never touched.

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "geometry/Frame3.h"
#include "mesh_processing/ParallelJobs.h"
#include "mesh_processing/ParticleGrid.h"
#include "platform/LegacyRandom.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class IMeshOctree;
class VFTriangleMesh;

class MeshPointSampler
{
public:
    struct Sample
    {
        float fRadius;
        Wm4::Vector3f vPosition;
        unsigned nTriangleID;  // IMesh::InvalidID when not taken from a triangle
        unsigned nVertexID;    // IMesh::InvalidID when not taken at a vertex
    };

    // A point of the downward-surface sampling before it is accepted.
    struct SampleCandidate
    {
        Wm4::Vector3f vPosition;
        unsigned nTriangleID;
        float fHeight;
    };

    using PointFilter = std::function<bool(const Wm4::Vector3f&)>;

    MeshPointSampler();

    // Both invalidate the grid and keep the samples.
    void SetMesh(const VFTriangleMesh* pMesh);
    void SetTriangles(const std::vector<unsigned>& vTriangles);
    void SetTriangles(const std::set<unsigned>& triangles);
    const std::vector<unsigned>& GetTriangles() const { return m_vTriangles; }
    const VFTriangleMesh* GetMesh() const { return m_pMesh; }

    // Off: every spacing test passes (nothing counts as too close).
    void SetRejectNearby(bool bReject) { m_bRejectNearby = bReject; }

    // Grid over the listed triangles with cells of at least fCellSize and at
    // least 1/128 of the region's largest side. Expects no samples yet.
    void Initialize(float fCellSize);

    void AddSample(const Sample& sample);
    // Some sample lies strictly closer than r.
    bool HasSampleWithin(const Wm4::Vector3f& vPoint, float r) const;
    // Some sample s has r + s.fRadius strictly above its distance.
    bool HasOverlappingSample(const Wm4::Vector3f& vPoint, float r) const;

    // Uniform random points on the listed triangles (which must be live),
    // radius r, until nMaxFailures draws in a row were rejected or the sampler
    // holds nMaxCount samples (0: no limit).
    void AppendRandomSamples(float r, unsigned nMaxFailures, unsigned nSeed, unsigned nMaxCount);
    // Random points in the mesh's vertex bounds that the filter accepts. An
    // empty filter throws std::bad_function_call at the first draw.
    void AppendRandomBoxSamples(float r, const PointFilter& filter, unsigned nMaxFailures, unsigned nSeed,
                                unsigned nMaxCount);
    // Grids of spacing s in the plane through vOrigin spanned by U and V, over
    // the 2-D bounds of the listed triangles' corners; radius s/2. With
    // bReject a point closer than 0.999 s to a sample is skipped.
    void AppendHexGridSamples(float s, const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vAxisU,
                              const Wm4::Vector3f& vAxisV, bool bReject);
    void AppendGridSamples(float s, const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vAxisU,
                           const Wm4::Vector3f& vAxisV, bool bReject);
    // Vertices with no lower one-ring neighbour along the frame's Z axis (with
    // bStrict also not more than two level ones), radius s/2.
    void AppendLocalMinimumVertices(float s, const Frame3f& frame, bool bStrict, bool bAllVertices);
    // The same, then also no lower vertex within fRadius (found through the octree).
    void AppendLocalMinimumVertices(float s, float fRadius, IMeshOctree& octree, const Frame3f& frame, bool bStrict,
                                    bool bAllVertices);
    // Samples of the surface facing down (-Z) within fAngle radians, spacing
    // s, no higher than fMaxHeight above the frame origin, added lowest first.
    // The candidates are found by a block job (one block per listed triangle)
    // on the manager, or on the calling thread when it is null.
    void Append_Uniform_HeightWatershed(float s, const Frame3f& frame, float fAngle, IParallelJobManager* pManager,
                                        float fMaxHeight);

    const std::vector<Sample>& GetSamples() const { return m_vSamples; }
    float GetMaxRadius() const { return m_fMaxRadius; }
    bool IsGridValid() const { return m_bGridValid; }

    // Callers read the samples directly.
    std::vector<Sample> m_vSamples;

private:
    void AppendPlaneGrid(float s, float fRowStep, bool bOffsetEvenRows, const Wm4::Vector3f& vOrigin,
                         const Wm4::Vector3f& vAxisU, const Wm4::Vector3f& vAxisV, bool bReject);
    void AddVertexSamples(const std::vector<unsigned>& vVertices, float s);
    void SeedRandom(unsigned nSeed);

    const VFTriangleMesh* m_pMesh;
    std::vector<unsigned> m_vTriangles;
    float m_fMaxRadius;
    bool m_bRejectNearby;
    bool m_bGridValid;
    ParticleGrid<unsigned, float> m_Grid;
    LegacyRandom m_Random;
};

// Per-worker candidate list of the downward-surface job.
class MeshPointSampler_UniformTriSampling_Data : public IBlockData
{
public:
    std::vector<MeshPointSampler::SampleCandidate> vCandidates;
};

class MeshPointSampler_UniformTriSampling_Job : public ISimpleBlockJob
{
public:
    MeshPointSampler_UniformTriSampling_Job(const VFTriangleMesh* pMesh, const MeshPointSampler* pSampler,
                                            const std::vector<unsigned>* pTriangles, float fSpacing, float fAngle,
                                            const Wm4::Vector3f& vUp,
                                            std::vector<MeshPointSampler::SampleCandidate>* pOutput);
    unsigned NumBlocks() override;
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override;
    void ProcessBlock(IBlockData* pData, unsigned nBlock) override;
    void Finish(std::vector<std::shared_ptr<IBlockData>>& vData) override;

private:
    const VFTriangleMesh* m_pMesh;
    const MeshPointSampler* m_pSampler;
    const std::vector<unsigned>* m_pTriangles;
    float m_fSpacing;
    float m_fAngle;
    Wm4::Vector3f m_vUp;
    std::vector<MeshPointSampler::SampleCandidate>* m_pOutput;
};

// a + (b - a) * (next value / 32767) from a per-thread generator of the
// Windows sequence, reseeded first when nSeed is not 0.
float RandomFloat(float a, float b, unsigned nSeed);

}  // namespace xgm
