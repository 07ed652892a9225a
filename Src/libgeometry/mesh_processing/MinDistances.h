#pragma once
// Shortest distances from every vertex, edge and triangle of a source surface
// to a target surface, found through the target's octree in parallel block
// jobs (one block per source element), and the folding of those results into
// per-triangle distances that the deviation and clearance analyses colour by.
//
// A distance of FLT_MAX marks an entry without a result; its triangle id is
// then IMesh::InvalidID. The arrays are indexed by source ids and sized to the
// source id bounds; entries of free ids are invalid.
//
// Also here: the small ray-plane helper used across the program.

#include <memory>
#include <vector>

#include "geometry/GeometryQueries.h"
#include "mesh_processing/ParallelJobs.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class GSurface;

class MinDistances
{
public:
    struct VertexDistance
    {
        float fDistance;
        Wm4::Vector3f vNearest;  // nearest point on the target
        unsigned nTriangle;      // target triangle holding it
    };

    // For edges and triangles: the closest pair of points.
    struct SimplexDistance
    {
        float fDistance;
        Wm4::Vector3f vSource;
        Wm4::Vector3f vTarget;
        unsigned nTriangle;  // target triangle
    };

    // Kinds reported by GetMinimumDistance / GetMaximumDistance.
    enum Kind { NoKind = -1, VertexKind = 1, EdgeKind = 2, TriangleKind = 3 };

    MinDistances();

    void SetSurfaces(std::shared_ptr<GSurface> pSource, std::shared_ptr<GSurface> pTarget);
    const std::shared_ptr<GSurface>& GetSource() const { return m_pSource; }
    const std::shared_ptr<GSurface>& GetTarget() const { return m_pTarget; }

    // Each empties its array, sizes it to the source id bound, builds the
    // target octree when it has no root, and runs its job through the manager
    // (a calling-thread manager when null). Without both surfaces the array
    // stays empty.
    void ComputeVertexDistances(IParallelJobManager* pManager);
    void ComputeEdgeDistances(IParallelJobManager* pManager);
    void ComputeTriangleDistances(IParallelJobManager* pManager);

    // Sizes the triangle array to the source triangle id bound, every entry invalid.
    void InitializeTriangleDistances();

    // Fold results into vDistancesT. With bReset the array is initialised
    // first; otherwise it must already have the source triangle id bound
    // entries, or nothing happens. bKeepMinimum keeps the smaller value, else
    // the larger one.
    void AccumulateVertexDistances(bool bReset, bool bKeepMinimum);
    void AccumulateEdgeDistances(bool bReset, bool bKeepMinimum);
    // From an object computed in the other direction (target to source).
    void AccumulateReverseVertexDistances(const MinDistances& reverse, bool bReset, bool bKeepMinimum);
    void AccumulateReverseEdgeDistances(const MinDistances& reverse, bool bReset, bool bKeepMinimum);

    // Scans vertices, then edges, then triangles; the earliest of equal values
    // wins. FLT_MAX and kind -1 (index untouched) when nothing is valid.
    float GetMinimumDistance(unsigned* pIndex = nullptr, int* pKind = nullptr) const;
    // The largest valid value; 0 and kind -1 when there is none.
    float GetMaximumDistance(unsigned* pIndex = nullptr, int* pKind = nullptr) const;
    // Kind 0: the vertex's own entry; 1: largest over its edges; 2: largest
    // over its triangles. FLT_MAX when the array is too short or the kind unknown.
    float GetVertexDistance(unsigned vID, int nKind) const;

    // Debug lines (and spheres) for the entries above the threshold.
    void AddDebugGeometry(bool bVertices, bool bEdges, bool bTriangles, float fThreshold, bool bSpheres) const;

    std::vector<VertexDistance> vDistancesV;
    std::vector<SimplexDistance> vDistancesE;
    std::vector<SimplexDistance> vDistancesT;

private:
    bool PrepareTriangleArray(bool bReset);

    std::shared_ptr<GSurface> m_pSource;
    std::shared_ptr<GSurface> m_pTarget;
};

// The three jobs: block i computes entry i of the matching array. The surface
// references are taken in Begin and held until the job is destroyed.
class MinDistances_ComputeDistancesJobBase : public ISimpleBlockJob
{
public:
    explicit MinDistances_ComputeDistancesJobBase(MinDistances* pData) : pData(pData) {}
    void MakeBlockData(std::shared_ptr<IBlockData>& pBlockData) override { pBlockData.reset(); }

    MinDistances* pData;
    std::shared_ptr<GSurface> pFrom;
    std::shared_ptr<GSurface> pTo;

protected:
    void TakeSurfaces();
    // The target octree has no root (an empty target): every entry is invalid.
    bool m_bTargetEmpty = true;
};

class MinDistances_ComputeDistancesVTJob : public MinDistances_ComputeDistancesJobBase
{
public:
    using MinDistances_ComputeDistancesJobBase::MinDistances_ComputeDistancesJobBase;
    void Begin() override;
    unsigned NumBlocks() override;
    void ProcessBlock(IBlockData* pBlockData, unsigned nBlock) override;
};

class MinDistances_ComputeDistancesETJob : public MinDistances_ComputeDistancesJobBase
{
public:
    using MinDistances_ComputeDistancesJobBase::MinDistances_ComputeDistancesJobBase;
    void Begin() override;
    unsigned NumBlocks() override;
    void ProcessBlock(IBlockData* pBlockData, unsigned nBlock) override;
};

class MinDistances_ComputeDistancesTTJob : public MinDistances_ComputeDistancesJobBase
{
public:
    using MinDistances_ComputeDistancesJobBase::MinDistances_ComputeDistancesJobBase;
    void Begin() override;
    unsigned NumBlocks() override;
    void ProcessBlock(IBlockData* pBlockData, unsigned nBlock) override;
};

// Ray parameter t of the hit of origin + t * direction with the plane
// (n . p = d); FLT_MAX when the ray is parallel (n . r exactly 0).
float IntersectRayPlane(const Plane3f& plane, const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection);

}  // namespace xgm
