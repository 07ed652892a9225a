#pragma once
// The region reduction operator behind the Reduce tool: every selected region
// loses triangles by edge collapses (MeshReducer) and the reduced patch
// replaces the region in the surface. Three goals: remove a fraction of the
// region's triangles, reduce to a triangle count, or collapse while the
// cheapest collapse costs no more than a bound (quadric error only).
//
// The surface's non-manifold edges inside a region are constrained edges of
// the reduction (their vertices are the ones kept), UV layer 0 follows the
// collapses, and each region's collapses are recorded in its refinement
// watcher. With "Preserve Boundaries" off only a region that shares no vertex
// with the rest of the surface lets its open boundary collapse; any other
// keeps its boundary, so that the patch meets the triangles around it vertex
// for vertex. Regions above LargeRegionTriangles triangles get the edit job's
// progress monitor (and with it cancellation); smaller ones run without.

#include <set>
#include <vector>

#include "Operators/MultiComponentMeshEdit.h"

namespace xgm {

class SurfaceReducer : public MultiComponentMeshEdit
{
public:
    enum GoalType
    {
        GoalFraction = 0,
        GoalTriangleCount = 1,
        GoalMaxDeviation = 2
    };

    enum ReduceMetric
    {
        MetricUniform = 0,
        MetricShapePreserving = 1
    };

    struct RegionInfo
    {
        /// The component's triangles as ROIMesh ids, increasing, each once.
        std::vector<unsigned> vTriangles;
        /// Average edge length of the region's ROIMesh.
        float fAvgEdgeLength = 0.0f;
    };

    /// Regions with more triangles than this report progress and can be cancelled.
    static constexpr unsigned LargeRegionTriangles = 50000;

    SurfaceReducer();
    ~SurfaceReducer() override;

    void SetGoalType(int nGoal);
    void SetPercentage(float fPercentage);
    /// Clamped to [1, largest triangle id - 1] of the surface (1 when that range is empty).
    void SetTriangleCount(int nCount);
    /// Clamped to [FLT_EPSILON, FLT_MAX]; NaN stores FLT_EPSILON.
    void SetMaxDeviation(float fDeviation);
    void SetReduceMetric(int nMetric);
    void SetNormalThreshold(float fThreshold);
    void SetSmooth(float fSmooth);
    void SetPreserveGroups(bool bPreserve);
    void SetPreserveBoundary(bool bPreserve);
    /// The tool's defaults; the deviation bound is half the regions' mean edge length.
    void ResetParameters();

    int GetGoalType() const { return m_nGoalType; }
    float GetPercentage() const { return m_fPercentage; }
    int GetTriangleCount() const { return m_nTriangleCount; }
    float GetMaxDeviation() const { return m_fMaxDeviation; }
    int GetReduceMetric() const { return m_nReduceMetric; }
    float GetNormalThreshold() const { return m_fNormalThreshold; }
    float GetSmooth() const { return m_fSmooth; }
    float GetMeanEdgeLength() const { return m_fMeanEdgeLength; }
    bool GetPreserveBoundary() const { return m_bPreserveBoundary; }
    bool GetPreserveGroups() const { return m_bPreserveGroups; }
    const std::vector<RegionInfo>& GetRegionInfo() const { return m_vRegionInfo; }

    /// The reducer's cost mode (0 quadric, 1 edge length) for a metric and goal.
    static int CostModeFor(int nReduceMetric, int nGoalType);
    /// The triangle count goal 0 or 1 asks of a region of nTriangles (may be negative).
    static long long TargetCount(int nGoalType, float fPercentage, int nTriangleCount, unsigned nTriangles);

    bool RequireManifoldLoops() override { return false; }
    bool AllowMeshBoundaryEdges() override { return true; }
    bool AllowMeshBoundaryVertices() override { return true; }
    // A large region's reduction stops when cancelled (its monitor is
    // asked), so its progress window offers Cancel.
    bool IsCancelable() override { return true; }
    bool PreserveUVs() override { return true; }
    void ResizeROIData(unsigned nCount) override;
    bool InitializeEditROI(EditROI& eroi, unsigned nROI) override;
    bool ApplyEdit(EditROI& eroi, unsigned nROI) override;
    bool UpdateUVMaterial(unsigned nROI, SurfaceChange* pChange) override;

private:
    /// Some vertex of the region's loops has a triangle outside the region.
    bool MeetsRestOfSurface(unsigned nROI) const;

    int m_nGoalType = GoalFraction;
    float m_fPercentage = 0.5f;
    int m_nTriangleCount = 1000;
    float m_fMaxDeviation;
    int m_nReduceMetric = MetricShapePreserving;
    float m_fNormalThreshold = 0.5f;
    float m_fSmooth = 0.05f;
    float m_fMeanEdgeLength = 0.0f;
    bool m_bPreserveBoundary = true;
    bool m_bPreserveGroups = false;
    std::vector<RegionInfo> m_vRegionInfo;
};

}  // namespace xgm
