#pragma once
// Where a source surface is too far from a target surface (deviation mode)
// or too close to it (clearance mode). Unsigned distances from the source's
// vertices (and edges) to the target, and with the symmetric option also from
// the target back to the source, come from two MinDistances objects; the
// source triangles that violate the threshold are grouped into edge-connected
// regions, the defects.
//
// Distances are cached until the next Initialize: a threshold or option
// change redoes only the per-triangle combination and the defect search (and
// the first computation of distances an option newly needs). A threshold
// setter invalidates when the value changes, so the next Compute judges by
// the new threshold; the option setters and Invalidate always invalidate.
//
// ComputeResults may run on a worker thread (the tools hand it to the tool
// manager's guarded executor); it emits nothing, so that the caller can send
// the defects-changed signal from the user-interface thread once it returned.
// Compute does both on the calling thread. The defect pass borrows triangle
// flag bit 18 of the source mesh. No lock of its own.

#include <memory>
#include <vector>

#include "base/Signal.h"

namespace xgm {

class GSurface;
class GenericDeviationDefect;
class IParallelJobManager;
class MinDistances;
class ProgressMonitor;

class MeshDeviationAnalysis
{
public:
    enum Mode { DeviationMode = 0, ClearanceMode = 1 };
    enum ComputeOutcome { AlreadyValid, Computed, Cancelled };
    static constexpr unsigned VisitedFlagBit = 18;

    MeshDeviationAnalysis();
    virtual ~MeshDeviationAnalysis();

    // Emitted at the end of every Compute that ran, and by NotifyResultsChanged.
    Signal<> m_ResultsChangedSignal;

    // New distance objects in both directions; every cache and the valid flag cleared.
    void Initialize(std::shared_ptr<GSurface> pSource, std::shared_ptr<GSurface> pTarget, int nMode);
    // Symmetric off, edges and per-triangle on, invalid, both thresholds fLength.
    void ResetDefaults(double fLength);
    void SetMaxDeviation(float f);
    void SetMinClearance(float f);
    void SetSymmetric(bool b);
    void SetUseEdges(bool b);
    void SetPerTriangle(bool b);
    void Invalidate() { m_bValid = false; }
    // Not owned; null runs the jobs on the calling thread.
    void SetJobManager(IParallelJobManager* pManager) { m_pJobManager = pManager; }

    int GetMode() const { return m_nMode; }
    bool IsValid() const { return m_bValid; }
    float GetMaxDeviation() const { return m_fMaxDeviation; }
    float GetMinClearance() const { return m_fMinClearance; }
    bool IsSymmetric() const { return m_bSymmetric; }
    bool GetUseEdges() const { return m_bUseEdges; }
    bool GetPerTriangle() const { return m_bPerTriangle; }
    const std::shared_ptr<GSurface>& GetSource() const { return m_pSource; }
    const std::shared_ptr<GSurface>& GetTarget() const { return m_pTarget; }
    // From the source to the target: what colours the source's vertices.
    const std::shared_ptr<MinDistances>& GetDistancesA() const { return m_pForward; }
    // From the target to the source.
    const std::shared_ptr<MinDistances>& GetDistancesB() const { return m_pBackward; }
    const std::vector<std::shared_ptr<GenericDeviationDefect>>& GetDefects() const { return m_vDefects; }

    // ComputeResults, then the signal when it ran.
    void Compute();
    // The computation without the signal. With a monitor the distance jobs
    // report to it and stop when it is cancelled: the distances not finished
    // are dropped (computed again next time), the defect list is emptied and
    // the analysis stays invalid.
    ComputeOutcome ComputeResults(ProgressMonitor* pMonitor = nullptr);
    void NotifyResultsChanged() { m_ResultsChangedSignal.Emit(); }

private:
    bool ComputeDistances(ProgressMonitor* pMonitor);
    void FindDefectsPerVertex();
    void FindDefectsPerTriangle();
    void GrowRegions(std::vector<unsigned>& vSeeds);
    float Threshold() const { return m_nMode == ClearanceMode ? m_fMinClearance : m_fMaxDeviation; }

    std::shared_ptr<GSurface> m_pSource;
    std::shared_ptr<GSurface> m_pTarget;
    IParallelJobManager* m_pJobManager = nullptr;
    int m_nMode = DeviationMode;
    bool m_bValid = false;
    float m_fMaxDeviation = 0.1f;
    float m_fMinClearance = 0.1f;
    bool m_bSymmetric = false;
    bool m_bUseEdges = true;
    bool m_bPerTriangle = true;
    std::shared_ptr<MinDistances> m_pForward;
    bool m_bForwardVertices = false;
    bool m_bForwardEdges = false;
    std::shared_ptr<MinDistances> m_pBackward;
    bool m_bBackwardVertices = false;
    bool m_bBackwardEdges = false;
    std::vector<std::shared_ptr<GenericDeviationDefect>> m_vDefects;
};

}  // namespace xgm
