/*
 * Holds the user's threshold and symmetric switch and passes them to a mesh analysis when a result
 * is due. Setters change the tool's own copies and emit signals; a checkpoint compares the
 * threshold with the analysis and marks the result out of date if they differ; UpdateAnalysis then
 * copies both values over and runs the job. The builder sets the manager and then the objects,
 * before activation. Shutdown has to come before destruction, because the destructor does not give
 * up ownership of the objects.
 */
#include "AnalysisTools/DistanceAnalysisTool.h"

#include <cmath>

#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "base/ProgressMonitor.h"
#include "fabrication/MeshDeviationAnalysis.h"

namespace fc {

namespace {

bool Differs(float a, float b) { return std::isnan(a) || std::isnan(b) || a != b; }

}  // namespace

DistanceAnalysisTool::DistanceAnalysisTool(const Kind& kind)
    : m_Kind(kind), m_pAnalysis(std::make_shared<xgm::MeshDeviationAnalysis>())
{
    ToolParameterSet& set = *GetParameterSet();
    // Both threshold keys lead to the one stored value, in scene units; the world key converts on
    // the way in and out. The callbacks capture this, so the set must not call them once the tool
    // is gone.
    set.AddFloatParameter(ToolFloatParameter(
        m_Kind.pThreshold, [this] { return GetThreshold(); }, [this](float f) { SetThreshold(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        m_Kind.pThresholdWorld, [this] { return GetThresholdWorld(); }, [this](float f) { SetThresholdWorld(f); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        kSymmetric, [this] { return GetSymmetric(); }, [this](bool b) { SetSymmetric(b); }));
    set.AddGroup(m_Kind.pGroup);
    set.SetGroupHandlers(
        m_Kind.pGroup, [this] { NotifyPotentialStateCheckpoint(); }, [this] { ResetToDefaults(); });
}

DistanceAnalysisTool::~DistanceAnalysisTool()
{
    m_pAnalysis.reset();
    m_pFirst.reset();
    m_pSecond.reset();
}

void DistanceAnalysisTool::SetObjects(const std::shared_ptr<MeshSO>& pFirst, const std::shared_ptr<MeshSO>& pSecond)
{
    if (pFirst != nullptr) {
        pFirst->PushOwner(this);
        // The flag records that a push took place, so Shutdown pops the object once, even when
        // called again.
        m_bFirstOwned = true;
    }
    m_pFirst = pFirst;
    if (pSecond != nullptr) {
        pSecond->PushOwner(this);
        m_bSecondOwned = true;
    }
    m_pSecond = pSecond;
    m_pAnalysis->Initialize(pFirst != nullptr ? pFirst->GetSurface() : nullptr,
                            pSecond != nullptr ? pSecond->GetSurface() : nullptr, m_Kind.nMode);
}

float DistanceAnalysisTool::AnalysisThreshold() const
{
    return m_Kind.nMode == xgm::MeshDeviationAnalysis::ClearanceMode ? m_pAnalysis->GetMinClearance()
                                                                     : m_pAnalysis->GetMaxDeviation();
}

void DistanceAnalysisTool::ReadAnalysisDefaults()
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // Without a manager one scene unit counts as a millimetre. The defaults are read back from the
    // analysis after its reset, so the tool and the analysis agree afterwards.
    m_pAnalysis->ResetDefaults(pManager != nullptr ? pManager->MillimetersToScene(1.0f) : 1.0);
    m_fThreshold = AnalysisThreshold();
    m_bSymmetric = m_pAnalysis->IsSymmetric();
    m_bAnalysisOutOfDate = true;
}

bool DistanceAnalysisTool::Activate()
{
    Tool::Activate();
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    m_pAnalysis->SetJobManager(pManager != nullptr ? pManager->GetJobManager().get() : nullptr);
    ReadAnalysisDefaults();
    NotifyParametersChanged();
    return true;
}

bool DistanceAnalysisTool::Deactivate()
{
    Tool::Deactivate();
    return true;
}

void DistanceAnalysisTool::Shutdown()
{
    Tool::Shutdown();
    if (m_pFirst != nullptr && m_bFirstOwned) {
        m_pFirst->PopOwner();
        m_bFirstOwned = false;
    }
    if (m_pSecond != nullptr && m_bSecondOwned) {
        m_pSecond->PopOwner();
        m_bSecondOwned = false;
    }
}

void DistanceAnalysisTool::SetThreshold(float f)
{
    if (!IsActive() || !Differs(f, m_fThreshold)) {
        return;
    }
    // Must precede the assignment, while the parameter getters still return the old value.
    BeginParameterEdit();
    m_fThreshold = f;
    // A value put back by undo or redo has no checkpoint after it: it
    // reaches the analysis at the next frame.
    if (IsInUndoRedo()) {
        m_bAnalysisOutOfDate = true;
    }
    NotifyParametersChanged();
}

float DistanceAnalysisTool::GetThresholdWorld() const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr ? pManager->SceneToWorld(m_fThreshold) : m_fThreshold;
}

void DistanceAnalysisTool::SetThresholdWorld(float f)
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    SetThreshold(pManager != nullptr ? pManager->WorldToScene(f) : f);
}

void DistanceAnalysisTool::SetSymmetric(bool b)
{
    if (!IsActive() || b == m_bSymmetric) {
        return;
    }
    BeginParameterEdit();
    m_bSymmetric = b;
    m_bAnalysisOutOfDate = true;
    NotifyParametersChanged();
}

void DistanceAnalysisTool::NotifyPotentialStateCheckpoint()
{
    if (!IsUpdated()) {
        return;
    }
    ToolParameterSet& set = *GetParameterSet();
    // EndValuesChange is reached when a value differs from the snapshot; the guard and the signal
    // follow only if it returns true.
    if (set.HasValueChangedSinceSnapshot() && set.EndValuesChange()) {
        PushInteractionGuard();
        m_StateCheckpointSignal.Emit();
    }
    // Runs whether or not a change was recorded. A drag from 1 to 2.5 leaves the analysis at 1 and
    // marks it; a drag back to 1 before the checkpoint marks nothing.
    if (Differs(AnalysisThreshold(), m_fThreshold)) {
        m_bAnalysisOutOfDate = true;
    }
}

void DistanceAnalysisTool::ResetToDefaults()
{
    if (!IsActive()) {
        return;
    }
    BeginParameterEdit();
    ReadAnalysisDefaults();
    NotifyParametersChanged();
}

void DistanceAnalysisTool::NotifyParametersChanged()
{
    m_ParametersChangedSignal.Emit();
    GetParameterSet()->NotifyGroupChanged(m_Kind.pGroup);
    NotifyListeners();
}

void DistanceAnalysisTool::UpdateAnalysis()
{
    if (!m_bAnalysisOutOfDate || m_bAnalysisRunning) {
        return;
    }
    if (m_Kind.nMode == xgm::MeshDeviationAnalysis::ClearanceMode) {
        m_pAnalysis->SetMinClearance(m_fThreshold);
    } else {
        m_pAnalysis->SetMaxDeviation(m_fThreshold);
    }
    m_pAnalysis->SetSymmetric(m_bSymmetric);
    // The job holds shared references to the analysis and the outcome instead of this, so both
    // stay alive as long as the job does.
    const std::shared_ptr<xgm::MeshDeviationAnalysis> pAnalysis = m_pAnalysis;
    // Stays AlreadyValid if the executor does not run the job, in which case no results-changed
    // signal is sent.
    auto pOutcome = std::make_shared<int>(xgm::MeshDeviationAnalysis::AlreadyValid);
    auto job = [pAnalysis, pOutcome](xgm::ProgressMonitor* pMonitor) {
        *pOutcome = pAnalysis->ComputeResults(pMonitor);
        return *pOutcome != xgm::MeshDeviationAnalysis::Cancelled;
    };
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // Raised before the executor starts, since a frame drawn meanwhile can call back into this
    // method and must turn round at the first test.
    m_bAnalysisRunning = true;
    if (pManager != nullptr) {
        pManager->ExecuteProgressJob(job, true);
    } else {
        job(nullptr);
    }
    m_bAnalysisRunning = false;
    // Cleared after a cancelled run too; otherwise the next frame would start the job again.
    m_bAnalysisOutOfDate = false;
    if (*pOutcome != xgm::MeshDeviationAnalysis::AlreadyValid) {
        m_pAnalysis->NotifyResultsChanged();
    }
}

// ---- builder ---------------------------------------------------------------------------------------

bool DistanceAnalysisToolBuilder::CanBuild(const ToolSelectionSummary& s)
{
    using S = ToolSelectionSummary;
    // One ordinary and one non-manifold mesh add up to 2 and pass; a mesh plus some other object
    // gives 1 and fails.
    if (s.selectedCount != 2 || s.meshCount + s.nonManifoldCount != 2) {
        return false;
    }
    if ((s.stateFlags & S::ToolActive) != 0 && (s.stateFlags & S::ToolTransient) == 0) {
        return false;
    }
    return (s.stateFlags & S::HasSelection) == 0;
}

void DistanceAnalysisToolBuilder::Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
                                        const std::vector<std::shared_ptr<SceneObject>>& vSelected)
{
    // Cleared first, so each early return leaves the caller with a null tool.
    pTool.reset();
    if (vSelected.size() != 2) {
        return;
    }
    const auto pFirst = std::dynamic_pointer_cast<MeshSO>(vSelected[0]);
    const auto pSecond = std::dynamic_pointer_cast<MeshSO>(vSelected[1]);
    if (pFirst == nullptr || pSecond == nullptr) {
        return;
    }
    std::shared_ptr<DistanceAnalysisTool> pNew = MakeTool();
    pNew->SetToolManager(pManager);
    pNew->SetObjects(pFirst, pSecond);
    pTool = pNew;
}

}  // namespace fc
