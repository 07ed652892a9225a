#pragma once
// Joins pairs of boundary loops of one or two surfaces into closed seams. The
// boundary merge moves and refines the meshes near each loop pair until the
// loops meet, through a fixed schedule of 25 full passes and 25 tuning passes
// (2 full passes and no tuning in preview mode); the merged loops are then
// welded into one seam each. Optionally the changes are tracked per mesh so
// that undo records can be produced.
//
// Every setter except SetUserEdgeLength clears the result; Validate computes
// the merge lazily, and every weld clears the result again after changing the
// meshes, so a later Validate recomputes from the welded meshes. Preview
// results are never welded.

#include <memory>
#include <vector>

#include "mesh_processing/MeshBoundaryMerge.h"

namespace xgm {

class GSurface;
class IMeshSpatialDS;
class IParallelJobManager;
class MeshChange;
class MeshChangeTracker;
class VFTriangleMesh;

class MeshBoundaryJoin
{
public:
    MeshBoundaryJoin();
    virtual ~MeshBoundaryJoin();
    MeshBoundaryJoin(const MeshBoundaryJoin&) = delete;
    MeshBoundaryJoin& operator=(const MeshBoundaryJoin&) = delete;

    // ---- Setup ---------------------------------------------------------------------------

    void SetJobManager(IParallelJobManager* pManager) { m_pJobManager = pManager; }
    // Stores the side and drops its region, projection surface and loops.
    void SetSurfaceA(std::shared_ptr<GSurface> pSurface);
    void SetSurfaceB(std::shared_ptr<GSurface> pSurface);
    // Both loops must be non-empty (asserted; the pair is added anyway).
    void AddLoopPair(const std::vector<unsigned>& vLoopA, const std::vector<unsigned>& vLoopB);
    // The only triangles of that side's mesh the merge may change (empty: all).
    void SetRegionA(const std::vector<unsigned>& vTriangles);
    void SetRegionB(const std::vector<unsigned>& vTriangles);
    void SetProjectionSurfaceA(IMeshSpatialDS* pSurface);
    void SetProjectionSurfaceB(IMeshSpatialDS* pSurface);
    // length when bUse, else 0 (computed from the loops). Keeps the result.
    void SetUserEdgeLength(bool bUse, float fLength);
    void SetPreview(bool bPreview);
    void SetMergeMode1(bool bMode1);
    // When on, creates the trackers (B only for a second surface); they live
    // as long as the join.
    void SetTrackChanges(bool bTrack);
    void SetVerbosity(int nVerbosity) { m_nVerbosity = nVerbosity; }

    bool IsValid() const { return m_bValid; }
    bool GetPreview() const { return m_bPreview; }
    bool GetMergeMode1() const { return m_bMergeMode1; }
    bool GetTrackChanges() const { return m_bTrackChanges; }
    float GetStepLength() const { return m_fStepLength; }
    float GetUserEdgeLength() const { return m_fUserLength; }
    const std::vector<std::vector<unsigned>>& GetLoopsA() const { return m_vLoopsA; }
    const std::vector<std::vector<unsigned>>& GetLoopsB() const { return m_vLoopsB; }
    const std::vector<unsigned>& GetRegionA() const { return m_vRegionA; }
    const std::vector<unsigned>& GetRegionB() const { return m_vRegionB; }
    MeshChangeTracker* GetTrackerA() const { return m_pTrackerA.get(); }
    MeshChangeTracker* GetTrackerB() const { return m_pTrackerB.get(); }
    const MeshBoundaryMerge& GetMerge() const { return *m_pMerge; }

    // ---- Computation ---------------------------------------------------------------------

    // True at once when the result is current; otherwise ComputeResult.
    bool Validate();
    void ComputeResult();
    // A fresh merge with the trackers, regions and loop pairs; the step length.
    void InitializeMerge();
    // The pass schedule; true.
    bool JoinSurfaces();
    // One full pass and one tuning pass.
    void FullStep();
    void TuneStep();

    // Welds every merged pair into one seam in mesh A (mesh B appended first
    // when the sides differ). False in preview mode or when Validate fails.
    bool Weld();
    // Weld, also refused without change tracking; change B (may be null)
    // receives mesh B's merge edits, change A mesh A's edits and the weld. The
    // result is whether change A could be written.
    bool WeldWithChanges(MeshChange* pChangeA, MeshChange* pChangeB);
    // Weld into a copy: the output becomes mesh A with mesh B appended and the
    // seams welded; meshes A and B keep the merge's edits only.
    bool WeldIntoMesh(VFTriangleMesh& output);

private:
    VFTriangleMesh* MeshA() const;
    VFTriangleMesh* MeshB() const;
    bool SidesDiffer() const;
    // The merged loops, side B translated into mesh target's ids when mesh B is appended.
    void AppendAndGetSeams(VFTriangleMesh& target, std::vector<std::vector<unsigned>>& vSeamsA,
                           std::vector<std::vector<unsigned>>& vSeamsB);
    void WeldSeams(VFTriangleMesh& target, MeshChangeTracker* pTracker,
                   const std::vector<std::vector<unsigned>>& vSeamsA,
                   const std::vector<std::vector<unsigned>>& vSeamsB);

    IParallelJobManager* m_pJobManager = nullptr;
    bool m_bPreview = false;
    bool m_bWeldOption = false;
    bool m_bMergeMode1 = false;
    std::shared_ptr<GSurface> m_pSurfaceA;
    std::shared_ptr<GSurface> m_pSurfaceB;
    IMeshSpatialDS* m_pProjectionA = nullptr;
    IMeshSpatialDS* m_pProjectionB = nullptr;
    std::vector<unsigned> m_vRegionA;
    std::vector<unsigned> m_vRegionB;
    std::vector<std::vector<unsigned>> m_vLoopsA;
    std::vector<std::vector<unsigned>> m_vLoopsB;
    float m_fStepLength = 0.0f;
    float m_fUserLength = 0.0f;
    bool m_bTrackChanges = false;
    std::unique_ptr<MeshChangeTracker> m_pTrackerA;
    std::unique_ptr<MeshChangeTracker> m_pTrackerB;
    bool m_bValid = false;
    std::unique_ptr<MeshBoundaryMerge> m_pMerge;
    int m_nVerbosity = 2;
};

}  // namespace xgm
