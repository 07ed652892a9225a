/*
 * Finds where a source surface breaks a distance limit to a target and groups the offending
 * triangles into defects. ComputeResults drives one run: ComputeDistances fills the cached
 * distance arrays, the per-triangle option merges them into one distance per triangle, and one of
 * two searches flags the violating triangles and hands them to GrowRegions. The valid flag decides
 * whether a run happens at all, while the done flags record which distances are still owed.
 * Initialize has to come first; without it a run ends at once with no defects.
 */
#include "fabrication/MeshDeviationAnalysis.h"

#include <cfloat>

#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "fabrication/DeviationDefect.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MinDistances.h"
#include "mesh_processing/ParallelJobs.h"

namespace xgm {

namespace {

constexpr unsigned kInvalid = IMesh::InvalidID;

// The distance checks: strict comparisons, so a distance equal to the
// threshold, or NaN, never violates.
class IMeshDistCheck
{
public:
    virtual ~IMeshDistCheck() = default;
    virtual bool IsViolation(float fDistance) const = 0;
};

// Upper limit: with a threshold of 0.1 a distance of 0.12 violates. FLT_MAX would violate too, so
// the edge and triangle searches filter that value out before they ask.
class MeshDist_DeviationCheck : public IMeshDistCheck
{
public:
    explicit MeshDist_DeviationCheck(float f) : m_fThreshold(f) {}
    bool IsViolation(float fDistance) const override { return fDistance > m_fThreshold; }

private:
    float m_fThreshold;
};

// Lower limit: with a threshold of 0.1 a distance of 0.05 violates and 0.2 does not.
class MeshDist_ClearanceCheck : public IMeshDistCheck
{
public:
    explicit MeshDist_ClearanceCheck(float f) : m_fThreshold(f) {}
    bool IsViolation(float fDistance) const override { return fDistance < m_fThreshold; }

private:
    float m_fThreshold;
};

// Runs the distance jobs on the analysis's manager (or the calling thread)
// with the monitor's progress and cancel.
class MonitoredJobManager : public IParallelJobManager
{
public:
    // Either pointer may be null here. RunJob copes with a null inner manager but dereferences the
    // monitor untested, so the object may act as a manager only when it has a monitor;
    // ComputeDistances sees to that.
    MonitoredJobManager(IParallelJobManager* pInner, ProgressMonitor* pMonitor)
        : m_pInner(pInner), m_pMonitor(pMonitor)
    {
    }
    // The progress function passed by the caller is ignored, since the monitor's takes its place.
    bool RunJob(ISimpleBlockJob* pJob, const JobProgressFunction*) override
    {
        ProgressMonitor* pMonitor = m_pMonitor;
        const JobProgressFunction progress = [pMonitor](unsigned nDone, unsigned nCount) {
            pMonitor->SetProgress(nDone, nCount);
            return !pMonitor->IsCancelled();
        };
        const bool bFinished = m_pInner != nullptr ? m_pInner->RunJob(pJob, &progress)
                                                   : TrivialParallelJobManager().RunJob(pJob, &progress);
        // Sticky over all jobs run through this object, so one cancelled job marks the whole
        // series. The monitor is asked again because a cancel can arrive after the last progress
        // call, when the job still reports that it finished.
        m_bCancelled = m_bCancelled || !bFinished || pMonitor->IsCancelled();
        return bFinished;
    }
    bool WasCancelled() const { return m_bCancelled; }

private:
    IParallelJobManager* m_pInner;
    ProgressMonitor* m_pMonitor;
    bool m_bCancelled = false;
};

}  // namespace

MeshDeviationAnalysis::MeshDeviationAnalysis() = default;

MeshDeviationAnalysis::~MeshDeviationAnalysis() = default;

// Thresholds and options keep their values. The parameters are moved from first, so the distance
// objects have to be given the members.
void MeshDeviationAnalysis::Initialize(std::shared_ptr<GSurface> pSource, std::shared_ptr<GSurface> pTarget,
                                       int nMode)
{
    m_pSource = std::move(pSource);
    m_pTarget = std::move(pTarget);
    m_nMode = nMode;
    m_pForward = std::make_shared<MinDistances>();
    m_pForward->SetSurfaces(m_pSource, m_pTarget);
    m_pBackward = std::make_shared<MinDistances>();
    m_pBackward->SetSurfaces(m_pTarget, m_pSource);
    m_bForwardVertices = m_bForwardEdges = false;
    m_bBackwardVertices = m_bBackwardEdges = false;
    m_bValid = false;
}

// Leaves surfaces, mode and cached distances alone, so the next run can reuse whatever was already
// computed.
void MeshDeviationAnalysis::ResetDefaults(double fLength)
{
    m_bSymmetric = false;
    m_bUseEdges = true;
    m_bPerTriangle = true;
    m_bValid = false;
    m_fMaxDeviation = float(fLength);
    m_fMinClearance = float(fLength);
}

// The comparison is exact, so setting the same value again keeps the results. A real change
// invalidates even in clearance mode, where this threshold is not read.
void MeshDeviationAnalysis::SetMaxDeviation(float f)
{
    if (f != m_fMaxDeviation) {
        m_fMaxDeviation = f;
        m_bValid = false;
    }
}

void MeshDeviationAnalysis::SetMinClearance(float f)
{
    if (f != m_fMinClearance) {
        m_fMinClearance = f;
        m_bValid = false;
    }
}

void MeshDeviationAnalysis::SetSymmetric(bool b)
{
    m_bSymmetric = b;
    m_bValid = false;
}

void MeshDeviationAnalysis::SetUseEdges(bool b)
{
    m_bUseEdges = b;
    m_bValid = false;
}

void MeshDeviationAnalysis::SetPerTriangle(bool b)
{
    m_bPerTriangle = b;
    m_bValid = false;
}

// Runs without a monitor, so it cannot be cancelled; the signal goes out even when the run only
// found that there was no mesh to examine.
void MeshDeviationAnalysis::Compute()
{
    if (ComputeResults(nullptr) != AlreadyValid) {
        NotifyResultsChanged();
    }
}

// Computes just the distances that the current options need and that are not cached yet. Returns
// false once a job was cancelled. Without a monitor the wrapper is never handed out as a manager,
// so its cancelled state stays false and every computation counts as complete.
bool MeshDeviationAnalysis::ComputeDistances(ProgressMonitor* pMonitor)
{
    MonitoredJobManager monitored(m_pJobManager, pMonitor);
    IParallelJobManager* pManager = pMonitor != nullptr ? &monitored : m_pJobManager;
    // Each computation is kept only when it ran to its end.
    auto Run = [&](bool& bDone, void (MinDistances::*compute)(IParallelJobManager*), MinDistances& data) {
        // After a cancel the remaining computations are not even started, and their done flags
        // stay false.
        if (bDone || monitored.WasCancelled()) {
            return;
        }
        (data.*compute)(pManager);
        bDone = !monitored.WasCancelled();
    };
    Run(m_bForwardVertices, &MinDistances::ComputeVertexDistances, *m_pForward);
    if (m_bUseEdges) {
        Run(m_bForwardEdges, &MinDistances::ComputeEdgeDistances, *m_pForward);
    }
    // These distances enter the results only through the per-triangle combination; the per-vertex
    // search reads the forward ones alone.
    if (m_bSymmetric) {
        Run(m_bBackwardVertices, &MinDistances::ComputeVertexDistances, *m_pBackward);
        if (m_bUseEdges) {
            Run(m_bBackwardEdges, &MinDistances::ComputeEdgeDistances, *m_pBackward);
        }
    }
    return !monitored.WasCancelled();
}

MeshDeviationAnalysis::ComputeOutcome MeshDeviationAnalysis::ComputeResults(ProgressMonitor* pMonitor)
{
    if (m_bValid) {
        return AlreadyValid;
    }
    // Nothing to measure counts as a valid, empty result, so repeated calls return early until
    // something invalidates it.
    if (m_pForward == nullptr || m_pSource == nullptr || m_pSource->GetMesh() == nullptr) {
        m_vDefects.clear();
        m_bValid = true;
        return Computed;
    }
    const bool bClearance = m_nMode == ClearanceMode;
    if (!ComputeDistances(pMonitor)) {
        // Nothing half-computed is shown: without the forward vertex
        // distances the source has no colours from this analysis.
        m_vDefects.clear();
        // The combined triangle distances go in any case, since they may stem from earlier
        // options. Vertex distances survive if their own computation ended before the cancel, and
        // the next run then skips that work.
        m_pForward->vDistancesT.clear();
        if (!m_bForwardVertices) {
            m_pForward->vDistancesV.clear();
        }
        return Cancelled;
    }
    // Redone on every run, because the mix depends on the edge and symmetric options while the
    // distances it reads stay cached. It has to precede the search, which reads the combined
    // triangle distances.
    if (m_bPerTriangle) {
        m_pForward->AccumulateVertexDistances(true, bClearance);
        if (m_bUseEdges) {
            m_pForward->AccumulateEdgeDistances(false, bClearance);
        }
        if (m_bSymmetric) {
            m_pForward->AccumulateReverseVertexDistances(*m_pBackward, false, bClearance);
            if (m_bUseEdges) {
                m_pForward->AccumulateReverseEdgeDistances(*m_pBackward, false, bClearance);
            }
        }
    }
    m_vDefects.clear();
    if (m_bPerTriangle) {
        FindDefectsPerTriangle();
    } else {
        FindDefectsPerVertex();
    }
    m_bValid = true;
    return Computed;
}

namespace {

// Any mode other than clearance gets the deviation check.
std::shared_ptr<IMeshDistCheck> MakeCheck(int nMode, float fMaxDeviation, float fMinClearance)
{
    if (nMode == MeshDeviationAnalysis::ClearanceMode) {
        return std::make_shared<MeshDist_ClearanceCheck>(fMinClearance);
    }
    return std::make_shared<MeshDist_DeviationCheck>(fMaxDeviation);
}

}  // namespace

// A triangle is a seed when one of its corners violates, or when one of its edges does and edges
// are in use. With a maximum deviation of 0.1, corner distances of 0.05, 0.12 and 0.02 make a seed
// at the second corner.
void MeshDeviationAnalysis::FindDefectsPerVertex()
{
    const std::shared_ptr<IMeshDistCheck> pCheck = MakeCheck(m_nMode, m_fMaxDeviation, m_fMinClearance);
    VFTriangleMesh& mesh = *m_pSource->GetMesh();
    mesh.AcquireFlagBit(VisitedFlagBit);
    // The bit means "violates and is not in a region yet". Leftovers from another user would be
    // taken for violating triangles and pulled into regions, so it is wiped before the search
    // starts.
    mesh.ClearTriangleFlagBit(VisitedFlagBit);
    const std::vector<MinDistances::VertexDistance>& vV = m_pForward->vDistancesV;
    std::vector<unsigned> vSeeds;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        unsigned v[3];
        mesh.GetTriangle(tID, v);
        bool bViolates = false;
        // The size test covers vertex ids beyond the end of the distance array; such corners do
        // not violate.
        for (int j = 0; j < 3 && !bViolates; ++j) {
            bViolates = v[j] < vV.size() && pCheck->IsViolation(vV[v[j]].fDistance);
        }
        if (bViolates && !mesh.IsTriangleFlagSet(tID, VisitedFlagBit)) {
            mesh.SetTriangleFlag(tID, VisitedFlagBit);
            vSeeds.push_back(tID);
        }
    }
    if (m_bUseEdges) {
        const std::vector<MinDistances::SimplexDistance>& vE = m_pForward->vDistancesE;
        std::vector<unsigned> vTris;
        for (unsigned eID = 0; eID < mesh.GetMaxEdgeID() && eID < vE.size(); ++eID) {
            // FLT_MAX is skipped explicitly because it would exceed any ordinary maximum deviation
            // and turn the edge's triangles into a defect.
            if (!mesh.IsEdge(eID) || vE[eID].fDistance == FLT_MAX || !pCheck->IsViolation(vE[eID].fDistance)) {
                continue;
            }
            mesh.GetEdgeTriangles(eID, vTris);
            for (unsigned tID : vTris) {
                // A triangle may already be flagged through a corner or another of its edges; the
                // test keeps it from being listed twice.
                if (tID != kInvalid && !mesh.IsTriangleFlagSet(tID, VisitedFlagBit)) {
                    mesh.SetTriangleFlag(tID, VisitedFlagBit);
                    vSeeds.push_back(tID);
                }
            }
        }
    }
    GrowRegions(vSeeds);
    mesh.ReleaseFlagBit(VisitedFlagBit);
}

// Judges the combined distance of each triangle, so edges and reverse distances count here only as
// far as ComputeResults merged them in.
void MeshDeviationAnalysis::FindDefectsPerTriangle()
{
    const std::shared_ptr<IMeshDistCheck> pCheck = MakeCheck(m_nMode, m_fMaxDeviation, m_fMinClearance);
    VFTriangleMesh& mesh = *m_pSource->GetMesh();
    mesh.AcquireFlagBit(VisitedFlagBit);
    mesh.ClearTriangleFlagBit(VisitedFlagBit);
    const std::vector<MinDistances::SimplexDistance>& vT = m_pForward->vDistancesT;
    std::vector<unsigned> vSeeds;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID() && tID < vT.size(); ++tID) {
        if (!mesh.IsTriangle(tID) || vT[tID].fDistance == FLT_MAX || mesh.IsTriangleFlagSet(tID, VisitedFlagBit) ||
            !pCheck->IsViolation(vT[tID].fDistance)) {
            continue;
        }
        mesh.SetTriangleFlag(tID, VisitedFlagBit);
        vSeeds.push_back(tID);
    }
    GrowRegions(vSeeds);
    mesh.ReleaseFlagBit(VisitedFlagBit);
}

// Flood fill across shared edges. Expects the bit set on exactly the seeds and leaves it cleared
// on them all, with the seed list empty. If 3, 4 and 9 are seeds and 3 borders 4, then 9 is popped
// first and forms its own region, 4 collects 3, and 3 is later skipped.
void MeshDeviationAnalysis::GrowRegions(std::vector<unsigned>& vSeeds)
{
    VFTriangleMesh& mesh = *m_pSource->GetMesh();
    std::vector<unsigned> vStack;
    while (!vSeeds.empty()) {
        const unsigned tSeed = vSeeds.back();
        vSeeds.pop_back();
        // Already absorbed by the region of an earlier seed.
        if (!mesh.IsTriangleFlagSet(tSeed, VisitedFlagBit)) {
            continue;
        }
        std::vector<unsigned> vRegion{tSeed};
        mesh.ClearTriangleFlag(tSeed, VisitedFlagBit);
        vStack.assign(1, tSeed);
        while (!vStack.empty()) {
            const unsigned tID = vStack.back();
            vStack.pop_back();
            unsigned nNeighbours[3];
            mesh.GetTriNeighbourTris(tID, nNeighbours);
            for (unsigned tNext : nNeighbours) {
                if (tNext != kInvalid && mesh.IsTriangleFlagSet(tNext, VisitedFlagBit)) {
                    vRegion.push_back(tNext);
                    // Cleared when pushed, not when popped: a triangle that borders two members of
                    // the region would otherwise be added twice.
                    mesh.ClearTriangleFlag(tNext, VisitedFlagBit);
                    vStack.push_back(tNext);
                }
            }
        }
        auto pDefect = std::make_shared<GenericDeviationDefect>();
        pDefect->Initialize(m_pSource, vRegion);
        m_vDefects.push_back(pDefect);
    }
}

}  // namespace xgm
