/*
 * Runs a boundary join in three stages: collect settings, compute a merge, weld the result. The
 * setters only store inputs and clear m_bValid; Validate then leads through ComputeResult to
 * InitializeMerge, which loads a new merge object and picks the step length, and to JoinSurfaces,
 * which runs the passes. The passes work on the surfaces' own meshes, so mesh edits exist before
 * any weld is asked for. The three weld methods share one path: fetch the merged loops, append
 * mesh B to the target if it is a separate mesh, and weld loop k of side A to loop k of side B.
 */
#include "Operators/MeshBoundaryJoin.h"

#include <chrono>
#include <set>

#include "Core/MeshToolsAssert.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/EdgeWelder.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

// Reads the monotonic clock, so only the difference of two readings means anything; a change of
// the system time does not disturb it.
double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A null surface gives an empty list, which lets InitializeMerge call this without a check of its
// own.
std::vector<UVLayerMesh*> UVLayersOf(GSurface* pSurface)
{
    std::vector<UVLayerMesh*> vLayers;
    if (pSurface != nullptr) {
        for (unsigned i = 0; i < pSurface->GetUVLayerCount(); ++i) {
            vLayers.push_back(pSurface->GetUVLayer(i, false));
        }
    }
    return vLayers;
}

// The average edge length of the triangles that touch the loop's vertices.
float LoopAverageEdgeLength(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop)
{
    // A set counts a triangle once even when several loop vertices share it, as the two ends of a
    // loop edge do. Otherwise such triangles would weigh more in the average.
    std::set<unsigned> triangles;
    std::vector<unsigned> vTris;
    for (unsigned vID : vLoop) {
        // Loop ids come from the caller and may name vertices that an earlier weld has removed, so
        // those are passed over.
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        vTris.clear();
        mesh.GetVertexTriangles(vID, vTris, false);
        triangles.insert(vTris.begin(), vTris.end());
    }
    float fMin = 0.0f, fMax = 0.0f, fAverage = 0.0f;
    MeshUtils::GetEdgeLengthStatistics(mesh, triangles, fMin, fMax, fAverage);
    return fAverage;
}

// Full passes move and refine; tuning passes refine without smoothing.
constexpr int FullPasses = 25;
// Preview trades accuracy for speed: 2 passes in place of the 50 of a full run.
constexpr int PreviewFullPasses = 2;
constexpr int TuningPasses = 25;

}  // namespace

// The merge object exists from the start, so GetMerge, FullStep and TuneStep can dereference it
// before anything is computed.
MeshBoundaryJoin::MeshBoundaryJoin() : m_pMerge(std::make_unique<MeshBoundaryMerge>()) {}

// Defined here because the header only forward-declares MeshChangeTracker, and the unique_ptr
// members need the complete type to delete it.
MeshBoundaryJoin::~MeshBoundaryJoin() = default;

VFTriangleMesh* MeshBoundaryJoin::MeshA() const
{
    return m_pSurfaceA ? m_pSurfaceA->GetMesh() : nullptr;
}

VFTriangleMesh* MeshBoundaryJoin::MeshB() const
{
    return m_pSurfaceB ? m_pSurfaceB->GetMesh() : nullptr;
}

// False also when B is missing or both surfaces share one mesh. In the shared case the seams
// already lie in one id space and nothing has to be appended.
bool MeshBoundaryJoin::SidesDiffer() const
{
    return MeshB() != nullptr && MeshB() != MeshA();
}

// Region and loop ids belong to the old mesh, so they cannot outlive it. Set both surfaces before
// adding loop pairs: pairs are matched by index, and this clears one side's list only.
void MeshBoundaryJoin::SetSurfaceA(std::shared_ptr<GSurface> pSurface)
{
    m_pSurfaceA = std::move(pSurface);
    m_vRegionA.clear();
    m_pProjectionA = nullptr;
    m_vLoopsA.clear();
    m_bValid = false;
}

void MeshBoundaryJoin::SetSurfaceB(std::shared_ptr<GSurface> pSurface)
{
    m_pSurfaceB = std::move(pSurface);
    m_vRegionB.clear();
    m_pProjectionB = nullptr;
    m_vLoopsB.clear();
    m_bValid = false;
}

// Pushing to both lists together keeps index k of one side matched with index k of the other.
void MeshBoundaryJoin::AddLoopPair(const std::vector<unsigned>& vLoopA, const std::vector<unsigned>& vLoopB)
{
    fcASSERT_AS(vLoopA.size() > 0 && vLoopB.size() > 0, "vLoopA.size() > 0 && vLoopB.size() > 0");
    m_vLoopsA.push_back(vLoopA);
    m_vLoopsB.push_back(vLoopB);
    m_bValid = false;
}

void MeshBoundaryJoin::SetRegionA(const std::vector<unsigned>& vTriangles)
{
    m_vRegionA = vTriangles;
    m_bValid = false;
}

void MeshBoundaryJoin::SetRegionB(const std::vector<unsigned>& vTriangles)
{
    m_vRegionB = vTriangles;
    m_bValid = false;
}

// The pointer is not owned. It is handed to the merge with each loop pair, so the object must live
// as long as the join may compute.
void MeshBoundaryJoin::SetProjectionSurfaceA(IMeshSpatialDS* pSurface)
{
    m_pProjectionA = pSurface;
    m_bValid = false;
}

void MeshBoundaryJoin::SetProjectionSurfaceB(IMeshSpatialDS* pSurface)
{
    m_pProjectionB = pSurface;
    m_bValid = false;
}

// Zero doubles as the mark for "not set", so bUse with a length of 0 also selects the automatic
// length. A new value takes effect at the next recomputation, which this call does not trigger.
void MeshBoundaryJoin::SetUserEdgeLength(bool bUse, float fLength)
{
    m_fUserLength = bUse ? fLength : 0.0f;
}

void MeshBoundaryJoin::SetPreview(bool bPreview)
{
    m_bPreview = bPreview;
    m_bValid = false;
}

void MeshBoundaryJoin::SetMergeMode1(bool bMode1)
{
    m_bMergeMode1 = bMode1;
    m_bValid = false;
}

// Call this after both surfaces are set: tracker B is created only if two different meshes are
// known at this moment, and InitializeMerge does not create it later. Switching off keeps existing
// trackers but no longer attaches them to a new merge.
void MeshBoundaryJoin::SetTrackChanges(bool bTrack)
{
    m_bTrackChanges = bTrack;
    if (bTrack) {
        if (!m_pTrackerA) {
            m_pTrackerA = std::make_unique<MeshChangeTracker>();
        }
        if (SidesDiffer() && !m_pTrackerB) {
            m_pTrackerB = std::make_unique<MeshChangeTracker>();
        }
    }
    m_bValid = false;
}

bool MeshBoundaryJoin::Validate()
{
    if (m_bValid) {
        return true;
    }
    const double dStart = Seconds();
    if (m_nVerbosity > 0) {
        DebugPrintf("[MeshBoundaryJoin::Validate]\n");
    }
    ComputeResult();
    if (m_nVerbosity > 0) {
        DebugPrintf("  [MeshBoundaryJoin::Validate] ComputeResult() time: %f\n", Seconds() - dStart);
        DebugPrintf("[MeshBoundaryJoin::Validate] Total Time: %f\n", Seconds() - dStart);
    }
    return m_bValid;
}

void MeshBoundaryJoin::ComputeResult()
{
    // Cleared first, so that the early return below leaves the join invalid and Validate reports
    // false.
    m_bValid = false;
    // Without both sides there is nothing to merge.
    if (MeshA() == nullptr || MeshB() == nullptr) {
        return;
    }
    double t0 = Seconds();
    InitializeMerge();
    if (m_nVerbosity > 1) {
        DebugPrintf("    [MeshBoundaryJoin::ComputeResult] InitializeMerge() time: %f\n", Seconds() - t0);
    }
    t0 = Seconds();
    JoinSurfaces();
    if (m_nVerbosity > 1) {
        DebugPrintf("    [MeshBoundaryJoin::ComputeResult] JoinSurfaces() time: %f\n", Seconds() - t0);
    }
    m_bValid = true;
}

void MeshBoundaryJoin::InitializeMerge()
{
    // Starting from a new object keeps loop pairs, regions and trackers of an earlier computation
    // from adding up with the current ones.
    m_pMerge = std::make_unique<MeshBoundaryMerge>();
    MeshBoundaryMerge& merge = *m_pMerge;
    if (m_pJobManager != nullptr) {
        merge.m_pJobManager = m_pJobManager;
    }
    // This merge has no mode setting to switch: the mode-1 flag is kept for
    // its callers and changes nothing in the passes.

    VFTriangleMesh* pMeshA = MeshA();
    VFTriangleMesh* pMeshB = MeshB();
    // Tracking has to begin before the first pass, or the early edits would be absent from the
    // change record. With one shared mesh, tracker A alone follows the edits of both sides.
    if (m_bTrackChanges) {
        if (m_pTrackerA && pMeshA != nullptr) {
            m_pTrackerA->Initialize(pMeshA);
            m_pTrackerA->BeginTracking(false);
            merge.SetChangeTracker(pMeshA, m_pTrackerA.get());
        }
        if (m_pTrackerB && pMeshB != nullptr && pMeshB != pMeshA) {
            m_pTrackerB->Initialize(pMeshB);
            m_pTrackerB->BeginTracking(false);
            merge.SetChangeTracker(pMeshB, m_pTrackerB.get());
        }
    }
    if (!m_vRegionA.empty()) {
        merge.AddAllowedRefineTriangles(pMeshA, m_vRegionA);
    }
    if (!m_vRegionB.empty()) {
        merge.AddAllowedRefineTriangles(pMeshB, m_vRegionB);
    }

    const std::vector<UVLayerMesh*> vLayersA = UVLayersOf(m_pSurfaceA.get());
    const std::vector<UVLayerMesh*> vLayersB = UVLayersOf(m_pSurfaceB.get());
    double dSum = 0.0;
    // The shorter list sets the count, so a loop without a partner is ignored.
    const size_t nPairs = std::min(m_vLoopsA.size(), m_vLoopsB.size());
    for (size_t i = 0; i < nPairs; ++i) {
        merge.AddLoopPair(pMeshA, vLayersA, m_vLoopsA[i], pMeshB, vLayersB, m_vLoopsB[i], m_pProjectionA,
                          m_pProjectionB);
        if (m_fUserLength == 0.0f) {
            dSum += LoopAverageEdgeLength(*pMeshA, m_vLoopsA[i]);
            dSum += LoopAverageEdgeLength(*pMeshB, m_vLoopsB[i]);
        }
    }
    if (m_fUserLength != 0.0f) {
        m_fStepLength = m_fUserLength;
    } else {
        // The step length is 1.5 times the mean of the loops' average edge lengths, two loops per
        // pair. For two pairs with averages 1, 2, 3 and 2 the sum is 8, the mean 2 and the step
        // length 3. Without pairs it is 0, which also avoids a division by zero.
        m_fStepLength = nPairs > 0 ? static_cast<float>(1.5 * dSum / (2.0 * static_cast<double>(nPairs))) : 0.0f;
    }
}

bool MeshBoundaryJoin::JoinSurfaces()
{
    MeshBoundaryMerge& merge = *m_pMerge;
    if (m_nVerbosity > 1) {
        DebugPrintf("    [MeshBoundaryJoin::JoinSurfaces] merging %d loop pairs\n", static_cast<int>(merge.NumPairs()));
    }
    merge.SetReuseRefinedRegion(true);

    const int nFull = m_bPreview ? PreviewFullPasses : FullPasses;
    // The error is only reported. The number of passes is fixed, and a small error does not end
    // the loop early.
    double dError = 0.0;
    for (int i = 0; i < nFull; ++i) {
        merge.SetStepParameters(0, m_fStepLength, 0.4f, 0.1f);
        merge.Compute(0.8f);
        dError = merge.GetMaxStep();
        if (m_nVerbosity > 2) {
            DebugPrintf("      [FullStep] err is %f\n", dError);
        }
    }
    if (m_nVerbosity > 1) {
        DebugPrintf("    [FullStep] final error is %f\n", dError);
    }

    // Preview skips tuning altogether, which leaves its last full pass as the final state.
    const int nTuning = m_bPreview ? 0 : TuningPasses;
    for (int i = 0; i < nTuning; ++i) {
        merge.SetStepParameters(0, m_fStepLength, 0.4f, 0.0f);
        merge.Compute(0.8f);
        dError = merge.GetMaxStep();
        if (m_nVerbosity > 2) {
            DebugPrintf("      [TuneStep] err is %f\n", dError);
        }
    }
    if (nTuning > 0 && m_nVerbosity > 1) {
        DebugPrintf("    [TuneStep] final error is %f\n", dError);
    }
    return true;
}

// Needs InitializeMerge first, for the loop pairs and the step length. It passes 0.5 to Compute
// where JoinSurfaces passes 0.8, so repeating it does not reproduce the schedule.
void MeshBoundaryJoin::FullStep()
{
    m_pMerge->SetStepParameters(0, m_fStepLength, 0.4f, 0.1f);
    m_pMerge->Compute(0.5f);
}

// Uses the same values as the tuning passes of JoinSurfaces and has the same need for
// InitializeMerge.
void MeshBoundaryJoin::TuneStep()
{
    m_pMerge->SetStepParameters(0, m_fStepLength, 0.4f, 0.0f);
    m_pMerge->Compute(0.8f);
}

void MeshBoundaryJoin::AppendAndGetSeams(VFTriangleMesh& target, std::vector<std::vector<unsigned>>& vSeamsA,
                                         std::vector<std::vector<unsigned>>& vSeamsB)
{
    m_pMerge->GetMergedLoops(vSeamsA, vSeamsB);
    if (!SidesDiffer()) {
        return;
    }
    IDMap vertexMap(IDMap::Sparse);
    IDMap triangleMap(IDMap::Sparse);
    target.InsertMeshAtIDs(*MeshB(), vertexMap, &triangleMap, nullptr, nullptr, nullptr, false);
    // Side B's loops still hold mesh B's ids. If vertex 5 of mesh B became vertex 105 of the
    // target, the loop entry 5 must read 105 before welding. Side A's ids are used as they are.
    for (std::vector<unsigned>& vLoop : vSeamsB) {
        vertexMap.MapIDVector(vLoop, true);
    }
}

void MeshBoundaryJoin::WeldSeams(VFTriangleMesh& target, MeshChangeTracker* pTracker,
                                 const std::vector<std::vector<unsigned>>& vSeamsA,
                                 const std::vector<std::vector<unsigned>>& vSeamsB)
{
    EdgeWelder welder;
    welder.Initialize(&target, pTracker);
    welder.SetOptions(true, 5);
    const size_t nPairs = std::min(vSeamsA.size(), vSeamsB.size());
    // Usability is tested just before each pair's own weld, so ids that an earlier weld removed
    // are noticed here.
    for (size_t k = 0; k < nPairs; ++k) {
        // A loop the merge lost, or a side-B vertex the append did not carry,
        // leaves that pair open rather than welding stale ids.
        bool bUsable = !vSeamsA[k].empty() && !vSeamsB[k].empty();
        for (unsigned vID : vSeamsB[k]) {
            bUsable = bUsable && vID != IMesh::InvalidID && target.IsVertex(vID);
        }
        for (unsigned vID : vSeamsA[k]) {
            bUsable = bUsable && target.IsVertex(vID);
        }
        if (!bUsable) {
            DebugPrintf("[MeshBoundaryJoin] loop pair %d has no merged loops to weld\n", static_cast<int>(k));
            continue;
        }
        welder.WeldEdgeSpans(vSeamsA[k], vSeamsB[k], m_bWeldOption, false);
    }
}

// True means the welding step ran; pairs that WeldSeams left open do not change the result.
bool MeshBoundaryJoin::Weld()
{
    if (m_bPreview || !Validate()) {
        return false;
    }
    std::vector<std::vector<unsigned>> vSeamsA, vSeamsB;
    AppendAndGetSeams(*MeshA(), vSeamsA, vSeamsB);
    WeldSeams(*MeshA(), m_pTrackerA.get(), vSeamsA, vSeamsB);
    m_bValid = false;
    return true;
}

bool MeshBoundaryJoin::WeldWithChanges(MeshChange* pChangeA, MeshChange* pChangeB)
{
    if (m_bPreview || !m_bTrackChanges || !Validate()) {
        return false;
    }
    // Change B is written from tracker B, which follows mesh B alone; the append and the weld go
    // to mesh A.
    if (pChangeB != nullptr && m_pTrackerB) {
        m_pTrackerB->AccumulateChange(*pChangeB, false);
    }
    std::vector<std::vector<unsigned>> vSeamsA, vSeamsB;
    AppendAndGetSeams(*MeshA(), vSeamsA, vSeamsB);
    WeldSeams(*MeshA(), m_pTrackerA.get(), vSeamsA, vSeamsB);
    m_bValid = false;
    // By now mesh A is already welded, so a false result from here on does not mean that the mesh
    // is unchanged.
    if (pChangeA == nullptr || !m_pTrackerA) {
        return false;
    }
    return m_pTrackerA->AccumulateChange(*pChangeA, false);
}

bool MeshBoundaryJoin::WeldIntoMesh(VFTriangleMesh& output)
{
    if (m_bPreview || !Validate()) {
        return false;
    }
    // The seams of side A are not translated afterwards, so this relies on the copy keeping mesh
    // A's vertex ids.
    output.Copy(*MeshA(), false);
    std::vector<std::vector<unsigned>> vSeamsA, vSeamsB;
    AppendAndGetSeams(output, vSeamsA, vSeamsB);
    // Tracker A follows mesh A, not the copy: the copy's welds are not tracked.
    WeldSeams(output, nullptr, vSeamsA, vSeamsB);
    if (m_pTrackerA) {
        MeshChange change;
        const bool bOK = m_pTrackerA->AccumulateChange(change, false);
        fcASSERT_AS(bOK, "bOK");
    }
    m_bValid = false;
    return true;
}

}  // namespace xgm
