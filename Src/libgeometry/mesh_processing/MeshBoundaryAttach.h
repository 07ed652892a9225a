#pragma once
// Pulls the open boundary of a mesh onto a target (a plane for the plane cut
// and the mirror) in small steps. One Compute is one step: every loop vertex
// moves half the remaining distance times t toward the target (and may be
// snapped onto a projection surface), the UVs at moved vertices are brought
// up to date, and a band of triangles around the boundary is remeshed once
// while one span tracker per loop keeps its vertex sequence in step.
//
// A loop whose tracker lost its place during a pass is marked failed: its
// result list comes back empty (IsLoopFailed tells), so an owner never fills
// or joins a list with dead or interior vertex ids.

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "mesh_processing/MeshBoundaryMerge.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class ISpatialTargetQuery;
class PlaneSpatialTarget;
class UVLayerMesh;
class VFTriangleMesh;

class MeshBoundaryAttach
{
public:
    MeshBoundaryAttach() = default;

    void Initialize(VFTriangleMesh* pMesh, const std::vector<UVLayerMesh*>& vUVLayers, PlaneSpatialTarget* pTarget,
                    ISpatialTargetQuery* pProjectionSurface);
    void AddLoop(const std::vector<unsigned>& vVertices);
    void AddPath(const std::vector<unsigned>& vVertices);
    void AddTriangleSet(VFTriangleMesh* pMesh, const std::vector<unsigned>& vTriangles);
    void SetStepParameters(int nMode, float fLength, float fCollapseFactor, float fSmoothingWeight);
    void SetFlag(bool bConstrainGroupBoundaries) { m_bConstrainGroupBoundaries = bConstrainGroupBoundaries; }
    // When set, the remesh keeps the open-boundary edges that are not part of
    // a loop or path (the mesh's own border where a path ends on it), so that
    // a path's ends stay on that border.
    void SetKeepOpenBoundaries(bool bKeep) { m_bKeepOpenBoundaries = bKeep; }

    void Compute(float fT);
    void GetMaxStep(double& dMaxStep) const { dMaxStep = m_dMaxStep; }
    double GetMaxStep() const { return m_dMaxStep; }
    unsigned GetResultLoops(std::vector<std::vector<unsigned>>& vLoops) const;
    bool IsLoopFailed(unsigned nLoop) const { return nLoop >= m_vLoops.size() || m_vLoops[nLoop].bFailed; }

    // Developer switches of the span trackers: check the sequence after every
    // edit, and trace the edits, on the debug output.
    bool m_bCheckTrackers = false;
    bool m_bTraceTrackers = false;

private:
    struct LoopRecord
    {
        std::vector<unsigned> vGiven;
        bool bClosed = true;
        float fMeanEdgeLength = 0.0f;
        std::vector<unsigned> vCurrent;
        std::vector<Wm4::Vector3f> vNewPositions;
        bool bFailed = false;
    };
    struct MeshRecord
    {
        std::vector<std::vector<unsigned>> vLoopLists;
        std::vector<bool> vClosed;
        std::vector<size_t> vLoops;  // indices into m_vLoops
        std::set<unsigned> LoopVertices;
        float fEdgeScaleSum = 0.0f;
        int nLoopCount = 0;
        std::vector<unsigned> vRegion;
        std::vector<unsigned> vPreviousRegion;
    };

    void AddRecord(const std::vector<unsigned>& vVertices, bool bClosed);
    void Setup();
    double MoveStep(LoopRecord& loop, float fT);
    void UpdateUVs(const LoopRecord& loop);
    bool InterpolateUV(const UVLayerMesh& layer, unsigned v, unsigned e, unsigned tStart, const Wm4::Vector3f& p,
                       Wm4::Vector3f& uv) const;
    void ComputeRegions();
    void RemeshPass(MeshRecord& record);

    VFTriangleMesh* m_pMesh = nullptr;
    std::vector<UVLayerMesh*> m_vUVLayers;
    PlaneSpatialTarget* m_pTarget = nullptr;
    ISpatialTargetQuery* m_pProjectionSurface = nullptr;
    BoundaryStepParameters m_Params;
    bool m_bConstrainGroupBoundaries = false;
    bool m_bKeepOpenBoundaries = false;
    double m_dMaxStep = 0.0;
    std::vector<LoopRecord> m_vLoops;
    std::map<VFTriangleMesh*, MeshRecord> m_MeshRecords;
    bool m_bSetupDone = false;
    bool m_bRegionsComputed = false;
    std::map<VFTriangleMesh*, std::set<unsigned>> m_TriangleSets;
    std::vector<unsigned> m_vScratch;
    std::vector<unsigned> m_vRegionVertices;
};

}  // namespace xgm
