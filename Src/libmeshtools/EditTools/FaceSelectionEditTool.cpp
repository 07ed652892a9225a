/*
 * Carries an edit of selected triangles on one mesh object from taking the object to giving it up.
 * Concrete tools supply the operator and the virtual steps, while the shared helpers further down
 * bind that operator, validate it and turn its output into one recorded surface change. Accepting
 * only decides and reports; the mesh is written in Apply. Two triangle sets carry the selection,
 * the one being edited and the one to restore, and Apply refills the second after a success.
 * SetTarget has to come before activation, because binding reads the surface from the held object.
 */
#include "EditTools/FaceSelectionEditTool.h"

#include "EditTools/EditSoundness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Core/HistoryNode.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "SceneGraph/MeshSO.h"
#include "base/BitSet.h"
#include "geometry/AxisBoxSet.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/changes/SurfaceChange.h"
#include "base/DebugAssert.h"
#include "platform/DebugOutput.h"

namespace fc {

FaceSelectionEditTool::FaceSelectionEditTool() = default;

FaceSelectionEditTool::~FaceSelectionEditTool()
{
    // Shutdown clears the flag after its own pop, so shutdown followed by destruction pops once. A
    // second pop would take someone else's entry off the owner stack.
    if (m_bHoldsTarget && m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
    }
}

int FaceSelectionEditTool::GetType() const { return 0; }

std::string FaceSelectionEditTool::GetTypeName() const { return "FaceSelectionEdit"; }

bool FaceSelectionEditTool::Activate()
{
    Tool::Activate();
    // The activation is recorded ahead of InitializeEdit, so its node comes before any parameter
    // step that the initialization opens.
    RecordActivationChange(true);
    return InitializeEdit();
}

bool FaceSelectionEditTool::Deactivate()
{
    Tool::Deactivate();
    RecordActivationChange(false);
    OnDeactivated();
    return true;
}

void FaceSelectionEditTool::Update()
{
    // Values changed since the previous update are committed first, so several setter calls
    // between two updates can share one undo step.
    CommitParameterChanges(true);
    Tool::Update();
}

void FaceSelectionEditTool::OnBeforeDeactivate()
{
    // A checkpoint of the values the tool leaves with: an edit still open
    // ends here with its own old values.
    if (!IsInUndoRedo()) {
        ToolParameterSet& parameters = *GetParameterSet();
        parameters.BeginValuesChange();
        parameters.EndValuesChange();
    }
    Tool::OnBeforeDeactivate();
}

void FaceSelectionEditTool::Shutdown()
{
    Tool::Shutdown();
    if (m_bHoldsTarget && m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
    }
    m_bHoldsTarget = false;
}

int FaceSelectionEditTool::GetAcceptAction()
{
    // A parameter change still waiting would otherwise be missing from the edit that is validated
    // below.
    FlushAsyncParameterChange(true);
    const int nAction = GetEditAcceptAction();
    // Cleared before the early return, so the reason of an earlier attempt is not kept for this
    // one.
    m_sRefusal.clear();
    if (nAction != ToolActionApply) {
        return nAction;
    }
    std::string sRefusal = RefusalBeforeEdit();
    // The refusal is asked first because it is known without computing; a non-empty one skips the
    // validation, which may be long.
    if (sRefusal.empty() && !ValidateEdit()) {
        if (IsEditCancelled()) {
            // The user stopped the computation: the tool stays as it is.
            return ToolActionStayActive;
        }
        // Asked only after a computation that failed without being cancelled. A named reason joins
        // the refusal path and keeps the tool open; an empty one closes it.
        sRefusal = EditFailureReason();
        if (sRefusal.empty()) {
            // The edit cannot be computed: the user is told, and the tool
            // closes without writing anything.
            ReportFatalError(EditFailedErrorCode);
            return ToolActionClose;
        }
    }
    if (!sRefusal.empty()) {
        // The edit would not be sound, for a reason the user is told; nothing
        // is written and the tool stays, so that a setting can be changed.
        m_sRefusal = sRefusal;
        // The text is stored before this report because GetFailureMessage reads it from
        // m_sRefusal.
        ReportFatalError(EditRefusedErrorCode);
        return ToolActionStayActive;
    }
    return nAction;
}

Tool::FailureMessage FaceSelectionEditTool::GetFailureMessage(unsigned int nErrorCode) const
{
    // Code 100 therefore gets a default-constructed message; only code 101 carries a text from
    // here.
    if (nErrorCode != EditRefusedErrorCode) {
        return FailureMessage();
    }
    return {"Cannot Accept", m_sRefusal};
}

int FaceSelectionEditTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionClose;
}

void FaceSelectionEditTool::Apply()
{
    // ApplyOperatorEdit sets this flag but does not clear it, so a value left from an earlier run
    // would make an ordinary failure look like an unsound result.
    m_bResultUnsound = false;
    const bool bOK = ApplyEdit();
    if (!bOK && m_bResultUnsound) {
        // The edit came out unsound (coordinates that are not finite, or
        // triangles back to back on the same vertices) and was taken back:
        // the user is told, nothing is written.
        ReportFatalError(EditFailedErrorCode);
    } else {
        // Accept has already validated the edit, so a failure other than an unsound result is
        // unexpected at this point and asserts.
        fcASSERT(bOK);
    }
    if (bOK) {
        // On failure the set is left alone and still holds what it was last given, normally the
        // copy made by SetSelectedTriangles.
        GetResultTriangles(m_ResultTriangles);
    }
}

void FaceSelectionEditTool::OnCameraChanged() { FlushAsyncParameterChange(true); }

void FaceSelectionEditTool::ApplyAsyncParameterChange(bool bApply) { CommitParameterChanges(bApply); }

void FaceSelectionEditTool::GetResultTriangles(std::set<int>& sResult) { sResult = m_SelectedTriangles; }

bool FaceSelectionEditTool::HasEditROI() { return HasEditOperator(); }

const xgm::BitSet* FaceSelectionEditTool::GetEditROI(xgm::AxisBoxSet* pBounds)
{
    const xgm::BitSet* pTriangles = GetEditROITriangles();
    if (pBounds != nullptr) {
        xgm::AxisBoxSet bounds;
        // The boxes are filled in even when the answer below is null because no triangle bit is
        // set; a caller must not take filled bounds as proof of a region.
        GetEditROIBounds(bounds);
        *pBounds = bounds;
    }
    return pTriangles != nullptr && pTriangles->CountSet() > 0 ? pTriangles : nullptr;
}

bool FaceSelectionEditTool::HasOperatorAccess() { return false; }

xgm::MultiComponentMeshEdit* FaceSelectionEditTool::GetOperator() { return nullptr; }

void FaceSelectionEditTool::OnDeactivated() {}

void FaceSelectionEditTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    // The old object is released before the new one is taken, so the tool holds at most one. A
    // null target is accepted and leaves it holding nothing; BindOperator then returns false.
    if (m_bHoldsTarget && m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
    }
    m_bHoldsTarget = pTarget != nullptr;
    if (m_bHoldsTarget) {
        pTarget->PushOwner(this);
    }
    m_pTargetSO = pTarget;
}

std::shared_ptr<MeshSO> FaceSelectionEditTool::GetTargetSO() { return m_pTargetSO; }

void FaceSelectionEditTool::SetSelectedTriangles(const std::set<int>& sTriangles)
{
    // GetSelectedTriangles hands out the set itself, so a caller may change it in place and pass
    // it back. Only the copy below is needed then, to bring the result set into step.
    if (&sTriangles != &m_SelectedTriangles) {
        m_SelectedTriangles = sTriangles;
    }
    m_ResultTriangles = m_SelectedTriangles;
}

std::set<int>& FaceSelectionEditTool::GetSelectedTriangles() { return m_SelectedTriangles; }

const std::set<int>& FaceSelectionEditTool::GetTrianglesToRestore() { return m_ResultTriangles; }

void FaceSelectionEditTool::RecordActivationChange(bool bActivated)
{
    // The callback goes through the virtual factory, so the concrete tool decides which node is
    // recorded.
    ToolShell::PushActivationChange(*this, [&] { return MakeActivationChangedHistoryNode(bActivated); });
}

bool FaceSelectionEditTool::ValidateEdit() { return true; }

bool FaceSelectionEditTool::IsEditCancelled() { return false; }

// Filters the selection against the mesh as it is now. With -1, 2 and 9 selected and only 2 being
// a triangle of the mesh, the result is {2}. Without a target, surface or mesh it is empty.
std::set<unsigned> FaceSelectionEditTool::GetValidSelectedTriangles() const
{
    std::set<unsigned> sValid;
    const std::shared_ptr<xgm::GSurface> pSurface = m_pTargetSO != nullptr ? m_pTargetSO->GetSurface() : nullptr;
    if (pSurface == nullptr || pSurface->GetMesh() == nullptr) {
        return sValid;
    }
    const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    for (int tID : m_SelectedTriangles) {
        if (tID >= 0 && mesh.IsTriangle(static_cast<unsigned>(tID))) {
            // The ids arrive in ascending order and negative ones are skipped, so the cast keeps
            // the order and the end hint makes each insertion cheap.
            sValid.insert(sValid.end(), static_cast<unsigned>(tID));
        }
    }
    return sValid;
}

bool FaceSelectionEditTool::BindOperator(xgm::MultiComponentMeshEdit& op, bool bUseExecutionController,
                                         bool bUseJobManager)
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (bUseExecutionController) {
        // The controller and the job manager are set before Initialize and SetEditTriangles, so
        // any work started there already runs under them. Without a manager the controller is
        // null.
        op.SetExecutionController(pManager.get());
    }
    if (bUseJobManager && pManager != nullptr) {
        op.SetParallelJobManager(pManager->GetJobManager().get());
    }
    const std::shared_ptr<xgm::GSurface> pSurface = m_pTargetSO != nullptr ? m_pTargetSO->GetSurface() : nullptr;
    if (pSurface == nullptr) {
        return false;
    }
    op.Initialize(pSurface.get());
    // Connected before the triangles are set, so a region change raised by SetEditTriangles
    // reaches the tool. The handler captures this; the scoped connection is a member and ends with
    // the tool.
    m_ROIConnection = op.GetROIChangedSignal().Connect([this] { OnOperatorROIChanged(); });
    return op.SetEditTriangles(GetValidSelectedTriangles());
}


// Computes, checks the result, then either records it or rolls it back. Once BeginExternalChange
// has run, each path must end in exactly one of CancelExternalChange and EndExternalSurfaceChange,
// or the object stays inside an open change.
bool FaceSelectionEditTool::ApplyOperatorEdit(xgm::MultiComponentMeshEdit& op, const char* pSource)
{
    const std::shared_ptr<xgm::GSurface> pSurface = m_pTargetSO != nullptr ? m_pTargetSO->GetSurface() : nullptr;
    if (pSurface == nullptr) {
        return false;
    }
    m_pTargetSO->BeginExternalChange();
    const auto pChange = std::make_shared<xgm::SurfaceChange>();
    bool bOK = op.ComputeSurfaceChange(*pChange);
    std::vector<unsigned> vAdded;
    if (bOK) {
        CollectAddedTriangles(*pChange, vAdded);
    }
    // Both checks read the live mesh, which the operator has already written. An unsound result
    // sets the flag, so that Apply reports it to the user; a failure of the operator itself takes
    // the last branch and asserts.
    if (bOK && !AllVerticesFinite(*pSurface->GetMesh())) {
        xgm::DebugPrintf("[%s] the edit gave vertices that are not finite; it is taken back\n", pSource);
        m_bResultUnsound = true;
        bOK = false;
    } else if (bOK && HasTwinTriangle(*pSurface->GetMesh(), vAdded)) {
        xgm::DebugPrintf("[%s] the edit left two triangles on the same three vertices; it is taken back\n",
                         pSource);
        m_bResultUnsound = true;
        bOK = false;
    } else if (!bOK) {
        (lgASSERT)(pSource, __LINE__, "bOK");
    }
    if (!bOK) {
        // Whatever the operator wrote before it failed is taken back: the
        // object stays as it was and no step is recorded.
        const bool bTouched = !pChange->GetChanges().empty();
        // An empty change leaves nothing to revert and nothing to announce.
        if (bTouched) {
            pChange->Apply(*pSurface, false, true);
        }
        m_pTargetSO->CancelExternalChange();
        if (bTouched) {
            m_pTargetSO->NotifyMeshChanged(false);
        }
        return false;
    }
    m_pTargetSO->EndExternalSurfaceChange(pChange, false, false);
    return true;
}

const xgm::BitSet* FaceSelectionEditTool::OperatorROITriangles(xgm::MultiComponentMeshEdit* pOp)
{
    if (pOp == nullptr) {
        return nullptr;
    }
    // The answer is ignored: after a failed validation the caller gets the bits as they then
    // stand.
    pOp->Validate(false);
    return &pOp->GetROITriangleBits();
}

void FaceSelectionEditTool::OperatorROIBounds(xgm::MultiComponentMeshEdit* pOp, xgm::AxisBoxSet& bounds)
{
    // Cleared first, so that without an operator the caller gets no boxes instead of its old ones.
    bounds.Clear();
    if (pOp == nullptr) {
        return;
    }
    pOp->Validate(false);
    bounds = pOp->GetROIBounds();
}

void FaceSelectionEditTool::OperatorPreviewRegions(xgm::MultiComponentMeshEdit* pOp,
                                                   std::vector<PreviewRegion>& vRegions)
{
    vRegions.clear();
    if (pOp != nullptr) {
        pOp->GetPreviewGeometry(vRegions);
    }
}

int FaceSelectionEditTool::OperatorPreviewVersion(const xgm::MultiComponentMeshEdit* pOp)
{
    return pOp != nullptr ? static_cast<int>(pOp->GetEditTimestamp()) : 0;
}

void FaceSelectionEditTool::OperatorResultTriangles(const xgm::MultiComponentMeshEdit* pOp, std::set<int>& sResult)
{
    sResult.clear();
    if (pOp == nullptr) {
        return;
    }
    for (unsigned tID : pOp->GetOutputTriangles()) {
        sResult.insert(sResult.end(), static_cast<int>(tID));
    }
}

bool FaceSelectionEditTool::ValidateOperator(xgm::MultiComponentMeshEdit* pOp)
{
    if (pOp == nullptr) {
        return false;
    }
    // A preview the user stopped in its progress window leaves the operator
    // cancelled, and a cancelled operator computes nothing more. Accept asks
    // for the result: it is computed anew, behind the progress window, whose
    // Cancel stops it again.
    if (OperatorCancelled(pOp)) {
        pOp->ClearCancelled();
    }
    return pOp->Validate(false);
}

void FaceSelectionEditTool::OnOperatorROIChanged()
{
    // The lock gives null when no shared pointer owns the tool any more, as during destruction;
    // the signal needs one, so nothing is sent then.
    if (const std::shared_ptr<Tool> pSelf = weak_from_this().lock()) {
        m_ToolChangedSignal.Emit(pSelf);
    }
}

bool FaceSelectionEditTool::OperatorCancelled(const xgm::MultiComponentMeshEdit* pOp)
{
    return pOp != nullptr && pOp->GetCancelState() == 1;
}

void FaceSelectionEditTool::ResetParametersAsOneStep(const std::function<void()>& setDefaults,
                                                     const std::function<void()>& notify)
{
    if (ToolShell::ResetToDefaults(*this, setDefaults, notify)) {
        CommitParameterChanges(true);
    }
}

// An open edit in which no value changed is discarded, so that updates without a change add no
// undo step. Otherwise the edit is ended, and the guard follows only when EndValuesChange answers
// true and the caller asked for it.
void FaceSelectionEditTool::CommitWithGuard(bool bPushGuard)
{
    ToolParameterSet& parameters = *GetParameterSet();
    if (!parameters.HasValueChangedSinceSnapshot()) {
        parameters.DiscardValuesChange();
        return;
    }
    if (parameters.EndValuesChange() && bPushGuard) {
        PushInteractionGuard();
    }
}

}  // namespace fc
