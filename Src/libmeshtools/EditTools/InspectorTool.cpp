/*
 * Runs a defect search over one mesh object and turns repairs into recorded surface changes.
 * SetTarget binds the tracker to the object's surface, Activate fills the defect list, and the
 * repair methods open an outside edit, let the tracker write into the mesh, then record or cancel
 * that edit. The own-edit and running flags keep the mesh-changed signal from starting a search in
 * the middle of a repair. A full repair goes through Begin, Compute and End in that order, and the
 * three share one collected change.
 */
#include "EditTools/InspectorTool.h"

#include <cmath>

#include "Operators/MeshDefectTracker.h"
#include "SceneGraph/MeshSO.h"
#include "base/ProgressMonitor.h"
#include "mesh/changes/SurfaceChange.h"

namespace fc {

namespace {

// Repair-all's passes and whether each pass searches again.
constexpr int kRepairAllPasses = 10;
constexpr bool kRepairAllRecompute = true;

}  // namespace

InspectorTool::InspectorTool() : m_pDefectTracker(std::make_shared<xgm::MeshDefectTracker>())
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddIntParameter(ToolIntParameter(
        InspectorTool::kReplaceType, [this] { return GetReplaceType(); }, [this](int n) { SetReplaceType(n); }));
    set.AddFloatParameter(ToolFloatParameter(
        InspectorTool::kSmallComponentThreshold, [this] { return GetSmallComponentThreshold(); },
        [this](float f) { SetSmallComponentThreshold(f); }));
    set.AddGroup(ParameterGroup);
    set.SetGroupHandlers(
        ParameterGroup, [] {}, [] {});
}

InspectorTool::~InspectorTool() = default;

int InspectorTool::GetType() const { return TypeID; }

std::string InspectorTool::GetTypeName() const { return "Inspector"; }

bool InspectorTool::Activate()
{
    Tool::Activate();
    // Written straight to the members: the setters ignore calls until the tool is updated. The
    // tracker's values replace the defaults that SetTarget stored.
    m_nReplaceType = m_pDefectTracker->GetRepairType();
    m_fSmallComponentThreshold = static_cast<float>(m_pDefectTracker->GetSmallComponentThreshold());
    m_pDefectTracker->FindDefects();
    RefreshPanel();
    return true;
}

bool InspectorTool::Deactivate()
{
    Tool::Deactivate();
    return true;
}

void InspectorTool::Shutdown()
{
    Tool::Shutdown();
    m_MeshChangedConnection.Disconnect();
    // The target pointer stays set after this, so the flag alone makes sure the owner entry is
    // popped once.
    if (m_pTargetSO != nullptr && m_bOwnerPushed) {
        m_pTargetSO->PopOwner();
        m_bOwnerPushed = false;
    }
}

int InspectorTool::GetAcceptAction() { return ToolActionApply; }

int InspectorTool::GetCancelAction() { return ToolActionClose; }

void InspectorTool::Apply() {}

void InspectorTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    // A null target leaves the current binding as it was.
    if (pTarget == nullptr) {
        return;
    }
    pTarget->PushOwner(this);
    m_bOwnerPushed = true;
    m_pTargetSO = pTarget;
    m_pDefectTracker->SetSurface(pTarget->GetSurface());
    m_MeshChangedConnection = pTarget->GetMeshChangedSignal().Connect([this](std::shared_ptr<MeshSO>) {
        OnTargetMeshChanged();
    });
    m_nReplaceType = 1;
    m_fSmallComponentThreshold = 0.01f;
}

void InspectorTool::OnTargetMeshChanged()
{
    // The tool's own edits and a running repair must not trigger a search, since the tracker is
    // then in use. An inactive tool can wait, because Activate searches anyway.
    if (m_bOwnEdit || IsRepairRunning() || !IsActive()) {
        return;
    }
    m_pDefectTracker->FindDefects();
    RefreshPanel();
}

void InspectorTool::RefreshPanel()
{
    GetParameterSet()->NotifyGroupChanged(ParameterGroup);
    NotifyListeners();
}

void InspectorTool::SetReplaceType(int nType)
{
    if (!IsUpdated() || nType == m_nReplaceType) {
        return;
    }
    // No new search here: the fill type changes how later repairs close a hole, not which defects
    // exist.
    m_nReplaceType = nType;
    if (m_pDefectTracker != nullptr) {
        m_pDefectTracker->SetRepairType(nType);
    }
}

void InspectorTool::SetSmallComponentThreshold(float fThreshold)
{
    // A NaN on either side counts as a change.
    if (!IsUpdated() || !(fThreshold != m_fSmallComponentThreshold)) {
        return;
    }
    m_fSmallComponentThreshold = fThreshold;
    if (m_pDefectTracker != nullptr) {
        // The tracker needs the new threshold before it searches, or the list would still follow
        // the old one.
        m_pDefectTracker->SetSmallComponentThreshold(static_cast<double>(fThreshold));
        m_pDefectTracker->FindDefects();
    }
    RefreshPanel();
}

bool InspectorTool::RepairDefect(const std::shared_ptr<xgm::MeshDefect>& pDefect)
{
    if (m_pTargetSO == nullptr || IsRepairRunning()) {
        return false;
    }
    // Opened before the attempt because a repair writes into the mesh directly; a failed attempt
    // closes the edit again without a record.
    m_pTargetSO->BeginExternalChange();
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    if (!m_pDefectTracker->TryRepair(pDefect, pChange)) {
        m_pTargetSO->CancelExternalChange();
        return false;
    }
    // The flag covers the call that announces the change, so OnTargetMeshChanged ignores it.
    m_bOwnEdit = true;
    m_pTargetSO->EndExternalSurfaceChange(pChange, true, true);
    m_bOwnEdit = false;
    PushInteractionGuard();
    return true;
}

void InspectorTool::RepairAll(xgm::ProgressMonitor* pMonitor)
{
    if (BeginRepairAll()) {
        ComputeRepairAll(pMonitor);
        EndRepairAll();
    }
}

bool InspectorTool::BeginRepairAll()
{
    // Also refuses while a run is in progress, so a second outside edit is never opened over the
    // first.
    if (m_pTargetSO == nullptr || m_pDefectTracker == nullptr || m_pDefectTracker->GetDefects().empty() ||
        IsRepairRunning()) {
        return false;
    }
    m_pTargetSO->BeginExternalChange();
    m_pRepairAllChange = std::make_shared<xgm::SurfaceChange>();
    m_bRepairRunning = true;
    return true;
}

void InspectorTool::ComputeRepairAll(xgm::ProgressMonitor* pMonitor)
{
    if (m_pRepairAllChange == nullptr) {
        return;
    }
    m_pDefectTracker->TryAutoRepairAll(m_pRepairAllChange, kRepairAllPasses, kRepairAllRecompute, pMonitor);
    // Kept in a member because EndRepairAll gets no monitor and may run on another thread.
    m_bRepairCancelled = pMonitor != nullptr && pMonitor->IsCancelled();
}

void InspectorTool::EndRepairAll()
{
    if (m_pRepairAllChange == nullptr) {
        return;
    }
    // Taking the change out of the member makes a second EndRepairAll return at the check above.
    const std::shared_ptr<xgm::SurfaceChange> pChange = std::move(m_pRepairAllChange);
    m_pRepairAllChange.reset();
    // A cancelled run takes back the repairs it already wrote, records
    // nothing and lists the defects of the mesh as it is again.
    if (m_bRepairCancelled.exchange(false)) {
        m_pTargetSO->CancelExternalChange();
        if (!pChange->GetChanges().empty()) {
            m_bOwnEdit = true;
            m_pTargetSO->ApplySurfaceChangeDirect(pChange, false);
            m_bOwnEdit = false;
        }
        // Cleared before the refresh, because whatever draws the defect list skips it while a
        // repair is running.
        m_bRepairRunning = false;
        m_pDefectTracker->FindDefects();
        RefreshPanel();
        return;
    }
    // Every entry is a repair already written into the mesh: record it whether
    // or not the search afterwards found fewer defects, so that the history
    // always matches the mesh.
    if (!pChange->GetChanges().empty()) {
        m_bOwnEdit = true;
        m_pTargetSO->EndExternalSurfaceChange(pChange, true, true);
        m_bOwnEdit = false;
        PushInteractionGuard();
    } else {
        m_pTargetSO->CancelExternalChange();
    }
    m_bRepairRunning = false;
}

bool InspectorToolBuilder::CanBuild(const ToolSelectionSummary& s)
{
    using S = ToolSelectionSummary;
    const bool bToolActive = (s.stateFlags & S::ToolActive) != 0;
    const bool bTransient = (s.stateFlags & S::ToolTransient) != 0;
    // One selected object with a transient tool active passes; the same object with a lasting tool
    // active, or with any selection flagged, does not.
    return s.selectedCount == 1 && (!bToolActive || bTransient) && (s.stateFlags & S::HasSelection) == 0;
}

void InspectorToolBuilder::Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
                                 const std::vector<std::shared_ptr<SceneObject>>& vSelected)
{
    // Emptied first, so each early return hands back no tool.
    pTool.reset();
    if (vSelected.size() != 1) {
        return;
    }
    const std::shared_ptr<MeshSO> pMesh = std::dynamic_pointer_cast<MeshSO>(vSelected.front());
    if (pMesh == nullptr) {
        return;
    }
    auto pInspector = std::make_shared<InspectorTool>();
    pInspector->SetToolManager(pManager);
    pInspector->SetTarget(pMesh);
    pTool = pInspector;
}

}  // namespace fc
