/*
 * Keeps a minimum wall thickness, has an analysis find the regions below it and repairs them
 * singly or all together. Edits only store the value; a checkpoint, reset, undo or activation sets
 * m_bNeedsUpdate, and UpdateAnalysis then hands the value over and recomputes. Repairing
 * everything runs as BeginRepairAll, ComputeRepairAll and EndRepairAll, in that order, joined by
 * the pending surface change. UpdateAnalysis and BeginRepairAll both set m_bRunning and both
 * refuse to start while it is set, so neither works on regions the other is changing.
 */
#include "AnalysisTools/ThicknessAnalysisTool.h"

#include <cmath>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Operators/MeshThicknessAnalysis.h"
#include "Operators/ThicknessDefect.h"
#include "SceneGraph/MeshSO.h"
#include "base/ProgressMonitor.h"
#include "platform/DebugOutput.h"
#include "mesh/changes/SurfaceChange.h"

namespace fc {

namespace {

// NaN differs from everything, itself included: Differs(1, 1) is false, Differs(NaN, NaN) is true.
// A NaN threshold therefore counts as changed at every comparison.
bool Differs(float a, float b) { return std::isnan(a) || std::isnan(b) || a != b; }

constexpr int kRepairRounds = 10;

}  // namespace

ThicknessAnalysisTool::ThicknessAnalysisTool() : m_pAnalysis(std::make_shared<xgm::MeshThicknessAnalysis>())
{
    ToolParameterSet& set = *GetParameterSet();
    // Both parameters work on the one stored scene value; the world one converts on each read and
    // write, so the two cannot drift apart.
    set.AddFloatParameter(ToolFloatParameter(
        ThicknessAnalysisTool::kMinThickness, [this] { return GetMinThickness(); },
        [this](float f) { SetMinThickness(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        ThicknessAnalysisTool::kMinThicknessWorld, [this] { return GetMinThicknessWorld(); },
        [this](float f) { SetMinThicknessWorld(f); }));
    set.AddGroup(Group);
    set.SetGroupHandlers(
        Group, [this] { CommitParameters(); }, [this] { ResetParameters(); });
}

ThicknessAnalysisTool::~ThicknessAnalysisTool()
{
    m_pAnalysis.reset();
    m_pTarget.reset();
}

void ThicknessAnalysisTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    // Null is allowed: no owner is pushed and the analysis loses its surface.
    if (pTarget != nullptr) {
        pTarget->PushOwner(this);
        m_bTargetOwned = true;
    }
    m_pTarget = pTarget;
    m_pAnalysis->SetSurface(pTarget != nullptr ? pTarget->GetSurface() : nullptr);
}

// One millimetre in scene units, or plainly 1 without a manager to convert it.
float ThicknessAnalysisTool::DefaultMinThickness() const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr ? pManager->MillimetersToScene(1.0f) : 1.0f;
}

bool ThicknessAnalysisTool::Activate()
{
    Tool::Activate();
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // Only a raw pointer is handed over, so the job manager must stay alive as long as the
    // analysis may use it.
    m_pAnalysis->SetJobManager(pManager != nullptr ? pManager->GetJobManager().get() : nullptr);
    m_pAnalysis->SetMinThickness(DefaultMinThickness());
    // Read back instead of computed again, so the tool starts with exactly the value the analysis
    // holds and CommitParameters finds no false difference.
    m_fMinThickness = m_pAnalysis->GetMinThickness();
    m_bNeedsUpdate = true;
    NotifyChanged();
    return true;
}

void ThicknessAnalysisTool::Shutdown()
{
    Tool::Shutdown();
    // The flag allows one PopOwner for the push in SetTarget, also when Shutdown is called twice.
    if (m_pTarget != nullptr && m_bTargetOwned) {
        m_pTarget->PopOwner();
        m_bTargetOwned = false;
    }
}

void ThicknessAnalysisTool::SetMinThickness(float f)
{
    if (!IsActive() || !Differs(f, m_fMinThickness)) {
        return;
    }
    BeginParameterEdit();
    m_fMinThickness = f;
    // A value put back by undo or redo has no checkpoint after it: it
    // reaches the analysis at the next frame.
    if (IsInUndoRedo()) {
        m_bNeedsUpdate = true;
    }
    NotifyChanged();
}

float ThicknessAnalysisTool::GetMinThicknessWorld() const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr ? pManager->SceneToWorld(m_fMinThickness) : m_fMinThickness;
}

void ThicknessAnalysisTool::SetMinThicknessWorld(float f)
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // Goes through the scene setter, so the same tests for an active tool and a changed value
    // apply.
    SetMinThickness(pManager != nullptr ? pManager->WorldToScene(f) : f);
}

void ThicknessAnalysisTool::NotifyChanged()
{
    m_ChangedSignal.Emit();
    GetParameterSet()->NotifyGroupChanged(Group);
    NotifyListeners();
}

void ThicknessAnalysisTool::CommitParameters()
{
    if (!IsUpdated()) {
        return;
    }
    ToolParameterSet& set = *GetParameterSet();
    if (set.HasValueChangedSinceSnapshot() && set.EndValuesChange()) {
        PushInteractionGuard();
    }
    // Compares with what the analysis last received, not with the snapshot. With 1.0 in the
    // analysis, a commit at 1.5 asks for a new run, while going to 1.5 and back to 1.0 before the
    // commit does not.
    if (Differs(m_pAnalysis->GetMinThickness(), m_fMinThickness)) {
        m_bNeedsUpdate = true;
    }
}

void ThicknessAnalysisTool::ResetParameters()
{
    if (!IsActive()) {
        return;
    }
    BeginParameterEdit();
    // Bypasses SetMinThickness, which would return early on an equal value; a reset thus
    // recomputes even when the default is already set.
    m_fMinThickness = DefaultMinThickness();
    m_bNeedsUpdate = true;
    NotifyChanged();
}

void ThicknessAnalysisTool::UpdateAnalysis()
{
    // This also holds back a draw between BeginRepairAll and EndRepairAll; the request stays
    // pending until a later call.
    if (!m_bNeedsUpdate || m_bRunning) {
        return;
    }
    m_pAnalysis->SetMinThickness(m_fMinThickness);
    const std::shared_ptr<xgm::MeshThicknessAnalysis> pAnalysis = m_pAnalysis;
    auto job = [pAnalysis](xgm::ProgressMonitor* pMonitor) { return pAnalysis->ComputeDefects(pMonitor); };
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    m_bRunning = true;
    if (pManager != nullptr) {
        pManager->ExecuteProgressJob(job, true);
    } else {
        job(nullptr);
    }
    m_bRunning = false;
    // Cleared whatever the job returned, so a cancelled run is not started again at every draw.
    m_bNeedsUpdate = false;
    // Sent after m_bRunning is cleared, so a listener may read the regions at once.
    m_pAnalysis->NotifyDefectsChanged();
    xgm::DebugPrintf("[MeshThicknessAnalysis::FindDefects] Found %d thin regions\n",
                     static_cast<int>(m_pAnalysis->GetDefects().size()));
}

bool ThicknessAnalysisTool::RepairDefect(const std::shared_ptr<xgm::ThicknessDefect>& pDefect)
{
    if (m_pTarget == nullptr) {
        return false;
    }
    // Opened before the repair touches the mesh; each path below closes it exactly once, by
    // cancelling or by ending it with the recorded change.
    m_pTarget->BeginExternalChange();
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    if (!m_pAnalysis->TryRepairDefect(pDefect, pChange)) {
        m_pTarget->CancelExternalChange();
        return false;
    }
    m_pTarget->EndExternalSurfaceChange(pChange, true, true);
    PushInteractionGuard();
    return true;
}

void ThicknessAnalysisTool::RepairAll(xgm::ProgressMonitor* pMonitor)
{
    if (BeginRepairAll()) {
        ComputeRepairAll(pMonitor);
        EndRepairAll();
    }
}

bool ThicknessAnalysisTool::BeginRepairAll()
{
    // Every test comes before the external change is opened, so a refusal leaves nothing to close.
    if (m_pTarget == nullptr || m_pAnalysis == nullptr || m_bRunning || m_pAnalysis->GetDefects().empty()) {
        return false;
    }
    m_pTarget->BeginExternalChange();
    m_pRepairAllChange = std::make_shared<xgm::SurfaceChange>();
    m_bRepairCancelled = false;
    // Nothing the UI thread draws or asks reads the regions meanwhile.
    m_bRunning = true;
    return true;
}

void ThicknessAnalysisTool::ComputeRepairAll(xgm::ProgressMonitor* pMonitor)
{
    // Without a pending change BeginRepairAll refused or EndRepairAll has already run, and there
    // is nothing to repair into.
    if (m_pRepairAllChange == nullptr) {
        return;
    }
    m_pAnalysis->TryAutoRepairAll(m_pRepairAllChange, kRepairRounds, true, pMonitor);
    // Kept in a member because EndRepairAll has no monitor to ask.
    m_bRepairCancelled = pMonitor != nullptr && pMonitor->IsCancelled();
}

void ThicknessAnalysisTool::EndRepairAll()
{
    if (m_pRepairAllChange == nullptr) {
        return;
    }
    // Taken out of the member first, so a second call ends at the null test above.
    const std::shared_ptr<xgm::SurfaceChange> pChange = std::move(m_pRepairAllChange);
    m_pRepairAllChange.reset();
    m_bRunning = false;
    if (m_bRepairCancelled) {
        // A cancelled run takes back the repairs it already wrote, records
        // nothing and has the regions of the mesh as it is found again.
        m_bRepairCancelled = false;
        m_pTarget->CancelExternalChange();
        // If the run was cancelled before its first repair the change is empty and the mesh needs
        // no restoring.
        if (!pChange->GetChanges().empty()) {
            m_pTarget->ApplySurfaceChangeDirect(pChange, false);
        }
        m_bNeedsUpdate = true;
        NotifyListeners();
        return;
    }
    // Whatever is left, a change that holds repairs is recorded: dropping it
    // would leave an edited mesh that undo knows nothing of.
    if (!pChange->GetChanges().empty()) {
        m_pTarget->EndExternalSurfaceChange(pChange, true, true);
        PushInteractionGuard();
    } else {
        m_pTarget->CancelExternalChange();
    }
    m_pAnalysis->NotifyDefectsChanged();
}

// ---- builder ---------------------------------------------------------------------------------------

bool ThicknessAnalysisToolBuilder::CanBuild(const ToolSelectionSummary& s)
{
    using S = ToolSelectionSummary;
    if (s.selectedCount != 1) {
        return false;
    }
    // A transient active tool may be replaced; any other active tool blocks the build.
    if ((s.stateFlags & S::ToolActive) != 0 && (s.stateFlags & S::ToolTransient) == 0) {
        return false;
    }
    return (s.stateFlags & S::HasSelection) == 0;
}

void ThicknessAnalysisToolBuilder::Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
                                         const std::vector<std::shared_ptr<SceneObject>>& vSelected)
{
    pTool.reset();
    if (vSelected.size() != 1) {
        return;
    }
    const auto pTarget = std::dynamic_pointer_cast<MeshSO>(vSelected[0]);
    if (pTarget == nullptr) {
        return;
    }
    auto pNew = std::make_shared<ThicknessAnalysisTool>();
    // Must be set before Activate, which takes the job manager and the millimetre conversion from
    // it.
    pNew->SetToolManager(pManager);
    pNew->SetTarget(pTarget);
    pTool = pNew;
}

}  // namespace fc
