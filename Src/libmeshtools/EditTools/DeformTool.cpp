/*
 * Deforms a region of a mesh through handles, vertices pulled to chosen positions by weighted
 * constraints of the region's deformer. Activate builds the region from the selected triangles;
 * adding, removing or moving a handle changes both m_Handles and its constraint, and Changed marks
 * the solution out of date until UpdateDeformation solves again. User edits enter the history as
 * state changes whose apply and revert call those same handle methods. Accepting bakes the
 * solution into a vertex change, which Apply then hands to the target. Handle ids are vertex ids
 * of the region's mesh, not of the target's.
 */
#include "EditTools/DeformTool.h"

#include <cstdio>

#include "Core/MeshToolsAssert.h"
#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ToolShell.h"
#include "Core/ToolStateChange.h"
#include "EditTools/DeformToolRegion.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/changes/VertexChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/LaplacianDeformer.h"

namespace fc {

namespace {

/// "[DeformTool - ActivationChanged (Activated)]" / "(Deactivated)": gives a
/// deform tool its triangles back.
class DeformActivationChangedHistoryNode : public SelectedAreaActivationChangedHistoryNode<DeformTool>
{
public:
    DeformActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles)
        : SelectedAreaActivationChangedHistoryNode<DeformTool>("DeformTool", bActivated, sTriangles)
    {
    }
};

/// "[DeformTool - ParamsChanged]": type 0 (an interaction guard) when pushed
/// as a guard, else 1; carries nothing.
class DeformParamsChangedHistoryNode : public ToolHistoryNode
{
public:
    explicit DeformParamsChangedHistoryNode(int32_t nType) : m_nType(nType) {}
    int32_t GetType() const override { return m_nType; }
    std::string Describe() const override { return "[DeformTool - ParamsChanged]"; }
    void Apply(const std::shared_ptr<Tool>& pTool, bool) override
    {
        fcASSERT_AS(std::dynamic_pointer_cast<DeformTool>(pTool) != nullptr, "pTool");
    }

private:
    int32_t m_nType;
};

/// A handle change of a deform tool; false for any other tool.
class DeformToolStateChange : public ToolStateChange
{
public:
    bool Apply(const std::shared_ptr<Tool>& pTool) override
    {
        const auto pDeform = std::dynamic_pointer_cast<DeformTool>(pTool);
        return pDeform != nullptr && ApplyTo(*pDeform);
    }
    bool Revert(const std::shared_ptr<Tool>& pTool) override
    {
        const auto pDeform = std::dynamic_pointer_cast<DeformTool>(pTool);
        return pDeform != nullptr && RevertOn(*pDeform);
    }

protected:
    virtual bool ApplyTo(DeformTool& tool) = 0;
    virtual bool RevertOn(DeformTool& tool) = 0;
};

/// Mode 0 adds the handle, 1 removes it, 2 (recorded with all handles when
/// the tool leaves) does nothing forward; undo does the opposite (1 and 2 add).
class AddRemoveVertexHandleWidget : public DeformToolStateChange
{
public:
    AddRemoveVertexHandleWidget(int vID, const Wm4::Vector3f& vPosition, int nMode)
        : m_vID(vID), m_vPosition(vPosition), m_nMode(nMode)
    {
    }
    std::string Describe() const override { return "AddRemoveVertexHandleWidget"; }

protected:
    bool ApplyTo(DeformTool& tool) override
    {
        if (m_nMode == 0) {
            return tool.AddHandle(m_vID, m_vPosition);
        }
        // Mode 2 reports success without touching the tool, because going forward the tool is
        // leaving and its handles go with it.
        return m_nMode == 1 ? tool.RemoveHandle(m_vID) : true;
    }
    bool RevertOn(DeformTool& tool) override
    {
        return m_nMode == 0 ? tool.RemoveHandle(m_vID) : tool.AddHandle(m_vID, m_vPosition);
    }

private:
    int m_vID;
    Wm4::Vector3f m_vPosition;
    int m_nMode;
};

// Holds both end positions as absolute values, so applying or reverting it does not depend on
// where the handle is now. Either fails with false when the handle no longer exists.
class MoveVertexHandleWidget : public DeformToolStateChange
{
public:
    MoveVertexHandleWidget(int vID, const Wm4::Vector3f& vFrom, const Wm4::Vector3f& vTo)
        : m_vID(vID), m_vFrom(vFrom), m_vTo(vTo)
    {
    }
    std::string Describe() const override { return "MoveVertexHandleWidget"; }

protected:
    bool ApplyTo(DeformTool& tool) override { return tool.SetHandlePosition(m_vID, m_vTo); }
    bool RevertOn(DeformTool& tool) override { return tool.SetHandlePosition(m_vID, m_vFrom); }

private:
    int m_vID;
    Wm4::Vector3f m_vFrom;
    Wm4::Vector3f m_vTo;
};

// The range includes both ends: 1 and 4 pass, 0 and 5 do not.
bool IsArrowKey(int nKeyCode) { return nKeyCode >= 1 && nKeyCode <= 4; }

}  // namespace

DeformTool::DeformTool() : m_pRegion(std::make_unique<DeformToolRegion>()) {}

// Covers a tool destroyed without Shutdown; after a Shutdown the hold flag is already cleared and
// the target is not popped twice.
DeformTool::~DeformTool() { ReleaseTarget(); }

int DeformTool::GetType() const { return TypeID; }

std::string DeformTool::GetTypeName() const { return "Deform"; }

// Returns false when there is no target, the target has no surface or the region refuses the
// triangles. The base activation, the history node and both signals happen in these cases too, so
// a caller must go by the result.
bool DeformTool::Activate()
{
    Tool::Activate();
    PushActivationChange(true);
    m_Handles.clear();
    m_pBakedChange.reset();
    bool bAccepted = false;
    if (m_pTarget != nullptr && m_pTarget->GetSurface() != nullptr) {
        m_pRegion->SetSource(m_pTarget->GetSurface().get());
        std::set<unsigned> triangles;
        for (int t : m_SelectedTriangles) {
            // A negative id would wrap in the cast, -1 becoming 4294967295 with 32-bit unsigned,
            // so it is dropped first.
            if (t >= 0) {
                triangles.insert(static_cast<unsigned>(t));
            }
        }
        bAccepted = m_pRegion->SetRegion(triangles);
    }
    m_DeformerChangedSignal.Emit();
    Changed();
    return bAccepted;
}

bool DeformTool::Deactivate()
{
    const bool bResult = Tool::Deactivate();
    PushActivationChange(false);
    return bResult;
}

void DeformTool::Update()
{
    if (!IsInUndoRedo()) {
        ForwardHistoryNode(std::make_shared<DeformParamsChangedHistoryNode>(0));
    }
    Tool::Update();
}

// Runs while the handles are still in the map. The record is what lets undo add them again, since
// Activate starts with an empty map.
void DeformTool::OnBeforeDeactivate() { RecordAllHandles(false); }

void DeformTool::Shutdown()
{
    Tool::Shutdown();
    ReleaseTarget();
}

// Pending wheel or key input is closed with its guard node first. The bake happens here and not in
// Apply, because a failure can still turn the accept into a cancel; the reset then leaves Apply
// nothing to hand over.
int DeformTool::GetAcceptAction()
{
    FlushInput(true, true);
    m_pBakedChange = std::make_shared<xgm::VertexChange>();
    if (!BakeToVertexChange(*m_pBakedChange)) {
        m_pBakedChange.reset();
        ReportFatalError(BakeFailedError);
        return ToolActionCancelAll;
    }
    return ToolActionApply;
}

int DeformTool::GetCancelAction()
{
    FlushInput(true, true);
    return ToolActionClose;
}

// Relies on a successful GetAcceptAction before it; without a baked change the target stays as it
// is.
void DeformTool::Apply()
{
    if (m_pTarget != nullptr && m_pBakedChange != nullptr) {
        m_pTarget->ApplyVertexChange(m_pBakedChange);
    }
}

void DeformTool::OnCameraChanged() { FlushInput(true, true); }

bool DeformTool::BakeToVertexChange(xgm::VertexChange& change) { return m_pRegion->SolveToChange(change); }

void DeformTool::SetDeformerValue(int nValue)
{
    if (nValue == GetDeformerValue()) {
        return;
    }
    m_DeformerChangedSignal.Emit();
    NotifyListeners();
    if (!IsInUndoRedo()) {
        m_bCheckpointPending = true;
    }
}

// Groups the changes since the last checkpoint under one guard node. Before the first update
// nothing is pushed and the pending flag stays set.
void DeformTool::OnDeformerCheckpoint()
{
    if (IsUpdated() && m_bCheckpointPending) {
        PushGuardNode();
        m_bCheckpointPending = false;
    }
}

void DeformTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    // Must come before the assignment, since it pops the owner from the object m_pTarget still
    // points to. A null target is accepted and simply leaves the tool holding nothing.
    ReleaseTarget();
    m_pTarget = pTarget;
    m_bHoldsTarget = pTarget != nullptr;
    if (m_bHoldsTarget) {
        pTarget->PushOwner(this);
    }
}

void DeformTool::ReleaseTarget()
{
    if (m_bHoldsTarget && m_pTarget != nullptr) {
        m_pTarget->PopOwner();
    }
    // Only the hold ends here; m_pTarget keeps its pointer, and the flag makes further calls do
    // nothing.
    m_bHoldsTarget = false;
}

void DeformTool::SetSelectedTriangles(const std::set<int>& sTriangles)
{
    if (&sTriangles != &m_SelectedTriangles) {
        m_SelectedTriangles = sTriangles;
    }
}

// Refuses a negative id, a vertex that already has a handle and one outside the region's mesh, in
// each case without a signal. Nothing is recorded here, because the history changes call this
// method themselves; a user edit is recorded by ToggleHandleAt.
bool DeformTool::AddHandle(int vID, const Wm4::Vector3f& vPosition)
{
    if (vID < 0 || m_Handles.count(vID) != 0 || !m_pRegion->GetRegionMesh().IsVertex(static_cast<unsigned>(vID))) {
        return false;
    }
    Handle& handle = m_Handles[vID];
    handle.vPosition = vPosition;
    handle.vDragStart = vPosition;
    handle.vDragLast = vPosition;
    m_pRegion->GetDeformer().SetPositionConstraint(vID, vPosition, HandleWeight);
    m_HandleAddedSignal.Emit(vID);
    Changed();
    return true;
}

bool DeformTool::RemoveHandle(int vID)
{
    const auto it = m_Handles.find(vID);
    if (it == m_Handles.end()) {
        return false;
    }
    // The constraint stays with weight 0: it no longer pulls.
    m_pRegion->GetDeformer().SetPositionConstraint(vID, it->second.vPosition, 0.0f);
    // The constraint call above still reads the position through the iterator, so the erase has to
    // follow it. The signal comes afterwards, so listeners no longer find the handle.
    m_Handles.erase(it);
    m_HandleRemovedSignal.Emit(vID);
    Changed();
    return true;
}

// Leaves the drag positions alone, so undo and redo can place a handle without looking like a
// drag. DragHandleTo adds that part.
bool DeformTool::SetHandlePosition(int vID, const Wm4::Vector3f& vPosition)
{
    const auto it = m_Handles.find(vID);
    if (it == m_Handles.end()) {
        return false;
    }
    it->second.vPosition = vPosition;
    m_pRegion->GetDeformer().SetPositionConstraint(vID, vPosition, HandleWeight);
    m_HandleMovedSignal.Emit(vID);
    Changed();
    return true;
}

// Picks a vertex, the nearest one to the pivot if given and otherwise the one hit by the ray, and
// removes its handle or adds one. Toggling vertex 7 twice records a change of mode 0 and then one
// of mode 1.
bool DeformTool::ToggleHandleAt(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                                const Wm4::Vector3f* pPivotOrigin)
{
    unsigned vID = 0;
    bool bFound = false;
    if (pPivotOrigin != nullptr) {
        bFound = m_pRegion->FindNearestVertex(*pPivotOrigin, vID);
    } else {
        Wm4::Vector3f vHit;
        unsigned tID = 0;
        bFound = m_pRegion->PickVertex(vOrigin, vDirection, vHit, tID, vID);
    }
    if (!bFound) {
        return false;
    }
    const xgm::VFTriangleMesh& mesh = CurrentDeformedMesh();
    fcASSERT_AS(mesh.IsVertex(vID), "m_pDeformer->CurrentDeformedMesh().IsVertex(vID)");
    if (!mesh.IsVertex(vID)) {
        return false;
    }
    const int nID = static_cast<int>(vID);
    // A removal keeps the handle's own position, so that its undo puts the
    // handle back exactly where it was; a new handle starts on the copy.
    const auto it = m_Handles.find(nID);
    const bool bRemove = it != m_Handles.end();
    // The position is copied into the change before Apply runs, as a removal erases the entry the
    // iterator points to. The change is pushed only once it has succeeded, so the history holds no
    // toggle that did nothing.
    const auto pChange = std::make_shared<AddRemoveVertexHandleWidget>(
        nID, bRemove ? it->second.vPosition : mesh.GetVertexRef(vID), bRemove ? 1 : 0);
    if (!pChange->Apply(shared_from_this())) {
        return false;
    }
    PushToolStateChange(pChange, true);
    return true;
}

bool DeformTool::BeginHandleDrag(int vID)
{
    const auto it = m_Handles.find(vID);
    if (it == m_Handles.end()) {
        return false;
    }
    // Setting both ends to the same place makes a commit without any drag measure a distance of
    // zero.
    it->second.vDragStart = it->second.vPosition;
    it->second.vDragLast = it->second.vPosition;
    return true;
}

bool DeformTool::DragHandleTo(int vID, const Wm4::Vector3f& vPosition)
{
    if (!SetHandlePosition(vID, vPosition)) {
        return false;
    }
    // The successful call above proves the entry exists, so the index operator cannot insert a new
    // handle here.
    m_Handles[vID].vDragLast = vPosition;
    return true;
}

// Records the whole drag as one change: a handle dragged from 0 over 1 to 3 gives a single move
// from 0 to 3. The distance is compared squared, so MinSquaredMove is a squared length as well.
bool DeformTool::CommitHandleMove(int vID)
{
    const auto it = m_Handles.find(vID);
    if (it == m_Handles.end()) {
        return false;
    }
    const Handle& handle = it->second;
    if ((handle.vDragLast - handle.vDragStart).SquaredLength() < MinSquaredMove) {
        return false;
    }
    // The drag already moved the handle: the change is recorded, not applied.
    PushToolStateChange(std::make_shared<MoveVertexHandleWidget>(vID, handle.vDragStart, handle.vDragLast), true);
    // The next commit measures from here, so repeating the call without another drag records
    // nothing.
    it->second.vDragStart = handle.vDragLast;
    return true;
}

void DeformTool::RecordAllHandles(bool bPushGuard)
{
    auto pComposite = std::make_shared<ToolStateCompositeChange>();
    for (const auto& entry : m_Handles) {
        pComposite->Add(std::make_shared<AddRemoveVertexHandleWidget>(entry.first, entry.second.vPosition, 2));
    }
    PushToolStateChange(pComposite, bPushGuard);
}

// Closes a run of wheel or key input with one guard node, even when both kinds are pending.
// OnWheel flushes only keys and OnKey only the wheel, so input of one kind keeps adding to its
// run: three wheel steps followed by an arrow key push one guard, at the key.
void DeformTool::FlushInput(bool bWheel, bool bKey)
{
    if ((bWheel && m_bWheelPending) || (bKey && m_bKeyPending)) {
        PushGuardNode();
    }
    if (bWheel) {
        m_bWheelPending = false;
    }
    if (bKey) {
        m_bKeyPending = false;
    }
}

bool DeformTool::OnWheel()
{
    FlushInput(false, true);
    if (m_pTarget == nullptr) {
        return false;
    }
    m_DeformerChangedSignal.Emit();
    m_bWheelPending = true;
    return true;
}

bool DeformTool::OnKey(int nKeyCode)
{
    FlushInput(true, false);
    if (m_pTarget == nullptr) {
        return false;
    }
    if (IsArrowKey(nKeyCode)) {
        m_bKeyPending = true;
    }
    // Another key is taken only while an arrow key press is still waiting for its flush; otherwise
    // it is left to the caller.
    if (!m_bKeyPending) {
        return false;
    }
    m_DeformerChangedSignal.Emit();
    return true;
}

const xgm::VFTriangleMesh& DeformTool::UpdateDeformation()
{
    // Frames without a handle change show the copy as it was solved.
    if (m_bDeformationDirty || !m_pRegion->IsSolved()) {
        // Cleared before solving, so a change that arrives during the solve marks the result out
        // of date again.
        m_bDeformationDirty = false;
        return m_pRegion->Solve();
    }
    return m_pRegion->GetRegionMesh();
}

const xgm::VFTriangleMesh& DeformTool::CurrentDeformedMesh() const { return m_pRegion->GetRegionMesh(); }

void DeformTool::PushActivationChange(bool bActivated)
{
    ToolShell::PushActivationChange(
        *this, [&] { return std::make_shared<DeformActivationChangedHistoryNode>(bActivated, m_SelectedTriangles); });
}

void DeformTool::PushGuardNode()
{
    if (!IsInUndoRedo()) {
        ForwardHistoryNode(std::make_shared<DeformParamsChangedHistoryNode>(0));
    }
}

// The flag is set before the signal, so a listener that asks for the deformation at once gets a
// new solve. shared_from_this needs a tool owned by a shared_ptr, which rules out calls from the
// constructor or destructor.
void DeformTool::Changed()
{
    m_bDeformationDirty = true;
    m_ToolChangedSignal.Emit(shared_from_this());
}

DeformToolBuilder::DeformToolBuilder() : ShellToolBuilder(DeformTool::TypeID) {}

std::shared_ptr<Tool> DeformToolBuilder::MakeTool() { return std::make_shared<DeformTool>(); }

void DeformToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // Needs at least one target in the list, and a tool made by MakeTool for the static cast. An
    // object that is no mesh object arrives as null, and Activate then returns false.
    static_cast<DeformTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
