#pragma once
// Brings pairs of open boundary loops together step by step so that their
// owner (the boolean, the boundary join) can weld them. One Compute is one
// iteration: every loop vertex moves part of the way toward its nearest
// partner vertex (optionally pulled toward a seam curve first, then snapped
// onto a face-group border curve or projected onto a surface), a band of
// triangles around the loops is remeshed once, and the loops are read back
// from the remeshed mesh boundary. Owners iterate until GetMaxStep falls
// below their tolerance, optionally repair unequal loops with
// ExplicitlyFixMergeFailures, then read GetMergedLoops.
//
// A loop whose tracker matched no boundary loop after a remeshing pass is
// marked failed: its merged list comes back empty (IsLoopFailed tells), so an
// owner never welds a stale list of vertex ids.

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "wm4/Wm4Segment3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class BorderEdgeCurveSet;
class IMeshSpatialDS;
class IParallelJobManager;
class MeshChangeTracker;
class UVLayerMesh;
class VFTriangleMesh;

// Step parameters of the boundary merge and the boundary attach.
struct BoundaryStepParameters
{
    int nMode = 1;                    // 0: fixed length; else length scale x mean loop edge length
    float fFixedLength = 3.402823466e+38f;
    float fLengthScale = 1.0f;
    float fCollapseFactor = 0.5f;     // minimum edge length = target x this
    float fSmoothingWeight = 0.1f;

    void Set(int nNewMode, float fLength, float fCollapse, float fSmoothing);
};

class MeshBoundaryMerge
{
public:
    struct LoopRecord
    {
        VFTriangleMesh* pMesh = nullptr;
        std::vector<UVLayerMesh*> vUVLayers;
        IMeshSpatialDS* pProjectSurf = nullptr;
        std::vector<UVLayerMesh*> vSourceUVLayers;
        std::shared_ptr<BorderEdgeCurveSet> pBorderCurves;
        std::vector<unsigned> vLoop;
        float fMeanEdgeLength = 0.0f;
        std::vector<unsigned> vCurLoop;
        std::vector<Wm4::Vector3f> vNewPositions;
        bool bFailed = false;  // the remesher lost this loop; vCurLoop is empty
    };

    struct LoopPair
    {
        LoopRecord Loop1;
        LoopRecord Loop2;
        std::shared_ptr<std::vector<Wm4::Segment3f>> pSeamCurve;
    };

    // Loops of two sides that run beside each other in turn: each loop of
    // one side runs beside stretches of several loops of the other (pieces
    // meeting at points where the two surfaces' edges cross), so no loop has
    // one partner. Every loop moves toward the nearest vertex of any of the
    // other side's loops of the group.
    struct LoopGroup
    {
        std::vector<LoopRecord> vLoops1;
        std::vector<LoopRecord> vLoops2;
        std::shared_ptr<std::vector<Wm4::Segment3f>> pSeamCurve;
    };

    MeshBoundaryMerge();
    ~MeshBoundaryMerge();
    MeshBoundaryMerge(const MeshBoundaryMerge&) = delete;
    MeshBoundaryMerge& operator=(const MeshBoundaryMerge&) = delete;

    IParallelJobManager* m_pJobManager = nullptr;

    void SetChangeTracker(VFTriangleMesh* pMesh, MeshChangeTracker* pTracker);
    void SetConstrainBoundaryEdges(bool bConstrain) { m_bConstrainBoundaryEdges = bConstrain; }
    void SetPreserveGroupBoundaries(bool bPreserve) { m_bPreserveGroupBoundaries = bPreserve; }
    void SetRefineRings(int nRings) { m_nRefineRings = nRings; }
    void SetReuseRefinedRegion(bool bReuse) { m_bReuseRefinedRegion = bReuse; }
    // The remeshing of each step collapses, flips and smooths no triangle
    // over onto its neighbours (off by default).
    void SetPreventNormalFlips(bool bPrevent) { m_bPreventNormalFlips = bPrevent; }
    // Each step moves a loop vertex only as far as turns none of its
    // triangles over: the whole step or the longest of four halvings of it
    // that does, else not at all (off by default).
    void SetKeepLoopMovesUpright(bool bKeep) { m_bKeepLoopMovesUpright = bKeep; }
    void AddAllowedRefineTriangles(VFTriangleMesh* pMesh, const std::vector<unsigned>& vTriangles);

    void AddLoopPair(VFTriangleMesh* pMesh1, const std::vector<UVLayerMesh*>& vUVLayers1,
                     const std::vector<unsigned>& vLoop1, VFTriangleMesh* pMesh2,
                     const std::vector<UVLayerMesh*>& vUVLayers2, const std::vector<unsigned>& vLoop2,
                     IMeshSpatialDS* pProjectSurf1 = nullptr, IMeshSpatialDS* pProjectSurf2 = nullptr,
                     const std::vector<UVLayerMesh*>* pSourceUVLayers1 = nullptr,
                     const std::vector<UVLayerMesh*>* pSourceUVLayers2 = nullptr,
                     std::shared_ptr<BorderEdgeCurveSet> pBorderCurves1 = nullptr,
                     std::shared_ptr<BorderEdgeCurveSet> pBorderCurves2 = nullptr,
                     std::shared_ptr<std::vector<Wm4::Segment3f>> pSeamCurve = nullptr);

    // A group of loops merged together (see LoopGroup); both lists non-empty.
    void AddLoopGroup(VFTriangleMesh* pMesh1, const std::vector<UVLayerMesh*>& vUVLayers1,
                      const std::vector<std::vector<unsigned>>& vLoops1, VFTriangleMesh* pMesh2,
                      const std::vector<UVLayerMesh*>& vUVLayers2, const std::vector<std::vector<unsigned>>& vLoops2,
                      IMeshSpatialDS* pProjectSurf1, IMeshSpatialDS* pProjectSurf2,
                      std::shared_ptr<std::vector<Wm4::Segment3f>> pSeamCurve);

    void SetStepParameters(int nMode, float fLength, float fCollapseFactor, float fSmoothingWeight);
    const BoundaryStepParameters& GetStepParameters() const { return m_Params; }

    // One iteration with step factor fT (> 0).
    void Compute(float fT);
    double GetMaxStep(double& dMaxStep) const;
    double GetMaxStep() const { return m_dMaxStep; }

    void GetMergedLoops(std::vector<std::vector<unsigned>>& vLoops1, std::vector<std::vector<unsigned>>& vLoops2) const;
    // True when the remesher lost loop nSide (0: first, 1: second) of pair nPair.
    bool IsLoopFailed(unsigned nPair, int nSide) const;
    void GetRefinedTriangles(VFTriangleMesh* pMesh, std::vector<unsigned>& vTriangles);

    // Gives every first-loop vertex that is no second-loop vertex's nearest a
    // partner on the second loop, for the pairs whose loops differ in length.
    void ExplicitlyFixMergeFailures();
    void GetLoopEdgeStatistics(double& dMin, double& dMax, double& dMean, double& dVariance, double& dDeviation) const;

    unsigned NumPairs() const { return (unsigned)m_vLoopPairs.size(); }
    const LoopPair& GetPair(unsigned nPair) const { return *m_vLoopPairs[nPair]; }
    unsigned NumGroups() const { return (unsigned)m_vLoopGroups.size(); }
    // The group's loops as the merge leaves them (a lost loop comes back
    // empty, with its record's bFailed set).
    const LoopGroup& GetGroup(unsigned nGroup) const { return *m_vLoopGroups[nGroup]; }

private:
    struct MeshInfo
    {
        VFTriangleMesh* pMesh = nullptr;
        MeshChangeTracker* pTracker = nullptr;
        IMeshSpatialDS* pProjectSurf = nullptr;
        std::vector<UVLayerMesh*> vUVLayers;
        std::vector<std::vector<unsigned>> vLoops;
        std::vector<LoopRecord*> vLoopRecords;
        std::set<unsigned> LoopVertices;
        float fEdgeScaleSum = 0.0f;
        int nEdgeScaleCount = 0;
        std::vector<unsigned> vRefineRegion;
        std::vector<unsigned> vLastRefinedRegion;
        std::set<unsigned> AllRefinedTriangles;
    };

    MeshInfo& GetMeshInfo(VFTriangleMesh* pMesh, const std::vector<UVLayerMesh*>* pUVLayers);
    void InitializeLoop(LoopRecord& loop);
    void Setup();
    double RunJoinStep(LoopRecord& moving, const std::vector<const LoopRecord*>& vPartners, float fT,
                       const std::shared_ptr<std::vector<Wm4::Segment3f>>& pSeam);
    void RegisterMesh(VFTriangleMesh* pMesh, const std::vector<UVLayerMesh*>& vUVLayers, IMeshSpatialDS* pProjectSurf);
    void ApplyStep(LoopRecord& loop);
    void ComputeRegions();
    void DoRefineStep(MeshInfo& info);

    BoundaryStepParameters m_Params;
    bool m_bConstrainBoundaryEdges = false;
    bool m_bPreserveGroupBoundaries = false;
    bool m_bPreventNormalFlips = false;
    bool m_bKeepLoopMovesUpright = false;
    int m_nRefineRings = 2;
    double m_dMaxStep = 0.0;
    std::map<VFTriangleMesh*, MeshChangeTracker*> m_Trackers;
    std::vector<std::unique_ptr<LoopPair>> m_vLoopPairs;
    std::vector<std::unique_ptr<LoopGroup>> m_vLoopGroups;
    std::map<VFTriangleMesh*, std::unique_ptr<MeshInfo>> m_MeshInfos;
    bool m_bInitialized = false;
    bool m_bRegionsComputed = false;
    std::map<VFTriangleMesh*, std::set<unsigned>> m_AllowedTriangles;
    bool m_bReuseRefinedRegion = false;
    std::vector<unsigned> m_vScratch;
    std::vector<unsigned> m_vRegionVertices;
    std::vector<Wm4::Vector3f> m_vProjected;
};

// Index and position of the list vertex nearest to p (positions in mesh; the
// first of equally near vertices wins). False, with the outputs unset, for an
// empty list.
bool FindNearestLoopVertex(const Wm4::Vector3f& p, const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop,
                           Wm4::Vector3f& vNearest, unsigned& nIndex);

}  // namespace xgm
