/*
 * Shows one mesh object layer by layer by keeping two parameters and a lazily run slice analysis
 * in step. The builder attaches the manager and then the target; activation loads unit-dependent
 * defaults, opens a parameter snapshot and saves the vertex colours that deactivation writes back.
 * The setters clamp a value, pass it to the analysis and send notices, but compute nothing
 * themselves. GetSliceSet starts the work on request, and after a cancelled run it starts nothing
 * until a setter, a reset or a new target clears the flag.
 */
#include "AnalysisTools/SliceAnalysisTool.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/ToolManager.h"
#include "Operators/MeshSliceAnalysis.h"
#include "SceneGraph/MeshSO.h"
#include "base/ProgressMonitor.h"
#include "mesh/core/LengthUnits.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

namespace {

const char* const kGroup = SliceAnalysisTool::ParameterGroup;
// Serves both as the unit the defaults are expressed in and as the assumed scene unit when there
// is no manager.
constexpr int MillimetreUnits = 3;

// A NaN stored value never equals the new one.
bool Differs(float fOld, float fNew) { return !(fOld == fNew); }

}  // namespace

SliceAnalysisTool::SliceAnalysisTool(NoParameters) : m_pAnalysis(std::make_shared<xgm::MeshSliceAnalysis>())
{
    // Stays a zero box until a target with a mesh is set; both slice height limits derived from it
    // are then zero.
    m_Bounds = Wm4::AxisAlignedBox3f(0, 0, 0, 0, 0, 0);
}

SliceAnalysisTool::SliceAnalysisTool() : SliceAnalysisTool(NoParameters{})
{
    ToolParameterSet& set = *GetParameterSet();
    // Edits by key go through the same setters as direct calls, so both are clamped and announced
    // alike.
    set.AddFloatParameter(ToolFloatParameter(
        SliceAnalysisTool::kSliceHeight, [this] { return GetSliceHeight(); }, [this](float f) { SetSliceHeight(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        SliceAnalysisTool::kMinFeatureSize, [this] { return GetMinFeatureSize(); },
        [this](float f) { SetMinFeatureSize(f); }));
    set.AddGroup(kGroup);
    set.SetGroupHandlers(
        kGroup, [this] { CommitParameters(); }, [this] { ResetParameters(); });
}

SliceAnalysisTool::~SliceAnalysisTool()
{
    m_pAnalysis.reset();
    m_pTarget.reset();
}

std::string SliceAnalysisTool::GetTypeName() const { return "Slice"; }

bool SliceAnalysisTool::IsTransient() const { return true; }

bool SliceAnalysisTool::Activate()
{
    Tool::Activate();
    // The defaults go in before the snapshot is opened, so they form its baseline and do not count
    // as a change by the user.
    ResetToDefaults();
    if (!IsInUndoRedo()) {
        GetParameterSet()->BeginValuesChange();
    }
    m_ChangedSignal.Emit();
    GetParameterSet()->NotifyGroupChanged(kGroup);
    NotifyListeners();
    // The analysis itself runs on the first draw, outside the activation,
    // so that it can show progress.
    SaveVertexColours();
    return true;
}

bool SliceAnalysisTool::Deactivate()
{
    Tool::Deactivate();
    RestoreVertexColours();
    return true;
}

void SliceAnalysisTool::Update()
{
    ApplyAsyncParameterChange(true);
    Tool::Update();
}

void SliceAnalysisTool::Shutdown()
{
    Tool::Shutdown();
    // The flag pairs the pop with the push in SetTarget, so a second Shutdown does not pop an
    // entry that belongs to another owner.
    if (m_pTarget != nullptr && m_bOwnerPushed) {
        m_pTarget->PopOwner();
        m_bOwnerPushed = false;
    }
}

int SliceAnalysisTool::GetAcceptAction()
{
    // Flushed before the action is returned, so a pending edit is settled while the tool is still
    // open.
    FlushAsyncParameterChange(true);
    return ToolActionApply;
}

int SliceAnalysisTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionClose;
}

void SliceAnalysisTool::ApplyAsyncParameterChange(bool)
{
    ToolParameterSet& set = *GetParameterSet();
    // The argument is ignored. EndValuesChange is reached only when a value differs from the
    // snapshot, so an idle update leaves the open snapshot alone.
    if (set.HasValueChangedSinceSnapshot() && set.EndValuesChange()) {
        PushInteractionGuard();
    }
}

double SliceAnalysisTool::SceneToWorldScale() const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr ? pManager->GetSceneToWorldScale() : 1.0;
}

void SliceAnalysisTool::SetSliceHeight(float fHeight)
{
    // The object's Y extent in world units is the upper limit, and a hundred-thousandth of it the
    // lower one. With an extent of 50 and a scale of 1 the range is 0.0005 to 50, so a request for
    // 80 stores 50.
    const float fMax = (m_Bounds.Max[1] - m_Bounds.Min[1]) * float(SceneToWorldScale());
    const float fMin = fMax / 100000.0f;
    const float fClamped = std::isnan(fHeight) ? fHeight : std::min(std::max(fHeight, fMin), fMax);
    if (!Differs(m_fSliceHeight, fClamped)) {
        return;
    }
    m_fSliceHeight = fClamped;
    m_pAnalysis->SetSliceHeight(fClamped);
    // A changed value gives a cancelled analysis another chance: the next GetSliceSet with
    // recompute may run it again.
    m_bCancelled = false;
    NotifyChanged();
    NotifyListeners();
}

void SliceAnalysisTool::SetMinFeatureSize(float fSize)
{
    // The upper limit follows the current slice height: at a height of 0.25 it is 25, so a request
    // for 40 stores 25.
    const float fMin = 1e-4f, fMax = 100.0f * m_fSliceHeight;
    const float fClamped = std::isnan(fSize) ? fSize : std::min(std::max(fSize, fMin), fMax);
    if (!Differs(m_fMinFeatureSize, fClamped)) {
        return;
    }
    m_fMinFeatureSize = fClamped;
    m_pAnalysis->SetMinFeatureSize(fClamped);
    m_bCancelled = false;
    NotifyChanged();
    NotifyListeners();
}

void SliceAnalysisTool::CommitParameters()
{
    // Unlike ApplyAsyncParameterChange this requires an updated tool, and it also sends the change
    // notices once the edit is closed.
    if (IsUpdated() && GetParameterSet()->EndValuesChange()) {
        PushInteractionGuard();
        NotifyChanged();
    }
}

void SliceAnalysisTool::ResetParameters()
{
    if (!IsActive()) {
        return;
    }
    // The edit has to begin while the old values are still in place, before the defaults overwrite
    // them.
    BeginParameterEdit();
    ResetToDefaults();
    NotifyChanged();
}

void SliceAnalysisTool::ResetToDefaults()
{
    // Writes to the analysis directly, without the setters' clamping or notices, so the callers
    // announce the change themselves.
    m_pAnalysis->ComputeDefaultParameters();
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const int nUnits = pManager != nullptr ? pManager->GetSceneUnits() : MillimetreUnits;
    const float F = float(xgm::GetUnitsConversionFactor(MillimetreUnits, nUnits));
    // F is the length of one millimetre in scene units, giving a 0.25 mm slice and a 1 mm feature.
    // In a scene where F is 0.1 the stored values are 0.025 and 0.1.
    m_pAnalysis->SetSliceHeight(F * 0.25f);
    m_pAnalysis->SetMinFeatureSize(F);
    // Read back from the analysis, so the tool reports the values the analysis really holds.
    m_fSliceHeight = m_pAnalysis->GetSliceHeight();
    m_fMinFeatureSize = m_pAnalysis->GetMinFeatureSize();
    m_bCancelled = false;
}

void SliceAnalysisTool::NotifyChanged()
{
    m_ChangedSignal.Emit();
    GetParameterSet()->NotifyGroupChanged(kGroup);
    NotifyListeners();
}

bool SliceAnalysisTool::Compute()
{
    if (m_pTarget == nullptr) {
        return false;
    }
    const std::shared_ptr<xgm::MeshSliceAnalysis> pAnalysis = m_pAnalysis;
    // Both halves must be valid to skip the job; if either one is stale, Update is called.
    if (pAnalysis->AreSlicesValid() && pAnalysis->AreFeaturesValid()) {
        return true;
    }
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<xgm::IParallelJobManager> pJobs = pManager != nullptr ? pManager->GetJobManager() : nullptr;
    bool bDone = false;
    // The shared pointers are captured by value, but bDone is a local captured by reference, so
    // the job has to be finished when ExecuteProgressJob returns. If the job never runs, bDone
    // stays false and counts as cancelled.
    auto job = [pAnalysis, pJobs, &bDone](xgm::ProgressMonitor* pMonitor) {
        bDone = pAnalysis->Update(pJobs, pMonitor);
        return bDone;
    };
    if (pManager != nullptr) {
        pManager->ExecuteProgressJob(job, true);
    } else {
        job(nullptr);
    }
    // A cancelled run is not started again on every frame.
    m_bCancelled = !bDone;
    return bDone;
}

std::shared_ptr<xgm::MeshSliceAnalysis> SliceAnalysisTool::GetSliceSet(bool bRecompute)
{
    if (m_pTarget == nullptr) {
        return nullptr;
    }
    // After a cancelled run the analysis is still returned, with whatever it holds, so callers
    // must not take a non-null result as complete.
    if (bRecompute && !m_bCancelled) {
        Compute();
    }
    return m_pAnalysis;
}

void SliceAnalysisTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    if (pTarget == nullptr) {
        return;
    }
    pTarget->PushOwner(this);
    m_bOwnerPushed = true;
    m_pTarget = pTarget;
    // The scale is read from the manager here, so the manager must be set before the target;
    // without one the scale is 1.
    m_pAnalysis->SetSurface(pTarget->GetSurface(), float(SceneToWorldScale()));
    if (pTarget->GetSurface() != nullptr && pTarget->GetSurface()->GetMesh() != nullptr) {
        m_Bounds = pTarget->GetSurface()->GetMesh()->GetBounds();
    }
    m_pAnalysis->Invalidate();
    m_bCancelled = false;
}

void SliceAnalysisTool::SaveVertexColours()
{
    m_vSavedColours.clear();
    m_bColoursSaved = false;
    xgm::VFTriangleMesh* pMesh =
        m_pTarget != nullptr && m_pTarget->GetSurface() != nullptr ? m_pTarget->GetSurface()->GetMesh() : nullptr;
    if (pMesh == nullptr) {
        return;
    }
    // Indexed by vertex id, not by a running count, so gaps left by removed vertices keep a white
    // placeholder and the ids still line up on restore.
    m_vSavedColours.resize(pMesh->GetMaxVertexID(), Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    for (unsigned v = 0; v < pMesh->GetMaxVertexID(); ++v) {
        if (pMesh->IsVertex(v)) {
            pMesh->GetVertexColor(v, m_vSavedColours[v]);
        }
    }
    m_bColoursSaved = true;
}

void SliceAnalysisTool::RestoreVertexColours()
{
    xgm::VFTriangleMesh* pMesh =
        m_pTarget != nullptr && m_pTarget->GetSurface() != nullptr ? m_pTarget->GetSurface()->GetMesh() : nullptr;
    if (pMesh == nullptr || !m_bColoursSaved) {
        return;
    }
    // Only ids that existed when the colours were saved: the mesh may have
    // grown meanwhile (a repair, or an undo under the tool).
    const unsigned nBound = std::min<unsigned>(unsigned(m_vSavedColours.size()), pMesh->GetMaxVertexID());
    // Starts inverted so that the first restored vertex sets both ends on each axis.
    Wm4::AxisAlignedBox3f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    bool bAny = false;
    for (unsigned v = 0; v < nBound; ++v) {
        if (!pMesh->IsVertex(v)) {
            continue;
        }
        pMesh->SetVertexColor(v, m_vSavedColours[v]);
        Wm4::Vector3f p;
        pMesh->GetVertex(v, p);
        for (int k = 0; k < 3; ++k) {
            box.Min[k] = std::min(box.Min[k], p[k]);
            box.Max[k] = std::max(box.Max[k], p[k]);
        }
        bAny = true;
    }
    // With no vertex restored the box is still inverted and must not reach the object's bounds.
    if (bAny) {
        m_pTarget->AccumulateBounds(box);
    }
}

// ---- builder ---------------------------------------------------------------------------------------

bool SliceAnalysisToolBuilder::CanBuild(const ToolSelectionSummary& s)
{
    using S = ToolSelectionSummary;
    if (s.selectedCount != 1 || s.meshCount != 1) {
        return false;
    }
    // An active tool blocks this one unless it is transient; with no active tool the transient
    // flag does not matter.
    if ((s.stateFlags & S::ToolActive) != 0 && (s.stateFlags & S::ToolTransient) == 0) {
        return false;
    }
    return (s.stateFlags & S::HasSelection) == 0;
}

void SliceAnalysisToolBuilder::Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
                                     const std::vector<std::shared_ptr<SceneObject>>& vSelected)
{
    pTool.reset();
    if (vSelected.size() != 1) {
        return;
    }
    // The cast yields null for an object of another type, and pTool then stays empty, as it does
    // for a wrong selection count.
    const std::shared_ptr<MeshSO> pMesh = std::dynamic_pointer_cast<MeshSO>(vSelected.front());
    if (pMesh == nullptr) {
        return;
    }
    auto pSlice = std::make_shared<SliceAnalysisTool>();
    // Must come before SetTarget, which reads the scene scale through the manager.
    pSlice->SetToolManager(pManager);
    pSlice->SetTarget(pMesh);
    pTool = pSlice;
}

}  // namespace fc
