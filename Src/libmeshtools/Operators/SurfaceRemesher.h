#pragma once
// The region remesh operator behind the Remesh tool: every selected region is
// rebuilt to a target edge length by rounds of MeshRefinement, each followed by
// a projection back onto the unedited surface and new normals, and finished by
// ten fairing rounds (smoothing and projection without splits or collapses).
// Except for linear subdivision, the rounds smooth within the tangent plane,
// collapse only within the maximum edge length and improve angles. The
// remeshed copy replaces the region.
//
// The edge length follows the goal: relative (0), adaptive (1, collapses keep
// the normals within an angle) and linear subdivision (3) scale the region's
// average edge length by the density; a target length (2, and any other goal)
// asks for about that length. An optional transition band grades the
// smoothing from none at the region border to full at the band width; the
// band distances are computed with the regions, for twice the width asked, and
// the vertex alpha that carries the weights during the edit is given back
// afterwards. Like the reducer, the operator keeps the surface's non-manifold
// edges, carries UV layer 0 and records its edits in a refinement watcher per
// region. A cancel request stops the rounds at the next check.

#include <set>
#include <vector>

#include "Operators/MultiComponentMeshEdit.h"
#include "mesh_processing/GraphDistanceSolver.h"

namespace xgm {

class SurfaceRemesher : public MultiComponentMeshEdit
{
public:
    enum GoalType
    {
        GoalRelativeDensity = 0,
        GoalAdaptiveDensity = 1,
        GoalTargetEdgeLength = 2,
        GoalLinearSubdivision = 3
    };

    struct RemeshRegion
    {
        /// The component's triangles as ROIMesh ids.
        std::set<unsigned> vTriangles;
        /// Average edge length of the region's ROIMesh.
        float fAvgEdgeLength = 0.0f;
        /// Per ROIMesh vertex id: the distance from the region's open boundary.
        std::vector<GraphDistanceSolver::GraphNode> vBandDistances;
        /// The distance limit vBandDistances were computed for (0: none).
        float fBandLimit = 0.0f;
    };

    static constexpr int FairingRounds = 10;

    SurfaceRemesher() = default;
    ~SurfaceRemesher() override;

    void SetGoalType(int nGoal);
    /// Clamped to [0, 1].
    void SetDensity(float fDensity);
    /// Clamped to [1e-4, 1000].
    void SetEdgeLength(float fLength);
    void SetSmooth(float fSmooth);
    void SetIterations(int nIterations);
    void SetNormalThreshold(float fThreshold);
    /// Recomputes the regions (and band distances) when the width leaves the
    /// computed band's reach, else only the edit.
    void SetTransitionWidth(float fWidth);
    void SetBoundaryMode(int nMode);
    void SetPreserveGroups(bool bPreserve);
    void SetSmoothAcrossGroups(bool bSmooth);
    void SetFindSharpEdges(bool bFind);
    void SetSharpThreshold(float fDegrees);
    /// The tool's defaults; the target length is the regions' mean edge length.
    void ResetParameters();

    int GetGoalType() const { return m_nGoalType; }
    float GetDensity() const { return m_fDensity; }
    float GetEdgeLength() const { return m_fEdgeLength; }
    float GetSmooth() const { return m_fSmooth; }
    int GetIterations() const { return m_nIterations; }
    float GetNormalThreshold() const { return m_fNormalThreshold; }
    float GetTransitionWidth() const { return m_fTransitionBandWidth; }
    float GetComputedTransitionBand() const { return m_fComputedTransitionBand; }
    float GetMeanEdgeLength() const { return m_fMeanEdgeLength; }
    int GetBoundaryMode() const { return m_nBoundaryMode; }
    bool GetPreserveGroups() const { return m_bPreserveGroups; }
    bool GetSmoothAcrossGroups() const { return m_bSmoothAcrossGroups; }
    bool GetFindSharpEdges() const { return m_bFindSharpEdges; }
    float GetSharpThreshold() const { return m_fSharpThreshold; }
    const std::vector<RemeshRegion>& GetRegionInfo() const { return m_vRegionInfo; }

    /// The refinement's edge length range for a goal.
    static void EdgeLengthRange(int nGoal, float fDensity, float fEdgeLength, float fAvgEdgeLength, float& fMin,
                                float& fMax);
    /// Linear subdivision: goal 3, or no smoothing.
    static bool IsLinearSubdivision(int nGoal, float fSmooth) { return nGoal == GoalLinearSubdivision || fSmooth == 0.0f; }
    /// The band weight at distance s from the border for width w: 0 at the
    /// border, 1 at or beyond w.
    static float BandWeight(float s, float w);

    bool RequireManifoldLoops() override { return false; }
    bool AllowMeshBoundaryEdges() override { return true; }
    bool AllowMeshBoundaryVertices() override { return true; }
    bool IsCancelable() override { return true; }
    bool PreserveUVs() override { return true; }
    bool RepairDuplicateBorderTriangles() override { return true; }
    void ResizeROIData(unsigned nCount) override;
    bool InitializeEditROI(EditROI& eroi, unsigned nROI) override;
    bool ApplyEdit(EditROI& eroi, unsigned nROI) override;
    void GetOutputTriangles(EditROI& eroi, unsigned nROI, std::vector<unsigned>& vTriangles) override;
    bool UpdateUVMaterial(unsigned nROI, SurfaceChange* pChange) override;

private:
    void ComputeBandDistances(unsigned nROI, float fLimit);
    /// Splits every edge the remesh made between two of the region's border
    /// vertices where the surface has that edge already beside the region (a
    /// coarse closed mesh): the commit would put more than two triangles on
    /// it. The UV layer (may be null) and the watcher follow the splits.
    void SplitEdgesTheSurfaceHasBeside(unsigned nROI, VFTriangleMesh& editMesh, UVLayerMesh* pUVLayer,
                                       MeshRefinementWatcher& watch);
    /// Gives the region's vertices their alpha back after the band weights.
    void RestoreAlpha(VFTriangleMesh& editMesh, bool bPainted);

    int m_nGoalType = GoalRelativeDensity;
    float m_fDensity = 0.5f;
    float m_fEdgeLength = 0.05f;
    float m_fSmooth = 0.25f;
    int m_nIterations = 10;
    float m_fNormalThreshold = 0.5f;
    float m_fTransitionBandWidth = 0.0f;
    float m_fComputedTransitionBand = 0.0f;
    float m_fMeanEdgeLength = 0.0f;
    int m_nBoundaryMode = 1;
    bool m_bPreserveGroups = false;
    bool m_bSmoothAcrossGroups = false;
    bool m_bFindSharpEdges = false;
    float m_fSharpThreshold = 45.0f;
    std::vector<RemeshRegion> m_vRegionInfo;
};

}  // namespace xgm
