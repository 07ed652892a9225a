/*
 * Mirrors one mesh object in a movable plane and, on accept, writes the result into that same
 * object. An edit goes through a setter into m_Plane, then UpdatePlane hands the plane to the
 * operator, tells the listeners and marks the edit as pending. A checkpoint, an Update or a flush
 * turns the pending edit into one undo node through RecordParameters, which compares against the
 * last recorded plane. SetTarget has to come before Activate, because activation takes the surface
 * from the target and the starting plane from the operator. Apply keeps what the operator wrote
 * only if the resulting mesh passes its checks.
 */
#include "EditTools/MirrorTool.h"

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "EditTools/EditSoundness.h"
#include "EditTools/SimpleProjectionSurface.h"
#include "Operators/MeshMirror.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/AxisBoxSet.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/MeshChangeSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

namespace {

/// "[MirrorTool - ActivationChanged (Activated)]" / "(Deactivated)".
class MirrorActivationChangedHistoryNode : public ActivationChangedHistoryNode
{
public:
    explicit MirrorActivationChangedHistoryNode(bool bActivated)
        : ActivationChangedHistoryNode("MirrorTool", bActivated)
    {
    }
};

/// "[MirrorTool - ParamsChanged]": the plane before and after an edit; undo
/// puts the first back, redo the second. Interaction state (type 0) when
/// recorded at a checkpoint, else application state (1).
class MirrorParamsChangedHistoryNode : public ToolHistoryNode
{
public:
    MirrorParamsChangedHistoryNode(int32_t nType, const Wm4::Vector3f& vOldOrigin, const Wm4::Matrix3f& mOldRotation,
                                   const Wm4::Vector3f& vOrigin, const Wm4::Matrix3f& mRotation)
        : m_nType(nType), m_vOldOrigin(vOldOrigin), m_mOldRotation(mOldRotation), m_vOrigin(vOrigin),
          m_mRotation(mRotation)
    {
    }
    int32_t GetType() const override { return m_nType; }
    std::string Describe() const override { return "[MirrorTool - ParamsChanged]"; }
    void Apply(const std::shared_ptr<Tool>& pTool, bool bRedo) override
    {
        // A null tool or one of another type leaves the node without effect.
        if (auto pMirror = std::dynamic_pointer_cast<MirrorTool>(pTool)) {
            pMirror->RestorePlane(bRedo ? m_vOrigin : m_vOldOrigin, bRedo ? m_mRotation : m_mOldRotation);
        }
    }

private:
    int32_t m_nType;
    // The old pair is the plane as last recorded, the other pair the plane at recording time; both
    // are full values, so undo and redo need no other node.
    Wm4::Vector3f m_vOldOrigin;
    Wm4::Matrix3f m_mOldRotation;
    Wm4::Vector3f m_vOrigin;
    Wm4::Matrix3f m_mRotation;
};

}  // namespace

// The parameters hold no values of their own: each reads and writes through the tool. Normal and
// rotation are two views of one state, since SetNormal ends in ITransformable_SetRotation.
MirrorTool::MirrorTool() : m_pOperator(std::make_unique<xgm::MeshMirror>())
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kOrigin, [this] { return ITransformable_GetOrigin(); },
        [this](const Wm4::Vector3f& v) { ITransformable_SetOrigin(v); }));
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kNormal, [this] { return GetNormal(); }, [this](const Wm4::Vector3f& v) { SetNormal(v); }));
    set.AddMatrix3fParameter(ToolMatrix3fParameter(
        ITransformable::kRotation, [this] { return ITransformable_GetRotation(); },
        [this](const Wm4::Matrix3f& m) { ITransformable_SetRotation(m); }));
    // The panel's checkpoint records a plane edit as the gizmo's does.
    ToolShell::AddGroup(*this, ITransformable::InterfaceName(), [this] { OnStateCheckpoint(); }, [] {});
}

MirrorTool::~MirrorTool() { ReleaseTarget(); }

int MirrorTool::GetType() const { return TypeID; }

std::string MirrorTool::GetTypeName() const { return "Mirror"; }

// ---- life cycle ----------------------------------------------------------------------------

bool MirrorTool::Activate()
{
    Tool::Activate();
    ToolShell::PushActivationChange(*this, [] { return std::make_shared<MirrorActivationChangedHistoryNode>(true); });
    const std::shared_ptr<xgm::GSurface> pSurface = m_pTarget != nullptr ? m_pTarget->GetSurface() : nullptr;
    // The operator needs the surface before its plane frame is read below, because that frame
    // becomes the plane's start.
    m_pOperator->SetSurface(pSurface);
    m_pOperator->SetProjectionSurface(std::make_shared<SimpleProjectionSurface>(pSurface));
    m_Plane.Start(m_pOperator->GetPlaneFrame());
    // The starting plane is the baseline for undo: the first recorded edit leads back to it.
    // Clearing the flag keeps activation itself from being recorded as an edit.
    m_vRecordedOrigin = m_Plane.GetOrigin();
    m_mRecordedRotation = m_Plane.GetRotation();
    m_bParametersChanged = false;
    m_MirrorChangedSignal.Emit();
    return true;
}

bool MirrorTool::Deactivate()
{
    Tool::Deactivate();
    ToolShell::PushActivationChange(*this,
                                    [] { return std::make_shared<MirrorActivationChangedHistoryNode>(false); });
    return true;
}

void MirrorTool::Update()
{
    // Catches an edit that no checkpoint has recorded. Several setter calls since the last
    // recording give one node, from the last recorded plane to the current one.
    if (m_bParametersChanged) {
        RecordParameters(true);
    }
    Tool::Update();
}

void MirrorTool::PreRenderUpdate()
{
    Tool::PreRenderUpdate();
    fcASSERT_AS(ValidateMirror(), "bForceOK");
}

void MirrorTool::Shutdown()
{
    Tool::Shutdown();
    ReleaseTarget();
}

int MirrorTool::GetAcceptAction()
{
    FlushAsyncParameterChange(true);
    PublishFrame(ITransformable_GetFrame());
    // A plane with the whole object below it would leave an empty object.
    if (m_pTarget != nullptr && m_pTarget->GetSurface() != nullptr && m_pOperator->Validate() &&
        !m_pOperator->LeavesTriangles()) {
        ReportWarning(WarningNothingAbovePlane);
        return ToolActionStayActive;
    }
    // Also reached without a surface or when Validate fails. Apply then returns at once in the
    // first case, and in the second reports MirrorFailedErrorCode if validation fails there again.
    return ToolActionApply;
}

int MirrorTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    PublishFrame(ITransformable_GetFrame());
    return ToolActionClose;
}

void MirrorTool::ApplyAsyncParameterChange(bool bApply)
{
    // Without a pending edit nothing is recorded, so a flush adds no node whose two planes are
    // equal.
    if (m_bParametersChanged) {
        RecordParameters(bApply);
    }
}

// Runs as a transaction on the target: BeginExternalChange is matched by either
// CancelExternalChange or EndExternalMeshChangeSet on every path after it. The early return comes
// before the begin, so it leaves nothing open.
void MirrorTool::Apply()
{
    if (m_pTarget == nullptr || m_pTarget->GetSurface() == nullptr) {
        return;
    }
    m_pTarget->BeginExternalChange();
    m_pOperator->SetQuickAttach(false);
    m_pLastChangeSet = std::make_shared<xgm::MeshChangeSet>();
    const std::shared_ptr<xgm::GSurface> pSurface = m_pTarget->GetSurface();
    // The order matters: GetChange runs only on a valid operator whose plane leaves triangles, so
    // a false value here means there is no change to take back.
    const bool bWritten =
        m_pOperator->Validate() && m_pOperator->LeavesTriangles() && m_pOperator->GetChange(m_pLastChangeSet);
    bool bSound = bWritten;
    if (bWritten) {
        // An empty object, coordinates that are not finite or two triangles
        // on the same three vertices could not be kept (a saved scene would
        // not read the object again).
        std::vector<unsigned> vAdded;
        // Collects the IDs of the triangles the change added, for the twin test below; entries
        // without an added submesh contribute none.
        for (const xgm::MeshChangeSet::ChangeEntry& entry : m_pLastChangeSet->GetChanges()) {
            if (entry.m_pMeshChange && entry.m_pMeshChange->HasAddedSubMesh()) {
                const std::vector<unsigned>& vIDs = entry.m_pMeshChange->GetAddedSubMesh().m_vTriangleIDs;
                vAdded.insert(vAdded.end(), vIDs.begin(), vIDs.end());
            }
        }
        const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        bSound = mesh.GetTriangleCount() > 0 && AllVerticesFinite(mesh) && !HasTwinTriangle(mesh, vAdded);
    }
    if (!bSound) {
        // Nothing is kept: what was written is taken back, the mesh stays as
        // it was, the user is told.
        if (bWritten) {
            // The change is reversed on the surface before the target's transaction is cancelled.
            // The third argument is true only if the surface's octree has content.
            m_pLastChangeSet->Apply(*pSurface, false, !pSurface->GetOctree().IsEmpty(), false);
        }
        m_pTarget->CancelExternalChange();
        m_pLastChangeSet.reset();
        ReportFatalError(MirrorFailedErrorCode);
        return;
    }
    m_pTarget->EndExternalMeshChangeSet(m_pLastChangeSet, true, true);
}

void MirrorTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    // The previous target is released first, so pushes and pops stay paired even when the same
    // object is set again. Null is accepted and leaves the tool holding nothing.
    ReleaseTarget();
    m_pTarget = pTarget;
    if (m_pTarget != nullptr) {
        m_pTarget->PushOwner(this);
        m_bHoldsTarget = true;
    }
}

// Can be called repeatedly: the flag lets only the first call pop the owner, so Shutdown followed
// by the destructor pops once. The pointer itself is kept.
void MirrorTool::ReleaseTarget()
{
    if (m_bHoldsTarget && m_pTarget != nullptr) {
        m_pTarget->PopOwner();
    }
    m_bHoldsTarget = false;
}

// ---- the plane -----------------------------------------------------------------------------

void MirrorTool::UpdatePlane()
{
    // The operator comes first because ITransformable_GetFrame reads the plane from it; a listener
    // called earlier would see the old one.
    m_pOperator->SetPlaneFrame(m_Plane.GetPlane());
    // The lock is empty when no shared_ptr owns the tool, as during construction or destruction;
    // this signal is then skipped and the rest still runs.
    if (const std::shared_ptr<Tool> pSelf = weak_from_this().lock()) {
        m_ToolChangedSignal.Emit(pSelf);
    }
    m_MirrorChangedSignal.Emit();
    GetParameterSet()->NotifyGroupChanged(ITransformable::InterfaceName());
    NotifyListeners();
    // A plane put back by undo or redo must not count as a new edit, or it would be recorded
    // again.
    if (!IsInUndoRedo()) {
        m_bParametersChanged = true;
    }
}

void MirrorTool::ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin)
{
    // Setting the value already held ends here, without notifications or a pending edit.
    if (!m_Plane.MovesOrigin(vOrigin)) {
        return;
    }
    m_Plane.SetOrigin(vOrigin);
    UpdatePlane();
}

void MirrorTool::ITransformable_SetRotation(const Wm4::Matrix3f& mRotation)
{
    if (!m_Plane.ChangesRotation(mRotation)) {
        return;
    }
    m_Plane.SetRotation(mRotation);
    UpdatePlane();
}

xgm::Frame3f MirrorTool::ITransformable_GetBaseFrame() { return m_Plane.GetBaseFrame(); }

xgm::Frame3f MirrorTool::ITransformable_GetFrame()
{
    return m_pOperator != nullptr ? m_pOperator->GetPlaneFrame() : m_Plane.GetBaseFrame();
}

Wm4::Vector3f MirrorTool::GetNormal() { return ITransformable_GetFrame().GetZAxis(); }

void MirrorTool::SetNormal(const Wm4::Vector3f& n)
{
    Wm4::Matrix3f R;
    // A normal for which no rotation is found leaves the plane unchanged.
    if (m_Plane.RotationOnto(n, R)) {
        ITransformable_SetRotation(R);
    }
}

void MirrorTool::OnStateCheckpoint()
{
    // If the tool is not updated yet, the flag stays set and a later Update records the edit.
    if (IsUpdated() && m_bParametersChanged) {
        RecordParameters(true);
    }
}

// Adds one node from the recorded plane to the current one, then moves the baseline on. With the
// origin's x going from 0 to 1 and then to 3, recorded each time, the nodes hold 0 to 1 and 1 to
// 3.
void MirrorTool::RecordParameters(bool bInteraction)
{
    // Cleared before the undo test, so a pending mark met during undo or redo is dropped rather
    // than recorded later.
    m_bParametersChanged = false;
    if (IsInUndoRedo()) {
        return;
    }
    const Wm4::Vector3f vOrigin = ITransformable_GetOrigin();
    const Wm4::Matrix3f mRotation = ITransformable_GetRotation();
    ForwardHistoryNode(std::make_shared<MirrorParamsChangedHistoryNode>(
        bInteraction ? 0 : 1, m_vRecordedOrigin, m_mRecordedRotation, vOrigin, mRotation));
    m_vRecordedOrigin = vOrigin;
    m_mRecordedRotation = mRotation;
}

// Goes through the normal setters, so the operator and listeners follow; each part that differs
// notifies separately.
void MirrorTool::RestorePlane(const Wm4::Vector3f& vOrigin, const Wm4::Matrix3f& mRotation)
{
    ITransformable_SetOrigin(vOrigin);
    ITransformable_SetRotation(mRotation);
    // The baseline follows the restored plane. After undoing a step from 1 to 3, an edit to 5 is
    // recorded as 1 to 5, not 3 to 5.
    m_vRecordedOrigin = ITransformable_GetOrigin();
    m_mRecordedRotation = ITransformable_GetRotation();
}

// ---- IMirror -------------------------------------------------------------------------------

bool MirrorTool::ValidateMirror() { return m_pOperator->Validate(); }

// The mesh belongs to the operator, so the pointer must not outlive the tool. No validation runs
// here; that is ValidateMirror's part.
const xgm::VFTriangleMesh* MirrorTool::GetMirrorResultMesh() { return &m_pOperator->GetBandMesh(); }

// The returned set belongs to the operator. The box is filled by the same call and added to
// pBoxes, which may be null when only the region is wanted.
const xgm::BitSet* MirrorTool::GetEditRegion(xgm::AxisBoxSet* pBoxes)
{
    Wm4::AxisAlignedBox3f box;
    const xgm::BitSet& region = m_pOperator->GetAffectedRegion(box);
    if (pBoxes != nullptr) {
        pBoxes->AddBox(box);
    }
    return &region;
}

// ---- Builder -------------------------------------------------------------------------------

MirrorToolBuilder::MirrorToolBuilder() : ShellToolBuilder(MirrorTool::TypeID) {}

std::shared_ptr<Tool> MirrorToolBuilder::MakeTool() { return std::make_shared<MirrorTool>(); }

void MirrorToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The list must not be empty. The static cast relies on MakeTool above creating a MirrorTool;
    // a first object that is not a mesh becomes a null target.
    static_cast<MirrorTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
