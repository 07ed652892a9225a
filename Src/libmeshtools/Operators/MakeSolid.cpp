/*
 * Turns an input surface into a solid by running a voxel engine and then post-processing what it
 * returns. The setters store parameters and clear the valid flag on a change; GetResult goes
 * through Validate, which hands the parameters to the engine, runs it and takes its surface. That
 * surface is repaired, smoothed or attracted according to the solid type, has touching sheets
 * split, and receives normals, face groups and colours in that order. It replaces the stored
 * result once all steps have finished without a cancel. MeshToSolidEngine adapts MeshToSolid to
 * the engine interface, and a factory can supply another engine.
 */
#include "Operators/MakeSolid.h"

#include <cmath>
#include <utility>

#include "Operators/MeshDefectTracker.h"
#include "base/ProgressMonitor.h"
#include "geometry/VectorUtil.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/GSurfaceTargetWrapper.h"
#include "mesh_processing/FaceGroupUtils.h"
#include "mesh_processing/LaplacianSmoother.h"
#include "mesh_processing/MeshAttractor.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshToSolid.h"
#include "mesh_processing/ParallelJobs.h"
#include "mesh_processing/ParallelUtils.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

namespace {

// A float parameter changes when the value differs or either side is NaN.
bool FloatChanges(float fOld, float fNew)
{
    return std::isnan(fOld) || std::isnan(fNew) || fOld != fNew;
}

// The flag is cleared on a change and otherwise left alone, so setting a parameter to the value it
// already has keeps the computed result.
template <typename T>
void Assign(T& field, T value, bool& bValid)
{
    if (field != value) {
        field = value;
        bValid = false;
    }
}

// Returns the value held before the call, which the float setters pass on to their callers.
float AssignFloat(float& field, float value, bool& bValid)
{
    const float fPrevious = field;
    if (FloatChanges(field, value)) {
        field = value;
        bValid = false;
    }
    return fPrevious;
}

// A job manager (the calling thread when none is lent) whose jobs also stop
// once the monitor is cancelled: the post-processing's block jobs take no
// progress callable of their own, and over a dense result each runs for a
// while. On the calling thread the cancel is looked at every 100 blocks, on
// the workers at every report of the waiting caller.
class CancellableJobManager : public IParallelJobManager
{
public:
    // Both pointers are borrowed and have to outlive this object. Either may be null.
    CancellableJobManager(IParallelJobManager* pManager, ProgressMonitor* pMonitor)
        : m_pManager(pManager), m_pMonitor(pMonitor)
    {
    }

    bool RunJob(ISimpleBlockJob* pJob, const JobProgressFunction* pProgress) override
    {
        IParallelJobManager* pRun = m_pManager != nullptr ? m_pManager : &m_CallingThread;
        // With nothing to cancel, the caller's own progress callable goes through unwrapped.
        if (m_pMonitor == nullptr) {
            return pRun->RunJob(pJob, pProgress);
        }
        // The cancel is asked first, so the caller's callable is no longer run once the monitor is
        // cancelled. Returning false is what asks the job to stop.
        const JobProgressFunction fProgress = [this, pProgress](unsigned nDone, unsigned nCount) {
            if (m_pMonitor->IsCancelled()) {
                return false;
            }
            return pProgress == nullptr || (*pProgress)(nDone, nCount);
        };
        // The callable lives on this stack frame, so the manager must be done with it when RunJob
        // returns.
        return pRun->RunJob(pJob, &fProgress);
    }

private:
    IParallelJobManager* m_pManager;
    ProgressMonitor* m_pMonitor;
    TrivialParallelJobManager m_CallingThread;
};

}  // namespace

// ---- The voxel engine ---------------------------------------------------------------------

MeshToSolidEngine::MeshToSolidEngine() : m_pEngine(std::make_unique<MeshToSolid>()) {}
// Defined here, where MeshToSolid is a complete type, as the unique_ptr needs that to delete it.
MeshToSolidEngine::~MeshToSolidEngine() = default;

void MeshToSolidEngine::SetInput(GSurface* pInput) { m_pEngine->SetInput(pInput); }
void MeshToSolidEngine::SetCloseHoles(bool bClose) { m_pEngine->SetFillHoles(bClose); }
// The names cross over at this point: the solid resolution becomes the engine's target grid
// resolution, and the mesh resolution on the next line its grid resolution. Swapping them would
// compile without complaint.
void MeshToSolidEngine::SetSolidResolution(int nResolution) { m_pEngine->SetTargetGridResolution(nResolution); }
void MeshToSolidEngine::SetMeshResolution(int nResolution) { m_pEngine->SetGridResolution(nResolution); }
void MeshToSolidEngine::SetMode(int nMode) { m_pEngine->SetMode(nMode); }
void MeshToSolidEngine::SetOffsetDistance(float fDistance) { m_pEngine->SetOffset(fDistance); }
void MeshToSolidEngine::SetMinThickness(float fThickness) { m_pEngine->SetThickness(fThickness); }
void MeshToSolidEngine::SetEdgeCollapseThreshold(float fThreshold) { m_pEngine->SetMinEdgeFactor(fThreshold); }
void MeshToSolidEngine::SetProgressMonitor(ProgressMonitor* pMonitor) { m_pEngine->SetProgressMonitor(pMonitor); }

void MeshToSolidEngine::SetJobManager(IParallelJobManager* pManager)
{
    m_pJobManager = pManager;
    m_pEngine->SetJobManager(pManager);
}

bool MeshToSolidEngine::Update() { return m_pEngine->Update(); }
// The caller owns the surface returned; Validate puts it into a shared_ptr.
GSurface* MeshToSolidEngine::TakeResult() { return m_pEngine->TakeResult(true); }
GSurface* MeshToSolidEngine::GetWorkingSurface() const { return m_pEngine->GetWorkingSurface(); }

// The resolution goes in as an argument, so the query works for a value that has not been set on
// the engine.
float MeshToSolidEngine::GetSolidCellSize(int nSolidResolution) const
{
    float fCellSize = 0.0f;
    Wm4::Vector3f vOrigin;
    unsigned nCounts[3] = {0, 0, 0};
    m_pEngine->ComputeGridGeometry(&nSolidResolution, fCellSize, vOrigin, nCounts);
    return fCellSize;
}

// The answer is the return value of the estimate. The length it writes through its first argument
// is not used here.
float MeshToSolidEngine::GetMeshCellSize(int nMeshResolution, int nSolidResolution) const
{
    float fLength = 0.0f;
    return m_pEngine->EstimateEdgeLength(fLength, &nMeshResolution, &nSolidResolution);
}

// ---- The operator -------------------------------------------------------------------------

MakeSolid::MakeSolid()
{
    SetDefaultParameters();
}

MakeSolid::~MakeSolid() = default;

// The factory is consulted in SetInput, so an engine that already exists stays in use until the
// next surface is given.
void MakeSolid::SetEngineFactory(EngineFactory factory)
{
    m_EngineFactory = std::move(factory);
}

// Replaces the engine and puts the parameters back to their defaults, so parameters have to be set
// after the surface. The job manager is kept. The surface is borrowed and must live as long as
// results are computed from it.
void MakeSolid::SetInput(GSurface* pSurface)
{
    m_pSource = pSurface;
    m_pEngine.reset();
    m_bValid = false;
    if (pSurface != nullptr) {
        // A factory may return null. The operator then has no engine, Validate answers false and
        // the cell sizes are 0.
        m_pEngine = m_EngineFactory ? m_EngineFactory() : std::make_unique<MeshToSolidEngine>();
        if (m_pEngine) {
            m_pEngine->SetInput(pSurface);
            m_pEngine->SetCloseHoles(true);
            // A job manager given before the surface serves the new engine too.
            m_pEngine->SetJobManager(m_pJobManager);
        }
    }
    m_bCloseHoles = true;
    SetDefaultParameters();
}

void MakeSolid::SetDefaultParameters()
{
    SetSolidType(DefaultSolidType);
    SetColorTransferMode(DefaultColorTransferMode);
    SetSolidResolution(DefaultSolidResolution);
    SetMeshResolution(DefaultMeshResolution);
    SetOffsetDistance(DefaultOffsetDistance);
    SetMinThickness(DefaultMinThickness);
    SetEdgeCollapseThreshold(DefaultEdgeCollapseThreshold);
    SetCloseHoles(true);
    SetTransferFaceGroups(false);
    SetAutoRepair(true);
    SetLargeComponentThreshold(false);
}

// These setters do not touch the engine, which gets the values at the start of a computation. No
// range is checked here; a solid type without a case of its own runs in mode 1.
void MakeSolid::SetSolidType(int nType) { Assign(m_nSolidType, nType, m_bValid); }
void MakeSolid::SetColorTransferMode(int nMode) { Assign(m_nColorTransferMode, nMode, m_bValid); }
void MakeSolid::SetSolidResolution(int nResolution) { Assign(m_nSolidResolution, nResolution, m_bValid); }
void MakeSolid::SetMeshResolution(int nResolution) { Assign(m_nMeshResolution, nResolution, m_bValid); }
float MakeSolid::SetOffsetDistance(float fDistance) { return AssignFloat(m_fOffsetDistance, fDistance, m_bValid); }
float MakeSolid::SetMinThickness(float fThickness) { return AssignFloat(m_fMinThickness, fThickness, m_bValid); }
float MakeSolid::SetEdgeCollapseThreshold(float fThreshold)
{
    return AssignFloat(m_fEdgeCollapseThreshold, fThreshold, m_bValid);
}
void MakeSolid::SetCloseHoles(bool bClose) { Assign(m_bCloseHoles, bClose, m_bValid); }
void MakeSolid::SetTransferFaceGroups(bool bTransfer) { Assign(m_bTransferFaceGroups, bTransfer, m_bValid); }
void MakeSolid::SetAutoRepair(bool bRepair) { Assign(m_bAutoRepair, bRepair, m_bValid); }
void MakeSolid::SetLargeComponentThreshold(bool bLarge) { Assign(m_bLargeComponentThreshold, bLarge, m_bValid); }

// Reaches an existing engine at once, unlike the parameters, and leaves a computed result valid.
void MakeSolid::SetJobManager(IParallelJobManager* pManager)
{
    m_pJobManager = pManager;
    if (m_pEngine) {
        m_pEngine->SetJobManager(pManager);
    }
}

// A resolution of 0 stands for the current setting. Without an engine the answer is 0.
float MakeSolid::GetSolidCellSize(int nResolution) const
{
    if (!m_pEngine) {
        return 0.0f;
    }
    return m_pEngine->GetSolidCellSize(nResolution == 0 ? m_nSolidResolution : nResolution);
}

// Each argument falls back to its own setting when it is 0, so one can be varied while the other
// stays as set.
float MakeSolid::GetMeshCellSize(int nMeshResolution, int nSolidResolution) const
{
    if (!m_pEngine) {
        return 0.0f;
    }
    return m_pEngine->GetMeshCellSize(nMeshResolution == 0 ? m_nMeshResolution : nMeshResolution,
                                      nSolidResolution == 0 ? m_nSolidResolution : nSolidResolution);
}

// Types 0 and 2 map to modes 2 and 0. Types 1 and 3 share mode 1 and differ afterwards in
// Validate, where both are smoothed and type 3 is also attracted to the engine's working surface.
int MakeSolid::EngineModeForSolidType(int nSolidType)
{
    switch (nSolidType) {
    case 0:
        return 2;
    case 2:
        return 0;
    default:
        return 1;
    }
}

double MakeSolid::RepairComponentThreshold(bool bLargeComponentThreshold)
{
    // The threshold is a float setting widened to double.
    return bLargeComponentThreshold ? static_cast<double>(0.05f) : 0.0;
}

// Computes when needed and otherwise returns the stored result. After a failure the pointer is
// empty, even if an earlier result is still held.
std::shared_ptr<GSurface> MakeSolid::GetResult(ProgressMonitor* pMonitor)
{
    if (Validate(pMonitor)) {
        return m_pResult;
    }
    return std::shared_ptr<GSurface>();
}

bool MakeSolid::IsCancelled(ProgressMonitor* pMonitor) const
{
    return pMonitor != nullptr && pMonitor->IsCancelled();
}

bool MakeSolid::Validate(ProgressMonitor* pMonitor)
{
    // Returns without computing when the result is current or a run has been aborted. In the
    // second case the answer is false unless a valid result exists.
    if (m_bValid || m_bAborted) {
        return m_bValid;
    }
    if (!m_pEngine || m_pSource == nullptr) {
        return false;
    }

    MakeSolidEngine& engine = *m_pEngine;
    // The setters only stored these values, so the whole set is handed over before each run.
    engine.SetSolidResolution(m_nSolidResolution);
    engine.SetMeshResolution(m_nMeshResolution);
    engine.SetMode(EngineModeForSolidType(m_nSolidType));
    engine.SetOffsetDistance(m_fOffsetDistance);
    engine.SetMinThickness(m_fMinThickness);
    engine.SetEdgeCollapseThreshold(m_fEdgeCollapseThreshold);
    engine.SetCloseHoles(m_bCloseHoles);
    engine.SetProgressMonitor(pMonitor);

    const bool bOK = engine.Update();
    // The engine keeps no monitor beyond this computation.
    engine.SetProgressMonitor(nullptr);
    // A failed run and a cancelled one end alike. The monitor has been detached by now on either
    // path.
    if (!bOK || IsCancelled(pMonitor)) {
        m_bAborted = true;
        return false;
    }

    GSurface* pTaken = engine.TakeResult();
    if (pTaken == nullptr) {
        // An engine that reports success without a result has failed.
        m_bAborted = true;
        return false;
    }
    // Ownership is taken before the next cancel test, so the early returns below free the surface.
    std::shared_ptr<GSurface> pResult(pTaken);
    if (IsCancelled(pMonitor)) {
        m_bAborted = true;
        return false;
    }
    if (pMonitor != nullptr) {
        pMonitor->SetText("Checking for errors...");
    }

    // The engine's manager runs the geometry steps and the operator's own runs the colour
    // transfer. Both are wrapped so that a cancel also stops a block job under way.
    CancellableJobManager engineJobs(engine.GetJobManager(), pMonitor);
    CancellableJobManager sourceJobs(m_pJobManager, pMonitor);
    bool bModified = false;
    if (m_bAutoRepair) {
        MeshDefectTracker tracker;
        tracker.SetSurface(pResult);
        tracker.SetRepairType(1);
        tracker.SetSmallComponentThreshold(RepairComponentThreshold(m_bLargeComponentThreshold));
        tracker.FindDefects();
        // Looking for defects changes nothing that needs new normals, so the modified flag is set
        // when there is something to repair.
        if (!tracker.GetDefects().empty()) {
            tracker.TryAutoRepairAll(std::make_shared<SurfaceChange>(), 10, true);
            bModified = true;
        }
    }

    if (!IsCancelled(pMonitor) && (m_nSolidType == 1 || m_nSolidType == 3)) {
        SmoothAndProject(*pResult, &engineJobs);
        if (m_nSolidType == 3 && !IsCancelled(pMonitor)) {
            AttractToInput(*pResult, &engineJobs, pMonitor);
        }
        bModified = true;
    }
    if (IsCancelled(pMonitor)) {
        m_bAborted = true;
        return false;
    }
    // The repair and the attraction's refinement may draw two sheets of the
    // solid together at a vertex again; each sheet keeps a vertex of its own.
    if (MeshToSolid::SplitTouchingSheets(*pResult->GetMesh()) != 0) {
        // The split changed the mesh, so the structures kept with the surface are brought up to
        // date before the transfers use it.
        pResult->UpdateSpatialStructures(false, false, false);
        bModified = true;
    }
    // Normals are estimated once, after the last step that moves or splits vertices. An unmodified
    // result keeps those from the engine.
    if (bModified) {
        ParallelUtils::EstimateNormals(pResult->GetMesh(), &engineJobs);
    }

    if (m_bTransferFaceGroups && !IsCancelled(pMonitor)) {
        // The distance follows the size of the input: a box of 30 x 40 x 0 has a diagonal of 50
        // and gives 2.5.
        const float fDiagonal = BoxDimensions(m_pSource->GetMesh()->GetBounds()).Length();
        FaceGroupUtils::TransferFaceGroups(*m_pSource, *pResult, 0.05f * fDiagonal, 45.0f);
    }
    // Colours are sampled at the result's vertices, so this comes after the steps that move, add
    // or split them.
    if (!IsCancelled(pMonitor)) {
        TransferColors(*pResult, &sourceJobs);
    }
    // A cancel during the last steps leaves the result unfinished: it is not
    // handed out, and the last result stays.
    if (IsCancelled(pMonitor)) {
        m_bAborted = true;
        return false;
    }
    // The former result is replaced here and not earlier. Callers that hold it keep it alive
    // through their own pointer.
    m_pResult = pResult;

    ++m_nComputationCount;
    m_bValid = true;
    return m_bValid;
}

// Smoothing pulls vertices off the shape, and the projection puts them back on the engine's
// working surface. When the engine has none, the result stays smoothed and unprojected.
void MakeSolid::SmoothAndProject(GSurface& result, IParallelJobManager* pJobs)
{
    VFTriangleMesh* pMesh = result.GetMesh();
    LaplacianSmoother smoother;
    smoother.SetMesh(pMesh);
    smoother.Smooth(3, 0.3f);

    GSurface* pWorking = m_pEngine->GetWorkingSurface();
    if (pWorking == nullptr) {
        return;
    }
    IMeshOctree& octree = pWorking->GetOctree();
    // A stale octree is rebuilt here, before the projection jobs read it.
    octree.GetBounds();
    ParallelUtils::ProjectVertices(pMesh, &octree, pJobs);
}

// Draws the result towards the engine's working surface, not the operator's source. It follows
// SmoothAndProject, and without a working surface it does nothing.
void MakeSolid::AttractToInput(GSurface& result, IParallelJobManager* pJobs, ProgressMonitor* pMonitor)
{
    GSurface* pWorking = m_pEngine->GetWorkingSurface();
    if (pWorking == nullptr) {
        return;
    }
    VFTriangleMesh* pMesh = result.GetMesh();
    GSurfaceTargetWrapper target(pWorking);
    target.Prepare();
    MeshAttractor attractor;
    attractor.SetMesh(pMesh);
    attractor.SetTarget(&target);
    attractor.SetOption(true);
    attractor.m_pJobManager = pJobs;
    float fMin = 0.0f, fMax = 0.0f, fAverage = 0.0f;
    // The average edge length of the smoothed mesh is the L given to both the refinement setup and
    // the attraction. The minimum and maximum are filled in but not used.
    pMesh->GetEdgeLengthStats(fMin, fMax, fAverage);
    const float L = fAverage;
    MeshRefinement refine;
    attractor.ConfigureRefinement(&refine, L);
    attractor.AttractWithRefinement(L, &refine, 10, pMonitor);
}

// Mode 0 transfers nothing. Mode 1 samples materials if the source has them and vertex colours
// otherwise, mode 3 samples materials or nothing, and other modes sample vertex colours.
void MakeSolid::TransferColors(GSurface& result, IParallelJobManager* pJobs)
{
    const bool bMaterials = m_pSource->GetMaterialSet() != nullptr;
    if (bMaterials && (m_nColorTransferMode == 1 || m_nColorTransferMode == 3)) {
        ParallelUtils::SampleVertexColorsFromMaterials(result.GetMesh(), m_pSource, pJobs);
    } else if (m_nColorTransferMode != 0 && m_nColorTransferMode != 3) {
        ParallelUtils::SampleVertexColors(result.GetMesh(), m_pSource->GetMesh(), &m_pSource->GetOctree(), pJobs);
    }
}

}  // namespace xgm
